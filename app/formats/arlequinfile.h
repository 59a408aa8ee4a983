// Arlequin project files: population samples read into one row per individual, the sample number
// in a group column and one column per locus and allele copy (or the haplotype's frequency).
#pragma once

#include <QByteArray>
#include <QString>

struct Tstageddocument;

// 0 when read; a SampleSize or GenotypicData that is not a whole number or a grid beyond the
// limits is a Tfileerror.
int readarlequinFile(Tstageddocument& staged, const QString& FileName, const QByteArray& content);

// The key of a trimmed line: up to the first blank, "=" or tab (the whole line when there is none);
// pos receives the position of the character that ended it.
QString arltoken(const QString& line, qsizetype& pos);
// The value from position start on: cut at "#", trimmed, and without a leading "=" (trimmed again).
QString endline(const QString& line, qsizetype start);
