/*
 * Rebuilds a data sheet in place: transposing, grouping, counting value pairs, stacking groups and
 * sorting. The code relies on one layout: row 1 holds the column types, row 2 the names, and data
 * start at row 3; columns 0 to 3 hold the row's number, colour, symbol and name, and data start at
 * column 4. Operations that may change the size compute the new one in 64 bits and refuse before a
 * cell is touched. The two grouping functions then copy the data, widen the sheet, empty it and
 * write the copy back in the new order.
 */
#include "app/rearrange.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <vector>

#include <QHash>

#include "app/formats/staging.h"
#include "platform/colors.h"
#include "platform/numberformat.h"

namespace {

QString& at(Tsheet& s, int col, int row) { return s.cells[static_cast<size_t>(row)][static_cast<size_t>(col)]; }

QString number(double v) { return formatg(v, 15); }

Trearranged done() { return Trearranged{Trearranged::changed, 0, 0, {}}; }

Trearranged refused(int64_t rows, int64_t cols) { return Trearranged{Trearranged::toolarge, rows, cols, {}}; }

// Widens the sheet to at least cols columns; each added column gets the type "-" and, when named,
// its column index as its name.
void widen(Tsheet& s, int64_t cols, bool name) {
    const int old = s.cols;
    if (cols <= old)
        return;
    s.resize(s.rows(), static_cast<int>(cols));
    for (int k = old; k < s.cols; ++k) {
        if (s.rows() > 1)
            at(s, k, 1) = QStringLiteral("-");
        if (name && s.rows() > 2)
            at(s, k, 2) = QString::number(k);
    }
}

// Gives row r the colour "Black" and the symbol "Dot".
void blackdot(Tsheet& s, int r) {
    at(s, 1, r) = QStringLiteral("Black");
    at(s, 2, r) = QStringLiteral("Dot");
    s.swatches[static_cast<size_t>(r)] = clBlack;
}

void emptydata(Tsheet& s) {
    for (int r = FIXEDROWS; r < s.rows(); ++r)
        for (int c = FIXEDCOLS; c < s.cols; ++c)
            at(s, c, r).clear();
}

// The block of data texts: [row j][column k], both from 0.
std::vector<std::vector<QString>> datablock(const Tsheet& s, int maxrow, int maxcol) {
    std::vector<std::vector<QString>> b;
    b.reserve(static_cast<size_t>(maxrow - 2));
    for (int r = FIXEDROWS; r <= maxrow; ++r) {
        const auto& row = s.cells[static_cast<size_t>(r)];
        b.emplace_back(row.begin() + FIXEDCOLS, row.begin() + maxcol + 1);
    }
    return b;
}

} // namespace

bool gridfits(int64_t rows, int64_t cols) {
    return rows <= MAXGRIDROWS && cols <= MAXGRIDCOLS && rows * cols <= MAXGRIDCELLS;
}

bool datagridfits(int64_t rows, int64_t cols, int64_t datacols) {
    const Tgridlimits& limit = gridlimits();
    // Only data cells count towards the cell limit; the maximum with 0 keeps a sheet with nothing
    // but heading rows or columns from giving a negative count.
    const int64_t datacells = std::max<int64_t>(rows - FIXEDROWS, 0) * std::max<int64_t>(datacols - FIXEDCOLS, 0);
    return rows <= limit.rows && cols <= limit.cols && datacells <= limit.cells;
}

// Finds the last row and the last column that hold a data text; both stay 0 without one, which
// callers test for. Each row is scanned from the right up to its first text. Texts in row 3,
// column 7 and row 5, column 4 give maxrow 5 and maxcol 7.
void sheetbounds(const Tsheet& s, int& maxrow, int& maxcol) {
    maxrow = 0;
    maxcol = 0;
    for (int r = FIXEDROWS; r < s.rows(); ++r) {
        const auto& row = s.cells[static_cast<size_t>(r)];
        for (int c = s.cols - 1; c >= FIXEDCOLS; --c)
            if (!row[static_cast<size_t>(c)].isEmpty()) {
                maxrow = r;
                maxcol = std::max(maxcol, c);
                break;
            }
    }
}

Trearranged transposesheet(Tsheet& s) {
    int R, C;
    sheetbounds(s, R, C);
    if (R < FIXEDROWS || C < FIXEDCOLS)
        return {};
    if (!gridfits(int64_t{C} + 1, int64_t{R} + 3))
        return refused(int64_t{C} + 1, int64_t{R} + 3);
    // The block of rows 2 .. R and columns 3 .. C, names included.
    std::vector<std::vector<QString>> block;
    // The texts are moved out of the sheet, so the size check has to come first; a refusal after
    // this point would leave the sheet without them.
    block.reserve(static_cast<size_t>(R - 1));
    for (int i = 2; i <= R; ++i) {
        auto& row = s.cells[static_cast<size_t>(i)];
        block.emplace_back(std::make_move_iterator(row.begin() + 3), std::make_move_iterator(row.begin() + C + 1));
    }
    // With R = 5 and C = 6 the sheet becomes 7 rows by 8 columns. The block fills rows 2 to 5 and
    // columns 3 to 6, which leaves one spare data row and one spare data column at the end.
    s.resize(C + 1, R + 3);
    // The text of column j, row i goes to column i + 1, row j - 1.
    for (int i = 2; i <= R; ++i) {
        auto& from = block[static_cast<size_t>(i - 2)];
        for (int j = 3; j <= C; ++j)
            at(s, i + 1, j - 1) = std::move(from[static_cast<size_t>(j - 3)]);
    }
    const int lastrow = s.rows() - 1, lastcol = s.cols - 1;
    for (int c = FIXEDCOLS; c < s.cols; ++c) {
        s.pictures[static_cast<size_t>(c)].clear();
        at(s, c, 1) = QStringLiteral("-");
        at(s, c, lastrow).clear();
    }
    for (int r = FIXEDROWS; r < s.rows(); ++r) {
        blackdot(s, r);
        at(s, lastcol, r).clear();
    }
    at(s, 3, lastrow) = QString::number(s.rows() - 3);
    return done();
}

// Turns each run of g columns into one row, where the runs of the data rows stand side by side.
// With 2 data rows, 6 data columns and g = 3, row 3 gets columns 4 to 6 of row 3 and then of row
// 4, and row 4 gets columns 7 to 9 of both. Columns left over after the last full run are dropped.
Trearranged groupcolumns(Tsheet& s, int64_t g) {
    int R, C;
    sheetbounds(s, R, C);
    if (R < FIXEDROWS || C < FIXEDCOLS || g <= 0)
        return {};
    const int nr = R - 2, nc = C - 3;
    const int64_t groups = nc / g;
    const int64_t rows = std::max<int64_t>(s.rows(), groups + 3), cols = std::max<int64_t>(s.cols, g * nr + 4);
    if (!gridfits(rows, cols))
        return refused(rows, cols);
    // Copied first because the source and target areas overlap and emptydata clears them.
    const auto data = datablock(s, R, C);
    widen(s, cols, true);
    const int oldrows = s.rows();
    if (rows > oldrows) {
        s.resize(static_cast<int>(rows), s.cols);
        for (int k = oldrows; k < s.rows(); ++k) {
            blackdot(s, k);
            at(s, 3, k) = QString::number(k);
        }
    }
    emptydata(s);
    // The size check has bounded g * nr, and nr is at least 1, so g fits an int.
    const int gi = static_cast<int>(g);
    for (int i = 1; i <= groups; ++i)
        for (int j = 1; j <= nr; ++j)
            for (int k = 1; k <= gi; ++k)
                at(s, 3 + (j - 1) * gi + k, 2 + i) =
                    data[static_cast<size_t>(j - 1)][static_cast<size_t>((i - 1) * gi + k - 1)];
    return done();
}

// Strings g successive rows together into one. With 4 data rows, 2 data columns and g = 2, row 3
// gets rows 3 and 4 in columns 4 to 7, and row 4 gets rows 5 and 6. There are never more groups
// than data rows, so the sheet need not grow downwards; rows after the last full group are
// dropped.
Trearranged grouprows(Tsheet& s, int64_t g) {
    int R, C;
    sheetbounds(s, R, C);
    if (R < FIXEDROWS || C < FIXEDCOLS || g <= 0)
        return {};
    const int nr = R - 2, nc = C - 3;
    const int64_t groups = nr / g;
    const int64_t cols = std::max<int64_t>(s.cols, g * nc + 4);
    if (!gridfits(s.rows(), cols))
        return refused(s.rows(), cols);
    const auto data = datablock(s, R, C);
    widen(s, cols, true);
    emptydata(s);
    const int gi = static_cast<int>(g);
    for (int i = 1; i <= groups; ++i)
        for (int j = 1; j <= gi; ++j)
            for (int k = 1; k <= nc; ++k)
                at(s, 3 + (j - 1) * nc + k, 2 + i) =
                    data[static_cast<size_t>((i - 1) * gi + j - 1)][static_cast<size_t>(k - 1)];
    return done();
}

// Counts how often each value of the first selected column meets each value of the second. Pairs
// (2, 1), (5, 1), (2, 3) give rows r2 and r5 and columns c1 and c3, with counts 1 1 and 1 0. The
// sheet is not lengthened, so it must already have a row for each category, as it does when a was
// read from it.
Trearranged contingencytable(Tsheet& s, const Tmyarray& a) {
    if (a.numcolumns != 2)
        return Trearranged{Trearranged::error, 0, 0, QStringLiteral("Must select two columns")};
    // Categories in order of first appearance; values compared exactly as numbers.
    std::unordered_map<double, int> rowcat, colcat;
    std::vector<double> rowvalues, colvalues;
    std::vector<std::pair<int, int>> pairs;
    pairs.reserve(static_cast<size_t>(a.numrows));
    for (int i = 1; i <= a.numrows; ++i) {
        const double x = a.arr[static_cast<size_t>(i)][1], y = a.arr[static_cast<size_t>(i)][2];
        if (x == MISSING || y == MISSING)
            continue;
        // The current count is offered as the index; try_emplace ignores it when the value is
        // known and returns the earlier entry.
        const auto rx = rowcat.try_emplace(x, static_cast<int>(rowvalues.size()));
        if (rx.second)
            rowvalues.push_back(x);
        const auto cy = colcat.try_emplace(y, static_cast<int>(colvalues.size()));
        if (cy.second)
            colvalues.push_back(y);
        pairs.emplace_back(rx.first->second, cy.first->second);
    }
    const int na = static_cast<int>(rowvalues.size()), nb = static_cast<int>(colvalues.size());
    const int64_t cols = std::max<int64_t>(s.cols, int64_t{nb} + 4);
    if (!gridfits(s.rows(), cols))
        return refused(s.rows(), cols);
    std::vector<int32_t> counts(static_cast<size_t>(na) * static_cast<size_t>(nb), 0);
    for (const auto& [ra, cb] : pairs)
        ++counts[static_cast<size_t>(ra) * static_cast<size_t>(nb) + static_cast<size_t>(cb)];
    widen(s, cols, false);
    for (int ra = 0; ra < na; ++ra)
        at(s, 3, ra + 3) = QStringLiteral("r") + number(rowvalues[static_cast<size_t>(ra)]);
    for (int cb = 0; cb < nb; ++cb)
        at(s, cb + 4, 2) = QStringLiteral("c") + number(colvalues[static_cast<size_t>(cb)]);
    emptydata(s);
    for (int ra = 0; ra < na; ++ra)
        for (int cb = 0; cb < nb; ++cb)
            at(s, cb + 4, ra + 3) =
                QString::number(counts[static_cast<size_t>(ra) * static_cast<size_t>(nb) + static_cast<size_t>(cb)]);
    return done();
}

// Gives each group a block of m columns and fills it from the top. With m = 2 and group numbers 1,
// 2, 1, the selected rows go to row 3 of columns 4 and 5, row 3 of columns 6 and 7, and row 4 of
// columns 4 and 5.
Trearranged stackgroups(Tsheet& s, const Tmyarray& a) {
    const int groups = a.numgroups1, m = a.numcolumns;
    const int64_t cols = std::max<int64_t>(s.cols, int64_t{groups} * m + 4);
    if (!gridfits(s.rows(), cols))
        return refused(s.rows(), cols);
    widen(s, cols, false);
    for (int c = FIXEDCOLS; c < s.cols; ++c) {
        at(s, c, 1) = QStringLiteral("-");
        s.pictures[static_cast<size_t>(c)].clear();
    }
    for (int l = 1; l <= groups; ++l)
        for (int k = 1; k <= m; ++k)
            at(s, 3 + (l - 1) * m + k, 2) = QString::fromStdString(a.colnames[static_cast<size_t>(k - 1)]);
    emptydata(s);
    // The next row of each group's block.
    std::vector<int> filled(static_cast<size_t>(groups) + 1, 0);
    for (int i = 1; i <= a.numrows; ++i) {
        const int l = a.group1nums[static_cast<size_t>(i)];
        if (l < 1 || l > groups) // a group cell "?": the row belongs to no block
            continue;
        const int row = 2 + ++filled[static_cast<size_t>(l)];
        for (int k = 1; k <= m; ++k) {
            const double v = a.arr[static_cast<size_t>(i)][static_cast<size_t>(k)];
            at(s, 3 + (l - 1) * m + k, row) = v == MISSING ? QStringLiteral("?") : number(v);
        }
    }
    return done();
}

// Counts the pairs of texts in columns 4 and 5 and replaces the sheet by the table. Column 4 gives
// the table's columns and column 5 its rows, the other way round than in contingencytable. Texts
// are compared exactly, and an empty one is a category of its own. Pairs (a, x), (b, x), (a, y)
// give columns a and b, with row x as 1 1 and row y as 1 0.
Trearranged valuepairs(Tsheet& s) {
    int R, C;
    sheetbounds(s, R, C);
    QHash<QString, int> colcat, rowcat;
    std::vector<QString> colnames, rownames;
    std::vector<std::pair<int, int>> pairs;
    const auto category = [](QHash<QString, int>& cats, std::vector<QString>& names, const QString& t) {
        const auto it = cats.constFind(t);
        if (it != cats.constEnd())
            return it.value();
        const int n = static_cast<int>(names.size());
        cats.insert(t, n);
        names.push_back(t);
        return n;
    };
    for (int r = FIXEDROWS; r <= R; ++r) {
        const auto& row = s.cells[static_cast<size_t>(r)];
        const QString x = s.cols > 4 ? row[4] : QString(), y = s.cols > 5 ? row[5] : QString();
        const int cb = category(colcat, colnames, x);
        pairs.emplace_back(category(rowcat, rownames, y), cb);
    }
    const int na = static_cast<int>(rownames.size()), nb = static_cast<int>(colnames.size());
    const int64_t rows = int64_t{na} + 3, cols = int64_t{nb} + 4;
    if (!gridfits(rows, cols))
        return refused(rows, cols);
    std::vector<int32_t> counts(static_cast<size_t>(na) * static_cast<size_t>(nb), 0);
    for (const auto& [ra, cb] : pairs)
        ++counts[static_cast<size_t>(ra) * static_cast<size_t>(nb) + static_cast<size_t>(cb)];
    // Sets the exact size, so the sheet may shrink; without data only 3 rows and 4 columns remain.
    s.resize(static_cast<int>(rows), static_cast<int>(cols));
    for (int k = 0; k < nb; ++k) {
        at(s, k + 4, 2) = colnames[static_cast<size_t>(k)];
        at(s, k + 4, 1) = QStringLiteral("-");
    }
    for (int l = 0; l < na; ++l) {
        at(s, 3, l + 3) = rownames[static_cast<size_t>(l)];
        blackdot(s, l + 3);
        for (int k = 0; k < nb; ++k)
            at(s, k + 4, l + 3) =
                QString::number(counts[static_cast<size_t>(l) * static_cast<size_t>(nb) + static_cast<size_t>(k)]);
    }
    return done();
}

void sortsheet(Tsheet& s, int keycol, bool descending) {
    const int first = FIXEDROWS, n = s.rows() - FIXEDROWS;
    if (n < 2 || keycol < 0 || keycol >= s.cols)
        return;
    // Each key read once: empty, a number (as the cell reader takes it), or a text.
    struct Tkey {
        int kind; // 0 number, 1 text, 2 empty
        double value;
        // Points at the text inside the sheet, so the sorting must finish before a row is moved.
        const QString* text;
    };
    std::vector<Tkey> keys(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const QString& t = at(s, keycol, first + i);
        double v = 0;
        keys[static_cast<size_t>(i)] = Tkey{t.isEmpty() ? 2 : Tdocument::readcelltext(t, v) == 0 ? 0 : 1, v, &t};
    }
    // Whether row a goes before row b.
    const auto before = [&](int a, int b) {
        const Tkey &ka = keys[static_cast<size_t>(a)], &kb = keys[static_cast<size_t>(b)];
        // Decided before descending is looked at, so empty cells go last in both directions; two
        // empty ones count as equal.
        if (ka.kind == 2 || kb.kind == 2)
            return ka.kind != 2 && kb.kind == 2;
        int cmp;
        if (ka.kind == 0 && kb.kind == 0)
            cmp = ka.value < kb.value ? -1 : ka.value > kb.value ? 1 : 0;
        else {
            // A number beside a text is compared by its characters: 10 goes before 9a.
            const int c = QString::compare(*ka.text, *kb.text, Qt::CaseSensitive);
            cmp = c < 0 ? -1 : c > 0 ? 1 : 0;
        }
        return descending ? cmp > 0 : cmp < 0;
    };
    // A bottom-up merge sort: stable, and safe although mixed numbers and texts need not be
    // ordered consistently.
    std::vector<int> order(static_cast<size_t>(n)), work(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[static_cast<size_t>(i)] = i;
    // Run lengths double: 5 rows take passes with 1, 2 and 4. A run without a partner, where mid
    // equals hi, is copied as it is.
    for (int width = 1; width < n; width *= 2) {
        for (int lo = 0; lo < n; lo += 2 * width) {
            const int mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            int i = lo, j = mid, k = lo;
            // The right run wins only when its row goes strictly before the left one, so equal
            // keys keep their order.
            while (i < mid && j < hi)
                work[static_cast<size_t>(k++)] = before(order[static_cast<size_t>(j)], order[static_cast<size_t>(i)])
                                                     ? order[static_cast<size_t>(j++)]
                                                     : order[static_cast<size_t>(i++)];
            while (i < mid)
                work[static_cast<size_t>(k++)] = order[static_cast<size_t>(i++)];
            while (j < hi)
                work[static_cast<size_t>(k++)] = order[static_cast<size_t>(j++)];
        }
        order.swap(work);
    }
    // Column 0 holds the rows' numbers and stays in place.
    std::vector<QString> numbers(static_cast<size_t>(n));
    std::vector<std::vector<QString>> rows(static_cast<size_t>(n));
    std::vector<uint32_t> swatches(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        numbers[static_cast<size_t>(i)] = at(s, 0, first + i);
        const size_t from = static_cast<size_t>(first + order[static_cast<size_t>(i)]);
        swatches[static_cast<size_t>(i)] = s.swatches[from];
    }
    // The rows are all moved out before the first is put back; in one step a target could
    // overwrite a row still waiting. order names each row once, so none is moved twice.
    for (int i = 0; i < n; ++i)
        rows[static_cast<size_t>(i)] = std::move(s.cells[static_cast<size_t>(first + order[static_cast<size_t>(i)])]);
    for (int i = 0; i < n; ++i) {
        const size_t to = static_cast<size_t>(first + i);
        s.cells[to] = std::move(rows[static_cast<size_t>(i)]);
        s.cells[to][0] = std::move(numbers[static_cast<size_t>(i)]);
        s.swatches[to] = swatches[static_cast<size_t>(i)];
    }
}
