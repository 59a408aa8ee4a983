#include "analyses/multivariate_tests/neighjoin.h"

#include <algorithm>

#include "analyses/multivariate_tests/clades.h"
#include "numlib/random.h"

namespace njtree {

void freetree(nodetypeP& node) { node.reset(); }

std::vector<nodetypeP> makeleaves(int n, const TStringList& names, const TarrayCol& colors) {
    std::vector<nodetypeP> leaves;
    for (int i = 1; i <= n; ++i) {
        auto leaf = std::make_unique<nodetype>();
        if (static_cast<size_t>(i - 1) < names.size())
            leaf->name = names[static_cast<size_t>(i - 1)];
        leaf->color = static_cast<size_t>(i) < colors.size() ? colors[static_cast<size_t>(i)] : 0xFF000000;
        leaf->index = i;
        leaves.push_back(std::move(leaf));
    }
    return leaves;
}

namespace {

int leavesbelow(const nodetype& node) { return node.nodesabove == 0 ? 1 : node.nodesabove; }

// A copy of a subtree with its lengths; parents are set within the copy.
nodetypeP copytree(const nodetype& node) {
    auto c = std::make_unique<nodetype>();
    c->name = node.name;
    c->color = node.color;
    c->index = node.index;
    c->lbranchlength = node.lbranchlength;
    c->rbranchlength = node.rbranchlength;
    c->nodesabove = node.nodesabove;
    if (node.left) {
        c->left = copytree(*node.left);
        c->left->parent = c.get();
    }
    if (node.right) {
        c->right = copytree(*node.right);
        c->right->parent = c.get();
    }
    return c;
}

// The branch length from a node to its child.
double lengthto(const nodetype& node, const nodetype* child) {
    return node.left.get() == child ? node.lbranchlength : node.rbranchlength;
}
const nodetype* otherchild(const nodetype& node, const nodetype* child) {
    return node.left.get() == child ? node.right.get() : node.left.get();
}

// The copy of the tree as seen from node, entered from its child `from`.
nodetypeP rerootnode(const nodetype* node, const nodetype* from, const nodetype* oldroot) {
    auto c = std::make_unique<nodetype>();
    c->name = node->name;
    c->color = node->color;
    c->index = node->index;
    const nodetype* other = otherchild(*node, from);
    c->left = copytree(*other);
    c->lbranchlength = lengthto(*node, other);
    const nodetype* up = node->parent;
    if (up == oldroot) {
        // The root is passed over: its other child, entered from its parent, with both halves.
        c->right = copytree(*otherchild(*up, node));
        c->rbranchlength = up->lbranchlength + up->rbranchlength;
    } else {
        c->right = rerootnode(up, node, oldroot);
        c->rbranchlength = lengthto(*up, node);
    }
    c->left->parent = c.get();
    c->right->parent = c.get();
    return c;
}

} // namespace

int setnodesabove(nodetype* node) {
    if (!node->left || !node->right) {
        node->nodesabove = 0;
        return 1;
    }
    node->nodesabove = setnodesabove(node->left.get()) + setnodesabove(node->right.get());
    return node->nodesabove;
}

void reroot(nodetypeP& root, nodetype* outgroup) {
    const nodetype* up = outgroup->parent;
    if (!up)
        return; // the outgroup is the whole tree
    double x = lengthto(*up, outgroup);
    if (up == root.get())
        x *= 2;
    auto top = std::make_unique<nodetype>();
    top->name = "root";
    top->left = copytree(*outgroup);
    if (up == root.get())
        top->right = copytree(*otherchild(*up, outgroup));
    else
        top->right = rerootnode(up, outgroup, root.get());
    top->left->parent = top.get();
    top->right->parent = top.get();
    top->lbranchlength = x / 2;
    top->rbranchlength = x / 2;
    setnodesabove(top.get());
    root = std::move(top);
}

namespace {

nodetype* findleaf(nodetype* node, int row) {
    if (!node)
        return nullptr;
    if (!node->left && !node->right)
        return node->index == row ? node : nullptr;
    if (nodetype* f = findleaf(node->left.get(), row))
        return f;
    return findleaf(node->right.get(), row);
}

} // namespace

bool neighjoin(nodetypeP& root, std::vector<nodetypeP> leaves, TarrayDD& D, int n, int outgroup) {
    freetree(root);
    if (n < 2 || static_cast<int>(leaves.size()) < n)
        return false;
    // The matrix is kept by node id: the leaves are ids 0..n-1, each new node takes the next id, and
    // the list of current ids stays increasing (nodes leave, the new one is appended), so list order
    // is id order. The matrix is compacted when the ids run out.
    int cap = n + 66;
    std::vector<double> dist(static_cast<size_t>(cap) * static_cast<size_t>(cap));
    auto at = [&](int a, int b) -> double& {
        return dist[static_cast<size_t>(a) * static_cast<size_t>(cap) + static_cast<size_t>(b)];
    };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            at(i, j) = D[static_cast<size_t>(i + 1)][static_cast<size_t>(j + 1)];
    std::vector<int> ids(static_cast<size_t>(n));
    std::vector<nodetypeP> nodes(static_cast<size_t>(cap));
    for (int i = 0; i < n; ++i) {
        ids[static_cast<size_t>(i)] = i;
        nodes[static_cast<size_t>(i)] = std::move(leaves[static_cast<size_t>(i)]);
    }
    int nextid = n;
    std::vector<double> r(static_cast<size_t>(cap));
    int c = n;
    while (c > 2) {
        // Row sums, each in list order; four rows at a time, so that their additions overlap.
        const int* id = ids.data();
        int i = 0;
        for (; i + 4 <= c; i += 4) {
            const double *r0 = &at(id[i], 0), *r1 = &at(id[i + 1], 0), *r2 = &at(id[i + 2], 0), *r3 = &at(id[i + 3], 0);
            double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
            for (int j = 0; j < c; ++j) {
                const int k = id[j];
                s0 += r0[k];
                s1 += r1[k];
                s2 += r2[k];
                s3 += r3[k];
            }
            r[static_cast<size_t>(i)] = s0;
            r[static_cast<size_t>(i) + 1] = s1;
            r[static_cast<size_t>(i) + 2] = s2;
            r[static_cast<size_t>(i) + 3] = s3;
        }
        for (; i < c; ++i) {
            const double* row = &at(id[i], 0);
            double sum = 0;
            for (int j = 0; j < c; ++j)
                sum += row[id[j]];
            r[static_cast<size_t>(i)] = sum;
        }
        // The pair of least Q; among equal values the first in loop order. Values equal but for the
        // rounding of their sums count as equal (with three nodes left every Q is the same), so
        // that the tree does not depend on the data's unit or on the order of the additions.
        double best = 2147483647.0;
        int g = -1, h = -1;
        const double div = c - 2;
        for (int i = 1; i < c; ++i) {
            const double* row = &at(ids[static_cast<size_t>(i)], 0);
            const double ri = r[static_cast<size_t>(i)];
            for (int j = 0; j < i; ++j) {
                const double q = row[ids[static_cast<size_t>(j)]] - (ri + r[static_cast<size_t>(j)]) / div;
                if (g < 0 ? q < best : q < best - 1e-12 * std::fabs(best)) {
                    best = q;
                    g = i;
                    h = j;
                }
            }
        }
        if (g < 0)
            return false; // nothing joined: every node is freed with the list
        const int idg = ids[static_cast<size_t>(g)], idh = ids[static_cast<size_t>(h)];
        const double dgh = at(idg, idh);
        auto node = std::make_unique<nodetype>();
        node->name = "internal";
        node->left = std::move(nodes[static_cast<size_t>(idg)]);
        node->right = std::move(nodes[static_cast<size_t>(idh)]);
        node->left->parent = node.get();
        node->right->parent = node.get();
        node->nodesabove = leavesbelow(*node->left) + leavesbelow(*node->right);
        double lb = (r[static_cast<size_t>(g)] - r[static_cast<size_t>(h)]) / (2.0 * c - 4) + dgh / 2;
        double rb = dgh - lb;
        if (lb < 0) {
            rb += lb;
            lb = 0;
        } else if (rb < 0) {
            lb += rb;
            rb = 0;
        }
        node->lbranchlength = std::max(lb, 0.0);
        node->rbranchlength = std::max(rb, 0.0);
        // The list without g and h, the new node appended.
        std::vector<int> rest;
        rest.reserve(static_cast<size_t>(c - 1));
        for (int i = 0; i < c; ++i)
            if (i != g && i != h)
                rest.push_back(ids[static_cast<size_t>(i)]);
        if (nextid >= cap) {
            // Compact: the current nodes move to ids 0..c-3 in order.
            std::vector<double> packed(static_cast<size_t>(cap) * static_cast<size_t>(cap));
            std::vector<nodetypeP> movednodes(static_cast<size_t>(cap));
            const int m = static_cast<int>(rest.size());
            for (int a = 0; a < m; ++a) {
                for (int b = 0; b < m; ++b)
                    packed[static_cast<size_t>(a) * static_cast<size_t>(cap) + static_cast<size_t>(b)] =
                        at(rest[static_cast<size_t>(a)], rest[static_cast<size_t>(b)]);
                movednodes[static_cast<size_t>(a)] =
                    std::move(nodes[static_cast<size_t>(rest[static_cast<size_t>(a)])]);
            }
            // The distances to g and h are needed once more, for the new node.
            std::vector<double> tog(static_cast<size_t>(m)), toh(static_cast<size_t>(m));
            for (int a = 0; a < m; ++a) {
                tog[static_cast<size_t>(a)] = at(idg, rest[static_cast<size_t>(a)]);
                toh[static_cast<size_t>(a)] = at(idh, rest[static_cast<size_t>(a)]);
            }
            dist.swap(packed);
            nodes.swap(movednodes);
            for (int a = 0; a < m; ++a)
                rest[static_cast<size_t>(a)] = a;
            nextid = m;
            for (int a = 0; a < m; ++a) {
                const double v = (tog[static_cast<size_t>(a)] + toh[static_cast<size_t>(a)] - dgh) / 2;
                at(nextid, a) = v;
                at(a, nextid) = v;
            }
        } else {
            for (int k : rest) {
                const double v = (at(idg, k) + at(idh, k) - dgh) / 2;
                at(nextid, k) = v;
                at(k, nextid) = v;
            }
        }
        at(nextid, nextid) = 0;
        nodes[static_cast<size_t>(nextid)] = std::move(node);
        rest.push_back(nextid);
        ids = std::move(rest);
        ++nextid;
        --c;
    }
    const int a = ids[0], b = ids[1];
    auto top = std::make_unique<nodetype>();
    top->name = "root";
    top->left = std::move(nodes[static_cast<size_t>(a)]);
    top->right = std::move(nodes[static_cast<size_t>(b)]);
    top->left->parent = top.get();
    top->right->parent = top.get();
    top->lbranchlength = at(a, b) / 2;
    top->rbranchlength = at(a, b) / 2;
    top->nodesabove = n;
    root = std::move(top);
    if (outgroup >= 1 && outgroup <= n)
        if (nodetype* leaf = findleaf(root.get(), outgroup))
            reroot(root, leaf);
    return true;
}

bool njboot(nodetype* root, const TarrayDD& data, int nrows, int ncols, int outgroup, int bootn,
            const Tdistancebuilder& distance) {
    Tcladetable<nodetype> clades(nrows);
    auto leafrow = [](const nodetype& node) { return node.index; };
    clades.makegroups(root, leafrow);
    TarrayDD resampled = makematrix(nrows, ncols);
    TarrayDD D;
    for (int j = 1; j <= bootn; ++j) {
        resamplecolumns(data, resampled, nrows, ncols);
        int err = 0;
        distance(resampled, D, err);
        nodetypeP tree;
        if (err != 0 || !neighjoin(tree, makeleaves(nrows, {}, {}), D, nrows, outgroup))
            return false;
        clades.countgroups(tree.get(), leafrow);
    }
    return true;
}

} // namespace njtree
