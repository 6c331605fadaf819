#pragma once
// The parts of the host schema on PostgreSQL, read off a SQLite host database.
#include <QString>
#include <QStringList>
#include <vector>

struct sqlite3;

namespace hostdb::postgres::detail {

struct SqliteTable {
    QString sqliteName;   // TARVO_PCP__LOTE_SEPARACAO
    QString schema, name; // tarvo_pcp, lote_separacao
    QString ddl;          // its CREATE TABLE for PostgreSQL
    QStringList columns;
    std::vector<bool> dateColumn; // declared DATE: a day count on SQLite, a timestamp here
    std::vector<bool> blobColumn;
};

std::vector<SqliteTable> hostTables(sqlite3* db);
QStringList viewsAndIndexes(sqlite3* db);
QString routinesSql();
QString onlineAccountingSql();
QString sessionObjectsSql();
QString serverErrorMessagesSql();
// The lot history's table and rules, idempotent; and a query whose one value is true when a
// database has all three as they are now.
QString lotHistorySql();
QString hasLotHistorySql();
// The rules that send a notice on the channel lotes_lote for each changed lot, idempotent;
// and a query whose one value is true when a database has them.
QString lotChangeFeedSql();
QString hasLotChangeFeedSql();
// What the module's users may read and write (grants and row-level security), idempotent;
// and a query whose one value is true when a database has them.
QString privilegesSql();
QString hasPrivilegesSql();

} // namespace hostdb::postgres::detail
