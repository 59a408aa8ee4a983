// Closed outlines for the elliptic Fourier tests: outline i of n points is a lobed shape whose size
// (1 + 0.15 i) and turn (0.2 i radians) grow with i. tests/data/morphometrics/efapeer.py builds
// the same outlines for the NumPy and R peers.
#pragma once

#include <cmath>
#include <vector>

// x, y of point p in entries 2p and 2p + 1 (0-based): one row of the main grid.
inline std::vector<double> outlinerow(int i, int n) {
    const double pi = 3.14159265358979323846;
    std::vector<double> row;
    for (int p = 0; p < n; ++p) {
        const double th = 2 * pi * p / n, s = 1 + 0.15 * i;
        const double r =
            s * (1 + 0.25 * std::cos(2 * th + 0.3 * i) + 0.1 * std::sin(3 * th + 0.7 * i) + 0.02 * i * std::cos(th));
        const double al = 0.2 * i, u = r * std::cos(th), v = r * std::sin(th);
        row.push_back(10 + 0.5 * i + std::cos(al) * u - std::sin(al) * v);
        row.push_back(-3 + std::sin(al) * u + std::cos(al) * v);
    }
    return row;
}
