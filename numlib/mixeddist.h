// The mixed distance (one measure per column type, averaged with the numbers of columns as weights)
// and the user-supplied distance and similarity matrices.
#pragma once

#include <functional>

#include "numlib/types.h"

// The texts of the four column types, in the order continuous, ordinal, nominal, binary.
inline constexpr const char* MIXEDTYPETEXTS[4] = {"-", "Ordinal", "Nominal", "Binary"};
// The measures offered for each column type, by position.
inline constexpr int NUMCONTMEASURES = 18, NUMORDMEASURES = 5, NUMNOMMEASURES = 4, NUMBINMEASURES = 7;
extern const char* const contmeasurenames[NUMCONTMEASURES];
extern const char* const ordmeasurenames[NUMORDMEASURES];
extern const char* const nommeasurenames[NUMNOMMEASURES];
extern const char* const binmeasurenames[NUMBINMEASURES];

// Adds the numbers of entries "-", "Ordinal", "Nominal" and "Binary" of types to the four counts.
void countmixedtypes(const TStringList& types, int& numcont, int& numord, int& numnom, int& numbin);

// Asks the user for the measure of each column type. It receives the column types and the four
// choices (all 0) and sets each choice to the position picked for that type. The user-interface
// layer supplies it (numlib/ui/mixeddistUnit.h: the mixed-distance dialog); an empty chooser keeps
// the first measure of every type.
using Tmixedchooser =
    std::function<void(const TStringList& types, int& contchoice, int& ordchoice, int& nomchoice, int& binchoice)>;

// The mixed distance matrix of the nrows rows over the ncols columns; types[c - 1] is the type of
// column c. With reuse false the choices are cleared and chooser is asked for them (the choices of
// the types present are returned); with reuse true the four choices say which measure each type
// uses. Each type's matrix is computed quietly; a type whose measure fails drops out of the mean.
// When no type remains: "Matrix contains too many unknowns" and err = 1.
void mixeddist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, const TStringList& types, int& err, bool reuse,
               int& contchoice, int& ordchoice, int& nomchoice, int& binchoice, const Tmixedchooser& chooser);
// 1 - the mixed distance.
void mixedsim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, const TStringList& types, int& err, bool reuse,
              int& contchoice, int& ordchoice, int& nomchoice, int& binchoice, const Tmixedchooser& chooser);

// The selected block m read as an n x n matrix:
//   userdistance        d[i][j] = m[i][j]
//   userdistancesim     d[i][j] = -m[i][j]
//   usersimilaritydist  d[i][j] = m[1][1] - m[i][j]
//   usersimilarity      d[i][j] = m[i][j] - m[1][1]
// ncols, when above 0, is the number of columns of the block. Entries outside the block (fewer
// columns or rows than n) are set to the missing value after one message; so is every entry of the
// similarity forms when the block lacks m[1][1].
void userdistance(const TarrayDD& m, TarrayDD& d, int n, int ncols = 0);
void userdistancesim(const TarrayDD& m, TarrayDD& d, int n, int ncols = 0);
void usersimilaritydist(const TarrayDD& m, TarrayDD& d, int n, int ncols = 0);
void usersimilarity(const TarrayDD& m, TarrayDD& d, int n, int ncols = 0);
