// The host's packages as the module calls them: rights, message wording, lot number,
// role password, accounting inconsistencies.
#include "support/HostEnvironment.h"
#include "support/HostTestDatabase.h"

#include "platform/db/DatabaseError.h"

#include <gtest/gtest.h>

namespace {

using dbaccess::DatabaseError;
using dbaccess::Variant;
using hosttest::HostTestDatabase;
using hosttest::HostTestOptions;

// Selects from DUAL, so there is one row whether or not the user has a rights row. In each column
// 1 means denied, and NVL turns a missing value into 0.
const QString rightsQuery = QStringLiteral(
    "SELECT NVL(tarvo.pkg_tarvo.get_NO_INSERT,0) NO_INSERT, NVL(tarvo.pkg_tarvo.get_NO_UPDATE,0) NO_UPDATE, "
    "NVL(tarvo.pkg_tarvo.get_NO_DELETE,0) NO_DELETE from DUAL");

// For each user, builds a database, adds the rights row if there is one, and compares the three
// flags. The flags are returned as stored, for example 2 stays 2, so deciding what counts as a
// denial is left to the caller.
TEST(HostRights, OneDeniesAndNoRowGrants) {
    struct Case {
        const char* user;
        // Pasted as SQL into the VALUES list, so one string supplies three column values and can
        // contain NULL.
        const char* rights; // USUARIO row values, or nullptr for no row
        int insert, update, remove;
    };
    const Case cases[] = {
        {"OPERADOR", "1, 1, 1", 1, 1, 1},     {"SUPERVISOR", "0, 0, 0", 0, 0, 0},
        {"CONSULTA", "0, 1, 2", 0, 1, 2},     // any value but 1 grants: the module decides
        {"NOVATO", "NULL, 1, NULL", 0, 1, 0}, // null reads as granted through NVL
        {"SEM_LINHA", nullptr, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The user belongs to the connection, so each case needs a database object of its own.
        HostTestOptions options;
        // The rights row is stored under the upper-case name while the login uses lower case; the
        // flags are found only if the host folds the name before looking it up.
        options.user = QString::fromLatin1(c.user).toLower(); // Oracle reports the user in upper case
        HostTestDatabase host(options);
        if (c.rights)
            host.native(QStringLiteral("INSERT INTO TARVO__DIREITO_USUARIO VALUES ('%1', %2)")
                            .arg(QLatin1String(c.user), QLatin1String(c.rights)));
        const auto r = host.select(rightsQuery);
        // Holds for SEM_LINHA too: a user without a rights row still gets one row, of zeros, not
        // an empty result.
        ASSERT_EQ(r.rows.size(), 1u) << c.user;
        EXPECT_EQ(r.at(0, QStringLiteral("NO_INSERT")).toInt(), c.insert) << c.user;
        EXPECT_EQ(r.at(0, QStringLiteral("NO_UPDATE")).toInt(), c.update) << c.user;
        EXPECT_EQ(r.at(0, QStringLiteral("NO_DELETE")).toInt(), c.remove) << c.user;
    }
}

// Passes raw error texts through the host's message function. A text that matches a pattern is
// replaced by its wording; one that matches none comes back unchanged.
TEST(HostErrorMessage, FirstPatternByPriorityElseTheRawText) {
    HostTestDatabase host;
    // Expected for three raw texts: Oracle's wording, SQLite's wording, and one that also contains
    // the text of a locked database.
    const QString duplicate = QStringLiteral("Registro duplicado: já existe um registro com esta chave.");
    struct Case {
        QString raw;
        QString shown; // empty: the raw text comes back
    };
    const Case cases[] = {
        {QStringLiteral("ORA-00001: unique constraint (TARVO_PCP.PK_LOTE) violated"), duplicate},
        {QStringLiteral("UNIQUE constraint failed: TARVO_PCP__LOTE_SEPARACAO.ID_LOTE_SEPARACAO"), duplicate},
        {QStringLiteral("Update failed"), QStringLiteral("O registro foi alterado ou excluído por outro "
                                                         "usuário.\nAtualize a consulta e tente novamente.")},
        {QStringLiteral("database is locked"),
         QStringLiteral("O banco de dados está ocupado por outra estação de trabalho.\nAguarde alguns "
                        "instantes e tente novamente.")},
        {QStringLiteral("ORA-01979: missing or invalid password for role 'TARVO_USER'"),
         QStringLiteral(
             "Senha do papel de acesso ao banco ausente ou inválida.\nVerifique a configuração da estação.")},
        // Two patterns match: the lower priority number wins.
        {QStringLiteral("ORA-00001 while database is locked"), duplicate},
        {QStringLiteral("Peso limite inválido!\nSegunda linha"), {}},
        {QStringLiteral("CTB_online"), {}},
    };
    for (const Case& c : cases) {
        const Variant shown =
            host.scalar(QStringLiteral("select tarvo.pkg_erro.mensagem_erro(:1) mensagem from dual"),
                        {{QStringLiteral("1"), c.raw}});
        // An empty expectation stands for the raw text. "CTB_online" must return as it is, and the
        // unmatched two-line text must keep its second line.
        EXPECT_EQ(shown.toText(), c.shown.isEmpty() ? c.raw : c.shown) << c.raw.toStdString();
    }
}

// Formats the same lot in each layout: product 1007, sequence 7, 13 December 2024. Only the format
// code changes between the cases.
TEST(HostLotNumber, EachFormatCodeHasItsLayout) {
    HostTestDatabase host;
    struct Case {
        // A Variant and not a number, so the first case can bind null, which gives the same
        // default layout as the unknown code 4.
        Variant format;
        QString number;
    };
    // The layouts differ in date order and zero padding. Code 1 joins 131224 and 0007 into
    // 1312240007, code 2 pads the sequence to five digits, and code 3 leaves it as a bare 7.
    const Case cases[] = {
        {Variant(), QStringLiteral("20241213-1007-0007")},
        {1.0, QStringLiteral("1312240007")},
        {2.0, QStringLiteral("1007/2024/00007")},
        {3.0, QStringLiteral("L241213.1007.7")},
        {9.0, QStringLiteral("LOTE DE PRODUCAO 1007 SEQUENCIA 000007 DATA 13/12/2024")},
        {4.0, QStringLiteral("20241213-1007-0007")}, // unknown code: the default form
    };
    for (const Case& c : cases) {
        // The function is called twice in one statement with the same four names, so each bound
        // value has to reach both places. The date carries a time, 09:30, that must not show in
        // any layout.
        const auto r = host.select(
            QStringLiteral(
                "select tarvo_pcp.pkg_lote_separacao.ETIQUETA_LOTE(:data, :codigo, :seq, :fmt) n,\n"
                "       substr(tarvo_pcp.pkg_lote_separacao.ETIQUETA_LOTE(:data, :codigo, :seq, :fmt), 1, "
                "40) numero_lote\n"
                "  from dual"),
            {{QStringLiteral("data"), dbaccess::DateTime::fromDate(2024, 12, 13, 9, 30)},
             {QStringLiteral("codigo"), QStringLiteral("1007")},
             {QStringLiteral("seq"), 7.0},
             {QStringLiteral("fmt"), c.format}});
        EXPECT_EQ(r.at(0, QStringLiteral("N")).toText(), c.number) << c.format.toText().toStdString();
        // The database's substr and QString::left must cut at the same character; this matters
        // only for a layout longer than 40.
        EXPECT_EQ(r.at(0, QStringLiteral("NUMERO_LOTE")).toText(), c.number.left(40));
    }
    // Index 4 is the case with code 9, so moving entries in the table changes what is checked
    // here. Its text has 54 characters, and the cut at 40 falls just after the D of DATA; without
    // such a long case, the substr check would prove nothing.
    EXPECT_GT(cases[4].number.size(), 40) << "one layout is longer than the 40 characters the module keeps";
}

// The right password enables the role; wrong ones give Oracle's error without repeating what was
// typed. Afterwards the stored form is searched for the plain password.
TEST(HostRole, PasswordFromTheEnvironmentAndOracleErrorOtherwise) {
    const QByteArray password = "Senha_Teste_42";
    // Set before the database is constructed, and alive until the test ends.
    hosttest::HostEnvironmentVariable variable(hostdb::rolePasswordVariable, password);
    HostTestDatabase host;
    EXPECT_NO_THROW(
        host.exec(QStringLiteral("SET ROLE TARVO_USER IDENTIFIED BY ") + QString::fromLatin1(password)));
    // The second entry is the right password in upper case, so the comparison must respect case.
    for (const QString& wrong :
         {QStringLiteral("Senha_Errada"), QStringLiteral("SENHA_TESTE_42"), QStringLiteral("x")}) {
        try {
            host.exec(QStringLiteral("SET ROLE TARVO_USER IDENTIFIED BY ") + wrong);
            ADD_FAILURE() << "a wrong password enabled the role";
        } catch (const DatabaseError& e) {
            // Compares the whole message, so nothing may be added to it, unlike a check of the
            // error number alone.
            EXPECT_EQ(e.message().toStdString(),
                      "ORA-01979: missing or invalid password for role 'TARVO_USER'");
            EXPECT_FALSE(e.message().contains(wrong));
        }
    }
    // Only a salted hash is stored; on the server the users cannot read even that.
    if (dbtest::onPostgres()) {
        // On the server the refused read is itself the expected result, and there are no rows to
        // search, so the test ends here.
        EXPECT_THROW(host.select(QStringLiteral("select * from sys.papel")), DatabaseError);
        return;
    }
    const auto stored = host.select(QStringLiteral("select * from sys.papel"));
    // Looks into every column of every row, so the password would be found wherever it had been
    // stored.
    for (const auto& row : stored.rows)
        for (const Variant& v : row)
            EXPECT_FALSE(v.toText().contains(QString::fromLatin1(password)));
}

// A missing variable must mean that no password works, not that the check is skipped.
TEST(HostRole, WithoutTheVariableNoPasswordEnablesTheRole) {
    // Comes before the database is built, so the host is created without a configured password.
    hosttest::HostEnvironmentUnset unset(hostdb::rolePasswordVariable);
    HostTestDatabase host;
    // Tries likely accidental matches: an arbitrary letter, the role's own name, and a pair of
    // quotes with nothing between them.
    for (const QString& tried : {QStringLiteral("x"), QStringLiteral("TARVO_USER"), QStringLiteral("\"\"")}) {
        EXPECT_THROW(host.exec(QStringLiteral("SET ROLE TARVO_USER IDENTIFIED BY ") + tried), DatabaseError)
            << tried.toStdString();
    }
}

// Logs one row for TARVO, the user of a default test database, and one for another user. Recording
// must copy only the first; resetting must empty the result table and clear only that user's log.
TEST(HostAccounting, RecordsTheUsersLoggedInconsistenciesAndResetsThem) {
    HostTestDatabase host;
    host.native(QStringLiteral("INSERT INTO TARVO_FIS__ERRO_CONTABILIZACAO VALUES ('TARVO', 1, 45639, 10, "
                               "'NF', '123', 'Conta contábil inexistente');"
                               "INSERT INTO TARVO_FIS__ERRO_CONTABILIZACAO VALUES ('OUTRO', 1, 45639, 11, "
                               "'NF', '124', 'Centro de custo inválido')"));
    // Two rows are in the log but one is copied, because the second belongs to OUTRO.
    host.exec(QStringLiteral("BEGIN  TARVO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"));
    EXPECT_EQ(
        host.scalar(QStringLiteral("select count(*) from tarvo_fis.inconsistencia_contabilizacao")).toInt(),
        1);
    // Recording twice does not repeat rows.
    host.exec(QStringLiteral("BEGIN  TARVO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"));
    EXPECT_EQ(
        host.scalar(QStringLiteral("select count(*) from tarvo_fis.inconsistencia_contabilizacao")).toInt(),
        1);
    // A single block, as in the module: the procedure clears the user's log, then the DELETE
    // empties the recorded rows.
    host.exec(QStringLiteral("BEGIN  TARVO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
                             "TARVO_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"));
    EXPECT_EQ(
        host.scalar(QStringLiteral("select count(*) from tarvo_fis.inconsistencia_contabilizacao")).toInt(),
        0);
    // The log started with two rows. One left shows both that TARVO's own row was removed and that
    // OUTRO's was not.
    EXPECT_EQ(host.scalar(QStringLiteral("select count(*) from tarvo_fis.erro_contabilizacao")).toInt(), 1)
        << "another user's log stays";
}

} // namespace
