#include "HostDatabase.h"

#include "HostSchema.h"
#include "SqliteRaw.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace hostdb {

void installSchema(sqlite3* db) {
    raw::Transaction transaction(db);
    detail::createTables(db);
    detail::installRoutines(db);
    detail::installErrorMessages(db);
    detail::installRole(db);
    transaction.commit();
    // Temp objects outside the transaction: they belong to this connection only.
    detail::installSessionObjects(db);
    detail::installLotHistory(db);
    detail::installLotChangeFeed(db);
    detail::installOnlineAccounting(db);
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

// The database file and the companions SQLite keeps beside it.
QStringList databaseFiles(const QString& path) {
    return {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm"),
            path + QStringLiteral("-journal")};
}

// The companions of a database file, which SQLite would read into a new file of that name.
void removeCompanions(const QString& path) {
    for (const QString& file : databaseFiles(path).mid(1)) {
        if (QFileInfo::exists(file) && !QFile::remove(file))
            throw std::runtime_error(QStringLiteral("Cannot remove %1.").arg(file).toStdString());
    }
}

// Raises when another connection has the database open. In WAL mode every open
// connection holds a shared lock on the file, so an exclusive lock (exclusive locking
// mode, no waiting) is granted only when nobody else uses it. A file SQLite cannot open
// or read as a database is in use by no one.
void refuseIfInUse(const QString& path) {
    Handle handle;
    if (sqlite3_open_v2(path.toUtf8().constData(), &handle.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return;
    sqlite3_busy_timeout(handle.db, 0);
    const int rc = sqlite3_exec(handle.db, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;",
                                nullptr, nullptr, nullptr);
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        throw std::runtime_error(
            QStringLiteral("The database %1 is in use by another program; it is kept as it "
                           "is. Close the programs that use it and try again.")
                .arg(path)
                .toStdString());
}

void createFile(const QString& path, const DemoOptions& options) {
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
    // The last connection folds the WAL into the file; a failure there is a failed creation.
    const int closed = sqlite3_close(handle.db);
    handle.db = nullptr;
    if (closed != SQLITE_OK)
        throw std::runtime_error(QStringLiteral("Cannot finish %1: %2")
                                     .arg(path, QString::fromUtf8(sqlite3_errstr(closed)))
                                     .toStdString());
}

} // namespace

bool upgradeDatabase(const QString& path) {
    if (!QFileInfo::exists(path))
        throw std::runtime_error(
            QStringLiteral("There is no database %1 to upgrade.").arg(path).toStdString());
    Handle handle;
    if (sqlite3_open_v2(path.toUtf8().constData(), &handle.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw std::runtime_error(QStringLiteral("Cannot open %1: %2")
                                     .arg(path, QString::fromUtf8(sqlite3_errmsg(handle.db)))
                                     .toStdString());
    // Other programs may keep working on the database; the upgrade waits for their writes.
    sqlite3_busy_timeout(handle.db, 10000);
    const auto cannotWrite = [&path] {
        return std::runtime_error(
            QStringLiteral("%1 cannot be upgraded: this user may not write to it or to its folder %2, where "
                           "the upgrade writes the database and its journal. Nothing was changed.")
                .arg(path, QFileInfo(path).absolutePath())
                .toStdString());
    };
    // A file the system lets us read only is opened for reading.
    if (sqlite3_db_readonly(handle.db, "main") == 1) throw cannotWrite();
    bool hostDatabase = false;
    try {
        raw::Statement st(handle.db, "SELECT COUNT(*) FROM sqlite_schema WHERE type = 'table' "
                                     "AND name = 'TARVO_PCP__LOTE_SEPARACAO'");
        hostDatabase = st.step() && st.columnInt(0) == 1;
    } catch (const std::exception&) {
        // A database whose journal cannot be made beside it (a folder we may not write to),
        // or not a database file at all.
        const int code = sqlite3_errcode(handle.db) & 0xff;
        if (code == SQLITE_CANTOPEN || code == SQLITE_READONLY || code == SQLITE_PERM) throw cannotWrite();
        hostDatabase = false;
    }
    if (!hostDatabase)
        throw std::runtime_error(
            QStringLiteral("%1 is not a host database; it is kept as it is.").arg(path).toStdString());
    // One upgrade at a time: another waits for this transaction, then finds nothing to do.
    raw::Transaction transaction(handle.db);
    if (detail::hasLotHistory(handle.db) && detail::hasLotChangeFeed(handle.db) &&
        detail::hasOnlineAccounting(handle.db) && detail::hasSecondaryIndexes(handle.db))
        return false;
    detail::createSecondaryIndexes(handle.db);
    detail::installLotHistory(handle.db);
    detail::installLotChangeFeed(handle.db);
    detail::installOnlineAccounting(handle.db);
    transaction.commit();
    return true;
}

void createDemoDatabase(const QString& path, const DemoOptions& options, bool overwrite) {
    if (QFileInfo::exists(path)) {
        if (!overwrite)
            throw std::runtime_error(
                QStringLiteral("The file %1 already exists; it is kept as it is.").arg(path).toStdString());
        refuseIfInUse(path);
    }
    // The database is built under a name of its own beside the target and takes the target's
    // name only once complete: a run that fails or is killed leaves no file under that name
    // that looks whole, and a failure removes only what it made.
    const QFileInfo target(path);
    const QString partial = target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                            QLatin1Char('.') + QUuid::createUuid().toString(QUuid::Id128) +
                            QStringLiteral(".part");
    try {
        createFile(partial, options);
        removeCompanions(path);
        if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) != 0)
            throw std::runtime_error(QStringLiteral("Cannot create %1: %2")
                                         .arg(path, QString::fromLocal8Bit(std::strerror(errno)))
                                         .toStdString());
    } catch (...) {
        for (const QString& file : databaseFiles(partial))
            QFile::remove(file);
        throw;
    }
}

} // namespace hostdb
