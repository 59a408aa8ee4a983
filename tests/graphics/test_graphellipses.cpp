// Ellipses and colour circles: confidence scaling at draw time, culling, and the bitmap, SVG and
// PDF forms.
#include <gtest/gtest.h>

#include "graphtestutil.h"

namespace {

// 600 x 400 with one data unit per pixel: data (x, y) is pixel (60 + x, 330 - y).
struct Tellipsefixture : Tgraphfixture {
    Tellipsefixture() : Tgraphfixture(600, 400) { range(0, 480, 0, 260); }
};

size_t ellipsecount(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST(Ellipses, ConfidenceAxesFollowTheLevelAtEveryDraw) {
    Tellipsefixture f;
    addellipse(f.grc, 1, 0xFFFF0000, TStrokeDash::Solid, 10, false, 200, 100, 4, 1, 0, false);
    const grobject& o = *f.grc->grobjects[0];
    EXPECT_EQ(o.x1r, 4);
    EXPECT_EQ(o.y1r, 1);
    double a, b;
    ASSERT_TRUE(ellipseaxes(f.grc, o, a, b));
    // 2.25 * F(2, 8; upper 0.05) = 2.25 * 4.45897 = 10.0327
    EXPECT_NEAR(a, 6.3349, 1e-4);
    EXPECT_NEAR(b, 3.1674, 1e-4);
    EXPECT_EQ(svgbody(f)[0].rfind("<ellipse cx=\"0\" cy=\"0\" rx=\"6.334", 0), 0u);
    // The preferences window's level takes effect at the next draw, without adding again.
    f.grc->ellipselevel = 50;
    double a50, b50;
    ellipseaxes(f.grc, o, a50, b50);
    EXPECT_LT(a50, a / 2);
    EXPECT_NEAR(a50 / b50, 2, 1e-12);
    EXPECT_EQ(svgbody(f)[0].find("rx=\"6.334"), std::string::npos);
    // One point shrinks to the centre; two points (no factor) draw nothing.
    cleargraph(f.grc);
    addellipse(f.grc, 1, 0xFFFF0000, TStrokeDash::Solid, 1, false, 200, 100, 4, 1, 0, false);
    ASSERT_TRUE(ellipseaxes(f.grc, *f.grc->grobjects[0], a, b));
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    addellipse(f.grc, 1, 0xFFFF0000, TStrokeDash::Solid, 2, false, 200, 100, 4, 1, 0, false);
    EXPECT_FALSE(ellipseaxes(f.grc, *f.grc->grobjects[1], a, b));
    EXPECT_EQ(svgbody(f).size(), 3u); // the first only
    EXPECT_EQ(pdfbody(f).size(), 1u);
}

TEST(Ellipses, SvgTemplateAngleAndDashes) {
    Tellipsefixture f;
    f.grc->filledpoly = true;
    addellipse(f.grc, 1, 0xFFFF0000, TStrokeDash::Dash, 0, true, 100, 50, 40, 20, 3 * M_PI / 2, false);
    EXPECT_EQ(svgbody(f),
              (std::vector<std::string>{
                  "<ellipse cx=\"0\" cy=\"0\" rx=\"40\" ry=\"20\" transform=\"translate(60,330),scale(1,-1),"
                  "translate(100,50),rotate(-90,0,0)\" stroke-width=\"1\" stroke=\"rgb(255,0,0)\" ",
                  "fill-opacity=\"0.25\" ", "fill=\"rgb(255,0,0)\"", " stroke-dasharray=\"5,5\"", "/>"}));
    // Dashes are not carried into PDF; the fill is transparent.
    auto pdf = pdfbody(f);
    ASSERT_EQ(pdf.size(), 1u);
    EXPECT_EQ(pdf[0].rfind("q 1 0 0 RG 1 0 0 rg /GS1 gs ", 0), 0u) << pdf[0];
    EXPECT_EQ(pdf[0].substr(pdf[0].size() - 4), "B Q ");
    EXPECT_EQ(pdf[0].find(" d "), std::string::npos);
    // -3 pi / 2 is 90 degrees; nofill, solid, opaque and colours off.
    cleargraph(f.grc);
    f.grc->colors = false;
    addellipse(f.grc, 1, 0xFFFF0000, TStrokeDash::Solid, 0, false, 100, 50, 40, 20, -3 * M_PI / 2, true);
    EXPECT_EQ(svgbody(f),
              (std::vector<std::string>{
                  "<ellipse cx=\"0\" cy=\"0\" rx=\"40\" ry=\"20\" transform=\"translate(60,330),scale(1,-1),"
                  "translate(100,50),rotate(90,0,0)\" stroke-width=\"1\" stroke=\"rgb(0,0,0)\" ",
                  "fill=\"none\"", "/>"}));
    pdf = pdfbody(f);
    EXPECT_EQ(pdf[0].rfind("q 0 0 0 RG ", 0), 0u);
    EXPECT_EQ(pdf[0].substr(pdf[0].size() - 4), "S Q ");
}

TEST(Ellipses, CulledOnlyWhenTheBoxLiesBeyondTheRange) {
    Tellipsefixture f;
    addellipse(f.grc, 1, 0xFF0000FF, TStrokeDash::Solid, 0, false, -31, 100, 30, 20, 0, false);   // right edge -1
    addellipse(f.grc, 1, 0xFF0000FF, TStrokeDash::Solid, 0, false, 100, 290, 30, 20, 0, false);   // above
    addellipse(f.grc, 1, 0xFF0000FF, TStrokeDash::Solid, 0, false, -29, 100, 30, 20, 0.7, false); // reaches in by 1
    EXPECT_EQ(svgbody(f).size(), 3u);
    EXPECT_EQ(pdfbody(f).size(), 1u);
    f.grc->grobjects.pop_back();
    drawgraph(f.grc);
    for (int y = 72; y < 328; ++y)
        for (int x = 62; x < 538; ++x)
            ASSERT_EQ(f.bitmap.pixel(x, y), 0xFFFFFFFFu) << x << " " << y;
}

TEST(Ellipses, BitmapIsTheRotatedDataEllipse) {
    Tgraphfixture f(600, 400);
    f.range(-24, 24, -26, 26); // 10 and 5 pixels per unit: the centre at pixel (300, 200)
    f.grc->filledpoly = true;
    addellipse(f.grc, 1, 0xFF0000FF, TStrokeDash::Solid, 0, false, 0, 0, 10, 2, M_PI / 2, false);
    drawgraph(f.grc);
    // Turned upright in data units: 2 units (20 pixels) across, 10 units (50 pixels) up and down.
    EXPECT_EQ(f.bitmap.pixel(300, 200), 0xFF0000FFu);
    EXPECT_EQ(f.bitmap.pixel(300, 160), 0xFF0000FFu);
    EXPECT_EQ(f.bitmap.pixel(300, 260), 0xFFFFFFFFu);
    EXPECT_EQ(f.bitmap.pixel(315, 200), 0xFF0000FFu);
    EXPECT_EQ(f.bitmap.pixel(330, 200), 0xFFFFFFFFu);
    // PDF: the same ellipse, its first axis up the page.
    const auto pdf = pdfbody(f);
    EXPECT_EQ(pdf[0].rfind("q 0 0 1 RG 0 0 1 rg 300 150 m ", 0), 0u) << pdf[0];
}

TEST(ColourCircles, ColouredByValueInEachOutput) {
    Tgraphfixture f(600, 400);
    f.range(0, 48, 0, 52); // 10 and 5 pixels per unit
    f.grc->colorscalemin = 0;
    f.grc->colorscalemax = 1;
    f.grc->filledpoly = true;
    addcolorcircle(f.grc, 1, true, 10, 20, 2, 1);  // red
    addcolorcircle(f.grc, 1, false, -5, 20, 2, 0); // culled
    EXPECT_EQ(svgbody(f), (std::vector<std::string>{
                              "<ellipse cx=\"0\" cy=\"0\" rx=\"2\" ry=\"2\" transform=\"translate(60,330),scale(10,-5),"
                              "translate(10,20),rotate(0,0,0)\" stroke-width=\"0.1\" stroke=\"rgb(255,0,0)\" ",
                              "fill-opacity=\"0.25\" ", "fill=\"rgb(255,0,0)\"", "/>"}));
    const auto pdf = pdfbody(f);
    ASSERT_EQ(pdf.size(), 1u);
    // About the origin of a system moved to the centre; radii in page units.
    EXPECT_EQ(pdf[0].rfind("q 1 0 0 1 160 170 cm 1 0 0 RG 1 0 0 rg /GS1 gs -20 0 m ", 0), 0u) << pdf[0];
    EXPECT_NE(pdf[0].find(" 0 10 c "), std::string::npos);
    EXPECT_EQ(ellipsecount(pdf[0], "0.25"), 0u);
    drawgraph(f.grc);
    const QRgb mid = f.bitmap.pixel(160, 230); // alpha 64 over white
    EXPECT_EQ(qRed(mid), 255);
    EXPECT_NEAR(qGreen(mid), 191, 2);
    EXPECT_EQ(f.bitmap.pixel(160, 245), 0xFFFFFFFFu); // 10 pixels high only
    // Not filled: "none"; colours off: black.
    f.grc->filledpoly = false;
    f.grc->colors = false;
    const auto svg = svgbody(f);
    EXPECT_NE(svg[0].find("stroke=\"rgb(0,0,0)\""), std::string::npos);
    EXPECT_EQ(svg[2], "fill=\"none\"");
}

} // namespace
