#pragma once
// A date box that takes typed digits as a masked edit does: after the box takes the focus
// (by click or by key), Home or Ctrl+A, the digits typed fill the day, the month and the
// year in turn ("01112026" is 01/11/2026), each shown as soon as it is whole; a date that
// does not exist is refused with a beep and the box keeps its date. Tab and Shift+Tab leave
// the box rather than step through its sections; the arrow keys still step them.
#include <QDateEdit>

namespace platform {

class DateBox : public QDateEdit {
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void startOver();
    void typeDigit(QChar digit);

    QString digits_; // typed since the last start, at most 8 (ddMMyyyy)
    QDate before_;   // the date when the typing started
};

} // namespace platform
