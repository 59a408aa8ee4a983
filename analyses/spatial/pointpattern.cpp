#include "analyses/spatial/pointpattern.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>

#include "numlib/distributions.h"
#include "numlib/parallel.h"
#include "numlib/ran1stream.h"

// The square roots of the pair loops need not set errno (their arguments are never negative), so
// that they compile to vector instructions.
#if defined(__GNUC__) && !defined(__clang__)
#define PP_NOERRNO __attribute__((optimize("no-math-errno")))
#else
#define PP_NOERRNO
#endif

Tpointrect boundingrect(const TarrayD& x, const TarrayD& y, int n) {
    Tpointrect b{x[1], x[1], y[1], y[1]};
    for (int i = 2; i <= n; ++i) {
        b.minx = std::min(b.minx, x[i]);
        b.maxx = std::max(b.maxx, x[i]);
        b.miny = std::min(b.miny, y[i]);
        b.maxy = std::max(b.maxy, y[i]);
    }
    return b;
}

Tpointrect studyrectangle(const Tpointrect& b) {
    const double cx = (b.minx + b.maxx) / 2, cy = (b.miny + b.maxy) / 2;
    const double hx = 1.001 * (b.maxx - b.minx) / 2, hy = 1.001 * (b.maxy - b.miny) / 2;
    return {cx - hx, cx + hx, cy - hy, cy + hy};
}

// ---------------------------------------------------------------------------------------------
// Nearest neighbours

double convexarea(const TarrayD& x, const TarrayD& y, int n) {
    if (n < 3)
        return 0;
    std::vector<double> px(static_cast<size_t>(n) + 1), py(static_cast<size_t>(n) + 1);
    int start = 0;
    for (int i = 0; i < n; ++i) {
        px[static_cast<size_t>(i)] = x[static_cast<size_t>(i) + 1];
        py[static_cast<size_t>(i)] = y[static_cast<size_t>(i) + 1];
        if (py[static_cast<size_t>(i)] < py[static_cast<size_t>(start)])
            start = i;
    }
    std::swap(px[0], px[static_cast<size_t>(start)]);
    std::swap(py[0], py[static_cast<size_t>(start)]);
    px[static_cast<size_t>(n)] = px[0];
    py[static_cast<size_t>(n)] = py[0];
    constexpr double twopi = 2 * M_PI;
    double previous = -1;
    int f = 0;
    for (;;) {
        int best = -1;
        double bestangle = 0, bestdist = 0;
        const int last = f == 0 ? n - 1 : n;
        for (int k = f + 1; k <= last; ++k) {
            const double dx = px[static_cast<size_t>(k)] - px[static_cast<size_t>(f)];
            const double dy = py[static_cast<size_t>(k)] - py[static_cast<size_t>(f)];
            const double d2 = dx * dx + dy * dy;
            if (d2 == 0)
                continue;
            double a = std::atan2(dy, dx);
            if (a < 0)
                a += twopi;
            if (a <= previous)
                continue;
            if (best < 0 || a < bestangle || (a == bestangle && d2 > bestdist)) {
                best = k;
                bestangle = a;
                bestdist = d2;
            }
        }
        if (best < 0 || best == n)
            break;
        ++f;
        std::swap(px[static_cast<size_t>(f)], px[static_cast<size_t>(best)]);
        std::swap(py[static_cast<size_t>(f)], py[static_cast<size_t>(best)]);
        previous = bestangle;
    }
    // The shoelace sum about the first corner: UTM coordinates keep their digits.
    double sum = 0;
    for (int k = 1; k < f; ++k) {
        const size_t a = static_cast<size_t>(k), b = static_cast<size_t>(k + 1);
        sum += (px[a] - px[0]) * (py[b] - py[0]) - (px[b] - px[0]) * (py[a] - py[0]);
    }
    return sum / 2;
}

Tneighbours nearestneighbours(const TarrayD& x, const TarrayD& y, int n, Tnnarea areamode, Tnnedge edge) {
    Tneighbours r;
    const Tpointrect b = boundingrect(x, y, n);
    const double w = b.width(), h = b.height();
    r.width = w;
    r.height = h;
    const double A = areamode == Tnnarea::Convexhull ? convexarea(x, y, n) : w * h;
    r.area = A;
    if (!(A > 0)) {
        r.zeroarea = true;
        return r;
    }
    const double N = n;
    r.delta = std::sqrt(A / N) / 2;
    double V = (4 - M_PI) * A / (4 * M_PI * N * N);
    if (edge == Tnnedge::Donnelly) {
        const double P = 2 * (w + h);
        r.delta += (0.0514 + 0.0412 / std::sqrt(N)) * P / N;
        V = 0.07 * A / (N * N) + 0.037 * P * std::sqrt(A / std::pow(N, 5));
    }
    r.se = std::sqrt(V);
    r.dists.assign(static_cast<size_t>(n) + 1, 0.0);
    r.directions.assign(static_cast<size_t>(n) + 1, 0.0);
    const bool wrap = edge == Tnnedge::Wraparound;
    // Each point on its own: the same comparisons in the same order as one search per point.
    parallelfor((n + 255) / 256, [&](int block) {
        const int first = block * 256 + 1, lastpoint = std::min(n, first + 255);
        for (int i = first; i <= lastpoint; ++i) {
            const double xi = x[static_cast<size_t>(i)], yi = y[static_cast<size_t>(i)];
            double best2 = 1e20; // (10^10)^2
            int nearest = 0;
            for (int j = 1; j <= n; ++j) {
                if (j == i)
                    continue;
                double dx = std::fabs(xi - x[static_cast<size_t>(j)]);
                double dy = std::fabs(yi - y[static_cast<size_t>(j)]);
                if (wrap) {
                    if (dx > w - dx)
                        dx = w - dx;
                    if (dy > h - dy)
                        dy = h - dy;
                }
                const double r2 = dx * dx + dy * dy;
                if (r2 < best2) {
                    best2 = r2;
                    nearest = j;
                }
            }
            r.dists[static_cast<size_t>(i)] = std::sqrt(best2);
            double dir =
                std::atan2(yi - y[static_cast<size_t>(nearest)], xi - x[static_cast<size_t>(nearest)]) * 180 / M_PI;
            while (dir > 180)
                dir -= 180;
            while (dir < 0)
                dir += 180;
            r.directions[static_cast<size_t>(i)] = dir;
        }
    });
    double sum = 0;
    for (int i = 1; i <= n; ++i)
        sum += r.dists[static_cast<size_t>(i)];
    r.dmean = sum / N;
    r.R = r.dmean / r.delta;
    r.Z = (r.dmean - r.delta) / r.se;
    r.p = erfcc(std::fabs(r.Z) / std::sqrt(2.0));
    return r;
}

// ---------------------------------------------------------------------------------------------
// Ripley's K

namespace {

// The eight corner angles of a point in the rectangle.
struct Tcorners {
    double lefttop, leftbottom, righttop, rightbottom, bottomleft, bottomright, topleft, topright;
};

// The outside arc beyond one edge at distance e < r from the point: two halves of arccos(e / r),
// each cut to its corner angle when the end of the half-chord h = r sin(arccos(e / r)) =
// sqrt(r^2 - e^2) lies beyond the neighbouring edge (cutfirst, cutsecond).
inline double ripleyedge(double e, double r, double r2, double along, double lowlimit, double highlimit,
                         double cornerhigh, double cornerlow) {
    const double h = std::sqrt(r2 - e * e);
    const bool high = along + h > highlimit, low = along - h < lowlimit;
    if (high && low)
        return cornerhigh + cornerlow;
    const double a = std::acos(e / r);
    return (high ? cornerhigh : a) + (low ? cornerlow : a);
}

// The isotropic edge-correction weight 2 pi / (2 pi - B) of the circle of radius r about (x, y),
// B the angle of the arc outside the rectangle.
inline double ripleyweight(double xi, double yi, double r, double r2, const Tpointrect& b, const Tcorners& c) {
    double B = 0;
    if (xi - r < b.minx)
        B += ripleyedge(xi - b.minx, r, r2, yi, b.miny, b.maxy, c.lefttop, c.leftbottom);
    if (xi + r > b.maxx)
        B += ripleyedge(b.maxx - xi, r, r2, yi, b.miny, b.maxy, c.righttop, c.rightbottom);
    if (yi - r < b.miny)
        B += ripleyedge(yi - b.miny, r, r2, xi, b.minx, b.maxx, c.bottomright, c.bottomleft);
    if (yi + r > b.maxy)
        B += ripleyedge(b.maxy - yi, r, r2, xi, b.minx, b.maxx, c.topright, c.topleft);
    return 2 * M_PI / (2 * M_PI - B);
}

} // namespace

PP_NOERRNO void computeripley(const TarrayD& x, const TarrayD& y, TarrayD& K, const TarrayD& d, int bins, int n,
                              double area, const Tpointrect& b) {
    for (int k = 1; k <= bins; ++k)
        K[static_cast<size_t>(k)] = 0;
    if (bins < 1)
        return;
    const double dmax = d[static_cast<size_t>(bins)];
    const double dmax2 = dmax * dmax;
    // weight sums by the first distance class that counts the pair (d[k] > r), then running sums.
    std::vector<double> classsum(static_cast<size_t>(bins) + 2, 0.0);
    const double scale = bins / dmax;
    // Every point's corner angles and inner margin (distances within it cross no edge: weight 1
    // without trigonometry).
    std::vector<Tcorners> corners(static_cast<size_t>(n) + 1);
    std::vector<double> inner(static_cast<size_t>(n) + 1);
    for (int i = 1; i <= n; ++i) {
        const double xi = x[static_cast<size_t>(i)], yi = y[static_cast<size_t>(i)];
        corners[static_cast<size_t>(i)] = {
            std::atan((b.maxy - yi) / (xi - b.minx)), std::atan((yi - b.miny) / (xi - b.minx)),
            std::atan((b.maxy - yi) / (b.maxx - xi)), std::atan((yi - b.miny) / (b.maxx - xi)),
            std::atan((xi - b.minx) / (yi - b.miny)), std::atan((b.maxx - xi) / (yi - b.miny)),
            std::atan((xi - b.minx) / (b.maxy - yi)), std::atan((b.maxx - xi) / (b.maxy - yi))};
        inner[static_cast<size_t>(i)] =
            std::min(std::min(xi - b.minx, b.maxx - xi), std::min(yi - b.miny, b.maxy - yi));
    }
    // Each unordered pair once: its distance and class, then the weights of both directions.
    std::vector<double> r2s(static_cast<size_t>(n) + 1);
    for (int i = 1; i < n; ++i) {
        const double xi = x[static_cast<size_t>(i)], yi = y[static_cast<size_t>(i)];
        for (int j = i + 1; j <= n; ++j) {
            const double dx = xi - x[static_cast<size_t>(j)], dy = yi - y[static_cast<size_t>(j)];
            r2s[static_cast<size_t>(j)] = dx * dx + dy * dy;
        }
        for (int j = i + 1; j <= n; ++j) {
            const double r2 = r2s[static_cast<size_t>(j)];
            // Pairs well beyond dmax skip the square root; the test on r itself decides at the border.
            if (r2 > dmax2 * 1.000001)
                continue;
            const double r = std::sqrt(r2);
            if (!(r < dmax))
                continue;
            const double wij = (r == 0 || r <= inner[static_cast<size_t>(i)])
                                   ? 1.0
                                   : ripleyweight(xi, yi, r, r2, b, corners[static_cast<size_t>(i)]);
            const double wji = (r == 0 || r <= inner[static_cast<size_t>(j)])
                                   ? 1.0
                                   : ripleyweight(x[static_cast<size_t>(j)], y[static_cast<size_t>(j)], r, r2, b,
                                                  corners[static_cast<size_t>(j)]);
            // The first class k with d[k] > r.
            int k = std::clamp(static_cast<int>(r * scale) + 1, 1, bins);
            while (k > 1 && d[static_cast<size_t>(k) - 1] > r)
                --k;
            while (k <= bins && !(d[static_cast<size_t>(k)] > r))
                ++k;
            classsum[static_cast<size_t>(k)] += wij + wji;
        }
    }
    double S = 0;
    const double divisor = n * (n / area);
    for (int k = 1; k <= bins; ++k) {
        S += classsum[static_cast<size_t>(k)];
        K[static_cast<size_t>(k)] = S / divisor;
    }
}

// ---------------------------------------------------------------------------------------------
// Correlation length and spanning tree

namespace {

// Class centres (j - 0.5) dmax / bins and zero counts.
void startclasses(int bins, double dmax, TarrayD& counts, TarrayD& centres) {
    for (int j = 1; j <= bins; ++j) {
        centres[static_cast<size_t>(j)] = (j - 0.5) * dmax / bins;
        counts[static_cast<size_t>(j)] = 0;
    }
}

// Counts a length s in class trunc(bins s / dmax) + 1 when that is at most bins.
inline void countlength(double s, int bins, double dmax, TarrayD& counts) {
    const double c = bins * s / dmax;
    if (c < bins) // also keeps the conversion in range
        counts[static_cast<size_t>(static_cast<int>(c)) + 1] += 1;
}

} // namespace

PP_NOERRNO double computecorr(const TarrayD& x, const TarrayD& y, int n, int bins, double rangex, double rangey,
                              TarrayD& counts, TarrayD& centres) {
    const double dmax = std::sqrt(rangex * rangex + rangey * rangey) / 2;
    startclasses(bins, dmax, counts, centres);
    // Point j against the points before it: the distances and their class positions bins s / dmax
    // in one pass the compiler vectorizes, then the sum (four running sums) and the counts.
    std::vector<double> s(static_cast<size_t>(n)), q(static_cast<size_t>(n));
    const double* px = x.data() + 1;
    const double* py = y.data() + 1;
    double sum[4] = {0, 0, 0, 0};
    std::vector<int64_t> cnt0(static_cast<size_t>(bins), 0), cnt1(static_cast<size_t>(bins), 0);
    for (int j = 1; j < n; ++j) {
        const double xj = px[j], yj = py[j];
        for (int k = 0; k < j; ++k) {
            const double dx = xj - px[k], dy = yj - py[k];
            s[static_cast<size_t>(k)] = std::sqrt(dx * dx + dy * dy);
            q[static_cast<size_t>(k)] = bins * s[static_cast<size_t>(k)] / dmax;
        }
        int k = 0;
        for (; k + 4 <= j; k += 4)
            for (int m = 0; m < 4; ++m)
                sum[m] += s[static_cast<size_t>(k + m)];
        for (; k < j; ++k)
            sum[0] += s[static_cast<size_t>(k)];
        // Alternate count rows, so that neighbouring pairs of one class do not wait on each other.
        for (k = 0; k + 2 <= j; k += 2) {
            const double c0 = q[static_cast<size_t>(k)], c1 = q[static_cast<size_t>(k) + 1];
            if (c0 < bins) // also keeps the conversion in range
                cnt0[static_cast<size_t>(c0)] += 1;
            if (c1 < bins)
                cnt1[static_cast<size_t>(c1)] += 1;
        }
        if (k < j && q[static_cast<size_t>(k)] < bins)
            cnt0[static_cast<size_t>(q[static_cast<size_t>(k)])] += 1;
    }
    for (int c = 0; c < bins; ++c)
        counts[static_cast<size_t>(c) + 1] =
            static_cast<double>(cnt0[static_cast<size_t>(c)] + cnt1[static_cast<size_t>(c)]);
    const double pairs = 0.5 * n * (n - 1.0);
    return ((sum[0] + sum[1]) + (sum[2] + sum[3])) / pairs;
}

PP_NOERRNO std::vector<double> mstlengths(const TarrayD& x, const TarrayD& y, int n) {
    std::vector<double> lengths;
    if (n < 2)
        return lengths;
    lengths.reserve(static_cast<size_t>(n) - 1);
    // Prim over the points outside the tree, kept packed: their coordinates, their squared distance
    // to the tree and the tree point it is measured from.
    const size_t m0 = static_cast<size_t>(n) - 1;
    std::vector<double> ox(x.begin() + 2, x.begin() + n + 1), oy(y.begin() + 2, y.begin() + n + 1);
    std::vector<double> best(m0, std::numeric_limits<double>::infinity());
    std::vector<int> from(m0, 1);
    std::vector<int> id(m0);
    for (size_t m = 0; m < m0; ++m)
        id[m] = static_cast<int>(m) + 2;
    size_t count = m0;
    double xa = x[1], ya = y[1];
    int added = 1;
    while (count > 0) {
        for (size_t m = 0; m < count; ++m) {
            const double dx = ox[m] - xa, dy = oy[m] - ya;
            const double d2 = dx * dx + dy * dy;
            if (d2 < best[m]) {
                best[m] = d2;
                from[m] = added;
            }
        }
        size_t nearest = 0;
        for (size_t m = 1; m < count; ++m)
            if (best[m] < best[nearest])
                nearest = m;
        const int a = from[nearest];
        // The length from the end points' coordinates.
        const double dx = x[static_cast<size_t>(a)] - ox[nearest];
        const double dy = y[static_cast<size_t>(a)] - oy[nearest];
        lengths.push_back(std::sqrt(dx * dx + dy * dy));
        added = id[nearest];
        xa = ox[nearest];
        ya = oy[nearest];
        --count;
        ox[nearest] = ox[count];
        oy[nearest] = oy[count];
        best[nearest] = best[count];
        from[nearest] = from[count];
        id[nearest] = id[count];
    }
    return lengths;
}

double computemst(const TarrayD& x, const TarrayD& y, int n, int bins, double rangex, double rangey, TarrayD& counts,
                  TarrayD& centres) {
    const double dmax = std::sqrt(rangex * rangex + rangey * rangey) / 8;
    startclasses(bins, dmax, counts, centres);
    double sum = 0;
    for (const double L : mstlengths(x, y, n)) {
        sum += L;
        countlength(L, bins, dmax, counts);
    }
    return sum / (n - 1);
}

// ---------------------------------------------------------------------------------------------
// Monte Carlo runs

bool simulatepatterns(int n, int runs, const Tpointrect& r, Tran1stream& gen,
                      const std::function<void(int run, const TarrayD& x, const TarrayD& y)>& body,
                      const Tpatternprogress& progress, const Tpatterncancel& cancelled) {
    // Runs in batches of 20: the batch's deviates in order, then its runs in parallel.
    constexpr int batch = 20;
    std::vector<TarrayD> xs(batch, TarrayD(static_cast<size_t>(n) + 1, 0.0));
    std::vector<TarrayD> ys(batch, TarrayD(static_cast<size_t>(n) + 1, 0.0));
    const double wx = r.maxx - r.minx, wy = r.maxy - r.miny;
    for (int first = 1; first <= runs; first += batch) {
        const int count = std::min(batch, runs - first + 1);
        for (int b = 0; b < count; ++b) {
            const int run = first + b;
            if (cancelled && cancelled())
                return false;
            if (run % 10 == 0 && progress)
                progress(static_cast<int>(static_cast<int64_t>(run) * 100 / runs));
            TarrayD& px = xs[static_cast<size_t>(b)];
            TarrayD& py = ys[static_cast<size_t>(b)];
            for (int j = 1; j <= n; ++j) {
                px[static_cast<size_t>(j)] = r.minx + wx * gen.next();
                py[static_cast<size_t>(j)] = r.miny + wy * gen.next();
            }
        }
        // A failure inside a run (lack of memory) ends the runs and is raised on this thread.
        std::exception_ptr failure;
        std::mutex failuremutex;
        parallelfor(count, [&](int b) {
            if (cancelled && cancelled())
                return;
            try {
                body(first + b, xs[static_cast<size_t>(b)], ys[static_cast<size_t>(b)]);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(failuremutex);
                failure = std::current_exception();
            }
        });
        if (failure)
            std::rethrow_exception(failure);
    }
    return !(cancelled && cancelled());
}

void envelopes(const std::vector<TarrayD>& table, int runs, int bins, int lowrank, int highrank, TarrayD& lo,
               TarrayD& hi, TarrayD* mean) {
    std::vector<double> v(static_cast<size_t>(runs));
    for (int i = 1; i <= bins; ++i) {
        double sum = 0;
        for (int run = 1; run <= runs; ++run) {
            v[static_cast<size_t>(run) - 1] = table[static_cast<size_t>(run)][static_cast<size_t>(i)];
            sum += v[static_cast<size_t>(run) - 1];
        }
        std::sort(v.begin(), v.end());
        lo[static_cast<size_t>(i)] = v[static_cast<size_t>(lowrank) - 1];
        hi[static_cast<size_t>(i)] = v[static_cast<size_t>(highrank) - 1];
        if (mean)
            (*mean)[static_cast<size_t>(i)] = sum / runs;
    }
}

double montecarlop(const TarrayD& m, int runs, double observed, double expected) {
    const double limit = std::fabs(observed - expected);
    int count = 0;
    for (int run = 1; run <= runs; ++run)
        count += std::fabs(m[static_cast<size_t>(run)] - expected) >= limit;
    return (count + 1.0) / (runs + 1.0);
}

#undef PP_NOERRNO
