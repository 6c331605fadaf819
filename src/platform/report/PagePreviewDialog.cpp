/*
 * Builds a preview window from a tool bar and a report viewer, and keeps the two in step. Buttons
 * and boxes call the viewer, which holds the current page; its pageChanged signal brings the
 * number back to the page box. The zoom box works one way, and is cleared when a fitting mode is
 * chosen. Printing goes through Qt's print dialog to the printer the caller supplied.
 */
#include "PagePreviewDialog.h"

#include "PageFile.h"
#include "ReportViewer.h"
#include "platform/lang/TranslationTable.h"
#include "platform/ui/Application.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace report {

namespace {

constexpr int kZoomPercentages[] = {25, 50, 75, 100, 150, 200};

void addTexts(platform::TranslationTable& t) {
    t.addString(QStringLiteral("First"), QStringLiteral("Primeira página"), QStringLiteral("Primera página"),
                QStringLiteral("First page"));
    t.addString(QStringLiteral("Prior"), QStringLiteral("Página anterior"), QStringLiteral("Página anterior"),
                QStringLiteral("Previous page"));
    t.addString(QStringLiteral("Next"), QStringLiteral("Próxima página"), QStringLiteral("Página siguiente"),
                QStringLiteral("Next page"));
    t.addString(QStringLiteral("Last"), QStringLiteral("Última página"), QStringLiteral("Última página"),
                QStringLiteral("Last page"));
    t.addString(QStringLiteral("Page"), QStringLiteral("Página"), QStringLiteral("Página"),
                QStringLiteral("Page"));
    // The %1 stays in the stored text and is filled in with the page total, giving "of 12" for
    // twelve pages.
    t.addString(QStringLiteral("Of"), QStringLiteral("de %1"), QStringLiteral("de %1"),
                QStringLiteral("of %1"));
    t.addString(QStringLiteral("WholePage"), QStringLiteral("Página inteira"),
                QStringLiteral("Página entera"), QStringLiteral("Whole page"));
    t.addString(QStringLiteral("PageWidth"), QStringLiteral("Largura da página"),
                QStringLiteral("Ancho de página"), QStringLiteral("Page width"));
    t.addString(QStringLiteral("Zoom"), QStringLiteral("Zoom"), QStringLiteral("Zoom"),
                QStringLiteral("Zoom"));
    t.addString(QStringLiteral("Print"), QStringLiteral("Imprimir"), QStringLiteral("Imprimir"),
                QStringLiteral("Print"));
}

} // namespace

// The pages are shared with the caller, but the printer is not owned: it must outlive the dialog,
// since print() uses it later.
PagePreviewDialog::PagePreviewDialog(std::shared_ptr<const PageFile> pages, QPrinter& printer,
                                     QWidget* parent)
    : QDialog(parent), pages_(std::move(pages)), printer_(printer) {
    // The table lives only during construction, so the labels take the language active now and a
    // later change does not reach an open preview.
    platform::TranslationTable texts(nullptr, &platform::Application::instance().languages());
    addTexts(texts);
    const auto text = [&texts](const char* key) { return texts.text(QString::fromLatin1(key)); };

    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName(QStringLiteral("PreviewToolBar"));
    toolBar_->setAccessibleName(text("Page"));
    viewer_ = new ReportViewer(this);
    viewer_->setAccessibleName(text("Page"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar_);
    layout->addWidget(viewer_, 1);

    // Makes an action owned by the dialog and appends it to the tool bar, so the order of the
    // calls below is the order of the buttons. Adding it to the dialog as well ties its shortcut
    // to the window and not just to the bar.
    const auto action = [this](const QString& name, const QString& label, QStyle::StandardPixmap icon,
                               const QKeySequence& key, auto slot) {
        auto* a = new QAction(style()->standardIcon(icon), label, this);
        a->setObjectName(name);
        a->setShortcut(key);
        toolBar_->addAction(a);
        addAction(a);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    action(QStringLiteral("FirstPage"), text("First"), QStyle::SP_MediaSkipBackward,
           QKeySequence(Qt::Key_Home), [this] { viewer_->firstPage(); });
    action(QStringLiteral("PriorPage"), text("Prior"), QStyle::SP_MediaSeekBackward,
           QKeySequence(Qt::Key_PageUp), [this] { viewer_->priorPage(); });
    pageBox_ = new QSpinBox(this);
    pageBox_->setObjectName(QStringLiteral("PageNumber"));
    pageBox_->setAccessibleName(text("Page"));
    pageBox_->setRange(1, std::max(1, viewer_->pageCount()));
    toolBar_->addWidget(pageBox_);
    pageTotal_ = new QLabel(this);
    pageTotal_->setObjectName(QStringLiteral("PageTotal"));
    toolBar_->addWidget(pageTotal_);
    action(QStringLiteral("NextPage"), text("Next"), QStyle::SP_MediaSeekForward,
           QKeySequence(Qt::Key_PageDown), [this] { viewer_->nextPage(); });
    action(QStringLiteral("LastPage"), text("Last"), QStyle::SP_MediaSkipForward, QKeySequence(Qt::Key_End),
           [this] { viewer_->lastPage(); });
    toolBar_->addSeparator();
    action(QStringLiteral("WholePage"), text("WholePage"), QStyle::SP_TitleBarNormalButton, QKeySequence(),
           [this] {
               viewer_->setZoomMode(ReportViewer::ZoomMode::WholePage);
               showZoom();
           });
    action(QStringLiteral("PageWidth"), text("PageWidth"), QStyle::SP_TitleBarMaxButton, QKeySequence(),
           [this] {
               viewer_->setZoomMode(ReportViewer::ZoomMode::PageWidth);
               showZoom();
           });
    zoomBox_ = new QComboBox(this);
    zoomBox_->setObjectName(QStringLiteral("ZoomPercentage"));
    zoomBox_->setAccessibleName(text("Zoom"));
    // The number is stored as item data beside its label, so choosing "75 %" passes 75 on without
    // reading the text back.
    for (const int percent : kZoomPercentages)
        zoomBox_->addItem(QStringLiteral("%1 %").arg(percent), percent);
    toolBar_->addWidget(zoomBox_);
    toolBar_->addSeparator();
    QAction* printAction = action(QStringLiteral("Print"), text("Print"), QStyle::SP_FileIcon,
                                  QKeySequence::Print, [this] { print(); });
    // The theme's printer icon is used where there is one; otherwise the standard icon set above
    // remains.
    printAction->setIcon(QIcon::fromTheme(QStringLiteral("document-print"), printAction->icon()));

    // valueChanged also fires when code sets the value, which is why showPageNumber() blocks it.
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int page) { viewer_->gotoPage(page); });
    // activated fires for the user's choice alone, so clearing the box in showZoom() does not
    // change the zoom.
    connect(zoomBox_, &QComboBox::activated, this,
            [this](int index) { viewer_->setZoomPercentage(zoomBox_->itemData(index).toInt()); });
    connect(viewer_, &ReportViewer::pageChanged, this, &PagePreviewDialog::showPageNumber);

    // Zoomed to fit the page, as the preview opens.
    viewer_->setZoomMode(ReportViewer::ZoomMode::WholePage);
    viewer_->setPages(pages_);
    // The page count is settled only once the viewer has its pages. An empty report still gets the
    // range 1 to 1, as the box needs a valid one.
    pageBox_->setRange(1, std::max(1, viewer_->pageCount()));
    pageTotal_->setText(QStringLiteral(" ") + texts.text(QStringLiteral("Of")).arg(viewer_->pageCount()) +
                        QStringLiteral(" "));
    // Repeated after the range is set, because a spin box limits a value to the range it has at
    // that moment.
    showPageNumber();
    showZoom();
}

PagePreviewDialog::~PagePreviewDialog() = default;

void PagePreviewDialog::showPageNumber() {
    // Without the block, showing the viewer's page would send it back to the viewer through
    // gotoPage().
    const QSignalBlocker quiet(pageBox_);
    pageBox_->setValue(viewer_->currentPage());
}

void PagePreviewDialog::showZoom() {
    const QSignalBlocker quiet(zoomBox_);
    // Index -1 leaves the box blank, since a fitting mode matches none of the listed percentages.
    zoomBox_->setCurrentIndex(-1);
}

void PagePreviewDialog::print() {
    // Qt's dialog takes its own texts when it is built: in the module's language.
    const platform::ScopedQtTexts qtTexts(platform::Application::instance().languages());
    QPrintDialog dialog(&printer_, this);
    // Limits the page range the user can enter to the pages of the report, with 1 as the least
    // upper bound.
    dialog.setMinMax(1, std::max(1, viewer_->pageCount()));
    if (platform::Application::instance().showModal(dialog) != QDialog::Accepted) return;
    // Reached only when the user accepted, with the printer then carrying the settings chosen in
    // the dialog.
    viewer_->print(printer_);
}

} // namespace report
