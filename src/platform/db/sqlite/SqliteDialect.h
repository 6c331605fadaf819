#pragma once
// The Oracle dialect as SQLite reads it: SCHEMA.NAME is the table SCHEMA__NAME of the one
// database file, parameters are ?N and dates are day counts (see oracle/OracleDialect.h).
#include "../oracle/OracleDialect.h"

namespace dbaccess::sqlite {

using oracle::Catalog;
using oracle::ColumnHint;
using oracle::invalidCharacter;
using oracle::Translation;

const oracle::DialectTarget& sqliteTarget();

inline Translation translate(const QString& oracleSql, const Catalog& catalog) {
    return oracle::translate(oracleSql, catalog, sqliteTarget());
}

} // namespace dbaccess::sqlite
