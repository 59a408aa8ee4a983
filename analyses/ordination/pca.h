// Principal components analysis of a block of data (rows are samples, columns variables) on the
// variance-covariance or the correlation matrix, of the whole data, within groups or between
// groups, always as a singular value decomposition of the centred (and standardised) data rather
// than of a cross-product matrix. Plain computation: the window formats the results; messages go
// through nlmessage.
//
// Matrices and vectors are used from index 1. The decomposition keeps the right singular vectors
// of the min(rows, N) largest singular values only (rows: those of the decomposed matrix); the
// other eigenvalues are exactly 0, and their eigenvectors are neither formed nor reported.
#pragma once

#include "numlib/records.h"
#include "numlib/types.h"

namespace pca {

enum class Tpcamode { plain, withingroup, betweengroup };

struct Tpcaoptions {
    bool correlation = false; // "Correlation" rather than "Variance-covariance"
    int groupsitem = 0;       // 0 "Disregard", 1 "Within-group", 2 "Between-group"
    bool iterative = false;   // "Iterative imputation" rather than "Mean value imputation"
    // "Pairwise deletion": missing cells are not imputed; means and scores skip them, and the
    // decomposition takes them as 0 after centring (they add nothing to any sum of products).
    bool pairwise = false;
};

struct Tpcaresult {
    int M = 0, N = 0;
    Tpcamode mode = Tpcamode::plain;
    int nv = 0;      // columns of V: min(rows of the decomposed matrix, N)
    int numcomp = 0; // components reported: N, at most M - 1 (between groups: ng - 1)
    TarrayDD arr;    // [1..M][1..N] imputed, centred by the column means (and standardised)
    TarrayD means;   // [1..N] the column means arr was centred on: the means of the imputed data
    TarrayD d;       // [1..N] eigenvalues, descending (0 beyond nv)
    TarrayDD V;      // [1..N][1..nv] eigenvectors in the columns, each with a non-negative sum
};

enum class Tpcastatus {
    done,
    stopped, // a message ended the computation (err stays 0)
    failed   // "SVD did not converge" or "Total variance is zero" (err = 1)
};

// The whole computation on data.arr (M = numrows rows, N = numcolumns columns, groups from group
// column 1), nmiss its number of missing cells:
//  1. a column without a present value: "No values for variable " + its name, stopped;
//  2. missing cells imputed by the column means of the present values or by iterate_missing (or,
//     pairwise, left missing: they count as 0 in the decomposition after centring);
//  3. bootfrom, when given, receives the imputed data before centring;
//  4. within groups (more than one group, groupsitem 1): a copy centred on its group means
//     (rows without a group are not), then on its column means; between groups (groupsitem 2):
//     the ng x N group means centred on their unweighted column means; a group without a value in a
//     column: "No values for variable " + name + " in group " + group, stopped;
//  5. arr centred on its column means; with correlation each column of arr, and of the matrix to
//     decompose, divided by its root mean square sqrt(Σx² / (k - 1)) ("Zero variance in column",
//     stopped, when it is 0);
//  6. eigenvalues d = w² / (rows - 1) of the decomposed matrix (the group means between groups,
//     the within-group deviations within groups, arr otherwise), descending with their vectors;
//  7. numcomp; "Total variance is zero" (failed) when Σ|d| over the components is 0;
//  8. each eigenvector whose entries sum below 0 negated.
// result is only complete when the status is done.
Tpcastatus pcacompute(const Tmyarray& data, int nmiss, const Tpcaoptions& options, Tpcaresult& result,
                      TarrayDD* bootfrom);

// The scores of every row on components 1..count: S[i][c] = Σ_j arr[i][j] V[j][c] over the
// present cells of row i, times 1 / sqrt(d[c]) (0 when d[c] = 0) when eigenvaluescale is set.
// (M + 1) x (count + 1).
TarrayDD pcascores(const Tpcaresult& r, int count, bool eigenvaluescale);
// The scores of every row on component c, times factor: [1..M].
TarrayD pcascores(const Tpcaresult& r, int c, double factor);

// The variance of each column of arr over all M rows (divisor M - 1): [1..N].
TarrayD pcacolumnvariances(const Tpcaresult& r);
// The correlation of variable j with component c: sqrt(V[j][c]² d[c] / var_j) with the sign of
// V[j][c]; 0 when var_j = 0.
double pcaloadingcorrelation(const Tpcaresult& r, const TarrayD& variances, int j, int c);

// The sum of |d[c]| over c = 1..n.
double pcatotalvariance(const TarrayD& d, int n);
// The broken-stick percentages of n components: bs[k] = (100 / n) Σ_{m = k..n} 1 / m, [1..n].
TarrayD brokenstick(int n);

} // namespace pca
