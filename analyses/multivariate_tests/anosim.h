// Analysis of similarities: the one-way test with its pairwise tests, the two-way crossed test with
// replication and the two-way test without replication. Pure computation; the windows format it.
//
// Shuffles, each continuing from the labelling the previous permutation left, with u from ran1
// drawn serially in permutation order: the one-way overall test exchanges, for e = n down to 3,
// labels k = Trunc(e·u) + 1 and e (n - 2 draws; positions 1 and 2 are not exchanged at the end);
// a pairwise test of w rows makes w exchanges of two random positions Trunc(w·u) + 1 and
// Trunc(w·u') + 1 (2w draws); the two-way test makes M such exchanges (M the rows of the whole
// selection) within the l rows of each block; the test without replication L of them on its
// permutation vector for each block. Ranks are computed once per matrix.
#pragma once

#include <string>
#include <vector>

#include "analyses/multivariate_tests/distperm.h"

namespace anosim {

// R of ranked distances: rW, rB the mean ranks of the same-label and different-label pairs,
// R = (rB - rW)/(n(n - 1)/4).
struct Tstat {
    int nW = 0, nB = 0;
    double total = 0, rW = 0, rB = 0, R = 0;
};
// The statistic on a matrix whose lower triangle holds ranks (rankdistances), labels[1..n].
Tstat anosimstat(const TarrayDD& ranks, const TarrayI& labels, int n);

// The refusal of a selection for the one-way test, or "".
std::string onewaycheck(const Tmyarray& a);

// The one-way test's overall part.
struct Toneway {
    int err = 0;    // the distance matrix could not be built
    TarrayDD ranks; // the distance matrix with ranks in its lower triangle (for the box plot)
    Tstat stat;
    int P = 0;
    long count = 0; // permutations with R* >= R
    double p = 1;
};

// Distances of all rows of a by the index, ranks, R and P permutations of the labels of group
// column 1. progress gets Trunc((100·c - 100)/P) before each permutation c that is a multiple of
// 1000.
Toneway onewaytest(const Tmyarray& a, int index, Tindexoptions& options, int P, const distperm::Tprogress& progress,
                   int threads = 0);

// The pairwise tests with R as the pair statistic; progress gets Trunc(k/(G·P·(G - 1)/2)·100)
// before each pair permutation whose running number k (from 0 over all pairs) is a multiple of 1000.
void pairtests(const Tmyarray& a, int index, Tindexoptions& options, int P, distperm::Tpairresults& r,
               const distperm::Tprogress& progress, int threads = 0);

// The ranks of the box plot: between groups (pairs i = 1..M, j < i), then within each group 1..G.
std::vector<TarrayD> boxranks(const TarrayDD& ranks, const TarrayI& groups, int M, int G);

// Two-way tests: group column 1 is factor A, group column 2 factor B (distperm::twowaycheck).
struct Tfactor {
    double R = 0, p = 1;
};
struct Ttwoway {
    std::string error; // a refusal during the run; empty when both factors were tested
    int err = 0;       // a distance builder failed (it shows its own message)
    Tfactor A, B;
};

// Two-way crossed ANOSIM with replication: each factor tested within the blocks of the other
// (R the mean of the blocks' R, capped at 1). progress gets Trunc((v/(nb·P) + (k - 1)/nb)·100)
// before permutation v (a multiple of 1000) of block k, for each factor in turn.
Ttwoway twowaytest(const Tmyarray& a, int index, Tindexoptions& options, int P, const distperm::Tprogress& progress,
                   int threads = 0);

// Two-way ANOSIM without replication: for each factor the mean Spearman correlation (without tie
// correction) between the rank patterns of the blocks, each block's pattern permuted by L random
// exchanges of one permutation vector that carries on from block to block. progress gets
// Trunc(v/P·100) before permutation v (a multiple of 1000), for each factor in turn.
Ttwoway noreptest(const Tmyarray& a, int index, Tindexoptions& options, int P, const distperm::Tprogress& progress,
                  int threads = 0);

} // namespace anosim
