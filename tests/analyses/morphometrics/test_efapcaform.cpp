// The window "EFA PCA" opened through Geometry > Elliptic Fourier (2D outlines) on outlines typed
// into the grid; numbers against R 4.2 prcomp of the coefficient matrix of the NumPy transcription
// (tests/data/morphometrics/efapeer.py csv 8 16 4 0; efapeer.R).
#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMimeData>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include "analyses/morphometrics/efapcaUnit.h"
#include "app/graphpane.h"
#include "numlib/random.h"
#include "platform/resultgrid.h"
#include "tests/analyses/morphometrics/efafixture.h"

namespace {

const QStringList twogroups = {"a", "a", "a", "a", "b", "b", "b", "b"};

class EfaPcaFormTest : public EfaWindowTest {
protected:
    TefapcaForm* open() { return openwindow<TefapcaForm>({"Geometry", "Elliptic Fourier (2D outlines)", "EFA PCA"}); }
    // Opens the window on 8 outlines of 16 points with two groups, Modes 4.
    TefapcaForm* openeight() {
        typeoutlines(8, 16, 0, twogroups);
        TefapcaForm* w = open();
        if (w)
            w->modesSpin->setValue(4);
        return w;
    }
    // The sample variance of a score column of the table.
    static double columnvariance(TresultGrid* g, int col) {
        const int n = g->rowcount() - 1;
        double s = 0, ss = 0;
        for (int i = 1; i <= n; ++i) {
            const double v = g->cells(col, i).toDouble();
            s += v;
            ss += v * v;
        }
        return (ss - s * s / n) / (n - 1);
    }
};

TEST_F(EfaPcaFormTest, ComputeMatchesPrcomp) {
    TefapcaForm* w = openeight();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible()) << dialogs.last().toStdString();
    EXPECT_EQ(w->windowTitle(), "EFA PCA");
    EXPECT_EQ(w->helpButton, nullptr);
    EXPECT_TRUE(w->groupsCombo->isEnabled());
    // Nothing before Compute; the plot options do nothing.
    EXPECT_EQ(w->summaryGrid->rowcount(), 0);
    w->scaleCheck->setChecked(true);
    w->scaleCheck->setChecked(false);
    EXPECT_EQ(w->PaintBox1->grc, nullptr);

    w->recomputeButton->click();
    // R 4.2: eigenvalues 0.40669640494671666 (94.739454769230917 %), 0.021846745651912754.
    EXPECT_EQ(w->summaryGrid->rowcount(), 8);
    EXPECT_EQ(w->summaryGrid->colcount(), 3);
    EXPECT_EQ(w->summaryGrid->cells(1, 1), "0.406696");
    EXPECT_EQ(w->summaryGrid->cells(2, 1), "94.739");
    EXPECT_EQ(w->summaryGrid->cells(1, 2), "0.0218467");
    EXPECT_EQ(w->pc1Combo->count(), 7);
    EXPECT_EQ(w->shapeCombo->count(), 7);
    EXPECT_EQ(w->pc2Combo->currentIndex(), 1);
    // Scores (R: 0.9223365520000284 for s1 on PC 1, -0.79818263907531606 for s8) and loadings
    // (0.60869698827053864, 0.41721628701451258).
    EXPECT_EQ(w->TMSFMXGrid1->cells(0, 1), "s1");
    EXPECT_EQ(w->TMSFMXGrid1->cells(1, 0), "PC 1");
    EXPECT_EQ(w->TMSFMXGrid1->cells(1, 1), "0.92234");
    EXPECT_EQ(w->TMSFMXGrid1->cells(1, 8), "-0.79818");
    EXPECT_EQ(w->TMSFMXGrid2->rowcount(), 17);
    EXPECT_EQ(w->TMSFMXGrid2->cells(0, 1), "cosx 1");
    EXPECT_EQ(w->TMSFMXGrid2->cells(0, 16), "siny 4");
    EXPECT_EQ(w->TMSFMXGrid2->cells(1, 1), "0.6087");
    EXPECT_EQ(w->TMSFMXGrid2->cells(2, 1), "0.41722");
    EXPECT_EQ(w->PaintBox1->grc->xlabeltext, "Component 1");
    EXPECT_EQ(w->PaintBox3->grc->mintick, 9);
    // Copy on the scree plot's tab gives its picture.
    QApplication::clipboard()->clear();
    w->TabControl1->setCurrentIndex(5);
    w->copyButtonClick();
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasImage());

    // Score 0 draws the mean outline for every component.
    w->scoreSpin->setValue(0);
    TarrayD x, y;
    efa::shapeoutline(w->res.means, nullptr, 0, 4, w->ea0, w->ec0, x, y);
    for (int c : {0, 3}) {
        w->shapeCombo->setCurrentIndex(c);
        const auto polygons = objects(w->PaintBox2->grc.get(), otype::Polygon);
        ASSERT_EQ(polygons.size(), 1u);
        for (int i = 0; i < 100; i += 33)
            EXPECT_NEAR(polygons[0]->pointlistx[i], x[i + 1], 1e-12);
    }
    // "Eigenvalue scale": unit-variance scores after the next Compute.
    w->scaleCheck->setChecked(true);
    w->recomputeButton->click();
    for (int c : {1, 2, 5})
        EXPECT_NEAR(columnvariance(w->TMSFMXGrid1, c), 1, 1e-3) << c;
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
}

TEST_F(EfaPcaFormTest, GroupsAndSmallSelections) {
    TefapcaForm* w = openeight();
    ASSERT_NE(w, nullptr);
    // Between two groups: one component on both axes.
    w->groupsCombo->setCurrentIndex(2);
    w->recomputeButton->click();
    EXPECT_EQ(w->numcomp, 1);
    EXPECT_EQ(w->pc1Combo->count(), 1);
    EXPECT_EQ(w->pc2Combo->currentIndex(), 0);
    // R 4.2: svd of the centred group means, d^2 = 0.56866732721458879.
    EXPECT_EQ(w->summaryGrid->cells(1, 1), "0.568667");

    // One group disables the list; two rows give one component.
    form->document().initializeGrid();
    typeoutlines(2, 16);
    w->execute();
    EXPECT_FALSE(w->groupsCombo->isEnabled());
    w->recomputeButton->click();
    EXPECT_EQ(w->numcomp, 1);
    EXPECT_EQ(w->PaintBox1->grc->ylabeltext, "Component 1");

    // Refusals keep the window's data: Compute still works on the two rows.
    struct Case {
        int M, columns;
        QString message;
    } cases[] = {{3, 18, "At least 20 columns required (10 x,y pairs)"},
                 {3, 21, "Even number of columns required (x/y)"},
                 {1, 20, "At least two rows required"}};
    for (const Case& c : cases) {
        form->document().initializeGrid();
        typeoutlines(c.M, 10, c.columns);
        dialogs.clear();
        w->execute();
        EXPECT_EQ(dialogs.last(), c.message);
        EXPECT_EQ(w->M, 2);
    }
    dialogs.clear();
    w->recomputeButton->click();
    EXPECT_EQ(w->numcomp, 1);
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
}

TEST_F(EfaPcaFormTest, TinyEigenvaluesLeaveTheListsButStayInTheSummary) {
    // Ticked, a1 = 1 and b1 = c1 = 0 in every row: of the 16 components of 20 outlines the last
    // three have eigenvalues of rounding size (below 1e-30). The deformation list stops at 10.
    typeoutlines(20, 16);
    TefapcaForm* w = open();
    ASSERT_NE(w, nullptr);
    w->modesSpin->setValue(4);
    w->rotCheck->setChecked(true);
    w->recomputeButton->click();
    EXPECT_EQ(w->numcomp, 16);
    EXPECT_EQ(w->summaryGrid->rowcount(), 17);
    EXPECT_LT(w->res.d[14], 1e-30);
    EXPECT_GE(w->res.d[13], 1e-30);
    EXPECT_EQ(w->pc1Combo->count(), 13);
    EXPECT_EQ(w->pc2Combo->count(), 13);
    EXPECT_EQ(w->shapeCombo->count(), 10);
    EXPECT_EQ(w->TMSFMXGrid1->colcount(), 17);
}

TEST_F(EfaPcaFormTest, BootstrapColumnsBarsAndBusyState) {
    TefapcaForm* w = openeight();
    ASSERT_NE(w, nullptr);
    // A count that is not a whole number: the conversion message, nothing computed.
    w->bootEdit->setText("");
    w->recomputeButton->click();
    EXPECT_EQ(dialogs.last(), "'' is not a valid integer value");
    EXPECT_EQ(w->numcomp, 0);
    dialogs.clear();

    w->bootEdit->setText("2500");
    bool checked = false;
    QTimer::singleShot(0, w, [&] {
        checked = true;
        EXPECT_TRUE(w->processing);
        EXPECT_FALSE(w->closeButton->isEnabled());
        EXPECT_FALSE(w->recomputeButton->isEnabled());
        EXPECT_TRUE(w->AniIndicator1->isVisible());
        w->close();
        EXPECT_TRUE(w->isVisible()); // refused
    });
    setplatformseed(3);
    w->recomputeButton->click();
    EXPECT_TRUE(checked);
    EXPECT_FALSE(w->processing);
    EXPECT_TRUE(w->closeButton->isEnabled());
    EXPECT_FALSE(w->AniIndicator1->isVisible());
    EXPECT_EQ(w->summaryGrid->colcount(), 5);
    EXPECT_EQ(w->summaryGrid->cells(3, 0), "Eig 2.5%");
    EXPECT_EQ(w->summaryGrid->cells(4, 0), "Eig 97.5%");
    EXPECT_LT(w->summaryGrid->cells(3, 1).toDouble(), 94.739);
    EXPECT_GT(w->summaryGrid->cells(4, 1).toDouble(), 94.739);
    EXPECT_EQ(objects(w->PaintBox3->grc.get(), otype::Vertbarline).size(), 7u);

    // Within groups: refused, the count goes back to 0, the table keeps 5 columns, no bars.
    w->groupsCombo->setCurrentIndex(1);
    w->recomputeButton->click();
    EXPECT_EQ(dialogs.last(), "Bootstrapping not yet supported for within- or between-group PCA");
    EXPECT_EQ(w->bootEdit->text(), "0");
    EXPECT_EQ(w->summaryGrid->colcount(), 5);
    EXPECT_EQ(w->summaryGrid->cells(3, 1), "");
    EXPECT_TRUE(objects(w->PaintBox3->grc.get(), otype::Vertbarline).empty());
    // N 0: three columns.
    w->recomputeButton->click();
    EXPECT_EQ(w->summaryGrid->colcount(), 3);
}

TEST_F(EfaPcaFormTest, ComputeTakesOverItsResultsWhenComplete) {
    TefapcaForm* w = openeight();
    ASSERT_NE(w, nullptr);
    w->recomputeButton->click();
    ASSERT_EQ(w->kmax, 4);
    // While the next Compute (10 harmonics, bootstrap) lets events run, the plot options redraw
    // the last complete result.
    w->modesSpin->setValue(10);
    w->bootEdit->setText("1500");
    bool checked = false;
    QTimer::singleShot(0, w, [&] {
        checked = true;
        EXPECT_TRUE(w->processing);
        EXPECT_EQ(w->kmax, 4);
        w->labelsCheck->setChecked(true);
        const auto labels = objects(w->PaintBox1->grc.get(), otype::Txt);
        ASSERT_EQ(labels.size(), 8u);
        EXPECT_TRUE(labels[0]->visible);
        w->scoreSpin->setValue(1);
        EXPECT_EQ(objects(w->PaintBox2->grc.get(), otype::Polygon).size(), 1u);
        EXPECT_EQ(w->TMSFMXGrid2->rowcount(), 17);
    });
    w->recomputeButton->click();
    EXPECT_TRUE(checked);
    EXPECT_EQ(w->kmax, 10);
    EXPECT_EQ(w->TMSFMXGrid2->rowcount(), 41);

    // Two equal outlines: "Total variance is zero" at the first Compute; nothing is shown and the
    // plot options do nothing.
    form->document().initializeGrid();
    typeoutlines(1, 16);
    for (int j = 4; j < 4 + 32; ++j)
        form->document().setcell(j, 4, QString(form->document().cell(j, 3)));
    select(4, 3, 35, 4);
    TefapcaForm* fresh = new TefapcaForm(form);
    fresh->execute();
    dialogs.clear();
    fresh->recomputeButton->click();
    EXPECT_EQ(dialogs.last(), "Total variance is zero");
    EXPECT_EQ(fresh->err, 1);
    EXPECT_FALSE(fresh->processing);
    EXPECT_TRUE(fresh->closeButton->isEnabled());
    fresh->labelsCheck->setChecked(true);
    fresh->scoreSpin->setValue(2);
    fresh->brstickCheck->setChecked(true);
    EXPECT_EQ(fresh->PaintBox1->grc, nullptr);
    EXPECT_EQ(fresh->summaryGrid->rowcount(), 0);
}

} // namespace
