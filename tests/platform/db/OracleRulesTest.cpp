// Oracle's rules that the engines do not share, checked by what a statement returns (the
// suite runs on SQLite and on PostgreSQL): names folded to upper case, '' as null, || with
// nulls, dates against text and in arithmetic, DECODE with nulls, package routines with
// and without parentheses.
#include "support/HostTestDatabase.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/DateTime.h"

#include <gtest/gtest.h>

using dbaccess::DateTime;
using dbaccess::Variant;
using hosttest::HostTestDatabase;
using hosttest::Params;

namespace {

// All tests share one database and one small table, built once for the suite rather than per test.
// The expected counts rest on exactly three rows being there, so a test that adds rows has to take
// them out again, or its neighbours' results change with the order they run in.
class OracleRules : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        host = new HostTestDatabase;
        host->exec(QStringLiteral("create table tarvo.regra (codigo number, nome varchar2(20), dia date)"));
        host->exec(QStringLiteral("insert into tarvo.regra values (1, 'Ana', to_date('13/12/2024 09:30', "
                                  "'dd/mm/yyyy hh24:mi'))"));
        // Text without a time of day gives midnight, so this row sits exactly on the boundary that
        // the date comparisons probe.
        host->exec(
            QStringLiteral("insert into tarvo.regra values (2, null, to_date('14/12/2024', 'dd/mm/yyyy'))"));
        // With dia left out it is null, which keeps this row out of the date comparisons. Its ''
        // and row 2's explicit null are what make two rows count as having no nome.
        host->exec(QStringLiteral("insert into tarvo.regra (codigo, nome) values (3, '')"));
    }
    static void TearDownTestSuite() {
        delete host;
        host = nullptr;
    }
    static HostTestDatabase* host;
};

HostTestDatabase* OracleRules::host = nullptr;

TEST_F(OracleRules, UnquotedNamesAreUpperCaseAndQuotedOnesKeepTheirCase) {
    // Each column takes another route to its heading: a bare name and a bare alias are folded, a
    // quoted alias keeps its case and accent, and the prefix in r."NOME" is dropped. The where
    // clause also shows that "CODIGO" in quotes finds the column that was created unquoted.
    const auto r = host->select(QStringLiteral("select codigo, Nome apelido, nome \"Código\", \"CODIGO\" as "
                                               "\"CODIGO2\", r.\"NOME\" from tarvo.regra r "
                                               "where \"CODIGO\" = 1"));
    EXPECT_EQ(r.columns, QStringList({"CODIGO", "APELIDO", "Código", "CODIGO2", "NOME"}));
    // An assertion rather than an expectation, because the next check reads row 0 and must not run
    // without it.
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.at(0, QStringLiteral("Código")).toText(), QStringLiteral("Ana"));
    // A quoted name in lower case is another name than the unquoted one (SQLite's names
    // ignore case altogether).
    if (dbtest::onPostgres()) {
        EXPECT_THROW(host->select(QStringLiteral("select \"codigo\" from tarvo.regra")),
                     dbaccess::DatabaseError);
    }
}

TEST_F(OracleRules, SysdateAndUserAreHeadedAsOracleHeadsThem) {
    // Only the headings are compared, since the value of sysdate changes from run to run.
    const auto r = host->select(QStringLiteral("select sysdate, user, sysdate quando, user \"Quem\", "
                                               "nvl(user, 'x') u from dual"));
    EXPECT_EQ(r.columns, QStringList({"SYSDATE", "USER", "QUANDO", "Quem", "U"}));
}

TEST_F(OracleRules, AnEmptyTextIsNull) {
    struct Case {
        const char* sql;
        Params params;
        double expected;
    };
    // The bound cases pass a null QString and an empty one, and both have to arrive as null.
    // Comparing with null is never true, so nome = :n finds 0 rows even though rows 2 and 3 have
    // no nome, while nvl turns those same two into 'x' and finds 2.
    const Case cases[] = {
        {"select count(*) from tarvo.regra where nome is null", {}, 2}, // stored '' is null
        {"select count(*) from tarvo.regra where nome = ''", {}, 0},    // '' compares as null
        {"select count(*) from dual where '' is null", {}, 1},
        {"select count(*) from tarvo.regra where nome = :n", {{"n", QString()}}, 0},
        {"select count(*) from dual where :n is null", {{"n", QStringLiteral("")}}, 1},
        {"select count(*) from tarvo.regra where nvl(nome, 'x') = 'x'", {}, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host->scalar(QString::fromLatin1(c.sql), c.params).toReal(), c.expected) << c.sql;
}

TEST_F(OracleRules, ConcatenationSkipsNulls) {
    struct Case {
        const char* sql;
        Variant expected;
    };
    // Row 2 has no nome, so its expression leaves just '-' and the number: "-2". When both sides
    // are null the result stays null, hence the empty Variant and not an empty text.
    const Case cases[] = {
        {"select 'a' || null || 'b' from dual", Variant(QStringLiteral("ab"))},
        {"select null || null from dual", Variant()},
        {"select nome || '-' || codigo from tarvo.regra where codigo = 2", Variant(QStringLiteral("-2"))},
        {"select 'x' || 1.5 from dual", Variant(QStringLiteral("x1.5"))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host->scalar(QString::fromLatin1(c.sql)), c.expected) << c.sql;
    EXPECT_EQ(host->scalar(QStringLiteral("select :a || :b || 'c' from dual"),
                           {{"a", QString()}, {"b", QStringLiteral("b")}}),
              Variant(QStringLiteral("bc")));
}

TEST_F(OracleRules, DatesKeepTheSecondAndCompareWithTheSessionsDateTexts) {
    // The time of day to the second.
    EXPECT_EQ(host->scalar(QStringLiteral("select dia from tarvo.regra where codigo = 1")).toDateTime(),
              DateTime::fromDate(2024, 12, 13, 9, 30));
    struct Case {
        const char* sql;
        Params params;
        double expected;
    };
    // Row 1 is 13/12 09:30, row 2 is 14/12 00:00. Text without a time means midnight, so
    // '13/12/2024' admits both rows and '< 14/12/2024' only row 1. Binding 13/12 12:00 leaves row
    // 2 alone. With 13/12 bound, :d + 1 is 14/12 00:00 and only row 1 is earlier; a null :d makes
    // the sum null and matches nothing. The difference between the rows is 14.5 hours. Adding a
    // day gives 14/12 09:30 and 15/12 00:00, of which only the second is past 14/12 12:00.
    const Case cases[] = {
        {"select count(*) from tarvo.regra where dia >= '13/12/2024'", {}, 2},
        {"select count(*) from tarvo.regra where dia < '14/12/2024'", {}, 1},
        {"select count(*) from tarvo.regra where dia >= :d", {{"d", QStringLiteral("14/12/2024")}}, 1},
        {"select count(*) from tarvo.regra where dia >= :d",
         {{"d", Variant(DateTime::fromDate(2024, 12, 13, 12))}},
         1},
        // Date arithmetic counts days: a date plus a number is a date, date minus date a number.
        {"select count(*) from tarvo.regra where dia < :d + 1",
         {{"d", Variant(DateTime::fromDate(2024, 12, 13))}},
         1},
        {"select count(*) from tarvo.regra where dia < :d + 1", {{"d", Variant()}}, 0},
        {"select (b.dia - a.dia) * 24 from tarvo.regra a, tarvo.regra b where a.codigo = 1 and b.codigo = 2",
         {},
         14.5},
        {"select count(*) from tarvo.regra where dia + 1 > to_date('14/12/2024 12:00', 'dd/mm/yyyy hh24:mi')",
         {},
         1},
        {"select count(*) from tarvo.regra where to_char(dia, 'DD/MM/YYYY') like '13/%'", {}, 1},
        {"select count(*) from tarvo.regra where dia like '14/12%'", {}, 1},
    };
    // A tolerance is needed because a difference in days is a fraction, here 14.5/24, which binary
    // floating point cannot hold exactly.
    for (const Case& c : cases)
        EXPECT_NEAR(host->scalar(QString::fromLatin1(c.sql), c.params).toReal(), c.expected, 1e-6) << c.sql;
}

TEST_F(OracleRules, DecodeMatchesNullWithNullAndEvaluatesOnlyTheBranchTaken) {
    struct Case {
        const char* sql;
        Variant expected;
    };
    // With codigo 3, the list 1, 2 has no match and no default, so the answer is null. In the
    // 'tres' case the default would divide by zero, which PostgreSQL reports as an error if it
    // evaluates that branch.
    const Case cases[] = {
        {"select decode(nome, null, 'sem nome', nome) from tarvo.regra where codigo = 2",
         Variant(QStringLiteral("sem nome"))},
        {"select decode(nome, null, 'sem nome', nome) from tarvo.regra where codigo = 1",
         Variant(QStringLiteral("Ana"))},
        {"select decode(codigo, 1, 'um', 2, 'dois') from tarvo.regra where codigo = 3", Variant()},
        {"select decode(codigo, 3, 'tres', 1 / (codigo - 3)) from tarvo.regra where codigo = 3",
         Variant(QStringLiteral("tres"))},
        {"select nvl2(nome, 'tem', 'falta') from tarvo.regra where codigo = 2",
         Variant(QStringLiteral("falta"))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host->scalar(QString::fromLatin1(c.sql)), c.expected) << c.sql;
    // A bound search compares as the expression's kind.
    EXPECT_EQ(host->scalar(QStringLiteral("select decode(:p, '0', 'todos', :p) from dual"),
                           {{"p", QStringLiteral("0")}}),
              Variant(QStringLiteral("todos")));
}

// Oracle's functions as the module's statements use them, with Oracle's answers: each
// expression is read as text (null as "NULL"), numbers in plain decimals.
TEST_F(OracleRules, FunctionsGiveOraclesAnswers) {
    struct Case {
        const char* expression;
        const char* expected;
    };
    // The edge cases matter most here: substr treats position 0 as 1, counts a negative position
    // from the end and gives null past the end; lpad cuts a text longer than the width; length
    // counts characters, so 'ação' is 4 although it takes 6 bytes in UTF-8. Adding a month to
    // 31/01/2024 stops at 29/02, the last day of that month.
    const Case cases[] = {
        {"nvl(null, 'x')", "x"},
        {"nvl('a', 'x')", "a"},
        {"nvl2('a', 1, 2)", "1"},
        {"decode(null, null, 'nulo', 'outro')", "nulo"},
        {"decode(2, 1, 'um', 2, 'dois', 'outro')", "dois"},
        {"substr('abcdef', 0, 2)", "ab"},
        {"substr('abcdef', 2, 3)", "bcd"},
        {"substr('abcdef', -2)", "ef"},
        {"substr('abc', 5)", "NULL"},
        {"lpad('7', 4, '0')", "0007"},
        {"rpad('ab', 4, '*')", "ab**"},
        {"lpad('abcdef', 3)", "abc"},
        {"instr('banana', 'an')", "2"},
        {"length('ação')", "4"},
        {"upper('ação é')", "AÇÃO É"},
        {"lower('ÇÃO')", "ção"},
        {"replace('a-b-c', '-', '')", "abc"},
        {"trim('  x  ')", "x"},
        {"mod(7, 3)", "1"},
        {"round(2.345, 2)", "2.35"},
        {"trunc(2.789, 1)", "2.7"},
        {"to_char(12.5)", "12.5"},
        {"to_char(7)", "7"},
        {"to_char(to_date('13/12/2024 09:05:07', 'dd/mm/yyyy hh24:mi:ss'), 'DD/MM/YYYY HH24:MI:SS')",
         "13/12/2024 09:05:07"},
        {"to_char(to_date('13/12/2024', 'dd/mm/yyyy'), 'DDMMYY')", "131224"},
        {"to_char(trunc(to_date('13/12/2024 18:00', 'dd/mm/yyyy hh24:mi')), 'DD/MM/YYYY HH24:MI')",
         "13/12/2024 00:00"},
        {"to_char(add_months(to_date('31/01/2024', 'dd/mm/yyyy'), 1), 'DD/MM/YYYY')", "29/02/2024"},
        {"to_char(last_day(to_date('10/02/2023', 'dd/mm/yyyy')), 'DD/MM/YYYY')", "28/02/2023"},
        {"greatest(3, 7, 5)", "7"},
        {"least('b', 'a', 'c')", "a"},
        {"to_number('12.5') + 1", "13.5"},
    };
    for (const Case& c : cases) {
        // These expressions contain accented letters, so they are decoded as UTF-8; the other
        // tables hold plain ASCII, for which Latin-1 is enough.
        const Variant v =
            host->scalar(QStringLiteral("select %1 from dual").arg(QString::fromUtf8(c.expression)));
        // Null is tested first so that it cannot pass for an empty text. Fifteen significant
        // digits with the 'g' format drop trailing zeros and binary noise, so 13.5 prints as
        // "13.5" and 7 as "7".
        const QString text = v.isNull()      ? QStringLiteral("NULL")
                             : v.isNumeric() ? QString::number(v.toReal(), 'g', 15)
                                             : v.toText();
        EXPECT_EQ(text.toStdString(), c.expected) << c.expression;
    }
}

TEST_F(OracleRules, PackageRoutinesWithAndWithoutParentheses) {
    // The value set here has to outlive the block, because the selects that follow read it back in
    // separate statements.
    host->exec(QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(2); END;"));
    EXPECT_EQ(host->scalar(QStringLiteral("select tarvo.pkg_tarvo.get_empresa from dual")).toInt(), 2);
    EXPECT_EQ(host->scalar(QStringLiteral("select TARVO.PKG_TARVO.Get_Empresa() e from dual")).toInt(), 2);
    // The same call without BEGIN and END. It sets 3 instead of 2, so the next read cannot succeed
    // on the value left from before.
    host->exec(QStringLiteral("TARVO.PKG_TARVO.SET_EMPRESA(3)"));
    EXPECT_EQ(host->scalar(QStringLiteral("select tarvo.pkg_tarvo.get_empresa from dual")).toInt(), 3);
    EXPECT_NO_THROW(host->exec(QStringLiteral("BEGIN TARVO.SET_NLS_PARAMETERS; END;")));
    EXPECT_EQ(host->scalar(QStringLiteral("select user from dual")).toText(), QStringLiteral("TARVO"));
}

TEST_F(OracleRules, AFailingBlockLeavesNothingBehind) {
    // The first insert is valid and the second names a table the fixture does not create, so the
    // block fails halfway with row 90 already inserted. The count afterwards must be 0.
    EXPECT_THROW(host->exec(QStringLiteral("BEGIN\n"
                                           "  INSERT INTO TARVO.REGRA (CODIGO) VALUES (90);\n"
                                           "  INSERT INTO TARVO.SEM_TABELA (CODIGO) VALUES (91);\n"
                                           "END;")),
                 dbaccess::DatabaseError);
    EXPECT_EQ(host->scalar(QStringLiteral("select count(*) from tarvo.regra where codigo = 90")).toInt(), 0);
    // Inside a transaction a failed statement undoes itself alone, as on Oracle.
    host->db.startTransaction();
    host->exec(QStringLiteral("insert into tarvo.regra (codigo) values (92)"));
    EXPECT_THROW(host->exec(QStringLiteral("insert into tarvo.sem_tabela (codigo) values (93)")),
                 dbaccess::DatabaseError);
    // PostgreSQL refuses further statements in a transaction after an error unless it goes back to
    // a savepoint, so this insert working shows that the failure was contained.
    host->exec(QStringLiteral("insert into tarvo.regra (codigo) values (94)"));
    host->db.commit();
    // Both rows must be there: 92 from before the failure and 94 from after it.
    EXPECT_EQ(
        host->scalar(QStringLiteral("select count(*) from tarvo.regra where codigo in (92, 94)")).toInt(), 2);
    // The rows are committed, so they have to be deleted explicitly. Left behind, with nome null,
    // they would raise the count of rows without a nome from 2 to 4.
    host->exec(QStringLiteral("delete tarvo.regra where codigo in (92, 94)"));
}

} // namespace
