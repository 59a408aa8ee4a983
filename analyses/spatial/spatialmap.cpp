/*
 * Turns a grid of values into a colour map with optional contour lines and cropping to a polygon.
 * The value range and the contours come from the full grid, while cropping touches only a copy
 * used for the image.
 */
#include "analyses/spatial/spatialmap.h"

#include <algorithm>

#include "graphics/graphcontours.h"
#include "graphics/graphmatrix.h"
#include "numlib/geometry.h"

void addgridmap(grcontext* grc, const TarrayDD& grid, bool crop, bool contours, const TarrayD& hullx,
                const TarrayD& hully, double x1, double y1, double x2, double y2) {
    const int rows = static_cast<int>(grid.size()) - 1, columns = static_cast<int>(grid[0].size()) - 1;
    // Starting from the first cell requires at least one row and one column; the width is taken
    // from row 0, which must therefore be as long as the others.
    double lo = grid[1][1], hi = lo;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c) {
            lo = std::min(lo, grid[static_cast<size_t>(r)][static_cast<size_t>(c)]);
            hi = std::max(hi, grid[static_cast<size_t>(r)][static_cast<size_t>(c)]);
        }
    TarrayDD image = grid;
    if (crop)
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= columns; ++c) {
                // Centre of the cell: with x1 = 0, x2 = 8 and 4 columns, column 1 gives 1. Rows
                // count from the top, so y uses rows - r.
                const double cx = x1 + (x2 - x1) * (c - 0.5) / columns;
                const double cy = y1 + (y2 - y1) * (rows - r + 0.5) / rows;
                if (!insidepolygon(hullx, hully, cx, cy))
                    image[static_cast<size_t>(r)][static_cast<size_t>(c)] = MISSING;
            }
    if (contours)
        addcontours(grc, grid, crop, hullx, hully, 10, x1, y1, x2, y2, MISSING, MISSING,
                    grc->colorscheme == 0 ? 0xFF000000 : 0xFF0000FF);
    addmatrix(grc, image, 0, 0, true, x1, y1, x2, y2);
    grc->colorscale = true;
    grc->colorscalemin = lo;
    grc->colorscalemax = hi;
}
