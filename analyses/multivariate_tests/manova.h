// One-way MANOVA: Wilks' lambda and the Pillai trace with their F tests, and the pairwise
// Hotelling tests on the pooled within-group covariance matrix. Pure computation; the window
// formats it. Matrices and vectors are used from index 1.
#pragma once

#include <string>
#include <vector>

#include "numlib/types.h"

// What one selection fixes: the group means, the eigenvalues of W^-1 B and the inverse of the
// pooled within-group covariance matrix.
struct Tmanovasetup {
    int N = 0, P = 0, G = 0;
    TarrayI groupsize;   // n_g, 1..G
    TarrayDD Gmeans;     // [g][j]: mean of variable j in group g
    TarrayD eval;        // eigenvalues of W^-1/2 B W^-1/2, descending, negative ones set to 0
    TarrayDD evec;       // their eigenvectors (columns)
    TarrayDD covWbak;    // inverse of the pooled within-group covariance matrix
    bool failed = false; // no positive eigenvalue: "MANOVA failed"
    // The pooled within-group covariance matrix is singular: gaussj refused it, or a pivot fell
    // below the relative tolerance singularpivot (numlib/linalg.h). No test can then be computed.
    bool singular = false;
};

// Checks the selection x[1..N][1..P] with group numbers group[1..N] of G groups and computes the
// setup. Returns the refusal text ("" when accepted); on a refusal nothing is computed.
// Rows with a missing value are refused ("Missing values not supported").
std::string manovasetup(const TarrayDD& x, int N, int P, const TarrayI& group, int G, Tmanovasetup& setup);

// Squared Mahalanobis distance between the means of groups i and j under covinv, and Hotelling's
// T² = n_i n_j D²/(n_i + n_j).
void hotelling(const TarrayDD& Gmeans, int i, int j, const TarrayDD& covinv, int ni, int nj, int P, double& D2,
               double& T2);
// p value of the pairwise test with dimension p (variables minus constraints).
double hotelling_p(int ni, int nj, int p, double D2);

struct Tmanovaresult {
    bool singular = false; // the setup's pooled covariance matrix is singular: no lambda, V, F or p
    double lambda = 0, df1 = 0, df2 = 0, F = 0, pW = 0;
    bool wilksvalid = false;  // F > 0: F and pW are shown, otherwise "error"
    bool toofewcases = false; // df2 < 1: "Too many variables compared with cases"
    double pillai = 0, df1p = 0, df2p = 0, Fp = 0, pV = 0;
    bool pillaibig = false;                    // V/s' >= 1: F shown as "Big", p = 0
    bool pillaivalid = true;                   // false when df2' = 0 leaves no error degrees of freedom
    TarrayDD hotparr;                          // [i][j] pairwise p, -1 for a failed pair, diagonal 0
    TarrayDD d2arr;                            // [i][j] pairwise D², -1 for a failed pair
    std::vector<std::vector<bool>> seqbonfsig; // significant by sequential Bonferroni
};

// The tests with c constraints (0 <= c < P).
Tmanovaresult manovatests(const Tmanovasetup& setup, int c);
