#pragma once
// The functions the Oracle dialect writes (ORA_SYSDATE, ORA_USER, ORA_CONCAT, ...) and the
// Oracle behaviours PostgreSQL and orafce lack (date arithmetic in days, NVL across number
// kinds), as schema ora of a database. A database gets them once, when it is created;
// every connection then puts ora first on its search path.
#include <QString>

struct pg_conn;

namespace dbaccess::postgres {

// The SQL that creates (or replaces) schema ora, orafce and the list of session objects.
QString oracleFunctionsSql();
// Oracle's built-ins where PostgreSQL's or orafce's answer differs (run after the above).
QString oracleBuiltinsSql();
// Runs it on the connection (a superuser's or the database owner's).
void installOracleFunctions(pg_conn* conn);
// Creates, for this connection, the session-private objects ora.session_object lists
// (nothing in a database without them).
void createSessionObjects(pg_conn* conn);

} // namespace dbaccess::postgres
