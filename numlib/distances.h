// Quantitative distance and similarity indices between the rows of a data matrix, the geographical
// distance, and the rank helpers of the rank-based multivariate tests.
//
// Every index routine sizes d to (nrows + 1) x (nrows + 1) and fills d[i][j] for i, j = 1..nrows
// (both triangles and the diagonal, each entry by the formula of the index). Sums run over the
// columns in which neither row is missing. err is only ever set to 1 (the caller clears it);
// quiet suppresses the routine's message. A similarity routine calls its distance routine and,
// when err is still 0, turns each entry into 1 - d (bounded indices) or -d (unbounded ones).
#pragma once

#include "numlib/types.h"

// The common list of similarity and distance indices, by combo position.
inline constexpr int NUMDISTANCEINDICES = 25;
extern const char* const distanceindexnames[NUMDISTANCEINDICES];
// The list of the similarity-matrix window and of the Mantel test's first two index boxes: the
// common list with "Geographical distance" (geodist) inserted at position 22.
TStringList geoindexnames();
// The Mantel test's third index box: that list without "Tamura" ("Geographical distance" at 21).
TStringList geoindexnamesnotamura();
// The Mantel correlogram's list: the common list without "Mixed".
TStringList correlogramindexnames();

// The message of a pair of rows without a common present column.
inline constexpr const char* NOCOMMONVALUESMSG = "Matrix contains pairs of rows with no common known values";

void eucliddist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err);
void euclidsim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err);
// Whether rows 1..nrows of data hold all of columns 1..ncols (at least one): euclidsim's pairs are
// then euclidsimpairs'.
bool completeeuclidrows(const TarrayDD& data, int nrows, int ncols);
// The values of euclidsim, bit for bit, of complete rows i0..i1 against rows j0..j1:
// out[(i - i0) * stride + (j - j0)].
void euclidsimpairs(const TarrayDD& data, int ncols, int i0, int i1, int j0, int j1, double* out, size_t stride);
// The same for complete rows rows[0 .. count - 1] against row j: out[k] for rows[k].
void euclidsimrows(const TarrayDD& data, int ncols, int j, const int* rows, size_t count, double* out);
void gowerdist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet);
void gowersim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet);
void chorddist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet);
void chordsim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet);
// A pair without a common column gets the missing value (in both forms) and no message.
void manhattandist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err);
void manhattansim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err);
void braydist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet);
void braysim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet);
void cosinedist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet);
void cosinesim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet);
void morisitadist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet);
void morisitasim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet);
// Reads every cell as a number (missing cells included).
void horndist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet);
void hornsim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet);
void mahaldist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err);
void mahalsim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err);
void corrdist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet);
void corrsim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet);
void rhodist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet);
void rhosim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet);

// Geodesic distance in metres on the WGS84 ellipsoid (Vincenty's inverse formula) between rows
// holding the latitude in column 1 and the longitude in column 2, in decimal degrees.
void geodist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err);

// Replaces the strict lower triangle of the n x n matrix d by the ranks of its entries (ties get
// their mean rank); the diagonal and the upper triangle are left alone.
void rankdistances(TarrayDD& d, int n);

// Within-group and between-group means of the lower triangle of d; a and b are the numbers of
// within-group and between-group pairs and total the sum of the whole lower triangle.
void withingroupsum(const TarrayDD& d, const TarrayI& groups, int n, int a, int b, double& between, double total,
                    double& within);

// Turn a distance matrix of n rows into similarities: 1 - d, or -d.
void distancetosimilarity(TarrayDD& d, int n);
void negatedistances(TarrayDD& d, int n);
