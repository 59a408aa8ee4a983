/*
 * Regresses the responses Y on the explanatory variables X and decomposes the fitted values and
 * the residuals separately, giving canonical and residual axes. rdacompute does this once, derives
 * the site scores and correlations, and then tests the whole fit by shuffling the rows of Y. The
 * three score functions only read the finished Trdaresult and apply the chosen scaling. They share
 * one numbering of columns, canonical axes first and residual axes after them.
 */
#include "analyses/ordination/rda.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analyses/ordination/pcaresample.h"
#include "numlib/eigen.h"
#include "numlib/linalg.h"
#include "numlib/svd.h"

namespace rda {

namespace {

// Marks a statistic that is undefined, as distinct from a true 0.
constexpr double rdanan = std::numeric_limits<double>::quiet_NaN();

// The means are handed back because the rows of Ym must later be shifted by those of Y.
void rdacentre(TarrayDD& m, int rows, int cols, TarrayD& means) {
    means.assign(static_cast<size_t>(cols) + 1, 0.0);
    for (int j = 1; j <= cols; ++j) {
        double sum = 0;
        for (int i = 1; i <= rows; ++i)
            sum += m[i][j];
        means[j] = sum / rows;
        for (int i = 1; i <= rows; ++i)
            m[i][j] -= means[j];
    }
}

// a (rows x inner) times b (inner x cols).
TarrayDD rdaproduct(const TarrayDD& a, const TarrayDD& b, int rows, int inner, int cols) {
    TarrayDD c = makematrix(rows, cols);
    // The loop over k lies outside the one over j, so whole rows of b are added up and memory is
    // read in order. The sums rely on c starting at 0.
    for (int i = 1; i <= rows; ++i) {
        double* ci = c[i].data();
        for (int k = 1; k <= inner; ++k) {
            const double f = a[i][k];
            const double* bk = b[k].data();
            for (int j = 1; j <= cols; ++j)
                ci[j] += f * bk[j];
        }
    }
    return c;
}

// Eigenvalues s² / (N - 1) and right singular vectors of m (N x P), descending.
bool rdadecompose(const TarrayDD& m, int N, int P, TarrayD& d, TarrayDD& V) {
    // svdcmp overwrites its input, and the callers still need m for the scores.
    TarrayDD a = m;
    d.assign(static_cast<size_t>(P) + 1, 0.0);
    V = makematrix(P, P);
    int err = 0;
    svdcmp(a, N, P, d, V, err, false);
    if (err != 0)
        return false;
    // For a centred matrix this turns singular values into variances: 6 with N = 10 gives 36 / 9 =
    // 4.
    for (int k = 1; k <= P; ++k)
        d[k] = d[k] * d[k] / (N - 1);
    eigsrt(d, V, P);
    return true;
}

// Σ (x - mean)² over all cells of m (rows x cols).
double rdasumsquares(const TarrayDD& m, int rows, int cols) {
    double sum = 0;
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= cols; ++j)
            sum += m[i][j];
    // The product is formed in double, so a large table cannot overflow an int.
    const double mean = sum / (static_cast<double>(rows) * cols);
    double ss = 0;
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= cols; ++j)
            ss += (m[i][j] - mean) * (m[i][j] - mean);
    return ss;
}

double rdacorrelation(const TarrayDD& p, const TarrayDD& q, int n, int a, int b) {
    // The form with the flag shows no message and tells a column without spread, which becomes NaN
    // here, from a true correlation of 0.
    bool zero = false;
    const double c = pca::corrvec(p, q, n, a, b, zero);
    return zero ? rdanan : c;
}

} // namespace

// X, Y and Ym come by value because they are centred in place and finally moved into r. r is reset
// at the start, so after any status other than done it is only partly filled.
Tstatus rdacompute(const constrained::Tcounts& c, TarrayDD X, TarrayDD Y, TarrayDD Ym, Trdaresult& r,
                   const constrained::Tprogress& progress) {
    const int N = c.N, M = c.M, P = c.P, Nm = c.Nmyst;
    r = Trdaresult();
    r.counts = c;
    // The fitted values are combinations of M centred columns over N rows, which bounds the number
    // of canonical axes: N = 10, M = 3 and P = 5 give 3 canonical and 5 residual axes.
    r.numaxes = std::min({P, M, N - 1});
    r.numnon = std::min(P, N - 1);
    // Taken before centring, because the limit for rounding below depends on the size of the
    // original values.
    double yscale = 0;
    for (int i = 1; i <= N; ++i)
        for (int j = 1; j <= P; ++j)
            yscale = std::max(yscale, std::abs(Y[i][j]));
    TarrayD xmeans, ymeans;
    rdacentre(X, N, M, xmeans);
    rdacentre(Y, N, P, ymeans);
    // These rows are shifted by the means of Y, not their own, so that they fall into the same
    // coordinate system. They take no part in the fit.
    for (int i = 1; i <= Nm; ++i)
        for (int j = 1; j <= P; ++j)
            Ym[i][j] -= ymeans[j];

    // A = XᵀX, inverted by gaussj; T = A⁻¹Xᵀ, B = T·Y, Ŷ = X·B.
    TarrayDD A = makematrix(M, M);
    for (int a = 1; a <= M; ++a)
        for (int b = 1; b <= M; ++b)
            for (int i = 1; i <= N; ++i)
                A[a][b] += X[i][a] * X[i][b];
    // gaussj replaces A by its inverse, and the permutation loop still needs the product itself.
    const TarrayDD XtX = A;
    // Only the inverse is wanted; the single zero column merely fills the place of a right-hand
    // side.
    TarrayDD rhs = makematrix(M, 1);
    int err = 0;
    gaussj(A, M, rhs, 1, err);
    if (err != 0)
        return Tstatus::failed;
    // T depends on X alone, so it is formed once and serves every shuffle of Y.
    TarrayDD T = makematrix(M, N);
    for (int a = 1; a <= M; ++a)
        for (int i = 1; i <= N; ++i) {
            double sum = 0;
            for (int b = 1; b <= M; ++b)
                sum += A[a][b] * X[i][b];
            T[a][i] = sum;
        }
    const TarrayDD B = rdaproduct(T, Y, M, N, P);
    const TarrayDD Yhat = rdaproduct(X, B, N, M, P);
    if (!rdadecompose(Yhat, N, P, r.d, r.U))
        return Tstatus::failed;
    TarrayDD R = makematrix(N, P);
    for (int i = 1; i <= N; ++i)
        for (int j = 1; j <= P; ++j)
            R[i][j] = Y[i][j] - Yhat[i][j];
    if (!rdadecompose(R, N, P, r.dnon, r.Unon))
        return Tstatus::failed;
    // An eigenvalue below 1e-12 of the largest, canonical or residual, is rounding, and so is every
    // one when the largest is a variance below that of values 1e-12 of the largest response value
    // (responses without variance): it is 0, and its singular vector, an arbitrary direction, too.
    const double first = std::max(r.d[1], r.dnon[1]);
    // With a largest response of 1000 the limit is (1e-9)² = 1e-18. The comparison includes
    // equality so that responses that are all 0, where both sides are 0, count as empty.
    r.empty = first <= (1e-12 * yscale) * (1e-12 * yscale);
    const auto clear = [&](TarrayD& d, TarrayDD& V) {
        for (int k = 1; k <= P; ++k)
            if (r.empty || d[k] < 1e-12 * first) {
                d[k] = 0;
                for (int j = 1; j <= P; ++j)
                    V[j][k] = 0;
            }
    };
    // Clearing precedes the sum and the scores below, so that rounding reaches neither and later
    // code can recognise an empty axis by d[k] == 0.
    clear(r.d, r.U);
    clear(r.dnon, r.Unon);
    for (int k = 1; k <= P; ++k)
        r.sumeig += r.d[k] + r.dnon[k];
    // F projects the observed responses and Z the fitted ones on the same canonical vectors;
    // corr[k] below is the correlation of the two on axis k.
    r.F = rdaproduct(Y, r.U, N, P, P);
    r.Z = rdaproduct(Yhat, r.U, N, P, P);
    r.Fnon = rdaproduct(R, r.Unon, N, P, P);
    r.corr.assign(static_cast<size_t>(r.numaxes) + 1, 0.0);
    r.Rxz = makematrix(M, r.numaxes);
    for (int k = 1; k <= r.numaxes; ++k) {
        r.corr[k] = rdacorrelation(r.F, r.Z, N, k, k);
        // An empty axis has no direction for the explanatory variables either.
        for (int a = 1; a <= M; ++a)
            r.Rxz[a][k] = r.d[k] == 0 ? 0.0 : rdacorrelation(X, r.Z, N, a, k);
    }
    r.Fmyst = rdaproduct(Ym, r.U, Nm, P, P);

    // The overall test.
    const double ssy = rdasumsquares(Y, N, P);
    // ssy is a divisor here, so the case without variance is set aside first.
    r.R2 = r.empty ? rdanan : rdasumsquares(Yhat, N, P) / ssy;
    // Responses without variance have nothing to explain.
    const bool defined = N > M + 1 && !r.empty;
    // The explained share per degree of freedom over the unexplained one. N = 10, M = 2, P = 3 and
    // r2 = 0.5 give (0.5 / 6) / (0.5 / 21) = 3.5. defined demands N > M + 1 so that N - M - 1 is
    // positive.
    const auto fstat = [&](double r2) { return (r2 / (M * P)) / ((1 - r2) / ((N - M - 1.0) * P)); };
    r.R2adj = defined ? 1 - (1 - r.R2) * (N - 1) / (N - M - 1.0) : rdanan;
    r.Fstat = defined ? fstat(r.R2) : rdanan;
    r.p = rdanan;
    if (defined) {
        // Σ(Ŷp - ŷp)² from Bp = T·Yp alone: ΣŶp² = Σ_j Bp_jᵀ·XᵀX·Bp_j and ΣŶp = Σ_j xsumᵀ·Bp_j.
        TarrayD xsum(static_cast<size_t>(M) + 1, 0.0);
        for (int i = 1; i <= N; ++i)
            for (int a = 1; a <= M; ++a)
                xsum[a] += X[i][a];
        // A copy is shuffled, since r keeps Y in its own order. The shuffles accumulate in Yp from
        // one replicate to the next.
        TarrayDD Yp = Y;
        TarrayDD Bp = makematrix(M, P), ABp = makematrix(M, P);
        const double cells = static_cast<double>(N) * P;
        int count = 0;
        for (int rep = 1; rep <= permutations; ++rep) {
            // The caller is asked at every hundredth replicate; a stop leaves p as NaN and the
            // matrices not yet moved into r.
            if (rep % 100 == 0 && !progress(100 * rep / permutations))
                return Tstatus::stopped;
            constrained::shufflerows(Yp, N);
            for (int a = 1; a <= M; ++a) {
                double* b = Bp[a].data();
                std::fill(Bp[a].begin(), Bp[a].end(), 0.0);
                for (int i = 1; i <= N; ++i) {
                    const double t = T[a][i];
                    const double* y = Yp[i].data();
                    for (int j = 1; j <= P; ++j)
                        b[j] += t * y[j];
                }
            }
            // squares gathers the uncentred sum of squares of the fitted values and sum their
            // total, without forming the N x P matrix of each shuffle.
            double squares = 0, sum = 0;
            for (int a = 1; a <= M; ++a) {
                double* ab = ABp[a].data();
                std::fill(ABp[a].begin(), ABp[a].end(), 0.0);
                for (int b = 1; b <= M; ++b) {
                    const double f = XtX[a][b];
                    const double* bb = Bp[b].data();
                    for (int j = 1; j <= P; ++j)
                        ab[j] += f * bb[j];
                }
                const double* ba = Bp[a].data();
                for (int j = 1; j <= P; ++j) {
                    squares += ba[j] * ab[j];
                    sum += xsum[a] * ba[j];
                }
            }
            // Subtracting sum² / cells removes the overall mean, as rdasumsquares does for the
            // observed fit. Changing the order of the rows leaves ssy as it was, so it is not
            // computed again.
            const double r2p = (squares - sum * sum / cells) / ssy;
            if (fstat(r2p) >= r.Fstat)
                ++count;
        }
        // The observed order counts as one case, so the smallest possible p is 1 / (permutations +
        // 1), not 0.
        r.p = (count + 1) / (permutations + 1.0);
    }
    // Moved only now, because the test above still reads X and Y.
    r.X = std::move(X);
    r.Y = std::move(Y);
    r.Ymyst = std::move(Ym);
    return Tstatus::done;
}

double responsescore(const Trdaresult& r, int j, int column, bool scaling2) {
    const bool canonical = column <= r.numaxes;
    // With numaxes = 3, column 2 is canonical axis 2 and column 5 is residual axis 2.
    const int k = canonical ? column : column - r.numaxes;
    const double v = canonical ? r.U[j][k] : r.Unon[j][k];
    return scaling2 ? v * std::sqrt(canonical ? r.d[k] : r.dnon[k]) : v;
}

double sitescore(const Trdaresult& r, int i, int column, bool scaling2, bool fitted) {
    const int N = r.counts.N;
    const bool canonical = column <= r.numaxes;
    const int k = canonical ? column : column - r.numaxes;
    double v = 0;
    // fitted matters only for canonical columns and rows up to N. On those columns a larger i
    // counts on into Fmyst: with N = 20, i = 22 reads its row 2.
    if (!canonical)
        v = r.Fnon[i][k];
    else if (i > N)
        v = r.Fmyst[i - N][k];
    else
        v = fitted ? r.Z[i][k] : r.F[i][k];
    if (!scaling2)
        return v;
    const double e = canonical ? r.d[k] : r.dnon[k];
    // Dividing by the root of the eigenvalue brings the scores to unit variance: a score of 6 on
    // an axis with eigenvalue 4 becomes 3. An emptied axis gives 0 instead of a division by zero.
    return e > 0 ? v / std::sqrt(e) : 0.0;
}

double explanatoryscore(const Trdaresult& r, int a, int k, bool scaling2) {
    if (scaling2)
        return r.Rxz[a][k];
    // The correlation is shrunk by the root of the axis's part in the total variance: eigenvalue 1
    // of a sum of 4 halves it. The test for 0 also avoids 0 / 0 when every axis is empty.
    return r.d[k] == 0 ? 0.0 : r.Rxz[a][k] * std::sqrt(r.d[k] / r.sumeig);
}

} // namespace rda
