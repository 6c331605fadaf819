/*
 * Shows a report one page at a time, with zoom, scrolling and printing. The pages come from a
 * document laid out here or from a page file, and installing one source drops the other. A current
 * index of -1 means that no page is shown. Page size, scale and scroll ranges are not stored but
 * worked out from the current page, the zoom settings and the viewport, so a change to one of
 * these has to be followed by an update of the scroll bars.
 */
#include "ReportViewer.h"

#include "PageFile.h"
#include "ReportPainter.h"
#include "platform/ui/Application.h"
#include "platform/ui/ProgressDialog.h"
#include "platform/ui/WaitCursor.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace report {

namespace {
constexpr int kStep = 16;
}

ReportViewer::ReportViewer(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("ReportViewer"));
    setFrameShape(QFrame::NoFrame);
    pageColor_ = palette().color(QPalette::Base);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, palette().color(QPalette::Dark));
    viewport()->setPalette(pal);
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(kStep);
    horizontalScrollBar()->setSingleStep(kStep);
}

ReportViewer::~ReportViewer() = default;

// The pointer is kept for a later generate(); until then the view has no page and the report's own
// page size sets the scroll ranges.
void ReportViewer::setReport(Report* report) {
    report_ = report;
    pages_.reset();
    document_ = Document();
    generated_ = false;
    current_ = -1;
    updateScrollBars();
    viewport()->update();
}

bool ReportViewer::generate() {
    if (!report_) throw std::runtime_error("No report attached to the viewer");
    platform::WaitCursor wait;
    // Laid out aside, so that a cancel leaves the pages shown before in place.
    Document laidOut;
    if (!platform::runWithProgress(this, [&] { laidOut = layoutReport(*report_); })) return false;
    document_ = std::move(laidOut);
    pages_.reset();
    generated_ = true;
    // Forgets the old index, which may lie past the new pages; showPage(0) then also counts as a
    // change and announces it.
    current_ = -1;
    showPage(0);
    return true;
}

void ReportViewer::setPages(std::shared_ptr<const PageFile> pages) {
    report_ = nullptr;
    document_ = Document();
    pages_ = std::move(pages);
    generated_ = pages_ != nullptr;
    current_ = -1;
    // Needed here because showPage() returns at once when there are no pages, as after a null
    // pointer.
    updateScrollBars();
    showPage(0);
    viewport()->update();
}

int ReportViewer::pageCount() const {
    return pages_ ? pages_->pageCount() : int(document_.pages.size());
}

const Page& ReportViewer::pageAt(int index) const {
    return pages_ ? pages_->page(index) : document_.pages[std::size_t(index)];
}

// Paging goes through here, and the clamp absorbs steps past either end: going back from the first
// page turns -1 into 0, and no page change is signalled.
void ReportViewer::showPage(int index) {
    if (pageCount() == 0) return;
    index = std::clamp(index, 0, pageCount() - 1);
    const bool changed = index != current_;
    // Copied, as the reference may not outlive the next pageAt call below.
    const QSizeF newSize = pageAt(index).sizeMm;
    const bool sizeChanged = current_ < 0 || newSize != pageAt(current_).sizeMm;
    current_ = index;
    // The scroll ranges read the current page, so current_ is set before this.
    if (sizeChanged) updateScrollBars();
    viewport()->update();
    setStatus(QStringLiteral("Página %1 de %2").arg(currentPage()).arg(pageCount()));
    if (changed) emit pageChanged();
}

void ReportViewer::firstPage() {
    showPage(0);
}
void ReportViewer::priorPage() {
    showPage(current_ - 1);
}
void ReportViewer::nextPage() {
    showPage(current_ + 1);
}
void ReportViewer::lastPage() {
    showPage(pageCount() - 1);
}
void ReportViewer::gotoPage(int pageNumber) {
    showPage(pageNumber - 1);
}

QSizeF ReportViewer::pageSizeMm() const {
    if (current_ >= 0) return pageAt(current_).sizeMm;
    return report_ ? report_->page.sizeMm() : QSizeF(210, 297);
}

// Pixels per millimetre. With a viewport of 840 x 614 and a dead space of 10, a 210 x 297 mm page
// gets 820 / 210 = 3.9 for its width and 594 / 297 = 2 for its height, so the whole page fits at
// 2. The lower bound of 1 keeps the scale positive in a tiny viewport.
double ReportViewer::scale() const {
    const double realSize = logicalDpiX() / 25.4; // 100 %
    const QSizeF mm = pageSizeMm();
    const double width = std::max(1, viewport()->width() - 2 * deadSpace_);
    const double height = std::max(1, viewport()->height() - 2 * deadSpace_);
    switch (zoomMode_) {
    case ZoomMode::PageWidth:
        return width / mm.width();
    case ZoomMode::WholePage:
        return std::min(width / mm.width(), height / mm.height());
    case ZoomMode::Percentage:
        break;
    }
    return realSize * percent_ / 100.0;
}

// Reports the fit modes as well: a scale of 2 at 96 dpi, where 100 % is 3.78, gives 53.
int ReportViewer::zoomPercentage() const {
    return int(std::lround(scale() / (logicalDpiX() / 25.4) * 100.0));
}

void ReportViewer::setZoomMode(ZoomMode mode) {
    zoomMode_ = mode;
    updateScrollBars();
    viewport()->update();
}

void ReportViewer::setZoomPercentage(int percent) {
    percent_ = std::max(1, percent);
    zoomMode_ = ZoomMode::Percentage;
    updateScrollBars();
    viewport()->update();
}

void ReportViewer::setDeadSpace(int pixels) {
    deadSpace_ = std::max(0, pixels);
    updateScrollBars();
    viewport()->update();
}

void ReportViewer::setPageColor(const QColor& color) {
    pageColor_ = color;
    viewport()->update();
}

int ReportViewer::horizontalRange() const {
    return int(std::ceil(pageSizeMm().width() * scale())) + 2 * deadSpace_;
}

int ReportViewer::verticalRange() const {
    return int(std::ceil(pageSizeMm().height() * scale())) + 2 * deadSpace_;
}

void ReportViewer::updateScrollBars() {
    QScrollBar* v = verticalScrollBar();
    QScrollBar* h = horizontalScrollBar();
    v->setPageStep(clientHeight());
    // Only what overhangs the view can be scrolled: a range of 814 in a view of 600 gives 0 to
    // 214.
    v->setRange(0, std::max(0, verticalRange() - clientHeight()));
    h->setPageStep(clientWidth());
    h->setRange(0, std::max(0, horizontalRange() - clientWidth()));
}

int ReportViewer::verticalPosition() const {
    return verticalScrollBar()->value();
}
int ReportViewer::horizontalPosition() const {
    return horizontalScrollBar()->value();
}
void ReportViewer::setVerticalPosition(int position) {
    verticalScrollBar()->setValue(position);
}
void ReportViewer::setHorizontalPosition(int position) {
    horizontalScrollBar()->setValue(position);
}
int ReportViewer::verticalIncrement() const {
    return verticalScrollBar()->singleStep();
}
int ReportViewer::horizontalIncrement() const {
    return horizontalScrollBar()->singleStep();
}
int ReportViewer::clientHeight() const {
    return viewport()->height();
}
int ReportViewer::clientWidth() const {
    return viewport()->width();
}

void ReportViewer::print() {
    if (!generated_ && !generate()) return;
    QPrinter printer(QPrinter::HighResolution);
    // Qt's dialog takes its own texts when it is built: in the module's language.
    const platform::ScopedQtTexts qtTexts(platform::Application::instance().languages());
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, std::max(1, pageCount()));
    if (platform::Application::instance().showModal(dialog) != QDialog::Accepted) return;
    print(printer);
}

bool ReportViewer::print(QPrinter& printer) {
    if (!generated_ && !generate()) return false;
    const bool range = printer.printRange() == QPrinter::PageRange;
    setStatus(QStringLiteral("Imprimindo..."));
    // Unless a page range was chosen, 0 and 0 ask for all pages.
    const int from = range ? printer.fromPage() : 0;
    const int to = range ? printer.toPage() : 0;
    const bool printed = platform::runWithProgress(this, [&] {
        if (pages_)
            printDocument(*pages_, printer, from, to);
        else
            printDocument(document_, printer, from, to);
    });
    setStatus(QStringLiteral("Página %1 de %2").arg(currentPage()).arg(pageCount()));
    return printed;
}

void ReportViewer::setStatus(const QString& text) {
    // Listeners hear of real changes only; showing the same page again stays silent.
    if (text == status_) return;
    status_ = text;
    emit statusChanged();
}

void ReportViewer::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The fit modes take their scale from the viewport size, so the ranges change with it.
    updateScrollBars();
}

void ReportViewer::paintEvent(QPaintEvent*) {
    if (current_ < 0) return;
    const Page& page = pageAt(current_);
    const double s = scale();
    const QSizeF sizePx(page.sizeMm.width() * s, page.sizeMm.height() * s);
    // A page narrower than the view stays centred.
    double x = deadSpace_ - horizontalPosition();
    if (horizontalRange() <= clientWidth()) x = (clientWidth() - sizePx.width()) / 2.0;
    const double y = deadSpace_ - verticalPosition();
    QPainter painter(viewport());
    const QRectF paper(x, y, sizePx.width(), sizePx.height());
    painter.fillRect(paper.translated(3, 3), palette().color(QPalette::Shadow));
    painter.fillRect(paper, pageColor_);
    // Moved before scaling, since x and y are in pixels and the zoom would multiply them.
    painter.translate(x, y);
    // paintPage maps millimetres at the viewport's resolution; the zoom scales that.
    const double realSize = viewport()->logicalDpiX() / 25.4;
    // At 96 dpi a scale of 7.56 over 3.78 gives a factor of 2.
    painter.scale(s / realSize, s / realSize);
    paintPage(page, painter);
}

} // namespace report
