#pragma once
// A date-time as the module counts it: days since 30 December 1899 as a double,
// the fraction being the time of day (0.125 is three hours).
#include <QDateTime>
#include <compare>

namespace dbaccess {

struct DateTime {
    double days = 0.0;

    constexpr DateTime() = default;
    constexpr explicit DateTime(double d) : days(d) {}

    static DateTime fromDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                             int msec = 0);
    static DateTime fromQDate(const QDate& date);
    // Local wall-clock time; the time zone is ignored.
    static DateTime fromQDateTime(const QDateTime& dt);
    static DateTime now();

    QDate date() const;
    QTime time() const;
    QDateTime toQDateTime() const;
    // The date part alone (time of day 0).
    DateTime datePart() const;
    bool hasTime() const;

    friend constexpr auto operator<=>(const DateTime&, const DateTime&) = default;
};

} // namespace dbaccess
