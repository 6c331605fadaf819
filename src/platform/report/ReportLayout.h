#pragma once
// Pagination of a report into a page list, free of any painter: every page holds its own
// size and orientation and a display list in millimetres from the paper's top left.
// ReportPainter draws a page from its list, the same way for screen, printer and PDF.
#include "Report.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace report {

struct DrawItem {
    enum class Kind { Text, Line, Fill, Image };
    Kind kind = Kind::Text;
    QRectF rect;   // mm on the paper; a line runs from top left to bottom right
    QString text;  // one line, already broken and cut to the width
    int font = -1; // index into the page's font table
    int flags = 0; // Qt alignment flags of the text
    QColor color;
    double penWidthMm = 0;
    QImage image;
    // A page-count variable waiting for the last pass (index of its SystemVariable); -1 otherwise.
    int pendingVariable = -1;
};

struct Page {
    int number = 0; // 1-based
    QSizeF sizeMm;  // as placed (landscape: wider than high)
    Orientation orientation = Orientation::Portrait;
    std::vector<DrawItem> items;
    std::shared_ptr<const std::vector<QFont>> fonts;
};

struct Document {
    QString title;
    std::vector<Page> pages;
};

// Runs the report's before-print event, reads its data set from the first row to the
// last and places the bands. The data set ends on the record it was on.
// Long layouts tell their pages to the thread's progress monitor and stop with
// platform::ProgressCancelled when it cancels.
Document layoutReport(Report& report);

// Receives each page once it is final, in order.
using PageSink = std::function<void(Page&&)>;

// The same layout, page by page: each page goes to the sink as soon as nothing can move
// back onto it, so memory stays flat with the page count. A report that prints the page
// count is laid out twice (the count first). Returns the number of pages.
int layoutReport(Report& report, const PageSink& sink);

// True when an enabled element prints the page count.
bool countsPages(const Report& report);

} // namespace report
