/*
 * Opens an empty database on the engine the suites run on, and gives its connection to db under
 * the caller's alias. exec and scalar both build their statement with query, which ties it to the
 * private session.
 */
#include "MemoryDatabase.h"

namespace dbtest {

MemoryDatabase::MemoryDatabase(const QString& alias) : db(alias, &session) {
    if (dbtest::onPostgres()) {
        server_ = std::make_unique<dbtest::ServerDatabase>(dbtest::ServerDatabase::Content::OracleFunctionsOnly);
        connection = dbtest::openServerConnection(*server_, QString());
    } else {
        connection = dbaccess::sqlite::SqliteConnection::open(QStringLiteral(":memory:"));
    }
    db.adoptHandle(dbaccess::DatabaseHandle(session, connection));
}

dbaccess::sqlite::SqliteConnection* MemoryDatabase::sqlite() const {
    return dynamic_cast<dbaccess::sqlite::SqliteConnection*>(connection.get());
}

void MemoryDatabase::exec(const QString& sql) {
    query(sql)->execSQL();
}

dbaccess::Variant MemoryDatabase::scalar(const QString& sql) {
    auto q = query(sql);
    q->open();
    // No row gives a null Variant, just as a null value does.
    return q->isEmpty() ? dbaccess::Variant() : q->field(0).value();
}

// The caller owns the query, but it holds a pointer to session and so must be destroyed before
// this object.
std::unique_ptr<dbaccess::Query> MemoryDatabase::query(const QString& sql) {
    auto q = std::make_unique<dbaccess::Query>(db.alias(), &session);
    q->setSqlText(sql);
    return q;
}

} // namespace dbtest
