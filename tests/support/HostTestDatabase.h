#pragma once
// A host database for tests: a connection (in memory or on a file, or a new database on
// the test server when the suites run on PostgreSQL) with the host schema and, when
// asked, demo data, registered under an alias of a private session. Helpers run the
// module's SQL through the access layer and read results by column name.
#include "host/db/HostDatabase.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/postgres/PostgresConnection.h"
#include "platform/db/sqlite/SqliteConnection.h"
#include "support/TestEngine.h"

#include <QStringList>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace hosttest {

using Params = std::vector<std::pair<QString, dbaccess::Variant>>;

struct HostResult {
    QStringList columns;
    std::vector<std::vector<dbaccess::Variant>> rows;

    // Index of a column by name (exact); fails the test when missing.
    int column(const QString& name) const;
    const dbaccess::Variant& at(std::size_t row, const QString& name) const;
};

struct HostTestOptions {
    QString path = QStringLiteral(":memory:"); // SQLite only; the server gets a new database
    QString user = QStringLiteral("TARVO");
    bool install = true;                     // schema (on a new database)
    std::optional<hostdb::DemoOptions> demo; // demo data after the schema
    int busyTimeoutMs = 5000;
    // On the server: the users' rights as installed, not the fixtures' (see ServerDatabase).
    bool rightsAsInstalled = false;
    // On the server: what the connection string adds (e.g. options='-c TimeZone=...').
    QString serverSettings = {};
    // A second connection to the database of this fixture (its schema and rows as they are).
    const class HostTestDatabase* sameDatabaseAs = nullptr;
};

// Another workstation on the database of host (its own connection and session), as user.
HostTestOptions anotherWorkstation(const class HostTestDatabase& host,
                                   const QString& user = QStringLiteral("SUPERVISOR"));

// The demo options tests use: a fixed day and few lots.
hostdb::DemoOptions hostTestDemo(int lots = 40);

class HostTestDatabase {
public:
    explicit HostTestDatabase(const HostTestOptions& options = {});

    // Runs a statement (or block) of the module's SQL; returns the rows affected.
    std::int64_t exec(const QString& sql, const Params& params = {});
    HostResult select(const QString& sql, const Params& params = {});
    // The first column of the first row, null when there is none.
    dbaccess::Variant scalar(const QString& sql, const Params& params = {});
    // SQLite's own SQL, for setting up rows without the dialect (on the server: see
    // dbtest::runSqliteTextOnServer).
    void native(const QString& sql);
    // Fixes the database's SYSDATE at a day count.
    void setServerClock(double days);
    // The SQLite connection, or null on the server.
    dbaccess::sqlite::SqliteConnection* sqlite() const;
    // The server's connection, for its own SQL (std::bad_cast on SQLite).
    dbaccess::postgres::PostgresConnection& server() const;

private:
    std::shared_ptr<dbtest::ServerDatabase> server_; // outlives the connection
    QString path_;

public:
    dbaccess::Session session{QStringLiteral("host")};
    dbaccess::Database db;
    std::shared_ptr<dbaccess::EngineConnection> connection;
};

} // namespace hosttest
