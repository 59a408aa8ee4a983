// The arithmetic of the Transform menu: the in-place transforms of the selected block, the Box-Cox
// power transform with its likelihood search, size removal from measured distances, resampling of
// an unevenly spaced series at regular positions, and the log-ratio transforms of compositions.
// Plain C++ over the library's 1-based arrays; the windows and commands read the selection, call
// these and write the results back.
//
// In-place results follow one convention: after a transform, an entry equal to MISSING leaves its
// grid cell as it is, and a NaN entry writes "?" (see writeblock with skipmissing).
#pragma once

#include "numlib/types.h"

// ---- in-place transforms (matrix a, rows 1..n, columns 1..m) -----------------------------------

// Common logarithm of every present value. When any present value is <= 0 the matrix is left
// unchanged and false is returned.
bool logtrans(TarrayDD& a, int n, int m);
// Subtracts from every present value the mean of its column's present values.
void subtractmean(TarrayDD& a, int n, int m);

enum class Ttrendstatus { done, columns, rows, zerox, zeroy, fitfailed };
// The message of a refusal ("" for done and fitfailed).
const char* trendmessage(Ttrendstatus status);
// Least-squares residuals of the y column: with m = 1 y is column 1 and x the row position 1..n,
// with m = 2 x is column 1 and y column 2. On done, resid[1..n] holds y − (a + b·x) or NaN where x
// or y is missing, and ycolumn the column the residuals belong to; otherwise resid is untouched.
Ttrendstatus removetrend(const TarrayDD& a, int n, int m, TarrayD& resid, int& ycolumn);
// Ranks of the present values within each column, ties by their mean rank.
void rankcolumns(TarrayDD& a, int n, int m);
// 100·x / row sum for each row whose present values do not sum to 0; the entries of the other rows
// become MISSING (left alone).
void rowperc(TarrayDD& a, int n, int m);
// x / √(row sum of squares) for each row whose present values are not all 0; the entries of the
// other rows become MISSING.
void rownormalize(TarrayDD& a, int n, int m);

// ---- Box-Cox ------------------------------------------------------------------------------------

// The pooled present values of the selected columns and the search for the power λ that maximises
// the profile log-likelihood ℓ(λ) = −(N/2)·ln s² + (λ − 1)·Σ ln x (s² with divisor N − 1), by the
// golden-ratio bracketing from (−4, 0) and Brent's minimisation of −ℓ.
struct Tboxcox {
    int N = 0;
    double minval = MISSING;
    TarrayD vec, tvec; // 1..N

    // Takes the present values of one column after another; call shift() after the last.
    void addvalues(const TarrayD& values, int nall);
    // The amount added to every value (1 − minval) when minval <= 0, else 0.
    double shift() const { return minval <= 0.0 ? 1.0 - minval : 0.0; }
    // Applies the shift to vec; true when there were values <= 0.
    bool applyshift();
    // Whether the sample has at least two values and some spread.
    bool searchable() const;

    // −ℓ(λ); 1E100 outside (−4, 4).
    double func(double lambda);
    void mnbrak(double& ax, double& bx, double& cx, double& fa, double& fb, double& fc);
    // Minimum of func in the bracket (at most 100 iterations; then a line on standard output).
    double brent(double ax, double bx, double cx, double tol, double& xmin);
    // The λ of the maximum; loglike receives the maximum log-likelihood.
    double optimizelambda(double& loglike);
};
// (x^λ − 1)/λ, or ln x for λ = 0.
double boxcoxvalue(double x, double lambda);

// ---- size removal -------------------------------------------------------------------------------

enum class Tsizemethod { isoburnaby, alloburnaby, allostandard };
// Sample covariance of the columns of a (rows 1..n, centred on their means), divisor n − 1, into c[1..m][1..m] (c is
// sized here).
void blockcovar(const TarrayDD& a, int n, int m, TarrayDD& c);
// Removes size from the complete matrix a. Returns false, a unchanged, when a logarithmic method
// meets a value <= 0 (for "Allometric vs. standard" also in column 1).
bool removesize(TarrayDD& a, int n, int m, Tsizemethod method);

// ---- regular interpolation ----------------------------------------------------------------------

enum class Tinterpolation { nearest, linear, quadratic, antialias };
struct Tseries {
    int M = 0, N = 0;     // points, columns (column 1 = position)
    TarrayD xvals, index; // sorted positions and the block row of each
    double meandt = 0.0;  // (xvals[M] − xvals[1]) / (M − 1)
};
// Sorts the positions of column 1 of the complete block a (rows 1..M, columns 1..N).
Tseries sortseries(const TarrayDD& a, int M, int N);
// The number of points at spacing dt from the first position to at most range beyond it:
// trunc(range / dt) + 1, a span of a whole number of spacings counting that number (its last point
// on the last position) whatever the rounding of range and dt.
double regularpoints(double range, double dt);
// The new series of newM points from xvals[1] on at spacing newdt (position xvals[1] + (k − 1)·newdt): out[k][1] is the
// position, out[k][c] the value of column c, k = 1..newM (out is sized here).
void reginterpolate(const TarrayDD& a, const Tseries& s, double newdt, int newM, Tinterpolation method, TarrayDD& out);

// ---- compositional transforms -------------------------------------------------------------------

enum class Tlogratio { alr, clr, ilr };
// Replaces zeros by delta (multiplicative rule) when haszero, then applies the log-ratio transform
// to every row of a (rows 1..n, parts 1..D) in place. Returns 0, or the first row in which the zero
// replacement would leave a value <= 0 (then a is unchanged).
int compositional(TarrayDD& a, int n, int D, Tlogratio kind, double delta, bool haszero);
