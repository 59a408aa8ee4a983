/*
 * Turns whole data series into graphic objects appended to the graph's list; nothing is drawn
 * here. Each series routine walks the rows from 1, skips rows without usable values, copies the
 * coordinates, swaps the copies when flip is set, and then adds the point or collects it. Dots,
 * symbols, index lines and labels are added row by row, while polylines and silhouettes gather
 * their points into a single object. Named symbols go through one lookup that pairs each name with
 * its adding function.
 */
#include "graphics/graphseries.h"

#include <cmath>
#include <vector>

#include "graphics/graphcanvas.h"
#include "graphics/graphimages.h"
#include "graphics/graphlines.h"
#include "graphics/graphscale.h"
#include "graphics/graphsymbols.h"
#include "graphics/graphtext.h"

namespace {

// Rows 1 .. rows(x, y) are held by both series.
int rows(const TarrayD& x, const TarrayD& y) { return static_cast<int>(std::min(x.size(), y.size())) - 1; }
// An empty series gives -1 and one holding just element 0 gives 0, so loops starting at row 1 do
// not run in either case.
int rows(const TarrayD& y) { return static_cast<int>(y.size()) - 1; }

// The list entry at index, or false when the list is too short.
bool entry(const QStringList& list, long long index, QString& value) {
    // A negative index can come from a negative label offset and counts as not found, like one
    // past the end. The index is a long long, so i + offset - 1 in labelrows cannot overflow an
    // int.
    if (index < 0 || index >= list.size())
        return false;
    value = list[static_cast<qsizetype>(index)];
    return true;
}

// Swaps the caller's local copies; the series themselves are const and keep their values.
void order(double& a, double& b, bool flip) {
    if (flip)
        std::swap(a, b);
}

using Tsymboladder = void (*)(grcontext*, int, TAlphaColor, double, double);

// Parallel to the name table behind symbolname: entry k must add the symbol that symbolname(k)
// names. Reordering one table without the other would draw wrong shapes under correct names.
const Tsymboladder symboladders[16] = {
    adddot,          addcross,   addsquare,         addcrossx,      addtriangle,
    addcircle,       adddiamond, addlinesymbol,     addbarsymbol,   addfilledsquare,
    addstar,         addoval,    addfilledtriangle, addinvtriangle, addfilledinvtriangle,
    addfilleddiamond};

// The silhouette polygon through the given points, closed along the zero line of the value axis.
void silhouette(grcontext* grc, std::vector<double>& px, std::vector<double>& py, int layer, TAlphaColor colour,
                bool flip) {
    // front() and back() below are undefined on an empty vector, so a series without points has to
    // leave here.
    if (px.empty())
        return;
    // The points arrive already swapped, so with flip the row coordinate sits in py. Points (1,
    // 4), (3, 5) are closed by (3, 0), (1, 0); flipped they are (4, 1), (5, 3), closed by (0, 3),
    // (0, 1). Both ends are read before the pushes, after which back() would be an added corner.
    const double first = flip ? py.front() : px.front();
    const double last = flip ? py.back() : px.back();
    if (flip) {
        px.push_back(0);
        py.push_back(last);
        px.push_back(0);
        py.push_back(first);
    } else {
        px.push_back(last);
        py.push_back(0);
        px.push_back(first);
        py.push_back(0);
    }
    auto o = std::make_unique<grobject>();
    o->otyp = otype::Polygon;
    o->tag = layer;
    o->Color = o->fillColor = colour;
    o->style = TStrokeDash::Solid;
    o->transparent = true;
    o->nostroke = true;
    // The vectors are moved out, so callers must not read px and py afterwards.
    o->pointlistx = std::move(px);
    o->pointlisty = std::move(py);
    grc->grobjects.push_back(std::move(o));
}

void labelrows(grcontext* grc, const TarrayD& x, const TarrayD& y, TAlphaColor colour, const QStringList& labels,
               long long offset, bool visible, bool flip) {
    for (int i = 1; i <= rows(x, y); ++i) {
        QString text;
        if (!ispresent(x[i]) || !ispresent(y[i]) || !entry(labels, i + offset - 1, text))
            continue;
        double a = x[i], b = y[i];
        order(a, b, flip);
        addtext(grc, 2, colour, text, visible, a, b);
        // Marks the label just added, which relies on addtext having put it last in the list.
        grc->grobjects.back()->pin = pointlabelpin;
    }
}

} // namespace

void addsymbol(grcontext* grc, int layer, const QString& name, TAlphaColor colour, double x, double y) {
    for (int k = 0; k < 16; ++k)
        if (name == symbolname(k)) {
            symboladders[k](grc, layer, colour, x, y);
            return;
        }
    // The names run from "Image 1", not from 0, and n is passed on unchanged as the image number.
    for (int n = 1; n <= 8; ++n)
        if (name == QStringLiteral("Image %1").arg(n)) {
            addimagesymbol(grc, layer, n, colour, x, y);
            return;
        }
}

void addsymbolpoints(grcontext* grc, const TarrayD& x, const TarrayD& y, int layer, const QStringList& names,
                     const TarrayCol& colours, bool flip) {
    for (int i = 1; i <= rows(x, y); ++i) {
        QString name;
        // Names count from 0 but colours from 1: row 3 takes names[2] and colours[3], so colours
        // needs four elements to serve it.
        if (!ispresent(x[i]) || !ispresent(y[i]) || !entry(names, i - 1, name) ||
            static_cast<size_t>(i) >= colours.size())
            continue;
        double a = x[i], b = y[i];
        order(a, b, flip);
        addsymbol(grc, layer, name, colours[static_cast<size_t>(i)], a, b);
    }
}

void adddots(grcontext* grc, const TarrayD& x, const TarrayD& y, TAlphaColor colour, bool flip) {
    for (int i = 1; i <= rows(x, y); ++i) {
        if (!ispresent(x[i]) || !ispresent(y[i]))
            continue;
        double a = x[i], b = y[i];
        order(a, b, flip);
        adddot(grc, 2, colour, a, b);
    }
}

void addindexdots(grcontext* grc, const TarrayD& y, int start, TAlphaColor colour, bool flip) {
    for (int i = 1; i <= rows(y); ++i) {
        if (!ispresent(y[i]))
            continue;
        // The sum is formed in double, so a large start cannot overflow an int. With start 5, row
        // 1 lies at 5 and row 3 at 7.
        double a = static_cast<double>(start) + i - 1, b = y[i];
        order(a, b, flip);
        adddot(grc, 2, colour, a, b);
    }
}

void addindexsymbols(grcontext* grc, const TarrayD& y, const QStringList& names, int start, TAlphaColor colour,
                     bool flip) {
    for (int i = 1; i <= rows(y); ++i) {
        QString name;
        if (!ispresent(y[i]) || !entry(names, i - 1, name))
            continue;
        double a = static_cast<double>(start) + i - 1, b = y[i];
        order(a, b, flip);
        addsymbol(grc, 2, name, colour, a, b);
    }
}

void addindexline(grcontext* grc, const TarrayD& y, int start, TAlphaColor colour, TStrokeDash style, bool flip) {
    int p = 0; // the last present row
    for (int i = 1; i <= rows(y); ++i) {
        if (!ispresent(y[i]))
            continue;
        // The first present row has no predecessor and only sets p, so a single present value
        // draws no line. With start 10 and row 2 missing, rows 1 and 3 are joined by one line from
        // 10 to 12.
        if (p > 0) {
            double a1 = static_cast<double>(start) + p - 1, b1 = y[p];
            double a2 = static_cast<double>(start) + i - 1, b2 = y[i];
            order(a1, b1, flip);
            order(a2, b2, flip);
            addline(grc, 1, colour, style, a1, b1, a2, b2, -1);
        }
        p = i;
    }
}

void addpolyline(grcontext* grc, const TarrayD& x, const TarrayD& y, int layer, TAlphaColor colour, TStrokeDash style,
                 bool flip) {
    auto o = std::make_unique<grobject>();
    o->otyp = otype::Polyline;
    o->tag = layer;
    o->Color = colour;
    o->style = style;
    for (int i = 1; i <= rows(x, y); ++i) {
        if (!ispresent(x[i]) || !ispresent(y[i]))
            continue;
        double a = x[i], b = y[i];
        order(a, b, flip);
        o->pointlistx.push_back(a);
        o->pointlisty.push_back(b);
    }
    grc->grobjects.push_back(std::move(o));
}

void addsilhouette(grcontext* grc, const TarrayD& x, const TarrayD& y, int layer, TAlphaColor colour, bool flip) {
    std::vector<double> px, py;
    for (int i = 1; i <= rows(x, y); ++i) {
        if (!ispresent(x[i]) || !ispresent(y[i]))
            continue;
        double a = x[i], b = y[i];
        order(a, b, flip);
        px.push_back(a);
        py.push_back(b);
    }
    silhouette(grc, px, py, layer, colour, flip);
}

void addindexsilhouette(grcontext* grc, const TarrayD& y, int layer, TAlphaColor colour, bool flip) {
    std::vector<double> px, py;
    for (int i = 1; i <= rows(y); ++i) {
        if (!ispresent(y[i]))
            continue;
        // The position is the row number itself; unlike the other index routines there is no start
        // to shift it.
        double a = i, b = y[i];
        order(a, b, flip);
        px.push_back(a);
        py.push_back(b);
    }
    silhouette(grc, px, py, layer, colour, flip);
}

void addlabels(grcontext* grc, const TarrayD& x, const TarrayD& y, TAlphaColor colour, const QStringList& labels,
               bool visible, bool flip) {
    labelrows(grc, x, y, colour, labels, 0, visible, flip);
}

void addlabelsoffset(grcontext* grc, const TarrayD& x, const TarrayD& y, TAlphaColor colour, const QStringList& labels,
                     int offset, bool visible, bool flip) {
    // With offset 10, row 1 takes labels[10]. With offset -2, rows 1 and 2 get no label and row 3
    // takes labels[0].
    labelrows(grc, x, y, colour, labels, offset, visible, flip);
}
