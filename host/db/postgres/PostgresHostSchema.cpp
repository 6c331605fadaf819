// The host schema on PostgreSQL. Tables, views and indexes are the SQLite ones with
// SCHEMA__NAME written SCHEMA.NAME and Oracle's types in PostgreSQL's spelling; what SQLite
// writes as stored routines and triggers is written here in PL/pgSQL.
#include "PostgresHostSchema.h"

#include "../HostSchema.h"
#include "../SqliteRaw.h"

#include <QRegularExpression>

namespace hostdb::postgres::detail {

namespace {

// Works on the statement's text by whole-word, case-sensitive replacement, without parsing it, so
// the SQLite definitions must write names and types in capitals. The underscore counts as part of
// a word, which leaves DATE_X or UPDATE alone. For example, CREATE TABLE TARVO_PCP__X (ID
// NUMBER(10), D DATE) becomes CREATE TABLE TARVO_PCP.X (ID numeric(10), D timestamp(0)).
QString postgresDdl(QString sql) {
    // The first group is lazy, so the name splits at its first double underscore, as hostTables
    // splits it: A__B__C gives A.B__C. Single underscores stay within the schema's name.
    static const QRegularExpression qualified(QStringLiteral(R"(\b([A-Z][A-Z0-9_]*?)__([A-Z][A-Z0-9_]*)\b)"));
    static const QRegularExpression number(QStringLiteral(R"(\bNUMBER\b)"));
    static const QRegularExpression varchar(QStringLiteral(R"(\bVARCHAR2\b)"));
    static const QRegularExpression date(QStringLiteral(R"(\bDATE\b)"));
    static const QRegularExpression blob(QStringLiteral(R"(\bBLOB\b)"));
    static const QRegularExpression ifNotExists(QStringLiteral(R"(\bIF NOT EXISTS\b)"));
    // Once split, the part after the dot is a word of its own, so an object called exactly DATE,
    // NUMBER or BLOB would be rewritten as a type by the replacements that follow.
    sql.replace(qualified, QStringLiteral("\\1.\\2"));
    sql.replace(number, QStringLiteral("numeric"));
    sql.replace(varchar, QStringLiteral("varchar"));
    // Oracle's DATE carries a time of day to the second. PostgreSQL's date would drop the time, so
    // the column becomes a timestamp without fractions.
    sql.replace(date, QStringLiteral("timestamp(0)"));
    sql.replace(blob, QStringLiteral("bytea"));
    // Without the clause, creating an object whose name is taken raises an error instead of
    // silently keeping the old one.
    sql.replace(ifNotExists, QString());
    return sql;
}

} // namespace

// Picks the tables whose names hold a double underscore. The underscores are escaped because LIKE
// otherwise takes each one for any character. The list keeps the catalog's row order, which
// matters to whoever runs the definitions in turn: PostgreSQL refuses a REFERENCES to a table that
// does not exist yet, while SQLite accepts it.
std::vector<SqliteTable> hostTables(sqlite3* db) {
    std::vector<SqliteTable> tables;
    // The lot history is written for PostgreSQL by hand (lotHistorySql), not read off; the
    // server tells workstations of changed lots by notices, not by the SQLite change feed.
    hostdb::raw::Statement st(
        db, "SELECT name, sql FROM sqlite_schema WHERE type = 'table' AND name LIKE '%\\_\\_%' "
            "ESCAPE '\\' AND name NOT IN ('TARVO_PCP__HISTORICO_LOTE', "
            "'TARVO_PCP__LOTE_ALTERADO') ORDER BY rowid");
    while (st.step()) {
        SqliteTable t;
        t.sqliteName = st.columnText(0);
        // The query's pattern guarantees a match, so split is never -1. For
        // TARVO_PCP__LOTE_SEPARACAO it is 9: the first 9 characters give tarvo_pcp and those from
        // 11 on give lote_separacao. Lower case is how PostgreSQL stores the unquoted names of the
        // definition.
        const int split = int(t.sqliteName.indexOf(QLatin1String("__")));
        t.schema = t.sqliteName.left(split).toLower();
        t.name = t.sqliteName.mid(split + 2).toLower();
        t.ddl = postgresDdl(st.columnText(1));
        hostdb::raw::Statement columns(db, QStringLiteral("SELECT name, type FROM pragma_table_info('%1')")
                                               .arg(t.sqliteName)
                                               .toUtf8()
                                               .constData());
        // The three lists grow together: entry i of each describes the same column, and a column
        // added to one must be added to all.
        while (columns.step()) {
            t.columns << columns.columnText(0).toLower();
            const QString type = columns.columnText(1).toUpper();
            // SQLite has no date type of its own, so a stored number does not show that it is a
            // date; only the declared type does. The whole declaration must equal the word, in
            // either case.
            t.dateColumn.push_back(type == QLatin1String("DATE"));
            t.blobColumn.push_back(type == QLatin1String("BLOB"));
        }
        tables.push_back(std::move(t));
    }
    return tables;
}

// Views come before indexes, since 'view' sorts after 'index' and the order is descending; within
// each kind the catalog's order holds. Indexes SQLite made for UNIQUE or PRIMARY KEY have no SQL
// text and are skipped, as PostgreSQL makes its own from the table's definition. A view is chosen
// by its own name, an index by its table's. The tables must exist before these statements run.
QStringList viewsAndIndexes(sqlite3* db) {
    QStringList ddl;
    hostdb::raw::Statement st(
        db, "SELECT sql FROM sqlite_schema WHERE type IN ('view', 'index') AND sql IS NOT NULL "
            "AND name NOT LIKE 'sqlite_%' AND tbl_name LIKE '%\\_\\_%' ESCAPE '\\' "
            "AND tbl_name NOT IN ('TARVO_PCP__HISTORICO_LOTE', 'TARVO_PCP__LOTE_ALTERADO') "
            "ORDER BY type DESC, rowid");
    while (st.step())
        ddl << postgresDdl(st.columnText(0));
    return ddl;
}

// A package routine becomes a function named package__routine in the package's schema. PostgreSQL
// normally checks the bodies in LANGUAGE sql when they are created, so their tables and
// ora.ora_user must exist first. The PL/pgSQL bodies find their tables when they run, so the
// temporary ones may still be missing at installation. Plain CREATE makes a second run fail.
QString routinesSql() {
    // For 5 March 2024, product P1 and sequence 42, etiqueta_lote gives 0503240042 in format 1 and
    // L240305.P1.42 in format 3; an unknown or null format gives 20240305-P1-0042. A null in a
    // part the format uses makes the label null. sys.set_role only checks: it returns quietly or
    // raises, and a null password counts as wrong. The stored hash must be capital hex of SHA-256
    // over salt followed by password.
    return QStringLiteral(R"SQL(
-- Current company of the database session (a session-private table).
CREATE FUNCTION tarvo.pkg_tarvo__get_empresa() RETURNS numeric LANGUAGE plpgsql STABLE AS $$
BEGIN
  RETURN (SELECT codigo_empresa FROM pg_temp.tarvo__empresa_sessao LIMIT 1);
END $$;
CREATE FUNCTION tarvo.pkg_tarvo__set_empresa(p_empresa numeric) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  DELETE FROM pg_temp.tarvo__empresa_sessao;
  INSERT INTO pg_temp.tarvo__empresa_sessao (codigo_empresa) VALUES (p_empresa);
END $$;

-- Rights of the connected user: 1 denies, no row grants.
CREATE FUNCTION tarvo.pkg_tarvo__get_no_insert() RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT no_insert FROM tarvo.direito_usuario WHERE usuario = ora.ora_user() $$;
CREATE FUNCTION tarvo.pkg_tarvo__get_no_update() RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT no_update FROM tarvo.direito_usuario WHERE usuario = ora.ora_user() $$;
CREATE FUNCTION tarvo.pkg_tarvo__get_no_delete() RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT no_delete FROM tarvo.direito_usuario WHERE usuario = ora.ora_user() $$;

-- The connection's settings already give the session's date and number conventions.
CREATE FUNCTION tarvo.set_nls_parameters() RETURNS void LANGUAGE sql AS $$ SELECT $$;

-- The words for a raw error text: the message of the first pattern (lowest priority
-- number) the text matches, else the text itself.
CREATE FUNCTION tarvo.pkg_erro__mensagem_erro(p_erro text) RETURNS text LANGUAGE sql STABLE AS $$
  SELECT coalesce((SELECT m.mensagem FROM tarvo.mensagem_erro m
                    WHERE p_erro LIKE m.padrao ORDER BY m.prioridade LIMIT 1), p_erro) $$;

-- Printable lot number from (date of the lot, product code, lot sequence, format code).
CREATE FUNCTION tarvo_pcp.pkg_lote_separacao__etiqueta_lote(p_data timestamp, p_produto text,
                                                            p_sequencia numeric, p_formato numeric)
  RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE p_formato
           WHEN 1 THEN to_char(p_data, 'DDMMYY') || lpad(p_sequencia::text, 4, '0')
           WHEN 2 THEN p_produto || '/' || to_char(p_data, 'YYYY') || '/' || lpad(p_sequencia::text, 5, '0')
           WHEN 3 THEN 'L' || to_char(p_data, 'YYMMDD') || '.' || p_produto || '.' || p_sequencia::text
           WHEN 9 THEN 'LOTE DE PRODUCAO ' || p_produto || ' SEQUENCIA ' || lpad(p_sequencia::text, 6, '0')
                       || ' DATA ' || to_char(p_data, 'DD/MM/YYYY')
           ELSE to_char(p_data, 'YYYYMMDD') || '-' || p_produto || '-' || lpad(p_sequencia::text, 4, '0')
         END $$;

-- Records the inconsistencies the failed accounting of this user logged into the
-- session's list; resetting clears both.
CREATE FUNCTION tarvo_fis.pkg_inconsistencia_contabil__grava_inconsistencia() RETURNS void
  LANGUAGE plpgsql AS $$
BEGIN
  DELETE FROM pg_temp.tarvo_fis__inconsistencia_contabilizacao;
  INSERT INTO pg_temp.tarvo_fis__inconsistencia_contabilizacao
         (codigo_empresa, data, chave, especie, documento, descricao_erro)
  SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
    FROM tarvo_fis.erro_contabilizacao
   WHERE usuario = ora.ora_user();
END $$;
CREATE FUNCTION tarvo_fis.pkg_inconsistencia_contabil__zera_inconsistencia() RETURNS void
  LANGUAGE plpgsql AS $$
BEGIN
  DELETE FROM tarvo_fis.erro_contabilizacao WHERE usuario = ora.ora_user();
  DELETE FROM pg_temp.tarvo_fis__inconsistencia_contabilizacao;
END $$;

-- SET ROLE r IDENTIFIED BY p: Oracle's errors for an unknown role and a wrong password.
-- Only the salted hash of the password is stored, readable by this function alone.
CREATE FUNCTION sys.set_role(p_papel text, p_senha text) RETURNS void
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = ora, oracle, pg_catalog, pg_temp AS $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM sys.papel p WHERE p.papel = upper(p_papel)) THEN
    RAISE EXCEPTION 'ORA-01919: role ''%'' does not exist', upper(p_papel);
  END IF;
  IF NOT EXISTS (SELECT 1 FROM sys.papel p WHERE p.papel = upper(p_papel)
                    AND p.hash_senha = upper(encode(sha256(convert_to(p.sal || p_senha, 'UTF8')), 'hex'))) THEN
    RAISE EXCEPTION 'ORA-01979: missing or invalid password for role ''%''', upper(p_papel);
  END IF;
END $$;
)SQL");
}

// The trigger acts only when the mark turns to 'S', with a null old mark read as 'N'. It fails the
// update when the lot's company has active online accounting without a sample account; otherwise
// the row passes unchanged. The log function is revoked from PUBLIC, so ordinary users reach it
// only once privilegesSql has made the trigger function SECURITY DEFINER.
QString onlineAccountingSql() {
    // The log row must be written before RAISE, which ends the function. The second connection has
    // committed by then, so the row survives the rollback. Numbers enter the INSERT through %s,
    // which writes null as nothing and would break the statement; the join ensures that the
    // company is not null.
    return QStringLiteral(R"SQL(
-- The accounting logs why it failed in a transaction of its own (through dblink), so the
-- log stays when the failure undoes the update, as Oracle's autonomous transaction does.
-- It runs as the owner of the database (a superuser), whom the server trusts on its own
-- socket; a server that asks that user for a password needs it in the server's ~/.pgpass.
CREATE FUNCTION tarvo_fis.registra_erro_contabilizacao(p_usuario text, p_empresa numeric, p_chave numeric,
                                                       p_descricao text) RETURNS void
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = ora, oracle, pg_catalog, public, pg_temp AS $$
DECLARE
  socket text := split_part(current_setting('unix_socket_directories'), ',', 1);
BEGIN
  PERFORM dblink_exec(
    format('host=%s port=%s dbname=%s user=%s', quote_literal(trim(socket)), current_setting('port'),
           quote_literal(current_database()), quote_literal(current_user)),
    format('INSERT INTO tarvo_fis.erro_contabilizacao (usuario, codigo_empresa, data, chave, especie, documento, '
           'descricao_erro) VALUES (%L, %s, %L, %s, ''AMOSTRA'', %L, %L)',
           p_usuario, p_empresa, ora.ora_sysdate(), p_chave, trunc(p_chave)::text, p_descricao));
END $$;
REVOKE ALL ON FUNCTION tarvo_fis.registra_erro_contabilizacao(text, numeric, numeric, text) FROM PUBLIC;

CREATE FUNCTION tarvo_pcp.pre_etiqueta_contabiliza_amostra() RETURNS trigger
  LANGUAGE plpgsql AS $$
DECLARE
  empresa numeric;
BEGIN
  IF NEW.amostra = 'S' AND coalesce(OLD.amostra, 'N') <> 'S' THEN
    SELECT l.codigo_empresa INTO empresa
      FROM tarvo_pcp.lote_separacao l
      JOIN tarvo_fis.contabilizacao_online c ON c.codigo_empresa = l.codigo_empresa
     WHERE l.id_lote_separacao = NEW.id_lote_separacao
       AND c.ativa = 1
       AND c.conta_amostra IS NULL;
    IF FOUND THEN
      PERFORM tarvo_fis.registra_erro_contabilizacao(ora.ora_user(), empresa, NEW.id_pre_etiqueta,
        'Conta contábil de amostras não configurada para a empresa ' || trunc(empresa)::text);
      RAISE EXCEPTION 'ORA-20100: CTB_ONLINE - a contabilização on-line da amostra falhou';
    END IF;
  END IF;
  RETURN NEW;
END $$;
CREATE TRIGGER pre_etiqueta_contabiliza_amostra BEFORE UPDATE OF amostra ON tarvo_pcp.pre_etiqueta
  FOR EACH ROW EXECUTE FUNCTION tarvo_pcp.pre_etiqueta_contabiliza_amostra();
)SQL");
}

// This only registers the definitions; each connection has to run them for itself. A temporary
// table cannot belong to a named schema, so the schema becomes a prefix, as in
// tarvo__empresa_sessao. The functions of routinesSql use these names and columns, so both must
// change together. IF NOT EXISTS lets a connection run them again.
QString sessionObjectsSql() {
    // Schema, name and DDL of each object private to a connection.
    return QStringLiteral(R"SQL(
INSERT INTO ora.session_object (seq, schema_name, object_name, ddl) VALUES
 (1, 'TARVO', 'CLAUSULA_IN',
  'CREATE TEMP TABLE IF NOT EXISTS tarvo__clausula_in (chave numeric, numero numeric, data timestamp(0), caracter varchar(4000))'),
 (2, 'TARVO', 'TARVO_SESSION',
  'CREATE TEMP TABLE IF NOT EXISTS tarvo__tarvo_session (name varchar(200), c_value varchar(4000), n_value numeric)'),
 (3, 'TARVO', 'EMPRESA_SESSAO',
  'CREATE TEMP TABLE IF NOT EXISTS tarvo__empresa_sessao (codigo_empresa numeric)'),
 (4, 'TARVO_FIS', 'INCONSISTENCIA_CONTABILIZACAO',
  'CREATE TEMP TABLE IF NOT EXISTS tarvo_fis__inconsistencia_contabilizacao (codigo_empresa numeric, data timestamp(0), chave numeric, especie varchar(30), documento varchar(30), descricao_erro varchar(4000))');
)SQL");
}

// Each pattern borrows the message of the row whose priority is modelo: a lock timeout (33) gets
// the words of 30. Those rows must be there first, since the join drops a pattern without its
// model, and a model priority held by two rows would insert the pattern twice. The patterns are
// English, so they match only while the server reports errors in English.
QString serverErrorMessagesSql() {
    // The server's words for the same refusals the SQLite patterns word.
    return QStringLiteral(R"SQL(
INSERT INTO tarvo.mensagem_erro (prioridade, padrao, mensagem)
SELECT v.prioridade, v.padrao, m.mensagem
  FROM (VALUES (12, '%duplicate key value violates unique constraint%', 10),
               (32, '%could not obtain lock%', 30),
               (33, '%canceling statement due to lock timeout%', 30),
               (34, '%deadlock detected%', 30),
               (52, '%violates foreign key constraint%', 50),
               (62, '%violates not-null constraint%', 60),
               (71, '%violates check constraint%', 70)) AS v (prioridade, padrao, modelo)
  JOIN tarvo.mensagem_erro m ON m.prioridade = v.modelo;
)SQL");
}

} // namespace hostdb::postgres::detail
