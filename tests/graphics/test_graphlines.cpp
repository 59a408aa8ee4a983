// Lines, error bars, polylines and polygons.
#include <gtest/gtest.h>

#include "graphtestutil.h"

namespace {

// 600 x 400 with one data unit per pixel: data (x, y) is pixel (60 + x, 330 - y), page (60 + x, 70 + y).
struct Tlinefixture : Tgraphfixture {
    Tlinefixture() : Tgraphfixture(600, 400) { range(0, 480, 0, 260); }
};

TEST(Lines, AddlineSkipsMissingEnds) {
    Tlinefixture f;
    addline(f.grc, 0, 0xFF000000, TStrokeDash::Solid, 1, 2, 3, MISSING, -1);
    addline(f.grc, 0, 0xFF000000, TStrokeDash::Solid, NAN, 2, 3, 4, -1);
    EXPECT_TRUE(f.grc->grobjects.empty());
    addline(f.grc, 0, 0xFF000000, TStrokeDash::Solid, -1e9, 2, 3e9, 4, -1);
    EXPECT_EQ(f.grc->grobjects.size(), 1u);
}

TEST(Lines, WidthsDashesAndClipping) {
    Tlinefixture f;
    f.grc->penwidth = 2;
    addline(f.grc, 0, 0xFFFF0000, TStrokeDash::Solid, 40, 80, 140, 80, -1);
    addline(f.grc, 0, 0xFF0000FF, TStrokeDash::Dot, 40, 100, 140, 100, 0.3);
    addline(f.grc, 0, 0xFF000000, TStrokeDash::Solid, -50, 10, -10, 20, 1);   // wholly left: nothing
    addline(f.grc, 0, 0xFF000000, TStrokeDash::Solid, 400, 200, 560, 200, 1); // cut at the right edge
    const auto svg = svgbody(f);
    const std::vector<std::string> expected = {
        "<line x1=\"100\" y1=\"250\" x2=\"200\" y2=\"250\" stroke-width=\"2\" stroke=\"rgb(255,0,0)\"",
        "/>",
        "<line x1=\"100\" y1=\"230\" x2=\"200\" y2=\"230\" stroke-width=\"0.300000011920929\" stroke=\"rgb(0,0,255)\"",
        " stroke-dasharray=\"5,5\"",
        "/>",
        "<line x1=\"460\" y1=\"130\" x2=\"540\" y2=\"130\" stroke-width=\"1\" stroke=\"rgb(0,0,0)\"",
        "/>",
    };
    EXPECT_EQ(svg, expected);
    const auto pdf = pdfbody(f);
    ASSERT_EQ(pdf.size(), 3u);
    EXPECT_EQ(pdf[0], "[] 0 d 2 w 1 0 0 RG 100 150 m 200 150 l S ");
    // The dash ends with its line, so later objects are not dashed in the PDF only.
    EXPECT_EQ(pdf[1], "[5] 0 d 0.300000011920929 w 0 0 1 RG 100 170 m 200 170 l S [] 0 d ");
    EXPECT_EQ(pdf[2], "[] 0 d 1 w 0 0 0 RG 460 270 m 540 270 l S ");
    // On the bitmap the cut line ends at the plot area.
    EXPECT_LT(qRed(f.bitmap.pixel(500, 130)), 128);
    EXPECT_EQ(f.bitmap.pixel(560, 130), 0xFFFFFFFFu);
}

TEST(Lines, LogAxisLine) {
    Tgraphfixture f(600, 400);
    f.range(0, 4, 0, 4);
    f.grc->logx = true;
    addline(f.grc, 0, 0xFF000000, TStrokeDash::Solid, 1, 1, 100, 1, -1);
    EXPECT_EQ(svgbody(f)[0].rfind("<line x1=\"60\" y1=\"265\" x2=\"300\" y2=\"265\"", 0), 0u);
}

TEST(BarLines, NotCutByTheRenderer) {
    Tlinefixture f;
    addhorizbarline(f.grc, 0, 0xFF000000, TStrokeDash::Dash, -20, 100, 50);
    addvertbarline(f.grc, 0, 0xFF00FF00, TStrokeDash::Solid, 10, 300, 50);
    const auto svg = svgbody(f);
    ASSERT_EQ(svg.size(), 2u);
    EXPECT_EQ(svg[0], "<path d=\"M 40 280 L 160 280 M 40 277 L 40 283 M 160 277 L 160 283\" stroke=\"rgb(0,0,0)\" "
                      "fill=\"none\" stroke-width=\"1\"/>");
    EXPECT_EQ(svg[1], "<path d=\"M 110 320 L 110 30 M 107 320 L 113 320 M 107 30 L 113 30\" stroke=\"rgb(0,255,0)\" "
                      "fill=\"none\" stroke-width=\"1\"/>");
    const auto pdf = pdfbody(f);
    EXPECT_EQ(pdf[0], "0 0 0 RG 1 w 40 120 m 160 120 l 40 123 m 40 117 l 160 123 m 160 117 l S ");
    EXPECT_EQ(pdf[1], "0 1 0 RG 1 w 110 80 m 110 370 l 107 80 m 113 80 l 107 370 m 113 370 l S ");
}

grobject& addpoints(grcontext* grc, otype kind, const std::vector<double>& xs, const std::vector<double>& ys) {
    auto o = std::make_unique<grobject>();
    o->otyp = kind;
    o->Color = 0xFF000000;
    o->pointlistx = xs;
    o->pointlisty = ys;
    grobject& r = *o;
    addobject(grc, std::move(o));
    return r;
}

TEST(Polylines, SinglePrecisionPointsAndChunks) {
    Tlinefixture f;
    addpoints(f.grc, otype::Polyline, {40.3, 50}, {100, 100});
    auto svg = svgbody(f);
    ASSERT_EQ(svg.size(), 1u);
    EXPECT_EQ(svg[0], "<path d=\"M 100.300003051758 230 L 110 230\" stroke=\"rgb(0,0,0)\" fill=\"none\" "
                      "stroke-width=\"1\"/>");
    EXPECT_EQ(pdfbody(f), (std::vector<std::string>{"0 0 0 RG 1 w 100.300003051758 170 m ", "110 170 l ", "S "}));

    // One point: "M x y L" and the move and stroke lines.
    cleargraph(f.grc);
    addpoints(f.grc, otype::Polyline, {10}, {10});
    EXPECT_EQ(svgbody(f)[0], "<path d=\"M 70 320 L\" stroke=\"rgb(0,0,0)\" fill=\"none\" stroke-width=\"1\"/>");
    EXPECT_EQ(pdfbody(f), (std::vector<std::string>{"0 0 0 RG 1 w 70 80 m ", "S "}));

    // A point that is not a number (or lies beyond single precision) is left out of all three
    // outputs, as the canvas leaves it out: no "NAN" in the SVG, no PDF segment to a stand-in.
    cleargraph(f.grc);
    addpoints(f.grc, otype::Polyline, {10, std::nan(""), 20, 1e300}, {10, 20, 10, 10});
    EXPECT_EQ(svgbody(f)[0], "<path d=\"M 70 320 L 80 320\" stroke=\"rgb(0,0,0)\" fill=\"none\" stroke-width=\"1\"/>");
    EXPECT_EQ(pdfbody(f), (std::vector<std::string>{"0 0 0 RG 1 w 70 80 m ", "80 80 l ", "S "}));

    // No points: nothing at all.
    cleargraph(f.grc);
    addpoints(f.grc, otype::Polyline, {}, {});
    addpoints(f.grc, otype::Polygon, {}, {});
    EXPECT_TRUE(svgbody(f).empty());
    EXPECT_TRUE(pdfbody(f).empty());

    // 30 002 points: two path elements, the second repeating point 30000.
    cleargraph(f.grc);
    std::vector<double> xs(30002), ys(30002);
    for (int i = 0; i < 30002; ++i) {
        xs[i] = i % 400;
        ys[i] = 10;
    }
    addpoints(f.grc, otype::Polyline, xs, ys);
    svg = svgbody(f);
    ASSERT_EQ(svg.size(), 2u);
    EXPECT_EQ(svg[1], "<path d=\"M 60 320 L 61 320\" stroke=\"rgb(0,0,0)\" fill=\"none\" stroke-width=\"1\"/>");
    const auto pdf = pdfbody(f);
    ASSERT_EQ(pdf.size(), 1u + 30000 + 1 + 1 + 1 + 1);
    EXPECT_EQ(pdf[30001], "S ");
    EXPECT_EQ(pdf[30002], "60 80 m ");
    EXPECT_EQ(pdf[30003], "61 80 l ");
    EXPECT_EQ(pdf[30004], "S ");
}

TEST(Polygons, FillRules) {
    Tlinefixture f;
    // Outline only.
    addpoints(f.grc, otype::Polygon, {10, 20, 20}, {10, 10, 20});
    EXPECT_EQ(svgbody(f)[0], "<path d=\"M 70 320 L 80 320 80 310 70 320\" stroke=\"rgb(0,0,0)\" fill=\"none\" "
                             "stroke-width=\"1\" fill-opacity=\"1\"/>");
    EXPECT_EQ(pdfbody(f)[0], "q 1 w 0 0 0 RG 70 80 m 80 80 l 80 90 l s Q ");

    // Transparent blue with colours off: the grey of blue at a quarter opacity.
    cleargraph(f.grc);
    f.grc->colors = false;
    grobject& o = addpoints(f.grc, otype::Polygon, {10, 20, 20}, {10, 10, 20});
    o.fillColor = 0xFF0000FF;
    o.transparent = true;
    EXPECT_EQ(svgbody(f)[0], "<path d=\"M 70 320 L 80 320 80 310 70 320\" stroke=\"rgb(0,0,0)\" "
                             "fill=\"rgb(85,85,85)\" stroke-width=\"1\" fill-opacity=\"0.25\"/>");
    EXPECT_EQ(pdfbody(f)[0], "q 1 w 0 0 0 RG 0.333 0.333 0.333 rg /GS1 gs 70 80 m 80 80 l 80 90 l b Q ");

    // No stroke, opaque fill from the colour map.
    cleargraph(f.grc);
    f.grc->colors = true;
    f.grc->colorscalemin = 0;
    f.grc->colorscalemax = 1;
    grobject& m = addpoints(f.grc, otype::Polygon, {10, 200, 200}, {10, 10, 200});
    m.fillColor = 0xFF123456;
    m.colormapped = true;
    m.fillValue = 1; // cold-hot: red
    m.nostroke = true;
    EXPECT_EQ(svgbody(f)[0], "<path d=\"M 70 320 L 260 320 260 130 70 320\" stroke=\"none\" fill=\"rgb(255,0,0)\" "
                             "stroke-width=\"1\" fill-opacity=\"1\"/>");
    EXPECT_EQ(pdfbody(f)[0], "q 1 w 0 0 0 RG 1 0 0 rg 70 80 m 260 80 l 260 270 l f Q ");
    EXPECT_EQ(f.bitmap.pixel(240, 300), 0xFFFF0000u);

    // Filled regions on, no fill colour: the stroke colour at a quarter; never with force_nofill.
    cleargraph(f.grc);
    f.grc->filledpoly = true;
    addpoints(f.grc, otype::Polygon, {10, 20, 20}, {10, 10, 20}).Color = 0xFF00FF00;
    addpoints(f.grc, otype::Polygon, {10, 20, 20}, {10, 10, 20}).force_nofill = true;
    const auto svg = svgbody(f);
    EXPECT_NE(svg[0].find("fill=\"rgb(0,255,0)\" stroke-width=\"1\" fill-opacity=\"0.25\""), std::string::npos);
    EXPECT_NE(svg[1].find("fill=\"none\""), std::string::npos);
}

} // namespace
