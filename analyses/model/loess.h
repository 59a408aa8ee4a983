// Robust locally weighted regression (LOWESS) with local linear fits, and the residual bootstrap of
// the "LOESS smoothing" window. Arrays are used from index 1; x is sorted ascending.
#pragma once

#include <functional>

#include "numlib/types.h"

// One local weighted fit at x0 over the points lo..hi; w receives the weights; with robust the
// weights are multiplied by rho. ok is false when all weights vanish.
void lowest(const TarrayD& x, const TarrayD& y, int n, double x0, double& ys, int lo, int hi, TarrayD& w, bool robust,
            const TarrayD& rho, bool& ok);
// Smooths y against x with the fraction f of the points in each neighbourhood (at least two), K
// robustness passes after the first, and points within D of a fitted point interpolated. rho and
// res are work arrays of n + 1; res receives the residuals. ys, rho and res are sized by the caller.
void lowess(const TarrayD& x, const TarrayD& y, int n, double f, int K, double D, TarrayD& ys, TarrayD& rho,
            TarrayD& res);

// The bootstrap band: 999 replicates, each adding centred residuals drawn with replacement (indices
// from one ran1fill of n values per replicate) to the observed y and smoothing again; the limits
// are 2·ys - v(975) and 2·ys - v(25) of the ordered replicate values. The draws are serial, the
// smoothings run in parallel (threads 0: as many as the machine offers). progress(percent) is
// called before the replicates 200, 400, … with trunc((i - 1)·100/999).
void loessbootstrap(const TarrayD& x, const TarrayD& y, int n, double f, const TarrayD& ys, const TarrayD& res,
                    TarrayD& bootlo, TarrayD& boothi, const std::function<void(int)>& progress, int threads = 0);
