/*
 * Times the lots' PDF listing, print preview, XLSX export and CSV export, each done once by the
 * project's grid code and once by a peer written on Qt or libxlsxwriter, on SQLite and on
 * PostgreSQL. The parent starts the program again for every measure and round; the child does that
 * one piece of work and prints a single line of figures, which the parent parses and keeps. A
 * process per measure gives each its own peak memory. The program therefore has to hand a command
 * line that isMeasureChild accepts to runMeasureChild, or no figures come back. Project and peer
 * are paired by the equal row texts in kMeasures.
 */
#include "PeersListing.h"

#include "PeakMemory.h"
#include "framework/Listagem.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/postgres/PostgresConnection.h"
#include "platform/db/sqlite/SqliteConnection.h"
#include "platform/grid/GridExport.h"
#include "platform/grid/GridTableView.h"
#include "platform/report/PagePreviewDialog.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/Application.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <vector>
#include <xlsxwriter.h>

namespace peers {

namespace {

// ---- the rows: every lot with its product, as the lot list's columns show them ------------

struct Column {
    // The grid finds its column by this name; the peers go by position and never read it.
    const char* field;
    const char* caption;
    int width; // screen pixels, as in the grid
};

// The order must match the select list of lotSql: the peers take q.value(i) for entry i, and the
// index constants below and the literal 2 and 6 in peerXlsx count from zero in this table. A
// column added in the middle moves all of them.
constexpr Column kColumns[] = {
    {"CODIGO_PRODUTO", "Código Produto", 107}, {"DESCRICAO", "Descrição", 178},
    {"SEQUENCIA_LOTE", "Sequência", 80},       {"DATA_LOTE", "Data", 90},
    {"PESO_LIMITE_LOTE", "Peso Limite", 112},  {"PESO_PRODUZIDO", "Peso Produzido", 94},
    {"TOTAL_AMOSTRAS", "Total Amostra", 119},
};
constexpr int kColumnCount = int(sizeof(kColumns) / sizeof(kColumns[0]));
constexpr int kDate = 3, kFirstWeight = 4, kLastWeight = 5;

// %1 separates schema and table: "." in the module's dialect and on PostgreSQL, "__" in
// SQLite's own SQL.
QString lotSql(const QString& dot) {
    // With "." the first table becomes tarvo_pcp.lote_separacao, with "__"
    // tarvo_pcp__lote_separacao. The order by gives project and peer the same sequence of rows, so
    // both do the same work.
    return QStringLiteral("select p.codigo_produto, p.descricao, l.sequencia_lote, l.data_lote, "
                          "l.peso_limite_lote, l.peso_produzido, l.total_amostras "
                          "from tarvo_pcp%1lote_separacao l, tarvo_ven%1produto p "
                          "where p.sequencial_produto = l.sequencial_produto order by l.id_lote_separacao")
        .arg(dot);
}

// ---- one measure, in the child -------------------------------------------------------------

struct Outcome {
    // Travels to the parent, which compares the project's count with the peer's to see that both
    // read the same rows.
    qint64 rows = 0;
};

// The project's grid over the lots, on the module's own query.
struct ProjectGrid {
    // The declaration order matters for the end: members are destroyed from the last to the first,
    // so the view goes before its source, the source before the query, and the connection last of
    // all.
    std::shared_ptr<dbaccess::EngineConnection> connection;
    dbaccess::Database db{QStringLiteral("Peers_Rows")};
    dbaccess::Query query{QStringLiteral("Peers_Rows")};
    dbaccess::DataSource source;
    platform::GridTableView view;

    // The name Peers_Rows, given to both db and query, is the only thing in this struct that
    // relates the two; change them together.
    explicit ProjectGrid(std::shared_ptr<dbaccess::EngineConnection> c) : connection(std::move(c)) {
        db.adoptHandle(dbaccess::DatabaseHandle(dbaccess::Session::defaultSession(), connection));
    }
    // Opens the query and lays the grid over it (part of what is measured).
    void open() {
        query.setSqlText(lotSql(QStringLiteral(".")));
        query.open();
        // Three decimals, as the peers write the weights, so that the texts formatted are alike.
        for (int i = kFirstWeight; i <= kLastWeight; ++i)
            query.fieldByName(QString::fromLatin1(kColumns[i].field)).displayFormat =
                QStringLiteral("##,###,##0.000");
        source.setDataSet(&query);
        view.setDataSource(&source);
        // Columns are added in table order, so a position in kColumns is also the column's
        // position in the view; projectExport relies on this for its sums.
        for (const Column& c : kColumns) {
            platform::GridColumn column;
            column.name = QStringLiteral("col") + QString::fromLatin1(c.field);
            column.fieldName = QString::fromLatin1(c.field);
            column.caption = QString::fromUtf8(c.caption);
            column.width = c.width;
            view.addColumn(column);
        }
    }
};

// Called inside the timed work, like peerConnection, so the time to connect counts on both sides.
std::shared_ptr<dbaccess::EngineConnection> projectConnection(bool server, const RowSources& sources) {
    if (!server) return dbaccess::sqlite::SqliteConnection::open(sources.sqliteFile);
    dbaccess::postgres::PostgresConnection::Options options;
    options.user = QStringLiteral("TARVO");
    return dbaccess::postgres::PostgresConnection::open(sources.serverConninfo, options);
}

// The peer's connection: Qt's own driver, as the database user TARVO on the server.
QSqlDatabase peerConnection(bool server, const RowSources& sources) {
    // The connection is registered under the name "peer". A child runs one measure and so calls
    // this once; a second call in the same process would replace the first connection.
    QSqlDatabase db = QSqlDatabase::addDatabase(server ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"),
                                                QStringLiteral("peer"));
    if (!server) {
        db.setDatabaseName(sources.sqliteFile);
    } else {
        // Reads key=value pairs parted by blanks: "host=/tmp port=5433 dbname=lotes_bench" sets
        // the host, the port and the database. Other keys are ignored, and a value must contain no
        // blank. Section 1 onwards keeps any further '=' as part of the value.
        for (const QString& part : sources.serverConninfo.split(u' ', Qt::SkipEmptyParts)) {
            const QString key = part.section(u'=', 0, 0), value = part.section(u'=', 1);
            if (key == QLatin1String("host")) db.setHostName(value);
            if (key == QLatin1String("port")) db.setPort(value.toInt());
            if (key == QLatin1String("dbname")) db.setDatabaseName(value);
        }
        db.setUserName(QStringLiteral("tarvo"));
    }
    if (!db.open()) throw std::runtime_error(db.lastError().text().toStdString());
    return db;
}

QSqlQuery peerRows(const QSqlDatabase& db, bool server) {
    QSqlQuery q(db);
    // Has to be set before exec. The peers only step with next(), so the driver need not keep rows
    // already passed, which matters for the memory measured.
    q.setForwardOnly(true);
    if (!q.exec(lotSql(server ? QStringLiteral(".") : QStringLiteral("__"))))
        throw std::runtime_error(q.lastError().text().toStdString());
    return q;
}

// A lot's date: a timestamp from the server, a day count (from 30/12/1899) in SQLite.
QDate dateOf(const QVariant& v, bool server) {
    if (server) return v.toDateTime().date();
    // The fraction, the time of day, is cut off: 46371.75 gives 46371 days after 30/12/1899, which
    // is 15/12/2026.
    return QDate(1899, 12, 30).addDays(qint64(v.toDouble()));
}

// The same texts in the same columns as the listing: landscape A4 (the columns are wider
// than portrait), 10 mm margins, the column titles and a footer with the page number on
// every page.
Outcome peerPdf(bool server, const RowSources& sources, const QString& file) {
    const QSqlDatabase db = peerConnection(server, sources);
    QSqlQuery q = peerRows(db, server);
    const QLocale locale;
    QPdfWriter writer(file);
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
    QPainter painter(&writer);
    // Everything is laid out in the writer's dots: mm is the dots in a millimetre and px those in
    // 1/96 inch. At 1200 dpi mm is about 47.24 and px is 12.5.
    const double mm = writer.logicalDpiX() / 25.4;
    const double px = 25.4 / 96.0 * mm; // a screen pixel of the grid on paper
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(10);
    QFont bold = font;
    bold.setBold(true);
    const double rowHeight = 17 * px;
    const double top = 10 * mm + 86 * px; // page header and column header
    // The page is 210 mm high, so 200 mm is the lower margin, less 33 px for the footer. Between
    // top and bottom remain about 599 px, room for 35 rows of 17 px; 100,000 lots take 2,858
    // pages.
    const double bottom = 200 * mm - 33 * px;
    const QString issued = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    int page = 0;
    // Starting at the bottom makes the first row open the first page through the same test as
    // later ones. With no rows startPage never runs, and neither titles nor footer are drawn.
    double y = bottom;
    const auto startPage = [&] {
        // The writer starts with a page already open, so only later pages ask for a new one.
        if (page > 0) writer.newPage();
        ++page;
        painter.setFont(bold);
        double x = 10 * mm;
        for (const Column& c : kColumns) {
            painter.drawText(QRectF(x, top - 20 * px, c.width * px, 20 * px), Qt::AlignLeft,
                             QString::fromUtf8(c.caption));
            // A gap of 10 px follows each column. The seven widths and the six gaps between them
            // make 840 px, about 222 mm: more than the 190 mm of a portrait page between its
            // margins, less than the 277 mm of a landscape one.
            x += (c.width + 10) * px;
        }
        // Back to the plain font for the footer and for the rows that follow, which set no font
        // themselves.
        painter.setFont(font);
        painter.drawText(QRectF(10 * mm, bottom + 4 * px, 189 * px, 17 * px), Qt::AlignLeft,
                         QStringLiteral(" TARVO - Sistemas Corporativos"));
        painter.drawText(QRectF(10 * mm + 721 * px, bottom + 4 * px, 200 * px, 17 * px), Qt::AlignLeft,
                         QStringLiteral("Emissão: ") + issued);
        // The box ends at 952 + 94 = 1046 px, about 276.8 mm, just within the 277 mm between the
        // margins.
        painter.drawText(QRectF(10 * mm + 952 * px, bottom + 4 * px, 94 * px, 17 * px), Qt::AlignRight,
                         QStringLiteral("Página: %1").arg(page));
        y = top;
    };
    Outcome out;
    while (q.next()) {
        // Tested before drawing, so a row is never split: it goes to a new page unless its full
        // height fits above the footer.
        if (y + rowHeight > bottom) startPage();
        double x = 10 * mm;
        for (int i = 0; i < kColumnCount; ++i) {
            const QVariant v = q.value(i);
            QString text;
            if (v.isNull())
                text.clear();
            else if (i == kDate)
                text = locale.toString(dateOf(v, server), QStringLiteral("dd/MM/yyyy"));
            else if (i >= kFirstWeight && i <= kLastWeight)
                text = locale.toString(v.toDouble(), 'f', 3);
            else
                text = v.toString();
            painter.drawText(QRectF(x, y, kColumns[i].width * px, rowHeight), Qt::AlignLeft, text);
            // Moves on for a null value too, whose cell stays blank, so later columns keep their
            // place.
            x += (kColumns[i].width + 10) * px;
        }
        y += rowHeight;
        ++out.rows;
    }
    painter.end();
    return out;
}

// The same rows to a workbook in constant-memory mode: the titles, then each row, the
// weights and the date with number formats, the weights' sums below.
Outcome peerXlsx(bool server, const RowSources& sources, const QString& file) {
    const QSqlDatabase db = peerConnection(server, sources);
    QSqlQuery q = peerRows(db, server);
    lxw_workbook_options options{};
    // In this mode a row is written out once a later one begins, and cannot be changed afterwards.
    // Hence the strict order below: titles in row 0, the data from row 1 downwards, the sums last.
    options.constant_memory = LXW_TRUE;
    const QByteArray name = QFile::encodeName(file);
    lxw_workbook* book = workbook_new_opt(name.constData(), &options);
    if (!book) throw std::runtime_error("the workbook could not be created");
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* weight = workbook_add_format(book);
    format_set_num_format(weight, "#,##0.000");
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "dd/mm/yyyy");
    for (int i = 0; i < kColumnCount; ++i)
        worksheet_write_string(sheet, 0, lxw_col_t(i), kColumns[i].caption, nullptr);
    Outcome out;
    lxw_row_t row = 1;
    double sums[2] = {0, 0};
    // The same day zero as in dateOf, so an SQLite day count comes back as the number Excel shows
    // as that date: 46371 for 15/12/2026. Server timestamps are turned into the same number.
    const QDate excelEpoch(1899, 12, 30);
    while (q.next()) {
        for (int i = 0; i < kColumnCount; ++i) {
            const QVariant v = q.value(i);
            // The cell stays empty, and a null weight adds nothing to its sum.
            if (v.isNull()) continue;
            const auto col = lxw_col_t(i);
            if (i == kDate) {
                worksheet_write_number(sheet, row, col, double(excelEpoch.daysTo(dateOf(v, server))), date);
            } else if (i >= kFirstWeight && i <= kLastWeight) {
                worksheet_write_number(sheet, row, col, v.toDouble(), weight);
                sums[i - kFirstWeight] += v.toDouble();
            } else if (i == 2 || i == 6) {
                // Sequence and sample total are numbers without a format; only the product's code
                // and description are left for the text branch.
                worksheet_write_number(sheet, row, col, v.toDouble(), nullptr);
            } else {
                worksheet_write_string(sheet, row, col, v.toString().toUtf8().constData(), nullptr);
            }
        }
        ++row;
        ++out.rows;
    }
    // Here row is the first free one: after three lots in rows 1 to 3 the sums go to row 4.
    // Without lots they are zeros right under the titles.
    worksheet_write_number(sheet, row, kFirstWeight, sums[0], weight);
    worksheet_write_number(sheet, row, kLastWeight, sums[1], weight);
    // Closing assembles the file and frees the workbook with its sheet and formats, so none of
    // them may be used after it.
    if (workbook_close(book) != LXW_NO_ERROR) throw std::runtime_error("the workbook could not be written");
    return out;
}

// The same rows as text, ';' between the fields, numbers as the locale writes them.
Outcome peerCsv(bool server, const RowSources& sources, const QString& file) {
    const QSqlDatabase db = peerConnection(server, sources);
    QSqlQuery q = peerRows(db, server);
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) throw std::runtime_error("the CSV file could not be created");
    QTextStream text(&out);
    // The locale supplies the decimal sign and the grouping: 1234.5 becomes 1.234,500 in Brazilian
    // Portuguese. The ';' keeps such a comma from being taken for a field's end.
    const QLocale locale;
    for (int i = 0; i < kColumnCount; ++i)
        text << (i ? ";" : "") << QString::fromUtf8(kColumns[i].caption);
    text << '\n';
    Outcome result;
    while (q.next()) {
        for (int i = 0; i < kColumnCount; ++i) {
            const QVariant v = q.value(i);
            if (i) text << ';';
            // The separator is already out, so a null leaves an empty field and the later ones
            // stay in their columns.
            if (v.isNull()) continue;
            if (i == kDate)
                text << locale.toString(dateOf(v, server), QStringLiteral("dd/MM/yyyy"));
            else if (i >= kFirstWeight && i <= kLastWeight)
                text << locale.toString(v.toDouble(), 'f', 3);
            else
                text << v.toString();
        }
        text << '\n';
        ++result.rows;
    }
    // Text still held by the stream has to reach the file before error() is asked, or a full disk
    // could pass unnoticed.
    text.flush();
    if (out.error() != QFileDevice::NoError) throw std::runtime_error("the CSV file could not be written");
    return result;
}

// Connecting, opening the query, laying out and writing the PDF all fall within the measured time.
// The listing is declared after the grid it was built from, so it is destroyed first.
Outcome projectListing(bool server, const RowSources& sources, const QString& file) {
    ProjectGrid grid(projectConnection(server, sources));
    grid.open();
    TF_Listagem5 listing;
    listing.QRLabel1->text = QStringLiteral("Lotes");
    listing.CriaRelatorio(grid.view);
    listing.saveAsPdf(file);
    return {grid.query.recordCount()};
}

// The listing's preview: laid out, then its last and first pages shown, as a user paging
// through it would.
Outcome projectPreview(bool server, const RowSources& sources) {
    ProjectGrid grid(projectConnection(server, sources));
    grid.open();
    TF_Listagem5 listing;
    listing.QRLabel1->text = QStringLiteral("Lotes");
    listing.CriaRelatorio(grid.view);
    // Stays 0 unless the script meets a PagePreviewDialog with pages, which is how a preview that
    // never appeared is told from one that worked.
    int pages = 0;
    platform::Application::instance().setModalScript([&pages](QWidget& window) {
        if (auto* preview = qobject_cast<report::PagePreviewDialog*>(&window)) {
            report::ReportViewer& viewer = preview->viewer();
            pages = viewer.pageCount();
            viewer.lastPage();
            // Grabbing paints the widget at once, so the cost of drawing the last page, and then
            // the first, is part of the measure.
            viewer.grab();
            viewer.firstPage();
            viewer.grab();
        }
        return 0;
    });
    listing.Preview();
    // The script holds a reference to the local variable pages, so it must not stay set after this
    // function returns.
    platform::Application::instance().setModalScript(nullptr);
    if (pages == 0) throw std::runtime_error("the preview showed no page");
    return {grid.query.recordCount()};
}

// The peer: Qt's print preview over the same laid-out pages, which records every page as it
// opens.
Outcome qtPreview(bool server, const RowSources& sources) {
    ProjectGrid grid(projectConnection(server, sources));
    grid.open();
    TF_Listagem5 listing;
    listing.QRLabel1->text = QStringLiteral("Lotes");
    listing.CriaRelatorio(grid.view);
    // The lambda below keeps a reference to this document, so it is declared before the dialog and
    // outlives it. The grid and the layout are the project's own here; only the preview itself
    // differs from projectPreview.
    const report::Document document = listing.layout();
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer);
    // Connected before show, because the dialog asks for its pages by this signal when it opens.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested,
                     [&document](QPrinter* p) { report::printDocument(document, *p); });
    dialog.show();
    auto* view = dialog.findChild<QPrintPreviewWidget*>();
    if (!view || view->pageCount() == 0) throw std::runtime_error("the preview showed no page");
    // Pages count from 1, so the page count is also the number of the last page.
    view->setCurrentPage(view->pageCount());
    dialog.grab();
    dialog.close();
    return {grid.query.recordCount()};
}

// Serves both XLSX and CSV: the calls are the same, and only the file name's ending differs,
// lotes.xlsx or lotes.csv. The footer sums cover the two weights that peerXlsx adds up by hand.
Outcome projectExport(bool server, const RowSources& sources, const QString& file) {
    ProjectGrid grid(projectConnection(server, sources));
    grid.open();
    grid.view.addFooterSummary(kFirstWeight, platform::SummaryKind::Sum, QStringLiteral("##,###,##0.000"));
    grid.view.addFooterSummary(kLastWeight, platform::SummaryKind::Sum, QStringLiteral("##,###,##0.000"));
    grid.view.setFooterVisible(true);
    platform::exportGrid(grid.view, file);
    return {grid.query.recordCount()};
}

// ---- the measures ---------------------------------------------------------------------------

enum class Work { ListingPdf, Preview, Xlsx, Csv };

struct MeasureKind {
    // Passed to the child on its command line and looked up there by measureNamed, so it must be
    // unique; it is also the key under which the parent gathers the runs.
    const char* id;
    // The table's label and at once the key of a pair: it must be the same, letter for letter, in
    // the project's entry and its peer's.
    const char* row;
    Work work;
    bool server;
    bool project;
};

constexpr MeasureKind kMeasures[] = {
    {"listing-sqlite-project", "listing of 100,000 lots to PDF, SQLite", Work::ListingPdf, false, true},
    {"listing-sqlite-peer", "listing of 100,000 lots to PDF, SQLite", Work::ListingPdf, false, false},
    {"listing-pg-project", "listing of 100,000 lots to PDF, PostgreSQL", Work::ListingPdf, true, true},
    {"listing-pg-peer", "listing of 100,000 lots to PDF, PostgreSQL", Work::ListingPdf, true, false},
    {"preview-sqlite-project", "listing preview of 100,000 lots, SQLite", Work::Preview, false, true},
    {"preview-sqlite-peer", "listing preview of 100,000 lots, SQLite", Work::Preview, false, false},
    {"preview-pg-project", "listing preview of 100,000 lots, PostgreSQL", Work::Preview, true, true},
    {"preview-pg-peer", "listing preview of 100,000 lots, PostgreSQL", Work::Preview, true, false},
    {"xlsx-sqlite-project", "XLSX export of 100,000 lots, SQLite", Work::Xlsx, false, true},
    {"xlsx-sqlite-peer", "XLSX export of 100,000 lots, SQLite", Work::Xlsx, false, false},
    {"xlsx-pg-project", "XLSX export of 100,000 lots, PostgreSQL", Work::Xlsx, true, true},
    {"xlsx-pg-peer", "XLSX export of 100,000 lots, PostgreSQL", Work::Xlsx, true, false},
    {"csv-sqlite-project", "CSV export of 100,000 lots, SQLite", Work::Csv, false, true},
    {"csv-sqlite-peer", "CSV export of 100,000 lots, SQLite", Work::Csv, false, false},
    {"csv-pg-project", "CSV export of 100,000 lots, PostgreSQL", Work::Csv, true, true},
    {"csv-pg-peer", "CSV export of 100,000 lots, PostgreSQL", Work::Csv, true, false},
};

const MeasureKind* measureNamed(const QString& id) {
    for (const MeasureKind& s : kMeasures)
        if (id == QLatin1String(s.id)) return &s;
    return nullptr;
}

struct Figures {
    double ms = 0;
    double peakMb = 0;
    double baseMb = 0; // before the work: Qt, fonts and the connection
    qint64 rows = 0;
};

// Standard output carries only the figures line, while the child's errors go straight to the
// parent's error stream. A child has ten minutes; a timeout or a non-zero exit code ends the whole
// run with an exception.
Figures runChild(const QString& program, const MeasureKind& measure, const RowSources& sources) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {QStringLiteral("--one"), QString::fromLatin1(measure.id), sources.sqliteFile,
                          sources.serverConninfo});
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        throw std::runtime_error(std::string("the measure ") + measure.id + " failed");
    const QStringList parts = QString::fromUtf8(child.readAllStandardOutput()).trimmed().split(u' ');
    if (parts.size() != 5 || parts[0] != QLatin1String("figures"))
        throw std::runtime_error(std::string("the measure ") + measure.id + " gave no figures");
    // Memory comes in kB and is kept in MB: "figures 1234.5 204800 102400 100000" gives 1234.5 ms,
    // a peak of 200 MB, a base of 100 MB and 100,000 rows.
    return {parts[1].toDouble(), parts[2].toDouble() / 1024, parts[3].toDouble() / 1024,
            parts[4].toLongLong()};
}

// Works on a copy, so sorting leaves the caller's order alone. 3, 1, 2 give 2; 4, 1, 3, 2 give (2
// + 3) / 2 = 2.5; an empty list gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace

bool isMeasureChild(int argc, char** argv) {
    return argc > 1 && std::string(argv[1]) == "--one";
}

int runMeasureChild(int argc, char** argv) {
    // Must come before QApplication, which picks its platform plugin when constructed. A platform
    // already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        // Five arguments are needed, the program's name included; the connection string counts as
        // one although it contains blanks. Too few arguments and an unknown measure end in the
        // same usage error.
        const MeasureKind* measure = argc > 4 ? measureNamed(QString::fromLocal8Bit(argv[2])) : nullptr;
        if (!measure) throw std::runtime_error("usage: --one MEASURE SQLITE_FILE CONNINFO");
        const RowSources sources{QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4])};
        // The directory and the file in it are removed when the try block is left, so the size
        // check below has to happen inside it. A preview gets a file name too but writes nothing
        // to it.
        QTemporaryDir dir;
        const QString file = dir.filePath(measure->work == Work::ListingPdf ? QStringLiteral("lotes.pdf")
                                          : measure->work == Work::Xlsx     ? QStringLiteral("lotes.xlsx")
                                                                            : QStringLiteral("lotes.csv"));
        // Qt's fonts and the engines' libraries are loaded before the clock starts, as they
        // are in a running application.
        {
            QPdfWriter warm(dir.filePath(QStringLiteral("warm.pdf")));
            QPainter painter(&warm);
            painter.drawText(QPointF(10, 10), QStringLiteral("Lotes"));
        }
        // Comes after the warm-up so that its peak is forgotten, and before the base is read. The
        // work opens its own connection later, so the growth includes it.
        bench::resetPeak();
        const long base = bench::statusKb("VmRSS");
        QElapsedTimer clock;
        clock.start();
        Outcome out;
        switch (measure->work) {
        case Work::ListingPdf:
            out = measure->project ? projectListing(measure->server, sources, file)
                                   : peerPdf(measure->server, sources, file);
            break;
        case Work::Preview:
            out = measure->project ? projectPreview(measure->server, sources)
                                   : qtPreview(measure->server, sources);
            break;
        case Work::Xlsx:
            out = measure->project ? projectExport(measure->server, sources, file)
                                   : peerXlsx(measure->server, sources, file);
            break;
        case Work::Csv:
            out = measure->project ? projectExport(measure->server, sources, file)
                                   : peerCsv(measure->server, sources, file);
            break;
        }
        // The clock is read first, so reading the memory costs no measured time. The work's
        // objects are gone by now, their destruction timed as well, but VmHWM still holds the
        // highest point they reached.
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        const long peak = bench::statusKb("VmHWM");
        if (measure->work != Work::Preview && QFileInfo(file).size() == 0)
            throw std::runtime_error("nothing was written");
        // The order and the five words are what runChild expects; any other text on standard
        // output would make it reject the result.
        std::printf("figures %.1f %ld %ld %lld\n", ms, peak, base, static_cast<long long>(out.rows));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "peers_bench --one: %s\n", e.what());
        return 1;
    }
    return 0;
}

// The filter is a part of the row text, which both halves of a pair share, so it picks them
// together: "XLSX" selects four measures, an empty one all. rounds must be at least 1, as the
// table takes its row counts from the first run.
void printListingAndExportTable(const QString& program, const RowSources& sources, int rounds,
                                const std::string& only) {
    std::vector<const MeasureKind*> chosen;
    for (const MeasureKind& s : kMeasures)
        if (only.empty() || std::string(s.row).find(only) != std::string::npos) chosen.push_back(&s);
    if (chosen.empty()) return;
    std::map<std::string, std::vector<Figures>> runs;
    // Rounds are the outer loop, so a machine that slows down or warms up during the run affects
    // all measures alike instead of the last ones.
    for (int r = 0; r < rounds; ++r)
        for (const MeasureKind* s : chosen)
            runs[s->id].push_back(runChild(program, *s, sources));

    // The member pointer picks the figure. Each figure has its own median, so the time and the
    // peak shown on one line may come from different rounds.
    const auto med = [&runs](const char* id, double Figures::*field) {
        std::vector<double> v;
        for (const Figures& f : runs[id])
            v.push_back(f.*field);
        return median(v);
    };
    std::printf("\nListing and export, each measure in a process of its own; medians of %d interleaved "
                "rounds\n(peak: the process's peak resident memory; growth: above its size before the "
                "work, with Qt and its fonts loaded)\n\n",
                rounds);
    std::printf("%-44s %7s %10s %10s %8s %10s %10s %10s %10s\n", "measure", "rows", "project ms", "peer ms",
                "p/peer", "proj peak", "proj grow", "peer peak", "peer grow");
    for (const MeasureKind* s : chosen) {
        if (!s->project) continue;
        const MeasureKind* peer = nullptr;
        for (const MeasureKind* o : chosen)
            if (!o->project && std::string(o->row) == s->row) peer = o;
        const double projectMs = med(s->id, &Figures::ms);
        const double peakMb = med(s->id, &Figures::peakMb);
        // The difference of two medians, not the median of each run's growth.
        const double growMb = peakMb - med(s->id, &Figures::baseMb);
        const qint64 rows = runs[s->id].front().rows;
        // Without a partner among the chosen measures the project's figures are still printed,
        // with dashes for the peer.
        if (!peer) {
            std::printf("%-44s %7lld %10.0f %10s %8s %10.1f %10.1f %10s %10s\n", s->row,
                        static_cast<long long>(rows), projectMs, "-", "-", peakMb, growMb, "-", "-");
            continue;
        }
        const double peerMs = med(peer->id, &Figures::ms);
        const double peerPeak = med(peer->id, &Figures::peakMb);
        const double peerGrow = peerPeak - med(peer->id, &Figures::baseMb);
        // The ratio is project over peer: 1200 ms against 1000 ms prints 1.20, and below 1 the
        // project is faster. Differing row counts are marked at the line's end, since the times
        // then do not compare.
        std::printf("%-44s %7lld %10.0f %10.0f %8.2f %10.1f %10.1f %10.1f %10.1f%s\n", s->row,
                    static_cast<long long>(rows), projectMs, peerMs, projectMs / peerMs, peakMb, growMb,
                    peerPeak, peerGrow,
                    runs[peer->id].front().rows == rows ? "" : "  (peer read other rows)");
    }
    // The targets are only printed for the reader; nothing here compares the figures with them or
    // fails the run.
    std::printf("Targets: listing ≤ 1.2 × the peer's time and ≤ 100 MB peak; export ≤ 40 MB peak.\n"
                "The preview's peer is Qt's print preview over the same laid-out pages.\n");
}

} // namespace peers
