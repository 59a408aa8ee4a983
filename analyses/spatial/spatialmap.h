// The colour map of a grid over a square, shared by the gridding and kernel density windows.
#pragma once

#include "graphics/graphmodel.h"
#include "numlib/types.h"

// Draws grid[1..rows][1..columns] (row 1 at the top) over (x1, y1)-(x2, y2) as an interpolated
// colour map in layer 0, with the colour scale from the smallest to the largest cell. With crop
// the cells whose centre lies outside the convex polygon (hullx, hully) are drawn white; with
// contours, 10 contour lines of the whole grid (restricted to the polygon when cropping), black
// under colour scheme 0 and blue under the others.
void addgridmap(grcontext* grc, const TarrayDD& grid, bool crop, bool contours, const TarrayD& hullx,
                const TarrayD& hully, double x1, double y1, double x2, double y2);
