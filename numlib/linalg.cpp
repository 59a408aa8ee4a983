#include "numlib/linalg.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "numlib/eigen.h"
#include "numlib/messages.h"

namespace {

#ifndef __SSE2__
// The largest |x[l]| over the columns in `cols` (ascending), the last one on ties; entries that
// are not numbers never count. best stays -1 and pos 0 when none counts.
void linalgrowmax(const double* x, const std::vector<int>& cols, double& best, int& pos) {
    best = -1;
    pos = 0;
    for (const int l : cols) {
        const double v = std::abs(x[l]);
        if (v >= best) {
            best = v;
            pos = l;
        }
    }
}
#else
// The largest |x[l]| over the row x[1..n] where keep[l] has all bits set (zero bits elsewhere), the
// last one on ties; entries that are not numbers never count. best = -1 and pos = 0 when none
// counts. Four lanes in two registers each keep their largest value and its last column; the
// result is the largest of them, at the latest column among the lanes that reach it. With
// `eliminate`, x[l] -= piv[l] * f is done first for every l, in the same pass.
template <bool eliminate>
void linalgrowmaxmasked(double* x, const double* piv, double f, const double* keep, int n, double& best, int& pos) {
    const __m128d sign = _mm_set1_pd(-0.0), none = _mm_set1_pd(-1), step = _mm_set1_pd(4);
    __m128d b0 = none, b1 = none, p0 = _mm_setzero_pd(), p1 = _mm_setzero_pd();
    __m128d l0 = _mm_set_pd(2, 1), l1 = _mm_set_pd(4, 3);
    const __m128d fv = _mm_set1_pd(f);
    int l = 1;
    for (; l + 3 <= n; l += 4) {
        __m128d x0 = _mm_loadu_pd(x + l), x1 = _mm_loadu_pd(x + l + 2);
        if constexpr (eliminate) {
            x0 = _mm_sub_pd(x0, _mm_mul_pd(_mm_loadu_pd(piv + l), fv));
            x1 = _mm_sub_pd(x1, _mm_mul_pd(_mm_loadu_pd(piv + l + 2), fv));
            _mm_storeu_pd(x + l, x0);
            _mm_storeu_pd(x + l + 2, x1);
        }
        const __m128d k0 = _mm_loadu_pd(keep + l), k1 = _mm_loadu_pd(keep + l + 2);
        // |x| where the column counts, -1 elsewhere (a not-a-number stays one and never compares).
        const __m128d v0 = _mm_or_pd(_mm_and_pd(k0, _mm_andnot_pd(sign, x0)), _mm_andnot_pd(k0, none));
        const __m128d v1 = _mm_or_pd(_mm_and_pd(k1, _mm_andnot_pd(sign, x1)), _mm_andnot_pd(k1, none));
        const __m128d g0 = _mm_cmpge_pd(v0, b0), g1 = _mm_cmpge_pd(v1, b1);
        b0 = _mm_or_pd(_mm_and_pd(g0, v0), _mm_andnot_pd(g0, b0));
        b1 = _mm_or_pd(_mm_and_pd(g1, v1), _mm_andnot_pd(g1, b1));
        p0 = _mm_or_pd(_mm_and_pd(g0, l0), _mm_andnot_pd(g0, p0));
        p1 = _mm_or_pd(_mm_and_pd(g1, l1), _mm_andnot_pd(g1, p1));
        l0 = _mm_add_pd(l0, step);
        l1 = _mm_add_pd(l1, step);
    }
    double bk[5], pk[5];
    _mm_storeu_pd(bk, b0);
    _mm_storeu_pd(bk + 2, b1);
    _mm_storeu_pd(pk, p0);
    _mm_storeu_pd(pk + 2, p1);
    bk[4] = -1;
    pk[4] = 0;
    for (; l <= n; ++l) {
        if constexpr (eliminate)
            x[l] -= piv[l] * f;
        const double v = std::abs(x[l]);
        if (std::bit_cast<uint64_t>(keep[l]) != 0 && v >= bk[4]) {
            bk[4] = v;
            pk[4] = l;
        }
    }
    best = std::max(std::max(std::max(bk[0], bk[1]), std::max(bk[2], bk[3])), bk[4]);
    pos = 0;
    if (best < 0) {
        best = -1;
        return;
    }
    for (int k = 0; k < 5; ++k)
        if (bk[k] == best && static_cast<int>(pk[k]) > pos)
            pos = static_cast<int>(pk[k]);
}
#endif

// The columns not yet pivoted, and the row maximum over them.
class Tlinalgfreecols {
public:
    explicit Tlinalgfreecols(int n) : n(n) {
        for (int k = 1; k <= n; ++k)
            cols.push_back(k);
#ifdef __SSE2__
        keep.assign(static_cast<size_t>(n) + 2, std::bit_cast<double>(~uint64_t{0}));
        keep[0] = 0;
#endif
    }
    void remove(int col) {
        cols.erase(std::find(cols.begin(), cols.end(), col));
#ifdef __SSE2__
        keep[static_cast<size_t>(col)] = 0;
#endif
    }
    void rowmax(double* x, double& best, int& pos) const {
#ifdef __SSE2__
        linalgrowmaxmasked<false>(x, nullptr, 0, keep.data(), n, best, pos);
#else
        linalgrowmax(x, cols, best, pos);
#endif
    }
    // x[l] -= piv[l] * f for l = 1..n, then rowmax.
    void eliminatemax(double* __restrict x, const double* __restrict piv, double f, double& best, int& pos) const {
#ifdef __SSE2__
        linalgrowmaxmasked<true>(x, piv, f, keep.data(), n, best, pos);
#else
        for (int l = 1; l <= n; ++l)
            x[l] -= piv[l] * f;
        linalgrowmax(x, cols, best, pos);
#endif
    }

private:
    int n;
    std::vector<int> cols;
#ifdef __SSE2__
    std::vector<double> keep;
#endif
};

} // namespace

void gaussj(TarrayDD& a, int n, TarrayDD& b, int m, int& err, bool /*flag*/) {
    // Full pivoting takes the last entry of largest magnitude in row-major order among the rows and
    // columns not yet pivoted. The row maxima for the next step are found right after each row's
    // elimination, while the row is in cache; the rows are then compared in order, which picks the
    // same entry as one scan of the whole remaining matrix.
    const size_t size = static_cast<size_t>(n > 0 ? n + 1 : 1);
    TarrayI ipiv(size, 0), indxr(size, 0), indxc(size, 0);
    Tlinalgfreecols freecols(n);
    TarrayD rowbest(size, -1);
    TarrayI rowpos(size, 0);
    for (int j = 1; j <= n; ++j) {
        double best = -1;
        int pos = 0;
        freecols.rowmax(a[j].data(), best, pos);
        rowbest[j] = best;
        rowpos[j] = pos;
    }
    for (int i = 1; i <= n; ++i) {
        double big = 0;
        int irow = 0, icol = 0;
        for (int j = 1; j <= n; ++j)
            if (ipiv[j] == 0 && rowbest[j] >= big) {
                big = rowbest[j];
                irow = j;
                icol = rowpos[j];
            }
        // Entries that are not numbers are never taken as pivots.
        if (icol == 0) {
            nlmessage("Error in Gauss - singular matrix");
            err = 1;
            return;
        }
        ++ipiv[icol];
        freecols.remove(icol);
        if (irow != icol) {
            for (int l = 1; l <= n; ++l)
                std::swap(a[irow][l], a[icol][l]);
            for (int l = 1; l <= m; ++l)
                std::swap(b[irow][l], b[icol][l]);
        }
        indxr[i] = irow;
        indxc[i] = icol;
        if (std::abs(a[icol][icol]) < 1e-30) {
            nlmessage("Error in Gauss - ill conditioned matrix");
            err = 1;
            return;
        }
        const double pivinv = 1 / a[icol][icol];
        a[icol][icol] = 1;
        double* const prow = a[icol].data();
        for (int l = 1; l <= n; ++l)
            prow[l] *= pivinv;
        double* const pb = m > 0 ? b[icol].data() : nullptr;
        for (int l = 1; l <= m; ++l)
            pb[l] *= pivinv;
        for (int r = 1; r <= n; ++r) {
            if (r == icol)
                continue;
            double* __restrict const row = a[r].data();
            const double* __restrict const piv = prow;
            const double f = row[icol];
            row[icol] = 0;
            const bool search = i < n && ipiv[r] == 0;
            if (search)
                freecols.eliminatemax(row, piv, f, rowbest[r], rowpos[r]);
            else
                for (int l = 1; l <= n; ++l)
                    row[l] -= piv[l] * f;
            if (m > 0) {
                double* __restrict const brow = b[r].data();
                const double* __restrict const bpiv = pb;
                for (int l = 1; l <= m; ++l)
                    brow[l] -= bpiv[l] * f;
            }
        }
    }
    for (int l = n; l >= 1; --l)
        if (indxr[l] != indxc[l])
            for (int k = 1; k <= n; ++k)
                std::swap(a[k][indxr[l]], a[k][indxc[l]]);
}

bool ludcmp(TarrayDD& a, int n, TarrayI& indx, double& d) {
    d = 1;
    TarrayD vv(static_cast<size_t>(n > 0 ? n + 1 : 1), 0.0);
    for (int i = 1; i <= n; ++i) {
        double big = 0;
        for (int j = 1; j <= n; ++j)
            if (std::abs(a[i][j]) > big)
                big = std::abs(a[i][j]);
        // A zero row: stop at once, before any elimination.
        if (big == 0)
            return false;
        vv[i] = 1 / big;
    }
    for (int j = 1; j <= n; ++j) {
        for (int i = 1; i < j; ++i) {
            double sum = a[i][j];
            for (int k = 1; k < i; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        double big = 0;
        int imax = j; // stays j when no candidate compares (entries that are not numbers)
        for (int i = j; i <= n; ++i) {
            double sum = a[i][j];
            for (int k = 1; k < j; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            const double dum = vv[i] * std::abs(sum);
            if (dum >= big) {
                big = dum;
                imax = i;
            }
        }
        if (j != imax) {
            for (int k = 1; k <= n; ++k)
                std::swap(a[imax][k], a[j][k]);
            d = -d;
            vv[imax] = vv[j];
        }
        indx[j] = imax;
        if (a[j][j] == 0)
            a[j][j] = 1e-20;
        if (j != n)
            for (int i = j + 1; i <= n; ++i)
                a[i][j] /= a[j][j];
    }
    return true;
}

namespace {

// Eigenvectors of the covariance matrix s (dim x dim), sorted by descending eigenvalue, with
// negative eigenvalues made positive and their vectors negated. A degenerate matrix leaves v zero.
TarrayDD principalaxes(TarrayDD& s, int dim) {
    TarrayD d;
    TarrayDD v;
    jacobisorted(s, dim, d, v);
    for (int k = 1; k <= dim; ++k)
        if (d[k] < 0) {
            d[k] = -d[k];
            for (int r = 1; r <= dim; ++r)
                v[r][k] = -v[r][k];
        }
    return v;
}

double mean(const TarrayD& x, int n) {
    double s = 0;
    for (int i = 1; i <= n; ++i)
        s += x[i];
    return s / n;
}

} // namespace

void alignpca2d(TarrayD& x, TarrayD& y, int n) {
    // The covariance needs at least two points; fewer are left as they are.
    if (n < 2)
        return;
    const double mx = mean(x, n), my = mean(y, n);
    TarrayDD s = makematrix(2, 2);
    for (int i = 1; i <= n; ++i) {
        const double dx = x[i] - mx, dy = y[i] - my;
        s[1][1] += dx * dx;
        s[1][2] += dx * dy;
        s[2][2] += dy * dy;
    }
    s[1][1] /= n - 1;
    s[1][2] /= n - 1;
    s[2][2] /= n - 1;
    s[2][1] = s[1][2];
    const TarrayDD v = principalaxes(s, 2);
    const double theta = std::atan2(v[2][1], v[1][1]);
    const double c = std::cos(theta), sn = std::sin(theta);
    for (int i = 1; i <= n; ++i) {
        const double px = x[i], py = y[i];
        x[i] = px * c + py * sn;
        y[i] = -px * sn + py * c;
    }
}

void alignpca3d(TarrayD& x, TarrayD& y, TarrayD& z, int n) {
    if (n < 2)
        return;
    const TarrayD* c[4] = {nullptr, &x, &y, &z};
    const double m[4] = {0, mean(x, n), mean(y, n), mean(z, n)};
    TarrayDD s = makematrix(3, 3);
    for (int p = 1; p <= 3; ++p)
        for (int q = p; q <= 3; ++q) {
            double sum = 0;
            for (int i = 1; i <= n; ++i)
                sum += ((*c[p])[i] - m[p]) * ((*c[q])[i] - m[q]);
            s[p][q] = s[q][p] = sum / (n - 1);
        }
    const TarrayDD v = principalaxes(s, 3);
    for (int i = 1; i <= n; ++i) {
        const double px = x[i], py = y[i], pz = z[i];
        x[i] = v[1][1] * px + v[2][1] * py + v[3][1] * pz;
        y[i] = v[1][2] * px + v[2][2] * py + v[3][2] * pz;
        z[i] = v[1][3] * px + v[2][3] * py + v[3][3] * pz;
    }
}

void lubksb(const TarrayDD& a, int n, const TarrayI& indx, TarrayD& b) {
    int ii = 0;
    for (int i = 1; i <= n; ++i) {
        const int ip = indx[i];
        double sum = b[ip];
        b[ip] = b[i];
        if (ii != 0)
            for (int j = ii; j <= i - 1; ++j)
                sum -= a[i][j] * b[j];
        else if (sum != 0)
            ii = i;
        b[i] = sum;
    }
    for (int i = n; i >= 1; --i) {
        double sum = b[i];
        for (int j = i + 1; j <= n; ++j)
            sum -= a[i][j] * b[j];
        b[i] = sum / a[i][i];
    }
}
