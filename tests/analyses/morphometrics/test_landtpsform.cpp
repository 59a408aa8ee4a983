// The window "Thin-plate spline deformation" opened through Geometry > Landmarks (2D) on landmark
// configurations typed into the grid.
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

#include "analyses/morphometrics/landTPSUnit.h"
#include "analyses/morphometrics/morphometricsforms.h"
#include "app/graphpane.h"
#include "graphics/graphmodel.h"
#include "platform/dialogs.h"
#include "tests/support/windowfixture.h"

namespace {

class LandTpsFormTest : public UnivariateWindowTest {
protected:
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        installnumlibmessages();
        registermorphometricsforms();
        form->updatemenus();
    }
    // Specimens as rows of x1 y1 x2 y2 ... from column 4, named s1, s2, ..., selected.
    void typeshapes(const std::vector<std::vector<double>>& rows) {
        const int n = static_cast<int>(rows.front().size());
        for (int j = 0; j < n; ++j) {
            QStringList cells;
            for (const auto& r : rows)
                cells << QString::number(r[j], 'g', 17);
            typecolumn(4 + j, QStringLiteral("c%1").arg(j + 1), cells);
        }
        for (size_t i = 0; i < rows.size(); ++i)
            form->document().setcell(3, 3 + static_cast<int>(i), QStringLiteral("s%1").arg(i + 1));
        select(4, 3, 3 + n, 2 + static_cast<int>(rows.size()));
    }
    TlandTPSForm* open() { return openwindow<TlandTPSForm>({"Geometry", "Landmarks (2D)", "Thin-plate splines"}); }
    static std::vector<const grobject*> gridcells(grcontext* grc) {
        std::vector<const grobject*> c;
        for (const auto& o : grc->grobjects)
            if (o->otyp == otype::Polygon && o->Color == 0xFF0000FF)
                c.push_back(o.get());
        return c;
    }
    static std::vector<QString> texts(grcontext* grc) {
        std::vector<QString> t;
        for (const auto& o : grc->grobjects)
            if (o->otyp == otype::Txt)
                t.push_back(o->text);
        return t;
    }
};

const std::vector<double> tpssquare = {0, 0, 1, 0, 1, 1, 0, 1, 0.5, 0.4};

TEST_F(LandTpsFormTest, IdentityAndRigidMotions) {
    // The mean of one specimen against itself: a regular grid, every factor and strain 1.
    typeshapes({tpssquare});
    TlandTPSForm* w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Thin-plate spline deformation");
    EXPECT_EQ(w->fromCombo->count(), 2);
    EXPECT_EQ(w->toCombo->itemText(0), "s1");
    w->jacobiCheck->setChecked(true);
    w->strainCheck->setChecked(true);
    grcontext* g = w->PaintBox1->grc;
    EXPECT_EQ(gridcells(g).size(), 361u);
    EXPECT_NEAR(g->colorscalemin, 1, 1e-9);
    EXPECT_NEAR(g->colorscalemax, 1, 1e-9);
    // Grid from xend - 1.25 w to xstart + 1.25 w: -0.25 .. 1.25.
    EXPECT_NEAR(gridcells(g)[0]->pointlistx[0], -0.25, 1e-12);
    EXPECT_NEAR(gridcells(g)[0]->pointlisty[0], -0.25, 1e-12);
    // "Extend grid x": a margin of half the width in x only.
    w->extendxCheck->setChecked(true);
    EXPECT_NEAR(gridcells(g)[0]->pointlistx[0], -0.5, 1e-12);
    EXPECT_NEAR(gridcells(g)[0]->pointlisty[0], -0.25, 1e-12);
    const std::vector<QString> t = texts(g);
    ASSERT_EQ(t.size(), 10u); // two strains at each of the 5 landmarks
    for (const QString& s : t)
        EXPECT_EQ(s, "1");
    // A rotated and shifted copy: no bending, every factor 1.
    std::vector<double> turned;
    for (size_t p = 0; p < tpssquare.size(); p += 2) {
        turned.push_back(3 - tpssquare[p + 1]);
        turned.push_back(1 + tpssquare[p]);
    }
    typeshapes({tpssquare, turned});
    w->execute();
    w->fromCombo->setCurrentIndex(1);
    w->toCombo->setCurrentIndex(1);
    for (int p = 1; p <= 5; ++p)
        EXPECT_NEAR(w->spline.W[p][1], 0, 1e-12);
    EXPECT_NEAR(g->colorscalemin, 1, 1e-9);
    EXPECT_NEAR(g->colorscalemax, 1, 1e-9);
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
}

TEST_F(LandTpsFormTest, GridSizesExtentAndDisabledControls) {
    std::vector<double> bent = tpssquare;
    bent[8] = 1.4;
    bent[9] = 0.2;
    typeshapes({tpssquare, bent, tpssquare});
    TlandTPSForm* w = open();
    ASSERT_NE(w, nullptr);
    grcontext* g = w->PaintBox1->grc;
    for (const auto& [b, n] : {std::pair{4, 9u}, std::pair{50, 2401u}, std::pair{20, 361u}}) {
        w->gridlinesSpin->setValue(b);
        EXPECT_EQ(gridcells(g).size(), n) << b;
    }
    // The box comes from the mean shape as From; a specimen as From keeps it, also for a new To.
    const double x1 = w->xend;
    w->toCombo->setCurrentIndex(1);
    EXPECT_EQ(x1, 1);
    EXPECT_EQ(w->xend, 1.4); // the mean shape against specimen 2 widens the box
    const double kept[4] = {w->xstart, w->xend, w->ystart, w->yend};
    w->fromCombo->setCurrentIndex(1);
    w->toCombo->setCurrentIndex(2);
    EXPECT_EQ(w->xstart, kept[0]);
    EXPECT_EQ(w->xend, kept[1]);
    EXPECT_EQ(w->ystart, kept[2]);
    EXPECT_EQ(w->yend, kept[3]);
    // The grid off: its controls disabled with their values kept.
    w->jacobiCheck->setChecked(true);
    w->gridlinesSpin->setValue(7);
    w->splineCheck->setChecked(false);
    EXPECT_TRUE(gridcells(g).empty());
    EXPECT_FALSE(w->jacobiCheck->isEnabled());
    EXPECT_FALSE(w->gridlinesSpin->isEnabled());
    EXPECT_TRUE(w->jacobiCheck->isChecked());
    EXPECT_EQ(w->gridlinesSpin->value(), 7);
    EXPECT_TRUE(g->colorscale); // kept from the last grid
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
}

TEST_F(LandTpsFormTest, LinksMissingCellsAndSingularSystems) {
    std::vector<double> bent = tpssquare;
    bent[8] = 0.7;
    typeshapes({tpssquare, bent});
    form->landmarkpolygons = {{{1}, {2}}, {{1}, {2}, {3}, {4}}, {{5}}, {{2}, {8}}};
    TlandTPSForm* w = open();
    ASSERT_NE(w, nullptr);
    grcontext* g = w->PaintBox1->grc;
    int outlines = 0;
    for (const auto& o : g->grobjects)
        outlines += o->otyp == otype::Polygon && o->Color == 0xFF000000;
    EXPECT_EQ(outlines, 1);
    // A missing landmark cell is refused; the window keeps its data.
    form->document().setcell(6, 3, "?");
    w->execute();
    EXPECT_EQ(dialogs.last(), "Missing values not supported");
    EXPECT_EQ(w->M, 2);
    // Two landmarks at one place: gaussj's message, no grid and no strains.
    form->document().initializeGrid();
    std::vector<double> twice = tpssquare;
    twice[2] = 0;
    twice[3] = 0;
    typeshapes({twice});
    dialogs.clear();
    w->strainCheck->setChecked(true);
    w->execute();
    ASSERT_FALSE(dialogs.texts.empty());
    EXPECT_TRUE(dialogs.last().startsWith("Error in Gauss"));
    EXPECT_TRUE(gridcells(g).empty());
    EXPECT_TRUE(texts(g).empty());
    EXPECT_EQ(w->error, 1);
}

} // namespace
