#pragma once
// A print preview over pages kept in a page file: paging (buttons and a page box that
// says how many pages there are), zoom (whole page, page width, percentages) and
// printing through the print dialog. Only the page in view is read and painted, so its
// memory does not grow with the page count. Callers add their own actions to toolBar().
#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QPrinter;
class QSpinBox;
class QToolBar;

namespace report {

class PageFile;
class ReportViewer;

class PagePreviewDialog : public QDialog {
    Q_OBJECT
public:
    // printer: the settings the print dialog starts from (kept by the caller while the
    // preview is open).
    PagePreviewDialog(std::shared_ptr<const PageFile> pages, QPrinter& printer, QWidget* parent = nullptr);
    ~PagePreviewDialog() override;

    ReportViewer& viewer() const { return *viewer_; }
    QToolBar& toolBar() const { return *toolBar_; }
    const std::shared_ptr<const PageFile>& pages() const { return pages_; }

    // Asks for a printer with the print dialog and prints the pages it chooses.
    void print();

private:
    void showPageNumber();
    void showZoom();

    std::shared_ptr<const PageFile> pages_;
    QPrinter& printer_;
    QToolBar* toolBar_ = nullptr;
    ReportViewer* viewer_ = nullptr;
    QSpinBox* pageBox_ = nullptr;
    QLabel* pageTotal_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
};

} // namespace report
