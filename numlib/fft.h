// Fast Fourier transforms (radix 2), detrending and zero padding.
//
// Two families of complex transform, with different index bases and scaling:
//  - four1 / bitreverse: interleaved complex data from index 0 (point k at data[2k], data[2k+1]);
//    four1 scales its result (forward: positive exponent and 1/(2nn); backward: negative exponent
//    and 2), so a forward transform followed by a backward one returns the data.
//  - jfour1 / jrealft: data from index 1 (point k at data[2k+1], data[2k+2]), unscaled.
// Lengths must be powers of 2 and the array must hold the points: otherwise the routine shows
// fftlengthmessage and leaves the data untouched.
#pragma once

#include <cstdint>
#include <string>

#include "numlib/types.h"

// The message shown when a transform gets a length that is not a power of 2 or an array that is
// too short for it.
inline const std::string fftlengthmessage = "The length of a Fourier transform must be a power of 2";

// True for 1, 2, 4, 8, …
inline bool ispowerof2(int64_t n) { return n > 0 && (n & (n - 1)) == 0; }

// Subtracts from y[1..n] its least-squares line on t[1..n]. With all times equal, only the mean is
// subtracted.
void detrend(const TarrayD& t, TarrayD& y, int n);

// Reorders the interleaved complex values data[0..n-1] (n Doubles, n = 2·nn) into bit-reversed
// order.
void bitreverse(TarrayD& data, int64_t n);

// In-place complex transform of nn points stored from index 0. forward = true gives
// X_k = 1/(2nn)·Σ x_j e^{+2πijk/nn}; forward = false gives X_k = 2·Σ x_j e^{-2πijk/nn}.
void four1(TarrayD& data, int64_t nn, bool forward);

// In-place complex transform of nn points stored from index 1, unscaled:
// Σ x_j e^{isign·2πijk/nn}, isign = +1 or -1.
void jfour1(TarrayD& data, int nn, int isign);

// Transform of n real values data[1..n]. isign = 1 gives the packed spectrum F_k = Σ x_j e^{+2πijk/n}:
// data[1] = F_0, data[2] = F_{n/2}, data[2k+1], data[2k+2] = Re F_k, Im F_k (k = 1 … n/2-1).
// isign = -1 transforms back, unscaled: forward then back multiplies the series by n/2.
void jrealft(TarrayD& data, int n, int isign);

// Sets a[first..limit-1] to 0; nothing when limit <= first.
void zeropad(TarrayD& a, int first, int limit);

namespace fftdetail {
// The unchecked transforms, for callers that have checked the lengths already.
void complexfft(double* data, int64_t nn, double twopi, int isign);
void realfft(double* data1, int n, int isign);
} // namespace fftdetail
