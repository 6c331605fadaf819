#include "SqliteConnection.h"

#include "../DatabaseError.h"
#include "../Progress.h"
#include "../oracle/OracleErrors.h"
#include "../oracle/OracleTokenizer.h"
#include "SqliteLocking.h"
#include "SqliteStatement.h"

#include <QFileInfo>
#include <QUrl>
#include <sqlite3.h>

namespace dbaccess::sqlite {

// A routine stored in the database (table ORA_ROUTINE), registered as a function of the
// connection. Its body is Oracle-dialect text with the arguments as :1, :2, ...
struct SqliteConnection::Routine {
    SqliteConnection* conn = nullptr;
    QByteArray name;
    bool isFunction = true;
    QString body;
    std::vector<int> argumentOfParameter; // parameter index -> argument index
    std::unique_ptr<SqliteStatement> statement;
    bool busy = false; // a recursive call prepares its own statement
};

namespace {

Variant valueOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return Variant(std::int64_t(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return Variant(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return Variant(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)));
    case SQLITE_BLOB:
        return Variant::fromBytes(
            QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
    default:
        return Variant();
    }
}

void setResult(sqlite3_context* ctx, const Cell& c) {
    switch (c.type) {
    case Variant::Type::Null:
        sqlite3_result_null(ctx);
        break;
    case Variant::Type::Bool:
    case Variant::Type::Int:
        sqlite3_result_int64(ctx, c.i);
        break;
    case Variant::Type::Real:
    case Variant::Type::DateTime:
        sqlite3_result_double(ctx, c.d);
        break;
    case Variant::Type::Text:
        sqlite3_result_text64(ctx, c.data, sqlite3_uint64(c.size), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    case Variant::Type::Bytes:
        sqlite3_result_blob64(ctx, c.data, sqlite3_uint64(c.size), SQLITE_TRANSIENT);
        break;
    }
}

// Oracle's own limit on routines calling routines; each level costs native stack.
constexpr int maxRoutineNesting = 50;

void runRoutine(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto* r = static_cast<SqliteConnection::Routine*>(sqlite3_user_data(ctx));
    try {
        int& depth = r->conn->routineNesting();
        if (depth >= maxRoutineNesting)
            throw DatabaseError(
                QStringLiteral("ORA-00036: maximum number of recursive SQL levels (%1) exceeded")
                    .arg(maxRoutineNesting));
        ++depth;
        struct Leave {
            int& depth;
            ~Leave() { --depth; }
        } leave{depth};
        std::unique_ptr<SqliteStatement> own;
        SqliteStatement* st = nullptr;
        if (!r->busy && r->statement) {
            st = r->statement.get();
        } else {
            own = std::make_unique<SqliteStatement>(*r->conn, nullptr, r->conn->translation(r->body));
            st = own.get();
        }
        for (std::size_t p = 0; p < r->argumentOfParameter.size(); ++p) {
            const int a = r->argumentOfParameter[p];
            st->bind(int(p), a < argc ? valueOf(argv[a]) : Variant());
        }
        const bool outer = !r->busy;
        r->busy = true;
        struct Release {
            SqliteConnection::Routine* r;
            SqliteStatement* st;
            bool outer;
            ~Release() {
                st->finish();
                if (outer) r->busy = false;
            }
        } release{r, st, outer};
        st->execute();
        if (!st->returnsRows()) {
            sqlite3_result_null(ctx);
            return;
        }
        if (!st->next()) {
            sqlite3_result_null(ctx);
            return;
        }
        if (r->isFunction) {
            std::vector<Cell> cells(std::size_t(st->columnCount()));
            st->readRow(cells.data());
            setResult(ctx, cells.front());
        } else {
            while (st->next()) {
            }
            sqlite3_result_null(ctx);
        }
    } catch (const platform::ProgressCancelled&) {
        // The fetch this routine runs in was cancelled: the statement stops as interrupted,
        // and the fetch raises the cancel itself.
        sqlite3_result_error_code(ctx, SQLITE_INTERRUPT);
    } catch (const DatabaseError& e) {
        sqlite3_result_error(ctx, e.message().toUtf8().constData(), -1);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// Raises the engine's error unless rc is one of the expected codes.
void check(sqlite3* db, int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)), rc);
}

// Runs a native query and hands each row to f. An engine error (a damaged file, say)
// is raised, never taken for an empty answer.
template <typename F> void forEachRow(sqlite3* db, const char* sql, F f) {
    sqlite3_stmt* st = nullptr;
    check(db, sqlite3_prepare_v2(db, sql, -1, &st, nullptr));
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        f(st);
    sqlite3_finalize(st);
    check(db, rc);
}

bool tableExists(sqlite3* db, const char* name) {
    sqlite3_stmt* st = nullptr;
    check(db, sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1", -1,
                                 &st, nullptr));
    sqlite3_bind_text(st, 1, name, -1, SQLITE_STATIC);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    check(db, rc);
    return rc == SQLITE_ROW;
}

// Why a file must be opened read-only, or an empty text: its folder takes no new files
// (the WAL and its index), so it could not even be read otherwise.
QString readOnlyFolderReason(const QString& path) {
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
    if (QFileInfo(folder).isWritable()) return {};
    return QStringLiteral("the folder %1 is not writable, so the database is open read-only").arg(folder);
}

// The connections this engine has set up, by native handle, so adopting one of them
// again gives the same connection (and its state) rather than a second wrapper.
QHash<sqlite3*, std::weak_ptr<SqliteConnection>>& liveConnections() {
    static QHash<sqlite3*, std::weak_ptr<SqliteConnection>> live;
    return live;
}

QString text(sqlite3_stmt* st, int col) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, col)));
}

} // namespace

SqliteConnection::SqliteConnection(sqlite3* db, bool owned, const QString& user)
    : db_(db), owned_(owned), state_(std::make_unique<ConnectionState>()) {
    state_->user = user.toUpper();
}

std::shared_ptr<SqliteConnection> SqliteConnection::open(const QString& path, const Options& options) {
    installLockingThatSurvivesForeignCloses();
    const auto fail = [&path](const QString& why, int code) {
        return DatabaseError(QStringLiteral("Cannot open database '%1': %2").arg(path, why), code);
    };
    const bool inMemory = path.isEmpty() || path == QLatin1String(":memory:");
    const QFileInfo file(path);
    // SQLite would take an empty file for an empty database and write one into it.
    if (!inMemory && file.exists() && file.isFile() && file.size() == 0 && !options.create)
        throw fail(QStringLiteral("the file is empty, not a database"), SQLITE_NOTADB);
    QByteArray target = path.toUtf8();
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    QString readOnlyReason;
    if (!inMemory && file.exists()) readOnlyReason = readOnlyFolderReason(path);
    if (!readOnlyReason.isEmpty()) {
        flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
        // Without its WAL and index files nobody can be writing it, and none can be made:
        // read it as it stands.
        const bool walPresent = QFileInfo::exists(path + QLatin1String("-wal"));
        QUrl uri = QUrl::fromLocalFile(file.absoluteFilePath());
        uri.setQuery(walPresent ? QStringLiteral("mode=ro") : QStringLiteral("mode=ro&immutable=1"));
        target = uri.toEncoded();
    } else if (options.create) {
        flags |= SQLITE_OPEN_CREATE;
    }
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(target.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg =
            db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        throw fail(msg, rc);
    }
    std::shared_ptr<SqliteConnection> conn(new SqliteConnection(db, true, options.user));
    conn->readOnlyReason_ = readOnlyReason;
    sqlite3_busy_timeout(db, options.busyTimeoutMs);
    try {
        // WAL lets several processes share the file; it also proves the file is a database.
        // A commit waits until the WAL is on disk, so a save reported to the user survives a
        // crash or a power cut.
        if (!inMemory && readOnlyReason.isEmpty())
            conn->execNative(QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL"));
        else
            conn->execNative(QStringLiteral("PRAGMA schema_version"));
        conn->setUp();
    } catch (const DatabaseError& e) {
        throw fail(e.message(), e.code());
    }
    liveConnections().insert(db, conn);
    return conn;
}

std::shared_ptr<SqliteConnection> SqliteConnection::adopt(sqlite3* db, const QString& user) {
    installLockingThatSurvivesForeignCloses();
    // A connection this engine opened or adopted before is the same connection.
    if (auto known = liveConnections().value(db).lock()) return known;
    std::shared_ptr<SqliteConnection> conn(new SqliteConnection(db, false, user));
    sqlite3_stmt* probe = nullptr;
    const bool setUpElsewhere = sqlite3_prepare_v2(db, "SELECT ORA_USER()", -1, &probe, nullptr) == SQLITE_OK;
    sqlite3_finalize(probe);
    if (setUpElsewhere) {
        conn->refreshCatalog();
        return conn;
    }
    // A bare connection gets our functions, which then must live as long as it does:
    // a keeper function owns this object until the host closes the connection. Routine
    // statements are not kept, so the host's close never finds one of ours open.
    conn->keepRoutineStatements_ = false;
    conn->setUp();
    auto* keeper = new std::shared_ptr<SqliteConnection>(conn);
    sqlite3_create_function_v2(
        db, "ORA__CONNECTION_KEEPER", 0, SQLITE_UTF8, keeper, [](sqlite3_context*, int, sqlite3_value**) {},
        nullptr, nullptr, [](void* p) { delete static_cast<std::shared_ptr<SqliteConnection>*>(p); });
    liveConnections().insert(db, conn);
    return conn;
}

SqliteConnection::~SqliteConnection() {
    cache_.clear();
    routines_.clear();
    kept_.clear(); // after the routines' statements, which give theirs back
    if (liveConnections().value(db_).expired()) liveConnections().remove(db_);
    if (owned_) sqlite3_close_v2(db_);
}

void SqliteConnection::setUp() {
    // Oracle's LIKE tells letter case apart ("name like '*BDE*%'").
    execNative(QStringLiteral("PRAGMA case_sensitive_like = ON"));
    // Oracle reads a double-quoted word as a name only; SQLite would take an unknown one
    // for a text literal and compare with it silently.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    registerOracleFunctions(db_, state_.get());
    loadSessionObjects();
}

void SqliteConnection::loadSessionObjects() {
    execNative(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS DUAL (DUMMY VARCHAR2(1));"
                              "INSERT INTO temp.DUAL SELECT 'X' WHERE NOT EXISTS (SELECT 1 FROM temp.DUAL)"));
    if (tableExists(db_, "ORA_SESSION_OBJECT")) {
        QStringList ddl;
        forEachRow(db_, "SELECT DDL FROM ORA_SESSION_OBJECT ORDER BY SEQ",
                   [&](sqlite3_stmt* st) { ddl << text(st, 0); });
        for (const QString& statement : ddl)
            execNative(statement);
    }
    refreshCatalog();
    registerRoutines();
}

void SqliteConnection::registerRoutines() {
    if (!tableExists(db_, "ORA_ROUTINE")) return;
    struct Definition {
        QString name, kind, body;
        int args;
    };
    // Loading again replaces every routine: unregister the old ones first.
    for (auto& r : routines_)
        sqlite3_create_function_v2(db_, r->name.constData(), -1, SQLITE_UTF8, nullptr, nullptr, nullptr,
                                   nullptr, nullptr);
    routines_.clear();
    std::vector<Definition> defs;
    forEachRow(db_, "SELECT NAME, KIND, ARG_COUNT, BODY FROM ORA_ROUTINE", [&](sqlite3_stmt* st) {
        defs.push_back(
            {text(st, 0).toUpper(), text(st, 1).toUpper(), text(st, 3), sqlite3_column_int(st, 2)});
    });
    for (const Definition& d : defs) {
        auto r = std::make_unique<Routine>();
        r->conn = this;
        r->name = d.name.toUtf8();
        r->isFunction = d.kind == QLatin1String("FUNCTION");
        r->body = d.body;
        for (const QString& p : oracle::parameterNames(d.body)) {
            bool ok = false;
            const int n = p.toInt(&ok);
            if (!ok || n < 1)
                throw DatabaseError(
                    QStringLiteral("Routine %1: parameter :%2 is not an argument number").arg(d.name, p));
            r->argumentOfParameter.push_back(n - 1);
        }
        // A routine with side effects must not be treated as constant by the planner.
        const int rc = sqlite3_create_function_v2(db_, r->name.constData(), d.args, SQLITE_UTF8, r.get(),
                                                  &runRoutine, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) raise(rc);
        routines_.push_back(std::move(r));
    }
    // Bodies are prepared once the catalog knows every routine, so they may call each other.
    for (auto& r : routines_) {
        if (keepRoutineStatements_ && !r->statement) {
            try {
                r->statement = std::make_unique<SqliteStatement>(*this, nullptr, translation(r->body));
            } catch (const DatabaseError&) {
                // Left unprepared: the error shows when the routine is called.
            }
        }
    }
}

const Catalog& SqliteConnection::catalog() {
    if (catalog_) return *catalog_;
    Catalog c;
    const auto addSchemaOf = [&c](const QString& name) {
        const int sep = name.indexOf(QLatin1String("__"));
        if (sep > 0) c.schemas.insert(name.left(sep).toUpper());
    };
    forEachRow(db_,
               "SELECT name FROM sqlite_master WHERE type IN ('table','view') "
               "UNION ALL SELECT name FROM sqlite_temp_master WHERE type IN ('table','view')",
               [&](sqlite3_stmt* st) { addSchemaOf(text(st, 0)); });
    if (tableExists(db_, "ORA_ROUTINE"))
        forEachRow(db_, "SELECT NAME FROM ORA_ROUTINE", [&](sqlite3_stmt* st) { addSchemaOf(text(st, 0)); });
    forEachRow(db_,
               "SELECT p.name FROM sqlite_master m JOIN pragma_table_info(m.name) p "
               "WHERE m.type IN ('table','view') AND upper(p.type) LIKE 'DATE%' "
               "UNION SELECT p.name FROM sqlite_temp_master m JOIN pragma_table_info(m.name, 'temp') p "
               "WHERE m.type IN ('table','view') AND upper(p.type) LIKE 'DATE%'",
               [&](sqlite3_stmt* st) { c.dateColumns.insert(text(st, 0).toUpper()); });
    catalog_ = std::move(c);
    return *catalog_;
}

void SqliteConnection::refreshCatalog() {
    catalog_.reset();
    cache_.clear();
    kept_.clear();
}

std::shared_ptr<const Translation> SqliteConnection::translation(const QString& oracleSql) {
    const auto it = cache_.constFind(oracleSql);
    if (it != cache_.constEnd()) return *it;
    auto t = std::make_shared<const Translation>(translate(oracleSql, catalog()));
    ++translations_;
    // A role's password is not kept in memory longer than its one statement.
    if (!t->holdsSecret) cache_.insert(oracleSql, t);
    return t;
}

std::unique_ptr<EngineStatement> SqliteConnection::prepare(const QString& oracleSql) {
    return std::make_unique<SqliteStatement>(*this, shared_from_this(), translation(oracleSql));
}

void SqliteConnection::execNative(const QString& sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString msg = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(error);
        throw DatabaseError(msg, rc);
    }
}

void SqliteConnection::begin() {
    // IMMEDIATE takes the write lock at once (waiting up to the busy timeout), so a
    // transaction that reads before it writes never fails half-way on a stale snapshot.
    execNative(QStringLiteral("BEGIN IMMEDIATE"));
}

void SqliteConnection::commit() {
    execNative(QStringLiteral("COMMIT"));
}

void SqliteConnection::rollback() {
    if (inTransaction()) execNative(QStringLiteral("ROLLBACK"));
}

bool SqliteConnection::inTransaction() const {
    return sqlite3_get_autocommit(db_) == 0;
}

std::int64_t SqliteConnection::dataVersion() {
    // Prepared for each call: a statement kept open would stop a host that lent us its
    // connection from closing it.
    sqlite3_stmt* st = nullptr;
    const int prepared = sqlite3_prepare_v2(db_, "PRAGMA main.data_version", -1, &st, nullptr);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(st, sqlite3_finalize);
    if (prepared != SQLITE_OK) raise(prepared);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW) raise(rc);
    return sqlite3_column_int64(st, 0);
}

void SqliteConnection::raise(int rc) const {
    QString message = oracle::sqliteFunctionError(QString::fromUtf8(sqlite3_errmsg(db_)));
    if ((rc & 0xff) == SQLITE_READONLY && !readOnlyReason_.isEmpty())
        message += QStringLiteral(" (%1)").arg(readOnlyReason_);
    throw DatabaseError(message, rc);
}

void registerSqliteEngine() {
    registerEngine(
        QStringLiteral("SQLITE"), [](const ParameterLookup& param) -> std::shared_ptr<EngineConnection> {
            const QString path = param(QStringLiteral("SERVER NAME"));
            if (path.isEmpty())
                throw DatabaseError(QStringLiteral("No database file given (parameter SERVER NAME)"));
            SqliteConnection::Options options;
            const QString user = param(QStringLiteral("USER NAME"));
            if (!user.isEmpty()) options.user = user;
            return SqliteConnection::open(path, options);
        });
}

} // namespace dbaccess::sqlite
