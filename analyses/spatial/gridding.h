// Gridding of scattered points (x, y, z): a least-squares trend plane is removed from z, the
// residuals are interpolated onto a square grid of nodes by inverse distance weighting or a radial
// basis spline (thin-plate or multiquadric), and the trend is added back. The leave-one-out
// (jackknife) estimate of every point comes with each method. Kriging and the semivariogram are in
// semivariogram.h. Vectors are used from index 1; grids are [1..rows][1..columns], row 1 at the top.
#pragma once

#include <functional>
#include <string>

#include "numlib/types.h"

// The complete points and the trend plane z = b0 + b1 x + b2 y, evaluated about the centroid
// (cx, cy, cz) of the points, through which it passes.
struct Tgridpoints {
    int arrM = 0;
    TarrayD arrx, arry;
    TarrayD arrz;    // residuals from the trend plane
    TarrayD arrzorg; // z as selected
    TarrayI rows;    // the selection row (1-based) each point came from
    double b0 = 0, b1 = 0, b2 = 0;
    double cx = 0, cy = 0, cz = 0;
    double trend(double x, double y) const { return cz + b1 * (x - cx) + b2 * (y - cy); }
};

// Packs the rows where x, y and z are all present and removes the trend plane. Returns true, or
// false with the refusal in message ("At least 4 rows must be selected"), or false with an empty
// message when the normal equations of the plane are singular (the solver has shown its message).
// p is written only on success.
bool griddingprepare(const TarrayD& x, const TarrayD& y, const TarrayD& z, int nrows, Tgridpoints& p,
                     std::string& message);

// The square extent of side 1.05 times the larger spread of x and y, centred on the bounding box.
struct Tgridextent {
    double minx = 0, maxx = 0, miny = 0, maxy = 0;
    // Node (i, j): column j from the left, row i from the top; the outer nodes lie on the edges.
    double nodex(int j, int columns) const { return minx + (maxx - minx) * (j - 1) / (columns - 1); }
    double nodey(int i, int rows) const { return miny + (maxy - miny) * (rows - i) / (rows - 1); }
    // Centres of the cells of the map (rows × columns cells over the extent).
    double cellx(int j, int columns) const { return minx + (maxx - minx) * (j - 0.5) / columns; }
    double celly(int i, int rows) const { return miny + (maxy - miny) * (rows - i + 0.5) / rows; }
};
Tgridextent boundgridding(const Tgridpoints& p);

// Called after every grid row i (1..rows) is filled.
using Tgridprogress = std::function<void(int row)>;

// Inverse distance weighting (weights 1/d) of the NN nearest points at every node; a node on a
// point takes that point's residual; NN = 0 takes the nearest point's residual. 0 <= NN <= arrM.
void movingaverage(const Tgridpoints& p, int NN, TarrayDD& grd, int rows, int columns,
                   const Tgridprogress& progress = {});
// The estimate of point k from the min(NN, arrM - 1) nearest other points.
double movingaverage_jack(const Tgridpoints& p, int NN, int k);

// The interpolating radial basis spline of the residuals with a linear term, in coordinates divided
// by 1000: thin-plate φ(r) = r² ln r, multiquadric φ(r) = r. inv holds the inverse of the whole
// system of order arrM + 3, w the weights w_1..w_n and a0, a1, a2 (1..n + 3).
struct Tsplinesystem {
    bool multiquadric = false;
    int n = 0;
    TarrayDD inv;
    TarrayD w;
};
// Solves the system once; false when the solver reports it singular (after its message).
bool splinesolve(const Tgridpoints& p, bool multiquadric, Tsplinesystem& sys);
// The spline at every node.
void gridspline(const Tgridpoints& p, const Tsplinesystem& sys, TarrayDD& grd, int rows, int columns,
                const Tgridprogress& progress = {});
// The spline of the other points at point k, from the one inverse: the leave-one-out residual is
// w_k / (L⁻¹)_kk (Rippa), so the estimate is r_k - w_k / (L⁻¹)_kk.
double gridspline_jack(const Tgridpoints& p, const Tsplinesystem& sys, int k);

// Adds the trend plane at the node positions.
void addtrend(const Tgridpoints& p, const Tgridextent& e, TarrayDD& grd, int rows, int columns);
