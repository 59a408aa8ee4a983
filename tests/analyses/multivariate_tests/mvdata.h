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
