#include "numlib/fft.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "numlib/messages.h"

namespace {

// The value of 2π used by the transforms stored from index 1 (as printed in the classical code).
constexpr double jtwopi = 6.28318530717959;

// Bit-reversal permutation of n Doubles (n/2 complex points) from data[0].
void bitreverseraw(double* data, int64_t n) {
    int64_t j = 0;
    for (int64_t i = 0; i < n; i += 2) {
        if (i < j) {
            std::swap(data[i], data[j]);
            std::swap(data[i + 1], data[j + 1]);
        }
        int64_t m = n / 2;
        while (m > 1 && m <= j) {
            j -= m;
            m /= 2;
        }
        j += m;
    }
}

} // namespace

namespace fftdetail {

// Danielson-Lanczos stages after the bit reversal. The twiddle factors of a stage come from the
// trigonometric recurrence, in the order of m; they are tabulated once per stage so that the
// butterflies can run block by block through memory. Every butterfly uses the same operands in
// the same order as the classical m-outer loop, so the results are identical to it.
void complexfft(double* data, int64_t nn, double twopi, int isign) {
    const int64_t n = 2 * nn;
    bitreverseraw(data, n);
    std::vector<double> tw(static_cast<size_t>(std::max<int64_t>(nn, 2)));
    int64_t mmax = 2;
    while (mmax < n) {
        const int64_t step = 2 * mmax;
        double theta = twopi / static_cast<double>(mmax);
        if (isign < 0)
            theta = -theta;
        const double s = std::sin(0.5 * theta);
        const double wpr = -2.0 * s * s;
        const double wpi = std::sin(theta);
        double wr = 1.0;
        double wi = 0.0;
        for (int64_t m = 0; m < mmax; m += 2) {
            tw[static_cast<size_t>(m)] = wr;
            tw[static_cast<size_t>(m) + 1] = wi;
            const double wtemp = wr;
            wr = wr + (wr * wpr - wi * wpi);
            wi = wi + (wi * wpr + wtemp * wpi);
        }
        for (int64_t i0 = 0; i0 < n; i0 += step) {
            double* a = data + i0;
            double* b = a + mmax;
            for (int64_t m = 0; m < mmax; m += 2) {
                const double twr = tw[static_cast<size_t>(m)];
                const double twi = tw[static_cast<size_t>(m) + 1];
                const double tr = twr * b[m] - twi * b[m + 1];
                const double ti = twr * b[m + 1] + twi * b[m];
                b[m] = a[m] - tr;
                b[m + 1] = a[m + 1] - ti;
                a[m] += tr;
                a[m + 1] += ti;
            }
        }
        mmax = step;
    }
}

// The real transform on data1[1..n] (data1 points at element 0 of a 1-based array).
void realfft(double* data1, int n, int isign) {
    double* data = data1; // data[1..n] as in the classical code
    const double theta0 = std::numbers::pi / static_cast<double>(n / 2);
    const double c1 = 0.5;
    double c2;
    double theta = theta0;
    if (isign == 1) {
        c2 = -0.5;
        complexfft(data + 1, n / 2, jtwopi, 1);
    } else {
        c2 = 0.5;
        theta = -theta;
    }
    const double s = std::sin(0.5 * theta);
    const double wpr = -2.0 * s * s;
    const double wpi = std::sin(theta);
    double wr = 1.0 + wpr;
    double wi = wpi;
    for (int i = 2; i <= n / 4; ++i) {
        const int i1 = 2 * i - 1;
        const int i2 = i1 + 1;
        const int i3 = n + 3 - i2;
        const int i4 = i3 + 1;
        const double h1r = c1 * (data[i1] + data[i3]);
        const double h1i = c1 * (data[i2] - data[i4]);
        const double h2r = -c2 * (data[i2] + data[i4]);
        const double h2i = c2 * (data[i1] - data[i3]);
        data[i1] = h1r + wr * h2r - wi * h2i;
        data[i2] = h1i + wr * h2i + wi * h2r;
        data[i3] = h1r - wr * h2r + wi * h2i;
        data[i4] = -h1i + wr * h2i + wi * h2r;
        const double wtemp = wr;
        wr = wr + (wr * wpr - wi * wpi);
        wi = wi + (wi * wpr + wtemp * wpi);
    }
    const double h1r = data[1];
    if (isign == 1) {
        data[1] = h1r + data[2];
        data[2] = h1r - data[2];
    } else {
        data[1] = c1 * (h1r + data[2]);
        data[2] = c1 * (h1r - data[2]);
        complexfft(data + 1, n / 2, jtwopi, -1);
    }
}

} // namespace fftdetail

void detrend(const TarrayD& t, TarrayD& y, int n) {
    if (n < 1)
        return;
    double st = 0.0;
    double sy = 0.0;
    for (int i = 1; i <= n; ++i) {
        st += t[i];
        sy += y[i];
    }
    // Sums of centred values: times and values at an offset (years, ages, UTM) keep their digits.
    const double tmean = st / n, ymean = sy / n;
    double sty = 0.0;
    double stt = 0.0;
    for (int i = 1; i <= n; ++i) {
        const double dt = t[i] - tmean;
        sty += dt * (y[i] - ymean);
        stt += dt * dt;
    }
    // All times equal: no slope can be fitted, so only the mean comes off.
    const double b = stt != 0.0 ? sty / stt : 0.0;
    for (int i = 1; i <= n; ++i)
        y[i] -= b * (t[i] - tmean) + ymean;
}

void bitreverse(TarrayD& data, int64_t n) {
    if (n < 2 || !ispowerof2(n) || static_cast<int64_t>(data.size()) < n) {
        nlmessage(fftlengthmessage);
        return;
    }
    bitreverseraw(data.data(), n);
}

void four1(TarrayD& data, int64_t nn, bool forward) {
    if (!ispowerof2(nn) || static_cast<int64_t>(data.size()) < 2 * nn) {
        nlmessage(fftlengthmessage);
        return;
    }
    fftdetail::complexfft(data.data(), nn, 2.0 * std::numbers::pi, forward ? 1 : -1);
    const double scale = forward ? 1.0 / static_cast<double>(2 * nn) : 2.0;
    for (int64_t i = 0; i < 2 * nn; ++i)
        data[static_cast<size_t>(i)] *= scale;
}

void jfour1(TarrayD& data, int nn, int isign) {
    if (!ispowerof2(nn) || static_cast<int64_t>(data.size()) < 2 * static_cast<int64_t>(nn) + 1) {
        nlmessage(fftlengthmessage);
        return;
    }
    fftdetail::complexfft(data.data() + 1, nn, jtwopi, isign);
}

void jrealft(TarrayD& data, int n, int isign) {
    if (n < 2 || !ispowerof2(n) || static_cast<int64_t>(data.size()) < static_cast<int64_t>(n) + 1) {
        nlmessage(fftlengthmessage);
        return;
    }
    fftdetail::realfft(data.data(), n, isign);
}

void zeropad(TarrayD& a, int first, int limit) {
    for (int i = first; i < limit; ++i)
        a[i] = 0.0;
}
