#pragma once
// The Oracle dialect as PostgreSQL reads it: schemas are real schemas, a package routine
// SCHEMA.PKG.ROUTINE is the function SCHEMA.PKG__ROUTINE, parameters are $N, dates are
// timestamps, quoted names are in PostgreSQL's case, and the session-private objects are
// temporary tables named SCHEMA__NAME (see oracle/OracleDialect.h).
#include "../oracle/OracleDialect.h"

struct pg_conn;

namespace dbaccess::postgres {

const oracle::DialectTarget& postgresTarget();

// Schemas, DATE columns and session-private objects of the database.
oracle::Catalog readCatalog(pg_conn* conn);

} // namespace dbaccess::postgres
