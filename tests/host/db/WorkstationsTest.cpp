// Ten workstations on the same lots of one server database, each with its own connection
// and session, for a bounded time: they mark and unmark samples with the module's update,
// save weight limits, read the lot list with the module's statement, and keep their own
// scratch list and current company. Nothing is lost, nothing hangs, every refusal carries
// the server's words, and what each session keeps to itself stays its own.
#include "support/HostTestDatabase.h"

#include "lots/LotStatements.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/DateTime.h"

#include <QElapsedTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <thread>

using dbaccess::DateTime;
using dbaccess::Variant;
using hosttest::HostTestDatabase;
using hosttest::HostTestOptions;

namespace {

// Ten threads act as ten workstations against one database, which the owner object opens first and
// each station then joins with a connection of its own. Each thread sets up its session, waits at
// a shared gate, then draws random actions until its time is up, recording a write in its own
// Workstation entry only after the commit. Once the threads are joined, the main thread adds up
// those records and compares them with what the owner's connection reads. The entries need no
// lock, because a thread touches its own alone and the main thread reads them after the join.
constexpr int workstations = 10;
// The clock is read between actions, so one that is waiting on a lock when the time runs out still
// finishes, and the test can last longer than this.
constexpr int runMs = 2500;
// These are the same three lots the pre-label query names. Three lots for ten stations make saves
// collide on the same rows.
const QList<double> contestedLots = {1, 2, 3};

// What one station did, filled by its thread. The two maps hold committed work only, so they can
// be compared with the tables at the end. A later failure overwrites an earlier one, so the last
// is the one reported.
struct Workstation {
    std::unique_ptr<HostTestDatabase> db;
    int company = 0;
    std::map<int, QString> lastMark;    // pre-label -> last committed AMOSTRA
    std::map<int, double> addedToLimit; // lot -> sum of the committed increments
    int saves = 0, marks = 0, reads = 0;
    QStringList refusals; // the server's words for each refused save
    QString failure;      // anything else that went wrong
};

TEST(TenWorkstations, SharedLotsLoseNoWriteAndSessionsStayPrivate) {
    if (!dbtest::onPostgres())
        GTEST_SKIP() << "the server's test: one file on one machine has its own (locking)";
    HostTestOptions first;
    first.demo = hosttest::hostTestDemo(30);
    first.user = QStringLiteral("SUPERVISOR");
    auto owner = std::make_unique<HostTestDatabase>(first);

    // Each workstation marks pre-labels of its own (so the last committed mark is known)
    // and all of them change the limits of the same three lots.
    const auto preLabels = owner->select(
        QStringLiteral("select id_pre_etiqueta, nvl(amostra, 'N') amostra from tarvo_pcp.pre_etiqueta "
                       "where id_lote_separacao in (1, 2, 3) "
                       "and nvl(amostra_automatica, 0) = 0 order by id_pre_etiqueta"));
    // Fewer rows than stations would leave some station with an empty list, and the draw by
    // random() % own.size() would then divide by zero.
    ASSERT_GE(preLabels.rows.size(), std::size_t(workstations));
    // The limits before any station writes. A null counts as 0 here just as in the update below,
    // so start plus increments stays comparable.
    std::map<double, double> startLimit;
    for (double lot : contestedLots)
        startLimit[lot] =
            owner
                ->scalar(QStringLiteral("select nvl(peso_limite_lote, 0) from "
                                        "tarvo_pcp.lote_separacao where id_lote_separacao = :id"),
                         {{QStringLiteral("id"), lot}})
                .toReal();

    // The vector gets its full size before any thread starts and does not grow afterwards, so the
    // references the threads take into it stay valid.
    std::vector<Workstation> stations(workstations);
    for (int w = 0; w < workstations; ++w) {
        HostTestOptions options;
        options.sameDatabaseAs = owner.get();
        options.user = QStringLiteral("SUPERVISOR");
        stations[std::size_t(w)].db = std::make_unique<HostTestDatabase>(options);
        // Companies go round 1, 2, 3: stations 0, 3, 6 and 9 get company 1. Neighbouring sessions
        // thus differ, and a company leaking from one to another can show.
        stations[std::size_t(w)].company = 1 + w % 3;
    }

    const QString modify = lots::updPreEtiquetaModifySql().join(QLatin1Char('\n'));
    const QString list = lots::MainTableSql().join(QLatin1Char('\n'));
    // The server computes the sum inside the update instead of the client reading and writing
    // back, so two saves on one lot both count: from 100, adding 4 and 7 gives 111 in either
    // order.
    const QString addToLimit = QStringLiteral(
        "update tarvo_pcp.lote_separacao set peso_limite_lote = nvl(peso_limite_lote, 0) + :mais, "
        "usuario_alteracao_peso = user, data_alteracao_peso = sysdate where id_lote_separacao = :id");
    // Threads finish their session setup and then spin on this flag, so that they start working at
    // about the same time. One that arrives late finds it set and goes straight on.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int w = 0; w < workstations; ++w) {
        // w is captured by value because the loop changes it while the threads run. The rest is
        // captured by reference and outlives them, since they are joined in this scope.
        threads.emplace_back([&, w] {
            Workstation& me = stations[std::size_t(w)];
            HostTestDatabase& db = *me.db;
            // A fixed seed per station gives it the same sequence of draws in each run, though
            // timing decides how far it gets.
            std::mt19937 random(std::uint32_t(20261215 + w));
            std::vector<int> own;
            std::map<int, QString> shown; // the mark its screen shows, which its update writes over
            // Steps of ten share the rows out without overlap: station 3 takes rows 3, 13, 23 and
            // so on. With one writer per pre-label, shown always holds its committed mark.
            for (std::size_t i = std::size_t(w); i < preLabels.rows.size(); i += workstations) {
                own.push_back(preLabels.rows[i][0].toInt());
                shown[own.back()] = preLabels.rows[i][1].toText();
            }
            // An exception leaving a thread function would end the whole process, so whatever the
            // inner handlers let through is turned into the station's failure text.
            try {
                db.exec(QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(:e); END;"),
                        {{QStringLiteral("e"), double(me.company)}});
                // Key 7 is kept apart from key 1, which the list read empties and refills. The
                // numbers tell the stations apart: station 4 writes 400, 401 and 402.
                for (int k = 0; k < 3; ++k)
                    db.exec(QStringLiteral("insert into tarvo.clausula_in (chave, numero) values (:c, :n)"),
                            {{QStringLiteral("c"), 7}, {QStringLiteral("n"), double(w * 100 + k)}});
                while (!go.load())
                    std::this_thread::yield();
                QElapsedTimer clock;
                clock.start();
                while (clock.elapsed() < runMs) {
                    switch (random() % 3) {
                    case 0: { // mark or unmark one of its pre-labels
                        const int id = own[random() % own.size()];
                        const QString mark = random() % 2 ? QStringLiteral("S") : QStringLiteral("N");
                        db.db.startTransaction();
                        try {
                            const auto written = db.exec(
                                modify,
                                {{QStringLiteral("AMOSTRA"), mark},
                                 {QStringLiteral("AMOSTRA_AUTOMATICA"), 0.0},
                                 {QStringLiteral("DATA_SEPARACAO_AMOSTRA"), Variant(DateTime::now())},
                                 {QStringLiteral("USER_SEPARACAO_AMOSTRA"), QStringLiteral("SUPERVISOR")},
                                 {QStringLiteral("OLD_ID_PRE_ETIQUETA"), double(id)},
                                 {QStringLiteral("OLD_AMOSTRA"), shown[id]}});
                            db.db.commit();
                            if (written != 1)
                                me.failure =
                                    QStringLiteral("pre-label %1 was not as its only writer left it").arg(id);
                            // Reached only after the commit. If the update or the commit throws,
                            // both maps keep the previous committed mark, which is the old value
                            // the next update must send.
                            shown[id] = mark;
                            me.lastMark[id] = mark;
                            ++me.marks;
                        } catch (const dbaccess::DatabaseError& e) {
                            // Ends the refused transaction so the station can go on with its next
                            // draw. The refused action is not retried.
                            db.db.rollback();
                            me.refusals << e.message();
                        }
                        break;
                    }
                    case 1: { // save a limit of a contested lot
                        const double lot = contestedLots[int(random() % contestedLots.size())];
                        const double more = double(1 + random() % 9);
                        db.db.startTransaction();
                        try {
                            db.exec(addToLimit,
                                    {{QStringLiteral("mais"), more}, {QStringLiteral("id"), lot}});
                            db.db.commit();
                            // Counted after the commit, so a save that was rolled back adds
                            // nothing to the expected limit.
                            me.addedToLimit[int(lot)] += more;
                            ++me.saves;
                        } catch (const dbaccess::DatabaseError& e) {
                            db.db.rollback();
                            me.refusals << e.message();
                        }
                        break;
                    }
                    // The delete comes first because the rows of the previous read are still in
                    // the scratch list. There is no inner handler here: an error while reading is
                    // not taken as a refusal but ends the station as a failure.
                    default: // read the lot list of its company as the screen does
                        db.exec(QStringLiteral("delete tarvo.clausula_in where chave = 1"));
                        for (const char* state : {"A", "F", "I"})
                            db.exec(QStringLiteral(
                                        "insert into tarvo.clausula_in (chave, caracter) values (1, :s)"),
                                    {{QStringLiteral("s"), QString::fromLatin1(state)}});
                        db.select(list,
                                  {{QStringLiteral("data_inicial"), Variant(DateTime::fromDate(2024, 1, 1))},
                                   {QStringLiteral("data_final"), Variant(DateTime::fromDate(2024, 12, 31))},
                                   {QStringLiteral("codigo_empresa"), double(me.company)},
                                   {QStringLiteral("codigo_produto"), QStringLiteral("0")},
                                   {QStringLiteral("id_tabela_pcp"), 0.0}});
                        ++me.reads;
                    }
                }
                // What this session kept to itself is still its own.
                const auto scratch = db.select(
                    QStringLiteral("select numero from tarvo.clausula_in where chave = 7 order by numero"));
                // The rows come sorted, so the first must be the station's own lowest number, 400
                // for station 4. A count other than three means rows were lost or came in from
                // elsewhere.
                if (scratch.rows.size() != 3 || scratch.rows[0][0].toInt() != w * 100)
                    me.failure = QStringLiteral("the scratch list of workstation %1 changed").arg(w);
                if (db.scalar(QStringLiteral("select tarvo.pkg_tarvo.get_empresa from dual")).toInt() !=
                    me.company)
                    me.failure = QStringLiteral("the company of workstation %1 changed").arg(w);
            } catch (const std::exception& e) {
                me.failure = QString::fromUtf8(e.what());
            }
        });
    }
    go = true;
    // The join also makes the threads' plain writes to their entries visible to the main thread.
    for (std::thread& t : threads)
        t.join();

    int saves = 0, marks = 0, reads = 0;
    std::map<int, double> added;
    for (const Workstation& me : stations) {
        EXPECT_TRUE(me.failure.isEmpty()) << me.failure.toStdString();
        // A refusal is the server's: a lock wait that ran out or a deadlock it broke.
        for (const QString& refusal : me.refusals)
            EXPECT_TRUE(refusal.contains(QStringLiteral("lock"))) << refusal.toStdString();
        saves += me.saves;
        marks += me.marks;
        reads += me.reads;
        // Increments are summed per lot over the stations, since all of them may have written to
        // the same one.
        for (const auto& [lot, more] : me.addedToLimit)
            added[lot] += more;
        for (const auto& [id, mark] : me.lastMark)
            EXPECT_EQ(owner
                          ->scalar(QStringLiteral("select amostra from tarvo_pcp.pre_etiqueta "
                                                  "where id_pre_etiqueta = :id"),
                                   {{QStringLiteral("id"), double(id)}})
                          .toText(),
                      mark)
                << "pre-label " << id;
    }
    // For a start of 100 and committed increments of 4 and 7 the limit must be exactly 111. Less
    // means a lost write, more means that a refused save was kept.
    for (double lot : contestedLots)
        EXPECT_DOUBLE_EQ(owner
                             ->scalar(QStringLiteral("select peso_limite_lote from tarvo_pcp.lote_separacao "
                                                     "where id_lote_separacao = :id"),
                                      {{QStringLiteral("id"), lot}})
                             .toReal(),
                         startLimit[lot] + added[int(lot)])
            << "lot " << lot;
    // Without these, a run in which every action was refused would pass, as nothing would have
    // changed.
    EXPECT_GT(saves, 0);
    EXPECT_GT(marks, 0);
    EXPECT_GT(reads, 0);
    RecordProperty("saves", saves);
    RecordProperty("marks", marks);
    RecordProperty("reads", reads);
    // The stations were opened on the owner's database, so they go while the owner still exists.
    stations.clear();
}

} // namespace
