/*
 * Tests whether the neighbours of a point line up along one axis and collects the points that
 * pass. pointalignments calls insidecircle for the points far enough from the border and keeps the
 * axis it returns, still in radians; axisdegrees turns such an axis into degrees. Point numbers
 * run from 1, so element 0 of the coordinate and result arrays is filler.
 */
#include "analyses/spatial/alignments.h"

#include <cmath>

#include "numlib/distributions.h"

namespace {

// Critical mean resultant lengths at the 0.10, 0.05 and 0.01 levels for 2..7 neighbours.
constexpr double alignthresholds[6][3] = {{0.988, 0.997, 0.9992}, {0.885, 0.941, 0.97}, {0.768, 0.847, 0.905},
                                          {0.677, 0.754, 0.816},  {0.618, 0.69, 0.753}, {0.572, 0.642, 0.702}};

// An angle brought into [0, 2 pi).
inline double alignreduce(double a) {
    constexpr double twopi = 2 * M_PI;
    a = std::fmod(a, twopi);
    return a < 0 ? a + twopi : a;
}

} // namespace

Tneighbourhood insidecircle(const TarrayD& x, const TarrayD& y, int n, int k, double R) {
    Tneighbourhood t;
    const double xk = x[static_cast<size_t>(k)], yk = y[static_cast<size_t>(k)];
    double sumd = 0, C = 0, S = 0;
    for (int j = 1; j <= n; ++j) {
        if (j == k)
            continue;
        const double dx = x[static_cast<size_t>(j)] - xk, dy = y[static_cast<size_t>(j)] - yk;
        const double d = std::sqrt(dx * dx + dy * dy);
        // The negated test drops a NaN distance as well as a neighbour exactly at R.
        if (!(d < R))
            continue;
        sumd += d;
        // Doubling maps a direction and its opposite to the same angle: 30 and 210 degrees both
        // become 60.
        const double theta = alignreduce(2 * alignreduce(std::atan2(dy, dx)));
        C += std::cos(theta);
        S += std::sin(theta);
        ++t.m;
    }
    if (t.m < 2)
        return t;
    const double m = t.m;
    t.D = sumd / (m * R);
    t.Rbar = std::sqrt(C * C + S * S) / m;
    t.phi = std::atan2(S, C) / 2;
    const double r2 = t.Rbar * t.Rbar;
    // With m 10 and Rbar 0.5, Z is 19 * 0.25 + 10 * 0.0625 / 2 = 5.06 and p is exp(-2.53), about
    // 0.08.
    const double Z = (2 * m - 1) * r2 + m * r2 * r2 / 2;
    t.p = gammq(1, Z / 2);
    if (t.m <= 7) {
        const double* c = alignthresholds[t.m - 2];
        if (t.Rbar >= c[2])
            t.p = 0;
        else if (t.Rbar >= c[1])
            t.p = 0.03;
        else if (t.Rbar >= c[0])
            t.p = 0.07;
    }
    return t;
}

Talignments pointalignments(const TarrayD& x, const TarrayD& y, int n, const Tpointrect& b, double R, double alpha,
                            bool dispersionfilter) {
    Talignments a;
    a.index.assign(1, 0);
    a.theta.assign(1, 0.0);
    for (int k = 1; k <= n; ++k) {
        const double xk = x[static_cast<size_t>(k)], yk = y[static_cast<size_t>(k)];
        if (!(b.minx + R <= xk && xk <= b.maxx - R && b.miny + R <= yk && yk <= b.maxy - R))
            continue;
        const Tneighbourhood t = insidecircle(x, y, n, k, R);
        if (t.m < 2)
            continue;
        const double D = dispersionfilter ? t.D : 0.666;
        // A table p of 0.03 passes at alpha 0.05, while 0.07 does not.
        if (alpha > t.p && 0.6 < D && D < 0.74) {
            a.index.push_back(k);
            a.theta.push_back(t.phi);
            ++a.count;
        }
    }
    return a;
}

double axisdegrees(double phi) {
    double a = phi * 180 / M_PI;
    // phi comes from a halved atan2 and may be negative: -45 degrees names the same axis as 135.
    if (a < 0)
        a += 180;
    return a >= 180 ? a - 180 : a;
}
