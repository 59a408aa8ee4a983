// Data and tree helpers of the clustering tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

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

// Ward's trees against R 4.2 hclust(dist(x), "ward.D2"): count tables (many tied distances) and
// real values. R's merge matrix (negative: a row, positive: an earlier merge) and heights; the
// height of a join is sqrt(2 x the increase of the within-group sum of squares), which the tree
// gives as level^2 - left level^2 - right level^2. R's cutree into 4 and 6 groups and the total
// within-group sum of squares of those groups.
struct Twardpeer {
    const char* name;
    std::vector<std::vector<double>> rows;
    std::vector<std::pair<int, int>> merge;
    std::vector<double> height;
    std::vector<int> groups4, groups6; // empty: not compared
    double wgss4, wgss6;
};

inline TarrayDD matrixofrows(const std::vector<std::vector<double>>& rows) {
    TarrayDD m = makematrix(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()));
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = 0; j < rows[i].size(); ++j)
            m[i + 1][j + 1] = rows[i][j];
    return m;
}

// The joins of a tree: leaf set and ward.D2 height.
inline std::map<Tclade, double> wardheights(const clustertree::nodetype* root) {
    std::map<Tclade, double> out;
    struct Walk {
        static Tclade run(const clustertree::nodetype* n, std::map<Tclade, double>& out) {
            if (!n->left)
                return {n->indx};
            Tclade s = run(n->left.get(), out);
            const Tclade r = run(n->right.get(), out);
            s.insert(r.begin(), r.end());
            const double l = n->left->left ? n->left->level : 0, q = n->right->left ? n->right->level : 0;
            out[s] = std::sqrt(2 * (n->level * n->level - l * l - q * q));
            return s;
        }
    };
    Walk::run(root, out);
    return out;
}

// The tree cut into k groups (the n - k lowest joins kept), numbered as R's cutree: by first row.
inline std::vector<int> cutinto(const std::map<Tclade, double>& joins, int n, int k) {
    std::vector<std::tuple<double, size_t, Tclade>> byheight; // a join after its parts
    for (const auto& [rows, h] : joins)
        byheight.emplace_back(h, rows.size(), rows);
    std::sort(byheight.begin(), byheight.end());
    std::vector<int> top(static_cast<size_t>(n + 1));
    for (int i = 1; i <= n; ++i)
        top[static_cast<size_t>(i)] = i;
    for (int j = 0; j < n - k; ++j) { // the kept joins, lowest first: each covers its parts
        const Tclade& rows = std::get<2>(byheight[static_cast<size_t>(j)]);
        for (int i : rows)
            top[static_cast<size_t>(i)] = *rows.begin();
    }
    std::map<int, int> number;
    std::vector<int> groups;
    for (int i = 1; i <= n; ++i)
        groups.push_back(
            number.emplace(top[static_cast<size_t>(i)], static_cast<int>(number.size()) + 1).first->second);
    return groups;
}

// The total within-group sum of squares of a partition of the rows of x.
inline double partitionwgss(const TarrayDD& x, const std::vector<int>& groups) {
    const int m = static_cast<int>(x[1].size()) - 1;
    const std::vector<char> skip(static_cast<size_t>(m + 1), 0);
    std::map<int, std::vector<int>> members;
    for (size_t i = 0; i < groups.size(); ++i)
        members[groups[i]].push_back(static_cast<int>(i) + 1);
    double total = 0;
    for (const auto& [g, rows] : members)
        total += clustertree::wgss(x, rows.data(), static_cast<int>(rows.size()), m, skip);
    return total;
}

// Every merge of the peer is a join of the tree; with levels (not redrawn), at the peer's height, and
// the cuts into 4 and 6 groups are the peer's.
inline void expectrward(const clustertree::nodetype* root, const TarrayDD& x, const Twardpeer& peer,
                        bool levels = true) {
    ASSERT_TRUE(root) << peer.name;
    const int n = static_cast<int>(x.size()) - 1;
    const auto joins = wardheights(root);
    ASSERT_EQ(joins.size(), peer.merge.size()) << peer.name;
    // R's merges as leaf sets, in R's order.
    std::vector<Tclade> made;
    for (size_t k = 0; k < peer.merge.size(); ++k) {
        Tclade c;
        for (int part : {peer.merge[k].first, peer.merge[k].second}) {
            if (part < 0)
                c.insert(-part);
            else
                c.insert(made[static_cast<size_t>(part - 1)].begin(), made[static_cast<size_t>(part - 1)].end());
        }
        made.push_back(c);
        const auto found = joins.find(c);
        if (found == joins.end()) {
            ADD_FAILURE() << peer.name << ": R's merge " << k + 1 << " is not a join of the tree";
            continue;
        }
        if (levels)
            EXPECT_NEAR(found->second, peer.height[k], 1e-9) << peer.name << ": merge " << k + 1;
    }
    if (!levels || peer.groups4.empty())
        return;
    EXPECT_EQ(cutinto(joins, n, 4), peer.groups4) << peer.name;
    EXPECT_EQ(cutinto(joins, n, 6), peer.groups6) << peer.name;
    EXPECT_NEAR(partitionwgss(x, cutinto(joins, n, 4)), peer.wgss4, 1e-9) << peer.name;
    EXPECT_NEAR(partitionwgss(x, cutinto(joins, n, 6)), peer.wgss6, 1e-9) << peer.name;
}

// R 4.2: set.seed(83); a <- matrix(rpois(60, 3), 12, 5); b <- matrix(rpois(180, 5), 30, 6);
// c <- matrix(round(rnorm(80), 3), 20, 4); hclust(dist(x), "ward.D2"), cutree(h, 4), cutree(h, 6).
inline const Twardpeer wardpeers[] = {
    {"12 x 5 counts",
     {{0, 7, 5, 8, 5},
      {2, 6, 2, 1, 1},
      {3, 2, 3, 3, 3},
      {6, 1, 4, 2, 2},
      {3, 4, 6, 3, 4},
      {3, 3, 2, 1, 2},
      {3, 4, 6, 4, 2},
      {3, 4, 3, 1, 2},
      {5, 3, 1, 5, 2},
      {5, 6, 3, 4, 1},
      {1, 1, 3, 4, 0},
      {0, 3, 1, 1, 2}},
     {{-6, -8}, {-5, -7}, {-3, 1}, {-2, -12}, {-9, -10}, {3, 4}, {-4, 5}, {-11, 6}, {2, 7}, {8, 9}, {-1, 10}},
     {1.4142135623730951, 2.2360679774997898, 3.1622776601683795, 3.872983346207417, 3.872983346207417,
      4.5825756949558398, 5.6273143387113773, 5.715476066494082, 6.718134661744533, 8.1344758263637971,
      10.894813889964789},
     {1, 2, 2, 3, 4, 2, 4, 2, 3, 3, 2, 2},
     {1, 2, 2, 3, 4, 2, 4, 2, 5, 5, 6, 2},
     66.166666666666671,
     34},
    {"30 x 6 counts",
     {{6, 5, 5, 3, 5, 7}, {4, 6, 5, 5, 3, 4}, {2, 11, 11, 6, 3, 0}, {1, 3, 5, 3, 8, 7},  {3, 7, 6, 6, 3, 11},
      {8, 3, 8, 3, 2, 3}, {7, 5, 6, 8, 2, 2}, {3, 8, 5, 8, 5, 4},   {7, 6, 6, 6, 2, 4},  {5, 0, 4, 10, 7, 7},
      {5, 6, 4, 6, 8, 9}, {3, 2, 3, 2, 9, 4}, {3, 11, 4, 4, 4, 6},  {8, 2, 3, 10, 1, 5}, {8, 7, 4, 3, 10, 5},
      {2, 6, 6, 5, 4, 3}, {2, 7, 5, 8, 4, 8}, {9, 3, 6, 1, 2, 5},   {5, 7, 1, 7, 6, 7},  {8, 4, 7, 5, 10, 5},
      {5, 3, 4, 6, 9, 6}, {4, 3, 5, 7, 6, 7}, {2, 6, 1, 7, 3, 6},   {9, 6, 4, 3, 4, 4},  {3, 6, 2, 6, 7, 7},
      {9, 2, 5, 6, 3, 0}, {6, 6, 4, 7, 3, 8}, {5, 11, 6, 7, 2, 3},  {4, 5, 3, 8, 8, 8},  {5, 7, 3, 5, 7, 5}},
     {{-2, -16}, {-11, -29}, {-19, -25}, {-7, -9}, {-6, -18},  {-21, -22}, {-30, 3}, {-5, -17}, {-4, -12}, {-1, -24},
      {-8, 1},   {-15, -20}, {2, 6},     {-27, 8}, {-13, -28}, {-23, 7},   {-26, 4}, {5, 10},   {-10, 13}, {-14, 17},
      {11, 15},  {14, 16},   {-3, 21},   {9, 19},  {12, 24},   {18, 20},   {22, 25}, {23, 26},  {27, 28}},
     {2.6457513110645907, 2.8284271247461903, 2.8284271247461903, 3,
      3.6055512754639891, 3.6055512754639891, 3.6514837167011076, 4,
      4.4721359549995796, 4.5825756949558398, 4.5825756949558398, 4.6904157598234297,
      4.8476798574163293, 4.8989794855663558, 5.4772255750516612, 5.6715665090578513,
      6.1373175465073224, 6.7823299831252681, 6.8920243760451108, 7.1995370221517252,
      7.2387844283415426, 9.1768341880130819, 9.8961271886194613, 10.141851056742199,
      10.730463976122241, 11.213830746002902, 14.332156651589958, 18.102551780132575,
      22.090479526580804},
     {1, 2, 2, 3, 4, 1, 1, 2, 1, 3, 3, 3, 2, 1, 3, 2, 4, 1, 4, 3, 3, 3, 4, 1, 4, 1, 4, 2, 3, 4},
     {1, 2, 2, 3, 4, 1, 5, 2, 5, 3, 3, 3, 2, 5, 6, 2, 4, 1, 4, 6, 3, 3, 4, 1, 4, 5, 4, 2, 3, 4},
     521.14880952380952,
     400.70238095238096},
    {"20 x 4 real values",
     {{-0.262, -0.062, -0.11, -0.304},  {-1.569, -0.121, -0.479, 0.35},  {-0.038, 2.083, -0.299, 0.17},
      {-0.009, -1.359, -0.336, -0.979}, {0.271, -1.577, -0.18, 1.108},   {0.45, 1.324, 0.382, -1.224},
      {1.609, 0.165, 1.383, 0.93},      {-0.177, -0.183, -1.322, 1.055}, {-0.342, -0.045, -0.088, 0.776},
      {-0.222, -0.07, 0.629, -1.983},   {1.627, -0.035, -1.579, -1.301}, {-0.357, -0.152, 1.003, 0.047},
      {-0.458, -0.974, -0.01, 1.744},   {1.72, -0.745, 0.59, 0.998},     {-0.971, 0.13, 0.751, -0.268},
      {-0.099, -3.162, 1.114, -0.096},  {-0.83, 0.642, -0.154, -0.456},  {0.418, -1.883, -1.221, -0.491},
      {-1, -0.172, -1.476, -0.095},     {0.377, 0.078, 0.541, 0.013}},
     {{-12, -15},
      {-1, -17},
      {-5, -13},
      {-7, -14},
      {-4, -18},
      {-9, -20},
      {-2, -19},
      {2, 6},
      {1, 8},
      {-8, 7},
      {-6, -10},
      {-11, 5},
      {-3, 9},
      {11, 13},
      {3, 10},
      {-16, 12},
      {15, 16},
      {4, 14},
      {17, 18}},
     {0.78692375742507614, 0.91830278231093254, 1.1525823181014014, 1.2140403617672686, 1.2158429174856431,
      1.228779882647824, 1.2322321209901972, 1.4971352644300382, 1.5398079966887646, 1.7153522475961995,
      1.7412380652857324, 2.7080272032114694, 2.7762891557239633, 3.0068831354870098, 3.0579133844284514,
      3.9184253427450506, 4.5169364138392138, 4.5757561454944584, 5.4640215223743125},
     {1, 2, 1, 3, 2, 1, 4, 2, 1, 1, 3, 1, 2, 4, 1, 3, 1, 3, 2, 1},
     {1, 2, 1, 3, 4, 1, 5, 2, 1, 1, 3, 1, 4, 5, 1, 6, 1, 3, 2, 1},
     34.07281771666667,
     21.720372000000001},
};
