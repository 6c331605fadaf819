// Opening and stepping through a 100,000-row, 15-column dataset through Query, against a
// bare prepare/step loop over the same translated statement; the memory the open dataset
// holds against the size of its values; and the translation cache.
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/sqlite/SqliteConnection.h"

#include "BareRows.h"
#include "CountingMonitor.h"

#include <benchmark/benchmark.h>
#include <optional>
#include <sqlite3.h>

using namespace dbaccess;

namespace {

// Must equal the 100000 bound written out in the fixture's insert: it is used only to turn
// iterations into rows per second, so a mismatch would skew the rates and raise no error.
constexpr int rowCount = 100000;
const QString selectAll = QStringLiteral(
    "select id, codigo, descricao, peso_limite, peso_produzido, total, data_lote, sequencia, usuario, "
    "data_alteracao, completo, geradas, formatacao, situacao, numero_lote from bench.lote order by id");

// Fills the table with SQLite's own SQL, while the benchmarks read it as bench.lote through
// translated statements. The connection is kept beside the database so that a benchmark can also
// reach the raw sqlite3 handle and the translation.
struct Fixture {
    std::shared_ptr<sqlite::SqliteConnection> conn;
    std::unique_ptr<Database> db;

    Fixture() {
        conn = sqlite::SqliteConnection::open(QStringLiteral(":memory:"));
        // Every value derives from the row number i, so each run reads the same data. For i = 12:
        // codigo is '000012', peso_limite 1012, geradas 5 and situacao 'A'; usuario and formatacao
        // are null because 12 divides by 3 and by 4.
        conn->execNative(QStringLiteral(
            "CREATE TABLE BENCH__LOTE (ID NUMBER, CODIGO VARCHAR2(20), DESCRICAO VARCHAR2(60), PESO_LIMITE "
            "NUMBER,"
            " PESO_PRODUZIDO NUMBER, TOTAL NUMBER, DATA_LOTE DATE, SEQUENCIA NUMBER, USUARIO VARCHAR2(30),"
            " DATA_ALTERACAO DATE, COMPLETO NUMBER, GERADAS NUMBER, FORMATACAO NUMBER, SITUACAO VARCHAR2(1),"
            " NUMERO_LOTE VARCHAR2(40));"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)"
            " INSERT INTO BENCH__LOTE SELECT i, printf('%06d', i % 5000), 'CORTE BOVINO RESFRIADO ' || (i % "
            "5000),"
            " 1000 + i % 700, 950.125 + i % 300, i % 20, 46000 + i / 100.0, i, CASE WHEN i % 3 = 0 THEN NULL"
            " ELSE 'OPERADOR' END, 46000.5 + i / 97.0, i % 2, i % 7, CASE WHEN i % 4 = 0 THEN NULL ELSE i % "
            "3 END,"
            " substr('AFI', 1 + i % 3, 1), 'L' || printf('%08d', i) || '-' || printf('%06d', i % 5000) FROM "
            "n"));
        // The table was created natively just above, so the catalog is refreshed before the first
        // statement that names it is translated.
        conn->refreshCatalog();
        db = std::make_unique<Database>(QStringLiteral("Bench_Base"));
        db->adoptHandle(DatabaseHandle(Session::defaultSession(), conn));
    }
};

// Built on the first call and then shared. Each benchmark calls it ahead of its timed loop, which
// keeps the filling of the table out of the measurements.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_BareLoop(benchmark::State& state) {
    auto& f = fixture();
    const auto translation = f.conn->translation(selectAll);
    // Held in a variable because constData() points into it on each pass. Translation is finished
    // here, so the loop times only prepare, step and finalize.
    const QByteArray sql = translation->statements.front().toUtf8();
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(f.conn->db(), sql.constData(), -1, &st, nullptr);
        std::size_t touched = 0;
        bench::readEveryRow(st, touched);
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(touched);
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}
BENCHMARK(BM_BareLoop)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_QueryOpenAndStep(benchmark::State& state) {
    // With a progress watcher (argument 1) the fetch counts every row for it.
    bench::CountingMonitor monitor;
    std::optional<platform::ProgressScope> scope;
    // The optional lets the scope start conditionally and still last until the function ends,
    // around every open and step of the loop.
    if (state.range(0) == 1) scope.emplace(monitor);
    // Called for its effect alone: Bench_Base must exist before the query below opens under that
    // name.
    fixture();
    Query q(QStringLiteral("Bench_Base"));
    q.setSqlText(selectAll);
    for (auto _ : state) {
        q.open();
        int n = 0;
        // open() already stands on the first row, so eof() is tested before next(); a full pass
        // leaves n at 100,000.
        while (!q.eof()) {
            ++n;
            q.next();
        }
        benchmark::DoNotOptimize(n);
        q.close();
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}
BENCHMARK(BM_QueryOpenAndStep)->ArgName("progress")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Reading every value of every row as the screens do, through the fields.
void BM_QueryReadAllValues(benchmark::State& state) {
    // The query is opened once, outside the timing. Each iteration goes back with first() and
    // walks the same open dataset, so only stepping and field access count. A pass touches
    // 1,441,667 values: 1,500,000 less 33,333 null usuario and 25,000 null formatacao.
    fixture();
    Query q(QStringLiteral("Bench_Base"));
    q.setSqlText(selectAll);
    q.open();
    for (auto _ : state) {
        std::size_t touched = 0;
        for (q.first(); !q.eof(); q.next())
            for (const auto& field : q.fields())
                touched += field->value().isNull() ? 0 : 1;
        benchmark::DoNotOptimize(touched);
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}
BENCHMARK(BM_QueryReadAllValues)->Unit(benchmark::kMillisecond);

// Memory of the open dataset against the size of its values: 8 bytes a number or
// date, the UTF-8 bytes of a text, 1 byte a null.
void BM_OpenDatasetMemory(benchmark::State& state) {
    auto& f = fixture();
    Query q(QStringLiteral("Bench_Base"));
    q.setSqlText(selectAll);
    for (auto _ : state)
        q.open();
    sqlite3_stmt* st = nullptr;
    // The temporary UTF-8 text lives to the end of this call, which is enough, as
    // sqlite3_prepare_v2 keeps its own copy of the statement.
    sqlite3_prepare_v2(f.conn->db(), f.conn->translation(selectAll)->statements.front().toUtf8().constData(),
                       -1, &st, nullptr);
    double values = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_NULL:
                values += 1;
                break;
            case SQLITE_TEXT:
                // The length excludes the terminator: '000012' adds 6.
                values += sqlite3_column_bytes(st, c);
                break;
            default:
                values += 8;
                break;
            }
    sqlite3_finalize(st);
    state.counters["value_bytes"] = values;
    // Read while q is still open, since the loop never closes it.
    state.counters["dataset_bytes"] = double(q.rowBytes());
    state.counters["ratio"] = double(q.rowBytes()) / values;
}
BENCHMARK(BM_OpenDatasetMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// Opening the same text again must not translate it again.
void BM_TranslationCache(benchmark::State& state) {
    auto& f = fixture();
    const QString sql = QStringLiteral("select count(*) from bench.lote where situacao = :s");
    // The connection is shared with the other benchmarks, so only the growth from here on is
    // reported.
    const int before = f.conn->translationCount();
    Query q(QStringLiteral("Bench_Base"));
    for (auto _ : state) {
        q.setSqlText(sql);
        // The parameter is looked up after the text that declares :s has been set.
        q.paramByName(QStringLiteral("s")).setValue(Variant("A"));
        q.open();
        q.close();
    }
    state.counters["translations"] = f.conn->translationCount() - before;
}
// A fixed count gives the translations counter a known number of openings to be held against.
BENCHMARK(BM_TranslationCache)->Iterations(50);

} // namespace

BENCHMARK_MAIN();
