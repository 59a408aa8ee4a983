/*
 * Adds rectangles, bubbles, arcs and pie sectors to the graph's object list, and later draws them
 * from it. The adding functions store data coordinates; the drawing functions take an object by
 * index, reject non-finite or out-of-range ones, convert to pixels and paint the canvas, then
 * write the same shape to the SVG file and PDF page when those outputs are on. The PDF arcs are
 * built from short Bezier segments and take their colour from the canvas, so they must be written
 * before the canvas colours are changed. Arc objects hold their angles in radians, sector objects
 * in degrees.
 */
#include "graphics/graphshapes.h"

#include <cmath>
#include <string>

#include <QPainterPath>

#include "graphics/colormap.h"
#include "graphics/graphcanvas.h"
#include "graphics/graphformat.h"
#include "graphics/graphlines.h"
#include "graphics/graphrender.h"
#include "graphics/graphscale.h"
#include "graphics/graphtext.h"
#include "graphics/pdfellipse.h"

namespace {

constexpr double degree = M_PI / 180;

// Replaces the top byte and keeps the other three: 0xFF102030 with alpha 128 becomes 0x80102030.
TAlphaColor withalpha(TAlphaColor c, uint32_t alpha) { return (c & 0x00FFFFFFu) | (alpha << 24); }

// The arc of the ellipse in the box from the direction a2 back to a1 (degrees, counterclockwise on
// the screen), as the canvas path draws it.
void canvasarc(QPainterPath& path, const QRectF& box, double a1, double a2) {
    // Qt takes a positive sweep as counterclockwise, so the negative one runs clockwise from a2.
    // For a1 = 30 and a2 = 90 it starts at 90 and sweeps -60, ending at 30. It ends at a1 only
    // when a2 is not below a1.
    path.arcTo(box, a2, -std::fabs(a2 - a1));
}

// The segments of a PDF arc: one per whole 8 degrees, at least one.
void beziersegments(std::string& s, double left, double top, double width, double height, double start, double sweep,
                    bool fromcentre, double cx, double cy) {
    // A sweep of 90 gives trunc(11.25) = 11 segments of about 8.18 degrees; one of 5 gives a
    // single segment of 5. A step therefore stays below 16 degrees, the worst case being a sweep
    // just under 16 in one piece.
    int n = static_cast<int>(std::trunc(std::fabs(sweep) / 8));
    if (n < 1)
        n = 1;
    const double step = sweep / n;
    for (int i = 0; i < n; ++i) {
        double x0, y0, c1x, c1y, c2x, c2y, x3, y3;
        bezierarc(left, top, width, height, start + i * step, step, x0, y0, c1x, c1y, c2x, c2y, x3, y3);
        // Only the first segment sets a starting point. Each later curve continues from the end of
        // the one before, which is the same angle. From a centre, the path first runs along a
        // straight line to the arc. The path is left open, for the caller to add the painting
        // operator.
        if (i == 0)
            s += fromcentre ? docline<true>(cx, " ", cy, " m ", x0, " ", y0, " l ") : docline<true>(x0, " ", y0, " m ");
        s += docline<true>(c1x, " ", c1y, " ", c2x, " ", c2y, " ", x3, " ", y3, " c ");
    }
}

} // namespace

void addrect(grcontext* grc, int layer, TAlphaColor colour, bool transparent, double x1, double y1, double x2,
             double y2) {
    grobject& o = newgrobject(grc, otype::Rec, layer, colour);
    o.transparent = transparent;
    o.x1 = x1;
    o.y1 = y1;
    o.x2 = x2;
    o.y2 = y2;
}

void addbubble(grcontext* grc, TAlphaColor colour, TAlphaColor fillcolour, bool colormapped, double x, double y,
               double radius, double value) {
    grobject& o = newgrobject(grc, otype::Bubble, 1, colour);
    // Both corners are set to the centre; drawbubble reads only the first.
    o.x1 = o.x2 = x;
    o.y1 = o.y2 = y;
    o.r = radius;
    // Read only when the colours come from the colour map.
    o.z1 = value;
    o.fillColor = fillcolour;
    o.colormapped = colormapped;
}

void addarc(grcontext* grc, int layer, TAlphaColor colour, TStrokeDash style, double a1, double a2, double radius) {
    grobject& o = newgrobject(grc, otype::Arc, layer, colour);
    // The end points are kept beside the angles because drawarc makes its range test on them.
    o.x1 = radius * std::cos(a1);
    o.y1 = radius * std::sin(a1);
    o.x2 = radius * std::cos(a2);
    o.y2 = radius * std::sin(a2);
    o.r = radius;
    o.a1 = a1;
    o.a2 = a2;
    o.style = style;
}

void addsector(grcontext* grc, int layer, TAlphaColor colour, TStrokeDash style, bool takeroot, bool label, double a1,
               double a2, double value, double dx, double dy) {
    // The root of a negative value is NaN: drawsector then skips the object, and the r > 0 test
    // below fails, so there is no label either.
    const double r = takeroot ? std::sqrt(value) : value;
    grobject& o = newgrobject(grc, otype::Sector, layer, colour);
    // The box of the full circle about the origin. The shift is stored apart in x1r and y1r and
    // added when drawing.
    o.x1 = o.y1 = -r;
    o.x2 = o.y2 = r;
    o.r = r;
    o.a1 = a1;
    o.a2 = a2;
    o.x1r = dx;
    o.y1r = dy;
    o.style = style;
    // The whole part, truncated toward zero ("-0" written as "0").
    o.text = std::isfinite(value) ? QString::number(std::trunc(value) + 0.0, 'f', 0) : QString();
    // The label sits at 80 % of the radius along the middle angle. For a1 = 0, a2 = 90 and r = 10
    // that is 8 units out at 45 degrees, about (5.66, 5.66).
    if (r > 0 && label) {
        const double m = (a1 + a2) / 2 * degree;
        const QString text = o.text;
        addtextcenter(grc, 2, 0xFF000000, text, true, 0.8 * r * std::cos(m), 0.8 * r * std::sin(m));
    }
}

void drawrect(grcontext* grc, int index, Tcanvas& canvas) {
    const grobject& o = *grc->grobjects[static_cast<size_t>(index)];
    double x1 = o.x1, y1 = o.y1, x2 = o.x2, y2 = o.y2;
    if (!allfinite({x1, y1, x2, y2}))
        return;
    // The scale limits used in the range test and the clamping apply to coordinates after the
    // logarithm, so this has to come first.
    logpoint(grc, x1, y1);
    logpoint(grc, x2, y2);
    if (lineoutofrange(grc, x1, y1, x2, y2))
        return;
    // Corners given in either order (a downward bar, a flipped downward histogram) are clamped and
    // written as the same rectangle: SVG refuses a negative width or height.
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    // Cuts the rectangle to the plot area. This relies on the corners being in ascending order by
    // now, as the swaps above ensure.
    x1 = std::max(x1, grc->xscalestart);
    x2 = std::min(x2, grc->xscaleend);
    y1 = std::max(y1, grc->yscalestart);
    y2 = std::min(y2, grc->yscaleend);
    topixel(grc, x1, y1);
    topixel(grc, x2, y2);
    // Tested again because the conversion to pixels can itself produce non-finite values.
    if (!allfinite({x1, y1, x2, y2}))
        return;
    // Pixel rows count downwards, so the larger data value has become the smaller pixel row and
    // the order must be restored for a positive height.
    if (y1 > y2)
        std::swap(y1, y2);
    const double X1 = x1, Y1 = y1, X2 = x2, Y2 = y2;
    const TAlphaColor base = grc->colors ? o.Color : graycolor(o.Color);
    const TAlphaColor brush = withalpha(base, o.transparent ? 128 : 255);
    const double W = grc->penwidth;
    canvas.setstrokecolor(0xFF000000);
    canvas.setstrokedash(Qt::SolidLine);
    canvas.setstrokethickness(W);
    canvas.setfillcolor(brush);
    // Colour 0 stands for no fill. Opaque black is 0xFF000000 and so still counts as a colour.
    const bool filled = o.Color != 0 || grc->filledpoly;
    const QRectF box(QPointF(X1, Y1), QPointF(X2, Y2));
    // With W = 1, a bar from 10 to 10.5 is painted as a black box from 9.5 to 11. A pen width of 0
    // has no outline to cover the fill, so it takes the normal branch.
    if (W > 0 && (X2 - X1 <= W || Y2 - Y1 <= W)) {
        // No wider (or higher) than its outline: the black outline covers the fill, and the bitmap
        // shows a black box grown by half the pen on each side (one of many bars to a pixel).
        canvas.fillsliver(box.adjusted(-W / 2, -W / 2, W / 2, W / 2), 0xFF000000);
    } else {
        if (filled)
            canvas.fillrect(box);
        canvas.drawrect(box);
    }
    if (grc->svg) {
        const std::string F = filled ? svgcolor(brush) : std::string("none");
        grc->svgfile.writeln(docline<false>("<rect width=\"", X2 - X1, "\" height=\"", Y2 - Y1, "\" x=\"", X1,
                                            "\" y=\"", Y1, "\" fill=\"", F, "\" stroke=\"black\" stroke-width=\"", W,
                                            "\" fill-opacity=\"", o.transparent ? 0.5 : 1.0, "\"/>"));
    }
    if (grc->pdf) {
        const double Hb = grc->bitmap->height();
        // The q here and the Q at the end save and restore the PDF graphics state, so the
        // half-transparent setting does not carry over to later objects.
        std::string p = "q 0 0 0 RG ";
        if (filled)
            p += pdfcolor(brush) + " rg ";
        if (o.transparent)
            p += "/GS2 gs "; // half transparent, as on the canvas and in SVG
        // PDF counts y upwards and re wants the lower left corner, hence Y2: on a bitmap 400 high,
        // rows 100 to 150 give y = 250 and height 50.
        p += docline<true>(W, " w ", X1, " ", Hb - Y2, " ", X2 - X1, " ", Y2 - Y1, " re ");
        // The operator b closes, fills and strokes the path, while s closes and strokes it without
        // filling.
        p += filled ? "b " : "s ";
        p += "Q ";
        pdfappend(grc, p);
    }
    canvas.setstrokethickness(1);
}

void drawbubble(grcontext* grc, int index, Tcanvas& canvas) {
    const grobject& o = *grc->grobjects[static_cast<size_t>(index)];
    double X = o.x1, Y = o.y1;
    if (!pointpixel(grc, X, Y))
        return;
    // A colour-mapped radius is already in pixels; any other is in x-axis units and is scaled.
    const double R = o.colormapped ? o.r : o.r * grc->scalex;
    if (!allfinite({X, Y, R}))
        return;
    const TAlphaColor stroke = !grc->colors ? 0xFF000000 : o.colormapped ? colormap(grc, o.z1) : o.Color;
    double opacity = 1;
    bool filled = true;
    TAlphaColor brush = 0, docfill = 0;
    if (o.fillColor != 0) {
        brush = o.colormapped ? colormap(grc, o.z1) : o.fillColor;
        docfill = o.fillColor;
    } else if (grc->filledpoly) {
        // An alpha of 64 out of 255 is about a quarter, matching the opacity of 0.25 given to the
        // documents.
        brush = withalpha(grc->colors ? stroke : graycolor(stroke), 64);
        docfill = brush;
        opacity = 0.25;
    } else {
        filled = false;
    }
    const QRectF circle(QPointF(X - R - 1, Y - R - 1), QPointF(X + R + 1, Y + R + 1));
    const double W = grc->penwidth;
    if (filled) {
        canvas.setfillcolor(brush);
        canvas.fillellipse(circle);
    }
    canvas.setstrokecolor(stroke);
    canvas.setstrokedash(canvasdash(o.style));
    canvas.setstrokethickness(W);
    canvas.drawellipse(circle);
    canvas.setfillcolor(0xFF000000);
    const std::string F = filled ? svgcolor(docfill) : std::string("none");
    if (grc->svg)
        grc->svgfile.write(docline<false>("<circle cx=\"", X, "\" cy=\"", Y, "\" r=\"", R, "\" stroke=\"",
                                          svgcolor(stroke), "\" fill=\"", F, "\" stroke-width=\"", W,
                                          "\" fill-opacity=\"", opacity, "\"/>"));
    // Comparing with == is exact here, since opacity is only ever assigned the literals 1 and
    // 0.25.
    if (grc->pdf)
        pdfappend(grc, pdfellipse(true, filled, false, pdfcolor(stroke), filled ? pdfcolor(docfill) : std::string(), X,
                                  grc->bitmap->height() - Y, R, R, W, opacity == 0.25 ? "0.25" : "", ""));
}

void drawarc(grcontext* grc, int index, Tcanvas& canvas) {
    const grobject& o = *grc->grobjects[static_cast<size_t>(index)];
    if (!allfinite({o.x1, o.y1, o.x2, o.y2, o.r, o.a1, o.a2}))
        return;
    if (lineoutofrange(grc, o.x1, o.y1, o.x2, o.y2))
        return;
    const double W = grc->penwidth;
    canvas.setstrokecolor(o.Color);
    canvas.setstrokedash(canvasdash(o.style));
    canvas.setstrokethickness(W);
    // The pixel distance from the left edge to x = 0, used below for the distance from the top
    // edge too. The centre is thus right only when the origin lies equally far from both edges.
    // With x from -10 at 20 pixels per unit, c is 200.
    const double c = (0 - grc->xscalestart) * grc->scalex;
    const double R = o.r * grc->scalex;
    if (!allfinite({c, R}))
        return;
    const double cx = plotleft(grc) + c, cy = plottop(grc) + c;
    const double a1 = o.a1 / degree, a2 = o.a2 / degree;
    QPainterPath path;
    // Places the path at the start of the arc; otherwise arcTo would first draw a line to it from
    // the path's current position.
    path.arcMoveTo(QRectF(cx - R, cy - R, 2 * R, 2 * R), a2);
    canvasarc(path, QRectF(cx - R, cy - R, 2 * R, 2 * R), a1, a2);
    canvas.drawpath(path);
    if (grc->svg) {
        // The SVG arc is written from a1 to a2, the reverse of the canvas path. Its large-arc flag
        // is 1 from half a turn upwards, and the sweep flag 0 makes it counterclockwise on screen.
        const double Sx = cx + R * std::cos(o.a1), Sy = cy - R * std::sin(o.a1);
        const double Ex = cx + R * std::cos(o.a2), Ey = cy - R * std::sin(o.a2);
        grc->svgfile.writeln(docline<false>(
            "<path d=\"M ", Sx, " ", Sy, " A ", R, " ", R, " 0 ", o.a2 - o.a1 >= M_PI ? "1" : "0", " 0 ", Ex, " ", Ey,
            "\" fill=\"none\" stroke=\"", svgcolor(o.Color), "\" stroke-width=\"", W, "\"/>"));
    }
    // The box is turned to PDF's upward y, while bezierarc subtracts the sine, so the angles are
    // negated: a2 = 90 is passed as -90 and lands at the top. From -a2 the positive sweep ends at
    // -a1.
    if (grc->pdf)
        pdfarc(grc, canvas, cx - R, grc->bitmap->height() - cy - R, 2 * R, 2 * R, -a2, std::fabs(a2 - a1));
    canvas.setstrokethickness(1);
    canvas.setstrokedash(Qt::SolidLine);
}

void drawsector(grcontext* grc, int index, Tcanvas& canvas) {
    const grobject& o = *grc->grobjects[static_cast<size_t>(index)];
    double x1 = o.x1 + o.x1r, y1 = o.y1 + o.y1r, x2 = o.x2 + o.x1r, y2 = o.y2 + o.y1r;
    if (!allfinite({x1, y1, x2, y2, o.r, o.a1, o.a2}))
        return;
    if (lineoutofrange(grc, x1, y1, x2, y2))
        return;
    topixel(grc, x1, y1);
    topixel(grc, x2, y2);
    if (!allfinite({x1, y1, x2, y2, o.r * grc->scalex}))
        return;
    const double W = grc->penwidth;
    const TAlphaColor fill = grc->colors ? o.Color : 0xFFD3D3D3;
    canvas.setstrokecolor(0xFF000000);
    canvas.setstrokedash(Qt::SolidLine);
    canvas.setstrokethickness(W);
    canvas.setfillcolor(fill);
    // Centre and radii are recovered from the converted box. The absolute values are needed
    // because y1 exceeds y2 once in pixels.
    const double Cx = (x1 + x2) / 2, Cy = (y1 + y2) / 2;
    const double Rx = std::fabs(x2 - x1) / 2, Ry = std::fabs(y2 - y1) / 2;
    QPainterPath path;
    path.moveTo(Cx, Cy);
    // With the path standing at the centre, arcTo adds the first straight edge by itself, and
    // closing the path adds the second.
    canvasarc(path, QRectF(Cx - Rx, Cy - Ry, 2 * Rx, 2 * Ry), o.a1, o.a2);
    path.closeSubpath();
    canvas.fillpath(path);
    // The outline comes after the fill so that the fill does not cover its inner half.
    canvas.drawpath(path);
    if (grc->svg) {
        const double Sx = Cx + Rx * std::cos(o.a1 * degree), Sy = Cy - Ry * std::sin(o.a1 * degree);
        const double Ex = Cx + Rx * std::cos(o.a2 * degree), Ey = Cy - Ry * std::sin(o.a2 * degree);
        grc->svgfile.writeln(
            docline<false>("<path d=\"M ", Cx, " ", Cy, " L ", Sx, " ", Sy, " A ", Rx, " ", Ry, " 0 "));
        grc->svgfile.writeln(o.a2 - o.a1 >= 180 ? "1" : "0");
        grc->svgfile.writeln(docline<false>(" 0 ", Ex, " ", Ey, " z\" fill=\"", svgcolor(fill),
                                            "\" stroke=\"black\" stroke-width=\"", W, "\"/>"));
    }
    if (grc->pdf) {
        const double Hb = grc->bitmap->height();
        const double R = o.r * grc->scalex;
        // Takes the slice colour from the canvas, so the fill colour may be reset only after this
        // call. One radius from scalex serves both directions, which presumes equal scales on the
        // two axes.
        pdfsector(grc, canvas, Cx, Hb - Cy, Cx - R, Hb - Cy - R, 2 * R, 2 * R, -o.a2, std::fabs(o.a2 - o.a1));
    }
    canvas.setfillcolor(0xFF000000);
    canvas.setstrokethickness(1);
}

void bezierarc(double left, double top, double width, double height, double start, double sweep, double& x0, double& y0,
               double& c1x, double& c1y, double& c2x, double& c2y, double& x3, double& y3) {
    const double rx = width / 2, ry = height / 2;
    const double cx = left + rx, cy = top + ry;
    const double t1 = start * degree, s = sweep * degree, t2 = t1 + s;
    x0 = cx + rx * std::cos(t1);
    y0 = cy - ry * std::sin(t1);
    x3 = cx + rx * std::cos(t2);
    y3 = cy - ry * std::sin(t2);
    // The control points lie on the tangents at both ends, at alpha times the derivative of the
    // ellipse. For a step of 8 degrees alpha is about 0.0466, a third of the angle in radians. The
    // tangent grows without bound towards a sweep of 180 degrees, so long arcs must be split
    // first, as beziersegments does.
    const double t = std::tan(s / 2);
    const double alpha = std::sin(s) * (std::sqrt(4 + 3 * t * t) - 1) / 3;
    c1x = x0 + alpha * (-rx * std::sin(t1));
    c1y = y0 + alpha * (-ry * std::cos(t1));
    c2x = x3 - alpha * (-rx * std::sin(t2));
    c2y = y3 - alpha * (-ry * std::cos(t2));
}

void pdfarc(grcontext* grc, Tcanvas& canvas, double left, double top, double width, double height, double start,
            double sweep) {
    std::string s = docline<true>(static_cast<double>(grc->penwidth), " w ") + pdfcolor(canvas.strokecolor()) + " RG ";
    beziersegments(s, left, top, width, height, start, sweep, false, 0, 0);
    // S strokes the path as it stands, without closing it, so no chord joins the ends of the arc.
    s += "S ";
    pdfappend(grc, s);
}

void pdfsector(grcontext* grc, Tcanvas& canvas, double cx, double cy, double left, double top, double width,
               double height, double start, double sweep) {
    std::string s =
        docline<true>(static_cast<double>(grc->penwidth), " w ") + pdfcolor(canvas.fillcolor()) + " rg 0 0 0 RG ";
    beziersegments(s, left, top, width, height, start, sweep, true, cx, cy);
    // b closes the path back to the centre before filling and stroking, which draws the second
    // straight edge.
    s += "b ";
    pdfappend(grc, s);
}
