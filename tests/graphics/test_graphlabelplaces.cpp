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

// The room a document text takes as the fixture measures (6 pixels a character at size 11, 10
// above the base line and 3 below it), level or reading upwards.
QRectF boxof(const Tplaced& t) {
    const double w = 6.0 * QString::fromStdString(t.text).size();
    if (t.angle == -90)
        return QRectF(QPointF(t.x - 10, t.y - w), QPointF(t.x + 3, t.y));
    const double left = t.anchor == "end" ? t.x - w : t.anchor == "middle" ? t.x - w / 2 : t.x;
    return QRectF(QPointF(left, t.y - 10), QPointF(left + w, t.y + 3));
}

// Every text of the list inside the picture, and none over another one.
void expectapartinside(const std::vector<Tplaced>& texts, double W, double H, const std::string& what) {
    const QRectF picture(0, 0, W, H);
    for (size_t i = 0; i < texts.size(); ++i) {
        const QRectF a = boxof(texts[i]);
        EXPECT_TRUE(picture.contains(a)) << what << ": " << texts[i].text;
        for (size_t j = i + 1; j < texts.size(); ++j)
            EXPECT_FALSE(a.intersects(boxof(texts[j]))) << what << ": " << texts[i].text << " / " << texts[j].text;
    }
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
    // Without a legend the title goes level above the axis as before, whole.
    Tgraphfixture f(600, 400, true);
    f.grc->ylabeltext = title;
    f.range(0, 1, -1.2345e8, -1.2335e8);
    const Taxeslayout l = axeslayout(f.grc);
    EXPECT_TRUE(l.ytitlelevel);
    EXPECT_EQ(l.ytitle, title);
}

} // namespace
