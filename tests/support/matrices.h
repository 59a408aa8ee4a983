// Small matrix builders for tests and benchmarks.
#pragma once

#include <random>
#include <vector>

#include "numlib/types.h"

// A 1-based matrix from rows written out in the test.
inline TarrayDD frommatrix(const std::vector<std::vector<double>>& rows) {
    const int m = static_cast<int>(rows.size());
    const int n = static_cast<int>(rows[0].size());
    TarrayDD a = makematrix(m, n);
    for (int i = 1; i <= m; ++i)
        for (int j = 1; j <= n; ++j)
            a[i][j] = rows[i - 1][j - 1];
    return a;
}

// An m x n matrix of uniform values in [-1, 1), reproducible from the seed.
inline TarrayDD randommatrix(int m, int n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    TarrayDD a = makematrix(m, n);
    for (int i = 1; i <= m; ++i)
        for (int j = 1; j <= n; ++j)
            a[i][j] = u(gen);
    return a;
}
