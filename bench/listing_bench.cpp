// The automatic listing of a 100,000-row grid written to PDF, side by side with the peer a Qt
// developer would write: a bare QPainter → QPdfWriter loop drawing the same rows' texts in
// the same columns, page after page, with a header and a footer on each. Also the listing
// with a progress monitor watching (the cost of progress). For each: the time from the
// grid to the file, the process's peak resident memory (VmHWM, started again from the
// present size just before) and its rise above the size before (the rows themselves are
// held by the open query in all three). Then the preview of the same listing, the module's own
// (pages kept in a page file, one read at a time) against Qt's print preview over the
// laid-out pages, which records each of them.
#include "CountingMonitor.h"
#include "PeakMemory.h"
#include "data/DataModuleLibrary.h"
#include "framework/Listagem.h"
#include "host/db/HostDatabase.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/sqlite/SqliteConnection.h"
#include "platform/grid/GridTableView.h"
#include "platform/report/PageFile.h"
#include "platform/report/PagePreviewDialog.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/Application.h"
#include "platform/ui/DisplayFormat.h"
#include "platform/ui/Progress.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

using bench::resetPeak;
using bench::statusKb;

struct Column {
    const char* field;
    const char* caption;
    int width; // screen pixels, as in the grid
    bool right;
};

constexpr Column columns[] = {
    {"ID_PRE_ETIQUETA", "Etiqueta", 90, true}, {"ID_LOTE_SEPARACAO", "Lote", 80, true},
    {"DATA_CRIACAO", "Pesagem", 130, true},    {"USUARIO_CRIACAO", "Usuário", 110, true},
    {"PESO_LIQUIDO", "Peso", 100, true},       {"PECAS", "Peças", 60, true},
    {"AMOSTRA", "Amostra", 60, true},
};

// 100,000 pre-labels of the demo data in a grid with the listing's seven columns.
struct Rows {
    std::shared_ptr<dbaccess::sqlite::SqliteConnection> connection =
        dbaccess::sqlite::SqliteConnection::open(QStringLiteral(":memory:"));
    TDataModule_Library module;
    dbaccess::Query query{QStringLiteral("Data_Base")};
    dbaccess::DataSource source;
    platform::GridTableView view;

    Rows() {
        hostdb::installSchema(*connection);
        hostdb::DemoOptions demo;
        demo.lots = 6000; // about 19 pre-labels a lot
        hostdb::loadDemoData(*connection, demo);
        module.Database1.adoptHandle(
            dbaccess::DatabaseHandle(dbaccess::Session::defaultSession(), connection));
        module.SetEmpresa(1);
        query.setSqlText(
            QStringLiteral("select id_pre_etiqueta, id_lote_separacao, data_criacao, usuario_criacao, "
                           "peso_liquido, pecas, amostra from tarvo_pcp.pre_etiqueta "
                           "where id_pre_etiqueta in (select id_pre_etiqueta from "
                           "tarvo_pcp.pre_etiqueta order by id_pre_etiqueta limit 100000) "
                           "order by id_pre_etiqueta"));
        query.open();
        query.fieldByName(QStringLiteral("PESO_LIQUIDO")).displayFormat = QStringLiteral("#,0.000");
        source.setDataSet(&query);
        view.setDataSource(&source);
        for (const Column& c : columns) {
            platform::GridColumn column;
            column.name = QStringLiteral("col") + QString::fromUtf8(c.field);
            column.fieldName = QString::fromUtf8(c.field);
            column.caption = QString::fromUtf8(c.caption);
            column.width = c.width;
            view.addColumn(column);
        }
    }
};

Rows& rows() {
    static Rows shared;
    return shared;
}

void measure(benchmark::State& state, const std::function<void(const QString&)>& write) {
    Rows& data = rows();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("listagem.pdf"));
    resetPeak();
    const long before = statusKb("VmRSS");
    for (auto _ : state)
        write(file);
    const long peak = statusKb("VmHWM");
    state.counters["rows"] = double(data.query.recordCount());
    state.counters["pdf_mb"] = double(QFileInfo(file).size()) / 1e6;
    state.counters["rss_before_mb"] = double(before) / 1024;
    state.counters["peak_mb"] = double(peak) / 1024;
    state.counters["peak_growth_mb"] = double(peak - before) / 1024;
}

void writeListing(const QString& file) {
    TF_Listagem5 listing;
    listing.QRLabel1->text = QStringLiteral("Pré-etiquetas");
    listing.CriaRelatorio(rows().view);
    listing.saveAsPdf(file);
}

void BM_Listing100kRowsToPdf(benchmark::State& state) {
    measure(state, writeListing);
}

void BM_Listing100kRowsToPdfWithProgress(benchmark::State& state) {
    bench::CountingMonitor monitor;
    const platform::ProgressScope scope(monitor);
    measure(state, writeListing);
    state.counters["progress_reports"] = double(monitor.reports);
}

// The peer: the same texts drawn row by row with QPainter on a QPdfWriter, 10 mm margins,
// the column header and a footer on every page, the weights formatted as the grid does.
void writeBare(const QString& file) {
    Rows& data = rows();
    dbaccess::Query& q = data.query;
    std::vector<const dbaccess::Field*> fields;
    for (const Column& c : columns)
        fields.push_back(&q.fieldByName(QString::fromUtf8(c.field)));
    const platform::DisplayFormat weight(QStringLiteral("#,0.000"));
    const QLocale locale;
    QPdfWriter writer(file);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter(&writer);
    const double mm = writer.logicalDpiX() / 25.4;
    const double px = 25.4 / 96.0 * mm; // a screen pixel of the grid on paper
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(10);
    QFont bold = font;
    bold.setBold(true);
    const double rowHeight = 17 * px;
    const double top = 10 * mm + 86 * px; // page header and column header
    const double bottom = 287 * mm - 33 * px;
    const QString issued = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    int page = 0;
    double y = bottom;
    const auto startPage = [&] {
        if (page > 0) writer.newPage();
        ++page;
        painter.setFont(bold);
        double x = 10 * mm;
        for (const Column& c : columns) {
            painter.drawText(QRectF(x, top - 20 * px, c.width * px, 20 * px), Qt::AlignRight,
                             QString::fromUtf8(c.caption));
            x += (c.width + 10) * px;
        }
        painter.setFont(font);
        painter.drawText(QRectF(10 * mm, bottom + 4 * px, 189 * px, 17 * px), Qt::AlignLeft,
                         QStringLiteral(" TARVO - Sistemas Corporativos"));
        painter.drawText(QRectF(10 * mm + 393 * px, bottom + 4 * px, 200 * px, 17 * px), Qt::AlignLeft,
                         QStringLiteral("Emissão: ") + issued);
        painter.drawText(QRectF(10 * mm + 624 * px, bottom + 4 * px, 94 * px, 17 * px), Qt::AlignRight,
                         QStringLiteral("Página: %1").arg(page));
        y = top;
    };
    for (q.first(); !q.eof(); q.next()) {
        if (y + rowHeight > bottom) startPage();
        double x = 10 * mm;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const dbaccess::Variant v = fields[i]->value();
            const QString text = i == 4 && !v.isNull() ? weight.format(v.toReal(), locale) : v.toText();
            painter.drawText(QRectF(x, y, columns[i].width * px, rowHeight), Qt::AlignRight, text);
            x += (columns[i].width + 10) * px;
        }
        y += rowHeight;
    }
    painter.end();
}

void BM_BarePainterPdf100kRows(benchmark::State& state) {
    measure(state, writeBare);
}

// The listing's preview: laid out under the progress dialog, then the first and the last
// page shown (and painted), as a user paging through it would.
void BM_ListingPreview100kRows(benchmark::State& state) {
    Rows& data = rows();
    int pages = 0;
    double fileMb = 0;
    platform::Application::instance().setModalScript([&pages, &fileMb](QWidget& window) {
        auto* preview = qobject_cast<report::PagePreviewDialog*>(&window);
        if (!preview) return 0;
        report::ReportViewer& viewer = preview->viewer();
        pages = viewer.pageCount();
        fileMb = double(preview->pages()->fileSize()) / 1e6;
        viewer.grab();
        viewer.lastPage();
        viewer.grab();
        viewer.firstPage();
        viewer.grab();
        return 0;
    });
    resetPeak();
    const long before = statusKb("VmRSS");
    for (auto _ : state) {
        TF_Listagem5 listing;
        listing.QRLabel1->text = QStringLiteral("Pré-etiquetas");
        listing.CriaRelatorio(data.view);
        listing.Preview();
    }
    const long peak = statusKb("VmHWM");
    platform::Application::instance().setModalScript(nullptr);
    state.counters["rows"] = double(data.query.recordCount());
    state.counters["pages"] = pages;
    state.counters["page_file_mb"] = fileMb;
    state.counters["rss_before_mb"] = double(before) / 1024;
    state.counters["peak_mb"] = double(peak) / 1024;
    state.counters["peak_growth_mb"] = double(peak - before) / 1024;
}

// The peer: Qt's print preview over the same laid-out pages, which records every page as
// it opens (what a Qt developer would reach for first).
void BM_QtPrintPreview100kRows(benchmark::State& state) {
    Rows& data = rows();
    int pages = 0;
    resetPeak();
    const long before = statusKb("VmRSS");
    for (auto _ : state) {
        TF_Listagem5 listing;
        listing.QRLabel1->text = QStringLiteral("Pré-etiquetas");
        listing.CriaRelatorio(data.view);
        const report::Document document = listing.layout();
        QPrinter printer(QPrinter::HighResolution);
        QPrintPreviewDialog dialog(&printer);
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested,
                         [&document](QPrinter* p) { report::printDocument(document, *p); });
        dialog.show();
        if (auto* view = dialog.findChild<QPrintPreviewWidget*>()) {
            view->setCurrentPage(view->pageCount());
            pages = view->pageCount();
        }
        dialog.grab();
        dialog.close();
    }
    const long peak = statusKb("VmHWM");
    state.counters["rows"] = double(data.query.recordCount());
    state.counters["pages"] = pages;
    state.counters["rss_before_mb"] = double(before) / 1024;
    state.counters["peak_mb"] = double(peak) / 1024;
    state.counters["peak_growth_mb"] = double(peak - before) / 1024;
}

} // namespace

// Interleaved: each program run measures one round of the three; run_all.sh runs rounds.
BENCHMARK(BM_BarePainterPdf100kRows)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Listing100kRowsToPdf)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Listing100kRowsToPdfWithProgress)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtPrintPreview100kRows)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListingPreview100kRows)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
