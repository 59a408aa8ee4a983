// Intraclass correlation of n cases rated by k raters: the two-way ANOVA table of the ratings and
// the six coefficients of the one-way random, two-way random and two-way mixed models (single
// rating and mean of k ratings) with their 95 % confidence limits. Pure computation.
#pragma once

#include <string>

#include "analyses/univariate/twowayanova.h"

struct Tintraclass {
    // "At least 2 rows and 2 columns required", "Missing values not supported" or "Zero error
    // sum-of-squares, can not continue"; nothing else is defined then.
    std::string refusal;
    int n = 0, k = 0;
    // Between raters (JMS, F against the residual), between cases (BMS, F), within cases (WMS),
    // residual (EMS) and total.
    Tanovaline raters, cases, within, residual, total;
    // ICC(1,1), ICC(1,k), ICC(2,1), ICC(2,k), ICC(3,1), ICC(3,k) with their limits, from index 0.
    double icc[6] = {}, lower[6] = {}, upper[6] = {};
};

// x[1..n][1..k]: row i the ratings of case i, column j those of rater j.
Tintraclass intraclass(const TarrayDD& x, int n, int k);
