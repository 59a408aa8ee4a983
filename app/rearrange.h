// The Edit menu's rearranging commands without any window: each reshapes or sorts a whole grid
// (Tsheet) in place. Grid rows and columns are indexed as in the document: data start at column 4,
// row 3; column 3 holds the row names, row 2 the column names.
#pragma once

#include <cstdint>

#include <QString>

#include "app/document.h"
#include "numlib/records.h"

// What a command did: changed the grid, did nothing, refused a grid beyond the size limit (the size
// it would have needed in rows and cols), or refused with a message.
struct Trearranged {
    enum Kind { changed, nothing, toolarge, error };
    Kind kind = nothing;
    int64_t rows = 0, cols = 0;
    QString message;
};

// Whether a grid of rows x cols stays within what the program holds (the file readers' limits).
bool gridfits(int64_t rows, int64_t cols);
// Whether a grid of rows x cols whose data reach up to column datacols - 1 stays within the file
// readers' limits (gridlimits): its rows and columns, and the data cells alone (rows from 3,
// columns from 4), so that a document read from a file can grow as far as such a file could be.
bool datagridfits(int64_t rows, int64_t cols, int64_t datacols);

// The last row (from 3) and column (from 4) with a non-empty data cell, 0 when none.
void sheetbounds(const Tsheet& s, int& maxrow, int& maxcol);

// Transpose: data, row names and column names swap places; one empty row and column follow.
Trearranged transposesheet(Tsheet& s);
// Grouped columns to multivar: every g consecutive data columns become one row.
Trearranged groupcolumns(Tsheet& s, int64_t g);
// Grouped rows to multivar: every g consecutive data rows become one row.
Trearranged grouprows(Tsheet& s, int64_t g);
// Observations to contingency table from the two data columns of a selection.
Trearranged contingencytable(Tsheet& s, const Tmyarray& a);
// Stack grouped rows into columns: the rows of each group of the selection's first group column
// go into a block of columns of their own.
Trearranged stackgroups(Tsheet& s, const Tmyarray& a);
// Value pairs to matrix: counts of the pairs (column 4, column 5) over the data rows.
Trearranged valuepairs(Tsheet& s);
// Sorts all rows from 3 by the texts of column keycol (whole rows move, column 0 stays); equal
// keys keep their order, empty keys go last in both directions.
void sortsheet(Tsheet& s, int keycol, bool descending);
