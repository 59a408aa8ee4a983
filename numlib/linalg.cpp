#include "numlib/linalg.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <atomic>
#include <thread>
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

namespace {

void gaussjserial(TarrayDD& a, int n, TarrayDD& b, int m, int& err) {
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
        if (nlstoprequested()) { // the caller gives the result up
            err = 1;
            return;
        }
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

#ifdef __SSE2__
// A barrier for the threads of one elimination: a short spin (the wait between pivots is short),
// then a sleep on the generation count.
class Tgaussjbarrier {
public:
    explicit Tgaussjbarrier(int count) : count(count) {}
    void arrive_and_wait() {
        const unsigned gen = generation.load(std::memory_order_acquire);
        if (arrived.fetch_add(1, std::memory_order_acq_rel) + 1 == count) {
            arrived.store(0, std::memory_order_relaxed);
            generation.fetch_add(1, std::memory_order_release);
            generation.notify_all();
            return;
        }
        for (int spin = 0; spin < 4000; ++spin) {
            if (generation.load(std::memory_order_acquire) != gen)
                return;
            _mm_pause();
        }
        while (generation.load(std::memory_order_acquire) == gen)
            generation.wait(gen, std::memory_order_acquire);
    }

private:
    const int count;
    std::atomic<int> arrived{0};
    std::atomic<unsigned> generation{0};
};

// x[j] -= panel[k·stride + j] · f[k] for j = 1..w and k = k0..k1 in this order (the operations of
// one pivot after another), eight columns at a time held in registers over all k.
void gaussjrankupdate(double* x, int w, const double* panel, size_t stride, const double* f, int k0, int k1) {
    int j = 1;
    for (; j + 7 <= w; j += 8) {
        __m128d x0 = _mm_loadu_pd(x + j), x1 = _mm_loadu_pd(x + j + 2), x2 = _mm_loadu_pd(x + j + 4),
                x3 = _mm_loadu_pd(x + j + 6);
        for (int k = k0; k <= k1; ++k) {
            const double* const p = panel + static_cast<size_t>(k) * stride + j;
            const __m128d fv = _mm_set1_pd(f[k]);
            x0 = _mm_sub_pd(x0, _mm_mul_pd(_mm_loadu_pd(p), fv));
            x1 = _mm_sub_pd(x1, _mm_mul_pd(_mm_loadu_pd(p + 2), fv));
            x2 = _mm_sub_pd(x2, _mm_mul_pd(_mm_loadu_pd(p + 4), fv));
            x3 = _mm_sub_pd(x3, _mm_mul_pd(_mm_loadu_pd(p + 6), fv));
        }
        _mm_storeu_pd(x + j, x0);
        _mm_storeu_pd(x + j + 2, x1);
        _mm_storeu_pd(x + j + 4, x2);
        _mm_storeu_pd(x + j + 6, x3);
    }
    for (; j <= w; ++j) {
        double v = x[j];
        for (int k = k0; k <= k1; ++k)
            v -= panel[static_cast<size_t>(k) * stride + static_cast<size_t>(j)] * f[k];
        x[j] = v;
    }
}

// The elimination `block` pivots at a time. Every pivot still needs the largest entry of the rows
// and columns not yet pivoted, so that part (S × S, S the indices free when the block starts) is
// reduced at once, in a packed copy W whose rows are shared out among the threads. Everything else
// (the other columns of those rows, the other rows, b) only receives the block's pivot rows, so its
// updates wait for the end of the block and are then made there, row by row, from the recorded
// multipliers. Every cell undergoes the same operations in the same order as in gaussjserial, so
// the pivots and all bits are the same.
class Tgaussjblocked {
public:
    Tgaussjblocked(TarrayDD& a, int n, TarrayDD& b, int m, int block, int threads)
        : a(a), b(b), n(n), mb(m), K(std::clamp(block, 1, std::max(n, 1))), T(std::clamp(threads, 1, std::max(n, 1))),
          sync(T), ipivshared(static_cast<size_t>(n) + 1, 0), indxr(static_cast<size_t>(n) + 1, 0),
          indxc(static_cast<size_t>(n) + 1, 0) {}

    // 0 done, 1 singular, 2 ill conditioned, 3 stopped on request.
    int run() {
        std::vector<std::thread> pool;
        for (int t = 1; t < T; ++t)
            pool.emplace_back([this, t] { worker(t); });
        worker(0);
        for (std::thread& t : pool)
            t.join();
        return fail;
    }

private:
    TarrayDD& a;
    TarrayDD& b;
    const int n, mb, K, T;
    Tgaussjbarrier sync;
    // Set by thread 0 between barriers.
    std::vector<int> ipivshared, indxr, indxc;
    int fail = 0;
    // The pivot before which a stop request was seen: set by thread 0 before the barrier of that
    // pivot and read after it, so all threads leave at the same barrier.
    std::atomic<int> stoppivot{0};
    int m = 0;                       // size of S
    size_t ws = 0;                   // row stride of W and P
    int nx = 0, wx = 0;              // columns outside S; with b's
    std::vector<int> slog, ccol, xs; // S ascending (1..m), compact column of a logical one, the rest
    std::vector<double> W, P, PX, F; // packed S × S; the block's pivot rows on S and on the rest; multipliers
    // The row maxima for pivot i in buffer i % 2: the threads write the next while others still read.
    std::vector<double> rowbest[2];
    std::vector<int> rowpos[2];
    int steps = 0;                   // pivots done in the block
    std::vector<int> pivpos, pivcol; // by block step (1..): packed row and column of the pivot
    std::vector<double> pivinvs;
    std::vector<int> logof; // packed row -> its row of a after the block's swaps
    std::vector<int> tmpof; // packed row -> its saved outside part (0 none)
    std::vector<double> tmp;

    double* wrow(int pos) { return W.data() + static_cast<size_t>(pos) * ws; }
    double* prow(int k) { return P.data() + static_cast<size_t>(k) * ws; }
    double* pxrow(int k) { return PX.data() + static_cast<size_t>(k) * static_cast<size_t>(wx + 1); }
    double& mult(int pos, int k) {
        return F[static_cast<size_t>(pos) * static_cast<size_t>(K + 1) + static_cast<size_t>(k)];
    }
    static std::pair<int, int> band(int count, int t, int parts) {
        return {1 + static_cast<int>(static_cast<long long>(count) * t / parts),
                static_cast<int>(static_cast<long long>(count) * (t + 1) / parts)};
    }
    // Cell j (1..wx) of the outside part of packed row pos as it stood when the block began.
    double stale(int pos, int j) {
        if (tmpof[static_cast<size_t>(pos)] != 0)
            return tmp[static_cast<size_t>(tmpof[static_cast<size_t>(pos)]) * static_cast<size_t>(wx + 1) +
                       static_cast<size_t>(j)];
        const auto r = static_cast<size_t>(slog[static_cast<size_t>(pos)]);
        return j <= nx ? a[r][static_cast<size_t>(xs[static_cast<size_t>(j)])] : b[r][static_cast<size_t>(j - nx)];
    }
    void putoutside(int row, int j, double v) {
        const auto r = static_cast<size_t>(row);
        if (j <= nx)
            a[r][static_cast<size_t>(xs[static_cast<size_t>(j)])] = v;
        else
            b[r][static_cast<size_t>(j - nx)] = v;
    }

    void startblock() {
        slog.assign(1, 0);
        xs.assign(1, 0);
        ccol.assign(static_cast<size_t>(n) + 1, 0);
        for (int j = 1; j <= n; ++j)
            if (ipivshared[static_cast<size_t>(j)] == 0) {
                slog.push_back(j);
                ccol[static_cast<size_t>(j)] = static_cast<int>(slog.size()) - 1;
            } else
                xs.push_back(j);
        m = static_cast<int>(slog.size()) - 1;
        nx = static_cast<int>(xs.size()) - 1;
        wx = nx + mb;
        ws = static_cast<size_t>(m) + 2;
        const auto mm = static_cast<size_t>(m) + 1, kk = static_cast<size_t>(K) + 1;
        W.resize(mm * ws);
        P.resize(kk * ws);
        PX.resize(kk * static_cast<size_t>(wx + 1));
        F.resize(mm * kk);
        for (int q = 0; q < 2; ++q) {
            rowbest[q].assign(mm, -1);
            rowpos[q].assign(mm, 0);
        }
        pivpos.assign(kk, 0);
        pivcol.assign(kk, 0);
        pivinvs.assign(kk, 0);
        tmpof.assign(mm, 0);
    }

    void worker(int t) {
        std::vector<int> ipiv(static_cast<size_t>(n) + 1, 0), physof(static_cast<size_t>(n) + 1, 0), mylogof;
        std::vector<double> keep, piv;
        int i = 1;
        for (;;) {
            if (t == 0)
                startblock();
            sync.arrive_and_wait();
            const auto [lo, hi] = band(m, t, T);
            mylogof.assign(static_cast<size_t>(m) + 1, 0);
            for (int c = 1; c <= m; ++c) {
                physof[static_cast<size_t>(slog[static_cast<size_t>(c)])] = c;
                mylogof[static_cast<size_t>(c)] = slog[static_cast<size_t>(c)];
            }
            keep.assign(static_cast<size_t>(m) + 2, std::bit_cast<double>(~uint64_t{0}));
            keep[0] = 0;
            keep[static_cast<size_t>(m) + 1] = 0;
            piv.assign(static_cast<size_t>(m) + 2, 0);
            for (int pos = lo; pos <= hi; ++pos) {
                double* w = wrow(pos);
                const TarrayD& src = a[static_cast<size_t>(slog[static_cast<size_t>(pos)])];
                for (int c = 1; c <= m; ++c)
                    w[c] = src[static_cast<size_t>(slog[static_cast<size_t>(c)])];
                linalgrowmaxmasked<false>(w, nullptr, 0, keep.data(), m, rowbest[i % 2][static_cast<size_t>(pos)],
                                          rowpos[i % 2][static_cast<size_t>(pos)]);
            }
            int k = 0, failed = 0, ppprev = 0;
            while (k < K && i <= n) {
                if (t == 0 && nlstoprequested()) {
                    fail = 3;
                    stoppivot.store(i, std::memory_order_relaxed);
                }
                sync.arrive_and_wait();
                if (stoppivot.load(std::memory_order_relaxed) == i)
                    break;
                if (ppprev >= lo && ppprev <= hi)
                    std::copy_n(prow(k) + 1, m, wrow(ppprev) + 1);
                double big = 0;
                int irow = 0, icol = 0;
                for (int c = 1; c <= m; ++c) {
                    const int j = slog[static_cast<size_t>(c)];
                    if (ipiv[static_cast<size_t>(j)] != 0)
                        continue;
                    const auto pos = static_cast<size_t>(physof[static_cast<size_t>(j)]);
                    if (rowbest[i % 2][pos] >= big) {
                        big = rowbest[i % 2][pos];
                        irow = j;
                        icol = slog[static_cast<size_t>(rowpos[i % 2][pos])];
                    }
                }
                if (icol == 0) {
                    failed = 1;
                    break;
                }
                ++ipiv[static_cast<size_t>(icol)];
                const int cc = ccol[static_cast<size_t>(icol)];
                keep[static_cast<size_t>(cc)] = 0;
                if (irow != icol) {
                    std::swap(physof[static_cast<size_t>(irow)], physof[static_cast<size_t>(icol)]);
                    mylogof[static_cast<size_t>(physof[static_cast<size_t>(irow)])] = irow;
                    mylogof[static_cast<size_t>(physof[static_cast<size_t>(icol)])] = icol;
                }
                if (t == 0) {
                    ++ipivshared[static_cast<size_t>(icol)];
                    indxr[static_cast<size_t>(i)] = irow;
                    indxc[static_cast<size_t>(i)] = icol;
                }
                const int pp = physof[static_cast<size_t>(icol)];
                const double* const pw = wrow(pp);
                if (std::abs(pw[cc]) < 1e-30) {
                    failed = 2;
                    break;
                }
                const double pivinv = 1 / pw[cc];
                for (int l = 1; l <= m; ++l)
                    piv[static_cast<size_t>(l)] = l == cc ? pivinv : pw[l] * pivinv;
                ++k;
                if (t == 0) {
                    pivpos[static_cast<size_t>(k)] = pp;
                    pivcol[static_cast<size_t>(k)] = cc;
                    pivinvs[static_cast<size_t>(k)] = pivinv;
                }
                if (pp >= lo && pp <= hi)
                    std::copy_n(piv.data() + 1, m, prow(k) + 1);
                for (int pos = lo; pos <= hi; ++pos) {
                    if (pos == pp)
                        continue;
                    double* __restrict const row = wrow(pos);
                    const double* __restrict const pv = piv.data();
                    const double f = row[cc];
                    row[cc] = 0;
                    mult(pos, k) = f;
                    if (i < n && ipiv[static_cast<size_t>(mylogof[static_cast<size_t>(pos)])] == 0)
                        linalgrowmaxmasked<true>(row, pv, f, keep.data(), m,
                                                 rowbest[(i + 1) % 2][static_cast<size_t>(pos)],
                                                 rowpos[(i + 1) % 2][static_cast<size_t>(pos)]);
                    else
                        for (int l = 1; l <= m; ++l)
                            row[l] -= pv[l] * f;
                }
                ppprev = pp;
                ++i;
            }
            if (stoppivot.load(std::memory_order_relaxed) == i) // the block is left unfinished
                break;
            sync.arrive_and_wait();
            if (ppprev >= lo && ppprev <= hi)
                std::copy_n(prow(k) + 1, m, wrow(ppprev) + 1);
            if (t == 0) {
                steps = k;
                fail = failed;
                logof = mylogof;
                // The outside parts of the rows that change place, saved before any is written.
                tmp.assign(static_cast<size_t>(wx + 1), 0.0);
                int saved = 0;
                for (int pos = 1; pos <= m; ++pos)
                    if (logof[static_cast<size_t>(pos)] != slog[static_cast<size_t>(pos)]) {
                        tmp.resize(tmp.size() + static_cast<size_t>(wx + 1));
                        ++saved;
                        for (int j = 1; j <= wx; ++j)
                            tmp[static_cast<size_t>(saved) * static_cast<size_t>(wx + 1) + static_cast<size_t>(j)] =
                                stale(pos, j);
                        tmpof[static_cast<size_t>(pos)] = saved;
                    }
            }
            sync.arrive_and_wait();
            finishpivotrows(t);
            sync.arrive_and_wait();
            finishrows(t, lo, hi);
            sync.arrive_and_wait();
            if (failed != 0 || i > n)
                break;
        }
        if (fail == 0) {
            // The columns back in the order of the original unknowns, row by row.
            const auto [lo, hi] = band(n, t, T);
            for (int r = lo; r <= hi; ++r) {
                TarrayD& row = a[static_cast<size_t>(r)];
                for (int l = n; l >= 1; --l)
                    if (indxr[static_cast<size_t>(l)] != indxc[static_cast<size_t>(l)])
                        std::swap(row[static_cast<size_t>(indxr[static_cast<size_t>(l)])],
                                  row[static_cast<size_t>(indxc[static_cast<size_t>(l)])]);
            }
        }
    }

    // The outside parts of the block's pivot rows as they stood when each was scaled, each thread a
    // range of the columns.
    void finishpivotrows(int t) {
        const auto [j0, j1] = band(wx, t, T);
        if (j1 < j0)
            return;
        const auto wr = static_cast<size_t>(wx + 1);
        for (int k = 1; k <= steps; ++k) {
            const int pos = pivpos[static_cast<size_t>(k)];
            double* const px = pxrow(k);
            for (int j = j0; j <= j1; ++j)
                px[j] = stale(pos, j);
            gaussjrankupdate(px + j0 - 1, j1 - j0 + 1, PX.data() + j0 - 1, wr, &mult(pos, 0), 1, k - 1);
            const double pivinv = pivinvs[static_cast<size_t>(k)];
            for (int j = j0; j <= j1; ++j)
                px[j] *= pivinv;
        }
    }

    // The block's updates of the outside parts of S's rows (the thread's packed rows lo..hi) and of
    // the other rows (a share of them), then S × S back into a. Rows go in groups, the pivot rows'
    // columns in chunks that stay in cache for the group.
    void finishrows(int t, int lo, int hi) {
        constexpr int group = 8, chunk = 256;
        const auto wr = static_cast<size_t>(wx + 1), sr = static_cast<size_t>(m + 1);
        const auto kr = static_cast<size_t>(K + 1);
        std::vector<double> xbuf(group * wr), sbuf(group * sr), fx(group * kr), cvbuf(group * kr);
        int k0[group];
        const double* fs[group];
        const auto update = [&](double* buf, size_t stride, int width, const double* panel, size_t pstride, int g) {
            for (int c0 = 1; c0 <= width; c0 += chunk)
                for (int q = 0; q < g; ++q)
                    gaussjrankupdate(buf + static_cast<size_t>(q) * stride + static_cast<size_t>(c0 - 1),
                                     std::min(chunk, width - c0 + 1), panel + c0 - 1, pstride, fs[q], k0[q], steps);
        };
        for (int p0 = lo; p0 <= hi; p0 += group) {
            const int g = std::min(group, hi - p0 + 1);
            for (int q = 0; q < g; ++q) {
                const int pos = p0 + q;
                double* const x = xbuf.data() + static_cast<size_t>(q) * wr;
                int from = 0;
                for (int k = 1; k <= steps; ++k)
                    if (pivpos[static_cast<size_t>(k)] == pos)
                        from = k;
                if (from > 0)
                    std::copy_n(pxrow(from) + 1, wx, x + 1);
                else
                    for (int j = 1; j <= wx; ++j)
                        x[j] = stale(pos, j);
                k0[q] = from + 1;
                fs[q] = &mult(pos, 0);
            }
            update(xbuf.data(), wr, wx, PX.data(), wr, g);
            for (int q = 0; q < g; ++q) {
                const int pos = p0 + q, row = logof[static_cast<size_t>(pos)];
                const double* const x = xbuf.data() + static_cast<size_t>(q) * wr;
                for (int j = 1; j <= wx; ++j)
                    putoutside(row, j, x[j]);
                TarrayD& dest = a[static_cast<size_t>(row)];
                const double* const w = wrow(pos);
                for (int c = 1; c <= m; ++c)
                    dest[static_cast<size_t>(slog[static_cast<size_t>(c)])] = w[c];
            }
        }
        const auto [r0, r1] = band(nx, t, T);
        for (int q0 = r0; q0 <= r1; q0 += group) {
            const int g = std::min(group, r1 - q0 + 1);
            for (int q = 0; q < g; ++q) {
                const auto row = static_cast<size_t>(xs[static_cast<size_t>(q0 + q)]);
                const TarrayD& ar = a[row];
                double* const sp = sbuf.data() + static_cast<size_t>(q) * sr;
                double* const x = xbuf.data() + static_cast<size_t>(q) * wr;
                double* const f = fx.data() + static_cast<size_t>(q) * kr;
                double* const cv = cvbuf.data() + static_cast<size_t>(q) * kr;
                for (int c = 1; c <= m; ++c)
                    sp[c] = ar[static_cast<size_t>(slog[static_cast<size_t>(c)])];
                for (int j = 1; j <= wx; ++j)
                    x[j] = j <= nx ? ar[static_cast<size_t>(xs[static_cast<size_t>(j)])]
                                   : b[row][static_cast<size_t>(j - nx)];
                // The multipliers from the pivot columns, whose cells become the inverse's.
                for (int u = 1; u <= steps; ++u)
                    cv[u] = sp[pivcol[static_cast<size_t>(u)]];
                for (int k = 1; k <= steps; ++k) {
                    const double fk = cv[k];
                    f[k] = fk;
                    cv[k] = 0;
                    const double* const pk = prow(k);
                    for (int u = 1; u <= steps; ++u)
                        cv[u] -= pk[pivcol[static_cast<size_t>(u)]] * fk;
                }
                k0[q] = 1;
                fs[q] = f;
            }
            update(sbuf.data(), sr, m, P.data(), ws, g);
            update(xbuf.data(), wr, wx, PX.data(), wr, g);
            for (int q = 0; q < g; ++q) {
                const auto row = static_cast<size_t>(xs[static_cast<size_t>(q0 + q)]);
                TarrayD& ar = a[row];
                double* const sp = sbuf.data() + static_cast<size_t>(q) * sr;
                const double* const x = xbuf.data() + static_cast<size_t>(q) * wr;
                const double* const cv = cvbuf.data() + static_cast<size_t>(q) * kr;
                for (int u = 1; u <= steps; ++u)
                    sp[pivcol[static_cast<size_t>(u)]] = cv[u];
                for (int c = 1; c <= m; ++c)
                    ar[static_cast<size_t>(slog[static_cast<size_t>(c)])] = sp[c];
                for (int j = 1; j <= wx; ++j)
                    putoutside(static_cast<int>(row), j, x[j]);
            }
        }
    }
};
#endif

} // namespace

void gaussjblocked(TarrayDD& a, int n, TarrayDD& b, int m, int& err, int block, int threads) {
#ifdef __SSE2__
    if (n < 1) {
        gaussjserial(a, n, b, m, err);
        return;
    }
    Tgaussjblocked g(a, n, b, m, block, threads);
    const int fail = g.run();
    // a stop request (fail 3) is not an error of the matrix: no message
    if (fail == 1)
        nlmessage("Error in Gauss - singular matrix");
    if (fail == 2)
        nlmessage("Error in Gauss - ill conditioned matrix");
    if (fail != 0)
        err = 1;
#else
    (void)block;
    (void)threads;
    gaussjserial(a, n, b, m, err);
#endif
}

void gaussj(TarrayDD& a, int n, TarrayDD& b, int m, int& err, bool /*flag*/) {
    // Blocks pay off once the matrix outgrows the caches.
    if (n < 160) {
        gaussjserial(a, n, b, m, err);
        return;
    }
    // The free part streams through memory at every pivot: a few threads already take all the memory
    // bandwidth there is, and each more one makes every pivot wait for the slowest.
    const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
    gaussjblocked(a, n, b, m, err, 48, std::min(threads, n / 128));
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

bool singularsscp(const TarrayDD& a, int n, double reltol) {
    TarrayDD work;
    TarrayI indx;
    return singularsscp(a, n, reltol, work, indx);
}

bool singularsscp(const TarrayDD& a, int n, double reltol, TarrayDD& work, TarrayI& indx) {
    const size_t size = static_cast<size_t>(n > 0 ? n + 1 : 1);
    if (work.size() < size)
        work.resize(size);
    for (TarrayD& row : work)
        if (row.size() < size)
            row.resize(size);
    if (indx.size() < size)
        indx.resize(size);
    // The scale of each variable, 1/sqrt of its diagonal entry, kept in column 0 of the work space.
    for (int i = 1; i <= n; ++i) {
        if (!(a[i][i] > 0))
            return true;
        work[i][0] = 1 / std::sqrt(a[i][i]);
    }
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            work[i][j] = a[i][j] * work[i][0] * work[j][0];
    double d = 0;
    if (!ludcmp(work, n, indx, d))
        return true;
    // Entries that are not numbers fail the comparison and count as singular too.
    for (int j = 1; j <= n; ++j)
        if (!(std::abs(work[j][j]) >= reltol))
            return true;
    return false;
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
