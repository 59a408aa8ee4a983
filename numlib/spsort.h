// Singleton's quicksort (ACM Algorithm 347) as a permutation sort: the order of equal values is the
// one this algorithm leaves, which callers that rank ties may rely on.
#pragma once

#include "numlib/types.h"

// Sorts x[1..n] (index base 1; element 0 unused) by the permutation iperm[1..n] (allocated by the
// caller): x[iperm[1]] <= x[iperm[2]] <= ... Modes: 1 ascending permutation only, 2 ascending with x
// rearranged into that order, -1 and -2 the descending forms. ier := 1 when n < 1, 2 for another
// mode (iperm and x untouched), 0 otherwise. The split fraction starts at 0.375 and runs up by
// 0.0390625 while it is not above 0.5898437, otherwise down by 0.21875; short pieces are finished
// by straight insertion.
void SPSORT(TarrayD& x, int n, TarrayI& iperm, int kflag, int& ier);
