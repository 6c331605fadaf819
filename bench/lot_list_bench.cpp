// The lot list of a day, a month and a year of company 1 on the 100,000-lot demo database,
// fetched to the end three ways in one run: through the screen's dataset (Query on the
// module's own statement), through the bare engine (the same translated statement stepped
// with the SQLite C API on the same connection), and through Qt's own SQLite driver into a
// QSqlQueryModel with the statement written by hand in plain SQLite (the lot number as
// CASE), the peer a developer would otherwise reach for.
//
// The database is made once as $TMPDIR/lotes_lot_list_bench.db (about 20 s).
#include "lots/LotStatements.h"
#include "platform/db/Database.h"
#include "platform/db/DateTime.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/sqlite/SqliteConnection.h"

#include "BareRows.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include "LotBenchDatabase.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace dbaccess;

namespace {

using bench::lastDay;

// Gives the first day of the range that ends on lastDay, both ends included: 0 is that day alone,
// 1 a month, any other value a year. The extra day keeps the range from covering one day too many:
// for a last day of 15 March, addMonths(-1) gives 15 February and the month starts on 16 February.
QDate firstDayOf(int period) {
    return period == 0 ? lastDay : period == 1 ? lastDay.addMonths(-1).addDays(1) : lastDay.addYears(-1).addDays(1);
}
// Uses the numbering of firstDayOf, so the label matches the dates that were bound. A new period
// needs a branch in both functions and a wider DenseRange on the benches that take one.
const char* periodName(int period) {
    return period == 0 ? "a day" : period == 1 ? "a month" : "a year";
}

// One connection and database for the dataset and the bare engine, with the states
// "Abertos" and "Inconsistentes" in the session's scratch list.
struct Engine {
    // Declared before db, so it is open when db is built and is released after db is destroyed.
    std::shared_ptr<sqlite::SqliteConnection> conn = sqlite::SqliteConnection::open(bench::lotBenchDatabase());
    Database db{QStringLiteral("Bench_Lots")};
    Engine() {
        // Puts db on the very connection the bare bench steps through conn->db(), so both read the
        // same file with the same session state.
        db.adoptHandle(DatabaseHandle(Session::defaultSession(), conn));
        // Clearing key 1 first leaves exactly the two states under it, whatever the list held
        // before. BM_LotListQtPeer fills its own peer_states with the same pair, so the ways
        // filter alike.
        conn->execNative(QStringLiteral("DELETE FROM TARVO__CLAUSULA_IN WHERE CHAVE = 1;"
                                        "INSERT INTO TARVO__CLAUSULA_IN (CHAVE, CARACTER) VALUES (1, 'A'), (1, 'I')"));
    }
};

// Built on the first call. main makes that call when it prints the plan, so opening the connection
// falls outside the measured loops.
Engine& engine() {
    static Engine e;
    return e;
}

// Query takes the statement as a list of lines, while the translation and the plan need one text;
// joining the same list keeps them all on one statement.
QString mainTableText() {
    return lots::MainTableSql().join(u'\n');
}

// The statement text is set once, and a timed pass covers closing, binding, opening and counting.
// The rows counter lets the result be compared with the other two ways: for one period they should
// report the same number.
void BM_LotListDataset(benchmark::State& state) {
    Engine& e = engine();
    Query q(e.db.alias());
    q.setSql(lots::MainTableSql());
    const int period = int(state.range(0));
    std::int64_t rows = 0;
    for (auto _ : state) {
        // Ends the result of the previous pass, so that the open below runs the statement again
        // with the values bound in between.
        q.close();
        q.paramByName(QStringLiteral("DATA_INICIAL")).setValue(Variant(DateTime::fromQDate(firstDayOf(period))));
        q.paramByName(QStringLiteral("DATA_FINAL")).setValue(Variant(DateTime::fromQDate(lastDay)));
        q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(Variant(std::int64_t(1)));
        q.paramByName(QStringLiteral("CODIGO_PRODUTO")).setValue(Variant(QStringLiteral("0")));
        q.paramByName(QStringLiteral("ID_TABELA_PCP")).setValue(Variant(std::int64_t(0)));
        q.open();
        rows = q.recordCount();
    }
    state.counters["rows"] = double(rows);
    state.SetLabel(periodName(period));
}
BENCHMARK(BM_LotListDataset)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The list of a year narrowed to the production order with the most lots of company 1.
void BM_LotListOneOrderAYear(benchmark::State& state) {
    Engine& e = engine();
    Query order(e.db.alias());
    // Counts distinct lots because the join yields one row per pre-label: an order with 30 labels
    // in 2 lots counts as 2, not 30. Descending order puts the busiest order in the first row, the
    // only one read. The cut-off date is a literal, not derived from lastDay, so the two have to
    // be kept in step by hand.
    order.setSqlText(QStringLiteral(
        "select pe.id_tabela_pcp from tarvo_pcp.pre_etiqueta pe, tarvo_pcp.lote_separacao l "
        "where l.id_lote_separacao = pe.id_lote_separacao and l.codigo_empresa = 1 and l.situacao in ('A', 'I') "
        "and l.data_lote > to_date('15/12/2025', 'dd/mm/yyyy') group by pe.id_tabela_pcp "
        "order by count(distinct pe.id_lote_separacao) desc"));
    order.open();
    // Read once before the loop, so finding the order is not part of the measured time.
    const Variant busiest = order.field(0).value();
    Query q(e.db.alias());
    q.setSql(lots::MainTableSql());
    std::int64_t rows = 0;
    for (auto _ : state) {
        q.close();
        q.paramByName(QStringLiteral("DATA_INICIAL")).setValue(Variant(DateTime::fromQDate(firstDayOf(2))));
        q.paramByName(QStringLiteral("DATA_FINAL")).setValue(Variant(DateTime::fromQDate(lastDay)));
        q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(Variant(std::int64_t(1)));
        q.paramByName(QStringLiteral("CODIGO_PRODUTO")).setValue(Variant(QStringLiteral("0")));
        // The one value that differs from BM_LotListDataset over a year, which binds 0 here; the
        // difference between the two times is the effect of naming an order.
        q.paramByName(QStringLiteral("ID_TABELA_PCP")).setValue(busiest);
        q.open();
        rows = q.recordCount();
    }
    state.counters["rows"] = double(rows);
    state.SetLabel("a year, one production order");
}
BENCHMARK(BM_LotListOneOrderAYear)->Unit(benchmark::kMillisecond);

void BM_LotListBareEngine(benchmark::State& state) {
    Engine& e = engine();
    // A translation can hold several statements; the last one is taken as the query that returns
    // the rows.
    const auto translation = e.conn->translation(mainTableText());
    sqlite3_stmt* st = nullptr;
    // The UTF-8 text is a temporary that lives until the end of this call. That is enough, since
    // SQLite keeps its own copy of the text it compiles. Preparing here, outside the loop, leaves
    // binding and stepping as the measured work.
    sqlite3_prepare_v2(e.conn->db(), translation->statements.back().toUtf8().constData(), -1, &st, nullptr);
    const int period = int(state.range(0));
    // Dates are bound as plain day counts, the form in which the tables store them.
    const double from = DateTime::fromQDate(firstDayOf(period)).days;
    const double to = DateTime::fromQDate(lastDay).days;
    std::int64_t rows = 0;
    for (auto _ : state) {
        // Must come before the binds: SQLite refuses to bind to a statement that has been stepped
        // and not reset. A reset keeps the old bindings, but they are set again so that a pass
        // does the same binding work as the dataset.
        sqlite3_reset(st);
        // Bound in the order the statement names them, as the dataset binds them.
        sqlite3_bind_double(st, 1, from);
        sqlite3_bind_double(st, 2, to);
        sqlite3_bind_int64(st, 3, 1);
        // The length 1 leaves out the terminator. SQLITE_STATIC spares a copy and is valid because
        // a string literal outlives the statement.
        sqlite3_bind_text(st, 4, "0", 1, SQLITE_STATIC);
        sqlite3_bind_int64(st, 5, 0);
        std::size_t touched = 0;
        rows = bench::readEveryRow(st, touched);
        // Marks the result of the reads as used, so the compiler cannot drop them.
        benchmark::DoNotOptimize(touched);
    }
    // Releases the statement while its connection is still open; the connection lives on in the
    // static Engine for the next period.
    sqlite3_finalize(st);
    state.counters["rows"] = double(rows);
    state.SetLabel(periodName(period));
}
BENCHMARK(BM_LotListBareEngine)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The lot list written by hand for SQLite: names as the tables are stored, dates as day
// counts (a Julian day is the count plus 2415018.5), the lot number as CASE.
const char* const peerSql = R"(
select x.*,
       substr(case x.formatacao_lote
                when 1 then strftime('%d%m', x.data_lote + 2415018.5) || substr(strftime('%Y', x.data_lote + 2415018.5), 3)
                            || printf('%04d', cast(x.sequencia_lote as integer))
                when 2 then x.codigo_produto || '/' || strftime('%Y', x.data_lote + 2415018.5) || '/'
                            || printf('%05d', cast(x.sequencia_lote as integer))
                when 3 then 'L' || substr(strftime('%Y', x.data_lote + 2415018.5), 3) || strftime('%m%d', x.data_lote + 2415018.5)
                            || '.' || x.codigo_produto || '.' || cast(x.sequencia_lote as integer)
                when 9 then 'LOTE DE PRODUCAO ' || x.codigo_produto || ' SEQUENCIA '
                            || printf('%06d', cast(x.sequencia_lote as integer)) || ' DATA '
                            || strftime('%d/%m/%Y', x.data_lote + 2415018.5)
                else strftime('%Y%m%d', x.data_lote + 2415018.5) || '-' || x.codigo_produto || '-'
                     || printf('%04d', cast(x.sequencia_lote as integer))
              end, 1, 40) numero_lote
  from (select l.id_lote_separacao, pr.codigo_produto, pr.descricao, l.peso_limite_lote, l.peso_produzido,
               l.total_amostras, l.data_lote, l.sequencia_lote, l.usuario_alteracao_peso, l.data_alteracao_peso,
               case when l.peso_produzido >= l.peso_limite_lote then 1 else 0 end lote_completo,
               (select count(*) from tarvo_pcp__pre_etiqueta pa
                 where pa.id_lote_separacao = l.id_lote_separacao and pa.amostra = 'S') total_amostras_geradas,
               (select max(d.formatacao_lote)
                  from tarvo_pcp__pre_etiqueta pe, tarvo_pcp__item_tabela_pcp it,
                       tarvo_ven__ordem_venda ov, tarvo_pec__destino_abate d
                 where pe.id_lote_separacao = l.id_lote_separacao
                   and it.id_tabela_pcp = pe.id_tabela_pcp
                   and it.sequencial_produto = l.sequencial_produto
                   and ov.id_ordem_venda = it.id_ordem_venda
                   and d.id_destino_abate = ov.id_destino_abate) formatacao_lote,
               l.situacao
          from tarvo_ven__produto pr, tarvo_pcp__lote_separacao l
         where pr.sequencial_produto = l.sequencial_produto
           and l.data_lote >= :data_inicial and l.data_lote < :data_final + 1
           and l.situacao in (select caracter from peer_states where chave = 1)
           and l.codigo_empresa = :codigo_empresa
           and pr.codigo_produto = case when :codigo_produto = '0' then pr.codigo_produto else :codigo_produto end
           and l.id_lote_separacao in (select pt.id_lote_separacao from tarvo_pcp__pre_etiqueta pt
                                        where pt.id_tabela_pcp = :id_tabela_pcp
                                       union
                                       select l.id_lote_separacao where :id_tabela_pcp = 0)) x
order by x.sequencia_lote desc)";

// Times the peer with the statement prepared anew on every pass, whereas the bare bench prepares
// once, so compilation is part of this figure.
void BM_LotListQtPeer(benchmark::State& state) {
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("peer"));
    QSqlQuery setUp(db);
    // The benchmark library may call this function many times on the same connection, where the
    // temporary table persists. IF NOT EXISTS and the DELETE let the set-up be repeated and still
    // leave exactly two rows.
    setUp.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS peer_states (chave NUMBER, caracter TEXT)"));
    setUp.exec(QStringLiteral("DELETE FROM peer_states"));
    setUp.exec(QStringLiteral("INSERT INTO peer_states VALUES (1, 'A'), (1, 'I')"));
    const int period = int(state.range(0));
    const double from = DateTime::fromQDate(firstDayOf(period)).days;
    // The statement adds a day and compares with less-than, so the last day counts in full: with a
    // final count of 100, a lot at 100.75 (18:00) is below 101 and is listed.
    const double to = DateTime::fromQDate(lastDay).days;
    QSqlQueryModel model;
    int rows = 0;
    for (auto _ : state) {
        QSqlQuery q(db);
        q.prepare(QString::fromUtf8(peerSql));
        q.bindValue(QStringLiteral(":data_inicial"), from);
        q.bindValue(QStringLiteral(":data_final"), to);
        q.bindValue(QStringLiteral(":codigo_empresa"), 1);
        // With '0' the CASE compares the product code with itself, and with order 0 the second
        // half of the union returns the lot's own id, so neither condition narrows the list.
        q.bindValue(QStringLiteral(":codigo_produto"), QStringLiteral("0"));
        q.bindValue(QStringLiteral(":id_tabela_pcp"), 0);
        if (!q.exec()) {
            state.SkipWithError(q.lastError().text().toUtf8().constData());
            return;
        }
        // The model takes the query over; q must not be used after this line.
        model.setQuery(std::move(q));
        // SQLite's driver cannot tell the size of a result, so the model loads rows in batches.
        // Without this loop rowCount would cover only the first batch and the remaining rows would
        // go unmeasured.
        while (model.canFetchMore())
            model.fetchMore();
        rows = model.rowCount();
    }
    state.counters["rows"] = rows;
    state.SetLabel(periodName(period));
}
BENCHMARK(BM_LotListQtPeer)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Makes the database file if it does not exist yet, before anything is timed.
    const QString path = bench::lotBenchDatabase();
    // BM_LotListQtPeer finds this connection by its name, so it has to be added and opened before
    // the benchmarks run.
    QSqlDatabase peer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peer"));
    peer.setDatabaseName(path);
    if (!peer.open()) {
        std::fprintf(stderr, "lot_list_bench: %s\n", peer.lastError().text().toUtf8().constData());
        return 1;
    }
    // The plan of the screen's statement: the lots of a period are found through an index.
    bench::printPlan(*engine().conn, mainTableText(), "the lot list");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
