// Group decorations of scatter plots: convex hulls, confidence ellipses and name labels of the
// groups, and the minimal spanning tree of all points. Series are used from index 1; a row is used
// when its x and y are present (graphseries.h); flip exchanges the two coordinates of every point.
// groups[i] is the group (1, 2, ...) of row i, colours[i] its colour (a group takes the colour of
// its first point), names[k - 1] the name of group k.
#pragma once

#include <vector>

#include <QStringList>

#include "graphics/graphmodel.h"
#include "numlib/types.h"

// One Polygon in layer 0 per group 1..m with at least three hull vertices, walked counterclockwise
// from the first lowest point; repeated points count once.
void addconvexhulls(grcontext* grc, const TarrayD& x, const TarrayD& y, const TarrayI& groups, int m,
                    const TarrayCol& colours, bool flip);
// One confidence Ellipse in layer 0 (scaled to the graph's ellipselevel at every draw, filled at
// 25 % opacity when the graph fills shapes) per group 1 .. groups.size() - 1 with more than two
// points not all equal.
void addgroupellipses(grcontext* grc, const TarrayD& x, const TarrayD& y, const TarrayI& groups,
                      const TarrayCol& colours, bool flip);
// The name of each group 1 .. groups.size() - 1 with a point, in red at its centroid (layer 3).
void addgrouplabels(grcontext* grc, const TarrayD& x, const TarrayD& y, const TarrayI& groups, const QStringList& names,
                    bool flip);
// Grey lines in layer 1: the minimal spanning tree of the present points among rows 1..n, the
// same tree as spanningtree gives, in its order (tree edges of exactly equal length may come in
// another order when the tree is unique).
void addmst(grcontext* grc, const TarrayD& x, const TarrayD& y, int n, bool flip);

// Kruskal's minimal spanning tree of n points numbered from 0, from their n x n distance matrix
// (indices from 0). parent (n entries) and edges (m = n(n - 1)/2 rows of 3) are work space of the
// caller; edges ends sorted by length. The n - 1 rows of tree (3 columns, from 0) receive (first
// point, second point, length) in the order taken; among equal lengths the order that the heap
// sort leaves decides.
void spanningtree(int n, int m, std::vector<double>& parent, const TarrayDD& distances, TarrayDD& edges,
                  TarrayDD& tree);

// The tree edges (first point, second point) that addmst draws for the points (px[i], py[i]),
// i from 0: the tree of spanningtree. When it is unique it is found by Prim in O(n^2) time and
// O(n) memory and given ascending by length (equal lengths by their points); otherwise by
// spanningtree's Kruskal over a compact edge list, in its order.
std::vector<std::pair<int, int>> mstedges(const std::vector<double>& px, const std::vector<double>& py);
