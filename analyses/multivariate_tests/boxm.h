// Box's M test for equal variance-covariance matrices of several groups, with Box's F
// approximation and a Monte Carlo test that permutes the group labels. Pure computation; the
// window formats it. Matrices and vectors are used from index 1.
//
// Random numbers: each relabelling shuffles a copy of the labels further by Fisher-Yates from the
// last row down to row 2 (index = trunc(j·u) + 1, u from ran1), so a run draws (N - 1) ran1 values
// per relabelling, in order; a redrawn relabelling draws its own. Every determinant first lets
// pending events run (nlkeepalive), up to k + 1 times per relabelling.
#pragma once

#include <string>

#include "numlib/types.h"

struct Tboxmresult {
    // Why the test stopped without a result ("Singular covariance matrix" or "Non-positive
    // determinant of pooled covariance matrix"); empty when M, F and p were computed. A group or
    // pooled matrix counts as singular when it has a zero row or when a pivot falls below the
    // relative tolerance singularpivot (numlib/linalg.h), as a group of no more rows than columns
    // always does.
    std::string error;
    double M = 0, F = 0, df1 = 0, df2 = 0, p = 0;
    bool pvalid = false; // F > 0; otherwise the approximation gives no p
    // The Monte Carlo test ran through all replicates; otherwise mcerror may name the message of
    // the relabelling that ended it.
    bool montecarlo = false;
    std::string mcerror;
    int count = 0;         // replicates with M* >= M
    double pmc = 0;        // (count + 1)/(replicates + 1)
    long long redrawn = 0; // relabellings drawn again because their matrices were singular
};

// A relabelling of the rows whose group or pooled matrix is singular gives no M*: it is drawn again.
// The Monte Carlo test gives up (montecarlo false) when it has drawn this many relabellings per
// replicate in all, without completing its replicates.
inline constexpr int MAXDRAWSPERREPLICATE = 10;

// The refusal of the selection x[1..N][1..P] with group numbers group[1..N] of k groups, or "".
std::string boxmcheck(const TarrayDD& x, int N, int P, const TarrayI& group, int k);

// Box's M test on an accepted selection, with nperm Monte Carlo replicates (redrawn relabellings not
// counted).
Tboxmresult boxm(const TarrayDD& x, int N, int P, const TarrayI& group, int k, int nperm);

// Determinant of a[1..P][1..P] by Crout's LU decomposition with implicit partial pivoting
// (a is overwritten). Lets pending events run first. A row without a non-zero entry sets error
// and gives 0.
double det(TarrayDD& a, int P, bool& error);

// Upper tail of the F distribution with df1 and df2 degrees of freedom at F; 0 for F <= 0.
double cumf(double F, double df1, double df2);
