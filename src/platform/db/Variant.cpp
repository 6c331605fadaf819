/*
 * Converts a Variant to each basic type and compares two of them. A conversion switches on type(),
 * returns the held value directly where it can, and otherwise goes through toText() and the parse
 * helpers; text that cannot be read ends in invalid(), which throws. Parsing and printing both use
 * formatSettings(), so a change of regional settings changes what a text converts to. type() is
 * the index of the held alternative, so the enum and the std::variant must list their types in the
 * same order.
 */
#include "Variant.h"

#include "DatabaseError.h"
#include "FormatSettings.h"
#include "ValueMessages.h"

#include <QLocale>
#include <cmath>
#include <limits>
#include <optional>

namespace dbaccess {

namespace {

[[noreturn]] void invalid(const QString& text, ValueKind kind) {
    throw invalidValue(text, kind);
}

// The regional parse first, then the C form ("1.5" is accepted under a decimal comma).
bool parseReal(const QString& raw, double& out) {
    const QString text = raw.trimmed();
    // A blank text counts as unreadable, so converting it raises an error, unlike null, which
    // gives zero.
    if (text.isEmpty()) return false;
    bool ok = false;
    out = formatSettings().locale.toDouble(text, &ok);
    if (!ok) out = QLocale::c().toDouble(text, &ok);
    return ok && std::isfinite(out);
}

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
// The text in shown is used only for the error.
std::int64_t roundToInt(double d, const QString& shown) {
    const double r = std::nearbyint(d);
    // The limits are -2^63, which still fits, and 2^63, the first double that does not, hence < on
    // one side and >= on the other. The check must come before the cast, which is undefined for a
    // value out of range.
    if (!std::isfinite(r) || r < -9.2233720368547758e18 || r >= 9.2233720368547758e18)
        invalid(shown, ValueKind::Integer);
    return std::int64_t(r);
}

// The first pattern that matches the whole text wins, so the user's format comes before the fixed
// ones: with a short format of MM/dd/yyyy, 03/04/2024 is March 4, although d/M/yyyy would read it
// as April 3.
std::optional<QDateTime> parseDateTime(const QString& raw) {
    const QString text = raw.trimmed();
    const FormatSettings& fs = formatSettings();
    const QString date = fs.shortDateFormat;
    const QString patterns[] = {
        date,
        date + QStringLiteral(" hh:mm:ss"),
        date + QStringLiteral(" hh:mm"),
        date + QStringLiteral(" hh:mm:ss.zzz"),
        date + QLatin1Char(' ') + fs.longTimeFormat,
        QStringLiteral("d/M/yyyy"),
        QStringLiteral("d/M/yyyy H:mm:ss"),
        QStringLiteral("d/M/yyyy H:mm"),
        QStringLiteral("yyyy-MM-dd"),
        QStringLiteral("yyyy-MM-dd hh:mm:ss"),
        QStringLiteral("yyyy-MM-ddThh:mm:ss"),
        QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"),
    };
    for (const QString& p : patterns) {
        const QDateTime dt = QDateTime::fromString(text, p);
        if (dt.isValid()) return dt;
        const QDate d = QDate::fromString(text, p);
        if (d.isValid()) return QDateTime(d, QTime(0, 0));
    }
    return std::nullopt;
}

QString realText(double d) {
    if (std::isnan(d)) return QStringLiteral("NAN");
    if (std::isinf(d)) return d > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    QLocale locale = formatSettings().locale;
    // Without this, 1234.5 could print as 1.234,5 under a decimal comma; with it the text is
    // 1234,5.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const double magnitude = std::fabs(d);
    // Zero lies below the range tested next and would otherwise be printed in exponent form.
    // Negative zero ends here too and loses its sign.
    if (d == 0.0) return QStringLiteral("0");
    // Plain digits from 0.00001 up to, but not including, 1e15; values outside that range are
    // written with an exponent.
    if (magnitude >= 1e-5 && magnitude < 1e15) return locale.toString(d, 'f', QLocale::FloatingPointShortest);
    return locale.toString(d, 'E', QLocale::FloatingPointShortest);
}

} // namespace

bool Variant::toBool() const {
    switch (type()) {
    case Type::Null:
        return false;
    case Type::Bool:
        return std::get<bool>(v_);
    case Type::Int:
        return std::get<std::int64_t>(v_) != 0;
    case Type::Real:
        return std::get<double>(v_) != 0.0;
    case Type::DateTime:
        return std::get<DateTime>(v_).days != 0.0;
    case Type::Text:
    case Type::Bytes: {
        const QString text = toText().trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
        // Other texts count as numbers, so "2" is true and "0" is false; what is not a number
        // either raises the error.
        double d = 0;
        if (parseReal(text, d)) return d != 0.0;
        invalid(toText(), ValueKind::Boolean);
    }
    }
    return false;
}

std::int64_t Variant::toInt() const {
    switch (type()) {
    case Type::Null:
        return 0;
    case Type::Bool:
        return std::get<bool>(v_) ? 1 : 0;
    case Type::Int:
        return std::get<std::int64_t>(v_);
    case Type::Real:
        return roundToInt(std::get<double>(v_), toText());
    case Type::DateTime:
        return roundToInt(std::get<DateTime>(v_).days, toText());
    case Type::Text:
    case Type::Bytes: {
        const QString text = toText();
        bool ok = false;
        const QString trimmed = text.trimmed();
        // The whole-number parse comes first because a double cannot hold every integer above
        // 2^53: 9007199254740993 would come back as 9007199254740992.
        std::int64_t i = formatSettings().locale.toLongLong(trimmed, &ok);
        if (!ok) i = QLocale::c().toLongLong(trimmed, &ok);
        if (ok) return i;
        // Fractions reach this point and are rounded, "12.7" to 13. So do whole numbers too large
        // for 64 bits, which roundToInt() then refuses.
        double d = 0;
        if (!parseReal(text, d)) invalid(text, ValueKind::Integer);
        return roundToInt(d, text);
    }
    }
    return 0;
}

double Variant::toReal() const {
    switch (type()) {
    case Type::Null:
        return 0.0;
    case Type::Bool:
        return std::get<bool>(v_) ? 1.0 : 0.0;
    case Type::Int:
        return double(std::get<std::int64_t>(v_));
    case Type::Real:
        return std::get<double>(v_);
    case Type::DateTime:
        return std::get<DateTime>(v_).days;
    case Type::Text:
    case Type::Bytes: {
        const QString text = toText();
        double d = 0;
        if (!parseReal(text, d)) invalid(text, ValueKind::Number);
        return d;
    }
    }
    return 0.0;
}

// A number is taken as the day count itself, while a text is matched only against the date
// patterns and never read as a day count.
DateTime Variant::toDateTime() const {
    switch (type()) {
    case Type::Null:
        return DateTime();
    case Type::Bool:
        return DateTime(std::get<bool>(v_) ? 1.0 : 0.0);
    case Type::Int:
        return DateTime(double(std::get<std::int64_t>(v_)));
    case Type::Real:
        return DateTime(std::get<double>(v_));
    case Type::DateTime:
        return std::get<DateTime>(v_);
    case Type::Text:
    case Type::Bytes: {
        const QString text = toText();
        if (const auto dt = parseDateTime(text)) return DateTime::fromQDateTime(*dt);
        invalid(text, ValueKind::DateTime);
    }
    }
    return DateTime();
}

QString Variant::toText() const {
    switch (type()) {
    case Type::Null:
        return QString();
    case Type::Bool:
        return std::get<bool>(v_) ? QStringLiteral("True") : QStringLiteral("False");
    case Type::Int:
        return QString::number(std::get<std::int64_t>(v_));
    case Type::Real:
        return realText(std::get<double>(v_));
    case Type::DateTime: {
        // From the date and the time of day themselves: a local QDateTime would look up the
        // system's time zone (a stat of /etc/localtime) for every value printed or exported.
        const DateTime dt = std::get<DateTime>(v_);
        const FormatSettings& fs = formatSettings();
        QString text = dt.date().toString(fs.shortDateFormat);
        const QTime time = dt.time();
        if (time.msecsSinceStartOfDay() != 0)
            text += QLatin1Char(' ') + time.toString(QStringLiteral("hh:mm:ss"));
        return text;
    }
    case Type::Text:
        return std::get<QString>(v_);
    case Type::Bytes:
        return QString::fromUtf8(std::get<QByteArray>(v_));
    }
    return QString();
}

// Bytes come back unchanged; other values give the UTF-8 form of their text, so Int 5 is the
// single character 5.
QByteArray Variant::toBytes() const {
    switch (type()) {
    case Type::Null:
        return QByteArray();
    case Type::Bytes:
        return std::get<QByteArray>(v_);
    default:
        return toText().toUtf8();
    }
}

// Two Ints are compared as integers, since as doubles neighbours above 2^53 could look equal; an
// Int and a Real meet as doubles. Other pairs need the same type as well as the same value, so
// Bool true is not equal to Int 1, nor Text to Bytes with the same content.
bool Variant::operator==(const Variant& o) const {
    if (isNumeric() && o.isNumeric()) {
        if (type() == Type::Int && o.type() == Type::Int)
            return std::get<std::int64_t>(v_) == std::get<std::int64_t>(o.v_);
        return toReal() == o.toReal();
    }
    return v_ == o.v_;
}

} // namespace dbaccess
