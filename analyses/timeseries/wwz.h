// The weighted wavelet Z-transform (WWZ) of a series at arbitrary times: at every point of a
// regular grid of time shifts τ and every frequency of a regular grid, a sine, a cosine and a
// constant fitted by least squares with Gaussian weights exp(-c·(ω(t - τ))²) centred on τ, and
// the Z statistic of the fit. Arrays are used from index 1.
#pragma once

#include <array>
#include <functional>

#include "numlib/tests.h"
#include "numlib/types.h"

// The τ grid over t1..tn (t1 < tn): step dtstep = (tn - t1)/400, τ_i = t1 + (i - 1)·dtstep while
// τ_i <= tn and i <= 100000 (τ_i passing tn by no more than rounding counts as on it, so that a
// grid over t1 < tn always has 401 points). tau is sized here to ntau + 1.
void maketau(double t1, double tn, TarrayD& tau, int& ntau, double& dtstep);
// The frequencies 1/T .. 100/T of the span T in 1000 equal steps; freq is sized here to nfreq + 1.
void makefreq(double T, TarrayD& freq, int& nfreq);
// The decay constant of the weights, 1/72.
double getcon();

using Twwzmatrix = std::array<std::array<double, 3>, 3>;
// Gauss-Jordan inversion of dmat in place, without row exchanges: a zero pivot first takes the
// lower rows with a non-zero entry in its column. False (dmat then undefined) when a pivot is
// still 0 after that.
bool matinv(Twwzmatrix& dmat);

// The cone of influence at each τ (coi[1..ntau], sized here) as a frequency: the reciprocal of
// the Morlet cone for the step dtstep and the decay constant c; 100000 at both ends.
void wwzcoi(int ntau, double dtstep, double c, TarrayD& coi);

// Z at [i][j] of all ((ntau + 1) × (nfreq + 1), sized by the caller) for the pairs (dt[d], dx[d]),
// d = 1..n, in ascending order of time. The rows of τ are independent and computed in parallel;
// progress(i) is called (one call at a time, from any of the threads) whenever the number of
// finished rows i reaches a multiple of 10, with ascending i (a count that another thread's later
// one overtook is not reported). Returns false when cancelled (all then incomplete).
bool wwt(const TarrayD& dt, const TarrayD& dx, int n, const TarrayD& tau, int ntau, const TarrayD& freq, int nfreq,
         double dcon, TarrayDD& all, const std::function<void(int)>& progress, const Tcancelprobe& cancelled);
