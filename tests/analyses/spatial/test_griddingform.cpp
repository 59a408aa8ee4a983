// The window "Gridding (spatial interpolation)" through its menu item, on the fifteen points of the
// compute tests (gstat peers there) with an incomplete row among them.
#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include "analyses/spatial/griddingUnit.h"
#include "analyses/spatial/spatialforms.h"
#include "app/graphpane.h"
#include "numlib/messages.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"
#include "tests/support/windowfixture.h"

namespace {

class GriddingWindowTest : public UnivariateWindowTest {
protected:
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        registerspatialforms();
        form->updatemenus();
        previous = setnlmessagehandler([](const std::string& t) { showerror(QString::fromStdString(t)); });
    }
    void TearDown() override {
        setnlmessagehandler(previous);
        UnivariateWindowTest::TearDown();
    }
    TgriddingForm* open() { return openwindow<TgriddingForm>({"Geometry", "Points with z values (2D+z)", "Gridding"}); }
    // The points in rows 3..18 with row names p1..p16; row 7 (p5) has no z.
    void typepoints() {
        QStringList x = numbers({12, 45, 78, 23, 56, 89, 34, 67, 10, 50, 90, 28, 72, 41, 60});
        QStringList y = numbers({15, 22, 10, 48, 51, 40, 80, 75, 62, 95, 70, 33, 28, 60, 5});
        QStringList z = numbers({5.1, 6.3, 7.9, 5.8, 8.2, 9.4, 7.0, 9.9, 4.4, 8.8, 11.2, 6.1, 8.0, 7.7, 6.6});
        x.insert(4, "1");
        y.insert(4, "1");
        z.insert(4, "");
        typecolumn(4, "x", x);
        typecolumn(5, "y", y);
        typecolumn(6, "z", z);
        for (int r = 0; r < 16; ++r)
            form->document().setcell(3, 3 + r, QStringLiteral("p%1").arg(r + 1));
    }
    static void type(QLineEdit* edit, const QString& text) {
        edit->setText(text);
        edit->setModified(true);
        emit edit->editingFinished();
    }
    static double cell(const TresultGrid* g, int c, int r) { return g->cells(c, r).toDouble(); }
    static double trend(double x, double y) {
        // R 4.2 lm(z ~ x + y)
        return 2.9819855861341726 + 0.0630298353226890 * x + 0.0289375944371141 * y;
    }
    TnlMessageHandler previous;
};

TEST_F(GriddingWindowTest, SemivariogramComputeAndTabs) {
    typepoints();
    select(4, 3, 6, 18);
    auto* w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->points.arrM, 15);
    EXPECT_EQ(w->NNEdit->text(), "10");
    EXPECT_EQ(w->nuggetEdit->text(), "0");
    double largest = 0;
    for (size_t t = 1; t < w->dvec.size(); ++t)
        largest = std::max(largest, w->dvec[t]);
    EXPECT_EQ(w->rangeEdit->text(), formatg(0.8 * largest, 5));
    EXPECT_EQ(w->semi.range, 0.8 * largest); // the field holds the value as computed
    EXPECT_EQ(w->semi.model, 0);
    EXPECT_FALSE(w->r2Label->text().isEmpty());

    // Parameters: a text that is not a number is refused and changes nothing; range 0 is ignored.
    type(w->nuggetEdit, "abc");
    EXPECT_EQ(dialogs.last(), "'abc' is not a valid floating point value");
    EXPECT_EQ(w->semi.nugget, 0);
    type(w->rangeEdit, "0");
    EXPECT_EQ(w->semi.range, 0.8 * largest);
    // Bin counts below 1, beyond 100000 or not whole are ignored.
    for (const char* text : {"0", "100001", "2.5"}) {
        type(w->binsEdit, text);
        EXPECT_EQ(w->numbins, 10) << text;
    }
    type(w->binsEdit, "4");
    EXPECT_EQ(w->numbins, 4);
    EXPECT_EQ(w->bindvec.size(), 5u);
    type(w->binsEdit, "10");
    // Optimize writes six digits and the chosen model.
    w->optimButton->click();
    EXPECT_EQ(w->nuggetEdit->text(), formatg(w->semi.nugget, 6));
    EXPECT_EQ(w->rangeEdit->text(), formatg(w->semi.range, 6));
    EXPECT_EQ(w->modelCombo->currentIndex(), w->semi.model);

    // Grid parameters: refused with the window's messages, nothing computed.
    const struct {
        const char *rows, *columns, *nn, *message;
    } refused[] = {
        {"1", "5", "5", "Invalid numerical value for rows"},    {"1001", "5", "5", "Invalid numerical value for rows"},
        {"5", "x", "5", "Invalid numerical value for columns"}, {"5", "-3", "5", "Invalid numerical value for columns"},
        {"5", "5", "16", "Invalid neighbourhood value"},        {"5", "5", "-1", "Invalid neighbourhood value"},
    };
    for (const auto& r : refused) {
        w->rowEdit->setText(r.rows);
        w->columnEdit->setText(r.columns);
        w->NNEdit->setText(r.nn);
        EXPECT_FALSE(w->compute());
        EXPECT_EQ(dialogs.last(), r.message);
    }
    EXPECT_FALSE(w->computed);

    // Inverse distance with 5 neighbours and cross-validation. While it runs the window is busy:
    // a second execute is ignored, closing is refused, the controls are locked.
    w->rowEdit->setText("5");
    w->columnEdit->setText("5");
    w->NNEdit->setText("5");
    w->crossvalCheck->setChecked(true);
    bool busy = false, locked = false, stillopen = false;
    QTimer::singleShot(0, w, [&] {
        busy = w->processing;
        locked = !w->computeButton->isEnabled() && !w->closeButton->isEnabled() && !w->modelCombo->isEnabled() &&
                 !w->nuggetEdit->isEnabled() && w->TMSFMXProgressBar1->isVisible();
        select(4, 3, 5, 18);
        w->execute();
        w->close();
        stillopen = w->isVisible();
    });
    const int shown = static_cast<int>(dialogs.texts.size());
    ASSERT_TRUE(w->compute());
    EXPECT_TRUE(busy);
    EXPECT_TRUE(locked);
    EXPECT_TRUE(stillopen);
    EXPECT_EQ(static_cast<int>(dialogs.texts.size()), shown); // the ignored execute said nothing
    EXPECT_TRUE(w->computeButton->isEnabled());
    EXPECT_FALSE(w->TMSFMXProgressBar1->isVisible());
    EXPECT_FALSE(w->mapGroup->isEnabled());

    // Numbers: cell centres in row 0 and column 0, node values below (gstat idw, nmax = 5, plus
    // the trend at the node (2.75, 97.25)).
    const TresultGrid* g = w->numbersGrid;
    ASSERT_EQ(g->rowcount(), 6);
    ASSERT_EQ(g->colcount(), 6);
    EXPECT_EQ(g->cells(1, 0), "12.2"); // 2.75 + 94.5 · 0.5/5
    EXPECT_EQ(g->cells(0, 1), "87.8");
    EXPECT_NEAR(cell(g, 1, 1), -0.30563216511765479 + trend(2.75, 97.25), 1e-12);
    // Cross validation: names from the rows the points came from (p5 had no z).
    const TresultGrid* cv = w->crossvalGrid;
    ASSERT_EQ(cv->rowcount(), 16);
    EXPECT_EQ(cv->cells(4, 0), "Cross val");
    EXPECT_EQ(cv->cells(0, 4), "p4");
    EXPECT_EQ(cv->cells(0, 5), "p6");
    EXPECT_EQ(cv->cells(3, 5), "8.2");
    // gstat krige.cv(nmax = 5, idp = 1) for the fifth point (56, 51).
    EXPECT_NEAR(cell(cv, 4, 5), 0.1304024742342851 + trend(56, 51), 1e-12);
    EXPECT_NEAR(cell(cv, 5, 5), 8.2 - cell(cv, 4, 5), 1e-12);
    EXPECT_NE(w->mseLabel->text(), "N/A");

    // Crop to points: cells outside the hull show 0; the corner is outside, the middle inside.
    w->convexCheck->setChecked(true);
    EXPECT_EQ(g->cells(1, 1), "0");
    EXPECT_NE(g->cells(3, 3), "0");
    const grobject* image = nullptr;
    for (const auto& o : w->PaintBox2->grc->grobjects)
        if (o->otyp == otype::Matrix)
            image = o.get();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->matrix[1][1], MISSING); // drawn white
    EXPECT_EQ(image->matrix[3][3], w->grd[3][3]);
    w->convexCheck->setChecked(false);

    // Kriging (exponential, nugget 0.1, scale 1.2, range 30): gstat's estimate and standard error.
    w->krigingRadio->setChecked(true);
    w->modelCombo->setCurrentIndex(1);
    type(w->nuggetEdit, "0.1");
    type(w->scaleEdit, "1.2");
    type(w->rangeEdit, "30");
    ASSERT_TRUE(w->compute());
    EXPECT_TRUE(w->mapGroup->isEnabled());
    EXPECT_NEAR(cell(g, 1, 1), -0.31886423804782177 + trend(2.75, 97.25), 1e-10);
    w->stdRadio->setChecked(true);
    EXPECT_NEAR(cell(g, 1, 1), std::sqrt(1.241237871685340), 1e-10);
    // gstat krige.cv for the fifth point.
    EXPECT_NEAR(cell(cv, 4, 5), 0.17882247666366885 + trend(56, 51), 1e-10);

    // Copy by tab: the grids as text; nothing on Settings.
    w->TabControl1->setCurrentIndex(4);
    w->copyButtonClick();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("\tx\ty\tz\tCross val\tDifference\np1\t12\t15\t5.1\t"));
    QApplication::clipboard()->setText("before");
    w->TabControl1->setCurrentIndex(0);
    w->copyButtonClick();
    EXPECT_EQ(QApplication::clipboard()->text(), "before");

    // A rerun on new data resets the cross-validation estimates: without cross-validation every
    // point shows 0.
    w->crossvalCheck->setChecked(false);
    w->inverseRadio->setChecked(true);
    select(4, 3, 6, 18);
    form->openmenutarget("TgriddingForm");
    ASSERT_TRUE(w->compute());
    for (int r = 1; r <= 15; ++r)
        EXPECT_EQ(cv->cells(4, r), "0") << r;
}

TEST_F(GriddingWindowTest, RefusalsKeepTheData) {
    typepoints();
    select(4, 3, 5, 18);
    auto* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(dialogs.last(), "Three columns required (x, y, z)");
    select(4, 3, 6, 18);
    form->openmenutarget("TgriddingForm");
    ASSERT_TRUE(w->isVisible());

    // Three complete rows among four.
    select(4, 5, 6, 8);
    form->openmenutarget("TgriddingForm");
    EXPECT_EQ(dialogs.last(), "At least 4 rows must be selected");
    // Points on one line: the trend plane is singular.
    typecolumn(8, "x", numbers({1, 2, 3, 4, 5}));
    typecolumn(9, "y", numbers({2, 4, 6, 8, 10}));
    typecolumn(10, "z", numbers({1, 5, 2, 3, 4}));
    select(8, 3, 10, 7);
    form->openmenutarget("TgriddingForm");
    EXPECT_TRUE(dialogs.last().startsWith("Error in Gauss"));
    EXPECT_EQ(w->points.arrM, 15);
    EXPECT_EQ(w->arr->rownames[5], "p6");

    // Coinciding points: the spline system is singular; the earlier grid stays.
    w->rowEdit->setText("4");
    w->columnEdit->setText("4");
    w->splineRadio->setChecked(true);
    ASSERT_TRUE(w->compute());
    const QString before = w->numbersGrid->cells(2, 2);
    typecolumn(8, "x", numbers({1, 2, 2, 4, 5}));
    typecolumn(9, "y", numbers({2, 0, 0, 9, 1}));
    form->openmenutarget("TgriddingForm");
    ASSERT_EQ(w->points.arrM, 5);
    w->rowEdit->setText("6");
    EXPECT_FALSE(w->compute());
    EXPECT_TRUE(dialogs.last().startsWith("Error in Gauss"));
    EXPECT_EQ(w->numbersGrid->rowcount(), 5);
    EXPECT_EQ(w->numbersGrid->cells(2, 2), before);
    EXPECT_TRUE(w->computeButton->isEnabled());
    EXPECT_FALSE(w->processing);
}

} // namespace
