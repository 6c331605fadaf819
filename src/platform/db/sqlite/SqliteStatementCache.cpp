/*
 * Hands ownership of compiled statements back and forth with callers, keeping a list in order of
 * return and a hash from text to list position that must change together.
 */
#include "SqliteStatementCache.h"

#include <sqlite3.h>

namespace dbaccess::sqlite {

sqlite3_stmt* SqliteStatementCache::take(const QByteArray& sql) {
    const auto it = bySql_.find(sql);
    if (it == bySql_.end()) return nullptr;
    const std::list<Entry>::iterator entry = it.value();
    bySql_.erase(it);
    // Read before the erase below destroys the entry; the caller now owns the statement.
    sqlite3_stmt* st = entry->st;
    entries_.erase(entry);
    return st;
}

void SqliteStatementCache::give(const QByteArray& sql, sqlite3_stmt* st) {
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (capacity_ == 0) {
        sqlite3_finalize(st);
        return;
    }
    entries_.push_front(Entry{sql, st});
    bySql_.insert(sql, entries_.begin());
    while (entries_.size() > capacity_) {
        const auto last = std::prev(entries_.end());
        // Entries can share one text, so the match is by list position; erasing by text alone
        // would also drop newer entries still kept.
        for (auto it = bySql_.find(last->sql); it != bySql_.end() && it.key() == last->sql; ++it) {
            if (it.value() == last) {
                bySql_.erase(it);
                break;
            }
        }
        sqlite3_finalize(last->st);
        entries_.erase(last);
    }
}

void SqliteStatementCache::clear() {
    for (Entry& e : entries_)
        sqlite3_finalize(e.st);
    entries_.clear();
    bySql_.clear();
}

} // namespace dbaccess::sqlite
