/*
 * Combines measurements by weighting each with the inverse of its variance, and supplies the
 * numbers for their plot. combineerrors packs the complete rows into x and sigma from index 1;
 * errorcurve takes that result together with the area from histogramarea, so that curve and bars
 * share one scale.
 */
#include "analyses/univariate/combineerrors.h"

#include <cmath>
#include <numbers>

Tcombineerrors combineerrors(const TarrayD& values, const TarrayD& sds, int rows) {
    Tcombineerrors m;
    m.x.assign(1, 0.0);
    m.sigma.assign(1, 0.0);
    for (int i = 1; i <= rows; ++i) {
        if (values[i] == MISSING || sds[i] == MISSING)
            continue;
        // Written as a negation so that NaN is refused too.
        if (!(sds[i] > 0.0)) {
            m.error = "Standard deviations must be positive";
            return m;
        }
        m.x.push_back(values[i]);
        m.sigma.push_back(sds[i]);
    }
    m.n = static_cast<int>(m.x.size()) - 1;
    if (m.n == 0) {
        m.error = "More than one value must be given";
        return m;
    }
    // Values 10 and 14 with deviations 1 and 2 get weights 1 and 0.25: mean 13.5/1.25 = 10.8,
    // standard error sqrt(1/1.25) = 0.894.
    double sw = 0.0, swx = 0.0;
    for (int i = 1; i <= m.n; ++i) {
        const double w = 1.0 / (m.sigma[i] * m.sigma[i]);
        sw += w;
        swx += m.x[i] * w;
    }
    m.mean = swx / sw;
    m.se = std::sqrt(1.0 / sw);
    return m;
}

double histogramarea(const TarrayD& x, int n, double s, double e, int bins) {
    if (!(e > s) || bins < 1)
        return 0.0;
    int counted = 0;
    for (int i = 1; i <= n; ++i) {
        const double q = (x[i] - s) * bins / (e - s);
        // Truncation toward zero; values far outside would not fit an integer.
        if (!(q > -1.0) || q > bins)
            continue;
        // With s = 0, e = 10 and 5 bins, x = 4 gives q = 2 and bin 3, while x = -1 gives q = -0.5,
        // which truncates into bin 1.
        const int j = q == bins ? bins : static_cast<int>(q) + 1;
        if (j >= 1 && j <= bins)
            ++counted;
    }
    return (e - s) / bins * counted;
}

void errorcurve(const Tcombineerrors& m, double s, double e, double area, TarrayD& cx, TarrayD& cy) {
    const double L = 1.1 * s - 0.1 * e, R = 1.1 * e - 0.1 * s;
    cx.assign(102, 0.0);
    cy.assign(102, 0.0);
    const double root2pi = std::sqrt(2.0 * std::numbers::pi);
    for (int k = 1; k <= 101; ++k) {
        const double x = L + (R - L) * (k - 1) / 100.0;
        double sum = 0.0;
        for (int i = 1; i <= m.n; ++i) {
            const double d = x - m.x[i], sg = m.sigma[i];
            sum += std::exp(-d * d / (2.0 * sg * sg)) / (root2pi * sg);
        }
        cx[k] = x;
        // The mean of the densities encloses an area of 1, so this factor gives it the area of the
        // bars.
        cy[k] = area / m.n * sum;
    }
}
