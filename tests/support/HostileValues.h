#pragma once
// One table of hostile values for every place a user or a script types: quotes, comment
// openers, statement separators, NUL, wildcards, very long text, control characters,
// invalid UTF-8, numbers out of range, not-a-number, dates that do not exist, parameter
// marks. Each place takes them literally or refuses them with the system's message.
#include "support/TestEngine.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace hostile {

struct Value {
    const char* what;
    QByteArray bytes; // as a script or a file would pass it
    QString text() const { return QString::fromUtf8(bytes); }
};

inline const std::vector<Value>& values() {
    static const std::vector<Value> table = {
        {"single quote", "d'Ávila"},
        {"closing quote and condition", "x' OR '1'='1"},
        {"double quote", "\"CODIGO\" = 1 OR \"x"},
        {"line comment", "1 -- resto"},
        {"block comment", "1 /* resto"},
        {"statement separator", "1; DELETE FROM TARVO_PCP.LOTE_SEPARACAO"},
        {"block", "BEGIN TARVO.PKG_TARVO.SET_EMPRESA(2); END;"},
        {"NUL", QByteArray("ab\0cd", 5)},
        {"wildcards", "%_%"},
        {"backslash escape", "a\\%b\\"},
        {"parameter mark", ":codigo_empresa"},
        {"substitution mark", "&empresa"},
        {"very long", QByteArray(20000, '9')},
        {"control characters", "\x01\x1b[31m\r\n\t\x7f"},
        {"invalid UTF-8", "\xc3\x28\xff\xfe"},
        {"unicode", "Ção 🐄 \u202e"},
        {"number out of range", "1e400"},
        {"negative out of range", "-99999999999999999999999999999999999999"},
        {"not a number", "nan"},
        {"infinity", "inf"},
        {"date that does not exist", "31/02/2026"},
        {"date with a condition", "01/01/2024') OR (1=1"},
        {"empty", ""},
        {"blank", "   "},
    };
    return table;
}

// The server's texts cannot hold a NUL: there a value with one is refused as a text, in the
// server's words (engineRefusal), wherever it is bound.
inline bool engineRefuses(const Value& v) {
    return dbtest::onPostgres() && v.bytes.contains('\0');
}
inline const char* engineRefusal() {
    return "invalid byte sequence";
}

} // namespace hostile
