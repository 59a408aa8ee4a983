/*
 * Builds distance and similarity matrices in two ways. The mixed form splits the columns by type,
 * runs one measure from a table on each group and averages the resulting matrices, weighted by
 * column counts; its similarity form converts that result. The user-supplied forms share one
 * template that copies a block entry by entry through a small formula and marks absent entries as
 * missing.
 */
#include "numlib/mixeddist.h"

#include <algorithm>

#include "numlib/distances.h"
#include "numlib/messages.h"
#include "numlib/padistances.h"
#include "numlib/seqdistances.h"

const char* const contmeasurenames[NUMCONTMEASURES] = {
    "Gower",  "Chord",     "Bray-Curtis", "Cosine",     "Morisita", "Horn",       "Correlation",        "Rho",
    "Dice",   "Jaccard",   "Ochiai",      "Kulczynski", "Simpson",  "Raup-Crick", "Hamming/p-distance", "Jukes-Cantor",
    "Kimura", "Tajima-Nei"};
const char* const ordmeasurenames[NUMORDMEASURES] = {"Gower", "Correlation", "Rho", "Hamming", "Chord"};
const char* const nommeasurenames[NUMNOMMEASURES] = {"Hamming/p-distance", "Jukes-Cantor", "Kimura", "Tajima-Nei"};
const char* const binmeasurenames[NUMBINMEASURES] = {
    "Jaccard", "Dice", "Ochiai", "Kulczynski", "Simpson", "Raup-Crick", "Hamming/p-distance"};

namespace {

using Tindexroutine = void (*)(const TarrayDD&, TarrayDD&, int, int, int&, bool);

// A choice is an index into these tables, so each must keep the order of its name list above. An
// entry too many does not compile, but one too few leaves a null pointer at the end.
const Tindexroutine controutines[NUMCONTMEASURES] = {
    gowerdist,   chorddist,     braydist,    cosinedist,      morisitadist, horndist,
    corrdist,    rhodist,       dicedist,    jaccarddist,     ochiaidist,   kulczynskidist,
    simpsondist, raupcrickdist, hammingdist, jukescantordist, kimuradist,   tajimaneidist};
const Tindexroutine ordroutines[NUMORDMEASURES] = {gowerdist, corrdist, rhodist, hammingdist, chorddist};
const Tindexroutine nomroutines[NUMNOMMEASURES] = {hammingdist, jukescantordist, kimuradist, tajimaneidist};
const Tindexroutine binroutines[NUMBINMEASURES] = {jaccarddist, dicedist,      ochiaidist, kulczynskidist,
                                                   simpsondist, raupcrickdist, hammingdist};

} // namespace

// Adds to the counts without clearing them, so the caller must start them at zero. A text that
// matches none of the four types is not counted.
void countmixedtypes(const TStringList& types, int& numcont, int& numord, int& numnom, int& numbin) {
    for (const std::string& t : types) {
        if (t == MIXEDTYPETEXTS[0])
            ++numcont;
        else if (t == MIXEDTYPETEXTS[1])
            ++numord;
        else if (t == MIXEDTYPETEXTS[2])
            ++numnom;
        else if (t == MIXEDTYPETEXTS[3])
            ++numbin;
    }
}

void mixeddist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, const TStringList& types, int& err, bool reuse,
               int& contchoice, int& ordchoice, int& nomchoice, int& binchoice, const Tmixedchooser& chooser) {
    // With reuse the caller's choices are read as they stand; otherwise they restart at 0, the
    // first measure of each type.
    if (!reuse)
        contchoice = ordchoice = nomchoice = binchoice = 0;
    const int n = std::max(nrows, 0);
    d = makematrix(n, n);

    int counts[4] = {0, 0, 0, 0};
    countmixedtypes(types, counts[0], counts[1], counts[2], counts[3]);
    int* choices[4] = {&contchoice, &ordchoice, &nomchoice, &binchoice};
    if (!reuse && chooser) {
        // The answers go to a zeroed local array first, so a choice the chooser leaves untouched
        // means the first measure.
        int asked[4] = {0, 0, 0, 0};
        chooser(types, asked[0], asked[1], asked[2], asked[3]);
        // Only the types present take the answer; the others keep their cleared choice.
        for (int t = 0; t < 4; ++t)
            if (counts[t] > 0)
                *choices[t] = asked[t];
    }

    const Tindexroutine* routines[4] = {controutines, ordroutines, nomroutines, binroutines};
    const int numroutines[4] = {NUMCONTMEASURES, NUMORDMEASURES, NUMNOMMEASURES, NUMBINMEASURES};
    double weight[4] = {0, 0, 0, 0};
    // A type that is absent or fails keeps weight 0, and its matrix is then never read below.
    TarrayDD typed[4];
    // Columns beyond the end of the type list belong to no type.
    const int typedcols = std::min(ncols, static_cast<int>(types.size()));
    for (int t = 0; t < 4; ++t) {
        if (counts[t] == 0)
            continue;
        // Collects the data columns of this type, counted from 1 while types counts from 0. For
        // the types "-", "Binary", "-" the continuous group is columns 1 and 3, which become
        // columns 1 and 2 of sub.
        std::vector<int> cols;
        for (int c = 1; c <= typedcols; ++c)
            if (types[c - 1] == MIXEDTYPETEXTS[t])
                cols.push_back(c);
        const int nsub = static_cast<int>(cols.size());
        TarrayDD sub = makematrix(n, nsub);
        for (int i = 1; i <= n; ++i)
            for (int c = 0; c < nsub; ++c)
                sub[i][c + 1] = data[i][cols[c]];
        const int choice = *choices[t];
        // A choice outside the type's list (possible only with reuse) counts as a failed measure.
        if (choice < 0 || choice >= numroutines[t])
            continue;
        // Each measure gets its own error flag, so one failure only removes that type from the
        // mean and does not set the caller's err.
        int typeerr = 0;
        routines[t][choice](sub, typed[t], n, nsub, typeerr, true);
        if (typeerr == 0)
            weight[t] = counts[t];
    }

    // Failed types are left out of the divisor too. Three continuous columns at distance 0.2 and
    // one binary at 0.6 give (3 * 0.2 + 0.6) / 4 = 0.3; if the binary measure fails, the result is
    // 0.2.
    const double wsum = weight[0] + weight[1] + weight[2] + weight[3];
    // Weights are whole column counts, so a sum below 1 means that no type is left. err is only
    // ever set here, so the caller must clear it beforehand.
    if (wsum < 1) {
        nlmessage("Matrix contains too many unknowns");
        err = 1;
        return;
    }
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
            double sum = 0;
            for (int t = 0; t < 4; ++t)
                if (weight[t] > 0)
                    sum += weight[t] * typed[t][i][j];
            d[i][j] = sum / wsum;
        }
}

void mixedsim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, const TStringList& types, int& err, bool reuse,
              int& contchoice, int& ordchoice, int& nomchoice, int& binchoice, const Tmixedchooser& chooser) {
    // Because err is not cleared on the way, a value other than 0 passed in leaves d holding
    // distances even when the computation succeeds.
    mixeddist(data, d, nrows, ncols, types, err, reuse, contchoice, ordchoice, nomchoice, binchoice, chooser);
    if (err == 0)
        distancetosimilarity(d, std::max(nrows, 0));
}

// ---------------------------------------------------------------------------------------------
// User-supplied matrices

namespace {

// Fills d from the n x n block of m through f(m[i][j], m[1][1]). Entries m does not hold (beyond its
// vectors, or beyond ncols columns when ncols > 0) become missing; so does every entry of a form that needs m[1][1]
// (usesfirst) when m lacks it.
template <typename F> void usermatrix(const TarrayDD& m, TarrayDD& d, int n, int ncols, bool usesfirst, F f) {
    n = std::max(n, 0);
    d = makematrix(n, n);
    // Index 0 is unused, so a vector must be longer than the index asked for. The row is checked
    // before its length is read. With ncols = 2 and n = 3, column 3 counts as absent even if the
    // vectors are longer.
    auto held = [&](int i, int j) {
        return i < static_cast<int>(m.size()) && j < static_cast<int>(m[static_cast<size_t>(i)].size()) &&
               (ncols <= 0 || j <= ncols);
    };
    // m[1][1] is read only when it exists; the placeholder never reaches a formula that uses it,
    // since the loop then marks every entry missing.
    const bool firstheld = held(1, 1);
    const double first = firstheld ? m[1][1] : MISSING;
    bool incomplete = false;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
            if (!held(i, j) || (usesfirst && !firstheld)) {
                incomplete = true;
                d[i][j] = MISSING;
            } else
                d[i][j] = f(m[i][j], first);
        }
    // Reported once after the loop, however many entries were absent.
    if (incomplete)
        nlmessage("The selected matrix has fewer columns than rows: the missing entries are treated as missing values");
}

} // namespace

void userdistance(const TarrayDD& m, TarrayDD& d, int n, int ncols) {
    usermatrix(m, d, n, ncols, false, [](double x, double) { return x; });
}

void userdistancesim(const TarrayDD& m, TarrayDD& d, int n, int ncols) {
    // Negating turns the largest distance into the smallest similarity, and a zero distance stays
    // the highest value when no distance is negative.
    usermatrix(m, d, n, ncols, false, [](double x, double) { return -x; });
}

void usersimilaritydist(const TarrayDD& m, TarrayDD& d, int n, int ncols) {
    // Takes m[1][1] as the similarity of an item with itself: with 1 there, an entry of 0.25
    // becomes the distance 0.75 and an entry of 1 becomes 0.
    usermatrix(m, d, n, ncols, true, [](double x, double first) { return first - x; });
}

void usersimilarity(const TarrayDD& m, TarrayDD& d, int n, int ncols) {
    // The negative of the distance form: with m[1][1] = 1, an entry of 0.25 becomes -0.75, and
    // entries equal to m[1][1] become 0.
    usermatrix(m, d, n, ncols, true, [](double x, double first) { return x - first; });
}
