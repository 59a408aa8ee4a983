// Filled shapes show the same colours in every output: the transparency state a PDF fill selects
// has the opacity that the SVG element writes and the bitmap blends with, and the exported
// documents, rendered by real readers, match the bitmap.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <regex>

#include "graphtestutil.h"

namespace {

// The opacity of each transparency state the PDF page defines (/GSn <</ca v>>).
std::map<std::string, double> pdfstates(const std::string& pdf) {
    std::map<std::string, double> states;
    const std::regex state(R"((/GS\d+) <</ca ([0-9.]+)>>)");
    for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), state); it != std::sregex_iterator(); ++it)
        states[(*it)[1]] = std::stod((*it)[2]);
    return states;
}

// The fill opacity of the first content line inside the plot area's clip that holds mark: that
// of the state it selects, 1 without one; -1 when there is no such line or it selects a state the
// page does not define.
double pdffillopacity(const std::string& pdf, const std::string& mark) {
    const std::string content = pdfstream(pdf);
    const size_t clip = content.find(" re W n");
    for (const std::string& line : splitlines(content.substr(clip == std::string::npos ? 0 : clip + 7))) {
        if (line.find(mark) == std::string::npos)
            continue;
        std::smatch m;
        if (!std::regex_search(line, m, std::regex(R"((/GS\d+) gs)")))
            return 1;
        const auto states = pdfstates(pdf);
        const auto it = states.find(m[1]);
        return it == states.end() ? -1 : it->second;
    }
    return -1;
}

// The fill opacity of the first SVG element of the clipped group that starts with mark (1 when it
// writes none; -1 when there is no such element). An element may run over several lines.
double svgfillopacity(const std::string& svg, const std::string& mark) {
    const size_t at = svg.find(mark, svg.find("<g clip-path="));
    if (at == std::string::npos)
        return -1;
    const std::string element = svg.substr(at, svg.find("/>", at) - at);
    std::smatch m;
    if (!std::regex_search(element, m, std::regex(R"#(fill-opacity="([0-9.]+)")#")))
        return 1;
    return std::stod(m[1]);
}

struct Tfillcase {
    const char* name;
    std::function<void(grcontext*)> add;
    double opacity;      // the fill's opacity on the bitmap (and so in every output)
    QRgb colour;         // the fill's colour at full opacity
    const char* svgmark; // how its SVG element starts
    const char* pdfmark; // a piece of its PDF content line
};

void PrintTo(const Tfillcase& c, std::ostream* os) { *os << c.name; }

// 600 x 400 with one data unit per pixel; every shape covers the pixel (200, 200).
class FillOpacity : public ::testing::TestWithParam<Tfillcase> {};

TEST_P(FillOpacity, EveryOutputFillsAtTheBitmapsOpacity) {
    const Tfillcase& c = GetParam();
    Tgraphfixture f(600, 400);
    f.range(0, 480, 0, 260);
    c.add(f.grc);
    drawgraph(f.grc);
    // The bitmap: the colour at that opacity over white.
    const auto blend = [&c](int channel) { return 255 - c.opacity * (255 - channel); };
    const QRgb px = f.bitmap.pixel(200, 200);
    EXPECT_NEAR(qRed(px), blend(qRed(c.colour)), 2) << c.name;
    EXPECT_NEAR(qGreen(px), blend(qGreen(c.colour)), 2) << c.name;
    EXPECT_NEAR(qBlue(px), blend(qBlue(c.colour)), 2) << c.name;
    const std::string svg = f.svg(), pdf = f.pdf();
    EXPECT_DOUBLE_EQ(svgfillopacity(svg, c.svgmark), c.opacity) << c.name;
    EXPECT_DOUBLE_EQ(pdffillopacity(pdf, c.pdfmark), c.opacity) << c.name;
    // Rendered by real readers, both documents show the bitmap's colour there.
    if (!havetool("rsvg-convert") || !havetool("pdftoppm"))
        GTEST_SKIP() << "rsvg-convert or pdftoppm missing";
    const std::string base = std::string("opacity_") + c.name;
    const std::string svgfile = writetemp(base + ".svg", svg), pdffile = writetemp(base + ".pdf", pdf);
    ASSERT_EQ(runtool("rsvg-convert",
                      {"-b", "white", "-o", QString::fromStdString(svgfile + ".png"), QString::fromStdString(svgfile)}),
              0);
    ASSERT_EQ(runtool("pdftoppm", {"-r", "72", "-png", "-singlefile", QString::fromStdString(pdffile),
                                   QString::fromStdString(pdffile)}),
              0);
    for (const std::string& png : {svgfile + ".png", pdffile + ".png"}) {
        const QImage page(QString::fromStdString(png));
        ASSERT_EQ(page.size(), f.bitmap.size()) << png;
        const QRgb q = page.pixel(200, 200);
        EXPECT_NEAR(qRed(q), qRed(px), 3) << png;
        EXPECT_NEAR(qGreen(q), qGreen(px), 3) << png;
        EXPECT_NEAR(qBlue(q), qBlue(px), 3) << png;
    }
}

grobject& polygon(grcontext* grc, TAlphaColor colour, TAlphaColor fill, bool transparent) {
    grobject& o = newgrobject(grc, otype::Polygon, 1, colour);
    o.fillColor = fill;
    o.transparent = transparent;
    o.pointlistx = {100, 180, 180, 100};
    o.pointlisty = {100, 100, 180, 180};
    return o;
}

INSTANTIATE_TEST_SUITE_P(
    FilledKinds, FillOpacity,
    ::testing::Values(
        Tfillcase{"rectangle_half", [](grcontext* g) { addrect(g, 1, 0xFFFF0000, true, 100, 100, 180, 180); }, 0.5,
                  0xFFFF0000, "<rect", " re "},
        Tfillcase{"rectangle_opaque", [](grcontext* g) { addrect(g, 1, 0xFF0000FF, false, 100, 100, 180, 180); }, 1,
                  0xFF0000FF, "<rect", " re "},
        Tfillcase{"polygon_transparent", [](grcontext* g) { polygon(g, 0xFF008000, 0xFF008000, true); }, 0.25,
                  0xFF008000, "<path", " m "},
        Tfillcase{"polygon_filledregions",
                  [](grcontext* g) {
                      g->filledpoly = true;
                      polygon(g, 0xFF800080, 0, false);
                  },
                  0.25, 0xFF800080, "<path", " m "},
        Tfillcase{"bubble_filledregions",
                  [](grcontext* g) {
                      g->filledpoly = true;
                      addbubble(g, 0xFFFF0000, 0, false, 140, 140, 40, 0);
                  },
                  0.25, 0xFFFF0000, "<circle", " c "},
        Tfillcase{"ellipse_transparent",
                  [](grcontext* g) {
                      g->filledpoly = true;
                      addellipse(g, 1, 0xFF0000FF, TStrokeDash::Solid, 0, true, 140, 140, 40, 40, 0, false);
                  },
                  0.25, 0xFF0000FF, "<ellipse", " c "},
        // Mixed on one page: each fill selects its own state.
        Tfillcase{"rectangle_beside_polygon",
                  [](grcontext* g) {
                      polygon(g, 0xFF008000, 0xFF008000, true).pointlistx = {300, 380, 380, 300};
                      addrect(g, 1, 0xFFFF0000, true, 100, 100, 180, 180);
                  },
                  0.5, 0xFFFF0000, "<rect", " re "}),
    [](const ::testing::TestParamInfo<Tfillcase>& info) { return std::string(info.param.name); });

TEST(FillOpacity, OnlyPagesWithAHalfTransparentRectangleDefineTheSecondState) {
    Tgraphfixture f(600, 400);
    f.range(0, 480, 0, 260);
    addrect(f.grc, 1, 0xFFFF0000, false, 100, 100, 180, 180);
    EXPECT_EQ(pdfstates(f.pdf()), (std::map<std::string, double>{{"/GS1", 0.25}}));
    addrect(f.grc, 1, 0xFFFF0000, true, 200, 100, 280, 180);
    EXPECT_EQ(pdfstates(f.pdf()), (std::map<std::string, double>{{"/GS1", 0.25}, {"/GS2", 0.5}}));
    // The document stays well formed: qpdf finds its offsets right.
    if (!havetool("qpdf"))
        GTEST_SKIP() << "qpdf missing";
    std::string out;
    EXPECT_EQ(runtool("qpdf", {"--check", QString::fromStdString(writetemp("twostates.pdf", f.pdf()))}, &out), 0)
        << out;
}

} // namespace
