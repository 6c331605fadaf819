#include "PostgresConnection.h"

#include "../DatabaseError.h"
#include "../FormatSettings.h"
#include "PostgresDialect.h"
#include "PostgresFunctions.h"
#include "PostgresStatement.h"

#include <vector>

namespace dbaccess::postgres {

namespace {

// The connections this engine has set up, by native handle, so adopting one of them
// again gives the same connection (and its state) rather than a second wrapper.
QHash<PGconn*, std::weak_ptr<PostgresConnection>>& liveConnections() {
    static QHash<PGconn*, std::weak_ptr<PostgresConnection>> live;
    return live;
}

// Said in the language of the user's screens: the database cannot word it any more.
DatabaseError connectionGone() {
    QString message;
    switch (formatSettings().language) {
    case 1:
        message =
            QStringLiteral("A conexão com o servidor do banco de dados foi perdida. Feche a tela e abra-a "
                           "novamente; se o erro continuar, verifique a rede e o servidor.");
        break;
    case 2:
        message =
            QStringLiteral("Se perdió la conexión con el servidor de la base de datos. Cierre la pantalla y "
                           "ábrala de nuevo; si el error continúa, verifique la red y el servidor.");
        break;
    default:
        message =
            QStringLiteral("The connection to the database server was lost. Close the screen and open it "
                           "again; if it goes on, check the network and the server.");
    }
    return DatabaseError(message, 0, QStringLiteral("08006"));
}

} // namespace

bool isConnectionString(const QString& text) {
    // What libpq itself reads as a connection string (keyword=value pairs in any order, or a
    // postgresql:// URI) is a server; anything else is a file path.
    if (text.trimmed().isEmpty()) return false;
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(text.toUtf8().constData(), &error);
    PQfreemem(error);
    if (!options) return false;
    PQconninfoFree(options);
    return true;
}

QString pinnedSettingsSql() {
    return QStringLiteral(
        "SET search_path = \"$user\", ora, oracle, pg_catalog, public; SET standard_conforming_strings = on; "
        "SET datestyle = 'ISO, DMY'; SET intervalstyle = 'postgres'; "
        "SET extra_float_digits = 1; SET bytea_output = 'hex'; SET client_encoding = 'UTF8'; "
        "SET default_transaction_isolation = 'read committed'; SET default_transaction_read_only = off; "
        "SET transform_null_equals = off; SET array_nulls = on; SET lc_numeric = 'C'; "
        "SET lc_monetary = 'C'; SET lc_time = 'C'; SET row_security = on");
}

QString withoutPassword(const QString& conninfo) {
    PQconninfoOption* options = PQconninfoParse(conninfo.toUtf8().constData(), nullptr);
    if (!options) return QString();
    QStringList pairs;
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val || !*o->val || QByteArray(o->keyword) == "password") continue;
        QString value = QString::fromUtf8(o->val);
        value.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
        pairs << QStringLiteral("%1='%2'").arg(QString::fromUtf8(o->keyword), value);
    }
    PQconninfoFree(options);
    return pairs.join(u' ');
}

PostgresConnection::PostgresConnection(PGconn* conn, bool owned) : conn_(conn), owned_(owned) {}

std::shared_ptr<PostgresConnection> PostgresConnection::open(const QString& conninfo,
                                                             const Options& options) {
    std::vector<QByteArray> keys{"dbname", "client_encoding", "application_name"};
    std::vector<QByteArray> values{conninfo.toUtf8(), "UTF8", "lotes"};
    if (!options.user.isEmpty()) {
        // Oracle's user names are upper case; PostgreSQL's roles made without quotes are lower case.
        keys.emplace_back("user");
        values.push_back(
            (options.user == options.user.toUpper() ? options.user.toLower() : options.user).toUtf8());
    }
    if (!options.password.isEmpty()) {
        keys.emplace_back("password");
        values.push_back(options.password.toUtf8());
    }
    std::vector<const char*> keyPointers, valuePointers;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        keyPointers.push_back(keys[i].constData());
        valuePointers.push_back(values[i].constData());
    }
    keyPointers.push_back(nullptr);
    valuePointers.push_back(nullptr);
    // The password leaves memory with the connection string, whether or not the server let us in.
    struct Wipe {
        std::vector<QByteArray>& values;
        ~Wipe() {
            for (QByteArray& v : values)
                v.fill('\0');
        }
    } wipe{values};
    PGconn* conn = connectBare(keyPointers.data(), valuePointers.data(), true).release();
    std::shared_ptr<PostgresConnection> connection(new PostgresConnection(conn, true));
    connection->setUp(options.lockTimeoutMs);
    liveConnections().insert(conn, connection);
    return connection;
}

std::shared_ptr<PostgresConnection> PostgresConnection::adopt(PGconn* conn) {
    if (!conn || PQstatus(conn) != CONNECTION_OK) throw connectionGone();
    if (auto known = liveConnections().value(conn).lock()) return known;
    std::shared_ptr<PostgresConnection> connection(new PostgresConnection(conn, false));
    connection->setUp(Options{}.lockTimeoutMs);
    liveConnections().insert(conn, connection);
    return connection;
}

PostgresConnection::~PostgresConnection() {
    liveConnections().remove(conn_);
    // The host's session goes on after ours: it keeps none of our prepared statements.
    if (!owned_) deallocate(prepared_.clear());
    if (owned_) PQfinish(conn_);
}

void PostgresConnection::setUp(int lockTimeoutMs) {
    // Every setting that changes what a statement means or returns is set here, over
    // whatever the connection string, PGOPTIONS or a role's or database's defaults chose.
    // A name without schema is the user's own object first, as on Oracle (user TARVO,
    // schema tarvo), and the module's functions come before the built-ins (ora, then
    // orafce's oracle); dates are read day first as the session's Oracle date format says,
    // notices stay quiet, and a row another workstation holds is waited for as long as
    // SQLite's busy timeout. The screens' short statements would pay more for compiling them
    // to machine code (JIT) than the compiled code saves.
    const Result clock =
        execNative(pinnedSettingsSql() +
                   QStringLiteral("; SET TimeZone = 'UTC'; SET client_min_messages = warning; SET jit = off; "
                                  "SET lock_timeout = %1; "
                                  "SELECT to_regclass('ora.server_clock') IS NOT NULL")
                       .arg(lockTimeoutMs));
    // The session's time zone is the plant's, as SYSDATE reads it.
    if (clock.text(0, 0) == u't')
        execNative(QStringLiteral("SELECT set_config('TimeZone', time_zone, false) FROM ora.server_clock"));
    loadSessionObjects();
}

void PostgresConnection::loadSessionObjects() {
    checkAlive();
    createSessionObjects(conn_);
    refreshCatalog();
}

const oracle::Catalog& PostgresConnection::catalog() {
    if (!catalog_) catalog_ = readCatalog(conn_);
    return *catalog_;
}

void PostgresConnection::refreshCatalog() {
    catalog_.reset();
    cache_.clear();
    // A changed table may change what a kept statement returns: each is prepared again.
    deallocate(prepared_.clear());
    prepared_.nextGeneration(false);
}

void PostgresConnection::deallocate(const std::vector<QByteArray>& names) {
    if (names.empty() || PQstatus(conn_) != CONNECTION_OK || PQtransactionStatus(conn_) == PQTRANS_INERROR)
        return;
    QByteArray sql;
    for (const QByteArray& name : names)
        sql += "DEALLOCATE " + name + ';';
    PQclear(PQexec(conn_, sql.constData()));
}

void PostgresConnection::forgetPrepared() {
    prepared_.clear();
    prepared_.nextGeneration(true);
}

std::shared_ptr<const oracle::Translation> PostgresConnection::translation(const QString& oracleSql) {
    const auto it = cache_.constFind(oracleSql);
    if (it != cache_.constEnd()) return *it;
    auto t = std::make_shared<const oracle::Translation>(
        oracle::translate(oracleSql, catalog(), postgresTarget()));
    ++translations_;
    // A role's password is not kept in memory longer than its one statement.
    if (!t->holdsSecret) cache_.insert(oracleSql, t);
    return t;
}

std::unique_ptr<EngineStatement> PostgresConnection::prepare(const QString& oracleSql) {
    checkAlive();
    return std::make_unique<PostgresStatement>(*this, shared_from_this(), translation(oracleSql));
}

Result PostgresConnection::execNative(const QString& sql) {
    checkAlive();
    // DISCARD ALL and DEALLOCATE drop the session's prepared statements.
    if (sql.contains(QLatin1String("discard"), Qt::CaseInsensitive) ||
        sql.contains(QLatin1String("deallocate"), Qt::CaseInsensitive)) {
        struct Forget {
            PostgresConnection& c;
            ~Forget() { c.forgetPrepared(); }
        } forget{*this};
        return exec(conn_, sql);
    }
    return exec(conn_, sql);
}

void PostgresConnection::checkAlive() const {
    if (PQstatus(conn_) == CONNECTION_BAD) throw connectionGone();
}

void PostgresConnection::begin() {
    execNative(QStringLiteral("BEGIN"));
}

void PostgresConnection::commit() {
    execNative(QStringLiteral("COMMIT"));
}

void PostgresConnection::rollback() {
    if (inTransaction()) execNative(QStringLiteral("ROLLBACK"));
}

QString PostgresConnection::quotedName(const QString& name) const {
    const QByteArray utf8 = name.toUtf8();
    const std::unique_ptr<char, void (*)(void*)> quoted(
        PQescapeIdentifier(conn_, utf8.constData(), std::size_t(utf8.size())), PQfreemem);
    if (!quoted) throw errorOf(conn_, nullptr);
    return QString::fromUtf8(quoted.get());
}

void PostgresConnection::listen(const QString& channel) {
    checkAlive();
    execNative(QStringLiteral("LISTEN ") + quotedName(channel));
}

void PostgresConnection::unlisten(const QString& channel) {
    // Called on the way out: a connection that is gone listens to nothing any more.
    if (PQstatus(conn_) != CONNECTION_OK) return;
    try {
        execNative(QStringLiteral("UNLISTEN ") + quotedName(channel));
    } catch (const DatabaseError&) {
        if (PQstatus(conn_) != CONNECTION_OK) return;
        throw;
    }
}

std::vector<EngineNotification> PostgresConnection::takeNotifications() {
    checkAlive();
    // Reads what the server has sent so far without waiting; an idle connection has nothing
    // to read and stays as it is.
    if (PQconsumeInput(conn_) == 0) throw errorOf(conn_, nullptr);
    std::vector<EngineNotification> arrived;
    for (;;) {
        const std::unique_ptr<PGnotify, void (*)(void*)> notice(PQnotifies(conn_), PQfreemem);
        if (!notice) break;
        arrived.push_back({QString::fromUtf8(notice->relname), QString::fromUtf8(notice->extra)});
    }
    return arrived;
}

bool PostgresConnection::inTransaction() const {
    const PGTransactionStatusType status = PQtransactionStatus(conn_);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

void registerPostgresEngine() {
    registerEngine(
        QStringLiteral("POSTGRES"), [](const ParameterLookup& param) -> std::shared_ptr<EngineConnection> {
            const QString conninfo = param(QStringLiteral("SERVER NAME"));
            if (conninfo.isEmpty())
                throw DatabaseError(QStringLiteral("No connection string given (parameter SERVER NAME)"));
            PostgresConnection::Options options;
            options.user = param(QStringLiteral("USER NAME"));
            options.password = param(QStringLiteral("PASSWORD"));
            return PostgresConnection::open(conninfo, options);
        });
}

} // namespace dbaccess::postgres
