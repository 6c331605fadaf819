// Reports written to PDF and read back with pdftotext: texts, positions and page sizes.
#include "ReportTestSupport.h"

#include "platform/report/ReportPainter.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace report;
using namespace reporttest;

namespace {

// Lays out sample reports, writes them as PDF files and reads them back, so that the checks rest
// on the words, positions and page sizes found in the file. Most tests fill `query`, hand it to
// `buildSampleReport`, then adjust `report`, and pass the result of `layoutReport` to `render`.
// Options must therefore be set after the build and before the layout. The mixed orientation test
// skips the layout and builds its pages by hand. `report` works on the raw pointer of `query`, so
// `query` has to stay alive until the layout is done.
class ReportPdfTest : public ::testing::Test {
protected:
    PdfContent render(const Document& doc) {
        // The name is the same for each call, so a second `render` in one test replaces the first
        // file; the content returned earlier is a separate value.
        const QString file = dir.filePath(QStringLiteral("report.pdf"));
        writePdf(doc, file);
        return readPdf(file);
    }

    QTemporaryDir dir;
    dbtest::MemoryDatabase db;
    // Declared after `db` and before `report`, so destruction runs report, query, database, and
    // neither user outlives what it works on.
    std::unique_ptr<dbaccess::Query> query;
    Report report;
};

TEST_F(ReportPdfTest, AFailedWriteRaisesTheReasonAndKeepsWhatWasThere) {
    query = sampleQuery(db, rowsOfGroup(0, 100));
    buildSampleReport(report, query.get());
    const Document doc = layoutReport(report);
    try {
        // On Linux this device opens normally and fails each write with "no space left", so the
        // error arises while writing, not while opening. The text checked below is the system's
        // English message.
        writePdf(doc, QStringLiteral("/dev/full"));
        ADD_FAILURE() << "a full device took the PDF";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("No space left on device")))
            << e.what();
    }

    const QString file = dir.filePath(QStringLiteral("report.pdf"));
    {
        // The inner block closes the file, which flushes its content to disk before `writePdf`
        // meets it.
        QFile previous(file);
        ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
        previous.write("previous");
    }
    {
        // The limit is scoped to this one write; the successful write at the end of the test must
        // run outside it.
        const support::FileSizeLimit nearlyFull(2048);
        EXPECT_THROW(writePdf(doc, file), std::runtime_error);
    }
    QFile previous(file);
    ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
    EXPECT_EQ(previous.readAll(), QByteArray("previous"));
    previous.close();
    // Hidden files are listed too, so a partial or temporary file left beside the target would
    // break the equality.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("report.pdf")});

    // With room the same document is written whole.
    writePdf(doc, file);
    // 100 rows of 5 mm at 48 to a page give 48 + 48 + 4, hence three pages.
    EXPECT_EQ(readPdf(file).pages.size(), 3u);
}

TEST_F(ReportPdfTest, WeightsFormatRightAlignedWithTotalsInParentheses) {
    query = sampleQuery(db, {{0, QStringLiteral("A1"), 1, 1.5},
                             {0, QStringLiteral("A2"), 2, -1234.5},
                             {0, QStringLiteral("A3"), 3, 98765432.125}});
    buildSampleReport(report, query.get());
    const PdfContent pdf = render(layoutReport(report));
    ASSERT_EQ(pdf.pages.size(), 1u);
    EXPECT_NEAR(pdf.pages[0].sizeMm.width(), 210, 0.1);
    EXPECT_NEAR(pdf.pages[0].sizeMm.height(), 297, 0.1);
    // Right edges line up on the element's right edge: margin 10 + 40 + 30 mm.
    for (const char* text : {"1,500", "(1.234,500)", "98.765.432,125"}) {
        const auto words = pdf.find(QString::fromUtf8(text));
        ASSERT_EQ(words.size(), 1u) << text;
        EXPECT_NEAR(words[0].rect.right(), 80, 0.5) << text;
    }
    EXPECT_NEAR(pdf.find(QStringLiteral("A2")).at(0).rect.left(), 10, 0.5);
    EXPECT_LT(pdf.find(QStringLiteral("A1")).at(0).rect.top(),
              pdf.find(QStringLiteral("A2")).at(0).rect.top());
    // 1,5 − 1234,5 + 98765432,125
    EXPECT_EQ(pdf.find(QStringLiteral("98.764.199,125")).size(), 1u);
    // The title has several words and the lookup goes word by word, so its first word stands for
    // it.
    EXPECT_EQ(pdf.find(QStringLiteral("Relatório")).size(), 1u);
}

TEST_F(ReportPdfTest, NegativeTotalPrintsInParentheses) {
    query = sampleQuery(db, {{0, QStringLiteral("A1"), 1, -2.25}, {0, QStringLiteral("A2"), 1, -1000}});
    buildSampleReport(report, query.get());
    const PdfContent pdf = render(layoutReport(report));
    // −2.25 − 1000 = −1002.25. The row values print as 2,250 and 1.000,000 in parentheses, so this
    // text can come only from the total.
    EXPECT_EQ(pdf.find(QStringLiteral("(1.002,250)")).size(), 1u);
}

TEST_F(ReportPdfTest, EveryPageCarriesItsFooterAtTheBottom) {
    query = sampleQuery(db, rowsOfGroup(0, 100));
    buildSampleReport(report, query.get());
    const PdfContent pdf = render(layoutReport(report));
    ASSERT_EQ(pdf.pages.size(), 3u);
    for (int page = 1; page <= 3; ++page) {
        std::vector<PdfWord> numbers;
        // The page number can occur more than once: page 3 ends with "3 / 3". The limit on the
        // left edge keeps the number before the slash and drops the page count after it.
        for (const auto& w : pdf.find(QString::number(page)))
            if (w.page == page && w.rect.top() > 270 && w.rect.left() < 178) numbers.push_back(w);
        ASSERT_EQ(numbers.size(), 1u) << "page " << page;
        EXPECT_NEAR(numbers[0].rect.left(), 176, 1.0);
        const auto date = pdf.find(QStringLiteral("13/12/2024"));
        ASSERT_EQ(date.size(), 3u);
        // Indexing by page relies on the hits coming in page order, one date to a page.
        EXPECT_NEAR(date[std::size_t(page - 1)].rect.left(), 10, 0.5);
        // Rows stay above the footer.
        for (const auto& w : pdf.words)
            if (w.page == page && w.text.startsWith(QLatin1Char('E')) && w.text.size() == 4) {
                // The footer band starts at 277 mm; the half millimetre is tolerance for the word
                // box. Row labels are recognised as E plus three digits.
                EXPECT_LT(w.rect.bottom(), 277.5) << w.text.toStdString();
            }
    }
    // Row 48 ends the first page, so E049 is the first row of the second.
    EXPECT_EQ(pdf.find(QStringLiteral("E049")).at(0).page, 2);
    EXPECT_EQ(pdf.find(QStringLiteral("150,000")).size(), 1u); // 100 × 1.5
}

TEST_F(ReportPdfTest, LandscapePagesAndMemoLines) {
    std::vector<Sample> rows = rowsOfGroup(0, 1);
    rows[0].note = QStringLiteral("alfa beta\n\ngama");
    query = sampleQuery(db, rows);
    buildSampleReport(report, query.get());
    report.setOrientation(Orientation::Landscape);
    report.band(BandKind::Detail)
        .add(Element::memo(QStringLiteral("mNota"), QStringLiteral("NOTA"), {100, 0, 60, 5}));
    const PdfContent pdf = render(layoutReport(report));
    ASSERT_EQ(pdf.pages.size(), 1u);
    EXPECT_NEAR(pdf.pages[0].sizeMm.width(), 297, 0.1);
    EXPECT_NEAR(pdf.pages[0].sizeMm.height(), 210, 0.1);
    const PdfWord alfa = pdf.find(QStringLiteral("alfa")).at(0);
    const PdfWord beta = pdf.find(QStringLiteral("beta")).at(0);
    const PdfWord gama = pdf.find(QStringLiteral("gama")).at(0);
    // 10 mm margin plus the memo's offset of 100 mm. The 60 mm frame holds "alfa beta" on one
    // line, so both words share a top.
    EXPECT_NEAR(alfa.rect.left(), 110, 0.5);
    EXPECT_NEAR(beta.rect.top(), alfa.rect.top(), 0.2);
    EXPECT_NEAR(gama.rect.left(), 110, 0.5);
    // An empty line between the paragraphs: two line steps of a 10-point font.
    EXPECT_NEAR(gama.rect.top() - alfa.rect.top(), 2 * 10 * 1.15 * kPtToMm, 0.5);
    // The footer's page number sits at the landscape bottom.
    EXPECT_GT(pdf.find(QStringLiteral("1")).back().rect.top(), 190);
}

TEST_F(ReportPdfTest, EmptyDataSetGivesABlankPageOrTheBandsAroundTheDetail) {
    query = sampleQuery(db, {});
    buildSampleReport(report, query.get());
    PdfContent pdf = render(layoutReport(report));
    ASSERT_EQ(pdf.pages.size(), 1u);
    EXPECT_TRUE(pdf.words.empty());

    report.printWhenEmpty = true;
    pdf = render(layoutReport(report));
    ASSERT_EQ(pdf.pages.size(), 1u);
    EXPECT_EQ(pdf.find(QStringLiteral("Etiqueta")).size(), 1u);
    EXPECT_EQ(pdf.find(QStringLiteral("TOTAL")).size(), 1u);
    // The sum over no rows still prints, as a formatted zero.
    EXPECT_EQ(pdf.find(QStringLiteral("0,000")).size(), 1u);
    ASSERT_EQ(pdf.find(QStringLiteral("Página")).size(), 1u);
    EXPECT_NEAR(pdf.find(QStringLiteral("Página")).at(0).rect.left(), 160, 0.5);
}

TEST_F(ReportPdfTest, MixedOrientationsKeepEachPageSize) {
    Document doc;
    for (Orientation o : {Orientation::Portrait, Orientation::Landscape, Orientation::Portrait}) {
        Page page;
        // Counted before the page is appended, so numbering starts at 1.
        page.number = int(doc.pages.size()) + 1;
        page.orientation = o;
        page.sizeMm = o == Orientation::Landscape ? QSizeF(297, 210) : QSizeF(210, 297);
        // A text item names its font by index into this list, so index 0 below needs at least one
        // entry.
        page.fonts =
            std::make_shared<std::vector<QFont>>(std::vector<QFont>{QFont(QStringLiteral("Arial"), 10)});
        DrawItem text;
        text.rect = QRectF(20, 30, 50, 5);
        text.text = QStringLiteral("pagina%1").arg(page.number);
        text.font = 0;
        text.flags = Qt::AlignLeft | Qt::AlignTop;
        text.color = Qt::black;
        page.items.push_back(text);
        doc.pages.push_back(std::move(page));
    }
    const PdfContent pdf = render(doc);
    ASSERT_EQ(pdf.pages.size(), 3u);
    EXPECT_NEAR(pdf.pages[1].sizeMm.width(), 297, 0.1);
    // The third page returns to portrait, which shows that the size is set for each page and does
    // not stick after the landscape one.
    EXPECT_NEAR(pdf.pages[2].sizeMm.width(), 210, 0.1);
    const PdfWord second = pdf.find(QStringLiteral("pagina2")).at(0);
    EXPECT_EQ(second.page, 2);
    EXPECT_NEAR(second.rect.left(), 20, 0.3);
    EXPECT_NEAR(second.rect.top(), 30, 1.0);
}

} // namespace
