/*
 * Interpolates scattered z values onto a square grid after taking a fitted plane out of them.
 * griddingprepare must run first, because the other functions read the packed points, residuals
 * and plane it leaves in Tgridpoints. Inverse distance weighting then works straight from the
 * points, while the spline needs one splinesolve, whose inverse and weights serve gridspline_jack
 * and gridspline. Grids and jackknife estimates come out as residuals, so the caller finishes with
 * addtrend or trend(). Both grid functions derive the extent from the same points, which keeps
 * their nodes aligned with the trend added later.
 */
#include "analyses/spatial/gridding.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "analyses/spatial/pointsz.h"
#include "numlib/linalg.h"
#include "numlib/parallel.h"

bool griddingprepare(const TarrayD& x, const TarrayD& y, const TarrayD& z, int nrows, Tgridpoints& p,
                     std::string& message) {
    message.clear();
    Tgridpoints q;
    completexyz(x, y, z, nrows, q.arrx, q.arry, q.arrzorg, q.rows);
    // Index 0 is unused, so vectors of size 5 hold 4 points, the fewest accepted; a plane through
    // 3 points would fit them exactly and leave nothing to interpolate.
    q.arrM = static_cast<int>(q.arrx.size()) - 1;
    if (q.arrM <= 3) {
        message = "At least 4 rows must be selected";
        return false;
    }
    // The normal equations of the plane in coordinates and values less their means, so that
    // points at UTM offsets keep their digits; the plane passes through the centroid.
    double sx = 0, sy = 0, sz = 0;
    for (int i = 1; i <= q.arrM; ++i) {
        const auto k = static_cast<size_t>(i);
        sx += q.arrx[k];
        sy += q.arry[k];
        sz += q.arrzorg[k];
    }
    q.cx = sx / q.arrM;
    q.cy = sy / q.arrM;
    q.cz = sz / q.arrM;
    TarrayDD a(4, TarrayD(4, 0.0)), b(4, TarrayD(2, 0.0));
    // Row 1 belongs to the constant, rows 2 and 3 to the slopes. Sums of centred coordinates and
    // values are zero, so the other entries of row and column 1, and b[1][1], stay at 0.
    a[1][1] = q.arrM;
    for (int i = 1; i <= q.arrM; ++i) {
        const auto k = static_cast<size_t>(i);
        const double xi = q.arrx[k] - q.cx, yi = q.arry[k] - q.cy, zi = q.arrzorg[k] - q.cz;
        a[2][2] += xi * xi;
        a[2][3] += xi * yi;
        a[3][3] += yi * yi;
        b[2][1] += xi * zi;
        b[3][1] += yi * zi;
    }
    a[3][2] = a[2][3];
    int err = 0;
    // gaussj leaves the solution in b. Points on one straight line make the matrix singular, up to
    // rounding, because the slope across the line is undetermined.
    gaussj(a, 3, b, 1, err);
    if (err != 0)
        return false;
    q.b1 = b[2][1];
    q.b2 = b[3][1];
    // The same plane written about the origin; trend() uses the centred form, which keeps more
    // digits at large coordinates.
    q.b0 = q.cz - q.b1 * q.cx - q.b2 * q.cy;
    q.arrz.assign(static_cast<size_t>(q.arrM) + 1, 0.0);
    for (int i = 1; i <= q.arrM; ++i) {
        const auto k = static_cast<size_t>(i);
        q.arrz[k] = q.arrzorg[k] - q.trend(q.arrx[k], q.arry[k]);
    }
    p = std::move(q);
    return true;
}

Tgridextent boundgridding(const Tgridpoints& p) {
    double x0 = p.arrx[1], x1 = x0, y0 = p.arry[1], y1 = y0;
    for (int i = 2; i <= p.arrM; ++i) {
        const auto k = static_cast<size_t>(i);
        x0 = std::min(x0, p.arrx[k]);
        x1 = std::max(x1, p.arrx[k]);
        y0 = std::min(y0, p.arry[k]);
        y1 = std::max(y1, p.arry[k]);
    }
    // For x from 0 to 100 and y from 0 to 40, s is 105 and the extent runs from -2.5 to 102.5 in x
    // and from -32.5 to 72.5 in y.
    const double s = 1.05 * std::max(x1 - x0, y1 - y0);
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    return {cx - s / 2, cx + s / 2, cy - s / 2, cy + s / 2};
}

namespace {

// Inverse distance estimate at (x, y) from the points other than skip: the m nearest in order of
// distance (a partial sort of the work list instead of sorting all of them).
double idwestimate(const Tgridpoints& p, int m, double x, double y, int skip,
                   std::vector<std::pair<double, int>>& work) {
    work.clear();
    for (int k = 1; k <= p.arrM; ++k) {
        if (k == skip)
            continue;
        const double dx = x - p.arrx[static_cast<size_t>(k)], dy = y - p.arry[static_cast<size_t>(k)];
        work.emplace_back(std::sqrt(dx * dx + dy * dy), k);
    }
    if (work.empty())
        return 0;
    if (m == 0) {
        // Pairs compare by distance first and index second, so of equally near points the lowest
        // index wins.
        const auto nearest = std::min_element(work.begin(), work.end());
        return p.arrz[static_cast<size_t>(nearest->second)];
    }
    // The jackknife has only arrM - 1 candidates while m may be arrM; sorting past the end of work
    // would be undefined.
    m = std::min<int>(m, static_cast<int>(work.size()));
    std::partial_sort(work.begin(), work.begin() + m, work.end());
    double sw = 0, sz = 0;
    for (int t = 0; t < m; ++t) {
        const auto& [d, k] = work[static_cast<size_t>(t)];
        // A zero distance sorts to the front, so this returns before any division by zero; of
        // coinciding points the lowest index decides.
        if (d == 0)
            return p.arrz[static_cast<size_t>(k)];
        sz += p.arrz[static_cast<size_t>(k)] / d;
        sw += 1 / d;
    }
    // Residuals 3 and 6 at distances 1 and 2 give (3 + 3) / (1 + 0.5) = 4.
    return sz / sw;
}

} // namespace

void movingaverage(const Tgridpoints& p, int NN, TarrayDD& grd, int rows, int columns, const Tgridprogress& progress) {
    const Tgridextent e = boundgridding(p);
    for (int i = 1; i <= rows; ++i) {
        const double y = e.nodey(i, rows);
        TarrayD& row = grd[static_cast<size_t>(i)];
        constexpr int chunk = 8;
        // One task fills up to 8 columns and reuses its own work list, so tasks share no scratch
        // memory. With 100 columns there are 13 tasks, and the last fills columns 97 to 100.
        parallelfor((columns + chunk - 1) / chunk, [&](int c) {
            std::vector<std::pair<double, int>> work;
            work.reserve(static_cast<size_t>(p.arrM));
            for (int j = c * chunk + 1; j <= std::min(columns, (c + 1) * chunk); ++j)
                row[static_cast<size_t>(j)] = idwestimate(p, NN, e.nodex(j, columns), y, 0, work);
        });
        // Called outside the parallel body, in the caller's own thread, so the callback may touch
        // the user interface if the caller may.
        if (progress)
            progress(i);
    }
}

double movingaverage_jack(const Tgridpoints& p, int NN, int k) {
    std::vector<std::pair<double, int>> work;
    return idwestimate(p, NN, p.arrx[static_cast<size_t>(k)], p.arry[static_cast<size_t>(k)], k, work);
}

namespace {

double splinephi(bool multiquadric, double r) {
    if (multiquadric)
        return r;
    // The limit at r = 0 is 0, but computing it would give 0 times minus infinity, which is not a
    // number.
    return r > 0 ? r * r * std::log(r) : 0.0;
}

} // namespace

bool splinesolve(const Tgridpoints& p, bool multiquadric, Tsplinesystem& sys) {
    const int n = p.arrM, order = n + 3;
    TarrayDD a(static_cast<size_t>(order) + 1, TarrayD(static_cast<size_t>(order) + 1, 0.0));
    TarrayDD b(static_cast<size_t>(order) + 1, TarrayD(2, 0.0));
    for (int i = 1; i <= n; ++i) {
        const auto k = static_cast<size_t>(i);
        const double xi = p.arrx[k] / 1000, yi = p.arry[k] / 1000;
        for (int j = 1; j < i; ++j) {
            const double dx = xi - p.arrx[static_cast<size_t>(j)] / 1000,
                         dy = yi - p.arry[static_cast<size_t>(j)] / 1000;
            // Only pairs with j < i are computed and mirrored; the diagonal keeps its initial 0,
            // which is φ(0) for both functions. Two points at the same place give identical rows
            // and so a singular system.
            a[k][static_cast<size_t>(j)] = a[static_cast<size_t>(j)][k] =
                splinephi(multiquadric, std::sqrt(dx * dx + dy * dy));
        }
        // The border carries the linear term. Its rows have right-hand side 0, which forces the
        // weights, and the weights times x and times y, to sum to zero.
        a[k][static_cast<size_t>(n + 1)] = a[static_cast<size_t>(n + 1)][k] = 1;
        a[k][static_cast<size_t>(n + 2)] = a[static_cast<size_t>(n + 2)][k] = xi;
        a[k][static_cast<size_t>(n + 3)] = a[static_cast<size_t>(n + 3)][k] = yi;
        b[k][1] = p.arrz[k];
    }
    int err = 0;
    gaussj(a, order, b, 1, err);
    if (err != 0)
        return false;
    sys.multiquadric = multiquadric;
    sys.n = n;
    sys.inv = std::move(a);
    sys.w.assign(static_cast<size_t>(order) + 1, 0.0);
    for (int i = 1; i <= order; ++i)
        sys.w[static_cast<size_t>(i)] = b[static_cast<size_t>(i)][1];
    return true;
}

void gridspline(const Tgridpoints& p, const Tsplinesystem& sys, TarrayDD& grd, int rows, int columns,
                const Tgridprogress& progress) {
    const Tgridextent e = boundgridding(p);
    const int n = sys.n;
    TarrayD sx(static_cast<size_t>(n) + 1), sy(static_cast<size_t>(n) + 1);
    for (int k = 1; k <= n; ++k) {
        sx[static_cast<size_t>(k)] = p.arrx[static_cast<size_t>(k)] / 1000;
        sy[static_cast<size_t>(k)] = p.arry[static_cast<size_t>(k)] / 1000;
    }
    const TarrayD& w = sys.w;
    for (int i = 1; i <= rows; ++i) {
        const double y = e.nodey(i, rows) / 1000;
        TarrayD& row = grd[static_cast<size_t>(i)];
        parallelfor(columns, [&](int c) {
            const int j = c + 1;
            const double x = e.nodex(j, columns) / 1000;
            // x, y, sx and sy are all divided by 1000 as in splinesolve; the weights hold only for
            // that scaling.
            double v =
                w[static_cast<size_t>(n + 1)] + w[static_cast<size_t>(n + 2)] * x + w[static_cast<size_t>(n + 3)] * y;
            for (int k = 1; k <= n; ++k) {
                const double dx = x - sx[static_cast<size_t>(k)], dy = y - sy[static_cast<size_t>(k)];
                v += w[static_cast<size_t>(k)] * splinephi(sys.multiquadric, std::sqrt(dx * dx + dy * dy));
            }
            row[static_cast<size_t>(j)] = v;
        });
        if (progress)
            progress(i);
    }
}

double gridspline_jack(const Tgridpoints& p, const Tsplinesystem& sys, int k) {
    const auto kk = static_cast<size_t>(k);
    // sys must have been solved from this p. A residual of 3 with weight 0.5 and diagonal 0.25
    // gives 3 - 2 = 1.
    return p.arrz[kk] - sys.w[kk] / sys.inv[kk][kk];
}

void addtrend(const Tgridpoints& p, const Tgridextent& e, TarrayDD& grd, int rows, int columns) {
    // Adds in place, so it must run once per grid, with the extent the grid was filled on.
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= columns; ++j)
            grd[static_cast<size_t>(i)][static_cast<size_t>(j)] += p.trend(e.nodex(j, columns), e.nodey(i, rows));
}
