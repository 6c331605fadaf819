/*
 * Supplies one SQL script that creates functions in schema ora giving Oracle's results for number
 * text, dates, trimming, padding, searching, DECODE and numeric limits. Bodies name pg_catalog, or
 * oracle for orafce, to reach the underlying function, because the plain name could resolve to the
 * wrapper itself. Helpers such as ora_number_text and ora_error stand before the SQL functions
 * that call them, since PostgreSQL by default checks such bodies on creation. The script does not
 * create schema ora, orafce or ora.ora_sysdate, which to_date calls. CREATE OR REPLACE lets it run
 * again.
 */
#include "PostgresFunctions.h"

namespace dbaccess::postgres {

// Oracle's built-ins where PostgreSQL's or orafce's answer differs, in schema ora (first on
// the search path, so a function of the same arguments here is the one called).
QString oracleBuiltinsSql() {
    // The raw string ends only at its SQL delimiter, so backslashes and quotes reach the server
    // unchanged. In to_date the first matching element wins, so HH24 must precede HH and YYYY
    // precede YY. With today in 2024, RR reads 75 as 2075 - 100 = 1975 and 30 as 2030. In next_day
    // from a Monday (dow 1), TUE is 3 and (3 - 1 - 1 + 6) % 7 + 1 = 1 day, while MON gives 7, not
    // 0. to_char of 1234 with 999 gives four #, one more than the format's length. FMDD/MM becomes
    // FMDD/FMMM.
    return QStringLiteral(R"SQL(
-- Numbers as Oracle writes them: no trailing zeros and no zero before the point (.5, -.5);
-- only a fraction below one needs the pattern.
CREATE OR REPLACE FUNCTION ora.ora_number_text(numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN $1 > -1 AND $1 < 1 AND $1 <> 0 THEN regexp_replace(trim_scale($1)::text, '^(-?)0\.', '\1.')
              ELSE trim_scale($1)::text END $$;
CREATE OR REPLACE FUNCTION ora.ora_text(numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT ora.ora_number_text($1) $$;
CREATE OR REPLACE FUNCTION ora.ora_text(double precision) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT ora.ora_number_text($1::numeric) $$;
CREATE OR REPLACE FUNCTION ora.to_char(numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT ora.ora_number_text($1) $$;
CREATE OR REPLACE FUNCTION ora.to_char(double precision) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT ora.ora_number_text($1::numeric) $$;

-- A raised Oracle error, for SQL functions.
CREATE OR REPLACE FUNCTION ora.ora_error(text) RETURNS numeric LANGUAGE plpgsql VOLATILE AS $$
BEGIN RAISE EXCEPTION '%', $1; END $$;

-- TO_NUMBER of a text that is no number raises Oracle's invalid number.
CREATE OR REPLACE FUNCTION ora.to_number(text) RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN $1 ~ '^\s*[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?\s*$' THEN btrim($1)::numeric
              WHEN $1 IS NOT NULL THEN ora.ora_error('ORA-01722: invalid number') END $$;

-- Number format models: a number that does not fit fills the whole width with #.
-- (One expression, so that the server inlines it into the statement.)
CREATE OR REPLACE FUNCTION ora.ora_format_number(numeric, text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN position('#' IN pg_catalog.to_char($1, $2)) > 0
              THEN repeat('#', length(regexp_replace($2, '^FM', '', 'i')) + 1)
              ELSE nullif(pg_catalog.to_char($1, $2), '') END $$;
DO $$
DECLARE
  kind text;
BEGIN
  FOREACH kind IN ARRAY ARRAY['numeric', 'integer', 'bigint', 'double precision'] LOOP
    EXECUTE format('CREATE OR REPLACE FUNCTION ora.to_char(%s, text) RETURNS text LANGUAGE sql IMMUTABLE AS '
                   '$f$ SELECT ora.ora_format_number($1::numeric, $2) $f$', kind);
  END LOOP;
END $$;

-- Date format models: FM drops the padding of every element after it (PostgreSQL's FM
-- applies to the next element alone).
CREATE OR REPLACE FUNCTION ora.ora_date_format(text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN position('FM' IN upper($1)) = 0 THEN $1
    ELSE pg_catalog.substr($1, 1, position('FM' IN upper($1)) - 1) ||
         regexp_replace(regexp_replace(pg_catalog.substr($1, position('FM' IN upper($1)) + 2), 'FM', '', 'gi'),
                        '(DAY|DY|DDD|DD|D|MONTH|MON|MM|YYYY|YYY|YY|Y|RRRR|RR|HH24|HH12|HH|MI|SSSSS|SS|Q|WW|W|J)',
                        'FM\1', 'gi') END $$;
CREATE OR REPLACE FUNCTION ora.to_char(timestamp, text) RETURNS text LANGUAGE sql STABLE AS $$
  SELECT nullif(pg_catalog.to_char($1, ora.ora_date_format($2)), '') $$;

-- TO_DATE as Oracle reads a text: fields missing from the format take the first day of the
-- current month and year; RR puts 00-49 and 50-99 in the century nearer to today; leading
-- zeros may be missing; a day, month or time that does not exist is Oracle's error.
CREATE OR REPLACE FUNCTION ora.to_date(text, text) RETURNS timestamp(0) LANGUAGE plpgsql STABLE AS $$
DECLARE
  src text := $1;
  fmt text := regexp_replace(upper($2), 'FM|FX', '', 'g');
  elements text[] := ARRAY['SSSSS', 'YYYY', 'RRRR', 'HH24', 'HH12', 'MONTH', 'MON', 'DDD', 'YY', 'RR', 'MM', 'DD',
                           'HH', 'MI', 'SS', 'AM', 'PM', 'WW', 'Q', 'IW', 'CC', 'J', 'W'];
  month_names text[] := ARRAY['JANUARY', 'FEBRUARY', 'MARCH', 'APRIL', 'MAY', 'JUNE', 'JULY', 'AUGUST', 'SEPTEMBER',
                              'OCTOBER', 'NOVEMBER', 'DECEMBER'];
  portuguese_months text[] := ARRAY['JAN', 'FEV', 'MAR', 'ABR', 'MAI', 'JUN', 'JUL', 'AGO', 'SET', 'OUT', 'NOV', 'DEZ'];
  k int;
  today timestamp := ora.ora_sysdate();
  i int := 1; p int := 1; el text; cand text; digits text; n int; maxlen int;
  y int; mo int; d int; h int := 0; mi int := 0; s int := 0; pm boolean; twelve boolean := false; doy int;
BEGIN
  IF src IS NULL OR fmt IS NULL THEN RETURN NULL; END IF;
  WHILE i <= length(fmt) LOOP
    el := NULL;
    FOREACH cand IN ARRAY elements LOOP
      IF pg_catalog.substr(fmt, i, length(cand)) = cand THEN el := cand; EXIT; END IF;
    END LOOP;
    IF el IS NULL THEN
      i := i + 1;
      IF p <= length(src) AND pg_catalog.substr(src, p, 1) !~ '[0-9A-Za-z]' THEN p := p + 1; END IF;
      CONTINUE;
    END IF;
    i := i + length(el);
    -- A quarter or a week does not name a day: Oracle refuses them in a date's input.
    IF el IN ('Q', 'WW', 'W', 'IW', 'CC') THEN RAISE EXCEPTION 'ORA-01820: format code cannot appear in date input format'; END IF;
    -- A month's name: English in full or abbreviated, or the plant's Portuguese abbreviation.
    IF el IN ('MON', 'MONTH') THEN
      mo := NULL;
      FOR k IN 1..12 LOOP
        IF upper(pg_catalog.substr(src, p, length(month_names[k]))) = month_names[k] THEN
          mo := k; p := p + length(month_names[k]); EXIT;
        END IF;
        IF upper(pg_catalog.substr(src, p, 3)) IN (pg_catalog.substr(month_names[k], 1, 3), portuguese_months[k]) THEN
          mo := k; p := p + 3; EXIT;
        END IF;
      END LOOP;
      IF mo IS NULL THEN RAISE EXCEPTION 'ORA-01843: not a valid month'; END IF;
      CONTINUE;
    END IF;
    IF el IN ('AM', 'PM') THEN
      pm := upper(pg_catalog.substr(src, p, 2)) = 'PM';
      p := p + 2;
      CONTINUE;
    END IF;
    maxlen := CASE el WHEN 'YYYY' THEN 4 WHEN 'RRRR' THEN 4 WHEN 'RR' THEN 4 WHEN 'SSSSS' THEN 5 WHEN 'DDD' THEN 3
                      WHEN 'J' THEN 7 ELSE 2 END;
    digits := substring(pg_catalog.substr(src, p) FROM '^[0-9]{1,' || maxlen || '}');
    IF digits IS NULL THEN
      RAISE EXCEPTION 'ORA-01858: a non-numeric character was found where a numeric was expected';
    END IF;
    p := p + length(digits);
    n := digits::int;
    CASE el
      WHEN 'YYYY' THEN y := n;
      WHEN 'YY' THEN y := extract(year FROM today)::int / 100 * 100 + n;
      WHEN 'RR', 'RRRR' THEN
        IF length(digits) > 2 THEN y := n;
        ELSE
          y := extract(year FROM today)::int / 100 * 100 + n;
          IF n >= 50 AND extract(year FROM today)::int % 100 < 50 THEN y := y - 100;
          ELSIF n < 50 AND extract(year FROM today)::int % 100 >= 50 THEN y := y + 100; END IF;
        END IF;
      WHEN 'MM' THEN mo := n;
      WHEN 'DD' THEN d := n;
      WHEN 'DDD' THEN doy := n;
      WHEN 'J' THEN
        y := extract(year FROM pg_catalog.to_date(digits, 'J'))::int;
        mo := extract(month FROM pg_catalog.to_date(digits, 'J'))::int;
        d := extract(day FROM pg_catalog.to_date(digits, 'J'))::int;
      WHEN 'HH24' THEN h := n;
      WHEN 'HH', 'HH12' THEN h := n; twelve := true;
      WHEN 'MI' THEN mi := n;
      WHEN 'SS' THEN s := n;
      WHEN 'SSSSS' THEN
        IF n > 86399 THEN RAISE EXCEPTION 'ORA-01853: seconds in day must be between 0 and 86399'; END IF;
        h := n / 3600; mi := n / 60 % 60; s := n % 60;
    END CASE;
  END LOOP;
  IF btrim(pg_catalog.substr(src, p)) <> '' THEN
    RAISE EXCEPTION 'ORA-01830: date format picture ends before converting entire input string';
  END IF;
  y := coalesce(y, extract(year FROM today)::int);
  IF doy IS NOT NULL THEN
    IF doy < 1 OR doy > 365 + (CASE WHEN make_date(y, 12, 31) - make_date(y, 1, 1) = 365 THEN 1 ELSE 0 END) THEN
      RAISE EXCEPTION 'ORA-01848: day of year must be between 1 and 365 (366 for leap year)';
    END IF;
    mo := extract(month FROM make_date(y, 1, 1) + doy - 1)::int;
    d := extract(day FROM make_date(y, 1, 1) + doy - 1)::int;
  END IF;
  mo := coalesce(mo, extract(month FROM today)::int);
  d := coalesce(d, 1);
  IF mo < 1 OR mo > 12 THEN RAISE EXCEPTION 'ORA-01843: not a valid month'; END IF;
  IF d < 1 OR d > 31 THEN
    RAISE EXCEPTION 'ORA-01847: day of month must be between 1 and last day of month';
  END IF;
  IF d > extract(day FROM make_date(y, mo, 1) + interval '1 month - 1 day') THEN
    RAISE EXCEPTION 'ORA-01839: date not valid for month specified';
  END IF;
  IF twelve THEN
    IF h < 1 OR h > 12 THEN RAISE EXCEPTION 'ORA-01849: hour must be between 1 and 12'; END IF;
    h := h % 12 + CASE WHEN pm THEN 12 ELSE 0 END;
  END IF;
  IF h > 23 THEN RAISE EXCEPTION 'ORA-01850: hour must be between 0 and 23'; END IF;
  IF mi > 59 THEN RAISE EXCEPTION 'ORA-01851: minutes must be between 0 and 59'; END IF;
  IF s > 59 THEN RAISE EXCEPTION 'ORA-01852: seconds must be between 0 and 59'; END IF;
  RETURN make_timestamp(y, mo, d, h, mi, s);
END $$;
-- TO_DATE without a format reads the session's date format.
CREATE OR REPLACE FUNCTION ora.to_date(text) RETURNS timestamp(0) LANGUAGE sql STABLE AS $$
  SELECT ora.to_date($1, 'DD/MM/YYYY HH24:MI:SS') $$;

-- GREATEST and LEAST are null when an argument is null (PostgreSQL's skip nulls).
CREATE OR REPLACE FUNCTION ora.ora_greatest(VARIADIC anycompatiblearray) RETURNS anycompatible
  LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN array_position($1, NULL) IS NULL THEN (SELECT max(v) FROM unnest($1) v) END $$;
CREATE OR REPLACE FUNCTION ora.ora_least(VARIADIC anycompatiblearray) RETURNS anycompatible
  LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN array_position($1, NULL) IS NULL THEN (SELECT min(v) FROM unnest($1) v) END $$;

-- What trims or pads to nothing is null.
CREATE OR REPLACE FUNCTION ora.ora_trim(text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT nullif(pg_catalog.btrim($1), '') $$;
CREATE OR REPLACE FUNCTION ora.ora_trim(text, text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT nullif(pg_catalog.btrim($1, $2), '') $$;
CREATE OR REPLACE FUNCTION ora.ltrim(text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT nullif(pg_catalog.ltrim($1), '') $$;
CREATE OR REPLACE FUNCTION ora.ltrim(text, text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT nullif(pg_catalog.ltrim($1, $2), '') $$;
CREATE OR REPLACE FUNCTION ora.rtrim(text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT nullif(pg_catalog.rtrim($1), '') $$;
CREATE OR REPLACE FUNCTION ora.rtrim(text, text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT nullif(pg_catalog.rtrim($1, $2), '') $$;
CREATE OR REPLACE FUNCTION ora.concat(text, text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT nullif(pg_catalog.concat($1, $2), '') $$;
-- LPAD and RPAD: a length under 1 is null, a fractional one is truncated.
CREATE OR REPLACE FUNCTION ora.lpad(text, integer, text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT nullif(oracle.lpad($1, $2, $3), '') $$;
CREATE OR REPLACE FUNCTION ora.lpad(text, integer) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT nullif(oracle.lpad($1, $2), '') $$;
CREATE OR REPLACE FUNCTION ora.lpad(text, numeric, text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT ora.lpad($1, trunc($2)::integer, $3) $$;
CREATE OR REPLACE FUNCTION ora.lpad(text, numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT ora.lpad($1, trunc($2)::integer) $$;
CREATE OR REPLACE FUNCTION ora.rpad(text, integer, text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT nullif(oracle.rpad($1, $2, $3), '') $$;
CREATE OR REPLACE FUNCTION ora.rpad(text, integer) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT nullif(oracle.rpad($1, $2), '') $$;
CREATE OR REPLACE FUNCTION ora.rpad(text, numeric, text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT ora.rpad($1, trunc($2)::integer, $3) $$;
CREATE OR REPLACE FUNCTION ora.rpad(text, numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT ora.rpad($1, trunc($2)::integer) $$;

-- INSTR: a start of 0 finds nothing; numbers are searched as their text.
CREATE OR REPLACE FUNCTION ora.instr(text, text, integer, integer) RETURNS integer LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN $3 = 0 THEN 0 ELSE oracle.instr($1, $2, $3, $4) END $$;
CREATE OR REPLACE FUNCTION ora.instr(text, text, integer) RETURNS integer LANGUAGE sql IMMUTABLE AS $$
  SELECT ora.instr($1, $2, $3, 1) $$;
CREATE OR REPLACE FUNCTION ora.instr(numeric, numeric) RETURNS integer LANGUAGE sql IMMUTABLE AS $$
  SELECT oracle.instr(ora.ora_text($1), ora.ora_text($2)) $$;
-- Text functions of a number take its text.
CREATE OR REPLACE FUNCTION ora.length(numeric) RETURNS integer LANGUAGE sql IMMUTABLE AS $$
  SELECT length(ora.ora_text($1)) $$;
CREATE OR REPLACE FUNCTION ora.upper(numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT ora.ora_text($1) $$;
CREATE OR REPLACE FUNCTION ora.lower(numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT ora.ora_text($1) $$;
-- A fractional count of decimals, months or a character code is truncated.
CREATE OR REPLACE FUNCTION ora.round(numeric, numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  SELECT round($1, trunc($2)::integer) $$;
CREATE OR REPLACE FUNCTION ora.trunc(numeric, numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  SELECT trunc($1, trunc($2)::integer) $$;
CREATE OR REPLACE FUNCTION ora.chr(numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT chr(trunc($1)::integer) $$;
CREATE OR REPLACE FUNCTION ora.add_months(timestamp, integer) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS $$
  SELECT (oracle.add_months($1::pg_catalog.date, $2) + $1::time)::timestamp(0) $$;
CREATE OR REPLACE FUNCTION ora.add_months(timestamp, numeric) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS $$
  SELECT ora.add_months($1, trunc($2)::integer) $$;
-- NEXT_DAY: a name that starts with the day's abbreviation in English or in the plant's
-- Brazilian Portuguese, in any case (what follows the abbreviation is not read); any other
-- name is Oracle's error.
CREATE OR REPLACE FUNCTION ora.next_day(timestamp, text) RETURNS timestamp(0) LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
  abbreviation text := pg_catalog.substr(translate(upper(btrim($2)), 'á', 'Á'), 1, 3);
  weekday int := coalesce(array_position(ARRAY['SUN', 'MON', 'TUE', 'WED', 'THU', 'FRI', 'SAT'], abbreviation),
                          array_position(ARRAY['DOM', 'SEG', 'TER', 'QUA', 'QUI', 'SEX', 'SÁB'], abbreviation));
BEGIN
  IF weekday IS NULL THEN RAISE EXCEPTION 'ORA-01846: not a valid day of the week'; END IF;
  RETURN ($1 + ((weekday - 1 - extract(dow FROM $1)::int + 6) % 7 + 1) * interval '1 day')::timestamp(0);
END $$;
-- DECODE's search when the first search is a text: both compared as texts (a number as
-- Oracle writes it, so 1 is not '01'); when it is a number: both compared as numbers.
DO $$
DECLARE
  a text;
  b text;
BEGIN
  FOREACH a IN ARRAY ARRAY['text', 'numeric', 'double precision'] LOOP
    FOREACH b IN ARRAY ARRAY['text', 'numeric', 'double precision'] LOOP
      EXECUTE format('CREATE OR REPLACE FUNCTION ora.ora_decode_text(%s, %s) RETURNS boolean LANGUAGE sql IMMUTABLE AS '
                     '$f$ SELECT %s IS NOT DISTINCT FROM %s $f$', a, b,
                     CASE a WHEN 'text' THEN '$1' ELSE 'ora.ora_text($1)' END,
                     CASE b WHEN 'text' THEN '$2' ELSE 'ora.ora_text($2)' END);
      EXECUTE format('CREATE OR REPLACE FUNCTION ora.ora_decode_number(%s, %s) RETURNS boolean LANGUAGE sql STABLE AS '
                     '$f$ SELECT %s IS NOT DISTINCT FROM %s $f$', a, b,
                     CASE a WHEN 'text' THEN 'ora.to_number($1)' WHEN 'numeric' THEN '$1' ELSE '$1::numeric' END,
                     CASE b WHEN 'text' THEN 'ora.to_number($2)' WHEN 'numeric' THEN '$2' ELSE '$2::numeric' END);
    END LOOP;
  END LOOP;
END $$;
-- TO_NUMBER of a number is the number (DECODE's and NVL's results take the first one's kind).
CREATE OR REPLACE FUNCTION ora.to_number(numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT $1 $$;

-- POWER of a negative number takes a whole exponent only, SQRT no negative number: Oracle's
-- out of range.
DO $$
DECLARE
  kind text;
BEGIN
  FOREACH kind IN ARRAY ARRAY['numeric', 'double precision'] LOOP
    EXECUTE format('CREATE OR REPLACE FUNCTION ora.power(%1$s, %1$s) RETURNS %1$s LANGUAGE sql IMMUTABLE AS '
                   '$f$ SELECT CASE WHEN ($1 < 0 AND $2 <> trunc($2)) OR ($1 = 0 AND $2 < 0) '
                   'THEN ora.ora_error(''ORA-01428: argument '''''' || ora.ora_text($1) || '''''' is out of range'')::%1$s '
                   'ELSE pg_catalog.power($1, $2) END $f$', kind);
    EXECUTE format('CREATE OR REPLACE FUNCTION ora.sqrt(%1$s) RETURNS %1$s LANGUAGE sql IMMUTABLE AS '
                   '$f$ SELECT CASE WHEN $1 < 0 '
                   'THEN ora.ora_error(''ORA-01428: argument '''''' || ora.ora_text($1) || '''''' is out of range'')::%1$s '
                   'ELSE pg_catalog.sqrt($1) END $f$', kind);
  END LOOP;
END $$;

-- NVL of a text and a number is a text, as the first argument's kind.
CREATE OR REPLACE FUNCTION ora.nvl(text, numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT coalesce($1, ora.ora_text($2)) $$;

-- MONTHS_BETWEEN: whole months when the days of the month match or both are last days,
-- else a 31-day month for the difference of the days and of the times of day.
CREATE OR REPLACE FUNCTION ora.months_between(timestamp, timestamp) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  SELECT (extract(year FROM $1) - extract(year FROM $2)) * 12 + extract(month FROM $1) - extract(month FROM $2) +
         CASE WHEN extract(day FROM $1) = extract(day FROM $2)
                OR (extract(day FROM $1 + interval '1 day') = 1 AND extract(day FROM $2 + interval '1 day') = 1)
              THEN 0
              ELSE (extract(day FROM $1) - extract(day FROM $2) +
                    (extract(epoch FROM $1::time) - extract(epoch FROM $2::time)) / 86400) / 31 END $$;
)SQL");
}

} // namespace dbaccess::postgres
