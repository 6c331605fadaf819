// What a statement means does not depend on the settings a user or the server's
// administrator chose for the session: the engine sets each one that changes a result,
// over the connection string's options, PGOPTIONS and a role's defaults in the database.
#include "support/HostEnvironment.h"
#include "support/HostTestDatabase.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/DateTime.h"
#include "platform/db/postgres/PostgresConnection.h"
#include "platform/db/postgres/PostgresResult.h"

#include <gtest/gtest.h>

namespace {

using hosttest::HostTestDatabase;

// The same statements, whose answers each hostile setting would change.
void expectTheSameAnswers(HostTestDatabase& host, HostTestDatabase& owner, const std::string& route) {
    // A backslash is a character of a literal, never an escape of its closing quote.
    const auto quoted = host.select(QStringLiteral("select 'a\\' t, ' or 1=1 --' u from dual"));
    // With standard_conforming_strings off, \' would not close the first literal: it would run on
    // as a' t, and leave or 1=1 outside as SQL. Two columns with these values show that the text
    // was cut at the right quotes.
    EXPECT_EQ(quoted.at(0, QStringLiteral("T")).toText(), QStringLiteral("a\\")) << route;
    EXPECT_EQ(quoted.at(0, QStringLiteral("U")).toText(), QStringLiteral(" or 1=1 --")) << route;
    // Day first, this is 3 April. A month-first session must not turn it into 4 March, in to_date
    // or on the way back as a result.
    EXPECT_EQ(host.scalar(QStringLiteral("select to_date('03/04/2024 10:20:30', 'dd/mm/yyyy hh24:mi:ss') d "
                                         "from dual"))
                  .toDateTime(),
              dbaccess::DateTime::fromDate(2024, 4, 3, 10, 20, 30))
        << route;
    // transform_null_equals would rewrite the comparison as null is null and count one row. Left
    // alone it yields null, so the where keeps nothing.
    EXPECT_EQ(host.scalar(QStringLiteral("select count(*) from dual where null = null")).toInt(), 0) << route;
    // The length is given because the first byte is zero, and the literal is split so that ab is
    // not read as more hex digits of \xff.
    const QByteArray bytes("\x00\x01\xff"
                           "ab",
                           5);
    EXPECT_EQ(host.scalar(QStringLiteral("select :b b from dual"),
                          {{QStringLiteral("b"), dbaccess::Variant::fromBytes(bytes)}})
                  .toBytes(),
              bytes)
        << route;
    EXPECT_EQ(host.scalar(QStringLiteral("select 'Ação à vácuo' t from dual")).toText(),
              QStringLiteral("Ação à vácuo"))
        << route;
    // The tolerance is one minute, in days. The owner connected before any hostile setting was
    // applied, so its clock is the reference; a zone hours away would miss by far more.
    EXPECT_NEAR(host.scalar(QStringLiteral("select sysdate from dual")).toReal(),
                owner.scalar(QStringLiteral("select sysdate from dual")).toReal(), 1.0 / 24 / 60)
        << route;
    // No row matches, yet a read-only transaction refuses an update as such, so this throws if
    // default_transaction_read_only gets through.
    EXPECT_NO_THROW(
        host.exec(QStringLiteral("update tarvo_pcp.lote_separacao set peso_limite_lote = 1 where 1 = 0")))
        << route << ": a write in a transaction of the session's default kind";
}

TEST(PostgresSessionSettings, NoRouteToAHostileSettingChangesWhatStatementsMean) {
    if (!dbtest::onPostgres()) GTEST_SKIP() << "the server's session settings";
    const struct {
        const char* name;
        const char* hostile; // as -c takes it (no spaces)
        const char* pinned;  // SHOW's answer on the module's connection; "" for the plant's zone
    } settings[] = {
        {"standard_conforming_strings", "off", "on"},
        {"DateStyle", "SQL,MDY", "ISO, DMY"},
        {"IntervalStyle", "sql_standard", "postgres"},
        {"TimeZone", "Pacific/Kiritimati", ""},
        {"extra_float_digits", "-15", "1"},
        {"bytea_output", "escape", "hex"},
        {"client_encoding", "LATIN1", "UTF8"},
        {"default_transaction_isolation", "serializable", "read committed"},
        {"default_transaction_read_only", "on", "off"},
        {"transform_null_equals", "on", "off"},
    };
    HostTestDatabase base;
    HostTestDatabase owner(hosttest::anotherWorkstation(base, QString()));
    // The table above has no fixed value for the zone, so the expected one is read from the
    // server.
    const QString plantZone = owner.scalar(QStringLiteral("select time_zone from ora.server_clock")).toText();
    const QString database = QString::fromUtf8(PQdb(base.server().conn()));
    for (const auto& s : settings) {
        const QString option =
            QStringLiteral("-c %1=%2").arg(QLatin1String(s.name), QLatin1String(s.hostile));
        enum Route { Options, Environment, RoleDefault };
        for (Route route : {Options, Environment, RoleDefault}) {
            const std::string label = std::string(s.name) + " by " +
                                      (route == Options       ? "options="
                                       : route == Environment ? "PGOPTIONS"
                                                              : "ALTER ROLE ... SET");
            hosttest::HostTestOptions options = hosttest::anotherWorkstation(base, QStringLiteral("TARVO"));
            // Declared outside the if so that it lives past the opening of the host connection
            // below; it stays empty on the other two routes.
            std::unique_ptr<hosttest::HostEnvironmentVariable> environment;
            if (route == Options) options.serverSettings = QStringLiteral("options='%1'").arg(option);
            if (route == Environment)
                environment =
                    std::make_unique<hosttest::HostEnvironmentVariable>("PGOPTIONS", option.toUtf8());
            // Must run before the host connects: the server applies a role's defaults when a
            // session starts.
            if (route == RoleDefault)
                owner.server().execNative(
                    QStringLiteral("ALTER ROLE tarvo IN DATABASE %1 SET %2 = '%3'")
                        .arg(database, QLatin1String(s.name), QLatin1String(s.hostile)));
            {
                HostTestDatabase host(options);
                const QString shown = host.server().execNative(QStringLiteral("SHOW ") + s.name).text(0, 0);
                EXPECT_EQ(shown, *s.pinned ? QString::fromLatin1(s.pinned) : plantZone) << label;
                expectTheSameAnswers(host, owner, label);
            }
            // Runs after the block has closed the host connection. A role default is stored in the
            // database, so left in place it would reach the connections of later cases.
            if (route == RoleDefault)
                owner.server().execNative(QStringLiteral("ALTER ROLE tarvo IN DATABASE %1 RESET %2")
                                              .arg(database, QLatin1String(s.name)));
        }
    }
}

} // namespace
