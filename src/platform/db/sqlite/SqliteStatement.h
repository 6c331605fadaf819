#pragma once
// The prepared statement of the SQLite engine: the parts of one translated text
// (several for a block), run in order; only the last may return rows.
#include "../Engine.h"
#include "SqliteDialect.h"

#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace dbaccess::sqlite {

class SqliteConnection;

class SqliteStatement : public EngineStatement {
public:
    // keepAlive holds the connection open while the statement lives; it is empty for the
    // statements the connection keeps for itself (stored routines), to avoid a cycle.
    SqliteStatement(SqliteConnection& conn, std::shared_ptr<SqliteConnection> keepAlive,
                    std::shared_ptr<const Translation> translation);
    ~SqliteStatement() override;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    int parameterCount() const override { return translation_->parameterCount; }
    void bind(int index, const Variant& value) override;
    void execute() override;
    bool next() override;
    void discardRows() noexcept override;
    bool returnsRows() const override;
    int columnCount() const override { return int(columns_.size()); }
    ColumnInfo column(int index) const override { return columns_.at(index); }
    void readRow(Cell* cells) override;
    std::int64_t rowsAffected() const override { return rowsAffected_; }
    // Resets every part, releasing what a half-read query holds.
    void finish();

private:
    void bindAll(sqlite3_stmt* st);
    void describeColumns();
    bool keepsCompiled() const;

    SqliteConnection* conn_;
    std::shared_ptr<SqliteConnection> keepAlive_;
    std::shared_ptr<const Translation> translation_;
    std::vector<sqlite3_stmt*> parts_;
    std::vector<QByteArray> partSql_; // each part's text, under which it is kept when released
    std::vector<Variant> values_;
    std::vector<ColumnInfo> columns_;
    std::vector<bool> dateColumn_;
    std::int64_t rowsAffected_ = 0;
    bool query_ = false; // a SELECT or WITH: its last part returns rows
};

// The field kind and text size that a declared column type stands for
// ("VARCHAR2(40)" → Text of 40, "DATE" → DateTime, "NUMBER" → Float).
ColumnInfo kindFromDeclaredType(const char* declaredType);

} // namespace dbaccess::sqlite
