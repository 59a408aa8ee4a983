/*
 * Calls distance and similarity routines by number through one table and one signature. A number
 * is a position in that table; the lists of names differ in content and order, and indexatposition
 * turns a place in a list into the number. Indices whose pair values depend on two rows alone can
 * also be worked out block by block: similarityblocks stacks the rows of two blocks, or takes a
 * shorter way for complete Euclidean data, and hands each result to a visitor.
 */
#include "numlib/distanceindex.h"

#include <algorithm>
#include <vector>

#include "numlib/distances.h"
#include "numlib/messages.h"
#include "numlib/padistances.h"
#include "numlib/seqdistances.h"

namespace {

using Tbuilder = void (*)(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet);

// The routines without a quiet flag, in the shape of the others.
template <void (*F)(const TarrayDD&, TarrayDD&, int, int, int&)>
void loud(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool) {
    // The quiet flag is dropped here, so it cannot silence these routines; similarityblocks
    // replaces the message handler for that.
    F(data, d, nrows, ncols, err);
}
template <void (*F)(const TarrayDD&, TarrayDD&, int, int)>
void user(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int&, bool) {
    F(data, d, nrows, ncols);
}
// Tamura and the geographical distance have no similarity form: their distances negated.
template <Tbuilder F> void negated(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet) {
    F(data, d, nrows, ncols, err, quiet);
    // A distance of 3 becomes a similarity of -3, so closer pairs still get the higher value.
    // After an error d is not negated.
    if (err == 0)
        negatedistances(d, nrows);
}

// One row of the table. The two flags are independent: Gower is a distance but not pairwise,
// Bray-Curtis the reverse. pairwise tells whether a matrix of some rows agrees with the matrix of
// all rows, and thus whether similarityblocks accepts the index.
struct Tindexentry {
    const char* name;
    bool distance;      // the clustering's "Distance" kind
    bool pairwise;      // a pair's value from its two rows alone, the same in either order
    Tbuilder dist, sim; // null for "Mixed", which needs its options
};

// The position is the index number, from 0 for Euclidean to 25 for the geographical distance.
// Constants such as MIXEDINDEX and TAMURAINDEX must name the same rows, so a row inserted in the
// middle shifts those after it.
const Tindexentry indices[] = {
    {"Euclidean", true, true, loud<eucliddist>, loud<euclidsim>},
    {"Gower", true, false, gowerdist, gowersim},
    {"Chord", true, true, chorddist, chordsim},
    {"Manhattan", true, true, loud<manhattandist>, loud<manhattansim>},
    {"Bray-Curtis", false, true, braydist, braysim},
    {"Cosine", false, true, cosinedist, cosinesim},
    {"Morisita", false, false, morisitadist, morisitasim},
    {"Horn", false, false, horndist, hornsim},
    {"Mahalanobis", true, false, loud<mahaldist>, loud<mahalsim>},
    {"Correlation", false, false, corrdist, corrsim},
    {"Rho", false, false, rhodist, rhosim},
    {"Dice", false, true, dicedist, dicesim},
    {"Jaccard", false, true, jaccarddist, jaccardsim},
    {"Ochiai", false, true, ochiaidist, ochiaisim},
    {"Kulczynski", false, true, kulczynskidist, kulczynskisim},
    {"Simpson", false, true, simpsondist, simpsonsim},
    {"Raup-Crick", false, false, raupcrickdist, raupcricksim},
    {"Hamming/p-distance", true, true, hammingdist, hammingsim},
    {"Jukes-Cantor", true, true, jukescantordist, jukescantorsim},
    {"Kimura", true, false, kimuradist, kimurasim},
    {"Tajima-Nei", true, true, tajimaneidist, tajimaneisim},
    {"Tamura", true, true, tamuradist, negated<tamuradist>},
    {"Mixed", false, false, nullptr, nullptr},
    {"User-supplied similarity", false, false, user<usersimilaritydist>, user<usersimilarity>},
    {"User-supplied distance", true, false, user<userdistance>, user<userdistancesim>},
    {"Geographical distance", true, false, loud<geodist>, negated<loud<geodist>>},
};
constexpr int NUMINDICES = static_cast<int>(sizeof(indices) / sizeof(indices[0]));

bool known(int index) { return index >= 0 && index < NUMINDICES; }

void build(bool similarity, int index, const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err,
           Tindexoptions& o) {
    if (!known(index)) {
        err = 1;
        return;
    }
    // Has to come before the table call, which would go through a null pointer for this row.
    if (index == MIXEDINDEX) {
        (similarity ? mixedsim : mixeddist)(data, d, nrows, ncols, o.types, err, o.reuse, o.contchoice, o.ordchoice,
                                            o.nomchoice, o.binchoice, o.chooser);
        return;
    }
    const Tindexentry& e = indices[index];
    (similarity ? e.sim : e.dist)(data, d, nrows, ncols, err, o.quiet);
}

} // namespace

TStringList indexlistnames(Tindexlist list) {
    TStringList names;
    for (int p = 0;; ++p) {
        const int index = indexatposition(list, p);
        if (index < 0)
            return names;
        names.push_back(indices[index].name);
    }
}

int indexatposition(Tindexlist list, int position) {
    if (position < 0)
        return -1;
    switch (list) {
    case Tindexlist::common:
        return position < NUMDISTANCEINDICES ? position : -1;
    case Tindexlist::geographical:
        // "Geographical distance" stands before "Mixed".
        if (position < MIXEDINDEX)
            return position;
        if (position == MIXEDINDEX)
            return GEOGRAPHICALINDEX;
        // The positions after the inserted entry lie one behind: 22 gives the geographical
        // distance, 23 gives 22, "Mixed".
        return position <= NUMDISTANCEINDICES ? position - 1 : -1;
    case Tindexlist::geographicalnotamura:
        if (position < TAMURAINDEX)
            return position;
        // From Tamura on, each position looks one further in the geographical list: 21 asks for
        // its 22 and gets the geographical distance, so Tamura is left out.
        return indexatposition(Tindexlist::geographical, position + 1);
    case Tindexlist::correlogram:
        if (position < MIXEDINDEX)
            return position;
        // Skips "Mixed": position 22 gives 23, the user-supplied similarity.
        return position + 1 < NUMDISTANCEINDICES ? position + 1 : -1;
    }
    return -1;
}

const char* indexname(int index) { return known(index) ? indices[index].name : ""; }

bool isdistanceindex(int index) { return known(index) && indices[index].distance; }

bool isuserindex(int index) { return index == USERSIMILARITYINDEX || index == USERDISTANCEINDEX; }

void indexdistance(int index, const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err,
                   Tindexoptions& options) {
    build(false, index, data, d, nrows, ncols, err, options);
}

void indexdistance(int index, const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err) {
    Tindexoptions options;
    build(false, index, data, d, nrows, ncols, err, options);
}

void indexsimilarity(int index, const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err,
                     Tindexoptions& options) {
    build(true, index, data, d, nrows, ncols, err, options);
}

void indexsimilarity(int index, const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err) {
    Tindexoptions options;
    build(true, index, data, d, nrows, ncols, err, options);
}

bool ispairwiseindex(int index) { return known(index) && indices[index].pairwise; }

namespace {

// Rows i0..i1 against rows j0..j1 (the same rows on the diagonal), stacked in S as the block says.
Tsimilarityblock blockof(int i0, int i1, int j0, int j1, const TarrayDD& S) {
    Tsimilarityblock block;
    block.i0 = i0;
    block.i1 = i1;
    block.j0 = j0;
    block.j1 = j1;
    // Only a pointer: S is filled again for the next block, so a visitor has to take what it needs
    // before it returns.
    block.S = &S;
    // The shifts turn a row number of data into a row of S. For rows 201 to 250 against 1 to 100,
    // ishift is 200 - 100 = 100 and jshift is 0: row 1 lies at 1 and row 201 at 101. On the
    // diagonal block of 201 to 250 both are 200, and row 201 lies at 1.
    block.ishift = j0 == i0 ? i0 - 1 : i0 - 1 - (j1 - j0 + 1);
    block.jshift = j0 - 1;
    return block;
}

// The blocks of the Euclidean index over complete rows: only the pairs of the two blocks' rows
// (every pair of a diagonal block), straight from the rows, into one matrix kept for all blocks.
bool euclideanblocks(const TarrayDD& data, int nrows, int ncols, int blockrows,
                     const std::function<bool(const Tsimilarityblock&)>& visit) {
    const int most = std::min(blockrows, nrows); // rows of a block at the most
    // Sized for two full blocks, since both blocks' rows are stacked in S. Cells outside the pairs
    // of the current block keep what was there before, so a visitor may read only pairs of a row i
    // with a row j.
    TarrayDD S = makematrix(2 * most, 2 * most);
    const size_t stride = static_cast<size_t>(most);
    std::vector<double> pairs(stride * stride);
    for (int i0 = 1; i0 <= nrows; i0 += blockrows) {
        const int i1 = std::min(i0 + blockrows - 1, nrows);
        for (int j0 = 1; j0 <= i0; j0 += blockrows) {
            const int j1 = std::min(j0 + blockrows - 1, nrows);
            const Tsimilarityblock block = blockof(i0, i1, j0, j1, S);
            euclidsimpairs(data, ncols, i0, i1, j0, j1, pairs.data(), stride);
            for (int i = i0; i <= i1; ++i) {
                const double* v = &pairs[static_cast<size_t>(i - i0) * stride];
                double* si = S[static_cast<size_t>(i - block.ishift)].data();
                for (int j = j0; j <= j1; ++j) {
                    const double z = v[j - j0];
                    si[j - block.jshift] = z;
                    S[static_cast<size_t>(j - block.jshift)][static_cast<size_t>(i - block.ishift)] = z;
                }
            }
            if (!visit(block))
                return false;
        }
    }
    return true;
}

} // namespace

bool similarityblocks(int index, const TarrayDD& data, int nrows, int ncols, int blockrows,
                      const std::function<bool(const Tsimilarityblock&)>& visit) {
    // false covers four cases: an index that is not pairwise, a block size below 1, a routine's
    // error and a visitor that stopped.
    if (!ispairwiseindex(index) || blockrows < 1)
        return false;
    // The blocks' routines stay silent: a failure is the caller's to report (by the full routine).
    struct Tsilence {
        // The destructor puts the previous handler back on each return and on an exception.
        // Messages that visit sends through the handler are dropped too while this lives.
        TnlMessageHandler previous = setnlmessagehandler([](const std::string&) {});
        ~Tsilence() { setnlmessagehandler(previous); }
    } silence;
    Tindexoptions options;
    options.quiet = true;
    TarrayDD stack(1), S;
    if (index == EUCLIDEANINDEX && completeeuclidrows(data, nrows, ncols))
        return euclideanblocks(data, nrows, ncols, blockrows, visit);
    for (int i0 = 1; i0 <= nrows; i0 += blockrows) {
        const int i1 = std::min(i0 + blockrows - 1, nrows);
        // Both loops start at 1 with the same step, so j0 meets i0 exactly and each pair of rows
        // falls into one block: 250 rows in blocks of 100 give six blocks.
        for (int j0 = 1; j0 <= i0; j0 += blockrows) {
            const int j1 = std::min(j0 + blockrows - 1, nrows);
            const bool diagonal = j0 == i0;
            // Rows j0..j1 then i0..i1 (i0..i1 alone on the diagonal), in row order.
            const int rows = (i1 - i0 + 1) + (diagonal ? 0 : j1 - j0 + 1);
            // Rows count from 1, so 50 and 100 rows need 151 entries; row 0 is taken along from
            // data.
            stack.resize(static_cast<size_t>(rows) + 1);
            stack[0] = data[0];
            size_t k = 1;
            if (!diagonal)
                for (int j = j0; j <= j1; ++j)
                    stack[k++] = data[static_cast<size_t>(j)];
            for (int i = i0; i <= i1; ++i)
                stack[k++] = data[static_cast<size_t>(i)];
            int err = 0;
            indexsimilarity(index, stack, S, rows, ncols, err, options);
            if (err != 0)
                return false;
            const Tsimilarityblock block = blockof(i0, i1, j0, j1, S);
            if (!visit(block))
                return false;
        }
    }
    return true;
}
