// Polynomial fit y = a0 + a1·x + … + ak·x^k (order 1 to 5) by least squares through the singular
// value decomposition, on x standardised by its mean and sample standard deviation and y centred
// on its mean; the coefficients are transformed back to the raw x. Vectors are used from index 1.
#pragma once

#include "numlib/types.h"

struct Tpolyresult {
    int err = 0; // the decomposition did not converge (its message has been shown)
    int order = 0;
    long double a[7] = {}; // a[1..order+1] = a0..ak
    double chi2 = 0, r2 = 0;
    bool aiccdefined = false; // N - ma - 1 > 0
    double aicc = 0, aic = 0;
    bool Fdefined = false; // N - order - 1 > 0
    double F = 0, p = 1;
};

// The fit to the N complete pairs x[1..N], y[1..N] (x with spread).
Tpolyresult polynomialfit(const TarrayD& x, const TarrayD& y, int N, int order);
// The value of the fitted polynomial at x.
double polyvalue(const Tpolyresult& fit, double x);
