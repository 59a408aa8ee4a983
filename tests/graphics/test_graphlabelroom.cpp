// Room for the labels: tick labels, colour-scale labels, ternary corner labels and category names
// stay inside the picture and clear of each other, on the bitmap's layout and in the SVG and PDF
// documents; where they fit, nothing moves.
#include <gtest/gtest.h>

#include <regex>

#include "graphtestutil.h"

namespace {

// A text of a document and the columns it covers (6 pixels a character, as the fixture measures),
// from its position and anchor. Turned texts are left out.
struct Tdoctext {
    std::string text;
    double left, right;
};

std::vector<Tdoctext> svgtexts(const std::string& svg) {
    static const std::regex form(R"re(^<text x="([^"]+)" y="[^"]+" font-size="([^"]+)"[^>]*>([^<]*)</text>$)re");
    static const std::regex anchorform(R"re(text-anchor="(\w+)")re");
    std::vector<Tdoctext> r;
    for (const std::string& line : splitlines(svg)) {
        std::smatch m, a;
        if (!std::regex_match(line, m, form))
            continue;
        const double x = std::stod(m[1]), w = 6.0 * m[3].length() * std::stod(m[2]) / 11;
        const std::string anchor = std::regex_search(line, a, anchorform) ? a[1].str() : std::string();
        const double left = anchor == "end" ? x - w : anchor == "middle" ? x - w / 2 : x;
        r.push_back({m[3], left, left + w});
    }
    return r;
}

std::vector<Tdoctext> pdftexts(const std::string& pdf) {
    static const std::regex form(R"re(/F1 ([-0-9.]+) Tf ([-0-9.]+) [-0-9.]+ Td \((.*)\)Tj ET)re");
    std::vector<Tdoctext> r;
    for (const std::string& line : splitlines(pdfstream(pdf))) {
        std::smatch m;
        if (!std::regex_search(line, m, form))
            continue;
        const double x = std::stod(m[2]), w = 6.0 * m[3].length() * std::stod(m[1]) / 11;
        r.push_back({m[3], x, x + w});
    }
    return r;
}

// Every text of both documents lies between the picture's left and right edges; returns how many
// texts were looked at.
size_t expectdocumentsinside(Tgraphfixture& f, const std::string& what) {
    const double W = f.bitmap.width();
    std::vector<Tdoctext> all = svgtexts(f.svg());
    const std::vector<Tdoctext> pdf = pdftexts(f.pdf());
    all.insert(all.end(), pdf.begin(), pdf.end());
    for (const Tdoctext& t : all) {
        EXPECT_GE(t.left, 0) << what << ": " << t.text;
        EXPECT_LE(t.right, W) << what << ": " << t.text;
    }
    return all.size();
}

// The boxes of the layout lie inside the picture and the ones shown stand apart.
void expectapart(const std::vector<Taxistick>& labels, double W, double H, const std::string& what) {
    const QRectF picture(0, 0, W, H);
    const Taxistick* previous = nullptr;
    for (const Taxistick& t : labels) {
        if (!t.shown)
            continue;
        EXPECT_TRUE(picture.contains(t.box)) << what << ": " << t.label.toStdString();
        if (previous)
            EXPECT_FALSE(previous->box.intersects(t.box)) << what << ": " << t.label.toStdString();
        previous = &t;
    }
}

TEST(LabelRoom, WideVerticalTickLabelsMoveThePlotAreaRight) {
    struct Tcase {
        double y0, y1;
        std::string widest; // the widest label
        int extra;          // pixels the plot area moves right
    } cases[] = {
        {-0.00015, -0.00009, "-0.0001425", 9}, // 60 wide, 7 past the edge: 2 clear of it
        // Steps of 0.15 need eight digits to be told apart: 78 wide, 25 past the edge.
        {123455.6, 123456.8, "1.2345570E+05", 27},
        {0, 100, "10", 0}, // fits: nothing moves
    };
    for (const Tcase& c : cases) {
        Tgraphfixture f(600, 400, true);
        f.range(0, 1, c.y0, c.y1);
        f.grc->ylabeltext = "Value";
        EXPECT_EQ(f.grc->extraleft, c.extra) << c.widest;
        const Taxeslayout l = axeslayout(f.grc);
        QString widest;
        for (const Taxistick& t : l.yticks)
            if (t.label.size() > widest.size())
                widest = t.label;
        EXPECT_EQ(widest.toStdString(), c.widest);
        expectapart(l.yticks, 600, 400, c.widest);
        for (const Taxistick& t : l.yticks)
            EXPECT_FALSE(t.box.intersects(l.ytitlebox)) << c.widest;
        // The plot area runs from 60 + extra to W - 60: the scale, the clip, the frame and the
        // labels follow it in both documents.
        EXPECT_DOUBLE_EQ(f.grc->scalex, 480.0 - c.extra);
        const std::string svg = f.svg(), pdf = pdfstream(f.pdf());
        const std::string L = std::to_string(60 + c.extra), w = std::to_string(480 - c.extra);
        EXPECT_TRUE(hasline(svg, "    <rect x=\"" + L + "\" y=\"70\" width=\"" + w + "\" height=\"260\" />"));
        EXPECT_TRUE(hasline(svg, "<rect width=\"" + w + "\" height=\"260\" x=\"" + L +
                                     "\" y=\"70\" stroke=\"black\" fill=\"none\"/>"));
        EXPECT_NE(pdf.find("q " + L + " 70 " + w + " 260 re W n "), std::string::npos) << c.widest;
        EXPECT_NE(svg.find("<text x=\"" + std::to_string(52 + c.extra) + "\""), std::string::npos) << c.widest;
        EXPECT_GT(expectdocumentsinside(f, c.widest), 10u);
    }
}

TEST(LabelRoom, WideColourScaleLabelsMoveThePlotAreaLeft) {
    Tgraphfixture f(600, 400, true);
    f.grc->colorscale = true;
    f.grc->colorscalemin = -123456; // "-1.23E05": 48 wide where 42 are free
    f.grc->colorscalemax = 0;
    f.range(0, 1, 0, 1);
    EXPECT_EQ(f.grc->extraright, 8);
    EXPECT_EQ(f.grc->extraleft, 0);
    const std::string svg = f.svg();
    EXPECT_NE(svg.find("<text x=\"550\" y="), std::string::npos); // W - 42 - 8
    EXPECT_NE(svg.find("<line x1=\"537\""), std::string::npos);   // the bar 8 further left
    expectdocumentsinside(f, "colour scale");
    // Labels that fit leave the bar where it was.
    f.grc->colorscalemin = 0;
    f.grc->colorscalemax = 3;
    updatescale(f.grc);
    EXPECT_EQ(f.grc->extraright, 0);
    EXPECT_NE(f.svg().find("<text x=\"558\" y="), std::string::npos);
}

TEST(LabelRoom, TernaryCornerLabelsStayInsideTheTriangleTheirSizeOnlyWhereNeeded) {
    struct Tcase {
        int W;
        QString top, left, right;
        double size; // the font size they end at
    } cases[] = {
        {360, "SepalWidth", "PetalLength", "PetalWidth", 11}, // 60 to 66 wide: moved in
        {360, "A", "B", "C", 11},                             // short: where they always were
        {200, "Long top corner name", "Left corner name is long", "Right corner name too",
         7}, // 11, 9, 8, then 7: the bottom two fit beside each other
    };
    for (const Tcase& c : cases) {
        Tgraphfixture f(c.W, 380, true);
        // 6 pixels a character at the size 11, in proportion at other sizes.
        settextmeasurer([](const QFont& font, const QString& text, const QPaintDevice*) {
            const double scale = font.pointSizeF() / 0.75 / 11;
            return QSizeF(6.0 * text.size() * scale, 13 * scale);
        });
        f.grc->ternary = true;
        f.grc->frame = false;
        f.grc->ternarylabel1 = c.top;
        f.grc->ternarylabel2 = c.left;
        f.grc->ternarylabel3 = c.right;
        f.range(0, 1, 0, 1);
        const std::string what = c.left.toStdString();
        EXPECT_EQ(expectdocumentsinside(f, what), 6u) << what;
        std::vector<Tdoctext> svg = svgtexts(f.svg());
        ASSERT_EQ(svg.size(), 3u);
        EXPECT_LE(svg[1].right + 4, svg[2].left) << what; // the bottom two stand apart
        EXPECT_NE(f.svg().find("font-size=\"" + fmtg(c.size) + "\""), std::string::npos) << what;
        if (c.top == "A") {
            // Unmoved, the bottom ones keep their corners as anchors.
            EXPECT_TRUE(hasline(f.svg(), "<text x=\"60\" y=\"313\" font-size=\"11\" fill=\"rgb(0,0,0)\" "
                                         "font-family=\"Arial\" text-anchor=\"end\">B</text>"));
        }
    }
}

TEST(LabelRoom, TurnedCategoryNamesGetRoomBelowOrAnEllipsis) {
    const QStringList names{"SepalLength", "SepalWidth", "PetalLength", "PetalWidth"};
    // "SepalLength" (66 long, from 3 below the plot area) fits in the 70 pixels below it; a name of
    // 20 characters needs 53 more, which a picture 170 high cannot give (it keeps half of its plot
    // area's height): there the name is shortened.
    for (const QString& longest : {QString("SepalLength"), QString("A name of twenty chr")}) {
        for (const int H : {448, 170}) {
            Tgraphfixture f(556, H, true);
            f.grc->xlabels = true;
            QStringList list = names;
            list[0] = longest;
            f.grc->xlabelstringlist = std::make_unique<QStringList>(list);
            f.grc->M = 4;
            f.range(0, 5, 0, 10);
            const std::string what = longest.toStdString() + " " + std::to_string(H);
            const double need = 3 + 6.0 * longest.size() - 70; // below the usual bottom margin
            const int room = (H - 140) / 2;
            const int extra = need > 0 ? std::min(room, static_cast<int>(std::ceil(need)) + 2) : 0;
            EXPECT_EQ(f.grc->extrabottom, extra) << what;
            const Taxeslayout l = axeslayout(f.grc);
            ASSERT_EQ(l.xcategories.size(), 4u) << what;
            expectapart(l.xcategories, 556, H, what);
            const bool shortened = need + 2 > room;
            EXPECT_EQ(l.xcategories[0].label.endsWith(QChar(0x2026)), shortened) << what;
            EXPECT_EQ(l.xcategories[1].label, "SepalWidth") << what;
            // The documents turn the names at the place the layout has them.
            const std::string svg = f.svg();
            const QPointF at(l.xcategories[1].pixel - 8 + 10, H - 67 - extra + 60);
            EXPECT_NE(svg.find("<text transform=\"translate(" + fmtg(at.x()) + "," + fmtg(at.y()) + "),rotate(-90)\""),
                      std::string::npos)
                << what;
        }
    }
}

TEST(LabelRoom, CrowdedCategoryNamesAreThinnedLikeNumbers) {
    for (const bool flip : {false, true}) {
        Tgraphfixture f(392, 360, true);
        QStringList list;
        for (int i = 1; i <= 150; ++i)
            list << QString("n%1").arg(i);
        f.grc->xlabels = true;
        f.grc->flipaxes = flip;
        f.grc->xlabelstringlist = std::make_unique<QStringList>(list);
        f.grc->M = 150;
        if (flip)
            f.range(0, 10, 0, 151);
        else
            f.range(0, 151, 0, 10);
        const Taxeslayout l = axeslayout(f.grc);
        ASSERT_EQ(l.xcategories.size(), 150u);
        expectapart(l.xcategories, 392, 360, flip ? "flipped" : "turned");
        // Every other one, then every fourth, ...: the first and every k-th after it stay.
        size_t k = 0;
        while (k + 1 < l.xcategories.size() && !l.xcategories[k + 1].shown)
            ++k;
        ++k;
        EXPECT_GE(k, 8u);
        for (size_t i = 0; i < l.xcategories.size(); ++i)
            EXPECT_EQ(l.xcategories[i].shown, i % k == 0) << i;
        const std::string svg = f.svg();
        EXPECT_NE(svg.find(">n1</text>"), std::string::npos);
        EXPECT_EQ(svg.find(">n2</text>"), std::string::npos);
        expectdocumentsinside(f, "crowded");
    }
    // A few names all show.
    Tgraphfixture f(392, 360, true);
    f.grc->xlabels = true;
    f.grc->xlabelstringlist = std::make_unique<QStringList>(QStringList{"a", "b", "c"});
    f.grc->M = 3;
    f.range(0, 4, 0, 10);
    for (const Taxistick& t : axeslayout(f.grc).xcategories)
        EXPECT_TRUE(t.shown);
}

TEST(LabelRoom, WideCategoryNamesBesideThePlotAreaMoveItRight) {
    // Flipped x categories and y categories stand right-aligned 3 pixels left of the plot area.
    for (const bool ycategories : {false, true}) {
        Tgraphfixture f(556, 448, true);
        const QStringList list{"SepalLength", "Petal"};
        if (ycategories) {
            f.grc->ylabels = true;
            f.grc->ylabelstringlist = std::make_unique<QStringList>(list);
            f.grc->N = 2;
        } else {
            f.grc->xlabels = true;
            f.grc->flipaxes = true;
            f.grc->xlabelstringlist = std::make_unique<QStringList>(list);
            f.grc->M = 2;
        }
        f.range(0, 10, -1, 3);
        EXPECT_EQ(f.grc->extraleft, 11); // 66 wide where 57 are free: 9 past the edge, 2 clear
        const Taxeslayout l = axeslayout(f.grc);
        expectapart(ycategories ? l.ycategories : l.xcategories, 556, 448, "beside");
        expectdocumentsinside(f, "beside");
    }
}

} // namespace
