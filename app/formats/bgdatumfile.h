// BG datum range files: per stratigraphic section its levels and the first and last occurrence
// level of each taxon, read into a presence-absence table with the taxon dictionary beside it.
#pragma once

#include <QByteArray>
#include <QString>

struct Tstageddocument;

// One row per level of each section (from the highest down, named section "-" level), column 4
// the "Section" group, then one column per taxon holding "1" where its range covers the level.
// 0 when read, 2 when the first token is not "DATUM"; a level that is not a whole number or a
// section beyond the limits is a Tfileerror. Reversed ranges become the staged warning; the
// dictionary beside the file (or none) is staged with the grid.
int ReadBgDatumFile(Tstageddocument& staged, const QString& FileName, const QByteArray& content);

// The dictionary (FileName with the extension ".dct") into staged.dictionary: at most 3000 lines of
// a code and the taxon's full name; none gives an empty dictionary silently.
void readbgdictionary(Tstageddocument& staged, const QString& FileName);
