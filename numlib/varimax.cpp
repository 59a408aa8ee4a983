/*
 * Rotates pairs of loading columns towards the varimax criterion. Each nonzero row is first scaled
 * to length 1; then each sweep visits the column pairs, derives an angle from four sums over the
 * rows and applies it to the loadings and to v alike. The sweeps end when one of them skips every
 * pair or the limit is reached. Last, the rows get their lengths back and h is squared.
 */
#include "numlib/varimax.h"

#include <cmath>

namespace {

constexpr double tan4deg = 0.06993;     // close to tan 4°: smaller quadruple angles count as zero
constexpr double invsqrt2 = 0.70710678; // 1/sqrt(2) to eight decimals
// Well-behaved loadings settle in a few dozen sweeps.
constexpr int maxsweeps = 1000;

} // namespace

bool varimax(int k, int n, int /*unused1*/, TarrayEE& a, TarrayEE& v, TarrayE& h, int /*unused2*/) {
    for (int i = 1; i <= k; ++i)
        for (int j = 1; j <= k; ++j)
            v[i][j] = i == j ? 1.0L : 0.0L;

    // Kaiser normalisation; a row of zeros has nothing to normalise.
    for (int i = 1; i <= n; ++i) {
        long double s = 0;
        for (int j = 1; j <= k; ++j)
            s += a[i][j] * a[i][j];
        h[i] = std::sqrt(s);
        if (h[i] != 0)
            for (int j = 1; j <= k; ++j)
                a[i][j] /= h[i];
    }

    bool converged = false;
    for (int sweep = 1; sweep <= maxsweeps && !converged; ++sweep) {
        bool rotated = false;
        for (int j = 1; j <= k - 1; ++j) {
            for (int l = j + 1; l <= k; ++l) {
                double sa = 0, sb = 0, sc = 0, sd = 0;
                for (int i = 1; i <= n; ++i) {
                    const long double x = a[i][j];
                    const long double y = a[i][l];
                    const double u = static_cast<double>(x * x - y * y);
                    const double w = static_cast<double>(2 * x * y);
                    sa += u;
                    sb += w;
                    sc += u * u - w * w;
                    sd += 2 * u * w;
                }
                // With u = x² - y² and w = 2xy for each row, num / den is the tangent of four
                // times the wanted angle.
                const double num = sd - 2 * sa * sb / n;
                const double den = sc - (sa * sa - sb * sb) / n;

                double cosphi, sinphi;
                double cos4t = 0, sin4t = 0;
                bool halve = true;
                // No angle is better than another here, and the quotients below would be 0 / 0.
                // Skipping leaves rotated untouched, which is how a pair counts as settled.
                if (std::abs(num) + std::abs(den) == 0) {
                    continue;
                } else if (std::abs(num) == std::abs(den)) {
                    cos4t = invsqrt2;
                    sin4t = invsqrt2;
                } else if (std::abs(num) > std::abs(den)) {
                    // Dividing the smaller by the larger keeps q below 1: num = 4 and den = 3 give
                    // q = 0.75, sin4t = 0.8 and cos4t = 0.6.
                    const double q = std::abs(den / num);
                    if (q < tan4deg) {
                        cos4t = 0;
                        sin4t = 1;
                    } else {
                        sin4t = 1 / std::sqrt(1 + q * q);
                        cos4t = q * sin4t;
                    }
                } else {
                    const double q = std::abs(num / den);
                    if (q < tan4deg) {
                        // With den >= 0 the pair is already at its maximum. With den < 0 it sits
                        // at the minimum, and a turn of 45° leads to the maximum.
                        if (den >= 0)
                            continue;
                        cosphi = invsqrt2;
                        sinphi = invsqrt2;
                        halve = false;
                    } else {
                        cos4t = std::cos(std::atan(q));
                        sin4t = std::sin(std::atan(q));
                    }
                }
                if (halve) {
                    // The half-angle formula is applied twice; the sine follows from sin 4t = 4
                    // sin t cos t cos 2t.
                    const double cos2t = std::sqrt((1 + cos4t) / 2);
                    const double cost = std::sqrt((1 + cos2t) / 2);
                    const double sint = sin4t / (4 * cost * cos2t);
                    if (den >= 0) {
                        cosphi = cost;
                        sinphi = sint;
                    } else {
                        // For den < 0 the angle is 45° - t, written out with the addition
                        // formulas.
                        cosphi = invsqrt2 * (cost + sint);
                        sinphi = invsqrt2 * (cost - sint);
                    }
                    // The angle came from absolute values, so the sign of num still has to set the
                    // direction.
                    if (num < 0)
                        sinphi = -sinphi;
                }

                for (int i = 1; i <= n; ++i) {
                    const long double aj = a[i][j];
                    const long double al = a[i][l];
                    a[i][j] = aj * cosphi + al * sinphi;
                    a[i][l] = al * cosphi - aj * sinphi;
                    // v has only k rows; k <= n makes this loop reach all of them.
                    if (i <= k) {
                        const long double vj = v[i][j];
                        const long double vl = v[i][l];
                        v[i][j] = vj * cosphi + vl * sinphi;
                        v[i][l] = vl * cosphi - vj * sinphi;
                    }
                }
                rotated = true;
            }
        }
        converged = !rotated;
    }

    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= k; ++j)
            a[i][j] *= h[i];
        // A rotation keeps the row's sum of squares: the row (0.6, 0.3) ends with h = 0.45.
        h[i] = h[i] * h[i];
    }
    return converged;
}
