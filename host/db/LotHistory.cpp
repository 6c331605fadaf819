// The lot history: every change of a lot's weight limit and of a pre-label's sample mark
// (the mark, who set it or when), recorded by the database itself, so that a change made
// by any program that writes the host database is recorded, inside the same transaction
// as the change (a change that fails or is rolled back leaves no row). Writing the same
// value again is no change. A null sample mark reads as "N", as everywhere else.
//
// The rules in the file use SQLite's own functions only, so that a program that opens the
// file without the access layer can still write it: its changes are recorded with the
// machine's clock and no user (the file has no users). The access layer adds, on each of
// its connections, a rule of the session that stamps each new row with the connection's
// database user and server clock, as on the server.
#include "HostSchema.h"
#include "SqliteRaw.h"
#include "SqliteTriggers.h"

#include <vector>

namespace hostdb::detail {

namespace {

const char* const lotHistoryDdl = R"SQL(
CREATE TABLE IF NOT EXISTS TARVO_PCP__HISTORICO_LOTE (
    ID_HISTORICO INTEGER PRIMARY KEY,
    ID_LOTE_SEPARACAO NUMBER NOT NULL,
    ID_PRE_ETIQUETA NUMBER,
    TIPO VARCHAR2(1) NOT NULL,
    PESO_ANTERIOR NUMBER,
    PESO_NOVO NUMBER,
    AMOSTRA_ANTERIOR VARCHAR2(1),
    AMOSTRA_NOVA VARCHAR2(1),
    AMOSTRA_AUTOMATICA NUMBER,
    USUARIO VARCHAR2(30),
    DATA_ALTERACAO DATE NOT NULL);

CREATE INDEX IF NOT EXISTS IX_HISTORICO_LOTE_LOTE ON TARVO_PCP__HISTORICO_LOTE (ID_LOTE_SEPARACAO, ID_HISTORICO);
)SQL";

// The rules that fill it, in the form SQLite stores them (see SqliteTriggers.h). The sample
// rule records a change of the mark and also a mark written again by someone else or at
// another time (the mark then stays what it was).
std::vector<TriggerDefinition> lotHistoryTriggers() {
    return {
        {QStringLiteral("TARVO_PCP__LOTE_SEPARACAO_HISTORICO_PESO"),
         QStringLiteral(R"SQL(CREATE TRIGGER TARVO_PCP__LOTE_SEPARACAO_HISTORICO_PESO
AFTER UPDATE OF PESO_LIMITE_LOTE ON TARVO_PCP__LOTE_SEPARACAO
WHEN OLD.PESO_LIMITE_LOTE IS NOT NEW.PESO_LIMITE_LOTE
BEGIN
    INSERT INTO TARVO_PCP__HISTORICO_LOTE
        (ID_LOTE_SEPARACAO, TIPO, PESO_ANTERIOR, PESO_NOVO, USUARIO, DATA_ALTERACAO)
    VALUES (NEW.ID_LOTE_SEPARACAO, 'P', OLD.PESO_LIMITE_LOTE, NEW.PESO_LIMITE_LOTE, NULL,
            round((julianday('now', 'localtime') - 2415018.5) * 86400) / 86400.0);
END)SQL")},
        {QStringLiteral("TARVO_PCP__PRE_ETIQUETA_HISTORICO_AMOSTRA"),
         QStringLiteral(R"SQL(CREATE TRIGGER TARVO_PCP__PRE_ETIQUETA_HISTORICO_AMOSTRA
AFTER UPDATE OF AMOSTRA, USER_SEPARACAO_AMOSTRA, DATA_SEPARACAO_AMOSTRA ON TARVO_PCP__PRE_ETIQUETA
WHEN COALESCE(OLD.AMOSTRA, 'N') <> COALESCE(NEW.AMOSTRA, 'N')
  OR OLD.USER_SEPARACAO_AMOSTRA IS NOT NEW.USER_SEPARACAO_AMOSTRA
  OR OLD.DATA_SEPARACAO_AMOSTRA IS NOT NEW.DATA_SEPARACAO_AMOSTRA
BEGIN
    INSERT INTO TARVO_PCP__HISTORICO_LOTE
        (ID_LOTE_SEPARACAO, ID_PRE_ETIQUETA, TIPO, AMOSTRA_ANTERIOR, AMOSTRA_NOVA, AMOSTRA_AUTOMATICA,
         USUARIO, DATA_ALTERACAO)
    VALUES (NEW.ID_LOTE_SEPARACAO, NEW.ID_PRE_ETIQUETA, 'A', COALESCE(OLD.AMOSTRA, 'N'),
            COALESCE(NEW.AMOSTRA, 'N'), COALESCE(NEW.AMOSTRA_AUTOMATICA, 0), NULL,
            round((julianday('now', 'localtime') - 2415018.5) * 86400) / 86400.0);
END)SQL")},
    };
}

// Run on every connection of the access layer (a session object).
const char* const lotHistorySessionDdl =
    "CREATE TEMP TRIGGER IF NOT EXISTS TARVO_PCP__HISTORICO_LOTE_SESSAO "
    "AFTER INSERT ON main.TARVO_PCP__HISTORICO_LOTE BEGIN "
    "UPDATE TARVO_PCP__HISTORICO_LOTE SET USUARIO = ORA_USER(), DATA_ALTERACAO = ORA_SYSDATE() "
    "WHERE ID_HISTORICO = NEW.ID_HISTORICO; END";

} // namespace

void installLotHistory(sqlite3* db) {
    raw::Transaction transaction(db);
    raw::exec(db, lotHistoryDdl);
    for (const TriggerDefinition& trigger : lotHistoryTriggers())
        if (!isCurrent(db, trigger)) replaceTrigger(db, trigger);
    addSessionObject(db, lotHistorySessionDdl);
    transaction.commit();
    raw::exec(db, lotHistorySessionDdl); // this connection gets it at once
}

bool hasLotHistory(sqlite3* db) {
    raw::Statement st(db, "SELECT COUNT(*) FROM sqlite_schema WHERE type = 'table' "
                          "AND name = 'TARVO_PCP__HISTORICO_LOTE'");
    if (!st.step() || st.columnInt(0) != 1 || !hasSessionObject(db, lotHistorySessionDdl)) return false;
    for (const TriggerDefinition& trigger : lotHistoryTriggers())
        if (!isCurrent(db, trigger)) return false;
    return true;
}

} // namespace hostdb::detail
