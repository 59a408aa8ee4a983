// Text objects (Txt, TxtRight, TxtCenter, TxtRot, Toplabel) and the shared text writers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

struct grcontext;
struct grobject;
class Tcanvas;
using TAlphaColor = uint32_t;

void addtext(grcontext* grc, int layer, TAlphaColor colour, const QString& text, bool visible, double x, double y);
void addtextright(grcontext* grc, int layer, TAlphaColor colour, const QString& text, bool visible, double x, double y);
void addtextcenter(grcontext* grc, int layer, TAlphaColor colour, const QString& text, bool visible, double x,
                   double y);
void addtextrot(grcontext* grc, int layer, int pin, TAlphaColor colour, const QString& text, double x, double y);
void addtoplabel(grcontext* grc, int layer, TAlphaColor colour, const QString& text, double column, double columns);

// Where the renderer of a text label (Txt, TxtRight, TxtCenter) draws it on a W x H picture, in
// pixels: the text as drawn, its box, and the point that its anchor (left, right end or middle)
// stands at, with the base line 10 (5 centred) below it in SVG. A label moved by the
// de-cluttering is drawn while its anchor lies in range. A label that would leave the picture is
// shortened with an ellipsis at its free end, as far as that brings it in, and otherwise moved
// inside. False when the object is no label or is not drawn.
// The anchor of a visible Txt label in the scale's units (through the logarithm on log axes);
// false for any other object and for a label whose anchor is no finite point inside the range.
bool txtanchor(const grcontext* grc, const grobject& o, double& x, double& y);
// The pin of a Txt label that names a data point (addlabels): it may stand left of its point as
// well as right of it, where the names at the ends of curves and arrows stand right of them only.
constexpr int pointlabelpin = 1;
// Where labels right of the plot area must end: before a legend that stands beside it
// (legendclear from its first swatch), else at the picture's right edge W.
double labelright(const grcontext* grc, double W);
struct Tlabelplace {
    QString text;
    QRectF box;
    double x = 0, y = 0;
};
bool labelplace(const grcontext* grc, const grobject& o, double W, double H,
                const std::function<QSizeF(const QString&)>& measure, Tlabelplace& at);

// The room a text of size ts takes that drawrottext draws from the point at turned by -degrees: it
// runs from there along the angle, upwards for angles between 0 and 180.
QRectF turnedbox(const QPointF& at, const QSizeF& ts, double degrees);
// Where drawtoplabel writes a top label on a W-wide picture: the text (its first 18 characters),
// the point drawrottext starts from and the room the turned text takes, above the plot area.
// With shorten, a text reaching past the picture's top edge (its margin could not grow enough) is
// shortened further to end in an ellipsis.
struct Ttoplabel {
    QString text;
    QPointF at;
    QRectF box;
};
Ttoplabel toplabelplace(const grcontext* grc, const grobject& o, double W, int offset,
                        const std::function<QSizeF(const QString&)>& measure, bool shorten);

void drawtext(grcontext* grc, int index, Tcanvas& canvas);
void drawtextright(grcontext* grc, int index, Tcanvas& canvas);
void drawtextcenter(grcontext* grc, int index, Tcanvas& canvas);
void drawtxtrot(grcontext* grc, int index, Tcanvas& canvas);
void drawtoplabel(grcontext* grc, int index, Tcanvas& canvas, int offset);

// Text turned by angle degrees (positive: clockwise on screen) with its unrotated top-left corner
// at pixel (x, y), in the canvas fill colour, on the canvas and in SVG and PDF.
void drawrottext(grcontext* grc, Tcanvas& canvas, const QString& text, double x, double y, double angle);
// One PDF text object at page position (x, y) in font /F1.
void pdftext(grcontext* grc, const QString& text, TAlphaColor colour, double x, double y, float size);
// The text made safe for SVG character data (UTF-8).
std::string xmlescape(const QString& text);
// The text as the bytes of a PDF literal string: Windows-1252, with backslash and parentheses
// escaped. Other characters take the codes pdffontentries gave them for the document being
// written (pdffontentries), or become "?".
std::string pdfstring(const QString& text);
// The /Encoding entry of the PDF font for the graph's texts: /WinAnsiEncoding, or, when a text
// holds characters outside Windows-1252, that encoding with a /Differences array giving up to 36
// of them codes of their own (valid until pdfendencoding), followed by the font's widths.
std::string pdffontentries(const grcontext* grc);
// The same for any set of texts (the caller writes them with pdfstring until pdfendencoding).
std::string pdffontentries(const std::vector<const QString*>& texts);
void pdfendencoding();
