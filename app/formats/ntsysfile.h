// NTSYS matrix files: a rectangular data matrix or a symmetric matrix given as its lower triangle,
// with optional row and column labels and a missing-value code.
#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;
class Tdocument;
struct Tmyarray;
struct Tstageddocument;

// 0 when read (also when the file ends before a matrix row), 1 when the file does not fit the
// format (it then goes to the text import dialog); a count that is not a whole number or a grid
// beyond the limits is a Tfileerror.
int readntsysfile(Tstageddocument& staged, const QString& FileName, const QByteArray& content);

// The block as an NTSYS type 1 matrix with row names first and a column-label line; numbers with
// 15 digits and "." as decimal point, "-9999" for a missing value. False when out refused the data.
bool writentsys(QIODevice& out, const Tmyarray& block);
// Writes the selected block; 1 after the message of the selection or of the write, else 0.
int writeNTSYS(Tdocument& doc, const QString& FileName);
