// One row of the grid's cells, stored compactly.
//
// A row stays packed — its texts in UTF-8 one after another, with the end of each — while it is
// filled from left to right, the way files are read and rows are built. Cells from the count of
// ends on are empty, so a packed row of empty cells holds nothing. A change to a cell before the
// last filled one unpacks the row into one QString per cell; pack() packs it again. Both forms give
// the same texts: a text that UTF-8 cannot hold exactly (an unpaired surrogate) keeps its row
// unpacked.
//
// A packed row is one block: the room for the ends and the room for the bytes (two 32-bit counts),
// the ends, then the bytes. The ends take one, two or four bytes each, as few as the room for the
// bytes allows, so a row of a large file costs little more than its texts. The block is the row's
// own allocation, or lies in a slab that a file reader filled with the blocks of many rows.
#pragma once

#include <atomic>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>
#include <QStringView>

// Room for the blocks of the rows that a file reader builds one after another: a few large pieces
// of memory instead of one allocation per row. Each block is its row's alone; it stays in its
// piece until the row needs more room (it then takes a block of its own) or goes, and a piece is
// freed when the slab and the last of its rows have gone.
class Tcellslab {
public:
    // expected: about how many bytes the blocks will take in all (the size of the file, say).
    explicit Tcellslab(size_t expected = 0);
    ~Tcellslab();
    Tcellslab(const Tcellslab&) = delete;
    Tcellslab& operator=(const Tcellslab&) = delete;

private:
    friend class Tcellrow;
    struct Tpiece {
        std::atomic<int64_t> holders; // the slab while it fills the piece, and each row in it
        size_t bytes;                 // the size of its memory
    };
    // Room for size bytes (a multiple of 8) in the present piece or a new one, held for one row.
    char* take(size_t size, Tpiece*& where);
    static void drop(Tpiece* piece);
    Tpiece* piece = nullptr;
    size_t used = 0, room = 0, piecesize;
};

// The number a data row shows (its grid row less 2, see FIXEDROWS) as UTF-8 digits, made without
// allocating: the text of column 0, and of column 3 in a new row.
class Trownumber {
public:
    explicit Trownumber(int row)
        : length(static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, row - 2).ptr - digits)) {}
    const char* data() const { return digits; }
    size_t size() const { return length; }
    std::string_view view() const { return {digits, length}; }

private:
    char digits[16];
    size_t length;
};

class Tcellrow {
public:
    Tcellrow() = default;
    explicit Tcellrow(size_t width) : cols(static_cast<uint32_t>(width)) {}
    Tcellrow(const Tcellrow& other);
    Tcellrow(Tcellrow&& other) noexcept : store(other.store), cols(other.cols), filled(other.filled) {
        other.store.block = nullptr;
        other.filled = 0;
    }
    Tcellrow& operator=(const Tcellrow& other);
    Tcellrow& operator=(Tcellrow&& other) noexcept;
    ~Tcellrow() { release(); }

    size_t width() const { return cols; }
    bool ispacked() const { return filled != unpackedmark; }

    // The text of cell col (< width()).
    QString get(size_t col) const;
    bool isempty(size_t col) const;
    // One past the last cell that is not empty (0 for a row of empty cells).
    size_t usedwidth() const;
    // The UTF-8 bytes of cell col when the row is packed (empty cells give size 0); false when the
    // row is unpacked.
    bool utf8(size_t col, const char*& text, size_t& size) const {
        if (!ispacked())
            return false;
        if (col >= filled) {
            text = "";
            size = 0;
        } else {
            const uint32_t s = start(col);
            text = bytes() + s;
            size = end(col) - s;
        }
        return true;
    }
    // Sets cell col (< width()) and returns whether its text changed.
    bool set(size_t col, const QString& text);
    // Sets cell col from UTF-8 bytes that are known to be valid; returns whether the text changed.
    bool setutf8(size_t col, const char* text, size_t size);
    // Sets cells first .. first + n - 1 (< width()) from valid UTF-8 bytes: cell first + i takes
    // texts[i] where that holds a value and keeps its text where not. A packed row stays packed
    // (rebuilt once in a block of its own at its exact size) where setutf8 would unpack it. Returns
    // whether a text changed.
    bool setrunutf8(size_t first, const std::optional<std::string_view>* texts, size_t n);
    // Makes the row packed with width cells, the first count of them given by their UTF-8 bytes
    // (valid UTF-8, one after another) and the end of each in those bytes; the rest empty. The
    // row's room is exactly what it holds: its own, or taken from the slab.
    void assignpacked(size_t width, const char* text, const uint32_t* ends, size_t count);
    void assignpacked(size_t width, const char* text, const uint32_t* ends, size_t count, Tcellslab& slab);

    // Room for that many bytes and filled cells in a packed row.
    void reserve(size_t size, size_t cells);
    // Changes the number of cells; new cells are empty.
    void resize(size_t width);
    // Inserts n empty cells before pos (<= width()).
    void insert(size_t pos, size_t n);
    // Removes cells pos .. pos + n - 1 (within the row).
    void erase(size_t pos, size_t n);
    // Removes every cell c >= 1 with marked[c] != 0 (entries beyond the vector count as not marked).
    void removemarked(const std::vector<char>& marked);

    // Packs an unpacked row (it stays unpacked when a text cannot be packed exactly).
    void pack();
    // All cells as texts, and the row made from texts (packed where it can be).
    std::vector<QString> texts() const;
    void assign(std::vector<QString>&& texts);

private:
    static constexpr uint32_t unpackedmark = 0xFFFFFFFFu;
    static constexpr size_t headersize = 2 * sizeof(uint32_t);
    // In the room for ends: the block lies in a slab's piece, whose address is stored before it.
    static constexpr uint32_t inslab = 0x80000000u;

    // The block's room for ends and for bytes, and the size of one end.
    uint32_t capcells() const { return store.block ? load32(store.block) & ~inslab : 0; }
    // The block lies in a slab's piece.
    bool borrowed() const { return store.block && (load32(store.block) & inslab); }
    uint32_t capbytes() const { return store.block ? load32(store.block + 4) : 0; }
    static size_t endsize(uint32_t capbytes) { return capbytes <= 0xFFu ? 1 : capbytes <= 0xFFFFu ? 2 : 4; }
    static uint32_t load32(const char* p) {
        uint32_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    const char* bytes() const { return store.block + headersize + size_t{capcells()} * endsize(capbytes()); }
    char* bytes() { return store.block + headersize + size_t{capcells()} * endsize(capbytes()); }
    uint32_t end(size_t col) const {
        const char* e = store.block + headersize;
        switch (endsize(capbytes())) {
        case 1:
            return static_cast<unsigned char>(e[col]);
        case 2: {
            uint16_t v;
            std::memcpy(&v, e + 2 * col, sizeof v);
            return v;
        }
        default:
            return load32(e + 4 * col);
        }
    }
    void setend(size_t col, uint32_t value);
    uint32_t start(size_t col) const { return col == 0 ? 0 : end(col - 1); }
    uint32_t used() const { return filled == 0 ? 0 : end(filled - 1); }

    // Gives a packed row a block of its own with room for exactly cells ends and size bytes (at
    // least what it holds), keeping its cells.
    void reallocate(size_t cells, size_t size);
    // Writes the ends and bytes of count cells into the block (whose room fits them).
    void fill(const char* text, const uint32_t* ends, size_t count);
    // Room for at least cells ends and size bytes, growing by half at a time.
    void grow(size_t cells, size_t size);
    // Drops empty cells at the end of a packed row.
    void trim();
    void release();
    void unpack();
    bool appendpacked(size_t col, const char* text, size_t size);
    // Packed: the cells before col are kept, col and the ones after dropped.
    void cutpacked(size_t col);
    std::vector<QString>& unpacked() const { return *store.list; }

    // Packed: the block (nullptr when no cell was filled). Unpacked: the width() texts.
    union {
        char* block;
        std::vector<QString>* list;
    } store{nullptr};
    uint32_t cols = 0;
    // Packed: the number of ends (cells from here on are empty). unpackedmark: unpacked.
    uint32_t filled = 0;
};

// Appends text to out in UTF-8; false (out unchanged) when it holds an unpaired surrogate.
bool appendutf8(std::string& out, QStringView text);
