// The parameterised lookup dialog over 50,000 products (the lot screen's product pick
// list): the time from Open to the first rows painted, and of one search with the rows
// painted again, each against the same statement opened bare through the access layer in
// the same run. The dialog's cost over the bare query is reported as a ratio.
#include "host/db/HostDatabase.h"
#include "lookup/PesquisaGlobal5.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/sqlite/SqliteConnection.h"
#include "platform/grid/DbGrid.h"
#include "platform/ui/Application.h"
#include "platform/ui/SpeedButton.h"

#include <QApplication>
#include <QLineEdit>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr int productCount = 50000;

// The product pick list with production order 0: every product, and the row "<Todos>".
const QString productsSql = QStringLiteral(
    "select * from (\n"
    "select pr.codigo_produto \"Código\", pr.descricao \"Descrição\" from tarvo_ven.produto pr\n"
    "where pr.sequencial_produto in (select it.sequencial_produto from tarvo_pcp.item_tabela_pcp it\n"
    "                                where it.id_tabela_pcp = 0) or 0 = 0\n"
    "union\n"
    "select '0' \"Código\", '<Todos>' \"Descrição\" from dual)\n"
    "order by \"Código\"");

// What the dialog runs for a "Contendo" search on "Descrição" in upper case.
const QString searchSql = QStringLiteral("SELECT * FROM (\n") + productsSql +
                          QStringLiteral("\n)\n/* Clausula WHERE */\n"
                                         "WHERE Upper(\"Descrição\") LIKE :PESQUISA_VALOR ESCAPE '\\'\n"
                                         "/* Clausula ORDER BY */");
const QString searched = QStringLiteral("picanha"); // one product in ten

struct Host {
    std::shared_ptr<dbaccess::sqlite::SqliteConnection> connection;
    std::unique_ptr<dbaccess::Database> dataBase;

    Host() {
        connection = dbaccess::sqlite::SqliteConnection::open(QStringLiteral(":memory:"));
        hostdb::installSchema(*connection);
        connection->execNative(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                           " INSERT INTO TARVO_VEN__PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, "
                           "UTILIZA_PRE_PESAGEM)"
                           " SELECT i, printf('%06d', i), CASE WHEN i % 10 = 0 THEN 'Picanha Bovina ' ELSE "
                           "'Corte Suíno ' END"
                           " || i, i % 2 FROM n")
                .arg(productCount));
        dataBase = std::make_unique<dbaccess::Database>(QStringLiteral("Data_Base"),
                                                        &dbaccess::Session::defaultSession());
        dataBase->adoptHandle(dbaccess::DatabaseHandle(dbaccess::Session::defaultSession(), connection));
    }
};

Host& host() {
    static Host h;
    return h;
}

TF_PesquisaGlobal5& dialog() {
    static TF_PesquisaGlobal5* shared = platform::Application::instance().createForm<TF_PesquisaGlobal5>();
    return *shared;
}

// Paints the grid now, as the first sight of the rows.
void paintRows(TF_PesquisaGlobal5& d) {
    QApplication::processEvents();
    d.DBGrid1->viewport()->repaint();
}

// Mean seconds per iteration of each measured step, for the ratios. The dialog's benches
// time a bare run beside each of their own, interleaved, so a busy machine slows both alike.
struct Means {
    double bareOpen = 0, dialogOpen = 0, bareSearch = 0, dialogSearch = 0;
} means;

// The bare steps: the statement opened through the access layer and its first row read.
int bareOpen(dbaccess::Query& q) {
    q.close();
    q.open();
    benchmark::DoNotOptimize(q.field(1).value());
    return q.recordCount();
}

int bareSearch(dbaccess::Query& q) {
    q.close();
    q.paramByName(QStringLiteral("PESQUISA_VALOR"))
        .setValue(QLatin1Char('%') + searched.toUpper() + QLatin1Char('%'));
    return bareOpen(q);
}

class Stopwatch {
public:
    void start() { begin_ = std::chrono::steady_clock::now(); }
    void stop() {
        total_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin_).count();
    }
    double mean(const benchmark::State& state) const {
        return state.iterations() > 0 ? total_ / double(state.iterations()) : 0;
    }

private:
    std::chrono::steady_clock::time_point begin_;
    double total_ = 0;
};

void BM_BareOpen(benchmark::State& state) {
    host();
    dbaccess::Query q(QStringLiteral("Data_Base"));
    q.setSqlText(productsSql);
    Stopwatch watch;
    int rows = 0;
    for (auto _ : state) {
        watch.start();
        rows = bareOpen(q);
        watch.stop();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_BareOpen)->Unit(benchmark::kMillisecond);

// Open until the first rows are painted; the user then cancels.
void BM_DialogOpenToFirstRows(benchmark::State& state) {
    host();
    TF_PesquisaGlobal5& d = dialog();
    Stopwatch watch;
    int rows = 0;
    platform::Application::instance().setModalScript([&](QWidget&) {
        paintRows(d);
        watch.stop();
        rows = d.DBGrid1->model()->rowCount();
        return int(QDialog::Rejected);
    });
    dbaccess::Query bare(QStringLiteral("Data_Base"));
    bare.setSqlText(productsSql);
    Stopwatch bareWatch;
    for (auto _ : state) {
        state.PauseTiming();
        bareWatch.start();
        bareOpen(bare);
        bareWatch.stop();
        bare.close();
        state.ResumeTiming();
        watch.start();
        benchmark::DoNotOptimize(d.Open(productsSql, 1, 2, 3, pgWordSearch, QString()));
    }
    platform::Application::instance().setModalScript(nullptr);
    means.dialogOpen = watch.mean(state);
    means.bareOpen = bareWatch.mean(state);
    state.counters["rows"] = rows;
    state.counters["ratio_to_bare"] = means.bareOpen > 0 ? means.dialogOpen / means.bareOpen : 0;
}
BENCHMARK(BM_DialogOpenToFirstRows)->Unit(benchmark::kMillisecond);

void BM_BareSearch(benchmark::State& state) {
    host();
    dbaccess::Query q(QStringLiteral("Data_Base"));
    q.setSqlText(searchSql);
    Stopwatch watch;
    int rows = 0;
    for (auto _ : state) {
        watch.start();
        rows = bareSearch(q);
        watch.stop();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_BareSearch)->Unit(benchmark::kMillisecond);

// One search started from the search box, until its rows are painted; all within one Open.
void BM_DialogSearch(benchmark::State& state) {
    host();
    TF_PesquisaGlobal5& d = dialog();
    Stopwatch watch, bareWatch;
    dbaccess::Query bare(QStringLiteral("Data_Base"));
    bare.setSqlText(searchSql);
    int rows = 0;
    platform::Application::instance().setModalScript([&](QWidget&) {
        d.Word_Search->setText(searched);
        paintRows(d);
        for (auto _ : state) {
            state.PauseTiming();
            bareWatch.start();
            bareSearch(bare);
            bareWatch.stop();
            state.ResumeTiming();
            watch.start();
            d.B_Localiza->performClick();
            paintRows(d);
            watch.stop();
        }
        rows = d.DBGrid1->model()->rowCount();
        return int(QDialog::Rejected);
    });
    d.Open(productsSql, 1, 2, 3, pgWordSearch, QString());
    platform::Application::instance().setModalScript(nullptr);
    means.dialogSearch = watch.mean(state);
    means.bareSearch = bareWatch.mean(state);
    state.counters["rows"] = rows;
    state.counters["ratio_to_bare"] = means.bareSearch > 0 ? means.dialogSearch / means.bareSearch : 0;
}
BENCHMARK(BM_DialogSearch)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    {
        QApplication app(argc, argv);
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        if (means.bareOpen > 0 && means.dialogOpen > 0)
            std::printf("lookup open to first rows: %.2fx the bare query (target at most 1.5x)\n",
                        means.dialogOpen / means.bareOpen);
        if (means.bareSearch > 0 && means.dialogSearch > 0)
            std::printf("lookup search: %.2fx the bare query (target at most 1.5x)\n",
                        means.dialogSearch / means.bareSearch);
        platform::Application::shutdown();
    }
    return 0;
}
