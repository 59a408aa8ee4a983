// The windows "Landmarks linear regression" (2D and 3D) opened through the Geometry menu, against
// R 4.2 (lm per coordinate, summary(manova(Y ~ x), test = "Wilks")).
#include <cmath>
#include <functional>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QTabWidget>

#include "analyses/morphometrics/landdeformpage.h"
#include "analyses/morphometrics/landregUnit.h"
#include "analyses/morphometrics/morphometricsforms.h"
#include "app/graphpane.h"
#include "graphics/graphmodel.h"
#include "platform/resultgrid.h"
#include "platform/resulttext.h"
#include "tests/analyses/morphometrics/landmarkdata.h"
#include "tests/support/windowfixture.h"

namespace {

// x = i + 0.5 sin i and seven dependents j = 1..7: 0.1 j x + 0.2 cos(i j) + j, i = 1..10.
double regx(int i) { return i + 0.5 * std::sin(i); }
// The cosine term differs for each j, so no dependent lies exactly on its line and the residuals
// of the default data do not vanish.
double regy(int i, int j) { return j * 0.1 * regx(i) + 0.2 * std::cos(i * j) + j; }

// Fixture for both windows. A test types data with typedata, which also selects it, then opens a
// window with open3d or open2d and reads its public controls, grid, scene or result text.
class LandRegFormTest : public UnivariateWindowTest {
protected:
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        registermorphometricsforms();
        form->updatemenus();
    }
    // x and `deps` dependents of M specimens from column 4, row 3, selected; overrides by column.
    void typedata(int M, int deps, const std::function<QString(int i, int col)>& cell = nullptr) {
        // c = 0 is the independent variable in grid column 4; dependent c goes to column 4 + c
        // under the name "v" and its number.
        for (int c = 0; c <= deps; ++c) {
            QStringList cells;
            for (int i = 1; i <= M; ++i) {
                // An empty string from the override means "use the default value", so a missing
                // value has to be typed as "?".
                const QString own = cell ? cell(i, c) : QString();
                // 17 significant digits bring a double back unchanged from its text, so the window
                // computes on the same numbers as the formulas here.
                cells << (own.isEmpty() ? QString::number(c == 0 ? regx(i) : regy(i, c), 'g', 17) : own);
            }
            typecolumn(4 + c, c == 0 ? QStringLiteral("size") : QStringLiteral("v%1").arg(c), cells);
        }
        // With M = 10 and deps = 7 this selects columns 4 to 11 and rows 3 to 12.
        select(4, 3, 4 + deps, 2 + M);
    }
    // A refused selection still gives a window, only a hidden one, so tests check the pointer and
    // isVisible() separately.
    Tlandlinreg3dForm* open3d() {
        return openwindow<Tlandlinreg3dForm>({"Geometry", "Landmarks (3D)", "Linear regression, 1 indep."});
    }
    TlandlinregForm* open2d() {
        return openwindow<TlandlinregForm>({"Geometry", "Landmarks (2D)", "Linear regression, 1 indep."});
    }
    // The number after a caption in the result text.
    static QString stat(const TlandregForm* w, const QString& caption) {
        // Finds the caption, then the next "<ind" tag after it, and returns the text between that
        // tag's closing '>' and the following '<'. A caption that is absent gives an empty string,
        // which fails the comparison in the test.
        const QString& t = w->stat_HTMLText->markup();
        const int at = t.indexOf(caption);
        if (at < 0)
            return {};
        const int from = t.indexOf('>', t.indexOf("<ind", at)) + 1;
        return t.mid(from, t.indexOf('<', from) - from);
    }
};

TEST_F(LandRegFormTest, StatisticsTablesAndSceneMatchR) {
    typedata(10, 7);
    Tlandlinreg3dForm* w = open3d();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible()) << dialogs.last().toStdString();
    EXPECT_EQ(w->windowTitle(), "Landmarks linear regression");
    QStringList captions;
    for (int i = 0; i < w->TabControl1->count(); ++i)
        captions << w->TabControl1->tabText(i);
    EXPECT_EQ(captions, (QStringList{"Plot", "Statistics", "Numbers", "Deformations"}));
    // R: lm(Y[, 1] ~ x): slope 0.0922368195441175 (se 0.0170638379160745), intercept
    // 1.0148963030773859 (se 0.1066480432181345), r 0.886031646360023, p 6.41871343827639e-04.
    const QStringList row1 = {"v1", "0.092237", "0.017064", "1.0149", "0.10665", "0.88603", "0.00064187"};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(w->TMSFMXGrid1->cells(c, 1), row1[c]) << c;
    // summary(manova(Y ~ x), test = "Wilks"): Wilks 3.79350713135134e-06, approx F 75316.37, df 7
    // and 2, p 1.32772120005525e-05.
    EXPECT_EQ(stat(w, "Wilks\u00B4 lambda:"), "3.794E-6");
    EXPECT_EQ(stat(w, "<i>F</i>:"), "7.532E4");
    EXPECT_EQ(stat(w, "df1:"), "7");
    // df2 is cases - dependents - 1 = 10 - 7 - 1 = 2, and F = (1 - lambda) / lambda * df2 / df1.
    EXPECT_EQ(stat(w, "df2:"), "2");
    EXPECT_EQ(stat(w, "<i>p</i>(regr):"), "0.00001328");
    EXPECT_TRUE(dialogs.texts.empty());

    // Seven dependents: two landmarks in the scene, blue spheres at the reference shape, where the
    // score starts (the middle of the range), so the shafts have no height.
    const T3dscene& s = w->deformations->scene;
    EXPECT_EQ(s.find(T3dkind::Sphere, 2).size(), 1U);
    // Three dependents make one landmark. The seventh is left over: it counts in the MANOVA (df1 =
    // 7) but has no sphere.
    EXPECT_TRUE(s.find(T3dkind::Sphere, 3).empty());
    const T3dobject* sphere = s.find(T3dkind::Sphere, 1)[0];
    EXPECT_EQ(s.materials[static_cast<size_t>(sphere->material)].diffuse, 0xFF0000FFu);
    // regx rises with i, so specimens 1 and 10 hold the smallest and largest x. The tolerance
    // below allows for the spin box rounding its value to its decimals.
    const double mid = (regx(1) + regx(10)) / 2;
    EXPECT_NEAR(w->scoreSpin->value(), mid, 5e-4);
    EXPECT_NEAR(s.find(T3dkind::Cylinder, -1)[0]->height, 0, 1e-3);
    // A score moves the landmarks along the predicted lines.
    w->scoreSpin->setValue(mid + 2);
    // Moving the score by 2 shifts each coordinate by 2 * slope; the intercepts cancel. Only the
    // first slope comes from R, the other two from the window.
    const double L =
        2 * std::sqrt(std::pow(0.0922368195441175, 2) + std::pow(w->slopes[2], 2) + std::pow(w->slopes[3], 2));
    // Heights are stored in scene units, that is, divided by the builder's R, so they are
    // multiplied back before comparing with L.
    EXPECT_NEAR(s.find(T3dkind::Cylinder, -1)[0]->height * w->deformations->builder.R, L, 2e-3);
}

TEST_F(LandRegFormTest, SmallAndDegenerateSelections) {
    struct Case {
        const char* name;
        // deps leaves out the x column, so "3 x 4" is M = 3 and deps = 3.
        int M, deps;
        std::function<QString(int, int)> cell;
        bool shown;
        QStringList dialogs;
        // Tells a failed MANOVA in a window that is still shown from a refused selection, where
        // shown is false and this field is not checked.
        bool failed;
    };
    const QString zerodep = "Zero variance on a dependent variable, can not run MANOVA";
    // "Variables" counts the dependents only: 5 cases with 3 dependents pass, 3 cases with 3 do
    // not.
    const QString toofew = "Need two more cases than variables for MANOVA";
    const std::vector<Case> cases = {
        {"3 x 4", 3, 3, nullptr, true, {toofew}, true},
        {"5 x 4", 5, 3, nullptr, true, {}, false},
        {"3 x 3", 3, 2, nullptr, false, {"At least 3 rows and 4 columns required"}, false},
        {"constant dependent",
         6,
         3,
         [](int, int c) { return c == 2 ? QString("4") : QString(); },
         true,
         {zerodep},
         true},
        {"constant x",
         6,
         3,
         [](int, int c) { return c == 0 ? QString("2.5") : QString(); },
         false,
         {"Zero variance on X"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, messages from the previous case would enter the exact comparison of the
        // dialog list.
        dialogs.clear();
        typedata(c.M, c.deps, c.cell);
        Tlandlinreg3dForm* w = open3d();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->isVisible(), c.shown);
        EXPECT_EQ(dialogs.texts, std::vector<QString>(c.dialogs.begin(), c.dialogs.end()));
        if (c.shown)
            EXPECT_EQ(w->stat_HTMLText->markup().endsWith("<b>FAILED</b>"), c.failed);
        w->close();
        delete w;
    }
}

TEST_F(LandRegFormTest, SingularResidualMatrixRefusesTheManovaAsR) {
    // R 4.2 summary(manova(Y ~ x)) refuses these data: "residuals have rank 6 < 8". The lines are
    // still fitted: lm(Y[, 2] ~ x) slope 0.1133971292 (se 0.09092600363), intercept 0.8303684211.
    typedata(12, 8, [](int i, int c) {
        // Specimens count from 1 but the table rows from 0; column 0 of the table is x.
        return QString::number(mirroredlandmarks[static_cast<size_t>(i - 1)][static_cast<size_t>(c)], 'g', 17);
    });
    TlandlinregForm* w = open2d();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    // 12 cases for 8 dependents satisfy the rule of two more cases, so it is the rank of the
    // residuals that stops the MANOVA.
    EXPECT_EQ(dialogs.texts, std::vector<QString>{"Singular residual matrix, can not run MANOVA"});
    EXPECT_TRUE(w->stat_HTMLText->markup().endsWith("<b>MANOVA</b><br><b>FAILED</b>"))
        << w->stat_HTMLText->markup().toStdString();
    const QStringList row2 = {"v2", "0.1134", "0.090926", "0.83037"};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(w->TMSFMXGrid1->cells(c, 2), row2[c]) << c;
}

TEST_F(LandRegFormTest, MissingXRowsAndTheScoreBox) {
    // x from 0.2 to 0.5 (range 0.3: span 1.2, increment 0.1); specimen 2 without x.
    typedata(6, 3, [](int i, int c) {
        if (c != 0)
            return QString();
        // Specimens 1 and 6 hold the ends 0.2 and 0.5; the others lie between, such as 0.29 for
        // specimen 3. Losing specimen 2 therefore leaves the range unchanged.
        return i == 2 ? QString("?") : QString::number(0.2 + 0.3 * (i == 1 ? 0 : i == 6 ? 1 : 0.1 * i), 'g', 17);
    });
    Tlandlinreg3dForm* w = open3d();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_DOUBLE_EQ(w->scoreSpin->singleStep(), 0.1);
    // The limits lie half the span, 1.2 / 2 = 0.6, on either side of the middle 0.35.
    EXPECT_NEAR(w->scoreSpin->minimum(), 0.35 - 0.6, 1e-9);
    EXPECT_NEAR(w->scoreSpin->maximum(), 0.35 + 0.6, 1e-9);
    EXPECT_NEAR(w->scoreSpin->value(), 0.35, 1e-9);
    w->gridCombo->setCurrentIndex(1);
    // A specimen without x keeps its row: x shows as "?" and the next cell stays empty, although
    // its dependents were typed.
    EXPECT_EQ(w->TMSFMXGrid1->cells(0, 2), "?");
    EXPECT_EQ(w->TMSFMXGrid1->cells(1, 2), "");
    EXPECT_EQ(w->TMSFMXGrid1->cells(0, 1), "0.2");
    EXPECT_FALSE(w->TMSFMXGrid1->cells(1, 1).isEmpty());
}

TEST_F(LandRegFormTest, TwoDimensionalWindowKeepsTheGridRectangle) {
    // x from 0 to 1: span 4, increment 0.1, range -1.5 … 2.5 from 0.5; two landmarks.
    typedata(6, 4, [](int i, int c) { return c == 0 ? QString::number((i - 1) / 5.0, 'g', 17) : QString(); });
    TlandlinregForm* w = open2d();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible()) << dialogs.last().toStdString();
    EXPECT_DOUBLE_EQ(w->scoreSpin->singleStep(), 0.1);
    EXPECT_NEAR(w->scoreSpin->minimum(), -1.5, 1e-12);
    EXPECT_NEAR(w->scoreSpin->maximum(), 2.5, 1e-12);
    EXPECT_NEAR(w->scoreSpin->value(), 0.5, 1e-12);
    // Taken before the score changes, so that the checks after setValue(2) show the rectangle did
    // not follow the new shape.
    const double rect[4] = {w->xstart, w->xend, w->ystart, w->yend};
    EXPECT_LT(rect[0], rect[1]);
    w->scoreSpin->setValue(2);
    EXPECT_EQ(w->xstart, rect[0]);
    EXPECT_EQ(w->yend, rect[3]);
    // The target landmarks (black dots) are the predictions at 2.
    grcontext* g = w->PaintBox2->grc.get();
    int dots = 0;
    for (const auto& o : g->grobjects)
        if (o->otyp == otype::Dot) {
            ++dots;
            // The first dot belongs to landmark 1, whose x is dependent 1; slopes and intercepts
            // are indexed from 1.
            if (dots == 1)
                EXPECT_NEAR(o->x1, 2 * w->slopes[1] + w->intercepts[1], 1e-9);
        }
    EXPECT_EQ(dots, 2);

    // Even column counts and too small selections are refused; 3 x 3 has too few cases for MANOVA.
    struct Case {
        int M, deps;
        QString dialog;
        bool shown;
    };
    for (const Case& c : {Case{6, 3, "Odd number of columns required (1 indep. + xy pairs)", false},
                          Case{2, 2, "At least 3 rows and 3 columns required", false},
                          Case{3, 2, "Need two more cases than variables for MANOVA", true}}) {
        // The first pass closes the window used above, so g must not be used from here on.
        w->close();
        delete w;
        dialogs.clear();
        typedata(c.M, c.deps);
        w = open2d();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(dialogs.last(), c.dialog);
        EXPECT_EQ(w->isVisible(), c.shown);
    }
    // w is now the window of the last case, the only one of the three that is shown.
    EXPECT_TRUE(w->stat_HTMLText->markup().endsWith("<b>FAILED</b>"));
}

TEST_F(LandRegFormTest, PerfectRelationFailsTheManova) {
    // Dependent c is exactly c + 0.5 c x, so the residuals hold nothing but rounding. With 8 cases
    // for 4 dependents the case count is not what fails.
    typedata(8, 4, [](int i, int c) { return c == 0 ? QString() : QString::number(c + 0.5 * c * regx(i), 'g', 17); });
    TlandlinregForm* w = open2d();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_NEAR(w->rs[1], 1.0, 1e-12);
    // The slope's error is close to zero here, yet p must still come out as a finite number.
    EXPECT_TRUE(std::isfinite(w->ps[1]));
    EXPECT_TRUE(w->stat_HTMLText->markup().endsWith("<b>FAILED</b>"));
}

} // namespace
