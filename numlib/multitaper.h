// Thomson's multitaper spectral estimate with discrete prolate spheroidal (Slepian) tapers.
//
// Index bases differ by array (callers must respect them):
//  - series x[0..n-1]; tapers: n·K values, taper k (k = 0..K-1) at k·n .. k·n+n-1; taper sums
//    s[0..K-1]; eigenvalues (concentration ratios) lam[1..K];
//  - spectrum, degrees of freedom and F values of domtapspec: entry i+1 for frequency i/(L·dt),
//    i = 0 .. L/2;
//  - eigenspectra P and eigencoefficients U, V: M·K values (M = L/2+1), taper k at k·M .. k·M+M-1;
//  - the tridiagonal routines use their classical layout: d, e, e2, w, ind from index 1,
//    eigenvectors packed from index 0 (vector r at z[(r-1)·nm .. (r-1)·nm+n-1]).
#pragma once

#include "numlib/types.h"

// The K tapers of length n for the time-bandwidth product nw, each with root-mean-square value 1,
// their sums and Slepian's asymptotic concentration ratios. The caller sizes lam to K+1, tapers
// to n·K+1 and tapsum to K+1 elements. Returns 1.
int multitap(int n, int K, TarrayD& lam, TarrayD& tapers, TarrayD& tapsum, double nw);

// The multitaper spectrum of x[0..n-1] with the tapers of multitap, each tapered series padded
// with zeros to L points (a power of 2 not below n). weighting 1 = high-resolution (an amplitude,
// K-1 degrees of freedom), 2 = adaptive weighting; normalisation 1 divides the eigenspectra by
// n², 2 by 1/dt², 3 by n, any other code by 1. The caller sizes spectrum, dof and fvalues to at
// least L/2+2 elements; they are written at entries 1 .. L/2+1.
void domtapspec(const TarrayD& x, int n, int weighting, int K, int normalisation, TarrayD& spectrum, double dt,
                double nw, TarrayD& dof, TarrayD& fvalues, const TarrayD& lam, const TarrayD& tapers,
                const TarrayD& tapsum, int L, int taperlength);

// Copies series[0..m-1] into result[0..L] (L+1 elements, caller-sized), pads it with zeros to
// L values and replaces it by its packed real transform: result[0] = F_0, result[1] = F_{L/2},
// result[2i], result[2i+1] = Re F_i, Im F_i.
void mtgetspec(const TarrayD& series, int m, int L, TarrayD& result);

// Thomson's adaptive combination of the eigenspectra P (M·K values) with the variance sigma2.
// Writes weights (M·K), combined[0..M-1] and dof[0..M-1].
void adaptspec(const TarrayD& P, TarrayD& weights, const TarrayD& lam, int K, int M, TarrayD& combined, double sigma2,
               TarrayD& dof);

// High-resolution combination: combined[j] = sqrt(Σ_k P[k·M+j]/(K·lam[k+1])), an amplitude.
// A non-positive sum shows "sqrt problem in hires" and is kept as it is.
void hires(const TarrayD& P, const TarrayD& lam, int K, int M, TarrayD& combined);

// The harmonic F statistic per frequency (fvalues[0..M-1]) from the eigencoefficients U, V and
// the taper sums.
void getfvalues(const TarrayD& U, const TarrayD& V, int M, int K, TarrayD& fvalues, const TarrayD& tapsum);

// Eigenvalues m11 .. m11+m-1 (ascending) of the symmetric tridiagonal matrix (d, e) by Sturm
// sequence bisection, with their submatrix numbers in ind. rv4, rv5: work arrays of n+1.
void jtridib(int n, double& eps1, const TarrayD& d, const TarrayD& e, TarrayD& e2, double& lb, double& ub, int m11,
             int m, TarrayD& w, TarrayI& ind, int& ierr, TarrayD& rv4, TarrayD& rv5);

// The eigenvectors of the eigenvalues w[1..m] by inverse iteration, each of unit length.
// rv1 … rv6: work arrays of n+1.
void jtinvit(int nm, int n, const TarrayD& d, const TarrayD& e, const TarrayD& e2, int m, const TarrayD& w,
             const TarrayI& ind, TarrayD& z, int& ierr, TarrayD& rv1, TarrayD& rv2, TarrayD& rv3, TarrayD& rv4,
             TarrayD& rv6);
