#pragma once
// Small Windows bitmaps (BMP) for the demo companies' logos.
#include <QByteArray>

namespace hostdb::detail {

QByteArray logoBitmap(int variant);

} // namespace hostdb::detail
