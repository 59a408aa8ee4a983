#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "numlib/distanceindex.h"
#include "numlib/distances.h"
#include "numlib/mixeddist.h"
#include "numlib/padistances.h"
#include "numlib/random.h"
#include "numlib/seqdistances.h"
#include "tests/numlib/distancetesting.h"

using namespace distancetesting;

namespace {

TEST(DistanceIndex, ListsByComboPosition) {
    EXPECT_EQ(indexlistnames(Tindexlist::common), TStringList(distanceindexnames, distanceindexnames + 25));
    EXPECT_EQ(indexlistnames(Tindexlist::geographical), geoindexnames());
    EXPECT_EQ(indexlistnames(Tindexlist::geographicalnotamura), geoindexnamesnotamura());
    EXPECT_EQ(indexlistnames(Tindexlist::correlogram), correlogramindexnames());
    const struct {
        Tindexlist list;
        int position, index;
    } cases[] = {{Tindexlist::common, 24, USERDISTANCEINDEX},
                 {Tindexlist::common, 25, -1},
                 {Tindexlist::common, -1, -1},
                 {Tindexlist::geographical, 22, GEOGRAPHICALINDEX},
                 {Tindexlist::geographical, 23, MIXEDINDEX},
                 {Tindexlist::geographical, 25, USERDISTANCEINDEX},
                 {Tindexlist::geographical, 26, -1},
                 {Tindexlist::geographicalnotamura, 20, TAJIMANEIINDEX},
                 {Tindexlist::geographicalnotamura, 21, GEOGRAPHICALINDEX},
                 {Tindexlist::geographicalnotamura, 24, USERDISTANCEINDEX},
                 {Tindexlist::geographicalnotamura, 25, -1},
                 {Tindexlist::correlogram, 22, USERSIMILARITYINDEX},
                 {Tindexlist::correlogram, 23, USERDISTANCEINDEX},
                 {Tindexlist::correlogram, 24, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(indexatposition(c.list, c.position), c.index) << c.position;
    EXPECT_STREQ(indexname(GEOGRAPHICALINDEX), "Geographical distance");
    EXPECT_STREQ(indexname(26), "");
}

TEST(DistanceIndex, DistanceKindOfTheClustering) {
    const int distance[] = {0, 1, 2, 3, 8, 17, 18, 19, 20, 21, 24, 25};
    for (int i = 0; i <= 26; ++i) {
        const bool expected = std::find(std::begin(distance), std::end(distance), i) != std::end(distance);
        EXPECT_EQ(isdistanceindex(i), expected) << i;
    }
    EXPECT_TRUE(isuserindex(USERSIMILARITYINDEX));
    EXPECT_TRUE(isuserindex(USERDISTANCEINDEX));
    EXPECT_FALSE(isuserindex(MIXEDINDEX));
}

TEST(DistanceIndex, DispatchCallsTheNamedRoutines) {
    const TarrayDD data = matrix({{1, 2, 3, 4}, {2, 1, 4, 3}, {1, 3, 2, 4}, {4, 4, 1, 1}});
    const TarrayDD geo = matrix({{60, 10}, {59, 11}, {61, 9}});
    auto same = [](const TarrayDD& a, const TarrayDD& b) { return a == b; };
    const struct {
        int index;
        Distfn dist, sim;
    } named[] = {{GOWERINDEX, gowerdist, gowersim},    {BRAYCURTISINDEX, braydist, braysim},
                 {HORNINDEX, horndist, hornsim},       {JACCARDINDEX, jaccarddist, jaccardsim},
                 {KIMURAINDEX, kimuradist, kimurasim}, {TAMURAINDEX, tamuradist, nullptr}};
    for (const auto& c : named) {
        TarrayDD a, b;
        int e1 = 0, e2 = 0;
        indexdistance(c.index, data, a, 4, 4, e1);
        c.dist(data, b, 4, 4, e2, false);
        EXPECT_TRUE(same(a, b)) << c.index;
        EXPECT_EQ(e1, e2);
        indexsimilarity(c.index, data, a, 4, 4, e1);
        if (c.sim) {
            c.sim(data, b, 4, 4, e2, false);
        } else {
            negatedistances(b, 4); // Tamura: the distances negated
        }
        EXPECT_TRUE(same(a, b)) << c.index;
    }
    TarrayDD a, b;
    int err = 0;
    indexsimilarity(EUCLIDEANINDEX, data, a, 4, 4, err);
    euclidsim(data, b, 4, 4, err);
    EXPECT_TRUE(same(a, b));
    indexsimilarity(GEOGRAPHICALINDEX, geo, a, 3, 2, err);
    geodist(geo, b, 3, 2, err);
    EXPECT_EQ(a[1][2], -b[1][2]);
    EXPECT_GT(b[1][2], 100000);
    // The user-supplied forms read the block as a square matrix.
    indexdistance(USERSIMILARITYINDEX, data, a, 4, 4, err);
    EXPECT_EQ(a[2][3], data[1][1] - data[2][3]);
    indexsimilarity(USERDISTANCEINDEX, data, a, 4, 4, err);
    EXPECT_EQ(a[4][1], -data[4][1]);
    EXPECT_EQ(err, 0);
    // An unknown index fails.
    indexdistance(30, data, a, 4, 4, err);
    EXPECT_EQ(err, 1);
}

TEST(DistanceIndex, MixedAsksTheChooserAndReturnsTheChoices) {
    const TarrayDD data = matrix({{1, 0, 2}, {2, 1, 3}, {4, 1, 1}});
    Tindexoptions options;
    options.types = {"-", "Binary", "-"};
    int asked = 0;
    options.chooser = [&](const TStringList& types, int& cont, int&, int&, int& bin) {
        ++asked;
        EXPECT_EQ(types.size(), 3u);
        cont = 3; // Cosine
        bin = 1;
    };
    TarrayDD a, b;
    int err = 0, e2 = 0, c = 0, o = 0, n = 0, bi = 0;
    indexsimilarity(MIXEDINDEX, data, a, 3, 3, err, options);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(options.contchoice, 3);
    mixedsim(data, b, 3, 3, options.types, e2, true, c = 3, o, n, bi = 1, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(err, 0);
}

} // namespace

namespace {

// The bits of a value (NaN payloads and signed zeros included).
uint64_t bitsof(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Rows 1-10 complete (so that blocks of them take the routines' paths for complete rows while the
// whole matrix, which has missing cells, does not), rows 11 and 12 all zero, rows 13 and 20
// repeating rows 2 and 15 (tied values), the others with missing cells; eleven columns, so that the
// sums run past a group of eight.
TarrayDD blockfixture() {
    setseed(-53);
    const int n = 27, m = 11;
    TarrayDD x = makematrix(n, m);
    for (int i = 1; i <= n; ++i)
        for (int c = 1; c <= m; ++c) {
            if (i == 11 || i == 12)
                continue;
            const double u = ran1();
            x[i][c] = c % 3 == 0 ? std::floor(u * 4) : std::floor(u * 1000) / 100;
            if (i > 12 && ran1() < 0.2)
                x[i][c] = MISSING;
        }
    x[13] = x[2];
    x[20] = x[15];
    return x;
}

// Nucleotide codes 1-4: rows 2-18 are row 1 with a few changes, rows 7 and 12 repeat rows 3 and 9,
// and rows 14-18 have missing cells.
TarrayDD sequencefixture() {
    setseed(-59);
    const int n = 18, m = 40;
    TarrayDD x = makematrix(n, m);
    for (int c = 1; c <= m; ++c)
        x[1][c] = std::floor(ran1() * 4) + 1;
    for (int i = 2; i <= n; ++i)
        for (int c = 1; c <= m; ++c) {
            x[i][c] = ran1() < 0.15 ? std::floor(ran1() * 4) + 1 : x[1][c];
            if (i >= 14 && ran1() < 0.1)
                x[i][c] = MISSING;
        }
    x[7] = x[3];
    x[12] = x[9];
    return x;
}

} // namespace

// Every pairwise index built block by block gives the full matrix's values bit for bit, both orders
// and the diagonal, in blocks of several sizes; each pair of rows is in exactly one block, the blocks
// come row block by row block with the diagonal block last; no message is shown. Where the full
// routine fails, so do the blocks, silently.
TEST(DistanceIndex, BlocksGiveTheFullMatrixBitForBit) {
    const TarrayDD quantities = blockfixture(), sequences = sequencefixture();
    TarrayDD failing = sequences;
    failing[5].assign(failing[5].size(), 0.0); // not a nucleotide code; every column differs from the others
    failing[5][0] = sequences[5][0];
    const struct {
        int index;
        const TarrayDD* data;
    } cases[] = {{EUCLIDEANINDEX, &quantities},  {CHORDINDEX, &quantities},  {MANHATTANINDEX, &quantities},
                 {BRAYCURTISINDEX, &quantities}, {COSINEINDEX, &quantities}, {DICEINDEX, &quantities},
                 {JACCARDINDEX, &quantities},    {OCHIAIINDEX, &quantities}, {KULCZYNSKIINDEX, &quantities},
                 {SIMPSONINDEX, &quantities},    {HAMMINGINDEX, &sequences}, {JUKESCANTORINDEX, &sequences},
                 {TAJIMANEIINDEX, &sequences},   {TAMURAINDEX, &sequences},  {HAMMINGINDEX, &failing},
                 {JUKESCANTORINDEX, &failing},   {TAJIMANEIINDEX, &failing}, {TAMURAINDEX, &failing}};
    for (const auto& c : cases) {
        ASSERT_TRUE(ispairwiseindex(c.index)) << c.index;
        const TarrayDD& data = *c.data;
        const int n = static_cast<int>(data.size()) - 1, m = static_cast<int>(data[1].size()) - 1;
        // The complete rows alone too: there the full routine takes the paths for complete rows.
        for (const int rows : {n, 10}) {
            TarrayDD Z;
            int err = 0;
            {
                Messages quiet;
                indexsimilarity(c.index, data, Z, rows, m, err);
            }
            if (c.data == &failing && c.index != HAMMINGINDEX)
                EXPECT_EQ(err, 1) << indexname(c.index) << " must fail on the fixture";
            for (const int blockrows : {1, 4, 7, rows}) {
                const std::string what = std::string(indexname(c.index)) + ", rows " + std::to_string(rows) +
                                         ", blocks of " + std::to_string(blockrows);
                std::vector<std::vector<int>> seen(static_cast<size_t>(rows + 1), std::vector<int>(rows + 1, 0));
                int lasti0 = 0;
                bool lastdiagonal = true;
                Messages messages;
                const bool built = similarityblocks(c.index, data, rows, m, blockrows, [&](const Tsimilarityblock& b) {
                    EXPECT_TRUE(b.i0 > lasti0 ? lastdiagonal : b.i0 == lasti0 && !lastdiagonal) << what;
                    lasti0 = b.i0;
                    lastdiagonal = b.j0 == b.i0;
                    EXPECT_TRUE(lastdiagonal ? b.j1 == b.i1 : b.j1 < b.i0) << what;
                    // A failed full matrix is filled only up to its failure: nothing to compare.
                    for (int i = b.i0; i <= b.i1 && err == 0; ++i)
                        for (int j = b.j0; j <= std::min(b.j1, i); ++j) {
                            ++seen[i][j];
                            EXPECT_EQ(bitsof(b.value(i, j)), bitsof(Z[i][j])) << what << ": " << i << ", " << j;
                            EXPECT_EQ(bitsof(b.value(j, i)), bitsof(Z[j][i])) << what << ": " << j << ", " << i;
                        }
                    return true;
                });
                EXPECT_TRUE(messages.seen.empty()) << what;
                EXPECT_EQ(built, err == 0) << what;
                if (!built)
                    continue;
                EXPECT_TRUE(lastdiagonal) << what;
                for (int i = 1; i <= rows; ++i)
                    for (int j = 1; j <= i; ++j)
                        ASSERT_EQ(seen[i][j], 1) << what << ": " << i << ", " << j;
            }
        }
    }
}

// Only the pairwise indices are built by blocks; a visitor that returns false stops them.
TEST(DistanceIndex, BlocksRefuseOtherIndicesAndStopWhenAsked) {
    const TarrayDD data = blockfixture();
    const int pairwise[] = {EUCLIDEANINDEX, CHORDINDEX,       MANHATTANINDEX, BRAYCURTISINDEX, COSINEINDEX,
                            DICEINDEX,      JACCARDINDEX,     OCHIAIINDEX,    KULCZYNSKIINDEX, SIMPSONINDEX,
                            HAMMINGINDEX,   JUKESCANTORINDEX, TAJIMANEIINDEX, TAMURAINDEX};
    for (int index = 0; index <= GEOGRAPHICALINDEX; ++index) {
        const bool want = std::find(std::begin(pairwise), std::end(pairwise), index) != std::end(pairwise);
        EXPECT_EQ(ispairwiseindex(index), want) << index;
        if (want)
            continue;
        int calls = 0;
        EXPECT_FALSE(similarityblocks(index, data, 27, 11, 4, [&](const Tsimilarityblock&) { return ++calls, true; }))
            << index;
        EXPECT_EQ(calls, 0) << index;
    }
    int calls = 0;
    EXPECT_FALSE(
        similarityblocks(EUCLIDEANINDEX, data, 27, 11, 4, [&](const Tsimilarityblock&) { return ++calls < 3; }));
    EXPECT_EQ(calls, 3);
}
