// The document: the main grid's cells as texts, with the row and column attributes, the selection,
// the data access routines through which every analysis reads the data, and the undo list.
// It is a Qt table model so the main grid can show it, and it can be used without any window.
//
// Cells are addressed (column, row), both from 0: row 0 holds the column letters, column 0 the row
// numbers; rows 1 and 2 hold each column's type and name, columns 1 to 3 each row's colour, symbol
// and name; data start at column 4, row 3. The model exposes grid rows and columns from 1; row 0
// and column 0 appear as header sections.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

#include "app/cellrow.h"
#include "numlib/records.h"

inline constexpr int FIXEDCOLS = 4; // first data column
inline constexpr int FIXEDROWS = 3; // first data row

// The whole grid as plain values: the cells [row][column] (each row holds cols cells), the row
// colour swatches and the column type pictures. The rearranging commands work on one.
struct Tsheet {
    std::vector<std::vector<QString>> cells;
    int cols = 0;
    std::vector<uint32_t> swatches; // per row
    std::vector<QString> pictures;  // per column
    int rows() const { return static_cast<int>(cells.size()); }
    // Sets the number of rows or columns; new cells are empty but for the row number of a new data
    // row, new swatches black, new pictures empty.
    void resize(int rows, int columns);
};

enum class TselectionMode { CellRange, Rows, Columns, None };

// The grid's selection: a rectangle (columns left..right, rows top..bottom), a mode, and the
// columns marked in the whole-columns mode.
struct Tselection {
    int left = FIXEDCOLS, top = FIXEDROWS, right = FIXEDCOLS, bottom = FIXEDROWS;
    TselectionMode mode = TselectionMode::CellRange;
    std::set<int> markedcols;
};

// One entry of the undo list: a whole-grid snapshot or a single edited cell.
struct undostateT {
    bool wholegrid = true;
    int32_t rowcount = 0, colcount = 0;
    int32_t cursrow = 0, curscol = 0;
    int32_t cellrow = 0, cellcol = 0;
    int32_t maxrow = 0, maxcol = 0;
    // Entry r-1: grid row r as it was, of which columns 1..maxcol are given back. The rows keep the
    // cells' compact form, so that a snapshot costs about what its cells take in the grid.
    std::vector<Tcellrow> stringlistlist;
    // Outside the saved rows and columns a snapshot of the used area holds empty data cells and
    // the attributes, which it keeps: columns 1..3 of each row after maxrow, and rows 1..2 of each
    // column from max(maxcol + 1, 4) on. A snapshot of the whole grid holds none.
    std::vector<QStringList> rowattributes; // entry i: row maxrow + 1 + i
    std::vector<QStringList> colattributes; // entry j: column max(maxcol + 1, 4) + j
    // The row numbers (column 0 of every row), the row colour swatches and the column type
    // pictures, which a snapshot gives back as they were.
    std::vector<QString> rownumbers;
    std::vector<uint32_t> swatches;
    std::vector<QString> pictures;
    QString formcaption;
    QString cellstring;
    // Snapshot only: the width of each column as the main window showed it (entry c for column c;
    // -1 for the attribute columns), empty where no window gave them.
    std::vector<int32_t> colwidths;
    // Single-cell entry of a type cell (row 1, from column 4) only: its column's type picture after
    // the edit.
    QString cellpicture;
    // The file that the document came from when the entry was made (the main window's PathName).
    QString pathname;
};
using undostateP = std::unique_ptr<undostateT>;

class Tdocument : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit Tdocument(QObject* parent = nullptr);
    ~Tdocument() override;

    // ---- cells and attributes ------------------------------------------------------------
    int rowcount() const { return static_cast<int>(cells.size()); }
    int colcount() const { return ncols; }
    // One past the last column holding a cell of the data rows (rows from FIXEDROWS) that is not
    // empty: the columns the data need.
    int datacolumns() const;
    // Sets the number of rows or columns (fixed ones included); new cells are empty but for the
    // row number (column 0) of a new data row, which a reader that fills each new row whole may
    // leave out (numbered false).
    void setrowcount(int n, bool numbered = true);
    void setcolcount(int n);
    QString cell(int col, int row) const { return cells[static_cast<size_t>(row)].get(static_cast<size_t>(col)); }
    // The text the grid draws for a cell: the cell's text, or the start of a very long one followed
    // by "…".
    QString celldisplay(int col, int row) const;
    bool cellempty(int col, int row) const { return cells[static_cast<size_t>(row)].isempty(static_cast<size_t>(col)); }
    void setcell(int col, int row, const QString& text);
    // A cell's UTF-8 bytes without making a text, where the row holds them (see Tcellrow::utf8).
    bool cellutf8(int col, int row, const char*& text, size_t& size) const {
        return cells[static_cast<size_t>(row)].utf8(static_cast<size_t>(col), text, size);
    }
    // Room for a row's texts of that many bytes in all (file readers).
    void reserverow(int row, size_t size) { cells[static_cast<size_t>(row)].reserve(size, static_cast<size_t>(ncols)); }
    // Sets a cell from UTF-8 bytes known to be valid (file readers).
    void setcellutf8(int col, int row, const char* text, size_t size);
    // Sets the whole of a row (file readers): its first count cells from UTF-8 bytes known to be
    // valid, one after another, with the end of each in those bytes; the others empty. The row's
    // block goes into the slab.
    void setrowutf8(int row, const char* text, const uint32_t* ends, size_t count, Tcellslab& slab);
    // The background of a row's colour cell.
    uint32_t rowswatch(int row) const { return swatches[static_cast<size_t>(row)]; }
    void setrowswatch(int row, uint32_t argb);
    // The type picture shown in a column's header ("g_blue" … "s_blue", empty for none).
    const QString& typepicture(int col) const { return pictures[static_cast<size_t>(col)]; }
    void settypepicture(int col, const QString& name);
    // Sets a column's type picture from its type text; any other text leaves it unchanged.
    void settypepicturefortype(int col, const QString& type);
    // Writes a cell as an edit would: a type cell (row 1) also sets its column's type picture, a
    // colour cell (column 1) its row's colour swatch.
    void writecell(int col, int row, const QString& text);

    // ---- inserting and deleting rows and columns -------------------------------------------
    // Each is one model change; the cells, row colour swatches and column type pictures of the
    // rows or columns behind move along. Positions are grid indexes from 1 (row 0 and column 0
    // never move); counts below 1 change nothing. New rows and columns have empty cells, the
    // swatch black and no type picture; the callers give them their attributes.
    // Inserts n rows before row pos (1 <= pos <= rowcount(); rowcount() appends).
    void insertrows(int pos, int n);
    // Deletes rows pos .. pos + n - 1 (clipped to the grid).
    void deleterows(int pos, int n);
    // Inserts n columns before column pos (1 <= pos <= colcount(); colcount() appends).
    void insertcols(int pos, int n);
    // Deletes columns pos .. pos + n - 1 (clipped to the grid).
    void deletecols(int pos, int n);
    // Deletes every row r (from 1) with marked[r] != 0 (entries beyond the vector count as not
    // marked), in one pass over the grid; the remaining rows keep their order.
    void deletemarkedrows(const std::vector<char>& marked);
    // Deletes every column c (from 1) with marked[c] != 0, likewise.
    void deletemarkedcols(const std::vector<char>& marked);

    // Grid changes between beginupdate and endupdate are announced to views once, at the end.
    void beginupdate();
    void endupdate();

    // Whether the attribute rows 1-2 and the attribute columns 1-3 are shown.
    bool columnattributesshown() const { return showcolattributes; }
    bool rowattributesshown() const { return showrowattributes; }
    void setcolumnattributesshown(bool shown);
    void setrowattributesshown(bool shown);

    Tselection selection;
    // The focused cell (column, row).
    int focuscol = 1, focusrow = 1;

    // ---- the empty document and repair ---------------------------------------------------
    // Exchanges the cells, row colours, type pictures, selection, focus and shown attribute rows
    // and columns with those of other, in one model reset; the undo list, the changed mark and
    // the caption stay. Used to take over a document that a file reader filled.
    void swapcontent(Tdocument& other);
    // Takes over rows (each of cols cells) as the whole grid in one model reset; rows is emptied.
    // Row colours become black and type pictures empty (fixgrid and the caller set them), the
    // selection and focus their defaults. Used by readers that build the rows themselves instead
    // of writing cells one by one.
    void takerows(std::vector<Tcellrow>& rows, int cols);
    void initializeGrid();
    void fixgrid();
    // A copy of the whole grid, and its replacement in one model reset (selection, focus and the
    // shown attributes stay).
    Tsheet sheet() const;
    void setsheet(Tsheet&& s);

    // ---- data access ---------------------------------------------------------------------
    bool getarray(TmyarrayP& arr, bool acceptempty);
    bool getcolumns(TcolumnsP& columns);
    static void getgroups_ascolumns(const TcolumnsP& srcols, TcolumnsP& destcols);
    void boundgrid(int& maxrow, int& maxcol) const;
    int boundselected(int& toprow, int& botrow, int& leftcol, int& rightcol) const;
    static void changecommas(QString& s);
    static QString validsymbol(const QString& s);
    // The text a new grid holds in attribute cell (col, row): colour "Black", symbol "Dot" and the
    // row number as name in a data row's columns 1..3; type "-" and the column letter as name in
    // rows 1..2 of a data column (no name from column 30 on, past the lettered ones); empty
    // elsewhere.
    static QString resetcell(int col, int row);
    // A normalised cell text that reads as a number.
    static bool isnumber(const QString& normalised, double& value);
    // Reads a raw cell text as a number: 0 a number, 1 missing ("?" or empty), 2 not a number.
    static int readcelltext(const QString& raw, double& value);
    // The same for a cell of the grid.
    int readcell(int col, int row, double& value) const;

    // ---- undo ----------------------------------------------------------------------------
    bool doundo = true;
    bool first = true;
    bool dirtyflag = false;
    std::vector<undostateP> undostatelist;
    int32_t undopt = 0;
    // The window caption saved with each undo entry and restored by undo and redo.
    QString caption() const { return formcaption; }
    void setcaption(const QString& text);
    void undosave(bool bound);
    void undo();
    void redo();
    static void dispose_undostate(undostateP& undostate) { undostate.reset(); }
    // Writes a cell the user edited and records it as a single-cell undo entry.
    void editcell(int col, int row, const QString& text);
    // A cell that a running script writes: the document is marked changed at once, and the cells
    // written since the last undo step become a step of their own when recordrunwrites is called
    // (the run ends, its document is to be replaced) or before anything else changes the grid or
    // an Undo or Redo is taken, so that no later step is recorded over them.
    void runwrite(int col, int row, const QString& text);
    void recordrunwrites();
    // First visible row and column of the grid's view; the main window provides them.
    std::function<void(int& row, int& col)> scrollposition;
    // The widths of the grid's columns (entry c for column c), which snapshots record and give
    // back (columnwidthsrequested); the main window provides them.
    std::function<std::vector<int32_t>()> columnwidths;
    // The file that the document on screen came from (the main window's PathName), which every
    // entry records; the main window provides it.
    std::function<QString()> documentpath;
    // The file that the document on screen came from: the one recorded with the entry that undo or
    // redo brought back, else the one of the last recorded change or of the last marksaved.
    const QString& shownpath() const { return shownfile; }
    // The document on screen is what the file at path now holds (after it was opened or saved):
    // clears dirtyflag. Undo and redo to another state mark the document changed.
    void marksaved(const QString& path);

    // Row symbol names, in order.
    static const QStringList& symbolnames();
    static const QStringList& columntypes();

    // ---- Qt model ------------------------------------------------------------------------
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void captionchanged(const QString& caption);
    void scrollrequested(int row, int col);
    // A snapshot gives back the column widths it recorded (entry c for column c, -1 for none), where
    // it changes the number of columns.
    void columnwidthsrequested(const std::vector<int32_t>& widths);
    void attributesvisibilitychanged();

private:
    void readrowattributes(int firstrow, int numrows, TStringList& names, TStringList& symbols,
                           TarrayCol& colors) const;
    bool codegroups(int col, int firstrow, int numrows, TStringList& names, TarrayI& nums, int32_t& count) const;
    bool readnumber(int col, int row, double& value) const;
    bool blockselected(int col, int row) const;
    bool columnruleselected(int col) const;
    void restoresnapshot(const undostateT& s);
    void restorecell(int col, int row, const QString& text);
    // Writes a single-cell entry's text under the cell rules, and the type picture it recorded.
    void restoreentrycell(const undostateT& e);
    // Undo and redo brought back entry undopt.
    void restored();
    void setdimensions(const undostateT& s);
    void appendundo(undostateP entry);
    // Gives the snapshot of the state on screen the column widths shown, before columns move.
    void keepcolumnwidths();
    void changed(int col, int row);
    // Records what a running script wrote before another change (see runwrite).
    void beforechange() {
        if (runpending && !runwriting)
            recordrunwrites();
    }
    bool runpending = false, runwriting = false;

    // Packs the rows that edits unpacked (see Tcellrow).
    void packrows();

    std::vector<Tcellrow> cells;    // [row]
    std::vector<uint32_t> swatches; // per row
    std::vector<QString> pictures;  // per column
    int ncols = 0;
    int updatedepth = 0;
    bool updatedirty = false;
    bool showcolattributes = false, showrowattributes = false;
    QString formcaption;
    // The entry whose state the file last opened or saved holds (-1 for none), whether the grid
    // holds the state of entry undopt (false after a change too large to record), and the file the
    // document on screen came from.
    int32_t savedpt = -1;
    bool recorded = false;
    QString shownfile;
};
