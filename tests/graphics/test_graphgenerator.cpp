// A table of varied graphs (every kind of object the engine draws, odd ranges, odd texts, odd
// sizes), each drawn once to the bitmap and once each as SVG and PDF, and checked in the real
// readers: xmllint and rsvg-convert for SVG, qpdf, pdftoppm and pdftotext for PDF. The pictures the
// readers render are compared with the bitmap where the documents are meant to look the same.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <QDir>
#include <QImage>
#include <QLocale>
#include <QProcess>

#include "graphtestutil.h"

namespace {

using Tadder = void (*)(grcontext*, int, TAlphaColor, double, double);
// symbols() and everything() both loop to a literal 16, so a symbol added here also needs both
// loop bounds changed. The order decides where each symbol stands in the picture.
const Tadder symboladders[16] = {adddot,          addcross,   addsquare,         addcrossx,      addtriangle,
                                 addcircle,       adddiamond, addlinesymbol,     addbarsymbol,   addfilledsquare,
                                 addstar,         addoval,    addfilledtriangle, addinvtriangle, addfilledinvtriangle,
                                 addfilleddiamond};
// Indexed modulo 4 by most of the builders. Loops that count from 1 start with the second colour
// and reach the first at 4.
const TAlphaColor palette4[4] = {0xFFE00000, 0xFF0000C0, 0xFF008000, 0xFF000000};
const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// Texts that must survive every writer.
const QString special = QStringLiteral("a < b > c & \"d\" 'e' (f) \\g");
// The dash and the per mille sign lie outside Latin-1, so a writer that keeps only the low byte of
// each character would lose them.
const QString nonascii = QString::fromUtf8("Größe – Schädel ‰");
// The literal is split after \x7F because a hex escape takes in every hex digit that follows, and
// the e of "end" is one.
const QString controls = QString::fromUtf8("ctl\x01\x02\t\x1F\x7F"
                                           "end");

// Fills in an object by hand instead of going through one of the engine's adders, so odd point
// lists reach the writers as they are. xs and ys must have the same length, since nothing here
// checks it. Fields not set keep their defaults, and callers change them afterwards through
// grobjects.back().
void addpoly(grcontext* grc, otype kind, int layer, TAlphaColor colour, std::vector<double> xs,
             std::vector<double> ys) {
    auto o = std::make_unique<grobject>();
    o->otyp = kind;
    o->tag = layer;
    o->Color = colour;
    o->pointlistx = std::move(xs);
    o->pointlisty = std::move(ys);
    // Ownership passes to the graph here, so o must not be used after this line.
    addobject(grc, std::move(o));
}

// Adds a polygon on layer 0 and hands it back so that the caller can set further flags. This
// relies on addobject putting the new object last. The reference is to the object itself and not
// to its slot in the list, so it outlives later additions.
grobject& addpolygon(grcontext* grc, TAlphaColor colour, TAlphaColor fill, std::vector<double> xs,
                     std::vector<double> ys) {
    addpoly(grc, otype::Polygon, 0, colour, std::move(xs), std::move(ys));
    grobject& o = *grc->grobjects.back();
    o.fillColor = fill;
    return o;
}

// Replaces the whole list with a copy of items, and the list held before is freed. These lists
// count from 0, unlike the graph's colour array and the sample arrays.
void setlist(std::unique_ptr<QStringList>& list, const QStringList& items) {
    list = std::make_unique<QStringList>(items);
}

// Sets fixed ends where autoscale would derive them from the data. updatescale comes after all
// four assignments, so that it never works from a mix of old and new ends.
void range(grcontext* grc, double x0, double x1, double y0, double y1) {
    grc->xscalestart = x0;
    grc->xscaleend = x1;
    grc->yscalestart = y0;
    grc->yscaleend = y1;
    updatescale(grc);
}

// ---- The graphs -------------------------------------------------------------------------------

void symbols(grcontext* grc, double size, bool colours, bool dots) {
    grc->symbolsize = size;
    grc->colors = colours;
    grc->pointsymbols = dots;
    // Lays the symbols out in a 4 x 4 grid, each row shifted by 0.1. For i = 6 the column is 2 and
    // the row 1, so a diamond in palette4[2] goes on layer 2 at (2.6, 1.5). The largest x is 3.8,
    // inside the range of 0 to 4.
    for (int i = 0; i < 16; ++i)
        symboladders[i](grc, i % 4, palette4[i % 4], i % 4 + 0.5 + 0.1 * (i / 4), i / 4 + 0.5);
    range(grc, 0, 4, 0, 4);
}

// The case table holds plain functions that take only the graph, so each setting of symbols()
// needs a small function of its own.
void allsymbolssmall(grcontext* grc) { symbols(grc, 0.5, true, false); }
void allsymbolsdefault(grcontext* grc) { symbols(grc, 1.5, true, false); }
void allsymbolslarge(grcontext* grc) { symbols(grc, 5, true, false); }
void allsymbolsmono(grcontext* grc) { symbols(grc, 3, false, false); }
void allsymbolsasdots(grcontext* grc) { symbols(grc, 3, true, true); }

void lines(grcontext* grc) {
    grc->axes = true;
    grc->penwidth = 2;
    const TStrokeDash styles[6] = {TStrokeDash::Solid,   TStrokeDash::Dash,       TStrokeDash::Dot,
                                   TStrokeDash::DashDot, TStrokeDash::DashDotDot, TStrokeDash::Custom};
    const double widths[3] = {-1, 0.3, 3};
    // Pairs the six styles with three widths in turn. For i = 4, DashDotDot gets width 0.3 and the
    // line rises from (0.5, 4.5) to (9.5, 5), so neighbouring lines do not cross.
    for (int i = 0; i < 6; ++i)
        addline(grc, 0, palette4[i % 4], styles[i], 0.5, i + 0.5, 9.5, i + 1, widths[i % 3]);
    // Lines that leave the plot area on every side, and one wholly outside.
    addline(grc, 1, 0xFF800080, TStrokeDash::Solid, -5, 3, 15, 8, 1);
    // Enters through the bottom edge and leaves through the top, while the line before it crosses
    // from the left towards the right.
    addline(grc, 1, 0xFF800080, TStrokeDash::Dash, 5, -5, 6, 15, 1);
    addline(grc, 1, 0xFF800080, TStrokeDash::Solid, -5, -5, -1, -1, 1);
    // Solid after dashed: must not come out dashed in the PDF.
    addline(grc, 2, 0xFF000000, TStrokeDash::Solid, 0, 9.5, 10, 9.5, 1);
    addcircle(grc, 2, 0xFF000000, 5, 9);
    range(grc, 0, 10, 0, 10);
}

void errorbars(grcontext* grc) {
    grc->axes = true;
    for (int i = 0; i < 8; ++i) {
        // Each vertical bar has its dot at the middle. For i = 3 the bar runs from 3.5 to 5.5 at x
        // = 4 and the dot stands at (4, 4.5). The last bar ends at 9.5, still inside the range.
        addvertbarline(grc, 0, palette4[i % 4], TStrokeDash::Solid, i + 0.5, i + 2.5, i + 1);
        addhorizbarline(grc, 0, palette4[(i + 1) % 4], TStrokeDash::Dash, i, i + 2, 9 - i);
        adddot(grc, 1, 0xFF000000, i + 1, i + 1.5);
    }
    addhorizbarline(grc, 0, 0xFF0000FF, TStrokeDash::Solid, -3, 13, 5); // beyond both ends
    range(grc, 0, 10, 0, 10);
}

void polylines(grcontext* grc) {
    grc->axes = true;
    std::vector<double> xs, ys;
    // 401 points with x from 0 to 10 and y between 1 and 9, about two and a half waves that stay
    // clear of the frame.
    for (int i = 0; i <= 400; ++i) {
        xs.push_back(i / 40.0);
        ys.push_back(5 + 4 * std::sin(i / 25.0));
    }
    addpoly(grc, otype::Polyline, 0, 0xFF0000FF, xs, ys);
    // Neither an empty list nor a single point gives a segment, yet the documents that contain
    // them must still pass the readers.
    addpoly(grc, otype::Polyline, 0, 0xFFFF0000, {}, {});           // empty
    addpoly(grc, otype::Polyline, 0, 0xFFFF0000, {5}, {5});         // one point
    addpoly(grc, otype::Polyline, 0, 0xFF008000, {-5, 15}, {2, 8}); // beyond the plot area
    // Changes the object added last, so this line must stay directly after the line it is meant
    // for.
    grc->grobjects.back()->style = TStrokeDash::Dash;
    range(grc, 0, 10, 0, 10);
}

void longpolyline(grcontext* grc) {
    std::vector<double> xs, ys;
    const int n = 70001;
    for (int i = 0; i < n; ++i) {
        // Dividing by n - 1.0 forces floating-point division and puts the last point at exactly x
        // = 1, the end of the range.
        xs.push_back(i / (n - 1.0));
        ys.push_back(0.5 + 0.4 * std::sin(i * 0.0005));
    }
    addpoly(grc, otype::Polyline, 0, 0xFF0000FF, xs, ys);
    range(grc, 0, 1, 0, 1);
}

void polygons(grcontext* grc) {
    grc->axes = true;
    addpolygon(grc, 0xFF000000, 0xFFFF0000, {1, 3, 2}, {1, 1, 3});                      // opaque fill
    addpolygon(grc, 0xFF0000FF, 0xFF0000FF, {4, 6, 5}, {1, 1, 3}).transparent = true;   // transparent
    addpolygon(grc, 0xFF008000, 0, {7, 9, 8}, {1, 1, 3});                               // outline only
    grobject& ns = addpolygon(grc, 0xFF000000, 0xFF00C000, {1, 3, 3, 1}, {5, 5, 7, 7}); // no stroke
    ns.nostroke = true;
    grobject& nf = addpolygon(grc, 0xFF800000, 0xFF00C000, {4, 6, 6, 4}, {5, 5, 7, 7}); // forced no fill
    nf.force_nofill = true;
    nf.style = TStrokeDash::Dot;
    grobject& cm = addpolygon(grc, 0xFF000000, 0xFF000001, {7, 9, 9, 7}, {5, 5, 7, 7}); // colour-mapped
    cm.colormapped = true;
    // The value lies inside the colour scale of 0 to 1 set just below. nancolours() covers a value
    // and a scale end that are not numbers.
    cm.fillValue = 0.8;
    grc->colorscalemin = 0;
    grc->colorscalemax = 1;
    addpolygon(grc, 0xFF000000, 0xFF000000, {}, {});                  // empty
    addpolygon(grc, 0xFF000000, 0xFF000000, {5}, {9});                // one vertex
    // The base runs from x = -5 to 15 at y = 8 and the tip is at y = 12, so the triangle crosses
    // the left, right and top edges of the range but not the bottom.
    addpolygon(grc, 0xFF000000, 0xFF000000, {-5, 15, 5}, {8, 8, 12}); // beyond the plot area
    grc->grobjects.back()->transparent = true;
    range(grc, 0, 10, 0, 10);
}

void polygonsfilledmono(grcontext* grc) {
    // The two flags belong to the graph and not to its objects, so they can be set once the
    // polygons have been added.
    polygons(grc);
    grc->filledpoly = true;
    grc->colors = false;
}

// The matching entry in the case table searches the PDF's text for several of these strings, so a
// changed text has to be changed there as well.
void texts(grcontext* grc) {
    grc->axes = true;
    grc->title = nonascii;
    grc->xlabeltext = special;
    grc->ylabeltext = nonascii;
    addtext(grc, 0, 0xFFFF0000, "Txt " + special, true, 1, 9);
    addtext(grc, 0, 0xFFFF0000, "hidden", false, 1, 8);
    addtextright(grc, 0, 0xFF0000FF, "Right " + nonascii, true, 9, 7);
    addtextcenter(grc, 0, 0xFF008000, "Center " + controls, true, 5, 5);
    addtext(grc, 0, 0xFF000000, "", true, 2, 2); // empty
    // The emoji lies outside the basic plane and takes two UTF-16 units in the QString, so a
    // writer that goes unit by unit would split it.
    addtext(grc, 0, 0xFF000000, QString::fromUtf8("Δ¹⁸O 😀 ÿ"), true, 1, 3);
    grc->vertfontrotation = 45;
    addtextrot(grc, 1, 0, 0xFF000000, "rot pin 0", 3, 3);
    addtextrot(grc, 1, 1, 0xFF000000, "rot pin 1 " + special, 7, 3);
    addtoplabel(grc, 10, 0xFF000000, "top label with a long text", 1, 3);
    addtoplabel(grc, 10, 0xFF800000, nonascii, 2, 3);
    range(grc, 0, 10, 0, 10);
}

void logaxes(grcontext* grc) {
    grc->axes = true;
    grc->logx = true;
    grc->logy = true;
    grc->grid = true;
    grc->xlabeltext = "log x";
    grc->ylabeltext = "log y";
    // The dots are given in data units and not as logarithms. x runs from 0.01 to about 3162 and y
    // from 0.1 to about 200, so both axes span several decades.
    for (int i = 0; i < 12; ++i)
        adddot(grc, 0, 0xFF0000FF, std::pow(10, i * 0.5 - 2), std::pow(10, i * 0.3 - 1));
    addline(grc, 0, 0xFFFF0000, TStrokeDash::Solid, 0.01, 0.1, 1000, 100, -1);
    addpoly(grc, otype::Polyline, 0, 0xFF008000, {0, 1, 10, 100}, {1, 0, 10, 1}); // zero goes to -10
    // autoscale has to come after all the objects, because it takes the range from the data
    // already added.
    autoscale(grc, true, true);
}

void linearized(grcontext* grc) {
    grc->axes = true;
    grc->linearizey = true;
    grc->negativey = true;
    grc->absolutey = true;
    grc->mintick2 = 7;
    // y runs from -4 to 5, so the crosses lie on both sides of zero while the flags for negative
    // and absolute values are on.
    for (int i = 0; i < 10; ++i)
        addcross(grc, 0, 0xFF000000, i, -4 + i);
    autoscale(grc, true, true);
}

void centredaxes(grcontext* grc) {
    grc->axes = true;
    grc->centerAx = true;
    grc->frame = false;
    grc->xlabeltext = "x";
    grc->ylabeltext = "y";
    addpoly(grc, otype::Polyline, 0, 0xFF0000FF, {-3.5, 0, 2}, {-2, 1.5, -1});
    // Zero lies inside both ranges but in the middle of neither. The middles are both -0.5, so an
    // axis drawn through zero can be told from one drawn through the centre.
    range(grc, -4, 3, -3, 2);
}

void frameoff(grcontext* grc) {
    grc->axes = true;
    grc->frame = false;
    grc->nohorizaxis = true;
    addline(grc, 0, 0xFFFF0000, TStrokeDash::Solid, 0, 0, 1, 1, 2);
    range(grc, 0, 1, 0, 1);
}

void categories(grcontext* grc) {
    grc->axes = true;
    grc->xlabels = true;
    grc->ylabels = true;
    grc->M = 6; // more than the list holds
    // This too is one more than its list holds, and the second of the three row names is empty.
    grc->N = 4;
    setlist(grc->xlabelstringlist, {"first", "a label of more than twenty characters", special, nonascii});
    setlist(grc->ylabelstringlist, {"top", "", controls});
    // Rows count downwards as negative y. Symbol i stands at (i, 1 - i), so the third is at (3,
    // -2), and all four fit the range of -4 to 1.
    for (int i = 1; i <= 4; ++i)
        addbarsymbol(grc, 0, palette4[i % 4], i, -i + 1);
    range(grc, 0, 5, -4, 1);
}

void flippedcategories(grcontext* grc) {
    grc->axes = true;
    grc->xlabels = true;
    grc->flipaxes = true;
    grc->absolutey = true;
    grc->M = 3;
    grc->xlabeltext = "categories";
    grc->ylabeltext = "values";
    setlist(grc->xlabelstringlist, {"one", nonascii, special});
    // Bar i is symmetric about zero at height i. For i = 2 it runs from -2 to 2 at y = 2.
    for (int i = 1; i <= 3; ++i)
        addhorizbarline(grc, 0, 0xFF000000, TStrokeDash::Solid, -i, i, i);
    range(grc, -4, 4, 0, 4);
}

void ternary(grcontext* grc) {
    grc->axes = true;
    grc->ternary = true;
    grc->colorscale = true;
    grc->colorscalemin = -1;
    grc->colorscalemax = 1;
    grc->colorscheme = 4;
    grc->ternarylabel1 = "Top " + special;
    grc->ternarylabel2 = nonascii;
    grc->ternarylabel3 = "right";
    // An equilateral triangle of side 1, since 0.866 is half the square root of 3. The range
    // leaves a margin of at least 0.1 on each side.
    addpoly(grc, otype::Polygon, 0, 0xFF000000, {0, 1, 0.5}, {0, 0, 0.866});
    range(grc, -0.1, 1.1, -0.1, 1);
}

// Ten unit squares side by side, with values spread over the whole scale. The first value equals
// the scale's minimum, and the last, -2.5 + 9 * 137 = 1230.5, is just below its maximum. The case
// for scheme 0 looks for "410" in the PDF, which is the point a third of the way up: -2.5 + 1237 /
// 3 = 409.8.
void colourscale(grcontext* grc, int scheme) {
    grc->axes = true;
    grc->colorscale = true;
    grc->colorscheme = scheme;
    grc->colorscalemin = -2.5;
    grc->colorscalemax = 1234.5;
    for (int i = 0; i < 10; ++i) {
        // A braced list of double rejects an int variable as a narrowing conversion, so i is
        // turned into a double by 1.0 in each term.
        grobject& o = addpolygon(grc, 0xFF000000, 0xFF000001, {i * 1.0, i + 1.0, i + 1.0, i * 1.0}, {0, 0, 1, 1});
        o.colormapped = true;
        o.fillValue = -2.5 + i * 137;
    }
    range(grc, 0, 10, 0, 1);
}
void colourscale0(grcontext* grc) { colourscale(grc, 0); }
void colourscale2(grcontext* grc) { colourscale(grc, 2); }

// Names and colours have separate counts so that a graph can have more names than colours.
// legendfewcolours() asks for 30 names and 2 colours.
void legend(grcontext* grc, int names, int colours, bool longnames) {
    grc->axes = true;
    grc->legend = true;
    grc->title = "not drawn under a legend";
    QStringList list;
    for (int i = 1; i <= names; ++i)
        list << (longnames ? QStringLiteral("series %1 ").arg(i) + nonascii : QString::number(i));
    if (names > 2)
        list[2] = special;
    setlist(grc->legendstringlist, list);
    // Colours count from 1, so the array is one longer than the number of colours and slot 0 is a
    // filler. The names in the list count from 0, so list[2] above is the third name.
    grc->legendcolors.assign(static_cast<size_t>(colours) + 1, 0);
    for (int i = 1; i <= colours; ++i)
        grc->legendcolors[static_cast<size_t>(i)] = palette4[i % 4];
    adddot(grc, 0, 0xFF000000, 0.5, 0.5);
    range(grc, 0, 1, 0, 1);
}
void legendshort(grcontext* grc) { legend(grc, 3, 3, false); }
void legendnine(grcontext* grc) { legend(grc, 9, 9, true); }
void legendfewcolours(grcontext* grc) { legend(grc, 30, 2, false); }

void grids(grcontext* grc) {
    grc->axes = true;
    grc->grid = true;
    grc->blue = true;
    adddot(grc, 0, 0xFF000000, -3.5, 0);
    // The range starts at -3.5, exactly where the dot lies, so the dot sits on the left edge.
    range(grc, -3.5, 2, 0, 50);
}

// Extreme and degenerate ranges and data.
void tinyrange(grcontext* grc) {
    grc->axes = true;
    grc->grid = true;
    // These values are still normal doubles, but the product of any two of them underflows to
    // zero. Scaling code that multiplies before it divides would lose them.
    for (int i = 0; i < 5; ++i)
        addsquare(grc, 0, 0xFF000000, 1e-300 * (1 + i), 1e-300 * (5 - i));
    addline(grc, 0, 0xFFFF0000, TStrokeDash::Dash, 1e-300, 1e-300, 5e-300, 5e-300, -1);
    autoscale(grc, true, true);
}

// The counterpart of tinyrange() at the other end. The values are finite, but the product of two
// of them overflows to infinity.
void hugerange(grcontext* grc) {
    grc->axes = true;
    grc->grid = true;
    for (int i = 0; i < 5; ++i)
        addsquare(grc, 0, 0xFF000000, 1e300 * (1 + i), -1e300 * (5 - i));
    addpoly(grc, otype::Polyline, 0, 0xFF0000FF, {1e300, 5e300}, {-5e300, -1e300});
    autoscale(grc, true, true);
}

void widestrange(grcontext* grc) {
    grc->axes = true;
    grc->grid = true;
    adddot(grc, 0, 0xFF000000, 0, 0);
    // All four ends are finite but the spans are not. 1e308 - -1e308 and 1.7e308 - -1.7e308 both
    // exceed the largest double, about 1.8e308, so a plain end minus start gives infinity.
    range(grc, -1e308, 1e308, -1.7e308, 1.7e308);
}

void equalvalues(grcontext* grc) {
    grc->axes = true;
    grc->grid = true;
    for (int i = 0; i < 5; ++i)
        adddot(grc, 0, 0xFF000000, 3, 3);
    autoscale(grc, true, true); // the zero span is widened to 2.7 .. 3.3 before rounding
}

void singlepoint(grcontext* grc) {
    grc->axes = true;
    adddot(grc, 0, 0xFFFF0000, 0.25, 7);
    // Only x is scaled from the data, and the y ends are written by hand afterwards. range()
    // cannot be used here because it would overwrite the x ends just found.
    autoscale(grc, true, false);
    grc->yscalestart = 0;
    grc->yscaleend = 10;
    updatescale(grc);
}

void nonfinite(grcontext* grc) {
    grc->axes = true;
    grc->grid = true;
    adddot(grc, 0, 0xFF000000, 1, 1);
    adddot(grc, 0, 0xFF000000, 2, 3);
    adddot(grc, 0, 0xFF000000, nan, 2);
    adddot(grc, 0, 0xFF000000, 2, inf);
    addline(grc, 0, 0xFF000000, TStrokeDash::Solid, 0, 0, inf, 1, -1);
    // Only the first two points are finite in both coordinates. The others have a NaN or an
    // infinity in x or in y, so a check of one coordinate alone would let some through.
    addpoly(grc, otype::Polyline, 0, 0xFF0000FF, {0, 1, nan, 2, inf, 3}, {0, 1, 2, nan, 1, -inf});
    addpoly(grc, otype::Polygon, 0, 0xFF0000FF, {0, 1, nan}, {0, 1, 0});
    addtext(grc, 0, 0xFF000000, "nan", true, nan, 1);
    addvertbarline(grc, 0, 0xFF000000, TStrokeDash::Solid, -inf, inf, 1.5);
    // The range is fixed so that these values test drawing alone. nonfiniteautoscale() gives
    // similar values to the scaling.
    range(grc, 0, 4, 0, 4);
}

// Data far beyond the plot area: pixel positions beyond single precision and near the double limit.
void farpoints(grcontext* grc) {
    grc->axes = true;
    addhorizbarline(grc, 0, 0xFF0000FF, TStrokeDash::Solid, -1e300, 1e300, 0.5);
    addvertbarline(grc, 0, 0xFF0000FF, TStrokeDash::Solid, -1e300, 1e300, 0.5);
    // The third point is far away but its neighbours are near, so the line must leave the plot
    // area and come back in the right direction. Dropping the far point would join 0.2 to 0.9
    // directly.
    addpoly(grc, otype::Polyline, 0, 0xFFFF0000, {0.1, 0.2, 1e300, 0.9}, {0.1, 0.3, 0.5, 0.1});
    addpoly(grc, otype::Polygon, 0, 0xFF008000, {0.2, 0.8, 1e200}, {0.6, 0.6, 0.9});
    // Both ends are far outside, yet the line runs along y = x through the whole plot area, so it
    // cannot be skipped on account of its ends.
    addline(grc, 0, 0xFF000000, TStrokeDash::Dash, -1e300, -1e300, 1e300, 1e300, -1);
    range(grc, 0, 1, 0, 1);
}

void nanrange(grcontext* grc) {
    grc->axes = true;
    grc->grid = true;
    grc->title = "NaN range";
    adddot(grc, 0, 0xFF000000, 0.5, 0.5);
    // Only the start of x is not a number. The case still counts as drawn, so its documents must
    // pass every reader and match the bitmap.
    range(grc, nan, 1, 0, 1);
}

void nonfiniteautoscale(grcontext* grc) {
    grc->axes = true;
    adddot(grc, 0, 0xFF000000, 1, 1);
    // This dot and the next each have one finite coordinate beside a bad one. Only the first dot
    // is finite in both.
    adddot(grc, 0, 0xFF000000, 2, inf);
    adddot(grc, 0, 0xFF000000, nan, 3);
    autoscale(grc, true, true);
}

void nancolours(grcontext* grc) {
    grc->axes = true;
    grc->colorscale = true;
    grc->colorscalemin = nan;
    grc->colorscalemax = 1;
    grobject& o = addpolygon(grc, 0xFF000000, 0xFF000001, {1, 2, 2, 1}, {1, 1, 2, 2});
    o.colormapped = true;
    o.fillValue = nan;
    range(grc, 0, 3, 0, 3);
}

// Rectangles (opaque, half transparent, outline only), bubbles, exploded sectors, user pictures
// (on the bitmap only) and labels that the de-cluttering moves apart.
void shapes(grcontext* grc) {
    grc->axes = true;
    addrect(grc, 1, 0xFFE00000, false, 0.5, 0.5, 2, 3);
    addrect(grc, 1, 0xFF0000C0, true, 1.5, 1, 3.5, 2);
    addrect(grc, 1, 0, false, 4, 0.5, 5, 1.5);
    addbubble(grc, 0xFF008000, 0xFF80FF80, false, 6, 2, 0.5, 0);
    addbubble(grc, 0xFF000000, 0, false, 7.5, 2, 0.3, 0);
    addsector(grc, 1, 0xFFE0A000, TStrokeDash::Solid, false, true, 0, 120, 1, 3, 4);
    addsector(grc, 1, 0xFF00A0E0, TStrokeDash::Solid, false, true, 120, 300, 1, 3.1, 4);
    // A lambda can use a static local without capturing it, so the picture still exists when the
    // provider is called after this function has returned. At its own size it would cover 384 of
    // the bitmap's 240000 pixels, or 0.16 percent, which is below the case's tolerance of 1
    // percent.
    static const QImage picture = [] {
        QImage p(24, 16, QImage::Format_ARGB32);
        p.fill(0xFF8000FF);
        return p;
    }();
    setsymbolimageprovider([](int n) { return n == 1 ? picture : QImage(); });
    addsymbol(grc, 2, "Image 1", 0, 8.5, 4);
    // All four labels are given the same position, so they would overprint unless moved. The case
    // checks that the last one still reaches the PDF's text.
    for (int i = 0; i < 4; ++i)
        addtext(grc, 2, 0xFF000000, QString("label %1").arg(i), true, 6.5, 4);
    range(grc, 0, 10, 0, 5);
}

// A second graph with filled regions: an outline-only rectangle fills black, a bubble a quarter.
void shapesfilled(grcontext* grc) {
    grc->filledpoly = true;
    addrect(grc, 1, 0, false, 1, 1, 2, 2);
    addbubble(grc, 0xFFE00000, 0, false, 5, 2.5, 1, 0);
    addbubble(grc, 0xFF0000C0, 0, true, 8, 2.5, 20, 0);
    range(grc, 0, 10, 0, 5);
}

// Statistical plots: a histogram with confidence bars and both curves, box plots with and
// without notch and outliers, bars, steps, stems and a silhouette.
void plots(grcontext* grc) {
    grc->axes = true;
    // Samples count from 1 and slot 0 is a filler. The literal arrays further down start with a 0
    // for the same reason, so {0, 3, 5, 2} holds three values.
    TarrayD v(1, 0.0);
    // The data come from a formula and not from a random generator, so the pictures are the same
    // at every run. The values stay between 3 and 10.
    for (int i = 0; i < 60; ++i)
        v.push_back(5 + 2 * std::sin(i * 1.7) + 0.05 * i);
    double lo = MISSING, hi = MISSING;
    addhistogram(grc, v, 0, 1, 0, optimalbins(v), lo, hi, true, true, false, true, false);
    // Nine evenly spaced values and a 30 far beyond them, which gives the box plot its outlier.
    TarrayD b = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 30};
    addboxplot(grc, b, 1, true, true, false, 12, 2);
    TarrayD c = {0, 3, 4, 4, 5, 9};
    addboxplot(grc, c, 2, false, true, false, 15, 2);
    addbars(grc, {0, 3, 5, 2}, 1, 2, {0, 0xFFE00000, 0xFF008000, 0xFF0000C0}, false, 17);
    addsteps(grc, {0, 8, 10, 9, 12}, 0xFF800080, false, 17);
    addstems(grc, {0, 2, 4, 3}, 0xFF008080, false, 22);
    addsilhouette(grc, {0, 17, 18, 19, 20, 21}, {0, 14, 16, 15, 17, 14}, 1, 0xFF0000C0, false);
    autoscale(grc, true, true);
}

// A rose diagram with its density curve on equal axes symmetric about 0, and arcs.
void rose(grcontext* grc) {
    grc->axes = true;
    TarrayD a(1, 0.0);
    for (int i = 0; i < 80; ++i)
        a.push_back(std::fmod(40 + 50 * std::sin(i * 0.9) + 3 * i, 360));
    int maxcount = 0;
    addrosediagram(grc, a, 0, 12, false, false, false, true, true, true, maxcount);
    addrosediagram(grc, a, 0, 12, false, false, true, true, true, true, maxcount);
    // The arcs build on the count that addrosediagram has left in maxcount, so the diagrams must
    // be added first. The outer arc has radius maxcount + 2, and the range of maxcount + 3 leaves
    // one unit around it.
    addarc(grc, 1, 0xFF0000C0, TStrokeDash::Solid, 0, 3 * M_PI / 2, maxcount + 1);
    addarc(grc, 1, 0xFFE00000, TStrokeDash::Dash, M_PI / 4, M_PI / 2, maxcount + 2);
    const double r = maxcount + 3;
    range(grc, -r, r, -r, r);
}

void everything(grcontext* grc) {
    // lines() also switches the axes on and sets the range to 0 to 10. No range is set afterwards,
    // so everything added below has to fit that one.
    lines(grc);
    grc->grid = true;
    grc->xlabeltext = nonascii;
    grc->ylabeltext = special;
    grc->title = QString::fromUtf8("Δ¹⁸O (‰) – Größe");
    std::vector<double> xs, ys;
    for (int i = 0; i <= 100; ++i) {
        xs.push_back(i / 10.0);
        ys.push_back(5 + 3 * std::cos(i / 10.0));
    }
    addpoly(grc, otype::Polyline, 3, 0xFF008080, xs, ys);
    addpolygon(grc, 0xFF000000, 0xFFFFA500, {2, 4, 3}, {6, 6, 8}).transparent = true;
    addtext(grc, 3, 0xFF000000, "label " + special, true, 6, 8);
    // The symbols form one row at y = 2.5, with x from 0.5 to 9.5 in steps of 0.6.
    for (int i = 0; i < 16; ++i)
        symboladders[i](grc, 3, palette4[i % 4], 0.5 + i * 0.6, 2.5);
}

struct Tcase {
    // Also the base of the output file names. All files are written before any reader starts, so
    // two cases with the same name would overwrite each other and the first would be checked
    // against the wrong files.
    const char* name;
    void (*build)(grcontext*);
    int W, H;
    double tolerance;  // share of pixels that may differ between the bitmap and a reader's picture
    bool drawn = true; // false: too small or empty range, the documents are empty
    // Each string must occur somewhere in pdftotext's output. An empty list checks nothing, and
    // the list is not looked at when drawn is false.
    QStringList pdftexts = {};
};

// Tolerances: the pictures differ by design in their fonts, in the screen-only dash patterns of
// error bars, polylines and polygons, in the PDF's wider diamond and colour-bar strokes, and by
// anti-aliasing; a missing, misplaced or miscoloured element exceeds them.
const Tcase cases[] = {
    {"symbols-small", allsymbolssmall, 400, 300, 0.002},
    {"symbols-default", allsymbolsdefault, 400, 300, 0.002},
    {"symbols-large", allsymbolslarge, 600, 400, 0.002},
    {"symbols-mono", allsymbolsmono, 400, 300, 0.002},
    {"symbols-as-dots", allsymbolsasdots, 400, 300, 0.002},
    {"lines", lines, 600, 400, 0.01},
    {"errorbars", errorbars, 500, 400, 0.02},
    {"polylines", polylines, 600, 400, 0.01},
    {"polyline-70001", longpolyline, 800, 300, 0.01},
    {"polygons", polygons, 600, 400, 0.01},
    {"polygons-filled-mono", polygonsfilledmono, 600, 400, 0.01},
    {"texts",
     texts,
     640,
     480,
     0.01,
     true,
     {"Größe – Schädel ‰", "a < b > c & \"d\" 'e' (f) \\g", "Txt", "Right", "Δ¹⁸O 😀 ÿ"}},
    {"log-axes", logaxes, 600, 400, 0.01},
    {"linearized", linearized, 600, 400, 0.01},
    {"centred-axes", centredaxes, 600, 400, 0.01},
    {"frame-off", frameoff, 300, 300, 0.01},
    {"categories", categories, 600, 450, 0.01, true, {"first", "top"}},
    {"flipped-categories", flippedcategories, 600, 400, 0.01, true, {"values", "Schädel ‰", "one"}},
    {"ternary", ternary, 500, 500, 0.01, true, {"Top a < b > c & \"d\" 'e' (f) \\g", "right", "Schädel"}},
    {"colour-scale-coldhot", colourscale0, 600, 400, 0.02, true, {"-2.5", "410"}},
    {"colour-scale-flame", colourscale2, 600, 400, 0.01},
    {"legend-short", legendshort, 600, 400, 0.01},
    {"legend-nine", legendnine, 800, 400, 0.01, true, {"series 9"}},
    {"legend-few-colours", legendfewcolours, 900, 400, 0.01},
    {"grids", grids, 600, 400, 0.01},
    {"range-1e-300", tinyrange, 600, 400, 0.01},
    {"range-1e300", hugerange, 600, 400, 0.01},
    {"range-widest", widestrange, 600, 400, 0.01},
    {"equal-values", equalvalues, 600, 400, 0.01},
    {"single-point", singlepoint, 600, 400, 0.01},
    {"nan-inf-data", nonfinite, 600, 400, 0.01},
    {"far-points", farpoints, 600, 400, 0.01},
    {"nan-range", nanrange, 600, 400, 0.01},
    {"nan-inf-autoscale", nonfiniteautoscale, 600, 400, 0.01},
    {"nan-colours", nancolours, 600, 400, 0.01},
    {"shapes", shapes, 600, 400, 0.01, true, {"label 3"}},
    {"shapes-filled", shapesfilled, 600, 400, 0.01},
    {"plots", plots, 700, 450, 0.01},
    {"rose", rose, 500, 500, 0.01, true, {"1"}},
    {"everything", everything, 800, 600, 0.01, true, {"Δ¹⁸O (‰) – Größe", "label"}},
    {"bitmap-50x50", everything, 50, 50, 0, false},
    {"bitmap-119x140", everything, 119, 140, 0, false},
    {"bitmap-120x139", everything, 120, 139, 0, false},
    {"bitmap-120x140", everything, 120, 140, 0.03},
    {"bitmap-121x141", everything, 121, 141, 0.03},
    {"bitmap-3000x2000", everything, 3000, 2000, 0.01},
    {"bitmap-2000x150", everything, 2000, 150, 0.01},
};

// ---- Readers ----------------------------------------------------------------------------------

struct Tjob {
    // emplace_back needs this constructor to build a job from a program and its arguments. The
    // process pointer makes a job movable but not copyable.
    Tjob(QString p, QStringList a) : program(std::move(p)), arguments(std::move(a)) {}
    QString program;
    QStringList arguments;
    std::unique_ptr<QProcess> process;
    // Stays -1 when the program cannot be started, so the check for exit code 0 fails instead of
    // passing unnoticed.
    int code = -1;
    std::string output;
};

// Runs the jobs, a few side by side, and collects exit codes and output (stdout and stderr merged).
void runall(std::vector<Tjob>& jobs) {
    const size_t width = 8;
    auto finish = [](Tjob& j) {
        if (j.process->waitForStarted(10000)) {
            j.process->waitForFinished(120000);
            j.output = j.process->readAll().toStdString();
            j.code = j.process->exitStatus() == QProcess::NormalExit ? j.process->exitCode() : -1;
        }
        // Destroying the QProcess releases its pipes, so no more than width processes are held at
        // a time.
        j.process.reset();
    };
    // A sliding window: job i starts only once job i - 8 has been finished. With 20 jobs, job 8
    // waits for job 0, and jobs 12 to 19 are left for the loop at the end.
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (i >= width)
            finish(jobs[i - width]);
        Tjob& j = jobs[i];
        j.process = std::make_unique<QProcess>();
        j.process->setProcessChannelMode(QProcess::MergedChannels);
        j.process->start(j.program, j.arguments);
    }
    // With fewer jobs than the width the subtraction would wrap around in size_t, so the loop then
    // starts at 0.
    for (size_t i = jobs.size() > width ? jobs.size() - width : 0; i < jobs.size(); ++i)
        finish(jobs[i]);
}

// Share of pixels of a that differ by more than `level` in some channel from every pixel of b
// within `radius` pixels, and the same the other way round; the larger of the two.
double picturedistance(const QImage& a, const QImage& b, int level, int radius) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    // Also catches a picture that could not be loaded. A null QImage is 0 x 0, so the distance
    // becomes 1 and exceeds every tolerance in the table.
    if (x.size() != y.size())
        return 1;
    // One direction is not enough. A thin line missing from q is noticed from p, but seen from q
    // the white pixels in its place find white within the radius in p. An extra line in q shows
    // only the other way round.
    auto oneway = [&](const QImage& p, const QImage& q) {
        long long n = 0;
        const int W = p.width(), H = p.height();
        // The one-pixel frame is left out: readers snap hairlines to whole pixels.
        auto onframe = [W, H](int c, int r) {
            // The frame stands 60 pixels in from the left and right and 70 from the top and
            // bottom, and the band reaches two pixels to each side. At 600 x 400 this leaves out
            // rows 68 to 72 and 328 to 332, and columns 58 to 62 and 538 to 542.
            const bool across = c >= 58 && c <= W - 58 && ((r >= 68 && r <= 72) || (r >= H - 72 && r <= H - 68));
            const bool down = r >= 68 && r <= H - 68 && ((c >= 58 && c <= 62) || (c >= W - 62 && c <= W - 58));
            return across || down;
        };
        for (int r = 0; r < H; ++r)
            for (int c = 0; c < W; ++c) {
                if (onframe(c, r))
                    continue;
                const QRgb v = p.pixel(c, r);
                bool near = false;
                // With radius 2 up to 25 pixels are searched, and near in both loop conditions
                // ends the search at the first match.
                for (int dr = -radius; dr <= radius && !near; ++dr)
                    for (int dc = -radius; dc <= radius && !near; ++dc) {
                        const int rr = r + dr, cc = c + dc;
                        // Neighbours outside the picture are passed over and do not count as a
                        // match.
                        if (rr < 0 || rr >= q.height() || cc < 0 || cc >= q.width())
                            continue;
                        const QRgb w = q.pixel(cc, rr);
                        // All three channels must match at the same pixel. Matches spread over
                        // different neighbours do not count.
                        near = std::abs(qRed(v) - qRed(w)) <= level && std::abs(qGreen(v) - qGreen(w)) <= level &&
                               std::abs(qBlue(v) - qBlue(w)) <= level;
                    }
                if (!near)
                    ++n;
            }
        // The frame's pixels are never counted in n but are part of the total. At 600 x 400 a
        // tolerance of 0.01 allows 2400 differing pixels.
        return static_cast<double>(n) / (p.width() * p.height());
    };
    return std::max(oneway(x, y), oneway(y, x));
}

QString outdir() {
    // Worked out once and then kept, so every case writes to the same directory. One named in the
    // environment must already exist, since nothing here creates it and opening the first file
    // would then fail.
    static const QString dir = [] {
        const QString keep = qEnvironmentVariable("TAVO_RENDER_DIR");
        if (!keep.isEmpty())
            return keep;
        // Drops the last part of the path, the file name, and keeps the directory of the temporary
        // file.
        return QString::fromStdString(writetemp("generator.txt", "")).section('/', 0, -2);
    }();
    return dir;
}

struct Trendered {
    // Points into the constant table, which lasts for the whole program, so the pointer stays
    // valid when the record is moved.
    const Tcase* c;
    QImage bitmap;
    std::string svg, pdf;
    QString svgpath, pdfpath;
};

// Works in three passes: draw and write all the cases, run all the readers side by side, then
// check the results in the order in which the jobs were queued. Keeping the passes apart lets
// runall() overlap readers of different cases.
TEST(Generator, VariedGraphsAreValidInTheReadersAndLookLikeTheBitmap) {
    if (!havetool("xmllint") || !havetool("rsvg-convert") || !havetool("qpdf") || !havetool("pdftoppm") ||
        !havetool("pdftotext"))
        GTEST_SKIP() << "a reader is missing";
    // Numbers in documents never follow the user's decimal comma.
    const std::string oldc = std::setlocale(LC_NUMERIC, nullptr);
    // If this locale is not installed the call returns null and changes nothing, and then only the
    // Qt default set below is German. The old name was copied to a string first, because a later
    // setlocale may overwrite the buffer it returns.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const QLocale oldq;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    std::vector<Trendered> all;
    for (const Tcase& c : cases) {
        SCOPED_TRACE(c.name);
        Tgraphfixture f(c.W, c.H);
        c.build(f.grc);
        // Both documents are made before the bitmap is drawn, so neither can depend on anything
        // drawgraph leaves behind in the graph.
        Trendered r{&c, {}, f.svg(), f.pdf(), {}, {}};
        drawgraph(f.grc);
        // The fixture ends with this pass of the loop, so the record needs a picture of its own.
        r.bitmap = f.bitmap.copy();
        const QString base = QDir(outdir()).filePath(c.name);
        r.svgpath = base + ".svg";
        r.pdfpath = base + ".pdf";
        // The pairs hold pointers to the bytes, so the documents are not copied. Each QFile closes
        // at the end of its pass, which puts the data on disk before a reader opens the file.
        for (auto [path, bytes] : {std::pair{r.svgpath, &r.svg}, std::pair{r.pdfpath, &r.pdf}}) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes->data(), static_cast<qint64>(bytes->size()));
        }
        r.bitmap.save(base + "-bitmap.png");
        // The cases around 120 x 140 mark the limit. One pixel less in either direction must give
        // empty documents, while 120 x 140 itself, twice the margins of 60 and 70, still counts as
        // drawn.
        if (!c.drawn) {
            EXPECT_TRUE(r.svg.empty());
            EXPECT_TRUE(r.pdf.empty());
        }
        all.push_back(std::move(r));
    }
    // Restored before the results are checked, because the printf at the end follows LC_NUMERIC
    // and would print a decimal comma.
    std::setlocale(LC_NUMERIC, oldc.c_str());
    QLocale::setDefault(oldq);

    std::vector<Tjob> jobs;
    for (const Trendered& r : all) {
        // The checking loop below skips the same cases. Both conditions must stay alike, or j
        // would point at another case's jobs.
        if (!r.c->drawn)
            continue;
        const QString W = QString::number(r.c->W), H = QString::number(r.c->H);
        // Five jobs per case in a fixed order. The checking loop finds them at j to j + 4, so a
        // job added here also changes the offsets and the step there.
        jobs.emplace_back("xmllint", QStringList{"--noout", r.svgpath});
        // Rendered at the bitmap's size and on white, so the two pictures can be compared pixel by
        // pixel.
        jobs.emplace_back("rsvg-convert",
                          QStringList{"-w", W, "-h", H, "-b", "white", "-o", r.svgpath + ".png", r.svgpath});
        jobs.emplace_back("qpdf", QStringList{"--check", r.pdfpath});
        // At 72 dots per inch one PDF point becomes one pixel. pdftoppm adds .png to the name it
        // is given, and -singlefile keeps a page number out of it.
        jobs.emplace_back("pdftoppm", QStringList{"-png", "-r", "72", "-singlefile", r.pdfpath, r.pdfpath});
        // The dash sends the text to standard output, where runall() collects it, and -raw keeps
        // the order of the page's content.
        jobs.emplace_back("pdftotext", QStringList{"-raw", r.pdfpath, "-"});
    }
    runall(jobs);
    size_t j = 0;
    for (const Trendered& r : all) {
        if (!r.c->drawn)
            continue;
        SCOPED_TRACE(r.c->name);
        const Tjob &xml = jobs[j], &rsvg = jobs[j + 1], &qpdf = jobs[j + 2], &ppm = jobs[j + 3], &text = jobs[j + 4];
        j += 5;
        EXPECT_EQ(xml.code, 0) << xml.output;
        EXPECT_EQ(rsvg.code, 0) << rsvg.output;
        // Output is merged from both channels, so a warning fails the test even when the exit code
        // is 0. qpdf also reports when all is well, so for that reader only the word WARNING is
        // searched for.
        EXPECT_EQ(rsvg.output, "");
        EXPECT_EQ(qpdf.code, 0) << qpdf.output;
        EXPECT_EQ(qpdf.output.find("WARNING"), std::string::npos) << qpdf.output;
        EXPECT_EQ(ppm.code, 0) << ppm.output;
        EXPECT_EQ(ppm.output, "");
        EXPECT_EQ(text.code, 0) << text.output;
        for (const QString& t : r.c->pdftexts)
            EXPECT_NE(text.output.find(t.toStdString()), std::string::npos) << t.toStdString() << "\n" << text.output;
        const QImage fromsvg(r.svgpath + ".png"), frompdf(r.pdfpath + ".png");
        // A pixel matches when a pixel at most 2 away differs by at most 96 of 255 in each
        // channel. This absorbs anti-aliasing and small shifts.
        const double ds = picturedistance(r.bitmap, fromsvg, 96, 2);
        const double dp = picturedistance(r.bitmap, frompdf, 96, 2);
        EXPECT_LE(ds, r.c->tolerance) << "SVG picture";
        EXPECT_LE(dp, r.c->tolerance) << "PDF picture";
        // Prints the measured shares when the files are being kept, for comparison with the
        // tolerances in the table.
        if (!qEnvironmentVariable("TAVO_RENDER_DIR").isEmpty())
            std::printf("%-24s svg %.4f pdf %.4f\n", r.c->name, ds, dp);
    }
}

} // namespace
