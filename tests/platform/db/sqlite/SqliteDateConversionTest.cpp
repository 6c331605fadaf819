// Dates meeting text as Oracle converts them with the session's format DD/MM/YYYY: a date
// under UPPER, LOWER or LIKE is written as text; a parameter compared with a date is read
// as one. A date is a DATE column or a name a select list of the statement gives one.
#include "support/ErrorText.h"
#include "support/HostTestDatabase.h"

#include "platform/db/sqlite/SqliteDialect.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace dbaccess;
using namespace dbaccess::sqlite;

namespace {

// The catalog names two schemas and three date columns; DESCRICAO is not listed, so it serves as
// the ordinary column. Date columns are matched by name alone, whatever table holds them, so table
// T needs no entry. The bar would show a text that split in two.
QString translated(const QString& sql) {
    static const Catalog catalog{{"TARVO", "TARVO_PCP"}, {"DATA_LOTE", "DATA_PROGRAMACAO", "DATA_CRIACAO"}, {}};
    return translate(sql, catalog).statements.join(QStringLiteral(" | "));
}

struct TranslationCase {
    const char* oracle;
    const char* sqlite;
};

// The result becomes a std::string so that EXPECT_EQ compares characters, not pointers. EXPECT
// lets the remaining cases run after a mismatch, and the Oracle text tells which one failed.
void check(const std::vector<TranslationCase>& cases) {
    for (const TranslationCase& c : cases)
        EXPECT_EQ(translated(QString::fromUtf8(c.oracle)).toStdString(), c.sqlite) << c.oracle;
}

} // namespace

// The argument is wrapped only when the date is all of it: DATA_LOTE gets the call, while
// DATA_LOTE + 1, a concatenation or TRUNC(DATA_LOTE) stays bare. Aliases are followed through
// subqueries, so OUTRA leads to D and D to DATA_LOTE; an alias of DATA_LOTE + 1 is not taken as a
// date. Quoted names keep their case, so "data_lote" is not the column DATA_LOTE.
TEST(SqliteDateConversion, UpperAndLowerWriteDatesAsText) {
    check({
        {"select upper(data_lote), lower(t.data_lote) from t",
         "SELECT UPPER(ORA_DATE_TO_TEXT(DATA_LOTE)), LOWER(ORA_DATE_TO_TEXT(T.DATA_LOTE)) FROM T"},
        {"select * from (select data_lote d from t) where Upper(d) like :v",
         "SELECT * FROM (SELECT DATA_LOTE D FROM T) WHERE UPPER(ORA_DATE_TO_TEXT(D)) LIKE ?1"},
        {"select * from (select t.data_lote as \"Data Lote\" from t) x where lower(x.\"Data Lote\") like :v",
         "SELECT * FROM (SELECT T.DATA_LOTE AS \"Data Lote\" FROM T) X WHERE LOWER(ORA_DATE_TO_TEXT(X.\"Data "
         "Lote\")) LIKE ?1"},
        // An alias of an alias, two levels down.
        {"select * from (select \"D\" outra from (select distinct data_lote \"D\" from t)) where "
         "upper(outra) "
         "like :v",
         "SELECT * FROM (SELECT \"D\" OUTRA FROM (SELECT DISTINCT DATA_LOTE \"D\" FROM T)) WHERE "
         "UPPER(ORA_DATE_TO_TEXT(OUTRA)) LIKE ?1"},
        // Not a date, or not the date alone.
        {"select upper(descricao), upper(\"data_lote\"), upper(trunc(data_lote)) from t",
         "SELECT UPPER(DESCRICAO), UPPER(\"data_lote\"), UPPER(TRUNC(DATA_LOTE)) FROM T"},
        {"select upper(data_lote || 'x'), upper(data_lote + 1) from t",
         "SELECT UPPER(ORA_CONCAT(DATA_LOTE, 'x')), UPPER(DATA_LOTE + 1) FROM T"},
        {"select * from (select descricao \"Data\", data_lote + 1 d from t) where upper(\"Data\") like :v "
         "or upper(d) like :v",
         "SELECT * FROM (SELECT DESCRICAO \"Data\", DATA_LOTE + 1 D FROM T) WHERE UPPER(\"Data\") LIKE ?1 OR "
         "UPPER(D) LIKE ?1"},
    });
}

// Whichever side of LIKE is the date gets the call, so the date may also be the pattern, as in ?1
// LIKE ORA_DATE_TO_TEXT(DATA_LOTE). The parameter stays bare, since LIKE compares text, unlike the
// comparisons of the next test.
TEST(SqliteDateConversion, LikeWritesTheDateSideAsText) {
    check({
        {"select 1 from t where data_lote like :v",
         "SELECT 1 FROM T WHERE ORA_DATE_TO_TEXT(DATA_LOTE) LIKE ?1"},
        {"select 1 from t where t.data_lote not like '%/12/2024' escape '\\'",
         "SELECT 1 FROM T WHERE ORA_DATE_TO_TEXT(T.DATA_LOTE) NOT LIKE '%/12/2024' ESCAPE '\\'"},
        {"select 1 from t where :v like data_lote and (data_criacao like :w)",
         "SELECT 1 FROM T WHERE ?1 LIKE ORA_DATE_TO_TEXT(DATA_LOTE) AND (ORA_DATE_TO_TEXT(DATA_CRIACAO) LIKE "
         "?2)"},
        {"select * from (select data_lote \"Data\" from t) where \"Data\" like '%' || :v || '%'",
         "SELECT * FROM (SELECT DATA_LOTE \"Data\" FROM T) WHERE ORA_DATE_TO_TEXT(\"Data\") LIKE "
         "ORA_CONCAT('%', "
         "?1, '%')"},
        {"select 1 from t where data_lote + 1 like :v or descricao like :v",
         "SELECT 1 FROM T WHERE DATA_LOTE + 1 LIKE ?1 OR DESCRICAO LIKE ?1"},
    });
}

// Text literals are converted during translation, '01/01/1900' to 2.0, but a parameter's value is
// not known then, so ORA_TEXT_TO_DATE reads it when the statement runs. In the UPDATE the equals
// sign has two roles: after SET it assigns and leaves ?1 bare, inside CASE WHEN and WHERE it
// compares and wraps ?3. The ?3 after THEN is a value to store and stays bare too.
TEST(SqliteDateConversion, ParametersComparedWithDatesAreReadAsDates) {
    check({
        {"select 1 from t where data_lote = :v or data_lote <> :v or data_lote != :v or data_lote < :v or "
         "data_lote > :v or data_lote <= :v or data_lote >= :v",
         "SELECT 1 FROM T WHERE DATA_LOTE = ORA_TEXT_TO_DATE(?1) OR DATA_LOTE <> ORA_TEXT_TO_DATE(?1) OR "
         "DATA_LOTE != ORA_TEXT_TO_DATE(?1) OR DATA_LOTE < ORA_TEXT_TO_DATE(?1) OR DATA_LOTE > "
         "ORA_TEXT_TO_DATE(?1) OR DATA_LOTE <= ORA_TEXT_TO_DATE(?1) OR DATA_LOTE >= ORA_TEXT_TO_DATE(?1)"},
        {"select * from (select op.data_programacao \"Data Programação\" from tarvo_pcp.tabela_pcp op) where "
         ":v <= \"Data Programação\"",
         "SELECT * FROM (SELECT OP.DATA_PROGRAMACAO \"Data Programação\" FROM TARVO_PCP__TABELA_PCP OP) "
         "WHERE "
         "ORA_TEXT_TO_DATE(?1) <= \"Data Programação\""},
        {"select 1 from t where data_lote between :a and :b and data_criacao not in (:a, '01/01/1900')",
         "SELECT 1 FROM T WHERE DATA_LOTE BETWEEN ORA_TEXT_TO_DATE(?1) AND ORA_TEXT_TO_DATE(?2) AND "
         "DATA_CRIACAO NOT IN (ORA_TEXT_TO_DATE(?1), 2.0)"},
        // A text literal compared with an alias, as with the column itself.
        {"select * from (select data_lote \"Data\" from t) where \"Data\" = '05/12/2024'",
         "SELECT * FROM (SELECT DATA_LOTE \"Data\" FROM T) WHERE \"Data\" = 45631.0"},
        // Left alone: a difference of dates, a parameter inside a larger operand, other columns,
        // assignments of an UPDATE (stored as bound).
        {"select 1 from t where data_lote - data_criacao = :v or data_lote = :v + 1 or data_lote = :a || :b",
         "SELECT 1 FROM T WHERE DATA_LOTE - DATA_CRIACAO = ?1 OR DATA_LOTE = ?1 + 1 OR DATA_LOTE = "
         "ORA_CONCAT(?2, ?3)"},
        // Any date-valued expression reads a parameter as a date, not only a column.
        {"select 1 from t where descricao = :v and trunc(data_lote) = :v",
         "SELECT 1 FROM T WHERE DESCRICAO = ?1 AND TRUNC(DATA_LOTE) = ORA_TEXT_TO_DATE(?1)"},
        {"update t set data_lote = :v, descricao = :w, data_criacao = case when data_lote = :x then :x end "
         "where data_lote = :x",
         "UPDATE T SET DATA_LOTE = ?1, DESCRICAO = ?2, DATA_CRIACAO = CASE WHEN DATA_LOTE = "
         "ORA_TEXT_TO_DATE(?3) "
         "THEN ?3 END WHERE DATA_LOTE = ORA_TEXT_TO_DATE(?3)"},
    });
}

namespace {

// The lookup dialog's statement: a pick list wrapped for searching, with one search condition.
QString lookupStatement(const QString& pickList, const QString& condition) {
    // Outside the parentheses only the pick list's aliases are visible, so a condition must name
    // "Data Programação" and not data_programacao, and the translator has to trace the alias back
    // to the date column. The pick list's own ORDER BY stays inside the subquery and does not fix
    // the order of the outer rows.
    return QStringList{QStringLiteral("SELECT * FROM ("),
                       pickList,
                       QStringLiteral(")"),
                       QStringLiteral("/* Clausula WHERE */"),
                       QStringLiteral("WHERE ") + condition,
                       QStringLiteral("/* Clausula ORDER BY */")}
        .join(QLatin1Char('\n'));
}

// The production orders of company 1 between two days, as the lot screen lists them.
const QString ordemProducaoPickList =
    QStringLiteral("select op.id_tabela_pcp \"Ordem Produção\",\n"
                   "       op.data_programacao \"Data Programação\",\n"
                   "       op.descricao \"Descrição\"\n"
                   "  from tarvo_pcp.tabela_pcp op\n"
                   " where op.data_programacao between '01/11/2024' and '31/12/2024'\n"
                   "   and op.codigo_empresa = 1\n"
                   " order by op.data_programacao desc");

// Orders 1 and 2 on 05/12/2024 (2 at 18:00), 3 on 15/11/2024, 4 on 13/12/2024; 5 of another
// company; 6 without a date.
class LookupByDate : public ::testing::Test {
protected:
    // The rows go in under the translated table name, with dates as day numbers: 45631 is
    // 05/12/2024 and the fraction .75 is 18/24 of a day. Orders 5 and 6 must not turn up in a
    // lookup, as the pick list asks for company 1 and a NULL date fails its BETWEEN.
    void SetUp() override {
        host.native(QStringLiteral("INSERT INTO TARVO_PCP__TABELA_PCP VALUES (1, 45631, 'OP 1', 1);"
                                   "INSERT INTO TARVO_PCP__TABELA_PCP VALUES (2, 45631.75, 'OP 2', 1);"
                                   "INSERT INTO TARVO_PCP__TABELA_PCP VALUES (3, 45611, 'OP 3', 1);"
                                   "INSERT INTO TARVO_PCP__TABELA_PCP VALUES (4, 45639, 'OP 4', 1);"
                                   "INSERT INTO TARVO_PCP__TABELA_PCP VALUES (5, 45631, 'OP 5', 2);"
                                   "INSERT INTO TARVO_PCP__TABELA_PCP VALUES (6, NULL, 'OP 6', 1);"));
    }

    // Runs the lookup with one condition and gives back the order numbers found. The value is
    // bound as PESQUISA_VALOR, so the condition must use that parameter. It is a Variant because
    // the tests bind text, a DateTime and a null.
    std::vector<qint64> orders(const QString& condition, const Variant& value) {
        const hosttest::HostResult r = host.select(lookupStatement(ordemProducaoPickList, condition),
                                                   {{QStringLiteral("PESQUISA_VALOR"), value}});
        std::vector<qint64> ids;
        for (std::size_t i = 0; i < r.rows.size(); ++i)
            ids.push_back(r.at(i, QStringLiteral("Ordem Produção")).toInt());
        // The outer SELECT has no ORDER BY, so the numbers are sorted to match expected lists
        // written in ascending order.
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    hosttest::HostTestDatabase host;
};

} // namespace

// LIKE and UPPER see the formatted day, so 05/12/2024% finds order 2 in spite of its 18:00. Plain
// comparisons see the day number: = 05/12/2024 means 45631 and finds order 1 only, order 2 being
// 45631.75, which <> therefore returns. A day without its leading zero, 5/12/2024, is read as the
// same date.
TEST_F(LookupByDate, SearchesTheDateColumnByItsText) {
    struct Case {
        const char* condition;
        const char* value;
        std::vector<qint64> ids;
    } cases[] = {
        {"Upper(\"Data Programação\") LIKE :PESQUISA_VALOR ESCAPE '\\'", "%12/2024%", {1, 2, 4}},
        // A time of day does not show in the session's format.
        {"Lower(\"Data Programação\") LIKE :PESQUISA_VALOR ESCAPE '\\'", "05/12/2024%", {1, 2}},
        {"\"Data Programação\" LIKE :PESQUISA_VALOR ESCAPE '\\'", "%/11/%", {3}},
        {"Upper(\"Data Programação\") = :PESQUISA_VALOR", "13/12/2024", {4}},
        {"\"Data Programação\" = :PESQUISA_VALOR", "05/12/2024", {1}},
        {"\"Data Programação\" = :PESQUISA_VALOR", "5/12/2024", {1}},
        {"\"Data Programação\" <> :PESQUISA_VALOR", "05/12/2024", {2, 3, 4}},
        {"\"Data Programação\" < :PESQUISA_VALOR", "05/12/2024", {3}},
        {"\"Data Programação\" >= :PESQUISA_VALOR", "05/12/2024", {1, 2, 4}},
        {"\"Data Programação\" > :PESQUISA_VALOR", "06/12/2024", {4}},
        {"\"Data Programação\" <= :PESQUISA_VALOR", "15/11/2024", {3}},
        {"\"Ordem Produção\" = :PESQUISA_VALOR", "3", {3}},
        {"Upper(\"Descrição\") LIKE :PESQUISA_VALOR ESCAPE '\\'", "%12/2024%", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(orders(QString::fromUtf8(c.condition), QString::fromUtf8(c.value)), c.ids)
            << c.condition << " with " << c.value;
}

// Each value breaks at another point of DD/MM/YYYY: letters, month 13, day 32, and a time left
// over after the year. Translation sees only the parameter, so the error comes from running the
// statement.
TEST_F(LookupByDate, TextThatIsNotADateFailsAsInOracle) {
    struct Case {
        const char* value;
        const char* error;
    } cases[] = {
        {"abc", "ORA-01858: a non-numeric character was found where a numeric was expected"},
        {"05/13/2024", "ORA-01843: not a valid month"},
        {"32/12/2024", "ORA-01847: day of month must be between 1 and last day of month"},
        {"05/12/2024 10:00", "ORA-01830: date format picture ends before converting entire input string"},
    };
    for (const Case& c : cases) {
        const QString error = dbtest::errorOf([&] {
            orders(QStringLiteral("\"Data Programação\" = :PESQUISA_VALOR"), QString::fromUtf8(c.value));
        });
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << c.value << ": " << error.toStdString();
    }
}

// The condition wraps the parameter in ORA_TEXT_TO_DATE whatever is bound, so a value that is
// already a date must come through unchanged and a null must stay null.
TEST_F(LookupByDate, BoundDatesAndNullsKeepTheirMeaning) {
    EXPECT_EQ(
        orders(QStringLiteral("\"Data Programação\" = :PESQUISA_VALOR"), DateTime::fromDate(2024, 12, 5)),
        std::vector<qint64>{1});
    // A comparison with NULL is never true in SQL, so an unset value finds no order.
    EXPECT_EQ(orders(QStringLiteral("\"Data Programação\" = :PESQUISA_VALOR"), Variant()),
              std::vector<qint64>{});
    // Orders 2 and 6 are read straight from the table, since the pick list would drop order 6. The
    // 18:00 of order 2 does not show in the text, and a NULL date gives NULL, not a formatted day.
    const hosttest::HostResult r = host.select(
        QStringLiteral("select id_tabela_pcp, upper(data_programacao) d from tarvo_pcp.tabela_pcp "
                       "where id_tabela_pcp in (2, 6) order by id_tabela_pcp"));
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.at(0, QStringLiteral("D")).toText(), QStringLiteral("05/12/2024"));
    EXPECT_TRUE(r.at(1, QStringLiteral("D")).isNull());
}
