// Removal of uninformative rows and columns from the data area, without any window: the counts of
// one row or column, the four rules, and the removal of all columns and then all rows that meet a
// ticked rule.
#pragma once

#include <vector>

#include "app/document.h"

// Which kinds of rows or of columns are removed.
struct Tremovalrules {
    bool allzero = false, allmissing = false, singleton = false, constant = false;
    bool any() const { return allzero || allmissing || singleton || constant; }
};

// The counts of the non-empty cells of one row or column. A cell is "?" (missing), a number in the
// system's format, in the column scan one of the letters C, A, G, T (either case; read as 1 to 4),
// or else a text value. Empty cells count for nothing.
struct Tlinecounts {
    int nonempty = 0;
    int nonzero = 0;      // numbers other than 0, letter codes and text values
    int present = 0;      // all but "?"
    int numeric = 0;      // numbers and letter codes
    bool constant = true; // all numeric cells hold the same value (true without any)
    double first = 0;

    void add(const QString& text, bool lettercodes);
    // Whether a ticked rule holds (a line without non-empty cells never is uninformative).
    bool uninformative(const Tremovalrules& rules) const;
};

// The data columns (grid column 4 on) to delete: marked[c] for grid column c. Columns typed
// "Group" and columns without a non-empty data cell are kept.
std::vector<char> uninformativecolumns(const Tdocument& doc, const Tremovalrules& rules);
// The data rows (grid row 3 on) to delete, read over grid columns 4 on without letter codes.
std::vector<char> uninformativerows(const Tdocument& doc, const Tremovalrules& rules);

// Deletes the uninformative columns and then, judged on the remaining columns, the uninformative
// rows, each kind in one pass.
void removeuninformative(Tdocument& doc, const Tremovalrules& rows, const Tremovalrules& columns);
