/*
 * Turns a format text into sections and a number into text by them. The constructor splits and
 * parses; format() picks a section by sign, rounds the magnitude with fixedDigits() and passes the
 * digits to render(), which trims, pads, groups and adds the literals. Digits travel as plain text
 * with '.' as the point, and the locale's separators come in only in render(). Whether a value is
 * zero is decided after rounding.
 */
#include "DisplayFormat.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Splits at ';' outside quotes.
QStringList splitSections(const QString& format) {
    QStringList parts;
    QString current;
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            // The quotes stay in the part, because parse() needs them to tell literals from
            // placeholders.
            current += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            current += c;
        } else if (c == QLatin1Char(';')) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // Added even when empty, so positions hold: "0;;-" gives three parts with an empty middle one.
    parts << current;
    return parts;
}

// Rounds half away from zero at the given number of decimals and gives the digits with
// '.' as the point. The text of the value with a few more digits than needed decides the
// rounding, so 0.125 rounds up as written rather than as stored in binary.
QString fixedDigits(double magnitude, int decimals) {
    // For 1.005 at 2 decimals this is "1.00500"; the digit after the kept ones is 5, so "100"
    // becomes "101" and the result is "1.01".
    const QString wide = QString::number(magnitude, 'f', std::min(decimals + 3, 17));
    const qsizetype point = wide.indexOf(QLatin1Char('.'));
    QString intPart = point < 0 ? wide : wide.left(point);
    QString frac = point < 0 ? QString() : wide.mid(point + 1);
    const bool roundUp = frac.size() > decimals && frac.at(decimals) >= QLatin1Char('5');
    QString digits = intPart + frac.left(decimals);
    if (roundUp) {
        qsizetype i = digits.size() - 1;
        for (; i >= 0; --i) {
            if (digits.at(i) == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
            } else {
                digits[i] = QChar(digits.at(i).unicode() + 1);
                break;
            }
        }
        // The carry ran past the first digit: 9.96 at 1 decimal goes from "99" to "00" to "100".
        // The point is placed by counting from the right, which gives "10.0".
        if (i < 0) digits.prepend(QLatin1Char('1'));
    }
    const qsizetype intLen = digits.size() - decimals;
    return decimals > 0 ? digits.left(intLen) + QLatin1Char('.') + digits.mid(intLen) : digits;
}

} // namespace

DisplayFormat::DisplayFormat(const QString& format) {
    const QStringList parts = splitSections(format);
    // Parts after the third are ignored, and missing ones stay empty.
    for (int i = 0; i < 3 && i < parts.size(); ++i)
        sections_[i] = parse(parts.at(i));
}

DisplayFormat::Section DisplayFormat::parse(const QString& text) {
    Section s;
    if (text.isEmpty()) return s;
    s.empty = false;
    bool seenDigit = false;
    bool afterPoint = false;
    QString pendingLiteral; // literal text met after the first digit placeholder
    QChar quote;
    for (const QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (seenDigit ? pendingLiteral : s.prefix) += c;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            seenDigit = true;
            s.suffix += pendingLiteral;
            pendingLiteral.clear();
            if (afterPoint) {
                ++s.maxDecimals;
                // A '0' makes the decimals before it required too: "0.0#" needs 1 and allows 2,
                // while "0.#0" needs 2.
                if (c == QLatin1Char('0')) s.minDecimals = s.maxDecimals;
            } else if (c == QLatin1Char('0') || s.minIntegerDigits > 0) {
                // A '#' before the first '0' adds nothing, but one after it counts as a required
                // digit: "#,##0" needs 1, "0#" needs 2.
                ++s.minIntegerDigits;
            }
        } else if (c == QLatin1Char('.') && !afterPoint) {
            afterPoint = true;
        } else if (c == QLatin1Char(',')) {
            s.grouping = true;
        } else {
            (seenDigit ? pendingLiteral : s.prefix) += c;
        }
    }
    s.suffix += pendingLiteral;
    return s;
}

QString DisplayFormat::render(const Section& s, QString digits, const QLocale& locale) {
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    QString intPart = point < 0 ? digits : digits.left(point);
    QString frac = point < 0 ? QString() : digits.mid(point + 1);
    // Drops only the optional zeros: under "0.0#" the digits "2.50" become "2.5", and "2.00"
    // becomes "2.0".
    while (frac.size() > s.minDecimals && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    while (intPart.size() > 1 && intPart.startsWith(QLatin1Char('0')))
        intPart.remove(0, 1);
    // Without a '0' before the point a zero integer part disappears: "#.00" shows 0.5 as ".50".
    // This has to come before the padding.
    if (intPart == QLatin1String("0") && s.minIntegerDigits == 0) intPart.clear();
    while (intPart.size() < s.minIntegerDigits)
        intPart.prepend(QLatin1Char('0'));
    if (s.grouping && intPart.size() > 3) {
        const QString sep = locale.groupSeparator();
        // Going from right to left keeps the remaining positions valid: 1234567 is split at 4,
        // then at 1, giving 1,234,567 with a comma as separator.
        for (qsizetype at = intPart.size() - 3; at > 0; at -= 3)
            intPart.insert(at, sep);
    }
    QString out = s.prefix + intPart;
    if (!frac.isEmpty()) out += locale.decimalPoint() + frac;
    return out + s.suffix;
}

QString DisplayFormat::format(double value, const QLocale& locale) const {
    if (isEmpty()) {
        // A copy, since the option must not change the caller's locale. The number gets up to 15
        // significant digits.
        QLocale plain = locale;
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        return plain.toString(value, 'g', 15);
    }
    // These have no digits to round or pad.
    if (std::isnan(value) || std::isinf(value)) return locale.toString(value);
    const Section& positive = sections_[0];
    const bool negative = value < 0;
    const Section& chosen = negative && !sections_[1].empty ? sections_[1] : positive;
    // The zero section applies to values that show as zero in the section they would use.
    QString digits = fixedDigits(std::fabs(value), chosen.maxDecimals);
    // With "0.00", -0.004 rounds to "0.00" and takes this path, so it shows without a minus sign.
    const bool zero = std::all_of(digits.cbegin(), digits.cend(),
                                  [](QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('.'); });
    if (zero) {
        const Section& z = sections_[2].empty ? positive : sections_[2];
        // Digits are made again because the zero section may have a different number of decimals.
        return render(z, fixedDigits(0.0, z.maxDecimals), locale);
    }
    const QString text = render(chosen, std::move(digits), locale);
    // A negative section brings its own marks: "0.00;(0.00)" shows -1.5 as "(1.50)" with a '.'
    // locale. Only the fallback to the positive section needs the sign added.
    return negative && sections_[1].empty ? locale.negativeSign() + text : text;
}

QString formatFloat(const QString& format, double value, const QLocale& locale) {
    return DisplayFormat(format).format(value, locale);
}

} // namespace platform
