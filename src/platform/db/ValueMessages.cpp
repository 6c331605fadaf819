/*
 * Builds the message for a typed text that cannot be read as the expected kind of value, and the
 * ConversionError that carries it in both the user's language and English.
 */
#include "ValueMessages.h"

#include "FormatSettings.h"

namespace dbaccess {

QString invalidValueMessage(const QString& typed, ValueKind kind, int language) {
    struct Words {
        const char* portuguese;
        const char* spanish;
        const char* english;
    };
    // The kind is the index into this table, so the rows must keep the order of ValueKind: Boolean
    // is 2 and takes the third row.
    static constexpr Words words[] = {
        {"'%1' não é um número inteiro válido", "'%1' no es un número entero válido", "'%1' is not a valid integer value"},
        {"'%1' não é um número válido", "'%1' no es un número válido", "'%1' is not a valid floating point value"},
        {"'%1' não é um valor lógico válido", "'%1' no es un valor lógico válido", "'%1' is not a valid boolean value"},
        {"'%1' não é uma data e hora válida", "'%1' no es una fecha y hora válida", "'%1' is not a valid date and time value"},
        {"'%1' não é uma data válida", "'%1' no es una fecha válida", "'%1' is not a valid date"},
    };
    const Words& w = words[int(kind)];
    // Any language other than 1 or 2 gets the English text.
    const char* text = language == 1 ? w.portuguese : language == 2 ? w.spanish : w.english;
    return QString::fromUtf8(text).arg(typed);
}

ConversionError invalidValue(const QString& typed, ValueKind kind) {
    return ConversionError(invalidValueMessage(typed, kind, formatSettings().language),
                           invalidValueMessage(typed, kind, 3));
}

} // namespace dbaccess
