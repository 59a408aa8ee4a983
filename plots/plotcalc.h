// The numbers behind the Plot menu's windows, without widgets: series preparation, percentiles,
// the normal probability fit, histogram counts with exact binomial limits, violin densities,
// stacked heights and pie slices. Arrays are used from index 1; MISSING marks a missing value.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "numlib/types.h"

// Log Y (log10 of a positive value, 0 for any other present value), then the 3-point moving
// average (the neighbours of the first and last value are themselves; a missing neighbour is
// replaced by the value itself), in place on y[1..n]. Missing values stay missing.
void prepareseries(TarrayD& y, bool logy, bool average);

// The 1st to 100th percentile, P[1..100], of the n values v[1..n] sorted ascending. By
// interpolation between order statistics at p = f(n + 1)/100, or by the order statistic at p
// rounded halves to even; never below v[1] nor above v[n]. No values give 0 everywhere.
TarrayD percentiles(const TarrayD& v, int n, bool interpolate);

// A normal probability plot of the present values of a column.
struct Tnormprob {
    int n = 0;
    TarrayD x, y;                           // 1..n: the order-statistic medians and the sorted values
    bool zerox = false;                     // x has no spread (the fit is refused)
    bool zeroy = false;                     // y has no spread (the fit is refused)
    bool fitted = false;                    // n > 1 and both spreads positive
    double slope = 0, intercept = 0, r = 0; // the line sd(y)/sd(x) through the means; the correlation
};
Tnormprob normprob(const TarrayD& values);

// The bin (1..bins) of v in bins equal bins from start to end, end itself in the last bin; 0 for a
// value outside the range and when start = end. The bars of the histogram count the same way.
int binindex(double v, int bins, double start, double end);
// Counts of the present values in each bin, c[1..bins].
std::vector<int32_t> histogramcounts(const TarrayD& values, int bins, double start, double end);
// Exact (Clopper-Pearson) 95 % limits of the proportion c/N, times N.
void binomiallimits(int32_t c, int32_t N, double& lo, double& hi);

// A violin: the Gaussian kernel density of the values with bandwidth h at 200 heights y[1..200]
// from the smallest to the largest value, scaled so that the widest half-width d is 0.4. Not
// drawn when h = 0 or there is no value.
struct Tviolin {
    bool drawn = false;
    TarrayD y, d;
};
Tviolin violindensity(const TarrayD& values, double h);

// Stacked heights of a block arr[1..rows][1..cols]: the values, or with percentages each row
// scaled to 100 by its total (a total of 0 counts as 1). Missing values stay missing.
TarrayDD stackheights(const TarrayDD& arr, int rows, int cols, bool percentages);
// Cumulative tops c[s][0..cols] of the stacked areas (a missing value adds 0).
TarrayDD stacktops(const TarrayDD& heights, int rows, int cols);

// The slices of a pie of the values v[1..n], clockwise from the top: slice of row q from angle a1
// to a2 (degrees), with its middle direction mid in radians within 0 .. 2 pi. Missing values add
// no slice; a sum of 0 or less gives none.
struct Tslice {
    int row;
    double a1, a2, mid;
};
std::vector<Tslice> pieslices(const TarrayD& v, int n);

// The box plot's jitter: a uniform generator of the window's own, reseeded before each drawing so
// that a redraw repeats the same positions; it never touches the program's shared generators.
class Tjitter {
public:
    void reseed(uint32_t seed) { engine.seed(seed); }
    // Uniform in [0, 1).
    double next() {
        return static_cast<double>(engine() - engine.min()) / (static_cast<double>(engine.max()) - engine.min() + 1.0);
    }

private:
    std::minstd_rand engine{100};
};

// The three van Krevelen field lines ("III", "II", "I"): their points x[1..], y[1..] and where
// their names are written.
struct Tfieldline {
    const char* name;
    TarrayD x, y;
    double textx, texty;
};
std::vector<Tfieldline> vankrevelenlines();
