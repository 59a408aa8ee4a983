// One-way analysis of covariance: the means of y in k groups compared after adjusting for a
// covariate x by the common within-group slope, and the test of equal slopes. Pure computation.
#pragma once

#include <string>

#include "analyses/univariate/twowayanova.h"

struct Tancova {
    // "Group contains all equal x values" or "Group contains all equal y values" (the pooled
    // residual is zero after that group); nothing else is defined then.
    std::string refusal;
    int k = 0, N = 0;
    // Adjusted means (F, p), adjusted error and adjusted total.
    Tanovaline means, error, total;
    // Homogeneity of slopes: F with k - 1 and N - 2k degrees of freedom, and p.
    double Fslopes = 0, pslopes = 0;
    int df1 = 0, df2 = 0;
    // The common within-group slope.
    double bwg = 0;
    // Per group [1..k]: complete pairs, own fit y = a + b x over x from xmin to xmax, mean of y and
    // the mean adjusted to the grand mean of x.
    TarrayI n;
    TarrayD intercepts, slopes, xmin, xmax, meany, adjmean;
};

// Group g's x values in column 2g - 1 and its y values in column 2g of arr[1..][1..2k], rows
// 1..Nall[g]; rows where x or y is missing take no part.
Tancova ancova(const TarrayDD& arr, const TarrayI& Nall, int k);
