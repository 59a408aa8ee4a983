// Neighbour joining: the unrooted additive tree of n objects from their distance matrix, rooted at
// the midpoint of the last branch or re-rooted on an outgroup leaf, and its clade bootstrap.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "numlib/types.h"

namespace njtree {

struct nodetype;
using nodetypeP = std::unique_ptr<nodetype>;

// A node of the neighbour-joining tree; the children are owned by the node.
struct nodetype {
    std::string name; // the row name of a leaf; "internal" for a joined node; "root" for the root
    uint32_t color = 0;
    nodetypeP left, right; // both null for a leaf
    nodetype* parent = nullptr;
    double r = 0; // row sum of the current distance matrix while joining
    double lbranchlength = 0, rbranchlength = 0;
    double xpos = 0;
    double numrep = 0;  // bootstrap count
    int nodesabove = 0; // 0 for a leaf, else the number of leaves below
    int index = 0;      // a leaf's row number
};

void freetree(nodetypeP& node);

// One leaf per row i = 1..n with name names[i - 1] and colour colors[i] (black when missing).
std::vector<nodetypeP> makeleaves(int n, const TStringList& names, const TarrayCol& colors);

// Builds the tree of the leaves (taken) from the symmetric n x n distance matrix D (1-based, used as
// work space), roots it at the midpoint of the last branch, and re-roots it on the leaf of row
// outgroup when outgroup is 1..n. Returns false, with root null, when a joining step finds no
// pair (no Q below 2147483647: undefined or huge distances).
bool neighjoin(nodetypeP& root, std::vector<nodetypeP> leaves, TarrayDD& D, int n, int outgroup = 0);

// Re-roots the tree on the outgroup leaf (a leaf of the tree): a new root with a copy of the outgroup
// on the left and the rest of the tree as seen from it on the right, halves of the outgroup's branch
// on both sides. nodesabove is recomputed; the old tree is freed.
void reroot(nodetypeP& root, nodetype* outgroup);
// nodesabove of every node: 0 for a leaf, else the leaves below.
int setnodesabove(nodetype* node);

// The clade bootstrap: bootn replicates, each resampling the columns of data with replacement
// (column c := column trunc(ncols * ran1() + 1)) into a separate matrix, building the distance matrix
// with distance(resampled, D, err), joining and rooting as the main tree, and adding one to numrep
// of every clade of the main tree the replicate contains. Returns false when a replicate could not
// be built or joined; the replicates so far are counted.
using Tdistancebuilder = std::function<void(const TarrayDD& data, TarrayDD& d, int& err)>;
bool njboot(nodetype* root, const TarrayDD& data, int nrows, int ncols, int outgroup, int bootn,
            const Tdistancebuilder& distance);

} // namespace njtree
