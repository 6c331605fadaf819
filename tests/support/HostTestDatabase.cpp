/*
 * Builds a database fixture on either of two engines and runs SQL on it through one private
 * session. The constructor picks the engine, opens or shares a database, fills it, and hands the
 * connection to db; exec and select then reach it by db's alias. Results are copied out whole into
 * HostResult, so they stay usable after the query is gone. native goes past the query layer and
 * talks to the engine more directly.
 */
#include "HostTestDatabase.h"

#include "host/db/postgres/PostgresHostDatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <stdexcept>

namespace hosttest {

// EXPECT_GE records the failure but lets the test go on, so a missing name still returns -1 and
// callers must check for it.
int HostResult::column(const QString& name) const {
    const int index = int(columns.indexOf(name));
    EXPECT_GE(index, 0) << "no column " << name.toStdString() << " in "
                        << columns.join(QLatin1Char(',')).toStdString();
    return index;
}

// With columns CODIGO, LOTE, at(0, "LOTE") finds index 1 and returns rows[0][1]. The reference
// points into this result, so the result must outlive it.
const dbaccess::Variant& HostResult::at(std::size_t row, const QString& name) const {
    const int index = column(name);
    if (index < 0 || row >= rows.size())
        throw std::out_of_range("no such row or column: " + name.toStdString());
    return rows[row][std::size_t(index)];
}

hostdb::DemoOptions hostTestDemo(int lots) {
    hostdb::DemoOptions options;
    options.lots = lots;
    options.baseDate = QDate(2024, 12, 13);
    return options;
}

HostTestOptions anotherWorkstation(const HostTestDatabase& host, const QString& user) {
    HostTestOptions options;
    options.user = user;
    options.sameDatabaseAs = &host;
    return options;
}

namespace {

std::shared_ptr<dbaccess::sqlite::SqliteConnection> openConnection(const HostTestOptions& options) {
    dbaccess::sqlite::SqliteConnection::Options o;
    o.user = options.user;
    o.create = options.install;
    o.busyTimeoutMs = options.busyTimeoutMs;
    return dbaccess::sqlite::SqliteConnection::open(options.path, o);
}

} // namespace

// db takes the address of session, which works because session is declared, and so constructed,
// before it.
HostTestDatabase::HostTestDatabase(const HostTestOptions& options)
    : db(QStringLiteral("Data_Base"), &session) {
    const HostTestDatabase* other = options.sameDatabaseAs;
    if (dbtest::onPostgres()) {
        if (other) {
            // Sharing the pointer keeps the server database alive until the last fixture using it
            // is gone, whichever is destroyed first.
            server_ = other->server_;
        } else {
            server_ = std::make_shared<dbtest::ServerDatabase>(
                dbtest::ServerDatabase::Content::HostSchema, options.rightsAsInstalled
                                                                 ? dbtest::ServerDatabase::Rights::AsInstalled
                                                                 : dbtest::ServerDatabase::Rights::Fixture);
            // Demo rows are loaded only into a database made here; a fixture that joins another
            // one ignores the demo option.
            if (options.demo) hostdb::postgres::loadDemoRows(server_->conninfo(), *options.demo);
        }
        connection = dbtest::openServerConnection(*server_, options.user, options.busyTimeoutMs,
                                                  options.serverSettings);
    } else {
        HostTestOptions o = options;
        // Clearing install and demo leaves the other fixture's schema and rows untouched, and also
        // makes openConnection pass create as false.
        if (other) {
            o.path = other->path_;
            o.install = false;
            o.demo.reset();
        }
        path_ = o.path;
        auto sqlite = openConnection(o);
        // The schema has to come before the demo data, which is loaded into its tables.
        if (o.install) hostdb::installSchema(*sqlite);
        if (o.demo) hostdb::loadDemoData(*sqlite, *o.demo);
        connection = sqlite;
    }
    db.adoptHandle(dbaccess::DatabaseHandle(session, connection));
}

dbaccess::sqlite::SqliteConnection* HostTestDatabase::sqlite() const {
    return dynamic_cast<dbaccess::sqlite::SqliteConnection*>(connection.get());
}

dbaccess::postgres::PostgresConnection& HostTestDatabase::server() const {
    return dynamic_cast<dbaccess::postgres::PostgresConnection&>(*connection);
}

void HostTestDatabase::setServerClock(double days) {
    dbtest::setServerClock(*connection, days);
}

std::int64_t HostTestDatabase::exec(const QString& sql, const Params& params) {
    dbaccess::Query q(db.alias(), &session);
    q.setSqlText(sql);
    for (const auto& [name, value] : params)
        q.paramByName(name).setValue(value);
    q.execSQL();
    return q.rowsAffected();
}

HostResult HostTestDatabase::select(const QString& sql, const Params& params) {
    dbaccess::Query q(db.alias(), &session);
    q.setSqlText(sql);
    for (const auto& [name, value] : params)
        q.paramByName(name).setValue(value);
    q.open();
    HostResult result;
    // Names and values are read in the same field order, which is what lets an index from column()
    // address a cell in any row.
    for (const auto& field : q.fields())
        result.columns << field->name();
    for (q.first(); !q.eof(); q.next()) {
        std::vector<dbaccess::Variant> row;
        for (const auto& field : q.fields())
            row.push_back(field->value());
        result.rows.push_back(std::move(row));
    }
    return result;
}

// A null result can mean either no row or a null in the first column. The whole result is fetched
// first, so this suits small selects.
dbaccess::Variant HostTestDatabase::scalar(const QString& sql, const Params& params) {
    const HostResult r = select(sql, params);
    return r.rows.empty() ? dbaccess::Variant() : r.rows.front().front();
}

void HostTestDatabase::native(const QString& sql) {
    if (!sqlite()) {
        dbtest::runSqliteTextOnServer(*connection, sql);
        return;
    }
    char* error = nullptr;
    // sqlite3_exec runs several statements in turn and stops at the first error; the effects of
    // earlier ones remain unless the text opened a transaction.
    if (sqlite3_exec(sqlite()->db(), sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is copied before sqlite3_free releases the buffer it came from.
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

} // namespace hosttest
