/*
 * Stores lines and error bars as graph objects in data coordinates, and turns them, polylines and
 * polygons into pixels when they are drawn. Each draw takes its object by index, applies the
 * logarithm before the pixel conversion, paints the canvas and then writes the same shape as SVG
 * and PDF text where those outputs are on. Canvas and SVG count y down from the top, PDF up from
 * the bottom, so PDF points use the bitmap height minus y. Lines and error bars put the canvas pen
 * back to solid with thickness 1 when they finish.
 */
#include "graphics/graphlines.h"

#include <cmath>
#include <vector>

#include <QPainterPath>

#include "graphics/colormap.h"
#include "graphics/graphcanvas.h"
#include "graphics/graphformat.h"
#include "graphics/graphrender.h"
#include "graphics/graphscale.h"

namespace {

// Without colours a stroke is opaque black whatever the object's own alpha; the top byte holds the
// alpha.
TAlphaColor strokecolour(const grcontext* grc, const grobject& o) { return grc->colors ? o.Color : 0xFF000000; }

// " x y" in SVG form, and "x y" in PDF form.
void svgpair(std::string& s, double x, double y) {
    // The leading space separates pairs, so they can be appended one after another behind an M or
    // L. The PDF form has none, because there the operator text between pairs brings its own
    // spaces.
    s += ' ';
    appendfmtg(s, x);
    s += ' ';
    appendfmtg(s, y);
}
void pdfpair(std::string& s, double x, double y) {
    appendpdfnum(s, x);
    s += ' ';
    appendpdfnum(s, y);
}

// A pixel point held in single precision, as the canvas path keeps it.
struct Tfpoint {
    float x, y;
};

// The pixel points of a point list as single-precision pairs (stored as floats: GCC 12 at -O3
// drops a float round trip that goes straight into a QPointF). A point whose pixel position is not
// a finite single-precision number (a NaN or infinite value, or one beyond 3.4e38 pixels) is left
// out, as the canvas path leaves it out: "NAN" would end an SVG path there, and a PDF path would
// run to the stand-in value.
std::vector<QPointF> pixelpoints(const grcontext* grc, const grobject& o) {
    // The shorter list sets the count, so lists of unequal length are never read past their end.
    const size_t n = std::min(o.pointlistx.size(), o.pointlisty.size());
    std::vector<Tfpoint> f(n);
    for (size_t i = 0; i < n; ++i) {
        double x = o.pointlistx[i], y = o.pointlisty[i];
        logpoint(grc, x, y);
        topixel(grc, x, y);
        f[i].x = static_cast<float>(x);
        f[i].y = static_cast<float>(y);
    }
    // The result can be shorter than the point list, or empty. Callers join neighbours in this
    // result, so a point left out is bridged by a straight segment and does not break the line in
    // two.
    std::vector<QPointF> p;
    p.reserve(n);
    for (size_t i = 0; i < n; ++i)
        if (std::isfinite(f[i].x) && std::isfinite(f[i].y))
            p.emplace_back(f[i].x, f[i].y);
    return p;
}

// Horizontal (true) or vertical error bar.
void drawbarline(grcontext* grc, int index, Tcanvas& canvas, bool horizontal) {
    const grobject& o = *grc->grobjects[static_cast<size_t>(index)];
    double x1 = o.x1, y1 = o.y1, x2 = o.x2, y2 = o.y2;
    logpoint(grc, x1, y1);
    logpoint(grc, x2, y2);
    if (lineoutofrange(grc, x1, y1, x2, y2))
        return;
    topixel(grc, x1, y1);
    topixel(grc, x2, y2);
    // Tested before the pen is touched or text is built, so a bar left out here needs no clean-up
    // and leaves no half-written output.
    if (!allfinite({x1, y1, x2, y2}))
        return;
    const double Hb = grc->bitmap->height();
    const TAlphaColor colour = strokecolour(grc, o);
    canvas.setstrokecolor(colour);
    canvas.setstrokedash(canvasdash(o.style));
    canvas.setstrokethickness(grc->penwidth);
    const double W = grc->penwidth;
    std::string svg, pdf;
    // The bar is three strokes: the bar itself and a cap of 3 pixels either way at each end. With
    // Y = 100 on a bitmap 400 high the caps run from 97 to 103, and in PDF from 303 to 297 around
    // Q = 300.
    if (horizontal) {
        const double X1 = x1, X2 = x2, Y = y1, Q = Hb - Y;
        canvas.drawline({X1, Y}, {X2, Y});
        canvas.drawline({X1, Y - 3}, {X1, Y + 3});
        canvas.drawline({X2, Y - 3}, {X2, Y + 3});
        // One path element holds all three strokes, each begun by its own M. The attribute stays
        // open here; the part shared by both directions closes it below.
        if (grc->svg) {
            svg = "<path d=\"M";
            svgpair(svg, X1, Y);
            svg += " L";
            svgpair(svg, X2, Y);
            svg += " M";
            svgpair(svg, X1, Y - 3);
            svg += " L";
            svgpair(svg, X1, Y + 3);
            svg += " M";
            svgpair(svg, X2, Y - 3);
            svg += " L";
            svgpair(svg, X2, Y + 3);
        }
        if (grc->pdf) {
            // RG sets the stroke colour and w the width; the single S at the end strokes all three
            // subpaths together.
            pdf = pdfcolor(colour) + " RG ";
            appendpdfnum(pdf, W);
            pdf += " w ";
            pdfpair(pdf, X1, Q);
            pdf += " m ";
            pdfpair(pdf, X2, Q);
            pdf += " l ";
            pdfpair(pdf, X1, Q + 3);
            pdf += " m ";
            pdfpair(pdf, X1, Q - 3);
            pdf += " l ";
            pdfpair(pdf, X2, Q + 3);
            pdf += " m ";
            pdfpair(pdf, X2, Q - 3);
            pdf += " l S ";
        }
    } else {
        const double X = x1, Y1 = y1, Y2 = y2, Q1 = Hb - Y1, Q2 = Hb - Y2;
        canvas.drawline({X, Y1}, {X, Y2});
        canvas.drawline({X - 3, Y1}, {X + 3, Y1});
        canvas.drawline({X - 3, Y2}, {X + 3, Y2});
        if (grc->svg) {
            svg = "<path d=\"M";
            svgpair(svg, X, Y1);
            svg += " L";
            svgpair(svg, X, Y2);
            svg += " M";
            svgpair(svg, X - 3, Y1);
            svg += " L";
            svgpair(svg, X + 3, Y1);
            svg += " M";
            svgpair(svg, X - 3, Y2);
            svg += " L";
            svgpair(svg, X + 3, Y2);
        }
        if (grc->pdf) {
            pdf = pdfcolor(colour) + " RG ";
            appendpdfnum(pdf, W);
            pdf += " w ";
            pdfpair(pdf, X, Q1);
            pdf += " m ";
            pdfpair(pdf, X, Q2);
            pdf += " l ";
            pdfpair(pdf, X - 3, Q1);
            pdf += " m ";
            pdfpair(pdf, X + 3, Q1);
            pdf += " l ";
            pdfpair(pdf, X - 3, Q2);
            pdf += " m ";
            pdfpair(pdf, X + 3, Q2);
            pdf += " l S ";
        }
    }
    // Here svg holds the unfinished path of whichever direction ran, so both branches must end
    // inside the d attribute.
    if (grc->svg) {
        svg += "\" stroke=\"" + svgcolor(colour) + "\" fill=\"none\" stroke-width=\"";
        appendfmtg(svg, W);
        svg += "\"/>";
        grc->svgfile.writeln(svg);
    }
    if (grc->pdf)
        pdfappend(grc, pdf);
    canvas.setstrokedash(Qt::SolidLine);
    canvas.setstrokethickness(1);
}

} // namespace

Qt::PenStyle canvasdash(TStrokeDash style) {
    switch (style) {
    case TStrokeDash::Solid:
        return Qt::SolidLine;
    case TStrokeDash::Dash:
        return Qt::DashLine;
    case TStrokeDash::Dot:
        return Qt::DotLine;
    case TStrokeDash::DashDot:
        return Qt::DashDotLine;
    case TStrokeDash::DashDotDot:
        return Qt::DashDotDotLine;
    case TStrokeDash::Custom:
        return Qt::DashLine; // no pattern of its own: drawn dashed, as SVG and PDF show it
    }
    // The switch has no default, so compiler warnings can point out a style added later; this
    // return serves values outside the enumeration.
    return Qt::SolidLine;
}

namespace {
// Appends a line-like object of the given kind from (x1, y1) to (x2, y2).
grobject& appendline(grcontext* grc, otype kind, int layer, TAlphaColor colour, TStrokeDash style, double x1, double y1,
                     double x2, double y2) {
    grobject& o = newgrobject(grc, kind, layer, colour);
    o.x1 = x1;
    o.y1 = y1;
    o.x2 = x2;
    o.y2 = y2;
    o.style = style;
    // Handed back so that addline can set the width; error bars leave it alone, as they are drawn
    // with the graph's penwidth.
    return o;
}
} // namespace

// A width of -1 means the graph's penwidth, looked up at each draw, so such lines follow a later
// change of it. A line with a missing or NaN coordinate is silently not added.
void addline(grcontext* grc, int layer, TAlphaColor colour, TStrokeDash style, double x1, double y1, double x2,
             double y2, double width) {
    for (double v : {x1, y1, x2, y2})
        if (v == MISSING || std::isnan(v))
            return;
    appendline(grc, otype::Line, layer, colour, style, x1, y1, x2, y2).width = width;
}

// The single y goes to both ends, so the object is a complete line for the logarithm and the range
// test; addvertbarline does the same with x.
void addhorizbarline(grcontext* grc, int layer, TAlphaColor colour, TStrokeDash style, double x1, double x2, double y) {
    appendline(grc, otype::Horibarline, layer, colour, style, x1, y, x2, y);
}

void addvertbarline(grcontext* grc, int layer, TAlphaColor colour, TStrokeDash style, double y1, double y2, double x) {
    appendline(grc, otype::Vertbarline, layer, colour, style, x, y1, x, y2);
}

void drawline(grcontext* grc, int index, Tcanvas& canvas) {
    const grobject& o = *grc->grobjects[static_cast<size_t>(index)];
    double x1 = o.x1, y1 = o.y1, x2 = o.x2, y2 = o.y2;
    logpoint(grc, x1, y1);
    logpoint(grc, x2, y2);
    if (lineoutofrange(grc, x1, y1, x2, y2))
        return;
    // The limits are in scale units, which on a log axis are those of the logarithms. Clipping
    // therefore has to come after logpoint and before topixel.
    clipline(x1, y1, x2, y2, grc->xscalestart, grc->xscaleend, grc->yscalestart, grc->yscaleend);
    topixel(grc, x1, y1);
    topixel(grc, x2, y2);
    if (!allfinite({x1, y1, x2, y2}))
        return;
    const TAlphaColor colour = strokecolour(grc, o);
    // The pen holds its thickness in single precision.
    const double T = static_cast<float>(o.width == -1 ? grc->penwidth : o.width);
    // traceline is used for solid, fully opaque lines of positive width; the others go to
    // drawline. A colour of 0x80FF0000 has alpha 0x80, so it takes the second way even when solid.
    const bool solid = o.style == TStrokeDash::Solid;
    canvas.setstrokecolor(colour);
    canvas.setstrokedash(canvasdash(o.style));
    canvas.setstrokethickness(T);
    if (solid && T > 0 && (colour >> 24) == 0xFF)
        canvas.traceline({x1, y1}, {x2, y2});
    else
        canvas.drawline({x1, y1}, {x2, y2});
    // The element is written in pieces: this string leaves the tag open, so that the dash
    // attribute can follow before it is closed.
    if (grc->svg) {
        std::string s = "<line x1=\"";
        appendfmtg(s, x1);
        s += "\" y1=\"";
        appendfmtg(s, y1);
        s += "\" x2=\"";
        appendfmtg(s, x2);
        s += "\" y2=\"";
        appendfmtg(s, y2);
        s += "\" stroke-width=\"";
        appendfmtg(s, T);
        s += "\" stroke=\"" + svgcolor(colour) + "\"";
        grc->svgfile.writeln(s);
        // Every style but solid gets the same 5 on, 5 off pattern here and in PDF; the separate
        // dash and dot patterns exist on the canvas alone.
        if (!solid)
            grc->svgfile.writeln(" stroke-dasharray=\"5,5\"");
        grc->svgfile.writeln("/>");
    }
    if (grc->pdf) {
        const double Hb = grc->bitmap->height();
        // The dash state is set for solid lines too, so the line does not depend on what was
        // written before it. A single 5 in the array means 5 units on and 5 off.
        std::string p = solid ? "[] 0 d " : "[5] 0 d ";
        appendpdfnum(p, T);
        p += " w " + pdfcolor(colour) + " RG ";
        pdfpair(p, x1, Hb - y1);
        p += " m ";
        pdfpair(p, x2, Hb - y2);
        p += " l S ";
        // The dash would stay in force for everything after the line: end it here.
        if (!solid)
            p += "[] 0 d ";
        pdfappend(grc, p);
    }
    canvas.setstrokedash(Qt::SolidLine);
    canvas.setstrokethickness(1);
}

void drawhorizbarline(grcontext* grc, int index, Tcanvas& canvas) { drawbarline(grc, index, canvas, true); }

void drawvertbarline(grcontext* grc, int index, Tcanvas& canvas) { drawbarline(grc, index, canvas, false); }

void drawpolyline(grcontext* grc, int index, Tcanvas& canvas) {
    const grobject& o = *grc->grobjects[static_cast<size_t>(index)];
    const std::vector<QPointF> p = pixelpoints(grc, o);
    const size_t n = p.size();
    const TAlphaColor colour = strokecolour(grc, o);
    canvas.setstrokecolor(colour);
    canvas.setstrokedash(canvasdash(o.style));
    canvas.setstrokethickness(grc->penwidth);
    // An empty polyline draws and writes nothing.
    if (n == 0)
        return;
    // One path for all points lets the dash pattern and the joins run on through the vertices,
    // instead of starting anew at each segment.
    QPainterPath path(p[0]);
    for (size_t i = 1; i < n; ++i)
        path.lineTo(p[i]);
    canvas.drawpath(path);
    const double W = grc->penwidth;
    const double Hb = grc->bitmap->height();
    if (grc->svg) {
        std::string tail = "\" stroke=\"" + svgcolor(colour) + "\" fill=\"none\" stroke-width=\"" + fmtg(W) + "\"/>";
        std::string s;
        // Long lines are split into paths of at most 30000 segments. Each path starts at the point
        // where the last one ended, so no gap appears: 70001 points give the index ranges 0 to
        // 30000, 30000 to 60000 and 60000 to 70000. As n is at least 1 here, the unsigned n - 1
        // cannot wrap.
        size_t start = 0; // index of the chunk's move point
        do {
            s = "<path d=\"M";
            svgpair(s, p[start].x(), p[start].y());
            s += " L";
            grc->svgfile.write(s);
            const size_t end = std::min(start + 30000, n - 1);
            for (size_t i = start + 1; i <= end; ++i) {
                // The same string is reused for each point and written at once, so the text of a
                // long line is not built up in memory.
                s.clear();
                svgpair(s, p[i].x(), p[i].y());
                grc->svgfile.write(s);
            }
            grc->svgfile.writeln(tail);
            start = end;
        } while (start < n - 1);
    }
    if (grc->pdf) {
        std::string s;
        size_t start = 0;
        do {
            s.clear();
            // Colour and width stay in force after S, so the first chunk sets them for all the
            // others.
            if (start == 0) {
                s = pdfcolor(colour) + " RG ";
                appendpdfnum(s, W);
                s += " w ";
            }
            pdfpair(s, p[start].x(), Hb - p[start].y());
            s += " m ";
            pdfappend(grc, s);
            const size_t end = std::min(start + 30000, n - 1);
            for (size_t i = start + 1; i <= end; ++i) {
                s.clear();
                pdfpair(s, p[i].x(), Hb - p[i].y());
                s += " l ";
                pdfappend(grc, s);
            }
            pdfappend(grc, "S ");
            start = end;
        } while (start < n - 1);
    }
}

void drawpolygon(grcontext* grc, int index, Tcanvas& canvas) {
    const grobject& o = *grc->grobjects[static_cast<size_t>(index)];
    std::vector<QPointF> p = pixelpoints(grc, o);
    const size_t n = p.size();
    // An empty polygon draws and writes nothing.
    if (n == 0)
        return;
    // From here p has n + 1 entries, the last equal to the first. Canvas and SVG use this closing
    // point; the PDF loop stops before it, because its painting operators close the path.
    p.push_back(p[0]);
    const TAlphaColor stroke = strokecolour(grc, o);
    // force_nofill overrules everything. Otherwise a non-zero fillColor is enough to fill, and
    // with a fillColor of 0 the graph's filledpoly decides.
    bool fill = !(o.force_nofill || (!grc->filledpoly && o.fillColor == 0));
    TAlphaColor fillcolour = 0;
    double opacity = 1;
    if (fill) {
        uint32_t alpha;
        // A fill of its own is opaque unless marked transparent, and a colour-mapped one is looked
        // up from fillValue at each draw. With no fill colour, the polygon is filled in its stroke
        // colour at a quarter opacity.
        if (o.fillColor != 0) {
            fillcolour = o.colormapped ? colormap(grc, o.fillValue) : o.fillColor;
            alpha = o.transparent ? 64 : 255;
            opacity = o.transparent ? 0.25 : 1;
        } else {
            fillcolour = stroke;
            alpha = 64;
            opacity = 0.25;
        }
        if (!grc->colors)
            fillcolour = graycolor(fillcolour);
        // The alpha goes in last, replacing whatever the colour map or the grey conversion left
        // there: 0xFF3366CC with alpha 64 becomes 0x403366CC. The canvas reads opacity from this
        // byte, SVG and PDF from the separate opacity value, so the two must be changed together
        // (64 / 255 is about 0.25).
        fillcolour = (fillcolour & 0x00FFFFFF) | (alpha << 24);
        canvas.setfillcolor(fillcolour);
        canvas.fillpolygon(p.data(), static_cast<int>(p.size()));
    }
    // The outline comes after the fill, which would otherwise cover the inner half of the stroke.
    canvas.setstrokecolor(stroke);
    canvas.setstrokedash(canvasdash(o.style));
    canvas.setstrokethickness(grc->penwidth);
    if (!o.nostroke)
        canvas.drawpolygon(p.data(), static_cast<int>(p.size()));
    const double W = grc->penwidth;
    if (grc->svg) {
        std::string s = "<path d=\"M";
        svgpair(s, p[0].x(), p[0].y());
        s += " L";
        // Runs to n inclusive, since the path has no Z and needs the repeated first point to close
        // its outline.
        for (size_t i = 1; i <= n; ++i)
            svgpair(s, p[i].x(), p[i].y());
        s += "\" stroke=\"" + (o.nostroke ? std::string("none") : svgcolor(stroke)) + "\" fill=\"" +
             (fill ? svgcolor(fillcolour) : std::string("none")) + "\" stroke-width=\"";
        appendfmtg(s, W);
        s += "\" fill-opacity=\"";
        appendfmtg(s, opacity);
        s += "\"/>";
        grc->svgfile.writeln(s);
    }
    if (grc->pdf) {
        const double Hb = grc->bitmap->height();
        // q and Q save and restore the graphics state, so the width, the colours and above all the
        // opacity set by gs end with this polygon.
        std::string s = "q ";
        appendpdfnum(s, W);
        s += " w " + pdfcolor(stroke) + " RG ";
        if (fill)
            s += pdfcolor(fillcolour) + " rg ";
        if (opacity != 1)
            s += "/GS1 gs ";
        pdfpair(s, p[0].x(), Hb - p[0].y());
        s += " m ";
        for (size_t i = 1; i < n; ++i) {
            pdfpair(s, p[i].x(), Hb - p[i].y());
            s += " l ";
        }
        // b closes, fills and strokes, s closes and strokes, and f fills alone, treating the open
        // path as closed.
        s += fill ? (o.nostroke ? "f " : "b ") : "s ";
        s += "Q ";
        pdfappend(grc, s);
    }
}
