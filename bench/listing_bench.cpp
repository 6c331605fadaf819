// The automatic listing of a 100,000-row grid written to PDF: the time from the grid to
// the file, and the process's peak memory before and after (the listing's own share is
// the difference; the rows themselves are held by the open query in both).
#include "data/DataModuleLibrary.h"
#include "host/db/HostDatabase.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/sqlite/SqliteConnection.h"
#include "platform/grid/GridTableView.h"
#include "framework/Listagem.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

long peakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

platform::GridColumn column(const char* field, const char* caption, int width) {
    platform::GridColumn c;
    c.name = QStringLiteral("col") + QString::fromUtf8(field);
    c.fieldName = QString::fromUtf8(field);
    c.caption = QString::fromUtf8(caption);
    c.width = width;
    return c;
}

void BM_Listing100kRowsToPdf(benchmark::State& state) {
    auto connection = dbaccess::sqlite::SqliteConnection::open(QStringLiteral(":memory:"));
    hostdb::installSchema(*connection);
    hostdb::DemoOptions demo;
    demo.lots = 6000; // about 19 pre-labels a lot
    hostdb::loadDemoData(*connection, demo);
    TDataModule_Library module;
    module.Database1.adoptHandle(dbaccess::DatabaseHandle(dbaccess::Session::defaultSession(), connection));
    module.SetEmpresa(1);

    dbaccess::Query query(QStringLiteral("Data_Base"));
    query.setSqlText(
        QStringLiteral("select id_pre_etiqueta, id_lote_separacao, data_criacao, usuario_criacao, "
                       "peso_liquido, pecas, amostra from tarvo_pcp.pre_etiqueta "
                       "where id_pre_etiqueta in (select id_pre_etiqueta from "
                       "tarvo_pcp.pre_etiqueta order by id_pre_etiqueta limit 100000) "
                       "order by id_pre_etiqueta"));
    query.open();
    query.fieldByName(QStringLiteral("PESO_LIQUIDO")).displayFormat = QStringLiteral("#,0.000");
    dbaccess::DataSource source;
    source.setDataSet(&query);
    platform::GridTableView view;
    view.setDataSource(&source);
    view.addColumn(column("ID_PRE_ETIQUETA", "Etiqueta", 90));
    view.addColumn(column("ID_LOTE_SEPARACAO", "Lote", 80));
    view.addColumn(column("DATA_CRIACAO", "Pesagem", 130));
    view.addColumn(column("USUARIO_CRIACAO", "Usuário", 110));
    view.addColumn(column("PESO_LIQUIDO", "Peso", 100));
    view.addColumn(column("PECAS", "Peças", 60));
    view.addColumn(column("AMOSTRA", "Amostra", 60));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("listagem.pdf"));
    const long before = peakKb();
    for (auto _ : state) {
        TF_Listagem5 listing;
        listing.QRLabel1->text = QStringLiteral("Pré-etiquetas");
        listing.CriaRelatorio(view);
        listing.saveAsPdf(file);
    }
    state.counters["rows"] = double(query.recordCount());
    state.counters["pdf_mb"] = double(QFileInfo(file).size()) / 1e6;
    state.counters["peak_mb_before"] = double(before) / 1024;
    state.counters["peak_mb_after"] = double(peakKb()) / 1024;
}

} // namespace

BENCHMARK(BM_Listing100kRowsToPdf)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
