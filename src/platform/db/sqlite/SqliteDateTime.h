#pragma once
// Oracle date handling on day counts (days since 30 December 1899, the fraction being the
// time of day, to the second): format models of TO_CHAR/TO_DATE, TRUNC/ROUND of dates,
// month arithmetic. Failures raise std::invalid_argument carrying the ORA- message.
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace dbaccess::sqlite {

double dayCount(const QDateTime& localTime);
double dayCount(const QDate& date, int secondsOfDay = 0);

// A format model (DD, MM, YYYY, YY, RR, HH24, HH, MI, SS, MON, MONTH, AM, ...) read once, so
// a statement's TO_CHAR or TO_DATE does not read it again for every row.
class DateFormat {
public:
    explicit DateFormat(const QString& format);
    ~DateFormat();
    DateFormat(const DateFormat&) = delete;
    DateFormat& operator=(const DateFormat&) = delete;

    QString format(double days) const;
    double parse(const QString& text) const;

    struct Element;

private:
    std::vector<Element> elements_;
};

// Text with a format model.
double parseDate(const QString& text, const QString& format);
// The session's date forms: dd/mm/yyyy with an optional hh24:mi[:ss]; also yyyy-mm-dd[ hh24:mi[:ss]].
std::optional<double> parseDefaultDate(const QString& text);
QString defaultDateFormat(const QString& text);
QString formatDate(double days, const QString& format);

// TRUNC(date, fmt) / ROUND(date, fmt) for DD, MM, Q, YYYY, CC, DAY, IW, WW, W, HH and MI
// units; nullopt for others.
std::optional<double> truncateDate(double days, const QString& format, bool roundIt);
double addMonths(double days, int months);
double lastDay(double days);
// Oracle's MONTHS_BETWEEN: whole months when the days of the month match or both are last
// days, else the difference of the days and times of day in 31-day months.
double monthsBetween(double later, double earlier);
// The first day after days that falls on the named weekday, at the same time of day: a name
// that starts with the day's abbreviation in English (MON, TUE, ...) or in the plant's
// Brazilian Portuguese (SEG, TER, QUA, QUI, SEX, SÁB, DOM), in any case; nothing for a name
// that is no weekday.
std::optional<double> nextDay(double days, const QString& weekday);

} // namespace dbaccess::sqlite
