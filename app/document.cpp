/*
 * Holds the grid and presents it to Qt as a table model. Cells lie in rows of Tcellrow, with a
 * swatch per row and a picture per column that must keep the same lengths; grid row 0 and column 0
 * are headings, so grid cell (col, row) is model index (row - 1, col - 1). Changes pass through
 * changed, which signals the views or, between beginupdate and endupdate, saves up one signal for
 * all. getarray and getcolumns turn the selection into records counted from 1. Undo combines whole
 * snapshots with single-cell entries, and undopt marks the state on screen.
 */
#include "app/document.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <type_traits>

#include <QBrush>
#include <QColor>
#include <QHash>

#include "platform/colors.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"

namespace {

// A lasting object, so that restoresnapshot can hand out a reference to an empty text.
const QString emptytext;

std::string str(const QString& s) { return s.toStdString(); }

// A new grid's columns: the row attributes, then the data columns lettered "A" to "Z".
constexpr int resetcolumns = 30;

// Column 4, the first data column, gives 61 + 4 = 65, "A", and column 29 gives 90, "Z". Later
// columns would run past the letters, so callers stay below resetcolumns.
QString columnletter(int col) { return QString(QChar(61 + col)); }

// Writes a data row's number into its column 0.
void numberrow(Tcellrow& row, int r) {
    const Trownumber number(r);
    row.setutf8(0, number.data(), number.size());
}

} // namespace

Tdocument::Tdocument(QObject* parent) : QAbstractTableModel(parent) {}

Tdocument::~Tdocument() = default;

// The full set of symbol names: validsymbol and fixgrid turn any text not in it into "Dot".
const QStringList& Tdocument::symbolnames() {
    static const QStringList names = {
        "Dot",      "Plus",    "Square",  "Fill square", "X",           "O",           "Diamond",       "Star",
        "Triangle", "Dash",    "Bar",     "Oval",        "Fill triang", "Inv. triang", "Fill inv. tri", "Fill diamond",
        "Image 1",  "Image 2", "Image 3", "Image 4",     "Image 5",     "Image 6",     "Image 7",       "Image 8"};
    return names;
}

const QStringList& Tdocument::columntypes() {
    static const QStringList types = {"-", "Group", "Ordinal", "Nominal", "Binary", "String"};
    return types;
}

// ---- cells ---------------------------------------------------------------------------------

void Tdocument::changed(int col, int row) {
    // Inside an update the position is forgotten; endupdate then refreshes the whole table.
    if (updatedepth > 0) {
        updatedirty = true;
        return;
    }
    // Row 0 and column 0 are headings in the model, so a change there is a header change. The
    // corner cell (0, 0) belongs to neither and sends nothing.
    if (row >= 1 && col >= 1) {
        const QModelIndex i = index(row - 1, col - 1);
        emit dataChanged(i, i);
    } else if (row == 0 && col >= 1) {
        emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
    } else if (col == 0 && row >= 1) {
        emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
    }
    // headerData shows column 3 as the heading of a data row, so a new name has to refresh the
    // header as well as the cell. Row 2 does the same for the columns below.
    if (col == 3 && row >= 1)
        emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
    if (row == 2 && col >= 1)
        emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
}

// Grows or shrinks the grid at its end and keeps at least the heading row. New rows have empty
// cells and a black swatch, and data rows also get their number if numbered is set.
void Tdocument::setrowcount(int n, bool numbered) {
    beforechange();
    n = std::max(n, 1);
    const int old = rowcount();
    if (n == old)
        return;
    // Model rows are one fewer than grid rows: going from 102 to 105 announces model rows 101 to
    // 103.
    if (n > old) {
        if (old > 0)
            beginInsertRows(QModelIndex(), old - 1, n - 2);
        cells.resize(static_cast<size_t>(n), Tcellrow(static_cast<size_t>(ncols)));
        swatches.resize(static_cast<size_t>(n), clBlack);
        // Every data row the grid gains carries its row number, as a new grid's rows do.
        if (numbered && ncols > 0)
            for (int r = std::max(old, FIXEDROWS); r < n; ++r)
                numberrow(cells[static_cast<size_t>(r)], r);
        if (old > 0)
            endInsertRows();
    } else {
        beginRemoveRows(QModelIndex(), n - 1, old - 2);
        cells.resize(static_cast<size_t>(n));
        swatches.resize(static_cast<size_t>(n));
        endRemoveRows();
    }
    // Starting from no rows, an insert would have to be announced at model row -1, so the views
    // are told by a reset instead.
    if (old == 0) {
        beginResetModel();
        endResetModel();
    }
}

// Changes the width at the right end. ncols, the rows and pictures change together between the
// begin and end signals, so the views do not see rows of differing widths.
void Tdocument::setcolcount(int n) {
    beforechange();
    n = std::max(n, 1);
    const int old = ncols;
    if (n == old)
        return;
    if (n > old)
        beginInsertColumns(QModelIndex(), std::max(old - 1, 0), n - 2);
    else
        beginRemoveColumns(QModelIndex(), n - 1, old - 2);
    ncols = n;
    for (auto& row : cells)
        row.resize(static_cast<size_t>(n));
    pictures.resize(static_cast<size_t>(n));
    if (n > old)
        endInsertColumns();
    else
        endRemoveColumns();
}

// Signals only if the row reports a change, so writing the same text again costs no repaint. Type
// pictures and swatches are not updated here; writecell and editcell do that.
void Tdocument::setcell(int col, int row, const QString& text) {
    beforechange();
    if (cells[static_cast<size_t>(row)].set(static_cast<size_t>(col), text))
        changed(col, row);
}

void Tdocument::setcellutf8(int col, int row, const char* text, size_t size) {
    if (cells[static_cast<size_t>(row)].setutf8(static_cast<size_t>(col), text, size))
        changed(col, row);
}

// Replaces a whole row in one step, with ends marking where the cell texts end within text. It
// sends one signal for the row instead of one per cell.
void Tdocument::setrowutf8(int row, const char* text, const uint32_t* ends, size_t count, Tcellslab& slab) {
    cells[static_cast<size_t>(row)].assignpacked(static_cast<size_t>(ncols), text, ends, count, slab);
    if (updatedepth > 0)
        updatedirty = true;
    else if (row >= 1 && ncols > 1)
        emit dataChanged(index(row - 1, 0), index(row - 1, ncols - 2));
}

void Tdocument::packrows() {
    for (Tcellrow& row : cells)
        row.pack();
}

void Tdocument::setrowswatch(int row, uint32_t argb) {
    beforechange();
    if (swatches[static_cast<size_t>(row)] == argb)
        return;
    swatches[static_cast<size_t>(row)] = argb;
    // Column 1 is the cell whose background data paints with the swatch.
    changed(1, row);
}

void Tdocument::settypepicture(int col, const QString& name) {
    beforechange();
    if (pictures[static_cast<size_t>(col)] == name)
        return;
    pictures[static_cast<size_t>(col)] = name;
    // The picture belongs to the column heading, so the change is reported for row 0.
    changed(col, 0);
}

// A type that is not in the table leaves the picture as it is.
void Tdocument::settypepicturefortype(int col, const QString& type) {
    static const QHash<QString, QString> pictureoftype = {{"Group", "g_blue"},   {"Ordinal", "o_blue"},
                                                          {"Nominal", "n_blue"}, {"Binary", "b_blue"},
                                                          {"String", "s_blue"},  {"-", ""}};
    const auto it = pictureoftype.find(type);
    if (it != pictureoftype.end())
        settypepicture(col, it.value());
}

// Writes a cell together with what depends on it: the type picture for row 1 and the swatch for
// column 1. It makes no undo entry; editcell is the counterpart that does.
void Tdocument::writecell(int col, int row, const QString& text) {
    setcell(col, row, text);
    if (row == 1 && col >= FIXEDCOLS)
        settypepicturefortype(col, text);
    if (col == 1 && row >= FIXEDROWS)
        setrowswatch(row, colorfromtext(text));
}

// ---- inserting and deleting rows and columns ------------------------------------------------

void Tdocument::insertrows(int pos, int n) {
    beforechange();
    // pos may equal the row count, which appends, but not 0, since the heading row stays first.
    // The new rows are blank, with no number in column 0.
    if (n < 1 || pos < 1 || pos > rowcount())
        return;
    const auto at = static_cast<size_t>(pos);
    beginInsertRows(QModelIndex(), pos - 1, pos + n - 2);
    cells.insert(cells.begin() + static_cast<long>(at), static_cast<size_t>(n), Tcellrow(static_cast<size_t>(ncols)));
    swatches.insert(swatches.begin() + static_cast<long>(at), static_cast<size_t>(n), clBlack);
    endInsertRows();
}

void Tdocument::deleterows(int pos, int n) {
    beforechange();
    pos = std::max(pos, 1);
    // Cut to the rows that exist: with 10 rows, pos 8 and n 5 delete rows 8 and 9, which are model
    // rows 7 and 8. Row 0 is out of reach.
    n = std::min(n, rowcount() - pos);
    if (n < 1)
        return;
    beginRemoveRows(QModelIndex(), pos - 1, pos + n - 2);
    cells.erase(cells.begin() + pos, cells.begin() + pos + n);
    swatches.erase(swatches.begin() + pos, swatches.begin() + pos + n);
    endRemoveRows();
}

// Opens n empty columns before pos, or after the last one if pos equals ncols. Each row and the
// picture list shift by the same amount.
void Tdocument::insertcols(int pos, int n) {
    beforechange();
    if (n < 1 || pos < 1 || pos > ncols)
        return;
    keepcolumnwidths();
    beginInsertColumns(QModelIndex(), pos - 1, pos + n - 2);
    for (auto& row : cells)
        row.insert(static_cast<size_t>(pos), static_cast<size_t>(n));
    pictures.insert(pictures.begin() + pos, static_cast<size_t>(n), QString());
    ncols += n;
    endInsertColumns();
}

// Like deleterows, cuts the range to the columns that exist and leaves column 0 alone.
void Tdocument::deletecols(int pos, int n) {
    beforechange();
    pos = std::max(pos, 1);
    n = std::min(n, ncols - pos);
    if (n < 1)
        return;
    keepcolumnwidths();
    beginRemoveColumns(QModelIndex(), pos - 1, pos + n - 2);
    for (auto& row : cells)
        row.erase(static_cast<size_t>(pos), static_cast<size_t>(n));
    pictures.erase(pictures.begin() + pos, pictures.begin() + pos + n);
    ncols -= n;
    endRemoveColumns();
}

namespace {
// Moves the unmarked entries (from index 1) of v forward in order and drops the rest.
template <typename T> void compact(std::vector<T>& v, const std::vector<char>& marked) {
    // Entry 0 is kept whatever its mark. With entries 0 to 4 and 2 marked, 3 moves to place 2 and
    // 4 to place 3, and the list ends at size 4.
    size_t to = 1;
    for (size_t i = 1; i < v.size(); ++i) {
        // The marks may be shorter than the list; entries beyond them stay.
        if (i < marked.size() && marked[i])
            continue;
        // Until the first marked entry both indexes agree, and moving an entry onto itself could
        // empty it.
        if (to != i)
            v[to] = std::move(v[i]);
        ++to;
    }
    // An empty list would otherwise grow to one entry, because to starts at 1.
    v.resize(std::min(to, v.size()));
}

// Tells whether a mark hits an existing entry other than 0, so that a call with nothing to delete
// causes no model reset.
bool anymarked(const std::vector<char>& marked, size_t count) {
    for (size_t i = 1; i < std::min(marked.size(), count); ++i)
        if (marked[i])
            return true;
    return false;
}
} // namespace

void Tdocument::deletemarkedrows(const std::vector<char>& marked) {
    beforechange();
    if (!anymarked(marked, cells.size()))
        return;
    // Scattered rows go in one reset rather than one model change per row.
    beginResetModel();
    compact(cells, marked);
    compact(swatches, marked);
    endResetModel();
    emit attributesvisibilitychanged();
}

void Tdocument::deletemarkedcols(const std::vector<char>& marked) {
    beforechange();
    if (!anymarked(marked, static_cast<size_t>(ncols)))
        return;
    beginResetModel();
    for (auto& row : cells)
        row.removemarked(marked);
    compact(pictures, marked);
    // pictures has one entry per column, so its new size is the new column count. This holds as
    // long as removemarked drops the same columns from the rows.
    ncols = static_cast<int>(pictures.size());
    endResetModel();
    emit attributesvisibilitychanged();
}

// Brackets may be nested. Each call needs its endupdate, or the views get no more cell signals.
void Tdocument::beginupdate() {
    beforechange();
    ++updatedepth;
}

void Tdocument::endupdate() {
    if (updatedepth == 0)
        return;
    // Only the outermost end reports, and only if a cell changed in between.
    if (--updatedepth > 0 || !updatedirty)
        return;
    updatedirty = false;
    // Changes in bulk may have unpacked many rows.
    packrows();
    // Covers the whole table: 102 rows and 30 columns give model indexes (0, 0) to (100, 28). Both
    // headers are refreshed too, because names may have changed.
    if (rowcount() > 1 && colcount() > 1)
        emit dataChanged(index(0, 0), index(rowcount() - 2, colcount() - 2));
    emit headerDataChanged(Qt::Horizontal, 0, std::max(colcount() - 2, 0));
    emit headerDataChanged(Qt::Vertical, 0, std::max(rowcount() - 2, 0));
}

void Tdocument::setcolumnattributesshown(bool shown) {
    showcolattributes = shown;
    emit attributesvisibilitychanged();
}

void Tdocument::setrowattributesshown(bool shown) {
    showrowattributes = shown;
    emit attributesvisibilitychanged();
}

// ---- the empty document and repair --------------------------------------------------------

void Tdocument::initializeGrid() {
    // Builds the empty start document inside one update, so that its thousands of cell writes
    // reach the views as one refresh. The undo list is left alone.
    beforechange();
    beginupdate();
    // Rows 3 to 101 are data rows, numbered 1 to 99.
    setrowcount(102);
    setcolcount(resetcolumns);
    for (int r = 1; r < rowcount(); ++r)
        for (int c = 1; c < colcount(); ++c)
            setcell(c, r, resetcell(c, r));
    for (int r = FIXEDROWS; r < rowcount(); ++r) {
        setcell(0, r, QString::number(r - 2));
        setrowswatch(r, clBlack);
    }
    for (int c = FIXEDCOLS; c < colcount(); ++c) {
        setcell(c, 0, columnletter(c));
        settypepicture(c, QString());
    }
    setcell(1, 0, QStringLiteral("Color"));
    setcell(2, 0, QStringLiteral("Symbol"));
    setcell(3, 0, QStringLiteral("Name"));
    setcell(0, 1, QStringLiteral("Type"));
    setcell(0, 2, QStringLiteral("Name"));
    showrowattributes = false;
    showcolattributes = false;
    focuscol = 1;
    focusrow = 1;
    selection = Tselection();
    endupdate();
    emit attributesvisibilitychanged();
}

// Exchanges the grids of two documents without copying cells. Both models are in reset during the
// swap, as the views of either would otherwise keep stale indexes. Undo lists and captions are not
// exchanged.
void Tdocument::swapcontent(Tdocument& other) {
    beforechange();
    beginResetModel();
    other.beginResetModel();
    cells.swap(other.cells);
    swatches.swap(other.swatches);
    pictures.swap(other.pictures);
    std::swap(ncols, other.ncols);
    std::swap(selection, other.selection);
    std::swap(focuscol, other.focuscol);
    std::swap(focusrow, other.focusrow);
    std::swap(showcolattributes, other.showcolattributes);
    std::swap(showrowattributes, other.showrowattributes);
    other.endResetModel();
    endResetModel();
    emit attributesvisibilitychanged();
    emit other.attributesvisibilitychanged();
}

// Takes over rows that were built elsewhere; each must already have cols cells. Swatches,
// pictures, selection and focus go back to their defaults, and the undo list is not touched.
void Tdocument::takerows(std::vector<Tcellrow>& rows, int cols) {
    beforechange();
    beginResetModel();
    cells.swap(rows);
    // After the swap rows holds the old grid; this frees it now rather than when the caller's
    // vector goes.
    std::vector<Tcellrow>().swap(rows);
    ncols = cols;
    swatches.assign(cells.size(), clBlack);
    pictures.assign(static_cast<size_t>(cols), QString());
    selection = Tselection();
    focuscol = 1;
    focusrow = 1;
    endResetModel();
}

// Does for a detached sheet what setrowcount and setcolcount do for the document, without signals.
// Both sizes are at least 1.
void Tsheet::resize(int nrows, int ncolumns) {
    nrows = std::max(nrows, 1);
    ncolumns = std::max(ncolumns, 1);
    const int old = rows();
    cells.resize(static_cast<size_t>(nrows));
    for (auto& row : cells)
        row.resize(static_cast<size_t>(ncolumns));
    // Growing from 102 to 104 rows numbers the new rows 100 and 101; rows that were there keep
    // their column 0.
    for (int r = std::max(old, FIXEDROWS); r < nrows; ++r)
        cells[static_cast<size_t>(r)][0] = QString::number(r - 2);
    cols = ncolumns;
    swatches.resize(static_cast<size_t>(nrows), clBlack);
    pictures.resize(static_cast<size_t>(ncolumns));
}

Tsheet Tdocument::sheet() const {
    // The values follow the order of the members: cells, column count, swatches, pictures. The
    // cells are filled in below as plain texts.
    Tsheet s{{}, ncols, swatches, pictures};
    s.cells.reserve(cells.size());
    for (const Tcellrow& row : cells)
        s.cells.push_back(row.texts());
    return s;
}

// The counterpart of sheet, which empties s instead of copying it. The swatches and pictures in s
// must match its rows and columns, as they are taken over unchecked.
void Tdocument::setsheet(Tsheet&& s) {
    beforechange();
    beginResetModel();
    cells.assign(s.cells.size(), Tcellrow());
    for (size_t r = 0; r < s.cells.size(); ++r) {
        // Rows of uneven length are brought to one width first, because the grid counts on ncols
        // cells in each.
        s.cells[r].resize(static_cast<size_t>(s.cols));
        cells[r].assign(std::move(s.cells[r]));
    }
    s.cells.clear();
    ncols = s.cols;
    swatches = std::move(s.swatches);
    pictures = std::move(s.pictures);
    endResetModel();
}

// Brings attribute cells back to valid values: an unknown colour becomes "Black", an unknown
// symbol "Dot", an empty row name the row number and an unknown column type "-". Valid cells keep
// their text.
void Tdocument::fixgrid() {
    beforechange();
    beginupdate();
    // The usual attributes, "Black" and "Dot", are recognised by their bytes.
    const auto holds = [this](int col, int row, const char* text, size_t size) {
        const char* bytes;
        size_t n;
        return cellutf8(col, row, bytes, n) && n == size && std::memcmp(bytes, text, size) == 0;
    };
    for (int r = FIXEDROWS; r < rowcount(); ++r) {
        uint32_t colour = clBlack;
        // The byte test comes first because it builds no text. When it succeeds parsecolor is
        // skipped and colour keeps its preset black.
        const bool colourvalid = holds(1, r, "Black", 5) || parsecolor(cell(1, r), colour);
        setrowswatch(r, colourvalid ? colour : clBlack);
        const bool symbolvalid = holds(2, r, "Dot", 3) || symbolnames().contains(cell(2, r));
        const bool named = !cellempty(3, r);
        if (colourvalid && symbolvalid && named)
            continue;
        // The three cells change together, which keeps a packed row packed.
        const Trownumber number(r);
        // Entry 0 stands for column 1; an entry without a value leaves its cell as it is.
        const std::optional<std::string_view> repaired[3] = {
            colourvalid ? std::nullopt : std::optional<std::string_view>("Black"),
            symbolvalid ? std::nullopt : std::optional<std::string_view>("Dot"),
            named ? std::nullopt : std::optional<std::string_view>(number.view())};
        if (cells[static_cast<size_t>(r)].setrunutf8(1, repaired, 3))
            for (int c = 1; c <= 3; ++c)
                if (repaired[c - 1])
                    changed(c, r);
    }
    // A type is a short name: a long cell is none, and is not made a text to find that out. The
    // cells that are none become "-" in one run, which keeps a packed row packed (a cell set alone
    // in the middle of it would make the row one text per cell, a long cell twice its size) and
    // repacks it once, however many there are.
    const auto istype = [this](int c) {
        const char* bytes;
        size_t n;
        // 16 bytes hold the longest type name with room to spare, so a longer cell is ruled out by
        // its size alone.
        if (cellutf8(c, 1, bytes, n))
            return n <= 16 && columntypes().contains(QString::fromUtf8(bytes, static_cast<qsizetype>(n)));
        return columntypes().contains(cell(c, 1));
    };
    std::vector<std::optional<std::string_view>> untyped;
    int first = -1;
    for (int c = FIXEDCOLS; c < colcount(); ++c) {
        if (istype(c))
            continue;
        if (first < 0)
            first = c;
        // The run starts at the first bad column, and valid cells in between stay without a value.
        // Bad types in columns 5 and 8 give four entries, of which the first and last are "-".
        untyped.resize(static_cast<size_t>(c - first) + 1);
        untyped.back() = std::string_view("-");
    }
    if (first >= 0 && cells[1].setrunutf8(static_cast<size_t>(first), untyped.data(), untyped.size()))
        for (size_t i = 0; i < untyped.size(); ++i)
            if (untyped[i])
                changed(first + static_cast<int>(i), 1);
    endupdate();
}

// ---- reading cells --------------------------------------------------------------------------

void Tdocument::changecommas(QString& s) {
    // Normalises a text for the decimal parser: trims blanks and control characters, capitalises a
    // to z and turns the other decimal sign into the one in use. With "." in use, " 1,5e3 "
    // becomes "1.5E3".
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 32)
        ++b;
    while (e > b && s[e - 1].unicode() <= 32)
        --e;
    if (b > 0 || e < s.size())
        s = s.mid(b, e - b);
    const QChar sep = decimalseparator();
    const QChar other = sep == u',' ? u'.' : u',';
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c >= u'a' && c <= u'z')
            s[i] = QChar(static_cast<char16_t>(c - 32));
        else if (c == other.unicode())
            s[i] = sep;
    }
    // A lone letter stands for a number: A is 1, T or U is 2, C is 3 and G is 4. readcellunits has
    // the same table, and the two must stay alike.
    if (s.size() == 1) {
        switch (s[0].unicode()) {
        case u'A':
            s = QStringLiteral("1");
            break;
        case u'T':
        case u'U':
            s = QStringLiteral("2");
            break;
        case u'C':
            s = QStringLiteral("3");
            break;
        case u'G':
            s = QStringLiteral("4");
            break;
        default:
            break;
        }
    }
}

// The text that a cell has in a new grid, for the attribute cells of data rows and the type and
// name of data columns. From column 30 on the name is empty, since the letters have run out. Any
// other cell is empty.
QString Tdocument::resetcell(int col, int row) {
    if (row >= FIXEDROWS && col >= 1 && col < FIXEDCOLS)
        return col == 1 ? QStringLiteral("Black") : col == 2 ? QStringLiteral("Dot") : QString::number(row - 2);
    if (col >= FIXEDCOLS && row >= 1 && row < FIXEDROWS)
        return row == 1 ? QStringLiteral("-") : col < resetcolumns ? columnletter(col) : QString();
    return {};
}

QString Tdocument::validsymbol(const QString& s) { return symbolnames().contains(s) ? s : QStringLiteral("Dot"); }

// The widest data row decides. Type and name rows are left out, so a named column without data
// adds nothing.
int Tdocument::datacolumns() const {
    size_t w = 0;
    for (size_t r = FIXEDROWS; r < cells.size(); ++r)
        w = std::max(w, cells[r].usedwidth());
    return static_cast<int>(w);
}

bool Tdocument::isnumber(const QString& normalised, double& value) { return parsedecimal(normalised, value); }

// Reads a cell text as changecommas and the decimal parser would, without building the normalised
// text: 0 for a number, 1 for a missing value ("?" or empty), 2 for anything else.
namespace {
// The shared reading of readcelltext over UTF-16 units or UTF-8 bytes: -1 when the text is too
// long for the short path (the caller reads it as a text).
template <typename C> int readcellunits(const C* p, qsizetype size, double& value) {
    // Goes through the unsigned type so that a UTF-8 byte above 127 reads as 128 to 255 and not as
    // a sign-extended number.
    const auto unit = [](C c) { return static_cast<uint32_t>(static_cast<std::make_unsigned_t<C>>(c)); };
    // Trims by the same rule as changecommas, which keeps the short and the long reading in
    // agreement.
    qsizetype b = 0, e = size;
    while (b < e && unit(p[b]) <= 32)
        ++b;
    while (e > b && unit(p[e - 1]) <= 32)
        --e;
    const qsizetype n = e - b;
    if (n == 0) {
        value = MISSING;
        return 1;
    }
    if (n == 1) {
        switch (unit(p[b])) {
        case '?':
            value = MISSING;
            return 1;
        case 'a':
        case 'A':
            value = 1;
            return 0;
        case 't':
        case 'T':
        case 'u':
        case 'U':
            value = 2;
            return 0;
        case 'c':
        case 'C':
            value = 3;
            return 0;
        case 'g':
        case 'G':
            value = 4;
            return 0;
        default:
            break;
        }
    }
    // A fixed buffer spares an allocation per cell; 64 characters are ample for ordinary numbers.
    char buf[64];
    if (n > static_cast<qsizetype>(sizeof buf))
        return -1;
    // Both "." and "," act as the decimal separator.
    for (qsizetype i = 0; i < n; ++i) {
        const uint32_t c = unit(p[b + i]);
        // A character outside ASCII cannot be part of a number here. value is left as it was, so a
        // caller must not use it after a 2.
        if (c > 127)
            return 2;
        buf[i] = c == ',' ? '.' : static_cast<char>(c);
    }
    return parsedecimalascii(buf, static_cast<size_t>(n), value) ? 0 : 2;
}
} // namespace

// Reads the stored bytes directly where the row can give them. A cell without such bytes, or with
// more than 64 characters after trimming, goes through its text.
int Tdocument::readcell(int col, int row, double& value) const {
    const char* text;
    size_t size;
    if (cellutf8(col, row, text, size)) {
        const int code = readcellunits(text, static_cast<qsizetype>(size), value);
        if (code >= 0)
            return code;
    }
    return readcelltext(cell(col, row), value);
}

// Tries the short reading over the UTF-16 units first. Only a text too long for it pays for a
// normalised copy.
int Tdocument::readcelltext(const QString& raw, double& value) {
    const int code = readcellunits(reinterpret_cast<const char16_t*>(raw.constData()), raw.size(), value);
    if (code >= 0)
        return code;
    QString t = raw;
    changecommas(t);
    return parsedecimal(t, value) ? 0 : 2;
}

// Reads data cell (col, row) as a number: missing for "?" and empty; false with the error dialog
// for any other text that is not a number.
bool Tdocument::readnumber(int col, int row, double& value) const {
    // Codes 0 and 1 both count as read, with value set to the number or to MISSING.
    if (readcell(col, row, value) != 2)
        return true;
    // The text is built again just for the message, which therefore shows the normalised form:
    // "x1" is reported as "X1".
    QString t = cell(col, row);
    changecommas(t);
    showerror(QStringLiteral("Invalid value \"") + t + QStringLiteral("\" in row ") + cell(3, row) +
              QStringLiteral(" column ") + cell(col, 2));
    return false;
}

// Names and symbols are appended and so count from 0, while colors is filled from 1 and must
// already have numrows + 1 entries. An unknown symbol is passed on as "Dot".
void Tdocument::readrowattributes(int firstrow, int numrows, TStringList& names, TStringList& symbols,
                                  TarrayCol& colors) const {
    names.reserve(static_cast<size_t>(numrows));
    symbols.reserve(static_cast<size_t>(numrows));
    for (int i = 1; i <= numrows; ++i) {
        const int r = firstrow + i - 1;
        names.push_back(str(cell(3, r)));
        symbols.push_back(str(validsymbol(cell(2, r))));
        colors[static_cast<size_t>(i)] = colorfromtext(cell(1, r));
    }
}

// Codes group column col over rows firstrow.. into label numbers (labels compared without regard
// to letter case, spelled as first seen; "?" is no group).
bool Tdocument::codegroups(int col, int firstrow, int numrows, TStringList& names, TarrayI& nums,
                           int32_t& count) const {
    // Cells "Ctl", "ctl", "?", "Trt" give the numbers 1, 1, MISSINGINT, 2 and the names "Ctl",
    // "Trt". Label k has its name at k - 1, which needs count to be 0 at the start. An empty cell
    // is a label like any other.
    QHash<QString, int32_t> labels;
    for (int i = 1; i <= numrows; ++i) {
        const QString& t = cell(col, firstrow + i - 1);
        if (t == QLatin1String("?")) {
            nums[static_cast<size_t>(i)] = MISSINGINT;
            continue;
        }
        const QString key = t.toCaseFolded();
        auto it = labels.find(key);
        if (it == labels.end()) {
            names.push_back(str(t));
            ++count;
            it = labels.insert(key, count);
        }
        nums[static_cast<size_t>(i)] = it.value();
    }
    return true;
}

bool Tdocument::blockselected(int col, int row) const {
    return col >= selection.left && col <= selection.right && row >= selection.top && row <= selection.bottom;
}

// In Columns mode the marked columns decide, which need not be adjacent; otherwise it is the span
// of the selection rectangle.
bool Tdocument::columnruleselected(int col) const {
    if (selection.mode == TselectionMode::Columns)
        return selection.markedcols.count(col) > 0;
    return col >= selection.left && col <= selection.right;
}

// ---- data access ---------------------------------------------------------------------------

bool Tdocument::getarray(TmyarrayP& arr, bool acceptempty) {
    // Cleared first and filled at the very end, so arr is null after each refusal.
    arr.reset();
    const bool columnsmode = selection.mode == TselectionMode::Columns;
    // The selection is clipped to data cells that exist. Without any, the loops do not run and the
    // selection is refused as empty.
    const int c0 = std::max(selection.left, FIXEDCOLS), c1 = std::min(selection.right, colcount() - 1);
    const int r0 = std::max(selection.top, FIXEDROWS), r1 = std::min(selection.bottom, rowcount() - 1);
    int minrow = INT_MAX, maxrow = INT_MIN, mincol = INT_MAX, maxcol = INT_MIN;
    std::vector<char> takespart(static_cast<size_t>(std::max(colcount(), 0)), 0);
    int marked = 0;
    // Rows outside, columns inside: the cells of a row lie together in memory.
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            if (cellempty(c, r))
                continue;
            minrow = std::min(minrow, r);
            maxrow = std::max(maxrow, r);
            mincol = std::min(mincol, c);
            maxcol = std::max(maxcol, c);
            // A column takes part once a filled cell is found in it; in Columns mode it must be
            // marked as well.
            if (!takespart[static_cast<size_t>(c)] && (!columnsmode || selection.markedcols.count(c))) {
                takespart[static_cast<size_t>(c)] = 1;
                ++marked;
            }
        }
    }
    if (marked == 0) {
        showerror(QStringLiteral("No data selected"));
        return false;
    }
    auto a = std::make_unique<Tmyarray>();
    a->firstrow = minrow;
    a->firstcol = mincol;
    a->numrows = maxrow - minrow + 1;
    // One more than the rows, as entry 0 is unused.
    const size_t len = static_cast<size_t>(a->numrows) + 1;
    for (int k = 1; k <= 6; ++k)
        a->groupnums(k).assign(len, 0);
    a->rowcolors.assign(len, 0);
    readrowattributes(a->firstrow, a->numrows, a->rownames, a->rowsymbols, a->rowcolors);

    std::vector<int> datacols;
    bool anyvalid = false;
    for (int c = mincol; c <= maxcol; ++c) {
        if (!takespart[static_cast<size_t>(c)])
            continue;
        const QString& type = cell(c, 1);
        // Group columns are coded further down and "String" columns are left out of the array.
        if (type == QLatin1String("Group") || type == QLatin1String("String"))
            continue;
        datacols.push_back(c);
        a->colnames.push_back(str(cell(c, 2)));
        a->datatypes.push_back(str(type));
    }
    a->numcolumns = static_cast<int32_t>(datacols.size());
    a->datacolnums.assign(static_cast<size_t>(a->numcolumns) + 1, 0);
    a->arr = makematrix(a->numrows, a->numcolumns, 0.0);
    // datacolnums counts from 1 and datacols from 0.
    for (int k = 1; k <= a->numcolumns; ++k)
        a->datacolnums[static_cast<size_t>(k)] = datacols[static_cast<size_t>(k - 1)];
    bool anyinvalid = false;
    for (int i = 1; i <= a->numrows; ++i) {
        TarrayD& out = a->arr[static_cast<size_t>(i)];
        for (int k = 1; k <= a->numcolumns; ++k) {
            double v = MISSING;
            // Invalid cells are just noted here, because this loop runs by rows for speed while
            // the message should name the first one by columns.
            const int code = readcell(datacols[static_cast<size_t>(k - 1)], a->firstrow + i - 1, v);
            anyinvalid |= code == 2;
            anyvalid |= code == 0;
            out[static_cast<size_t>(k)] = v;
        }
    }
    if (anyinvalid) {
        // Report the first invalid cell in grid order: columns left to right, rows top to bottom.
        for (int c : datacols)
            for (int i = 1; i <= a->numrows; ++i) {
                double v;
                // readnumber shows the message itself, so the first failure ends the search.
                if (!readnumber(c, a->firstrow + i - 1, v))
                    return false;
            }
    }
    // A block of nothing but missing values, or of group columns alone, ends here unless the
    // caller accepts it.
    if (!anyvalid && !acceptempty) {
        showerror(QStringLiteral("No valid data in array"));
        return false;
    }

    int ngroups = 0;
    for (int c = mincol; c <= maxcol; ++c) {
        if (!takespart[static_cast<size_t>(c)] || cell(c, 1) != QLatin1String("Group"))
            continue;
        if (++ngroups > 6) {
            showerror(QStringLiteral("Maximum six group columns allowed"));
            return false;
        }
        a->groupname(ngroups) = str(cell(c, 2));
        codegroups(c, a->firstrow, a->numrows, a->groupnames(ngroups), a->groupnums(ngroups), a->numgroupsk(ngroups));
    }
    // Fills up to two groupings with a single group "All" that contains every row, so a caller can
    // go through both without asking. numgroups still counts the real ones: with one group column
    // it is 1 and the second grouping is "All".
    for (int k = ngroups + 1; k <= 2; ++k) {
        a->numgroupsk(k) = 1;
        a->groupnames(k) = {"All"};
        std::fill(a->groupnums(k).begin() + 1, a->groupnums(k).end(), 1);
    }
    a->numgroups = ngroups;
    arr = std::move(a);
    return true;
}

// Returns how many selected columns have data and sets the smallest rectangle around their filled
// cells. With a result of 0 the four bounds hold just their start values and must not be used.
int Tdocument::boundselected(int& toprow, int& botrow, int& leftcol, int& rightcol) const {
    toprow = INT_MAX;
    botrow = -INT_MAX;
    leftcol = INT_MAX;
    rightcol = -INT_MAX;
    const int r0 = std::max(selection.top, FIXEDROWS), r1 = std::min(selection.bottom, rowcount() - 1);
    int count = 0;
    for (int c = FIXEDCOLS; c < colcount(); ++c) {
        if (!columnruleselected(c))
            continue;
        bool any = false;
        for (int r = r0; r <= r1; ++r) {
            if (cellempty(c, r))
                continue;
            any = true;
            toprow = std::min(toprow, r);
            botrow = std::max(botrow, r);
        }
        if (any) {
            ++count;
            leftcol = std::min(leftcol, c);
            rightcol = std::max(rightcol, c);
        }
    }
    return count;
}

// Unlike getarray, gives each column its own row range, reads "String" columns as texts and allows
// two group columns. As there, the result is built apart and handed over at the end, so columns is
// null after a refusal.
bool Tdocument::getcolumns(TcolumnsP& columns) {
    columns.reset();
    int toprow, botrow, leftcol, rightcol;
    if (boundselected(toprow, botrow, leftcol, rightcol) == 0) {
        showerror(QStringLiteral("No data columns selected"));
        return false;
    }
    auto cs = std::make_unique<Tcolumns>();
    cs->firstrow = toprow;
    cs->firstcol = leftcol;
    cs->numrows = botrow - toprow + 1;
    const size_t len = static_cast<size_t>(cs->numrows) + 1;
    cs->group1nums.assign(len, 0);
    cs->group2nums.assign(len, 0);
    cs->rowcolors.assign(len, 0);
    readrowattributes(cs->firstrow, cs->numrows, cs->rownames, cs->rowsymbols, cs->rowcolors);

    const int r0 = std::max(selection.top, FIXEDROWS), r1 = std::min(selection.bottom, rowcount() - 1);
    std::vector<int> groupcols;
    for (int c = FIXEDCOLS; c < colcount(); ++c) {
        if (!columnruleselected(c))
            continue;
        // The range runs from the first to the last filled cell. A column filled in rows 5 to 9
        // gets firstrow 5 and nall 5, and its vec[1] is row 5.
        int first = -1, last = -1;
        for (int r = r0; r <= r1; ++r) {
            if (cellempty(c, r))
                continue;
            if (first < 0)
                first = r;
            last = r;
        }
        if (first < 0)
            continue;
        const QString& type = cell(c, 1);
        if (type == QLatin1String("Group")) {
            groupcols.push_back(c);
            continue;
        }
        auto col = std::make_unique<Tcolumn>();
        col->name = str(cell(c, 2));
        col->datatype = str(type);
        col->colnum = c;
        col->firstrow = first;
        col->nall = last - first + 1;
        if (type == QLatin1String("String")) {
            for (int r = first; r <= last; ++r)
                col->strings.push_back(str(cell(c, r)));
            // Texts count as present even when empty, and vec stays without entries, which is how
            // getgroups_ascolumns recognises such a column.
            col->n = col->nall;
        } else {
            col->vec.assign(static_cast<size_t>(col->nall) + 1, 0.0);
            for (int r = first; r <= last; ++r) {
                double v = MISSING;
                if (!readnumber(c, r, v))
                    return false;
                col->vec[static_cast<size_t>(r - first + 1)] = v;
                // nall counts gaps inside the range too, n just the valid numbers.
                if (v != MISSING)
                    ++col->n;
            }
            if (col->n == 0) {
                showerror(QStringLiteral("No valid data in column ") + cell(c, 2));
                return false;
            }
        }
        cs->columnlist.push_back(std::move(col));
    }
    cs->numcolumns = static_cast<int32_t>(cs->columnlist.size());
    if (groupcols.size() > 2) {
        showerror(QStringLiteral("Maximum two group columns allowed"));
        return false;
    }
    if (groupcols.size() >= 1)
        codegroups(groupcols[0], cs->firstrow, cs->numrows, cs->group1names, cs->group1nums, cs->numgroups1);
    if (groupcols.size() >= 2)
        codegroups(groupcols[1], cs->firstrow, cs->numrows, cs->group2names, cs->group2nums, cs->numgroups2);
    // Absent groupings become one group "All" over all rows, as in getarray.
    if (groupcols.size() < 1) {
        cs->numgroups1 = 1;
        cs->group1names = {"All"};
        std::fill(cs->group1nums.begin() + 1, cs->group1nums.end(), 1);
    }
    if (groupcols.size() < 2) {
        cs->numgroups2 = 1;
        cs->group2names = {"All"};
        std::fill(cs->group2nums.begin() + 1, cs->group2nums.end(), 1);
    }
    cs->numgroups = static_cast<int32_t>(groupcols.size());
    columns = std::move(cs);
    return true;
}

// Splits the first column of srcols by its first grouping into one column per group. Rows without
// a group go into none of them, and a group without values still gets its column.
void Tdocument::getgroups_ascolumns(const TcolumnsP& srcols, TcolumnsP& destcols) {
    auto d = std::make_unique<Tcolumns>();
    d->firstrow = srcols->firstrow;
    d->firstcol = srcols->firstcol;
    d->numrows = srcols->numrows;
    d->numcolumns = srcols->numgroups1;
    d->rowcolors.assign(static_cast<size_t>(d->numrows) + 1, 0);
    const Tcolumn* c = srcols->columnlist.empty() ? nullptr : srcols->columnlist.front().get();
    for (int g = 1; g <= srcols->numgroups1; ++g) {
        auto col = std::make_unique<Tcolumn>();
        col->name = srcols->group1names[static_cast<size_t>(g - 1)];
        col->datatype.assign(1, '-');
        col->colnum = g;
        col->firstrow = d->firstrow;
        col->vec.assign(1, 0.0);
        // A "String" column has no values to split.
        if (c && !c->vec.empty()) {
            for (int i = 1; i <= c->nall; ++i) {
                const int row = c->firstrow + i - 1;
                // The column may start below the block, while the group numbers start with the
                // block. With a block from row 3 and a column from row 5, value 1 belongs to group
                // entry 3.
                const int k = row - srcols->firstrow + 1;
                if (k < 1 || k >= static_cast<int>(srcols->group1nums.size()))
                    continue;
                if (srcols->group1nums[static_cast<size_t>(k)] != g)
                    continue;
                const double v = c->vec[static_cast<size_t>(i)];
                col->vec.push_back(v);
                if (v != MISSING)
                    ++col->n;
            }
        }
        col->nall = static_cast<int32_t>(col->vec.size()) - 1;
        d->columnlist.push_back(std::move(col));
    }
    destcols = std::move(d);
}

// Finds the last row and column with data, or 0 and 0 if there is none. Rows run upwards, so the
// latest hit is the largest.
void Tdocument::boundgrid(int& maxrow, int& maxcol) const {
    maxrow = 0;
    maxcol = 0;
    for (int r = FIXEDROWS; r < rowcount(); ++r) {
        const auto& row = cells[static_cast<size_t>(r)];
        for (int c = FIXEDCOLS; c < colcount(); ++c) {
            if (!row.isempty(static_cast<size_t>(c))) {
                maxrow = r;
                maxcol = std::max(maxcol, c);
            }
        }
    }
}

// ---- undo ----------------------------------------------------------------------------------

void Tdocument::setcaption(const QString& text) {
    if (formcaption == text)
        return;
    formcaption = text;
    emit captionchanged(text);
}

void Tdocument::appendundo(undostateP entry) {
    // A new step ends the chance to redo: with undopt 2 and five entries, the last two go. undopt
    // itself is not moved here; the callers set it to the last entry.
    while (static_cast<int32_t>(undostatelist.size()) > undopt + 1)
        undostatelist.pop_back();
    if (savedpt > undopt)
        savedpt = -1; // the saved state was in the redo tail
    undostatelist.push_back(std::move(entry));
}

void Tdocument::keepcolumnwidths() {
    // Widths changed by hand are no undo step of their own: they belong to the state on screen,
    // whose snapshot takes them now, before columns move, so that an Undo of the column change
    // gives them back.
    if (!doundo || !recorded || !columnwidths || undopt < 0 || undopt >= static_cast<int32_t>(undostatelist.size()))
        return;
    // Single-cell entries carry no widths, so the search goes back to the nearest snapshot.
    for (int s = undopt; s >= 0; --s) {
        if (undostatelist[static_cast<size_t>(s)]->wholegrid) {
            undostatelist[static_cast<size_t>(s)]->colwidths = columnwidths();
            return;
        }
    }
}

// Adds a snapshot of the whole document. With bound set, full rows are kept just down to the last
// data row, and the attributes beyond the data area are kept apart, which saves room for a mostly
// empty grid.
void Tdocument::undosave(bool bound) {
    runpending = false; // a snapshot holds what a running script wrote
    if (!doundo)
        return;
    shownfile = documentpath ? documentpath() : QString();
    // A grid this large is not copied. recorded then says that the state on screen is not in the
    // list, which marksaved and keepcolumnwidths have to know.
    if (colcount() > 1000 || rowcount() > 1000) {
        dirtyflag = true;
        recorded = false;
        return;
    }
    auto s = std::make_unique<undostateT>();
    s->wholegrid = true;
    s->rowcount = rowcount();
    s->colcount = colcount();
    if (scrollposition)
        scrollposition(s->cursrow, s->curscol);
    s->formcaption = formcaption;
    if (bound) {
        int mr, mc;
        boundgrid(mr, mc);
        s->maxrow = mr;
        s->maxcol = mc;
    } else {
        s->maxrow = rowcount() - 1;
        s->maxcol = colcount() - 1;
    }
    // Takes rows 1 to maxrow, so row r is found at r - 1.
    s->stringlistlist.assign(cells.begin() + 1, cells.begin() + 1 + s->maxrow);
    // What lies outside the saved area besides empty data cells.
    const int attributecols = std::min(FIXEDCOLS, colcount()) - 1;
    // These rows have no data but may have a colour, symbol or name of their own.
    for (int r = s->maxrow + 1; r < rowcount(); ++r) {
        QStringList list;
        for (int c = 1; c <= attributecols; ++c)
            list.append(cell(c, r));
        s->rowattributes.push_back(std::move(list));
    }
    const int attributerows = std::min(FIXEDROWS, rowcount()) - 1;
    for (int c = std::max(s->maxcol + 1, FIXEDCOLS); c < colcount(); ++c) {
        QStringList list;
        for (int r = 1; r <= attributerows; ++r)
            list.append(cell(c, r));
        s->colattributes.push_back(std::move(list));
    }
    s->rownumbers.reserve(cells.size());
    for (const Tcellrow& row : cells)
        s->rownumbers.push_back(row.get(0));
    s->swatches = swatches;
    s->pictures = pictures;
    if (columnwidths)
        s->colwidths = columnwidths();
    s->pathname = shownfile;
    if (!undostatelist.empty())
        appendundo(std::move(s));
    else
        undostatelist.push_back(std::move(s));
    // Keep at most ten snapshots: drop entries from the front until one snapshot went.
    const auto snapshots =
        std::count_if(undostatelist.begin(), undostatelist.end(), [](const undostateP& e) { return e->wholegrid; });
    // The first snapshot goes together with the cell entries before it. Those that followed it may
    // now stand at the front; undo can't rebuild them without a snapshot and says so.
    if (snapshots > 10) {
        size_t drop = 0;
        while (drop < undostatelist.size() && !undostatelist[drop]->wholegrid)
            ++drop;
        undostatelist.erase(undostatelist.begin(), undostatelist.begin() + static_cast<long>(drop + 1));
        // Positions shift with the erased entries: with drop 0, a saved position of 3 becomes 2.
        // If the saved state itself was dropped it becomes -1.
        savedpt = savedpt > static_cast<int32_t>(drop) ? savedpt - static_cast<int32_t>(drop + 1) : -1;
    }
    undopt = static_cast<int32_t>(undostatelist.size()) - 1;
    recorded = true;
    // The first snapshot is the starting state and not a change.
    if (first)
        first = false;
    else
        dirtyflag = true;
}

// Writes for a running script without an undo entry per cell. runpending remembers that a snapshot
// is due, and recordrunwrites then takes one for the whole batch.
void Tdocument::runwrite(int col, int row, const QString& text) {
    runwriting = true;
    writecell(col, row, text);
    runwriting = false;
    runpending = true;
    dirtyflag = true;
}

void Tdocument::recordrunwrites() {
    if (runpending)
        undosave(false);
}

// Writes one cell and records it as a small undo entry. The entry holds the new text, not the old
// one: undo goes back to the last snapshot and replays the entries up to the wanted state.
void Tdocument::editcell(int col, int row, const QString& text) {
    setcell(col, row, text);
    if (row == 1 && col >= FIXEDCOLS)
        settypepicturefortype(col, text);
    if (col == 1 && row >= FIXEDROWS)
        setrowswatch(row, colorfromtext(text));
    auto e = std::make_unique<undostateT>();
    e->wholegrid = false;
    e->rowcount = rowcount();
    e->colcount = colcount();
    if (scrollposition)
        scrollposition(e->cursrow, e->curscol);
    e->formcaption = formcaption;
    e->cellrow = row;
    e->cellcol = col;
    e->cellstring = text;
    e->maxrow = rowcount() - 1;
    e->maxcol = colcount() - 1;
    // Read after the edit, so it is the picture that belongs to the new text.
    if (row == 1 && col >= FIXEDCOLS)
        e->cellpicture = typepicture(col);
    shownfile = documentpath ? documentpath() : QString();
    e->pathname = shownfile;
    appendundo(std::move(e));
    undopt = static_cast<int32_t>(undostatelist.size()) - 1;
    dirtyflag = true;
}

void Tdocument::restorecell(int col, int row, const QString& text) {
    // The grid may have fewer rows or columns than when the text was recorded; such a cell is
    // skipped.
    if (col >= colcount() || row >= rowcount())
        return;
    // An unchanged type keeps its picture, which may have been chosen separately from the text.
    if (row == 1 && text != cell(col, row))
        settypepicturefortype(col, text);
    setcell(col, row, text);
    if (col == 1 && row >= FIXEDROWS)
        setrowswatch(row, colorfromtext(text));
}

void Tdocument::restoreentrycell(const undostateT& e) {
    restorecell(e.cellcol, e.cellrow, e.cellstring);
    // The picture as the edit left it: a pick of the same text may have changed it.
    if (e.cellrow == 1 && e.cellcol >= FIXEDCOLS && e.cellcol < colcount())
        settypepicture(e.cellcol, e.cellpicture);
}

void Tdocument::restored() {
    // undopt must already point at the entry now shown, so undo and redo move it before this call.
    const undostateT& e = *undostatelist[static_cast<size_t>(undopt)];
    shownfile = e.pathname;
    setcaption(e.formcaption);
    recorded = true;
    if (undopt != savedpt)
        dirtyflag = true;
}

void Tdocument::marksaved(const QString& path) {
    dirtyflag = false;
    // If the state on screen is not in the list, no entry counts as saved.
    savedpt = recorded ? undopt : -1;
    shownfile = path;
    // Undo and Redo back to this state show the file that holds it now, also after a Save as.
    if (savedpt >= 0) {
        undostateT& e = *undostatelist[static_cast<size_t>(savedpt)];
        e.pathname = path;
        e.formcaption = formcaption;
    }
}

void Tdocument::setdimensions(const undostateT& s) {
    setrowcount(s.rowcount);
    setcolcount(s.colcount);
    emit scrollrequested(s.cursrow, s.curscol);
    setcaption(s.formcaption);
}

void Tdocument::restoresnapshot(const undostateT& s) {
    // Taken before setdimensions changes the count; the test at the end needs it.
    const int columnsbefore = colcount();
    setdimensions(s);
    const int firstcol = std::max(s.maxcol + 1, FIXEDCOLS);
    // Returns a reference, hence emptytext for positions that were not saved.
    const auto saved = [](const std::vector<QStringList>& lists, int i, int j) -> const QString& {
        if (i < 0 || static_cast<size_t>(i) >= lists.size() || j < 0 || j >= lists[static_cast<size_t>(i)].size())
            return emptytext;
        return lists[static_cast<size_t>(i)][j];
    };
    for (int r = 1; r < rowcount(); ++r) {
        for (int c = 1; c < colcount(); ++c) {
            // The cell comes from one of four places: the saved rows, the row attributes below
            // them, the column attributes to their right, or nowhere, when it must be empty. With
            // maxrow 10, the colour in row 12 is entry 1 of rowattributes, text 0.
            if (r <= s.maxrow && c <= s.maxcol) {
                const Tcellrow& row = s.stringlistlist[static_cast<size_t>(r - 1)];
                restorecell(c, r, static_cast<size_t>(c) < row.width() ? row.get(static_cast<size_t>(c)) : emptytext);
            } else if (c < FIXEDCOLS)
                restorecell(c, r, saved(s.rowattributes, r - s.maxrow - 1, c - 1));
            else if (r < FIXEDROWS)
                restorecell(c, r, saved(s.colattributes, c - firstcol, r - 1));
            else if (!cellempty(c, r))
                setcell(c, r, emptytext); // the data area ended within the saved area
        }
    }
    // Comes after setdimensions, which numbers the rows it adds; the saved column 0 has the last
    // word.
    for (int r = 1; r < rowcount() && static_cast<size_t>(r) < s.rownumbers.size(); ++r)
        setcell(0, r, s.rownumbers[static_cast<size_t>(r)]);
    // restorecell has derived swatches from the colour texts; the saved ones replace them where
    // the two differ. The pictures follow for the same reason.
    for (int r = 1; r < rowcount() && static_cast<size_t>(r) < s.swatches.size(); ++r)
        setrowswatch(r, s.swatches[static_cast<size_t>(r)]);
    for (int c = 1; c < colcount() && static_cast<size_t>(c) < s.pictures.size(); ++c)
        settypepicture(c, s.pictures[static_cast<size_t>(c)]);
    // Where columns were inserted or removed since, the widths went with the columns that moved:
    // they come back with the columns. Otherwise widths that the user changed since stay.
    if (!s.colwidths.empty() && columnsbefore != s.colcount)
        emit columnwidthsrequested(s.colwidths);
}

void Tdocument::undo() {
    beforechange();
    if (undopt == 0) {
        showerror(QStringLiteral("Cannot undo"));
        return;
    }
    // An entry cannot be reversed by itself, so the state before it is rebuilt from the nearest
    // earlier snapshot. With a snapshot at 0, cell entries at 1 and 2 and undopt 2, snapshot 0 is
    // restored, entry 1 replayed and undopt becomes 1.
    int s = undopt - 1;
    while (s >= 0 && !undostatelist[static_cast<size_t>(s)]->wholegrid)
        --s;
    if (s < 0) {
        showerror(QStringLiteral("Cannot undo"));
        return;
    }
    // While restoring, undosave and keepcolumnwidths must not touch the list that is being read.
    doundo = false;
    beginupdate();
    restoresnapshot(*undostatelist[static_cast<size_t>(s)]);
    for (int i = s + 1; i <= undopt - 1; ++i)
        restoreentrycell(*undostatelist[static_cast<size_t>(i)]);
    --undopt;
    restored();
    endupdate();
    doundo = true;
}

void Tdocument::redo() {
    beforechange();
    if (undopt >= static_cast<int32_t>(undostatelist.size()) - 1) {
        showerror(QStringLiteral("Cannot redo"));
        return;
    }
    doundo = false;
    beginupdate();
    // Redo needs no search: a snapshot is complete in itself, and a cell entry applies on top of
    // the state on screen.
    const undostateT& e = *undostatelist[static_cast<size_t>(undopt + 1)];
    if (e.wholegrid) {
        restoresnapshot(e);
    } else {
        setdimensions(e);
        restoreentrycell(e);
    }
    ++undopt;
    restored();
    endupdate();
    doundo = true;
}

// ---- Qt model ------------------------------------------------------------------------------

int Tdocument::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : std::max(rowcount() - 1, 0); }

// The table is flat, so a valid parent has no columns. Column 0 is shown as the row header and not
// counted.
int Tdocument::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : std::max(colcount() - 1, 0);
}

QString Tdocument::celldisplay(int col, int row) const {
    // A cell shows at most this many characters, then "…": no column is wide enough for more, and a
    // text of a hundred million characters would be copied whole each time it is drawn. Editing,
    // copying and the files take the whole text.
    constexpr qsizetype displaychars = 10000;
    const Tcellrow& r = cells[static_cast<size_t>(row)];
    const char* text;
    size_t size;
    QString shown;
    bool whole = true;
    if (r.utf8(static_cast<size_t>(col), text, size)) {
        // enough bytes for displaychars characters, ending at the end of a character
        size_t n = std::min(size, static_cast<size_t>(4 * displaychars));
        if (n < size) {
            whole = false;
            // text[n] is the first byte left out. If it is a continuation byte, the cut lies
            // inside a character, and n moves back to that character's first byte so that it is
            // left out whole.
            while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
                --n;
        }
        shown = QString::fromUtf8(text, static_cast<qsizetype>(n));
    } else {
        shown = r.get(static_cast<size_t>(col));
    }
    if (whole && shown.size() <= displaychars)
        return shown;
    if (shown.size() > displaychars) {
        qsizetype n = displaychars;
        if (shown.at(n - 1).isHighSurrogate())
            --n; // never split a character made of two code units
        shown.truncate(n);
    }
    return shown + QChar(0x2026);
}

QVariant Tdocument::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    // From model index to grid position.
    const int row = index.row() + 1, col = index.column() + 1;
    switch (role) {
    case Qt::DisplayRole:
        // Painting gets the shortened text, while editing below gets the whole one, so that
        // confirming an edit does not cut the cell.
        return celldisplay(col, row);
    case Qt::EditRole:
        return cell(col, row);
    case Qt::BackgroundRole:
        // The colour cell of a data row shows the row's own colour; the other attribute cells get
        // a common tint, and data cells keep the view's background.
        if (col == 1 && row >= FIXEDROWS)
            return QBrush(QColor::fromRgba(rowswatch(row)));
        if ((col <= 3 && row >= FIXEDROWS) || (row <= 2 && col >= FIXEDCOLS))
            return QBrush(QColor::fromRgba(clAntiqueWhite));
        return {};
    default:
        return {};
    }
}

// Edits made in a view come in here and become undo steps through editcell.
bool Tdocument::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    editcell(index.column() + 1, index.row() + 1, value.toString());
    return true;
}

namespace {
// A header shows at most this many characters of a name, then "…": the header measures its texts to
// size itself, and a name of a million characters would take minutes each time. The cell and the
// file keep the whole name.
constexpr qsizetype headerchars = 256;

QString headertext(const QString& name) {
    if (name.size() <= headerchars)
        return name;
    qsizetype n = headerchars;
    if (name.at(n - 1).isHighSurrogate())
        --n; // never split a character made of two code units
    return name.left(n) + QChar(0x2026);
}
} // namespace

QVariant Tdocument::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Without cells there is nothing to look up below.
    if (rowcount() == 0 || colcount() == 0)
        return {};
    const int i = section + 1;
    if (orientation == Qt::Horizontal) {
        if (i >= colcount())
            return {};
        // Data columns show their name, the attribute columns their heading.
        return headertext(i >= FIXEDCOLS && rowcount() > 2 ? cell(i, 2) : cell(i, 0));
    }
    if (i >= rowcount())
        return {};
    // A data row shows its name from column 3, the type and name rows their label from column 0.
    return headertext(i >= FIXEDROWS && colcount() > 3 ? cell(3, i) : cell(0, i));
}

Qt::ItemFlags Tdocument::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}
