// The parts that the principal components windows share (the PCA of the selected block, and the
// landmark and outline PCAs): iterative imputation of missing cells by a low-rank reconstruction,
// the bootstrap of the percentages of variance (and of the loadings) with the matching of each
// replicate's axes to those of the analysis, and the correlation of two eigenvectors that the
// matching uses. Plain computation: messages go through nlmessage, pending events through the
// caller's progress function.
//
// Matrices and vectors are used from index 1; a data matrix is (M + 1) x (N + 1), missing cells
// 2147483647. Eigenvector matrices hold the eigenvector of component c in column c, rows 1..N.
#pragma once

#include <cstdint>
#include <functional>

#include "numlib/types.h"

namespace pca {

// The Pearson correlation of column a of p with column b of q over rows 1..n:
// ((n Σxy - Σx Σy) / (n (n - 1))) / (s_x s_y), s the standard deviations with divisor n - 1.
// When either column has no spread the result is 0 and "Zero variance" is shown; the second form
// shows nothing and sets zerovariance instead.
double corrvec(const TarrayDD& p, const TarrayDD& q, int n, int a, int b);
double corrvec(const TarrayDD& p, const TarrayDD& q, int n, int a, int b, bool& zerovariance);

// Fills the missing cells of a[1..M][1..N] in place by an iterative rank-2 reconstruction:
// the columns are centred on the means of their present values (and, with correlation, divided by
// their standard deviations), missing cells start at 0; then, at most 101 times, the two largest
// singular values w_1, w_2 of the standardised matrix with their vectors give each missing cell
// u_1 w_1 v_1 + u_2 w_2 v_2, the matrix goes back to the units of the data, and the run ends when the
// root of the summed squared change of the missing cells falls below 1e-4; otherwise the columns
// are standardised again over all their cells. On return a is in the units of the data.
// A column without spread (correlation only, also one with fewer than two present values) shows
// "Zero variance in column" and ends the run: a unchanged in the first pass, in the units of the
// data later. A failed decomposition shows svdcmp's message, sets err = 1 and returns with a
// standardised. Every column needs a present value (the caller checks).
void iterate_missing(TarrayDD& a, int M, int N, bool correlation, int& err);

struct Tbootstrapoptions {
    // Pending events run (progress) at every replicate whose number is a multiple of this.
    int eventinterval = 100;
    // Each replicate's columns are divided by their root mean square (divisor k - 1).
    bool correlation = false;
    // Signs matched to the analysis and 95 % limits of the loadings of components 1..numcomp.
    bool loadings = false;
};

struct Tbootstraplimits {
    TarrayD booteiglo, booteighi;    // [1..numcomp], percentages of variance
    TarrayDD bootloadlo, bootloadhi; // [1..N][1..numcomp], with loadings only
};

// Lets pending events run with the bar at percent (0..100); false when the window went away, which
// ends the bootstrap at once without touching anything.
using Tbootstrapprogress = std::function<bool(int percent)>;

// The bytes the bootstrap stores for its limits: bootn x numcomp percentages, and with loadings
// bootn x N x numcomp loadings.
double bootstrapstore(int bootn, int N, int numcomp, bool loadings);
// The largest store the bootstrap accepts (2 GiB).
inline constexpr double maxbootstrapstore = 2147483648.0;

// The bootstrap: bootn replicates of M rows drawn with replacement from arr_bootfrom[1..M][1..N]
// (row k + 1 for k = platformrandomint(M), in row order), each centred on the means of its present
// cells (a missing cell, left by pairwise deletion, then counts as 0; with correlation scaled),
// decomposed (eigenvalues w^2 / (M - 1), descending), its axes matched greedily to the columns of V
// (for k = 1..min(nv, numcomp) the l in k..nv with the largest |corrvec|, the first of equal
// values; later steps could exchange no column up to numcomp), with loadings its signs matched
// (column l negated when its corrvec with column l of V is negative), and its percentages
// 100 t[c] / Σ_{p <= numcomp} |t[p]| stored.
// The limits are the order statistics trunc(0.025 bootn) + 1 and max(1, trunc(0.975 bootn)) of each
// component's percentages (and loadings), the values sorting would place there.
// Returns true when the limits were computed. Ends early, with a message and false, on a constant
// column in a correlation replicate ("Zero variance in column in bootstrap replicate"), a failed
// decomposition (svdcmp's message), a replicate of zero total variance ("Total variance is zero in
// bootstrap replicate"), a store above maxbootstrapstore (before any replicate), and silently when
// progress gives false. "Zero variance" from the axis matching is shown at most once per bootstrap.
bool bootstrap(const TarrayDD& arr_bootfrom, int M, int N, const TarrayDD& V, int nv, int numcomp, int bootn,
               const Tbootstrapoptions& options, Tbootstraplimits& limits, const Tbootstrapprogress& progress);

} // namespace pca
