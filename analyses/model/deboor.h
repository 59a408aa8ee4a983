// Cubic smoothing spline (de Boor): the fit under a bound on the weighted residual sum, its
// piecewise-polynomial evaluation, a monotonicity test, leave-one-out search for the smoothing
// factor, and the data preparation and parametric bootstrap of the "Smoothing spline" window.
//
// Arrays are used from index 1. The result matrix a has at least n + 1 rows of at least 5 entries;
// after smooth, a[i][1] is f(x(i)) and a[i][2..4] the first three derivatives at x(i) (i < n).
// The piecewise polynomial coef has rows 1..4 and columns 1..l (l = n - 1 pieces): on piece i the
// spline is coef[1][i] + coef[2][i]·h + coef[3][i]·h²/2 + coef[4][i]·h³/6 with h = x - bp(i).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "numlib/types.h"

// The state the spline routines share: the start of the interval search (any value from 1 on is
// valid; it only shortens the search), the failure flag of smooth, the monotone option of the
// cross-validation, and smooth's work space (grown when needed, never allocated per call).
class Tsplinecore {
public:
    int32_t ilo = 1;
    int32_t err = 0;
    bool monotoneoption = false;

    // Fits x(1..n) (strictly increasing), y, standard errors dy (positive) with the bound s on
    // sum(((y - f)/dy)²); s <= 0 interpolates. Clears err, sets it to 1 when the iteration for the
    // smoothing parameter stalls or runs past 1000 steps (a is then unusable). Returns the weighted
    // sum of the last trial (0 when s <= 0).
    double smooth(const TarrayD& x, const TarrayD& y, const TarrayD& dy, int n, TarrayDD& a, double s);
    // The interval of z(1..L) holding x: pos with flag 0, 1 / -1 before z(1), the last interval /
    // 1 at or after z(L) (flag 0 exactly at z(L)).
    void interv(const TarrayD& z, int L, double x, int& pos, int& flag);
    // The d-th derivative at x of the piecewise polynomial of order k with l pieces.
    double ppvalu(const TarrayD& bp, const TarrayDD& coef, int l, int k, int d, double x);
    // The smoothing factor among 0, 0.025, …, 10 with the smallest root sum of squared leave-one-out
    // prediction errors over points 2..m-1 (ties keep the smaller), or -1 when every candidate fails
    // (stalled fits, not-a-number scores, or non-monotone fits with the monotone option). The
    // candidates are evaluated on up to `threads` threads (0: as many as the machine offers), each
    // with its own work space and search start.
    double crossvalidate(const TarrayD& x, const TarrayD& y, const TarrayD& dy, int m, int threads = 0);

    // Work space of smooth: row i of v at v[8i + 1 .. 8i + 7].
    std::vector<double> v;
};

// The steps of smooth, on the work space of rows 0..n (8 doubles each, column j at 8i + j).
void setupq(const TarrayD& x, const TarrayD& dy, const TarrayD& y, int n, std::vector<double>& v, TarrayDD& a);
// Builds and factors 6(1-p)Q'D²Q + pR and solves with Qy in column 4 of a, u into column 3 and
// Q·u into column 1.
void chol1d(double p, std::vector<double>& v, TarrayDD& a, int n);
// True when the first derivative of the spline keeps one sign.
bool monotone(const TarrayD& bp, const TarrayDD& coef, int l);
// coef[1..4][1..n-1] = the transpose of a[1..n-1][1..4]; coef has at least 5 rows of n entries.
void transposecoef(const TarrayDD& a, int n, TarrayDD& coef);
// An (n + 1) x 5 result matrix and a 5 x (n + 1) coefficient matrix.
TarrayDD makesplinea(int n);
TarrayDD makesplinecoef(int n);

// The data of the window: the rows with x and y present, in row order, and the merged points.
struct Tsplinedata {
    int ncols = 0;
    int npoints = 0;
    TarrayD x, y, dy, dx1, dx2, dy2; // 1..npoints
    int npointsred = 0;
    TarrayD xred, yred, dyred; // 1..npointsred, x ascending, equal x merged by inverse variance
    int ninterp = 0;
    TarrayD interpx;       // 1..ninterp
    std::vector<int> rows; // for point i the position (from 1) of its row in the columns
};
// The selected columns, each from index 1 with MISSING for missing cells (column 4 may have its own
// length). Returns an empty text on success, else the message: "At least two distinct x values
// required", "Standard errors must be positive". The count checks of the window come before.
std::string buildsplinedata(const std::vector<TarrayD>& cols, Tsplinedata& data);

// A fitted spline on the merged points.
struct Tsplinecurve {
    int n = 0;
    TarrayD bp;    // breakpoints 1..n
    TarrayDD a;    // result of smooth
    TarrayDD coef; // 1..4 x 1..n-1
};
// Fits the merged data with s = SF² · npointsred; err as smooth sets it.
int fitspline(Tsplinecore& core, const Tsplinedata& data, double SF, Tsplinecurve& curve);
// The spline at x, searching from core.ilo.
double splinevalue(Tsplinecore& core, const Tsplinecurve& curve, double x);

// The bootstrap of the window: 1000 replicates (at most 2000 attempts), each with x perturbed by
// its bounds or standard error (six or more columns), y by dy (dy2 with seven or more), a
// smoothing factor from crossvalidate and a fit on all points. The platform generator draws x
// (uniform), and the window's own normal deviates (iset, gset) draw the noise, point by point in
// row order, attempt by attempt, as a serial loop would; the fits of the attempts run in parallel.
struct Tsplineboot {
    bool ok = false;
    int succeeded = 0, attempts = 0;
    TarrayD confx;              // 1..50
    TarrayD interplo, interphi; // 1..ninterp
    TarrayD difflo, diffhi;     // 1..ninterp-1
    TarrayD conflo, confhi;     // 1..50
};
struct Tnormalstate {
    int32_t iset = 0;
    double gset = 0;
};
// Polar Box-Muller on the platform generator, caching the second deviate in st.
double platformgasdev(Tnormalstate& st);
// progress(percent) is called before the replicates 200, 400, … (trunc((i-1)·100/1000)).
Tsplineboot splinebootstrap(const Tsplinedata& data, bool monotoneoption, Tnormalstate& st,
                            const std::function<void(int)>& progress, int threads = 0);

// Runs body(i) for i = 0..count-1 on up to `threads` threads (0: the machine's number, at most 8).
void splineparallel(int count, int threads, const std::function<void(int index, int thread)>& body);
int splinethreads(int threads);
