/*
 * Creates, clears, copies and frees graphs, and hands out their drawable objects. Objects
 * circulate between two lists: clearing a graph moves them from grobjects to spare, and
 * newgrobject takes them back from there, allocating only once spare is empty. Copies share no
 * objects with their source, because copyobject builds a new one for each. The preferences window
 * is reached only through two process-wide hooks, which must be installed before a graph is
 * created for that graph to get a window.
 */
#include "graphics/graphmodel.h"

#include <QObject>
#include <QPainter>

namespace {

// How many objects ahead newgrobject asks for the storage it reuses.
constexpr size_t sparesahead = 4;

struct Tprefformhooks {
    Tprefformfactory factory;
    Tprefformrange showrange;
};

// The function-local static is constructed on first use, so installing hooks during the start-up
// of another module does not depend on initialisation order.
Tprefformhooks& prefformhooks() {
    static Tprefformhooks h;
    return h;
}

// The fields of an object that every copy carries.
grobjectP copyobject(const grobject& o) {
    // pin is not carried here; appendobjects sets it itself, while in copygraph's objects it stays
    // 0. A field added to grobject needs a line here to survive copying.
    auto c = std::make_unique<grobject>();
    c->x1 = o.x1;
    c->y1 = o.y1;
    c->z1 = o.z1;
    c->x2 = o.x2;
    c->y2 = o.y2;
    c->z2 = o.z2;
    c->x1r = o.x1r;
    c->x2r = o.x2r;
    c->y1r = o.y1r;
    c->y2r = o.y2r;
    c->z1r = o.z1r;
    c->z2r = o.z2r;
    c->r = o.r;
    c->a1 = o.a1;
    c->a2 = o.a2;
    c->fillValue = o.fillValue;
    c->width = o.width;
    c->Color = o.Color;
    c->fillColor = o.fillColor;
    c->style = o.style;
    c->text = o.text;
    c->tag = o.tag;
    c->otyp = o.otyp;
    c->symbol = o.symbol;
    c->visible = o.visible;
    c->colormapped = o.colormapped;
    c->pointlistx = o.pointlistx;
    c->pointlisty = o.pointlisty;
    c->matrix = o.matrix;
    return c;
}

} // namespace

void setprefformfactory(Tprefformfactory factory, Tprefformrange showrange) {
    prefformhooks().factory = std::move(factory);
    prefformhooks().showrange = std::move(showrange);
}

void showprefformrange(grcontext* grc) {
    // The window pointer turns null when the window is destroyed, and calling an empty
    // std::function would throw, so both are tested.
    if (grc->prefForm && prefformhooks().showrange)
        prefformhooks().showrange(grc->prefForm, grc);
}

grcontextP creategraph(QImage* bitmap, QObject* paintbox, QObject* owner) {
    grcontextP grc(std::make_unique<grcontext>());
    grc->bitmap = bitmap;
    grc->paintbox = paintbox;
    grc->ellipselevel = 95;
    grc->symbolsize = 1.5;
    // The scale starts keep their 0 from the struct, so a new graph spans 0 to 1 on both axes.
    grc->xscaleend = 1;
    grc->yscaleend = 1;
    grc->vertfontrotation = 90;
    grc->mintick = 11;
    grc->mintick2 = 11;
    grc->penwidth = 1;
    grc->colorscheme = 0;
    grc->fontsize = 11;
    grc->axes = true;
    grc->colors = true;
    grc->frame = true;
    grc->font = QStringLiteral("Segoe UI");
    grc->framecol = 0xFFADD8E6;
    // Runs after the defaults are set, so the factory receives a graph whose settings can already
    // be read.
    if (prefformhooks().factory)
        grc->prefForm = prefformhooks().factory(grc.get(), owner);
    return grc;
}

void cleargraph(grcontext* grc) {
    // Storage not reused since the last clear is released; the objects just removed are kept,
    // the first made last, so that the next drawing reuses them in the order they were made.
    grc->spare.clear();
    grc->spare.reserve(grc->grobjects.size());
    // With objects A, B, C the spare list becomes C, B, A; newgrobject takes from the back and so
    // returns A first.
    for (auto o = grc->grobjects.rbegin(); o != grc->grobjects.rend(); ++o)
        grc->spare.push_back(std::move(*o));
    // Only null pointers are left here after the moves.
    grc->grobjects.clear();
    if (grc->xlabelstringlist)
        grc->xlabelstringlist->clear();
    if (grc->ylabelstringlist)
        grc->ylabelstringlist->clear();
    if (grc->legendstringlist)
        grc->legendstringlist->clear();
    grc->legendcolors.clear();
}

void freegraph(grcontextP& grc) {
    if (!grc)
        return;
    // This only moves the objects to spare; the clear that follows destroys them.
    cleargraph(grc);
    grc->spare.clear();
    grc->xlabelstringlist.reset();
    grc->ylabelstringlist.reset();
    grc->legendstringlist.reset();
    // The window may already be gone with its owner; QPointer is then null.
    delete grc->prefForm.data();
    grc->thumbnail = QImage();
    // Comes last, so the graph still exists while the window, which holds a pointer to it, is
    // being destroyed.
    grc.reset();
}

// The bitmap, paint box and preferences window stay null in the copy. dst is replaced only once
// the copy is complete, so src may be the graph that dst holds.
void copygraph(grcontext* src, grcontextP& dst) {
    grcontextP c(std::make_unique<grcontext>());
    c->name = src->name;
    // Always a new 80 x 80 thumbnail, holding the source's pixels where it has a thumbnail.
    c->thumbnail = QImage(80, 80, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is filled even when there is no source thumbnail.
    c->thumbnail.fill(Qt::transparent);
    if (!src->thumbnail.isNull()) {
        QPainter p(&c->thumbnail);
        // Source mode replaces the pixels, alpha included, instead of blending them.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, src->thumbnail);
    }
    c->grobjects.reserve(src->grobjects.size());
    for (const auto& o : src->grobjects)
        c->grobjects.push_back(copyobject(*o));
    c->xscalestart = src->xscalestart;
    c->xscaleend = src->xscaleend;
    c->yscalestart = src->yscalestart;
    c->yscaleend = src->yscaleend;
    c->xlabeloffset = src->xlabeloffset;
    c->extraleft = src->extraleft;
    c->extraright = src->extraright;
    c->extralegend = src->extralegend;
    c->extrabottom = src->extrabottom;
    c->extratop = src->extratop;
    c->ellipselevel = src->ellipselevel;
    c->symbolsize = src->symbolsize;
    c->M = src->M;
    c->N = src->N;
    c->vertfontrotation = src->vertfontrotation;
    c->mintick = src->mintick;
    c->mintick2 = src->mintick2;
    c->penwidth = src->penwidth;
    c->colorscheme = src->colorscheme;
    c->fontsize = src->fontsize;
    c->font = src->font;
    c->xlabeltext = src->xlabeltext;
    c->ylabeltext = src->ylabeltext;
    c->title = src->title;
    c->xlabels = src->xlabels;
    c->ylabels = src->ylabels;
    c->grid = src->grid;
    c->axes = src->axes;
    c->centerAx = src->centerAx;
    c->colors = src->colors;
    c->polargrid = src->polargrid;
    c->colorscale = src->colorscale;
    c->ternary = src->ternary;
    c->legend = src->legend;
    c->absolutey = src->absolutey;
    c->negativey = src->negativey;
    c->linearizey = src->linearizey;
    c->pointsymbols = src->pointsymbols;
    c->filledpoly = src->filledpoly;
    c->frame = src->frame;
    c->blue = src->blue;
    c->nohorizaxis = src->nohorizaxis;
    c->doublescale = src->doublescale;
    c->flipaxes = src->flipaxes;
    c->svg = src->svg;
    c->pdf = src->pdf;
    c->logx = src->logx;
    c->logy = src->logy;
    c->framecol = 0xFFADD8E6;
    dst = std::move(c);
}

// The list must not be the graph's own grobjects, since appending to it during the loop would
// invalidate the iteration.
void appendobjects(grcontext* grc, const std::vector<grobjectP>& objects) {
    for (const auto& o : objects) {
        grobjectP c = copyobject(*o);
        c->pin = o->pin;
        grc->grobjects.push_back(std::move(c));
    }
}

// The object must not be null: copygraph, for one, dereferences every entry.
void addobject(grcontext* grc, grobjectP obj) { grc->grobjects.push_back(std::move(obj)); }

grobject& newgrobject(grcontext* grc, otype kind, int layer, TAlphaColor colour) {
    grobject& o = newgrobject(grc);
    o.otyp = kind;
    o.tag = layer;
    o.Color = colour;
    return o;
}

// The reference stays good while more objects are added, because the list holds pointers and its
// growth does not move the objects themselves.
grobject& newgrobject(grcontext* grc) {
    if (grc->spare.empty()) {
        grc->grobjects.push_back(std::make_unique<grobject>());
        return *grc->grobjects.back();
    }
    // The storage a few objects on is asked for early, for writing.
    const size_t n = grc->spare.size();
    // With n = 10 this call takes entry 9 and prefetches entry 5, which is taken four calls later.
    // The test also keeps the unsigned index from wrapping below zero.
    if (n > sparesahead) {
        const char* next = reinterpret_cast<const char*>(grc->spare[n - 1 - sparesahead].get());
        // One request per 64 bytes, a common cache line size, covers the whole object.
        for (size_t b = 0; b < sizeof(grobject); b += 64)
            __builtin_prefetch(next + b, 1);
    }
    grc->grobjects.push_back(std::move(grc->spare.back()));
    grc->spare.pop_back();
    grobject& o = *grc->grobjects.back();
    // Every field back to the value of a new object; what holds memory is released.
    o.x1 = o.y1 = o.z1 = 0;
    o.x2 = o.y2 = o.z2 = 0;
    o.x1r = o.x2r = o.y1r = o.y2r = o.z1r = o.z2r = 0;
    o.r = 0;
    o.a1 = o.a2 = 0;
    o.fillValue = 0;
    o.width = 0;
    o.Color = o.fillColor = 0;
    o.style = TStrokeDash::Solid;
    // A reused object still holds its old values, so each field of grobject must be reset in this
    // function. Testing first avoids needless assignments for the many objects without text.
    if (!o.text.isNull())
        o.text = QString();
    o.tag = 0;
    o.pin = 0;
    o.otyp = otype::Line;
    if (!o.bitmap.isNull())
        o.bitmap = QImage();
    o.symbol = 0;
    o.visible = o.colormapped = o.transparent = o.nostroke = o.force_nofill = false;
    // Swapping with an empty temporary frees the memory, whereas clear() would keep the capacity.
    if (o.pointlistx.capacity() > 0)
        std::vector<double>().swap(o.pointlistx);
    if (o.pointlisty.capacity() > 0)
        std::vector<double>().swap(o.pointlisty);
    if (o.matrix.capacity() > 0)
        TarrayDD().swap(o.matrix);
    return o;
}
