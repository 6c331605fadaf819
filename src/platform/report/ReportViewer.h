#pragma once
// Shows a report's pages one at a time: paging, zoom (whole page, page width or a
// percentage, 100 % being the paper's real size on screen), scroll bars, printing and a
// status text. Only the page in view is painted.
#include "ReportLayout.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QString>
#include <memory>

class QPrinter;

namespace report {

class PageFile;

class ReportViewer : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class ZoomMode { PageWidth, WholePage, Percentage };

    explicit ReportViewer(QWidget* parent = nullptr);
    ~ReportViewer() override;

    // The report to show; not owned. Attaching drops pages generated before.
    void setReport(Report* report);
    Report* report() const { return report_; }
    // Lays the report out into pages and shows the first, under the progress dialog. False
    // when the user cancelled: the viewer then holds no pages, as before.
    bool generate();
    bool isGenerated() const { return generated_; }
    const Document& document() const { return document_; }
    // Shows pages laid out before into a page file, reading only the page in view; drops
    // the report and the pages generated before.
    void setPages(std::shared_ptr<const PageFile> pages);

    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    // Goes to a 1-based page, clamped to the pages there are.
    void gotoPage(int pageNumber);
    int currentPage() const { return current_ + 1; } // 0 before generating
    int pageCount() const;

    void setZoomMode(ZoomMode mode);
    ZoomMode zoomMode() const { return zoomMode_; }
    void setZoomPercentage(int percent);
    // The percentage in effect, also in the fitting modes.
    int zoomPercentage() const;

    // Prints through the print dialog (generating first when needed).
    void print();
    // Prints on the given printer without a dialog (false when the user cancelled the job).
    bool print(QPrinter& printer);

    QString statusText() const { return status_; }

    // Gap around the page, in screen pixels.
    int deadSpace() const { return deadSpace_; }
    void setDeadSpace(int pixels);
    QColor pageColor() const { return pageColor_; }
    void setPageColor(const QColor& color);

    // Scroll box: a bar's range is the whole extent of the page with its gap; its position
    // runs from 0 to range − client extent; a step is the bar's increment.
    int verticalRange() const;
    int horizontalRange() const;
    int verticalPosition() const;
    int horizontalPosition() const;
    void setVerticalPosition(int position);
    void setHorizontalPosition(int position);
    int verticalIncrement() const;
    int horizontalIncrement() const;
    int clientHeight() const;
    int clientWidth() const;

signals:
    void pageChanged();
    void statusChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double scale() const; // screen pixels per millimetre at the current zoom
    const Page& pageAt(int index) const;
    QSizeF pageSizeMm() const;
    void showPage(int index);
    void updateScrollBars();
    void setStatus(const QString& text);

    Report* report_ = nullptr;
    Document document_;
    std::shared_ptr<const PageFile> pages_; // when set, the pages shown instead of document_
    bool generated_ = false;
    int current_ = -1;
    ZoomMode zoomMode_ = ZoomMode::PageWidth;
    int percent_ = 100;
    int deadSpace_ = 30;
    QColor pageColor_;
    QString status_;
};

} // namespace report
