// Tables, views and indexes of the host database. Every Oracle object SCHEMA.NAME is
// the SQLite object SCHEMA__NAME; column types are the Oracle ones (NUMBER, VARCHAR2(n),
// DATE as a day count, BLOB) so the access layer knows each column's kind.
#include "HostSchema.h"
#include "SqliteRaw.h"

#include <QDate>

namespace hostdb::detail {

namespace {

// createTables runs this text as one script, in order. None of the statements has IF NOT EXISTS,
// so a second run on the same database stops at its first CREATE. No foreign keys are declared:
// rows may be loaded in whatever table order, and deleting a lot leaves its pre-labels behind.
// SQLite does not enforce the length in VARCHAR2(n). A CHECK passes on NULL, so AMOSTRA may be
// 'S', 'N' or NULL, while SITUACAO is also NOT NULL and must be one of its three letters.
// ORA_USER() has to be registered on a connection that reads the view.
const char* const tablesDdl = R"SQL(
CREATE TABLE main.DUAL (DUMMY VARCHAR2(1));
INSERT INTO main.DUAL (DUMMY) VALUES ('X'); -- a temp DUAL of the connection may shadow it

CREATE TABLE TARVO_FIS__EMPRESA (
    CODIGO_EMPRESA NUMBER NOT NULL PRIMARY KEY,
    RAZAO_SOCIAL VARCHAR2(100) NOT NULL,
    LOGOTIPO BLOB);

CREATE TABLE TARVO__USUARIO_EMPRESA (
    USUARIO VARCHAR2(30) NOT NULL,
    CODIGO_EMPRESA NUMBER NOT NULL,
    PRIMARY KEY (USUARIO, CODIGO_EMPRESA));

-- The companies the connected database user may work with.
CREATE VIEW TARVO__EMPRESAS_PERMITIDAS AS
    SELECT UE.CODIGO_EMPRESA AS CODIGO_EMPRESA
      FROM TARVO__USUARIO_EMPRESA UE
     WHERE UE.USUARIO = ORA_USER();

-- Rights per database user: 1 denies; no row (or any other value) grants.
CREATE TABLE TARVO__DIREITO_USUARIO (
    USUARIO VARCHAR2(30) NOT NULL PRIMARY KEY,
    NO_INSERT NUMBER,
    NO_UPDATE NUMBER,
    NO_DELETE NUMBER);

-- Wording of raw error texts: the first pattern by priority that the text matches (LIKE).
CREATE TABLE TARVO__MENSAGEM_ERRO (
    PRIORIDADE NUMBER NOT NULL PRIMARY KEY,
    PADRAO VARCHAR2(400) NOT NULL,
    MENSAGEM VARCHAR2(2000) NOT NULL);

-- Database roles and the salted hash of their passwords.
CREATE TABLE SYS__PAPEL (
    PAPEL VARCHAR2(30) NOT NULL PRIMARY KEY,
    SAL VARCHAR2(64) NOT NULL,
    HASH_SENHA VARCHAR2(64) NOT NULL);

-- What the on-line accounting logged when it failed, per database user; the
-- inconsistency package copies it into the session's list.
CREATE TABLE TARVO_FIS__ERRO_CONTABILIZACAO (
    USUARIO VARCHAR2(30) NOT NULL,
    CODIGO_EMPRESA NUMBER,
    DATA DATE,
    CHAVE NUMBER,
    ESPECIE VARCHAR2(30),
    DOCUMENTO VARCHAR2(30),
    DESCRICAO_ERRO VARCHAR2(4000));

CREATE TABLE TARVO_MAT__CAMARA (
    ID_CAMARA NUMBER NOT NULL PRIMARY KEY,
    CODIGO_CAMARA VARCHAR2(10) NOT NULL,
    DESCRICAO VARCHAR2(60));

CREATE TABLE TARVO_MAT__ENDERECO_ALMOXARIFADO (
    ID_ENDERECO_ALMOXARIFADO NUMBER NOT NULL PRIMARY KEY,
    BUSCA VARCHAR2(20),
    DESCRICAO VARCHAR2(100),
    ID_CAMARA NUMBER);

CREATE TABLE TARVO_PEC__DESTINO_ABATE (
    ID_DESTINO_ABATE NUMBER NOT NULL PRIMARY KEY,
    DESCRICAO VARCHAR2(60),
    FORMATACAO_LOTE NUMBER,
    UTILIZA_COLETA_LOTE NUMBER,
    COLETA_PRIMEIRA_CAIXA_LOTE NUMBER,
    COLETA_ALEATORIA_CAIXA_LOTE NUMBER,
    COLETA_ULTIMA_CAIXA_LOTE NUMBER,
    QTDE_CAIXA_COLETA_LOTE NUMBER);

CREATE TABLE TARVO_VEN__PRODUTO (
    SEQUENCIAL_PRODUTO NUMBER NOT NULL PRIMARY KEY,
    CODIGO_PRODUTO VARCHAR2(20) NOT NULL UNIQUE,
    DESCRICAO VARCHAR2(100),
    UTILIZA_PRE_PESAGEM NUMBER);

CREATE TABLE TARVO_VEN__ORDEM_VENDA (
    ID_ORDEM_VENDA NUMBER NOT NULL PRIMARY KEY,
    ID_DESTINO_ABATE NUMBER);

CREATE TABLE TARVO_PCP__TABELA_PCP (
    ID_TABELA_PCP NUMBER NOT NULL PRIMARY KEY,
    DATA_PROGRAMACAO DATE,
    DESCRICAO VARCHAR2(100),
    CODIGO_EMPRESA NUMBER);

-- One item per production order and product.
CREATE TABLE TARVO_PCP__ITEM_TABELA_PCP (
    ID_TABELA_PCP NUMBER NOT NULL,
    SEQUENCIAL_PRODUTO NUMBER NOT NULL,
    ID_ORDEM_VENDA NUMBER,
    PRIMARY KEY (ID_TABELA_PCP, SEQUENCIAL_PRODUTO));

CREATE TABLE TARVO_PCP__LOTE_SEPARACAO (
    ID_LOTE_SEPARACAO NUMBER NOT NULL PRIMARY KEY,
    CODIGO_EMPRESA NUMBER NOT NULL,
    SEQUENCIAL_PRODUTO NUMBER NOT NULL,
    DATA_LOTE DATE NOT NULL,
    SEQUENCIA_LOTE NUMBER NOT NULL,
    PESO_LIMITE_LOTE NUMBER,
    PESO_PRODUZIDO NUMBER,
    TOTAL_AMOSTRAS NUMBER,
    SITUACAO VARCHAR2(1) NOT NULL CHECK (SITUACAO IN ('A', 'F', 'I')),
    USUARIO_ALTERACAO_PESO VARCHAR2(30),
    DATA_ALTERACAO_PESO DATE);

CREATE TABLE TARVO_PCP__PRE_ETIQUETA (
    ID_PRE_ETIQUETA NUMBER NOT NULL PRIMARY KEY,
    ID_LOTE_SEPARACAO NUMBER,
    ID_TABELA_PCP NUMBER,
    SEQUENCIAL_PRODUTO NUMBER,
    SEQUENCIA_ETIQUETA NUMBER,
    ULTIMA_ETIQUETA_LOTE NUMBER,
    DATA_CRIACAO DATE,
    USUARIO_CRIACAO VARCHAR2(30),
    PESO_LIQUIDO NUMBER,
    PECAS NUMBER,
    AMOSTRA VARCHAR2(1) CHECK (AMOSTRA IN ('S', 'N')),
    AMOSTRA_AUTOMATICA NUMBER,
    DATA_SEPARACAO_AMOSTRA DATE,
    USER_SEPARACAO_AMOSTRA VARCHAR2(30),
    AMOSTRA_SETADA_ENC_OP NUMBER,
    DATA_COLETA_AMOSTRA DATE);

CREATE TABLE TARVO_PCP__LOTE_ENTRADA (
    ID_LOTE_ENTRADA NUMBER NOT NULL PRIMARY KEY,
    NUMERO_CAIXA NUMBER,
    ID_ENDERECO_ALMOXARIFADO NUMBER);

CREATE TABLE TARVO_PCP__PRODUCAO_AUTOMATICA (
    ID_PRODUCAO_AUTOMATICA NUMBER NOT NULL PRIMARY KEY,
    ID_PRE_ETIQUETA NUMBER NOT NULL,
    ID_LOTE_ENTRADA NUMBER);
)SQL";

// Name, then definition. What the lot list, the pre-label list, the pending samples
// and the pick lists look up.
const char* const indexes[][2] = {
    {"IX_LOTE_SEPARACAO_EMPRESA_DATA", "TARVO_PCP__LOTE_SEPARACAO (CODIGO_EMPRESA, DATA_LOTE)"},
    {"IX_LOTE_SEPARACAO_SITUACAO", "TARVO_PCP__LOTE_SEPARACAO (SITUACAO)"},
    {"IX_PRE_ETIQUETA_LOTE", "TARVO_PCP__PRE_ETIQUETA (ID_LOTE_SEPARACAO, SEQUENCIA_ETIQUETA)"},
    // The lot list's count of a lot's samples finds them in the index alone; on the server
    // the users' row rule then checks only the samples, not every pre-label of the lot.
    {"IX_PRE_ETIQUETA_LOTE_AMOSTRA", "TARVO_PCP__PRE_ETIQUETA (ID_LOTE_SEPARACAO, AMOSTRA)"},
    {"IX_PRE_ETIQUETA_TABELA_PCP", "TARVO_PCP__PRE_ETIQUETA (ID_TABELA_PCP, ID_LOTE_SEPARACAO)"},
    {"IX_PRODUCAO_AUTOMATICA_PRE_ETIQUETA", "TARVO_PCP__PRODUCAO_AUTOMATICA (ID_PRE_ETIQUETA)"},
    {"IX_TABELA_PCP_EMPRESA_DATA", "TARVO_PCP__TABELA_PCP (CODIGO_EMPRESA, DATA_PROGRAMACAO)"},
    {"IX_ITEM_TABELA_PCP_PRODUTO", "TARVO_PCP__ITEM_TABELA_PCP (SEQUENCIAL_PRODUTO)"},
};

} // namespace

// Turns a calendar date and time into the day count that the DATE columns hold: whole days since
// 1899-12-30 plus the elapsed part of the day. 1900-01-01 12:00:00 gives 2 + 43200 / 86400 = 2.5.
// The time is added even before the epoch, so 1899-12-29 06:00:00 is -1 + 0.25 = -0.75. For an
// invalid date QDate::daysTo returns 0, and only the time part is left.
double dayCount(int year, int month, int day, int hour, int minute, int second) {
    static const QDate epoch(1899, 12, 30);
    // The seconds are summed as integers; the divisor must stay a double, because an integer
    // division would cut each time within the day to 0.
    return double(epoch.daysTo(QDate(year, month, day))) + (hour * 3600 + minute * 60 + second) / 86400.0;
}

// Opens no transaction of its own. Without one around it, an error part way leaves the tables
// created so far, and a retry then fails on them.
void createTables(sqlite3* db) {
    raw::exec(db, tablesDdl);
    // Comes after the tables, since an index can only be created on a table that exists.
    createSecondaryIndexes(db);
}

// The names come from the same array that the create, check and drop functions walk, so an entry
// added there reaches all four.
QStringList secondaryIndexes() {
    QStringList names;
    for (const auto& index : indexes)
        names << QString::fromLatin1(index[0]);
    return names;
}

// IF NOT EXISTS goes by name alone. An index whose definition changed under the same name keeps
// its old columns until dropSecondaryIndexes has removed it; indexes already there are passed
// over, so repeated calls are harmless.
void createSecondaryIndexes(sqlite3* db) {
    for (const auto& index : indexes)
        raw::exec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2")
                          .arg(QLatin1String(index[0]), QLatin1String(index[1])));
}

// Looks at names only, not at the indexed columns, and stops at the first one that is missing.
bool hasSecondaryIndexes(sqlite3* db) {
    for (const auto& index : indexes) {
        // The comparison is case-sensitive, so the names in the array must keep the case they were
        // created with. The statement is prepared anew for each name and finalized at the end of
        // each turn.
        raw::Statement st(db, "SELECT COUNT(*) FROM sqlite_schema WHERE type = 'index' AND name = ?1");
        st.bind(1, index[0]);
        // COUNT gives a row even when nothing matches, so a missing index shows as 0 and not as
        // the absence of a row.
        if (!st.step() || st.columnInt(0) != 1) return false;
    }
    return true;
}

// IF EXISTS lets this run when some or all of the indexes are already gone. The indexes SQLite
// makes for PRIMARY KEY and UNIQUE are not in the array and stay, so duplicate keys are still
// refused after the drop.
void dropSecondaryIndexes(sqlite3* db) {
    for (const auto& index : indexes)
        raw::exec(db, QStringLiteral("DROP INDEX IF EXISTS %1").arg(QLatin1String(index[0])));
}

} // namespace hostdb::detail
