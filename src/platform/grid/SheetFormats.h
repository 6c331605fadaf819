#pragma once
// The grid's display formats as spreadsheet number formats: numbers keep the decimals and
// grouping of their column, dates the short date pattern the grid shows them with.
#include "platform/ui/DisplayFormat.h"

#include <QString>

namespace platform {

// A spreadsheet number format ("#,##0.000") showing what the display format shows; an
// empty display format gives "General".
QString spreadsheetNumberFormat(const DisplayFormat& format);

// A spreadsheet date format for a Qt date pattern ("dd/MM/yyyy" gives "dd/mm/yyyy"), with
// the time of day as the grid shows it ("hh:mm:ss") when withTime is set.
QString spreadsheetDateFormat(const QString& qtDatePattern, bool withTime);

// The display format's decimals without grouping, signs in brackets or texts ("#,0.000;(#,0.000)"
// gives "0.000"), for numbers that another program reads back; empty for an empty format.
QString plainNumberFormat(const DisplayFormat& format);

} // namespace platform
