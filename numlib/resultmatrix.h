// Sizing the result matrix of the distance routines.
#pragma once

#include <algorithm>

#include "numlib/types.h"

// m := makematrix(rows, cols), reusing m's storage when it has that shape already: a routine called
// again and again on small matrices (the similarities built block by block) then allocates nothing.
inline void remakematrix(TarrayDD& m, int rows, int cols) {
    bool same = m.size() == static_cast<size_t>(rows + 1);
    for (size_t i = 0; same && i < m.size(); ++i)
        same = m[i].size() == static_cast<size_t>(cols + 1);
    if (!same) {
        m = makematrix(rows, cols);
        return;
    }
    for (TarrayD& row : m)
        std::fill(row.begin(), row.end(), 0.0);
}
