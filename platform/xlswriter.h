// Excel 97-2003 workbooks (.xls): one worksheet "Sheet1" in BIFF8 records inside an OLE2 compound
// file, with the records Excel itself writes for a plain sheet (globals with fonts, the 16 standard
// cell formats, the Normal style, the sheet list and shared strings; a sheet with its row index,
// dimensions, row blocks and window settings). Numbers are IEEE doubles, texts UTF-16.
#pragma once

#include <functional>

#include <QString>
#include <QStringView>

class QIODevice;

// BIFF8 holds at most this many rows and columns.
inline constexpr int XLSMAXROWS = 65536;
inline constexpr int XLSMAXCOLS = 256;
// Excel keeps at most this many characters in one cell.
inline constexpr int XLSMAXTEXT = 32767;

// One cell to write: a number, a text, or nothing (an empty text that is no number).
struct Txlsvalue {
    bool isnumber = false;
    double number = 0;
    QStringView text;
};

// The cell at (row, col), both from 0; a returned text must stay valid until the next call.
using Txlscells = std::function<Txlsvalue(int row, int col)>;

// Writes a workbook of rows x cols cells to out. False, with error set, when the sheet is larger
// than BIFF8 allows or a text is longer than XLSMAXTEXT (nothing is written then); false with error
// empty when the device refused the data (whoever opened it knows the file and the reason).
bool writexlsworkbook(QIODevice& out, int rows, int cols, const Txlscells& cell, QString& error);
