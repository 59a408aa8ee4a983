/*
 * Finds the direction in which group-centred coordinates change with size, then the principal
 * directions of what remains once that direction is taken out. caccompute fills the result step by
 * step and returns early with a status when a step has no meaningful outcome. The scoring and
 * loading functions only read that result. Scores project landcenter, which keeps the differences
 * between groups, although the directions themselves come from the group-centred X.
 */
#include "analyses/morphometrics/cac.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numlib/eigen.h"
#include "numlib/messages.h"
#include "numlib/svdreduced.h"

namespace cac {

namespace {

// The group of specimen i: 1..numgroups, or 0 for none.
int cacgroupof(const Tcacinput& in, int i) {
    if (in.numgroups <= 0)
        return 1;
    // A specimen past the end of groups has no group, and neither has one with a number out of
    // range: with 3 groups, both 4 and -1 become 0.
    const int g = i < static_cast<int>(in.groups.size()) ? in.groups[static_cast<size_t>(i)] : 0;
    return g >= 1 && g <= in.numgroups ? g : 0;
}

// Subtracts from every column of m (rows 1..M) its mean.
void cacentrecolumns(TarrayDD& m, int M, int N) {
    TarrayD mean(static_cast<size_t>(N) + 1, 0.0);
    for (int i = 1; i <= M; ++i)
        for (int j = 1; j <= N; ++j)
            mean[j] += m[i][j];
    for (int j = 1; j <= N; ++j)
        mean[j] /= M;
    for (int i = 1; i <= M; ++i)
        for (int j = 1; j <= N; ++j)
            m[i][j] -= mean[j];
}

// The coordinates centred on their group means, rows without a group 0, then centred overall.
TarrayDD cacgroupcentred(const Tcacinput& in) {
    const int M = in.M, N = in.N;
    const TarrayDD& c = *in.coords;
    const int ng = std::max(1, in.numgroups);
    TarrayDD sums = makematrix(ng, N);
    std::vector<int> count(static_cast<size_t>(ng) + 1, 0);
    for (int i = 1; i <= M; ++i) {
        const int g = cacgroupof(in, i);
        if (g == 0)
            continue;
        ++count[g];
        for (int j = 1; j <= N; ++j)
            sums[g][j] += c[i][j];
    }
    TarrayDD X = makematrix(M, N);
    for (int i = 1; i <= M; ++i) {
        const int g = cacgroupof(in, i);
        if (g == 0)
            continue;
        // count[g] is at least 1 here, since this specimen was itself counted in the first pass.
        for (int j = 1; j <= N; ++j)
            X[i][j] = c[i][j] - sums[g][j] / count[g];
    }
    // The deviations already sum to zero within each group and ungrouped rows are 0, so this
    // removes no more than rounding residue.
    cacentrecolumns(X, M, N);
    return X;
}

} // namespace

bool hasmissing(const TarrayDD& m, int rows, int cols) {
    // The search compares with the exact MISSING value and skips index 0, so rows need at least
    // cols + 1 entries.
    for (int i = 1; i <= rows; ++i)
        if (std::find(m[i].begin() + 1, m[i].begin() + cols + 1, MISSING) != m[i].begin() + cols + 1)
            return true;
    return false;
}

TarrayD cacsizes(const TarrayDD& m, int rows, int col, bool logtransform) {
    TarrayD s(static_cast<size_t>(rows) + 1, 0.0);
    // The logarithm of 0 is minus infinity and that of a negative size is NaN. Either makes sxx
    // NaN in caccompute, which then returns undefined.
    for (int i = 1; i <= rows; ++i)
        s[i] = logtransform ? std::log(m[i][col]) : m[i][col];
    return s;
}

Tcacstatus caccompute(const Tcacinput& in, Tcacresult& r) {
    const int M = in.M, N = in.N;
    const TarrayDD& c = *in.coords;
    const TarrayD& s = in.sizes;
    // Clearing the result first means that after an early return the later fields hold their
    // defaults, not values of a previous run.
    r = Tcacresult();
    r.M = M;
    r.N = N;

    r.meanshape.assign(static_cast<size_t>(N) + 1, 0.0);
    for (int i = 1; i <= M; ++i)
        for (int j = 1; j <= N; ++j)
            r.meanshape[j] += c[i][j];
    for (int j = 1; j <= N; ++j)
        r.meanshape[j] /= M;
    r.landcenter = makematrix(M, N);
    for (int i = 1; i <= M; ++i)
        for (int j = 1; j <= N; ++j)
            r.landcenter[i][j] = c[i][j] - r.meanshape[j];
    r.X = cacgroupcentred(in);
    const TarrayDD& X = r.X;

    // The CAC: the pooled regression of the deviations on size, normalised.
    double ss = 0, smean = 0;
    for (int i = 1; i <= M; ++i) {
        ss += s[i] * s[i];
        smean += s[i];
    }
    smean /= M;
    double sxx = 0, smin = s[1], smax = s[1];
    for (int i = 1; i <= M; ++i) {
        sxx += (s[i] - smean) * (s[i] - smean);
        smin = std::min(smin, s[i]);
        smax = std::max(smax, s[i]);
    }
    r.a.assign(static_cast<size_t>(N) + 1, 0.0);
    for (int i = 1; i <= M; ++i)
        for (int j = 1; j <= N; ++j)
            r.a[j] += X[i][j] * s[i];
    double norm = 0;
    for (int j = 1; j <= N; ++j) {
        // The columns of X sum to zero, so the products with raw sizes equal those with centred
        // sizes. Dividing by ss changes the length of a but not its direction, and the length is
        // normalised below.
        r.a[j] /= ss;
        norm += r.a[j] * r.a[j];
    }
    norm = std::sqrt(norm);
    // The comparisons are negated so that NaN also ends here. Testing smax > smin as well as sxx
    // matters because rounding in smean can leave a tiny positive sxx for equal sizes.
    if (!(smax > smin) || !(sxx > 0) || !(norm > 0) || !std::isfinite(norm)) {
        nlmessage("Shape does not vary with size: the common allometric component is undefined");
        return Tcacstatus::undefined;
    }
    for (int j = 1; j <= N; ++j)
        r.a[j] /= norm;

    // The residual shape: each specimen's projection on a removed, then centred.
    TarrayDD R = X;
    for (int i = 1; i <= M; ++i) {
        // Because a has length 1, p * a is exactly the part along it. With a = (0.6, 0.8) and a
        // row (1, 2), p is 2.2 and (-0.32, 0.24) remains, which is perpendicular to a.
        double p = 0;
        for (int j = 1; j <= N; ++j)
            p += X[i][j] * r.a[j];
        for (int j = 1; j <= N; ++j)
            R[i][j] -= p * r.a[j];
    }
    cacentrecolumns(R, M, N);

    int err = 0;
    r.nv = svdwvcount(M, N);
    r.d.assign(static_cast<size_t>(N) + 1, 0.0);
    r.V = makematrix(N, r.nv);
    svdwv(R, M, N, r.d, r.V, err);
    if (err > 0)
        return Tcacstatus::failed;
    // Singular values become variances: 6 with 10 specimens gives 36 / 9 = 4.
    for (int k = 1; k <= N; ++k)
        r.d[k] = M > 1 ? r.d[k] * r.d[k] / (M - 1) : 0.0;
    eigsrt(r.d, r.V, r.nv, N);

    // With 10 specimens and 20 coordinates this is 9. With 50 specimens, 20 coordinates and 3
    // reserved it is 17. A single specimen still gives 1, for the CAC.
    r.numcomp = std::max(1, M - 1 < N ? M - 1 : N - in.reserved);
    // The plot lists end at the first eigenvalue below 1e-30 of the mean variance of a coordinate
    // or below the rounding that centring values of the coordinates' magnitude leaves: a threshold
    // relative to the data's scale (1e-30 for coordinates of unit variance), so that the same
    // components are listed in every unit and at every origin.
    double variance = 0, magnitude = 0;
    for (int k = 1; k <= r.nv; ++k)
        variance += std::fabs(r.d[k]);
    for (int i = 1; i <= M; ++i)
        for (int j = 1; j <= N; ++j)
            magnitude = std::max(magnitude, std::fabs(c[i][j]));
    const double roundoff = 16 * std::numeric_limits<double>::epsilon() * magnitude;
    // For 100 specimens with coordinates up to 1000, roundoff is about 3.6e-12 and the second term
    // about 1.3e-21.
    const double dfloor = std::max(1e-30 * variance / N, M * roundoff * roundoff);
    // The count starts at 1 for the CAC, so d[listcount] is the eigenvalue of the next RSC to
    // list. Eigenvalues 5, 2, 0 with numcomp 6 and a positive floor stop at 3: CAC, RSC 1, RSC 2.
    r.listcount = 1;
    while (r.listcount < r.numcomp && r.listcount <= r.nv && !(r.d[r.listcount] < dfloor))
        ++r.listcount;
    r.total = 0;
    for (int k = 1; k <= r.numcomp - 1; ++k)
        r.total += std::fabs(r.d[k]);
    // This is also reached when numcomp is 1, as with two specimens of several coordinates,
    // because no eigenvalue is then summed. The signs of V are not yet settled and r2 is still 0.
    if (r.total == 0) {
        nlmessage("Total variance is zero");
        return Tcacstatus::zerovariance;
    }

    // The sign of an eigenvector is arbitrary, so it is fixed by a rule to keep plots from being
    // mirrored. The CAC needs none: it points towards increasing size.
    for (int k = 1; k <= r.nv; ++k) {
        double sum = 0;
        for (int j = 1; j <= N; ++j)
            sum += r.V[j][k];
        if (sum < 0)
            for (int j = 1; j <= N; ++j)
                r.V[j][k] = -r.V[j][k];
    }

    // R²: straight lines of the columns of X on size; the fitted values and X - fitted split the
    // variation of X, so this is the share that size explains.
    TarrayD slope(static_cast<size_t>(N) + 1, 0.0), intercept(static_cast<size_t>(N) + 1, 0.0);
    TarrayD ymean(static_cast<size_t>(N) + 1, 0.0);
    for (int i = 1; i <= M; ++i)
        for (int j = 1; j <= N; ++j) {
            ymean[j] += X[i][j];
            slope[j] += (s[i] - smean) * X[i][j];
        }
    for (int j = 1; j <= N; ++j) {
        ymean[j] /= M;
        slope[j] /= sxx;
        intercept[j] = ymean[j] - slope[j] * smean;
    }
    // The columns of X have mean 0, so plain sums of squares serve as variation. For one column
    // -1, 1, 0 at sizes 1, 2, 3 the slope is 0.5, the sums are 0.5 and 1.5, and r2 is 0.25.
    double sspred = 0, ssres = 0;
    for (int i = 1; i <= M; ++i)
        for (int j = 1; j <= N; ++j) {
            const double yhat = slope[j] * s[i] + intercept[j];
            sspred += yhat * yhat;
            ssres += (X[i][j] - yhat) * (X[i][j] - yhat);
        }
    r.r2 = sspred + ssres > 0 ? sspred / (sspred + ssres) : 0.0;
    return Tcacstatus::done;
}

std::string componentname(int c) { return c <= 1 ? std::string("CAC") : "RSC " + std::to_string(c - 1); }

double scorefactor(const Tcacresult& r, int c, bool eigenvaluescale) {
    if (c <= 1 || !eigenvaluescale)
        return 1.0;
    // Dividing by the standard deviation gives RSC scores unit scale: d = 4 gives the factor 0.5.
    const double d = r.d[static_cast<size_t>(c - 1)];
    return d == 0 ? 0.0 : 1.0 / std::sqrt(d);
}

double score(const Tcacresult& r, int i, int c, bool eigenvaluescale) {
    double sum = 0;
    // For an RSC, c - 1 must not exceed nv, as V has no further columns; scores and loading give 0
    // there.
    for (int j = 1; j <= r.N; ++j)
        sum += r.landcenter[i][j] * (c <= 1 ? r.a[j] : r.V[j][c - 1]);
    return sum * scorefactor(r, c, eigenvaluescale);
}

TarrayDD scores(const Tcacresult& r, int count, bool eigenvaluescale) {
    TarrayDD S = makematrix(r.M, count);
    // Components beyond nv keep the 0 they were created with. count must be at least 1, since the
    // CAC is always written.
    const int rsc = std::min(count - 1, r.nv);
    for (int i = 1; i <= r.M; ++i) {
        const double* row = r.landcenter[i].data();
        double* out = S[i].data();
        for (int j = 1; j <= r.N; ++j) {
            const double x = row[j];
            out[1] += x * r.a[j];
            const double* v = r.V[j].data();
            for (int k = 1; k <= rsc; ++k)
                out[k + 1] += x * v[k];
        }
        for (int c = 2; c <= count; ++c)
            out[c] *= scorefactor(r, c, eigenvaluescale);
    }
    return S;
}

double loading(const Tcacresult& r, int j, int c, bool eigenvaluescale) {
    if (c <= 1)
        return r.a[j];
    const int k = c - 1;
    if (k > r.nv)
        return 0.0;
    if (!eigenvaluescale)
        return r.V[j][k];
    // Loadings are multiplied by the root that scores are divided by, so the product of score and
    // loading is the same with or without scaling.
    return r.d[k] == 0 ? 0.0 : r.V[j][k] * std::sqrt(r.d[k]);
}

} // namespace cac
