// Correlograms of series taken in row order (the position is the time step; a missing value
// keeps its position and is skipped in every sum).
#pragma once

#include "numlib/records.h"

// Autocorrelation of y[1..n] at the lags 0..rn - 1 into r[1..rn] (lag k in r[k + 1]); r is
// resized to rn + 1 entries. Each half of the lagged pairs keeps its own mean and sum of squares
// over all its present values. A lag whose halves give no variance (no present value, or all
// equal) gets r = 0.
void autocorr(const TarrayD& y, int n, TarrayD& r, int rn);

// Half-width of the 95% band at lag h of an autocorrelogram with L lags: 1.76 / sqrt(L - h + 2).
double autocorrband(int L, int h);

// Cross-correlation of y1[1..nv1] and y2[1..nv2] at the lags -rn..rn with two-sided p values.
// Entry e (1..2 rn + 1) of r and p stands for the lag e - rn - 1, which pairs y1[t] with
// y2[t - lag]: at a positive lag the second series leads. r and p get 2 rn + 2 entries. A lag
// with no pair gives r = 0, p = 1; pairs where one half is constant give r = 1; fewer than three
// pairs give p = 1.
void crosscorr(const TarrayD& y1, const TarrayD& y2, int nv1, int nv2, TarrayD& r, int rn, TarrayD& p);
