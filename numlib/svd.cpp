/*
 * Factors a matrix as U·diag(w)·V^T, solves linear systems from the factors, sorts them and builds
 * pseudoinverses. In svdcore, a is first reduced to a bidiagonal matrix held in w and e, while the
 * reflection vectors stay behind in a. These are then expanded into V and U, and rotations reduce
 * e to negligible size while U and V follow along. Column j of U, column j of V and w[j] belong
 * together, so the sorting routines move all three at once. Double and long double share the
 * template bodies, and back-substitution needs the output of a finished decomposition.
 */
#include "numlib/svd.h"

#include <algorithm>
#include <cmath>

#include "numlib/messages.h"

namespace {

// Gives x the sign of y. A y of 0 counts as positive, so the magnitude of x survives; the
// reflections and the shift below depend on that when their pivot is 0.
template <typename T> T signof(T x, T y) { return y >= 0 ? std::abs(x) : -std::abs(x); }

// Squares only the ratio of the smaller to the larger magnitude, which is at most 1, so no square
// can overflow. For 3 and 4 the ratio is 0.75 and the result 4·sqrt(1.5625) = 5.
template <typename T> T pythagt(T a, T b) {
    const T absa = std::abs(a);
    const T absb = std::abs(b);
    if (absa > absb) {
        const T r = absb / absa;
        return absa * std::sqrt(1 + r * r);
    }
    // Reached with both arguments 0; without this return the ratio would be 0 / 0.
    if (absb == 0)
        return 0;
    const T r = absa / absb;
    return absb * std::sqrt(1 + r * r);
}

// Golub-Reinsch: Householder bidiagonalisation, accumulation of the right-hand and left-hand
// transformations, then QR sweeps with implicit shifts. One body for both precisions.
template <typename T>
void svdcore(std::vector<std::vector<T>>& a, int m, int n, std::vector<T>& w, std::vector<std::vector<T>>& v, int& err,
             bool keepalive) {
    if (n < 1)
        return;
    // The superdiagonal: e[i] stands above w[i] and couples columns i - 1 and i. e[1] has no place
    // in the matrix and must stay 0, because the splitting scan further down stops on it.
    std::vector<T> e(static_cast<size_t>(n + 1), T(0));
    // Sums of the column operations, gathered row by row so the matrices are read in memory order.
    std::vector<T> t(static_cast<size_t>(n + 1), T(0));
    T g = 0, scale = 0, anorm = 0;
    T s, f, h, c, x, y, z;
    int l = 0;

    // Householder reduction to upper bidiagonal form.
    for (int i = 1; i <= n; ++i) {
        if (keepalive)
            nlkeepalive();
        // Asked after the hook, so a stop raised while events run is seen in the same step.
        // Returning here leaves a, w and v partly transformed, with err as the only sign of it.
        if (nlstoprequested()) {
            err = 1;
            return;
        }
        l = i + 1;
        // g and scale still hold the result of the previous row reduction, so this stores the
        // superdiagonal entry one step late. At i = 1 both are 0, which makes e[1] = 0.
        e[i] = scale * g;
        g = s = scale = 0;
        if (i <= m) {
            for (int k = i; k <= m; ++k)
                scale += std::abs(a[k][i]);
            // Dividing by the sum of magnitudes keeps the squares in range. A column that is
            // entirely 0 needs no reflection: g stays 0 and so does w[i].
            if (scale != 0) {
                for (int k = i; k <= m; ++k) {
                    a[k][i] /= scale;
                    s += a[k][i] * a[k][i];
                }
                f = a[i][i];
                // g takes the sign opposite to f, so f - g adds magnitudes and loses no digits.
                // For a column (3, 4), scale = 7, s = 25/49, g = -5/7, h = -40/49, the leading
                // entry becomes 8/7 and w[i] = 7·(-5/7) = -5.
                g = -signof(std::sqrt(s), f);
                h = f * g - s;
                a[i][i] = f - g;
                // Column sums taken row by row (each sum keeps its order), then the update.
                for (int j = l; j <= n; ++j)
                    t[j] = 0;
                for (int k = i; k <= m; ++k) {
                    const T aki = a[k][i];
                    const T* ak = a[k].data();
                    for (int j = l; j <= n; ++j)
                        t[j] += aki * ak[j];
                }
                for (int j = l; j <= n; ++j)
                    t[j] = t[j] / h;
                for (int k = i; k <= m; ++k) {
                    const T aki = a[k][i];
                    T* ak = a[k].data();
                    for (int j = l; j <= n; ++j)
                        ak[j] += t[j] * aki;
                }
                // The reflection vector stays in column i, back in its original scale, because the
                // left-hand accumulation reads it from there.
                for (int k = i; k <= m; ++k)
                    a[k][i] *= scale;
            }
        }
        w[i] = scale * g;
        g = s = scale = 0;
        // The last column has nothing to its right, and rows beyond m do not exist when m < n.
        if (i <= m && i != n) {
            for (int k = l; k <= n; ++k)
                scale += std::abs(a[i][k]);
            if (scale != 0) {
                for (int k = l; k <= n; ++k) {
                    a[i][k] /= scale;
                    s += a[i][k] * a[i][k];
                }
                f = a[i][l];
                g = -signof(std::sqrt(s), f);
                h = f * g - s;
                a[i][l] = f - g;
                // Borrows e[l..n] as scratch for the scaled row vector. Nothing is lost, since
                // each of these entries gets its final value at the top of a later step.
                for (int k = l; k <= n; ++k)
                    e[k] = a[i][k] / h;
                for (int j = l; j <= m; ++j) {
                    T sum = 0;
                    for (int k = l; k <= n; ++k)
                        sum += a[j][k] * a[i][k];
                    for (int k = l; k <= n; ++k)
                        a[j][k] += sum * e[k];
                }
                for (int k = l; k <= n; ++k)
                    a[i][k] *= scale;
            }
        }
        // The largest column sum of the bidiagonal matrix, the yardstick against which entries are
        // later judged negligible.
        anorm = std::max(anorm, std::abs(w[i]) + std::abs(e[i]));
    }

    // Accumulation of the right-hand transformations.
    for (int i = n; i >= 1; --i) {
        if (keepalive)
            nlkeepalive();
        if (nlstoprequested()) {
            err = 1;
            return;
        }
        if (i < n) {
            // Here g is e[i + 1] and l is i + 1, both left by the previous pass. g = 0 means row i
            // had no reflection; this also covers i > m, where row i of a must not be read.
            if (g != 0) {
                // Two separate divisions, because the product a[i][l]·g could underflow.
                for (int j = l; j <= n; ++j)
                    v[j][i] = (a[i][j] / a[i][l]) / g;
                for (int j = l; j <= n; ++j)
                    t[j] = 0;
                for (int k = l; k <= n; ++k) {
                    const T aik = a[i][k];
                    const T* vk = v[k].data();
                    for (int j = l; j <= n; ++j)
                        t[j] += aik * vk[j];
                }
                for (int k = l; k <= n; ++k) {
                    const T vki = v[k][i];
                    T* vk = v[k].data();
                    for (int j = l; j <= n; ++j)
                        vk[j] += t[j] * vki;
                }
            }
            for (int j = l; j <= n; ++j) {
                v[i][j] = 0;
                v[j][i] = 0;
            }
        }
        v[i][i] = 1;
        g = e[i];
        l = i;
    }

    // Accumulation of the left-hand transformations.
    for (int i = std::min(m, n); i >= 1; --i) {
        if (keepalive)
            nlkeepalive();
        if (nlstoprequested()) {
            err = 1;
            return;
        }
        l = i + 1;
        g = w[i];
        for (int j = l; j <= n; ++j)
            a[i][j] = 0;
        if (g != 0) {
            g = 1 / g;
            for (int j = l; j <= n; ++j)
                t[j] = 0;
            // The sum can start at l because row i was just cleared to the right of the diagonal.
            for (int k = l; k <= m; ++k) {
                const T aki = a[k][i];
                const T* ak = a[k].data();
                for (int j = l; j <= n; ++j)
                    t[j] += aki * ak[j];
            }
            for (int j = l; j <= n; ++j)
                t[j] = (t[j] / a[i][i]) * g;
            for (int k = i; k <= m; ++k) {
                const T aki = a[k][i];
                T* ak = a[k].data();
                for (int j = l; j <= n; ++j)
                    ak[j] += t[j] * aki;
            }
            for (int j = i; j <= m; ++j)
                a[j][i] *= g;
        } else {
            // Without a reflection, column i is cleared, and the addition of 1 below turns it into
            // the i-th unit vector.
            for (int j = i; j <= m; ++j)
                a[j][i] = 0;
        }
        a[i][i] += 1;
    }

    // Diagonalisation of the bidiagonal form.
    for (int k = n; k >= 1; --k) {
        if (keepalive)
            nlkeepalive();
        if (nlstoprequested()) {
            err = 1;
            return;
        }
        for (int its = 1; its <= 100; ++its) {
            bool cancel = true;
            int nm = 0;
            // Finds the start l of the block ending at k that can be treated alone. An entry is
            // negligible when adding it to anorm changes nothing: in double precision with anorm =
            // 1, 1e-17 is, 1e-15 is not. For finite data the scan ends at l = 1 at the latest,
            // since e[1] = 0, so w[0] is not consulted.
            for (l = k; l >= 1; --l) {
                nm = l - 1;
                if (std::abs(e[l]) + anorm == anorm) {
                    cancel = false;
                    break;
                }
                if (std::abs(w[nm]) + anorm == anorm)
                    break;
            }
            // w[l - 1] is negligible but e[l] is not. Rotations of column nm of U with columns
            // l..k remove e[l], which separates the block from the rows above it.
            if (cancel) {
                c = 0;
                s = 1;
                for (int i = l; i <= k; ++i) {
                    f = s * e[i];
                    e[i] = c * e[i];
                    if (std::abs(f) + anorm == anorm)
                        break;
                    g = w[i];
                    h = pythagt(f, g);
                    w[i] = h;
                    // h is not 0 here, because f has just been found not negligible.
                    h = 1 / h;
                    c = g * h;
                    s = -f * h;
                    for (int j = 1; j <= m; ++j) {
                        const T yy = a[j][nm];
                        const T zz = a[j][i];
                        a[j][nm] = yy * c + zz * s;
                        a[j][i] = zz * c - yy * s;
                    }
                }
            }
            z = w[k];
            // The block has shrunk to one entry, so w[k] has converged. A negative value is made
            // positive by negating its column of V, which leaves the product U·diag(w)·V^T
            // unchanged.
            if (l == k) {
                if (z < 0) {
                    w[k] = -z;
                    for (int j = 1; j <= n; ++j)
                        v[j][k] = -v[j][k];
                }
                break;
            }
            // Convergence is tested before this limit, so at most 99 sweeps are made for one
            // value.
            if (its == 100) {
                err = 1;
                nlmessage("SVD did not converge");
                return;
            }
            x = w[l];
            nm = k - 1;
            y = w[nm];
            g = e[nm];
            h = e[k];
            // Derives the shift from the trailing 2 x 2 part of the block, which speeds up the
            // convergence of e[k]. The divisions rely on the scan having gone past k, that is on
            // e[k] and w[k - 1] not being negligible.
            f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2 * h * y);
            g = pythagt(f, T(1));
            f = ((x - z) * (x + z) + h * ((y / (f + signof(g, f))) - h)) / x;
            c = s = 1;
            // Chases the unwanted entry down the block: each step makes one rotation of columns,
            // collected in V, and one of rows, collected in U.
            for (int j = l; j <= nm; ++j) {
                const int i = j + 1;
                g = e[i];
                y = w[i];
                h = s * g;
                g = c * g;
                z = pythagt(f, h);
                e[j] = z;
                c = f / z;
                s = h / z;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y *= c;
                for (int r = 1; r <= n; ++r) {
                    const T xx = v[r][j];
                    const T zz = v[r][i];
                    v[r][j] = xx * c + zz * s;
                    v[r][i] = zz * c - xx * s;
                }
                z = pythagt(f, h);
                w[j] = z;
                // With z = 0 any rotation would do, so the c and s of the column rotation are kept
                // instead of dividing by 0.
                if (z != 0) {
                    z = 1 / z;
                    c = f * z;
                    s = h * z;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                for (int r = 1; r <= m; ++r) {
                    const T yy = a[r][j];
                    const T zz = a[r][i];
                    a[r][j] = yy * c + zz * s;
                    a[r][i] = zz * c - yy * s;
                }
            }
            // The sweep wrote a value to e[l], which lies outside the block; resetting it keeps
            // the split, and keeps e[1] = 0 when l = 1.
            e[l] = 0;
            e[k] = f;
            w[k] = x;
        }
    }
}

// Works from right to left through V·diag(1/w)·U^T·b: t receives the scaled projections of b on
// the columns of U, then x combines the columns of V. All of b is read before x is written.
template <typename T>
void svbksbcore(const std::vector<std::vector<T>>& u, const std::vector<T>& w, const std::vector<std::vector<T>>& v,
                int m, int n, int np, const std::vector<T>& b, std::vector<T>& x) {
    std::vector<T> t(static_cast<size_t>(std::max(np, n) + 1), T(0));
    for (int j = 1; j <= n; ++j) {
        T s = 0;
        // Skipping w[j] = 0 drops that direction from the solution. With w = (2, 0) and
        // projections (6, 5), t becomes (3, 0).
        if (w[j] != 0) {
            for (int i = 1; i <= m; ++i)
                s += u[i][j] * b[i];
            s /= w[j];
        }
        t[j] = s;
    }
    for (int j = 1; j <= n; ++j) {
        T s = 0;
        for (int k = 1; k <= n; ++k)
            s += v[j][k] * t[k];
        x[j] = s;
    }
}

void swapcolumns(TarrayDD& a, int i, int k, int rows) {
    for (int r = 1; r <= rows; ++r)
        std::swap(a[r][i], a[r][k]);
}

} // namespace

double pythag(double a, double b) { return pythagt(a, b); }

long double pythagext(long double a, long double b) { return pythagt(a, b); }

void svdcmp(TarrayDD& a, int m, int n, TarrayD& w, TarrayDD& v, int& err, bool keepalive) {
    svdcore(a, m, n, w, v, err, keepalive);
}

void svdcmpext(TarrayEE& a, int m, int n, TarrayE& w, TarrayEE& v, int& err) { svdcore(a, m, n, w, v, err, false); }

void svbksb(const TarrayDD& u, const TarrayD& w, const TarrayDD& v, int m, int n, int /*mp*/, int np, const TarrayD& b,
            TarrayD& x) {
    svbksbcore(u, w, v, m, n, np, b, x);
}

void svbksbext(const TarrayEE& u, const TarrayE& w, const TarrayEE& v, int m, int n, int /*mp*/, int np,
               const TarrayE& b, TarrayE& x) {
    svbksbcore(u, w, v, m, n, np, b, x);
}

// Shell sort that carries whole columns of u and v along with each w, followed by the choice of
// signs.
void svdreorder(TarrayDD& u, TarrayDD& v, TarrayD& w, int m, int n) {
    if (n < 1)
        return;
    TarrayD su(static_cast<size_t>(m + 1)), sv(static_cast<size_t>(n + 1));
    int inc = 1;
    // Grows the gap through 1, 4, 13, ... past n; the loop below divides it down again. For n = 5
    // it reaches 13 and the passes use gaps 4 and 1.
    do {
        inc = 3 * inc + 1;
    } while (inc <= n);
    do {
        inc /= 3;
        for (int i = inc + 1; i <= n; ++i) {
            const double sw = w[i];
            for (int r = 1; r <= m; ++r)
                su[r] = u[r][i];
            for (int r = 1; r <= n; ++r)
                sv[r] = v[r][i];
            int j = i;
            // j starts above inc, and the break below ends the loop before j - inc could fall
            // under 1. The strict comparison leaves equal values where they are.
            while (w[j - inc] < sw) {
                w[j] = w[j - inc];
                for (int r = 1; r <= m; ++r)
                    u[r][j] = u[r][j - inc];
                for (int r = 1; r <= n; ++r)
                    v[r][j] = v[r][j - inc];
                j -= inc;
                if (j <= inc)
                    break;
            }
            w[j] = sw;
            for (int r = 1; r <= m; ++r)
                u[r][j] = su[r];
            for (int r = 1; r <= n; ++r)
                v[r][j] = sv[r];
        }
    } while (inc > 1);
    for (int k = 1; k <= n; ++k) {
        int negatives = 0;
        for (int r = 1; r <= m; ++r)
            if (u[r][k] < 0)
                ++negatives;
        for (int r = 1; r <= n; ++r)
            if (v[r][k] < 0)
                ++negatives;
        // Negating both vectors of a pair leaves U·diag(w)·V^T unchanged. With m = 3 and n = 2 the
        // limit is 5 / 2 = 2, so three negative entries cause the change.
        if (negatives > (m + n) / 2) {
            for (int r = 1; r <= m; ++r)
                u[r][k] = -u[r][k];
            for (int r = 1; r <= n; ++r)
                v[r][k] = -v[r][k];
        }
    }
}

void eigsrt2(TarrayD& w, TarrayDD& u, TarrayDD& v, int n, int m) {
    for (int i = 1; i < n; ++i) {
        int k = i;
        double p = w[i];
        // The >= picks the last of equal maxima, so equal values can trade places together with
        // their columns: (5, 5, 2) swaps its first two.
        for (int j = i + 1; j <= n; ++j)
            if (w[j] >= p) {
                k = j;
                p = w[j];
            }
        if (k != i) {
            std::swap(w[i], w[k]);
            swapcolumns(u, i, k, n);
            swapcolumns(v, i, k, m);
        }
    }
}

// Decomposes a, then forms V·diag(1/w)·U^T, leaving out the directions whose singular value is 0.
void pseudoinverse(TarrayDD& a, int n, TarrayDD& ainv, int& rank) {
    ainv = makematrix(n, n);
    TarrayD w(static_cast<size_t>(n + 1), 0.0);
    TarrayDD v = makematrix(n, n);
    int err = 0;
    svdcmp(a, n, n, w, v, err, false);
    // A stop request also ends here, so the message appears although svdcmp stays silent in that
    // case; after failed convergence both messages are shown.
    if (err > 0) {
        nlmessage("SVD failed");
        ainv.clear();
        return;
    }
    double wmax = 0;
    for (int i = 1; i <= n; ++i)
        if (w[i] > wmax)
            wmax = w[i];
    // For a zero matrix wmax and the cutoff are 0, every w[i] is 0, and the result is rank 0 with
    // an inverse of zeros.
    const double cutoff = 1e-20 * wmax;
    int kept = 0;
    for (int i = 1; i <= n; ++i) {
        if (w[i] < cutoff)
            w[i] = 0;
        if (w[i] != 0)
            ++kept;
    }
    rank = kept;
    // Overwrites v with V·diag(1/w), so the product below needs no division. With w = (4, 0)
    // column 1 is divided by 4 and column 2 becomes 0.
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i)
            v[i][j] = w[j] != 0 ? v[i][j] / w[j] : 0.0;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
            double s = 0;
            for (int k = 1; k <= n; ++k)
                s += v[i][k] * a[j][k];
            // The row index j on a supplies the transpose of U.
            ainv[i][j] = s;
        }
}
