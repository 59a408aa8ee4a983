#include <cmath>

#include <gtest/gtest.h>

#include "analyses/model/abundance.h"

namespace {

// The seventeen abundances of the peer runs (N = 345).
const TarrayD fixture = {0, 120, 64, 45, 30, 22, 17, 12, 9, 7, 5, 4, 3, 2, 2, 1, 1, 1};

Tabundancedata keep(const TarrayD& v) {
    Tabundancedata d;
    EXPECT_TRUE(abundancedata(v, static_cast<int>(v.size()) - 1, d));
    return d;
}

// theta(gamma) from its definition: xi solves gamma = (1 + xi Z - Z^2)/(Z - xi)^2 with
// Z = phi(xi)/(1 - Phi(xi)) (bisection; gamma grows with xi), theta = Z/(Z - xi).
double thetadefinition(double gamma) {
    const auto Z = [](double xi) {
        return std::exp(-xi * xi / 2) / std::sqrt(2 * M_PI) / (0.5 * std::erfc(xi / std::sqrt(2.0)));
    };
    const auto g = [&](double xi) {
        const double z = Z(xi);
        return (1 + xi * z - z * z) / ((z - xi) * (z - xi));
    };
    double lo = -40, hi = 5;
    for (int k = 0; k < 200; ++k) {
        const double mid = (lo + hi) / 2;
        (g(mid) < gamma ? lo : hi) = mid;
    }
    const double xi = (lo + hi) / 2;
    return Z(xi) / (Z(xi) - xi);
}

TEST(AbundanceTheta, TableIsTheRoundedDefinition) {
    for (int i = 1; i <= abundthetacount; ++i) {
        const int milli = 49 + i;
        const double exact = thetadefinition(milli / 1000.0);
        double unit = 0.01;
        if (milli <= 277)
            unit = 0.00001;
        else if (milli < 780)
            unit = std::pow(10.0, std::floor(std::log10(exact)) - 3);
        // 0.849 and 0.859 keep the published 8.30 and 9.18 (the definition rounds to 8.31, 9.19).
        const double allowed = milli == 849 || milli == 859 ? 1.5 * unit : 0.5 * unit;
        EXPECT_NEAR(abundthetaentry(i), exact, allowed * (1 + 1e-9)) << "gamma 0." << milli;
    }
}

TEST(AbundanceTheta, TellingRowsAndEnds) {
    const struct {
        double gamma, theta;
    } rows[] = {{0.050, 0},      {0.149, 0.00665}, {0.249, 0.05062}, {0.278, 0.07507}, {0.349, 0.1663}, {0.490, 0.5555},
                {0.549, 0.8565}, {0.649, 1.728},   {0.706, 2.586},   {0.749, 3.552},   {0.849, 8.30},   {0.859, 9.18}};
    for (const auto& r : rows)
        EXPECT_NEAR(THETA(r.gamma), r.theta, 1e-6) << r.gamma;
    // Interpolation halfway between 0.349 and 0.350.
    EXPECT_NEAR(THETA(0.3495), (abundthetaentry(300) + abundthetaentry(301)) / 2, 1e-6);
    EXPECT_EQ(THETA(0.0499), 0);
    EXPECT_EQ(THETA(0.8599), 9.18); // no right-hand neighbour: the last entry
    EXPECT_EQ(THETA(0.860), 0);
    EXPECT_EQ(THETA(5.0), 0);
    EXPECT_EQ(THETA(NAN), 0);
}

TEST(AbundanceFunctions, ProbAndExpintAgainstSciPy) {
    // SciPy 1.10 norm.cdf; the polynomial with its seven-digit coefficients is good to 2e-7.
    const double probs[][2] = {{-3, 0.0013498980316300933},
                               {-1, 0.15865525393145707},
                               {0, 0.5},
                               {0.5, 0.6914624612740131},
                               {2.5, 0.9937903346742238}};
    for (const auto& p : probs)
        EXPECT_NEAR(PROB(p[0]), p[1], 2e-7) << p[0];
    // SciPy 1.10 special.exp1, both branches (relative accuracy 1e-7).
    const double e1[][2] = {{1e-6, 13.23829589306249},   {0.01, 4.037929576538113},        {0.5, 0.5597735947761608},
                            {1.0, 0.21938393439552062},  {1.0000001, 0.21938389760757987}, {2, 0.048900510708061125},
                            {10, 4.156968929685325e-06}, {50, 3.783264029550459e-24}};
    for (const auto& e : e1) {
        std::string message;
        EXPECT_NEAR(static_cast<double>(expint(e[0], message)), e[1], 2e-7 * e[1]) << e[0];
        EXPECT_TRUE(message.empty());
    }
    std::string message;
    EXPECT_EQ(expint(0, message), 0);
    EXPECT_EQ(expint(-1, message), 0);
}

TEST(AbundanceData, KeepsPositiveValuesDescending) {
    const TarrayD v = {0, 3, 0, -2, MISSING, 7.5, 1};
    Tabundancedata d;
    ASSERT_TRUE(abundancedata(v, 6, d));
    EXPECT_EQ(d.n, 3);
    EXPECT_EQ(d.vec2, (TarrayD{0, 7.5, 3, 1}));
    EXPECT_EQ(d.vec1, (TarrayD{0, 1, 2, 3}));
    EXPECT_DOUBLE_EQ(d.vec2log[2], std::log10(3.0));
    // One positive value is refused and leaves the data alone.
    EXPECT_FALSE(abundancedata(TarrayD{0, 0, 5, -1, MISSING}, 4, d));
    EXPECT_EQ(d.n, 3);
}

TEST(AbundanceChi, TooFewBinsAndBadExpected) {
    double df = 0, chsq = -1, prob = -1;
    EXPECT_EQ(chsone(TarrayD{0, 1, 2}, TarrayD{0, 1, 2}, 2, 2, df, chsq, prob), 1);
    EXPECT_EQ(chsq, -1);
    EXPECT_EQ(chsone(TarrayD{0, 1, 2, 3}, TarrayD{0, 1, 0, 2}, 3, 1, df, chsq, prob), 2);
    // Only expected values of at least 2 take part: three pairs less two constraints.
    const Tabundchi c = abundancechi(TarrayD{0, 10, 6, 1, 1}, TarrayD{0, 8, 4, 2, 1.9}, 4, 2);
    ASSERT_EQ(c.error, 0);
    EXPECT_EQ(c.df, 1);
    EXPECT_DOUBLE_EQ(c.chsq, 4.0 / 8 + 4.0 / 4 + 1.0 / 2);
    // R 4.2: pchisq(2, 1, lower.tail = FALSE)
    EXPECT_NEAR(c.prob, 0.1572992070502851, 1e-8);
}

TEST(AbundanceModels, GeometricSeriesAgainstRlm) {
    const Tabundancedata d = keep(fixture);
    // R 4.2: lm(log10(x) ~ rank); chi-square over the ranks with expected >= 2, df = 13 - 2.
    const Tabundancefit f = abundancefit(d, abundgeometric, false);
    ASSERT_EQ(f.status, Tabundstatus::ok);
    EXPECT_NEAR(f.intercept, 2.036124462, 1e-8);
    EXPECT_NEAR(f.slope, -0.1291948773, 1e-9);
    EXPECT_NEAR(f.par1, 0.2573141959, 1e-9);
    EXPECT_NEAR(f.expected[2], 59.9425, 1e-4);
    ASSERT_EQ(f.chi.error, 0);
    EXPECT_EQ(f.chi.df, 11);
    EXPECT_NEAR(f.chi.chsq, 20.44864722, 1e-7);
    EXPECT_NEAR(f.chi.prob, 0.03955437997, 1e-9);
    EXPECT_FALSE(f.straightline);
    const Tabundancefit l = abundancefit(d, abundgeometric, true);
    EXPECT_TRUE(l.straightline);
    EXPECT_DOUBLE_EQ(l.expected[3], l.intercept + 3 * l.slope);
    EXPECT_DOUBLE_EQ(l.obs[1], std::log10(120.0));

    const Tabundancefit flat = abundancefit(keep(TarrayD{0, 4, 4, 4}), abundgeometric, false);
    EXPECT_EQ(flat.status, Tabundstatus::failed);
    EXPECT_EQ(flat.messages, (std::vector<std::string>{"Zero variance on Y"}));
}

TEST(AbundanceModels, BrokenStickAgainstVegan) {
    // vegan 2.6 rad.null: fitted values and the chi-square over expected >= 2 (df = 16 - 1).
    const Tabundancefit f = abundancefit(keep(fixture), abundbrokenstick, false);
    ASSERT_EQ(f.status, Tabundstatus::ok);
    const double vegan[] = {69.8027, 49.5086, 39.3615, 32.5968};
    for (int r = 1; r <= 4; ++r)
        EXPECT_NEAR(f.expected[static_cast<size_t>(r)], vegan[r - 1], 1e-4);
    EXPECT_EQ(f.chi.df, 15);
    EXPECT_NEAR(f.chi.chsq, 75.65565935, 1e-7);
    EXPECT_NEAR(f.chi.prob, 4.30957228e-10, 1e-17);
    // Fractional abundances: N counts their integer parts (10 + 5 + 3 + 1 = 19).
    const Tabundancefit g = abundancefit(keep(TarrayD{0, 10.7, 5.9, 3.2, 1.5}), abundbrokenstick, false);
    EXPECT_DOUBLE_EQ(g.expected[1], 19.0 / 4 * (1 + 1.0 / 2 + 1.0 / 3 + 1.0 / 4));
    EXPECT_DOUBLE_EQ(g.expected[4], 19.0 / 4 / 4);
    // A short column: one expected value of at least 2 (3.67, 1.67, 0.67) for one constraint.
    EXPECT_EQ(abundancefit(keep(TarrayD{0, 3, 2, 1}), abundbrokenstick, false).chi.error, 1);
}

TEST(AbundanceModels, LogSeriesAgainstFisherAlpha) {
    const Tabundancefit f = abundancefit(keep(fixture), abundlogseries, false);
    ASSERT_EQ(f.status, Tabundstatus::ok);
    // vegan 2.6 fisher.alpha = 3.750778507; x moves in steps of 0.0001 here, which moves alpha by
    // N · 0.0001 / x^2 = 0.035.
    EXPECT_NEAR(f.par1, 3.750778507, 0.035);
    EXPECT_NEAR(f.par2, 0.989246, 1e-9);
    // Transcription in Python with SciPy's exp1 for E1: expected abundances and the test.
    const double expected[] = {114.67, 67.71, 44.86, 31.402, 22.57};
    for (int r = 1; r <= 5; ++r)
        EXPECT_NEAR(f.expected[static_cast<size_t>(r)], expected[r - 1], 5e-3 * expected[r - 1]);
    double sum = 0;
    for (int r = 1; r <= 17; ++r)
        sum += f.expected[static_cast<size_t>(r)];
    EXPECT_NEAR(sum, 345, 1e-9);
    EXPECT_EQ(f.chi.df, 11);
    EXPECT_NEAR(f.chi.chsq, 0.5894786131, 1e-6);
}

TEST(AbundanceModels, LogSeriesRefinementEnds) {
    // N/S below 1/ln 2: the start value 0.5 already passes the stop test.
    EXPECT_EQ(logseriesx(10, 14), 0.5);
    EXPECT_EQ(logseriesstart(1.2), 0.5);
    EXPECT_EQ(logseriesstart(1e9), 0.999995);
    // More than 4000 species: the table's start without refinement (N/S = 5: row 9's 0.93).
    EXPECT_EQ(logseriesx(4001, 5 * 4001), 0.93);
    EXPECT_GT(logseriesx(4000, 5 * 4000), 0.93);
    // 10 species, 10^6 individuals: f stays above S/N up to the last step below 1, where it stops.
    const double x = logseriesx(10, 1e6);
    EXPECT_LT(x, 1);
    EXPECT_GT(x, 0.999998);
    // The whole model on such data ends with finite values.
    const Tabundancefit f = abundancefit(
        keep(TarrayD{0, 400000, 250000, 150000, 90000, 50000, 30000, 15000, 9000, 4000, 2000}), abundlogseries, false);
    ASSERT_EQ(f.status, Tabundstatus::ok);
    EXPECT_EQ(f.par2, x);
    EXPECT_TRUE(std::isfinite(f.par1) && f.par1 > 0);
}

TEST(AbundanceModels, LogNormalAgainstTranscription) {
    // Python transcription with the same table: gamma 0.3126, theta 0.11339.
    const Tabundancefit f = abundancefit(keep(fixture), abundlognormal, false);
    ASSERT_EQ(f.status, Tabundstatus::ok);
    EXPECT_NEAR(f.par1, 0.7402019419308076, 1e-9);
    EXPECT_NEAR(f.par2, 0.5875500586572299, 1e-9);
    EXPECT_EQ(f.chi.df, 3);
    EXPECT_NEAR(f.chi.chsq, 0.6015878815511433, 1e-9);
    EXPECT_NEAR(f.chi.prob, 0.8960687680997375, 1e-9);
    EXPECT_EQ(f.octaves, (TarrayD{0, 3, 3, 3, 2, 3, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_NEAR(f.curvey[1], 2.6764, 1e-4);
    EXPECT_NEAR(f.curvey[3], 3.1966, 1e-4);
    EXPECT_NEAR(f.curvey[31], 3.6947e-06, 1e-9);
    EXPECT_EQ(f.curvex[2], 1.5);
    EXPECT_EQ(f.curvex[31], 16);

    // Abundances below 1 or from 32768 on take no part; 32767 lies in octave 15; octave 16 is 0.
    const Tabundancefit g = abundancefit(keep(TarrayD{0, 0.5, 32768, 40000, 32767, 3, 5}), abundlognormal, false);
    ASSERT_EQ(g.status, Tabundstatus::ok);
    EXPECT_EQ(g.octaves[15], 1);
    EXPECT_EQ(g.octaves[16], 0);
    EXPECT_EQ(g.octaves[2] + g.octaves[3], 2);
    const double ybar = (std::log10(32767.0) + std::log10(3.0) + std::log10(5.0)) / 3;
    // gamma is far above 0.86: theta = 0, so the mean is the plain mean of the logs.
    EXPECT_NEAR(g.par1, ybar, 1e-12);

    const Tabundancefit few = abundancefit(keep(TarrayD{0, 0.5, 40000, 3}), abundlognormal, false);
    EXPECT_EQ(few.status, Tabundstatus::failed);
    EXPECT_EQ(few.messages, (std::vector<std::string>{"Too few species for the log-normal"}));
}

} // namespace
