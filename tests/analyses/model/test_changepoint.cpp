#include <gtest/gtest.h>

#include <cmath>

#include "analyses/model/changepoint.h"
#include "numlib/random.h"

namespace {

constexpr double cpM = MISSING;

// n rows of m columns from a function of (row, column), used from index 1.
template <class F> TarrayDD cpmatrix(int n, int m, F f) {
    TarrayDD d = makematrix(n, m);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= m; ++j)
            d[i][j] = f(i, j);
    return d;
}

// A deterministic scatter in about [-0.5, 0.5].
double cpnoise(int i, int j) { return std::fmod(std::sin(i * 12.9898 + j * 78.233) * 43758.5453, 1.0) * 0.5; }

void cpseed() {
    setseed(-3);
    resetgasdev(0);
    setplatformseed(42);
}

TEST(ChangePoint, FillsMissingValues) {
    TarrayDD d = cpmatrix(6, 3, [](int, int) { return cpM; });
    const double col1[] = {cpM, 2, cpM, cpM, 8, cpM};
    for (int i = 1; i <= 6; ++i)
        d[i][1] = col1[i - 1];
    d[3][3] = 5;
    interimpute(d, 6, 3);
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(d[i][1], (TarrayD{0, 2, 2, 4, 6, 8, 8})[i]);
        EXPECT_EQ(d[i][2], cpM); // nothing to fill from
        EXPECT_EQ(d[i][3], 5);
    }
}

TEST(ChangePoint, AuxiliaryRoutines) {
    const double v[] = {1, 2, cpM, 4, 9};
    double mean = 0, sd = 0;
    Offset_nanstd(v, 0, 4, mean, sd);
    EXPECT_DOUBLE_EQ(mean, 7.0 / 3);
    EXPECT_NEAR(sd, 1.5275252316519468, 1e-15); // R 4.2 sd(c(1, 2, 4))
    Offset_nanstd(v, 4, 1, mean, sd);
    EXPECT_TRUE(std::isnan(sd));
    int32_t u[] = {5, 0, 3, 5, 0, 9};
    ASSERT_EQ(unique_uints(u, 6), 4);
    EXPECT_EQ((std::vector<int32_t>(u, u + 4)), (std::vector<int32_t>{0, 3, 5, 9}));
}

TEST(ChangePoint, FindsAStepSharedByTwoSeries) {
    // A step after row 30 in both columns (up in one, down in the other), a constant third column.
    const TarrayDD d = cpmatrix(60, 3, [](int i, int j) {
        if (j == 3)
            return 4.0;
        const double step = i <= 30 ? 0 : (j == 1 ? 3 : -2);
        return 10 * j + step + cpnoise(i, j);
    });
    cpseed();
    std::vector<int> shown;
    const Tchangepointresult r = computechangepoint(d, 60, 3, 10, 30000, [&](int p, bool events) {
        if (events)
            shown.push_back(p);
    });
    EXPECT_EQ(r.nupdated, 10000);
    EXPECT_EQ(r.nhistory, 3000);
    EXPECT_EQ(r.history.size(), 3001u);
    EXPECT_EQ(shown, (std::vector<int>{0, 33, 66}));
    int best = 1;
    for (int c = 1; c <= 60; ++c)
        if (r.histogram[c] > r.histogram[best])
            best = c;
    EXPECT_EQ(best, 30);
    EXPECT_GT(r.histogram[30], 0.8 * r.nupdated);
    EXPECT_GT(r.avchp, 0.9);
    EXPECT_LT(r.avchp, 3);
    // The average model in data units: the two levels, and the constant column's mean.
    EXPECT_NEAR(r.model(1, 10), 10, 0.3);
    EXPECT_NEAR(r.model(1, 50), 13, 0.3);
    EXPECT_NEAR(r.model(2, 50), 18, 0.3);
    EXPECT_DOUBLE_EQ(r.model(3, 17), 4);
    // The same seeds give the same chain.
    cpseed();
    const Tchangepointresult again = computechangepoint(d, 60, 3, 10, 30000, nullptr);
    EXPECT_EQ(again.histogram, r.histogram);
    EXPECT_EQ(again.history, r.history);
}

TEST(ChangePoint, MaximumBeyondTheRowsMeansAllGaps) {
    const TarrayDD d = cpmatrix(8, 1, [](int i, int) { return static_cast<double>(i % 3); });
    for (int kmax : {0, -4, 50}) {
        cpseed();
        const Tchangepointresult r = computechangepoint(d, 8, 1, kmax, 20005, nullptr);
        EXPECT_EQ(r.kmax, 7);
        EXPECT_EQ(r.nupdated, 5);
        EXPECT_EQ(r.nhistory, 2001);
    }
}

} // namespace
