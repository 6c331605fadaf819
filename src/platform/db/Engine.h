#pragma once
// The boundary between the access layer and a database engine. The core knows an
// engine only through these two interfaces; each engine translates the module's
// Oracle-dialect text into what it can run.
#include "FieldKind.h"
#include "Variant.h"

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace dbaccess {

// One value of the current row, pointing into engine-owned memory that stays valid
// until the next call of EngineStatement::next(). Texts are UTF-8.
struct Cell {
    Variant::Type type = Variant::Type::Null;
    std::int64_t i = 0;         // Int, Bool
    double d = 0.0;             // Real, DateTime
    const char* data = nullptr; // Text, Bytes
    std::size_t size = 0;
};

struct ColumnInfo {
    QString name; // as the module's SQL names it (unquoted names in upper case)
    FieldKind kind = FieldKind::Unknown;
    int size = 0; // text size in characters, 0 when not known
};

// A prepared statement. Parameters are numbered 0..parameterCount()-1 in the order
// of oracle::parameterNames() for the same text: one per distinct name.
class EngineStatement {
public:
    virtual ~EngineStatement() = default;

    virtual int parameterCount() const = 0;
    virtual void bind(int index, const Variant& value) = 0;

    // Runs the statement (all its parts, for a block). For a statement that returns
    // rows, positions before the first row; next() then fetches.
    virtual void execute() = 0;
    virtual bool next() = 0;
    // Runs the statement for a caller that reads every row at once (a data set's fetch): an
    // engine may then hand the rows over as they arrive instead of holding them all, and
    // nothing else may run on the connection until next() has returned false or
    // discardRows() was called.
    virtual void executeToFetch() { execute(); }
    // Drops the rows not yet read (a fetch that stopped half-way), leaving the connection
    // ready for the next statement. Never raises.
    virtual void discardRows() noexcept {}

    virtual bool returnsRows() const = 0;
    virtual int columnCount() const = 0;
    virtual ColumnInfo column(int index) const = 0;
    // Fills columnCount() cells with the current row.
    virtual void readRow(Cell* cells) = 0;

    // Rows inserted, changed or deleted by the last execute().
    virtual std::int64_t rowsAffected() const = 0;
};

// A notice another connection sent on a channel this one listens to.
struct EngineNotification {
    QString channel;
    QString payload;
};

// A native connection. Shared between the databases that adopt it.
class EngineConnection {
public:
    virtual ~EngineConnection() = default;

    virtual QString engineName() const = 0;
    virtual std::unique_ptr<EngineStatement> prepare(const QString& oracleSql) = 0;

    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;

    // The engine's own handle (sqlite3*, PGconn*).
    virtual void* nativeHandle() const = 0;

    // How workstations that share a database see each other's changes. An engine without
    // a way keeps these defaults: listening does nothing, no notice ever arrives and there
    // is no data version (-1).
    //
    // Starts and stops receiving the notices sent on a channel (inside a transaction, from
    // its commit on). unlisten() never raises for a connection that is gone.
    virtual void listen(const QString& /*channel*/) {}
    virtual void unlisten(const QString& /*channel*/) {}
    // The notices that arrived since the last call, including those that came in while
    // other statements ran on this connection. Never waits for one.
    virtual std::vector<EngineNotification> takeNotifications() { return {}; }
    // A number that changes whenever another connection commits a change to the database
    // (this connection's own commits leave it as it is); -1 when the engine has none.
    virtual std::int64_t dataVersion() { return -1; }
};

// Opening a connection from a database's parameter list ("SERVER NAME", "USER NAME", ...).
// Lookup of a key: case-insensitive, first line wins.
using ParameterLookup = std::function<QString(const QString& key)>;
using EngineFactory = std::function<std::shared_ptr<EngineConnection>(const ParameterLookup&)>;

void registerEngine(const QString& driverName, EngineFactory factory);
// Raises DatabaseError for an unknown driver name.
std::shared_ptr<EngineConnection> openEngine(const QString& driverName, const ParameterLookup& params);

} // namespace dbaccess
