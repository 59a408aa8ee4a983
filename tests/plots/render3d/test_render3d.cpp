// The 3D windows on screen: run under xvfb-run with the xcb platform (see tests/CMakeLists.txt);
// skipped where no OpenGL context can be made.
#include <gtest/gtest.h>

#include <cmath>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDial>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QProcess>
#include <QPushButton>
#include <QQuickWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "platform/view3d/view3d.h"
#include "plots/paramsurfaceUnit.h"
#include "plots/plot3dUnit.h"
#include "plots/plotforms.h"
#include "plots/surfaceUnit.h"
#include "tests/support/gridwindowtest.h"
#include "tests/support/pcadata.h"

namespace {

// Probes for OpenGL by really making a context current on an offscreen surface, since creating a
// context alone does not prove it can be used. Any platform but xcb is turned down before OpenGL
// is touched.
bool glavailable() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    QOpenGLContext context;
    if (!context.create())
        return false;
    QOffscreenSurface surface;
    surface.create();
    return context.makeCurrent(&surface);
}

// The share of pixels that differ from the background (white) by more than a little.
double inked(const QImage& image) {
    if (image.isNull())
        return 0;
    // RGB32 stores each pixel in four bytes, which is what lets the scan lines below be read as
    // QRgb.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    qint64 ink = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        // The sum is compared as a whole and the result adds 0 or 1: 235+235+235 = 705 is still
        // background, 704 is ink.
        for (int x = 0; x < rgb.width(); ++x)
            ink += qRed(line[x]) + qGreen(line[x]) + qBlue(line[x]) < 3 * 235;
    }
    return double(ink) / (double(rgb.width()) * rgb.height());
}

// The share of pixels that differ at all, with no tolerance. Pictures of unequal size, or a null
// first one, count as wholly different (1).
double differing(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull())
        return 1;
    const QImage ra = a.convertToFormat(QImage::Format_RGB32), rb = b.convertToFormat(QImage::Format_RGB32);
    qint64 n = 0;
    for (int y = 0; y < ra.height(); ++y)
        for (int x = 0; x < ra.width(); ++x)
            n += ra.pixel(x, y) != rb.pixel(x, y);
    return double(n) / (double(ra.width()) * ra.height());
}

class Render3dTest : public GridWindowTest {
protected:
    void SetUp() override {
        // The skip returns from SetUp before the base fixture is set up, and the test body does
        // not run.
        if (!glavailable())
            GTEST_SKIP() << "no OpenGL under this platform (run under xvfb-run with xcb)";
        GridWindowTest::SetUp();
        // SetUp runs for each test, but the static initialiser registers the forms once per
        // process.
        static const bool once = [] {
            registerplotforms();
            return true;
        }();
        (void)once;
    }
    // Writes the rows into the grid as text; 17 significant digits bring each double back
    // unchanged. The first row sets the column count, so rows must not be empty and none may be
    // longer than the first.
    void numbers(const std::vector<std::vector<double>>& rows) {
        std::vector<std::vector<QString>> block;
        for (const auto& r : rows) {
            block.emplace_back();
            for (double v : r)
                block.back().push_back(QString::number(v, 'g', 17));
        }
        if (doc->rowcount() < FIXEDROWS + static_cast<int>(rows.size()))
            doc->setrowcount(FIXEDROWS + static_cast<int>(rows.size()));
        if (doc->colcount() < FIXEDCOLS + static_cast<int>(rows[0].size()))
            doc->setcolcount(FIXEDCOLS + static_cast<int>(rows[0].size()));
        fill(block);
    }
    // The window of class F opened from the menu on the selection, laid out and drawn.
    template <class F> QPointer<F> shown(const QString& target) {
        QPointer<F> w = open<F>(target);
        if (w)
            settled(w);
        return w;
    }
    // What the view shows once the window is laid out and drawn.
    static QImage settled(Tview3dForm* w) {
        (void)QTest::qWaitForWindowExposed(w);
        // Handles the events still pending after the window is exposed, so that layout and drawing
        // they hold come before the snapshot.
        QCoreApplication::processEvents();
        return w->Viewport3D1->snapshot();
    }
    void spiral() {
        std::vector<std::vector<double>> rows;
        for (int i = 0; i < 40; ++i)
            rows.push_back({std::cos(i * 0.4), std::sin(i * 0.4), i * 0.1});
        numbers(rows);
    }
    // Makes 13 rings of 17 points, one ring per row, from pole to pole. The point at j = 16
    // repeats the one at j = 0, which closes the ring.
    void sphere() {
        std::vector<std::vector<double>> rows;
        for (int i = 0; i <= 12; ++i) {
            std::vector<double> r;
            const double th = M_PI * i / 12;
            for (int j = 0; j <= 16; ++j) {
                const double ph = 2 * M_PI * j / 16;
                // Each point takes three neighbouring cells, x, y, z, so a row has 51 columns.
                r.insert(r.end(), {std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th)});
            }
            rows.push_back(r);
        }
        numbers(rows);
    }
};

TEST_F(Render3dTest, PlotIsDrawnAndTurnsWithTheDial) {
    spiral();
    auto w = open<Tplot3dForm>("Tplot3dForm");
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->Viewport3D1->ready());
    const QImage before = settled(w);
    ASSERT_FALSE(before.isNull());
    EXPECT_GT(inked(before), 0.005);
    // Copy puts what the view shows on the clipboard.
    w->copyButton->click();
    // QImage compares unequal when the formats differ, so both sides are brought to RGB32 first.
    EXPECT_EQ(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
              before.convertToFormat(QImage::Format_RGB32));
    // A dial signals only a change of value, so this turns the view only if the dial did not start
    // at 0.
    w->AziDial->setValue(0);
    const QImage after = settled(w);
    EXPECT_GT(differing(before, after), 0.005);
    w->close();
}

TEST_F(Render3dTest, SavedJpgReadsBackAtTheViewsSize) {
    spiral();
    auto w = shown<Tplot3dForm>("Tplot3dForm");
    ASSERT_TRUE(w);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("view"));
    // The answer must be queued before the click that opens the dialog. The name has no extension;
    // the file is read back below with .jpg added.
    dialogs.answervalue(file);
    w->savejpgButton->click();
    const QImage back(file + QStringLiteral(".jpg"));
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), w->Viewport3D1->quickwidget()->grabFramebuffer().size());
    EXPECT_GT(inked(back), 0.005);
    // Cancelling writes nothing.
    dialogs.answerno();
    w->savejpgButton->click();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("view.jpg")});
    w->close();
}

TEST_F(Render3dTest, PrintGivesAPdfWithTheView) {
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdfinfo.isEmpty() || pdftoppm.isEmpty())
        GTEST_SKIP() << "poppler-utils missing";
    sphere();
    auto w = shown<TparamsurfaceForm>("TparamsurfaceForm");
    ASSERT_TRUE(w);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("print.pdf"));
    dialogs.answervalue(pdf);
    w->printButton->click();
    QProcess info;
    info.start(pdfinfo, {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    EXPECT_EQ(info.exitCode(), 0) << info.readAllStandardError().toStdString();
    QProcess ppm;
    // At 30 dots per inch the page stays small enough to scan pixel by pixel.
    ppm.start(pdftoppm,
              {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"), pdf, dir.filePath("page")});
    ASSERT_TRUE(ppm.waitForFinished(30000));
    const QImage page(dir.filePath(QStringLiteral("page-1.png")));
    ASSERT_FALSE(page.isNull());
    // Blue to red: the colour map shows, not only the frame's grey.
    bool coloured = false;
    for (int y = 0; y < page.height() && !coloured; ++y)
        for (int x = 0; x < page.width() && !coloured; ++x) {
            const QColor c = page.pixelColor(x, y);
            // Grey has saturation 0 and fails the first condition. The second rules out near-black
            // pixels, where a tiny difference between channels already gives full saturation: (10,
            // 0, 0) has saturation 255 but value 10.
            coloured = c.saturation() > 150 && c.value() > 100;
        }
    EXPECT_TRUE(coloured);
    w->close();
}

TEST_F(Render3dTest, SurfaceStylesChangeThePicture) {
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < 12; ++i) {
        rows.emplace_back();
        for (int j = 0; j < 15; ++j)
            rows.back().push_back(std::sin(i * 0.5) * std::cos(j * 0.4));
    }
    numbers(rows);
    auto w = open<TsurfaceForm>("TsurfaceForm");
    ASSERT_TRUE(w);
    const QImage colored = settled(w);
    EXPECT_GT(inked(colored), 0.05);
    w->ComboBox1->setCurrentIndex(1);
    const QImage lighted = settled(w);
    EXPECT_GT(differing(colored, lighted), 0.02);
    w->close();
}

} // namespace

// How tall the ink of a text is on the view's picture, in pixels: the dark rows within the box the
// text covers.
int inkheight(const QImage& image, const T3dscene& scene, const T3dobject& o) {
    const double aspect = double(image.width()) / image.height();
    // The bounds start inside out, so the first corner replaces all four.
    double l = 1e9, b = 1e9, r = -1e9, t = -1e9;
    for (const T3dvector& c : objectcorners(scene, o, scene.camera)) {
        const T3dvector v = viewpoint(scene.camera, c, aspect);
        l = std::min(l, v.x);
        r = std::max(r, v.x);
        b = std::min(b, v.y);
        t = std::max(t, v.y);
    }
    // Maps view coordinates from -1..1 to pixel columns, clamped to the picture: 0 in a picture
    // 800 wide gives column 400. A box well outside leaves x0 above x1, so nothing is scanned and
    // the height is 0.
    const int x0 = std::max(0, int((l + 1) / 2 * image.width())),
              x1 = std::min(image.width() - 1, int((r + 1) / 2 * image.width()));
    // View y grows upwards and image rows downwards, so the top edge t gives the first row: t =
    // 0.5 at height 600 is row 150.
    const int y0 = std::max(0, int((1 - t) / 2 * image.height())),
              y1 = std::min(image.height() - 1, int((1 - b) / 2 * image.height()));
    int top = -1, bottom = -1;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() + c.green() + c.blue() < 3 * 128) {
                // The first dark row stays in top while bottom follows the last one; rows 10 to 17
                // give a height of 8.
                top = top < 0 ? y : top;
                bottom = y;
            }
        }
    return top < 0 ? 0 : bottom - top + 1;
}

// Tick labels of values near -1.23e8 read as large on the screen as iris's at the start view
// (their length made the fitted scene, and its texts with it, a sixth to a quarter smaller).
TEST_F(Render3dTest, TickLabelsOfLargeValuesAreAsTallAsIrisOnes) {
    // Plots the iris columns as offset + factor * value and returns the median label height, or 0
    // without a window or a visible label.
    const auto zlabelheight = [&](double offset, double factor) {
        std::vector<std::vector<double>> rows;
        for (const auto& r : irisdata)
            rows.push_back({offset + factor * r[0], offset + factor * r[1], offset + factor * r[2]});
        numbers(rows);
        auto w = shown<Tplot3dForm>("Tplot3dForm");
        if (!w)
            return 0;
        const QImage image = settled(w);
        // The median ink height of the shown z labels (left of the box, where no edge passes).
        std::vector<int> heights;
        for (const Tplot3dlabel& l : w->box.labels[2])
            if (w->scene.objects[l.object].visible)
                heights.push_back(inkheight(image, w->scene, w->scene.objects[l.object]));
        w->close();
        // Deletes the window now so that it does not linger into the next call. Had close()
        // already destroyed it, the QPointer would be null and the delete harmless.
        delete w.data();
        if (heights.empty())
            return 0;
        // Puts just the middle element in its place, without a full sort; of six heights it is the
        // fourth smallest.
        std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
        return heights[heights.size() / 2];
    };
    const int iris = zlabelheight(0, 1);
    // Without this floor a height of 0 from the reference plot would let the comparisons below
    // pass whatever they measured.
    ASSERT_GE(iris, 8);
    EXPECT_GE(zlabelheight(-1.23e8, 1000), iris - 1);
    // The factor 0.01 leaves differences of hundredths on a nine-digit offset, so neighbouring
    // values differ only far down their digits. One pixel of loss is allowed.
    EXPECT_GE(zlabelheight(-123456789.123, 0.01), iris - 1);
}
