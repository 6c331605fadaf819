/*
 * Converts between text and database values in both directions. parseParameter splits a
 * command-line argument and either obeys its stated kind or tries number, then date, then plain
 * text. formatValue goes the other way and picks the output form by the value's type. Date-times
 * are doubles in both directions: whole days since the epoch below, plus the time as a fraction of
 * a day.
 */
#include "ValueText.h"

#include <QDate>
#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace lotesdb {

namespace {

// Day 0 of the date-time day count.
QDate epoch() {
    return QDate(1899, 12, 30);
}

// The pattern admits forms such as 5, .5, 5. and 1e3, and keeps out words such as nan and inf. A
// number too large for a double, such as 1e999, fails the conversion and gives no value, so
// without a stated kind it ends up as text.
std::optional<double> parseNumber(const QString& text) {
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$)"));
    if (!number.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok); // QString::toDouble is locale-independent
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<double> parseDate(const QString& text) {
    static const QRegularExpression date(
        QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?$)"));
    const auto m = date.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    // The pattern checks only the digits, so 31/02/2024 gets this far and is refused by isValid
    // below.
    const QDate day(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    // Parts left out are captured as empty and convert to 0, so a bare date means midnight.
    const int hour = m.captured(4).toInt(), minute = m.captured(5).toInt(), second = m.captured(6).toInt();
    if (!day.isValid() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    // 01/01/1900 12:00 gives 2 + 43200 / 86400 = 2.5. Before the epoch the time still counts
    // forward: 29/12/1899 06:00 gives -1 + 0.25 = -0.75.
    return double(epoch().daysTo(day)) + (hour * 3600 + minute * 60 + second) / 86400.0;
}

} // namespace

NamedValue parseParameter(const QString& argument) {
    const qsizetype equals = argument.indexOf(QLatin1Char('='));
    // Covers both a missing equals sign and an empty name. The split is at the first one, so the
    // value may contain more of them.
    if (equals <= 0)
        throw std::invalid_argument(
            QStringLiteral("Parameter '%1' is not NAME=VALUE").arg(argument).toStdString());
    QString name = argument.left(equals);
    const QString text = argument.mid(equals + 1);
    QString kind;
    if (const qsizetype colon = name.indexOf(QLatin1Char(':')); colon > 0) {
        kind = name.mid(colon + 1).toLower();
        name = name.left(colon);
    }
    // An empty kind, as in NAME:=VALUE, is treated like none at all. The guess turns 007 into the
    // number 7, so a code with leading zeros needs NAME:text=007.
    if (kind.isEmpty()) {
        if (const auto number = parseNumber(text)) return {name, *number};
        if (const auto date = parseDate(text)) return {name, dbaccess::DateTime(*date)};
        return {name, text};
    }
    if (kind == QLatin1String("text")) return {name, text};
    if (kind == QLatin1String("number")) {
        if (const auto number = parseNumber(text)) return {name, *number};
        throw std::invalid_argument(
            QStringLiteral("Parameter '%1': '%2' is not a number").arg(name, text).toStdString());
    }
    if (kind == QLatin1String("date")) {
        if (const auto date = parseDate(text)) return {name, dbaccess::DateTime(*date)};
        throw std::invalid_argument(
            QStringLiteral("Parameter '%1': '%2' is not a date dd/mm/yyyy[ hh:mm[:ss]]")
                .arg(name, text)
                .toStdString());
    }
    throw std::invalid_argument(QStringLiteral("Parameter '%1': unknown kind '%2' (text, number or date)")
                                    .arg(name, kind)
                                    .toStdString());
}

QString formatNumber(double value) {
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("NaN")
                                 : (value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity"));
    if (value == 0.0) return QStringLiteral("0"); // also -0
    // The shortest fixed-notation text that reads back as the same double.
    char buffer[400];
    // Fixed notation can be long: the largest double has 309 digits before the point, and tiny
    // ones have over 300 zeros after it. Even those fit in 400 characters, so the result's error
    // code is not looked at.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString formatDateTime(double days) {
    // Rounding to whole seconds comes before the split into day and time, so 0.99999999 becomes
    // 86400 seconds and prints as the next midnight, not as a 60th second.
    const auto seconds = std::int64_t(std::llround(days * 86400.0));
    // Integer division cuts toward zero, so negative values are rounded down by hand to keep the
    // time of day positive. For -0.75, -64800 seconds give day -1 and 21600 seconds into it, which
    // is 06:00 on 1899-12-29.
    const std::int64_t day = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    const std::int64_t inDay = seconds - day * 86400;
    const QDate date = epoch().addDays(day);
    return QStringLiteral("%1 %2:%3:%4")
        .arg(date.toString(QStringLiteral("yyyy-MM-dd")))
        .arg(inDay / 3600, 2, 10, QLatin1Char('0'))
        .arg(inDay % 3600 / 60, 2, 10, QLatin1Char('0'))
        .arg(inDay % 60, 2, 10, QLatin1Char('0'));
}

QString formatValue(const dbaccess::Variant& value) {
    using Type = dbaccess::Variant::Type;
    switch (value.type()) {
    case Type::Null:
        return {};
    case Type::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case Type::Int:
        return QString::number(value.toInt());
    case Type::Real:
        return formatNumber(value.toReal());
    case Type::DateTime:
        return formatDateTime(value.toDateTime().days);
    case Type::Bytes:
        return QStringLiteral("<%1 bytes>").arg(value.toBytes().size());
    case Type::Text:
        break;
    }
    QString text = value.toText();
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        // The backslash is doubled so that a real tab and a text holding a backslash followed by t
        // stay different in the output.
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace lotesdb
