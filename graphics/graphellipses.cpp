/*
 * Stores ellipses and colour circles as graph objects in data units and draws them to the canvas
 * and, when the graph asks for it, to its SVG and PDF documents. The draw functions work out the
 * box, skip it when it is not finite or out of range, and let canvasrotellipse paint it. That
 * function leaves its fill colour on the canvas, where the draw functions read it for the
 * documents, so painting has to come first. Confidence ellipses get their size in ellipseaxes at
 * each draw.
 */
#include "graphics/graphellipses.h"

#include <cmath>
#include <string>

#include <QPainterPath>

#include "graphics/colormap.h"
#include "graphics/graphcanvas.h"
#include "graphics/graphformat.h"
#include "graphics/graphlines.h"
#include "graphics/graphrender.h"
#include "graphics/graphscale.h"
#include "graphics/pdfellipse.h"
#include "numlib/fdist.h"

namespace {

// True when the box lies wholly beyond one side of the scale range (rotation not considered).
bool ellipseculled(const grcontext* grc, double left, double right, double top, double bottom) {
    return (left < grc->xscalestart && right < grc->xscalestart) || (left > grc->xscaleend && right > grc->xscaleend) ||
           (top > grc->yscaleend && bottom > grc->yscaleend) || (top < grc->yscalestart && bottom < grc->yscalestart);
}

// The first SVG line of an ellipse or colour circle: the shape in data units mapped by a transform.
std::string svgellipsehead(const grcontext* grc, double cx, double cy, double rx, double ry, double deg,
                           TAlphaColor pen) {
    // SVG applies the transforms from right to left: turn, move to the centre, scale with y
    // flipped, then shift to the plot. The scale also acts on the stroke, so its width is divided
    // by scalex: 2 pixels at 50 pixels per unit are written as 0.04.
    return docline<false>("<ellipse cx=\"0\" cy=\"0\" rx=\"", rx, "\" ry=\"", ry, "\" transform=\"translate(",
                          plotleft(grc), ",", grc->height + plottop(grc), "),scale(", grc->scalex, ",", -grc->scaley,
                          "),translate(", cx - grc->xscalestart, ",", cy - grc->yscalestart, "),rotate(", deg,
                          ",0,0)\" stroke-width=\"", grc->penwidth / grc->scalex, "\" stroke=\"", svgcolor(pen), "\" ");
}

} // namespace

void addellipse(grcontext* grc, int layer, TAlphaColor colour, TStrokeDash style, int n, bool transparent, double x,
                double y, double a, double b, double angle, bool nofill) {
    grobject& o = newgrobject(grc, otype::Ellipse, layer, 0);
    o.Color = colour;
    o.style = style;
    o.a1 = n;
    o.transparent = transparent;
    o.x1 = x;
    o.y1 = y;
    o.x2 = a;
    o.y2 = b;
    o.r = angle;
    o.force_nofill = nofill;
    // ellipseaxes reads x1r and y1r when a1 is positive and x2 and y2 otherwise, so the variances
    // stay untouched while the level changes.
    if (n > 0) {
        o.x1r = a;
        o.y1r = b;
    }
}

void addcolorcircle(grcontext* grc, int layer, bool transparent, double x, double y, double radius, double value) {
    grobject& o = newgrobject(grc, otype::Colcircle, layer, 0);
    o.transparent = transparent;
    o.x1 = x;
    o.y1 = y;
    o.r = radius;
    o.fillValue = value;
}

bool ellipseaxes(const grcontext* grc, const grobject& o, double& a, double& b) {
    if (!(o.a1 > 0)) {
        a = o.x2;
        b = o.y2;
        return true;
    }
    const double n = o.a1;
    // The factor 2(n - 1)/(n - 2) has no value for two points.
    if (n == 2)
        return false;
    // For n = 10 and a level of 95 this is 2 * 9 / 8 = 2.25 times finv(2, 8, 0.05); each semi-axis
    // is the root of that factor times its variance.
    const double factor = 2 * (n - 1) / (n - 2) * finv(2, std::trunc(n - 2), 1 - grc->ellipselevel / 100);
    a = std::sqrt(factor * o.x1r);
    b = std::sqrt(factor * o.y1r);
    return true;
}

void canvasrotellipse(grcontext* grc, Tcanvas& canvas, bool transparent, bool nofill, double left, double right,
                      double top, double bottom, double angle) {
    const double cx = (left + right) / 2, cy = (top + bottom) / 2;
    // Each quarter is one cubic curve whose control points lie kx or ky from the axis ends: a
    // width of 10 gives 2.7614, which is 0.5523 of the semi-axis 5.
    const double kx = 0.27614237 * (right - left), ky = 0.27614237 * (top - bottom);
    // Points 0, 3, 6, 9 and 12 lie on the ellipse, the others are control points; point 12 repeats
    // point 0 and closes the outline.
    const double px[13] = {left, left, cx - kx, cx, cx + kx, right, right, right, cx + kx, cx, cx - kx, left, left};
    const double py[13] = {cy, cy + ky, top, top, top, cy + ky, cy, cy - ky, bottom, bottom, bottom, cy - ky, cy};
    const double c = std::cos(angle), s = std::sin(angle);
    QPointF p[13];
    for (int i = 0; i < 13; ++i) {
        // The turn is made in data units before topixel, so unequal axis scales distort the turned
        // shape just as the SVG transform does.
        const double dx = px[i] - cx, dy = py[i] - cy;
        double x = cx + dx * c - dy * s, y = cy + dy * c + dx * s;
        topixel(grc, x, y);
        p[i] = QPointF(x, y);
    }
    QPainterPath path(p[0]);
    for (int i = 1; i < 13; i += 3)
        path.cubicTo(p[i], p[i + 1], p[i + 2]);
    if (grc->filledpoly && !nofill) {
        const TAlphaColor pen = canvas.strokecolor();
        const TAlphaColor base = grc->colors ? pen : graycolor(pen);
        canvas.setfillcolor((base & 0x00FFFFFFu) | (transparent ? 0x40000000u : 0xFF000000u));
        canvas.fillpath(path);
    }
    canvas.drawpath(path);
}

void drawellipse(grcontext* grc, int index, Tcanvas& canvas) {
    const grobject& o = *grc->grobjects[static_cast<size_t>(index)];
    double a, b;
    if (!ellipseaxes(grc, o, a, b))
        return;
    const double left = o.x1 - a, right = o.x1 + a, top = o.y1 + b, bottom = o.y1 - b;
    // Comparisons with NaN are false, so ellipseculled would let a NaN box through; allfinite has
    // to stop it first.
    if (!allfinite({left, right, top, bottom, o.r}) || ellipseculled(grc, left, right, top, bottom))
        return;
    const TAlphaColor pen = grc->colors ? o.Color : 0xFF000000;
    canvas.setstrokedash(canvasdash(o.style));
    canvas.setstrokethickness(grc->penwidth);
    canvas.setstrokecolor(pen);
    // An angle up to one turn outside -180 to 180 degrees is brought back into that range: 270
    // becomes -90.
    double deg = o.r * 180 / M_PI;
    if (deg < -180)
        deg += 360;
    if (deg > 180)
        deg -= 360;
    canvasrotellipse(grc, canvas, o.transparent, o.force_nofill, left, right, top, bottom, deg * M_PI / 180);
    canvas.setstrokethickness(1);
    // Has to match the condition in canvasrotellipse: only then has it set the fill colour read on
    // the next line.
    const bool filled = grc->filledpoly && !o.force_nofill;
    const TAlphaColor fill = canvas.fillcolor();
    if (grc->svg) {
        Tgraphfile& f = grc->svgfile;
        f.writeln(svgellipsehead(grc, o.x1, o.y1, a, b, deg, pen));
        if (o.transparent)
            f.writeln("fill-opacity=\"0.25\" ");
        f.writeln("fill=\"" + (filled ? svgcolor(fill) : std::string("none")) + "\"");
        if (o.style != TStrokeDash::Solid) {
            // The dash length is in the scaled units of the transform, so 5 pixels are divided by
            // scalex.
            const double D = 5 / grc->scalex;
            f.writeln(docline<false>(" stroke-dasharray=\"", D, ",", D, "\""));
        }
        f.writeln("/>");
    }
    if (grc->pdf)
        pdfappend(grc,
                  pdfrotellipse(grc, true, filled, false, pdfcolor(pen), a, b, deg, left, right, top, bottom,
                                filled ? pdfcolor(fill) : std::string(), grc->penwidth, o.transparent ? "0.25" : ""));
    canvas.setstrokedash(Qt::SolidLine);
}

void drawcolorcircle(grcontext* grc, int index, Tcanvas& canvas) {
    const grobject& o = *grc->grobjects[static_cast<size_t>(index)];
    const double left = o.x1 - o.r, right = o.x1 + o.r, top = o.y1 + o.r, bottom = o.y1 - o.r;
    if (!allfinite({left, right, top, bottom}) || ellipseculled(grc, left, right, top, bottom))
        return;
    const TAlphaColor pen = grc->colors ? colormap(grc, o.fillValue) : 0xFF000000;
    canvas.setstrokedash(Qt::SolidLine);
    canvas.setstrokethickness(grc->penwidth);
    canvas.setstrokecolor(pen);
    canvasrotellipse(grc, canvas, o.transparent, false, left, right, top, bottom, 0);
    canvas.setstrokethickness(1);
    const bool filled = grc->filledpoly;
    const TAlphaColor fill = canvas.fillcolor();
    if (grc->svg) {
        Tgraphfile& f = grc->svgfile;
        f.writeln(svgellipsehead(grc, o.x1, o.y1, o.r, o.r, 0, pen));
        if (o.transparent)
            f.writeln("fill-opacity=\"0.25\" ");
        f.writeln("fill=\"" + (filled ? svgcolor(fill) : std::string("none")) + "\"");
        f.writeln("/>");
    }
    if (grc->pdf) {
        // The PDF circle is drawn about the origin and moved by the matrix 1 0 0 1 X Y. Its radii
        // are scaled per axis, so it becomes an ellipse when scalex and scaley differ.
        const double X = (o.x1 - grc->xscalestart) * grc->scalex + plotleft(grc);
        const double Y = (o.y1 - grc->yscalestart) * grc->scaley + 70 + grc->extrabottom;
        const std::string prefix = docline<true>(std::cos(0.0), " ", std::sin(0.0), " ", -std::sin(0.0), " ",
                                                 std::cos(0.0), " ", X, " ", Y, " cm");
        pdfappend(grc, pdfellipse(true, filled, false, pdfcolor(pen), filled ? pdfcolor(fill) : std::string(), 0, 0,
                                  o.r * grc->scalex, o.r * grc->scaley, grc->penwidth, o.transparent ? "0.25 ca" : "",
                                  prefix));
    }
}
