/*
 * Registers databases by alias without owning them: the list holds plain pointers, so a database
 * must be removed before it is destroyed, or later lookups and the session's destructor would
 * follow a dangling pointer.
 */
#include "Session.h"

#include "Database.h"
#include "DatabaseError.h"

#include <algorithm>

namespace dbaccess {

Session::Session(const QString& name) : name_(name) {}

Session::~Session() {
    // Databases that outlive their session keep working, just unregistered.
    for (Database* db : databases_)
        db->registered_ = false;
}

// Built on the first call and destroyed at process exit.
Session& Session::defaultSession() {
    static Session session(QStringLiteral("Default"));
    return session;
}

Database* Session::findDatabase(const QString& alias) const {
    for (Database* db : databases_) {
        if (db->alias().compare(alias, Qt::CaseInsensitive) == 0) return db;
    }
    return nullptr;
}

Database& Session::database(const QString& alias) const {
    if (Database* db = findDatabase(alias)) return *db;
    throw DatabaseError(QStringLiteral("Unknown database: %1").arg(alias));
}

// Adding a registered object again changes nothing, while another object whose alias differs only
// in case is refused.
void Session::add(Database* db) {
    if (Database* other = findDatabase(db->alias()); other && other != db)
        throw DatabaseError(QStringLiteral("Duplicate database name '%1'").arg(db->alias()));
    if (std::find(databases_.begin(), databases_.end(), db) == databases_.end()) databases_.push_back(db);
}

// Removing a pointer that is not in the list does nothing.
void Session::remove(Database* db) {
    databases_.erase(std::remove(databases_.begin(), databases_.end(), db), databases_.end());
}

} // namespace dbaccess
