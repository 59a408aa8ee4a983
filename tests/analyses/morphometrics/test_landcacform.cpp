// The windows "Landmark Common Allometric Component" (2D and 3D) opened through the Geometry menu;
// numbers against the R 4.2 transcription of the computation (see test_cac.cpp).
#include <cmath>
#include <functional>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "analyses/morphometrics/landcacUnit.h"
#include "analyses/morphometrics/landdeformpage.h"
#include "analyses/morphometrics/morphometricsforms.h"
#include "app/graphpane.h"
#include "graphics/graphmodel.h"
#include "platform/resultgrid.h"
#include "tests/support/windowfixture.h"

namespace {

// The specimens of test_cac.cpp: size 1 + 0.15 i + 0.02 (i mod 4), coordinate j of specimen i.
double cacsize(int i) { return 1 + 0.15 * i + 0.02 * (i % 4); }
double caccoord(int i, int j) {
    return std::cos(0.5 * j) + 0.03 * j * (1 + 0.15 * i) + 0.05 * std::sin(1.3 * i * j + 0.7 * j) +
           (i % 3 == 0 ? 0.2 : 0.0);
}

class LandCacFormTest : public UnivariateWindowTest {
protected:
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        installnumlibmessages();
        registermorphometricsforms();
        form->updatemenus();
    }
    // Size and N coordinates of M specimens from column 4, row 3, then the groups when given;
    // cell(i, col) overrides a cell (col 0 the size) when it gives a text.
    void typedata(int M, int N, const QStringList& groups = {},
                  const std::function<QString(int, int)>& cell = nullptr) {
        for (int c = 0; c <= N; ++c) {
            QStringList cells;
            for (int i = 1; i <= M; ++i) {
                const QString own = cell ? cell(i, c) : QString();
                cells << (own.isEmpty() ? QString::number(c == 0 ? cacsize(i) : caccoord(i, c), 'g', 17) : own);
            }
            typecolumn(4 + c, c == 0 ? QStringLiteral("size") : QStringLiteral("c%1").arg(c), cells);
        }
        if (!groups.isEmpty())
            typecolumn(5 + N, "Group", groups, "Group");
        select(4, 3, 4 + N + (groups.isEmpty() ? 0 : 1), 2 + M);
    }
    Tland2dCACForm* open2d() {
        return openwindow<Tland2dCACForm>({"Geometry", "Landmarks (2D)", "Common Allometric Component"});
    }
    Tlandmark3dCACForm* open3d() {
        return openwindow<Tlandmark3dCACForm>({"Geometry", "Landmarks (3D)", "Common Allometric Component"});
    }
    static QStringList items(const QComboBox* c) {
        QStringList s;
        for (int i = 0; i < c->count(); ++i)
            s << c->itemText(i);
        return s;
    }
};

TEST_F(LandCacFormTest, TablesAndSummaryMatchR) {
    // Twelve 2D coordinates, groups 1, 2, 3 … and specimen 11 without one.
    QStringList groups;
    for (int i = 1; i <= 12; ++i)
        groups << (i == 11 ? QString() : QString::number((i - 1) % 3 + 1));
    typedata(12, 12, groups);
    Tland2dCACForm* w = open2d();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible()) << dialogs.last().toStdString();
    QStringList captions;
    for (int i = 0; i < w->TabControl1->count(); ++i)
        captions << w->TabControl1->tabText(i);
    EXPECT_EQ(captions, (QStringList{"Summary", "Scatter", "Scores", "Deformations", "Loadings", "Scree plot"}));
    // R: d 0.00199723977815049, R² 0.694345703509641, CAC score of specimen 1 -0.842981920832937,
    // RSC 1 score of specimen 12 0.120135165117533, a[1] 0.03008964351915.
    EXPECT_EQ(w->R2Label->text(), "0.694346");
    EXPECT_EQ(w->summaryGrid->cells(0, 0), "RSC");
    EXPECT_EQ(w->summaryGrid->cells(1, 1), "0.00199724");
    EXPECT_EQ(w->summaryGrid->rowcount(), 11); // numcomp 11: RSC 1 … 10
    EXPECT_EQ(w->TMSFMXGrid1->cells(1, 0), "CAC");
    EXPECT_EQ(w->TMSFMXGrid1->cells(2, 0), "RSC 1");
    EXPECT_EQ(w->TMSFMXGrid1->cells(1, 1), "-0.84298");
    EXPECT_EQ(w->TMSFMXGrid1->cells(2, 12), "0.12014");
    EXPECT_EQ(w->TMSFMXGrid2->cells(0, 1), "c1");
    EXPECT_EQ(w->TMSFMXGrid2->cells(1, 1), "0.03009");
    // The lists: "CAC" and the seven residual components that have variance.
    EXPECT_EQ(items(w->pc1Combo).size(), 8);
    EXPECT_EQ(w->pc2Combo->currentText(), "RSC 1");
    EXPECT_EQ(w->PaintBox1->grc->xlabeltext, "Commmon Allometric Component");
    EXPECT_EQ(w->PaintBox1->grc->ylabeltext, "Residual Shape Component 1");
    // "Eigenvalue scale" divides RSC scores by sqrt(d) in the plot and the table at once.
    w->scaleCheck->setChecked(true);
    EXPECT_EQ(w->TMSFMXGrid1->cells(1, 1), "-0.84298");
    EXPECT_EQ(w->TMSFMXGrid1->cells(2, 1), "-0.66436");

    // Score 0 after the computation: the mean shape, uncoloured; a score deforms and colours.
    grcontext* g = w->PaintBox2->grc.get();
    EXPECT_EQ(w->scoreSpin->value(), 0);
    EXPECT_FALSE(g->colorscale);
    w->jacobiCheck->setChecked(true);
    EXPECT_FALSE(g->colorscale);
    w->scoreSpin->setValue(1);
    EXPECT_TRUE(g->colorscale);

    // "Log transform sizes" acts at the next Recompute only.
    w->logCheck->setChecked(false);
    EXPECT_EQ(w->R2Label->text(), "0.694346");
    w->recomputeButton->click();
    EXPECT_NE(w->R2Label->text(), "0.694346");
    EXPECT_EQ(w->scoreSpin->value(), 0);
    EXPECT_TRUE(dialogs.texts.empty());
}

TEST_F(LandCacFormTest, SelectionsAreCheckedBeforeAnythingIsComputed) {
    struct Case {
        const char* name;
        bool threed;
        int M, N;
        std::function<QString(int, int)> cell;
        QString dialog;
        bool shown;
    };
    const auto at = [](int row, int col, const char* text) {
        return [=](int i, int c) { return i == row && c == col ? QString(text) : QString(); };
    };
    const std::vector<Case> cases = {
        {"2D five columns", false, 8, 4, nullptr, "At least 2 rows and 5 columns required", false},
        {"2D six columns", false, 8, 5, nullptr, "Odd number of columns required (size plus x-y landmarks)", false},
        {"2D seven columns", false, 8, 6, nullptr, "", true},
        {"2D missing size", false, 8, 6, at(3, 0, "?"), "Missing values not supported", false},
        {"2D zero size", false, 8, 6, at(3, 0, "0"), "Size values (column 1) must be non-zero, positive", false},
        {"3D six columns", true, 8, 5, nullptr, "At least 2 rows and 7 columns required", false},
        {"3D eight columns", true, 8, 7, nullptr, "Incorrect number of columns (require size plus x-y-z landmarks)",
         false},
        {"3D negative size", true, 8, 9, at(2, 0, "-1"), "Size values (column 1) must be non-zero, positive", false},
        {"3D missing coordinate", true, 8, 9, at(5, 4, "?"), "Missing values not supported", false},
        {"3D two landmarks", true, 8, 6, nullptr, "Total variance is zero", true},
        {"3D two specimens", true, 2, 9, nullptr, "Total variance is zero", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        typedata(c.M, c.N, {}, c.cell);
        TlandcacForm* w = c.threed ? static_cast<TlandcacForm*>(open3d()) : open2d();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(dialogs.last(), c.dialog);
        EXPECT_EQ(w->isVisible(), c.shown);
        if (c.dialog == "Total variance is zero") {
            EXPECT_EQ(items(w->pc1Combo), QStringList{"CAC"});
            EXPECT_EQ(w->pc2Combo->currentText(), "CAC");
            EXPECT_EQ(w->err, 1);
            EXPECT_FALSE(w->hasresults());
        }
        w->close();
        delete w;
    }
}

TEST_F(LandCacFormTest, ComponentCountsAndTheScreePlot) {
    struct Case {
        bool threed;
        int M, N, numcomp;
        bool ticks;
    };
    // 2D: N - 3 (numcomp 3 from seven specimens), M - 1 when M - 1 < N; 3D: N - 5; 20 residual
    // components ask for no ticks.
    for (const Case& c : {Case{false, 7, 6, 3, true}, Case{false, 5, 6, 4, true}, Case{true, 10, 30, 9, true},
                          Case{true, 22, 30, 21, false}}) {
        dialogs.clear();
        typedata(c.M, c.N);
        TlandcacForm* w = c.threed ? static_cast<TlandcacForm*>(open3d()) : open2d();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->hasresults()) << dialogs.last().toStdString();
        EXPECT_EQ(w->res.numcomp, c.numcomp) << c.M << " " << c.N;
        EXPECT_EQ(w->TMSFMXGrid1->colcount(), c.numcomp + 1);
        // q + 2 ticks asked for with q <= 18 residual components only.
        EXPECT_EQ(w->PaintBox3->grc->mintick == c.numcomp + 1, c.ticks);
        w->close();
        delete w;
    }
}

TEST_F(LandCacFormTest, ThreeDimensionalSceneFollowsComponentAndScore) {
    typedata(10, 12);
    Tlandmark3dCACForm* w = open3d();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->hasresults()) << dialogs.last().toStdString();
    const T3dscene& s = w->deformations->scene;
    const double R = w->deformations->builder.R;
    // Four grey spheres; the score stays 0.1 after a computation: the arrows show 0.1 a.
    ASSERT_EQ(s.find(T3dkind::Sphere, 4).size(), 1U);
    const T3dobject* sphere = s.find(T3dkind::Sphere, 1)[0];
    EXPECT_EQ(s.materials[static_cast<size_t>(sphere->material)].diffuse, 0xFF808080u);
    EXPECT_NEAR(w->scoreSpin->value(), 0.1, 1e-12);
    const auto arrow = [&](int l) { return s.find(T3dkind::Cylinder, -l)[0]->height * R; };
    const auto length = [&](const TarrayD& v, int l) {
        return std::sqrt(v[3 * l - 2] * v[3 * l - 2] + v[3 * l - 1] * v[3 * l - 1] + v[3 * l] * v[3 * l]);
    };
    EXPECT_NEAR(arrow(2), 0.1 * length(w->res.a, 2), 1e-6);
    // RSC 2 scaled by its standard deviation at score 1.
    w->compoCombo->setCurrentIndex(2);
    w->eigenvalCheck->setChecked(true);
    w->scoreSpin->setValue(1);
    TarrayD v(13, 0.0);
    for (int j = 1; j <= 12; ++j)
        v[j] = w->res.V[j][2] * std::sqrt(w->res.d[2]);
    EXPECT_NEAR(arrow(3), length(v, 3), 1e-6);
    // Recompute builds the scene anew: one set of objects.
    const size_t count = s.objects.size();
    w->recomputeButton->click();
    w->recomputeButton->click();
    EXPECT_EQ(s.objects.size(), count);
}

} // namespace
