/*
 * Defines the sixteen point symbols: their names, the functions that add them to the object list,
 * and the functions that draw them. Adding stores only kind, layer, colour and position; the size
 * is read from the graph at drawing time, so changing it affects symbols already added. Drawing
 * passes through one renderer that converts the position to pixels and then writes the shape up to
 * three times: on the canvas, in SVG and in PDF. A shape is described separately for each output,
 * so a change to one has to be made in all three.
 */
#include "graphics/graphsymbols.h"

#include <array>
#include <string>
#include <type_traits>

#include "graphics/graphcanvas.h"
#include "graphics/graphformat.h"
#include "graphics/graphmodel.h"
#include "graphics/graphrender.h"
#include "graphics/graphscale.h"
#include "graphics/pdfellipse.h"

namespace {

// Pairs the name by which a symbol is chosen with the kind of object that represents it.
struct Tsymboldef {
    const char* name;
    otype kind;
};

// The position in this table is the symbol's index for symbolname and symbolindex, and
// graphseries.cpp keeps its adding functions in the same order. The names are compared exactly, so
// the shortened spellings are part of the lookup and cannot be tidied up alone.
const std::array<Tsymboldef, 16> symboltable = {{
    {"Dot", otype::Dot},
    {"Plus", otype::Cross},
    {"Square", otype::Square},
    {"X", otype::Crossx},
    {"Triangle", otype::Triangle},
    {"O", otype::Circle},
    {"Diamond", otype::Diamond},
    {"Dash", otype::Linesymbol},
    {"Bar", otype::Bar},
    {"Fill square", otype::Filledsq},
    {"Star", otype::Star},
    {"Oval", otype::Oval},
    {"Fill triang", otype::Filledtri},
    {"Inv. triang", otype::Invtri},
    {"Fill inv. tri", otype::Fillinvtri},
    {"Fill diamond", otype::Filldiamond},
}};

// A symbol has no extent in data units, so both corners get the same point; the renderer reads
// only the first.
void addsymbolobject(grcontext* grc, otype kind, int layer, TAlphaColor colour, double x, double y) {
    grobject& o = newgrobject(grc, kind, layer, colour);
    o.x1 = o.x2 = x;
    o.y1 = o.y2 = y;
}

// Lists the kinds painted with the fill colour instead of the pen. It has to agree with the canvas
// calls in rendersymbol: a kind painted with a fill call but left out here would appear in
// whatever fill colour the canvas last had.
bool isfillsymbol(otype kind) {
    switch (kind) {
    case otype::Dot:
    case otype::Linesymbol:
    case otype::Bar:
    case otype::Filledsq:
    case otype::Filledtri:
    case otype::Fillinvtri:
    case otype::Filldiamond:
        return true;
    default:
        return false;
    }
}

// Steps 3 to 9 of every symbol renderer: position, brush colour, canvas shape, SVG and PDF.
void rendersymbol(grcontext* grc, const grobject& o, otype kind, Tcanvas& canvas) {
    const double s = grc->symbolsize;
    double x = o.x1, y = o.y1;
    // x and y are converted to pixels in place, on local copies; when that fails, the symbol is
    // left out of all three outputs.
    if (!pointpixel(grc, x, y))
        return;
    const TAlphaColor colour = grc->colors ? o.Color : 0xFF000000;
    const bool fillbrush = isfillsymbol(kind);
    // Only the colour that the shape uses is set; the other keeps its value on the canvas.
    if (fillbrush)
        canvas.setfillcolor(colour);
    else
        canvas.setstrokecolor(colour);

    // s2 is half the width of most shapes. The factor 1.732 is about the root of 3: a triangle 4s
    // wide and 2t = 3.464s high is equilateral. The factor 1.414 is about the root of 2: a
    // diagonal arm reaching q in both directions is 2s long, like the upright ones. For s = 3 the
    // values are s2 = 6, s4 = 12, t = 5.196 and q = 4.242.
    const double s2 = 2 * s, s4 = 4 * s, t = 1.732 * s, q = 1.414 * s;
    // Canvas.
    switch (kind) {
    case otype::Dot:
        canvas.fillellipse(QRectF(QPointF(x - s2, y - s2), QPointF(x + s2, y + s2)));
        break;
    case otype::Cross:
        canvas.drawline({x - s2, y}, {x + s2, y});
        canvas.drawline({x, y - s2}, {x, y + s2});
        break;
    case otype::Square:
        canvas.drawrect(QRectF(QPointF(x - s2, y - s2), QPointF(x + s2, y + s2)));
        break;
    case otype::Crossx:
        canvas.drawline({x - s2, y - s2}, {x + s2, y + s2});
        canvas.drawline({x - s2, y + s2}, {x + s2, y - s2});
        break;
    case otype::Triangle: {
        // Pixel y grows downwards, so y - t is the tip at the top. The last point repeats the
        // first to close the outline.
        const QPointF p[4] = {{x, y - t}, {x - s2, y + t}, {x + s2, y + t}, {x, y - t}};
        canvas.drawpolygon(p, 4);
        break;
    }
    case otype::Circle:
        canvas.drawellipse(QRectF(QPointF(x - s2, y - s2), QPointF(x + s2, y + s2)));
        break;
    case otype::Diamond: {
        // Runs from the top over the left, bottom and right corners and back to the top, each 2s
        // from the centre.
        const QPointF p[5] = {{x, y - s2}, {x - s2, y}, {x, y + s2}, {x + s2, y}, {x, y - s2}};
        canvas.drawpolygon(p, 5);
        break;
    }
    case otype::Linesymbol:
        // Twice as wide as high, 4s by 2s; the bar below is the same rectangle turned upright.
        canvas.fillrect(QRectF(QPointF(x - s2, y - s), QPointF(x + s2, y + s)));
        break;
    case otype::Bar:
        canvas.fillrect(QRectF(QPointF(x - s, y - s2), QPointF(x + s, y + s2)));
        break;
    case otype::Filledsq:
        canvas.fillrect(QRectF(QPointF(x - s2, y - s2), QPointF(x + s2, y + s2)));
        break;
    case otype::Star:
        // The two diagonals use q so that all eight arms have the same length.
        canvas.drawline({x - q, y - q}, {x + q, y + q});
        canvas.drawline({x - q, y + q}, {x + q, y - q});
        canvas.drawline({x, y - s2}, {x, y + s2});
        canvas.drawline({x - s2, y}, {x + s2, y});
        break;
    case otype::Oval:
        // The same width as the circle but half its height.
        canvas.drawellipse(QRectF(QPointF(x - s2, y - s), QPointF(x + s2, y + s)));
        break;
    case otype::Filledtri: {
        const QPointF p[4] = {{x, y - t}, {x - s2, y + t}, {x + s2, y + t}, {x, y - t}};
        canvas.fillpolygon(p, 4);
        break;
    }
    case otype::Invtri: {
        // The triangle mirrored about the centre: the tip is now at y + t, the lower end on the
        // screen.
        const QPointF p[4] = {{x, y + t}, {x - s2, y - t}, {x + s2, y - t}, {x, y + t}};
        canvas.drawpolygon(p, 4);
        break;
    }
    case otype::Fillinvtri: {
        const QPointF p[4] = {{x, y + t}, {x - s2, y - t}, {x + s2, y - t}, {x, y + t}};
        canvas.fillpolygon(p, 4);
        break;
    }
    case otype::Filldiamond: {
        const QPointF p[5] = {{x, y - s2}, {x - s2, y}, {x, y + s2}, {x + s2, y}, {x, y - s2}};
        canvas.fillpolygon(p, 5);
        break;
    }
    default:
        // A kind that is not a symbol leaves here, before anything is written, so the switches for
        // SVG and PDF below only ever see the sixteen kinds handled above.
        return;
    }

    // SVG shares the canvas's pixel coordinates with y downwards, so the offsets are those used
    // above. Outlined shapes need fill="none" because SVG fills with black by default.
    if (grc->svg) {
        const std::string C = svgcolor(colour);
        std::string e;
        switch (kind) {
        case otype::Dot:
            e = docline<false>("<circle cx=\"", x, "\" cy=\"", y, "\" r=\"", s2, "\" fill=\"", C,
                               "\" stroke=\"none\"/>");
            break;
        case otype::Cross:
            // The second M lifts the pen, so one path element holds both strokes of the cross.
            e = docline<false>("<path d=\"M ", x - s2, " ", y, " L ", x + s2, " ", y, " M ", x, " ", y - s2, " L ", x,
                               " ", y + s2, "\" stroke-width=\"1\" stroke=\"", C, "\"/>");
            break;
        case otype::Square:
            // An SVG rectangle is placed by its upper left corner and given its full size, hence
            // the offset s2 with the side s4.
            e = docline<false>("<rect width=\"", s4, "\" height=\"", s4, "\" x=\"", x - s2, "\" y=\"", y - s2,
                               "\" stroke=\"", C, "\" fill=\"none\"/>");
            break;
        case otype::Crossx:
            e = docline<false>("<path d=\"M ", x - s2, " ", y - s2, " L ", x + s2, " ", y + s2, " M ", x - s2, " ",
                               y + s2, " L ", x + s2, " ", y - s2, "\" stroke-width=\"1\" stroke=\"", C, "\"/>");
            break;
        case otype::Triangle:
            // The coordinate pairs after L continue as further lines, and the last one returns to
            // the tip to close the outline.
            e = docline<false>("<path d=\"M ", x, " ", y - t, " L ", x - s2, " ", y + t, " ", x + s2, " ", y + t, " ",
                               x, " ", y - t, "\" stroke=\"", C, "\" fill=\"none\"/>");
            break;
        case otype::Circle:
            e = docline<false>("<circle cx=\"", x, "\" cy=\"", y, "\" r=\"", s2, "\" stroke=\"", C,
                               "\" fill=\"none\"/>");
            break;
        case otype::Diamond:
            e = docline<false>("<path d=\"M ", x, " ", y - s2, " L ", x - s2, " ", y, " ", x, " ", y + s2, " ", x + s2,
                               " ", y, " ", x, " ", y - s2, "\" stroke=\"", C, "\" fill=\"none\"/>");
            break;
        case otype::Linesymbol:
            e = docline<false>("<rect width=\"", s4, "\" height=\"", s2, "\" x=\"", x - s2, "\" y=\"", y - s,
                               "\" fill=\"", C, "\" stroke=\"none\"/>");
            break;
        case otype::Bar:
            e = docline<false>("<rect width=\"", s2, "\" height=\"", s4, "\" x=\"", x - s, "\" y=\"", y - s2,
                               "\" fill=\"", C, "\" stroke=\"none\"/>");
            break;
        case otype::Filledsq:
            e = docline<false>("<rect width=\"", s4, "\" height=\"", s4, "\" x=\"", x - s2, "\" y=\"", y - s2,
                               "\" fill=\"", C, "\" stroke=\"none\"/>");
            break;
        case otype::Star:
            e = docline<false>("<path d=\"M ", x - q, " ", y - q, " L ", x + q, " ", y + q, " M ", x - q, " ", y + q,
                               " L ", x + q, " ", y - q, " M ", x, " ", y - s2, " L ", x, " ", y + s2, " M ", x - s2,
                               " ", y, " L ", x + s2, " ", y, "\" stroke-width=\"1\" stroke=\"", C, "\"/>");
            break;
        case otype::Oval:
            e = docline<false>("<ellipse cx=\"", x, "\" cy=\"", y, "\" rx=\"", s2, "\" ry=\"", s, "\" stroke=\"", C,
                               "\" fill=\"none\"/>");
            break;
        case otype::Filledtri:
            // The closing point can be left out here: filling closes a path by itself, and no
            // outline is stroked.
            e = docline<false>("<path d=\"M ", x, " ", y - t, " L ", x - s2, " ", y + t, " ", x + s2, " ", y + t,
                               "\" fill=\"", C, "\" stroke=\"none\"/>");
            break;
        case otype::Invtri:
            e = docline<false>("<path d=\"M ", x, " ", y + t, " L ", x - s2, " ", y - t, " ", x + s2, " ", y - t, " ",
                               x, " ", y + t, "\" stroke=\"", C, "\" fill=\"none\"/>");
            break;
        case otype::Fillinvtri:
            e = docline<false>("<path d=\"M ", x, " ", y + t, " L ", x - s2, " ", y - t, " ", x + s2, " ", y - t,
                               "\" fill=\"", C, "\" stroke=\"none\"/>");
            break;
        case otype::Filldiamond:
            e = docline<false>("<path d=\"M ", x, " ", y - s2, " L ", x - s2, " ", y, " ", x, " ", y + s2, " ", x + s2,
                               " ", y, "\" fill=\"", C, "\" stroke=\"none\"/>");
            break;
        default:
            break;
        }
        grc->svgfile.writeln(e);
    }

    if (grc->pdf) {
        const std::string P = pdfcolor(colour);
        // PDF measures y from the bottom of the page, so the position is mirrored once here.
        // Offsets in y therefore have the opposite sign to those of the canvas: on a bitmap 400
        // high, y = 100 becomes Y = 300, and the upper tip of a triangle is Y + t.
        const double Y = grc->bitmap->height() - y;
        std::string e;
        switch (kind) {
        case otype::Dot:
            // The first two flags choose outline and fill, and the colour of the part not painted
            // is passed as an empty string.
            e = pdfellipse(false, true, false, "", P, x, Y, s2, s2, 1, "", "");
            break;
        case otype::Cross:
            // RG sets the stroke colour, where the filled shapes below use rg. The two separate
            // lines end in S, which strokes without closing; closing would retrace the second one.
            e = docline<true>(P, " RG 1 w ", x - s2, " ", Y, " m ", x + s2, " ", Y, " l ", x, " ", Y - s2, " m ", x,
                              " ", Y + s2, " l S ");
            break;
        case otype::Square:
            // In PDF a rectangle starts at its lower left corner, which is Y - s2 now that y
            // points upwards.
            e = docline<true>(P, " RG 1 w ", x - s2, " ", Y - s2, " ", s4, " ", s4, " re S ");
            break;
        case otype::Crossx:
            e = docline<true>(P, " RG 1 w ", x - s2, " ", Y + s2, " m ", x + s2, " ", Y - s2, " l ", x - s2, " ",
                              Y - s2, " m ", x + s2, " ", Y + s2, " l S ");
            break;
        case otype::Triangle:
            // Only three corners are written, because the operator s draws the closing edge before
            // it strokes.
            e = docline<true>(P, " RG 1 w ", x, " ", Y + t, " m ", x - s2, " ", Y - t, " l ", x + s2, " ", Y - t,
                              " l s ");
            break;
        case otype::Circle:
            e = pdfellipse(true, false, false, P, "", x, Y, s2, s2, 1, "", "");
            break;
        case otype::Diamond:
            e = docline<true>(P, " RG 1.5 w ", x, " ", Y + s2, " m ", x - s2, " ", Y, " l ", x, " ", Y - s2, " l ",
                              x + s2, " ", Y, " l s ");
            break;
        case otype::Linesymbol:
            e = docline<true>(P, " rg ", x - s2, " ", Y - s, " ", s4, " ", s2, " re f ");
            break;
        case otype::Bar:
            e = docline<true>(P, " rg ", x - s, " ", Y - s2, " ", s2, " ", s4, " re f ");
            break;
        case otype::Filledsq:
            e = docline<true>(P, " rg ", x - s2, " ", Y - s2, " ", s4, " ", s4, " re f ");
            break;
        case otype::Star:
            // Four separate lines in one path: both diagonals, the vertical and the horizontal,
            // stroked together by the final S.
            e = docline<true>(P, " RG 1 w ", x - q, " ", Y + q, " m ", x + q, " ", Y - q, " l ", x - q, " ", Y - q,
                              " m ", x + q, " ", Y + q, " l ", x, " ", Y + s2, " m ", x, " ", Y - s2, " l ", x - s2,
                              " ", Y, " m ", x + s2, " ", Y, " l S ");
            break;
        case otype::Oval:
            e = pdfellipse(true, false, false, P, "", x, Y, s2, s, 1, "", "");
            break;
        case otype::Filledtri:
            // The f operator closes the shape implicitly while filling it.
            e = docline<true>(P, " rg ", x, " ", Y + t, " m ", x - s2, " ", Y - t, " l ", x + s2, " ", Y - t, " l f ");
            break;
        case otype::Invtri:
            e = docline<true>(P, " RG 1 w ", x, " ", Y - t, " m ", x - s2, " ", Y + t, " l ", x + s2, " ", Y + t,
                              " l s ");
            break;
        case otype::Fillinvtri:
            e = docline<true>(P, " rg ", x, " ", Y - t, " m ", x - s2, " ", Y + t, " l ", x + s2, " ", Y + t, " l f ");
            break;
        case otype::Filldiamond:
            e = docline<true>(P, " rg ", x, " ", Y + s2, " m ", x - s2, " ", Y, " l ", x, " ", Y - s2, " l ", x + s2,
                              " ", Y, " l f ");
            break;
        default:
            break;
        }
        pdfappend(grc, e);
    }
}

// Common path of the symbols other than the dot. A symbol size of 0 hides them in all outputs.
void drawshape(grcontext* grc, int index, Tcanvas& canvas, otype kind) {
    if (grc->symbolsize == 0)
        return;
    // With this setting every other shape is replaced by a dot in the object's own colour. It goes
    // to drawdot, which calls the renderer directly and never returns here, so there is no
    // recursion.
    if (grc->pointsymbols) {
        drawdot(grc, index, canvas);
        return;
    }
    rendersymbol(grc, *grc->grobjects[static_cast<size_t>(index)], kind, canvas);
}

} // namespace

// An index outside 0 to 15 gives a null string instead of reading beyond the table.
QString symbolname(int index) {
    if (index < 0 || index > 15)
        return QString();
    return QString::fromLatin1(symboltable[static_cast<size_t>(index)].name);
}

// An unknown name gives 0, the same as "Dot", so a caller cannot tell the two apart from the
// result. addsymbol behaves differently: it adds nothing for a name it does not know.
int symbolindex(const QString& name) {
    for (size_t i = 0; i < symboltable.size(); ++i)
        if (name == QLatin1String(symboltable[i].name))
            return static_cast<int>(i);
    return 0;
}

// This and the adders that follow differ only in the kind they store. They share one signature so
// that graphseries.cpp can call them through its table of function pointers.
void adddot(grcontext* grc, int layer, TAlphaColor colour, double x, double y) {
    addsymbolobject(grc, otype::Dot, layer, colour, x, y);
}
// The upright cross, named "Plus" in the table; the diagonal one is addcrossx, named "X".
void addcross(grcontext* grc, int layer, TAlphaColor colour, double x, double y) {
    addsymbolobject(grc, otype::Cross, layer, colour, x, y);
}
void addsquare(grcontext* grc, int layer, TAlphaColor colour, double x, double y) {
    addsymbolobject(grc, otype::Square, layer, colour, x, y);
}
void addcrossx(grcontext* grc, int layer, TAlphaColor colour, double x, double y) {
    addsymbolobject(grc, otype::Crossx, layer, colour, x, y);
}
void addtriangle(grcontext* grc, int layer, TAlphaColor colour, double x, double y) {
    addsymbolobject(grc, otype::Triangle, layer, colour, x, y);
}
void addcircle(grcontext* grc, int layer, TAlphaColor colour, double x, double y) {
    addsymbolobject(grc, otype::Circle, layer, colour, x, y);
}
void adddiamond(grcontext* grc, int layer, TAlphaColor colour, double x, double y) {
    addsymbolobject(grc, otype::Diamond, layer, colour, x, y);
}
// The wide filled rectangle named "Dash", a symbol at a single point and not a line between two.
void addlinesymbol(grcontext* grc, int layer, TAlphaColor colour, double x, double y) {
    addsymbolobject(grc, otype::Linesymbol, layer, colour, x, y);
}
void addbarsymbol(grcontext* grc, int layer, TAlphaColor colour, double x, double y) {
    addsymbolobject(grc, otype::Bar, layer, colour, x, y);
}
void addfilledsquare(grcontext* grc, int layer, TAlphaColor colour, double x, double y) {
    addsymbolobject(grc, otype::Filledsq, layer, colour, x, y);
}
void addstar(grcontext* grc, int layer, TAlphaColor colour, double x, double y) {
    addsymbolobject(grc, otype::Star, layer, colour, x, y);
}
void addoval(grcontext* grc, int layer, TAlphaColor colour, double x, double y) {
    addsymbolobject(grc, otype::Oval, layer, colour, x, y);
}
void addfilledtriangle(grcontext* grc, int layer, TAlphaColor colour, double x, double y) {
    addsymbolobject(grc, otype::Filledtri, layer, colour, x, y);
}
void addinvtriangle(grcontext* grc, int layer, TAlphaColor colour, double x, double y) {
    addsymbolobject(grc, otype::Invtri, layer, colour, x, y);
}
void addfilledinvtriangle(grcontext* grc, int layer, TAlphaColor colour, double x, double y) {
    addsymbolobject(grc, otype::Fillinvtri, layer, colour, x, y);
}
void addfilleddiamond(grcontext* grc, int layer, TAlphaColor colour, double x, double y) {
    addsymbolobject(grc, otype::Filldiamond, layer, colour, x, y);
}

// Tests the size itself because dot objects reach it directly and not through drawshape.
void drawdot(grcontext* grc, int index, Tcanvas& canvas) {
    if (grc->symbolsize == 0)
        return;
    rendersymbol(grc, *grc->grobjects[static_cast<size_t>(index)], otype::Dot, canvas);
}
// The kind to draw is fixed by the function and not read from the object, so the caller must
// choose the function that matches the object at index. The index itself is not checked.
void drawcross(grcontext* grc, int index, Tcanvas& canvas) { drawshape(grc, index, canvas, otype::Cross); }
void drawsquare(grcontext* grc, int index, Tcanvas& canvas) { drawshape(grc, index, canvas, otype::Square); }
void drawcrossx(grcontext* grc, int index, Tcanvas& canvas) { drawshape(grc, index, canvas, otype::Crossx); }
void drawtriangle(grcontext* grc, int index, Tcanvas& canvas) { drawshape(grc, index, canvas, otype::Triangle); }
void drawcircle(grcontext* grc, int index, Tcanvas& canvas) { drawshape(grc, index, canvas, otype::Circle); }
void drawdiamond(grcontext* grc, int index, Tcanvas& canvas) { drawshape(grc, index, canvas, otype::Diamond); }
void drawlinesymbol(grcontext* grc, int index, Tcanvas& canvas) { drawshape(grc, index, canvas, otype::Linesymbol); }
void drawbarsymbol(grcontext* grc, int index, Tcanvas& canvas) { drawshape(grc, index, canvas, otype::Bar); }
void drawfilledsquare(grcontext* grc, int index, Tcanvas& canvas) { drawshape(grc, index, canvas, otype::Filledsq); }
void drawstar(grcontext* grc, int index, Tcanvas& canvas) { drawshape(grc, index, canvas, otype::Star); }
void drawoval(grcontext* grc, int index, Tcanvas& canvas) { drawshape(grc, index, canvas, otype::Oval); }
void drawfilledtriangle(grcontext* grc, int index, Tcanvas& canvas) { drawshape(grc, index, canvas, otype::Filledtri); }
void drawinvtriangle(grcontext* grc, int index, Tcanvas& canvas) { drawshape(grc, index, canvas, otype::Invtri); }
void drawfilledinvtriangle(grcontext* grc, int index, Tcanvas& canvas) {
    drawshape(grc, index, canvas, otype::Fillinvtri);
}
void drawfilleddiamond(grcontext* grc, int index, Tcanvas& canvas) {
    drawshape(grc, index, canvas, otype::Filldiamond);
}
