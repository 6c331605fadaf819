// The on-line accounting of samples. Taking a pre-label out of a lot as a sample is
// posted at once to the company's sample account. A company with on-line accounting on
// and no sample account cannot post it: the attempt logs why for the database user and
// fails with an error marked "CTB_ONLINE", which the module answers with its accounting
// inconsistency screen. RAISE(FAIL) keeps the logged row (and leaves the pre-label as it
// was), as the accounting's own log in an autonomous transaction would.
#include "HostSchema.h"
#include "SqliteRaw.h"

namespace hostdb::detail {

namespace {

const char* const onlineAccountingDdl = R"SQL(
CREATE TABLE TARVO_FIS__CONTABILIZACAO_ONLINE (
    CODIGO_EMPRESA NUMBER NOT NULL PRIMARY KEY,
    ATIVA NUMBER NOT NULL,
    CONTA_AMOSTRA VARCHAR2(20));

CREATE TRIGGER TARVO_PCP__PRE_ETIQUETA_CONTABILIZA_AMOSTRA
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
    SELECT ORA_USER(), L.CODIGO_EMPRESA, ORA_SYSDATE(), NEW.ID_PRE_ETIQUETA, 'AMOSTRA',
           CAST(CAST(NEW.ID_PRE_ETIQUETA AS INTEGER) AS TEXT),
           'Conta contábil de amostras não configurada para a empresa '
               || CAST(CAST(L.CODIGO_EMPRESA AS INTEGER) AS TEXT)
      FROM TARVO_PCP__LOTE_SEPARACAO L
     WHERE L.ID_LOTE_SEPARACAO = NEW.ID_LOTE_SEPARACAO;
    SELECT RAISE(FAIL, 'ORA-20100: CTB_ONLINE - a contabilização on-line da amostra falhou');
END;
)SQL";

} // namespace

void createOnlineAccounting(sqlite3* db) {
    raw::exec(db, onlineAccountingDdl);
}

void loadDemoAccountingSettings(sqlite3* db) {
    // The first two demo companies post samples to their account; the third has on-line
    // accounting on without one, so marking a sample there shows the inconsistency screen.
    raw::exec(db, "INSERT INTO TARVO_FIS__CONTABILIZACAO_ONLINE (CODIGO_EMPRESA, ATIVA, CONTA_AMOSTRA) "
                  "VALUES (1, 1, '3.1.02.004'), (2, 0, NULL), (3, 1, NULL)");
}

} // namespace hostdb::detail
