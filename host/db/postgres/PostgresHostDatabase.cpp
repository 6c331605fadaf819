/*
 * Builds and maintains the PostgreSQL form of the host database, using a SQLite database in memory
 * as the model for its tables, rows, views and indexes. installHostDatabase creates everything in
 * one transaction on a given connection. createDemoDatabase calls it either on a new database
 * under a temporary name or on an existing one, while upgradeDatabase adds later parts to a schema
 * already there and loadDemoRows exchanges the rows alone. Each of these paths pins the session
 * settings before its transaction begins, so the settings outlast a rollback.
 */
#include "PostgresHostDatabase.h"

#include "../HostSchema.h"
#include "../SqliteRaw.h"
#include "PostgresHostSchema.h"
#include "platform/db/oracle/OracleDialect.h"
#include "platform/db/postgres/PostgresConnection.h"
#include "platform/db/postgres/PostgresDateTime.h"
#include "platform/db/postgres/PostgresFunctions.h"
#include "platform/db/postgres/PostgresResult.h"

#include <QCoreApplication>
#include <QLocale>
#include <libpq-fe.h>
#include <memory>
#include <stdexcept>

namespace hostdb::postgres {

using dbaccess::postgres::connectBare;
using dbaccess::postgres::Result;

namespace {

constexpr auto run = dbaccess::postgres::exec;

// The SQLite host database the PostgreSQL one is read off: schema and fixed rows, and the
// demo rows when asked.
struct SqliteSource {
    sqlite3* db = nullptr;
    explicit SqliteSource(const DemoOptions* demo) {
        if (sqlite3_open(":memory:", &db) != SQLITE_OK)
            throw std::runtime_error("Cannot open a database in memory");
        // The schema must come first, because the demo rows go into its tables. With a null demo
        // the source holds only what installSchema puts there.
        hostdb::installSchema(db);
        if (demo) hostdb::loadDemoData(db, *demo);
    }
    ~SqliteSource() { sqlite3_close(db); }
    SqliteSource(const SqliteSource&) = delete;
    SqliteSource& operator=(const SqliteSource&) = delete;
};

// One value in COPY's text form.
void appendCopyValue(QByteArray& line, sqlite3_stmt* st, int column, bool isDate, bool isBlob) {
    // The case is chosen by each value's own storage type, since SQLite may store different types
    // in one column. A DATE column has numeric affinity, so midnight, 2.0, is kept as the integer
    // 2 while noon stays 2.5; both cases must therefore handle dates.
    switch (sqlite3_column_type(st, column)) {
    case SQLITE_NULL:
        // COPY reads this as NULL, whereas an empty field would be an empty string.
        line += "\\N";
        return;
    case SQLITE_INTEGER:
        if (isDate)
            line += dbaccess::postgres::timestampText(double(sqlite3_column_int64(st, column)));
        else
            line += QByteArray::number(qlonglong(sqlite3_column_int64(st, column)));
        return;
    case SQLITE_FLOAT: {
        const double value = sqlite3_column_double(st, column);
        // The shortest form that reads back as the same double keeps 0.1 as 0.1, without digits
        // from its binary form.
        line += isDate ? dbaccess::postgres::timestampText(value)
                       : QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
        return;
    }
    case SQLITE_BLOB: {
        const QByteArray bytes(static_cast<const char*>(sqlite3_column_blob(st, column)),
                               sqlite3_column_bytes(st, column));
        // The literal yields two backslashes and an x. COPY removes one of them, and bytea then
        // reads its hex form: the bytes 4F 4B are sent as \\x4f4b and arrive as \x4f4b.
        line += "\\\\x" + bytes.toHex();
        return;
    }
    default: {
        const QByteArray text(reinterpret_cast<const char*>(sqlite3_column_text(st, column)),
                              sqlite3_column_bytes(st, column));
        // Text found in a binary column is sent as its bytes, because plain text could be taken
        // for bytea escapes.
        if (isBlob) {
            line += "\\\\x" + text.toHex();
            return;
        }
        // A tab ends a field, a line break ends a row and a backslash starts an escape in COPY's
        // text form. Left raw, a tab inside a value would shift the columns after it.
        for (char c : text) {
            switch (c) {
            case '\\':
                line += "\\\\";
                break;
            case '\t':
                line += "\\t";
                break;
            case '\n':
                line += "\\n";
                break;
            case '\r':
                line += "\\r";
                break;
            default:
                line += c;
            }
        }
    }
    }
}

// Streams one table from SQLite into the server with COPY. The column list sent to the server
// comes from table.columns but the rows from SELECT *, so that list and the date and blob flags
// must keep the column order of the SQLite table.
void copyRows(PGconn* conn, sqlite3* source, const detail::SqliteTable& table) {
    PGresult* start = PQexec(conn, QStringLiteral("COPY %1.%2 (%3) FROM STDIN")
                                       .arg(table.schema, table.name, table.columns.join(u','))
                                       .toUtf8()
                                       .constData());
    if (PQresultStatus(start) == PGRES_COPY_IN)
        PQclear(start);
    else
        Result(conn, start); // raises with the server's reason
    QByteArray buffer;
    auto flush = [&] {
        // The buffer may be cut into messages at will, as COPY does not need them to end at a row.
        if (!buffer.isEmpty() && PQputCopyData(conn, buffer.constData(), int(buffer.size())) != 1)
            throw dbaccess::postgres::errorOf(conn, nullptr);
        buffer.clear();
    };
    hostdb::raw::Statement select(
        source, QStringLiteral("SELECT * FROM %1").arg(table.sqliteName).toUtf8().constData());
    const int n = int(table.columns.size());
    while (select.step()) {
        for (int c = 0; c < n; ++c) {
            if (c) buffer += '\t';
            appendCopyValue(buffer, select.get(), c, table.dateColumn[std::size_t(c)],
                            table.blobColumn[std::size_t(c)]);
        }
        buffer += '\n';
        // Checked after a whole row, so the buffer can pass 1048576 bytes by up to one row;
        // sending in parts keeps a large table out of memory.
        if (buffer.size() > (1 << 20)) flush();
    }
    flush();
    // The null message ends the COPY normally; a text here would make the server abandon it.
    if (PQputCopyEnd(conn, nullptr) != 1) throw dbaccess::postgres::errorOf(conn, nullptr);
    // Errors in the rows, such as a value that does not fit or a broken constraint, are reported
    // with this final result.
    Result(conn, PQgetResult(conn));
}

// Every row of the SQLite host database, and the server's own error-message patterns.
void copyAllRows(PGconn* conn, sqlite3* source, const std::vector<detail::SqliteTable>& tables) {
    for (const detail::SqliteTable& table : tables)
        copyRows(conn, source, table);
    run(conn, detail::serverErrorMessagesSql());
}

// What statements mean is the same whatever the owner's connection chose; the time zone
// stays the owner's, which a new database takes as the plant's.
void pinSession(PGconn* conn) {
    // The ora and oracle schemas stand before pg_catalog, so their functions win over built-in
    // ones with the same signature. The path may name schemas that do not exist yet; they count
    // once they are created.
    run(conn, dbaccess::postgres::pinnedSettingsSql() +
                  QStringLiteral("; SET client_min_messages = warning; "
                                 "SET search_path = ora, oracle, pg_catalog, public"));
}

// The login roles of the demo users and the role that holds the rights on the host's tables.
void createRoles(PGconn* conn) {
    // Roles belong to the whole server, not to one database, so they may remain from another
    // installation. CREATE ROLE has no IF NOT EXISTS, hence the lookups in pg_roles; granting a
    // membership again is harmless.
    run(conn, QStringLiteral(R"SQL(
DO $$
DECLARE
  r text;
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'tarvo_user') THEN
    CREATE ROLE tarvo_user NOLOGIN;
  END IF;
  FOREACH r IN ARRAY ARRAY['tarvo', 'operador', 'supervisor'] LOOP
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = r) THEN
      EXECUTE format('CREATE ROLE %I LOGIN', r);
    END IF;
    EXECUTE format('GRANT tarvo_user TO %I', r);
  END LOOP;
END $$;
)SQL"));
}

} // namespace

// The ora schema is not listed here: installHostDatabase does not create it along with these, and
// createDemoDatabase adds it for its own check and drop.
QStringList hostSchemas() {
    return {QStringLiteral("tarvo"),     QStringLiteral("tarvo_fis"), QStringLiteral("tarvo_mat"),
            QStringLiteral("tarvo_pec"), QStringLiteral("tarvo_ven"), QStringLiteral("tarvo_pcp"),
            QStringLiteral("sys")};
}

// Oracle folds unquoted names to upper case and PostgreSQL to lower case. An all-upper name is
// thus lowered, OPERADOR to operador, while a mixed one such as Operador counts as quoted and
// stays. Digits and underscores do not affect the test.
QString loginOf(const QString& oracleUser) {
    return oracleUser == oracleUser.toUpper() ? oracleUser.toLower() : oracleUser;
}

// Nothing here rolls back. After an exception the transaction stays open until the caller closes
// the connection, and the server then undoes it, including the roles.
void installHostDatabase(PGconn* conn, const DemoOptions* demo, const QString& firstInTransaction) {
    // Built before BEGIN, so a failure while preparing the source does not touch the server.
    const SqliteSource source(demo);
    const std::vector<detail::SqliteTable> tables = detail::hostTables(source.db);
    pinSession(conn);
    run(conn, QStringLiteral("BEGIN"));
    // createDemoDatabase passes the drop of the old schemas here; it must run before the CREATE
    // SCHEMA statements, which fail on a name still in use.
    if (!firstInTransaction.isEmpty()) run(conn, firstInTransaction);
    dbaccess::postgres::installOracleFunctions(conn);
    run(conn, QStringLiteral("CREATE EXTENSION IF NOT EXISTS dblink SCHEMA public"));
    createRoles(conn);
    for (const QString& schema : hostSchemas())
        run(conn, QStringLiteral("CREATE SCHEMA %1").arg(schema));
    for (const detail::SqliteTable& table : tables)
        run(conn, table.ddl);
    run(conn, detail::sessionObjectsSql());
    // The session objects of this connection, which the routines and views name.
    dbaccess::postgres::createSessionObjects(conn);
    // The rows go in before the indexes, so each index is built once over a full table and not
    // updated row by row.
    copyAllRows(conn, source.db, tables);
    for (const QString& ddl : detail::viewsAndIndexes(source.db))
        run(conn, ddl);
    run(conn, detail::routinesSql());
    run(conn, detail::onlineAccountingSql());
    run(conn, detail::lotHistorySql());
    run(conn, detail::lotChangeFeedSql());
    run(conn, detail::privilegesSql());
    run(conn, QStringLiteral("COMMIT"));
    // Freshly loaded tables have no planner statistics yet. This runs after the commit, so a
    // failure here leaves the installed database in place.
    run(conn, QStringLiteral("ANALYZE"));
}

// Returns true when the upgrade steps were run and false when the database already had them all.
// An exception before the commit leaves the schema unchanged.
bool upgradeDatabase(const QString& conninfo) {
    const auto conn = connectBare(conninfo);
    pinSession(conn.get());
    // to_regclass gives NULL for an unknown name instead of an error, so a database without the
    // lot table is recognized before anything is written.
    if (Result(conn.get(), PQexec(conn.get(), "SELECT to_regclass('tarvo_pcp.lote_separacao') IS NULL"))
            .text(0, 0) == QLatin1String("t"))
        throw std::runtime_error("The database holds no host schema (no lot table); it is kept as it is.");
    const auto has = [&conn](const QString& query) {
        return run(conn.get(), query).text(0, 0) == QLatin1String("t");
    };
    // One upgrade at a time: another waits here, then finds the database up to date.
    run(conn.get(),
        QStringLiteral("BEGIN; SELECT pg_advisory_xact_lock(hashtext('lotes-db create --upgrade'))"));
    // These checks must follow the lock; made earlier, they could miss an upgrade that finished
    // during the wait. One missing part causes all the steps below to run, so each step must cope
    // with objects that already exist. The lock ends with the transaction.
    if (has(detail::hasLotHistorySql()) && has(detail::hasLotChangeFeedSql()) &&
        has(QStringLiteral("SELECT to_regclass('ora.server_clock') IS NOT NULL")) &&
        has(detail::hasPrivilegesSql()) &&
        has(QStringLiteral("SELECT to_regclass('tarvo_pcp.ix_pre_etiqueta_lote_amostra') IS NOT NULL"))) {
        // The planner's statistics are brought up to date even when nothing else is to do.
        run(conn.get(), QStringLiteral("COMMIT; ANALYZE"));
        return false;
    }
    dbaccess::postgres::installOracleFunctions(conn.get());
    // CREATE INDEX CONCURRENTLY is not allowed in a transaction block, so writers to the pre-label
    // table wait until the commit.
    run(conn.get(), QStringLiteral("CREATE INDEX IF NOT EXISTS ix_pre_etiqueta_lote_amostra "
                                   "ON tarvo_pcp.pre_etiqueta (id_lote_separacao, amostra)"));
    run(conn.get(), detail::lotHistorySql());
    run(conn.get(), detail::lotChangeFeedSql());
    run(conn.get(), detail::privilegesSql());
    run(conn.get(), QStringLiteral("COMMIT; ANALYZE"));
    return true;
}

// Replaces the rows of every host table with the demo set. The schema must already be there, since
// nothing is created here.
void loadDemoRows(const QString& conninfo, const DemoOptions& options) {
    const auto target = connectBare(conninfo);
    // Generated before the transaction, so the tables are not locked during that work.
    const SqliteSource source(&options);
    const std::vector<detail::SqliteTable> tables = detail::hostTables(source.db);
    QStringList names;
    for (const detail::SqliteTable& table : tables)
        names << table.schema + u'.' + table.name;
    pinSession(target.get());
    // One TRUNCATE for all tables also works when they reference each other. Its exclusive locks
    // last until the commit, so other sessions wait, and a failed copy brings the old rows back.
    run(target.get(), QStringLiteral("BEGIN; TRUNCATE %1").arg(names.join(u',')));
    copyAllRows(target.get(), source.db, tables);
    run(target.get(), QStringLiteral("COMMIT; ANALYZE"));
}

namespace {

// The database a connection string names, as libpq reads it.
QByteArray databaseNamed(const QString& conninfo) {
    const QByteArray info = conninfo.toUtf8();
    // Accepts both the keyword form and the URI form. Malformed input gives null, which the loop
    // and the free accept, and the name is then empty.
    PQconninfoOption* parsed = PQconninfoParse(info.constData(), nullptr);
    QByteArray name;
    // The array ends with an entry whose keyword is null, and an option that was not set has a
    // null value.
    for (PQconninfoOption* o = parsed; o && o->keyword; ++o)
        if (QByteArray(o->keyword) == "dbname" && o->val) name = o->val;
    PQconninfoFree(parsed);
    return name;
}

// A connection to the server of the connection string, on another database of it.
dbaccess::postgres::BareConnection connectTo(const QString& conninfo, const QByteArray& database) {
    const QByteArray info = conninfo.toUtf8();
    // With expansion on, libpq unfolds the first dbname as a connection string and lets the later
    // one override the database in it. "host=db dbname=lotes" with "postgres" thus reaches the
    // database postgres on the host db.
    const char* keys[] = {"dbname", "dbname", nullptr};
    const char* values[] = {info.constData(), database.constData(), nullptr};
    return connectBare(keys, values, true);
}

QString quotedIdentifier(PGconn* conn, const QByteArray& name) {
    // CREATE, ALTER and DROP DATABASE take no parameters, so the name goes into the text quoted,
    // with inner quotes doubled: a"b becomes "a""b". The result belongs to libpq and is released
    // with PQfreemem.
    char* quoted = PQescapeIdentifier(conn, name.constData(), std::size_t(name.size()));
    if (!quoted) throw std::runtime_error(PQerrorMessage(conn));
    const QString identifier = QString::fromUtf8(quoted);
    PQfreemem(quoted);
    return identifier;
}

bool databaseExists(PGconn* maintenance, const QByteArray& name) {
    const char* values[] = {name.constData()};
    const Result found(maintenance,
                       PQexecParams(maintenance, "SELECT count(*) FROM pg_database WHERE datname = $1", 1,
                                    nullptr, values, nullptr, nullptr, 0));
    return found.text(0, 0) != QLatin1String("0");
}

// Drops the database being built when the creation fails; a database it has renamed into
// place is kept.
class PartialDatabase {
public:
    PartialDatabase(PGconn* maintenance, QString identifier)
        : maintenance_(maintenance), identifier_(std::move(identifier)) {}
    // Uses PQexec directly and drops its result, because an exception thrown while another unwinds
    // would end the program. FORCE closes connections still open on the database.
    ~PartialDatabase() {
        if (maintenance_ == nullptr) return;
        // The creation's own error is the one reported.
        PQclear(PQexec(
            maintenance_,
            QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(identifier_).toUtf8().constData()));
    }
    PartialDatabase(const PartialDatabase&) = delete;
    PartialDatabase& operator=(const PartialDatabase&) = delete;
    void keep() { maintenance_ = nullptr; }

private:
    // Borrowed, so the connection must outlive this object; null means the database is to be kept.
    PGconn* maintenance_;
    QString identifier_;
};

} // namespace

// The database lotes and process 4711 give .lotes.4711.part. The name depends only on the two
// arguments, so dropPartialDatabase can work it out again later.
QByteArray partialDatabaseName(const QString& conninfo, qint64 processId) {
    // Cut to fit the server's 63 bytes of a name, never inside a character.
    QString name = QString::fromUtf8(databaseNamed(conninfo));
    const QString tail = QStringLiteral(".%1.part").arg(processId);
    // The limit counts UTF-8 bytes, not characters. With process 4711 the first dot takes 1 byte
    // and the tail 10, which leaves 52 for the database name.
    while ((QLatin1Char('.') + name + tail).toUtf8().size() > 63)
        name.chop(1);
    return (QLatin1Char('.') + name + tail).toUtf8();
}

// Removes what PartialDatabase cannot when the creating process ends without running its
// destructors. processId is that process's number; false means there was nothing to drop.
bool dropPartialDatabase(const QString& conninfo, qint64 processId) {
    // A session cannot drop the database it is connected to, hence the maintenance database.
    const auto maintenance = connectTo(conninfo, "postgres");
    const QByteArray name = partialDatabaseName(conninfo, processId);
    if (!databaseExists(maintenance.get(), name)) return false;
    run(maintenance.get(), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)")
                               .arg(quotedIdentifier(maintenance.get(), name)));
    return true;
}

void createDemoDatabase(const QString& conninfo, const DemoOptions& options, bool overwrite) {
    dbaccess::postgres::BareConnection target(nullptr, PQfinish);
    try {
        target = connectBare(conninfo);
    } catch (const dbaccess::DatabaseError& e) {
        // Only a missing database leads to the creation below. Other failures, such as a wrong
        // password, are passed on with the server's text.
        if (!e.message().contains(QLatin1String("does not exist")) ||
            !e.message().contains(QLatin1String("database")))
            throw std::runtime_error(e.message().toStdString());
        // A database that does not exist yet is built under a name of its own, from the
        // server's maintenance database, and takes its name only once whole: a failed or
        // cancelled creation leaves no empty database behind.
        const auto maintenance = connectTo(conninfo, "postgres");
        const QByteArray building = partialDatabaseName(conninfo, QCoreApplication::applicationPid());
        const QString buildingId = quotedIdentifier(maintenance.get(), building);
        const QString finalId = quotedIdentifier(maintenance.get(), databaseNamed(conninfo));
        // template0 allows an encoding other than that of template1. CREATE DATABASE cannot run in
        // a transaction block, so cleaning up falls to the guard below.
        run(maintenance.get(),
            QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(buildingId));
        // Made only after CREATE DATABASE succeeded, so a clash with an existing name does not
        // drop that database. It is declared after the maintenance connection and therefore
        // destroyed before it.
        PartialDatabase partial(maintenance.get(), buildingId);
        {
            const auto conn = connectTo(conninfo, building);
            installHostDatabase(conn.get(), &options);
        }
        // Renaming needs the database free of connections: the one that built it is closed.
        run(maintenance.get(), QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(buildingId, finalId));
        partial.keep();
        return;
    }
    PGconn* conn = target.get();
    // The schemas the host database has, checked and (when forced) dropped alike.
    QStringList schemas = hostSchemas();
    schemas << QStringLiteral("ora");
    // A single schema of these names is enough for the database to count as occupied, even if the
    // rest are missing.
    const Result existing =
        run(conn, QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname IN ('%1')")
                      .arg(schemas.join(QStringLiteral("', '"))));
    const QString database = QString::fromUtf8(PQdb(conn));
    QString replacing;
    if (existing.text(0, 0) != QLatin1String("0")) {
        if (!overwrite)
            throw std::runtime_error(
                QStringLiteral("The database %1 already holds the host schema; it is kept as it "
                               "is.")
                    .arg(database)
                    .toStdString());
        // Counts the sessions on this database other than our own; their locks could block the
        // drop.
        const Result others =
            run(conn, QStringLiteral("SELECT count(*) FROM pg_stat_activity "
                                     "WHERE datname = current_database() AND pid <> pg_backend_pid()"));
        if (others.text(0, 0) != QLatin1String("0"))
            throw std::runtime_error(
                QStringLiteral("The database %1 is in use by %2 other connection(s); it is kept "
                               "as it is. Close the programs that use it and try again.")
                    .arg(database, others.text(0, 0))
                    .toStdString());
        run(conn, QStringLiteral("SET client_min_messages = warning"));
        // Dropped in the transaction that installs the new schema: a failed or cancelled
        // creation leaves the old one as it was.
        replacing =
            QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schemas.join(QStringLiteral(", ")));
    }
    // When no schema was found, replacing is empty and the installation starts without a drop.
    installHostDatabase(conn, &options, replacing);
}

} // namespace hostdb::postgres
