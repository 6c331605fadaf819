/*
 * Runs SQL on a SQLite connection owned by the caller and raises a DatabaseError when a call
 * fails. A Statement is prepared when constructed, takes values by position from 1, and then goes
 * either through run or through step and the column readers. After step it needs a reset before
 * new values can be bound; run resets by itself. A Transaction starts when constructed and is
 * undone by its destructor unless commit succeeded.
 */
#include "SqliteRaw.h"

#include "platform/db/DatabaseError.h"

namespace hostdb::raw {

namespace {
// sqlite3_errmsg describes the connection's latest call, so this must come before other work on
// it.
[[noreturn]] void raiseFrom(sqlite3* db, int rc) {
    const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    throw dbaccess::DatabaseError(QString::fromUtf8(message), rc);
}
} // namespace

void exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        // Copied before the free below, because SQLite owns the text; some failures give none.
        const QString message = QString::fromUtf8(error ? error : sqlite3_errstr(rc));
        sqlite3_free(error);
        throw dbaccess::DatabaseError(message, rc);
    }
}

void exec(sqlite3* db, const QString& sql) {
    exec(db, sql.toUtf8().constData());
}

Statement::Statement(sqlite3* db, const char* sql) : db_(db) {
    // Only the first statement of the text is compiled. On failure stmt_ stays null, so nothing is
    // left to finalize.
    const int rc = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    if (rc != SQLITE_OK) fail(rc);
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

void Statement::fail(int rc) const {
    raiseFrom(db_, rc);
}

Statement& Statement::bind(int index, std::int64_t value) {
    if (const int rc = sqlite3_bind_int64(stmt_, index, value); rc != SQLITE_OK) fail(rc);
    return *this;
}

Statement& Statement::bind(int index, double value) {
    if (const int rc = sqlite3_bind_double(stmt_, index, value); rc != SQLITE_OK) fail(rc);
    return *this;
}

Statement& Statement::bind(int index, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which die with this function.
    if (const int rc = sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        rc != SQLITE_OK)
        fail(rc);
    return *this;
}

Statement& Statement::bind(int index, const char* utf8) {
    if (!utf8) return bindNull(index);
    // The callers pass literals that outlive the statement's next step.
    if (const int rc = sqlite3_bind_text(stmt_, index, utf8, -1, SQLITE_STATIC); rc != SQLITE_OK) fail(rc);
    return *this;
}

Statement& Statement::bindBlob(int index, const QByteArray& value) {
    if (const int rc =
            sqlite3_bind_blob(stmt_, index, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        rc != SQLITE_OK)
        fail(rc);
    return *this;
}

Statement& Statement::bindNull(int index) {
    if (const int rc = sqlite3_bind_null(stmt_, index); rc != SQLITE_OK) fail(rc);
    return *this;
}

void Statement::run() {
    const int rc = sqlite3_step(stmt_);
    // A row is accepted too, and its values are dropped.
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        sqlite3_reset(stmt_);
        fail(rc);
    }
    sqlite3_reset(stmt_);
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) fail(rc);
    return false;
}

std::int64_t Statement::columnInt(int index) const {
    return sqlite3_column_int64(stmt_, index);
}

double Statement::columnReal(int index) const {
    return sqlite3_column_double(stmt_, index);
}

QString Statement::columnText(int index) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
    // A NULL column gives a null QString, distinct from an empty one.
    return text ? QString::fromUtf8(text) : QString();
}

void Statement::reset() {
    sqlite3_reset(stmt_);
}

// Inside another transaction it is a savepoint of it, so steps that each keep their own
// transaction can also run together as one.
Transaction::Transaction(sqlite3* db) : db_(db), nested_(sqlite3_get_autocommit(db) == 0) {
    exec(db_, nested_ ? "SAVEPOINT raw_transaction" : "BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (!open_) return;
    // ROLLBACK TO undoes the changes but leaves the savepoint open, hence the RELEASE. Errors are
    // ignored, since a destructor must not throw.
    sqlite3_exec(db_, nested_ ? "ROLLBACK TO raw_transaction; RELEASE raw_transaction" : "ROLLBACK", nullptr,
                 nullptr, nullptr);
}

void Transaction::commit() {
    exec(db_, nested_ ? "RELEASE raw_transaction" : "COMMIT");
    // Reached only when the commit succeeded; otherwise the destructor still rolls back.
    open_ = false;
}

} // namespace hostdb::raw
