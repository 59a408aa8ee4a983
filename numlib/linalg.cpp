#include "numlib/linalg.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "numlib/eigen.h"
#include "numlib/messages.h"

namespace {

// The largest |x[l]| over the columns in `cols` (ascending), the last one on ties; entries that
// are not numbers never count. best stays -1 and pos 0 when none counts. Four interleaved runs
// keep their own largest value and its last column; the result is the largest of the four, at the
// latest column among the runs that reach it.
void linalgrowmax(const double* x, const std::vector<int>& cols, double& best, int& pos) {
    double b0 = -1, b1 = -1, b2 = -1, b3 = -1;
    int p0 = 0, p1 = 0, p2 = 0, p3 = 0;
    const size_t count = cols.size();
    const int* c = cols.data();
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const double v0 = std::abs(x[c[i]]), v1 = std::abs(x[c[i + 1]]);
        const double v2 = std::abs(x[c[i + 2]]), v3 = std::abs(x[c[i + 3]]);
        if (v0 >= b0) {
            b0 = v0;
            p0 = c[i];
        }
        if (v1 >= b1) {
            b1 = v1;
            p1 = c[i + 1];
        }
        if (v2 >= b2) {
            b2 = v2;
            p2 = c[i + 2];
        }
        if (v3 >= b3) {
            b3 = v3;
            p3 = c[i + 3];
        }
    }
    for (; i < count; ++i) {
        const double v = std::abs(x[c[i]]);
        if (v >= b0) {
            b0 = v;
            p0 = c[i];
        }
    }
    best = std::max(std::max(b0, b1), std::max(b2, b3));
    pos = 0;
    for (const auto& [bk, pk] : {std::pair{b0, p0}, std::pair{b1, p1}, std::pair{b2, p2}, std::pair{b3, p3}})
        if (bk == best && pk > pos)
            pos = pk;
}

} // namespace

void gaussj(TarrayDD& a, int n, TarrayDD& b, int m, int& err, bool /*flag*/) {
    // Full pivoting takes the last entry of largest magnitude in row-major order among the rows and
    // columns not yet pivoted. The row maxima for the next step are found right after each row's
    // elimination, while the row is in cache; the rows are then compared in order, which picks the
    // same entry as one scan of the whole remaining matrix.
    const size_t size = static_cast<size_t>(n > 0 ? n + 1 : 1);
    TarrayI ipiv(size, 0), indxr(size, 0), indxc(size, 0);
    std::vector<int> freecols;
    freecols.reserve(size);
    for (int k = 1; k <= n; ++k)
        freecols.push_back(k);
    TarrayD rowbest(size, -1);
    TarrayI rowpos(size, 0);
    for (int j = 1; j <= n; ++j) {
        double best = -1;
        int pos = 0;
        linalgrowmax(a[j].data(), freecols, best, pos);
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
        freecols.erase(std::find(freecols.begin(), freecols.end(), icol));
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
        const bool search = i < n;
        for (int r = 1; r <= n; ++r) {
            if (r == icol)
                continue;
            double* __restrict const row = a[r].data();
            const double* __restrict const piv = prow;
            const double f = row[icol];
            row[icol] = 0;
            for (int l = 1; l <= n; ++l)
                row[l] -= piv[l] * f;
            if (m > 0) {
                double* __restrict const brow = b[r].data();
                const double* __restrict const bpiv = pb;
                for (int l = 1; l <= m; ++l)
                    brow[l] -= bpiv[l] * f;
            }
            if (search && ipiv[r] == 0)
                linalgrowmax(row, freecols, rowbest[r], rowpos[r]);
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
