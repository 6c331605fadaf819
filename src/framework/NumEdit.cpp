#include "framework/NumEdit.h"

#include "platform/db/FormatSettings.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Characters the filter works with, as the edit box's character messages carry them.
constexpr char16_t Backspace = 0x08;
constexpr char16_t CopyKey = 0x03;  // Ctrl+C
constexpr char16_t PasteKey = 0x16; // Ctrl+V
constexpr char16_t CutKey = 0x18;   // Ctrl+X
constexpr char16_t OtherControl = 0x7f;

// Set while a control that failed its range check takes the focus back, so the control
// that just got the focus does not run its own check on the way out.
bool restoringFocus = false;

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Focus that comes and goes with the window or a popup menu is not a move between fields.
bool movesBetweenFields(Qt::FocusReason reason) {
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace

TNumEdit::TNumEdit(QWidget* parent, const QString& name) : QLineEdit(parent) {
    setObjectName(name);
    setAlignment(alignment_ | Qt::AlignVCenter);
    setText(fixedText(0));
}

QLocale TNumEdit::locale() const {
    return dbaccess::formatSettings().locale;
}

QChar TNumEdit::separator() const {
    const QString point = locale().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.at(0);
}

QString TNumEdit::fixedText(double number) const {
    QLocale plain = locale();
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = plain.toString(number, 'f', decimals_);
    // The parser knows the ASCII minus only.
    if (plain.negativeSign() != QStringLiteral("-")) text.replace(plain.negativeSign(), QStringLiteral("-"));
    return text;
}

double TNumEdit::parseNumber(const QString& text, QChar decimalSeparator) {
    QString digits = QStringLiteral("0");
    bool separatorSeen = false;
    for (QChar c : text) {
        if (isAsciiDigit(c)) {
            digits += c;
        } else if (c == decimalSeparator && !separatorSeen) {
            separatorSeen = true;
            digits += QLatin1Char('.');
        }
    }
    if (digits.endsWith(QLatin1Char('.'))) digits.chop(1);
    bool ok = false;
    double number = digits.toDouble(&ok);
    // More digits than any number holds: the largest number, never an infinity that
    // would reach the database; the range check refuses it.
    if (!ok || !std::isfinite(number)) number = std::numeric_limits<double>::max();
    if (digits != QStringLiteral("0") && text.startsWith(QLatin1Char('-'))) number = -number;
    return number == 0 ? 0.0 : number; // never a negative zero
}

double TNumEdit::value() const {
    if (!objectName().isEmpty() && text() == objectName()) return 0;
    return parseNumber(text(), separator());
}

void TNumEdit::setValue(double number) {
    setText(fixedText(number));
    selectAllWhenFocused();
    update();
}

void TNumEdit::setDecimals(int decimals) {
    const double number = value();
    decimals_ = std::clamp(decimals, 0, 255);
    setValue(number);
}

void TNumEdit::setShowSeparator(bool show) {
    showSeparator_ = show;
    update();
}

void TNumEdit::setNumberAlignment(Qt::Alignment alignment) {
    alignment_ = alignment & Qt::AlignHorizontal_Mask;
    setAlignment(alignment_ | Qt::AlignVCenter);
    selectAllWhenFocused();
    update();
}

bool TNumEdit::inRange() const {
    const double number = value();
    if (std::fabs(number) == std::numeric_limits<double>::max()) return false; // beyond any number
    if (minValue_ == 0 && maxValue_ == 0) return true;
    return minValue_ <= number && number <= maxValue_;
}

QString TNumEdit::paintedText() const {
    if (!showSeparator_) return fixedText(value());
    QLocale grouped = locale();
    grouped.setNumberOptions(QLocale::DefaultNumberOptions);
    return grouped.toString(value(), 'f', decimals_);
}

bool TNumEdit::wholeTextSelected() const {
    return selectedText().size() == text().size();
}

void TNumEdit::selectAllWhenFocused() {
    if (hasFocus()) selectAll();
}

void TNumEdit::refuse() {
    QApplication::beep();
    emit keyRefused();
}

// --- Keys --------------------------------------------------------------------------

void TNumEdit::keyPressEvent(QKeyEvent* event) {
    int key = event->key();
    emit keyDown(key, event->modifiers());
    if (key == 0) return;
    if (isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }

    const bool control = event->modifiers() & Qt::ControlModifier;
    const bool alt = event->modifiers() & Qt::AltModifier;
    QChar typed;
    if (alt && !control) {
        event->ignore(); // menu mnemonics are not typed text
        return;
    }
    if (control) {
        switch (event->key()) {
        case Qt::Key_C:
            typed = QChar(CopyKey);
            break;
        case Qt::Key_V:
            typed = QChar(PasteKey);
            break;
        case Qt::Key_X:
            typed = QChar(CutKey);
            break;
        default:
            // Other control characters are refused; Ctrl with a movement key moves.
            if ((event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z) || event->key() == Qt::Key_Backspace)
                typed = QChar(OtherControl);
            break;
        }
    } else if (event->key() == Qt::Key_Backspace) {
        typed = QChar(Backspace);
    } else if (!event->text().isEmpty() && event->text().at(0) >= QLatin1Char(' ') &&
               event->text().at(0) != QChar(OtherControl)) {
        typed = event->text().at(0);
    }
    if (typed.isNull()) {
        // Movement, Delete, Enter, Esc and Tab keep their usual meaning.
        QLineEdit::keyPressEvent(event);
        return;
    }

    event->accept();
    emit keyPress(typed);
    if (typed.isNull() || !filterCharacter(typed)) return;
    if (typed == QChar(Backspace) || typed == QChar(CopyKey) || typed == QChar(PasteKey) ||
        typed == QChar(CutKey))
        QLineEdit::keyPressEvent(event);
    else
        insert(QString(typed));
}

bool TNumEdit::filterCharacter(QChar& key) {
    const QChar decimalSeparator = separator();
    if (key == QLatin1Char(',') || key == QLatin1Char('.')) key = decimalSeparator;

    const bool clipboard = key == QChar(CopyKey) || key == QChar(PasteKey) || key == QChar(CutKey);
    const bool accepted = isAsciiDigit(key) || key == decimalSeparator || key == QLatin1Char('-') ||
                          key == QChar(Backspace) || clipboard;
    if (!accepted) {
        refuse();
        return false;
    }
    // Nothing may be typed in front of the minus sign.
    if (key != QLatin1Char('-') && value() < 0 && cursorPosition() == 0 && !hasSelectedText()) {
        refuse();
        return false;
    }
    if (key == decimalSeparator && decimals_ == 0) {
        refuse();
        return false;
    }

    if (key == QLatin1Char('-') && !wholeTextSelected()) {
        // Toggle the sign; the caret keeps its place among the digits.
        const QString before = text();
        const double number = value();
        QString after;
        if (number > 0)
            after = QLatin1Char('-') + before;
        else if (number < 0)
            after = before.mid(1);
        else
            return false;
        const int caret = cursorPosition();
        setText(after);
        setCursorPosition(std::max(0, caret + static_cast<int>(after.size() - before.size())));
        return false;
    }

    if (key == decimalSeparator) {
        const bool whole = wholeTextSelected();
        const qsizetype existing = text().indexOf(decimalSeparator);
        if (existing >= 0 && !whole) {
            setCursorPosition(static_cast<int>(existing + 1));
            return false;
        }
        const int start = hasSelectedText() ? selectionStart() : cursorPosition();
        if (!whole && text().size() - start > decimals_) {
            setText(text().left(start + decimals_));
            setCursorPosition(start);
        }
    }

    // A full decimal part: a new character takes the room of the last one, and at the end
    // nothing more fits. Deleting and copying are never held back (nor do they drop a digit).
    if (key != QChar(Backspace) && key != QChar(CopyKey) && key != QChar(CutKey)) {
        const qsizetype separatorAt = text().indexOf(decimalSeparator);
        const int caret = cursorPosition();
        if (separatorAt >= 0 && caret > separatorAt && !hasSelectedText() &&
            text().size() - separatorAt - 1 >= decimals_) {
            if (caret < text().size()) {
                setText(text().left(text().size() - 1));
                setCursorPosition(caret);
            } else {
                refuse();
                return false;
            }
        }
    }
    return true;
}

// --- Focus, mouse, painting ----------------------------------------------------------

void TNumEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // A click gives the focus before the control sees the button press.
    focusByClick_ = event->reason() == Qt::MouseFocusReason;
    if (!movesBetweenFields(event->reason())) return;
    // A text beyond any number stays as typed, for the user to mend.
    if (std::fabs(value()) != std::numeric_limits<double>::max()) setText(fixedText(value()));
    emit entered();
    selectAll();
}

void TNumEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    update();
    if (!movesBetweenFields(event->reason()) || restoringFocus) return;
    if (inRange()) {
        emit exited();
        return;
    }
    if (isSignalConnected(QMetaMethod::fromSignal(&TNumEdit::outOfRange)))
        emit outOfRange();
    else
        QApplication::beep();
    // Back into the control, unless the focus left the window (it is closing or hidden).
    const QWidget* next = QApplication::focusWidget();
    if (!isVisible() || !isEnabled() || next == nullptr || next->window() != window()) return;
    restoringFocus = true;
    setFocus(Qt::OtherFocusReason);
    restoringFocus = false;
    selectAll();
}

void TNumEdit::mousePressEvent(QMouseEvent* event) {
    const bool firstClick = focusByClick_;
    focusByClick_ = false;
    QLineEdit::mousePressEvent(event);
    if (firstClick && event->button() == Qt::LeftButton && hasFocus()) selectAll();
}

void TNumEdit::paintEvent(QPaintEvent* event) {
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    // The same text area the edit box uses (its frame, text margins and inner margins).
    QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    area = area.marginsRemoved(textMargins()).adjusted(2, 1, -2, -1);
    painter.setClipRect(area);
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(area, static_cast<int>(alignment_ | Qt::AlignVCenter), paintedText());
}
