// Export of a graph besides SVG and PDF: the choice of the file of a "Save as..." export, the
// bitmap file formats and the text file of confidence ellipses.
#pragma once

#include <QString>

class QImage;
struct grcontext;

// The file name with its extension replaced by ext (".svg"); a name without an extension gets it
// appended. A leading dot of a file name does not start an extension (".basket" becomes
// ".basket.svg").
QString changefileext(const QString& filename, const QString& ext);

// The formats of the format box beside "Save as..." in the graph windows, in its order: SVG, PDF,
// JPG, TIF, GIF, PNG and BMP (0 to 6).
inline constexpr int exportformatcount = 7;
// Asks for the file to export to in format (0 to 6; formatname is its entry in the format box),
// starting in folder: the name chosen gets the format's extension, and a file of that name is
// replaced only after the question. Empty when cancelled or not to be replaced.
QString askexportfile(int format, const QString& formatname, const QString& folder);

// Saves the picture in the bitmap format of the file name's extension: JPG, TIF, PNG and BMP through
// Qt's image writers, GIF through giflib. False with the reason in error.
bool savebitmapfile(const QImage& image, const QString& filename, QString& error);
// A GIF file of the picture (giflib): the exact colours when it has at most 256, otherwise a
// median-cut palette of 256.
bool savegif(const QImage& image, const QString& filename, QString& error);

// The confidence-ellipse lines of the graph: for each Ellipse object with a sample size a1 > 0, in
// list order, "x1 y1 a b r" with the semi-axes of the graph's confidence level; x1, y1 and r with
// up to 15 significant digits, a and b with 6; the user's decimal separator; each line ends with a
// line feed.
QString ellipselines(const grcontext* grc);
