/*
 * Stores text objects, fits them into the picture and draws them on the bitmap, with an SVG
 * element and PDF operators added when grc asks for them. The add functions record text and
 * position; the draw functions later turn that record into pixels. Upright labels pass through
 * labelplace and drawlabel, turned ones through drawrottext, so the outputs share one placement.
 * PDF text relies on a shared code table: pdffontentries has to fill it before pdfstring converts
 * the texts, and pdfendencoding empties it once the document is done.
 */
#include "graphics/graphtext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "graphics/graphcanvas.h"
#include "graphics/graphformat.h"
#include "graphics/graphlegend.h"
#include "graphics/graphmodel.h"
#include "graphics/graphrender.h"
#include "graphics/graphscale.h"

namespace {

// The point is stored several times on purpose: x1/y1 may be moved later, while x1r/y1r keep the
// original anchor. labelplace recognises a moved Txt label by the two differing, so they must
// start out exactly equal.
void addtextobject(grcontext* grc, otype kind, int layer, TAlphaColor colour, const QString& text, bool visible,
                   double x, double y) {
    grobject& o = newgrobject(grc, kind, layer, colour);
    o.text = text;
    o.visible = visible;
    o.x1 = o.x2 = o.x1r = x;
    o.y1 = o.y2 = o.y1r = y;
}

// The first byte carries the sequence length and the top bits, each further byte six more bits.
// U+20AC takes the three-byte branch and gives E2 82 AC. Surrogates are not tested here; xmlescape
// replaces them before calling.
void appendutf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// With colours switched off all text becomes opaque black, whatever colour the object stores.
TAlphaColor textcolour(const grcontext* grc, const grobject& o) { return grc->colors ? o.Color : 0xFF000000; }

// The Windows-1252 byte of a character, or 0 when it has none.
unsigned char winansi(char32_t c) {
    // These codes are the same in Unicode and Windows-1252. Character 0 also returns 0, so a
    // caller must tell it apart from "no byte" by looking at the character itself.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<unsigned char>(c);
    // Entry i belongs to code 0x80 + i, so U+20AC at index 0 gives 0x80. The zeros mark the five
    // unused codes 0x81, 0x8D, 0x8F, 0x90 and 0x9D, which pdffontentries hands out to other
    // characters.
    static const char16_t upper[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    for (int i = 0; i < 32; ++i)
        if (upper[i] != 0 && upper[i] == c)
            return static_cast<unsigned char>(0x80 + i);
    return 0;
}

// Characters outside Windows-1252 that the PDF being written shows through codes of its own: the
// font's encoding names each such code's glyph (/Differences), and readers map the glyph names
// back to the characters. Filled by pdffontentries for one document at a time.
std::vector<std::pair<char32_t, unsigned char>>& extracodes() {
    static std::vector<std::pair<char32_t, unsigned char>> codes;
    return codes;
}

// Advance widths (in 1/1000 of the size) of Helvetica for the Windows-1252 codes 32 to 255; 0 for
// the codes that encoding leaves unused.
const short helveticawidths[224] = {
    278,  278, 355, 556,  556, 889, 667, 191, 333, 333, 389, 584,  278, 333, 278,  278, 556,  556,  556, 556,  556,
    556,  556, 556, 556,  556, 278, 278, 584, 584, 584, 556, 1015, 667, 667, 722,  722, 667,  611,  778, 722,  278,
    500,  667, 556, 833,  722, 778, 667, 778, 722, 667, 611, 722,  667, 944, 667,  667, 611,  278,  278, 278,  469,
    556,  333, 556, 556,  500, 556, 556, 278, 556, 556, 222, 222,  500, 222, 833,  556, 556,  556,  556, 333,  500,
    278,  556, 500, 722,  500, 500, 500, 334, 260, 334, 584, 0,    556, 0,   222,  556, 333,  1000, 556, 556,  333,
    1000, 667, 333, 1000, 0,   611, 0,   0,   222, 222, 333, 333,  350, 556, 1000, 333, 1000, 500,  333, 944,  0,
    500,  667, 278, 333,  556, 556, 556, 556, 260, 556, 333, 737,  370, 556, 584,  333, 737,  333,  400, 584,  333,
    333,  333, 556, 537,  278, 333, 333, 365, 556, 834, 834, 834,  611, 667, 667,  667, 667,  667,  667, 1000, 722,
    667,  667, 667, 667,  278, 278, 278, 278, 722, 722, 778, 778,  778, 778, 778,  584, 778,  722,  722, 722,  722,
    667,  667, 611, 556,  556, 556, 556, 556, 556, 889, 500, 556,  556, 556, 556,  278, 278,  278,  278, 556,  556,
    556,  556, 556, 556,  556, 584, 611, 556, 556, 556, 556, 500,  556, 500};

// Returns 0 when the character has no code of its own; that is unambiguous because pdffontentries
// gives out codes from 1 upwards.
unsigned char extracode(char32_t c) {
    for (const auto& [ch, code] : extracodes())
        if (ch == c)
            return code;
    return 0;
}

// How far the label's box leaves the picture 0..W (left and right together).
double overflow(double left, double w, double W) { return std::max(0.0, -left) + std::max(0.0, left + w - W); }

// How close to the picture's edge a label moved inwards comes.
constexpr double edgegap = 2;

// Shared by the three upright label kinds. svgdy and pdfdy lead from the anchor height down to the
// text baseline, and anchor is the SVG attribute that must match the horizontal anchoring
// labelplace used for the same kind.
void drawlabel(grcontext* grc, int index, Tcanvas& canvas, double svgdy, const char* anchor, double pdfdy) {
    const grobject& o = *grc->grobjects[static_cast<size_t>(index)];
    Tlabelplace at;
    // A label that cannot be placed is left out of the bitmap, the SVG and the PDF alike.
    if (!labelplace(
            grc, o, canvas.width(), canvas.height(), [&canvas](const QString& text) { return canvas.textsize(text); },
            at))
        return;
    const TAlphaColor colour = textcolour(grc, o);
    canvas.setfillcolor(colour);
    canvas.filltext(at.box, at.text, Qt::AlignCenter);
    if (grc->svg) {
        std::string s = "<text x=\"";
        // The SVG gets the anchor x, not the box's left side: the text-anchor attribute makes the
        // viewer align the text with its own font widths.
        appendfmtg(s, at.x);
        s += "\" y=\"";
        appendfmtg(s, at.y + svgdy);
        s += "\" font-size=\"";
        appendfmtg(s, grc->fontsize);
        s += "\" fill=\"" + svgcolor(colour) + "\" font-family=\"Arial\"" + anchor + ">" + xmlescape(at.text) +
             "</text>";
        grc->svgfile.writeln(s);
    }
    if (grc->pdf)
        pdftext(grc, at.text, colour, at.box.left(), canvas.height() - at.y - pdfdy, grc->fontsize);
}

} // namespace

void addtext(grcontext* grc, int layer, TAlphaColor colour, const QString& text, bool visible, double x, double y) {
    addtextobject(grc, otype::Txt, layer, colour, text, visible, x, y);
}

void addtextright(grcontext* grc, int layer, TAlphaColor colour, const QString& text, bool visible, double x,
                  double y) {
    addtextobject(grc, otype::TxtRight, layer, colour, text, visible, x, y);
}

void addtextcenter(grcontext* grc, int layer, TAlphaColor colour, const QString& text, bool visible, double x,
                   double y) {
    addtextobject(grc, otype::TxtCenter, layer, colour, text, visible, x, y);
}

// Sets no x1r/y1r, as drawtxtrot reads just x1/y1. A nonzero pin changes how far the text is
// lifted from its point.
void addtextrot(grcontext* grc, int layer, int pin, TAlphaColor colour, const QString& text, double x, double y) {
    grobject& o = newgrobject(grc, otype::TxtRot, layer, colour);
    o.pin = pin;
    o.text = text;
    o.x1 = o.x2 = x;
    o.y1 = o.y2 = y;
}

void addtoplabel(grcontext* grc, int layer, TAlphaColor colour, const QString& text, double column, double columns) {
    grobject& o = newgrobject(grc, otype::Toplabel, layer, colour);
    o.text = text;
    // For this kind x1 and x2 hold a column number and the number of columns, not coordinates;
    // toplabelplace turns them into a pixel position.
    o.x1 = column;
    o.x2 = columns;
}

// Yields the original anchor, not the moved position, with the logarithm applied where the axes
// use it. A true result means the label is a visible Txt whose anchor lies in range; after false,
// x and y must not be used.
bool txtanchor(const grcontext* grc, const grobject& o, double& x, double& y) {
    if (o.otyp != otype::Txt || !o.visible)
        return false;
    x = o.x1r;
    y = o.y1r;
    if (!allfinite({x, y}))
        return false;
    logpoint(grc, x, y);
    return !outofrange(grc, x, y);
}

// The limit is the picture's width W unless a non-empty legend stands beside the plot; then it is
// the legend's left side less a clearance. The colour scale shifts that side just when axes are
// shown too.
double labelright(const grcontext* grc, double W) {
    const bool beside =
        grc->legend && grc->legendstringlist && !grc->legendstringlist->isEmpty() && grc->extralegend > 0;
    return beside ? besidelegendleft(W, grc->extralegend, grc->colorscale && grc->axes) - legendclear : W;
}

// Finds the pixel box, the possibly shortened text and the matching anchor. On false, at is left
// untouched. The measure callback supplies text sizes, so the caller decides which font metrics
// apply.
bool labelplace(const grcontext* grc, const grobject& o, double W, double H,
                const std::function<QSizeF(const QString&)>& measure, Tlabelplace& at) {
    // The box's corner relative to the point, in text widths and heights; Txt alone goes through
    // the logarithm on log axes (the others place the stored point unchanged, by design).
    double wfactor = 0, hfactor = 0;
    if (o.otyp == otype::TxtRight) {
        // The box ends at the point and is centred on its height: a text 50 wide at x = 200 starts
        // at 150.
        wfactor = -1;
        hfactor = -0.5;
    } else if (o.otyp == otype::TxtCenter) {
        wfactor = hfactor = -0.5;
    } else if (o.otyp != otype::Txt) {
        return false;
    }
    const bool uselog = o.otyp == otype::Txt;
    if (!o.visible)
        return false;
    double x = o.x1, y = o.y1;
    // An exact comparison is enough here, because addtextobject stored identical values and any
    // difference means a later move.
    if (uselog && (x != o.x1r || y != o.y1r)) {
        // Moved by the de-cluttering: drawn while its anchor lies in range, wherever it was moved.
        double ax, ay;
        if (!txtanchor(grc, o, ax, ay) || !allfinite({x, y}))
            return false;
        logpoint(grc, x, y);
        topixel(grc, x, y);
        if (!allfinite({x, y}))
            return false;
    } else if (!pointpixel(grc, x, y, uselog)) {
        return false;
    }
    at.text = o.text;
    QSizeF ts = measure(at.text);
    double left = x + wfactor * ts.width();
    // Labels end before a legend beside the plot area as they would at the picture's edge.
    const double right = labelright(grc, W);
    // A label that leaves the picture is shortened with an ellipsis at its end, its anchored side
    // staying beside its point, as far as that brings it in; one that still leaves it (its point
    // near the edge) moves inside.
    const double excess = overflow(left, ts.width(), right);
    // A single character is not shortened, since the ellipsis would have to be added to it rather
    // than replace something.
    if (excess > 0 && at.text.size() > 1) {
        const auto shortened = [&](qsizetype k) { return o.text.left(k) + QChar(0x2026); };
        const auto excessat = [&](qsizetype k) {
            const double w = measure(shortened(k)).width();
            // The left side is worked out again for each trial width, so a right-aligned text
            // keeps its right end and a centred one its middle.
            return overflow(x + wfactor * w, w, right);
        };
        const double least = excessat(1);
        // Shorten just when it helps. With the limit at 100, a Txt label 60 wide at x = 50 sticks
        // out by 10 and can be cut to fit; at x = 99 even one letter with an ellipsis may stick
        // out, and the search then keeps what sticks out least.
        if (least < excess) {
            // The longest text that comes in as far as the shortest one does.
            qsizetype lo = 1, hi = at.text.size() - 1;
            while (lo < hi) {
                // Rounding up is needed for the loop to end: with lo = 1 and hi = 2, rounding down
                // would give mid = 1 and lo = mid would change nothing.
                const qsizetype mid = (lo + hi + 1) / 2;
                if (excessat(mid) <= least)
                    lo = mid;
                else
                    hi = mid - 1;
            }
            at.text = shortened(lo);
            ts = measure(at.text);
            left = x + wfactor * ts.width();
        }
    }
    if (left < 0)
        left = std::min(edgegap, right - ts.width());
    else if (left + ts.width() > right)
        left = std::max(0.0, right - edgegap - ts.width());
    // Vertically the box is pushed just inside, without a gap; a text taller than the picture
    // starts at the top.
    double top = y + hfactor * ts.height();
    if (top < 0)
        top = 0;
    else if (top + ts.height() > H)
        top = std::max(0.0, H - ts.height());
    // Undoes the step from point to box, so the anchor follows any shift made above. A
    // right-aligned box at 150, 50 wide, gives 150 + 50 = 200. Without this the SVG text would
    // stay at the old place while the bitmap and PDF moved.
    at.x = left - wfactor * ts.width();
    at.y = top - hfactor * ts.height();
    at.box = QRectF(left, top, ts.width(), ts.height());
    return true;
}

void drawtext(grcontext* grc, int index, Tcanvas& canvas) {
    // Top-left corner at the point.
    drawlabel(grc, index, canvas, 10, "", 10);
}

void drawtextright(grcontext* grc, int index, Tcanvas& canvas) {
    drawlabel(grc, index, canvas, 10, " text-anchor=\"end\"", 10);
}

// The anchor is the middle of the box, so 5 units down bring the baseline a little below the
// centre.
void drawtextcenter(grcontext* grc, int index, Tcanvas& canvas) {
    drawlabel(grc, index, canvas, 5, " text-anchor=\"middle\"", 5);
}

// The stored point is placed without the logarithm. The rotation is counter-clockwise in degrees,
// while the painter turns clockwise, hence the negated angle.
void drawtxtrot(grcontext* grc, int index, Tcanvas& canvas) {
    const grobject& o = *grc->grobjects[static_cast<size_t>(index)];
    double x = o.x1, y = o.y1;
    if (!pointpixel(grc, x, y, false))
        return;
    canvas.setfillcolor(textcolour(grc, o));
    const double theta = grc->vertfontrotation * M_PI / 180;
    const QSizeF ts = canvas.textsize(o.text);
    const double h = ts.height();
    const double m = o.pin != 0 ? ts.width() / 2 : h;
    // At 90 degrees the text runs upwards, centred across its point but for the 2 pixels: with a
    // height of 12 it covers x - 8 to x + 4. At 0 degrees and pin 0 it sits just above the point.
    drawrottext(grc, canvas, o.text, x - std::sin(theta) * h / 2 - 2, y - std::cos(theta) * m - 2,
                -grc->vertfontrotation);
}

// Bounding box of a text turned counter-clockwise about its top-left corner, taken from the
// extremes of the four corners. A text 40 by 12 at 90 degrees covers 12 pixels to the right of the
// corner and 40 above it. It must describe the same turn as drawrottext with the negated angle.
QRectF turnedbox(const QPointF& at, const QSizeF& ts, double degrees) {
    const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
    const double w = ts.width(), h = ts.height();
    const double xs[4] = {0, w * c, h * s, w * c + h * s}, ys[4] = {0, -w * s, h * c, -w * s + h * c};
    const auto [x0, x1] = std::minmax_element(xs, xs + 4);
    const auto [y0, y1] = std::minmax_element(ys, ys + 4);
    return QRectF(QPointF(at.x() + *x0, at.y() + *y0), QPointF(at.x() + *x1, at.y() + *y1));
}

// Works out the text, its turning point and its box without drawing, so the space needed can be
// measured beforehand. Texts are cut to 18 characters even when shorten is false.
Ttoplabel toplabelplace(const grcontext* grc, const grobject& o, double W, int offset,
                        const std::function<QSizeF(const QString&)>& measure, bool shorten) {
    Ttoplabel t;
    t.text = o.text.left(18);
    // Spreads the columns evenly with one extra interval: for W = 620, four columns and offset 0
    // the step is 100, which puts column 1 at 158 and column 4 at 458.
    const double x = (W - 120) / (o.x2 + 1) * o.x1 + 58 + offset;
    const double degrees = grc->vertfontrotation, theta = degrees * M_PI / 180;
    // 6 pixels above the plot area.
    const double bottom = plottop(grc) - 6;
    const auto place = [&] {
        const QSizeF ts = measure(t.text);
        const double h = ts.height();
        // Half the text height is taken off across the reading direction; at 90 degrees this
        // centres the text on x and starts it exactly at bottom.
        t.at = QPointF(x - std::sin(theta) * h / 2, bottom - std::cos(theta) * h / 2);
        t.box = turnedbox(t.at, ts, degrees);
    };
    place();
    // Takes one more character off each time until the box no longer crosses the picture's top. At
    // k = 0 just the ellipsis is left, and it is used even if it does not fit.
    for (qsizetype k = t.text.size() - 1; shorten && k >= 0 && t.box.top() < 0; --k) {
        t.text = o.text.left(k) + QChar(0x2026);
        place();
    }
    return t;
}

void drawtoplabel(grcontext* grc, int index, Tcanvas& canvas, int offset) {
    const grobject& o = *grc->grobjects[static_cast<size_t>(index)];
    // With axes the plot area makes room above itself (plotmargins); what it cannot give is made
    // up by shortening.
    const Ttoplabel t = toplabelplace(
        grc, o, canvas.width(), offset, [&canvas](const QString& text) { return canvas.textsize(text); }, grc->axes);
    canvas.setfillcolor(textcolour(grc, o));
    drawrottext(grc, canvas, t.text, t.at.x(), t.at.y(), -grc->vertfontrotation);
}

// Draws text turned by angle (clockwise positive) about its top-left corner at (x, y). The caller
// has to set the canvas fill colour first, as the SVG and PDF colours are read back from it.
void drawrottext(grcontext* grc, Tcanvas& canvas, const QString& text, double x, double y, double angle) {
    const QSizeF ts = canvas.textsize(text);
    QPainter& p = canvas.painter();
    // Saving and restoring keeps the shift and the turn from affecting whatever is drawn next.
    p.save();
    p.translate(x, y);
    p.rotate(angle);
    canvas.filltext(QRectF(0, 0, ts.width(), ts.height()), text, Qt::AlignCenter);
    p.restore();
    const TAlphaColor colour = canvas.fillcolor();
    if (grc->svg) {
        std::string s = "<text transform=\"translate(";
        // SVG and PDF place text by its baseline, not its top corner. For text running upwards the
        // baseline lies to the right of the corner, hence the 10 added to x.
        appendfmtg(s, x + 10);
        s += ',';
        appendfmtg(s, y);
        s += "),rotate(";
        appendfmtg(s, angle);
        s += ")\" font-size=\"";
        appendfmtg(s, grc->fontsize);
        s += "\" fill=\"" + svgcolor(colour) + "\" font-family=\"Arial\">" + xmlescape(text) + "</text>";
        grc->svgfile.writeln(s);
    }
    if (grc->pdf) {
        // The angle changes sign because the PDF y axis points up. An angle of -90 gives c = 0 and
        // s = 1, so the matrix starts 0 1 -1 0.
        double c = std::cos(-angle * M_PI / 180), s = std::sin(-angle * M_PI / 180);
        // The computed cosine of 90 degrees is about 6e-17 rather than 0; such remainders are
        // cleared before they are written as operands.
        if (std::fabs(c) < 1e-8)
            c = 0;
        if (std::fabs(s) < 1e-8)
            s = 0;
        std::string l = pdfcolor(colour) + " rg BT /F1 ";
        appendpdfnum(l, grc->fontsize);
        l += " Tf ";
        for (double v : {c, s, -s, c, x + 10, canvas.height() - y}) {
            appendpdfnum(l, v);
            l += ' ';
        }
        l += "Tm 0 0 Td (" + pdfstring(text) + ")Tj ET ";
        pdfappend(grc, l);
    }
}

// Here x and y are already PDF coordinates, with y counted from the bottom. Font, size and
// position are set within the one text block, so nothing carries over from an earlier text.
void pdftext(grcontext* grc, const QString& text, TAlphaColor colour, double x, double y, float size) {
    std::string l = pdfcolor(colour) + " rg BT /F1 ";
    appendpdfnum(l, size);
    l += " Tf ";
    appendpdfnum(l, x);
    l += ' ';
    appendpdfnum(l, y);
    l += " Td (" + pdfstring(text) + ")Tj ET ";
    pdfappend(grc, l);
}

// Works on whole code points, so a surrogate pair comes out as one character. Quotes stay
// unescaped: the result is meant for element content, not for attribute values.
std::string xmlescape(const QString& text) {
    std::string out;
    const std::u32string u = text.toStdU32String();
    for (char32_t c : u) {
        if (c == '&')
            out += "&#38;";
        else if (c == '<')
            out += "&#60;";
        else if (c == '>')
            out += "&#62;";
        else if ((c >= 192 && c <= 207) || (c >= 209 && c <= 214) || (c >= 216 && c <= 221) || (c >= 224 && c <= 239) ||
                 (c >= 241 && c <= 246) || (c >= 248 && c <= 253) || c == 255)
            out += "&#" + std::to_string(static_cast<unsigned>(c)) + ";";
        else if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF ||
                 (c >= 0xD800 && c <= 0xDFFF))
            out += '?'; // not allowed in XML at all
        else
            appendutf8(out, c);
    }
    return out;
}

// Collects pointers, not copies; they are used just during this call. It has to run before the
// texts are written, and a text missing from the list may show question marks for its unusual
// characters.
std::string pdffontentries(const grcontext* grc) {
    // Every text the pass may write (tick and colour-bar labels are plain ASCII).
    std::vector<const QString*> texts = {&grc->title,         &grc->xlabeltext,    &grc->ylabeltext,
                                         &grc->ternarylabel1, &grc->ternarylabel2, &grc->ternarylabel3};
    for (const auto* list : {grc->xlabelstringlist.get(), grc->ylabelstringlist.get(), grc->legendstringlist.get()})
        if (list)
            for (const QString& t : *list)
                texts.push_back(&t);
    for (const auto& o : grc->grobjects)
        texts.push_back(&o->text);
    return pdffontentries(texts);
}

// Gives each character outside Windows-1252 a free code, in order of first appearance, and returns
// the matching entries for the font dictionary. Earlier assignments are dropped first.
std::string pdffontentries(const std::vector<const QString*>& texts) {
    auto& codes = extracodes();
    codes.clear();
    // Free codes: those Windows-1252 leaves unused, then the control codes no text uses itself.
    bool control[32] = {};
    std::vector<char32_t> wanted;
    for (const QString* t : texts)
        for (char32_t c : t->toStdU32String()) {
            // A control character found in a text keeps its own code, so that code must not be
            // given away. Characters 0x80 to 0x9F are not collected and end up as question marks.
            if (c < 32)
                control[c] = true;
            else if (c >= 0xA0 && winansi(c) == 0 && std::find(wanted.begin(), wanted.end(), c) == wanted.end())
                wanted.push_back(c);
        }
    if (wanted.empty())
        return "/Encoding /WinAnsiEncoding";
    // At most 5 + 31 = 36 codes are available. Code 0 is left out because it means "none" in the
    // lookups.
    std::vector<unsigned char> freecodes = {0x81, 0x8D, 0x8F, 0x90, 0x9D};
    for (unsigned char b = 1; b < 32; ++b)
        if (!control[b])
            freecodes.push_back(b);
    std::string differences;
    // When the codes run out, the remaining characters get none and pdfstring writes them as
    // question marks.
    for (size_t i = 0; i < wanted.size() && i < freecodes.size(); ++i) {
        codes.emplace_back(wanted[i], freecodes[i]);
        char name[16];
        // U+03B1 becomes /uni03B1 and U+1F600 becomes /u1F600; the longest name has eight
        // characters, so the buffer is ample.
        std::snprintf(name, sizeof name, wanted[i] > 0xFFFF ? "/u%X" : "/uni%04X", static_cast<unsigned>(wanted[i]));
        if (!differences.empty())
            differences += ' ';
        // Each name is preceded by its own code, since the codes handed out do not follow one
        // another: the first entry might read 129 /uni03B1.
        differences += std::to_string(freecodes[i]);
        differences += ' ';
        differences += name;
    }
    // With codes of its own the font states all widths: readers that take the standard font's
    // metrics by glyph name would give the extra glyphs no width at all.
    int widths[256] = {};
    for (int b = 32; b < 256; ++b)
        widths[b] = helveticawidths[b - 32];
    // The width list must start at the lowest code in use. Codes from 0x81 up leave it at 32,
    // giving 224 widths; once a control code is handed out it drops to that code.
    int firstchar = 32;
    for (const auto& [ch, code] : codes) {
        widths[code] = 556; // a digit's width: the extra glyphs come from the reader's font
        firstchar = std::min(firstchar, static_cast<int>(code));
    }
    std::string entries =
        "/Encoding <</Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences [" + differences + "]>> /FirstChar ";
    entries += std::to_string(firstchar);
    entries += " /LastChar 255 /Widths [";
    for (int b = firstchar; b < 256; ++b) {
        if (b > firstchar)
            entries += ' ';
        entries += std::to_string(widths[b]);
    }
    entries += ']';
    return entries;
}

// After this, characters outside Windows-1252 turn into question marks again instead of taking
// codes from a finished document's font.
void pdfendencoding() { extracodes().clear(); }

// Converts text to the body of a PDF string, one byte per character before escaping. The codes
// must come from the same pdffontentries call that described the font, or other glyphs would
// appear.
std::string pdfstring(const QString& text) {
    std::string out;
    for (char32_t c : text.toStdU32String()) {
        unsigned char b = winansi(c);
        if (b == 0 && c >= 32)
            b = extracode(c);
        // Character 0 has byte 0 legitimately, so a zero byte counts as "cannot be shown" just for
        // other characters.
        if (c != 0 && b == 0) {
            out += '?';
        } else if (b == '\\' || b == '(' || b == ')') {
            // An unescaped parenthesis or backslash could end the string early or change what
            // follows it.
            out += '\\';
            out += static_cast<char>(b);
        } else if (b < 0x20) {
            // Control characters as octal escapes, so line ends inside a string stay intact.
            const char oct[5] = {'\\', static_cast<char>('0' + (b >> 6)), static_cast<char>('0' + ((b >> 3) & 7)),
                                 static_cast<char>('0' + (b & 7)), 0};
            out += oct;
        } else
            out += static_cast<char>(b);
    }
    return out;
}
