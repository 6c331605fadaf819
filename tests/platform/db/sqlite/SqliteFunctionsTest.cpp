/*
 * Runs Oracle-flavoured SQL against an in-memory SQLite database and compares the answers with
 * what Oracle would give. A query goes through translate() with the fixture's catalog, the
 * resulting statements are prepared and stepped on the raw handle, and the first column comes back
 * as a short typed text such as "i:7" or "t:abc". Failures come back the same way, as "error:
 * ...", so tables of cases can list values and errors side by side. The connection, the session
 * state and the catalog are built anew for each test. The registered functions hold a pointer to
 * that state, so a test can swap the clock after registration and see the effect in its next
 * query.
 */
#include "platform/db/sqlite/SqliteFunctions.h"
#include "platform/db/sqlite/SqliteDialect.h"

#include <QDate>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

using namespace dbaccess::sqlite;

namespace {

// Deleter for the owning pointer. sqlite3_close refuses to close a connection that still has
// unfinalized statements, so statements must be released before it runs.
struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
// Finalizes a statement on whichever way value() leaves the loop. On the error return the message
// is already copied into the returned string before this runs, so finalizing cannot disturb it.
struct FinalizeStmt {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

// Dates are plain day counts from 30/12/1899, with the time of day as the fraction. 15/03/2026 is
// 46096, and noon on that day is 46096.5.
double day(int y, int m, int d) {
    return double(QDate(1899, 12, 30).daysTo(QDate(y, m, d)));
}

// A raw in-memory connection with the Oracle functions, DUAL and a small table with a DATE column.
class OracleFunctions : public ::testing::Test {
protected:
    // The state is filled in before the functions are registered with its address, and the catalog
    // is set before any test calls translate().
    void SetUp() override {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
        db.reset(raw);
        state.user = "tarvo";
        // A fixed clock, noon on 15/03/2026, so that expected values such as 46096.5 can be
        // written out as constants.
        state.sysdate = [] { return day(2026, 3, 15) + 0.5; };
        registerOracleFunctions(db.get(), &state);
        // DUAL needs exactly one row: with none, "select ... from dual" would give "no row", and
        // with two, count(*) would double. The second table carries its schema in its name, joined
        // by two underscores, which is the stored form of tarvo_pcp.tabela_pcp in the queries
        // below.
        exec("CREATE TEMP TABLE IF NOT EXISTS DUAL(DUMMY TEXT); INSERT INTO DUAL VALUES('X');"
             "CREATE TABLE TARVO_PCP__TABELA_PCP(ID_TABELA_PCP INTEGER, DATA_PROGRAMACAO DATE, DESCRICAO "
             "TEXT);");
        catalog.schemas = {"TARVO", "TARVO_PCP"};
        // Date columns are listed by bare name, without a table. This is what lets a text compared
        // with DATA_PROGRAMACAO be read as a date.
        catalog.dateColumns = {"DATA_PROGRAMACAO"};
    }

    // Hands the SQL straight to SQLite without translate(), so tables must be given their stored
    // names and dates their day numbers.
    void exec(const char* sql) {
        ASSERT_EQ(sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }

    // The first column of the first row, as "type:value": i:, r:, t:, or NULL; "error: ..." on failure.
    std::string value(const QString& oracleSql, QString* columnName = nullptr) {
        // One Oracle query may become several statements. They run in order, and the answer kept
        // is that of the last one that returned a row.
        const Translation t = translate(oracleSql, catalog);
        std::string result = "no row";
        for (const QString& statement : t.statements) {
            sqlite3_stmt* raw = nullptr;
            // A statement that does not compile yields its message as the result. SQLite leaves
            // the handle null in that case, so there is nothing to finalize.
            if (sqlite3_prepare_v2(db.get(), statement.toUtf8().constData(), -1, &raw, nullptr) != SQLITE_OK)
                return std::string("error: ") + sqlite3_errmsg(db.get());
            std::unique_ptr<sqlite3_stmt, FinalizeStmt> stmt(raw);
            // A single step is enough because just the first row is wanted. Errors raised by a
            // function while it runs also surface here, not at prepare.
            const int rc = sqlite3_step(raw);
            if (rc == SQLITE_ROW) {
                if (columnName) *columnName = QString::fromUtf8(sqlite3_column_name(raw, 0));
                // The type is asked for before the value is read, because SQLite leaves it
                // undefined once a read has converted the column.
                switch (sqlite3_column_type(raw, 0)) {
                case SQLITE_NULL:
                    result = "NULL";
                    break;
                case SQLITE_INTEGER:
                    result = "i:" + std::to_string(sqlite3_column_int64(raw, 0));
                    break;
                case SQLITE_FLOAT:
                    // Fifteen significant digits hide binary noise, and a whole number prints
                    // without a fraction: the real 3.0 becomes "r:3". The prefix is then what
                    // tells it from the integer "i:3".
                    result = "r:" + QString::number(sqlite3_column_double(raw, 0), 'g', 15).toStdString();
                    break;
                default:
                    result = std::string("t:") + reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
                }
            } else if (rc != SQLITE_DONE) {
                // Reached for errors while stepping, for instance to_number('abc'), which gives
                // "error: ORA-01722: invalid number".
                return std::string("error: ") + sqlite3_errmsg(db.get());
            }
        }
        return result;
    }

    // The expected text uses the prefixes of value(), so a case pins down the storage type as well
    // as the value.
    struct Expression {
        const char* expression;
        const char* expected;
    };
    // Each expression evaluated as "select <expression> from dual".
    void check(const std::vector<Expression>& cases) {
        // EXPECT rather than ASSERT, so one wrong case does not hide those after it. The
        // expression itself is printed to identify the failing row.
        for (const Expression& c : cases)
            EXPECT_EQ(value(QStringLiteral("select %1 from dual").arg(QString::fromUtf8(c.expression))),
                      c.expected)
                << c.expression;
    }

    std::unique_ptr<sqlite3, CloseDb> db;
    // The registered functions read this object through its address, so it must stay in place
    // while queries run. Replacing sysdate here takes effect without registering again.
    ConnectionState state;
    Catalog catalog;
};

} // namespace

TEST_F(OracleFunctions, EmptyTextIsNullAndConcatenationTreatsNullAsEmpty) {
    check({
        {"''", "NULL"},
        {"nvl('', 'vazio')", "t:vazio"},
        {"'a' || null || 'b'", "t:ab"},
        {"null || ''", "NULL"},
        {"'' || ''", "NULL"},
        {"1 || ' - ' || 'Empresa'", "t:1 - Empresa"},
        {"1.0 || 'x'", "t:1x"},
        {"2.5 || ''", "t:2.5"},
        {"0.5 || ''", "t:.5"},
        {"-0.25 || ''", "t:-.25"},
        {"(0.1 + 0.2) || ''", "t:.3"},
        {"100000000000000000000.0 || ''", "t:100000000000000000000"},
        {"length('')", "NULL"},
        {"case when '' is null then 'null' else 'not null' end", "t:null"},
    });
}

// Unquoted names and aliases are reported in upper case, while quoted ones keep their letters,
// including accented ones.
TEST_F(OracleFunctions, UnquotedNamesComeOutInUpperCase) {
    struct Case {
        const char* sql;
        const char* column;
    } cases[] = {
        {"select 1 mensagem from dual", "MENSAGEM"},
        {"select dummy from dual", "DUMMY"},
        {"select d.dummy from dual d", "DUMMY"},
        {"select user \"USER\" from dual", "USER"},
        {"SELECT SYSDATE \"Data\" FROM DUAL", "Data"},
        {"select 1 as \"Ordem Produção\" from dual", "Ordem Produção"},
    };
    for (const Case& c : cases) {
        QString name;
        // Only the column name matters here. It is filled in when a row arrives, so a query that
        // fails leaves it empty and the comparison below reports it.
        value(c.sql, &name);
        EXPECT_EQ(name.toStdString(), c.column) << c.sql;
    }
    // The state holds "tarvo" in lower case, so this also shows that USER answers in upper case.
    EXPECT_EQ(value("select user \"USER\" from dual"), "t:TARVO");
}

TEST_F(OracleFunctions, DateLiteralsComparedWithDateColumns) {
    // The three rows are 01/12/2026 at midnight, 15/12/2026 at 18:00 and 16/12/2026 at midnight.
    // The middle one matters most: a date without a time means midnight, so an upper bound of
    // '15/12/2026' (46371.0) leaves out 46371.75, and adding 23:59:59 takes it in.
    exec("INSERT INTO TARVO_PCP__TABELA_PCP VALUES (1, 46357.0, 'first day'), (2, 46371.75, 'last day, "
         "evening'),"
         "(3, 46372.0, 'after')");
    // Conditions that do not depend on the row count either all three rows or none, hence "i:3"
    // for trunc(sysdate) and "i:0" for a comparison with NULL. For op.data_programacao + 1 >
    // '16/12/2026' the sums are 46358, 46372.75 and 46373 against 46372, which makes two.
    struct Case {
        const char* where;
        const char* count;
    } cases[] = {
        {"op.data_programacao between '01/12/2026' and '15/12/2026'", "i:1"},
        {"op.data_programacao between '01/12/2026' and '15/12/2026 23:59:59'", "i:2"},
        {"op.data_programacao >= '16/12/2026'", "i:1"},
        {"'15/12/2026 18:00' = op.data_programacao", "i:1"},
        {"op.data_programacao in ('01/12/2026', '16/12/2026')", "i:2"},
        {"op.data_programacao < '01/12/2026'", "i:0"},
        {"trunc(op.data_programacao) = to_date('15/12/2026', 'DD/MM/YYYY')", "i:1"},
        // Any date-valued expression, not only a column, reads a text as a date.
        {"trunc(op.data_programacao) = '15/12/2026'", "i:1"},
        {"'15/12/2026' = trunc(op.data_programacao)", "i:1"},
        {"trunc(op.data_programacao) <> '15/12/2026'", "i:2"},
        {"op.data_programacao + 1 > '16/12/2026'", "i:2"},
        {"op.data_programacao - 1 < '01/12/2026'", "i:1"},
        {"trunc(op.data_programacao) between '02/12/2026' and '15/12/2026'", "i:1"},
        {"trunc(op.data_programacao) in ('01/12/2026', '16/12/2026')", "i:2"},
        {"to_date('15/12/2026', 'DD/MM/YYYY') = '15/12/2026'", "i:3"},
        {"trunc(sysdate) = '15/03/2026'", "i:3"},
        {"sysdate < '15/03/2026 12:00:01'", "i:3"},
        {"to_date(null) = '15/12/2026'", "i:0"},
        {"trunc(op.data_programacao) = ''", "i:0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(value(QStringLiteral("select count(*) from tarvo_pcp.tabela_pcp op where %1").arg(c.where)),
                  c.count)
            << c.where;
}

// DECODE treats two NULLs as equal, unlike the = operator. The first search value sets how the
// comparison is made: '00' against 0 compares numbers and matches, while 1 against 'abc' compares
// texts and does not. The first result sets the type returned in the same way, so '20' after 10
// comes back as the number 20, and 20 after 'x' as text. Without a default, no match gives NULL.
TEST_F(OracleFunctions, DecodeMatchesNullAndComparesAsTheExpressionsType) {
    check({
        {"decode(null, null, 'null matched', 'other')", "t:null matched"},
        {"decode('', null, 'empty is null', 'other')", "t:empty is null"},
        {"decode(1, null, 'x', 'default')", "t:default"},
        {"decode(0, '0', 'any', 'one')", "t:any"},
        {"decode(0.0, '0', 'any', 'one')", "t:any"},
        {"decode('0', 0, 'text zero', 'no')", "t:text zero"},
        {"decode('00', 0, 'equal', 'compared as text')", "t:equal"}, // a text against a number: as numbers
        {"decode(5, 1, 'a', 2, 'b', 5, 'c', 'z')", "t:c"},
        {"decode(9, 1, 'a', 2, 'b')", "NULL"},
        {"decode(2, 1, 10, 2, '20')", "r:20"},
        {"decode(2, 1, 'x', 2, 20)", "t:20"},
        // The expression takes the first search's kind: the number 1 is the text '1'.
        {"decode(1, 'abc', 'x', 'y')", "t:y"},
        {"decode('abc', 1, 'x', 'y')", "error: ORA-01722: invalid number"},
        {"decode(1, 1)", "error: ORA-00938: not enough arguments for function DECODE"},
        {"decode(decode(1, 1, null, 2), null, 'inner null', 'other')", "t:inner null"},
        {"decode(3, 1, 'a', 2, 'b', 3, 'c' || decode(1, 1, 'd'))", "t:cd"},
        {"nvl2(null, 'a', 'b')", "t:b"},
        {"nvl2('', 'a', 'b')", "t:b"},
        {"nvl2(0, 'a', 'b')", "t:a"},
    });
}

// Only the branch taken is evaluated, as on Oracle: a branch that would fail is harmless
// when not taken.
TEST_F(OracleFunctions, DecodeAndNvl2EvaluateOnlyTheBranchTaken) {
    // The untaken branches hold calls that raise an error, so evaluating one too many shows up as
    // "error: ..." in place of the value. The last case takes the failing default on purpose,
    // which proves that the trap does go off.
    check({
        {"decode(1, 1, 'ok', to_number('abc'))", "t:ok"},
        {"decode(2, 1, to_number('abc'), 2, 7)", "i:7"},
        {"decode(2, 1, to_number('abc'), 8)", "i:8"},
        {"decode(1, 1, 'ok', 2, to_date('31/02/2026', 'DD/MM/YYYY'))", "t:ok"},
        {"nvl2(1, 'ok', to_number('abc'))", "t:ok"},
        {"nvl2(null, to_number('abc'), 9)", "i:9"},
        {"decode(2, 1, 'a', to_number('abc'))", "error: ORA-01722: invalid number"},
    });
}

// Position 0 counts as 1, and a negative position counts from the end: -3 in 'abcdef' starts at
// 'd', so a length of 2 gives "de". Fractions are cut off, so 2.9 and 1.9 act as 2 and 1. A start
// outside the text or a length below 1 gives NULL. Positions count characters, not bytes, as
// 'ação' shows.
TEST_F(OracleFunctions, SubstrUsesOraclePositions) {
    check({
        {"substr('abcdef', 1, 3)", "t:abc"},
        {"substr('abcdef', 0, 3)", "t:abc"},
        {"substr('abcdef', 3)", "t:cdef"},
        {"substr('abcdef', -2)", "t:ef"},
        {"substr('abcdef', -3, 2)", "t:de"},
        {"substr('abcdef', -7)", "NULL"},
        {"substr('abcdef', 7)", "NULL"},
        {"substr('abcdef', 2, 0)", "NULL"},
        {"substr('abcdef', 2, -1)", "NULL"},
        {"substr('abcdef', 2.9, 1.9)", "t:b"},
        {"substr(12345, 2, 2)", "t:23"},
        {"substr(null, 1)", "NULL"},
        {"substr('ação', 2, 2)", "t:çã"},
    });
}

// Adding a number to a date moves it by days, and the difference of two dates is a real number of
// days. The 1/24 case also guards division: SQLite divides integers to 0, which would leave the
// clock at 12:00:00 instead of 13:00:00.
TEST_F(OracleFunctions, DateArithmeticInDays) {
    check({
        {"sysdate", "r:46096.5"},
        {"sysdate + 1", "r:46097.5"},
        {"sysdate - 0.5", "r:46096"},
        {"trunc(sysdate)", "r:46096"},
        {"to_date('16/03/2026', 'DD/MM/YYYY') - to_date('15/03/2026 12:00', 'DD/MM/YYYY HH24:MI')", "r:0.5"},
        {"to_char(to_date('31/12/2025') + 1, 'DD/MM/YYYY')", "t:01/01/2026"},
        {"to_char(sysdate + 1/24, 'HH24:MI:SS')", "t:13:00:00"},
        {"add_months(to_date('31/01/2026'), 1) = to_date('28/02/2026')", "i:1"},
        {"round(to_date('16/03/2026') - to_date('15/03/2026 12:00', 'DD/MM/YYYY HH24:MI'), 1)", "r:0.5"},
        {"null - sysdate", "NULL"},
        {"to_date(null) + 1", "NULL"},
        {"sysdate - to_date(null)", "NULL"},
    });
}

// The length given to LPAD and RPAD is the final width, so longer text is cut, and both keep its
// left part. Results with no characters left become NULL, as does padding with an empty pad.
// REPLACE with a NULL search returns the text as it was.
TEST_F(OracleFunctions, PaddingAndTrimming) {
    check({
        {"lpad('12', 5, '0')", "t:00012"},
        {"lpad(7, 3, '0')", "t:007"},
        {"rpad('ab', 5)", "t:ab   "},
        {"rpad('ab', 6, 'xy')", "t:abxyxy"},
        {"lpad('abcdef', 3)", "t:abc"},
        {"rpad('abc', 0)", "NULL"},
        {"lpad('abc', -1)", "NULL"},
        {"lpad(null, 3, '0')", "NULL"},
        {"lpad('a', 3, '')", "NULL"},
        {"trim('  a b  ')", "t:a b"},
        {"trim('   ')", "NULL"},
        {"ltrim('xxaxx', 'x')", "t:axx"},
        {"rtrim('xxaxx', 'x')", "t:xxa"},
        {"ltrim('  a')", "t:a"},
        {"replace('a-b-c', '-', '')", "t:abc"},
        {"replace('a-b-c', '-')", "t:abc"},
        {"replace('abc', null, 'x')", "t:abc"},
        {"replace('ab', 'ab', '')", "NULL"},
    });
}

// A negative start makes INSTR search backwards: from -3 in 'abcabc' it starts at position 4 and
// finds the 'b' at 2, still counted from the left. The accented cases matter because SQLite's
// built-in upper and lower change ASCII letters only.
TEST_F(OracleFunctions, SearchLengthAndCase) {
    check({
        {"instr('abcabc', 'b')", "i:2"},
        {"instr('abcabc', 'b', 3)", "i:5"},
        {"instr('abcabc', 'b', 1, 2)", "i:5"},
        {"instr('abcabc', 'b', -1)", "i:5"},
        {"instr('abcabc', 'b', -3, 1)", "i:2"},
        {"instr('abcabc', 'z')", "i:0"},
        {"instr('abc', null)", "NULL"},
        {"length('ação')", "i:4"},
        {"length(12.5)", "i:4"},
        {"upper('ação é')", "t:AÇÃO É"},
        {"lower('ÁGUA')", "t:água"},
        {"initcap('JOÃO da silva-souza')", "t:João Da Silva-Souza"},
        {"chr(65) || chr(231)", "t:Aç"},
        {"ascii('A')", "i:65"},
        {"ascii('')", "NULL"},
    });
}

// Halves round away from zero, and in decimal terms: 2.675 is stored slightly below its written
// value, yet must give 2.68. MOD takes the sign of its first argument and returns that argument
// when the divisor is 0. The first argument of GREATEST sets the comparison, so '3' after 1 is
// read as a number.
TEST_F(OracleFunctions, Numbers) {
    check({
        {"round(2.5)", "r:3"},
        {"round(-2.5)", "r:-3"},
        {"round(2.675, 2)", "r:2.68"},
        {"round(1234.5, -2)", "r:1200"},
        {"round(7)", "i:7"},
        {"trunc(2.99)", "r:2"},
        {"trunc(-2.99)", "r:-2"},
        {"trunc(1.999, 2)", "r:1.99"},
        {"mod(11, 4)", "i:3"},
        {"mod(-11, 4)", "i:-3"},
        {"mod(5, 0)", "i:5"},
        {"mod(5.5, 2)", "r:1.5"},
        {"sign(-3.2)", "i:-1"},
        {"floor(-1.5)", "r:-2"},
        {"ceil(1.2)", "r:2"},
        {"greatest(1, '3', 2)", "r:3"},
        {"greatest('b', 'abc')", "t:b"},
        {"least(3, 1.5, 2)", "r:1.5"},
        {"least(1, null)", "NULL"},
        {"to_number('12.5')", "r:12.5"},
        {"to_number(' 7 ')", "r:7"},
        {"to_number('1,234.5', '9,999.9')", "r:1234.5"},
        {"to_number('abc')", "error: ORA-01722: invalid number"},
        {"to_number('')", "NULL"},
        {"nvl2(1, 'a', 'b')", "t:a"},
        {"nvl2(null, 'a', 'b')", "t:b"},
        {"coalesce(null, 2)", "i:2"},
    });
}

// Without FM a positive number keeps a blank for its sign, so 1234.5 in '9999.99' starts with a
// space. With FM trailing 9 places are dropped but 0 places stay. A number too wide for its format
// fills the whole width with #: three digits plus the sign give four.
TEST_F(OracleFunctions, ToCharOfNumbers) {
    check({
        {"to_char(12)", "t:12"},
        {"to_char(0.5)", "t:.5"},
        {"to_char(1234.5, 'FM999G990D00')", "t:1,234.50"},
        {"to_char(1234.5, '9999.99')", "t: 1234.50"},
        {"to_char(-1.5, 'FM990.0')", "t:-1.5"},
        {"to_char(0.5, 'FM990.00')", "t:0.50"},
        {"to_char(5, 'FM000')", "t:005"},
        {"to_char(12345, '999')", "t:####"},
        {"to_char(1.5, 'FM999.99')", "t:1.5"},
    });
}

TEST_F(OracleFunctions, DatesAsText) {
    // 13:07:09 is 47229 seconds, written as a fraction of 86400. Single-digit day and month, and
    // an afternoon hour, tell padded from unpadded and 12-hour from 24-hour formats.
    const double d = day(2026, 3, 5) + (13 * 3600 + 7 * 60 + 9) / 86400.0;
    struct Case {
        const char* format;
        const char* text;
    } cases[] = {
        {"DD/MM/YYYY", "t:05/03/2026"}, {"DD/MM/YY HH24:MI:SS", "t:05/03/26 13:07:09"},
        {"HH:MI AM", "t:01:07 PM"},     {"DD-MON-YYYY", "t:05-MAR-2026"},
        {"Mon dd", "t:Mar 05"},         {"FMDay, DD", "t:Thursday, 5"},
        {"YYYY\"年\"MM", "t:2026年03"},
    };
    // The date is written into the SQL with 17 significant digits, enough for the same double to
    // be read back, so rounding cannot shift the seconds.
    for (const Case& c : cases)
        EXPECT_EQ(
            value(QStringLiteral("select to_char(%1, '%2') from dual").arg(d, 0, 'g', 17).arg(c.format)),
            c.text)
            << c.format;
}

TEST_F(OracleFunctions, TextAsDates) {
    // These strings must be named locals: the cases below store only their c_str() pointers, which
    // have to stay valid until check() returns.
    const std::string noon = "r:" + QString::number(day(2026, 3, 5) + 0.5, 'g', 15).toStdString();
    const std::string midnight = "r:" + QString::number(day(2026, 3, 5), 'g', 15).toStdString();
    // Without a format, day-first text is accepted with or without a time, and so is year-first
    // text with dashes. The failing cases each pin a different Oracle error: day 31 in February,
    // month 13, text left over after the format, letters where digits belong, an unknown format
    // code, and a code allowed for output only.
    check({
        {"to_date('05/03/2026')", midnight.c_str()},
        {"to_date('05/03/2026 12:00')", noon.c_str()},
        {"to_date('05/03/2026 12:00:00')", noon.c_str()},
        {"to_date('2026-03-05 12:00:00')", noon.c_str()},
        {"to_date('5/3/2026', 'DD/MM/YYYY')", midnight.c_str()},
        {"to_date('05-MAR-26', 'DD-MON-RR')", midnight.c_str()},
        {"to_date('20260305120000', 'YYYYMMDDHH24MISS')", noon.c_str()},
        {"to_date('05/03/2026 12:00:00 PM', 'DD/MM/YYYY HH:MI:SS AM')", noon.c_str()},
        {"to_date('')", "NULL"},
        {"to_date('31/02/2026')", "error: ORA-01839: date not valid for month specified"},
        {"to_date('01/13/2026')", "error: ORA-01843: not a valid month"},
        {"to_date('01/01/2026 10:00:00 x')",
         "error: ORA-01830: date format picture ends before converting entire input string"},
        {"to_date('abc', 'DD/MM/YYYY')",
         "error: ORA-01858: a non-numeric character was found where a numeric was expected"},
        {"to_date('01/01/2026', 'KK')", "error: ORA-01821: date format not recognized"},
        {"to_date('1 2026', 'Q YYYY')", "error: ORA-01820: format code cannot appear in date input format"},
    });
}

TEST_F(OracleFunctions, DateUnits) {
    // 16/03/2026 at 18:00 lies past noon and past the middle of the month, so ROUND goes up to the
    // 17th by day and to 1 April by month, while TRUNC goes down. LAST_DAY and ADD_MONTHS must
    // keep the .75.
    const double d = day(2026, 3, 16) + 0.75;
    struct Case {
        const char* expression;
        double expected;
    } cases[] = {
        {"trunc(%1)", day(2026, 3, 16)},
        {"trunc(%1, 'MM')", day(2026, 3, 1)},
        {"trunc(%1, 'YYYY')", day(2026, 1, 1)},
        {"round(%1, 'DD')", day(2026, 3, 17)},
        {"round(%1, 'MM')", day(2026, 4, 1)},
        {"trunc(%1, 'HH24')", day(2026, 3, 16) + 0.75},
        {"last_day(%1)", day(2026, 3, 31) + 0.75},
        {"add_months(%1, -1)", day(2026, 2, 16) + 0.75},
        {"add_months(to_date('28/02/2026'), 1)", day(2026, 3, 31)},
        {"add_months(to_date('31/01/2024'), 1)", day(2024, 2, 29)},
        {"add_months(to_date('30/01/2026'), 1)", day(2026, 2, 28)},
    };
    for (const Case& c : cases) {
        // Expressions with %1 receive the date as a number; those without it keep their own
        // to_date(). The latter cover month ends: the last day of a month maps to the last day of
        // the target, so 28/02/2026 plus one month is 31/03, and 30/01/2026 is clipped to 28/02.
        const QString expr = QString::fromUtf8(c.expression).arg(d, 0, 'g', 17);
        EXPECT_EQ(value("select " + expr + " from dual"),
                  "r:" + QString::number(c.expected, 'g', 15).toStdString())
            << c.expression;
    }
}

// The hash without a named algorithm is SHA-1. Error numbers are padded to five digits, so -1979
// is reported as ORA-01979.
TEST_F(OracleFunctions, SessionHashAndErrors) {
    check({
        {"user", "t:TARVO"},
        {"standard_hash('abc', 'SHA256')",
         "t:BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
        {"standard_hash('abc')", "t:A9993E364706816ABA3E25717850C26C9CD0D89D"},
        {"standard_hash(null, 'SHA256')", "NULL"},
        {"raise_application_error(-20001, 'Peso limite inválido')", "error: ORA-20001: Peso limite inválido"},
        {"raise_application_error(-1979, 'senha')", "error: ORA-01979: senha"},
    });
    // With no clock set, SYSDATE must fall back to the real time.
    state.sysdate = nullptr;
    const double now =
        day(QDate::currentDate().year(), QDate::currentDate().month(), QDate::currentDate().day());
    // Drops the "r:" prefix to get at the number. The bounds below leave room for the time of day
    // and for midnight passing between the two readings.
    const double sysdate = QString::fromStdString(value("select sysdate from dual").substr(2)).toDouble();
    EXPECT_GE(sysdate, now - 1);
    EXPECT_LE(sysdate, now + 2);
}

TEST_F(OracleFunctions, SysdateAndUserAreNotConstantFolded) {
    // Functions marked deterministic could be evaluated once; SYSDATE must follow its clock.
    double clock = 1.0;
    // Each reading moves the clock on by one day, so two evaluations give two distinct values,
    // while one shared evaluation would make the count 1. The capture by reference is sound
    // because the clock is read only within this test.
    state.sysdate = [&clock] { return clock += 1.0; };
    EXPECT_EQ(
        value(
            "select count(distinct x) from (select sysdate x from dual union all select sysdate from dual)"),
        "i:2");
}
