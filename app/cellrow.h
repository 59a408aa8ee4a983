// One row of the grid's cells, stored compactly.
//
// A row stays packed — its texts in UTF-8 one after another, with the end of each — while it is
// filled from left to right, the way files are read and rows are built. Cells from `ends.size()`
// on are empty, so a packed row of empty cells holds nothing. A change to a cell before the last
// filled one unpacks the row into one QString per cell; pack() packs it again. Both forms give the
// same texts: a text that UTF-8 cannot hold exactly (an unpaired surrogate) keeps its row
// unpacked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <QString>
#include <QStringView>

class Tcellrow {
public:
    Tcellrow() = default;
    explicit Tcellrow(size_t width) : cols(width) {}

    size_t width() const { return cols; }
    bool ispacked() const { return packed; }

    // The text of cell col (< width()).
    QString get(size_t col) const;
    bool isempty(size_t col) const;
    // The UTF-8 bytes of cell col when the row is packed (empty cells give size 0); false when the
    // row is unpacked.
    bool utf8(size_t col, const char*& text, size_t& size) const {
        if (!packed)
            return false;
        if (col >= ends.size()) {
            text = bytes.data();
            size = 0;
        } else {
            text = bytes.data() + start(col);
            size = ends[col] - start(col);
        }
        return true;
    }
    // Sets cell col (< width()) and returns whether its text changed.
    bool set(size_t col, const QString& text);
    // Sets cell col from UTF-8 bytes that are known to be valid; returns whether the text changed.
    bool setutf8(size_t col, const char* text, size_t size);

    // Room for that many bytes and filled cells in a packed row.
    void reserve(size_t size, size_t filled) {
        if (packed) {
            bytes.reserve(size);
            ends.reserve(filled);
        }
    }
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
    size_t start(size_t col) const { return col == 0 ? 0 : ends[col - 1]; }
    void unpack();
    bool appendpacked(size_t col, const char* text, size_t size);
    // Packed: the bytes of the cells before col are kept, col and the ones after dropped.
    void cutpacked(size_t col);

    size_t cols = 0;
    bool packed = true;
    std::string bytes;
    std::vector<uint32_t> ends;
    std::vector<QString> unpacked;
};

// Appends text to out in UTF-8; false (out unchanged) when it holds an unpaired surrogate.
bool appendutf8(std::string& out, QStringView text);
