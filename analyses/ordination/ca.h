// Correspondence analysis of a table of non-negative values: the singular value decomposition of
// its standardised residuals (of the transpose when it has fewer rows than columns), with the row
// and column scores in principal and standard coordinates. Plain computation: the window shows the
// messages it returns and formats the results.
//
// Matrices and vectors are used from index 1.
#pragma once

#include <string>

#include "numlib/types.h"

namespace ca {

// The margins of a[1..M][1..N]: the total T and the row masses r (a negative entry, an all-zero
// table or an all-zero row give their message, checked in that order; the rows in order). Empty
// when the table can be analysed so far.
std::string rowmasses(const TarrayDD& a, int M, int N, double& T, TarrayD& r);
// The column masses c; "Matrix contains all-zero columns" for a column summing to 0.
std::string columnmasses(const TarrayDD& a, int M, int N, double T, TarrayD& c);

struct Tcaresult {
    int M = 0, N = 0;
    int it = 0;         // min(M, N); it - 1 non-trivial axes
    TarrayD Dalpha;     // [1..min(M, N)] singular values, descending
    TarrayDD F, G;      // principal coordinates of rows [1..M] and columns [1..N] on axes 1..min(M, N)
    TarrayDD Fs, Gs;    // standard coordinates (the singular vectors over the root masses)
    double inertia = 0; // Σ Dalpha[k]² over k = 1..it - 1
};

// The decomposition (svdcmp, events once per outer step with keepalive; svdreorder). The scores of
// empty axes (emptyaxis) are 0. False when the decomposition failed (svdcmp has shown "SVD did not
// converge").
bool decompose(const TarrayDD& a, int M, int N, double T, const TarrayD& r, const TarrayD& c, bool keepalive,
               Tcaresult& result);

// An axis whose eigenvalue Dalpha[k]² is below 1e-12 of the first carries only rounding, and so does
// every axis when the first is below 1e-12 of 1, the bound of the eigenvalues (all rows with the same
// proportions): such an axis is empty.
bool emptyaxis(const Tcaresult& res, int k);
// The percentage of axis k in the total inertia, 0 for an empty axis.
double share(const Tcaresult& res, int k);

// The scalings of the plot and the score tables: 0 "Row principal" (rows in principal, columns in
// standard coordinates), 1 "Column principal".
double rowscore(const Tcaresult& res, int i, int k, int scaling);
double columnscore(const Tcaresult& res, int j, int k, int scaling);

} // namespace ca
