// Clade counting of the tree bootstraps: the clades (row sets of the internal nodes) of the main tree
// are kept in a hash table, and each replicate tree adds one to the count of every main clade it
// contains as well. Clades are compared as sets of rows, independent of child order and levels.
//
// Node is a tree node with owning left and right children (both null for a leaf) and a numrep
// count; leafrow(node) gives a leaf's row number (1-based, below the table's row count + 1).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "numlib/random.h"
#include "numlib/types.h"

// One bootstrap replicate of the columns: column c of resampled (rows 1..nrows) becomes column
// trunc(ncols * ran1() + 1) of data, for c = 1..ncols in order.
inline void resamplecolumns(const TarrayDD& data, TarrayDD& resampled, int nrows, int ncols) {
    for (int c = 1; c <= ncols; ++c) {
        const int k = static_cast<int>(ncols * ran1() + 1);
        for (int i = 1; i <= nrows; ++i)
            resampled[static_cast<size_t>(i)][static_cast<size_t>(c)] =
                data[static_cast<size_t>(i)][static_cast<size_t>(k)];
    }
}

template <class Node> class Tcladetable {
public:
    explicit Tcladetable(int nrows) : words(static_cast<size_t>(nrows) / 64 + 1) {}

    // Resets numrep of every node of the main tree and enters the clade of each internal node.
    template <class Leafrow> void makegroups(Node* root, Leafrow leafrow) {
        table.clear();
        if (root)
            makegroups(root, leafrow, scratch);
    }
    // Counts the main clades found in a replicate tree.
    template <class Leafrow> void countgroups(const Node* root, Leafrow leafrow) {
        if (root)
            countgroups(root, leafrow, scratch);
    }
    size_t size() const { return table.size(); }

private:
    using Tset = std::string; // the row bits as bytes, usable as a hash key

    Tset empty() const { return Tset(words * 8, '\0'); }
    void addrow(Tset& set, int row) const {
        set[static_cast<size_t>(row) / 8] =
            static_cast<char>(static_cast<unsigned char>(set[static_cast<size_t>(row) / 8]) | (1u << (row % 8)));
    }
    static void unite(Tset& into, const Tset& other) {
        for (size_t k = 0; k < into.size(); ++k)
            into[k] = static_cast<char>(static_cast<unsigned char>(into[k]) | static_cast<unsigned char>(other[k]));
    }
    template <class Leafrow> void makegroups(Node* node, Leafrow& leafrow, Tset& set) {
        node->numrep = 0;
        set = empty();
        if (!node->left || !node->right) {
            addrow(set, leafrow(*node));
            return;
        }
        Tset right;
        makegroups(node->left.get(), leafrow, set);
        makegroups(node->right.get(), leafrow, right);
        unite(set, right);
        table.emplace(set, node);
    }
    template <class Leafrow> void countgroups(const Node* node, Leafrow& leafrow, Tset& set) {
        set = empty();
        if (!node->left || !node->right) {
            addrow(set, leafrow(*node));
            return;
        }
        Tset right;
        countgroups(node->left.get(), leafrow, set);
        countgroups(node->right.get(), leafrow, right);
        unite(set, right);
        const auto found = table.find(set);
        if (found != table.end())
            found->second->numrep += 1;
    }

    size_t words;
    Tset scratch;
    std::unordered_map<Tset, Node*> table;
};
