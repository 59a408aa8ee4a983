// Graph model and life cycle.
#include <gtest/gtest.h>

#include <QObject>

#include "graphtestutil.h"

namespace {

TEST(GraphModel, CreateGraphSetsTheDefaults) {
    QImage bitmap(300, 300, QImage::Format_ARGB32_Premultiplied);
    // The arguments after the bitmap may be null: a graph can be made without an owner for its
    // windows.
    grcontextP grc = creategraph(&bitmap, nullptr, nullptr);
    grcontext* g = grc;
    EXPECT_EQ(g->bitmap, &bitmap);
    EXPECT_TRUE(g->grobjects.empty());
    EXPECT_EQ(g->ellipselevel, 95);
    EXPECT_EQ(g->symbolsize, 1.5);
    EXPECT_EQ(g->xscalestart, 0);
    EXPECT_EQ(g->xscaleend, 1);
    EXPECT_EQ(g->yscaleend, 1);
    EXPECT_EQ(g->vertfontrotation, 90);
    EXPECT_EQ(g->mintick, 11);
    EXPECT_EQ(g->mintick2, 11);
    EXPECT_EQ(g->penwidth, 1);
    EXPECT_EQ(g->fontsize, 11.0f);
    EXPECT_TRUE(g->axes && g->colors && g->frame);
    EXPECT_FALSE(g->grid || g->legend || g->blue || g->svg || g->pdf || g->logx || g->logy);
    EXPECT_EQ(g->font, "Segoe UI");
    // Colours carry alpha in the top byte, so this is an opaque light blue.
    EXPECT_EQ(g->framecol, 0xFFADD8E6u);
    EXPECT_TRUE(g->thumbnail.isNull());
    // A label list is absent until someone assigns one, so code that reads it has to allow for
    // null.
    EXPECT_EQ(g->xlabelstringlist, nullptr);
    freegraph(grc);
}

TEST(GraphModel, ClearGraphKeepsSettingsAndEmptiesLists) {
    Tgraphfixture f;
    grcontext* g = f.grc;
    adddot(g, 0, 0xFFFF0000, 1, 2);
    addcross(g, 1, 0xFF00FF00, 3, 4);
    g->xlabelstringlist = std::make_unique<QStringList>(QStringList{"a", "b"});
    g->legendstringlist = std::make_unique<QStringList>(QStringList{"c"});
    g->legendcolors = {0, 0xFF0000FF};
    g->xscalestart = -3;
    g->xlabeltext = "Length";
    g->grid = true;
    cleargraph(g);
    EXPECT_TRUE(g->grobjects.empty());
    // Lists that were assigned stay allocated and lose only their entries. Callers may therefore
    // meet an empty list as well as a null one.
    ASSERT_NE(g->xlabelstringlist, nullptr);
    EXPECT_TRUE(g->xlabelstringlist->isEmpty());
    ASSERT_NE(g->legendstringlist, nullptr);
    EXPECT_TRUE(g->legendstringlist->isEmpty());
    EXPECT_EQ(g->ylabelstringlist, nullptr); // never assigned: stays absent
    EXPECT_TRUE(g->legendcolors.empty());
    // The axis range, the axis text and the grid are settings, not content, and outlive the
    // clearing.
    EXPECT_EQ(g->xscalestart, -3);
    EXPECT_EQ(g->xlabeltext, "Length");
    EXPECT_TRUE(g->grid);
}

// Every field of an object made by newgrobject from the storage of a cleared one holds what a
// new object holds; the objects are reused in the order they were made, storage left unused by a
// drawing is released by the next clear.
TEST(GraphModel, ReusedObjectsAreNewObjects) {
    Tgraphfixture f;
    grcontext* g = f.grc;
    // Each field gets a value other than its default, so one that is forgotten when an object is
    // reused shows up below.
    for (int k = 0; k < 3; ++k) {
        auto p = std::make_unique<grobject>();
        p->x1 = p->y1 = p->z1 = p->x2 = p->y2 = p->z2 = 1;
        p->x1r = p->x2r = p->y1r = p->y2r = p->z1r = p->z2r = 2;
        p->r = p->a1 = p->a2 = p->fillValue = p->width = 3;
        p->Color = p->fillColor = 0xFF123456;
        p->style = TStrokeDash::DashDot;
        p->text = "label";
        p->tag = 10;
        p->pin = 4;
        p->otyp = otype::Matrix;
        p->bitmap = QImage(4, 4, QImage::Format_ARGB32);
        p->symbol = 5;
        p->visible = p->colormapped = p->transparent = p->nostroke = p->force_nofill = true;
        p->pointlistx = {1, 2};
        p->pointlisty = {3, 4};
        p->matrix = makematrix(2, 2, 7);
        addobject(g, std::move(p));
    }
    // The addresses are noted before the clear. Comparing them later proves that the storage was
    // taken again and not newly allocated.
    std::vector<const grobject*> storage;
    for (const auto& o : g->grobjects)
        storage.push_back(o.get());
    cleargraph(g);
    EXPECT_TRUE(g->grobjects.empty());
    const grobject fresh;
    // Two of the three objects are taken back, which leaves one unused for the check at the end.
    for (size_t k = 0; k < 2; ++k) {
        // newgrobject has already put the object at the end of grobjects and hands out a reference
        // to it, so nothing must be added afterwards.
        const grobject& o = newgrobject(g);
        ASSERT_EQ(g->grobjects.size(), k + 1);
        EXPECT_EQ(&o, storage[k]);
        EXPECT_EQ(&o, g->grobjects.back().get());
        const double coords[] = {o.x1,  o.y1,  o.z1,  o.x2, o.y2, o.z2, o.x1r,       o.x2r,  o.y1r,
                                 o.y2r, o.z1r, o.z2r, o.r,  o.a1, o.a2, o.fillValue, o.width};
        for (const double v : coords)
            EXPECT_EQ(v, 0);
        EXPECT_EQ(o.Color, fresh.Color);
        EXPECT_EQ(o.fillColor, fresh.fillColor);
        EXPECT_EQ(o.style, fresh.style);
        // A reused text must be null as in a new object, which is stricter than being empty.
        EXPECT_TRUE(o.text.isNull());
        EXPECT_EQ(o.tag, fresh.tag);
        EXPECT_EQ(o.pin, fresh.pin);
        EXPECT_EQ(o.otyp, fresh.otyp);
        EXPECT_TRUE(o.bitmap.isNull());
        EXPECT_EQ(o.symbol, fresh.symbol);
        EXPECT_FALSE(o.visible || o.colormapped || o.transparent || o.nostroke || o.force_nofill);
        // Capacities cannot be negative, so a sum of zero means that each vector gave its memory
        // back. A vector that was merely cleared would keep its capacity and fail here.
        EXPECT_EQ(o.pointlistx.capacity() + o.pointlisty.capacity() + o.matrix.capacity(), 0u);
    }
    // The third object was not reused: the next clear releases it and keeps the two just used.
    cleargraph(g);
    EXPECT_EQ(g->spare.size(), 2u);
    // The order also holds in the second round: the first object used is the first handed out
    // again.
    EXPECT_EQ(&newgrobject(g), storage[0]);
}

TEST(GraphModel, FreeGraphReleasesThePreferencesWindow) {
    QObject owner;
    // A QPointer becomes null when its object is destroyed, which lets the test see the deletion
    // without touching freed memory.
    QPointer<QObject> made;
    setprefformfactory(
        [&made](grcontext*, QObject* o) {
            // The window is a child of the owner handed to creategraph. The owner would delete it
            // at its own end, but freegraph has to do so earlier.
            auto* w = new QObject(o);
            made = w;
            return w;
        },
        nullptr);
    QImage bitmap(300, 300, QImage::Format_ARGB32_Premultiplied);
    grcontextP g = creategraph(&bitmap, nullptr, &owner);
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(g->prefForm.data(), made.data());
    EXPECT_EQ(made->parent(), &owner);
    freegraph(g);
    // freegraph takes the pointer by reference and sets it to null.
    EXPECT_EQ(g, nullptr);
    // No event loop runs here, so the window must be deleted at once. A deletion merely put off
    // with deleteLater would still be pending.
    EXPECT_TRUE(made.isNull());
    // The factory holds a reference to the local variable made and is not tied to a graph. It has
    // to be removed before this test ends, or a later creategraph would call it with a dead
    // reference.
    setprefformfactory(nullptr, nullptr);
    // Without a factory a graph has no preferences window, and freeing it is fine.
    grcontextP h = creategraph(&bitmap, nullptr, &owner);
    EXPECT_TRUE(h->prefForm.isNull());
    freegraph(h);
    EXPECT_EQ(h, nullptr);
}

TEST(GraphModel, CopyGraphCarriesExactlyTheListedFields) {
    Tgraphfixture f;
    grcontext* g = f.grc;
    f.range(0, 1, 0, 1);
    // The source gets values that differ from the defaults, so for each field checked below the
    // copy shows whether it was carried over or left at its default.
    g->name = "scores";
    g->framecol = 0xFF112233;
    g->blue = true;
    g->xscalestart = -1;
    g->xscaleend = 7;
    g->colorscalemin = 2;
    g->colorscalemax = 9;
    g->doublescalefact = 3;
    g->legendcolors = {0, 1};
    g->title = "T";
    g->font = "Arial";
    g->xlabelstringlist = std::make_unique<QStringList>(QStringList{"a"});
    auto p = std::make_unique<grobject>();
    p->otyp = otype::Polygon;
    p->transparent = true;
    p->nostroke = true;
    p->force_nofill = true;
    p->pin = 4;
    p->fillValue = 2.5;
    p->z2r = 8;
    p->text = "poly";
    p->pointlistx = {0, 1, 2};
    p->pointlisty = {0, 1, 0};
    p->matrix = makematrix(2, 2, 7);
    addobject(g, std::move(p));
    // Drawing has to come before the copy, as the copy takes over the thumbnail that exists at
    // that moment.
    drawgraph(g); // makes the thumbnail
    grcontextP c;
    // The target starts as null; copygraph makes the new graph and the caller frees it.
    copygraph(g, c);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->name, "scores");
    // The frame colour is not carried: the copy has the default and not 0xFF112233. The colour
    // scale, the legend colours and the label lists are left out in the same way.
    EXPECT_EQ(c->framecol, 0xFFADD8E6u);
    EXPECT_TRUE(c->blue);
    EXPECT_EQ(c->xscalestart, -1);
    EXPECT_EQ(c->xscaleend, 7);
    EXPECT_EQ(c->title, "T");
    EXPECT_EQ(c->font, "Arial");
    EXPECT_EQ(c->colorscalemin, 0);
    EXPECT_EQ(c->colorscalemax, 0);
    EXPECT_EQ(c->doublescalefact, 0);
    EXPECT_EQ(c->scalex, 0);
    EXPECT_EQ(c->width, 0);
    EXPECT_TRUE(c->legendcolors.empty());
    EXPECT_EQ(c->xlabelstringlist, nullptr);
    EXPECT_EQ(c->bitmap, nullptr);
    EXPECT_TRUE(c->prefForm.isNull());
    ASSERT_EQ(c->thumbnail.size(), QSize(80, 80));
    // The size alone would also fit a blank thumbnail, so a pixel in the middle is compared with
    // the source.
    EXPECT_EQ(c->thumbnail.pixel(40, 40), g->thumbnail.pixel(40, 40));
    ASSERT_EQ(c->grobjects.size(), 1u);
    const grobject& o = *c->grobjects[0];
    // The copy owns objects of its own, so clearing or freeing one graph leaves those of the other
    // alone.
    EXPECT_NE(&o, g->grobjects[0].get());
    EXPECT_EQ(o.otyp, otype::Polygon);
    // The three drawing flags and pin fall back to their defaults, while the fill value, the text,
    // the points and the matrix are copied. A polygon without a stroke therefore has one in the
    // copy.
    EXPECT_FALSE(o.transparent);
    EXPECT_FALSE(o.nostroke);
    EXPECT_FALSE(o.force_nofill);
    EXPECT_EQ(o.pin, 0);
    EXPECT_EQ(o.fillValue, 2.5);
    EXPECT_EQ(o.z2r, 8);
    EXPECT_EQ(o.text, "poly");
    EXPECT_EQ(o.pointlistx, (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(o.matrix[2][2], 7);
    freegraph(c);

    // appendobjects carries pin as well, still no transparency.
    Tgraphfixture m;
    // The objects are copied out of the list, and g still owns its own.
    appendobjects(m.grc, g->grobjects);
    ASSERT_EQ(m.grc->grobjects.size(), 1u);
    EXPECT_EQ(m.grc->grobjects[0]->pin, 4);
    EXPECT_FALSE(m.grc->grobjects[0]->transparent);
    // An empty list adds nothing and leaves the existing object in place.
    appendobjects(m.grc, {});
    EXPECT_EQ(m.grc->grobjects.size(), 1u);
}

TEST(GraphModel, ObjectsOutsideTheLayersAreKeptButNotDrawn) {
    Tgraphfixture f;
    f.range(0, 10, 0, 10);
    // Both dots are in the middle of the range, so their layer numbers, 4 and 10, are what keeps
    // them out of the picture. The objects stay in the list.
    adddot(f.grc, 4, 0xFFFF0000, 5, 5);
    adddot(f.grc, 10, 0xFFFF0000, 5, 5);
    const std::string svg = f.svg();
    EXPECT_EQ(f.grc->grobjects.size(), 2u);
    EXPECT_EQ(svg.find("<circle"), std::string::npos);
}

} // namespace
