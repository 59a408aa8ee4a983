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
