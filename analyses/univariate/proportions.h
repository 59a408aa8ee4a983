// Tests on proportions and 2 x 2 tables: the Mantel-Cochran-Haenszel test over a series of 2 x 2
// tables, risk difference, risk ratio and odds ratio of one 2 x 2 table, the test of a single
// proportion, and the exact (Clopper-Pearson) 95% interval of a proportion. Values that are not
// defined (a zero variance, a zero denominator, a zero cell under a logarithm) are NaN.
#pragma once

#include <cstdint>

#include "numlib/types.h"

// Tables i = 1..k from rows 2i - 1 and 2i of a[1..2k] (column 1) and b[1..2k] (column 2): for
// each, a = a[2i-1], b = b[2i-1], c = a[2i], d = b[2i], t = a + b + c + d. Counts are used as they
// are. Tables with t of 0 or 1 add nothing to V (and nothing to the sums of S and the odds ratio
// when t = 0).
struct Tmantelresult {
    double S = 0, V = 0, chi2 = 0, p = 1, oddsratio = 0;
};
Tmantelresult mantelcochran(const TarrayD& col1, const TarrayD& col2, int32_t numrows);

struct Triskoddsresult {
    double rd = 0, rdse = 0, rdlow = 0, rdhigh = 0, zpooled = 0, ppooled = 0, zunpooled = 0, punpooled = 0;
    double rr = 0, rrlow = 0, rrhigh = 0, rrz = 0, rrp = 0;
    double oddsratio = 0, orlow = 0, orhigh = 0, orz = 0, orp = 0;
};
// Rows are the groups, columns the outcomes; the rows and columns must have positive totals.
Triskoddsresult riskodds(double a, double b, double c, double d);

// Observed proportion pobs of n against p0: successes k = pobs n rounded half to even, z test and
// the normal and exact 95% intervals.
struct Tproportionresult {
    int32_t k = 0;
    double z = 0, p = 1, normallow = 0, normalhigh = 0, exactlow = 0, exacthigh = 1;
};
Tproportionresult proportiontest(double pobs, int32_t n, double p0);

// Exact 95% interval of k successes of n through the F distribution: 0 as lower limit when
// k = 0, 1 as upper when k = n.
void clopperpearson(int32_t k, int32_t n, double& lower, double& upper);
// k = pobs n rounded to the nearest integer, halves to the even one.
int32_t successcount(double pobs, double n);
