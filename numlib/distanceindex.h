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
