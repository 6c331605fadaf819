#pragma once
// A database in memory (or a new, empty database on the test server) registered under an
// alias of a private session, with helpers to run statements and read one value.
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/sqlite/SqliteConnection.h"
#include "support/TestEngine.h"

#include <memory>

namespace dbtest {

class MemoryDatabase {
public:
    explicit MemoryDatabase(const QString& alias = QStringLiteral("Data_Base"));

    // Runs a statement (or block) of the module's SQL.
    void exec(const QString& sql);
    // The first column of the first row, null when there is none.
    dbaccess::Variant scalar(const QString& sql);
    // A query on this database with the given text (not opened).
    std::unique_ptr<dbaccess::Query> query(const QString& sql);

    // The SQLite connection, or null on the server.
    dbaccess::sqlite::SqliteConnection* sqlite() const;

private:
    std::unique_ptr<dbtest::ServerDatabase> server_; // outlives the connection

public:
    dbaccess::Session session{QStringLiteral("memory")};
    dbaccess::Database db;
    std::shared_ptr<dbaccess::EngineConnection> connection;
};

} // namespace dbtest
