// Tests of multivariate normality: Mardia's skewness (plain and small-sample corrected) and
// kurtosis, and the Doornik-Hansen omnibus test. Pure computation; the window formats it.
// Matrices and vectors are used from index 1; rows are cases.
#pragma once

#include <string>
#include <vector>

#include "numlib/types.h"

struct Tmultinormresult {
    // The refusal that stopped the tests (no result); empty when they were computed.
    std::string error;
    // Messages of a computation that still gives results, in order ("Omnibus test failed",
    // "Ill-conditioned data, p for skewness may be inaccurate").
    std::vector<std::string> messages;
    double b1p = 0, A = 0, df = 0, pA = 0; // skewness
    double Ac = 0, pAc = 0;                // small-sample corrected skewness
    double b2p = 0, z = 0, pz = 0;         // kurtosis
    bool omnibus = false;                  // the Doornik-Hansen statistic was computed
    double Ep = 0, pEp = 0;
};

// The refusal of the selection x[1..n][1..p], or "".
std::string multinormcheck(const TarrayDD& x, int n, int p);

// The tests. With group (group numbers 1..G, or the missing group number) each group is first
// centred on its own means and rows without a group become rows of zeros; nullptr centres the
// data as a whole only.
Tmultinormresult multinormtests(const TarrayDD& x, int n, int p, const TarrayI* group, int G);

// Covariance matrix Σ_k x_ki x_kj/(n - 1) of the centred x[1..n][1..p] into S (sized here).
void covar(const TarrayDD& x, int n, int p, TarrayDD& S);

// The Doornik-Hansen transformation constants for n rows: ω² and, for skewness √b1 and b1,
// z1; and z2 from b1 and b2. Exposed for tests; false when ω² <= 1 or α <= 0.
bool doornikhansen(double n, double sqrtb1, double b2, double& z1, double& z2, double& omega2);
