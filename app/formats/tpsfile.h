// TPS landmark files: specimens one after the other, each with its landmarks (or one outline or
// curve of points), optional image, ID and scale.
#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;
class Tdocument;
struct Tmyarray;
struct Tstageddocument;

// One row per specimen, columns X1, Y1, X2, Y2 ...; 0 when read, 2 (after an error message) when
// the file has no "LM" or a specimen combines landmarks with outlines or holds several outlines.
// A count or scale that is not a number, or a count beyond the coordinates present, is a
// Tfileerror.
int ReadTpsFile(Tstageddocument& staged, const QString& FileName, const QByteArray& content);

// Per row of the block: "LM=" m, m lines "x y" (15 digits, "." as decimal point, "?" for a missing
// value), "ID=" and the row name. False when out refused the data.
bool writetps(QIODevice& out, const Tmyarray& block);
// Writes the selected block; 1 after the message of the selection or of the write, else 0.
int writeTPS(Tdocument& doc, const QString& FileName);
