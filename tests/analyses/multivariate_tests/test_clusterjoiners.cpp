// The joiners' faster ways to a tree (a spanning tree for single linkage, increases estimated from
// the centroids for Ward's method, no search again for a pair of kept candidates in paired group)
// give the tree of the passes, node for node: data with and without tied values, every index, row
// and column trees.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "analyses/multivariate_tests/cluster.h"
#include "numlib/distanceindex.h"
#include "numlib/messages.h"
#include "numlib/random.h"
#include "tests/analyses/multivariate_tests/clustertesting.h"

using namespace clustertree;

namespace {

// A tree as text: children in order, each node with its level (hexadecimal), colour, group, group
// size and leaf count; a parent that is not the node above, or a leaf list left over, shows.
std::string nodetext(const nodetype* node, const nodetype* above) {
    char text[160];
    std::snprintf(text, sizeof text, "[%a c%x g%d/%d n%d%s%s]", node->level, node->color, node->group, node->groupn,
                  node->nodesabove, node->parent == above ? "" : " parent?", node->leaflist.empty() ? "" : " list?");
    if (!node->left || !node->right)
        return std::to_string(node->indx) + text;
    return "(" + nodetext(node->left.get(), node) + "," + nodetext(node->right.get(), node) + ")" + text;
}

// The kinds of data: real values (no ties), few whole numbers (many ties), real values rounded to a
// coarse grid with a tiny jitter (near ties, closer than the passes' 1e-10), counts with missing
// cells, twins: whole numbers, the second half of the rows the first half moved far away (each
// distance within a half has its equal in the other), and tenths (equal sums that round apart).
enum class Tkind { real, few, neartie, missing, twins, tenths };

TarrayDD rowsof(Tkind kind, int n, int m) {
    TarrayDD data = makematrix(n, m);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= m; ++j) {
            double& x = data[static_cast<size_t>(i)][static_cast<size_t>(j)];
            switch (kind) {
            case Tkind::real:
                x = 5 + gasdev();
                break;
            case Tkind::few:
                x = std::floor(ran1() * 3);
                break;
            case Tkind::neartie:
                x = std::round(4 * ran1()) / 2 + 1e-12 * ran1();
                break;
            case Tkind::missing:
                x = ran1() < 0.1 ? MISSING : std::floor(ran1() * 8);
                break;
            case Tkind::tenths:
                x = 0.1 * std::floor(7 * ran1()) + 0.3;
                break;
            case Tkind::twins:
                x = i > (n + 1) / 2 ? data[static_cast<size_t>(i - (n + 1) / 2)][static_cast<size_t>(j)] + 5000
                                    : std::floor(ran1() * 1000);
                break;
            }
        }
    return data;
}

// A symmetric matrix of user values (similarities or distances) of n rows: real or few values.
TarrayDD usermatrix(int n, bool few) {
    TarrayDD u = makematrix(n, n);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= i; ++j) {
            const double v = i == j ? 0 : few ? std::floor(ran1() * 4) : ran1();
            u[static_cast<size_t>(i)][static_cast<size_t>(j)] = u[static_cast<size_t>(j)][static_cast<size_t>(i)] = v;
        }
    return u;
}

struct Tresult {
    std::string text;
    int err = 0, clevel = 0;
};

// The tree of the joiner both ways, from the full matrix (buildtree) and from the index (indextree,
// blocks of 16 rows where the index allows them).
void expectsametrees(Tjoiner joiner, int index, const TarrayDD& data, int n, int m, const std::string& what) {
    TarrayDD Z;
    int err = 0;
    indexsimilarity(index, data, Z, n, m, err);
    if (err != 0)
        return; // the index cannot be built on these values: neither way has a tree
    const double leaflevel = isdistanceindex(index) || joiner == Tjoiner::ward ? 0 : 1;
    TarrayI groups(static_cast<size_t>(n + 1), 0);
    for (int i = 1; i <= n; ++i)
        groups[static_cast<size_t>(i)] = 1 + i % 3; // groups only mark the nodes without the constraint
    TarrayCol colors(static_cast<size_t>(n + 1), 0);
    for (int i = 1; i <= n; ++i)
        colors[static_cast<size_t>(i)] = 0xFF000000u + static_cast<uint32_t>(i);
    auto leaves = [&] { return makeleaves(n, {}, colors, groups, leaflevel); };
    auto full = [&](Tjoinway way) {
        Tresult r;
        TarrayDD work = Z;
        const nodetypeP root = buildtree(joiner, Tconstraint::none, work, data, m, leaves(), r.err, r.clevel, way);
        r.text = root ? nodetext(root.get(), nullptr) : "none";
        return r;
    };
    auto byindex = [&](Tjoinway way) {
        Tresult r;
        Tindexsource source;
        source.index = index;
        source.data = &data;
        source.nrows = n;
        source.ncols = m;
        source.blockrows = 16;
        Tindexoptions options;
        TarrayDD work;
        const nodetypeP root =
            indextree(joiner, Tconstraint::none, source, options, leaves(), work, r.err, r.clevel, way);
        r.text = root ? nodetext(root.get(), nullptr) : "none";
        return r;
    };
    const Tresult passes = full(Tjoinway::passes), fastest = full(Tjoinway::fastest);
    EXPECT_EQ(fastest.text, passes.text) << what;
    EXPECT_EQ(fastest.err, passes.err) << what;
    EXPECT_EQ(fastest.clevel, passes.clevel) << what;
    if (index == RAUPCRICKINDEX)
        return; // its values are drawn at random: another build has other values
    const Tresult blocks = byindex(Tjoinway::fastest);
    EXPECT_EQ(blocks.text, passes.text) << what << ", by index";
    EXPECT_EQ(blocks.clevel, passes.clevel) << what << ", by index";
}

const char* kindname(Tkind kind) {
    const char* names[] = {"real", "few values", "near ties", "missing", "twins", "tenths"};
    return names[static_cast<int>(kind)];
}

// Every index of the window but "Mixed" (which asks in a dialog), on rows and on the transposed
// matrix (the column tree), with and without ties; a few small trees of 1, 2 and 3 objects.
TEST(ClusterJoiners, FastestWayGivesTheTreeOfThePasses) {
    const TnlMessageHandler old = setnlmessagehandler([](const std::string&) {});
    setseed(-43);
    resetgasdev(0);
    const Tjoiner joiners[] = {Tjoiner::singlelinkage, Tjoiner::ward, Tjoiner::pairedgroup};
    struct Tsize {
        int n, m;
    };
    const Tsize sizes[] = {{1, 3}, {2, 3}, {3, 2}, {9, 4}, {70, 5}};
    for (Tjoiner joiner : joiners)
        for (Tkind kind : {Tkind::real, Tkind::few, Tkind::neartie, Tkind::missing, Tkind::twins, Tkind::tenths})
            for (const Tsize& size : sizes) {
                const TarrayDD rows = rowsof(kind, size.n, size.m);
                for (bool columns : {false, true}) {
                    const TarrayDD data = columns ? transposed(rows, size.n, size.m) : rows;
                    const int n = columns ? size.m : size.n, m = columns ? size.n : size.m;
                    for (int index = EUCLIDEANINDEX; index <= TAMURAINDEX; ++index) {
                        if (joiner == Tjoiner::ward && index != EUCLIDEANINDEX)
                            continue; // Ward's method clusters the rows themselves
                        const std::string what = std::string(indexname(index)) + ", joiner " +
                                                 std::to_string(static_cast<int>(joiner)) + ", " + kindname(kind) +
                                                 (columns ? ", columns " : ", rows ") + std::to_string(n) + " x " +
                                                 std::to_string(m);
                        expectsametrees(joiner, index, data, n, m, what);
                    }
                }
            }
    // Ward's estimates round apart from the increases on many rows of tenths in few columns.
    for (int m : {1, 2, 1, 2, 3})
        expectsametrees(Tjoiner::ward, EUCLIDEANINDEX, rowsof(Tkind::tenths, 150, m), 150, m,
                        "Ward, tenths, 150 x " + std::to_string(m));
    // The user's own matrices.
    for (Tjoiner joiner : {Tjoiner::singlelinkage, Tjoiner::pairedgroup})
        for (bool few : {false, true})
            for (int n : {1, 2, 3, 40}) {
                const TarrayDD u = usermatrix(n, few);
                for (int index : {USERSIMILARITYINDEX, USERDISTANCEINDEX})
                    expectsametrees(joiner, index, u, n, n,
                                    std::string(indexname(index)) + (few ? ", few values " : ", real ") +
                                        std::to_string(n));
            }
    setnlmessagehandler(old);
}

} // namespace
