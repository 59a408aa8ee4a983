// Taxonomic diversity and distinctness against vegan (R 4.2, vegan 2.6-4): taxondive with
// taxa2dist(varstep = FALSE) gives Delta and Delta* times 100/(levels + 1).
#include <gtest/gtest.h>

#include <cmath>

#include "analyses/diversity/distinct.h"
#include "numlib/random.h"

namespace {

// Six taxa: genus a a b c c d, family F F F G G G.
const std::vector<TarrayI> distinctgroups = {{0, 1, 1, 2, 3, 3, 4}, {0, 1, 1, 1, 2, 2, 2}};

TarrayDD distinctblock() {
    const double c[3][6] = {{5, 3, 0, 2, 1, 4}, {0, 2, 2, 7, 0, 1}, {1, 0, 0, 0, 6, 0}};
    TarrayDD m = makematrix(6, 3);
    for (size_t s = 0; s < 3; ++s)
        for (size_t i = 0; i < 6; ++i)
            m[i + 1][s + 1] = c[s][i];
    return m;
}

TEST(Distinctness, WeightsByLevel) {
    // Three levels: taxa 1 and 2 differ in the first two and share the third; 1 and 3 share none.
    const std::vector<TarrayI> groups = {{0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 1, 2}};
    const TarrayII w3 = distinctweights(groups, 3);
    EXPECT_EQ(w3[1][2], 3);
    EXPECT_EQ(w3[2][1], 3);
    EXPECT_EQ(w3[1][3], 4);
    const TarrayII w1 = distinctweights({{0, 1, 1, 2}}, 3);
    EXPECT_EQ(w1[1][2], 1);
    EXPECT_EQ(w1[1][3], 2);
}

TEST(Distinctness, IndicesMatchVegan) {
    const TarrayDD m = distinctblock();
    struct Tcase {
        int levels;
        double delta[3], dstar[3];
    };
    const Tcase cases[] = {
        {2, {1.990476190476191, 1.787878787878788, 0.857142857142857}, {2.45882352941176, 2.74418604651163, 3.0}},
        {1, {1.457142857142857, 1.303030303030303, 0.571428571428571}, {1.8, 2.0, 2.0}},
    };
    for (const Tcase& c : cases) {
        const std::vector<TarrayI> groups(distinctgroups.begin(), distinctgroups.begin() + c.levels);
        const TarrayII w = distinctweights(groups, 6);
        for (int s = 1; s <= 3; ++s) {
            TarrayD x(7);
            for (size_t i = 1; i <= 6; ++i)
                x[i] = m[i][static_cast<size_t>(s)];
            const Tdistinctindices d = distinctindices(x, w, 6);
            EXPECT_NEAR(d.delta, c.delta[s - 1], 1e-13) << c.levels << " " << s;
            EXPECT_NEAR(d.dstar, c.dstar[s - 1], 1e-13) << c.levels << " " << s;
        }
    }
}

TEST(Distinctness, RanksOfTheReplicatesLeft) {
    const int cases[][3] = {{1000, 25, 975}, {999, 24, 974}, {40, 1, 39}, {10, 1, 9}, {1, 1, 1}};
    for (const auto& c : cases) {
        int lo = 0, hi = 0;
        distinctranks(c[0], lo, hi);
        EXPECT_EQ(lo, c[1]) << c[0];
        EXPECT_EQ(hi, c[2]) << c[0];
    }
}

TEST(Distinctness, SingleTaxonSubsamples) {
    // Sample 1 holds one individual of each of two genera; the pool is nearly all taxon 1, so most
    // subsamples of two hold one taxon: Delta 0 counts, their Delta* is left out. Missing and
    // negative entries count 0.
    TarrayDD m = makematrix(3, 2);
    m[1][1] = 1;
    m[2][1] = 1;
    m[1][2] = 998;
    m[3][1] = MISSING;
    m[3][2] = -5;
    const TarrayII w = distinctweights({{0, 1, 2, 3}}, 3);
    setseed(-5);
    const std::vector<Tdistinctsample> r = distinctness(m, 3, 2, w);
    ASSERT_TRUE(r[1].defined);
    EXPECT_DOUBLE_EQ(r[1].delta, 2.0);
    EXPECT_DOUBLE_EQ(r[1].dstar, 2.0);
    EXPECT_EQ(r[1].deltalo, 0.0);
    EXPECT_EQ(r[1].deltahi, 0.0);
    // The few mixed subsamples all have Delta* 2; without any the limits are undefined.
    EXPECT_TRUE(std::isnan(r[1].dstarlo) || (r[1].dstarlo == 2.0 && r[1].dstarhi == 2.0));
    EXPECT_FALSE(r[2].defined); // one taxon present
}

TEST(Distinctness, LimitsBracketTheReplicates) {
    const TarrayDD m = distinctblock();
    setseed(-9);
    const std::vector<Tdistinctsample> r = distinctness(m, 6, 3, distinctweights(distinctgroups, 6));
    for (size_t s = 1; s <= 3; ++s) {
        ASSERT_TRUE(r[s].defined);
        EXPECT_LE(r[s].deltalo, r[s].deltahi);
        EXPECT_LE(r[s].dstarlo, r[s].dstarhi);
        EXPECT_GE(r[s].deltalo, 0.0);
        EXPECT_LE(r[s].dstarhi, 3.0);
    }
    // The same seed repeats the draws; the pool carries over from sample to sample, so the third
    // sample alone draws differently.
    setseed(-9);
    EXPECT_EQ(distinctness(m, 6, 3, distinctweights(distinctgroups, 6))[3].deltalo, r[3].deltalo);
}

} // namespace
