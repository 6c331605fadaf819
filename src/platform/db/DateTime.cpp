/*
 * Converts between day counts and Qt's dates and times, working in whole milliseconds. Reading
 * goes through split(), so date, time and hasTime() agree on how a value rounds.
 */
#include "DateTime.h"

#include <cmath>

namespace dbaccess {

namespace {

constexpr qint64 msecsPerDay = 86400000;

const QDate& epoch() {
    static const QDate day0(1899, 12, 30);
    return day0;
}

// The integer part counts days, the fraction (in absolute value, also for negative
// day counts) is the time of day: -1.25 is 29 December 1899 at 06:00.
DateTime fromParts(qint64 day, qint64 msecOfDay) {
    const double fraction = double(msecOfDay) / double(msecsPerDay);
    return DateTime(day >= 0 ? double(day) + fraction : double(day) - fraction);
}

struct Parts {
    QDate date;
    int msec = 0;
};

// Truncates towards zero, so -0.25 and 0.25 both read as 06:00 on 30 December 1899.
Parts split(double days) {
    const double whole = std::trunc(days);
    qint64 msec = std::llround(std::fabs(days - whole) * double(msecsPerDay));
    QDate date = epoch().addDays(qint64(whole));
    // For 1.9999999999 the fraction rounds to 86400000 ms, so the result is 1 January 1900 at
    // 00:00 rather than an invalid time on 31 December.
    if (msec >= msecsPerDay) { // rounding reached midnight of the next day
        msec = 0;
        date = date.addDays(1);
    }
    return {date, int(msec)};
}

} // namespace

// Noon on 1 January 1900 is 2 days and 43200000 ms, hence 2.5.
DateTime DateTime::fromDate(int year, int month, int day, int hour, int minute, int second, int msec) {
    const QDate date(year, month, day);
    const qint64 msecOfDay = ((qint64(hour) * 60 + minute) * 60 + second) * 1000 + msec;
    return fromParts(epoch().daysTo(date), msecOfDay);
}

DateTime DateTime::fromQDate(const QDate& date) {
    return fromParts(epoch().daysTo(date), 0);
}

DateTime DateTime::fromQDateTime(const QDateTime& dt) {
    return fromParts(epoch().daysTo(dt.date()), dt.time().msecsSinceStartOfDay());
}

DateTime DateTime::now() {
    return fromQDateTime(QDateTime::currentDateTime());
}

QDate DateTime::date() const {
    return split(days).date;
}

QTime DateTime::time() const {
    return QTime::fromMSecsSinceStartOfDay(split(days).msec);
}

QDateTime DateTime::toQDateTime() const {
    const Parts p = split(days);
    return QDateTime(p.date, QTime::fromMSecsSinceStartOfDay(p.msec));
}

DateTime DateTime::datePart() const {
    return fromQDate(date());
}

// A time of day that rounds to 0 ms, or up to the next midnight, counts as none.
bool DateTime::hasTime() const {
    return split(days).msec != 0;
}

} // namespace dbaccess
