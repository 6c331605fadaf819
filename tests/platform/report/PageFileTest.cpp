// Pages kept in a page file come back as they were laid out, by index in any order, and
// print and write to PDF as the pages in memory do.
#include "ReportTestSupport.h"

#include "platform/report/PageFile.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/ReportViewer.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace report;
using namespace reporttest;

namespace {

// The red square is off centre on white, so an image that came back flipped, shifted or with its
// colours swapped would not compare equal.
QImage logo() {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(5, 5, 10, 10, Qt::red);
    return image;
}

// Compares a page read back with the one laid out, item by item and with exact equality, so even
// millimetre values may not be rounded on the way through the file.
void expectSamePage(const Page& read, const Page& laid) {
    EXPECT_EQ(read.number, laid.number);
    EXPECT_EQ(read.sizeMm, laid.sizeMm);
    EXPECT_EQ(read.orientation, laid.orientation);
    // Fatal because the loop indexes both lists by the laid page's size. It ends only this helper;
    // the calling test goes on to the next page.
    ASSERT_EQ(read.items.size(), laid.items.size());
    for (std::size_t i = 0; i < laid.items.size(); ++i) {
        const DrawItem& a = read.items[i];
        const DrawItem& b = laid.items[i];
        SCOPED_TRACE(b.text.toStdString());
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.rect, b.rect);
        EXPECT_EQ(a.text, b.text);
        EXPECT_EQ(a.flags, b.flags);
        EXPECT_EQ(a.color, b.color);
        EXPECT_EQ(a.penWidthMm, b.penWidthMm);
        EXPECT_EQ(a.image, b.image);
        // A font is an index into the page's own font table, so the fonts themselves are compared,
        // not the two indexes. A negative index has no font to look up.
        if (b.font >= 0) {
            EXPECT_EQ(read.fonts->at(std::size_t(a.font)), laid.fonts->at(std::size_t(b.font)));
        }
    }
}

class PageFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        query = sampleQuery(db, rowsOfGroup(0, 100)); // three pages
        buildSampleReport(report, query.get());
        // Puts an image in the page header, so image items go through the file along with text.
        report.band(BandKind::PageHeader)
            .add(Element::image(QStringLiteral("logo"), logo(), {150, 2, 30, 15}));
    }

    dbtest::MemoryDatabase db;
    std::unique_ptr<dbaccess::Query> query;
    Report report;
};

TEST_F(PageFileTest, EveryPageComesBackAsLaidOutInAnyOrder) {
    for (const Orientation orientation : {Orientation::Portrait, Orientation::Landscape}) {
        SCOPED_TRACE(orientation == Orientation::Portrait ? "portrait" : "landscape");
        report.setOrientation(orientation);
        const Document laid = layoutReport(report);
        const std::unique_ptr<PageFile> file = PageFile::layout(report);
        // Fatal because the indexes below are taken from the file's count and used on the pages in
        // memory.
        ASSERT_EQ(file->pageCount(), int(laid.pages.size()));
        ASSERT_GE(file->pageCount(), 2);
        EXPECT_EQ(file->title(), QStringLiteral("Amostras"));
        const int last = file->pageCount() - 1;
        // With three pages this reads 2, 0, 1, 1, 2: backwards, forwards, the same page twice and
        // a return to an earlier one, so a reader that only went forward would fail.
        for (const int index : {last, 0, 1, 1, last})
            expectSamePage(file->page(index), laid.pages[std::size_t(index)]);
        EXPECT_THROW(file->page(-1), std::out_of_range);
        EXPECT_THROW(file->page(last + 1), std::out_of_range);
    }
}

TEST_F(PageFileTest, PrintsAndWritesThePdfAsThePagesInMemoryDo) {
    QTemporaryDir dir;
    // Shared, because the viewer is handed the same page file that writePdf() reads here.
    const std::shared_ptr<PageFile> file = PageFile::layout(report);
    const Document laid = layoutReport(report);
    writePdf(laid, dir.filePath(QStringLiteral("memory.pdf")));
    writePdf(*file, dir.filePath(QStringLiteral("file.pdf")));
    ReportViewer viewer;
    viewer.setPages(file);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    // The third way out: the viewer prints the file's pages to a printer that writes PDF, so the
    // result can be read back like the other two.
    ASSERT_TRUE(viewer.print(printer));
    const PdfContent expected = readPdf(dir.filePath(QStringLiteral("memory.pdf")));
    ASSERT_EQ(expected.pages.size(), 3u);
    for (const char* name : {"file.pdf", "printed.pdf"}) {
        SCOPED_TRACE(name);
        const PdfContent got = readPdf(dir.filePath(QString::fromLatin1(name)));
        ASSERT_EQ(got.pages.size(), expected.pages.size());
        ASSERT_EQ(got.words.size(), expected.words.size());
        for (std::size_t i = 0; i < got.words.size(); ++i) {
            EXPECT_EQ(got.words[i].page, expected.words[i].page);
            EXPECT_EQ(got.words[i].text, expected.words[i].text);
            // Words must match in order, page and text; only their positions get a tolerance, of
            // 0.1.
            EXPECT_NEAR(got.words[i].rect.left(), expected.words[i].rect.left(), 0.1);
            EXPECT_NEAR(got.words[i].rect.top(), expected.words[i].rect.top(), 0.1);
        }
    }
}

// The viewer over a page file pages, zooms and paints as over pages in memory.
TEST_F(PageFileTest, TheViewerShowsThePagesOfAFile) {
    const Document laid = layoutReport(report);
    ReportViewer viewer;
    viewer.resize(800, 600);
    std::vector<int> pages;
    // Connected before setPages(), so the change to page 1 that it causes is recorded too.
    QObject::connect(&viewer, &ReportViewer::pageChanged, [&] { pages.push_back(viewer.currentPage()); });
    viewer.setPages(PageFile::layout(report));
    EXPECT_TRUE(viewer.isGenerated());
    EXPECT_EQ(viewer.pageCount(), 3);
    EXPECT_EQ(viewer.statusText(), QStringLiteral("Página 1 de 3"));
    viewer.lastPage();
    viewer.nextPage(); // stays on the last page
    viewer.gotoPage(2);
    viewer.firstPage();
    // Four entries for five moves: nextPage() on the last page changes nothing and signals
    // nothing.
    EXPECT_EQ(pages, (std::vector<int>{1, 3, 2, 1}));
    // What it paints is the page as the viewer over the same pages in memory paints it.
    Report again;
    // Built the same way as the fixture's report, logo included, so any difference in the pictures
    // comes from where the pages are kept.
    buildSampleReport(again, query.get());
    again.band(BandKind::PageHeader).add(Element::image(QStringLiteral("logo"), logo(), {150, 2, 30, 15}));
    ReportViewer inMemory;
    inMemory.resize(800, 600);
    inMemory.setReport(&again);
    // A report has to be generated before it has pages, whereas the page file above counted as
    // generated once set.
    ASSERT_TRUE(inMemory.generate());
    // Both viewers stand on page 1, so starting with 3 makes each of them really fetch another
    // page, and 1 then checks the way back.
    for (const int page : {3, 1}) {
        SCOPED_TRACE(page);
        viewer.gotoPage(page);
        inMemory.gotoPage(page);
        QImage a(viewer.viewport()->size(), QImage::Format_ARGB32);
        QImage b(inMemory.viewport()->size(), QImage::Format_ARGB32);
        viewer.viewport()->render(&a);
        inMemory.viewport()->render(&b);
        EXPECT_EQ(a, b);
    }
    // Clearing the report also lets go of pages that came from a file, not from a report.
    viewer.setReport(nullptr);
    EXPECT_EQ(viewer.pageCount(), 0);
}

} // namespace
