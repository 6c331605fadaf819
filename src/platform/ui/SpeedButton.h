#pragma once
// A flat tool button of the screens' tool bars: caption with a mnemonic, hint shown as a
// tool tip, bold navy caption (grey when disabled), fixed size. Its click handler is replaceable, and
// performClick() runs whatever handler is bound at that moment whether the button is
// visible or not, so a menu item can stand in for a hidden button.
#include <QString>
#include <QToolButton>
#include <functional>

namespace platform {

class SpeedButton : public QToolButton {
    Q_OBJECT
    // Translation tables set the hint by this name.
    Q_PROPERTY(QString hint READ hint WRITE setHint)
public:
    using ClickHandler = std::function<void()>;

    explicit SpeedButton(QWidget* parent = nullptr, const QString& name = {}, const QString& caption = {},
                         const QString& hint = {}, bool showHint = true);

    void setClickHandler(ClickHandler handler) { clickHandler_ = std::move(handler); }
    const ClickHandler& clickHandler() const { return clickHandler_; }

    // Runs the bound handler, if any. Exceptions propagate to the caller, so a handler that
    // clicks another button shares its guard.
    void performClick();

    void setHint(const QString& hint);
    QString hint() const { return hint_; }
    // Whether the hint is shown as a tool tip.
    void setShowHint(bool show);
    bool showHint() const { return showHint_; }

private:
    void updateToolTip();

    ClickHandler clickHandler_;
    QString hint_;
    bool showHint_ = true;
    bool nameIsHint_ = false; // the accessible name was taken from the hint
};

} // namespace platform
