/*
 * Prepares a series and computes its normalised periodogram with significance levels.
 * prepareperiodogram centres, sorts and detrends the series; flatseries then tells whether
 * anything but rounding is left, and should be asked before period, which divides by the variance.
 * period keeps one cosine and sine for each point and rotates them from frequency to frequency, so
 * trigonometric calls per point are made only once. Data start at index 1.
 */
#include "analyses/timeseries/lomb.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numlib/fft.h"
#include "numlib/stats.h"

void prepareperiodogram(TarrayD& t, TarrayD& y, int n) {
    const double mean = vecmean(y);
    for (int i = 1; i <= n; ++i)
        y[static_cast<size_t>(i)] -= mean;
    heapsort2(n, t, y);
    detrend(t, y, n);
}

// With n = 100 and scale 1 the threshold is about 2.2e-14.
bool flatseries(const TarrayD& y, int n, double scale) {
    double ss = 0;
    for (int i = 1; i <= n; ++i)
        ss += y[static_cast<size_t>(i)] * y[static_cast<size_t>(i)];
    // The rounding of the mean and the line, each value off by a few units in the last place of
    // scale at most, stays below n·ε·scale; a real signal, however small, lies above it.
    return std::sqrt(ss / n) <= n * std::numeric_limits<double>::epsilon() * scale;
}

void period(const TarrayD& x, const TarrayD& y, int n, double ofac, double hifac, TarrayD& px, TarrayD& py, int& nout,
            int& jmax, double& prob, double& sig001, double& sig005, const Tperiodprogress& progress,
            const Tcancelprobe& cancelled) {
    constexpr double twopi = 6.283185307179586476925286766559;
    const size_t un = static_cast<size_t>(n) + 1;
    TarrayD wr(un), wi(un), wpr(un), wpi(un);
    // n = 100, ofac = 4 and hifac = 1 give 200 frequencies, from 0.25 / tdif to 50 / tdif.
    nout = static_cast<int>(std::trunc(0.5 * ofac * hifac * n));
    px.assign(static_cast<size_t>(nout) + 1, 0.0);
    py.assign(static_cast<size_t>(nout) + 1, 0.0);
    const double ave = vecmean(y), var = vecvar(y);
    double tmin = x[1], tmax = x[1];
    for (int j = 2; j <= n; ++j) {
        tmin = std::min(tmin, x[static_cast<size_t>(j)]);
        tmax = std::max(tmax, x[static_cast<size_t>(j)]);
    }
    const double tdif = tmax - tmin, tave = 0.5 * (tmax + tmin);
    const double fhi = hifac * n / (2.0 * tdif);
    double pymax = 0.0;
    double f = 1.0 / (tdif * ofac);
    // The first frequency equals the step between frequencies, so one angle serves as both
    // starting phase and rotation. wpr is cos(arg) - 1, written with the half angle to keep its
    // digits when arg is small.
    for (size_t j = 1; j < un; ++j) {
        const double arg = twopi * (x[j] - tave) * f;
        const double s = std::sin(0.5 * arg);
        wpr[j] = -2.0 * s * s;
        wpi[j] = std::sin(arg);
        wr[j] = std::cos(arg);
        wi[j] = wpi[j];
    }
    double* const pwr = wr.data();
    double* const pwi = wi.data();
    const double* const pwpr = wpr.data();
    const double* const pwpi = wpi.data();
    const double* const py0 = y.data();
    // The sums that give tau at the first frequency; later ones are formed while the recurrence
    // advances (the same sums in the same order).
    double sumsh = 0.0, sumc = 0.0;
    for (size_t j = 1; j < un; ++j) {
        sumsh += pwi[j] * pwr[j];
        sumc += (pwr[j] - pwi[j]) * (pwr[j] + pwi[j]);
    }
    for (int i = 1; i <= nout; ++i) {
        if (cancelled && cancelled())
            return;
        if (i % 100 == 0 && progress)
            progress(static_cast<int>(static_cast<int64_t>(i) * 100 / nout));
        px[static_cast<size_t>(i)] = f;
        // sumsh is half the sum of sin 2θ, hence the factor 2. Shifting the phases by wtau makes
        // the sine and cosine sums independent of each other.
        const double wtau = 0.5 * std::atan2(2.0 * sumsh, sumc);
        const double swtau = std::sin(wtau), cwtau = std::cos(wtau);
        double sums = 0.0, sumc2 = 0.0, sumsy = 0.0, sumcy = 0.0;
        double nextsh = 0.0, nextc = 0.0;
        for (size_t j = 1; j < un; ++j) {
            const double s = pwi[j] * cwtau - pwr[j] * swtau;
            const double c = pwr[j] * cwtau + pwi[j] * swtau;
            sums += s * s;
            sumc2 += c * c;
            const double yy = py0[j] - ave;
            sumsy += yy * s;
            sumcy += yy * c;
            // Both new values need the old pair, so they are formed before either is stored; s and
            // c above must also use the old pair.
            const double w = pwr[j];
            const double wrn = w * pwpr[j] - pwi[j] * pwpi[j] + w;
            const double win = pwi[j] * pwpr[j] + w * pwpi[j] + pwi[j];
            pwr[j] = wrn;
            pwi[j] = win;
            nextsh += win * wrn;
            nextc += (wrn - win) * (wrn + win);
        }
        sumsh = nextsh;
        sumc = nextc;
        const double p = 0.5 * (sumcy * sumcy / sumc2 + sumsy * sumsy / sums) / var;
        py[static_cast<size_t>(i)] = p;
        if (p >= pymax && f <= 0.49 * fhi) {
            jmax = i;
            pymax = p;
        }
        f += 1.0 / (ofac * tdif);
    }
    const double expy = std::exp(-pymax);
    // effm estimates the number of independent frequencies, 100 in the example above. A peak of 10
    // gives prob = 0.0045 directly; a peak of 5 gives 0.67, so the full formula replaces it with
    // 0.49.
    const double effm = 2.0 * nout / ofac;
    prob = effm * expy;
    if (prob > 0.01)
        prob = 1.0 - std::pow(1.0 - expy, effm);
    // These invert the two forms of prob: for effm = 100 the levels are about 9.21 and 7.58.
    sig001 = std::log(effm) - std::log(0.01);
    sig005 = -std::log(1.0 - std::exp(std::log(0.95) / effm));
}
