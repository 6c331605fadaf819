// The banded report engine against a bare loop: a 2,000-row detail report with groups,
// group sums and an overall sum written to PDF, and the same texts and rules drawn at
// the same places with QPainter straight onto a QPdfWriter. Also the memory the laid-out
// document takes per page, which must stay flat as the report grows (display lists, no
// page kept as an image).
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/sqlite/SqliteConnection.h"
#include "platform/report/Report.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPainter.h"

#include <QApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

using namespace report;

// The session is declared before the database that receives its address, so it is built first and
// destroyed last. It is not the default session, which is why each query here is given &session as
// well.
struct Data {
    std::shared_ptr<dbaccess::sqlite::SqliteConnection> connection;
    std::unique_ptr<dbaccess::DatabaseHandle> handle;
    dbaccess::Session session{QStringLiteral("report_bench")};
    dbaccess::Database db{QStringLiteral("Data_Base"), &session};

    Data() {
        connection = dbaccess::sqlite::SqliteConnection::open(QStringLiteral(":memory:"));
        // Has to come before the first run(), whose queries find the connection through the
        // Data_Base name.
        db.adoptHandle(dbaccess::DatabaseHandle(session, connection));
        run("create table amostra (ordem number, grupo number, etiqueta varchar2(20), pecas number, "
            "peso number)");
        run("create table contador (n number)");
        // These 8,000 numbers cap what rows() can produce: a larger count would still give 8,000
        // rows.
        run("insert into contador (n) with recursive c(n) as (select 1 union all select n + 1 from c "
            "where n < 8000) select n from c");
    }
    void run(const char* sql) {
        dbaccess::Query q(QStringLiteral("Data_Base"), &session);
        q.setSqlText(QString::fromUtf8(sql));
        q.execSQL();
    }
    // rows rows in groups of 100.
    std::unique_ptr<dbaccess::Query> rows(int count) {
        // All data sets share one table, so each call replaces the rows of the call before.
        run("delete from amostra");
        dbaccess::Query fill(QStringLiteral("Data_Base"), &session);
        // For n = 101: grupo is trunc(100 / 100) = 1, etiqueta 'E101', pecas 3 + 1 = 4 and peso
        // (737 + 500) / 100 = 12.37. Row 100 still falls in group 0, so 2,000 rows make 20 groups.
        fill.setSqlText(QStringLiteral("insert into amostra select n, trunc((n - 1) / 100), 'E' || n, "
                                       "mod(n, 7) + 1, (mod(n * 37, 1000) + 500) / 100 from contador "
                                       "where n <= :c"));
        fill.paramByName(QStringLiteral("c")).setValue(count);
        fill.execSQL();
        auto q = std::make_unique<dbaccess::Query>(QStringLiteral("Data_Base"), &session);
        // grupo never falls as ordem rises, so this order also keeps the rows of a group together,
        // as the report's group breaks need. The query is handed over already open and belongs to
        // the caller.
        q->setSqlText(QStringLiteral("select * from amostra order by ordem"));
        q->open();
        return q;
    }
};

Data& data() {
    static Data d;
    return d;
}

// A4 portrait: page header with title and rule, column titles, group header, four data
// texts per row, group footer and summary with sums, page footer "Página N de M".
void build(Report& r, dbaccess::Query* rows) {
    r.title = QStringLiteral("Amostras");
    r.locale = QLocale(QLocale::Portuguese, QLocale::Brazil);
    r.printDateTime = QDateTime(QDate(2024, 12, 13), QTime(10, 30));
    // The rows stay with the caller, who must keep them alive until the layout is done.
    r.dataSet = rows;
    r.groupField = QStringLiteral("GRUPO");
    Band& header = r.band(BandKind::PageHeader);
    header.height = 20;
    header.add(
        Element::label(QStringLiteral("titulo"), QStringLiteral("Relatório de Amostras"), {0, 5, 120, 8}));
    Element rule = Element::line(QStringLiteral("regua"), {0, 19, 0, 0});
    // The rule's rectangle has no width of its own; this flag is what makes it span the page.
    rule.fullWidth = true;
    header.add(rule);
    // This reference is used again after the calls to r.band(BandKind::Detail) in the loop, so
    // band() must leave bands it has already returned in place.
    Band& columns = r.band(BandKind::ColumnHeader);
    columns.height = 5;
    const char* titles[] = {"Ordem", "Etiqueta", "Peças", "Peso"};
    const char* fields[] = {"ORDEM", "ETIQUETA", "PECAS", "PESO"};
    for (int i = 0; i < 4; ++i) {
        // Title and value share the same x and width, so they line up. Columns start every 40 mm
        // and are 38 mm wide, which leaves a 2 mm gap; the fourth runs from 120 to 158.
        columns.add(
            Element::label(QStringLiteral("t%1").arg(i), QString::fromUtf8(titles[i]), {i * 40.0, 0, 38, 5}));
        Element value = Element::dataText(QStringLiteral("d%1").arg(i), QString::fromUtf8(fields[i]),
                                          {i * 40.0, 0, 38, 5});
        if (i >= 2) {
            value.alignment = Qt::AlignRight;
            value.displayFormat = QStringLiteral("#,0.000;(#,0.000)");
        }
        r.band(BandKind::Detail).add(value);
    }
    r.band(BandKind::Detail).height = 5;
    Band& groupHeader = r.band(BandKind::GroupHeader);
    groupHeader.height = 6;
    groupHeader.add(Element::dataText(QStringLiteral("grupo"), QStringLiteral("GRUPO"), {0, 0, 40, 6}));
    // Both bands get the same sum elements; the band they sit in decides whether they cover a
    // group or the whole report. Starting at 2 picks PECAS and PESO and puts each sum under its
    // own column.
    for (BandKind kind : {BandKind::GroupFooter, BandKind::Summary}) {
        Band& sums = r.band(kind);
        sums.height = 6;
        for (int i = 2; i < 4; ++i) {
            Element sum = Element::sum(QStringLiteral("s%1").arg(i), QString::fromUtf8(fields[i]),
                                       {i * 40.0, 0, 38, 6});
            sum.alignment = Qt::AlignRight;
            sum.displayFormat = QStringLiteral("#,0.000;(#,0.000)");
            sums.add(sum);
        }
    }
    Band& footer = r.band(BandKind::PageFooter);
    footer.height = 10;
    footer.add(Element::systemVariable(QStringLiteral("pagina"), SystemVariable::PageNofM, {140, 2, 50, 6}));
}

// What the bare loop draws: every text and rule of the laid-out pages, flattened.
struct Flat {
    struct Item {
        bool line;
        QRectF rect;
        QString text;
        // Index into Flat::fonts.
        int font;
        int flags;
    };
    std::vector<std::vector<Item>> pages;
    std::vector<QFont> fonts;
};

Flat flatten(const Document& document) {
    Flat flat;
    // The first page's font table serves the whole document, so the indices of later pages must
    // refer to that same table. With no pages the list stays empty.
    if (!document.pages.empty() && document.pages.front().fonts) flat.fonts = *document.pages.front().fonts;
    for (const Page& page : document.pages) {
        // A page is added even when nothing on it is kept, so the bare loop writes as many pages
        // as the engine.
        auto& items = flat.pages.emplace_back();
        for (const DrawItem& item : page.items)
            if (item.kind == DrawItem::Kind::Text || item.kind == DrawItem::Kind::Line)
                items.push_back(
                    {item.kind == DrawItem::Kind::Line, item.rect, item.text, item.font, item.flags});
    }
    return flat;
}

void BM_EngineReportToPdf(benchmark::State& state) {
    // Filled and opened before the loop; the timed part is building the report, laying it out and
    // writing the PDF.
    auto rows = data().rows(int(state.range(0)));
    QTemporaryDir dir;
    std::size_t pages = 0;
    for (auto _ : state) {
        Report r;
        build(r, rows.get());
        const Document document = layoutReport(r);
        writePdf(document, dir.filePath(QStringLiteral("engine.pdf")));
        pages = document.pages.size();
    }
    state.counters["pages"] = double(pages);
    // kIsRate divides by the elapsed time, so the value must be the pages of all iterations: 40
    // pages in 10 iterations over 2 s give 200 per second.
    state.counters["pages_per_s"] =
        benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_BareQPainterLoopToPdf(benchmark::State& state) {
    auto rows = data().rows(int(state.range(0)));
    Report r;
    build(r, rows.get());
    // The layout runs once, untimed, so the loop below measures drawing and PDF writing alone.
    const Flat flat = flatten(layoutReport(r));
    QTemporaryDir dir;
    for (auto _ : state) {
        QPdfWriter writer(dir.filePath(QStringLiteral("bare.pdf")));
        writer.setPageSize(QPageSize(QPageSize::A4));
        // Without margins the painter's origin is the corner of the paper, which the page
        // coordinates are measured from.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // Declared after the writer and so destroyed before it: painting ends while the writer
        // still exists, and the file is completed within the iteration.
        QPainter painter(&writer);
        // Device units per millimetre. At 1200 dpi this is about 47.24, so a rule at 19 mm lands
        // near 898. The same factor serves both axes.
        const double s = writer.logicalDpiX() / 25.4;
        // Matches no font index, so the first text sets its font; a new painter on each iteration
        // needs this start again.
        int current = -1;
        for (std::size_t p = 0; p < flat.pages.size(); ++p) {
            // The writer already begins on a first page; calling newPage() for it too would leave
            // a blank one in front.
            if (p > 0) writer.newPage();
            for (const auto& item : flat.pages[p]) {
                const QRectF d(item.rect.x() * s, item.rect.y() * s, item.rect.width() * s,
                               item.rect.height() * s);
                if (item.line) {
                    painter.setPen(QPen(Qt::black, 0.26 * s));
                    painter.drawLine(d.topLeft(), d.bottomRight());
                    continue;
                }
                // The assignment inside at() records the new font as it is looked up, so setFont
                // runs only when the font changes.
                if (item.font != current) painter.setFont(flat.fonts.at(std::size_t(current = item.font)));
                painter.setPen(Qt::black);
                painter.drawText(d, item.flags, item.text);
            }
        }
    }
    state.counters["pages"] = double(flat.pages.size());
    state.counters["pages_per_s"] = benchmark::Counter(double(flat.pages.size()) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}

// Bytes the allocator has handed out and not taken back. Resident memory would not tell:
// pages freed by an earlier benchmark are reused without the process growing.
double allocatedKb() {
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / 1024.0;
}

// Memory the laid-out document holds, per page.
void BM_DocumentMemoryPerPage(benchmark::State& state) {
    auto rows = data().rows(int(state.range(0)));
    double perPage = 0;
    std::size_t pages = 0;
    for (auto _ : state) {
        Report r;
        build(r, rows.get());
        // Taken after build() so that the report's own bands stay out of the difference.
        const double before = allocatedKb();
        const Document document = layoutReport(r);
        pages = document.pages.size();
        // The document is still alive here, so its memory is included. A growth of 800 KB over 40
        // pages would give 20.
        perPage = (allocatedKb() - before) / double(pages);
        benchmark::DoNotOptimize(document.pages.data());
    }
    state.counters["pages"] = double(pages);
    state.counters["kb_per_page"] = perPage;
}

} // namespace

BENCHMARK(BM_EngineReportToPdf)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareQPainterLoopToPdf)->Arg(2000)->Unit(benchmark::kMillisecond);
// Two sizes let kb_per_page be compared as the report grows fourfold; 8000 is also the most rows
// the data can supply. One iteration is enough because each pass overwrites the figure.
BENCHMARK(BM_DocumentMemoryPerPage)->Arg(2000)->Arg(8000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Qt reads this when the application object is created, so it must be set first. A platform
    // chosen by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created before the benchmarks run because they use fonts and painters. It also takes Qt's
    // own options out of argv before the benchmark library parses the rest.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
