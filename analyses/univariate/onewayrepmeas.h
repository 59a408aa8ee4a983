// Repeated-measures tests of k treatments measured on the same n subjects: the repeated-measures
// ANOVA with its permutation test, Levene's tests and Tukey's pairwise comparisons; the Friedman
// test with an exact p from a table for small designs; and pairwise Wilcoxon signed-rank tests.
// Pure computation; arr[1..n][1..k] holds subject i under treatment j, without missing values.
#pragma once

#include <vector>

#include "analyses/univariate/groupcomparisons.h"
#include "numlib/types.h"

struct Trepmeasanova {
    bool novariance = false; // a treatment whose values are all equal: nothing below is set
    int n = 0, k = 0, N = 0;
    TarrayD means; // per treatment, 1..k
    double M = 0;
    double SStreat = 0, SSwithin = 0, SSsubj = 0, SSerr = 0;
    int dftreat = 0, dfwithin = 0, dfsubj = 0, dferr = 0;
    double MStreat = 0, MSwithin = 0, MSsubj = 0, MSerr = 0;
    double F = 0, p = 1; // F = 0 and p = 1 when MS_err is 0
    Tlevenetests levene;
    Ttukey tukey; // Copenhaver-Holland p values only
};
// An error sum of squares within the rounding of the within sum of squares counts as 0 (the
// subtraction of two equal sums need not give exactly 0).
Trepmeasanova repmeasanova(const TarrayDD& arr, int n, int k);

// The number of permutations of the repeated-measures permutation test.
inline constexpr int repmeaspermutations = 9999;
// Permutation p of the repeated-measures F: nperm passes over a copy of arr (arr itself is not
// changed), each shuffling the k values of every row in place by a Fisher-Yates pass (rows in
// order; for f = k down to 2, j = trunc(f ran1) + 1, values f and j exchanged), n (k - 1) ran1
// draws per pass, each pass going on from the arrangement the last one left. A pass counts when its
// F' reaches F up to rounding; F' = 2147483647 when its error mean square is 0.
// p = (count + 1) / (nperm + 1).
double permutest(const TarrayDD& arr, int n, int k, double F, double M, double SSsubj, int nperm);

struct Tfriedman {
    double T = 0;       // sum over the rows of t^3 - t over their runs of ties
    double chi2 = 0;    // 12 S / (n k (k + 1))
    double chi2t = 0;   // tie corrected; NaN when every row is constant
    double chi2c = 0;   // continuity and tie corrected; NaN when every row is constant
    double p = 1;       // chi-square upper tail of chi2c with k - 1 df
    bool exact = false; // the table covers (k, n) and chi2t is defined
    double pexact = 1;
};
Tfriedman friedman(const TarrayDD& arr, int n, int k);

// The exact Friedman table: per design (k, n) the statistics x in ascending order and the
// probabilities p that the statistic reaches them, from (0, 1) to the largest, n (k - 1).
struct Tfriedmanblock {
    int k, n;
    std::vector<double> x, p;
};
const std::vector<Tfriedmanblock>& friedmantable();
// The tabulated exact p of the Friedman statistic x for k treatments and n subjects, interpolated
// linearly between the tabulated statistics; false when the table has no block for (k, n).
bool friedmanexact(int k, int n, double x, double& p);

// The largest number of non-zero differences for which the Wilcoxon p is exact.
inline constexpr int wilcoxmaxexact = 19;
// Wilcoxon signed-rank tests between every two treatments on the non-zero differences of their
// rows: W the larger rank sum, p exact (count / 2^L over all sign patterns) for L <= 19, otherwise
// by the normal approximation with tie correction; p = 1 and W = 0 when no row differs. Nothing is
// drawn from a random generator.
Tpairtable pairwisewilcoxon(const TarrayDD& arr, int n, int k);
