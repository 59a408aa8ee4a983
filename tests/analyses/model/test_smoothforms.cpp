#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "analyses/model/changepointUnit.h"
#include "analyses/model/deboorUnit.h"
#include "analyses/model/loessUnit.h"
#include "analyses/model/regressionforms.h"
#include "app/graphpane.h"
#include "graphics/graphscale.h"
#include "numlib/random.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"
#include "tests/support/menuopening.h"
#include "tests/support/windowfixture.h"

namespace {

class SmoothFormsTest : public UnivariateWindowTest {
protected:
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        registerregressionforms();
        form->updatemenus();
    }
    void selectcolumns(std::vector<int> cols, int rows) {
        form->document().selection = Tselection{
            cols.front(), 3, cols.back(), 2 + rows, TselectionMode::Columns, std::set<int>(cols.begin(), cols.end())};
    }
    static QStringList gridrow(const TresultGrid* g, int row) {
        QStringList s;
        for (int c = 0; c < g->colcount(); ++c)
            s << g->cells(c, row);
        return s;
    }
    static QStringList model(const QString& item) { return {"Model", item}; }
    // The ten points of the spline peers.
    void typesplinedata() {
        typecolumn(4, "x", numbers({0.5, 1.3, 2.1, 3.0, 4.2, 5.1, 6.3, 7.0, 8.4, 9.2}));
        typecolumn(5, "y", numbers({1.2, 1.9, 2.4, 3.9, 3.1, 4.8, 5.6, 5.1, 7.3, 6.8}));
        typecolumn(6, "se", numbers({0.3, 0.4, 0.35, 0.5, 0.3, 0.45, 0.4, 0.3, 0.5, 0.35}));
        typecolumn(7, "at", numbers({0.0, 2.5, 6.0}));
    }
};

TEST_F(SmoothFormsTest, SmoothingSplineThroughTheMenu) {
    typesplinedata();
    selectcolumns({4, 5, 6}, 10);
    auto* w = openthroughmenu<TdeboorForm>(form, model("Smoothing spline"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_TRUE(w->errorbarCheck->isEnabled());
    // SF = 1: the penalised spline at residual sum 10.02 (NumPy Reinsch form, see test_deboor);
    // chi^2, prob (R 4.2 pchisq(chi2, 1, lower.tail = FALSE)) and s(y)@p=.5 of the first rows.
    const TresultGrid* g = w->TMSFMXGrid1;
    EXPECT_EQ(g->rowcount(), 11);
    EXPECT_EQ(gridrow(g, 0), (QStringList{"", "x", "y", "ys", "s(y)", "y-ys", "chi^2", "prob", "s(y)@p=.5"}));
    EXPECT_EQ(gridrow(g, 1),
              (QStringList{"1", "0.5", "1.2", "1.2077", "0.3", "-0.0077484", "0.00066708", "0.97939", "0.011496"}));
    EXPECT_EQ(gridrow(g, 2),
              (QStringList{"2", "1.3", "1.9", "1.8837", "0.4", "0.016312", "0.001663", "0.96747", "0.024202"}));
    // Three columns: no interpolations.
    EXPECT_EQ(w->TMSFMXGrid2->rowcount(), 1);

    // SF = 0 interpolates; with a fourth column the spline is listed at its abscissae (SciPy 1.10
    // CubicSpline(bc_type='natural'), outside the data on the end cubic).
    selectcolumns({4, 5, 6, 7}, 10);
    w->execute();
    w->smoothEdit->setText("0");
    w->computeButtonClick();
    EXPECT_EQ(w->TMSFMXGrid1->cells(3, 4), "3.9");
    const TresultGrid* h = w->TMSFMXGrid2;
    EXPECT_EQ(h->rowcount(), 4);
    EXPECT_EQ(gridrow(h, 0), (QStringList{"x", "ys", "Difference"}));
    EXPECT_EQ(h->cells(1, 1), "0.70591719294617");
    EXPECT_EQ(h->cells(1, 2), "3.15335669447235");
    EXPECT_EQ(h->cells(1, 3), "5.71952988490491");
    EXPECT_EQ(h->cells(2, 3), ""); // the last row has no difference
    // "Optimize smoothing" writes the chosen factor; a non-number keeps the factor.
    w->crossvalButtonClick();
    EXPECT_EQ(w->smoothEdit->text(), "1.3");
    w->smoothEdit->setText("x");
    w->computeButtonClick();
    EXPECT_EQ(w->agterbergSF, 1.3);
    // Plot options redraw: error bars with a standard-error column, flipped titles.
    w->errorbarCheck->setChecked(true);
    w->flipCheck->setChecked(true);
    ASSERT_TRUE(w->PaintBox1->grc);
    EXPECT_EQ(w->PaintBox1->grc->xlabeltext, "y");
}

TEST_F(SmoothFormsTest, SmoothingSplineSelectionsAndTies) {
    typecolumn(4, "x", numbers({1, 2, 2, 3, 4, 5}));
    typecolumn(5, "y", numbers({1, 3, 2, 4, 3, 5}));
    typecolumn(6, "se", numbers({1, 1, 0, 1, 1, 1}));
    typecolumn(7, "c", numbers({1, 1, 1, 1, 1}));
    typecolumn(8, "d", numbers({1, 1, 1, 1, 1, 1}));
    selectcolumns({4, 5}, 6);
    auto* w = openthroughmenu<TdeboorForm>(form, model("Smoothing spline"));
    ASSERT_NE(w, nullptr);
    // Two columns: one standard error for all, no error bars, ties merged but every row listed.
    EXPECT_FALSE(w->errorbarCheck->isEnabled());
    EXPECT_EQ(w->data.npointsred, 5);
    EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 7);
    EXPECT_EQ(w->TMSFMXGrid1->cells(3, 2), w->TMSFMXGrid1->cells(3, 3));
    // Unperturbed ties leave no acceptable replicate.
    dialogs.clear();
    setplatformseed(3);
    w->bootstrapButtonClick();
    EXPECT_EQ(dialogs.last(), "Bootstrapping failed");
    EXPECT_FALSE(w->haveboot);
    EXPECT_FALSE(w->processing);
    EXPECT_TRUE(w->closeButton->isEnabled());

    struct Refusal {
        std::vector<int> cols;
        int rows;
        QString message;
    };
    const Refusal refusals[] = {
        {{4}, 6, "At least two columns must be selected"},
        {{4, 7}, 6, "Unequal numbers of points"},
        {{4, 5, 6, 7, 8}, 6, "Need additional column with x upper boundaries"},
        {{4, 5, 6}, 6, "Standard errors must be positive"},
        {{4, 5}, 1, "At least two distinct x values required"},
    };
    for (const Refusal& r : refusals) {
        dialogs.clear();
        selectcolumns(r.cols, r.rows);
        w->execute();
        EXPECT_EQ(dialogs.last(), r.message);
    }
}

TEST_F(SmoothFormsTest, SmoothingSplineKeepsTheCurveWhenAFitFails) {
    // Badly scaled points: SF = 1 fits, SF = 0.5 leaves the secant iteration without an answer.
    typecolumn(4, "x", numbers({7.0137777870903382e-08, 3456.2570880530457, 3456.2571136450979, 3592.5062703447716}));
    typecolumn(5, "y",
               numbers({-4.7917963867623989e-05, -2.7004413651099106e-05, -3.3836495256544602e-05, 29.2656920841894}));
    typecolumn(6, "se",
               numbers({2.0095726398277707e-06, 4.6484753832932462e-05, 65.459439660941371, 7.6562979770533808}));
    selectcolumns({4, 5, 6}, 4);
    auto* w = openthroughmenu<TdeboorForm>(form, model("Smoothing spline"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(dialogs.texts.empty());
    const QStringList before = gridrow(w->TMSFMXGrid1, 4);
    w->smoothEdit->setText("0.5");
    w->computeButtonClick();
    EXPECT_EQ(dialogs.last(), "Smoothing did not converge");
    EXPECT_EQ(gridrow(w->TMSFMXGrid1, 4), before);
    EXPECT_EQ(w->fit.n, 4);
}

TEST_F(SmoothFormsTest, LoessThroughTheMenu) {
    typecolumn(4, "x", numbers({0.3, 1.1, 1.9,  2.2,  3.5,  4.1,  4.8,  5.6,  6.0,  7.3, 7.9,
                                8.5, 9.2, 10.4, 11.0, 11.7, 12.9, 13.3, 14.8, 15.5, 16}));
    typecolumn(5, "y", numbers({2.1, 2.9, 2.4, 3.8, 4.4,  3.9,  5.7,  5.1,  6.8,  6.2, 8.9,
                                7.4, 7.9, 9.6, 8.8, 11.5, 10.1, 10.9, 12.7, 11.8, 0}));
    form->document().setcell(5, 23, "?");
    // Rows in reverse order of x: the table lists them sorted, with their row names.
    for (int i = 0; i < 10; ++i) {
        const QString a = form->document().cell(4, 3 + i), b = form->document().cell(4, 22 - i);
        form->document().setcell(4, 3 + i, b);
        form->document().setcell(4, 22 - i, a);
        const QString c = form->document().cell(5, 3 + i), d = form->document().cell(5, 22 - i);
        form->document().setcell(5, 3 + i, d);
        form->document().setcell(5, 22 - i, c);
    }
    selectcolumns({4, 5}, 21);
    auto* w = openthroughmenu<TloessForm>(form, model("LOESS smoothing"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->smoothEdit->text(), "0.2");
    w->smoothEdit->setText("0.33");
    w->compute();
    // R 4.2 lowess(x, y, f = 0.33, iter = 2, delta = 0) on the 20 complete rows.
    const TresultGrid* g = w->TMSFMXGrid1;
    EXPECT_EQ(g->rowcount(), 22);
    EXPECT_EQ(gridrow(g, 0), (QStringList{"", "x", "y", "LOESS", "Residual"}));
    EXPECT_EQ(gridrow(g, 1), (QStringList{"20", "0.3", "2.1", "2.14787241993966", "-0.0478724199396612"}));
    EXPECT_EQ(g->cells(3, 20), "12.3193970433896");
    EXPECT_EQ(gridrow(g, 21), (QStringList{"", "", "", "", ""}));
    // The horizontal axis ends at the largest x, 15.5: the data point there is drawn whole, its
    // black dot showing right of the frame too.
    const grcontext* graph = w->PaintBox1->grc;
    ASSERT_EQ(graph->xscaleend, 15.5);
    double px = 15.5, py = 11.8;
    topixel(graph, px, py);
    const QImage& picture = w->PaintBox1->bitmap;
    EXPECT_LT(qRed(picture.pixel(static_cast<int>(std::lround(px)) + 2, static_cast<int>(std::lround(py)))), 100);
    EXPECT_EQ(picture.pixel(static_cast<int>(std::lround(px)) + 2, static_cast<int>(std::lround(py)) - 8), 0xFFFFFFFFu);
    // The bootstrap band: two more columns, limits around the curve.
    setseed(-9);
    resetgasdev(0);
    w->bootCheck->setChecked(true);
    EXPECT_EQ(g->colcount(), 7);
    EXPECT_EQ(g->cells(5, 0), "2.5 percentile");
    EXPECT_LT(g->cells(5, 10).toDouble(), g->cells(6, 10).toDouble());
    EXPECT_TRUE(w->smoothEdit->isEnabled());
    EXPECT_FALSE(w->processing);

    dialogs.clear();
    selectcolumns({4}, 21);
    w->execute();
    EXPECT_EQ(dialogs.last(), "Two columns must be selected");
    typecolumn(6, "a", {"?", "1", "?"});
    typecolumn(7, "b", {"2", "?", "?"});
    selectcolumns({6, 7}, 3);
    w->execute();
    EXPECT_EQ(dialogs.last(), "No rows with both values present");
}

TEST_F(SmoothFormsTest, ChangePointThroughTheMenu) {
    QStringList a, b, c;
    for (int i = 1; i <= 40; ++i) {
        a << QString::number((i <= 25 ? 1.0 : 4.0) + 0.1 * ((i * 7) % 5));
        b << (i == 3 ? QString("?") : QString::number(2.5));
    }
    typecolumn(4, "a", a);
    typecolumn(5, "b", b);
    typecolumn(6, "c", QStringList(40, "?"));
    selectcolumns({4, 5}, 40);
    auto* w = openthroughmenu<TchangepointForm>(form, model("Change-point"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_FALSE(w->computed);
    EXPECT_EQ(w->nLabel->text(), "-");
    EXPECT_EQ(w->varComboBox->count(), 2);
    // Counts: below 50000 refused, not a number refused with the conversion message; neither
    // leaves the window busy.
    w->NsimEdit->setText("49999");
    w->compute();
    EXPECT_EQ(dialogs.last(), "Number of simulations must be at least 50000");
    w->NsimEdit->setText("50000");
    w->chpmaxEdit->setText("1.5");
    w->compute();
    EXPECT_EQ(dialogs.last(), "'1.5' is not a valid integer value");
    EXPECT_FALSE(w->processing);
    EXPECT_TRUE(w->computeButton->isEnabled());
    EXPECT_FALSE(w->computed);
    // A run: the step after row 25, the constant column's model is its value.
    w->chpmaxEdit->setText("100");
    setseed(-1);
    resetgasdev(0);
    setplatformseed(5);
    w->compute();
    ASSERT_TRUE(w->computed);
    EXPECT_EQ(w->result.kmax, 39);
    EXPECT_EQ(w->result.nupdated, 30000);
    EXPECT_EQ(w->nLabel->text(), formatg(w->result.avchp, 3));
    int best = 1;
    for (int r = 1; r <= 40; ++r)
        if (w->result.histogram[r] > w->result.histogram[best])
            best = r;
    EXPECT_EQ(best, 25);
    const TresultGrid* g = w->TMSFMXGrid1;
    EXPECT_EQ(g->rowcount(), 41);
    EXPECT_EQ(gridrow(g, 0), (QStringList{"", "a", "b"}));
    EXPECT_EQ(g->cells(2, 3), "2.5");
    // The history ignores "Flip axes"; the other plots exchange their titles.
    w->flipCheck->setChecked(true);
    EXPECT_EQ(w->PaintBox1->grc->xlabeltext, "Change points (%)");
    w->historyRadio->setChecked(true);
    EXPECT_EQ(w->PaintBox1->grc->xlabeltext, "Iteration");
    w->modelRadio->setChecked(true);
    w->varComboBox->setCurrentIndex(1);
    EXPECT_EQ(w->PaintBox1->grc->xlabeltext, "b");
    // A new selection invalidates the results; an empty column is refused.
    selectcolumns({4, 5, 6}, 40);
    w->execute();
    EXPECT_FALSE(w->computed);
    EXPECT_EQ(dialogs.last(), "No valid data in column c");
}

} // namespace
