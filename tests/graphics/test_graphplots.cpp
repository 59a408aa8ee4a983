// Statistical plot builders: bars, steps, stems, box plots, rose diagrams and histograms.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "graphtestutil.h"
#include "tests/support/numlibtesting.h"

namespace {

const double M = MISSING;

std::vector<const grobject*> ofkind(const grcontext* grc, otype kind) {
    std::vector<const grobject*> r;
    for (const auto& o : grc->grobjects)
        if (o->otyp == kind)
            r.push_back(o.get());
    return r;
}

// Counts of the histogram bars (their height).
std::vector<double> barheights(const grcontext* grc) {
    std::vector<double> r;
    for (const grobject* o : ofkind(grc, otype::Rec))
        r.push_back(o->y1);
    return r;
}

using Histograms = NumlibTest; // records the library's messages

TEST(BarsStepsStems, WorkedCases) {
    Tgraphfixture f;
    addbars(f.grc, {0, 5, M, 7, 8}, 2, 2, {0, 1, 2, 3}, false, 1); // row 4 has no colour
    const auto bars = ofkind(f.grc, otype::Rec);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_DOUBLE_EQ(bars[1]->x1, 3.0);
    EXPECT_DOUBLE_EQ(bars[1]->x2, 3.25);
    EXPECT_EQ(bars[1]->y1, 0);
    EXPECT_EQ(bars[1]->y2, 7);
    EXPECT_EQ(bars[1]->Color, 3u);
    EXPECT_EQ(bars[1]->tag, 1);
    cleargraph(f.grc);
    addbars(f.grc, {0, 5}, 1, 1, {0, 9}, true, 1);
    EXPECT_EQ(f.grc->grobjects[0]->x1, 0);
    EXPECT_DOUBLE_EQ(f.grc->grobjects[0]->y1, 0.75);
    EXPECT_EQ(f.grc->grobjects[0]->x2, 5);

    cleargraph(f.grc);
    addsteps(f.grc, {0, 1, M, 3}, 0xFF000000, false, 1);
    auto lines = ofkind(f.grc, otype::Line);
    ASSERT_EQ(lines.size(), 2u); // no riser: the next value is missing; row 3 is the last
    EXPECT_EQ((std::array<double, 4>{lines[0]->x1, lines[0]->y1, lines[0]->x2, lines[0]->y2}),
              (std::array<double, 4>{1, 1, 2, 1}));
    EXPECT_EQ((std::array<double, 4>{lines[1]->x1, lines[1]->y1, lines[1]->x2, lines[1]->y2}),
              (std::array<double, 4>{3, 3, 4, 3}));
    cleargraph(f.grc);
    addsteps(f.grc, {0, 1, 3}, 0xFF000000, true, 0);
    lines = ofkind(f.grc, otype::Line);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ((std::array<double, 4>{lines[1]->x1, lines[1]->y1, lines[1]->x2, lines[1]->y2}),
              (std::array<double, 4>{1, 1, 3, 1})); // the riser, flipped

    cleargraph(f.grc);
    addstems(f.grc, {0, 4, M, -2}, 0xFF0000FF, false, 1);
    ASSERT_EQ(f.grc->grobjects.size(), 4u);
    EXPECT_EQ(f.grc->grobjects[2]->x1, 3);
    EXPECT_EQ(f.grc->grobjects[2]->y2, -2);
    EXPECT_EQ(f.grc->grobjects[3]->otyp, otype::Dot);
    EXPECT_EQ(f.grc->grobjects[3]->y1, -2);
}

struct Tbox {
    double q1, q2, q3, low, high; // the box, the whisker ends
};
Tbox boxof(const grcontext* grc) {
    const auto lines = ofkind(grc, otype::Line);
    const auto rec = ofkind(grc, otype::Rec);
    return {rec.empty() ? 0 : rec[0]->y1, lines[2]->y1, rec.empty() ? 0 : rec[0]->y2, lines[0]->y1, lines[1]->y1};
}

TEST(BoxPlots, WorkedCases) {
    Tgraphfixture f;
    TarrayD v = {0, 5, 3, M, 1, 4, 2};
    addboxplot(f.grc, v, 1, false, false, false, 1, 1);
    const Tbox a = boxof(f.grc);
    EXPECT_EQ((std::array<double, 5>{a.q1, a.q2, a.q3, a.low, a.high}), (std::array<double, 5>{1.5, 3, 4.5, 1, 5}));
    EXPECT_EQ(v, (TarrayD{0, 1, 2, 3, 4, 5, M})); // sorted, the missing value after
    cleargraph(f.grc);
    addboxplot(f.grc, v, 2, false, false, false, 1, 1);
    const Tbox b = boxof(f.grc);
    EXPECT_EQ((std::array<double, 3>{b.q1, b.q2, b.q3}), (std::array<double, 3>{2, 3, 4})); // Round(4.5) = 4

    // 1..9, 100 with outliers: a Star at 100, the upper whisker at 9.
    cleargraph(f.grc);
    TarrayD w = {0, 100, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    addboxplot(f.grc, w, 1, false, true, false, 2, 1);
    const Tbox c = boxof(f.grc);
    EXPECT_EQ((std::array<double, 5>{c.q1, c.q3, c.low, c.high, c.q2}), (std::array<double, 5>{2.75, 8.25, 1, 9, 5.5}));
    const auto stars = ofkind(f.grc, otype::Star);
    ASSERT_EQ(stars.size(), 1u);
    EXPECT_EQ(stars[0]->x1, 2);
    EXPECT_EQ(stars[0]->y1, 100);
    EXPECT_TRUE(ofkind(f.grc, otype::Circle).empty());
    // Outliers between the fences get circles.
    cleargraph(f.grc);
    TarrayD u = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 20};
    addboxplot(f.grc, u, 1, false, true, true, 1, 1);
    ASSERT_EQ(ofkind(f.grc, otype::Circle).size(), 1u);
    EXPECT_EQ(ofkind(f.grc, otype::Circle)[0]->x1, 20); // flipped

    // One value: every quartile is that value, by either method.
    for (int method : {1, 2}) {
        cleargraph(f.grc);
        TarrayD one = {0, 7};
        addboxplot(f.grc, one, method, false, true, false, 1, 1);
        const Tbox d = boxof(f.grc);
        EXPECT_EQ((std::array<double, 5>{d.q1, d.q2, d.q3, d.low, d.high}), (std::array<double, 5>{7, 7, 7, 7, 7}));
    }
    // Nothing for a sample without values.
    cleargraph(f.grc);
    TarrayD none = {0, M};
    addboxplot(f.grc, none, 1, true, true, false, 1, 1);
    EXPECT_TRUE(f.grc->grobjects.empty());
}

TEST(BoxPlots, NotchIsCutAtTheQuartiles) {
    Tgraphfixture f;
    TarrayD v = {0, 1, 2, 3, 4, 5};
    addboxplot(f.grc, v, 1, true, false, false, 1, 2);
    ASSERT_TRUE(ofkind(f.grc, otype::Rec).empty());
    const auto poly = ofkind(f.grc, otype::Polygon);
    ASSERT_EQ(poly.size(), 1u);
    EXPECT_EQ(f.grc->grobjects.back().get(), poly[0]); // after the lines
    EXPECT_EQ(poly[0]->tag, 0);
    EXPECT_EQ(poly[0]->fillColor, 0xFFD2B48Cu);
    // h = 1.58 * 3 / sqrt(5) = 2.12 reaches beyond Q1 = 1.5 and Q3 = 4.5 from Q2 = 3.
    EXPECT_EQ(poly[0]->pointlisty, (std::vector<double>{4.5, 4.5, 4.5, 3, 1.5, 1.5, 1.5, 1.5, 3, 4.5}));
    EXPECT_EQ(poly[0]->pointlistx, (std::vector<double>{0.5, 1.5, 1.5, 1.25, 1.5, 1.5, 0.5, 0.5, 0.75, 0.5}));
    EXPECT_DOUBLE_EQ(ofkind(f.grc, otype::Line)[2]->x1, 0.75); // the median half as wide
}

TEST_F(Histograms, CountsAndRange) {
    Tgraphfixture f;
    double lo = M, hi = M;
    addhistogram(f.grc, {0, 0, 1, 2, 3, 4, M}, 0, 1, 0, 4, lo, hi, false, false, false, false, false);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 4);
    EXPECT_EQ(barheights(f.grc), (std::vector<double>{1, 1, 1, 2}));
    const grobject& bar = *ofkind(f.grc, otype::Rec)[0];
    EXPECT_TRUE(bar.transparent);
    EXPECT_EQ(bar.Color, 0xFF0000FFu);
    EXPECT_EQ(bar.x1, 0);
    EXPECT_EQ(bar.x2, 1);

    cleargraph(f.grc);
    lo = 1, hi = 3;
    addhistogram(f.grc, {0, 0.5, 1, 2, 3, 3.5}, 0, 1, 0, 2, lo, hi, false, false, false, false, false);
    EXPECT_EQ(barheights(f.grc), (std::vector<double>{1, 2})); // 0.5 and 3.5 lie outside 1 .. 3
    cleargraph(f.grc);
    addhistogram(f.grc, {0, 0, 1, 2, 3, 3.5}, 0, 1, 0, 2, lo, hi, false, false, false, false, false);
    EXPECT_EQ(barheights(f.grc), (std::vector<double>{1, 2})); // 0 is not counted

    // Series 1 of 2, downward and flipped.
    cleargraph(f.grc);
    lo = 0, hi = 4;
    addhistogram(f.grc, {0, 0, 1, 2, 3, 4}, 1, 2, 0, 4, lo, hi, false, false, true, false, true);
    const grobject& down = *ofkind(f.grc, otype::Rec)[3];
    EXPECT_EQ(down.x1, 0);
    EXPECT_EQ(down.x2, -2);
    EXPECT_EQ(down.y1, 3);
    EXPECT_EQ(down.y2, 4);
    EXPECT_EQ(down.Color, 0xFFFF0000u);

    cleargraph(f.grc);
    lo = hi = M;
    addhistogram(f.grc, {0, 5, 5, 5}, 0, 1, 0, 3, lo, hi, true, true, false, true, false);
    EXPECT_TRUE(f.grc->grobjects.empty());
    EXPECT_EQ(messages, std::vector<std::string>{"No spread in data"});
    lo = 3, hi = 1; // reversed: nothing, silently
    addhistogram(f.grc, {0, 2}, 0, 1, 0, 3, lo, hi, true, true, false, true, false);
    lo = 0, hi = 1; // no bins
    addhistogram(f.grc, {0, 0.5}, 0, 1, 0, 0, lo, hi, true, true, false, true, false);
    EXPECT_TRUE(f.grc->grobjects.empty());
    EXPECT_EQ(messages.size(), 1u);
}

// The bars count the values from the start to the end, both included, and nothing else.
TEST_F(Histograms, BinsHoldOnlyTheValuesInTheRange) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    struct Tcase {
        double v;
        int bins;
        double start, end;
        int bin;
    };
    const Tcase cases[] = {
        {1.5, 2, 1.5, 5.5, 1}, // the start
        {3.5, 2, 1.5, 5.5, 2}, // an inner edge opens the next bin
        {5.5, 2, 1.5, 5.5, 2}, // the end, in the last bin
        {6, 2, 1.5, 5.5, 0},   // less than a bin above the end
        {1, 2, 1.5, 5.5, 0},   // less than a bin below the start
        {1.4999999999, 2, 1.5, 5.5, 0},
        {0.8999999999999999, 5, 0, 0.9, 5}, // just below the end, its quotient rounds to 5: the last bin
        {2, 2, 4, 1, 2},                    // start above the end: the bins run downwards
        {4.5, 2, 4, 1, 0},
        {0.5, 2, 4, 1, 0},
        {3, 2, 3, 3, 0}, // start = end
        {3, 0, 1, 4, 0}, // no bins
        {nan, 2, 1, 4, 0},
        {inf, 2, 1, 4, 0},
        {2, 2, -inf, 4, 0},
    };
    for (const Tcase& c : cases)
        EXPECT_EQ(histogrambin(c.v, c.bins, c.start, c.end), c.bin) << c.v << " " << c.start << " " << c.end;
    // The worked case of the window: 1, 1, 2, 2, 2, 3, 4, 4, 5, 6, 6, 6 in two bins from 1.5 to
    // 5.5 (R 4.2 hist(x[x >= 1.5 & x <= 5.5], breaks = c(1.5, 3.5, 5.5))$counts: 4 3).
    Tgraphfixture f;
    double lo = 1.5, hi = 5.5;
    addhistogram(f.grc, {0, 1, 1, 2, 2, 2, 3, 4, 4, 5, 6, 6, 6}, 0, 1, 0, 2, lo, hi, false, false, false, false, false);
    EXPECT_EQ(barheights(f.grc), (std::vector<double>{4, 3}));
}

// A hidden sample checked against R 4.2: binom.test(c, n)$conf.int * n, dnorm(x, mean, sd) * bw * n,
// and the bandwidth, bin number and kernel curve by the formulas (R's bw.nrd0 takes its quartiles
// differently: 0.960779762942404 here).
const TarrayD sample = {0, 2.1, 3.4, 1.9, 5.6, 4.4, 3.3, 2.8, 6.1, 4.9, 3.0, 3.7, 2.2, 7.5, 0.4, MISSING};

TEST_F(Histograms, ConfidenceBarsAndCurvesMatchR) {
    Tgraphfixture f;
    double lo = M, hi = M;
    addhistogram(f.grc, sample, 0, 1, 0xFF123456, 4, lo, hi, true, true, false, true, false);
    EXPECT_EQ(barheights(f.grc), (std::vector<double>{3, 6, 3, 2}));
    EXPECT_EQ(ofkind(f.grc, otype::Rec)[0]->Color, 0xFF123456u);
    const auto bars = ofkind(f.grc, otype::Vertbarline);
    ASSERT_EQ(bars.size(), 4u);
    const double R[4][2] = {{0.652110030458142, 7.11165947867861},
                            {2.47255525974965, 9.9594683994637},
                            {0.652110030458142, 7.11165947867861},
                            {0.249123216764681, 5.99380825273578}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(bars[static_cast<size_t>(i)]->y1, R[i][0], 1e-7) << i;
        EXPECT_NEAR(bars[static_cast<size_t>(i)]->y2, R[i][1], 1e-7) << i;
    }
    EXPECT_DOUBLE_EQ(bars[0]->x1, 0.4 + 7.1 / 8);
    const auto curves = ofkind(f.grc, otype::Polygon);
    ASSERT_EQ(curves.size(), 2u);
    const grobject& normal = *curves[0];
    ASSERT_EQ(normal.pointlistx.size(), 201u);
    EXPECT_EQ(normal.Color, 0xFF0000FFu); // the series colour, whatever colour was given
    EXPECT_EQ(normal.tag, 2);
    EXPECT_EQ(normal.pointlisty[0], 0); // closed along the axis
    EXPECT_EQ(normal.pointlisty[200], 0);
    const std::pair<int, double> dn[] = {{50, 2.6629675929488}, {100, 5.19808612227334}, {137, 2.78669104310549}};
    for (auto [j, y] : dn)
        EXPECT_NEAR(normal.pointlisty[static_cast<size_t>(j)], y, 1e-12) << j;
    EXPECT_DOUBLE_EQ(normal.pointlistx[100], 3.95);
    const grobject& kernel = *curves[1];
    EXPECT_NEAR(kernel.pointlistx[100], 3.95, 1e-12);
    EXPECT_NEAR(kernel.pointlisty[100], 4.39733045995891, 1e-12);
    EXPECT_NEAR(kernel.pointlisty[150], 0.82975270000813, 1e-12);
    EXPECT_NEAR(kernelbandwidth(sample), 1.00097511278149, 1e-13);
    EXPECT_EQ(optimalbins(sample), 3); // Round(2.6006)
}

TEST_F(Histograms, BinRuleAndBandwidthEdges) {
    EXPECT_EQ(optimalbins({0, 1, 1, 1, 1, 5}), 2); // IQR 0
    EXPECT_EQ(optimalbins({0, 1, 2}), 2);          // Round(0.8) = 1 is raised to 2
    EXPECT_EQ(kernelbandwidth({0, 3, 3, 3}), 0);
    // Confidence limits of a bin holding every value and of an empty bin.
    Tgraphfixture f;
    double lo = 0, hi = 2;
    addhistogram(f.grc, {0, 0.1, 0.2, 0.3}, 0, 1, 0, 2, lo, hi, false, false, false, true, false);
    const auto bars = ofkind(f.grc, otype::Vertbarline);
    EXPECT_EQ(bars[0]->y2, 3);
    EXPECT_EQ(bars[1]->y1, 0);
    EXPECT_NEAR(bars[1]->y2, 3 * 0.707598226178713, 1e-9); // R: binom.test(0, 3)$conf.int[2]
}

TEST(RoseDiagrams, CountsSectorsAndDensity) {
    Tgraphfixture f;
    int maxcount = -1;
    addrosediagram(f.grc, {0, 0, 90, 180, 270, 360, -5, 400, M}, 0, 4, false, false, false, true, true, true, maxcount);
    EXPECT_EQ(maxcount, 2);
    EXPECT_TRUE(f.grc->grobjects.empty()); // draw off
    addrosediagram(f.grc, {0, 0, 90, 180, 270, 360, -5, 400, M}, 0, 4, true, true, true, true, true, true, maxcount);
    const auto sectors = ofkind(f.grc, otype::Sector);
    ASSERT_EQ(sectors.size(), 4u);
    EXPECT_EQ((std::array<QString, 4>{sectors[0]->text, sectors[1]->text, sectors[2]->text, sectors[3]->text}),
              (std::array<QString, 4>{"1", "1", "1", "2"}));
    EXPECT_DOUBLE_EQ(sectors[3]->r, std::sqrt(2.0));
    EXPECT_EQ(sectors[1]->a1, 90);
    EXPECT_EQ(sectors[1]->a2, 180);
    EXPECT_EQ(ofkind(f.grc, otype::TxtCenter).size(), 2u); // axial: no labels past the first half
    const auto curve = ofkind(f.grc, otype::Polyline);
    ASSERT_EQ(curve.size(), 1u);
    ASSERT_EQ(curve[0]->pointlistx.size(), 50u);
    EXPECT_EQ(curve[0]->Color, 0xFF800000u);
    EXPECT_NEAR(curve[0]->pointlistx[0], curve[0]->pointlistx[49], 1e-12); // the last point repeats the first
    // No bins, and a bandwidth of 0: no density curve.
    cleargraph(f.grc);
    addrosediagram(f.grc, {0, 10}, 0, 0, false, false, true, true, true, true, maxcount);
    EXPECT_EQ(maxcount, 0);
    addrosediagram(f.grc, {0, 10, 10}, 0, 4, false, false, true, true, true, false, maxcount);
    EXPECT_EQ(ofkind(f.grc, otype::Sector).size(), 4u);
    EXPECT_TRUE(ofkind(f.grc, otype::Polyline).empty());
}

} // namespace
