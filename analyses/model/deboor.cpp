/*
 * Fits cubic smoothing splines to points with standard errors, chooses the smoothing by
 * leave-one-out cross-validation and derives bootstrap limits. buildsplinedata sorts and merges
 * the points; smooth turns them into piece coefficients through setupq and chol1d; transposecoef
 * reorders these for ppvalu, which finds the piece with interv. crossvalidate and splinebootstrap
 * repeat this path through splineparallel with one Tsplinecore per thread, because a core holds
 * work space and a search hint that change during use. Point arrays count from 1, with element 0
 * unused.
 */
#include "analyses/model/deboor.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "numlib/random.h"
#include "numlib/stats.h"

namespace {

// Score of a failed candidate. crossvalidate starts its minimum search from the same value, so a
// score at or above it cannot win.
constexpr double splinebad = 2147483647.0;
constexpr int splinemaxsecant = 1000;

// Each row has eight doubles: column 0 unused, 1 to 3 overwritten by the factorisation, 4 the
// interval length, 5 to 7 the part that stays fixed during a fit.
inline double& vv(std::vector<double>& v, int i, int j) {
    return v[static_cast<size_t>(i) * 8 + static_cast<size_t>(j)];
}
inline double& aa(TarrayDD& a, int i, int j) { return a[static_cast<size_t>(i)][static_cast<size_t>(j)]; }
inline double at(const TarrayD& v, int i) { return v[static_cast<size_t>(i)]; }

} // namespace

TarrayDD makesplinea(int n) { return TarrayDD(static_cast<size_t>(std::max(n, 1) + 1), TarrayD(5, 0.0)); }

TarrayDD makesplinecoef(int n) { return TarrayDD(5, TarrayD(static_cast<size_t>(std::max(n, 1) + 1), 0.0)); }

// Turns [piece][order] into the [order][piece] layout that ppvalu and monotone read. Since n
// points bound n - 1 pieces, row n is left out.
void transposecoef(const TarrayDD& a, int n, TarrayDD& coef) {
    for (int i = 1; i <= n - 1; ++i)
        for (int j = 1; j <= 4; ++j)
            coef[static_cast<size_t>(j)][static_cast<size_t>(i)] = a[static_cast<size_t>(i)][static_cast<size_t>(j)];
}

// Prepares what does not depend on the smoothing parameter: interval lengths, the
// second-difference operator Q scaled by dy (columns 1 to 3), the diagonals of its product with
// itself (5 to 7) and the change of slope at each inner point (column 4 of a). x must increase
// strictly, as the lengths are divisors. For x = 1, 2, 4 and y = 0, 1, 5 the slopes are 1 and 2,
// so a[2][4] = 1.
void setupq(const TarrayD& x, const TarrayD& dy, const TarrayD& y, int n, std::vector<double>& v, TarrayDD& a) {
    vv(v, 1, 4) = at(x, 2) - at(x, 1);
    for (int i = 2; i <= n - 1; ++i) {
        vv(v, i, 4) = at(x, i + 1) - at(x, i);
        vv(v, i, 1) = at(dy, i - 1) / vv(v, i - 1, 4);
        vv(v, i, 2) = -at(dy, i) / vv(v, i, 4) - at(dy, i) / vv(v, i - 1, 4);
        vv(v, i, 3) = at(dy, i + 1) / vv(v, i, 4);
    }
    // The last elimination step in chol1d also updates column 1 of row n, so it must hold a number
    // although no unknown belongs to it.
    vv(v, n, 1) = 0;
    for (int i = 2; i <= n - 1; ++i)
        vv(v, i, 5) = vv(v, i, 1) * vv(v, i, 1) + vv(v, i, 2) * vv(v, i, 2) + vv(v, i, 3) * vv(v, i, 3);
    for (int i = 3; i <= n - 1; ++i)
        vv(v, i - 1, 6) = vv(v, i - 1, 2) * vv(v, i, 1) + vv(v, i - 1, 3) * vv(v, i, 2);
    vv(v, n - 1, 6) = 0;
    for (int i = 4; i <= n - 1; ++i)
        vv(v, i - 2, 7) = vv(v, i - 2, 3) * vv(v, i, 1);
    // These zeros end the band; without them v could still carry values from an earlier fit.
    vv(v, n - 2, 7) = 0;
    vv(v, n - 1, 7) = 0;
    if (n - 1 < 2)
        return;
    double prev = (at(y, 2) - at(y, 1)) / vv(v, 1, 4);
    for (int i = 2; i <= n - 1; ++i) {
        const double d = (at(y, i + 1) - at(y, i)) / vv(v, i, 4);
        aa(a, i, 4) = d - prev;
        prev = d;
    }
}

// Solves a banded system for the n - 2 inner values of u by an LDL' factorisation; p = 1 leads to
// interpolation, p = 0 to the straight-line fit. Columns 4 to 7 of v and column 4 of a stay
// untouched, which lets smooth try one p after another following a single setupq.
void chol1d(double p, std::vector<double>& v, TarrayDD& a, int n) {
    // Qy in column 4 of a, u in column 3, Q·u in column 1. Row i of v starts at V + 8i; the rows of a
    // are reached through their pointers (same arithmetic, fewer indirections).
    double* const V = v.data();
    auto vr = [V](int i) { return V + static_cast<size_t>(i) * 8; };
    // One list per thread, because fits run in parallel. The pointers are renewed at each call,
    // since a may be another matrix.
    thread_local std::vector<double*> rows;
    if (rows.size() < static_cast<size_t>(n + 1))
        rows.resize(static_cast<size_t>(n + 1));
    for (int i = 1; i <= n; ++i)
        rows[static_cast<size_t>(i)] = a[static_cast<size_t>(i)].data();
    double* const* A = rows.data();
    const double g = 6 * (1 - p);
    for (int i = 2; i <= n - 1; ++i) {
        double* vi = vr(i);
        const double* vp = vr(i - 1);
        vi[1] = g * vi[5] + 2 * p * (vp[4] + vi[4]);
        vi[2] = g * vi[6] + p * vi[4];
        vi[3] = g * vi[7];
    }
    // Three points leave one unknown and nothing to eliminate. The example in setupq has the
    // diagonal 2·(1 + 2) = 6 at p = 1, so u = 1/6.
    if (n - 2 < 2) {
        A[1][3] = 0;
        A[2][3] = A[2][4] / vr(2)[1];
        A[3][3] = 0;
    } else {
        for (int i = 2; i <= n - 2; ++i) {
            double* vi = vr(i);
            double* vn = vr(i + 1);
            // Column 1 becomes the pivot, columns 2 and 3 the multipliers. Each multiplier is
            // stored after the updates that still need the old entry.
            double r = vi[2] / vi[1];
            vn[1] -= r * vi[2];
            vn[2] -= r * vi[3];
            vi[2] = r;
            r = vi[3] / vi[1];
            vr(i + 2)[1] -= r * vi[3];
            vi[3] = r;
        }
        // u is zero at both ends, the natural end condition. The first forward step reads both
        // zeros set here.
        A[1][3] = 0;
        vr(1)[3] = 0;
        A[2][3] = A[2][4];
        for (int i = 2; i <= n - 2; ++i)
            A[i + 1][3] = A[i + 1][4] - vr(i)[2] * A[i][3] - vr(i - 1)[3] * A[i - 1][3];
        A[n][3] = 0;
        A[n - 1][3] = A[n - 1][3] / vr(n - 1)[1];
        for (int i = n - 2; i >= 2; --i) {
            const double* vi = vr(i);
            A[i][3] = A[i][3] / vi[1] - A[i + 1][3] * vi[2] - A[i + 2][3] * vi[3];
        }
    }
    // Q·u is built in one pass: an entry first gets the slope on its left and one step later
    // becomes right slope minus left slope. With lengths 1 and 2 and u = 0, 1, 0 the slopes are 1
    // and -0.5, and the result is 1, -1.5, 0.5.
    double prev = 0;
    for (int i = 2; i <= n; ++i) {
        A[i][1] = (A[i][3] - A[i - 1][3]) / vr(i - 1)[4];
        A[i - 1][1] = A[i][1] - prev;
        prev = A[i][1];
    }
    A[n][1] = -A[n][1];
}

// Fits the curve whose squared residuals, each divided by dy, sum to about s, and returns that
// sum; s <= 0 interpolates. On success row i of a holds the value and first three derivatives at
// the left end of piece i. With err = 1 it holds intermediate values instead, so callers test err
// before using a.
double Tsplinecore::smooth(const TarrayD& x, const TarrayD& y, const TarrayD& dy, int n, TarrayDD& a, double s) {
    err = 0;
    if (n <= 2) {
        // Two points: the straight line through both (one point: a constant).
        aa(a, 1, 1) = at(y, 1);
        aa(a, 1, 2) = 0;
        if (n == 2) {
            aa(a, 2, 1) = at(y, 2);
            aa(a, 1, 2) = (at(y, 2) - at(y, 1)) / (at(x, 2) - at(x, 1));
        }
        aa(a, 1, 3) = 0;
        aa(a, 1, 4) = 0;
        return 0;
    }
    const size_t need = static_cast<size_t>(n + 1) * 8;
    if (v.size() < need)
        v.resize(need);
    setupq(x, dy, y, n, v, a);
    double p = 1, c = 0, W = 0;
    // The residual at a point is 6(1 - p)·dy²·Qu. Divided by dy and squared this gives 36·(dy·Qu)²
    // at p = 0; for another p the factor (1 - p)² is applied outside.
    auto weighted = [&] {
        double sum = 0;
        for (int i = 1; i <= n; ++i) {
            const double t = aa(a, i, 1) * at(dy, i);
            sum += t * t;
        }
        return 36 * sum;
    };
    if (s <= 0) {
        chol1d(1, v, a, n);
    } else {
        // p = 0 comes first because the straight line has the largest residual sum. If even that
        // is within s, the line is the answer.
        chol1d(0, v, a, n);
        W = weighted();
        if (W <= s) {
            p = 0;
            c = 6;
        } else {
            // Secant iteration on 1/sqrt(W) for the smoothing parameter.
            double T = 0;
            for (int i = 2; i <= n; ++i)
                T += vv(v, i - 1, 4) * (aa(a, i - 1, 3) * (aa(a, i - 1, 3) + aa(a, i, 3)) + aa(a, i, 3) * aa(a, i, 3));
            const double A = 1 / std::sqrt(s);
            double B = 1 / std::sqrt(W);
            // The unknown is q = p / (1 - p), so 1 - p = 1 / (1 + q). A secant needs two points,
            // so the first step from q = 0 takes its slope from T; it is positive because W > s.
            double q = (B - A) * W / (-6 * T * B), qprev = 0;
            for (int iter = 1;; ++iter) {
                const double Bprev = B;
                chol1d(q / (1 + q), v, a, n);
                W = weighted() / ((1 + q) * (1 + q));
                // A deviation of 1% is accepted: with s = 20, a W between 19.8 and 20.2 ends the
                // search.
                if (!(std::fabs(W - s) > 0.01 * s))
                    break;
                B = 1 / std::sqrt(W);
                // An unchanged B would make the next secant slope divide by zero, so it counts as
                // a failure, like reaching the iteration limit.
                if (B == Bprev || iter >= splinemaxsecant) {
                    err = 1;
                    return W;
                }
                const double change = (q - qprev) / (B - Bprev) * (B - A);
                qprev = q;
                q -= change;
            }
            p = q / (1 + q);
            c = 6 / (1 + q);
        }
    }
    // Column 1 becomes the fitted value and column 3 the second derivative. The next loop reads
    // row i + 1, so all rows have to be converted first.
    for (int i = 1; i <= n; ++i) {
        aa(a, i, 1) = at(y, i) - c * at(dy, i) * at(dy, i) * aa(a, i, 1);
        aa(a, i, 3) = 6 * p * aa(a, i, 3);
    }
    for (int i = 1; i <= n - 1; ++i) {
        const double h = vv(v, i, 4);
        // The slope follows from the piece having to meet the next value at its right end.
        // Interpolating the example in setupq gives second derivatives 0, 1, 0, so piece 1 has
        // third derivative 1 and starting slope 1 - 1/6.
        aa(a, i, 4) = (aa(a, i + 1, 3) - aa(a, i, 3)) / h;
        aa(a, i, 2) = (aa(a, i + 1, 1) - aa(a, i, 1)) / h - h * (aa(a, i, 3) + h * aa(a, i, 4) / 3) / 2;
    }
    return W;
}

// Finds pos with z[pos] <= x < z[pos + 1] in the nondecreasing z[1..L]; flag is -1 left of z[1], 0
// inside and 1 right of z[L]. The search starts from the ilo left by the previous call, which
// affects the time taken but not the answer.
void Tsplinecore::interv(const TarrayD& z, int L, double x, int& pos, int& flag) {
    // At or beyond z[L] pos steps back to the last point below z[L], so that it names an interval
    // with a length; x equal to z[L] still counts as inside.
    auto rightend = [&] {
        flag = x == at(z, L) ? 0 : 1;
        pos = L;
        while (!(pos == 1 || at(z, pos) < at(z, L)))
            --pos;
    };
    auto bisect = [&](int up) {
        for (;;) {
            const int middle = (ilo + up) / 2;
            if (middle == ilo)
                break;
            if (x < at(z, middle))
                up = middle;
            else
                ilo = middle;
        }
        pos = ilo;
        flag = 0;
    };
    if (ilo < 1)
        ilo = 1;
    int up = ilo + 1;
    if (up >= L) {
        if (x >= at(z, L)) {
            rightend();
            return;
        }
        if (L <= 1) {
            pos = 1;
            flag = -1;
            return;
        }
        ilo = L - 1;
        up = L;
    }
    if (x >= at(z, up)) {
        // Doubling steps widen the bracket to the right. With z = 1..10, ilo = 1 and x = 7.5 it
        // runs through 2..3, 3..5 and 5..9, and bisect then ends at 7.
        for (int step = 1;; step *= 2) {
            ilo = up;
            up = ilo + step;
            if (up >= L) {
                if (x >= at(z, L)) {
                    rightend();
                    return;
                }
                up = L;
                break;
            }
            if (x < at(z, up))
                break;
        }
        bisect(up);
        return;
    }
    if (x >= at(z, ilo)) {
        pos = ilo;
        flag = 0;
        return;
    }
    for (int step = 1;; step *= 2) {
        up = ilo;
        ilo = up - step;
        if (ilo <= 1) {
            ilo = 1;
            if (x < at(z, 1)) {
                pos = 1;
                flag = -1;
                return;
            }
            break;
        }
        if (x >= at(z, ilo))
            break;
    }
    bisect(up);
}

// Returns derivative d at x. The coefficients are derivatives at the left end of a piece, so
// dividing by f supplies the factorials: k = 4 and d = 0 give c1 + h(c2 + h/2·(c3 + h/3·c4)). flag
// is not used, so x outside the breakpoints is extrapolated from the first or last piece.
double Tsplinecore::ppvalu(const TarrayD& bp, const TarrayDD& coef, int l, int k, int d, double x) {
    double value = 0;
    int f = k - d;
    if (f <= 0)
        return 0;
    int i = 1, flag = 0;
    interv(bp, l + 1, x, i, flag);
    const double h = x - at(bp, i);
    for (int m = k; m >= d + 1 && f > 0; --m) {
        value = (value / f) * h + coef[static_cast<size_t>(m)][static_cast<size_t>(i)];
        --f;
    }
    return value;
}

// Compares the slope sign at the breakpoints with the first one, then looks for a zero of the
// slope inside each piece. A zero counts even if the sign does not change, except in a straight
// piece.
bool monotone(const TarrayD& bp, const TarrayDD& coef, int l) {
    auto c = [&](int j, int i) { return coef[static_cast<size_t>(j)][static_cast<size_t>(i)]; };
    const double s1 = c(2, 1);
    for (int i = 2; i <= l; ++i)
        if ((s1 < 0 && c(2, i) > 0) || (s1 > 0 && c(2, i) < 0))
            return false;
    for (int i = 1; i <= l; ++i) {
        const double h = at(bp, i + 1) - at(bp, i);
        auto inside = [h](double t) { return t >= 0 && t < h; };
        if (c(4, i) == 0) {
            if (c(3, i) == 0)
                continue;
            if (inside(-c(2, i) / c(3, i)))
                return false;
            continue;
        }
        // The slope c2 + c3·t + c4·t²/2 is zero at t1 and t2. With c2 = 1, c3 = -3, c4 = 4 the
        // discriminant is 1 and the zeros are 0.5 and 1, so a piece of length 1 fails at 0.5; t =
        // h belongs to the next piece.
        const double disc = c(3, i) * c(3, i) - 2 * c(2, i) * c(4, i);
        if (disc < 0)
            continue;
        const double t1 = (-c(3, i) - std::sqrt(disc)) / c(4, i);
        const double t2 = (std::sqrt(disc) - c(3, i)) / c(4, i);
        if (inside(t1) || inside(t2))
            return false;
    }
    return true;
}

int splinethreads(int threads) {
    if (threads > 0)
        return threads;
    // hardware_concurrency may return 0 when the number is unknown; the clamp makes that one
    // thread.
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
}

// Calls body once for each index below count, in no fixed order when threads share the work. The
// thread number lies below the number of threads and the caller works as thread 0, so body can use
// it to pick a work space.
void splineparallel(int count, int threads, const std::function<void(int, int)>& body) {
    const int t = std::min(splinethreads(threads), count);
    if (t <= 1) {
        for (int i = 0; i < count; ++i)
            body(i, 0);
        return;
    }
    std::atomic<int> next{0};
    auto run = [&](int thread) {
        for (int i = next++; i < count; i = next++)
            body(i, thread);
    };
    std::vector<std::thread> pool;
    for (int k = 1; k < t; ++k)
        pool.emplace_back(run, k);
    run(0);
    for (std::thread& th : pool)
        th.join();
}

namespace {

// One candidate smoothing factor's leave-one-out score, on its own work space.
struct Tcvworker {
    Tsplinecore core;
    TarrayD wx, wy, wdy;
    TarrayDD a, coef;
    explicit Tcvworker(int m, int32_t ilo, bool monotoneoption)
        : wx(static_cast<size_t>(m + 1)), wy(static_cast<size_t>(m + 1)), wdy(static_cast<size_t>(m + 1)),
          a(makesplinea(m)), coef(makesplinecoef(m)) {
        core.ilo = ilo;
        core.monotoneoption = monotoneoption;
    }
    double score(const TarrayD& x, const TarrayD& y, const TarrayD& dy, int m, double SF) {
        double sse = 0;
        // The end points are not left out, so each prediction lies between remaining points. One
        // failed or non-monotone fit rules out the whole candidate.
        for (int j = 2; j <= m - 1; ++j) {
            int k = 0;
            for (int i = 1; i <= m; ++i) {
                if (i == j)
                    continue;
                ++k;
                wx[static_cast<size_t>(k)] = at(x, i);
                wy[static_cast<size_t>(k)] = at(y, i);
                wdy[static_cast<size_t>(k)] = at(dy, i);
            }
            core.smooth(wx, wy, wdy, m - 1, a, SF * SF * (m - 1));
            if (core.err != 0)
                return splinebad;
            transposecoef(a, m - 1, coef);
            if (core.monotoneoption && !monotone(wx, coef, m - 2))
                return splinebad;
            const double d = core.ppvalu(wx, coef, m - 2, 4, 0, at(x, j)) - at(y, j);
            sse += d * d;
        }
        // A huge sum is returned without the root, which could bring it below splinebad: the root
        // of 4e18 is 2e9.
        return sse < splinebad ? std::sqrt(sse) : sse;
    }
};

} // namespace

double Tsplinecore::crossvalidate(const TarrayD& x, const TarrayD& y, const TarrayD& dy, int m, int threads) {
    // Candidates run from 0 to 10 in steps of 0.025. A factor SF allows a residual sum of SF² per
    // point, so 1 means residuals of about one standard error.
    constexpr int ncand = 401;
    std::vector<double> scores(ncand, splinebad);
    // Below this many points the candidates are too cheap to share out.
    const int t = m < 12 ? 1 : std::min(splinethreads(threads), ncand);
    std::vector<Tcvworker> workers;
    workers.reserve(static_cast<size_t>(t));
    for (int k = 0; k < t; ++k)
        workers.emplace_back(m, ilo, monotoneoption);
    splineparallel(ncand, t, [&](int k, int thread) {
        Tcvworker& w = workers[static_cast<size_t>(thread)];
        // Each candidate starts from the same hint, whatever this worker scored before.
        w.core.ilo = ilo;
        scores[static_cast<size_t>(k)] = w.score(x, y, dy, m, 0.025 * k);
    });
    double best = splinebad, bestSF = 0;
    // A serial scan with a strict comparison gives ties to the smallest factor, independent of the
    // thread order. The result is -1 if no candidate succeeded.
    for (int k = 0; k < ncand; ++k)
        if (scores[static_cast<size_t>(k)] < best) {
            best = scores[static_cast<size_t>(k)];
            bestSF = 0.025 * k;
        }
    return best == splinebad ? -1 : bestSF;
}

// Returns an empty string on success, else a message with data left unchanged. cols needs x and y,
// and y must be at least as long as x; the later columns may be shorter.
std::string buildsplinedata(const std::vector<TarrayD>& cols, Tsplinedata& data) {
    Tsplinedata d;
    d.ncols = static_cast<int>(cols.size());
    const TarrayD& cx = cols[0];
    const TarrayD& cy = cols[1];
    const int nall = static_cast<int>(cx.size()) - 1;
    const bool haveerr = d.ncols >= 3, havebounds = d.ncols >= 6, havedy2 = d.ncols >= 7;
    const double errmean = haveerr ? vecmean(cols[2]) : 0;
    d.x.assign(1, 0);
    d.y = d.dy = d.dx1 = d.dx2 = d.dy2 = d.x;
    for (int r = 1; r <= nall; ++r) {
        const double xv = at(cx, r), yv = at(cy, r);
        if (ismissing(xv) || ismissing(yv))
            continue;
        d.x.push_back(xv);
        d.y.push_back(yv);
        d.rows.push_back(r);
        double e = 0;
        if (haveerr) {
            e = r < static_cast<int>(cols[2].size()) ? at(cols[2], r) : MISSING;
            if (ismissing(e))
                e = errmean;
        }
        d.dy.push_back(e);
        auto bound = [&](int c) {
            const double b = r < static_cast<int>(cols[static_cast<size_t>(c)].size())
                                 ? at(cols[static_cast<size_t>(c)], r)
                                 : MISSING;
            return ismissing(b) ? xv : b;
        };
        d.dx1.push_back(havebounds ? bound(4) : xv);
        d.dx2.push_back(havebounds ? bound(5) : xv);
        double e2 = 0;
        if (havedy2) {
            e2 = r < static_cast<int>(cols[6].size()) ? at(cols[6], r) : MISSING;
            if (ismissing(e2))
                e2 = 0;
        }
        d.dy2.push_back(e2);
    }
    d.npoints = static_cast<int>(d.x.size()) - 1;
    if (!haveerr) {
        // All points get a tenth of the standard deviation of y; a flat y gets 1 (any positive value
        // gives the same flat curve).
        double e = 0.1 * vecstd(d.y);
        if (!(e > 0))
            e = 1;
        for (int i = 1; i <= d.npoints; ++i)
            d.dy[static_cast<size_t>(i)] = e;
    } else {
        for (int i = 1; i <= d.npoints; ++i)
            if (!(at(d.dy, i) > 0))
                return "Standard errors must be positive";
    }
    d.interpx.assign(1, 0);
    if (d.ncols >= 4)
        for (size_t r = 1; r < cols[3].size(); ++r)
            if (!ismissing(cols[3][r]))
                d.interpx.push_back(cols[3][r]);
    d.ninterp = static_cast<int>(d.interpx.size()) - 1;
    // Merged points: sorted by x, each run of equal x one point with inverse-variance weights.
    TarrayD xs = d.x, idx(static_cast<size_t>(d.npoints + 1), 0);
    for (int i = 1; i <= d.npoints; ++i)
        idx[static_cast<size_t>(i)] = i;
    heapsort2(d.npoints, xs, idx);
    d.xred.assign(1, 0);
    d.yred = d.dyred = d.xred;
    // Points at the same x with y = 2 and 5 and errors 1 and 2 have weights 1 and 0.25, giving y =
    // 3.25 / 1.25 = 2.6 and an error of about 0.894.
    for (int i = 1; i <= d.npoints;) {
        double sw = 0, swy = 0;
        int j = i;
        for (; j <= d.npoints && at(xs, j) == at(xs, i); ++j) {
            const int k = static_cast<int>(at(idx, j));
            const double w = 1 / (at(d.dy, k) * at(d.dy, k));
            sw += w;
            swy += w * at(d.y, k);
        }
        d.xred.push_back(at(xs, i));
        d.yred.push_back(swy / sw);
        d.dyred.push_back(1 / std::sqrt(sw));
        i = j;
    }
    d.npointsred = static_cast<int>(d.xred.size()) - 1;
    if (d.npointsred < 2)
        return "At least two distinct x values required";
    data = std::move(d);
    return {};
}

// The curve is built aside and handed over on success, so a failed fit leaves the caller's curve
// as it was.
int fitspline(Tsplinecore& core, const Tsplinedata& data, double SF, Tsplinecurve& curve) {
    const int n = data.npointsred;
    Tsplinecurve c;
    c.n = n;
    c.bp = data.xred;
    c.a = makesplinea(n);
    c.coef = makesplinecoef(n);
    core.smooth(data.xred, data.yred, data.dyred, n, c.a, SF * SF * n);
    if (core.err != 0)
        return core.err;
    transposecoef(c.a, n, c.coef);
    curve = std::move(c);
    return 0;
}

double splinevalue(Tsplinecore& core, const Tsplinecurve& curve, double x) {
    return core.ppvalu(curve.bp, curve.coef, curve.n - 1, 4, 0, x);
}

// Each accepted pair yields two normal deviates; the second waits in st for the next call.
// Rejecting r = 0 keeps the logarithm and the division defined.
double platformgasdev(Tnormalstate& st) {
    if (st.iset != 0) {
        st.iset = 0;
        return st.gset;
    }
    double g1, g2, r;
    do {
        g1 = 2 * platformrandom() - 1;
        g2 = 2 * platformrandom() - 1;
        r = g1 * g1 + g2 * g2;
    } while (!(r > 0 && r < 1));
    const double f = std::sqrt(-2 * std::log(r) / r);
    st.gset = g1 * f;
    st.iset = 1;
    return g2 * f;
}

Tsplineboot splinebootstrap(const Tsplinedata& data, bool monotoneoption, Tnormalstate& st,
                            const std::function<void(int)>& progress, int threads) {
    constexpr int N = 1000, maxattempts = 2 * N, nband = 50, chunk = 200;
    const int n = data.npoints, ni = data.ninterp, nd = std::max(ni - 1, 0);
    const int width = ni + nd + nband;
    Tsplineboot b;
    b.confx.assign(nband + 1, 0);
    const double x1 = at(data.xred, 1), x2 = at(data.xred, data.npointsred);
    for (int k = 1; k <= nband; ++k)
        b.confx[static_cast<size_t>(k)] = x1 + (x2 - x1) * (k - 1) / 49.0;
    // Values of the succeeded replicates: interpolations, differences, band points.
    std::vector<TarrayD> values(static_cast<size_t>(width), TarrayD(N + 1, 0));
    const int t = splinethreads(threads);
    struct Tbootworker {
        Tsplinecore core;
        TarrayD xs, ys, dys, idx;
        TarrayDD a, coef;
    };
    std::vector<Tbootworker> workers(static_cast<size_t>(t));
    for (Tbootworker& w : workers) {
        w.core.monotoneoption = monotoneoption;
        w.xs.resize(static_cast<size_t>(n + 1));
        w.ys = w.dys = w.idx = w.xs;
        w.a = makesplinea(n);
        w.coef = makesplinecoef(n);
    }
    std::vector<TarrayD> drawnx(chunk, TarrayD(static_cast<size_t>(n + 1))), drawny = drawnx;
    std::vector<TarrayD> out(chunk, TarrayD(static_cast<size_t>(width + 1)));
    // Chars rather than a vector of bool, whose packed bits could not be written by several
    // threads at once.
    std::vector<char> good(chunk);
    const bool perturbx = data.ncols >= 6;
    const TarrayD& e = data.ncols >= 7 ? data.dy2 : data.dy;
    while (b.succeeded < N && b.attempts < maxattempts) {
        // No more attempts are drawn than could still be needed: after 990 successes a round has
        // 10, and if two of them fail the next has 2. Drawing serially makes the random sequence
        // independent of the thread count.
        const int now = std::min({chunk, N - b.succeeded, maxattempts - b.attempts});
        // The draws, serial, in attempt order.
        for (int c = 0; c < now; ++c) {
            const int next = b.succeeded + c + 1;
            if (next % 200 == 0 && progress)
                progress((next - 1) * 100 / N);
            TarrayD& dx = drawnx[static_cast<size_t>(c)];
            TarrayD& dyv = drawny[static_cast<size_t>(c)];
            for (int i = 1; i <= n; ++i) {
                double xv = at(data.x, i);
                if (perturbx) {
                    const double lo = at(data.dx1, i), hi = at(data.dx2, i);
                    // A nonzero second bound means a uniform draw between the bounds; a zero one
                    // makes the first the standard deviation around x. Missing bounds were
                    // replaced by x itself, so such a point stays in place.
                    xv = hi != 0 ? lo + platformrandom() * (hi - lo) : xv + lo * platformgasdev(st);
                }
                dx[static_cast<size_t>(i)] = xv;
                dyv[static_cast<size_t>(i)] = at(data.y, i) + at(e, i) * platformgasdev(st);
            }
        }
        // The fits, in parallel, each attempt on one thread.
        splineparallel(now, t, [&](int c, int thread) {
            Tbootworker& w = workers[static_cast<size_t>(thread)];
            const TarrayD& dx = drawnx[static_cast<size_t>(c)];
            const TarrayD& dyv = drawny[static_cast<size_t>(c)];
            for (int i = 1; i <= n; ++i) {
                w.xs[static_cast<size_t>(i)] = dx[static_cast<size_t>(i)];
                w.idx[static_cast<size_t>(i)] = i;
            }
            heapsort2(n, w.xs, w.idx);
            for (int i = 1; i <= n; ++i) {
                const int k = static_cast<int>(w.idx[static_cast<size_t>(i)]);
                w.ys[static_cast<size_t>(i)] = dyv[static_cast<size_t>(k)];
                w.dys[static_cast<size_t>(i)] = at(data.dy, k);
            }
            good[static_cast<size_t>(c)] = 0;
            // One thread here, since the attempts already share out the threads. The smoothing is
            // chosen anew for every replicate.
            const double SF = w.core.crossvalidate(w.xs, w.ys, w.dys, n, 1);
            if (SF == -1)
                return;
            w.core.smooth(w.xs, w.ys, w.dys, n, w.a, SF * SF * n);
            if (w.core.err != 0)
                return;
            transposecoef(w.a, n, w.coef);
            TarrayD& o = out[static_cast<size_t>(c)];
            auto value = [&](double xv) { return w.core.ppvalu(w.xs, w.coef, n - 1, 4, 0, xv); };
            for (int k = 1; k <= ni; ++k)
                o[static_cast<size_t>(k)] = value(at(data.interpx, k));
            for (int k = 1; k <= nd; ++k)
                o[static_cast<size_t>(ni + k)] = o[static_cast<size_t>(k + 1)] - o[static_cast<size_t>(k)];
            for (int k = 1; k <= nband; ++k)
                o[static_cast<size_t>(ni + nd + k)] = value(b.confx[static_cast<size_t>(k)]);
            good[static_cast<size_t>(c)] = 1;
        });
        for (int c = 0; c < now; ++c) {
            ++b.attempts;
            if (!good[static_cast<size_t>(c)])
                continue;
            ++b.succeeded;
            for (int k = 0; k < width; ++k)
                values[static_cast<size_t>(k)][static_cast<size_t>(b.succeeded)] =
                    out[static_cast<size_t>(c)][static_cast<size_t>(k + 1)];
        }
    }
    if (b.succeeded < N)
        return b;
    // Of the 1000 sorted values the 25th and the 975th are taken, which gives 95% limits for each
    // quantity separately.
    const auto lo = static_cast<size_t>(N * 0.025), hi = static_cast<size_t>(N * 0.975);
    for (TarrayD& v : values)
        heapsort(N, v);
    auto limits = [&](int first, int count, TarrayD& l, TarrayD& h) {
        l.assign(static_cast<size_t>(count + 1), 0);
        h = l;
        for (int k = 1; k <= count; ++k) {
            l[static_cast<size_t>(k)] = values[static_cast<size_t>(first + k - 1)][lo];
            h[static_cast<size_t>(k)] = values[static_cast<size_t>(first + k - 1)][hi];
        }
    };
    limits(0, ni, b.interplo, b.interphi);
    limits(ni, nd, b.difflo, b.diffhi);
    limits(ni + nd, nband, b.conflo, b.confhi);
    b.ok = true;
    return b;
}
