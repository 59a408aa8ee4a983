#include "analyses/spatial/semivariogram.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "numlib/linalg.h"
#include "numlib/parallel.h"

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

// The quadratic forms gᵀ Γ⁻¹ g of a row's nodes. Γ⁻¹ is taken as symmetric (its upper triangle):
// q_j = Σ_r g_rj ((Γ⁻¹)_rr g_rj + 2 h_rj) with h_rj = Σ_{c>r} (Γ⁻¹)_rc g_cj, the terms of h added
// in the order of c. The rows are split into fixed chunks of about equal work; a chunk computes h
// for its rows as a blocked matrix product (a few rows of Γ⁻¹ by eight nodes in registers, the g of
// a span of c kept in cache for all the chunk's rows) and adds its rows' terms in order; the chunks
// are summed in order, so the result does not depend on the threads.
struct Tkrigeforms {
    static constexpr int chunks = 24, nodeblock = 8, span = 256;
    Tkrigeforms(const TarrayDD& inv, int order, int columns)
        : inv(inv), order(order), width((columns + nodeblock - 1) / nodeblock * nodeblock),
          w(static_cast<size_t>(width)), gp(static_cast<size_t>(order) * w, 0.0),
          partial(static_cast<size_t>(chunks) * w) {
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
    // g_t of nodes jb..jb + 7 (0-based t and jb, jb a multiple of eight): the g of a block of
    // nodes lie together, point after point.
    double* panel(int t, int jb) {
        return gp.data() + static_cast<size_t>(jb) * static_cast<size_t>(order) + static_cast<size_t>(t) * nodeblock;
    }
    double& g(int t, int j) { return panel(t, j / nodeblock * nodeblock)[j % nodeblock]; }
    // Row r of Γ⁻¹, 0-based columns.
    const double* arow(int r) const { return inv[static_cast<size_t>(r) + 1].data() + 1; }

    const TarrayDD& inv;
    const int order, width;
    const size_t w;
    std::vector<double> gp, partial; // the padding nodes keep g = 0
    int chunkstart[chunks + 1] = {};
};

// One chunk of rows: rowblock rows by eight nodes (nv vectors of type V) at a time.
template <class V, int nv, int rowblock> [[gnu::always_inline]] inline void krigechunk(Tkrigeforms& d, int c) {
    const int rs = d.chunkstart[c], re = d.chunkstart[c + 1], width = d.width, order = d.order;
    const size_t w = d.w;
    double* part = d.partial.data() + static_cast<size_t>(c) * w;
    std::fill(part, part + width, 0.0);
    if (re <= rs)
        return;
    std::vector<double> h(static_cast<size_t>(re - rs) * w, 0.0);
    const auto hrow = [&](int r) { return h.data() + static_cast<size_t>(r - rs) * w; };
    // The few c within a block of rows first, in order.
    for (int r0 = rs; r0 < re; r0 += rowblock)
        for (int r = r0; r < std::min(r0 + rowblock, re); ++r) {
            const double* a = d.arow(r);
            double* hr = hrow(r);
            for (int t = r + 1; t < std::min(r0 + rowblock, order); ++t)
                for (int jb = 0; jb < width; jb += Tkrigeforms::nodeblock) {
                    const double* pg = d.panel(t, jb);
                    for (int q = 0; q < Tkrigeforms::nodeblock; ++q)
                        hr[jb + q] += a[t] * pg[q];
                }
        }
    // Then the rest of each row, c in spans that stay in cache.
    for (int c0 = rs + rowblock; c0 < order; c0 += Tkrigeforms::span) {
        const int c1 = std::min(c0 + Tkrigeforms::span, order);
        for (int r0 = rs; r0 < std::min(re, c1); r0 += rowblock) {
            const int from = std::max(c0, r0 + rowblock);
            if (from >= c1)
                continue;
            const int nr = std::min(rowblock, re - r0);
            const double* a[rowblock];
            for (int k = 0; k < rowblock; ++k)
                a[k] = d.arow(std::min(r0 + k, re - 1));
            for (int jb = 0; jb < width; jb += Tkrigeforms::nodeblock) {
                if (nr == rowblock) {
                    V acc[rowblock][nv];
#pragma GCC unroll 8
                    for (int k = 0; k < rowblock; ++k)
#pragma GCC unroll 8
                        for (int v = 0; v < nv; ++v)
                            std::memcpy(&acc[k][v], hrow(r0 + k) + jb + v * static_cast<int>(sizeof(V) / 8), sizeof(V));
                    for (int t = from; t < c1; ++t) {
                        const double* pg = d.panel(t, jb);
                        V gv[nv];
#pragma GCC unroll 8
                        for (int v = 0; v < nv; ++v)
                            std::memcpy(&gv[v], pg + v * static_cast<int>(sizeof(V) / 8), sizeof(V));
#pragma GCC unroll 8
                        for (int k = 0; k < rowblock; ++k) {
                            const double ak = a[k][t];
#pragma GCC unroll 8
                            for (int v = 0; v < nv; ++v)
                                acc[k][v] += ak * gv[v];
                        }
                    }
#pragma GCC unroll 8
                    for (int k = 0; k < rowblock; ++k)
#pragma GCC unroll 8
                        for (int v = 0; v < nv; ++v)
                            std::memcpy(hrow(r0 + k) + jb + v * static_cast<int>(sizeof(V) / 8), &acc[k][v], sizeof(V));
                } else
                    for (int k = 0; k < nr; ++k) {
                        double* hr = hrow(r0 + k) + jb;
                        for (int t = from; t < c1; ++t) {
                            const double* pg = d.panel(t, jb);
                            for (int q = 0; q < Tkrigeforms::nodeblock; ++q)
                                hr[q] += a[k][t] * pg[q];
                        }
                    }
            }
        }
    }
    for (int r = rs; r < re; ++r) {
        const double diag = d.arow(r)[r];
        const double* hr = hrow(r);
        for (int jb = 0; jb < width; jb += Tkrigeforms::nodeblock) {
            const double* pg = d.panel(r, jb);
            for (int q = 0; q < Tkrigeforms::nodeblock; ++q)
                part[jb + q] += pg[q] * (diag * pg[q] + 2 * hr[jb + q]);
        }
    }
}

using krigev2 = double __attribute__((vector_size(16)));
using krigev4 = double __attribute__((vector_size(32)));

void krigechunksse(Tkrigeforms& d, int c) { krigechunk<krigev2, 4, 2>(d, c); }
#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target("avx2,fma")]] void krigechunkavx(Tkrigeforms& d, int c) { krigechunk<krigev4, 2, 4>(d, c); }
#endif

// q_j of the row's nodes into q[1..columns].
void krigeforms(Tkrigeforms& d, double* q, int columns) {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool avx = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    constexpr bool avx = false;
#endif
    parallelfor(Tkrigeforms::chunks, [&](int c) {
#if defined(__x86_64__) && defined(__GNUC__)
        if (avx) {
            krigechunkavx(d, c);
            return;
        }
#endif
        krigechunksse(d, c);
    });
    for (int j = 0; j < columns; ++j) {
        double s = 0;
        for (int c = 0; c < Tkrigeforms::chunks; ++c)
            s += d.partial[static_cast<size_t>(c) * d.w + static_cast<size_t>(j)];
        q[j + 1] = s;
    }
}

} // namespace

void kriging(const Tgridpoints& p, const Tkrigesystem& sys, TarrayDD& grd, TarrayDD& varians, int rows, int columns,
             const Tgridprogress& progress) {
    const Tgridextent e = boundgridding(p);
    const int n = sys.n, order = n + 1;
    Tkrigeforms forms(sys.inv, order, columns);
    TarrayD q(static_cast<size_t>(columns) + 1, 0.0);
    const TarrayD& mu = sys.mu;
    for (int i = 1; i <= rows; ++i) {
        const double y = e.nodey(i, rows);
        for (int j = 1; j <= columns; ++j) {
            const double x = e.nodex(j, columns);
            for (int k = 1; k <= n; ++k) {
                const double dx = x - p.arrx[static_cast<size_t>(k)], dy = y - p.arry[static_cast<size_t>(k)];
                forms.g(k - 1, j - 1) = variogrammodel(sys.model, std::sqrt(dx * dx + dy * dy));
            }
            forms.g(n, j - 1) = 1;
            // The estimate from the one weight vector Γ⁻¹ [r; 0].
            double est = 0;
            for (int t = 0; t < order; ++t)
                est += forms.g(t, j - 1) * mu[static_cast<size_t>(t) + 1];
            grd[static_cast<size_t>(i)][static_cast<size_t>(j)] = est;
        }
        krigeforms(forms, q.data(), columns);
        for (int j = 1; j <= columns; ++j) {
            const double s = q[static_cast<size_t>(j)];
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
