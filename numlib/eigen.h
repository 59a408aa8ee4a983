// Eigenvalues and eigenvectors of real symmetric matrices: Householder reduction with QL
// iteration (eigen), cyclic Jacobi rotations (jacobi), and sorting (eigsrt).
// Matrices and vectors are used from index 1; eigenvectors are the columns of v (v[k][i] is
// component k of the eigenvector of d[i]). Signs are left as the algorithms produce them.
#pragma once

#include "numlib/types.h"

// Householder reduction of the symmetric a (diagonal and lower triangle read) to tridiagonal
// form: d receives the diagonal, e[2..n] the sub-diagonal (e[1] = 0), a the orthogonal Q (only
// with vectors; without, a is left partly reduced). A stop request (nlstoprequested, asked at
// every step) ends it with its outputs incomplete.
void tred2(TarrayDD& a, int n, TarrayD& d, TarrayD& e, bool vectors = true);

// QL with implicit shifts on the tridiagonal matrix (d, e); e is destroyed. The eigenvectors
// are accumulated into z (not when z is empty). Shows "Eigenanalysis did not converge" and returns false when one
// eigenvalue needs 100000 iterations; true otherwise. A stop request (nlstoprequested, asked at
// every iteration) ends it at once: false, without the message.
bool tqli(TarrayD& d, TarrayD& e, int n, TarrayDD& z);

// tred2 then tqli on a; d is resized to n+1, v (allocated by the caller) receives a copy of the
// eigenvectors, which also remain in a. Unsorted. nrot is left unchanged. Never lets events run.
// Where tqli stalls (a matrix of low rank: many eigenvalues zero to rounding), it starts again from
// the same tridiagonal matrix with off-diagonal entries below the rounding of its largest row taken
// as negligible; a matrix that converges without that gets tqli's results to the bit. (The same in
// eigenvalues and symmetriceigen.)
// Returns false when the iteration did not converge (after the message; v still gets the copy),
// and without a message when a stop request ended it.
bool eigen(TarrayDD& a, int n, TarrayD& d, TarrayDD& v, int& nrot);
bool eigen(TarrayDD& a, int n, TarrayD& d, TarrayDD& v);

// The eigenvalues alone (unsorted, d resized to n+1) by tred2 and tqli without eigenvectors; a is
// destroyed. False when the iteration did not converge (after the message).
bool eigenvalues(TarrayDD& a, int n, TarrayD& d);

// Selection sort of d[1..n] into descending order, moving the columns of v (rows 1..n).
void eigsrt(TarrayD& d, TarrayDD& v, int n);
// The same for eigenvectors of length rows: the columns of v are moved over rows 1..rows (for the
// leading n eigenvectors of a larger problem).
void eigsrt(TarrayD& d, TarrayDD& v, int n, int rows);

// Cyclic Jacobi method (at most 50 sweeps). d and v are allocated by the caller; the upper
// triangle of a is destroyed. n <= 0 or a matrix whose entries all equal a[1][1] (so also any
// 1x1 matrix) shows "Degenerate input matrix for eigenanalysis - aborting" and leaves d, v and
// nrot untouched. With keepalive true the event hook runs once at the start of every sweep.
void jacobi(TarrayDD& a, int n, TarrayD& d, TarrayDD& v, int& nrot, bool keepalive);

// jacobi without letting events run, then eigsrt: eigenvalues d[1..n] in descending order with
// their eigenvectors (columns of v); a is destroyed. d and v are sized and zeroed here, so a
// matrix that jacobi refuses as degenerate leaves them zero.
void jacobisorted(TarrayDD& a, int n, TarrayD& d, TarrayDD& v);

// The decomposition behind the ordinations (principal coordinates, the start of non-metric scaling,
// canonical correspondence): up to order 16 jacobi itself; above it the same eigenvalues and
// eigenvectors to rounding (each eigenvector up to its sign, as the QL iteration leaves it) by tred2
// and tqli on the matrix scaled by a power of 2 to a largest entry of about 1 (exact; the
// eigenvalues are scaled back), whose cost grows like n³ with a small constant where jacobi's sweeps
// cost many times more. d and v are allocated by the caller; the upper triangle of a is read (as
// jacobi reads it) and a is destroyed. Unsorted. As jacobi, n <= 0 or a matrix whose entries all
// equal a[1][1] shows "Degenerate input matrix for eigenanalysis - aborting" and leaves d and v
// untouched (false); false also when the QL iteration did not converge (its message) or a stop
// request ended it. With keepalive, pending events run as jacobi lets them, or at the start and about
// four times per n steps of the reduction and of the iteration.
bool symmetriceigen(TarrayDD& a, int n, TarrayD& d, TarrayDD& v, bool keepalive);
