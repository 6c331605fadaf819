/*
 * Pairs a list in order of return with a multi-hash of iterators into it, so a lookup by key needs
 * no scan and the oldest entry sits at the tail. Both must change together, because a hash value
 * is usable only while its list node lives.
 */
#include "PostgresStatementCache.h"

namespace dbaccess::postgres {

QByteArray PostgresStatementCache::keyOf(const QByteArray& sql, const std::vector<unsigned>& declared) {
    QByteArray key;
    key.reserve(sql.size() + qsizetype(declared.size()) * 5 + 1);
    for (unsigned type : declared)
        key += QByteArray::number(type) + ',';
    // Ends the type list, so types {23, 0} with "SELECT $1" give "23,0,\nSELECT $1" and no digit
    // of the text can pass for a type.
    key += '\n';
    key += sql;
    return key;
}

std::optional<PostgresStatementCache::Prepared> PostgresStatementCache::take(
    const QByteArray& sql, const std::vector<unsigned>& declared) {
    const auto it = byKey_.find(keyOf(sql, declared));
    if (it == byKey_.end()) return std::nullopt;
    const std::list<Entry>::iterator entry = it.value();
    byKey_.erase(it);
    // Moved out before the node that holds it is erased.
    Prepared prepared = std::move(entry->prepared);
    entries_.erase(entry);
    return prepared;
}

std::vector<QByteArray> PostgresStatementCache::give(const QByteArray& sql,
                                                     const std::vector<unsigned>& declared,
                                                     Prepared prepared) {
    std::vector<QByteArray> dropped;
    if (capacity_ == 0) {
        dropped.push_back(std::move(prepared.name));
        return dropped;
    }
    entries_.push_front(Entry{keyOf(sql, declared), std::move(prepared)});
    byKey_.insert(entries_.front().key, entries_.begin());
    while (entries_.size() > capacity_) {
        const auto last = std::prev(entries_.end());
        // Equal keys can repeat, so the iterator is compared too; removing another's would leave
        // one dangling.
        for (auto it = byKey_.find(last->key); it != byKey_.end() && it.key() == last->key; ++it) {
            if (it.value() == last) {
                byKey_.erase(it);
                break;
            }
        }
        dropped.push_back(std::move(last->prepared.name));
        entries_.erase(last);
    }
    return dropped;
}

std::vector<QByteArray> PostgresStatementCache::clear() {
    std::vector<QByteArray> names;
    names.reserve(entries_.size());
    for (Entry& e : entries_)
        names.push_back(std::move(e.prepared.name));
    // The generation stays as it was; nextGeneration advances it separately.
    entries_.clear();
    byKey_.clear();
    return names;
}

} // namespace dbaccess::postgres
