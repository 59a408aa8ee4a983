// Writing computed results back into the main grid: the cells of a selected block, and the frame of
// every command or window that changes the document (one grid update, the changed mark, one undo
// snapshot).
#pragma once

#include <functional>

#include <QString>

#include "numlib/records.h"

class Tdocument;

// Fills the missing cells of the selected block with column means; false after the message "No
// valid data in column " + name (and with arr released) when one of columns 1..ncols holds no
// value at all.
bool imputecolumns(TmyarrayP& arr, int ncols);

// A number typed into a field of a transform window: blank for "" or "-", number (value set) for a
// number in the current format once trimmed, invalid after the message "Invalid numerical value".
enum class Ttyped { blank, number, invalid };
Ttyped readtyped(const QString& text, double& value);

// Which entries of a value matrix are written, and how.
struct Tblockwrite {
    int rows = 0;                        // rows 1..rows of the values
    int firstcolumn = 1, lastcolumn = 0; // value columns written (their places from datacolnums)
    int digits = 15, expdigits = 0;      // general format
    int coloffset = 0;                   // added to every grid column
    // With skipmissing a MISSING entry leaves its cell alone and a NaN entry writes "?".
    bool skipmissing = false;
};

// Writes values[i][j] into the cell that entry (i, j) of the selection place was read from: row
// place.firstrow + i − 1, column place.datacolnums[j] + coloffset. Rows beyond place.numrows go on
// downward. Cells that no longer lie inside the grid are skipped.
void writeblock(Tdocument& doc, const Tmyarray& place, const TarrayDD& values, const Tblockwrite& how);

// Runs write inside one grid update, then marks the document changed and records an undo snapshot
// of the bounded grid. With pauseundo, undo recording is off while writing and on afterwards,
// whatever it was before.
void writeback(Tdocument& doc, const std::function<void()>& write, bool pauseundo = false);
