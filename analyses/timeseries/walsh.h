// The sequency-ordered Walsh-Hadamard transform of a 0/1 series and its sequency power spectrum.
#pragma once

#include <cstdint>

#include "numlib/types.h"

// The sequency-ordered Walsh function of index w at the position Q in [0, 1): 1 for +1, 0 for -1.
// The product, over the Gray-code bits of w, of the Rademacher functions of the binary digits of Q.
int walsh(uint16_t w, double Q);

// y[i + 1] = Σ_{j=0..n-1} ±x[j + 1], the sign that of walsh(i, j/n), for i = 0 .. n-1, summed in
// integers: N² evaluations of walsh. x and y from index 1 (y sized by the caller); n <= 32768.
void WT(const TarrayI& x, TarrayD& y, int n);

// The same values as WT for n a power of two up to 32768, by the fast transform: the Hadamard
// transform (butterflies) of the bit-reversed series, read at the Gray code of each index.
void fastWT(const TarrayI& x, TarrayD& y, int n);

// The largest number of values the window transforms.
inline constexpr int walshmaxvalues = 32768;

struct Twalshresult {
    int N = 0;               // the power of two the series is padded to
    int h = 0;               // N/2; the spectrum has h + 1 entries
    TarrayD xaxis, sequency; // 1..h+1: sequency 0, 1/N, …, 0.5 and its power
    int peak = 0;            // entry 2..h+1 of the largest power (the first among equal ones)
};

// The spectrum of vec[1..n] (4 <= n <= 32768): each value enters as trunc(2v - 1) (0 as -1, 1 as
// +1; beyond the 32-bit range the nearest 32-bit value), the series padded with zeros to N.
void walshspectrum(const TarrayD& vec, int n, Twalshresult& r);
