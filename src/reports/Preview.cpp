/*
 * Builds the preview window around a report viewer and turns buttons, keys, menu items and the
 * zoom list into calls on that viewer. Execute attaches the report and shows the window; FormShow
 * then clears Executed and focuses the page box, and that focus makes NumEdit1Enter generate the
 * pages. Page moves come back through the viewer's pageChanged signal, which writes the current
 * page into the box. The constructor builds the tool bar before the menu, which takes its buttons,
 * and binds the handlers last, when the components exist.
 */
#include "reports/Preview.h"

#include "framework/NumEdit.h"
#include "platform/report/Report.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/Application.h"
#include "platform/ui/ContextMenu.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/WindowSize.h"

#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

namespace {

constexpr QColor Navy(0, 0, 128);

// Without a colour group, setColor covers active, inactive and disabled alike, so this text keeps
// its colour on a disabled widget too.
void setTextColor(QWidget& widget, const QColor& color) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    widget.setPalette(palette);
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& caption) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    setTextColor(*label, Navy);
    return label;
}

QFrame* makeLoweredPanel(QWidget* parent, const QString& name) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    return panel;
}

// A flat 25 × 25 picture button of the paging panel.
platform::SpeedButton* makePagingButton(QWidget* parent, const QString& name, const QString& hint,
                                        QStyle::StandardPixmap picture) {
    // With an empty caption SpeedButton uses the hint as its accessible name, so a picture button
    // needs a hint that makes sense when read aloud.
    auto* button = new platform::SpeedButton(parent, name, QString(), hint);
    button->setFixedSize(25, 25);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIcon(parent->style()->standardIcon(picture));
    return button;
}

// A flat tool bar button with its picture above the caption.
platform::SpeedButton* makeToolButton(QWidget* parent, const QString& name, const QString& caption,
                                      const QString& hint, const QIcon& picture) {
    auto* button = new platform::SpeedButton(parent, name, caption, hint);
    // Replaces the 65 × 26 set by SpeedButton's constructor; the 24 pixel picture and the caption
    // under it need the extra height.
    button->setFixedSize(65, 50);
    button->setIcon(picture);
    button->setIconSize(QSize(24, 24));
    return button;
}

} // namespace

// Qt::Window keeps this a window of its own even when it has a parent.
TF_Preview::TF_Preview(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(QStringLiteral("Visualização"));
    // Closing the preview must not end the application, even if it is the last window open.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(979, 692);
    // Centred when not maximised.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // On a free area of 1920 × 1080 at the origin the centres are (959, 539) and (489, 345),
        // so the window goes to (470, 194).
        move(available.center() - rect().center());
    }

    // Must come first: the layout, the menu and the tab order below use the widgets it creates.
    buildToolBar();

    ppViewer1 = new report::ReportViewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->setDeadSpace(30);
    ppViewer1->setPageColor(palette().color(QPalette::Base));
    ppViewer1->setZoomMode(report::ReportViewer::ZoomMode::PageWidth);
    // The keys stay with the page box; a click on the page does not take the focus.
    ppViewer1->setFocusPolicy(Qt::NoFocus);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(15);
    L_Status = new QLabel(QStringLiteral("..."), Panel1);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    QFont bold = L_Status->font();
    bold.setBold(true);
    L_Status->setFont(bold);
    setTextColor(*L_Status, Qt::black);
    auto* statusLayout = new QHBoxLayout(Panel1);
    statusLayout->setContentsMargins(4, 0, 4, 0);
    statusLayout->addWidget(L_Status, 1);

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("ToolBar1Border"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto* formLayout = new QVBoxLayout(this);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->setSpacing(0);
    formLayout->addWidget(ToolBar1);
    formLayout->addWidget(line);
    // Only the viewer stretches; the tool bar and the status panel have fixed heights, so extra
    // height goes to the page.
    formLayout->addWidget(ppViewer1, 1);
    formLayout->addWidget(Panel1);

    PopupMenu1 = new platform::ContextMenu(this, QStringLiteral("PopupMenu1"));
    Imprime1 = PopupMenu1->addItem(QStringLiteral("Imprime1"), QStringLiteral("Imprime"),
                                   QKeySequence(Qt::CTRL | Qt::Key_P), B_Imprime);
    PopupMenu1->addSeparatorItem(QStringLiteral("N1"));
    Irparapgina1 = PopupMenu1->addItem(QStringLiteral("Irparapgina1"), QStringLiteral("Ir para página ..."),
                                       QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 = PopupMenu1->addItem(QStringLiteral("Zoom1"), QStringLiteral("Zoom"),
                                QKeySequence(Qt::CTRL | Qt::Key_Z));
    PopupMenu1->addSeparatorItem(QStringLiteral("N2"));
    Sair1 = PopupMenu1->addItem(QStringLiteral("Sair1"), QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape),
                                B_Sair);
    PopupMenu1->attachTo(this);

    setTabOrder(NumEdit1, AdrockComboBox1);
    // Last, because it dereferences the viewer, the menu items and the tool bar widgets.
    bindHandlers();
}

// The child widgets are deleted by Qt through their parents; the report belongs to the caller and
// is left alone.
TF_Preview::~TF_Preview() = default;

// Creates the widgets first and lays them out afterwards; the order of the addWidget calls, not of
// creation, sets their place from left to right.
void TF_Preview::buildToolBar() {
    ToolBar1 = new QFrame(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(55);

    B_Sair = makeToolButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                            QStringLiteral("Fechar a janela"),
                            style()->standardIcon(QStyle::SP_DialogCloseButton));
    // The style's file icon stands in when the desktop's icon theme has no print icon.
    B_Imprime = makeToolButton(
        ToolBar1, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
        QStringLiteral("Imprimir o relatório"),
        QIcon::fromTheme(QStringLiteral("document-print"), style()->standardIcon(QStyle::SP_FileIcon)));
    ToolButton7 = new QFrame(ToolBar1);
    ToolButton7->setObjectName(QStringLiteral("ToolButton7"));
    ToolButton7->setFrameShape(QFrame::VLine);
    ToolButton7->setFrameShadow(QFrame::Sunken);
    ToolButton7->setFixedSize(8, 50);

    Panel2 = makeLoweredPanel(ToolBar1, QStringLiteral("Panel2"));
    Label2 = makeLabel(Panel2, QStringLiteral("Label2"), QStringLiteral("Paginação"));
    SpeedButton3 = makePagingButton(Panel2, QStringLiteral("SpeedButton3"), QStringLiteral("Primeira página"),
                                    QStyle::SP_MediaSkipBackward);
    SpeedButton4 = makePagingButton(Panel2, QStringLiteral("SpeedButton4"), QStringLiteral("Página anterior"),
                                    QStyle::SP_MediaSeekBackward);
    NumEdit1 = new TNumEdit(Panel2, QStringLiteral("NumEdit1"));
    NumEdit1->setFixedSize(34, 24);
    NumEdit1->setNumberAlignment(Qt::AlignHCenter);
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    QFont pageFont = NumEdit1->font();
    pageFont.setBold(true);
    pageFont.setPixelSize(13);
    NumEdit1->setFont(pageFont);
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    // Shows 1 until the viewer has pages and showCurrentPage writes the real number.
    NumEdit1->setValue(1);
    SpeedButton5 = makePagingButton(Panel2, QStringLiteral("SpeedButton5"), QStringLiteral("Próxima página"),
                                    QStyle::SP_MediaSeekForward);
    SpeedButton6 = makePagingButton(Panel2, QStringLiteral("SpeedButton6"), QStringLiteral("Última página"),
                                    QStyle::SP_MediaSkipForward);
    auto* pagingRow = new QHBoxLayout;
    pagingRow->setSpacing(1);
    pagingRow->addWidget(SpeedButton3);
    pagingRow->addWidget(SpeedButton4);
    pagingRow->addWidget(NumEdit1);
    pagingRow->addWidget(SpeedButton5);
    pagingRow->addWidget(SpeedButton6);
    auto* pagingLayout = new QVBoxLayout(Panel2);
    pagingLayout->setContentsMargins(3, 1, 3, 2);
    pagingLayout->setSpacing(1);
    pagingLayout->addWidget(Label2, 0, Qt::AlignHCenter);
    pagingLayout->addLayout(pagingRow);

    Panel3 = makeLoweredPanel(ToolBar1, QStringLiteral("Panel3"));
    Label3 = makeLabel(Panel3, QStringLiteral("Label3"), QStringLiteral("Zoom"));
    AdrockComboBox1 = new QComboBox(Panel3);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setEditable(false);
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    // AdrockComboBox1Change compares these texts literally, so a changed wording must be changed
    // there too. Page width has to stay first, because FormShow selects index 0. A further
    // percentage needs no new code if it is a whole number followed directly by the sign.
    AdrockComboBox1->addItems({QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"),
                               QStringLiteral("Tamanho Normal"), QStringLiteral("10%"), QStringLiteral("25%"),
                               QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                               QStringLiteral("150%")});
    // 124 pixels, or wider when the longest entry would not fit in the screen's font.
    AdrockComboBox1->setFixedWidth(std::max(124, AdrockComboBox1->sizeHint().width()));
    auto* zoomLayout = new QVBoxLayout(Panel3);
    zoomLayout->setContentsMargins(3, 1, 3, 2);
    zoomLayout->setSpacing(1);
    zoomLayout->addWidget(Label3, 0, Qt::AlignHCenter);
    zoomLayout->addWidget(AdrockComboBox1);

    auto* barLayout = new QHBoxLayout(ToolBar1);
    barLayout->setContentsMargins(2, 2, 2, 2);
    barLayout->setSpacing(2);
    barLayout->addWidget(B_Sair);
    barLayout->addWidget(B_Imprime);
    barLayout->addWidget(ToolButton7);
    barLayout->addWidget(Panel2);
    barLayout->addWidget(Panel3);
    barLayout->addStretch(1);
}

// The lambdas call virtual methods when the event arrives, so an override in a derived class is
// used although the binding is done in this constructor.
void TF_Preview::bindHandlers() {
    using platform::connectGuarded;
    B_Sair->setClickHandler([this] { B_SairClick(); });
    B_Imprime->setClickHandler([this] { B_ImprimeClick(); });
    SpeedButton3->setClickHandler([this] { SpeedButton3Click(); });
    SpeedButton4->setClickHandler([this] { SpeedButton4Click(); });
    SpeedButton5->setClickHandler([this] { SpeedButton5Click(); });
    SpeedButton6->setClickHandler([this] { SpeedButton6Click(); });
    Imprime1->setClickHandler([this] { Imprime1Click(); });
    Irparapgina1->setClickHandler([this] { Irparapgina1Click(); });
    Zoom1->setClickHandler([this] { Zoom1Click(); });
    Sair1->setClickHandler([this] { Sair1Click(); });

    connectGuarded(NumEdit1, &TNumEdit::entered, this, [this] { NumEdit1Enter(); });
    connectGuarded(NumEdit1, &TNumEdit::exited, this, [this] { NumEdit1Exit(); });
    // The key is passed by reference, so the zero written by NumEdit1KeyDown gets back to the page
    // box.
    connectGuarded(NumEdit1, &TNumEdit::keyDown, this,
                   [this](int& key, Qt::KeyboardModifiers modifiers) { NumEdit1KeyDown(key, modifiers); });
    // The page box's first focus as the window opens comes with the window's activation,
    // which the control does not count as entering it; the pages are generated then too.
    NumEdit1->installEventFilter(this);
    connectGuarded(ppViewer1, &report::ReportViewer::pageChanged, this, [this] { ppViewer1PageChange(); });
    connectGuarded(ppViewer1, &report::ReportViewer::statusChanged, this,
                   [this] { ppViewer1StatusChange(); });
    // Only a choice of the user runs the zoom handler, not a selection made in code.
    connectGuarded(AdrockComboBox1, &QComboBox::activated, this, [this] { AdrockComboBox1Change(); });
}

void TF_Preview::Execute(report::Report& report) {
    // Set before the window is shown, because showing it starts the generation. The viewer is
    // given the address only, so the report must outlive this call.
    ppViewer1->setReport(&report);
    platform::fillScreen(*this);
    platform::Application::instance().showModal(*this);
}

// --- Handlers ------------------------------------------------------------------------

void TF_Preview::FormShow() {
    // Cleared before the focus is set below: the focus leads to NumEdit1Enter, which does nothing
    // while Executed is true. A second showing therefore generates its pages anew.
    Executed = false;
    // The viewer starts at page width already.
    AdrockComboBox1->setCurrentIndex(0);
    NumEdit1->setFocus(Qt::TabFocusReason);
}

void TF_Preview::NumEdit1Enter() {
    // Both the box's entered signal and eventFilter lead here; once the pages exist, later visits
    // to the box must not build them again.
    if (Executed) return;
    // A cancelled layout closes the window: no preview of part of the report stays open.
    if (!ppViewer1->generate()) {
        // Queued, so the window closes from the event loop after the current focus event has been
        // dealt with, not in the middle of it.
        QMetaObject::invokeMethod(
            this, [this] { close(); }, Qt::QueuedConnection);
        return;
    }
    Executed = true;
}

void TF_Preview::NumEdit1Exit() {
    // The C locale with format 'f' and no decimals gives plain digits: 1234 becomes "1234", with
    // no separator or exponent to upset toInt. A value outside the range of int, such as
    // 3000000000, fails the conversion and throws.
    const QString text = QLocale::c().toString(NumEdit1->value(), 'f', 0);
    bool ok = false;
    const int page = text.toInt(&ok);
    if (!ok)
        throw std::runtime_error(
            QStringLiteral("'%1' não é um número de página válido").arg(text).toStdString());
    ppViewer1->gotoPage(page);
    // A number beyond the pages (or 0) lands on the last (or first) page, which may be the
    // one in view already: the box shows the page actually in view.
    showCurrentPage();
}

void TF_Preview::NumEdit1KeyDown(int& key, Qt::KeyboardModifiers modifiers) {
    // Masks out flags such as the keypad's, so Ctrl+End on the keypad still counts as Ctrl alone,
    // while Ctrl+Shift+End does not.
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool ctrlAlone = held == Qt::ControlModifier;
    report::ReportViewer& viewer = *ppViewer1;
    const int position = viewer.verticalPosition();
    const int step = viewer.verticalIncrement();
    // The bar's last position; 0 when the page fits in the view.
    auto bottom = [&viewer] { return std::max(0, viewer.verticalRange() - viewer.clientHeight()); };

    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter does the same as leaving the box, but the focus stays.
        NumEdit1Exit();
        break;
    case Qt::Key_PageUp:
        if (position <= 0) {
            // At the first page there is nothing above: the view stays.
            if (viewer.currentPage() > 1) {
                viewer.priorPage();
                // bottom() is evaluated after the page change, so it measures the page now in
                // view; reading backwards goes on from its lower end.
                viewer.setVerticalPosition(bottom());
            }
        } else {
            viewer.setVerticalPosition(position - 10 * step);
        }
        break;
    case Qt::Key_PageDown:
        // With a range of 1200 and a view height of 700 the bottom is 500. At 300 with a step of
        // 20 the key scrolls to 500, and the next press turns the page. A page that fits has
        // bottom 0, so the key turns it at once.
        if (position >= bottom()) {
            if (viewer.currentPage() < viewer.pageCount()) {
                viewer.nextPage();
                viewer.setVerticalPosition(0);
            }
        } else {
            viewer.setVerticalPosition(position + 10 * step);
        }
        break;
    case Qt::Key_End:
        // Ctrl alone jumps between pages; with other modifiers or none the key stays within the
        // current page.
        if (ctrlAlone)
            viewer.lastPage();
        else
            viewer.setVerticalPosition(bottom());
        break;
    case Qt::Key_Home:
        if (ctrlAlone)
            viewer.firstPage();
        else
            viewer.setVerticalPosition(0);
        break;
    case Qt::Key_Left:
        viewer.setHorizontalPosition(viewer.horizontalPosition() - viewer.horizontalIncrement());
        break;
    case Qt::Key_Right:
        viewer.setHorizontalPosition(viewer.horizontalPosition() + viewer.horizontalIncrement());
        break;
    case Qt::Key_Up:
        viewer.setVerticalPosition(position - step);
        break;
    case Qt::Key_Down:
        viewer.setVerticalPosition(position + step);
        break;
    default:
        // Returning with key unchanged lets digits, Tab and editing keys work in the box.
        return; // left to the page box
    }
    // Reached even when nothing moved, as with PageUp at the top of page one, so the box does not
    // act on these keys itself.
    key = 0;
}

void TF_Preview::ppViewer1PageChange() {
    // Buttons and keys that turn the page do not touch the box; it follows through this signal.
    showCurrentPage();
}

void TF_Preview::ppViewer1StatusChange() {
    L_Status->setText(ppViewer1->statusText());
}

void TF_Preview::SpeedButton3Click() {
    ppViewer1->firstPage();
}

void TF_Preview::SpeedButton4Click() {
    ppViewer1->priorPage();
}

void TF_Preview::SpeedButton5Click() {
    ppViewer1->nextPage();
}

void TF_Preview::SpeedButton6Click() {
    ppViewer1->lastPage();
}

void TF_Preview::AdrockComboBox1Change() {
    using Mode = report::ReportViewer::ZoomMode;
    const QString choice = AdrockComboBox1->currentText();
    if (choice == QStringLiteral("Largura da Página")) {
        ppViewer1->setZoomMode(Mode::PageWidth);
    } else if (choice == QStringLiteral("Página Inteira")) {
        ppViewer1->setZoomMode(Mode::WholePage);
    } else if (choice == QStringLiteral("Tamanho Normal")) {
        ppViewer1->setZoomPercentage(100);
    } else if (choice.endsWith(QLatin1Char('%'))) {
        bool ok = false;
        // "75%" loses its last character and gives 75. A text that does not parse leaves the zoom
        // as it was.
        const int percent = choice.chopped(1).toInt(&ok);
        if (ok) ppViewer1->setZoomPercentage(percent);
    }
    // Back to the page box, so that the paging keys scroll the report again instead of changing
    // the zoom list.
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Preview::B_ImprimeClick() {
    ppViewer1->print();
}

void TF_Preview::Imprime1Click() {
    // Goes through the button, so a handler replaced there also applies to the menu item.
    B_Imprime->performClick();
}

void TF_Preview::B_SairClick() {
    // Ends the modal showing, and with it Execute.
    close();
}

void TF_Preview::Sair1Click() {
    B_Sair->performClick();
}

void TF_Preview::Irparapgina1Click() {
    // Only moves the focus; the jump follows when the user presses Enter or leaves the box.
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Preview::Zoom1Click() {
    AdrockComboBox1->setFocus(Qt::OtherFocusReason);
}

// --- Events --------------------------------------------------------------------------

void TF_Preview::showCurrentPage() {
    // With no pages there is no current page to show, so the box keeps its value.
    if (ppViewer1->pageCount() > 0) NumEdit1->setValue(ppViewer1->currentPage());
}

void TF_Preview::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. They must not run FormShow, which would clear Executed and have the pages
    // generated again. The guard keeps exceptions from passing through Qt's event delivery.
    if (!event->spontaneous()) platform::Application::instance().guard([this] { FormShow(); });
}

bool TF_Preview::eventFilter(QObject* watched, QEvent* event) {
    // The filter sees the event before the box does, and Executed limits it to a showing whose
    // pages are not generated yet.
    if (watched == NumEdit1 && event->type() == QEvent::FocusIn && !Executed)
        platform::Application::instance().guard([this] { NumEdit1Enter(); });
    // The event is passed on, so the box still takes the focus normally.
    return QWidget::eventFilter(watched, event);
}
