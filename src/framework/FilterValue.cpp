/*
 * Reads one typed filter value by its field's class and returns either the SQL literal for it, a
 * request to bind it, or the reason it was refused. Dates go through readFilterDate and are
 * written again from the parsed value, so the user's own spelling is not carried over.
 */
#include "framework/FilterValue.h"

#include "platform/db/FormatSettings.h"

#include <QDate>
#include <QRegularExpression>

namespace filter {

namespace {

QChar dateSeparator() {
    for (const QChar c : dbaccess::formatSettings().shortDateFormat) {
        if (!c.isLetter()) return c;
    }
    return QLatin1Char('/');
}

// A date as the user types it; invalid when it is no date.
QDate readFilterDate(const QString& text) {
    const QString format = dbaccess::formatSettings().shortDateFormat;
    QDate d = QDate::fromString(text, format);
    if (!d.isValid()) {
        // With dd/MM/yyyy the strict pass rejects 5/3/2024; the lenient format d/M/yyyy reads it.
        QString lenient = format;
        lenient.replace(QStringLiteral("dd"), QStringLiteral("d")).replace(QStringLiteral("MM"), QStringLiteral("M"));
        d = QDate::fromString(text, lenient);
    }
    // Qt reads "-2024" or "0000" as a year too; the database's dates run from 1 to 9999.
    if (d.isValid() && (d.year() < 1 || d.year() > 9999)) return {};
    return d;
}

} // namespace

FilterValue filterValue(dbaccess::Field::Class fieldClass, const QString& text) {
    switch (fieldClass) {
    case dbaccess::Field::Class::Text:
        return {FilterValue::Kind::Bind, {}};
    case dbaccess::Field::Class::DateTime: {
        const QDate d = readFilterDate(text);
        if (!d.isValid()) return {FilterValue::Kind::NotADate, {}};
        const QChar sep = dateSeparator();
        // 5/3/2024 becomes TO_DATE('05/03/2024', 'DD-MM-YYYY'); Oracle accepts other punctuation
        // where the mask has a hyphen.
        const QString date = d.toString(QStringLiteral("dd%1MM%1yyyy").arg(sep));
        return {FilterValue::Kind::Literal, QStringLiteral("TO_DATE('%1', 'DD-MM-YYYY')").arg(date)};
    }
    default: {
        // Classes other than Text and DateTime land here. -12.50 passes and is used as typed; 1,5
        // and .5 are refused, as is an empty text.
        static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]+)?$"));
        if (!number.match(text).hasMatch()) return {FilterValue::Kind::NotANumber, {}};
        return {FilterValue::Kind::Literal, text};
    }
    }
}

} // namespace filter
