/*
 * Turns a three-column selection into coordinate and value vectors, then reduces them to the rows
 * where nothing is missing, keeping each point's source row.
 */
#include "analyses/spatial/pointsz.h"

void xyzcolumns(const Tmyarray& a, TarrayD& x, TarrayD& y, TarrayD& z) {
    const auto rows = static_cast<size_t>(a.numrows);
    x.assign(rows + 1, 0.0);
    y = x;
    z = x;
    for (size_t k = 1; k <= rows; ++k) {
        x[k] = a.arr[k][1];
        y[k] = a.arr[k][2];
        z[k] = a.arr[k][3];
    }
}

void completexyz(const TarrayD& x, const TarrayD& y, const TarrayD& z, int nrows, TarrayD& px, TarrayD& py, TarrayD& pz,
                 TarrayI& rows) {
    // Index 0 is a filler, so the first push_back lands at index 1; with no complete row the
    // vectors keep size 1.
    px.assign(1, 0.0);
    py.assign(1, 0.0);
    pz.assign(1, 0.0);
    rows.assign(1, 0);
    for (int i = 1; i <= nrows; ++i) {
        const auto k = static_cast<size_t>(i);
        if (ismissing(x[k]) || ismissing(y[k]) || ismissing(z[k]))
            continue;
        px.push_back(x[k]);
        py.push_back(y[k]);
        pz.push_back(z[k]);
        rows.push_back(i);
    }
}
