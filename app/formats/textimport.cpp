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
    qsizetype maxfields = 0;
    for (qsizetype k = 0; k < n; ++k) {
        qsizetype count = 0;
        forfields(lines[k], separator, [&count](int, QStringView) { ++count; });
        maxfields = std::max(maxfields, count);
    }
    const int64_t rows = std::max<int64_t>(n + r0, FIXEDROWS + 1);
    const int64_t cols = std::max<int64_t>(defaultcols, c0 + maxfields);
    checkgridsize(rows, cols);
    const size_t ncols = static_cast<size_t>(cols);

    std::vector<std::vector<QString>> cells(static_cast<size_t>(rows));
    for (auto& row : cells)
        row.resize(ncols);
    // The fixed rows and columns as a reset grid has them, data columns named by number.
    std::vector<QString>& letters = cells[0];
    for (int c = FIXEDCOLS; c < std::min(defaultcols, static_cast<int>(cols)); ++c)
        letters[static_cast<size_t>(c)] = columnletter(c);
    letters[1] = QStringLiteral("Color");
    letters[2] = QStringLiteral("Symbol");
    letters[3] = QStringLiteral("Name");
    cells[1][0] = QStringLiteral("Type");
    cells[2][0] = QStringLiteral("Name");
    const QString dash = QStringLiteral("-");
    for (size_t c = FIXEDCOLS; c < ncols; ++c) {
        cells[1][c] = dash;
        cells[2][c] = QString::number(c - 3);
    }
    const QString black = QStringLiteral("Black"), dot = QStringLiteral("Dot");
    for (size_t r = FIXEDROWS; r < cells.size(); ++r) {
        std::vector<QString>& row = cells[r];
        row[0] = QString::number(r - 2);
        row[1] = black;
        row[2] = dot;
        row[3] = row[0];
    }
    for (qsizetype k = 0; k < n; ++k) {
        std::vector<QString>& row = cells[static_cast<size_t>(r0 + k)];
        forfields(lines[k], separator, [&](int m, QStringView field) {
            QString& cell = row[static_cast<size_t>(c0 + m)];
            if (field.isEmpty())
                cell.clear();
            else
                cell = field.toString();
        });
    }
    cells[0][0].clear();

    grid.takecells(cells, static_cast<int>(cols));
    grid.fixgrid();
    for (int c = FIXEDCOLS; c < grid.colcount(); ++c)
        grid.settypepicturefortype(c, grid.cell(c, 1));
}
