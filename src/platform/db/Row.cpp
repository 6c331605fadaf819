/*
 * Packs a row of cells into one block of memory and reads single columns back as Variants. pack()
 * sizes the block with sizeFor(), gets memory from malloc or a RowArena, and lets write() fill in
 * header, tags, slots and payload. value() finds a column through the same offsets, so the writer
 * and the readers must agree on the layout. The deleter inside the RowPtr matches the source of
 * the memory: destroy() for malloc, leave() for an arena. A row from an arena must not be used
 * after that arena's reset() or release().
 */
#include "Row.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace dbaccess {

namespace {

// Adding 7 and clearing the low three bits rounds up to a multiple of 8: 11 becomes 16, and 16
// stays 16.
constexpr std::size_t alignUp(std::size_t n) {
    return (n + 7) & ~std::size_t(7);
}

// Two 32-bit header fields and one tag byte per column come before the slots. Three columns give 8
// + 3 = 11, so their slots start at byte 16.
std::size_t slotsOffset(std::size_t count) {
    return alignUp(sizeof(std::uint32_t) * 2 + count);
}

static_assert(sizeof(double) == sizeof(std::uint64_t));

} // namespace

// A text or large object keeps its payload offset in the low 32 bits of its slot and
// its length in the high 32 bits.
const std::uint64_t* Row::slotData() const {
    return reinterpret_cast<const std::uint64_t*>(reinterpret_cast<const char*>(this) + slotsOffset(count_));
}

const char* Row::payload() const {
    return reinterpret_cast<const char*>(slotData() + count_);
}

// The row was built by placement new in malloc'd memory, so its destructor is called by hand and
// the memory goes back through free(), not delete.
void Row::destroy(Row* row) {
    row->~Row();
    std::free(row);
}

// Hands out the next free bytes of the current block. When the request does not fit, the rest of
// that block is skipped and the next kept block is tried from its start; a new block is added only
// when none is left, bigger than blockSize if the request is.
void* RowArena::allocate(std::size_t bytes) {
    bytes = alignUp(bytes);
    while (block_ < blocks_.size()) {
        Block& b = blocks_[block_];
        if (used_ + bytes <= b.size) {
            void* p = b.data.get() + used_;
            used_ += bytes;
            return p;
        }
        ++block_;
        used_ = 0;
    }
    const std::size_t size = std::max(blockSize, bytes);
    blocks_.push_back(Block{std::unique_ptr<char[]>(new char[size]), size});
    block_ = blocks_.size() - 1;
    used_ = bytes;
    return blocks_.back().data.get();
}

void RowArena::reset() {
    block_ = 0;
    used_ = 0;
}

void RowArena::release() {
    blocks_.clear();
    reset();
}

// write() relies on this sum, so both must count the same parts: an Int and a 5-byte Text take 16
// + 2 * 8 + 5 = 37 bytes.
std::size_t Row::sizeFor(const Cell* cells, std::size_t n) {
    std::size_t payloadBytes = 0;
    for (std::size_t c = 0; c < n; ++c) {
        if (cells[c].type == Variant::Type::Text || cells[c].type == Variant::Type::Bytes)
            payloadBytes += cells[c].size;
    }
    return slotsOffset(n) + n * 8 + payloadBytes;
}

Row* Row::write(void* memory, std::size_t total, const Cell* cells, std::size_t n) {
    Row* row = new (memory) Row();
    row->count_ = std::uint32_t(n);
    row->size_ = std::uint32_t(total);

    char* base = static_cast<char*>(memory);
    auto* tags = reinterpret_cast<std::uint8_t*>(base + sizeof(Row));
    char* slotBytes = base + slotsOffset(n);
    // Clears the padding between the tags and the slots, which nothing else writes: five bytes for
    // three columns.
    std::memset(base + sizeof(Row) + n, 0, slotsOffset(n) - sizeof(Row) - n);
    char* data = slotBytes + n * 8;
    std::size_t offset = 0;
    for (std::size_t c = 0; c < n; ++c) {
        const Cell& cell = cells[c];
        tags[c] = std::uint8_t(cell.type);
        std::uint64_t slot = 0;
        switch (cell.type) {
        case Variant::Type::Null:
            break;
        case Variant::Type::Bool:
        case Variant::Type::Int:
            std::memcpy(&slot, &cell.i, 8);
            break;
        case Variant::Type::Real:
        case Variant::Type::DateTime:
            std::memcpy(&slot, &cell.d, 8);
            break;
        case Variant::Type::Text:
        case Variant::Type::Bytes:
            if (cell.size) std::memcpy(data + offset, cell.data, cell.size);
            // The offset is taken before it advances: a 3-byte text after a 5-byte one gets offset
            // 5 and length 3, the slot 0x0000000300000005.
            slot = std::uint64_t(offset) | (std::uint64_t(cell.size) << 32);
            offset += cell.size;
            break;
        }
        std::memcpy(slotBytes + c * 8, &slot, 8);
    }
    return row;
}

RowPtr Row::pack(const Cell* cells, int count) {
    const std::size_t n = std::size_t(count);
    const std::size_t total = sizeFor(cells, n);
    void* memory = std::malloc(total);
    if (!memory) throw std::bad_alloc();
    return RowPtr(write(memory, total, cells, n), &Row::destroy);
}

RowPtr Row::pack(const Cell* cells, int count, RowArena& arena) {
    const std::size_t n = std::size_t(count);
    const std::size_t total = sizeFor(cells, n);
    return RowPtr(write(arena.allocate(total), total, cells, n), &Row::leave);
}

RowPtr Row::pack(const std::vector<Variant>& values) {
    std::vector<Cell> cells(values.size());
    // A cell only points at its bytes, so these arrays keep them alive until pack() has copied
    // them into the row.
    std::vector<QByteArray> texts(values.size());
    for (std::size_t c = 0; c < values.size(); ++c) {
        const Variant& v = values[c];
        Cell& cell = cells[c];
        cell.type = v.type();
        switch (v.type()) {
        case Variant::Type::Null:
            break;
        case Variant::Type::Bool:
            cell.i = v.toBool() ? 1 : 0;
            break;
        case Variant::Type::Int:
            cell.i = v.toInt();
            break;
        case Variant::Type::Real:
            cell.d = v.toReal();
            break;
        case Variant::Type::DateTime:
            cell.d = v.toDateTime().days;
            break;
        case Variant::Type::Text:
        case Variant::Type::Bytes:
            texts[c] = v.toBytes();
            cell.data = texts[c].constData();
            cell.size = std::size_t(texts[c].size());
            break;
        }
    }
    return pack(cells.data(), int(cells.size()));
}

// The column must lie between 0 and columnCount() - 1. Texts and large objects are copied out of
// the payload, so the result does not depend on the row's lifetime.
Variant Row::value(int column) const {
    const std::uint64_t slot = slotData()[column];
    switch (type(column)) {
    case Variant::Type::Null:
        return Variant();
    case Variant::Type::Bool:
        return Variant(slot != 0);
    case Variant::Type::Int:
        return Variant(std::int64_t(slot));
    case Variant::Type::Real: {
        double d;
        std::memcpy(&d, &slot, 8);
        return Variant(d);
    }
    case Variant::Type::DateTime: {
        double d;
        std::memcpy(&d, &slot, 8);
        return Variant(DateTime(d));
    }
    case Variant::Type::Text:
        return Variant(QString::fromUtf8(payload() + (slot & 0xffffffffu), qsizetype(slot >> 32)));
    case Variant::Type::Bytes:
        return Variant::fromBytes(QByteArray(payload() + (slot & 0xffffffffu), qsizetype(slot >> 32)));
    }
    return Variant();
}

} // namespace dbaccess
