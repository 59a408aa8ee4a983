/*
 * Measures how clumped counts per quadrat are. One pass over the counts gives their sum and sum of
 * squares, from which the Morisita index and then the variance-to-mean ratio follow. Chi-square
 * limits turn into the uniform and clumped indices that scale the standardized index, and random
 * placements give a second p value.
 */
#include "analyses/spatial/quadratcount.h"

#include <cmath>
#include <cstdint>

#include "numlib/distributions.h"
#include "numlib/random.h"

// Counts 3, 1, 0 have n = 3, N = 4 and a square sum of 10: 3 * (10 - 4) / (16 - 4) = 1.5.
double morisitaindex(double sumsquares, double N, int n) { return n * (sumsquares - N) / (N * N - N); }

double standardizedmorisita(double I, double Mu, double Mc, int n) {
    if (I > Mc && Mc > 1)
        return 0.5 + 0.5 * (I - Mc) / (n - Mc);
    // Between 1 and Mc the result runs from 0 to 0.5: I = 1.5 with Mc = 2 gives 0.25.
    if (I < Mc && I >= 1)
        return 0.5 * (I - 1) / (Mc - 1);
    if (I < 1 && I > Mu)
        return -0.5 * (I - 1) / (Mu - 1);
    if (Mu < 1 && I < Mu)
        return -0.5 + 0.5 * (I - Mu) / Mu;
    return 0;
}

Tquadratcounts quadratcounts(const std::vector<double>& x, int permutations) {
    Tquadratcounts q;
    const int n = static_cast<int>(x.size());
    q.n = n;
    double sum2 = 0;
    for (const double v : x) {
        q.N += v;
        sum2 += v * v;
    }
    const double N = q.N, df = n - 1.0;
    q.IM = morisitaindex(sum2, N, n);
    q.F = ((N - 1) * q.IM + n - N) / df;
    // Two-sided F test of the ratio with n - 1 and 99999 degrees of freedom.
    const double U = betai(49999.5, df / 2, 99999 / (99999 + df * q.F));
    // L is the lower tail of F and U the upper, so 1 - L + U is twice the upper tail; above 1 it
    // is folded back to twice the lower.
    const double L = betai(df / 2, 49999.5, df / (99999 / q.F + df));
    q.prandom = 1 - L + U;
    if (q.prandom > 1)
        q.prandom = 2 - q.prandom;
    int err = 0;
    const double chilo = getchi2(err, df, 0.975);
    const double chihi = getchi2(err, df, 0.025);
    q.chi2failed = err != 0;
    q.Mu = (chilo - n + N) / (N - 1);
    q.Mc = (chihi - n + N) / (N - 1);
    const double I = q.IM;
    q.Ip = standardizedmorisita(I, q.Mu, q.Mc, n);
    // Permutations: trunc(N) individuals into uniformly drawn quadrats.
    const auto total = static_cast<int64_t>(std::trunc(N));
    const double Nt = static_cast<double>(total);
    const double limit = std::fabs(I - 1);
    std::vector<int64_t> counts(static_cast<size_t>(n));
    int extreme = 0;
    {
        Tplatformdraws draws;
        for (int round = 0; round < permutations; ++round) {
            std::fill(counts.begin(), counts.end(), 0);
            for (int64_t k = 0; k < total; ++k)
                ++counts[static_cast<size_t>(draws.randomint(n))];
            double s2 = 0;
            for (const int64_t c : counts)
                s2 += static_cast<double>(c) * static_cast<double>(c);
            extreme += std::fabs(morisitaindex(s2, Nt, n) - 1) > limit;
        }
    }
    // The observed counts add one to both parts, so p is never 0: 9999 rounds without a more
    // extreme index give 0.0001.
    q.ppermut = (extreme + 1.0) / (permutations + 1.0);
    return q;
}
