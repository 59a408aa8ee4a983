// Distances between aligned nucleotide sequences, one site per column, coded A = 1, T/U = 2,
// C = 3, G = 4; gaps and unknown sites are missing values. The calling convention is that of
// distances.h: a failure sets err to 1, shows its message unless quiet (the Jukes-Cantor message
// for p >= 0.75 is always shown) and leaves the rest of d uncomputed.
#pragma once

#include "numlib/types.h"

void hammingdist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet);
void hammingsim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet);
void jukescantordist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet);
void jukescantorsim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet);
void kimuradist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet);
void kimurasim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet);
void tajimaneidist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet);
void tajimaneisim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet);
// Tamura's distance has no similarity form.
void tamuradist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet);
