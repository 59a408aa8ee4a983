// Thin-plate-spline deformation grids: the spline that carries the source landmarks onto the
// target landmarks maps a regular grid over a rectangle of the source plane; each grid cell is
// added as a quadrilateral Polygon, optionally coloured by its local area change.
#pragma once

#include "graphics/graphmodel.h"
#include "numlib/types.h"

// Landmarks xs, ys (source) and xt, yt (target) from index 1, n of each; the grid has g x g nodes
// over xmin..xmax by ymin..ymax (read only) and adds (g - 1)^2 cells, outer loop across, inner
// loop up. With strain each cell's fillValue is the area change (Jacobian determinant) at its
// centre and the graph's colour scale spans the values at all nodes; without it the colour scale
// is switched off. A singular system (shown by gaussj) or g < 2 adds nothing.
void addtpsgrid(grcontext* grc, const TarrayD& xs, const TarrayD& ys, const TarrayD& xt, const TarrayD& yt, int n,
                bool strain, double& xmin, double& ymin, double& xmax, double& ymax, int g);

// The spline itself: the kernel weights (w[p][1], w[p][2], p = 1..n) and the affine parts
// (cx, axx, axy) and (cy, ayx, ayy) as gaussj leaves them in the right-hand side B (rows
// 1..n + 3). False (after gaussj's message) when the system is singular.
bool tpsweights(const TarrayD& xs, const TarrayD& ys, const TarrayD& xt, const TarrayD& yt, int n, TarrayDD& B);
