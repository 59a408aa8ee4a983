// Every name beside the mark it names and inside the picture, the same in the bitmap's layout, the
// SVG and the PDF: category names beside their bars, names above the plot area, labels moved by
// the de-cluttering or reaching past the plot area, axis titles and legends, centred axes.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "graphtestutil.h"

namespace {

// A text of a document: its anchor point (SVG x and y, or the PDF text position turned into
// picture rows), its anchor, the angle of a turned text and the text.
struct Tplaced {
    std::string text;
    double x = 0, y = 0;
    std::string anchor; // "end", "middle" or empty
    double angle = 0;
};

std::vector<Tplaced> svgplaced(const std::string& svg) {
    static const std::regex level(R"re(^<text x="([^"]+)" y="([^"]+)"[^>]*>([^<]*)</text>$)re");
    static const std::regex turned(
        R"re(^<text transform="translate\(([^,]+),([^)]+)\),rotate\(([^)]+)\)"[^>]*>([^<]*)</text>$)re");
    static const std::regex anchorform(R"re(text-anchor="(\w+)")re");
    std::vector<Tplaced> r;
    for (const std::string& line : splitlines(svg)) {
        std::smatch m, a;
        if (std::regex_match(line, m, level)) {
            Tplaced t{m[3], std::stod(m[1]), std::stod(m[2])};
            if (std::regex_search(line, a, anchorform))
                t.anchor = a[1];
            r.push_back(t);
        } else if (std::regex_match(line, m, turned)) {
            r.push_back({m[4], std::stod(m[1]), std::stod(m[2]), "", std::stod(m[3])});
        }
    }
    return r;
}

// PDF texts at their page position (Td, or the translation of a Tm), y counted from the top.
std::vector<Tplaced> pdfplaced(const std::string& pdf, double H) {
    static const std::regex level(R"re(Tf ([-0-9.]+) ([-0-9.]+) Td \((.*)\)Tj ET)re");
    static const std::regex turned(
        R"re(Tf [-0-9.]+ ([-0-9.]+) [-0-9.]+ [-0-9.]+ ([-0-9.]+) ([-0-9.]+) Tm 0 0 Td \((.*)\)Tj ET)re");
    std::vector<Tplaced> r;
    for (const std::string& line : splitlines(pdfstream(pdf))) {
        std::smatch m;
        if (std::regex_search(line, m, turned))
            r.push_back({m[4], std::stod(m[2]), H - std::stod(m[3]), "", std::stod(m[1]) == 0 ? -90.0 : 0.0});
        else if (std::regex_search(line, m, level))
            r.push_back({m[3], std::stod(m[1]), H - std::stod(m[2])});
    }
    return r;
}

const Tplaced* find(const std::vector<Tplaced>& texts, const std::string& text) {
    for (const Tplaced& t : texts)
        if (t.text == text)
            return &t;
    return nullptr;
}

// The room a document text takes as the fixture measures (6 pixels a character at size 11, 8
// above the base line, as high as capitals and digits, and 2 below it), level or reading upwards.
QRectF boxof(const Tplaced& t) {
    const double w = 6.0 * QString::fromStdString(t.text).size();
    if (t.angle == -90)
        return QRectF(QPointF(t.x - 8, t.y - w), QPointF(t.x + 2, t.y));
    const double left = t.anchor == "end" ? t.x - w : t.anchor == "middle" ? t.x - w / 2 : t.x;
    return QRectF(QPointF(left, t.y - 8), QPointF(left + w, t.y + 2));
}

// Every text of the list inside the picture, and none over another one.
void expectapartinside(const std::vector<Tplaced>& texts, double W, double H, const std::string& what) {
    const QRectF picture(0, 0, W, H);
    for (size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].text.empty())
            continue;
        const QRectF a = boxof(texts[i]);
        EXPECT_TRUE(picture.contains(a)) << what << ": " << texts[i].text;
        for (size_t j = i + 1; j < texts.size(); ++j)
            EXPECT_FALSE(!texts[j].text.empty() && a.intersects(boxof(texts[j])))
                << what << ": " << texts[i].text << " / " << texts[j].text;
    }
}

// The texts of a document written inside its plot-area clip (SVG group, PDF q ... Q).
std::vector<std::string> clippedtexts(const std::string& document, bool pdf) {
    static const std::regex svgtext(R"re(>([^<]*)</text>$)re"), pdftext(R"re(\((.*)\)Tj ET)re");
    std::vector<std::string> r;
    bool in = false;
    for (const std::string& line : splitlines(pdf ? pdfstream(document) : document)) {
        if (line == (pdf ? "Q " : "</g>"))
            in = false;
        std::smatch m;
        if (in && std::regex_search(line, m, pdf ? pdftext : svgtext))
            r.push_back(m[1]);
        if (pdf ? line.rfind("q ", 0) == 0 && line.find(" re W n") != std::string::npos
                : line == "<g clip-path=\"url(#cliprect)\">")
            in = true;
    }
    return r;
}

// The labels of both documents: each inside the picture, drawn whole outside the clip where it
// reaches beyond the plot area, as the window (without frame) shows it; returns them (SVG first).
std::vector<Tplaced> expectlabelsdrawn(Tgraphfixture& f, const QStringList& names, const std::string& what) {
    const double W = f.bitmap.width(), H = f.bitmap.height();
    const QRectF plot(plotleft(f.grc), 70, plotwidth(f.grc, W), plotheight(f.grc, H));
    const std::string svg = f.svg(), pdf = f.pdf();
    std::vector<Tplaced> r;
    for (const bool inpdf : {false, true}) {
        const std::vector<Tplaced> texts = inpdf ? pdfplaced(pdf, H) : svgplaced(svg);
        const std::vector<std::string> clipped = clippedtexts(inpdf ? pdf : svg, inpdf);
        for (const QString& name : names) {
            // The name or its shortened form (ending in an ellipsis, "?" in the PDF's encoding).
            const Tplaced* t = nullptr;
            const std::string whole = name.toStdString(), ellipsis = inpdf ? "\x85" : "\xE2\x80\xA6";
            for (const Tplaced& c : texts) {
                const size_t n = c.text.size(), e = ellipsis.size();
                const bool shortened =
                    n > e && c.text.compare(n - e, e, ellipsis) == 0 && whole.compare(0, n - e, c.text, 0, n - e) == 0;
                if (c.text == whole || shortened)
                    t = &c;
            }
            EXPECT_NE(t, nullptr) << what << (inpdf ? " PDF: " : " SVG: ") << name.toStdString();
            if (!t) {
                r.push_back({});
                continue;
            }
            // PDF texts stand at their left end.
            Tplaced level = *t;
            if (inpdf)
                level.anchor.clear();
            const QRectF box = boxof(level);
            EXPECT_TRUE(QRectF(0, 0, W, H).contains(box)) << what << ": " << t->text;
            if (!plot.contains(box))
                EXPECT_EQ(std::count(clipped.begin(), clipped.end(), t->text), 0) << what << ": " << t->text;
            r.push_back(*t);
        }
    }
    return r;
}

// Names of 20 characters at most, as the axes cut them: "V01 mean 1" ...
QStringList categorynames(int count) {
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << QString("V%1 mean %2").arg(i, 2, 10, QChar('0')).arg(i);
    return names;
}

TEST(LabelPlaces, CategoryNamesStandBesideTheirBarsInBothDocuments) {
    // The fixture's font: 11 pixels, 13 high; a line of text has its middle about 4 pixels above
    // its base line.
    constexpr double middle = 4, tolerance = 4;
    for (const int count : {5, 20, 60})
        for (const bool flip : {true, false}) {
            Tgraphfixture f(560, 520, true);
            f.grc->xlabels = true;
            f.grc->flipaxes = flip;
            f.grc->xlabelstringlist = std::make_unique<QStringList>(categorynames(count));
            f.grc->M = count;
            if (flip)
                f.range(0, 30, 0, count + 1);
            else
                f.range(0, count + 1, 0, 30);
            const std::string what = std::to_string(count) + (flip ? " flipped" : " upright");
            const Taxeslayout l = axeslayout(f.grc);
            ASSERT_EQ(l.xcategories.size(), static_cast<size_t>(count)) << what;
            const std::vector<Tplaced> svg = svgplaced(f.svg()), pdf = pdfplaced(f.pdf(), 520);
            int shown = 0;
            for (const Taxistick& t : l.xcategories) {
                const Tplaced* s = find(svg, t.label.toStdString());
                const Tplaced* p = find(pdf, t.label.toStdString());
                if (!t.shown) {
                    EXPECT_EQ(s, nullptr) << what;
                    continue;
                }
                ++shown;
                ASSERT_NE(s, nullptr) << what << " " << t.label.toStdString();
                ASSERT_NE(p, nullptr) << what << " " << t.label.toStdString();
                // The bar of category i stands at the row (flipped) or column t.pixel.
                if (flip) {
                    EXPECT_NEAR(s->y - middle, t.pixel, tolerance) << what << " " << t.label.toStdString();
                    EXPECT_NEAR(p->y - middle, t.pixel, tolerance) << what << " " << t.label.toStdString();
                } else {
                    EXPECT_NEAR(s->x - middle, t.pixel, tolerance) << what << " " << t.label.toStdString();
                    EXPECT_NEAR(p->x - middle, t.pixel, tolerance) << what << " " << t.label.toStdString();
                }
            }
            EXPECT_GE(shown, std::min(count, 10)) << what;
        }
}

TEST(LabelPlaces, TheVerticalTitleNeverStandsInTheLegend) {
    // Labels near -1.23e8 ("-1.230E+08", 60 wide) move the plot area right; the title of 41
    // characters does not fit left of them in the usual room.
    const QString title = "Shell thickness in micrometres, corrected";
    QStringList legend;
    for (int i = 1; i <= 4; ++i)
        legend << QString("Column %1 with a name of forty characters").arg(i).left(40);
    struct Tcase {
        int W;
        bool upright; // reads upwards beside the labels (else level above the axis, shortened)
    } cases[] = {{600, true}, {160, false}};
    for (const Tcase& c : cases) {
        Tgraphfixture f(c.W, 400, true);
        f.grc->legend = true;
        f.grc->legendstringlist = std::make_unique<QStringList>(legend);
        f.grc->ylabeltext = title;
        f.range(0, 1, -1.2345e8, -1.2335e8);
        const std::string what = std::to_string(c.W);
        const Taxeslayout l = axeslayout(f.grc);
        EXPECT_EQ(l.ytitlelevel, !c.upright) << what;
        EXPECT_EQ(l.ytitle == title, c.upright) << what;
        for (const Taxistick& t : l.yticks)
            EXPECT_FALSE(t.box.intersects(l.ytitlebox)) << what;
        for (const std::vector<Tplaced>& texts : {svgplaced(f.svg()), pdfplaced(f.pdf(), 400)}) {
            std::vector<Tplaced> titleandlegend;
            for (const Tplaced& t : texts)
                if (t.text.find("Column") == 0 || t.text.find("Shell") == 0)
                    titleandlegend.push_back(t);
            ASSERT_EQ(titleandlegend.size(), 5u) << what;
            // The legend's own entries are the legend's matter: the title against each of them.
            for (const Tplaced& t : titleandlegend)
                if (t.text.find("Shell") == 0) {
                    EXPECT_TRUE(QRectF(0, 0, c.W, 400).contains(boxof(t))) << what;
                    for (const Tplaced& e : titleandlegend)
                        if (&e != &t)
                            EXPECT_FALSE(boxof(t).intersects(boxof(e))) << what << ": " << e.text;
                }
        }
    }
    // Twelve long names stand beside the plot area, not in the band: the level title ends before
    // them only, where it meets them.
    QStringList twelve;
    for (int i = 1; i <= 12; ++i)
        twelve << QString("Column %1 long").arg(i, 2, 10, QChar('0'));
    {
        const int W = 160;
        Tgraphfixture b(W, 400, true);
        b.grc->legend = true;
        b.grc->legendstringlist = std::make_unique<QStringList>(twelve);
        b.grc->ylabeltext = title;
        b.range(0, 1, -1.2345e8, -1.2335e8);
        const std::string what = "beside";
        const Taxeslayout l = axeslayout(b.grc);
        ASSERT_GT(b.grc->extralegend, 0) << what;
        EXPECT_TRUE(l.ytitlelevel) << what;
        for (const std::vector<Tplaced>& texts : {svgplaced(b.svg()), pdfplaced(b.pdf(), 400)}) {
            const Tplaced* t = nullptr;
            double legendstart = W;
            for (const Tplaced& e : texts)
                if (e.text.find("Shell") == 0)
                    t = &e;
                else if (e.text.find("Co") == 0) // shortened; its swatch 15 before it
                    legendstart = std::min(legendstart, e.x - 15);
            ASSERT_NE(t, nullptr) << what;
            // As long as the room before the legend lets it be (not cut at x = 60).
            EXPECT_LE(boxof(*t).right(), legendstart) << what;
            EXPECT_GT(boxof(*t).right() + 2 * 6, legendstart) << what << ": " << t->text;
        }
    }
    // Without a legend the title goes level above the axis as before, whole.
    Tgraphfixture f(600, 400, true);
    f.grc->ylabeltext = title;
    f.range(0, 1, -1.2345e8, -1.2335e8);
    const Taxeslayout l = axeslayout(f.grc);
    EXPECT_TRUE(l.ytitlelevel);
    EXPECT_EQ(l.ytitle, title);
}

// A label's box beside its point (x, y): no further than the de-cluttering puts it (4 pixels
// beside it, or a row above or below it), in whole pixels.
void expectbeside(Tgraphfixture& f, const Tplaced& t, double x, double y, const std::string& what) {
    topixel(f.grc, x, y);
    const QRectF box = boxof(t);
    const double dx = std::max({0.0, box.left() - x, x - box.right()});
    const double dy = std::max({0.0, box.top() - y, y - box.bottom()});
    EXPECT_LE(dx, 5) << what << ": " << t.text;
    EXPECT_LE(dy, 14) << what << ": " << t.text;
}

// Four names of 40 characters: "<word> 1 with a name of forty characters" ...
QStringList fortycharacternames(const QString& word) {
    QStringList names;
    for (int i = 1; i <= 4; ++i)
        names << QString("%1 %2 with a name of forty characters.").arg(word).arg(i).left(40);
    return names;
}

// A radar chart's spokes: names right of the spokes pointing right, up and down, right-aligned
// left of the one pointing left, on a picture without axes and frame.
struct Tspokes {
    Tgraphfixture f;
    QStringList names;
    Tspokes(int W, int H, const QStringList& spokenames, const QStringList& legend = {}) : f(W, H), names(spokenames) {
        f.grc->frame = false;
        if (!legend.isEmpty()) {
            f.grc->legend = true;
            f.grc->legendstringlist = std::make_unique<QStringList>(legend);
        }
        const double at[4][2] = {{1.2, 0}, {0, 1.2}, {-1.2, 0}, {0, -1.2}};
        for (int b = 0; b < 4; ++b) {
            addline(f.grc, 1, 0xFF000000, TStrokeDash::Solid, 0, 0, at[b][0], at[b][1], -1);
            if (b == 2)
                addtextright(f.grc, 1, 0xFF0000FF, names[b], true, at[b][0], at[b][1]);
            else
                addtext(f.grc, 1, 0xFF0000FF, names[b], true, at[b][0], at[b][1]);
        }
        f.range(-1.4, 1.4, -1.3, 1.3);
    }
};

TEST(LabelPlaces, RadarSpokeNamesAreWholeInTheDocumentsAsInTheWindow) {
    Tspokes r(600, 460, {"SepalLength", "SepalWidth", "PetalLength", "PetalWidth"});
    const std::vector<Tplaced> texts = expectlabelsdrawn(r.f, r.names, "iris");
    // Short names all fit: whole, and the one right of the right spoke stands beyond the plot
    // area, over its edge.
    for (const Tplaced& t : texts)
        EXPECT_TRUE(r.names.contains(QString::fromStdString(t.text))) << t.text;
    EXPECT_GT(boxof(texts[0]).right(), plotright(r.f.grc, 600));
}

// The texts of a document that are not among the given names, with the room they take.
std::vector<QRectF> legendboxes(const std::vector<Tplaced>& texts, const QStringList& legend) {
    std::vector<QRectF> r;
    for (const Tplaced& t : texts)
        for (const QString& name : legend)
            if (QString::fromStdString(t.text).startsWith(name.left(2))) {
                // With its swatch, 15 before the name.
                Tplaced level = t;
                level.anchor.clear();
                r.push_back(boxof(level).adjusted(-15, 0, 0, 0));
                break;
            }
    return r;
}

TEST(LabelPlaces, SpokeNamesStandClearOfALegendBesideThePlot) {
    // A radar chart of 60 rows: their legend stands beside the plot area.
    QStringList rows;
    for (int i = 1; i <= 60; ++i)
        rows << QString("Row %1").arg(i);
    const QStringList iris{"SepalLength", "SepalWidth", "PetalLength", "PetalWidth"};
    const QStringList forty = fortycharacternames("Spoke");
    for (const QStringList& spokes : {iris, forty}) {
        Tspokes r(600, 460, spokes, rows);
        const std::string what = spokes[0].toStdString();
        ASSERT_GT(r.f.grc->extralegend, 0) << what;
        const std::vector<Tplaced> names = expectlabelsdrawn(r.f, r.names, what);
        const std::string svg = r.f.svg(), pdf = r.f.pdf();
        for (const bool inpdf : {false, true}) {
            const std::vector<QRectF> legend = legendboxes(inpdf ? pdfplaced(pdf, 460) : svgplaced(svg), rows);
            ASSERT_EQ(legend.size(), 60u) << what;
            for (size_t k = 0; k < 4; ++k) {
                Tplaced t = names[k + (inpdf ? 4 : 0)];
                if (inpdf)
                    t.anchor.clear();
                for (const QRectF& e : legend)
                    EXPECT_FALSE(boxof(t).intersects(e)) << what << (inpdf ? " PDF: " : " SVG: ") << t.text;
            }
        }
    }
}

TEST(LabelPlaces, AMovedSpokeNameNeverLiesOverAnother) {
    // The right spoke's long name does not fit right of its point; moved left by its width it would
    // cross the plot onto the left spoke's name (right-aligned, shortened): it stays beside its
    // point, shortened, as the other names do.
    const QStringList forty = fortycharacternames("Column");
    for (const int W : {353, 600}) {
        Tspokes r(W, 371, forty);
        const std::string what = "radar " + std::to_string(W);
        const std::vector<Tplaced> texts = expectlabelsdrawn(r.f, r.names, what);
        for (size_t k = 0; k < 8; k += 4) {
            std::vector<Tplaced> names(texts.begin() + static_cast<std::ptrdiff_t>(k),
                                       texts.begin() + static_cast<std::ptrdiff_t>(k) + 4);
            if (k == 4)
                for (Tplaced& t : names)
                    t.anchor.clear(); // PDF texts stand at their left end
            expectapartinside(names, W, 371, what + (k ? " PDF" : " SVG"));
        }
    }
}

TEST(LabelPlaces, LongLabelsAreShortenedOrMovedNeverDropped) {
    const QStringList forty = fortycharacternames("Spoke");
    // 240 pixels a name: wider than the room right of the plot area, and on the narrow picture
    // wider than the plot area itself.
    for (const int W : {600, 300}) {
        Tspokes r(W, 300, forty);
        const std::string what = "radar " + std::to_string(W);
        const std::vector<Tplaced> texts = expectlabelsdrawn(r.f, r.names, what);
        const double at[4][2] = {{1.2, 0}, {0, 1.2}, {-1.2, 0}, {0, -1.2}};
        for (int b = 0; b < 4; ++b)
            for (const size_t k : {static_cast<size_t>(b), static_cast<size_t>(b) + 4})
                expectbeside(r.f, texts[k], at[b][0], at[b][1], what);
        // The right-aligned name left of its spoke keeps ending at its point, shortened.
        EXPECT_NEAR(boxof(texts[2]).right(), (-1.2 + 1.4) * r.f.grc->scalex + 60, 0.5) << what;
    }
    // Labels the de-cluttering moves left of a point near the right edge start left of the plot
    // area when they are wider than it: they are drawn all the same (a correspondence analysis
    // with long column names).
    Tgraphfixture f(300, 300);
    QStringList names;
    const double points[4][2] = {{9.5, 8}, {9.6, 6}, {9.7, 4}, {1, 2}};
    for (int i = 0; i < 4; ++i) {
        names << forty[i];
        addtext(f.grc, 2, 0xFF000000, forty[i], true, points[i][0], points[i][1]);
    }
    f.range(0, 10, 0, 10);
    const std::vector<Tplaced> texts = expectlabelsdrawn(f, names, "moved left");
    for (int i = 0; i < 4; ++i) {
        expectbeside(f, texts[static_cast<size_t>(i)], points[i][0], points[i][1], "moved left");
        if (i < 3)
            EXPECT_LT(boxof(texts[static_cast<size_t>(i)]).left(), plotleft(f.grc)) << i;
    }
}

TEST(LabelPlaces, NamesAtTheEndsOfCurvesGetRoomRightOfThePlotArea) {
    // Individual rarefaction: four curves ending at x = 100, each named 1 left of its end.
    const QStringList names{"Ribeira Grande", "Unhais da Serra", "Lagoa", "Sintra"};
    for (const bool frame : {true, false}) {
        Tgraphfixture f(600, 400, true);
        f.grc->frame = frame;
        for (int s = 0; s < 4; ++s) {
            TarrayD x{0, 0, 50, 100}, y{0, 0, 20.0 + 5 * s, 30.0 + 5 * s};
            addpolyline(f.grc, x, y, 2, 0xFFFF0000, TStrokeDash::Solid, false);
            addtext(f.grc, 1, 0xFF0000FF, names[s], true, 99, y[3]);
        }
        f.range(0, 100, 0, 50);
        const std::string what = frame ? "frame" : "no frame";
        // "Unhais da Serra" is 90 wide and starts 4 right of its point, 4.8 left of the plot
        // area's edge: 60 + 90 - 4.8 + 4 + 1 (whole pixels) past the 58 to the picture's edge.
        EXPECT_GT(f.grc->extraright, 0) << what;
        const std::vector<Tplaced> texts = expectlabelsdrawn(f, names, what);
        for (const Tplaced& t : texts)
            EXPECT_TRUE(names.contains(QString::fromStdString(t.text))) << what << ": " << t.text;
    }
    // Names that fit in the room right of the plot area leave it where it is.
    Tgraphfixture f(600, 400, true);
    addtext(f.grc, 1, 0xFF0000FF, "Lagoa", true, 99, 25);
    f.range(0, 100, 0, 50);
    EXPECT_EQ(f.grc->extraright, 0);
    expectlabelsdrawn(f, {"Lagoa"}, "short");
}

// The turned texts of both documents with the room they take (6 pixels a character, 13 high, as
// the fixture measures): drawrottext starts them 10 pixels left of the translation.
std::vector<std::pair<std::string, QRectF>> turnedtexts(Tgraphfixture& f) {
    const double H = f.bitmap.height();
    static const std::regex svgform(
        R"re(^<text transform="translate\(([^,]+),([^)]+)\),rotate\(([^)]+)\)"[^>]*>([^<]*)</text>$)re");
    static const std::regex pdfform(
        R"re(Tf ([-0-9.]+) ([-0-9.]+) [-0-9.]+ [-0-9.]+ ([-0-9.]+) ([-0-9.]+) Tm 0 0 Td \((.*)\)Tj ET)re");
    std::vector<std::pair<std::string, QRectF>> r;
    const auto add = [&r](const std::string& text, double x, double y, double degrees) {
        r.emplace_back(text,
                       turnedbox(QPointF(x - 10, y), QSizeF(6.0 * QString::fromStdString(text).size(), 13), degrees));
    };
    for (const std::string& line : splitlines(f.svg())) {
        std::smatch m;
        if (std::regex_match(line, m, svgform))
            add(m[4], std::stod(m[1]), std::stod(m[2]), -std::stod(m[3]));
    }
    for (const std::string& line : splitlines(pdfstream(f.pdf()))) {
        std::smatch m;
        if (std::regex_search(line, m, pdfform))
            add(m[5], std::stod(m[3]), H - std::stod(m[4]), std::atan2(std::stod(m[2]), std::stod(m[1])) * 180 / M_PI);
    }
    return r;
}

TEST(LabelPlaces, TreeLeafNamesAboveThePlotAreaGetTheRoomTheyNeed) {
    // A dendrogram of 20 leaves, one name at the 18-character limit (and one beyond it), at every
    // label angle.
    QStringList names;
    for (int i = 1; i <= 20; ++i)
        names << QString("Sample %1").arg(i, 3, 10, QChar('0'));
    names[4] = "Eighteen character";
    names[9] = "A name beyond eighteen characters";
    struct Tcase {
        int degrees, H;
        bool whole; // the room is enough (else the names are shortened)
    } cases[] = {{90, 460, true}, {45, 460, true}, {0, 460, true}, {90, 200, false}};
    for (const Tcase& c : cases) {
        Tgraphfixture f(600, c.H, true);
        f.grc->vertfontrotation = c.degrees;
        f.grc->nohorizaxis = true;
        for (int k = 1; k <= 20; ++k)
            addtoplabel(f.grc, 10, 0xFF000000, names[k - 1], k, 20);
        f.range(0, 21, 0, 1);
        const std::string what = std::to_string(c.degrees) + " " + std::to_string(c.H);
        // "Eighteen character" upwards: 108 long from 6 above the plot area, 38 more than the 70.
        if (c.degrees == 90 && c.whole)
            EXPECT_EQ(f.grc->extratop, 38 + 6 + 2) << what;
        std::vector<std::pair<std::string, QRectF>> texts = turnedtexts(f);
        // The names, not the axis's title.
        std::erase_if(texts, [](const auto& t) { return t.first.find_first_of("SEA") != 0; });
        ASSERT_EQ(texts.size(), 40u) << what;
        const QRectF picture(0, 0, 600, c.H);
        size_t whole = 0;
        for (const auto& [text, box] : texts) {
            EXPECT_TRUE(picture.contains(box.adjusted(0.01, 0.01, -0.01, -0.01))) << what << ": " << text;
            EXPECT_LE(box.bottom(), plottop(f.grc) + 1) << what << ": " << text; // level: half a pixel over it
            whole += names.contains(QString::fromStdString(text)) || text == "A name beyond eigh";
        }
        EXPECT_EQ(whole == texts.size(), c.whole) << what;
    }
    // Short names fit: the plot area keeps its top.
    Tgraphfixture f(600, 460, true);
    addtoplabel(f.grc, 10, 0xFF000000, "S1", 1, 2);
    f.range(0, 3, 0, 1);
    EXPECT_EQ(f.grc->extratop, 0);
    EXPECT_EQ(plottop(f.grc), 70);
}

// The texts of both documents (PDF texts stand at their left end).
std::vector<std::vector<Tplaced>> documenttexts(Tgraphfixture& f) {
    std::vector<Tplaced> pdf = pdfplaced(f.pdf(), f.bitmap.height());
    for (Tplaced& t : pdf)
        t.anchor.clear();
    return {svgplaced(f.svg()), pdf};
}

TEST(LabelPlaces, CentredAxesOutsideTheDataStandAtTheNearestEdge) {
    struct Tcase {
        double x0, x1, y0, y1;
        bool right, above; // the vertical axis at the right edge, the horizontal one at the top
    } cases[] = {
        {4, 8, 2, 4.5, false, false},   // iris SepalLength against SepalWidth
        {-8, -4, -4.5, -2, true, true}, // the same negated
    };
    for (const Tcase& c : cases) {
        Tgraphfixture f(600, 400, true);
        f.grc->centerAx = true;
        f.range(c.x0, c.x1, c.y0, c.y1);
        const std::string what = std::to_string(c.x0);
        const double L = plotleft(f.grc), R = plotright(f.grc, 600), T = plottop(f.grc), B = plotbottom(f.grc, 400);
        const double x = c.right ? R : L, y = c.above ? T : B;
        const std::string svg = f.svg();
        EXPECT_TRUE(hasline(svg, "<line x1=\"" + fmtg(x) + "\" y1=\"" + fmtg(T) + "\" x2=\"" + fmtg(x) + "\" y2=\"" +
                                     fmtg(B) + "\" stroke-width=\"1\" stroke=\"black\"/>"))
            << what;
        EXPECT_TRUE(hasline(svg, "<line x1=\"" + fmtg(L) + "\" y1=\"" + fmtg(y) + "\" x2=\"" + fmtg(R) + "\" y2=\"" +
                                     fmtg(y) + "\" stroke-width=\"1\" stroke=\"black\"/>"))
            << what;
        const Taxeslayout l = axeslayout(f.grc);
        EXPECT_GE(l.xticks.size(), 4u) << what;
        EXPECT_GE(l.yticks.size(), 4u) << what;
        // The labels outside the plot area, as on any axis at an edge.
        for (const Taxistick& t : l.yticks)
            EXPECT_TRUE(c.right ? t.box.left() >= R : t.box.right() <= L) << what << " " << t.label.toStdString();
        for (const Taxistick& t : l.xticks)
            EXPECT_TRUE(c.above ? t.box.bottom() <= T : t.box.top() >= B) << what << " " << t.label.toStdString();
        for (const std::vector<Tplaced>& texts : documenttexts(f)) {
            EXPECT_GE(texts.size(), 8u) << what;
            expectapartinside(texts, 600, 400, what);
        }
    }
}

TEST(LabelPlaces, CentredAxesKeepTheirLabelsApartFromOthers) {
    // Near the origin the x labels of -0.05 and the y label of -0.05 meet; a data label stands
    // where the x label of 0.10 would; the tick next to zero lies within rounding of it (1.4e-17).
    Tgraphfixture f(300, 300, true);
    f.grc->centerAx = true;
    addtext(f.grc, 2, 0xFF000000, "Col A", true, 0.1, -0.01);
    f.range(-0.2, 0.2, -0.2, 0.2);
    const Taxeslayout l = axeslayout(f.grc);
    size_t shown[2] = {0, 0};
    for (const Taxistick& t : l.xticks)
        shown[0] += t.shown;
    for (const Taxistick& t : l.yticks)
        shown[1] += t.shown;
    // Still a scale on each axis: -0.20 and 0.20 of the thinned x labels, all eight y labels.
    EXPECT_EQ(shown[0], 2u);
    EXPECT_EQ(shown[1], 8u);
    for (const std::vector<Tplaced>& texts : documenttexts(f)) {
        EXPECT_NE(find(texts, "Col A"), nullptr);
        EXPECT_EQ(find(texts, "0.00"), nullptr);
        EXPECT_EQ(find(texts, "-0.00"), nullptr);
        expectapartinside(texts, 300, 300, "centred");
    }
}

} // namespace

namespace {

// A correspondence analysis of a 5 x 4 table with Labels on: five samples and four columns of
// 40-character names around the centred axes; returns the names.
QStringList correspondencelabels(Tgraphfixture& f) {
    QStringList rows, cols = fortycharacternames("Column");
    for (int i = 1; i <= 5; ++i)
        rows << QString("Sample %1 with a name of forty characters").arg(i).left(40);
    // Sample 1 and Column 3 just above the x axis, their names over its tick labels; Samples 2
    // and 4 close together right of the origin.
    TarrayD x{0, -0.62, 0.41, 0.05, 0.38, -0.21}, y{0, 0.02, -0.33, 0.44, -0.29, -0.25};
    TarrayD cx{0, -0.55, 0.47, -0.02, 0.52}, cy{0, 0.31, -0.12, 0.015, 0.22};
    addlabels(f.grc, x, y, 0xFF000000, rows, true, false);
    addlabelsoffset(f.grc, cx, cy, 0xFF0000FF, cols, 0, true, false);
    f.grc->centerAx = true;
    f.range(-0.8, 0.8, -0.6, 0.6);
    return rows + cols;
}

} // namespace

TEST(LabelPlaces, PointLabelsAroundCentredAxesKeepThePlotAreaAndTheScale) {
    for (const int W : {700, 600}) {
        Tgraphfixture f(W, 450, true);
        const QStringList names = correspondencelabels(f);
        const std::string what = "CA " + std::to_string(W);
        // Point labels that can stand left of their points take no room from the plot area.
        EXPECT_EQ(f.grc->extraright, 0) << what;
        expectlabelsdrawn(f, names, what);
        const Taxeslayout l = axeslayout(f.grc);
        for (const auto* ticks : {&l.xticks, &l.yticks})
            EXPECT_GE(std::count_if(ticks->begin(), ticks->end(), [](const Taxistick& t) { return t.shown; }), 2)
                << what;
        for (const std::vector<Tplaced>& texts : documenttexts(f)) {
            size_t numbers = 0;
            for (const Tplaced& t : texts)
                numbers += !t.text.empty() && (std::isdigit(static_cast<unsigned char>(t.text.back())) != 0) &&
                           t.text.find(' ') == std::string::npos;
            EXPECT_GE(numbers, 4u) << what;
            expectapartinside(texts, W, 450, what);
        }
    }
}

TEST(LabelPlaces, PointLabelsTooLongForEitherSideAreShortenedNotGivenThePlotArea) {
    // The correspondence analysis window's picture: names of 240 pixels fit neither right nor
    // left of most points in a plot area of 260.
    Tgraphfixture f(380, 345, true);
    const QStringList names = correspondencelabels(f);
    // Room for a name's first four characters and its ellipsis (30 pixels) at most, far from
    // half the plot area's width.
    EXPECT_LE(f.grc->extraright, 31);
    const std::vector<Tplaced> texts = expectlabelsdrawn(f, names, "CA window");
    // Every name says which point it names: at least its first four characters.
    for (const Tplaced& t : texts)
        EXPECT_GE(QString::fromStdString(t.text).size(), 5) << t.text;
    const Taxeslayout l = axeslayout(f.grc);
    for (const auto* ticks : {&l.xticks, &l.yticks})
        EXPECT_GE(std::count_if(ticks->begin(), ticks->end(), [](const Taxistick& t) { return t.shown; }), 2);
}

TEST(LabelPlaces, NamesOverTheTickLabelsOfACentredAxisMoveOffThem) {
    // Two names of 240 pixels hang from points just below the x axis, together across its whole
    // length: they move off the tick labels, which all stay.
    Tgraphfixture f(600, 400, true);
    const QStringList names = fortycharacternames("Sample").mid(0, 2);
    TarrayD x{0, -0.78, -0.02}, y{0, -0.01, -0.012};
    addlabels(f.grc, x, y, 0xFF000000, names, true, false);
    f.grc->centerAx = true;
    f.range(-0.8, 0.8, -0.6, 0.6);
    expectlabelsdrawn(f, names, "over the ticks");
    const Taxeslayout l = axeslayout(f.grc);
    for (const auto* ticks : {&l.xticks, &l.yticks})
        for (const Taxistick& t : *ticks)
            EXPECT_TRUE(t.shown) << t.label.toStdString();
    EXPECT_GE(l.xticks.size(), 4u);
    for (const std::vector<Tplaced>& texts : documenttexts(f))
        expectapartinside(texts, 600, 400, "over the ticks");
}

TEST(LabelPlaces, ACentredAxisKeepsTwoTickLabelsUnderACrowd) {
    // More labels than the de-cluttering moves, over every tick label of both axes: each axis
    // still shows two.
    Tgraphfixture f(600, 400, true);
    for (int i = 0; i <= 200; ++i) {
        const double v = -0.8 + 1.6 * i / 200;
        addtext(f.grc, 2, 0xFF000000, QStringLiteral("ooo"), true, v, 0.01);
        addtext(f.grc, 2, 0xFF000000, QStringLiteral("ooo"), true, -0.06, 0.6 * v / 0.8);
    }
    f.grc->centerAx = true;
    f.range(-0.8, 0.8, -0.6, 0.6);
    const Taxeslayout l = axeslayout(f.grc);
    for (const auto* ticks : {&l.xticks, &l.yticks})
        EXPECT_EQ(std::count_if(ticks->begin(), ticks->end(), [](const Taxistick& t) { return t.shown; }), 2);
}
