#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "analyses/model/nonlinear.h"
#include "analyses/model/sinusoidal.h"
#include "numlib/random.h"
#include "numlib/stats.h"
#include "tests/support/numlibtesting.h"

namespace {

TarrayD nlvec(std::initializer_list<double> v) {
    TarrayD r = {0};
    r.insert(r.end(), v.begin(), v.end());
    return r;
}

void nlexpectrel(double value, double peer, double rel) {
    EXPECT_NEAR(value, peer, std::fabs(peer) * rel) << "peer " << peer;
}

Tnlfitresult nlfitdata(int code, const TarrayD& x, const TarrayD& y, bool zero = false) {
    const int N = static_cast<int>(x.size()) - 1;
    return nonlinearfit(code, x, y, N, zero, nlranges(x, y, N));
}

const TarrayD nlx = nlvec({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
const TarrayD nlgrowth = nlvec({0.9, 1.8, 3.4, 6.1, 9.8, 13.6, 16.5, 18.2, 19.1, 19.6});

TEST(NonlinearFit, MatchesMinpackFromTheSameStartValues) {
    // SciPy 1.10 optimize.leastsq (MINPACK lmdif) with ftol = xtol = gtol = epsfcn = 1e-14,
    // factor 100, maxfev 100·(n + 1), from the start values of the linearising transforms. The
    // tolerance is 1e-8 relative, except where SciPy itself moves further when its start values
    // change by 1e-13 relative (Power's c by 8e-8, von Bertalanffy's a by 2e-6, Hill's d by 3e-8):
    // there the optimum is only that well determined, and 1e-6 relative is asked.
    const TarrayD power = nlvec({2.1, 5.8, 10.9, 16.2, 22.8, 29.9, 37.1, 45.8, 54.0, 63.2});
    const TarrayD decay = nlvec({8.1, 6.0, 4.7, 3.5, 2.9, 2.2, 1.9, 1.6, 1.35, 1.2});
    const TarrayD gauss = nlvec({0.2, 0.9, 2.4, 4.6, 6.1, 5.8, 4.1, 2.2, 0.8, 0.3});
    struct {
        int code;
        const TarrayD* y;
        bool zero;
        double p[4];
        double tol;
    } cases[] = {
        {2, &power, false, {2.138726755929117, 1.4708902676247981, -0.05116206628278642, 0}, 1e-6},
        {2, &power, true, {2.123556931559794, 1.4737124968177944, 0, 0}, 1e-8},
        {3, &decay, false, {10.01855177172157, -0.3225322013426923, 0.8174394060967518, 0}, 1e-8},
        {4, &nlgrowth, false, {62.61225793244173, 1.0592251911378976, 0.04688251322566191, 0}, 1e-6},
        {6, &nlgrowth, false, {20.023592482275987, 50.43008011661922, 0.7774028288368116, 0}, 1e-8},
        {7, &nlgrowth, false, {21.70531223612283, -7.224047207049384, -0.45147749177356905, 0}, 1e-8},
        {8, &gauss, false, {6.217103285097221, 5.4091402983951555, 1.7656174566928833, 0}, 1e-8},
        {9, &nlgrowth, false, {21.348779974917054, 5.315779791549915, 3.9524518844278256, 1.2008881140876146}, 1e-6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const Tnlfitresult r = nlfitdata(c.code, nlx, *c.y, c.zero);
        ASSERT_TRUE(r.ok()) << r.message;
        EXPECT_FALSE(r.calllimit);
        const double got[4] = {r.p.a, r.p.b, r.p.c, r.p.d};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got[i], c.p[i], c.tol * std::max(1.0, std::fabs(c.p[i])));
    }
}

TEST(NonlinearFit, StopsAtTheCallLimit) {
    // von Bertalanffy on a nearly straight line: SciPy's leastsq also ends with ier = 5 after 403
    // evaluations (a = 468.74). The parameters reached are kept, with the warning flag.
    const Tnlfitresult r = nlfitdata(4, nlx, nlvec({1, 2, 3, 4, 5, 6, 7, 8, 9, 10.5}));
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.calllimit);
    EXPECT_GT(r.p.a, 100);
    EXPECT_FALSE(nlfitdata(6, nlx, nlgrowth).calllimit);
}

TEST(NonlinearFit, AgreesWithSelfStartingModelsOfR) {
    // R 4.2 nls with SSlogis and SSgompertz (reparametrised: b = exp(xmid/scal), c = 1/scal;
    // b = -b2, c = ln b3) and SSmicmen on the treated rows of Puromycin.
    Tnlfitresult r = nlfitdata(6, nlx, nlgrowth);
    nlexpectrel(r.p.a, 20.02359255, 1e-6);
    nlexpectrel(r.p.b, 50.43007681, 1e-6);
    nlexpectrel(r.p.c, 0.7774028148, 1e-6);
    r = nlfitdata(7, nlx, nlgrowth);
    nlexpectrel(r.p.a, 21.70531435, 1e-6);
    nlexpectrel(r.p.b, -7.224041496, 1e-6);
    nlexpectrel(r.p.c, -0.4514773137, 1e-6);
    const TarrayD conc = nlvec({0.02, 0.02, 0.06, 0.06, 0.11, 0.11, 0.22, 0.22, 0.56, 0.56, 1.10, 1.10});
    const TarrayD rate = nlvec({76, 47, 97, 107, 123, 139, 159, 152, 191, 201, 207, 200});
    r = nlfitdata(5, conc, rate);
    ASSERT_TRUE(r.ok());
    nlexpectrel(r.p.a, 212.6837073, 1e-6);
    nlexpectrel(r.p.b, 0.06412122579, 1e-6);
}

TEST(NonlinearFit, ClosedFormsAndExactData) {
    const TarrayD x = nlvec({0.5, 1, 2, 4, 8}), y(6, 0.0);
    TarrayD mm = y, line = y, quad = y;
    for (size_t i = 1; i <= 5; ++i) {
        mm[i] = 3 * x[i] / (0.7 + x[i]);
        line[i] = 2 * x[i];
        quad[i] = 0.5 * x[i] * x[i] - x[i] + 2;
    }
    // Exact Michaelis–Menten data: the start values are already the curve (v = a - b·u holds).
    Tnlfitresult r = nlfitdata(5, x, mm);
    ASSERT_TRUE(r.ok());
    EXPECT_NEAR(r.p.a, 3, 1e-12);
    EXPECT_NEAR(r.p.b, 0.7, 1e-12);
    // Linear is the closed-form line (a slope, b intercept), through the origin with "Zero constant".
    r = nlfitdata(0, x, line, true);
    EXPECT_NEAR(r.p.a, 2, 1e-12);
    r = nlfitdata(1, x, quad);
    EXPECT_NEAR(r.p.a, 0.5, 1e-10);
    EXPECT_NEAR(r.p.b, -1, 1e-10);
    EXPECT_NEAR(r.p.c, 2, 1e-10);
}

TEST(NonlinearFit, RefusalsAndDegenerateData) {
    const TarrayD x0 = nlvec({0, 1, 2, 3}), yp = nlvec({1, 2, 4, 7});
    const TarrayD xneg = nlvec({-1, 1, 2, 3}), yneg = nlvec({1, -2, 4, 7});
    const TarrayD yzero = nlvec({0, 0, 0, 0}), yflat = nlvec({3, 3, 3, 3}), yonepos = nlvec({-1, -2, 5, -1});
    struct {
        int code;
        const TarrayD *x, *y;
        const char* message; // empty: fitted
        int err;
    } cases[] = {
        {2, &x0, &yp, "", 0}, // ln(1e-9) enters the start values
        {2, &xneg, &yp, "Negative values not accepted for this equation", 0},
        {3, &x0, &yneg, "Negative y values not accepted for this equation", 0},
        {5, &x0, &yp, "Cannot fit x=0 values", 1},
        {5, &xneg, &yneg, "", 0}, // negative values are accepted
        {9, &x0, &yp, "Negative or zero values not accepted for this equation", 0},
        {4, &x0, &yzero, "The largest y value must be positive for this equation", 0},
        {6, &x0, &yzero, "The largest y value must be positive for this equation", 0},
        {7, &x0, &yzero, "The largest y value must be positive for this equation", 0},
        {9, &nlx, &nlgrowth, "", 0},
        {8, &x0, &yonepos, "At least two positive y values and a nonzero sum of y are needed for this equation", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + c.message);
        const Tnlfitresult r = nlfitdata(c.code, *c.x, *c.y);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.err, c.err);
    }
    const TarrayD flatx = nlvec({1, 2, 3, 4});
    // y and y/x both with mean 0: the Michaelis start values would divide by zero.
    const Tnlfitresult mm = nlfitdata(5, nlvec({1, 2, 1, 2}), nlvec({1, -1, -1, 1}));
    EXPECT_EQ(mm.message, "The start values of this equation cannot be formed from these data");
    EXPECT_EQ(mm.err, 1);
    EXPECT_EQ(nlfitdata(9, flatx, yflat).message, "All y values are identical");
    // Hill with 3 pairs has more parameters than pairs.
    EXPECT_EQ(nlfitdata(9, nlvec({1, 2, 3}), nlvec({1, 2, 4})).message, "Too few value pairs to fit this equation");
}

TEST(NonlinearFit, AkaikeNeedsMorePairsThanParameters) {
    const TarrayD x = nlvec({1, 2, 4}), y = nlvec({1.1, 1.9, 4.2});
    for (int code = 0; code < nlmodelcount; ++code) {
        bool defined = true;
        nlakaike(code, Tnlparams{1, 1, 1, 1}, x, y, 3, false, defined);
        EXPECT_FALSE(defined) << code;
    }
    // Linear through the origin: k = 1, N - k - 1 = 1.
    const Tnlfitresult r = nlfitdata(0, x, y, true);
    bool defined = false;
    const double aic = nlakaike(0, r.p, x, y, 3, true, defined);
    ASSERT_TRUE(defined);
    double rss = 0;
    for (size_t i = 1; i <= 3; ++i)
        rss += std::pow(y[i] - r.p.a * x[i], 2);
    EXPECT_DOUBLE_EQ(aic, 2 + rss + 4);
}

TEST(NonlinearFit, ValueFunctions) {
    EXPECT_EQ(funcs(5, 2, 1.5, 0, 0, -1.5, false), MISSING);
    EXPECT_EQ(funcs(10, 1, 1, 1, 1, 1, false), 0);
    // "Zero constant" drops the constants of codes 0 to 3 and leaves Hill whole.
    EXPECT_DOUBLE_EQ(funcs(1, 1, 2, 3, 0, 2, true), 8);
    EXPECT_DOUBLE_EQ(funcs(3, 2, 0, 5, 0, 1, true), 2);
    EXPECT_DOUBLE_EQ(funcs(9, 10, 2, 1, 4, 2, true), funcs(9, 10, 2, 1, 4, 2, false));
    EXPECT_DOUBLE_EQ(funcs(9, 10, 2, 1, 4, 2, false), 7);
}

TEST(NonlinearBootstrap, LinearQuantilesAreTheFiftiethAndThe1950th) {
    const TarrayD x = nlvec({1, 2, 3, 5, 8, 9}), y = nlvec({1.2, 2.9, 3.1, 5.5, 7.9, 9.8});
    const int N = 6;
    const Tnlranges r = nlranges(x, y, N);
    const Tnlfitresult fit = nlfitdata(0, x, y);
    setplatformseed(4711);
    int calls = 0;
    const Tnlbootresult b = nlbootstrap(0, x, y, N, false, r, fit.p, [&](int) { ++calls; });
    ASSERT_FALSE(b.failed);
    EXPECT_EQ(calls, 9); // every 200 replicates
    // The same draws replayed: resamples without spread in x are drawn again.
    setplatformseed(4711);
    TarrayD A(2000, 0.0), xs(7), ys(7), band(2000, 0.0);
    int draws = 0;
    for (int rep = 1; rep <= 1999; ++rep) {
        for (;;) {
            ++draws;
            for (int i = 1; i <= N; ++i) {
                const int j = platformrandomint(N) + 1;
                xs[static_cast<size_t>(i)] = x[static_cast<size_t>(j)];
                ys[static_cast<size_t>(i)] = y[static_cast<size_t>(j)];
            }
            if (vecstd(xs) > 0)
                break;
        }
        double a = 0, s = 0, sa = 0, sb = 0, chi = 0, q = 0;
        bool err = false;
        linfit(xs, ys, N, {}, false, a, s, sa, sb, chi, q, false, err);
        A[static_cast<size_t>(rep)] = s;
        band[static_cast<size_t>(rep)] = s * r.maxx + a; // the last band point
    }
    EXPECT_EQ(b.draws, draws);
    heapsort(1999, A);
    heapsort(1999, band);
    EXPECT_DOUBLE_EQ(b.lo.a, A[50]);
    EXPECT_DOUBLE_EQ(b.hi.a, A[1950]);
    EXPECT_DOUBLE_EQ(b.curvex[1], 1);
    EXPECT_DOUBLE_EQ(b.curvex[200], 9);
    EXPECT_NEAR(b.conflo[200], band[50], 1e-12);
    EXPECT_NEAR(b.confhi[200], band[1950], 1e-12);
}

TEST(NonlinearBootstrap, ThreePairsNeedAbout2250Draws) {
    const TarrayD x = nlvec({1, 2, 4}), y = nlvec({1.1, 1.9, 4.2});
    setplatformseed(99);
    const Tnlbootresult b = nlbootstrap(0, x, y, 3, false, nlranges(x, y, 3), nlfitdata(0, x, y).p);
    ASSERT_FALSE(b.failed);
    // 1999 / (8/9) = 2249 expected, standard deviation about 17.
    EXPECT_GT(b.draws, 2170);
    EXPECT_LT(b.draws, 2330);
}

TEST(NonlinearBootstrap, LogisticIntervalsCoverTheFitAndScaleWithTheNoise) {
    // Logistic data with seeded normal-like noise: the basic intervals contain the estimate, and
    // the slope parameter's interval is about ±1.96 standard errors wide (statistically, loose).
    const int N = 40;
    TarrayD x(N + 1), y(N + 1);
    setplatformseed(2024);
    for (int i = 1; i <= N; ++i) {
        x[static_cast<size_t>(i)] = 0.25 * i;
        double z = 0;
        for (int k = 0; k < 12; ++k)
            z += platformrandom();
        y[static_cast<size_t>(i)] = 10 / (1 + 20 * std::exp(-1.2 * x[static_cast<size_t>(i)])) + 0.3 * (z - 6);
    }
    const Tnlranges r = nlranges(x, y, N);
    const Tnlfitresult fit = nonlinearfit(6, x, y, N, false, r);
    ASSERT_TRUE(fit.ok());
    const Tnlbootresult b = nlbootstrap(6, x, y, N, false, r, fit.p);
    ASSERT_FALSE(b.failed);
    const double alo = nlintervallo(fit.p.a, b.hi.a), ahi = nlintervalhi(fit.p.a, b.lo.a);
    const double clo = nlintervallo(fit.p.c, b.hi.c), chi = nlintervalhi(fit.p.c, b.lo.c);
    EXPECT_LT(alo, fit.p.a);
    EXPECT_GT(ahi, fit.p.a);
    EXPECT_LT(clo, fit.p.c);
    EXPECT_GT(chi, fit.p.c);
    // Half-widths against the noise: a within ±0.4 of 10, c within ±0.35 of 1.2.
    EXPECT_LT(ahi - alo, 0.8);
    EXPECT_GT(ahi - alo, 0.05);
    EXPECT_LT(chi - clo, 0.7);
    for (int m = 1; m <= 200; ++m)
        EXPECT_LE(b.conflo[static_cast<size_t>(m)], b.confhi[static_cast<size_t>(m)]);
}

class SinusoidFitTest : public NumlibTest {};

const TarrayD sinx =
    nlvec({0.0, 0.7, 1.5, 2.1, 3.0, 3.8, 4.4, 5.2, 6.1, 6.8, 7.5, 8.3, 9.0, 9.9, 10.6, 11.2, 12.1, 12.8, 13.5, 14.3});
const TarrayD siny =
    nlvec({3.1, 4.6, 4.9, 3.8, 2.2, 1.1, 1.6, 2.9, 4.4, 5.2, 4.1, 2.8, 1.4, 1.2, 2.5, 3.9, 5.0, 4.4, 3.0, 1.9});

Tsinmodel sinmodel(int K, int phase, const TarrayD& x) {
    Tsinmodel m;
    m.numharms = K;
    m.phase = phase;
    m.minx = *std::min_element(x.begin() + 1, x.end());
    m.maxx = *std::max_element(x.begin() + 1, x.end());
    for (int k = 1; k <= 8; ++k)
        m.pers[static_cast<size_t>(k)] = (m.maxx - m.minx) / k;
    return m;
}

TEST_F(SinusoidFitTest, GivenPeriodsMatchLeastSquaresOnTheBasis) {
    // NumPy 1.24 linalg.lstsq on [1, cos θ1, sin θ1, cos θ2, sin θ2], θk = 2π(x - minx)/Pk, P = R, R/2.
    Tsinmodel m = sinmodel(2, sinfree, sinx);
    Tsinstats st;
    ASSERT_EQ(sinusoidfit(sinx, siny, 20, m, st), 0);
    const double peer[5] = {3.1480341685116864, 0.18140620224279846, -0.09640412677983343, 0.7958478801130291,
                            -0.38863441146554006};
    for (int j = 0; j < 5; ++j)
        EXPECT_NEAR(m.a[static_cast<size_t>(j + 1)], peer[j], 1e-10);
    EXPECT_NEAR(st.chi2, 25.5247171, 1e-6);
    EXPECT_NEAR(sinusoidamplitude(m, 2), std::hypot(peer[3], peer[4]), 1e-10);
    EXPECT_NEAR(sinusoidphase(m, 2), std::atan2(peer[4], peer[3]), 1e-10);
    ASSERT_TRUE(st.aicdefined && st.pdefined);
    EXPECT_NEAR(st.aic, 8 + st.chi2 + 2.0 * 4 * 5 / 15, 1e-9);
    Tsinmodel c = sinmodel(2, sincosines, sinx);
    ASSERT_EQ(sinusoidfit(sinx, siny, 20, c, st), 0);
    EXPECT_NEAR(c.a[2], 0.1826964290989438, 1e-10);
    EXPECT_NEAR(c.a[3], 0.7902059459460476, 1e-10);
    EXPECT_NEAR(st.chi2, 27.02061403, 1e-6);
}

TEST_F(SinusoidFitTest, EdgeCases) {
    // n = ma: no Akaike value and no p.
    const TarrayD x5 = nlvec({0, 1, 2, 3, 4}), y5 = nlvec({1, 3, 2, 5, 4});
    Tsinmodel m = sinmodel(2, sinfree, x5);
    Tsinstats st;
    ASSERT_EQ(sinusoidfit(x5, y5, 5, m, st), 0);
    EXPECT_FALSE(st.aicdefined);
    EXPECT_FALSE(st.pdefined);
    // A negative cosine coefficient is shown with its sign.
    TarrayD y(21);
    for (size_t i = 1; i <= 20; ++i)
        y[i] = 5 - 2 * std::cos(2 * std::numbers::pi * sinx[i] / 14.3);
    Tsinmodel c = sinmodel(1, sincosines, sinx);
    ASSERT_EQ(sinusoidfit(sinx, y, 20, c, st), 0);
    EXPECT_NEAR(sinusoidamplitude(c, 1), -2, 1e-10);
    EXPECT_NEAR(sinusoidvalue(c, 7.15), 7, 1e-10);
}

TEST_F(SinusoidFitTest, SearchFindsHalfTheRange) {
    // A constant plus one sinusoid of period R/2 on 40 points.
    const int n = 40;
    TarrayD x(n + 1), y(n + 1);
    for (int i = 1; i <= n; ++i)
        x[static_cast<size_t>(i)] = 0.5 * (i - 1) + 0.1 * std::sin(i);
    const double R = x[n] - x[1];
    for (int i = 1; i <= n; ++i)
        y[static_cast<size_t>(i)] =
            2 + 1.5 * std::sin(2 * std::numbers::pi * (x[static_cast<size_t>(i)] - x[1]) / (R / 2) + 0.4);
    Tsinmodel m = sinmodel(1, sinfree, x);
    int keepalives = 0;
    ASSERT_EQ(sinusoidsearch(1, x, y, n, m, [&] { ++keepalives; }), 0);
    EXPECT_EQ(keepalives, 10);
    // One fine step: the bracket of two coarse steps around the best one, over 1000.
    const double steps = n / 2.0 - 0.5;
    const double jb = 1000 / steps; // the coarse step of R/2
    const double fine = (R / (1 + steps * (jb - 1) / 1000) - R / (1 + steps * (jb + 1) / 1000)) / 1000;
    EXPECT_NEAR(m.pers[1], R / 2, fine);
    Tsinstats st;
    ASSERT_EQ(sinusoidfit(x, y, n, m, st), 0);
    EXPECT_LT(st.chi2, 1e-4);
}

} // namespace
