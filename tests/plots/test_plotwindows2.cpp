#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>

#include "app/graphpane.h"
#include "graphics/colormap.h"
#include "graphics/graphcanvas.h"
#include "graphics/graphscale.h"
#include "numlib/messages.h"
#include "numlib/random.h"
#include "numlib/ui/mixeddistUnit.h"
#include "plots/bubbleplotUnit.h"
#include "plots/combotrackbar.h"
#include "plots/matrixplotUnit.h"
#include "plots/mosaicUnit.h"
#include "plots/networkUnit.h"
#include "plots/polarplotUnit.h"
#include "plots/radarUnit.h"
#include "plots/ternaryUnit.h"
#include "tests/plots/plotwindowtest.h"

namespace {

class PlotWindowTwoTest : public PlotWindowTest {
protected:
    // The texts of a kind in object order.
    static QStringList texts(const grcontext* g, otype kind) {
        QStringList t;
        for (const grobject* o : objects(g, kind))
            t << o->text;
        return t;
    }
    static const grobject* text(const grcontext* g, const QString& s) {
        for (const grobjectP& o : g->grobjects)
            if ((o->otyp == otype::Txt || o->otyp == otype::TxtCenter || o->otyp == otype::TxtRight) && o->text == s)
                return o.get();
        return nullptr;
    }
};

TEST_F(PlotWindowTwoTest, PolarPointsGridsAndChecks) {
    columns({{0, 90}, {1, -2}});
    auto w = open<TpolarplotForm>("TpolarplotForm");
    ASSERT_TRUE(w);
    grcontext* g = w->PaintBox1->grc;
    EXPECT_TRUE(g->polargrid);
    EXPECT_FALSE(g->axes);
    EXPECT_EQ(w->R, 2);
    EXPECT_DOUBLE_EQ(g->xscaleend, 2.5);
    // The spokes show where the points are: (1, 0) and (0, -2).
    w->arrowCheck->setChecked(true);
    auto lines = objects(g, otype::Line);
    std::vector<const grobject*> spokes;
    for (const grobject* l : lines)
        if (l->width == 2)
            spokes.push_back(l);
    ASSERT_EQ(spokes.size(), 2u);
    EXPECT_NEAR(spokes[0]->x2, 1, 1e-15);
    EXPECT_NEAR(spokes[0]->y2, 0, 1e-15);
    EXPECT_NEAR(spokes[1]->x2, 0, 1e-15);
    EXPECT_NEAR(spokes[1]->y2, -2, 1e-15);
    w->geoCheck->setChecked(true);
    spokes.clear();
    for (const grobject* l : objects(g, otype::Line))
        if (l->width == 2)
            spokes.push_back(l);
    EXPECT_NEAR(spokes[0]->x2, 0, 1e-15);
    EXPECT_NEAR(spokes[0]->y2, 1, 1e-15);

    // Fine grid at R = 4: circles 1 .. 4 with their values, "30" at 4.4 towards 30 degrees (60
    // from east with the geographical convention).
    columns({{0, 45}, {4, 3}});
    w->geoCheck->setChecked(false);
    form->openmenutarget("TpolarplotForm");
    g = w->PaintBox1->grc; // a rerun starts a new graph
    w->radvalsCheck->setChecked(true);
    std::vector<double> radii;
    for (const grobject* e : objects(g, otype::Ellipse))
        radii.push_back(e->x2);
    EXPECT_EQ(radii, (std::vector<double>{1, 2, 3, 4}));
    for (const char* v : {"1", "2", "3", "4"})
        ASSERT_NE(text(g, v), nullptr) << v;
    const grobject* thirty = text(g, "30");
    ASSERT_NE(thirty, nullptr);
    EXPECT_NEAR(thirty->x1, 4.4 * std::cos(M_PI / 6), 1e-12);
    w->geoCheck->setChecked(true);
    thirty = text(g, "30");
    EXPECT_NEAR(thirty->x1, 4.4 * std::cos(M_PI / 3), 1e-12);
    EXPECT_NEAR(thirty->y1, 4.4 * std::sin(M_PI / 3), 1e-12);
    // One redraw per grid switch; coarse: two circles, R/2 and R labelled with 4 digits.
    const int before = w->redraws;
    w->coarseRadio->setChecked(true);
    EXPECT_EQ(w->redraws, before + 1);
    EXPECT_EQ(count(g, otype::Ellipse), 2);
    EXPECT_NE(text(g, "2"), nullptr);
    w->noneRadio->setChecked(true);
    EXPECT_EQ(count(g, otype::Ellipse), 0);

    // No complete row: the grid for radius 1.
    columns({{1, MISSING}, {MISSING, 2}});
    form->openmenutarget("TpolarplotForm");
    g = w->PaintBox1->grc; // a rerun starts a new graph
    EXPECT_EQ(w->R, 1);
    columns({{1}, {2}, {3}});
    form->openmenutarget("TpolarplotForm");
    g = w->PaintBox1->grc; // a rerun starts a new graph
    EXPECT_EQ(dialogs.last(), "Even number of columns required");
}

TEST_F(PlotWindowTwoTest, TernaryBubblesMapsAndColourBar) {
    // Row 2 lacks a component; row 4 has no fourth value.
    fill({{"30", "30", "40", "100"}, {"?", "1", "1", "5"}, {"10", "80", "10", "20"}, {"60", "20", "20", "?"}});
    auto w = open<TternaryForm>("TternaryForm");
    ASSERT_TRUE(w);
    grcontext* g = w->PaintBox1->grc;
    EXPECT_FALSE(w->GroupBox1->isHidden());
    // Bubble size 50, no subtraction: 100 gives radius 0.1; larger bubbles first.
    w->bubbleComboTrackBar->setValue(50);
    auto bubbles = objects(g, otype::Bubble);
    ASSERT_EQ(bubbles.size(), 2u);
    EXPECT_NEAR(bubbles[0]->r, 0.1, 1e-15);
    EXPECT_NEAR(bubbles[0]->x1, 0.55, 1e-15);
    EXPECT_NEAR(bubbles[0]->y1, std::sqrt(3.0) / 2 * 0.3, 1e-15);
    EXPECT_NEAR(bubbles[1]->r, 0.02, 1e-15);
    // Labels of the three complete rows, hidden until "Row labels".
    EXPECT_EQ(count(g, otype::Txt) - 3, 3); // three "50" grid texts besides
    EXPECT_FALSE(text(g, "2"));
    w->subtractCheck->setChecked(true);
    bubbles = objects(g, otype::Bubble);
    // From the minimum of all fourth values (5, of a row not drawn).
    EXPECT_NEAR(bubbles[0]->r, 0.095, 1e-15);
    EXPECT_NEAR(bubbles[1]->r, 0.015, 1e-15);
    EXPECT_FALSE(g->colorscale);
    w->densityCheck->setChecked(true);
    EXPECT_FALSE(g->colorscale); // bubbles chosen: no colour bar even with the density map
    EXPECT_EQ(count(g, otype::Matrix), 1);
    w->densityCheck->setChecked(false);

    // The gridded map needs three distinct points.
    dialogs.clear();
    w->mapRadio->setChecked(true);
    EXPECT_EQ(dialogs.last(), "Need at least 3 unique points for gridding");
    EXPECT_TRUE(g->colorscale);
    EXPECT_TRUE(w->bubbleComboTrackBar->isHidden());
    EXPECT_EQ(count(g, otype::Matrix), 0);

    // Two rows at one composition merge (value 4, their mean); the map is clamped to the range of
    // the fourth column and kept between redraws.
    fill({{"30", "30", "40", "2"}, {"3", "3", "4", "6"}, {"10", "80", "10", "9"}, {"60", "20", "20", "1"}});
    form->openmenutarget("TternaryForm");
    g = w->PaintBox1->grc; // a rerun starts a new graph
    ASSERT_TRUE(w->mapRadio->isChecked());
    EXPECT_EQ(w->M2, 3);
    ASSERT_EQ(count(g, otype::Matrix), 1);
    const TarrayDD map = objects(g, otype::Matrix)[0]->matrix;
    double lo = 1e300, hi = -1e300;
    for (size_t r = 1; r < map.size(); ++r)
        for (size_t c = 1; c < map[r].size(); ++c) {
            lo = std::min(lo, map[r][c]);
            hi = std::max(hi, map[r][c]);
        }
    EXPECT_GE(lo, 1);
    EXPECT_LE(hi, 9);
    EXPECT_EQ(g->colorscalemin, 1);
    EXPECT_EQ(g->colorscalemax, 9);
    const int solves = w->splinesolves;
    w->labelsCheck->setChecked(true);
    w->finegridCheck->setChecked(true);
    EXPECT_EQ(w->splinesolves, solves);
    EXPECT_EQ(objects(g, otype::Matrix)[0]->matrix, map);
    EXPECT_NE(text(g, "4"), nullptr);

    // Three distinct points on one line (the left edge): the spline system is singular, the solver
    // says so, and no map is drawn from its half-reduced matrix.
    std::vector<std::string> solver;
    const TnlMessageHandler previous = setnlmessagehandler([&](const std::string& m) { solver.push_back(m); });
    fill({{"1", "1", "0", "1"}, {"1", "3", "0", "2"}, {"3", "1", "0", "3"}, {"3", "1", "0", "5"}});
    form->openmenutarget("TternaryForm");
    g = w->PaintBox1->grc; // a rerun starts a new graph
    EXPECT_EQ(w->M2, 3);
    ASSERT_EQ(solver.size(), 1u);
    EXPECT_EQ(solver[0].rfind("Error in Gauss", 0), 0u);
    EXPECT_EQ(count(g, otype::Matrix), 0);
    w->labelsCheck->setChecked(false);
    EXPECT_EQ(solver.size(), 1u); // solved once per data
    EXPECT_EQ(count(g, otype::Matrix), 0);
    setnlmessagehandler(previous);

    // Three columns: the fourth-column controls go; the colour bar follows the density map.
    fill({{"1", "1", "1"}, {"0", "0", "0"}});
    dialogs.clear();
    form->openmenutarget("TternaryForm");
    g = w->PaintBox1->grc; // a rerun starts a new graph
    EXPECT_EQ(dialogs.texts, std::vector<QString>{"A row contains all zeros"});
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->GroupBox1->isHidden());
    fill({{"1", "2", "1"}, {"1", "-2", "?"}, {"1", "2", "3"}});
    form->openmenutarget("TternaryForm");
    g = w->PaintBox1->grc; // a rerun starts a new graph
    EXPECT_EQ(count(g, otype::Circle) + count(g, otype::Dot) + count(g, otype::Square) + count(g, otype::Cross), 2);
    w->densityCheck->setChecked(true);
    EXPECT_TRUE(g->colorscale);
    fill({{"1", "2"}, {"1", "2"}});
    form->openmenutarget("TternaryForm");
    g = w->PaintBox1->grc; // a rerun starts a new graph
    EXPECT_EQ(dialogs.last(), "3 or 4 columns required");
}

// A negative component would put its row outside the triangle: the selection is refused with the
// first such row named (among the rows drawn), and nothing is drawn outside the triangle.
TEST_F(PlotWindowTwoTest, TernaryRefusesNegativeComponents) {
    fill({{"30", "30", "40"}, {"10", "80", "10"}});
    auto w = open<TternaryForm>("TternaryForm");
    ASSERT_TRUE(w);
    grcontext* g = w->PaintBox1->grc;
    const size_t drawn = g->grobjects.size();
    const QString message = "Negative value in row 3: the three components of a ternary plot must be 0 or more";
    // Row 2 lacks a component and is not drawn: row 3 is the first offending row.
    fill({{"30", "30", "40"}, {"-5", "?", "1"}, {"10", "-80", "10"}, {"-1", "2", "3"}});
    dialogs.clear();
    form->openmenutarget("TternaryForm");
    EXPECT_EQ(dialogs.texts, std::vector<QString>{message});
    ASSERT_EQ(w->PaintBox1->grc, g); // the window keeps its data and its picture
    EXPECT_EQ(g->grobjects.size(), drawn);
    EXPECT_EQ(w->arr->numrows, 2);
    // With a fourth column too, and for a window not yet shown.
    w->close();
    QApplication::processEvents();
    fill({{"30", "30", "40", "1"}, {"-5", "?", "1", "2"}, {"10", "-80", "10", "3"}});
    EXPECT_FALSE(open<TternaryForm>("TternaryForm"));
    EXPECT_EQ(dialogs.last(), message);
    // Zero components are allowed: the corners and edges of the triangle.
    fill({{"1", "0", "0"}, {"0", "1", "0"}, {"0", "0", "1"}, {"0", "1", "1"}});
    auto corners = open<TternaryForm>("TternaryForm");
    ASSERT_TRUE(corners);
    for (const grobject* o : objects(corners->PaintBox1->grc, otype::Dot)) {
        EXPECT_GE(o->y1, 0);
        EXPECT_LE(o->y1, std::sqrt(3.0) * std::min(o->x1, 1 - o->x1) + 1e-12);
    }
    EXPECT_EQ(count(corners->PaintBox1->grc, otype::Dot), 4);
}

TEST_F(PlotWindowTwoTest, BubbleSizesColoursAndFlip) {
    fill({{"1", "10", "3"}, {"2", "20", "-1"}, {"3", "30", "5"}, {"4", "?", "9"}});
    auto w = open<TbubbleplotForm>("TbubbleplotForm");
    ASSERT_TRUE(w);
    grcontext* g = w->PaintBox1->grc;
    w->bubbleComboTrackBar->setValue(50);
    auto b = objects(g, otype::Bubble);
    ASSERT_EQ(b.size(), 3u); // row 4 lacks y
    EXPECT_EQ(b[0]->r, 5);   // larger first
    EXPECT_EQ(b[1]->r, 3);
    EXPECT_EQ(b[2]->r, 0); // a negative z
    w->bubbleComboTrackBar->setValue(75);
    EXPECT_NEAR(objects(g, otype::Bubble)[1]->r, 30, 1e-12);
    // Colour map: one pixel radius, coloured by z; no subtraction.
    w->colorCheck->setChecked(true);
    EXPECT_FALSE(w->subtractCheck->isEnabled());
    b = objects(g, otype::Bubble);
    for (const grobject* o : b) {
        EXPECT_EQ(o->r, 75);
        EXPECT_TRUE(o->colormapped);
    }
    EXPECT_TRUE(g->colorscale);
    EXPECT_EQ(g->colorscalemin, -1);
    EXPECT_EQ(g->colorscalemax, 9);
    EXPECT_EQ(b[0]->fillColor, colormap(g, 5));
    // Flip: bubbles, labels and the tree move to (y, x).
    w->colorCheck->setChecked(false);
    w->mstCheck->setChecked(true);
    w->flipCheck->setChecked(true);
    b = objects(g, otype::Bubble);
    EXPECT_EQ(b[0]->x1, 30);
    EXPECT_EQ(b[0]->y1, 3);
    EXPECT_EQ(objects(g, otype::Txt)[0]->x1, 30);
    for (const grobject* l : objects(g, otype::Line))
        EXPECT_GE(l->x1, 10);
    EXPECT_TRUE(g->flipaxes);
    columns({{1}, {2}});
    form->openmenutarget("TbubbleplotForm");
    g = w->PaintBox1->grc; // a rerun starts a new graph
    EXPECT_EQ(dialogs.last(), "3 columns required");
}

TEST_F(PlotWindowTwoTest, MatrixCellsContoursAndRowTicks) {
    fill({{"5"}});
    auto w = open<TmatrixplotForm>("TmatrixplotForm");
    ASSERT_TRUE(w);
    grcontext* g = w->PaintBox1->grc;
    EXPECT_EQ(g->colorscalemin, 5);
    EXPECT_EQ(g->colorscalemax, 5);
    EXPECT_EQ(g->xscaleend, 1);
    EXPECT_EQ(g->yscalestart, -1);
    EXPECT_TRUE(g->negativey);

    fill({{"1", "2", "3"}, {"4", "?", "6"}, {"7", "8", "20"}});
    form->openmenutarget("TmatrixplotForm");
    g = w->PaintBox1->grc;           // a rerun starts a new graph
    EXPECT_EQ(g->colorscalemax, 20); // the missing cell takes no part
    const auto m = objects(g, otype::Matrix);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0]->matrix[2][2], MISSING);
    EXPECT_EQ(colormap(g, MISSING), 0xFFFFFFFFu);
    EXPECT_EQ(m[0]->y1, -3);
    w->contoursCheck->setChecked(true);
    auto c = objects(g, otype::Polyline);
    ASSERT_FALSE(c.empty());
    EXPECT_EQ(c[0]->Color, 0xFF000000u);
    g->colorscheme = 2;
    w->interCheck->setChecked(true);
    EXPECT_EQ(objects(g, otype::Polyline)[0]->Color, 0xFF0000FFu);
    w->ylabelsCheck->setChecked(true);
    EXPECT_TRUE(g->ylabels);
    EXPECT_EQ(g->N, 3);
    w->ylabelsCheck->setChecked(false);
    EXPECT_FALSE(g->ylabels);
    EXPECT_TRUE(g->negativey);
}

TEST_F(PlotWindowTwoTest, MosaicTablesGroupsAndAnnotation) {
    fill({{"1", "3"}, {"3", "3"}});
    auto w = open<TmosaicForm>("TmosaicForm");
    ASSERT_TRUE(w);
    grcontext* g = w->PaintBox1->grc;
    w->spacingTrack->setValue(0);
    EXPECT_EQ(w->Label1->text(), "Spacing: 0");
    auto r = objects(g, otype::Rec);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_DOUBLE_EQ(r[0]->x2 - r[0]->x1, 40);
    EXPECT_DOUBLE_EQ(r[0]->y1 - r[0]->y2, 25);
    EXPECT_EQ(r[0]->Color, 0xFF808080u);
    EXPECT_EQ(r[1]->Color, 0xFFADD8E6u);
    EXPECT_DOUBLE_EQ(g->xscaleend, 100);
    // Percentages of the grand total sum to 100.
    const int before = w->redraws;
    w->percentRadio->setChecked(true);
    EXPECT_EQ(w->redraws, before + 1);
    double sum = 0;
    const QStringList pct = texts(g, otype::Txt);
    for (const QString& t : pct)
        if (t != "A" && t != "B")
            sum += t.toDouble();
    EXPECT_EQ(pct.size(), 6);
    EXPECT_NEAR(sum, 100, 1e-9);
    w->givenRadio->setChecked(true);
    EXPECT_TRUE(texts(g, otype::Txt).contains("3"));

    // Group mode: one count column, two group columns; duplicates refused.
    fill({{"a", "x", "5"}, {"b", "x", "?"}, {"a", "y", "2"}});
    doc->setcell(FIXEDCOLS, 1, "Group");
    doc->setcell(FIXEDCOLS + 1, 1, "Group");
    form->openmenutarget("TmosaicForm");
    g = w->PaintBox1->grc; // a rerun starts a new graph
    EXPECT_EQ(w->dims, 2);
    EXPECT_FALSE(w->tablemode);
    EXPECT_EQ(count(g, otype::Rec), 3); // (b, y) has no row and no tile
    w->hidezeroCheck->setChecked(true);
    EXPECT_EQ(count(g, otype::Rec), 2); // the missing count of (b, x) is 0
    fill({{"a", "x", "5"}, {"a", "x", "1"}});
    form->openmenutarget("TmosaicForm");
    g = w->PaintBox1->grc; // a rerun starts a new graph
    EXPECT_EQ(dialogs.last(), "Duplicate group assignments - must be unique");
    fill({{"a", "x", "p", "1"}, {"a", "y", "p", "3"}});
    doc->setcell(FIXEDCOLS + 2, 1, "Group");
    form->openmenutarget("TmosaicForm");
    g = w->PaintBox1->grc; // a rerun starts a new graph
    EXPECT_EQ(w->dims, 3);
    EXPECT_EQ(count(g, otype::TxtRot), 2); // the band's name and the first strip's tile level
    doc->setcell(FIXEDCOLS + 1, 1, "");
    doc->setcell(FIXEDCOLS + 2, 1, "");
    fill({{"a", "1"}, {"b", "2"}});
    form->openmenutarget("TmosaicForm");
    g = w->PaintBox1->grc; // a rerun starts a new graph
    EXPECT_EQ(dialogs.last(), "Must have either 2 or 3 group columns");
    doc->setcell(FIXEDCOLS, 1, "");
    fill({{"1", "1", "5"}, {"2", "2", "1"}});
    form->openmenutarget("TmosaicForm");
    g = w->PaintBox1->grc; // a rerun starts a new graph
    EXPECT_EQ(dialogs.last(), "Too many columns - must be either 2, or 1 with groups");
}

// Mosaic names keep to their own room: a level name turned along its tile no longer than the tile
// is high, a strip name no wider than its strip (the last one within the picture); names that fit
// stay whole, longer ones end in "…", and a larger window fits them again at its size.
TEST_F(PlotWindowTwoTest, MosaicNamesKeepToTheirTilesAndStrips) {
    std::vector<std::vector<QString>> rows;
    for (int i = 1; i <= 12; ++i)
        rows.push_back({QString::number(i % 5 + 1), QString::number(i % 3 + 2)});
    fill(rows);
    for (int i = 1; i <= 12; ++i)
        doc->setcell(3, FIXEDROWS + i - 1, QString("Level name number %1 of the table").arg(i));
    doc->setcell(FIXEDCOLS, 2, "First column with a long name");
    doc->setcell(FIXEDCOLS + 1, 2, "Second column with a long name");
    auto w = open<TmosaicForm>("TmosaicForm");
    ASSERT_TRUE(w);
    for (const QSize window : {QSize(552, 415), QSize(1300, 1000)}) {
        w->resize(window);
        QApplication::processEvents();
        grcontext* g = w->PaintBox1->grc;
        const QSize size = g->bitmap->size();
        const QFont font = makegraphfont(g->font, g->fontsize);
        const auto width = [&](const QString& t) { return measuretext(font, t, g->bitmap).width(); };
        const QString ellipsis(QChar(0x2026));
        int cut = 0, whole = 0;
        const auto check = [&](const QString& shown, double room, const QString& what) {
            EXPECT_LE(width(shown), room) << what.toStdString() << " " << shown.toStdString();
            // Only a tile thinner than the ellipsis has no name.
            if (shown.isEmpty())
                EXPECT_LT(room - 2, width(ellipsis)) << what.toStdString(); // 2 pixels apart
            (shown.endsWith(ellipsis) ? cut : whole) += 1;
        };
        const auto levels = objects(g, otype::TxtRot);
        ASSERT_EQ(levels.size(), 12u);
        const auto tiles = objects(g, otype::Rec);
        for (size_t k = 0; k < levels.size(); ++k) {
            // The tile of the first strip that the name stands beside: from its bottom to the next
            // tile's bottom above it (or the top of the tiles).
            const grobject* l = levels[k];
            double above = 1e300;
            for (const grobject* t : tiles)
                if (t->x1 == 0 && std::min(t->y1, t->y2) > l->y1 + 0.5)
                    above = std::min(above, std::min(t->y1, t->y2));
            const double top = above < 1e300 ? above : g->yscaleend - 13;
            check(l->text, (top - l->y1) * g->scaley, "level");
        }
        QStringList strips;
        for (const grobject* t : objects(g, otype::Txt))
            strips << t->text;
        ASSERT_EQ(strips.size(), 2);
        const auto names = objects(g, otype::Txt);
        check(names[0]->text, (names[1]->x1 - names[0]->x1) * g->scalex, "first strip");
        double px = names[1]->x1, py = names[1]->y1;
        topixel(g, px, py);
        check(names[1]->text, size.width() - px, "second strip");
        if (size.width() > 800) {
            EXPECT_GT(whole, 0);
            EXPECT_TRUE(strips.contains("First column with a long name"));
        } else {
            EXPECT_GT(cut, 0);
        }
    }
}

TEST_F(PlotWindowTwoTest, RadarPolygonsLegendAndKeptGraph) {
    columns({{3, 1, 4, 1, 5}});
    auto w = open<TradarForm>("TradarForm");
    ASSERT_TRUE(w);
    grcontext* g = w->PaintBox1->grc;
    EXPECT_FALSE(g->legend);
    auto p = objects(g, otype::Polygon);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0]->pointlistx.size(), 5u);
    EXPECT_EQ(p[0]->tag, 0);
    EXPECT_EQ(p[0]->fillColor, 0u);
    EXPECT_EQ(p[0]->Color, 0xFF000000u);
    EXPECT_FALSE(p[0]->transparent || p[0]->nostroke || p[0]->force_nofill || p[0]->colormapped);
    EXPECT_EQ(p[0]->fillValue, 0);
    EXPECT_TRUE(g->filledpoly);
    // Spokes named after the rows; the rings' values below the spokes.
    EXPECT_NE(text(g, "1"), nullptr);
    EXPECT_NE(text(g, "5"), nullptr);

    // One row of four columns: spokes after the columns; at 90 and 270 degrees left-aligned, at
    // 180 right-aligned. A missing value at the centre, a negative one across it.
    fill({{"2", "?", "-1", "4"}});
    form->openmenutarget("TradarForm");
    EXPECT_FALSE(g->legend);
    EXPECT_EQ(texts(g, otype::TxtRight), QStringList{"C"});
    EXPECT_TRUE(texts(g, otype::Txt).contains("B"));
    EXPECT_TRUE(texts(g, otype::Txt).contains("D"));
    p = objects(g, otype::Polygon);
    EXPECT_NEAR(p[0]->pointlistx[1], 0, 1e-15);
    EXPECT_NEAR(p[0]->pointlisty[1], 0, 1e-15);
    EXPECT_NEAR(p[0]->pointlistx[2], 1, 1e-15);

    // Three rows of three columns: three polygons and a legend in the row colours; the graph and
    // its settings survive the rerun.
    g->fontsize = 15;
    columns({{1, 2, 3}, {2, 2, 2}, {3, 1, 1}});
    doc->setcell(1, FIXEDROWS + 1, "Red");
    form->openmenutarget("TradarForm");
    EXPECT_EQ(w->PaintBox1->grc, g);
    EXPECT_EQ(g->fontsize, 15);
    EXPECT_TRUE(g->legend);
    EXPECT_EQ(g->legendstringlist->size(), 3);
    EXPECT_EQ(count(g, otype::Polygon), 3);
    EXPECT_EQ(g->legendcolors[2], 0xFFFF0000u);
    w->pointsCheck->setChecked(true);
    w->typePolarbutton->setChecked(true);
    EXPECT_GT(count(g, otype::Ellipse), 0);

    columns({{1, 2}, {3, 4}});
    form->openmenutarget("TradarForm");
    EXPECT_EQ(dialogs.last(), "Either one, or at least three, columns must be given");
}

TEST_F(PlotWindowTwoTest, NetworkEdgesNodesAndLayouts) {
    // Points 0, 1, 2 on a line: the neighbours at exactly 50, the ends at 0, the diagonal at 100.
    fill({{"0", "0"}, {"1", "0"}, {"2", "0"}});
    auto w = open<TnetworkForm>("TnetworkForm");
    ASSERT_TRUE(w);
    grcontext* g = w->PaintBox1->grc;
    EXPECT_EQ(w->carr[1][1], 100);
    EXPECT_EQ(w->carr[1][2], 50);
    EXPECT_EQ(w->carr[1][3], 0);
    auto edges = objects(g, otype::Line);
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_EQ(edges[0]->width, 0.25);
    auto nodes = objects(g, otype::Bubble);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_DOUBLE_EQ(nodes[0]->r, 0.5 * (1.0 / 2) / 3 + 0.01);
    EXPECT_DOUBLE_EQ(nodes[1]->r, 0.5 * 1.0 / 3 + 0.01);
    // The cutoff is read when confirmed; a bad text changes nothing.
    const int recomputes = w->recomputes;
    w->cutoffEdit->setText("5");
    EXPECT_EQ(w->recomputes, recomputes);
    confirm(w->cutoffEdit, "abc");
    EXPECT_EQ(dialogs.last(), "Invalid value for cutoff");
    EXPECT_EQ(w->cutoff, 50);
    // Above 100: no edges, every node isolated.
    confirm(w->cutoffEdit, "100.5");
    EXPECT_EQ(w->recomputes, recomputes + 1);
    EXPECT_EQ(count(g, otype::Line), 0);
    EXPECT_EQ(w->maxcard, 1);
    EXPECT_DOUBLE_EQ(objects(g, otype::Bubble)[0]->r, 0.01);
    const TarrayD x = w->Vposx;
    w->redrawButton->click();
    EXPECT_EQ(w->Vposx, x); // circular: the same picture
    setplatformseed(3);
    w->algoCombo->setCurrentIndex(1);
    EXPECT_DOUBLE_EQ(objects(g, otype::Bubble)[0]->r, 0.005);
    const TarrayD fr = w->Vposx;
    w->redrawButton->click();
    EXPECT_NE(w->Vposx, fr);

    // 20 nodes: the size constant switches (unscaled radius s / M, s / sqrt M).
    for (int rows : {19, 20}) {
        std::vector<double> a, b;
        for (int i = 0; i < rows; ++i) {
            a.push_back(i);
            b.push_back(i % 3);
        }
        columns({a, b});
        w->algoCombo->setCurrentIndex(0);
        w->scalenodesCheck->setChecked(false);
        form->openmenutarget("TnetworkForm");
        EXPECT_EQ(w->cutoff, 50);
        EXPECT_DOUBLE_EQ(objects(g, otype::Bubble)[0]->r, (rows >= 20 ? 1.0 : 0.5) / rows);
        w->algoCombo->setCurrentIndex(1);
        EXPECT_DOUBLE_EQ(objects(g, otype::Bubble)[0]->r, (rows >= 20 ? 0.2 : 0.1) / std::sqrt(rows));
    }
    // The graph stays through a rerun.
    EXPECT_EQ(w->PaintBox1->grc, g);

    // "Mixed" asks with its dialog at every recompute; the window owns it.
    int asked = 0;
    const auto previous = setmixeddisthandler([&](TmixeddistForm& f) {
        ++asked;
        EXPECT_EQ(f.parentWidget(), w.data());
    });
    w->corrCombo->setCurrentIndex(22);
    w->redrawButton->click();
    setmixeddisthandler(previous);
    EXPECT_EQ(asked, 2);

    // A user-supplied matrix must be square; the index shown stays.
    w->corrCombo->setCurrentIndex(0);
    w->corrCombo->setCurrentIndex(23);
    EXPECT_EQ(dialogs.last(), "The user-supplied matrix must be square");
    EXPECT_EQ(w->corrCombo->currentIndex(), 0);
    fill({{"1"}});
    form->openmenutarget("TnetworkForm");
    EXPECT_EQ(dialogs.last(), "At least 2 rows and 2 columns required");
}

TEST_F(PlotWindowTwoTest, NetworkTamuraJoinsTheLeastDistant) {
    // Sequences as numbers: rows 1 and 2 identical, row 3 different.
    fill({{"1", "2", "3", "4", "1", "2"}, {"1", "2", "3", "4", "1", "2"}, {"3", "4", "2", "1", "4", "3"}});
    auto w = open<TnetworkForm>("TnetworkForm");
    ASSERT_TRUE(w);
    w->corrCombo->setCurrentIndex(21);
    EXPECT_EQ(w->carr[1][2], 100);
    EXPECT_GE(w->carr[1][2], w->carr[1][3]);
    EXPECT_EQ(w->cardinality[1], 1);
}

// Every 2D plot window's graph fills its pane and follows the window's size.
TEST_F(PlotWindowTwoTest, GraphsFillTheirPaneAndFollowTheWindow) {
    const std::vector<std::vector<double>> four = {
        {10, 100, 200, 300}, {1, 2, 3, 2}, {30, 120, 250, 330}, {2, 1, 3, 3}};
    struct Tcase {
        const char* target;
        std::vector<std::vector<double>> data;
    };
    const std::vector<Tcase> cases = {
        {"TgraphForm", four},        {"TgraphxyForm", four},
        {"TgraphXYerrorForm", four}, {"ThistogramForm", four},
        {"TboxplotForm", four},      {"TpiechartForm", four},
        {"TstackedchartForm", four}, {"TpercentilesForm", four},
        {"TnormprobForm", four},     {"TpolarplotForm", four},
        {"TternaryForm", four},      {"TbubbleplotForm", {four[0], four[1], four[2]}},
        {"TmatrixplotForm", four},   {"TmosaicForm", {{1, 2, 3}, {4, 5, 6}}},
        {"TradarForm", four},        {"TnetworkForm", four},
    };
    for (const Tcase& c : cases) {
        columns(c.data);
        TplotForm* w = runplot(c.target);
        ASSERT_TRUE(w && w->isVisible()) << c.target;
        TgraphPane* pane = w->PaintBox1;
        w->resize(560, 440);
        QApplication::processEvents();
        const QSize small = pane->size();
        w->resize(900, 700);
        QApplication::processEvents();
        const QSize big = pane->size();
        EXPECT_GE(big.width() - small.width(), 300) << c.target;
        EXPECT_GE(big.height() - small.height(), 230) << c.target;
        EXPECT_GE(pane->height(), pane->parentWidget()->height() - 12) << c.target;
        EXPECT_EQ(pane->bitmap.size(), pane->size()) << c.target;
        w->close();
        QApplication::processEvents();
    }
}

// A point at a limit of the scale range is drawn whole over the frame, not cut in half by it.
TEST_F(PlotWindowTwoTest, PointsAtTheAxisLimitsAreDrawnWhole) {
    const auto pixelat = [](TplotForm* w, double x, double y, double dx) {
        double px = x, py = y;
        topixel(w->PaintBox1->grc, px, py);
        return w->PaintBox1->bitmap.pixel(static_cast<int>(std::lround(px + dx)), static_cast<int>(std::lround(py)));
    };
    // XY graph: the horizontal axis ends at the largest x, 4; its black dot (3 pixels in radius)
    // shows on both sides of the frame.
    fill({{"1", "1"}, {"2", "3"}, {"4", "2"}});
    auto xy = open<TgraphxyForm>("TgraphxyForm");
    ASSERT_TRUE(xy);
    ASSERT_EQ(xy->PaintBox1->grc->xscaleend, 4);
    EXPECT_LT(qRed(pixelat(xy, 4, 2, -2)), 100);
    EXPECT_LT(qRed(pixelat(xy, 4, 2, 2)), 100);
    EXPECT_EQ(pixelat(xy, 4, 2.5, 2), 0xFFFFFFFFu); // beside the frame above the dot: white
    // Bubble plot: the rounded axis starts at the smallest x, 1; the bubble there (radius 0.5 x
    // units) shows its outline left of the frame.
    fill({{"1", "1", "1"}, {"2", "3", "1"}, {"4", "2", "1"}});
    auto bubbles = open<TbubbleplotForm>("TbubbleplotForm");
    ASSERT_TRUE(bubbles);
    bubbles->bubbleComboTrackBar->setValue(50 + 25 * std::log10(0.5)); // radius z / 2
    const grcontext* g = bubbles->PaintBox1->grc;
    ASSERT_EQ(g->xscalestart, 1);
    bool outline = false;
    for (double dx = -2; dx <= 2; ++dx)
        outline = outline || qRed(pixelat(bubbles, 1, 1, -0.5 * g->scalex + dx)) < 100;
    EXPECT_TRUE(outline);
}

TEST_F(PlotWindowTwoTest, GraphsExportAsSvgAndPdf) {
    QTemporaryDir dir;
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("PLOTS_KEEP"));
    const auto exportwindow = [&](const char* target) {
        TplotForm* w = runplot(target);
        ASSERT_TRUE(w && w->isVisible()) << target;
        for (QCheckBox* box : w->Panel2->findChildren<QCheckBox*>())
            box->setChecked(true);
        exportchecked(w->PaintBox1->grc, dir.filePath(target));
        if (!dir.autoRemove()) { // kept for looking at: the window as shown, beside its exports
            w->grab().save(dir.filePath(target) + "-window.png");
            qInfo("%s", qPrintable(dir.filePath(target)));
        }
    };
    columns({{10, 100, 200, 300}, {1, 2, 3, 2}, {30, 120, 250, 330}, {2, 1, 3, 3}});
    for (const char* target : {"TpolarplotForm", "TternaryForm", "TmatrixplotForm", "TradarForm", "TnetworkForm"})
        exportwindow(target);
    // The ternary plot's gridded map of the fourth column, clipped to the triangle.
    auto* ternary = qobject_cast<TternaryForm*>(runplot("TternaryForm"));
    ASSERT_TRUE(ternary);
    ternary->densityCheck->setChecked(false);
    ternary->mapRadio->setChecked(true);
    ASSERT_EQ(count(ternary->PaintBox1->grc, otype::Matrix), 1);
    exportchecked(ternary->PaintBox1->grc, dir.filePath("TternaryMap"));
    if (!dir.autoRemove())
        ternary->grab().save(dir.filePath("TternaryMap-window.png"));
    columns({{1, 2, 3, 4}, {2, 1, 4, 3}, {1, 5, 2, 4}});
    exportwindow("TbubbleplotForm");
    columns({{1, 2, 3}, {4, 5, 6}});
    exportwindow("TmosaicForm");
}

} // namespace
