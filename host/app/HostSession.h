#pragma once
// The demo host's database: opens the SQLite file (creating it with demo data when
// missing) or connects to the PostgreSQL server a connection string names, makes the
// chosen company current and leaves the module's connection parameters as "*BDE*" rows
// of the session table, as a host must before DBSync.
#include "HostOptions.h"
#include "platform/db/Database.h"

#include <memory>

class HostSession {
public:
    // Raises dbaccess::DatabaseError or std::runtime_error with a clear message.
    explicit HostSession(const HostOptions& options);
    ~HostSession();

    // The rows the module imports on DBSync; written again before every DBSync.
    void writeSessionRows();
    dbaccess::DatabaseHandle* handle() { return &handle_; }
    bool created() const { return created_; }
    // The file's full path, or the connection string without its password.
    QString databaseName() const;

private:
    HostOptions options_;
    bool created_ = false;
    std::shared_ptr<dbaccess::EngineConnection> connection_;
    dbaccess::Database db_;
    dbaccess::DatabaseHandle handle_;
};
