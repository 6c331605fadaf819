// The host's packages as stored routines, the session-private objects, the error-message
// patterns and the role. Routine bodies are Oracle-dialect text with the arguments as
// :1, :2, ...; the access layer translates them like any statement.
#include "HostDatabase.h"
#include "HostSchema.h"
#include "SqliteRaw.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace hostdb::detail {

namespace {

struct Routine {
    const char* name;
    const char* kind;
    int argCount;
    const char* body;
};

const Routine routines[] = {
    // Current company of the database session (private state, see the session objects).
    {"TARVO__PKG_TARVO__GET_EMPRESA", "FUNCTION", 0, "SELECT CODIGO_EMPRESA FROM TARVO.EMPRESA_SESSAO"},
    {"TARVO__PKG_TARVO__SET_EMPRESA", "PROCEDURE", 1,
     "BEGIN\n"
     "  DELETE TARVO.EMPRESA_SESSAO;\n"
     "  INSERT INTO TARVO.EMPRESA_SESSAO (CODIGO_EMPRESA) VALUES (:1);\n"
     "END;"},
    // Rights of the connected user: 1 denies, no row grants.
    {"TARVO__PKG_TARVO__GET_NO_INSERT", "FUNCTION", 0,
     "SELECT NO_INSERT FROM TARVO.DIREITO_USUARIO WHERE USUARIO = USER"},
    {"TARVO__PKG_TARVO__GET_NO_UPDATE", "FUNCTION", 0,
     "SELECT NO_UPDATE FROM TARVO.DIREITO_USUARIO WHERE USUARIO = USER"},
    {"TARVO__PKG_TARVO__GET_NO_DELETE", "FUNCTION", 0,
     "SELECT NO_DELETE FROM TARVO.DIREITO_USUARIO WHERE USUARIO = USER"},
    // SQLite keeps no language, number or date settings per session: nothing to set.
    {"TARVO__SET_NLS_PARAMETERS", "PROCEDURE", 0, "SELECT NULL FROM DUAL"},
    // The words for a raw error text: the message of the first pattern (lowest priority
    // number) the text matches, else the text itself.
    {"TARVO__PKG_ERRO__MENSAGEM_ERRO", "FUNCTION", 1,
     "SELECT NVL(MAX(M.MENSAGEM), :1)\n"
     "  FROM TARVO.MENSAGEM_ERRO M\n"
     " WHERE :1 LIKE M.PADRAO\n"
     "   AND M.PRIORIDADE = (SELECT MIN(X.PRIORIDADE) FROM TARVO.MENSAGEM_ERRO X WHERE :1 LIKE X.PADRAO)"},
    // Printable lot number from (date of the lot, product code, lot sequence, format code).
    {"TARVO_PCP__PKG_LOTE_SEPARACAO__ETIQUETA_LOTE", "FUNCTION", 4,
     "SELECT DECODE(:4,\n"
     "         1, TO_CHAR(:1, 'DDMMYY') || LPAD(TO_CHAR(:3), 4, '0'),\n"
     "         2, :2 || '/' || TO_CHAR(:1, 'YYYY') || '/' || LPAD(TO_CHAR(:3), 5, '0'),\n"
     "         3, 'L' || TO_CHAR(:1, 'YYMMDD') || '.' || :2 || '.' || TO_CHAR(:3),\n"
     "         9, 'LOTE DE PRODUCAO ' || :2 || ' SEQUENCIA ' || LPAD(TO_CHAR(:3), 6, '0')\n"
     "            || ' DATA ' || TO_CHAR(:1, 'DD/MM/YYYY'),\n"
     "         TO_CHAR(:1, 'YYYYMMDD') || '-' || :2 || '-' || LPAD(TO_CHAR(:3), 4, '0'))\n"
     "  FROM DUAL"},
    // Records the inconsistencies the failed accounting of this user logged into the
    // session's list; resetting clears both.
    {"TARVO_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA", "PROCEDURE", 0,
     "BEGIN\n"
     "  DELETE TARVO_FIS.INCONSISTENCIA_CONTABILIZACAO;\n"
     "  INSERT INTO TARVO_FIS.INCONSISTENCIA_CONTABILIZACAO\n"
     "         (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO)\n"
     "  SELECT CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO\n"
     "    FROM TARVO_FIS.ERRO_CONTABILIZACAO\n"
     "   WHERE USUARIO = USER;\n"
     "END;"},
    {"TARVO_FIS__PKG_INCONSISTENCIA_CONTABIL__ZERA_INCONSISTENCIA", "PROCEDURE", 0,
     "BEGIN\n"
     "  DELETE TARVO_FIS.ERRO_CONTABILIZACAO WHERE USUARIO = USER;\n"
     "  DELETE TARVO_FIS.INCONSISTENCIA_CONTABILIZACAO;\n"
     "END;"},
    // SET ROLE r IDENTIFIED BY p: Oracle's errors for an unknown role and a wrong password.
    // Only the salted hash of the password is stored.
    {"SYS__SET_ROLE", "PROCEDURE", 2,
     "SELECT CASE\n"
     "         WHEN NOT EXISTS (SELECT 1 FROM SYS.PAPEL P WHERE P.PAPEL = UPPER(:1))\n"
     "           THEN RAISE_APPLICATION_ERROR(-1919, 'role ''' || UPPER(:1) || ''' does not exist')\n"
     "         WHEN NOT EXISTS (SELECT 1 FROM SYS.PAPEL P WHERE P.PAPEL = UPPER(:1)\n"
     "                             AND P.HASH_SENHA = STANDARD_HASH(P.SAL || :2, 'SHA256'))\n"
     "           THEN RAISE_APPLICATION_ERROR(-1979, 'missing or invalid password for role ''' || UPPER(:1) "
     "|| '''')\n"
     "       END\n"
     "  FROM DUAL"},
};

// SQLite DDL the access layer runs on every connection, in this order: objects whose
// rows belong to one database session.
const char* const sessionObjects[] = {
    "CREATE TEMP TABLE IF NOT EXISTS TARVO__CLAUSULA_IN "
    "(CHAVE NUMBER, NUMERO NUMBER, DATA DATE, CARACTER VARCHAR2(4000))",
    // Values arrive as text ('dd/mm/yyyy', numbers with a decimal comma): convert them
    // as Oracle's implicit conversion does under the session's conventions.
    "CREATE TEMP TRIGGER IF NOT EXISTS TARVO__CLAUSULA_IN_DATA AFTER INSERT ON TARVO__CLAUSULA_IN "
    "WHEN typeof(NEW.DATA) = 'text' BEGIN "
    "UPDATE TARVO__CLAUSULA_IN SET DATA = CASE WHEN length(NEW.DATA) > 10 "
    "THEN TO_DATE(NEW.DATA, 'DD/MM/YYYY HH24:MI:SS') ELSE TO_DATE(NEW.DATA, 'DD/MM/YYYY') END "
    "WHERE rowid = NEW.rowid; END",
    "CREATE TEMP TRIGGER IF NOT EXISTS TARVO__CLAUSULA_IN_NUMERO AFTER INSERT ON TARVO__CLAUSULA_IN "
    "WHEN typeof(NEW.NUMERO) = 'text' BEGIN "
    "UPDATE TARVO__CLAUSULA_IN SET NUMERO = CAST(replace(NEW.NUMERO, ',', '.') AS REAL) "
    "WHERE rowid = NEW.rowid; END",
    // The host's connection parameters, user name and password among them.
    "CREATE TEMP TABLE IF NOT EXISTS TARVO__TARVO_SESSION "
    "(NAME VARCHAR2(200), C_VALUE VARCHAR2(4000), N_VALUE NUMBER)",
    // State of TARVO.PKG_TARVO: the current company.
    "CREATE TEMP TABLE IF NOT EXISTS TARVO__EMPRESA_SESSAO (CODIGO_EMPRESA NUMBER)",
    "CREATE TEMP TABLE IF NOT EXISTS TARVO_FIS__INCONSISTENCIA_CONTABILIZACAO "
    "(CODIGO_EMPRESA NUMBER, DATA DATE, CHAVE NUMBER, ESPECIE VARCHAR2(30), DOCUMENTO VARCHAR2(30), "
    "DESCRICAO_ERRO VARCHAR2(4000))",
};

struct ErrorMessage {
    int priority;
    const char* pattern;
    const char* message;
};

const char* const duplicateKey = "Registro duplicado: já existe um registro com esta chave.";
const char* const changedMeanwhile =
    "O registro foi alterado ou excluído por outro usuário.\nAtualize a consulta e tente novamente.";
const char* const busy = "O banco de dados está ocupado por outra estação de trabalho.\nAguarde alguns "
                         "instantes e tente novamente.";
const char* const roleRefused =
    "Senha do papel de acesso ao banco ausente ou inválida.\nVerifique a configuração da estação.";
const char* const hasChildren = "O registro possui registros dependentes e não pode ser excluído.";
const char* const missingValue = "Campo obrigatório não informado.";
const char* const invalidValue = "Valor inválido para o campo.";

const ErrorMessage errorMessages[] = {
    {10, "%ORA-00001%", duplicateKey},
    {11, "%UNIQUE constraint failed%", duplicateKey},
    {20, "%Update failed%", changedMeanwhile},
    {30, "%database is locked%", busy},
    {31, "%ORA-00054%", busy},
    {40, "%ORA-01979%", roleRefused},
    {50, "%ORA-02292%", hasChildren},
    {51, "%FOREIGN KEY constraint failed%", hasChildren},
    {60, "%ORA-01400%", missingValue},
    {61, "%NOT NULL constraint failed%", missingValue},
    {70, "%CHECK constraint failed%", invalidValue},
};

QByteArray randomHex(int bytes) {
    QByteArray data(bytes, Qt::Uninitialized);
    for (char& c : data)
        c = char(QRandomGenerator::system()->bounded(256));
    return data.toHex().toUpper();
}

} // namespace

void installSessionObjects(sqlite3* db) {
    raw::exec(db, "CREATE TABLE ORA_SESSION_OBJECT (SEQ INTEGER PRIMARY KEY, DDL TEXT NOT NULL)");
    raw::Statement insert(db, "INSERT INTO ORA_SESSION_OBJECT (SEQ, DDL) VALUES (?, ?)");
    int seq = 0;
    for (const char* ddl : sessionObjects) {
        insert.bind(1, ++seq).bind(2, ddl).run();
        raw::exec(db, ddl); // this connection gets them at once
    }
}

void installRoutines(sqlite3* db) {
    raw::exec(db, "CREATE TABLE ORA_ROUTINE (NAME TEXT PRIMARY KEY, "
                  "KIND TEXT NOT NULL CHECK (KIND IN ('FUNCTION','PROCEDURE')), "
                  "ARG_COUNT INTEGER NOT NULL, BODY TEXT NOT NULL)");
    raw::Statement insert(db, "INSERT INTO ORA_ROUTINE (NAME, KIND, ARG_COUNT, BODY) VALUES (?, ?, ?, ?)");
    for (const Routine& r : routines)
        insert.bind(1, r.name).bind(2, r.kind).bind(3, r.argCount).bind(4, r.body).run();
}

void installErrorMessages(sqlite3* db) {
    raw::Statement insert(db,
                          "INSERT INTO TARVO__MENSAGEM_ERRO (PRIORIDADE, PADRAO, MENSAGEM) VALUES (?, ?, ?)");
    for (const ErrorMessage& m : errorMessages)
        insert.bind(1, m.priority).bind(2, m.pattern).bind(3, m.message).run();
}

void installRole(sqlite3* db) {
    QByteArray password = qgetenv(rolePasswordVariable);
    // One trailing line break (left by the file or editor the value came from) is not part
    // of the password; the module drops it the same way before SET ROLE.
    if (password.endsWith("\r\n"))
        password.chop(2);
    else if (password.endsWith('\n'))
        password.chop(1);
    if (password.isEmpty()) password = randomHex(32); // never told to anyone: the role stays disabled
    const QByteArray salt = randomHex(16);
    const QByteArray hash =
        QCryptographicHash::hash(salt + password, QCryptographicHash::Sha256).toHex().toUpper();
    password.fill('\0');
    raw::Statement insert(db, "INSERT INTO SYS__PAPEL (PAPEL, SAL, HASH_SENHA) VALUES (?, ?, ?)");
    insert.bind(1, roleName).bind(2, QString::fromLatin1(salt)).bind(3, QString::fromLatin1(hash)).run();
}

} // namespace hostdb::detail
