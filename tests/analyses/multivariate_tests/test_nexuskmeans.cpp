/*
 * Checks how cluster and neighbour-joining trees are written as Newick text and wrapped in a NEXUS
 * file, and how k-means assigns items to clusters. The tree tests build two-leaf trees whose
 * branch lengths can be worked out by hand and compare whole strings. The k-means tests go from
 * given centres, through ties and empty clusters, to randomly drawn starts. Matrices and
 * assignment vectors count from 1, so element 0 of an expected assignment is an unused 0.
 */
#include <gtest/gtest.h>

#include "analyses/multivariate_tests/kmeans.h"
#include "analyses/multivariate_tests/nexustree.h"
#include "analyses/multivariate_tests/treewindows.h"
#include "numlib/random.h"
#include "platform/numberformat.h"
#include "tests/analyses/multivariate_tests/clustertesting.h"

namespace {

clustertree::nodetypeP twoleaves(double level) {
    auto leaves = clustertree::makeleaves(2, {"A", "B"}, {}, {}, 1.0);
    auto root = std::make_unique<clustertree::nodetype>();
    root->level = level;
    root->left = std::move(leaves[0]);
    root->right = std::move(leaves[1]);
    return root;
}

TEST(Nexus, TwoLeavesWithAndWithoutSupport) {
    auto root = twoleaves(0.6);
    // A branch length is the difference between the levels of its two ends: 1.0 - 0.6 = 0.4.
    EXPECT_EQ(clusternewick(root.get(), 0, nexuslength), "(A:0.4,B:0.4):0");
    root->numrep = 7;
    // Support is written as a percentage of the replicates, 7 of 7 giving 100.
    EXPECT_EQ(clusternewick(root.get(), 7, nexuslength), "(A:0.4,B:0.4)100:0");
    EXPECT_EQ(nexusfile("(A:0.4,B:0.4):0"), "#NEXUS\nbegin trees;\n\nutree TAVO_cluster=\n(A:0.4,B:0.4):0;\n\nend;\n");
}

TEST(Nexus, LengthsHaveFourDigitsAndAPointInEveryLocale) {
    // The separator is a global setting; it is reset at the end so that later tests do not inherit
    // the comma.
    setdecimalseparator(QLatin1Char(','));
    EXPECT_EQ(nexuslength(1.0 / 3), "0.3333");
    EXPECT_EQ(nexuslength(12345.6), "1.235E04");
    auto root = twoleaves(-2.5);
    root->left->level = 0;
    root->right->level = 0;
    EXPECT_EQ(clusternewick(root.get(), 0, nexuslength), "(A:2.5,B:2.5):0");
    setdecimalseparator(QChar());
}

TEST(Nexus, NamesThatWouldBreakTheTreeAreQuoted) {
    // A quote inside a name is doubled as well as enclosed, while an underscore needs no quoting
    // and an empty name stays empty.
    const struct {
        const char* name;
        const char* written;
    } cases[] = {{"plain_name", "plain_name"},
                 {"two words", "'two words'"},
                 {"a,b", "'a,b'"},
                 {"(x)", "'(x)'"},
                 {"a:b;c", "'a:b;c'"},
                 {"[c]", "'[c]'"},
                 {"O'Brien", "'O''Brien'"},
                 {"say \"hi\"", "'say \"hi\"'"},
                 {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(newickname(c.name), c.written) << c.name;
}

TEST(Nexus, NeighbourJoiningLengthsFromTheParents) {
    TarrayDD D = matrixof({{0, 0.8}, {0.8, 0}});
    njtree::nodetypeP root;
    ASSERT_TRUE(njtree::neighjoin(root, njtree::makeleaves(2, {"A", "B c"}, {}), D, 2));
    // Two rows need no joining step, so the distance is halved: 0.8 / 2 = 0.4.
    EXPECT_EQ(njnewick(root.get(), nexuslength), "(A:0.4,'B c':0.4):0");
}

TarrayDD items(std::initializer_list<std::initializer_list<double>> rows) { return matrixof(rows); }

TEST(Kmeans, LloydFromGivenCentresMatchesThePeer) {
    // R 4.2: kmeans(x, centers = x[c(1, 5, 9), ], algorithm = "Lloyd")$cluster
    const TarrayDD x = peerdata();
    TarrayDD C = makematrix(3, 3);
    C[1] = x[1];
    C[2] = x[5];
    C[3] = x[9];
    TarrayI s;
    kmeanslloyd(x, 12, 3, 3, C, s);
    EXPECT_EQ(s, (TarrayI{0, 1, 3, 1, 1, 2, 3, 2, 2, 3, 1, 1, 3}));
}

TEST(Kmeans, TiesGoToTheLowerClusterAndEmptyClustersKeepTheirCentre) {
    // Item 2 lies halfway between the centres: cluster 1.
    TarrayDD C = items({{0}, {2}});
    TarrayI s;
    kmeanslloyd(items({{0}, {1}, {2}}), 3, 1, 2, C, s);
    EXPECT_EQ(s, (TarrayI{0, 1, 1, 2}));
    // Centre 3 attracts nothing and stays.
    TarrayDD C3 = items({{0}, {10}, {100}});
    kmeanslloyd(items({{0}, {1}, {10}, {11}}), 4, 1, 3, C3, s);
    EXPECT_EQ(s, (TarrayI{0, 1, 1, 2, 2}));
    EXPECT_EQ(C3[3][1], 100);
    // Centre 1 moved to the mean of its items, (0 + 1) / 2.
    EXPECT_EQ(C3[1][1], 0.5);
}

TEST(Kmeans, StartingCentresAreDistinctAndNonZero) {
    const TarrayDD x = items({{0, 0}, {1, 1}, {1, 1}, {1, 1}, {2, 5}, {0, 0}});
    EXPECT_TRUE(kmeansdrawable(x, 6, 2, 2));
    // Leaving out zero rows and repeats, just (1, 1) and (2, 5) remain, too few for three centres.
    EXPECT_FALSE(kmeansdrawable(x, 6, 2, 3));
    for (uint32_t seed : {1u, 5u, 99u}) {
        setplatformseed(seed);
        const TarrayDD C = kmeansstart(x, 6, 2, 2);
        EXPECT_NE(C[1], C[2]);
        for (int e = 1; e <= 2; ++e)
            EXPECT_FALSE(C[e][1] == 0 && C[e][2] == 0);
        TarrayI s;
        kmeans(x, 6, 2, 2, s);
        EXPECT_EQ(s[2], s[3]); // identical rows end together
        EXPECT_EQ(s[3], s[4]);
    }
}

} // namespace
