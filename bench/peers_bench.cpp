// The lot screen's costs side by side in one run, on both engines, each three ways: through
// the project (the screen's dataset on the module's own statement), through the bare engine
// (the same translated statement on the same connection: the SQLite C API, or libpq with the
// statement prepared once) and through the peer a Qt developer would write (QSqlQueryModel
// over QSQLITE or QPSQL with the statement written by hand in each engine's SQL). Rounds are
// interleaved (every measure once per round, seven rounds) and the figures are medians.
//
// Rows: the lot list of company 1 for a day, a month, and a year narrowed to its busiest
// production order; the list of a month on a 10,000-lot server database against the
// 100,000-lot one; one sample mark (the screen's stamp, post and apply against the bare
// UPDATE); the start-up of lotes-host to the lot screen shown against a Qt program showing
// the same day's list (startup_peer), each a new process. Then the ratios: project / bare,
// project / peer, PostgreSQL / SQLite, 10k / 100k. Then (bench/PeersListing.h) the automatic
// listing to PDF and the XLSX and CSV export of 100,000 lots, against the Qt peer, each
// measure in a process of its own for its peak memory.
// Arguments: the number of rounds (7), and a text that keeps only the rows that contain it.
//
// The SQLite database is bench/'s 100,000-lot file ($TMPDIR/lotes_lot_list_bench.db); the
// server is LOTES_PG or the private one in $TMPDIR/lotes_pg_bench (see LotBenchServer.h),
// with a second database of 10,000 lots beside the first.
#include "LotBenchDatabase.h"
#include "LotBenchServer.h"

#include "BareRows.h"
#include "PeerLotListSql.h"
#include "PeersListing.h"
#include "data/DatabaseHelpers.h"
#include "lots/LotStatements.h"
#include "platform/db/Database.h"
#include "platform/db/DateTime.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/UpdateSql.h"
#include "platform/db/postgres/PostgresConnection.h"
#include "platform/db/postgres/PostgresDateTime.h"
#include "platform/db/postgres/PostgresResult.h"
#include "platform/db/sqlite/SqliteConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>
#include <map>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace dbaccess;

namespace {

using bench::lastDay;
using bench::postgresPeerSql;
using bench::sqlitePeerSql;

// ---- what one measure runs ---------------------------------------------------------------

struct ListCase {
    const char* name;
    QDate first;
    double order; // 0: any
};

QDate aMonthBefore(const QDate& d) {
    return d.addMonths(-1).addDays(1);
}

std::vector<std::pair<QString, Variant>> listParams(const ListCase& c) {
    return {{QStringLiteral("DATA_INICIAL"), Variant(DateTime::fromQDate(c.first))},
            {QStringLiteral("DATA_FINAL"), Variant(DateTime::fromQDate(lastDay))},
            {QStringLiteral("CODIGO_EMPRESA"), Variant(std::int64_t(1))},
            {QStringLiteral("CODIGO_PRODUTO"), Variant(QStringLiteral("0"))},
            {QStringLiteral("ID_TABELA_PCP"), Variant(std::int64_t(c.order))}};
}

// The project: the screen's dataset, opened and fetched to the end.
std::function<std::int64_t()> projectList(const QString& alias, const ListCase& c) {
    auto q = std::make_shared<Query>(alias);
    q->setSql(lots::MainTableSql());
    const auto params = listParams(c);
    return [q, params] {
        q->close();
        for (const auto& [name, value] : params)
            q->paramByName(name).setValue(value);
        q->open();
        return std::int64_t(q->recordCount());
    };
}

// The bare SQLite engine: the translated statement, prepared once, stepped to the end.
std::function<std::int64_t()> bareSqliteList(sqlite::SqliteConnection& conn, const ListCase& c) {
    const QByteArray sql = conn.translation(lots::MainTableSql().join(u'\n'))->statements.back().toUtf8();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(conn.db(), sql.constData(), -1, &raw, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(conn.db()));
    std::shared_ptr<sqlite3_stmt> st(raw, sqlite3_finalize);
    const double from = DateTime::fromQDate(c.first).days, to = DateTime::fromQDate(lastDay).days;
    const double order = c.order;
    return [st, from, to, order] {
        sqlite3_reset(st.get());
        // In the order the statement names them, as the dataset binds them.
        sqlite3_bind_double(st.get(), 1, from);
        sqlite3_bind_double(st.get(), 2, to);
        sqlite3_bind_int64(st.get(), 3, 1);
        sqlite3_bind_text(st.get(), 4, "0", 1, SQLITE_STATIC);
        sqlite3_bind_int64(st.get(), 5, std::int64_t(order));
        std::size_t touched = 0;
        const std::int64_t rows = bench::readEveryRow(st.get(), touched);
        if (touched == 1) std::fputc(' ', stderr); // keeps the reads
        return rows;
    };
}

// Bare libpq: the translated statement prepared once, every value of every row read.
std::function<std::int64_t()> barePostgresList(postgres::PostgresConnection& conn, const ListCase& c,
                                               const QByteArray& name) {
    const QByteArray sql = conn.translation(lots::MainTableSql().join(u'\n'))->statements.back().toUtf8();
    auto values = std::make_shared<std::vector<QByteArray>>();
    std::vector<Oid> types;
    for (const auto& [param, value] : listParams(c)) {
        const bool date = value.type() == Variant::Type::DateTime;
        values->push_back(date ? postgres::timestampText(value.toReal()) : value.toText().toUtf8());
        types.push_back(date ? 1114 : value.type() == Variant::Type::Text ? 0 : 1700);
    }
    PGconn* pg = conn.conn();
    PGresult* prepared = PQprepare(pg, name.constData(), sql.constData(), int(types.size()), types.data());
    if (PQresultStatus(prepared) != PGRES_COMMAND_OK)
        throw std::runtime_error(PQresultErrorMessage(prepared));
    PQclear(prepared);
    return [pg, values, name] {
        std::vector<const char*> pointers;
        for (const QByteArray& v : *values)
            pointers.push_back(v.constData());
        PGresult* r =
            PQexecPrepared(pg, name.constData(), int(pointers.size()), pointers.data(), nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) throw std::runtime_error(PQresultErrorMessage(r));
        const int rows = PQntuples(r), columns = PQnfields(r);
        std::size_t touched = 0;
        for (int row = 0; row < rows; ++row)
            for (int col = 0; col < columns; ++col)
                if (!PQgetisnull(r, row, col)) touched += std::size_t(PQgetlength(r, row, col));
        PQclear(r);
        if (touched == 1) std::fputc(' ', stderr);
        return std::int64_t(rows);
    };
}

// The server's plan of the lot list for a case, as the bare statement gets it.
void printPostgresPlan(postgres::PostgresConnection& conn, const ListCase& c, const char* title) {
    const QByteArray sql =
        "EXPLAIN " + conn.translation(lots::MainTableSql().join(u'\n'))->statements.back().toUtf8();
    std::vector<QByteArray> values;
    std::vector<Oid> types;
    for (const auto& [param, value] : listParams(c)) {
        const bool date = value.type() == Variant::Type::DateTime;
        values.push_back(date ? postgres::timestampText(value.toReal()) : value.toText().toUtf8());
        types.push_back(date ? 1114 : value.type() == Variant::Type::Text ? 0 : 1700);
    }
    std::vector<const char*> pointers;
    for (const QByteArray& v : values)
        pointers.push_back(v.constData());
    PGresult* r = PQexecParams(conn.conn(), sql.constData(), int(values.size()), types.data(),
                               pointers.data(), nullptr, nullptr, 0);
    std::fprintf(stderr, "Plan of %s:\n", title);
    for (int row = 0; row < PQntuples(r); ++row)
        std::fprintf(stderr, "  %s\n", PQgetvalue(r, row, 0));
    if (PQresultStatus(r) != PGRES_TUPLES_OK) std::fprintf(stderr, "  %s\n", PQresultErrorMessage(r));
    PQclear(r);
    // The plan the server makes once for any values (what a kept statement may switch to).
    PQclear(PQprepare(conn.conn(), "peers_generic", sql.constData() + 8, int(types.size()), types.data()));
    QByteArray literals;
    for (const QByteArray& v : values)
        literals += (literals.isEmpty() ? "'" : ", '") + v + "'";
    PQclear(PQexec(conn.conn(), "SET plan_cache_mode = force_generic_plan"));
    r = PQexec(conn.conn(), "EXPLAIN EXECUTE peers_generic(" + literals + ")");
    std::fprintf(stderr, "Generic plan of %s:\n", title);
    for (int row = 0; row < PQntuples(r); ++row)
        std::fprintf(stderr, "  %s\n", PQgetvalue(r, row, 0));
    if (PQresultStatus(r) != PGRES_TUPLES_OK) std::fprintf(stderr, "  %s\n", PQresultErrorMessage(r));
    PQclear(r);
    PQclear(PQexec(conn.conn(), "RESET plan_cache_mode; DEALLOCATE peers_generic"));
}

// The Qt peer: the hand-written statement through a QSqlQueryModel, fetched to the end.
std::function<std::int64_t()> qtPeerList(const QString& connection, const QString& sql, const ListCase& c,
                                         bool dayCounts) {
    // PostgreSQL: the dates as ISO texts the statement casts to the column's type.
    const QString from = c.first.toString(Qt::ISODate), to = lastDay.addDays(1).toString(Qt::ISODate);
    const double order = c.order;
    return [=] {
        QSqlQuery q(QSqlDatabase::database(connection));
        q.prepare(sql);
        if (dayCounts) {
            q.bindValue(QStringLiteral(":data_inicial"), DateTime::fromQDate(c.first).days);
            q.bindValue(QStringLiteral(":data_final_mais_um"), DateTime::fromQDate(lastDay).days + 1);
        } else {
            q.bindValue(QStringLiteral(":data_inicial"), from);
            q.bindValue(QStringLiteral(":data_final_mais_um"), to);
        }
        q.bindValue(QStringLiteral(":codigo_empresa"), 1);
        q.bindValue(QStringLiteral(":codigo_produto"), QStringLiteral("0"));
        q.bindValue(QStringLiteral(":id_tabela_pcp"), qint64(order));
        if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
        QSqlQueryModel model;
        model.setQuery(std::move(q));
        while (model.canFetchMore())
            model.fetchMore();
        return std::int64_t(model.rowCount());
    };
}

// One sample mark as the pre-label screen makes it: the stamp (read on the module's shared
// connection, which `stampDb` is made for the engine at hand), post and apply of its cached
// update, marking and unmarking in turn.
std::function<std::int64_t()> projectMark(const QString& alias, Database& stampDb,
                                          const DatabaseHandle& handle, double lot) {
    struct Screen {
        Query preLabels;
        UpdateSql update;
        bool mark = true;
        explicit Screen(const QString& a) : preLabels(a) {}
    };
    auto s = std::make_shared<Screen>(alias);
    s->update.modifySql = lots::updPreEtiquetaModifySql();
    s->preLabels.setSql(lots::Q_PreEtiquetaSql());
    s->preLabels.setCachedUpdates(true);
    s->preLabels.setUpdateObject(&s->update);
    s->preLabels.paramByName(QStringLiteral("ID_LOTE_SEPARACAO")).setValue(Variant(lot));
    s->preLabels.open();
    s->preLabels.last();
    return [s, &stampDb, handle] {
        stampDb.adoptHandle(handle);
        Query& q = s->preLabels;
        q.edit();
        q.fieldByName(QStringLiteral("AMOSTRA")).setValue(Variant(s->mark ? "S" : "N"));
        q.fieldByName(QStringLiteral("AMOSTRA_AUTOMATICA")).setValue(Variant(0));
        if (s->mark) {
            const ServerStamp stamp = CarimboServidor();
            q.fieldByName(QStringLiteral("DATA_SEPARACAO_AMOSTRA")).setValue(Variant(stamp.data));
            q.fieldByName(QStringLiteral("USER_SEPARACAO_AMOSTRA")).setValue(Variant(stamp.usuario));
        } else {
            q.fieldByName(QStringLiteral("DATA_SEPARACAO_AMOSTRA")).clear();
            q.fieldByName(QStringLiteral("USER_SEPARACAO_AMOSTRA")).clear();
        }
        q.post();
        q.applyUpdates();
        q.commitUpdates();
        s->mark = !s->mark;
        return std::int64_t(1);
    };
}

// The same mark as the bare update alone: the pre-label update of the screen, prepared once,
// its stamp values at hand.
std::function<std::int64_t()> bareMark(EngineConnection& conn, double preLabel) {
    std::shared_ptr<EngineStatement> st = conn.prepare(lots::updPreEtiquetaModifySql().join(u'\n'));
    auto mark = std::make_shared<bool>(true);
    const Variant stampDate(DateTime::fromQDate(lastDay)), stampUser(QStringLiteral("TARVO"));
    return [st, mark, preLabel, stampDate, stampUser] {
        // AMOSTRA, AMOSTRA_AUTOMATICA, DATA_SEPARACAO_AMOSTRA, USER_SEPARACAO_AMOSTRA,
        // OLD_ID_PRE_ETIQUETA, OLD_AMOSTRA, in the order the statement names them.
        st->bind(0, Variant(*mark ? "S" : "N"));
        st->bind(1, Variant(0));
        st->bind(2, *mark ? stampDate : Variant());
        st->bind(3, *mark ? stampUser : Variant());
        st->bind(4, Variant(preLabel));
        st->bind(5, Variant(*mark ? "N" : "S"));
        st->execute();
        *mark = !*mark;
        return st->rowsAffected();
    };
}

// Start-up: a new process from its start to the lot screen shown, rendered and written as a
// PNG (lotes-host --screenshot), against the Qt peer doing the same with its table of the
// same day's list (startup_peer). Returns the peer's rows (the host's: 0, not counted).
std::function<std::int64_t()> startUp(const QString& program, const QStringList& arguments) {
    return [program, arguments] {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(program, arguments);
        if (!p.waitForFinished(120000) || p.exitCode() != 0)
            throw std::runtime_error((program + QStringLiteral(" failed: ") +
                                      QString::fromLocal8Bit(p.readAllStandardError()))
                                         .toStdString());
        return std::int64_t(QString::fromLatin1(p.readAllStandardOutput()).trimmed().toLongLong());
    };
}

// ---- the run -----------------------------------------------------------------------------

struct Measure {
    Measure(std::string r, std::string w, std::function<std::int64_t()> f)
        : row(std::move(r)), way(std::move(w)), run(std::move(f)) {}
    std::string row, way;
    std::function<std::int64_t()> run;
    int reps = 1;
    std::vector<double> samples; // ms per run
    std::int64_t rows = 0;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

QString serverDatabaseOf(const QString& conninfo, const char* name) {
    QString other = conninfo;
    other.replace(QRegularExpression(QStringLiteral("dbname=\\S+")), QStringLiteral("dbname=") + name);
    return other;
}

// The second server database, of 10,000 lots, made once.
QString smallServerDatabase(const QString& conninfo) {
    const QString small = serverDatabaseOf(conninfo, "lotes_bench_10k");
    try {
        if (postgres::exec(postgres::connectBare(small).get(),
                           QStringLiteral("SELECT 1 FROM tarvo_pcp.lote_separacao LIMIT 1"))
                .rows() > 0)
            return small;
    } catch (const DatabaseError&) {
    }
    hostdb::DemoOptions options;
    options.lots = 10000;
    options.baseDate = lastDay;
    hostdb::postgres::createDemoDatabase(small, options, true);
    return small;
}

void openQtPeer(const QString& name, const QString& driver, const QString& conninfo,
                const QString& sqliteFile) {
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
    if (driver == QLatin1String("QSQLITE")) {
        db.setDatabaseName(sqliteFile);
    } else {
        for (const QString& part : conninfo.split(u' ', Qt::SkipEmptyParts)) {
            const QString key = part.section(u'=', 0, 0), value = part.section(u'=', 1);
            if (key == QLatin1String("host")) db.setHostName(value);
            if (key == QLatin1String("port")) db.setPort(value.toInt());
            if (key == QLatin1String("dbname")) db.setDatabaseName(value);
        }
        db.setUserName(QStringLiteral("tarvo")); // the role of the database user TARVO
    }
    if (!db.open()) throw std::runtime_error(db.lastError().text().toStdString());
    QSqlQuery q(db);
    q.exec(QStringLiteral("CREATE TEMP TABLE peer_states (caracter varchar(1))"));
    q.exec(QStringLiteral("INSERT INTO peer_states VALUES ('A'), ('I')"));
}

} // namespace

int main(int argc, char** argv) {
    if (peers::isMeasureChild(argc, argv)) return peers::runMeasureChild(argc, argv);
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    try {
        // SQLite: the screen's connection and the peer's.
        const QString file = bench::lotBenchDatabase();
        auto lite = sqlite::SqliteConnection::open(file);
        Database liteDb{QStringLiteral("Peers_Sqlite")};
        liteDb.adoptHandle(DatabaseHandle(Session::defaultSession(), lite));
        lite->execNative(
            QStringLiteral("DELETE FROM TARVO__CLAUSULA_IN WHERE CHAVE = 1;"
                           "INSERT INTO TARVO__CLAUSULA_IN (CHAVE, CARACTER) VALUES (1, 'A'), (1, 'I')"));
        openQtPeer(QStringLiteral("peer_sqlite"), QStringLiteral("QSQLITE"), {}, file);

        // PostgreSQL: 100,000 and 10,000 lots.
        const QString big = bench::lotBenchServerDatabase(lastDay);
        const QString small = smallServerDatabase(big);
        postgres::PostgresConnection::Options asUser;
        asUser.user = QStringLiteral("TARVO");
        auto pg = postgres::PostgresConnection::open(big, asUser);
        auto pgSmall = postgres::PostgresConnection::open(small, asUser);
        Database pgDb{QStringLiteral("Peers_Pg")}, pgSmallDb{QStringLiteral("Peers_Pg10k")};
        pgDb.adoptHandle(DatabaseHandle(Session::defaultSession(), pg));
        pgSmallDb.adoptHandle(DatabaseHandle(Session::defaultSession(), pgSmall));
        for (auto* c : {pg.get(), pgSmall.get()})
            c->execNative(
                QStringLiteral("DELETE FROM pg_temp.tarvo__clausula_in WHERE chave = 1; INSERT INTO "
                               "pg_temp.tarvo__clausula_in (chave, caracter) VALUES (1, 'A'), (1, 'I')"));
        openQtPeer(QStringLiteral("peer_pg"), QStringLiteral("QPSQL"), big, {});

        // The busiest production order of company 1 within the year, and the largest lot of
        // company 1 (for the sample mark), the same on both engines (the same demo rows).
        const auto scalars = [&](const QString& sql) {
            auto st = lite->prepare(sql);
            st->execute();
            std::vector<double> values;
            if (st->next()) {
                std::vector<Cell> cells(std::size_t(st->columnCount()));
                st->readRow(cells.data());
                for (const Cell& c : cells)
                    values.push_back(c.type == Variant::Type::Int ? double(c.i) : c.d);
            }
            return values;
        };
        const double order =
            scalars(QStringLiteral(
                        "select pe.id_tabela_pcp from tarvo_pcp.pre_etiqueta pe, tarvo_pcp.lote_separacao l "
                        "where l.id_lote_separacao = pe.id_lote_separacao and l.codigo_empresa = 1 "
                        "and l.situacao in ('A', 'I') and l.data_lote > to_date('%1', 'dd/mm/yyyy') "
                        "group by pe.id_tabela_pcp order by count(distinct pe.id_lote_separacao) desc, 1")
                        .arg(lastDay.addYears(-1).toString(QStringLiteral("dd/MM/yyyy"))))
                .at(0);
        const std::vector<double> lotRow = scalars(QStringLiteral(
            "select max(p.id_lote_separacao), min(p.id_pre_etiqueta) from tarvo_pcp.pre_etiqueta p "
            "where p.id_lote_separacao = (select max(x.id_lote_separacao) from tarvo_pcp.pre_etiqueta x, "
            "tarvo_pcp.lote_separacao l where l.id_lote_separacao = x.id_lote_separacao and l.codigo_empresa "
            "= 1)"));
        const double lot = lotRow.at(0), preLabel = lotRow.at(1);

        const ListCase day{"lot list of a day", lastDay, 0};
        const ListCase month{"lot list of a month", aMonthBefore(lastDay), 0};
        const ListCase yearOrder{"lot list of a year, one order", lastDay.addYears(-1).addDays(1), order};

        printPostgresPlan(*pg, month, "the lot list of a month, 100,000 lots");
        printPostgresPlan(*pgSmall, month, "the lot list of a month, 10,000 lots");
        printPostgresPlan(*pg, yearOrder, "the lot list of a year, one order, 100,000 lots");

        std::vector<Measure> m;
        int prepared = 0;
        for (const ListCase* c : {&day, &month, &yearOrder}) {
            m.emplace_back(std::string(c->name) + ", SQLite", "project", projectList(liteDb.alias(), *c));
            m.emplace_back(std::string(c->name) + ", SQLite", "bare", bareSqliteList(*lite, *c));
            m.emplace_back(std::string(c->name) + ", SQLite", "Qt peer",
                           qtPeerList(QStringLiteral("peer_sqlite"), sqlitePeerSql(), *c, true));
            m.emplace_back(std::string(c->name) + ", PostgreSQL", "project", projectList(pgDb.alias(), *c));
            m.emplace_back(std::string(c->name) + ", PostgreSQL", "bare",
                           barePostgresList(*pg, *c, "peers_" + QByteArray::number(prepared++)));
            m.emplace_back(std::string(c->name) + ", PostgreSQL", "Qt peer",
                           qtPeerList(QStringLiteral("peer_pg"), postgresPeerSql(), *c, false));
        }
        m.emplace_back("lot list of a month, PostgreSQL 10,000 lots", "project",
                       projectList(pgSmallDb.alias(), month));
        m.emplace_back("lot list of a month, PostgreSQL 10,000 lots", "bare",
                       barePostgresList(*pgSmall, month, "peers_small"));
        // The sample mark's stamp runs on the module's shared connection ("Data_Base").
        Database shared{QStringLiteral("Data_Base")};
        const DatabaseHandle liteHandle(Session::defaultSession(), lite),
            pgHandle(Session::defaultSession(), pg);
        m.emplace_back("one sample mark, SQLite", "project",
                       projectMark(liteDb.alias(), shared, liteHandle, lot));
        m.emplace_back("one sample mark, SQLite", "bare", bareMark(*lite, preLabel));
        m.emplace_back("one sample mark, PostgreSQL", "project",
                       projectMark(pgDb.alias(), shared, pgHandle, lot));
        m.emplace_back("one sample mark, PostgreSQL", "bare", bareMark(*pg, preLabel));

#if defined(STARTUP_PEER_PATH) && defined(LOTES_HOST_PATH)
        // Start-up on the day the screen opens with (the server's today), company 1.
        // The picture goes to /dev/null: a file written here would leave its pages for the
        // next measure's commit to flush (the sample mark's fdatasync paid for them).
        const QString shot = QStringLiteral("/dev/null");
        const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        m.emplace_back("start-up to the lot screen shown, SQLite", "project",
                       startUp(QStringLiteral(LOTES_HOST_PATH),
                               {QStringLiteral("--db"), file, QStringLiteral("--screenshot"), shot}));
        m.emplace_back("start-up to the lot screen shown, SQLite", "Qt peer",
                       startUp(QStringLiteral(STARTUP_PEER_PATH),
                               {QStringLiteral("sqlite"), file, today, QStringLiteral("1"), shot}));
        m.emplace_back("start-up to the lot screen shown, PostgreSQL", "project",
                       startUp(QStringLiteral(LOTES_HOST_PATH), {QStringLiteral("--db"), big, QStringLiteral("--user"),
                                                                 QStringLiteral("TARVO"),
                                                                 QStringLiteral("--screenshot"), shot}));
        m.emplace_back("start-up to the lot screen shown, PostgreSQL", "Qt peer",
                       startUp(QStringLiteral(STARTUP_PEER_PATH),
                               {QStringLiteral("postgres"), big, today, QStringLiteral("1"), shot}));
#endif
        // A second argument keeps only the measures whose row contains it.
        if (argc > 2) {
            const std::string only = argv[2];
            std::erase_if(m, [&only](const Measure& x) { return x.row.find(only) == std::string::npos; });
        }
        // Warm-up to the steady state a screen reaches after its first few runs (the server
        // plans a kept statement for its values in its first five runs, then once for all),
        // and as many runs per sample as make it last about 20 ms.
        for (Measure& x : m) {
            double ms = 0;
            for (int warm = 0; warm < 8; ++warm) {
                QElapsedTimer t;
                t.start();
                x.rows = x.run();
                ms = double(t.nsecsElapsed()) / 1e6;
            }
            x.reps = std::clamp(int(20.0 / std::max(ms, 0.01)), 1, 200);
        }
        for (int r = 0; r < rounds; ++r)
            for (Measure& x : m) {
                QElapsedTimer t;
                t.start();
                for (int i = 0; i < x.reps; ++i)
                    x.rows = x.run();
                x.samples.push_back(double(t.nsecsElapsed()) / 1e6 / x.reps);
            }

        std::map<std::string, std::map<std::string, double>> med;
        std::map<std::string, std::int64_t> rowsOf;
        std::vector<std::string> order_;
        for (const Measure& x : m) {
            if (!med.count(x.row)) order_.push_back(x.row);
            med[x.row][x.way] = median(x.samples);
            rowsOf[x.row] = std::max(rowsOf[x.row], x.rows);
        }
        std::printf("Medians of %d interleaved rounds, ms\n\n", rounds);
        std::printf("%-48s %7s %10s %10s %10s %13s %13s\n", "measure", "rows", "project", "bare", "Qt peer",
                    "project/bare", "project/peer");
        for (const std::string& row : order_) {
            auto& w = med[row];
            const bool peer = w.count("Qt peer") > 0, bare = w.count("bare") > 0;
            std::printf("%-48s %7lld %10.3f %10s %10s %13s %13s\n", row.c_str(),
                        static_cast<long long>(rowsOf[row]), w["project"],
                        bare ? QByteArray::number(w["bare"], 'f', 3).constData() : "-",
                        peer ? QByteArray::number(w["Qt peer"], 'f', 3).constData() : "-",
                        bare ? QByteArray::number(w["project"] / w["bare"], 'f', 2).constData() : "-",
                        peer ? QByteArray::number(w["project"] / w["Qt peer"], 'f', 2).constData() : "-");
        }
        // The listing and the export, each measure in a process of its own (at most three rounds).
        peers::printListingAndExportTable(QCoreApplication::applicationFilePath(), {file, big},
                                          std::min(rounds, 3), argc > 2 ? argv[2] : "");
        const auto ratio = [&](const std::string& a, const std::string& b) {
            return med[a]["project"] / med[b]["project"];
        };
        if (argc > 2) return 0; // the ratios need every row
        std::printf(
            "\nPostgreSQL / SQLite (project): a day %.2f, a month %.2f, a year one order %.2f\n",
            ratio("lot list of a day, PostgreSQL", "lot list of a day, SQLite"),
            ratio("lot list of a month, PostgreSQL", "lot list of a month, SQLite"),
            ratio("lot list of a year, one order, PostgreSQL", "lot list of a year, one order, SQLite"));
        std::printf("PostgreSQL month, 10,000 / 100,000 lots (project): %.2f\n",
                    ratio("lot list of a month, PostgreSQL 10,000 lots", "lot list of a month, PostgreSQL"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "peers_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
