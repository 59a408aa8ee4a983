#include "analyses/multivariate_tests/mvcommon.h"

bool anymissing(const TarrayDD& x, int n, int p) {
    for (int k = 1; k <= n; ++k)
        for (int j = 1; j <= p; ++j)
            if (ismissing(x[k][j]))
                return true;
    return false;
}

// The means are summed about the values of the first row: a raw sum of values far from 0 rounds
// the mean by their offset times 1e-16, which every deviation and every difference of means would
// carry.
TarrayD columnmeans(const TarrayDD& x, int n, int p) {
    TarrayD m(static_cast<size_t>(p + 1), 0.0);
    if (n < 1)
        return m;
    for (int k = 1; k <= n; ++k)
        for (int j = 1; j <= p; ++j)
            m[j] += x[k][j] - x[1][j];
    for (int j = 1; j <= p; ++j)
        m[j] = x[1][j] + m[j] / n;
    return m;
}

TarrayDD groupmeans(const TarrayDD& x, int n, int p, const TarrayI& group, int G, const TarrayI& size) {
    TarrayDD m = makematrix(G, p);
    if (n < 1)
        return m;
    for (int k = 1; k <= n; ++k) {
        const int g = group[k];
        if (g < 1 || g > G)
            continue;
        for (int j = 1; j <= p; ++j)
            m[g][j] += x[k][j] - x[1][j];
    }
    for (int g = 1; g <= G; ++g)
        if (size[g] > 0)
            for (int j = 1; j <= p; ++j)
                m[g][j] = x[1][j] + m[g][j] / size[g];
    return m;
}

double quadraticform(const TarrayDD& a, const TarrayD& d, int p) {
    double s = 0;
    for (int i = 1; i <= p; ++i) {
        double row = 0;
        for (int j = 1; j <= p; ++j)
            row += a[i][j] * d[j];
        s += d[i] * row;
    }
    return s;
}
