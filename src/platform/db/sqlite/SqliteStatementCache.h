#pragma once
// The compiled statements a connection's statements no longer use, kept for the next
// statement of the same text: SQLite compiles a text (with the programs of the triggers it
// fires) once, and each later statement of that text only binds and steps. A statement takes
// its compiled parts while it lives and gives them back reset; two statements of one text at
// once each have their own. Beyond the capacity the least recently given back is finalized,
// and clear() finalizes every one (after the schema changed, and before the connection
// closes).
#include <QByteArray>
#include <QHash>
#include <list>

struct sqlite3_stmt;

namespace dbaccess::sqlite {

class SqliteStatementCache {
public:
    explicit SqliteStatementCache(std::size_t capacity = 64) : capacity_(capacity) {}
    ~SqliteStatementCache() { clear(); }
    SqliteStatementCache(const SqliteStatementCache&) = delete;
    SqliteStatementCache& operator=(const SqliteStatementCache&) = delete;

    // A compiled statement of this text, taken out of the cache; null when there is none.
    sqlite3_stmt* take(const QByteArray& sql);
    // Keeps a statement given back (reset, its bindings cleared).
    void give(const QByteArray& sql, sqlite3_stmt* st);
    void clear();
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        QByteArray sql;
        sqlite3_stmt* st;
    };
    std::size_t capacity_;
    std::list<Entry> entries_; // most recently given back first
    QMultiHash<QByteArray, std::list<Entry>::iterator> bySql_;
};

} // namespace dbaccess::sqlite
