// Point pattern statistics of x/y points (1-based arrays, points 1..n): nearest neighbours with
// edge corrections, Ripley's K with the isotropic edge correction, the pair-distance distribution
// (correlation length), the edge lengths of the minimal spanning tree, and the Monte Carlo runs of
// random patterns in the study rectangle that these compare with.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "numlib/types.h"

class Tran1stream;

struct Tpointrect {
    double minx = 0, maxx = 0, miny = 0, maxy = 0;
    double width() const { return maxx - minx; }
    double height() const { return maxy - miny; }
};

// The bounding rectangle of the points.
Tpointrect boundingrect(const TarrayD& x, const TarrayD& y, int n);
// The bounding rectangle enlarged about its centre by the factor 1.001 in each direction: no point
// lies on its edge.
Tpointrect studyrectangle(const Tpointrect& bounds);

// ---------------------------------------------------------------------------------------------
// Nearest neighbours

// Area of the convex hull of the points (gift wrapping from the lowest point, then the shoelace
// formula). Of several points in one direction from a hull vertex the farthest becomes the next
// vertex, so no corner is cut; points at the current vertex are passed over.
double convexarea(const TarrayD& x, const TarrayD& y, int n);

enum class Tnnarea { Convexhull, Rectangle };
enum class Tnnedge { None, Wraparound, Donnelly };

struct Tneighbours {
    bool zeroarea = false; // the chosen area is 0: nothing below is set
    double area = 0, width = 0, height = 0;
    double delta = 0; // expected mean distance
    double se = 0;    // its standard error
    double dmean = 0, R = 0, Z = 0, p = 1;
    TarrayD dists;      // 1..n: distance to the nearest neighbour
    TarrayD directions; // 1..n: direction from the neighbour, degrees in [0, 180]
};

// Nearest neighbour of every point (the first of equally near ones; wrap-around takes the bounding
// rectangle as a torus) and the Clark-Evans test with the chosen area and edge correction.
Tneighbours nearestneighbours(const TarrayD& x, const TarrayD& y, int n, Tnnarea area, Tnnedge edge);

// ---------------------------------------------------------------------------------------------
// Ripley's K, correlation length, spanning tree

// Ripley's K of the points in the rectangle r at the distances d[1..bins] into K[1..bins] (sized
// by the caller): K(d) = area / n^2 * sum over ordered pairs i != j with r_ij < d of w_ij, w_ij the
// isotropic edge correction of the circle through j about i. Pairs at d[bins] or farther never
// count. O(n^2) time, O(n + bins) memory.
void computeripley(const TarrayD& x, const TarrayD& y, TarrayD& K, const TarrayD& d, int bins, int n, double area,
                   const Tpointrect& r);

// The pair distances of the points in bins classes up to dmax = half the diagonal of the bounding
// rectangle (width rangex, height rangey): counts[1..bins] and centres[1..bins] (sized by the
// caller). Returns the mean pair distance; pairs at dmax or farther count only in the mean.
double computecorr(const TarrayD& x, const TarrayD& y, int n, int bins, double rangex, double rangey, TarrayD& counts,
                   TarrayD& centres);

// The n - 1 edge lengths of a minimal spanning tree of the points (Prim's algorithm, O(n^2) time,
// O(n) memory). Every minimal spanning tree has the same multiset of edge lengths.
std::vector<double> mstlengths(const TarrayD& x, const TarrayD& y, int n);
// The tree's edge lengths in bins classes up to dmax = one eighth of the diagonal of the bounding
// rectangle: counts and centres as computecorr. Returns the mean edge length.
double computemst(const TarrayD& x, const TarrayD& y, int n, int bins, double rangex, double rangey, TarrayD& counts,
                  TarrayD& centres);

// ---------------------------------------------------------------------------------------------
// Monte Carlo runs

using Tpatternprogress = std::function<void(int percent)>;
using Tpatterncancel = std::function<bool()>;

// runs random patterns of n points in the rectangle r: for each run and point, x from one deviate
// of gen and then y from the next (all of a run's deviates before the next run's). body(run, x, y)
// is called once per run 1..runs with x[1..n], y[1..n]; runs go in parallel once their deviates
// are drawn, so body must only write what belongs to its run. Every 10th run the progress value
// trunc(run * 100 / runs) is reported (from the calling thread, before the run). Returns false when
// cancelled (then not every run was made). An exception in body (lack of memory) ends the runs and
// is raised on the calling thread.
bool simulatepatterns(int n, int runs, const Tpointrect& r, Tran1stream& gen,
                      const std::function<void(int run, const TarrayD& x, const TarrayD& y)>& body,
                      const Tpatternprogress& progress, const Tpatterncancel& cancelled);

// Per class i = 1..bins of table rows 1..runs (row[i]): the values sorted ascending, lo[i] := the
// lowrank-th and hi[i] := the highrank-th (1-based) and, when mean is not null, (*mean)[i] := their
// mean. lo, hi and mean are sized by the caller.
void envelopes(const std::vector<TarrayD>& table, int runs, int bins, int lowrank, int highrank, TarrayD& lo,
               TarrayD& hi, TarrayD* mean);
// (1 + the number of runs m[1..runs] with |m - expected| >= |observed - expected|) / (runs + 1).
double montecarlop(const TarrayD& m, int runs, double observed, double expected);
