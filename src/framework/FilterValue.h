#pragma once
// How the filter builder turns one typed value into SQL by its field's class: a text is
// always bound as a parameter; a date becomes a TO_DATE literal and a number a literal
// only once they have been read as such, so nothing typed reaches the statement's text.
#include "platform/db/Field.h"

#include <QString>

namespace filter {

struct FilterValue {
    enum class Kind { Bind, Literal, NotADate, NotANumber };
    Kind kind = Kind::Bind;
    QString literal; // the SQL text of a Literal
};

// A date is read in the regional short format, day and month with or without a leading
// zero, a year from 1 to 9999.
FilterValue filterValue(dbaccess::Field::Class fieldClass, const QString& text);

} // namespace filter
