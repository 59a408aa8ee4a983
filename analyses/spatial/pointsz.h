// Points with z values: the three selected columns x, y and z, and the rows where all three are
// present. Vectors are used from index 1.
#pragma once

#include "numlib/records.h"

// The most distance classes or bins the windows accept: each has its arrays, its table row and its
// point in the plot.
inline constexpr int spatialmaxbins = 100000;

// Columns 1, 2 and 3 of the selection, one entry per selected row.
void xyzcolumns(const Tmyarray& a, TarrayD& x, TarrayD& y, TarrayD& z);
// The rows 1..nrows where x, y and z are all present, in order, into px, py, pz; rows receives the
// row each point came from.
void completexyz(const TarrayD& x, const TarrayD& y, const TarrayD& z, int nrows, TarrayD& px, TarrayD& py, TarrayD& pz,
                 TarrayI& rows);
