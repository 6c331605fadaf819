// The export of a 100,000-row lot list to XLSX (libxlsxwriter in constant-memory mode) and,
// for comparison, to CSV: the time from the grid to the file, and how far the process's
// peak resident memory (VmHWM, started again from the present size just before) rose above
// its size before the export (the rows themselves are held by the open query already).
//
// The database is the 100,000-lot demo database of lot_list_bench, made once as
// $TMPDIR/lotes_lot_list_bench.db (about 20 s); on the server (server:1), that of
// postgres_bench (LOTES_PG, or a private server in $TMPDIR/lotes_pg_bench). Each export runs also with a
// progress monitor watching, for the cost of progress; and the process's whole peak is reported.
#include "CountingMonitor.h"
#include "PeakMemory.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/sqlite/SqliteConnection.h"
#include "platform/grid/GridExport.h"
#include "platform/grid/GridTableView.h"
#include "platform/ui/Progress.h"

#include "LotBenchDatabase.h"
#include "LotBenchServer.h"
#include "platform/db/postgres/PostgresConnection.h"
#include <QApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using bench::resetPeak;

long rssAtStartKb = 0;
using bench::statusKb;

platform::GridColumn column(const char* field, const char* caption, int width, bool visible = true) {
    platform::GridColumn c;
    c.name = QStringLiteral("col") + QString::fromUtf8(field);
    c.fieldName = QString::fromUtf8(field);
    c.caption = QString::fromUtf8(caption);
    c.width = width;
    c.visible = visible;
    return c;
}

// Every lot of the database in a grid with the lot list's columns, weights in the weight
// format and summed in the footer.
// The grid's rows come from the SQLite file or from the server's database.
std::shared_ptr<dbaccess::EngineConnection> benchConnection(bool server) {
    if (!server) return dbaccess::sqlite::SqliteConnection::open(bench::lotBenchDatabase());
    dbaccess::postgres::PostgresConnection::Options options;
    options.user = QStringLiteral("TARVO");
    return dbaccess::postgres::PostgresConnection::open(bench::lotBenchServerDatabase(bench::lastDay),
                                                        options);
}

struct LotGrid {
    explicit LotGrid(bool server) : connection(benchConnection(server)) { build(); }

    std::shared_ptr<dbaccess::EngineConnection> connection;
    dbaccess::Database db{QStringLiteral("Bench_Export")};
    dbaccess::Query query{QStringLiteral("Bench_Export")};
    dbaccess::DataSource source;
    platform::GridTableView view;

    void build() {
        db.adoptHandle(dbaccess::DatabaseHandle(dbaccess::Session::defaultSession(), connection));
        query.setSqlText(QStringLiteral(
            "select p.codigo_produto, p.descricao, l.sequencia_lote, l.data_lote, l.peso_limite_lote, "
            "l.peso_produzido, l.total_amostras, l.situacao from tarvo_pcp.lote_separacao l, "
            "tarvo_ven.produto p where p.sequencial_produto = l.sequencial_produto "
            "order by l.id_lote_separacao"));
        query.open();
        for (const char* weight : {"PESO_LIMITE_LOTE", "PESO_PRODUZIDO"})
            query.fieldByName(QString::fromLatin1(weight)).displayFormat = QStringLiteral("##,###,##0.000");
        source.setDataSet(&query);
        view.setDataSource(&source);
        view.addColumn(column("CODIGO_PRODUTO", "Código Produto", 107));
        view.addColumn(column("DESCRICAO", "Descrição", 178));
        view.addColumn(column("SEQUENCIA_LOTE", "Sequência", 80));
        view.addColumn(column("DATA_LOTE", "Data", 90));
        view.addColumn(column("PESO_LIMITE_LOTE", "Peso Limite", 112));
        view.addColumn(column("PESO_PRODUZIDO", "Peso Produzido", 94));
        view.addColumn(column("TOTAL_AMOSTRAS", "Total Amostra", 119));
        view.addColumn(column("SITUACAO", "", 64, false));
        view.addFooterSummary(4, platform::SummaryKind::Sum, QStringLiteral("##,###,##0.000"));
        view.addFooterSummary(5, platform::SummaryKind::Sum, QStringLiteral("##,###,##0.000"));
        view.setFooterVisible(true);
    }
};

void exportBench(benchmark::State& state, const char* fileName) {
    LotGrid grid(state.range(0) == 1);
    QTemporaryDir dir;
    const QString file = dir.filePath(QString::fromLatin1(fileName));
    resetPeak();
    const long before = statusKb("VmRSS");
    for (auto _ : state)
        platform::exportGrid(grid.view, file);
    const long peak = statusKb("VmHWM");
    state.counters["rows"] = double(grid.view.rowCount());
    state.counters["file_mb"] = double(QFileInfo(file).size()) / 1e6;
    state.counters["rss_before_mb"] = double(before) / 1024;
    state.counters["peak_rss_growth_mb"] = double(peak - before) / 1024;
    state.counters["peak_rss_mb"] = double(peak) / 1024;
    // What of it the data set's rows hold, and what the process held before any database
    // was opened (Qt and the libraries).
    state.counters["dataset_mb"] = double(grid.query.rowBytes()) / 1e6;
    state.counters["rss_at_start_mb"] = double(rssAtStartKb) / 1024;
}

void exportWithProgress(benchmark::State& state, const char* fileName) {
    bench::CountingMonitor monitor;
    const platform::ProgressScope scope(monitor);
    exportBench(state, fileName);
    state.counters["progress_reports"] = double(monitor.reports);
}

void BM_Export100kLotsToXlsx(benchmark::State& state) {
    exportBench(state, "lotes.xlsx");
}
void BM_Export100kLotsToXlsxWithProgress(benchmark::State& state) {
    exportWithProgress(state, "lotes.xlsx");
}
void BM_Export100kLotsToCsv(benchmark::State& state) {
    exportBench(state, "lotes.csv");
}
void BM_Export100kLotsToCsvWithProgress(benchmark::State& state) {
    exportWithProgress(state, "lotes.csv");
}

} // namespace

BENCHMARK(BM_Export100kLotsToXlsx)
    ->ArgName("server")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export100kLotsToXlsxWithProgress)
    ->ArgName("server")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export100kLotsToCsv)
    ->ArgName("server")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export100kLotsToCsvWithProgress)
    ->ArgName("server")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    rssAtStartKb = statusKb("VmRSS");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
