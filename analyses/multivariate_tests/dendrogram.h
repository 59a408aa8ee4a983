// The drawing of the hierarchical clustering's trees as objects of a graph: the one-way dendrogram
// with top labels, support values and collapsed groups, and the two-way picture (row tree, data
// matrix and column tree lying on its side). Coordinates are graph units.
#pragma once

#include <vector>

#include "analyses/multivariate_tests/cluster.h"

struct grcontext;

namespace clustertree {

// Leaf positions 1, 2, … from left to right (counter starts at 1); an internal node's leftx and
// rightx are the centres of its left and right child.
void set_tree_xpos(nodetype* node, int& counter);
double find_leftmost(const nodetype* node);
double find_rightmost(const nodetype* node);

struct Tdendrogram {
    int M = 0, N = 0;
    int bootn = 0;
    double leaflevel = 1.0;
    bool collapse = false;             // draw completed constraint groups as triangles
    std::vector<int> qpermut, rpermut; // leaf order of the row and column trees (from 1)
    double maxrlabelwidth = 0, matrixwidth = 0;
};

// The one-way layout of root (the graph's objects are replaced).
void plotpage(grcontext* grc, nodetype* root, Tdendrogram& d);
// The two-way layout of the row tree root, the column tree root2 and the data matrix (rows 1..M,
// columns 1..N). The levels of both trees are rescaled to 0..M.
void plotpagetwoway(grcontext* grc, nodetype* root, nodetype* root2, const TarrayDD& data, Tdendrogram& d);

} // namespace clustertree
