/*
 * Computes three spectra of one series on a common frequency grid: a tapered periodogram, its
 * running mean and the adaptive multitaper estimate. multitaperspectrum does the whole job on a
 * demeaned copy, so the caller's series is not altered; the other functions supply its taper
 * weights, transform length, centring and F levels. Work arrays mostly start at 0, while the
 * results are shifted to start at 1.
 */
#include "analyses/timeseries/mtspectrum.h"

#include <algorithm>
#include <cmath>

#include "numlib/fft.h"
#include "numlib/multitaper.h"

double get_cos_taper(int n, int k, double percent) {
    constexpr double pi = 3.14159265358979323846;
    if (k < 0 || k > n)
        return 0.0;
    // The ramp length at each end. With n = 100 and 5%, l is 4: the weights rise over points 0 to
    // 4 (0, 0.095, ... 0.905), stay at 1 from 5 to 94 and fall back to 0 at point 99.
    const int l = static_cast<int>(std::trunc(percent * (n - 2)));
    double w = 1.0;
    if (k <= l)
        w = 0.5 * (1.0 - std::cos(k * pi / (l + 1)));
    if (k >= n - l - 2)
        w = 0.5 * (1.0 - std::cos((n - k - 1) * pi / (l + 1)));
    return w;
}

int get_pow_2(int inum) {
    // Starting at 2 means the result is never 1. 100 gives 128, and 128 stays 128.
    int p = 2;
    while (p < inum)
        p *= 2;
    return p;
}

double remove_mean(TarrayD& x, int lx) {
    if (lx < 2)
        return 0.0;
    double sum = 0.0;
    for (int i = 0; i < lx; ++i)
        sum += x[static_cast<size_t>(i)];
    const double mean = sum / lx;
    for (int i = 0; i < lx; ++i)
        x[static_cast<size_t>(i)] -= mean;
    return mean;
}

void multitaperlevels(int K, double& p95, double& p99) {
    // F(2, nu) at nu = 2, 4, …, 14.
    static const double f95[7] = {19.0, 6.94, 5.14, 4.46, 4.10, 3.89, 3.74};
    static const double f99[7] = {99.0, 18.0, 10.92, 8.65, 7.56, 6.93, 6.51};
    // Row 0 belongs to K = 2. Five tapers use row 3, with the levels 4.46 and 8.65; a K outside 2
    // to 8 takes the nearest row.
    const int row = std::clamp(K - 2, 0, 6);
    p95 = f95[row];
    p99 = f99[row];
}

void multitaperspectrum(const TarrayD& vec, int n, int K, Tmultitaperresult& r) {
    constexpr double nw = 3.0;
    multitaperlevels(K, r.p95level, r.p99level);
    // For n = 100 this gives klen = 256 and nf = 129, so at least half of the transformed series
    // is zero padding.
    r.klen = 2 * get_pow_2(n);
    r.nf = r.klen / 2 + 1;
    const int klen = r.klen, nf = r.nf;
    const double W = nw / n, df = 1.0 / klen;
    TarrayD d(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        d[static_cast<size_t>(i)] = vec[static_cast<size_t>(i + 1)];
    remove_mean(d, n);

    // Simple periodogram under a 5% cosine taper (the packed real transform from index 1).
    TarrayD w(static_cast<size_t>(klen) + 1, 0.0);
    for (int k = 0; k < n; ++k)
        w[static_cast<size_t>(k + 1)] = get_cos_taper(n, k, 0.05) * d[static_cast<size_t>(k)];
    zeropad(w, n + 1, klen + 1);
    jrealft(w, klen, 1);
    // Scaled by the number of real samples, not by the padded length klen.
    const double norm = 1.0 / (static_cast<double>(n) * n);
    TarrayD P(static_cast<size_t>(nf));
    // The packed transform keeps the two purely real terms first: zero frequency in w[1], Nyquist
    // in w[2]. Frequency i follows as a pair, so i = 1 reads w[3] and w[4].
    P[0] = w[1] * w[1] * norm;
    P[static_cast<size_t>(nf - 1)] = w[2] * w[2] * norm;
    for (int i = 1; i <= nf - 2; ++i) {
        const double re = w[static_cast<size_t>(2 * i + 1)], im = w[static_cast<size_t>(2 * i + 2)];
        P[static_cast<size_t>(i)] = (re * re + im * im) * norm;
    }

    // Smoothed over h bins each side, the zero and Nyquist frequencies left out.
    r.h = static_cast<int>(std::trunc(W / df)) / 2;
    // For n = 100, W is 0.03 and W / df is 7.68, cut to 7, so h = 3 and a full window spans 7
    // bins.
    TarrayD S(static_cast<size_t>(nf));
    for (int i = 0; i < nf; ++i) {
        double sum = 0.0;
        int count = 0;
        // The window is clipped to the inner bins and divided by the bins really used. The value
        // at frequency 0 is therefore the mean of bins 1 to h.
        for (int j = std::max(1, i - r.h); j <= std::min(nf - 2, i + r.h); ++j) {
            sum += P[static_cast<size_t>(j)];
            ++count;
        }
        S[static_cast<size_t>(i)] = count > 0 ? sum / count : P[static_cast<size_t>(i)];
    }

    // These three arrays have klen + 1 entries, though only 1 to nf are results.
    const size_t ul = static_cast<size_t>(klen) + 1;
    r.spec.assign(ul, 0.0);
    r.dof.assign(ul, 0.0);
    r.Fvalues.assign(ul, 0.0);
    TarrayD lam(static_cast<size_t>(K) + 1), tapers(static_cast<size_t>(n) * K + 1), tapsum(static_cast<size_t>(K) + 1);
    // Must come before domtapspec, which takes lam, tapers and tapsum as input.
    multitap(n, K, lam, tapers, tapsum, nw);
    domtapspec(d, n, 2, K, 1, r.spec, 1.0, nw, r.dof, r.Fvalues, lam, tapers, tapsum, klen, n * K);

    const size_t un = static_cast<size_t>(nf) + 1;
    r.freqvec.assign(un, 0.0);
    r.naive_spec2.assign(un, 0.0);
    r.smoothspec.assign(un, 0.0);
    for (int i = 0; i < nf; ++i) {
        r.freqvec[static_cast<size_t>(i + 1)] = i * df;
        r.naive_spec2[static_cast<size_t>(i + 1)] = P[static_cast<size_t>(i)];
        r.smoothspec[static_cast<size_t>(i + 1)] = S[static_cast<size_t>(i)];
    }
}
