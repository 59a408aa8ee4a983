// The 3D landmark deformation scenes on screen: run under xvfb-run with the xcb platform (see
// tests/CMakeLists.txt); skipped where no OpenGL context can be made.
#include <gtest/gtest.h>

#include <cmath>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "analyses/morphometrics/landcacUnit.h"
#include "analyses/morphometrics/landdeformpage.h"
#include "analyses/morphometrics/landregUnit.h"
#include "analyses/morphometrics/morphometricsforms.h"
#include "platform/view3d/view3d.h"
#include "tests/support/windowfixture.h"
#include "tests/support/replacequestion.h"

namespace {

bool landglavailable() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    QOpenGLContext context;
    if (!context.create())
        return false;
    QOffscreenSurface surface;
    surface.create();
    return context.makeCurrent(&surface);
}

// The share of pixels of a colour: red, green and blue each within 60 of it.
double share(const QImage& image, QRgb colour) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    qint64 n = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            n += std::abs(qRed(p) - qRed(colour)) < 60 && std::abs(qGreen(p) - qGreen(colour)) < 60 &&
                 std::abs(qBlue(p) - qBlue(colour)) < 60;
        }
    return double(n) / (double(rgb.width()) * rgb.height());
}

class LandRender3dTest : public UnivariateWindowTest {
protected:
    void SetUp() override {
        if (!landglavailable())
            GTEST_SKIP() << "no OpenGL under this platform (run under xvfb-run with xcb)";
        UnivariateWindowTest::SetUp();
        registermorphometricsforms();
        form->updatemenus();
        Tlandmarkpolygon ring;
        for (int l = 1; l <= 6; ++l)
            ring.push_back(landintR{l});
        form->landmarkpolygons = {ring};
    }
    // Size (or x) and six 3D landmarks round a ring of twelve specimens that grow with size.
    void typering() {
        for (int c = 0; c <= 18; ++c) {
            QStringList cells;
            for (int i = 1; i <= 12; ++i) {
                const double size = 1 + 0.1 * i;
                const int l = (c + 2) / 3, a = (c + 2) % 3;
                const double t = 1.0471975511965976 * l;
                const double v = a == 0 ? std::cos(t) * (1 + 0.3 * size * (l % 2)) : a == 1 ? std::sin(t) : 0.2 * l;
                cells << QString::number(c == 0 ? size : v + 0.01 * std::sin(7.0 * i * c), 'g', 17);
            }
            typecolumn(4 + c, c == 0 ? QStringLiteral("size") : QStringLiteral("c%1").arg(c), cells);
        }
        select(4, 3, 22, 14);
    }
    static QImage settled(QWidget* w, Tlanddeformpage* page, QTabWidget* tabs) {
        w->resize(900, 700);
        tabs->setCurrentWidget(page);
        (void)QTest::qWaitForWindowExposed(w);
        QCoreApplication::processEvents();
        return page->Viewport3D1->snapshot();
    }
};

TEST_F(LandRender3dTest, CacSceneShowsSpheresArrowsAndLinksAndSavesAJpg) {
    typering();
    auto* w = openwindow<Tlandmark3dCACForm>({"Geometry", "Landmarks (3D)", "Common Allometric Component"});
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->hasresults()) << dialogs.last().toStdString();
    w->scoreSpin->setValue(2);
    const QImage image = settled(w, w->deformations, w->TabControl1);
    ASSERT_FALSE(image.isNull());
    // Red links and blue arrows are drawn.
    EXPECT_GT(share(image, qRgb(255, 0, 0)), 0.0005);
    EXPECT_GT(share(image, qRgb(0, 0, 255)), 0.0002);
    // Without links and vectors the red and the blue are gone.
    w->deformations->linkCheck->setChecked(false);
    w->deformations->vectorCheck->setChecked(false);
    QCoreApplication::processEvents();
    const QImage bare = w->deformations->Viewport3D1->snapshot();
    EXPECT_LT(share(bare, qRgb(255, 0, 0)), share(image, qRgb(255, 0, 0)) / 10);
    // "Save JPG image" writes a picture of the view that reads back.
    QTemporaryDir dir;
    const QString file = dir.filePath("deformation.jpg");
    dialogs.answervalue(file);
    w->deformations->savejpgButton->click();
    const QImage saved(file);
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), bare.size());
    // the picture's extension is added to a name without one, and that file is asked about
    expectreplaceasked(dialogs, dir.filePath("again"), dir.filePath("again.jpg"),
                       [&] { w->deformations->savejpgButton->click(); });
    w->close();
}

TEST_F(LandRender3dTest, RegressionSceneIsDrawn) {
    typering();
    auto* w = openwindow<Tlandlinreg3dForm>({"Geometry", "Landmarks (3D)", "Linear regression, 1 indep."});
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible()) << dialogs.last().toStdString();
    w->scoreSpin->setValue(w->scoreSpin->maximum());
    const QImage image = settled(w, w->deformations, w->TabControl1);
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(share(image, qRgb(0, 0, 255)), 0.0005);
    EXPECT_GT(share(image, qRgb(255, 0, 0)), 0.0005);
    w->close();
}

} // namespace
