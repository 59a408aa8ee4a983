// Linear discriminant analysis of several groups as a canonical variates analysis: the axes that
// best separate the groups, the scores of every row and the coefficients of every variable, and the
// classification of every row to the nearest group mean by Mahalanobis distance, with and without
// leaving the row out. Plain computation; messages go through nlmessage.
//
// Matrices and vectors are used from index 1. Rows whose group is MISSINGINT take no part in the
// means and covariances; they are centred, scored and classified like every other row.
#pragma once

#include "numlib/types.h"

namespace discrim {

struct Tcvaresult {
    int n = 0, m = 0, g = 0;
    int t = 0;          // grouped rows
    int r = 0;          // canonical axes: min(g - 1, m)
    TarrayI nk;         // [1..g] rows of each group
    TarrayDD Gmeans;    // [1..g][1..m] group means of the centred data
    TarrayDD covWbak;   // [1..m][1..m] pooled within-group covariance S = W / (t - g); its inverse after
                        // a successful classification
    TarrayD eig;        // [1..m] eigenvalues of W⁻¹B, descending
    TarrayD percent;    // [1..r] 100 e_k / (e_1 + .. + e_r)
    TarrayDD CV;        // [1..m][1..r] canonical coefficients
    TarrayDD CVscores;  // [1..n][1..r]
    TarrayDD CVvis;     // [1..m][1..r] S·CV
    TarrayI classified; // [1..n] group of the nearest mean
    TarrayI jackknifed; // [1..n] the same with the row left out; MISSINGINT for a row without group
    // The matrix of the axes was refused by the eigen routine as degenerate (every entry alike: W
    // without any direction above the threshold, or group means that do not differ at all); the
    // eigenvalues, coefficients and scores are then zero and no result.
    bool degenerate = false;
};

// Results of cva.
enum Tcvastatus {
    cvadone = 0,
    cvaclassfailed = 1, // S singular: no classification and no jackknife
    cvajackfailed = 2,  // a left-out S' singular, or too few cases: no jackknife
};

// The number of grouped rows.
int groupedrows(const TarrayI& groups, int n);

// The whole analysis of data[1..n][1..m] (no missing values) in groups[1..n] of 1..g:
//  - data centred in place on the mean of the grouped rows;
//  - W, S = W / (t - g) and B; Jacobi eigen-decompositions of W and S; axes of W below 1e-7 times the mean
//    variance of the grouped rows (or within the rounding of the data's magnitude) dropped;
//  - eigenvalues, coefficients, scores and S·CV;
//  - S inverted by gaussj ("Classification failed, singular within-groups covar matrix" after the
//    message of gaussj: cvaclassfailed) and every row classified; an S that gaussj inverts but that
//    is singular within the relative pivot tolerance singularpivot (numlib/linalg.h) fails the
//    same way, and so does a singular S' in the jackknife;
//  - the jackknife: with t = g + 1 the left-out covariances have no degrees of freedom ("Too few
//    cases for cross-validation", cvajackfailed); otherwise each grouped row left out in turn, W
//    downdated by the row (the same matrix as summed again over the remaining rows, to rounding),
//    S' = W' / (t - 1 - g) inverted by gaussj ("Cross-validation failed, singular within-groups
//    covar matrix": cvajackfailed).
// Requires t > g and g >= 2. Among equal distances the lowest group wins.
int cva(TarrayDD& data, int n, int m, const TarrayI& groups, int g, Tcvaresult& res);

} // namespace discrim
