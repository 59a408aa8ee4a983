/*
 * Computes a continuous wavelet transform through the Fourier transform, with significance levels
 * against red noise. wavelettransform is the entry: it sizes the arrays, lets WAVELET fill the
 * coefficients, periods and cone of influence, and passes the periods to WAVE_SIGNIF for the
 * background levels. WAVELET transforms the series once, then for each scale multiplies it by the
 * filter from wave_function and transforms back. Series, scales and times count from 1, while the
 * complex buffers count from 0 with real and imaginary parts alternating. coneedges reads the
 * finished cone.
 */
#include "analyses/timeseries/wavelet.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "numlib/distributions.h"
#include "numlib/fft.h"
#include "numlib/parallel.h"

namespace {

// Repeated multiplication keeps the sign for negative x, and m = 0 gives 1 even at x = 0.
double waveletipow(double x, int m) {
    double r = 1;
    for (int i = 0; i < m; ++i)
        r *= x;
    return r;
}

} // namespace

// Kept in a double, because 13! already exceeds 32 bits; n below 2 gives 1.
double factoril(int n) {
    double r = 1;
    for (int i = 2; i <= n; ++i)
        r *= i;
    return r;
}

// Fills daughter, 2 * nk long, with the wavelet's Fourier transform at scale1. period1 is the
// scale times the Fourier factor ff, while coi1 depends on the wavelet alone and is the same at
// every scale. A negative param selects the default: 4 for Paul, 2 for the Gaussian derivative, 6
// for Morlet.
void wave_function(int nk, double dt, int mother, double param, double scale1, const TarrayD& kwave, double& period1,
                   double& coi1, TarrayD& daughter) {
    const double pi = std::numbers::pi;
    const double s = scale1;
    const double norm0 = std::sqrt(2 * pi * s / dt);
    double norm = 0, ff = 0;
    // For nk = 8 this is 5: entries 1 to 5 hold wavenumber 0 up to Nyquist.
    int half = nk / 2 + 1; // the wavenumbers from zero up to the Nyquist wavenumber
    if (mother == 1) {
        const int m = param < 0 ? 4 : static_cast<int>(param);
        // The Paul wavelet, x^m times exp(-x), is limited to wavenumbers from zero up; at negative
        // ones the exponential would grow.
        norm = norm0 * std::pow(2.0, m) / std::sqrt(m * factoril(2 * m - 1));
        for (int k = 1; k <= half; ++k) {
            const double x = s * kwave[static_cast<size_t>(k)];
            daughter[2 * static_cast<size_t>(k - 1)] = norm * waveletipow(x, m) * std::exp(-x);
        }
        ff = 4 * pi / (2 * m + 1);
        coi1 = ff * std::sqrt(2.0);
    } else if (mother == 2) {
        const int m = param < 0 ? 2 : static_cast<int>(param);
        norm = norm0 * std::sqrt(1 / std::exp(lngamma9(m + 0.5)));
        // The Gaussian derivative is a real wavelet and needs the negative wavenumbers too, so the
        // loop that clears the upper half has nothing to do.
        half = nk;
        for (int k = 1; k <= nk; ++k) {
            const double x = s * kwave[static_cast<size_t>(k)];
            daughter[2 * static_cast<size_t>(k - 1)] = norm * waveletipow(x, m) * std::exp(-x * x / 2);
        }
        ff = 2 * pi * std::sqrt(2.0 / (2 * m + 1));
        coi1 = ff / std::sqrt(2.0);
    } else {
        const double k0 = param < 0 ? 6 : param;
        norm = norm0 * std::pow(pi, -0.25);
        for (int k = 1; k <= half; ++k) {
            const double x = s * kwave[static_cast<size_t>(k)];
            daughter[2 * static_cast<size_t>(k - 1)] = norm * std::exp(-(x - k0) * (x - k0) / 2);
        }
        // For k0 = 6 the factor is about 1.033, so scale 2 has a period of about 2.07.
        ff = 4 * pi / (k0 + std::sqrt(2 + k0 * k0));
        coi1 = ff / std::sqrt(2.0);
    }
    // The caller reuses the buffer after transforming it in place, so the upper half and the
    // imaginary parts must be cleared on each call.
    for (int k = half + 1; k <= nk; ++k)
        daughter[2 * static_cast<size_t>(k - 1)] = 0;
    for (int k = 1; k <= nk; ++k)
        daughter[2 * static_cast<size_t>(k - 1) + 1] = 0;
    period1 = s * ff;
}

// The caller sizes the outputs from index 1. npad must be a power of two for the transform and at
// least n.
void WAVELET(int n, const TarrayD& y, double dt, int mother, double param, double s0, double dj, int jtot, int npad,
             TarrayDD& wavere, TarrayDD& waveim, TarrayD& scale, TarrayD& period, TarrayD& coi) {
    if (mother < 0 || mother > 2)
        mother = 0;
    const size_t len = 2 * static_cast<size_t>(npad);
    // With the mean removed, the zeros of the padding continue the series at its average level and
    // keep its two ends from running into each other.
    double ymean = 0;
    for (int t = 1; t <= n; ++t)
        ymean += y[static_cast<size_t>(t)];
    ymean /= n;
    TarrayD a(len, 0.0);
    for (int t = 1; t <= n; ++t)
        a[2 * static_cast<size_t>(t - 1)] = y[static_cast<size_t>(t)] - ymean;
    four1(a, npad, true);
    TarrayD kwave(static_cast<size_t>(npad) + 1, 0.0);
    // Wavenumbers in transform order: for npad = 8, entries 2 to 5 rise to Nyquist, and entries 6
    // to 8 are the negatives of 4, 3 and 2.
    for (int k = 2; k <= npad / 2 + 1; ++k)
        kwave[static_cast<size_t>(k)] = (k - 1) * 2 * std::numbers::pi / (npad * dt);
    for (int k = npad / 2 + 2; k <= npad; ++k)
        kwave[static_cast<size_t>(k)] = -kwave[static_cast<size_t>(npad - k + 2)];
    double coi1 = 0;
    // The scales are independent: each chunk of them transforms in its own buffer.
    parallelchunks(jtot, [&](int first, int stride) {
        TarrayD b(len);
        for (int j = first + 1; j <= jtot; j += stride) {
            const size_t ju = static_cast<size_t>(j);
            // With dj = 0.0625 there are 16 scales to the octave: from s0 = 2, j = 17 gives 4.
            scale[ju] = s0 * std::pow(2.0, dj * (j - 1));
            double period1 = 0, c1 = 0;
            wave_function(npad, dt, mother, param, scale[ju], kwave, period1, c1, b);
            period[ju] = period1;
            // One scale is enough, as c1 does not depend on it, and a single writer keeps the
            // threads from colliding on coi1.
            if (j == jtot)
                coi1 = c1;
            // Multiplying the spectra convolves the series with the wavelet. The filter is real,
            // so one factor serves both parts; it is saved because b[k] is overwritten first.
            for (size_t k = 0; k < len; k += 2) {
                const double d = b[k];
                b[k] = d * a[k];
                b[k + 1] = d * a[k + 1];
            }
            four1(b, npad, false);
            // Only the first n points are kept; the rest belong to the padding. The factor 2 here
            // makes the power four times larger, which wavelettransform makes up for in signif.
            for (int t = 1; t <= n; ++t) {
                const size_t at = 2 * static_cast<size_t>(t - 1);
                wavere[static_cast<size_t>(t)][ju] = 2 * b[at];
                waveim[static_cast<size_t>(t)][ju] = 2 * b[at + 1];
            }
        }
    });
    // The cone rises linearly from both ends: for n = 5 it is 0, c, 2c, c, 0 with c = coi1 * dt.
    // The ends are then set to a tiny positive value, whose logarithm exists.
    for (int t = 1; t <= (n + 1) / 2; ++t) {
        coi[static_cast<size_t>(t)] = coi1 * dt * (t - 1);
        coi[static_cast<size_t>(n - t + 1)] = coi[static_cast<size_t>(t)];
    }
    coi[1] = 0.00001;
    coi[static_cast<size_t>(n)] = 0.00001;
}

// Gives for each period the power that red noise with the variance of y and lag-one correlation
// lag1 exceeds with probability siglvl. A lag1 of zero or less means white noise.
void WAVE_SIGNIF(int n, const TarrayD& y, double dt, int mother, int jtot, const TarrayD& period, double lag1,
                 double siglvl, TarrayD& dof, TarrayD& fft_theor, TarrayD& signif, int& ierr) {
    if (siglvl <= 0)
        siglvl = 0.05;
    if (lag1 <= 0)
        lag1 = 0;
    // A real wavelet has one squared component in its power, a complex one has two.
    const int dofmin = mother == 2 ? 1 : 2;
    double ymean = 0;
    for (int t = 1; t <= n; ++t)
        ymean += y[static_cast<size_t>(t)];
    ymean /= n;
    double variance = 0;
    for (int t = 1; t <= n; ++t)
        variance += (y[static_cast<size_t>(t)] - ymean) * (y[static_cast<size_t>(t)] - ymean);
    variance /= n;
    for (int j = 1; j <= jtot; ++j) {
        // Cycles per sample. With lag1 = 0.5 the background is 3 times the variance near frequency
        // 0 and a third of it at 0.5; with lag1 = 0 it is the variance throughout.
        const double f = dt / period[static_cast<size_t>(j)];
        fft_theor[static_cast<size_t>(j)] =
            variance * (1 - lag1 * lag1) / (1 - 2 * lag1 * std::cos(2 * std::numbers::pi * f) + lag1 * lag1);
    }
    // For 2 degrees of freedom and 0.05 this is about 5.99, so the level is about 3 times the
    // background.
    const double chi2 = getchi2(ierr, dofmin, siglvl);
    for (int j = 1; j <= jtot; ++j) {
        dof[static_cast<size_t>(j)] = dofmin;
        signif[static_cast<size_t>(j)] = fft_theor[static_cast<size_t>(j)] * chi2 / dofmin;
    }
}

// Sixteen scales per octave, with the last kept about an octave below N: N = 1000 gives 143 - 16 =
// 127 and a largest scale near 470. N must be at least 5 to give any scale.
int waveletscales(int N) { return static_cast<int>(std::log(N / 2.0) / std::log(2.0) / 0.0625) - 16; }

// Four times the largest power of two not above N, with that power capped at 131072: N = 1000
// gives 2048.
int waveletpadding(int N) {
    int e = 131072;
    while (N < e)
        e /= 2;
    return 4 * e;
}

// The two result matrices differ in layout. all is indexed by time first and holds the scales in
// reverse, while allsig is indexed by scale first, in the ascending order of scale and signif.
void wavelettransform(const TarrayD& vec, int N, int basis, bool power, double lag, Twaveletresult& r) {
    // The row order is the meaning of basis: Morlet 6, Paul 4, then Gaussian derivatives 2 and 6.
    // Other numbers are clamped to the ends.
    static const struct {
        int mother;
        double param;
    } bases[4] = {{0, 6}, {1, 4}, {2, 2}, {2, 6}};
    const auto& b = bases[std::clamp(basis, 0, 3)];
    const int J = waveletscales(N);
    const size_t nu = static_cast<size_t>(N), ju = static_cast<size_t>(J);
    r.N = N;
    r.J = J;
    r.npad = waveletpadding(N);
    TarrayDD re(nu + 1, TarrayD(ju + 1, 0.0)), im(nu + 1, TarrayD(ju + 1, 0.0));
    TarrayD period(ju + 1, 0.0);
    r.scale.assign(ju + 1, 0.0);
    r.coi.assign(nu + 1, 0.0);
    WAVELET(N, vec, 1, b.mother, b.param, 2, 0.0625, J, r.npad, re, im, r.scale, period, r.coi);
    r.all.assign(nu + 1, TarrayD(ju + 1, 0.0));
    // The largest scale goes to column 1 and the smallest to column J. Without power the real part
    // is stored.
    for (size_t t = 1; t <= nu; ++t)
        for (size_t j = 1; j <= ju; ++j)
            r.all[t][ju - j + 1] = power ? re[t][j] * re[t][j] + im[t][j] * im[t][j] : re[t][j];
    TarrayD dof(ju + 1, 0.0), theor(ju + 1, 0.0);
    r.signif.assign(ju + 1, 0.0);
    int ierr = 0;
    WAVE_SIGNIF(N, vec, 1, b.mother, J, period, lag, 0.05, dof, theor, r.signif, ierr);
    // The transform is twice the usual normalisation, so its power is four times the usual one,
    // whose expected value for white noise is the variance; the background levels are those of
    // the usual power. The levels are put on the scale of the power shown: compared as they come,
    // 47% of white noise (Morlet, Paul) would lie above the 5% level.
    // A series without variance has a level of 0: its ratio is 0 (nothing is significant).
    r.allsig.assign(ju + 1, TarrayD(nu + 1, 0.0));
    // The ratio uses the power whatever the power flag says; above 1 the point exceeds the 5%
    // level.
    for (size_t j = 1; j <= ju; ++j) {
        r.signif[j] *= 4;
        if (r.signif[j] > 0)
            for (size_t t = 1; t <= nu; ++t)
                r.allsig[j][t] = (re[t][j] * re[t][j] + im[t][j] * im[t][j]) / r.signif[j];
    }
}

// Finds the first and last time whose cone value reaches s, searching from each end. For a cone of
// 0.00001, 2, 4, 2, 0.00001, s = 2 gives 2 and 4, while s = 5 gives 0 and 0, meaning no time
// qualifies.
void coneedges(const TarrayD& coi, int N, double s, int& first, int& last) {
    first = 0;
    last = 0;
    for (int t = 1; t <= N && first == 0; ++t)
        if (s <= coi[static_cast<size_t>(t)])
            first = t;
    for (int t = N; t >= 1 && last == 0; --t)
        if (s <= coi[static_cast<size_t>(t)])
            last = t;
}
