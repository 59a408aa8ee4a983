// The correlation matrix against R on the same data, and the fast permutation tests against a
// plain recomputation of every statistic on the same random sequence.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "analyses/univariate/correlation.h"
#include "numlib/random.h"
#include "numlib/tests.h"

namespace {

TarrayD cvec(std::initializer_list<double> v) {
    TarrayD x(1, 0.0);
    x.insert(x.end(), v);
    return x;
}

// Columns side by side into a 1-based block [row][col].
TarrayDD cblock(std::initializer_list<TarrayD> cols) {
    const size_t M = cols.begin()->size() - 1, N = cols.size();
    TarrayDD a(M + 1, TarrayD(N + 1, 0.0));
    size_t j = 1;
    for (const TarrayD& c : cols) {
        for (size_t i = 1; i <= M; ++i)
            a[i][j] = c[i];
        ++j;
    }
    return a;
}

const TarrayD cx = cvec({2.1, 3.4, 1.9, 5.6, 4.2, 3.3, 6.1, 2.8, 4.9, 3.7});
const TarrayD cy = cvec({1.2, 2.9, 2.2, 4.1, 3.0, 2.5, 5.2, 3.1, 3.3, 2.0});
const TarrayD cz = cvec({7, 3, 5, 2, 6, 4, 1, 8, 3, 5});

struct CorrPeer {
    Tcorrstatistic stat;
    int rows;
    double r, p;
};

// R 4.2: cor.test(x, y) (Pearson); method = "spearman", exact = FALSE on 10 rows and exact = TRUE
// on the first 9; method = "kendall", exact = FALSE, continuity = FALSE (no ties).
TEST(CorrelationMatrix, StatisticsAndPValuesMatchR) {
    const CorrPeer cases[] = {
        {Tcorrstatistic::pearson, 10, 0.863897008093176, 0.00126968220952361},
        {Tcorrstatistic::spearmanrs, 10, 0.76969696969697, 0.00922195272221601},
        {Tcorrstatistic::spearmanrs, 9, 0.883333333333333, 0.00307539682539683},
        {Tcorrstatistic::kendall, 10, 0.644444444444444, 0.00949109605344092},
    };
    for (const CorrPeer& c : cases) {
        TarrayDD a = cblock({cx, cy});
        a.resize(static_cast<size_t>(c.rows) + 1);
        const Tcorrelationresult res = correlationmatrix(a, c.rows, 2, c.stat, false);
        ASSERT_TRUE(res.error.empty());
        EXPECT_NEAR(res.rvals[2][1], c.r, 1e-9) << static_cast<int>(c.stat) << " " << c.rows;
        EXPECT_NEAR(res.rvals[1][2], c.r, 1e-9);
        EXPECT_NEAR(res.pvals[2][1], c.p, 1e-6 * c.p + 1e-12) << static_cast<int>(c.stat) << " " << c.rows;
        EXPECT_FALSE(res.haveperm);
        EXPECT_EQ(res.ppvals[2][1], MISSING);
    }
}

TEST(CorrelationMatrix, PairwiseDeletionAndTooFewRows) {
    TarrayDD a = cblock({cx, cy});
    a[2][1] = MISSING;
    a[5][2] = MISSING;
    const Tcorrelationresult res = correlationmatrix(a, 10, 2, Tcorrstatistic::pearson, false);
    TarrayD x(1), y(1);
    for (int i = 1; i <= 10; ++i)
        if (i != 2 && i != 5) {
            x.push_back(cx[i]);
            y.push_back(cy[i]);
        }
    const Tcorrelationresult eight = correlationmatrix(cblock({x, y}), 8, 2, Tcorrstatistic::pearson, false);
    EXPECT_DOUBLE_EQ(res.rvals[2][1], eight.rvals[2][1]);
    EXPECT_DOUBLE_EQ(res.pvals[2][1], eight.pvals[2][1]);

    TarrayDD sparse = cblock({cx, cy});
    for (int i = 1; i <= 8; ++i)
        sparse[i][i % 2 + 1] = MISSING;
    EXPECT_EQ(correlationmatrix(sparse, 10, 2, Tcorrstatistic::pearson, false).error,
              "Some pair of columns contains too may missing values");
    EXPECT_EQ(correlationmatrix(sparse, 10, 2, Tcorrstatistic::kendall, false).error,
              "Some pair of columns contains too many missing values");
}

// Partial r of x and y given z: R 4.2 cor(resid(lm(x ~ z)), resid(lm(y ~ z))), t test with
// df = M - N = 7. With two columns "Partial linear" is Pearson's r.
TEST(CorrelationMatrix, PartialMatchesRAndEqualsPearsonForTwoColumns) {
    const Tcorrelationresult res = correlationmatrix(cblock({cx, cy, cz}), 10, 3, Tcorrstatistic::partial, true);
    ASSERT_TRUE(res.error.empty());
    EXPECT_NEAR(res.rvals[2][1], 0.715825944891271, 1e-9);
    EXPECT_NEAR(res.pvals[2][1], 0.0301014916151349, 1e-8);
    EXPECT_EQ(res.ppvals[2][1], MISSING);

    const Tcorrelationresult two = correlationmatrix(cblock({cx, cy}), 10, 2, Tcorrstatistic::partial, false);
    const Tcorrelationresult pearson = correlationmatrix(cblock({cx, cy}), 10, 2, Tcorrstatistic::pearson, false);
    EXPECT_EQ(two.rvals, pearson.rvals);
    EXPECT_EQ(two.pvals, pearson.pvals);

    // Three rows and three columns leave no degrees of freedom: every pair has no value.
    TarrayDD small = cblock({cx, cy, cz});
    small.resize(4);
    const Tcorrelationresult none = correlationmatrix(small, 3, 3, Tcorrstatistic::partial, false);
    EXPECT_TRUE(none.error.empty());
    EXPECT_EQ(none.rvals[2][1], MISSING);
    EXPECT_EQ(none.pvals[3][2], MISSING);
}

// R 4.2 optimize() on the same likelihood (thresholds from the category proportions, clipped log).
TEST(CorrelationMatrix, PolyserialMatchesLikelihoodOptimum) {
    const TarrayD x = cvec({2.1, 3.4, 1.9, 5.6, 4.2, 3.3, 6.1, 2.8, 4.9, 3.7, 4.4, 2.2});
    const TarrayD y = cvec({1, 2, 1, 3, 2, 2, 3, 1, 3, 2, 3, 2});
    Tcorrelationresult res = correlationmatrix(cblock({x, y}), 12, 2, Tcorrstatistic::polyserial, false);
    ASSERT_TRUE(res.error.empty());
    EXPECT_NEAR(res.rvals[1][2], 0.935721324762493, 1e-5);
    EXPECT_NEAR(res.pvals[1][2], 4.710308712518e-05, 1e-7);
    // Shifting the codes changes nothing; a code that is not whole, or too many categories, give no value.
    TarrayD shifted = y, fraction = y, wide = y;
    for (double& v : shifted)
        v += 10;
    fraction[3] = 1.5;
    wide[2] = 101;
    EXPECT_DOUBLE_EQ(correlationmatrix(cblock({x, shifted}), 12, 2, Tcorrstatistic::polyserial, false).rvals[1][2],
                     res.rvals[1][2]);
    EXPECT_EQ(correlationmatrix(cblock({x, fraction}), 12, 2, Tcorrstatistic::polyserial, false).rvals[1][2], MISSING);
    EXPECT_EQ(correlationmatrix(cblock({x, wide}), 12, 2, Tcorrstatistic::polyserial, false).rvals[1][2], MISSING);
    const TarrayD flat = cvec({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    EXPECT_EQ(correlationmatrix(cblock({flat, y}), 12, 2, Tcorrstatistic::polyserial, false).rvals[1][2], MISSING);
    EXPECT_EQ(correlationmatrix(cblock({x, y, x}), 12, 3, Tcorrstatistic::polyserial, false).error,
              "Polyserial correlation supported for two columns only");
}

// The permutation count by plain recomputation: Fisher-Yates on y with ran1 (k from n down to 2),
// the statistic recomputed on each shuffled copy.
double naivepermp(const TarrayD& x, TarrayD y, int n, int nperm, Tcorrstatistic stat) {
    auto statistic = [&](const TarrayD& yy) {
        double d, zd, pd, rs, prs, tau, z, p;
        switch (stat) {
        case Tcorrstatistic::kendall:
            kendl1(x, yy, n, tau, z, p);
            return tau;
        case Tcorrstatistic::spearmanD:
            spear(x, yy, n, d, zd, pd, rs, prs);
            return d;
        case Tcorrstatistic::spearmanrs:
            spear(x, yy, n, d, zd, pd, rs, prs);
            return rs;
        default: {
            double mx = 0, my = 0, s = 0;
            for (int k = 1; k <= n; ++k) {
                mx += x[k];
                my += yy[k];
            }
            for (int k = 1; k <= n; ++k)
                s += (x[k] - mx / n) * (yy[k] - my / n);
            return s;
        }
        }
    };
    const double observed = statistic(y);
    int count = 0;
    for (int r = 0; r < nperm; ++r) {
        for (int k = n; k >= 2; --k)
            std::swap(y[static_cast<size_t>(static_cast<int>(k * ran1()) + 1)], y[static_cast<size_t>(k)]);
        const double s = statistic(y);
        if (stat == Tcorrstatistic::spearmanD ? s <= observed : std::fabs(s) >= std::fabs(observed) * (1 - 1e-12))
            ++count;
    }
    const double p = (count + 1.0) / (nperm + 1.0);
    return stat == Tcorrstatistic::spearmanD ? std::min(1.0, 2 * p) : p;
}

// Ties in both variables (and joint ties), so that the tie handling of the counts shows.
TEST(CorrelationPermutation, FastCountsEqualPlainRecomputation) {
    const int n = 40, nperm = 499;
    TarrayD x(n + 1), y(n + 1);
    for (int i = 1; i <= n; ++i) {
        x[i] = (i * 7) % 11;
        y[i] = (i * 5) % 9 + 0.3 * (x[i] > 5);
    }
    for (Tcorrstatistic stat :
         {Tcorrstatistic::pearson, Tcorrstatistic::spearmanD, Tcorrstatistic::spearmanrs, Tcorrstatistic::kendall}) {
        setseed(-17);
        const double naive = naivepermp(x, y, n, nperm, stat);
        const double after = ran1();
        setseed(-17);
        TarrayD yy = y;
        double fast = 0;
        if (stat == Tcorrstatistic::pearson)
            fast = permpearson(x, yy, n, nperm);
        else if (stat == Tcorrstatistic::kendall)
            fast = permkendall(x, yy, n, nperm);
        else
            fast = permspearman(x, yy, n, nperm, stat == Tcorrstatistic::spearmanD);
        EXPECT_DOUBLE_EQ(fast, naive) << static_cast<int>(stat);
        // The same number of draws: the generator continues at the same place.
        EXPECT_EQ(ran1(), after) << static_cast<int>(stat);
    }
}

TEST(CorrelationPermutation, KendallScoreEqualsPairCount) {
    const TarrayD x = cvec({1, 2, 2, 3, 3, 3, 4, 5, 5, 1});
    const TarrayD y = cvec({2, 1, 1, 3, 2, 3, 5, 5, 4, 2});
    long long s = 0;
    for (int i = 1; i <= 10; ++i)
        for (int j = i + 1; j <= 10; ++j) {
            const double a = (x[i] - x[j]) * (y[i] - y[j]);
            s += a > 0 ? 1 : a < 0 ? -1 : 0;
        }
    EXPECT_EQ(kendallscore(x, y, 10), s);
}

TEST(CorrelationPermutation, MatrixFillsPermutationValuesOfEveryPair) {
    setseed(-3);
    const Tcorrelationresult res = correlationmatrix(cblock({cx, cy, cz}), 10, 3, Tcorrstatistic::pearson, true, 999);
    EXPECT_TRUE(res.haveperm);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j < i; ++j) {
            EXPECT_GT(res.ppvals[i][j], 0.0);
            EXPECT_LE(res.ppvals[i][j], 1.0);
            EXPECT_EQ(res.ppvals[i][j], res.ppvals[j][i]);
        }
    // x and y are strongly correlated (p = 0.0013): few permutations reach it.
    EXPECT_LT(res.ppvals[2][1], 0.02);
}

} // namespace
