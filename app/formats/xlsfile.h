// Excel 97-2003 workbooks: the first worksheet read into the grid (with freexl) from a chosen start
// cell, and the grid written from a start cell as a workbook of one sheet (platform/xlswriter).
#pragma once

#include <QString>

#include "app/formats/staging.h"

class QIODevice;

// Reads the first worksheet of FileName into grid, its cell (0, 0) going to the start cell of
// layout. The grid grows to hold the sheet (new rows and columns get the attributes of a reset
// grid, new columns named by their number c - 3); cells the sheet leaves empty stay as they are.
// Numbers become texts with 15 significant digits and the system's decimal separator, texts stay
// as they are, dates and times come as freexl gives them ("2024-01-31", "12:30:00"). A file that
// is no readable workbook, or a sheet beyond the grid limits, ends in a Tfileerror.
// The sheet is read in a process of its own, so that a damaged file cannot harm the program
// through the library: when that process fails, the file counts as unreadable.
void readxls(Tdocument& grid, const QString& FileName, const Timportlayout& layout);
// Called in the reading process before it reads (tests make that process fail).
extern void (*xlsreadinghook)();

// Writes the grid from the start cell to its last row and column as a workbook; a cell text that
// reads as a number (with the system's decimal separator) is written as a number, any other text
// as a string. False, with error set, when the grid is beyond the format's 65 536 rows and 256
// columns (nothing written); false with error empty when out refused the data.
bool writexls(QIODevice& out, const Tdocument& grid, const Timportlayout& start, QString& error);
