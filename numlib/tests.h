// Two-sample and correlation tests: t, Welch and F tests from summary statistics, permutation
// tests of means and variances, Epps-Singleton, two-sample Kolmogorov-Smirnov, Spearman and
// Kendall. The samples are complete (no missing values); p values are two-sided.
#pragma once

#include <functional>

#include "numlib/types.h"

// Asked now and then by the long loops; true stops them (their results are then meaningless).
using Tcancelprobe = std::function<bool()>;

// Student's t test with pooled variance. With fewer than three values in all (no degrees of
// freedom) t and p are MISSING; with no spread at all t is 0 and p 1 for equal means, t is
// +-infinity and p 0 otherwise.
void ttest2(int n1, int n2, double& t, double& p, double variance1, double variance2, double mean1, double mean2);
// Welch's test for unequal variances (non-integer df). A sample of fewer than two values gives
// MISSING t and p; no spread at all is handled as in ttest2.
void tutest(int n1, int n2, double& t, double& p, double variance1, double variance2, double mean1, double mean2);
// F test of equal variances, larger over smaller (two-sided p). Two zero variances give f = 1 and
// p = 1; a sample of fewer than two values gives MISSING f and p (df1, df2 as usual).
void ftest(int n1, int n2, double& f, double& p, double& df1, double& df2, double variance1, double variance2);

// Permutation test of equal means: observed is |mean(x) - mean(y)|; nperm Fisher-Yates shuffles of
// the pooled values with ran1 (ran1shuffle). p = (count +
// 1)/(nperm + 1). An empty sample gives p = 1.
void permttest(const TarrayD& x, const TarrayD& y, double& p, int nperm, double observed,
               const Tcancelprobe& cancel = {});
// Permutation test of equal variances: observed is larger/smaller variance; shuffles in which
// either part has all its values equal (zero variance) are not counted. p = (count + 1)/(valid + 1).
void permftest(const TarrayD& x, const TarrayD& y, double& p, int nperm, double observed,
               const Tcancelprobe& cancel = {});

// Epps-Singleton test on the empirical characteristic function at 0.4/s and 0.8/s (s the pooled
// semi-interquartile range), with the small-sample correction when both sizes are at most 24.
// w2 and p are MISSING when the statistic is undefined: a sample of fewer than two values, s = 0,
// a covariance of rank 0, a failed decomposition, or a covariance so near singular that the
// quadratic form comes out negative.
void eppssingleton(int n1, int n2, const TarrayD& x, const TarrayD& y, double& w2, double& p);
// Two-sample Kolmogorov-Smirnov test; x[1..n1] and y[1..n2] are sorted in place. d is the largest
// distance between the two empirical distribution functions: the walk passes each run of tied
// values (in either sample) as a whole.
void kstwo(int n1, int n2, TarrayD& x, TarrayD& y, double& d, double& prob);
// That distance for the ascending x[1..n1] and y[1..n2].
double ksdistance(int n1, int n2, const TarrayD& x, const TarrayD& y);

// Spearman's rank correlation with tie corrections: d = sum of squared rank differences, zd its
// normal deviate and probd its p; rs and probrs its t-based p.
void spear(const TarrayD& x, const TarrayD& y, int n, double& d, double& zd, double& probd, double& rs, double& probrs);
// Exact two-sided p of Spearman's rho over all n! pairings of the tie-corrected ranks. Only for
// n <= 12 (n! in 32 bits): larger n give p = MISSING. Fewer than two pairs give p = 1.
void spearexact(const TarrayD& x, const TarrayD& y, int n, double& p);
// Kendall's tau-b, its normal deviate z and p. tau is MISSING when x or y has no untied pair.
void kendl1(const TarrayD& x, const TarrayD& y, int n, double& tau, double& z, double& prob);
