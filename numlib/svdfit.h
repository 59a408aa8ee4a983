// Least-squares fit of a model linear in its coefficients, y = a1·f1(x) + … + a_ma·f_ma(x), through
// the singular value decomposition of the design matrix; singular values below 1e-5 times the
// largest are edited to zero before the back-substitution (minimum-norm solution when the basis is
// rank deficient). Every point has weight 1. Vectors and matrices are used from index 1.
//
// The caller allocates a[1..ma], u[1..ndata][1..ma], v[1..ma][1..ma] and w[1..ma] and clears err
// before the first call. u receives the design matrix and then U, w the edited singular values.
// When the decomposition does not converge it shows its message and sets err = 1; the fit still
// completes on what it left, and the caller tests err.
//
// Results: chisq = residual sum of squares; r2 = 1 - SSE/SST (0 when SST = 0), SST about the mean
// of y or, with sstaboutfirst, about the fitted a[1]; F = ((SST - SSE)/(ma - 1)) / (SSE/(ndata - ma))
// when ndata > ma (the missing value 2147483647 when SSE = 0), else 0 — with df2message the message
// "Too few points to calculate F and p" is shown first.
#pragma once

#include <functional>

#include "numlib/types.h"

// Basis functions at one abscissa: fills afunc[1..ma].
using Tsvdbasis = std::function<void(double x, TarrayD& afunc)>;
using Tsvdbasisext = std::function<void(long double x, TarrayE& afunc)>;

struct Tsvdfitoptions {
    bool sstaboutfirst = false; // SST about the fitted constant a[1] instead of the mean of y
    bool df2message = false;    // show "Too few points to calculate F and p" when ndata <= ma
};

// Double precision (the decomposition without keep-alive).
void svdfit(const TarrayD& x, const TarrayD& y, int ndata, TarrayD& a, int ma, TarrayDD& u, TarrayDD& v, TarrayD& w,
            double& chisq, double& r2, double& F, const Tsvdbasis& func, int& err, Tsvdfitoptions options = {});
// Extended precision: U, V, w, a, the basis values, the right-hand side, the threshold and SST are
// extended; the mean of y, SSE, chisq, r2 and F are doubles.
void svdfit(const TarrayE& x, const TarrayE& y, int ndata, TarrayE& a, int ma, TarrayEE& u, TarrayEE& v, TarrayE& w,
            double& chisq, double& r2, double& F, const Tsvdbasisext& func, int& err, Tsvdfitoptions options = {});
// The form of the sum-of-sinusoids fit: the basis also receives the data range, mp and np are the
// physical sizes handed to the back-substitution, and SST is taken about the fitted constant a[1].
using Tsvdbasisrange = std::function<void(double x, double minx, double maxx, TarrayD& afunc)>;
void svdfit(const TarrayD& x, const TarrayD& y, int ndata, TarrayD& a, int ma, double minx, double maxx, TarrayDD& u,
            TarrayDD& v, TarrayD& w, int mp, int np, double& chisq, double& r2, double& F, const Tsvdbasisrange& func,
            int& err);
