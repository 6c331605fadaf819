/*
 * Builds a fixed-size window with a tool bar strip over a client area and centres it on the
 * screen. The constructor nests the strip's panels, has the framework helpers stack them, and
 * keeps the client area for derived screens to fill. Widgets added later share the strip's one
 * layout.
 */
#include "framework/GlobalForm5.h"

#include "framework/ToolBarBand.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

namespace {

void paintWhite(QWidget& widget) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, Qt::white);
    widget.setPalette(palette);
    // A child widget shows its parent through unless it fills its own background, so the white
    // needs this flag as well as the palette.
    widget.setAutoFillBackground(true);
}

QFrame* makePanel(QWidget* parent, const QString& name) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::NoFrame);
    paintWhite(*panel);
    return panel;
}

} // namespace

TF_Global_Form5::TF_Global_Form5(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("F_Global_Form5"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setAttribute(Qt::WA_QuitOnClose, false);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    setPalette(palette);
    setFixedSize(398, 210);

    Panel_ToolBar = makePanel(this, QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->setFixedHeight(37);
    Panel_TopToolBar = makePanel(Panel_ToolBar, QStringLiteral("Panel_TopToolBar"));
    Panel_TopToolBar->setFixedHeight(5);
    ToolBar1 = makePanel(Panel_ToolBar, QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(29);
    Panel_Separator_1 = makePanel(ToolBar1, QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setFixedSize(1, 26);
    Bevel_Panel = framework::createBevel(Panel_ToolBar);

    toolBarLayout_ = new QHBoxLayout(ToolBar1);
    toolBarLayout_->setContentsMargins(0, 0, 0, 0);
    toolBarLayout_->setSpacing(0);
    toolBarLayout_->addWidget(Panel_Separator_1);
    toolBarLayout_->addStretch(1);

    framework::stackToolBarBand(Panel_ToolBar, Panel_TopToolBar, ToolBar1, Bevel_Panel);

    clientArea_ = framework::addClientArea(*this, Panel_ToolBar);
}

void TF_Global_Form5::addToolBarWidget(QWidget* widget) {
    // The stretch added by the constructor stays last and keeps the widgets to the left. With
    // separator and stretch the count is 2, so the first widget goes in at index 1 and the next at
    // 2.
    toolBarLayout_->insertWidget(toolBarLayout_->count() - 1, widget);
}

void TF_Global_Form5::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show centres the window; hiding and showing it again keeps the place the user
    // gave it.
    if (centred_) return;
    centred_ = true;
    if (QScreen* shownOn = screen()) {
        // The frame rectangle includes the title bar, and move() places that frame's corner, so
        // the whole window is centred.
        QRect frame = frameGeometry();
        frame.moveCenter(shownOn->availableGeometry().center());
        move(frame.topLeft());
    }
}
