// Rank tests shared by the two-sample, paired and several-sample windows: the Mann-Whitney U test
// (normal approximation, Monte Carlo and exact permutation p), the sign test and the Wilcoxon
// signed-rank test (normal approximation, Monte Carlo and exact p), and the rule by which a sample
// counts as having no spread. Pure computation; vectors are used from index 1.
//
// Random draws: the Monte Carlo p values draw from the platform generator (platformrandomfill),
// one batch per replicate; nothing here draws from ran1.
#pragma once

#include "numlib/tests.h"
#include "numlib/types.h"

// Zero variance means all values are equal: the computed variance of equal values need not be 0
// (three values 0.1 give 2.9e-34). True for a[from..to] with no two different values (and for an
// empty range).
bool allequal(const TarrayD& a, int from, int to);
// The same over a[1..high].
bool allequal(const TarrayD& a);
// Differences d[1..n] that are essentially constant: their standard error is below
// 10 eps |mean| (also when it is exactly 0).
bool essentiallyconstant(const TarrayD& d, int n);

// Loops ask the probe every so many steps; after a cancel the result is incomplete.
inline bool stopped(const Tcancelprobe& cancel) { return cancel && cancel(); }

struct Tmannwhitney {
    bool computed = false; // false when every value of both samples is the same: only p = 1
    double R1 = 0, R2 = 0; // rank sums (mid-ranks for ties)
    double U = 0;          // min(U1, N1 N2 - U1)
    double z = 0, p = 1;   // normal approximation with tie and continuity correction
    double pmc = 1;        // Monte Carlo permutation p
    bool exact = false;    // N1 + N2 <= 26
    double pexact = 1;     // exact permutation p over all C(n, N1) splits
};
// x[1..N1] and y[1..N2]. The Monte Carlo test runs P replicates of n = N1 + N2 exchanges between
// the two samples, the labelling carried on from one replicate to the next; each exchange draws
// a = trunc(N1 u) + 1 and then b = trunc(N2 u) + 1 from the platform generator. z is 0 when U =
// N1 N2 / 2 (the continuity correction never crosses the centre).
Tmannwhitney mannwhit(const TarrayD& x, const TarrayD& y, int N1, int N2, int P, const Tcancelprobe& cancel = {});
// Only the rank sums, U and the normal approximation (no Monte Carlo, no exact p).
Tmannwhitney mannwhitnormal(const TarrayD& x, const TarrayD& y, int N1, int N2);

// The number of subsets S of N1 of the ranks rank[1..n] (multiples of 1/2) with
// min(U_S, c2 - U_S) <= U, where U_S = sum over S - c1; subsets counts them all.
void placezeros(const TarrayD& rank, int last, int depth, int N1, int n, double U, double c1, double c2, double sum,
                double& subsets, double& hits, const Tcancelprobe& cancel = {});

struct Tsigntest {
    int r = 0;    // the larger of the numbers of positive and negative differences
    double p = 1; // min(1, 2 P(binomial(n, 1/2) >= r))
};
// The sign test on the non-zero differences vec0[1..n].
Tsigntest signtest(const TarrayD& vec0, int n);

struct Tsignedrank {
    int n = 0;
    double W = 0;        // the larger of the positive and negative rank sums
    double z = 0, p = 1; // normal approximation with tie correction, no continuity correction
    double pmc = 1;      // Monte Carlo p over nmc random sign patterns: (count + 1)/(nmc + 1)
    bool exact = false;  // n <= maxexact
    double pexact = 1;   // exact p over all 2^n sign patterns
};
// The Wilcoxon signed-rank test on the non-zero differences vec0[1..n] (vec0 is not changed). A
// Monte Carlo pattern draws n uniform deviates u from the platform generator; rank k counts as
// positive when u > 0.5 and difference k is positive, or u <= 0.5 and it is negative.
Tsignedrank signedranktest(const TarrayD& vec0, int n, int nmc, int maxexact, const Tcancelprobe& cancel = {});
