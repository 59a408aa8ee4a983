// Singular value decomposition (double and extended precision), least-squares back-substitution,
// ordering of singular values and the pseudoinverse.
// Matrices and vectors are used from index 1. The caller allocates w, v and x; pseudoinverse
// allocates its result itself.
#pragma once

#include "numlib/types.h"

// sqrt(a^2 + b^2) without overflow or destructive underflow.
double pythag(double a, double b);
long double pythagext(long double a, long double b);

// Golub-Reinsch decomposition A = U·W·V^T of a[1..m][1..n]; a is replaced by U (m x n), w[1..n]
// receives the singular values (not sorted), v[1..n][1..n] receives V. m < n is allowed.
// On failure err = 1 and "SVD did not converge" is shown; err is never cleared.
// With keepalive true the event hook runs once per outer step (3n + min(m, n) times). A stop
// request (nlstoprequested, asked at every outer step) ends it with err = 1 and no message.
void svdcmp(TarrayDD& a, int m, int n, TarrayD& w, TarrayDD& v, int& err, bool keepalive);
// The same in extended precision; never lets events run.
void svdcmpext(TarrayEE& a, int m, int n, TarrayE& w, TarrayEE& v, int& err);

// Least-squares solution x = V·diag(1/w)·U^T·b of A·x = b; terms with w[j] = 0 are left out.
// mp is ignored; np (>= n) sizes the scratch vector.
void svbksb(const TarrayDD& u, const TarrayD& w, const TarrayDD& v, int m, int n, int mp, int np, const TarrayD& b,
            TarrayD& x);
void svbksbext(const TarrayEE& u, const TarrayE& w, const TarrayEE& v, int m, int n, int mp, int np, const TarrayE& b,
               TarrayE& x);

// Sorts w[1..n] descending with the columns of u (rows 1..m) and v (rows 1..n), then negates each
// pair of singular vectors whose negative entries outnumber (m + n) div 2.
void svdreorder(TarrayDD& u, TarrayDD& v, TarrayD& w, int m, int n);

// Selection sort of w[1..n] descending, moving the columns of u over rows 1..n and of v over rows
// 1..m (callers pass u and v the other way round where their shapes need it).
void eigsrt2(TarrayD& w, TarrayDD& u, TarrayDD& v, int n, int m);

// Moore-Penrose pseudoinverse of the square matrix a[1..n][1..n] (a is replaced by U). ainv is
// allocated here; rank receives the number of singular values kept (those >= 1e-20 times the
// largest). When the decomposition fails, "SVD failed" is shown, ainv is left empty and rank is
// not set.
void pseudoinverse(TarrayDD& a, int n, TarrayDD& ainv, int& rank);
