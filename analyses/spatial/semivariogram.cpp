#include "analyses/spatial/semivariogram.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "numlib/linalg.h"
#include "numlib/parallel.h"
#include "numlib/svdfit.h"

void variogrampairs(const Tgridpoints& p, TarrayD& dvec, TarrayD& svec) {
    const int n = p.arrM;
    const size_t pairs = static_cast<size_t>(n) * static_cast<size_t>(n - 1) / 2;
    dvec.assign(pairs + 1, 0.0);
    svec.assign(pairs + 1, 0.0);
    size_t t = 0;
    for (int b = 2; b <= n; ++b)
        for (int k = 1; k < b; ++k) {
            const auto bb = static_cast<size_t>(b), kk = static_cast<size_t>(k);
            const double dx = p.arrx[bb] - p.arrx[kk], dy = p.arry[bb] - p.arry[kk], dz = p.arrz[bb] - p.arrz[kk];
            ++t;
            dvec[t] = std::sqrt(dx * dx + dy * dy);
            svec[t] = 0.5 * dz * dz;
        }
}

void variogrambins(const TarrayD& dvec, const TarrayD& svec, int numbins, double& maxxsemi, TarrayD& bindvec,
                   TarrayD& binsvec, TarrayD& counts) {
    const size_t pairs = dvec.size() - 1, nb = static_cast<size_t>(numbins);
    double mx = -2147483647.0;
    for (size_t t = 1; t <= pairs; ++t)
        mx = std::max(mx, dvec[t]);
    maxxsemi = mx;
    bindvec.assign(nb + 1, 0.0);
    binsvec.assign(nb + 1, 0.0);
    counts.assign(nb + 1, 0.0);
    if (!(mx > 0))
        return;
    for (size_t t = 1; t <= pairs; ++t) {
        const double d = dvec[t];
        // The bin by division, settled by the bin bounds themselves (a boundary goes up).
        auto i = static_cast<long long>(d * numbins / mx) + 1;
        while (i > 1 && d < mx * static_cast<double>(i - 1) / numbins)
            --i;
        while (d >= mx * static_cast<double>(i) / numbins)
            ++i;
        if (i > numbins)
            continue;
        const auto b = static_cast<size_t>(i);
        counts[b] += 1;
        bindvec[b] += d;
        binsvec[b] += svec[t];
    }
    for (size_t b = 1; b <= nb; ++b)
        if (counts[b] > 0) {
            bindvec[b] /= counts[b];
            binsvec[b] /= counts[b];
        }
}

double variogrambasis(int model, double c) {
    switch (model) {
    case 0:
        return c <= 1 ? 1.5 * c - 0.5 * c * c * c : 1.0;
    case 1:
        return 1 - std::exp(-c);
    case 2:
        return 1 - std::exp(-c * c);
    case 3: {
        if (c > 1)
            return 1.0;
        const double c2 = c * c, c3 = c2 * c;
        return 7 * c2 - 8.75 * c3 + 3.5 * c3 * c2 - 0.75 * c3 * c2 * c2;
    }
    default:
        return 0;
    }
}

double variogrammodel(const Tvariogram& m, double h) {
    if (m.model < 0 || m.model > 3)
        return 0;
    return m.nugget + m.scale * variogrambasis(m.model, h / m.range);
}

double variogramsserror(const Tvariogram& m, const TarrayD& bindvec, const TarrayD& binsvec, int numbins) {
    double s = 0;
    for (int i = 1; i <= numbins; ++i) {
        const double r = binsvec[static_cast<size_t>(i)] - variogrammodel(m, bindvec[static_cast<size_t>(i)]);
        s += r * r;
    }
    return s;
}

Tvariogram variogramoptimize(const TarrayD& bindvec, const TarrayD& binsvec, int numbins, double maxxsemi) {
    Tvariogram best;
    double bestsse = 2147483647.0;
    const size_t nb = static_cast<size_t>(numbins);
    TarrayD a(3, 0.0), w(3, 0.0);
    TarrayDD u(nb + 1, TarrayD(3, 0.0)), v(3, TarrayD(3, 0.0));
    for (int m = 0; m <= 3; ++m)
        for (int j = 0; j <= 1000; ++j) {
            const double range = maxxsemi / 2 + maxxsemi * j / 1000;
            double chisq = 0, r2 = 0, F = 0;
            int err = 0;
            svdfit(
                bindvec, binsvec, numbins, a, 2, u, v, w, chisq, r2, F,
                [m, range](double x, TarrayD& f) {
                    f[1] = 1;
                    f[2] = variogrambasis(m, x / range);
                },
                err);
            if (chisq < bestsse) {
                bestsse = chisq;
                best = {m, a[1], a[2], range};
            }
        }
    return best;
}

bool krigesolve(const Tgridpoints& p, const Tvariogram& m, Tkrigesystem& sys) {
    const int n = p.arrM, order = n + 1;
    TarrayDD a(static_cast<size_t>(order) + 1, TarrayD(static_cast<size_t>(order) + 1, 0.0));
    TarrayDD b(static_cast<size_t>(order) + 1, TarrayD(2, 0.0));
    for (int i = 1; i <= n; ++i) {
        const auto k = static_cast<size_t>(i);
        for (int j = 1; j < i; ++j) {
            const auto l = static_cast<size_t>(j);
            const double dx = p.arrx[k] - p.arrx[l], dy = p.arry[k] - p.arry[l];
            a[k][l] = a[l][k] = variogrammodel(m, std::sqrt(dx * dx + dy * dy));
        }
        a[k][static_cast<size_t>(order)] = a[static_cast<size_t>(order)][k] = 1;
        b[k][1] = p.arrz[k];
    }
    int err = 0;
    gaussj(a, order, b, 1, err);
    if (err != 0)
        return false;
    sys.n = n;
    sys.model = m;
    sys.inv = std::move(a);
    sys.mu.assign(static_cast<size_t>(order) + 1, 0.0);
    for (int i = 1; i <= order; ++i)
        sys.mu[static_cast<size_t>(i)] = b[static_cast<size_t>(i)][1];
    return true;
}

namespace {

// Two doubles as one vector (the compiler's vector extension, one SSE2 register; unaligned loads).
using krigev2 = double __attribute__((vector_size(16), aligned(8), may_alias));

} // namespace

void kriging(const Tgridpoints& p, const Tkrigesystem& sys, TarrayDD& grd, TarrayDD& varians, int rows, int columns,
             const Tgridprogress& progress) {
    const Tgridextent e = boundgridding(p);
    const int n = sys.n, order = n + 1;
    // g of a row's nodes, point by point: gt[t * width + j] is g_t of node j (0-based; g_n = 1),
    // the node count padded to blocks of eight with zero columns.
    constexpr int block = 8;
    const int width = (columns + block - 1) / block * block;
    const size_t w = static_cast<size_t>(width);
    std::vector<double> gt(static_cast<size_t>(order) * w, 0.0);
    // The quadratic forms gᵀ Γ⁻¹ g of a row: the rows of Γ⁻¹ (taken as symmetric, its upper
    // triangle) are split into fixed chunks of about equal work; each chunk adds its part for every
    // node and the chunks are summed in order, so the result does not depend on the threads.
    constexpr int chunks = 24;
    std::vector<int> chunkstart(chunks + 1, 0);
    {
        const double total = static_cast<double>(order) * (order + 1) / 2;
        int r = 0;
        double done = 0;
        for (int c = 1; c <= chunks; ++c) {
            while (r < order && done < total * c / chunks) {
                done += order - r;
                ++r;
            }
            chunkstart[static_cast<size_t>(c)] = r;
        }
        chunkstart[chunks] = order;
    }
    std::vector<double> partial(static_cast<size_t>(chunks) * w);
    const TarrayD& mu = sys.mu;
    for (int i = 1; i <= rows; ++i) {
        const double y = e.nodey(i, rows);
        for (int j = 1; j <= columns; ++j) {
            const double x = e.nodex(j, columns);
            const size_t col = static_cast<size_t>(j - 1);
            for (int k = 1; k <= n; ++k) {
                const double dx = x - p.arrx[static_cast<size_t>(k)], dy = y - p.arry[static_cast<size_t>(k)];
                gt[static_cast<size_t>(k - 1) * w + col] = variogrammodel(sys.model, std::sqrt(dx * dx + dy * dy));
            }
            gt[static_cast<size_t>(n) * w + col] = 1;
            // The estimate from the one weight vector Γ⁻¹ [r; 0].
            double est = 0;
            for (int t = 0; t < order; ++t)
                est += gt[static_cast<size_t>(t) * w + col] * mu[static_cast<size_t>(t) + 1];
            grd[static_cast<size_t>(i)][static_cast<size_t>(j)] = est;
        }
        parallelfor(chunks, [&](int c) {
            double* part = partial.data() + static_cast<size_t>(c) * w;
            std::fill(part, part + width, 0.0);
            const auto gat = [&](int t, int jb) {
                return reinterpret_cast<const krigev2*>(gt.data() + static_cast<size_t>(t) * w +
                                                        static_cast<size_t>(jb));
            };
            // Adds g_r (diag g_r + 2 s) of the eight nodes from jb on, s the row's off-diagonal sums.
            const auto finish = [&](int r, double diag, int jb, const krigev2(&v)[4]) {
                const double* gr = gt.data() + static_cast<size_t>(r) * w + static_cast<size_t>(jb);
                for (int q = 0; q < block; ++q)
                    part[jb + q] += gr[q] * (diag * gr[q] + 2 * v[q / 2][q % 2]);
            };
            const int end = chunkstart[static_cast<size_t>(c) + 1];
            int r = chunkstart[static_cast<size_t>(c)];
            // Two rows of Γ⁻¹ and eight nodes at once (in vectors of two): every g loaded serves
            // both rows, every entry of a row eight nodes, and the sixteen sums stay independent.
            for (; r + 1 < end; r += 2) {
                const double* a0 = sys.inv[static_cast<size_t>(r) + 1].data() + 1;
                const double* a1 = sys.inv[static_cast<size_t>(r) + 2].data() + 1;
                for (int jb = 0; jb < width; jb += block) {
                    const krigev2* g = gat(r + 1, jb);
                    krigev2 u[4] = {a0[r + 1] * g[0], a0[r + 1] * g[1], a0[r + 1] * g[2], a0[r + 1] * g[3]};
                    krigev2 v[4] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
                    for (int t = r + 2; t < order; ++t) {
                        g = gat(t, jb);
                        const double x0 = a0[t], x1 = a1[t];
                        u[0] += x0 * g[0];
                        u[1] += x0 * g[1];
                        u[2] += x0 * g[2];
                        u[3] += x0 * g[3];
                        v[0] += x1 * g[0];
                        v[1] += x1 * g[1];
                        v[2] += x1 * g[2];
                        v[3] += x1 * g[3];
                    }
                    finish(r, a0[r], jb, u);
                    finish(r + 1, a1[r + 1], jb, v);
                }
            }
            for (; r < end; ++r) {
                const double* a0 = sys.inv[static_cast<size_t>(r) + 1].data() + 1;
                for (int jb = 0; jb < width; jb += block) {
                    krigev2 u[4] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
                    for (int t = r + 1; t < order; ++t) {
                        const krigev2* g = gat(t, jb);
                        const double x0 = a0[t];
                        u[0] += x0 * g[0];
                        u[1] += x0 * g[1];
                        u[2] += x0 * g[2];
                        u[3] += x0 * g[3];
                    }
                    finish(r, a0[r], jb, u);
                }
            }
        });
        for (int j = 1; j <= columns; ++j) {
            double s = 0;
            for (int c = 0; c < chunks; ++c)
                s += partial[static_cast<size_t>(c) * w + static_cast<size_t>(j - 1)];
            varians[static_cast<size_t>(i)][static_cast<size_t>(j)] = s < 0 ? 0.0 : std::sqrt(s);
        }
        if (progress)
            progress(i);
    }
}

double kriging_jack(const Tgridpoints& p, const Tkrigesystem& sys, int k) {
    const auto kk = static_cast<size_t>(k);
    return p.arrz[kk] - sys.mu[kk] / sys.inv[kk][kk];
}
