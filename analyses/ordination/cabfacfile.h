// The CABFAC transfer-function text file and its application to new samples.
//
// ASCII, every line ended by a line feed: N, M, r and f (one integer a line); N lines of the first r
// eigenvector entries of each species and M lines of the unit-length training abundances (each
// value in the general format with 15 significant digits and the user's decimal separator, followed
// by a tab); K = f(f + 3)/2 + 1; K lines of one coefficient each as a 23-character fixed-width
// number (" 1.25000000000000E+0001"). The reader takes "." and "," alike as the decimal separator.
#pragma once

#include <string>

#include <QByteArray>
#include <QChar>

#include "numlib/types.h"

namespace cabfac {

struct Ttransferfunction {
    int N = 0, M = 0, r = 0, f = 0, K = 0;
    TarrayDD V;   // [1..N][1..r] eigenvectors
    TarrayEE W;   // [1..M][1..N] unit-length training abundances
    TarrayD beta; // [1..K]
};

// v as exactly 23 characters: a blank or "-", one digit, ".", 14 digits, "E", the exponent's sign
// and 4 digits.
std::string fixedwidth(double v);

// The file's text; separator is the decimal separator of the decimal numbers.
QByteArray writetransferfunction(const Ttransferfunction& tf, QChar separator);

enum class Treadstatus {
    done,
    invalid,      // "Invalid transfer function file"
    speciescount, // N differs from the expected species count
};

// Reads and validates the text: counts (N = species, M >= 1, 1 <= r <= min(N, 10), 1 <= f <= r,
// K = f(f + 3)/2 + 1), every value line holding its values, every number finite. tf is complete
// only when the status is done.
Treadstatus readtransferfunction(const QByteArray& text, int species, Ttransferfunction& tf);

// The reconstructed value of each row of X[1..rows][1..N] (scaled to unit length in place); a row
// of zeros gives MISSING. False when the rotation did not settle (after its message; the values
// are still computed).
bool applytransferfunction(const Ttransferfunction& tf, TarrayDD& X, int rows, TarrayD& values);

} // namespace cabfac
