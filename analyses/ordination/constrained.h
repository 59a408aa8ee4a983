// What canonical correspondence analysis and redundancy analysis share in their computation: the
// selected block holds M constraining columns followed by the response columns; rows whose M
// constraining values are all missing (mystery rows) lie at the bottom, take no part in the fit
// and are placed on the axes afterwards; the permutation tests shuffle the rows of one matrix by
// swaps drawn from the platform generator. Plain computation: messages go through nlmessage.
//
// Matrices and vectors are used from index 1.
#pragma once

#include <functional>
#include <string>

#include "numlib/records.h"
#include "numlib/types.h"

namespace constrained {

// Called with a percentage where a computation lets pending events run; false when the window
// went away meanwhile (the computation then stops at once).
using Tprogress = std::function<bool(int)>;

// The counts of a block split into M constraining and P = numcolumns - M response columns.
struct Tcounts {
    int M = 0, P = 0, N = 0, Nmyst = 0;
};

enum class Tsplit { ok, misplaced, toosmall };

// Scans the rows of data in order for mystery rows (the first M values all missing; only when
// 1 <= M <= numcolumns) and checks the sizes N >= 2, M >= 2, P >= 2. misplaced: a row that is not
// a mystery row follows one; toosmall: a size check failed. counts is written only with ok.
Tsplit splitcounts(const Tmyarray& data, int M, Tcounts& counts);

// Copies the first M values of the active rows into X (N x M), the other values of the active
// rows into Y (N x P) and those of the mystery rows into Ym (Nmyst x P), and replaces the missing
// cells of each matrix by the mean of the present cells of its column within that matrix. A
// column without any present cell in one of the matrices shows "No values for variable " + its
// name and gives false.
bool copyimpute(const Tmyarray& data, const Tcounts& counts, TarrayDD& X, TarrayDD& Y, TarrayDD& Ym);

// One permutation of the rows 1..N of J: N swaps of two rows drawn independently and uniformly
// (platformrandomint(N) + 1 each; the two may be equal). J is not restored afterwards.
void shufflerows(TarrayDD& J, int N);

} // namespace constrained
