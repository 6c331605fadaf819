#pragma once
// The peer every dataset benchmark measures against: a statement stepped to its end with
// the SQLite C API, each column read by its type as a dataset would read it.
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>

namespace bench {

// Steps st to its end; returns the rows read. What the values add to touched keeps the
// reads from being optimised away.
inline std::int64_t readEveryRow(sqlite3_stmt* st, std::size_t& touched) {
    const int columns = sqlite3_column_count(st);
    std::int64_t rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
                touched += std::size_t(sqlite3_column_int64(st, c));
                break;
            case SQLITE_FLOAT:
                touched += std::size_t(sqlite3_column_double(st, c));
                break;
            case SQLITE_TEXT:
                touched += std::size_t(sqlite3_column_bytes(st, c)) + std::size_t(*sqlite3_column_text(st, c));
                break;
            default:
                break;
            }
        }
        ++rows;
    }
    return rows;
}

} // namespace bench
