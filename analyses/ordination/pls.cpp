/*
 * Measures how two blocks of columns vary together and tests each axis by permutation. plscompute
 * centres the data, forms the cross-product matrix with PLScovar and decomposes it; the same
 * PLScovar then serves each shuffle through its perm argument. Everything is gathered in a local
 * result that replaces res at the very end. plsscores later projects the stored centred rows on
 * the loadings.
 */
#include "analyses/ordination/pls.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "numlib/messages.h"
#include "numlib/random.h"
#include "numlib/svd.h"

namespace pls {

void PLScovar(const TarrayDD& arr, TarrayDD& R12, int M, int p1, int p2, const TarrayI& perm) {
    // The matrix is cleared first because the permutation loop passes the same one again and
    // again.
    for (int i = 1; i <= p1; ++i)
        std::fill(R12[i].begin() + 1, R12[i].begin() + p2 + 1, 0.0);
    for (int k = 1; k <= M; ++k) {
        // Row perm[k] of block 1 is paired with row k of block 2. With block 1 = -1, 0, 1 and
        // block 2 = -2, 0, 2, the identity gives (2 + 0 + 2) / 2 = 2, and the order 3, 2, 1 gives
        // -2.
        const double* a = arr[perm[k]].data();
        const double* b = arr[k].data() + p1;
        for (int i = 1; i <= p1; ++i) {
            const double ai = a[i];
            double* row = R12[i].data();
            for (int j = 1; j <= p2; ++j)
                row[j] += ai * b[j];
        }
    }
    const double f = 1.0 / (M - 1);
    for (int i = 1; i <= p1; ++i)
        for (int j = 1; j <= p2; ++j)
            R12[i][j] *= f;
}

Tplsstatus plscompute(const TarrayDD& data, int M, int p1, int p2, bool correlation, int nperm, Tplsresult& res) {
    const int N = p1 + p2;
    // The missing code is an ordinary large number, so it has to be caught before it enters the
    // means.
    for (int i = 1; i <= M; ++i)
        for (int j = 1; j <= N; ++j)
            if (data[i][j] == MISSING) {
                nlmessage("Missing values not supported");
                return Tplsstatus::missing;
            }
    Tplsresult r;
    r.M = M;
    r.N = N;
    r.p1 = p1;
    r.p2 = p2;
    r.pmin = std::min(p1, p2);
    r.correlation = correlation;
    r.nperm = nperm;
    r.arr = data;
    r.arr.resize(static_cast<size_t>(M) + 1);
    r.s.assign(static_cast<size_t>(N) + 1, 0.0);
    // Whether each block has a column that varies by more than 1e-12 of its largest value.
    bool varies[2] = {false, false};
    for (int j = 1; j <= N; ++j) {
        double mean = 0, big = 0;
        for (int i = 1; i <= M; ++i) {
            mean += r.arr[i][j];
            big = std::max(big, std::abs(r.arr[i][j]));
        }
        mean /= M;
        double ss = 0;
        for (int i = 1; i <= M; ++i) {
            r.arr[i][j] -= mean;
            ss += r.arr[i][j] * r.arr[i][j];
        }
        // big was taken from the values before centring, so the test is relative to their size: in
        // a column of values near 1e6 the limit is 1e-6, and a deviation of 1e-7 counts as none.
        r.s[j] = std::sqrt(ss / (M - 1));
        if (r.s[j] > 1e-12 * big)
            varies[j > p1 ? 1 : 0] = true;
    }
    if (correlation) {
        for (int j = 1; j <= N; ++j)
            if (r.s[j] == 0) {
                nlmessage("Zero variance in column");
                return Tplsstatus::zerovariance;
            }
        for (int i = 1; i <= M; ++i)
            for (int j = 1; j <= N; ++j)
                r.arr[i][j] /= r.s[j];
    }

    // A block without variation: every singular value, share and permutation would be rounding.
    if (!varies[0] || !varies[1]) {
        nlmessage("No covariance between the two blocks");
        return Tplsstatus::nocovariance;
    }

    TarrayI perm(static_cast<size_t>(M) + 1, 0);
    // The identity, so that the first call of PLScovar uses the rows as they stand.
    std::iota(perm.begin(), perm.end(), 0);
    r.R12 = makematrix(p1, p2);
    PLScovar(r.arr, r.R12, M, p1, p2, perm);
    // svdcmp overwrites its first argument with the left singular vectors, so it works on a copy
    // and R12 survives.
    r.F1 = r.R12;
    r.D.assign(static_cast<size_t>(p2) + 1, 0.0);
    r.F2 = makematrix(p2, p2);
    int err = 0;
    svdcmp(r.F1, p1, p2, r.D, r.F2, err, false);
    if (err != 0)
        return Tplsstatus::svdfailed;
    eigsrt2(r.D, r.F2, r.F1, p2, p1);
    // A p1 x p2 matrix has at most pmin singular values other than zero: with p1 = 2 and p2 = 5,
    // the last three of D carry nothing. Stopping at pmin relies on the descending sort above.
    const int pmin = r.pmin;
    for (int k = 1; k <= pmin; ++k)
        r.U += r.D[k] * r.D[k];

    if (nperm > 0) {
        TarrayI count(static_cast<size_t>(pmin) + 1, 0);
        TarrayDD Rp = makematrix(p1, p2), work = makematrix(p1, p2), v = makematrix(p2, p2);
        TarrayD t(static_cast<size_t>(p2) + 1, 0.0), deviates(static_cast<size_t>(M) + 1, 0.0);
        TarrayDD none;
        TarrayD share(static_cast<size_t>(pmin) + 1, 0.0);
        // The test compares each axis's share of U, not its singular value, so the total strength
        // of a shuffled covariance does not enter.
        for (int k = 1; k <= pmin; ++k)
            share[k] = r.D[k] * r.D[k] / r.U;
        for (int p = 1; p <= nperm; ++p) {
            // The M - 1 deviates of one shuffle, in the order the exchanges use them.
            ran1fill(deviates, M - 1);
            for (int i = M, e = 1; i >= 2; --i, ++e) {
                // With i = 4 and a deviate of 0.6, trunc(2.4) + 1 = 3, so entries 4 and 3 change
                // places. A deviate below 1 keeps j within 1..i.
                const int j = static_cast<int>(i * deviates[e]) + 1;
                std::swap(perm[i], perm[j]);
            }
            PLScovar(r.arr, Rp, M, p1, p2, perm);
            for (int i = 1; i <= p1; ++i)
                std::copy(Rp[i].begin() + 1, Rp[i].begin() + p2 + 1, work[i].begin() + 1);
            int perr = 0;
            svdcmp(work, p1, p2, t, v, perr, false);
            if (perr != 0)
                continue;
            // Only the singular values are sorted; the vectors of a shuffle are not used.
            std::sort(t.begin() + 1, t.begin() + p2 + 1, std::greater<double>());
            double T = 0;
            for (int k = 1; k <= pmin; ++k)
                T += t[k] * t[k];
            for (int k = 1; k <= pmin; ++k)
                if (t[k] * t[k] / T >= share[k])
                    ++count[k];
        }
        r.pvalues.assign(static_cast<size_t>(pmin) + 1, 0.0);
        // The observed order counts as one of the cases, so p is never 0: 49 hits in 999 shuffles
        // give 50 / 1000 = 0.05.
        for (int k = 1; k <= pmin; ++k)
            r.pvalues[k] = (count[k] + 1.0) / (nperm + 1.0);
    }

    if (correlation) {
        // A correlation is at most 1 in size, so the squares sum to at most p1 p2: U = 1.5 with p1
        // = 2 and p2 = 3 gives 25.
        r.sqcovar = 100 * r.U / (static_cast<double>(p1) * p2);
    } else {
        // A covariance cannot exceed the product of the two standard deviations: deviations of 2
        // and 3 add 36 to the maximum.
        double maxsq = 0;
        for (int i = 1; i <= p1; ++i)
            for (int j = 1; j <= p2; ++j) {
                const double c = r.s[i] * r.s[p1 + j];
                maxsq += c * c;
            }
        r.sqcovar = 100 * r.U / maxsq;
    }
    res = std::move(r);
    return Tplsstatus::done;
}

TarrayD plsscores(const Tplsresult& res, int block, int k) {
    TarrayD s(static_cast<size_t>(res.M) + 1, 0.0);
    for (int i = 1; i <= res.M; ++i) {
        double sum = 0;
        if (block == 1)
            for (int j = 1; j <= res.p1; ++j)
                sum += res.arr[i][j] * res.F1[j][k];
        else
            for (int j = 1; j <= res.p2; ++j)
                sum += res.arr[i][res.p1 + j] * res.F2[j][k];
        s[i] = sum;
    }
    return s;
}

} // namespace pls
