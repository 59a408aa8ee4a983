/*
 * Turns plot data into plain coordinates, grids, tiles and rings that drawing code can use without
 * further arithmetic. Ternary data passes through ternarypoint, then mergeternarypoints, and its
 * distinct positions can then feed gridspline; tridensity works on the same grid nodes but takes
 * unmerged points as well. The mosaic layouts share one strip routine that stacks tiles downwards,
 * and the radar part derives scale, vertices and rings from one block. The functions keep no
 * state; results go back by value or through reference arguments.
 */
#include "plots/plotgeometry.h"

#include <algorithm>
#include <cmath>

#include "graphics/graphticks.h"
#include "numlib/linalg.h"

// The geographical form mirrors and turns the angle: 90 degrees gives theta = 90 - 90 = 0, so the
// point lies due east. A negative radius lands on the opposite side, for example angle 0 and
// radius -2 give (-2, 0). MISSING is not tested here, so callers filter it first.
void polarpoint(double angle, double radius, bool geographic, double& x, double& y) {
    const double theta = geographic ? M_PI / 2 - angle * M_PI / 180 : angle * M_PI / 180;
    x = radius * std::cos(theta);
    y = radius * std::sin(theta);
}

bool ternarypoint(double a, double b, double c, double& x, double& y) {
    if (a == MISSING || b == MISSING || c == MISSING)
        return false;
    // The sum can be 0 without all components being 0, as for 1, -1, 0, and the division below
    // needs the test in that case too.
    const double s = a + b + c;
    if (s == 0)
        return false;
    // The shares first, so that proportions given in percent or as fractions meet exactly.
    const double fa = a / s, fc = c / s;
    // b acts only through the sum. Components 20, 30, 50 give fa = 0.2 and fc = 0.5, hence x = 0.6
    // and y = 0.173; pure a gives the top corner (0.5, 0.866).
    x = fc + fa / 2;
    y = std::sqrt(3.0) / 2 * fa;
    return true;
}

// The divisors 79 and 68 are one less than TERNARYCOLS and TERNARYROWS, so that first and last
// nodes fall exactly on the edges; they must change together with those constants.
double ternarygridx(int column) { return (column - 1) / 79.0; }
double ternarygridy(int row) { return std::sqrt(3.0) / 2 * (69 - row) / 68.0; }

// Sorts row numbers by position, maps each row to the first row of its position, then averages.
// Positions P, Q, P with values 2, 5, 4 give first = 1, 2, 1 and the result P with 3, Q with 5,
// while zmin and zmax stay 2 and 5 from the unmerged values.
Tternarypoints mergeternarypoints(const TarrayD& x, const TarrayD& y, const TarrayD& z, int m) {
    Tternarypoints p;
    // Element 0 is a filler, so that the push_back calls below start at index 1.
    p.x.assign(1, 0);
    p.y.assign(1, 0);
    p.z.assign(1, 0);
    if (m < 1)
        return p;
    p.zmin = p.zmax = z[1];
    for (int i = 1; i <= m; ++i) {
        p.zmin = std::min(p.zmin, z[static_cast<size_t>(i)]);
        p.zmax = std::max(p.zmax, z[static_cast<size_t>(i)]);
    }
    // Exact coincidence only: a sorted index finds the later points at the same position in
    // n log n instead of comparing every pair.
    std::vector<int> order(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i)
        order[static_cast<size_t>(i)] = i + 1;
    // The row number breaks ties, so the head of each run of equal positions is its earliest row;
    // the output loop relies on that.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        if (x[static_cast<size_t>(a)] != x[static_cast<size_t>(b)])
            return x[static_cast<size_t>(a)] < x[static_cast<size_t>(b)];
        if (y[static_cast<size_t>(a)] != y[static_cast<size_t>(b)])
            return y[static_cast<size_t>(a)] < y[static_cast<size_t>(b)];
        return a < b;
    });
    std::vector<int> first(static_cast<size_t>(m) + 1, 0); // the first row at each row's position
    // Each pass consumes one run of equal positions. The head compares equal to itself, so e
    // advances at least once and the loop ends.
    for (size_t k = 0; k < order.size();) {
        size_t e = k;
        const int head = order[k];
        while (e < order.size() && x[static_cast<size_t>(order[e])] == x[static_cast<size_t>(head)] &&
               y[static_cast<size_t>(order[e])] == y[static_cast<size_t>(head)]) {
            first[static_cast<size_t>(order[e])] = head;
            ++e;
        }
        k = e;
    }
    std::vector<double> sum(static_cast<size_t>(m) + 1, 0.0);
    std::vector<int> count(static_cast<size_t>(m) + 1, 0);
    // Sums and counts gather at the index of the first row; the entries of later duplicates stay 0
    // and are never read.
    for (int i = 1; i <= m; ++i) {
        sum[static_cast<size_t>(first[static_cast<size_t>(i)])] += z[static_cast<size_t>(i)];
        ++count[static_cast<size_t>(first[static_cast<size_t>(i)])];
    }
    // Going by row number instead of sorted order restores the order of first appearance.
    for (int i = 1; i <= m; ++i)
        if (first[static_cast<size_t>(i)] == i) {
            ++p.n;
            p.x.push_back(x[static_cast<size_t>(i)]);
            p.y.push_back(y[static_cast<size_t>(i)]);
            p.z.push_back(sum[static_cast<size_t>(i)] / count[static_cast<size_t>(i)]);
        }
    return p;
}

// Fits z = c0 + cx x + cy y + sum of w_i times the distance to point i. Two points at the same
// position give two equal rows, and points all on one line make the border rows dependent; both
// make the matrix singular, so coincident points must be merged beforehand. err is set on failure
// but not cleared on success, so the caller has to zero it first.
void gridspline(TarrayDD& grid, const TarrayD& x, const TarrayD& y, const TarrayD& z, int n, int rows, int cols,
                int& err) {
    const int order = n + 3;
    TarrayDD a(static_cast<size_t>(order) + 1, TarrayD(static_cast<size_t>(order) + 1, 0.0));
    TarrayDD b(static_cast<size_t>(order) + 1, TarrayD(2, 0.0));
    for (int i = 1; i <= n; ++i) {
        TarrayD& row = a[static_cast<size_t>(i)];
        for (int j = 1; j <= n; ++j)
            row[static_cast<size_t>(j)] = std::hypot(x[static_cast<size_t>(i)] - x[static_cast<size_t>(j)],
                                                     y[static_cast<size_t>(i)] - y[static_cast<size_t>(j)]);
        // The border is filled symmetrically: its columns carry the linear trend, its rows demand
        // that the weights sum to 0 and have no first moment in x or y. Their right-hand sides and
        // the 3 x 3 corner keep the initial 0.
        row[static_cast<size_t>(n + 1)] = a[static_cast<size_t>(n + 1)][static_cast<size_t>(i)] = 1;
        row[static_cast<size_t>(n + 2)] = a[static_cast<size_t>(n + 2)][static_cast<size_t>(i)] =
            x[static_cast<size_t>(i)];
        row[static_cast<size_t>(n + 3)] = a[static_cast<size_t>(n + 3)][static_cast<size_t>(i)] =
            y[static_cast<size_t>(i)];
        b[static_cast<size_t>(i)][1] = z[static_cast<size_t>(i)];
    }
    int failed = 0;
    gaussj(a, order, b, 1, failed);
    if (failed) {
        err = 1;
        return;
    }
    // After gaussj, b holds the solution in place of the right-hand side: the n weights first,
    // then the three trend coefficients.
    const double c0 = b[static_cast<size_t>(n + 1)][1], cx = b[static_cast<size_t>(n + 2)][1],
                 cy = b[static_cast<size_t>(n + 3)][1];
    const double root3 = std::sqrt(3.0);
    for (int r = 1; r <= rows; ++r) {
        const double gy = ternarygridy(r);
        for (int c = 1; c <= cols; ++c) {
            const double gx = ternarygridx(c);
            double v = 0;
            // The product is the height of the triangle above gx: 0 at both ends, 0.866 in the
            // middle. At gx = 0.25 it is 0.433, so nodes up to 0.463 are evaluated and the margin
            // covers cells cut by the edge.
            if (!(gy > root3 * (0.5 - std::fabs(gx - 0.5)) + 0.03)) {
                v = c0 + cx * gx + cy * gy;
                for (int i = 1; i <= n; ++i)
                    v += b[static_cast<size_t>(i)][1] *
                         std::hypot(gx - x[static_cast<size_t>(i)], gy - y[static_cast<size_t>(i)]);
            }
            grid[static_cast<size_t>(r)][static_cast<size_t>(c)] = v;
        }
    }
}

// Each node sums the kernel over all points, so the cost is 5520 times n. Unlike gridspline it
// does not mask nodes outside the triangle, and with n = 0 the grid stays 0.
TarrayDD tridensity(const TarrayD& x, const TarrayD& y, int n) {
    constexpr double h = 0.08;
    // With h = 0.08 norm is about 0.0201 and scale is -78.125. A single point on a node gives 49.7
    // there, and a node 0.08 away gets exp(-0.5) of that, about 30.2.
    const double norm = M_PI * h * h, scale = -1 / (2 * h * h);
    TarrayDD grid(TERNARYROWS + 1, TarrayD(TERNARYCOLS + 1, 0.0));
    for (int r = 1; r <= TERNARYROWS; ++r) {
        const double gy = ternarygridy(r);
        for (int c = 1; c <= TERNARYCOLS; ++c) {
            const double gx = ternarygridx(c);
            double s = 0;
            for (int i = 1; i <= n; ++i) {
                const double dx = gx - x[static_cast<size_t>(i)], dy = gy - y[static_cast<size_t>(i)];
                s += std::exp((dx * dx + dy * dy) * scale);
            }
            grid[static_cast<size_t>(r)][static_cast<size_t>(c)] = s / norm;
        }
    }
    return grid;
}

// All dimensions get one extra element for indexing from 1. The cells start as absent with count
// 0, so a count takes effect only once its present flag is set as well.
Tmosaictable::Tmosaictable(int a, int s, int c)
    : bands(a), strips(s), levels(c),
      count(static_cast<size_t>(a) + 1,
            std::vector<std::vector<double>>(static_cast<size_t>(s) + 1,
                                             std::vector<double>(static_cast<size_t>(c) + 1, 0.0))),
      present(static_cast<size_t>(a) + 1,
              std::vector<std::vector<char>>(static_cast<size_t>(s) + 1,
                                             std::vector<char>(static_cast<size_t>(c) + 1, 0))) {}

namespace {

double mosaiccell(const Tmosaictable& t, int a, int s, int c) {
    return t.count[static_cast<size_t>(a)][static_cast<size_t>(s)][static_cast<size_t>(c)];
}
bool mosaichas(const Tmosaictable& t, int a, int s, int c) {
    return t.present[static_cast<size_t>(a)][static_cast<size_t>(s)][static_cast<size_t>(c)] != 0;
}
// A zero whole yields 0, which turns empty strips and bands into zero sizes instead of a division
// by zero.
double mosaicratio(double part, double whole) { return whole == 0 ? 0 : part / whole; }

// The tiles of one strip of band a from the top y downwards: each combination with a row gets a
// tile of its share of the strip's height; every level takes its gap. Returns the last y.
double mosaicstrip(Tmosaic& m, const Tmosaictable& t, int a, int s, double x, double w, double y, double height,
                   double gap, bool hidezero, double labeldy) {
    // Counts 30 and 10 with height 100, gap 2 and y = 104 give v = 40: the first tile runs from
    // 104 to 29, the second from 27 to 2, and 0 is returned.
    double v = 0;
    for (int c = 1; c <= t.levels; ++c)
        if (mosaichas(t, a, s, c))
            v += mosaiccell(t, a, s, c);
    for (int c = 1; c <= t.levels; ++c) {
        double h = 0;
        if (mosaichas(t, a, s, c)) {
            const double count = mosaiccell(t, a, s, c);
            h = mosaicratio(count, v) * height;
            Tmosaictile tile;
            tile.level = c;
            tile.strip = s;
            tile.count = count;
            tile.left = x;
            tile.right = x + w;
            tile.top = y;
            tile.bottom = y - h;
            tile.drawn = h > 0 || !hidezero;
            // Names are written once, beside the leftmost strip; a level whose tile is absent or
            // hidden there gets no name.
            tile.labelled = s == 1 && tile.drawn;
            if (tile.labelled)
                m.labels.push_back(Tmosaiclabel{1, c, -8, y - h + labeldy});
            m.tiles.push_back(tile);
        }
        y = y - h - gap;
    }
    return y;
}

double mosaictotal(const Tmosaictable& t, int a) {
    double sum = 0;
    for (int s = 1; s <= t.strips; ++s)
        for (int c = 1; c <= t.levels; ++c)
            if (mosaichas(t, a, s, c))
                sum += mosaiccell(t, a, s, c);
    return sum;
}

} // namespace

// Strip widths are shares of the grand total, tile heights shares of their strip. Strip sums 30
// and 10 with gap 2 give widths 75 and 25, starting at x = 0 and 77. The stack starts at R * gap +
// 100 because the returned y is lower by the R gaps and the full height.
Tmosaic mosaictwoway(const Tmosaictable& t, double gap, bool hidezero, bool tablemode) {
    Tmosaic m;
    const int R = t.levels, S = t.strips;
    m.total = mosaictotal(t, 1);
    double x = 0;
    for (int s = 1; s <= S; ++s) {
        m.labels.push_back(Tmosaiclabel{0, s, x, R * gap + 107});
        double v = 0;
        for (int r = 1; r <= R; ++r)
            if (mosaichas(t, 1, s, r))
                v += mosaiccell(t, 1, s, r);
        const double w = mosaicratio(v, m.total) * 100;
        if (m.total != 0)
            mosaicstrip(m, t, 1, s, x, w, R * gap + 100, 100, gap, hidezero, tablemode ? 0 : 1);
        x += w + gap;
    }
    m.xmin = -10;
    m.xmax = S * gap + 100;
    m.ymin = 0;
    m.ymax = R * gap + 115;
    return m;
}

Tmosaic mosaicthreeway(const Tmosaictable& t, double gap, bool hidezero) {
    Tmosaic m;
    const int A = t.bands, S = t.strips, C = t.levels;
    for (int a = 1; a <= A; ++a)
        m.total += mosaictotal(t, a);
    // A band has C - 1 inner gaps and two gaps separate bands: the one after its last level and
    // the one subtracted below. With A = 2, C = 3, gap = 1 top is 106; bands of height 60 and 40
    // then start at 106 and 42, and the last tile ends at 0.
    const double top = gap * A * (C - 1) + 2 * gap * (A - 1) + 100;
    double Y = top;
    for (int a = 1; a <= A; ++a) {
        const double b = mosaictotal(t, a);
        const double H = mosaicratio(b, m.total) * 100;
        m.labels.push_back(Tmosaiclabel{2, a, -14, Y - H + 1});
        double x = 0, y = Y;
        for (int s = 1; s <= S; ++s) {
            // Strip widths differ between bands, so the strip names follow the positions of the
            // first band only.
            if (a == 1)
                m.labels.push_back(Tmosaiclabel{0, s, x, Y + 10});
            double v = 0;
            for (int c = 1; c <= C; ++c)
                if (mosaichas(t, a, s, c))
                    v += mosaiccell(t, a, s, c);
            // The width is a share of the band, not of the grand total, so the tiles of a
            // non-empty band add up to 100 across.
            const double w = mosaicratio(v, b) * 100;
            y = m.total != 0 ? mosaicstrip(m, t, a, s, x, w, Y, H, gap, hidezero, 1) : Y - C * gap;
            x += w + gap;
        }
        if (S == 0)
            y = Y - C * gap - H;
        Y = y - gap;
    }
    m.xmin = -16;
    m.xmax = S * gap + 100;
    m.ymin = 0;
    m.ymax = top + 15;
    return m;
}

Tradar radargeometry(const TarrayDD& arr, int M, int N, bool fine) {
    Tradar r;
    // A single column is read downwards, its rows being the spokes of one polygon; otherwise
    // columns are spokes and each row is a polygon.
    r.S = N == 1 ? M : N;
    r.P = N == 1 ? 1 : M;
    // A missing value becomes a vertex at the centre, which keeps S vertices in each polygon and
    // the spoke index valid.
    const auto value = [&](int p, int b) {
        const double v = N == 1 ? arr[static_cast<size_t>(b)][1] : arr[static_cast<size_t>(p)][static_cast<size_t>(b)];
        return v == MISSING ? 0.0 : v;
    };
    bool any = false;
    double vmax = -2147483647.0, amax = 0;
    for (int i = 1; i <= M; ++i)
        for (int j = 1; j <= N; ++j) {
            const double v = arr[static_cast<size_t>(i)][static_cast<size_t>(j)];
            if (v == MISSING)
                continue;
            any = true;
            vmax = std::max(vmax, v);
            amax = std::max(amax, std::fabs(v));
        }
    // The scale must be positive, since radii and axis limits are multiples of it. Values -3 and
    // -5 give vmax = -3, which is replaced by 5.
    if (!any || vmax <= 0)
        vmax = amax > 0 ? amax : 1;
    r.vmax = vmax;
    r.theta.assign(static_cast<size_t>(r.S) + 2, 0.0);
    for (int b = 1; b <= r.S; ++b)
        r.theta[static_cast<size_t>(b)] = 2 * M_PI * (b - 1) / r.S;
    // The extra angle closes the circle, so that code joining spoke b to b + 1 needs no special
    // case for the last one.
    r.theta[static_cast<size_t>(r.S) + 1] = 2 * M_PI;
    r.px.assign(static_cast<size_t>(r.P) + 1, {});
    r.py.assign(static_cast<size_t>(r.P) + 1, {});
    for (int p = 1; p <= r.P; ++p)
        for (int b = 1; b <= r.S; ++b) {
            const double v = value(p, b);
            r.px[static_cast<size_t>(p)].push_back(v * std::cos(r.theta[static_cast<size_t>(b)]));
            r.py[static_cast<size_t>(p)].push_back(v * std::sin(r.theta[static_cast<size_t>(b)]));
        }
    double first = 0, step = 0, last = 0;
    int failed = 0, decimals = 0;
    bool exponent = false;
    // On failure the vertices are still returned, only without rings. The test of step also keeps
    // the loop below from running endlessly.
    niceticks(fine ? 9 : 5, first, step, last, failed, decimals, 0, vmax, exponent);
    if (failed || !(step > 0))
        return r;
    // A ring of radius 0 is skipped. With vmax = 10 and ticks from 0 by 2 the rings are 2 to 10,
    // as 12 is beyond 11.5.
    for (double rho = first == 0 ? step : first; rho < 1.15 * vmax; rho += step)
        r.rings.push_back(rho);
    return r;
}
