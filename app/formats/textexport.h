// The grid as plain text (columns padded with blanks, UTF-16 with a byte-order mark, CR LF) and as
// an RTF table (from the column names and row names on).
#pragma once

#include <vector>

class QIODevice;
class Tdocument;

// Every row from row 0 and every column from column 0; each column as wide as its longest text
// plus one, each cell padded with blanks to that width. A cell with line breaks goes on over
// further lines, the other cells of its row being blank there. False when out refused the data.
bool writetextgrid(QIODevice& out, const Tdocument& grid);

// An RTF table of rows 2 to the last and columns 3 to the last. widths holds each grid column's
// width in pixels (by column index; missing ones count 80). False when out refused the data.
bool writertftable(QIODevice& out, const Tdocument& grid, const std::vector<int>& widths);
