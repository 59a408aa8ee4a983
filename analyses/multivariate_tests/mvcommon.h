// Small matrix helpers shared by the multivariate tests on one data matrix (MANOVA, Box's M,
// multivariate normality, paired Hotelling). Matrices and vectors are used from index 1; rows are
// cases, columns variables.
#pragma once

#include "numlib/types.h"

// The refusal of a selection with a missing value in its numeric columns.
inline constexpr const char* missingrefusal = "Missing values not supported";

// True when some x[k][j], k = 1..n, j = 1..p, is the missing value.
bool anymissing(const TarrayDD& x, int n, int p);

// Means of the p columns over the rows 1..n.
TarrayD columnmeans(const TarrayDD& x, int n, int p);

// [g][j]: mean of column j over the rows of group g (group numbers 1..G in group[1..n]; rows of
// other numbers take no part); size[g] is the number of rows of group g.
TarrayDD groupmeans(const TarrayDD& x, int n, int p, const TarrayI& group, int G, const TarrayI& size);

// Σ_k (x_k - c_k)(x_k - c_k)ᵀ over the rows 1..n, each centred on centre(k) (a vector 1..p).
template <typename Centre> TarrayDD sscp(const TarrayDD& x, int n, int p, Centre centre) {
    TarrayDD s = makematrix(p, p);
    TarrayD d(static_cast<size_t>(p + 1), 0.0);
    for (int k = 1; k <= n; ++k) {
        const TarrayD& c = centre(k);
        for (int j = 1; j <= p; ++j)
            d[j] = x[k][j] - c[j];
        for (int i = 1; i <= p; ++i)
            for (int j = 1; j <= i; ++j)
                s[i][j] += d[i] * d[j];
    }
    for (int i = 1; i <= p; ++i)
        for (int j = 1; j < i; ++j)
            s[j][i] = s[i][j];
    return s;
}

// dᵀ·a·d for the p×p matrix a.
double quadraticform(const TarrayDD& a, const TarrayD& d, int p);
