/*
 * Ties an alias in a session to one engine connection, which is either opened from the parameters
 * or shared with the host through a handle. Queries appear in two separate lists: one for closing
 * datasets, the other for releasing prepared statements before the connection is dropped. Work
 * that needs a connection goes through connection(), which opens it on demand.
 */
#include "Database.h"

#include "DatabaseError.h"
#include "Query.h"
#include "Session.h"

#include <algorithm>

namespace dbaccess {

Database::Database(const QString& alias, Session* session)
    : session_(session ? session : &Session::defaultSession()) {
    setAlias(alias);
}

Database::~Database() {
    // Walks a copy, because a query releasing its statement may take itself off the list.
    for (Query* q : std::vector<Query*>(statementUsers_))
        q->releaseStatement();
    for (Query* q : dataSets_)
        q->attachedTo_ = nullptr;
    if (registered_) session_->remove(this);
}

// The duplicate check comes before the old name is removed, so a refused alias leaves the
// registration as it was. A change of letter case alone just updates the spelling, and an empty
// alias leaves the database unregistered.
void Database::setAlias(const QString& alias) {
    if (alias.compare(alias_, Qt::CaseInsensitive) == 0 && registered_) {
        alias_ = alias;
        return;
    }
    if (!alias.isEmpty()) {
        Database* other = session_->findDatabase(alias);
        if (other && other != this)
            throw DatabaseError(QStringLiteral("Duplicate database name '%1'").arg(alias));
    }
    if (registered_) {
        session_->remove(this);
        registered_ = false;
    }
    alias_ = alias;
    if (!alias_.isEmpty()) {
        session_->add(this);
        registered_ = true;
    }
}

// The key is trimmed but the value is not: "LANGUAGE = 2" gives " 2". A line without "=" gives an
// empty text, which differs from the nullopt of a missing name.
std::optional<QString> Database::param(const QString& name) const {
    for (const QString& line : params_) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = (eq < 0 ? line : line.left(eq)).trimmed();
        if (key.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return eq < 0 ? QString() : line.mid(eq + 1);
    }
    return std::nullopt;
}

void Database::open() {
    if (connection_) return;
    const ParameterLookup lookup = [this](const QString& key) { return param(key).value_or(QString()); };
    connection_ = openEngine(driver_, lookup);
    // A failing afterConnect leaves the connection open: the caller sees the error
    // and may still close the database.
    if (afterConnect) afterConnect(*this);
}

void Database::close() {
    for (Query* q : std::vector<Query*>(statementUsers_))
        q->releaseStatement();
    // Drops only this database's share; an adopted connection lives on while the host holds it.
    connection_.reset();
}

// Both checks run before close(), so a refused handle leaves the present connection in use.
// Adopting the connection already held returns early and keeps its prepared statements.
void Database::adoptHandle(const DatabaseHandle& handle) {
    if (&handle.session() != session_)
        throw DatabaseError(QStringLiteral("Database handle owned by a different session"));
    if (!handle.connection()) throw DatabaseError(QStringLiteral("Database handle has no connection"));
    if (connection_ == handle.connection()) return;
    close();
    connection_ = handle.connection();
}

DatabaseHandle Database::handle() const {
    if (!connection_) throw DatabaseError(QStringLiteral("Database '%1' is not open").arg(alias_));
    return DatabaseHandle(*session_, connection_);
}

// Opens a closed database first, whereas commit() and rollback() raise on one, since a fresh
// connection would have no transaction to end.
void Database::startTransaction() {
    connection().begin();
}

void Database::commit() {
    if (!connection_) throw DatabaseError(QStringLiteral("Database '%1' is not open").arg(alias_));
    connection_->commit();
}

void Database::rollback() {
    if (!connection_) throw DatabaseError(QStringLiteral("Database '%1' is not open").arg(alias_));
    connection_->rollback();
}

bool Database::inTransaction() const {
    return connection_ && connection_->inTransaction();
}

void Database::closeDataSets() {
    for (Query* q : std::vector<Query*>(dataSets_))
        q->close();
}

EngineConnection& Database::connection() {
    if (!connection_) open();
    return *connection_;
}

void Database::attach(Query* q) {
    if (std::find(dataSets_.begin(), dataSets_.end(), q) == dataSets_.end()) dataSets_.push_back(q);
}

void Database::detach(Query* q) {
    dataSets_.erase(std::remove(dataSets_.begin(), dataSets_.end(), q), dataSets_.end());
}

void Database::addStatementUser(Query* q) {
    if (std::find(statementUsers_.begin(), statementUsers_.end(), q) == statementUsers_.end())
        statementUsers_.push_back(q);
}

void Database::removeStatementUser(Query* q) {
    statementUsers_.erase(std::remove(statementUsers_.begin(), statementUsers_.end(), q),
                          statementUsers_.end());
}

} // namespace dbaccess
