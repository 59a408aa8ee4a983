// Random numbers.
// ran1 is the library's one uniform generator (minimal standard generator with a 32-entry
// shuffle table) with a single state for the whole program; gasdev, gamdev and bnldev draw from
// it. Its state and the cached normal deviate are guarded by one mutex, so background tasks and
// the user-interface thread may draw concurrently (each deviate is drawn as one unit).
// The platform generator is a separate seedable uniform generator, used by rcont2 and by the
// callers that do not draw from ran1.
#pragma once

#include <cstdint>

#include "numlib/types.h"

// Sets the generator state; a negative seed makes the next ran1 rebuild its shuffle table from
// the absolute value of the seed.
void setseed(int32_t seed);
// Sets the normal-deviate cache flag; 0 discards a cached deviate.
void resetgasdev(int32_t flag);
// Uniform deviate in (0, 1): at least 1/2147483647, at most 0.9999999.
double ran1();
// n successive ran1 values into v[1..n], with the generator locked once (the same numbers as n
// calls of ran1).
void ran1fill(TarrayD& v, int n);
// One Fisher-Yates pass over a[1..n] with ran1: for k from n down to 2, m = trunc(k ran1) + 1 and
// a[m] swapped with a[k] (n - 1 draws, the same numbers as n - 1 calls of ran1).
void ran1shuffle(TarrayD& a, int n);
void ran1shuffle(TarrayI& a, int n);
// Standard normal deviate (polar Box-Muller; the second member of each pair is cached).
double gasdev();
// n successive gasdev values into v[1..n], with the generator locked once (the same numbers as n
// calls of gasdev).
void gasdevfill(TarrayD& v, int n);
// Gamma deviate of integer order a with unit scale; 0 when a <= 0.
double gamdev(int32_t a);
// Binomial deviate: successes in n trials of probability p.
int64_t bnldev(int64_t n, double p);
// A multinomial sample of n individuals over the k classes of probabilities p[1..k] by conditional
// binomials: counts[i] = bnldev(remaining, p[i]/(1 - c)), remaining -= counts[i], c += p[i]. The
// same numbers as those k calls of bnldev, with the generator locked once. counts[1..k] is sized
// by the caller.
void bnldevmultinomial(int64_t n, const double* p, int k, int64_t* counts);

// Random two-way table with the given row and column totals (Patefield, AS 159), drawn with the
// platform generator. ifault: 0 success, 1 nrow <= 1, 2 ncol <= 1, 3 a row total below 1, 4 a
// column total below 1, 5 grand total above 30000. The checks (and the filling of
// fact[i + 1] = ln i!, ntotal, nrowm, ncolm) happen only when key is false on entry; key is set
// to true before them. On a fault matrix is left unchanged.
void rcont2(int32_t nrow, int32_t ncol, const TarrayI& nrowt, const TarrayI& ncolt, TarrayI& jwork, TarrayII& matrix,
            bool& key, int32_t& ifault, int32_t& ntotal, int32_t& nrowm, int32_t& ncolm, TarrayD& fact);

// The platform generator: seeded from the clock when the program starts.
void setplatformseed(uint32_t seed);
// Uniform in [0, 1).
double platformrandom();
// Uniform whole number in 0 .. range - 1 (0 when range <= 1).
int32_t platformrandomint(int32_t range);
// n successive platformrandom values into v[1..n], with the generator locked once.
void platformrandomfill(TarrayD& v, int n);
