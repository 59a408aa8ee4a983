// Residual diagnostics of a fitted straight line: standard error of estimate, Breusch-Pagan test of
// homoskedasticity, and the Durbin-Watson statistic with its exact p by Pan's procedure (GRADSOL)
// over the eigenvalues of the regression's Durbin-Watson form. Pure computation.
#pragma once

#include "numlib/types.h"

namespace linmod {

// Diagnostics of one line; MISSING = not available.
struct Tresidualstats {
    double SEE = MISSING;
    double durbin = MISSING, durbinp = MISSING;
    double breusch = MISSING, breuschp = MISSING;
};

// The exact p of the Durbin-Watson statistic is computed up to this many observations.
inline constexpr int durbinexactmax = 400;

// Diagnostics of the residuals e_i = vec2[i] - (a vec1[i] + b) of the n = vec1.size() - 1 points
// (vec1 = x, vec2 = y, both from index 1; a = slope, b = intercept; n >= 3).
// - SEE = sqrt(sum e^2 / (n - 2)).
// - Breusch-Pagan: n rho^2 with rho the correlation of x and e^2, p from chi-square(1); not
//   available when e^2 has no spread.
// - Durbin-Watson: sum (e_i - e_(i-1))^2 / sum e^2; not available for a perfect fit (every e 0).
//   Its p (probability of a statistic this small without autocorrelation) only for n <= 400,
//   from the eigenvalues of the symmetric R T R (R = I - X (X'X)^-1 X' with X = [1, x], T the
//   Durbin-Watson matrix), the n - 2 largest taking part.
Tresidualstats residualstats(const TarrayD& vec1, const TarrayD& vec2, double a, double b);

// Pan's procedure: the probability that sum A[i] z_i^2 / sum z_i^2 <= A[0] for independent
// standard normal z, from the M values A[1..M] (sorted either way), by Gauss-Chebyshev quadrature
// with N nodes; C = 0 for that probability (C is the constant of the general form).
double GRADSOL(const TarrayD& A, int M, double C, int N);

// The n - 2 largest eigenvalues (descending, from index 1) of the Durbin-Watson form of a line
// with intercept on x[1..n]: the eigenvalues of R T R as above.
TarrayD durbineigenvalues(const TarrayD& x, int n);

} // namespace linmod
