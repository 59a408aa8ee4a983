// Correlation matrix: Pearson's r, Spearman's D or rs, Kendall's tau-b, the polyserial correlation
// of a continuous and an ordinal column, or the partial linear correlation given all other columns,
// each with its p value, and for Pearson and the rank statistics a permutation p value.
//
// Random draws: the permutation test visits the pairs (i, j), i = 1..N, j = 1..i-1, and for each
// runs nperm Fisher-Yates passes over y (k from n down to 2: u = ran1, m = trunc(k u) + 1, swap
// y[m] and y[k]), each pass continuing from the order the previous one left.
#pragma once

#include <string>

#include "numlib/types.h"

enum class Tcorrstatistic { pearson, spearmanD, spearmanrs, kendall, polyserial, partial };

struct Tcorrelationresult {
    // (N+1) x (N+1), 1-based, symmetric; MISSING where a pair has no value. pvals' diagonal is 0;
    // ppvals is MISSING wherever no permutation p value was computed.
    TarrayDD rvals, pvals, ppvals;
    bool haveperm = false;
    // The message that stopped the computation (empty on success); pairs done before stay filled.
    std::string error;
};

// Most ordinal categories of the polyserial correlation; more give MISSING.
constexpr int maxpolyserialcategories = 100;

// Computes the statistic for every pair of the columns of arr[1..M][1..N] (pairwise deletion of
// missing values; the partial correlation imputes column means). With permutations, Pearson and the
// rank statistics get nperm permutation p values per pair.
Tcorrelationresult correlationmatrix(const TarrayDD& arr, int M, int N, Tcorrstatistic stat, bool permutations,
                                     int nperm = 9999);

// Permutation p values of one complete pair x[1..n], y[1..n] (y is shuffled in place).
// Pearson: |sum (x - mean x)(y - mean y)| >= |observed| within rounding.
double permpearson(const TarrayD& x, TarrayD& y, int n, int nperm);
// Spearman: rs (|rs| >= |observed| within rounding) or D (D <= observed; p doubled, at most 1), on the
// ranks computed once.
double permspearman(const TarrayD& x, TarrayD& y, int n, int nperm, bool useD);
// Kendall: |C - D| >= |observed C - D|, counted exactly in integers by merge sort.
double permkendall(const TarrayD& x, TarrayD& y, int n, int nperm);
// C - D (concordant minus discordant pairs) of x[1..n], y[1..n], as kendl1 counts them.
long long kendallscore(const TarrayD& x, const TarrayD& y, int n);

// Polyserial correlation of the continuous x[1..n] and the ordinal whole numbers y[1..n]: rho and
// its likelihood-ratio p. False (rho, p untouched) when y holds a value that is not a whole number,
// when it has more than maxpolyserialcategories categories, or when x has no spread.
bool polyserialrho(const TarrayD& x, const TarrayD& y, int n, double& rho, double& p);
