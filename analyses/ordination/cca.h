// Canonical correspondence analysis: the species counts of the sites (rows) ordinated under the
// constraint of environmental variables, by weighted regression of the chi-square contributions
// on the weight-standardised environmental values and an eigenanalysis of the cross-products of
// the fitted values; mystery rows (no environmental values) are placed on the axes afterwards
// against the margins of the combined table. The permutation test shuffles the rows of the
// environmental matrix against the species data.
//
// Plain computation: messages go through nlmessage, pending events through the caller's progress
// function. Matrices and vectors are used from index 1; f_i, f_j, f are the row totals, species
// totals and grand total of the active rows and p_i = f_i / f the weight of row i.
#pragma once

#include "analyses/ordination/constrained.h"
#include "numlib/types.h"

namespace cca {

struct Tccaresult {
    constrained::Tcounts counts;
    int numaxes = 0; // min(P - 1, M, N - 1)
    TarrayDD X;      // N x M environmental values after imputation, not standardised
    TarrayD fi, fj;  // row totals [1..N], species totals [1..P]
    double fpp = 0;  // grand total
    TarrayD fimyst;  // mystery row totals [1..Nmyst]
    TarrayD fjmyst;  // species totals over active and mystery rows (only with Nmyst > 0)
    double fppmyst = 0;
    TarrayDD Qb;     // N x P chi-square contributions
    TarrayDD Qbmyst; // Nmyst x P, against the combined margins
    // [1..P] descending; negatives and those of rounding (below 1e-12 of the first; all when the first
    // is below 1e-12) set to 0.
    TarrayD lambda;
    TarrayDD U;    // P x P, column k belongs to lambda[k]
    TarrayDD Vhat; // N x P site scores (the scaling type 2 form)
    TarrayDD Vhatmyst;
    TarrayDD Cor; // M x numaxes correlations of the standardised variables with the site scores
};

enum class Tstatus { done, failed, stopped };

// The whole computation on X (N x M), Y (N x P) and Ym (Nmyst x P), already imputed. Progress
// 5, 10, 15, 35, 40, 45, 50, 70, 75, 80, 85 and 100 is reported as the steps end. Errors (each
// shown through nlmessage, the computation then fails): a negative count ("Count data must not be
// negative", before any square root is taken), a zero row total ("Zero row total for row " and the
// row's name from rownames, active rows first), a zero species total ("Zero column total for
// column " and the quoted name), a constant environmental variable ("Zero standard deviation in
// envir. variable " and its number), a failed decomposition ("SVD failed" after svdcmp's message)
// and a site-score axis without spread within the first numaxes, as an eigenvalue of 0 (rounding
// included) gives ("Zero standard deviation in site scores, axis " and its number).
Tstatus ccacompute(const constrained::Tcounts& counts, TarrayDD X, const TarrayDD& Y, const TarrayDD& Ym,
                   const TStringList& rownames, const TStringList& speciesnames, Tccaresult& r,
                   const constrained::Tprogress& progress);

// Work space of the permutation test, kept between permutations so that none allocates.
struct Tccawork {
    TarrayDD Xs, Z, A, Av, Ainv, E, B, G, Gv, K, Kv, S, Sv;
    TarrayD w, m, s, colsum, lam;
};

// The constrained eigenvalues of steps 8 to 15 of the computation with J (N x M) in place of X,
// the weights and Qb of r: lam[1..count] descending, negatives set to 0. The full route forms the
// P x P cross-products of the fitted values and decomposes them (symmetriceigen; count = P); the small
// route forms the same cross-products as Bᵀ·G·B with G = Zᵀ·C·Z (Z = D^½·Xs, C the centring on plain
// means) and decomposes the M x M matrix R·B·Bᵀ·Rᵀ with G = RᵀR, whose eigenvalues are the non-zero
// ones of the P x P problem (count = M; the first numaxes agree). False after "SVD failed" (or a
// zero standard deviation, which a permutation of a non-constant column cannot give).
bool ccaeigenvalues(const Tccaresult& r, const TarrayDD& J, bool small, Tccawork& work, int& count);

struct Tccapermutation {
    TarrayD pvec; // [1..numaxes]
    double trace = 0, tracep = 0;
};

// The permutation test of the eigenvalues 1..numaxes and of their sum with n permutations of a
// working copy of X (not restored between permutations), each by constrained::shufflerows; the
// eigenvalues of each permutation come from the small route. progress(trunc(100 r / n)) at every r
// that is a multiple of 100. failed after "SVD failed"; stopped when progress gave false.
Tstatus ccapermutation(const Tccaresult& r, int n, Tccapermutation& result, const constrained::Tprogress& progress);

// Species score of species j on axis k (U[j][k] / sqrt(f_j / f), times sqrt(lambda[k]) with scaling
// type 2); site score of row i (active rows 1..N, then mystery rows N + 1..N + Nmyst) on axis k
// (Vhat, times sqrt(lambda[k]) with scaling type 1).
double speciesscore(const Tccaresult& r, int j, int k, bool scaling2);
double sitescore(const Tccaresult& r, int i, int k, bool scaling2);

} // namespace cca
