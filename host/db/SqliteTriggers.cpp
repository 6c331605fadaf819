/*
 * Compares, replaces and drops triggers by name, and keeps the list of session statements in
 * ORA_SESSION_OBJECT. No function opens a transaction, so a caller that needs several steps to
 * hold together must provide one.
 */
#include "SqliteTriggers.h"

#include "SqliteRaw.h"

namespace hostdb::detail {

bool isCurrent(sqlite3* db, const TriggerDefinition& trigger) {
    raw::Statement st(db, "SELECT sql FROM sqlite_schema WHERE type = 'trigger' AND name = ?1");
    st.bind(1, trigger.name);
    return st.step() && st.columnText(0) == trigger.sql;
}

// If the CREATE fails, the old trigger is already gone unless the caller rolls back.
void replaceTrigger(sqlite3* db, const TriggerDefinition& trigger) {
    dropTrigger(db, trigger);
    raw::exec(db, trigger.sql);
}

void dropTrigger(sqlite3* db, const TriggerDefinition& trigger) {
    raw::exec(db, QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(trigger.name));
}

void addSessionObject(sqlite3* db, const char* ddl) {
    // An aggregate gives a row even when none passes its WHERE, so the test for an existing
    // row stands outside it.
    raw::Statement session(db, "INSERT INTO ORA_SESSION_OBJECT (SEQ, DDL) "
                               "SELECT (SELECT COALESCE(MAX(SEQ), 0) + 1 FROM ORA_SESSION_OBJECT), ?1 "
                               "WHERE NOT EXISTS (SELECT 1 FROM ORA_SESSION_OBJECT WHERE DDL = ?1)");
    // SEQ continues from the highest: 1 in an empty table, 6 after 1, 2 and 5.
    session.bind(1, ddl).run();
}

bool hasSessionObject(sqlite3* db, const char* ddl) {
    raw::Statement st(db, "SELECT COUNT(*) FROM ORA_SESSION_OBJECT WHERE DDL = ?1");
    st.bind(1, ddl);
    return st.step() && st.columnInt(0) == 1;
}

} // namespace hostdb::detail
