/*
 * Collects typed digits in digits_ and turns them into a date as the day, month and year become
 * whole. keyPressEvent sends plain digits to typeDigit and leaves other keys to QDateEdit, apart
 * from Home and select-all, which restart the entry. before_ holds the date to return to, since a
 * partial entry already changes the shown one.
 */
#include "DateBox.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

namespace platform {

DateBox::DateBox(QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
}

void DateBox::startOver() {
    digits_.clear();
    before_ = date();
    setSelectedSection(QDateTimeEdit::DaySection);
}

void DateBox::focusInEvent(QFocusEvent* event) {
    QDateEdit::focusInEvent(event);
    startOver();
}

void DateBox::mousePressEvent(QMouseEvent* event) {
    // The base handler picks the clicked section, which stays selected; the next digits still
    // start with the day.
    QDateEdit::mousePressEvent(event);
    digits_.clear();
    before_ = date();
}

bool DateBox::focusNextPrevChild(bool next) {
    // Going straight to QWidget bypasses the section stepping that QDateEdit does on Tab.
    return QWidget::focusNextPrevChild(next);
}

void DateBox::typeDigit(QChar digit) {
    if (digits_.size() == 8) startOver();
    digits_ += digit;
    const int day = digits_.left(2).toInt();
    const int month = digits_.size() >= 4 ? digits_.mid(2, 2).toInt() : date().month();
    const int year = digits_.size() == 8 ? digits_.mid(4, 4).toInt() : date().year();
    if (digits_.size() == 8) {
        const QDate typed(year, month, day);
        if (!typed.isValid() || typed < minimumDate() || typed > maximumDate()) {
            QApplication::beep();
            setDate(before_);
            startOver();
            return;
        }
        setDate(typed);
        setSelectedSection(QDateTimeEdit::YearSection);
        return;
    }
    // A part typed whole shows at once; the day a month lacks waits for the whole date.
    if (digits_.size() == 2 || digits_.size() == 4) {
        // With 28/02/2026 shown, typing 31 still shows 28 while digits_ keeps 31, so a following
        // 03 gives 31/03/2026. The month is clamped because its range is checked only below.
        const QDate shown(year, month, std::min(day, QDate(year, std::clamp(month, 1, 12), 1).daysInMonth()));
        if (day < 1 || day > 31 || (digits_.size() == 4 && (month < 1 || month > 12))) {
            QApplication::beep();
            // Drops just the refused pair: 0113 goes back to 01, and the month can be typed again.
            digits_.chop(2);
            return;
        }
        if (shown.isValid()) setDate(shown);
    }
    setSelectedSection(digits_.size() < 2   ? QDateTimeEdit::DaySection
                       : digits_.size() < 4 ? QDateTimeEdit::MonthSection
                                            : QDateTimeEdit::YearSection);
}

void DateBox::keyPressEvent(QKeyEvent* event) {
    // Keypad digits carry KeypadModifier, which must not keep them from counting as plain input.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Home && modifiers == Qt::NoModifier) {
        startOver();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        startOver();
        selectAll();
        return;
    }
    const QString text = event->text();
    if (modifiers == Qt::NoModifier && text.size() == 1 && text.at(0).isDigit()) {
        typeDigit(text.at(0));
        return;
    }
    QDateEdit::keyPressEvent(event);
}

} // namespace platform
