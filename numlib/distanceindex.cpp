#include "numlib/distanceindex.h"

#include "numlib/distances.h"
#include "numlib/padistances.h"
#include "numlib/seqdistances.h"

namespace {

using Tbuilder = void (*)(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet);

// The routines without a quiet flag, in the shape of the others.
template <void (*F)(const TarrayDD&, TarrayDD&, int, int, int&)>
void loud(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool) {
    F(data, d, nrows, ncols, err);
}
template <void (*F)(const TarrayDD&, TarrayDD&, int, int)>
void user(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int&, bool) {
    F(data, d, nrows, ncols);
}
// Tamura and the geographical distance have no similarity form: their distances negated.
template <Tbuilder F> void negated(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet) {
    F(data, d, nrows, ncols, err, quiet);
    if (err == 0)
        negatedistances(d, nrows);
}

struct Tindexentry {
    const char* name;
    bool distance;      // the clustering's "Distance" kind
    Tbuilder dist, sim; // null for "Mixed", which needs its options
};

const Tindexentry indices[] = {
    {"Euclidean", true, loud<eucliddist>, loud<euclidsim>},
    {"Gower", true, gowerdist, gowersim},
    {"Chord", true, chorddist, chordsim},
    {"Manhattan", true, loud<manhattandist>, loud<manhattansim>},
    {"Bray-Curtis", false, braydist, braysim},
    {"Cosine", false, cosinedist, cosinesim},
    {"Morisita", false, morisitadist, morisitasim},
    {"Horn", false, horndist, hornsim},
    {"Mahalanobis", true, loud<mahaldist>, loud<mahalsim>},
    {"Correlation", false, corrdist, corrsim},
    {"Rho", false, rhodist, rhosim},
    {"Dice", false, dicedist, dicesim},
    {"Jaccard", false, jaccarddist, jaccardsim},
    {"Ochiai", false, ochiaidist, ochiaisim},
    {"Kulczynski", false, kulczynskidist, kulczynskisim},
    {"Simpson", false, simpsondist, simpsonsim},
    {"Raup-Crick", false, raupcrickdist, raupcricksim},
    {"Hamming/p-distance", true, hammingdist, hammingsim},
    {"Jukes-Cantor", true, jukescantordist, jukescantorsim},
    {"Kimura", true, kimuradist, kimurasim},
    {"Tajima-Nei", true, tajimaneidist, tajimaneisim},
    {"Tamura", true, tamuradist, negated<tamuradist>},
    {"Mixed", false, nullptr, nullptr},
    {"User-supplied similarity", false, user<usersimilaritydist>, user<usersimilarity>},
    {"User-supplied distance", true, user<userdistance>, user<userdistancesim>},
    {"Geographical distance", true, loud<geodist>, negated<loud<geodist>>},
};
constexpr int NUMINDICES = static_cast<int>(sizeof(indices) / sizeof(indices[0]));

bool known(int index) { return index >= 0 && index < NUMINDICES; }

void build(bool similarity, int index, const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err,
           Tindexoptions& o) {
    if (!known(index)) {
        err = 1;
        return;
    }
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
        return position <= NUMDISTANCEINDICES ? position - 1 : -1;
    case Tindexlist::geographicalnotamura:
        if (position < TAMURAINDEX)
            return position;
        return indexatposition(Tindexlist::geographical, position + 1);
    case Tindexlist::correlogram:
        if (position < MIXEDINDEX)
            return position;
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
