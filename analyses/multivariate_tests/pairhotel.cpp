#include "analyses/multivariate_tests/pairhotel.h"

#include <cstdint>

#include "analyses/multivariate_tests/mvcommon.h"
#include "numlib/distributions.h"
#include "numlib/linalg.h"

namespace {

// T² = m·d̄ᵀS⁻¹d̄ of the differences d[1..m][1..p] with S their covariance matrix (divisor m - 1);
// err receives the inversion routine's flag; singular, when given, whether S is singular within the
// relative pivot tolerance. The work arrays are the caller's.
double tsquared(const TarrayDD& d, int m, int p, TarrayD& mean, TarrayDD& S, TarrayDD& rhs, int& err,
                bool* singular = nullptr) {
    for (int j = 1; j <= p; ++j) {
        double s = 0;
        for (int i = 1; i <= m; ++i)
            s += d[i][j];
        mean[j] = s / m;
    }
    for (int a = 1; a <= p; ++a)
        for (int b = 1; b <= p; ++b) {
            double s = 0;
            for (int i = 1; i <= m; ++i)
                s += (d[i][a] - mean[a]) * (d[i][b] - mean[b]);
            S[a][b] = s / (m - 1);
        }
    if (singular)
        *singular = singularsscp(S, p);
    gaussj(S, p, rhs, 1, err);
    return m * quadraticform(S, mean, p);
}

} // namespace

std::string pairhotelcheck(const TarrayDD& x, int N, int p, const TarrayI& group, int G) {
    if (N <= 3 || p <= 1)
        return "At least 4 rows and 2 columns required";
    int ma = 0, mb = 0;
    for (int r = 1; r <= N; ++r) {
        ma += group[r] == 1;
        mb += group[r] == 2;
    }
    if (ma <= 1 || mb <= 1 || G != 2)
        return "Two groups not properly marked";
    if (ma != mb)
        return "The two groups have unequal number of rows";
    if (p >= ma)
        return "Need more cases than variables";
    for (int r = 1; r <= N; ++r)
        if (group[r] == 1 || group[r] == 2)
            for (int j = 1; j <= p; ++j)
                if (ismissing(x[r][j]))
                    return missingrefusal;
    return {};
}

Tpairhotelresult pairhotel(const TarrayDD& x, int N, int p, const TarrayI& group) {
    Tpairhotelresult r;
    r.p = p;
    // The i-th row of group 1 with the i-th row of group 2.
    TarrayI rowa(1, 0), rowb(1, 0);
    for (int k = 1; k <= N; ++k) {
        if (group[k] == 1)
            rowa.push_back(k);
        else if (group[k] == 2)
            rowb.push_back(k);
    }
    const int m = static_cast<int>(rowa.size()) - 1;
    r.m = m;
    TarrayDD d = makematrix(m, p);
    for (int i = 1; i <= m; ++i)
        for (int j = 1; j <= p; ++j)
            d[i][j] = x[rowa[i]][j] - x[rowb[i]][j];
    TarrayD mean(static_cast<size_t>(p + 1), 0.0);
    TarrayDD S = makematrix(p, p), rhs = makematrix(p, 1);
    r.T2 = tsquared(d, m, p, mean, S, rhs, r.err, &r.singular);
    r.singular = r.singular || r.err != 0;
    r.F = (m - p) * r.T2 / (p * (m - 1.0));
    const double df1 = p, df2 = m - p;
    r.pF = betai(df2 / 2, df1 / 2, df2 / (df2 + df1 * r.F));
    if (m > maxexactpairs || r.singular)
        return r;

    // Every sign pattern: bit i - 1 of l set flips pair i. A singular S* ends the test. A T²* that
    // equals T² but for rounding counts (tied data give many such patterns, whose rounding
    // depends on the order of the pairs and the variables).
    const double bound = r.T2 * (1 - 1e-10);
    TarrayDD flipped = d;
    const uint32_t patterns = 1u << m;
    for (uint32_t l = 0; l < patterns; ++l) {
        for (int i = 1; i <= m; ++i) {
            const bool flip = (l >> (i - 1)) & 1u;
            for (int j = 1; j <= p; ++j)
                flipped[i][j] = flip ? -d[i][j] : d[i][j];
        }
        const double t2 = tsquared(flipped, m, p, mean, S, rhs, r.err);
        if (r.err)
            return r;
        if (t2 >= bound)
            ++r.count;
    }
    r.exact = true;
    r.exactp = (r.count + 1) / (patterns + 1.0);
    return r;
}
