// The two-sample, paired and rank tests against R and SciPy on the same data, and their worked
// cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "analyses/univariate/ranktests.h"
#include "analyses/univariate/twosample.h"
#include "analyses/univariate/twosamplepaired.h"
#include "numlib/random.h"
#include "numlib/stats.h"
#include "numlib/tests.h"
#include "tests/support/shiftscale.h"

namespace {

TarrayD v1(std::initializer_list<double> v) {
    TarrayD x(1, 0.0);
    x.insert(x.end(), v);
    return x;
}

const TarrayD X = v1({12.1, 14.3, 9.8, 11.5, 13.2, 10.9, 15.4, 12.8, 11.1, 13.9, 10.2, 12.5});
const TarrayD Y = v1({14.8, 16.2, 13.1, 15.5, 17.3, 14.1, 12.9, 16.8, 15.0, 13.7});

TEST(TwoSampleTests, MeansAndVariancesMatchR) {
    setseed(-2);
    const Tmeantests m = meantests(X, Y, 999, 999);
    ASSERT_FALSE(m.zerovariance);
    // R 4.2.2 t.test(x, y, var.equal = TRUE): t -3.7844336268338661, p 0.0011640391999743, interval of
    // m1 - m2 (-4.0822299512571121, -1.1811033820762202); t.test(x, y): t -3.82655807223475897,
    // p 0.00106380409960758; qt(0.975, 20) 2.08596344726586.
    EXPECT_NEAR(m.t, -3.7844336268338661, 1e-12);
    EXPECT_NEAR(m.p, 0.0011640391999743, 1e-11);
    EXPECT_NEAR(m.tw, -3.82655807223475897, 1e-12);
    EXPECT_NEAR(m.pw, 0.00106380409960758, 1e-11);
    // tinv is accurate to about 1e-6 against R's qt.
    EXPECT_NEAR(m.tc, 2.08596344726586, 1e-5);
    EXPECT_NEAR(m.d - m.h, 1.1811033820762202, 1e-5);
    EXPECT_NEAR(m.d + m.h, 4.0822299512571121, 1e-5);
    EXPECT_LT(m.bootlo, m.d);
    EXPECT_GT(m.boothi, m.d);
    // All C(22, 10) splits in R (combn): 0.00148767641027703.
    ASSERT_TRUE(m.exact);
    EXPECT_NEAR(m.pexact, 0.00148767641027703, 1e-15);
    EXPECT_LT(m.pmc, 0.01);

    const Tvartests v = vartests(X, Y, 999);
    // R 4.2.2 var.test(x, y): F 1.262500876485643, p 0.738066729681616; qf(0.975, 11, 9)
    // 3.91207446726756; the exact split test over combn in R: 0.659229315576065.
    EXPECT_NEAR(v.F, 1.262500876485643, 1e-12);
    EXPECT_NEAR(v.p, 0.738066729681616, 1e-9);
    EXPECT_NEAR(v.Fc, 3.91207446726756, 1e-6);
    EXPECT_EQ(v.df1, 11);
    ASSERT_TRUE(v.exact);
    EXPECT_NEAR(v.pexact, 0.659229315576065, 1e-15);
    EXPECT_GT(v.pmc, 0.5);
}

// Values near the ends of the double range give the verdicts of the same data rescaled by a power
// of two; means and intervals come back in the data's unit, a variance that overflows is infinite.
TEST(TwoSampleTests, ExtremeMagnitudesMatchRescaledData) {
    for (const int e : {1000, -1000, 900}) {
        TarrayD xs(X), ys(Y);
        for (size_t i = 1; i < xs.size(); ++i)
            xs[i] = std::ldexp(X[i], e);
        for (size_t i = 1; i < ys.size(); ++i)
            ys[i] = std::ldexp(Y[i], e);
        setseed(-2);
        const Tmeantests plain = meantests(X, Y, 99, 99);
        const Tvartests vplain = vartests(X, Y, 99);
        setseed(-2);
        const Tmeantests big = meantests(xs, ys, 99, 99);
        const Tvartests vbig = vartests(xs, ys, 99);
        SCOPED_TRACE(e);
        EXPECT_EQ(big.t, plain.t);
        EXPECT_EQ(big.p, plain.p);
        EXPECT_EQ(big.tw, plain.tw);
        EXPECT_EQ(big.pw, plain.pw);
        EXPECT_EQ(big.pmc, plain.pmc);
        EXPECT_EQ(big.pexact, plain.pexact);
        EXPECT_EQ(vbig.F, vplain.F);
        EXPECT_EQ(vbig.p, vplain.p);
        EXPECT_EQ(vbig.pmc, vplain.pmc);
        EXPECT_EQ(big.m1, std::ldexp(plain.m1, e));
        EXPECT_EQ(big.bootlo, std::ldexp(plain.bootlo, e));
        if (e == 1000)
            EXPECT_TRUE(std::isinf(big.v1));
    }
}

TEST(TwoSampleTests, ZeroVarianceIsAllValuesEqual) {
    // The computed variance of three 0.1 is not 0, yet the sample has no spread.
    const TarrayD c = v1({0.1, 0.1, 0.1});
    EXPECT_TRUE(allequal(c));
    EXPECT_FALSE(allequal(v1({0.1, 0.1, 0.1000000001})));
    EXPECT_TRUE(meantests(X, c, 9, 9).zerovariance);
    EXPECT_TRUE(vartests(c, X, 9).zerovariance);
    // Splits with a constant part are left out of the exact F test: with pooled {1, 1, 1, 2, 3, 4}
    // and k = 3, the split {1, 1, 1} is skipped, so 19 splits remain.
    const TarrayD z = v1({1, 1, 1, 2, 3, 4});
    EXPECT_EQ(exactvarp(z, 6, 3, 0.0), 1.0);
    EXPECT_NEAR(exactvarp(z, 6, 3, 1e300), 0.0, 0.0);
    // permftest skips resamples with a constant part the same way: only those are possible here.
    double p = 0;
    permftest(v1({2.0, 2.0}), v1({2.0, 2.0, 2.0}), p, 50, 1.0);
    EXPECT_EQ(p, 1.0);
}

TEST(TwoSampleTests, EqualStatisticsCountDespiteRounding) {
    // Every split of these values has the same mean difference up to rounding (a shift of equal
    // gaps); all must count as at least as extreme.
    const TarrayD z = v1({0.1, 0.2, 0.3, 0.4});
    EXPECT_EQ(exactmeanp(z, 4, 2, std::fabs((0.1 + 0.4) / 2 - (0.2 + 0.3) / 2)), 1.0);
    EXPECT_EQ(exactmeanp(v1({0.7, 0.1, 0.2, 0.8}), 4, 2, 0.0), 1.0);
}

TEST(MannWhitney, WorkedCasesAndR) {
    setplatformseed(7);
    // {1,3,6}/{2,4,5}: R1 = 10, U = 4 = N1 N2/2 - 0.5, so z = 0 and p = 1; all 20 splits count.
    const Tmannwhitney w = mannwhit(v1({1, 3, 6}), v1({2, 4, 5}), 3, 3, 999);
    EXPECT_EQ(w.R1, 10);
    EXPECT_EQ(w.U, 4);
    EXPECT_EQ(w.z, 0);
    EXPECT_NEAR(w.p, 1, 2e-7); // erfcc(0)
    EXPECT_EQ(w.pexact, 1);
    EXPECT_EQ(w.pmc, 1);
    // U = N1 N2 / 2 exactly: z = 0, as in R (the continuity term does not cross the centre).
    const Tmannwhitney c = mannwhit(v1({1, 4, 5, 8}), v1({2, 3, 6, 7}), 4, 4, 0);
    EXPECT_EQ(c.U, 8);
    EXPECT_EQ(c.z, 0);
    EXPECT_NEAR(c.p, 1, 2e-7);

    // R 4.2.2 wilcox.test(x, y, exact = TRUE): W 15, p 0.00201346640975124 (no ties);
    // wilcox.test(exact = FALSE, correct = TRUE): p 0.0033436220846028.
    const Tmannwhitney r = mannwhit(X, Y, 12, 10, 999);
    EXPECT_EQ(r.U, 15);
    EXPECT_NEAR(r.pexact, 0.00201346640975124, 1e-15);
    EXPECT_NEAR(r.p, 0.0033436220846028, 2e-7); // erfcc carries about 1.2e-7
    // With ties: R wilcox.test(a, b, exact = FALSE, correct = TRUE): W 17, p 0.0425984653902042.
    const TarrayD a = v1({3, 1, 4, 1, 5, 2, 2, 3, 1, 4}), b = v1({2, 6, 5, 3, 5, 4, 6, 3});
    const Tmannwhitney t = mannwhit(a, b, 10, 8, 0);
    EXPECT_EQ(t.U, 17);
    EXPECT_NEAR(t.p, 0.0425984653902042, 2e-7);
    EXPECT_EQ(t.pmc, 1); // no permutations
    // All values equal: nothing computed, p = 1.
    EXPECT_FALSE(mannwhit(v1({2, 2, 2}), v1({2, 2, 2}), 3, 3, 9).computed);
}

TEST(MoodMedian, WorkedCaseAndR) {
    // {1,2,3}/{4,5,6}: chi2 = 6 (to the shown digits) and p = gammq(0.5, 3) = 0.014306.
    const Tmoodtest m = moodtest(v1({1, 2, 3}), v1({4, 5, 6}));
    EXPECT_NEAR(m.chi2, 6.0, 1e-9);
    EXPECT_NEAR(m.p, 0.0143058784354, 5e-9); // erfc(sqrt(3)), gammq to about 1e-9
    // R 4.2.2 chisq.test(correct = FALSE) on the table of values above the pooled median:
    // X-squared 6.6, p 0.0101978767762403.
    const Tmoodtest r = moodtest(X, Y);
    EXPECT_NEAR(r.chi2, 6.6, 1e-9);
    EXPECT_NEAR(r.p, 0.0101978767762403, 1e-9);
    // No value above the median: df 0, p 1.
    EXPECT_EQ(moodtest(v1({1, 5, 5}), v1({5, 5, 5})).p, 1.0);
}

TEST(KolmogorovSmirnov, TiesPassAsWholeRunsAsInR) {
    // R 4.2.2 ks.test(u, v)$statistic on samples of small integers (set.seed(31)).
    const struct {
        TarrayD u, v;
        double D;
    } cases[] = {
        {v1({4, 0, 2, 1, 2, 2}), v1({0, 2, 0, 4, 1, 3, 3}), 0.26190476190476186},
        {v1({1, 0, 4, 0, 3, 3}), v1({4, 1, 1, 4, 3, 1, 4}), 0.33333333333333331},
        {v1({0, 2, 1, 4, 1, 2}), v1({1, 3, 3, 4, 0, 3, 4}), 0.54761904761904756},
        {v1({1, 1, 0, 4, 4, 3}), v1({0, 2, 3, 4, 2, 2, 0}), 0.21428571428571427},
        {v1({3, 4, 4, 4, 1, 0}), v1({0, 0, 4, 3, 4, 1, 2}), 0.23809523809523808},
        {v1({3, 1, 2, 0, 1, 4}), v1({4, 1, 3, 0, 1, 1, 0}), 0.21428571428571427},
        {v1({1, 1}), v1({1, 1, 1, 1}), 0.0},
        {v1({3, 1, 4, 1, 5, 2, 2, 3, 1, 4}), v1({2, 6, 5, 3, 5, 4, 6, 3}), 0.4},
        {X, Y, 0.666666666666667},
    };
    for (const auto& c : cases) {
        TarrayD u = c.u, v = c.v;
        setseed(-2);
        const Tkstests r = kstests(u, v, 199);
        EXPECT_NEAR(r.D, c.D, 1e-14);
        // The permutations see the same tie runs: the observed split itself counts.
        EXPECT_GE(r.pmc, 1.0 / 200);
    }
    // No permutations: p = 1; the samples come back sorted.
    TarrayD u = X, v = Y;
    EXPECT_EQ(kstests(u, v, 0).pmc, 1.0);
    EXPECT_TRUE(std::is_sorted(u.begin() + 1, u.end()));
    // Identical samples: every shuffle is at least as extreme as D = 0.
    EXPECT_EQ(kstwoperm(3, 3, 50, v1({1, 2, 3}), v1({1, 2, 3}), 0.0), 1.0);
}

TEST(AndersonDarling, MatchesSciPyAndItsThresholds) {
    setseed(-2);
    // SciPy 1.10.1 stats.anderson_ksamp([x, y], midrank=False).statistic 5.275260828328424.
    const Tadtest r = adtest(X, Y);
    EXPECT_NEAR(r.T, 5.275260828328424, 1e-9);
    EXPECT_EQ(r.p, 0.0); // T >= 5
    ASSERT_TRUE(r.perm);
    EXPECT_LT(r.pperm, 0.01);
    // The permutation test runs below 4000 pooled values.
    TarrayD a(2000, 0.0), b3(2000, 0.0), b4(2001, 0.0);
    for (size_t i = 1; i < a.size(); ++i)
        a[i] = std::sin(static_cast<double>(i));
    for (size_t i = 1; i < b4.size(); ++i)
        b4[i] = std::cos(static_cast<double>(i));
    std::copy(b4.begin(), b4.begin() + 2000, b3.begin());
    const Tcancelprobe stop = [] { return true; }; // the run itself is not needed
    EXPECT_TRUE(adtest(a, b3, stop).perm);         // 1999 + 1999 = 3998
    TarrayD b5 = b4;
    b5.push_back(0.5); // 1999 + 2001 = 4000
    EXPECT_FALSE(adtest(a, b5, stop).perm);
    b5.pop_back(); // 1999 + 2000 = 3999
    EXPECT_TRUE(adtest(a, b5, stop).perm);
}

// With ties the statistic is the midrank form over the distinct values, the same whichever sample
// comes first; the approximate p follows it (it was 0 on the second set while its permutation p
// was not small).
TEST(AndersonDarling, TiesGiveTheMidrankStatisticInEitherOrder) {
    // SciPy 1.10.1 stats.anderson_ksamp([a, b], midrank=True): statistic, and A2akN from
    // _anderson_ksamp_midrank.
    const struct {
        TarrayD a, b;
        double A2, T;
    } cases[] = {
        {v1({1, 2, 2, 3, 4, 5}), v1({2, 3, 3, 4, 6, 7, 8}), 1.607099595191743, 0.9138887636614419},
        {v1({0, 0, 1, 1, 1, 2, 2, 3, 3, 1}), v1({1, 2, 2, 2, 3, 3, 3, 4, 4}), 3.6672482055599662, 3.8486707971421397},
    };
    for (const auto& c : cases) {
        const Tadtest ab = adtest(c.a, c.b), ba = adtest(c.b, c.a);
        EXPECT_NEAR(ab.A2, c.A2, 1e-12);
        EXPECT_NEAR(ab.T, c.T, 1e-12);
        EXPECT_NEAR(ba.A2, c.A2, 1e-12);
        EXPECT_NEAR(ba.T, c.T, 1e-12);
        EXPECT_DOUBLE_EQ(ab.p, ba.p);
        EXPECT_GT(ab.p, 0.0);
        // Nor does the order within a sample matter.
        TarrayD ra = c.a, rb = c.b;
        std::reverse(ra.begin() + 1, ra.end());
        std::reverse(rb.begin() + 1, rb.end());
        EXPECT_NEAR(adtest(rb, ra).A2, c.A2, 1e-12);
    }
    // All values equal: no spread, A2 = 0.
    EXPECT_EQ(adtest(v1({2, 2, 2}), v1({2, 2})).A2, 0.0);
}

// Every shift- and scale-invariant number of the two-sample window at the offsets and scales of
// the sweep equals the run on the plain data (the coefficient of variation only under scaling).
TEST(TwoSampleTests, ShiftAndScaleLeaveTheStatisticsUnchanged) {
    const TarrayD x0 = sweepnormals(9, 3), y0 = sweepnormals(8, 4, 0.8, 1.3);
    auto run = [](const TarrayD& x, const TarrayD& y, bool positive) {
        std::vector<double> n;
        setseed(-2);
        setplatformseed(7);
        const Tmeantests m = meantests(x, y, 99, 99);
        n.insert(n.end(), {m.t, m.p, m.tw, m.pw, m.pmc, m.pexact});
        const Tvartests v = vartests(x, y, 99);
        n.insert(n.end(), {v.F, v.p, v.pmc, v.pexact});
        const Tmannwhitney w = mannwhit(x, y, static_cast<int>(x.size()) - 1, static_cast<int>(y.size()) - 1, 99);
        n.insert(n.end(), {w.U, w.z, w.p, w.pmc, w.pexact});
        const Tmoodtest md = moodtest(x, y);
        n.insert(n.end(), {md.chi2, md.p});
        TarrayD xs = x, ys = y;
        const Tkstests k = kstests(xs, ys, 99);
        n.insert(n.end(), {k.D, k.p, k.pmc});
        const Tadtest a = adtest(x, y);
        n.insert(n.end(), {a.A2, a.T, a.p, a.pperm});
        const Teppstest e = eppstest(x, y);
        n.insert(n.end(), {e.W2, e.p});
        if (positive) {
            const Tcvtest c = cvtest(x, y, 99);
            n.insert(n.end(), {c.T, c.E, c.z, c.p1, c.p2});
        }
        return n;
    };
    // Positive samples for the coefficient of variation.
    const TarrayD xp = shifted(x0, {10, 1}), yp = shifted(y0, {10, 1});
    const std::vector<double> want = run(xp, yp, true);
    for (const Tshiftscale& t : shiftscales) {
        SCOPED_TRACE(t.name());
        const std::vector<double> got = run(shifted(xp, t), shifted(yp, t), t.offset == 0);
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(sameresult(got[i], want[i], t.tolerance(), 1e-3)) << "number " << i;
    }
}

// The paired window's tests at the offsets and scales of the sweep: the differences carry the
// rounding of the shifted pairs, so the plain run is made of the pairs carried back.
TEST(PairedTests, ShiftAndScaleLeaveTheStatisticsUnchanged) {
    const int N = 14;
    const TarrayD a0 = sweepnormals(N, 5, 10, 1);
    TarrayD b0 = sweepnormals(N, 6, 0, 0.7);
    for (int i = 1; i <= N; ++i)
        b0[i] = std::round((a0[i] - 0.4 + b0[i]) * 1e4) / 1e4;
    const auto run = [&](const TarrayD& a, const TarrayD& b) {
        TarrayD d(1, 0.0), d0(1, 0.0);
        for (int i = 1; i <= N; ++i) {
            d.push_back(a[i] - b[i]);
            if (d.back() != 0.0)
                d0.push_back(d.back());
        }
        const int n0 = static_cast<int>(d0.size()) - 1;
        const Tpairedt t = pairedttest(a, b, d, N);
        setplatformseed(3);
        const Tsignedrank w = signedranktest(d0, n0, 199, 22);
        return std::vector<double>{t.t, t.p,   t.pexact, static_cast<double>(signtest(d0, n0).p), w.W, w.z,
                                   w.p, w.pmc, w.pexact};
    };
    for (const Tshiftscale& t : shiftscales) {
        SCOPED_TRACE(t.name());
        const std::vector<double> want = run(carriedback(a0, t), carriedback(b0, t)),
                                  got = run(shifted(a0, t), shifted(b0, t));
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(sameresult(got[i], want[i], 1e-9, 1e-3)) << "number " << i;
    }
}

TEST(EppsSingleton, MatchesSciPyAndFlagsUndefined) {
    // SciPy 1.10.1 stats.epps_singleton_2samp(x, y, t) with t = (0.4, 0.8) (iqr/2)/s, so that its
    // arguments are 0.4/s and 0.8/s with the library's quartiles: W2 11.251690725544167,
    // p 0.023876336930064183.
    const Teppstest e = eppstest(X, Y);
    ASSERT_TRUE(e.defined);
    EXPECT_NEAR(e.W2, 11.251690725544167, 1e-9);
    EXPECT_NEAR(e.p, 0.023876336930064183, 1e-9);
    EXPECT_TRUE(e.corrected);
    // The pooled values equal at both quartile positions: undefined.
    EXPECT_FALSE(eppstest(v1({1, 5, 5, 5}), v1({5, 5, 5, 9})).defined);
}

TEST(CoefficientOfVariation, MatchesTranscriptionInR) {
    setseed(-2);
    // A transcription of the test in R 4.2.2 (log deviations from the median without one middle
    // value, scores qnorm((rank + M + 1)/(2 (M + 1)))^2, ties sharing the mean score):
    // CV 13.859309458415504 and 10.161887899144876, T 4.670296892763988, E 7.843827070443834,
    // z -1.349015815154161, two-tailed p 0.177331886320425.
    const Tcvtest r = cvtest(X, Y, 999);
    EXPECT_NEAR(r.cv1, 13.859309458415504, 1e-12);
    EXPECT_NEAR(r.cv2, 10.161887899144876, 1e-12);
    EXPECT_NEAR(r.T, 4.670296892763988, 1e-6); // gauinv (AS 70) against qnorm
    EXPECT_NEAR(r.E, 7.843827070443834, 1e-6);
    EXPECT_NEAR(r.z, -1.349015815154161, 1e-6);
    EXPECT_NEAR(r.p2, 0.177331886320425, 1e-6);
    EXPECT_DOUBLE_EQ(r.p1, r.p2 / 2);
    EXPECT_LT(r.lo1, r.cv1);
    EXPECT_GT(r.hi1, r.cv1);
    // Non-positive values: column 1 is named first.
    EXPECT_EQ(cvtest(v1({1, 0, 2}), v1({-1, 2, 3}), 9).nonpositive, 1);
    EXPECT_EQ(cvtest(v1({1, 3, 2}), v1({0, 2, 3}), 9).nonpositive, 2);
    // A constant sample: CV 0 and the interval (0, 0); with B < 39 the lower index is 1, not 0.
    const Tcvtest k = cvtest(v1({0.1, 0.1, 0.1}), v1({1, 2, 4}), 5);
    EXPECT_EQ(k.cv1, 0.0);
    EXPECT_EQ(k.lo1, 0.0);
    EXPECT_EQ(k.hi1, 0.0);
}

TEST(BootstrapInterval, SmallBReadsNoEmptyReplicate) {
    setseed(-2);
    // With B = 1 both limits come from the one replicate: 2d - r[1].
    const Tmeantests m = meantests(X, Y, 0, 1);
    EXPECT_EQ(m.bootlo, m.boothi);
    EXPECT_NE(m.boothi, 2 * m.d);
    EXPECT_EQ(m.pmc, 1.0); // no permutations
}

TEST(PairedTests, MatchR) {
    const TarrayD a = v1({8.2, 7.9, 9.1, 6.5, 7.7, 8.8, 9.4, 7.2, 8.0, 6.9, 8.5, 7.4});
    const TarrayD b = v1({7.6, 8.1, 8.3, 6.0, 7.7, 8.1, 8.6, 7.5, 7.1, 6.2, 8.0, 7.3});
    TarrayD d(1, 0.0), d0(1, 0.0);
    for (int i = 1; i <= 12; ++i) {
        d.push_back(a[i] - b[i]);
        if (d.back() != 0.0)
            d0.push_back(d.back());
    }
    // R 4.2.2 t.test(a, b, paired = TRUE): t 3.54008396523954527, p 0.00463203345792479, interval
    // (0.16076369876423266, 0.68923630123576773); all 2^12 sign patterns in R: 0.0087890625.
    const Tpairedt t = pairedttest(a, b, d, 12);
    ASSERT_FALSE(t.zerovariance);
    EXPECT_NEAR(t.t, 3.54008396523954527, 1e-12);
    EXPECT_NEAR(t.p, 0.00463203345792479, 1e-9 * t.p);
    EXPECT_NEAR(t.dbar - t.h, 0.16076369876423266, 1e-6);
    EXPECT_EQ(t.pexact, 0.0087890625);
    // binom.test(9, 11): 0.0654296875.
    const Tsigntest s = signtest(d0, 11);
    EXPECT_EQ(s.r, 9);
    EXPECT_NEAR(s.p, 0.0654296875, 1e-10); // betai
    // wilcox.test(a, b, paired = TRUE, correct = FALSE, exact = FALSE): V 61, p 0.0127479318655885.
    setplatformseed(3);
    const Tsignedrank w = signedranktest(d0, 11, 999, 22);
    EXPECT_EQ(w.W, 61);
    EXPECT_NEAR(w.p, 0.0127479318655885, 2e-7);
    EXPECT_GE(w.pmc, 1.0 / 1000);
    // Without ties: wilcox.test(e, exact = TRUE): V 94, p 0.0067138671875.
    const TarrayD e = v1({1.5, -0.4, 2.3, 3.1, -1.2, 0.8, 2.7, 1.9, -0.6, 3.6, 2.2, 0.3, 1.1, 4.0});
    const Tsignedrank x = signedranktest(e, 14, 0, 22);
    EXPECT_EQ(x.W, 94);
    EXPECT_EQ(x.pexact, 0.0067138671875);
    EXPECT_EQ(x.pmc, 1.0);
    EXPECT_FALSE(signedranktest(e, 14, 0, 13).exact);
}

TEST(PairedTests, SignTestAndConstantDifferences) {
    // Ten non-zero differences, eight positive: p = 2 * 56/1024 (binom.test 0.109375).
    const TarrayD eight = v1({1, 2, 3, 4, 5, 6, 7, 8, -1, -2});
    EXPECT_NEAR(signtest(eight, 10).p, 0.109375, 1e-10);
    // One positive and one negative: binom.test(1, 2) gives 1.
    EXPECT_EQ(signtest(v1({1, -1}), 2).p, 1.0);
    // Differences of column 2 = column 1 + 0.1 are not exactly equal, yet essentially constant.
    const TarrayD c1 = v1({1.3, 2.7, 0.4, 5.9}), c2 = v1({1.4, 2.8, 0.5, 6.0});
    TarrayD d(1, 0.0);
    for (int i = 1; i <= 4; ++i)
        d.push_back(c1[i] - c2[i]);
    EXPECT_FALSE(allequal(d));
    EXPECT_TRUE(pairedttest(c1, c2, d, 4).zerovariance);
    EXPECT_FALSE(essentiallyconstant(v1({0.1, -0.1}), 2));
}

TEST(PairedTests, PairingByGridRow) {
    // Column 1 starts a row above column 2: values pair by row, not by position.
    Tcolumn a, b;
    a.firstrow = 3;
    a.nall = 4;
    a.vec = v1({1, 2, MISSING, 4});
    b.firstrow = 4;
    b.nall = 4;
    b.vec = v1({20, 30, 40, 50});
    TarrayD x, y, d;
    ASSERT_EQ(pairbyrow(a, b, x, y, d), 2); // rows 4 and 6
    EXPECT_EQ(x, v1({2, 4}));
    EXPECT_EQ(y, v1({20, 40}));
    EXPECT_EQ(d, v1({-18, -36}));
    Tcolumn s; // a "String" column
    s.firstrow = 3;
    s.nall = 4;
    EXPECT_EQ(pairbyrow(a, s, x, y, d), 0);
}

TEST(CancelProbe, StopsTheLongLoops) {
    int asked = 0;
    const Tcancelprobe stop = [&] {
        ++asked;
        return true;
    };
    TarrayD big(27, 0.0);
    for (int i = 1; i <= 26; ++i)
        big[static_cast<size_t>(i)] = i * 1.5;
    // Each would take long uncancelled (99999999 replicates); each asks and stops.
    meantests(X, Y, 0, 99999999 / 1000, stop);
    double p = 0;
    permttest(X, Y, p, 99999999, 0.0, stop);
    permftest(X, Y, p, 99999999, 1.0, stop);
    TarrayD u = X, v = Y;
    kstests(u, v, 99999999, stop);
    mannwhit(X, Y, 12, 10, 99999999, stop);
    signedranktest(big, 26, 99999999, 22, stop);
    EXPECT_GE(asked, 6);
}

} // namespace
