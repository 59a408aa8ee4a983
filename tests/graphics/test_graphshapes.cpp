// Rectangles, bubbles, arcs, sectors and user pictures: constructors, bitmap, SVG and PDF.
#include <gtest/gtest.h>

#include <QPainter>

#include "graphtestutil.h"

namespace {

// 600 x 400 with one data unit per pixel: data (x, y) is pixel (60 + x, 330 - y), page (60 + x, 70 + y).
struct Tshapefixture : Tgraphfixture {
    Tshapefixture() : Tgraphfixture(600, 400) { range(0, 480, 0, 260); }
};

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The box of the pixels of a colour (red, green and blue within 8).
QRect colourbox(const QImage& image, QRgb colour) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - qRed(colour)) <= 8 && std::abs(qGreen(p) - qGreen(colour)) <= 8 &&
                std::abs(qBlue(p) - qBlue(colour)) <= 8)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

TEST(Rectangles, TransparentFillInEachOutput) {
    Tshapefixture f;
    addrect(f.grc, 1, 0xFFFF0000, true, 10, 20, 110, 70);
    EXPECT_EQ(svgbody(f), std::vector<std::string>{"<rect width=\"100\" height=\"50\" x=\"70\" y=\"260\" "
                                                   "fill=\"rgb(255,0,0)\" stroke=\"black\" stroke-width=\"1\" "
                                                   "fill-opacity=\"0.5\"/>"});
    EXPECT_EQ(pdfbody(f), std::vector<std::string>{"q 0 0 0 RG 1 0 0 rg /GS2 gs 1 w 70 90 100 50 re b Q "});
    drawgraph(f.grc);
    const QRgb mid = f.bitmap.pixel(120, 285); // alpha 128 over white
    EXPECT_EQ(qRed(mid), 255);
    EXPECT_NEAR(qGreen(mid), 127, 2);
    EXPECT_LT(qGreen(f.bitmap.pixel(70, 285)), 100); // black outline (half a pixel each side)
}

TEST(Rectangles, OpaqueOutlinedAndClamped) {
    Tshapefixture f;
    addrect(f.grc, 1, 0xFF00FF00, false, 10, 20, 110, 70);
    addrect(f.grc, 1, 0, false, 200, 20, 300, 70);
    auto svg = svgbody(f);
    ASSERT_EQ(svg.size(), 2u);
    EXPECT_NE(svg[0].find("fill=\"rgb(0,255,0)\""), std::string::npos);
    EXPECT_NE(svg[0].find("fill-opacity=\"1\""), std::string::npos);
    EXPECT_NE(svg[1].find("fill=\"none\""), std::string::npos); // colour 0: outline only
    auto pdf = pdfbody(f);
    EXPECT_EQ(pdf[0], "q 0 0 0 RG 0 1 0 rg 1 w 70 90 100 50 re b Q ");
    EXPECT_EQ(pdf[1], "q 0 0 0 RG 1 w 260 90 100 50 re s Q ");
    // Filled regions: colour 0 fills black; colours off: grey.
    f.grc->filledpoly = true;
    f.grc->colors = false;
    pdf = pdfbody(f);
    EXPECT_EQ(pdf[0], "q 0 0 0 RG 0.333 0.333 0.333 rg 1 w 70 90 100 50 re b Q ");
    EXPECT_EQ(pdf[1], "q 0 0 0 RG 0 0 0 rg 1 w 260 90 100 50 re b Q ");
    // Corners in the other order give the same rectangle (never a negative width in SVG).
    cleargraph(f.grc);
    addrect(f.grc, 1, 0xFF00FF00, false, 110, 70, 10, 20);
    addrect(f.grc, 1, 0xFF00FF00, false, 10, 70, 110, 20);
    pdf = pdfbody(f);
    ASSERT_EQ(pdf.size(), 2u);
    EXPECT_EQ(pdf[0], "q 0 0 0 RG 0.333 0.333 0.333 rg 1 w 70 90 100 50 re b Q ");
    EXPECT_EQ(pdf[1], pdf[0]);
    // A rectangle reaching beyond the range is cut at it; one wholly beyond is left out.
    Tgraphfixture g(600, 400);
    g.range(0, 10, 0, 3);
    addrect(g.grc, 1, 0xFF0000FF, false, 0, 0, 1, 5);
    addrect(g.grc, 1, 0xFF0000FF, false, 0, 4, 1, 5);
    svg = svgbody(g);
    ASSERT_EQ(svg.size(), 1u);
    EXPECT_EQ(svg[0].rfind("<rect width=\"48\" height=\"260\" x=\"60\" y=\"70\"", 0), 0u) << svg[0];
}

TEST(Bubbles, RadiusFillAndOpacity) {
    Tgraphfixture f(600, 400);
    f.range(0, 48, 0, 26);                                         // 10 pixels per unit
    addbubble(f.grc, 0xFF0000FF, 0xFF00FF00, false, 10, 10, 5, 0); // R = 50
    addbubble(f.grc, 0xFF0000FF, 0, true, 20, 10, 5, 0);           // R = 5 pixels
    f.grc->filledpoly = true;
    // No line break after a bubble: the next element follows on the same line.
    const auto svg = splitlines(f.svg());
    EXPECT_TRUE(
        hasline(f.svg(), "<circle cx=\"160\" cy=\"230\" r=\"50\" stroke=\"rgb(0,0,255)\" fill=\"rgb(0,255,0)\" "
                         "stroke-width=\"1\" fill-opacity=\"1\"/><circle cx=\"260\" cy=\"230\" r=\"5\" stroke=\"" +
                             svgcolor(colormap(f.grc, 0)) + "\" fill=\"" + svgcolor(colormap(f.grc, 0)) +
                             "\" stroke-width=\"1\" fill-opacity=\"0.25\"/></g>"));
    const auto pdf = pdfbody(f);
    ASSERT_EQ(pdf.size(), 2u);
    EXPECT_EQ(pdf[0].find("/GS1"), std::string::npos);
    EXPECT_NE(pdf[1].find("/GS1 gs"), std::string::npos);
    drawgraph(f.grc);
    EXPECT_EQ(f.bitmap.pixel(160, 230), 0xFF00FF00u);
    EXPECT_EQ(f.bitmap.pixel(160, 150), 0xFFFFFFFFu); // outside the circle of radius 51
}

TEST(Arcs, LargeArcFlagAndPdfSegments) {
    Tgraphfixture f(600, 400);
    f.range(-10, 10, -10, 10); // 24 pixels per unit in x: the origin at (300, 310)
    addarc(f.grc, 1, 0xFFFF0000, TStrokeDash::Solid, 0, 3 * M_PI / 2, 2);
    addarc(f.grc, 1, 0xFFFF0000, TStrokeDash::Solid, 0, M_PI / 2, 2);
    const auto svg = svgbody(f);
    ASSERT_EQ(svg.size(), 2u);
    EXPECT_EQ(svg[0], "<path d=\"M 348 310 A 48 48 0 1 0 300 358\" fill=\"none\" stroke=\"rgb(255,0,0)\" "
                      "stroke-width=\"1\"/>");
    EXPECT_EQ(svg[1].rfind("<path d=\"M 348 310 A 48 48 0 0 0 300 262\"", 0), 0u) << svg[1];
    const auto pdf = pdfbody(f);
    ASSERT_EQ(pdf.size(), 2u);
    EXPECT_EQ(pdf[1].rfind("1 w 1 0 0 RG ", 0), 0u) << pdf[1];
    EXPECT_EQ(count(pdf[0], " c "), 33u); // 270 degrees
    EXPECT_EQ(count(pdf[1], " c "), 11u); // 90 degrees: 11 segments of 8.18
}

TEST(Sectors, SvgTemplateAndPdfSegments) {
    Tgraphfixture f(600, 400);
    f.range(-10, 10, -10, 10); // origin at pixel (300, 200); 24 and 13 pixels per unit
    addsector(f.grc, 1, 0xFFFF0000, TStrokeDash::Solid, false, false, 0, 90, 4, 0, 0);
    auto svg = svgbody(f);
    EXPECT_EQ(svg, (std::vector<std::string>{"<path d=\"M 300 200 L 396 200 A 96 52 0 ", "0",
                                             " 0 300 148 z\" fill=\"rgb(255,0,0)\" stroke=\"black\" "
                                             "stroke-width=\"1\"/>"}));
    auto pdf = pdfbody(f);
    ASSERT_EQ(pdf.size(), 1u);
    // In page coordinates the slice runs from its 90 degree end back to its 0 degree end.
    EXPECT_EQ(pdf[0].rfind("1 w 1 0 0 rg 0 0 0 RG 300 200 m 300 296 l ", 0), 0u) << pdf[0];
    EXPECT_EQ(count(pdf[0], " c "), 11u);
    EXPECT_EQ(pdf[0].substr(pdf[0].size() - 2), "b ");

    cleargraph(f.grc);
    addsector(f.grc, 1, 0xFFFF0000, TStrokeDash::Solid, false, false, 0, 270, 4, 0, 0);
    addsector(f.grc, 1, 0xFFFF0000, TStrokeDash::Solid, false, false, 0, 15, 4, 0, 0);
    addsector(f.grc, 1, 0xFFFF0000, TStrokeDash::Solid, false, false, 0, 5, 4, 0, 0);
    svg = svgbody(f);
    ASSERT_EQ(svg.size(), 9u);
    EXPECT_EQ(svg[1], "1");
    pdf = pdfbody(f);
    ASSERT_EQ(pdf.size(), 3u);
    EXPECT_EQ(count(pdf[1], " c "), 1u);
    EXPECT_EQ(count(pdf[2], " c "), 1u); // under 8 degrees: one segment
    // Colours off: light grey.
    f.grc->colors = false;
    EXPECT_NE(svgbody(f)[2].find("fill=\"rgb(211,211,211)\""), std::string::npos);
}

TEST(Sectors, RootLabelAndOffset) {
    Tgraphfixture f(600, 400);
    f.range(-10, 10, -10, 10);
    addsector(f.grc, 1, 0xFFFF0000, TStrokeDash::Solid, true, true, 0, 90, 16, 1, 0);
    addsector(f.grc, 1, 0xFFFF0000, TStrokeDash::Solid, false, true, 90, 180, 2.7, 0, 0);
    addsector(f.grc, 1, 0xFFFF0000, TStrokeDash::Solid, false, true, 180, 270, 0, 0, 0);
    ASSERT_EQ(f.grc->grobjects.size(), 5u); // the empty sector has no label
    const grobject& s = *f.grc->grobjects[0];
    EXPECT_EQ(s.r, 4);
    EXPECT_EQ(s.text, "16");
    const grobject& label = *f.grc->grobjects[1];
    EXPECT_EQ(label.otyp, otype::TxtCenter);
    EXPECT_EQ(label.text, "16");
    EXPECT_NEAR(label.x1, 0.8 * 4 * std::cos(M_PI / 4), 1e-12); // on the unmoved bisector
    EXPECT_NEAR(label.y1, 0.8 * 4 * std::sin(M_PI / 4), 1e-12);
    EXPECT_EQ(f.grc->grobjects[3]->text, "2"); // truncated
    // Exploded by one unit in x: 24 pixels to the right.
    EXPECT_EQ(svgbody(f)[0].rfind("<path d=\"M 324 200 L 420 200", 0), 0u);
}

TEST(ImageSymbols, SizeFollowsSymbolSizeAndDocumentsLeaveThemOut) {
    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(0xFFFF0000);
    const auto previous = setsymbolimageprovider([&picture](int n) { return n == 2 ? picture : QImage(); });
    Tshapefixture f;
    addimagesymbol(f.grc, 1, 2, 0xFF000000, 240, 130); // pixel (300, 200)
    addimagesymbol(f.grc, 1, 9, 0xFF000000, 100, 100); // no such picture
    addimagesymbol(f.grc, 1, 3, 0xFF000000, 100, 100); // never loaded
    drawgraph(f.grc);
    EXPECT_EQ(colourbox(f.bitmap, 0xFFFF0000), QRect(290, 195, 20, 10));
    f.grc->symbolsize = 3;
    f.grc->colors = false; // pictures keep their colours
    drawgraph(f.grc);
    EXPECT_EQ(colourbox(f.bitmap, 0xFFFF0000), QRect(280, 190, 40, 20));
    EXPECT_TRUE(svgbody(f).empty());
    EXPECT_TRUE(pdfbody(f).empty());
    // The picture is read afresh at every draw.
    picture.fill(0xFF0000FF);
    drawgraph(f.grc);
    EXPECT_EQ(colourbox(f.bitmap, 0xFF0000FF), QRect(280, 190, 40, 20));
    // Log axes: the point goes through the logarithm.
    cleargraph(f.grc);
    f.range(0, 4, 0, 4);
    f.grc->logx = true;
    addimagesymbol(f.grc, 1, 2, 0, 100, 2); // x at log10 100 = 2: pixel 300
    drawgraph(f.grc);
    EXPECT_EQ(colourbox(f.bitmap, 0xFF0000FF).center().x(), 299);
    setsymbolimageprovider(previous);
}

TEST(NonFiniteValues, NoRendererWritesThem) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    Tshapefixture f;
    for (double v : {nan, inf, -inf}) {
        addrect(f.grc, 1, 0xFFFF0000, false, 10, 10, v, 50);
        addbubble(f.grc, 0xFFFF0000, 0, false, v, 10, 2, 0);
        addbubble(f.grc, 0xFFFF0000, 0, false, 10, 10, v, 0);
        addarc(f.grc, 1, 0xFFFF0000, TStrokeDash::Solid, 0, v, 2);
        addsector(f.grc, 1, 0xFFFF0000, TStrokeDash::Solid, false, true, 0, v, 4, 0, 0);
        addsector(f.grc, 1, 0xFFFF0000, TStrokeDash::Solid, false, true, 0, 90, v, 0, 0);
        adddot(f.grc, 1, 0xFFFF0000, v, 10);
        addtext(f.grc, 1, 0xFFFF0000, "t", true, 10, v);
        addtextrot(f.grc, 1, 0, 0xFFFF0000, "t", v, 10);
        addvertbarline(f.grc, 1, 0xFFFF0000, TStrokeDash::Solid, -v, v, 5);
    }
    addrect(f.grc, 1, 0xFFFF0000, false, 10, 10, 20, 20); // one good object
    const std::string svg = f.svg(), pdf = pdfstream(f.pdf());
    EXPECT_EQ(svg.find("NAN"), std::string::npos);
    EXPECT_EQ(svg.find("INF"), std::string::npos);
    EXPECT_EQ(pdf.find("2147483647"), std::string::npos);
    const auto body = svgbody(f);
    EXPECT_EQ(body.size(), 1u) << ::testing::PrintToString(body);
    EXPECT_EQ(pdfbody(f).size(), 1u);
    // A graph whose range is not a number draws nothing either.
    f.range(nan, 480, 0, 260);
    EXPECT_TRUE(svgbody(f).empty());
}

} // namespace
