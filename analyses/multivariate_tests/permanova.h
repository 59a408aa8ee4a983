// Permutational analysis of variance on squared distances: the one-way test (optionally with
// repeated measures) with its pairwise tests, and the two-way crossed test with replication. Pure
// computation; the windows format it.
//
// Permutations: one-way without repeated measures a full Fisher-Yates pass over the labels of all
// rows (n - 1 ran1 draws), a pair of w rows w exchanges of two random rows (2w draws); two-way the
// pass for r = n down to 3 only (n - 2 draws; the A and B labels of a row move together); with
// repeated measures a Fisher-Yates pass over the G rows of each subject in turn (B·(G - 1) draws; a
// pair: one draw per subject). Each permutation continues from the labelling the previous one
// left; the draws are taken serially in permutation order.
#pragma once

#include <string>

#include "analyses/multivariate_tests/distperm.h"

namespace permanova {

// The sums of squares of one design of n rows: squared distances in the packed triangle,
// labels[0..n-1], size[label] the group sizes. SS_S (repeated measures, B subjects, q groups) is
// SST - (1/q)·Σ over pairs of the same subject; 0 without repeated measures.
struct Tss {
    double SST = 0, SSW = 0, SSS = 0;
};
Tss dostat(const distperm::Ttriangle& d, const int* labels, const int* size, bool repeated, int B, int q);

// The pseudo-F of G groups over n rows: ((SST - SSW)/(G - 1)) / (SSW/(n - G)); with repeated
// measures the error is (SSW - SSS)/((G - 1)(B - 1)).
double pseudoF(const Tss& s, int G, int n, bool repeated, int B);

// The refusal of a selection for the one-way test, or "".
std::string onewaycheck(const Tmyarray& a);

struct Toneway {
    std::string error;    // a refusal ("" when computed)
    bool unequal = false; // repeated measures refused for unequal group sizes
    bool repeated = false;
    int B = 0; // subjects (repeated measures)
    Tss ss;
    double SSE = 0, F = 0, p = 1;
    int P = 0;
    long count = 0;
};

// The overall test on the groups of group column 1. progress gets Trunc(100·c/P) before each
// permutation c that is a multiple of 1000.
Toneway onewaytest(const Tmyarray& a, int index, Tindexoptions& options, int P, bool repeated,
                   const distperm::Tprogress& progress, int threads = 0);

// The pairwise tests with the pseudo-F as the pair statistic (NaN for a pair whose within sum of
// squares is 0: its p is 1). progress gets Trunc(k/(G·P·(G - 1)/2)·100), k the pair permutations
// done before, before each permutation of a pair whose number is a multiple of 1000.
void pairtests(const Tmyarray& a, int index, Tindexoptions& options, int P, bool repeated, distperm::Tpairresults& r,
               const distperm::Tprogress& progress, int threads = 0);

// The two-way crossed test: group column 1 factor A, group column 2 factor B. Rows of the table:
// 0 A, 1 B, 2 interaction, 3 residual, 4 total. Each cell's within sum is divided by its own size.
struct Ttwoway {
    int err = 0;               // the distance matrix could not be built (the builder said why)
    bool zeroresidual = false; // SS_R = 0: no F and no permutations
    double SS[5] = {0, 0, 0, 0, 0};
    int df[5] = {0, 0, 0, 0, 0};
    double MS[4] = {0, 0, 0, 0};
    double F[3] = {0, 0, 0};
    double p[3] = {1, 1, 1};
};
// progress gets Trunc(100·c/P) before each permutation c that is a multiple of 1000.
Ttwoway twowaytest(const Tmyarray& a, int index, Tindexoptions& options, int P, const distperm::Tprogress& progress,
                   int threads = 0);

} // namespace permanova
