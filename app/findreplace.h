// Find, Find previous, Replace and Fill over the document's cells, without any window: cell
// matching, the search order with its wrap-around, and the cells a selection covers.
#pragma once

#include <QString>

#include "app/document.h"

// The options of the find and replace dialogs.
struct Tfindoptions {
    bool casesensitive = false;
    bool wholeword = false;
};

// Upper-cases the ASCII letters a-z only.
QString asciiupper(const QString& s);

// Whether cell text s matches the search text f: "empty" in any letter case matches an empty
// cell; "whole word" asks for the whole text; otherwise f occurs in s. An empty f matches nothing.
bool findmatches(const QString& s, const QString& f, const Tfindoptions& options);

// The search area: columns firstcol .. lastcol, rows firstrow .. lastrow (grid indexes), read
// column by column, each column from top to bottom.
struct Tsearcharea {
    int firstcol = FIXEDCOLS, firstrow = FIXEDROWS, lastcol = 0, lastrow = 0;
    bool empty() const { return lastcol < firstcol || lastrow < firstrow; }
    bool contains(int col, int row) const {
        return col >= firstcol && col <= lastcol && row >= firstrow && row <= lastrow;
    }
    // Moves (col, row) one cell on in the search order (down the column, then the next column
    // from the top, after the last column the first one), or one cell back when backward.
    void step(int& col, int& row, bool backward) const;
};

// The search area of the document: from column 1 while the row attributes are shown (else 4) and
// from row 1 while the column attributes are shown (else 3), to the last column and row.
Tsearcharea searcharea(const Tdocument& doc);

// Searches from (col, row) in the area's order (or backward) for a cell matching f. A start
// outside the area restarts at its first cell. On a match gives true with (col, row) the matching
// cell; after a full pass without one, or on an empty area, false with (col, row) unchanged.
bool findcell(const Tdocument& doc, const Tsearcharea& area, const QString& f, const Tfindoptions& options, int& col,
              int& row, bool backward);

// The cells that Replace and Fill write for a selection: the rows of its range and, in the
// whole-columns mode, the marked columns, else the columns of its range. Row 0 and column 0 (the
// stored column letters and row numbers) are never covered; whole-row and whole-column selections
// cover only the data cells when dataonly is set.
class Tselectedcells {
public:
    Tselectedcells(const Tdocument& doc, const Tselection& selection, bool dataonly);
    int left = 1, top = 1, right = 0, bottom = 0;
    bool column(int col) const;

private:
    Tselection sel;
};

// Replaces f by t in the selected cells, column by column, each from the top: "empty" fills the
// empty cells; with whole word a cell equal to f becomes t; otherwise every occurrence of f is
// replaced. Writes in one grid update; gives the number of cells written.
int replacecells(Tdocument& doc, const Tselection& selection, const QString& f, const QString& t,
                 const Tfindoptions& options);

// Writes value into every selected cell (whole-row and whole-column selections: data cells only),
// in one grid update; gives the number of cells written.
int fillcells(Tdocument& doc, const Tselection& selection, const QString& value);
