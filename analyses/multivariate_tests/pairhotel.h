// Paired Hotelling's T² test: the rows of group 1 paired in row order with those of group 2, the
// differences tested for a zero mean, with the F approximation and, for at most 16 pairs, the
// exact test over all 2^m sign patterns. Pure computation; the window formats it.
// Matrices and vectors are used from index 1.
#pragma once

#include <string>

#include "numlib/types.h"

inline constexpr int maxexactpairs = 16;

struct Tpairhotelresult {
    int m = 0, p = 0; // pairs and variables
    double T2 = 0, F = 0, pF = 0;
    // The inversion routine's error flag: set when S (or, in the exact test, some S*) is singular;
    // the routine has then shown its message once.
    int err = 0;
    // S itself is singular: the inversion routine refused it, or a pivot fell below the relative
    // tolerance singularpivot (numlib/linalg.h). T², F and p are then rounding noise and the exact
    // test is not run.
    bool singular = false;
    bool exact = false; // the exact test ran through
    int count = 0;      // sign patterns with T²* >= T² up to rounding (the observed one among them)
    double exactp = 0;  // (count + 1) / (2^m + 1)
};

// The refusal of the selection x[1..N][1..p] with group numbers group[1..N] of G groups, or "".
// Only the rows of groups 1 and 2 are read for missing values.
std::string pairhotelcheck(const TarrayDD& x, int N, int p, const TarrayI& group, int G);

// The test on an accepted selection.
Tpairhotelresult pairhotel(const TarrayDD& x, int N, int p, const TarrayI& group);
