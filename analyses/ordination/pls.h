// Two-block partial least squares: the singular value decomposition of the cross-covariance (or
// cross-correlation) matrix between the first p1 and the remaining p2 columns of a data block, with
// a permutation test of each axis that shuffles the rows of block 1 against those of block 2.
// Plain computation; messages go through nlmessage.
//
// Matrices and vectors are used from index 1. The permutations draw from ran1: for each of the
// nperm replicates, i from M down to 2 takes j = trunc(i·ran1()) + 1 and exchanges perm[i] and
// perm[j], the shuffles accumulating from one replicate to the next.
#pragma once

#include "numlib/types.h"

namespace pls {

struct Tplsresult {
    int M = 0, N = 0, p1 = 0, p2 = 0, pmin = 0;
    bool correlation = false;
    int nperm = 0;
    TarrayDD arr;       // [1..M][1..N] centred (and for the correlation divided by the column deviations)
    TarrayD s;          // [1..N] column standard deviations of the centred data (divisor M - 1)
    TarrayDD R12;       // [1..p1][1..p2] cross-product matrix
    TarrayDD F1;        // [1..p1][1..p2] loadings of block 1 (column k for axis k)
    TarrayDD F2;        // [1..p2][1..p2] loadings of block 2
    TarrayD D;          // [1..p2] singular values, descending
    double U = 0;       // Σ_{k=1..pmin} D[k]²
    TarrayD pvalues;    // [1..pmin] permutation p values (nperm > 0 only)
    double sqcovar = 0; // total squared covariance in per cent of its maximum
};

enum class Tplsstatus {
    done,
    missing,      // "Missing values not supported"
    zerovariance, // "Zero variance in column"
    svdfailed,    // the message of svdcmp
    nocovariance  // "No covariance between the two blocks": every column of a block is constant
};

// R12[i][j] = Σ_{k=1..M} arr[perm[k]][i] · arr[k][p1 + j] / (M - 1) for i = 1..p1, j = 1..p2;
// R12 is allocated by the caller ((p1 + 1) x (p2 + 1) at least).
void PLScovar(const TarrayDD& arr, TarrayDD& R12, int M, int p1, int p2, const TarrayI& perm);

// The whole computation on data[1..M][1..p1 + p2]; res is written only when the status is done (so
// a failed run leaves an earlier result untouched). The message of a failure is shown here.
Tplsstatus plscompute(const TarrayDD& data, int M, int p1, int p2, bool correlation, int nperm, Tplsresult& res);

// The scores of every row on axis k of block 1 or 2: [1..M].
TarrayD plsscores(const Tplsresult& res, int block, int k);

} // namespace pls
