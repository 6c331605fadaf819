#pragma once
// The value type of the whole module: null, boolean, integer, real, date-time,
// text, and bytes for large objects.
#include "DateTime.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <variant>

namespace dbaccess {

class Variant {
public:
    enum class Type { Null, Bool, Int, Real, DateTime, Text, Bytes };

    Variant() = default;
    Variant(bool b) : v_(b) {}
    Variant(int i) : v_(std::int64_t(i)) {}
    Variant(std::int64_t i) : v_(i) {}
    Variant(double d) : v_(d) {}
    Variant(DateTime dt) : v_(dt) {}
    Variant(const QString& s) : v_(s) {}
    Variant(const char* s) : v_(QString::fromUtf8(s)) {}
    static Variant fromBytes(const QByteArray& b) {
        Variant v;
        v.v_ = b;
        return v;
    }
    static Variant null() { return {}; }

    Type type() const { return Type(v_.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isNumeric() const { return type() == Type::Int || type() == Type::Real; }

    // Conversions. Null gives false, 0, 0.0, DateTime(0), empty text, empty bytes.
    // A text that is not a number (or date) raises a ConversionError naming the text.
    bool toBool() const;
    std::int64_t toInt() const;
    double toReal() const;
    DateTime toDateTime() const;
    // Text form: numbers in the regional settings of formatSettings() without grouping,
    // dates in the short date format (with the time when it is not midnight).
    QString toText() const;
    QByteArray toBytes() const;

    // Same type and value (Int 1 and Real 1.0 are equal; null equals null).
    bool operator==(const Variant& o) const;

private:
    std::variant<std::monostate, bool, std::int64_t, double, DateTime, QString, QByteArray> v_;
};

} // namespace dbaccess
