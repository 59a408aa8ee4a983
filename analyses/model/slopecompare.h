// Comparison of the slopes of several fitted x-y pairs: a common reduced-major-axis or major-axis
// slope by maximum likelihood with its likelihood-ratio test, or the F test of equal slopes of
// the analysis of covariance for least-squares lines with an intercept. Pure computation.
#pragma once

#include <vector>

#include "analyses/model/linmod.h"

namespace linmod {

// One fitted pair: n, the variances vx, vy and covariance c (divisor n - 1; uncentred through the
// origin), and the raw sums.
struct Tslopepair {
    int n = 0;
    double vx = 0, vy = 0, c = 0;
    double sumx = 0, sumy = 0, sumxx = 0, sumyy = 0, sumxy = 0;
};

enum class Tslopekind {
    onlyone,     // fewer than two pairs given
    olszero,     // not made: least squares through the origin
    robust,      // not made: robust lines
    prais,       // not made: Prais-Winsten lines
    common,      // common slope (RMA, MA)
    ftest,       // F test (least squares)
    unavailable, // fewer than two fitted pairs, a pair of two points, or an undefined statistic
};

struct Tslopecomparison {
    Tslopekind kind = Tslopekind::onlyone;
    double b0 = 0, b = 0; // initial and maximum-likelihood common slope
    bool converged = false;
    double chi2 = 0, p = 0; // common slope test; F test: p
    double F = 0;
};

// numreg = pairs given; pairs = the fitted ones (in pair order).
Tslopecomparison compareslopes(Tlinmethod method, bool zero, int numreg, const std::vector<Tslopepair>& pairs);

} // namespace linmod
