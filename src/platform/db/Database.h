#pragma once
// A connection of the access layer: an alias in a session, a parameter list, and either
// a connection of its own (opened from the parameters, then the after-connect event)
// or an adopted handle of the host (no event).
#include "Engine.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace dbaccess {

class Session;
class Query;

// A native connection together with the session that owns it. The host hands one of
// these to the module; the module adopts it into its own Database.
class DatabaseHandle {
public:
    DatabaseHandle(Session& session, std::shared_ptr<EngineConnection> connection)
        : session_(&session), connection_(std::move(connection)) {}
    Session& session() const { return *session_; }
    const std::shared_ptr<EngineConnection>& connection() const { return connection_; }

private:
    Session* session_;
    std::shared_ptr<EngineConnection> connection_;
};

class Database {
public:
    // A null session means the process's default session.
    explicit Database(const QString& alias = {}, Session* session = nullptr);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const QString& alias() const { return alias_; }
    void setAlias(const QString& alias);
    Session& session() const { return *session_; }

    // "SQLITE" unless set; picks the engine when the database opens by itself.
    const QString& driverName() const { return driver_; }
    void setDriverName(const QString& name) { driver_ = name; }

    // NAME=VALUE lines. Lookup ignores letter case; the first line of a name wins.
    const QStringList& params() const { return params_; }
    void setParams(const QStringList& lines) { params_ = lines; }
    std::optional<QString> param(const QString& name) const;

    // Opens from the parameter list and runs afterConnect; nothing when already open.
    void open();
    // Releases an adopted handle or closes the own connection. Datasets are not closed.
    void close();
    bool isOpen() const { return bool(connection_); }

    // Works on the host's connection: no second connection is opened and afterConnect
    // does not run. Raises DatabaseError("Database handle owned by a different session").
    void adoptHandle(const DatabaseHandle& handle);
    // A handle to this database's open connection, for handing to another Database.
    DatabaseHandle handle() const;

    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;

    // Datasets that run on this database (registered by Query while it is open).
    const std::vector<Query*>& dataSets() const { return dataSets_; }
    void closeDataSets();

    // The open connection; opens the database first when it is closed.
    EngineConnection& connection();

    std::function<void(Database&)> afterConnect;

private:
    friend class Query;
    friend class Session;
    void attach(Query* q);
    void detach(Query* q);
    // Queries holding a statement prepared on this connection; close() releases them
    // so the connection really closes.
    void addStatementUser(Query* q);
    void removeStatementUser(Query* q);

    QString alias_;
    Session* session_;
    QString driver_ = QStringLiteral("SQLITE");
    QStringList params_;
    std::shared_ptr<EngineConnection> connection_;
    std::vector<Query*> dataSets_;
    std::vector<Query*> statementUsers_;
    bool registered_ = false;
};

} // namespace dbaccess
