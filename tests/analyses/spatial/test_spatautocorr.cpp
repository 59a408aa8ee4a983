// Moran's I correlogram: classes, I and its randomisation variance against spdep, refusals.
#include <cmath>

#include <gtest/gtest.h>

#include "analyses/spatial/spatautocorr.h"

namespace {

TarrayD from1(std::initializer_list<double> v) {
    TarrayD a{0.0};
    a.insert(a.end(), v);
    return a;
}

Tmoranpoints prepared(const TarrayD& x, const TarrayD& y, const TarrayD& z) {
    Tmoranpoints p;
    TarrayI rows;
    EXPECT_EQ(moranprepare(x, y, z, static_cast<int>(x.size()) - 1, p, rows), "");
    return p;
}

const TarrayD px = from1({1.2, 3.5, 0.4, 7.9, 5.1, 2.2, 8.8, 6.3, 4.4, 9.7, 0.9, 5.8, 3.1, 7.2});
const TarrayD py = from1({2.1, 0.7, 6.6, 3.3, 5.5, 9.1, 8.2, 1.4, 7.7, 5.9, 4.0, 9.6, 3.8, 6.9});
const TarrayD pz = from1({3.1, 2.4, 5.9, 4.2, 6.0, 8.1, 9.3, 2.0, 7.5, 7.7, 3.3, 9.0, 4.1, 7.0});

} // namespace

// R 4.2 spdep 1.2: per class dnearneigh(coords, max(0, (d - 1.5) w), (d - 0.5) w, bounds = c("GE",
// "LT")), nb2listw(style = "B", zero.policy = TRUE), moran.test(randomisation = TRUE, adjust.n =
// FALSE): pairs, I and its variance. The variance takes S2 from every point's partners.
TEST(Moran, ClassesMatchSpdep) {
    const struct {
        int bins, cls;
        double pairs, I, var;
    } cases[] = {
        {5, 2, 16, 0.733680235444295, 0.0520962545198112},   {5, 3, 23, 0.344431323094569, 0.0289498483674306},
        {5, 4, 25, -0.0707042053755053, 0.0303263086830211}, {5, 5, 19, -0.771686591843057, 0.0411600459029072},
        {10, 3, 5, 0.739649670236153, 0.185760652498584},    {10, 4, 16, 0.709619441883555, 0.0548465283408588},
        {10, 5, 10, 0.283564995390398, 0.087030029892934},   {10, 6, 16, 0.0567823204028083, 0.0452205699671922},
        {10, 7, 9, 0.0813653877975557, 0.0950447431036361},  {10, 8, 16, -0.518768615701014, 0.053471391430335},
        {10, 9, 8, -0.650924579817034, 0.113252838884133},   {10, 10, 8, -1.32090365931494, 0.10500201742099},
    };
    const Tmoranpoints p = prepared(px, py, pz);
    // The partner counts of all classes at once, and three classes per pass over the pairs (a
    // budget of 45 counts for 15 entries per class): the same numbers.
    for (size_t budget : {size_t{1} << 24, size_t{45}})
        for (int bins : {5, 10}) {
            SCOPED_TRACE(budget);
            Tmoranbins b;
            moranbins(p, bins, b, budget);
            ASSERT_EQ(b.numbins, bins);
            // The first class (closer than w/2) is empty here: no mean, no I, no critical value.
            EXPECT_EQ(b.binNvec[1], 0);
            EXPECT_EQ(b.binsvec[1], MISSING);
            EXPECT_EQ(b.bincrit[1], MISSING);
            double total = 0;
            for (int d = 1; d <= bins; ++d)
                total += b.binNvec[static_cast<size_t>(d)];
            // Every pair but those at 0.95 of the largest distance or beyond (91 pairs in all).
            EXPECT_LT(total, 91);
            for (const auto& c : cases) {
                if (c.bins != bins)
                    continue;
                const auto d = static_cast<size_t>(c.cls);
                SCOPED_TRACE(testing::Message() << bins << " classes, class " << c.cls);
                EXPECT_EQ(b.binNvec[d], c.pairs);
                EXPECT_NEAR(b.binsvec[d], c.I, 1e-12);
                EXPECT_NEAR(b.binvar[d], c.var, 1e-12);
                EXPECT_LE(b.bincrit[d], 1.0);
                const double S0 = 2 * c.pairs, n = 14;
                const double f =
                    (S0 > 4 * (n - std::sqrt(n)) && S0 <= 4 * (2 * n - 3 * std::sqrt(n) + 1)) ? std::sqrt(0.5) : 1.0;
                EXPECT_NEAR(b.bincrit[d], std::min(1.0, 1.6452 * std::sqrt(c.var) - f / 13), 1e-12);
            }
        }
}

// Points on a line at 0, 1.5, 4 and 10: pair distances 1.5, 2.5, 4, 6, 8.5 and 10.
TEST(Moran, BoundariesGoToTheUpperClass) {
    const TarrayD x = from1({0, 1.5, 4, 10}), y = from1({0, 0, 0, 0}), z = from1({1, 2, 4, 3});
    const Tmoranpoints p = prepared(x, y, z);
    EXPECT_EQ(p.maxx, 10);
    const struct {
        int bins;
        std::vector<double> counts; // classes 1..bins
    } cases[] = {
        // w = 1: (d - 0.5) w lies in class d + 1 (1.5 in 3, 2.5 in 4, 8.5 in 10), 10 in none.
        {10, {0, 0, 1, 1, 1, 0, 1, 0, 0, 1}},
        // One class: the pairs closer than half the largest distance. Bins 0 and below: one class.
        {1, {3}},
        {0, {3}},
        {-4, {3}},
        // w = 2.5: 1.5 in class 2 ([1.25, 3.75)), 2.5 there too, 4 in 3, 6 in 3, 8.5 in 4.
        {4, {0, 2, 2, 1}},
    };
    for (const auto& c : cases) {
        Tmoranbins b;
        moranbins(p, c.bins, b);
        SCOPED_TRACE(c.bins);
        // One pair among four points: 1.6452 √Var - 1/3 = 1.019 is capped at 1.
        if (c.bins == 10) {
            EXPECT_EQ(b.bincrit[3], 1.0);
        }
        ASSERT_EQ(b.numbins, static_cast<int>(c.counts.size()));
        for (size_t d = 1; d <= c.counts.size(); ++d) {
            EXPECT_EQ(b.binNvec[d], c.counts[d - 1]) << "class " << d;
            EXPECT_EQ(b.bindvec[d] == MISSING, c.counts[d - 1] == 0);
        }
    }
}

TEST(Moran, CheckerboardNegativeTrendPositive) {
    TarrayD x{0.0}, y{0.0}, checker{0.0}, trend{0.0};
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            x.push_back(i);
            y.push_back(j);
            checker.push_back((i + j) % 2);
            trend.push_back(i + 0.5 * j);
        }
    // Largest distance 5√2, 10 classes: the neighbours at distance 1 fall in class 2.
    Tmoranbins b;
    moranbins(prepared(x, y, checker), 10, b);
    EXPECT_EQ(b.binNvec[1], 0);
    EXPECT_EQ(b.binNvec[2], 60);
    EXPECT_NEAR(b.binsvec[2], -1.0, 1e-12); // every neighbour pair differs
    moranbins(prepared(x, y, trend), 10, b);
    EXPECT_GT(b.binsvec[2], 0.5);
    EXPECT_LT(b.binsvec[10], 0);
}

TEST(Moran, RefusalsAndStarVariance) {
    Tmoranpoints p;
    TarrayI rows;
    // Incomplete rows are skipped; three complete rows are too few.
    EXPECT_EQ(moranprepare(from1({1, 2, MISSING, 4, 5}), from1({1, 3, 2, MISSING, 0}), from1({1, 2, 3, 4, MISSING}), 5,
                           p, rows),
              "At least 4 rows must be selected");
    EXPECT_EQ(p.n, 0);
    EXPECT_EQ(moranprepare(from1({1, 2, 3, 4}), from1({1, 3, 2, 0}), from1({2, 2, 2, 2}), 4, p, rows),
              "Zero variance in z");
    ASSERT_EQ(
        moranprepare(from1({1, 2, MISSING, 3, 4, 0}), from1({1, 3, 2, 2, 0, 5}), from1({1, 2, 3, 4, 5, 9}), 6, p, rows),
        "");
    EXPECT_EQ(rows, (TarrayI{0, 1, 2, 4, 5, 6}));
    EXPECT_EQ(p.n, 5);

    // A star (one point with three partners in the class) and an outlying z: the variance takes
    // S2 = Σ (2 d_i)² = 36 + 3·4 = 48, not 8t = 24. spdep 1.2 moran.test (as above) gives
    // I = 0.307692307692308 and variance 0.161480933596318 for this class.
    const double s = std::sqrt(3.0) / 2;
    const TarrayD x = from1({0, 1, -0.5, -0.5, 20}), y = from1({0, 0, s, -s, 0}), z = from1({1, 2, 3, 4, 15});
    ASSERT_EQ(moranprepare(x, y, z, 5, p, rows), "");
    Tmoranbins b;
    moranbins(p, 20, b);
    EXPECT_EQ(b.binNvec[2], 3);
    EXPECT_NEAR(b.binsvec[2], 0.307692307692308, 1e-12);
    EXPECT_NEAR(b.binvar[2], 0.161480933596318, 1e-12);
}
