/*
 * Checks the translation of Oracle statements into SQLite text, from single expressions to whole
 * blocks and malformed input. For pairs of texts, check passes the Oracle side through one, which
 * translates it with a shared catalog and joins the resulting statements for an exact comparison.
 * Tests that look at parameter counts, bound values, column hints or errors call translate
 * directly.
 */
#include "platform/db/sqlite/SqliteDialect.h"
#include "platform/db/DatabaseError.h"

#include <gtest/gtest.h>

using namespace dbaccess;
using namespace dbaccess::sqlite;

namespace {

// Schemas come first, then the names of date columns. A qualified name is joined with __ only if
// its first part is listed here, and a column outside the second list, such as DESCRICAO, is not
// taken as a date.
const Catalog& catalog() {
    static const Catalog c{{"TARVO", "TARVO_PCP", "TARVO_VEN", "TARVO_FIS", "SYS"},
                           {"DATA_LOTE", "DATA_PROGRAMACAO", "DATA_CRIACAO"},
                           {}};
    return c;
}

// The bar lets a block that yields two statements be compared as one text; a text that yields none
// gives an empty string.
QString one(const char* sql) {
    const Translation t = translate(QString::fromUtf8(sql), catalog());
    return t.statements.join(QStringLiteral(" | "));
}

struct Case {
    const char* oracle;
    const char* sqlite;
};

void check(const std::vector<Case>& cases) {
    for (const Case& c : cases)
        EXPECT_EQ(one(c.oracle).toStdString(), c.sqlite) << c.oracle;
}

} // namespace

// Numbers follow the first appearance of a name, letter case aside: :b, :a, :1 become ?1, ?2, ?3,
// so the digit in :1 is a name, not a position. A colon inside a string, a quoted name or a
// comment starts no parameter. A comment between words turns into one space, hence the three
// spaces before WHERE.
TEST(SqliteDialect, Parameters) {
    check({
        {"select * from t where a = :Chave or b = :CHAVE", "SELECT * FROM T WHERE A = ?1 OR B = ?1"},
        {"select :b, :a, :1 from dual", "SELECT ?1, ?2, ?3 FROM DUAL"},
        {"select ':x' from t where c = :v -- :z", "SELECT ':x' FROM T WHERE C = ?1"},
        {"select \":x\" from t /* :w */ where c = :v", "SELECT \":x\" FROM T   WHERE C = ?1"},
    });
    EXPECT_EQ(translate("select :a, :b, :a from dual", catalog()).parameterCount, 2);
}

// A three-part name is a routine and gets () if it has no arguments. The schema must come first
// and match the catalog: X.Y is not listed, "tarvo" in quotes keeps its lower case and is another
// name, and in A.TARVO.X the schema's name stands second, so these stay as they are.
TEST(SqliteDialect, SchemaQualifiedNamesAndRoutines) {
    check({
        {"select * from tarvo_pcp.lote_separacao l", "SELECT * FROM TARVO_PCP__LOTE_SEPARACAO L"},
        {"select pr.codigo_produto, l.* from Tarvo_Ven.Produto pr, x.y l",
         "SELECT PR.CODIGO_PRODUTO, L.* FROM TARVO_VEN__PRODUTO PR, X.Y L"},
        {"select TARVO.PKG_TARVO.Get_Empresa EMPRESA from dual",
         "SELECT TARVO__PKG_TARVO__GET_EMPRESA() EMPRESA FROM DUAL"},
        {"select tarvo.pkg_erro.mensagem_erro(:1) mensagem from dual",
         "SELECT TARVO__PKG_ERRO__MENSAGEM_ERRO(?1) MENSAGEM FROM DUAL"},
        {"select tarvo.f (1) from dual", "SELECT TARVO__F (1) FROM DUAL"},
        {"select \"tarvo\".x from t", "SELECT \"tarvo\".X FROM T"},
        {"select a.tarvo.x from t", "SELECT A.TARVO.X FROM T"},
    });
}

// USER becomes a call only where it stands alone; next to a dot or before a parenthesis it is an
// ordinary name. SQLite divides whole numbers without a fraction, so 1/24 would be 0; the inserted
// * 1.0 makes it about 0.0417, one hour of a day.
TEST(SqliteDialect, SysdateUserAndKeywords) {
    check({
        {"SELECT SYSDATE \"Data\" FROM DUAL", "SELECT ORA_SYSDATE() \"Data\" FROM DUAL"},
        {"select user \"USER\" from dual", "SELECT ORA_USER() \"USER\" FROM DUAL"},
        {"select TRIM(USER) usuario, t.user, user.x, user(1) from t",
         "SELECT TRIM(ORA_USER()) USUARIO, T.USER, USER.X, USER(1) FROM T"},
        {"select sysdate - 1 from dual", "SELECT ORA_SYSDATE() - 1 FROM DUAL"},
        {"select a from t minus select a from u", "SELECT A FROM T EXCEPT SELECT A FROM U"},
        {"select 'Minus user' from t", "SELECT 'Minus user' FROM T"},
        {"select sysdate + 1/24, a / b / 2 from t",
         "SELECT ORA_SYSDATE() + 1 * 1.0 /24, A * 1.0 / B * 1.0 / 2 FROM T"},
    });
}

// Oracle treats an empty text as NULL, so B = '' becomes B = NULL, which is not true for any row
// there either. '''' is a text of one quote, not an empty one, and stays.
TEST(SqliteDialect, EmptyTextIsNull) {
    check({
        {"select coalesce('', 'x'), 'it''s', '''' from dual", "SELECT COALESCE(NULL, 'x'), 'it''s', '''' FROM DUAL"},
        {"update t set a = '' where b = ''", "UPDATE T SET A = NULL WHERE B = NULL"},
    });
}

// SQLite's || yields NULL as soon as one operand is NULL, where Oracle takes it as empty text, so
// a whole chain becomes one ORA_CONCAT call. Operands are cut as Oracle groups them: || and - rank
// alike from the left, so a - b || c joins the difference with C, while SQLite would join B and C
// first. An operator that lacks an operand is left as written.
TEST(SqliteDialect, Concatenation) {
    check({
        {"select a || b from t", "SELECT ORA_CONCAT(A, B) FROM T"},
        {"SELECT E.CODIGO_EMPRESA || ' - ' ||  E.RAZAO_SOCIAL  RAZAO_SOCIAL FROM TARVO_FIS.EMPRESA E",
         "SELECT ORA_CONCAT(E.CODIGO_EMPRESA, ' - ', E.RAZAO_SOCIAL)  RAZAO_SOCIAL FROM TARVO_FIS__EMPRESA "
         "E"},
        {"select lpad(a, 9, '0') || lpad(b, 10, '0') etiqueta from t",
         "SELECT ORA_CONCAT(LPAD(A, 9, '0'), LPAD(B, 10, '0')) ETIQUETA FROM T"},
        {"select (a + 1) || :p || -2 from t", "SELECT ORA_CONCAT((ORA_ADD(A, 1)), ?1, -2) FROM T"},
        {"select f(a || b, c) || 'x' from t", "SELECT ORA_CONCAT(F(ORA_CONCAT(A, B), C), 'x') FROM T"},
        {"select 'a'||'b' x, c from t where d = 'e' || f",
         "SELECT ORA_CONCAT('a', 'b') X, C FROM T WHERE D = ORA_CONCAT('e', F)"},
        {"select case when a = 1 then 'x' else 'y' end || z from t",
         "SELECT ORA_CONCAT(CASE WHEN A = 1 THEN 'x' ELSE 'y' END, Z) FROM T"},
        {"select a - b || c from t", "SELECT ORA_CONCAT(ORA_SUB(A, B), C) FROM T"},
        {"select x.\"Col\" || sysdate from t", "SELECT ORA_CONCAT(X.\"Col\", ORA_SYSDATE()) FROM T"},
        {"select || a from t", "SELECT || A FROM T"},
        {"select a || from t", "SELECT A || FROM T"},
    });
}

// Dates are day numbers in which 31/12/1899 is 1 and 01/01/1900 is 2, with the time as a fraction:
// 06:00 on the first gives 1.25. A literal is replaced only beside a date operand and only if it
// reads as a real day in DD/MM/YYYY; 31/02/2026 and 2026-01-01 stay text.
TEST(SqliteDialect, DateLiteralsComparedWithDateColumns) {
    check({
        {"select 1 from t op where op.data_programacao between '01/12/2026' and '15/12/2026'",
         "SELECT 1 FROM T OP WHERE OP.DATA_PROGRAMACAO BETWEEN 46357.0 AND 46371.0"},
        {"select 1 from t where data_lote >= '31/12/1899 06:00'", "SELECT 1 FROM T WHERE DATA_LOTE >= 1.25"},
        {"select 1 from t where '01/01/1900 12:00:00' < t.data_lote",
         "SELECT 1 FROM T WHERE 2.5 < T.DATA_LOTE"},
        {"select 1 from t where data_lote not in ('1/1/1900', '02/01/1900')",
         "SELECT 1 FROM T WHERE DATA_LOTE NOT IN (2.0, 3.0)"},
        {"select 1 from t where data_lote not between '01/01/1900' and sysdate",
         "SELECT 1 FROM T WHERE DATA_LOTE NOT BETWEEN 2.0 AND ORA_SYSDATE()"},
        {"select 1 from t where descricao = '01/01/1900'", "SELECT 1 FROM T WHERE DESCRICAO = '01/01/1900'"},
        {"select 1 from t where data_lote = '31/02/2026'", "SELECT 1 FROM T WHERE DATA_LOTE = '31/02/2026'"},
        {"select 1 from t where data_lote = '2026-01-01'", "SELECT 1 FROM T WHERE DATA_LOTE = '2026-01-01'"},
        {"select 1 from t where trunc(data_lote) = '01/01/1900'",
         "SELECT 1 FROM T WHERE TRUNC(DATA_LOTE) = 2.0"},
        {"select 1 from t where (data_criacao < '01/01/1900')", "SELECT 1 FROM T WHERE (DATA_CRIACAO < 2.0)"},
    });
}

// Each statement of a block becomes one of its own: a routine call turns into a SELECT, NULL is
// dropped, and DELETE, UPDATE and INSERT are translated as if alone. A semicolon inside a string
// does not separate, so q(1, 'a;b') stays whole. BEGIN TRANSACTION is not a block and passes
// through.
TEST(SqliteDialect, Blocks) {
    check({
        {"BEGIN TARVO.SET_NLS_PARAMETERS; END;", "SELECT TARVO__SET_NLS_PARAMETERS()"},
        {"begin\n  tarvo.pkg_tarvo.set_empresa(:empresa);\nend;", "SELECT TARVO__PKG_TARVO__SET_EMPRESA(?1)"},
        {"BEGIN  TARVO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;",
         "SELECT TARVO_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA()"},
        {"BEGIN  TARVO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
         "TARVO_FIS.INCONSISTENCIA_CONTABILIZACAO;END;",
         "SELECT TARVO_FIS__PKG_INCONSISTENCIA_CONTABIL__ZERA_INCONSISTENCIA() | DELETE FROM "
         "TARVO_FIS__INCONSISTENCIA_CONTABILIZACAO"},
        {"begin null; p; q(1, 'a;b'); end", "SELECT P() | SELECT Q(1, 'a;b')"},
        {"begin update t set a = 1; insert into u values (:x); end; ",
         "UPDATE T SET A = 1 | INSERT INTO U VALUES (?1)"},
        {"begin end;", ""},
        {"begin transaction", "BEGIN TRANSACTION"},
    });
    // Parameters are counted over the whole block, not per statement.
    EXPECT_EQ(translate("begin p(:b); q(:a); end;", catalog()).parameterCount, 2);
}

// Oracle lets DELETE go without FROM, which SQLite requires. A routine name alone is run as a
// call.
TEST(SqliteDialect, StatementsOfTheirOwn) {
    check({
        {"DELETE TARVO.CLAUSULA_IN WHERE CHAVE = :Chave", "DELETE FROM TARVO__CLAUSULA_IN WHERE CHAVE = ?1"},
        {"delete from t", "DELETE FROM T"},
        {"delete t", "DELETE FROM T"},
        {"tarvo.set_nls_parameters", "SELECT TARVO__SET_NLS_PARAMETERS()"},
        {"commit", "COMMIT"},
        {"  -- only a comment\n", ""},
    });
}

// In p(1; the parenthesis is still open, so the END after it does not close the block. A single
// statement takes no semicolon, not even at its end or before a closing comment.
TEST(SqliteDialect, MalformedInputRaisesClearErrors) {
    struct Case {
        const char* sql;
        const char* message;
    } cases[] = {
        {"BEGIN p; q;", "Unterminated block: missing END"},
        {"begin p(1; end;", "Unterminated block: missing END"},
        {"begin p; end; select 1", "Unexpected text after the END of a block"},
        {"begin begin p; end; end;", "Nested blocks are not supported"},
        {"set role r identified by",
         "Invalid SET ROLE statement: expected SET ROLE name IDENTIFIED BY password"},
        // One text is one statement, as on Oracle.
        {"select 1 from dual;", "ORA-00911: invalid character"},
        {"select 1 from dual ; -- done", "ORA-00911: invalid character"},
        {"select 1 from dual; delete from t", "ORA-00911: invalid character"},
        {"set role r identified by p;", "ORA-00911: invalid character"},
        {"select * from t where a in (1; delete from t)", "ORA-00911: invalid character"},
        {"begin p((1; 2)); end;", "ORA-00911: invalid character"},
    };
    for (const Case& c : cases) {
        try {
            translate(QString::fromUtf8(c.sql), catalog());
            // ADD_FAILURE lets the loop go on, where FAIL would leave the test at the first case.
            ADD_FAILURE() << "no error for " << c.sql;
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.message().toStdString(), c.message) << c.sql;
        }
    }
}

// The statement text is the same for each role and password; both travel in boundValues, in the
// order of ?1 and ?2, so parameterCount stays 0. An unquoted role is put in upper case, but an
// unquoted password keeps its letters. Surrounding quotes are removed and a doubled quote inside
// becomes one.
TEST(SqliteDialect, SetRoleBindsTheRoleAndThePasswordOutsideTheText) {
    struct Case {
        const char* sql;
        QStringList bound;
    } cases[] = {
        {"SET ROLE TARVO_USER IDENTIFIED BY segredo", {"TARVO_USER", "segredo"}},
        {"set role r identified by \"it's\"", {"R", "it's"}},
        {"set role \"Mixed\" identified by \"a\"\"b\"", {"Mixed", "a\"b"}},
    };
    for (const Case& c : cases) {
        const Translation t = translate(QString::fromUtf8(c.sql), catalog());
        EXPECT_EQ(t.statements, QStringList{"SELECT SYS__SET_ROLE(?1, ?2)"}) << c.sql;
        EXPECT_EQ(t.boundValues, c.bound) << c.sql;
        EXPECT_EQ(t.parameterCount, 0) << c.sql;
        EXPECT_TRUE(t.holdsSecret) << c.sql;
    }
    EXPECT_EQ(translate("set role r", catalog()).statements, QStringList{"SELECT SYS__SET_ROLE(?1, NULL)"});
}

// The surplus word at the end makes the statement malformed. An error that quoted the statement
// would carry the password along.
TEST(SqliteDialect, SetRoleErrorNeverShowsThePassword) {
    try {
        translate("set role r identified by secret extra", catalog());
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_FALSE(e.message().contains("secret"));
    }
}

// Each hint pairs a kind with a size, 0 where none is known: 'abc' gives 3 and RPAD(x, 10) gives
// 10. TRUNC(x) and NVL(a, b) get no kind, as their result depends on arguments of unknown type.
// Hints go by position, so they end at the first star, whose number of columns the text does not
// tell: TO_CHAR(a) is kept before x.* but not after t.*.
TEST(SqliteDialect, ColumnHints) {
    struct Case {
        const char* sql;
        std::vector<std::pair<std::optional<FieldKind>, int>> hints;
    } cases[] = {
        {"select to_date(a, 'DD/MM/YYYY') d, sysdate \"Data\", add_months(x, 1), last_day(x) as l, "
         "trunc(sysdate) "
         "from t",
         {{FieldKind::DateTime, 0},
          {FieldKind::DateTime, 0},
          {FieldKind::DateTime, 0},
          {FieldKind::DateTime, 0},
          {FieldKind::DateTime, 0}}},
        {"select to_char(x, 'HH24:MI:SS') hora, 'abc' c, a || b, rpad(x, 10), lpad(x, 9, '0'), substr(f(x), "
         "1, 40) n "
         "from t",
         {{FieldKind::Text, 0},
          {FieldKind::Text, 3},
          {FieldKind::Text, 0},
          {FieldKind::Text, 10},
          {FieldKind::Text, 9},
          {FieldKind::Text, 40}}},
        {"select a, trunc(x), to_date(a) + 1, nvl(a, b) from t",
         {{std::nullopt, 0}, {std::nullopt, 0}, {FieldKind::DateTime, 0}, {std::nullopt, 0}}},
        {"select distinct to_char(a) from (select sysdate a from dual)", {{FieldKind::Text, 0}}},
        {"select t.*, to_char(a) from t", {}},
        {"select to_char(a), x.* from t", {{FieldKind::Text, 0}}},
        {"update t set a = 1", {}},
    };
    for (const Case& c : cases) {
        const Translation t = translate(c.sql, catalog());
        // The loop below indexes both lists, so their lengths must agree first.
        ASSERT_EQ(t.columns.size(), c.hints.size()) << c.sql;
        for (size_t i = 0; i < c.hints.size(); ++i) {
            EXPECT_EQ(t.columns[i].kind, c.hints[i].first) << c.sql << " item " << i;
            EXPECT_EQ(t.columns[i].size, c.hints[i].second) << c.sql << " item " << i;
        }
    }
}

// SQLite reads a statement only up to its first NUL, so this text would run without its WHERE and
// empty the table. The QString goes straight to translate, since the char pointer that one takes
// would end at the NUL too.
TEST(SqliteDialect, ANulByteIsRefused) {
    const QString sql = QStringLiteral("DELETE FROM t") + QChar(0) + QStringLiteral(" WHERE id = 1");
    try {
        translate(sql, catalog());
        FAIL() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("ORA-00911: invalid character"));
    }
}

// Deep or long input ends in a clear error or a working statement, never a crash.
TEST(SqliteDialect, DeepAndLongExpressions) {
    const auto nested = [](int depth) {
        return QStringLiteral("select ") + QString(depth, u'(') + QStringLiteral("1") + QString(depth, u')') +
               QStringLiteral(" from dual");
    };
    // The limit is inclusive: exactly 1000 levels are still accepted.
    EXPECT_NO_THROW(translate(nested(1000), catalog()));
    try {
        translate(nested(14000), catalog());
        FAIL() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Statement nested too deeply: more than 1000 levels of parentheses"));
    }
    // A chain longer than SQLite's argument limit nests its tail.
    QStringList operands;
    for (int i = 0; i < 250; ++i)
        operands << QStringLiteral("'%1'").arg(i % 10);
    // The temporary UTF-8 copy lives until the end of the full expression, so the pointer stays
    // valid while one runs.
    const QString chain = one(("select " + operands.join(" || ") + " from dual").toUtf8().constData());
    EXPECT_EQ(chain.count(QStringLiteral("ORA_CONCAT(")), 4); // three of 100, 100 and 50 under one
    EXPECT_TRUE(chain.startsWith(QStringLiteral("SELECT ORA_CONCAT(ORA_CONCAT('0', '1',")))
        << chain.toStdString();
}

// Oracle's date arithmetic gives each select item its kind: date ± n is a date, date - date a
// number of days (also under ROUND and TRUNC); a bare column keeps its declared kind.
TEST(SqliteDialect, DateArithmeticGivesTheResultsKind) {
    // TRUNC follows its argument: a date for data_lote + 1, a number for sysdate - data_lote. Two
    // dates added, a NULL operand and the unlisted column PESO leave the kind open.
    struct Case {
        const char* item;
        std::optional<FieldKind> kind;
    } cases[] = {
        {"data_lote + 1", FieldKind::DateTime},
        {"data_lote - 1.5 d", FieldKind::DateTime},
        {"1 + l.data_lote as d", FieldKind::DateTime},
        {"trunc(sysdate) - 1", FieldKind::DateTime},
        {"to_date(x, 'DD/MM/YYYY') + 0.5 \"Meio Dia\"", FieldKind::DateTime},
        {"trunc(data_lote + 1)", FieldKind::DateTime},
        {"sysdate - data_lote", FieldKind::Float},
        {"round(sysdate - data_lote, 2) r", FieldKind::Float},
        {"trunc(sysdate - l.data_lote)", FieldKind::Float},
        {"data_lote", std::nullopt},
        {"l.data_lote d", std::nullopt},
        {"data_lote + data_criacao", std::nullopt},
        {"peso + 1", std::nullopt},
        {"null - data_lote", std::nullopt},
    };
    for (const Case& c : cases) {
        const Translation t = translate(QStringLiteral("select %1 from t l").arg(c.item), catalog());
        ASSERT_EQ(t.columns.size(), 1u) << c.item;
        EXPECT_EQ(t.columns[0].kind, c.kind) << c.item;
    }
}

// Sums and differences become ORA_ADD and ORA_SUB (decimal where they cancel), as + and - bind:
// from the left, after * and /. Date arithmetic, x + 0 (written to steer a plan) and what the
// parser does not read (a window's value, a CASE's) stay as written.
TEST(SqliteDialect, SumsAndDifferencesAsDecimalCalls) {
    // In a + b - c the sum comes first, giving ORA_SUB(ORA_ADD(A, B), C); a * 2 is finished before
    // the subtraction, and a leading sign belongs to its operand. IT.S + 0 keeps its plus but is
    // passed through ORA_NUM. Compared with a date column, ?1 + 1 gets no call.
    check({
        {"select a + b - c from t", "SELECT ORA_SUB(ORA_ADD(A, B), C) FROM T"},
        {"select a * 2 - b x from t", "SELECT ORA_SUB(A * 2, B) X FROM T"},
        {"select -a - -b from t", "SELECT ORA_SUB(- A, - B) FROM T"},
        {"select f(a - 1) from t", "SELECT F(ORA_SUB(A, 1)) FROM T"},
        {"select 1 from t where it.s + 0 = l.s", "SELECT 1 FROM T WHERE ORA_NUM(IT.S + 0) = L.S"},
        {"select data_lote + 1 from t", "SELECT DATA_LOTE + 1 FROM T"},
        {"select 1 from t where data_lote < :d + 1", "SELECT 1 FROM T WHERE DATA_LOTE < ?1 + 1"},
        {"select case when a = 1 then b end - 1 from t", "SELECT CASE WHEN A = 1 THEN B END - 1 FROM T"},
        {"select sum(x) over (order by y) - 1 from t", "SELECT SUM(X) OVER (ORDER BY Y) - 1 FROM T"},
    });
}
