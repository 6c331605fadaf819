#pragma once
// The steps of installing the host schema, shared by installSchema and the demo loader.
#include <QStringList>

namespace hostdb {
struct DemoOptions;
}

struct sqlite3;

namespace hostdb::detail {

void createTables(sqlite3* db);
// Secondary indexes: dropped before a bulk load and created again after it.
QStringList secondaryIndexes();
void createSecondaryIndexes(sqlite3* db); // the missing ones
bool hasSecondaryIndexes(sqlite3* db);
void dropSecondaryIndexes(sqlite3* db);
void installSessionObjects(sqlite3* db);
// The on-line accounting of samples: its settings per company, the rule that fails with
// "CTB_ONLINE" for a company without a sample account and the session rule that stamps its
// log (idempotent, after the session objects), and whether a database has them as they are now.
void installOnlineAccounting(sqlite3* db);
bool hasOnlineAccounting(sqlite3* db);
void loadDemoAccountingSettings(sqlite3* db);
void installRoutines(sqlite3* db);
// The lot history: its table, the rules that fill it and the session rule that stamps its
// rows (idempotent, after the session objects), and whether a database has all of them.
void installLotHistory(sqlite3* db);
bool hasLotHistory(sqlite3* db);
// The lots' change feed: the table of changed lots and the rules that fill it (idempotent),
// and whether a database has all of them as they are now. A bulk load drops the rules and
// installs the feed again after it.
void installLotChangeFeed(sqlite3* db);
bool hasLotChangeFeed(sqlite3* db);
void dropLotChangeFeedRules(sqlite3* db);
void installErrorMessages(sqlite3* db);
// Stores the salted hash of the role password taken from the environment, or of a
// random password when the variable is unset (the role then cannot be enabled).
void installRole(sqlite3* db);

void loadDemoRows(sqlite3* db, const DemoOptions& options);

// Days since 30 December 1899 (the stored form of every DATE column).
double dayCount(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

} // namespace hostdb::detail
