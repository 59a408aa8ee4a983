// Small matrix builders for tests and benchmarks.
#pragma once

#include <cmath>
#include <initializer_list>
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

// A 1-based vector from values written out in the test.
inline TarrayD fromvalues(std::initializer_list<double> values) {
    TarrayD v(1, 0.0);
    v.insert(v.end(), values);
    return v;
}

// A straight line with outliers: x = (37 i mod 1000)/10 and y = 2 + x/2 + sin(i)/2 for i = 1..n,
// every fifth y 30 higher (a fixed data set for robust line fits; R's ltsReg sees the same).
inline void outlierline(int n, TarrayD& x, TarrayD& y) {
    x.assign(static_cast<size_t>(n + 1), 0.0);
    y.assign(static_cast<size_t>(n + 1), 0.0);
    for (int i = 1; i <= n; ++i) {
        x[static_cast<size_t>(i)] = ((i * 37) % 1000) / 10.0;
        y[static_cast<size_t>(i)] = 2 + 0.5 * x[static_cast<size_t>(i)] + 0.5 * std::sin(i) + (i % 5 == 0 ? 30 : 0);
    }
}
