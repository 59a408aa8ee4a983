// Point series, row labels and label de-cluttering.
#include <gtest/gtest.h>

#include "graphtestutil.h"

namespace {

const double Mseries = MISSING;
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

struct Tpoint {
    otype kind;
    double x, y;
    bool operator==(const Tpoint&) const = default;
};
std::ostream& operator<<(std::ostream& s, const Tpoint& p) {
    return s << static_cast<int>(p.kind) << " (" << p.x << ", " << p.y << ")";
}
std::vector<Tpoint> points(const grcontext* grc) {
    std::vector<Tpoint> r;
    for (const auto& o : grc->grobjects)
        r.push_back({o->otyp, o->x1, o->y1});
    return r;
}

TEST(PointSeries, SymbolNamesAreMatchedExactly) {
    Tgraphfixture f;
    addsymbol(f.grc, 1, "Fill inv. tri", 0xFF00FF00, 1, 2);
    addsymbol(f.grc, 3, "Image 8", 0xFF00FF00, 3, 4);
    for (const char* name : {"dot", "Dot ", "Image 9", "Image 0", ""})
        addsymbol(f.grc, 1, name, 0xFF000000, 5, 6);
    ASSERT_EQ(f.grc->grobjects.size(), 2u);
    EXPECT_EQ(f.grc->grobjects[0]->otyp, otype::Fillinvtri);
    EXPECT_EQ(f.grc->grobjects[0]->tag, 1);
    EXPECT_EQ(f.grc->grobjects[0]->Color, 0xFF00FF00u);
    EXPECT_EQ(f.grc->grobjects[1]->otyp, otype::Image);
    EXPECT_EQ(f.grc->grobjects[1]->symbol, 8);
    EXPECT_EQ(f.grc->grobjects[1]->tag, 3);
}

TEST(PointSeries, RowsNeedBothValuesPresentAndListEntries) {
    Tgraphfixture f;
    const TarrayD x = {0, 1, 2, 3, 4, 5, 6};
    const TarrayD y = {0, 10, 20, Mseries, nan, inf, 60};
    adddots(f.grc, x, y, 0xFF0000FF, false);
    EXPECT_EQ(points(f.grc), (std::vector<Tpoint>{{otype::Dot, 1, 10}, {otype::Dot, 2, 20}, {otype::Dot, 6, 60}}));
    EXPECT_EQ(f.grc->grobjects[0]->tag, 2);
    cleargraph(f.grc);
    // Names from entry i - 1, colours from entry i; rows beyond a short list add nothing.
    addsymbolpoints(f.grc, x, y, 3, {"Square", "Star", "O", "X", "Dash", "Bar"}, {0, 1, 2, 3, 4, 5}, true);
    ASSERT_EQ(f.grc->grobjects.size(), 2u); // row 6 has no colour
    EXPECT_EQ(points(f.grc), (std::vector<Tpoint>{{otype::Square, 10, 1}, {otype::Star, 20, 2}}));
    EXPECT_EQ(f.grc->grobjects[1]->Color, 2u);
    cleargraph(f.grc);
    addlabelsoffset(f.grc, x, y, 0xFF000000, {"a", "b", "c"}, 1, true, false);
    ASSERT_EQ(f.grc->grobjects.size(), 2u); // rows 1 and 2 take "b" and "c"; row 6 would need a seventh
    EXPECT_EQ(f.grc->grobjects[0]->text, "b");
    EXPECT_EQ(f.grc->grobjects[1]->text, "c");
    EXPECT_EQ(f.grc->grobjects[0]->otyp, otype::Txt);
    EXPECT_EQ(f.grc->grobjects[0]->tag, 2);
    cleargraph(f.grc);
    addlabels(f.grc, x, {0, 1}, 0xFF000000, {"a", "b"}, true, false); // y shorter than x
    EXPECT_EQ(f.grc->grobjects.size(), 1u);
}

TEST(PointSeries, IndexRoutines) {
    Tgraphfixture f;
    addindexline(f.grc, {0, 1, 2, Mseries, 4}, 1, 0xFF000000, TStrokeDash::Dash, false);
    ASSERT_EQ(f.grc->grobjects.size(), 2u);
    const grobject &a = *f.grc->grobjects[0], &b = *f.grc->grobjects[1];
    EXPECT_EQ((std::array<double, 4>{a.x1, a.y1, a.x2, a.y2}), (std::array<double, 4>{1, 1, 2, 2}));
    EXPECT_EQ((std::array<double, 4>{b.x1, b.y1, b.x2, b.y2}), (std::array<double, 4>{2, 2, 4, 4}));
    EXPECT_EQ(a.tag, 1);
    EXPECT_EQ(a.width, -1);
    EXPECT_EQ(a.style, TStrokeDash::Dash);
    cleargraph(f.grc);
    addindexline(f.grc, {0, Mseries, 5, nan}, 1, 0xFF000000, TStrokeDash::Solid, false);
    EXPECT_TRUE(f.grc->grobjects.empty()); // one present value: no line
    addindexdots(f.grc, {0, 7, Mseries, 9}, 0, 0xFF000000, true);
    EXPECT_EQ(points(f.grc), (std::vector<Tpoint>{{otype::Dot, 7, 0}, {otype::Dot, 9, 2}}));
    cleargraph(f.grc);
    addindexsymbols(f.grc, {0, 7, 8}, {"Plus"}, 5, 0xFF000000, false);
    EXPECT_EQ(points(f.grc), (std::vector<Tpoint>{{otype::Cross, 5, 7}}));
}

TEST(PointSeries, PolylinesAndSilhouettes) {
    Tgraphfixture f;
    addpolyline(f.grc, {0, 1, 2, 3}, {0, 5, Mseries, 7}, 3, 0xFFFF0000, TStrokeDash::Dot, true);
    addpolyline(f.grc, {0}, {0}, 1, 0xFFFF0000, TStrokeDash::Solid, false); // empty, still added
    ASSERT_EQ(f.grc->grobjects.size(), 2u);
    EXPECT_EQ(f.grc->grobjects[0]->pointlistx, (std::vector<double>{5, 7}));
    EXPECT_EQ(f.grc->grobjects[0]->pointlisty, (std::vector<double>{1, 3}));
    EXPECT_TRUE(f.grc->grobjects[1]->pointlistx.empty());
    cleargraph(f.grc);
    addsilhouette(f.grc, {0, 1, 2, 3}, {0, 2, 3, 1}, 1, 0xFF00FF00, false);
    addsilhouette(f.grc, {0, 1, 2, 3}, {0, 2, 3, 1}, 1, 0xFF00FF00, true);
    addsilhouette(f.grc, {0, 1}, {0, Mseries}, 1, 0xFF00FF00, false); // no pair: nothing
    addindexsilhouette(f.grc, {0, 4, Mseries, 6}, 2, 0xFF00FF00, false);
    ASSERT_EQ(f.grc->grobjects.size(), 3u);
    const grobject& s = *f.grc->grobjects[0];
    EXPECT_EQ(s.pointlistx, (std::vector<double>{1, 2, 3, 3, 1}));
    EXPECT_EQ(s.pointlisty, (std::vector<double>{2, 3, 1, 0, 0}));
    EXPECT_TRUE(s.transparent && s.nostroke && !s.colormapped && !s.force_nofill);
    EXPECT_EQ(s.fillColor, 0xFF00FF00u);
    const grobject& t = *f.grc->grobjects[1];
    EXPECT_EQ(t.pointlistx, (std::vector<double>{2, 3, 1, 0, 0}));
    EXPECT_EQ(t.pointlisty, (std::vector<double>{1, 2, 3, 3, 1}));
    const grobject& u = *f.grc->grobjects[2];
    EXPECT_EQ(u.pointlistx, (std::vector<double>{1, 3, 3, 1}));
    EXPECT_EQ(u.pointlisty, (std::vector<double>{4, 6, 0, 0}));
}

// 600 x 400, one data unit per pixel: data (x, y) is pixel (60 + x, 330 - y). Text 6 pixels per
// character, 13 high.
// Places every label at its first box (4 pixels right of and above its anchor), as a pass starts.
struct Tnodeclutterpass {
    template <typename F> explicit Tnodeclutterpass(F& f) {
        for (auto& o : f.grc->grobjects) {
            double x = o->x1r, y = o->y1r;
            topixel(f.grc, x, y);
            x = std::trunc(x) + 4;
            y = std::trunc(y) - 4;
            o->x1 = (x - 60) / f.grc->scalex + f.grc->xscalestart;
            o->y1 = (f.grc->height + 70 - y) / f.grc->scaley + f.grc->yscalestart;
        }
    }
};

struct Tlabelfixture : Tgraphfixture {
    Tlabelfixture() : Tgraphfixture(600, 400) { range(0, 480, 0, 260); }
    // The pixel of a label's top-left corner after a pass.
    QPoint corner(int index) {
        const grobject& o = *grc->grobjects[static_cast<size_t>(index)];
        double x = grc->logx ? safelog10(o.x1) : o.x1, y = grc->logy ? safelog10(o.y1) : o.y1;
        topixel(grc, x, y);
        return QPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    }
};

TEST(Declutter, TwoLabelsAtOnePixel) {
    Tlabelfixture f;
    addtext(f.grc, 2, 0xFF000000, "first", true, 100, 100); // anchor pixel (160, 230), width 30
    addtext(f.grc, 2, 0xFF000000, "second", true, 100, 100);
    drawgraph(f.grc);
    EXPECT_EQ(f.corner(0), QPoint(160 - 30 - 4, 230 - 6)); // left of the anchor, centred on it
    EXPECT_EQ(f.corner(1), QPoint(164, 226));              // its first box
    // Every pass starts from the anchors: a second pass gives the same.
    drawgraph(f.grc);
    EXPECT_EQ(f.corner(0), QPoint(126, 224));
    EXPECT_EQ(f.grc->grobjects[0]->x1r, 100);
}

TEST(Declutter, LimitsOfTheCandidates) {
    Tlabelfixture f;
    addtext(f.grc, 2, 0xFF000000, "top", true, 100, 258); // anchor 2 pixels below the top edge
    addtext(f.grc, 2, 0xFF000000, "out", true, 500, 100); // outside the range
    addtext(f.grc, 2, 0xFF000000, "hidden", false, 100, 100);
    drawgraph(f.grc);
    EXPECT_EQ(f.corner(0), QPoint(164, 70));
    EXPECT_EQ(f.grc->grobjects[1]->x1, 500);
    EXPECT_EQ(f.grc->grobjects[2]->x1, 100);
    // 201 labels in range are left where they are.
    Tlabelfixture g;
    for (int i = 0; i < 201; ++i)
        addtext(g.grc, 2, 0xFF000000, "x", true, 100, 100);
    drawgraph(g.grc);
    for (const auto& o : g.grc->grobjects)
        ASSERT_EQ(o->x1, 100);
    // 200 are moved.
    g.grc->grobjects.pop_back();
    drawgraph(g.grc);
    EXPECT_NE(g.grc->grobjects[199]->x1, 100);
}

TEST(Declutter, LogAxesKeepLabelsBesideTheirAnchors) {
    Tlabelfixture f;
    f.range(0, 4, 0, 4);
    f.grc->logx = true;
    f.grc->logy = true;
    addtext(f.grc, 2, 0xFF000000, "a", true, 100, 10); // log 2, 1: pixel (300, 265)
    addtext(f.grc, 2, 0xFF000000, "b", true, 100, 10);
    drawgraph(f.grc);
    EXPECT_EQ(f.corner(0), QPoint(300 - 6 - 4, 265 - 6));
    EXPECT_EQ(f.corner(1), QPoint(304, 261));
}

TEST(Declutter, CrowdedLabelsAreMovedApart) {
    Tlabelfixture f;
    // Twenty pairs of labels at one anchor each, the pairs far apart.
    for (int i = 0; i < 40; ++i)
        addtext(f.grc, 2, 0xFF000000, QString("l%1").arg(i % 2), true, 40 + 100 * (i / 2 % 4), 40 + 50 * (i / 8));
    // Pairs of boxes overlapping as the de-cluttering counts them (rows within half a text height).
    auto overlaps = [&f] {
        int n = 0;
        const auto& g = f.grc->grobjects;
        for (size_t i = 0; i < g.size(); ++i)
            for (size_t j = i + 1; j < g.size(); ++j) {
                const QPoint a = f.corner(static_cast<int>(i)), b = f.corner(static_cast<int>(j));
                const int wa = 6 * static_cast<int>(g[i]->text.size()), wb = 6 * static_cast<int>(g[j]->text.size());
                if (std::abs(a.y() - b.y()) <= 6 && b.x() <= a.x() + wa - 1 && a.x() <= b.x() + wb - 1)
                    ++n;
            }
        return n;
    };
    Tnodeclutterpass still(f);
    const int before = overlaps();
    drawgraph(f.grc);
    const int after = overlaps();
    EXPECT_EQ(before, 20);
    EXPECT_EQ(after, 0);
}

} // namespace
