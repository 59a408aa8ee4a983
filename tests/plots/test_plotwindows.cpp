#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>

#include "app/graphpane.h"
#include "graphics/graphcanvas.h"
#include "graphics/graphscale.h"
#include "graphics/graphrender.h"
#include "graphics/windows/graphprefUnit.h"
#include "numlib/messages.h"
#include "platform/dialogs.h"
#include "platform/resultgrid.h"
#include "platform/resulttext.h"
#include "plots/boxplotUnit.h"
#include "plots/graphXYerrorUnit.h"
#include "plots/graphformUnit.h"
#include "plots/graphxyUnit.h"
#include "plots/histogramUnit.h"
#include "plots/normprobUnit.h"
#include "plots/percentilesUnit.h"
#include "plots/piechartUnit.h"
#include "plots/plotforms.h"
#include "plots/stackedchartUnit.h"
#include "tests/plots/plotwindowtest.h"

namespace {

TEST_F(PlotWindowTest, GraphAverageBarsColoursAndSilhouette) {
    columns({{3, 6, 9}});
    auto w = open<TgraphForm>("TgraphForm");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Graph");
    w->avgCheck->setChecked(true);
    const auto lines = objects(w->PaintBox1->grc, otype::Line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_DOUBLE_EQ(lines[0]->y1, 4);
    EXPECT_DOUBLE_EQ(lines[0]->y2, 6);
    EXPECT_DOUBLE_EQ(lines[1]->y2, 8);
    EXPECT_EQ(w->PaintBox1->grc->title, "A");
    EXPECT_FALSE(w->PaintBox1->grc->legend);

    w->typeComboBox->setCurrentIndex(4); // Steps
    EXPECT_FALSE(w->silhouetteCheck->isEnabled());
    w->typeComboBox->setCurrentIndex(3); // Barchart
    EXPECT_TRUE(w->silhouetteCheck->isEnabled());

    // Three columns of ten rows as bars: the index axis from 0 to 11; flipped, the vertical one.
    std::vector<std::vector<double>> three(3, std::vector<double>(10, 1.0));
    columns(three);
    form->openmenutarget("TgraphForm");
    EXPECT_EQ(w->PaintBox1->grc->xscalestart, 0);
    EXPECT_EQ(w->PaintBox1->grc->xscaleend, 11);
    w->flipCheck->setChecked(true);
    EXPECT_EQ(w->PaintBox1->grc->yscaleend, 11);

    // 25 columns: the 25th series takes the first colour.
    columns(std::vector<std::vector<double>>(25, std::vector<double>{1, 2}));
    form->openmenutarget("TgraphForm");
    ASSERT_EQ(w->PaintBox1->grc->legendcolors.size(), 26u);
    EXPECT_EQ(w->PaintBox1->grc->legendcolors[25], w->PaintBox1->grc->legendcolors[1]);
    EXPECT_EQ(w->PaintBox1->grc->legendcolors[2], 0xFFFF0000u);
}

TEST_F(PlotWindowTest, FrameCopiesResizesAndOpensGraphSettings) {
    columns({{1, 5, 2}});
    auto w = open<TgraphForm>("TgraphForm");
    ASSERT_TRUE(w);
    w->copyButton->click();
    EXPECT_EQ(QApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32),
              w->PaintBox1->bitmap.convertToFormat(QImage::Format_ARGB32));
    ASSERT_NE(w->graphsetButton, nullptr);
    w->graphsetButton->click();
    auto* prefs = qobject_cast<QWidget*>(w->PaintBox1->grc->prefForm.data());
    ASSERT_NE(prefs, nullptr);
    EXPECT_TRUE(prefs->isVisible());
    // A resize gives the bitmap the paint box's size and keeps the scale range.
    const double end = w->PaintBox1->grc->yscaleend;
    w->resize(700, 500);
    QApplication::processEvents();
    EXPECT_EQ(w->PaintBox1->bitmap.size(), w->PaintBox1->size());
    EXPECT_EQ(w->PaintBox1->grc->yscaleend, end);
}

TEST_F(PlotWindowTest, StringColumnsHaveNoValues) {
    fill({{"1", "x"}, {"2", "y"}, {"3", "z"}});
    doc->setcell(FIXEDCOLS + 1, 1, "String");
    for (const char* target : {"TgraphForm", "TboxplotForm", "TnormprobForm", "ThistogramForm"}) {
        TplotForm* w = runplot(target);
        ASSERT_TRUE(w && w->isVisible()) << target;
        // Only the numeric column draws anything: its three points, bars or the like.
        EXPECT_GT(w->PaintBox1->grc->grobjects.size(), 0u) << target;
    }
    auto g = open<TgraphForm>("TgraphForm");
    ASSERT_TRUE(g);
    EXPECT_EQ(count(g->PaintBox1->grc, otype::Line), 2); // the numeric column's two segments only
}

TEST_F(PlotWindowTest, GraphRerunStartsFromDefaultSettings) {
    columns({{1, 2, 3}});
    auto w = open<TgraphForm>("TgraphForm");
    ASSERT_TRUE(w);
    w->PaintBox1->grc->grid = true;
    w->logCheck->setChecked(true); // an option change keeps the user's settings
    EXPECT_TRUE(w->PaintBox1->grc->grid);
    form->openmenutarget("TgraphForm");
    EXPECT_FALSE(w->PaintBox1->grc->grid);
}

TEST_F(PlotWindowTest, XYChecksVanKrevelenAndGrouping) {
    columns({{1, 2}, {3, 4}, {5, 6}});
    EXPECT_FALSE(open<TgraphxyForm>("TgraphxyForm"));
    EXPECT_EQ(dialogs.last(), "Even number of columns required");

    columns({{1, 2, 3}, {3, 4, 8}});
    auto w = open<TgraphxyForm>("TgraphxyForm");
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->columnCheck->isEnabled());
    EXPECT_EQ(w->PaintBox1->grc->xlabeltext, "A");
    EXPECT_EQ(w->PaintBox1->grc->ylabeltext, "B");
    w->vankrevelenCheck->setChecked(true);
    EXPECT_EQ(w->PaintBox1->grc->xscalestart, 0);
    EXPECT_EQ(w->PaintBox1->grc->yscalestart, 0);
    EXPECT_EQ(count(w->PaintBox1->grc, otype::Polyline), 3);

    columns({{1, 2}, {3, 4}, {5, 6}, {7, 8}});
    form->openmenutarget("TgraphxyForm");
    ASSERT_TRUE(w->columnCheck->isEnabled());
    w->vankrevelenCheck->setChecked(false);
    w->columnCheck->setChecked(true);
    EXPECT_TRUE(w->PaintBox1->grc->legend);
    // Pair 1 drawn with "Dot", pair 2 with "Plus".
    EXPECT_EQ(count(w->PaintBox1->grc, otype::Dot), 2);
    EXPECT_EQ(count(w->PaintBox1->grc, otype::Cross), 2);
}

TEST_F(PlotWindowTest, ErrorBarsSkipNonPositiveAndFlip) {
    // x, y, x error, y error: row 1 has both bars, row 2 none (0 and missing), row 3 only a y bar.
    fill({{"1", "1", "0.5", "0.2"}, {"2", "2", "0", "?"}, {"3", "3", "-1", "1"}});
    auto w = open<TgraphXYerrorForm>("TgraphXYerrorForm");
    ASSERT_TRUE(w);
    EXPECT_EQ(count(w->PaintBox1->grc, otype::Horibarline), 1);
    EXPECT_EQ(count(w->PaintBox1->grc, otype::Vertbarline), 2);
    w->flipCheck->setChecked(true);
    EXPECT_EQ(count(w->PaintBox1->grc, otype::Horibarline), 2);
    EXPECT_EQ(count(w->PaintBox1->grc, otype::Vertbarline), 1);
    // A refused selection leaves the open window as it was.
    grcontext* before = w->PaintBox1->grc;
    columns({{1}, {2}, {3}, {4}, {5}});
    form->openmenutarget("TgraphXYerrorForm");
    EXPECT_EQ(dialogs.last(), "Multiple of four columns required (x, y, x err, y err)");
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->PaintBox1->grc, before);
    EXPECT_EQ(w->N2, 1);
    // A y-error column one row shorter: refused, and the window stays open as it was.
    fill({{"1", "1", "0.5", "0.2"}, {"2", "2", "0.1", ""}});
    form->openmenutarget("TgraphXYerrorForm");
    EXPECT_EQ(dialogs.last(), "Unequal number of points in x/y/xerr/yerr columns");
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->PaintBox1->grc, before);
}

TEST_F(PlotWindowTest, HistogramGridAndLimits) {
    columns({{1}});
    EXPECT_FALSE(open<ThistogramForm>("ThistogramForm"));
    EXPECT_EQ(dialogs.last(), "Need more than one value for histogram");

    columns({{1, 2, 3, 4}});
    auto w = open<ThistogramForm>("ThistogramForm");
    ASSERT_TRUE(w);
    w->binsSpin->setValue(2);
    w->startEdit->setText("1");
    w->endEdit->setText("4");
    TresultGrid* g = w->TMSFMXGrid1;
    EXPECT_EQ(g->cells(0, 0), "Bin start");
    EXPECT_EQ(g->cells(2, 0), "A");
    EXPECT_EQ(g->cells(1, 1), "2.5");
    EXPECT_EQ(g->cells(2, 1), "2");
    EXPECT_EQ(g->cells(2, 2), "2");
    // R 4.2 binom.test(2, 4)$conf.int * 4 = 0.270343946, 3.729656054
    EXPECT_EQ(g->cells(3, 1), "0.27034");
    EXPECT_EQ(g->cells(4, 1), "3.7297");
    w->binsSpin->setValue(1);
    w->startEdit->setText("0");
    w->endEdit->setText("4");
    EXPECT_EQ(g->cells(2, 1), "4");
    EXPECT_EQ(g->cells(4, 1), "4"); // all N values in the bin: the upper limit is N
    w->startEdit->setText("4");     // start = end: nothing counted
    EXPECT_EQ(g->cells(2, 1), "0");
    w->binsSpin->setValue(1000);
    EXPECT_EQ(g->rowcount(), 1001);
    // A far outlier asks for millions of bins: the count is the box's, at most 1000.
    std::vector<double> outlier{1e6};
    for (int i = 0; i < 40; ++i)
        outlier.push_back(i * 0.01);
    columns({outlier});
    form->openmenutarget("ThistogramForm");
    EXPECT_EQ(w->binsSpin->value(), 1000);
    EXPECT_EQ(g->rowcount(), 1001);
    w->TabControl1->setCurrentIndex(1);
    w->copyButton->click();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("Bin start\tBin end\tA\t95% CI lo\t95% CI hi\n"));
}

// The bars count what the numbers grid counts: the values from the start to the end, both
// included. R 4.2: x <- c(1, 1, 2, 2, 2, 3, 4, 4, 5, 6, 6, 6);
// hist(x[x >= 1.5 & x <= 5.5], breaks = c(1.5, 3.5, 5.5), plot = FALSE)$counts gives 4 3.
TEST_F(PlotWindowTest, HistogramBarsCountWhatTheGridCounts) {
    columns({{1, 1, 2, 2, 2, 3, 4, 4, 5, 6, 6, 6}});
    auto w = open<ThistogramForm>("ThistogramForm");
    ASSERT_TRUE(w);
    w->binsSpin->setValue(2);
    w->startEdit->setText("1.5");
    w->endEdit->setText("5.5");
    const std::vector<double> R = {4, 3};
    const auto heights = [&] {
        std::vector<double> h;
        for (const grobject* o : objects(w->PaintBox1->grc, otype::Rec))
            h.push_back(w->flipCheck->isChecked() ? o->x2 : o->y1);
        return h;
    };
    EXPECT_EQ(heights(), R);
    TresultGrid* g = w->TMSFMXGrid1;
    EXPECT_EQ(g->cells(2, 1), "4");
    EXPECT_EQ(g->cells(2, 2), "3");
    w->flipCheck->setChecked(true);
    EXPECT_EQ(heights(), R);
    w->flipCheck->setChecked(false);
    // The end itself counts; a value above it or below the start does not.
    w->endEdit->setText("5");
    EXPECT_EQ(heights(), (std::vector<double>{4, 3}));
    EXPECT_EQ(g->cells(2, 2), "3");
    w->startEdit->setText("2");
    w->endEdit->setText("4");
    EXPECT_EQ(heights(), (std::vector<double>{3, 3})); // 2, 2, 2 | 3, 4, 4
    EXPECT_EQ(g->cells(2, 1), "3");
    EXPECT_EQ(g->cells(2, 2), "3");
    // The exported picture shows the same bars: SVG heights in the ratio of the counts.
    w->startEdit->setText("1.5");
    w->endEdit->setText("5.5");
    QTemporaryDir dir;
    QString error;
    const QString file = dir.filePath("bars.svg");
    ASSERT_TRUE(savegraphsvg(w->PaintBox1->grc, file, error));
    QFile svg(file);
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    std::vector<double> svgheights;
    for (const QByteArray& line : svg.readAll().split('\n'))
        if (line.startsWith("<rect width=") && line.contains("fill-opacity=\"0.5\"")) {
            const int at = line.indexOf("height=\"") + 8;
            svgheights.push_back(line.mid(at, line.indexOf('"', at) - at).toDouble());
        }
    ASSERT_EQ(svgheights.size(), 2u);
    EXPECT_NEAR(svgheights[0] / svgheights[1], 4.0 / 3, 1e-3); // heights written to a few decimals
}

// "No spread in data" comes once for each column and action: opening the window, each option.
TEST_F(PlotWindowTest, HistogramSaysNoSpreadOncePerColumnAndAction) {
    struct Tforward { // the library's messages as error dialogs, as in the program
        TnlMessageHandler previous =
            setnlmessagehandler([](const std::string& m) { showerror(QString::fromStdString(m)); });
        ~Tforward() { setnlmessagehandler(previous); }
    } forward;
    const auto nospread = [&] {
        return std::count(dialogs.texts.begin(), dialogs.texts.end(), QStringLiteral("No spread in data"));
    };
    columns({{2, 2, 2}});
    auto w = open<ThistogramForm>("ThistogramForm");
    ASSERT_TRUE(w);
    EXPECT_EQ(nospread(), 1);
    w->normalCheck->setChecked(true);
    EXPECT_EQ(nospread(), 2);
    w->flipCheck->setChecked(true);
    EXPECT_EQ(nospread(), 3);
    w->resize(700, 520); // a redraw without a new drawing says nothing
    QApplication::processEvents();
    EXPECT_EQ(nospread(), 3);
    // Two columns without spread: two messages for each action.
    columns({{2, 2, 2}, {2, 2}});
    dialogs.clear();
    form->openmenutarget("ThistogramForm");
    EXPECT_EQ(nospread(), 2);
    w->bihistogramCheck->setChecked(true);
    EXPECT_EQ(nospread(), 4);
    // Back to one column while "Bihistogram" is checked: it is cleared without a drawing of its own.
    columns({{2, 2, 2}});
    dialogs.clear();
    form->openmenutarget("ThistogramForm");
    EXPECT_FALSE(w->bihistogramCheck->isChecked());
    EXPECT_EQ(nospread(), 1);
}

TEST_F(PlotWindowTest, BoxPlotWhiskersJitterAndViolins) {
    columns({{1, 2, 3}});
    auto w = open<TboxplotForm>("TboxplotForm");
    ASSERT_TRUE(w);
    w->stderrCheck->setChecked(false);
    w->stdevCheck->setChecked(true);
    auto lines = objects(w->PaintBox1->grc, otype::Line);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_DOUBLE_EQ(lines[2]->y1, 3);
    EXPECT_DOUBLE_EQ(lines[2]->y2, 1);
    w->conf95Radio->setChecked(true);
    lines = objects(w->PaintBox1->grc, otype::Line);
    EXPECT_NEAR(lines[2]->y1, 3.96, 1e-12);
    EXPECT_NEAR(lines[2]->y2, 0.04, 1e-12);

    w->typeComboBox->setCurrentIndex(3); // Jitter plot
    EXPECT_FALSE(w->stdevCheck->isEnabled());
    w->jitterTrack->setValue(100);
    EXPECT_EQ(w->jitterLabel->text(), "Jitter: 100 %");
    const auto positions = [&] {
        std::vector<double> p;
        for (const grobjectP& o : w->PaintBox1->grc->grobjects)
            if (o->tag == 2)
                p.push_back(w->flipCheck->isChecked() ? o->y1 : o->x1);
        return p;
    };
    const std::vector<double> first = positions();
    ASSERT_EQ(first.size(), 3u);
    for (double x : first) {
        EXPECT_GE(x, 0.5);
        EXPECT_LE(x, 1.5);
    }
    w->flipCheck->setChecked(true);
    w->flipCheck->setChecked(false);
    EXPECT_EQ(positions(), first);

    w->typeComboBox->setCurrentIndex(5); // Violin plot
    EXPECT_EQ(count(w->PaintBox1->grc, otype::Polygon), 1);
    EXPECT_FALSE(w->outlierCheck->isEnabled());
    EXPECT_FALSE(w->jitterTrack->isEnabled());
    columns({{2, 2, 2}});
    form->openmenutarget("TboxplotForm");
    EXPECT_EQ(count(w->PaintBox1->grc, otype::Polygon), 0);
}

TEST_F(PlotWindowTest, BoxPlotGroupsOfOneColumn) {
    fill({{"a", "1"}, {"b", "2"}, {"a", "3"}, {"c", "4"}});
    doc->setcell(FIXEDCOLS, 1, "Group");
    selectcells(form->maingrid(), FIXEDCOLS, FIXEDROWS, FIXEDCOLS + 1, FIXEDROWS + 3);
    auto w = open<TboxplotForm>("TboxplotForm");
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->groupdata);
    EXPECT_EQ(*w->PaintBox1->grc->xlabelstringlist, QStringList({"a", "b", "c"}));
    EXPECT_EQ(w->PaintBox1->grc->xscaleend, 4);
}

TEST_F(PlotWindowTest, PieSlicesSizeAndKeptGraph) {
    columns({{1, 1, 2}});
    auto w = open<TpiechartForm>("TpiechartForm");
    ASSERT_TRUE(w);
    auto sectors = objects(w->PaintBox1->grc, otype::Sector);
    ASSERT_EQ(sectors.size(), 3u);
    EXPECT_DOUBLE_EQ(sectors[2]->a1 - sectors[2]->a2, -180);
    w->explodeCombo->setCurrentIndex(2);
    sectors = objects(w->PaintBox1->grc, otype::Sector);
    EXPECT_EQ(sectors[0]->x1r, 0);
    EXPECT_NEAR(sectors[1]->x1r, 15 * std::cos(7 * M_PI / 4), 1e-9);
    // A rerun keeps the graph and its settings.
    grcontext* g = w->PaintBox1->grc;
    g->fontsize = 17;
    form->openmenutarget("TpiechartForm");
    EXPECT_EQ(w->PaintBox1->grc, g);
    EXPECT_EQ(w->PaintBox1->grc->fontsize, 17);
    // Six columns are refused; only a group column is no data.
    columns(std::vector<std::vector<double>>(6, {1.0}));
    form->openmenutarget("TpiechartForm");
    EXPECT_EQ(dialogs.last(), "Max 5 columns");
    fill({{"a"}});
    doc->setcell(FIXEDCOLS, 1, "Group");
    form->openmenutarget("TpiechartForm");
    EXPECT_EQ(dialogs.last(), "No data selected");
}

// The paint box fills the pane and follows the window; the pies stay round and grow with it.
TEST_F(PlotWindowTest, PieGraphFollowsTheWindow) {
    columns({{1, 2}, {2, 1}, {1, 1}, {3, 1}});
    auto w = open<TpiechartForm>("TpiechartForm");
    ASSERT_TRUE(w);
    const auto piewidth = [&] { return 200 * w->PaintBox1->grc->scalex; }; // pixels across a pie
    struct Tsize {
        int width, height;
    };
    double before = 0;
    for (const Tsize s : {Tsize{566, 445}, Tsize{900, 700}, Tsize{1200, 500}}) {
        w->resize(s.width, s.height);
        QApplication::processEvents();
        const grcontext* g = w->PaintBox1->grc;
        EXPECT_EQ(w->PaintBox1->bitmap.size(), w->PaintBox1->size()) << s.width;
        // Nothing of the pane is left empty below the graph.
        EXPECT_GE(w->PaintBox1->height(), w->PaintBox1->parentWidget()->height() - 12) << s.width;
        EXPECT_NEAR(g->scalex, g->scaley, 1e-9 * g->scalex) << s.width; // round pies
        // The four pies and their titles lie inside the range.
        EXPECT_LE(g->xscalestart, -180 + 1e-9);
        EXPECT_GE(g->xscaleend, 1380 - 1e-9);
        EXPECT_LE(g->yscalestart, -180 + 1e-9);
        EXPECT_GE(g->yscaleend, 180 - 1e-9);
        if (s.width == 900) {
            EXPECT_GT(piewidth(), 1.8 * before); // about 75 pixels across before the mend
            EXPECT_GT(w->PaintBox1->height(), 550);
        }
        before = piewidth();
    }
}

// Pie titles of long names stay inside the picture and clear of each other: a title wider than its
// pie's room ends in "…", the same text in the SVG; at a size where they fit they are whole.
TEST_F(PlotWindowTest, PieTitlesStayInsideThePictureAndApart) {
    columns({{1, 2}, {2, 1}, {1, 1}});
    const QString names[3] = {"Abundance of the first sample, corrected", "Abundance of the second sample, corrected",
                              "Abundance of the third sample, corrected"};
    for (int j = 0; j < 3; ++j)
        doc->setcell(FIXEDCOLS + j, 2, names[j]);
    auto w = open<TpiechartForm>("TpiechartForm");
    ASSERT_TRUE(w);
    for (const int width : {566, 1600}) {
        w->resize(width, 445);
        QApplication::processEvents();
        grcontext* g = w->PaintBox1->grc;
        const double W = g->bitmap->width();
        const QFont font = makegraphfont(g->font, g->fontsize);
        const auto titles = objects(g, otype::TxtCenter);
        ASSERT_EQ(titles.size(), 3u);
        QTemporaryDir dir;
        QString error;
        ASSERT_TRUE(savegraphsvg(g, dir.filePath("pie.svg"), error));
        QFile f(dir.filePath("pie.svg"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString svg = QString::fromUtf8(f.readAll());
        double previous = -1;
        for (int j = 0; j < 3; ++j) {
            const QString& t = titles[static_cast<size_t>(j)]->text;
            double x = titles[static_cast<size_t>(j)]->x1, y = titles[static_cast<size_t>(j)]->y1;
            topixel(g, x, y);
            const double half = measuretext(font, t, g->bitmap).width() / 2;
            EXPECT_GE(x - half, 0) << width << " " << t.toStdString();
            EXPECT_LE(x + half, W) << width << " " << t.toStdString();
            EXPECT_GT(x - half, previous) << width << " " << t.toStdString();
            previous = x + half;
            EXPECT_TRUE(svg.contains(">" + t + "</text>")) << t.toStdString();
            if (width > 1000)
                EXPECT_EQ(t, names[j]);
            else
                EXPECT_TRUE(t.endsWith(QChar(0x2026))) << t.toStdString();
        }
    }
}

TEST_F(PlotWindowTest, PieRefusesNegativeValues) {
    columns({{1, 2, 3}});
    auto w = open<TpiechartForm>("TpiechartForm");
    ASSERT_TRUE(w);
    const std::vector<const grobject*> kept = objects(w->PaintBox1->grc, otype::Sector);
    // Row 2 holds the first negative value (column B); row 3's comes later.
    fill({{"1", "2"}, {"2", "-1"}, {"-3", "1"}});
    dialogs.clear();
    form->openmenutarget("TpiechartForm");
    EXPECT_EQ(dialogs.texts,
              std::vector<QString>{"Negative value in row 2, column B: a pie chart needs values of 0 or more"});
    EXPECT_EQ(w->columns->numcolumns, 1); // the window keeps its data and its slices
    EXPECT_EQ(objects(w->PaintBox1->grc, otype::Sector).size(), kept.size());
    for (const grobject* o : objects(w->PaintBox1->grc, otype::Sector))
        EXPECT_GE(o->a2 - o->a1, 0);
    // A new window is not shown.
    w->close();
    QApplication::processEvents();
    EXPECT_FALSE(open<TpiechartForm>("TpiechartForm"));
    EXPECT_EQ(dialogs.last(), "Negative value in row 2, column B: a pie chart needs values of 0 or more");
}

TEST_F(PlotWindowTest, StackedBarsAreasAndPercentages) {
    fill({{"2", "?", "3"}, {"1", "3", "0"}});
    auto w = open<TstackedchartForm>("TstackedchartForm");
    ASSERT_TRUE(w);
    const auto rects = objects(w->PaintBox1->grc, otype::Rec);
    ASSERT_EQ(rects.size(), 5u);
    EXPECT_DOUBLE_EQ(rects[1]->y1, 2);
    EXPECT_DOUBLE_EQ(rects[1]->y2, 5);
    w->typeComboBox->setCurrentIndex(1);
    const auto areas = objects(w->PaintBox1->grc, otype::Polygon);
    ASSERT_EQ(areas.size(), 3u);
    EXPECT_EQ(areas[1]->pointlisty[0], 2); // the missing value counts 0
    EXPECT_EQ(areas[1]->pointlistx.size(), 5u);
    w->percCheck->setChecked(true);
    EXPECT_DOUBLE_EQ(w->PaintBox1->grc->yscaleend, 100.01);
    grcontext* g = w->PaintBox1->grc;
    g->grid = true;
    form->openmenutarget("TstackedchartForm");
    EXPECT_EQ(w->PaintBox1->grc, g);
    EXPECT_TRUE(g->grid);
}

TEST_F(PlotWindowTest, PercentilesAndNormalProbability) {
    columns({{1, 2, 3, 4}});
    auto p = open<TpercentilesForm>("TpercentilesForm");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->TMSFMXGrid->cells(1, 49), "2");
    p->interpolRadio->setChecked(true);
    EXPECT_EQ(p->redraws, 1);
    EXPECT_EQ(p->TMSFMXGrid->cells(0, 49), "50");
    EXPECT_EQ(p->TMSFMXGrid->cells(1, 49), "2.5");
    columns({{5}});
    form->openmenutarget("TpercentilesForm");
    EXPECT_EQ(dialogs.last(), "More than one value must be given");

    auto n = open<TnormprobForm>("TnormprobForm");
    ASSERT_TRUE(n);
    EXPECT_TRUE(n->TMSFMXHTMLText1->markup().contains("N/A"));
    EXPECT_EQ(count(n->PaintBox1->grc, otype::Line), 0);
    columns({{4, 4, 4}});
    dialogs.clear();
    form->openmenutarget("TnormprobForm");
    EXPECT_EQ(dialogs.texts, std::vector<QString>{"Zero standard deviation on Y"});
    std::vector<double> many(150);
    for (int i = 0; i < 150; ++i)
        many[static_cast<size_t>(i)] = i * 0.5;
    columns({many});
    form->openmenutarget("TnormprobForm");
    EXPECT_EQ(n->TMSFMXGrid->rowcount(), 151);
    columns({{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}});
    form->openmenutarget("TnormprobForm");
    EXPECT_EQ(n->TMSFMXGrid->rowcount(), 151);
    EXPECT_EQ(n->TMSFMXGrid->cells(1, 11), "");
    // The graph tab copies the picture, not the result text beside it.
    QApplication::clipboard()->setText("before");
    n->copyButton->click();
    EXPECT_FALSE(QApplication::clipboard()->image().isNull());
    EXPECT_NE(QApplication::clipboard()->text(), htmltotext(n->TMSFMXHTMLText1->markup()));
}

TEST_F(PlotWindowTest, GraphsExportAsSvgAndPdf) {
    columns({{1, 2, 3, 4}, {2, 1, 4, 3}});
    QTemporaryDir dir;
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("PLOTS_KEEP"));
    for (const char* target : {"TgraphForm", "TgraphxyForm", "ThistogramForm", "TboxplotForm", "TpiechartForm",
                               "TstackedchartForm", "TpercentilesForm", "TnormprobForm"}) {
        TplotForm* w = runplot(target);
        ASSERT_TRUE(w && w->isVisible()) << target;
        if (!dir.autoRemove())
            qInfo("%s", qPrintable(dir.filePath(target)));
        exportchecked(w->PaintBox1->grc, dir.filePath(target));
    }
}

} // namespace
