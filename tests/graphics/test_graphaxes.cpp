// Axes, colour-scale bar, legend and grid.
#include <gtest/gtest.h>

#include "graphtestutil.h"

namespace {

std::vector<std::string> svglines(Tgraphfixture &f, const std::string &prefix) {
    std::vector<std::string> r;
    for (const auto &l : splitlines(f.svg()))
        if (l.rfind(prefix, 0) == 0)
            r.push_back(l);
    return r;
}

bool contains(const std::vector<std::string> &lines, const std::string &part) {
    for (const auto &l : lines)
        if (l.find(part) != std::string::npos)
            return true;
    return false;
}

TEST(Axes, WorkedExampleTick) {
    Tgraphfixture f(600, 500, true);
    f.range(0, 1, 0, 1);
    const std::string svg = f.svg();
    EXPECT_TRUE(
        hasline(svg, "<line x1=\"300\" y1=\"430\" x2=\"300\" y2=\"435\" stroke-width=\"1\" stroke=\"black\"/>"));
    EXPECT_TRUE(hasline(svg, "<text x=\"300\" y=\"446\" font-size=\"11\" text-anchor=\"middle\" fill=\"black\" "
                             "font-family=\"Arial\">0.5</text>"));
    // Vertical tick 0.5 at row 250: label right-aligned at 52.
    EXPECT_TRUE(hasline(svg, "<text x=\"52\" y=\"254\" font-size=\"11\" text-anchor=\"end\" fill=\"black\" "
                             "font-family=\"Arial\">0.5</text>"));
    const std::string pdf = pdfstream(f.pdf());
    EXPECT_TRUE(hasline(pdf, "0 0 0 rg BT /F1 11 Tf 291 54 Td (0.5)Tj ET ")); // 300 - 18/2
    EXPECT_TRUE(hasline(pdf, "0 0 0 RG 1 w 300 70 m 300 65 l S "));
    // With the frame on there are no axis lines; frame off adds the left and bottom ones.
    const std::string left = "<line x1=\"60\" y1=\"70\" x2=\"60\" y2=\"430\"";
    const std::string bottom = "<line x1=\"60\" y1=\"430\" x2=\"540\" y2=\"430\"";
    EXPECT_FALSE(contains(svglines(f, "<line"), left));
    f.grc->frame = false;
    const auto lines = svglines(f, "<line");
    EXPECT_TRUE(contains(lines, left));
    EXPECT_TRUE(contains(lines, bottom));
    f.grc->nohorizaxis = true;
    EXPECT_FALSE(contains(svglines(f, "<line"), bottom));
}

TEST(Axes, TitlesCategoriesAndOmittedAxes) {
    Tgraphfixture f(600, 400, true);
    f.range(0, 10, 0, 10);
    f.grc->xlabeltext = "Length & width";
    f.grc->ylabeltext = "Count";
    auto texts = svglines(f, "<text");
    EXPECT_TRUE(contains(texts, ">Length &#38; width</text>"));
    EXPECT_TRUE(contains(texts, "rotate(-90)\" font-size=\"11\" fill=\"rgb(0,0,0)\" font-family=\"Arial\">Count<"));
    // nohorizaxis: no horizontal numbers or title, the vertical axis stays.
    f.grc->nohorizaxis = true;
    texts = svglines(f, "<text");
    EXPECT_FALSE(contains(texts, "Length"));
    EXPECT_FALSE(contains(texts, "text-anchor=\"middle\""));
    EXPECT_TRUE(contains(texts, "Count"));
    f.grc->nohorizaxis = false;
    // Category labels on x: rotated names, cut to 20 characters, no numbers and no title below;
    // a list shorter than M draws the names it has.
    f.grc->xlabels = true;
    f.grc->M = 3;
    f.grc->xlabelstringlist = std::make_unique<QStringList>(QStringList{"alpha", "a name of twenty-five ch"});
    texts = svglines(f, "<text");
    EXPECT_TRUE(contains(texts, ">alpha</text>"));
    EXPECT_TRUE(contains(texts, ">a name of twenty-fiv</text>"));
    EXPECT_FALSE(contains(texts, "Length"));
    EXPECT_FALSE(contains(texts, "text-anchor=\"middle\""));
    // y categories: no numbers and no title on the vertical axis.
    f.grc->ylabels = true;
    f.grc->N = 1;
    f.grc->ylabelstringlist = std::make_unique<QStringList>(QStringList{"top"});
    texts = svglines(f, "<text");
    EXPECT_TRUE(contains(texts, "text-anchor=\"end\">top</text>"));
    EXPECT_FALSE(contains(texts, "Count"));
}

TEST(Axes, NoTicksStillDrawTheTitles) {
    Tgraphfixture f(600, 400, true);
    f.range(0, 10, 0, 10);
    f.grc->mintick = 1;
    f.grc->mintick2 = 1;
    f.grc->xlabeltext = "X";
    f.grc->ylabeltext = "Y";
    const auto texts = svglines(f, "<text");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find(">X</text>"), std::string::npos);
    EXPECT_NE(texts[1].find(">Y</text>"), std::string::npos);
}

TEST(Axes, CentredAxesSkipTheOrigin) {
    Tgraphfixture f(600, 400, true);
    f.range(-5, 5, -5, 5);
    f.grc->centerAx = true;
    const auto texts = svglines(f, "<text");
    EXPECT_FALSE(contains(texts, ">0</text>"));
    EXPECT_TRUE(contains(texts, ">1</text>"));
    EXPECT_TRUE(contains(texts, ">-1</text>"));
    EXPECT_NE(pdfstream(f.pdf()).find("0 0 0 RG 1 w 300 330 m 300 70 l 60 200 m 540 200 l S "), std::string::npos);
}

TEST(Axes, LogLabelsNeverReadAsZero) {
    Tgraphfixture f(600, 400, true);
    f.range(0, 1, -3, 3);
    f.grc->logy = true;
    f.grc->mintick2 = 7; // step 1, no decimals
    const auto texts = svglines(f, "<text x=\"52\"");
    std::vector<std::string> labels;
    for (const auto &t : texts)
        labels.push_back(t.substr(t.find('>') + 1, t.find("</") - t.find('>') - 1));
    // Ticks -3 .. 2: the loop stops before the upper bound 3.
    EXPECT_EQ(labels, (std::vector<std::string>{"0.001", "0.01", "0.1", "1", "10", "100"}));
    f.grc->linearizey = true; // wins over logy: powers of 2
    EXPECT_TRUE(contains(svglines(f, "<text x=\"52\""), ">4</text>"));
    EXPECT_TRUE(contains(svglines(f, "<text x=\"52\""), ">0.1</text>")); // 2^-3 = 0.125, first digit shown
    EXPECT_EQ(powerlabel(10, 2, 0), "100");
    EXPECT_EQ(powerlabel(10, -2, 1), "0.01");
    EXPECT_EQ(ticklabel(1500, 1, true), "1.5E+03");
    EXPECT_EQ(ticklabel(3e-12, 1, false), "0.0");
}

TEST(Axes, ColourBarAndTernary) {
    Tgraphfixture f(600, 400, true);
    f.range(0, 1, 0, 1);
    f.grc->colorscale = true;
    f.grc->colorscalemin = 0;
    f.grc->colorscalemax = 3;
    auto bar = svglines(f, "<line x1=\"545\"");
    // L = 260 / 3: 86 lines, from blue at the bottom to red at the top.
    ASSERT_EQ(bar.size(), 86u);
    EXPECT_NE(bar.front().find("stroke=\"rgb(0,0,255)\""), std::string::npos);
    EXPECT_NE(bar.back().find("stroke=\"rgb(255,"), std::string::npos);
    const auto labels = svglines(f, "<text x=\"558\"");
    ASSERT_EQ(labels.size(), 4u);
    EXPECT_NE(labels[0].find(">0</text>"), std::string::npos);
    EXPECT_NE(labels[1].find(">1</text>"), std::string::npos);
    EXPECT_NE(labels[3].find(">3</text>"), std::string::npos);
    EXPECT_NE(pdfstream(f.pdf()).find(" RG 2.0 w 545 "), std::string::npos);
    // Too low for a bar: four labels, no lines.
    Tgraphfixture low(600, 142, true);
    low.range(0, 1, 0, 1);
    low.grc->colorscale = true;
    EXPECT_TRUE(svglines(low, "<line x1=\"545\"").empty());
    EXPECT_EQ(svglines(low, "<text x=\"558\"").size(), 4u);
    // Ternary: the three corner labels and nothing else of the axes.
    f.grc->colorscale = false;
    f.grc->ternary = true;
    f.grc->ternarylabel1 = "A";
    f.grc->ternarylabel2 = "B";
    f.grc->ternarylabel3 = "C";
    const auto texts = svglines(f, "<text");
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[2],
              "<text x=\"540\" y=\"333\" font-size=\"11\" fill=\"rgb(0,0,0)\" font-family=\"Arial\">C</text>");
}

TEST(Legend, ColumnsOfFour) {
    Tgraphfixture f(600, 400);
    f.range(0, 1, 0, 1);
    f.grc->legend = true;
    f.grc->title = "not drawn";
    QStringList names;
    for (int i = 1; i <= 9; ++i)
        names << QString("n%1").arg(i);
    f.grc->legendstringlist = std::make_unique<QStringList>(names);
    f.grc->legendcolors = {0, 0xFFFF0000, 0xFF00FF00}; // shorter than the names
    const auto swatches = svglines(f, "<line");
    ASSERT_EQ(swatches.size(), 9u);
    EXPECT_EQ(swatches[0],
              "<line x1=\"60\" y1=\"16\" x2=\"70\" y2=\"16\" stroke-width=\"5\" stroke=\"rgb(255,0,0)\"/>");
    EXPECT_EQ(swatches[3].rfind("<line x1=\"60\" y1=\"52\"", 0), 0u);
    EXPECT_EQ(swatches[4].rfind("<line x1=\"270\" y1=\"16\"", 0), 0u);         // 60 + (600 - 180) / 2
    EXPECT_EQ(swatches[8].rfind("<line x1=\"480\" y1=\"16\"", 0), 0u);         // W - 120
    EXPECT_NE(swatches[2].find("stroke=\"rgb(0,0,255)\""), std::string::npos); // default palette entry 2
    const auto texts = svglines(f, "<text");
    ASSERT_EQ(texts.size(), 9u);
    EXPECT_EQ(texts[0], "<text x=\"75\" y=\"20\" font-size=\"11\" text-anchor=\"leading\" fill=\"black\" "
                        "font-family=\"Arial\">n1</text>");
    EXPECT_NE(pdfstream(f.pdf()).find("1 0 0 RG 5 w 60 384 m 70 384 l S "), std::string::npos);
    f.grc->legendstringlist->clear();
    EXPECT_TRUE(svglines(f, "<text").empty());
}

TEST(Grid, LinesAtMultiplesOfAPowerOfTen) {
    struct Case {
        double x0, x1, y0, y1;
        size_t vertical, horizontal;
        const char *firstx;
    };
    const Case cases[] = {
        {0, 1, 0, 5, 10, 4, "108"},                 // x lines 0.1 .. 1.0, y lines 1 .. 4
        {-3.5, 2, 0, 50, 6, 5, "103.636363636364"}, // first x line at -3; y lines 10 .. 50
        {0.3, 2.7, 0, 1, 2, 10, "200"},             // x lines at 1 and 2; y lines 0.1 .. 1.0
    };
    for (const auto &c : cases) {
        Tgraphfixture f(600, 400);
        f.range(c.x0, c.x1, c.y0, c.y1);
        f.grc->grid = true;
        size_t v = 0, h = 0;
        std::string first;
        for (const auto &l : svglines(f, "<line")) {
            EXPECT_NE(l.find("stroke-width=\"0.75\" stroke=\"gray\" stroke-dasharray=\"5,5\" />"), std::string::npos);
            if (l.rfind("<line x1=\"60\" y1=", 0) == 0 && l.find("x2=\"540\"") != std::string::npos)
                ++h;
            else {
                if (first.empty())
                    first = l.substr(10, l.find('"', 10) - 10);
                ++v;
            }
        }
        EXPECT_EQ(v, c.vertical) << c.x0;
        EXPECT_EQ(h, c.horizontal) << c.y1;
        EXPECT_EQ(first, c.firstx) << c.x0;
        const std::string pdf = pdfstream(f.pdf());
        EXPECT_NE(pdf.find("q \r\n[5] 0 d 0.75 w 0.5 0.5 0.5 RG "), std::string::npos);
    }
    Tgraphfixture f(600, 400);
    f.range(0, 1, 0, 1);
    f.grc->grid = true;
    f.grc->polargrid = true;
    EXPECT_TRUE(svglines(f, "<line").empty());
    // A range whose mantissas never differ draws no lines (and returns).
    f.grc->polargrid = false;
    f.grc->xscalestart = f.grc->xscaleend = 5;
    Tcanvas canvas(f.bitmap);
    drawgrid(f.grc, canvas);
}

} // namespace
