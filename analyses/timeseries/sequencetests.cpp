/*
 * Tests a series for runs, for a monotonic trend, and for the timing of events, on arrays counted
 * from 1. For the runs test the caller first lets runsseries recode the values so that only the
 * sign of a term matters, then hands the result to runstest. mannkendall chooses between a small
 * table and a normal approximation by the number of present values. The runs and event tests also
 * simulate 9999 random series through ran1fill, so their Monte Carlo p can differ a little from
 * call to call.
 */
#include "analyses/timeseries/sequencetests.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "numlib/distributions.h"
#include "numlib/random.h"
#include "numlib/stats.h"

TarrayD runsseries(const TarrayD& vec, int N, Trunsseries kind) {
    TarrayD s(static_cast<size_t>(N) + 1, 0.0);
    if (kind == Trunsseries::differences) {
        s.resize(static_cast<size_t>(std::max(N - 1, 0)) + 1);
        for (int i = 1; i < N; ++i)
            s[static_cast<size_t>(i)] = vec[static_cast<size_t>(i) + 1] - vec[static_cast<size_t>(i)];
        return s;
    }
    // The mean stays 0 for binary data, so the subtraction below then copies the values unchanged.
    double mean = 0;
    if (kind == Trunsseries::mean) {
        for (int i = 1; i <= N; ++i)
            mean += vec[static_cast<size_t>(i)];
        mean /= N;
    }
    for (int i = 1; i <= N; ++i)
        s[static_cast<size_t>(i)] = vec[static_cast<size_t>(i)] - mean;
    return s;
}

Truns runstest(const TarrayD& s, int n) {
    Truns t;
    // A term of exactly 0 belongs to the low group, here and in the run count: a value equal to
    // the mean, or a difference between equal neighbours.
    for (int i = 1; i <= n; ++i)
        (s[static_cast<size_t>(i)] > 0 ? t.N2 : t.N1)++;
    t.R = n > 0 ? 1 : 0;
    for (int i = 2; i <= n; ++i)
        t.R += (s[static_cast<size_t>(i)] > 0) != (s[static_cast<size_t>(i) - 1] > 0);
    // The terms 1, -1, 1, 1 have N1 = 1, N2 = 3 and R = 3, so a = 6, E = 10 / 4 = 2.5, V = 6 * 2 /
    // (16 * 3) = 0.25 and Z = 0.5 / 0.5 = 1.
    const double nn = n, a = 2.0 * t.N1 * t.N2;
    t.E = (a + nn) / nn;
    t.V = a * (a - nn) / (nn * nn * (nn - 1));
    t.defined = t.V > 0;
    if (t.defined) {
        t.Z = (t.R - t.E) / std::sqrt(t.V);
        t.p = erfcc(std::fabs(t.Z) / std::sqrt(2.0));
    }
    // A random term lies above q with probability N2 / n, so the group sizes vary between
    // replicates while E stays that of the observed series.
    const double q = t.N1 / nn, observed = std::fabs(t.R - t.E);
    TarrayD u(static_cast<size_t>(n) + 1, 0.0);
    int count = 0;
    for (int rep = 0; rep < 9999; ++rep) {
        ran1fill(u, n);
        int runs = 1;
        for (int i = 2; i <= n; ++i)
            runs += (u[static_cast<size_t>(i)] > q) != (u[static_cast<size_t>(i) - 1] > q);
        count += std::fabs(runs - t.E) >= observed;
    }
    // The observed series counts as one of 10000, so the smallest possible p is 0.0001, not 0.
    t.pmc = (count + 1) / 10000.0;
    return t;
}

namespace {

// Upper-tail probabilities by |S| from 0, per n = 4..10, each entry covering the values up to the
// next possible one.
struct Tmkrange {
    int from, to;
    double p;
};

} // namespace

double mannkendalltable(int n, int s) {
    static const std::vector<std::vector<Tmkrange>> table = {
        {{0, 0, 0.625}, {1, 2, 0.375}, {3, 4, 0.167}, {5, 6, 0.042}},
        {{0, 0, 0.592}, {1, 2, 0.408}, {3, 4, 0.242}, {5, 6, 0.117}, {7, 8, 0.042}, {9, 10, 0.0083}},
        {{0, 1, 0.5},
         {2, 3, 0.36},
         {4, 5, 0.235},
         {6, 7, 0.136},
         {8, 9, 0.068},
         {10, 11, 0.028},
         {12, 13, 0.0083},
         {14, 15, 0.0014}},
        {{0, 1, 0.5},
         {2, 3, 0.386},
         {4, 5, 0.281},
         {6, 7, 0.191},
         {8, 9, 0.119},
         {10, 11, 0.068},
         {12, 13, 0.035},
         {14, 15, 0.015},
         {16, 17, 0.0054},
         {18, 19, 0.0014},
         {20, 21, 0.0002}},
        {{0, 0, 0.548},
         {1, 2, 0.452},
         {3, 4, 0.36},
         {5, 6, 0.274},
         {7, 8, 0.199},
         {9, 10, 0.138},
         {11, 12, 0.089},
         {13, 14, 0.054},
         {15, 16, 0.031},
         {17, 18, 0.016},
         {19, 20, 0.0071},
         {21, 22, 0.0028},
         {23, 24, 0.0009},
         {25, 26, 0.0002}},
        {{0, 0, 0.54},
         {1, 2, 0.46},
         {3, 4, 0.381},
         {5, 6, 0.306},
         {7, 8, 0.238},
         {9, 10, 0.179},
         {11, 12, 0.13},
         {13, 14, 0.09},
         {15, 16, 0.06},
         {17, 18, 0.038},
         {19, 20, 0.022},
         {21, 22, 0.012},
         {23, 24, 0.0063},
         {25, 26, 0.0029},
         {27, 28, 0.0012},
         {29, 30, 0.0004},
         {31, 32, 0.0001}},
        {{0, 1, 0.5},      {2, 3, 0.431},    {4, 5, 0.364},    {6, 7, 0.3},      {8, 9, 0.242},
         {10, 11, 0.19},   {12, 13, 0.146},  {14, 15, 0.108},  {16, 17, 0.078},  {18, 19, 0.054},
         {20, 21, 0.036},  {22, 23, 0.023},  {24, 25, 0.014},  {26, 27, 0.0083}, {28, 29, 0.0046},
         {30, 31, 0.0023}, {32, 33, 0.0011}, {34, 35, 0.0005}, {36, 37, 0.0002}, {38, 39, 0.0001}},
    };
    // The first row belongs to n = 4. An n without a row gives 0, as does an s beyond the last
    // range.
    if (n < 4 || n > 10)
        return 0;
    for (const Tmkrange& r : table[static_cast<size_t>(n - 4)])
        if (s >= r.from && s <= r.to)
            return r.p;
    return 0;
}

Tmannkendall mannkendall(const TarrayD& x, int nall) {
    Tmannkendall t;
    TarrayD present{0.0};
    for (int i = 1; i <= nall; ++i) {
        const double xi = x[static_cast<size_t>(i)];
        if (xi == MISSING)
            continue;
        present.push_back(xi);
        for (int j = i + 1; j <= nall; ++j) {
            const double xj = x[static_cast<size_t>(j)];
            if (xj != MISSING)
                t.S += (xj > xi) - (xj < xi);
        }
    }
    t.n = static_cast<int>(present.size()) - 1;
    const int n = t.n;
    // The doubled tail can pass 1: n = 4 with S = 0 gives 2 * 0.625 = 1.25, which is cut to 1.
    if (n <= 10) {
        t.exact = true;
        // The table is one-sided; doubled, it agrees with the two-sided normal path.
        t.p = std::min(1.0, 2 * mannkendalltable(n, static_cast<int>(std::llabs(t.S))));
        return t;
    }
    // Sorting brings equal values together for the tie count. It works on the copy, and only after
    // S is complete, because S depends on the original order.
    heapsort(n, present);
    double T = 0;
    for (int i = 1; i <= n;) {
        int k = 1;
        while (i + k <= n && present[static_cast<size_t>(i + k)] == present[static_cast<size_t>(i)])
            ++k;
        // A value without a tie adds 0; a tied pair adds 2 * 1 * 9 = 18, which lowers the variance
        // by 1.
        T += static_cast<double>(k) * (k - 1) * (2 * k + 5);
        i += k;
    }
    const double nn = n;
    const double sigma = std::sqrt((nn * (nn - 1) * (2 * nn + 5) - T) / 18);
    // S = 0 is handled without a division, since a series of equal values has both S and sigma at
    // 0.
    t.Z = t.S > 0 ? (t.S - 1) / sigma : t.S < 0 ? (t.S + 1) / sigma : 0;
    t.p = t.S == 0 ? 1.0 : erfcc(std::fabs(t.Z) / std::sqrt(2.0));
    return t;
}

namespace {

// The M statistic of sorted times t[1..n] with the mean waiting time wbar.
double pointeventsM(const TarrayD& t, int n, double wbar) {
    double M = 0;
    // Gaps shorter than the mean count by how far they fall short. Times 0, 1, 4 have wbar = 2 and
    // gaps 1 and 3, so M = 0.5 / 2 = 0.25.
    for (int i = 1; i < n; ++i) {
        const double g = t[static_cast<size_t>(i) + 1] - t[static_cast<size_t>(i)];
        if (g < wbar)
            M += 1 - g / wbar;
    }
    return M / (n - 1);
}

// The Laplace statistic U of sorted times t[1..n].
double pointeventsU(const TarrayD& t, int n, double wbar, double T) {
    // The times are shifted to start half a mean wait into the period. Times 0, 1, 4 (wbar = 2, T
    // = 6) become 1, 2, 5 with mean 2.667 against T / 2 = 3, so U = -0.333; it is negative when
    // events crowd towards the start.
    double s = 0;
    for (int i = 1; i <= n; ++i)
        s += t[static_cast<size_t>(i)] - t[1] + wbar / 2;
    return (s / n - T / 2) / (T * std::sqrt(1.0 / (12.0 * n)));
}

} // namespace

Tpointevents pointevents(const TarrayD& x, int n) {
    Tpointevents r;
    r.wbar = (x[static_cast<size_t>(n)] - x[1]) / (n - 1);
    r.T = x[static_cast<size_t>(n)] - x[1] + r.wbar;
    r.M = pointeventsM(x, n, r.wbar);
    r.EM = 1 / std::exp(1.0) - 0.189 / (n - 1);
    const double sM = 0.2427 / std::sqrt(n - 1.0);
    r.Z = (r.M - r.EM) / sM;
    r.p = erfcc(std::fabs(r.Z) / std::sqrt(2.0));
    r.U = pointeventsU(x, n, r.wbar, r.T);
    r.pU = erfcc(std::fabs(r.U) / std::sqrt(2.0));
    TarrayD u(static_cast<size_t>(n) + 1, 0.0);
    int countZ = 0, countU = 0;
    for (int rep = 0; rep < 9999; ++rep) {
        ran1fill(u, n);
        for (int i = 1; i <= n; ++i)
            u[static_cast<size_t>(i)] *= r.T;
        // pointeventsM reads gaps between neighbours and pointeventsU takes the first element as
        // the earliest time, so the random times must be ascending.
        heapsort(n, u);
        const double Zr = (pointeventsM(u, n, r.wbar) - r.EM) / sM;
        countZ += std::fabs(Zr) >= std::fabs(r.Z);
        countU += std::fabs(pointeventsU(u, n, r.wbar, r.T)) >= std::fabs(r.U);
    }
    r.pmcZ = (countZ + 1) / 10000.0;
    r.pmcU = (countU + 1) / 10000.0;
    return r;
}
