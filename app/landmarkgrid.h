// Writing landmark results back into the main grid cells they were read from.
#pragma once

#include "app/gridwrite.h"

// Writes a.arr[1..numrows][1..ncols] to the cells the selection was read from (row firstrow + i − 1,
// column datacolnums[j] + coloffset) in the general format with digits significant digits and at
// least expdigits exponent digits. Cells that no longer lie inside the grid are skipped.
inline void writelandmarks(Tdocument& doc, const Tmyarray& a, int ncols, int digits, int expdigits, int coloffset = 0) {
    writeblock(doc, a, a.arr, {a.numrows, 1, ncols, digits, expdigits, coloffset, false});
}
