/*
 * Turns page display lists into paint calls and runs page sequences into a PDF file or a print
 * job. Pages in memory and pages from a page file share one loop behind an index function, while a
 * report being laid out pushes its pages in one at a time. Either way the device gets the first
 * page's layout before its painter begins, and a changed layout before the page that needs it. A
 * PDF is committed last, so an exception on the way skips the commit.
 */
#include "ReportPainter.h"

#include "OutputFile.h"
#include "PageFile.h"
#include "platform/ui/ProgressDialog.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <algorithm>
#include <functional>
#include <stdexcept>

namespace report {

namespace {

// Qt takes the upright paper size and the orientation apart, while sizeMm is already turned:
// landscape 297 x 210 goes in as 210 x 297 plus Landscape. Zero margins keep the origin at the
// paper's corner.
QPageLayout pageLayout(const Page& page) {
    const QSizeF portrait =
        page.orientation == Orientation::Landscape ? page.sizeMm.transposed() : page.sizeMm;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                       page.orientation == Orientation::Landscape ? QPageLayout::Landscape
                                                                  : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

// Paints the pages in order, switching the device's page layout before each new page.
// pageAt gives the page of an index; its reference need hold only until the next call.
using PageAt = std::function<const Page&(int)>;

// The function refers to the document without copying it, so the document must outlive it.
PageAt pagesOf(const Document& document) {
    return [&document](int i) -> const Page& { return document.pages[std::size_t(i)]; };
}
PageAt pagesOf(const PageFile& pages) {
    return [&pages](int i) -> const Page& { return pages.page(i); };
}

// Takes 0-based indexes, both included. The painter must already be active with the layout of page
// from, since the loop sets none and starts no new page for it.
void renderPages(const PageAt& pageAt, QPagedPaintDevice& device, QPainter& painter, int from, int to,
                 const char* step) {
    platform::ProgressStep progress(platform::progressText(step), to - from + 1);
    // Kept as a value, since a page reference may not survive the next pageAt call.
    QPageLayout current = pageLayout(pageAt(from));
    for (int i = from; i <= to; ++i) {
        const Page& page = pageAt(i);
        if (i > from) {
            // A printer that has begun refuses a new layout: it is set only where it changes.
            if (const QPageLayout layout = pageLayout(page); !layout.isEquivalentTo(current)) {
                device.setPageLayout(layout);
                current = layout;
            }
            device.newPage();
        }
        paintPage(page, painter);
        progress.set(i - from + 1);
    }
}

// A PDF writer on an output file that starts its first page with that page's layout.
class PdfOutput {
public:
    PdfOutput(const QString& fileName, const QString& title)
        : fileName_(fileName), file_(fileName, QStringLiteral("PDF file")), writer_(&file_.device()) {
        writer_.setTitle(title);
        writer_.setCreator(QStringLiteral("lotes_separacao"));
    }
    QPdfWriter& writer() { return writer_; }
    QPainter& painter() { return painter_; }
    void begin(const Page& first) {
        writer_.setPageLayout(pageLayout(first));
        if (!painter_.begin(&writer_))
            throw std::runtime_error("Cannot write the PDF file " + fileName_.toStdString());
    }
    // Starts the painter on the first page, so a streamed report needs no separate begin().
    void add(const Page& page) {
        if (!painter_.isActive()) {
            begin(page);
        } else {
            // The layout applies to the page that newPage() opens, so it comes first.
            writer_.setPageLayout(pageLayout(page));
            writer_.newPage();
        }
        paintPage(page, painter_);
    }
    void commit() {
        // Ending the painter writes the rest of the PDF to the file, so it must succeed before the
        // file is committed.
        if (!painter_.end())
            throw std::runtime_error("Cannot finish the PDF file " + fileName_.toStdString());
        file_.commit();
    }

private:
    QString fileName_;
    // The writer is built on this file's device, and members are destroyed in reverse: painter
    // first, then writer, then file. Keep this order.
    OutputFile file_;
    QPdfWriter writer_;
    QPainter painter_;
};

} // namespace

void paintPage(const Page& page, QPainter& painter) {
    // Dots per millimetre: at 300 dpi, 25.4 mm become 300 dots.
    const double sx = painter.device()->logicalDpiX() / 25.4;
    const double sy = painter.device()->logicalDpiY() / 25.4;
    const auto toDevice = [sx, sy](const QRectF& r) {
        return QRectF(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy);
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    int currentFont = -1;
    for (const DrawItem& item : page.items) {
        switch (item.kind) {
        case DrawItem::Kind::Text:
            if (item.text.isEmpty()) break;
            if (item.font != currentFont) {
                painter.setFont(page.fonts->at(std::size_t(item.font)));
                currentFont = item.font;
            }
            painter.setPen(item.color);
            // The layout has already cut the text to one line; these flags keep Qt from breaking
            // or clipping it again.
            painter.drawText(toDevice(item.rect), item.flags | Qt::TextSingleLine | Qt::TextDontClip,
                             item.text);
            break;
        case DrawItem::Kind::Line: {
            QPen pen(item.color);
            pen.setWidthF(item.penWidthMm * sx);
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            const QRectF r = toDevice(item.rect);
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        }
        case DrawItem::Kind::Fill:
            painter.fillRect(toDevice(item.rect), item.color);
            break;
        case DrawItem::Kind::Image:
            painter.drawImage(toDevice(item.rect), item.image);
            break;
        }
    }
    painter.restore();
}

void writePdf(const Document& document, const QString& fileName) {
    // Checked first, so that front() has a page and no output is opened for an empty document.
    if (document.pages.empty()) throw std::runtime_error("The report has no pages to write");
    PdfOutput pdf(fileName, document.title);
    pdf.begin(document.pages.front());
    renderPages(pagesOf(document), pdf.writer(), pdf.painter(), 0, int(document.pages.size()) - 1,
                "WritingPdf");
    pdf.commit();
}

void writePdf(const PageFile& pages, const QString& fileName) {
    if (pages.pageCount() == 0) throw std::runtime_error("The report has no pages to write");
    PdfOutput pdf(fileName, pages.title());
    pdf.begin(pages.page(0));
    renderPages(pagesOf(pages), pdf.writer(), pdf.painter(), 0, pages.pageCount() - 1, "WritingPdf");
    pdf.commit();
}

void writePdf(Report& report, const QString& fileName) {
    PdfOutput pdf(fileName, report.title);
    const int pages = layoutReport(report, [&pdf](Page&& page) { pdf.add(page); });
    // The page count is known only after the layout, so the empty case is caught here, ahead of
    // the commit.
    if (pages == 0) throw std::runtime_error("The report has no pages to write");
    pdf.commit();
}

namespace {

void printPages(const PageAt& pageAt, int count, const QString& title, QPrinter& printer, int fromPage,
                int toPage) {
    if (count == 0) return;
    // Pages 3 to 9 of 5 become indexes 2 to 4. An end before the start is raised to it, so 4 to 2
    // prints page 4 alone.
    const int from = std::clamp(fromPage <= 0 ? 1 : fromPage, 1, count) - 1;
    const int to = std::clamp(toPage <= 0 ? count : toPage, from + 1, count) - 1;
    printer.setFullPage(true);
    printer.setDocName(title);
    printer.setPageLayout(pageLayout(pageAt(from)));
    QPainter painter;
    if (!painter.begin(&printer)) throw std::runtime_error("Cannot start printing");
    try {
        renderPages(pageAt, printer, painter, from, to, "Printing");
    } catch (...) {
        // A cancelled or failed job sends nothing to the printer.
        printer.abort();
        throw;
    }
    painter.end();
}

} // namespace

void printDocument(const Document& document, QPrinter& printer, int fromPage, int toPage) {
    printPages(pagesOf(document), int(document.pages.size()), document.title, printer, fromPage, toPage);
}

void printDocument(const PageFile& pages, QPrinter& printer, int fromPage, int toPage) {
    printPages(pagesOf(pages), pages.pageCount(), pages.title(), printer, fromPage, toPage);
}

} // namespace report
