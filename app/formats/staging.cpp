/*
 * Keeps file readers within the grid limits while they size the staged grid, and parses the
 * numbers and shortens the tokens they meet. Sizes are checked before the grid is touched, and a
 * refusal is thrown as a Tfileerror. A reader that knows its extent sets it at once; one that does
 * not uses Tgrowinggrid and calls finish at the end.
 */
#include "app/formats/staging.h"

#include <algorithm>
#include <limits>

Tgridlimits& gridlimits() {
    static Tgridlimits limits;
    return limits;
}

void checkgridsize(int64_t rows, int64_t cols) {
    const Tgridlimits& limit = gridlimits();
    // Each factor is held at zero or above, since two negative ones would multiply to a positive
    // count. 1003 rows by 54 columns make 1000 * 50 = 50000 data cells.
    const int64_t datacells = std::max<int64_t>(rows - FIXEDROWS, 0) * std::max<int64_t>(cols - FIXEDCOLS, 0);
    if (rows > limit.rows || cols > limit.cols || datacells > limit.cells)
        throw Tfileerror(QStringLiteral("The file is too large to open: %1 rows and %2 columns").arg(rows).arg(cols));
}

void setstagedgridsize(Tdocument& grid, int64_t rows, int64_t cols) {
    checkgridsize(rows, cols);
    // Columns first, so that the rows are made at their final width.
    grid.setcolcount(static_cast<int>(cols));
    grid.setrowcount(static_cast<int>(rows));
}

void growstagedgrid(Tdocument& grid, int64_t rows, int64_t cols) {
    checkgridsize(rows, cols);
    grid.setcolcount(static_cast<int>(std::max<int64_t>(cols, grid.colcount())));
    grid.setrowcount(static_cast<int>(std::max<int64_t>(rows, grid.rowcount())));
}

// An unpaired surrogate counts as one character.
qsizetype afterchars(QStringView text, qsizetype at, qsizetype count) {
    const qsizetype n = text.size();
    for (; count > 0 && at < n; --count)
        at += at + 1 < n && text[at].isHighSurrogate() && text[at + 1].isLowSurrogate() ? 2 : 1;
    return at;
}

QString shorttoken(QStringView token) {
    const qsizetype at = afterchars(token, 0, 40);
    return at < token.size() ? token.first(at).toString() + u'…' : token.toString();
}

namespace {

[[noreturn]] void notinteger(const QString& t) {
    throw Tfileerror(QStringLiteral("'%1' is not a valid integer value").arg(shorttoken(t)));
}

} // namespace

int32_t fileinteger(const QString& t) {
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    // Refuses an empty text and a lone sign, so t[0] exists further down.
    if (i == t.size())
        notinteger(t);
    int64_t v = 0;
    for (qsizetype k = i; k < t.size(); ++k) {
        const char16_t c = t[k].unicode();
        if (c < u'0' || c > u'9')
            notinteger(t);
        v = v * 10 + (c - u'0');
        // Testing after each digit keeps v from overflowing on long input. The bound is one above
        // the maximum so that -2147483648 gets through; the test after the sign refuses 2147483648
        // without a minus.
        if (v > std::numeric_limits<int32_t>::max() + int64_t{1})
            notinteger(t);
    }
    if (t[0] == u'-')
        v = -v;
    if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min())
        notinteger(t);
    return static_cast<int32_t>(v);
}

Tgrowinggrid::Tgrowinggrid(Tdocument& g) : grid(g), rows(g.rowcount()), cols(g.colcount()) {}

namespace {

// The storage for n rows (or columns) when the grid holds current of them and other of the other
// kind: doubled while that stays within twice the cell limit, so that growing one at a time
// copies the grid only a few times.
int capacityfor(int64_t n, int current, int other, int64_t maxcount) {
    // Going from 30 columns to 31 reserves 60. With 5,000,000 rows those 60 would exceed twice the
    // cell limit, so exactly 31 are taken.
    int64_t capacity = std::max<int64_t>(n, std::min<int64_t>(2 * int64_t{current}, maxcount));
    if (capacity * other > 2 * MAXGRIDCELLS)
        capacity = n;
    return static_cast<int>(capacity);
}

} // namespace

// The need is counted apart from rows, which starts at the reset grid's size, so the limits are
// checked even when the grid is already large enough.
bool Tgrowinggrid::ensurerows(int64_t n) {
    if (n > needrows) {
        checkgridsize(n, needcols);
        needrows = n;
    }
    if (n <= rows)
        return false;
    rows = static_cast<int>(n);
    // Rows left over from an earlier doubling are used up before the storage grows again.
    if (n > grid.rowcount())
        grid.setrowcount(capacityfor(n, grid.rowcount(), grid.colcount(), MAXGRIDROWS));
    return true;
}

bool Tgrowinggrid::ensurecols(int64_t n) {
    if (n > needcols) {
        checkgridsize(needrows, n);
        needcols = n;
    }
    if (n <= cols)
        return false;
    cols = static_cast<int>(n);
    if (n > grid.colcount())
        grid.setcolcount(capacityfor(n, grid.colcount(), grid.rowcount(), MAXGRIDCOLS));
    return true;
}

// Drops the spare rows and columns that doubling left behind.
void Tgrowinggrid::finish() {
    grid.setcolcount(cols);
    grid.setrowcount(rows);
}
