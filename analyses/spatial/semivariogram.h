// The experimental semivariogram of the gridding residuals (its pairs here; the classes, the four
// models with nugget, scale and range, and the least-squares model search from
// numlib/semivariogram.h), and ordinary kriging of the residuals with its standard error and its leave-one-out
// estimates. Vectors are used from index 1.
#pragma once

#include "analyses/spatial/gridding.h"
#include "numlib/semivariogram.h"

// Every point pair (b = 2..n, k = 1..b - 1 in that order): distance and half the squared residual
// difference; n(n - 1)/2 entries.
void variogrampairs(const Tgridpoints& p, TarrayD& dvec, TarrayD& svec);

// The bins of the pair distances: the shared classes (semibins over all n(n - 1)/2 pairs). Bin i
// covers maxxsemi (i - 1)/numbins <= d < maxxsemi i/numbins, maxxsemi the largest pair distance (so
// the most distant pair is in no bin). bindvec and binsvec (1..numbins) get the mean distance and
// mean semivariance, 0 for an empty bin; counts the pairs per bin.
inline void variogrambins(const TarrayD& dvec, const TarrayD& svec, int numbins, double& maxxsemi, TarrayD& bindvec,
                          TarrayD& binsvec, TarrayD& counts) {
    semibins(dvec, svec, static_cast<int>(dvec.size()) - 1, numbins, bindvec, binsvec, maxxsemi, &counts);
}

// The window's model: 0 spherical, 1 exponential, 2 Gaussian, 3 cubic, or -1 none (before the first
// drawing), with its parameters. The models, their fit and its search are the shared ones.
struct Tvariogram {
    int model = -1;
    double nugget = 0, scale = 0, range = 0;
};
// The model with nugget 0 and scale 1 at c = h / range; 0 for an unknown model.
inline double variogrambasis(int model, double c) { return semishape(model, c); }
// γ(h) = nugget + scale · variogrambasis(model, h / range); 0 for an unknown model.
inline double variogrammodel(const Tvariogram& m, double h) {
    return semimodel(m.model, h, m.nugget, m.scale, m.range);
}
// Σ over all bins of (mean semivariance - γ(mean distance))², empty bins as the point (0, 0).
inline double variogramsserror(const Tvariogram& m, const TarrayD& bindvec, const TarrayD& binsvec, int numbins) {
    return semisserror(m.model, bindvec, binsvec, numbins, m.nugget, m.scale, m.range);
}
// The model search (semioptimize): every model and 1001 ranges from maxxsemi/2 to 1.5 maxxsemi; the
// earlier model and the smaller range on ties; nugget and scale unconstrained.
inline Tvariogram variogramoptimize(const TarrayD& bindvec, const TarrayD& binsvec, int numbins, double maxxsemi) {
    const Tsemifit fit = semioptimize(bindvec, binsvec, numbins, maxxsemi);
    return {fit.model, fit.nugget, fit.scale, fit.range};
}

// Ordinary kriging of the residuals: inv the inverse of Γ (order n + 1, γ off the diagonal, 0 on it,
// bordered by ones), mu = Γ⁻¹ [r; 0].
struct Tkrigesystem {
    int n = 0;
    Tvariogram model;
    TarrayDD inv;
    TarrayD mu;
};
// false when the solver reports Γ singular (after its message).
bool krigesolve(const Tgridpoints& p, const Tvariogram& m, Tkrigesystem& sys);
// The estimate gᵀ mu at every node into grd, and sqrt(gᵀ Γ⁻¹ g) (0 when negative) into varians;
// the quadratic forms of a row's nodes are computed in parallel.
void kriging(const Tgridpoints& p, const Tkrigesystem& sys, TarrayDD& grd, TarrayDD& varians, int rows, int columns,
             const Tgridprogress& progress = {});
// The kriging estimate of point k from the other points, from the one inverse: the leave-one-out
// residual is mu_k / (Γ⁻¹)_kk (Dubrule), the estimate r_k minus it.
double kriging_jack(const Tgridpoints& p, const Tkrigesystem& sys, int k);
