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

    // One pass over the text: each line's fields are cut and copied into a row wide enough for
    // them (files in a one-byte encoding are decoded field by field). The grid's width (checked
    // against the limits) follows the widest line so far; narrower rows are widened at the end.
    std::vector<std::vector<QString>> cells(static_cast<size_t>(rows));
    std::vector<int> fieldcount(static_cast<size_t>(rows), 0);
    int64_t cols = defaultcols;
    struct Tfield {
        qsizetype start, length;
    };
    std::vector<Tfield> fields;
    const auto layline = [&](qsizetype k, const auto* text, qsizetype length, const auto& totext) {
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
        std::vector<QString>& row = cells[r];
        row.resize(static_cast<size_t>(cols));
        for (size_t m = 0; m < fields.size(); ++m)
            if (fields[m].length > 0)
                row[static_cast<size_t>(c0) + m] = totext(text + fields[m].start, fields[m].length);
        fieldcount[r] = static_cast<int>(fields.size());
    };
    if (lines.encoding() == Ttextlines::Tencoding::Utf16) {
        const auto totext = [](const char16_t* b, qsizetype len) {
            return QString(reinterpret_cast<const QChar*>(b), len);
        };
        for (qsizetype k = 0; k < n; ++k) {
            const QStringView line = lines.wideline(k);
            layline(k, line.utf16(), line.size(), totext);
        }
    } else {
        const auto totext = [&lines](const char* b, qsizetype len) { return lines.decode(QByteArrayView(b, len)); };
        for (qsizetype k = 0; k < n; ++k) {
            const QByteArrayView line = lines.byteline(k);
            layline(k, line.data(), line.size(), totext);
        }
    }
    const size_t ncols = static_cast<size_t>(cols);
    for (auto& row : cells)
        if (row.size() != ncols)
            row.resize(ncols);

    // Every cell that no field reached gets what a reset grid holds there, with data columns and
    // rows named by their number.
    const auto fromfile = [&](size_t r, size_t c) {
        return c >= static_cast<size_t>(c0) && c < static_cast<size_t>(c0 + fieldcount[r]);
    };
    std::vector<QString>& letters = cells[0];
    for (size_t c = FIXEDCOLS; c < std::min<size_t>(defaultcols, ncols); ++c)
        letters[c] = columnletter(static_cast<int>(c));
    letters[1] = QStringLiteral("Color");
    letters[2] = QStringLiteral("Symbol");
    letters[3] = QStringLiteral("Name");
    const QString fixedrows[] = {QString(), QStringLiteral("Type"), QStringLiteral("Name")};
    const QString dash = QStringLiteral("-");
    for (size_t r = 1; r < FIXEDROWS; ++r) {
        std::vector<QString>& row = cells[r];
        for (size_t c = 0; c < ncols; ++c) {
            if (fromfile(r, c))
                continue;
            if (c == 0)
                row[c] = fixedrows[r];
            else if (c >= FIXEDCOLS)
                row[c] = r == 1 ? dash : QString::number(c - 3);
        }
    }
    const QString black = QStringLiteral("Black"), dot = QStringLiteral("Dot");
    for (size_t r = FIXEDROWS; r < cells.size(); ++r) {
        std::vector<QString>& row = cells[r];
        const QString number = QString::number(r - 2);
        row[0] = number;
        if (!fromfile(r, 1))
            row[1] = black;
        if (!fromfile(r, 2))
            row[2] = dot;
        if (!fromfile(r, 3))
            row[3] = number;
    }
    cells[0][0].clear();

    grid.takecells(cells, static_cast<int>(cols));
    grid.fixgrid();
    for (int c = FIXEDCOLS; c < grid.colcount(); ++c)
        grid.settypepicturefortype(c, grid.cell(c, 1));
}
