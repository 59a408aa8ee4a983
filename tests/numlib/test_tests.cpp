#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "numlib/messages.h"
#include "numlib/random.h"
#include "numlib/stats.h"
#include "numlib/tests.h"

namespace {

TarrayD vec(std::initializer_list<double> values) {
    TarrayD v{0.0};
    v.insert(v.end(), values);
    return v;
}

TarrayD concat(const TarrayD& a, std::initializer_list<double> more) {
    TarrayD v = a;
    v.insert(v.end(), more);
    return v;
}

const TarrayD A = vec({5.1, 4.8, 6.3, 5.9, 7.2, 4.4, 5.5, 6.8, 5.0, 6.1, 4.9, 5.7, 6.6, 5.3, 7.9});
const TarrayD B = vec({6.2, 7.4, 6.9, 8.1, 5.8, 7.7, 6.5, 8.8, 7.1, 6.0, 9.2, 7.3});
const TarrayD X = vec({3.1, 4.5, 2.2, 6.8, 5.0, 5.0, 7.7, 1.9, 4.5, 8.3, 6.1, 3.3});
const TarrayD Y = vec({2.8, 5.1, 3.0, 6.0, 4.4, 6.2, 8.0, 2.5, 4.0, 7.1, 6.1, 2.9});

} // namespace

// Peer: R 4.2 t.test (var.equal TRUE and FALSE) and var.test on A and B. p values come from betai
// (3e-7 relatively).
TEST(SummaryTests, AgreeWithR) {
    const double m1 = vecmean(A), m2 = vecmean(B), v1 = vecvar(A), v2 = vecvar(B);
    double t, p;
    ttest2(15, 12, t, p, v1, v2, m1, m2);
    EXPECT_NEAR(t, -3.5714790128413783, 1e-12);
    EXPECT_NEAR(p, 0.0014751561635412927, 1e-6 * p);
    tutest(15, 12, t, p, v1, v2, m1, m2);
    EXPECT_NEAR(t, -3.5371158128255007, 1e-12);
    EXPECT_NEAR(p, 0.0017835963502379269, 1e-6 * p);
    double f, df1, df2;
    ftest(15, 12, f, p, df1, df2, v1, v2);
    EXPECT_NEAR(f, 1.182531543983236, 1e-12);
    EXPECT_EQ(df1, 11.0);
    EXPECT_EQ(df2, 14.0);
    EXPECT_NEAR(p, 0.75487487643643325, 1e-6);
    // A tiny p keeps both tails (R 4.2: 2 * pf(25, 29, 19, lower.tail = FALSE)).
    ftest(30, 20, f, p, df1, df2, 25.0, 1.0);
    EXPECT_NEAR(p, 1.0643152669573087e-09, 1e-6 * p);
}

TEST(SummaryTests, WorkedCasesAndDegenerateInput) {
    double t = 9.0, p = 9.0;
    ttest2(8, 11, t, p, 2.0, 3.0, 4.5, 4.5);
    EXPECT_EQ(t, 0.0);
    EXPECT_EQ(p, 1.0);
    double f, df1, df2;
    ftest(8, 11, f, p, df1, df2, 2.5, 2.5);
    EXPECT_EQ(f, 1.0);
    EXPECT_EQ(df1, 10.0);
    EXPECT_EQ(df2, 7.0);
    ftest(9, 9, f, p, df1, df2, 2.5, 2.5);
    EXPECT_NEAR(p, 1.0, 1e-6);

    // Degenerate summaries get defined results.
    ttest2(1, 1, t, p, 0.0, 0.0, 1.0, 2.0);
    EXPECT_EQ(t, MISSING);
    EXPECT_EQ(p, MISSING);
    ttest2(3, 4, t, p, 0.0, 0.0, 1.0, 2.0);
    EXPECT_EQ(t, -INFINITY);
    EXPECT_EQ(p, 0.0);
    ttest2(3, 4, t, p, 0.0, 0.0, 2.0, 2.0);
    EXPECT_EQ(t, 0.0);
    EXPECT_EQ(p, 1.0);
    tutest(1, 5, t, p, 0.0, 1.0, 1.0, 2.0);
    EXPECT_EQ(t, MISSING);
    EXPECT_EQ(p, MISSING);
    tutest(3, 5, t, p, 0.0, 0.0, 3.0, 2.0);
    EXPECT_EQ(t, INFINITY);
    EXPECT_EQ(p, 0.0);
    ftest(5, 6, f, p, df1, df2, 0.0, 0.0);
    EXPECT_EQ(f, 1.0);
    EXPECT_EQ(p, 1.0);
    ftest(5, 6, f, p, df1, df2, 0.0, 2.0);
    EXPECT_EQ(f, INFINITY);
    EXPECT_EQ(p, 0.0);
    ftest(1, 6, f, p, df1, df2, 0.0, 2.0);
    EXPECT_EQ(f, MISSING);
    EXPECT_EQ(p, MISSING);
}

TEST(PermutationTests, CountsAndShuffles) {
    double p = -1.0;
    permttest(A, B, p, 0, 1.4);
    EXPECT_EQ(p, 1.0);
    permttest(A, B, p, 999, 0.0); // every resample is at least as extreme
    EXPECT_EQ(p, 1.0);
    permftest(vec({2.0, 2.0}), vec({2.0, 2.0, 2.0}), p, 500, 1.0); // no valid resample
    EXPECT_EQ(p, 1.0);
    permttest(A, TarrayD{0.0}, p, 99, 0.5);
    EXPECT_EQ(p, 1.0);

    // The shuffle: one Fisher-Yates pass with ran1 per resample, continuing from the last order.
    // With x = (0) and y = (1, 0): the mean difference is 0.5 exactly when the 1 lands in x.
    setseed(-9);
    int expected = 0;
    {
        TarrayD pooled = vec({0.0, 1.0, 0.0});
        for (int r = 0; r < 300; ++r) {
            for (int l = 3; l >= 2; --l) {
                const int j = static_cast<int>(l * ran1()) + 1;
                std::swap(pooled[j], pooled[l]);
            }
            if (pooled[1] == 1.0)
                ++expected;
        }
    }
    setseed(-9);
    permttest(vec({0.0}), vec({1.0, 0.0}), p, 300, 0.75);
    EXPECT_EQ(p, (expected + 1.0) / 301.0);
    EXPECT_GT(expected, 60);
    EXPECT_LT(expected, 140);

    // The variance test on the same shuffles: resamples with a constant part are left out.
    const TarrayD fx = vec({1.0, 2.0, 2.0}), fy = vec({4.0, 2.0});
    setseed(-4);
    int count = 0, valid = 0;
    {
        TarrayD pooled = vec({1.0, 2.0, 2.0, 4.0, 2.0});
        for (int r = 0; r < 400; ++r) {
            for (int l = 5; l >= 2; --l) {
                const int j = static_cast<int>(l * ran1()) + 1;
                std::swap(pooled[j], pooled[l]);
            }
            const double v1 = vecvar(TarrayD(pooled.begin(), pooled.begin() + 4));
            const double v2 = vecvar(vec({pooled[4], pooled[5]}));
            if (v1 == 0.0 || v2 == 0.0)
                continue;
            ++valid;
            if (std::max(v1, v2) / std::min(v1, v2) >= 6.0)
                ++count;
        }
    }
    setseed(-4);
    permftest(fx, fy, p, 400, 6.0);
    EXPECT_EQ(p, (count + 1.0) / (valid + 1.0));
    EXPECT_LT(valid, 400);
    EXPECT_GT(count, 0);

    // Different means are found: the permutation p of A and B is near Student's t p (0.0015; the
    // samples are close to normal), within four binomial standard errors of 9999 resamples plus
    // 0.002.
    setseed(-2);
    permttest(A, B, p, 9999, std::fabs(vecmean(A) - vecmean(B)));
    EXPECT_NEAR(p, 0.0015, 4.0 * std::sqrt(0.0015 / 9999) + 0.002);
}

// Tied values: every split whose statistic equals the observed one counts, whatever the order of
// summation. Peer: exact enumeration of all C(9, 4) and C(11, 5) splits (Python; p_t = 96/126 and
// 173/462, p_F = 92/125 of the splits with two non-constant parts). 99999 resamples: within four
// binomial standard errors. Comparing without regard to rounding gave 0.612 and 0.250 for p_t.
TEST(PermutationTests, TiedStatisticsCount) {
    const struct {
        TarrayD x, y;
        double pt, pf;
    } cases[] = {
        {vec({0.1, 0.2, 0.2, 0.3}), vec({0.3, 0.1, 0.2, 0.2, 0.4}), 96.0 / 126.0, 92.0 / 125.0},
        {vec({1.1, 2.2, 2.2, 3.3, 1.1}), vec({2.2, 3.3, 3.3, 4.4, 2.2, 1.1}), 173.0 / 462.0, 356.0 / 462.0},
    };
    for (const auto& c : cases) {
        const double v1 = vecvar(c.x), v2 = vecvar(c.y);
        double p;
        setseed(-2);
        permttest(c.x, c.y, p, 99999, std::fabs(vecmean(c.x) - vecmean(c.y)));
        EXPECT_NEAR(p, c.pt, 4.0 * std::sqrt(c.pt * (1.0 - c.pt) / 99999));
        setseed(-2);
        permftest(c.x, c.y, p, 99999, std::max(v1, v2) / std::min(v1, v2));
        EXPECT_NEAR(p, c.pf, 4.0 * std::sqrt(c.pf * (1.0 - c.pf) / 99999));
    }
}

// Peer: SciPy 1.10 stats.epps_singleton_2samp with its arguments t scaled to this routine's
// quartiles (t = (0.4, 0.8) times SciPy's iqr/2 divided by the semi-interquartile range below;
// the quartiles themselves differ by design). Same statistic, so agreement to rounding, and p
// from gammq (3e-7).
TEST(EppsSingleton, AgreesWithScipy) {
    const TarrayD a2 = concat(A, {5.2, 6.4, 4.7, 5.6, 6.0, 7.0, 5.4, 6.2, 4.6, 5.8, 6.9});
    const TarrayD b2 = concat(B, {6.6, 7.8, 8.4, 6.3, 7.5, 8.0, 6.7, 7.0, 9.0, 7.6, 6.8, 8.6, 7.2, 5.9});
    const TarrayD a8(A.begin(), A.begin() + 9), b9(B.begin(), B.begin() + 10);
    const struct {
        TarrayD x, y;
        double w2, p;
    } cases[] = {
        {A, B, 10.783917416964474, 0.029102885259357079},     // 15 and 12: corrected
        {a2, b2, 37.647058005006336, 1.3250314753087711e-07}, // 26 and 26: not corrected
        {a8, b9, 5.7537544434947092, 0.21830824829405396},    // 8 and 9
    };
    for (const auto& c : cases) {
        const int n1 = static_cast<int>(c.x.size()) - 1, n2 = static_cast<int>(c.y.size()) - 1;
        double w2, p;
        const TarrayD x = c.x, y = c.y;
        eppssingleton(n1, n2, x, y, w2, p);
        EXPECT_NEAR(w2, c.w2, 1e-9 * c.w2) << n1 << " " << n2;
        EXPECT_NEAR(p, c.p, 1e-6 * c.p) << n1 << " " << n2;
        EXPECT_EQ(x, c.x); // inputs unchanged
        EXPECT_EQ(y, c.y);
    }
}

TEST(EppsSingleton, CorrectionBoundaryAndUndefinedCases) {
    // 24 and 25 values: no correction; 24 and 24: corrected (SciPy 1.10, t scaled as above).
    TarrayD x(26), y(26);
    for (int i = 1; i <= 25; ++i) {
        x[i] = std::sin(i * 1.3) * 2.0 + 0.05 * i;
        y[i] = std::cos(i * 0.7) * 2.5 + 0.8;
    }
    double w2, p;
    eppssingleton(24, 25, x, y, w2, p);
    EXPECT_NEAR(w2, 5.7972762662802184, 1e-9 * w2);
    EXPECT_NEAR(p, 0.21480796465861299, 1e-6 * p);
    eppssingleton(24, 24, x, y, w2, p);
    EXPECT_NEAR(w2, 4.9912615963111016, 1e-9 * w2);
    EXPECT_NEAR(p, 0.28819528581937298, 1e-6 * p);

    // Samples 1e5 apart with spreads near 1: the covariance is nearly singular but its sums keep
    // their digits, so w2 is huge and p = 0 (SciPy 1.10, t scaled as above: 3.6438e19; the
    // conditioning leaves about four digits). The sums about the origin gave w2 < 0 and p = 1.
    const TarrayD fx = vec({0.52, 1.91, 0.13, 2.44, 0.87, 3.05, 1.26, 0.39});
    const TarrayD fy = vec({100000.3, 99998.8, 100000.8, 100001.9, 99999.6, 100000.1, 99999.1, 100000.6});
    eppssingleton(8, 8, fx, fy, w2, p);
    EXPECT_NEAR(w2, 3.643841191299226e+19, 1e-3 * w2);
    EXPECT_LT(p, 1e-12);

    std::vector<std::string> seen;
    TnlMessageHandler old = setnlmessagehandler([&](const std::string& s) { seen.push_back(s); });
    const struct {
        int n1, n2;
        TarrayD x, y;
    } undefined[] = {
        {1, 5, vec({1.0}), vec({1.0, 2.0, 3.0, 4.0, 5.0})},           // fewer than two values
        {0, 3, TarrayD{0.0}, vec({1.0, 2.0, 3.0})},                   // empty
        {4, 4, vec({2.0, 2.0, 2.0, 2.0}), vec({2.0, 2.0, 2.0, 9.0})}, // quartiles coincide
    };
    for (const auto& c : undefined) {
        double w2 = 0.5, pp = 0.5;
        testing::internal::CaptureStdout();
        eppssingleton(c.n1, c.n2, c.x, c.y, w2, pp);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(w2, MISSING) << c.n1 << " " << c.n2;
        EXPECT_EQ(pp, MISSING) << c.n1 << " " << c.n2;
    }
    setnlmessagehandler(old);
    EXPECT_TRUE(seen.empty());
}

// Peers: R 4.2 ks.test (D) and SciPy 1.10 special.kolmogorov at the routine's
// lambda = (sqrt(ne) + 0.12 + 0.11/sqrt(ne)) D.
TEST(KolmogorovSmirnov, AgreesWithPeers) {
    TarrayD x = A, y = B;
    double d, prob;
    kstwo(15, 12, x, y, d, prob);
    EXPECT_NEAR(d, 0.53333333333333333, 1e-15);
    EXPECT_NEAR(prob, 0.027538441798387985, 1e-9);
    TarrayD xs = A, ys = B;
    heapsort(15, xs);
    heapsort(12, ys);
    EXPECT_EQ(x, xs); // both samples come back sorted
    EXPECT_EQ(y, ys);

    TarrayD same1 = vec({3.0, 1.0, 2.0}), same2 = vec({2.0, 3.0, 1.0});
    kstwo(3, 3, same1, same2, d, prob);
    EXPECT_EQ(d, 0.0);
    EXPECT_EQ(prob, 1.0);
}

// Peers: R 4.2 cor.test(method = "spearman", exact = FALSE) and sum((rank(x) - rank(y))^2); the
// exact p: R 4.2 cor.test(exact = TRUE) without ties, and a full enumeration in SciPy 1.10 (rank
// correlations of all 8! pairings, stats.rankdata) with ties.
TEST(RankCorrelation, SpearmanAgreesWithPeers) {
    double d, zd, probd, rs, probrs;
    spear(X, Y, 12, d, zd, probd, rs, probrs);
    EXPECT_EQ(d, 23.0);
    EXPECT_NEAR(rs, 0.91930390462748013, 1e-14);
    EXPECT_NEAR(probrs, 2.3506576120000422e-05, 1e-6 * probrs);
    EXPECT_GT(zd, -10.0);
    EXPECT_LT(zd, 0.0); // small d: strong agreement
    EXPECT_NEAR(probd, std::erfc(std::fabs(zd) / std::sqrt(2.0)), 2e-7);

    double p;
    spearexact(vec({1.2, 3.4, 2.2, 5.0, 4.1, 0.7, 6.3}), vec({2.0, 2.9, 3.5, 4.4, 6.0, 1.1, 5.2}), 7, p);
    EXPECT_NEAR(p, 0.023809523809523808, 1e-15);
    spearexact(vec({3.1, 4.5, 2.2, 6.8, 5.0, 5.0, 7.7, 1.9}), vec({2.8, 5.1, 3.0, 6.0, 4.4, 6.2, 4.4, 2.5}), 8, p);
    EXPECT_NEAR(p, 2512.0 / 40320.0, 1e-15);
}

TEST(RankCorrelation, SpearmanWorkedCasesAndLimits) {
    double d, zd, probd, rs, probrs;
    spear(vec({4.0, 4.0, 4.0, 4.0}), vec({1.0, 2.0, 3.0, 4.0}), 4, d, zd, probd, rs, probrs);
    EXPECT_EQ(rs, 0.0);
    EXPECT_EQ(zd, 0.0);
    EXPECT_EQ(probd, 0.0);
    EXPECT_EQ(probrs, 0.0);
    spear(vec({1.0, 2.0, 3.0, 4.0, 5.0}), vec({2.0, 4.0, 6.0, 8.0, 10.0}), 5, d, zd, probd, rs, probrs);
    EXPECT_NEAR(rs, 1.0, 1e-15);
    EXPECT_EQ(probrs, 0.0);

    double p = -1.0;
    spearexact(vec({1.0, 2.0, 3.0}), vec({1.0, 2.0, 3.0}), 3, p);
    EXPECT_NEAR(p, 2.0 / 6.0, 1e-15);
    spearexact(vec({5.0, 5.0, 5.0}), vec({1.0, 2.0, 3.0}), 3, p);
    EXPECT_EQ(p, 1.0);
    TarrayD big(14);
    for (int i = 1; i <= 13; ++i)
        big[i] = i;
    spearexact(big, big, 13, p); // 13! does not fit in 32 bits
    EXPECT_EQ(p, MISSING);
    spearexact(vec({1.0}), vec({2.0}), 1, p);
    EXPECT_EQ(p, 1.0);
}

// Peers: R 4.2 cor(method = "kendall") (tau-b) and cor.test(method = "kendall", exact = FALSE,
// continuity = FALSE) without ties (z and p; with ties R corrects the variance, this routine does
// not, by design).
TEST(RankCorrelation, KendallAgreesWithR) {
    double tau, z, prob;
    kendl1(vec({1.2, 3.4, 2.2, 5.0, 4.1, 0.7, 6.3}), vec({2.0, 2.9, 3.5, 4.4, 6.0, 1.1, 5.2}), 7, tau, z, prob);
    EXPECT_NEAR(tau, 0.7142857142857143, 1e-15);
    EXPECT_NEAR(z, 2.2528177844479149, 1e-12);
    EXPECT_NEAR(prob, 0.024270640377002169, 1.2e-7 * prob);
    kendl1(X, Y, 12, tau, z, prob);
    EXPECT_NEAR(tau, 0.76932181862082949, 1e-14);

    kendl1(vec({3.0, 3.0, 3.0}), vec({1.0, 2.0, 3.0}), 3, tau, z, prob);
    EXPECT_EQ(tau, MISSING);
    EXPECT_EQ(prob, 0.0);
}
