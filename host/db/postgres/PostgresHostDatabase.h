#pragma once
// The host database on a PostgreSQL server: the same tables, indexes and rows as on SQLite
// (the tables are read off the SQLite definitions and the demo rows copied from the same
// generator), the host's packages as PL/pgSQL functions, the session-private objects as
// temporary tables of each connection, and the database users with their rights.
#include "../HostDatabase.h"

#include <QString>

struct pg_conn;

namespace hostdb::postgres {

// The schemas of the host database; a database holding any of them holds the schema.
QStringList hostSchemas();

// Installs schema, routines, users and fixed rows (and, with demo, the demo rows) in the
// database conn is connected to, as a superuser. Raises on any failure, leaving nothing
// half-installed (all of it runs in one transaction). firstInTransaction, when given, runs
// first in that transaction (a creation drops the schema it replaces there).
void installHostDatabase(pg_conn* conn, const DemoOptions* demo, const QString& firstInTransaction = {});

// Installs in an existing host database what an older one lacks (the lot history, its rules
// as they are now, the lots' change notices), in one transaction; returns false when it
// had all of it already. Refuses a database without the host
// schema. Needs the rights of the database's owner.
bool upgradeDatabase(const QString& conninfo);
// Replaces every row of a host database with the demo rows (and the fixed rows).
void loadDemoRows(const QString& conninfo, const DemoOptions& options);

// Creates the host database the connection string names (the database itself when it does
// not exist yet). Refuses a database that already holds the schema unless overwrite is
// set, and refuses to overwrite one that other connections are using (raises
// std::runtime_error with the reason).
// A database that does not exist yet is built under partialDatabaseName and renamed into
// place once whole (dropped when the creation fails); in one that exists, the old schema is
// dropped in the transaction that installs the new one, so a failure leaves it as it was.
void createDemoDatabase(const QString& conninfo, const DemoOptions& options, bool overwrite);

// The name under which the process processId builds the database conninfo names, while
// it does not exist yet: "." + its name + "." + the process id + ".part".
QByteArray partialDatabaseName(const QString& conninfo, qint64 processId);
// Drops the database the process processId is building for conninfo, also while that
// process is still connected to it; true when there was one.
bool dropPartialDatabase(const QString& conninfo, qint64 processId);

// The demo users' PostgreSQL login names (Oracle's user names in PostgreSQL's case).
QString loginOf(const QString& oracleUser);

} // namespace hostdb::postgres
