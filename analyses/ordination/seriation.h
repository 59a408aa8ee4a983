// Seriation of a presence-absence matrix (a cell is a presence when it is above 0): the rows, and
// in the unconstrained mode the columns too, are ordered by the mean position of their presences
// until a pass changes nothing (at most 50 passes); the criterion measures how unbroken each row's
// run of presences then is; the constrained mode compares it with 30 random matrices (the cells of
// each row shuffled by the platform generator). Plain computation, and the SVG picture of the
// ordered matrix. Matrices are used from index 1.
#pragma once

#include <string>

#include "numlib/types.h"

namespace seriation {

// The matrix being ordered with its row and column names in their current order.
struct Tseriationdata {
    int M = 0, N = 0;
    TarrayDD data;              // [1..M][1..N]
    TStringList slistr, slistc; // followed only when asked
    int level = 0;              // passes made
};

// Reordering passes until one changes nothing or 50 were made (level counts them): the rows by the
// mean column number of their presences (1e10 for a row without any), sorted with heapsort2, whose
// order of equal keys is kept; in the unconstrained mode then the columns by the mean row number of
// theirs. With follow the names move with their rows and columns.
void aniteration(Tseriationdata& s, bool constrained, bool follow);
// 1 - (Σ gaps inside each row's first..last presence) / (Σ of those ranges); 0 without presences.
double criterion(const TarrayDD& data, int M, int N);
// Shuffles every row: N times two different column numbers drawn from the platform generator, their
// cells swapped.
void randomdata(TarrayDD& data, int M, int N);

struct Tseriationresult {
    int M = 0, N = 0;
    TarrayII serdata;               // [1..M][1..N] the ordered matrix, values truncated
    TStringList rownames, colnames; // in the order of serdata
    double dcrit = 0;
    bool constrained = true;
    // The Monte Carlo comparison (constrained mode): mean and sample standard deviation of the 30
    // random criteria, z = (mean - dcrit) / sd (0 when sd = 0) and its two-sided normal probability.
    double mean = 0, sd = 0, z = 0, p = 1;
};
inline constexpr int NUMRANDOM = 30;

// The whole computation on arr[1..M][1..N] (missing cells already set to 0).
Tseriationresult seriate(const TarrayDD& arr, int M, int N, const TStringList& rownames, const TStringList& colnames,
                         bool constrained);

// The SVG picture of the ordered matrix: lines as the seriation window writes them, labels with &, <
// and > as entities, each line ended by a line feed, no XML declaration.
std::string svg(const Tseriationresult& r);

} // namespace seriation
