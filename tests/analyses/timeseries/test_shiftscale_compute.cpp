// The time-series windows whose numbers do not depend on the origin or unit of the values (and,
// where the window reads times, of the times): each compute routine, fed as its window feeds it, at
// the offsets 1e4, 1e6, 1e8 and the scales 1e-6, 1e6 against the plain run. (REDFIT, the point
// events spectrum and the wavelets for unequal spacing have their own tests.)
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "analyses/timeseries/arma.h"
#include "analyses/timeseries/correlograms.h"
#include "analyses/timeseries/lomb.h"
#include "analyses/timeseries/mantelcorr.h"
#include "analyses/timeseries/mtspectrum.h"
#include "analyses/timeseries/sequencetests.h"
#include "analyses/timeseries/smoothers.h"
#include "analyses/timeseries/stft.h"
#include "analyses/timeseries/wavelet.h"
#include "numlib/distances.h"
#include "numlib/fft.h"
#include "numlib/random.h"
#include "tests/support/shiftscale.h"

namespace {

// Series length. The arrays hold n + 1 elements, with the data in 1..n and element 0 left out of
// every comparison.
constexpr int n = 64;

// A noisy sinusoid of period 9 with 4 decimals.
TarrayD plainseries() {
    TarrayD v = sweepnormals(n, 51, 0, 0.6);
    // Four decimals stay far above the spacing of doubles near 1e8, about 1.5e-8, so adding the
    // largest offset costs the values little.
    for (int i = 1; i <= n; ++i)
        v[static_cast<size_t>(i)] =
            std::round((v[static_cast<size_t>(i)] + std::sin(2 * std::numbers::pi * i / 9)) * 1e4) / 1e4;
    return v;
}

// As the evenly spaced spectral windows take it: detrended on the positions.
TarrayD detrended(TarrayD v) {
    // The series arrives by value, so detrending in place leaves the fixture's copy as it was. The
    // spectra are later corrected for the scale alone, which works only if the offset is gone
    // after this step.
    TarrayD positions(v.size());
    for (size_t i = 1; i < v.size(); ++i)
        positions[i] = static_cast<double>(i);
    detrend(positions, v, static_cast<int>(v.size()) - 1);
    return v;
}

// Copies the data without element 0, so v must have at least that element. A count of 0 means
// everything up to the end.
std::vector<double> from1(const TarrayD& v, size_t count = 0) {
    return std::vector<double>(v.begin() + 1, count ? v.begin() + 1 + static_cast<std::ptrdiff_t>(count) : v.end());
}

// Each test compares a run on plain with a run on shift, which is plain times t.scale plus
// t.offset. The members are initialised in the order declared, so plain and t must stay above
// shift, and t above tol.
class TimeseriesShiftScale : public ::testing::TestWithParam<Tshiftscale> {
protected:
    const TarrayD plain = plainseries();
    const Tshiftscale t = GetParam();
    const TarrayD shift = shifted(plain, t);
    const double tol = t.tolerance();
};

TEST_P(TimeseriesShiftScale, Correlograms) {
    TarrayD a, b;
    autocorr(plain, n, a, 20);
    autocorr(shift, n, b, 20);
    expectsame(from1(b), from1(a), tol, 1, "autocorrelation");
    // The second series: the first delayed by 2 with other noise.
    TarrayD other = sweepnormals(n, 52, 0, 0.5);
    // Starts at 3 so that i - 2 stays within the data; the first two values remain pure noise.
    for (int i = 3; i <= n; ++i)
        other[static_cast<size_t>(i)] += plain[static_cast<size_t>(i - 2)];
    TarrayD ra, pa, rb, pb;
    crosscorr(plain, other, n, n, ra, 15, pa);
    // Both series get the same offset and scale; correlations and their p values should come back
    // with no correction.
    crosscorr(shift, shifted(other, t), n, n, rb, 15, pb);
    expectsame(from1(rb), from1(ra), tol, 1, "cross-correlation");
    expectsame(from1(pb), from1(pa), tol, 1e-3, "cross-correlation p");
}

TEST_P(TimeseriesShiftScale, RunsMannKendallAndPointEvents) {
    // The binary kind is left out because it splits the values at 0: an offset of 1e4 would put
    // them all on one side.
    for (const Trunsseries kind : {Trunsseries::mean, Trunsseries::differences}) {
        const TarrayD sa = runsseries(plain, n, kind), sb = runsseries(shift, n, kind);
        // Reseeding directly before each call gives both runs the same random numbers, without
        // which the Monte Carlo p values could not be compared.
        setseed(-2);
        // The count is taken from the prepared series: 64 values about the mean, but only 63
        // differences.
        const Truns a = runstest(sa, static_cast<int>(sa.size()) - 1);
        setseed(-2);
        const Truns b = runstest(sb, static_cast<int>(sb.size()) - 1);
        EXPECT_EQ(b.N1, a.N1);
        EXPECT_EQ(b.R, a.R);
        expectsame({b.Z, b.p, b.pmc}, {a.Z, a.p, a.pmc}, tol, 1e-3, "runs");
    }
    // S depends only on which value of each pair is larger, and a positive scale with an offset
    // keeps that order, so it must match exactly.
    const Tmannkendall ma = mannkendall(plain, n), mb = mannkendall(shift, n);
    EXPECT_EQ(mb.S, ma.S);
    expectsame({mb.Z, mb.p}, {ma.Z, ma.p}, tol, 1e-3, "Mann-Kendall");
    // Event times: the running sums of positive gaps.
    TarrayD events(static_cast<size_t>(n) + 1, 0.0);
    // Each gap is |value| + 0.1, so the times rise strictly and are already sorted.
    for (int i = 1; i <= n; ++i)
        events[static_cast<size_t>(i)] = std::round(((i > 1 ? events[static_cast<size_t>(i - 1)] : 0) +
                                                     std::fabs(plain[static_cast<size_t>(i)]) + 0.1) *
                                                    1e4) /
                                         1e4;
    setseed(-2);
    const Tpointevents ea = pointevents(events, n);
    setseed(-2);
    const Tpointevents eb = pointevents(shifted(events, t), n);
    // The mean wait and T are lengths of time, so dividing by the scale is enough and the offset
    // plays no part. The other results have no unit.
    expectsame({eb.wbar / t.scale, eb.T / t.scale, eb.M, eb.EM, eb.Z, eb.p, eb.U, eb.pU, eb.pmcZ, eb.pmcU},
               {ea.wbar, ea.T, ea.M, ea.EM, ea.Z, ea.p, ea.U, ea.pU, ea.pmcZ, ea.pmcU}, tol, 1e-3, "point events");
}

TEST_P(TimeseriesShiftScale, MantelCorrelogramOfCorrelations) {
    // Ten variables per sample: the series and nine lagged, noisy copies.
    const int M = 30, p = 10;
    const auto samples = [&](const TarrayD& v) {
        TarrayDD x = makematrix(M, p);
        // Row i takes v[i + 1] to v[i + 10]. The last row ends at v[40], well inside the 64
        // values.
        for (int i = 1; i <= M; ++i)
            for (int j = 1; j <= p; ++j)
                x[static_cast<size_t>(i)][static_cast<size_t>(j)] = v[static_cast<size_t>(i + j)];
        return x;
    };
    TarrayDD ca, cb;
    int err = 0;
    corrsim(samples(plain), ca, M, p, err, true);
    corrsim(samples(shift), cb, M, p, err, true);
    TarrayD ra, rb;
    mantelcorrelogram(ca, M, ra);
    mantelcorrelogram(cb, M, rb);
    expectsame(from1(rb), from1(ra), tol, 1, "Mantel correlogram");
}

TEST_P(TimeseriesShiftScale, SpectraOfEvenSeries) {
    const TarrayD da = detrended(plain), db = detrended(shift);
    // Power goes with the square of the values, so this factor brings the spectra of the scaled
    // series back to the plain unit: a scale of 1e6 multiplies power by 1e12, and the factor is
    // 1e-12.
    const double power = 1 / (t.scale * t.scale);
    Tmultitaperresult ma, mb;
    multitaperspectrum(da, n, 3, ma);
    multitaperspectrum(db, n, 3, mb);
    // The highest multitaper power of the plain run serves as the reference size for all three
    // spectra below.
    double peak = 0;
    for (const double s : ma.spec)
        peak = std::max(peak, s);
    expectsame(from1(mb.spec), from1(ma.spec), tol, peak, "multitaper", power);
    expectsame(from1(mb.naive_spec2), from1(ma.naive_spec2), tol, peak, "periodogram", power);
    expectsame(from1(mb.smoothspec), from1(ma.smoothspec), tol, peak, "smoothed periodogram", power);
    // F values and degrees of freedom do not depend on the unit, so the power factor is not
    // passed.
    expectsame(from1(mb.Fvalues), from1(ma.Fvalues), tol, 1, "harmonic F");
    expectsame(from1(mb.dof), from1(ma.dof), tol, 1, "degrees of freedom");

    TarrayDD pa, pb, ia, ib;
    spectrogram(da, n, 16, 2, pa, {});
    spectrogram(db, n, 16, 2, pb, {});
    double lo = 0, hi = 0;
    stftimage(pa, n, 32, ia, lo, hi);
    stftimage(pb, n, 32, ib, lo, hi);
    // Image rows count from 0, while both wavelet loops below start at 1. No power factor is
    // passed, so the image itself must be independent of the unit.
    for (size_t m = 0; m < ia.size(); ++m)
        expectsame(from1(ib[m]), from1(ia[m]), tol, 8, "short-time Fourier image");

    Twaveletresult wa, wb;
    wavelettransform(da, n, 0, true, 0.3, wa);
    wavelettransform(db, n, 0, true, 0.3, wb);
    for (size_t i = 1; i < wa.all.size(); ++i)
        expectsame(from1(wb.all[i]), from1(wa.all[i]), tol, 1, "wavelet power", power);
    // Power divided by its significance level is a ratio in which the scale cancels, unlike the
    // raw power above.
    for (size_t j = 1; j < wa.allsig.size(); ++j)
        expectsame(from1(wb.allsig[j]), from1(wa.allsig[j]), tol, 1, "wavelet power over its level");
}

TEST_P(TimeseriesShiftScale, LombPeriodogramOfTimesAndValues) {
    // Times at an offset too (calendar years, ages): positions with jitter.
    TarrayD times(static_cast<size_t>(n) + 1, 0.0);
    const TarrayD jitter = sweepnormals(n, 53, 0, 0.2);
    for (int i = 1; i <= n; ++i)
        times[static_cast<size_t>(i)] = std::round((i + jitter[static_cast<size_t>(i)]) * 1e4) / 1e4;
    // Times and values are passed by value because prepareperiodogram works on them in place
    // before period reads them. The powers and summary numbers go into out, and the frequencies
    // are returned separately because they alone need rescaling.
    const auto run = [&](TarrayD x, TarrayD y, std::vector<double>& out) {
        prepareperiodogram(x, y, n);
        TarrayD px, py;
        int nout = 0, jmax = 0;
        double prob = 0, s1 = 0, s5 = 0;
        period(x, y, n, 2, 1, px, py, nout, jmax, prob, s1, s5, {}, {});
        out = from1(py);
        out.insert(out.end(), {static_cast<double>(nout), static_cast<double>(jmax), prob, s1, s5});
        return px;
    };
    std::vector<double> a, b;
    const TarrayD fa = run(times, plain, a), fb = run(shifted(times, t), shift, b);
    expectsame(b, a, tol, 1, "Lomb powers");
    // Frequency is the inverse of time: times stretched by the scale give frequencies divided by
    // it, and multiplying by t.scale undoes that.
    expectsame(from1(fb), from1(fa), tol, 0, "Lomb frequencies", t.scale);
}

TEST_P(TimeseriesShiftScale, SmoothersAndArmaMoveWithTheValues) {
    for (const Tsmoother kind : {Tsmoother::movingaverage, Tsmoother::gaussian, Tsmoother::movingmedian, Tsmoother::ar1,
                                 Tsmoother::savgol2, Tsmoother::savgol4, Tsmoother::nonlocalmeans}) {
        // The non-local means scale is one of the values' unit.
        const double lambda = kind == Tsmoother::nonlocalmeans ? 0.5 * t.scale : 1;
        TarrayD a, b;
        smoothseries(kind, plain, n, 7, 0.3, 0.5, a);
        smoothseries(kind, shift, n, 7, 0.3, lambda, b);
        // A smoothed value has the unit and origin of the data, so the offset is subtracted first
        // and the scale divided out afterwards; the other order would leave a wrong remainder of
        // the offset.
        TarrayD back = b;
        for (size_t i = 1; i < back.size(); ++i)
            back[i] = (b[i] - t.offset) / t.scale;
        expectsame(from1(back), from1(a), tol, 1, "smoother");
    }
    const Tarmaresult a = armafit(plain, n, 1, n, 1, 1, true), b = armafit(shift, n, 1, n, 1, 1, true);
    // Stops the test before coefficients of a failed fit are read.
    ASSERT_TRUE(a.fitted());
    ASSERT_TRUE(b.fitted());
    // The coefficients have no unit, whereas rv is a variance and is divided by the scale squared.
    // The mean below needs both offset and scale undone, like the smoothed values.
    expectsame({b.alpha[1], b.beta[1], b.rv / (t.scale * t.scale)}, {a.alpha[1], a.beta[1], a.rv}, tol, 1, "ARMA");
    expectsame({(b.mean - t.offset) / t.scale}, {a.mean}, tol, 1, "ARMA mean");
}

// Runs every test of the fixture once for each entry of shiftscales.
INSTANTIATE_TEST_SUITE_P(Sweep, TimeseriesShiftScale, ::testing::ValuesIn(shiftscales));

} // namespace
