// Principal coordinates analysis: the distances of the rows by one of the similarity and distance
// indices, raised to an exponent c, Gower-centred and decomposed (symmetriceigen). Plain
// computation: the window formats the results; messages go through nlmessage.
//
// Matrices and vectors are used from index 1.
#pragma once

#include "numlib/distanceindex.h"
#include "numlib/types.h"

namespace pco {

// The exponents offered, by position: c = 1, 2, 4, 6.
int exponentatposition(int position);

// The M x M distance matrix of the M rows of data (N columns) by the index at position index of the
// common list; the user-supplied indices read data as the M x M matrix. False, with carr incomplete,
// when the index routine failed (it has shown its message) or left an entry missing (a user-supplied
// matrix with fewer columns than rows).
bool distances(int index, const TarrayDD& data, int M, int N, Tindexoptions& options, TarrayDD& carr);

// Gower centring of the square a[1..M][1..M] in place: a[i][j] += g - r[i] - s[j] with r the row
// means, s the column means and g the mean of the row means.
void transform(TarrayDD& a, int M);

struct Tpcoresult {
    int M = 0;
    TarrayD d;        // [1..M] eigenvalues, descending
    TarrayDD v;       // [1..M][1..M] eigenvectors in the columns
    double total = 0; // Σ |d|
};

// A[i][j] = -0.5 carr[i][j]^c, transform, symmetriceigen (events now and then with keepalive),
// eigsrt. The eigenvectors of empty axes (emptyaxis) are set to 0. False when the eigenvalues sum to
// 0 in absolute value (also after a degenerate matrix was refused, which leaves them 0); result is
// then not to be shown.
bool pcoa(const TarrayDD& carr, int M, int c, bool keepalive, Tpcoresult& result);

// An axis whose eigenvalue is below 1e-12 of the first in absolute value carries only rounding, and
// so does every axis when the first eigenvalue is below 1e-30: such an axis is empty.
bool emptyaxis(const Tpcoresult& r, int a);
// The percentage of axis a in the sum of absolute eigenvalues: 100 d[a] / total, 0 for an empty axis.
double share(const Tpcoresult& r, int a);

// The coordinates of the M rows on axis a: v[i][a], times sqrt(d[a]) with scale.
TarrayD coordinates(const Tpcoresult& r, int a, bool scale);
// The score table's entry of row i on axis a: v[i][a], or with scale 0 when d[a] < 1e-6 and
// sqrt(d[a]) v[i][a] otherwise.
double score(const Tpcoresult& r, int i, int a, bool scale);

} // namespace pco
