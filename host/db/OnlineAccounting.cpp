// The on-line accounting of samples. Taking a pre-label out of a lot as a sample is
// posted at once to the company's sample account. A company with on-line accounting on
// and no sample account cannot post it: the attempt logs why for the database user and
// fails with an error marked "CTB_ONLINE", which the module answers with its accounting
// inconsistency screen. RAISE(FAIL) keeps the logged row (and leaves the pre-label as it
// was), as the accounting's own log in an autonomous transaction would.
#include "HostSchema.h"
#include "SqliteRaw.h"
#include "SqliteTriggers.h"

namespace hostdb::detail {

namespace {

const char* const onlineAccountingDdl = R"SQL(
CREATE TABLE IF NOT EXISTS TARVO_FIS__CONTABILIZACAO_ONLINE (
    CODIGO_EMPRESA NUMBER NOT NULL PRIMARY KEY,
    ATIVA NUMBER NOT NULL,
    CONTA_AMOSTRA VARCHAR2(20));
)SQL";

// The rule in the file uses SQLite's own functions only, so a program that opens the file
// without the access layer can still mark samples (and is refused for a company without a
// sample account): it logs with the machine's clock and an empty user, the file having no
// users. The access layer's session rule below gives such a row the connection's database
// user and server clock as it is written, as on the server.
TriggerDefinition accountingTrigger() {
    return {QStringLiteral("TARVO_PCP__PRE_ETIQUETA_CONTABILIZA_AMOSTRA"),
            QStringLiteral(R"SQL(CREATE TRIGGER TARVO_PCP__PRE_ETIQUETA_CONTABILIZA_AMOSTRA
BEFORE UPDATE OF AMOSTRA ON TARVO_PCP__PRE_ETIQUETA
WHEN NEW.AMOSTRA = 'S' AND COALESCE(OLD.AMOSTRA, 'N') <> 'S'
 AND EXISTS (SELECT 1
               FROM TARVO_PCP__LOTE_SEPARACAO L
               JOIN TARVO_FIS__CONTABILIZACAO_ONLINE C ON C.CODIGO_EMPRESA = L.CODIGO_EMPRESA
              WHERE L.ID_LOTE_SEPARACAO = NEW.ID_LOTE_SEPARACAO
                AND C.ATIVA = 1
                AND C.CONTA_AMOSTRA IS NULL)
BEGIN
    INSERT INTO TARVO_FIS__ERRO_CONTABILIZACAO
        (USUARIO, CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO)
    SELECT '', L.CODIGO_EMPRESA, round((julianday('now', 'localtime') - 2415018.5) * 86400) / 86400.0,
           NEW.ID_PRE_ETIQUETA, 'AMOSTRA',
           CAST(CAST(NEW.ID_PRE_ETIQUETA AS INTEGER) AS TEXT),
           'Conta contábil de amostras não configurada para a empresa '
               || CAST(CAST(L.CODIGO_EMPRESA AS INTEGER) AS TEXT)
      FROM TARVO_PCP__LOTE_SEPARACAO L
     WHERE L.ID_LOTE_SEPARACAO = NEW.ID_LOTE_SEPARACAO;
    SELECT RAISE(FAIL, 'ORA-20100: CTB_ONLINE - a contabilização on-line da amostra falhou');
END)SQL")};
}

// Run on every connection of the access layer (a session object): a row logged without a
// user is the accounting's, stamped here with the connection's user and clock.
const char* const accountingSessionDdl =
    "CREATE TEMP TRIGGER IF NOT EXISTS TARVO_FIS__ERRO_CONTABILIZACAO_SESSAO "
    "AFTER INSERT ON main.TARVO_FIS__ERRO_CONTABILIZACAO WHEN NEW.USUARIO = '' BEGIN "
    "UPDATE TARVO_FIS__ERRO_CONTABILIZACAO SET USUARIO = ORA_USER(), DATA = ORA_SYSDATE() "
    "WHERE rowid = NEW.rowid; END";

} // namespace

void installOnlineAccounting(sqlite3* db) {
    raw::Transaction transaction(db);
    raw::exec(db, onlineAccountingDdl);
    if (!isCurrent(db, accountingTrigger())) replaceTrigger(db, accountingTrigger());
    addSessionObject(db, accountingSessionDdl);
    transaction.commit();
    raw::exec(db, accountingSessionDdl); // this connection gets it at once
}

bool hasOnlineAccounting(sqlite3* db) {
    return isCurrent(db, accountingTrigger()) && hasSessionObject(db, accountingSessionDdl);
}

void loadDemoAccountingSettings(sqlite3* db) {
    // The first two demo companies post samples to their account; the third has on-line
    // accounting on without one, so marking a sample there shows the inconsistency screen.
    raw::exec(db, "INSERT INTO TARVO_FIS__CONTABILIZACAO_ONLINE (CODIGO_EMPRESA, ATIVA, CONTA_AMOSTRA) "
                  "VALUES (1, 1, '3.1.02.004'), (2, 0, NULL), (3, 1, NULL)");
}

} // namespace hostdb::detail
