// The grid table view over a large dataset of pre-labels: opening it with columns fitted to
// the width and footer sums, going to the last row as a user does (Ctrl+End), and one sample
// mark clicked and posted, which the footer must follow. The time of one mark must not grow
// with the number of rows: compare BM_MarkOneSample at 1,000 and at 100,000 rows. A title
// click sorts the view only (BM_SortByTitle), beside the data set's own in-memory sort the
// grid used before (BM_SortDataSet) and a QSortFilterProxyModel over the grid's model, the
// peer a Qt developer would write (BM_SortProxyModel, sorting the values' texts).
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/UpdateSql.h"
#include "platform/db/sqlite/SqliteConnection.h"
#include "platform/grid/GridTableView.h"
#include "platform/ui/Application.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>

namespace {

using dbaccess::Query;
using dbaccess::Variant;
using platform::GridColumn;
using platform::GridTableView;
using platform::SummaryKind;

constexpr int colPeso = 2;
constexpr int colAmostra = 3;

// Mean seconds of one mark, by row count, for the ratio printed at the end.
std::map<int, double> markSeconds;

struct Data {
    std::shared_ptr<dbaccess::sqlite::SqliteConnection> connection;
    std::unique_ptr<dbaccess::DatabaseHandle> handle;
    dbaccess::Session session{QStringLiteral("grid_bench")};
    dbaccess::Database db{QStringLiteral("Data_Base"), &session};
    int filled = -1;

    Data() {
        connection = dbaccess::sqlite::SqliteConnection::open(QStringLiteral(":memory:"));
        db.adoptHandle(dbaccess::DatabaseHandle(session, connection));
        run("create table pre_etiqueta (id number primary key, etiqueta varchar2(20), peso number, "
            "amostra varchar2(1), marcada number)");
    }
    void run(const char* sql) {
        Query q(QStringLiteral("Data_Base"), &session);
        q.setSqlText(QString::fromUtf8(sql));
        q.execSQL();
    }
    void fill(int count) {
        if (filled == count) return;
        run("delete from pre_etiqueta");
        Query q(QStringLiteral("Data_Base"), &session);
        q.setSqlText(QStringLiteral(
            "insert into pre_etiqueta with recursive c(n) as (select 1 union all select n + 1 from c "
            "where n < :c) select n, 'E' || n, (mod(n * 37, 1000) + 500) / 100, "
            "case when mod(n, 10) = 0 then 'S' else 'N' end, case when mod(n, 10) = 0 then 1 else 0 end "
            "from c"));
        q.paramByName(QStringLiteral("c")).setValue(count);
        q.execSQL();
        filled = count;
    }
};

Data& data() {
    static Data d;
    return d;
}

// A key press as the keyboard sends it to the grid's table.
void press(QTableView* table, Qt::Key key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::ControlModifier);
    QApplication::sendEvent(table, &event);
}

GridColumn column(const QString& field, int width, bool checkBox = false) {
    GridColumn c;
    c.name = QStringLiteral("col") + field;
    c.fieldName = field;
    c.caption = field;
    c.width = width;
    c.checkBox = checkBox;
    c.checkedValue = QStringLiteral("S");
    c.uncheckedValue = QStringLiteral("N");
    return c;
}

// The pre-labels of a lot in a grid as the pre-label screen shows them: the weight summed,
// the marked samples counted through the hidden MARCADA, set before each post.
struct Screen {
    dbaccess::UpdateSql update;
    Query query{QStringLiteral("Data_Base"), &data().session};
    dbaccess::DataSource source;
    GridTableView view;

    explicit Screen(int rows) {
        data().fill(rows);
        update.modifySql = {QStringLiteral("update pre_etiqueta set amostra = :AMOSTRA, marcada = :MARCADA "
                                           "where id = :OLD_ID")};
        query.setUpdateObject(&update);
        query.setSqlText(
            QStringLiteral("select id, etiqueta, peso, amostra, marcada from pre_etiqueta order by id"));
        query.beforePost = [](Query& q) {
            q.fieldByName(QStringLiteral("MARCADA"))
                .setValue(Variant(
                    q.fieldByName(QStringLiteral("AMOSTRA")).asString() == QLatin1String("S") ? 1 : 0));
        };
        source.setDataSet(&query);
        view.resize(800, 600);
        view.setColumnAutoWidth(true);
        view.setDataSource(&source);
        view.addColumn(column(QStringLiteral("ID"), 60));
        view.addColumn(column(QStringLiteral("ETIQUETA"), 120));
        view.addColumn(column(QStringLiteral("PESO"), 90));
        view.addColumn(column(QStringLiteral("AMOSTRA"), 70, true));
        view.addFooterSummary(colPeso, SummaryKind::Sum, QStringLiteral("##,###,##0.000"));
        view.addFooterSummary(colAmostra, SummaryKind::Sum, QStringLiteral(",0"), QStringLiteral("MARCADA"));
        view.setFooterVisible(true);
        query.open();
        view.show();
        QApplication::processEvents();
    }
};

// Opening the dataset under a configured grid, shown and painted once.
void BM_OpenGrid(benchmark::State& state) {
    data().fill(int(state.range(0)));
    for (auto _ : state) {
        auto screen = std::make_unique<Screen>(int(state.range(0)));
        benchmark::DoNotOptimize(screen->view.footerValue(colPeso));
        state.PauseTiming(); // the teardown is not part of opening
        screen.reset();
        state.ResumeTiming();
    }
}

// Ctrl+End in the grid: the dataset moves to the last row and the view scrolls and paints.
void BM_ScrollToEnd(benchmark::State& state) {
    Screen screen(int(state.range(0)));
    QTableView* table = screen.view.table();
    table->setFocus();
    for (auto _ : state) {
        state.PauseTiming();
        press(table, Qt::Key_Home);
        QApplication::processEvents();
        state.ResumeTiming();
        press(table, Qt::Key_End);
        QApplication::processEvents();
    }
    if (screen.query.recNo() != screen.query.recordCount()) state.SkipWithError("not on the last row");
}

// One sample marked or unmarked by a click: edit, write to the database, post, footer updated.
void BM_MarkOneSample(benchmark::State& state) {
    const int rows = int(state.range(0));
    Screen screen(rows);
    const int row = rows / 2 + 1;
    const double marksBefore = screen.view.footerValue(colAmostra);
    const bool wasMarked = screen.view.queryModel()->value(row, colAmostra).toText() == QLatin1String("S");
    long marks = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        screen.view.toggleCheck(row, colAmostra);
        ++marks;
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    markSeconds[rows] = spent.count() / double(marks);
    const double expected = marks % 2 == 0 ? marksBefore : marksBefore + (wasMarked ? -1 : 1);
    if (screen.view.footerValue(colAmostra) != expected)
        state.SkipWithError("footer did not follow the mark");
    state.counters["rows"] = rows;
}

// For scale: the footer summed over every row again, as a new column set makes it do (this
// is what each mark cost when a change summed every row).
void BM_FooterOverEveryRow(benchmark::State& state) {
    Screen screen(int(state.range(0)));
    const GridColumn peso = screen.view.column(colPeso);
    for (auto _ : state)
        screen.view.setColumn(colPeso, peso);
}

// A title click on the weight, up and down in turn: the grid's order only.
void BM_SortByTitle(benchmark::State& state) {
    Screen screen(int(state.range(0)));
    bool down = false;
    for (auto _ : state) {
        screen.view.sortByColumn(colPeso, down);
        down = !down;
        QApplication::processEvents();
    }
    if (screen.query.fieldByName(QStringLiteral("ID")).asString() != QLatin1String("1"))
        state.SkipWithError("the current record moved");
}

// The data set's rows reordered in memory, as a title click did before.
void BM_SortDataSet(benchmark::State& state) {
    Screen screen(int(state.range(0)));
    const int peso = screen.query.fieldByName(QStringLiteral("PESO")).index();
    bool down = false;
    for (auto _ : state) {
        screen.query.sortRows({{peso, down}});
        down = !down;
        QApplication::processEvents();
    }
}

// A proxy model over the grid's model, sorted by the weight's values.
void BM_SortProxyModel(benchmark::State& state) {
    Screen screen(int(state.range(0)));
    QSortFilterProxyModel proxy;
    proxy.setSortRole(platform::QueryModel::ValueTextRole);
    proxy.setSourceModel(screen.view.queryModel());
    bool down = false;
    for (auto _ : state) {
        proxy.sort(colPeso, down ? Qt::DescendingOrder : Qt::AscendingOrder);
        down = !down;
        QApplication::processEvents();
    }
}

} // namespace

BENCHMARK(BM_SortByTitle)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortDataSet)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortProxyModel)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenGrid)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollToEnd)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkOneSample)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FooterOverEveryRow)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    {
        QApplication app(argc, argv);
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        if (markSeconds.count(1000) && markSeconds.count(100000))
            std::printf("one mark at 100,000 rows: %.2fx the time at 1,000 rows (target under 2x)\n",
                        markSeconds[100000] / markSeconds[1000]);
        platform::Application::shutdown();
    }
    return 0;
}
