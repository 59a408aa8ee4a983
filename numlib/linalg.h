// Linear systems (Gauss-Jordan inversion, LU decomposition) and principal-axis alignment of
// point configurations. Matrices and vectors are used from index 1.
#pragma once

#include "numlib/types.h"

// Gauss-Jordan elimination with full pivoting: a[1..n][1..n] is replaced by its inverse and
// b[1..n][1..m] by the solutions (m = 0 only inverts). On failure the message "Error in Gauss -
// singular matrix" or "Error in Gauss - ill conditioned matrix" is shown, err = 1 and a and b are
// left partly reduced; err is never cleared. A stop request (nlstoprequested, asked before every
// pivot) ends it with err = 1 and no message, a and b partly reduced. The last argument is ignored.
void gaussj(TarrayDD& a, int n, TarrayDD& b, int m, int& err, bool flag = false);
// gaussj's elimination made `block` pivots at a time on `threads` threads (gaussj chooses both
// from n; exposed for tests): the same pivots, messages and bits, also in a and b after a failure.
void gaussjblocked(TarrayDD& a, int n, TarrayDD& b, int m, int& err, int block, int threads);

// Crout LU decomposition with implicit partial pivoting. a receives L (below the diagonal) and U;
// indx[j] is the row interchanged with row j; d = +1 or -1. Returns false when a row of the input
// is entirely zero (a, indx and d then carry no meaning). Shows no message.
bool ludcmp(TarrayDD& a, int n, TarrayI& indx, double& d);
// Solves a x = b with the decomposition of ludcmp (a[1..n][1..n] and its row order indx): forward
// substitution in the permuted order, starting at the first non-zero entry of b, then back
// substitution. b[1..n] is replaced by x.
void lubksb(const TarrayDD& a, int n, const TarrayI& indx, TarrayD& b);

// The relative pivot below which the multivariate tests take a matrix of sums of squares and
// products (or of covariances) as singular: a variable that the others explain to all but this
// fraction of its variance (as data typed with a few digits and bound by a linear constraint are)
// leaves determinants and inverses to rounding. The same order as the rank tolerance of the QR
// decomposition that R's manova applies to its residuals.
inline constexpr double singularpivot = 1e-7;
// Whether the symmetric non-negative definite matrix a[1..n][1..n] is singular within reltol:
// scaled to a unit diagonal (which makes the test independent of the units of the variables), its
// LU decomposition by ludcmp meets a pivot smaller than reltol in magnitude. A diagonal entry that
// is not positive counts as singular. a is left unchanged; no message is shown.
bool singularsscp(const TarrayDD& a, int n, double reltol = singularpivot);
// The same with the caller's work space (for loops that allocate nothing per pass): work is resized
// to at least (n + 1) x (n + 1) and indx to n + 1 when smaller.
bool singularsscp(const TarrayDD& a, int n, double reltol, TarrayDD& work, TarrayI& indx);

// Rotates the points about the origin so that the first principal axis of the configuration
// lies along x.
void alignpca2d(TarrayD& x, TarrayD& y, int n);
// Replaces every point by its coordinates on the principal axes, largest variance first (no
// handedness correction).
void alignpca3d(TarrayD& x, TarrayD& y, TarrayD& z, int n);
