// Aligned sequences, one sequence per row and one character per cell: PHYLIP (sequential) and
// FASTA files.
#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;
class Tdocument;
struct Tstageddocument;

// PHYLIP: 0 when read, 1 when the counts line or a taxon line is missing or a taxon line is too
// short (shorter than the name field and the characters, or holding fewer characters than counted
// once its blanks and tabs after the name field are left out); counts that are not whole numbers or
// a grid beyond the limits are a Tfileerror.
int readphylipfile(Tstageddocument& staged, const QString& FileName, const QByteArray& content);

// FASTA: 0 when read, 2 when the first line does not begin with ">".
int readfastafile(Tstageddocument& staged, const QString& FileName, const QByteArray& content);

// Rows 3 to the last used row as FASTA, each sequence on one line. False when out refused the data.
bool writefasta(QIODevice& out, const Tdocument& grid);
// 0, or 1 after the write error's message.
int writeFASTA(const Tdocument& grid, const QString& FileName);
