#include "HostDatabase.h"

#include "HostSchema.h"
#include "SqliteRaw.h"

#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace hostdb {

void installSchema(sqlite3* db) {
    raw::Transaction transaction(db);
    detail::createTables(db);
    detail::createOnlineAccounting(db);
    detail::installRoutines(db);
    detail::installErrorMessages(db);
    detail::installRole(db);
    transaction.commit();
    // Temp objects outside the transaction: they belong to this connection only.
    detail::installSessionObjects(db);
}

void loadDemoData(sqlite3* db, const DemoOptions& options) {
    detail::loadDemoRows(db, options);
    detail::loadDemoAccountingSettings(db);
}

namespace {

struct Handle {
    sqlite3* db = nullptr;
    ~Handle() { sqlite3_close(db); }
};

} // namespace

void createDemoDatabase(const QString& path, const DemoOptions& options, bool overwrite) {
    if (QFileInfo::exists(path)) {
        if (!overwrite)
            throw std::runtime_error(
                QStringLiteral("The file %1 already exists; it is kept as it is.").arg(path).toStdString());
        for (const QString& file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
            if (QFileInfo::exists(file) && !QFile::remove(file))
                throw std::runtime_error(QStringLiteral("Cannot remove %1.").arg(file).toStdString());
        }
    }
    Handle handle;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &handle.db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK)
        throw std::runtime_error(
            QStringLiteral("Cannot create %1: %2")
                .arg(path, QString::fromUtf8(handle.db ? sqlite3_errmsg(handle.db) : sqlite3_errstr(rc)))
                .toStdString());
    raw::exec(handle.db, "PRAGMA journal_mode = WAL");
    installSchema(handle.db);
    loadDemoData(handle.db, options);
}

} // namespace hostdb
