#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>
#include <cmath>
#include <random>

#include "numlib/stats.h"

namespace {

constexpr double M = MISSING;

// A vector used from index 1.
TarrayD vec(std::initializer_list<double> values) {
    TarrayD v{0.0};
    v.insert(v.end(), values);
    return v;
}

// The sample of the peer comparisons below.
const TarrayD X = vec({2.3, 4.1, -1.7, 8.8, 3.3, 0.4, 5.9, 7.2, 2.2, 6.6, -0.9});
const TarrayD Y = vec({1.1, 3.9, -2.5, 9.4, 2.8, 1.0, 6.3, 6.1, 2.9, 7.7, -1.4});
const TarrayD SIG = vec({0.5, 0.7, 0.4, 1.2, 0.6, 0.5, 0.9, 1.1, 0.5, 0.8, 0.6});

} // namespace

TEST(VectorStatistics, MissingValuesAreSkippedOnlyWhereStated) {
    const TarrayD allmissing = vec({M, M, M});
    EXPECT_EQ(vecsum(allmissing), 0.0);
    EXPECT_EQ(vecmean(allmissing), 0.0);
    EXPECT_EQ(vecvar(allmissing), 0.0);
    EXPECT_EQ(vecstd(allmissing), 0.0);
    EXPECT_EQ(vecvar(vec({M, 5.0, M})), 0.0);
    EXPECT_EQ(vecsum(TarrayD{}), 0.0);

    const TarrayD v = vec({1.0, M, 3.0, 2147483647.5});
    EXPECT_EQ(vecsum(v), 4.0 + 2147483647.5); // only the exact missing value is skipped
    EXPECT_EQ(vecmean(vec({1.0, M, 3.0})), 2.0);
    EXPECT_EQ(vecvar(vec({1.0, M, 3.0})), 2.0);
    EXPECT_NEAR(veccov(vec({1.0, 2.0, M, 4.0}), vec({2.0, 4.0, 7.0, M}), 4), 1.0, 1e-15); // pairs (1, 2) and (2, 4)
    EXPECT_EQ(veccov(vec({1.0, M}), vec({2.0, 3.0}), 2), 0.0);                            // one complete pair
}

// Peers: R 4.2 mean, var, sd, median, cov; SciPy 1.10 stats.skew and stats.kurtosis with
// bias=False, stats.gmean. Sums of a dozen values: agreement to rounding.
TEST(VectorStatistics, AgreeWithPeers) {
    EXPECT_NEAR(vecmean(X), 3.4727272727272727, 1e-14);
    EXPECT_NEAR(vecvar(X), 11.66818181818182, 1e-13);
    EXPECT_NEAR(vecstd(X), 3.4158720435903067, 1e-14);
    EXPECT_NEAR(vecmedian(X), 3.3, 1e-15);
    EXPECT_NEAR(vecmedian(TarrayD(X.begin(), X.begin() + 11)), 3.7, 1e-15);
    EXPECT_NEAR(veccov(X, Y, 11), 12.514727272727272, 1e-13);
    EXPECT_NEAR(vecskew(X), -0.020263798574142323, 1e-14);
    EXPECT_NEAR(veckurt(X), -1.0639418479945866, 1e-13);
    EXPECT_NEAR(vecskew(TarrayD(X.begin(), X.begin() + 5)), 0.22690710265135849, 1e-14);
    EXPECT_NEAR(veckurt(TarrayD(X.begin(), X.begin() + 6)), 1.4785820758887755, 1e-13);
    EXPECT_NEAR(vecgeomean(vec({1.5, 2.5, 7.0, 0.3, 11.0})), 2.4407800760303093, 1e-14);
}

// Values near 1e8 with a spread near 1: the covariance keeps its digits (R 4.2 cov and var; the
// sums about the origin gave 1.03 and a variance of -2.29).
TEST(VectorStatistics, CovarianceFarFromZero) {
    const TarrayD x = vec({99999999.198, 99999998.676, 99999999.752, 100000000.42, 100000001.136, 100000000.11,
                           99999999.447, 99999999.215});
    const TarrayD y =
        vec({-300001.23, -300001.831, -300000.36, -299999.777, -299998.207, -299998.98, -300001.005, -300002.436});
    EXPECT_NEAR(veccov(x, y, 8), 1.0331739306225436, 1e-12);
    EXPECT_NEAR(veccov(x, x, 8), 0.61934993198329213, 1e-12);
    EXPECT_NEAR(veccov(x, x, 8), vecvar(x), 1e-12);
}

TEST(VectorStatistics, WorkedCases) {
    const TarrayD v = vec({3.0, 1.0, 2.0, 4.0});
    EXPECT_EQ(vecmedian(v), 2.5);
    EXPECT_EQ(v, vec({3.0, 1.0, 2.0, 4.0}));
    EXPECT_EQ(vecmedian(TarrayD{}), 0.0);
    EXPECT_EQ(vecmedian(TarrayD{0.0}), 0.0);

    EXPECT_EQ(vecskew(vec({5.0, 5.0, 5.0, 5.0})), 0.0);
    EXPECT_EQ(veckurt(vec({5.0, 5.0, 5.0, 5.0})), 0.0);
    EXPECT_EQ(vecskew(vec({1.0, 2.0})), 0.0);
    // Three entries: the sum of z^4 divided by 3, minus 3. With (1, 2, 6): m = 3, s^2 = 7.
    EXPECT_NEAR(veckurt(vec({1.0, 2.0, 6.0})), (16.0 + 1.0 + 81.0) / 49.0 / 3.0 - 3.0, 1e-14);
    EXPECT_EQ(veckurt(TarrayD{}), 0.0);

    EXPECT_EQ(vecgeomean(vec({4.0, 0.0, 9.0})), 0.0);
    EXPECT_NEAR(vecgeomean(vec({1.0, 4.0, 16.0})), 4.0, 1e-14);
    EXPECT_EQ(vecgeomean(TarrayD{}), 0.0);

    const TarrayD p = vec({10.0, 20.0, 30.0});
    const struct {
        double p, expected;
    } percentiles[] = {{0.25, 10.0}, {0.5, 20.0}, {0.9, 30.0}, {0.6, 24.0}, {0.0, 10.0}, {-0.5, 10.0}, {1.5, 30.0}};
    for (const auto& c : percentiles)
        EXPECT_NEAR(vecpercentile(p, c.p), c.expected, 1e-12) << c.p;
    EXPECT_EQ(vecpercentile(TarrayD{0.0}, 0.5), 0.0);
}

TEST(Sorting, HeapsortAndRanks) {
    TarrayD a = vec({3.0, 1.0, 2.0}), b = vec({30.0, 10.0, 20.0});
    heapsort2(3, a, b);
    EXPECT_EQ(a, vec({1.0, 2.0, 3.0}));
    EXPECT_EQ(b, vec({10.0, 20.0, 30.0}));

    // Entries beyond n stay where they are; n < 2 changes nothing, also for n = 0 on a bare vector.
    TarrayD c = vec({5.0, 4.0, 3.0, 2.0, 1.0});
    heapsort(3, c);
    EXPECT_EQ(c, vec({3.0, 4.0, 5.0, 2.0, 1.0}));
    TarrayD empty{0.0};
    heapsort(0, empty);
    heapsort2(0, empty, empty);
    TarrayD one = vec({7.0});
    heapsort(1, one);
    EXPECT_EQ(one, vec({7.0}));

    std::mt19937 gen(7);
    std::uniform_int_distribution<int> dist(-50, 50); // many ties
    TarrayD r(1001), s(1001);
    for (int i = 1; i <= 1000; ++i) {
        r[i] = dist(gen);
        s[i] = r[i] * 10.0 + 0.5;
    }
    TarrayD sorted(r.begin() + 1, r.end());
    std::sort(sorted.begin(), sorted.end());
    heapsort2(1000, r, s);
    for (int i = 1; i <= 1000; ++i) {
        ASSERT_EQ(r[i], sorted[i - 1]);
        ASSERT_EQ(s[i], r[i] * 10.0 + 0.5); // the pairs stayed together
    }

    TarrayD w = vec({1.0, 2.0, 2.0, 3.0});
    double ties = -1.0;
    crank(4, w, ties);
    EXPECT_EQ(w, vec({1.0, 2.5, 2.5, 4.0}));
    EXPECT_EQ(ties, 6.0);
    w = vec({4.0, 4.0, 4.0, 9.0, 9.0});
    crank(5, w, ties);
    EXPECT_EQ(w, vec({2.0, 2.0, 2.0, 4.5, 4.5}));
    EXPECT_EQ(ties, 24.0 + 6.0);
    w = vec({1.0, 2.0, 3.0});
    crank(3, w, ties);
    EXPECT_EQ(w, vec({1.0, 2.0, 3.0}));
    EXPECT_EQ(ties, 0.0);
}

TEST(Sorting, SelectKth) {
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    for (int n : {1, 2, 3, 10, 101}) {
        TarrayD a(static_cast<size_t>(n) + 1);
        for (int i = 1; i <= n; ++i)
            a[i] = std::round(dist(gen) * 5.0);
        TarrayD sorted(a.begin() + 1, a.end());
        std::sort(sorted.begin(), sorted.end());
        for (int k = 1; k <= n; ++k) {
            TarrayD w = a;
            ASSERT_EQ(selectkth(k, n, w), sorted[k - 1]) << n << " " << k;
            ASSERT_EQ(w[k], sorted[k - 1]);
        }
    }
    TarrayD w = vec({3.0, 1.0, 2.0});
    EXPECT_EQ(selectkth(0, 3, w), 1.0); // k outside 1..n is taken as the nearest end
    EXPECT_EQ(selectkth(9, 3, w), 3.0);
}

// Peer: R 4.2 lm(y ~ x) (coefficients, standard errors, residual sum of squares) and
// lm(y ~ x, weights = 1/sig^2) with summary()$cov.unscaled (the chi-square standard errors) and
// pchisq(chi2, 9, lower.tail = FALSE). q comes from gammq, good to 3e-7.
TEST(LineFit, AgreesWithR) {
    double a, b, siga, sigb, chi2, q;
    bool err = true;
    linfit(X, Y, 11, SIG, false, a, b, siga, sigb, chi2, q, false, err);
    EXPECT_FALSE(err);
    EXPECT_NEAR(a, -0.33377015971951735, 1e-13);
    EXPECT_NEAR(b, 1.0725516166731595, 1e-13);
    EXPECT_NEAR(siga, 0.35144517909203882, 1e-13);
    EXPECT_NEAR(sigb, 0.073817265881289104, 1e-13);
    EXPECT_NEAR(chi2, 5.7221812232177642, 1e-12);
    EXPECT_EQ(q, 1.0);

    linfit(X, Y, 11, SIG, true, a, b, siga, sigb, chi2, q, false, err);
    EXPECT_FALSE(err);
    EXPECT_NEAR(a, -0.36349503616785006, 1e-13);
    EXPECT_NEAR(b, 1.0912813708383176, 1e-13);
    EXPECT_NEAR(siga, 0.21549994532896344, 1e-13);
    EXPECT_NEAR(sigb, 0.064792426710332848, 1e-13);
    EXPECT_NEAR(chi2, 14.76410372421315, 1e-11);
    EXPECT_NEAR(q, 0.097622800620112707, 3e-7);

    // Through the origin: R 4.2 lm(y ~ x - 1) for the slope and the residual sum of squares; the
    // slope's standard error is the routine's own b sqrt((1 - r0^2)/(k - 1)), r0 the uncentred
    // correlation.
    linfit(X, Y, 11, SIG, false, a, b, siga, sigb, chi2, q, true, err);
    EXPECT_FALSE(err);
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(siga, 0.0);
    EXPECT_NEAR(b, 1.0214165396647146, 1e-13);
    EXPECT_NEAR(chi2, 6.2956356781904264, 1e-12);
    double sxx = 0, sxy = 0, syy = 0;
    for (int i = 1; i <= 11; ++i) {
        sxx += X[i] * X[i];
        sxy += X[i] * Y[i];
        syy += Y[i] * Y[i];
    }
    EXPECT_NEAR(sigb, b * std::sqrt((1.0 - sxy * sxy / (sxx * syy)) / 10.0), 1e-14);

    // A falling line has the same slope error, positive (it came out negative with b).
    const double rising = sigb;
    TarrayD falling = Y;
    for (int i = 1; i <= 11; ++i)
        falling[i] = -Y[i];
    linfit(X, falling, 11, SIG, false, a, b, siga, sigb, chi2, q, true, err);
    EXPECT_NEAR(b, -1.0214165396647146, 1e-13);
    EXPECT_NEAR(sigb, rising, 1e-15);
}

TEST(LineFit, WorkedCasesAndFailures) {
    const TarrayD x = vec({1.0, 2.0, 3.0}), y = vec({1.0, 3.0, 5.0}), sig = vec({1.0, 1.0, 1.0});
    double a, b, siga, sigb, chi2, q;
    bool err = true;
    linfit(x, y, 3, sig, false, a, b, siga, sigb, chi2, q, false, err);
    EXPECT_FALSE(err);
    EXPECT_NEAR(a, -1.0, 1e-14);
    EXPECT_NEAR(b, 2.0, 1e-14);
    EXPECT_NEAR(chi2, 0.0, 1e-24);
    EXPECT_EQ(q, 1.0);

    // Missing values leave their pair out.
    linfit(vec({1.0, M, 2.0, 3.0}), vec({1.0, 7.0, 3.0, 5.0}), 4, vec({1, 1, 1, 1}), false, a, b, siga, sigb, chi2, q,
           false, err);
    EXPECT_FALSE(err);
    EXPECT_NEAR(b, 2.0, 1e-14);

    // Two pairs, unweighted: a line through both points, residual scale taken as 0.
    linfit(vec({1.0, 2.0}), vec({1.0, 4.0}), 2, vec({1, 1}), false, a, b, siga, sigb, chi2, q, false, err);
    EXPECT_FALSE(err);
    EXPECT_NEAR(b, 3.0, 1e-14);
    EXPECT_EQ(siga, 0.0);
    EXPECT_EQ(sigb, 0.0);

    // A perfect fit through the origin keeps a zero slope error (no NaN from rounding).
    linfit(vec({0.1, 0.7, 1.3}), vec({0.3, 2.1, 3.9}), 3, sig, false, a, b, siga, sigb, chi2, q, true, err);
    EXPECT_NEAR(b, 3.0, 1e-14);
    EXPECT_FALSE(std::isnan(sigb));
    EXPECT_NEAR(sigb, 0.0, 1e-6);

    const struct {
        TarrayD x, y;
    } impossible[] = {
        {vec({2.0, 2.0, 2.0}), vec({1.0, 2.0, 3.0})}, {vec({M, M}), vec({1.0, 2.0})}, {TarrayD{0.0}, TarrayD{0.0}}};
    for (const auto& c : impossible) {
        b = 5.0;
        err = false;
        linfit(c.x, c.y, static_cast<int>(c.x.size()) - 1, sig, false, a, b, siga, sigb, chi2, q, false, err);
        EXPECT_TRUE(err);
        EXPECT_EQ(b, 0.0);
    }
}

TEST(GapFilling, InterpolateAndImpute) {
    const struct {
        TarrayD in, out;
    } series[] = {
        {vec({M, 2.0, M, M, 8.0, M}), vec({2.0, 2.0, 4.0, 6.0, 8.0, 8.0})},
        {vec({M, M, M}), vec({M, M, M})},
        {vec({1.0, M, 2.0, M, M, M, 6.0}), vec({1.0, 1.5, 2.0, 3.0, 4.0, 5.0, 6.0})},
        {vec({M}), vec({M})},
        {vec({4.0}), vec({4.0})},
        {TarrayD{0.0}, TarrayD{0.0}},
    };
    for (const auto& c : series) {
        TarrayD v = c.in;
        interpolatemissing(v);
        EXPECT_EQ(v, c.out);
    }

    TarrayDD m = makematrix(3, 3);
    m[1] = vec({1.0, M, M});
    m[2] = vec({M, M, 5.0});
    m[3] = vec({3.0, M, 7.0});
    meanimpute(m);
    EXPECT_EQ(m[1], vec({1.0, M, 6.0}));
    EXPECT_EQ(m[2], vec({2.0, M, 5.0})); // the all-missing column stays missing
    EXPECT_EQ(m[3], vec({3.0, M, 7.0}));
}

TEST(TaxonSets, Members) {
    setofbyte16 s;
    clearbigset(s);
    includebigset(s, 4095);
    includebigset(s, 0);
    includebigset(s, 300);
    includebigset(s, -1);
    includebigset(s, 4096);
    EXPECT_TRUE(inbigset(4095, s));
    EXPECT_TRUE(inbigset(0, s));
    EXPECT_TRUE(inbigset(300, s));
    EXPECT_FALSE(inbigset(44, s)); // 300 mod 256, other block
    EXPECT_FALSE(inbigset(-1, s));
    EXPECT_FALSE(inbigset(4096, s));
    EXPECT_TRUE(s[1].test(44));
    const setofbyte16 copy = s; // a plain value
    clearbigset(s);
    EXPECT_FALSE(inbigset(4095, s));
    EXPECT_TRUE(inbigset(4095, copy));
}

// The sort of plain values gives, bit for bit, the one ascending order they have: negative and
// positive values, infinities, subnormals, long runs of ties, one repeated value and short arrays.
// With a NaN or both signs of zero the heap sort's own order is kept (checked on a fixed case).
TEST(Sorting, PlainValuesSortExactlyAndNanOrSignedZerosKeepTheHeapOrder) {
    std::mt19937 gen(11);
    std::normal_distribution<double> normal(0.0, 1e3);
    std::uniform_int_distribution<int> small(-3, 3);
    const double inf = std::numeric_limits<double>::infinity();
    const double tiny = std::numeric_limits<double>::denorm_min();
    for (const int n : {2, 63, 64, 65, 1000, 5000}) {
        for (int kind = 0; kind < 4; ++kind) {
            TarrayD x(static_cast<size_t>(n) + 2, 99.0); // one entry beyond n must stay
            for (int i = 1; i <= n; ++i)
                x[i] = kind == 0   ? normal(gen)
                       : kind == 1 ? small(gen) * 0.5
                       : kind == 2 ? 4.25
                                   : (i % 5 == 0   ? -inf
                                      : i % 5 == 1 ? inf
                                      : i % 5 == 2 ? tiny * i
                                                   : -tiny * i);
            if (kind == 1)
                for (int i = 1; i <= n; ++i)
                    if (x[i] == 0)
                        x[i] = -0.0; // zeros of one sign only
            std::vector<double> expected(x.begin() + 1, x.begin() + n + 1);
            std::sort(expected.begin(), expected.end());
            heapsort(n, x);
            ASSERT_EQ(std::memcmp(x.data() + 1, expected.data(), sizeof(double) * static_cast<size_t>(n)), 0)
                << "n " << n << " kind " << kind;
            EXPECT_EQ(x[static_cast<size_t>(n) + 1], 99.0);
        }
    }
    // Both zeros, and a NaN: the heap sort's orders (worked by hand through the heap sort).
    TarrayD z = vec({0.0, -0.0, 1.0, 0.0, -1.0, -0.0});
    heapsort(6, z);
    const bool negative[] = {true, false, false, true, true, false};
    const double values[] = {-1, 0, 0, 0, 0, 1};
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(z[i], values[i - 1]) << i;
        EXPECT_EQ(std::signbit(z[i]), negative[i - 1]) << i;
    }
    TarrayD withnan = vec({3.0, std::nan(""), 1.0, 2.0});
    heapsort(4, withnan);
    EXPECT_TRUE(std::isnan(withnan[1]));
    EXPECT_EQ(withnan[2], 1.0);
    EXPECT_EQ(withnan[3], 2.0);
    EXPECT_EQ(withnan[4], 3.0);
}
