#pragma once
// A single-line edit box for one number. The keys typed into it can only make a
// well-formed number with at most Decimals decimals; the minus key toggles the sign;
// leaving it checks the range; without the focus it shows the number with thousands
// separators. The text is the only storage: Value is always worked out from it. Numbers
// follow the module's regional settings (dbaccess::formatSettings().locale).
#include <QChar>
#include <QLineEdit>
#include <QLocale>
#include <QString>

class TNumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TNumEdit(QWidget* parent = nullptr, const QString& name = {});

    // Where the text sits, while editing and when painted: Qt::AlignLeft, AlignRight or
    // AlignHCenter.
    Qt::Alignment numberAlignment() const { return alignment_; }
    void setNumberAlignment(Qt::Alignment alignment);

    int decimals() const { return decimals_; }
    // Rewrites the current value with the new number of decimals.
    void setDecimals(int decimals);

    bool showSeparator() const { return showSeparator_; }
    void setShowSeparator(bool show);

    // The allowed range; both 0 means no range.
    double minValue() const { return minValue_; }
    void setMinValue(double value) { minValue_ = value; }
    double maxValue() const { return maxValue_; }
    void setMaxValue(double value) { maxValue_ = value; }

    // The number the text stands for (0 for the component name itself).
    double value() const;
    // Writes value in fixed notation with Decimals decimals (so it reads back rounded).
    void setValue(double value);

    // Whether the value passes the range check run when the focus leaves. A text with more
    // digits than any number holds never passes.
    bool inRange() const;
    // The text painted while the control does not have the focus.
    QString paintedText() const;

    // Parses text as this control does: digits and the first decimal separator count,
    // everything else is skipped, a leading "-" makes it negative. Never infinite: a text
    // beyond the largest number reads as the largest number.
    static double parseNumber(const QString& text, QChar decimalSeparator);

signals:
    // Before any filtering; set key to 0 to swallow the key press.
    void keyDown(int& key, Qt::KeyboardModifiers modifiers);
    // A typed character before the filter; set it to QChar() to swallow it.
    void keyPress(QChar& key);
    // The focus came in (after the text was rewritten, before it is selected).
    void entered();
    // The focus left with the value in range.
    void exited();
    // The focus tried to leave with the value out of range; it stays in the control.
    // Without a receiver the control beeps instead.
    void outOfRange();
    // A key was refused (the control beeped).
    void keyRefused();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLocale locale() const;
    QChar separator() const;
    QString fixedText(double value) const;
    bool wholeTextSelected() const;
    void selectAllWhenFocused();
    void refuse();
    // Applies the filter to one typed character; returns false when the key was refused
    // or swallowed, true when it should reach the box.
    bool filterCharacter(QChar& key);

    Qt::Alignment alignment_ = Qt::AlignRight;
    int decimals_ = 2;
    bool showSeparator_ = true;
    double minValue_ = 0;
    double maxValue_ = 0;
    bool focusByClick_ = false;
};
