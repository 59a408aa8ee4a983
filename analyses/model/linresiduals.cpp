#include "analyses/model/linresiduals.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

#include "numlib/distributions.h"
#include "numlib/eigen.h"
#include "numlib/linalg.h"
#include "numlib/stats.h"

namespace linmod {

TarrayD durbineigenvalues(const TarrayD& x, int n) {
    // The hat matrix of X = [1, x] from x centred on its mean: H(i, j) = 1/n + d_i d_j / Sdd. x has
    // spread (a line was fitted). (X'X)^-1 from raw sums would be rounding for x far from 0.
    const double xm = shiftedmean(x.data(), n);
    TarrayD dev(static_cast<size_t>(n + 1), 0.0);
    double sdd = 0.0;
    for (int i = 1; i <= n; ++i) {
        dev[static_cast<size_t>(i)] = x[static_cast<size_t>(i)] - xm;
        sdd += dev[static_cast<size_t>(i)] * dev[static_cast<size_t>(i)];
    }
    auto hat = [&](int i, int j) { return 1.0 / n + dev[static_cast<size_t>(i)] * dev[static_cast<size_t>(j)] / sdd; };
    // RT = R T with R = I - H; T is tridiagonal, so each element takes three terms.
    TarrayDD rt = makematrix(n, n);
    for (int i = 1; i <= n; ++i) {
        auto r = [&](int k) { return (k == i ? 1.0 : 0.0) - hat(i, k); };
        for (int j = 1; j <= n; ++j) {
            const double diag = (j == 1 || j == n) ? 1.0 : 2.0;
            double v = r(j) * diag;
            if (j > 1)
                v -= r(j - 1);
            if (j < n)
                v -= r(j + 1);
            rt[static_cast<size_t>(i)][static_cast<size_t>(j)] = v;
        }
    }
    // W = RT R = RT - (RT X) C X': H has rank 2, so RT H needs two sums per row.
    TarrayDD w = makematrix(n, n);
    for (int i = 1; i <= n; ++i) {
        const TarrayD& row = rt[static_cast<size_t>(i)];
        double s0 = 0.0, s1 = 0.0;
        for (int k = 1; k <= n; ++k) {
            s0 += row[static_cast<size_t>(k)];
            s1 += row[static_cast<size_t>(k)] * dev[static_cast<size_t>(k)];
        }
        for (int j = 1; j <= n; ++j)
            w[static_cast<size_t>(i)][static_cast<size_t>(j)] =
                row[static_cast<size_t>(j)] - (s0 / n + s1 * dev[static_cast<size_t>(j)] / sdd);
    }
    // Symmetric in exact arithmetic: the eigen routine reads the lower triangle, take the mean.
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j < i; ++j) {
            const double m = (w[static_cast<size_t>(i)][static_cast<size_t>(j)] +
                              w[static_cast<size_t>(j)][static_cast<size_t>(i)]) /
                             2.0;
            w[static_cast<size_t>(i)][static_cast<size_t>(j)] = w[static_cast<size_t>(j)][static_cast<size_t>(i)] = m;
        }
    TarrayD d;
    eigenvalues(w, n, d);
    std::sort(d.begin() + 1, d.begin() + n + 1, std::greater<double>());
    d.resize(static_cast<size_t>(std::max(n - 2, 0) + 1));
    return d;
}

double GRADSOL(const TarrayD& A, int M, double C, int N) {
    const double dw = A[0];
    auto a = [&](int k) { return A[static_cast<size_t>(k)]; };
    int h = 1, d = 1;
    if (a(1) > a(M)) {
        h = M;
        d = -1;
    }
    // The first value in scan order that reaches dw.
    int i = 0;
    bool found = false;
    for (int k = h; k >= 1 && k <= M; k += d)
        if (a(k) >= dw) {
            i = k;
            found = true;
            break;
        }
    if (!found) {
        if (C >= 0)
            return 1.0;
        i = d == 1 ? M + 1 : 0;
    }
    if (i == h && C <= 0)
        return 0.0;
    if (d == 1)
        i = i - 1;
    h = M - i;
    const double u = C == 0 ? static_cast<double>(h - i) : (a(1) - a(M)) * C;
    int s = 0, J1 = 0, J2 = 0, J3 = 0, J4 = 0;
    if (u >= 0) {
        s = 2;
        h = i;
        d = -d;
        J1 = 0;
        J2 = 2;
        J3 = 3;
        J4 = 1;
    } else {
        s = -2;
        i = i + 1;
        J1 = M - 2;
        J2 = M - 1;
        J3 = M + 1;
        J4 = M;
    }
    const double step = std::numbers::pi / (2.0 * N);
    double sum = (d + 1) / 2.0;
    double sgn = static_cast<double>(d) / N;
    const int passes = h % 2 == 0 ? 1 : 2;
    for (int pass = 1; pass <= passes; ++pass) {
        int j = J2;
        while ((s > 0 && j <= i) || (s < 0 && j >= i)) {
            const double v = (a(J4) + a(j)) / 2.0, w = (a(J4) - a(j)) / 2.0;
            double S = 0.0;
            for (int k = 1; k <= 2 * N - 1; k += 2) {
                const double g = v - w * std::cos(k * step);
                const double z = g - dw;
                double p = std::exp(-C / z);
                for (int l = 1; l <= J1; ++l)
                    p = p * z / (g - a(l));
                for (int l = J3; l <= M; ++l)
                    p = p * z / (g - a(l));
                S += std::sqrt(std::fabs(p));
            }
            sgn = -sgn;
            sum += sgn * S;
            J1 += s;
            J3 += s;
            J4 += s;
            j += s;
        }
        if (s == 2)
            J3 -= 1;
        else
            J1 += 1;
        J2 = 0;
        i = 0;
    }
    return sum;
}

Tresidualstats residualstats(const TarrayD& vec1, const TarrayD& vec2, double a, double b) {
    Tresidualstats r;
    const int n = static_cast<int>(vec1.size()) - 1;
    TarrayD e(static_cast<size_t>(n + 1), 0.0), q(static_cast<size_t>(n + 1), 0.0);
    // The residuals about the means: a line through the means (least squares, reduced major and
    // major axis) has an intercept that equals ym - a xm to rounding, and y - (a x + b) would
    // cancel the digits of data far from 0. Other lines keep their offset c from it.
    const double xm = shiftedmean(vec1.data(), n), ym = shiftedmean(vec2.data(), n);
    double c = b - (ym - a * xm);
    if (std::fabs(c) <= 8 * std::numeric_limits<double>::epsilon() * (std::fabs(b) + std::fabs(ym) + std::fabs(a * xm)))
        c = 0.0;
    double ss = 0.0;
    for (int i = 1; i <= n; ++i) {
        e[static_cast<size_t>(i)] = (vec2[static_cast<size_t>(i)] - ym) - a * (vec1[static_cast<size_t>(i)] - xm) - c;
        q[static_cast<size_t>(i)] = e[static_cast<size_t>(i)] * e[static_cast<size_t>(i)];
        ss += q[static_cast<size_t>(i)];
    }
    r.SEE = std::sqrt(ss / (n - 2));
    const double sq = vecstd(q);
    if (sq != 0.0) {
        double rho = veccov(vec1, q, n) / (vecstd(vec1) * sq);
        rho = std::clamp(rho, -1.0, 1.0);
        r.breusch = n * rho * rho;
        r.breuschp = gammq(0.5, r.breusch / 2.0);
    }
    if (ss > 0.0) {
        double num = 0.0;
        for (int i = 2; i <= n; ++i) {
            const double dd = e[static_cast<size_t>(i)] - e[static_cast<size_t>(i - 1)];
            num += dd * dd;
        }
        r.durbin = num / ss;
        if (n <= durbinexactmax) {
            TarrayD A = durbineigenvalues(vec1, n);
            A[0] = r.durbin;
            r.durbinp = GRADSOL(A, n - 2, 0.0, 12);
        }
    }
    return r;
}

} // namespace linmod
