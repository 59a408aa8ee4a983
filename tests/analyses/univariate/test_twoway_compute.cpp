// Two-way ANOVA (with and without replication, repeated measures), ANCOVA and intraclass
// correlation against R on the same data.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analyses/univariate/ancova.h"
#include "analyses/univariate/groupcomparisons.h"
#include "analyses/univariate/intraclass.h"
#include "analyses/univariate/twowayanova.h"
#include "tests/support/numlibtesting.h"

namespace {

template <typename T> std::vector<T> twfrom1(std::initializer_list<T> v) {
    std::vector<T> x(1, T{});
    x.insert(x.end(), v);
    return x;
}

TarrayDD twmatrix(std::initializer_list<std::initializer_list<double>> rows) {
    TarrayDD m(1);
    for (const auto& r : rows)
        m.push_back(twfrom1<double>(r));
    return m;
}

// One line of a peer's ANOVA table; F = 0 for a line without a test.
struct TwPeerLine {
    const Tanovaline& line;
    double ss;
    int df;
    double F, p;
};
void twexpectlines(std::initializer_list<TwPeerLine> lines, double sstol, double Ftol, double ptol) {
    for (const auto& e : lines) {
        EXPECT_NEAR(e.line.ss, e.ss, sstol);
        EXPECT_EQ(e.line.df, e.df);
        if (e.F != 0) {
            EXPECT_NEAR(e.line.F, e.F, Ftol);
            EXPECT_NEAR(e.line.p, e.p, ptol);
        }
    }
}

// R's warpbreaks: breaks by wool (A, B) and tension (L, M, H), 9 per cell.
struct TwWarpbreaks {
    TarrayD x = twfrom1<double>({26, 30, 54, 25, 70, 52, 51, 26, 67, 18, 21, 29, 17, 12, 18, 35, 30, 36,
                                 36, 21, 24, 18, 10, 43, 28, 15, 26, 27, 14, 29, 19, 29, 31, 41, 20, 44,
                                 42, 26, 19, 16, 39, 28, 21, 39, 29, 20, 21, 24, 17, 13, 15, 15, 16, 28});
    TarrayI wool, tension;
    TwWarpbreaks() {
        wool.assign(1, 0);
        tension.assign(1, 0);
        for (int i = 0; i < 54; ++i) {
            wool.push_back(i / 27 + 1);
            tension.push_back(i % 27 / 9 + 1);
        }
    }
    Ttwowayanova anova(Ttwowaymodel model) const { return twowayanova(x, wool, tension, 54, model); }
};

TEST(TwowayAnova, WarpbreaksFixedRandomNestedMatchR) {
    const TwWarpbreaks w;
    // R 4.2 summary(aov(breaks ~ wool * tension, warpbreaks)).
    const Ttwowayanova f = w.anova(Ttwowaymodel::fixed);
    ASSERT_TRUE(f.refusal.empty());
    ASSERT_FALSE(f.failed);
    EXPECT_EQ(f.r, 2);
    EXPECT_EQ(f.c, 3);
    twexpectlines({{f.A, 450.667, 1, 3.76529, 0.05821298},
                   {f.B, 2034.259, 2, 8.49805, 0.00069262},
                   {f.AB, 1002.778, 2, 4.18907, 0.02104419}},
                  1e-3, 1e-5, 1e-7);
    EXPECT_NEAR(f.within.ss, 5745.111, 1e-3);
    EXPECT_EQ(f.within.df, 48);
    EXPECT_NEAR(f.total.ss, 450.667 + 2034.259 + 1002.778 + 5745.111, 2e-3);
    EXPECT_EQ(f.total.df, 53);
    EXPECT_TRUE(f.balanced);

    // Random: F against the interaction (R: MS_A / MS_AB 0.8988366, pf 0.4431625; MS_B / MS_AB
    // 2.028624, 0.3301829) and the components from the same table.
    const Ttwowayanova r = w.anova(Ttwowaymodel::random);
    EXPECT_NEAR(r.A.F, 0.8988365651, 1e-8);
    EXPECT_NEAR(r.A.p, 0.4431624675, 1e-8);
    EXPECT_NEAR(r.B.F, 2.028624192, 1e-8);
    EXPECT_NEAR(r.B.p, 0.3301829268, 1e-8);
    EXPECT_NEAR(r.AB.F, 4.18907, 1e-5);
    EXPECT_NEAR(r.varA, -1.878600823, 1e-8);
    EXPECT_NEAR(r.varB, 28.65226337, 1e-7);
    EXPECT_NEAR(r.varAB, 42.41100823, 1e-7);
    EXPECT_NEAR(r.varerror, 119.6898148, 1e-6);

    // Nested: R aov(breaks ~ wool / tension) gives wool:tension 3037.037 on 4 df, F 6.34356,
    // p 0.00035092; F_A = MS_A / MS_B(A) = 0.5935610, p 0.4840252 (pf(., 1, 4)). The tension
    // groups are numbered in one block per wool, as the model asks.
    TarrayI blocks = w.tension;
    for (int i = 28; i <= 54; ++i)
        blocks[i] += 3;
    const Ttwowayanova n = twowayanova(w.x, w.wool, blocks, 54, Ttwowaymodel::nested);
    ASSERT_TRUE(n.refusal.empty());
    EXPECT_EQ(n.c, 3);
    EXPECT_NEAR(n.B.ss, 3037.037, 1e-3);
    EXPECT_EQ(n.B.df, 4);
    EXPECT_NEAR(n.B.F, 6.34356, 1e-5);
    EXPECT_NEAR(n.B.p, 0.00035092, 1e-8);
    EXPECT_NEAR(n.A.F, 0.5935609756, 1e-8);
    EXPECT_NEAR(n.A.p, 0.4840252274, 1e-8);
    EXPECT_NEAR(n.within.ss, 5745.111, 1e-3);
    EXPECT_EQ(n.within.df, 48);
}

TEST(TwowayAnova, TukeyLevelsAndCellsMatchR) {
    const TwWarpbreaks w;
    const Ttwowayanova f = w.anova(Ttwowaymodel::fixed);
    // R TukeyHSD(aov(breaks ~ wool * tension)): tension M-L 0.0228554, H-L 0.00055954, H-M 0.404944;
    // wool B-A 0.058213.
    const auto tension = tukeylevels(f.meanB, f.nB, 3, f.within.ms, f.within.df);
    ASSERT_EQ(tension.size(), 3u);
    const double tensionp[3] = {0.0228553984, 0.0005595392, 0.4049441962}; // (1,2), (1,3), (2,3)
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(tension[i].p, tensionp[i], 2e-6) << i;
    EXPECT_NEAR(tension[0].Q, 10.0 / std::sqrt(119.6898148 / 18), 1e-8);
    const auto wool = tukeylevels(f.meanA, f.nA, 2, f.within.ms, f.within.df);
    ASSERT_EQ(wool.size(), 1u);
    EXPECT_NEAR(wool[0].p, 0.058212976, 2e-6);

    // Cells share a level: 2 x 3 gives 2 x 3 pairs within wool and 3 within tension, k' = 5.
    // R: Q by hand, ptukey(Q, 5, 48, lower.tail = FALSE).
    const auto cells = tukeycells(f);
    ASSERT_EQ(cells.size(), 9u);
    EXPECT_EQ(cellmeancount(2, 3), 5);
    const Ttukeycell& c0 = cells[0]; // A-L vs A-M
    EXPECT_EQ(std::vector<int>({c0.a, c0.b, c0.a2, c0.b2}), std::vector<int>({1, 1, 1, 2}));
    EXPECT_NEAR(c0.Q, 5.636660479, 1e-8);
    EXPECT_NEAR(c0.p, 0.002038268273, 2e-6);
    const Ttukeycell& c2 = cells[2]; // A-L vs B-L
    EXPECT_EQ(std::vector<int>({c2.a, c2.b, c2.a2, c2.b2}), std::vector<int>({1, 1, 2, 1}));
    EXPECT_NEAR(c2.Q, 4.478859949, 1e-8);
    EXPECT_NEAR(c2.p, 0.02146476997, 2e-6);
    EXPECT_EQ(std::vector<int>({cells[8].a, cells[8].b, cells[8].a2, cells[8].b2}), std::vector<int>({2, 2, 2, 3}));
}

TEST(TwowayAnova, CellMeanCountTable) {
    const struct {
        int r, c, k;
    } cases[] = {{2, 2, 3},  {3, 2, 5},  {2, 7, 10}, {4, 6, 14}, {6, 5, 17}, {7, 7, 25},
                 {3, 8, 24}, {8, 8, 64}, {1, 4, 4},  {5, 5, 15}, {7, 6, 22}};
    for (const auto& e : cases)
        EXPECT_EQ(cellmeancount(e.r, e.c), e.k) << e.r << " x " << e.c;
}

TEST(TwowayAnova, SmallDesignsAndRefusals) {
    // 2 x 2 with two values per cell.
    const TarrayD x = twfrom1<double>({1, 2, 4, 6, 3, 5, 9, 8});
    const TarrayI a = twfrom1<int32_t>({1, 1, 1, 1, 2, 2, 2, 2}), b = twfrom1<int32_t>({1, 1, 2, 2, 1, 1, 2, 2});
    const Ttwowayanova t = twowayanova(x, a, b, 8, Ttwowaymodel::fixed);
    EXPECT_EQ(t.within.df, 4);
    EXPECT_EQ(t.A.df, 1);
    EXPECT_EQ(t.B.df, 1);
    EXPECT_EQ(t.AB.df, 1);
    EXPECT_EQ(tukeycells(t).size(), 4u);

    // One value per cell.
    const TarrayD one = twfrom1<double>({1, 2, 4, 7});
    const TarrayI a1 = twfrom1<int32_t>({1, 1, 2, 2}), b1 = twfrom1<int32_t>({1, 2, 1, 2});
    EXPECT_EQ(twowayanova(one, a1, b1, 4, Ttwowaymodel::fixed).refusal,
              "Need more than one value for each level combination (use 2-way ANOVA without replication)");
    // Equal values within every cell.
    const TarrayD flat = twfrom1<double>({1, 1, 4, 4, 3, 3, 9, 9});
    EXPECT_EQ(twowayanova(flat, a, b, 8, Ttwowaymodel::random).refusal, "Zero variance - ANOVA failed");

    // A factor with one level has no F and no p.
    const Ttwowayanova single = twowayanova(x, TarrayI(9, 1), b, 8, Ttwowaymodel::fixed);
    EXPECT_TRUE(std::isnan(single.A.F) && std::isnan(single.A.p));
    EXPECT_NEAR(single.B.p, fprob(single.B.F, 1, 6), 1e-15);

    // Group columns holding a level per row: no table of 4 million cells for 2000 values.
    TarrayD many(2001, 1.0);
    TarrayI level(2001, 0);
    for (int i = 1; i <= 2000; ++i)
        level[i] = i;
    EXPECT_EQ(twowayanova(many, level, level, 2000, Ttwowaymodel::fixed).refusal,
              "Too many level combinations for the number of values");

    // Unbalanced random model: no components.
    const TarrayD ux = twfrom1<double>({1, 2, 3, 4, 6, 3, 5, 9, 8});
    const TarrayI ua = twfrom1<int32_t>({1, 1, 1, 1, 1, 2, 2, 2, 2}),
                  ub = twfrom1<int32_t>({1, 1, 1, 2, 2, 1, 1, 2, 2});
    const Ttwowayanova u = twowayanova(ux, ua, ub, 9, Ttwowaymodel::random);
    EXPECT_TRUE(u.refusal.empty());
    EXPECT_FALSE(u.balanced);
    EXPECT_EQ(u.varA, 0);
}

TEST(TwowayAnova, MissingLevelsAndEmptyCells) {
    // A present value without a level takes no part (it would otherwise make 2147483647 a level
    // count); a missing value neither.
    const TarrayD x = twfrom1<double>({1, 2, 4, 6, 3, 5, 9, 8, 100, 200, MISSING});
    const TarrayI a = twfrom1<int32_t>({1, 1, 1, 1, 2, 2, 2, 2, MISSINGINT, 1, 2});
    const TarrayI b = twfrom1<int32_t>({1, 1, 2, 2, 1, 1, 2, 2, 1, MISSINGINT, 2});
    const Ttwowayanova t = twowayanova(x, a, b, 11, Ttwowaymodel::fixed);
    EXPECT_EQ(t.M, 8);
    EXPECT_EQ(t.r, 2);
    EXPECT_EQ(t.c, 2);
    const Ttwowayanova ref = twowayanova(x, a, b, 8, Ttwowaymodel::fixed);
    EXPECT_EQ(t.A.F, ref.A.F);
    EXPECT_EQ(t.within.ss, ref.within.ss);

    // Cell (2, 2) empty: the fixed model fails, the cell has no mean.
    const TarrayD e = twfrom1<double>({1, 2, 4, 6, 3, 5});
    const TarrayI ea = twfrom1<int32_t>({1, 1, 1, 1, 2, 2}), eb = twfrom1<int32_t>({1, 1, 2, 2, 1, 1});
    const Ttwowayanova f = twowayanova(e, ea, eb, 6, Ttwowaymodel::fixed);
    EXPECT_TRUE(f.failed);
    EXPECT_EQ(f.meang[2][2], MISSING);
    EXPECT_EQ(f.meang[2][1], 4);

    // Nested with B groups 1, 2 under A1 and 3 alone under A2 (relabelled 1 there): the empty
    // cell adds nothing and nothing becomes NaN.
    const TarrayD nx = twfrom1<double>({1, 2, 4, 6, 3, 5, 8});
    const TarrayI na = twfrom1<int32_t>({1, 1, 1, 1, 2, 2, 2}), nb = twfrom1<int32_t>({1, 1, 2, 2, 3, 3, 3});
    const Ttwowayanova n = twowayanova(nx, na, nb, 7, Ttwowaymodel::nested);
    ASSERT_TRUE(n.refusal.empty());
    EXPECT_EQ(n.c, 2);
    EXPECT_EQ(n.meang[2][1], MISSING);
    EXPECT_NEAR(n.meang[2][2], 16.0 / 3, 1e-12);
    EXPECT_EQ(n.within.df, 3);
    // B(A): 2 (1.5 - 3.25)^2 + 2 (5 - 3.25)^2 = 12.25 under A1, 0 under A2.
    EXPECT_NEAR(n.B.ss, 12.25, 1e-12);
    for (double v : {n.A.ss, n.A.F, n.A.p, n.B.F, n.B.p, n.AB.ss, n.within.ms, n.total.ss})
        EXPECT_TRUE(std::isfinite(v));
}

TEST(TwowayRepeatedMeasures, MatchesR) {
    // R aov(y ~ A * B + Error(S / (A * B))), 2 x 2 levels, 3 subjects.
    const TarrayD x = twfrom1<double>({10, 12, 9, 14, 15, 13, 11, 13, 12, 18, 17, 19});
    const TarrayI a = twfrom1<int32_t>({1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2});
    const TarrayI b = twfrom1<int32_t>({1, 1, 1, 2, 2, 2, 1, 1, 1, 2, 2, 2});
    const TarrayI s = twfrom1<int32_t>({1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3});
    const Ttwowayrepmeas t = twowayrepmeas(x, a, b, s, 12, 2, 2, 3);
    ASSERT_TRUE(t.refusal.empty());
    twexpectlines({{t.A, 24.083333, 1, 10.32143, 0.084751},
                   {t.B, 70.08333, 1, 52.5625, 0.018499},
                   {t.AB, 4.083333, 1, 12.25, 0.072827},
                   {t.AxS, 4.666667, 2, 0, 0},
                   {t.BxS, 2.66667, 2, 0, 0},
                   {t.AxBxS, 0.666667, 2, 0, 0}},
                  1e-5, 1e-5, 1e-6);
    EXPECT_EQ(t.total.df, 11);
    EXPECT_NEAR(t.meang[2][2], 18, 1e-12);

    // 3 x 2 levels, 4 subjects, rows in another order (R, same formula): A 3.03583 F 0.05421
    // p 0.94769; B 25.01042 F 1.76276 p 0.27627; A:B 19.77583 F 1.03857 p 0.4099.
    const double y[24] = {17.5, 20.7, 16.7, 26.4, 21.3, 16.7, 21.9, 23.0, 22.3, 18.8, 26.0, 21.6,
                          17.5, 11.1, 24.5, 19.8, 19.9, 23.8, 23.3, 22.4, 23.7, 23.1, 20.3, 12.0};
    TarrayD x2(25, 0.0);
    TarrayI a2(25, 0), b2(25, 0), s2(25, 0);
    for (int i = 0; i < 24; ++i) {
        const int row = 24 - i; // reversed
        x2[row] = y[i];
        a2[row] = i / 8 + 1;
        b2[row] = i % 8 / 4 + 1;
        s2[row] = i % 4 + 1;
    }
    const Ttwowayrepmeas u = twowayrepmeas(x2, a2, b2, s2, 24, 3, 2, 4);
    ASSERT_TRUE(u.refusal.empty());
    EXPECT_NEAR(u.A.F, 0.05421, 1e-5);
    EXPECT_NEAR(u.A.p, 0.94769, 1e-5);
    EXPECT_NEAR(u.B.F, 1.76276, 1e-5);
    EXPECT_NEAR(u.AB.ss, 19.77583, 1e-5);
    EXPECT_NEAR(u.AB.p, 0.4099, 1e-4);
    EXPECT_NEAR(u.AxBxS.ss, 57.12417, 1e-5);
}

TEST(TwowayRepeatedMeasures, RefusesIncompleteDesignsAndMissingValues) {
    const std::string design = "Each subject must have exactly one entry for each combination of levels";
    TarrayD x = twfrom1<double>({10, 12, 9, 14, 15, 13, 11, 13, 12, 18, 17, 19});
    const TarrayI a = twfrom1<int32_t>({1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2});
    const TarrayI b = twfrom1<int32_t>({1, 1, 1, 2, 2, 2, 1, 1, 1, 2, 2, 2});
    TarrayI s = twfrom1<int32_t>({1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3});
    EXPECT_EQ(twowayrepmeas(x, a, b, s, 10, 2, 2, 3).refusal, design); // 10 rows
    s[2] = 1; // subject 1 twice in cell (1, 1), subject 2 missing there: 12 rows all the same
    EXPECT_EQ(twowayrepmeas(x, a, b, s, 12, 2, 2, 3).refusal, design);
    s[2] = 2;
    x[5] = MISSING;
    EXPECT_EQ(twowayrepmeas(x, a, b, s, 12, 2, 2, 3).refusal, "Missing values not supported");
}

TEST(TwowayNorep, MatchesRAndRefuses) {
    // R summary(aov(y ~ rows + cols)) on a 4 x 3 table.
    const TarrayDD x = twmatrix({{5, 7, 6}, {8, 9, 11}, {4, 6, 5}, {9, 12, 10}});
    const Ttwowaynorep t = twowaynorep(x, 4, 3);
    ASSERT_TRUE(t.refusal.empty());
    EXPECT_NEAR(t.rows.ss, 59.33333, 1e-5);
    EXPECT_NEAR(t.rows.F, 25.42857, 1e-5);
    EXPECT_NEAR(t.rows.p, 0.00082453, 1e-8);
    EXPECT_NEAR(t.columns.ss, 8.66667, 1e-5);
    EXPECT_NEAR(t.columns.F, 5.57143, 1e-5);
    EXPECT_NEAR(t.columns.p, 0.042875, 1e-7);
    EXPECT_NEAR(t.error.ms, 0.777778, 1e-6);
    EXPECT_EQ(t.error.df, 6);
    EXPECT_EQ(t.total.df, 11);

    const Ttwowaynorep small = twowaynorep(twmatrix({{1, 2}, {4, 3}}), 2, 2);
    EXPECT_EQ(small.rows.df, 1);
    EXPECT_EQ(small.columns.df, 1);
    EXPECT_EQ(small.error.df, 1);
    EXPECT_EQ(small.total.df, 3);
    // Exactly additive: row effect + column effect.
    EXPECT_EQ(twowaynorep(twmatrix({{1, 3, 4}, {2, 4, 5}}), 2, 3).refusal,
              "Zero error sum-of-squares, can not continue");
    EXPECT_EQ(twowaynorep(twmatrix({{1, 3, 4}}), 1, 3).refusal, "At least 2 rows and 2 columns required");
    EXPECT_EQ(twowaynorep(twmatrix({{1, 3}, {MISSING, 5}}), 2, 2).refusal, "Missing values not supported");
}

TEST(Intraclass, ShroutFleissMatchesPsych) {
    // Six cases by four raters; R psych::ICC(lmer = FALSE).
    const TarrayDD x = twmatrix({{9, 2, 5, 8}, {6, 1, 3, 2}, {8, 4, 6, 8}, {7, 1, 2, 6}, {10, 5, 6, 9}, {6, 2, 4, 7}});
    const Tintraclass t = intraclass(x, 6, 4);
    ASSERT_TRUE(t.refusal.empty());
    const double icc[6] = {0.1657417684, 0.4427971337, 0.2897637795, 0.6200505476, 0.7148407148, 0.9093155424};
    const double lower[6] = {-0.13293232487, -0.88444215524, 0.01878651337,
                             0.07113681530,  0.34246476503,  0.67567471382};
    const double upper[6] = {0.7225600623, 0.9124154203, 0.7610843696, 0.9272320402, 0.9458582600, 0.9858916782};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(t.icc[i], icc[i], 1e-9) << i;
        EXPECT_NEAR(t.lower[i], lower[i], 1e-6) << i;
        EXPECT_NEAR(t.upper[i], upper[i], 1e-6) << i;
    }
    EXPECT_NEAR(t.cases.F, 11.027247956, 1e-8);
    EXPECT_EQ(t.within.df, 18);
    EXPECT_EQ(t.residual.df, 15);

    const Tintraclass two = intraclass(twmatrix({{1, 2}, {4, 3}}), 2, 2);
    EXPECT_EQ(std::vector<int>({two.raters.df, two.cases.df, two.within.df, two.residual.df, two.total.df}),
              std::vector<int>({1, 1, 2, 1, 3}));
    EXPECT_EQ(intraclass(twmatrix({{1, 1}, {4, 4}, {2, 2}}), 3, 2).refusal,
              "Zero error sum-of-squares, can not continue");
    EXPECT_EQ(intraclass(twmatrix({{1, 2}, {MISSING, 4}}), 2, 2).refusal, "Missing values not supported");
}

class AncovaCompute : public NumlibTest {};

TEST_F(AncovaCompute, ThreeGroupsMatchR) {
    // Groups of 5, 6 and 4 pairs, the second with a missing y and the third with a missing x.
    const TarrayDD arr = twmatrix({{1, 2.1, 1.5, 4.0, 2, 1.0},
                                   {2, 3.9, 2.5, 5.1, 3, 2.5},
                                   {3, 6.2, 3.5, 7.9, MISSING, 9.9},
                                   {4, 7.8, 4.5, 9.2, 4, 2.9},
                                   {5, 10.1, 5.5, 11.8, 5, 4.8},
                                   {MISSING, MISSING, 6, 12.1, MISSING, MISSING},
                                   {MISSING, MISSING, 7, MISSING, MISSING, MISSING}});
    const Tancova t = ancova(arr, twfrom1<int32_t>({5, 7, 5}), 3);
    ASSERT_TRUE(t.refusal.empty());
    // R anova(lm(y ~ x + g)): g 60.280686 on 2 df, residuals 3.739724 on 11, F 88.65461, p 1.6439e-07.
    EXPECT_NEAR(t.means.ss, 60.280686, 1e-6);
    EXPECT_EQ(t.means.df, 2);
    EXPECT_NEAR(t.error.ss, 3.739724, 1e-6);
    EXPECT_EQ(t.error.df, 11);
    EXPECT_NEAR(t.means.F, 88.65461, 1e-4);
    EXPECT_NEAR(t.means.p, 1.6439e-07, 1e-11);
    EXPECT_NEAR(t.total.ss, 60.280686 + 3.739724, 1e-6);
    EXPECT_EQ(t.total.df, 13);
    // R anova(lm(y ~ x + g), lm(y ~ x * g)): F 8.69931, p 0.0078882 on 2 and 9 df.
    EXPECT_NEAR(t.Fslopes, 8.69931, 1e-5);
    EXPECT_NEAR(t.pslopes, 0.0078882, 1e-7);
    EXPECT_EQ(t.df2, 9);
    // Slopes of lm(y ~ x) per group, the common slope of lm(y ~ x + g) and the adjusted means.
    EXPECT_NEAR(t.slopes[1], 1.99, 1e-12);
    EXPECT_NEAR(t.slopes[2], 1.9117808219, 1e-9);
    EXPECT_NEAR(t.slopes[3], 1.18, 1e-12);
    EXPECT_NEAR(t.bwg, 1.816551724, 1e-9);
    EXPECT_NEAR(t.adjmean[1], 6.928275862, 1e-9);
    EXPECT_NEAR(t.adjmean[2], 7.593103448, 1e-9);
    EXPECT_NEAR(t.adjmean[3], 2.8, 1e-9);
    EXPECT_NEAR(t.meany[2], 8.35, 1e-12);
    EXPECT_EQ(t.xmin[2], 1.5);
    EXPECT_EQ(t.xmax[2], 6);
    EXPECT_TRUE(messages.empty());
}

TEST_F(AncovaCompute, DegenerateGroups) {
    // The first group on a straight line: its residual is zero after it.
    const TarrayDD line = twmatrix({{1, 3, 1, 2}, {2, 5, 2, 5}, {3, 7, 3, 3}});
    EXPECT_EQ(ancova(line, twfrom1<int32_t>({3, 3}), 2).refusal, "Group contains all equal y values");
    const TarrayDD flat = twmatrix({{1, 3, 1, 2}, {2, 3, 2, 5}, {3, 3, 3, 3}});
    EXPECT_EQ(ancova(flat, twfrom1<int32_t>({3, 3}), 2).refusal, "Group contains all equal y values");
    const TarrayDD samex = twmatrix({{1, 3, 2, 2}, {2, 5, 2, 5}, {3, 6, 2, 3}});
    EXPECT_EQ(ancova(samex, twfrom1<int32_t>({3, 3}), 2).refusal, "Group contains all equal x values");
    // Two groups of three pairs: df 1, 3, 4 and 1, 2 for the slopes.
    const TarrayDD two = twmatrix({{1, 3, 1, 2}, {2, 5.5, 2, 5}, {3, 7, 3, 3}});
    const Tancova t = ancova(two, twfrom1<int32_t>({3, 3}), 2);
    ASSERT_TRUE(t.refusal.empty());
    EXPECT_EQ(std::vector<int>({t.means.df, t.error.df, t.total.df, t.df1, t.df2}), std::vector<int>({1, 3, 4, 1, 2}));
}

} // namespace
