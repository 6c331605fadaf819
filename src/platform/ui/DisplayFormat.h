#pragma once
// Number display formats of the "#,0.000;(#,0.000)" family: up to three sections
// (positive; negative; zero), '0' a digit always shown, '#' a digit shown when needed,
// the first '.' the decimal point, any ',' turns grouping by three on, text in quotes and
// any other character literal. Separators come from the locale; rounding is half away
// from zero. An empty format gives the plain number.
#include <QLocale>
#include <QString>

namespace platform {

class DisplayFormat {
public:
    DisplayFormat() = default;
    explicit DisplayFormat(const QString& format);

    bool isEmpty() const { return sections_[0].empty; }
    QString format(double value, const QLocale& locale) const;

    // One section as read from the format text.
    struct Section {
        bool empty = true;
        QString prefix;
        QString suffix;
        int minIntegerDigits = 0;
        int minDecimals = 0;
        int maxDecimals = 0;
        bool grouping = false;
    };
    // 0 positive, 1 negative, 2 zero; a section left out is empty.
    const Section& section(int index) const { return sections_[index]; }

private:
    static Section parse(const QString& text);
    // Renders the digits of a magnitude already rounded to the section's decimals ('.' as point).
    static QString render(const Section& s, QString digits, const QLocale& locale);

    Section sections_[3];
};

// Formats with the format (parsed on each call; keep a DisplayFormat for repeated use).
QString formatFloat(const QString& format, double value, const QLocale& locale);

} // namespace platform
