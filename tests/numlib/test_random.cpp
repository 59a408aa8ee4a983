#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "numlib/random.h"

namespace {

// Chi-square goodness of fit of observed counts against expected probabilities; cells with an
// expected count below 5 are pooled into their neighbour.
double chisquare(const std::vector<double>& counts, const std::vector<double>& probs, int draws, int& df) {
    double stat = 0.0, obs = 0.0, expct = 0.0;
    df = -1;
    for (size_t i = 0; i < counts.size(); ++i) {
        obs += counts[i];
        expct += probs[i] * draws;
        if (expct >= 5.0 || i + 1 == counts.size()) {
            stat += (obs - expct) * (obs - expct) / expct;
            ++df;
            obs = expct = 0.0;
        }
    }
    return stat;
}

double binomialpmf(int k, int n, double p) {
    return std::exp(std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0) + k * std::log(p) +
                    (n - k) * std::log1p(-p));
}

// The 0.999 quantile of chi-square by Wilson-Hilferty (within 1% of R 4.2 qchisq(0.999, df) from
// df = 5 on, e.g. 20.515 at 5 and 73.402 at 40 df). The goodness-of-fit checks fail only for a
// wrong distribution (or for one seed in a thousand; the seeds here are fixed).
double chi999(int df) {
    const double c = 2.0 / (9.0 * df), v = 1.0 - c + 3.090232 * std::sqrt(c);
    return df * v * v * v;
}

} // namespace

TEST(Random, SequenceAfterStartupSeed) {
    setseed(-2);
    resetgasdev(0);
    const double first[] = {0.342298768, 0.402381189, 0.307837925, 0.820641661, 0.069144221};
    for (double v : first)
        EXPECT_NEAR(ran1(), v, 5e-10);

    setseed(-2);
    resetgasdev(0);
    const double g1 = gasdev();
    const double g2 = gasdev();
    EXPECT_NEAR(g1, -1.0482946, 1e-7);
    EXPECT_NEAR(g2, -1.6934990, 1e-7);

    // resetgasdev(0) between the two members starts a new pair: the third and fourth ran1 values.
    setseed(-2);
    resetgasdev(0);
    EXPECT_EQ(gasdev(), g1);
    resetgasdev(0);
    const double g3 = gasdev();
    setseed(-2);
    ran1();
    ran1();
    const double s = 2.0 * ran1() - 1.0, t = 2.0 * ran1() - 1.0, rsq = s * s + t * t;
    ASSERT_LT(rsq, 1.0);
    EXPECT_NEAR(g3, t * std::sqrt(-2.0 * std::log(rsq) / rsq), 1e-15);
}

TEST(Random, UniformRange) {
    // This seed's first number lies above 0.9999999 and comes back capped.
    setseed(-21277353);
    EXPECT_EQ(ran1(), 0.9999999);
    setseed(-5);
    double lo = 1.0, hi = 0.0;
    for (int i = 0; i < 200000; ++i) {
        const double u = ran1();
        lo = std::min(lo, u);
        hi = std::max(hi, u);
    }
    EXPECT_GE(lo, 1.0 / 2147483647.0);
    EXPECT_LE(hi, 0.9999999);
    EXPECT_LT(lo, 1e-4);
    EXPECT_GT(hi, 1.0 - 1e-4);
}

TEST(Random, GammaDeviates) {
    setseed(-3);
    EXPECT_EQ(gamdev(0), 0.0);
    EXPECT_EQ(gamdev(-3), 0.0);
    const double u = ran1(); // the order-0 calls drew nothing
    setseed(-3);
    EXPECT_NEAR(gamdev(1), -std::log(u), 1e-15);

    // Orders on both sides of the switch to rejection: mean a and variance a, checked to five
    // standard errors over 40000 draws.
    for (int a : {3, 6, 25}) {
        const int n = 40000;
        double sum = 0.0, sumsq = 0.0, lo = 1e300;
        for (int i = 0; i < n; ++i) {
            const double x = gamdev(a);
            sum += x;
            sumsq += x * x;
            lo = std::min(lo, x);
        }
        const double mean = sum / n, var = (sumsq - n * mean * mean) / (n - 1);
        EXPECT_GT(lo, 0.0);
        EXPECT_NEAR(mean, a, 5.0 * std::sqrt(a / static_cast<double>(n))) << a;
        EXPECT_NEAR(var, a, 5.0 * a * std::sqrt(8.0 / n)) << a; // var of s^2 ~ 2a^2/n (1 + 3/a)
    }
}

TEST(Random, MultinomialByConditionalBinomials) {
    // The same numbers as the calls of bnldev one after the other; the counts add up to n.
    const double p[] = {0.0, 0.1, 0.45, 0.05, 0.4};
    const int64_t n = 500;
    for (int rep = 0; rep < 3; ++rep) {
        setseed(-11 - rep);
        std::vector<int64_t> expected(5, 0);
        int64_t remaining = n;
        double c = 0.0;
        for (int i = 1; i <= 4; ++i) {
            expected[i] = bnldev(remaining, p[i] / (1.0 - c));
            remaining -= expected[i];
            c += p[i];
        }
        setseed(-11 - rep);
        std::vector<int64_t> counts(5, 0);
        bnldevmultinomial(n, p, 4, counts.data());
        EXPECT_EQ(counts, expected);
        EXPECT_EQ(counts[1] + counts[2] + counts[3] + counts[4], n);
    }
}

TEST(Random, BinomialDeviates) {
    EXPECT_EQ(bnldev(10, 1.0), 10);
    EXPECT_EQ(bnldev(10, 0.0), 0);
    EXPECT_EQ(bnldev(0, 0.5), 0);
    EXPECT_EQ(bnldev(10, 0.99999995), 10);
    EXPECT_EQ(bnldev(10, 5e-8), 0);
    EXPECT_EQ(bnldev(int64_t{5000000000}, 1.0), int64_t{5000000000}); // 64-bit counts

    // Inversion (n p <= 30), BTPE (n p > 30) and the reflection for p > 0.5, each against the
    // binomial probabilities by a chi-square goodness of fit.
    const struct {
        int n;
        double p;
    } cases[] = {{12, 0.3}, {40, 0.5}, {1000, 0.3}, {1000, 0.7}, {200, 0.45}};
    setseed(-7);
    for (const auto& c : cases) {
        const int draws = 30000;
        std::vector<double> counts(c.n + 1, 0.0), probs(c.n + 1);
        for (int k = 0; k <= c.n; ++k)
            probs[k] = binomialpmf(k, c.n, c.p);
        for (int i = 0; i < draws; ++i) {
            const int64_t k = bnldev(c.n, c.p);
            ASSERT_GE(k, 0);
            ASSERT_LE(k, c.n);
            counts[k] += 1.0;
        }
        int df;
        const double stat = chisquare(counts, probs, draws, df);
        EXPECT_LT(stat, chi999(df)) << c.n << " " << c.p << " df " << df;
    }
}

TEST(Random, ConcurrentDrawsShareOneSequence) {
    const int perthread = 40000, threads = 4;
    // Draws from four threads at once give the values of one sequence, in some interleaving.
    setseed(-11);
    std::vector<std::vector<double>> drawn(threads);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            for (int i = 0; i < perthread; ++i)
                drawn[t].push_back(ran1());
        });
    for (auto& th : pool)
        th.join();
    std::vector<double> all;
    for (auto& d : drawn)
        all.insert(all.end(), d.begin(), d.end());
    setseed(-11);
    std::vector<double> plain;
    for (int i = 0; i < perthread * threads; ++i)
        plain.push_back(ran1());
    std::sort(all.begin(), all.end());
    std::sort(plain.begin(), plain.end());
    EXPECT_EQ(all, plain);

    // Normal deviates from several threads: every pair is used whole, none twice.
    setseed(-11);
    resetgasdev(0);
    std::vector<double> normals(perthread * threads);
    for (double& v : normals)
        v = gasdev();
    setseed(-11);
    resetgasdev(0);
    std::vector<std::vector<double>> nd(threads);
    pool.clear();
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            for (int i = 0; i < perthread; ++i)
                nd[t].push_back(gasdev());
        });
    for (auto& th : pool)
        th.join();
    std::vector<double> nall;
    for (auto& d : nd)
        nall.insert(nall.end(), d.begin(), d.end());
    std::sort(nall.begin(), nall.end());
    std::sort(normals.begin(), normals.end());
    EXPECT_EQ(nall, normals);

    // gasdevfill draws the same numbers as single calls.
    setseed(-11);
    resetgasdev(0);
    TarrayD v(11);
    gasdevfill(v, 10);
    setseed(-11);
    resetgasdev(0);
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(v[i], gasdev());
}

TEST(Random, PlatformGenerator) {
    setplatformseed(100);
    std::vector<double> a;
    for (int i = 0; i < 1000; ++i)
        a.push_back(platformrandom());
    setplatformseed(100);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(platformrandom(), a[i]);
    for (double u : a) {
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
    std::vector<int> hits(7, 0);
    for (int i = 0; i < 7000; ++i) {
        const int k = platformrandomint(7);
        ASSERT_GE(k, 0);
        ASSERT_LT(k, 7);
        ++hits[k];
    }
    for (int h : hits)
        EXPECT_GT(h, 800);
    EXPECT_EQ(platformrandomint(0), 0);
}

// A run of draws under one lock gives the numbers of the same calls one by one, and the generator
// goes on from there.
TEST(Random, PlatformDrawsMatchSingleCalls) {
    setplatformseed(42);
    std::vector<double> single;
    for (int i = 0; i < 50; ++i)
        single.push_back(i % 3 ? platformrandomint(i + 1) : platformrandom());
    const double next = platformrandom();
    setplatformseed(42);
    {
        Tplatformdraws draws;
        for (int i = 0; i < 50; ++i)
            ASSERT_EQ(i % 3 ? draws.randomint(i + 1) : draws.uniform(), single[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(draws.randomint(1), 0);
    }
    EXPECT_EQ(platformrandom(), next);
}

TEST(Random, TwoWayTables) {
    TarrayI jwork(6), rows{0, 5, 7}, cols{0, 6, 6};
    TarrayII matrix(3, TarrayI(3, -1));
    TarrayD fact(30002);
    int32_t ifault = -1, ntotal = 0, nrowm = 0, ncolm = 0;

    const struct {
        TarrayI rows, cols;
        int32_t fault;
    } faults[] = {
        {{0, 5}, {0, 2, 3}, 1},
        {{0, 2, 3}, {0, 5}, 2},
        {{0, 0, 5}, {0, 2, 3}, 3},
        {{0, 2, 3}, {0, 5, 0}, 4},
        {{0, 15000, 15001}, {0, 15000, 15001}, 5},
        {{0, 2, 3}, {0, 2, 4}, 6}, // the margins do not describe one table
    };
    for (const auto& f : faults) {
        bool key = false;
        TarrayII untouched(3, TarrayI(3, -1));
        rcont2(static_cast<int32_t>(f.rows.size()) - 1, static_cast<int32_t>(f.cols.size()) - 1, f.rows, f.cols, jwork,
               untouched, key, ifault, ntotal, nrowm, ncolm, fact);
        EXPECT_EQ(ifault, f.fault);
        EXPECT_TRUE(key);
        EXPECT_EQ(untouched, TarrayII(3, TarrayI(3, -1)));
    }

    // 2 x 2 with rows (5, 7) and columns (6, 6): the first cell is hypergeometric
    // (R 4.2 dhyper(0:5, 6, 6, 5)).
    setplatformseed(5);
    bool key = false;
    const int draws = 20000;
    std::vector<double> counts(6, 0.0);
    for (int i = 0; i < draws; ++i) {
        rcont2(2, 2, rows, cols, jwork, matrix, key, ifault, ntotal, nrowm, ncolm, fact);
        ASSERT_EQ(ifault, 0);
        ASSERT_EQ(matrix[1][1] + matrix[1][2], 5);
        ASSERT_EQ(matrix[2][1] + matrix[2][2], 7);
        ASSERT_EQ(matrix[1][1] + matrix[2][1], 6);
        counts[matrix[1][1]] += 1.0;
    }
    EXPECT_EQ(ntotal, 12);
    EXPECT_NEAR(fact[13], std::lgamma(13.0), 1e-12); // ln 12!
    const std::vector<double> dhyper = {0.0075757576, 0.1136363636, 0.3787878788,
                                        0.3787878788, 0.1136363636, 0.0075757576};
    int df;
    const double stat = chisquare(counts, dhyper, draws, df);
    EXPECT_LT(stat, chi999(df));

    // Every cell of a random 3 x 4 table has the multivariate hypergeometric mean r c / N and
    // variance r c (N - r)(N - c)/(N^2 (N - 1)); means checked to five standard errors, variances
    // to 10% (about eight standard errors of 20000 draws).
    {
        const TarrayI r3{0, 4, 6, 10}, c4{0, 3, 5, 7, 5};
        TarrayII m3(4, TarrayI(5, 0));
        TarrayI jw4(6);
        bool key3 = false;
        double sum[4][5] = {}, sumsq[4][5] = {};
        const int reps = 20000;
        for (int rep = 0; rep < reps; ++rep) {
            rcont2(3, 4, r3, c4, jw4, m3, key3, ifault, ntotal, nrowm, ncolm, fact);
            ASSERT_EQ(ifault, 0);
            for (int i = 1; i <= 3; ++i)
                for (int j = 1; j <= 4; ++j) {
                    sum[i][j] += m3[i][j];
                    sumsq[i][j] += static_cast<double>(m3[i][j]) * m3[i][j];
                }
        }
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 4; ++j) {
                const double mean = r3[i] * c4[j] / 20.0;
                const double var = r3[i] * c4[j] * (20.0 - r3[i]) * (20.0 - c4[j]) / (400.0 * 19.0);
                EXPECT_NEAR(sum[i][j] / reps, mean, 5.0 * std::sqrt(var / reps)) << i << " " << j;
                EXPECT_NEAR(sumsq[i][j] / reps - (sum[i][j] / reps) * (sum[i][j] / reps), var, 0.1 * var)
                    << i << " " << j;
            }
    }

    // Larger tables keep every margin, also with zeros forced by small totals.
    TarrayI r4{0, 1, 30, 4, 200}, c5{0, 3, 90, 1, 60, 81};
    TarrayII m4(5, TarrayI(6, 0));
    TarrayI jw(7);
    key = false;
    for (int rep = 0; rep < 500; ++rep) {
        rcont2(4, 5, r4, c5, jw, m4, key, ifault, ntotal, nrowm, ncolm, fact);
        ASSERT_EQ(ifault, 0);
        for (int i = 1; i <= 4; ++i) {
            int s = 0;
            for (int j = 1; j <= 5; ++j) {
                ASSERT_GE(m4[i][j], 0);
                s += m4[i][j];
            }
            ASSERT_EQ(s, r4[i]);
        }
        for (int j = 1; j <= 5; ++j) {
            int s = 0;
            for (int i = 1; i <= 4; ++i)
                s += m4[i][j];
            ASSERT_EQ(s, c5[j]);
        }
    }
}

TEST(Random, Ran1FillGivesTheSameSequenceAsRan1) {
    // Batches of several sizes, the first right after a reseed, long enough to pass through every
    // entry of the shuffle table many times.
    const int sizes[] = {10, 1, 0, 50000};
    setseed(-7);
    TarrayD expected(50001 + 11);
    for (int i = 1; i <= 50011; ++i)
        expected[static_cast<size_t>(i)] = ran1();
    const double next = ran1();
    setseed(-7);
    int at = 0;
    for (int n : sizes) {
        TarrayD v(static_cast<size_t>(n) + 1, -1.0);
        ran1fill(v, n);
        for (int i = 1; i <= n; ++i)
            ASSERT_EQ(v[static_cast<size_t>(i)], expected[static_cast<size_t>(at + i)]) << n << " " << i;
        EXPECT_EQ(v[0], -1.0);
        at += n;
    }
    EXPECT_EQ(ran1(), next);
}
