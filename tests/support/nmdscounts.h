// Counts for comparing the non-metric scaling with MASS::isoMDS in tests and benchmarks, made by a
// generator that bench/nmds_peer.R repeats step for step in R, so that both sides see the same data.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "numlib/types.h"

// A linear congruential sequence with Poisson deviates by multiplication of uniforms, written the
// same way in bench/nmds_peer.R so that both sides see the same counts.
class Tlcg {
public:
    explicit Tlcg(uint32_t seed) : state(seed) {}
    double uniform() {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 16777216.0;
    }
    int poisson(double lambda) {
        const double L = std::exp(-lambda);
        int k = 0;
        double p = 1;
        for (;;) {
            p *= uniform();
            if (p <= L)
                return k;
            ++k;
        }
    }

private:
    uint32_t state;
};

// kind 0: species j with optimum o_j in [0, 100), tolerance t_j in [5, 20) and top a_j in [2, 20) on
// sites x_i = 100 (i - 1) / (M - 1), counts Poisson(a_j exp(-(x_i - o_j)² / 2 t_j²)); kind 1: counts
// Poisson(mu_j), mu_j in [0.5, 5).
inline TarrayDD nmdscounts(int kind, int M, int N, uint32_t seed) {
    Tlcg g(seed);
    TarrayDD a = makematrix(M, N);
    if (kind == 0) {
        std::vector<double> opt(N), tol(N), top(N);
        for (int j = 0; j < N; ++j) {
            opt[j] = 100 * g.uniform();
            tol[j] = 5 + 15 * g.uniform();
            top[j] = 2 + 18 * g.uniform();
        }
        for (int i = 1; i <= M; ++i) {
            const double x = 100.0 * (i - 1) / (M - 1);
            for (int j = 1; j <= N; ++j) {
                const double d = x - opt[j - 1];
                a[i][j] = g.poisson(top[j - 1] * std::exp(-d * d / (2 * tol[j - 1] * tol[j - 1])));
            }
        }
    } else {
        std::vector<double> mu(N);
        for (int j = 0; j < N; ++j)
            mu[j] = 0.5 + 4.5 * g.uniform();
        for (int i = 1; i <= M; ++i)
            for (int j = 1; j <= N; ++j)
                a[i][j] = g.poisson(mu[j - 1]);
    }
    return a;
}
