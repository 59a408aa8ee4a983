// Small reproducible data sets of the discriminant, PLS and CABFAC tests, built from formulas that
// the R scripts quoted in the tests evaluate the same way.
#pragma once

#include <cmath>

#include "numlib/types.h"

// 24 rows of 3 variables in three interleaved groups (row i in group (i - 1) mod 3 + 1):
// x1 = sin(1.7 i) + 0.4 g, x2 = cos(0.9 i²), x3 = sin(0.3 i²) - 0.3 g.
inline void ldasinedata(TarrayDD& x, TarrayI& groups) {
    x = makematrix(24, 3);
    groups.assign(25, 0);
    for (int i = 1; i <= 24; ++i) {
        const int g = (i - 1) % 3 + 1;
        groups[i] = g;
        x[i][1] = std::sin(1.7 * i) + 0.4 * g;
        x[i][2] = std::cos(0.9 * i * i);
        x[i][3] = std::sin(0.3 * i * i) - 0.3 * g;
    }
}

// 12 rows: block 1 = sin i, cos 1.3i, sin 0.4i²; block 2 = 0.5 sin i + 0.3 cos 2.1i,
// cos 1.3i - 0.2 sin 0.4i² + 0.1 i.
inline TarrayDD plssinedata() {
    TarrayDD x = makematrix(12, 5);
    for (int i = 1; i <= 12; ++i) {
        x[i][1] = std::sin(i);
        x[i][2] = std::cos(1.3 * i);
        x[i][3] = std::sin(0.4 * i * i);
        x[i][4] = 0.5 * std::sin(i) + 0.3 * std::cos(2.1 * i);
        x[i][5] = std::cos(1.3 * i) - 0.2 * std::sin(0.4 * i * i) + 0.1 * i;
    }
    return x;
}

// 25 samples of 6 species, x_ij = sin²(0.7 i j + j) + 0.05 j, and the environmental value
// 10 + 3 sin(0.5 i) + 0.2 i.
inline void cabfacsinedata(TarrayDD& x, TarrayD& env) {
    x = makematrix(25, 6);
    env.assign(26, 0.0);
    for (int i = 1; i <= 25; ++i) {
        env[i] = 10 + 3 * std::sin(0.5 * i) + 0.2 * i;
        for (int j = 1; j <= 6; ++j) {
            const double s = std::sin(0.7 * i * j + j);
            x[i][j] = s * s + 0.05 * j;
        }
    }
}
