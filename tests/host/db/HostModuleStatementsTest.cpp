// Every statement text the module's frame gives literally, run unchanged on a host
// database built for the case, with the results the module relies on.
#include "support/HostEnvironment.h"
#include "support/HostTestDatabase.h"

#include "platform/db/DatabaseError.h"

#include <QImage>
#include <cctype>
#include <functional>
#include <gtest/gtest.h>

namespace {

using dbaccess::DateTime;
using dbaccess::Variant;
using hosttest::HostResult;
using hosttest::HostTestDatabase;
using hosttest::Params;

// This password feeds both the environment variable set in caseDatabase and the text of the SET
// ROLE case, so the two agree. It must stay defined above the cases table, whose initialiser reads
// it; objects at namespace scope in one source file are initialised in the order they are written.
const QByteArray rolePassword = "Papel_Teste_7";

// One row of the table below: a statement, the values bound to it, and the hooks that run before
// and after it. The test body turns each row into a separate test on its own database.
struct StatementCase {
    const char* name;
    // Handed to Query::setSql as a list, so the split into lines and the trailing blanks are part
    // of what is tested. Cases that join their literals with + give a single line instead: the
    // grava_inconsistencia block has no line break between BEGIN and END.
    QStringList lines;
    // Bound by name. A numbered placeholder such as :1 is simply a parameter whose name is "1".
    Params params;
    // Chooses between open() and execSQL(). When false, check receives a result with no columns
    // and no rows, so it has to query the database to see the effect.
    bool returnsRows;
    // May be empty. It runs on the session that later executes the statement, so a company set
    // here is still current when the statement reads it.
    std::function<void(HostTestDatabase&)> before;
    // May be empty too, as for SET ROLE, where running without an exception is the whole
    // expectation.
    std::function<void(HostTestDatabase&, const HostResult&)> check;
};

// Test listings show the statement's name rather than the case's bytes.
void PrintTo(const StatementCase& c, std::ostream* out) {
    *out << c.name;
}

// Builds a fresh database for one case, so no case can see rows left by another and the table's
// order does not matter. The password variable is set before the database is constructed and lives
// until this function returns; the caller owns the database.
std::unique_ptr<HostTestDatabase> caseDatabase(const QString& user) {
    hosttest::HostEnvironmentVariable variable(hostdb::rolePasswordVariable, rolePassword);
    hosttest::HostTestOptions options;
    options.user = user;
    options.demo = hosttest::hostTestDemo(0); // companies, users, products, destinations
    options.rightsAsInstalled = true;          // on the server: what the module's users may do
    auto host = std::make_unique<HostTestDatabase>(options);
    // Native statements use the host's physical names, schema and table joined by two underscores,
    // and give dates as day numbers: 45635 is 9 December 2024 and 45639.25 is 13 December at
    // 06:00. Later checks depend on these rows: the order's date for the period cases, the lot for
    // UPD_MainTable, and two pre-labels so that an update of 12 can be shown to leave 11 alone.
    host->native(QStringLiteral(
        "INSERT INTO TARVO_PCP__TABELA_PCP VALUES (1001, 45635, 'OP 1001 - Desossa traseiro', 1);"
        "INSERT INTO TARVO_PCP__ITEM_TABELA_PCP VALUES (1001, 1, 50002);"
        "INSERT INTO TARVO_PCP__LOTE_SEPARACAO VALUES (1, 1, 1, 45639, 7, 500, 50.5, 1, 'A', NULL, NULL);"
        "INSERT INTO TARVO_PCP__PRE_ETIQUETA VALUES (11, 1, 1001, 1, 1, 0, 45639.25, 'OPERADOR', 25.25, 3, "
        "'S', 1, NULL, NULL, 0, NULL);"
        "INSERT INTO TARVO_PCP__PRE_ETIQUETA VALUES (12, 1, 1001, 1, 2, 0, 45639.26, 'OPERADOR', 25.25, 2, "
        "NULL, NULL, NULL, NULL, NULL, NULL);"));
    return host;
}

// Today as a day number counted from 30 December 1899, the scale of DateTime::days. For example,
// 13 December 2024 gives 45639. It uses the clock of the machine running the test, not the
// database's.
double today() {
    return double(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
}

// Names must stay distinct after caseName has replaced punctuation and blanks by underscores,
// because googletest refuses duplicate test names within a suite.
const StatementCase cases[] = {
    {"ParametrosSessao select",
     {QStringLiteral("select * from tarvo.tarvo_session where name like '*BDE*%' order by n_value")},
     {},
     true,
     [](HostTestDatabase& h) {
         // The rows go in with N_VALUE 2, 1, 3, 0, so a correct order cannot come from insertion
         // order. BDE_OUTRO has no asterisks: it stays out only if the pattern takes * literally
         // and % as the wildcard, and with 0 it would sort first if it slipped in.
         h.native(QStringLiteral("INSERT INTO TARVO__TARVO_SESSION VALUES ('*BDE*LANGUAGE', '3', 2);"
                                 "INSERT INTO TARVO__TARVO_SESSION VALUES ('*BDE*DEFAULT COMPANY', '1', 1);"
                                 "INSERT INTO TARVO__TARVO_SESSION VALUES ('*BDE*X*BDE*Y', NULL, 3);"
                                 "INSERT INTO TARVO__TARVO_SESSION VALUES ('BDE_OUTRO', 'x', 0);"));
     },
     [](HostTestDatabase&, const HostResult& r) {
         // ASSERT rather than EXPECT, because the lines below index into the rows and must not run
         // on a shorter result.
         ASSERT_EQ(r.rows.size(), 3u);
         EXPECT_EQ(r.at(0, QStringLiteral("NAME")).toText(), QStringLiteral("*BDE*DEFAULT COMPANY"));
         EXPECT_EQ(r.at(1, QStringLiteral("C_VALUE")).toText(), QStringLiteral("3"));
         // A NULL text has to arrive as null, and the row itself must still be returned with its
         // N_VALUE.
         EXPECT_TRUE(r.at(2, QStringLiteral("C_VALUE")).isNull());
         EXPECT_EQ(r.at(2, QStringLiteral("N_VALUE")).toInt(), 3);
     }},
    {"ParametrosSessao delete",
     {QStringLiteral("delete tarvo.tarvo_session where name like '*BDE*%'")},
     {},
     false,
     [](HostTestDatabase& h) {
         // One row that matches the pattern and one that does not, so deleting too much shows as
         // clearly as deleting nothing. The statement under test uses Oracle's short form, DELETE
         // without FROM.
         h.native(QStringLiteral("INSERT INTO TARVO__TARVO_SESSION VALUES ('*BDE*LANGUAGE', '3', 2);"
                                 "INSERT INTO TARVO__TARVO_SESSION VALUES ('BDE_OUTRO', 'x', 0);"));
     },
     [](HostTestDatabase& h, const HostResult&) {
         // The count proves that exactly one row is left; the name then proves it is the right
         // one.
         EXPECT_EQ(h.scalar(QStringLiteral("select count(*) from tarvo.tarvo_session")).toInt(), 1);
         EXPECT_EQ(h.scalar(QStringLiteral("select name from tarvo.tarvo_session")).toText(),
                   QStringLiteral("BDE_OUTRO"));
     }},
    {"SET ROLE",
     {QStringLiteral("SET ROLE TARVO_USER IDENTIFIED BY ") + QString::fromLatin1(rolePassword)},
     {},
     false,
     {},
     {}},
    {"SET_NLS_PARAMETERS", {QStringLiteral("BEGIN TARVO.SET_NLS_PARAMETERS; END;")}, {}, false, {}, {}},
    {"SET_EMPRESA",
     {QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(:empresa); END;")},
     {{QStringLiteral("empresa"), 2.0}},
     false,
     {},
     [](HostTestDatabase& h, const HostResult&) {
         // The setter returns nothing, so the value is read back through the getter on the same
         // session. It was bound as the double 2.0 and must come back as the whole number 2.
         EXPECT_EQ(h.scalar(QStringLiteral("select TARVO.PKG_TARVO.Get_Empresa EMPRESA from dual")).toInt(),
                   2);
     }},
    {"NomeEmpresa",
     {QStringLiteral("select RAZAO_SOCIAL NOME from TARVO_FIS.EMPRESA WHERE Codigo_Empresa=:empresa")},
     {{QStringLiteral("empresa"), 3.0}},
     true,
     {},
     [](HostTestDatabase&, const HostResult& r) {
         // The accented letters in the expected name also check that text passes from the database
         // to QString without an encoding loss.
         ASSERT_EQ(r.rows.size(), 1u);
         EXPECT_EQ(r.at(0, QStringLiteral("NOME")).toText(),
                   QStringLiteral("Frigorífico São João do Oeste Ltda."));
     }},
    {"LogotipoEmpresa",
     {QStringLiteral("SELECT LOGOTIPO FROM TARVO_FIS.EMPRESA"),
      QStringLiteral(" WHERE CODIGO_EMPRESA = TARVO.PKG_TARVO.GET_EMPRESA")},
     {},
     true,
     [](HostTestDatabase& h) {
         // The statement has no parameter: its WHERE clause takes the company from the session, so
         // the company must be set first and on this same connection.
         h.exec(QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(:empresa); END;"),
                {{QStringLiteral("empresa"), 1.0}});
     },
     [](HostTestDatabase&, const HostResult& r) {
         ASSERT_EQ(r.rows.size(), 1u);
         QImage logo;
         // Decoding the bytes as BMP proves more than a non-null column would: a blob that was cut
         // short or converted as text would not load as an image.
         EXPECT_TRUE(logo.loadFromData(r.at(0, QStringLiteral("LOGOTIPO")).toBytes(), "BMP"));
     }},
    {"LogotipoEmpresa, company without logo",
     {QStringLiteral("SELECT LOGOTIPO FROM TARVO_FIS.EMPRESA"),
      QStringLiteral(" WHERE CODIGO_EMPRESA = TARVO.PKG_TARVO.GET_EMPRESA")},
     {},
     true,
     [](HostTestDatabase& h) {
         // Company 3 exists but has no logo, the other outcome of the same statement.
         h.exec(QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(:empresa); END;"),
                {{QStringLiteral("empresa"), 3.0}});
     },
     [](HostTestDatabase&, const HostResult& r) {
         // One row holding a null is expected, not an empty result. The two are different answers:
         // no row would mean that the company itself was not found.
         ASSERT_EQ(r.rows.size(), 1u);
         EXPECT_TRUE(r.at(0, QStringLiteral("LOGOTIPO")).isNull());
     }},
    {"UsuarioBanco",
     {QStringLiteral("select user \"USER\" from dual")},
     {},
     true,
     {},
     [](HostTestDatabase&, const HostResult& r) {
         // The session was opened as "supervisor" in lower case; Oracle reports the name in upper
         // case, and so must the host.
         EXPECT_EQ(r.at(0, QStringLiteral("USER")).toText(), QStringLiteral("SUPERVISOR"));
     }},
    {"BuscaCampo, one line",
     {QStringLiteral("SELECT descricao FROM tarvo_ven.produto WHERE codigo_produto = :1")},
     {{QStringLiteral("1"), QStringLiteral("1007")}},
     true,
     {},
     [](HostTestDatabase&, const HostResult& r) {
         // The product code is bound as text. The single column is read by position, so the check
         // does not depend on how the column is named.
         ASSERT_EQ(r.rows.size(), 1u);
         EXPECT_EQ(r.rows[0][0].toText(), QStringLiteral("Picanha bovina resfriada"));
     }},
    {"BuscaCampo, two lines",
     {QStringLiteral("SELECT descricao FROM tarvo_pcp.tabela_pcp WHERE id_tabela_pcp = :1"),
      QStringLiteral("AND (codigo_empresa = 1 and data_programacao between '01/12/2024'  and '13/12/2024')")},
     {{QStringLiteral("1"), QStringLiteral("1001")}},
     true,
     {},
     [](HostTestDatabase&, const HostResult& r) {
         // The order is dated 45635, 9 December 2024, inside 1 to 13 December. The limits are
         // day-first text that must be compared as dates. The next case moves the start to 10
         // December and the same order has to drop out, which shows that the limits take effect.
         ASSERT_EQ(r.rows.size(), 1u);
         EXPECT_EQ(r.rows[0][0].toText(), QStringLiteral("OP 1001 - Desossa traseiro"));
     }},
    {"BuscaCampo, two lines, order outside the period",
     {QStringLiteral("SELECT descricao FROM tarvo_pcp.tabela_pcp WHERE id_tabela_pcp = :1"),
      QStringLiteral("AND (codigo_empresa = 1 and data_programacao between '10/12/2024'  and '13/12/2024')")},
     {{QStringLiteral("1"), QStringLiteral("1001")}},
     true,
     {},
     [](HostTestDatabase&, const HostResult& r) { EXPECT_TRUE(r.rows.empty()); }},
    {"EmpresaAtual",
     {QStringLiteral("select TARVO.PKG_TARVO.Get_Empresa EMPRESA from dual")},
     {},
     true,
     [](HostTestDatabase& h) {
         // Set explicitly because a new session has no current company and the getter would then
         // return null.
         h.exec(QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(:empresa); END;"),
                {{QStringLiteral("empresa"), 4.0}});
     },
     [](HostTestDatabase&, const HostResult& r) {
         EXPECT_EQ(r.at(0, QStringLiteral("EMPRESA")).toInt(), 4);
     }},
    {"DataServidor",
     {QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL")},
     {},
     true,
     {},
     [](HostTestDatabase&, const HostResult& r) {
         // The whole part is the day and the fraction is the time, so the value is compared with a
         // range and not with one number.
         const double days = r.at(0, QStringLiteral("Data")).toDateTime().days;
         // The range runs from yesterday's start to the end of tomorrow. With today at 45639, it
         // accepts 45638.0 up to, but not including, 45641.0. That leaves room for a database in
         // another time zone and for midnight passing between the two clock readings.
         EXPECT_GE(days, today() - 1);
         EXPECT_LT(days, today() + 2);
     }},
    {"LimpaClausulaIn",
     {QStringLiteral("DELETE TARVO.CLAUSULA_IN WHERE CHAVE = :Chave")},
     {{QStringLiteral("Chave"), 1}},
     false,
     [](HostTestDatabase& h) {
         // Key 1 has two rows and key 2 has one, so the delete must remove the whole list of one
         // key and leave the other list alone.
         h.native(QStringLiteral(
             "INSERT INTO TARVO__CLAUSULA_IN (CHAVE, CARACTER) VALUES (1, 'A'), (1, 'I'), (2, 'F')"));
     },
     [](HostTestDatabase& h, const HostResult&) {
         // Three rows went in; one is left, and it belongs to key 2.
         EXPECT_EQ(h.scalar(QStringLiteral("select count(*) from tarvo.clausula_in")).toInt(), 1);
         EXPECT_EQ(h.scalar(QStringLiteral("select chave from tarvo.clausula_in")).toInt(), 2);
     }},
    {"InsereClausulaIn, NUMERO",
     {QStringLiteral("INSERT INTO TARVO.CLAUSULA_IN ( CHAVE , "), QStringLiteral("NUMERO ) "),
      QStringLiteral("VALUES ( :CHAVE , :DADOS )")},
     {{QStringLiteral("CHAVE"), 1}, {QStringLiteral("DADOS"), QStringLiteral("2,5")}},
     false,
     {},
     [](HostTestDatabase& h, const HostResult&) {
         // The value is bound as the text "2,5" with a decimal comma, and must be stored as the
         // number 2.5, neither rejected nor cut to 2.
         EXPECT_DOUBLE_EQ(
             h.scalar(QStringLiteral("select numero from tarvo.clausula_in where chave = 1")).toReal(), 2.5);
         // Uses the stored value in a numeric comparison inside the database, since the first
         // check only shows how it reads back.
         EXPECT_EQ(
             h.scalar(QStringLiteral("select count(*) from tarvo.clausula_in where numero > 2")).toInt(), 1);
     }},
    {"InsereClausulaIn, DATA",
     {QStringLiteral("INSERT INTO TARVO.CLAUSULA_IN ( CHAVE , "), QStringLiteral("DATA )"),
      QStringLiteral("VALUES ( :CHAVE , :DADOS )")},
     {{QStringLiteral("CHAVE"), 1}, {QStringLiteral("DADOS"), QStringLiteral("13/12/2024")}},
     false,
     {},
     [](HostTestDatabase& h, const HostResult&) {
         // The text 13/12/2024 is read day first and becomes midnight of 13 December. No month 13
         // exists, so a month-first reading could not give this date.
         EXPECT_EQ(
             h.scalar(QStringLiteral("select data from tarvo.clausula_in where chave = 1")).toDateTime(),
             DateTime::fromDate(2024, 12, 13));
         // Uses the list as an IN subquery against a real date column. The lot from caseDatabase
         // is dated 45639, the same day, and is found only if both dates compare as equal in the
         // database.
         EXPECT_EQ(
             h.scalar(QStringLiteral("select count(*) from tarvo_pcp.lote_separacao l where l.data_lote in "
                                     "(select data from tarvo.clausula_in where chave = 1)"))
                 .toInt(),
             1);
     }},
    {"InsereClausulaIn, CARACTER",
     {QStringLiteral("INSERT INTO TARVO.CLAUSULA_IN ( CHAVE , "), QStringLiteral("CARACTER ) "),
      QStringLiteral("VALUES ( :CHAVE , :DADOS )")},
     {{QStringLiteral("CHAVE"), 1}, {QStringLiteral("DADOS"), QStringLiteral("F")}},
     false,
     {},
     [](HostTestDatabase& h, const HostResult&) {
         // Reads all four columns without a filter, so the check also covers those the insert did
         // not name.
         const auto r =
             h.select(QStringLiteral("select chave, numero, data, caracter from tarvo.clausula_in"));
         ASSERT_EQ(r.rows.size(), 1u);
         EXPECT_EQ(r.at(0, QStringLiteral("CHAVE")).toInt(), 1);
         EXPECT_EQ(r.at(0, QStringLiteral("CARACTER")).toText(), QStringLiteral("F"));
         // Columns left out of the insert must be null, not zero or an empty date, or a list of
         // characters would also carry a number and a date.
         EXPECT_TRUE(r.at(0, QStringLiteral("NUMERO")).isNull());
         EXPECT_TRUE(r.at(0, QStringLiteral("DATA")).isNull());
     }},
    {"mensagem_erro",
     {QStringLiteral("select tarvo.pkg_erro.mensagem_erro(:1) mensagem from dual")},
     {{QStringLiteral("1"), QStringLiteral("Update failed")}},
     true,
     {},
     [](HostTestDatabase&, const HostResult& r) {
         // The raw text "Update failed" is replaced by a message of two lines. Only the line break
         // is checked here, as a count of two pieces; the wording is not.
         EXPECT_EQ(r.at(0, QStringLiteral("MENSAGEM")).toText().split(QLatin1Char('\n')).size(), 2);
     }},
    {"grava_inconsistencia",
     {QStringLiteral("BEGIN") +
      QStringLiteral("  TARVO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;") +
      QStringLiteral("END;")},
     {},
     false,
     [](HostTestDatabase& h) {
         // Both log rows carry SUPERVISOR, the upper-case name of the user this case connects as,
         // because the procedure copies the log of the current user. The two differ in date, key
         // and kind.
         h.native(
             QStringLiteral("INSERT INTO TARVO_FIS__ERRO_CONTABILIZACAO VALUES "
                            "('SUPERVISOR', 1, 45639, 20, 'NF', '77', 'Conta contábil inexistente'),"
                            "('SUPERVISOR', 1, 45638, 21, 'CTE', '78', 'Histórico padrão não cadastrado')"));
     },
     [](HostTestDatabase& h, const HostResult&) {
         // The call names no rows and returns nothing, so the copies in the target table are the
         // evidence.
         EXPECT_EQ(
             h.scalar(QStringLiteral("select count(*) from tarvo_fis.inconsistencia_contabilizacao")).toInt(),
             2);
     }},
    {"zera_inconsistencia",
     {QStringLiteral("BEGIN") +
      QStringLiteral("  TARVO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;") +
      QStringLiteral("  DELETE TARVO_FIS.INCONSISTENCIA_CONTABILIZACAO;") + QStringLiteral("END;")},
     {},
     false,
     [](HostTestDatabase& h) {
         // The row is inserted directly instead of through grava_inconsistencia, so this case does
         // not depend on the other procedure. Both inserts name company 1.
         h.native(QStringLiteral(
             "INSERT INTO TARVO__EMPRESA_SESSAO VALUES (1);"
             "INSERT INTO TARVO_FIS__INCONSISTENCIA_CONTABILIZACAO VALUES (1, 45639, 20, 'NF', '77', 'x')"));
     },
     [](HostTestDatabase& h, const HostResult&) {
         // The block holds a procedure call and a DELETE, sent as one text. The count is taken
         // after the whole block has run.
         EXPECT_EQ(
             h.scalar(QStringLiteral("select count(*) from tarvo_fis.inconsistencia_contabilizacao")).toInt(),
             0);
     }},
    {"rights query",
     {QStringLiteral("SELECT NVL(tarvo.pkg_tarvo.get_NO_INSERT,0) NO_INSERT, "
                     "NVL(tarvo.pkg_tarvo.get_NO_UPDATE,0) NO_UPDATE, "
                     "NVL(tarvo.pkg_tarvo.get_NO_DELETE,0) NO_DELETE from DUAL")},
     {},
     true,
     {},
     [](HostTestDatabase&, const HostResult& r) {
         ASSERT_EQ(r.rows.size(), 1u);
         // Names are compared as a list, so their order counts as well as their spelling.
         EXPECT_EQ(r.columns, (QStringList{QStringLiteral("NO_INSERT"), QStringLiteral("NO_UPDATE"),
                                           QStringLiteral("NO_DELETE")}));
         // A 1 denies the right, so three zeros mean that SUPERVISOR may insert, update and
         // delete. NVL in the statement turns a null into 0 as well.
         for (const auto& v : r.rows[0])
             EXPECT_EQ(v.toInt(), 0);
     }},
    {"filter criteria",
     {QStringLiteral("select  rpad(' ',2) conector, "), QStringLiteral("           rpad(' ',30) campo,"),
      QStringLiteral("           rpad(' ',15) operador,"), QStringLiteral("           rpad(' ',40) valor1,"),
      QStringLiteral("           rpad(' ',40) valor2"), QStringLiteral("    from dual"),
      QStringLiteral("where 1 = 0")},
     {},
     true,
     {},
     [](HostTestDatabase&, const HostResult& r) {
         // The condition 1 = 0 never holds: the statement is run for its columns, not for data.
         EXPECT_TRUE(r.rows.empty());
         // The column names must be available even without a row, and the lower-case aliases come
         // back in upper case, as Oracle folds unquoted names.
         EXPECT_EQ(r.columns, (QStringList{QStringLiteral("CONECTOR"), QStringLiteral("CAMPO"),
                                           QStringLiteral("OPERADOR"), QStringLiteral("VALOR1"),
                                           QStringLiteral("VALOR2")}));
     }},
    {"inconsistency list",
     {QStringLiteral("select i.*,"), QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"),
      QStringLiteral("  from tarvo_fis.inconsistencia_contabilizacao i"), QStringLiteral("order by i.data,"),
      QStringLiteral("         i.especie")},
     {},
     true,
     [](HostTestDatabase& h) {
         // The row expected last is inserted first. Sorting by date and then by kind gives key 21
         // (12 December, CTE), key 22 (12 December, NF) and key 20 (13 December, NF).
         h.native(QStringLiteral("INSERT INTO TARVO_FIS__INCONSISTENCIA_CONTABILIZACAO VALUES "
                                 "(1, 45639, 20, 'NF', '77', 'curta'),"
                                 "(1, 45638, 22, 'NF', '79', 'outra'),"
                                 "(1, 45638, 21, 'CTE', '78', NULL)"));
         // Fills the null description of key 21 with 300 characters, longer than the 250 that the
         // statement keeps in DESCRICAO. It goes through exec with the dotted Oracle name, unlike
         // the native insert above.
         h.exec(QStringLiteral("UPDATE TARVO_FIS.INCONSISTENCIA_CONTABILIZACAO SET DESCRICAO_ERRO = "
                               "RPAD('x', 300, 'x') WHERE CHAVE = 21"));
     },
     [](HostTestDatabase&, const HostResult& r) {
         ASSERT_EQ(r.rows.size(), 3u);
         // The columns of i.* and the added alias must all be found by name; a non-negative index
         // means found.
         for (const char* c :
              {"CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE", "DOCUMENTO", "DESCRICAO_ERRO", "DESCRICAO"})
             EXPECT_GE(r.column(QString::fromLatin1(c)), 0);
         EXPECT_EQ(r.at(0, QStringLiteral("ESPECIE")).toText(), QStringLiteral("CTE"));
         // The full text keeps its 300 characters while the alias beside it stops at 250, so the
         // cut applies to the alias alone.
         EXPECT_EQ(r.at(0, QStringLiteral("DESCRICAO_ERRO")).toText().size(), 300);
         EXPECT_EQ(r.at(0, QStringLiteral("DESCRICAO")).toText().size(), 250);
         EXPECT_EQ(r.at(1, QStringLiteral("ESPECIE")).toText(), QStringLiteral("NF"));
         // Key 20 comes last although it was inserted first, because its date, 45639, is the later
         // one.
         EXPECT_EQ(r.at(2, QStringLiteral("CHAVE")).toInt(), 20);
         EXPECT_EQ(r.at(2, QStringLiteral("DATA")).toDateTime(), DateTime::fromDate(2024, 12, 13));
     }},
    {"Q_Empresa",
     {QStringLiteral("SELECT E.CODIGO_EMPRESA,"),
      QStringLiteral("E.CODIGO_EMPRESA || ' - ' ||  E.RAZAO_SOCIAL  RAZAO_SOCIAL"),
      QStringLiteral("FROM TARVO_FIS.EMPRESA E"),
      QStringLiteral(
          " WHERE E.CODIGO_EMPRESA IN (SELECT X.CODIGO_EMPRESA FROM TARVO.EMPRESAS_PERMITIDAS X)")},
     {},
     true,
     {},
     [](HostTestDatabase&, const HostResult& r) {
         ASSERT_EQ(r.rows.size(), 3u) << "SUPERVISOR may use three companies";
         EXPECT_EQ(r.columns,
                   (QStringList{QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("RAZAO_SOCIAL")}));
         // The statement has no ORDER BY, so the names are collected and searched; testing a fixed
         // row would tie the case to an order nobody promised.
         QStringList names;
         for (const auto& row : r.rows)
             names << row[1].toText();
         // Number and name are joined by || in the statement: 1, then " - ", then the name. The
         // number must appear as plain "1", not as "1.0".
         EXPECT_TRUE(names.contains(QStringLiteral("1 - Frigorífico Tarvo Ltda.")))
             << names.join(QLatin1Char('|')).toStdString();
         // Joining all names lets one search cover every row: a company this user may not use must
         // appear in none of them.
         EXPECT_FALSE(names.join(QString()).contains(QStringLiteral("Boa Vista")));
     }},
    {"UPD_MainTable",
     {QStringLiteral("UPDATE TARVO_PCP.LOTE_SEPARACAO "),
      QStringLiteral("   SET PESO_LIMITE_LOTE = :PESO_LIMITE_LOTE,"),
      QStringLiteral("       DATA_ALTERACAO_PESO = :DATA_ALTERACAO_PESO,"),
      QStringLiteral("       USUARIO_ALTERACAO_PESO = :USUARIO_ALTERACAO_PESO"),
      QStringLiteral("WHERE ID_LOTE_SEPARACAO = :OLD_ID_LOTE_SEPARACAO")},
     {{QStringLiteral("PESO_LIMITE_LOTE"), 750.5},
      {QStringLiteral("DATA_ALTERACAO_PESO"), DateTime::fromDate(2024, 12, 13, 15, 45, 10)},
      {QStringLiteral("USUARIO_ALTERACAO_PESO"), QStringLiteral("SUPERVISOR")},
      {QStringLiteral("OLD_ID_LOTE_SEPARACAO"), 1.0}},
     false,
     {},
     [](HostTestDatabase& h, const HostResult&) {
         // The update returns no rows, so the lot is read again, this time with all its columns.
         const auto r =
             h.select(QStringLiteral("select * from tarvo_pcp.lote_separacao where id_lote_separacao = 1"));
         EXPECT_DOUBLE_EQ(r.at(0, QStringLiteral("PESO_LIMITE_LOTE")).toReal(), 750.5);
         // Bound with hours, minutes and seconds, and compared exactly: a column that kept only
         // the day, or lost the seconds, would fail.
         EXPECT_EQ(r.at(0, QStringLiteral("DATA_ALTERACAO_PESO")).toDateTime(),
                   DateTime::fromDate(2024, 12, 13, 15, 45, 10));
         EXPECT_EQ(r.at(0, QStringLiteral("USUARIO_ALTERACAO_PESO")).toText(), QStringLiteral("SUPERVISOR"));
         // PESO_PRODUZIDO is not in the SET list and must still hold the 50.5 given by
         // caseDatabase.
         EXPECT_DOUBLE_EQ(r.at(0, QStringLiteral("PESO_PRODUZIDO")).toReal(), 50.5);
     }},
    {"updPreEtiqueta",
     {QStringLiteral("UPDATE TARVO_PCP.PRE_ETIQUETA "), QStringLiteral("   SET AMOSTRA = :AMOSTRA,"),
      QStringLiteral("       AMOSTRA_AUTOMATICA = :AMOSTRA_AUTOMATICA,"),
      QStringLiteral("       DATA_SEPARACAO_AMOSTRA = :DATA_SEPARACAO_AMOSTRA,"),
      QStringLiteral("       USER_SEPARACAO_AMOSTRA = :USER_SEPARACAO_AMOSTRA"),
      QStringLiteral("WHERE ID_PRE_ETIQUETA = :OLD_ID_PRE_ETIQUETA ")},
     {{QStringLiteral("AMOSTRA"), QStringLiteral("S")},
      {QStringLiteral("AMOSTRA_AUTOMATICA"), 0.0},
      {QStringLiteral("DATA_SEPARACAO_AMOSTRA"), DateTime::fromDate(2024, 12, 13, 16, 0, 0)},
      {QStringLiteral("USER_SEPARACAO_AMOSTRA"), QStringLiteral("SUPERVISOR")},
      {QStringLiteral("OLD_ID_PRE_ETIQUETA"), 12.0}},
     false,
     {},
     [](HostTestDatabase& h, const HostResult&) {
         // The order by id puts pre-label 11 in row 0 and the updated 12 in row 1; the checks
         // below rely on those positions.
         const auto r =
             h.select(QStringLiteral("select * from tarvo_pcp.pre_etiqueta order by id_pre_etiqueta"));
         ASSERT_EQ(r.rows.size(), 2u);
         EXPECT_EQ(r.at(1, QStringLiteral("AMOSTRA")).toText(), QStringLiteral("S"));
         EXPECT_EQ(r.at(1, QStringLiteral("AMOSTRA_AUTOMATICA")).toInt(), 0);
         EXPECT_EQ(r.at(1, QStringLiteral("DATA_SEPARACAO_AMOSTRA")).toDateTime(),
                   DateTime::fromDate(2024, 12, 13, 16));
         EXPECT_EQ(r.at(1, QStringLiteral("USER_SEPARACAO_AMOSTRA")).toText(), QStringLiteral("SUPERVISOR"));
         // Pre-label 11 was created with 1 here and the update writes 0, so a WHERE clause that
         // matched too much would show at once.
         EXPECT_EQ(r.at(0, QStringLiteral("AMOSTRA_AUTOMATICA")).toInt(), 1)
             << "the other pre-label is untouched";
     }},
};

// Has no members: each run builds its own database in the test body, so nothing is shared between
// cases.
class ModuleStatement : public ::testing::TestWithParam<StatementCase> {};

// Runs one row of the table: build the database, apply before, bind and run the statement through
// dbaccess::Query, copy what came back into a HostResult, then call check. The query is made by
// hand, not through host->select, so the list of lines reaches setSql unchanged.
TEST_P(ModuleStatement, RunsUnchangedWithTheExpectedResult) {
    const StatementCase& c = GetParam();
    auto host = caseDatabase(QStringLiteral("supervisor"));
    if (c.before) c.before(*host);
    // Declared outside both branches because check takes it either way; for a statement without
    // rows it stays empty.
    HostResult result;
    dbaccess::Query q(host->db.alias(), &host->session);
    q.setSql(c.lines);
    // The text is set before this loop, since paramByName looks up placeholders by name and those
    // names come from the statement.
    for (const auto& [name, value] : c.params)
        q.paramByName(name).setValue(value);
    if (c.returnsRows) {
        // A failure here ends the test, so check never runs on a half-filled result, and the
        // joined statement text is added to the report.
        ASSERT_NO_THROW(q.open()) << c.lines.join(QLatin1Char('\n')).toStdString();
        // Names are taken before the rows are walked, so a query that finds nothing still reports
        // its columns. The filter criteria case depends on this.
        for (const auto& field : q.fields())
            result.columns << field->name();
        // Copies each row's values in field order, so position n in a row belongs to name n in
        // result.columns.
        for (q.first(); !q.eof(); q.next()) {
            std::vector<Variant> row;
            for (const auto& field : q.fields())
                row.push_back(field->value());
            result.rows.push_back(std::move(row));
        }
    } else {
        ASSERT_NO_THROW(q.execSQL()) << c.lines.join(QLatin1Char('\n')).toStdString();
    }
    if (c.check) c.check(*host, result);
}

// Builds the visible test name. Googletest accepts letters, digits and underscores, so each other
// character becomes an underscore: "BuscaCampo, one line" turns into BuscaCampo__one_line, with
// two underscores for the comma and the blank.
std::string caseName(const ::testing::TestParamInfo<StatementCase>& info) {
    std::string name;
    // The cast is needed because isalnum has undefined behaviour for negative values, and a plain
    // char may be signed.
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

// Listed as Frame/ModuleStatement.RunsUnchangedWithTheExpectedResult/ followed by the name from
// caseName, which can be used to filter for a single statement.
INSTANTIATE_TEST_SUITE_P(Frame, ModuleStatement, ::testing::ValuesIn(cases), caseName);

// The counterpart of the SET ROLE case: the database was built with the right password in the
// environment, so the refusal comes from the wrong text in the statement.
TEST(ModuleStatementErrors, WrongRolePasswordFailsWithOracleError) {
    auto host = caseDatabase(QStringLiteral("tarvo"));
    try {
        host->exec(QStringLiteral("SET ROLE TARVO_USER IDENTIFIED BY Outra_Senha"));
        // Reached only if exec did not throw; without this line, a role enabled by a wrong
        // password would let the test pass.
        ADD_FAILURE() << "the role was enabled";
    } catch (const dbaccess::DatabaseError& e) {
        // Compares the start only, which fixes the Oracle error number and leaves the wording
        // free.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("ORA-01979"))) << e.message().toStdString();
    }
}

} // namespace
