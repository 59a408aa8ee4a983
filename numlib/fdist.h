// F-distribution quantile with its regularised incomplete beta function and inverse.
// Gamma values come from gammln (about ten significant digits).
#pragma once

// The F value that a variable with df1 and df2 degrees of freedom exceeds with probability p;
// 0 when df1 < 1, df2 < 1, p <= 0 or p > 1.
double finv(double df1, double df2, double p);
// The regularised incomplete beta function I_x(a, b).
double incompletebeta(double a, double b, double x);
// The x in [0, 1] with I_x(a, b) = y.
double inverseincompletebeta(double a, double b, double y);
// The three expansions of incompletebeta.
double betaseries(double a, double b, double x);
double betafraction1(double a, double b, double x);
double betafraction2(double a, double b, double x);
// Standard normal quantile (starting value of the inverse).
double normalquantile(double y);
// c0 x^d + ... + cd, and x^d + c0 x^(d-1) + ... + c(d-1).
double polyeval(const double *coefficients, int degree, double x);
double polyeval1(const double *coefficients, int degree, double x);
