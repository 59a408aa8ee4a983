// One-sample tests: t test against a given mean, Wilcoxon signed-rank test against a given median,
// a single case against the sample, and a binomial proportion. Pure computation on the values of
// the sample vec[1..N] (no missing values); the window formats the results.
#pragma once

#include "numlib/types.h"

struct Tonesamplet {
    bool zerovariance = false; // no spread: nothing else is defined
    double mean = 0, h = 0;    // sample mean and half-width of its 95% interval
    double t = 0, p = 0;       // t against mu0 and its two-tailed p
};
Tonesamplet onesamplettest(const TarrayD& vec, int N, double mu0);

struct Tonesamplewilcoxon {
    int n = 0;           // values that differ from m0; 0 leaves everything else undefined
    double median = 0;   // median of all N values
    double W = 0;        // the larger of the positive and negative rank sums
    double z = 0, p = 0; // normal approximation without continuity correction, two-tailed
    bool exact = false;  // n <= 12: pexact from all 2^n sign patterns
    double pexact = 0;
};
Tonesamplewilcoxon onesamplewilcoxon(const TarrayD& vec, int N, double m0);

struct Tsinglecase {
    bool zerovariance = false;
    double mean = 0;
    double z = 0, pz = 0; // (x0 - mean)/s and its normal two-tailed p
    double t = 0, pt = 0; // the t test of a single case against the sample
};
Tsinglecase singlecasetest(const TarrayD& vec, int N, double x0);

struct Tbinomialprop {
    int x = 0;                           // values other than 0
    double phat = 0;                     // x / N
    double lower = 0, upper = 0;         // exact (Clopper-Pearson) 95% limits
    double normlower = 0, normupper = 0; // normal-approximation limits
    bool ztest = false;                  // 0 < p0 < 1: Z and p are defined
    double Z = 0, p = 0;                 // normal test against p0, two-tailed
};
Tbinomialprop binomialproportion(const TarrayD& vec, int N, double p0);
