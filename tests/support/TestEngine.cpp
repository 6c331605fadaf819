#include "TestEngine.h"

#include "host/db/postgres/PostgresHostDatabase.h"
#include "platform/db/postgres/PostgresConnection.h"
#include "platform/db/postgres/PostgresDateTime.h"
#include "platform/db/postgres/PostgresFunctions.h"
#include "platform/db/postgres/PostgresResult.h"
#include "platform/db/sqlite/SqliteConnection.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <libpq-fe.h>
#include <stdexcept>

namespace dbtest {

namespace {

using dbaccess::postgres::Result;

// The test server's folder (scripts/pg-server.sh) holds its socket; its superuser is lotes_admin.
QString serverConninfo() {
    return QStringLiteral("host=%1 port=%2 dbname=postgres user=lotes_admin")
        .arg(qEnvironmentVariable("LOTES_TEST_PG_DIR"), qEnvironmentVariable("LOTES_TEST_PG_PORT", QStringLiteral("5432")));
}

// The superuser's connection to the server's maintenance database, kept for the process.
PGconn* admin() {
    static PGconn* conn = [] {
        PGconn* c = PQconnectdb(serverConninfo().toUtf8().constData());
        if (PQstatus(c) != CONNECTION_OK)
            throw std::runtime_error("Cannot reach the test server: " + std::string(PQerrorMessage(c)));
        PQclear(PQexec(c, "SET client_min_messages = warning"));
        return c;
    }();
    return conn;
}

Result run(PGconn* conn, const QString& sql) {
    return Result(conn, PQexec(conn, sql.toUtf8().constData()));
}

QString withDatabase(const QString& conninfo, const QString& name) {
    return conninfo + QStringLiteral(" dbname=") + name;
}

// Builds the template once per server; concurrent test processes wait for each other.
QString templateFor(ServerDatabase::Content content) {
    const QString name = content == ServerDatabase::Content::HostSchema ? QStringLiteral("lotes_test_host")
                                                                        : QStringLiteral("lotes_test_functions");
    static QSet<QString> ready;
    if (ready.contains(name)) return name;
    PGconn* conn = admin();
    run(conn, QStringLiteral("SELECT pg_advisory_lock(20261215)"));
    try {
        const Result exists(conn, PQexec(conn, QStringLiteral("SELECT 1 FROM pg_database WHERE datname = '%1'")
                                                   .arg(name)
                                                   .toUtf8()
                                                   .constData()));
        if (exists.rows() == 0) {
            run(conn, QStringLiteral("CREATE DATABASE %1_new TEMPLATE template0").arg(name));
            PGconn* target = PQconnectdb(withDatabase(serverConninfo(), name + QStringLiteral("_new")).toUtf8());
            try {
                if (PQstatus(target) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(target));
                if (content == ServerDatabase::Content::HostSchema) {
                    hostdb::postgres::installHostDatabase(target, nullptr);
                } else {
                    run(target, QStringLiteral("SET client_min_messages = warning"));
                    dbaccess::postgres::installOracleFunctions(target);
                    run(target, QStringLiteral("GRANT CREATE, USAGE ON SCHEMA public TO PUBLIC"));
                }
            } catch (...) {
                PQfinish(target);
                throw;
            }
            PQfinish(target);
            // Renamed only when whole, so a failed build is never used as a template.
            run(conn, QStringLiteral("ALTER DATABASE %1_new RENAME TO %1").arg(name));
        }
    } catch (...) {
        PQclear(PQexec(conn, "SELECT pg_advisory_unlock(20261215)"));
        throw;
    }
    run(conn, QStringLiteral("SELECT pg_advisory_unlock(20261215)"));
    ready.insert(name);
    return name;
}

} // namespace

Engine testEngine() {
    static const Engine engine = qEnvironmentVariableIsEmpty("LOTES_TEST_PG_DIR") ? Engine::Sqlite : Engine::Postgres;
    return engine;
}

ServerDatabase::ServerDatabase(Content content) {
    static QAtomicInt counter;
    const QString source = templateFor(content);
    name_ = QStringLiteral("lotes_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(counter.fetchAndAddRelaxed(1));
    run(admin(), QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name_));
    run(admin(), QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name_, source));
}

ServerDatabase::~ServerDatabase() {
    PQclear(PQexec(admin(), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_).toUtf8().constData()));
}

QString ServerDatabase::conninfo() const {
    return withDatabase(serverConninfo(), name_);
}

std::shared_ptr<dbaccess::EngineConnection> openServerConnection(const ServerDatabase& database, const QString& user) {
    dbaccess::postgres::PostgresConnection::Options options;
    options.user = user;
    return dbaccess::postgres::PostgresConnection::open(database.conninfo(), options);
}

void setServerClock(dbaccess::EngineConnection& connection, std::optional<double> days) {
    if (auto* sqlite = dynamic_cast<dbaccess::sqlite::SqliteConnection*>(&connection)) {
        if (days)
            sqlite->state().sysdate = [d = *days] { return d; };
        else
            sqlite->state().sysdate = nullptr;
        return;
    }
    auto& server = dynamic_cast<dbaccess::postgres::PostgresConnection&>(connection);
    server.execNative(QStringLiteral("SET lotes.sysdate = '%1'")
                          .arg(days ? QString::fromLatin1(dbaccess::postgres::timestampText(*days)) : QString()));
}

} // namespace dbtest
