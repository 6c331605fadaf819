/*
 * Opens the host's database, publishes the connection under the name Host_Base and sets the
 * current company through it. writeSessionRows later uses the same name to store the parameters
 * the module imports, and handle() gives the module the connection itself.
 */
#include "HostSession.h"

#include "host/db/HostDatabase.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/postgres/PostgresConnection.h"
#include "platform/db/sqlite/SqliteConnection.h"

#include <QFileInfo>

namespace {

// The file is looked for before the open, and a missing one is first filled with demo data. A
// connection string never creates anything, so created is false there.
std::shared_ptr<dbaccess::EngineConnection> openHostDatabase(const HostOptions& options, bool& created) {
    if (dbaccess::postgres::isConnectionString(options.database)) {
        created = false;
        dbaccess::postgres::PostgresConnection::Options o;
        o.user = options.user;
        return dbaccess::postgres::PostgresConnection::open(options.database, o);
    }
    created = !QFileInfo::exists(options.database);
    if (created) hostdb::createDemoDatabase(options.database, hostdb::DemoOptions{}, false);
    dbaccess::sqlite::SqliteConnection::Options o;
    o.user = options.user;
    return dbaccess::sqlite::SqliteConnection::open(options.database, o);
}

} // namespace

// Members are initialised in the order of their declaration: created_ gets its default before
// openHostDatabase writes to it. Declared after connection_, it would be reset to false.
HostSession::HostSession(const HostOptions& options)
    : options_(options), connection_(openHostDatabase(options, created_)), db_(QStringLiteral("Host_Base")),
      handle_(dbaccess::Session::defaultSession(), connection_) {
    // Must come before the query, which names its database only as Host_Base.
    db_.adoptHandle(handle_);
    dbaccess::Query company(QStringLiteral("Host_Base"));
    company.setSqlText(QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(:empresa); END;"));
    company.paramByName(QStringLiteral("empresa")).setValue(double(options_.company));
    company.execSQL();
}

HostSession::~HostSession() = default;

// The result is also stored in the session table as SERVER NAME, so the password must stay out of
// it.
QString HostSession::databaseName() const {
    if (dbaccess::postgres::isConnectionString(options_.database))
        return dbaccess::postgres::withoutPassword(options_.database);
    return QFileInfo(options_.database).absoluteFilePath();
}

void HostSession::writeSessionRows() {
    const std::pair<QString, QString> rows[] = {
        {QStringLiteral("LANGUAGE"), QString::number(options_.language)},
        {QStringLiteral("DEFAULT COMPANY"), QString::number(options_.company)},
        {QStringLiteral("USER NAME"), options_.user},
        {QStringLiteral("SERVER NAME"), databaseName()},
    };
    dbaccess::Query insert(QStringLiteral("Host_Base"));
    insert.setSqlText(QStringLiteral(
        "insert into tarvo.tarvo_session (name, c_value, n_value) values ('*BDE*' || :name, :value, :n)"));
    // Numbers the rows in array order: *BDE*LANGUAGE gets 1 and *BDE*SERVER NAME gets 4.
    int n = 0;
    for (const auto& [name, value] : rows) {
        insert.paramByName(QStringLiteral("name")).setValue(name);
        insert.paramByName(QStringLiteral("value")).setValue(value);
        insert.paramByName(QStringLiteral("n")).setValue(++n);
        insert.execSQL();
    }
}
