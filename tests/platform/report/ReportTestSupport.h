/*
 * Supplies the data, the report and the lookups that report tests work with. sampleQuery fills a
 * table and hands back an open query, which buildSampleReport sets as the data set of a caller's
 * Report; the report gets a plain pointer, so the query must outlive its use. Results can then be
 * checked on two levels: findText and only search the laid-out document, while readPdf runs an
 * external program over a finished file. A failed check inside these helpers marks the test as
 * failed and still returns a value.
 */
#pragma once
// Shared by the report tests: a table of samples in a database in memory, a small banded
// report over it, lookups in a laid-out document and words read back from a PDF with
// pdftotext -bbox-layout (positions converted to millimetres).
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/report/ReportLayout.h"
#include "support/MemoryDatabase.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace reporttest {

// A PDF point is 1/72 inch and an inch is 25.4 mm, so one point is about 0.3528 mm: a page 842
// points high comes out at about 297 mm.
constexpr double kPtToMm = 25.4 / 72.0;

// rowsOfGroup fills this by position, so the order of the fields matters. A row without a note
// carries a null QString.
struct Sample {
    int group;
    QString label;
    double pieces;
    double weight;
    QString note = {};
};

// Rows of TESTE_AMOSTRA in insertion order (column ORDEM).
inline std::unique_ptr<dbaccess::Query> sampleQuery(dbtest::MemoryDatabase& db,
                                                    const std::vector<Sample>& rows) {
    // No drop comes before the create, so call this once for each database.
    db.exec(QStringLiteral("create table teste_amostra (ordem integer, grupo integer, etiqueta varchar2(20), "
                           "pecas number, peso number, nota varchar2(2000))"));
    int order = 0;
    for (const Sample& s : rows) {
        auto q = db.query(QStringLiteral("insert into teste_amostra values (:o, :g, :e, :p, :w, :n)"));
        // Numbers the rows from 1. The select below sorts by this column, so the rows come back in
        // the order of the vector.
        q->paramByName(QStringLiteral("o")).setValue(++order);
        q->paramByName(QStringLiteral("g")).setValue(s.group);
        q->paramByName(QStringLiteral("e")).setValue(s.label);
        q->paramByName(QStringLiteral("p")).setValue(s.pieces);
        q->paramByName(QStringLiteral("w")).setValue(s.weight);
        q->paramByName(QStringLiteral("n")).setValue(s.note);
        q->execSQL();
    }
    auto q = db.query(QStringLiteral("select * from teste_amostra order by ordem"));
    q->open();
    return q;
}

// n rows "E001", "E002", ... of one group, one piece and 1.5 kg each.
inline std::vector<Sample> rowsOfGroup(int group, int n, int firstNumber = 1) {
    std::vector<Sample> rows;
    // Zeros pad the number to three digits: firstNumber 1 and i 48 give "E049". From 1000 on the
    // label grows by a digit, and n of 0 gives no rows.
    for (int i = 0; i < n; ++i)
        rows.push_back({group, QStringLiteral("E%1").arg(firstNumber + i, 3, 10, QLatin1Char('0')), 1, 1.5});
    return rows;
}

// A4 portrait, 10 mm margins, in millimetres: page header 20, column header 5, detail 5,
// group footer 5 with sums, summary 6 with sums, page footer 10 with "Página N de M".
// The body runs from 35 to 277 mm: 48 detail rows fit on a page.
inline void buildSampleReport(report::Report& r, dbaccess::Query* data) {
    using namespace report;
    r.title = QStringLiteral("Amostras");
    // Locale and print time are fixed here, so neither is left to the machine the tests run on.
    r.locale = QLocale(QLocale::Portuguese, QLocale::Brazil);
    r.printDateTime = QDateTime(QDate(2024, 12, 13), QTime(10, 30));
    r.dataSet = data;
    // The body starts at 10 + 20 + 5 = 35 mm and ends at 297 - 10 - 10 = 277 mm. Of these 242 mm,
    // 48 rows of 5 mm use 240. A change to a margin or to one of these band heights moves the page
    // breaks and the positions the tests expect.
    r.page.marginsMm = QMarginsF(10, 10, 10, 10);
    Band& header = r.band(BandKind::PageHeader);
    header.height = 20;
    header.add(
        Element::label(QStringLiteral("titulo"), QStringLiteral("Relatório de Amostras"), {0, 5, 120, 8}));
    // The rectangle gives the position, 19 mm down, but has no length of its own; that is left to
    // fullWidth.
    Element rule = Element::line(QStringLiteral("regua"), {0, 19, 0, 0});
    rule.fullWidth = true;
    header.add(rule);
    Band& columns = r.band(BandKind::ColumnHeader);
    columns.height = 5;
    columns.add(Element::label(QStringLiteral("cEtiqueta"), QStringLiteral("Etiqueta"), {0, 0, 30, 5}));
    Band& detail = r.band(BandKind::Detail);
    detail.height = 5;
    detail.add(Element::dataText(QStringLiteral("dEtiqueta"), QStringLiteral("ETIQUETA"), {0, 0, 30, 5}));
    // The weight keeps x 40, width 30, right alignment and number format in the detail, group
    // footer and summary, so a sum ends at the same right edge as the values above it. Change the
    // three together.
    Element weight = Element::dataText(QStringLiteral("dPeso"), QStringLiteral("PESO"), {40, 0, 30, 5});
    weight.alignment = Qt::AlignRight;
    weight.displayFormat = QStringLiteral("#,0.000;(#,0.000)");
    detail.add(weight);
    Band& groupFooter = r.band(BandKind::GroupFooter);
    groupFooter.height = 5;
    Element groupSum = Element::sum(QStringLiteral("sGrupoPeso"), QStringLiteral("PESO"), {40, 0, 30, 5});
    groupSum.alignment = Qt::AlignRight;
    groupSum.displayFormat = QStringLiteral("#,0.000;(#,0.000)");
    groupFooter.add(groupSum);
    Element groupPieces =
        Element::sum(QStringLiteral("sGrupoPecas"), QStringLiteral("PECAS"), {80, 0, 20, 5});
    groupFooter.add(groupPieces);
    Band& summary = r.band(BandKind::Summary);
    // The elements start 1 mm down and are 5 mm high, which exactly fills the 6 mm.
    summary.height = 6;
    summary.add(Element::label(QStringLiteral("lTotal"), QStringLiteral("TOTAL"), {0, 1, 20, 5}));
    Element total = Element::sum(QStringLiteral("sTotalPeso"), QStringLiteral("PESO"), {40, 1, 30, 5});
    total.alignment = Qt::AlignRight;
    total.displayFormat = QStringLiteral("#,0.000;(#,0.000)");
    summary.add(total);
    summary.add(Element::sum(QStringLiteral("sTotalPecas"), QStringLiteral("PECAS"), {80, 1, 20, 5}));
    Band& footer = r.band(BandKind::PageFooter);
    footer.height = 10;
    // The word and the numbers are two elements, 1 mm apart, so a search for exact text has to ask
    // for them separately.
    footer.add(Element::label(QStringLiteral("lPagina"), QStringLiteral("Página"), {150, 2, 15, 5}));
    footer.add(Element::systemVariable(QStringLiteral("vPagina"), SystemVariable::PageNofM, {166, 2, 20, 5}));
    footer.add(Element::systemVariable(QStringLiteral("vData"), SystemVariable::PrintDate, {0, 2, 40, 5}));
}

struct Placed {
    int page; // 1-based
    QRectF rect;
};

// Every place where a text item reads exactly `text`.
inline std::vector<Placed> findText(const report::Document& doc, const QString& text) {
    // Matches come in page order, then in item order within the page. The whole text has to match,
    // case included.
    std::vector<Placed> out;
    for (const auto& page : doc.pages)
        for (const auto& item : page.items)
            if (item.kind == report::DrawItem::Kind::Text && item.text == text)
                out.push_back({page.number, item.rect});
    return out;
}

// For a text that must occur once. Any other count fails the test without stopping it: the caller
// gets the first match, or page 0 and an empty rectangle when there is none.
inline Placed only(const report::Document& doc, const QString& text) {
    const auto found = findText(doc, text);
    EXPECT_EQ(found.size(), 1u) << "text " << text.toStdString();
    return found.empty() ? Placed{0, {}} : found.front();
}

struct PdfWord {
    int page; // 1-based
    QString text;
    QRectF rect; // mm from the paper's top left
};

struct PdfPage {
    QSizeF sizeMm;
};

struct PdfContent {
    std::vector<PdfPage> pages;
    std::vector<PdfWord> words;

    // Gives an empty vector when nothing matches, so take the first hit with at(0), which throws,
    // rather than with front().
    std::vector<PdfWord> find(const QString& text) const {
        std::vector<PdfWord> out;
        for (const auto& w : words)
            if (w.text == text) out.push_back(w);
        return out;
    }
};

inline PdfContent readPdf(const QString& fileName) {
    QProcess process;
    // The last argument, "-", sends the result to standard output instead of a file.
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-bbox-layout"), fileName, QStringLiteral("-")});
    // Waits up to 30 seconds. On a timeout or a failed start the test is marked as failed, and
    // reading goes on with whatever output there is, perhaps none.
    EXPECT_TRUE(process.waitForFinished(30000));
    PdfContent content;
    QXmlStreamReader xml(process.readAllStandardOutput());
    // atEnd is also true after an XML error, so empty or broken output ends the loop with what was
    // read so far.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const auto a = xml.attributes();
        if (xml.name() == QLatin1String("page")) {
            // Stored at the start tag, before the page's words, so that pages.size() is the number
            // of the page being read.
            content.pages.push_back({QSizeF(a.value(QLatin1String("width")).toDouble() * kPtToMm,
                                            a.value(QLatin1String("height")).toDouble() * kPtToMm)});
        } else if (xml.name() == QLatin1String("word")) {
            const double x0 = a.value(QLatin1String("xMin")).toDouble() * kPtToMm;
            const double y0 = a.value(QLatin1String("yMin")).toDouble() * kPtToMm;
            const double x1 = a.value(QLatin1String("xMax")).toDouble() * kPtToMm;
            const double y1 = a.value(QLatin1String("yMax")).toDouble() * kPtToMm;
            // readElementText moves the reader on to the word's end tag, so the coordinates had to
            // be taken first. A word from 28.35 to 56.7 points gets left 10 and width 10 mm,
            // rounded.
            content.words.push_back(
                {int(content.pages.size()), xml.readElementText(), QRectF(x0, y0, x1 - x0, y1 - y0)});
        }
    }
    return content;
}

} // namespace reporttest
