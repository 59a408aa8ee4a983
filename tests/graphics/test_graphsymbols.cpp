// Point symbols and PDF ellipse paths.
#include <gtest/gtest.h>

#include <functional>

#include "graphtestutil.h"

namespace {

using Tadder = void (*)(grcontext *, int, TAlphaColor, double, double);

// The order is that of the symbol numbers: NamesAndIndexes pairs entry i with kinds[i], so a new
// symbol has to take the same place in both arrays.
const Tadder adders[16] = {adddot,          addcross,   addsquare,         addcrossx,      addtriangle,
                           addcircle,       adddiamond, addlinesymbol,     addbarsymbol,   addfilledsquare,
                           addstar,         addoval,    addfilledtriangle, addinvtriangle, addfilledinvtriangle,
                           addfilleddiamond};

// A 600 x 400 graph whose data point (40, 180) is the pixel (100, 150), page point (100, 250).
struct Tsymbolfixture : Tgraphfixture {
    // The plot area is 480 x 260 with its lower left corner at page (60, 70), so this range gives
    // one pixel per data unit. Thus x = 60 + 40 = 100, y = 330 - 180 = 150 on the canvas and 70 +
    // 180 = 250 on the page.
    Tsymbolfixture() : Tgraphfixture(600, 400) { range(0, 480, 0, 260); }
    // The SVG element and PDF content line of one symbol.
    std::pair<std::string, std::string> render(Tadder add, TAlphaColor colour = 0xFFFF0000) {
        // Emptying the graph first lets one fixture serve many calls: the lines found below can
        // then only come from the symbol added here.
        cleargraph(grc);
        add(grc, 0, colour, 40, 180);
        const auto svglines = splitlines(svg());
        const auto pdflines = splitlines(pdfstream(pdf()));
        // SVG: the line after the clipped group starts; PDF: the line after the clip.
        std::string s, p;
        // Writing i + 1 < size() rather than i < size() - 1 keeps an empty list from wrapping
        // round. A group closed at once by </g> is skipped, and as the loop has no break the last
        // match counts.
        for (size_t i = 0; i + 1 < svglines.size(); ++i)
            if (svglines[i] == "<g clip-path=\"url(#cliprect)\">" && svglines[i + 1] != "</g>")
                s = svglines[i + 1];
        // The clip line spells out the plot area, 480 x 260 at (60, 70), and its trailing space is
        // part of the match. A "Q " straight after it means that nothing was drawn inside the
        // clip.
        for (size_t i = 0; i + 1 < pdflines.size(); ++i)
            if (pdflines[i] == "q 60 70 480 260 re W n " && pdflines[i + 1] != "Q ")
                p = pdflines[i + 1];
        // A symbol that was left out gives empty strings, which fail any comparison with an
        // expected element.
        return {s, p};
    }
};

TEST(Symbols, TriangleWorkedExample) {
    Tsymbolfixture f;
    const auto [svg, pdf] = f.render(addtriangle);
    EXPECT_EQ(svg, "<path d=\"M 100 147.402 L 97 152.598 103 152.598 100 147.402\" stroke=\"rgb(255,0,0)\" "
                   "fill=\"none\"/>");
    EXPECT_EQ(pdf, "1 0 0 RG 1 w 100 252.598 m 97 247.402 l 103 247.402 l s ");
    // Apex up on the canvas: red along the base, nothing red just above the apex.
    EXPECT_GT(qRed(f.bitmap.pixel(100, 152)), 150);
    // The base lies at y = 152.598, between whole pixels, so its red may be blended with white;
    // hence thresholds instead of an exact colour. The picture is the one render left behind, as
    // no drawgraph is called here.
    EXPECT_LT(qGreen(f.bitmap.pixel(100, 152)), 150);
    EXPECT_EQ(f.bitmap.pixel(100, 145), 0xFFFFFFFFu);
}

TEST(Symbols, ElementsAndContentLines) {
    struct Case {
        Tadder add;
        const char *svg, *pdf;
    };
    // Circles are four Bezier curves whose control points lie 0.551784 of the radius from the
    // axis: 3 * 0.551784 = 1.655352, hence 251.655352, and half of that for the oval's 1.5. The
    // star's diagonals end at 3 / sqrt(2) = 2.121 from the centre, hence 97.879. Outlined SVG
    // paths repeat their first point to close the shape, while filled ones leave it out.
    const Case cases[] = {
        {adddot, "<circle cx=\"100\" cy=\"150\" r=\"3\" fill=\"rgb(255,0,0)\" stroke=\"none\"/>",
         "q 1 0 0 rg 97 250 m 97 251.655352 98.344648 253 100 253 c 101.655352 253 103 251.655352 103 250 c "
         "103 248.344648 101.655352 247 100 247 c 98.344648 247 97 248.344648 97 250 c f Q "},
        {addcross, "<path d=\"M 97 150 L 103 150 M 100 147 L 100 153\" stroke-width=\"1\" stroke=\"rgb(255,0,0)\"/>",
         "1 0 0 RG 1 w 97 250 m 103 250 l 100 247 m 100 253 l S "},
        {addsquare, "<rect width=\"6\" height=\"6\" x=\"97\" y=\"147\" stroke=\"rgb(255,0,0)\" fill=\"none\"/>",
         "1 0 0 RG 1 w 97 247 6 6 re S "},
        {addcrossx, "<path d=\"M 97 147 L 103 153 M 97 153 L 103 147\" stroke-width=\"1\" stroke=\"rgb(255,0,0)\"/>",
         "1 0 0 RG 1 w 97 253 m 103 247 l 97 247 m 103 253 l S "},
        {addcircle, "<circle cx=\"100\" cy=\"150\" r=\"3\" stroke=\"rgb(255,0,0)\" fill=\"none\"/>",
         "q 1 0 0 RG 97 250 m 97 251.655352 98.344648 253 100 253 c 101.655352 253 103 251.655352 103 250 c "
         "103 248.344648 101.655352 247 100 247 c 98.344648 247 97 248.344648 97 250 c S Q "},
        {adddiamond, "<path d=\"M 100 147 L 97 150 100 153 103 150 100 147\" stroke=\"rgb(255,0,0)\" fill=\"none\"/>",
         "1 0 0 RG 1.5 w 100 253 m 97 250 l 100 247 l 103 250 l s "},
        {addlinesymbol, "<rect width=\"6\" height=\"3\" x=\"97\" y=\"148.5\" fill=\"rgb(255,0,0)\" stroke=\"none\"/>",
         "1 0 0 rg 97 248.5 6 3 re f "},
        {addbarsymbol, "<rect width=\"3\" height=\"6\" x=\"98.5\" y=\"147\" fill=\"rgb(255,0,0)\" stroke=\"none\"/>",
         "1 0 0 rg 98.5 247 3 6 re f "},
        {addfilledsquare, "<rect width=\"6\" height=\"6\" x=\"97\" y=\"147\" fill=\"rgb(255,0,0)\" stroke=\"none\"/>",
         "1 0 0 rg 97 247 6 6 re f "},
        {addstar,
         "<path d=\"M 97.879 147.879 L 102.121 152.121 M 97.879 152.121 L 102.121 147.879 M 100 147 L 100 153 "
         "M 97 150 L 103 150\" stroke-width=\"1\" stroke=\"rgb(255,0,0)\"/>",
         "1 0 0 RG 1 w 97.879 252.121 m 102.121 247.879 l 97.879 247.879 m 102.121 252.121 l 100 253 m 100 247 l "
         "97 250 m 103 250 l S "},
        {addoval, "<ellipse cx=\"100\" cy=\"150\" rx=\"3\" ry=\"1.5\" stroke=\"rgb(255,0,0)\" fill=\"none\"/>",
         "q 1 0 0 RG 97 250 m 97 250.827676 98.344648 251.5 100 251.5 c 101.655352 251.5 103 250.827676 103 250 c "
         "103 249.172324 101.655352 248.5 100 248.5 c 98.344648 248.5 97 249.172324 97 250 c S Q "},
        {addfilledtriangle,
         "<path d=\"M 100 147.402 L 97 152.598 103 152.598\" fill=\"rgb(255,0,0)\" stroke=\"none\"/>",
         "1 0 0 rg 100 252.598 m 97 247.402 l 103 247.402 l f "},
        {addinvtriangle,
         "<path d=\"M 100 152.598 L 97 147.402 103 147.402 100 152.598\" stroke=\"rgb(255,0,0)\" fill=\"none\"/>",
         "1 0 0 RG 1 w 100 247.402 m 97 252.598 l 103 252.598 l s "},
        {addfilledinvtriangle,
         "<path d=\"M 100 152.598 L 97 147.402 103 147.402\" fill=\"rgb(255,0,0)\" stroke=\"none\"/>",
         "1 0 0 rg 100 247.402 m 97 252.598 l 103 252.598 l f "},
        {addfilleddiamond, "<path d=\"M 100 147 L 97 150 100 153 103 150\" fill=\"rgb(255,0,0)\" stroke=\"none\"/>",
         "1 0 0 rg 100 253 m 97 250 l 100 247 l 103 250 l f "},
    };
    Tsymbolfixture f;
    for (const auto &c : cases) {
        const auto [svg, pdf] = f.render(c.add);
        // Whole lines are compared, so the number format, the attribute order and the trailing
        // space in PDF are all fixed by the table.
        EXPECT_EQ(svg, c.svg);
        EXPECT_EQ(pdf, c.pdf);
    }
}

TEST(Symbols, PointSymbolsModeAndMonochrome) {
    Tsymbolfixture f;
    // In this mode every kind has to come out as a filled dot, whichever constructor made it.
    f.grc->pointsymbols = true;
    // The points run from x = 0 to 30 * 15 = 450 and so stay within 0 to 480. The first lies on
    // the edge, which counts as inside, so none of the 16 is lost to the range.
    for (int i = 0; i < 16; ++i)
        adders[i](f.grc, 0, 0xFF00FF00, 30 * i, 100);
    const auto lines = splitlines(f.svg());
    int circles = 0;
    for (const auto &l : lines) {
        // rfind with position 0 can match only at the start of the line, so this is a "begins
        // with" test.
        if (l.rfind("<circle", 0) == 0 && l.find("fill=\"rgb(0,255,0)\" stroke=\"none\"") != std::string::npos)
            ++circles;
        EXPECT_TRUE(l.rfind("<path", 0) != 0 && l.rfind("<ellipse", 0) != 0) << l;
        // Rectangles as wide as the plot area (480) are not symbols and are let through; any other
        // rectangle would be a symbol drawn in its own shape.
        EXPECT_TRUE(l.rfind("<rect", 0) != 0 || l.find("width=\"480\"") != std::string::npos) << l;
    }
    EXPECT_EQ(circles, 16);

    // The mode has to go off again, otherwise the cross below would be a dot without a stroke
    // colour to look for.
    f.grc->pointsymbols = false;
    f.grc->colors = false;
    const auto [svg, pdf] = f.render(addcross, 0xFF12AB34);
    EXPECT_NE(svg.find("stroke=\"rgb(0,0,0)\""), std::string::npos);
    EXPECT_EQ(pdf.rfind("0 0 0 RG", 0), 0u);
    // The pixel is on the left arm of the cross, which runs from x = 97 to 103. Smoothing may
    // lighten it, so the test asks for equal channels and not for pure black.
    const QRgb px = f.bitmap.pixel(98, 150); // drawn grey-black, never green
    EXPECT_LT(qRed(px), 255);
    EXPECT_EQ(qRed(px), qGreen(px));
    EXPECT_EQ(qGreen(px), qBlue(px));
}

TEST(Symbols, RangeEdgesSizeZeroAndLogAxis) {
    Tsymbolfixture f;
    adddot(f.grc, 0, 0xFF000000, 0, 260);     // exactly on xscalestart and yscaleend
    // The range test has no tolerance: even a billionth of a unit outside drops the symbol, while
    // the dot above, on two edges at once, stays.
    adddot(f.grc, 0, 0xFF000000, -1e-9, 100); // just outside
    int count = 0;
    for (const auto &l : splitlines(f.svg()))
        count += l.rfind("<circle", 0) == 0;
    EXPECT_EQ(count, 1);

    // Size zero leaves the symbols out altogether instead of writing circles of radius 0. In the
    // PDF the absence of a fill colour shows the same.
    f.grc->symbolsize = 0;
    EXPECT_EQ(f.svg().find("<circle"), std::string::npos);
    EXPECT_EQ(pdfstream(f.pdf()).find(" rg "), std::string::npos);

    Tgraphfixture g(600, 400);
    // Four units over 480 pixels give 120 pixels each, so x = 2 is pixel 60 + 240 = 300 and a
    // square of side 6 starts at 297.
    g.range(0, 4, 0, 4);
    g.grc->logx = true;
    addsquare(g.grc, 0, 0xFF000000, 100, 1); // at log10 100 = 2: pixel 300
    // Zero has no logarithm; the value used in its place lies far below the range, so the ordinary
    // range test removes the point.
    addsquare(g.grc, 0, 0xFF000000, 0, 1);   // at -10: outside
    const std::string svg = g.svg();
    EXPECT_NE(svg.find("x=\"297\""), std::string::npos);
    int squares = 0;
    // The width of 6 tells the symbols from the larger rectangles of the graph.
    for (const auto &l : splitlines(svg))
        squares += l.rfind("<rect width=\"6\"", 0) == 0;
    EXPECT_EQ(squares, 1);
}

TEST(Symbols, CircleAfterDiamondKeepsTheWiderStroke) {
    Tsymbolfixture f;
    adddiamond(f.grc, 0, 0xFF000000, 40, 180);
    addcircle(f.grc, 0, 0xFF000000, 40, 180);
    const auto lines = splitlines(pdfstream(f.pdf()));
    ASSERT_GE(lines.size(), 5u);
    // Line width is part of the PDF graphics state. The diamond sets 1.5 outside any q ... Q pair,
    // so the value is still in force when the circle's own q saves and inherits it. Reordering the
    // objects would change the circle's stroke.
    EXPECT_NE(lines[2].find("1.5 w"), std::string::npos);
    EXPECT_EQ(lines[3].rfind("q 0 0 0 RG 97 250 m", 0), 0u); // no width of its own
}

TEST(Symbols, NamesAndIndexes) {
    EXPECT_EQ(symbolname(0), "Dot");
    EXPECT_EQ(symbolname(9), "Fill square");
    EXPECT_EQ(symbolname(15), "Fill diamond");
    EXPECT_EQ(symbolname(16), "");
    EXPECT_EQ(symbolname(-1), "");
    EXPECT_EQ(symbolindex("Fill square"), 9);
    // The lookup is case sensitive, and an unknown name gives 0, the same as "Dot"; a caller can't
    // tell the two apart by the result.
    EXPECT_EQ(symbolindex("fill square"), 0);
    EXPECT_EQ(symbolindex("Image 1"), 0);
    // The round trip also proves that the 16 names differ, since a repeated name could lead back
    // to only one index.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(symbolindex(symbolname(i)), i);
    // Each constructor makes its kind with the point copied into x2, y2.
    Tgraphfixture f;
    // Entry i is the kind made by adders[i].
    const otype kinds[16] = {otype::Dot,       otype::Cross,    otype::Square,     otype::Crossx,
                             otype::Triangle,  otype::Circle,   otype::Diamond,    otype::Linesymbol,
                             otype::Bar,       otype::Filledsq, otype::Star,       otype::Oval,
                             otype::Filledtri, otype::Invtri,   otype::Fillinvtri, otype::Filldiamond};
    for (int i = 0; i < 16; ++i) {
        adders[i](f.grc, 2, 0xFF123456, 1.5, -2);
        // back() is the object just added, as constructors append to the list.
        const grobject &o = *f.grc->grobjects.back();
        EXPECT_EQ(o.otyp, kinds[i]);
        EXPECT_EQ(o.tag, 2);
        EXPECT_EQ(o.Color, 0xFF123456u);
        EXPECT_EQ(o.x2, 1.5);
        EXPECT_EQ(o.y2, -2);
    }
}

// The three flags choose the closing operator: f for fill, S for stroke, B for both, W n for clip,
// and none of them when all are false.
TEST(PdfEllipse, Forms) {
    // The worked dot: radius 3 at (100, 350), black, filled only.
    const std::string dot = pdfellipse(false, true, false, "", "0 0 0", 100, 350, 3, 3, 1, "", "");
    EXPECT_EQ(dot.rfind("q 0 0 0 rg 97 350 m 97 351.655352 98.344648 353 100 353 c ", 0), 0u);
    EXPECT_EQ(dot.substr(dot.size() - 6), "c f Q ");
    // The width is written only when it differs from 1: here 1.5 w appears, while the dot above
    // and the combined case below carry none.
    EXPECT_EQ(pdfellipse(true, false, false, "1 0 0", "", 0, 0, 1, 1, 1.5, "", "").rfind("q 1.5 w 1 0 0 RG ", 0), 0u);
    const std::string none = pdfellipse(false, false, false, "", "", 0, 0, 1, 1, 1, "", "");
    EXPECT_EQ(none.substr(none.size() - 4), "c Q ");
    const std::string both =
        pdfellipse(true, true, false, "1 0 0", "0 1 0", 0, 0, 1, 1, 1, "0.25 ca", "1 0 0 1 5 5 cm");
    // The matrix comes before the colours and the path so that it applies to the whole ellipse.
    // The opacity text only selects the named state /GS1 and is not copied into the content.
    EXPECT_EQ(both.rfind("q 1 0 0 1 5 5 cm 1 0 0 RG 0 1 0 rg /GS1 gs -1 0 m ", 0), 0u);
    EXPECT_EQ(both.find("0.25 ca"), std::string::npos);
    EXPECT_EQ(both.substr(both.size() - 4), "B Q ");
    // A clip must outlast the call. Wrapped in q ... Q it would be undone at once, so the caller
    // has to save and restore the state.
    const std::string clip = pdfellipse(false, false, true, "", "", 0, 0, 1, 1, 1, "", "");
    EXPECT_EQ(clip.find('q'), std::string::npos);
    EXPECT_EQ(clip.find('Q'), std::string::npos);
    EXPECT_EQ(clip.substr(clip.size() - 4), "W n ");
}

TEST(PdfEllipse, RotatedInDataUnits) {
    Tgraphfixture f(600, 400);
    f.range(0, 10, 0, 10); // 48 and 26 pixels per unit
    // Angle 0: the axis-parallel ellipse about (E, F) with semi-axes rx*scalex, ry*scaley.
    const std::string r0 = pdfrotellipse(f.grc, true, false, false, "0 0 0", 2, 1, 0, 3, 7, 4, 6, "", 1, "");
    // The box 3 to 7 by 4 to 6 has its centre at (5, 5), which is page (60 + 5 * 48, 70 + 5 * 26)
    // = (300, 200). The semi-axes 2 and 1 become 2 * 48 = 96 and 1 * 26 = 26.
    const std::string e0 = pdfellipse(true, false, false, "0 0 0", "", 300, 200, 96, 26, 1, "", "");
    EXPECT_EQ(r0, e0);
    // Angle 90: the first axis points up the page: the start point lies 2 units below the centre.
    const std::string r90 = pdfrotellipse(f.grc, true, false, false, "0 0 0", 2, 1, 90, 3, 7, 4, 6, "", 1, "");
    // Rotation is done in data units and scaling after it, so the turned axis takes the y scale:
    // 200 - 2 * 26 = 148. Scaling first would give 200 - 96 = 104.
    EXPECT_EQ(r90.rfind("q 0 0 0 RG 300 148 m ", 0), 0u);
}

} // namespace
