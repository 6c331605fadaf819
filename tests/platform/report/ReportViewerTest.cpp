/*
 * Drives a ReportViewer through generating, paging, zooming and printing a report of a hundred
 * rows. The fixture attaches the report without generating it and records the page and the status
 * text at each signal, so a test can compare the whole sequence of moves. Pages come into being
 * through generate or through print, and attaching the report again discards them. Printing is
 * checked by reading the PDF back, and the print dialog is answered by a script.
 */
#include "ReportTestSupport.h"

#include "platform/report/ReportViewer.h"
#include "platform/ui/Application.h"

#include <QDialog>
#include <QPrinter>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace report;
using namespace reporttest;

namespace {

class ReportViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // At 48 rows a page the rows split into 48, 48 and 4, which leaves room for the sums on
        // the third page.
        query = sampleQuery(db, rowsOfGroup(0, 100)); // three pages
        buildSampleReport(report, query.get());
        viewer.resize(800, 600);
        viewer.setReport(&report);
        // Connected after setReport, so signals from attaching the report in this method are not
        // recorded.
        QObject::connect(&viewer, &ReportViewer::pageChanged,
                         [this] { pages.push_back(viewer.currentPage()); });
        QObject::connect(&viewer, &ReportViewer::statusChanged, [this] { statuses << viewer.statusText(); });
    }

    // Members are destroyed in reverse order: the viewer goes before the report it points to, the
    // report before its query, and the query before the database.
    dbtest::MemoryDatabase db;
    std::unique_ptr<dbaccess::Query> query;
    Report report;
    ReportViewer viewer;
    std::vector<int> pages;
    QStringList statuses;
};

TEST_F(ReportViewerTest, GeneratesAndPagesWithSignals) {
    EXPECT_EQ(viewer.currentPage(), 0);
    viewer.generate();
    EXPECT_EQ(viewer.pageCount(), 3);
    EXPECT_EQ(viewer.currentPage(), 1);
    EXPECT_EQ(viewer.statusText(), QStringLiteral("Página 1 de 3"));
    viewer.nextPage();
    viewer.nextPage();
    viewer.nextPage(); // stays on the last page
    viewer.priorPage();
    viewer.firstPage();
    viewer.priorPage(); // stays on the first page
    viewer.lastPage();
    viewer.gotoPage(2);
    viewer.gotoPage(99);
    // Generating gives 1, two moves forward 2 and 3, then back 2, first 1, last 3, page 2, and 99
    // is held to page 3. The two moves that stay in place send no signal, so ten calls leave eight
    // entries.
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 3, 2, 1, 3, 2, 3}));
    EXPECT_EQ(statuses.last(), QStringLiteral("Página 3 de 3"));
    // Attaching again drops the pages.
    viewer.setReport(&report);
    EXPECT_FALSE(viewer.isGenerated());
    EXPECT_EQ(viewer.pageCount(), 0);
}

TEST_F(ReportViewerTest, ZoomModesAndScrollBox) {
    viewer.generate();
    // At 96 dpi this is about 3.78 pixels, so 297 mm take about 1122.5 pixels and the range with
    // both gaps is about 1182.5.
    const double pxPerMm = viewer.viewport()->logicalDpiX() / 25.4;
    // Page width (the start): the page and its gaps fill the client width.
    EXPECT_EQ(viewer.zoomMode(), ReportViewer::ZoomMode::PageWidth);
    EXPECT_NEAR(viewer.horizontalRange(), viewer.clientWidth(), 1);
    viewer.setZoomPercentage(100);
    EXPECT_EQ(viewer.zoomPercentage(), 100);
    // 100 % is the paper's real size: 297 mm high, plus 30 pixels above and below.
    EXPECT_NEAR(viewer.verticalRange(), 297 * pxPerMm + 60, 1);
    EXPECT_EQ(viewer.verticalScrollBar()->maximum(), viewer.verticalRange() - viewer.clientHeight());
    viewer.setVerticalPosition(10 * viewer.verticalIncrement());
    EXPECT_EQ(viewer.verticalPosition(), 10 * viewer.verticalIncrement());
    viewer.setVerticalPosition(1000000);
    EXPECT_EQ(viewer.verticalPosition(), viewer.verticalRange() - viewer.clientHeight());
    viewer.setZoomPercentage(50);
    // Only the paper shrinks with the zoom; the gaps keep their 60 pixels.
    EXPECT_NEAR(viewer.verticalRange(), 297 * pxPerMm / 2 + 60, 1);
    viewer.setZoomMode(ReportViewer::ZoomMode::WholePage);
    EXPECT_LE(viewer.verticalRange(), viewer.clientHeight() + 1);
    EXPECT_LT(viewer.zoomPercentage(), 100);
    // Painting the page in view works at every zoom.
    QImage image(viewer.viewport()->size(), QImage::Format_ARGB32);
    viewer.viewport()->render(&image);
    EXPECT_NE(image.pixel(viewer.clientWidth() / 2, viewer.clientHeight() / 2), 0u);
}

TEST_F(ReportViewerTest, PrintsEveryPageOnThePrinter) {
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    // PDF output to a file needs no real printer.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    viewer.print(printer); // generates first
    EXPECT_TRUE(viewer.isGenerated());
    const PdfContent pdf = readPdf(dir.filePath(QStringLiteral("printed.pdf")));
    ASSERT_EQ(pdf.pages.size(), 3u);
    // Page one ends with E048, so this is the first row of page two: 10 mm from the left margin,
    // 35 mm from the top where the body starts. The vertical tolerance is wider because a word's
    // box need not start at the top of its element.
    const PdfWord row = pdf.find(QStringLiteral("E049")).at(0);
    EXPECT_EQ(row.page, 2);
    EXPECT_NEAR(row.rect.left(), 10, 0.5);
    EXPECT_NEAR(row.rect.top(), 35, 1.5);
}

TEST_F(ReportViewerTest, PrintDialogCancelledPrintsNothing) {
    int dialogs = 0;
    // Plays the user: it is given the dialog and returns the result. It holds a reference to a
    // local variable, so it is removed again before the test ends.
    platform::Application::instance().setModalScript([&dialogs](QWidget&) {
        ++dialogs;
        return int(QDialog::Rejected);
    });
    viewer.print();
    platform::Application::instance().setModalScript(nullptr);
    EXPECT_EQ(dialogs, 1);
    // The pages were made before the dialog was refused, and they stay.
    EXPECT_TRUE(viewer.isGenerated());
    EXPECT_EQ(viewer.statusText(), QStringLiteral("Página 1 de 3"));
}

} // namespace
