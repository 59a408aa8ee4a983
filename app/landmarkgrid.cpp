/*
 * Puts computed values back, as formatted text, into the cells their selection came from; a
 * position in row or column 0, or at or past the grid's count, is skipped and the rest is still
 * written.
 */
#include "app/landmarkgrid.h"

#include "app/document.h"
#include "platform/numberformat.h"

void writelandmarks(Tdocument& doc, const Tmyarray& a, int ncols, int digits, int expdigits, int coloffset) {
    for (int i = 1; i <= a.numrows; ++i) {
        const int row = a.firstrow + i - 1;
        if (row < 1 || row >= doc.rowcount())
            continue;
        for (int j = 1; j <= ncols; ++j) {
            const int col = a.datacolnums[static_cast<size_t>(j)] + coloffset;
            if (col < 1 || col >= doc.colcount())
                continue;
            doc.setcell(col, row, formatg(a.arr[static_cast<size_t>(i)][static_cast<size_t>(j)], digits, expdigits));
        }
    }
}
