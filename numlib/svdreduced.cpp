#include "numlib/svdreduced.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "numlib/svd.h"

namespace {

// Rows of a tall matrix taken into the factorisation at a time: a block small enough to stay in the
// processor's cache while all its reflections are applied.
int svdrblockrows(int n) { return std::max(32, 32768 / std::max(n, 1)); }

// The Householder reflection H = I - tau·u·uᵀ (u[0] = 1) that maps the vector (x0, x[1..len]) onto
// (beta, 0, ..., 0). The norm is taken on scaled values, so it neither overflows nor underflows.
// x[1..len] is replaced by u[1..len]. False (H = I) for a zero vector.
bool svdrhouse(double x0, double* x, size_t stride, size_t len, double& beta, double& tau) {
    double scale = std::abs(x0);
    for (size_t i = 0; i < len; ++i)
        scale = std::max(scale, std::abs(x[i * stride]));
    if (scale == 0)
        return false;
    double s = (x0 / scale) * (x0 / scale);
    for (size_t i = 0; i < len; ++i) {
        const double t = x[i * stride] / scale;
        s += t * t;
    }
    const double norm = scale * std::sqrt(s);
    beta = x0 >= 0 ? -norm : norm;
    const double u0 = x0 - beta;
    tau = (beta - x0) / beta;
    for (size_t i = 0; i < len; ++i)
        x[i * stride] /= u0;
    return true;
}

// Tall matrix: the n x n triangular factor R of a[1..m][1..n] (row-major, from 0), by Householder
// reflections of the running R stacked on one block of rows after the other.
void svdrtallfactor(const TarrayDD& a, int m, int n, Tsvdwvwork& work) {
    const size_t nn = static_cast<size_t>(n);
    std::vector<double>& r = work.factor;
    r.assign(nn * nn, 0.0);
    const int block = svdrblockrows(n);
    std::vector<double>& c = work.block;
    c.resize(static_cast<size_t>(block) * nn);
    std::vector<double>& w = work.sums;
    w.resize(nn);
    for (int first = 1; first <= m; first += block) {
        const int rows = std::min(block, m - first + 1);
        const size_t nr = static_cast<size_t>(rows);
        for (size_t i = 0; i < nr; ++i)
            std::copy(a[first + i].begin() + 1, a[first + i].begin() + 1 + n, c.begin() + i * nn);
        for (size_t k = 0; k < nn; ++k) {
            double beta, tau;
            double* rk = &r[k * nn];
            if (!svdrhouse(rk[k], &c[k], nn, nr, beta, tau))
                continue;
            // w = uᵀ·[R row k; block] over the columns right of k, gathered row by row.
            for (size_t j = k + 1; j < nn; ++j)
                w[j] = rk[j];
            for (size_t i = 0; i < nr; ++i) {
                const double ui = c[i * nn + k];
                const double* ci = &c[i * nn];
                for (size_t j = k + 1; j < nn; ++j)
                    w[j] += ui * ci[j];
            }
            for (size_t j = k + 1; j < nn; ++j) {
                w[j] *= tau;
                rk[j] -= w[j];
            }
            for (size_t i = 0; i < nr; ++i) {
                const double ui = c[i * nn + k];
                double* ci = &c[i * nn];
                for (size_t j = k + 1; j < nn; ++j)
                    ci[j] -= ui * w[j];
            }
            rk[k] = beta;
        }
    }
}

// An (n + 1) x (n + 1) matrix of zeros, reusing the rows of m.
void svdrsquare(TarrayDD& m, int n) {
    m.resize(static_cast<size_t>(n) + 1);
    for (TarrayD& row : m)
        row.assign(static_cast<size_t>(n) + 1, 0.0);
}

} // namespace

void svdwv(const TarrayDD& a, int m, int n, TarrayD& w, TarrayDD& v, int& err) {
    Tsvdwvwork work;
    svdwv(a, m, n, w, v, err, work);
}

void svdwv(const TarrayDD& a, int m, int n, TarrayD& w, TarrayDD& v, int& err, Tsvdwvwork& work) {
    if (m < 1 || n < 1)
        return;
    TarrayDD& f = work.square;
    TarrayDD& vf = work.squarev;
    if (m >= n) {
        svdrtallfactor(a, m, n, work);
        const std::vector<double>& r = work.factor;
        svdrsquare(f, n);
        for (int i = 1; i <= n; ++i)
            for (int j = i; j <= n; ++j)
                f[i][j] = r[static_cast<size_t>(i - 1) * n + static_cast<size_t>(j - 1)];
        svdrsquare(vf, n);
        svdcmp(f, n, n, w, vf, err, false);
        for (int i = 1; i <= n; ++i)
            std::copy(vf[i].begin() + 1, vf[i].begin() + 1 + n, v[i].begin() + 1);
        return;
    }

    // Wide matrix: A·H_1·…·H_m = [L 0] by reflections of the rows; the reflection vectors stay in the
    // rows right of their diagonal.
    const size_t nn = static_cast<size_t>(n), mm = static_cast<size_t>(m);
    std::vector<double>& q = work.factor;
    q.resize(mm * nn);
    for (size_t i = 0; i < mm; ++i)
        std::copy(a[i + 1].begin() + 1, a[i + 1].begin() + 1 + n, q.begin() + i * nn);
    std::vector<double>& taus = work.taus;
    taus.assign(mm, 0.0);
    for (size_t k = 0; k < mm; ++k) {
        double* qk = &q[k * nn];
        double beta, tau;
        if (!svdrhouse(qk[k], qk + k + 1, 1, nn - k - 1, beta, tau))
            continue;
        taus[k] = tau;
        for (size_t i = k + 1; i < mm; ++i) {
            double* qi = &q[i * nn];
            double dot = qi[k];
            for (size_t j = k + 1; j < nn; ++j)
                dot += qi[j] * qk[j];
            dot *= tau;
            qi[k] -= dot;
            for (size_t j = k + 1; j < nn; ++j)
                qi[j] -= dot * qk[j];
        }
        qk[k] = beta;
    }
    svdrsquare(f, m);
    for (int i = 1; i <= m; ++i)
        for (int j = 1; j <= i; ++j)
            f[i][j] = q[static_cast<size_t>(i - 1) * nn + static_cast<size_t>(j - 1)];
    svdrsquare(vf, m);
    svdcmp(f, m, m, w, vf, err, false);
    for (int k = m + 1; k <= n; ++k)
        w[k] = 0;

    // V = H_1·…·H_m·[V_L; 0], the last reflection applied first.
    for (int i = 1; i <= n; ++i)
        std::fill(v[i].begin() + 1, v[i].begin() + 1 + m, 0.0);
    for (int i = 1; i <= m; ++i)
        std::copy(vf[i].begin() + 1, vf[i].begin() + 1 + m, v[i].begin() + 1);
    std::vector<double>& s = work.sums;
    s.resize(mm + 1);
    for (size_t k = mm; k-- > 0;) {
        const double tau = taus[k];
        if (tau == 0)
            continue;
        const double* uk = &q[k * nn];
        // s = uᵀ·V over the rows k..n (u[k] = 1).
        for (int c = 1; c <= m; ++c)
            s[c] = v[k + 1][c];
        for (size_t j = k + 1; j < nn; ++j) {
            const double uj = uk[j];
            const double* vj = v[j + 1].data();
            for (int c = 1; c <= m; ++c)
                s[c] += uj * vj[c];
        }
        for (int c = 1; c <= m; ++c) {
            s[c] *= tau;
            v[k + 1][c] -= s[c];
        }
        for (size_t j = k + 1; j < nn; ++j) {
            const double uj = uk[j];
            double* vj = v[j + 1].data();
            for (int c = 1; c <= m; ++c)
                vj[c] -= uj * s[c];
        }
    }
}
