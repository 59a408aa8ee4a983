// Straight-line fits of x-y pairs: ordinary least squares, reduced major axis (RMA), major axis
// (MA), robust least trimmed squares and Prais-Winsten regression, each with the t test of the
// correlation, a permutation test, bootstrap intervals and the residual diagnostics. Pure
// computation: messages, progress and the busy state go through the hooks the caller passes.
//
// The line is written intercept + slope x: avec holds intercepts, bvec slopes.
//
// Random draws: the bootstrap (n draws per replicate, i = Trunc(n ran1) + 1) and then the
// permutation test (for j = n down to 2: i = Trunc(j ran1) + 1) draw from ran1, in that order; the
// robust line's subsets come from the platform generator.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "numlib/types.h"

namespace linmod {

enum class Tlinmethod { ols, rma, ma, robust, prais };

struct Tlinmodsettings {
    Tlinmethod method = Tlinmethod::ols;
    bool zero = false;   // the line through the origin
    bool loglog = false; // fit log10 y on log10 x
};

// What the fit asks of its caller.
struct Tlinmodhooks {
    // An error message (the window shows a dialog).
    std::function<void(const std::string&)> message;
    // The bootstrap begins: false when one already runs (the bootstrap then does nothing).
    std::function<bool()> beginboot;
    // Progress of the bootstrap in percent; pending events may run.
    std::function<void(int)> progress;
    // The bootstrap has ended.
    std::function<void()> endboot;
};

// The per-pair results, index 1..numreg (element 0 unused). MISSING marks a value that is not
// available; a pair without a line has fitted[k] = 0 and every value MISSING.
struct Tlinmodresults {
    TarrayD avec, bvec, sigavec, sigbvec;   // intercept, slope and their standard errors
    TarrayD alovec, ahivec, blovec, bhivec; // bootstrap intervals (MISSING after a failed bootstrap)
    TarrayD atvec, apvec;                   // t and two-sided p of the slope
    TarrayD rvec, tvec, pvec, ppermutvec;   // r, its t and p, permutation p
    TarrayD rhovec;                         // final autocorrelation (Prais-Winsten)
    TarrayD minxvec, maxxvec, meanxvec, meanyvec, sxvec, sxxvec, s2vec;
    TarrayI n1vec;
    TarrayD SEEvec, durbinvec, durbinpvec, breuschvec, breuschpvec;
    std::vector<char> fitted;

    void resize(int numreg);
    // Marks pair k as not fitted.
    void clearpair(int k);
};

// Moments of each pair for the slope comparison: variances and covariance (divisor n - 1; through
// the origin the uncentred forms), and the raw sums.
struct Tlinscratch {
    TarrayD s2xi, s2yi, sxyi, sumxx, sumyy, sumxy, sumx, sumy;
    TarrayI n;
    void resize(int numreg);
};

// Fits pair regnum from the n1 complete pairs vec1 (x), vec2 (y), both from index 1, and writes
// its results and moments. vec1bb and vec2bb receive the working x and y (log10 values with
// Log-log). False, after a message, when the pair is refused or its fit fails (the pair is then
// marked not fitted): "Cannot logplot zero or negative values", "Too few data points (at least 3
// needed)", "Zero variance on X", "Zero variance on Y", "Zero covariance - no major axis" (MA), and
// "Error in regression" after a failed OLS, robust or Prais-Winsten fit.
bool oneregress(const TarrayD& vec1, const TarrayD& vec2, TarrayD& vec1bb, TarrayD& vec2bb, int n1, int regnum,
                const Tlinmodsettings& settings, Tlinmodresults& results, Tlinscratch& scratch,
                const Tlinmodhooks& hooks);

// The line of one method on x[1..n], y[1..n] with its standard errors; false when the fit fails.
// For Prais-Winsten also rho. Shows the Part's messages through hooks (robust: through nlmessage).
bool fitline(const TarrayD& x, const TarrayD& y, int n, const Tlinmodsettings& settings, const Tlinmodhooks& hooks,
             double& intercept, double& slope, double& se_a, double& se_b, double& rho);

// Least-squares line of Prais-Winsten transformed data (xs, ys from index 1) for the given rho;
// false (outputs unchanged) when the cross-product matrix cannot be inverted.
bool praislinreg(const TarrayD& xvec, const TarrayD& yvec, int n, double& beta0, double& beta1, double& sig0,
                 double& sig1, double rho, bool zero);

// 95 % bootstrap intervals (basic method, 1999 good replicates in at most 9998 tries) of the
// intercept and slope fitted as obsa, obsb. failed is set when fewer than 1999 replicates
// succeeded; the intervals are then MISSING. Returns false when it did not run (hooks.beginboot).
bool bootstrap(const TarrayD& vec1, const TarrayD& vec2, int n, double& alo, double& ahi, double& blo, double& bhi,
               double obsa, double obsb, const Tlinmodsettings& settings, const Tlinmodhooks& hooks, bool& failed);

// Permutation p of the correlation: 9999 shuffles of y (in place, each from the order the last
// left), counting covariances at least as large in magnitude; (count + 1) / 10000.
double permutationp(const TarrayD& x, TarrayD& y, int n);

// Half-width of pair k's 95% band at x: of the fitted line (confidence) or, with forecast, of a
// new observation; t (positive) has df = n - 2 (n - 1 through the origin).
double bandhalfwidth(const Tlinmodresults& results, int k, bool zero, bool forecast, double x);

// The major-axis slope from the variances vx, vy and the covariance c (c != 0).
double maslope(double vx, double vy, double c);

} // namespace linmod
