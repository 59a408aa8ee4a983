// Thin-plate-spline deformation grids: the spline that carries the source landmarks onto the
// target landmarks maps a regular grid over a rectangle of the source plane; each grid cell is
// added as a quadrilateral Polygon, optionally coloured by its local area change.
#pragma once

#include "graphics/graphmodel.h"
#include "numlib/thinplate.h"
#include "numlib/types.h"

// Landmarks xs, ys (source) and xt, yt (target) from index 1, n of each; the grid has g x g nodes
// over xmin..xmax by ymin..ymax (read only) and adds (g - 1)^2 cells, outer loop across, inner
// loop up. With strain each cell's fillValue is the area change (Jacobian determinant) at its
// centre and the graph's colour scale spans the values at all nodes; without it the colour scale
// is switched off. A singular system (shown by gaussj) or g < 2 adds nothing.
void addtpsgrid(grcontext* grc, const TarrayD& xs, const TarrayD& ys, const TarrayD& xt, const TarrayD& yt, int n,
                bool strain, double& xmin, double& ymin, double& xmax, double& ymax, int g);

// The same grid from a spline already solved (the landmarks are its source landmarks).
void addtpsgrid(grcontext* grc, const Tthinplate& spline, bool strain, double xmin, double ymin, double xmax,
                double ymax, int g);
