/*
 * Turns a similarity matrix into a correlogram, the spectrum of that correlogram and a smoothed
 * map by distance and position. The correlogram's output r is the input of the spectrum, while the
 * scalogram works from the matrix alone. Arrays are used from index 1, with entry 0 as filler, and
 * MISSING entries are left out of every sum.
 */
#include "analyses/timeseries/mantelcorr.h"

#include <algorithm>
#include <cmath>
#include <numbers>

void mantelcorrelogram(const TarrayDD& cmat, int M, TarrayD& r) {
    // With M = 5 there are lags 0 to 2 and r gets 4 entries. Lag 2 is the mean of cmat[3][1],
    // cmat[4][2] and cmat[5][3]; lag 0 is the mean of the diagonal.
    const int lags = M / 2;
    r.assign(static_cast<size_t>(lags) + 2, 0.0);
    for (int k = 0; k <= lags; ++k) {
        double s = 0;
        int c = 0;
        for (int j = 1; j <= M - k; ++j) {
            const double v = cmat[static_cast<size_t>(j + k)][static_cast<size_t>(j)];
            if (v == MISSING)
                continue;
            s += v;
            ++c;
        }
        r[static_cast<size_t>(k) + 1] = c > 0 ? s / c : MISSING;
    }
}

void correlogramspectrum(const TarrayD& r, int K, TarrayD& specy) {
    double mean = 0;
    int c = 0;
    for (int k = 0; k < K; ++k)
        if (r[static_cast<size_t>(k) + 1] != MISSING) {
            mean += r[static_cast<size_t>(k) + 1];
            ++c;
        }
    mean = c > 0 ? mean / c : 0;
    TarrayD d(static_cast<size_t>(K), 0.0);
    for (int k = 0; k < K; ++k) {
        const double v = r[static_cast<size_t>(k) + 1];
        // A missing lag becomes a deviation of 0 and so adds nothing to the cosine sums below.
        d[static_cast<size_t>(k)] = v == MISSING ? 0 : v - mean;
    }
    specy.assign(static_cast<size_t>(K), 0.0);
    // At f = 0 each cosine is 1 and the deviations sum to zero, so specy[1] is zero apart from
    // rounding. The last index, K - 2, fills the last entry, K - 1.
    for (int f = 0; f <= K - 2; ++f) {
        double s = 0;
        for (int k = 0; k < K; ++k)
            s += std::cos(std::numbers::pi * f * k / K) * d[static_cast<size_t>(k)];
        specy[static_cast<size_t>(f) + 1] = std::fabs(s) / K;
    }
}

void similarityscalogram(const TarrayDD& cmat, int M, TarrayDD& w2, double& minsim, double& maxsim) {
    minsim = 0;
    maxsim = 0;
    bool any = false;
    for (int a = 1; a <= M; ++a)
        for (int b = 1; b <= M; ++b) {
            const double v = cmat[static_cast<size_t>(a)][static_cast<size_t>(b)];
            if (v == MISSING)
                continue;
            // The first present value seeds both limits, so the initial zeros never compete with
            // the data; they remain only if the whole matrix is missing.
            minsim = any ? std::min(minsim, v) : v;
            maxsim = any ? std::max(maxsim, v) : v;
            any = true;
        }
    // W by [distance][position] here, so that the smoothing runs along a contiguous row.
    TarrayDD W(static_cast<size_t>(M) + 1, TarrayD(static_cast<size_t>(M) + 1, MISSING));
    w2 = W;
    // The pair a = 2, b = 5 goes to distance 3, position 3. For a fixed distance each a gives its
    // own midpoint, so no pair overwrites another.
    for (int a = 1; a <= M; ++a)
        for (int b = a + 1; b <= M; ++b)
            W[static_cast<size_t>(b - a)][static_cast<size_t>((a + b) / 2)] =
                cmat[static_cast<size_t>(b)][static_cast<size_t>(a)];
    TarrayD g;
    for (int d = 1; d <= M; ++d) {
        const double h = d / 4.0;
        // Distances 1 to 3 get a reach of 0 and are copied unsmoothed. Distance 8 gives h = 2 and
        // reach 2, so the outermost neighbours weigh exp(-1), about 0.37 of the centre. The
        // constant 0.2 cancels in sw / sg.
        const int reach = static_cast<int>(h);
        g.assign(static_cast<size_t>(2 * reach) + 1, 0.0);
        for (int o = -reach; o <= reach; ++o)
            g[static_cast<size_t>(o + reach)] = std::exp(-(o / h) * (o / h)) / 0.2;
        const TarrayD& row = W[static_cast<size_t>(d)];
        TarrayD& out = w2[static_cast<size_t>(d)];
        for (int p = 1; p <= M; ++p) {
            if (row[static_cast<size_t>(p)] == MISSING)
                continue;
            double sw = 0, sg = 0;
            const int lo = std::max(1, p - reach), hi = std::min(M, p + reach);
            for (int q = lo; q <= hi; ++q) {
                const double v = row[static_cast<size_t>(q)];
                if (v == MISSING)
                    continue;
                const double weight = g[static_cast<size_t>(q - p + reach)];
                sw += weight * v;
                sg += weight;
            }
            // Dividing by the weights actually used corrects for windows cut off at the ends or
            // holding missing cells. sg cannot be zero, because position p itself is present.
            out[static_cast<size_t>(p)] = sw / sg;
        }
    }
}
