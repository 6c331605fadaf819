// Oracle expressions with Oracle's answers, run through the access layer on the engine of the
// run (SQLite, or PostgreSQL in the .postgres variant): one table per function family and per
// rule, the rule written beside its table. Each expression is selected from DUAL and read as
// text: NULL, a number in up to 15 significant digits, a text in quotes, a date as
// DATE yyyy-mm-dd hh:mi:ss, or the ORA- code of the error it raises.
#include "support/HostTestDatabase.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/DateTime.h"

#include <gtest/gtest.h>

#include <span>

using dbaccess::Variant;
using hosttest::HostTestDatabase;

namespace {

struct Case {
    const char* expression;
    const char* expected;
};

class OracleDialectCases : public ::testing::Test {
protected:
    static void SetUpTestSuite() { host = new HostTestDatabase; }
    static void TearDownTestSuite() {
        delete host;
        host = nullptr;
    }

    static QString shown(const Variant& v) {
        switch (v.type()) {
        case Variant::Type::Null:
            return QStringLiteral("NULL");
        case Variant::Type::Int:
        case Variant::Type::Real:
            return QString::number(v.toReal(), 'g', 15);
        case Variant::Type::DateTime:
            return QStringLiteral("DATE ") +
                   v.toDateTime().toQDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        default:
            return u'\'' + v.toText() + u'\'';
        }
    }

    // What Oracle shows for the expression: its value, or the code of its error.
    static QString answer(const char* expression) {
        try {
            return shown(host->scalar(QStringLiteral("select %1 from dual").arg(QString::fromUtf8(expression))));
        } catch (const dbaccess::DatabaseError& e) {
            const QString code = e.message().section(u':', 0, 0);
            return code.startsWith(QLatin1String("ORA-")) ? code : QStringLiteral("error: ") + e.message();
        }
    }

    static void check(std::span<const Case> cases) {
        for (const Case& c : cases) {
            const std::string got = answer(c.expression).toStdString();
            if (got != c.expected)
                ADD_FAILURE() << c.expression << " gives " << got << ", Oracle " << c.expected;
        }
    }

    static HostTestDatabase* host;
};

HostTestDatabase* OracleDialectCases::host = nullptr;

// A null argument gives a null result, whatever the other arguments; NVL, NVL2, DECODE,
// COALESCE, REPLACE and || are the functions that look past a null.
TEST_F(OracleDialectCases, NullArguments) {
    const Case cases[] = {
        {"nvl(null, 2)", "2"},
        {"nvl(2, null)", "2"},
        {"nvl(null, null)", "NULL"},
        {"nvl(null, 'x')", "'x'"},
        {"nvl('', 'x')", "'x'"},
        {"nvl2(null, 1, 2)", "2"},
        {"nvl2('', 1, 2)", "2"},
        {"coalesce(null, null, 3)", "3"},
        {"nullif(1, 1)", "NULL"},
        {"nullif(1, 2)", "1"},
        {"decode(null, 1, 'a', 'b')", "'b'"},
        {"decode(null, null, 'a', 'b')", "'a'"},
        {"round(null)", "NULL"},
        {"round(null, 2)", "NULL"},
        {"round(2.5, null)", "NULL"},
        {"trunc(null)", "NULL"},
        {"trunc(null, 1)", "NULL"},
        {"to_char(null)", "NULL"},
        {"to_char(null, 'FM990.00')", "NULL"},
        {"to_number(null)", "NULL"},
        {"to_date(null, 'DD/MM/YYYY')", "NULL"},
        {"to_date('', 'DD/MM/YYYY')", "NULL"},
        {"length(null)", "NULL"},
        {"length('')", "NULL"},
        {"upper(null)", "NULL"},
        {"lower('')", "NULL"},
        {"substr(null, 1, 2)", "NULL"},
        {"substr('abc', null)", "NULL"},
        {"lpad(null, 3, '0')", "NULL"},
        {"lpad('a', null)", "NULL"},
        {"rpad('a', 3, null)", "NULL"},
        {"instr(null, 'a')", "NULL"},
        {"instr('abc', null)", "NULL"},
        {"mod(null, 2)", "NULL"},
        {"mod(2, null)", "NULL"},
        {"abs(null)", "NULL"},
        {"sign(null)", "NULL"},
        {"floor(null)", "NULL"},
        {"ceil(null)", "NULL"},
        {"add_months(null, 1)", "NULL"},
        {"last_day(null)", "NULL"},
        {"trim(null)", "NULL"},
        {"ltrim(null)", "NULL"},
        {"replace(null, 'a', 'b')", "NULL"},
        {"replace('abc', null, 'x')", "'abc'"},
        {"replace('abc', 'b', null)", "'ac'"},
        {"replace('abc', 'b')", "'ac'"},
        {"null + 1", "NULL"},
        {"1 - null", "NULL"},
        {"2 * null", "NULL"},
        {"1 || null", "'1'"},
        {"null || null", "NULL"},
        {"'' || ''", "NULL"},
    };
    check(cases);
}

// GREATEST and LEAST are null when any argument is null; otherwise the arguments compare as
// the first one's kind.
TEST_F(OracleDialectCases, GreatestAndLeast) {
    const Case cases[] = {
        {"greatest(2, null, 8)", "NULL"},
        {"greatest(null, 1)", "NULL"},
        {"least(3, null)", "NULL"},
        {"least(null, null)", "NULL"},
        {"greatest(1, 3, 2)", "3"},
        {"least(5, 2.5, 4)", "2.5"},
        {"greatest(-1, -0.5)", "-0.5"},
        {"greatest('a', 'B')", "'a'"},
        {"least('abc', 'abd', 'ab')", "'ab'"},
        {"greatest(7)", "7"},
    };
    check(cases);
}

// Implicit conversion: a number where a text is wanted is its text (no leading zero before
// the point: .5), a text where a number is wanted is read as a number, a fraction where an
// integer is wanted (a length, a position, a count of months or decimals) is truncated.
TEST_F(OracleDialectCases, ImplicitConversions) {
    const Case cases[] = {
        {"length(12345)", "5"},
        {"length(-1.5)", "4"},
        {"length(0.5)", "2"},
        {"instr(12345, 3)", "3"},
        {"substr(12345, 2, 3)", "'234'"},
        {"upper(12)", "'12'"},
        {"lpad('abc', 5.9, '*')", "'**abc'"},
        {"lpad(5, 3, 0)", "'005'"},
        {"substr('abcdef', 2.9, 2.9)", "'bc'"},
        {"round(1.2345, 2.7)", "1.23"},
        {"trunc(1.789, 1.9)", "1.7"},
        {"add_months(date '2024-01-31', 1.9)", "DATE 2024-02-29 00:00:00"},
        {"chr(65.7)", "'A'"},
        {"'x' || 0.5", "'x.5'"},
        {"'x' || -0.5", "'x-.5'"},
        {"'x' || 10", "'x10'"},
        {"'x' || 1.50", "'x1.5'"},
        {"'5' + 3", "8"},
        {"'2.5' * 2", "5"},
        {"10 - '4'", "6"},
        {"mod('7', 3)", "1"},
        {"abs('-2')", "2"},
        {"round('2.55', 1)", "2.6"},
        {"to_number('12.5') + 1", "13.5"},
        {"to_number('-.5')", "-0.5"},
        {"'abc' + 1", "ORA-01722"},
        {"to_number('1x')", "ORA-01722"},
        {"case when 1 = '1' then 'Y' else 'N' end", "'Y'"},
        {"case when '10' > 9 then 'Y' else 'N' end", "'Y'"},
        {"case when 2 < '10' then 'Y' else 'N' end", "'Y'"},
        {"decode('01', 1, 'x', 'y')", "'x'"},
        {"decode(1.0, 1, 'x', 'y')", "'x'"},
    };
    check(cases);
}

// Results keep their kind: DECODE, CASE, NVL and GREATEST of dates are dates; DECODE's and
// NVL's results take the kind of the first result (or of the first argument).
TEST_F(OracleDialectCases, KindsOfResults) {
    const Case cases[] = {
        {"decode(1, 1, date '2024-02-29', date '2024-03-01')", "DATE 2024-02-29 00:00:00"},
        {"decode(2, 1, date '2024-02-29', date '2024-03-01')", "DATE 2024-03-01 00:00:00"},
        {"case when 1 = 1 then date '2024-02-29' end", "DATE 2024-02-29 00:00:00"},
        {"case 2 when 1 then date '2024-02-29' else date '2024-03-01' end", "DATE 2024-03-01 00:00:00"},
        {"nvl(date '2024-02-29', date '2024-03-01')", "DATE 2024-02-29 00:00:00"},
        {"nvl(null, date '2024-03-01')", "DATE 2024-03-01 00:00:00"},
        {"greatest(date '2024-02-29', date '2024-01-01')", "DATE 2024-02-29 00:00:00"},
        {"least(date '2024-02-29', date '2024-01-01')", "DATE 2024-01-01 00:00:00"},
        {"trunc(date '2024-02-29' + 0.75)", "DATE 2024-02-29 00:00:00"},
        {"last_day(date '2024-02-10')", "DATE 2024-02-29 00:00:00"},
        {"decode(1, 1, '01', 2)", "'01'"},
        {"decode(2, 1, '01', 2)", "'2'"},
        {"decode(2, 1, 1, '2')", "2"},
        {"nvl(1, 2)", "1"},
        {"case when 1 = 1 then 1 else 2 end", "1"},
    };
    check(cases);
}

// Date arithmetic counts days: date ± n is a date, date − date the days between (with the
// fraction of the time of day); a DATE 'yyyy-mm-dd' literal is that day at midnight.
TEST_F(OracleDialectCases, DateArithmetic) {
    const Case cases[] = {
        {"date '2024-02-29'", "DATE 2024-02-29 00:00:00"},
        {"date '2024-02-29' + 1", "DATE 2024-03-01 00:00:00"},
        {"date '2024-03-01' - 1", "DATE 2024-02-29 00:00:00"},
        {"date '2024-02-29' + 0.5", "DATE 2024-02-29 12:00:00"},
        {"date '2024-02-29' + 1/24", "DATE 2024-02-29 01:00:00"},
        {"to_date('2024-03-01', 'YYYY-MM-DD') - to_date('2024-02-01', 'YYYY-MM-DD')", "29"},
        {"to_date('2023-03-01', 'YYYY-MM-DD') - to_date('2023-02-01', 'YYYY-MM-DD')", "28"},
        {"to_date('2024-03-01 12:00', 'YYYY-MM-DD HH24:MI') - to_date('2024-03-01', 'YYYY-MM-DD')", "0.5"},
        {"date '2024-03-01' - date '2023-03-01'", "366"},
        {"date '2000-03-01' - date '2000-02-28'", "2"},
        {"date '1900-03-01' - date '1900-02-28'", "1"},
        {"date '2024-01-01' - date '2024-01-02'", "-1"},
        {"(date '2024-01-02' - date '2024-01-01') * 24", "24"},
        {"1 + date '2024-02-29'", "DATE 2024-03-01 00:00:00"},
        {"0.5 + date '2024-02-29'", "DATE 2024-02-29 12:00:00"},
        // Beside a date a text is read as a number of days.
        {"date '2024-01-01' - to_char(1)", "DATE 2023-12-31 00:00:00"},
        {"date '2024-01-01' + substr('x2', 2)", "DATE 2024-01-03 00:00:00"},
        {"substr('x2', 2) + date '2024-01-01'", "DATE 2024-01-03 00:00:00"},
        {"date '2024-01-01' + '1'", "DATE 2024-01-02 00:00:00"},
        {"date '2024-01-01' + to_char(0.5)", "DATE 2024-01-01 12:00:00"},
    };
    check(cases);
}

// ADD_MONTHS keeps the day, or gives the month's last day when the day is past it or the
// start was a last day; LAST_DAY; MONTHS_BETWEEN counts whole months when the days match or
// both are last days, else 31-day months including the time of day; NEXT_DAY.
TEST_F(OracleDialectCases, DateFunctions) {
    const Case cases[] = {
        {"add_months(date '2024-02-29', 12)", "DATE 2025-02-28 00:00:00"},
        {"add_months(date '2024-02-29', -1)", "DATE 2024-01-31 00:00:00"},
        {"add_months(date '2023-02-28', 1)", "DATE 2023-03-31 00:00:00"},
        {"add_months(date '2024-01-30', 1)", "DATE 2024-02-29 00:00:00"},
        {"add_months(date '2024-05-15', -17)", "DATE 2022-12-15 00:00:00"},
        {"add_months(to_date('2024-01-31 10:30', 'YYYY-MM-DD HH24:MI'), 1)", "DATE 2024-02-29 10:30:00"},
        {"last_day(date '1900-02-01')", "DATE 1900-02-28 00:00:00"},
        {"last_day(date '2000-02-01')", "DATE 2000-02-29 00:00:00"},
        {"last_day(date '2024-12-31')", "DATE 2024-12-31 00:00:00"},
        {"months_between(date '2003-07-01', date '2003-03-14')", "3.58064516129032"},
        {"months_between(date '2003-01-01', date '2003-03-14')", "-2.41935483870968"},
        {"months_between(date '2003-08-02', date '2003-06-02')", "2"},
        {"months_between(date '2008-02-29', date '2008-01-31')", "1"},
        {"months_between(date '2008-04-30', date '2008-02-29')", "2"},
        {"months_between(date '2003-07-02', date '2003-07-02')", "0"},
        {"months_between(to_date('2024-01-02 12:00', 'YYYY-MM-DD HH24:MI'), date '2024-01-01')",
         "0.0483870967741935"},
        {"next_day(date '2003-08-01', 'TUESDAY')", "DATE 2003-08-05 00:00:00"},
        {"next_day(date '2003-08-06', 'WEDNESDAY')", "DATE 2003-08-13 00:00:00"},
        {"next_day(date '2003-08-06', 'sun')", "DATE 2003-08-10 00:00:00"},
        {"next_day(to_date('2003-08-06 10:12', 'YYYY-MM-DD HH24:MI'), 'FRIDAY')", "DATE 2003-08-08 10:12:00"},
    };
    check(cases);
}

// TRUNC and ROUND of a date by a format: CC (from the year ...01), YEAR/YYYY, Q, MONTH/MM,
// IW (from Monday), WW (from the weekday of 1 January), W (from the weekday of the month's
// first), DDD/DD, DAY (the week's first day, Sunday), HH/HH24, MI; ROUND takes the nearer one
// (the half goes up).
TEST_F(OracleDialectCases, TruncAndRoundOfDates) {
    const Case cases[] = {
        {"trunc(to_date('2024-02-29 23:59', 'YYYY-MM-DD HH24:MI'))", "DATE 2024-02-29 00:00:00"},
        {"trunc(date '2003-08-22', 'YEAR')", "DATE 2003-01-01 00:00:00"},
        {"trunc(date '2003-08-22', 'YYYY')", "DATE 2003-01-01 00:00:00"},
        {"trunc(date '2003-08-22', 'Q')", "DATE 2003-07-01 00:00:00"},
        {"trunc(date '2003-08-22', 'MONTH')", "DATE 2003-08-01 00:00:00"},
        {"trunc(date '2003-08-22', 'MM')", "DATE 2003-08-01 00:00:00"},
        {"trunc(date '2003-08-22', 'DAY')", "DATE 2003-08-17 00:00:00"},
        {"trunc(to_date('2024-02-29 23:59', 'YYYY-MM-DD HH24:MI'), 'HH24')", "DATE 2024-02-29 23:00:00"},
        {"trunc(to_date('2024-02-29 23:59:30', 'YYYY-MM-DD HH24:MI:SS'), 'MI')", "DATE 2024-02-29 23:59:00"},
        {"round(date '2003-08-22', 'YEAR')", "DATE 2004-01-01 00:00:00"},
        {"round(date '2003-08-22', 'Q')", "DATE 2003-10-01 00:00:00"},
        {"round(date '2003-08-22', 'MONTH')", "DATE 2003-09-01 00:00:00"},
        {"round(date '2003-08-15', 'MONTH')", "DATE 2003-08-01 00:00:00"},
        {"round(date '2003-08-16', 'MONTH')", "DATE 2003-09-01 00:00:00"},
        {"round(date '2003-08-22', 'DAY')", "DATE 2003-08-24 00:00:00"},
        {"round(to_date('2024-02-29 12:00', 'YYYY-MM-DD HH24:MI'))", "DATE 2024-03-01 00:00:00"},
        {"round(to_date('2024-02-29 11:59', 'YYYY-MM-DD HH24:MI'))", "DATE 2024-02-29 00:00:00"},
        {"trunc(date '2024-02-29', 'IW')", "DATE 2024-02-26 00:00:00"},
        {"trunc(date '2024-01-01', 'IW')", "DATE 2024-01-01 00:00:00"},
        {"trunc(date '2023-01-01', 'IW')", "DATE 2022-12-26 00:00:00"},
        {"trunc(date '2024-02-29', 'WW')", "DATE 2024-02-26 00:00:00"},
        {"trunc(date '2023-03-15', 'WW')", "DATE 2023-03-12 00:00:00"},
        {"trunc(date '2024-02-20', 'W')", "DATE 2024-02-15 00:00:00"},
        {"trunc(date '2024-02-29', 'CC')", "DATE 2001-01-01 00:00:00"},
        {"trunc(date '2000-12-31', 'CC')", "DATE 1901-01-01 00:00:00"},
    };
    check(cases);
}

// SUBSTR counts from 1 (0 counts as 1, a negative start from the end); a length under 1 or
// a start past the end gives null. INSTR's start 0 finds nothing, a negative start searches
// backwards from that far before the end. Lengths count characters, not bytes.
TEST_F(OracleDialectCases, TextFunctions) {
    const Case cases[] = {
        {"substr('abcdef', -3, 2)", "'de'"},
        {"substr('abcdef', 3)", "'cdef'"},
        {"substr('abcdef', 0, 1)", "'a'"},
        {"substr('abcdef', 2, 0)", "NULL"},
        {"substr('abcdef', 2, -1)", "NULL"},
        {"substr('abcdef', -7)", "NULL"},
        {"substr('ação', 2, 2)", "'çã'"},
        {"instr('ab;cdx', ';', 0)", "0"},
        {"instr('Tech on the net', 'e', 1, 2)", "11"},
        {"instr('Tech on the net', 'e', 1, 3)", "14"},
        {"instr('Tech on the net', 'e', 1, 4)", "0"},
        {"instr('Tech on the net', 'e', -1)", "14"},
        {"instr('Tech on the net', 'e', -3, 2)", "2"},
        {"instr('abc', 'z')", "0"},
        {"instr('ação', 'ão')", "3"},
        {"lpad('ação', 6, '*')", "'**ação'"},
        {"lpad('abc', 0)", "NULL"},
        {"lpad('abc', -1)", "NULL"},
        {"lpad('abc', 5)", "'  abc'"},
        {"rpad('abc', 2)", "'ab'"},
        {"rpad('a', 5, 'xy')", "'axyxy'"},
        {"trim(leading '0' from '00120')", "'120'"},
        {"trim(trailing '0' from '00120')", "'0012'"},
        {"trim(both 'x' from 'xxaxx')", "'a'"},
        {"trim('x' from 'xxaxx')", "'a'"},
        {"trim('  a b  ')", "'a b'"},
        {"trim('   ')", "NULL"},
        {"ltrim('xxaxx', 'x')", "'axx'"},
        {"rtrim('xxaxx', 'x')", "'xxa'"},
        {"ltrim('abcba', 'ab')", "'cba'"},
        {"rtrim('abc   ')", "'abc'"},
        {"initcap('ação de GRAÇA')", "'Ação De Graça'"},
        {"initcap('o''neil-smith')", "'O'Neil-Smith'"},
        {"upper('ação')", "'AÇÃO'"},
        {"replace('aaa', 'a', 'bb')", "'bbbbbb'"},
        {"replace('abc', 'abc')", "NULL"},
        {"concat('a', null)", "'a'"},
        {"concat(null, null)", "NULL"},
        {"concat('a', 1)", "'a1'"},
        {"translate('abcd', 'ab', 'x')", "'xcd'"},
        {"ascii('A')", "65"},
        {"chr(66)", "'B'"},
        {"length('  ')", "2"},
        {"length('ação')", "4"},
        {"'abc' || ''", "'abc'"},
    };
    check(cases);
}

// ROUND rounds half away from zero on the decimal value, TRUNC towards zero, both to a
// number of decimals that may be negative; MOD(m, n) keeps m's sign and MOD(m, 0) is m;
// division is exact (7 / 2 is 3.5).
TEST_F(OracleDialectCases, NumberFunctions) {
    const Case cases[] = {
        {"round(2.5)", "3"},
        {"round(-2.5)", "-3"},
        {"round(0.5)", "1"},
        {"round(1.005, 2)", "1.01"},
        {"round(2.675, 2)", "2.68"},
        {"round(-1.005, 2)", "-1.01"},
        {"round(1234.5678, -2)", "1200"},
        {"round(1250, -2)", "1300"},
        {"trunc(-2.7)", "-2"},
        {"trunc(2.7)", "2"},
        {"trunc(1234.5678, -2)", "1200"},
        {"trunc(1.999, 2)", "1.99"},
        {"mod(7, 3)", "1"},
        {"mod(-7, 3)", "-1"},
        {"mod(7, -3)", "1"},
        {"mod(5, 0)", "5"},
        {"mod(-5.5, 2)", "-1.5"},
        {"floor(-1.5)", "-2"},
        {"floor(1.5)", "1"},
        {"ceil(-1.5)", "-1"},
        {"ceil(1.0000001)", "2"},
        {"abs(-0.5)", "0.5"},
        {"sign(-3)", "-1"},
        {"sign(0)", "0"},
        {"sign(0.001)", "1"},
        {"power(2, 10)", "1024"},
        {"sqrt(16)", "4"},
        {"10 / 4", "2.5"},
        {"7 / 2", "3.5"},
        {"-7 / 2", "-3.5"},
        {"1 / 8", "0.125"},
        {"2 * 3 + 1", "7"},
    };
    check(cases);
}

// NUMBER is decimal: sums, differences, products and MOD of decimal values are exact (to 15
// significant digits here), so they compare, truncate and print as decimals.
TEST_F(OracleDialectCases, DecimalArithmetic) {
    const Case cases[] = {
        {"case when 0.1 + 0.2 = 0.3 then 'Y' else 'N' end", "'Y'"},
        {"case when 1.1 * 3 = 3.3 then 'Y' else 'N' end", "'Y'"},
        {"case when 0.3 - 0.1 = 0.2 then 'Y' else 'N' end", "'Y'"},
        {"to_char(0.1 + 0.2)", "'.3'"},
        {"to_char(100 * 1.15)", "'115'"},
        {"to_char(1.1 * 1.1)", "'1.21'"},
        {"to_char(0.3 - 0.1)", "'.2'"},
        {"to_char(123456789.123 + 0.001)", "'123456789.124'"},
        {"to_char(-0.1 - 0.2)", "'-.3'"},
        {"mod(5.5, 1.1)", "0"},
        {"mod(10.2, 3.4)", "0"},
        {"mod(1, 0.1)", "0"},
        {"trunc(0.29 * 100)", "29"},
        {"floor((0.7 + 0.1) * 10)", "8"},
        {"round(1.1 * 1.1, 1)", "1.2"},
    };
    check(cases);
}

// Comparisons: text compares by character code; two text literals compare blank-padded
// ('abc' = 'abc '); an empty text is null and equals nothing.
TEST_F(OracleDialectCases, Comparisons) {
    const Case cases[] = {
        {"case when 'abc' = 'abc ' then 'Y' else 'N' end", "'Y'"},
        {"case when 'abc ' = 'abc' then 'Y' else 'N' end", "'Y'"},
        {"case when 'abc' < 'abc ' then 'Y' else 'N' end", "'N'"},
        {"case when 'a' < 'b' then 'Y' else 'N' end", "'Y'"},
        {"case when 'B' < 'a' then 'Y' else 'N' end", "'Y'"},
        {"case when '10' < '9' then 'Y' else 'N' end", "'Y'"},
        {"case when '' = '' then 'Y' else 'N' end", "'N'"},
        {"case when null = null then 'Y' else 'N' end", "'N'"},
        {"case when '' is null then 'Y' else 'N' end", "'Y'"},
        {"case when 1 in (1.0, 2) then 'Y' else 'N' end", "'Y'"},
        {"case when 2 between 1 and 3 then 'Y' else 'N' end", "'Y'"},
        {"case when date '2024-01-01' < date '2024-01-02' then 'Y' else 'N' end", "'Y'"},
    };
    check(cases);
}

// Number format models: 9 a digit or a blank, 0 a digit, FM without padding, a sign's place
// before the number (or MI after it, S as + or -, PR in angle brackets), # in every place
// when the number does not fit.
TEST_F(OracleDialectCases, NumberFormatModels) {
    const Case cases[] = {
        {"to_char(12345, '999')", "'####'"},
        {"to_char(1234.5, '9,999.99')", "' 1,234.50'"},
        {"to_char(-1234.5, '9,999.99')", "'-1,234.50'"},
        {"to_char(0.5, '990.00')", "'   0.50'"},
        {"to_char(0.5, 'FM990.00')", "'0.50'"},
        {"to_char(0.5, '9.99')", "'  .50'"},
        {"to_char(5, 'FM999')", "'5'"},
        {"to_char(12, '000')", "' 012'"},
        {"to_char(0, 'FM9990')", "'0'"},
        {"to_char(1234.567, 'FM9999.9')", "'1234.6'"},
        {"to_char(-5, 'FM99MI')", "'5-'"},
        {"to_char(5, '99MI')", "' 5 '"},
        {"to_char(-12, 'S99')", "'-12'"},
        {"to_char(12, 'S99')", "'+12'"},
        {"to_char(-12, '99PR')", "'<12>'"},
        {"to_char(12, '99PR')", "' 12 '"},
        {"to_char(12.5)", "'12.5'"},
        {"to_char(0.25)", "'.25'"},
        {"to_char(-0.25)", "'-.25'"},
        {"to_char(100)", "'100'"},
    };
    check(cases);
}

// Date format models of TO_CHAR: FM drops the padding of the elements after it; DDD the
// day of the year, Q the quarter, WW the week of the year from 1 January, SSSSS the seconds
// since midnight, HH/HH12 the 12-hour clock, D the day of the week (from Sunday, as the
// plant's territory counts), W the week of the month, IW the ISO week, CC the century, J the
// Julian day.
TEST_F(OracleDialectCases, DateFormatModels) {
    const Case cases[] = {
        {"to_char(to_date('2024-03-05 14:07:09', 'YYYY-MM-DD HH24:MI:SS'), 'DD/MM/YYYY')", "'05/03/2024'"},
        {"to_char(to_date('2024-03-05 14:07:09', 'YYYY-MM-DD HH24:MI:SS'), 'fmDD/MM/YYYY')", "'5/3/2024'"},
        {"to_char(to_date('2024-03-05 14:07:09', 'YYYY-MM-DD HH24:MI:SS'), 'DDD')", "'065'"},
        {"to_char(to_date('2024-12-31', 'YYYY-MM-DD'), 'DDD')", "'366'"},
        {"to_char(to_date('2024-03-05 14:07:09', 'YYYY-MM-DD HH24:MI:SS'), 'Q')", "'1'"},
        {"to_char(to_date('2024-10-01', 'YYYY-MM-DD'), 'Q')", "'4'"},
        {"to_char(to_date('2024-03-05 14:07:09', 'YYYY-MM-DD HH24:MI:SS'), 'WW')", "'10'"},
        {"to_char(to_date('2024-01-07', 'YYYY-MM-DD'), 'WW')", "'01'"},
        {"to_char(to_date('2024-01-08', 'YYYY-MM-DD'), 'WW')", "'02'"},
        {"to_char(to_date('2024-03-05 14:07:09', 'YYYY-MM-DD HH24:MI:SS'), 'SSSSS')", "'50829'"},
        {"to_char(to_date('2024-03-05 14:07:09', 'YYYY-MM-DD HH24:MI:SS'), 'HH:MI')", "'02:07'"},
        {"to_char(to_date('2024-03-05 14:07:09', 'YYYY-MM-DD HH24:MI:SS'), 'HH12')", "'02'"},
        {"to_char(to_date('2024-03-05 14:07:09', 'YYYY-MM-DD HH24:MI:SS'), 'HH24MISS')", "'140709'"},
        {"to_char(to_date('2024-03-05 14:07:09', 'YYYY-MM-DD HH24:MI:SS'), 'YY')", "'24'"},
        {"to_char(to_date('2024-03-05 00:00:00', 'YYYY-MM-DD HH24:MI:SS'), 'HH24:MI:SS')", "'00:00:00'"},
        {"to_char(date '2024-02-29', 'YYYY-MM-DD')", "'2024-02-29'"},
        {"to_char(date '2024-02-29', 'D')", "'5'"},
        {"to_char(date '2024-03-03', 'D')", "'1'"},
        {"to_char(date '2024-02-29', 'W')", "'5'"},
        {"to_char(date '2024-02-29', 'IW')", "'09'"},
        {"to_char(date '2023-01-01', 'IW')", "'52'"},
        {"to_char(date '2024-02-29', 'CC')", "'21'"},
        {"to_char(date '2000-12-31', 'CC')", "'20'"},
        {"to_char(date '2024-02-29', 'J')", "'2460370'"},
    };
    check(cases);
}

// TO_DATE: RR puts a two-digit year 00-49 in this century and 50-99 in the last; a format
// without the day, month or year takes the first day of the current month and year; the
// day must exist; leading zeros may be missing.
TEST_F(OracleDialectCases, ToDate) {
    const Case cases[] = {
        {"to_date('01/02/99', 'DD/MM/RR')", "DATE 1999-02-01 00:00:00"},
        {"to_date('01/02/49', 'DD/MM/RR')", "DATE 2049-02-01 00:00:00"},
        {"to_date('01/02/50', 'DD/MM/RR')", "DATE 1950-02-01 00:00:00"},
        {"to_date('01/02/2024', 'DD/MM/RR')", "DATE 2024-02-01 00:00:00"},
        {"to_date('2024-02-29', 'YYYY-MM-DD')", "DATE 2024-02-29 00:00:00"},
        {"to_date('5/3/2024', 'DD/MM/YYYY')", "DATE 2024-03-05 00:00:00"},
        {"to_date('31/12/1899 23:59:59', 'DD/MM/YYYY HH24:MI:SS')", "DATE 1899-12-31 23:59:59"},
        {"to_date('29/02/2023', 'DD/MM/YYYY')", "ORA-01839"},
        {"to_date('32/01/2024', 'DD/MM/YYYY')", "ORA-01847"},
        {"to_date('01/13/2024', 'DD/MM/YYYY')", "ORA-01843"},
        {"case when to_char(to_date('2024', 'YYYY'), 'MM-DD HH24:MI') = to_char(sysdate, 'MM') || '-01 00:00' "
         "then 'Y' else 'N' end",
         "'Y'"},
        {"case when to_char(to_date('12:30', 'HH24:MI'), 'YYYY-MM-DD HH24:MI') = "
         "to_char(sysdate, 'YYYY-MM') || '-01 12:30' then 'Y' else 'N' end",
         "'Y'"},
        {"case when to_char(to_date('15', 'DD'), 'YYYY-MM-DD') = to_char(sysdate, 'YYYY-MM') || '-15' "
         "then 'Y' else 'N' end",
         "'Y'"},
    };
    check(cases);
}

// The forms the module's statements take: codes padded and joined, a company's caption, the
// user, dates read and written in the screens' formats, marks counted through DECODE, the
// greatest version or zero, weights summed and compared with a limit.
TEST_F(OracleDialectCases, FormsOfTheModulesStatements) {
    const Case cases[] = {
        {"lpad(123, 9, '0') || lpad(to_char(45), 10, '0')", "'0000001230000000045'"},
        {"to_char(7) || ' - ' || 'Empresa'", "'7 - Empresa'"},
        {"trim(user)", "'TARVO'"},
        {"to_date('13-12-2024', 'DD-MM-YYYY')", "DATE 2024-12-13 00:00:00"},
        {"to_char(to_date('13/12/2024 08:05:09', 'DD/MM/YYYY HH24:MI:SS'), 'HH24:MI:SS')", "'08:05:09'"},
        {"length(rpad(' ', 15))", "15"},
        {"length(substr(rpad('x', 300, 'y'), 1, 250))", "250"},
        {"decode(nvl(null, 'N'), 'S', 1, 0)", "0"},
        {"decode('S', 'S', 1, 0) + decode('N', 'S', 1, 0)", "1"},
        {"(select nvl(max(v), 0) from (select 1 v from dual where 1 = 0))", "0"},
        {"(select sum(decode(a, 'S', 1, 0)) from (select 'S' a from dual union all select 'N' a from dual "
         "union all select 'S' a from dual))",
         "2"},
        {"(select max(n) from (select 1.5 n from dual union all select 2.25 n from dual))", "2.25"},
        {"case when (select sum(n) from (select 0.1 n from dual union all select 0.2 n from dual)) = 0.3 "
         "then 'Y' else 'N' end",
         "'Y'"},
        {"(select case when sum(n) <= 0.6 then 'Y' else 'N' end from (select 0.1 n from dual union all "
         "select 0.2 n from dual union all select 0.3 n from dual))",
         "'Y'"},
        {"(select count(*) from (select 1.15 p from dual) where p * 100 = 115)", "1"},
        {"round(123.4565, 3)", "123.457"},
    };
    check(cases);
}

// Cases of the public orafce regression suite, with Oracle's answers.
TEST_F(OracleDialectCases, OrafceRegressionCases) {
    const Case cases[] = {
        {"instr('Tech on the net', 'e')", "2"},
        {"instr('Tech on the net', 'e', 1, 1)", "2"},
        {"instr('Tech on the net', 'e', -3, 2)", "2"},
        {"nvl2(1, 2, 3)", "2"},
        {"nvl2(null, 2, 3)", "3"},
        {"next_day(date '2008-01-01', 'sun')", "DATE 2008-01-06 00:00:00"},
        {"months_between(date '2008-01-31', date '2008-02-29')", "-1"},
        {"months_between(date '2007-02-28', date '2007-04-30')", "-2"},
        {"trunc(months_between(date '2008-02-21', date '2008-02-29'))", "0"},
        {"last_day(date '2008-02-03')", "DATE 2008-02-29 00:00:00"},
        {"add_months(date '2003-08-01', 3)", "DATE 2003-11-01 00:00:00"},
        {"add_months(date '2003-08-01', -3)", "DATE 2003-05-01 00:00:00"},
        {"add_months(date '2003-08-21', -3)", "DATE 2003-05-21 00:00:00"},
        {"add_months(date '2003-01-31', 1)", "DATE 2003-02-28 00:00:00"},
        {"round(date '2003-08-22', 'YEAR')", "DATE 2004-01-01 00:00:00"},
        {"trunc(date '2003-08-22', 'Q')", "DATE 2003-07-01 00:00:00"},
        {"lpad('abcd', 6, 'xy')", "'xyabcd'"},
        {"rpad('abcd', 7, 'xy')", "'abcdxyx'"},
        {"substr('This is a test', 6, 2)", "'is'"},
        {"substr('This is a test', -4)", "'test'"},
    };
    check(cases);
}

// NVL's result takes the first argument's kind, NVL2's the kind of its second, DECODE's the
// kind of its first result (text when that one is NULL), GREATEST's and LEAST's the first
// argument's: Oracle converts the others to it (a text that is no number raises ORA-01722).
// A built-in given NULL is a null of its own kind (TO_CHAR(NULL) is a text).
TEST_F(OracleDialectCases, ResultsTakeTheFirstKind) {
    const Case cases[] = {
        {"nvl(to_char(null), 5)", "'5'"},
        {"nvl(substr('abc', 5), 7)", "'7'"},
        {"nvl(upper(null), 0.5)", "'.5'"},
        {"nvl(length(null), '3')", "3"},
        {"nvl(to_number(null), '2.50')", "2.5"},
        {"nvl(abs(null), 'x')", "ORA-01722"},
        {"nvl('x', 5)", "'x'"},
        {"nvl(1, '2')", "1"},
        {"nvl(null, 5)", "5"},
        {"nvl2(null, 'a', 5)", "'5'"},
        {"nvl2(null, 1, '2')", "2"},
        {"nvl2(1, 'a', 5)", "'a'"},
        {"decode(1, 2, null, 5)", "'5'"},
        {"decode(1, 1, 'a', 2)", "'a'"},
        {"decode(3, 1, 'a', 2)", "'2'"},
        {"decode(2, 1, 'a', 0.5)", "'.5'"},
        {"decode(2, 1, 10, '20')", "20"},
        {"decode(2, 1, 10, 'x')", "ORA-01722"},
        {"decode(2, 1, to_char(null), 2, 3)", "'3'"},
        {"greatest('10', 9)", "'9'"},
        {"greatest(10, '9')", "10"},
        {"least('10', 9)", "'10'"},
        {"least(2, '10')", "2"},
        {"greatest('a', 1)", "'a'"},
        {"least(1, 'a')", "ORA-01722"},
        {"greatest(1, '2.5')", "2.5"},
        {"coalesce(null, 'a')", "'a'"},
        {"coalesce(null, 2, 3)", "2"},
        {"coalesce(to_char(null), 'b')", "'b'"},
        {"nvl(to_date(null), '02/01/2024')", "DATE 2024-01-02 00:00:00"},
        {"nvl(last_day(null), date '2024-01-02')", "DATE 2024-01-02 00:00:00"},
        {"to_char(add_months(null, 1), 'DD/MM/YYYY')", "NULL"},
    };
    check(cases);
}

// DECODE converts the expression and every search to the kind of the first search before
// comparing: a number against a first search that is a text compares as Oracle writes the
// number ('1', '.5', a date in the session's DD/MM/YYYY), a text against a number as a
// number; texts compare without blank padding; null matches null.
TEST_F(OracleDialectCases, DecodeComparesAsTheFirstSearch) {
    const Case cases[] = {
        {"decode(1, '01', 'x', 'y')", "'y'"},
        {"decode(1, '1', 'x', 'y')", "'x'"},
        {"decode(1.50, '1.5', 'x', 'y')", "'x'"},
        {"decode(0.5, '.5', 'x', 'y')", "'x'"},
        {"decode(0.5, '0.5', 'x', 'y')", "'y'"},
        {"decode(2, '1', 'x', 2, 'z', 'y')", "'z'"},
        {"decode('01', 1, 'x', 'y')", "'x'"},
        {"decode(' 1', 1, 'x', 'y')", "'x'"},
        {"decode('1.0', 1, 'x', 'y')", "'x'"},
        {"decode('a', 1, 'x', 'y')", "ORA-01722"},
        {"decode('abc ', 'abc', 'x', 'y')", "'y'"},
        {"decode(date '2024-02-29', '29/02/2024', 'x', 'y')", "'x'"},
        {"decode(to_char(null), null, 'x', 'y')", "'x'"},
        {"decode(null, '1', 'x', 'y')", "'y'"},
        {"decode(5, 5.0, 'x', 'y')", "'x'"},
        {"decode(sign(2 - 3), -1, 'neg', 0, 'zero', 'pos')", "'neg'"},
        {"decode(sqrt(2.25), 1.5, 'x', 'y')", "'x'"},
        {"decode(sqrt(2.25), '1.5', 'x', 'y')", "'x'"},
        {"decode(power(2, 3), 8, 'x', 'y')", "'x'"},
    };
    check(cases);
}

// CASE's results, and COALESCE's arguments, must all be of one kind: a text among numbers is
// ORA-00932 (inconsistent datatypes), whichever branch is taken; NULL fits any kind.
TEST_F(OracleDialectCases, MixedKindsAreRefused) {
    const Case cases[] = {
        {"case when 1 = 1 then 'a' else 1 end", "ORA-00932"},
        {"case 1 when 1 then 1 else '2' end", "ORA-00932"},
        {"case when 1 = 2 then to_char(5) when 1 = 1 then length('ab') end", "ORA-00932"},
        {"coalesce(to_char(null), 5)", "ORA-00932"},
        {"coalesce(1, 'a')", "ORA-00932"},
        {"case when 1 = 1 then null else 2 end", "NULL"},
        {"case when 1 = 1 then 'a' else to_char(1) end", "'a'"},
        {"case when 1 = 1 then 1 else length('ab') end", "1"},
        {"nullif(1, '1')", "ORA-00932"},
        {"nullif('a', 'b')", "'a'"},
    };
    check(cases);
}

// Sums and differences are decimal: what cancels is 0, not a binary residue, in whatever
// takes it next (CEIL, FLOOR, SIGN, ABS, TRUNC, ROUND, MOD, a comparison, the row itself).
TEST_F(OracleDialectCases, CancellingArithmetic) {
    const Case cases[] = {
        {"ceil(1.1 * 3 - 3.3)", "0"},
        {"floor(3.3 - 1.1 * 3)", "0"},
        {"sign(0.3 - 0.1 - 0.2)", "0"},
        {"sign(0.1 + 0.2 - 0.3)", "0"},
        {"abs(0.1 + 0.2 - 0.3)", "0"},
        {"trunc((1.1 * 3 - 3.3) * 10000000000000000)", "0"},
        {"round(0.1 * 3 - 0.3, 20)", "0"},
        {"mod(1.1 * 3 - 3.3, 1)", "0"},
        {"1.1 * 3 - 3.3", "0"},
        {"to_char(1.1 * 3 - 3.2999)", "'.0001'"},
        {"ceil(1.1 * 3 - 3.2999)", "1"},
        {"floor(1.1 * 3 - 3.2999)", "0"},
        {"case when 1.1 * 3 - 3.3 = 0 then 'Y' else 'N' end", "'Y'"},
        {"case when 0.3 - 0.1 - 0.2 < 0 then 'Y' else 'N' end", "'N'"},
        {"case when ceil(0.7 + 0.1 - 0.8) = 0 then 'Y' else 'N' end", "'Y'"},
        {"5 - 2 - -3", "6"},
        {"2 - 5", "-3"},
        {"'7' - 2", "5"},
        {"0.000001 - 0.0000009", "1e-07"},
        {"(date '2024-03-01' - date '2024-02-28') - 2", "0"},
        {"date '2024-02-29' + 1.1 * 3 - 3.3", "DATE 2024-02-29 00:00:00"},
    };
    check(cases);
}

// Two text literals compare blank-padded: the shorter is padded with blanks to the longer's
// length, so a character below the blank sorts below the padding; a text that is no literal
// (of a function, or joined) compares without padding.
TEST_F(OracleDialectCases, BlankPaddedComparison) {
    const Case cases[] = {
        {"case when 'a' > 'a\t' then 'Y' else 'N' end", "'Y'"},
        {"case when 'a\t' < 'a' then 'Y' else 'N' end", "'Y'"},
        {"case when 'ab' > 'a  ' then 'Y' else 'N' end", "'Y'"},
        {"case when 'a!' > 'a ' then 'Y' else 'N' end", "'Y'"},
        {"case when '  ' = ' ' then 'Y' else 'N' end", "'Y'"},
        {"case when 'a' || chr(9) < 'a' then 'Y' else 'N' end", "'N'"},
        {"case when rtrim('a ') = 'a' then 'Y' else 'N' end", "'Y'"},
    };
    check(cases);
}

// NEXT_DAY takes a day's name in the plant's language (Brazilian Portuguese) as in English, in
// any case: the name must start with the day's abbreviation (SEG, TER, QUA, QUI, SEX, SÁB,
// DOM) and what follows it is not read; any other name is ORA-01846.
TEST_F(OracleDialectCases, NextDayInTheSessionsLanguage) {
    const Case cases[] = {
        {"next_day(date '2003-08-01', 'TERÇA-FEIRA')", "DATE 2003-08-05 00:00:00"},
        {"next_day(date '2003-08-01', 'sábado')", "DATE 2003-08-02 00:00:00"},
        {"next_day(date '2003-08-01', 'Domingo')", "DATE 2003-08-03 00:00:00"},
        {"next_day(date '2003-08-01', 'sexta')", "DATE 2003-08-08 00:00:00"},
        {"next_day(date '2003-08-01', 'seg')", "DATE 2003-08-04 00:00:00"},
        {"next_day(to_date('2003-08-01 10:30', 'YYYY-MM-DD HH24:MI'), 'QUARTA-FEIRA')",
         "DATE 2003-08-06 10:30:00"},
        {"next_day(date '2003-08-01', 'QUINTA')", "DATE 2003-08-07 00:00:00"},
        {"next_day(date '2003-08-01', 'xyz')", "ORA-01846"},
        {"next_day(date '2003-08-01', 'mo')", "ORA-01846"},
        {"next_day(date '2003-08-01', 'dia')", "ORA-01846"},
    };
    check(cases);
}

// TO_DATE reads DDD (the day of the year, 1 to 365 or 366), SSSSS (the seconds since
// midnight, 0 to 86399) and MON/MONTH (a month's name, English or the plant's Portuguese
// abbreviation); a quarter (Q) or a week (WW) names no day and cannot appear in a date's
// input format (ORA-01820).
TEST_F(OracleDialectCases, ToDateElements) {
    const Case cases[] = {
        {"to_date('2024 060', 'YYYY DDD')", "DATE 2024-02-29 00:00:00"},
        {"to_date('366/2024', 'DDD/YYYY')", "DATE 2024-12-31 00:00:00"},
        {"to_date('001 2023', 'DDD YYYY')", "DATE 2023-01-01 00:00:00"},
        {"to_date('366/2023', 'DDD/YYYY')", "ORA-01848"},
        {"to_date('000/2023', 'DDD/YYYY')", "ORA-01848"},
        {"to_date('2024-03-05 50829', 'YYYY-MM-DD SSSSS')", "DATE 2024-03-05 14:07:09"},
        {"to_date('2024-03-05 0', 'YYYY-MM-DD SSSSS')", "DATE 2024-03-05 00:00:00"},
        {"to_date('2024-03-05 86399', 'YYYY-MM-DD SSSSS')", "DATE 2024-03-05 23:59:59"},
        {"to_date('2024-03-05 86400', 'YYYY-MM-DD SSSSS')", "ORA-01853"},
        {"to_date('1 2024', 'Q YYYY')", "ORA-01820"},
        {"to_date('10 2024', 'WW YYYY')", "ORA-01820"},
        {"to_date('29-FEB-2024', 'DD-MON-YYYY')", "DATE 2024-02-29 00:00:00"},
        {"to_date('29 fev 2024', 'DD MON YYYY')", "DATE 2024-02-29 00:00:00"},
        {"to_date('1 september 2024', 'DD MONTH YYYY')", "DATE 2024-09-01 00:00:00"},
        {"to_date('29 xyz 2024', 'DD MON YYYY')", "ORA-01843"},
        {"to_date('2460370', 'J')", "DATE 2024-02-29 00:00:00"},
        {"to_date('09 2024', 'IW YYYY')", "ORA-01820"},
    };
    check(cases);
}

// || has the precedence of + and -, from the left, and * and / bind tighter: the operand
// before it reaches back over a sum, the one after it is one product; a joined text that
// arithmetic takes is read as a number.
TEST_F(OracleDialectCases, ConcatenationBindsAsAddition) {
    const Case cases[] = {
        {"5 - 2 || 1", "'31'"},
        {"2 * 3 || 4", "'64'"},
        {"'a' || 1 * 2", "'a2'"},
        {"'a' || 6 / 3", "'a2'"},
        {"-1 || 'x'", "'-1x'"},
        {"1 + 2 || 3 || 4", "'334'"},
        {"'x' || (1 + 2)", "'x3'"},
        {"1 || 2 + 3", "15"},
        {"1 || 2 || 3 - 4", "119"},
        {"'a' || 'b' + 1", "ORA-01722"},
    };
    check(cases);
}

// POWER(m, n) takes a negative m with a whole n only, SQRT no negative number: ORA-01428
// (argument out of range), never a null or NaN.
TEST_F(OracleDialectCases, ArgumentsOutOfRange) {
    const Case cases[] = {
        {"power(-8, 1/3)", "ORA-01428"},
        {"power(-8, 0.5)", "ORA-01428"},
        {"power(0, -1)", "ORA-01428"},
        {"power(-8, 1)", "-8"},
        {"power(-2, 3)", "-8"},
        {"power(2, -1)", "0.5"},
        {"power(2.5, 2)", "6.25"},
        {"sqrt(-1)", "ORA-01428"},
        {"sqrt(2.25)", "1.5"},
        {"sqrt(0)", "0"},
    };
    check(cases);
}

// What an engine cannot do fails with an Oracle error that names the function, never with
// another answer: a function the engine lacks, a call with the wrong number of arguments,
// kinds Oracle refuses to mix, a format element the engines do not write (YEAR, L).
TEST_F(OracleDialectCases, RefusalsNameTheFunction) {
    const struct {
        const char* expression;
        const char* function;
    } cases[] = {
        {"vsize('abc')", "VSIZE"},
        {"nvl(1)", "NVL"},
        {"months_between(date '2024-01-01')", "MONTHS_BETWEEN"},
        {"coalesce('a', 1)", "COALESCE"},
        {"case when 1 = 1 then 'a' else 1 end", "CASE"},
        {"to_char(date '2024-02-29', 'YEAR')", "TO_CHAR"},
        {"to_char(1234.5, 'L9999')", "TO_CHAR"},
        {"to_char(1234.5, 'FML9G999D99')", "TO_CHAR"},
    };
    for (const auto& c : cases) {
        try {
            const Variant v = host->scalar(QStringLiteral("select %1 from dual").arg(QString::fromUtf8(c.expression)));
            ADD_FAILURE() << c.expression << " gives " << shown(v).toStdString();
        } catch (const dbaccess::DatabaseError& e) {
            EXPECT_TRUE(e.message().startsWith(QLatin1String("ORA-")) && e.message().contains(QLatin1String(c.function)))
                << c.expression << ": " << e.message().toStdString();
        }
    }
}

// A text meeting a number is converted to a number (Oracle's implicit conversion): in
// arithmetic a character value is converted to NUMBER; in a comparison, an IN list or a
// BETWEEN between a character value and a numeric value the character value is converted
// to NUMBER; a numeric function converts a character argument to NUMBER. The conversion is
// TO_NUMBER's: blanks around the number are allowed, the point is '.', a null stays null and
// a text that is no number raises ORA-01722 (invalid number). Texts compared with texts stay
// a text comparison ('10' < '9').
TEST_F(OracleDialectCases, TextMeetingANumber) {
    const Case cases[] = {
        // Arithmetic, the text on either side, every operator, a sign.
        {"substr('12345', 2, 2) + 1", "24"},
        {"1 + substr('12345', 2, 2)", "24"},
        {"substr('12345', 2, 2) - 3", "20"},
        {"10 - ltrim('007', '0')", "3"},
        {"ltrim('007', '0') * 2", "14"},
        {"2 * ltrim('007', '0')", "14"},
        {"upper('8') / 4", "2"},
        {"100 / rtrim('25  ')", "4"},
        {"-substr('-12', 1)", "12"},
        {"substr('123', 1, 1) + substr('123', 2, 1)", "3"},
        {"to_char(date '2026-06-01', 'YYYY') - 2000", "26"},
        {"to_char(date '2024-03-05', 'MM') + 0", "3"},
        {"nvl('3', 4) + 1", "4"},
        {"nvl(to_char(null), '5') * 2", "10"},
        {"case when 1 = 1 then '7' end + 1", "8"},
        {"decode(1, 1, '6', '0') * 2", "12"},
        {"concat('1', '2') + 1", "13"},
        {"max(substr('x9', 2)) + 1", "10"},
        {"substr('x2.5', 2) * 2", "5"},
        {"rtrim('1.50', '0') + 1", "2.5"},
        {"lpad(' 12 ', 4) + 1", "13"},
        {"substr('x1', 1, 1) + 1", "ORA-01722"},
        {"1 - substr('1,5', 1)", "ORA-01722"},
        {"substr('12', 5) + 1", "NULL"},
        {"to_char(null) * 2", "NULL"},
        // Numeric functions, nested.
        {"abs(substr('-12', 1))", "12"},
        {"round(substr('2.567', 1), 1)", "2.6"},
        {"round(2.567, substr('x1', 2))", "2.6"},
        {"trunc(substr('7.89', 1))", "7"},
        {"mod(substr('17', 1), 5)", "2"},
        {"mod(substr('17', 1), substr('x5', 2))", "2"},
        {"power(substr('2', 1), 3)", "8"},
        {"sqrt(ltrim('0016', '0'))", "4"},
        {"ceil(substr('x1.2', 2))", "2"},
        {"floor(substr('-1.2', 1))", "-2"},
        {"sign(substr('-5', 1))", "-1"},
        {"round(abs(substr('-2.25', 1)), 1)", "2.3"},
        {"abs(substr('12', 1)) + substr('x1', 2)", "13"},
        {"abs(substr('a', 1))", "ORA-01722"},
        {"abs(substr('12', 5))", "NULL"},
        {"round(2.567, '1')", "2.6"},
        {"sum(to_char(2))", "2"},
        {"avg(substr('x4', 2))", "4"},
        {"count(*) + to_char(1)", "2"},
        // Comparisons, the text on either side.
        {"case when substr('12345', 2, 2) = 23 then 'T' else 'F' end", "'T'"},
        {"case when 23 = substr('12345', 2, 2) then 'T' else 'F' end", "'T'"},
        {"case when to_char(5) > 10 then 'T' else 'F' end", "'F'"},
        {"case when 10 < to_char(5) then 'T' else 'F' end", "'F'"},
        {"case when to_char(5) < 10 then 'T' else 'F' end", "'T'"},
        {"case when to_char(9) >= 10 then 'T' else 'F' end", "'F'"},
        {"case when to_char(10) <= 9 then 'T' else 'F' end", "'F'"},
        {"case when to_char(5) <> 5.0 then 'T' else 'F' end", "'F'"},
        {"case when to_char(5) != 6 then 'T' else 'F' end", "'T'"},
        {"case when ltrim('007', '0') = 7 then 'T' else 'F' end", "'T'"},
        {"case when substr(' 12 ', 1) = 12 then 'T' else 'F' end", "'T'"},
        {"case when substr('x2.50', 2) = 2.5 then 'T' else 'F' end", "'T'"},
        {"case when length('abc') = substr('x3', 2) then 'T' else 'F' end", "'T'"},
        {"case when nvl(to_char(null), '2') = 2 then 'T' else 'F' end", "'T'"},
        {"case when decode(1, 1, '10') > 9 then 'T' else 'F' end", "'T'"},
        {"case when to_char(null) = 1 then 'T' else 'F' end", "'F'"},
        {"case when substr('a1', 1, 1) = 1 then 'T' else 'F' end", "ORA-01722"},
        {"case when to_char(10) > '9' then 'T' else 'F' end", "'F'"},
        {"case when to_char(5) = '5' then 'T' else 'F' end", "'T'"},
        {"case when to_char(5) = 'x' then 'T' else 'F' end", "'F'"},
        // IN lists and BETWEEN.
        {"case when to_char(date '2024-02-10', 'MM') in (1, 2) then 'T' else 'F' end", "'T'"},
        {"case when to_char(date '2024-03-10', 'MM') in (1, 2) then 'T' else 'F' end", "'F'"},
        {"case when to_char(date '2024-02-10', 'MM') not in (1, 2) then 'T' else 'F' end", "'F'"},
        {"case when 2 in (substr('x2', 2), 3) then 'T' else 'F' end", "'T'"},
        {"case when substr('02', 1) in (2, 3) then 'T' else 'F' end", "'T'"},
        {"case when substr('02', 1) in ('2', '3') then 'T' else 'F' end", "'F'"},
        {"case when substr('ab', 1) in (1, 2) then 'T' else 'F' end", "ORA-01722"},
        {"case when substr('x3', 2) between 2 and 10 then 'T' else 'F' end", "'T'"},
        {"case when substr('x3', 2) not between 2 and 10 then 'T' else 'F' end", "'F'"},
        {"case when 5 between substr('x1', 2) and substr('x10', 2) then 'T' else 'F' end", "'T'"},
        {"case when substr('x3', 2) between '2' and '10' then 'T' else 'F' end", "'F'"},
        {"case when to_char(null) between 1 and 2 then 'T' else 'F' end", "'F'"},
    };
    check(cases);
}

} // namespace
