#pragma once
// Rules (triggers) of the SQLite host database that an upgrade must be able to replace.
// SQLite keeps a trigger's CREATE statement as it was run, so a rule written in that
// stored form tells an older version of itself from the current one by its text alone.
#include <QString>

struct sqlite3;

namespace hostdb::detail {

struct TriggerDefinition {
    QString name;
    QString sql; // "CREATE TRIGGER <name> ... END": no IF NOT EXISTS, no closing semicolon
};

// Whether the database holds the trigger exactly as defined.
bool isCurrent(sqlite3* db, const TriggerDefinition& trigger);
// Drops the trigger (when there is one) and creates it as defined.
void replaceTrigger(sqlite3* db, const TriggerDefinition& trigger);
void dropTrigger(sqlite3* db, const TriggerDefinition& trigger);

// A statement the access layer runs on each of its connections (ORA_SESSION_OBJECT):
// added once, and whether the database holds it exactly once.
void addSessionObject(sqlite3* db, const char* ddl);
bool hasSessionObject(sqlite3* db, const char* ddl);

} // namespace hostdb::detail
