// The 2D kernel density of a point pattern on a regular grid of nodes over a square.
#pragma once

#include <functional>

#include "analyses/spatial/pointpattern.h"
#include "numlib/types.h"

enum class Tdensitykernel { Gaussian, Paraboloid, Triangular, Uniform };

// The gridding square: centred on the centre of the points' bounding rectangle, side 1.05 times
// the larger of its width and height.
Tpointrect densitysquare(const TarrayD& x, const TarrayD& y, int n);

// The density at every node into grid[1..rows][1..columns] (sized by the caller; row 1 is the top):
// the node of (row, column) lies at x = minx + (maxx - minx)(column - 1)/(columns - 1),
// y = miny + (maxy - miny)(rows - row)/(rows - 1); its value is the sum over the points of the
// kernel's term of the squared distance q, divided by pi r^2 (not by the number of points):
// Gaussian exp(-q / 2r^2); paraboloid 1.5(1 - q/r^2), triangular 2(1 - sqrt(q/r^2)) and uniform 1,
// each for q < r^2 only. Rows go in parallel. Before each row that is a multiple of 20 the
// progress value trunc(row * 100 / rows) is reported (from the calling thread). Returns false when
// cancelled.
bool kerneldens(const TarrayD& x, const TarrayD& y, int n, const Tpointrect& square, double radius,
                Tdensitykernel kernel, int rows, int columns, TarrayDD& grid,
                const std::function<void(int percent)>& progress = {}, const std::function<bool()>& cancelled = {});
