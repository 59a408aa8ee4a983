// The ten curve models of the nonlinear fit: value functions, start values from a linearising
// transform and a straight-line fit, refinement by Levenberg–Marquardt (numlib/levenberg.h), the
// Akaike value and the pairs bootstrap of the parameters and of the curve. Vectors are 1-based.
//
// Model codes: 0 Linear, 1 Quadratic, 2 Power, 3 Exponential, 4 von Bertalanffy, 5 Michaelis,
// 6 Logistic, 7 Gompertz, 8 Gaussian, 9 Hill. "Zero constant" (zero) drops the constant of Linear,
// Quadratic, Power and Exponential and has no effect on the other models.
//
// Random draws of the bootstrap: for each replicate (also one drawn again), N draws of
// platformrandomint(N) in pair order.
#pragma once

#include <functional>
#include <string>

#include "numlib/types.h"

struct Tnlmodelinfo {
    const char* caption;
    const char* description;
    int k;     // parameters counted by the Akaike value
    int kzero; // the same with "Zero constant"
};
constexpr int nlmodelcount = 10;
extern const Tnlmodelinfo nlmodels[nlmodelcount];

struct Tnlparams {
    double a = 0, b = 0, c = 0, d = 0;
};

// The ranges of the full data that the start values use.
struct Tnlranges {
    double minx = 0, maxx = 0, miny = 0, maxy = 0;
};
Tnlranges nlranges(const TarrayD& x, const TarrayD& y, int N);

// The model value at x; Michaelis gives the missing value where x + b = 0, a code outside 0..9 gives 0.
double funcs(int code, double a, double b, double c, double d, double x, bool zero);
inline double funcs(int code, const Tnlparams& p, double x, bool zero) {
    return funcs(code, p.a, p.b, p.c, p.d, x, zero);
}
// Basis of the quadratic model: basis[1] = 1 (0 with zero), basis[2] = x, basis[3] = x².
void quadfunc(long double x, TarrayE& basis, bool zero);

// Outcome of one fit.
struct Tnlfitresult {
    int err = 0;            // a straight-line fit without spread or a failed decomposition (no message)
    std::string message;    // a refusal or a failed refinement, to show; empty otherwise
    bool calllimit = false; // the refinement stopped at its call limit before converging
    Tnlparams p;
    bool ok() const { return err == 0 && message.empty(); }
};

// The fit of the window: data checks, start values, closed form (codes 0, 1) or refinement.
Tnlfitresult nonlinearfit(int code, const TarrayD& x, const TarrayD& y, int N, bool zero, const Tnlranges& r);

// 2k + RSS + 2k(k + 1)/(N - k - 1); defined is false when N - k - 1 <= 0.
double nlakaike(int code, const Tnlparams& p, const TarrayD& x, const TarrayD& y, int N, bool zero, bool& defined);

constexpr int nlreplicates = 1999;
constexpr int nlmaxdraws = 9999;
constexpr int nlcurvepoints = 200;

struct Tnlbootresult {
    bool failed = false; // more than 9999 draws for the 1999 usable replicates
    int draws = 0;
    Tnlparams lo, hi;       // 50th and 1950th of the sorted replicate values
    TarrayD curvex;         // 1..200, minx to maxx
    TarrayD conflo, confhi; // 1..200, the percentile band of the curve
};
// The basic bootstrap interval (2p - hi, 2p - lo) of an estimate p.
inline double nlintervallo(double p, double hi) { return 2 * p - hi; }
inline double nlintervalhi(double p, double lo) { return 2 * p - lo; }

// 1999 resamples of the N pairs, each fitted like the full data; progress(percent) runs every 200
// replicates (it may let pending events run).
Tnlbootresult nlbootstrap(int code, const TarrayD& x, const TarrayD& y, int N, bool zero, const Tnlranges& r,
                          const Tnlparams& fitted, const std::function<void(int)>& progress = {});
