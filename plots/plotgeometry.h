// The geometry of the polar, ternary, mosaic and radar plots, without widgets: polar and ternary
// coordinates, the merging of coincident ternary points, the ternary radial spline and density
// grids, the tiles of a mosaic and the vertices and rings of a radar chart. Arrays are used from
// index 1 unless said otherwise; MISSING marks a missing value.
#pragma once

#include <vector>

#include "numlib/types.h"

// Polar plot: the point of an angle in degrees and a signed radius, anticlockwise from east, or
// clockwise from north with the geographical convention.
void polarpoint(double angle, double radius, bool geographic, double& x, double& y);

// Ternary plot: the point of the components a (top corner), b (bottom left) and c (bottom right).
// False, with x and y untouched, when a component is missing or a + b + c is 0 (no coordinates).
bool ternarypoint(double a, double b, double c, double& x, double& y);

// The ternary grids: 69 rows from the top edge (y = sqrt(3)/2) to the bottom (y = 0) by 80 columns
// from x = 0 to 1; grid[1..69][1..80].
inline constexpr int TERNARYROWS = 69, TERNARYCOLS = 80;
double ternarygridx(int column);
double ternarygridy(int row);

// Points of the gridded map: the distinct positions in the order of their first appearance, each
// with the mean of the values of the points at exactly that position; zmin and zmax of all values.
struct Tternarypoints {
    int n = 0;
    TarrayD x, y, z; // 1..n
    double zmin = 0, zmax = 0;
};
// Merges the m points x, y, z [1..m] (all present).
Tternarypoints mergeternarypoints(const TarrayD& x, const TarrayD& y, const TarrayD& z, int m);

// The spline with the radial basis r and a linear trend through the n points, evaluated on
// grid[1..rows][1..cols] (sized by the caller) at the ternary grid nodes; 0 outside the triangle
// widened by 0.03. The dense system of order n + 3 is solved by gaussj: when it reports a singular
// or ill-conditioned matrix err is set (after its message) and the grid is left as it was.
void gridspline(TarrayDD& grid, const TarrayD& x, const TarrayD& y, const TarrayD& z, int n, int rows, int cols,
                int& err);

// The Gaussian kernel density (bandwidth 0.08, divided by pi h^2, not by the number of points) of
// the n points on the 69 x 80 ternary grid.
TarrayDD tridensity(const TarrayD& x, const TarrayD& y, int n);

// Mosaic plot. A tile of level `level` (1-based row or group of the tiling column), its count and
// rectangle in percent units; labelled marks the first strip's tiles, whose level name is written.
struct Tmosaictile {
    int level = 0, strip = 0;
    double count = 0;
    double left = 0, top = 0, right = 0, bottom = 0;
    bool drawn = false; // drawn at all (hidden zero tiles keep their place)
    bool labelled = false;
};
// A label: kind 0 a strip name (plain text, layer 1), 1 a tile level name (rotated, layer 2),
// 2 a band name (rotated, layer 1); index is the 1-based strip, level or band.
struct Tmosaiclabel {
    int kind = 0, index = 0;
    double x = 0, y = 0;
};
struct Tmosaic {
    double total = 0;
    std::vector<Tmosaictile> tiles;
    std::vector<Tmosaiclabel> labels;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};
// The cells of a table: count[i][j][k] over the levels of the band, strip and tile columns (all
// 1-based; a two-way table has one band); present tells whether a row gives that combination.
struct Tmosaictable {
    int bands = 1, strips = 0, levels = 0;
    std::vector<std::vector<std::vector<double>>> count;
    std::vector<std::vector<std::vector<char>>> present;
    Tmosaictable(int a, int s, int c);
};
// The two-way layout (table mode: strips are columns, levels rows; group mode: levels are groups
// of group column 1, strips of column 2) and the three-way layout (bands of group column 1). A
// combination without a row has no tile, but keeps its gap. A zero grand total gives labels only;
// a strip or band summing to 0 has width or height 0.
Tmosaic mosaictwoway(const Tmosaictable& t, double gap, bool hidezero, bool tablemode);
Tmosaic mosaicthreeway(const Tmosaictable& t, double gap, bool hidezero);

// Radar chart of the block arr[1..M][1..N]: S spokes at theta[1..S], P polygons with vertices
// px[p][b - 1], py[p][b - 1] (p from 1), vmax the largest present value (when there is none, or it
// is not above 0, the largest absolute value, or 1), and the rings with their radii.
struct Tradar {
    int S = 0, P = 0;
    double vmax = 1;
    TarrayD theta;
    std::vector<std::vector<double>> px, py;
    std::vector<double> rings;
};
// fine: about 9 rings wanted, otherwise about 5; rings only while below 1.15 vmax.
Tradar radargeometry(const TarrayDD& arr, int M, int N, bool fine);
