// Axes, colour-scale bar, legend and grid.
#include <gtest/gtest.h>

#include "graphtestutil.h"

namespace {

std::vector<std::string> svglines(Tgraphfixture& f, const std::string& prefix) {
    std::vector<std::string> r;
    for (const auto& l : splitlines(f.svg()))
        if (l.rfind(prefix, 0) == 0)
            r.push_back(l);
    return r;
}

bool contains(const std::vector<std::string>& lines, const std::string& part) {
    for (const auto& l : lines)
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
    for (const auto& t : texts)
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

// The boxes of the layout that must stand apart: every title against the tick labels of its axis,
// and neighbouring horizontal labels at least half their height apart.
void expectclear(const Taxeslayout& l, const std::string& what) {
    for (const Taxistick& t : l.yticks)
        EXPECT_FALSE(t.box.intersects(l.ytitlebox)) << what << ": " << t.label.toStdString();
    const Taxistick* previous = nullptr;
    for (const Taxistick& t : l.xticks) {
        EXPECT_FALSE(t.shown && t.box.intersects(l.xtitlebox)) << what << ": " << t.label.toStdString();
        if (!t.shown)
            continue;
        if (previous)
            EXPECT_GE(t.box.left() - previous->box.right(), t.box.height() / 2)
                << what << ": " << t.label.toStdString();
        previous = &t;
    }
}

TEST(AxesLayout, TheVerticalTitleStandsClearOfTheWidestLabel) {
    // Fixed measurer: 6 pixels a character, 13 high; the title "Power" reads upwards from x = 10,
    // 13 wide, and the labels end at 53.
    struct Tcase {
        double top;       // the vertical range 0 .. top (top .. 0 when negative)
        qsizetype widest; // the characters of its widest label
        double titleleft; // where the title's box starts
        bool level;       // the title stands level above the axis
    } cases[] = {
        {1, 3, 10, false},    // "0.0": 18 wide, clear of the title at 10 .. 23, as specified
        {0.6, 5, 10, false},  // "0.000": 30 wide, from 23; touching is not running into
        {0.06, 6, 3, false},  // "0.0000": 36 wide, from 17; moved left, 1 pixel clear
        {-0.06, 7, 11, true}, // "-0.0600": 42 wide, from 11; no room beside it: level above the labels
        {6e-5, 9, 2, true},   // "0.0000600": 54 wide, 1 past the edge: the plot area moves 3 right, so
                              // that the label and the title start 2 from the edge
    };
    for (const Tcase& c : cases) {
        Tgraphfixture f(600, 400, true);
        if (c.top > 0)
            f.range(0, 1, 0, c.top);
        else
            f.range(0, 1, c.top, 0);
        f.grc->ylabeltext = "Power";
        const Taxeslayout l = axeslayout(f.grc);
        qsizetype widest = 0;
        for (const Taxistick& t : l.yticks)
            widest = std::max(widest, t.label.size());
        EXPECT_EQ(widest, c.widest) << c.top;
        EXPECT_EQ(l.ytitlelevel, c.level) << c.top;
        EXPECT_DOUBLE_EQ(l.ytitlebox.left(), c.titleleft) << c.top;
        expectclear(l, std::to_string(c.top));
        // The documents put the title where the layout has it.
        const std::string svg = f.svg(), pdf = pdfstream(f.pdf());
        if (!c.level) {
            EXPECT_TRUE(contains(splitlines(svg),
                                 "<text transform=\"translate(" + fmtg(c.titleleft + 10) + ",215),rotate(-90)\""))
                << c.top;
            EXPECT_NE(pdf.find(" 0 1 -1 0 " + fmtg(c.titleleft + 10) + " 185 Tm 0 0 Td (Power)Tj ET "),
                      std::string::npos)
                << c.top;
        } else {
            // Above the highest label (its top at 70 - 6.5), 1 pixel clear: the box from 49.5 to 62.5.
            EXPECT_DOUBLE_EQ(l.ytitlebox.bottom(), 62.5) << c.top;
            EXPECT_TRUE(hasline(svg, "<text x=\"" + fmtg(c.titleleft + 15) +
                                         "\" y=\"59.5\" font-size=\"11\" "
                                         "text-anchor=\"middle\" fill=\"black\" font-family=\"Arial\">Power</text>"))
                << c.top;
            EXPECT_TRUE(hasline(pdf, "0 0 0 rg BT /F1 11 Tf " + pdfnum(c.titleleft) + " 340.5 Td (Power)Tj ET "))
                << c.top;
        }
    }
}

TEST(AxesLayout, CrowdedHorizontalLabelsAreThinnedTheTicksStay) {
    // 400 wide: a plot area of 280 pixels over 0 .. 3E-06 in steps of 5E-07, 46.7 pixels apart;
    // labels like "5.0E-07" are 42 wide and would stand 4.7 pixels apart.
    Tgraphfixture f(400, 300, true);
    f.range(0, 3e-6, 0, 10);
    const Taxeslayout l = axeslayout(f.grc);
    std::vector<std::string> shown, dropped;
    for (const Taxistick& t : l.xticks)
        (t.shown ? shown : dropped).push_back(t.label.toStdString());
    EXPECT_EQ(shown, (std::vector<std::string>{"0.0E+00", "1.0E-06", "2.0E-06", "3.0E-06"}));
    EXPECT_EQ(dropped, (std::vector<std::string>{"5.0E-07", "1.5E-06", "2.5E-06"}));
    expectclear(l, "E notation");
    // Every tick keeps its mark; only the labels shown are written, in both documents.
    const std::string svg = f.svg(), pdf = pdfstream(f.pdf());
    int marks = 0;
    for (const auto& line : splitlines(svg))
        marks += line.find("\" y1=\"230\"") != std::string::npos && line.find("\" y2=\"235\"") != std::string::npos;
    EXPECT_EQ(marks, 7);
    for (const std::string& label : shown) {
        EXPECT_NE(svg.find(">" + label + "</text>"), std::string::npos) << label;
        EXPECT_NE(pdf.find("(" + label + ")Tj"), std::string::npos) << label;
    }
    for (const std::string& label : dropped) {
        EXPECT_EQ(svg.find(">" + label + "</text>"), std::string::npos) << label;
        EXPECT_EQ(pdf.find("(" + label + ")Tj"), std::string::npos) << label;
    }
    // Wide enough, the same axis shows every label.
    Tgraphfixture wide(700, 300, true);
    wide.range(0, 3e-6, 0, 10);
    for (const Taxistick& t : axeslayout(wide.grc).xticks)
        EXPECT_TRUE(t.shown) << t.label.toStdString();
}

TEST(AxesLayout, TheHorizontalTitleMovesBelowTallLabels) {
    // Texts 25 high: the labels from H - 65 reach H - 40, into the title at H - 45.
    Tgraphfixture f(600, 400, true);
    const Ttextmeasurer fixed = settextmeasurer(
        [](const QFont&, const QString& text, const QPaintDevice*) { return QSizeF(6.0 * text.size(), 25); });
    f.range(0, 1, 0, 1);
    f.grc->xlabeltext = "Frequency";
    const Taxeslayout l = axeslayout(f.grc);
    EXPECT_DOUBLE_EQ(l.xtitlebox.top(), 361); // 1 below the labels' 360
    expectclear(l, "tall");
    const std::string svg = f.svg(), pdf = pdfstream(f.pdf());
    EXPECT_TRUE(hasline(svg, "<text x=\"300\" y=\"371\" font-size=\"11\" text-anchor=\"middle\" fill=\"black\" "
                             "font-family=\"Arial\">Frequency</text>"));
    EXPECT_TRUE(hasline(pdf, "0 0 0 rg BT /F1 11 Tf 273 29 Td (Frequency)Tj ET "));
    settextmeasurer(fixed);
}

TEST(AxesLayout, WhereNothingCollidesTheLayoutIsTheFixedOne) {
    Tgraphfixture f(600, 400, true);
    f.range(-3.5, 4, 0, 100);
    f.grc->xlabeltext = "Length";
    f.grc->ylabeltext = "Count";
    const Taxeslayout l = axeslayout(f.grc);
    ASSERT_TRUE(l.horizontal && l.vertical);
    ASSERT_FALSE(l.xticks.empty());
    ASSERT_FALSE(l.yticks.empty());
    for (const Taxistick& t : l.xticks) {
        EXPECT_TRUE(t.shown);
        EXPECT_DOUBLE_EQ(t.box.top(), 335);
    }
    for (const Taxistick& t : l.yticks)
        EXPECT_DOUBLE_EQ(t.box.right(), 53);
    EXPECT_EQ(l.xtitlebox, QRectF(QPointF(282, 355), QPointF(318, 368)));
    EXPECT_EQ(l.ytitlebox, QRectF(QPointF(10, 185), QPointF(23, 215)));
    EXPECT_FALSE(l.ytitlelevel);
    expectclear(l, "fixed");
}

// Tick labels that would all read the same, or that would be none at all, get the digits it takes
// to tell neighbours apart (each within a hundredth of a step of its value); a tick at rounding
// distance from zero reads 0; labels that already differ stay as they were. The SVG and PDF write
// the labels of the layout.
TEST(Axes, NeighbouringTickLabelsReadApart) {
    struct Tcase {
        const char* what;
        double x0, x1, y0, y1;
        bool negativey;
        std::vector<std::string> ylabels; // expected exactly where not empty
    } cases[] = {
        {"distance axis", 0, 1, -1.397e7, 0, true, {}},
        {"large values, small steps", 0, 1, 123455.6, 123456.8, false, {}},
        {"both axes near 1", 1.0000001, 1.0000009, 1.0000001, 1.0000009, false, {}},
        {"already apart",
         0,
         1,
         0,
         1,
         false,
         {"0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1.0"}},
    };
    for (const Tcase& c : cases) {
        Tgraphfixture f(600, 400, true);
        f.range(c.x0, c.x1, c.y0, c.y1);
        f.grc->negativey = c.negativey;
        const Taxeslayout l = axeslayout(f.grc);
        const std::string svg = f.svg(), pdf = pdfstream(f.pdf());
        for (const auto* ticks : {&l.xticks, &l.yticks}) {
            ASSERT_GE(ticks->size(), 2u) << c.what;
            const double step = std::fabs((*ticks)[1].value - (*ticks)[0].value);
            for (size_t i = 0; i < ticks->size(); ++i) {
                const Taxistick& t = (*ticks)[i];
                const std::string label = t.label.toStdString();
                if (i > 0)
                    EXPECT_NE(label, (*ticks)[i - 1].label.toStdString()) << c.what;
                EXPECT_NEAR(std::strtod(label.c_str(), nullptr), t.value, step / 100) << c.what << " " << label;
                EXPECT_EQ(label.find("E-"), std::string::npos) << c.what << " " << label;
                if (t.shown) {
                    EXPECT_NE(svg.find(">" + label + "</text>"), std::string::npos) << c.what << " " << label;
                    EXPECT_NE(pdf.find("(" + label + ")Tj"), std::string::npos) << c.what << " " << label;
                }
            }
        }
        if (c.negativey) {
            const std::string zero = l.yticks.back().label.toStdString();
            EXPECT_EQ(std::strtod(zero.c_str(), nullptr), 0) << zero;
            EXPECT_EQ(zero.find('E'), std::string::npos) << zero;
        }
        if (!c.ylabels.empty()) {
            std::vector<std::string> labels;
            for (const Taxistick& t : l.yticks)
                labels.push_back(t.label.toStdString());
            EXPECT_EQ(labels, c.ylabels);
        }
    }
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

// Crowded legends: the names of the SVG and of the PDF stand at the same places, none runs into
// another, all lie inside the picture and outside the plot area (which narrows for a legend beside
// it), and a name is shortened with "…" only where its column cannot hold it.
TEST(Legend, CrowdedNamesStandApartInsideThePicture) {
    struct Tcase {
        const char* what;
        int W, H, n;
        QString (*name)(int);
        bool shortened;         // some name ends in the ellipsis
        bool colourbar = false; // and a colour-scale bar with wide labels right of the plot area
    } cases[] = {
        {"25 series", 600, 400, 25, [](int i) { return QString("Profile of sample %1").arg(i); }, false},
        {"60 rows", 600, 400, 60, [](int i) { return QString("Row %1").arg(i); }, false},
        {"5 long names", 600, 400, 5,
         [](int i) { return QString("A name of forty characters, number %1...").arg(i).left(40); }, false},
        {"one very long name", 300, 300, 1, [](int) { return QString("x").repeated(100); }, true},
        {"many long names", 400, 300, 80,
         [](int i) { return QString("A name of forty characters, number %1...").arg(i).left(40); }, true},
        {"25 series beside a colour bar", 600, 400, 25, [](int i) { return QString("Profile of sample %1").arg(i); },
         false, true},
    };
    for (const Tcase& c : cases) {
        Tgraphfixture f(c.W, c.H, true);
        f.range(0, 1, 0, 1);
        f.grc->legend = true;
        QStringList names;
        for (int i = 1; i <= c.n; ++i)
            names << c.name(i);
        f.grc->legendstringlist = std::make_unique<QStringList>(names);
        f.grc->colorscale = c.colourbar;
        f.grc->colorscalemin = -1.23e8;
        f.grc->colorscalemax = 1.23e8;
        updatescale(f.grc);
        const std::string svg = f.svg(), pdf = pdfstream(f.pdf());
        // The names as the SVG writes them (baseline 10 below the row's top, 6 pixels a character).
        std::vector<QRectF> boxes;
        std::vector<std::string> shown;
        const std::string mark = "\" font-size=\"11\" text-anchor=\"leading\" fill=\"black\" font-family=\"Arial\">";
        std::vector<QRectF> others; // tick and colour-bar labels
        for (const std::string& l : svglines(f, "<text x=\"")) {
            const size_t at = l.find(mark);
            if (at == std::string::npos) {
                const size_t start = l.find('>') + 1, x = std::stoul(l.substr(9));
                const double y = std::stod(l.substr(l.find("y=\"") + 3));
                const double w = 6.0 * QString::fromStdString(l.substr(start, l.size() - start - 7)).size();
                others.emplace_back(QPointF(x, y - 9), QPointF(x + w, y + 2));
                continue;
            }
            const double x = std::stod(l.substr(9)), y = std::stod(l.substr(l.find("y=\"") + 3));
            const std::string name = l.substr(at + mark.size(), l.size() - at - mark.size() - 7);
            const double w = 6.0 * QString::fromStdString(name).size();
            boxes.emplace_back(QPointF(x, y - 9), QPointF(x + w, y + 2)); // 11-pixel glyphs, rows 12 apart
            shown.push_back(name);
            // The PDF's text of the same name at the same place.
            EXPECT_NE(pdf.find("BT /F1 11 Tf " + fmtg(x) + " " + fmtg(c.H - y) + " Td ("), std::string::npos)
                << c.what << " " << name;
        }
        ASSERT_EQ(boxes.size(), static_cast<size_t>(c.n)) << c.what;
        EXPECT_EQ(svg.find("E08</text>") != std::string::npos, c.colourbar) << c.what; // the bar's labels
        const double L = plotleft(f.grc), R = plotright(f.grc, c.W), B = plotbottom(f.grc, c.H);
        const QRectF plot(QPointF(L, 70), QPointF(R, B));
        EXPECT_GE(plot.width(), (c.W - 120) / 3.0) << c.what;
        bool ellipsis = false;
        for (size_t i = 0; i < boxes.size(); ++i) {
            const QRectF& b = boxes[i];
            EXPECT_TRUE(b.left() >= 0 && b.right() <= c.W && b.top() >= 0 && b.bottom() <= c.H)
                << c.what << " " << shown[i];
            EXPECT_FALSE(b.intersects(plot)) << c.what << " " << shown[i];
            for (const QRectF& o : others)
                EXPECT_FALSE(b.intersects(o)) << c.what << " " << shown[i];
            for (size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(b.intersects(boxes[j])) << c.what << " " << shown[i] << " / " << shown[j];
            const bool cut = shown[i].size() >= 3 && shown[i].substr(shown[i].size() - 3) == "\xe2\x80\xa6";
            if (!cut)
                EXPECT_EQ(shown[i], names[static_cast<qsizetype>(i)].toStdString()) << c.what;
            ellipsis = ellipsis || cut;
        }
        EXPECT_EQ(ellipsis, c.shortened) << c.what;
    }
}

TEST(Grid, LinesAtMultiplesOfAPowerOfTen) {
    struct Case {
        double x0, x1, y0, y1;
        size_t vertical, horizontal;
        const char* firstx;
    };
    const Case cases[] = {
        {0, 1, 0, 5, 10, 4, "108"},                 // x lines 0.1 .. 1.0, y lines 1 .. 4
        {-3.5, 2, 0, 50, 6, 5, "103.636363636364"}, // first x line at -3; y lines 10 .. 50
        {0.3, 2.7, 0, 1, 2, 10, "200"},             // x lines at 1 and 2; y lines 0.1 .. 1.0
    };
    for (const auto& c : cases) {
        Tgraphfixture f(600, 400);
        f.range(c.x0, c.x1, c.y0, c.y1);
        f.grc->grid = true;
        size_t v = 0, h = 0;
        std::string first;
        for (const auto& l : svglines(f, "<line")) {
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
