// Which reader opens a file, and which writer each Save as entry uses. Readers are tried in the
// order of readerentries(): the first whose test holds reads the file. A format whose reader or
// writer is not built yet keeps its place with an empty function.
#pragma once

#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

class TmainForm;
struct Tstageddocument;

// Fills staged from the file; 0 when read, 1 or 2 when the file is not of this format (it then
// goes to the text import dialog). A malformed file may also end in a Tfileerror.
using Treader = int (*)(Tstageddocument& staged, const QString& FileName, const QByteArray& content);

struct Treaderentry {
    QString format; // name of the format in messages
    bool (*test)(const QString& FileName, const QByteArray& content);
    Treader reader; // nullptr while not built
    bool native;    // the program's own format: Save may write it back under the same name
};

const std::vector<Treaderentry>& readerentries();
// The entry of the first test that holds, or nullptr.
const Treaderentry* choosereader(const QString& FileName, const QByteArray& content);

// Writes the document (or its selected block) to FileName; 0 on success, otherwise 1 after
// showing the error.
using Twriter = int (*)(TmainForm& form, const QString& FileName);

struct Tsaveentry {
    QString entry;            // the save dialog's entry, e.g. "TAVO (*.dat)"
    QString extension;        // appended to the chosen name without extension ("" for RASC)
    QStringList writtenfiles; // extensions of the files written, appended to the base name
    Twriter writer;           // nullptr while not built
    bool native;
};

const std::vector<Tsaveentry>& saveentries();

// The extension of a file name: from its last "." on (after the last folder separator), or empty.
QString fileextension(const QString& FileName);
// The file name without its extension.
QString withoutextension(const QString& FileName);

// The content tests of the recognition order.
bool isnexusFile(const QByteArray& content);
bool isTpsFile(const QByteArray& content);
bool isbgdatumFile(const QByteArray& content);
bool israscFile(const QByteArray& content);
bool isfastafile(const QByteArray& content);
bool isarlequinFile(const QByteArray& content);
