// The several-sample and repeated-measures compute modules against R on the same data.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "analyses/univariate/groupcomparisons.h"
#include "analyses/univariate/onewayanova.h"
#include "analyses/univariate/onewayrepmeas.h"
#include "numlib/random.h"

namespace {

TarrayD sample(std::initializer_list<double> v) {
    TarrayD x(1, 0.0);
    x.insert(x.end(), v);
    return x;
}

// Rows of treatments, from index 1.
TarrayDD subjects(std::initializer_list<std::initializer_list<double>> rows) {
    TarrayDD m(1);
    for (const auto& r : rows)
        m.push_back(sample(r));
    return m;
}

const std::vector<TarrayD> threegroups = {sample({4.2, 5.1, 3.8, 6.0, 5.5}), sample({6.8, 7.2, 5.9, 8.1, 7.7, 6.5}),
                                          sample({5.0, 4.4, 6.1, 5.8})};

TEST(OnewayAnova, MatchesR) {
    const Tonewayanova a = onewayanova(threegroups);
    ASSERT_EQ(a.failure, Tanovafailure::none);
    // R 4.2: summary(aov(y ~ g)).
    EXPECT_NEAR(a.SSB, 13.8205, 1e-9);
    EXPECT_NEAR(a.SSW, 8.328833333, 1e-8);
    EXPECT_EQ(a.dfB, 2);
    EXPECT_EQ(a.dfW, 12);
    EXPECT_NEAR(a.F, 9.95614, 1e-5);
    EXPECT_NEAR(a.p, 0.0028271, 1e-7);
    // oneway.test(y ~ g).
    EXPECT_NEAR(a.Fwelch, 9.1376364, 1e-6);
    EXPECT_NEAR(a.dfwelch, 7.4101661, 1e-6);
    EXPECT_NEAR(a.pwelch, 0.009994876, 1e-8);
    // anova(lm(abs(y - ave(y, g)) ~ g)) and the same with FUN = median.
    ASSERT_TRUE(a.levene.means.defined && a.levene.medians.defined);
    EXPECT_NEAR(a.levene.means.F, 0.1367, 1e-4);
    EXPECT_NEAR(a.levene.means.p, 0.87357, 1e-5);
    EXPECT_NEAR(a.levene.medians.F, 0.04712, 1e-5);
    EXPECT_NEAR(a.levene.medians.p, 0.95414, 1e-5);
    // omega squared, Var(group) and ICC by their formulas in R.
    EXPECT_NEAR(a.omega2, 0.5442429585, 1e-9);
    EXPECT_NEAR(a.vargroup, 1.260036599, 1e-8);
    EXPECT_NEAR(a.varerror, 0.694069444, 1e-8);
    EXPECT_NEAR(a.icc, 0.6448148519, 1e-9);
    // TukeyHSD p adj equals Copenhaver-Holland; AS 190 may differ by a few thousandths.
    const double tukey[][3] = {{1, 2, 0.003323172647}, {1, 3, 0.753949129858}, {2, 3, 0.020193816581}};
    for (const auto& t : tukey) {
        const int i = static_cast<int>(t[0]), j = static_cast<int>(t[1]);
        EXPECT_NEAR(a.tukey.copenhaverP[i][j], t[2], 1e-7) << i << j;
        EXPECT_EQ(a.tukey.copenhaverP[j][i], a.tukey.copenhaverP[i][j]);
        EXPECT_NEAR(a.tukey.lundP[i][j], t[2], 3e-3) << i << j;
    }
    // Q uses the absolute difference of the means.
    EXPECT_NEAR(a.tukey.Q[1][2], (42.2 / 6 - 4.92) / std::sqrt(a.MSW * (1.0 / 5 + 1.0 / 6) / 2), 1e-12);
    ASSERT_EQ(a.resvals.size(), 16u);
    EXPECT_EQ(a.resvals[6], 6.8);
    EXPECT_NEAR(a.resmeans[6], 42.2 / 6, 1e-12);
}

TEST(OnewayAnova, EqualMeansAndUnusableSamples) {
    const Tonewayanova a = onewayanova({sample({1, 2, 3}), sample({0, 2, 4})});
    ASSERT_EQ(a.failure, Tanovafailure::none);
    EXPECT_EQ(a.F, 0.0);
    EXPECT_EQ(a.p, 1.0);
    EXPECT_EQ(a.omega2, 0.0); // clipped: (0 - MSW) / (...) < 0
    EXPECT_EQ(permtest({sample({1, 2, 3}), sample({0, 2, 4})}, a.F, a.M, 99), 1.0);

    EXPECT_EQ(onewayanova({sample({1, 2}), sample({5})}).failure, Tanovafailure::toofew);
    // Three values 0.1 have a computed variance of about 3e-34: equal values all the same.
    EXPECT_EQ(onewayanova({sample({1, 2}), sample({0.1, 0.1, 0.1})}).failure, Tanovafailure::novariance);
    // Two values per group: the deviations are equal up to rounding, Levene is undefined.
    const Tonewayanova two = onewayanova({sample({0.1, 0.2}), sample({0.7, 1.3}), sample({2.9, 3.3})});
    EXPECT_FALSE(two.levene.means.defined);
    EXPECT_FALSE(two.levene.medians.defined);
}

TEST(OnewayAnova, PermutationCountsRelabellingsThatGiveTheSameF) {
    // Two groups of three: of the 20 splits only the observed one and its mirror reach F, so p is
    // about 1/10 (the mirror's F is the same sum taken in another order).
    const std::vector<TarrayD> s = {sample({0.1, 0.7, 1.3}), sample({2.9, 3.1, 4.4})};
    const Tonewayanova a = onewayanova(s);
    setseed(-7);
    const double p = permtest(s, a.F, a.M, anovapermutations);
    EXPECT_NEAR(p, 0.1, 0.005);
    // The draws follow ran1: the same seed gives the same p.
    setseed(-7);
    EXPECT_EQ(permtest(s, a.F, a.M, anovapermutations), p);
    // Far apart groups: no relabelling but the two reaches F, so p = (count + 1) / 100000 is small.
    const std::vector<TarrayD> far = {sample({1, 2, 3, 4, 5, 6, 7, 8}),
                                      sample({101, 102, 103, 104, 105, 106, 107, 108}),
                                      sample({201, 202, 203, 204, 205, 206, 207, 208})};
    const Tonewayanova b = onewayanova(far);
    EXPECT_LT(permtest(far, b.F, b.M, anovapermutations), 1e-4);
    // More groups than one byte can label.
    std::vector<TarrayD> many;
    for (int g = 0; g < 300; ++g)
        many.push_back(sample({10.0 * g, 10.0 * g + 1}));
    const Tonewayanova c = onewayanova(many);
    EXPECT_EQ(permtest(many, c.F, c.M, 199), 1.0 / 200);
}

TEST(KruskalWallis, MatchesRAndTheWorkedCase) {
    const Tkruskal r = kruskalwallis(threegroups);
    // R 4.2 kruskal.test (no ties here, H = Hc).
    EXPECT_NEAR(r.Hc, 8.8983333, 1e-6);
    EXPECT_NEAR(r.p, 0.0116883, 1e-7);
    // Dunn's z and p by formula in R.
    EXPECT_NEAR(r.dunn.stat[1][2], 2.794176845, 1e-8);
    EXPECT_NEAR(r.dunn.p[2][1], 0.005203201571, 1e-7);
    EXPECT_NEAR(r.dunn.stat[1][3], 0.4666666667, 1e-8);
    EXPECT_NEAR(r.dunn.p[1][3], 0.6407383818, 1e-7);
    EXPECT_NEAR(r.dunn.p[2][3], 0.03266344168, 1e-7);
    EXPECT_NEAR(r.dunn.bonfP[2][3], 3 * 0.03266344168, 3e-7);
    EXPECT_EQ(r.dunn.bonfP[1][3], 1.0);
    // wilcox.test(exact = FALSE, correct = TRUE); U the smaller of W and n1 n2 - W.
    EXPECT_NEAR(r.mannwhit.p[1][2], 0.01371083, 2e-7);
    EXPECT_NEAR(r.mannwhit.p[1][3], 0.5402914, 2e-7);
    EXPECT_NEAR(r.mannwhit.p[2][3], 0.02518146, 2e-7);
    EXPECT_EQ(r.mannwhit.stat[1][2], 1.0);
    EXPECT_EQ(r.mannwhit.stat[3][1], 7.0);
    EXPECT_EQ(r.mannwhit.stat[2][3], 1.0);
    // Sequential Bonferroni: 0.0137 < 0.05/3, then 0.0252 > 0.05/2 stops.
    EXPECT_TRUE(r.mannwhit.seqbonfsig[1][2] && r.mannwhit.seqbonfsig[2][1]);
    EXPECT_FALSE(r.mannwhit.seqbonfsig[2][3]);
    EXPECT_FALSE(r.mannwhit.seqbonfsig[1][3]);

    const Tkruskal w = kruskalwallis({sample({1, 2, 3}), sample({4, 5, 6}), sample({7, 8, 9})});
    EXPECT_NEAR(w.H, 7.2, 1e-12);
    EXPECT_EQ(w.Hc, w.H);
    EXPECT_NEAR(w.p, std::exp(-3.6), 1e-12); // 0.0273
    EXPECT_EQ(w.meanrank[2], 5.0);
    EXPECT_EQ(w.mannwhit.stat[1][2], 0.0);
    EXPECT_NEAR(w.mannwhit.p[1][2], std::erfc(4 / std::sqrt(5.25) / std::sqrt(2.0)), 1e-7); // 0.081
}

TEST(KruskalWallis, TiesEmptySamplesAndConstantData) {
    // Tied values across samples get mid-ranks and raise H.
    const Tkruskal t = kruskalwallis({sample({1, 2, 2, 3}), sample({2, 3, 4, 4})});
    EXPECT_GT(t.Hc, t.H);
    EXPECT_EQ(t.T, 24.0 + 6.0 + 6.0); // runs of three, two and two

    // A sample without values takes no part: its pairs stay empty and the pairs counted are those
    // of the other two.
    const Tkruskal e = kruskalwallis({sample({1, 2, 3}), TarrayD(1), sample({4, 5, 6})});
    const Tkruskal two = kruskalwallis({sample({1, 2, 3}), sample({4, 5, 6})});
    EXPECT_EQ(e.k, 2);
    EXPECT_EQ(e.Hc, two.Hc);
    EXPECT_EQ(e.p, two.p);
    EXPECT_TRUE(std::isnan(e.mannwhit.p[1][2]) && std::isnan(e.dunn.p[3][2]));
    EXPECT_TRUE(std::isnan(e.meanrank[2]));
    EXPECT_EQ(e.mannwhit.bonfP[1][3], e.mannwhit.p[1][3]); // one pair tested

    // Every value equal: undefined statistics are NaN with p = 1; U is n1 n2 / 2.
    const Tkruskal c = kruskalwallis({sample({5, 5}), sample({5, 5, 5})});
    EXPECT_EQ(c.H, 0.0);
    EXPECT_TRUE(std::isnan(c.Hc));
    EXPECT_EQ(c.p, 1.0);
    EXPECT_TRUE(std::isnan(c.dunn.stat[1][2]));
    EXPECT_EQ(c.dunn.p[1][2], 1.0);
    EXPECT_EQ(c.mannwhit.p[1][2], 1.0);
    EXPECT_EQ(c.mannwhit.stat[1][2], 3.0);
    // U at its centre gives z = 0 and p = 1.
    const Tkruskal centre = kruskalwallis({sample({1, 4}), sample({2, 3})});
    EXPECT_EQ(centre.mannwhit.stat[1][2], 2.0);
    EXPECT_NEAR(centre.mannwhit.p[1][2], 1.0, 1e-7);
}

TEST(SequentialBonferroni, MarksFromTheSmallestP) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        int k;
        std::vector<double> lower; // p[2][1], p[3][1], p[3][2], ...
        std::vector<bool> marked;
    };
    const Case cases[] = {
        {2, {0.049}, {true}},
        {2, {0.05}, {false}}, // the test is strict
        {3, {0.01, 0.02, 0.5}, {true, true, false}},
        {3, {0.02, 0.01, 0.5}, {true, true, false}},
        {3, {0.03, 0.01, 0.04}, {false, true, false}}, // 0.05/3 > 0.01, then 0.05/2 > 0.03 fails
        {3, {0.02, nan, nan}, {true, false, false}},   // one pair tested: m = 1
    };
    for (const Case& c : cases) {
        TarrayDD p = makematrix(c.k, c.k, nan);
        size_t at = 0;
        for (int i = 1; i <= c.k; ++i)
            for (int j = 1; j < i; ++j, ++at)
                p[i][j] = p[j][i] = c.lower[at];
        TarrayBB marks;
        sequentialbonferroni(p, c.k, marks);
        at = 0;
        for (int i = 1; i <= c.k; ++i)
            for (int j = 1; j < i; ++j, ++at) {
                EXPECT_EQ(marks[i][j], c.marked[at]) << c.k << " " << i << j;
                EXPECT_EQ(marks[j][i], marks[i][j]);
            }
    }
}

const TarrayDD seven = subjects({{10.1, 12.0, 14.2},
                                 {12.3, 15.1, 16.3},
                                 {9.4, 11.6, 13.0},
                                 {14.0, 13.8, 17.5},
                                 {11.2, 14.6, 15.6},
                                 {13.5, 14.2, 18.9},
                                 {10.8, 12.4, 11.6}});

TEST(RepeatedMeasures, AnovaMatchesR) {
    const Trepmeasanova a = repmeasanova(seven, 7, 3);
    ASSERT_FALSE(a.novariance);
    // R 4.2: summary(aov(y ~ treat + subject)).
    EXPECT_NEAR(a.SStreat, 47.56952, 1e-5);
    EXPECT_NEAR(a.SSsubj, 54.46667, 1e-5);
    EXPECT_NEAR(a.SSerr, 13.69048, 1e-5);
    EXPECT_NEAR(a.SSwithin, a.SSsubj + a.SSerr, 1e-9);
    EXPECT_EQ(a.dferr, 12);
    EXPECT_EQ(a.dfwithin, 18);
    EXPECT_NEAR(a.F, 20.84786, 1e-5);
    EXPECT_NEAR(a.p, 0.00012458, 1e-8);
    // ptukey(Q, k, df, lower.tail = FALSE) with Q = d / sqrt(MS_err / n).
    EXPECT_NEAR(a.tukey.Q[1][2], 4.387872615, 1e-8);
    EXPECT_NEAR(a.tukey.copenhaverP[1][2], 0.02306288464, 1e-8);
    EXPECT_NEAR(a.tukey.copenhaverP[1][3], 8.611804624e-05, 1e-10);
    EXPECT_NEAR(a.tukey.copenhaverP[3][2], 0.01471302679, 1e-8);
    // Levene on the treatments as groups (anova(lm(abs(y - ave(y, treat)) ~ treat))).
    EXPECT_NEAR(a.levene.means.p, 0.24071, 1e-5);
    EXPECT_NEAR(a.levene.medians.p, 0.34194, 1e-5);

    setseed(-3);
    const TarrayDD copy = seven;
    const double p = permutest(seven, 7, 3, a.F, a.M, a.SSsubj, repmeaspermutations);
    EXPECT_EQ(seven, copy); // shuffles a copy
    EXPECT_GE(p, 1.0 / 10000);
    EXPECT_LT(p, 0.005);
}

TEST(RepeatedMeasures, ZeroErrorAndConstantColumns) {
    // Additive data: the error sum of squares is 0, also when its parts do not cancel exactly.
    for (double step : {1.0, 0.1}) {
        const TarrayDD m = subjects({{1 * step, 2 * step, 4 * step},
                                     {1 * step + 0.3, 2 * step + 0.3, 4 * step + 0.3},
                                     {1 * step + 0.7, 2 * step + 0.7, 4 * step + 0.7}});
        const Trepmeasanova a = repmeasanova(m, 3, 3);
        EXPECT_EQ(a.SSerr, 0.0) << step;
        EXPECT_EQ(a.F, 0.0);
        EXPECT_EQ(a.p, 1.0);
        EXPECT_EQ(a.tukey.Q[1][3], 0.0);
        EXPECT_EQ(a.tukey.copenhaverP[1][3], 1.0);
        EXPECT_EQ(permutest(m, 3, 3, a.F, a.M, a.SSsubj, 99), 1.0);
    }
    EXPECT_TRUE(repmeasanova(subjects({{1, 0.1}, {2, 0.1}, {3, 0.1}}), 3, 2).novariance);
}

TEST(Friedman, WorkedCasesAndTable) {
    const Tfriedman f = friedman(subjects({{1, 2, 3}, {4, 5, 6}, {2, 7, 9}}), 3, 3);
    EXPECT_EQ(f.chi2, 6.0);
    EXPECT_EQ(f.chi2t, 6.0);
    EXPECT_NEAR(f.chi2c, 5.1, 1e-12);
    EXPECT_NEAR(f.p, 0.078082, 1e-6);
    ASSERT_TRUE(f.exact);
    EXPECT_EQ(f.pexact, 0.028);

    // R 4.2 friedman.test gives chi2_t; the asymptotic p is pchisq(chi2_c, k - 1, lower = FALSE).
    const Tfriedman g = friedman(seven, 7, 3);
    EXPECT_NEAR(g.chi2t, 10.285714, 1e-6);
    EXPECT_NEAR(g.chi2c, 9.94, 1e-12);
    EXPECT_NEAR(g.p, 0.006943148035, 1e-9);
    ASSERT_TRUE(g.exact); // between 8.857 (0.0084) and 10.286 (0.0036)
    EXPECT_NEAR(g.pexact, 0.0084 + (72.0 / 7 - 8.857) * (0.0036 - 0.0084) / (10.286 - 8.857), 1e-15);

    struct Lookup {
        int k, n;
        double x, p;
    };
    const Lookup lookups[] = {
        {3, 6, 1.0 / 3, 0.956 + (1.0 / 3 - 0.33) * (0.74 - 0.956) / (1 - 0.33)}, // 0.95493
        {4, 7, 21, 5.2e-09},
        {4, 7, 25, 5.2e-09},
        {4, 7, 18, 6e-06 + (18 - 17.914) * (2e-06 - 6e-06) / (18.257 - 17.914)},
        {3, 3, 0, 1},
        {3, 3, 0.667, 0.944},
    };
    for (const Lookup& l : lookups) {
        double p = -1;
        ASSERT_TRUE(friedmanexact(l.k, l.n, l.x, p)) << l.k << l.n << " " << l.x;
        EXPECT_NEAR(p, l.p, 1e-15) << l.k << l.n << " " << l.x;
    }
    double p = -1;
    EXPECT_FALSE(friedmanexact(5, 3, 2, p));
    EXPECT_FALSE(friedmanexact(3, 10, 2, p));
    EXPECT_FALSE(friedmanexact(4, 8, 2, p));

    // Ties within a row raise the statistic; rows all constant leave it undefined.
    const Tfriedman t = friedman(subjects({{1, 1, 3}, {4, 5, 6}, {2, 7, 9}, {1, 2, 2}}), 4, 3);
    EXPECT_GT(t.chi2t, t.chi2);
    const Tfriedman c = friedman(subjects({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}), 3, 3);
    EXPECT_TRUE(std::isnan(c.chi2t) && std::isnan(c.chi2c));
    EXPECT_EQ(c.p, 1.0);
    EXPECT_FALSE(c.exact);
}

TEST(Friedman, TableBlocksAreWhole) {
    const std::vector<Tfriedmanblock>& t = friedmantable();
    const int sizes[] = {6, 9, 12, 16, 20, 24, 29, 18, 36, 46, 77, 86};
    ASSERT_EQ(t.size(), 12u);
    for (size_t b = 0; b < t.size(); ++b) {
        const Tfriedmanblock& block = t[b];
        EXPECT_EQ(block.k, b < 7 ? 3 : 4);
        EXPECT_EQ(block.n, b < 7 ? static_cast<int>(b) + 3 : static_cast<int>(b) - 4);
        ASSERT_EQ(block.x.size(), static_cast<size_t>(sizes[b])) << b;
        ASSERT_EQ(block.p.size(), block.x.size()) << b;
        EXPECT_EQ(block.x.front(), 0.0);
        EXPECT_EQ(block.p.front(), 1.0);
        EXPECT_EQ(block.x.back(), block.n * (block.k - 1.0)) << b;
        for (size_t i = 1; i < block.x.size(); ++i) {
            EXPECT_GT(block.x[i], block.x[i - 1]) << b << " " << i;
            EXPECT_LE(block.p[i], block.p[i - 1]) << b << " " << i;
        }
    }
}

TEST(PairwiseWilcoxon, ExactAndNormal) {
    // R 4.2 wilcox.test(paired = TRUE), exact (no ties, no zeros); V = 27 of 28 gives W = 27.
    const Tpairtable w = pairwisewilcoxon(seven, 7, 3);
    EXPECT_EQ(w.p[2][1], 0.03125);
    EXPECT_EQ(w.stat[1][2], 27.0);
    EXPECT_EQ(w.p[3][1], 0.015625);
    EXPECT_EQ(w.p[3][2], 0.03125);
    EXPECT_NEAR(w.bonfP[3][1], 3 * 0.015625, 1e-15);

    // Ranks 1, 2, 3 of one sign: 2 of the 8 patterns reach W = 6.
    const Tpairtable r = pairwisewilcoxon(subjects({{2, 1, 5}, {4, 2, 5}, {6, 3, 5}}), 3, 3);
    EXPECT_EQ(r.stat[2][1], 6.0);
    EXPECT_EQ(r.p[2][1], 0.25);
    // Equal values in every row: p = 1, W = 0.
    const Tpairtable e = pairwisewilcoxon(subjects({{1, 1}, {2, 2}, {3, 3}}), 3, 2);
    EXPECT_EQ(e.p[2][1], 1.0);
    EXPECT_EQ(e.stat[1][2], 0.0);

    // 20 non-zero differences with ties: the normal approximation, as wilcox.test(paired = TRUE,
    // correct = FALSE) gives it: V = 155, p = 0.06188463.
    TarrayDD big(21, TarrayD(3, 0.0));
    const double d[] = {1, -2, 3, 3, 4, -5, 6, 7, 7, 8, -9, 10, 11, 12, 12, -13, 14, 15, 16, -17};
    for (int i = 1; i <= 20; ++i)
        big[i][2] = d[i - 1];
    const Tpairtable b = pairwisewilcoxon(big, 20, 2);
    EXPECT_EQ(b.stat[2][1], 155.0);
    EXPECT_NEAR(b.p[2][1], 0.06188463, 1e-6);
}

} // namespace
