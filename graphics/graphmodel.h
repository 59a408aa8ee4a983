// The graph model: a graph (grcontext) with its settings, scale range and list of drawable
// objects (grobject), and the routines of its life cycle.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "graphics/graphfile.h"
#include "numlib/types.h"

class QObject;
class Tcanvas;

using TAlphaColor = uint32_t;

// Dash style of an object's outline.
enum class TStrokeDash : int { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Custom = 5 };

// Kinds of drawable objects. The ordinals are stored in basket files and never change; 19, 27 to
// 45 and 49 are reserved (no object of them is created, and nothing is drawn for them).
enum class otype : int {
    Line = 0,
    Dot = 1,
    Cross = 2,
    Square = 3,
    Crossx = 4,
    Triangle = 5,
    Circle = 6,
    Diamond = 7,
    Linesymbol = 8,
    Bar = 9,
    Filledsq = 10,
    Star = 11,
    Oval = 12,
    Txt = 13,
    TxtRot = 14,
    Rec = 15,
    Sector = 16,
    Ellipse = 17,
    Toplabel = 18,
    Horibarline = 20,
    Vertbarline = 21,
    Bubble = 22,
    Filledtri = 23,
    Invtri = 24,
    Fillinvtri = 25,
    Filldiamond = 26,
    Polygon = 46,
    Arc = 47,
    Polyline = 48,
    Matrix = 50,
    TxtRight = 51,
    Image = 52,
    Colcircle = 53,
    TxtCenter = 54
};
inline constexpr int otypecount = 55;

// One drawable object. A new object is zero-filled; what each field means is told by its kind.
struct grobject {
    double x1 = 0, y1 = 0, z1 = 0;
    double x2 = 0, y2 = 0, z2 = 0;
    double x1r = 0, x2r = 0, y1r = 0, y2r = 0, z1r = 0, z2r = 0;
    double r = 0;
    double a1 = 0, a2 = 0;
    double fillValue = 0;
    double width = 0; // line width in pixels; -1: the graph's penwidth
    TAlphaColor Color = 0;
    TAlphaColor fillColor = 0;
    TStrokeDash style = TStrokeDash::Solid;
    QString text;
    int tag = 0; // layer 0..3, 10 for top labels
    int pin = 0;
    otype otyp = otype::Line;
    QImage bitmap; // always null: no kind uses it
    int symbol = 0;
    bool visible = false;
    bool colormapped = false;
    bool transparent = false;
    bool nostroke = false;
    bool force_nofill = false;
    std::vector<double> pointlistx, pointlisty; // from index 0
    TarrayDD matrix;                            // from index 1 in both dimensions
};
using grobjectP = std::unique_ptr<grobject>;

struct grcontext;

// The owning handle of a graph; converts to the plain pointer that the graph routines take.
struct grcontextP : std::unique_ptr<grcontext> {
    using std::unique_ptr<grcontext>::unique_ptr;
    grcontextP() = default;
    grcontextP(std::unique_ptr<grcontext> p) : std::unique_ptr<grcontext>(std::move(p)) {}
    operator grcontext*() const { return get(); }
};

// A graph. Every field starts zero, empty, false or null; creategraph sets the defaults.
struct grcontext {
    QString name;
    QImage* bitmap = nullptr;    // the window's off-screen bitmap; owned by the window
    QImage thumbnail;            // 80 x 80 copy after each complete render; null until then
    QObject* paintbox = nullptr; // the window's paint box; owned by the window
    std::vector<grobjectP> grobjects;
    // The objects of the drawing before, kept by cleargraph for newgrobject to reuse (last kept
    // first); released by the next cleargraph as far as unused, and by freegraph.
    std::vector<grobjectP> spare;
    double height = 0, width = 0;
    double xscalestart = 0, yscalestart = 0;
    double ellipselevel = 0, symbolsize = 0;
    double xscaleend = 0, yscaleend = 0;
    double doublescalefact = 0;
    double colorscalemin = 0, colorscalemax = 0;
    double scalex = 0, scaley = 0;
    double xlabeloffset = 0;
    // Pixels by which the plot area stands further in from the bitmap's left, right and bottom
    // edges than usual, to make room for labels that would not fit beside it (plotmargins); 0
    // where every label fits. updatescale and the render pass set them.
    int extraleft = 0, extraright = 0, extrabottom = 0;
    // The same for the top edge, below the names written above the plot area (top labels).
    int extratop = 0;
    // The part of extraright that a legend standing beside the plot area takes (legendlayout).
    int extralegend = 0;
    int M = 0, N = 0;
    int vertfontrotation = 0;
    int mintick = 0, mintick2 = 0;
    int penwidth = 0;
    int colorscheme = 0;
    float fontsize = 0;
    bool xlabels = false, ylabels = false, grid = false, axes = false, centerAx = false, colors = false,
         polargrid = false, colorscale = false, ternary = false, legend = false, absolutey = false, negativey = false,
         linearizey = false, pointsymbols = false, filledpoly = false, frame = false, blue = false, nohorizaxis = false,
         doublescale = false, flipaxes = false, svg = false, pdf = false, logx = false, logy = false;
    std::unique_ptr<QStringList> xlabelstringlist, ylabelstringlist, legendstringlist; // owned once assigned
    QString xlabeltext, ylabeltext, title;
    QString ternarylabel1, ternarylabel2, ternarylabel3;
    QString font;
    TAlphaColor framecol = 0;
    QPointer<QObject> prefForm; // the graph's preferences window; owned by the graph
    TarrayCol legendcolors;     // from index 1
    Tgraphfile svgfile, pdffile;
};

// The preferences window of a graph is created by a factory that the preferences window module
// installs (the engine knows no widgets): it makes the window for the graph with the given owner
// and sets its back pointer. Without a factory a graph has no preferences window.
using Tprefformfactory = std::function<QObject*(grcontext* grc, QObject* owner)>;
// Shows the four range values in the preferences window (called by updatescale).
using Tprefformrange = std::function<void(QObject* prefform, grcontext* grc)>;
void setprefformfactory(Tprefformfactory factory, Tprefformrange showrange);
void showprefformrange(grcontext* grc);

// Creates a graph with its defaults on the window's bitmap and paint box, and its preferences
// window (hidden) with the owner as owning component.
grcontextP creategraph(QImage* bitmap, QObject* paintbox, QObject* owner);
// Removes every object, empties the label lists and the legend colours; the settings stay. The
// objects' storage is kept for the next drawing (see newgrobject).
void cleargraph(grcontext* grc);
// Releases the graph with its objects, lists, preferences window and thumbnail; the handle
// becomes null. The bitmap and paint box are not touched.
void freegraph(grcontextP& grc);
// An independent copy for the graphics basket.
void copygraph(grcontext* src, grcontextP& dst);
// Appends a copy of each object to the graph.
void appendobjects(grcontext* grc, const std::vector<grobjectP>& objects);
// Appends an object to the graph, which owns it from then on.
void addobject(grcontext* grc, grobjectP obj);
// Asks the processor early for the object at index i (when there is one): the fields around its
// kind and layer, and its coordinates unless kindonly. A pass over a large graph calls it a few
// objects ahead, so that it does not wait on memory for every object.
inline void prefetchobject(const std::vector<grobjectP>& objects, size_t i, bool kindonly = false) {
    if (i < objects.size()) {
        const grobject* o = objects[i].get();
        __builtin_prefetch(&o->tag);
        if (!kindonly)
            __builtin_prefetch(o);
    }
}
// How many objects ahead a pass over a large graph asks for them (prefetchobject).
constexpr size_t prefetchahead = 8;
// Appends a zero-filled object, as a new grobject is, and returns it: the storage of an object that
// cleargraph removed where there is one (a redraw of 500 000 objects allocates nothing).
grobject& newgrobject(grcontext* grc);
// The same with its kind, layer and colour set.
grobject& newgrobject(grcontext* grc, otype kind, int layer, TAlphaColor colour);
