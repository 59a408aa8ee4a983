// The graphs of the unitary associations window and of a contradiction's details, read back from
// their objects.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <QImage>

#include "analyses/stratigraphy/uagraphs.h"
#include "graphics/graphmodel.h"
#include "tests/analyses/stratigraphy/uadata.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// A graph on its own bitmap, as the window's pane holds it.
struct Tuagraph {
    // The bitmap must stay declared before grc: members are initialised in that order, and
    // creategraph receives the bitmap's address.
    QImage bitmap{472, 392, QImage::Format_ARGB32_Premultiplied};
    grcontextP grc = creategraph(&bitmap, nullptr, nullptr);
    // The pointers returned still belong to the graph, so they hold only while its objects exist.
    std::vector<const grobject*> of(otype kind) const {
        std::vector<const grobject*> v;
        for (const grobjectP& o : grc->grobjects)
            if (o->otyp == kind)
                v.push_back(o.get());
        return v;
    }
};

// Eight upper-case digits with the alpha first, so opaque blue reads FF0000FF.
std::string hex(TAlphaColor c) {
    char b[16];
    std::snprintf(b, sizeof b, "%08X", c);
    return b;
}

// The objects of a circle graph of m vertices in their order, as readable lines:
// "label T", "edge r-w COLOUR", "arc r>w COLOUR first/second" (dash styles as numbers); an object
// that does not fit the layout gives "bad". Lines must be in layer 0 with the graph's pen width.
std::vector<std::string> circleobjects(const grcontext* grc, int m) {
    // Inverts the layout: vertex r sits on the unit circle at angle 2 pi (r - 1) / m, starting at
    // (1, 0) and going anticlockwise. With m = 4, the point (0, 1) is vertex 2. A point that is no
    // vertex gives 0.
    const auto vertex = [m](double x, double y) {
        for (int r = 1; r <= m; ++r) {
            const double t = std::numbers::pi * (2.0 * r - 2) / m;
            // The sines and cosines are rounded, for instance cos(pi / 2) is not exactly 0, so the
            // comparison needs a tolerance.
            if (std::abs(x - std::cos(t)) < 1e-12 && std::abs(y - std::sin(t)) < 1e-12)
                return r;
        }
        return 0;
    };
    std::vector<std::string> v;
    const auto& objs = grc->grobjects;
    for (size_t i = 0; i < objs.size(); ++i) {
        const grobject& o = *objs[i];
        if (o.otyp == otype::Txt) {
            v.push_back("label " + o.text.toStdString());
            continue;
        }
        if (o.otyp != otype::Line || o.tag != 0 || o.width != -1) {
            v.push_back("bad");
            continue;
        }
        const int r = vertex(o.x1, o.y1), w = vertex(o.x2, o.y2);
        // Two vertices as end points mean an undirected edge in one piece. The first half of an
        // arc cannot be taken for one, because the middle of a chord lies inside the circle.
        if (r && w) {
            // An edge is expected to be solid; the suffix makes one with another style fail the
            // comparison of strings.
            v.push_back("edge " + std::to_string(r) + "-" + std::to_string(w) + " " + hex(o.Color) +
                        (o.style == TStrokeDash::Solid ? "" : " styled"));
            continue;
        }
        // An arc takes two consecutive lines, so the next object is looked at as its second half;
        // at the end of the list there is none.
        const grobject* h = i + 1 < objs.size() ? objs[i + 1].get() : nullptr;
        const int w2 = h ? vertex(h->x2, h->y2) : 0;
        // The second half must start exactly where the first one ends, end on a vertex and have
        // the same colour. The joint must also be the midpoint between the two vertices, here
        // within rounding.
        if (!r || !h || h->otyp != otype::Line || h->x1 != o.x2 || h->y1 != o.y2 || !w2 || h->Color != o.Color ||
            std::abs(o.x2 - (o.x1 + h->x2) / 2) > 1e-12 || std::abs(o.y2 - (o.y1 + h->y2) / 2) > 1e-12) {
            v.push_back("bad");
            continue;
        }
        v.push_back("arc " + std::to_string(r) + ">" + std::to_string(w2) + " " + hex(o.Color) + " " +
                    std::to_string(int(o.style)) + "/" + std::to_string(int(h->style)));
        // Steps over the second half, which would otherwise be read again by itself and, as it
        // starts at no vertex, be reported as "bad".
        ++i;
    }
    return v;
}

std::vector<std::string> labels(int m) {
    std::vector<std::string> v;
    for (int r = 1; r <= m; ++r)
        v.push_back("label " + std::to_string(r));
    return v;
}

// The labels of all vertices come before the first line, whatever the options, so the expected
// lists name only what follows them.
std::vector<std::string> withlabels(int m, std::vector<std::string> rest) {
    std::vector<std::string> v = labels(m);
    v.insert(v.end(), rest.begin(), rest.end());
    return v;
}

// Compared exactly, as the limits are set and not computed from the data. They leave a margin
// around the unit circle for the labels, which stand slightly outside it.
void expectcirclerange(const grcontext* grc) {
    EXPECT_EQ(grc->xscalestart, -1.2);
    EXPECT_EQ(grc->xscaleend, 1.2);
    EXPECT_EQ(grc->yscalestart, -1.2);
    EXPECT_EQ(grc->yscaleend, 1.2);
}

// Four cliques: 1 hard below 2, 2 below 3 without contradiction, 3 below 4 and 4 below 2
// contradicted, so that 2, 3 and 4 form a cycle.
TuaState fourcliques() {
    TuaState st;
    st.BGE.assign(4, newlevel(0, 0, 0));
    // Cliques count from 1, so the matrix has a fifth row and column and index 0 stays unused,
    // whereas BGE holds just the four cliques.
    st.BGF.assign(5, TarrayI(5, 0));
    // Stores a relation in both directions. Only the positive entry [r][w] yields an arc r>w; the
    // negative one at [w][r] draws nothing, so each pair gives one arc.
    const auto set = [&](int r, int w, int v, int back) {
        st.BGF[r][w] = v;
        st.BGF[w][r] = back;
    };
    set(1, 2, uamaxint, -uamaxint);
    set(2, 3, 2147483646, -2147483646);
    set(3, 4, 5, -3);
    set(4, 2, 7, -2);
    return st;
}

} // namespace

TEST(UaGraphs, OneCliqueGivesOneLabelAndNoArc) {
    TuaState st;
    st.BGE.assign(1, newlevel(0, 0, 0));
    st.BGF.assign(2, TarrayI(2, 0));
    ASSERT_TRUE(uacliqgraphready(st));
    Tuagraph g;
    uagraphcliq(g.grc, true, st, {});
    ASSERT_EQ(g.grc->grobjects.size(), 1u);
    const grobject& o = *g.grc->grobjects[0];
    EXPECT_EQ(o.otyp, otype::Txt);
    EXPECT_EQ(o.text, "1");
    // Vertex 1 is at (1, 0); its label stands 0.05 further out and 0.03 higher.
    EXPECT_NEAR(o.x1, 1.05, 1e-15);
    EXPECT_NEAR(o.y1, 0.03, 1e-15);
    EXPECT_EQ(o.tag, 1);
    EXPECT_EQ(o.Color, 0xFF000000u);
    EXPECT_TRUE(o.visible); // movable: takes part in the label de-cluttering
    EXPECT_FALSE(g.grc->axes);
    expectcirclerange(g.grc);
}

TEST(UaGraphs, CliqueGraphOptions) {
    const TuaState st = fourcliques();
    struct Tcase {
        const char* name;
        Tuacliqgraphoptions options;
        std::vector<std::string> arcs;
    };
    const std::string dashsolid = " 1/0";
    // The last option limits the graph to one clique, 0 meaning no limit. For clique 3 the arcs
    // 2>3 and 3>4 remain and 4>2 goes, though it belongs to the same cycle. Each remaining arc
    // appears twice, first in the colour of its kind and then in green for the cycle. Clique 1 is
    // in no cycle, so its arc stays black only.
    const std::vector<Tcase> cases = {
        {"defaults",
         {},
         {"arc 1>2 FF000000" + dashsolid, "arc 2>3 FF0000FF" + dashsolid, "arc 3>4 FFFF0000" + dashsolid,
          "arc 4>2 FFFF0000" + dashsolid}},
        {"all boxes off", {false, false, false, false, 0}, {}},
        {"cycles only",
         {false, false, false, true, 0},
         {"arc 2>3 FF008000" + dashsolid, "arc 3>4 FF008000" + dashsolid, "arc 4>2 FF008000" + dashsolid}},
        {"all boxes, clique 3",
         {true, true, true, true, 3},
         {"arc 2>3 FF0000FF" + dashsolid, "arc 2>3 FF008000" + dashsolid, "arc 3>4 FFFF0000" + dashsolid,
          "arc 3>4 FF008000" + dashsolid}},
        {"clique 1", {true, true, true, true, 1}, {"arc 1>2 FF000000" + dashsolid}},
    };
    for (const Tcase& c : cases) {
        Tuagraph g;
        uagraphcliq(g.grc, true, st, c.options);
        EXPECT_THAT(circleobjects(g.grc, 4), ElementsAreArray(withlabels(4, c.arcs))) << c.name;
        expectcirclerange(g.grc);
    }
}

TEST(UaGraphs, ClearedGraphKeepsItsSettings) {
    const TuaState st = fourcliques();
    Tuagraph g;
    uagraphcliq(g.grc, true, st, {});
    g.grc->axes = true; // the user's choice in the graph's preferences
    g.grc->xscaleend = 5;
    // Clearing removes the objects but not the settings. The next call passes false, which leaves
    // the user's axes alone, yet the range of 5 set above goes back to the fixed one.
    cleargraph(g.grc);
    uagraphcliq(g.grc, false, st, {});
    EXPECT_TRUE(g.grc->axes);
    expectcirclerange(g.grc);
    // Four labels and four arcs; the two lines of an arc are read as one entry.
    EXPECT_EQ(circleobjects(g.grc, 4).size(), 8u);
}

TEST(UaGraphs, ReproducibilityGraph) {
    TuaState st;
    st.computed = true;
    st.Bp.assign(4, TarrayI(4, 0));
    st.Bp[1][2] = 11; // seen superposed and a suggested merge
    st.Bp[2][1] = -11;
    st.Bp[2][3] = 1;
    st.Bp[3][1] = 10; // a merge only
    ASSERT_TRUE(uareprographready(st));
    struct Tcase {
        Tuareprographoptions options;
        std::vector<std::string> objects;
    };
    // An entry of 11 holds both a superposition and a merge, so with both options on 1-2 gets an
    // arc followed by a red edge. The 1 gives an arc only and the 10 an edge only. The -11 draws
    // nothing. Objects follow the matrix row by row, which is why the last edge reads 3-1.
    const std::vector<Tcase> cases = {
        {{}, {"arc 1>2 FF0000FF 2/1", "arc 2>3 FF0000FF 2/1"}},
        {{true, true}, {"arc 1>2 FF0000FF 2/1", "edge 1-2 FFFF0000", "arc 2>3 FF0000FF 2/1", "edge 3-1 FFFF0000"}},
        {{false, true}, {"edge 1-2 FFFF0000", "edge 3-1 FFFF0000"}},
        {{false, false}, {}},
    };
    for (const Tcase& c : cases) {
        Tuagraph g;
        uagraphrepro(g.grc, true, st, c.options);
        EXPECT_THAT(circleobjects(g.grc, 3), ElementsAreArray(withlabels(3, c.objects)));
        expectcirclerange(g.grc);
    }
}

TEST(UaGraphs, BiostratigraphicGraph) {
    // Taxa 1 and 3 co-occur; 1 lies below 2 and 2 below 3 (an S3 cycle through 2); 4 and 5 lie
    // below each other (a Cn cycle).
    TuaState st;
    st.computed = true;
    st.numspecies = 5;
    st.BGD.assign(6, TarrayI(6, 0));
    // Co-occurrence is -1 in both directions, while a positive entry [r][w] says that r lies below
    // w.
    st.BGD[1][3] = st.BGD[3][1] = -1;
    st.BGD[1][2] = 1;
    st.BGD[2][3] = 2;
    st.BGD[4][5] = 1;
    st.BGD[5][4] = 3;
    ASSERT_TRUE(uabiographready(st));
    const std::vector<std::string> names = {"a", "b", "c", "d", "e"};
    struct Tcase {
        const char* name;
        Tuabiographoptions options;
        std::vector<std::string> objects;
    };
    // A co-occurring pair is drawn once, from its higher number: 3-1. Its S3 cycle adds the two
    // arcs through taxon 2. In the last case the limit to taxon 2 drops the whole S3 cycle,
    // because it is drawn with the pair 3-1, which does not include 2; only the superpositions
    // touching 2 are left.
    const std::vector<Tcase> cases = {
        {"defaults", {}, {"edge 3-1 FF0000FF"}},
        {"superpositions and cycles",
         {false, false, true, true, false, 0},
         {"arc 1>2 FFFF0000 2/1", "arc 2>3 FFFF0000 2/1", "arc 4>5 FFFF0000 2/1", "arc 4>5 FF008000 2/1",
          "arc 5>4 FFFF0000 2/1", "arc 5>4 FF008000 2/1"}},
        {"S3 cycles",
         {false, false, false, false, true, 0},
         {"edge 3-1 FF800080", "arc 2>3 FF800080 2/1", "arc 1>2 FF800080 2/1"}},
        {"everything at taxon 2", {false, true, true, true, true, 2}, {"arc 1>2 FFFF0000 2/1", "arc 2>3 FFFF0000 2/1"}},
    };
    for (const Tcase& c : cases) {
        Tuagraph g;
        uagraphbio(g.grc, true, st, names, c.options);
        EXPECT_THAT(circleobjects(g.grc, 5), ElementsAreArray(withlabels(5, c.objects))) << c.name;
    }
    Tuagraph g;
    Tuabiographoptions named;
    // Names replace the numbers in the labels only, names[0] belonging to taxon 1; the edges stay
    // as with the defaults.
    named.names = true;
    uagraphbio(g.grc, true, st, names, named);
    EXPECT_THAT(circleobjects(g.grc, 5),
                ElementsAre("label a", "label b", "label c", "label d", "label e", "edge 3-1 FF0000FF"));
}

// The graphs of a whole run against the rules read literally: every pair, the closures of each
// vertex on their own and, for S3 cycles, every k.
TEST(UaGraphs, RunGraphsMatchThePairByPairRules) {
    Tuarun run;
    run.ua.compute(uarandom(1, 30, 8, 10, 0.02, false, 0.3));
    // A copy, since an entry of BGD is changed further down.
    TuaState st = run.ua.st;
    ASSERT_TRUE(st.computed);
    const int N = static_cast<int>(st.BGE.size()), n = st.numspecies;
    const auto arc = [](int r, int w, const char* colour, const char* styles) {
        return "arc " + std::to_string(r) + ">" + std::to_string(w) + " " + colour + " " + styles;
    };

    // The expected list is compared in order, so the loops must add entries as the graph draws
    // them: by r, then by w, with the green arc after the one in the colour of its kind.
    std::vector<std::string> cliq = labels(N);
    int cyclic = 0;
    for (int r = 1; r <= N; ++r) {
        // Fresh sets for every r: pred collects the cliques from which r can be reached, succ
        // those reachable from r.
        bitvec pred = newbits(N), succ = newbits(N);
        findpredecessors(r, pred, N, st.BGF);
        findsuccessors(r, succ, N, st.BGF);
        for (int w = 1; w <= N; ++w) {
            const int v = st.BGF[r][w];
            if (w == r)
                continue;
            if (v == uamaxint)
                cliq.push_back(arc(r, w, "FF000000", "1/0"));
            if (v == 2147483646)
                cliq.push_back(arc(r, w, "FF0000FF", "1/0"));
            if (v >= 1 && v <= 2147483645)
                cliq.push_back(arc(r, w, "FFFF0000", "1/0"));
            // If w is both reachable from r and leads back to it, the arc r>w lies on a cycle.
            if (v > 0 && bittest(pred, w) && bittest(succ, w))
                cliq.push_back(arc(r, w, "FF008000", "1/0")), ++cyclic;
        }
    }
    Tuagraph g1;
    uagraphcliq(g1.grc, true, st, {true, true, true, true, 0});
    EXPECT_THAT(circleobjects(g1.grc, N), ElementsAreArray(cliq));

    // A completed run has no cycle of taxa: close one, r below k below w below r.
    bool closed = false;
    for (int r = 1; r <= n && !closed; ++r)
        for (int k = 1; k <= n && !closed; ++k)
            for (int w = 1; w <= n && !closed; ++w)
                if (st.BGD[r][k] > 0 && st.BGD[k][w] > 0 && st.BGD[w][r] == 0) {
                    // Only a 0 entry is overwritten, so no co-occurrence or existing superposition
                    // is lost. The flag then ends all three loops, leaving exactly one entry
                    // changed.
                    st.BGD[w][r] = 1;
                    closed = true;
                }
    ASSERT_TRUE(closed);
    std::vector<std::string> bio = labels(n);
    int s3 = 0, cn = 0;
    for (int r = 1; r <= n; ++r) {
        bitvec lo = newbits(n), hi = newbits(n);
        findpredecessors_rev(r, lo, n, st.BGD);
        findsuccessors_rev(r, hi, n, st.BGD);
        for (int w = 1; w <= n; ++w) {
            if (w == r)
                continue;
            const int v = st.BGD[r][w];
            const std::string edge = "edge " + std::to_string(r) + "-" + std::to_string(w);
            // The -1 stands at [r][w] and at [w][r]; asking for w < r takes the pair once.
            if (w < r && v == -1)
                bio.push_back(edge + " FF0000FF");
            if (v > 0)
                bio.push_back(arc(r, w, "FFFF0000", "2/1"));
            if (v > 0 && bittest(lo, w) && bittest(hi, w))
                bio.push_back(arc(r, w, "FF008000", "2/1")), ++cn;
            if (w < r && v == -1)
                for (int k = 1; k <= n; ++k) {
                    // Every k between the two taxa gives a triangle of its own, with the edge r-w
                    // repeated. This branch has r below k below w.
                    if (st.BGD[r][k] > 0 && st.BGD[k][w] > 0) {
                        bio.insert(bio.end(),
                                   {edge + " FF800080", arc(r, k, "FF800080", "2/1"), arc(k, w, "FF800080", "2/1")});
                        ++s3;
                    }
                    // The opposite direction, w below k below r. In the small example above, r =
                    // 3, w = 1 and k = 2 come through here and give edge 3-1, then arcs 2>3 and
                    // 1>2.
                    if (st.BGD[k][r] > 0 && st.BGD[w][k] > 0) {
                        bio.insert(bio.end(),
                                   {edge + " FF800080", arc(k, r, "FF800080", "2/1"), arc(w, k, "FF800080", "2/1")});
                        ++s3;
                    }
                }
        }
    }
    Tuagraph g3;
    uagraphbio(g3.grc, true, st, {}, {false, true, true, true, true, 0});
    EXPECT_THAT(circleobjects(g3.grc, n), ElementsAreArray(bio));
    // The data hold every kind of object, so the comparison covers them all.
    EXPECT_GT(cyclic, 0);
    // Without such counts the lists could agree while holding no cycle at all. The arc closed
    // above guarantees that there is one among the taxa.
    EXPECT_GT(cn, 0);
    EXPECT_GT(s3, 0);
}

TEST(UaGraphs, CumulativePlot) {
    // Makes a state that holds nothing but the unitary associations, each given as its list of
    // taxon numbers, the lowest association first.
    const auto uas = [](std::vector<std::vector<int>> sets) {
        TuaState st;
        for (const auto& s : sets) {
            levelT l = newlevel(0, 0, 0);
            for (int t : s)
                includebigset(l.taxa, t);
            st.BGI.push_back(l);
        }
        return st;
    };
    struct Tcase {
        std::vector<std::vector<int>> uas;
        std::vector<std::pair<double, double>> points;
    };
    // In a single association all three taxa both appear and disappear, hence (3, 3); the gaps
    // between the numbers 2, 5 and 9 do not count.
    const std::vector<Tcase> cases = {
        {{{2, 5, 9}}, {{3, 3}}},
        // FADs 2, +1 (3), +2 (4, 300); LADs 1 (taxon 1), +1 (2), +3 (the last UA).
        {{{1, 2}, {2, 3}, {3, 4, 300}}, {{2, 1}, {3, 2}, {5, 5}}},
    };
    for (const Tcase& c : cases) {
        const TuaState st = uas(c.uas);
        ASSERT_TRUE(uacumulready(st));
        Tuagraph g;
        uacumulplot(g.grc, true, st);
        std::vector<std::pair<double, double>> points;
        for (const grobject* o : g.of(otype::Dot)) {
            points.emplace_back(o->x1, o->y1);
            EXPECT_EQ(o->Color, 0xFF0000FFu);
        }
        EXPECT_EQ(points, c.points);
        // The dots are the only objects; no labels or lines are added.
        EXPECT_EQ(g.grc->grobjects.size(), c.points.size());
        EXPECT_EQ(g.grc->xlabeltext, "Cumulated FADs");
        EXPECT_EQ(g.grc->ylabeltext, "Cumulated LADs");
        EXPECT_TRUE(g.grc->axes);
        // The sums never fall from one association to the next, so the first and last points are
        // the extremes in x. The limits may lie beyond them.
        EXPECT_LE(g.grc->xscalestart, c.points.front().first);
        EXPECT_GE(g.grc->xscaleend, c.points.back().first);
    }
}

TEST(UaGraphs, DrawnOnlyFromWhatExists) {
    TuaState none;
    EXPECT_FALSE(uacliqgraphready(none));
    EXPECT_FALSE(uareprographready(none));
    EXPECT_FALSE(uabiographready(none));
    EXPECT_FALSE(uacumulready(none));
    // A run stopped after its maximal cliques and their relation: only the graph of cliques.
    TuaState cliques = fourcliques();
    EXPECT_TRUE(uacliqgraphready(cliques));
    EXPECT_FALSE(uareprographready(cliques));
    // Cliques of a new run whose relation matrix is still the earlier run's.
    cliques.BGE.push_back(newlevel(0, 0, 0));
    // Five cliques would need rows up to index 5, but the matrix still ends at 4.
    EXPECT_FALSE(uacliqgraphready(cliques));
}

TEST(UaGraphs, ContradictionGraph) {
    const std::vector<std::string> names = {"alpha", "beta", "gamma", "delta", "eps", "zeta", "eta"};
    struct Tline {
        double x1, y1, x2, y2;
        TStrokeDash style;
        // Exact comparison of the coordinates, needed by ElementsAre.
        bool operator==(const Tline&) const = default;
    };
    // Returns nothing because ASSERT_EQ leaves the function with a plain return; the results go
    // into the two lists instead. Coordinates in the texts are cut off after a few characters, not
    // rounded.
    const auto read = [](const Tuagraph& g, std::vector<std::string>& texts, std::vector<Tline>& lines) {
        for (const grobjectP& o : g.grc->grobjects) {
            if (o->otyp == otype::Txt)
                texts.push_back(o->text.toStdString() + "@" + std::to_string(o->x1).substr(0, 5) + "," +
                                std::to_string(o->y1).substr(0, 4) + " L" + std::to_string(o->tag) + " " +
                                hex(o->Color) + (o->visible ? "" : " fixed"));
            else {
                ASSERT_EQ(o->otyp, otype::Line);
                EXPECT_EQ(o->Color, 0xFF0000FFu);
                EXPECT_EQ(o->tag, 0);
                EXPECT_EQ(o->width, -1);
                lines.push_back({o->x1, o->y1, o->x2, o->y2, o->style});
            }
        }
    };
    constexpr auto dash = TStrokeDash::Dash, dot = TStrokeDash::Dot;
    {
        Tuagraph g;
        std::vector<std::string> texts;
        std::vector<Tline> lines;
        // The last two arguments switch on names and reproducibility counts. Taxa of the lower
        // clique stand at the bottom and those of the upper one at the top, a lone taxon in the
        // middle at x = 0.5.
        uagraphcontradiction(g.grc, true, {{3, 6, 4}}, names, false, false);
        read(g, texts, lines);
        EXPECT_THAT(texts, ElementsAre("3@0.500,0.07 L1 FF000000", "6@0.500,1.03 L1 FF000000"));
        // Three sections have 3 below 6: dotted below, dashed above.
        EXPECT_THAT(lines, ElementsAre(Tline{0.5, 0.1, 0.5, 0.5, dot}, Tline{0.5, 0.5, 0.5, 0.9, dash}));
        EXPECT_FALSE(g.grc->axes);
        EXPECT_EQ(g.grc->xscalestart, -0.2);
        EXPECT_EQ(g.grc->yscaleend, 1.2);
    }
    {
        // Two arcs from taxon 1 of clique i; 7 above 1 in two sections.
        Tuagraph g;
        std::vector<std::string> texts;
        std::vector<Tline> lines;
        // The two upper taxa are placed by number, 5 at 0.25 and 7 at 0.75, although the arc to 7
        // comes first; counts and lines keep the order of the arcs. The count stands at the middle
        // of its arc: (0.5 + 0.75) / 2 = 0.625. A negative arc has the dashed half below and the
        // dotted half above.
        uagraphcontradiction(g.grc, true, {{1, 7, -2}, {1, 5, 1}}, names, false, true);
        read(g, texts, lines);
        EXPECT_THAT(texts,
                    ElementsAre("1@0.500,0.07 L1 FF000000", "5@0.250,1.03 L1 FF000000", "7@0.750,0.98 L1 FF000000",
                                "2@0.625,0.50 L2 FFFF0000", "1@0.375,0.50 L2 FFFF0000"));
        EXPECT_THAT(lines, ElementsAre(Tline{0.5, 0.1, 0.625, 0.5, dash}, Tline{0.625, 0.5, 0.75, 0.9, dot},
                                       Tline{0.5, 0.1, 0.375, 0.5, dot}, Tline{0.375, 0.5, 0.25, 0.9, dash}));
    }
    {
        Tuagraph g;
        std::vector<std::string> texts;
        std::vector<Tline> lines;
        // With two taxa in a row, the second label stands 0.05 lower than the first, at the bottom
        // as at the top.
        uagraphcontradiction(g.grc, true, {{1, 7, -2}, {2, 5, 1}}, names, true, false);
        read(g, texts, lines);
        EXPECT_THAT(texts, ElementsAre("alpha@0.250,0.07 L1 FF000000", "beta@0.750,0.02 L1 FF000000",
                                       "eps@0.250,1.03 L1 FF000000", "eta@0.750,0.98 L1 FF000000"));
    }
}
