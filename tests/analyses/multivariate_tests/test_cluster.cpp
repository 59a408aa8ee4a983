#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "analyses/multivariate_tests/clades.h"
#include "analyses/multivariate_tests/cluster.h"
#include "numlib/distanceindex.h"
#include "numlib/distances.h"
#include "numlib/messages.h"
#include "numlib/random.h"
#include "tests/analyses/multivariate_tests/clustertesting.h"

using namespace clustertree;

namespace {

struct Tpeerclade {
    Tclade rows;
    double value;
};

nodetypeP cluster(Tjoiner joiner, const TarrayDD& data, int index = EUCLIDEANINDEX,
                  Tconstraint constraint = Tconstraint::none, const TarrayI& groups = {}, int* errout = nullptr) {
    const int n = static_cast<int>(data.size()) - 1, m = static_cast<int>(data[1].size()) - 1;
    TarrayDD Z;
    int err = 0, clevel = 0;
    if (joiner != Tjoiner::ward)
        indexsimilarity(index, data, Z, n, m, err);
    const double leaflevel = isdistanceindex(index) || joiner == Tjoiner::ward ? 0 : 1;
    nodetypeP root;
    if (err == 0)
        root = buildtree(joiner, constraint, Z, data, m, makeleaves(n, {}, {}, groups, leaflevel), err, clevel);
    if (errout)
        *errout = err;
    return root;
}

// The merges of R 4.2 hclust on dist(peerdata()): leaf sets and heights.
const Tpeerclade average[] = {{{4, 11}, 1.3601470508735445},
                              {{7, 8}, 1.435270009440732},
                              {{2, 9}, 1.6763054614240211},
                              {{4, 10, 11}, 1.8066507830074543},
                              {{2, 9, 12}, 1.9876766042979384},
                              {{1, 3}, 2.0322401432901573},
                              {{5, 7, 8}, 2.0506096654409873},
                              {{4, 6, 10, 11}, 2.3072828734787252},
                              {{1, 2, 3, 9, 12}, 3.4032988145045024},
                              {{1, 2, 3, 4, 6, 9, 10, 11, 12}, 3.7667121039199278},
                              {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 4.3064126718691762}};
const Tpeerclade single[] = {{{4, 11}, 1.3601470508735445},
                             {{7, 8}, 1.435270009440732},
                             {{2, 9}, 1.6763054614240211},
                             {{2, 9, 12}, 1.7549928774784245},
                             {{4, 10, 11}, 1.7748239349298849},
                             {{5, 7, 8}, 1.9798989873223327},
                             {{1, 3}, 2.0322401432901573},
                             {{4, 6, 10, 11}, 2.0322401432901573},
                             {{1, 3, 4, 6, 10, 11}, 2.3108440016582681},
                             {{2, 5, 7, 8, 9, 12}, 2.3366642891095846},
                             {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 2.4062418831031938}};
// hclust "ward.D2" merges with the within sum of squares of each merged cluster (R).
const Tpeerclade wardss[] = {{{4, 11}, 0.925},
                             {{7, 8}, 1.03},
                             {{2, 9}, 1.405},
                             {{4, 10, 11}, 2.7933333333333334},
                             {{1, 3}, 2.065},
                             {{2, 9, 12}, 3.6066666666666674},
                             {{5, 7, 8}, 3.4933333333333318},
                             {{4, 6, 10, 11}, 6.155},
                             {{1, 2, 3, 9, 12}, 17.284},
                             {{1, 2, 3, 4, 6, 9, 10, 11, 12}, 45.52},
                             {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 78.793333333333337}};

template <size_t K> void expectclades(const nodetype* root, const Tpeerclade (&peer)[K], double (*level)(double)) {
    const auto clades = cladesof(root);
    ASSERT_EQ(clades.size(), K);
    for (const auto& c : peer) {
        const auto found = clades.find(c.rows);
        ASSERT_NE(found, clades.end());
        EXPECT_NEAR(found->second, level(c.value), 1e-12);
    }
}

TEST(Cluster, JoinersGiveThePeerMergesAndLevels) {
    const TarrayDD data = peerdata();
    auto negated = [](double h) { return -h; };
    expectclades(cluster(Tjoiner::pairedgroup, data).get(), average, +negated);
    expectclades(cluster(Tjoiner::singlelinkage, data).get(), single, +negated);
    // Ward: the same merges as ward.D2; levels -sqrt(within SS of the merged cluster).
    expectclades(
        cluster(Tjoiner::ward, data).get(), wardss, +[](double ss) { return -std::sqrt(ss); });
}

TEST(Cluster, CopheneticCorrelationMatchesThePeer) {
    const TarrayDD data = peerdata();
    TarrayDD Z;
    int err = 0;
    indexsimilarity(EUCLIDEANINDEX, data, Z, 12, 3, err);
    double r = 0;
    // R: cor(cophenetic(hclust(d, m)), d).
    ASSERT_TRUE(cophenetic(Z, 12, cluster(Tjoiner::pairedgroup, data).get(), r));
    EXPECT_NEAR(r, 0.74283989690865104, 1e-12);
    ASSERT_TRUE(cophenetic(Z, 12, cluster(Tjoiner::singlelinkage, data).get(), r));
    EXPECT_NEAR(r, 0.6941707826133563, 1e-12);
}

TEST(Cluster, BoundedSimilarityLevelsAreOneMinusThePeerHeight) {
    // R vegan 2.6: hclust(vegdist(x, "bray"), "average") and the cophenetic correlation.
    const Tpeerclade bray[] = {{{7, 8}, 0.066176470588235267},
                               {{2, 9}, 0.084745762711864389},
                               {{4, 11}, 0.097674418604651189},
                               {{2, 9, 12}, 0.099181420140871904},
                               {{5, 7, 8}, 0.10626535626535624},
                               {{4, 10, 11}, 0.12410608572105139},
                               {{4, 6, 10, 11}, 0.13431959491822618},
                               {{1, 3}, 0.15422885572139305},
                               {{2, 5, 7, 8, 9, 12}, 0.18437919905150882},
                               {{2, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 0.23667063822842729},
                               {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 0.25911084777921956}};
    const TarrayDD data = peerdata();
    const nodetypeP root = cluster(Tjoiner::pairedgroup, data, BRAYCURTISINDEX);
    expectclades(
        root.get(), bray, +[](double h) { return 1 - h; });
    TarrayDD Z;
    int err = 0;
    indexsimilarity(BRAYCURTISINDEX, data, Z, 12, 3, err);
    double r = 0;
    ASSERT_TRUE(cophenetic(Z, 12, root.get(), r));
    EXPECT_NEAR(r, 0.75819860616221402, 1e-12);
}

// The joiners keep their candidates between passes without constraint and search every pair under
// a constraint; a group constraint with every row in one group constrains nothing, so both ways must
// give the same tree, level for level. Rows of few distinct values make ties.
TEST(Cluster, KeptCandidatesGiveTheTreeOfTheFullSearch) {
    setseed(-11);
    for (int ties : {0, 1}) {
        const int n = 150;
        TarrayDD data = makematrix(n, 4);
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= 4; ++j)
                data[i][j] = ties ? std::floor(ran1() * 3) : ran1();
        const TarrayI onegroup(n + 1, 1);
        for (Tjoiner j : {Tjoiner::pairedgroup, Tjoiner::singlelinkage}) {
            const auto free = cladesof(cluster(j, data).get());
            const auto searched = cladesof(cluster(j, data, EUCLIDEANINDEX, Tconstraint::groups, onegroup).get());
            EXPECT_EQ(free, searched) << static_cast<int>(j) << " ties " << ties;
        }
    }
}

// Ward's rule written out plainly: every pass finds each cluster's nearest (smallest increase of
// the within-group sum of squares, by wgss over the member rows, the rows of the cluster earlier in
// the list first; the first in list order among equals) and joins each pair that are each other's
// nearest (a rival counts when smaller by more than 1e-30), neither joined before in the pass; the
// left child is the cluster earlier in the list, and new clusters are appended to the list. Returns
// the tree as text, children in order, levels as hexadecimal floats.
std::string plainward(const TarrayDD& data, int n, int m) {
    const std::vector<char> skip(static_cast<size_t>(m + 1), 0);
    struct Tplaincluster {
        std::vector<int> rows;
        std::string text;
    };
    std::vector<Tplaincluster> list;
    for (int i = 1; i <= n; ++i)
        list.push_back({{i}, std::to_string(i)});
    auto ss = [&](const std::vector<int>& a, const std::vector<int>* b) {
        std::vector<int> u = a;
        if (b)
            u.insert(u.end(), b->begin(), b->end());
        return wgss(data, u.data(), static_cast<int>(u.size()), m, skip);
    };
    auto inc = [&](size_t p, size_t o) {
        if (o < p)
            std::swap(p, o);
        return ss(list[p].rows, &list[o].rows) - ss(list[p].rows, nullptr) - ss(list[o].rows, nullptr);
    };
    while (list.size() > 1) {
        const size_t r = list.size();
        std::vector<size_t> nearest(r, r);
        for (size_t p = 0; p < r; ++p) {
            double v = 1e50;
            for (size_t o = 0; o < r; ++o)
                if (o != p && inc(p, o) < v) {
                    v = inc(p, o);
                    nearest[p] = o;
                }
        }
        std::vector<char> joined(r, 0);
        std::vector<Tplaincluster> made;
        for (size_t p = 0; p < r; ++p) {
            const size_t c = nearest[p];
            if (joined[p] || c == r || joined[c])
                continue;
            bool rival = false;
            for (size_t o = 0; o < r; ++o)
                rival = rival || (o != p && o != c && inc(c, o) < inc(p, c) - 1e-30);
            if (rival)
                continue;
            joined[p] = joined[c] = 1;
            const size_t left = std::min(p, c), right = std::max(p, c);
            char level[64];
            std::snprintf(level, sizeof level, "%a", -std::sqrt(ss(list[left].rows, &list[right].rows)));
            Tplaincluster u{list[left].rows, "(" + list[left].text + "," + list[right].text + ")" + level};
            u.rows.insert(u.rows.end(), list[right].rows.begin(), list[right].rows.end());
            made.push_back(std::move(u));
        }
        if (made.empty())
            return "no join";
        std::vector<Tplaincluster> next;
        for (size_t p = 0; p < r; ++p)
            if (!joined[p])
                next.push_back(std::move(list[p]));
        for (auto& u : made)
            next.push_back(std::move(u));
        list = std::move(next);
    }
    return list[0].text;
}

std::string treetext(const nodetype* node) {
    if (!node->left)
        return std::to_string(node->indx);
    char level[64];
    std::snprintf(level, sizeof level, "%a", node->level);
    return "(" + treetext(node->left.get()) + "," + treetext(node->right.get()) + ")" + level;
}

// Ward's joiner keeps its sums and candidates between passes; the tree must be the plain rule's, bit
// for bit: real values, rows of few distinct values (ties), wider rows.
TEST(Cluster, WardGivesThePlainRulesTreeBitForBit) {
    setseed(-23);
    resetgasdev(0);
    const struct { int n, m, kind; } sets[] = {{90, 3, 0}, {90, 4, 1}, {60, 12, 2}, {140, 2, 2}};
    for (const auto& set : sets) {
        TarrayDD data = makematrix(set.n, set.m);
        for (int i = 1; i <= set.n; ++i)
            for (int j = 1; j <= set.m; ++j)
                data[i][j] = set.kind == 0 ? ran1() : set.kind == 1 ? std::floor(ran1() * 3) : 100 * gasdev();
        const nodetypeP root = cluster(Tjoiner::ward, data);
        ASSERT_TRUE(root);
        EXPECT_EQ(treetext(root.get()), plainward(data, set.n, set.m)) << set.n << " x " << set.m;
    }
}

// A pair joins only when each is the other's nearest among all clusters of the pass; joining a
// cluster to its nearest among the clusters not yet joined in the pass gives another tree.
TEST(Cluster, WardGivesThePeersTree) {
    for (const auto& peer : wardpeers) {
        const TarrayDD x = matrixofrows(peer.rows);
        expectrward(cluster(Tjoiner::ward, x).get(), x, peer);
    }
}

// 64-bit FNV-1a of a text, to pin a large tree in a few digits.
unsigned long long fnv1a(const std::string& text) {
    unsigned long long h = 14695981039346656037ULL;
    for (const unsigned char c : text)
        h = (h ^ c) * 1099511628211ULL;
    return h;
}

// The data sets of the pinned trees (drawn in turn after setseed(-29) and resetgasdev(0)): normal
// rows, and rows of few distinct values, with the hashes of their paired-group and single-linkage
// trees.
struct Tpinnedset {
    int n, m, kind;
    unsigned long long upgma, single;
};
const Tpinnedset pinnedsets[] = {{400, 10, 0, 6946314547739160423ULL, 16722034030112636868ULL},
                                 {250, 3, 1, 13167460642800805109ULL, 1908958387530666134ULL}};
// n rows of m values drawn in turn: normal deviates, or (fewvalues) whole numbers from 0 to 2.
TarrayDD randomrows(int n, int m, bool fewvalues = false) {
    TarrayDD data = makematrix(n, m);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= m; ++j)
            data[i][j] = fewvalues ? std::floor(ran1() * 3) : gasdev();
    return data;
}
TarrayDD pinneddata(const Tpinnedset& set) { return randomrows(set.n, set.m, set.kind == 1); }

// The paired-group and single-linkage trees, children in order and levels bit for bit, pinned by the
// hash of their text: normal rows with the Euclidean index, and rows of few distinct values (many
// tied similarities). Any change in a merge, its order, a level or a tie changes the hash.
TEST(Cluster, PairedJoinersKeepTheirTreesBitForBit) {
    setseed(-29);
    resetgasdev(0);
    for (const auto& set : pinnedsets) {
        const TarrayDD data = pinneddata(set);
        const nodetypeP upgma = cluster(Tjoiner::pairedgroup, data), single = cluster(Tjoiner::singlelinkage, data);
        ASSERT_TRUE(upgma && single);
        EXPECT_EQ(fnv1a(treetext(upgma.get())), set.upgma) << set.n << " x " << set.m;
        EXPECT_EQ(fnv1a(treetext(single.get())), set.single) << set.n << " x " << set.m;
    }
}

// A similarity matrix that is not symmetric (as a user may type one): the joiners read S(x, y) for
// candidate x and searching node y. The trees are pinned by hash as above.
TEST(Cluster, PairedJoinersKeepTheirTreesOfAnAsymmetricMatrix) {
    setseed(-31);
    const int n = 120;
    TarrayDD Z = makematrix(n, n);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            Z[i][j] = std::floor(ran1() * 50);
    const TarrayDD data = makematrix(n, 1);
    const struct {
        Tjoiner joiner;
        unsigned long long hash;
    } cases[] = {{Tjoiner::pairedgroup, 1723630090595617875ULL}, {Tjoiner::singlelinkage, 12785996557596076780ULL}};
    for (const auto& c : cases) {
        TarrayDD work = Z;
        int err = 0, clevel = 0;
        const nodetypeP root =
            buildtree(c.joiner, Tconstraint::none, work, data, 1, makeleaves(n, {}, {}, {}, 0), err, clevel);
        ASSERT_TRUE(root);
        EXPECT_EQ(fnv1a(treetext(root.get())), c.hash) << static_cast<int>(c.joiner);
    }
}

// The joiners keep their values above the diagonal of Z: its diagonal and the entries below it,
// which the cophenetic correlation reads, stay as they were, and the tree is the one of a copy.
TEST(Cluster, JoinersLeaveTheLowerHalfOfTheMatrix) {
    setseed(-37);
    resetgasdev(0);
    const int n = 80, m = 3;
    const TarrayDD data = randomrows(n, m);
    TarrayDD Z;
    int err = 0;
    indexsimilarity(EUCLIDEANINDEX, data, Z, n, m, err);
    for (Tjoiner j : {Tjoiner::pairedgroup, Tjoiner::singlelinkage, Tjoiner::ward}) {
        TarrayDD work = Z;
        int clevel = 0;
        const nodetypeP root =
            buildtree(j, Tconstraint::none, work, data, m, makeleaves(n, {}, {}, {}, 0), err, clevel);
        ASSERT_TRUE(root);
        for (int a = 1; a <= n; ++a)
            for (int b = 1; b <= a; ++b)
                ASSERT_EQ(work[a][b], Z[a][b]) << static_cast<int>(j) << ": " << a << ", " << b;
        EXPECT_EQ(treetext(root.get()), treetext(cluster(j, data).get())) << static_cast<int>(j);
    }
}

// The cophenetic correlation: the plain sums over the lower triangle with an n x n matrix of
// lowest-common-ancestor levels, bit for bit (stratigraphic trees have lowered levels).
TEST(Cluster, CopheneticCorrelationIsThePlainSumsBitForBit) {
    setseed(-41);
    resetgasdev(0);
    const int n = 150, m = 4;
    const TarrayDD data = randomrows(n, m);
    TarrayDD Z;
    int err = 0;
    indexsimilarity(EUCLIDEANINDEX, data, Z, n, m, err);
    struct Plain {
        static std::vector<int> walk(const nodetype* node, std::vector<std::vector<double>>& c) {
            if (!node->left)
                return {node->indx};
            std::vector<int> l = walk(node->left.get(), c);
            const std::vector<int> r = walk(node->right.get(), c);
            for (int a : l)
                for (int b : r)
                    c[static_cast<size_t>(std::max(a, b))][static_cast<size_t>(std::min(a, b))] = node->level;
            l.insert(l.end(), r.begin(), r.end());
            return l;
        }
    };
    for (Tjoiner j : {Tjoiner::pairedgroup, Tjoiner::singlelinkage, Tjoiner::ward})
        for (Tconstraint constraint : {Tconstraint::none, Tconstraint::stratigraphic}) {
            nodetypeP root = cluster(j, data, EUCLIDEANINDEX, constraint);
            ASSERT_TRUE(root);
            if (constraint == Tconstraint::stratigraphic) {
                set_tree_ordpos(root.get());
                fixconstraintree(root.get());
            }
            std::vector<std::vector<double>> c(n + 1, std::vector<double>(n + 1, 0.0));
            Plain::walk(root.get(), c);
            double sx = 0, sy = 0;
            for (int a = 2; a <= n; ++a)
                for (int b = 1; b < a; ++b) {
                    sx += Z[a][b];
                    sy += c[a][b];
                }
            const double pairs = n * (n - 1) / 2, mx = sx / pairs, my = sy / pairs;
            double sxy = 0, sxx = 0, syy = 0;
            for (int a = 2; a <= n; ++a)
                for (int b = 1; b < a; ++b) {
                    sxy += (Z[a][b] - mx) * (c[a][b] - my);
                    sxx += (Z[a][b] - mx) * (Z[a][b] - mx);
                    syy += (c[a][b] - my) * (c[a][b] - my);
                }
            double r = 0;
            ASSERT_TRUE(cophenetic(Z, n, root.get(), r));
            EXPECT_EQ(r, sxy / std::sqrt(sxx * syy)) << static_cast<int>(j);
        }
}

// Builds the tree with indextree in blocks of blockrows rows.
nodetypeP blocktree(Tjoiner joiner, const TarrayDD& data, int index, Tconstraint constraint, const TarrayI& groups,
                    int blockrows, TarrayDD& Z, int& err, int& clevel, Tindexsource& source) {
    const int n = static_cast<int>(data.size()) - 1, m = static_cast<int>(data[1].size()) - 1;
    source.index = index;
    source.data = &data;
    source.nrows = n;
    source.ncols = m;
    source.blockrows = blockrows;
    Tindexoptions options;
    const double leaflevel = isdistanceindex(index) || joiner == Tjoiner::ward ? 0 : 1;
    return indextree(joiner, constraint, source, options, makeleaves(n, {}, {}, groups, leaflevel), Z, err, clevel);
}

// The tree and cophenetic correlation built with the similarities of a pairwise index taken block by
// block (no n x n matrix) are the full matrix's, bit for bit: every joiner and constraint, several
// indices, data with missing cells, zero rows and tied values, blocks of 8 of 61 rows.
TEST(Cluster, BlockTreesAreTheFullMatrixTreesBitForBit) {
    setseed(-61);
    resetgasdev(0);
    const int n = 61, m = 5;
    TarrayDD data = makematrix(n, m);
    TarrayI groups(n + 1, 0);
    for (int i = 1; i <= n; ++i) {
        groups[i] = 1 + (i * 7) % 5;
        for (int j = 1; j <= m; ++j) {
            data[i][j] = std::round(std::fabs(gasdev()) * 10) / 10;
            if (i > 40 && j != 1 && ran1() < 0.2)
                data[i][j] = MISSING;
        }
    }
    data[12].assign(m + 1, 0.0);
    data[50].assign(m + 1, 0.0);
    data[30] = data[3];
    data[33] = data[17];
    const struct {
        Tjoiner joiner;
        int index;
    } cases[] = {{Tjoiner::pairedgroup, EUCLIDEANINDEX},    {Tjoiner::singlelinkage, EUCLIDEANINDEX},
                 {Tjoiner::ward, EUCLIDEANINDEX},           {Tjoiner::pairedgroup, MANHATTANINDEX},
                 {Tjoiner::singlelinkage, BRAYCURTISINDEX}, {Tjoiner::pairedgroup, CHORDINDEX},
                 {Tjoiner::pairedgroup, JACCARDINDEX},      {Tjoiner::singlelinkage, HAMMINGINDEX}};
    for (const auto& c : cases)
        for (Tconstraint constraint : {Tconstraint::none, Tconstraint::stratigraphic, Tconstraint::groups}) {
            const std::string what = std::string(indexname(c.index)) + ", joiner " +
                                     std::to_string(static_cast<int>(c.joiner)) + ", constraint " +
                                     std::to_string(static_cast<int>(constraint));
            const TarrayI& g = constraint == Tconstraint::groups ? groups : TarrayI();
            TarrayDD Z;
            int err = 0, clevel = 0;
            indexsimilarity(c.index, data, Z, n, m, err);
            ASSERT_EQ(err, 0) << what;
            TarrayDD work = Z;
            const double leaflevel = isdistanceindex(c.index) || c.joiner == Tjoiner::ward ? 0 : 1;
            nodetypeP full =
                buildtree(c.joiner, constraint, work, data, m, makeleaves(n, {}, {}, g, leaflevel), err, clevel);
            TarrayDD none;
            Tindexsource source;
            int blockerr = 0, blockclevel = 0;
            nodetypeP blocks =
                blocktree(c.joiner, data, c.index, constraint, g, 8, none, blockerr, blockclevel, source);
            ASSERT_TRUE(full && blocks) << what;
            EXPECT_TRUE(none.empty()) << what;
            EXPECT_EQ(blockerr, 0) << what;
            EXPECT_EQ(blockclevel, clevel) << what;
            if (constraint == Tconstraint::stratigraphic)
                for (nodetype* t : {full.get(), blocks.get()}) {
                    set_tree_ordpos(t);
                    fixconstraintree(t);
                }
            EXPECT_EQ(treetext(blocks.get()), treetext(full.get())) << what;
            double rfull = 0, rblocks = 0;
            const bool dfull = cophenetic(Z, n, full.get(), rfull);
            EXPECT_EQ(cophenetic(source, blocks.get(), rblocks), dfull) << what;
            EXPECT_EQ(rblocks, rfull) << what;
        }
}

// The pinned trees of PairedJoinersKeepTheirTreesBitForBit, the similarities taken in blocks of 64.
TEST(Cluster, BlockTreesKeepThePinnedTrees) {
    setseed(-29);
    resetgasdev(0);
    for (const auto& set : pinnedsets) {
        const TarrayDD data = pinneddata(set);
        for (const auto& [joiner, hash] :
             {std::pair{Tjoiner::pairedgroup, set.upgma}, std::pair{Tjoiner::singlelinkage, set.single}}) {
            TarrayDD Z;
            Tindexsource source;
            int err = 0, clevel = 0;
            const nodetypeP root =
                blocktree(joiner, data, EUCLIDEANINDEX, Tconstraint::none, {}, 64, Z, err, clevel, source);
            ASSERT_TRUE(root);
            EXPECT_TRUE(Z.empty());
            EXPECT_EQ(fnv1a(treetext(root.get())), hash) << set.n << " x " << set.m;
        }
    }
}

// Where the blocks cannot serve, the full matrix is built as before: a failing pair gives the full
// routine's message once and the error; another index, or leaves that are not the rows in order,
// give the full matrix in Z and buildtree's tree.
TEST(Cluster, BlockTreesFallBackToTheFullMatrix) {
    struct Trecorder {
        std::vector<std::string> seen;
        TnlMessageHandler old = setnlmessagehandler([this](const std::string& s) { seen.push_back(s); });
        ~Trecorder() { setnlmessagehandler(old); }
    };
    const struct {
        TarrayDD data;
        int index;
        const char* message;
    } failures[] = {
        {matrixof({{1, 2}, {3, MISSING}, {4, 5}, {6, 1}, {2, 2}, {MISSING, 7}}), EUCLIDEANINDEX, NOCOMMONVALUESMSG},
        {matrixof({{1, 2, 3, 4}, {1, 2, 3, 3}, {2, 1, 4, 3}, {1, 2, 4, 4}}), JUKESCANTORINDEX,
         "Undefined Jukes-Cantor distance (p>0.75)"}};
    for (const auto& f : failures)
        for (Tjoiner joiner : {Tjoiner::pairedgroup, Tjoiner::singlelinkage, Tjoiner::ward}) {
            Trecorder messages;
            TarrayDD Z;
            Tindexsource source;
            int err = 0, clevel = 0;
            const nodetypeP root = blocktree(joiner, f.data, f.index, Tconstraint::none, {}, 2, Z, err, clevel, source);
            EXPECT_FALSE(root);
            EXPECT_EQ(err, 1);
            EXPECT_EQ(messages.seen, std::vector<std::string>{f.message}) << indexname(f.index);
        }
    const TarrayDD data = peerdata();
    for (Tjoiner joiner : {Tjoiner::pairedgroup, Tjoiner::singlelinkage}) {
        TarrayDD Z;
        Tindexsource source;
        int err = 0, clevel = 0;
        const nodetypeP gower = blocktree(joiner, data, GOWERINDEX, Tconstraint::none, {}, 4, Z, err, clevel, source);
        ASSERT_TRUE(gower);
        EXPECT_EQ(Z.size(), 13u);
        EXPECT_EQ(treetext(gower.get()), treetext(cluster(joiner, data, GOWERINDEX).get()));
        // A pairwise index with the leaves in reverse order.
        source.index = EUCLIDEANINDEX;
        std::vector<nodetypeP> leaves = makeleaves(12, {}, {}, {}, 0), reversed;
        for (auto it = leaves.rbegin(); it != leaves.rend(); ++it)
            reversed.push_back(std::move(*it));
        TarrayDD Zr, Zc;
        Tindexoptions options;
        const nodetypeP byindex =
            indextree(joiner, Tconstraint::none, source, options, std::move(reversed), Zr, err, clevel);
        ASSERT_TRUE(byindex);
        EXPECT_EQ(Zr.size(), 13u);
        indexsimilarity(EUCLIDEANINDEX, data, Zc, 12, 3, err);
        std::vector<nodetypeP> again = makeleaves(12, {}, {}, {}, 0), reversedagain;
        for (auto it = again.rbegin(); it != again.rend(); ++it)
            reversedagain.push_back(std::move(*it));
        EXPECT_EQ(
            treetext(byindex.get()),
            treetext(buildtree(joiner, Tconstraint::none, Zc, data, 3, std::move(reversedagain), err, clevel).get()));
    }
}

TEST(Cluster, SmallTreesAndTies) {
    // Two rows: one pass joins them at their similarity; one pair gives no cophenetic correlation.
    const TarrayDD two = matrixof({{0, 0}, {3, 4}});
    nodetypeP root = cluster(Tjoiner::pairedgroup, two);
    ASSERT_TRUE(root && root->left && root->right);
    EXPECT_EQ(root->level, -5);
    EXPECT_EQ(root->left->indx, 2); // the node that searched (d = 2) is the left child
    EXPECT_EQ(root->right->indx, 1);
    TarrayDD Z;
    int err = 0;
    indexsimilarity(EUCLIDEANINDEX, two, Z, 2, 2, err);
    double r = 0;
    EXPECT_FALSE(cophenetic(Z, 2, root.get(), r));
    // Equal distances 1-2 and 2-3: the lowest position wins, so 2 joins 1 first.
    const TarrayDD line = matrixof({{0}, {1}, {2}, {10}});
    for (Tjoiner j : {Tjoiner::pairedgroup, Tjoiner::singlelinkage, Tjoiner::ward}) {
        const auto clades = cladesof(cluster(j, line).get());
        EXPECT_TRUE(clades.count({1, 2})) << static_cast<int>(j);
        EXPECT_FALSE(clades.count({2, 3})) << static_cast<int>(j);
    }
}

TEST(Cluster, StratigraphicConstraintJoinsNeighboursAndOrdersTheTree) {
    // Rows 1 and 4 are alike, but only neighbours may join.
    const TarrayDD data = matrixof({{0}, {5}, {9}, {0.1}, {5.2}});
    int err = 0;
    nodetypeP root = cluster(Tjoiner::pairedgroup, data, EUCLIDEANINDEX, Tconstraint::stratigraphic, {}, &err);
    ASSERT_EQ(err, 0);
    set_tree_ordpos(root.get());
    fixconstraintree(root.get());
    for (const auto& [rows, level] : cladesof(root.get()))
        EXPECT_EQ(*rows.rbegin() - *rows.begin() + 1, static_cast<int>(rows.size())); // consecutive rows
    struct Check {
        static void run(const nodetype* n, int& last) {
            if (!n->left) {
                EXPECT_GT(n->indx, last); // leaves in stratigraphic order
                last = n->indx;
                return;
            }
            EXPECT_LE(n->level, n->left->level);
            EXPECT_LE(n->level, n->right->level);
            run(n->left.get(), last);
            run(n->right.get(), last);
        }
    };
    int last = 0;
    Check::run(root.get(), last);
}

TEST(Cluster, GroupConstraintCompletesGroupsFirst) {
    // Rows 1 and 3 are nearest, but groups {1, 2} and {3, 4} join within themselves first; row 5 is
    // a group of one and free from the start.
    const TarrayDD data = matrixof({{0}, {6}, {0.5}, {9}, {20}});
    const TarrayI groups{0, 1, 1, 2, 2, 3};
    const auto clades =
        cladesof(cluster(Tjoiner::pairedgroup, data, EUCLIDEANINDEX, Tconstraint::groups, groups).get());
    EXPECT_TRUE(clades.count({1, 2}));
    EXPECT_TRUE(clades.count({3, 4}));
    EXPECT_TRUE(clades.count({1, 2, 3, 4}));
    // Without the constraint 1 and 3 join.
    EXPECT_TRUE(cladesof(cluster(Tjoiner::pairedgroup, data).get()).count({1, 3}));
}

TEST(Cluster, UndefinedSimilaritiesEndInAnError) {
    // Row 3 has no common column with the others: its Manhattan distances are undefined. The node stays
    // unpaired in each pass and the last pass joins nothing.
    const TarrayDD data = matrixof({{1, MISSING}, {2, MISSING}, {MISSING, 3}});
    TarrayDD Z = makematrix(3, 3);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            Z[i][j] = (i == 3) != (j == 3) ? std::numeric_limits<double>::quiet_NaN() : -std::abs(i - j);
    for (Tjoiner j : {Tjoiner::pairedgroup, Tjoiner::singlelinkage}) {
        int err = 0, clevel = 0;
        nodetypeP root = buildtree(j, Tconstraint::none, Z, data, 2, makeleaves(3, {}, {}, {}, 0), err, clevel);
        EXPECT_EQ(err, 1);
        EXPECT_FALSE(root);
        EXPECT_EQ(clevel, 2);
    }
}

TEST(Cluster, WardLeavesOutAColumnWithoutValues) {
    TarrayDD with = peerdata(), without = peerdata();
    for (auto& row : with)
        row.push_back(MISSING);
    // A missing cell counts as its column's mean.
    with[5][2] = MISSING;
    without[5][2] = (1.9 + 4.5 + 2.7 + 5 + 6.8 + 3.8 + 3.7 + 3.6 + 5 + 4.1 + 5.7) / 11;
    EXPECT_EQ(cladesof(cluster(Tjoiner::ward, with).get()), cladesof(cluster(Tjoiner::ward, without).get()));
}

TEST(Cluster, LeavesTakeGroupsAndSizes) {
    const auto leaves = makeleaves(4, {"a", "b"}, {0, 0xFFFF0000}, {0, 7, 7, MISSINGINT, 9}, 1.0);
    ASSERT_EQ(leaves.size(), 4u);
    EXPECT_EQ(leaves[0]->name, "a");
    EXPECT_EQ(leaves[2]->name, "");
    EXPECT_EQ(leaves[0]->color, 0xFFFF0000u);
    EXPECT_EQ(leaves[1]->color, 0xFF000000u);
    EXPECT_EQ(leaves[0]->group, 7);
    EXPECT_EQ(leaves[0]->groupn, 2);
    EXPECT_EQ(leaves[2]->group, 0); // a group of one row is free
    EXPECT_EQ(leaves[3]->group, 0);
    EXPECT_EQ(leaves[3]->level, 1.0);
}

TEST(Cluster, RefusalsInTheirOrder) {
    const struct {
        bool twoway;
        int M, N, bootn, index;
        Tconstraint constraint;
        const char* message;
        bool clearsboot, uncheck;
    } cases[] = {
        {false, 4095, 3, 1, 0, Tconstraint::none, "", false, false},
        {false, 4096, 3, 1, 0, Tconstraint::none, "Maximum 4095 rows in bootstrap mode", true, false},
        {false, 4096, 3, 0, 0, Tconstraint::none, "", false, false},
        {true, 10, 1, 5, 22, Tconstraint::groups, "At least 2 columns required in two-way mode", false, false},
        {false, 10, 3, 1, USERSIMILARITYINDEX, Tconstraint::none, "Can not bootstrap a user-defined distance matrix",
         true, false},
        {false, 10, 3, 1, USERDISTANCEINDEX, Tconstraint::none, "Can not bootstrap a user-defined distance matrix",
         true, false},
        {true, 10, 3, 1, 0, Tconstraint::none, "Bootstrapping not supported in two-way mode", true, false},
        {true, 10, 3, 0, 0, Tconstraint::groups, "Group-constrained clustering not supported in two-way mode", true,
         false},
        {false, 10, 3, 2, MIXEDINDEX, Tconstraint::none, "Bootstrapping not supported for mixed data", true, false},
        {true, 10, 3, 0, MIXEDINDEX, Tconstraint::stratigraphic, "Mixed data not supported in two-way mode", false,
         true},
    };
    for (const auto& c : cases) {
        const Tclusterrefusal r = clusterrefusal(c.twoway, c.M, c.N, c.bootn, c.index, c.constraint);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.clearsboot, c.clearsboot) << c.message;
        EXPECT_EQ(r.unchecktwoway, c.uncheck) << c.message;
    }
    EXPECT_EQ(njrefusal(4095, 1, 0), "");
    EXPECT_EQ(njrefusal(4096, 1, 0), "Maximum 4095 rows in bootstrap mode");
    EXPECT_EQ(njrefusal(10, 1, USERDISTANCEINDEX), "Cannot bootstrap a user-defined distance matrix");
    EXPECT_EQ(njrefusal(10, 1, MIXEDINDEX), "Cannot bootstrap in mixed-distance mode");
    EXPECT_EQ(njrefusal(10, 0, MIXEDINDEX), "");
}

TEST(ClusterBoot, RootAlwaysCountsAndOneReplicateGivesZeroOrHundred) {
    const TarrayDD data = peerdata();
    nodetypeP root = cluster(Tjoiner::pairedgroup, data);
    setseed(-7);
    Tclusterboot settings;
    settings.leaflevel = 0;
    settings.bootn = 1;
    ASSERT_TRUE(clusterboot(root.get(), data, 12, 3, settings, nullptr));
    struct Walk {
        static void run(const nodetype* n) {
            if (!n->left) {
                EXPECT_EQ(n->numrep, 0); // leaves get no count
                return;
            }
            EXPECT_TRUE(n->numrep == 0 || n->numrep == 1);
            run(n->left.get());
            run(n->right.get());
        }
    };
    Walk::run(root.get());
    EXPECT_EQ(support(root->numrep, 1), 100);
    // 250 replicates: progress at the 100th and 200th, to trunc((j - 1) * 100 / bootn).
    std::vector<int> progress;
    settings.bootn = 250;
    ASSERT_TRUE(clusterboot(root.get(), data, 12, 3, settings, [&](int p) { progress.push_back(p); }));
    EXPECT_EQ(progress, (std::vector<int>{39, 79}));
    EXPECT_EQ(root->numrep, 250);
    EXPECT_EQ(support(249, 250), 99); // 99.6 % is written 99
}

TEST(ClusterBoot, CladesAreCountedAsRowSets) {
    nodetypeP a = cluster(Tjoiner::pairedgroup, peerdata());
    nodetypeP b = cluster(Tjoiner::pairedgroup, peerdata());
    // Child order does not matter.
    std::swap(b->left, b->right);
    std::swap(b->left->left, b->left->right);
    Tcladetable<nodetype> table(12);
    auto row = [](const nodetype& n) { return n.indx; };
    table.makegroups(a.get(), row);
    EXPECT_EQ(table.size(), 11u);
    table.countgroups(b.get(), row);
    table.countgroups(cluster(Tjoiner::singlelinkage, peerdata()).get(), row);
    const auto clades = cladesof(a.get());
    struct Walk {
        static std::set<int> run(const nodetype* n, std::map<Tclade, int>& counts) {
            if (!n->left)
                return {n->indx};
            auto s = run(n->left.get(), counts);
            auto r = run(n->right.get(), counts);
            s.insert(r.begin(), r.end());
            counts[s] = n->numrep;
            return s;
        }
    };
    std::map<Tclade, int> counts;
    Walk::run(a.get(), counts);
    // The single-linkage tree shares {4,11}, {7,8}, {2,9}, {2,9,12}, {4,10,11}, {5,7,8}, {1,3},
    // {4,6,10,11} and the root with the UPGMA tree.
    EXPECT_EQ(counts[Tclade({1, 2, 3, 9, 12})], 1);
    EXPECT_EQ(counts[Tclade({4, 11})], 2);
    EXPECT_EQ(counts[Tclade({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})], 2);
}

} // namespace
