// CABFAC factor analysis: Q-mode factors of abundance data (every row scaled to unit length, the
// principal components of the species cross-product matrix, a varimax rotation of the sample
// loadings), and the transfer function: a quadratic regression of an environmental variable on the
// rotated loadings, with its cross-validation. Plain computation; messages go through nlmessage.
//
// Matrices and vectors are used from index 1. The same model serves the full data, every
// cross-validation fold and the reconstruction from a saved transfer function:
//  1. rows scaled to unit length (W);
//  2. S = WᵀW, its eigenvalues λ (descending) and eigenvectors V;
//  3. r = the leading eigenvalues of at least 0.0001, at most 10;
//  4. L = W·V_r;  5. varimax of the first f columns of L gives the rotation T;
//  6. rotated species scores U = V_f·T;  7. rotated loadings B = W·U;
//  8. the terms of a row: B_1², …, B_f², B_a·B_c (a < c, a outer), B_1, …, B_f;
//  9. the coefficients β = (XᵀX)⁻¹Xᵀy of the design rows (1, terms), XᵀX inverted by gaussj.
#pragma once

#include "numlib/types.h"

namespace cabfac {

// The number of coefficients of f factors: f(f + 3)/2 + 1.
int coefficientcount(int f);

// Scales each row of W[1..rows][1..N] to unit length; returns the first row whose values are all
// zero (0 when there is none), whose values are then left as they are.
int scalerows(TarrayEE& W, int rows, int N);

// Steps 2 and 3: lambda[1..N] descending with the eigenvectors in the columns of V; returns r.
int cabfaceigen(const TarrayEE& W, int rows, int N, TarrayD& lambda, TarrayDD& V);

// Steps 4 to 7 for f <= r factors: U[1..N][1..f] and B[1..rows][1..f]. False when the rotation
// did not settle ("Varimax rotation did not converge" is shown); U and B are still filled.
bool cabfacrotate(const TarrayEE& W, int rows, int N, const TarrayDD& V, int r, int f, TarrayEE& U, TarrayEE& B);

// Step 8: terms[1..K - 1] of the loadings b[1..f].
void cabfacterms(const TarrayE& b, int f, TarrayD& terms);

// The loadings of one row w[1..N] (scaled to unit length here; a row of zeros gives false) on U.
bool cabfacloadings(const TarrayE& w, int N, const TarrayEE& U, int f, TarrayE& b);

// Step 9 on the loadings B[1..rows][1..f]: beta[1..K] and the fitted values fitted[1..rows]; false
// when gaussj failed (after its message; beta and fitted are then left alone).
bool cabfacregress(const TarrayEE& B, const TarrayD& y, int rows, int f, TarrayD& beta, TarrayD& fitted);

// β_1 + Σ term_j β_{j+1}.
double cabfacpredict(const TarrayD& beta, const TarrayD& terms, int K);

struct Tcabfacmodel {
    int rows = 0, N = 0, r = 0, f = 0, K = 0;
    TarrayEE W;              // [1..rows][1..N] unit-length rows
    TarrayD lambda;          // [1..N]
    TarrayDD V;              // [1..N][1..N]
    TarrayEE U;              // [1..N][1..f] rotated species scores
    TarrayEE B;              // [1..rows][1..f] rotated loadings
    bool settled = true;     // the varimax rotation settled
    bool regression = false; // β exists: an environmental variable was given and gaussj succeeded
    TarrayD beta;            // [1..K]
    TarrayD fitted;          // [1..rows]
};

enum class Tcabfacstatus {
    done,
    zerorow,       // a row of zeros (its index in zerorow)
    fewcomponents, // fewer retained components than factors
};

// The whole model on abundances[1..rows][1..N] (not yet scaled) with f factors and, when y is not
// null, the regression on y[1..rows]. A singular normal matrix leaves regression false (after the
// message of gaussj). model is complete when the status is done.
Tcabfacstatus cabfacfit(const TarrayDD& abundances, const TarrayD* y, int rows, int N, int f, Tcabfacmodel& model,
                        int& zerorow);

// The starts of k folds of M positions: start[i] = trunc((M / k)(i - 1) + 1) for i = 1..k and
// start[k + 1] = M + 1; fold i holds start[i] .. start[i + 1] - 1 and may be empty.
TarrayI foldstarts(int M, int k);

// Cross-validated reconstruction of y from abundances[1..M][1..N] with f factors in k folds (k = M
// with leaveoneout: fold i tests row i). The permutation of the rows draws M - 1 deviates of ran1
// (i from M down to 2: j = trunc(i·ran1()) + 1, perm[i] and perm[j] exchanged); fold i holds the
// positions trunc((M / k)(i - 1) + 1) .. of the next fold's start - 1. A test row of a fold whose
// training rows retain fewer components than f, or whose regression failed, is MISSING in the
// result [1..M]. The messages of the folds are shown once each, after the last fold.
TarrayD cabfaccrossvalidate(const TarrayDD& abundances, const TarrayD& y, int M, int N, int f, int k, bool leaveoneout);

} // namespace cabfac
