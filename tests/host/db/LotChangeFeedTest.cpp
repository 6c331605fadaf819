// Workstations that share lots learn which lots another one changed: by the server's
// notices on PostgreSQL, by the file's change feed (and its data version) on SQLite. Each
// committed change of a lot or of its pre-labels names the lot; a change rolled back, or
// no change, names none.
#include "lots/LotFixture.h"
#include "support/TestEngine.h"

#include <QSet>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

namespace {

using dbaccess::Variant;
using hosttest::HostTestDatabase;

// The channel the watcher listens on; noticed() also checks that each notice carries this name.
const QString lotsChannel = QStringLiteral("lotes_lote");
// What the module runs to read the feed.
const QString changedSince =
    QStringLiteral("select id_lote_separacao, versao from tarvo_pcp.lote_alterado where versao > :versao");

// The lot database and a second workstation on it, as another user.
struct Workstations {
    // The order of the members matters: the folder must exist before the watcher makes the file,
    // and the writer is opened from the watcher. They are destroyed in reverse, so the connections
    // close before the folder is removed.
    QTemporaryDir dir;
    std::unique_ptr<HostTestDatabase> watcher =
        lotstest::lotDatabase(dir.filePath(QStringLiteral("lotes.db")));
    HostTestDatabase writer{hosttest::anotherWorkstation(*watcher)};
};

// What the watching workstation learns, on either engine.
class LotWatch {
public:
    // Takes the starting point, so it must be built before the change to be watched: on the server
    // it starts listening, on SQLite it notes the highest feed version so far.
    explicit LotWatch(Workstations& w) : w_(w) {
        if (dbtest::onPostgres())
            w_.watcher->connection->listen(lotsChannel);
        else
            seen_ =
                w_.watcher->scalar(QStringLiteral("select max(versao) from tarvo_pcp.lote_alterado")).toInt();
        // Read on the watcher's own connection, since later readings are compared with it and a
        // data version has meaning within one connection.
        version_ = w_.watcher->connection->dataVersion();
    }

    // Nothing arrives while nobody writes.
    void expectIdle() {
        // Taking the notices also removes them, so a call after changedLots() shows that none came
        // late or twice.
        EXPECT_TRUE(w_.watcher->connection->takeNotifications().empty());
        EXPECT_EQ(w_.watcher->connection->dataVersion(), version_);
    }

    // The lots (ids as text) changed since the last call.
    QSet<QString> changedLots() { return dbtest::onPostgres() ? noticed() : fed(); }

    // Moves with the feed on SQLite; on the server it stays 0.
    std::int64_t seen() const { return seen_; }

private:
    // Notices come in commit order: the writer changes the marker lot last, and whatever
    // came before its notice is all there is.
    QSet<QString> noticed() {
        const QString marker = QStringLiteral("9");
        // Setting a column to itself still fires the trigger and sends a notice, without altering
        // the lot. No case may change lot 9 itself, or its notice would be taken for the marker
        // and end the wait early.
        w_.writer.exec(QStringLiteral("update tarvo_pcp.lote_separacao set situacao = situacao "
                                      "where id_lote_separacao = 9"));
        // A set, so a lot named by several notices counts once.
        QSet<QString> lots;
        bool markerSeen = false;
        // Waits about 5 seconds at most: 250 polls with 20 ms between. The marker lets a case that
        // expects no lots finish quickly, instead of waiting out a time limit to prove that
        // nothing came.
        for (int poll = 0; poll < 250 && !markerSeen; ++poll) {
            for (const dbaccess::EngineNotification& n : w_.watcher->connection->takeNotifications()) {
                EXPECT_EQ(n.channel, lotsChannel);
                // The marker ends the polling but isn't part of the answer; the rest of its batch
                // is still read.
                if (n.payload == marker)
                    markerSeen = true;
                else
                    lots.insert(n.payload);
            }
            if (!markerSeen) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(markerSeen) << "the marker's notice never came";
        return lots;
    }

    // Reads the feed rows above the last version seen and moves that mark up, so the next call
    // returns just what came later.
    QSet<QString> fed() {
        const hosttest::HostResult r =
            w_.watcher->select(changedSince, {{QStringLiteral("versao"), Variant(seen_)}});
        QSet<QString> lots;
        for (std::size_t i = 0; i < r.rows.size(); ++i) {
            lots.insert(r.at(i, QStringLiteral("ID_LOTE_SEPARACAO")).toText());
            // The query has no order, so the highest version is kept rather than that of the last
            // row.
            seen_ = std::max(seen_, r.at(i, QStringLiteral("VERSAO")).toInt());
        }
        const std::int64_t version = w_.watcher->connection->dataVersion();
        // Holds one way only: a changed feed needs a new data version, but a new data version may
        // come with no lot, as when a pre-label outside any lot is written.
        EXPECT_TRUE(lots.isEmpty() || version != version_) << "the feed changed, so did the data version";
        // The new reading becomes the base for the next expectIdle(), which would otherwise fail
        // after each change.
        version_ = version;
        return lots;
    }

    // A reference, so the workstations must outlive the watch; the tests declare them first.
    Workstations& w_;
    std::int64_t seen_ = 0;
    std::int64_t version_ = -1;
};

void exec(HostTestDatabase& h, const char* sql) {
    h.exec(QString::fromUtf8(sql));
}

// One change made by the writer and the ids of the lots the watcher must then hear of; an empty
// set means that none may be named.
struct Caso {
    const char* nome;
    std::function<void(HostTestDatabase& writer)> alteracao;
    QSet<QString> lotes;
};

// Each case gets new databases and runs idle, change, compare, idle. The first idle check proves
// that making the database left nothing pending, the last that the change was reported completely
// the first time.
TEST(LotChangeFeed, AnotherWorkstationLearnsWhichLotsAChangeTouched) {
    // Lot 1: pre-labels 11, 12, 13; lot 2: 21..24; lot 3: none; lot 4: 41.
    const Caso casos[] = {
        {"limit of a lot",
         [](HostTestDatabase& h) {
             exec(h,
                  "update tarvo_pcp.lote_separacao set peso_limite_lote = 150 where id_lote_separacao = 2");
         },
         {QStringLiteral("2")}},
        {"sample mark of a pre-label",
         [](HostTestDatabase& h) {
             // The watcher must hear of lot 2, the lot that holds the pre-label, and not of 23.
             exec(h, "update tarvo_pcp.pre_etiqueta set amostra = 'S', user_separacao_amostra = user, "
                     "data_separacao_amostra = sysdate where id_pre_etiqueta = 23");
         },
         {QStringLiteral("2")}},
        {"pre-label added to a lot",
         [](HostTestDatabase& h) {
             exec(h, "insert into tarvo_pcp.pre_etiqueta (id_pre_etiqueta, id_lote_separacao, amostra) "
                     "values (42, 4, 'N')");
         },
         {QStringLiteral("4")}},
        {"pre-label moved to another lot",
         [](HostTestDatabase& h) {
             // Both lots changed: 1 lost the pre-label and 3 gained it. Naming just the new lot
             // would leave the old one stale on other workstations.
             exec(h, "update tarvo_pcp.pre_etiqueta set id_lote_separacao = 3 where id_pre_etiqueta = 13");
         },
         {QStringLiteral("1"), QStringLiteral("3")}},
        {"pre-label deleted",
         [](HostTestDatabase& h) {
             // After a delete the lot can be known from the old row alone.
             exec(h, "delete from tarvo_pcp.pre_etiqueta where id_pre_etiqueta = 12");
         },
         {QStringLiteral("1")}},
        {"lot added",
         [](HostTestDatabase& h) {
             exec(h, "insert into tarvo_pcp.lote_separacao (id_lote_separacao, codigo_empresa, "
                     "sequencial_produto, "
                     "data_lote, sequencia_lote, situacao) values (10, 1, 1, sysdate, 13, 'A')");
         },
         {QStringLiteral("10")}},
        {"lot deleted",
         [](HostTestDatabase& h) {
             // Lot 3 has no pre-labels, so the notice can come from the lot's own deletion and
             // nothing else.
             exec(h, "delete from tarvo_pcp.lote_separacao where id_lote_separacao = 3");
         },
         {QStringLiteral("3")}},
        {"two lots in one transaction",
         [](HostTestDatabase& h) {
             // Three updates touch two lots: 1 directly, 2 through pre-labels 21 and 22. Lot 2
             // must still come out once.
             h.db.startTransaction();
             exec(h, "update tarvo_pcp.lote_separacao set peso_limite_lote = 90 where id_lote_separacao = 1");
             exec(h, "update tarvo_pcp.pre_etiqueta set amostra = 'N' where id_pre_etiqueta = 21");
             exec(h, "update tarvo_pcp.pre_etiqueta set amostra = 'N' where id_pre_etiqueta = 22");
             h.db.commit();
         },
         {QStringLiteral("1"), QStringLiteral("2")}},
        {"changes rolled back",
         [](HostTestDatabase& h) {
             // Notices and feed rows belong to the transaction that makes them, so the rollback
             // takes them back with the changes to lots 2 and 4.
             h.db.startTransaction();
             exec(h,
                  "update tarvo_pcp.lote_separacao set peso_limite_lote = 900 where id_lote_separacao = 2");
             exec(h, "update tarvo_pcp.pre_etiqueta set amostra = 'N' where id_pre_etiqueta = 41");
             h.db.rollback();
         },
         {}},
        {"pre-label outside any lot",
         [](HostTestDatabase& h) {
             // Its lot is null, so there is no lot to name.
             exec(h, "insert into tarvo_pcp.pre_etiqueta (id_pre_etiqueta, amostra) values (43, 'N')");
         },
         {}},
        {"nothing written", [](HostTestDatabase&) {}, {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Workstations w;
        LotWatch watch(w);
        watch.expectIdle();
        caso.alteracao(w.writer);
        EXPECT_EQ(watch.changedLots(), caso.lotes);
        watch.expectIdle();
    }
}

// The feed keeps one row per lot, at the version of its latest change, also for a
// program that writes the file without the access layer.
TEST(LotChangeFeed, OneRowPerLotAtItsLatestChangeFromAnyProgram) {
    LOTES_SQLITE_ONLY();
    Workstations w;
    LotWatch watch(w);
    // The versions expected below count from here, since making the test database may already have
    // used some.
    const std::int64_t before = watch.seen();
    // Takes version before + 1 for lot 2. Lot 1 then takes before + 2, and pre-label 24 moves lot
    // 2 on to before + 3, so before + 1 is no longer in the feed.
    exec(w.writer, "update tarvo_pcp.lote_separacao set peso_limite_lote = 1 where id_lote_separacao = 2");
    exec(w.writer, "update tarvo_pcp.lote_separacao set peso_limite_lote = 1 where id_lote_separacao = 1");
    exec(w.writer, "update tarvo_pcp.pre_etiqueta set amostra = 'N' where id_pre_etiqueta = 24");
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(w.dir.filePath(QStringLiteral("lotes.db")).toUtf8().constData(), &raw), SQLITE_OK);
    // Uses the table's real name in the file, because plain SQLite doesn't know the tarvo_pcp
    // schema. Pre-label 41 is in lot 4, which takes before + 4.
    EXPECT_EQ(sqlite3_exec(raw, "UPDATE TARVO_PCP__PRE_ETIQUETA SET PECAS = 5 WHERE ID_PRE_ETIQUETA = 41",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(raw);
    sqlite3_close(raw);

    // Sorted by version, so the rows can be compared by position with the expected list.
    const hosttest::HostResult r = w.watcher->select(changedSince + QStringLiteral(" order by versao"),
                                                     {{QStringLiteral("versao"), Variant(before)}});
    // Must stop the test on another count, since the loop below uses the row number as an index
    // into the three expected pairs.
    ASSERT_EQ(r.rows.size(), 3u);
    const std::pair<const char*, std::int64_t> expected[] = {
        {"1", before + 2}, {"2", before + 3}, {"4", before + 4}};
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
        EXPECT_EQ(r.at(i, QStringLiteral("ID_LOTE_SEPARACAO")).toText(),
                  QString::fromLatin1(expected[i].first));
        EXPECT_EQ(r.at(i, QStringLiteral("VERSAO")).toInt(), expected[i].second);
    }
    // Counts over the whole feed, older rows included: zero means that no lot has two rows.
    EXPECT_EQ(w.watcher
                  ->scalar(QStringLiteral("select count(*) - count(distinct id_lote_separacao) "
                                          "from tarvo_pcp.lote_alterado"))
                  .toInt(),
              0);
}

} // namespace
