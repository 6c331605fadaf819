#include "SqliteTriggers.h"

#include "SqliteRaw.h"

namespace hostdb::detail {

bool isCurrent(sqlite3* db, const TriggerDefinition& trigger) {
    raw::Statement st(db, "SELECT sql FROM sqlite_schema WHERE type = 'trigger' AND name = ?1");
    st.bind(1, trigger.name);
    return st.step() && st.columnText(0) == trigger.sql;
}

void replaceTrigger(sqlite3* db, const TriggerDefinition& trigger) {
    dropTrigger(db, trigger);
    raw::exec(db, trigger.sql);
}

void dropTrigger(sqlite3* db, const TriggerDefinition& trigger) {
    raw::exec(db, QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(trigger.name));
}

} // namespace hostdb::detail
