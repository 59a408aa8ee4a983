/*
 * Does the arithmetic on 1-based blocks of cells: logarithms, centring, detrending, ranks, row
 * scaling, Box-Cox, size removal, resampling and log-ratios. The block functions share no state: a
 * matrix comes in with its dimensions, and the result goes back into it or into an output
 * argument. Box-Cox keeps its sample in an object, so its calls have an order: addvalues per
 * column, applyshift, searchable, then optimizelambda, which minimises func. Resampling takes two
 * steps: sortseries orders the positions, then reginterpolate walks along them while reading
 * values from the unsorted block. Line fits, sorting, eigenvectors and minimisation come from
 * numlib.
 */
#include "app/transforms.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

#include "numlib/eigen.h"
#include "numlib/minimize.h"
#include "numlib/stats.h"

namespace {

// Marks a residual that cannot be computed; unlike MISSING it makes the grid cell show "?".
constexpr double tfquestion = std::numeric_limits<double>::quiet_NaN();

// Indexes are passed on unchanged and unchecked, so row 0 and column 0 are the spare slots of the
// 1-based arrays.
inline double& tfentry(TarrayDD& a, int i, int j) { return a[static_cast<size_t>(i)][static_cast<size_t>(j)]; }
inline double tfentry(const TarrayDD& a, int i, int j) { return a[static_cast<size_t>(i)][static_cast<size_t>(j)]; }

// Every present value of the block is above 0.
bool allpositive(const TarrayDD& a, int n, int m) {
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= m; ++j) {
            const double x = tfentry(a, i, j);
            // Written as !(x > 0) and not x <= 0, so that a NaN is refused too.
            if (x != MISSING && !(x > 0.0))
                return false;
        }
    // A block without present values also ends here and counts as positive.
    return true;
}

void leaverowalone(TarrayD& row, int m) { std::fill(row.begin() + 1, row.begin() + 1 + m, MISSING); }

} // namespace

// ---- in-place transforms -------------------------------------------------------------------------

bool logtrans(TarrayDD& a, int n, int m) {
    // The whole block is tested before the first write, so a refusal cannot leave it half
    // transformed.
    if (!allpositive(a, n, m))
        return false;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= m; ++j) {
            double& x = tfentry(a, i, j);
            if (x != MISSING)
                x = std::log10(x);
        }
    return true;
}

void subtractmean(TarrayDD& a, int n, int m) {
    for (int j = 1; j <= m; ++j) {
        int k = 0;
        double sum = 0.0;
        for (int i = 1; i <= n; ++i)
            if (tfentry(a, i, j) != MISSING) {
                sum += tfentry(a, i, j);
                ++k;
            }
        // A column without present values has no mean; going on would divide by zero.
        if (k == 0)
            continue;
        const double mean = sum / k;
        for (int i = 1; i <= n; ++i)
            if (tfentry(a, i, j) != MISSING)
                tfentry(a, i, j) -= mean;
    }
}

const char* trendmessage(Ttrendstatus status) {
    switch (status) {
    case Ttrendstatus::columns:
        return "Must select one or two columns";
    case Ttrendstatus::rows:
        return "More than two values must be given";
    case Ttrendstatus::zerox:
        return "Zero variation on X";
    case Ttrendstatus::zeroy:
        return "Zero variance on Y";
    default:
        return "";
    }
}

// Builds x and y, lets linfit fit y = a0 + b·x, and takes the residuals. The order of the checks
// matters: the column count comes first because it decides which column is y, and the row count
// comes before the spreads are computed. The outputs are written after the last refusal.
Ttrendstatus removetrend(const TarrayDD& a, int n, int m, TarrayD& resid, int& ycolumn) {
    if (m > 2)
        return Ttrendstatus::columns;
    if (n <= 2)
        return Ttrendstatus::rows;
    const int ycol = m == 1 ? 1 : 2;
    TarrayD x(static_cast<size_t>(n) + 1, 0.0), y(static_cast<size_t>(n) + 1, 0.0);
    for (int i = 1; i <= n; ++i) {
        // A single column has no x of its own, so the row number stands in and the trend is one
        // along the rows.
        x[static_cast<size_t>(i)] = m == 1 ? i : tfentry(a, i, 1);
        y[static_cast<size_t>(i)] = tfentry(a, i, ycol);
    }
    // With one constant x there is no slope to fit.
    if (vecstd(x) == 0.0)
        return Ttrendstatus::zerox;
    if (vecstd(y) == 0.0)
        return Ttrendstatus::zeroy;
    double a0 = 0.0, b = 0.0, siga = 0.0, sigb = 0.0, chi2 = 0.0, q = 0.0;
    bool err = false;
    linfit(x, y, n, x, false, a0, b, siga, sigb, chi2, q, false, err);
    if (err)
        return Ttrendstatus::fitfailed;
    resid.assign(static_cast<size_t>(n) + 1, 0.0);
    for (int i = 1; i <= n; ++i) {
        const double xi = x[static_cast<size_t>(i)], yi = y[static_cast<size_t>(i)];
        // With a0 = 1 and b = 2, the point (3, 8) leaves 8 − 7 = 1.
        resid[static_cast<size_t>(i)] = xi != MISSING && yi != MISSING ? yi - (a0 + b * xi) : tfquestion;
    }
    ycolumn = ycol;
    return Ttrendstatus::done;
}

// Packs the present values of a column into vals with their row numbers beside them, sorts both
// together, turns the sorted values into ranks and sends each rank back to its row. Values 5, 2, 5
// sort to 2, 5, 5, get ranks 1, 2.5, 2.5 and return as 2.5, 1, 2.5. Missing entries are not packed
// and so stay MISSING.
void rankcolumns(TarrayDD& a, int n, int m) {
    TarrayD vals(static_cast<size_t>(n) + 1), rows(static_cast<size_t>(n) + 1);
    for (int j = 1; j <= m; ++j) {
        int k = 0;
        for (int i = 1; i <= n; ++i)
            if (tfentry(a, i, j) != MISSING) {
                ++k;
                vals[static_cast<size_t>(k)] = tfentry(a, i, j);
                // The row number is kept as a double because it travels through the sort in a
                // TarrayD; it is cast back to int on return.
                rows[static_cast<size_t>(k)] = i;
            }
        heapsort2(k, vals, rows);
        double s = 0.0;
        crank(k, vals, s);
        for (int p = 1; p <= k; ++p)
            tfentry(a, static_cast<int>(rows[static_cast<size_t>(p)]), j) = vals[static_cast<size_t>(p)];
    }
}

namespace {

// For each row: total = the sum of measure(x) over its present values; a row whose total is 0 is
// left alone (its entries become MISSING), in the others every present x becomes scale(x, total).
template <class Measure, class Scale> void rescalerows(TarrayDD& a, int n, int m, Measure measure, Scale scale) {
    for (int i = 1; i <= n; ++i) {
        TarrayD& row = a[static_cast<size_t>(i)];
        double total = 0.0;
        // The total is complete before any entry of the row is changed, so all of them are scaled
        // by the same original total.
        for (int j = 1; j <= m; ++j)
            if (row[static_cast<size_t>(j)] != MISSING)
                total += measure(row[static_cast<size_t>(j)]);
        // Catches rows without present values as well as those whose measures cancel, such as 1
        // and −1 in rowperc; the scale would divide by this zero.
        if (total == 0.0) {
            leaverowalone(row, m);
            continue;
        }
        for (int j = 1; j <= m; ++j)
            if (row[static_cast<size_t>(j)] != MISSING)
                row[static_cast<size_t>(j)] = scale(row[static_cast<size_t>(j)], total);
    }
}

} // namespace

// The measure is the value itself: a row 1, 3 has total 4 and becomes 25, 75.
void rowperc(TarrayDD& a, int n, int m) {
    rescalerows(
        a, n, m, [](double x) { return x; }, [](double x, double s) { return x * 100.0 / s; });
}

// The measure is the square: a row 3, 4 has total 25 and becomes 0.6, 0.8, a row of length 1.
void rownormalize(TarrayDD& a, int n, int m) {
    rescalerows(
        a, n, m, [](double x) { return x * x; }, [](double x, double q) { return x / std::sqrt(q); });
}

// ---- Box-Cox ---------------------------------------------------------------------------------------

double boxcoxvalue(double x, double lambda) {
    return lambda != 0.0 ? (std::pow(x, lambda) - 1.0) / lambda : std::log(x);
}

void Tboxcox::addvalues(const TarrayD& values, int nall) {
    // Slot 0 is a filler put in once, so that the sample occupies 1..N however many columns are
    // added.
    if (vec.empty())
        vec.push_back(0.0);
    for (int j = 1; j <= nall; ++j) {
        const double x = values[static_cast<size_t>(j)];
        if (x == MISSING)
            continue;
        ++N;
        // minval starts at MISSING, so this relies on MISSING being larger than the data.
        minval = std::min(minval, x);
        vec.push_back(x);
    }
}

// Call it once, after the last addvalues and before func. It sizes tvec, which func writes into,
// even when no shift is needed. minval keeps its value from before the shift, so shift() still
// reports the amount afterwards, but a second call would add it again.
bool Tboxcox::applyshift() {
    if (vec.empty())
        vec.push_back(0.0);
    tvec.assign(vec.size(), 0.0);
    if (!(minval <= 0.0))
        return false;
    // The smallest value lands on 1: with minval = −2 each value gains 3, and −2 becomes 1.
    // Logarithms and powers are then defined.
    for (int i = 1; i <= N; ++i)
        vec[static_cast<size_t>(i)] = vec[static_cast<size_t>(i)] - minval + 1.0;
    return true;
}

// Guards func, which divides by N − 1 and takes the logarithm of the variance: one value, or a
// sample of equal values, has no usable likelihood.
bool Tboxcox::searchable() const {
    if (N < 2)
        return false;
    for (int i = 2; i <= N; ++i)
        if (vec[static_cast<size_t>(i)] != vec[1])
            return true;
    return false;
}

// Transforms the sample into tvec, then forms the log-likelihood from the variance of tvec and the
// sum of logarithms. The sign is turned because the library routines look for a minimum. For
// values 1 and 3 with lambda = 1 the transformed values are 0 and 2, s2 is 2, and the result is ln
// 2, about 0.693.
double Tboxcox::func(double lambda) {
    // The huge value acts as a wall that turns the search back into the open interval; −4 and 4
    // themselves lie on the wall.
    if (lambda <= -4.0 || lambda >= 4.0)
        return 1e100;
    double sumt = 0.0, L = 0.0;
    for (int i = 1; i <= N; ++i) {
        const double x = vec[static_cast<size_t>(i)];
        // The power formula would be 0/0 at lambda = 0; ln x is its limit there. With x = 9 and
        // lambda = 0.5 it gives (3 − 1)/0.5 = 4.
        const double t = lambda != 0.0 ? (std::pow(x, lambda) - 1.0) / lambda : std::log(x);
        tvec[static_cast<size_t>(i)] = t;
        sumt += t;
        L += std::log(x);
    }
    const double mean = sumt / N;
    double ss = 0.0;
    for (int i = 1; i <= N; ++i) {
        const double d = tvec[static_cast<size_t>(i)] - mean;
        ss += d * d;
    }
    const double s2 = ss / (N - 1);
    const double loglike = -(N / 2.0) * std::log(s2) + (lambda - 1.0) * L;
    return -loglike;
}

// The :: is needed here and in brent: without it the name would find the member itself instead of
// the library routine.
void Tboxcox::mnbrak(double& ax, double& bx, double& cx, double& fa, double& fb, double& fc) {
    ::mnbrak([this](double v) { return func(v); }, ax, bx, cx, fa, fb, fc);
}

double Tboxcox::brent(double ax, double bx, double cx, double tol, double& xmin) {
    return ::brent([this](double v) { return func(v); }, ax, bx, cx, tol, xmin);
}

double Tboxcox::optimizelambda(double& loglike) {
    // The start −4 lies on the wall of func and 0 inside the range, so the first step goes
    // downhill; cx and the three function values are filled in by mnbrak.
    double ax = -4.0, bx = 0.0, cx = 0.0, fa = 0.0, fb = 0.0, fc = 0.0;
    mnbrak(ax, bx, cx, fa, fb, fc);
    double xmin = 0.0;
    // brent returns the minimum of −ℓ, so the sign is turned back for the caller.
    loglike = -brent(ax, bx, cx, 1e-6, xmin);
    return xmin;
}

// ---- size removal ----------------------------------------------------------------------------------

void blockcovar(const TarrayDD& a, int n, int m, TarrayDD& c) {
    // Has no test for MISSING, so the block must be complete, and n must be at least 2 for the
    // divisor.
    c = makematrix(m, m);
    TarrayD mean(static_cast<size_t>(m) + 1, 0.0);
    for (int j = 1; j <= m; ++j) {
        double s = 0.0;
        for (int i = 1; i <= n; ++i)
            s += tfentry(a, i, j);
        mean[static_cast<size_t>(j)] = s / n;
    }
    for (int p = 1; p <= m; ++p)
        for (int q = p; q <= m; ++q) {
            double s = 0.0;
            for (int i = 1; i <= n; ++i)
                s += (tfentry(a, i, p) - mean[static_cast<size_t>(p)]) *
                     (tfentry(a, i, q) - mean[static_cast<size_t>(q)]);
            // Only pairs with q >= p are computed; the mirrored write keeps the matrix symmetric.
            tfentry(c, p, q) = tfentry(c, q, p) = s / (n - 1);
        }
}

// The standard method scales each column by its own allometric slope against column 1 and returns
// early. The two Burnaby methods share the rest: they find the first principal axis of the block
// and project the rows onto the space at right angles to it.
bool removesize(TarrayDD& a, int n, int m, Tsizemethod method) {
    if (method != Tsizemethod::isoburnaby && !allpositive(a, n, m))
        return false;
    if (method == Tsizemethod::allostandard) {
        // Column 1 is copied, plain and as logarithms, because the loop over j overwrites it on
        // its first pass while the later columns still need it.
        TarrayD s(static_cast<size_t>(n) + 1, 0.0), lns(static_cast<size_t>(n) + 1, 0.0),
            lnx(static_cast<size_t>(n) + 1, 0.0);
        double sbar = 0.0;
        for (int i = 1; i <= n; ++i) {
            s[static_cast<size_t>(i)] = tfentry(a, i, 1);
            lns[static_cast<size_t>(i)] = std::log(tfentry(a, i, 1));
            sbar += tfentry(a, i, 1);
        }
        sbar /= n;
        for (int j = 1; j <= m; ++j) {
            for (int i = 1; i <= n; ++i)
                lnx[static_cast<size_t>(i)] = std::log(tfentry(a, i, j));
            double a0 = 0.0, b = 0.0, siga = 0.0, sigb = 0.0, chi2 = 0.0, q = 0.0;
            bool err = false;
            linfit(lns, lnx, n, lns, false, a0, b, siga, sigb, chi2, q, false, err);
            // Of the fit only the slope b is used. With standards 2 and 8, sbar is 5; a column 4,
            // 16 has slope 1 and becomes 4·2.5 = 10 and 16·0.625 = 10. Column 1 has slope 1
            // against itself, so its entries become sbar.
            for (int i = 1; i <= n; ++i)
                tfentry(a, i, j) *= std::pow(sbar / s[static_cast<size_t>(i)], b);
        }
        return true;
    }
    // The logarithms replace the distances for good: the projected result stays on the log10
    // scale.
    if (method == Tsizemethod::alloburnaby)
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= m; ++j)
                tfentry(a, i, j) = std::log10(tfentry(a, i, j));
    TarrayDD S;
    blockcovar(a, n, m, S);
    TarrayD d;
    TarrayDD v = makematrix(m, m);
    eigen(S, m, d, v);
    // The sort must come before column 1 of v is read as the main axis, and it moves the vectors
    // along with their eigenvalues.
    eigsrt(d, v, m);
    double uu = 0.0;
    for (int k = 1; k <= m; ++k)
        uu += tfentry(v, k, 1) * tfentry(v, k, 1);
    // P = I − v·vᵀ/uu; dividing by the squared length uu spares the need for a unit vector. For v
    // = (1, 1) the row 3, 5 becomes −1, 1. The rows are projected as they are, without centring.
    TarrayDD P = makematrix(m, m);
    for (int k = 1; k <= m; ++k)
        for (int j = 1; j <= m; ++j)
            tfentry(P, k, j) = (k == j ? 1.0 : 0.0) - tfentry(v, k, 1) * tfentry(v, j, 1) / uu;
    // A separate buffer, since every new entry needs the whole old row.
    TarrayD y(static_cast<size_t>(m) + 1, 0.0);
    for (int i = 1; i <= n; ++i) {
        TarrayD& row = a[static_cast<size_t>(i)];
        for (int j = 1; j <= m; ++j) {
            double s = 0.0;
            for (int k = 1; k <= m; ++k)
                s += row[static_cast<size_t>(k)] * tfentry(P, k, j);
            y[static_cast<size_t>(j)] = s;
        }
        std::copy(y.begin() + 1, y.end(), row.begin() + 1);
    }
    return true;
}

// ---- regular interpolation -------------------------------------------------------------------------

Tseries sortseries(const TarrayDD& a, int M, int N) {
    // Sorts copies of the positions and leaves the block in its order; index leads from a sorted
    // place to the block row. Positions 5, 1, 3 give xvals 1, 3, 5, index 2, 3, 1 and meandt 2.
    Tseries s;
    s.M = M;
    s.N = N;
    s.xvals.assign(static_cast<size_t>(M) + 1, 0.0);
    s.index.assign(static_cast<size_t>(M) + 1, 0.0);
    for (int p = 1; p <= M; ++p) {
        s.xvals[static_cast<size_t>(p)] = tfentry(a, p, 1);
        s.index[static_cast<size_t>(p)] = p;
    }
    heapsort2(M, s.xvals, s.index);
    s.meandt = M > 1 ? (s.xvals[static_cast<size_t>(M)] - s.xvals[1]) / (M - 1) : 0.0;
    return s;
}

namespace {

// The value of column c at the p-th smallest position.
inline double seriesvalue(const TarrayDD& a, const Tseries& s, int p, int c) {
    return tfentry(a, static_cast<int>(s.index[static_cast<size_t>(p)]), c);
}

// Line through the sorted points o and o + 1, so o must be in 1..M − 1. A t beyond the last point
// extends the last segment. Between (2, 10) and (4, 20), t = 3 gives 15.
double linearvalue(const TarrayDD& a, const Tseries& s, int o, int c, double t) {
    const double x0 = s.xvals[static_cast<size_t>(o)], x1 = s.xvals[static_cast<size_t>(o) + 1];
    const double y0 = seriesvalue(a, s, o, c), y1 = seriesvalue(a, s, o + 1, c);
    if (x1 == x0) // equal neighbouring positions: the right-hand point
        return y1;
    return y0 + (y1 - y0) * (t - x0) / (x1 - x0);
}

// Parabola through three neighbouring points, so M must be at least 3. The segment o, o + 1 is
// inside the triple; the third point is the nearer outer neighbour, or the one that exists at
// either end of the series.
double quadraticvalue(const TarrayDD& a, const Tseries& s, int o, int c, double t) {
    const int M = s.M;
    const auto& xv = s.xvals;
    int p1;
    if (o == 1)
        p1 = 1;
    else if (o == M - 1)
        p1 = M - 2;
    else
        p1 = std::fabs(xv[static_cast<size_t>(o) + 2] - t) > std::fabs(xv[static_cast<size_t>(o) - 1] - t) ? o - 1 : o;
    const double x1 = xv[static_cast<size_t>(p1)], x2 = xv[static_cast<size_t>(p1) + 1],
                 x3 = xv[static_cast<size_t>(p1) + 2];
    // Equal positions would make a divided difference divide by zero, so the segment is
    // interpolated linearly.
    if (x1 == x2 || x2 == x3)
        return linearvalue(a, s, o, c, t);
    const double y1 = seriesvalue(a, s, p1, c), y2 = seriesvalue(a, s, p1 + 1, c), y3 = seriesvalue(a, s, p1 + 2, c);
    // g2 is the second derivative and g1 the slope at x2, taken from the wider of the two
    // intervals. For y = x² at 1, 2, 3, g2 is 2 and g1 is 4, and t = 2.5 gives 4 + 0.5·(4 + 0.5) =
    // 6.25.
    const double g2 = 2.0 * ((y3 - y2) / (x3 - x2) - (y1 - y2) / (x1 - x2)) / (x3 - x1);
    const double g1 = x3 - x2 >= x2 - x1 ? (y3 - y2) / (x3 - x2) - (g2 / 2.0) * (x3 - x2)
                                         : (y2 - y1) / (x2 - x1) + (g2 / 2.0) * (x2 - x1);
    const double h = t - x2;
    return y2 + h * (g1 + (g2 / 2.0) * h);
}

} // namespace

// A range of 10 at spacing 3 gives trunc(3.33) + 1 = 4 points, at 0, 3, 6 and 9.
double regularpoints(double range, double dt) { return std::trunc(wholequotient(range, dt)) + 1.0; }

void reginterpolate(const TarrayDD& a, const Tseries& s, double newdt, int newM, Tinterpolation method, TarrayDD& out) {
    const int M = s.M, N = s.N;
    const auto& xv = s.xvals;
    out = makematrix(newM, N);
    // Hamming weights of the 50-point sinc window and its cut-off.
    double hamming[51] = {};
    for (int l = 1; l <= 50; ++l)
        hamming[l] = 0.54 - 0.46 * std::cos(2.0 * std::numbers::pi * (l - 1) / 49.0);
    // The wider of the two spacings sets the cut-off, so a coarser new series is also smoothed.
    const double omega = std::numbers::pi / (newdt > s.meandt ? newdt : s.meandt);
    double term[51] = {};
    int p = 1;
    for (int k = 1; k <= newM; ++k) {
        // Each position from the first (a running sum would carry the rounding of every step).
        const double t = xv[1] + (k - 1) * newdt;
        TarrayD& row = out[static_cast<size_t>(k)];
        row[1] = t;
        // The positions grow with k, so the search goes on from where it stopped.
        while (t >= xv[static_cast<size_t>(p)] && p < M)
            ++p;
        // The first t equals xv[1], so with M > 1 p has moved to at least 2 and o starts at 1 or
        // higher; p stops at M, so o + 1 stays in range. Positions 1, 3, 5 with t = 3 give p = 3
        // and o = 2.
        const int o = p - 1;
        if (method == Tinterpolation::antialias) {
            // The weights depend on t but not on the column, so they are worked out once per new
            // point and shared by the columns.
            for (int l = 1; l <= 50; ++l) {
                // l = 25 is point o itself; the window runs from o − 24 to o + 25, and places
                // outside the series get weight 0.
                const int q = o + l - 25;
                term[l] = 0.0;
                if (q < 1 || q > M)
                    continue;
                const double xq = xv[static_cast<size_t>(q)];
                // sin(u)/u would be 0/0 here; its limit is 1.
                if (xq == t) {
                    term[l] = 1.0;
                } else {
                    const double u = (xq - t) * omega;
                    term[l] = hamming[l] * std::sin(u) / u;
                }
            }
        }
        for (int c = 2; c <= N; ++c) {
            double v = 0.0;
            switch (method) {
            case Tinterpolation::nearest:
                // Past the last position its value is held. Otherwise the nearer neighbour wins,
                // and a tie goes to the right: t = 2 between 1 and 3 takes the value at 3.
                if (t >= xv[static_cast<size_t>(M)])
                    v = seriesvalue(a, s, M, c);
                else
                    v = std::fabs(xv[static_cast<size_t>(o) + 1] - t) > std::fabs(xv[static_cast<size_t>(o)] - t)
                            ? seriesvalue(a, s, o, c)
                            : seriesvalue(a, s, o + 1, c);
                break;
            case Tinterpolation::linear:
                v = linearvalue(a, s, o, c, t);
                break;
            case Tinterpolation::quadratic:
                v = quadraticvalue(a, s, o, c, t);
                break;
            case Tinterpolation::antialias:
                for (int l = 1; l <= 50; ++l) {
                    const int q = o + l - 25;
                    if (q >= 1 && q <= M)
                        v += seriesvalue(a, s, q, c) * term[l];
                }
                // The lower cut-off widens the sinc, so the weights add up to about newdt/meandt;
                // this factor brings the level back. For meandt 1 and newdt 2 it is 0.5.
                if (newdt > s.meandt)
                    v *= s.meandt / newdt;
                break;
            }
            row[static_cast<size_t>(c)] = v;
        }
    }
}

// ---- compositional transforms ----------------------------------------------------------------------

int compositional(TarrayDD& a, int n, int D, Tlogratio kind, double delta, bool haszero) {
    if (haszero) {
        // A pass of checks alone, before any write, so that a refused row leaves the earlier rows
        // untouched too.
        for (int i = 1; i <= n; ++i) {
            double s = 0.0;
            int k = 0;
            for (int j = 1; j <= D; ++j) {
                s += tfentry(a, i, j);
                k += tfentry(a, i, j) == 0.0;
            }
            // The inserted deltas must take less than the row sum, or the factor below would not
            // be positive.
            if (k > 0 && !(k * delta < s))
                return i;
        }
        for (int i = 1; i <= n; ++i) {
            double s = 0.0;
            int k = 0;
            for (int j = 1; j <= D; ++j) {
                s += tfentry(a, i, j);
                k += tfentry(a, i, j) == 0.0;
            }
            if (k == 0)
                continue;
            // The other parts shrink by what the zeros gain, so the sum is kept: 0, 0.4, 0.6 with
            // delta 0.01 has factor 0.99 and becomes 0.01, 0.396, 0.594.
            const double factor = 1.0 - k * delta / s;
            for (int j = 1; j <= D; ++j) {
                double& x = tfentry(a, i, j);
                x = x == 0.0 ? delta : factor * x;
            }
        }
    }
    // The ILR basis: e_r[j] = −1/√(r(r+1)) for j <= r, r/√(r(r+1)) for j = r + 1.
    TarrayD c(static_cast<size_t>(D) + 1, 0.0);
    for (int i = 1; i <= n; ++i) {
        TarrayD& row = a[static_cast<size_t>(i)];
        if (kind == Tlogratio::alr) {
            // The last part is the divisor and becomes ln 1 = 0 itself: 1, 2, 4 gives ln 0.25, ln
            // 0.5, 0.
            const double zD = row[static_cast<size_t>(D)];
            for (int j = 1; j <= D; ++j)
                row[static_cast<size_t>(j)] = std::log(row[static_cast<size_t>(j)] / zD);
            continue;
        }
        // Cut to slots 0..D, so that the geometric mean takes in the D parts and nothing further
        // along the row.
        TarrayD z(row.begin(), row.begin() + D + 1);
        const double g = vecgeomean(z);
        for (int j = 1; j <= D; ++j)
            c[static_cast<size_t>(j)] = std::log(z[static_cast<size_t>(j)] / g);
        if (kind == Tlogratio::clr) {
            std::copy(c.begin() + 1, c.end(), row.begin() + 1);
            continue;
        }
        // Reads c and writes row, so no coordinate disturbs the next. Parts 1 and e² have c = −1,
        // 1, and r = 1 gives 2/√2, about 1.414.
        for (int r = 1; r <= D - 1; ++r) {
            const double norm = std::sqrt(static_cast<double>(r) * (r + 1));
            double y = 0.0;
            for (int j = 1; j <= r; ++j)
                y += (-1.0 / norm) * c[static_cast<size_t>(j)];
            y += (r / norm) * c[static_cast<size_t>(r) + 1];
            row[static_cast<size_t>(r)] = y;
        }
        // D parts give D − 1 coordinates; the last place is set to 0 so that no old part remains
        // there.
        row[static_cast<size_t>(D)] = 0.0;
    }
    return 0;
}
