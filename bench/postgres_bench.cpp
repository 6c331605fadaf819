// The lot list of a month and of a year of company 1, the lot list of a year narrowed to
// one production order, the pre-labels of the largest lot and the cold-room worklist of a
// month, on PostgreSQL with the 100,000-lot demo database, two ways in one run: through the
// screen's dataset (Query on the module's own statement) and through bare libpq (the same
// translated statement, prepared once, every value of every row read). Prints the server's
// plans first.
//
// The server is LOTES_PG (a connection string of a database; the host schema is created
// there when missing) or else a private one in $TMPDIR/lotes_pg_bench, which the bench
// starts (and leaves running for the next run); the database is made once (about 30 s).
#include "CountingMonitor.h"
#include "LotBenchServer.h"
#include "host/db/postgres/PostgresHostDatabase.h"
#include "lots/LotStatements.h"
#include "platform/db/Database.h"
#include "platform/db/DateTime.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/postgres/PostgresConnection.h"
#include "platform/db/postgres/PostgresDateTime.h"
#include "platform/db/postgres/PostgresResult.h"
#include "platform/db/DatabaseError.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <optional>

using namespace dbaccess;

namespace {

const QDate lastDay(2026, 12, 15);

QString benchDatabase() {
    return bench::lotBenchServerDatabase(lastDay);
}

QDate firstDayOf(int period) {
    return period == 1 ? lastDay.addMonths(-1).addDays(1) : lastDay.addYears(-1).addDays(1);
}
const char* periodName(int period) {
    return period == 1 ? "a month" : "a year";
}

// One connection and database for the dataset and bare libpq, with the states "Abertos"
// and "Inconsistentes" in the session's scratch list.
struct Server {
    std::shared_ptr<postgres::PostgresConnection> conn;
    Database db{QStringLiteral("Bench_Pg")};
    double largestLot = 0;
    double busiestOrder = 0;
    Server() {
        postgres::PostgresConnection::Options options;
        options.user = QStringLiteral("TARVO");
        conn = postgres::PostgresConnection::open(benchDatabase(), options);
        db.adoptHandle(DatabaseHandle(Session::defaultSession(), conn));
        conn->execNative(QStringLiteral("DELETE FROM pg_temp.tarvo__clausula_in WHERE chave = 1; "
                                        "INSERT INTO pg_temp.tarvo__clausula_in (chave, caracter) VALUES (1, 'A'), (1, 'I')"));
        largestLot = conn->execNative(QStringLiteral("SELECT id_lote_separacao FROM tarvo_pcp.pre_etiqueta "
                                                     "GROUP BY 1 ORDER BY count(*) DESC LIMIT 1"))
                         .text(0, 0)
                         .toDouble();
        busiestOrder = conn->execNative(QStringLiteral(
                                            "SELECT pe.id_tabela_pcp FROM tarvo_pcp.pre_etiqueta pe "
                                            "JOIN tarvo_pcp.lote_separacao l USING (id_lote_separacao) "
                                            "WHERE l.codigo_empresa = 1 AND l.situacao IN ('A', 'I') "
                                            "AND l.data_lote > timestamp '2025-12-15' GROUP BY 1 "
                                            "ORDER BY count(DISTINCT pe.id_lote_separacao) DESC LIMIT 1"))
                           .text(0, 0)
                           .toDouble();
    }
};

Server& server() {
    static Server s;
    return s;
}

struct Case {
    QStringList sql;
    std::vector<std::pair<QString, Variant>> params;
    const char* label;
};

// 0, 1: the lot list of a month, of a year; 2: of a year for one order; 3: the pre-labels;
// 4: the worklist of a month (parameters in the order the statement names them).
Case caseOf(int which) {
    Server& s = server();
    if (which == 4)
        return {lots::Q_RoteiroSql(),
                {{QStringLiteral("CODIGO_EMPRESA"), Variant(std::int64_t(1))},
                 {QStringLiteral("DATA_INICIAL"), Variant(DateTime::fromQDate(firstDayOf(1)))},
                 {QStringLiteral("DATA_FINAL"), Variant(DateTime::fromQDate(lastDay))},
                 {QStringLiteral("CODIGO_PRODUTO"), Variant(QStringLiteral("0"))},
                 {QStringLiteral("ID_TABELA_PCP"), Variant(std::int64_t(0))}},
                "the worklist of a month"};
    if (which == 3)
        return {lots::Q_PreEtiquetaSql(), {{QStringLiteral("ID_LOTE_SEPARACAO"), Variant(s.largestLot)}},
                "pre-labels of the largest lot"};
    const int period = which == 0 ? 1 : 2;
    return {lots::MainTableSql(),
            {{QStringLiteral("DATA_INICIAL"), Variant(DateTime::fromQDate(firstDayOf(period)))},
             {QStringLiteral("DATA_FINAL"), Variant(DateTime::fromQDate(lastDay))},
             {QStringLiteral("CODIGO_EMPRESA"), Variant(std::int64_t(1))},
             {QStringLiteral("CODIGO_PRODUTO"), Variant(QStringLiteral("0"))},
             {QStringLiteral("ID_TABELA_PCP"), Variant(which == 2 ? s.busiestOrder : 0.0)}},
            which == 2 ? "a year, one production order" : periodName(period)};
}

void BM_PgDataset(benchmark::State& state) {
    // With a progress watcher (second argument 1) the fetch counts every row for it.
    bench::CountingMonitor monitor;
    std::optional<platform::ProgressScope> scope;
    if (state.range(1) == 1) scope.emplace(monitor);
    const Case c = caseOf(int(state.range(0)));
    Query q(server().db.alias());
    q.setSql(c.sql);
    std::int64_t rows = 0;
    for (auto _ : state) {
        q.close();
        for (const auto& [name, value] : c.params)
            q.paramByName(name).setValue(value);
        q.open();
        rows = q.recordCount();
    }
    state.counters["rows"] = double(rows);
    state.SetLabel(c.label);
}
BENCHMARK(BM_PgDataset)
    ->ArgNames({"case", "progress"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The parameters as the server reads them, in the order the statement numbers them.
std::vector<QByteArray> bareValues(const Case& c) {
    std::vector<QByteArray> values;
    for (const auto& [name, value] : c.params) {
        if (value.type() == Variant::Type::DateTime)
            values.push_back(postgres::timestampText(value.toReal()));
        else
            values.push_back(value.toText().toUtf8());
    }
    return values;
}

// The types the access layer declares for them: numbers as numeric, dates as timestamp,
// texts left to the server (0).
std::vector<Oid> bareTypes(const Case& c) {
    std::vector<Oid> types;
    for (const auto& [name, value] : c.params)
        types.push_back(value.type() == Variant::Type::DateTime ? 1114
                        : value.type() == Variant::Type::Text   ? 0
                                                                : 1700);
    return types;
}

void BM_PgBareLibpq(benchmark::State& state) {
    const Case c = caseOf(int(state.range(0)));
    Server& s = server();
    PGconn* conn = s.conn->conn();
    const QByteArray sql = s.conn->translation(c.sql.join(u'\n'))->statements.back().toUtf8();
    const QByteArray name = "bare_" + QByteArray::number(state.range(0));
    const std::vector<QByteArray> values = bareValues(c);
    std::vector<const char*> pointers;
    for (const QByteArray& v : values)
        pointers.push_back(v.constData());
    const std::vector<Oid> types = bareTypes(c);
    PQclear(PQprepare(conn, name.constData(), sql.constData(), int(values.size()), types.data()));
    std::int64_t rows = 0;
    for (auto _ : state) {
        PGresult* r = PQexecPrepared(conn, name.constData(), int(values.size()), pointers.data(), nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            state.SkipWithError(PQresultErrorMessage(r));
            PQclear(r);
            return;
        }
        rows = PQntuples(r);
        const int columns = PQnfields(r);
        std::size_t touched = 0;
        for (int row = 0; row < rows; ++row)
            for (int col = 0; col < columns; ++col)
                if (!PQgetisnull(r, row, col)) touched += std::size_t(PQgetlength(r, row, col)) + std::size_t(*PQgetvalue(r, row, col));
        benchmark::DoNotOptimize(touched);
        PQclear(r);
    }
    PQclear(PQexec(conn, "DEALLOCATE " + name));
    state.counters["rows"] = double(rows);
    state.SetLabel(c.label);
}
BENCHMARK(BM_PgBareLibpq)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void printPlan(const Case& c) {
    Server& s = server();
    const QByteArray sql = "EXPLAIN " + s.conn->translation(c.sql.join(u'\n'))->statements.back().toUtf8();
    const std::vector<QByteArray> values = bareValues(c);
    std::vector<const char*> pointers;
    for (const QByteArray& v : values)
        pointers.push_back(v.constData());
    const std::vector<Oid> types = bareTypes(c);
    PGresult* r = PQexecParams(s.conn->conn(), sql.constData(), int(values.size()), types.data(), pointers.data(),
                               nullptr, nullptr, 0);
    std::fprintf(stderr, "Plan of %s:\n", c.label);
    for (int row = 0; row < PQntuples(r); ++row)
        std::fprintf(stderr, "  %s\n", PQgetvalue(r, row, 0));
    if (PQresultStatus(r) != PGRES_TUPLES_OK) std::fprintf(stderr, "  %s\n", PQresultErrorMessage(r));
    PQclear(r);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        for (int which : {0, 3, 4})
            printPlan(caseOf(which));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "postgres_bench: %s\n", e.what());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
