// Every label of a plot window's graph inside the picture: wide tick labels, ternary corner names,
// turned column names of the box plot and the row names of 150 stacked bars, on the window's
// bitmap and in the SVG and PDF documents as the real readers draw them.
#include <gtest/gtest.h>

#include <regex>

#include <QFontMetricsF>
#include <QImage>
#include <QTemporaryDir>

#include "graphics/graphcanvas.h"
#include "plots/boxplotUnit.h"
#include "plots/graphxyUnit.h"
#include "plots/stackedchartUnit.h"
#include "plots/ternaryUnit.h"
#include "tests/plots/plotwindowtest.h"

namespace {

// The picture's edges that something dark touches: a label cut by the edge leaves part of its
// letters in the outermost pixels (nothing else of these graphs reaches them).
struct Tedges {
    bool left = false, right = false, bottom = false;
};

Tedges inkatedges(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    // Transparent pixels (the documents have no background) count as white.
    const auto dark = [&image](int x, int y) {
        const QRgb p = image.pixel(x, y);
        return qAlpha(p) > 96 && qGray(p) < 160;
    };
    Tedges e;
    const int W = image.width(), H = image.height();
    for (int y = 0; y < H; ++y)
        for (int x : {0, 1}) {
            e.left = e.left || dark(x, y);
            e.right = e.right || dark(W - 1 - x, y);
        }
    for (int x = 0; x < W; ++x)
        e.bottom = e.bottom || dark(x, H - 1) || dark(x, H - 2);
    return e;
}

class PlotLabelsTest : public PlotWindowTest {
protected:
    void names(const QStringList& list) {
        for (int j = 0; j < list.size(); ++j)
            doc->setcell(FIXEDCOLS + j, 2, list[j]);
    }
    // The window's bitmap and the graph's SVG and PDF as rsvg-convert and pdftoppm draw them (at
    // one point a pixel), with what each picture shows at its edges.
    void expectnoedgecut(grcontext* g, const std::string& what) {
        const Tedges bitmap = inkatedges(*g->bitmap);
        EXPECT_FALSE(bitmap.left || bitmap.right || bitmap.bottom) << what << ": window";
        const QString base = dir.filePath(QString::fromStdString(what));
        exportchecked(g, base);
        for (const QString& png : {base + ".svg.png", base + ".pdf.png"}) {
            QImage image(png);
            if (image.isNull())
                continue; // the reader is not installed
            const Tedges e = inkatedges(image);
            EXPECT_FALSE(e.left || e.right || e.bottom) << what << ": " << png.toStdString();
        }
    }
    QTemporaryDir dir;
};

TEST_F(PlotLabelsTest, WideTickLabelsOfAnXYGraphStayWhole) {
    // Negative values whose labels carry a minus sign, and large ones in exponent notation.
    for (const auto& ys : {std::vector<double>{-0.00009, -0.00011, -0.00013, -0.00015},
                           std::vector<double>{123455.6, 123456, 123456.4, 123456.8}}) {
        columns({{1, 2, 3, 4}, ys});
        TplotForm* w = runplot("TgraphxyForm");
        ASSERT_TRUE(w && w->isVisible());
        grcontext* g = w->PaintBox1->grc;
        expectnoedgecut(g, ys[0] < 0 ? "negative" : "large");
        // The labels are whole in the documents: the SVG and PDF write the full text.
        QString error;
        const QString svg = dir.filePath("whole.svg");
        ASSERT_TRUE(savegraphsvg(g, svg, error));
        QFile f(svg);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const std::string text = f.readAll().toStdString();
        // (Ticks 0.15 apart read with the digits that tell them apart: 1.2345570E+05, ...)
        EXPECT_NE(text.find(ys[0] < 0 ? ">-0.0001" : ">1.2345"), std::string::npos);
    }
}

TEST_F(PlotLabelsTest, TernaryCornerNamesStayInside) {
    columns({{3.5, 3.0, 3.2, 3.1}, {1.4, 1.4, 1.3, 1.5}, {0.2, 0.2, 0.2, 0.2}});
    names({"SepalWidth", "PetalLength", "PetalWidth"});
    TplotForm* w = runplot("TternaryForm");
    ASSERT_TRUE(w && w->isVisible());
    grcontext* g = w->PaintBox1->grc;
    EXPECT_EQ(g->ternarylabel2, "PetalLength");
    expectnoedgecut(g, "ternary");
    // Also in a narrow picture.
    w->resize(420, w->height());
    expectnoedgecut(g, "ternary narrow");
}

TEST_F(PlotLabelsTest, TurnedColumnNamesOfTheBoxPlotShowWhole) {
    columns({{5.1, 4.9, 4.7}, {3.5, 3.0, 3.2}, {1.4, 1.4, 1.3}, {0.2, 0.2, 0.2}});
    names({"SepalLength", "SepalWidth", "PetalLength", "PetalWidth"});
    auto w = open<TboxplotForm>("TboxplotForm");
    ASSERT_TRUE(w);
    w->typeComboBox->setCurrentIndex(1); // Box plot
    grcontext* g = w->PaintBox1->grc;
    expectnoedgecut(g, "boxplot");
    // Flipped, the names stand left of the plot area, whole as well.
    w->flipCheck->setChecked(true);
    expectnoedgecut(g, "boxplot flipped");
}

// The columns at which the document's turned row numbers start, in document order.
std::vector<double> turnedtexts(const std::string& svg) {
    static const std::regex form(R"re(<text transform="translate\(([-0-9.e]+),[-0-9.e]+\),rotate\(-90\)"[^>]*>\d+<)re");
    std::vector<double> xs;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), form); it != std::sregex_iterator(); ++it)
        xs.push_back(std::stod((*it)[1]));
    return xs;
}

TEST_F(PlotLabelsTest, CrowdedRowNamesOfStackedBarsAreThinned) {
    std::vector<double> a, b;
    for (int i = 1; i <= 150; ++i) {
        a.push_back(i % 7 + 1);
        b.push_back(i % 5 + 1);
    }
    columns({a, b});
    auto w = open<TstackedchartForm>("TstackedchartForm");
    ASSERT_TRUE(w);
    grcontext* g = w->PaintBox1->grc;
    QString error;
    const QString svg = dir.filePath("stacked.svg");
    ASSERT_TRUE(savegraphsvg(g, svg, error));
    QFile f(svg);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const std::vector<double> xs = turnedtexts(f.readAll().toStdString());
    // The names read upwards, one text height across: neighbours shown stand at least that far
    // apart, half a height more, and the first row's name is among them.
    const double th = measuretext(makegraphfont(g->font, g->fontsize), "1", g->bitmap).height();
    ASSERT_GE(xs.size(), 5u);
    EXPECT_LT(xs.size(), 40u);
    for (size_t i = 1; i < xs.size(); ++i)
        EXPECT_GE(xs[i] - xs[i - 1], 1.5 * th) << i;
    // A bar's column: 60 + (s - xscalestart) * scalex; the first name is 8 left of it, moved 10
    // right in the document.
    EXPECT_NEAR(xs[0], 60 + (1 - g->xscalestart) * g->scalex + 2, 1e-6);
    expectnoedgecut(g, "stacked");
}

} // namespace
