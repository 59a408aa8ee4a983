/*
 * Computes a one-way MANOVA in two stages. The setup checks the data and derives what doesn't
 * depend on the constraints: group means, eigenvalues and the inverse pooled covariance matrix.
 * The tests then turn that setup into Wilks, Pillai and pairwise Hotelling results for a given
 * number of constraints, so they can be repeated without going back to the data. Singularity found
 * in the setup is carried along and marks the tests as invalid.
 */
#include "analyses/multivariate_tests/manova.h"

#include <algorithm>
#include <cmath>

#include "analyses/multivariate_tests/distperm.h"
#include "analyses/multivariate_tests/mvcommon.h"
#include "numlib/distributions.h"
#include "numlib/eigen.h"
#include "numlib/linalg.h"
#include "numlib/wilks.h"

namespace {

// V·diag(w)·Vᵀ for the P×P eigenvector matrix V.
TarrayDD fromeigen(const TarrayDD& v, const TarrayD& w, int P) {
    TarrayDD r = makematrix(P, P);
    for (int i = 1; i <= P; ++i)
        for (int j = 1; j <= P; ++j) {
            double s = 0;
            for (int k = 1; k <= P; ++k)
                s += v[i][k] * w[k] * v[j][k];
            r[i][j] = s;
        }
    return r;
}

TarrayDD multiply(const TarrayDD& a, const TarrayDD& b, int P) {
    TarrayDD r = makematrix(P, P);
    for (int i = 1; i <= P; ++i)
        for (int k = 1; k <= P; ++k) {
            const double aik = a[i][k];
            for (int j = 1; j <= P; ++j)
                r[i][j] += aik * b[k][j];
        }
    return r;
}

} // namespace

// Works on a local setup that is moved out at the end, so a refusal leaves the caller's setup
// untouched. Group numbers other than the missing code must lie in 1..G.
std::string manovasetup(const TarrayDD& x, int N, int P, const TarrayI& group, int G, Tmanovasetup& setup) {
    if (N <= 3 || P <= 1)
        return "Must have at least 4 rows and 2 columns";
    if (P >= N)
        return "Need more cases than variables";
    if (G <= 1)
        return "Must have at least two groups";
    // This has to precede the counting below, which uses the group number as an index.
    for (int k = 1; k <= N; ++k)
        if (group[k] == MISSINGINT)
            return "Group column can not contain unknown values";
    if (anymissing(x, N, P))
        return missingrefusal;
    TarrayI size(static_cast<size_t>(G + 1), 0);
    for (int k = 1; k <= N; ++k)
        ++size[group[k]];
    // Two rows per group also guarantee that N - G, the divisor of the pooled covariance matrix,
    // is at least G.
    for (int g = 1; g <= G; ++g)
        if (size[g] < 2)
            return "Each group must have more than one row";

    Tmanovasetup s;
    s.N = N;
    s.P = P;
    s.G = G;
    s.groupsize = size;
    s.Gmeans = groupmeans(x, N, P, group, G, size);
    // Within-group (W), total (T) and between-group (B = T - W) sums of squares and products.
    TarrayDD W = sscp(x, N, P, [&](int k) -> const TarrayD& { return s.Gmeans[group[k]]; });
    const TarrayD grand = columnmeans(x, N, P);
    TarrayDD B = sscp(x, N, P, [&](int) -> const TarrayD& { return grand; });
    for (int i = 1; i <= P; ++i)
        for (int j = 1; j <= P; ++j)
            B[i][j] -= W[i][j];

    // W^-1/2 from the eigen decomposition of W; non-positive eigenvalues give 1e20.
    TarrayDD work = W;
    // The decomposition runs on the copy, since W itself is read again below for the covariance
    // matrix.
    TarrayD mu;
    TarrayDD V;
    jacobisorted(work, P, mu, V);
    for (int i = 1; i <= P; ++i)
        mu[i] = mu[i] > 0 ? 1 / std::sqrt(mu[i]) : 1e20;
    const TarrayDD Wh = fromeigen(V, mu, P);
    TarrayDD A = multiply(multiply(Wh, B, P), Wh, P);
    // The product is symmetric in theory, but rounding can make mirrored cells differ slightly.
    // Averaging them restores the symmetry that the Jacobi method requires.
    for (int i = 1; i <= P; ++i)
        for (int j = 1; j < i; ++j)
            A[i][j] = A[j][i] = (A[i][j] + A[j][i]) / 2;
    jacobisorted(A, P, s.eval, s.evec);
    double sum = 0;
    for (int i = 1; i <= P; ++i) {
        s.eval[i] = std::max(s.eval[i], 0.0);
        sum += s.eval[i];
    }
    s.failed = sum == 0;

    // Pooled within-group covariance matrix and its inverse.
    const bool nearsingular = singularsscp(W, P);
    s.covWbak = W;
    for (int i = 1; i <= P; ++i)
        for (int j = 1; j <= P; ++j)
            s.covWbak[i][j] /= N - G;
    // gaussj turns covWbak into its inverse in place. The one-column right-hand side is there only
    // because the routine also solves a system; its result is not read.
    TarrayDD rhs = makematrix(P, 1);
    int err = 0;
    gaussj(s.covWbak, P, rhs, 1, err);
    s.singular = err != 0 || nearsingular;
    setup = std::move(s);
    return {};
}

// With ni = 3, nj = 6 and D2 = 2, T2 is 18 * 2 / 9 = 4. The cast makes the product of the group
// sizes a double, so it can't overflow an int.
void hotelling(const TarrayDD& Gmeans, int i, int j, const TarrayDD& covinv, int ni, int nj, int P, double& D2,
               double& T2) {
    TarrayD d(static_cast<size_t>(P + 1), 0.0);
    for (int k = 1; k <= P; ++k)
        d[k] = Gmeans[i][k] - Gmeans[j][k];
    D2 = quadraticform(covinv, d, P);
    T2 = static_cast<double>(ni) * nj * D2 / (ni + nj);
}

// Converts D2 to an F value with p and f degrees of freedom and takes its upper tail from the
// incomplete beta function. It needs f above 0. For ni = nj = 5, p = 2 and D2 = 4, f is 7, F is
// 4.375 and the p value about 0.059.
double hotelling_p(int ni, int nj, int p, double D2) {
    const double n = ni + nj;
    const double f = n - p - 1;
    const double F = static_cast<double>(ni) * nj * f * D2 / (n * (n - 2) * p);
    return betai(f / 2, p / 2.0, f / (f + p * F));
}

Tmanovaresult manovatests(const Tmanovasetup& s, int c) {
    Tmanovaresult r;
    const int P = s.P, G = s.G, N = s.N;
    const int p = P - c;
    r.lambda = 1;
    r.pillai = 0;
    // Eigenvalues 3 and 1 give lambda = 1/4 * 1/2 = 0.125 and a trace of 0.75 + 0.5 = 1.25.
    // Constraints don't alter these sums, only the degrees of freedom.
    for (int i = 1; i <= P; ++i) {
        r.lambda *= 1 / (1 + s.eval[i]);
        r.pillai += s.eval[i] / (1 + s.eval[i]);
    }
    r.wilksvalid = raowilks(r.lambda, p, G - 1, N - G, r.df1, r.df2, r.F, r.pW);
    r.toofewcases = r.df2 < 1;
    // With a singular within-group matrix the eigenvalues of W^-1 B are rounding noise.
    r.singular = s.singular;
    if (r.singular)
        r.wilksvalid = false;

    // With p = 2, G = 3, N = 12 and a trace of 1.25: sp = 2, v = 0.625, df1p = 4, df2p = 18 and Fp
    // = 7.5. The branch for v >= 1 must come before the division by 1 - v.
    const double sp = std::min(p, G - 1);
    r.df1p = static_cast<double>(p) * (G - 1);
    r.df2p = sp * (N - G - p + sp);
    const double v = r.pillai / sp;
    if (r.singular) {
        r.pillaivalid = false;
    } else if (v >= 1) {
        r.pillaibig = true;
        r.pV = 0;
    } else if (r.df2p == 0) {
        r.pillaivalid = false;
    } else {
        r.Fp = v / r.df1p / ((1 - v) / r.df2p);
        r.pV = betai(r.df2p / 2, r.df1p / 2, r.df2p / (r.df2p + r.df1p * r.Fp));
        if (r.pV > 1)
            r.pV = 2 - r.pV;
    }

    r.hotparr = makematrix(G, G);
    r.d2arr = makematrix(G, G);
    r.seqbonfsig.assign(static_cast<size_t>(G + 1), std::vector<bool>(static_cast<size_t>(G + 1), false));
    for (int i = 1; i <= G; ++i)
        for (int j = 1; j < i; ++j) {
            const int ni = s.groupsize[i], nj = s.groupsize[j];
            // The value -1 marks a failed pair. The size condition uses P rather than p, so f in
            // hotelling_p stays positive for any c from 0 up.
            double D2 = -1, pij = -1, T2 = 0;
            if (ni + nj > P + 1 && !s.singular) {
                hotelling(s.Gmeans, i, j, s.covWbak, ni, nj, P, D2, T2);
                pij = hotelling_p(ni, nj, p, D2);
            }
            r.hotparr[i][j] = r.hotparr[j][i] = pij;
            r.d2arr[i][j] = r.d2arr[j][i] = D2;
        }
    distperm::sequentialbonferroni(r.hotparr, G, r.seqbonfsig);
    return r;
}
