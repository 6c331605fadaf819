// The schema and demo data on a connection of the access layer: after the DDL the
// connection registers the stored routines, creates its session objects and reads
// the catalog again.
#include "HostDatabase.h"
#include "HostSchema.h"

#include "platform/db/sqlite/SqliteConnection.h"

namespace hostdb {

void installSchema(dbaccess::sqlite::SqliteConnection& conn) {
    installSchema(conn.db());
    conn.loadSessionObjects();
    conn.refreshCatalog();
}

void loadDemoData(dbaccess::sqlite::SqliteConnection& conn, const DemoOptions& options) {
    loadDemoData(conn.db(), options);
    conn.refreshCatalog();
}

} // namespace hostdb
