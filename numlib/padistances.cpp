/*
 * Compares the rows of a table by which columns they have present and writes a full square matrix
 * of distances or similarities. The distance routines share one loop over row pairs, which counts
 * shared and unshared presences and passes the counts to a small formula. The similarity routines
 * run the matching distance and then convert the matrix in place.
 */
#include "numlib/padistances.h"
#include "numlib/resultmatrix.h"

#include <algorithm>
#include <cmath>

#include "numlib/distances.h"

namespace {

// Presences in both rows (a), in row i only (b) and in row j only (c), over the common columns.
void countpresences(const double* x, const double* y, int ncols, int& a, int& b, int& c) {
    a = b = c = 0;
    for (int col = 1; col <= ncols; ++col) {
        if (x[col] == MISSING || y[col] == MISSING)
            continue;
        const bool px = x[col] > 0, py = y[col] > 0;
        a += px && py;
        b += px && !py;
        c += !px && py;
    }
}

// Fills d[i][j] with index(a, b, c) for every pair of rows.
template <typename Index> void presenceabsence(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, Index index) {
    // d is written while data is still being read, so the two must be different matrices. The
    // diagonal is computed like the rest: 0 for a row with a presence, 1 for a row without.
    remakematrix(d, std::max(nrows, 0), std::max(nrows, 0));
    for (int i = 1; i <= nrows; ++i)
        for (int j = 1; j <= nrows; ++j) {
            int a, b, c;
            countpresences(data[i].data(), data[j].data(), ncols, a, b, c);
            d[i][j] = index(static_cast<double>(a), static_cast<double>(b), static_cast<double>(c));
        }
}

} // namespace

void dicedist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& /*err*/, bool /*quiet*/) {
    presenceabsence(data, d, nrows, ncols, [](double a, double b, double c) {
        // Shared presences count twice: a = 3, b = 1, c = 2 give 1 - 6/9 = 0.333. Two rows without
        // presences in their common columns get distance 1, not 0.
        const double den = 2 * a + b + c;
        return den == 0 ? 1.0 : 1.0 - 2 * a / den;
    });
}

void jaccarddist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& /*err*/, bool /*quiet*/) {
    presenceabsence(data, d, nrows, ncols, [](double a, double b, double c) {
        // The same counts 3, 1, 2 give 1 - 3/6 = 0.5.
        const double den = a + b + c;
        return den == 0 ? 1.0 : 1.0 - a / den;
    });
}

void ochiaidist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& /*err*/, bool /*quiet*/) {
    presenceabsence(data, d, nrows, ncols, [](double a, double b, double c) {
        // A row without presences would make the root 0, so the pair is put at distance 1. Counts
        // 3, 1, 2 give 1 - 3/√20 = 0.329.
        if (a + b == 0 || a + c == 0)
            return 1.0;
        return 1.0 - a / std::sqrt((a + b) * (a + c));
    });
}

void kulczynskidist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& /*err*/, bool /*quiet*/) {
    presenceabsence(data, d, nrows, ncols, [](double a, double b, double c) {
        if (a + b == 0 || a + c == 0)
            return 1.0;
        // One minus the mean of the shared fractions of the two rows: for 3, 1, 2 it is 1 - (0.6 +
        // 0.75)/2 = 0.325.
        return 1.0 - (a / (a + c) + a / (a + b)) / 2;
    });
}

void simpsondist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& /*err*/, bool /*quiet*/) {
    presenceabsence(data, d, nrows, ncols, [](double a, double b, double c) {
        // The smaller surplus is used, so a row whose presences all occur in the other is at
        // distance 0. Counts 3, 1, 2 give 1 - 3/4 = 0.25.
        const double den = a + std::min(b, c);
        return den == 0 ? 1.0 : 1.0 - a / den;
    });
}

void dicesim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet) {
    dicedist(data, d, nrows, ncols, err, quiet);
    // dicedist does not write err, so the caller must pass it as 0; with another value d keeps the
    // distances. The other similarity routines work alike.
    if (err == 0)
        distancetosimilarity(d, nrows);
}

void jaccardsim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet) {
    jaccarddist(data, d, nrows, ncols, err, quiet);
    if (err == 0)
        distancetosimilarity(d, nrows);
}

void ochiaisim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet) {
    ochiaidist(data, d, nrows, ncols, err, quiet);
    if (err == 0)
        distancetosimilarity(d, nrows);
}

void kulczynskisim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet) {
    kulczynskidist(data, d, nrows, ncols, err, quiet);
    if (err == 0)
        distancetosimilarity(d, nrows);
}

void simpsonsim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet) {
    simpsondist(data, d, nrows, ncols, err, quiet);
    if (err == 0)
        distancetosimilarity(d, nrows);
}
