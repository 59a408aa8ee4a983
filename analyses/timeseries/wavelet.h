// The continuous wavelet transform of an evenly spaced series: scale by scale as a product in the
// Fourier domain, with the Morlet, Paul and DOG (derivative of a Gaussian) mother wavelets, the
// cone of influence and the 5% significance level of the power against a red-noise background;
// and the computation of the window "Wavelet transform" built on them.
//
// Arrays are used from index 1 unless said otherwise; the complex buffers interleave the real and
// imaginary parts from index 0 (point k at [2(k-1)], [2(k-1)+1]).
#pragma once

#include "numlib/types.h"

// 1·2·…·n in double; 1 for n <= 0.
double factoril(int n);

// The Fourier transform of the wavelet `mother` (0 Morlet, 1 Paul, 2 DOG; a negative param takes
// the default k0 = 6, m = 4, m = 2) at scale scale1 for the wavenumbers kwave[1..nk] into
// daughter (real parts, imaginary parts 0; at least 2·nk values), with the scale's Fourier period
// and the cone-of-influence factor.
void wave_function(int nk, double dt, int mother, double param, double scale1, const TarrayD& kwave, double& period1,
                   double& coi1, TarrayD& daughter);

// The transform of y[1..n] (mean removed here) padded with zeros to npad (a power of two not below
// n) at the scales s0·2^(dj·(j-1)), j = 1..jtot: real and imaginary parts at [t][j] of wavere and
// waveim ((n+1) × (jtot+1)); scale[1..jtot], period[1..jtot] and coi[1..n] — all sized by the
// caller. A mother outside 0..2 is taken as Morlet. The scales are independent and are computed
// in parallel.
void WAVELET(int n, const TarrayD& y, double dt, int mother, double param, double s0, double dj, int jtot, int npad,
             TarrayDD& wavere, TarrayDD& waveim, TarrayD& scale, TarrayD& period, TarrayD& coi);

// For each scale the degrees of freedom, the white or red-noise (lag-1 autocorrelation lag1)
// background spectrum and the power it exceeds with probability siglvl (chi-square with dofmin
// degrees of freedom: 2 for Morlet and Paul, 1 for DOG). siglvl <= 0 is taken as 0.05 and lag1 <= 0
// as 0. A failure of the chi-square quantile sets ierr. The caller sizes dof, fft_theor and signif
// to jtot+1.
void WAVE_SIGNIF(int n, const TarrayD& y, double dt, int mother, int jtot, const TarrayD& period, double lag1,
                 double siglvl, TarrayD& dof, TarrayD& fft_theor, TarrayD& signif, int& ierr);

// The window's computation ------------------------------------------------------------------------

// The longest series the window transforms (its buffers and result matrices grow as 4·N·J).
constexpr int wavelet_maxpoints = 32767;
// The number of scales for a series of N points: 16 per octave from 2 steps up to N/2.
int waveletscales(int N);
// The transform length: 4 times the largest power of two not above N.
int waveletpadding(int N);

struct Twaveletresult {
    int N = 0, J = 0, npad = 0;
    // Per scale j = 1..J (j = 1 the smallest): the scale in steps and the 5% level of the power (the
    // background level of WAVE_SIGNIF times 4: the transform is twice the usual one).
    TarrayD scale, signif;
    // The cone of influence in steps, at t = 1..N.
    TarrayD coi;
    // (N+1) × (J+1): at [t][J-j+1] the power of scale j at point t, or the real part (power off).
    TarrayDD all;
    // (J+1) × (N+1): at [j][t] the power divided by the 5% level (0 where that level is 0).
    TarrayDD allsig;
};

// The transform of vec[1..N] (gap-filled and detrended; 32 <= N <= wavelet_maxpoints) with the
// basis 0 "Morlet", 1 "Paul, m=4", 2 "DOG, m=2", 3 "DOG, m=6", time step 1, and the significance
// against a background of lag-1 autocorrelation lag.
void wavelettransform(const TarrayD& vec, int N, int basis, bool power, double lag, Twaveletresult& r);

// The first point counted from 1 upwards and the first counted from N downwards at which the cone
// of influence reaches scale s (s <= coi[t]); 0 for both when no point does.
void coneedges(const TarrayD& coi, int N, double s, int& first, int& last);
