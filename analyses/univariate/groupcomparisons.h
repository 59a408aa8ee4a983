// Pieces shared by the windows that compare several groups: Levene's test of equal variances,
// Tukey's pairwise comparisons of means, and the pairwise tables of tests between every two groups
// with their Bonferroni and sequential Bonferroni corrections. Pure computation; vectors and
// matrices are used from index 1, pair matrices are (k + 1) x (k + 1) and symmetric.
#pragma once

#include <vector>

#include "numlib/types.h"

using TarrayBB = std::vector<std::vector<bool>>;

// The ordinary p below which a result counts as significant.
inline constexpr double significancelevel = 0.05;

// The F probability of the one-way tables, betai(df2 / 2, df1 / 2, df2 / (df2 + F df1)).
double fprob(double F, double df1, double df2);

// Levene's test for equal variances: the one-way ANOVA of the absolute deviations z of the values
// from their group's mean (or, in the Brown-Forsythe form, median).
struct Tlevene {
    double LB = 0, LW = 0; // between-group and within-group sums of squares of z
    // False when LW / (N - k) is 0: the test is undefined (its p is shown as "N/A"). Deviations that
    // differ only by rounding (two values per group) count as equal.
    bool defined = false;
    double F = 0, p = 1;
};
struct Tlevenetests {
    Tlevene means, medians;
};
// The k groups x[1..n_j] (valid values only, at least one each). The median of a group is that of
// its values (vecmedian).
Tlevenetests levene(const std::vector<TarrayD>& groups);

// Tukey's pairwise comparisons of k means with a common mean square ms on df degrees of freedom:
// for i < j, Q = |m_i - m_j| / sqrt(ms (1/n_i + 1/n_j) / 2), or 0 when ms is 0, and the p values
// 1 - P(range <= Q) by AS 190 (lund, only when asked for) and by Copenhaver and Holland.
struct Ttukey {
    TarrayDD Q, lundP, copenhaverP; // symmetric; the diagonal is 0
};
Ttukey tukeypairs(const TarrayD& means, const TarrayD& sizes, int k, double ms, double df, bool lund);

// The pairwise results of one test between k groups. A pair that was not tested (a group without
// values) has NaN in p, bonfP and stat and is never marked; the m tested pairs are those with a p.
struct Tpairtable {
    int k = 0;
    TarrayDD p, bonfP, stat; // raw p, min(1, m p), the test statistic
    TarrayBB seqbonfsig;     // marked by the sequential Bonferroni procedure
};
// An empty table for k groups: every entry NaN, nothing marked.
Tpairtable newpairtable(int k);
// Sets p and stat of the pair (i, j) in both halves.
void setpair(Tpairtable& t, int i, int j, double p, double stat);
// The Bonferroni p values and the sequential Bonferroni marks from the raw p values.
void finishpairs(Tpairtable& t);

// The sequential Bonferroni procedure at level 0.05 on the symmetric p[1..k][1..k]: step s (from 0)
// takes the smallest p among the unmarked pairs (the lower triangle scanned row by row, the first of
// equal values winning) and marks it in both halves while 0.05 / (m - s) > p, m being the number of
// pairs with a p (NaN entries take no part). marks is sized here.
void sequentialbonferroni(const TarrayDD& p, int k, TarrayBB& marks);
