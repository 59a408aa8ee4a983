#include "analyses/multivariate_tests/boxm.h"

#include <cmath>
#include <utility>

#include "analyses/multivariate_tests/mvcommon.h"
#include "numlib/distributions.h"
#include "numlib/linalg.h"
#include "numlib/messages.h"
#include "numlib/random.h"

namespace {

const char* const singular = "Singular covariance matrix";
const char* const nonpositive = "Non-positive determinant of pooled covariance matrix";

// det with the caller's pivot index array.
double determinant(TarrayDD& a, int P, bool& error, TarrayI& indx) {
    nlkeepalive();
    error = false;
    double d = 1;
    if (!ludcmp(a, P, indx, d)) {
        error = true;
        return 0;
    }
    for (int j = 1; j <= P; ++j)
        d *= a[j][j];
    return d;
}

// The work space of M for one labelling, allocated once for all replicates.
class Tboxmstat {
public:
    Tboxmstat(const TarrayDD& x, int N, int P, int k, const TarrayI& size)
        : x(x), N(N), P(P), k(k), size(size), first(static_cast<size_t>(k + 2), 0), rows(static_cast<size_t>(N + 1), 0),
          fill(static_cast<size_t>(k + 2), 0), mean(static_cast<size_t>(P + 1), 0.0),
          d(static_cast<size_t>(P + 1), 0.0), S(makematrix(P, P)), Sp(makematrix(P, P)),
          indx(static_cast<size_t>(P + 1), 0) {
        // The rows of each group lie together, group by group in row order.
        first[1] = 1;
        for (int g = 1; g <= k; ++g)
            first[g + 1] = first[g] + size[g];
    }

    // M for the labels; "" or the message of the failure.
    const char* compute(const TarrayI& labels, double& M) {
        for (int g = 1; g <= k; ++g)
            fill[g] = first[g];
        for (int r = 1; r <= N; ++r)
            rows[fill[labels[r]]++] = r;
        for (int i = 1; i <= P; ++i)
            for (int j = 1; j <= P; ++j)
                Sp[i][j] = 0;
        double L = 0;
        for (int g = 1; g <= k; ++g) {
            const int n = size[g];
            groupcovariance(g, n);
            if (k < N)
                for (int i = 1; i <= P; ++i)
                    for (int j = 1; j <= P; ++j)
                        Sp[i][j] += (n - 1) * S[i][j] / (N - k);
            // A matrix singular within rounding has a determinant of rounding noise: refused like
            // one with a zero row.
            const bool nearsingular = singularsscp(S, P, singularpivot, work, workindx);
            bool error = false;
            const double dS = determinant(S, P, error, indx);
            if (error || nearsingular)
                return singular;
            if (dS > 0)
                L += (n - 1) * std::log(dS);
        }
        const bool nearsingular = singularsscp(Sp, P, singularpivot, work, workindx);
        bool error = false;
        const double dSp = determinant(Sp, P, error, indx);
        if (error || nearsingular)
            return singular;
        if (dSp <= 0)
            return nonpositive;
        M = (N - k) * std::log(dSp) - L;
        return "";
    }

private:
    // S_i of group g (divisor n - 1); zero for a group of one row.
    void groupcovariance(int g, int n) {
        for (int j = 1; j <= P; ++j)
            mean[j] = 0;
        for (int r = first[g]; r < first[g + 1]; ++r)
            for (int j = 1; j <= P; ++j)
                mean[j] += x[rows[r]][j];
        for (int j = 1; j <= P; ++j)
            mean[j] /= n;
        for (int i = 1; i <= P; ++i)
            for (int j = 1; j <= P; ++j)
                S[i][j] = 0;
        if (n <= 1)
            return;
        for (int r = first[g]; r < first[g + 1]; ++r) {
            const TarrayD& row = x[rows[r]];
            for (int j = 1; j <= P; ++j)
                d[j] = row[j] - mean[j];
            for (int i = 1; i <= P; ++i)
                for (int j = 1; j <= i; ++j)
                    S[i][j] += d[i] * d[j];
        }
        for (int i = 1; i <= P; ++i)
            for (int j = 1; j <= i; ++j)
                S[j][i] = S[i][j] = S[i][j] / (n - 1);
    }

    const TarrayDD& x;
    const int N, P, k;
    const TarrayI& size;
    TarrayI first, rows, fill;
    TarrayD mean, d;
    TarrayDD S, Sp;
    TarrayI indx;
    TarrayDD work; // of the singularity check
    TarrayI workindx;
};

} // namespace

std::string boxmcheck(const TarrayDD& x, int N, int P, const TarrayI& group, int k) {
    if (N <= 3 || P <= 1)
        return "At least 4 rows and 2 columns required";
    if (k <= 1)
        return "At least two groups required";
    for (int r = 1; r <= N; ++r)
        if (group[r] < 1 || group[r] > k)
            return "Group column can not contain unknown values";
    if (anymissing(x, N, P))
        return missingrefusal;
    return {};
}

double det(TarrayDD& a, int P, bool& error) {
    TarrayI indx(static_cast<size_t>(P + 1), 0);
    return determinant(a, P, error, indx);
}

double cumf(double F, double df1, double df2) {
    if (F <= 0)
        return 0;
    double x = df2 / (df2 + df1 * F);
    if (x > 0.5)
        x = 1 - df1 * F / (df2 + df1 * F);
    return betai(df2 / 2, df1 / 2, x);
}

Tboxmresult boxm(const TarrayDD& x, int N, int P, const TarrayI& group, int k, int nperm) {
    Tboxmresult r;
    TarrayI size(static_cast<size_t>(k + 1), 0);
    for (int i = 1; i <= N; ++i)
        ++size[group[i]];
    double A = 0, A2 = 0;
    for (int g = 1; g <= k; ++g)
        if (size[g] > 1) {
            A += 1.0 / (size[g] - 1);
            A2 += 1.0 / ((size[g] - 1.0) * (size[g] - 1.0));
        }
    Tboxmstat stat(x, N, P, k, size);
    if (const char* e = stat.compute(group, r.M); *e) {
        r.error = e;
        return r;
    }

    // Box's F approximation: the first form when c2 > c1², Box's second form when c2 < c1².
    const double p = P, nk = N - k;
    r.df1 = p * (p + 1) * (k - 1) / 2;
    const double c1 = (A - 1 / nk) * (2 * p * p + 3 * p - 1) / (6 * (k - 1) * (p + 1));
    const double c2 = (A2 - 1 / (nk * nk)) * (p - 1) * (p + 2) / (6 * (k - 1));
    if (c2 > c1 * c1) {
        r.df2 = (r.df1 + 2) / (c2 - c1 * c1);
        r.F = r.M * (1 - c1 - r.df1 / r.df2) / r.df1;
    } else if (c2 < c1 * c1) {
        r.df2 = (r.df1 + 2) / (c1 * c1 - c2);
        const double b = r.df2 / (1 - c1 + 2 / r.df2);
        r.F = r.df2 * r.M / (r.df1 * (b - r.M));
    } else {
        // Both forms tend to F = M(1 - c1)/df1 with infinite df2: a chi-square of df1 degrees.
        r.df2 = INFINITY;
        r.F = r.M * (1 - c1) / r.df1;
    }
    r.pvalid = r.F > 0;
    if (r.pvalid)
        r.p = std::isinf(r.df2) ? gammq(r.df1 / 2, r.F * r.df1 / 2) : cumf(r.F, r.df1, r.df2);

    // Monte Carlo test on shuffled copies of the labels. Whether the groups are singular is decided
    // for the observed labels above; a relabelling whose matrices are singular (or whose pooled
    // determinant is not positive) has no M* and is drawn again, up to maxdraws shuffles in all.
    TarrayI labels = group;
    const long long maxdraws = MAXDRAWSPERREPLICATE * static_cast<long long>(nperm);
    long long draws = 0;
    for (int rep = 1; rep <= nperm;) {
        for (int j = N; j >= 2; --j) {
            const int index = static_cast<int>(j * ran1()) + 1;
            std::swap(labels[index], labels[j]);
        }
        ++draws;
        double Mstar = 0;
        if (const char* e = stat.compute(labels, Mstar); *e) {
            ++r.redrawn;
            if (draws >= maxdraws) {
                r.mcerror = e;
                return r;
            }
            continue;
        }
        if (Mstar >= r.M)
            ++r.count;
        ++rep;
    }
    r.montecarlo = true;
    r.pmc = (r.count + 1.0) / (nperm + 1.0);
    return r;
}
