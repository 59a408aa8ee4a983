// Two-sample tests of two independent samples x[1..N1] and y[1..N2] (valid values only): equal
// means (t, Welch, bootstrap, permutation and exact tests), equal variances (F, permutation and
// exact tests), Mood's median test, equal distributions (Kolmogorov-Smirnov, Anderson-Darling,
// Epps-Singleton) and equal coefficients of variation. Pure computation; the window formats it.
// The Mann-Whitney test is in ranktests.h.
//
// Random draws, in this order within each routine:
// - meantests: B bootstrap replicates, each drawing N1 + N2 ran1 values in one batch (N1 for x,
//   then N2 for y), then the P shuffles of permttest;
// - vartests: the P shuffles of permftest;
// - kstests: P Fisher-Yates shuffles of the pooled values (x then y, as kstwo left them sorted),
//   each drawing N - 1 ran1 values in one batch and continuing from the previous order;
// - adtest: 999 such shuffles of the pooled values in their column order (only when N < 4000);
// - cvtest: B replicates of N1 ran1 values for x, then B replicates of N2 for y.
// Values equal to the observed statistic, up to the rounding of their sums, count as at least as
// extreme in the permutation and exact tests.
#pragma once

#include "numlib/tests.h"
#include "numlib/types.h"

// Exact permutation tests run up to this many pooled values.
inline constexpr int maxexactpooled = 26;
// The Anderson-Darling permutation test runs below this many pooled values.
inline constexpr int adpermlimit = 4000;
inline constexpr int adpermutations = 999;

struct Tmeantests {
    double m1 = 0, m2 = 0, v1 = 0, v2 = 0; // means and variances (divisor n - 1)
    double h1 = 0, h2 = 0;                 // half-widths of the 95% intervals of the means
    bool zerovariance = false;             // a sample has all values equal: nothing below is set
    double d = 0, h = 0;                   // |m1 - m2| and the half-width of its parametric interval
    double bootlo = 0, boothi = 0;         // basic bootstrap interval of d
    double t = 0, p = 1, tc = 0;           // Student's t (signed), its p, the critical t
    double tw = 0, pw = 1;                 // Welch's t (signed) and its p
    double pmc = 1;                        // Monte Carlo permutation p
    bool exact = false;                    // N1 + N2 <= maxexactpooled
    double pexact = 1;
};
// P permutations (>= 0), B bootstrap replicates (>= 1).
Tmeantests meantests(const TarrayD& x, const TarrayD& y, int P, int B, const Tcancelprobe& cancel = {});

struct Tvartests {
    double v1 = 0, v2 = 0;
    bool zerovariance = false;
    double F = 1, p = 1, df1 = 0, df2 = 0, Fc = 0;
    double pmc = 1;
    bool exact = false;
    double pexact = 1; // splits with a part of equal values are left out
};
Tvartests vartests(const TarrayD& x, const TarrayD& y, int P, const Tcancelprobe& cancel = {});

// The count of subsets and of hits of an exact test over all splits of k = min(N1, N2) of the
// pooled values: the t test counts |mean_A - mean_rest| >= d, the F test larger/smaller variance
// >= F, skipping splits with a part of equal values. p = hits / splits.
double exactmeanp(const TarrayD& z, int N, int k, double d, const Tcancelprobe& cancel = {});
double exactvarp(const TarrayD& z, int N, int k, double F, const Tcancelprobe& cancel = {});

struct Tmoodtest {
    double chi2 = 0, p = 1;
};
Tmoodtest moodtest(const TarrayD& x, const TarrayD& y);

struct Tkstests {
    double D = 0, p = 1, pmc = 1;
};
// Sorts x and y in place (kstwo).
Tkstests kstests(TarrayD& x, TarrayD& y, int P, const Tcancelprobe& cancel = {});
// The Monte Carlo permutation p of D for the samples x[1..N1] and y[1..N2].
double kstwoperm(int N1, int N2, int P, const TarrayD& x, const TarrayD& y, double D, const Tcancelprobe& cancel = {});

struct Tadtest {
    double A2 = 0, T = 0, p = 1;
    bool perm = false; // N < adpermlimit
    double pperm = 1;
};
Tadtest adtest(const TarrayD& x, const TarrayD& y, const Tcancelprobe& cancel = {});

struct Teppstest {
    bool defined = false; // the statistic is undefined (no spread between the pooled quartiles)
    double W2 = 0, p = 1;
    bool corrected = false; // both samples have at most 24 values
};
Teppstest eppstest(const TarrayD& x, const TarrayD& y);

struct Tcvtest {
    int nonpositive = 0; // 1 or 2: that sample holds a value <= 0 (column 1 first); nothing else set
    double cv1 = 0, cv2 = 0;
    double lo1 = 0, hi1 = 0, lo2 = 0, hi2 = 0; // basic bootstrap intervals
    double T = 0, E = 0;
    bool zerose = false; // the scores have no spread: z and p are not set
    double z = 0, p1 = 1, p2 = 1;
};
// B bootstrap replicates (>= 1).
Tcvtest cvtest(const TarrayD& x, const TarrayD& y, int B, const Tcancelprobe& cancel = {});
