// Singular values and right singular vectors of a tall or wide matrix without its left singular
// vectors: a Householder QR factorisation A = Q·R of a tall matrix (an LQ factorisation A = L·Q of a
// wide one) reduces the problem to the small square factor, which svdcmp decomposes; for a wide
// matrix V = Qᵀ·V_L. The values agree with those of svdcmp on A itself to rounding, at a fraction
// of its time and memory when one dimension is much larger than the other.
// Matrices and vectors are used from index 1; the caller allocates w and v.
#pragma once

#include <vector>

#include "numlib/types.h"

// The number of singular vectors svdwv gives for an m x n matrix: min(m, n).
inline int svdwvcount(int m, int n) { return m < n ? m : n; }

// a[1..m][1..n] is only read. w[1..n] receives the singular values, unsorted, with w[k] = 0 for
// k > min(m, n); v[1..n][1..min(m, n)] receives the right singular vectors of w[1..min(m, n)] in its
// columns (the other right singular vectors belong to singular value 0 and are not formed).
// w needs n + 1 entries and v n + 1 rows of min(m, n) + 1 entries. When the decomposition of the
// factor does not converge, svdcmp's message is shown and err = 1; err is never cleared.
void svdwv(const TarrayDD& a, int m, int n, TarrayD& w, TarrayDD& v, int& err);

// Work space of svdwv, kept by a caller that decomposes many matrices of one shape (a bootstrap),
// so that a repeated call reuses its buffers.
struct Tsvdwvwork {
    std::vector<double> factor, block, sums, taus;
    TarrayDD square, squarev;
};
void svdwv(const TarrayDD& a, int m, int n, TarrayD& w, TarrayDD& v, int& err, Tsvdwvwork& work);
