// Paired-sample tests: the paired t test with its exact sign-flipping test, the sign test and the
// Wilcoxon signed-rank test (ranktests.h), on pairs matched by grid row. Pure computation.
#pragma once

#include "numlib/tests.h"
#include "numlib/records.h"
#include "numlib/types.h"

// The paired tests run their exact tests up to this many pairs (t test) or non-zero differences
// (Wilcoxon test), and the Wilcoxon Monte Carlo test draws this many sign patterns.
inline constexpr int maxexactpairs = 22;
inline constexpr int signedrankpatterns = 99999;

// The pairs of two columns: the grid rows where both hold a value, in row order. vec1, vec2 and
// vec (= vec1 - vec2) are filled from index 1 and returned with their count. A column without
// values ("String") gives no pairs.
int pairbyrow(const Tcolumn& col1, const Tcolumn& col2, TarrayD& vec1, TarrayD& vec2, TarrayD& vec);

struct Tpairedt {
    double mean1 = 0, mean2 = 0, median1 = 0, median2 = 0;
    bool zerovariance = false;  // the differences are essentially constant: nothing below is set
    double dbar = 0;            // mean difference
    double t = 0, p = 1, h = 0; // t, its two-tailed p, the half-width of the 95% interval
    bool exact = false;         // N <= maxexactpairs
    double pexact = 1;          // share of the 2^N sign patterns whose |mean| >= |dbar|
};
Tpairedt pairedttest(const TarrayD& vec1, const TarrayD& vec2, const TarrayD& vec, int N,
                     const Tcancelprobe& cancel = {});
