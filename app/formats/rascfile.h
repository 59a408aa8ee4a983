// RASC files: for a number of wells, the order in which biostratigraphic events were observed and
// the depth of each observation, in three text files of one base name: the events (".dat"), the
// dictionary of event names (".dic") and the depths (".dep").
#pragma once

#include <QByteArray>
#include <QString>

class Tdocument;
struct Tstageddocument;

// FileName is the event file; the dictionary and depth files are found beside it. One row per well
// and one column per event, holding the depth at which the well records the event or "0". 0 when
// read; 2 when the dictionary or depth file cannot be opened, or (after its message) when the depth
// file names a well the event file lacks. A field that is not a number, an event outside the
// dictionary or a level without a depth is a Tfileerror.
int readrascfile(Tstageddocument& staged, const QString& FileName, const QByteArray& content);

// The three files' contents for the grid's wells (rows 3 to R) and events (columns 4 to C): false
// with error set when a cell is not a number or a value does not fit its field.
struct Trascfiles {
    QByteArray dic, dat, dep;
};
bool makerascfiles(const Tdocument& doc, Trascfiles& files, QString& error);

// Writes BaseName.dic, .dat and .dep; none of them is replaced unless all three were written.
// 0 when written, otherwise 1 after showing the error.
int writeRASC(const Tdocument& doc, const QString& BaseName);
