/*
 * Turns dates and times into day counts, doubles whose fraction is the time of day, and back into
 * text under Oracle format models. A model is first split into elements; formatting walks them to
 * append text, and parsing walks the same elements with one cursor over the input, gathering
 * fields that are combined and mostly range-checked after the last element. The calendar functions
 * share another path: partsOf splits the count into a date and a whole second, the work is done on
 * those integers, and dayCount joins them again. Nothing is kept between calls except a
 * DateFormat's element list. Bad input raises std::invalid_argument, while an unknown truncation
 * unit or weekday name gives nullopt.
 */
#include "SqliteDateTime.h"

#include <cmath>
#include <optional>
#include <stdexcept>
#include <vector>

namespace dbaccess::sqlite {

struct DateFormat::Element {
    QString name; // upper-case element, or empty for literal text
    QString text; // as written (its case decides the case of names)
};

namespace {

// Day 0 of the day count; a function, so no file depends on another's static initialisation.
QDate epoch() {
    // With this origin 31 December 1899 is day 1 and 1 January 1900 is day 2. partsOf and dayCount
    // must both measure from it, or a count would not come back as the same date.
    return QDate(1899, 12, 30);
}

// A day count taken apart: the calendar day and the whole second within it, 0 to 86399.
struct Parts {
    QDate date;
    int seconds = 0; // of the day
};

// Rounds to the nearest second, so the binary error of a stored fraction does not show up as a
// time one second early. The floor makes negative counts work too: -0.25 becomes day -1 plus 64800
// seconds, which is 29 December 1899 at 18:00.
Parts partsOf(double days) {
    // This test must come before the casts below, since converting NaN, infinity or a huge double
    // to an integer is undefined.
    if (!std::isfinite(days) || std::fabs(days) > 3e6)
        throw std::invalid_argument("ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
    double whole = std::floor(days);
    qint64 seconds = std::llround((days - whole) * 86400.0);
    // Rounding can reach the end of the day: 1.999999 leaves 86399.91 seconds, which rounds to
    // 86400 and has to become day 2 at second 0.
    if (seconds >= 86400) {
        whole += 1;
        seconds -= 86400;
    }
    return Parts{epoch().addDays(static_cast<qint64>(whole)), int(seconds)};
}

[[noreturn]] void fail(const char* message) {
    throw std::invalid_argument(message);
}

// The first three letters of each name also serve as the MON form, both in output and in input.
const char* const monthNames[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                  "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
// Accepted when reading a month; output takes its names from the English table.
const char* const portugueseMonths[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN",
                                        "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
// Monday first, to match QDate::dayOfWeek() minus one; the Portuguese table below keeps the same
// order because nextDay indexes both with one number.
const char* const dayNames[] = {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY"};
// The abbreviations of the plant's date language (Brazilian Portuguese), Monday first.
const char* const portugueseDays[] = {"SEG", "TER", "QUA", "QUI", "SEX", "SÁB", "DOM"};

// Element names of format models, longest first so YYYY wins over YY.
const char* const elements[] = {"SSSSS", "YYYY", "RRRR", "HH24", "HH12", "MONTH", "YYY", "MON", "DAY",
                                "DDD",   "YY",   "RR",   "MM",   "DD",   "HH",    "MI",  "SS",  "AM",
                                "PM",    "DY",   "FM",   "WW",   "Y",    "Q",     "IW",  "CC",  "J",
                                "W",     "D"};

using Element = DateFormat::Element;

// Scans from left to right and yields three kinds of piece: quoted text without its quotes, a
// known element, or a single other character as literal text. DD/MM becomes DD, a literal slash
// and MM.
std::vector<Element> parseFormat(const QString& format) {
    std::vector<Element> out;
    qsizetype i = 0;
    while (i < format.size()) {
        if (format[i] == u'"') {
            const qsizetype end = format.indexOf(u'"', i + 1);
            // A quote that is never closed takes the rest of the format as literal text; stop + 1
            // then lies past the end and finishes the loop.
            const qsizetype stop = end < 0 ? format.size() : end;
            out.push_back({QString(), format.mid(i + 1, stop - i - 1)});
            i = stop + 1;
            continue;
        }
        bool matched = false;
        // The first hit wins, so a new element must stand before every shorter one that it begins
        // with: with DD ahead of DDD, the day of the year would be read as DD followed by D.
        for (const char* e : elements) {
            const QLatin1String name(e);
            if (format.mid(i, name.size()).compare(name, Qt::CaseInsensitive) == 0) {
                out.push_back({QString(name), format.mid(i, name.size())});
                i += name.size();
                matched = true;
                break;
            }
        }
        if (!matched) {
            // Letters and digits outside quotes must belong to an element. Punctuation and spaces
            // stand for themselves.
            if (format[i].isLetterOrNumber()) fail("ORA-01821: date format not recognized");
            out.push_back({QString(), format.mid(i, 1)});
            ++i;
        }
    }
    return out;
}

// Names follow the case of the element as written: MON -> JAN, Mon -> Jan, mon -> jan.
QString inCaseOf(const QString& upperName, const QString& written) {
    // Two characters are enough to decide the case. The name has to arrive in upper case, because
    // the last branch returns it unchanged.
    if (written.size() > 1 && written[0].isUpper() && written[1].isLower())
        return upperName.left(1) + upperName.mid(1).toLower();
    if (written[0].isLower()) return upperName.toLower();
    return upperName;
}

} // namespace

// 31 December 1899 at 06:00 gives 1 + 21600 / 86400 = 1.25. The seconds are not range-checked
// here, so callers pass a valid second of the day.
double dayCount(const QDate& date, int secondsOfDay) {
    return double(epoch().daysTo(date)) + secondsOfDay / 86400.0;
}

double dayCount(const QDateTime& localTime) {
    // The integer division drops milliseconds: 12:00:00.999 counts as second 43200.
    return dayCount(localTime.date(), localTime.time().msecsSinceStartOfDay() / 1000);
}

// An unknown element throws here, before any date is formatted or parsed.
DateFormat::DateFormat(const QString& format) : elements_(parseFormat(format)) {}
// Defined here because Element is complete in this file but only declared in the header, and
// destroying the vector needs the complete type.
DateFormat::~DateFormat() = default;

QString formatDate(double days, const QString& format) {
    return DateFormat(format).format(days);
}

double parseDate(const QString& text, const QString& format) {
    return DateFormat(format).parse(text);
}

QString DateFormat::format(double days) const {
    const Parts p = partsOf(days);
    const int year = p.date.year(), month = p.date.month(), day = p.date.day();
    const int hour = p.seconds / 3600, minute = p.seconds / 60 % 60, second = p.seconds % 60;
    // FM is a toggle, so a second one brings the padding back: on 5 March, FMDD/MM gives 5/3 and
    // FMDD/FMMM gives 5/03.
    bool fill = true;
    QString out;
    auto num = [&](int value, int width) {
        return fill ? QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')) : QString::number(value);
    };
    // An element added to the table needs a branch here and in parse. Without one it would print
    // nothing here and consume no input there, with no error.
    for (const Element& e : elements_) {
        const QString& n = e.name;
        if (n.isEmpty())
            out += e.text;
        else if (n == QLatin1String("FM"))
            fill = !fill;
        else if (n == QLatin1String("YYYY") || n == QLatin1String("RRRR"))
            out += num(year, 4);
        else if (n == QLatin1String("YYY"))
            out += num(year % 1000, 3);
        else if (n == QLatin1String("YY") || n == QLatin1String("RR"))
            out += num(year % 100, 2);
        else if (n == QLatin1String("Y"))
            out += QString::number(year % 10);
        else if (n == QLatin1String("MM"))
            out += num(month, 2);
        else if (n == QLatin1String("MON"))
            out += inCaseOf(QString::fromLatin1(monthNames[month - 1]).left(3), e.text);
        else if (n == QLatin1String("MONTH")) {
            // Padded to nine characters, the length of SEPTEMBER, so that columns line up: MAY is
            // followed by six spaces unless FM is in force.
            const QString name = inCaseOf(QString::fromLatin1(monthNames[month - 1]), e.text);
            out += fill ? name.leftJustified(9) : name;
        } else if (n == QLatin1String("DD"))
            out += num(day, 2);
        else if (n == QLatin1String("DDD"))
            out += num(p.date.dayOfYear(), 3);
        else if (n == QLatin1String("Q"))
            out += QString::number((month - 1) / 3 + 1);
        else if (n == QLatin1String("WW")) // weeks counted from 1 January
            out += num((p.date.dayOfYear() - 1) / 7 + 1, 2);
        else if (n == QLatin1String("SSSSS"))
            out += num(p.seconds, 5);
        else if (n == QLatin1String("D")) // the day of the week, from Sunday
            out += QString::number(p.date.dayOfWeek() % 7 + 1);
        else if (n == QLatin1String("W")) // weeks counted from the month's first day
            out += QString::number((day - 1) / 7 + 1);
        else if (n == QLatin1String("IW"))
            out += num(p.date.weekNumber(), 2);
        else if (n == QLatin1String("CC")) // centuries from the year ...01
            out += num((year - 1) / 100 + 1, 2);
        else if (n == QLatin1String("J"))
            out += QString::number(p.date.toJulianDay());
        else if (n == QLatin1String("DAY")) {
            const QString name = inCaseOf(QString::fromLatin1(dayNames[p.date.dayOfWeek() - 1]), e.text);
            out += fill ? name.leftJustified(9) : name;
        } else if (n == QLatin1String("DY"))
            out += inCaseOf(QString::fromLatin1(dayNames[p.date.dayOfWeek() - 1]).left(3), e.text);
        else if (n == QLatin1String("HH24"))
            out += num(hour, 2);
        else if (n == QLatin1String("HH") || n == QLatin1String("HH12"))
            out += num(hour % 12 == 0 ? 12 : hour % 12, 2);
        else if (n == QLatin1String("MI"))
            out += num(minute, 2);
        else if (n == QLatin1String("SS"))
            out += num(second, 2);
        else if (n == QLatin1String("AM") || n == QLatin1String("PM"))
            out += inCaseOf(hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"), e.text);
    }
    return out;
}

// RR: a two-digit year 00-49 or 50-99 in the century that puts it nearer to this year.
static int nearerCentury(int twoDigits, int thisYear) {
    // In 2024, 30 becomes 2030 and 75 becomes 1975; in 2060, 30 becomes 2130 and 75 becomes 2075.
    const int century = thisYear / 100 * 100;
    if (twoDigits >= 50 && thisYear % 100 < 50) return century - 100 + twoDigits;
    if (twoDigits < 50 && thisYear % 100 >= 50) return century + 100 + twoDigits;
    return century + twoDigits;
}

// Each element moves the cursor i over the text it consumes. Most range checks wait until the loop
// ends, because fields come in any order: whether day 30 is valid depends on a month and year that
// may follow it.
double DateFormat::parse(const QString& text) const {
    const QDate today = QDate::currentDate();
    // Fields the text does not supply keep these values: 08:30 read with HH24:MI means the first
    // day of the current month at 08:30.
    int year = today.year(), month = today.month(), day = 1, hour = 0, minute = 0, second = 0;
    bool pm = false, meridian = false;
    // Held back until the loop ends: the day of the year needs the final year, and the seconds of
    // the day replace whatever hour, minute and second were read.
    std::optional<int> dayOfYear, secondsOfDay; // DDD and SSSSS
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipSpaces = [&] {
        while (i < n && text[i].isSpace())
            ++i;
    };
    // Returns the value and how many digits it had, which the RR forms need. The digit limit lets
    // fields stand without separators: 20240315 under YYYYMMDD splits into 2024, 03 and 15. It
    // also keeps the value within an int, as callers ask for at most seven digits.
    auto readNumber = [&](int maxDigits) {
        skipSpaces();
        bool negative = false;
        if (i < n && text[i] == u'-' && maxDigits >= 4) {
            negative = true;
            ++i;
        }
        qsizetype start = i;
        int value = 0;
        while (i < n && i - start < maxDigits && text[i].isDigit())
            value = value * 10 + text[i++].digitValue();
        if (i == start) fail("ORA-01858: a non-numeric character was found where a numeric was expected");
        return std::pair<int, int>{negative ? -value : value, int(i - start)};
    };
    for (const Element& e : elements_) {
        // The default formats rely on this too: 15/03/2024 matches the form that ends in
        // HH24:MI:SS, and the time stays at midnight.
        if (i >= n) break; // Oracle lets the text stop before the format's trailing elements
        const QString& name = e.name;
        if (name.isEmpty()) {
            // Any punctuation or space in the text may stand for any other in the format, so
            // 15-03-2024 fits DD/MM/YYYY. A space in the format may be missing from the text; any
            // other missing character is an error.
            for (QChar f : e.text) {
                if (i < n && (text[i] == f || (!text[i].isLetterOrNumber() && !f.isLetterOrNumber())))
                    ++i;
                else if (!f.isSpace())
                    fail("ORA-01861: literal does not match format string");
            }
        } else if (name == QLatin1String("FM")) {
        } else if (name == QLatin1String("Q") || name == QLatin1String("WW") || name == QLatin1String("W") ||
                   name == QLatin1String("IW") || name == QLatin1String("CC")) {
            // A quarter or a week does not name a day: Oracle refuses them in a date's input.
            fail("ORA-01820: format code cannot appear in date input format");
        } else if (name == QLatin1String("DDD")) {
            dayOfYear = readNumber(3).first;
        } else if (name == QLatin1String("D")) {
            // The digit is consumed and range-checked, but takes no part in choosing the date.
            if (const int weekday = readNumber(1).first; weekday < 1 || weekday > 7)
                fail("ORA-01846: not a valid day of the week");
        } else if (name == QLatin1String("J")) {
            // A Julian day sets year, month and day at once: 2415019 is 30 December 1899, day 0 of
            // the count. A date element later in the format overwrites its own part.
            const QDate date = QDate::fromJulianDay(readNumber(7).first);
            year = date.year();
            month = date.month();
            day = date.day();
        } else if (name == QLatin1String("SSSSS")) {
            secondsOfDay = readNumber(5).first;
        } else if (name == QLatin1String("YYYY") || name == QLatin1String("RRRR")) {
            const auto [v, digits] = readNumber(4);
            // The digit count matters for RRRR alone: in 2024, the text 24 is the year 2024 under
            // RRRR but the year 24 under YYYY.
            year = digits <= 2 && name == QLatin1String("RRRR") ? nearerCentury(v, today.year()) : v;
        } else if (name == QLatin1String("YYY") || name == QLatin1String("YY") ||
                   name == QLatin1String("Y")) {
            const int width = int(name.size());
            const auto [v, digits] = readNumber(width);
            // The leading digits come from the current year, without looking for the nearer
            // century: in 2024, 99 under YY is 2099, while RR makes it 1999.
            const int unit = width == 3 ? 1000 : (width == 2 ? 100 : 10);
            year = today.year() / unit * unit + v;
        } else if (name == QLatin1String("RR")) {
            // Up to four digits are taken, so a full year such as 1987 is also accepted under RR
            // and kept as it is.
            const auto [v, digits] = readNumber(4);
            year = digits > 2 ? v : nearerCentury(v, today.year());
        } else if (name == QLatin1String("MM")) {
            month = readNumber(2).first;
        } else if (name == QLatin1String("MON") || name == QLatin1String("MONTH")) {
            skipSpaces();
            int found = 0;
            // The full name is tried before its abbreviation; otherwise MARCH would match as MAR
            // and leave CH behind for the next element. MON and MONTH accept the same spellings.
            for (int m = 0; m < 12 && !found; ++m) {
                const QString full = QString::fromLatin1(monthNames[m]);
                for (const QString& candidate :
                     {full, full.left(3), QString::fromLatin1(portugueseMonths[m])}) {
                    if (text.mid(i, candidate.size()).compare(candidate, Qt::CaseInsensitive) == 0) {
                        found = m + 1;
                        i += candidate.size();
                        break;
                    }
                }
            }
            if (!found) fail("ORA-01843: not a valid month");
            month = found;
        } else if (name == QLatin1String("DD")) {
            day = readNumber(2).first;
        } else if (name == QLatin1String("DAY") || name == QLatin1String("DY")) {
            // A weekday name is skipped as a run of letters and is not compared with the date.
            skipSpaces();
            while (i < n && text[i].isLetter())
                ++i;
        } else if (name == QLatin1String("HH24")) {
            hour = readNumber(2).first;
        } else if (name == QLatin1String("HH") || name == QLatin1String("HH12")) {
            hour = readNumber(2).first;
            // The conversion to 24 hours waits for the end of the loop, since AM or PM may stand
            // before or after the hour.
            meridian = true;
            // Checked at once because the later remainder by 12 would hide a wrong value, turning
            // 13 into 1.
            if (hour < 1 || hour > 12) fail("ORA-01849: hour must be between 1 and 12");
        } else if (name == QLatin1String("MI")) {
            minute = readNumber(2).first;
        } else if (name == QLatin1String("SS")) {
            second = readNumber(2).first;
        } else if (name == QLatin1String("AM") || name == QLatin1String("PM")) {
            skipSpaces();
            // Either word is accepted whichever of AM and PM the format names, in any case.
            const QString word = text.mid(i, 2).toUpper();
            if (word != QLatin1String("AM") && word != QLatin1String("PM"))
                fail("ORA-01855: AM/A.M. or PM/P.M. required");
            pm = word == QLatin1String("PM");
            i += 2;
        }
    }
    // Spaces at the end are forgiven; any other text left over is an error.
    skipSpaces();
    if (i < n) fail("ORA-01830: date format picture ends before converting entire input string");
    // 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15. Without AM or PM in the text the hour
    // counts as morning.
    if (meridian) hour = hour % 12 + (pm ? 12 : 0);
    // For example, 3661 becomes 01:01:01.
    if (secondsOfDay) {
        if (*secondsOfDay > 86399) fail("ORA-01853: seconds in day must be between 0 and 86399");
        hour = *secondsOfDay / 3600;
        minute = *secondsOfDay / 60 % 60;
        second = *secondsOfDay % 60;
    }
    // The year has to be checked before a QDate is built from it, as the length of an invalid
    // date's year means nothing.
    if (dayOfYear && (year == 0 || year < -4713 || year > 9999))
        fail("ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
    if (dayOfYear) {
        const QDate first(year, 1, 1);
        if (*dayOfYear < 1 || *dayOfYear > first.daysInYear())
            fail("ORA-01848: day of year must be between 1 and 365 (366 for leap year)");
        // Day 60 is 29 February in 2024 and 1 March in 2023. The month and day found here replace
        // those read from other elements.
        const QDate date = first.addDays(*dayOfYear - 1);
        month = date.month();
        day = date.day();
    }
    if (month < 1 || month > 12) fail("ORA-01843: not a valid month");
    if (year == 0 || year < -4713 || year > 9999)
        fail("ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
    // Built on the first of the month, which exists once month and year have passed their checks,
    // to learn the month's length. Day 32 is refused for any month; day 31 passes that test but
    // fails the next one in April.
    const QDate date(year, month, 1);
    if (day < 1 || day > 31) fail("ORA-01847: day of month must be between 1 and last day of month");
    if (day > date.daysInMonth()) fail("ORA-01839: date not valid for month specified");
    if (hour < 0 || hour > 23) fail("ORA-01850: hour must be between 0 and 23");
    if (minute > 59) fail("ORA-01851: minutes must be between 0 and 59");
    if (second > 59) fail("ORA-01852: seconds must be between 0 and 59");
    return dayCount(QDate(year, month, day), hour * 3600 + minute * 60 + second);
}

QString defaultDateFormat(const QString& text) {
    const QString t = text.trimmed();
    // Hyphens at positions 4 and 7 mark the year-first form, as in 2024-03-15; anything else is
    // read day first. The length test comes first so that the indexing stays inside the text.
    const bool iso = t.size() >= 10 && t[4] == u'-' && t[7] == u'-';
    return iso ? QStringLiteral("YYYY-MM-DD HH24:MI:SS") : QStringLiteral("DD/MM/YYYY HH24:MI:SS");
}

// Turns a parse failure into an empty result, for callers that want to try a text without handling
// exceptions.
std::optional<double> parseDefaultDate(const QString& text) {
    try {
        return parseDate(text, defaultDateFormat(text));
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

// Finds the start of the unit that holds the date; with roundIt it moves on to the next start once
// half the unit has passed. The count is first rounded to a whole second, and one out of range
// throws even when the unit is unknown.
std::optional<double> truncateDate(double days, const QString& format, bool roundIt) {
    const Parts p = partsOf(days);
    const QString unit = format.trimmed().toUpper();
    const int hour = p.seconds / 3600, minute = p.seconds / 60 % 60, second = p.seconds % 60;
    // Rounding goes up from noon, second 43200.
    if (unit == QLatin1String("DD") || unit == QLatin1String("DDD") || unit == QLatin1String("J"))
        return dayCount(p.date) + (roundIt && p.seconds >= 43200 ? 1 : 0);
    if (unit == QLatin1String("MM") || unit == QLatin1String("MON") || unit == QLatin1String("MONTH")) {
        const QDate first(p.date.year(), p.date.month(), 1);
        // The 16th is the turning point whatever the month's length: 16 February rounds to 1
        // March.
        return dayCount(roundIt && p.date.day() >= 16 ? first.addMonths(1) : first);
    }
    if (unit == QLatin1String("YYYY") || unit == QLatin1String("YYY") || unit == QLatin1String("YY") ||
        unit == QLatin1String("Y") || unit == QLatin1String("YEAR")) {
        const QDate first(p.date.year(), 1, 1);
        return dayCount(roundIt && p.date.month() >= 7 ? first.addYears(1) : first);
    }
    if (unit == QLatin1String("Q")) {
        // August gives (8 - 1) / 3 * 3 + 1 = 7, so its quarter starts on 1 July. Rounding moves on
        // from the 16th of the middle month: 16 August becomes 1 October.
        const QDate first(p.date.year(), (p.date.month() - 1) / 3 * 3 + 1, 1);
        const bool later = p.date.month() > first.month() + 1 ||
                           (p.date.month() == first.month() + 1 && p.date.day() >= 16);
        return dayCount(roundIt && later ? first.addMonths(3) : first);
    }
    if (unit == QLatin1String("DAY") || unit == QLatin1String("DY") || unit == QLatin1String("D")) {
        // Weeks start on Sunday; ROUND takes the nearer Sunday (from Wednesday noon on, the next).
        const int sinceSunday = p.date.dayOfWeek() % 7;
        // The remainder by 7 turns Qt's Sunday, 7, into 0, so a Sunday is the start of its own
        // week.
        const QDate sunday = p.date.addDays(-sinceSunday);
        const bool later = sinceSunday + p.seconds / 86400.0 >= 3.5;
        return dayCount(roundIt && later ? sunday.addDays(7) : sunday);
    }
    // Weeks from a Monday (IW), from the year's first day (WW) or the month's (W): ROUND takes
    // the nearer start (from half a week on, the next).
    const auto week = [&](const QDate& start) {
        // The start is never after the date, so the remainder is 0 to 6 days. With WW, 10 January
        // lies 9 days after 1 January, 2 days into its week, which began on 8 January.
        const qint64 into = start.daysTo(p.date) % 7;
        const QDate first = p.date.addDays(-into);
        return dayCount(roundIt && into + p.seconds / 86400.0 >= 3.5 ? first.addDays(7) : first);
    };
    if (unit == QLatin1String("IW")) return week(p.date.addDays(1 - p.date.dayOfWeek()));
    if (unit == QLatin1String("WW")) return week(QDate(p.date.year(), 1, 1));
    if (unit == QLatin1String("W")) return week(QDate(p.date.year(), p.date.month(), 1));
    if (unit == QLatin1String("CC") || unit == QLatin1String("SCC")) {
        // Centuries start in years ...01.
        const int start = (p.date.year() - 1) / 100 * 100 + 1;
        // The year 2050 still rounds to 2001, and 2051 is the first to round to 2101.
        const bool later = (p.date.year() - 1) % 100 >= 50;
        return dayCount(QDate(roundIt && later ? start + 100 : start, 1, 1));
    }
    // Adding a fraction of a day needs no carry: 23:45 rounds to 24 hours, which is midnight of
    // the next day. The minutes below work the same way.
    if (unit == QLatin1String("HH") || unit == QLatin1String("HH12") || unit == QLatin1String("HH24"))
        return dayCount(p.date, hour * 3600) + (roundIt && minute >= 30 ? 1 / 24.0 : 0);
    if (unit == QLatin1String("MI"))
        return dayCount(p.date, hour * 3600 + minute * 60) + (roundIt && second >= 30 ? 1 / 1440.0 : 0);
    return std::nullopt;
}

// A negative number of months goes back; the time of day is kept.
double addMonths(double days, int months) {
    const Parts p = partsOf(days);
    // Shifting from the first of the month keeps Qt from shortening the day, which is chosen
    // separately below.
    const QDate shifted = QDate(p.date.year(), p.date.month(), 1).addMonths(months);
    const bool lastOfMonth = p.date.day() == p.date.daysInMonth();
    // A last day stays a last day: 29 February 2024 plus one month is 31 March. Other days are cut
    // to fit: 30 January 2023 plus one month is 28 February.
    const int day = lastOfMonth ? shifted.daysInMonth() : std::min(p.date.day(), shifted.daysInMonth());
    return dayCount(QDate(shifted.year(), shifted.month(), day), p.seconds);
}

double monthsBetween(double later, double earlier) {
    const Parts a = partsOf(later), b = partsOf(earlier);
    const int months = (a.date.year() - b.date.year()) * 12 + a.date.month() - b.date.month();
    const bool bothLast = a.date.day() == a.date.daysInMonth() && b.date.day() == b.date.daysInMonth();
    // Here the times of day are ignored and the result is whole: 31 March against 29 February 2024
    // is exactly 1.
    if (a.date.day() == b.date.day() || bothLast) return months;
    // 20 March against 5 February is 1 + 15 / 31, about 1.48. The day difference may be negative:
    // 10 March against 20 February is 1 - 10 / 31, about 0.68.
    return months + (a.date.day() - b.date.day() + (a.seconds - b.seconds) / 86400.0) / 31.0;
}

std::optional<double> nextDay(double days, const QString& weekday) {
    const QString name = weekday.trimmed().toUpper();
    if (name.size() < 3) return std::nullopt;
    for (int d = 0; d < 7; ++d) {
        // The abbreviation is the least a name must give; what follows it is not read.
        const QString english = QString::fromLatin1(dayNames[d]).left(3);
        // Read as UTF-8 because of the accented letter in SÁB; the other name tables are plain
        // ASCII.
        const QString portuguese = QString::fromUtf8(portugueseDays[d]);
        if (!name.startsWith(english) && !name.startsWith(portuguese)) continue;
        const Parts p = partsOf(days);
        // d + 1 is Qt's number for the wanted day. From a Friday to Monday this is (1 - 5 + 7) % 7
        // = 3 days. Zero means the date already falls on that weekday, and the result must be
        // later, so a full week is added.
        const int ahead = (d + 1 - p.date.dayOfWeek() + 7) % 7;
        return dayCount(p.date.addDays(ahead == 0 ? 7 : ahead), p.seconds);
    }
    return std::nullopt;
}

// The time of day survives: 15 February 2024 at 18:00 becomes 29 February at 18:00.
double lastDay(double days) {
    const Parts p = partsOf(days);
    return dayCount(QDate(p.date.year(), p.date.month(), p.date.daysInMonth()), p.seconds);
}

} // namespace dbaccess::sqlite
