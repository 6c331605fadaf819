#include "platform/ui/SpeedButton.h"

#include "platform/ui/Application.h"

#include <QFont>
#include <QPalette>

namespace platform {

SpeedButton::SpeedButton(QWidget* parent, const QString& name, const QString& caption, const QString& hint,
                         bool showHint)
    : QToolButton(parent), hint_(hint), showHint_(showHint) {
    setObjectName(name);
    setText(caption);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus); // tool bar buttons never take the focus from the fields
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setFixedSize(65, 26);
    QFont bold(QStringLiteral("MS Sans Serif"));
    bold.setPixelSize(11);
    bold.setBold(true);
    setFont(bold);
    // Navy while it can be pressed; grey (with Qt's greyed picture) when disabled, so a
    // button that would do nothing never looks as if it would.
    QPalette navy = palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        navy.setColor(group, QPalette::ButtonText, QColor(0, 0, 128));
        navy.setColor(group, QPalette::WindowText, QColor(0, 0, 128));
    }
    navy.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 128, 128));
    navy.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
    setPalette(navy);
    updateToolTip();
    connectGuarded(this, &QToolButton::clicked, this, [this] { performClick(); });
}

void SpeedButton::performClick() {
    if (!clickHandler_) return;
    const ClickHandler handler = clickHandler_; // the handler may replace itself
    handler();
}

void SpeedButton::setHint(const QString& hint) {
    hint_ = hint;
    updateToolTip();
}

void SpeedButton::setShowHint(bool show) {
    showHint_ = show;
    updateToolTip();
}

void SpeedButton::updateToolTip() {
    setToolTip(showHint_ ? hint_ : QString());
    // A screen reader says the caption (Qt's name for a button) and then the hint; a button
    // that shows only a picture is named by its hint, unless the screen named it itself.
    setAccessibleDescription(hint_);
    if (text().isEmpty() && (accessibleName().isEmpty() || nameIsHint_)) {
        setAccessibleName(hint_);
        nameIsHint_ = true;
    }
}

} // namespace platform
