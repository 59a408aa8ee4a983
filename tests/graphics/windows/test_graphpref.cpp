// The graph preferences window: filling the controls, the change handlers, the numeric edit rule,
// equal axes, the size boxes, and the export to every format read back by real readers.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QImageReader>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <cmath>
#include <csignal>
#include <functional>
#include <random>

#include <gif_lib.h>
#include <sys/resource.h>

#include "graphics/windows/basketUnit.h"
#include "graphics/windows/graphexport.h"
#include "graphics/windows/graphprefUnit.h"
#include "platform/numberformat.h"
#include "tests/support/dialogrecorder.h"
#include "tests/support/replacequestion.h"
#include "tests/support/writefailures.h"
#include "windowstestutil.h"

namespace {

// Each test gets a new fixture, so the dialogs recorder and its queue of prepared answers belong
// to one test. A test queues its answers before the click that opens the dialogs and then reads
// the recorded requests.
class GraphPref : public ::testing::Test {
protected:
    void SetUp() override { installgraphprefform(); }
    // The separator is set by a function outside any graph or window, so it would carry over into
    // the next test. A null QChar takes back whatever a test has chosen.
    void TearDown() override { setdecimalseparator(QChar()); }
    // qobject_cast gives null when the graph has no form or one of another class. The first test
    // asserts that the result is not null; the others use it directly.
    static TgraphprefForm* prefs(grcontext* grc) { return qobject_cast<TgraphprefForm*>(grc->prefForm.data()); }
    DialogRecorder dialogs;
};

// Symbols, a line and a filled polygon in several colours, with axes.
void buildscatter(grcontext* grc) {
    adddot(grc, 0, 0xFFE00000, 1, 2);
    addsquare(grc, 1, 0xFF0000C0, 2, 5);
    addfilledsquare(grc, 1, 0xFF008000, 3, 3);
    // With the polygon below, the objects lie within x 1 to 4 and y 1 to 6, which is the range
    // that autoscale starts from.
    addline(grc, 1, 0xFF000000, TStrokeDash::Dash, 1, 2, 4, 6, 2);
    auto gon = std::make_unique<grobject>();
    gon->otyp = otype::Polygon;
    gon->Color = 0xFF800080;
    gon->fillColor = 0xFFFFC0C0;
    gon->pointlistx = {1.5, 3.5, 2.5};
    gon->pointlisty = {1, 1.5, 4};
    addobject(grc, std::move(gon));
    // The flag has to be on before init() fills the controls. The "filled" case unticks the box,
    // and unticking a box that is already clear sends no signal.
    grc->filledpoly = true;
    autoscale(grc, true, true);
}

TEST_F(GraphPref, CreatedHiddenWithTheGraphAndReleasedWithIt) {
    // A QPointer turns null by itself when its object is destroyed, so it can still be asked after
    // the window has gone. The inner block ends the window's life before that last check.
    QPointer<QObject> form;
    {
        Tplotwindow w(400, 300);
        form = w.grc->prefForm;
        ASSERT_NE(prefs(w.grc), nullptr);
        EXPECT_EQ(prefs(w.grc)->mygrc, w.grc.get());
        EXPECT_FALSE(prefs(w.grc)->isVisible());
        EXPECT_EQ(prefs(w.grc)->windowTitle(), "Graph preferences");
        showgraphprefs(w.grc);
        EXPECT_TRUE(prefs(w.grc)->isVisible());
        prefs(w.grc)->closeButtonClick();
        EXPECT_FALSE(prefs(w.grc)->isVisible());
        EXPECT_FALSE(form.isNull()); // closing only hides
    }
    EXPECT_TRUE(form.isNull());
}

TEST_F(GraphPref, InitAndUpdatescaleFillTheControlsWithoutActing) {
    // The comma must show up in the number edits, while the font size below keeps its point.
    setdecimalseparator(u',');
    Tplotwindow w(500, 300);
    grcontext* g = w.grc;
    adddot(g, 0, 0xFF000000, 2, 3);
    adddot(g, 0, 0xFF000000, 5, 40);
    // The fields are set directly, not through the controls, so the only way for these values to
    // reach the form is init() and updatescale().
    g->logx = true;
    g->grid = true;
    g->axes = false;
    g->mintick = 7;
    g->mintick2 = 4;
    g->xlabeltext = "Length";
    g->penwidth = 2;
    g->symbolsize = 2.5;
    g->pointsymbols = true;
    g->vertfontrotation = 45;
    g->ellipselevel = 90;
    g->fontsize = 9.5;
    g->colorscalemin = 0.25;
    g->colorscalemax = -1.5e-7;
    g->colorscheme = 3;
    // The range differs on purpose from what the dots at x 2 and 5 would give. A handler that
    // rescaled from the data would replace 0.125, and the check on xscalestart would notice.
    g->xscalestart = 0.125;
    g->xscaleend = 2.5;
    g->yscalestart = -1;
    g->yscaleend = 1e20;
    TgraphprefForm* p = prefs(g);
    p->init();
    updatescale(g);
    // Any handler would have redrawn (making the first thumbnail) or rescaled (logx) or resized.
    EXPECT_TRUE(g->thumbnail.isNull());
    EXPECT_EQ(g->xscalestart, 0.125);
    // The window is 100 pixels wider than the graph: 500 for the graph gives 600. A size handler
    // that acted during the filling could change this.
    EXPECT_EQ(w.width(), 600);
    EXPECT_TRUE(p->gridCheck->isChecked());
    EXPECT_FALSE(p->axesCheck->isChecked());
    EXPECT_TRUE(p->logxCheck->isChecked());
    EXPECT_EQ(p->xtickSpinBox->value(), 7);
    EXPECT_EQ(p->ytickSpinBox->value(), 4);
    EXPECT_EQ(p->xlabelEdit->text(), "Length");
    EXPECT_TRUE(p->thickCheck->isChecked());
    // The spin box counts in half units of the field: a symbolsize of 2.5 is shown as 5, and
    // setting 7 in the next test stores 3.5.
    EXPECT_DOUBLE_EQ(p->symbolsizeSpin->value(), 5);
    EXPECT_TRUE(p->pointCheck->isChecked());
    EXPECT_EQ(p->rotationSpin->value(), 45);
    EXPECT_EQ(p->ellipseSpin->value(), 90);
    EXPECT_EQ(p->widthNumberBox->value(), 500);
    EXPECT_EQ(p->heightNumberBox->value(), 300);
    // The font size is written with a point although the separator is a comma, unlike the range
    // and colour limits that follow.
    EXPECT_EQ(p->FontSizePicker1->currentText(), "9.5");
    EXPECT_EQ(p->colorminEdit->text(), "0,25");
    // Small and large numbers use an upper case E without a plus sign or leading zeros in the
    // exponent: -1.5e-7 becomes "-1,5E-7" and 1e20 becomes "1E20".
    EXPECT_EQ(p->colormaxEdit->text(), "-1,5E-7");
    EXPECT_EQ(p->colorCombo->currentIndex(), 3);
    EXPECT_EQ(p->xstartEdit->text(), "0,125");
    EXPECT_EQ(p->xendEdit->text(), "2,5");
    EXPECT_EQ(p->ystartEdit->text(), "-1");
    EXPECT_EQ(p->yendEdit->text(), "1E20");
}

TEST_F(GraphPref, EachControlChangesItsSettingAndRedraws) {
    Tplotwindow w(400, 300);
    grcontext* g = w.grc;
    buildscatter(g);
    TgraphprefForm* p = prefs(g);
    // The controls must match the graph before the cases run. Qt signals a change only when a
    // value really differs, so a control that already held the new value would not call its
    // handler.
    p->init();
    // One step of the test: change works the control as a user would, applied tells whether the
    // graph's field has followed, and name identifies the case in a failure message.
    struct Tcase {
        const char* name;
        std::function<void()> change;
        std::function<bool()> applied;
    };
    // The cases run in this order on one form and build on each other. "thin" can only signal
    // because "thick" ticked the same box before it, and "xstart" stays last because the check
    // after the loop needs its -1.
    const std::vector<Tcase> cases = {
        {"colors", [&] { p->colorsCheck->setChecked(false); }, [&] { return !g->colors; }},
        {"thick", [&] { p->thickCheck->setChecked(true); }, [&] { return g->penwidth == 2; }},
        {"thin", [&] { p->thickCheck->setChecked(false); }, [&] { return g->penwidth == 1; }},
        {"filled", [&] { p->filledregionsCheck->setChecked(false); }, [&] { return !g->filledpoly; }},
        {"frame", [&] { p->frameCheck->setChecked(false); }, [&] { return !g->frame; }},
        {"points", [&] { p->pointCheck->setChecked(true); }, [&] { return g->pointsymbols; }},
        {"symbolsize", [&] { p->symbolsizeSpin->setValue(7); }, [&] { return g->symbolsize == 3.5; }},
        {"rotation", [&] { p->rotationSpin->setValue(30); }, [&] { return g->vertfontrotation == 30; }},
        {"ellipse", [&] { p->ellipseSpin->setValue(68); }, [&] { return g->ellipselevel == 68; }},
        {"fontsize", [&] { p->FontSizePicker1->setCurrentText("14"); }, [&] { return g->fontsize == 14.0f; }},
        {"font",
         [&] {
             // Steps to the next font and wraps round at the end of the list, so the index differs
             // from the current one whenever two or more fonts are installed.
             p->FontNamePicker1->setCurrentIndex((p->FontNamePicker1->currentIndex() + 1) %
                                                 p->FontNamePicker1->count());
         },
         [&] { return g->font == p->FontNamePicker1->currentFont().family(); }},
        {"axes", [&] { p->axesCheck->setChecked(false); }, [&] { return !g->axes; }},
        {"centered", [&] { p->centerAxCheck->setChecked(true); }, [&] { return g->centerAx; }},
        {"grid", [&] { p->gridCheck->setChecked(true); }, [&] { return g->grid; }},
        {"xticks", [&] { p->xtickSpinBox->setValue(5); }, [&] { return g->mintick == 5; }},
        {"yticks", [&] { p->ytickSpinBox->setValue(3); }, [&] { return g->mintick2 == 3; }},
        {"xlabel", [&] { p->xlabelEdit->setText("Width (mm)"); }, [&] { return g->xlabeltext == "Width (mm)"; }},
        {"ylabel", [&] { p->ylabelEdit->setText("Count"); }, [&] { return g->ylabeltext == "Count"; }},
        {"scheme", [&] { p->colorCombo->setCurrentIndex(4); }, [&] { return g->colorscheme == 4; }},
        {"colormin", [&] { p->colorminEdit->setText("-2"); }, [&] { return g->colorscalemin == -2; }},
        {"colormax", [&] { p->colormaxEdit->setText("3.5"); }, [&] { return g->colorscalemax == 3.5; }},
        {"xstart", [&] { p->xstartEdit->setText("-1"); }, [&] { return g->xscalestart == -1; }},
    };
    for (const Tcase& c : cases) {
        // The thumbnail serves as the trace of a redraw: it is emptied before the change, and only
        // a redraw fills it again.
        g->thumbnail = QImage();
        c.change();
        EXPECT_TRUE(c.applied()) << c.name;
        EXPECT_FALSE(g->thumbnail.isNull()) << c.name << " did not redraw";
    }
    // A range edit also rescales: 4 units over the 280 pixels of the plot area.
    p->xendEdit->setText("3");
    // The last case left the start at -1, so the range is -1 to 3. A graph 400 wide keeps 280
    // pixels for the plot, 120 less than its width, which makes 70 pixels per unit.
    EXPECT_DOUBLE_EQ(g->scalex, 280.0 / 4);
}

TEST_F(GraphPref, NumericEditsFollowTheEditRule) {
    Tplotwindow w(400, 300);
    grcontext* g = w.grc;
    TgraphprefForm* p = prefs(g);
    // A marker value that none of the accepted texts gives. If it is still in the field after an
    // edit, the text was refused.
    const double unchanged = 7;
    struct Tcase {
        QChar separator;
        const char* text;
        double expected;
    };
    // The rule these rows pin down: the whole text must be one finite number in the current
    // separator, with a digit on both sides of it. Blanks, grouping marks, the other separator,
    // "inf", "nan" and an overflow such as 1e999 are refused, and the field then keeps its old
    // value. An exponent is accepted.
    const Tcase cases[] = {
        {u'.', "2.5", 2.5},       {u'.', "0.", unchanged},      {u'.', ".5", unchanged},
        {u'.', "2,5", unchanged}, {u'.', "1,000.5", unchanged}, {u'.', "1e3", 1000},
        {u'.', "-3", -3},         {u'.', "1e999", unchanged},   {u'.', "inf", unchanged},
        {u'.', "nan", unchanged}, {u'.', "", unchanged},        {u'.', " 2", unchanged},
        {u'.', "2 ", unchanged},  {u',', "2,5", 2.5},           {u',', "2.5", unchanged},
        {u',', "2,", unchanged},  {u',', ",5", unchanged},      {u',', "1.000,5", unchanged},
        {u',', "-0,125", -0.125},
    };
    for (const Tcase& c : cases) {
        setdecimalseparator(c.separator);
        // Both edits start each case from the same state, so that a range edit and a colour limit
        // edit are held to the same rule.
        for (QLineEdit* edit : {p->xendEdit, p->colormaxEdit}) {
            double& field = edit == p->xendEdit ? g->xscaleend : g->colorscalemax;
            field = unchanged;
            // The preset "7" must not run the handler, so signals are blocked until the end of
            // this loop body. The preset is needed because setText signals only a real change:
            // without it, an empty text set on an empty edit would test nothing.
            const QSignalBlocker b(edit);
            edit->setText("7");
        }
        // The blockers are gone here, so these two calls do reach the handlers.
        p->xendEdit->setText(c.text);
        p->colormaxEdit->setText(c.text);
        EXPECT_EQ(g->xscaleend, c.expected) << c.text << " with " << QString(c.separator).toStdString();
        EXPECT_EQ(g->colorscalemax, c.expected) << c.text << " with " << QString(c.separator).toStdString();
    }
}

TEST_F(GraphPref, TypingANumberKeepsWhatIsTyped) {
    Tplotwindow w(400, 300);
    grcontext* g = w.grc;
    TgraphprefForm* p = prefs(g);
    p->show();
    // Starts from an empty edit, since the keys below are added to whatever text is there.
    p->xendEdit->clear();
    QTest::keyClicks(p->xendEdit, "0.");
    EXPECT_EQ(g->xscaleend, 0); // "0" counted, "0." is unfinished
    // The text passes through "0.0", which is again 0, and ends at "0.05".
    QTest::keyClicks(p->xendEdit, "05");
    EXPECT_EQ(g->xscaleend, 0.05);
    // The handler and the redraw must not write the formatted value back while the user types. If
    // "0." were replaced by "0", the next two keys would give "005" instead.
    EXPECT_EQ(p->xendEdit->text(), "0.05");
}

TEST_F(GraphPref, EqualAxes) {
    // 600 x 400 paint box, range 0..10 both ways: p = 480/260 > d = 1, so x widens about 5.
    Tplotwindow w(600, 400);
    w.show();
    // The calculation uses the real size of the paint box, so the numbers below hold only if
    // showing the window has laid it out at 600 x 400. The plot area is then 480 x 260, after
    // margins of 120 and 140.
    ASSERT_EQ(w.box->size(), QSize(600, 400));
    grcontext* g = w.grc;
    g->xscalestart = 0;
    g->xscaleend = 10;
    g->yscalestart = 0;
    g->yscaleend = 10;
    updatescale(g);
    prefs(g)->equalButtonClick();
    // Half of the new x range: 480/260 is about 1.846, times 10 is 18.46, and half of that is
    // 9.23. The range keeps its centre at 5 and runs from about -4.23 to 14.23.
    const double h = 10 * (480.0 / 260) / 2;
    EXPECT_NEAR(g->xscalestart, 5 - h, 1e-12);
    EXPECT_NEAR(g->xscaleend, 5 + h, 1e-12);
    // The same start as a plain number, so that a mistake in the formula for h cannot hide itself.
    EXPECT_NEAR(g->xscalestart, -4.2308, 1e-4);
    EXPECT_EQ(g->yscalestart, 0);
    EXPECT_EQ(g->yscaleend, 10);
    EXPECT_DOUBLE_EQ(g->scalex, g->scaley); // one unit is equally long both ways
    // A tall range widens y instead.
    g->xscalestart = 0;
    g->xscaleend = 10;
    g->yscalestart = 0;
    g->yscaleend = 1;
    prefs(g)->equalButtonClick();
    EXPECT_NEAR(g->yscaleend - g->yscalestart, 10 * 260.0 / 480, 1e-12);
    // The sum of the two ends is twice the centre. It stays 1, so the range grew evenly around
    // 0.5, to about -2.21 and 3.21.
    EXPECT_NEAR(g->yscalestart + g->yscaleend, 1, 1e-12);
    // A reversed range is widened the same way and stays reversed.
    for (const bool yreversed : {false, true}) {
        // With x running from 10 down to 0, the start must move up to 5 + h and the end down to 5
        // - h. The comparison of the two ranges therefore has to work on their lengths, without
        // the sign, whichever of them is reversed.
        g->xscalestart = 10;
        g->xscaleend = 0;
        g->yscalestart = yreversed ? 10 : 0;
        g->yscaleend = yreversed ? 0 : 10;
        prefs(g)->equalButtonClick();
        EXPECT_NEAR(g->xscalestart, 5 + h, 1e-12) << yreversed;
        EXPECT_NEAR(g->xscaleend, 5 - h, 1e-12) << yreversed;
        EXPECT_EQ(g->yscalestart, yreversed ? 10 : 0);
        EXPECT_EQ(g->yscaleend, yreversed ? 0 : 10);
    }
}

TEST_F(GraphPref, EqualAxesWithoutAPlotAreaChangesNothing) {
    // After the margins of 120 across and 140 down, these sizes leave a plot height of 0, a plot
    // height of -40 and a plot width of 0. A ratio taken from them would divide by zero or have
    // the wrong sign, so the button must leave the ranges alone.
    for (const QSize size : {QSize(600, 140), QSize(600, 100), QSize(120, 400)}) {
        Tplotwindow w(size.width(), size.height());
        w.show();
        ASSERT_EQ(w.box->size(), size);
        grcontext* g = w.grc;
        // Only the ends are set; the starts are expected to be 0 from the graph's creation.
        g->xscaleend = 10;
        g->yscaleend = 10;
        prefs(g)->equalButtonClick();
        EXPECT_EQ(g->xscalestart, 0);
        EXPECT_EQ(g->xscaleend, 10);
        EXPECT_EQ(g->yscalestart, 0);
        EXPECT_EQ(g->yscaleend, 10);
    }
}

TEST_F(GraphPref, LogCheckboxesRoundOnlyTheHorizontalRange) {
    Tplotwindow w(400, 300);
    grcontext* g = w.grc;
    adddot(g, 0, 0xFF000000, 1.3, 3);
    adddot(g, 0, 0xFF000000, 2.6, 700);
    // Brings the check boxes in line with the graph, so that ticking them below is a real change
    // and calls the handlers.
    prefs(g)->init();
    prefs(g)->logyCheck->setChecked(true);
    EXPECT_TRUE(g->logy);
    // The vertical range takes the bare logarithms of the smallest and largest y, 3 and 700, about
    // 0.477 and 2.845, without rounding them outwards.
    EXPECT_EQ(g->yscalestart, std::log10(3.0));
    EXPECT_EQ(g->yscaleend, std::log10(700.0));
    // The horizontal range is rounded outwards to whole numbers even though only logy was ticked:
    // the data run from 1.3 to 2.6, the axis from 1 to 3.
    EXPECT_EQ(g->xscalestart, 1);
    EXPECT_EQ(g->xscaleend, 3);
    // The edit must show the range that the handler has just computed, with 15 significant digits.
    EXPECT_EQ(prefs(g)->yendEdit->text(), formatg(std::log10(700.0), 15));
    prefs(g)->logxCheck->setChecked(true);
    EXPECT_TRUE(g->logx);
    EXPECT_EQ(g->yscaleend, std::log10(700.0));
}

TEST_F(GraphPref, SizeBoxesResizeTheOwnerWindowSoThatTheGraphGetsTheSize) {
    Tplotwindow w(400, 300);
    w.show();
    ASSERT_EQ(w.box->size(), QSize(400, 300));
    TgraphprefForm* p = prefs(w.grc);
    p->init();
    p->widthNumberBox->setValue(520);
    // The box gives the size of the graph, not of the window: 520 plus the 100 pixels beside the
    // graph makes a window 620 wide.
    EXPECT_EQ(w.width(), 620);
    EXPECT_EQ(w.box->width(), 520);
    EXPECT_EQ(w.grc->bitmap->width(), 520);
    p->heightNumberBox->setValue(350);
    EXPECT_EQ(w.box->height(), 350);
    EXPECT_EQ(w.grc->bitmap->size(), QSize(520, 350));
    // The context's own width and height are those of the plot area: 520 - 120 = 400 and 350 - 140
    // = 210. The bitmap has the full size.
    EXPECT_EQ(w.grc->width, 400);
    EXPECT_EQ(w.grc->height, 210);
}

TEST_F(GraphPref, PutInBasketAsksForTheName) {
    TbasketForm basket;
    // The button reaches the basket through the global pointer, so it is pointed at a local form
    // here and set back at the end, before that form is destroyed.
    TbasketForm* previous = basketForm;
    basketForm = &basket;
    Tplotwindow w(400, 300);
    w.grc->name = "Scatter";
    buildscatter(w.grc);
    // An answer with false stands for a cancelled dialog: nothing may be added, and the graph
    // keeps its name.
    dialogs.answers.push_back(TdialogAnswer{false, {}, 0});
    prefs(w.grc)->basketButtonClick();
    EXPECT_TRUE(basket.basket.empty());
    EXPECT_EQ(w.grc->name, "Scatter");
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].caption, "Add to basket");
    EXPECT_EQ(dialogs.requests[0].text, "Name of graphic:");
    EXPECT_EQ(dialogs.requests[0].value, "Scatter");
    // The accepted name goes to the graph itself as well as to the basket's entry.
    dialogs.answervalue("Residuals");
    prefs(w.grc)->basketButtonClick();
    EXPECT_EQ(w.grc->name, "Residuals");
    ASSERT_EQ(basket.basket.size(), 1u);
    EXPECT_EQ(basket.basket[0]->name, "Residuals");
    EXPECT_EQ(basket.basket[0]->grobjects.size(), w.grc->grobjects.size());
    basketForm = previous;
}

// ---- export ----

// Reads a GIF with giflib into an RGB picture.
QImage readgif(const QString& path, int* images) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(QFile::encodeName(path).constData(), &error);
    if (!gif)
        return QImage();
    QImage out;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount >= 1) {
        *images = gif->ImageCount;
        const SavedImage& im = gif->SavedImages[0];
        // An image may carry its own colour table, which then takes the place of the one shared by
        // the whole file.
        const ColorMapObject* map = im.ImageDesc.ColorMap ? im.ImageDesc.ColorMap : gif->SColorMap;
        out = QImage(im.ImageDesc.Width, im.ImageDesc.Height, QImage::Format_RGB32);
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) {
                // The raster holds one palette index per pixel, row after row: in a picture 400
                // wide, pixel (5, 2) is at 2 * 400 + 5 = 805.
                const GifColorType c = map->Colors[im.RasterBits[y * out.width() + x]];
                out.setPixel(x, y, qRgb(c.Red, c.Green, c.Blue));
            }
    }
    // Closing also frees the raster and the colour tables, so the pixels have to be copied out
    // before this.
    DGifCloseFile(gif, &error);
    return out;
}

// Mean absolute channel difference of two pictures of one size.
double meandifference(const QImage& a, const QImage& b) {
    // Both pictures are brought to one format first, so alpha and palettes play no part. The loops
    // run over the size of the first picture, which is why the callers assert equal sizes
    // beforehand.
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width(); ++c) {
            const QRgb p = x.pixel(c, r), q = y.pixel(c, r);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    // Averaged over three channels per pixel: two pictures that differ by 6 in red everywhere and
    // nowhere else give 2.
    return sum / (3.0 * x.width() * x.height());
}

TEST_F(GraphPref, SaveAsWritesEveryFormatUnderTheNameWithItsExtension) {
    QTemporaryDir dir;
    Tplotwindow w(400, 300);
    buildscatter(w.grc);
    w.grc->title = "Scatter";
    updatescale(w.grc);
    drawgraph(w.grc);
    // The reference is taken once, before the first export, so every bitmap format is compared
    // with the same picture.
    const QImage bitmap = w.grc->bitmap->convertToFormat(QImage::Format_RGB32);
    TgraphprefForm* p = prefs(w.grc);
    // A tolerance of 0 asks for pixel by pixel equality. The null names belong to SVG and PDF,
    // which are checked by outside tools and leave the loop before the names are used.
    struct Tformat {
        const char* ext;
        const char* qtformat;     // what Qt's reader finds in the content
        const char* magickformat; // what ImageMagick's identify finds
        double tolerance;         // mean channel difference allowed against the bitmap
    };
    // The order is that of the entries in ComboBox1, because the row number is also used as its
    // index.
    const Tformat formats[] = {{"svg", nullptr, nullptr, 0}, {"pdf", nullptr, nullptr, 0}, {"jpg", "jpeg", "JPEG", 4.0},
                               {"tif", "tiff", "TIFF", 0},   {"gif", "gif", "GIF", 2.0},   {"png", "png", "PNG", 0},
                               {"bmp", "bmp", "BMP", 0}};
    for (int i = 0; i < 7; ++i) {
        const Tformat& f = formats[i];
        SCOPED_TRACE(f.ext);
        p->ComboBox1->setCurrentIndex(i);
        dialogs.clear();
        // The name is chosen with another extension; the format's one replaces it.
        dialogs.answervalue(dir.filePath(QStringLiteral("graph%1.png.old").arg(i)));
        p->expImageButtonClick();
        const QString path = dir.filePath(QStringLiteral("graph%1.png.").arg(i) + f.ext);
        ASSERT_TRUE(QFile::exists(path));
        EXPECT_EQ(dialogs.requests.size(), 1u); // the file chooser only
        // The flags that direct the drawing to SVG or PDF must be off again after the export, as
        // the same graph is used for the next format.
        EXPECT_FALSE(w.grc->svg || w.grc->pdf);
        QString out;
        if (i == 0) {
            // The tools are optional. Without them the case ends here, with the file's existence
            // and the single dialog already checked.
            if (!havetool("xmllint") || !havetool("rsvg-convert"))
                continue;
            EXPECT_EQ(runtool("xmllint", {"--noout", path}, &out), 0) << out.toStdString();
            ASSERT_EQ(runtool("rsvg-convert", {"-b", "white", "-o", path + ".png", path}, &out), 0);
            EXPECT_EQ(QImage(path + ".png").size(), QSize(400, 300));
            continue;
        }
        if (i == 1) {
            if (!havetool("qpdf") || !havetool("pdftoppm"))
                continue;
            EXPECT_EQ(runtool("qpdf", {"--check", path}, &out), 0) << out.toStdString();
            // At 72 dots per inch one PDF point becomes one pixel, so a page of 400 x 300 points
            // gives a picture of that size. With -singlefile no page number is added to the output
            // name.
            ASSERT_EQ(runtool("pdftoppm", {"-png", "-r", "72", "-singlefile", path, path}, &out), 0);
            EXPECT_EQ(QImage(path + ".png").size(), QSize(400, 300));
            continue;
        }
        QImageReader reader(path);
        // The reader has to go by the bytes and not by the extension, or a file in the wrong
        // format could be taken for what its name says.
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(reader.format(), f.qtformat);
        const QImage read = reader.read();
        ASSERT_EQ(read.size(), QSize(400, 300)) << reader.errorString().toStdString();
        if (f.tolerance == 0)
            EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), bitmap);
        else
            EXPECT_LT(meandifference(read, bitmap), f.tolerance);
        // The GIF is decoded a second time with giflib: two separate readers must agree on each
        // pixel, and the file must hold a single image.
        if (i == 4) {
            int images = 0;
            const QImage gif = readgif(path, &images);
            EXPECT_EQ(images, 1);
            EXPECT_EQ(gif, read.convertToFormat(QImage::Format_RGB32));
        }
        if (havetool("identify")) {
            EXPECT_EQ(runtool("identify", {"-format", "%m %w %h", path}, &out), 0);
            // ImageMagick names the BMP version ("BMP3").
            EXPECT_TRUE(out.startsWith(f.magickformat)) << out.toStdString();
            // The size follows the format name in the output, as in "PNG 400 300".
            EXPECT_TRUE(out.trimmed().endsWith(" 400 300")) << out.toStdString();
        }
    }
}

TEST_F(GraphPref, GifKeepsUpToTwoHundredFiftySixColoursExactly) {
    QTemporaryDir dir;
    // The first picture has 16 * 16 = 256 colours, just what a GIF palette can hold, so it must
    // come back unchanged. In the second no two of the 256 * 64 pixels are alike, so its colours
    // have to be reduced.
    QImage few(64, 48, QImage::Format_RGB32), many(256, 64, QImage::Format_RGB32);
    for (int y = 0; y < few.height(); ++y)
        for (int x = 0; x < few.width(); ++x)
            few.setPixel(x, y, qRgb((x % 16) * 16, (y % 16) * 16, 77)); // 256 colours
    for (int y = 0; y < many.height(); ++y)
        for (int x = 0; x < many.width(); ++x)
            many.setPixel(x, y, qRgb(x, y * 4, 255 - x)); // 16384 colours
    QString error;
    ASSERT_TRUE(savegif(few, dir.filePath("few.gif"), error)) << error.toStdString();
    ASSERT_TRUE(savegif(many, dir.filePath("many.gif"), error)) << error.toStdString();
    int images = 0;
    EXPECT_EQ(readgif(dir.filePath("few.gif"), &images), few);
    const QImage reduced = readgif(dir.filePath("many.gif"), &images);
    ASSERT_EQ(reduced.size(), many.size());
    // Median cut on five bits per channel: each of the 256 colours stands for a patch of 16 to 32
    // levels of the red-green plane (blue follows red), a mean deviation of 4 to 8 per channel.
    EXPECT_LT(meandifference(reduced, many), 8.0);
    // A folder that does not exist must give false and a message, not just a missing file.
    EXPECT_FALSE(savegif(few, dir.filePath("no/such/folder/x.gif"), error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(GraphPref, OverwriteIsAskedForTheFileThatIsWritten) {
    QTemporaryDir dir;
    Tplotwindow w(400, 300);
    buildscatter(w.grc);
    TgraphprefForm* p = prefs(w.grc);
    p->ComboBox1->setCurrentIndex(0); // SVG
    writefile(dir.filePath("a.svg"), "keep");
    writefile(dir.filePath("b.png"), "other");
    // "a.png" becomes "a.svg", which exists: one question about a.svg; No writes nothing.
    dialogs.answervalue(dir.filePath("a.png"));
    dialogs.answerno();
    p->expImageButtonClick();
    // The chooser comes first and the confirmation second, in the order in which the answers were
    // queued.
    ASSERT_EQ(dialogs.requests.size(), 2u);
    EXPECT_EQ(dialogs.requests[1].kind, TdialogKind::Confirmation);
    EXPECT_TRUE(dialogs.requests[1].text.contains("a.svg"));
    EXPECT_EQ(readfile(dir.filePath("a.svg")), "keep");
    EXPECT_FALSE(QFile::exists(dir.filePath("a.png")));
    // Yes replaces it.
    dialogs.clear();
    dialogs.answervalue(dir.filePath("a.png"));
    dialogs.answeryes();
    p->expImageButtonClick();
    EXPECT_TRUE(readfile(dir.filePath("a.svg")).startsWith("<svg"));
    // "b.png" exists but "b.svg" does not: no question, and b.png is left alone.
    dialogs.clear();
    dialogs.answervalue(dir.filePath("b.png"));
    p->expImageButtonClick();
    EXPECT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(readfile(dir.filePath("b.png")), "other");
    EXPECT_TRUE(QFile::exists(dir.filePath("b.svg")));
    // Cancelling the chooser writes nothing.
    dialogs.clear();
    dialogs.answers.push_back(TdialogAnswer{false, {}, 0});
    // Entry 5 is PNG. The cancelled chooser must not fall back on a name from an earlier export.
    p->ComboBox1->setCurrentIndex(5);
    p->expImageButtonClick();
    // The three files are a.svg, b.png and b.svg.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

TEST_F(GraphPref, ExportErrorsAreShown) {
    Tplotwindow w(400, 300);
    buildscatter(w.grc);
    TgraphprefForm* p = prefs(w.grc);
    // SVG, PDF and PNG: the two formats that are drawn anew and one that writes the bitmap.
    for (const int format : {0, 1, 5}) {
        p->ComboBox1->setCurrentIndex(format);
        dialogs.clear();
        dialogs.answervalue("/nonexistent-folder/graph");
        p->expImageButtonClick();
        ASSERT_EQ(dialogs.requests.size(), 2u) << format;
        EXPECT_EQ(dialogs.requests[1].kind, TdialogKind::Error);
        // The drawing flags have to be reset on the failing path too, or the next redraw would not
        // go to the bitmap.
        EXPECT_FALSE(w.grc->svg || w.grc->pdf);
    }
}

TEST(GraphExport, ChangeFileExt) {
    // Only the part after the last dot of the file name counts as extension. A dot in a folder
    // name does not, nor does the leading dot of a hidden file, so in both cases the new extension
    // is added at the end.
    const std::pair<const char*, const char*> cases[] = {
        {"/tmp/a.png", "/tmp/a.svg"},         {"/tmp/a", "/tmp/a.svg"},
        {"/tmp/a.b/c", "/tmp/a.b/c.svg"},     {"/tmp/a.tar.gz", "/tmp/a.tar.svg"},
        {"/tmp/.hidden", "/tmp/.hidden.svg"}, {"/tmp/a.svg", "/tmp/a.svg"}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(changefileext(in, ".svg"), out) << in;
}

// Confidence ellipses: k = (n - 1) 2 / (n - 2) F(2, n - 2) at the level, a = sqrt(k x1r), b = sqrt(k y1r).
TEST_F(GraphPref, SaveEllipsesWritesOneLinePerConfidenceEllipse) {
    QTemporaryDir dir;
    Tplotwindow w(400, 300);
    grcontext* g = w.grc;
    // Adds an ellipse with centre (x, y), variances vx and vy, correlation r and n points. With n
    // = 0 the object is one with given semi-axes, which the export leaves out.
    auto ellipse = [g](double x, double y, double vx, double vy, double r, double n) {
        auto o = std::make_unique<grobject>();
        o->otyp = otype::Ellipse;
        o->x1 = x;
        o->y1 = y;
        o->x1r = vx;
        o->y1r = vy;
        o->x2 = 1;
        o->y2 = 1;
        o->r = r;
        o->a1 = n;
        addobject(g, std::move(o));
    };
    ellipse(1.5, -2.25, 4, 1, 0.5, 10);
    ellipse(7, 7, 1, 1, 0, 0); // given semi-axes: not written
    ellipse(5, 5, 1, 1, 0, 2); // two points: no size, not drawn and not written
    adddot(g, 0, 0xFF000000, 3, 3);
    ellipse(0.1, 1e-7, 0.3, 0.07, -1.25, 30);
    TgraphprefForm* p = prefs(g);
    setdecimalseparator(u',');
    // R 4.2: 9*2/8*qf(0.95,2,8) = 10.03268274193015; 29*2/28*qf(0.90,2,28) = 5.184290409014032.
    dialogs.answervalue(dir.filePath("ellipses.txt"));
    p->expEllipsButtonClick();
    // Read now, because the next step exports to the same path again to see that replacing the
    // file is asked for.
    const QByteArray at95 = readfile(dir.filePath("ellipses.txt"));
    expectreplaceasked(dialogs, dir.filePath("ellipses.txt"), dir.filePath("ellipses.txt"),
                       [&] { p->expEllipsButtonClick(); });
    // The level and the separator are both changed between the exports, so the second file shows
    // that they are taken at the moment of writing.
    g->ellipselevel = 90;
    setdecimalseparator(u'.');
    dialogs.answervalue(dir.filePath("ellipses90.txt"));
    p->expEllipsButtonClick();
    const QByteArray at90 = readfile(dir.filePath("ellipses90.txt"));
    const QStringList lines95 = QString::fromUtf8(at95).split(u'\n');
    // Each line ends with a line feed, so splitting two lines gives a third, empty part. The two
    // ellipses without a size and the dot leave no line at all.
    ASSERT_EQ(lines95.size(), 3); // two lines and the end
    // The semi-axes with k = 10.03268: sqrt(10.03268 * 4) = 6.33488 and sqrt(10.03268 * 1) =
    // 3.16744, written with six significant digits.
    EXPECT_EQ(lines95[0], "1,5 -2,25 6,33488 3,16744 0,5");
    EXPECT_EQ(lines95[2], "");
    const QStringList lines90 = QString::fromUtf8(at90).split(u'\n');
    ASSERT_EQ(lines90.size(), 3);
    // Here k = 5.18429: sqrt(5.18429 * 0.3) = 1.24711 and sqrt(5.18429 * 0.07) = 0.602412. The
    // last column is the stored r as it is; -1.25 is not cut off at -1.
    EXPECT_EQ(lines90[1], "0.1 1E-7 1.24711 0.602412 -1.25");
    // Only given semi-axes: an empty file.
    cleargraph(g);
    ellipse(7, 7, 1, 1, 0, 0);
    dialogs.answervalue(dir.filePath("none.txt"));
    p->expEllipsButtonClick();
    EXPECT_TRUE(QFile::exists(dir.filePath("none.txt")));
    EXPECT_TRUE(readfile(dir.filePath("none.txt")).isEmpty());
}

// Why an export failed: on a disk that fills up while the file is written, and in a folder that
// cannot be written into, every format's message names the file and ends with the system's reason.
TEST_F(GraphPref, FailedWritesSayWhy) {
    QTemporaryDir dir;
    const QString readonly = dir.filePath("readonly");
    ASSERT_TRUE(QDir().mkdir(readonly));
    Tplotwindow w(400, 300);
    buildscatter(w.grc);
    updatescale(w.grc);
    drawgraph(w.grc);
    // The bitmap formats write the bitmap as it is (an SVG or PDF export draws it anew): noise makes
    // each file larger than the write buffer, so that the disk fills up in the middle of a write.
    const auto addnoise = [&w] {
        // The generator starts from the same seed on each call, so each bitmap format gets the
        // same noise and a failure can be repeated.
        std::mt19937 noise(7);
        for (int y = 0; y < w.grc->bitmap->height(); ++y)
            for (int x = 0; x < w.grc->bitmap->width(); ++x)
                w.grc->bitmap->setPixel(x, y, 0xFF000000u | (noise() & 0xFFFFFFu));
    };
    TgraphprefForm* p = prefs(w.grc);
    // SVG and PDF are given less room because their files are not made larger by the noise.
    const struct {
        const char* ext;
        rlim_t room; // bytes that fit
    } formats[] = {{"svg", 200},  {"pdf", 200},  {"jpg", 4096}, {"tif", 4096},
                   {"gif", 4096}, {"png", 4096}, {"bmp", 4096}};
    for (const bool full : {true, false})
        for (int i = 0; i < 7; ++i) {
            SCOPED_TRACE(std::string(full ? "full disk, " : "read-only folder, ") + formats[i].ext);
            const QString path = QDir(full ? dir.path() : readonly).filePath(QStringLiteral("graph.") + formats[i].ext);
            p->ComboBox1->setCurrentIndex(i);
            if (i >= 2)
                addnoise();
            dialogs.clear();
            dialogs.answervalue(path);
            if (full) {
                // The object lives only until the end of this block, around the click, so the
                // checks below run after it has been destroyed.
                Tfullplace disk(formats[i].room);
                // If the limit could not be set up, the export would succeed and the checks below
                // would fail for the wrong reason, so the test stops here.
                ASSERT_TRUE(disk.active);
                p->expImageButtonClick();
            } else {
                Treadonlyfolder folder(readonly, dir.path());
                p->expImageButtonClick();
            }
            // The chooser and the error, with no question about replacing: the path must not exist
            // beforehand, which the last check of each round also ensures for the next.
            ASSERT_EQ(dialogs.requests.size(), 2u);
            EXPECT_EQ(dialogs.requests[1].kind, TdialogKind::Error);
            const QString text = dialogs.requests[1].text;
            EXPECT_TRUE(text.contains(u'"' + QDir::toNativeSeparators(path) + u'"')) << text.toStdString();
            EXPECT_TRUE(text.endsWith(full ? Tfullplace::reason() : Treadonlyfolder::reason())) << text.toStdString();
            EXPECT_FALSE(QFile::exists(path));
        }
}

} // namespace

// A disk that takes no more than a few bytes (a file size limit stands in for a full disk): every
// export format, the ellipse file and the basket file report the file's name and keep the file they
// would have replaced; nothing else is left in the folder. A new GIF gets the usual permissions.
TEST_F(GraphPref, FailedWritesKeepTheOldFileAndNameIt) {
    QTemporaryDir dir;
    Tplotwindow w(400, 300);
    buildscatter(w.grc);
    updatescale(w.grc);
    drawgraph(w.grc);
    TgraphprefForm* p = prefs(w.grc);
    const QByteArray old = "an earlier export that must survive";
    const auto writeold = [&](const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(old);
    };
    // An unreadable or missing file gives an empty array, which differs from the old content, so a
    // lost file fails the comparison as well.
    const auto readback = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when a write goes past the limit. Ignored, it lets
    // the write return an error, which the export can then report.
    const auto oldhandler = std::signal(SIGXFSZ, SIG_IGN); // a write beyond the limit fails instead
    struct rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards. The old content is 35 bytes long and fits.
    small.rlim_cur = 200;
    const char* const exts[] = {"svg", "pdf", "jpg", "tif", "gif", "png", "bmp"};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(exts[i]);
        const QString path = dir.filePath(QStringLiteral("graph.") + exts[i]);
        writeold(path);
        p->ComboBox1->setCurrentIndex(i);
        dialogs.clear();
        dialogs.answervalue(path);
        dialogs.answeryes(); // replace the existing file
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        p->expImageButtonClick();
        // The limit holds for the whole process, including any log file the test run writes, so it
        // is lifted before the checks can print anything.
        setrlimit(RLIMIT_FSIZE, &saved);
        ASSERT_FALSE(dialogs.requests.empty());
        EXPECT_EQ(dialogs.requests.back().kind, TdialogKind::Error);
        EXPECT_TRUE(dialogs.requests.back().text.contains(QDir::toNativeSeparators(path)))
            << dialogs.requests.back().text.toStdString();
        EXPECT_EQ(readback(path), old);
    }
    // The basket file.
    const QString basketpath = dir.filePath("graphs.basket");
    writeold(basketpath);
    TbasketForm basket(nullptr);
    // The graph is put in the basket before the limit is lowered, so only the saving can fail.
    basket.add(w.grc);
    dialogs.clear();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_FALSE(basket.savebasket(basketpath));
    setrlimit(RLIMIT_FSIZE, &saved);
    // The handler is put back only after the last lowered limit has been lifted.
    std::signal(SIGXFSZ, oldhandler);
    ASSERT_FALSE(dialogs.requests.empty());
    EXPECT_TRUE(dialogs.requests.back().text.contains(QDir::toNativeSeparators(basketpath)));
    EXPECT_EQ(readback(basketpath), old);
    // Seven exports and the basket file. This count has to come before the two new files below are
    // written.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 8); // no temporary file left

    // Permissions of a new GIF are those of any new file (not owner-only).
    QString error;
    const QString gifpath = dir.filePath("new.gif");
    ASSERT_TRUE(savegif(*w.grc->bitmap, gifpath, error)) << error.toStdString();
    const QString pngpath = dir.filePath("new.png");
    // A newly written PNG gives the permissions to compare with, so no fixed value is needed that
    // would depend on the umask of the machine.
    ASSERT_TRUE(savebitmapfile(*w.grc->bitmap, pngpath, error)) << error.toStdString();
    EXPECT_EQ(QFileInfo(gifpath).permissions(), QFileInfo(pngpath).permissions());
}
