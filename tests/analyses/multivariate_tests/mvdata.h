// Data sets of the multivariate test suites: rows of a group number followed by the values.
#pragma once

#include <vector>

#include "numlib/types.h"

using Tgrouprows = std::vector<std::vector<double>>;

// 18 rows, 3 variables, groups of 6, 5 and 7 rows.
inline const Tgrouprows manovadata = {{1, 4.4, 3.1, 2.0}, {1, 5.3, 2.5, 2.7}, {1, 5.0, 2.5, 1.2}, {1, 4.3, 2.7, 2.7},
                                      {1, 5.4, 2.8, 1.7}, {1, 6.0, 3.4, 1.5}, {2, 5.7, 3.2, 2.2}, {2, 6.2, 3.3, 2.3},
                                      {2, 6.1, 3.7, 1.7}, {2, 5.7, 4.2, 2.0}, {2, 5.8, 3.6, 1.8}, {3, 4.4, 4.6, 3.7},
                                      {3, 4.0, 3.9, 2.1}, {3, 3.8, 3.9, 3.8}, {3, 4.6, 4.5, 2.3}, {3, 4.7, 3.9, 3.0},
                                      {3, 5.1, 4.1, 2.6}, {3, 3.9, 3.7, 2.9}};

// Two groups of 10 rows, 2 variables: Box's c2 < c1².
inline const Tgrouprows boxdata = {{1, 10.0, 5.7}, {1, 11.2, 4.7}, {1, 9.7, 4.7},  {1, 10.6, 5.0}, {1, 10.7, 4.1},
                                   {1, 11.6, 5.0}, {1, 10.7, 4.9}, {1, 9.6, 5.2},  {1, 10.8, 4.9}, {1, 9.8, 5.3},
                                   {2, 7.8, 4.4},  {2, 11.0, 4.7}, {2, 5.2, 4.7},  {2, 8.8, 4.5},  {2, 6.3, 5.0},
                                   {2, 12.2, 4.9}, {2, 8.1, 5.2},  {2, 11.8, 4.9}, {2, 11.4, 5.4}, {2, 9.5, 4.7}};

// Three groups of 10 rows, 4 variables: v4 = v1 + v2 + 1e-3·sd(v1 + v2)·noise (R set.seed(1), v1 to
// v3 rounded to 2 decimals, v4 to 6), so that every group matrix is nearly singular: regular for the
// observed groups, but singular for some relabellings of the rows.
inline const Tgrouprows nearsingulardata = {
    {1, 4.37, 3.68, 12.80, 8.049445}, {1, 5.18, 2.95, 7.92, 8.131235},  {1, 4.16, 3.19, 9.38, 7.351187},
    {1, 6.60, 2.97, 8.06, 9.570716},  {1, 5.33, 2.31, 6.51, 7.641623},  {1, 4.18, 2.79, 8.38, 6.970571},
    {1, 5.49, 2.80, 4.39, 8.288695},  {1, 5.74, 2.97, 10.93, 8.709414}, {1, 5.58, 3.55, 8.31, 9.128748},
    {1, 4.69, 3.38, 12.35, 8.069516}, {2, 6.51, 2.92, 8.95, 9.429366},  {2, 5.39, 2.87, 6.58, 8.260043},
    {2, 4.38, 3.35, 9.22, 7.729069},  {2, 2.79, 3.28, 6.13, 6.070162},  {2, 6.12, 2.66, 5.49, 8.779331},
    {2, 4.96, 2.65, 8.58, 7.611807},  {2, 4.98, 3.18, 7.11, 8.160733},  {2, 5.94, 3.38, 8.00, 9.320931},
    {2, 5.82, 2.94, 8.15, 8.760393},  {2, 5.59, 3.44, 6.82, 9.031720},  {3, 5.92, 3.20, 6.86, 9.119350},
    {3, 5.78, 2.69, 7.73, 8.469528},  {3, 5.07, 3.17, 10.36, 8.241465}, {3, 3.01, 2.44, 4.95, 5.449335},
    {3, 5.62, 3.72, 9.19, 9.339788},  {3, 4.94, 3.99, 8.67, 8.929598},  {3, 4.84, 2.82, 10.13, 7.659673},
    {3, 3.53, 2.48, 7.39, 6.009715},  {3, 4.52, 3.28, 8.74, 7.800505},  {3, 5.42, 2.93, 8.53, 8.349819}};

// Ten pairs of 3 variables: rows 1-10 group 1, rows 11-20 group 2.
inline const Tgrouprows pairdata = {
    {1, 18.4, 8.7, 4.8},  {1, 20.8, 11.1, 5.1}, {1, 18.9, 9.2, 5.7},  {1, 23.3, 10.3, 3.8}, {1, 18.1, 11.6, 5.2},
    {1, 16.5, 9.9, 3.8},  {1, 18.7, 9.5, 4.3},  {1, 21.1, 9.9, 4.4},  {1, 20.8, 10.8, 3.4}, {1, 19.5, 9.0, 4.8},
    {2, 17.9, 9.0, 4.6},  {2, 21.3, 10.8, 4.7}, {2, 18.6, 8.7, 5.6},  {2, 23.0, 11.3, 4.0}, {2, 16.9, 12.1, 4.4},
    {2, 17.3, 10.2, 2.6}, {2, 19.3, 9.6, 4.6},  {2, 20.7, 10.6, 3.7}, {2, 21.3, 10.6, 3.9}, {2, 20.9, 10.8, 4.9}};

// The values as a 1-based matrix and the group numbers as a 1-based vector.
struct Tgroupeddata {
    TarrayDD x;
    TarrayI group;
    int n = 0, p = 0;
};

inline Tgroupeddata grouped(const Tgrouprows& rows) {
    Tgroupeddata d;
    d.n = static_cast<int>(rows.size());
    d.p = static_cast<int>(rows[0].size()) - 1;
    d.x = makematrix(d.n, d.p);
    d.group.assign(static_cast<size_t>(d.n + 1), 0);
    for (int k = 1; k <= d.n; ++k) {
        const auto& r = rows[static_cast<size_t>(k - 1)];
        d.group[k] = static_cast<int32_t>(r[0]);
        for (int j = 1; j <= d.p; ++j)
            d.x[k][j] = r[static_cast<size_t>(j)];
    }
    return d;
}
