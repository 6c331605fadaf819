#pragma once
// Classic date-time patterns ("dd/mm/yyyy hh:nn:ss") as Qt patterns ("dd/MM/yyyy hh:mm:ss").
#include <QString>

namespace platform {

// d, y, h, s and z keep their meaning; m is the month, or the minutes right after an hour
// (as in "hh:mm"); n is the minutes; text in single or double quotes is kept literally;
// any other letter is kept as a literal.
QString qtDatePattern(const QString& classicPattern);

} // namespace platform
