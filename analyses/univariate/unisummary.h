// Summary statistics of one sample and their bootstrap confidence limits (simple, percentile and
// bias-corrected accelerated). Pure computation: the window formats the results.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "numlib/types.h"

// Rows of the summary table, from 1.
enum Tunirow {
    urN = 1,
    urMin,
    urMax,
    urSum,
    urMean,
    urStderr,
    urVariance,
    urStdev,
    urMedian,
    urP25,
    urP75,
    urSkewness,
    urKurtosis,
    urGeomean,
    urCoeffvar,
    URROWS = urCoeffvar
};

// The value of each row, indexed by Tunirow (index 0 unused).
using Tunistats = std::array<double, URROWS + 1>;

enum class Tbootmethod { Simple = 0, Percentile = 1, BCa = 2 };

// The fifteen statistics of the ascending sample x[1..n], n >= 1.
Tunistats unistatistics(const TarrayD& x);

// Acceleration constant of the BCa method from the jackknife values v[1..n] of one statistic.
double bcavalue(const TarrayD& values);

// The leave-one-out values of the ten bootstrapped statistics (mean, standard deviation, variance,
// median, 25th and 75th percentiles, skewness, kurtosis, geometric mean, coefficient of variation,
// in this order) of the ascending x[1..n] with lnx[i] = ln x[i] (-infinity where x[i] <= 0):
// jack[s][j] is statistic s of the sample without x[j]. Samples of 64 values or more take running
// sums, equal to a recomputation up to rounding; n < 2 leaves every value 0.
void jackknifestats(const TarrayD& x, const std::vector<double>& lnx, std::vector<TarrayD>& jack);

// The positions of the 2.5% and 97.5% limits among B sorted replicates, before they are kept
// within 1..B: floor(0.025 (B + 1)) and floor(0.975 (B + 1)) taken in extended precision.
void bootpositions(int B, int& lo, int& hi);

// Lower and upper limits of rows urSum to urCoeffvar (the other entries are NaN).
struct Tbootlimits {
    Tunistats lower, upper;
};

// Called every 1000 replicates with the percentage done; returning false abandons the run.
using Tbootprogress = std::function<bool(int percent)>;

// Draws B >= 1 resamples of the ascending sample x[1..n] (n >= 1) with ran1 and returns the
// limits of the chosen method. Returns false, with limits undefined, when progress stopped the run.
bool bootstraplimits(const TarrayD& x, int B, Tbootmethod method, Tbootlimits& limits,
                     const Tbootprogress& progress = {});
