// The similarity and distance indices by combo position: one dispatch for every window that lets
// the user choose an index (clustering, neighbour joining, ANOSIM, PERMANOVA, SIMPER, the Mantel
// test, the similarity and distance matrix window).
//
// An index is named by its position in the common list (distanceindexnames, 0..24), or by
// GEOGRAPHICALINDEX for "Geographical distance", which only the lists with the geographical
// distance offer. indexatposition turns a combo position of any of the lists into that number.
//
// indexdistance builds the distance matrix of the index (a similarity index through its own
// distance routine), indexsimilarity the similarity matrix in which larger means more alike (a
// distance index negated, a bounded similarity index as 1 - its distance). Both size d to
// (nrows + 1) x (nrows + 1), set err to 1 (never clear it) when the matrix cannot be built, and
// follow the calling convention of distances.h.
#pragma once

#include <functional>

#include "numlib/mixeddist.h"
#include "numlib/types.h"

// Positions of the common list.
enum Tdistanceindex : int {
    EUCLIDEANINDEX = 0,
    GOWERINDEX = 1,
    CHORDINDEX = 2,
    MANHATTANINDEX = 3,
    BRAYCURTISINDEX = 4,
    COSINEINDEX = 5,
    MORISITAINDEX = 6,
    HORNINDEX = 7,
    MAHALANOBISINDEX = 8,
    CORRELATIONINDEX = 9,
    RHOINDEX = 10,
    DICEINDEX = 11,
    JACCARDINDEX = 12,
    OCHIAIINDEX = 13,
    KULCZYNSKIINDEX = 14,
    SIMPSONINDEX = 15,
    RAUPCRICKINDEX = 16,
    HAMMINGINDEX = 17,
    JUKESCANTORINDEX = 18,
    KIMURAINDEX = 19,
    TAJIMANEIINDEX = 20,
    TAMURAINDEX = 21,
    MIXEDINDEX = 22,
    USERSIMILARITYINDEX = 23,
    USERDISTANCEINDEX = 24,
    GEOGRAPHICALINDEX = 25
};

// The combo lists: the common list; with "Geographical distance" before "Mixed" (similarity
// window, first two Mantel boxes); that without "Tamura" (third Mantel box); without "Mixed"
// (Mantel correlogram).
enum class Tindexlist { common, geographical, geographicalnotamura, correlogram };

// The items of a list, in combo order.
TStringList indexlistnames(Tindexlist list);
// The index at a combo position of a list; -1 for a position outside the list.
int indexatposition(Tindexlist list, int position);
// The caption of an index ("" for an unknown one).
const char* indexname(int index);
// True for the indices whose similarity is a negated distance (the clustering's "Distance" kind):
// Euclidean, Gower, Chord, Manhattan, Mahalanobis, the four sequence distances, Tamura,
// the geographical and the user-supplied distance.
bool isdistanceindex(int index);
// True for the indices built from a square user-supplied matrix rather than from rows of data.
bool isuserindex(int index);

// What some indices need besides the data.
struct Tindexoptions {
    // Suppresses the messages of the routines that have a quiet flag.
    bool quiet = false;
    // "Mixed": the column types (types[c - 1] is the type of column c), the chooser that asks for
    // the measure of each type, and the measures chosen (in with reuse set, out otherwise).
    TStringList types;
    Tmixedchooser chooser;
    bool reuse = false;
    int contchoice = 0, ordchoice = 0, nomchoice = 0, binchoice = 0;
};

// The distance matrix of the nrows rows of data over ncols columns. The user-supplied indices read
// data as a square matrix (ncols being the number of its columns). An unknown index sets err.
void indexdistance(int index, const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err,
                   Tindexoptions& options);
void indexdistance(int index, const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err);
// The similarity matrix: the index's similarity routine (mixedsim, usersimilarity and
// userdistancesim for the last three); Tamura and the geographical distance negated.
void indexsimilarity(int index, const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err,
                     Tindexoptions& options);
void indexsimilarity(int index, const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err);

// True for the indices whose value for a pair of rows is computed from those two rows alone and is
// the same number in either order: Euclidean, Chord, Manhattan, Bray-Curtis, Cosine, Dice, Jaccard,
// Ochiai, Kulczynski, Simpson, Hamming, Jukes-Cantor, Tajima-Nei and Tamura. Their similarity
// matrix can be built block by block (similarityblocks).
bool ispairwiseindex(int index);

// A block of the similarity matrix of a pairwise index: rows i0..i1 against rows j0..j1, either
// earlier rows (j1 < i0) or the same rows (the diagonal block, j0 = i0 and j1 = i1).
// value(a, b) is Z[a][b] of indexsimilarity, bit for bit, for a in i0..i1 and b in j0..j1 (either
// order; any two rows of a diagonal block, the diagonal included).
struct Tsimilarityblock {
    int i0 = 0, i1 = 0, j0 = 0, j1 = 0;
    const TarrayDD* S = nullptr; // the similarity matrix of rows j0..j1 then i0..i1 (i0..i1 alone on the diagonal)
    int ishift = 0, jshift = 0;  // a row's place in S is the row minus its shift
    double value(int a, int b) const {
        return (*S)[static_cast<size_t>(a - (a >= i0 ? ishift : jshift))]
                   [static_cast<size_t>(b - (b >= i0 ? ishift : jshift))];
    }
};

// The similarity matrix of a pairwise index over rows 1..nrows of data without the n x n matrix:
// the rows go in blocks of blockrows (at least 1); for each row block in order, visit gets its
// blocks against each earlier row block in order, then its diagonal block; so every pair of rows is
// in exactly one block. Each block is the index's similarity routine over the rows of the two
// blocks stacked in row order (the Euclidean index over complete rows computes only the block's
// pairs), so each value is the one of the full matrix. Returns false, having
// shown no message, when a block cannot be built (the full routine then fails too, with its
// message) or when visit returns false (it stops there). An index that is not pairwise is refused.
bool similarityblocks(int index, const TarrayDD& data, int nrows, int ncols, int blockrows,
                      const std::function<bool(const Tsimilarityblock&)>& visit);
