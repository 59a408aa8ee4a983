/*
 * Reduces each sample to its two indices with their variances in one pass, and compares any such
 * pair of index values in a separate test that knows nothing of the counts.
 */
#include "analyses/diversity/divttest.h"

#include <cmath>

#include "numlib/distributions.h"

double presentsum(const TarrayD& vec) {
    double N = 0.0;
    for (size_t i = 1; i < vec.size(); ++i)
        if (!ismissing(vec[i]))
            N += vec[i];
    return N;
}

Tdivtsample divtsample(const TarrayD& vec) {
    Tdivtsample s;
    s.N = presentsum(vec);
    const double N = s.N;
    double sum2 = 0.0, sum3 = 0.0, plnp = 0.0, pln2p = 0.0;
    for (size_t i = 1; i < vec.size(); ++i) {
        const double x = vec[i];
        if (ismissing(x))
            continue;
        ++s.n;
        // Counts 3 and 1 give N = 4 and p = 0.75 and 0.25, hence D = 0.5625 + 0.0625 = 0.625.
        const double p = x / N;
        sum2 += p * p;
        sum3 += p * p * p;
        if (p > 0.0) {
            ++s.S;
            const double lp = std::log(p);
            plnp += p * lp;
            pln2p += p * lp * lp;
        }
    }
    s.D = sum2;
    s.H = -plnp;
    const double nn1 = N * (N - 1.0);
    s.varD =
        (4.0 * nn1 * (N - 2.0) * sum3 + 2.0 * nn1 * sum2 - 2.0 * nn1 * (2.0 * N - 3.0) * sum2 * sum2) / (nn1 * nn1);
    // [sum x (ln x)^2 - (sum x ln x)^2 / N] / N^2 in its form over the proportions, which is exactly 0
    // for a single taxon (p = 1).
    s.varH = (pln2p - plnp * plnp) / N + (s.S - 1.0) / (2.0 * N * N);
    return s;
}

Tdivttest divttest(double I1, double V1, double N1, double I2, double V2, double N2) {
    Tdivttest r;
    const double v = V1 + V2;
    // Written as a negation so that a variance that is not a number, as from N = 1 where nn1 is 0,
    // also leaves ok false.
    if (!(v > 0.0))
        return r;
    r.ok = true;
    r.t = (I1 - I2) / std::sqrt(v);
    r.df = v * v / (V1 * V1 / N1 + V2 * V2 / N2);
    r.p = betai(r.df / 2.0, 0.5, r.df / (r.df + r.t * r.t));
    return r;
}
