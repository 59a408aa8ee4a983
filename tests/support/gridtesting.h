// Small helpers for tests of the main grid and the document.
#pragma once

#include "app/document.h"
#include "app/maingrid.h"

// The number of whole-grid snapshots in the undo list.
inline int wholegridsnapshots(const Tdocument& doc) {
    int n = 0;
    for (const auto& e : doc.undostatelist)
        n += e->wholegrid;
    return n;
}

// Selects the cell range (left, top) to (right, bottom) in the grid as a mouse drag would.
inline void selectcells(TmainGrid* grid, int left, int top, int right, int bottom) {
    grid->setselectionmode(TselectionMode::CellRange);
    grid->selectrange(left, top, right, bottom);
}
