#pragma once
// Which engine the database suites run on. CTest runs them once on SQLite and once on
// PostgreSQL: LOTES_TEST_PG_DIR names the folder of the test server that the project's
// scripts started (LOTES_TEST_PG_PORT its port when not 5432).
#include "platform/db/Engine.h"

#include <QString>
#include <memory>

namespace dbtest {

enum class Engine { Sqlite, Postgres };

Engine testEngine();
inline bool onPostgres() {
    return testEngine() == Engine::Postgres;
}

// A new database on the test server, copied from a template built once per server: with
// the host schema (no demo rows), or with only the engine's Oracle functions. Dropped with
// this object (after its connections are closed).
class ServerDatabase {
public:
    enum class Content { HostSchema, OracleFunctionsOnly };
    // The users' rights on a host schema: the suites' fixtures write their rows as the
    // users and see every company (Fixture), or as the server is installed (AsInstalled).
    enum class Rights { Fixture, AsInstalled };
    explicit ServerDatabase(Content content, Rights rights = Rights::Fixture);
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;

    // The connection string of this database (as the test server's superuser).
    QString conninfo() const;
    const QString& name() const { return name_; }

private:
    QString name_;
};

// Opens a connection to a server database as the given user (Oracle's name, e.g. TARVO).
// An empty user keeps the server's superuser.
// settings adds to the connection string (e.g. options='-c TimeZone=...').
std::shared_ptr<dbaccess::EngineConnection> openServerConnection(const ServerDatabase& database, const QString& user,
                                                                  int lockTimeoutMs = 5000,
                                                                  const QString& settings = {});

// Runs setup SQL written for the SQLite host database on the server: SCHEMA__NAME is the
// server's SCHEMA.NAME (pg_temp.SCHEMA__NAME for a session object, on the connection
// itself; other objects on the owner's connection), "temp." and "main." go, X'..' is
// bytes, several statements may follow one another, and a day count stored into a DATE
// column is that date (an assignment cast that only the test databases have).
void runSqliteTextOnServer(dbaccess::EngineConnection& connection, const QString& sql);

// Fixes SYSDATE of the connection's session at a day count (nothing: the real clock), as
// the owner of the database (on the server, no user can).
void setServerClock(dbaccess::EngineConnection& connection, std::optional<double> days);

} // namespace dbtest

// Skips a test that checks what only the embedded engine has (its files, its native SQL).
#define LOTES_SQLITE_ONLY()                                                                        \
    do {                                                                                           \
        if (::dbtest::onPostgres()) GTEST_SKIP() << "checks the embedded engine only";             \
    } while (0)
