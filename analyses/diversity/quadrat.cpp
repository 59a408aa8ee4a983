/*
 * Estimates how many taxa exist from how many quadrats each observed one occurs in. Each quadrat
 * is first reduced to a list of its present taxa, and adding up such lists gives the incidences v.
 * The observed data and every bootstrap replicate then go through the same quadratestimates, so a
 * replicate costs just the summing of m lists. The buffer v is shared by both stages, so
 * everything that needs the observed incidences has to be finished before the first replicate.
 */
#include "analyses/diversity/quadrat.h"

#include <cmath>
#include <vector>

#include "numlib/random.h"
#include "numlib/stats.h"

namespace {

// The four estimators from the numbers of quadrats v[1..n] in which each taxon is present.
Tquadratestimates quadratestimates(const std::vector<int>& v, int m, double& Q1out, double& Q2out, double& Tout) {
    Tquadratestimates e;
    double Q1 = 0.0, Q2 = 0.0, T = 0.0, bootsum = 0.0;
    const double dm = m;
    for (size_t k = 1; k < v.size(); ++k) {
        if (v[k] <= 0)
            continue;
        ++e.Sobs;
        Q1 += v[k] == 1;
        Q2 += v[k] == 2;
        T += v[k];
        // The chance that m draws with replacement all miss the taxon: present in 1 of 4 quadrats
        // gives 0.75^4 = 0.316, present in all gives 0.
        bootsum += std::pow(1.0 - v[k] / dm, dm);
    }
    // Incidences 1, 1, 2, 4 in m = 4 quadrats have S = 4, Q1 = 2, Q2 = 1 and U = 0.75, so chao2 =
    // 4.375, jack1 = 5.5 and jack2 = 4 + 2.5 - 0.333 = 6.167. The divisor dm - 1 requires m >= 2.
    const double U = (dm - 1.0) / dm, S = e.Sobs;
    e.chao2 = S + U * Q1 * (Q1 - 1.0) / (2.0 * (Q2 + 1.0));
    e.jack1 = S + U * Q1;
    e.jack2 = S + Q1 * (2.0 * dm - 3.0) / dm - Q2 * (dm - 2.0) * (dm - 2.0) / (dm * (dm - 1.0));
    e.boot = S + bootsum;
    Q1out = Q1;
    Q2out = Q2;
    Tout = T;
    return e;
}

} // namespace

Tquadratresult quadratrichness(const TarrayDD& arr, int n, int m, int reps) {
    Tquadratresult r;
    // The taxa present in each quadrat.
    std::vector<std::vector<int>> present(static_cast<size_t>(m) + 1);
    for (int j = 1; j <= m; ++j)
        for (int k = 1; k <= n; ++k) {
            const double x = arr[static_cast<size_t>(k)][static_cast<size_t>(j)];
            if (!ismissing(x) && x > 0.0)
                present[static_cast<size_t>(j)].push_back(k);
        }
    std::vector<int> v(static_cast<size_t>(n) + 1, 0);
    for (int j = 1; j <= m; ++j)
        for (int k : present[static_cast<size_t>(j)])
            ++v[static_cast<size_t>(k)];
    double Q1 = 0.0, Q2 = 0.0, T = 0.0;
    r.observed = quadratestimates(v, m, Q1, Q2, T);
    const double U = (m - 1.0) / m, S = r.observed.Sobs;
    double chaovar = 0.0;
    if (Q1 > 0.0 && Q2 > 0.0)
        chaovar = U * Q1 * (Q1 - 1.0) / (2.0 * (Q2 + 1.0)) +
                  U * U * Q1 * (2.0 * Q1 - 1.0) * (2.0 * Q1 - 1.0) / (4.0 * (Q2 + 1.0) * (Q2 + 1.0)) +
                  U * U * Q1 * Q1 * Q2 * (Q1 - 1.0) * (Q1 - 1.0) / (4.0 * std::pow(Q2 + 1.0, 4.0));
    else if (Q1 > 0.0)
        chaovar = U * Q1 * (Q1 - 1.0) / 2.0 + U * U * Q1 * (2.0 * Q1 - 1.0) * (2.0 * Q1 - 1.0) / 4.0 -
                  U * U * std::pow(Q1, 4.0) / (4.0 * r.observed.chao2);
    else
        chaovar = S * std::exp(-T / S) * (1.0 - std::exp(-T / S));
    r.chao2sd = std::sqrt(chaovar);
    // Jackknife 1 from the number of uniques in each quadrat: sum over quadrats of a^2 is the sum of
    // a^2 g_a.
    double sumsq = 0.0;
    for (int j = 1; j <= m; ++j) {
        double a = 0.0;
        for (int k : present[static_cast<size_t>(j)])
            a += v[static_cast<size_t>(k)] == 1;
        sumsq += a * a;
    }
    // Each unique lies in exactly one quadrat, so the a add up to Q1 and the bracket cannot be
    // negative apart from rounding. Two uniques in one of 4 quadrats give 0.75 * (4 - 1) = 2.25, a
    // deviation of 1.5.
    r.jack1sd = std::sqrt(U * (sumsq - Q1 * Q1 / m));

    TarrayD reps4[4];
    for (TarrayD& list : reps4)
        list.assign(static_cast<size_t>(reps) + 1, 0.0);
    for (int rep = 1; rep <= reps; ++rep) {
        std::fill(v.begin(), v.end(), 0);
        for (int j = 1; j <= m; ++j) {
            // With m = 5 a draw of 0.42 gives trunc(2.1) + 1 = 3. A quadrat drawn twice counts
            // twice, yet no incidence exceeds m.
            const int from = static_cast<int>(m * ran1()) + 1;
            for (int k : present[static_cast<size_t>(from)])
                ++v[static_cast<size_t>(k)];
        }
        double q1, q2, t;
        const Tquadratestimates e = quadratestimates(v, m, q1, q2, t);
        const double values[4] = {e.chao2, e.jack1, e.jack2, e.boot};
        for (int i = 0; i < 4; ++i)
            reps4[i][static_cast<size_t>(rep)] = values[i];
    }
    for (int i = 0; i < 4; ++i) {
        r.mean[i] = vecmean(reps4[i]);
        r.sd[i] = vecstd(reps4[i]);
    }
    return r;
}
