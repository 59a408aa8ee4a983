// A row of cells built from left to right as UTF-8 bytes and then stored packed in one piece
// (Tcellrow::assignpacked): the way file readers make rows without a change per cell.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <QString>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "app/cellrow.h"

// Calls f(begin, end) for each field of the line [s, t) cut at sep: the runs between separators,
// the last one ending at t (a separator at the line's end ends the last field, and an empty line
// has none). Bytes up to limit (at or after t) may be read: the separators are found sixteen bytes
// at a time, without a call per field.
template <typename F> void forseparatedcells(const char* s, const char* t, const char* limit, char sep, F&& f) {
    const char* p = s;
#ifdef __SSE2__
    const __m128i wanted = _mm_set1_epi8(sep);
    for (const char* block = s; block < t; block += 16) {
        const auto left = static_cast<size_t>(t - block);
        unsigned mask = 0;
        if (limit - block >= 16) {
            mask = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block)), wanted)));
            if (left < 16)
                mask &= (1u << left) - 1;
        } else {
            for (size_t i = 0; i < left; ++i)
                mask |= static_cast<unsigned>(block[i] == sep) << i;
        }
        while (mask != 0) {
            const char* q = block + __builtin_ctz(mask);
            mask &= mask - 1;
            f(p, q);
            p = q + 1;
        }
    }
#else
    (void)limit;
    for (const char* q = p; q < t; ++q)
        if (*q == sep) {
            f(p, q);
            p = q + 1;
        }
#endif
    if (p < t)
        f(p, t);
}

class Trowbuilder {
public:
    void clear() {
        size = 0;
        count = 0;
    }
    size_t cellcount() const { return count; }
    size_t bytecount() const { return size; }
    // The bytes of the cells one after another, and the end of each.
    const char* bytes() const { return buffer.data(); }
    const uint32_t* ends() const { return cellends.data(); }
    // Room for n more bytes, for addreserved. The room for the ends of the cells grows as they
    // come, so that a long line of few cells costs no end per byte; a reader that knows how many
    // cells its rows have at most gives them room at once (reservecells).
    void reserve(size_t n) {
        if (buffer.size() < size + n) [[unlikely]]
            growbytes(n);
    }
    void reservecells(size_t n) {
        if (cellends.size() < n)
            cellends.resize(n);
    }
    // Appends a cell of n bytes within the room that reserve gave.
    void addreserved(const char* text, size_t n) {
        if (n != 0)
            std::memcpy(buffer.data() + size, text, n);
        size += n;
        if (count == cellends.size()) [[unlikely]]
            growends();
        cellends[count++] = static_cast<uint32_t>(size);
    }
    // As addreserved for a cell of at most 16 bytes with 16 bytes readable at text: copied as one
    // block, without a call, where the room holds 16 bytes more.
    void addshortreserved(const char* text, size_t n) {
        if (buffer.size() - size >= 16) [[likely]]
            std::memcpy(buffer.data() + size, text, 16);
        else if (n != 0)
            std::memcpy(buffer.data() + size, text, n);
        size += n;
        if (count == cellends.size()) [[unlikely]]
            growends();
        cellends[count++] = static_cast<uint32_t>(size);
    }
    // Appends a cell of valid UTF-8 bytes.
    void add(const char* text, size_t n) {
        reserve(n);
        addreserved(text, n);
    }
    void add(const char* text) { add(text, std::strlen(text)); }
    // Appends the cell that the reset grid holds in column col (< FIXEDCOLS) of data row row: the
    // row's number (row - 2) in columns 0 and 3, "Black" in column 1, "Dot" in column 2.
    void addattribute(int col, int row) {
        if (col == 1) {
            add("Black", 5);
        } else if (col == 2) {
            add("Dot", 3);
        } else {
            const Trownumber number(row);
            add(number.data(), number.size());
        }
    }
    // Appends a cell from a text; false (and an empty cell) when UTF-8 cannot hold it exactly (an
    // unpaired surrogate).
    bool add(const QString& text) {
        utf8.clear();
        const bool exact = appendutf8(utf8, text);
        add(utf8.data(), utf8.size());
        return exact;
    }
    // Makes row hold the cells built, with width cells in all (at least the count built), in a
    // block of its own or in the slab.
    void storein(Tcellrow& row, size_t width) const { row.assignpacked(width, buffer.data(), cellends.data(), count); }
    void storein(Tcellrow& row, size_t width, Tcellslab& slab) const {
        row.assignpacked(width, buffer.data(), cellends.data(), count, slab);
    }

private:
    // Out of the way of the appends, which stay small enough to be inlined in the readers' loops.
    [[gnu::noinline]] void growbytes(size_t n) { buffer.resize(std::max(size + n, 2 * buffer.size())); }
    [[gnu::noinline]] void growends() { cellends.resize(std::max<size_t>(64, 2 * cellends.size())); }

    std::vector<char> buffer;
    std::vector<uint32_t> cellends;
    size_t size = 0, count = 0;
    std::string utf8;
};
