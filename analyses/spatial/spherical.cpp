/*
 * Computes statistics of directions on the sphere, projects directions onto a unit disc and back,
 * and makes density grids and contour lines for such a plot. bingham takes the six moments in the
 * order sphstat writes them to t. GridKamb back-projects each node with SphereBProject and sums
 * the data near it; ContourGrid then traces a level through a grid of that layout and clips the
 * pieces to a circle. Vectors and matrices in sphstat, bingham and greatcircle start at index 1,
 * those in GridKamb and ContourGrid at 0.
 */
#include "analyses/spatial/spherical.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>

#include "numlib/bisection.h"
#include "numlib/distributions.h"
#include "numlib/svd.h"

namespace sph {

namespace {

// coth(kappa) - 1/kappa - rbar
double sphfx(double kappa, double rbar) {
    // kappa must be above 0, since both e - 1 and kappa are divisors.
    const double e = std::exp(2 * kappa);
    return (e + 1) / (e - 1) - 1 / kappa - rbar;
}

// True when the level is crossed on this edge. A level equal to the start value counts and one
// equal to the end value does not, so a corner lying on the level is counted once when the edges
// are walked round a cell. Values 2 and 6 with level 3 give f = 0.25.
bool sphinterpolate(double x1, double y1, double z1, double x2, double y2, double z2, double level, double& x,
                    double& y) {
    if (level == z1) {
        x = x1;
        y = y1;
        return true;
    }
    if (level == z2) {
        x = x2;
        y = y2;
        return false;
    }
    if ((z1 < level) == (z2 < level))
        return false;
    const double f = (level - z1) / (z2 - z1);
    x = x1 + f * (x2 - x1);
    y = y1 + f * (y2 - y1);
    return true;
}

// Solves |P1 + t (P2 - P1)| = r for a circle about the origin, with t1 < t2. From (-2, 0) to (2,
// 0) with r = 1: a = 16, b = -8, d = 16, so t1 = 0.25 and t2 = 0.75. A line that misses or only
// touches the circle returns false.
bool LineCircleInt(double x1, double y1, double x2, double y2, double r, double& t1, double& t2) {
    const double dx = x2 - x1, dy = y2 - y1;
    const double a = dx * dx + dy * dy, b = x1 * dx + y1 * dy;
    const double d = b * b - a * (x1 * x1 + y1 * y1 - r * r);
    if (!(d > 0) || !(std::fabs(a) > 0.000001))
        return false;
    t1 = (-std::sqrt(d) - b) / a;
    t2 = (std::sqrt(d) - b) / a;
    return true;
}

} // namespace

// Column 1 of a is the angle from the z axis and column 2 the azimuth, both in radians; column 3
// is the weight, read only when cond is set. ifault is written only on a fault, so the caller must
// set it beforehand.
void sphstat(const TarrayDD& a, int k, bool cond, TarrayD& p, TarrayD& t, int& ifault) {
    double W = 0, sx = 0, sy = 0, sz = 0, sxx = 0, sxy = 0, sxz = 0, syy = 0, syz = 0, szz = 0;
    for (int i = 1; i <= k; ++i) {
        const double w = cond ? a[i][3] : 1.0;
        const double x = std::sin(a[i][1]) * std::cos(a[i][2]), y = std::sin(a[i][1]) * std::sin(a[i][2]),
                     z = std::cos(a[i][1]);
        W += w;
        sx += w * x;
        sy += w * y;
        sz += w * z;
        sxx += w * x * x;
        sxy += w * x * y;
        sxz += w * x * z;
        syy += w * y * y;
        syz += w * y * z;
        szz += w * z * z;
    }
    p[1] = W;
    if (std::fabs(W) < 1e-9) {
        ifault = 2;
        return;
    }
    const double R = std::sqrt(sx * sx + sy * sy + sz * sz);
    p[4] = R;
    // The directions cancel out, as two opposite ones do, so there is no mean direction: p[2],
    // p[3] and p[9] to p[11] keep their old values. The moments in t are still computed below.
    if (R < 1e-8) {
        ifault = 1;
        for (int j = 4; j <= 8; ++j)
            p[j] = 0;
        p[12] = 0;
    } else {
        const double rbar = R / W;
        p[5] = rbar;
        // p[12] is the concentration kappa solving coth(kappa) - 1/kappa = rbar. Near the ends the
        // limiting forms serve: rbar = 0.95 gives 1/0.05 = 20. In between, the bracket must
        // enclose the root: the function gives about 0.0023 at 0.007 and 0.9259 at 13.5, just
        // outside the limits 0.0025 and 0.925. For ifault 4, p[12] is not written.
        if (rbar > 0.99999999)
            ifault = 4;
        else if (rbar < 0.0025)
            p[12] = 3 * rbar;
        else if (rbar > 0.925)
            p[12] = 1 / (1 - rbar);
        else
            p[12] = bisectroot([rbar](double k) { return sphfx(k, rbar); }, 0.007, 13.5, 1e-8);
        p[6] = sx / W;
        p[7] = sy / W;
        p[8] = sz / W;
        p[9] = sx / R;
        p[10] = sy / R;
        p[11] = sz / R;
        // At either pole the azimuth is undefined and sin(p[2]) would be a divisor near 0, so the
        // azimuth is set to 0.
        if (p[11] > 0.99999999) {
            p[2] = 0;
            p[3] = 0;
        } else if (p[11] < -0.99999999) {
            p[2] = M_PI;
            p[3] = 0;
        } else {
            p[2] = std::acos(p[11]);
            double c = p[9] / std::sin(p[2]);
            c = c > 1 ? 1 : (c < -1 ? -1 : c); // rounding beyond ±1 would give no angle
            p[3] = std::acos(c);
            // acos covers only 0 to π; a negative y component puts the azimuth in the other half,
            // so (0, -1, 0) gives 3π/2 instead of π/2.
            if (p[10] < 0)
                p[3] = 2 * M_PI - p[3];
        }
    }
    t[1] = sxx / W;
    t[2] = sxy / W;
    t[3] = sxz / W;
    t[4] = syy / W;
    t[5] = syz / W;
    t[6] = szz / W;
}

// Angles are in degrees, the trend turning from n towards e and a positive plunge pointing down:
// trend 90 with plunge 0 gives (1, 0, 0), plunge 90 gives (0, 0, -1).
void linevector(double trend, double plunge, double& e, double& n, double& u) {
    const double tr = trend * M_PI / 180, pl = plunge * M_PI / 180;
    e = std::cos(pl) * std::sin(tr);
    n = std::cos(pl) * std::cos(tr);
    u = -std::sin(pl);
}

// A direction pointing up is replaced by its opposite, so both senses of an axis fall on one
// point. proj 2 is stereographic, anything else equal-area; both put horizontal directions on the
// unit circle. A 45° plunge lands at radius 0.414 or 0.541.
bool SphereProject2(double dcx, double dcy, double dcz, double& x, double& y, int proj) {
    if (dcz > 0) {
        dcx = -dcx;
        dcy = -dcy;
        dcz = -dcz;
    }
    const double zp = -dcz;
    const double f = proj == 2 ? 1 + zp : std::sqrt(1 + zp);
    x = dcx / f;
    y = dcy / f;
    return true;
}

// Inverse of SphereProject2 inside the unit circle. Outside it zp turns negative and the direction
// points up, which gives grid nodes beyond the rim a value too. At a corner of the square d is 2,
// and fabs keeps rounding from putting a negative number under the root.
void SphereBProject(double x, double y, double& dc0, double& dc1, double& dc2, int proj) {
    const double d = x * x + y * y;
    double zp, f;
    if (proj == 2) {
        zp = (1 - d) / (1 + d);
        f = 1 + zp;
    } else {
        zp = 1 - d;
        f = std::sqrt(std::fabs(2 - d));
    }
    dc0 = f * x;
    dc1 = f * y;
    dc2 = -zp;
}

void GridKamb(const TarrayDD& data, int n, double sigma, int proj, int smooth, int nGrid, TarrayDD& grid, double& zMin,
              double& zMax) {
    // f is the share of the hemisphere covered by the counting cap and c the cosine of its radius.
    // sigma = 3 and n = 91 give f = 0.09, c = 0.91 and s = 2.73. The factors g for smooth 1 and 2
    // make the weight average f over the hemisphere, so the expected sum stays n f.
    const double f = sigma * sigma / (sigma * sigma + n);
    double s = std::sqrt(n * f * (1 - f));
    const double c = 1 - f;
    double g;
    if (smooth == 1)
        g = 2 / (1 - c);
    else if (smooth == 2)
        g = 3 / ((1 - c) * (1 - c));
    else {
        g = 2 * (1 + n / (sigma * sigma));
        s = std::sqrt(n * (g / 2 - 1)) / g;
    }
    const double step = 2.0 / (nGrid - 1);
    // Every node on its own; the columns of the grid are shared out between threads for large data.
    auto columns = [&](int from, int to) {
        for (int i = from; i < to; ++i)
            for (int j = 0; j < nGrid; ++j) {
                double v0, v1, v2;
                SphereBProject(-1 + i * step, -1 + j * step, v0, v1, v2, proj);
                double sum = 0;
                for (int k = 0; k < n; ++k) {
                    // The absolute value treats a datum and its opposite alike, so the density
                    // continues smoothly across the rim.
                    const double u = std::fabs(v0 * data[k][0] + v1 * data[k][1] + v2 * data[k][2]);
                    if (smooth == 3)
                        sum += std::exp(g * (u - 1));
                    else if (u >= c)
                        sum += smooth == 1 ? g * (u - c) : g * (u - c) * (u - c);
                }
                grid[i][j] = (sum - 0.5) / s;
            }
    };
    // hardware_concurrency may return 0, which the clamp raises to 1. Each thread fills its own
    // range of i, so no lock is needed: 10 columns over 4 workers split at 0, 2, 5, 7 and 10. All
    // are joined before the extremes are taken.
    const int workers =
        n >= 500 ? static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, static_cast<unsigned>(nGrid)))
                 : 1;
    if (workers > 1) {
        std::vector<std::thread> pool;
        for (int w = 0; w < workers; ++w)
            pool.emplace_back(columns, w * nGrid / workers, (w + 1) * nGrid / workers);
        for (auto& t : pool)
            t.join();
    } else
        columns(0, nGrid);
    zMin = 1e30;
    zMax = 1e-30;
    for (int i = 0; i < nGrid; ++i)
        for (int j = 0; j < nGrid; ++j) {
            zMin = std::min(zMin, grid[i][j]);
            zMax = std::max(zMax, grid[i][j]);
        }
}

bool ClipLineCircle(double& x1, double& y1, double& x2, double& y2, double r) {
    if ((x1 > r && x2 > r) || (x1 < -r && x2 < -r) || (y1 > r && y2 > r) || (y1 < -r && y2 < -r))
        return false;
    double t1, t2;
    if (!LineCircleInt(x1, y1, x2, y2, r, t1, t2) || t2 < 0 || t1 > 1)
        return false;
    // Both ends are computed from the original start, which must be saved because x1 and y1 may be
    // overwritten first.
    const double ox1 = x1, oy1 = y1, dx = x2 - x1, dy = y2 - y1;
    if (t1 > 0) {
        x1 = ox1 + t1 * dx;
        y1 = oy1 + t1 * dy;
    }
    if (t2 < 1) {
        x2 = ox1 + t2 * dx;
        y2 = oy1 + t2 * dy;
    }
    return true;
}

// Treats each grid cell separately, so the segments come out unconnected and in cell order. nGrid
// must be at least 2, and the clipping circle is centred on the origin.
std::vector<Tsegment> ContourGrid(const TarrayDD& grid, int nGrid, double x1, double y1, double x2, double y2,
                                  double level, double r) {
    std::vector<Tsegment> out;
    const double dx = (x2 - x1) / (nGrid - 1), dy = (y2 - y1) / (nGrid - 1);
    auto keepsegment = [&](double ax, double ay, double bx, double by) {
        if (ClipLineCircle(ax, ay, bx, by, r))
            out.push_back({ax, ay, bx, by});
    };
    for (int i = 0; i < nGrid - 1; ++i)
        for (int j = 0; j < nGrid - 1; ++j) {
            const double xa = x1 + i * dx, xb = xa + dx, ya = y1 + j * dy, yb = ya + dy;
            const double z00 = grid[i][j], z10 = grid[i + 1][j], z11 = grid[i + 1][j + 1], z01 = grid[i][j + 1];
            double px[5] = {}, py[5] = {};
            // One bit per crossed edge: 1 for the side at ya, 2 at xb, 4 at yb, 8 at xa. Code 3
            // thus joins points 1 and 2.
            int code = 0;
            if (sphinterpolate(xa, ya, z00, xb, ya, z10, level, px[1], py[1]))
                code += 1;
            if (sphinterpolate(xb, ya, z10, xb, yb, z11, level, px[2], py[2]))
                code += 2;
            if (sphinterpolate(xb, yb, z11, xa, yb, z01, level, px[3], py[3]))
                code += 4;
            if (sphinterpolate(xa, yb, z01, xa, ya, z00, level, px[4], py[4]))
                code += 8;
            auto seg = [&](int a, int b) { keepsegment(px[a], py[a], px[b], py[b]); };
            auto len = [&](int a, int b) { return std::hypot(px[a] - px[b], py[a] - py[b]); };
            switch (code) {
            case 3:
                seg(1, 2);
                break;
            case 5:
                seg(1, 3);
                break;
            case 6:
                seg(2, 3);
                break;
            case 9:
                seg(1, 4);
                break;
            case 10:
                seg(2, 4);
                break;
            case 12:
                seg(3, 4);
                break;
            case 15:
                // All four edges are crossed, so two pairings are possible; the one with the
                // shorter total length is drawn.
                if (len(2, 3) + len(4, 1) > len(1, 2) + len(3, 4)) {
                    seg(1, 2);
                    seg(3, 4);
                } else {
                    seg(2, 3);
                    seg(4, 1);
                }
                break;
            default:
                break;
            }
        }
    return out;
}

// c is the dip and beta the strike in degrees, clockwise from the top. The arc gets 61 points at
// indices 1 to 61, scaled to a circle of radius 90.
void greatcircle(double c, double beta, int proj, TarrayD& x, TarrayD& y) {
    const double cr = c * M_PI / 180;
    double F, dummy;
    SphereProject2(std::cos(cr), 0, -std::sin(cr), F, dummy, proj);
    const double b = -beta * M_PI / 180;
    x.assign(62, 0.0);
    y.assign(62, 0.0);
    for (int j = 0; j <= 60; ++j) {
        const double yy = (j - 30) / 30.0;
        double xx = 0; // a vertical plane: the diameter along its strike
        if (std::fabs(F) > 1e-12) {
            // Radius of the circle through (0, -1), (F, 0) and (0, 1). F = 0.5 gives rho = 1.25,
            // hence xx = 0.5 at yy = 0 and 1.25 · 0.6 - 0.75 = 0 at yy = 1.
            const double rho = (F * F + 1) / (2 * F);
            xx = rho * std::sqrt(std::max(0.0, 1 - (yy / rho) * (yy / rho))) - (rho - F);
        }
        const double px = 90 * xx, py = 90 * yy;
        x[j + 1] = px * std::cos(b) - py * std::sin(b);
        y[j + 1] = px * std::sin(b) + py * std::cos(b);
    }
}

Tbingham bingham(const TarrayD& t, int n) {
    TarrayDD T = makematrix(3, 3), v = makematrix(3, 3);
    T[1][1] = t[1];
    T[1][2] = T[2][1] = t[2];
    T[1][3] = T[3][1] = t[3];
    T[2][2] = t[4];
    T[2][3] = T[3][2] = t[5];
    T[3][3] = t[6];
    TarrayD w(4, 0.0);
    int err = 0;
    svdcmp(T, 3, 3, w, v, err, false);
    Tbingham b;
    // The singular values of this moment matrix are its eigenvalues and add up to 1; S is 0 when
    // all are 1/3. With n = 10 and 0.5, 0.3, 0.2 the squares sum to 0.38 and S is 3.5.
    b.S = 7.5 * n * (w[1] * w[1] + w[2] * w[2] + w[3] * w[3] - 1.0 / 3.0);
    const double b0 = 0.7380952380952381, b1 = -0.13945578231292516, b2 = 0.003779289493575208;
    b.Sstar = b.S * (1 - (b0 + b1 * b.S + b2 * b.S * b.S) / n);
    // Up to 50 data the corrected statistic is used; either is referred to chi-square with 5
    // degrees of freedom, hence 2.5 and x / 2.
    const double x = n <= 50 ? b.Sstar : b.S;
    b.p = x > 0 ? gammq(2.5, x / 2) : 1.0; // the chi-square tail at or below 0 is 1
    return b;
}

std::string meantext(double v) {
    char buf[64];
    // Rounds to three significant digits first, then shows one decimal: 123.46 becomes 123.0. atof
    // also reads the exponent form, so 1234.5 becomes 1230.0.
    std::snprintf(buf, sizeof buf, "%.3g", v);
    std::snprintf(buf, sizeof buf, "%.1f", std::atof(buf));
    return buf;
}

} // namespace sph
