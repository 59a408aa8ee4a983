// A small 2D landmark set for the landmark tests: 10 specimens of 5 landmarks round a pentagon,
// x of landmark j in column 2j - 1 and y in column 2j. The x deviations have rank 3 and the y
// deviations rank 5, so the eighth of the nine components is small and the ninth is 0.
#pragma once

#include <cmath>
#include <vector>

inline std::vector<std::vector<double>> pentagonrows(int M = 10) {
    const double pi = 3.14159265358979323846;
    std::vector<std::vector<double>> rows;
    for (int i = 1; i <= M; ++i) {
        std::vector<double> r;
        for (int j = 1; j <= 5; ++j) {
            r.push_back(std::cos(2 * pi * j / 5) + 0.1 * std::sin(1.7 * i + 0.9 * j) + (j == 1 ? 0.05 * i : 0.0));
            r.push_back(std::sin(2 * pi * j / 5) + 0.1 * std::cos(1.3 * i * j));
        }
        rows.push_back(r);
    }
    return rows;
}

// Six centred configurations of four landmarks (each sums to 0 in x and in y) and their mirror
// images (x negated), with a size each: the residuals of the coordinates obey the two centring
// constraints, so their cross-product matrix is singular.
inline const std::vector<std::vector<double>> mirroredlandmarks = {
    {1.19, 0.09, 1.03, -1.01, -0.09, -0.06, -1.08, 0.98, 0.14},
    {1.22, -0.09, 1.03, 1.01, -0.09, 0.06, -1.08, -0.98, 0.14},
    {1.35, -0.08, 0.91, -1.03, 0.05, 0.1, -0.99, 1.01, 0.03},
    {1.38, 0.08, 0.91, 1.03, 0.05, -0.1, -0.99, -1.01, 0.03},
    {1.46, 0.02, 0.92, -0.8, 0.01, 0.31, -0.93, 0.47, 0},
    {1.49, -0.02, 0.92, 0.8, 0.01, -0.31, -0.93, -0.47, 0},
    {1.56, 0.21, 1.05, -0.74, -0.06, 0.23, -1.11, 0.3, 0.12},
    {1.59, -0.21, 1.05, 0.74, -0.06, -0.23, -1.11, -0.3, 0.12},
    {1.7, 0.1, 1.11, -0.9, 0.1, 0.17, -0.91, 0.63, -0.3},
    {1.73, -0.1, 1.11, 0.9, 0.1, -0.17, -0.91, -0.63, -0.3},
    {1.89, -0.01, 1.01, -0.83, -0.11, 0.4, -1.02, 0.44, 0.12},
    {1.92, 0.01, 1.01, 0.83, -0.11, -0.4, -1.02, -0.44, 0.12}};
