/*
 * Draws a small company logo in memory, a white T on a red or blue banner, and returns it encoded
 * as BMP bytes.
 */
#include "BitmapLogo.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

namespace hostdb::detail {

QByteArray logoBitmap(int variant) {
    // A banner in the company's colour with a white block letter T: no fonts needed.
    const QColor base = variant % 2 == 0 ? QColor(0x8b, 0x1a, 0x1a) : QColor(0x1a, 0x3c, 0x8b);
    constexpr int width = 96;
    constexpr int height = 48;
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // lighter(100) leaves a colour as it is, so the banner starts at the base colour and
        // reaches 158 percent in row 47 (47 * 60 / 48 = 58).
        const QColor row = base.lighter(100 + y * 60 / height);
        for (int x = 0; x < width; ++x) {
            const bool bar = y >= 8 && y < 16 && x >= 12 && x < 44;
            const bool stem = y >= 16 && y < 40 && x >= 24 && x < 32;
            image.setPixel(x, y, (bar || stem) ? qRgb(255, 255, 255) : row.rgb());
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

} // namespace hostdb::detail
