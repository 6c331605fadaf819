// lotes-db create on the test server, run as a program from a terminal.
#include "platform/db/postgres/PostgresConnection.h"
#include "platform/db/postgres/PostgresResult.h"
#include "support/PseudoTerminal.h"
#include "support/TestEngine.h"

#include <QString>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <optional>

namespace {

using dbaccess::postgres::Result;

QString scalar(const QString& conninfo, const QString& sql) {
    const auto conn = dbaccess::postgres::connectBare(conninfo);
    const Result r = dbaccess::postgres::exec(conn.get(), sql);
    return r.text(0, 0);
}

void execute(const QString& conninfo, const QString& sql) {
    const auto conn = dbaccess::postgres::connectBare(conninfo);
    dbaccess::postgres::exec(conn.get(), sql);
}

// Ctrl+C while the lots are written leaves no database of the creation's, under its own
// name or under the one it was building: a new database is not there at all, and one that
// existed (here replaced with --force) keeps its schema and its rows.
TEST(LotesDbOnServer, CtrlCStopsCreateAndLeavesNothingHalfWritten) {
    struct Case {
        const char* name;
        bool existing;
    };
    for (const Case& c : {Case{"a new database", false}, Case{"replacing a database", true}}) {
        SCOPED_TRACE(c.name);
        // A database of the test server holds the connections that look around; the one
        // created (or replaced) is another.
        const dbtest::ServerDatabase looking(dbtest::ServerDatabase::Content::OracleFunctionsOnly);
        std::optional<dbtest::ServerDatabase> existing;
        QString targetName = looking.name() + QStringLiteral("_new");
        if (c.existing) {
            existing.emplace(dbtest::ServerDatabase::Content::HostSchema);
            targetName = existing->name();
            const auto conn = dbaccess::postgres::connectBare(existing->conninfo());
            dbaccess::postgres::exec(conn.get(), QStringLiteral("CREATE TABLE tarvo_pcp.kept (n integer); "
                                                                "INSERT INTO tarvo_pcp.kept VALUES (42)"));
        }
        const QString target = looking.conninfo() + QStringLiteral(" dbname=") + targetName;
        QStringList args{QStringLiteral("create"), target, QStringLiteral("--lots"),
                         QStringLiteral("1000000")};
        if (c.existing) args << QStringLiteral("--force");
        const testsupport::TerminalRun run =
            testsupport::runOnTerminal(QStringLiteral(LOTES_DB_PROGRAM), args, " of 1000000 lots (", 120000);
        EXPECT_TRUE(run.interrupted) << run.output.toStdString();
        EXPECT_EQ(run.exitCode, 130) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains("lotes-db: cancelled")) << run.output.toStdString();
        if (!c.existing) {
            EXPECT_TRUE(run.output.contains("lotes-db: cancelled: nothing was written"))
                << run.output.toStdString();
        }

        const QString databases =
            scalar(looking.conninfo(),
                   QStringLiteral(
                       "SELECT count(*) FROM pg_database WHERE datname = '%1' OR datname LIKE '.%1.%.part'")
                       .arg(targetName));
        if (c.existing) {
            EXPECT_EQ(databases, QStringLiteral("1"));
            EXPECT_EQ(scalar(existing->conninfo(), QStringLiteral("SELECT n FROM tarvo_pcp.kept")),
                      QStringLiteral("42"));
            EXPECT_EQ(
                scalar(existing->conninfo(), QStringLiteral("SELECT count(*) FROM tarvo_pcp.lote_separacao")),
                QStringLiteral("0"));
        } else {
            EXPECT_EQ(databases, QStringLiteral("0"));
            execute(looking.conninfo(),
                    QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(targetName));
        }
    }
}

// A creation that runs through builds the database whole under its name and leaves nothing
// under the one it was built under.
TEST(LotesDbOnServer, CreateMakesTheNewDatabaseWholeUnderItsName) {
    const dbtest::ServerDatabase looking(dbtest::ServerDatabase::Content::OracleFunctionsOnly);
    const QString targetName = looking.name() + QStringLiteral("_made");
    const QString target = looking.conninfo() + QStringLiteral(" dbname=") + targetName;
    const testsupport::TerminalRun run = testsupport::runOnTerminal(
        QStringLiteral(LOTES_DB_PROGRAM),
        {QStringLiteral("create"), target, QStringLiteral("--lots"), QStringLiteral("5")});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(scalar(target, QStringLiteral("SELECT count(*) FROM tarvo_pcp.lote_separacao")),
              QStringLiteral("5"));
    EXPECT_EQ(scalar(looking.conninfo(),
                     QStringLiteral("SELECT count(*) FROM pg_database WHERE datname LIKE '.%1.%.part'")
                         .arg(targetName)),
              QStringLiteral("0"));
    execute(looking.conninfo(), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(targetName));
}

} // namespace
