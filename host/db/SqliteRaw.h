#pragma once
// Thin RAII helpers over the SQLite C API for the host database's own setup work
// (DDL and bulk loading), where the access layer would only add overhead.
#include <sqlite3.h>

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace hostdb::raw {

// Runs one or more statements; raises dbaccess::DatabaseError with SQLite's message.
void exec(sqlite3* db, const char* sql);
void exec(sqlite3* db, const QString& sql);

class Statement {
public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, int value) { return bind(index, std::int64_t(value)); }
    Statement& bind(int index, double value);
    Statement& bind(int index, const QString& value);
    Statement& bind(int index, const char* utf8);
    Statement& bindBlob(int index, const QByteArray& value);
    Statement& bindNull(int index);

    // Runs a statement without rows, then resets it for the next bindings.
    void run();
    // Steps once; true while a row is available.
    bool step();
    std::int64_t columnInt(int index) const;
    double columnReal(int index) const;
    QString columnText(int index) const;
    void reset();
    // The statement itself, for reading a column by its own type.
    sqlite3_stmt* get() const { return stmt_; }

private:
    [[noreturn]] void fail(int rc) const;
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Rolls back unless committed.
class Transaction {
public:
    explicit Transaction(sqlite3* db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    sqlite3* db_;
    bool nested_;
    bool open_ = true;
};

} // namespace hostdb::raw
