// Tests of normality: Shapiro-Wilk, Jarque-Bera, Lilliefors and Anderson-Darling, the last three
// with a Monte Carlo p value from nsim simulated normal samples (drawn with gasdev, so the results
// follow the library generator's sequence).
// The samples are complete: missing values must be removed by the caller. A statistic that cannot
// be computed because the sample has no spread is set to MISSING and its p values are left as they
// were.
#pragma once

#include "numlib/types.h"

// Shapiro-Wilk W and its p value (AS R94, Royston 1995). x[1..n1] sorted ascending; n2 = n div 2;
// a holds at least n2 + 1 coefficients, computed when init is false (init is then set). A
// non-negative w on entry asks for W from x; a negative w0 asks only for the p value of W = -w0.
// Outside the algorithm's domain (n < 3, n1 < 3, too much censoring, no range: below 1e-19 both
// as it stands and relative to the largest magnitude) the routine returns with pw = 1 and w = 1
// (a negative w stays). ifault is not reported back.
void swilk(bool& init, const TarrayD& x, int n, int n1, int n2, TarrayD& a, double& w, double& pw, int ifault);
// c[0] + c[1] x + ... + c[nord - 1] x^(nord - 1), the constant added last; c is used from index 0.
double swpoly(const TarrayD& c, int nord, double x);

// Jarque-Bera statistic, its chi-square p value (2 df) and Monte Carlo p value; x is unchanged.
// nsim <= 0 gives pmc = 1.
void jarquebera(const TarrayD& x, int n, int nsim, double& jb, double& p, double& pmc);
// Lilliefors' Kolmogorov-Smirnov statistic against the normal with the sample's mean and standard
// deviation, its p value (Molin and Abdi 1998) and Monte Carlo p value; x[1..n] is sorted in
// place. nsim <= 1 gives pmc = 1.
void lilliefors(TarrayD& x, int n, int nsim, double& d, double& p, double& pmc);
// Anderson-Darling A^2 (without the small-sample adjustment), the p value of the adjusted
// statistic and the Monte Carlo p value; x[1..n] is sorted in place. nsim <= 1 gives pmc = 1.
void andersondarling(TarrayD& x, int n, int nsim, double& a2, double& p, double& pmc);
