/*
 * Computes a principal components analysis in pcacompute and derives scores, loading correlations
 * and broken-stick percentages from its result. The data pass through imputation, grouping,
 * centring, optional standardising and the singular value decomposition in that order, since each
 * step works on what the former left. The helpers in the unnamed namespace report unusable data
 * themselves and return false, which pcacompute turns into the status stopped. Two matrices may be
 * in play: the one decomposed, which can hold group deviations or group means, and arr, from which
 * the scores are computed in every mode.
 */
#include "analyses/ordination/pca.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "analyses/ordination/pcaresample.h"
#include "numlib/eigen.h"
#include "numlib/messages.h"
#include "numlib/stats.h"
#include "numlib/svdreduced.h"

namespace pca {

namespace {

// Variables count from 1 here, but colnames counts from 0, hence j - 1.
std::string novalues(const Tmyarray& data, int j) {
    return "No values for variable " + data.colnames[static_cast<size_t>(j - 1)];
}

// Whether every column has a present cell; the message of the first that has none otherwise.
bool everycolumnpresent(const Tmyarray& data, const TarrayDD& a, int M, int N) {
    for (int j = 1; j <= N; ++j) {
        bool any = false;
        for (int i = 1; i <= M && !any; ++i)
            any = a[i][j] != MISSING;
        if (!any) {
            nlmessage(novalues(data, j));
            return false;
        }
    }
    return true;
}

// The mean of the present cells of column j in the rows of group g (every row when g is 0);
// false when there is none.
bool pcagroupmean(const TarrayDD& a, const TarrayI& groups, int M, int j, int g, double& mean) {
    double sum = 0;
    int k = 0;
    // g == 0 is tested first, so groups is not read at all for a mean over every row;
    // centrecolumns relies on this. mean is left unchanged when no cell is present.
    for (int i = 1; i <= M; ++i)
        if ((g == 0 || groups[i] == g) && a[i][j] != MISSING) {
            sum += a[i][j];
            ++k;
        }
    if (k == 0)
        return false;
    mean = sum / k;
    return true;
}

// Centres each column of a[1..rows] on the mean of its present cells (kept in means[j] when given);
// false (after the message) for a column without any.
bool centrecolumns(const Tmyarray& data, TarrayDD& a, int rows, int N, TarrayD* means = nullptr) {
    // Stays empty: with g = 0 pcagroupmean does not index it.
    const TarrayI none;
    if (means)
        means->assign(static_cast<size_t>(N) + 1, 0.0);
    for (int j = 1; j <= N; ++j) {
        double mean = 0;
        if (!pcagroupmean(a, none, rows, j, 0, mean)) {
            nlmessage(novalues(data, j));
            return false;
        }
        if (means)
            (*means)[j] = mean;
        for (int i = 1; i <= rows; ++i)
            if (a[i][j] != MISSING)
                a[i][j] -= mean;
    }
    return true;
}

// Divides the present cells of each column of a[1..rows] by sqrt(Σx² / (k - 1)) over its k present
// cells; false (after the message) when one is 0.
bool standardisecolumns(TarrayDD& a, int rows, int N) {
    for (int j = 1; j <= N; ++j) {
        double ss = 0;
        int k = 0;
        for (int i = 1; i <= rows; ++i)
            if (a[i][j] != MISSING) {
                ss += a[i][j] * a[i][j];
                ++k;
            }
        // Expects centred columns, where this is the standard deviation: -1, 0, 1 give ss = 2, k =
        // 3 and s = 1. A column with a single present cell is 0 after centring, so 0 / 0 gives
        // NaN, which the isfinite test below catches along with the plain zero.
        const double s = std::sqrt(ss / (k - 1));
        if (s == 0 || !std::isfinite(s)) {
            nlmessage("Zero variance in column");
            return false;
        }
        for (int i = 1; i <= rows; ++i)
            if (a[i][j] != MISSING)
                a[i][j] /= s;
    }
    return true;
}

// Group numbers count from 1 and group1names from 0, like the columns in novalues.
std::string ingroup(const Tmyarray& data, int j, int g) {
    return novalues(data, j) + " in group " + data.group1names[static_cast<size_t>(g - 1)];
}

// The within-group deviations: each group centred on its own means, then every column on its mean.
bool withingroupmatrix(const Tmyarray& data, const TarrayDD& arr, int M, int N, TarrayDD& W) {
    // Works on a copy, because pcacompute still needs arr uncentred for its own means.
    W = arr;
    const int ng = data.numgroups1;
    for (int g = 1; g <= ng; ++g)
        for (int j = 1; j <= N; ++j) {
            double mean = 0;
            if (!pcagroupmean(W, data.group1nums, M, j, g, mean)) {
                nlmessage(ingroup(data, j, g));
                return false;
            }
            for (int i = 1; i <= M; ++i)
                if (data.group1nums[i] == g && W[i][j] != MISSING)
                    W[i][j] -= mean;
        }
    // When every row belongs to a group the column means are already 0 up to rounding. Rows
    // outside the groups still carry their raw values here, and they make this second centring
    // matter.
    return centrecolumns(data, W, M, N);
}

// The group means, centred on the unweighted means of the group means.
bool betweengroupmatrix(const Tmyarray& data, const TarrayDD& arr, int M, int N, TarrayDD& B) {
    const int ng = data.numgroups1;
    B = makematrix(ng, N);
    for (int g = 1; g <= ng; ++g)
        for (int j = 1; j <= N; ++j)
            if (!pcagroupmean(arr, data.group1nums, M, j, g, B[g][j])) {
                nlmessage(ingroup(data, j, g));
                return false;
            }
    for (int j = 1; j <= N; ++j) {
        // The sum is complete before the first subtraction, so the centre does not shift during
        // the loop. Each group counts once, whatever its size: means 2 and 6 have the centre 4 and
        // become -2 and 2.
        double sum = 0;
        for (int g = 1; g <= ng; ++g)
            sum += B[g][j];
        for (int g = 1; g <= ng; ++g)
            B[g][j] -= sum / ng;
    }
    return true;
}

} // namespace

Tpcastatus pcacompute(const Tmyarray& data, int nmiss, const Tpcaoptions& options, Tpcaresult& result,
                      TarrayDD* bootfrom) {
    const int M = data.numrows, N = data.numcolumns, ng = data.numgroups1;
    Tpcaresult& r = result;
    r.M = M;
    r.N = N;
    // Everything below changes this copy; data stays as read, so the caller can compute again with
    // other options.
    r.arr = data.arr;
    int err = 0;

    if (nmiss > 0) {
        // Both imputations need a mean of every column.
        if (!everycolumnpresent(data, r.arr, M, N))
            return Tpcastatus::stopped;
        if (options.pairwise) {
            // The cells stay missing.
        } else if (options.iterative)
            iterate_missing(r.arr, M, N, options.correlation, err);
        else
            meanimpute(r.arr);
    }
    // Has to happen before centrecolumns, which overwrites r.arr in place.
    if (bootfrom)
        *bootfrom = r.arr;

    // A choice of groups has no effect with fewer than two groups: the analysis is then plain.
    r.mode = Tpcamode::plain;
    if (ng > 1 && options.groupsitem == 1)
        r.mode = Tpcamode::withingroup;
    else if (ng > 1 && options.groupsitem == 2)
        r.mode = Tpcamode::betweengroup;
    // Filled only in the two group modes, from the imputed but still uncentred r.arr. r.arr is
    // centred and standardised as well in those modes, because pcascores projects its rows, not
    // those of grouped, on the eigenvectors.
    TarrayDD grouped;
    if (r.mode == Tpcamode::withingroup && !withingroupmatrix(data, r.arr, M, N, grouped))
        return Tpcastatus::stopped;
    if (r.mode == Tpcamode::betweengroup && !betweengroupmatrix(data, r.arr, M, N, grouped))
        return Tpcastatus::stopped;
    if (!centrecolumns(data, r.arr, M, N, &r.means))
        return Tpcastatus::stopped;
    if (options.correlation) {
        if (!standardisecolumns(r.arr, M, N))
            return Tpcastatus::stopped;
        if (r.mode == Tpcamode::withingroup && !standardisecolumns(grouped, M, N))
            return Tpcastatus::stopped;
        if (r.mode == Tpcamode::betweengroup && !standardisecolumns(grouped, ng, N))
            return Tpcastatus::stopped;
    }

    // The matrix decomposed between groups has one row per group, so the size of V and the divisor
    // of the eigenvalues follow ng there, not M.
    const int rows = r.mode == Tpcamode::betweengroup ? ng : M;
    r.nv = svdwvcount(rows, N);
    r.d.assign(static_cast<size_t>(N) + 1, 0.0);
    r.V = makematrix(N, r.nv);
    const TarrayDD& X = r.mode == Tpcamode::plain ? r.arr : grouped;
    if (options.pairwise && nmiss > 0) {
        // A missing cell enters the decomposition as 0 after centring.
        TarrayDD zeroed = X;
        // Only the copy is filled with zeros: r.arr keeps its MISSING marks, by which pcascores
        // skips cells. Index 0 is unused and left alone.
        for (int i = 1; i <= rows; ++i)
            std::replace(zeroed[i].begin() + 1, zeroed[i].end(), MISSING, 0.0);
        svdwv(zeroed, rows, N, r.d, r.V, err);
    } else {
        svdwv(X, rows, N, r.d, r.V, err);
    }
    if (err > 0)
        return Tpcastatus::failed;
    // Turns singular values into variances: w = 6 from 10 rows gives 36 / 9 = 4.
    for (int c = 1; c <= N; ++c)
        r.d[c] = r.d[c] * r.d[c] / (rows - 1);
    // Sorts values and vectors together; from here on component 1 has the largest variance, which
    // numcomp and the callers count on.
    eigsrt(r.d, r.V, r.nv, N);

    // Centring takes away one dimension, so at most rows - 1 eigenvalues differ from 0. With M = 5
    // and N = 8, V has 5 columns but 4 components are reported.
    r.numcomp = std::min(N, r.mode == Tpcamode::betweengroup ? ng - 1 : M - 1);
    if (pcatotalvariance(r.d, r.numcomp) == 0) {
        nlmessage("Total variance is zero");
        return Tpcastatus::failed;
    }
    // The sign of an eigenvector is arbitrary; this rule fixes it. (-0.8, 0.6) sums to -0.2 and
    // becomes (0.8, -0.6). A sum of exactly 0 is left as it is.
    for (int c = 1; c <= r.nv; ++c) {
        double sum = 0;
        for (int j = 1; j <= N; ++j)
            sum += r.V[j][c];
        if (sum < 0)
            for (int j = 1; j <= N; ++j)
                r.V[j][c] = -r.V[j][c];
    }
    return Tpcastatus::done;
}

// count must not exceed nv, the number of columns in V. The sums are built up cell by cell,
// reading arr and V along their rows, instead of one component at a time.
TarrayDD pcascores(const Tpcaresult& r, int count, bool eigenvaluescale) {
    TarrayDD s = makematrix(r.M, count);
    for (int i = 1; i <= r.M; ++i) {
        const double* row = r.arr[i].data();
        double* out = s[i].data();
        for (int j = 1; j <= r.N; ++j) {
            if (row[j] == MISSING)
                continue;
            const double x = row[j];
            const double* v = r.V[j].data();
            for (int c = 1; c <= count; ++c)
                out[c] += x * v[c];
        }
    }
    if (eigenvaluescale)
        for (int c = 1; c <= count; ++c) {
            // A component without variance gets scores of 0 instead of a division by zero.
            const double f = r.d[c] == 0 ? 0.0 : 1 / std::sqrt(r.d[c]);
            for (int i = 1; i <= r.M; ++i)
                s[i][c] *= f;
        }
    return s;
}

TarrayD pcascores(const Tpcaresult& r, int c, double factor) {
    TarrayD s(static_cast<size_t>(r.M) + 1, 0.0);
    for (int i = 1; i <= r.M; ++i) {
        double sum = 0;
        for (int j = 1; j <= r.N; ++j)
            if (r.arr[i][j] != MISSING)
                sum += r.arr[i][j] * r.V[j][c];
        s[i] = factor * sum;
    }
    return s;
}

TarrayD pcacolumnvariances(const Tpcaresult& r) {
    TarrayD mean(static_cast<size_t>(r.N) + 1, 0.0), var(static_cast<size_t>(r.N) + 1, 0.0);
    for (int i = 1; i <= r.M; ++i)
        for (int j = 1; j <= r.N; ++j)
            mean[j] += r.arr[i][j];
    for (int j = 1; j <= r.N; ++j)
        mean[j] /= r.M;
    for (int i = 1; i <= r.M; ++i)
        for (int j = 1; j <= r.N; ++j)
            var[j] += (r.arr[i][j] - mean[j]) * (r.arr[i][j] - mean[j]);
    for (int j = 1; j <= r.N; ++j)
        var[j] /= r.M - 1;
    return var;
}

double pcaloadingcorrelation(const Tpcaresult& r, const TarrayD& variances, int j, int c) {
    if (variances[j] == 0)
        return 0;
    const double v = r.V[j][c];
    // Squaring loses the sign of v, which the return puts back: v = -0.5, d = 4 and variance 2
    // give sqrt(0.25 * 4 / 2) = 0.707, returned as -0.707.
    const double x = std::sqrt(v * v * r.d[c] / variances[j]);
    return v < 0 ? -x : x;
}

double pcatotalvariance(const TarrayD& d, int n) {
    double total = 0;
    for (int c = 1; c <= n; ++c)
        total += std::abs(d[c]);
    return total;
}

TarrayD brokenstick(int n) {
    TarrayD bs(static_cast<size_t>(std::max(n, 0)) + 1, 0.0);
    double tail = 0;
    // Running from the end lets tail grow by one term per component. For n = 2, bs[2] = 50 * 0.5 =
    // 25 and bs[1] = 50 * 1.5 = 75, together 100. With n of 0 or less the loop does not run.
    for (int k = n; k >= 1; --k) {
        tail += 1.0 / k;
        bs[k] = 100.0 / n * tail;
    }
    return bs;
}

} // namespace pca
