// Least trimmed squares straight line (y on x, with or without an intercept) by the FAST-LTS
// search: elemental starting lines, concentration steps (C-steps) towards the h cases with the
// smallest absolute residuals, the univariate LTS location as intercept adjustment, and up to
// three stages on subsamples for large n. Pure computation, no window state.
//
// Data are used from index 1 (xdata[1..n], ydata[1..n], complete pairs only). The coverage is
// h = (n + p + 1) div 2 with p = 1 through the origin, 2 with an intercept.
//
// Random draws: every random case number and subsample comes from the platform generator
// (platformrandom, numlib/random.h) as Trunc(u N) + 1; the generator is not reseeded here. With an
// intercept and n <= 50, or through the origin and n <= 500, every elemental subset is tried and
// the result does not depend on the generator.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "numlib/types.h"

enum class Tltsstatus {
    ok,
    nospread, // x or y without spread (scale <= 1e-6 after the fallback)
    toofew,   // 2p >= n
    nofit     // no start gave a line (every subset met was singular)
};

// The line y = slope x + interc; interc is 0 through the origin. slope and interc are written
// only when the status is ok.
Tltsstatus ltsfit(const TarrayD& xdata, const TarrayD& ydata, int n, bool zeroInter, double& slope, double& interc);

// The same with the refusal as an error flag: ltserr is cleared on entry and set on failure; unless
// quiet, too few rows show "The number of rows must be at least 5" through nlmessage. No other
// failure shows a message.
void fastlts(const TarrayD& xdata, const TarrayD& ydata, int n, double& slope, double& interc, bool& ltserr,
             bool zeroInter, bool quiet);

// How the search divides a sample of n observations with p coefficients.
struct Tltsplan {
    bool partitioned = false;
    bool enumerate = false;        // unpartitioned: every elemental subset once (else random starts)
    int starts = 0;                // stage-1 starts (all subsets, 500, or 500 div groups per group)
    int groups = 0;                // partitioned: number of groups (2..5)
    std::array<int, 6> sizes = {}; // group sizes, from index 1
    int merged = 0;                // size of the merged subsample (n, or 1500 above 1499)
};
Tltsplan ltsplan(int n, int p);

// The subsample of a partitioned search: m distinct observation numbers out of 1..n drawn without
// replacement, group by group (sizes[1..groups]), from the platform generator. obs[1..m] ascending,
// group[j] the group of obs[j].
void ltsdraw(int n, int groups, const std::array<int, 6>& sizes, TarrayI& obs, TarrayI& group);

// The LTS objective of a line on data units: the sum of the h smallest squared residuals.
double ltsobjective(const TarrayD& xdata, const TarrayD& ydata, int n, double slope, double interc, int h);

// Sorts v[1..n] ascending (as std::sort, -0 before +0): a quicksort with a branch-free partition
// below 2000 values, a radix sort on the bit patterns above; keys and buffer are work space.
void ltssort(TarrayD& v, int n, std::vector<uint64_t>& keys, std::vector<uint64_t>& buffer);

// The binomial coefficient C(n, k) as the search counts its subsets: the product of
// (n - i + 1)/(k - i + 1) for i = 1..k, plus 0.5, truncated.
int64_t ltsncomb(int k, int n);
