#pragma once
// The SQLite engine: one file holds the whole host database. Opens a file (WAL mode,
// busy timeout) or adopts a host's sqlite3* without opening a second connection.
// Routines stored in the database (table ORA_ROUTINE) become functions of the
// connection; session-private objects (table ORA_SESSION_OBJECT) are created in its temp schema.
#include "../Engine.h"
#include "SqliteDialect.h"
#include "SqliteFunctions.h"
#include "SqliteStatementCache.h"

#include <QHash>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace dbaccess::sqlite {

class SqliteConnection : public EngineConnection, public std::enable_shared_from_this<SqliteConnection> {
public:
    struct Options {
        QString user = QStringLiteral("TARVO");
        int busyTimeoutMs = 5000;
        bool create = false; // create the file when missing
    };

    static std::shared_ptr<SqliteConnection> open(const QString& path, const Options& options);
    static std::shared_ptr<SqliteConnection> open(const QString& path) { return open(path, Options{}); }
    // Works on the host's connection; the host keeps ownership and closes it. Adopting a
    // connection this engine already serves returns that same connection.
    static std::shared_ptr<SqliteConnection> adopt(sqlite3* db,
                                                   const QString& user = QStringLiteral("TARVO"));
    ~SqliteConnection() override;

    QString engineName() const override { return QStringLiteral("SQLITE"); }
    std::unique_ptr<EngineStatement> prepare(const QString& oracleSql) override;
    void begin() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;
    void* nativeHandle() const override { return db_; }
    // PRAGMA data_version of the main database: it changes when another connection
    // (of this process or another) commits to the file. SQLite has no notices: listening
    // does nothing and none arrive.
    std::int64_t dataVersion() override;
    // Why the file is open read-only (its folder is not writable), or empty.
    const QString& readOnlyReason() const { return readOnlyReason_; }
    sqlite3* db() const { return db_; }

    ConnectionState& state() { return *state_; }
    // Statement texts translated so far (each text once; see translationCount()).
    int translationCount() const { return translations_; }
    // Reads the catalog again and forgets cached translations (after DDL).
    void refreshCatalog();
    // Registers the stored routines and creates the session-private objects again.
    void loadSessionObjects();

    // Raises DatabaseError with the engine's message.
    [[noreturn]] void raise(int rc) const;

    // The translation of a statement text, from the cache when it was translated before.
    std::shared_ptr<const Translation> translation(const QString& oracleSql);
    // What the dialect knows of this database (read on first use).
    const Catalog& catalog();
    // Runs SQLite's own text (no translation), for setting up the connection.
    void execNative(const QString& sql);

    struct Routine;
    // How many stored routines are running inside one another right now.
    int& routineNesting() { return routineNesting_; }
    // The compiled statements kept for the next statement of the same text; none on a
    // connection the host owns, whose close must never find one of ours open.
    SqliteStatementCache* keptStatements() { return owned_ ? &kept_ : nullptr; }

private:
    SqliteConnection(sqlite3* db, bool owned, const QString& user);
    void setUp();
    void registerRoutines();

    sqlite3* db_;
    bool owned_;
    bool keepRoutineStatements_ = true;
    std::unique_ptr<ConnectionState> state_;
    std::optional<Catalog> catalog_;
    QHash<QString, std::shared_ptr<const Translation>> cache_;
    std::vector<std::unique_ptr<Routine>> routines_;
    int translations_ = 0;
    QString readOnlyReason_;
    int routineNesting_ = 0;
    SqliteStatementCache kept_;
};

// Registers "SQLITE" with the engine registry: "SERVER NAME" is the file, "USER NAME" the user.
void registerSqliteEngine();

} // namespace dbaccess::sqlite
