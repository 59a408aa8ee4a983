// Simple smoothers of an evenly spaced series x[1..n] (missing values stored as MISSING): moving
// average, Gaussian kernel, moving median, first-order exponential (AR1), Savitzky-Golay of order 2
// or 4, and non-local means. In every smoother an output is missing exactly where the input is.
#pragma once

#include "numlib/types.h"

enum class Tsmoother { movingaverage, gaussian, movingmedian, ar1, savgol2, savgol4, nonlocalmeans };

// The smoothed series out[1..n] (out is sized here). N is the number of points of the window (odd,
// at least 3); alpha the AR1 coefficient; lambda the non-local means scale.
void smoothseries(Tsmoother kind, const TarrayD& x, int n, int N, double alpha, double lambda, TarrayD& out);

// Savitzky-Golay smoothing weights of polynomial order m for nl points to the left and nr to the
// right, derivative ld (0 smooths), in c[1..np] in wrap-around order: offset k <= 0 in c[1 - k],
// offset k > 0 in c[np - k + 1].
void savgol(TarrayD& c, int np, int nl, int nr, int ld, int m);
