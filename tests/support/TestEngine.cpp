#include "TestEngine.h"

#include "host/db/postgres/PostgresHostDatabase.h"
#include "host/db/postgres/PostgresHostSchema.h"
#include "platform/db/postgres/PostgresConnection.h"
#include "platform/db/postgres/PostgresDateTime.h"
#include "platform/db/postgres/PostgresFunctions.h"
#include "platform/db/postgres/PostgresResult.h"
#include "platform/db/sqlite/SqliteConnection.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>
#include <libpq-fe.h>
#include <stdexcept>

namespace dbtest {

namespace {

using dbaccess::postgres::Result;
constexpr auto run = dbaccess::postgres::exec;

// The test server's folder (scripts/pg-server.sh) holds its socket; its superuser is lotes_admin.
QString serverConninfo() {
    return QStringLiteral("host=%1 port=%2 dbname=postgres user=lotes_admin")
        .arg(qEnvironmentVariable("LOTES_TEST_PG_DIR"),
             qEnvironmentVariable("LOTES_TEST_PG_PORT", QStringLiteral("5432")));
}

// The superuser's connection to the server's maintenance database, kept for the process.
PGconn* admin() {
    static const dbaccess::postgres::BareConnection conn = [] {
        auto c = dbaccess::postgres::connectBare(serverConninfo());
        run(c.get(), QStringLiteral("SET client_min_messages = warning"));
        return c;
    }();
    return conn.get();
}

QString withDatabase(const QString& conninfo, const QString& name) {
    return conninfo + QStringLiteral(" dbname=") + name;
}

// The suites' fixtures write their rows through the users' own connections and give no
// user a company, as on the embedded engine, which has no rights: their databases let the
// users write every table but the history and the password hashes, and see every company,
// and TARVO make tables of its own.
// A database asked for with the rights as installed has neither.
// The tables whose rows the server keeps to the companies of each user.
const QStringList& companyTables() {
    static const QStringList tables{
        QStringLiteral("tarvo_pcp.lote_separacao"), QStringLiteral("tarvo_pcp.pre_etiqueta"),
        QStringLiteral("tarvo_pcp.historico_lote"), QStringLiteral("tarvo_fis.erro_contabilizacao")};
    return tables;
}

QString fixtureRightsSql() {
    QStringList schemas = hostdb::postgres::hostSchemas();
    schemas.removeAll(QStringLiteral("sys"));
    QString sql = QStringLiteral("DO $$ DECLARE s text; BEGIN FOREACH s IN ARRAY ARRAY['%1'] LOOP "
                                 "EXECUTE format('GRANT INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %I TO "
                                 "tarvo_user', s); "
                                 "EXECUTE format('GRANT CREATE ON SCHEMA %I TO tarvo', s); END LOOP; END $$; "
                                 "REVOKE INSERT, UPDATE, DELETE ON tarvo_pcp.historico_lote FROM tarvo_user")
                      .arg(schemas.join(QStringLiteral("', '")));
    for (const QString& table : companyTables())
        sql += QStringLiteral("; CREATE POLICY fixture_every_company ON %1 USING (true)").arg(table);
    return sql;
}

QString rightsAsInstalledSql() {
    QString sql;
    for (const QString& table : companyTables())
        sql += QStringLiteral("DROP POLICY fixture_every_company ON %1; ").arg(table);
    return sql + hostdb::postgres::detail::privilegesSql();
}

// A connection of the server's superuser (the databases' owner) to the database of a
// test's connection.
dbaccess::postgres::BareConnection ownerOf(dbaccess::postgres::PostgresConnection& connection) {
    auto owner = dbaccess::postgres::connectBare(
        withDatabase(serverConninfo(), QString::fromUtf8(PQdb(connection.conn()))));
    run(owner.get(), QStringLiteral("SET client_min_messages = warning; "
                                    "SET search_path = \"$user\", ora, oracle, pg_catalog, public"));
    return owner;
}

// Builds the template once per server; concurrent test processes wait for each other.
QString templateFor(ServerDatabase::Content content) {
    const QString name = content == ServerDatabase::Content::HostSchema
                             ? QStringLiteral("lotes_test_host")
                             : QStringLiteral("lotes_test_functions");
    static QSet<QString> ready;
    if (ready.contains(name)) return name;
    PGconn* conn = admin();
    run(conn, QStringLiteral("SELECT pg_advisory_lock(20261215)"));
    try {
        const Result exists(conn,
                            PQexec(conn, QStringLiteral("SELECT 1 FROM pg_database WHERE datname = '%1'")
                                             .arg(name)
                                             .toUtf8()
                                             .constData()));
        if (exists.rows() == 0) {
            run(conn, QStringLiteral("CREATE DATABASE %1_new TEMPLATE template0").arg(name));
            {
                const auto connection = dbaccess::postgres::connectBare(
                    withDatabase(serverConninfo(), name + QStringLiteral("_new")));
                PGconn* target = connection.get();
                if (content == ServerDatabase::Content::HostSchema) {
                    hostdb::postgres::installHostDatabase(target, nullptr);
                    run(target, fixtureRightsSql());
                } else {
                    run(target, QStringLiteral("SET client_min_messages = warning"));
                    dbaccess::postgres::installOracleFunctions(target);
                    run(target, QStringLiteral("GRANT CREATE, USAGE ON SCHEMA public TO PUBLIC"));
                }
                // Setup rows written for SQLite store dates as day counts: in the test
                // databases alone, a number assigned to a date column is that day count.
                run(target,
                    QStringLiteral(
                        "CREATE FUNCTION public.test_day_count(numeric) RETURNS timestamp LANGUAGE sql "
                        "IMMUTABLE AS $$ SELECT timestamp '1899-12-30' + $1 * interval '1 day' $$; "
                        "CREATE CAST (numeric AS timestamp) WITH FUNCTION public.test_day_count(numeric) "
                        "AS ASSIGNMENT; "
                        "CREATE FUNCTION public.test_day_count(integer) RETURNS timestamp LANGUAGE sql "
                        "IMMUTABLE AS $$ SELECT timestamp '1899-12-30' + $1 * interval '1 day' $$; "
                        "CREATE CAST (integer AS timestamp) WITH FUNCTION public.test_day_count(integer) "
                        "AS ASSIGNMENT; "
                        "ALTER DEFAULT PRIVILEGES FOR ROLE lotes_admin GRANT ALL ON TABLES TO PUBLIC"));
            }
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
    static const Engine engine =
        qEnvironmentVariableIsEmpty("LOTES_TEST_PG_DIR") ? Engine::Sqlite : Engine::Postgres;
    return engine;
}

ServerDatabase::ServerDatabase(Content content, Rights rights) {
    static QAtomicInt counter;
    const QString source = templateFor(content);
    name_ = QStringLiteral("lotes_test_%1_%2")
                .arg(QCoreApplication::applicationPid())
                .arg(counter.fetchAndAddRelaxed(1));
    run(admin(), QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name_));
    run(admin(), QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name_, source));
    // The role's password is read when a database is made, as lotes-db create does.
    if (content == Content::HostSchema) {
        const auto connection = dbaccess::postgres::connectBare(conninfo());
        PGconn* conn = connection.get();
        const QByteArray password = qgetenv(hostdb::rolePasswordVariable);
        const char* values[] = {password.constData()};
        PQclear(PQexec(conn, "SET search_path = ora, oracle, pg_catalog, public"));
        Result(conn, PQexecParams(
                         conn,
                         password.isEmpty()
                             ? "UPDATE sys.papel SET hash_senha = upper(md5(random()::text))"
                             : "UPDATE sys.papel SET hash_senha = upper(encode(sha256(convert_to(sal || $1, "
                               "'UTF8')), 'hex'))",
                         password.isEmpty() ? 0 : 1, nullptr, password.isEmpty() ? nullptr : values, nullptr,
                         nullptr, 0));
        if (rights == Rights::AsInstalled) run(conn, rightsAsInstalledSql());
    }
}

ServerDatabase::~ServerDatabase() {
    PQclear(PQexec(
        admin(), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_).toUtf8().constData()));
}

QString ServerDatabase::conninfo() const {
    return withDatabase(serverConninfo(), name_);
}

std::shared_ptr<dbaccess::EngineConnection> openServerConnection(const ServerDatabase& database,
                                                                 const QString& user, int lockTimeoutMs,
                                                                 const QString& settings) {
    dbaccess::postgres::PostgresConnection::Options options;
    options.lockTimeoutMs = lockTimeoutMs;
    if (!user.isEmpty()) {
        // Any user a test names logs in as a member of the role that holds the table rights.
        const QString login = hostdb::postgres::loginOf(user);
        run(admin(),
            QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%1') THEN "
                           "CREATE ROLE \"%1\" LOGIN; END IF; "
                           "IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'tarvo_user') THEN "
                           "GRANT tarvo_user TO \"%1\"; END IF; END $$")
                .arg(login));
        options.user = login;
    }
    return dbaccess::postgres::PostgresConnection::open(database.conninfo() + u' ' + settings, options);
}

void runSqliteTextOnServer(dbaccess::EngineConnection& connection, const QString& sql) {
    auto& server = dynamic_cast<dbaccess::postgres::PostgresConnection&>(connection);
    static const QRegularExpression qualified(
        QStringLiteral(R"(\b([A-Za-z][A-Za-z0-9_]*?)__([A-Za-z][A-Za-z0-9_]*)\b)"));
    static const QRegularExpression temp(QStringLiteral(R"(\b(temp|main)\.)"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression blob(QStringLiteral(R"(\bX'([0-9A-Fa-f]*)')"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression rename(QStringLiteral(R"(ALTER\s+TABLE\s+(\w+)\s+RENAME\s+TO\s+(\w+))"),
                                           QRegularExpression::CaseInsensitiveOption);
    const Result objects = server.execNative(
        QStringLiteral("SELECT upper(schema_name || '__' || object_name) FROM ora.session_object"));
    QSet<QString> sessionObjects;
    for (int row = 0; row < objects.rows(); ++row)
        sessionObjects.insert(objects.text(row, 0));
    QString text = sql;
    text.remove(temp);
    text.replace(blob, QStringLiteral("decode('\\1', 'hex')"));
    // A renamed table stays in its schema: the unqualified side takes the other's schema.
    if (const QRegularExpressionMatch m = rename.match(text); m.hasMatch()) {
        QString from = m.captured(1), to = m.captured(2);
        const qsizetype fromSplit = from.indexOf(QLatin1String("__")),
                        toSplit = to.indexOf(QLatin1String("__"));
        if (fromSplit > 0) {
            from = from.left(fromSplit) + u'.' + from.mid(fromSplit + 2);
        } else if (toSplit > 0) {
            from = to.left(toSplit) + u'.' + from;
            to = to.mid(toSplit + 2);
        }
        text.replace(m.capturedStart(), m.capturedLength(),
                     QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(from, to));
    }
    bool touchesSessionObjects = false;
    QString out;
    qsizetype last = 0;
    for (auto it = qualified.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        const QString name = m.captured(0).toUpper();
        if (sessionObjects.contains(name)) {
            out += QStringLiteral("pg_temp.") + name;
            touchesSessionObjects = true;
        } else {
            out += m.captured(1) + u'.' + m.captured(2);
        }
        last = m.capturedEnd();
    }
    out += text.mid(last);
    if (touchesSessionObjects) {
        server.execNative(out);
        return;
    }
    // Shared objects change as their owner would change them (tables dropped, renamed or
    // made), on a connection of the server's superuser to the same database; what it makes,
    // every user may use.
    run(ownerOf(server).get(), out);
}

void setServerClock(dbaccess::EngineConnection& connection, std::optional<double> days) {
    if (auto* sqlite = dynamic_cast<dbaccess::sqlite::SqliteConnection*>(&connection)) {
        if (days)
            sqlite->state().sysdate = [d = *days] { return d; };
        else
            sqlite->state().sysdate = nullptr;
        return;
    }
    // Only the owner fixes a session's clock: on the owner's connection, for the server
    // process of this one.
    auto& server = dynamic_cast<dbaccess::postgres::PostgresConnection&>(connection);
    const Result self = server.execNative(
        QStringLiteral("SELECT pg_backend_pid(), backend_start FROM pg_stat_get_activity(pg_backend_pid())"));
    const auto owner = ownerOf(server);
    if (!days) {
        run(owner.get(), QStringLiteral("DELETE FROM ora.fixed_clock WHERE pid = %1").arg(self.text(0, 0)));
        return;
    }
    run(owner.get(),
        QStringLiteral("INSERT INTO ora.fixed_clock (pid, backend_start, fixed_at) VALUES (%1, '%2', '%3') "
                       "ON CONFLICT (pid) DO UPDATE SET backend_start = EXCLUDED.backend_start, "
                       "fixed_at = EXCLUDED.fixed_at")
            .arg(self.text(0, 0), self.text(0, 1),
                 QString::fromLatin1(dbaccess::postgres::timestampText(*days))));
}

} // namespace dbtest
