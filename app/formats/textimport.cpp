#include "app/formats/textimport.h"

#include <algorithm>
#include <vector>

#include "app/document.h"
#include "app/formats/staging.h"

namespace {

constexpr int defaultrows = 102, defaultcols = 30;

QString columnletter(int col) { return QString(QChar(61 + col)); }

} // namespace

void importtext(const Ttextlines& lines, const Timportlayout& layout, Tseparator separator, Tdocument& grid) {
    const int c0 = std::clamp(layout.startcol, 1, FIXEDCOLS);
    const int r0 = std::clamp(layout.startrow, 1, FIXEDROWS);
    const qsizetype n = lines.size();
    const int64_t rows = std::max<int64_t>(n + r0, FIXEDROWS + 1);
    checkgridsize(rows, defaultcols);

    // One pass over the text: each row is written from left to right, so it stays packed (see
    // Tcellrow): its fixed cells, then the line's fields (as their bytes when the file is valid
    // UTF-8; other files are decoded field by field). The grid's width (checked against the
    // limits) follows the widest line so far; the rows take the final width at the end.
    std::vector<Tcellrow> cells(static_cast<size_t>(rows));
    std::vector<int> fieldcount(static_cast<size_t>(rows), 0);
    int64_t cols = defaultcols;
    const QString fixedrows[] = {QString(), QStringLiteral("Type"), QStringLiteral("Name")};
    const QString black = QStringLiteral("Black"), dot = QStringLiteral("Dot");
    // The cells of row r left of the first field: what a reset grid holds there.
    const auto startrow = [&](size_t r, int64_t width) {
        Tcellrow& row = cells[r];
        row.resize(static_cast<size_t>(width));
        if (r == 0)
            return;
        if (r < FIXEDROWS) {
            row.set(0, fixedrows[r]);
            return;
        }
        const QString number = QString::number(r - 2);
        row.set(0, number);
        for (int c = 1; c < c0; ++c)
            row.set(static_cast<size_t>(c), c == 1 ? black : c == 2 ? dot : number);
    };
    const bool rawutf8 = lines.encoding() == Ttextlines::Tencoding::Utf8 && lines.validutf8();
    struct Tfield {
        qsizetype start, length;
    };
    std::vector<Tfield> fields;
    const auto layline = [&](qsizetype k, const auto* text, qsizetype length, const auto& put) {
        fields.clear();
        forfields(text, length, separator, [&fields, text](int, const auto* b, qsizetype len) {
            fields.push_back({b - text, len});
        });
        const int64_t need = c0 + static_cast<int64_t>(fields.size());
        if (need > cols) {
            checkgridsize(rows, need);
            cols = need;
        }
        const size_t r = static_cast<size_t>(r0 + k);
        cells[r].reserve(static_cast<size_t>(length) + 16, static_cast<size_t>(c0) + fields.size());
        startrow(r, cols);
        for (size_t m = 0; m < fields.size(); ++m)
            if (fields[m].length > 0)
                put(cells[r], static_cast<size_t>(c0) + m, text + fields[m].start, fields[m].length);
        fieldcount[r] = static_cast<int>(fields.size());
    };
    if (lines.encoding() == Ttextlines::Tencoding::Utf16) {
        const auto put = [](Tcellrow& row, size_t c, const char16_t* b, qsizetype len) {
            row.set(c, QString(reinterpret_cast<const QChar*>(b), len));
        };
        for (qsizetype k = 0; k < n; ++k) {
            const QStringView line = lines.wideline(k);
            layline(k, line.utf16(), line.size(), put);
        }
    } else if (rawutf8) {
        const auto put = [](Tcellrow& row, size_t c, const char* b, qsizetype len) {
            row.setutf8(c, b, static_cast<size_t>(len));
        };
        for (qsizetype k = 0; k < n; ++k) {
            const QByteArrayView line = lines.byteline(k);
            layline(k, line.data(), line.size(), put);
        }
    } else {
        const auto put = [&lines](Tcellrow& row, size_t c, const char* b, qsizetype len) {
            row.set(c, lines.decode(QByteArrayView(b, len)));
        };
        for (qsizetype k = 0; k < n; ++k) {
            const QByteArrayView line = lines.byteline(k);
            layline(k, line.data(), line.size(), put);
        }
    }
    const size_t ncols = static_cast<size_t>(cols);

    // Rows that no line reached, and every row at the final width.
    for (size_t r = 0; r < cells.size(); ++r) {
        const bool fromfile = r >= static_cast<size_t>(r0) && r < static_cast<size_t>(r0 + n);
        if (!fromfile)
            startrow(r, cols);
        else
            cells[r].resize(ncols);
    }
    // The type and name rows: "-" and the column's number beyond the fields read into them.
    const QString dash = QStringLiteral("-");
    for (size_t r = 1; r < FIXEDROWS; ++r) {
        const size_t first = std::max<size_t>(FIXEDCOLS, static_cast<size_t>(c0 + fieldcount[r]));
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
