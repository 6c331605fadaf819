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

// Memory for the rows of one fetch: large blocks handed out in order and given back
// together. reset() keeps the blocks, so a dataset opened again reuses them.
class RowArena {
public:
    void* allocate(std::size_t bytes);
    void reset();
    void release();

private:
    static constexpr std::size_t blockSize = std::size_t(1) << 20;
    struct Block {
        std::unique_ptr<char[]> data;
        std::size_t size;
    };
    std::vector<Block> blocks_;
    std::size_t block_ = 0;
    std::size_t used_ = 0;
};

class Row {
public:
    static std::unique_ptr<Row, void (*)(Row*)> pack(const Cell* cells, int count);
    // The row lives in the arena: releasing the pointer frees nothing, the arena does.
    static std::unique_ptr<Row, void (*)(Row*)> pack(const Cell* cells, int count, RowArena& arena);
    static std::unique_ptr<Row, void (*)(Row*)> pack(const std::vector<Variant>& values);

    int columnCount() const { return int(count_); }
    Variant value(int column) const;
    bool isNull(int column) const { return type(column) == Variant::Type::Null; }
    Variant::Type type(int column) const { return Variant::Type(tags()[column]); }
    // Bytes this row holds, its own header included.
    std::size_t byteSize() const { return size_; }

private:
    Row() = default;
    static void destroy(Row* row);
    static void leave(Row*) {}
    static std::size_t sizeFor(const Cell* cells, std::size_t count);
    static Row* write(void* memory, std::size_t total, const Cell* cells, std::size_t count);
    const std::uint8_t* tags() const { return reinterpret_cast<const std::uint8_t*>(this + 1); }
    const std::uint64_t* slotData() const;
    const char* payload() const;

    std::uint32_t count_ = 0;
    std::uint32_t size_ = 0;
    // followed by: tags[count_], padding to 8, slots[count_] (8 bytes each), payload
};

using RowPtr = std::unique_ptr<Row, void (*)(Row*)>;

} // namespace dbaccess
