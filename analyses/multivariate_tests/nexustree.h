// The Nexus tree file of the tree windows: one tree in Newick notation.
//
// Line 5 holds the Newick text: a leaf is its name, ":" and its branch length; an internal node
// "(", the left subtree, ",", the right subtree, ")", an optional support value, ":" and its branch
// length; the root has length 0 and is followed by ";". A name holding blanks, ",", "(", ")", ":",
// ";", "[", "]" or quotes is written in single quotes with each quote inside doubled; other names
// are written unchanged.
#pragma once

#include <functional>
#include <string>

#include "analyses/multivariate_tests/cluster.h"
#include "analyses/multivariate_tests/neighjoin.h"

// Writes a branch length (the windows: general format, 4 significant digits, decimal point).
using Tlengthformat = std::function<std::string(double)>;

std::string newickname(const std::string& name);

// The hierarchical clustering's tree: a node's length is its level minus its parent's; with bootn
// above 0 each internal node carries its support (trunc(numrep * 100 / bootn)).
std::string clusternewick(const clustertree::nodetype* root, int bootn, const Tlengthformat& format);
// The neighbour-joining tree: a child's length is its parent's lbranchlength or rbranchlength.
std::string njnewick(const njtree::nodetype* root, const Tlengthformat& format);

// The whole file: "#NEXUS", "begin trees;", "", "utree TAVO_cluster=", the Newick text with ";",
// "", "end;", each line ended by eol.
std::string nexusfile(const std::string& newick, const std::string& eol = "\n");
