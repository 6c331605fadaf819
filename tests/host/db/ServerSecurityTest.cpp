// The server keeps each user where they belong, whatever program they use: the module's
// users write only the module's columns of the lots and pre-labels of their own companies,
// stamps take the plant's clock that only the owner sets, and the role's password never
// reaches the server's log. Tried as a user with psql would: the server's own SQL on the
// user's own connection.
#include "support/HostEnvironment.h"
#include "support/HostTestDatabase.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/DateTime.h"
#include "platform/db/postgres/PostgresConnection.h"
#include "platform/db/postgres/PostgresResult.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

using hosttest::HostTestDatabase;
using hosttest::HostTestOptions;

// A statement of the server's own SQL as the connection's user; the server's words when it
// refuses, "" when it runs.
QString refusal(HostTestDatabase& host, const QString& sql) {
    // A statement that runs returns a null QString, which compares equal to QString(), so callers
    // test success with EXPECT_EQ and a refusal by looking for words in the text. Only
    // DatabaseError counts as a refusal; any other exception leaves the helper and fails the test.
    try {
        host.server().execNative(sql);
        return {};
    } catch (const dbaccess::DatabaseError& e) {
        return e.message();
    }
}

// The demo's companies and users, with the rights as installed; and company 9, which no
// user may work with, with lot 900 and its pre-label 9001.
HostTestOptions installed(const QString& user) {
    HostTestOptions options;
    options.user = user;
    options.demo = hosttest::hostTestDemo(4);
    options.rightsAsInstalled = true;
    return options;
}

// The user under test may not insert lots, so the rows go in through host.native, which isn't held
// to that user's rights. The limit of 100 and the mark 'N' given here are the values
// EachUserSeesAndWritesOnlyTheLotsOfTheirCompanies reads back at its end; change them in both
// places.
void addForeignCompany(HostTestDatabase& host) {
    host.native(QStringLiteral(
        "INSERT INTO TARVO_FIS__EMPRESA VALUES (9, 'Outra Empresa', NULL);"
        "INSERT INTO TARVO_PCP__LOTE_SEPARACAO VALUES (900, 9, 1, 45639, 1, 100, 10, 0, 'A', NULL, NULL);"
        "INSERT INTO TARVO_PCP__PRE_ETIQUETA VALUES (9001, 900, NULL, 1, 1, 0, 45639.25, 'TARVO', 10, 1, "
        "'N', 0, NULL, NULL, 0, NULL);"));
}

// A lot and a pre-label of it that the user may work with.
struct OwnLot {
    // Kept as text because the tests append them straight to the SQL they build.
    QString lot, preLabel;
};

// Runs as the user, so the choice falls among the rows that user can see. The inner select finds
// the lowest lot that has a pre-label, and the outer one the lowest pre-label of that lot, so the
// two ids belong together; two independent minimums might not.
OwnLot ownLot(HostTestDatabase& host) {
    const auto r = host.select(QStringLiteral(
        "select min(p.id_lote_separacao) lote, min(p.id_pre_etiqueta) etiqueta from tarvo_pcp.pre_etiqueta p "
        "where p.id_lote_separacao = (select min(id_lote_separacao) from tarvo_pcp.pre_etiqueta)"));
    return {r.at(0, QStringLiteral("LOTE")).toText(), r.at(0, QStringLiteral("ETIQUETA")).toText()};
}

// The parameter is the database user to connect as. A plain TEST further down shares the suite
// name but takes no parameter and runs once.
class ServerRights : public ::testing::TestWithParam<const char*> {};

TEST_P(ServerRights, EveryWriteOutsideTheModulesColumnsIsRefusedByTheServer) {
    if (!dbtest::onPostgres()) GTEST_SKIP() << "the server's rights";
    HostTestDatabase host(installed(QString::fromLatin1(GetParam())));
    const OwnLot own = ownLot(host);
    // The SQL is a QString since some statements get the user's own ids appended. The words are a
    // part of the server's message that names the object, so an error of another kind doesn't pass
    // for a refusal.
    struct Forbidden {
        const char* what;
        QString sql;
        const char* words;
    };
    // PostgreSQL resolves tables, columns and types before it checks table privileges, so each
    // statement has to fit the schema; a renamed column would bring a different error and fail the
    // check. The privilege check doesn't depend on matching rows, so a DELETE is refused even on
    // an empty table.
    const Forbidden forbidden[] = {
        {"insert a lot", "INSERT INTO tarvo_pcp.lote_separacao VALUES (901, 1, 1, now(), 1, 1, 1, 0, 'A')",
         "permission denied for table lote_separacao"},
        {"delete a lot", "DELETE FROM tarvo_pcp.lote_separacao",
         "permission denied for table lote_separacao"},
        {"move a lot to another company",
         "UPDATE tarvo_pcp.lote_separacao SET codigo_empresa = 9 WHERE id_lote_separacao = " + own.lot,
         "permission denied for table lote_separacao"},
        {"close a lot",
         "UPDATE tarvo_pcp.lote_separacao SET situacao = 'F' WHERE id_lote_separacao = " + own.lot,
         "permission denied for table lote_separacao"},
        {"change a pre-label's weight",
         "UPDATE tarvo_pcp.pre_etiqueta SET peso_liquido = 1 WHERE id_pre_etiqueta = " + own.preLabel,
         "permission denied for table pre_etiqueta"},
        {"delete a pre-label", "DELETE FROM tarvo_pcp.pre_etiqueta",
         "permission denied for table pre_etiqueta"},
        {"grant oneself a company", "INSERT INTO tarvo.usuario_empresa VALUES (session_user, 9)",
         "permission denied for table usuario_empresa"},
        {"grant oneself every right", "UPDATE tarvo.direito_usuario SET no_update = 0",
         "permission denied for table direito_usuario"},
        {"write the history",
         "INSERT INTO tarvo_pcp.historico_lote (id_lote_separacao, tipo, data_alteracao) "
         "VALUES (1, 'P', now())",
         "permission denied for table historico_lote"},
        {"erase the history", "DELETE FROM tarvo_pcp.historico_lote",
         "permission denied for table historico_lote"},
        {"read the password hashes", "SELECT * FROM sys.papel", "permission denied for table papel"},
        {"write another user's accounting log",
         "INSERT INTO tarvo_fis.erro_contabilizacao (usuario, codigo_empresa, data, chave, especie, "
         "documento, "
         "descricao_erro) VALUES ('TARVO', 1, now(), 1, 'X', '1', 'x')",
         "permission denied for table erro_contabilizacao"},
        {"log in another user's name", "SELECT tarvo_fis.registra_erro_contabilizacao('TARVO', 1, 1, 'x')",
         "permission denied for function registra_erro_contabilizacao"},
        {"reach the server through dblink", "SELECT public.dblink_exec('dbname=postgres', 'SELECT 1')",
         "permission denied for function dblink_exec"},
        {"fix one's clock", "INSERT INTO ora.fixed_clock VALUES (pg_backend_pid(), now(), '1999-12-31')",
         "permission denied for table fixed_clock"},
        {"move the plant's time zone", "UPDATE ora.server_clock SET time_zone = 'Pacific/Kiritimati'",
         "permission denied for table server_clock"},
        {"make a table in the lots' schema", "CREATE TABLE tarvo_pcp.minha (x int)",
         "permission denied for schema tarvo_pcp"},
        {"make a table in the user's schema", "CREATE TABLE tarvo.minha (x int)",
         "permission denied for schema tarvo"},
        {"make a function in sys", "CREATE FUNCTION sys.minha() RETURNS int LANGUAGE sql AS 'SELECT 1'",
         "permission denied for schema sys"},
        {"shadow the module's functions",
         "CREATE FUNCTION ora.nvl(int, int) RETURNS int LANGUAGE sql AS 'SELECT 1'",
         "permission denied for schema ora"},
    };
    // The message after << is evaluated only when the check fails, and then it runs the statement
    // a second time to quote the server's answer. EXPECT lets the remaining statements be tried
    // after a failure.
    for (const Forbidden& f : forbidden)
        EXPECT_TRUE(refusal(host, f.sql).contains(QLatin1String(f.words)))
            << GetParam() << ": " << f.what << ": " << refusal(host, f.sql).toStdString();

    // What the module writes, the server lets through.
    EXPECT_EQ(
        refusal(host, "UPDATE tarvo_pcp.lote_separacao SET peso_limite_lote = 777, "
                      "usuario_alteracao_peso = ora.ora_user(), data_alteracao_peso = ora.ora_sysdate() "
                      "WHERE id_lote_separacao = " +
                          own.lot),
        QString());
    // PostgreSQL wants the update right on each column that is set, so one missing grant among the
    // four refuses the whole statement. The mark must also pass the accounting rule: if the lot
    // belonged to a company with accounting on and no sample account, as company 3 in the demo
    // data, it would be refused with "CTB_ONLINE".
    EXPECT_EQ(
        refusal(host, "UPDATE tarvo_pcp.pre_etiqueta SET amostra = 'S', amostra_automatica = 0, "
                      "user_separacao_amostra = ora.ora_user(), data_separacao_amostra = ora.ora_sysdate() "
                      "WHERE id_pre_etiqueta = " +
                          own.preLabel),
        QString());
    // One entry for the weight and one for the mark, as the pre-label belongs to the same lot. The
    // exact 2 also needs that lot to start with no history and the refused statements above to
    // have left none.
    EXPECT_EQ(
        host.scalar("select count(*) from tarvo_pcp.historico_lote where id_lote_separacao = " + own.lot)
            .toInt(),
        2)
        << "both changes are in the history the user reads";
}

// Row-level security hides rows instead of raising an error, so this test counts rows where the
// previous one looks for refusal words.
TEST_P(ServerRights, EachUserSeesAndWritesOnlyTheLotsOfTheirCompanies) {
    if (!dbtest::onPostgres()) GTEST_SKIP() << "the server's rights";
    HostTestDatabase host(installed(QString::fromLatin1(GetParam())));
    addForeignCompany(host);
    // Sets each lot's limit to itself, so no value changes and lot 900 still holds the 100 checked
    // at the end.
    host.native(QStringLiteral("UPDATE TARVO_PCP__LOTE_SEPARACAO SET PESO_LIMITE_LOTE = PESO_LIMITE_LOTE"));
    // What the user sees is exactly what TARVO.USUARIO_EMPRESA permits them.
    EXPECT_EQ(host.scalar(QStringLiteral(
                              "select count(*) from tarvo_pcp.lote_separacao where codigo_empresa not in "
                              "(select codigo_empresa from tarvo.empresas_permitidas)"))
                  .toInt(),
              0);
    // Without this, a user who sees no lots at all would pass the zero count above.
    EXPECT_GT(host.scalar(QStringLiteral("select count(*) from tarvo_pcp.lote_separacao")).toInt(), 0);
    // Zero means hidden here, not absent, since pre-label 9001 was inserted under lot 900.
    EXPECT_EQ(host.scalar(QStringLiteral(
                              "select count(*) from tarvo_pcp.pre_etiqueta where id_lote_separacao = 900"))
                  .toInt(),
              0);
    // A write to another company's lot or pre-label finds no row and changes nothing.
    EXPECT_EQ(host.exec(QStringLiteral("update tarvo_pcp.lote_separacao set peso_limite_lote = 1 "
                                       "where id_lote_separacao = 900")),
              0);
    EXPECT_EQ(host.exec(QStringLiteral(
                  "update tarvo_pcp.pre_etiqueta set amostra = 'S' where id_pre_etiqueta = 9001")),
              0);
    // A second connection to the same database, not limited to the user's companies. It shows that
    // lot 900 does exist and kept its value, which the zero row counts alone can't tell.
    HostTestDatabase admin(hosttest::anotherWorkstation(host, QString()));
    EXPECT_EQ(admin
                  .scalar(QStringLiteral("select peso_limite_lote from tarvo_pcp.lote_separacao "
                                         "where id_lote_separacao = 900"))
                  .toInt(),
              100);
    EXPECT_EQ(
        admin
            .scalar(QStringLiteral("select amostra from tarvo_pcp.pre_etiqueta where id_pre_etiqueta = 9001"))
            .toText(),
        QStringLiteral("N"));
}

// Two parameterised tests with three users make six runs, each on a database set up by its own
// HostTestDatabase.
INSTANTIATE_TEST_SUITE_P(Users, ServerRights, ::testing::Values("TARVO", "OPERADOR", "SUPERVISOR"));

// SYSDATE of a connection as the given user with the given settings, and the plant's
// clock read by the owner meanwhile: days apart.
double clockSkew(HostTestDatabase& host) {
    // The two clocks are read one after the other, so the time between the reads is part of the
    // result and callers must allow for it. A clock wrong by one hour gives 1/24, about 0.042
    // days, sixty times the minute they accept.
    HostTestDatabase owner(hosttest::anotherWorkstation(host, QString()));
    const double plant = owner.scalar(QStringLiteral("select sysdate from dual")).toReal();
    const double session = host.scalar(QStringLiteral("select sysdate from dual")).toReal();
    return std::abs(session - plant);
}

// Row-level security leaves the keys' indexes usable: a user's lookup of a lot's pre-labels,
// of a lot by key and of a company's lots reaches them through an index, as the owner's does,
// instead of reading the whole table for each lookup.
TEST(ServerRights, AUsersLookupsByKeyGoThroughTheIndexes) {
    if (!dbtest::onPostgres()) GTEST_SKIP() << "checks the server's row-level security";
    HostTestDatabase host(installed(QStringLiteral("TARVO")));
    // Under row-level security PostgreSQL may apply a user's condition ahead of the policy only if
    // its operator is marked leakproof. A condition that has to wait can't drive an index, and the
    // plan then falls back to a sequential scan.
    const char* const lookups[] = {
        "select count(*) from tarvo_pcp.pre_etiqueta where id_lote_separacao = 1::numeric",
        "select count(*) from tarvo_pcp.lote_separacao where id_lote_separacao = 1::numeric",
        ("select count(*) from tarvo_pcp.lote_separacao where codigo_empresa = 1::numeric "
         "and data_lote >= timestamp '2024-12-01'"), // one lookup over two lines
    };
    // With sequential scans priced out, a plan still holds one only where no index may serve.
    host.server().execNative(QStringLiteral("SET enable_seqscan = off"));
    for (const char* lookup : lookups) {
        // EXPLAIN plans the lookup without running it and returns one row per line of the plan,
        // joined below for the search.
        const auto plan = host.server().execNative(QStringLiteral("EXPLAIN ") + QString::fromLatin1(lookup));
        QString text;
        for (int row = 0; row < plan.rows(); ++row)
            text += plan.text(row, 0) + u'\n';
        // Only scans of the two big tables count; a sequential scan of another table that the
        // policy reads is allowed.
        EXPECT_FALSE(text.contains(QStringLiteral("Seq Scan on pre_etiqueta")) ||
                     text.contains(QStringLiteral("Seq Scan on lote_separacao")))
            << lookup << "\n"
            << text.toStdString();
    }
    host.server().execNative(QStringLiteral("RESET enable_seqscan"));
}

TEST(ServerClock, NoSessionSettingOfAUserMovesTheStamps) {
    if (!dbtest::onPostgres()) GTEST_SKIP() << "the server's rights";
    // Times are compared as days, so a minute is 1/1440, about 0.0007.
    constexpr double aMinute = 1.0 / 24 / 60;
    // Each row fills one of the two strings: settings take effect as the connection opens,
    // afterConnect is run as SQL on the open one.
    const struct {
        const char* knob;
        QString settings;
        QString afterConnect;
    } knobs[] = {
        {"SET lotes.sysdate", {}, QStringLiteral("SET lotes.sysdate = '1999-12-31 23:59:59'")},
        {"SET TimeZone", {}, QStringLiteral("SET TimeZone = 'Pacific/Kiritimati'")},
        {"options TimeZone", QStringLiteral("options='-c TimeZone=Pacific/Kiritimati'"), {}},
        {"options lotes.sysdate", QStringLiteral("options='-c lotes.sysdate=1999-12-31'"), {}},
    };
    for (const auto& k : knobs) {
        HostTestOptions options = installed(QStringLiteral("OPERADOR"));
        options.serverSettings = k.settings;
        // The connection settings must be in the options before this object is built from them.
        HostTestDatabase host(options);
        if (!k.afterConnect.isEmpty()) host.server().execNative(k.afterConnect);
        EXPECT_LT(clockSkew(host), aMinute) << k.knob;
        // SET LOCAL inside the user's own transaction, and the stamp a write takes there.
        const OwnLot own = ownLot(host);
        // SET LOCAL lasts until the transaction ends, so the update has to stand between BEGIN and
        // COMMIT to be tried under it. The zone's sign is inverted by the POSIX rule: Etc/GMT+12
        // is twelve hours behind UTC. The statement sets no date, so the history's stamp is the
        // server's own.
        host.server().execNative(QStringLiteral("BEGIN; SET LOCAL TimeZone = 'Etc/GMT+12'; "
                                                "UPDATE tarvo_pcp.lote_separacao SET peso_limite_lote = 1 "
                                                "WHERE id_lote_separacao = ") +
                                 own.lot + QStringLiteral("; COMMIT"));
        HostTestDatabase owner(hosttest::anotherWorkstation(host, QString()));
        const double now = owner.scalar(QStringLiteral("select sysdate from dual")).toReal();
        const double stamped = owner
                                   .scalar("select max(data_alteracao) from tarvo_pcp.historico_lote "
                                           "where id_lote_separacao = " +
                                           own.lot)
                                   .toReal();
        EXPECT_LT(std::abs(now - stamped), aMinute) << k.knob << ": the history's stamp";
    }
    // PGOPTIONS, read by libpq when the connection opens.
    hosttest::HostEnvironmentVariable pgoptions("PGOPTIONS", "-c TimeZone=Pacific/Kiritimati");
    // Built after the variable is set, or libpq would not see it; the connections of the loop
    // above were opened without it.
    HostTestDatabase host(installed(QStringLiteral("SUPERVISOR")));
    EXPECT_LT(clockSkew(host), aMinute) << "PGOPTIONS";
}

// The owner's half of the rule; the refusal of the same update to users is in the table of
// forbidden statements. The user's connection is opened before the change, so an open session has
// to follow it too.
TEST(ServerClock, OnlyTheOwnerSetsThePlantsTimeZone) {
    if (!dbtest::onPostgres()) GTEST_SKIP() << "the server's rights";
    HostTestDatabase host(installed(QStringLiteral("SUPERVISOR")));
    HostTestDatabase owner(hosttest::anotherWorkstation(host, QString()));
    owner.native(QStringLiteral("UPDATE ora.server_clock SET time_zone = 'Etc/GMT-14'"));
    const QDateTime utc = QDateTime::currentDateTimeUtc();
    // UTC as a day number, to the second. It is taken before the server is asked, so the dropped
    // milliseconds and the query's own time make the difference slightly larger than the offset,
    // well within the minute allowed.
    const double utcDays =
        dbaccess::DateTime::fromDate(utc.date().year(), utc.date().month(), utc.date().day(),
                                     utc.time().hour(), utc.time().minute(), utc.time().second())
            .days;
    const double after = host.scalar(QStringLiteral("select sysdate from dual")).toReal();
    // Etc/GMT-14 is fourteen hours ahead of UTC, 14/24 or about 0.583 days. At 12:00 UTC, a day
    // fraction of 0.5, the plant's clock should read 1.083, which is 02:00 the next day.
    EXPECT_NEAR(after - utcDays, 14.0 / 24, 1.0 / 24 / 60) << "the plant's zone is the owner's choice";
}

TEST(RolePassword, NeitherAWrongNorTheRightOneReachesTheServersLog) {
    if (!dbtest::onPostgres()) GTEST_SKIP() << "the server's rights";
    // The random numbers keep the passwords from matching other text in the log by chance.
    const QByteArray right = "Certa_" + QByteArray::number(QRandomGenerator::global()->generate());
    const QByteArray wrong = "Errada_" + QByteArray::number(QRandomGenerator::global()->generate());
    hosttest::HostEnvironmentVariable variable(hostdb::rolePasswordVariable, right);
    // Must come after the variable is set: the database takes the role's password from it, as the
    // accepted SET ROLE below shows.
    HostTestDatabase host(installed(QStringLiteral("OPERADOR")));
    QFile log(qEnvironmentVariable("LOTES_TEST_PG_DIR") + QStringLiteral("/server.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
    // Moves past what the log already holds, so the later readAll returns only what is written
    // from here on.
    log.seek(log.size());
    QString said;
    try {
        // This is Oracle's form, which PostgreSQL's SET ROLE doesn't know, so it goes through
        // host.exec and not execNative.
        host.exec(QStringLiteral("SET ROLE TARVO_USER IDENTIFIED BY ") + QString::fromLatin1(wrong));
        ADD_FAILURE() << "a wrong password was taken";
    } catch (const dbaccess::DatabaseError& e) {
        said = e.message();
    }
    EXPECT_TRUE(said.startsWith(QLatin1String("ORA-01979"))) << said.toStdString();
    // The right password works for the same role and user, so the refusal above was about the
    // password and not a missing role or right.
    EXPECT_NO_THROW(
        host.exec(QStringLiteral("SET ROLE TARVO_USER IDENTIFIED BY ") + QString::fromLatin1(right)));
    // The server logs the failed statement: its text, not what was bound to it.
    host.server().execNative(QStringLiteral("SELECT pg_sleep(0.2)"));
    // The short sleep before this gives the server time to write its lines to the file.
    const QByteArray logged = log.readAll();
    // Guards the two checks below: an empty read or the wrong file would contain neither password
    // and let them pass.
    EXPECT_TRUE(logged.contains("ORA-01979")) << "the refusal is in the log read";
    EXPECT_FALSE(logged.contains(wrong)) << logged.toStdString();
    EXPECT_FALSE(logged.contains(right));
    // The error handed to the user must not repeat the password either.
    EXPECT_FALSE(said.contains(QString::fromLatin1(wrong)));
}

} // namespace
