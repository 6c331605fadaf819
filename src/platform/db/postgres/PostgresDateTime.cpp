/*
 * Converts day counts to the server's timestamp text and back. Both directions are plain
 * arithmetic around one Julian day number and share no other state. Writing rounds to whole
 * seconds, while reading keeps a fraction of a second in the result.
 */
#include "PostgresDateTime.h"

#include <QDate>
#include <cmath>

namespace dbaccess::postgres {

namespace {

constexpr qint64 julianDayOfDayZero = 2415019; // 30 December 1899

// Takes exactly count digits, no sign or blank; the caller must have checked that p holds that
// many.
bool digits(const char* p, int count, int& value) {
    value = 0;
    for (int i = 0; i < count; ++i) {
        if (p[i] < '0' || p[i] > '9') return false;
        value = value * 10 + (p[i] - '0');
    }
    return true;
}

} // namespace

QByteArray timestampText(double days) {
    const qint64 seconds = std::llround(days * 86400.0);
    qint64 day = seconds / 86400;
    qint64 rest = seconds % 86400;
    // Division truncates toward zero, so a moment before day zero borrows a day: -0.25 is -21600
    // s, which becomes day -1 and 64800 s, 29 December 1899 18:00:00.
    if (rest < 0) {
        rest += 86400;
        --day;
    }
    const QDate date = QDate::fromJulianDay(day + julianDayOfDayZero);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", date.year(), date.month(), date.day(),
                  int(rest / 3600), int(rest / 60 % 60), int(rest % 60));
    return QByteArray(text);
}

std::optional<double> dayCountOfTimestamp(const char* text, std::size_t size) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The length is tested first, as the text is read by position; "infinity" is too short and
    // ends here.
    if (size < 10 || !digits(text, 4, year) || text[4] != '-' || !digits(text + 5, 2, month) || text[7] != '-' ||
        !digits(text + 8, 2, day))
        return std::nullopt;
    double fraction = 0.0;
    std::size_t p = 10;
    if (size >= 19 && text[10] == ' ') {
        if (!digits(text + 11, 2, hour) || text[13] != ':' || !digits(text + 14, 2, minute) || text[16] != ':' ||
            !digits(text + 17, 2, second))
            return std::nullopt;
        p = 19;
        if (p < size && text[p] == '.') {
            double scale = 0.1;
            for (++p; p < size && text[p] >= '0' && text[p] <= '9'; ++p, scale /= 10)
                fraction += (text[p] - '0') * scale;
        }
    }
    // A time zone (timestamptz) or " BC" is not part of a local Oracle date.
    if (p < size && (text[p] == ' ')) return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid()) return std::nullopt;
    // 2000-01-01 06:00:00 gives 2451545 - 2415019 + 0.25 = 36526.25.
    return double(date.toJulianDay() - julianDayOfDayZero) +
           (hour * 3600 + minute * 60 + second + fraction) / 86400.0;
}

} // namespace dbaccess::postgres
