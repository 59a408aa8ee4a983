// Autoassociation of a sequence of nominal states (the distinct numbers of a column; a missing
// value keeps its position and enters no pair): the fraction of equal lagged pairs by lag, with a
// chi-square p value of no association, or the exhaustive p values over all arrangements of the
// sequence in which no state follows itself.
#pragma once

#include "numlib/records.h"
#include "numlib/tests.h"

struct Tautoassoc {
    TarrayD cvec, pvec;  // lag k in entry k + 1, from 1; MISSING where undefined
    double expected = 0; // E, the chance that two values drawn without replacement agree
    double totperm = 0;  // arrangements counted by the exhaustive test
};

// Association and chi-square p value at the lags 0..cn - 1 of vec[1..n], and E. A lag without a
// complete pair has no association and no p (MISSING); so has every p when E is 0 or 1.
void autoassoc(const TarrayD& vec, int n, int cn, Tautoassoc& result);

// Exhaustive p values of the "No repetitions" test: the fraction of the distinct arrangements of
// vec[1..n] without two equal neighbours (a missing value acting as a state of its own) whose
// association at each lag is at least result.cvec's. Writes pvec and totperm. Returns false when
// cancel answered true (the results are then incomplete).
bool norep_perm(const TarrayD& vec, int n, int cn, Tautoassoc& result, const Tcancelprobe& cancel = {});
