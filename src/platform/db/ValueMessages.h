#pragma once
// The words for a typed value the layer cannot read, in the language of the user's
// screens (dbaccess::formatSettings().language: 1 Portuguese, 2 Spanish, 3 English).
#include "DatabaseError.h"

#include <QString>

namespace dbaccess {

enum class ValueKind { Integer, Number, Boolean, DateTime, Date };

// "'abc' não é um número válido" (1), "'abc' is not a valid floating point value" (3), ...
QString invalidValueMessage(const QString& typed, ValueKind kind, int language);

// The error for such a text: worded in the user's language, with the English wording as
// its technical form.
ConversionError invalidValue(const QString& typed, ValueKind kind);

} // namespace dbaccess
