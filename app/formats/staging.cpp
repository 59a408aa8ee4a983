#include "app/formats/staging.h"

#include <algorithm>

void checkgridsize(int64_t rows, int64_t cols) {
    if (rows > MAXGRIDROWS || cols > MAXGRIDCOLS || rows * cols > MAXGRIDCELLS)
        throw Tfileerror(QStringLiteral("The file is too large to open: %1 rows and %2 columns").arg(rows).arg(cols));
}

void setstagedgridsize(Tdocument& grid, int64_t rows, int64_t cols) {
    checkgridsize(rows, cols);
    // Columns first, so that the rows are made at their final width.
    grid.setcolcount(static_cast<int>(cols));
    grid.setrowcount(static_cast<int>(rows));
}
