// Agglomerative hierarchical clustering of the rows of a data matrix: the paired-group (UPGMA),
// single-linkage and Ward joiners with the stratigraphic and group constraints, the stratigraphic
// post-processing of a tree, the column tree of two-way mode and the cophenetic correlation.
//
// The joiners work in passes. Paired group and single linkage join, in one pass, every reciprocal
// best pair of the current clusters (largest similarity; the lowest list position wins ties, a
// rival counts only when better by more than 1e-10). Ward joins, in one pass, every pair of
// clusters that are each other's nearest among all clusters of the list (smallest increase of the
// within-group sum of squares; the first in list order wins ties, a rival counts when smaller by
// more than 1e-30), which gives the tree of joining the closest pair at every step. A new cluster
// takes the list position of the node that found the pair (paired group, single linkage) or is
// appended (Ward).
//
// The similarity of two clusters is the mean (paired group) or the maximum (single linkage) of
// Z[a][b] over a in the first and b in the second; the sums over leaf pairs are accumulated by
// splitting the more recently formed cluster into its children. The cluster similarities are kept
// between passes; only the entries of new clusters are computed, in place of their children's. With
// a symmetric Z they are kept above Z's diagonal, so that no second matrix is needed. With an index
// whose pairs depend only on their two rows (indextree), no n x n matrix is built at all: the
// similarities go block by block into the joiner's triangle. Without constraint and on symmetric
// values, single linkage takes its merges from a maximum spanning tree of the leaf values instead
// of the passes (the same tree, unless tied values meet; then it goes pass by pass); on Euclidean
// distances of complete rows it needs no triangle either. Ward's
// increase of the within-group sum of squares is computed by wgss over the member rows (the rows of
// the cluster earlier in the list first); the pairs keep an estimate from the centroids, and the
// increase is computed for the pairs whose estimate, within its rounding bound, may decide.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <functional>

#include "numlib/types.h"

struct Tindexoptions;

namespace clustertree {

struct nodetype;
using nodetypeP = std::unique_ptr<nodetype>;

// A node of the row tree (or of the column tree of two-way mode). The children are owned by the
// node; freeing the root frees the tree.
struct nodetype {
    std::string name;   // a leaf's row (column) name; empty for an internal node
    uint32_t color = 0; // a leaf's row colour; an internal node of the paired-group and
                        // single-linkage joiners copies its left child's
    double level = 0;   // similarity at which the children were joined; the leaf level for a leaf
    double leftx = 0, rightx = 0;
    double ordpos = 0;     // stratigraphic position
    nodetypeP left, right; // both null for a leaf
    nodetype* parent = nullptr;
    int indx = 0;              // a leaf's row (column) number
    int numrep = 0;            // bootstrap count of the clade
    int nodesabove = 0;        // leaves at and below the node
    int group = 0;             // constraint group; 0 = unconstrained
    int groupn = 0;            // rows in the node's group
    std::vector<int> leaflist; // rows of the leaves below (only while the joiners work)
};

void freetree(nodetypeP& node);

enum class Tjoiner { pairedgroup = 0, singlelinkage = 1, ward = 2 };
enum class Tconstraint { none, stratigraphic, groups };
// How a joiner goes: the fastest way to the tree, or pass by pass as told above. Both give the same
// tree; the faster ways go pass by pass themselves where tied values could make them differ.
enum class Tjoinway { fastest, passes };

// One leaf per row i = 1..n: name names[i - 1] (empty when missing), colour colors[i] (black when
// missing), indx and ordpos i, the leaf level, group from groups[i] (0 for every row when groups is
// empty) and groupn the number of rows sharing it; a group of one row becomes group 0.
std::vector<nodetypeP> makeleaves(int n, const TStringList& names, const TarrayCol& colors, const TarrayI& groups,
                                  double leaflevel);

// The paired-group and single-linkage joiners on the n x n similarity matrix Z. nodes holds the
// leaves (taken); on success root is the tree and errflag untouched; when a pass joins nothing,
// errflag := 1 and root stays null. clevel counts the passes. Z is the joiners' working storage:
// when Z is symmetric and the leaves are its rows 1..n in order, its entries above the diagonal hold
// cluster values afterwards; its diagonal and the entries below it are left as they were (the
// cophenetic correlation reads only those).
void pairgroup3(TarrayDD& Z, std::vector<nodetypeP>& nodes, Tconstraint constraint, nodetypeP& root, int& errflag,
                int& clevel, Tjoinway way = Tjoinway::fastest);
void singlelink(TarrayDD& Z, std::vector<nodetypeP>& nodes, Tconstraint constraint, nodetypeP& root, int& errflag,
                int& clevel, Tjoinway way = Tjoinway::fastest);

// The within-group sum of squares of the rows members[0 .. count - 1] of data over columns 1..ncols;
// columns with skip[c] set are left out.
double wgss(const TarrayDD& data, const int* members, int count, int ncols, const std::vector<char>& skip);

// Ward's joiner on the rows of data (missing cells count as their column's mean; a column without
// any value is left out). Levels are -sqrt(within SS of the merged cluster); the left child is the
// cluster earlier in the list; clevel counts joins. With a workspace of n + 1 rows of n + 1 entries
// and the leaves its rows 1..n in order, the estimates of the pairs are kept in its entries above the
// diagonal (its diagonal and the entries below it are left as they were); otherwise in storage of
// the joiner's own.
void ward(const TarrayDD& data, int ncols, std::vector<nodetypeP>& nodes, nodetypeP& root, int& errflag, int& clevel,
          TarrayDD* workspace = nullptr, Tjoinway way = Tjoinway::fastest);

// Stratigraphic post-processing: internal ordpos = mean of the children's (post-order), then each
// internal node's level lowered to its children's minimum and its children put in ordpos order.
void set_tree_ordpos(nodetype* node);
void fixconstraintree(nodetype* node);

// The cophenetic correlation between the lower triangle of Z and the levels of the lowest common
// ancestors; undefined (false) when either has no spread.
bool cophenetic(const TarrayDD& Z, int n, const nodetype* root, double& r);

// The similarities of a run: the index (numlib/distanceindex.h) over rows 1..nrows of data, ncols
// columns. A pairwise index (ispairwiseindex) can be taken block by block of blockrows rows
// (similarityblocks), without the n x n matrix.
struct Tindexsource {
    int index = 0;
    const TarrayDD* data = nullptr;
    int nrows = 0, ncols = 0;
    int blockrows = 256;
};

// The cophenetic correlation as above, the similarities of a pairwise index taken again block by
// block (the same r, bit for bit). The blocks must be buildable, as indextree found them.
bool cophenetic(const Tindexsource& source, const nodetype* root, double& r);

// The rows (transposed: columns) of data as a matrix.
TarrayDD transposed(const TarrayDD& data, int nrows, int ncols);

// The tree of rows 1..nrows of data (ncols columns) by the joiner: Z is the similarity matrix of
// the rows, used as pairgroup3 says (Ward's joiner works on data and takes a Z that is not empty
// as its workspace).
// Returns null with errflag set when a pass joins nothing.
nodetypeP buildtree(Tjoiner joiner, Tconstraint constraint, TarrayDD& Z, const TarrayDD& data, int ncols,
                    std::vector<nodetypeP> leaves, int& errflag, int& clevel, Tjoinway way = Tjoinway::fastest);

// The tree of a run of the window, the same as buildtree's on the index's similarity matrix. With a
// pairwise index and the leaves rows 1..nrows in order, no n x n matrix is built: the paired-group
// and single-linkage joiners take the similarities block by block into a triangle of their own,
// Ward's joiner (which works on the data) runs once the blocks were found buildable; Z is then
// left empty, and the cophenetic correlation takes the source. Otherwise (another index, other
// leaves, a pair that cannot be computed, or values that differ between the two orders) Z := the
// index's similarity matrix (indexsimilarity with options, which shows the routine's messages) and
// the tree is buildtree's on it. Returns null with errflag set when the matrix cannot be built or a
// pass joins nothing.
nodetypeP indextree(Tjoiner joiner, Tconstraint constraint, const Tindexsource& source, Tindexoptions& options,
                    std::vector<nodetypeP> leaves, TarrayDD& Z, int& errflag, int& clevel,
                    Tjoinway way = Tjoinway::fastest);

// The clade bootstrap of a main tree: bootn replicates, each resampling the ncols columns of data
// with replacement (column c := column trunc(ncols * ran1() + 1)), clustering the rows again with
// the same index, joiner and constraint (groups as for makeleaves; no post-processing), and adding
// one to numrep of every main clade the replicate tree contains. progress(percent) is called at
// every hundredth replicate with trunc((j - 1) * 100 / bootn). Returns false when a replicate could
// not be clustered; the replicates so far are counted.
struct Tclusterboot {
    int index = 0;
    Tjoiner joiner = Tjoiner::pairedgroup;
    Tconstraint constraint = Tconstraint::none;
    TarrayI groups;
    double leaflevel = 1.0;
    int bootn = 0;
};
bool clusterboot(nodetype* root, const TarrayDD& data, int nrows, int ncols, const Tclusterboot& settings,
                 const std::function<void(int percent)>& progress);

// The checks that refuse a run of the clustering window, in order: the first that holds, or an
// empty message. clearsboot: the bootstrap count is reset to 0; unchecktwoway: two-way mode is
// switched off.
struct Tclusterrefusal {
    std::string message;
    bool clearsboot = false, unchecktwoway = false;
};
Tclusterrefusal clusterrefusal(bool twoway, int M, int N, int bootn, int index, Tconstraint constraint);
// The same for the neighbour-joining window (each refusal resets the bootstrap count).
std::string njrefusal(int M, int bootn, int index);

// The support of a clade in percent: trunc(numrep * 100 / bootn).
int support(double numrep, int bootn);

} // namespace clustertree
