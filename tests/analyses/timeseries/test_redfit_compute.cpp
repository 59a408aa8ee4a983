// The REDFIT estimator: the segment-averaged spectrum against SciPy's Lomb-Scargle, tau against an
// independent least-squares fit, the degrees of freedom and chi-square levels against SciPy, the
// simulation (percentile rows, batching, random sequence) and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analyses/timeseries/redfit.h"
#include "numlib/fft.h"
#include "numlib/random.h"
#include "numlib/stats.h"
#include "tests/support/shiftscale.h"

namespace {

// 200 points on the times i + 0.4 sin(2.3 i) of a deterministic AR(1)-like series
// x_i = 0.7 x_{i-1} + sin(0.713 i²), mean removed.
void redfitseries(Tredfit& est, int n = 200) {
    est.t.assign(n + 1, 0.0);
    est.x.assign(n + 1, 0.0);
    for (int i = 1; i <= n; ++i) {
        est.t[i] = i + 0.4 * std::sin(i * 2.3);
        est.x[i] = (i > 1 ? 0.7 * est.x[i - 1] : 0.0) + std::sin(static_cast<double>(i) * i * 0.713);
    }
    const double mean = vecmean(est.x);
    for (int i = 1; i <= n; ++i)
        est.x[i] -= mean;
    est.np = n;
}

class RedfitTest : public ::testing::Test {
protected:
    void SetUp() override {
        redfitseries(est);
        est.warning = [this](const std::string& s) { warnings.push_back(s); };
        est.error = [this](const std::string& s) { errors.push_back(s); };
    }
    Tredfit est;
    std::vector<std::string> warnings, errors;
};

TEST_F(RedfitTest, SpectrumMatchesSciPyLombScargleOfTheSegments) {
    // Reference: Σ over segments of SciPy 1.10 lombscargle(t_seg, detrended x_seg, 2 pi f), the
    // zero frequency (Σ x_seg)²/nseg, times 2/(n50·nseg·df·ofac) (Rectangle window).
    const struct {
        double ofac;
        int n50, nfreq;
        int k[4];
        double f[4], g[4];
    } cases[] = {
        {2,
         2,
         134,
         {2, 5, 67, 134},
         {0.003757700262450122, 0.015030801049800488, 0.24800821732170805, 0.49977413490586625},
         {1.3879847962133822, 12.378864086693598, 0.459452746011219, 0.5519492055451142}},
        {1,
         1,
         101,
         {2, 5, 50, 101},
         {0.004997741349058662, 0.01999096539623465, 0.24488932610387446, 0.4997741349058662},
         {8.939481467986385, 26.186769655191583, 0.2155112301831877, 0.3727314155621302}},
        {4,
         3,
         201,
         {2, 5, 100, 201},
         {0.002498870674529331, 0.009995482698117324, 0.2473881967784038, 0.4997741349058662},
         {0.07196815378123207, 9.93332093559088, 0.6731517524849129, 0.4732382288494155}},
    };
    for (const auto& c : cases) {
        const int nfreq = Tredfit::frequencies(est.t, est.np, c.ofac, 1, c.n50);
        ASSERT_EQ(nfreq, c.nfreq);
        TarrayD frq(nfreq + 1), gxx(nfreq + 1);
        est.spectr(true, est.t, est.x, c.ofac, 1, c.n50, 0, frq, gxx);
        EXPECT_EQ(frq[1], 0.0);
        EXPECT_NEAR(gxx[1], 0.0, 1e-20); // detrended segments: a mean of 0 up to rounding
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(frq[c.k[j]], c.f[j], 1e-14);
            EXPECT_NEAR(gxx[c.k[j]], c.g[j], 1e-9 * c.g[j]) << c.ofac << " " << c.k[j];
        }
        // The tables reused (ini cleared) give the same numbers.
        TarrayD frq2(nfreq + 1), gxx2(nfreq + 1);
        est.spectr(false, est.t, est.x, c.ofac, 1, c.n50, 0, frq2, gxx2);
        EXPECT_EQ(gxx2, gxx);
    }
}

TEST_F(RedfitTest, WeightsDegreesOfFreedomAndChiSquareLevels) {
    TarrayD seg(est.t.begin(), est.t.begin() + 101);
    for (int iwin = 0; iwin <= 4; ++iwin) {
        TarrayDD ww = makematrix(100, 2);
        Tredfit::winwgt(seg, iwin, 2, ww);
        double sum2 = 0;
        for (int i = 1; i <= 100; ++i)
            sum2 += ww[i][2] * ww[i][2];
        EXPECT_NEAR(sum2, 100.0, 1e-9) << iwin;
        EXPECT_EQ(ww[50][1], 0.0); // other columns untouched
        if (iwin == 0) {
            EXPECT_EQ(ww[37][2], 1.0);
        }
    }
    // SciPy 1.10 chi2.ppf(1 - p, dof) / dof; getchi2 bisects to a tail probability within
    // 0.001·min(p, 1 - p).
    const struct {
        int iwin, n50;
        double dof, fac[4];
    } cases[] = {
        {0, 1, 2.0, {1.6094379124341005, 2.302585092994046, 2.9957322735539895, 4.60517018598809}},
        {0, 2, 3.2, {1.5361864752888195, 2.0513645559300073, 2.5495872667552946, 3.6699603056191914}},
        {1, 2, 3.576742588989356, {1.5168393429451634, 1.9971359497514012, 2.4583873914117316, 3.4884147473811695}},
        {4, 2, 3.9634726361849193, {1.4987733748976908, 1.9490635850822995, 2.3788331332455392, 3.3325835632755223}},
    };
    for (const auto& c : cases) {
        double dof = 0;
        Tredfit::getdof(c.iwin, c.n50, dof);
        EXPECT_NEAR(dof, c.dof, 1e-12);
        // The levels as the computation forms them (Rectangle, Welch and Blackman-Harris).
        Tredfitsettings s;
        s.iwin = c.iwin;
        s.n50 = c.n50;
        s.ofac = 1;
        Tredfitresult r;
        ASSERT_EQ(redfitcompute(est, s, r, {}, 1), Tredfitstatus::ok);
        const double got[4] = {r.fac80, r.fac90, r.fac95, r.fac99};
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(got[j], c.fac[j], 2e-3 * c.fac[j]) << c.iwin << " " << c.n50 << " " << j;
        EXPECT_FALSE(r.runstest); // never without Monte Carlo
    }
    EXPECT_DOUBLE_EQ(Tredfit::winbw(2, 0.01, 2), 0.04);
    EXPECT_EQ(Tredfit::winbw(7, 0.01, 2), 0.0);
}

TEST_F(RedfitTest, TauMatchesAnIndependentLeastSquaresFit) {
    // Reference: the same estimator in NumPy with the least-squares coefficient found by a grid
    // and SciPy 1.10 minimize_scalar(method='bounded'), bias-corrected rho averaged over segments.
    const struct {
        int n50;
        double tau;
    } cases[] = {{1, 3.617303090094038}, {2, 3.5803318487895246}, {3, 3.562771651700648}};
    for (const auto& c : cases) {
        est.n50 = c.n50;
        double tau = 0;
        ASSERT_TRUE(est.gettau(tau));
        EXPECT_NEAR(tau, c.tau, 1e-6 * c.tau) << c.n50;
    }
    EXPECT_TRUE(warnings.empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(RedfitTest, NegativeLagOneSumWarnsOnceAndUsesRho005) {
    // An alternating series: every segment's lag-1 sum is negative.
    for (int i = 1; i <= est.np; ++i)
        est.x[i] = (i % 2 ? 1.0 : -1.0) + 0.1 * std::sin(i * 0.9);
    TarrayD seg(est.t.begin(), est.t.begin() + 51), xs(est.x.begin(), est.x.begin() + 51);
    double rho = 0;
    Tredfit::rhoest(50, xs, rho);
    EXPECT_LT(rho, 0.0);
    est.showerr = true;
    est.n50 = 3;
    double tau = -1;
    est.gettau(tau);
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings.front(), "Warning: rho estimation: < 0");
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_FALSE(est.showerr);
    // No segment gave an estimate: no tau.
    EXPECT_EQ(tau, -1.0);
}

TEST_F(RedfitTest, RefusedSegmentsAreLeftOutOfTheMeanRho) {
    // Three segments of 100 points: the first alternates (refused), the others are red.
    for (int i = 1; i <= 60; ++i)
        est.x[i] = (i % 2 ? 1.0 : -1.0) + 0.1 * std::sin(i * 0.9);
    est.n50 = 3;
    double expected = 0;
    int accepted = 0;
    for (int iseg = 1; iseg <= 3; ++iseg) {
        TarrayD ts(101), xs(101);
        for (int j = 1; j <= 100; ++j) {
            ts[j] = est.t[(iseg - 1) * 50 + j];
            xs[j] = est.x[(iseg - 1) * 50 + j];
        }
        detrend(ts, xs, 100);
        double tau = 0, rho = 0;
        if (est.tauest(ts, xs, 100, tau, rho)) {
            expected += (99 * rho + 1) / 96;
            ++accepted;
        } else
            EXPECT_EQ(iseg, 1);
    }
    ASSERT_EQ(accepted, 2);
    double tau = 0;
    ASSERT_TRUE(est.gettau(tau));
    const double avgdt = (est.t[200] - est.t[1]) / 199;
    EXPECT_DOUBLE_EQ(tau, -avgdt / std::log(expected / 2));
}

TEST_F(RedfitTest, GasdevCachesTheSecondDeviateOfThePair) {
    for (uint32_t seed = 1;; ++seed) {
        setplatformseed(seed);
        const double u1 = platformrandom(), u2 = platformrandom(), u3 = platformrandom();
        const double g1 = 2 * u1 - 1, g2 = 2 * u2 - 1, r = g1 * g1 + g2 * g2;
        if (!(r > 0 && r < 1))
            continue; // a seed whose first pair is accepted
        setplatformseed(seed);
        est.iset = 0;
        const double fac = std::sqrt(-2 * std::log(r) / r);
        EXPECT_DOUBLE_EQ(est.gasdev(), g2 * fac);
        EXPECT_DOUBLE_EQ(est.gasdev(), g1 * fac);
        EXPECT_EQ(platformrandom(), u3); // the second call drew nothing
        break;
    }
}

TEST_F(RedfitTest, MonteCarloLevelsAreThe800th900th950th990thOfTheSimulations) {
    Tredfitsettings s;
    s.ofac = 1;
    s.n50 = 1;
    s.montecarlo = true;
    setplatformseed(77);
    Tredfitresult r;
    std::vector<int> progress;
    ASSERT_EQ(redfitcompute(
                  est, s, r, [&](int p) { progress.push_back(p); }, 4),
              Tredfitstatus::ok);
    EXPECT_EQ(progress, (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90}));
    ASSERT_EQ(r.nout, 101);
    EXPECT_TRUE(r.runstest);
    EXPECT_NEAR(r.dof, 2.0, 0);

    // The simulations again, one series at a time on the same tables and the same random
    // sequence, sorted per frequency.
    setplatformseed(77);
    est.iset = 0;
    double sumg = 0;
    for (int i = 1; i <= r.nout; ++i)
        sumg += r.gxx[i];
    const double varx = r.freq[2] * sumg;
    std::vector<TarrayD> sims(r.nout + 1, TarrayD(1001));
    TarrayD red(est.np + 1), frq(r.nout + 1), g(r.nout + 1);
    for (int k = 1; k <= 1000; ++k) {
        est.makear1(est.t, est.np, r.tau, red);
        est.spectr(false, est.t, red, 1, 1, 1, 0, frq, g);
        double sum = 0;
        for (int i = 1; i <= r.nout; ++i)
            sum += g[i];
        for (int i = 1; i <= r.nout; ++i)
            sims[i][k] = g[i] * (varx / (r.freq[2] * sum));
    }
    for (int i = 1; i <= r.nout; i += 10) {
        heapsort(1000, sims[i]);
        EXPECT_EQ(r.ci80[i], sims[i][800] / r.corr[i]) << i;
        EXPECT_EQ(r.ci90[i], sims[i][900] / r.corr[i]) << i;
        EXPECT_EQ(r.ci95[i], sims[i][950] / r.corr[i]) << i;
        EXPECT_EQ(r.ci99[i], sims[i][990] / r.corr[i]) << i;
    }
    // Statistically, the Monte Carlo 95% level lies near the chi-square one (2 degrees of freedom).
    double ratio = 0;
    for (int i = 2; i <= r.nout; ++i)
        ratio += r.ci95[i] / r.gredth[i];
    EXPECT_NEAR(ratio / (r.nout - 1), r.fac95, 0.15 * r.fac95);

    // A second computation draws new series: other levels and correction, the same spectrum,
    // tau and chi-square levels.
    Tredfitresult r2;
    ASSERT_EQ(redfitcompute(est, s, r2, {}, 2), Tredfitstatus::ok);
    EXPECT_EQ(r2.gxx, r.gxx);
    EXPECT_EQ(r2.tau, r.tau);
    EXPECT_EQ(r2.fac95, r.fac95);
    EXPECT_NE(r2.ci95, r.ci95);
    EXPECT_NE(r2.gxxc, r.gxxc);
}

TEST_F(RedfitTest, RefusalsAndSizes) {
    Tredfitsettings s;
    Tredfitresult r;
    r.nout = -7; // left alone on refusal
    // Fewer than 5 points per segment: the bias correction divides by nseg - 4.
    Tredfit small;
    redfitseries(small, 8);
    s.n50 = 3;
    EXPECT_EQ(Tredfit::segmentpoints(8, 3), 4);
    EXPECT_EQ(redfitcompute(small, s, r), Tredfitstatus::toofewpoints);
    // The memory at 6000 points: with the defaults and Monte Carlo 2·4001·4000 cos and sin pairs,
    // 1000 simulated spectra of 4001 values and a batch of work arrays (0.56 GB); with
    // oversampling 64 and one segment 192001·6000 pairs (18.4 GB, refused before anything is
    // allocated).
    Tredfit big;
    redfitseries(big, 6000);
    s = Tredfitsettings();
    s.montecarlo = true;
    const double nf = Tredfit::frequencies(big.t, 6000, 2, 1, 2) + 1.0; // about 4001
    const double defaults = 2 * nf * (4000 * 16 + 40.0) + nf * 3 * 8 + 1000 * nf * 8 + 100 * (nf + 6001 + 2 * 4000) * 8;
    EXPECT_DOUBLE_EQ(redfitmemory(big, s), defaults);
    EXPECT_NEAR(redfitmemory(big, s) / 1e9, 0.56, 0.01);
    s.montecarlo = false;
    s.ofac = 64;
    s.n50 = 1;
    EXPECT_NEAR(redfitmemory(big, s) / 1e9, 18.4, 0.1);
    EXPECT_EQ(redfitcompute(big, s, r), Tredfitstatus::toomuchmemory);
    EXPECT_EQ(r.nout, -7);
    // The runs interval: (sqrt(50)·1.0088719 - 0.79557086)² = 40.17, (sqrt(50)·0.9955133 + 0.75751462)² = 60.79.
    int lo = 0, hi = 0;
    redfitrunsinterval(100, lo, hi);
    EXPECT_EQ(lo, 40);
    EXPECT_EQ(hi, 61);
}

} // namespace

namespace {

// Times at an offset (calendar years, ages) or in another unit give the same spectrum in that unit:
// frequencies divided and densities and tau multiplied by the scale, all levels unchanged. The
// last frequency (fnyq/df a whole number) is kept at every offset.
TEST_F(RedfitTest, TimeOffsetsAndUnitsLeaveTheSpectrumUnchanged) {
    // 150 points: fnyq/df = 100 rounds below 100 at scale 1e-6 and at the offset 2e5.
    redfitseries(est, 150);
    Tredfitsettings s;
    s.montecarlo = false;
    const TarrayD t0 = est.t;
    const auto run = [&](const Tshiftscale& t, Tredfitresult& r) {
        est.t = shifted(t0, t);
        setplatformseed(77);
        est.iset = 0;
        return redfitcompute(est, s, r, {}, 1);
    };
    Tredfitresult want;
    ASSERT_EQ(run({}, want), Tredfitstatus::ok);
    ASSERT_EQ(want.nout, 101);
    std::vector<Tshiftscale> cases(std::begin(shiftscales), std::end(shiftscales));
    for (const double offset : {1e5, 2e5, 3e5, 5e5})
        cases.push_back({offset, 1});
    for (const Tshiftscale& t : cases) {
        SCOPED_TRACE(t.name());
        Tredfitresult r;
        ASSERT_EQ(run(t, r), Tredfitstatus::ok);
        ASSERT_EQ(r.nout, want.nout);
        // tau comes from Brent's search with the relative tolerance 3e-8 on the AR(1) coefficient:
        // the numbers made from it agree to that, the others to the sweep's tolerance.
        const double tol = t.tolerance(), taotol = std::max(tol, 1e-7);
        EXPECT_TRUE(sameresult(r.tau / t.scale, want.tau, taotol));
        EXPECT_TRUE(sameresult(r.dof, want.dof, tol));
        EXPECT_TRUE(sameresult(r.fac95, want.fac95, tol));
        EXPECT_TRUE(sameresult(r.faccrit, want.faccrit, tol));
        EXPECT_TRUE(sameresult(r.bandwidth * t.scale, want.bandwidth, tol));
        // (The number of runs is not compared: its first sign is that of the noise at frequency 0.)
        // The zero frequency of detrended segments is rounding noise: compare to the peak.
        const double peak = *std::max_element(want.gxx.begin(), want.gxx.end());
        for (int i = 1; i <= r.nout; ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(sameresult(r.freq[i] * t.scale, want.freq[i], tol));
            EXPECT_TRUE(sameresult(r.gxx[i] / t.scale, want.gxx[i], tol, peak));
            EXPECT_TRUE(sameresult(r.gredth[i] / t.scale, want.gredth[i], taotol));
            // At frequency 0 the corrected value is noise over noise (both spectra vanish there).
            if (i > 1)
                EXPECT_TRUE(sameresult(r.gxxc[i] / t.scale, want.gxxc[i], taotol, peak));
        }
    }
    EXPECT_EQ(redfitfrequencycount(0.5, 0.5 / 67.00000000001), 68);
    EXPECT_EQ(redfitfrequencycount(0.5, 0.5 / 66.99999999999), 68);
    EXPECT_EQ(redfitfrequencycount(0.5, 0.5 / 66.9), 67);
}

} // namespace
