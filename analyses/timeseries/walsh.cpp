/*
 * Computes Walsh coefficients and folds them into a power spectrum. walshspectrum recodes and pads
 * the series, runs fastWT and pairs the coefficients by sequency. WT reaches the same coefficients
 * directly through walsh.
 */
#include "analyses/timeseries/walsh.h"

#include <bit>
#include <cmath>
#include <utility>

// The loop takes one factor for each pair of neighbouring bits of w that differ. For w = 5 (binary
// 101) d is 4 and the steps i = 1, 2 and 3 count. w must not exceed 32768, so that c reaches it
// within 16 bits.
int walsh(uint16_t w, double Q) {
    uint16_t c = 1;
    int d = 1;
    while (c < w) {
        c = static_cast<uint16_t>(c * 2);
        ++d;
    }
    int result = 1;
    unsigned prev = w & 1u;
    w = static_cast<uint16_t>(w >> 1);
    for (int i = 1; i <= d; ++i) {
        const unsigned cur = w & 1u;
        w = static_cast<uint16_t>(w >> 1);
        if (cur != prev) {
            // r is h modulo 2, and it is at least 1 exactly when binary digit i of Q is 1: Q =
            // 0.75 gives 1.5 for i = 1 and 1 for i = 2.
            const double h = std::ldexp(Q, i);
            const double r = h - 2 * std::trunc(h / 2);
            if (r >= 1)
                result = 1 - result;
        }
        prev = cur;
    }
    return result;
}

void WT(const TarrayI& x, TarrayD& y, int n) {
    for (int i = 0; i < n; ++i) {
        // 64 bits hold 32768 terms of 32-bit size without overflow.
        int64_t sum = 0;
        for (int j = 0; j < n; ++j) {
            const int64_t v = x[static_cast<size_t>(j + 1)];
            sum += walsh(static_cast<uint16_t>(i), static_cast<double>(j) / n) ? v : -v;
        }
        y[static_cast<size_t>(i + 1)] = static_cast<double>(sum);
    }
}

void fastWT(const TarrayI& x, TarrayD& y, int n) {
    const int bits = std::countr_zero(static_cast<unsigned>(n));
    std::vector<int64_t> z(static_cast<size_t>(n));
    for (unsigned j = 0; j < static_cast<unsigned>(n); ++j) {
        unsigned r = 0;
        // Reverses the bits of j: with n = 8, position 1 (001) goes to 4 (100).
        for (int b = 0; b < bits; ++b)
            r |= ((j >> b) & 1u) << (bits - 1 - b);
        z[r] = x[j + 1];
    }
    for (size_t len = 1; len < z.size(); len *= 2)
        for (size_t i = 0; i < z.size(); i += 2 * len)
            for (size_t k = i; k < i + len; ++k) {
                const int64_t a = z[k], b = z[k + len];
                z[k] = a + b;
                z[k + len] = a - b;
            }
    // The Gray code puts the results in sequency order: i = 2 reads z[3], i = 3 reads z[2].
    for (unsigned i = 0; i < static_cast<unsigned>(n); ++i)
        y[i + 1] = static_cast<double>(z[i ^ (i >> 1)]);
}

void walshspectrum(const TarrayD& vec, int n, Twalshresult& r) {
    int N = 1;
    while (N < n)
        N *= 2;
    TarrayI b(static_cast<size_t>(N) + 1, 0);
    for (int i = 1; i <= n; ++i) {
        // Limited before the cast, because converting a double outside the 32-bit range is
        // undefined. A value of 0.5 becomes 0 and adds nothing.
        const double v = std::trunc(2 * vec[static_cast<size_t>(i)] - 1);
        b[static_cast<size_t>(i)] =
            v >= 2147483647.0 ? 2147483647 : (v <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(v));
    }
    TarrayD X(static_cast<size_t>(N) + 1, 0.0);
    fastWT(b, X, N);
    for (int i = 1; i <= N; ++i)
        X[static_cast<size_t>(i)] /= N;
    r.N = N;
    r.h = N / 2;
    const int h = r.h;
    r.xaxis.assign(static_cast<size_t>(h) + 2, 0.0);
    r.sequency.assign(static_cast<size_t>(h) + 2, 0.0);
    r.sequency[1] = X[1] * X[1];
    // Walsh indices 2m - 1 and 2m share sequency m/N, so their squares are added. For N = 8 these
    // are X[2] to X[7]; X[1] and X[8] stand alone.
    for (int m = 1; m <= h - 1; ++m) {
        const double a = X[static_cast<size_t>(2 * m)], c = X[static_cast<size_t>(2 * m + 1)];
        r.sequency[static_cast<size_t>(m + 1)] = a * a + c * c;
        r.xaxis[static_cast<size_t>(m + 1)] = static_cast<double>(m) / N;
    }
    r.sequency[static_cast<size_t>(h + 1)] = X[static_cast<size_t>(N)] * X[static_cast<size_t>(N)];
    r.xaxis[static_cast<size_t>(h + 1)] = 0.5;
    // Starts past sequency 0, so the mean level cannot be the peak.
    r.peak = 2;
    for (int i = 3; i <= h + 1; ++i)
        if (r.sequency[static_cast<size_t>(i)] > r.sequency[static_cast<size_t>(r.peak)])
            r.peak = i;
}
