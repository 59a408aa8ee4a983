// The native data file: a tab-separated image of the grid (first character ":") followed by tag
// lines for the user symbol images, the decimals shown, the stratigraphic chart with its panels,
// the landmark link polygons and the column widths; and the older native format (first character
// "."), which is only read.
//
// Encoding: the files are UTF-8 without a byte-order mark; every line ends with a line feed. The
// readers also take CR LF and lone CR line ends, a last line without its line end, and skip a
// leading UTF-8 byte-order mark. A cell that the reader would unquote (one that begins with a
// double quote and has a closing one) is written in double quotes, each double quote inside it
// doubled, so that it reads back as it was.
#pragma once

#include <array>

#include <QByteArray>
#include <QString>

#include "app/landint.h"
#include "app/stratchartmodel.h"

class QIODevice;
class Tdocument;
struct Tstageddocument;

// A number as the native file writes it: at most 15 significant digits without trailing zeros, the
// system's decimal separator, and scientific notation ("1.5E-7", "1E15") only for magnitudes below
// 0.00001 or with more than 15 integer digits.
QString floattostr(double value);

// The tag-line tokenizer. pos is 1-based and moves past the token. Skips blanks; a double quote
// starts a quoted token that runs to the next double quote; ">" is returned without moving pos;
// any other token runs to the next blank or the line's end and has every "." and "," replaced by
// the system's decimal separator. Returns an empty text at the line's end. quoted (when given)
// tells whether the token was in double quotes.
QString nextoken(const QString& line, int& pos, bool* quoted = nullptr);

// The first character of the file content (after a byte-order mark) is ":" or ".".
bool istavofile(const QByteArray& content);
bool isoldtavofile(const QByteArray& content);

// Readers: fill staged (whose grid is freshly reset) from the file content; 0 when read. A
// malformed file ends in a Tfileerror.
int readtavofile(Tstageddocument& staged, const QString& FileName, const QByteArray& content);
int readoldtavofile(Tstageddocument& staged, const QString& FileName, const QByteArray& content);

// What the native file stores besides the grid.
struct Tnativeextras {
    std::array<QString, 9> symbitmapnames; // 1..8
    int32_t decimalindex = 0;              // 0 "-", k + 1 for k decimals
    const Tstratchartmodel* chart = nullptr;
    const Tlandmarkpolygons* landmarkpolygons = nullptr;
    std::vector<int32_t> colwidths; // by column index; a missing entry is the default 80
};

// Writes the native file to out. Returns false when the device refused the data.
bool writetavo(QIODevice& out, const Tdocument& doc, const Tnativeextras& extras);
