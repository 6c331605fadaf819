/*
 * Wraps a real connection and makes one chosen step fail, as a lock timeout or as a lost
 * connection. Steps are begin, commit and statement executions, counted from arm(); each passes
 * through step() before the inner engine is called. SQLite failures are raised here, while a lost
 * PostgreSQL session is really ended so that the server's own errors follow.
 */
#include "FaultyConnection.h"

#include "DatabaseError.h"
#include "postgres/PostgresResult.h"

#include <libpq-fe.h>

namespace dbaccess {

namespace {

bool onPostgres(const EngineConnection& c) { return c.engineName() == QLatin1String("POSTGRES"); }

class FaultyStatement : public EngineStatement {
public:
    FaultyStatement(std::shared_ptr<FaultyConnection> owner, std::unique_ptr<EngineStatement> inner, QString sql)
        : owner_(std::move(owner)), inner_(std::move(inner)), sql_(std::move(sql)) {}

    int parameterCount() const override { return inner_->parameterCount(); }
    void bind(int index, const Variant& value) override { inner_->bind(index, value); }
    // The fault strikes before the inner statement runs, so a failed execution changes nothing.
    // Fetching rows is not a step.
    void execute() override {
        owner_->execute(sql_);
        inner_->execute();
    }
    void executeToFetch() override {
        owner_->execute(sql_);
        inner_->executeToFetch();
    }
    bool next() override { return inner_->next(); }
    void discardRows() noexcept override { inner_->discardRows(); }
    bool returnsRows() const override { return inner_->returnsRows(); }
    int columnCount() const override { return inner_->columnCount(); }
    ColumnInfo column(int index) const override { return inner_->column(index); }
    void readRow(Cell* cells) override { inner_->readRow(cells); }
    std::int64_t rowsAffected() const override { return inner_->rowsAffected(); }

private:
    // Keeps the connection alive as long as the statement; declared before inner_, it is released
    // after it.
    std::shared_ptr<FaultyConnection> owner_;
    std::unique_ptr<EngineStatement> inner_;
    QString sql_;
};

QString firstLineOf(const QString& sql) {
    const QString trimmed = sql.trimmed();
    const qsizetype end = trimmed.indexOf(QLatin1Char('\n'));
    return end < 0 ? trimmed : trimmed.left(end);
}

} // namespace

FaultyConnection::FaultyConnection(std::shared_ptr<EngineConnection> inner) : inner_(std::move(inner)) {}

// With step 2, a begin passes and the execution after it fails. Step 0 injects nothing. A
// connection already lost stays lost, and executed_ is not cleared.
void FaultyConnection::arm(int step, Fault fault) {
    armed_ = step;
    fault_ = fault;
    steps_ = 0;
    fired_ = false;
    log_.clear();
}

QString FaultyConnection::faultMessage() const {
    if (fault_ == Fault::ConnectionLost)
        return onPostgres(*inner_) ? QStringLiteral("terminating connection due to administrator command")
                                   : QStringLiteral("disk I/O error");
    return onPostgres(*inner_) ? QStringLiteral("canceling statement due to lock timeout")
                               : QStringLiteral("database is locked");
}

std::unique_ptr<EngineStatement> FaultyConnection::prepare(const QString& oracleSql) {
    if (lost_ && !onPostgres(*inner_)) raise();
    // shared_from_this() requires this object to be owned by a shared_ptr.
    return std::make_unique<FaultyStatement>(shared_from_this(), inner_->prepare(oracleSql), oracleSql);
}

void FaultyConnection::begin() {
    step(QStringLiteral("begin"));
    inner_->begin();
}

void FaultyConnection::commit() {
    try {
        step(QStringLiteral("commit"));
    } catch (const DatabaseError&) {
        // A server that refuses a commit has ended the transaction; SQLite keeps it open.
        if (onPostgres(*inner_) && inner_->inTransaction()) inner_->rollback();
        throw;
    }
    inner_->commit();
}

void FaultyConnection::rollback() {
    // Not a step of its own: a rollback follows a failure. A lost SQLite database cannot
    // roll back either; the engine's transaction is undone when the connection goes.
    if (lost_ && !onPostgres(*inner_)) {
        if (inner_->inTransaction()) inner_->rollback();
        raise();
    }
    inner_->rollback();
}

// executed_ receives the full text even when no fault is armed, and before the step can fail; the
// log gets just the first line.
void FaultyConnection::execute(const QString& sql) {
    executed_ << sql;
    step(QStringLiteral("execute: ") + firstLineOf(sql));
}

// Once a lock fault has fired, later steps pass uncounted, so a retry succeeds. After a loss,
// steps are still logged and counted, and on SQLite they fail too.
void FaultyConnection::step(const QString& what) {
    if (lost_) {
        log_ << what;
        ++steps_;
        if (!onPostgres(*inner_)) raise();
        return; // the server's own failure follows
    }
    if (armed_ == 0 || fired_) return;
    log_ << what;
    if (++steps_ != armed_) return;
    fired_ = true;
    if (fault_ == Fault::ConnectionLost) {
        // Set before the session is ended, so later calls already see the connection as lost.
        lost_ = true;
        if (onPostgres(*inner_)) {
            // The server ends this session; the step itself then meets the closed connection.
            auto* conn = static_cast<PGconn*>(inner_->nativeHandle());
            // The outcome is ignored, as the backend ends itself while answering; PQclear just
            // frees the result.
            PQclear(PQexec(conn, "SELECT pg_terminate_backend(pg_backend_pid())"));
            return;
        }
    }
    raise();
}

// A lost connection needs no PostgreSQL case, because step(), prepare() and rollback() raise that
// fault only for other engines.
void FaultyConnection::raise() {
    if (fault_ == Fault::ConnectionLost) throw DatabaseError(faultMessage(), 10); // SQLITE_IOERR
    if (onPostgres(*inner_)) throw DatabaseError(faultMessage(), 0, QStringLiteral("55P03"));
    throw DatabaseError(faultMessage(), 5); // SQLITE_BUSY
}

} // namespace dbaccess
