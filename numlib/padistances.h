// Presence-absence indices (Dice, Jaccard, Ochiai, Kulczynski, Simpson) and Raup-Crick.
// A cell is present when it is above 0 (and not missing), absent when 0 or less; a column in which
// either row of a pair is missing is skipped for that pair. These routines never fail: err and
// quiet are part of the common calling convention of the index routines (see distances.h).
#pragma once

#include "numlib/types.h"

void dicedist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet);
void dicesim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet);
void jaccarddist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet);
void jaccardsim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet);
void ochiaidist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet);
void ochiaisim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet);
void kulczynskidist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet);
void kulczynskisim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet);
void simpsondist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet);
void simpsonsim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet);

// Raup-Crick by simulation: 1000 random pairs of samples per pair of rows, drawn with ran1 from
// the occurrence frequencies of the columns. Advances the library generator.
void raupcrickdist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet);
void raupcricksim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet);
// The Raup-Crick similarity of rows r1 and r2 holding s1 >= s2 present taxa; cum[1..ncols] are the
// cumulative occurrence probabilities of the columns.
double raupcrickpair(const TarrayDD& data, int nrows, int ncols, int r1, int r2, int s1, int s2, const TarrayD& cum);
