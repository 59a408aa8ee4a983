// The spectrum of a sequence of event times: for 500 trial periods between the mean interval and a
// third of the span, the mean resultant length R of the events' phases on the circle of that
// period and their mean phase, with a 95% level of R from 1000 simulated sequences of a gamma
// renewal process (shape 1, 2 or 3) with the same number of events and span.
//
// Random numbers: for each simulation in turn, N draws in event order — ran1·T (shape 1) or the
// N - 1 gaps gamdev(k) (shape 2 or 3) — from the library generator.
#pragma once

#include <functional>

#include "numlib/tests.h"
#include "numlib/types.h"

constexpr int pointspectrum_periods = 500;
constexpr int pointspectrum_simulations = 1000;

// R and the mean phase angle φ of the times u[1..N] on the circle of period P within the span T,
// the phase of u measured from origin; with wrap, the phases below where the last unfinished cycle
// ends weigh M/(M + 1) (M whole cycles in the span). Phases within 1e-9 cycles (relative to the
// cycles counted) of a whole cycle count as 0, a span that close to whole periods as M = that whole
// number with nothing below, and an event that close to the end of the span (the last one) as not
// below it: rounding, which depends on the origin and unit of the times, decides no weight.
void eventstatistic(const TarrayD& u, int N, double origin, double T, double P, bool wrap, double& R, double& phi);

struct Tpointspectrum {
    // Entries 1..500: the trial period, R, the 95% level of R and the mean phase as a time.
    TarrayD periodvec, Rvec, sigvec, phasevec;
};

// The spectrum of the ascending times vec[1..N] (N >= 4, not all equal) for the gamma shape k.
// progress(i) is called before simulation i when i is a multiple of 50. Returns false when
// cancelled (r then incomplete). The simulations are drawn one after the other; the periods of a
// run of drawn simulations are evaluated in parallel.
bool compute2(const TarrayD& vec, int N, int k, bool wrap, Tpointspectrum& r, const std::function<void(int)>& progress,
              const Tcancelprobe& cancelled);
