// The Mantel correlogram of a multivariate sequence (one sample per row): the mean similarity of
// samples a given number of rows apart, the cosine spectrum of that correlogram, and the
// similarity scalogram (similarity by midpoint position and distance, smoothed along positions).
#pragma once

#include "numlib/types.h"

// r[k + 1] = mean of cmat[j + k][j] over j = 1..M - k for the lags k = 0..M div 2 (M div 2 + 2
// entries). Missing similarities are left out; a lag with none is missing.
void mantelcorrelogram(const TarrayDD& cmat, int M, TarrayD& r);

// The power at the frequency indices f = 0..K - 2 of the K first correlogram values, demeaned:
// specy[f + 1] = |sum_k cos(pi f k / K) d_k| / K (K entries; r is not changed). Missing values
// count as the mean.
void correlogramspectrum(const TarrayD& r, int K, TarrayD& specy);

// w2[distance][position] ((M + 1) x (M + 1)): the similarity of each pair a < b filed under the
// midpoint (a + b) div 2 and the distance b - a, smoothed over the positions within a quarter of
// the distance with a Gaussian weight; missing where no pair falls. minsim and maxsim are the
// smallest and largest present entries of cmat.
void similarityscalogram(const TarrayDD& cmat, int M, TarrayDD& w2, double& minsim, double& maxsim);
