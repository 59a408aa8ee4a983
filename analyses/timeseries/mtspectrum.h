// The multitaper window's computation: the adaptive multitaper spectrum of an evenly sampled series
// (time-bandwidth product 3, sampling interval 1, eigenspectra divided by n²) with its harmonic F
// test and degrees of freedom, beside a simple periodogram under a 5% cosine taper and that
// periodogram smoothed over the multitaper bandwidth.
#pragma once

#include "numlib/types.h"

// Weight of point k (0-based) of n under a cosine taper of the given fraction of the series.
double get_cos_taper(int n, int k, double percent);
// The smallest power of two 2^j, j >= 1, not below inum.
int get_pow_2(int inum);
// For lx >= 2 subtracts the mean of x[0..lx-1] from each and returns it; else returns 0.
double remove_mean(TarrayD& x, int lx);

struct Tmultitaperresult {
    int klen = 0; // transform length, twice the power of two not below n
    int nf = 0;   // frequencies 0, 1/klen, …, 0.5
    int h = 0;    // bins each side of the smoothed periodogram
    double p95level = 0, p99level = 0;
    // Entries 1..nf, entry i + 1 for the frequency i/klen.
    TarrayD freqvec, spec, Fvalues, dof, naive_spec2, smoothspec;
};

// The critical values of F with 2 and 2K - 2 degrees of freedom at 95% and 99% (K = 2 .. 8).
void multitaperlevels(int K, double& p95, double& p99);

// The spectra of the (detrended) vec[1..n] with K tapers. Needs n >= K and n >= 2.
void multitaperspectrum(const TarrayD& vec, int n, int K, Tmultitaperresult& r);
