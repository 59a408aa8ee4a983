// The semivariogram of the modern analog technique: the environmental semivariance of every pair of
// modern samples against their taxonomic dissimilarity, averaged in distance classes. The classes,
// the four models (nugget, scale, range) and the search for the model and range that fit the
// classes best are the shared ones of numlib/semivariogram.h. Pure computation; vectors are used
// from index 1 and sized here.
#pragma once

#include "numlib/semivariogram.h"
#include "numlib/types.h"

// The pairs (j, k), j = 1..nmod, k = 1..j - 1, with a present dissimilarity: dvec[1..pairsN] :=
// moddist[j][k], svec := 0.5 (env_j - env_k)².
void matpairs(const TarrayDD& moddist, const TarrayD& env, int nmod, TarrayD& dvec, TarrayD& svec, int& pairsN);

// Distance classes (semibins): maxxsemi := the largest dvec (-2147483647 without pairs); class
// i = 1..numbins holds the pairs with maxxsemi (i - 1)/numbins <= dvec < maxxsemi i/numbins, so the
// pairs at the largest dissimilarity fall in none. bindvec[i] and binsvec[i] are the mean dvec and
// svec of the class, 0 and 0 when it is empty.
void calcbins(const TarrayD& dvec, const TarrayD& svec, int pairsN, int numbins, TarrayD& bindvec, TarrayD& binsvec,
              double& maxxsemi);
