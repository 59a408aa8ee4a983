// Semivariogram models and their least-squares fit to binned pair semivariances, shared by the
// windows that show an experimental semivariogram: the classes of the pairs, the four models
// (spherical, exponential, Gaussian, cubic) with nugget, scale and range, the residual sum of squares
// over the classes, and the search over models and ranges. The pairs themselves (what distance and
// what semivariance) belong to each window. Vectors are used from index 1.
#pragma once

#include "numlib/types.h"

// Distance classes of the pairs 1..pairsN: maxxsemi := the largest dvec, searched from -2147483647;
// class i = 1..numbins holds the pairs with maxxsemi (i - 1)/numbins <= dvec < maxxsemi i/numbins
// (half-open, so the pairs at the largest distance fall in none; distances below 0 or not numbers
// in none either). bindvec[i] and binsvec[i] (sized here, 1..numbins) are the mean dvec and svec of
// the class, 0 and 0 when it is empty; counts, when given, the number of pairs of each class (as
// doubles, sized here).
void semibins(const TarrayD& dvec, const TarrayD& svec, int pairsN, int numbins, TarrayD& bindvec, TarrayD& binsvec,
              double& maxxsemi, TarrayD* counts = nullptr);

enum Tsemimodel { semiSpherical = 0, semiExponential, semiGaussian, semiCubic };

// The model's shape (nugget 0, scale 1) at c = h/range: spherical 1.5c - 0.5c³ and cubic
// 7c² - 8.75c³ + 3.5c⁵ - 0.75c⁷ up to c = 1 and 1 beyond; exponential 1 - e^(-c); Gaussian
// 1 - e^(-c²) (c itself in the exponent, no factor 3). 0 for a model number outside 0..3.
double semishape(int model, double c);
// nugget + scale · semishape(h/range); 0 for a model number outside 0..3.
double semimodel(int model, double h, double nugget, double scale, double range);
// Σ over the classes of (binsvec[i] - semimodel(bindvec[i]))², empty classes as the point (0, 0).
double semisserror(int model, const TarrayD& bindvec, const TarrayD& binsvec, int numbins, double nugget, double scale,
                   double range);

struct Tsemifit {
    int model = semiSpherical;
    double range = 0, nugget = 0, scale = 0;
    double sserror = 0;
};

// The model search: for each model in turn and each range maxxsemi/2 + maxxsemi·j/1000, j = 0..1000,
// the least-squares fit (svdfit) of binsvec = nugget + scale · semishape(bindvec/range) over the
// numbins classes, each a point of weight 1 (empty classes as (0, 0)); the fit with the strictly
// smallest residual sum of squares wins, so ties keep the earlier model and the smaller range.
// Nugget and scale are not constrained. With two classes or fewer svdfit shows its message at each
// fit; callers that refuse that case check before.
Tsemifit semioptimize(const TarrayD& bindvec, const TarrayD& binsvec, int numbins, double maxxsemi);
