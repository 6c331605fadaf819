#pragma once
// The PostgreSQL engine: a server shared by a plant's workstations. Opens a connection
// from a libpq connection string or adopts a host's PGconn without opening a second one.
// Every connection gets the session settings Oracle's rules need (search path with the
// Oracle functions first, day-month-year dates, a lock wait limit) and its own
// session-private tables (listed in ora.session_object).
#include "../Engine.h"
#include "../oracle/OracleDialect.h"
#include "PostgresResult.h"
#include "PostgresStatementCache.h"

#include <QHash>
#include <memory>
#include <optional>

namespace dbaccess::postgres {

class PostgresConnection : public EngineConnection, public std::enable_shared_from_this<PostgresConnection> {
public:
    struct Options {
        QString user;     // overrides the connection string's user when set
        QString password; // overrides its password when set; never logged or shown
        int lockTimeoutMs = 5000;
    };

    static std::shared_ptr<PostgresConnection> open(const QString& conninfo, const Options& options);
    static std::shared_ptr<PostgresConnection> open(const QString& conninfo) {
        return open(conninfo, Options{});
    }
    // Works on the host's connection; the host keeps ownership and closes it. Adopting a
    // connection this engine already serves returns that same connection.
    static std::shared_ptr<PostgresConnection> adopt(PGconn* conn);
    ~PostgresConnection() override;
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    QString engineName() const override { return QStringLiteral("POSTGRES"); }
    std::unique_ptr<EngineStatement> prepare(const QString& oracleSql) override;
    void begin() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;
    void* nativeHandle() const override { return conn_; }
    PGconn* conn() const { return conn_; }

    // LISTEN and UNLISTEN with the channel quoted as a name; the server's notices as libpq
    // received them, read without waiting.
    void listen(const QString& channel) override;
    void unlisten(const QString& channel) override;
    std::vector<EngineNotification> takeNotifications() override;

    // Runs the server's own text (no translation).
    Result execNative(const QString& sql);
    // The translation of a statement text, from the cache when it was translated before.
    std::shared_ptr<const oracle::Translation> translation(const QString& oracleSql);
    int translationCount() const { return translations_; }
    // Reads the catalog again and forgets cached translations (after DDL).
    void refreshCatalog();
    // Creates the session-private tables again (after the schema was installed).
    void loadSessionObjects();
    // Raises when the connection to the server is gone.
    void checkAlive() const;
    // A name for a new prepared statement of this session.
    QByteArray nextStatementName() { return "ora_" + QByteArray::number(++statements_); }
    // The prepared statements no statement uses now, kept for the next one of the same text.
    PostgresStatementCache& preparedStatements() { return prepared_; }
    // Deallocates prepared statements, when the session can take it now (not in a failed
    // transaction, whose end leaves them to the session's end).
    void deallocate(const std::vector<QByteArray>& names);
    // The session's prepared statements are gone (DISCARD, DEALLOCATE ALL): forgets them.
    void forgetPrepared();

private:
    PostgresConnection(PGconn* conn, bool owned);
    void setUp(int lockTimeoutMs);
    QString quotedName(const QString& name) const;
    const oracle::Catalog& catalog();

    PGconn* conn_;
    bool owned_;
    std::optional<oracle::Catalog> catalog_;
    QHash<QString, std::shared_ptr<const oracle::Translation>> cache_;
    int translations_ = 0;
    qint64 statements_ = 0;
    PostgresStatementCache prepared_;
};

// Registers "POSTGRES" with the engine registry: "SERVER NAME" is the connection string,
// "USER NAME" and "PASSWORD" the login.
void registerPostgresEngine();

// The SET statements that fix every session setting that changes what a statement means
// or returns, but the time zone (a connection takes the plant's; an installation, the
// zone of the one who installs it).
QString pinnedSettingsSql();

// True when the text names a PostgreSQL database (a connection string or URI) rather
// than a file.
bool isConnectionString(const QString& text);
// The connection string with its settings as key=value pairs, the password left out: what
// may be shown or stored. An unreadable string gives an empty text.
QString withoutPassword(const QString& conninfo);

} // namespace dbaccess::postgres
