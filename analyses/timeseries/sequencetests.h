// Tests of one series: the runs test for randomness and the Mann-Kendall test for a monotonic
// trend.
#pragma once

#include <cstdint>

#include "numlib/types.h"

// How the runs test reads the values: as they are (binary data), about their mean, or as the
// signs of the successive differences.
enum class Trunsseries { binary = 0, mean = 1, differences = 2 };

struct Truns {
    int N1 = 0, N2 = 0, R = 0; // values at or below 0, above 0, and runs
    double E = 0, V = 0;       // expected runs and their variance
    bool defined = false;      // V > 0: Z and p exist
    double Z = 0, p = 1;       // normal approximation, two-sided
    double pmc = 1;            // Monte Carlo p, 9999 replicates
};

// The series s[1..n] of the present values vec[1..N] read the given way (n = N - 1 for the
// differences).
TarrayD runsseries(const TarrayD& vec, int N, Trunsseries kind);
// The runs test of s[1..n]; the Monte Carlo replicates draw n uniform deviates each (one ran1fill
// per replicate) from the shared generator.
Truns runstest(const TarrayD& s, int n);

struct Tmannkendall {
    int n = 0;           // present values
    int64_t S = 0;       // Mann-Kendall statistic
    bool exact = false;  // n <= 10: p from the table, no Z
    double Z = 0, p = 1; // two-sided p in both cases
};

// The test of x[1..nall] (missing values skipped pair by pair); n must be at least 4. For n <= 10
// p = min(1, 2 P(S >= |S|)) from the exact table, otherwise from the normal approximation with
// the tie correction and a continuity correction of 1.
Tmannkendall mannkendall(const TarrayD& x, int nall);
// The exact one-sided table P(S >= s) for n = 4..10 at |S| = s (0 beyond the table).
double mannkendalltable(int n, int s);

struct Tpointevents {
    double wbar = 0, T = 0;             // mean waiting time, observation length
    double M = 0, EM = 0, Z = 0, p = 1; // waiting-time test for a Poisson process
    double U = 0, pU = 1;               // Laplace test for a trend in the density
    double pmcZ = 1, pmcU = 1;          // Monte Carlo p values, 9999 replicates
};

// Both tests of the event times x[1..n], sorted ascending, at least two of them different. Each
// Monte Carlo replicate draws n uniform times over T (one ran1fill) and sorts them.
Tpointevents pointevents(const TarrayD& x, int n);
