/*
 * Builds spreadsheet format strings out of the sections of a DisplayFormat or the characters of a
 * Qt date pattern. The number functions share small helpers that each give one piece of a section,
 * joined as prefix, integer digits, decimals and suffix.
 */
#include "SheetFormats.h"

#include <algorithm>

namespace platform {

namespace {

// A literal text of a number format, in double quotes (a quote inside is dropped).
QString quotedLiteral(QString literal) {
    literal.remove(QLatin1Char('"'));
    return literal.isEmpty() ? QString() : QLatin1Char('"') + literal + QLatin1Char('"');
}

// Required decimals become zeros and optional ones number signs: a minimum of 1 and a maximum of 3
// give ".0##".
QString decimalsPart(const DisplayFormat::Section& s) {
    if (s.maxDecimals <= 0) return {};
    return QLatin1Char('.') + QString(s.minDecimals, QLatin1Char('0')) +
           QString(s.maxDecimals - s.minDecimals, QLatin1Char('#'));
}

QString integerPart(const DisplayFormat::Section& s) {
    const int zeros = s.minIntegerDigits;
    if (!s.grouping) return zeros == 0 ? QStringLiteral("#") : QString(zeros, QLatin1Char('0'));
    // One comma three digits from the end turns grouping on: "#,##0".
    QString digits = QString(std::max(0, 4 - zeros), QLatin1Char('#')) + QString(zeros, QLatin1Char('0'));
    // The padding guarantees at least four digits, so the comma always has one before it: one zero
    // gives "#,##0", none gives "#,###" and five give "00,000".
    digits.insert(digits.size() - 3, QLatin1Char(','));
    return digits;
}

QString sectionFormat(const DisplayFormat::Section& s) {
    return quotedLiteral(s.prefix) + integerPart(s) + decimalsPart(s) + quotedLiteral(s.suffix);
}

} // namespace

QString spreadsheetNumberFormat(const DisplayFormat& format) {
    const DisplayFormat::Section& positive = format.section(0);
    if (positive.empty) return QStringLiteral("General");
    const DisplayFormat::Section& negative = format.section(1);
    const DisplayFormat::Section& zero = format.section(2);
    QString text = sectionFormat(positive);
    // One section is enough when the others are empty, as spreadsheets then show negatives with a
    // minus sign of their own.
    if (negative.empty && zero.empty) return text;
    // A zero section needs a negative one before it: the positive one with a minus sign.
    text += QLatin1Char(';') + (negative.empty ? QLatin1Char('-') + sectionFormat(positive) : sectionFormat(negative));
    if (!zero.empty) text += QLatin1Char(';') + sectionFormat(zero);
    return text;
}

// Goes through the pattern character by character, with quoted marking text inside apostrophes.
// "dd 'de' MMMM" becomes dd "de" mmmm.
QString spreadsheetDateFormat(const QString& qtDatePattern, bool withTime) {
    QString out;
    bool quoted = false;
    for (const QChar c : qtDatePattern) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            out += QLatin1Char('"');
        } else if (quoted) {
            // A double quote inside literal text would end the literal early, so it is dropped.
            if (c != QLatin1Char('"')) out += c;
        } else if (c == QLatin1Char('d') || c == QLatin1Char('y') || c == QLatin1Char('s') ||
                   c == QLatin1Char('m') || c == QLatin1Char('h')) {
            out += c;
        } else if (c == QLatin1Char('M')) {
            // Spreadsheets write months with a small m, where Qt uses the capital.
            out += QLatin1Char('m');
        } else if (c == QLatin1Char('H')) {
            out += QLatin1Char('h');
        } else if (c.isLetter()) {
            out += QLatin1Char('\\') + c; // a letter with no date meaning stays a literal
        } else {
            out += c;
        }
    }
    // Closes a literal that the pattern left open, so the time part is not swallowed by it.
    if (quoted) out += QLatin1Char('"');
    return withTime ? out + QStringLiteral(" hh:mm:ss") : out;
}

QString plainNumberFormat(const DisplayFormat& format) {
    const DisplayFormat::Section& positive = format.section(0);
    if (positive.empty) return {};
    return QLatin1Char('0') + decimalsPart(positive);
}

} // namespace platform
