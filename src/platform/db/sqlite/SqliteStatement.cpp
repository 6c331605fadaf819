#include "SqliteStatement.h"

#include "SqliteDecimal.h"

#include "../DatabaseError.h"
#include "SqliteConnection.h"
#include "../FetchProgress.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>
#include <sqlite3.h>

namespace dbaccess::sqlite {

namespace {

// True when [from, end) prepares to no statement at all.
bool onlySpaceAndComments(sqlite3* db, const char* from, const char* end) {
    if (from >= end) return true;
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, from, int(end - from), &st, &tail);
    const bool empty = rc == SQLITE_OK && !st && tail == end;
    sqlite3_finalize(st);
    return empty;
}

// True when another statement of the connection is running (a routine's body runs
// inside the statement that called it).
bool otherStatementRunning(sqlite3* db, const std::vector<sqlite3_stmt*>& own) {
    for (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr); st; st = sqlite3_next_stmt(db, st))
        if (sqlite3_stmt_busy(st) && std::find(own.begin(), own.end(), st) == own.end()) return true;
    return false;
}

// Runs a block's statements as one: a failure undoes what the block did before it, as
// Oracle undoes a failed call. Inside a running statement (a routine called by it) that
// statement's own undo covers the block, and SQLite would refuse a savepoint there.
class BlockSavepoint {
public:
    BlockSavepoint(SqliteConnection& conn, const std::vector<sqlite3_stmt*>& parts)
        : conn_(conn), active_(!otherStatementRunning(conn.db(), parts)) {
        if (active_) conn_.execNative(QStringLiteral("SAVEPOINT ORA_BLOCK"));
    }
    ~BlockSavepoint() {
        if (!active_) return;
        // Undo and leave the savepoint; an error here has no one left to tell.
        sqlite3_exec(conn_.db(), "ROLLBACK TO ORA_BLOCK; RELEASE ORA_BLOCK", nullptr, nullptr, nullptr);
    }
    void release() {
        if (!active_) return;
        conn_.execNative(QStringLiteral("RELEASE ORA_BLOCK"));
        active_ = false;
    }
    BlockSavepoint(const BlockSavepoint&) = delete;
    BlockSavepoint& operator=(const BlockSavepoint&) = delete;

private:
    SqliteConnection& conn_;
    bool active_;
};

} // namespace

ColumnInfo kindFromDeclaredType(const char* declaredType) {
    ColumnInfo info;
    if (!declaredType) return info;
    const QString t = QString::fromUtf8(declaredType).trimmed().toUpper();
    static const QRegularExpression sized(QStringLiteral("\\(\\s*(\\d+)"));
    if (t.startsWith(QLatin1String("DATE")) || t.startsWith(QLatin1String("TIMESTAMP"))) {
        info.kind = FieldKind::DateTime;
    } else if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT")) ||
               t.contains(QLatin1String("CLOB"))) {
        info.kind = FieldKind::Text;
        const auto m = sized.match(t);
        if (m.hasMatch()) info.size = m.captured(1).toInt();
    } else if (t.contains(QLatin1String("BLOB")) || t.contains(QLatin1String("RAW"))) {
        info.kind = FieldKind::Blob;
    } else if (t == QLatin1String("INTEGER") || t == QLatin1String("INT")) {
        info.kind = FieldKind::Integer;
    } else if (t.startsWith(QLatin1String("NUMBER")) || t.contains(QLatin1String("NUMERIC")) ||
               t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOAT")) ||
               t.contains(QLatin1String("DOUBLE")) || t.contains(QLatin1String("DECIMAL")) ||
               t.contains(QLatin1String("INT"))) {
        info.kind = FieldKind::Float;
    }
    return info;
}

SqliteStatement::SqliteStatement(SqliteConnection& conn, std::shared_ptr<SqliteConnection> keepAlive,
                                 std::shared_ptr<const Translation> translation)
    : conn_(&conn), keepAlive_(std::move(keepAlive)), translation_(std::move(translation)),
      values_(std::size_t(translation_->parameterCount)), query_(translation_->query) {
    for (const QString& value : translation_->boundValues)
        values_.emplace_back(value);
    SqliteStatementCache* kept = keepsCompiled() ? conn_->keptStatements() : nullptr;
    try {
        for (const QString& part : translation_->statements) {
            QByteArray utf8 = part.toUtf8();
            if (kept) {
                if (sqlite3_stmt* st = kept->take(utf8)) {
                    parts_.push_back(st);
                    partSql_.push_back(std::move(utf8));
                    continue;
                }
            }
            sqlite3_stmt* st = nullptr;
            const char* tail = nullptr;
            const int rc = sqlite3_prepare_v3(conn_->db(), utf8.constData(), int(utf8.size()),
                                              SQLITE_PREPARE_PERSISTENT, &st, &tail);
            if (rc != SQLITE_OK) conn_->raise(rc);
            if (st) {
                parts_.push_back(st);
                partSql_.push_back(utf8);
            }
            // Whatever SQLite did not read must be nothing but space and comments: a
            // statement is never run in part.
            if (tail && !onlySpaceAndComments(conn_->db(), tail, utf8.constData() + utf8.size()))
                throw invalidCharacter();
            if (!st) continue; // only whitespace or comments
        }
    } catch (...) {
        for (sqlite3_stmt* st : parts_)
            sqlite3_finalize(st);
        throw;
    }
    describeColumns();
}

SqliteStatement::~SqliteStatement() {
    SqliteStatementCache* kept = keepsCompiled() ? conn_->keptStatements() : nullptr;
    for (std::size_t p = 0; p < parts_.size(); ++p) {
        if (kept)
            kept->give(partSql_[p], parts_[p]);
        else
            sqlite3_finalize(parts_[p]);
    }
}

// A statement that holds a password, or changes the schema, is compiled for its one run.
bool SqliteStatement::keepsCompiled() const {
    return !translation_->holdsSecret && !translation_->changesSchema && translation_->boundValues.isEmpty();
}

void SqliteStatement::describeColumns() {
    if (!returnsRows()) return;
    sqlite3_stmt* st = parts_.back();
    const int n = sqlite3_column_count(st);
    columns_.resize(std::size_t(n));
    dateColumn_.assign(std::size_t(n), false);
    for (int i = 0; i < n; ++i) {
        ColumnInfo info = kindFromDeclaredType(sqlite3_column_decltype(st, i));
        if (std::size_t(i) < translation_->columns.size()) {
            const ColumnHint& hint = translation_->columns[std::size_t(i)];
            if (hint.kind) info.kind = *hint.kind;
            if (hint.size > 0) info.size = hint.size;
        }
        info.name = oracle::oracleHeading(QString::fromUtf8(sqlite3_column_name(st, i)));
        dateColumn_[std::size_t(i)] = info.kind == FieldKind::DateTime;
        columns_[std::size_t(i)] = info;
    }
}

void SqliteStatement::bind(int index, const Variant& value) {
    if (index < 0 || index >= int(values_.size()))
        throw DatabaseError(QStringLiteral("Parameter index %1 out of range").arg(index));
    values_[std::size_t(index)] = value;
}

void SqliteStatement::bindAll(sqlite3_stmt* st) {
    const int count = sqlite3_bind_parameter_count(st);
    for (int i = 1; i <= count; ++i) {
        // Parameters are written ?N, which SQLite numbers N: the position in values_, 1-based.
        // (Asking SQLite each parameter's name would cost a scan of all of them, each time.)
        if (i > int(values_.size())) break;
        const Variant& v = values_[std::size_t(i - 1)];
        int rc = SQLITE_OK;
        switch (v.type()) {
        case Variant::Type::Null:
            rc = sqlite3_bind_null(st, i);
            break;
        case Variant::Type::Bool:
            rc = sqlite3_bind_int(st, i, v.toBool() ? 1 : 0);
            break;
        case Variant::Type::Int:
            rc = sqlite3_bind_int64(st, i, v.toInt());
            break;
        case Variant::Type::Real:
        case Variant::Type::DateTime:
            rc = sqlite3_bind_double(st, i, v.toReal());
            break;
        case Variant::Type::Text: {
            const QByteArray utf8 = v.toText().toUtf8();
            // Oracle: an empty text is null.
            rc = utf8.isEmpty() ? sqlite3_bind_null(st, i)
                                : sqlite3_bind_text64(st, i, utf8.constData(), sqlite3_uint64(utf8.size()),
                                                      SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        case Variant::Type::Bytes: {
            const QByteArray bytes = v.toBytes();
            rc =
                sqlite3_bind_blob64(st, i, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        }
        if (rc != SQLITE_OK) conn_->raise(rc);
    }
}

void SqliteStatement::execute() {
    rowsAffected_ = 0;
    std::optional<BlockSavepoint> unit;
    if (translation_->runsAsUnit && !query_) unit.emplace(*conn_, parts_);
    for (std::size_t p = 0; p < parts_.size(); ++p) {
        sqlite3_stmt* st = parts_[p];
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        bindAll(st);
        const bool last = p + 1 == parts_.size();
        if (last && returnsRows()) break; // rows are fetched by next()
        const sqlite3_int64 before = sqlite3_total_changes64(conn_->db());
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) {
            sqlite3_reset(st);
            conn_->raise(rc);
        }
        // The rows of the statement itself: rows its triggers change do not count, as
        // on the server. A part that changed nothing leaves the last statement's count
        // in sqlite3_changes, so only a part that changed rows is asked.
        if (sqlite3_total_changes64(conn_->db()) != before) rowsAffected_ += sqlite3_changes64(conn_->db());
        sqlite3_reset(st);
    }
    if (unit) unit->release();
    if (translation_->changesSchema) conn_->refreshCatalog();
}

void SqliteStatement::finish() {
    for (sqlite3_stmt* st : parts_)
        sqlite3_reset(st);
}

bool SqliteStatement::returnsRows() const {
    return query_ && !parts_.empty() && sqlite3_column_count(parts_.back()) > 0;
}

namespace {

// SQLite's virtual machine instructions between two looks at the watcher: a few
// microseconds of work, so a look (a clock read) costs nothing measurable.
constexpr int instructionsBetweenLooks = 2000;

int keepRunning(void* fetch) {
    return static_cast<FetchProgress*>(fetch)->keepWaiting() ? 0 : 1;
}

} // namespace

bool SqliteStatement::next() {
    if (!returnsRows()) return false;
    sqlite3_stmt* st = parts_.back();
    FetchProgress* fetch = FetchProgress::watched();
    if (fetch && !fetch->watching(conn_->db())) {
        // A statement that runs long before its first row (a sort of many rows) keeps the
        // watcher answered, and stops with SQLITE_INTERRUPT once it cancels.
        sqlite3* db = conn_->db();
        sqlite3_progress_handler(db, instructionsBetweenLooks, keepRunning, fetch);
        fetch->watch(db, [db] { sqlite3_progress_handler(db, 0, nullptr, nullptr); });
    }
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) {
        sqlite3_reset(st);
        return false;
    }
    sqlite3_reset(st);
    // Whatever stopped a cancelled fetch (the interrupt, or a routine's statement inside it
    // that heard the cancel first), the cancel is what it reports.
    if (fetch && fetch->stopped()) fetch->raiseIfStopped();
    conn_->raise(rc);
}

void SqliteStatement::discardRows() noexcept {
    if (!parts_.empty()) sqlite3_reset(parts_.back());
}

void SqliteStatement::readRow(Cell* cells) {
    sqlite3_stmt* st = parts_.back();
    const int n = int(columns_.size());
    for (int i = 0; i < n; ++i) {
        Cell& c = cells[i];
        switch (sqlite3_column_type(st, i)) {
        case SQLITE_INTEGER:
            if (dateColumn_[std::size_t(i)]) {
                c.type = Variant::Type::DateTime;
                c.d = double(sqlite3_column_int64(st, i));
            } else {
                c.type = Variant::Type::Int;
                c.i = sqlite3_column_int64(st, i);
            }
            break;
        case SQLITE_FLOAT:
            // A number is read as the decimal it stands for (SqliteDecimal.h); a date as stored.
            if (dateColumn_[std::size_t(i)]) {
                c.type = Variant::Type::DateTime;
                c.d = sqlite3_column_double(st, i);
            } else {
                c.type = Variant::Type::Real;
                c.d = decimal15(sqlite3_column_double(st, i));
            }
            break;
        case SQLITE_TEXT:
            c.type = Variant::Type::Text;
            c.data = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            c.size = std::size_t(sqlite3_column_bytes(st, i));
            break;
        case SQLITE_BLOB:
            c.type = Variant::Type::Bytes;
            c.data = static_cast<const char*>(sqlite3_column_blob(st, i));
            c.size = std::size_t(sqlite3_column_bytes(st, i));
            break;
        default:
            c.type = Variant::Type::Null;
            break;
        }
    }
}

} // namespace dbaccess::sqlite
