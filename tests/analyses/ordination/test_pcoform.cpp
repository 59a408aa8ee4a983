// The window "Principal coordinates analysis" on data typed into the grid; eigenvalues and
// coordinates against R 4.2 cmdscale(d^(c/2), k, eig = TRUE) with dist or vegan::vegdist.
#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "analyses/ordination/pco.h"
#include "analyses/ordination/pcoUnit.h"
#include "app/graphpane.h"
#include "numlib/messages.h"
#include "tests/analyses/ordination/ordinationwindowtest.h"

namespace {

const std::vector<std::vector<double>> tenbythree = {{2.1, 3.4, 1.0}, {4.5, 1.2, 0.3}, {3.3, 3.9, 2.2}, {0.5, 2.8, 4.1},
                                                     {5.0, 0.7, 1.9}, {1.8, 4.4, 3.0}, {2.9, 2.0, 0.8}, {4.2, 3.1, 2.6},
                                                     {3.7, 1.5, 4.4}, {0.9, 0.4, 2.5}};

class PcoFormTest : public OrdinationWindowTest {
protected:
    TpcoForm* openpco() { return open<TpcoForm>(QStringLiteral("Principal coordinates (PCoA)")); }
    static void expectidle(TpcoForm* w) {
        EXPECT_FALSE(w->processing);
        EXPECT_TRUE(w->closeButton->isEnabled());
        EXPECT_TRUE(w->recomputeButton->isEnabled());
        EXPECT_FALSE(w->AniIndicator1->isVisible());
    }
};

TEST_F(PcoFormTest, EuclideanExponentsMatchCmdscale) {
    typerows(tenbythree);
    TpcoForm* w = openpco();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
    expectidle(w);
    EXPECT_EQ(w->corrCombo->count(), 25);
    EXPECT_EQ(w->corrCombo->itemText(24), "User-supplied distance");
    EXPECT_EQ(w->exponentCombo->currentText(), "c=2");
    // R: cmdscale(dist(X), k = 3, eig = TRUE): three axes, as min(10, 3).
    EXPECT_EQ(w->summaryGrid->rowcount(), 4);
    EXPECT_EQ(gridrow(w->summaryGrid, 0), QStringList({"Axis", "Eigenvalue", "Percent"}));
    EXPECT_EQ(gridrow(w->summaryGrid, 1), QStringList({"1", "28.019", "51.308"}));
    EXPECT_EQ(gridrow(w->summaryGrid, 3), QStringList({"3", "11.658", "21.349"}));
    EXPECT_EQ(w->pc1Combo->count(), 3);
    EXPECT_EQ(w->pc2Combo->currentText(), "Coord 2");
    EXPECT_EQ(w->PaintBox1->grc->xlabeltext, "Coordinate 1");
    EXPECT_EQ(w->TMSFMXGrid1->colcount(), 4);
    EXPECT_EQ(gridrow(w->TMSFMXGrid1, 0), QStringList({"", "Coord 1", "Coord 2", "Coord 3"}));
    // With "Eigenvalue scale" the coordinates of R's $points, up to the sign of each axis.
    w->scaleCheck->setChecked(true);
    const double points[2][3] = {{-0.4070543, -1.3191867, -1.2166155}, {2.6905661, -0.1972629, -0.7307813}};
    for (int a = 1; a <= 3; ++a) {
        const double sign = w->TMSFMXGrid1->cells(a, 1).toDouble() * points[0][a - 1] < 0 ? -1 : 1;
        for (int i = 1; i <= 2; ++i)
            EXPECT_NEAR(sign * w->TMSFMXGrid1->cells(a, i).toDouble(), points[i - 1][a - 1], 5e-4);
    }
    // The plot scales the same way.
    const grcontext* grc = w->PaintBox1->grc;
    ASSERT_NE(grc, nullptr);
    EXPECT_NEAR(std::abs(w->res.v[2][1]) * std::sqrt(w->res.d[1]), 2.6905661, 1e-6);

    // c = 1: A = -0.5 d, R: cmdscale(sqrt(d)); the options take effect at Recompute.
    w->exponentCombo->setCurrentIndex(0);
    EXPECT_EQ(w->summaryGrid->cells(1, 1), "28.019");
    w->recomputeButton->click();
    EXPECT_EQ(gridrow(w->summaryGrid, 1), QStringList({"1", "4.6116", "30.773"}));
    EXPECT_EQ(gridrow(w->summaryGrid, 2), QStringList({"2", "3.1726", "21.17"}));
    // c = 4, R: cmdscale(d^2).
    w->exponentCombo->setCurrentIndex(2);
    w->recomputeButton->click();
    EXPECT_EQ(w->summaryGrid->cells(1, 1), "844.18");
    expectidle(w);

    QApplication::clipboard()->clear();
    showtab(w, "Summary");
    w->copyButtonClick();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("Axis\tEigenvalue\tPercent\n1\t844.18\t"));
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
}

TEST_F(PcoFormTest, NegativeEigenvaluesAreListedButNeverAxes) {
    // R: cmdscale(vegdist(Y, "bray"), eig = TRUE) on 6 rows of 6 columns (two of them empty).
    typerows({{5, 0, 3, 2, 0, 0},
              {1, 4, 0, 6, 0, 0},
              {0, 2, 8, 1, 0, 0},
              {7, 1, 1, 0, 0, 0},
              {2, 2, 2, 2, 0, 0},
              {3, 0, 5, 4, 0, 0}});
    TpcoForm* w = openpco();
    ASSERT_NE(w, nullptr);
    w->corrCombo->setCurrentIndex(4);
    w->recomputeButton->click();
    EXPECT_EQ(w->summaryGrid->rowcount(), 7);
    EXPECT_EQ(gridrow(w->summaryGrid, 1), QStringList({"1", "0.39895", "46.905"}));
    EXPECT_EQ(gridrow(w->summaryGrid, 4), QStringList({"4", "0.044399", "5.22"}));
    EXPECT_EQ(gridrow(w->summaryGrid, 6), QStringList({"6", "-0.021612", "-2.5409"}));
    // The axes stop at the first eigenvalue below 1e-30: never at the negative sixth one (the
    // fifth is 0 but for rounding, and counts when it comes out positive).
    EXPECT_GE(w->pc1Combo->count(), 4);
    EXPECT_LE(w->pc1Combo->count(), 5);
    EXPECT_EQ(w->TMSFMXGrid1->colcount(), w->pc1Combo->count() + 1);
    EXPECT_NEAR(std::abs(w->TMSFMXGrid1->cells(4, 5).toDouble() * std::sqrt(0.0443993)), 0.16032807, 1e-4);
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
}

TEST_F(PcoFormTest, OneAxisAndTinyEigenvalues) {
    // Two rows: one positive eigenvalue, the other exactly 0; both lists hold coordinate 1 alone.
    typerows({{0, 0}, {3, 4}});
    TpcoForm* w = openpco();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->pc1Combo->count(), 1);
    EXPECT_EQ(w->pc2Combo->currentIndex(), 0);
    EXPECT_EQ(w->PaintBox1->grc->ylabeltext, "Coordinate 1");
    EXPECT_EQ(w->TMSFMXGrid1->colcount(), 2);

    // An eigenvalue between 1e-30 and 1e-6: 0 in the scaled Scores table, the plot still scaled.
    pco::Tpcoresult r;
    r.M = 2;
    r.d = {0, 4, 1e-8};
    r.v = {{0, 0, 0}, {0, 0.6, 0.8}, {0, -0.8, 0.6}};
    EXPECT_EQ(pco::score(r, 1, 2, true), 0.0);
    EXPECT_DOUBLE_EQ(pco::score(r, 1, 1, true), 1.2);
    EXPECT_DOUBLE_EQ(pco::coordinates(r, 2, true)[1], 1e-4 * 0.8);
    EXPECT_DOUBLE_EQ(pco::score(r, 2, 2, false), 0.6);
}

TEST_F(PcoFormTest, FailuresKeepTheResultsAndRestoreTheControls) {
    typerows(tenbythree);
    TpcoForm* w = openpco();
    ASSERT_NE(w, nullptr);
    const QStringList before = gridrow(w->summaryGrid, 1);
    // Identical rows: the degenerate matrix, the previous tables stay, the options do nothing.
    typerows({{1, 2, 3}, {1, 2, 3}, {1, 2, 3}});
    w->execute();
    EXPECT_EQ(dialogs.texts, std::vector<QString>{"Degenerate input matrix for eigenanalysis - aborting"});
    EXPECT_EQ(gridrow(w->summaryGrid, 1), before);
    expectidle(w);
    const size_t objects = w->PaintBox1->grc->grobjects.size();
    w->labelsCheck->setChecked(true);
    EXPECT_EQ(w->PaintBox1->grc->grobjects.size(), objects);

    // A pair of rows without common values: the routine's message.
    dialogs.clear();
    typerows({{1, 2}, {3, 4}, {5, 6}});
    form->document().setcell(4, 3, "?");
    form->document().setcell(5, 4, "?");
    form->document().setcell(4, 4, "?");
    w->execute();
    EXPECT_EQ(dialogs.texts, std::vector<QString>{"Matrix contains pairs of rows with no common known values"});
    expectidle(w);

    // A user-supplied distance with fewer columns than rows: refused after the routine's message.
    dialogs.clear();
    typerows({{0, 1}, {1, 0}, {2, 2}});
    w->execute();
    const QStringList euclidean = gridrow(w->summaryGrid, 1);
    w->corrCombo->setCurrentIndex(24);
    dialogs.clear();
    w->recomputeButton->click();
    EXPECT_EQ(dialogs.texts.size(), 1u);
    EXPECT_EQ(gridrow(w->summaryGrid, 1), euclidean);
    expectidle(w);

    // Too small a selection: the message; Recompute does nothing afterwards.
    dialogs.clear();
    typerows({{1, 2, 3}});
    w->execute();
    EXPECT_EQ(dialogs.texts, std::vector<QString>{"At least 2 rows and 2 columns required"});
    EXPECT_EQ(w->arr, nullptr);
    dialogs.clear();
    w->recompute();
    EXPECT_TRUE(dialogs.texts.empty());
    EXPECT_EQ(gridrow(w->summaryGrid, 1), euclidean);
}

TEST_F(PcoFormTest, BusyWhileJacobiLetsEventsRun) {
    installnumlibkeepalive();
    typerows(tenbythree);
    TpcoForm* w = openpco();
    ASSERT_NE(w, nullptr);
    int events = 0;
    bool checked = false;
    const TnlKeepaliveHandler previous = setnlkeepalivehandler([&] {
        ++events;
        if (checked)
            return;
        checked = true;
        EXPECT_TRUE(w->processing);
        EXPECT_FALSE(w->closeButton->isEnabled());
        EXPECT_FALSE(w->recomputeButton->isEnabled());
        EXPECT_TRUE(w->AniIndicator1->isVisible());
        w->close();
        EXPECT_TRUE(w->isVisible()); // refused
        typerows({{1, 2}, {3, 4}});
        w->execute(); // ignored while busy
        EXPECT_EQ(w->M, 10);
        w->labelsCheck->setChecked(true); // redraws the previous result
    });
    w->recomputeButton->click();
    setnlkeepalivehandler(previous);
    EXPECT_TRUE(checked);
    EXPECT_GE(events, 2); // once per sweep
    expectidle(w);
    EXPECT_EQ(w->summaryGrid->cells(1, 1), "28.019");
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
}

TEST_F(PcoFormTest, RoundingAxesScoreZero) {
    // Four rows in five columns: three axes. R 4.2 cmdscale(dist(X), k = 3, eig = TRUE)$eig:
    // 17.53051487 12.10111066 2.730874468 -1.1e-15 (vegan wcmdscale and ape pcoa list three axes).
    // The fourth is rounding: listed here, with a share of 0 and coordinates 0.
    typerows(
        {{2.1, 3.4, 1.0, 0.5, 2.2}, {4.5, 1.2, 0.3, 3.3, 1.0}, {3.3, 3.9, 2.2, 1.1, 4.0}, {0.5, 2.8, 4.1, 2.0, 0.7}});
    TpcoForm* w = openpco();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->summaryGrid->rowcount(), 5);
    const double eig[] = {17.53051487, 12.10111066, 2.730874468};
    const double total = eig[0] + eig[1] + eig[2];
    for (int k = 1; k <= 3; ++k) {
        EXPECT_NEAR(w->summaryGrid->cells(1, k).toDouble(), eig[k - 1], 1e-4 * eig[k - 1]) << k;
        EXPECT_NEAR(w->summaryGrid->cells(2, k).toDouble(), 100 * eig[k - 1] / total, 1e-3) << k;
    }
    EXPECT_LT(std::abs(w->summaryGrid->cells(1, 4).toDouble()), 1e-12);
    EXPECT_EQ(w->summaryGrid->cells(2, 4), "0");
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(w->res.v[i][4], 0.0) << i;
        EXPECT_NE(w->res.v[i][3], 0.0) << i;
    }
    for (int scale = 0; scale <= 1; ++scale) {
        w->scaleCheck->setChecked(scale == 1);
        for (int a = 4; a < w->TMSFMXGrid1->colcount(); ++a)
            for (int i = 1; i <= 4; ++i)
                EXPECT_EQ(w->TMSFMXGrid1->cells(a, i), "0") << a << " " << i;
    }

    // Rows equal but for the last bit: every eigenvalue is below 1e-30, rounding of distances of
    // 4e-16. No axis is listed and every share and coordinate is 0.
    typerows({{1, 2}, {1, 2}, {1, 2.0000000000000004}});
    w->execute();
    ASSERT_TRUE(w->computed);
    EXPECT_GT(w->res.total, 0);
    EXPECT_EQ(w->pc1Combo->count(), 0);
    for (int k = 1; k <= 2; ++k) {
        EXPECT_EQ(w->summaryGrid->cells(2, k), "0") << k;
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(w->res.v[i][k], 0.0) << k << " " << i;
    }
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
}

TEST(PcoCompute, GowerCentringAndExponent) {
    // transform leaves every row and column summing to 0.
    TarrayDD a = {{0, 0, 0, 0}, {0, 1, 2, 3}, {0, 4, 5, 7}, {0, 2, 9, 1}};
    pco::transform(a, 3);
    for (int i = 1; i <= 3; ++i) {
        double r = 0, c = 0;
        for (int j = 1; j <= 3; ++j) {
            r += a[i][j];
            c += a[j][i];
        }
        EXPECT_NEAR(r, 0, 1e-12);
        EXPECT_NEAR(c, 0, 1e-12);
    }
    EXPECT_EQ(pco::exponentatposition(0), 1);
    EXPECT_EQ(pco::exponentatposition(3), 6);
    // c = 1 with a negative entry keeps its sign: d = -1 gives A = 0.5 before centring, so the
    // result differs from that of |d|.
    TarrayDD neg = {{0, 0, 0}, {0, 0, -1}, {0, -1, 0}}, pos = {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}};
    pco::Tpcoresult rn, rp;
    ASSERT_TRUE(pco::pcoa(neg, 2, 1, false, rn));
    ASSERT_TRUE(pco::pcoa(pos, 2, 1, false, rp));
    EXPECT_DOUBLE_EQ(rp.d[1], 0.5);
    EXPECT_DOUBLE_EQ(rn.d[1], 0.0);
    EXPECT_DOUBLE_EQ(rn.d[2], -0.5);
}

} // namespace
