// The short-time Fourier transform of the window "Short-time Fourier": the power spectrum of a
// sliding window centred on every point of an evenly spaced series, tapered by a classical window
// or replaced by an adaptive multitaper spectrum, and the image the window draws of it.
#pragma once

#include <functional>

#include "numlib/types.h"

// The windows in the order of the window's list: 0 "Rectangle", 1 "Welch", 2 "Hanning",
// 3 "Hamming", 4 "Blackman-Harris", 5 .. 7 "Multitaper 3" .. "Multitaper 5".
constexpr int stft_windows = 8;

// Weight k (1..W) of the classical window `window` (0..4) of length W.
double stftweight(int window, int k, int W);

// The spectrogram of vec[1..N] (gap-filled, detrended) with window size W (W <= N, a power of two):
// powmatrix, sized here to (N+1) × (2W+1), gets at [C][m] the power of the bin m/(4W) cycles per
// sample (m = 0 .. 2W-1) of the segment centred on position C = 1..N (zeros beyond the ends).
// The positions go in blocks ending before each multiple of 200; before the block starting at C
// (a multiple of 200) atblock(C) is called on the caller's thread. The positions of a block are
// independent and computed in parallel.
void spectrogram(const TarrayD& vec, int N, int W, int window, TarrayDD& powmatrix,
                 const std::function<void(int)>& atblock);

// The image of the spectrogram: image ((2W+1) × (N+1), sized here) gets at [2W - m][C] log2 of the
// power relative to the largest one, powers at or below 0 taken as 1e-10 of it and everything
// kept within 8 octaves (-8 .. 0); lo and hi are the smallest and largest values. Without any
// power above 0 every cell is -8.
void stftimage(const TarrayDD& powmatrix, int N, int nbins, TarrayDD& image, double& lo, double& hi);
