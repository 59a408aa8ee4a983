// Beta diversity against vegan (R 4.2, vegan 2.6-4: betadiver "w", "-1", "c", "I" divided by ln 10,
// "t", "me", "-2", "-3" for pairs) and an R transcription for the global values.
#include <gtest/gtest.h>

#include <cmath>

#include "analyses/diversity/betadiv.h"

namespace {

// Samples as columns 1..4 of an 8-taxon block.
TarrayDD betablock() {
    const double c[4][8] = {
        {10, 5, 3, 1, 1, 2, 0, 7}, {4, 4, 6, 2, 1, 0, 3, 12}, {1, 3, 1, 5, 0, 0, 1, 9}, {0, 1, 0, 0, 2, 0, 0, 3}};
    TarrayDD m = makematrix(8, 4);
    for (size_t s = 0; s < 4; ++s)
        for (size_t i = 0; i < 8; ++i)
            m[i + 1][s + 1] = c[s][i];
    return m;
}

void expectindices(const TarrayDD& m, int N, const TarrayI& cols, const std::vector<double>& want) {
    double index[betaindices];
    betadiversity(m, N, cols, index);
    for (int k = 0; k < betaindices; ++k)
        EXPECT_NEAR(index[k], want[static_cast<size_t>(k)], 1e-13) << "index " << k;
}

TEST(BetaDiversity, PairsMatchVegan) {
    const TarrayDD m = betablock();
    // A and D (D within A), B and C, A and C.
    expectindices(m, 8, {1, 4}, {0.4, 0.4, 2, 0.0846769981757329, 0.4, 0.4, 0, 0});
    expectindices(m, 8, {2, 3},
                  {0.0769230769230769, 0.0769230769230769, 0.5, 0.0218699884322649, 0.0769230769230769,
                   0.0769230769230769, 0, 0});
    expectindices(m, 8, {1, 3},
                  {0.230769230769231, 0.230769230769231, 1.5, 0.0681822954574928, 0.230769230769231, 0.230769230769231,
                   0.142857142857143, 0.125});
}

TEST(BetaDiversity, GlobalValuesFollowColumnOrder) {
    const TarrayDD m = betablock();
    // R transcription; reordering changes only Cody, Wilson-Shmida and Mourelle.
    expectindices(m, 8, {1, 2, 3, 4},
                  {0.3913043478260869, 0.1304347826086956, 4, 0.0975696270937644, 0.6956521739130435,
                   0.2318840579710145, 0.0476190476190476, 0.125});
    expectindices(m, 8, {2, 4, 1, 3},
                  {0.3913043478260869, 0.1304347826086956, 5.5, 0.0975696270937644, 0.9565217391304348,
                   0.3188405797101450, 0.0476190476190476, 0.125});
}

TEST(BetaDiversity, EdgeSamples) {
    // Sample 1 holds taxa 1-3, sample 2 taxa 4-6, sample 3 taxa 1 and 3 (a missing entry for taxon
    // 2), sample 4 nothing.
    TarrayDD m = makematrix(6, 4);
    for (size_t i = 1; i <= 3; ++i) {
        m[i][1] = 1;
        m[i + 3][2] = 2;
        m[i][3] = 5;
    }
    m[2][3] = MISSING;
    // Disjoint three-taxon samples.
    expectindices(m, 6, {1, 2}, {1, 1, 3, std::log10(6.0) - std::log10(3.0), 1, 1, 1, 0.5});
    // Identical samples once taxon 2 leaves sample 1 (the missing entry and the zero agree).
    m[2][1] = 0;
    double index[betaindices];
    betadiversity(m, 6, {1, 3}, index);
    for (double v : index)
        EXPECT_EQ(v, 0.0);
    // No presence at all: undefined.
    betadiversity(m, 6, {4, 4}, index);
    for (double v : index)
        EXPECT_TRUE(std::isnan(v));
}

} // namespace
