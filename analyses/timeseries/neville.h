// Neville's polynomial interpolation, as the insolation routines use it.
#pragma once

#include <cmath>

// The value at x of the polynomial through the n points (xa, ya), built from the point nearest to
// x and corrected alternately upward and downward; err gets the last correction. A difference of
// abscissae xa[i] - xa[i + m] passes through fixden first (the callers replace degenerate ones).
template <typename Fix> double neville(const double* xa, const double* ya, int n, double x, Fix fixden, double& err) {
    double c[8], d[8];
    int ns = 0;
    double dif = std::fabs(x - xa[0]);
    for (int i = 0; i < n; ++i) {
        const double dift = std::fabs(x - xa[i]);
        if (dift < dif) {
            ns = i;
            dif = dift;
        }
        c[i] = ya[i];
        d[i] = ya[i];
    }
    double y = ya[ns--];
    err = 0.0;
    for (int m = 1; m < n; ++m) {
        for (int i = 0; i < n - m; ++i) {
            const double ho = xa[i] - x, hp = xa[i + m] - x;
            const double w = c[i + 1] - d[i];
            const double den = w / fixden(ho - hp);
            d[i] = hp * den;
            c[i] = ho * den;
        }
        err = (2 * (ns + 1) < n - m) ? c[ns + 1] : d[ns--];
        y += err;
    }
    return y;
}
