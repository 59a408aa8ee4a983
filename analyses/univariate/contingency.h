// Tests of association in a table of counts: the chi-square test with its asymptotic and Monte
// Carlo p values, Cramer's V and the contingency coefficient, the residual tables, and the
// goodness of fit of observed against expected counts. Fisher's exact test is in fexact.h.
//
// Tables are integer arrays [1..rows][1..columns]. Undefined values are NaN: every statistic of
// an all-zero table, residuals of cells whose expected value is 0.
#pragma once

#include <cstdint>

#include "numlib/tests.h"
#include "numlib/types.h"

// Chi-square, degrees of freedom (r' - 1)(c' - 1) over the rows and columns with non-zero totals,
// its p value (1 for 0 degrees of freedom), Cramer's V (0 when min(r', c') = 1) and the
// contingency coefficient C. Expected values E carry + 1e-10 in the denominators.
void cntab1(const TarrayII& nn, int32_t ni, int32_t nj, double& chisq, double& df, double& prob, double& cramrv,
            double& ccc);

// A replicate counts when its statistic reaches the observed one within a relative 64 epsilon.
bool reachesobserved(double replicate, double observed);

// Monte Carlo p value of the chi-square of the table: nperm random tables with its margins drawn
// by rcont2 (platform generator), p = (count + 1) / (nperm + 1). On a fault of rcont2 (ifault > 0:
// 1 one row, 2 one column, 3 a zero row total, 4 a zero column total, 5 a total above 30000) the
// result is -1 and ifault says why. A cancelled run gives -1 with ifault 0.
double montecarl(const TarrayII& table, int32_t nrow, int32_t ncol, int32_t nperm, double chisqorg, int32_t& ifault,
                 const Tcancelprobe& cancel = {});

// Goodness of fit of observed[1..n] against expected[1..n]: the rows with expected > 0 take part.
struct Tgoodnessfit {
    double chisq = 0, df = 0, p = 1;
};
Tgoodnessfit expectedchisq(const TarrayD& observed, const TarrayD& expected, int32_t n);
// Its Monte Carlo p value: each replicate puts sum of trunc(observed) counts into the rows, one at
// a time, a row with the probability of its share of the expected total (u = S x uniform, the
// first row whose cumulative expected value reaches u), and sums over the same rows as the
// observed statistic.
double montecarl_exp(const TarrayD& observed, const TarrayD& expected, int32_t n, int32_t nperm,
                     const Tcancelprobe& cancel = {});

// The residual tables [1..nrow][1..ncol]: item 0 raw (O - E), 1 standardized (O - E)/sqrt(E),
// 2 adjusted (O - E)/sqrt(E (1 - R/n)(1 - C/n)), 3 the expected values E.
enum Tresidualkind : int32_t { rawresiduals = 0, standardizedresiduals, adjustedresiduals, expectedvalues };
TarrayDD residualtable(const TarrayII& table, int32_t nrow, int32_t ncol, int32_t item);
// Per row of a goodness of fit, for items 0 and 1 (observed - expected, and that over
// sqrt(expected): NaN where expected <= 0).
TarrayD expectedresiduals(const TarrayD& observed, const TarrayD& expected, int32_t n, int32_t item);
