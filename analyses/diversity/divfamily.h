// Diversity profiles: for each sample (a column of counts, one row a taxon) the exponential of the
// Renyi entropy of order alpha (the Hill number) at the 100 orders alpha = 0, 0.04, ..., 3.96, and
// a bootstrap band of 2000 replicates.
//
// A replicate draws trunc(N) individuals, each by a uniform whole number u in 1..trunc(N) from the
// platform generator (as platformrandomint(trunc(N)) + 1) and the first taxon whose cumulative
// truncated count reaches u (bisection); its proportions divide by the observed real sum N. The
// draws run one after the other; the profiles of the drawn replicates are computed in parallel.
#pragma once

#include "numlib/types.h"

inline constexpr int divorders = 100;
inline constexpr int divbootreps = 2000;

// The orders avec[1..100], avec[k] = (k - 1)/25.
TarrayD divorderlist();

// The profile values out[1..100] at the orders avec[k] = (k - 1)/25 of the logarithms
// lp[0..count-1] of the positive proportions: exp(ln(sum of p^a)/(1 - a)), at k = 26 (a = 1)
// exp(-sum of p ln p). p^a is taken as r^(k-1) with r = p^(1/25), by one multiplication per order;
// pw[0..2 count - 1] is work space.
void hillprofile(const double* lp, int count, const TarrayD& avec, double* pw, double* out);

// The profiles dxy[1..100][1..n] of the columns of x[1..m][1..n] (no missing values).
void divprofiles(const TarrayDD& x, int m, int n, const TarrayD& avec, TarrayDD& dxy);

// The 2.5% and 97.5% limits (the 50th and 1950th of the 2000 sorted replicate values) into
// bootlo and boothi [1..100][1..n], sized here.
void bootdivfamily(const TarrayDD& x, int m, int n, const TarrayD& avec, TarrayDD& bootlo, TarrayDD& boothi);
