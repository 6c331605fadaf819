// Pagination alone, on the page list: no painter involved.
#include "ReportTestSupport.h"
#include "support/GuiTestEnvironment.h"

#include "platform/ui/DisplayFormat.h"
#include "platform/report/Report.h"
#include "platform/report/ReportLayout.h"
#include "platform/ui/Application.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

using namespace report;
using namespace reporttest;

namespace {

constexpr double kBodyTop = 35;    // margin 10 + page header 20 + column header 5
constexpr double kFooterTop = 277; // 297 − margin 10 − footer 10

class ReportLayoutTest : public ::testing::Test {
protected:
    Document run(const std::vector<Sample>& rows, bool grouped = true) {
        query = sampleQuery(db, rows);
        buildSampleReport(report, query.get());
        if (grouped) report.groupField = QStringLiteral("GRUPO");
        return layoutReport(report);
    }

    dbtest::MemoryDatabase db;
    std::unique_ptr<dbaccess::Query> query;
    Report report;
};

struct PagingCase {
    int rows;
    int pages;
    int lastRowPage;
    double lastRowTop;
};

class ReportPagingTest : public ReportLayoutTest, public ::testing::WithParamInterface<PagingCase> {};

// Without groups 48 rows of 5 mm fill the body; the summary follows the last row or
// opens the next page when it does not fit.
TEST_P(ReportPagingTest, RowsFillPagesAndFootersStayClear) {
    const PagingCase c = GetParam();
    const Document doc = run(rowsOfGroup(0, c.rows), false);
    ASSERT_EQ(int(doc.pages.size()), c.pages);
    const Placed last = only(doc, QStringLiteral("E%1").arg(c.rows, 3, 10, QLatin1Char('0')));
    EXPECT_EQ(last.page, c.lastRowPage);
    EXPECT_NEAR(last.rect.top(), c.lastRowTop, 1e-6);
    const Placed total = only(doc, QStringLiteral("TOTAL"));
    EXPECT_EQ(total.page, c.pages);
    // The total counts every row once, also the rows next to a page break.
    const QString weight = platform::formatFloat(QStringLiteral("#,0.000"), c.rows * 1.5, *report.locale);
    const auto sums = findText(doc, weight);
    EXPECT_TRUE(std::any_of(sums.begin(), sums.end(), [&](const Placed& p) {
        return p.page == c.pages && std::abs(p.rect.top() - total.rect.top()) < 1e-6;
    })) << weight.toStdString();
    EXPECT_LE(total.rect.bottom(), kFooterTop + 1e-6);
    for (const auto& page : doc.pages) {
        const Placed footer = findText(doc, QStringLiteral("%1 / %2").arg(page.number).arg(c.pages)).at(0);
        EXPECT_EQ(footer.page, page.number);
        EXPECT_NEAR(footer.rect.top(), kFooterTop + 2, 1e-6);
        // Nothing above the footer reaches into it.
        for (const auto& item : page.items)
            if (item.rect.top() < kFooterTop - 1e-6) {
                EXPECT_LE(item.rect.bottom(), kFooterTop + 1e-6) << item.text.toStdString();
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ReportPagingTest,
                         ::testing::Values(PagingCase{1, 1, 1, kBodyTop},
                                           PagingCase{47, 1, 1, kBodyTop + 46 * 5},
                                           // 48 rows fill page 1; the summary needs a page of its own.
                                           PagingCase{48, 2, 1, kBodyTop + 47 * 5},
                                           PagingCase{49, 2, 2, kBodyTop},
                                           PagingCase{100, 3, 3, kBodyTop + 3 * 5}));

TEST_F(ReportLayoutTest, GroupThatWouldSplitMovesWholeToTheNextPage) {
    // Group 0: 40 rows and its footer end at 240 mm; group 1 needs 10 rows and a footer (55 mm).
    auto rows = rowsOfGroup(0, 40);
    for (auto& s : rowsOfGroup(1, 10, 41))
        rows.push_back(s);
    const Document doc = run(rows);
    ASSERT_EQ(doc.pages.size(), 2u);
    const Placed first = only(doc, QStringLiteral("E041"));
    EXPECT_EQ(first.page, 2);
    EXPECT_NEAR(first.rect.top(), kBodyTop, 1e-6);
    // Group sums and the total count each row once, though group 1 was laid out twice.
    EXPECT_EQ(only(doc, QStringLiteral("60,000")).page, 1); // 40 × 1.5
    EXPECT_EQ(only(doc, QStringLiteral("15,000")).page, 2); // 10 × 1.5
    const Placed total = only(doc, QStringLiteral("75,000"));
    EXPECT_EQ(total.page, 2);
    // The summary follows the last group footer directly.
    EXPECT_NEAR(total.rect.top(), kBodyTop + 10 * 5 + 5 + 1, 1e-6);
    EXPECT_EQ(only(doc, QStringLiteral("50")).page, 2); // pieces overall
}

TEST_F(ReportLayoutTest, WithoutKeepTogetherAGroupSplitsAtThePageEnd) {
    auto rows = rowsOfGroup(0, 40);
    for (auto& s : rowsOfGroup(1, 10, 41))
        rows.push_back(s);
    report.groupKeepTogether = false;
    const Document doc = run(rows);
    EXPECT_EQ(only(doc, QStringLiteral("E041")).page, 1);
    EXPECT_NEAR(only(doc, QStringLiteral("E041")).rect.top(), kBodyTop + 40 * 5 + 5, 1e-6);
    EXPECT_EQ(only(doc, QStringLiteral("E050")).page, 2);
    EXPECT_EQ(only(doc, QStringLiteral("15,000")).page, 2);
    EXPECT_EQ(only(doc, QStringLiteral("75,000")).page, 2);
}

TEST_F(ReportLayoutTest, GroupLongerThanAPageMovesOnceThenBreaks) {
    auto rows = rowsOfGroup(0, 10);
    for (auto& s : rowsOfGroup(1, 60, 11))
        rows.push_back(s);
    const Document doc = run(rows);
    // Moved off page 1, then split after 48 rows on page 2.
    EXPECT_EQ(only(doc, QStringLiteral("E011")).page, 2);
    EXPECT_EQ(only(doc, QStringLiteral("E058")).page, 2);
    EXPECT_EQ(only(doc, QStringLiteral("E059")).page, 3);
    EXPECT_EQ(only(doc, QStringLiteral("90,000")).page, 3);  // 60 × 1.5
    EXPECT_EQ(only(doc, QStringLiteral("105,000")).page, 3); // 70 × 1.5, every row once
}

// Laid out page by page, a report gives the very pages it gives laid out whole, "page N of
// M" included (counted in a first pass), also where a group moves back off a page.
TEST_F(ReportLayoutTest, PageByPageGivesThePagesOfTheWholeLayout) {
    struct Case {
        const char* name;
        std::vector<Sample> rows;
        bool grouped;
    };
    auto moved = rowsOfGroup(0, 40);
    for (auto& s : rowsOfGroup(1, 10, 41))
        moved.push_back(s);
    auto longGroup = rowsOfGroup(0, 10);
    for (auto& s : rowsOfGroup(1, 60, 11))
        longGroup.push_back(s);
    const Case cases[] = {
        {"plain rows over three pages", rowsOfGroup(0, 120), false},
        {"a group moved to the next page", moved, true},
        {"a group longer than a page", longGroup, true},
        {"no rows", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dbtest::MemoryDatabase caseDb;
        const auto caseQuery = sampleQuery(caseDb, c.rows);
        Report fresh;
        buildSampleReport(fresh, caseQuery.get());
        fresh.printWhenEmpty = true;
        if (c.grouped) fresh.groupField = QStringLiteral("GRUPO");
        fresh.printDateTime = QDateTime(QDate(2024, 12, 13), QTime(10, 30));
        if (!c.rows.empty()) caseQuery->moveTo(3);
        const int recNo = caseQuery->recNo();
        const Document whole = layoutReport(fresh);
        std::vector<Page> streamed;
        const int count = layoutReport(fresh, [&](Page&& page) { streamed.push_back(std::move(page)); });
        EXPECT_EQ(caseQuery->recNo(), recNo);
        ASSERT_EQ(count, int(whole.pages.size()));
        ASSERT_EQ(streamed.size(), whole.pages.size());
        for (std::size_t p = 0; p < streamed.size(); ++p) {
            const Page& a = whole.pages[p];
            const Page& b = streamed[p];
            EXPECT_EQ(b.number, a.number);
            ASSERT_EQ(b.items.size(), a.items.size()) << "page " << a.number;
            for (std::size_t i = 0; i < a.items.size(); ++i) {
                const DrawItem& x = a.items[i];
                const DrawItem& y = b.items[i];
                EXPECT_EQ(y.kind, x.kind);
                EXPECT_EQ(y.text, x.text) << "page " << a.number << " item " << i;
                EXPECT_EQ(y.rect, x.rect);
                if (x.kind == DrawItem::Kind::Text) {
                    EXPECT_EQ(b.fonts->at(std::size_t(y.font)), a.fonts->at(std::size_t(x.font)));
                }
            }
        }
    }
}

TEST_F(ReportLayoutTest, GroupHeaderWithHeightZeroPrintsNothing) {
    auto rows = rowsOfGroup(0, 2);
    for (auto& s : rowsOfGroup(1, 2, 3))
        rows.push_back(s);
    query = sampleQuery(db, rows);
    buildSampleReport(report, query.get());
    report.groupField = QStringLiteral("GRUPO");
    Band& header = report.band(BandKind::GroupHeader);
    header.add(Element::label(QStringLiteral("gTitulo"), QStringLiteral("Encerramento"), {0, 0, 60, 5}));
    header.beforePrint = [this](Band& band) {
        band.height = query->fieldByName(QStringLiteral("GRUPO")).asInteger() == 1 ? 5.5 : 0;
    };
    const Document doc = layoutReport(report);
    EXPECT_NEAR(only(doc, QStringLiteral("E001")).rect.top(), kBodyTop, 1e-6);
    const Placed title = only(doc, QStringLiteral("Encerramento"));
    // Group 0: two rows and a footer (15 mm); then the header of group 1.
    EXPECT_NEAR(title.rect.top(), kBodyTop + 15, 1e-6);
    EXPECT_NEAR(only(doc, QStringLiteral("E003")).rect.top(), kBodyTop + 15 + 5.5, 1e-6);
    // The data set is left on the record it was on.
    EXPECT_EQ(query->recNo(), 1);
}

TEST_F(ReportLayoutTest, MemoGrowsTheDetailBandKeepingEmptyLines) {
    std::vector<Sample> rows = rowsOfGroup(0, 2);
    rows[0].note =
        QStringLiteral("primeira linha\n\nterceira ") + QString(QStringLiteral("palavra ")).repeated(30);
    query = sampleQuery(db, rows);
    buildSampleReport(report, query.get());
    report.band(BandKind::Detail)
        .add(Element::memo(QStringLiteral("mNota"), QStringLiteral("NOTA"), {100, 0, 60, 5}));
    const Document doc = layoutReport(report);
    const Placed first = only(doc, QStringLiteral("primeira linha"));
    std::vector<Placed> lines;
    for (const auto& item : doc.pages[0].items)
        if (item.rect.left() > 109 && item.rect.left() < 111) lines.push_back({1, item.rect});
    ASSERT_GE(lines.size(), 4u); // first line, (empty line), third and at least one more
    const double step = lines[1].rect.top() - lines[0].rect.top();
    // The empty second line keeps its place: the third paragraph starts two steps down.
    EXPECT_NEAR(step, 2 * lines[0].rect.height(), 1e-6);
    for (const auto& line : lines)
        EXPECT_LE(line.rect.width(), 60 + 1e-6);
    const double memoBottom = lines.back().rect.bottom();
    EXPECT_GT(memoBottom, first.rect.top() + 5);
    // The next row starts right under the grown band.
    EXPECT_NEAR(only(doc, QStringLiteral("E002")).rect.top(), memoBottom, 1e-6);

    // A set line step, in the report's units.
    report.units = Units::Inches;
    for (const auto& band : {BandKind::PageHeader, BandKind::ColumnHeader, BandKind::Detail,
                             BandKind::GroupFooter, BandKind::Summary, BandKind::PageFooter})
        report.band(band).height /= 25.4;
    for (int k = 0; k < 7; ++k)
        if (Band* band = report.findBand(BandKind(k)))
            for (const auto& e : band->elements())
                e->geometry = QRectF(e->geometry.topLeft() / 25.4, e->geometry.size() / 25.4);
    report.band(BandKind::Detail).find(QStringLiteral("mNota"))->lineHeight = 3.7 / 25.4;
    const Document inches = layoutReport(report);
    const Placed firstLine = only(inches, QStringLiteral("primeira linha"));
    EXPECT_NEAR(firstLine.rect.top(), first.rect.top(), 1e-6);
    EXPECT_NEAR(firstLine.rect.height(), 3.7, 1e-6);
    EXPECT_NEAR(only(inches, QStringLiteral("E002")).rect.top() - kBodyTop, 3.7 * double(lines.size() + 1),
                1e-6);
}

TEST_F(ReportLayoutTest, LandscapeWidensPageAndBands) {
    query = sampleQuery(db, rowsOfGroup(0, 40));
    buildSampleReport(report, query.get());
    const double portraitWidth = report.printableWidth();
    report.setOrientation(Orientation::Landscape);
    EXPECT_NEAR(report.printableWidth() - portraitWidth, 87, 1e-6);
    const Document doc = layoutReport(report);
    // 40 rows no longer fit in 210 mm: 210 − 10 − 10 − 25 − 10 = 155 mm of body, 31 rows.
    ASSERT_EQ(doc.pages.size(), 2u);
    EXPECT_EQ(doc.pages[0].orientation, Orientation::Landscape);
    EXPECT_EQ(doc.pages[0].sizeMm, QSizeF(297, 210));
    EXPECT_EQ(only(doc, QStringLiteral("E031")).page, 1);
    EXPECT_EQ(only(doc, QStringLiteral("E032")).page, 2);
    for (const auto& item : doc.pages[0].items)
        if (item.kind == DrawItem::Kind::Line) {
            EXPECT_NEAR(item.rect.width(), 277, 1e-6);
        }
    EXPECT_NEAR(findText(doc, QStringLiteral("1 / 2")).at(0).rect.top(), 210 - 10 - 10 + 2, 1e-6);
}

TEST_F(ReportLayoutTest, EmptyDataSetWithAndWithoutPrintWhenEmpty) {
    query = sampleQuery(db, {});
    buildSampleReport(report, query.get());
    Document doc = layoutReport(report);
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_TRUE(doc.pages[0].items.empty());

    report.printWhenEmpty = true;
    doc = layoutReport(report);
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(only(doc, QStringLiteral("Relatório de Amostras")).page, 1);
    EXPECT_NEAR(only(doc, QStringLiteral("Etiqueta")).rect.top(), 30, 1e-6);
    EXPECT_NEAR(only(doc, QStringLiteral("1 / 1")).rect.top(), kFooterTop + 2, 1e-6);
    EXPECT_EQ(only(doc, QStringLiteral("13/12/2024")).page, 1);

    // No data set at all counts as empty.
    report.dataSet = nullptr;
    EXPECT_EQ(layoutReport(report).pages.size(), 1u);
}

struct HeaderFooterCase {
    bool headerOnFirst;
    bool footerOnLast;
    std::vector<int> headerPages;
    std::vector<int> footerPages;
};

class ReportHeaderFooterTest : public ReportLayoutTest,
                               public ::testing::WithParamInterface<HeaderFooterCase> {};

TEST_P(ReportHeaderFooterTest, FirstAndLastPageOptions) {
    const HeaderFooterCase c = GetParam();
    query = sampleQuery(db, rowsOfGroup(0, 60));
    buildSampleReport(report, query.get());
    report.pageHeaderOnFirstPage = c.headerOnFirst;
    report.pageFooterOnLastPage = c.footerOnLast;
    const Document doc = layoutReport(report);
    ASSERT_EQ(doc.pages.size(), 2u);
    std::vector<int> headers, footers;
    for (const auto& p : findText(doc, QStringLiteral("Relatório de Amostras")))
        headers.push_back(p.page);
    for (const auto& p : findText(doc, QStringLiteral("Página")))
        footers.push_back(p.page);
    EXPECT_EQ(headers, c.headerPages);
    EXPECT_EQ(footers, c.footerPages);
    // Without the page header the column header opens the first page.
    EXPECT_NEAR(findText(doc, QStringLiteral("Etiqueta")).at(0).rect.top(), c.headerOnFirst ? 30 : 10, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Options, ReportHeaderFooterTest,
                         ::testing::Values(HeaderFooterCase{true, true, {1, 2}, {1, 2}},
                                           HeaderFooterCase{false, true, {2}, {1, 2}},
                                           HeaderFooterCase{true, false, {1, 2}, {1}}));

TEST_F(ReportLayoutTest, PrintDateComesFromTheApplicationClock) {
    query = sampleQuery(db, rowsOfGroup(0, 1));
    buildSampleReport(report, query.get());
    report.printDateTime.reset();
    platform::Application::instance().setClock(
        [] { return dbaccess::DateTime::fromDate(2025, 2, 28, 17, 5); });
    const Document doc = layoutReport(report);
    platform::Application::instance().setClock(nullptr);
    EXPECT_EQ(only(doc, QStringLiteral("28/02/2025")).page, 1);
}

TEST_F(ReportLayoutTest, PixelUnitsBandBackgroundsImagesAndRightAnchoredElements) {
    query = sampleQuery(db, rowsOfGroup(0, 1));
    Report px;
    px.units = Units::Pixels;
    px.dataSet = query.get();
    Band& header = px.band(BandKind::PageHeader);
    header.height = 66;
    header.background = Qt::lightGray;
    QImage logo(153, 74, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    header.add(Element::image(QStringLiteral("QRImage1"), logo, {4, 2, 145, 61}));
    Element title = Element::label(QStringLiteral("QRLabel1"), QStringLiteral("Título"), {0, 40, 157, 23});
    title.alignToBandRight = true;
    title.alignment = Qt::AlignRight;
    header.add(title);
    Band& detail = px.band(BandKind::Detail);
    detail.height = 17;
    detail.add(Element::dataText(QStringLiteral("d"), QStringLiteral("ETIQUETA"), {96, 0, 96, 17}));
    const double mmPerPx = 25.4 / 96;
    for (Orientation o : {Orientation::Portrait, Orientation::Landscape}) {
        px.setOrientation(o);
        const Document doc = layoutReport(px);
        const Page& page = doc.pages.at(0);
        const double right = page.sizeMm.width() - 10;
        // The band's fill spans the band, under its elements.
        ASSERT_FALSE(page.items.empty());
        EXPECT_EQ(page.items[0].kind, DrawItem::Kind::Fill);
        EXPECT_EQ(page.items[0].rect, QRectF(10, 10, right - 10, 66 * mmPerPx));
        const auto image = std::find_if(page.items.begin(), page.items.end(),
                                        [](const DrawItem& i) { return i.kind == DrawItem::Kind::Image; });
        ASSERT_NE(image, page.items.end());
        EXPECT_NEAR(image->rect.left(), 10 + 4 * mmPerPx, 1e-9);
        EXPECT_NEAR(image->rect.height(), 61 * mmPerPx, 1e-9);
        EXPECT_NEAR(only(doc, QStringLiteral("Título")).rect.right(), right, 1e-9);
        const Placed row = only(doc, QStringLiteral("E001"));
        EXPECT_NEAR(row.rect.left(), 10 + 25.4, 1e-9);
        EXPECT_NEAR(row.rect.top(), 10 + 66 * mmPerPx, 1e-9);
    }
}

// A printed value is never silently shorter than its data: a text too wide for its frame is
// drawn smaller; then on two lines where the frame is high enough; only then cut with an
// ellipsis. Text that fits keeps its font.
TEST_F(ReportLayoutTest, AValueTooWideForItsFrameShrinksWrapsOrShowsItIsCut) {
    const QString lot = QStringLiteral("20261215-1091-0012");
    const QString words = QStringLiteral("LOTE DE PRODUCAO 4711 SEQUENCIA 000012");
    query = sampleQuery(db, {{0, lot, 1, 1}, {0, words, 1, 1}, {0, QStringLiteral("E1"), 1, 1}});
    Report r;
    r.units = Units::Pixels;
    r.dataSet = query.get();
    Band& detail = r.band(BandKind::Detail);
    detail.height = 40;
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    const auto frame = [&](const char* name, double width, double height) {
        Element e =
            Element::dataText(QString::fromLatin1(name), QStringLiteral("ETIQUETA"), {0, 0, width, height});
        e.font = font;
        return e;
    };
    // The same values in frames from roomy to hopeless.
    detail.add(frame("roomy", 400, 14));
    Element tight = frame("tight", 84, 14); // a few characters short at full size
    tight.geometry.moveLeft(410);
    detail.add(tight);
    Element twoLines = frame("two", 120, 30);
    twoLines.geometry.moveLeft(500);
    detail.add(twoLines);
    Element oneLine = frame("one", 40, 14);
    oneLine.geometry.moveLeft(630);
    detail.add(oneLine);
    const Document doc = layoutReport(r);
    const Page& page = doc.pages.at(0);
    const double mmPerPx = 25.4 / 96;
    // The texts of each frame, per row, in order (a wrapped value gives two items).
    std::map<std::pair<int, int>, QStringList> printed; // (frame left in px, row top) -> lines
    std::map<std::pair<int, int>, int> fonts;
    for (const DrawItem& item : page.items) {
        if (item.kind != DrawItem::Kind::Text) continue;
        const int left = int(std::lround((item.rect.left() - 10) / mmPerPx));
        const int row = int((item.rect.top() - 10) / (40 * mmPerPx));
        printed[{left, row}] << item.text;
        fonts[{left, row}] = item.font;
    }
    const QStringList values = {lot, words, QStringLiteral("E1")};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(values[row].toStdString());
        EXPECT_EQ(printed[std::make_pair(0, row)].join(QLatin1Char(' ')), values[row]);
        EXPECT_EQ(printed[std::make_pair(500, row)].join(QLatin1Char(' ')), values[row]);
        // Wherever a value could not be kept whole, the cut shows.
        for (int left : {410, 630}) {
            const QString text = printed[std::make_pair(left, row)].join(QLatin1Char(' '));
            EXPECT_TRUE(text == values[row] ||
                        (text.endsWith(QChar(0x2026)) && values[row].startsWith(text.chopped(1))))
                << text.toStdString();
        }
    }
    EXPECT_EQ(printed[std::make_pair(410, 0)].join(QLatin1Char(' ')), lot);
    // The lot number keeps one line at a smaller size; the words take two lines in the high frame.
    EXPECT_EQ(printed[std::make_pair(410, 0)].size(), 1);
    const QFont& shrunk = (*page.fonts)[std::size_t(fonts[std::make_pair(410, 0)])];
    EXPECT_LT(shrunk.pointSizeF(), 8.0);
    EXPECT_GE(shrunk.pointSizeF(), 8.0 * 0.7 - 0.01);
    EXPECT_EQ(printed[std::make_pair(500, 1)].size(), 2);
    EXPECT_EQ((*page.fonts)[std::size_t(fonts[std::make_pair(0, 0)])].pointSizeF(), 8.0);
}

TEST(ReportBandTest, AddElementPlacesTenPixelsAfterTheRightmost) {
    Report report;
    report.units = Units::Pixels;
    Band& band = report.band(BandKind::ColumnHeader);
    band.height = 20;
    Element& a = band.addElement(Element::label(QStringLiteral("a"), QStringLiteral("A"), {500, 3, 80, 17}));
    EXPECT_EQ(a.geometry, QRectF(0, 3, 80, 17));
    Element& b = band.addElement(Element::label(QStringLiteral("b"), QStringLiteral("B"), {0, 3, 120, 17}));
    EXPECT_EQ(b.geometry, QRectF(90, 3, 120, 17));
    EXPECT_TRUE(band.remove(&b));
    EXPECT_EQ(band.addElement(Element::label(QStringLiteral("c"), QStringLiteral("C"), {0, 0, 5, 17}))
                  .geometry.left(),
              90);

    // In millimetres the gap is still 10 screen pixels.
    Report mm;
    Band& detail = mm.band(BandKind::Detail);
    detail.addElement(Element::label(QStringLiteral("a"), QString(), {0, 0, 20, 4}));
    EXPECT_NEAR(
        detail.addElement(Element::label(QStringLiteral("b"), QString(), {0, 0, 20, 4})).geometry.left(),
        20 + 10 * 25.4 / 96, 1e-9);
    // Portrait A4 with 10 mm margins in pixels: 190 mm.
    EXPECT_NEAR(band.width(), 190 / 25.4 * 96, 1e-9);
}

} // namespace
