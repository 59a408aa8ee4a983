// The window "Spatial autocorrelation" through its menu item.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

#include "analyses/spatial/spatautocorrUnit.h"
#include "analyses/spatial/spatialforms.h"
#include "app/graphpane.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"
#include "tests/support/windowfixture.h"

namespace {

class SpatautocorrWindowTest : public UnivariateWindowTest {
protected:
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        registerspatialforms();
        form->updatemenus();
    }
    TspatautocorrForm* open() {
        return openwindow<TspatautocorrForm>({"Geometry", "Points with z values (2D+z)", "Spatial autocorrelation"});
    }
    static int objects(const TgraphPane* pane, otype kind) {
        int k = 0;
        for (const auto& o : pane->grc->grobjects)
            k += o->otyp == kind;
        return k;
    }
};

TEST_F(SpatautocorrWindowTest, TableRefusalsAndBins) {
    // The points of the compute test (spdep peers there), with an incomplete row in between.
    typecolumn(4, "x", numbers({1.2, 3.5, 0.4, 7.9, 5.1, 2.2, 8.8, 6.3, 4.4, 9.7, 0.9, 5.8, 3.1, 7.2}) << "5");
    typecolumn(5, "y", numbers({2.1, 0.7, 6.6, 3.3, 5.5, 9.1, 8.2, 1.4, 7.7, 5.9, 4.0, 9.6, 3.8, 6.9}) << "");
    typecolumn(6, "z", numbers({3.1, 2.4, 5.9, 4.2, 6.0, 8.1, 9.3, 2.0, 7.5, 7.7, 3.3, 9.0, 4.1, 7.0}) << "1");
    select(4, 3, 5, 17);
    auto* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(dialogs.last(), "Three columns must be selected");

    select(4, 3, 6, 17);
    w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    TresultGrid* g = w->TMSFMXGrid1;
    ASSERT_EQ(g->rowcount(), 11);
    EXPECT_EQ(g->cells(0, 0), "Lag class");
    EXPECT_EQ(g->cells(3, 0), "p<0.05 critical");
    // Empty classes show "0"; class 4 is spdep's I = 0.709619441883555.
    for (int c = 1; c < 4; ++c)
        EXPECT_EQ(g->cells(c, 1), "0");
    EXPECT_EQ(g->cells(0, 4), "4");
    EXPECT_EQ(g->cells(2, 4), "0.70962");
    EXPECT_EQ(w->points.n, 14);
    // Eight occupied classes: eight dots, no line until the critical level is asked for.
    EXPECT_EQ(objects(w->PaintBox1, otype::Dot), 8);
    EXPECT_EQ(objects(w->PaintBox1, otype::Polyline), 0);
    w->critCheck->setChecked(true);
    EXPECT_EQ(objects(w->PaintBox1, otype::Polyline), 1);
    EXPECT_EQ(w->PaintBox1->grc->ylabeltext, "Moran I");
    w->countsRadio->setChecked(true);
    EXPECT_EQ(w->PaintBox1->grc->ylabeltext, "Number of point pairs");
    EXPECT_EQ(w->PaintBox1->grc->yscalestart, 0);

    // A Bins text that is not a whole number: the message, and nothing changes.
    w->TMSFMXEdit1->setText("4.5");
    emit w->TMSFMXEdit1->editingFinished();
    EXPECT_EQ(dialogs.last(), "'4.5' is not a valid integer value");
    EXPECT_EQ(g->rowcount(), 11);
    w->TMSFMXEdit1->setText("100001");
    emit w->TMSFMXEdit1->editingFinished();
    EXPECT_EQ(dialogs.last(), "Too many bins (at most 100000)");
    EXPECT_EQ(g->rowcount(), 11);
    w->TMSFMXEdit1->setText("-2");
    emit w->TMSFMXEdit1->editingFinished();
    ASSERT_EQ(g->rowcount(), 2);
    EXPECT_EQ(g->cells(0, 1), "1");

    // Too few complete rows and a constant z are refused; the window keeps its data.
    select(4, 3, 6, 5);
    form->openmenutarget("TspatautocorrForm");
    EXPECT_EQ(dialogs.last(), "At least 4 rows must be selected");
    typecolumn(6, "z", numbers({2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}));
    select(4, 3, 6, 16);
    form->openmenutarget("TspatautocorrForm");
    EXPECT_EQ(dialogs.last(), "Zero variance in z");
    EXPECT_EQ(w->points.n, 14);
    EXPECT_EQ(g->cells(2, 1), formatg(w->bins.binsvec[1], 5));

    w->TabControl1->setCurrentIndex(1);
    w->copyButtonClick();
    EXPECT_TRUE(
        QApplication::clipboard()->text().startsWith("Lag class\tAverage dist.\tMoran I\tp<0.05 critical\n1\t"));
}

} // namespace
