#include "Engine.h"

#include "DatabaseError.h"
#include "sqlite/SqliteConnection.h"

#include <QHash>

namespace dbaccess {

namespace {

QHash<QString, EngineFactory>& registry() {
    static QHash<QString, EngineFactory> engines;
    return engines;
}

} // namespace

void registerEngine(const QString& driverName, EngineFactory factory) {
    registry().insert(driverName.toUpper(), std::move(factory));
}

std::shared_ptr<EngineConnection> openEngine(const QString& driverName, const ParameterLookup& params) {
    // The embedded engine is always available.
    if (!registry().contains(QStringLiteral("SQLITE"))) sqlite::registerSqliteEngine();
    const auto it = registry().constFind(driverName.toUpper());
    if (it == registry().constEnd())
        throw DatabaseError(QStringLiteral("Unknown database driver: %1").arg(driverName));
    return (*it)(params);
}

} // namespace dbaccess
