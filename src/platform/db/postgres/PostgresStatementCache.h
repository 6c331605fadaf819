#pragma once
// The statements a connection has prepared on the server and no statement uses now, kept
// for the next statement of the same text and parameter types: running a text again costs
// one round trip (execute) instead of prepare, describe, execute and deallocate. A statement
// takes its entry while it runs and gives it back when it is released; two statements of
// the same text at once each have their own. The least recently given back is deallocated
// beyond the capacity. Entries are only names and types: the connection sends the
// deallocations this class hands it.
#include <QByteArray>
#include <QHash>
#include <cstdint>
#include <list>
#include <optional>
#include <vector>

namespace dbaccess::postgres {

class PostgresStatementCache {
public:
    struct Prepared {
        QByteArray name;
        std::vector<unsigned> types; // the type the server gave each $N
    };

    explicit PostgresStatementCache(std::size_t capacity = 64) : capacity_(capacity) {}

    // An idle statement prepared for this text with these declared types, taken out of the
    // cache; none when there is none.
    std::optional<Prepared> take(const QByteArray& sql, const std::vector<unsigned>& declared);
    // Keeps a statement given back; returns the names of those it no longer keeps.
    std::vector<QByteArray> give(const QByteArray& sql, const std::vector<unsigned>& declared,
                                 Prepared prepared);
    // Forgets every idle statement; returns their names.
    std::vector<QByteArray> clear();

    // Counts each change of what the session's prepared statements mean (the schema read
    // again, the session's statements discarded): a statement prepared before it is not
    // given back.
    std::uint64_t generation() const { return generation_; }
    // dropped: the server dropped the statements of the generations before (DISCARD).
    void nextGeneration(bool dropped) {
        ++generation_;
        if (dropped) firstLive_ = generation_;
    }
    // Whether the statements prepared in a generation still exist on the server.
    bool exists(std::uint64_t generation) const { return generation >= firstLive_; }

    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        QByteArray key;
        Prepared prepared;
    };
    static QByteArray keyOf(const QByteArray& sql, const std::vector<unsigned>& declared);

    std::size_t capacity_;
    std::list<Entry> entries_; // most recently given back first
    QMultiHash<QByteArray, std::list<Entry>::iterator> byKey_;
    std::uint64_t generation_ = 0;
    std::uint64_t firstLive_ = 0;
};

} // namespace dbaccess::postgres
