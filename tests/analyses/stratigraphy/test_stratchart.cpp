// Drawing of the stratigraphic chart: axis scaling, coordinates, the column renderers, the zone
// colours and the SVG and PDF documents written in the same pass as the bitmap.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "analyses/stratigraphy/stratchart.h"

namespace {

constexpr double chartgap = 2147483647.0;

// A chart over a selection of numeric and text columns, with panels added on demand.
struct Tchartfixture {
    Tstratchartmodel chart;
    Tstratchartdraw draw{chart};

    Tchartfixture() { chart.columns = std::make_unique<Tcolumns>(); }
    void numeric(const std::string& name, const std::vector<double>& values) {
        auto c = std::make_unique<Tcolumn>();
        c->name = name;
        c->datatype = "-";
        c->nall = static_cast<int32_t>(values.size());
        c->vec.assign(1, 0.0);
        c->vec.insert(c->vec.end(), values.begin(), values.end());
        chart.columns->columnlist.push_back(std::move(c));
        chart.columnnames.append(QString::fromStdString(name));
    }
    void text(const std::string& name, const std::vector<std::string>& values) {
        auto c = std::make_unique<Tcolumn>();
        c->name = name;
        c->datatype = "String";
        c->nall = static_cast<int32_t>(values.size());
        c->strings = values;
        chart.columns->columnlist.push_back(std::move(c));
        chart.columnnames.append(QString::fromStdString(name));
    }
    Tspanel& panel(int type, int level, int first, int last) {
        chart.addgraph();
        Tspanel& p = chart.graphs.back();
        p.typecombo = type;
        p.depthCombo = level;
        p.dataCombo = first;
        p.data2combo = last;
        return p;
    }
    void levels(double bottom, double top, bool depth) {
        chart.bottomlevel = bottom;
        chart.toplevel = top;
        chart.depthCheck = depth;
    }
    std::string svg() {
        draw.svgwrite = true;
        draw.redrawchart(false);
        draw.svgwrite = false;
        return draw.svgfile;
    }
    std::string pdf() {
        draw.pdfwrite = true;
        draw.redrawchart(false);
        draw.pdfwrite = false;
        return draw.pdffile;
    }
};

std::vector<std::string> matches(const std::string& text, const std::string& pattern) {
    std::vector<std::string> found;
    const std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        found.push_back(it->size() > 1 ? (*it)[1].str() : (*it)[0].str());
    return found;
}

// The d attributes of the document's paths (std::regex recurses too deeply on long ones).
std::vector<std::string> pathdata(const std::string& svg) {
    std::vector<std::string> found;
    const std::string tag = "<path d=\"";
    for (size_t at = svg.find(tag); at != std::string::npos; at = svg.find(tag, at + 1)) {
        const size_t start = at + tag.size();
        found.push_back(svg.substr(start, svg.find('"', start) - start));
    }
    return found;
}

size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

int runtool(const QString& tool, const QStringList& args) {
    if (QStandardPaths::findExecutable(tool).isEmpty())
        return 0;
    QProcess proc;
    proc.start(tool, args);
    proc.waitForFinished(-1);
    return proc.exitCode();
}

} // namespace

TEST(StratchartScale, CasesOfTheScalingRoutine) {
    struct Tcase {
        double fmn, fmx;
        int n;
        double valmin, step, valmax;
        int decimals;
    } cases[] = {
        {0, 1, 11, 0, 0.1, 1, 1},       // ten steps of 0.1
        {0, 0, 11, 0, 0.1, 1, 0},       // an empty range at 0 becomes 0 to 1; only 0 is labelled
        {-5, -5, 5, -6, 1.5, 0, 0},     // a negative point becomes -5 to 0
        {5, 5, 5, 0, 1.5, 6, 0},        // a positive point becomes 0 to 5
        {0, 100, 5, 0, 25, 100, 0},     // four steps of 25
        {0, 100, 11, 0, 10, 100, 0},    // the level scale of a chart 0 to 100
        {12.3, 47.9, 5, 10, 10, 50, 0}, // an offset range
        {0.001, 0.004, 4, 0.001, 0.001, 0.004, 3},
    };
    for (const Tcase& c : cases) {
        double valmin = -1, step = -1, valmax = -1;
        int fault = -1, decimals = -1;
        SCALE(c.fmn, c.fmx, c.n, valmin, step, valmax, fault, decimals);
        SCOPED_TRACE(testing::Message() << c.fmn << " to " << c.fmx << " in " << c.n);
        EXPECT_EQ(fault, 0);
        EXPECT_NEAR(valmin, c.valmin, 1e-12);
        EXPECT_NEAR(step, c.step, 1e-12);
        EXPECT_NEAR(valmax, c.valmax, 1e-12);
        EXPECT_EQ(decimals, c.decimals);
    }
    // No scale: the outputs stay as they were.
    const double nan = std::nan(""), inf = HUGE_VAL;
    const double faults[][3] = {{2, 1, 5}, {0, 1, 1}, {nan, 1, 5}, {0, inf, 5}, {-1e308, 1e308, 5}};
    for (const auto& f : faults) {
        double valmin = 7, step = 8, valmax = 9;
        int fault = 0, decimals = 4;
        SCALE(f[0], f[1], static_cast<int>(f[2]), valmin, step, valmax, fault, decimals);
        EXPECT_EQ(fault, 1);
        EXPECT_EQ(valmin, 7);
        EXPECT_EQ(step, 8);
        EXPECT_EQ(valmax, 9);
        EXPECT_EQ(decimals, 4);
    }
}

TEST(StratchartCoordinates, LevelsValuesAndInclusiveRanges) {
    Tchartfixture f;
    f.numeric("depth", {10, 25, 40});
    f.numeric("v", {1, 2, 3});
    Tspanel& p = f.panel(0, 0, 1, 1);
    p.xstart = 0;
    p.xend = 10;
    f.levels(100, 0, true);
    EXPECT_DOUBLE_EQ(f.draw.dconvert(50), 187.5);
    EXPECT_DOUBLE_EQ(f.draw.dconvert(0), 40);
    EXPECT_DOUBLE_EQ(f.draw.dconvert(100), 335);
    f.levels(0, 100, false);
    EXPECT_DOUBLE_EQ(f.draw.dconvert(100), 40);
    EXPECT_DOUBLE_EQ(f.draw.dconvert(25), 261.25);
    double d = 50, x = 5;
    f.draw.transpoint(1, 50, d, x);
    EXPECT_DOUBLE_EQ(d, 187.5);
    EXPECT_DOUBLE_EQ(x, 90); // half of the 80-pixel plotting area
    EXPECT_TRUE(f.draw.inside(1, 100, 10));
    EXPECT_TRUE(f.draw.inside(1, 0, 0));
    EXPECT_FALSE(f.draw.inside(1, 100.000001, 5));
    EXPECT_FALSE(f.draw.inside(1, 50, -1e-9));
    EXPECT_FALSE(f.draw.inside(1, std::nan(""), 5));
}

TEST(StratchartZones, TableAndExactNames) {
    EXPECT_EQ(stratzones().size(), 175u);
    EXPECT_STREQ(stratzones().front().name, "Hadean");
    EXPECT_STREQ(stratzones().back().name, "Phanerozoic");
    EXPECT_EQ(zonecolor("Paleogene"), 0xFFFD9A52u); // 253 154 82
    EXPECT_EQ(zonecolor("paleogene"), 0xFFFFFFFFu);
    EXPECT_EQ(zonecolor("Stage 10"), 0xFFE6F5C9u); // 230 245 201
    EXPECT_EQ(zonecolor("Stage 10 "), 0xFFFFFFFFu);
}

TEST(StratchartWriters, ColoursAndEllipse) {
    EXPECT_EQ(Tstratchartdraw::pdfcolor(0xFF80A5FFu), "0.502 0.647 1");
    EXPECT_EQ(Tstratchartdraw::pdfcolor(0xFF000000u), "0 0 0");
    EXPECT_EQ(Tstratchartdraw::svgcolor(0x40FDFE07u), "rgb(253,254,7)");
    EXPECT_EQ(Tstratchartdraw::pdfellipse(10, 20, 2, 2, false, true, false, "", "0 0 0", 1, "", ""),
              "q 0 0 0 rg 8 20 m 8 21.103568 8.896432 22 10 22 c 11.103568 22 12 21.103568 12 20 c "
              "12 18.896432 11.103568 18 10 18 c 8.896432 18 8 18.896432 8 20 c f Q ");
    EXPECT_EQ(Tstratchartdraw::pdfellipse(0, 0, 1, 1, true, true, false, "1 0 0", "0 0 1", 2, "o", "1 0 0 1 5 5 cm"),
              "q 1 0 0 1 5 5 cm 2 w 1 0 0 RG 0 0 1 rg /GS1 gs -1 0 m -1 0.551784 -0.551784 1 0 1 c "
              "0.551784 1 1 0.551784 1 0 c 1 -0.551784 0.551784 -1 0 -1 c -0.551784 -1 -1 -0.551784 -1 0 c B Q ");
    EXPECT_EQ(Tstratchartdraw::pdfellipse(0, 0, 1, 1, false, false, true, "", "", 1, "", "").substr(0, 8), "q -1 0 m");
}

// An empty chart makes complete documents; object offsets and the cross-reference table match the
// bytes, also with a title outside ASCII.
TEST(StratchartWriters, DocumentFrames) {
    Tchartfixture f;
    EXPECT_EQ(f.svg(), "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" "
                       "xmlns:xlink=\"http://www.w3.org/1999/xlink\" viewBox=\"0 0 60 375\" width=\"100%\" "
                       "height=\"100%\">\n</svg>\n");
    const std::string empty = f.pdf();
    EXPECT_EQ(empty.find("1 0 obj"), 10u);
    EXPECT_NE(empty.find("/MediaBox [0 0 60 375]"), std::string::npos);
    EXPECT_NE(empty.find("<< /Length 0>>\r\nstream\r\n\r\nendstream"), std::string::npos);

    f.numeric("depth", {1, 2});
    f.numeric("v", {1, 2});
    for (const char* title : {"Plain", "Fe\xc3\xa9 \xce\xb1 (x)"}) {
        f.chart.releasepanels();
        f.panel(0, 0, 1, 1).titleEdit = QString::fromUtf8(title);
        f.levels(0, 3, false);
        const std::string pdf = f.pdf();
        SCOPED_TRACE(title);
        EXPECT_EQ(f.chart.chartwidth, 160);
        EXPECT_NE(pdf.find("/MediaBox [0 0 160 375]"), std::string::npos);
        EXPECT_NE(f.svg().find("viewBox=\"0 0 160 375\""), std::string::npos);
        // Every line ends in CR LF.
        EXPECT_EQ(occurrences(pdf, "\n"), occurrences(pdf, "\r\n"));
        const size_t xref = pdf.find("\r\nxref\r\n") + 2;
        EXPECT_EQ(pdf.substr(pdf.find("startxref\r\n") + 11), std::to_string(xref) + "\r\n%%EOF\r\n");
        const std::vector<std::string> offsets = matches(pdf, "(\\d{10}) 00000 n\r\n");
        ASSERT_EQ(offsets.size(), 6u);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(pdf.substr(std::stoul(offsets[static_cast<size_t>(k)]), 7), std::to_string(k + 1) + " 0 obj");
        EXPECT_EQ(pdf.substr(xref + 11, 20), "0000000000 65535 f\r\n");
        const std::string length = matches(pdf, "<< /Length (\\d+)>>").at(0);
        const size_t stream = pdf.find("stream\r\n") + 8;
        EXPECT_EQ(pdf.substr(stream + std::stoul(length), 11), "\r\nendstream");
        const bool ascii = std::string(title) == "Plain";
        EXPECT_EQ(pdf.find("5 0 obj<</Type /Font /Subtype /Type1 /BaseFont /Helvetica>>\r\n") != std::string::npos,
                  ascii);
        EXPECT_EQ(pdf.find("/Differences") != std::string::npos, !ascii);
    }
    // Escaped texts: SVG character references, PDF string escapes.
    f.chart.graphs.back().titleEdit = QStringLiteral("a<b & (c)\\");
    EXPECT_NE(f.svg().find(">a&#60;b &#38; (c)\\</text>"), std::string::npos);
    EXPECT_NE(f.pdf().find("(a<b & \\(c\\)\\\\)Tj ET"), std::string::npos);
}

// With the depth switch on, levels 0 to 100 and 11 ticks, the left labels run 0 to 90 without
// decimals; ten additions of 10 reach 100 exactly, so there is no label 100.
TEST(StratchartLayout, LevelLabels) {
    Tchartfixture f;
    f.numeric("depth", {10, 90});
    f.numeric("v", {1, 2});
    f.panel(0, 0, 1, 1).levelsCheck = true;
    f.levels(100, 0, true);
    const std::string svg = f.svg();
    const std::vector<std::string> labels =
        matches(svg, "text-anchor=\"end\" fill=\"black\" font-family=\"Arial\">([^<]*)<");
    const std::vector<std::string> ys = matches(svg, "<text x=\"43\" y=\"([^\"]+)\"");
    ASSERT_EQ(labels.size(), 10u);
    ASSERT_EQ(ys.size(), 10u);
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(labels[static_cast<size_t>(k)], std::to_string(10 * k));
        EXPECT_DOUBLE_EQ(std::stod(ys[static_cast<size_t>(k)]) - 4, 40 + 29.5 * k);
    }
    EXPECT_EQ(f.chart.maxdecimals, 0);
}

// The X start: reset to the smallest value, read back (also with a comma), and a text that is no
// number ends the panel and the export but not the other panels.
// A title wider than its column ends in an ellipsis, the same text in the window, the SVG and the
// PDF, and stays within the column (it was cut at both ends in the window and ran past the SVG's
// right edge); a title that fits stands as it is.
TEST(StratchartLayout, LongTitlesEndInAnEllipsis) {
    const QString wide = QString::fromUtf8("Abundance \xc3\x85ngstr\xc3\xb6m\xe2\x80\x93\xc2\xb5m (-1.23e8 scale)");
    for (const QString& title : {wide, QStringLiteral("Counts")}) {
        Tchartfixture f;
        f.numeric("depth", {1, 2});
        f.numeric("v", {1, 2});
        Tspanel& p = f.panel(0, 0, 1, 1);
        p.titleEdit = title;
        ASSERT_EQ(p.graphwidth, 100);
        f.levels(0, 3, false);
        f.draw.redrawchart(true);
        const std::string svg = f.svg(), pdf = f.pdf();
        const std::vector<std::string> texts = matches(svg, "<text x=\"([^\"]+)\" y=\"12\"[^>]*>([^<]*)<");
        ASSERT_EQ(texts.size(), 1u);
        const std::string shown = matches(svg, "<text x=\"[^\"]+\" y=\"12\"[^>]*>([^<]*)<").at(0);
        const double centre = std::stod(texts[0]), x0 = centre - 40;
        if (title == wide) {
            EXPECT_EQ(shown.rfind("Abundance", 0), 0u) << shown;
            EXPECT_EQ(shown.substr(shown.size() - 3), "\xe2\x80\xa6") << shown; // ends in the ellipsis
            EXPECT_EQ(pdf.find("scale"), std::string::npos);
            EXPECT_NE(pdf.find("(Abundance"), std::string::npos);
        } else {
            EXPECT_EQ(shown, "Counts");
        }
        // The drawn title lies within its 80 pixels, its beginning at their left end.
        const QImage& bitmap = f.draw.bitmap;
        int left = bitmap.width(), right = -1;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < bitmap.width(); ++x)
                if (qGray(bitmap.pixel(x, y)) < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_GE(right, 0);
        EXPECT_GE(left, x0) << shown;
        EXPECT_LE(right, x0 + 80) << shown;
        if (title == wide)
            EXPECT_LT(left, x0 + 4) << shown;
    }
}

TEST(StratchartLayout, XStart) {
    Tchartfixture f;
    f.numeric("depth", {1, 2, 3});
    f.numeric("v", {12.3456, 20, 30});
    Tspanel& p = f.panel(1, 0, 1, 1);
    f.levels(0, 4, false);
    f.draw.redrawchart(true);
    EXPECT_EQ(p.xstartEdit, "12.346");
    EXPECT_EQ(occurrences(f.svg(), "<circle"), 2u); // 12.3456 lies before the axis
    p.xstartEdit = QStringLiteral("0,5");
    f.svg();
    EXPECT_DOUBLE_EQ(p.xstart, 0.5);
    EXPECT_TRUE(f.draw.messages.isEmpty());

    f.panel(1, 0, 1, 1).xstartEdit = QStringLiteral("0");
    f.chart.graphs[0].xstartEdit = QStringLiteral("abc");
    QTemporaryDir dir;
    const QString name = dir.filePath("chart.svg");
    EXPECT_FALSE(f.draw.exportsvg(name));
    EXPECT_FALSE(QFile::exists(name));
    EXPECT_FALSE(f.draw.svgwrite);
    ASSERT_EQ(f.draw.messages.size(), 1);
    EXPECT_EQ(f.draw.messages[0], "'abc' is not a valid floating point value");
    // The second panel was still drawn on the bitmap: its dot of 30 at level 3 is black.
    EXPECT_EQ(f.draw.bitmap.pixelColor(230, static_cast<int>(std::lround(f.draw.dconvert(3)))).red(), 0);
}

// A level column beyond the selection, or a data range beyond it, is reported and leaves the title
// and the level axis drawn.
TEST(StratchartLayout, Mismatch) {
    Tchartfixture f;
    f.numeric("depth", {1, 2});
    f.numeric("v", {1, 2});
    f.levels(0, 3, false);
    const int cases[][3] = {{2, 1, 1}, {0, 1, 2}, {-1, 1, 1}};
    for (const auto& c : cases) {
        f.chart.releasepanels();
        Tspanel& p = f.panel(0, c[0], c[1], c[2]);
        p.titleEdit = QStringLiteral("T");
        p.levelsCheck = true;
        const std::string svg = f.svg();
        ASSERT_EQ(f.draw.messages.size(), 1);
        EXPECT_EQ(f.draw.messages[0], "Mismatch between data selection and chart setup");
        EXPECT_NE(svg.find(">T</text>"), std::string::npos);
        EXPECT_NE(svg.find("<line x1=\"50\" y1=\"40\" x2=\"50\" y2=\"335\""), std::string::npos);
        EXPECT_EQ(svg.find("<path"), std::string::npos);
    }
}

// Stacked, Spindle and Zones pair each level with its own row, whatever the stored order.
TEST(StratchartRenderers, StoredOrderDoesNotMatter) {
    const std::vector<double> depth = {10, 20, 30, 40}, a = {1, 0, 3, 2}, b = {1, 0, 1, 4};
    const std::vector<std::string> z = {"Paleogene", "Neogene", "Miocene", "x"};
    const std::vector<size_t> order = {2, 0, 3, 1};
    std::string sorted[3], shuffled[3];
    for (int pass = 0; pass < 2; ++pass)
        for (int t = 0; t < 3; ++t) {
            Tchartfixture f;
            auto pick = [&](const auto& v) {
                auto w = v;
                if (pass == 1)
                    for (size_t k = 0; k < v.size(); ++k)
                        w[k] = v[order[k]];
                return w;
            };
            f.numeric("depth", pick(depth));
            f.numeric("a", pick(a));
            f.numeric("b", pick(b));
            f.text("zone", pick(z));
            f.panel(5 + t, 0, t == 2 ? 3 : 1, t == 2 ? 3 : 2);
            f.levels(0, 50, false);
            f.draw.redrawchart(true);
            (pass == 0 ? sorted : shuffled)[t] = f.svg();
        }
    for (int t = 0; t < 3; ++t)
        EXPECT_EQ(sorted[t], shuffled[t]) << "type " << 5 + t;
    // The row of zeros gives both bands zero width at level 20: the first band's path visits x = 50
    // at y of 20 both on its way down and up.
    EXPECT_EQ(occurrences(sorted[0], "<path"), 2u);
    EXPECT_NE(sorted[0].find("fill=\"rgb(128,128,128)\""), std::string::npos);
    EXPECT_NE(sorted[0].find("fill=\"rgb(0,0,255)\""), std::string::npos);
    // Zones: three rectangles (the last row has no next level), coloured by name.
    EXPECT_EQ(occurrences(sorted[2], "<rect"), 3u);
    EXPECT_NE(sorted[2].find("fill=\"rgb(253,154,82)\""), std::string::npos);
    EXPECT_NE(sorted[2].find("fill=\"rgb(255,230,25)\""), std::string::npos);
    EXPECT_NE(sorted[2].find("fill=\"rgb(255,255,0)\""), std::string::npos);
    EXPECT_NE(sorted[2].find(">Paleogene</text>"), std::string::npos);
    // Spindle: one rectangle per positive value before the last row.
    EXPECT_EQ(occurrences(sorted[1], "<rect"), 4u);
}

// Missing and non-finite inputs: nothing non-finite is drawn or written; an empty level range keeps
// the titles and axes.
TEST(StratchartRenderers, MissingAndEmptyRanges) {
    for (int type = 0; type < 8; ++type) {
        Tchartfixture f;
        f.numeric("depth", {5, chartgap, 15, 25});
        f.numeric("v", {1, 2, chartgap, 4});
        f.text("zone", {"Danian", "Eocene", "Paleocene", "Ypresian"});
        f.panel(type, 0, 1, type == 7 ? 2 : 1).titleEdit = QStringLiteral("T");
        for (auto [bottom, top] : {std::pair{0.0, 30.0}, std::pair{0.0, 0.0}}) {
            f.levels(bottom, top, false);
            f.draw.redrawchart(true);
            const std::string svg = f.svg(), pdf = f.pdf();
            SCOPED_TRACE(testing::Message() << "type " << type << " top " << top);
            for (const char* bad : {"nan", "NAN", "inf", "INF", "2147483647"}) {
                EXPECT_EQ(svg.find(bad), std::string::npos) << bad;
                EXPECT_EQ(pdf.find(bad), std::string::npos) << bad;
            }
            EXPECT_NE(svg.find(">T</text>"), std::string::npos);
            if (top == 0)
                EXPECT_EQ(svg.find("<path"), std::string::npos);
        }
    }
    // A Silhouette without a level in range keeps its two base points.
    Tchartfixture f;
    f.numeric("depth", {5, 15});
    f.numeric("v", {1, 2});
    f.panel(3, 0, 1, 1);
    f.levels(100, 200, false);
    f.draw.redrawchart(true);
    EXPECT_EQ(pathdata(f.svg()).at(0), "M 50 615.25 L 50 585.75"); // levels 5 and 15
}

// Long columns are cut into paths of at most 30001 points, each part starting at the last point of
// the part before it; points carry single precision.
TEST(StratchartRenderers, LongPathsAndSinglePrecision) {
    Tchartfixture f;
    std::vector<double> depth, v;
    for (int i = 0; i < 70000; ++i) {
        depth.push_back(i);
        v.push_back(i % 7);
    }
    f.numeric("depth", depth);
    f.numeric("v", v);
    f.panel(0, 0, 1, 1);
    f.levels(0, 69999, false);
    f.draw.redrawchart(true);
    const std::string svg = f.svg();
    const std::vector<std::string> paths = pathdata(svg);
    ASSERT_EQ(paths.size(), 3u);
    const size_t counts[] = {30001, 30002, 70000 - 60002 + 1};
    for (size_t k = 0; k < 3; ++k)
        EXPECT_EQ(occurrences(paths[k], " L ") + 1, counts[k]);
    const std::string lastofirst = paths[0].substr(paths[0].rfind(" L ") + 3);
    EXPECT_EQ(paths[1].substr(2, lastofirst.size()), lastofirst);
    const std::string pdf = f.pdf();
    EXPECT_EQ(occurrences(pdf, " m \r\n"), 3u);
    EXPECT_EQ(occurrences(pdf, "\r\nS \r\n"), 3u);
    EXPECT_EQ(occurrences(pdf, " l \r\n"), 70000u - 1); // the parts restart with " m "

    Tchartfixture g;
    g.numeric("depth", {0, 1, 2});
    g.numeric("v", {0, 73.45, 100});
    Tspanel& p = g.panel(0, 0, 1, 1);
    g.chart.setgraphwidth(p, 120); // x = value + 50
    g.levels(0, 2, false);
    g.draw.redrawchart(true);
    EXPECT_NE(g.svg().find(" L 123.449996948242 "), std::string::npos);
    EXPECT_NE(g.pdf().find("123.449996948242 "), std::string::npos);
}

// Every type as SVG and PDF passes the real readers, and the rasterised documents show the data
// where the bitmap shows them.
TEST(StratchartWriters, ReadersAndBitmapAgree) {
    QTemporaryDir dir;
    for (int type = 0; type < 8; ++type) {
        Tchartfixture f;
        f.numeric("depth", {10, 20, 30, 40, 50});
        f.numeric("a", {5, 3, 8, 1, 6});
        f.numeric("b", {2, 2, 1, 4, 3});
        f.text("zone", {"Danian", "Selandian", "Thanetian", "Ypresian", "x"});
        Tspanel& p = f.panel(type, 0, type == 7 ? 3 : 1, type == 7 ? 3 : 2);
        p.titleEdit = QStringLiteral("Type <%1> é").arg(type);
        p.levelsCheck = p.levelsrCheck = true;
        f.levels(0, 60, false);
        f.draw.redrawchart(true);
        const QString base = dir.filePath(QStringLiteral("t%1").arg(type));
        ASSERT_TRUE(f.draw.exportsvg(base + ".svg"));
        ASSERT_TRUE(f.draw.exportpdf(base + ".pdf"));
        SCOPED_TRACE(type);
        EXPECT_EQ(runtool("xmllint", {"--noout", base + ".svg"}), 0);
        EXPECT_EQ(runtool("rsvg-convert", {"-o", base + "svg.png", base + ".svg"}), 0);
        EXPECT_EQ(runtool("qpdf", {"--check", base + ".pdf"}), 0);
        EXPECT_EQ(runtool("pdftoppm", {"-png", "-r", "72", "-singlefile", base + ".pdf", base + "pdf"}), 0);
        // Compare the plotting area (no text there except the zone names) pixel by pixel.
        const QImage bitmap = f.draw.bitmap.convertToFormat(QImage::Format_Grayscale8);
        for (const QString& raster : {base + "svg.png", base + "pdf.png"}) {
            QImage other(raster);
            if (other.isNull())
                continue; // the reader is not installed
            other = other.convertToFormat(QImage::Format_ARGB32);
            // Transparent SVG background over white.
            QImage flat(other.size(), QImage::Format_ARGB32);
            flat.fill(Qt::white);
            {
                QPainter painter(&flat);
                painter.drawImage(0, 0, other);
            }
            flat = flat.convertToFormat(QImage::Format_Grayscale8);
            ASSERT_EQ(flat.size(), bitmap.size()) << raster.toStdString();
            double diff = 0;
            int pixels = 0;
            for (int y = 45; y < 330; ++y)
                for (int x = 51; x < 128; ++x) {
                    if (type == 7 && x > 80 && x < 100)
                        continue; // the rotated names use other fonts
                    diff += std::abs(bitmap.pixelColor(x, y).lightness() - flat.pixelColor(x, y).lightness());
                    ++pixels;
                }
            EXPECT_LT(diff / pixels, 12) << raster.toStdString();
        }
    }
}

// Each filled shape of the PDF takes the opacity that the window and the SVG give it: the bars are
// half transparent (alpha 128; fill-opacity 0.5), the silhouettes a quarter (alpha 64; 0.25). The
// bars were written with the silhouettes' 0.25 and came out paler in the PDF.
TEST(StratchartWriters, PdfFillsAsOpaqueAsTheWindows) {
    for (const auto& [type, svgopacity] : {std::pair{4, std::string("0.5")}, std::pair{3, std::string("0.25")}}) {
        Tchartfixture f;
        f.numeric("depth", {10, 20, 30});
        f.numeric("a", {5, 3, 8});
        f.panel(type, 0, 1, 1);
        f.levels(0, 40, false);
        f.draw.redrawchart(true);
        SCOPED_TRACE(type);
        EXPECT_NE(f.svg().find("fill-opacity=\"" + svgopacity + "\""), std::string::npos);
        const std::string pdf = f.pdf();
        const std::vector<std::string> states = matches(pdf, "rg (/GS\\d+) gs");
        ASSERT_FALSE(states.empty());
        for (const std::string& state : states)
            EXPECT_NE(pdf.find(state + " <</ca " + svgopacity + ">>"), std::string::npos) << state;
    }
}

TEST(StratchartModel, LevelRangeAndPalette) {
    Tchartfixture f;
    f.numeric("depth", {25, 10, chartgap, 40});
    f.numeric("empty", {chartgap, chartgap, chartgap, chartgap});
    f.panel(0, 1, 0, 0);
    double bottom = 0, top = 0;
    f.chart.bracketlevels(bottom, top); // only missing levels: the start values
    EXPECT_EQ(bottom, 2147483647.0);
    EXPECT_EQ(top, -2147483647.0);
    f.chart.graphs[0].depthCombo = 0;
    for (bool depth : {true, false}) {
        f.chart.depthCheck = depth;
        f.chart.bracketlevels(bottom, top);
        EXPECT_EQ(bottom, depth ? 40 : 10);
        EXPECT_EQ(top, depth ? 10 : 40);
    }
    f.levels(0, 100, false);
    f.chart.extendlevels(); // 10 to 40 lies inside: nothing narrows
    EXPECT_EQ(f.chart.bottomlevel, 0);
    EXPECT_EQ(f.chart.toplevel, 100);
    f.levels(20, 30, false);
    f.chart.extendlevels();
    EXPECT_EQ(f.chart.bottomlevel, 10);
    EXPECT_EQ(f.chart.toplevel, 40);

    // Ten stacked columns take the nine colours in turn.
    Tchartfixture g;
    g.numeric("depth", {1, 2});
    for (int k = 0; k < 10; ++k)
        g.numeric("c" + std::to_string(k), {1, 1});
    g.panel(5, 0, 1, 10);
    g.levels(0, 3, false);
    g.draw.redrawchart(true);
    const std::vector<std::string> fills = matches(g.svg(), "<path d=\"[^\"]*\" stroke=\"none\" fill=\"([^\"]*)\"");
    ASSERT_EQ(fills.size(), 10u);
    EXPECT_EQ(fills[0], "rgb(128,128,128)");
    EXPECT_EQ(fills[7], "rgb(255,255,0)");
    EXPECT_EQ(fills[8], "rgb(255,0,0)");
    EXPECT_EQ(fills[9], "rgb(128,128,128)");
}
