#include "app/formats/textimport.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/document.h"
#include "app/formats/rowbuilder.h"
#include "app/formats/staging.h"

namespace {

constexpr int defaultcols = 30;

QString columnletter(int col) { return QString(QChar(61 + col)); }

// A line from this many bytes on goes into its row directly instead of through the row builder, so
// that it is not held twice while the row is stored.
constexpr qsizetype longlinebytes = qsizetype{1} << 20;

// Calls f(begin, length) for the fields of a line of UTF-8 bytes cut at a tab or comma (see
// forfields): one pass with memchr, each field without its trailing blanks and tabs. Returns the
// number of fields.
template <typename F> size_t forseparated(QByteArrayView line, char sep, F&& f) {
    const char* const e = line.data() + line.size();
    size_t m = 0;
    for (const char* p = line.data(); p < e; ++m) {
        const auto* q = static_cast<const char*>(std::memchr(p, sep, static_cast<size_t>(e - p)));
        if (!q)
            q = e;
        const char* t = q;
        while (t > p && (t[-1] == ' ' || t[-1] == '\t'))
            --t;
        f(p, static_cast<size_t>(t - p));
        p = q + 1;
    }
    return m;
}

} // namespace

void importtext(const Ttextlines& lines, const Timportlayout& layout, Tseparator separator, Tdocument& grid) {
    const int c0 = std::clamp(layout.startcol, 1, FIXEDCOLS);
    const int r0 = std::clamp(layout.startrow, 1, FIXEDROWS);
    const qsizetype n = lines.size();
    const int64_t rows = std::max<int64_t>(n + r0, FIXEDROWS + 1);
    // The rows alone first; the columns are checked as the lines widen the grid. Only what the
    // data need counts: the reset grid's 30 columns do not.
    checkgridsize(rows, FIXEDCOLS);

    // One pass over the text: each row is built whole — its fixed cells, then the line's fields
    // (as their bytes when the file is valid UTF-8; other files are decoded field by field) — and
    // stored packed (see Tcellrow). need is the width the widest line asks for.
    std::vector<Tcellrow> cells(static_cast<size_t>(rows));
    Tcellslab slab(static_cast<size_t>(lines.textsize()) + 16 * static_cast<size_t>(n));
    size_t fieldcount[FIXEDROWS] = {0, 0, 0};
    int64_t need = FIXEDCOLS;
    Trowbuilder row;
    const auto widen = [&](size_t fields) {
        const int64_t width = c0 + static_cast<int64_t>(fields);
        if (width > need) {
            checkgridsize(rows, width);
            need = width;
        }
    };
    // The cells of row r left of the first field: what a reset grid holds there.
    const auto startrow = [&](size_t r) {
        row.clear();
        if (r == 0)
            return;
        if (r < FIXEDROWS) {
            row.add(r == 1 ? "Type" : "Name");
            for (int c = 1; c < c0; ++c)
                row.add("");
            return;
        }
        for (int c = 0; c < c0; ++c)
            row.addattribute(c, static_cast<int>(r));
    };
    const auto countrow = [&](size_t r, size_t fields) {
        widen(fields);
        if (r < FIXEDROWS)
            fieldcount[r] = fields;
    };
    const auto endrow = [&](size_t r, size_t fields) {
        countrow(r, fields);
        row.storein(cells[r], static_cast<size_t>(c0) + fields, slab);
    };
    const auto put = [&row](const QString& text) { return row.add(text); };

    const bool rawutf8 = lines.encoding() == Ttextlines::Tencoding::Utf8 && lines.validutf8();
    for (qsizetype k = 0; k < n; ++k) {
        const size_t r = static_cast<size_t>(r0 + k);
        startrow(r);
        if (rawutf8 && separator != Tseparator::Whitespace) {
            const QByteArrayView line = lines.byteline(k);
            const char sep = separator == Tseparator::Tab ? '\t' : ',';
            if (line.size() < longlinebytes) {
                // Room for a block of 16 bytes past the last field: short fields (numbers) are
                // copied as one block.
                row.reserve(static_cast<size_t>(line.size()) + 16);
                size_t fields = 0;
                const char* const limit = lines.bytesend();
                forseparatedcells(line.data(), line.data() + line.size(), limit, sep,
                                  [&](const char* p, const char* q) {
                                      while (q > p && (q[-1] == ' ' || q[-1] == '\t'))
                                          --q;
                                      const auto len = static_cast<size_t>(q - p);
                                      if (len <= 16 && limit - p >= 16)
                                          row.addshortreserved(p, len);
                                      else
                                          row.addreserved(p, len);
                                      ++fields;
                                  });
                endrow(r, fields);
                continue;
            }
            // The fixed cells, then room for the fields, filled from left to right in place.
            const size_t fields = forseparated(line, sep, [](const char*, size_t) {});
            countrow(r, fields);
            Tcellrow& target = cells[r];
            const size_t width = static_cast<size_t>(c0) + fields;
            row.storein(target, width);
            target.reserve(row.bytecount() + static_cast<size_t>(line.size()), width);
            size_t col = static_cast<size_t>(c0);
            forseparated(line, sep, [&](const char* p, size_t len) { target.setutf8(col++, p, len); });
            continue;
        }
        size_t fields = 0;
        bool exact = true;
        if (lines.encoding() == Ttextlines::Tencoding::Utf16) {
            const QStringView line = lines.wideline(k);
            forfields(line, separator, [&](int, QStringView f) {
                exact = put(f.toString()) && exact;
                ++fields;
            });
        } else {
            const QByteArrayView line = lines.byteline(k);
            forfields(line.data(), line.size(), separator, [&](int, const char* b, qsizetype len) {
                if (rawutf8)
                    row.add(b, static_cast<size_t>(len));
                else
                    exact = put(lines.decode(QByteArrayView(b, len))) && exact;
                ++fields;
            });
        }
        if (exact) {
            endrow(r, fields);
            continue;
        }
        // A text that UTF-8 cannot hold (an unpaired surrogate, only in a UTF-16 file): the row is
        // made cell by cell.
        countrow(r, fields);
        startrow(r);
        row.storein(cells[r], static_cast<size_t>(c0));
        const QStringView line = lines.wideline(k);
        forfields(line, separator, [&](int m, QStringView f) {
            cells[r].resize(static_cast<size_t>(c0 + m) + 1);
            cells[r].set(static_cast<size_t>(c0 + m), f.toString());
        });
    }
    const int64_t cols = std::max<int64_t>(need, defaultcols);
    const size_t ncols = static_cast<size_t>(cols);

    // Rows that no line reached, and every row at the final width.
    for (size_t r = 0; r < cells.size(); ++r) {
        const bool fromfile = r >= static_cast<size_t>(r0) && r < static_cast<size_t>(r0 + n);
        if (!fromfile) {
            startrow(r);
            row.storein(cells[r], ncols);
        } else {
            cells[r].resize(ncols);
        }
    }
    // The type and name rows: "-" and the column's number beyond the fields read into them.
    const QString dash = QStringLiteral("-");
    for (size_t r = 1; r < FIXEDROWS; ++r) {
        const size_t first = std::max<size_t>(FIXEDCOLS, static_cast<size_t>(c0) + fieldcount[r]);
        for (size_t c = first; c < ncols; ++c)
            cells[r].set(c, r == 1 ? dash : QString::number(c - 3));
    }
    // The header row: the column letters of a reset grid.
    Tcellrow& letters = cells[0];
    letters.set(1, QStringLiteral("Color"));
    letters.set(2, QStringLiteral("Symbol"));
    letters.set(3, QStringLiteral("Name"));
    for (size_t c = FIXEDCOLS; c < std::min<size_t>(defaultcols, ncols); ++c)
        letters.set(c, columnletter(static_cast<int>(c)));

    grid.takerows(cells, static_cast<int>(cols));
    grid.fixgrid();
    for (int c = FIXEDCOLS; c < grid.colcount(); ++c)
        grid.settypepicturefortype(c, grid.cell(c, 1));
}
