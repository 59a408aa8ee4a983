// The semivariogram of the modern analog technique: the environmental semivariance of every pair of
// modern samples against their taxonomic dissimilarity, averaged in distance classes, with four
// models (nugget, scale, range) and a search for the model and range that fit the classes best.
// Pure computation; vectors are used from index 1 and sized here.
#pragma once

#include "numlib/types.h"

// The pairs (j, k), j = 1..nmod, k = 1..j - 1, with a present dissimilarity: dvec[1..pairsN] :=
// moddist[j][k], svec := 0.5 (env_j - env_k)².
void matpairs(const TarrayDD& moddist, const TarrayD& env, int nmod, TarrayD& dvec, TarrayD& svec, int& pairsN);

// Distance classes: maxxsemi := the largest dvec (-2147483647 without pairs); class i = 1..numbins
// holds the pairs with maxxsemi (i - 1)/numbins <= dvec < maxxsemi i/numbins, so the pairs at the
// largest dissimilarity fall in none. bindvec[i] and binsvec[i] are the mean dvec and svec of the
// class, 0 and 0 when it is empty.
void calcbins(const TarrayD& dvec, const TarrayD& svec, int pairsN, int numbins, TarrayD& bindvec, TarrayD& binsvec,
              double& maxxsemi);

enum Tsemimodel { semiSpherical = 0, semiExponential, semiGaussian, semiCubic };

// The model's shape at c = h/range: spherical 1.5c - 0.5c³ and cubic 7c² - 8.75c³ + 3.5c⁵ - 0.75c⁷ up
// to c = 1 and 1 beyond; exponential 1 - e^(-c); Gaussian 1 - e^(-c²).
double semishape(int model, double c);
// nugget + scale · shape(h/range).
double semimodel(int model, double h, double nugget, double scale, double range);
// Σ over the classes of (binsvec[i] - semimodel(bindvec[i]))².
double semisserror(int model, const TarrayD& bindvec, const TarrayD& binsvec, int numbins, double nugget, double scale,
                   double range);

struct Tsemifit {
    int model = semiSpherical;
    double range = 0, nugget = 0, scale = 0;
    double sserror = 0;
};

// The model search: for each model in turn and each range maxxsemi/2 + maxxsemi·j/1000, j = 0..1000,
// the least-squares fit (svdfit) of binsvec = nugget + scale · shape(bindvec/range) over the numbins
// classes, each a point of weight 1; the fit with the smallest residual sum of squares wins, ties
// keeping the earlier model and the smaller range. Needs more than two classes and maxxsemi > 0
// (the caller refuses otherwise).
Tsemifit semioptimize(const TarrayD& bindvec, const TarrayD& binsvec, int numbins, double maxxsemi);
