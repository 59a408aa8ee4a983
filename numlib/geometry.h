// Plane geometry: convex hull by gift wrapping and the point-in-convex-polygon test.
#pragma once

#include "numlib/types.h"

// Convex hull of the points (x[i], y[i]), i = 1..highest index, as a counter-clockwise vertex
// list in hx, hy (indices 1..m, length m + 1) starting at the first lowest point. Points with a
// missing coordinate and repeats of earlier points are ignored; collinear points on a hull edge
// can become vertices. Without any complete point the hull is empty (length 1).
void convexhull(const TarrayD& x, const TarrayD& y, TarrayD& hx, TarrayD& hy);

// True when (px, py) lies inside the convex counter-clockwise polygon (x, y) or on its boundary;
// a polygon without vertices gives true.
bool insidepolygon(const TarrayD& x, const TarrayD& y, double px, double py);
