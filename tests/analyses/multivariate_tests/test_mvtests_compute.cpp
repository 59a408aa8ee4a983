// The compute modules of MANOVA, Box's M, multivariate normality and paired Hotelling against R,
// statsmodels and the published formulas evaluated in NumPy on the same data.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <string>

#include "analyses/multivariate_tests/boxm.h"
#include "analyses/multivariate_tests/manova.h"
#include "analyses/multivariate_tests/multinorm.h"
#include "analyses/multivariate_tests/pairhotel.h"
#include "numlib/random.h"
#include "tests/analyses/multivariate_tests/mvdata.h"
#include "tests/support/numlibtesting.h"
#include "tests/support/shiftscale.h"

namespace {

using MvComputeTest = NumlibTest;

// Relative agreement for p values from betai and gammq (3e-7 relative accuracy).
void expectp(double got, double want) { EXPECT_NEAR(got, want, 2e-6 * want + 1e-12); }

// ---- MANOVA ---------------------------------------------------------------------------------

TEST_F(MvComputeTest, ManovaMatchesRWithAndWithoutConstraints) {
    const Tgroupeddata d = grouped(manovadata);
    Tmanovasetup s;
    ASSERT_EQ(manovasetup(d.x, d.n, d.p, d.group, 3, s), "");
    EXPECT_FALSE(s.failed);
    EXPECT_FALSE(s.singular);
    // R 4.2 summary(manova(Y ~ g), test = "Wilks" / "Pillai").
    const Tmanovaresult r0 = manovatests(s, 0);
    EXPECT_NEAR(r0.lambda, 0.083718256328, 1e-11);
    EXPECT_NEAR(r0.F, 10.6432245867, 1e-9);
    EXPECT_EQ(r0.df1, 6);
    EXPECT_NEAR(r0.df2, 26, 1e-12);
    expectp(r0.pW, 5.59813184543e-06);
    EXPECT_NEAR(r0.pillai, 1.34341064346, 1e-10);
    EXPECT_NEAR(r0.Fp, 9.54820483605, 1e-9);
    EXPECT_EQ(r0.df1p, 6);
    EXPECT_EQ(r0.df2p, 28);
    expectp(r0.pV, 9.76025025893e-06);
    EXPECT_TRUE(r0.wilksvalid);
    EXPECT_FALSE(r0.toofewcases);

    // Pairwise D² and p on the pooled covariance, by their formulas in R (solve, pf).
    struct Pair {
        int i, j;
        double D2, p0, p1, p2;
    };
    const Pair pairs[] = {{2, 1, 6.48171779313, 0.0445589272506, 0.0129537420073, 0.00229154215215},
                          {3, 1, 20.2036283863, 0.000399092446485, 6.23881135695e-05, 5.94749307725e-06},
                          {3, 2, 15.2732680109, 0.00256750234304, 0.000483648615648, 5.53850180401e-05}};
    const Tmanovaresult r1 = manovatests(s, 1), r2 = manovatests(s, 2);
    for (const Pair& q : pairs) {
        EXPECT_NEAR(r0.d2arr[q.i][q.j], q.D2, 1e-9);
        EXPECT_EQ(r0.d2arr[q.j][q.i], r0.d2arr[q.i][q.j]);
        expectp(r0.hotparr[q.i][q.j], q.p0);
        expectp(r1.hotparr[q.j][q.i], q.p1);
        expectp(r2.hotparr[q.i][q.j], q.p2);
        // Holm at 0.05: all three significant.
        EXPECT_TRUE(r0.seqbonfsig[q.i][q.j] && r0.seqbonfsig[q.j][q.i]);
    }
    EXPECT_EQ(r0.hotparr[2][2], 0);

    // Constraints reduce the dimension of the tests, not lambda or V (R: Rao's and Pillai's forms).
    EXPECT_EQ(r1.lambda, r0.lambda);
    EXPECT_EQ(r2.pillai, r0.pillai);
    EXPECT_NEAR(r1.F, 17.1929012554, 1e-8);
    EXPECT_NEAR(r1.df2, 28, 1e-12);
    expectp(r1.pW, 3.15590993087e-07);
    EXPECT_NEAR(r1.Fp, 15.3453292008, 1e-8);
    EXPECT_EQ(r1.df2p, 30);
    expectp(r1.pV, 6.14220225693e-07);
    // At the most constraints (p = 1): s = 1 and V/s' >= 1, so Pillai's F is "Big" with p = 0.
    EXPECT_EQ(r2.df1, 2);
    EXPECT_NEAR(r2.F, 82.0861945645, 1e-8);
    expectp(r2.pW, 8.33971688455e-09);
    EXPECT_TRUE(r2.pillaibig);
    EXPECT_EQ(r2.pV, 0);
    EXPECT_TRUE(messages.empty());
}

TEST_F(MvComputeTest, ManovaRefusals) {
    const struct {
        Tgrouprows rows;
        int G;
        std::string refusal;
    } cases[] = {
        {{{1, 1, 2}, {1, 2, 3}, {2, 3, 1}}, 2, "Must have at least 4 rows and 2 columns"},
        {{{1, 1}, {1, 2}, {2, 3}, {2, 5}}, 2, "Must have at least 4 rows and 2 columns"},
        {{{1, 1, 2, 3, 4}, {1, 2, 3, 1, 0}, {2, 3, 1, 2, 2}, {2, 5, 1, 1, 7}}, 2, "Need more cases than variables"},
        {{{1, 1, 2}, {1, 2, 3}, {1, 3, 1}, {1, 5, 1}}, 1, "Must have at least two groups"},
        {{{1, 1, 2}, {1, 2, 3}, {MISSINGINT, 3, 1}, {2, 5, 1}, {2, 5, 2}},
         2,
         "Group column can not contain unknown values"},
        {{{1, 1, 2}, {1, 2, MISSING}, {2, 3, 1}, {2, 5, 1}}, 2, "Missing values not supported"},
        {{{1, 1, 2}, {1, 2, 3}, {2, 3, 1}, {2, 5, 1}, {3, 4, 4}}, 3, "Each group must have more than one row"},
    };
    for (const auto& c : cases) {
        const Tgroupeddata d = grouped(c.rows);
        Tmanovasetup s;
        EXPECT_EQ(manovasetup(d.x, d.n, d.p, d.group, c.G, s), c.refusal);
        EXPECT_EQ(s.G, 0); // nothing computed
    }
    // Groups of two rows are accepted.
    const Tgroupeddata d = grouped({{1, 1, 2}, {1, 2, 3}, {2, 3, 1}, {2, 5, 1}, {3, 4, 4}, {3, 2, 5}});
    Tmanovasetup s;
    EXPECT_EQ(manovasetup(d.x, d.n, d.p, d.group, 3, s), "");
}

TEST_F(MvComputeTest, ManovaFailedPairsAndSingularPooledCovariance) {
    // Three variables; groups of 2, 2 and 8 rows: the pair (2, 1) has n_i + n_j = 4 <= P + 1.
    Tgrouprows rows = {{1, 1, 2, 0}, {1, 2, 3, 1}, {2, 3, 1, 1}, {2, 5, 1, 2}};
    for (int k = 0; k < 8; ++k)
        rows.push_back({3, 1.0 + k % 3, 2.0 + (k * k) % 5, 1.0 + (k * 3) % 4});
    Tgroupeddata d = grouped(rows);
    Tmanovasetup s;
    ASSERT_EQ(manovasetup(d.x, d.n, d.p, d.group, 3, s), "");
    Tmanovaresult r = manovatests(s, 0);
    EXPECT_EQ(r.hotparr[2][1], -1);
    EXPECT_EQ(r.d2arr[1][2], -1);
    EXPECT_FALSE(r.seqbonfsig[2][1]);
    EXPECT_GE(r.hotparr[3][1], 0);
    EXPECT_GE(r.hotparr[3][2], 0);

    // A third column equal to the first: the pooled covariance is singular, every pair fails.
    for (int k = 1; k <= d.n; ++k)
        d.x[k][3] = d.x[k][1];
    ASSERT_EQ(manovasetup(d.x, d.n, d.p, d.group, 3, s), "");
    EXPECT_TRUE(s.singular);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().rfind("Error in Gauss", 0), 0u);
    r = manovatests(s, 0);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            if (i != j) {
                EXPECT_EQ(r.hotparr[i][j], -1);
                EXPECT_EQ(r.d2arr[i][j], -1);
                EXPECT_FALSE(r.seqbonfsig[i][j]);
            }
}

// The rows with one more variable, the sum of variables a and b typed as a decimal (one digit):
// the covariance matrices are singular within rounding, though no row of them is zero.
Tgroupeddata withsum(const Tgrouprows& rows, int a, int b) {
    Tgrouprows out = rows;
    for (auto& r : out)
        r.push_back(std::round((r[static_cast<size_t>(a)] + r[static_cast<size_t>(b)]) * 10) / 10);
    return grouped(out);
}

TEST_F(MvComputeTest, MatricesSingularWithinRoundingGiveNoTest) {
    // R 4.2 summary(manova(cbind(a, b, c, s) ~ g)): "residuals have rank 3 < 4". The eigenvalues
    // of W^-1 B, lambda, V and every pairwise D² would be rounding noise.
    const Tgroupeddata d = withsum(manovadata, 1, 2);
    Tmanovasetup s;
    ASSERT_EQ(manovasetup(d.x, d.n, d.p, d.group, 3, s), "");
    EXPECT_TRUE(s.singular);
    for (int c = 0; c <= 1; ++c) {
        const Tmanovaresult r = manovatests(s, c);
        EXPECT_TRUE(r.singular);
        EXPECT_FALSE(r.wilksvalid);
        EXPECT_FALSE(r.pillaivalid);
        EXPECT_FALSE(r.pillaibig);
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 3; ++j)
                if (i != j)
                    EXPECT_EQ(r.hotparr[i][j], -1) << i << j;
    }

    // Box's M: the group matrices are singular the same way.
    setseed(-2);
    const Tboxmresult b = boxm(d.x, d.n, d.p, d.group, 3, 99);
    EXPECT_EQ(b.error, "Singular covariance matrix");
    EXPECT_FALSE(b.montecarlo);

    // Paired Hotelling with the sum of variables 1 and 3: R 4.2 solve(cov(D)) refuses the
    // covariance of the differences ("system is computationally singular").
    const Tgroupeddata p = withsum(pairdata, 1, 3);
    const Tpairhotelresult h = pairhotel(p.x, p.n, p.p, p.group);
    EXPECT_TRUE(h.singular);
    EXPECT_EQ(h.err, 0);
    EXPECT_FALSE(h.exact);
    // The inversion routine itself took the matrices for regular: no message came from it.
    EXPECT_TRUE(messages.empty());
}

TEST_F(MvComputeTest, ManovaEqualPValuesInTheSequentialScan) {
    // Group 3 mirrors group 2 about group 1 (integers, exact means): p(2,1) = p(3,1) exactly.
    const Tgrouprows base = {{0, 0, 1}, {1, 2, 0}, {0, 1, 3}, {2, 0, 1}, {1, 1, 0}, {2, 2, 1}};
    for (const double shift : {2.0, 5.0}) {
        Tgrouprows rows;
        for (int g = 1; g <= 3; ++g)
            for (const auto& r : base)
                rows.push_back({static_cast<double>(g), r[1] + (g == 2 ? shift : g == 3 ? -shift : 0), r[2]});
        const Tgroupeddata d = grouped(rows);
        Tmanovasetup s;
        ASSERT_EQ(manovasetup(d.x, d.n, d.p, d.group, 3, s), "");
        const Tmanovaresult r = manovatests(s, 0);
        ASSERT_EQ(r.hotparr[2][1], r.hotparr[3][1]);
        ASSERT_LT(r.hotparr[3][2], r.hotparr[2][1]);
        // The tied pairs are marked together or not at all, as Holm's thresholds allow.
        const bool tied = r.hotparr[3][2] < 0.05 / 3 && r.hotparr[2][1] < 0.05 / 2;
        EXPECT_EQ(r.seqbonfsig[2][1], tied) << shift;
        EXPECT_EQ(r.seqbonfsig[3][1], tied) << shift;
        EXPECT_EQ(r.seqbonfsig[3][2], r.hotparr[3][2] < 0.05 / 3) << shift;
    }
}

// ---- Box's M --------------------------------------------------------------------------------

TEST_F(MvComputeTest, BoxMMatchesStatsmodelsAndBoxsSecondForm) {
    setseed(-2);
    // c2 > c1²: statsmodels 0.13 test_cov_oneway (statistic_base, statistic_f, df_f, pvalue_f).
    const Tgroupeddata a = grouped(manovadata);
    ASSERT_EQ(boxmcheck(a.x, a.n, a.p, a.group, 3), "");
    const Tboxmresult ra = boxm(a.x, a.n, a.p, a.group, 3, 99);
    ASSERT_EQ(ra.error, "");
    EXPECT_NEAR(ra.M, 10.0002179949, 1e-9);
    EXPECT_NEAR(ra.F, 0.573577111552, 1e-10);
    EXPECT_EQ(ra.df1, 12);
    EXPECT_NEAR(ra.df2, 869.199676637, 1e-7);
    expectp(ra.p, 0.864462306375);
    // c2 < c1²: Box (1949) second form, df2 = (df1 + 2)/(c1² - c2), b = df2/(1 - c1 + 2/df2),
    // F = df2·M/(df1·(b - M)), evaluated in NumPy with scipy.stats.f.sf.
    const Tgroupeddata b = grouped(boxdata);
    const Tboxmresult rb = boxm(b.x, b.n, b.p, b.group, 2, 99);
    ASSERT_EQ(rb.error, "");
    EXPECT_NEAR(rb.M, 14.60489604, 1e-7);
    EXPECT_NEAR(rb.df2, 58320, 1e-6);
    EXPECT_NEAR(rb.F, 4.28341031496, 1e-9);
    expectp(rb.p, 0.00497496808554);
    EXPECT_TRUE(ra.pvalid && rb.pvalid);
}

TEST_F(MvComputeTest, BoxMMonteCarloIsReproducibleAndBounded) {
    const Tgroupeddata b = grouped(boxdata);
    setseed(-2);
    const Tboxmresult r1 = boxm(b.x, b.n, b.p, b.group, 2, 199);
    // Events run once per determinant: (k + 1) per labelling, the observed one included.
    EXPECT_EQ(keepalives, (199 + 1) * 3);
    setseed(-2);
    const Tboxmresult r2 = boxm(b.x, b.n, b.p, b.group, 2, 199);
    ASSERT_TRUE(r1.montecarlo);
    EXPECT_EQ(r1.count, r2.count);
    EXPECT_DOUBLE_EQ(r1.pmc, (r1.count + 1) / 200.0);
    // Strongly unequal spreads: few permutations reach M.
    EXPECT_LT(r1.pmc, 0.05);
    EXPECT_GE(r1.pmc, 1 / 200.0);

    // The same data with equal spreads in both groups: p near the middle, never above 1.
    Tgroupeddata e = b;
    for (int k = 11; k <= 20; ++k)
        for (int j = 1; j <= 2; ++j)
            e.x[k][j] = e.x[k - 10][j] + (j == 1 ? 0.3 : -0.1);
    setseed(-2);
    const Tboxmresult r3 = boxm(e.x, e.n, e.p, e.group, 2, 1999);
    ASSERT_TRUE(r3.montecarlo);
    EXPECT_NEAR(r3.M, 0, 1e-9);
    EXPECT_GE(r3.pmc, 0.5);
    EXPECT_LE(r3.pmc, 1.0);
}

TEST_F(MvComputeTest, BoxMRedrawsSingularRelabellings) {
    // Regular observed groups: M, F and p as R 4.2 gives them (det of cov per group and pooled, Box's
    // first form since c2 > c1², pf). Some relabellings give a singular group: each is drawn again,
    // so the Monte Carlo p is given, from 1999 relabellings that have an M*.
    const Tgroupeddata d = grouped(nearsingulardata);
    setseed(-2);
    const Tboxmresult r = boxm(d.x, d.n, d.p, d.group, 3, 1999);
    ASSERT_EQ(r.error, "");
    EXPECT_NEAR(r.M, 27.76815145, 1e-6);
    EXPECT_NEAR(r.F, 1.082973682, 1e-7);
    EXPECT_NEAR(r.df2, 2616.787527, 1e-5);
    expectp(r.p, 0.360113339);
    ASSERT_TRUE(r.montecarlo) << r.mcerror;
    EXPECT_GT(r.redrawn, 0);
    EXPECT_DOUBLE_EQ(r.pmc, (r.count + 1) / 2000.0);
    EXPECT_GT(r.pmc, 0.05);
    // Each relabelling, the redrawn ones too, draws N - 1 numbers: the sequence goes on from there.
    setseed(-2);
    for (long long u = 0; u < (1999 + r.redrawn) * (d.n - 1); ++u)
        ran1();
    const double next = ran1();
    setseed(-2);
    boxm(d.x, d.n, d.p, d.group, 3, 1999);
    EXPECT_EQ(ran1(), next);

    // Six groups of 3 rows in 2 columns: two rows of each group on the line y = x and one on
    // y = x + 5. A group of three rows on one line is singular, so only the relabellings with one
    // row off y = x in every group (3^6 of C(18, 6), 4 %) have an M*: after ten relabellings per
    // replicate in all the test gives up.
    Tgrouprows lines;
    for (int g = 1; g <= 6; ++g) {
        lines.push_back({static_cast<double>(g), static_cast<double>(g), static_cast<double>(g)});
        lines.push_back({static_cast<double>(g), g + 7.0, g + 7.0});
        lines.push_back({static_cast<double>(g), g + 3.0, g + 8.0 + g % 3});
    }
    const Tgroupeddata l = grouped(lines);
    setseed(-2);
    const Tboxmresult rl = boxm(l.x, l.n, l.p, l.group, 6, 99);
    ASSERT_EQ(rl.error, "");
    EXPECT_FALSE(rl.montecarlo);
    EXPECT_EQ(rl.mcerror, "Singular covariance matrix");
    EXPECT_GT(rl.redrawn, 9 * 99);
    EXPECT_LE(rl.redrawn, 10 * 99);
}

TEST_F(MvComputeTest, BoxMRefusalsAndStops) {
    const struct {
        Tgrouprows rows;
        int k;
        std::string refusal;
    } cases[] = {
        {{{1, 1, 2}, {1, 2, 3}, {2, 3, 1}}, 2, "At least 4 rows and 2 columns required"},
        {{{1, 1}, {1, 2}, {2, 3}, {2, 5}}, 2, "At least 4 rows and 2 columns required"},
        {{{1, 1, 2}, {1, 2, 3}, {1, 3, 1}, {1, 5, 1}}, 1, "At least two groups required"},
        {{{1, 1, 2}, {1, 2, 3}, {MISSINGINT, 3, 1}, {2, 5, 1}, {2, 5, 2}},
         2,
         "Group column can not contain unknown values"},
        {{{1, 1, 2}, {1, MISSING, 3}, {2, 3, 1}, {2, 5, 1}}, 2, "Missing values not supported"},
        // N = 4 with 2 columns and 2 groups of 2 rows passes.
        {{{1, 1, 2}, {1, 2, 3}, {2, 3, 1}, {2, 5, 4}}, 2, ""},
    };
    for (const auto& c : cases) {
        const Tgroupeddata d = grouped(c.rows);
        EXPECT_EQ(boxmcheck(d.x, d.n, d.p, d.group, c.k), c.refusal);
    }
    // Two rows in two columns give a group matrix of rank 1, whose determinant is 0: the test stops
    // at the first group with "Singular covariance matrix" instead of taking the log of a rounding.
    setseed(-2);
    const Tgroupeddata four = grouped(cases[5].rows);
    const Tboxmresult r4 = boxm(four.x, four.n, four.p, four.group, 2, 1999);
    EXPECT_EQ(r4.error, "Singular covariance matrix");
    EXPECT_FALSE(r4.montecarlo);

    // A group of one row: its covariance matrix is zero, "Singular covariance matrix", no result.
    const Tgroupeddata one = grouped({{1, 1, 2}, {1, 2, 3}, {1, 4, 1}, {2, 3, 1}});
    const Tboxmresult r1 = boxm(one.x, one.n, one.p, one.group, 2, 1999);
    EXPECT_EQ(r1.error, "Singular covariance matrix");
    EXPECT_FALSE(r1.montecarlo);
    EXPECT_EQ(keepalives, 1 + 2); // the first group of the four-row run, then both group determinants
}

TEST_F(MvComputeTest, BoxMDeterminantAndFTail) {
    TarrayDD a = frommatrix({{2, 1, 0}, {1, 3, 1}, {0, 1, 4}});
    bool error = true;
    EXPECT_NEAR(det(a, 3, error), 18, 1e-12);
    EXPECT_FALSE(error);
    TarrayDD z = frommatrix({{1, 2}, {0, 0}});
    EXPECT_EQ(det(z, 2, error), 0);
    EXPECT_TRUE(error);
    // R pf(2.5, 3, 20, lower.tail = FALSE); both branches of the x choice.
    expectp(cumf(2.5, 3, 20), 0.0888437519377);
    expectp(cumf(0.2, 3, 20), 0.89514488787);
    EXPECT_EQ(cumf(0, 3, 20), 0);
    EXPECT_EQ(cumf(-1, 3, 20), 0);
}

// ---- Multivariate normality -------------------------------------------------------------------

struct MvnPeer {
    double b1, A, pA, Ac, pAc, b2, z, pz, Ep, pEp;
};

void expectmvn(const Tmultinormresult& r, const MvnPeer& w, bool omnibus) {
    ASSERT_EQ(r.error, "");
    EXPECT_NEAR(r.b1p, w.b1, 1e-10);
    EXPECT_NEAR(r.A, w.A, 1e-10);
    EXPECT_EQ(r.df, 10);
    expectp(r.pA, w.pA);
    EXPECT_NEAR(r.Ac, w.Ac, 1e-10);
    expectp(r.pAc, w.pAc);
    EXPECT_NEAR(r.b2p, w.b2, 1e-10);
    EXPECT_NEAR(r.z, w.z, 1e-10);
    EXPECT_NEAR(r.pz, w.pz, 1e-6); // erfcc: 1.2e-7 relative
    EXPECT_EQ(r.omnibus, omnibus);
    if (omnibus) {
        EXPECT_NEAR(r.Ep, w.Ep, 1e-9);
        expectp(r.pEp, w.pEp);
    }
}

TEST_F(MvComputeTest, MultinormMatchesTheFormulasInNumPy) {
    // Mardia (1970) with the sample covariance (divisor n - 1) and Doornik & Hansen (2008),
    // evaluated in NumPy 1.24 / SciPy 1.10 (chi2.sf, norm.sf) on the same rows.
    const Tgroupeddata d = grouped(manovadata);
    expectmvn(multinormtests(d.x, d.n, d.p, nullptr, 3),
              {0.7006183286681936, 2.101854986004581, 0.9954982050255436, 2.6623496489391356, 0.988292842814618,
               10.093529309445275, -1.9002679273173255, 0.05739796804189758, 2.376710992491136, 0.8820024683851324},
              true);
    // Within groups: each group centred on its own means first.
    expectmvn(multinormtests(d.x, d.n, d.p, &d.group, 3),
              {0.9262315827301633, 2.7786947481904902, 0.9861630355902473, 3.5196800143746207, 0.966425927189978,
               10.425760720628519, -1.7715952550573562, 0.07646176791561711, 5.2941854916030335, 0.506672470836443},
              true);
    // n = 8: the first n with an omnibus test (omega² = 1.0668).
    expectmvn(multinormtests(d.x, 8, d.p, nullptr, 1),
              {2.352113174026157, 3.1361508987015427, 0.9780358292800266, 5.174648982857545, 0.8792099507741797,
               8.444656583626216, -1.6925823920190732, 0.09053498499963412, 4.360751916130735, 0.627980368285705},
              true);
    double z1, z2, omega2 = 0;
    EXPECT_TRUE(doornikhansen(8, 0.1, 2.5, z1, z2, omega2));
    EXPECT_NEAR(omega2, 1.0667591085246686, 1e-12);
    EXPECT_TRUE(messages.empty());
}

TEST_F(MvComputeTest, MultinormSmallSamplesHaveNoOmnibus) {
    const Tgroupeddata d = grouped(manovadata);
    // n = 4 to 7: omega² <= 1 (exactly 1 at n = 7); the Mardia tests are still computed.
    for (int n = 4; n <= 7; ++n) {
        double z1, z2, omega2 = 0;
        EXPECT_FALSE(doornikhansen(n, 0.1, 2.5, z1, z2, omega2)) << n;
        EXPECT_LE(omega2, 1 + 1e-12) << n;
        const Tmultinormresult r = multinormtests(d.x, n, d.p, nullptr, 1);
        EXPECT_EQ(r.error, "") << n;
        EXPECT_FALSE(r.omnibus) << n;
        EXPECT_EQ(r.messages, std::vector<std::string>{"Omnibus test failed"}) << n;
    }
    // n = 5 against NumPy.
    const Tmultinormresult r5 = multinormtests(d.x, 5, d.p, nullptr, 1);
    EXPECT_NEAR(r5.b1p, 1.8517420345481932, 1e-10);
    EXPECT_NEAR(r5.b2p, 5.90580448075056, 1e-10);
    expectp(r5.pAc, 0.9736940133479547);
}

TEST_F(MvComputeTest, MultinormRefusals) {
    const Tgroupeddata d = grouped(manovadata);
    EXPECT_EQ(multinormcheck(d.x, 3, 3), "At least 4 rows and 2 columns required");
    EXPECT_EQ(multinormcheck(d.x, 18, 1), "At least 4 rows and 2 columns required");
    Tgroupeddata m = d;
    m.x[5][2] = MISSING;
    EXPECT_EQ(multinormcheck(m.x, m.n, m.p), "Missing values not supported");

    const struct {
        int column; // the column changed
        int source; // 0: constant; otherwise a copy of this column
        std::string error;
    } cases[] = {
        {2, 0, "Data contains column with zero variance"},
        // Two identical columns of three: the third eigenvalue of R is 0.
        {3, 1, "Data do not have full rank. Suggest run test on PCA scores, first 2 axes"},
    };
    for (const auto& c : cases) {
        Tgroupeddata e = d;
        for (int k = 1; k <= e.n; ++k)
            e.x[k][c.column] = c.source ? e.x[k][c.source] : 4.25;
        EXPECT_EQ(multinormtests(e.x, e.n, e.p, nullptr, 1).error, c.error);
    }
    // Two identical columns of two: every entry of R is 1, the eigen routine refuses it and the
    // eigenvalues stay 0.
    Tgroupeddata e = d;
    for (int k = 1; k <= e.n; ++k)
        e.x[k][2] = e.x[k][1];
    EXPECT_EQ(multinormtests(e.x, e.n, 2, nullptr, 1).error,
              "Data do not have full rank. Suggest run test on PCA scores, first 0 axes");
    EXPECT_EQ(messages, std::vector<std::string>{"Degenerate input matrix for eigenanalysis - aborting"});
}

// ---- Paired Hotelling -----------------------------------------------------------------------

// m pairs of 3 integer columns: group 1 (i·7 + j·3) mod 11, group 2 (i·5 + j²) mod 9.
Tgroupeddata integerpairs(int m) {
    Tgrouprows rows;
    for (int g = 1; g <= 2; ++g)
        for (int i = 1; i <= m; ++i) {
            std::vector<double> r{static_cast<double>(g)};
            for (int j = 1; j <= 3; ++j)
                r.push_back(g == 1 ? (i * 7 + j * 3) % 11 : (i * 5 + j * j) % 9);
            rows.push_back(r);
        }
    return grouped(rows);
}

TEST_F(MvComputeTest, PairedHotellingMatchesR) {
    // R 4.2: T² = m·d̄ᵀS⁻¹d̄ with cov() and solve(), pf(); the exact p by enumerating the 2^m
    // sign patterns in R.
    const struct {
        Tgroupeddata d;
        double T2, F, p;
        int count;
    } cases[] = {
        {grouped(pairdata), 4.99842925602, 1.29588906637, 0.348670098515, 364},
        {integerpairs(16), 8.98630967275, 2.59604501657, 0.0969962879971, 6574},
        {integerpairs(17), 5.3961073568, 1.57386464573, 0.240030370028, -1},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(pairhotelcheck(c.d.x, c.d.n, c.d.p, c.d.group, 2), "");
        const Tpairhotelresult r = pairhotel(c.d.x, c.d.n, c.d.p, c.d.group);
        EXPECT_EQ(r.err, 0);
        EXPECT_NEAR(r.T2, c.T2, 1e-9 * c.T2);
        EXPECT_NEAR(r.F, c.F, 1e-9 * c.F);
        expectp(r.pF, c.p);
        // At most 16 pairs have the exact test: p = (count + 1)/(2^m + 1).
        EXPECT_EQ(r.exact, c.count >= 0) << r.m;
        if (r.exact) {
            EXPECT_EQ(r.count, c.count);
            EXPECT_DOUBLE_EQ(r.exactp, (c.count + 1) / (std::ldexp(1.0, r.m) + 1));
        }
    }
}

TEST_F(MvComputeTest, PairedHotellingExactEdgeCases) {
    // Three pairs of which only the observed and the fully flipped pattern reach T²: p = 3/9.
    const Tgroupeddata d = grouped({{1, 5, 0}, {1, 2, 1}, {1, 3, 3}, {2, 1, 2}, {2, 0, 1}, {2, 1, 2}});
    const Tpairhotelresult r = pairhotel(d.x, d.n, d.p, d.group);
    EXPECT_NEAR(r.T2, 124, 1e-9);
    EXPECT_TRUE(r.exact);
    EXPECT_EQ(r.count, 2);
    EXPECT_DOUBLE_EQ(r.exactp, 3.0 / 9);

    // Differences (1, 0), (2, 1), (-3, -2): flipping the third makes them collinear. The exact
    // test stops at the first singular pattern with the inversion routine's one message.
    const Tgroupeddata s = grouped({{1, 1, 0}, {1, 2, 1}, {1, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 3, 2}});
    const Tpairhotelresult rs = pairhotel(s.x, s.n, s.p, s.group);
    EXPECT_EQ(rs.err, 1);
    EXPECT_FALSE(rs.exact);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_GT(rs.T2, 0);
}

// The exact count does not depend on the order of the pairs, of the rows or of the variables on
// tied data (15 pairs of small integers), nor on the data's origin or unit.
TEST_F(MvComputeTest, PairedHotellingExactCountIgnoresOrderAndOrigin) {
    const int m = 15, p = 3;
    std::vector<std::array<double, 3>> a(m + 1), b(m + 1);
    for (int i = 1; i <= m; ++i)
        for (int j = 0; j < p; ++j) {
            a[i][j] = (i * 7 + j * 3 + i * j) % 5;
            b[i][j] = (i * 3 + j * j + 2 * i * j) % 4;
        }
    // Rows of group 1 (in pair order), then those of group 2; variables in the order cols.
    const auto build = [&](const std::vector<int>& pairs, const std::array<int, 3>& cols, bool reversed,
                           const Tshiftscale& t) {
        Tgrouprows rows;
        for (int g = 1; g <= 2; ++g)
            for (const int i : pairs) {
                std::vector<double> r{static_cast<double>(g)};
                for (const int j : cols)
                    r.push_back(t.apply(g == 1 ? a[i][j] : b[i][j]));
                rows.push_back(r);
            }
        if (reversed)
            std::reverse(rows.begin(), rows.end());
        return grouped(rows);
    };
    std::vector<int> order(m);
    std::iota(order.begin(), order.end(), 1);
    std::vector<int> shuffled = order;
    std::rotate(shuffled.begin(), shuffled.begin() + 4, shuffled.end());
    std::swap(shuffled[0], shuffled[9]);
    const Tgroupeddata d0 = build(order, {0, 1, 2}, false, {});
    const Tpairhotelresult r0 = pairhotel(d0.x, d0.n, d0.p, d0.group);
    ASSERT_TRUE(r0.exact);
    const struct {
        std::vector<int> pairs;
        std::array<int, 3> cols;
        bool reversed;
        Tshiftscale t;
    } cases[] = {{shuffled, {0, 1, 2}, false, {}},    {order, {0, 1, 2}, true, {}},
                 {order, {2, 0, 1}, false, {}},       {shuffled, {1, 2, 0}, true, {}},
                 {order, {0, 1, 2}, false, {1e6, 1}}, {order, {0, 1, 2}, false, {0, 1e-6}},
                 {order, {0, 1, 2}, false, {0, 1e6}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t.name() + (c.reversed ? ", reversed" : ""));
        const Tgroupeddata d = build(c.pairs, c.cols, c.reversed, c.t);
        const Tpairhotelresult r = pairhotel(d.x, d.n, d.p, d.group);
        EXPECT_TRUE(sameresult(r.T2, r0.T2, 1e-9));
        EXPECT_EQ(r.count, r0.count);
        EXPECT_EQ(r.exactp, r0.exactp);
    }
}

TEST_F(MvComputeTest, PairedHotellingRefusals) {
    const auto rows = [](int na, int nb, int third, int p) {
        Tgrouprows r;
        for (int i = 0; i < na + nb + third; ++i) {
            std::vector<double> row{static_cast<double>(i < na ? 1 : i < na + nb ? 2 : 3)};
            for (int j = 0; j < p; ++j)
                row.push_back((i * 3 + j * 5) % 7);
            r.push_back(row);
        }
        return grouped(r);
    };
    const struct {
        Tgroupeddata d;
        int G;
        std::string refusal;
    } cases[] = {
        {rows(2, 1, 0, 2), 2, "At least 4 rows and 2 columns required"},
        {rows(3, 3, 0, 1), 2, "At least 4 rows and 2 columns required"},
        {rows(5, 5, 2, 2), 3, "Two groups not properly marked"},
        {rows(4, 0, 0, 2), 1, "Two groups not properly marked"},
        {rows(5, 6, 0, 2), 2, "The two groups have unequal number of rows"},
        {rows(3, 3, 0, 3), 2, "Need more cases than variables"},
        {rows(4, 4, 0, 3), 2, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pairhotelcheck(c.d.x, c.d.n, c.d.p, c.d.group, c.G), c.refusal);
    // A missing value in a paired row is refused; one in a row without a group is not read.
    Tgroupeddata m = rows(4, 4, 0, 3);
    m.x[6][2] = MISSING;
    EXPECT_EQ(pairhotelcheck(m.x, m.n, m.p, m.group, 2), "Missing values not supported");
    m.group[6] = MISSINGINT;
    m.group.push_back(2);
    m.x.push_back({0, 1, 2, 3});
    ++m.n;
    EXPECT_EQ(pairhotelcheck(m.x, m.n, m.p, m.group, 2), "");
}

} // namespace
