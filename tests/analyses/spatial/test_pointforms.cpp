// The point pattern windows through their menu items, on points typed into the grid.
#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>

#include "analyses/spatial/corrlengthUnit.h"
#include "analyses/spatial/kerneldens2dUnit.h"
#include "analyses/spatial/neighbourUnit.h"
#include "analyses/spatial/pointalignUnit.h"
#include "analyses/spatial/quadratcountUnit.h"
#include "analyses/spatial/ripleyUnit.h"
#include "analyses/spatial/spatialforms.h"
#include "app/graphpane.h"
#include "numlib/random.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"
#include "platform/resulttext.h"
#include "tests/support/windowfixture.h"

namespace {

const QStringList pointmenu = {"Geometry", "Point pattern analysis (2D)"};

class PointWindowTest : public UnivariateWindowTest {
protected:
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        registerspatialforms();
        form->updatemenus();
    }
    template <typename T> T* open(const char* item) { return openwindow<T>(pointmenu + QStringList{item}); }
    static void waitidle(TanalysisForm* w) {
        while (w->processing)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // The hidden pattern of the compute tests (R peers there) in columns 4 and 5, with a row
    // missing its y in the middle.
    void typepattern() {
        typecolumn(4, "x", numbers({1.2, 3.7, 2.2, 8.9, 5.5, 6.1, 9.4, 0.3, 4.8, 7.7, 2.9, 6.6, 8.1, 1.9, 5.0}));
        QStringList y = numbers({0.8, 2.5, 6.3, 1.1, 4.4, 8.8, 5.6, 3.9, 9.7, 7.2, 4.1, 2.0, 9.3, 8.4, 6.9});
        typecolumn(5, "y", y);
        select(4, 3, 5, 17);
    }
    void typerandom(int n, int seed) {
        setseed(-seed);
        QStringList x, y;
        for (int i = 0; i < n; ++i) {
            x << QString::number(100 * ran1(), 'g', 17);
            y << QString::number(50 * ran1(), 'g', 17);
        }
        typecolumn(4, "x", x);
        typecolumn(5, "y", y);
        select(4, 3, 5, 2 + n);
    }
    static double value(const QString& text) {
        double v = NAN;
        parsedecimal(text, v);
        return v;
    }
};

TEST_F(PointWindowTest, NearestNeighboursTextTableAndRefusals) {
    typepattern();
    auto* w = open<TneighbourForm>("Nearest neighbours");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    // Convex hull and wrap-around by default.
    const QString text = w->TMSFMXHTMLText1->markup();
    EXPECT_TRUE(text.startsWith("<b>Number of points:</b><ind x=\"130\">15<br><b>Area:</b><ind x=\"130\">66.015<br>"));
    EXPECT_TRUE(text.contains("<b>Nearest neighbours analysis with wrap-around edge correction</b><br>"));
    EXPECT_EQ(w->distGrid->rowcount(), 16);
    EXPECT_EQ(w->distGrid->cells(1, 0), "Distance");
    // "none" with the hull: clarkevans R 2.08670045157745; the verdict of overdispersion.
    w->edgeCombo->setCurrentIndex(0);
    EXPECT_TRUE(w->TMSFMXHTMLText1->markup().contains("<b><i>R</i> :</b><ind x=\"130\">2.0867<br>"));
    EXPECT_TRUE(w->TMSFMXHTMLText1->markup().endsWith("There is statistically significant overdispersion<br>"));
    EXPECT_EQ(w->distGrid->cells(1, 1), "3.02324"); // nndist(X)[1]
    w->edgeCombo->setCurrentIndex(2);
    EXPECT_TRUE(w->TMSFMXHTMLText1->markup().contains(QString::fromUtf8("with Donnelly\u00b4s edge correction")));
    EXPECT_GE(w->binsSpin->value(), 1);

    // Refusals keep the window's data.
    typecolumn(6, "z", numbers({1, 2, 3}));
    select(4, 3, 6, 17);
    form->openmenutarget("TneighbourForm");
    EXPECT_EQ(dialogs.last(), "Two columns must be selected");
    EXPECT_EQ(w->N, 15);
    // Points on a sloping line with the hull: "Zero area", the panes as they were.
    const QString before = w->TMSFMXHTMLText1->markup();
    typecolumn(7, "a", numbers({0, 3, 0.5, 2.6}));
    typecolumn(8, "b", numbers({0, 6, 1, 5.2}));
    select(7, 3, 8, 6);
    w->areaCombo->setCurrentIndex(0);
    form->openmenutarget("TneighbourForm");
    EXPECT_EQ(dialogs.last(), "Zero area");
    EXPECT_EQ(w->TMSFMXHTMLText1->markup(), before);
    // The smallest rectangle has an area; R 0.69 with p 0.30 (Donnelly): the null hypothesis stands.
    w->areaCombo->setCurrentIndex(1);
    EXPECT_TRUE(w->TMSFMXHTMLText1->markup().endsWith(
        "The null hypothesis of a random pattern (Poisson process)<br>can not be rejected at <i>p</i>&lt;0.05<br>"));
    // Two points, rectangle, wrap-around: distances 0, drawn without a histogram.
    typecolumn(9, "c", numbers({0, 3}));
    typecolumn(10, "d", numbers({0, 4}));
    select(9, 3, 10, 4);
    w->edgeCombo->setCurrentIndex(1);
    form->openmenutarget("TneighbourForm");
    EXPECT_EQ(w->distGrid->cells(1, 1), "0");
    EXPECT_EQ(w->distGrid->cells(1, 2), "0");
}

TEST_F(PointWindowTest, RipleyEnvelopeRepeatsAndAreaScales) {
    typepattern();
    setseed(-5);
    auto* w = open<TripleyForm>("Ripley's K");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    waitidle(w);
    EXPECT_EQ(w->areaEdit->text(), formatg(w->A, 6));
    const TarrayD kd = w->kd, lo = w->kdlo, hi = w->kdhi;
    // Kest(isotropic) * (n - 1)/n at d[100] (spatstat), with the area as the edit box shows it
    // (6 digits), which compute reads back.
    const double exactarea = w->rect.width() * w->rect.height();
    EXPECT_NEAR(kd[100], 52.42486657475197 * w->A / exactarea, 1e-9);
    EXPECT_NE(w->A, exactarea);
    EXPECT_LE(lo[100], hi[100]);
    EXPECT_GT(hi[100], 0);
    EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 101);
    EXPECT_EQ(w->TMSFMXGrid1->cells(4, 0), "K(d) 2.5%");
    EXPECT_EQ(w->TMSFMXGrid1->cells(1, 100), formatg(kd[100], 5));
    EXPECT_TRUE(w->closeButton->isEnabled());
    EXPECT_FALSE(w->TMSFMXProgressBar1->isVisible());
    // The same seed repeats the envelope.
    setseed(-5);
    form->openmenutarget("TripleyForm");
    waitidle(w);
    EXPECT_EQ(w->kdlo, lo);
    EXPECT_EQ(w->kdhi, hi);
    // Twice the area doubles K of the data.
    w->areaEdit->setText(formatg(2 * w->A, 15));
    w->computeButton->click();
    EXPECT_NEAR(w->kd[100], 2 * kd[100], 1e-9);
    waitidle(w);
    // A text that is no positive number keeps the area.
    w->areaEdit->setText("-3");
    w->computeButton->click();
    EXPECT_NEAR(w->kd[100], 2 * kd[100], 1e-9);
    waitidle(w);
    // Unchecked confidence: one curve, the table keeps the envelope.
    const int before = int(w->PaintBox1->grc->grobjects.size());
    w->confCheck->setChecked(false);
    EXPECT_EQ(int(w->PaintBox1->grc->grobjects.size()), before - 2);
    EXPECT_EQ(w->TMSFMXGrid1->cells(5, 100), formatg(w->kdhi[100], 5));
    // A horizontal line: "Zero area", the window keeps its data.
    typecolumn(6, "a", numbers({1, 2, 3}));
    typecolumn(7, "b", numbers({4, 4, 4}));
    select(6, 3, 7, 5);
    form->openmenutarget("TripleyForm");
    EXPECT_EQ(dialogs.last(), "Zero area");
    EXPECT_EQ(w->N, 15);
}

TEST_F(PointWindowTest, RipleyBusyIgnoresRerunRefusesCloseAndQuitCancels) {
    typerandom(3000, 9);
    auto* w = open<TripleyForm>("Ripley's K");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->processing);
    EXPECT_TRUE(w->TMSFMXProgressBar1->isVisible());
    EXPECT_FALSE(w->closeButton->isEnabled());
    EXPECT_FALSE(w->computeButton->isEnabled());
    EXPECT_FALSE(w->close());
    typepattern();
    form->openmenutarget("TripleyForm"); // ignored while computing
    EXPECT_EQ(w->N, 3000);
    EXPECT_TRUE(dialogs.texts.empty());
    // Redraws stay live: K of the data with the previous (zero) envelope.
    w->curveCombo->setCurrentIndex(0);
    EXPECT_EQ(w->PaintBox1->grc->ylabeltext, "K(d)");
    emit form->closed();
    EXPECT_FALSE(w->processing);
    EXPECT_TRUE(w->closeButton->isEnabled());
    EXPECT_TRUE(w->computeButton->isEnabled());
    EXPECT_FALSE(w->TMSFMXProgressBar1->isVisible());
    EXPECT_TRUE(w->close());
    // A window destroyed while its task runs stops the task first.
    typerandom(3000, 9);
    auto* c = open<TcorrlengthForm>("Correlation length analysis");
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->processing);
    delete c;
}

TEST_F(PointWindowTest, CorrelationLengthAndSpanningTree) {
    typepattern();
    setseed(-8);
    auto* c = open<TcorrlengthForm>("Correlation length analysis");
    ASSERT_NE(c, nullptr);
    waitidle(c);
    EXPECT_EQ(c->distLabel->text(), "5.415"); // mean(dist(xy)) 5.41475
    EXPECT_NE(c->expLabel->text(), "-");
    const double p = value(c->pLabel->text());
    EXPECT_GE(p, 0.001);
    EXPECT_LE(p, 1);
    EXPECT_EQ(c->TMSFMXGrid1->rowcount(), 101);
    EXPECT_EQ(c->TMSFMXGrid1->cells(1, 0), "f(d)");
    for (int i = 1; i <= 100; ++i)
        ASSERT_LE(c->fdlo[i], c->fdhi[i]);
    // The same seed repeats the envelope, the expected mean and p.
    const TarrayD lo = c->fdlo, mean = c->fdmean;
    const QString expected = c->expLabel->text(), plabel = c->pLabel->text();
    setseed(-8);
    c->computeButton->click();
    waitidle(c);
    EXPECT_EQ(c->fdlo, lo);
    EXPECT_EQ(c->fdmean, mean);
    EXPECT_EQ(c->expLabel->text(), expected);
    EXPECT_EQ(c->pLabel->text(), plabel);
    // One class: every pair below dmax.
    c->binsEdit->setText("1");
    c->computeButton->click();
    waitidle(c);
    EXPECT_EQ(c->fd[1], 70);
    EXPECT_EQ(c->TMSFMXGrid1->rowcount(), 2);
    // Residual with the expected mean: a zero line instead of the mean curve.
    c->meanCheck->setChecked(true);
    c->residCheck->setChecked(true);
    EXPECT_EQ(c->PaintBox1->grc->grobjects.back()->otyp, otype::Line);

    setseed(-8);
    auto* m = open<TmstForm>("Minimal Spanning Tree");
    ASSERT_NE(m, nullptr);
    waitidle(m);
    EXPECT_EQ(m->binsEdit->text(), "10");
    EXPECT_EQ(m->distLabel->text(), "2.317"); // sum(spantree(dist(xy))$dist) / 14
    EXPECT_EQ(m->TMSFMXGrid1->cells(2, 0), "m(d) 2.5%");
    EXPECT_EQ(m->PaintBox1->grc->ylabeltext, "f(d)");
    // Two points: no edge shorter than dmax, the mean is their distance.
    typecolumn(6, "a", numbers({0, 3}));
    typecolumn(7, "b", numbers({0, 4}));
    select(6, 3, 7, 4);
    form->openmenutarget("TmstForm");
    waitidle(m);
    EXPECT_EQ(m->distLabel->text(), "5");
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(m->fd[i], 0);
}

TEST_F(PointWindowTest, KernelDensityMapTableAndLabels) {
    // Row 4 lacks its y: the labels follow the rows the points came from.
    typecolumn(4, "x", {"0", "10", "5", "7", "2"});
    typecolumn(5, "y", {"0", "10", "", "3", "8"});
    Tdocument& d = form->document();
    for (int r = 3; r <= 7; ++r)
        d.setcell(3, r, QStringLiteral("row%1").arg(r - 2));
    select(4, 3, 5, 7);
    auto* w = open<Tkerneldens2dForm>("Kernel density");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->arrM, 4);
    EXPECT_EQ(w->radiusEdit->text(), "0.5");
    EXPECT_FALSE(w->computed);
    // A bad radius is refused and nothing starts.
    for (const char* bad : {"0", "-1", "abc"}) {
        w->radiusEdit->setText(bad);
        w->computeButtonClick();
        EXPECT_EQ(dialogs.last(), "Invalid value for radius");
        EXPECT_FALSE(w->processing);
    }
    w->radiusEdit->setText("3.5");
    w->functionCombo->setCurrentIndex(3); // uniform
    w->rowNumberBox->setValue(10);
    w->columnNumberBox->setValue(10);
    w->computeButtonClick();
    waitidle(w);
    ASSERT_TRUE(w->computed);
    EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 10);
    EXPECT_EQ(w->TMSFMXGrid1->colcount(), 10);
    // Top row first: its left node (x = -0.25, y = 10.25) is within 3.5 of (2, 8) only, the bottom
    // left one of (0, 0) only: k / (pi r^2) with k = 1.
    const double one = 1 / (M_PI * 3.5 * 3.5);
    EXPECT_EQ(w->TMSFMXGrid1->cells(0, 0), formatg(one, 15));
    EXPECT_EQ(w->TMSFMXGrid1->cells(0, 9), formatg(one, 15));
    EXPECT_EQ(w->TMSFMXGrid1->cells(9, 9), "0"); // (10.25, -0.25): none within 3.5
    // Labels come from the rows of the points (row3 is skipped).
    w->labelsCheck->setChecked(true);
    QStringList labels;
    for (const auto& o : w->PaintBox1->grc->grobjects)
        if (o->otyp == otype::Txt)
            labels << o->text;
    EXPECT_EQ(labels, (QStringList{"row1", "row2", "row4", "row5"}));
    // Cropped cells outside the hull are white (missing); the table keeps the values.
    w->cropCheck->setChecked(true);
    EXPECT_EQ(w->grid[1][1], one);
    const TarrayDD* image = nullptr;
    for (const auto& o : w->PaintBox1->grc->grobjects)
        if (o->otyp == otype::Matrix)
            image = &o->matrix;
    ASSERT_NE(image, nullptr);
    EXPECT_EQ((*image)[1][1], MISSING);         // the top left corner lies outside the hull
    EXPECT_EQ((*image)[10][1], w->grid[10][1]); // the cell at (0, 0)'s corner: centre (0.275, 0.275) inside
}

TEST_F(PointWindowTest, AlignmentsAndQuadratCounts) {
    // A frame of four corners, a line of three points in the middle, a point in the excluded band.
    typecolumn(4, "x", numbers({0, 0, 10, 10, 5, 4.5, 5.5, 0.5}));
    typecolumn(5, "y", numbers({0, 10, 0, 10, 5, 5, 5, 5}));
    select(4, 3, 5, 10);
    auto* w = open<TpointalignForm>("Point alignments");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->radiusEdit->text(), "1");
    EXPECT_EQ(w->alphaEdit->text(), "0.1");
    ASSERT_EQ(w->TMSFMXGrid1->rowcount(), 2);
    EXPECT_EQ(w->TMSFMXGrid1->cells(0, 1), "5");
    EXPECT_EQ(w->TMSFMXGrid1->cells(2, 1), "0");
    w->radiusEdit->setText("x");
    w->computeButton->click();
    EXPECT_EQ(dialogs.last(), "Invalid value for radius");
    EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 2);
    w->radiusEdit->setText("1");
    w->dispersionCheck->setChecked(true);
    w->computeButton->click();
    EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 1); // neighbours at 0.5 R: outside the band

    typecolumn(6, "counts", numbers({3, 0, 7, 2, 12, 1, 0, 5, 4, 9}));
    select(6, 3, 6, 12);
    auto* q = openwindow<TquadratcountForm>({"Geometry", "Point pattern analysis (2D)", "Quadrat counts"});
    ASSERT_NE(q, nullptr);
    const QString t = q->quadcount_HTMLText->markup();
    // vegan::dispindmorisita imor 1.58361 (the other indices against vegan in the compute tests)
    EXPECT_TRUE(
        t.startsWith("<b>Morisita index:</b><ind x=\"150\">1.58361<br><b><i>F</i>:</b><ind x=\"150\">3.72351<br>"));
    EXPECT_TRUE(t.contains("<br><br><b>Uniform index:</b><ind x=\"150\">0.8500"));
    EXPECT_TRUE(t.contains("<br><b>Clumped index:</b><ind x=\"150\">1.2385"));
    EXPECT_TRUE(t.contains("<br><b>Standardized Morisita:</b><ind x=\"150\">0.5196"));
    EXPECT_TRUE(t.endsWith("<br>"));
    typecolumn(7, "few", numbers({1, 0, 0, 0}));
    select(7, 3, 7, 6);
    form->openmenutarget("TquadratcountForm");
    EXPECT_EQ(dialogs.last(), "The counts must sum to at least 2");
    select(6, 3, 7, 6);
    form->openmenutarget("TquadratcountForm");
    EXPECT_EQ(dialogs.last(), "One column must be selected");
    EXPECT_EQ(q->quadcount_HTMLText->markup(), t);
}

} // namespace
