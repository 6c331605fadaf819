#pragma once
// Values of the command line and of result rows as plain text, the same in any locale:
// numbers with a decimal point and no exponent, dates as YYYY-MM-DD HH:MM:SS.
#include "platform/db/Variant.h"

#include <QString>

namespace lotesdb {

// "NAME=VALUE" or "NAME:kind=VALUE" (kind text, number or date). Without a kind a number
// becomes a real, 'dd/mm/yyyy' (with an optional ' hh:mm[:ss]') a date-time, anything
// else a text. Raises std::invalid_argument with the reason.
struct NamedValue {
    QString name;
    dbaccess::Variant value;
};
NamedValue parseParameter(const QString& argument);

// One value of a result row; null is empty text. Tabs, line breaks and backslashes in
// texts come out as \t, \n, \r and \\ so every row stays on one line.
QString formatValue(const dbaccess::Variant& value);
QString formatNumber(double value);
QString formatDateTime(double days);

} // namespace lotesdb
