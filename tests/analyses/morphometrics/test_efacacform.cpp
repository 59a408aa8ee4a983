// The window "EFA Common Allometric Component" opened through Geometry > Elliptic Fourier (2D
// outlines) on outlines typed into the grid; numbers against an R 4.2 transcription of the common
// allometric component (tests/data/morphometrics/efapeer.R: group centring, crossprod with the log
// sizes, svd of the residuals) on the coefficients and sizes of efapeer.py csv 8 16 4 0.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include "analyses/morphometrics/efacacUnit.h"
#include "app/graphpane.h"
#include "platform/resultgrid.h"
#include "tests/analyses/morphometrics/efafixture.h"

namespace {

class EfaCacFormTest : public EfaWindowTest {
protected:
    TefacacForm* open() {
        return openwindow<TefacacForm>({"Geometry", "Elliptic Fourier (2D outlines)", "EFA Common Allom. Component"});
    }
    // Opens the window on 8 outlines of 16 points with the given groups, Modes 4, and computes.
    TefacacForm* computeeight(const QStringList& groups) {
        typeoutlines(8, 16, 0, groups);
        TefacacForm* w = open();
        if (!w)
            return nullptr;
        w->modesSpin->setValue(4);
        w->recomputeButton->click();
        return w;
    }
};

TEST_F(EfaCacFormTest, ComputeMatchesTheRTranscription) {
    TefacacForm* w = computeeight({"a", "a", "a", "a", "b", "b", "b", "b"});
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible()) << dialogs.last().toStdString();
    EXPECT_EQ(w->windowTitle(), "EFA Common Allometric Component");
    EXPECT_EQ(w->helpButton, nullptr);
    EXPECT_FALSE(w->bootLabel->isEnabled());
    EXPECT_FALSE(w->biplotCheck->isEnabled());
    EXPECT_EQ(w->numcomp, 7);
    // The lists put the CAC first.
    EXPECT_EQ(w->pc1Combo->itemText(0), "CAC");
    EXPECT_EQ(w->pc1Combo->itemText(1), "RSC 1");
    EXPECT_EQ(w->shapeCombo->count(), w->pc1Combo->count());
    // R: RSC eigenvalues 0.020156095486591873 (98.00613879515906 % of RSC 1..6), 0.00033258090847054555;
    // the summary and the scree plot leave the CAC out.
    EXPECT_EQ(w->summaryGrid->rowcount(), 7);
    EXPECT_EQ(w->summaryGrid->colcount(), 5);
    EXPECT_EQ(w->summaryGrid->cells(0, 0), "RSC");
    EXPECT_EQ(w->summaryGrid->cells(1, 1), "0.0201561");
    EXPECT_EQ(w->summaryGrid->cells(2, 1), "98.006");
    EXPECT_EQ(w->summaryGrid->cells(1, 2), "0.000332581");
    EXPECT_EQ(objects(w->PaintBox3->grc.get(), otype::Dot).size(), 6u);
    EXPECT_EQ(w->PaintBox3->grc->mintick, 8);
    // Scores: CAC -0.94222758235635684 (s1), 0.76544936400524644 (s8); RSC 1 -0.082852071740182928.
    EXPECT_EQ(w->TMSFMXGrid1->cells(1, 0), "CAC");
    EXPECT_EQ(w->TMSFMXGrid1->cells(2, 0), "RSC 1");
    EXPECT_EQ(w->TMSFMXGrid1->cells(1, 1), "-0.94223");
    EXPECT_EQ(w->TMSFMXGrid1->cells(1, 8), "0.76545");
    EXPECT_EQ(w->TMSFMXGrid1->cells(2, 1), "-0.082852");
    // Loadings: a = -0.54771471721533627, -0.5438588696465263 ...; RSC 1 0.49651944494875755.
    EXPECT_EQ(w->TMSFMXGrid2->rowcount(), 17);
    EXPECT_EQ(w->TMSFMXGrid2->cells(0, 1), "cosx 1");
    EXPECT_EQ(w->TMSFMXGrid2->cells(1, 1), "-0.54771");
    EXPECT_EQ(w->TMSFMXGrid2->cells(1, 2), "-0.54386");
    EXPECT_EQ(w->TMSFMXGrid2->cells(2, 1), "0.49652");
    EXPECT_EQ(w->PaintBox1->grc->xlabeltext, "Commmon Allometric Component");
    EXPECT_EQ(w->PaintBox1->grc->ylabeltext, "Residual Shape Component 1");

    // Score 0 draws the mean outline; the CAC deforms it along a, a vector of length 1.
    w->scoreSpin->setValue(0);
    TarrayD x, y;
    efa::shapeoutline(w->res.meanshape, nullptr, 0, 4, w->ea0, w->ec0, x, y);
    auto polygon = [&] { return objects(w->PaintBox2->grc.get(), otype::Polygon).at(0); };
    EXPECT_NEAR(polygon()->pointlistx[10], x[11], 1e-12);
    w->scoreSpin->setValue(0.5);
    efa::shapeoutline(w->res.meanshape, &w->res.a, 0.5, 4, w->ea0, w->ec0, x, y);
    EXPECT_NEAR(polygon()->pointlisty[10], y[11], 1e-12);
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
}

TEST_F(EfaCacFormTest, UngroupedRowsGetScoresButAddNothingToTheDirections) {
    // Row s4 without a group. R: a[1..2] = -0.61896966999191927, -0.45825739711582786; RSC 1
    // eigenvalue 0.016473656657303413; CAC score of s4 -0.10314089454551227.
    TefacacForm* w = computeeight({"a", "a", "a", "?", "b", "b", "b", "b"});
    ASSERT_NE(w, nullptr);
    EXPECT_NEAR(w->res.a[1], -0.61896966999191927, 1e-9);
    EXPECT_NEAR(w->res.a[2], -0.45825739711582786, 1e-9);
    EXPECT_NEAR(w->res.d[1], 0.016473656657303413, 1e-12);
    EXPECT_EQ(w->TMSFMXGrid1->cells(1, 4), "-0.10314");
    // Group labels are drawn on request.
    w->grouplabelsCheck->setChecked(true);
    EXPECT_EQ(objects(w->PaintBox1->grc.get(), otype::TxtCenter).size(), 2u);
}

TEST_F(EfaCacFormTest, DegenerateSelections) {
    // Two rows: the lists hold only the CAC and the residual components have no variance.
    typeoutlines(2, 12);
    TefacacForm* w = open();
    ASSERT_NE(w, nullptr);
    w->recomputeButton->click();
    EXPECT_EQ(dialogs.last(), "Total variance is zero");
    EXPECT_EQ(w->err, 1);
    EXPECT_EQ(w->pc1Combo->count(), 1);
    EXPECT_EQ(w->pc1Combo->itemText(0), "CAC");
    EXPECT_FALSE(w->processing);
    EXPECT_FALSE(w->computing);
    EXPECT_TRUE(w->recomputeButton->isEnabled());

    // Three equal outlines: their log sizes do not vary.
    form->document().initializeGrid();
    typeoutlines(1, 12);
    for (int row : {4, 5})
        for (int j = 4; j < 4 + 24; ++j)
            form->document().setcell(j, row, QString(form->document().cell(j, 3)));
    select(4, 3, 27, 5);
    w->execute();
    dialogs.clear();
    w->recomputeButton->click();
    EXPECT_EQ(dialogs.last(), "Log sizes without variation - can not compute CAC");
    EXPECT_EQ(w->numcomp, 0);

    // One row is refused; the window keeps its data.
    form->document().initializeGrid();
    typeoutlines(1, 12);
    dialogs.clear();
    w->execute();
    EXPECT_EQ(dialogs.last(), "At least two rows required");
    EXPECT_EQ(w->M, 3);
}

TEST_F(EfaCacFormTest, BusyStateWhileComputing) {
    typeoutlines(12, 16);
    TefacacForm* w = open();
    ASSERT_NE(w, nullptr);
    bool checked = false;
    QTimer::singleShot(0, w, [&] {
        checked = true;
        EXPECT_TRUE(w->processing);
        EXPECT_TRUE(w->computing);
        EXPECT_FALSE(w->closeButton->isEnabled());
        EXPECT_FALSE(w->recomputeButton->isEnabled());
        w->close();
        EXPECT_TRUE(w->isVisible()); // refused
        w->recompute();              // does nothing while computing
    });
    w->recomputeButton->click();
    EXPECT_TRUE(checked);
    EXPECT_FALSE(w->processing);
    EXPECT_TRUE(w->closeButton->isEnabled());
    EXPECT_EQ(w->numcomp, 11);
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
}

} // namespace
