#pragma once
// The prepared statement of the PostgreSQL engine: the parts of one translated text
// (several for a block), sent in order with their parameters bound; only the last may
// return rows, which arrive whole, or one at a time for a data set's fetch.
#include "../Engine.h"
#include "../oracle/OracleDialect.h"
#include "PostgresResult.h"
#include "PostgresRowStream.h"

#include <QByteArray>
#include <memory>
#include <optional>
#include <vector>

namespace dbaccess::postgres {

class PostgresConnection;

class PostgresStatement : public EngineStatement {
public:
    PostgresStatement(PostgresConnection& conn, std::shared_ptr<PostgresConnection> keepAlive,
                      std::shared_ptr<const oracle::Translation> translation);
    ~PostgresStatement() override;
    PostgresStatement(const PostgresStatement&) = delete;
    PostgresStatement& operator=(const PostgresStatement&) = delete;

    int parameterCount() const override { return translation_->parameterCount; }
    void bind(int index, const Variant& value) override;
    void execute() override;
    bool next() override;
    void executeToFetch() override;
    void discardRows() noexcept override;
    bool returnsRows() const override { return query_ && result_ && columns_.size() > 0; }
    int columnCount() const override { return int(columns_.size()); }
    ColumnInfo column(int index) const override { return columns_.at(std::size_t(index)); }
    void readRow(Cell* cells) override;
    std::int64_t rowsAffected() const override { return rowsAffected_; }

    enum class ValueForm { Text, Integer, Real, DateTime, Bytes, Boolean };

private:
    // One statement of the translation, prepared on the server at its first run.
    struct Part {
        QByteArray sql;
        std::vector<bool> used;      // which $N it names
        QByteArray name;                // of the prepared statement; empty until prepared
        std::vector<unsigned> declared; // the types it was prepared with (0: the server's choice)
        std::vector<unsigned> types;    // the type the server gave each $N
        std::uint64_t generation = 0;   // of the connection's kept statements, when prepared
    };
    // Prepared again when the kinds of the bound values change.
    void prepare(Part& part, const std::vector<unsigned>& declared);
    void release(Part& part);
    void clearResult();
    void executeParts();
    // Forgets the statements the connection kept, after the session's prepared statements
    // were dropped behind the engine's back.
    void forgetPrepared();
    bool keepsPrepared() const;
    // Runs a part; with streamed, only sends it, its rows to be taken by a RowStream.
    std::optional<Result> run(Part& part, bool streamed = false);
    void describeColumns();

    PostgresConnection* conn_;
    std::shared_ptr<PostgresConnection> keepAlive_;
    std::shared_ptr<const oracle::Translation> translation_;
    std::vector<Part> parts_;
    std::vector<Variant> values_;
    std::optional<Result> result_;
    std::vector<ColumnInfo> columns_;
    std::vector<ValueForm> forms_;
    std::vector<QByteArray> bytes_; // the current row's unescaped large objects
    int row_ = -1;
    std::unique_ptr<RowStream> stream_; // the rows of a fetch, while they come
    bool firstRowHeld_ = false;          // result_ is the stream's first row, not yet taken
    std::int64_t rowsAffected_ = 0;
    bool query_ = false;
    bool changesSchema_ = false;
};

} // namespace dbaccess::postgres
