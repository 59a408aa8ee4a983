// Redundancy analysis: the centred responses regressed on the centred explanatory variables; the
// fitted values give the canonical axes and the residuals the residual axes, both by singular
// value decomposition; mystery rows (no explanatory values) are placed on the canonical axes
// afterwards. The overall test of the regression permutes the rows of the responses 999 times.
//
// Plain computation: messages go through nlmessage, pending events through the caller's progress
// function. Matrices and vectors are used from index 1.
#pragma once

#include "analyses/ordination/constrained.h"
#include "numlib/types.h"

namespace rda {

inline constexpr int permutations = 999;

struct Trdaresult {
    constrained::Tcounts counts;
    int numaxes = 0; // min(P, M, N - 1) canonical axes reported
    int numnon = 0;  // min(P, N - 1) residual axes reported
    TarrayDD X, Y;   // N x M and N x P, imputed and centred
    TarrayDD Ymyst;  // Nmyst x P, imputed, minus the column means of Y
    // Eigenvalues below 1e-12 of the largest of d and dnon are rounding: they are 0 and their
    // singular vectors (columns of U, Unon) 0, so that the scores of such an empty axis are 0.
    TarrayDD U;        // P x P right singular vectors of the fitted values
    TarrayD d;         // [1..P] canonical eigenvalues s² / (N - 1), descending
    TarrayDD Unon;     // P x P right singular vectors of the residuals
    TarrayD dnon;      // [1..P] residual eigenvalues, descending
    TarrayDD F, Z;     // N x P site scores Y·U and fitted site scores Ŷ·U
    TarrayDD Fmyst;    // Nmyst x P
    TarrayDD Fnon;     // N x P residual site scores R·Unon
    TarrayD corr;      // [1..numaxes] correlation of F and Z; NaN for an axis without spread
    TarrayDD Rxz;      // M x numaxes correlations of X with Z; 0 for an empty axis
    double sumeig = 0; // sum of all P canonical and P residual eigenvalues
    // Responses without variance: the largest eigenvalue is below the variance of values 1e-12 of
    // the largest absolute response; every eigenvalue is then 0 and R², R²adj, Fstat and p are NaN.
    bool empty = false;
    // The overall test. With N <= M + 1 the adjusted R², Fstat and the p value are NaN and no
    // permutation is run.
    double R2 = 0, R2adj = 0, Fstat = 0, p = 0;
};

enum class Tstatus { done, failed, stopped };

// The whole computation on X (N x M), Y (N x P) and Ym (Nmyst x P), already imputed, with the
// permutation test (progress(trunc(100 r / 999)) at every r that is a multiple of 100; the rows of
// a working copy of Y swapped by constrained::shufflerows, not restored between permutations).
// failed after gaussj's or svdcmp's message; stopped when progress gave false.
Tstatus rdacompute(const constrained::Tcounts& counts, TarrayDD X, TarrayDD Y, TarrayDD Ym, Trdaresult& r,
                   const constrained::Tprogress& progress);

// Response j on canonical axis k (1..numaxes) or residual axis numaxes + k: U (Unon), times the
// root of the eigenvalue with scaling type 2.
double responsescore(const Trdaresult& r, int j, int column, bool scaling2);
// Site i (active rows 1..N, mystery rows N + 1.. on the canonical axes only) on column: F, Z with
// fitted, Fmyst, Fnon; divided by the root of the eigenvalue with scaling type 2 (0 where it is 0).
double sitescore(const Trdaresult& r, int i, int column, bool scaling2, bool fitted);
// Explanatory variable a on canonical axis k: Rxz, times sqrt(d[k] / sumeig) with scaling type 1 (0
// for an empty axis).
double explanatoryscore(const Trdaresult& r, int a, int k, bool scaling2);

} // namespace rda
