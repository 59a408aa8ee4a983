/*
 * Fits a smooth map of the plane that carries n source points onto n target points, then evaluates
 * it and measures its local distortion. One linear solve gives the kernel weights and the affine
 * part for both target coordinates, and a Tthinplate keeps them with the source points. The
 * evaluating functions only read that state, so tpssolve must have succeeded first. The Jacobian
 * is analytic, while the strains come from finite differences of tpsmap.
 */
#include "numlib/thinplate.h"

#include <cmath>
#include <utility>

#include "numlib/linalg.h"
#include "numlib/svd.h"

namespace {

// U(r) = r² ln r = ½ r² ln r², U(0) = 0, from the squared distance.
inline double tpskernel2(double r2) { return r2 > 0 ? 0.5 * r2 * std::log(r2) : 0.0; }

} // namespace

bool tpsweights(const TarrayD& xs, const TarrayD& ys, const TarrayD& xt, const TarrayD& yt, int n, TarrayDD& B) {
    const int N = n + 3;
    TarrayDD L = makematrix(N, N);
    for (int p = 1; p <= n; ++p) {
        for (int q = 1; q <= n; ++q) {
            const double dx = xs[p] - xs[q], dy = ys[p] - ys[q];
            L[p][q] = p == q ? 0 : tpskernel2(dx * dx + dy * dy);
        }
        // The borders add a constant and a linear term to the kernel sums, so three points give a
        // 6 x 6 system.
        L[n + 1][p] = L[p][n + 1] = 1;
        L[n + 2][p] = L[p][n + 2] = xs[p];
        L[n + 3][p] = L[p][n + 3] = ys[p];
    }
    B = makematrix(N, 2);
    for (int p = 1; p <= n; ++p) {
        B[p][1] = xt[p];
        B[p][2] = yt[p];
    }
    int err = 0;
    // L is singular when two source points coincide or all lie on one line; failure reaches the
    // caller only through err.
    gaussj(L, N, B, 2, err, false);
    return err == 0;
}

bool tpssolve(const TarrayD& xs, const TarrayD& ys, const TarrayD& xt, const TarrayD& yt, int n, Tthinplate& s) {
    // s is overwritten before the solve, so it must not be used after a false return.
    s.n = n;
    s.xs.assign(xs.begin(), xs.begin() + n + 1);
    s.ys.assign(ys.begin(), ys.begin() + n + 1);
    return tpsweights(xs, ys, xt, yt, n, s.W);
}

void tpsmap(const Tthinplate& s, double x, double y, double& mx, double& my) {
    double sx = s.c1() + s.A11() * x + s.A12() * y, sy = s.c2() + s.A21() * x + s.A22() * y;
    for (int p = 1; p <= s.n; ++p) {
        const double dx = x - s.xs[p], dy = y - s.ys[p];
        const double k = tpskernel2(dx * dx + dy * dy);
        sx += s.W[p][1] * k;
        sy += s.W[p][2] * k;
    }
    mx = sx;
    my = sy;
}

void tpsjacobian(const Tthinplate& s, double x, double y, double J[2][2]) {
    double j11 = s.A11(), j12 = s.A12(), j21 = s.A21(), j22 = s.A22();
    for (int p = 1; p <= s.n; ++p) {
        const double dx = x - s.xs[p], dy = y - s.ys[p];
        const double r2 = dx * dx + dy * dy;
        // At a source point the term tends to 0, but computing it would give 0 times minus
        // infinity, a NaN.
        if (!(r2 > 0))
            continue;
        // d/dx of ½ r² ln r² is x (ln r² + 1).
        const double k = std::log(r2) + 1;
        j11 += s.W[p][1] * dx * k;
        j12 += s.W[p][1] * dy * k;
        j21 += s.W[p][2] * dx * k;
        j22 += s.W[p][2] * dy * k;
    }
    J[0][0] = j11;
    J[0][1] = j12;
    J[1][0] = j21;
    J[1][1] = j22;
}

double tpsexpansion(const Tthinplate& s, double x, double y) {
    double J[2][2];
    tpsjacobian(s, x, y, J);
    // The absolute value drops the sign, so a fold looks like plain expansion: diagonal 2, -3
    // gives 6.
    return std::fabs(J[0][0] * J[1][1] - J[1][0] * J[0][1]);
}

bool tpsstrains(const Tthinplate& s, double x, double y, Tprincipalstrains& strains, int& err) {
    constexpr double h = 0.00001;
    double q0x, q0y, q1x, q1y, q2x, q2y;
    tpsmap(s, x, y, q0x, q0y);
    tpsmap(s, x + h, y, q1x, q1y);
    tpsmap(s, x, y + h, q2x, q2y);
    const double d1x = q1x - q0x, d1y = q1y - q0y, d2x = q2x - q0x, d2y = q2y - q0y;
    const double n = d1x * d1x + d1y * d1y;
    // Rotates and scales the image of the x step onto (1, 0), so strains are relative to its
    // length: images (2h, 0) and (0, h) give 1 and 0.5.
    const double u = (d2x * d1x + d2y * d1y) / n - 0.5;
    const double v = (d1x * d2y - d1y * d2x) / n;
    TarrayDD C = makematrix(2, 2), V = makematrix(2, 2);
    TarrayD w(3, 0.0);
    C[1][1] = 1;
    C[2][1] = 0;
    C[1][2] = u + 0.5;
    C[2][2] = v;
    int e = 0;
    svdcmp(C, 2, 2, w, V, e, false);
    if (e > 0) {
        err = e;
        return false;
    }
    // svdcmp does not sort its values; the columns of C must move with them to keep each direction
    // paired with its strain.
    if (w[2] > w[1]) {
        std::swap(w[1], w[2]);
        std::swap(C[1][1], C[1][2]);
        std::swap(C[2][1], C[2][2]);
    }
    strains.w1 = w[1];
    strains.w2 = w[2];
    strains.major[0] = C[1][1];
    strains.major[1] = C[2][1];
    strains.minor[0] = C[1][2];
    strains.minor[1] = C[2][2];
    return true;
}
