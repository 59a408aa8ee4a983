// The window "3D landmarks PCA" opened through Geometry > Landmarks (3D); numbers against R 4.2
// prcomp, the scene checked on its model.
#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDial>
#include <QLabel>
#include <QSlider>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTabWidget>

#include "analyses/morphometrics/landdeformpage.h"
#include "analyses/morphometrics/landpcaUnit.h"
#include "analyses/morphometrics/morphometricsforms.h"
#include "platform/resultgrid.h"
#include "platform/view3d/view3d.h"
#include "plots/view3dcontrols.h"
#include "tests/support/windowfixture.h"

namespace {

// Twelve specimens of four 3D landmarks (the data of test_cac.cpp without the size).
double pca3coord(int i, int j) {
    return std::cos(0.5 * j) + 0.03 * j * (1 + 0.15 * i) + 0.05 * std::sin(1.3 * i * j + 0.7 * j) +
           (i % 3 == 0 ? 0.2 : 0.0);
}

class LandPca3dFormTest : public UnivariateWindowTest {
protected:
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        installnumlibmessages();
        registermorphometricsforms();
        form->updatemenus();
    }
    void typedata(int M, int N) {
        for (int j = 1; j <= N; ++j) {
            QStringList cells;
            for (int i = 1; i <= M; ++i)
                cells << QString::number(pca3coord(i, j), 'g', 17);
            typecolumn(3 + j, QStringLiteral("c%1").arg(j), cells);
        }
        select(4, 3, 3 + N, 2 + M);
    }
    Tlandpca3dForm* open() {
        return openwindow<Tlandpca3dForm>({"Geometry", "Landmarks (3D)", "PCA (relative warps)"});
    }
    static Tlandmarkpolygon polygon(std::initializer_list<int> landmarks) {
        Tlandmarkpolygon p;
        for (int l : landmarks)
            p.push_back(landintR{l});
        return p;
    }
};

TEST_F(LandPca3dFormTest, TablesMatchPrcompAndTheSceneFollowsTheOptions) {
    form->landmarkpolygons = {polygon({1, 2, 3}), polygon({3, 4})};
    typedata(12, 12);
    Tlandpca3dForm* w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible()) << dialogs.last().toStdString();
    EXPECT_EQ(w->windowTitle(), "3D landmarks PCA");
    EXPECT_EQ(w->TabControl1->tabText(3), "Deformations");
    // R 4.2 prcomp: eigenvalue 1 0.31434733607219, loading of c1 on PC 1 0.137451550596642.
    EXPECT_EQ(w->summaryGrid->cells(1, 1), "0.314347");
    EXPECT_EQ(w->TMSFMXGrid2->cells(1, 1), "0.13745");

    // Score 0.1 (kept by the computation) shows the mean shape pushed along PC 1.
    const T3dscene& s = w->deformations->scene;
    const double R = w->deformations->builder.R;
    EXPECT_NEAR(w->scoreSpin->value(), 0.1, 1e-12);
    const T3dobject* shaft = s.find(T3dkind::Cylinder, -1)[0];
    const double v1[3] = {0.137451550596642, 0.180547613734991, 0.196915338431905};
    EXPECT_NEAR(shaft->height * R, 0.1 * std::sqrt(v1[0] * v1[0] + v1[1] * v1[1] + v1[2] * v1[2]), 1e-9);
    // (dx, dy, dz) appears in the scene as (dx, -dz, dy).
    const double L = std::sqrt(v1[0] * v1[0] + v1[1] * v1[1] + v1[2] * v1[2]);
    EXPECT_NEAR(shaft->axis.x, v1[0] / L, 1e-9);
    EXPECT_NEAR(shaft->axis.y, -v1[2] / L, 1e-9);
    EXPECT_NEAR(shaft->axis.z, v1[1] / L, 1e-9);
    // The box scale: 1.1 times the largest half-range of the mean shape.
    double half = 0;
    for (int a = 0; a < 3; ++a) {
        double lo = 1e9, hi = -1e9;
        for (int l = 1; l <= 4; ++l) {
            lo = std::min(lo, w->res.meanshape[3 * l - 2 + a]);
            hi = std::max(hi, w->res.meanshape[3 * l - 2 + a]);
        }
        half = std::max(half, (hi - lo) / 2);
    }
    EXPECT_NEAR(R, 1.1 * half, 1e-12);
    // A negative score turns the arrow round; the cone stays at the shaft's middle.
    w->scoreSpin->setValue(-0.1);
    EXPECT_NEAR(shaft->axis.x, -v1[0] / L, 1e-9);
    const T3dobject* cone = s.find(T3dkind::Cone, -1)[0];
    EXPECT_NEAR(cone->position.x, shaft->position.x, 1e-15);
    // The triangle gives three link rods, the pair one.
    int links = 0;
    for (const T3dobject& o : s.objects)
        links += o.Tag >= 100001;
    EXPECT_EQ(links, 4);
    // "Vectors" off hides shafts and cones only.
    w->deformations->vectorCheck->setChecked(false);
    for (const T3dobject& o : s.objects)
        EXPECT_EQ(o.visible, o.Tag >= 0);
    // Recompute twice: one set of objects.
    const size_t count = s.objects.size();
    w->recomputeButton->click();
    w->recomputeButton->click();
    EXPECT_EQ(s.objects.size(), count);
    // Copy on "Deformations" puts the view's picture on the clipboard where the view can render.
    w->TabControl1->setCurrentIndex(3);
    QApplication::clipboard()->clear();
    w->copyButton->click();
    if (!w->deformations->Viewport3D1->snapshot().isNull())
        EXPECT_FALSE(QApplication::clipboard()->image().isNull());
}

TEST_F(LandPca3dFormTest, FourColumnsGiveOneLandmarkAndKeepTheFourth) {
    typedata(8, 4);
    Tlandpca3dForm* w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible()) << dialogs.last().toStdString();
    EXPECT_EQ(w->TMSFMXGrid2->rowcount(), 5);
    EXPECT_EQ(w->TMSFMXGrid2->cells(0, 4), "c4");
    int spheres = 0;
    for (const T3dobject& o : w->deformations->scene.objects)
        spheres += o.kind == T3dkind::Sphere;
    EXPECT_EQ(spheres, 1);
    w->close();
    delete w;
    // Two columns are too few.
    typedata(8, 2);
    w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(dialogs.last(), "At least 2 rows and 3 columns required");
}

TEST_F(LandPca3dFormTest, CameraAndLightFollowTheirControls) {
    typedata(8, 6);
    Tlandpca3dForm* w = open();
    ASSERT_NE(w, nullptr);
    Tlanddeformpage* p = w->deformations;
    const T3dcamera& cam = p->scene.camera;
    // The defaults: 4 units in front of the shape on the -Z side, raised by 20 degrees.
    const double rad = 3.14159265358979323846 / 180;
    EXPECT_NEAR(cam.position.x, 0, 1e-12);
    EXPECT_NEAR(cam.position.y, -4 * std::sin(20 * rad), 1e-12);
    EXPECT_NEAR(cam.position.z, -4 * std::cos(20 * rad), 1e-12);
    struct Case {
        int azimuth;
        double elevation, zoom;
    };
    for (const Case& c : {Case{-90, 89, 7}, Case{30, -20, 10}, Case{180, 0, 1}}) {
        p->AziDial->setValue(c.azimuth);
        setview3dtrackvalue(p->eleTrack, c.elevation);
        setview3dtrackvalue(p->zoomTrack, c.zoom);
        const double d = 11 - c.zoom, a = c.azimuth * rad, e = c.elevation * rad;
        EXPECT_NEAR(cam.position.x, -d * std::cos(e) * std::cos(a), 1e-12) << c.elevation;
        EXPECT_NEAR(cam.position.y, -d * std::sin(e), 1e-12) << c.elevation;
        EXPECT_NEAR(cam.position.z, d * std::cos(e) * std::sin(a), 1e-12) << c.elevation;
        EXPECT_EQ(p->eLabel->text(), QString::number(c.elevation));
    }
    EXPECT_EQ(p->zoomLabel->text(), "1");
    for (const double light : {0.0, 180.0}) {
        setview3dtrackvalue(p->lightelTrack, light);
        EXPECT_EQ(p->scene.lightx, light + 90);
        EXPECT_EQ(p->scene.lighty, 180);
    }
}

} // namespace
