// The cold-room worklist of a month of company 1 on the 100,000-lot demo database: the
// statement alone (opened and read to the end through the report's dataset), and the whole
// printout (statement, layout, PDF) with its pages per second. Prints the statement's plan
// first: the lots of the period come through an index, their pre-labels through the lot's.
//
// The database is the lot list bench's, $TMPDIR/lotes_lot_list_bench.db, made once when
// missing (about 20 s).
#include "lots/ColdRoomWorklist.h"
#include "lots/LotStatements.h"
#include "platform/db/Database.h"
#include "platform/db/Session.h"
#include "platform/db/sqlite/SqliteConnection.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPainter.h"

#include <QApplication>
#include <QTemporaryDir>
#include "LotBenchDatabase.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace dbaccess;

namespace {

using bench::lastDay;

struct Engine {
    std::shared_ptr<sqlite::SqliteConnection> conn = sqlite::SqliteConnection::open(bench::lotBenchDatabase());
    Database db{QStringLiteral("Bench_Worklist")};
    Engine() { db.adoptHandle(DatabaseHandle(Session::defaultSession(), conn)); }
};

Engine& engine() {
    static Engine e;
    return e;
}

lots::WorklistFilter aMonth() {
    lots::WorklistFilter filter;
    filter.codigoEmpresa = 1;
    filter.dataInicial = lastDay.addMonths(-1).addDays(1);
    filter.dataFinal = lastDay;
    return filter;
}

void BM_WorklistStatementAMonth(benchmark::State& state) {
    lots::ColdRoomWorklist worklist(engine().db.alias());
    std::int64_t rows = 0;
    for (auto _ : state) {
        worklist.open(aMonth());
        rows = worklist.Q_Roteiro.recordCount();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_WorklistStatementAMonth)->Unit(benchmark::kMillisecond);

void BM_WorklistAMonthToPdf(benchmark::State& state) {
    lots::ColdRoomWorklist worklist(engine().db.alias());
    worklist.ppRoteiro.printDateTime = QDateTime(lastDay, QTime(9, 30));
    const QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("roteiro.pdf"));
    std::int64_t pages = 0;
    std::int64_t rows = 0;
    for (auto _ : state) {
        worklist.open(aMonth());
        const report::Document document = report::layoutReport(worklist.ppRoteiro);
        report::writePdf(document, file);
        pages += std::int64_t(document.pages.size());
        rows = worklist.Q_Roteiro.recordCount();
    }
    state.counters["rows"] = double(rows);
    state.counters["pages"] = double(pages) / double(state.iterations());
    state.counters["pages_per_second"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WorklistAMonthToPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::printPlan(*engine().conn, lots::Q_RoteiroSql().join(u'\n'), "the worklist");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
