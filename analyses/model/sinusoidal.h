// Sum-of-sinusoids fit: y = a1 + Σ over k = 1..K of [c_k·cos(θ_k) + s_k·sin(θ_k)],
// θ_k = 2π(x − minx)/P_k, by least squares through the singular value decomposition, and the scan
// of each period for the smallest chi-square. Vectors are 1-based.
//
// Coefficients a[1..ma]: a[1] the offset; "Free" (ma = 2K + 1) a[2k] = c_k, a[2k+1] = s_k;
// "Cosines" and "Sines" (ma = K + 1) a[k+1] = c_k or s_k.
#pragma once

#include <array>
#include <functional>

#include "numlib/types.h"

enum Tsinphase { sinfree = 0, sincosines = 1, sinsines = 2 };

constexpr int sinmaxharms = 8;
using Tsinperiods = std::array<double, sinmaxharms + 1>; // P_1..P_8

inline int sinusoidma(int K, int phase) { return phase == sinfree ? 2 * K + 1 : K + 1; }

// One fitted model: what the curve, the table and the spectrum are drawn from.
struct Tsinmodel {
    int numharms = 0;
    int phase = sinfree;
    double minx = 0, maxx = 0;
    Tsinperiods pers{};
    TarrayD a; // 1..ma
};
// The model at x.
double sinusoidvalue(const Tsinmodel& m, double x);
// Amplitude of sinusoid k: √(c² + s²) ("Free"), or the coefficient itself with its sign.
double sinusoidamplitude(const Tsinmodel& m, int k);
// Phase atan2(s, c) of sinusoid k ("Free" only).
double sinusoidphase(const Tsinmodel& m, int k);

// Fit statistics.
struct Tsinstats {
    double chi2 = 0, r2 = 0, F = 0;
    bool aicdefined = false, pdefined = false;
    double aic = 0, p = 0;
};

// The fit of K sinusoids with the periods of model.pers (model.numharms, phase, minx, maxx set by
// the caller); fills model.a. Returns the decomposition's error flag (its message shown).
int sinusoidfit(const TarrayD& x, const TarrayD& y, int n, Tsinmodel& model, Tsinstats& stats);

// The period search of sinusoid k (model.numharms = k, the periods 1..k − 1 fixed): a coarse scan
// of 1000 periods with equal steps in frequency, then 1000 fine steps between the neighbours of
// the best one; model.pers[k] becomes the best period. keepalive runs every 200 fits.
int sinusoidsearch(int k, const TarrayD& x, const TarrayD& y, int n, Tsinmodel& model,
                   const std::function<void()>& keepalive = {});
