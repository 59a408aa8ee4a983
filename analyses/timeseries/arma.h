// ARMA(p, q) models of a centred series: the exact Gaussian likelihood (Melard's fast recursions
// fed with Tunnicliffe Wilson's autocovariances), a reparametrisation by partial autocorrelations
// that keeps every candidate stationary and invertible, a Nelder-Mead search minimising -2 ln L, and
// the intervention analysis of the ARMA window.
//
// Sign conventions. The window's (and armalk's, myarmalk's, dtarma's) coefficients describe
//     x_t + alpha_1 x_(t-1) + ... + alpha_p x_(t-p) = eps_t + beta_1 eps_(t-1) + ... + beta_q eps_(t-q);
// the inner routines wilson and lkhood take a = -alpha and b = -beta:
//     w_t - a_1 w_(t-1) - ... = eps_t - b_1 eps_(t-1) - ...
// armanegate is the one place that switches between them. So a series with positive lag-1
// autocorrelation has a negative alpha_1.
//
// All arrays are used from index 1 and sized by the caller; no routine allocates. The work vectors
// vw, vl, vk need max(p, q) + 2 entries (index 0 unused).
#pragma once

#include "numlib/types.h"

// Negates a[1..n] (the switch between the window's and the inner sign convention).
void armanegate(TarrayD& a, int n);

// Autocovariances acf[1..ma] (acf[1] = gamma_0) and the first psi weights cvli[1..mxpqp1] of the
// model in the inner convention with unit innovation variance; alph[1..mxpq] is work space.
// ier = 0; 1..4 for inconsistent orders or sizes; 5 when the AR part is not stationary.
void wilson(const TarrayD& alpha, int np, const TarrayD& beta, int nq, TarrayD& acf, int ma, TarrayD& cvli, int mxpqp1,
            TarrayD& alph, int mxpq, int& ier);

// Exact likelihood of y[1..n] under the model (inner convention): residuals e[1..n] on the scale of
// the innovations, the weighted sum of squares sumsq and the determinant factor fact (the profile
// likelihood decreases with fact * sumsq). ier = 0; -i when the quick recursions took over at
// observation i (tolerance tol on the prediction variance); 8 when that variance falls to 1e-10;
// 9 when n <= 0; the codes of wilson.
void lkhood(const TarrayD& alpha, int np, const TarrayD& beta, int nq, const TarrayD& y, TarrayD& e, int n,
            double& sumsq, double& fact, TarrayD& vw, TarrayD& vl, TarrayD& vk, double tol, int& ier);

// Partial autocorrelations alpha[1..p] to autoregressive coefficients (Durbin-Levinson), negated.
void partar(TarrayD& alpha, int p);

// The objective: theta[1..np+nq] (each mapped to a partial autocorrelation tanh(theta/2)) to the
// coefficients, left in alpha and beta in the window's convention; residuals in e, rv = sumsq / n;
// returns -2 ln L with the innovation variance profiled out. When lkhood fails (ier > 0) the result,
// alpha and beta are undefined.
double armalk(const TarrayD& theta, int np, int nq, int n, const TarrayD& y, TarrayD& alpha, TarrayD& beta, TarrayD& e,
              TarrayD& vw, TarrayD& vl, TarrayD& vk, double& rv, int& ier);

// Residuals e[1..n] of y[1..n] under given coefficients in the window's convention (tolerance 1e-4).
// alpha and beta come back unchanged, also when lkhood fails (ier > 0).
void myarmalk(int np, int nq, int n, const TarrayD& y, TarrayD& alpha, TarrayD& beta, TarrayD& e, TarrayD& vw,
              TarrayD& vl, TarrayD& vk, int& ier);

// Minimises armalk over k = nppnq transformed parameters from start[1..k] (changed: the last
// restart point) by the simplex search; p is the simplex storage [1..k][1..k+1] (or larger). On
// success (ier <= 0) alpha, beta, e, rv and am2ll belong to the accepted minimum and vvar is the
// variance of the simplex values at the last convergence test; ier = 1 when more than maxit counted
// evaluations were needed; otherwise the positive code of a failed evaluation (am2ll, vvar unset).
// The work vectors are those of armalk, taken from the caller through the last argument.
struct Tarmawork;
void dtarma(TarrayD& start, double eps, int maxit, const TarrayD& dat, int ny, TarrayD& e, int np, int nq,
            TarrayD& alpha, TarrayD& beta, int nppnq, TarrayDD& p, double& rv, double& am2ll, int& ier, double& vvar,
            Tarmawork& work);

// The work vectors of one model of orders up to maxorder, sized once.
struct Tarmawork {
    explicit Tarmawork(int maxorder = 20);
    TarrayD vw, vl, vk;
    // Simplex search: values, centroid, trial points.
    TarrayD y, centre, pstar, p2star;
};

// The fit of the window: the model on dat[first..last] less its mean, the residuals of the whole
// series and the intervention estimate.
struct Tarmaresult {
    int ier = 0;         // of dtarma; 2 also when the residuals of the whole series fail
    bool rangeok = true; // the range includes an end point (an intervention sample exists)
    double mean = 0, am2ll = 0, rv = 0, vvar = 0;
    TarrayD alpha, beta; // 1..p, 1..q, window convention
    TarrayD e;           // 1..n
    // Intervention: V the first sample of the regressor (n + 1: none); A the sum of squares of its
    // filtered regressor (0: no estimate).
    int V = 0;
    double omega = 0, se = 0, delta = 0, A = 0;
    bool sedefined = false;  // n - V - 2 > 0
    TarrayD indicator;       // 1..n, multiplied by omega
    TarrayD deltavec, sevec; // 0..1001, rows 1..1001; sevec NaN where undefined
    bool fitted() const { return ier <= 0; }
};

// Fits ARMA(p, q) (p + q > 0) to dat[first..last] less its mean, computes the residuals e[1..n] of
// the whole series and, when the fit succeeded and the range includes an end point, the grid search
// over delta = 0, 0.001, ..., 1 of a step (or pulse) intervention. Nothing is computed from a failed
// fit.
Tarmaresult armafit(const TarrayD& dat, int n, int first, int last, int p, int q, bool step);

// The intervention regressor of a step (or pulse) at V under the response delta: indicator[1..n].
void armaindicator(TarrayD& indicator, int n, int V, bool step, double delta);
