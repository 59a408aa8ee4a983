// Kaiser's normalised varimax rotation of factor loadings, in extended precision.
#pragma once

#include "numlib/types.h"

// Rotates the loadings a[1..n][1..k] in place by plane rotations of factor pairs until a whole
// sweep rotates no pair; v[1..k][1..k] receives the accumulated rotation (a_out = a_in·v) and
// h[1..n] the communalities (row sums of squared loadings). k <= n is required; the caller
// allocates v and h. The third and the last argument are ignored.
// Rows whose loadings are all zero are left out of the normalisation. Returns false when the
// sweeps did not settle within a generous bound (entries that are not finite numbers), true
// otherwise.
bool varimax(int k, int n, int unused1, TarrayEE& a, TarrayEE& v, TarrayE& h, int unused2);
