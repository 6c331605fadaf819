// The lots' change feed: each workstation that shares the file learns which lots others
// changed. Every insert, update or delete of a lot or of one of its pre-labels gives the lot
// a new version, one higher than the highest so far; a workstation remembers the highest
// it has read and asks for the lots above it. The table keeps one row per lot, the lot's
// latest version; the rows are written in the same transaction as the change, so a change
// rolled back leaves none.
//
// The rules use SQLite's own functions only, so a program that writes the file without
// the access layer feeds it too.
#include "HostSchema.h"
#include "SqliteRaw.h"
#include "SqliteTriggers.h"

#include <vector>

namespace hostdb::detail {

namespace {

const char* const lotChangeFeedDdl = R"SQL(
CREATE TABLE IF NOT EXISTS TARVO_PCP__LOTE_ALTERADO (
    ID_LOTE_SEPARACAO NUMBER NOT NULL PRIMARY KEY,
    VERSAO INTEGER NOT NULL);

CREATE INDEX IF NOT EXISTS IX_LOTE_ALTERADO_VERSAO ON TARVO_PCP__LOTE_ALTERADO (VERSAO);
)SQL";

// Gives the lot `lot` (NEW.ID_LOTE_SEPARACAO or OLD.ID_LOTE_SEPARACAO) the next version,
// unless it is null (a pre-label outside any lot) or `skip` holds.
QString noteLot(const QString& lot, const QString& skip = QString()) {
    return QStringLiteral(
               "    INSERT INTO TARVO_PCP__LOTE_ALTERADO (ID_LOTE_SEPARACAO, VERSAO)\n"
               "    SELECT %1, (SELECT COALESCE(MAX(VERSAO), 0) + 1 FROM TARVO_PCP__LOTE_ALTERADO)\n"
               "     WHERE %1 IS NOT NULL%2\n"
               "    ON CONFLICT (ID_LOTE_SEPARACAO) DO UPDATE SET VERSAO = excluded.VERSAO;\n")
        .arg(lot, skip.isEmpty() ? QString() : QStringLiteral(" AND ") + skip);
}

TriggerDefinition rule(const QString& table, const QString& event, const QString& body) {
    const QString name = QStringLiteral("%1_ALTERADO_%2").arg(table, event.left(3));
    return {name,
            QStringLiteral("CREATE TRIGGER %1\nAFTER %2 ON %3\nBEGIN\n%4END").arg(name, event, table, body)};
}

// Three rules per table (SQLite has one event per rule). An update that moves a pre-label
// to another lot changes both lots.
std::vector<TriggerDefinition> lotChangeFeedTriggers() {
    const QString newLot = QStringLiteral("NEW.ID_LOTE_SEPARACAO");
    const QString oldLot = QStringLiteral("OLD.ID_LOTE_SEPARACAO");
    const QString moved = QStringLiteral("OLD.ID_LOTE_SEPARACAO IS NOT NEW.ID_LOTE_SEPARACAO");
    std::vector<TriggerDefinition> rules;
    for (const QString& table :
         {QStringLiteral("TARVO_PCP__LOTE_SEPARACAO"), QStringLiteral("TARVO_PCP__PRE_ETIQUETA")}) {
        rules.push_back(rule(table, QStringLiteral("INSERT"), noteLot(newLot)));
        rules.push_back(rule(table, QStringLiteral("UPDATE"), noteLot(newLot) + noteLot(oldLot, moved)));
        rules.push_back(rule(table, QStringLiteral("DELETE"), noteLot(oldLot)));
    }
    return rules;
}

} // namespace

void installLotChangeFeed(sqlite3* db) {
    raw::Transaction transaction(db);
    raw::exec(db, lotChangeFeedDdl);
    for (const TriggerDefinition& trigger : lotChangeFeedTriggers())
        if (!isCurrent(db, trigger)) replaceTrigger(db, trigger);
    transaction.commit();
}

bool hasLotChangeFeed(sqlite3* db) {
    raw::Statement st(db, "SELECT COUNT(*) FROM sqlite_schema WHERE "
                          "(type = 'table' AND name = 'TARVO_PCP__LOTE_ALTERADO') OR "
                          "(type = 'index' AND name = 'IX_LOTE_ALTERADO_VERSAO')");
    if (!st.step() || st.columnInt(0) != 2) return false;
    for (const TriggerDefinition& trigger : lotChangeFeedTriggers())
        if (!isCurrent(db, trigger)) return false;
    return true;
}

void dropLotChangeFeedRules(sqlite3* db) {
    for (const TriggerDefinition& trigger : lotChangeFeedTriggers())
        dropTrigger(db, trigger);
}

} // namespace hostdb::detail
