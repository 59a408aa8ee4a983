// Unitary associations: maximal cliques, contradictions, removal of cycles and the longest path.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/analyses/stratigraphy/uadata.h"

using ::testing::ElementsAre;

namespace {

levelT level(std::vector<int> taxa, const std::string& label = {}) {
    levelT l = newlevel(1, 1, 0);
    for (int t : taxa)
        includebigset(l.taxa, t);
    l.levelabel = label;
    return l;
}

// An engine with a taxon relation matrix of n taxa (all 0) and the given cliques.
struct Tcliques : Tuarun {
    int n;
    Tcliques(int taxa, std::vector<levelT> cliques) : n(taxa) {
        ua.st.BGD.assign(n + 1, TarrayI(n + 1, 0));
        ua.st.BGE = std::move(cliques);
    }
    void cooccur(std::vector<int> taxa) {
        for (int i : taxa)
            for (int j : taxa)
                ua.st.BGD[i][j] = -1;
    }
};

// Three cliques A {1,2}, B {3,4}, C {5,6}: A below B with some contradiction, B below C, C below A
// with the most balanced evidence.
Tcliques threecycle() {
    Tcliques c(6, {level({1, 2}, "A"), level({3, 4}, "B"), level({5, 6}, "C")});
    auto& D = c.ua.st.BGD;
    D[1][3] = 5; // A below B: 6
    D[4][2] = 1; // B below A: 2
    D[3][5] = 5; // B below C: 6
    D[5][1] = 2; // C below A: 3
    D[2][6] = 1; // A below C: 2
    return c;
}

} // namespace

TEST(UaCliques, GrowthMarksTheLabelAndEqualCliquesMerge) {
    Tcliques c(4, {});
    c.cooccur({1, 2, 3});
    c.cooccur({4});
    c.ua.st.BGC = {level({1, 2}, "a"), level({4}, "b"), level({2, 3}, "c")};
    c.ua.maximal_cliques(4);
    ASSERT_EQ(c.ua.st.BGE.size(), 2u);
    // a and c (the larger horizons first) both grow into {1, 2, 3}; of equal cliques the later
    // stays.
    EXPECT_EQ(c.ua.st.BGE[0].levelabel, "c*");
    EXPECT_EQ(c.ua.st.BGE[1].levelabel, "b");
    EXPECT_THAT(members(c.ua.st.BGE[0].taxa, 4), ElementsAre(1, 2, 3));
    EXPECT_EQ(c.ua.st.maxcliq, "3"); // the count while growing, before the compaction
}

TEST(UaCliques, ThreeCliqueCycleLosesItsMostBalancedArc) {
    Tcliques c = threecycle();
    EXPECT_EQ(c.ua.makematrix_h(6), 2);
    const auto& F = c.ua.st.BGF;
    EXPECT_EQ(F[1][2], 6);
    EXPECT_EQ(F[2][1], -6);
    EXPECT_EQ(F[2][3], 2147483646);
    EXPECT_EQ(F[3][1], 3);
    EXPECT_EQ(F[1][1], 0);
    ASSERT_EQ(c.ua.st.contralist.size(), 2u);
    const contraT& k = c.ua.st.contralist[0];
    EXPECT_EQ(k.cliq1, 2);
    EXPECT_EQ(k.cliq2, 1);
    EXPECT_EQ(k.levelabel1, "B");
    EXPECT_EQ(k.ibelowj, 1);
    EXPECT_EQ(k.jbelowi, 1);
    const std::vector<arcT> arcs = c.ua.contraarcs(k, 6);
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_EQ(arcs[0].taxinc1, 3);
    EXPECT_EQ(arcs[0].taxinc2, 1);
    EXPECT_EQ(arcs[0].reprod, -5);
    EXPECT_EQ(arcs[1].taxinc1, 4);
    EXPECT_EQ(arcs[1].reprod, 1);

    EXPECT_EQ(c.ua.connexe(6), 3);
    EXPECT_EQ(c.ua.st.MMM, 3);
    const auto& G = c.ua.st.BGG;
    EXPECT_EQ(G[3][1], 0);
    EXPECT_EQ(G[1][3], 0);
    EXPECT_EQ(G[1][2], 6);
    EXPECT_THAT(c.statuses, ElementsAre("Removing cycles pass 1", "Removing cycles pass 2"));
    EXPECT_TRUE(c.ua.st.BGE[0].taxlist.empty());

    EXPECT_EQ(c.ua.maximumpath(6, 0), 0);
    EXPECT_THAT(c.ua.st.pathmax, ElementsAre(1, 2, 3));
    EXPECT_EQ(c.ua.st.bghM, 3);
    EXPECT_EQ(c.ua.st.BGH[2][3], 1);
    EXPECT_EQ(c.ua.st.BGH[2][1], 0);
}

TEST(UaCliques, BalancedEvidenceGivesNoArcButAContradiction) {
    Tcliques c(4, {level({1, 2}), level({3, 4})});
    c.ua.st.BGD[1][3] = 1;
    c.ua.st.BGD[4][2] = 1;
    EXPECT_EQ(c.ua.makematrix_h(4), 1);
    EXPECT_EQ(c.ua.st.BGF[1][2], 0);
    EXPECT_EQ(c.ua.st.BGF[2][1], 0);
    EXPECT_EQ(c.ua.connexe(4), 0);
    EXPECT_EQ(c.ua.maximumpath(4, 0), 1);
    EXPECT_THAT(c.messages, ElementsAre("No superpositions between cliques - no stratigraphic information"));
}

TEST(UaCliques, HardSuperpositionWinsAndWeighsMinusOne) {
    Tcliques c(4, {level({1, 2}), level({3, 4})});
    c.ua.st.BGD[1][3] = uamaxint;
    c.ua.st.BGD[4][2] = 7;
    EXPECT_EQ(c.ua.makematrix_h(4), 1);
    EXPECT_EQ(c.ua.st.BGF[1][2], uamaxint);
    EXPECT_EQ(c.ua.st.BGF[2][1], -uamaxint);
}

// Path A {1} below B {2, 5} below C {3} (cliques 1, 3, 4), and clique 2, D, placed by the case;
// D comes before B so that a path through D is not preferred.
struct Tplacecase {
    std::vector<int> taxa;  // D's taxa
    std::vector<int> below; // path cliques (1..3) that lie below D
    std::vector<int> above; // path cliques that lie above D
    int threshold;
    int mergedinto; // path position whose BGH row takes D's taxa, 0 = unmerged
    bool cherry;
    int ua1, ua2; // for an unmerged D
};

class UaPlace : public ::testing::TestWithParam<Tplacecase> {};

TEST_P(UaPlace, OffPathClique) {
    const Tplacecase& pc = GetParam();
    Tcliques c(6, {level({1}), level(pc.taxa), level({2, 5}), level({3})});
    auto& D = c.ua.st.BGD;
    D[1][2] = D[2][3] = 1;
    for (int b : pc.below)
        D[b][pc.taxa.back()] = 1;
    for (int a : pc.above)
        D[pc.taxa.back()][a] = 1;
    c.ua.makematrix_h(6);
    c.ua.connexe(6);
    ASSERT_EQ(c.ua.maximumpath(6, pc.threshold), 0);
    ASSERT_THAT(c.ua.st.pathmax, ElementsAre(1, 3, 4));
    const levelT& d = c.ua.st.BGE[1];
    EXPECT_EQ(d.cherry, pc.cherry);
    EXPECT_EQ(d.notmerged, pc.mergedinto == 0);
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(c.ua.st.BGH[k][pc.taxa.back()], k == pc.mergedinto ? 1 : 0) << k;
    if (pc.mergedinto == 0) {
        EXPECT_EQ(d.ua1, pc.ua1);
        EXPECT_EQ(d.ua2, pc.ua2);
        EXPECT_THAT(c.messages, ElementsAre("Some cliques left unconnected - compositing of sections recommended"));
    } else {
        EXPECT_TRUE(c.messages.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UaPlace,
                         ::testing::Values(
                             // Unrelated, no shared taxon: a dead end at both ends over the whole path.
                             Tplacecase{{6}, {}, {}, 0, 0, true, 1, 3},
                             // Shares taxon 5 with B (1 of 3 taxa): merged by overlap at threshold 0 and 33 ...
                             Tplacecase{{5, 6}, {}, {}, 0, 2, true, 0, 0},
                             Tplacecase{{5, 6}, {}, {}, 33, 2, true, 0, 0},
                             // ... and not at threshold 34 or 100.
                             Tplacecase{{5, 6}, {}, {}, 34, 0, true, 1, 3},
                             Tplacecase{{5, 6}, {}, {}, 100, 0, true, 1, 3},
                             // Between A and C: merged into B by position.
                             Tplacecase{{6}, {1}, {3}, 0, 2, false, 0, 0},
                             // Above A only: a dead end at the top, from position 2 up.
                             Tplacecase{{6}, {1}, {}, 0, 0, true, 2, 3},
                             // Below C only: a dead end at the base, up to position 2.
                             Tplacecase{{6}, {}, {3}, 0, 0, true, 1, 2}));

TEST(UaCliques, PathPrefersTheHighestNumberedPredecessor) {
    // 1 -> 2 -> 4 and 1 -> 3 -> 4: both of length 2, the path runs through 3.
    TarrayII M(5, TarrayI(5, 0));
    for (auto [a, b] : {std::pair{1, 2}, {2, 4}, {1, 3}, {3, 4}}) {
        M[a][b] = 1;
        M[b][a] = -1;
    }
    EXPECT_THAT(longestpath(M, 4), ElementsAre(1, 3, 4));
    TarrayI order = topologicalorder(M, 4);
    EXPECT_THAT(order, ElementsAre(0, 1, 2, 3, 4));
    TarrayII W = M;
    EXPECT_EQ(vertex_wo_incoming(W, 4), 1);
    TarrayI lengths;
    setlengths(2, 4, M, order, lengths);
    EXPECT_THAT(lengths, ElementsAre(-1, -1, 0, -1, 1));
}

TEST(UaCliques, SmallestFreeVertexFirstAndBlockedOrder) {
    // 3 below 1, 2 free: order 2, 3, 1.
    TarrayII M(4, TarrayI(4, 0));
    M[3][1] = 1;
    M[1][3] = -1;
    EXPECT_THAT(topologicalorder(M, 3), ElementsAre(0, 2, 3, 1));
    // A cycle 1 -> 2 -> 1 blocks both: zeros after the free vertex 3.
    TarrayII C(4, TarrayI(4, 0));
    C[1][2] = C[2][1] = 1;
    C[1][2] = -1;
    C[2][1] = -1;
    EXPECT_THAT(topologicalorder(C, 3), ElementsAre(0, 3, 0, 0));
}

TEST(UaCliques, Closures) {
    TarrayII M(5, TarrayI(5, 0));
    M[1][2] = 1, M[2][1] = -1, M[2][3] = 1, M[3][2] = -1;
    bitvec s = newbits(4);
    findsuccessors(1, s, 4, M);
    EXPECT_TRUE(bittest(s, 1) && bittest(s, 2) && bittest(s, 3) && !bittest(s, 4));
    bitvec p = newbits(4);
    findpredecessors(3, p, 4, M);
    EXPECT_TRUE(bittest(p, 1) && bittest(p, 2) && bittest(p, 3) && !bittest(p, 4));
    bitvec r = newbits(4);
    findpredecessors_rev(3, r, 4, M);
    EXPECT_TRUE(bittest(r, 1) && bittest(r, 2));
}
