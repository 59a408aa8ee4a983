#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "analyses/multivariate_tests/neighjoin.h"
#include "numlib/distanceindex.h"
#include "numlib/random.h"
#include "tests/analyses/multivariate_tests/clustertesting.h"

using namespace njtree;

namespace {

nodetypeP join(TarrayDD D, int outgroup = 0) {
    const int n = static_cast<int>(D.size()) - 1;
    nodetypeP root;
    EXPECT_TRUE(neighjoin(root, makeleaves(n, {}, {}), D, n, outgroup));
    return root;
}

// The length of the branch leading to the leaf of a row.
double terminal(const nodetype* node, int row) {
    for (const auto* c : {node->left.get(), node->right.get()}) {
        if (!c)
            continue;
        if (!c->left && c->index == row)
            return c == node->left.get() ? node->lbranchlength : node->rbranchlength;
        const double t = terminal(c, row);
        if (t >= 0)
            return t;
    }
    return -1;
}

TarrayDD euclid(const TarrayDD& data) {
    TarrayDD D;
    int err = 0;
    indexdistance(EUCLIDEANINDEX, data, D, static_cast<int>(data.size()) - 1, static_cast<int>(data[1].size()) - 1,
                  err);
    return D;
}

// R 4.2 ape::cophenetic.phylo(nj(dist(peerdata()))), lower triangle by rows 2..12.
const std::vector<std::vector<double>> apepaths = {
    {2.6598143329102997},
    {2.0322401432901573, 3.0959983412213448},
    {3.1118553395567754, 2.9156278811944261, 3.5480393478678205},
    {4.4960686086201198, 3.1521036057267477, 4.9322526169311658, 4.7518821569042462},
    {4.0271567278141687, 3.8309292694518189, 4.4633407361252138, 2.0435010154692237, 5.6671835451616399},
    {4.8775434452059585, 3.5335784423125864, 5.3137274535170036, 5.133356993490084, 1.9798989873223327,
     6.0486583817474777},
    {3.7611700157103276, 2.4172050128169551, 4.1973540240213723, 4.0169835639944536, 1.5875577582072675,
     4.9322849522518464, 1.9690325947931062},
    {3.4675548788621557, 1.6176088626045448, 3.9037388871732008, 3.7233684271462817, 3.9598441516786034,
     4.6386698154036754, 4.3413189882644421, 3.2249455587688112},
    {3.8108724712509021, 3.6146450128885523, 4.2470564795619472, 1.8272167589059571, 5.4508992885983734,
     2.1656407827707715, 5.8323741251842112, 4.7160006956885798, 4.4223855588404088},
    {2.5217736657997976, 2.3255462074374482, 2.9579576741108426, 1.4011918027751755, 4.1618004831472684,
     2.3164931910325683, 4.5432753197331071, 3.4269018902374757, 3.1332867533893038, 2.1002089344693018},
    {3.6636354925555117, 1.8136894762979008, 4.0998195008665572, 3.9194490408396376, 4.1559247653719593,
     4.8347504290970313, 4.537399601957798, 3.4210261724621671, 2.220360331117452, 4.6184661725337648,
     3.3293673670826598}};

TEST(NeighbourJoining, PathLengthsMatchThePeer) {
    const TarrayDD D = euclid(peerdata());
    for (int outgroup : {0, 1, 7}) {
        const nodetypeP root = join(D, outgroup);
        const TarrayDD t = treedistances(root.get(), 12);
        for (int i = 2; i <= 12; ++i)
            for (int j = 1; j < i; ++j)
                EXPECT_NEAR(t[i][j], apepaths[static_cast<size_t>(i - 2)][static_cast<size_t>(j - 1)], 1e-10)
                    << i << "," << j << " outgroup " << outgroup;
        EXPECT_EQ(root->name, "root");
        EXPECT_EQ(root->nodesabove, 12);
    }
}

TEST(NeighbourJoining, TwoAndThreeRows) {
    // Two rows: no joining step, half the distance on each side of the root.
    nodetypeP two = join(matrixof({{0, 4}, {4, 0}}));
    EXPECT_EQ(two->lbranchlength, 2);
    EXPECT_EQ(two->rbranchlength, 2);
    EXPECT_EQ(two->left->index, 1);
    EXPECT_EQ(two->right->index, 2);
    // Three rows: one step (c - 2 = 1) joins the pair with the lowest Q (all equal: the first pair,
    // i = 2, j = 1), then the root halves the last branch.
    nodetypeP three = join(matrixof({{0, 3, 4}, {3, 0, 5}, {4, 5, 0}}));
    ASSERT_TRUE(three->right && three->right->left);
    const nodetype* pair = three->left->left ? three->left.get() : three->right.get();
    EXPECT_EQ(pair->name, "internal");
    EXPECT_EQ(pair->left->index, 2);
    EXPECT_EQ(pair->right->index, 1);
    // r = 7, 8, 9: left length (8 - 7) / 2 + 3 / 2 = 2, right 1; the third row at (5 + 4 - 3) / 2 = 3.
    EXPECT_EQ(pair->lbranchlength, 2);
    EXPECT_EQ(pair->rbranchlength, 1);
    EXPECT_EQ(three->lbranchlength, 1.5);
    EXPECT_EQ(three->rbranchlength, 1.5);
}

TEST(NeighbourJoining, NegativeBranchMovesToItsSibling) {
    // Row 1 far from 2 but row 2 near everything: the raw left length is negative.
    const nodetypeP root = join(matrixof({{0, 1, 9, 9}, {1, 0, 1, 1}, {9, 1, 0, 9}, {9, 1, 9, 0}}));
    struct Walk {
        static void run(const nodetype* n) {
            if (!n->left)
                return;
            EXPECT_GE(n->lbranchlength, 0);
            EXPECT_GE(n->rbranchlength, 0);
            run(n->left.get());
            run(n->right.get());
        }
    };
    Walk::run(root.get());
}

TEST(NeighbourJoining, OutgroupRooting) {
    const TarrayDD D = euclid(peerdata());
    const nodetypeP midpoint = join(D);
    const nodetypeP first = join(D, 1);
    // The outgroup leaf is the root's left child with half its terminal branch on each side.
    ASSERT_FALSE(first->left->left);
    EXPECT_EQ(first->left->index, 1);
    EXPECT_EQ(first->lbranchlength, first->rbranchlength);
    // Half of row 1's terminal branch of the midpoint tree on each side; the path lengths stay.
    EXPECT_NEAR(first->lbranchlength * 2, terminal(midpoint.get(), 1), 1e-12);
    const TarrayDD a = treedistances(midpoint.get(), 12), b = treedistances(first.get(), 12);
    for (int i = 2; i <= 12; ++i)
        for (int j = 1; j < i; ++j)
            EXPECT_NEAR(a[i][j], b[i][j], 1e-12);
    // An outgroup that is a child of the midpoint root gives the midpoint lengths.
    const nodetype* child = !midpoint->left->left ? midpoint->left.get() : midpoint->right.get();
    if (!child->left) {
        const nodetypeP same = join(D, child->index);
        EXPECT_EQ(same->lbranchlength, midpoint->lbranchlength);
        EXPECT_EQ(same->rbranchlength, midpoint->rbranchlength);
    }
}

TEST(NeighbourJoining, UndefinedDistancesFindNoPair) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    TarrayDD D = matrixof({{0, nan, nan}, {nan, 0, nan}, {nan, nan, 0}});
    nodetypeP root;
    EXPECT_FALSE(neighjoin(root, makeleaves(3, {}, {}), D, 3));
    EXPECT_FALSE(root);
    const double inf = std::numeric_limits<double>::infinity();
    TarrayDD huge = matrixof({{0, inf, inf}, {inf, 0, inf}, {inf, inf, 0}});
    EXPECT_FALSE(neighjoin(root, makeleaves(3, {}, {}), huge, 3));
}

TEST(NeighbourJoining, BootstrapCountsEveryCladeOfIdenticalReplicates) {
    // Columns that are all alike give the main tree in every replicate.
    TarrayDD data = makematrix(6, 4);
    for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 4; ++j)
            data[i][j] = i * i;
    TarrayDD D = euclid(data);
    nodetypeP root;
    ASSERT_TRUE(neighjoin(root, makeleaves(6, {}, {}), D, 6, 2));
    setseed(-3);
    ASSERT_TRUE(njboot(root.get(), data, 6, 4, 2, 5, [](const TarrayDD& x, TarrayDD& d, int& err) {
        indexdistance(EUCLIDEANINDEX, x, d, 6, 4, err);
    }));
    struct Walk {
        static void run(const nodetype* n) {
            if (!n->left)
                return;
            EXPECT_EQ(n->numrep, 5.0);
            run(n->left.get());
            run(n->right.get());
        }
    };
    Walk::run(root.get());
    // A replicate that cannot be built ends the bootstrap.
    EXPECT_FALSE(njboot(root.get(), data, 6, 4, 2, 5, [](const TarrayDD&, TarrayDD&, int& err) { err = 1; }));
}

} // namespace
