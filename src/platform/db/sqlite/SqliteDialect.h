#pragma once
// Rewrites the module's Oracle-dialect text into statements SQLite runs. Each rule is
// general (not written for one statement):
//  - schema-qualified names SCHEMA.NAME -> SCHEMA__NAME for the catalog's schemas;
//  - package routines SCHEMA.PKG.ROUTINE, with or without parentheses -> SCHEMA__PKG__ROUTINE(...);
//  - SYSDATE -> ORA_SYSDATE(), USER -> ORA_USER();
//  - parameters -> ?N numbered as oracle::parameterNames();
//  - '' -> NULL; a || b || c -> ORA_CONCAT(a, b, c);
//  - dates against text, as Oracle converts them with the session's format DD/MM/YYYY, where
//    a date is a column declared DATE or a name a select list of the statement gives one
//    (col "Alias", t.col alias, at any depth): a 'dd/mm/yyyy[ hh:mi[:ss]]' literal compared
//    with a date -> its day count; a parameter compared with a date -> ORA_TEXT_TO_DATE(?n)
//    (not in SET date = :p); a date under LIKE, UPPER or LOWER -> ORA_DATE_TO_TEXT(date);
//  - unquoted names upper-cased, so result columns come out as Oracle names them;
//  - BEGIN s1; s2; END; -> s1, s2 run in order; a procedure call statement -> SELECT routine(...);
//  - DELETE t WHERE -> DELETE FROM t WHERE; MINUS -> EXCEPT;
//  - SET ROLE r IDENTIFIED BY p -> SELECT SYS__SET_ROLE('R', 'p').
#include "../DatabaseError.h"
#include "../FieldKind.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace dbaccess::sqlite {

// What the dialect needs to know of the database. Names are upper case.
struct Catalog {
    QSet<QString> schemas;     // TARVO, TARVO_PCP, ... (prefixes of SCHEMA__NAME objects)
    QSet<QString> dateColumns; // names of columns declared DATE in any table or view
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
};

Translation translate(const QString& oracleSql, const Catalog& catalog);

// Oracle's answer to a second statement in one text, or to a NUL in it.
DatabaseError invalidCharacter();

} // namespace dbaccess::sqlite
