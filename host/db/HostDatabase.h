#pragma once
// The host database on SQLite: the tables and indexes the module's statements read and
// write, the host's packages as stored routines, the session-private objects, and
// deterministic demo data in Portuguese at any size.
#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>

struct sqlite3;

namespace dbaccess::sqlite {
class SqliteConnection;
}

namespace hostdb {

struct DemoOptions {
    int lots = 40;            // production lots across all companies
    int preLabelsPerLot = 20; // on average; some lots have none
    std::uint32_t seed = 20261215;
    // The newest lots are dated on this day (the screen opens on today's lots);
    // older ones spread over the days before it. Tests fix it.
    QDate baseDate = QDate::currentDate();
    // Told the count of lots written so far after each lot (a creation's progress line).
    std::function<void(int lotsWritten)> onLotWritten;
};

// Tables, indexes, routines (ORA_ROUTINE) and session objects (ORA_SESSION_OBJECT),
// then reloads the connection's routines and catalog. No rows but the fixed ones
// (DUAL, the role, the error-message patterns).
void installSchema(dbaccess::sqlite::SqliteConnection& conn);

// Demo data: companies (with and without logo), users and their companies and rights,
// products, destinations, production orders and items, lots in all three states,
// pre-labels with automatic, hand-drawn, null and unmarked samples, boxes with and
// without storage places.
void loadDemoData(dbaccess::sqlite::SqliteConnection& conn, const DemoOptions& options);

// The same two steps on a bare SQLite handle (no routines or catalog to reload).
void installSchema(sqlite3* db);
void loadDemoData(sqlite3* db, const DemoOptions& options);

// Creates a new database file with schema and demo data. Refuses an existing file
// unless overwrite is set, and refuses to overwrite a database another connection has
// open (raises std::runtime_error with the reason). A failed creation removes what it
// made: the file and its -wal, -shm and -journal companions.
void createDemoDatabase(const QString& path, const DemoOptions& options, bool overwrite);

// Installs in an existing host database what an older one lacks: the lot history's table
// and the rules that fill it (replacing rules of an older version) and the lots' change
// feed. Returns false when the database had all of them already. Refuses
// (std::runtime_error) a file that does not exist or holds no host database. Nothing else
// is changed; the module itself never upgrades a database.
bool upgradeDatabase(const QString& path);

// The environment variable that holds the password of the role TARVO_USER.
inline constexpr const char* rolePasswordVariable = "LOTES_ROLE_PASSWORD";
inline constexpr const char* roleName = "TARVO_USER";

// Demo users (database user names) and what sets them apart.
inline constexpr const char* demoUserAdmin = "TARVO";           // every company, no rights row
inline constexpr const char* demoUserOperator = "OPERADOR";     // no insert, update or delete
inline constexpr const char* demoUserSupervisor = "SUPERVISOR"; // every right, three companies

} // namespace hostdb
