#pragma once
// A connection that passes everything on to another one, records every statement text
// run on it, and can make one of its steps fail, so tests can check what a failure
// at each step of a write leaves behind and that no typed value became SQL. A step is
// a statement's execute(), a begin() or a commit(); steps are counted from the last arm().
// The armed step fails with the engine's own kind of error (a lock wait that ran out), or
// the connection drops there: on PostgreSQL the server ends the session for real, on
// SQLite every later call fails as an unreachable database file would.
#include "Engine.h"

#include <QStringList>
#include <memory>

namespace dbaccess {

class FaultyConnection : public EngineConnection, public std::enable_shared_from_this<FaultyConnection> {
public:
    enum class Fault { EngineError, ConnectionLost };

    explicit FaultyConnection(std::shared_ptr<EngineConnection> inner);

    // Step `step` (1 = the next one) fails; 0 disarms. Resets the step count and log.
    void arm(int step, Fault fault = Fault::EngineError);
    // Steps run since arm(), the failed one included.
    int steps() const { return steps_; }
    // Whether the armed step was reached.
    bool fired() const { return fired_; }
    // One line per step since arm(): "execute: <first line of the text>", "begin", "commit".
    const QStringList& log() const { return log_; }
    // The full text of every statement run since the last clearExecuted(), as the module
    // wrote it (values are bound, so they never appear here).
    const QStringList& executed() const { return executed_; }
    void clearExecuted() { executed_.clear(); }
    // The message of the error an armed step raises on this engine.
    QString faultMessage() const;

    QString engineName() const override { return inner_->engineName(); }
    std::unique_ptr<EngineStatement> prepare(const QString& oracleSql) override;
    void begin() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override { return inner_->inTransaction(); }
    void* nativeHandle() const override { return inner_->nativeHandle(); }
    void listen(const QString& channel) override { inner_->listen(channel); }
    void unlisten(const QString& channel) override { inner_->unlisten(channel); }
    std::vector<EngineNotification> takeNotifications() override { return inner_->takeNotifications(); }
    std::int64_t dataVersion() override { return inner_->dataVersion(); }

    const std::shared_ptr<EngineConnection>& inner() const { return inner_; }

    // Called by the statements before they run: records the text, counts a step and
    // raises when it is the armed one.
    void execute(const QString& sql);
    void step(const QString& what);

private:
    [[noreturn]] void raise();

    std::shared_ptr<EngineConnection> inner_;
    int armed_ = 0;
    Fault fault_ = Fault::EngineError;
    int steps_ = 0;
    bool fired_ = false;
    bool lost_ = false;
    QStringList log_;
    QStringList executed_;
};

} // namespace dbaccess
