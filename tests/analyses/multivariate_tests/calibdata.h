// A calibration data set for the modern analog technique and WA-PLS tests: 14 modern samples with an
// environmental value and counts of 6 taxa along a gradient, then 4 downcore samples.
#pragma once

#include <vector>

#include "numlib/types.h"

inline const std::vector<double> calibenv = {3.2, 6.7,  10.6, 25.2, 4.2,  22.3, 4.2,
                                             8.8, 17.6, 16.0, 24.8, 10.7, 24.4, 24.1};
inline const std::vector<std::vector<double>> calibmodern = {
    {43, 32, 10, 0, 1, 0}, {23, 37, 37, 13, 1, 1}, {7, 18, 42, 16, 9, 1}, {0, 1, 0, 4, 9, 29},   {34, 38, 14, 4, 0, 0},
    {0, 0, 5, 3, 29, 37},  {46, 44, 16, 3, 0, 0},  {7, 26, 45, 20, 3, 3}, {0, 2, 9, 21, 43, 13}, {0, 2, 14, 32, 39, 2},
    {1, 0, 1, 1, 10, 47},  {3, 20, 35, 34, 6, 0},  {0, 0, 1, 2, 15, 40},  {0, 1, 0, 2, 12, 37}};
inline const std::vector<std::vector<double>> calibdowncore = {
    {1, 2, 4, 24, 42, 16}, {27, 28, 6, 3, 1, 0}, {2, 0, 1, 4, 11, 43}, {0, 0, 0, 0, 6, 40}};

// The block as the window fetches it: arr[1..18][1..7], column 1 the value (missing downcore).
inline TarrayDD calibblock() {
    TarrayDD a(1, TarrayD(8, 0.0));
    for (size_t i = 0; i < calibmodern.size(); ++i) {
        TarrayD row{0.0, calibenv[i]};
        row.insert(row.end(), calibmodern[i].begin(), calibmodern[i].end());
        a.push_back(row);
    }
    for (const auto& r : calibdowncore) {
        TarrayD row{0.0, MISSING};
        row.insert(row.end(), r.begin(), r.end());
        a.push_back(row);
    }
    return a;
}
