/*
 * Gives a PostgreSQL database the Oracle behaviour that translated statements call on, in two
 * stages. Installation runs once per database and creates the schema ora with its tables, types,
 * functions and operators. After that, each PostgresConnection runs the statements stored in
 * ora.session_object while it is being set up, which gives it its private temporary tables. The
 * two stages meet only in that table: installation creates it, and createSessionObjects reads it.
 * A connection reaches the functions by unqualified name because its search path puts ora ahead of
 * oracle and pg_catalog.
 */
#include "PostgresFunctions.h"

#include "PostgresResult.h"

namespace dbaccess::postgres {

// The script can be run again on a database that already has it. Functions are replaced, while
// tables and their rows stay, so a time zone set by the owner and the rows of ora.session_object
// survive. CREATE DOMAIN and CREATE OPERATOR have no IF NOT EXISTS, hence the DO blocks that look
// in the catalog first; a new domain or operator needs the same kind of test. In the operator loop
// one test for + also covers the - created beside it, so the two must stay together. The one_row
// key and its CHECK hold ora.server_clock to a single row.
QString oracleFunctionsSql() {
    // Order matters, since PostgreSQL by default checks the body of an SQL function when it is
    // created: orafce comes before the wrappers around oracle.substr, the clock tables before
    // ora_sysdate, and the three-argument replace before the two-argument one. Empty results
    // become null as on Oracle, so replacing 'b' in 'b' with null gives null, and in 'abc' gives
    // 'ac'. In the century TRUNC the division is between integers: year 2000 gives 1999 / 100 *
    // 100 + 1 = 1901, and 2001 gives 2001. Inside a $$ body the nested functions are quoted with
    // $f$, because a second $$ would end the block.
    return QStringLiteral(R"SQL(
CREATE EXTENSION IF NOT EXISTS orafce;
CREATE SCHEMA IF NOT EXISTS ora;
GRANT USAGE ON SCHEMA ora TO PUBLIC;

-- Objects private to each connection: every connection creates them (temporary tables),
-- and the dialect writes SCHEMA.NAME of one as pg_temp.SCHEMA__NAME.
CREATE TABLE IF NOT EXISTS ora.session_object (
    seq integer PRIMARY KEY,
    schema_name text NOT NULL,
    object_name text NOT NULL,
    ddl text NOT NULL);
GRANT SELECT ON ora.session_object TO PUBLIC;

-- Oracle's type names in a CREATE or a CAST: NUMBER, DATE (to the second), BLOB, CLOB;
-- VARCHAR2 comes from orafce.
DO $$ BEGIN
  IF to_regtype('ora.number') IS NULL THEN CREATE DOMAIN ora.number AS numeric; END IF;
  IF to_regtype('ora.date') IS NULL THEN CREATE DOMAIN ora.date AS timestamp(0); END IF;
  IF to_regtype('ora.blob') IS NULL THEN CREATE DOMAIN ora.blob AS bytea; END IF;
  IF to_regtype('ora.clob') IS NULL THEN CREATE DOMAIN ora.clob AS text; END IF;
END $$;

-- The plant's clock: the server's time in the plant's time zone. Only the owner of the
-- database sets the zone (UPDATE ora.server_clock SET time_zone = 'America/Sao_Paulo');
-- no session setting of a user changes it. It starts as the installing session's zone.
CREATE TABLE IF NOT EXISTS ora.server_clock (
    one_row boolean PRIMARY KEY DEFAULT true CHECK (one_row),
    time_zone text NOT NULL CHECK (timestamptz '2000-01-01 00:00+00' AT TIME ZONE time_zone IS NOT NULL));
INSERT INTO ora.server_clock (time_zone) VALUES (current_setting('TimeZone')) ON CONFLICT DO NOTHING;
REVOKE ALL ON ora.server_clock FROM PUBLIC;
GRANT SELECT ON ora.server_clock TO PUBLIC;

-- A session's clock fixed by the owner of the database, for tests of time-dependent rules:
-- by server process and its start, so a later session on the same process id runs on the
-- real clock.
CREATE TABLE IF NOT EXISTS ora.fixed_clock (
    pid integer PRIMARY KEY,
    backend_start timestamptz NOT NULL,
    fixed_at timestamp(0) NOT NULL);
REVOKE ALL ON ora.fixed_clock FROM PUBLIC;
GRANT SELECT ON ora.fixed_clock TO PUBLIC;

-- SYSDATE: the plant's clock, to the second, fixed for the statement. Operators are named
-- in pg_catalog so that nothing on a session's search path can stand in for them.
CREATE OR REPLACE FUNCTION ora.ora_sysdate() RETURNS timestamp(0) LANGUAGE sql STABLE AS $$
  SELECT coalesce(
    (SELECT f.fixed_at FROM ora.fixed_clock f
      WHERE f.pid OPERATOR(pg_catalog.=) pg_catalog.pg_backend_pid()
        AND f.backend_start OPERATOR(pg_catalog.=)
            (SELECT a.backend_start FROM pg_catalog.pg_stat_get_activity(pg_catalog.pg_backend_pid()) a)),
    pg_catalog.date_trunc('second', pg_catalog.timezone((SELECT c.time_zone FROM ora.server_clock c),
                                                        pg_catalog.statement_timestamp()))::timestamp(0)) $$;

-- USER: the login (not a role set later), in upper case as Oracle names users.
CREATE OR REPLACE FUNCTION ora.ora_user() RETURNS text LANGUAGE sql STABLE AS $$
  SELECT upper(session_user::text) $$;

-- A date as text with the session's date format, as Oracle converts it implicitly.
CREATE OR REPLACE FUNCTION ora.ora_date_to_text(timestamp) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT to_char($1, 'DD/MM/YYYY') $$;
CREATE OR REPLACE FUNCTION ora.ora_date_to_text(text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT $1 $$;
CREATE OR REPLACE FUNCTION ora.ora_text_to_date(text) RETURNS timestamp(0) LANGUAGE sql STABLE AS $$
  SELECT $1::timestamp(0) $$;
CREATE OR REPLACE FUNCTION ora.ora_text_to_date(timestamp) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS $$
  SELECT $1::timestamp(0) $$;

-- Any value as the text || joins: dates in the session's format, numbers as TO_CHAR writes them
-- (ora_text of a number is with the other built-ins).
CREATE OR REPLACE FUNCTION ora.ora_text(text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT $1 $$;
CREATE OR REPLACE FUNCTION ora.ora_text(timestamp) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT to_char($1, 'DD/MM/YYYY') $$;
-- SUBSTR past the end is null, as on Oracle (orafce's gives an empty text).
CREATE OR REPLACE FUNCTION ora.substr(text, integer) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT nullif(oracle.substr($1, $2), '') $$;
CREATE OR REPLACE FUNCTION ora.substr(text, integer, integer) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT nullif(oracle.substr($1, $2, $3), '') $$;
CREATE OR REPLACE FUNCTION ora.substr(varchar, numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT nullif(oracle.substr($1, $2), '') $$;
CREATE OR REPLACE FUNCTION ora.substr(varchar, numeric, numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT nullif(oracle.substr($1, $2, $3), '') $$;
-- REPLACE with a null (empty) replacement removes what it searches; a null search changes nothing.
CREATE OR REPLACE FUNCTION ora.replace(text, text, text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN $2 IS NULL THEN $1 ELSE nullif(pg_catalog.replace($1, $2, coalesce($3, '')), '') END $$;
CREATE OR REPLACE FUNCTION ora.replace(text, text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT ora.replace($1, $2, NULL) $$;
-- TO_CHAR of a text is the text (DECODE's results take the first one's kind).
CREATE OR REPLACE FUNCTION ora.to_char(text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT $1 $$;
-- a || b || c: nulls count as empty text, and an empty result is null.
CREATE OR REPLACE FUNCTION ora.ora_concat(VARIADIC text[]) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT nullif(array_to_string($1, ''), '') $$;

-- DECODE's search: null matches null.
CREATE OR REPLACE FUNCTION ora.ora_decode_match(anycompatible, anycompatible) RETURNS boolean
  LANGUAGE sql IMMUTABLE AS $$ SELECT $1 IS NOT DISTINCT FROM $2 $$;

-- NVL of any two numbers, texts or dates (orafce's wants both of one type).
CREATE OR REPLACE FUNCTION ora.nvl(numeric, numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  SELECT coalesce($1, $2) $$;
CREATE OR REPLACE FUNCTION ora.nvl(integer, integer) RETURNS integer LANGUAGE sql IMMUTABLE AS $$
  SELECT coalesce($1, $2) $$;
CREATE OR REPLACE FUNCTION ora.nvl(text, text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT coalesce($1, $2) $$;
CREATE OR REPLACE FUNCTION ora.nvl(timestamp, timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $$
  SELECT coalesce($1, $2) $$;

-- Date arithmetic in days, as Oracle counts it: date + n, n + date, date - n, date - date.
CREATE OR REPLACE FUNCTION ora.days_between(timestamp, timestamp) RETURNS numeric
  LANGUAGE sql IMMUTABLE AS $$ SELECT (extract(epoch FROM $1) - extract(epoch FROM $2)) / 86400 $$;
-- For each kind of number, so that ours match better than orafce's (on its own date type).
DO $$
DECLARE
  kind text;
BEGIN
  FOREACH kind IN ARRAY ARRAY['numeric', 'integer', 'bigint', 'smallint', 'double precision'] LOOP
    EXECUTE format('CREATE OR REPLACE FUNCTION ora.date_plus_days(timestamp, %s) RETURNS timestamp(0) '
                   'LANGUAGE sql IMMUTABLE AS $f$ SELECT ($1 + $2 * interval ''1 day'')::timestamp(0) $f$', kind);
    EXECUTE format('CREATE OR REPLACE FUNCTION ora.date_minus_days(timestamp, %s) RETURNS timestamp(0) '
                   'LANGUAGE sql IMMUTABLE AS $f$ SELECT ($1 - $2 * interval ''1 day'')::timestamp(0) $f$', kind);
    EXECUTE format('CREATE OR REPLACE FUNCTION ora.days_plus_date(%s, timestamp) RETURNS timestamp(0) '
                   'LANGUAGE sql IMMUTABLE AS $f$ SELECT ($2 + $1 * interval ''1 day'')::timestamp(0) $f$', kind);
    IF NOT EXISTS (SELECT 1 FROM pg_operator o JOIN pg_namespace n ON n.oid = o.oprnamespace
                    WHERE n.nspname = 'ora' AND o.oprname = '+' AND o.oprright = kind::regtype) THEN
      EXECUTE format('CREATE OPERATOR ora.+ (LEFTARG = timestamp, RIGHTARG = %s, FUNCTION = ora.date_plus_days)', kind);
      EXECUTE format('CREATE OPERATOR ora.- (LEFTARG = timestamp, RIGHTARG = %s, FUNCTION = ora.date_minus_days)', kind);
    END IF;
    -- n + date is date + n.
    IF NOT EXISTS (SELECT 1 FROM pg_operator o JOIN pg_namespace n ON n.oid = o.oprnamespace
                    WHERE n.nspname = 'ora' AND o.oprname = '+' AND o.oprleft = kind::regtype) THEN
      EXECUTE format('CREATE OPERATOR ora.+ (LEFTARG = %s, RIGHTARG = timestamp, FUNCTION = ora.days_plus_date)', kind);
    END IF;
  END LOOP;
  IF NOT EXISTS (SELECT 1 FROM pg_operator o JOIN pg_namespace n ON n.oid = o.oprnamespace
                  WHERE n.nspname = 'ora' AND o.oprname = '-' AND o.oprright = 'timestamp'::regtype) THEN
    CREATE OPERATOR ora.- (LEFTARG = timestamp, RIGHTARG = timestamp, FUNCTION = ora.days_between);
  END IF;
END $$;

-- TRUNC of a date keeps a timestamp (orafce's works on timestamp with time zone).
CREATE OR REPLACE FUNCTION ora.trunc(timestamp) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS $$
  SELECT date_trunc('day', $1)::timestamp(0) $$;
-- Centuries start in years ...01 (orafce's year 2000 starts one).
CREATE OR REPLACE FUNCTION ora.trunc(timestamp, text) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN upper(btrim($2)) IN ('CC', 'SCC')
              THEN make_timestamp((extract(year FROM $1)::int - 1) / 100 * 100 + 1, 1, 1, 0, 0, 0)
              ELSE oracle.trunc($1::pg_catalog.timestamptz, $2)::timestamp(0) END $$;
)SQL");
}

// Installs or updates the schema on conn, whose login needs the right to create extensions and
// schemas. On the first run the plant's time zone is taken from conn's TimeZone setting at that
// moment, so it has to be set beforehand; a later run leaves the stored zone alone. Session tables
// are not created here: a connection that is already open gets them through loadSessionObjects.
void installOracleFunctions(pg_conn* conn) {
    // This text goes first because it creates the schema ora and the orafce extension.
    exec(conn, oracleFunctionsSql());
    exec(conn, oracleBuiltinsSql());
}

// Called by PostgresConnection::loadSessionObjects after the search path is pinned and before the
// catalog is refreshed. Keep that order: the names in the stored statements resolve through the
// pinned path, and the next catalog read has to see the date columns of the new tables.
void createSessionObjects(pg_conn* conn) {
    // A database without the schema is a normal case, since one must be able to connect in order
    // to install it. to_regclass gives null for a missing table where a direct SELECT would fail,
    // and the boolean arrives as the text 't' or 'f'.
    if (exec(conn, QStringLiteral("SELECT to_regclass('ora.session_object') IS NOT NULL")).text(0, 0) != u't')
        return;
    // Rows come in seq order, so a statement may build on objects made by those with a lower seq.
    const Result ddl = exec(conn, QStringLiteral("SELECT ddl FROM ora.session_object ORDER BY seq"));
    // Each statement runs as stored, with the rights of the connected login, and nothing is
    // dropped beforehand. Since loadSessionObjects may be called again on the same connection, a
    // stored statement has to cope with its object already being there, for example through IF NOT
    // EXISTS.
    for (int row = 0; row < ddl.rows(); ++row)
        exec(conn, ddl.text(row, 0));
}

} // namespace dbaccess::postgres
