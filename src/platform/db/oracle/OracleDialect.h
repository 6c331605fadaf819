#pragma once
// Rewrites the module's Oracle-dialect text into statements an engine runs. One set of
// rules for every engine; a DialectTarget says how the engine spells what differs. Each
// rule is general (not written for one statement):
//  - schema-qualified names SCHEMA.NAME -> SCHEMA<separator>NAME for the catalog's schemas;
//  - package routines SCHEMA.PKG.ROUTINE, with or without parentheses ->
//    SCHEMA<separator>PKG__ROUTINE(...);
//  - SYSDATE -> ORA_SYSDATE(), USER -> ORA_USER() (functions every engine provides);
//  - parameters -> ?N or $N numbered as oracle::parameterNames();
//  - '' -> NULL; a || b || c -> ORA_CONCAT(a, b, c);
//  - dates against text, as Oracle converts them with the session's format DD/MM/YYYY, where
//    a date is a column declared DATE or a name a select list of the statement gives one
//    (col "Alias", t.col alias, at any depth): a 'dd/mm/yyyy[ hh:mi[:ss]]' literal compared
//    with a date -> a date literal of the engine; a parameter compared with a date ->
//    ORA_TEXT_TO_DATE(?n) (not in SET date = :p); a date under LIKE, UPPER or LOWER ->
//    ORA_DATE_TO_TEXT(date);
//  - DECODE and NVL2 -> CASE, so only the branch taken is evaluated (ORA_DECODE_MATCH
//    compares a search with null matching null);
//  - unquoted names upper-cased, so result columns come out as Oracle names them;
//  - BEGIN s1; s2; END; -> s1, s2 run in order; a procedure call statement -> SELECT routine(...);
//  - DELETE t WHERE -> DELETE FROM t WHERE; MINUS -> EXCEPT;
//  - SET ROLE r IDENTIFIED BY p -> SELECT SYS<separator>SET_ROLE(?1, ?2) with 'R' and 'p' bound;
//  - where the engine asks: a subquery in FROM or JOIN without a name gets one; calls of
//    functions it names otherwise are renamed; an arithmetic operand of a comparison is
//    compared as a decimal, ORA_NUM(operand);
//  - a bare NULL argument of a built-in that gives null for null is null; NVL with a NULL
//    is its other argument;
//  - a text whose kind the text shows meeting a number -> TO_NUMBER(text): an operand of
//    arithmetic, a side of a comparison, IN list or BETWEEN against a number, an argument of
//    a numeric function (ABS, MOD, ROUND of a number, SUM, ...);
//  - the literal rules of OracleLiterals.h (DATE '...', TRIM(... FROM ...), text literals
//    in arithmetic and comparisons).
#include "../DatabaseError.h"
#include "../FieldKind.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace dbaccess::oracle {

// What the dialect needs to know of the database. Names are upper case.
struct Catalog {
    QSet<QString> schemas;        // TARVO, TARVO_PCP, ...
    QSet<QString> dateColumns;    // names of columns declared DATE in any table or view
    QSet<QString> sessionObjects; // SCHEMA.NAME of the objects private to each connection
};

// How an engine spells what the engines do not share.
struct DialectTarget {
    QString schemaSeparator = QStringLiteral("__"); // SCHEMA.NAME -> SCHEMA__NAME (SQLite), SCHEMA.NAME
    QChar parameterMark = u'?';                     // ?1 (SQLite), $1 (PostgreSQL)
    // A date literal: the day count (SQLite stores dates so) or TIMESTAMP 'yyyy-mm-dd hh:mi:ss'.
    bool datesAsDayCounts = true;
    // A function every ORA_CONCAT argument goes through, for an engine whose functions take
    // no argument of any kind (PostgreSQL); empty when none is needed.
    QString concatArgument;
    // Quoted names in the engine's own case: PostgreSQL folds unquoted names to lower case,
    // so Oracle's "CODIGO" is its "codigo" and the other way round.
    bool swapQuotedNameCase = false;
    // The schema of the session-private objects, which are then named SCHEMA__NAME in it
    // (PostgreSQL: pg_temp); empty when the engine finds them under their own names.
    QString sessionSchema;
    // A subquery in FROM or JOIN needs a name (PostgreSQL before 16); Oracle's may have none.
    bool nameFromSubqueries = false;
    // Oracle's ROWID pseudo-column as the engine names a row's address (PostgreSQL: CTID);
    // empty when the engine has ROWID itself. A select item keeps the name ROWID.
    QString rowId;
    // LIKE has no escape character unless ESCAPE names one, as on Oracle (PostgreSQL's
    // default is the backslash, so LIKE gets an explicit empty ESCAPE).
    bool likeWithoutEscape = false;
    // Oracle's type names in CREATE and ALTER as the engine spells them (NUMBER -> NUMERIC);
    // names not listed stay as written.
    QHash<QString, QString> typeNames;
    // Oracle functions the engine calls by another name (PostgreSQL: GREATEST, a keyword of its
    // own that skips nulls -> ORA_GREATEST).
    QHash<QString, QString> functionNames;
    // Arithmetic is binary (SQLite's doubles): an arithmetic operand of a comparison becomes
    // ORA_NUM(operand), its decimal value.
    bool decimalComparisons = true;
};

struct ColumnHint {
    std::optional<FieldKind> kind; // known from the select item (TO_DATE(..) -> DateTime)
    int size = 0;                  // RPAD(x, n), LPAD(x, n), SUBSTR(x, a, n) -> n
};

struct Translation {
    QStringList statements;          // run in order; only the last may return rows
    int parameterCount = 0;          // ?1..?parameterCount
    std::vector<ColumnHint> columns; // per select item of the outermost select, when known
    bool runsAsUnit = false;         // a block or a procedure call: all of it or nothing
    bool query = false;              // a SELECT or WITH: its last statement returns rows
    bool changesSchema = false;      // CREATE, DROP or ALTER: the catalog is read again after it
    bool holdsSecret = false;        // SET ROLE with a password: never kept beyond its one run
    // Values the statement binds itself after the named parameters (the role and password of
    // SET ROLE), never written into its text.
    QStringList boundValues;
};

Translation translate(const QString& oracleSql, const Catalog& catalog, const DialectTarget& target);

// True for a SELECT or WITH (possibly in parentheses): the statements that return rows.
// Blocks, calls and SET ROLE run to the end even though they become a SELECT of a routine.
bool isQuery(const QString& oracleSql);

// A name as Oracle and as an engine that folds unquoted names to lower case spell it:
// all upper case <-> all lower case; a name of mixed case stays as it is.
QString swapNameCase(const QString& name);

// The heading Oracle gives a column that is SYSDATE or USER alone, which the engine heads by
// the function standing in for it ("ORA_SYSDATE()", "ora_user"); any other heading as it is.
QString oracleHeading(const QString& engineHeading);

// Oracle's answer to a second statement in one text, or to a NUL in it.
DatabaseError invalidCharacter();

} // namespace dbaccess::oracle
