// One-way ANOVA of k independent samples with its companions: Levene's tests, Welch's F test for
// unequal variances, a permutation test, the components of variance, omega squared and Tukey's
// pairwise comparisons; and the rank-based companions: the Kruskal-Wallis test, Dunn's post hoc
// test and pairwise Mann-Whitney tests. Pure computation; vectors are used from index 1.
#pragma once

#include <vector>

#include "analyses/univariate/groupcomparisons.h"
#include "numlib/types.h"

enum class Tanovafailure {
    none,
    toofew,     // a sample with fewer than two values
    novariance, // a sample whose values are all equal
};

struct Tonewayanova {
    Tanovafailure failure = Tanovafailure::none; // nothing below is set unless none
    int k = 0, N = 0;
    TarrayD means, medians, sizes; // per sample, 1..k
    double M = 0;                  // grand mean
    double SSB = 0, SSW = 0, MSB = 0, MSW = 0, F = 0, p = 1;
    int dfB = 0, dfW = 0;
    double omega2 = 0; // clipped at 0
    double n0 = 0, vargroup = 0, varerror = 0, icc = 0;
    Tlevenetests levene;
    double Fwelch = 0, dfwelch = 0, pwelch = 1;
    Ttukey tukey;
    // For every value in sample order: the value and the mean of its sample (residual = difference).
    TarrayD resvals, resmeans;
};

// The ANOVA of samples[0 .. k-1], each x[1..n_j] of valid values. It stops at the first sample
// with fewer than two values or with all values equal.
Tonewayanova onewayanova(const std::vector<TarrayD>& samples);

// The number of permutations of the ANOVA permutation test.
inline constexpr int anovapermutations = 99999;
// Permutation p of the ANOVA F: the N pooled values keep their places and their group labels are
// shuffled nperm times in place by Fisher-Yates passes (for f = N down to 2, j = trunc(f ran1) + 1,
// labels f and j exchanged; each pass goes on from the order the last one left), drawing N - 1
// ran1 values per pass. A pass counts when its F' = (SSB'/(k-1)) / (SSW'/(N-k)), with the group
// means of the pass and the observed grand mean M, reaches F up to rounding (relabellings into
// groups of equal size give the same F summed in another order). SSW' is taken as the fixed total
// sum of squares about M minus SSB', and summed from the residuals where that difference would
// lose digits (SSW' below half the total). p = (count + 1) / (nperm + 1).
double permtest(const std::vector<TarrayD>& samples, double F, double M, int nperm);

// Kruskal-Wallis test of the samples with values (a sample without values takes no part, and its
// pairs stay empty), Dunn's post hoc test and the pairwise Mann-Whitney tests (normal approximation
// with continuity correction; U of two samples of one and the same repeated value is n1 n2 / 2).
// Undefined statistics (every value equal, fewer than two samples with values) are NaN with p = 1.
struct Tkruskal {
    int N = 0;
    int k = 0;    // samples with values
    double T = 0; // sum of t^3 - t over the runs of tied values
    double H = 0, Hc = 0, p = 1;
    TarrayD meanrank;    // per sample (NaN for one without values)
    Tpairtable dunn;     // p, z
    Tpairtable mannwhit; // p, U
};
Tkruskal kruskalwallis(const std::vector<TarrayD>& samples);
