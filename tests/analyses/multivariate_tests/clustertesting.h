// Data and tree helpers of the clustering tests.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "analyses/multivariate_tests/cluster.h"
#include "analyses/multivariate_tests/neighjoin.h"
#include "numlib/types.h"

// Twelve rows of three columns (R: set.seed(11); round(rnorm(36, 5, 2), 1), by column).
inline TarrayDD peerdata() {
    const double rows[12][3] = {{3.8, 1.9, 5.1}, {5.1, 4.5, 5}, {2, 2.7, 4.6},   {2.3, 5, 3.5},
                                {7.4, 4.6, 4.6}, {3.1, 6.8, 3}, {7.6, 3.8, 2.8}, {6.2, 3.7, 3.1},
                                {4.9, 3.6, 6.4}, {3, 5, 1.8},   {3.3, 4.1, 3.3}, {4.3, 5.7, 6}};
    TarrayDD m = makematrix(12, 3);
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 3; ++j)
            m[static_cast<size_t>(i + 1)][static_cast<size_t>(j + 1)] = rows[i][j];
    return m;
}

inline TarrayDD matrixof(std::initializer_list<std::initializer_list<double>> rows) {
    TarrayDD m(1);
    for (const auto& r : rows) {
        TarrayD v{0.0};
        v.insert(v.end(), r.begin(), r.end());
        m.push_back(v);
    }
    m[0].assign(m[1].size(), 0.0);
    return m;
}

using Tclade = std::set<int>;

// Every internal node's leaf set with its level.
inline std::set<int> cladesof(const clustertree::nodetype* node, std::map<Tclade, double>& out) {
    if (!node->left)
        return {node->indx};
    std::set<int> s = cladesof(node->left.get(), out);
    const std::set<int> r = cladesof(node->right.get(), out);
    s.insert(r.begin(), r.end());
    out[s] = node->level;
    return s;
}
inline std::map<Tclade, double> cladesof(const clustertree::nodetype* root) {
    std::map<Tclade, double> out;
    cladesof(root, out);
    return out;
}

// Path lengths between the leaves of a neighbour-joining tree: d[i][j] for rows i, j.
inline TarrayDD treedistances(const njtree::nodetype* root, int n) {
    // The distance of two leaves split at a node is the sum of their depths below it.
    TarrayDD d = makematrix(n, n);
    struct Walk {
        static void run(const njtree::nodetype* node, double y, std::vector<std::pair<int, double>>& leaves,
                        TarrayDD& d) {
            if (!node->left) {
                leaves.emplace_back(node->index, y);
                return;
            }
            std::vector<std::pair<int, double>> l, r;
            run(node->left.get(), y + node->lbranchlength, l, d);
            run(node->right.get(), y + node->rbranchlength, r, d);
            for (auto [a, ya] : l)
                for (auto [b, yb] : r) {
                    d[static_cast<size_t>(a)][static_cast<size_t>(b)] = ya + yb - 2 * y;
                    d[static_cast<size_t>(b)][static_cast<size_t>(a)] = ya + yb - 2 * y;
                }
            leaves.insert(leaves.end(), l.begin(), l.end());
            leaves.insert(leaves.end(), r.begin(), r.end());
        }
    };
    std::vector<std::pair<int, double>> leaves;
    Walk::run(root, 0, leaves, d);
    return d;
}
