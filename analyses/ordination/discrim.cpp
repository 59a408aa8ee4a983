#include "analyses/ordination/discrim.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numlib/eigen.h"
#include "numlib/linalg.h"
#include "numlib/messages.h"

namespace discrim {

namespace {

bool isgrouped(const TarrayI& groups, int i, int g) { return groups[i] >= 1 && groups[i] <= g; }

// (x - mu)ᵀ A (x - mu) with the scratch vector d.
double mahalanobis(const TarrayD& x, const TarrayD& mu, const TarrayDD& A, int m, TarrayD& d) {
    for (int j = 1; j <= m; ++j)
        d[j] = x[j] - mu[j];
    double s = 0;
    for (int j = 1; j <= m; ++j) {
        const TarrayD& row = A[j];
        double rs = 0;
        for (int l = 1; l <= m; ++l)
            rs += row[l] * d[l];
        s += d[j] * rs;
    }
    return s;
}

// The group whose mean (means[k], or other for group skip) is nearest to x; the lowest group wins
// among equal distances.
int nearestgroup(const TarrayD& x, const TarrayDD& means, int g, int skip, const TarrayD& other, const TarrayDD& A,
                 int m, TarrayD& d) {
    int best = 1;
    double bestd = 0;
    for (int k = 1; k <= g; ++k) {
        const double dist = mahalanobis(x, k == skip ? other : means[k], A, m, d);
        if (k == 1 || dist < bestd) {
            best = k;
            bestd = dist;
        }
    }
    return best;
}

// Inverts a copy of S (scaled by 1 / df) in place; false after the message of gaussj, and false
// without a message when W is singular within the relative pivot tolerance (its inverse would be
// rounding noise).
bool invertscaled(const TarrayDD& W, double df, int m, TarrayDD& inverse) {
    inverse = W;
    for (int j = 1; j <= m; ++j)
        for (int l = 1; l <= m; ++l)
            inverse[j][l] = W[j][l] / df;
    TarrayDD b = makematrix(m, 0);
    int err = 0;
    gaussj(inverse, m, b, 0, err);
    return err == 0 && !singularsscp(W, m);
}

void jackknife(const TarrayDD& x, int n, int m, const TarrayI& groups, int g, const TarrayDD& W, Tcvaresult& res,
               int& status) {
    const int t = res.t;
    if (t - 1 - g <= 0) {
        nlmessage("Too few cases for cross-validation");
        status = cvajackfailed;
        return;
    }
    TarrayD total(static_cast<size_t>(m) + 1, 0.0);
    for (int i = 1; i <= n; ++i)
        if (isgrouped(groups, i, g))
            for (int j = 1; j <= m; ++j)
                total[j] += x[i][j];
    TarrayDD Wp = W, Sinv;
    TarrayD d(static_cast<size_t>(m) + 1, 0.0), mean(static_cast<size_t>(m) + 1, 0.0),
        dev(static_cast<size_t>(m) + 1, 0.0);
    TarrayI found(static_cast<size_t>(n) + 1, MISSINGINT);
    found[0] = 0;
    for (int i = 1; i <= n; ++i) {
        if (!isgrouped(groups, i, g))
            continue;
        const int k = groups[i];
        const int nk = res.nk[k];
        // The mean of group k without row i (of all remaining grouped rows when none is left) and W
        // without row i's contribution: W' = W - nk / (nk - 1) (x - mean_k)(x - mean_k)ᵀ.
        for (int j = 1; j <= m; ++j) {
            if (nk > 1) {
                dev[j] = x[i][j] - res.Gmeans[k][j];
                mean[j] = (nk * res.Gmeans[k][j] - x[i][j]) / (nk - 1);
            } else {
                dev[j] = 0;
                mean[j] = (total[j] - x[i][j]) / (t - 1);
            }
        }
        const double c = nk > 1 ? static_cast<double>(nk) / (nk - 1) : 0.0;
        for (int j = 1; j <= m; ++j)
            for (int l = 1; l <= m; ++l)
                Wp[j][l] = W[j][l] - c * dev[j] * dev[l];
        if (!invertscaled(Wp, t - 1 - g, m, Sinv)) {
            nlmessage("Cross-validation failed, singular within-groups covar matrix");
            status = cvajackfailed;
            return;
        }
        found[i] = nearestgroup(x[i], res.Gmeans, g, k, mean, Sinv, m, d);
    }
    res.jackknifed = std::move(found);
}

} // namespace

int groupedrows(const TarrayI& groups, int n) {
    int t = 0;
    for (int i = 1; i <= n; ++i)
        t += groups[i] != MISSINGINT;
    return t;
}

int cva(TarrayDD& data, int n, int m, const TarrayI& groups, int g, Tcvaresult& res) {
    res = Tcvaresult();
    res.n = n;
    res.m = m;
    res.g = g;
    res.r = std::min(g - 1, m);
    const int r = res.r;
    res.nk.assign(static_cast<size_t>(g) + 1, 0);
    for (int i = 1; i <= n; ++i)
        if (isgrouped(groups, i, g)) {
            ++res.nk[groups[i]];
            ++res.t;
        }
    const int t = res.t;

    // Centring on the mean of the grouped rows; every row is centred.
    double magnitude = 0;
    for (int i = 1; i <= n; ++i)
        if (isgrouped(groups, i, g))
            for (int j = 1; j <= m; ++j)
                magnitude = std::max(magnitude, std::fabs(data[i][j]));
    // The mean is summed about the first grouped row's value, so that data far from 0 keep it exact
    // to the rounding of their spread.
    int first = 1;
    while (first < n && !isgrouped(groups, first, g))
        ++first;
    for (int j = 1; j <= m; ++j) {
        double s = 0;
        for (int i = 1; i <= n; ++i)
            if (isgrouped(groups, i, g))
                s += data[i][j] - data[first][j];
        const double mean = data[first][j] + s / t;
        for (int i = 1; i <= n; ++i)
            data[i][j] -= mean;
    }

    res.Gmeans = makematrix(g, m);
    for (int i = 1; i <= n; ++i)
        if (isgrouped(groups, i, g))
            for (int j = 1; j <= m; ++j)
                res.Gmeans[groups[i]][j] += data[i][j];
    for (int k = 1; k <= g; ++k)
        for (int j = 1; j <= m; ++j)
            res.Gmeans[k][j] /= res.nk[k];

    TarrayDD W = makematrix(m, m), B = makematrix(m, m);
    TarrayD dev(static_cast<size_t>(m) + 1, 0.0);
    for (int i = 1; i <= n; ++i) {
        if (!isgrouped(groups, i, g))
            continue;
        const TarrayD& mu = res.Gmeans[groups[i]];
        for (int j = 1; j <= m; ++j)
            dev[j] = data[i][j] - mu[j];
        for (int j = 1; j <= m; ++j)
            for (int l = 1; l <= m; ++l)
                W[j][l] += dev[j] * dev[l];
    }
    for (int k = 1; k <= g; ++k)
        for (int j = 1; j <= m; ++j)
            for (int l = 1; l <= m; ++l)
                B[j][l] += res.nk[k] * res.Gmeans[k][j] * res.Gmeans[k][l];
    res.covWbak = makematrix(m, m);
    for (int j = 1; j <= m; ++j)
        for (int l = 1; l <= m; ++l)
            res.covWbak[j][l] = W[j][l] / (t - g);

    // W = Q diag(w) Qᵀ; S has the eigenvalues s = w / (t - g).
    TarrayD w, s;
    TarrayDD Q, Qs;
    TarrayDD work = W;
    jacobisorted(work, m, w, Q);
    work = res.covWbak;
    jacobisorted(work, m, s, Qs);
    // Directions of W below 1e-7 of the data's mean variance (over the grouped rows) are dropped,
    // and so are those that hold only the rounding of the data's magnitude: a threshold relative to
    // the data's scale, so that data in other units keep every axis. For data of unit variance it
    // is the fixed 1e-7.
    TarrayD a(static_cast<size_t>(m) + 1, 0.0), b(static_cast<size_t>(m) + 1, 0.0);
    double total = 0;
    for (int j = 1; j <= m; ++j)
        total += W[j][j] + B[j][j];
    const double roundoff = 16 * std::numeric_limits<double>::epsilon() * magnitude;
    const double wfloor = std::max(1e-7 * total / (double(m) * (t - 1)), t * roundoff * roundoff);
    for (int j = 1; j <= m; ++j)
        if (w[j] > 0 && w[j] >= wfloor) {
            a[j] = 1 / std::sqrt(w[j]);
            b[j] = 1 / std::sqrt(s[j]);
        }

    // H = diag(a) Qᵀ B Q diag(a), with the eigenvalues of W⁻¹B.
    TarrayDD BQ = makematrix(m, m), H = makematrix(m, m);
    for (int j = 1; j <= m; ++j)
        for (int l = 1; l <= m; ++l) {
            double sum = 0;
            for (int p = 1; p <= m; ++p)
                sum += B[j][p] * Q[p][l];
            BQ[j][l] = sum;
        }
    for (int j = 1; j <= m; ++j)
        for (int l = 1; l <= m; ++l) {
            double sum = 0;
            for (int p = 1; p <= m; ++p)
                sum += Q[p][j] * BQ[p][l];
            H[j][l] = a[j] * sum * a[l];
        }
    // H with every entry alike (no direction of W left, or no separation at all) is refused by
    // the eigen routine: there are no axes, and nothing below is a result.
    bool same = true;
    for (int j = 1; j <= m && same; ++j)
        for (int l = 1; l <= m && same; ++l)
            same = H[j][l] == H[1][1];
    res.degenerate = same;
    TarrayDD V;
    jacobisorted(H, m, res.eig, V);
    double etotal = 0;
    for (int k = 1; k <= r; ++k)
        etotal += res.eig[k];
    res.percent.assign(static_cast<size_t>(r) + 1, 0.0);
    // No separation at all (every row alike): the shares are 0, not 0/0.
    for (int k = 1; k <= r; ++k)
        res.percent[k] = etotal > 0 ? 100 * res.eig[k] / etotal : 0.0;

    res.CV = makematrix(m, r);
    for (int l = 1; l <= m; ++l)
        for (int k = 1; k <= r; ++k) {
            double sum = 0;
            for (int j = 1; j <= m; ++j)
                sum += Q[l][j] * b[j] * V[j][k];
            res.CV[l][k] = sum;
        }
    res.CVscores = makematrix(n, r);
    for (int i = 1; i <= n; ++i)
        for (int k = 1; k <= r; ++k) {
            double sum = 0;
            for (int l = 1; l <= m; ++l)
                sum += data[i][l] * res.CV[l][k];
            res.CVscores[i][k] = sum;
        }
    res.CVvis = makematrix(m, r);
    for (int j = 1; j <= m; ++j)
        for (int k = 1; k <= r; ++k) {
            double sum = 0;
            for (int l = 1; l <= m; ++l)
                sum += res.covWbak[j][l] * res.CV[l][k];
            res.CVvis[j][k] = sum;
        }

    // Classification by the pooled within-group covariance.
    TarrayDD Sinv;
    if (!invertscaled(W, t - g, m, Sinv)) {
        nlmessage("Classification failed, singular within-groups covar matrix");
        return cvaclassfailed;
    }
    res.covWbak = Sinv;
    res.classified.assign(static_cast<size_t>(n) + 1, 0);
    TarrayD d(static_cast<size_t>(m) + 1, 0.0);
    for (int i = 1; i <= n; ++i)
        res.classified[i] = nearestgroup(data[i], res.Gmeans, g, 0, dev, Sinv, m, d);

    int status = cvadone;
    jackknife(data, n, m, groups, g, W, res, status);
    return status;
}

} // namespace discrim
