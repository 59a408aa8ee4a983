// The Mantel test: the correlation of two distance matrices on the same objects, or the partial
// correlation of the first two given a third, with a one-tailed permutation p value. The objects
// of the first matrix are permuted; the matrices themselves stay in place.
#pragma once

#include <functional>
#include <string>

#include "numlib/records.h"
#include "numlib/types.h"

namespace mantel {

// The row blocks of a Mantel selection: block g holds the rows of group g in row order, over its
// columns 1..N[g] (the last column in which a row of the block holds a value).
struct Tblocks {
    int nblocks = 0; // 2 or 3
    int M = 0;       // rows per block
    TarrayDD data[3];
    int N[3] = {0, 0, 0};
};

// Checks a selection (a refusal text, or "" to accept) and, when accepted, fills blocks.
std::string mantelblocks(const Tmyarray& a, Tblocks& blocks);

// Standardises the n(n - 1)/2 cells of the n x n matrix c below the diagonal (mean 0, standard
// deviation 1 with divisor a - 1) and mirrors them above it; the diagonal is not changed.
void standardize(TarrayDD& c, int n);
// Σ A[i][j]·B[i][j] over the cells below the diagonal, divided by n(n - 1)/2 - 1.
double matrixcorr(const TarrayDD& A, const TarrayDD& B, int n);
// The partial correlation of 1 and 2 given 3; 0 when r13 or r23 is 1 or -1 (within 1e-10, the
// rounding of a perfect correlation).
double partialcorr(double r12, double r13, double r23);

struct Tresult {
    double R = 0; // correlation or partial correlation
    double p = 1; // (count + 1)/(N + 1)
};

// The test on standardised matrices c1, c2 (and c3 when given) of order n with nperm
// permutations of the objects of c1, each drawn by Fisher-Yates from ran1 (n - 1 draws, serially,
// each permutation continuing from the previous one). threads <= 0 uses the available cores; the
// result does not depend on the number of threads. progress (may be empty) gets the number of
// permutations done now and then.
Tresult manteltest(const TarrayDD& c1, const TarrayDD& c2, const TarrayDD* c3, int n, int nperm, int threads = 0,
                   const std::function<void(int)>& progress = {});

} // namespace mantel
