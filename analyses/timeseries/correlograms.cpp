/*
 * Correlates a series with itself or with another series at a range of lags, recomputing means and
 * sums of squares at each lag. autocorr counts a present value even when its partner is missing,
 * whereas crosscorr uses complete pairs only.
 */
#include "analyses/timeseries/correlograms.h"

#include <cmath>

#include "numlib/distributions.h"

void autocorr(const TarrayD& y, int n, TarrayD& r, int rn) {
    r.assign(static_cast<size_t>(rn) + 1, 0.0);
    for (int k = 0; k < rn; ++k) {
        double s1 = 0, s2 = 0;
        int c1 = 0, c2 = 0;
        // For 1, 2, 3, 4 at k = 1 the halves are 1, 2, 3 and 2, 3, 4, with means 2 and 3; all
        // three sums are 2, so r[2] = 1.
        for (int j = 1; j <= n - k; ++j) {
            if (y[j] != MISSING) {
                s1 += y[j];
                ++c1;
            }
            if (y[j + k] != MISSING) {
                s2 += y[j + k];
                ++c2;
            }
        }
        if (c1 == 0 || c2 == 0)
            continue; // no present value in one half: r stays 0
        const double m1 = s1 / c1, m2 = s2 / c2;
        double sxy = 0, sxx = 0, syy = 0;
        for (int j = 1; j <= n - k; ++j) {
            const bool a = y[j] != MISSING, b = y[j + k] != MISSING;
            if (a)
                sxx += (y[j] - m1) * (y[j] - m1);
            if (b)
                syy += (y[j + k] - m2) * (y[j + k] - m2);
            if (a && b)
                sxy += (y[j] - m1) * (y[j + k] - m2);
        }
        const double d = std::sqrt(sxx * syy);
        r[k + 1] = d > 0 ? sxy / d : 0.0;
    }
}

// With L = 10 the half-width grows from 0.508 at lag 0 to 1.016 at lag 9.
double autocorrband(int L, int h) { return 1.76 * std::sqrt(1.0 / (L - h + 2)); }

void crosscorr(const TarrayD& y1, const TarrayD& y2, int nv1, int nv2, TarrayD& r, int rn, TarrayD& p) {
    r.assign(2 * static_cast<size_t>(rn) + 2, 0.0);
    p.assign(2 * static_cast<size_t>(rn) + 2, 1.0);
    for (int L = -rn; L <= rn; ++L) {
        // L is the negated lag: with rn = 5, L = 2 goes to entry 4, which is lag -2.
        const int e = rn - L + 1;
        double s1 = 0, s2 = 0;
        int m = 0;
        for (int t = 1; t <= nv1; ++t) {
            const int u = t + L;
            if (u < 1 || u > nv2 || y1[t] == MISSING || y2[u] == MISSING)
                continue;
            s1 += y1[t];
            s2 += y2[u];
            ++m;
        }
        if (m == 0)
            continue; // r 0, p 1
        const double m1 = s1 / m, m2 = s2 / m;
        double sxx = 0, syy = 0, sxy = 0;
        for (int t = 1; t <= nv1; ++t) {
            const int u = t + L;
            if (u < 1 || u > nv2 || y1[t] == MISSING || y2[u] == MISSING)
                continue;
            sxx += (y1[t] - m1) * (y1[t] - m1);
            syy += (y2[u] - m2) * (y2[u] - m2);
            sxy += (y1[t] - m1) * (y2[u] - m2);
        }
        const double rr = sxx == 0 || syy == 0 ? 1.0 : sxy / std::sqrt(sxx * syy);
        r[e] = rr;
        // The fixed value avoids dividing by zero, and also a negative root for a single pair,
        // whose rr is 1.
        const double t = rr * rr >= 1 ? 999999.0 : rr * std::sqrt((m - 2) / (1 - rr * rr));
        const int df = m - 2;
        // The last argument equals 1 - rr * rr: ten pairs with rr = 0.5 give 0.75.
        p[e] = df > 0 ? betai(df / 2.0, 0.5, df / (df + t * t)) : 1.0;
    }
}
