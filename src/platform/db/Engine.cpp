/*
 * Maps driver names, in upper case, to the factories that open their connections.
 */
#include "Engine.h"

#include "DatabaseError.h"
#include "postgres/PostgresConnection.h"
#include "sqlite/SqliteConnection.h"

#include <QHash>

namespace dbaccess {

namespace {

// Built on first use, so registering does not depend on the order of static initialisers.
QHash<QString, EngineFactory>& registry() {
    static QHash<QString, EngineFactory> engines;
    return engines;
}

} // namespace

// A later registration under the same name replaces the earlier one.
void registerEngine(const QString& driverName, EngineFactory factory) {
    registry().insert(driverName.toUpper(), std::move(factory));
}

std::shared_ptr<EngineConnection> openEngine(const QString& driverName, const ParameterLookup& params) {
    // The embedded engine and the server's are always available.
    if (!registry().contains(QStringLiteral("SQLITE"))) sqlite::registerSqliteEngine();
    // Registered only when the name is free, so a factory put there beforehand is kept.
    if (!registry().contains(QStringLiteral("POSTGRES"))) postgres::registerPostgresEngine();
    const auto it = registry().constFind(driverName.toUpper());
    if (it == registry().constEnd())
        throw DatabaseError(QStringLiteral("Unknown database driver: %1").arg(driverName));
    return (*it)(params);
}

} // namespace dbaccess
