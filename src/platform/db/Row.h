#pragma once
// One row of a dataset packed into a single allocation: a type tag and an 8-byte slot
// per column, then the bytes of texts and large objects. Immutable: an edit builds a new row.
#include "Engine.h"
#include "Variant.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace dbaccess {

class Row {
public:
    static std::unique_ptr<Row, void (*)(Row*)> pack(const Cell* cells, int count);
    static std::unique_ptr<Row, void (*)(Row*)> pack(const std::vector<Variant>& values);

    int columnCount() const { return count_; }
    Variant value(int column) const;
    bool isNull(int column) const;
    // Bytes this row holds, its own header included.
    std::size_t byteSize() const { return size_; }

private:
    Row() = default;
    std::uint32_t count_ = 0;
    std::uint32_t size_ = 0;
    // followed by: tags[count_], padding to 8, slots[count_] (8 bytes each), payload
};

using RowPtr = std::unique_ptr<Row, void (*)(Row*)>;

} // namespace dbaccess
