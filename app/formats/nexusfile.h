// Nexus data files: the character matrix of the DATA, CHARACTERS and TAXA blocks, with taxon and
// character labels; every other block is passed over.
#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;
class Tdocument;
struct Tstageddocument;

// Always 0 when it ends; a count that is not a whole number, an interleaved matrix without the
// number of taxa, or a grid beyond the limits is a Tfileerror. Polymorphisms are kept as their
// bracketed text and reported once, after the read, through staged.notice.
int ReadNexusFile(Tstageddocument& staged, const QString& FileName, const QByteArray& content);

// The used part of the grid as a Nexus data block. False when out refused the data.
bool writenexus(QIODevice& out, const Tdocument& grid);
// 0, or 1 after the write error's message.
int writeNexus(const Tdocument& grid, const QString& FileName);
