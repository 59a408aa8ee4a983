// The Lomb-Scargle periodogram of an unevenly sampled series, by the fast method with
// trigonometric recurrences: the sines and cosines of each point are computed once, and every
// further frequency advances the point's phase by the recurrence.
#pragma once

#include <functional>

#include "numlib/tests.h"
#include "numlib/types.h"

// The series as the periodogram takes it: the mean of y[1..n] subtracted, the points sorted by
// time (y moves with t), and the least-squares line of y on t removed.
void prepareperiodogram(TarrayD& t, TarrayD& y, int n);

// True when the series y[1..n] as prepareperiodogram (or detrend) left it (mean 0) has no
// variance: its root mean square is at most n·ε (the machine epsilon) times scale, the largest
// absolute value of the series before, so that it is flat to rounding (a constant or a straight
// line, whose powers would be 0/0 or rounding noise).
// The multitaper, short-time Fourier and wavelet windows use it too.
bool flatseries(const TarrayD& y, int n, double scale);

// Progress of period, in percent.
using Tperiodprogress = std::function<void(int percent)>;

// The periodogram of y[1..n] at the ascending times x[1..n] with oversampling ofac and highest
// frequency hifac times the mean Nyquist frequency: nout = trunc(0.5·ofac·hifac·n) frequencies
// px[1..nout] from 1/(tdif·ofac) in steps of 1/(tdif·ofac), powers py[1..nout] divided by the
// variance of y (px and py are resized to nout + 1). jmax is the peak up to 0.49·hifac·n/tdif
// (among equal powers the highest frequency), prob its probability under pure noise, sig001 and
// sig005 the powers of the p = 0.01 and p = 0.05 levels. jmax is left alone when no power is a
// number. Needs n >= 2 and tdif > 0.
//
// progress is called with trunc(i·100/nout) at every 100th frequency i; cancelled is asked at
// every frequency, and when it answers true period returns at once, its outputs incomplete.
void period(const TarrayD& x, const TarrayD& y, int n, double ofac, double hifac, TarrayD& px, TarrayD& py, int& nout,
            int& jmax, double& prob, double& sig001, double& sig005, const Tperiodprogress& progress = {},
            const Tcancelprobe& cancelled = {});
