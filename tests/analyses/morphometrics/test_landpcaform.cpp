// The window "Landmarks PCA" opened through Geometry > Landmarks (2D) on the pentagon landmark set
// typed into the grid; numbers against R 4.2 prcomp.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include "analyses/morphometrics/landpcaUnit.h"
#include "analyses/morphometrics/morphometricsforms.h"
#include "app/graphpane.h"
#include "graphics/graphmodel.h"
#include "numlib/random.h"
#include "platform/dialogs.h"
#include "platform/resultgrid.h"
#include "tests/analyses/morphometrics/landmarkdata.h"
#include "tests/support/windowfixture.h"

namespace {

class LandPcaFormTest : public UnivariateWindowTest {
protected:
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        installnumlibmessages();
        registermorphometricsforms();
        form->updatemenus();
    }
    // The pentagon set (M specimens, the first `columns` of its 10 columns) from column 4, row 3,
    // selected; groups, when given, in the column after it.
    void typelandmarks(int M = 10, int columns = 10, const QStringList& groups = {}) {
        const auto rows = pentagonrows(M);
        for (int j = 0; j < columns; ++j) {
            QStringList cells;
            for (int i = 0; i < M; ++i)
                cells << QString::number(rows[i][j], 'g', 17);
            typecolumn(4 + j, QStringLiteral("%1%2").arg(j % 2 ? 'y' : 'x').arg(j / 2 + 1), cells);
        }
        if (!groups.isEmpty())
            typecolumn(4 + columns, "Group", groups, "Group");
        select(4, 3, 3 + columns + (groups.isEmpty() ? 0 : 1), 2 + M);
    }
    TlandpcaForm* open() { return openwindow<TlandpcaForm>({"Geometry", "Landmarks (2D)", "PCA (relative warps)"}); }
    static int count(grcontext* grc, otype kind) {
        int n = 0;
        for (const auto& o : grc->grobjects)
            n += o->otyp == kind;
        return n;
    }
    // The grid cells (the blue Polygons) of the deformation graph.
    static std::vector<const grobject*> cells(grcontext* grc) {
        std::vector<const grobject*> c;
        for (const auto& o : grc->grobjects)
            if (o->otyp == otype::Polygon && o->Color == 0xFF0000FF)
                c.push_back(o.get());
        return c;
    }
};

TEST_F(LandPcaFormTest, TablesComboListsAndCopyMatchPrcomp) {
    typelandmarks();
    TlandpcaForm* w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible()) << dialogs.last().toStdString();
    EXPECT_EQ(w->windowTitle(), "Landmarks PCA");
    auto* tabs = w->TabControl1;
    QStringList captions;
    for (int i = 0; i < tabs->count(); ++i)
        captions << tabs->tabText(i);
    EXPECT_EQ(captions, (QStringList{"Summary", "Scatter plot", "Scores", "Deformations", "Loadings", "Scree plot"}));
    // R 4.2 prcomp: eigenvalue 1 0.029560131542003962 (6 digits), 45.346 % of the first nine.
    EXPECT_EQ(w->summaryGrid->rowcount(), 10); // nine components: the tables go on
    EXPECT_EQ(w->summaryGrid->colcount(), 3);
    EXPECT_EQ(w->summaryGrid->cells(1, 0), "Eigenvalue");
    EXPECT_EQ(w->summaryGrid->cells(1, 1), "0.0295601");
    EXPECT_EQ(w->pc1Combo->count(), 8); // the ninth eigenvalue is below 1e-30
    EXPECT_EQ(w->compoCombo->count(), 8);
    EXPECT_EQ(w->pc2Combo->currentIndex(), 1);
    // Scores (R: -0.16833030335029733 for specimen 1 on PC 1) and loadings (0.91337224093919478).
    EXPECT_EQ(w->TMSFMXGrid1->cells(1, 1), "-0.16833");
    EXPECT_EQ(w->TMSFMXGrid1->colcount(), 10);
    EXPECT_EQ(w->TMSFMXGrid2->cells(0, 1), "x1");
    EXPECT_EQ(w->TMSFMXGrid2->cells(1, 1), "0.91337");
    // Copy by tab: the tables as text, the graphs (the scree plot too) as pictures.
    struct Case {
        int tab;
        bool picture;
        QString start;
    } cases[] = {{0, false, "PC\tEigenvalue\t% variance"},
                 {1, true, ""},
                 {2, false, "\tPC 1"},
                 {3, true, ""},
                 {4, false, "\tPC 1"},
                 {5, true, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        QApplication::clipboard()->clear();
        tabs->setCurrentIndex(c.tab);
        w->copyButtonClick();
        const QMimeData* data = QApplication::clipboard()->mimeData();
        EXPECT_EQ(data->hasImage(), c.picture);
        if (!c.picture) {
            EXPECT_TRUE(QApplication::clipboard()->text().startsWith(c.start));
        }
    }
    // The two "Eigenvalue scale" boxes: the scatter plot's divides the scores (and the table's) by
    // sqrt(d); the deformation's multiplies the loadings and leaves the table alone.
    w->eigenvalCheck->setChecked(true);
    EXPECT_EQ(w->TMSFMXGrid1->cells(1, 1), "-0.16833");
    w->scaleCheck->setChecked(true);
    EXPECT_EQ(w->TMSFMXGrid1->cells(1, 1), "-0.97906"); // -0.16833030335029733 / sqrt(0.029560131542003962)
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
}

TEST_F(LandPcaFormTest, DeformationOpensAtTheMeanShapeAndKeepsItsGridRectangle) {
    typelandmarks();
    TlandpcaForm* w = open();
    ASSERT_NE(w, nullptr);
    w->jacobiCheck->setChecked(true);
    w->recomputeButton->click();
    grcontext* g = w->PaintBox2->grc;
    // Score 0 after the computation: a regular, uncoloured grid of 19 x 19 cells.
    EXPECT_EQ(w->scoreSpin->value(), 0);
    std::vector<const grobject*> c = cells(g);
    ASSERT_EQ(c.size(), 361u);
    EXPECT_TRUE(c[0]->force_nofill);
    EXPECT_FALSE(g->colorscale);
    const double rx0 = w->gridrect.xstart, ry0 = w->gridrect.ystart, rx1 = w->gridrect.xend, ry1 = w->gridrect.yend;
    EXPECT_NEAR(c[0]->pointlistx[0], rx0, 1e-9);
    EXPECT_NEAR(c[0]->pointlistx[1], rx0 + (rx1 - rx0) / 19, 1e-9);
    EXPECT_NEAR(c[0]->pointlisty[3], ry0 + (ry1 - ry0) / 19, 1e-9);
    // A score moves the landmarks; the rectangle stays and the cells are coloured.
    w->scoreSpin->setValue(2);
    EXPECT_EQ(w->gridrect.xstart, rx0);
    EXPECT_EQ(w->gridrect.yend, ry1);
    c = cells(g);
    ASSERT_EQ(c.size(), 361u);
    EXPECT_FALSE(c[0]->force_nofill);
    EXPECT_TRUE(g->colorscale);
    EXPECT_EQ(count(g, otype::Dot), 5);
    // Grid lines 4: 3 x 3 cells; the grid off disables its two controls, which keep their values.
    w->gridlinesSpin->setValue(4);
    EXPECT_EQ(cells(g).size(), 9u);
    w->splineCheck->setChecked(false);
    EXPECT_TRUE(cells(g).empty());
    EXPECT_FALSE(w->jacobiCheck->isEnabled());
    EXPECT_FALSE(w->gridlinesSpin->isEnabled());
    EXPECT_TRUE(w->jacobiCheck->isChecked());
    EXPECT_EQ(w->gridlinesSpin->value(), 4);
    // Links from the document: a line and a closed outline; a polygon naming landmark 9 is skipped.
    form->landmarkpolygons = {{{1}, {2}}, {{2}, {3}, {4}}, {{4}, {9}}};
    const int lines = count(g, otype::Line);
    w->linkCheck->setChecked(false);
    w->linkCheck->setChecked(true);
    EXPECT_EQ(count(g, otype::Line), lines + 1);
    EXPECT_EQ(count(g, otype::Polygon), 1);
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
}

TEST_F(LandPcaFormTest, ADegenerateMeanShapeIsSaidInThePane) {
    // The pentagon set with its mirror images through the origin: the mean shape collapses to a
    // point. The tables are right (R 4.2 prcomp: eigenvalues 5.61130992844, 0.02758549023); the
    // deformation has no grid and says why, without a dialog at any redraw. With the images
    // mirrored in the y axis only, the mean shape lies on a line, with the same effect.
    for (const bool both : {true, false}) {
        SCOPED_TRACE(both ? "point" : "line");
        auto rows = pentagonrows(10);
        for (size_t i = 0; i < 10; ++i) {
            auto r = rows[i];
            for (size_t j = 0; j < r.size(); ++j)
                if (both || j % 2 == 0)
                    r[j] = -r[j];
            rows.push_back(r);
        }
        for (int j = 0; j < 10; ++j) {
            QStringList column;
            for (const auto& r : rows)
                column << QString::number(r[static_cast<size_t>(j)], 'g', 17);
            typecolumn(4 + j, QStringLiteral("c%1").arg(j), column);
        }
        select(4, 3, 13, 22);
        dialogs.clear();
        TlandpcaForm* w = open();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        if (both) {
            EXPECT_EQ(w->summaryGrid->cells(1, 1), "5.61131");
            EXPECT_EQ(w->summaryGrid->cells(1, 2), "0.0275855");
        }
        grcontext* g = w->PaintBox2->grc;
        for (const double score : {0.0, 1.0}) {
            w->scoreSpin->setValue(score);
            EXPECT_TRUE(cells(g).empty());
            int notes = 0;
            for (const auto& o : g->grobjects)
                notes += o->otyp == otype::TxtCenter &&
                         o->text == "No grid: the landmarks of the mean shape coincide or lie on a line";
            EXPECT_EQ(notes, 1) << score;
        }
        EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
        w->close();
        delete w;
    }
}

TEST_F(LandPcaFormTest, SmallAndOddSelections) {
    // Two specimens: one component on both axes.
    typelandmarks(2);
    TlandpcaForm* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->numcomp, 1);
    EXPECT_EQ(w->summaryGrid->rowcount(), 2);
    EXPECT_EQ(w->pc1Combo->currentIndex(), 0);
    EXPECT_EQ(w->pc2Combo->currentIndex(), 0);
    EXPECT_EQ(w->PaintBox1->grc->ylabeltext, "Component 1");
    // Nine columns: the last is in the tables but not in the deformation view (4 landmarks).
    form->document().initializeGrid();
    typelandmarks(10, 9);
    dialogs.clear();
    w = open();
    EXPECT_EQ(w->TMSFMXGrid2->rowcount(), 10);
    EXPECT_EQ(w->TMSFMXGrid2->cells(0, 9), "x5");
    EXPECT_EQ(count(w->PaintBox2->grc, otype::Dot), 4);
    // Refusals: one row, one column; the selection is released and Recompute does nothing.
    struct Case {
        int M, columns;
    } cases[] = {{1, 10}, {10, 1}};
    for (const Case& c : cases) {
        form->document().initializeGrid();
        typelandmarks(c.M, c.columns);
        dialogs.clear();
        w->execute();
        EXPECT_EQ(dialogs.last(), "At least two rows and two columns must be selected");
        EXPECT_EQ(w->orgarr, nullptr);
        w->recompute();
        EXPECT_EQ(dialogs.texts.size(), 1u);
    }
}

TEST_F(LandPcaFormTest, GroupOptionsAndMissingTreatments) {
    QStringList groups;
    for (int i = 0; i < 9; ++i)
        groups << QStringLiteral("g%1").arg(i / 3 + 1);
    typelandmarks(9, 10, groups);
    TlandpcaForm* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->groupsCombo->isEnabled());
    EXPECT_FALSE(w->missingCombo->isEnabled());
    w->groupsCombo->setCurrentIndex(2);
    w->bootEdit->setText("50");
    w->recomputeButton->click();
    EXPECT_EQ(w->numcomp, 2);
    EXPECT_EQ(dialogs.last(), "Bootstrapping not yet supported for within- or between-group PCA");
    EXPECT_EQ(w->bootEdit->text(), "0");
    EXPECT_EQ(w->summaryGrid->cells(3, 0), "");
    // "Bootstrap N:" negative: five columns, the last two empty, no bootstrap; not a number: the
    // conversion message and nothing computed.
    w->groupsCombo->setCurrentIndex(0);
    w->bootEdit->setText("-5");
    w->recomputeButton->click();
    EXPECT_EQ(w->numcomp, 8);
    EXPECT_EQ(w->summaryGrid->colcount(), 5);
    EXPECT_EQ(w->summaryGrid->cells(3, 0), "");
    w->bootEdit->setText("many");
    w->groupsCombo->setCurrentIndex(2);
    w->recomputeButton->click();
    EXPECT_EQ(dialogs.last(), "'many' is not a valid integer value");
    EXPECT_EQ(w->numcomp, 8);
    w->bootEdit->setText("0");
    // A missing cell: the three treatments.
    form->document().setcell(5, 4, "?");
    dialogs.clear();
    w->groupsCombo->setCurrentIndex(0);
    w->execute();
    EXPECT_TRUE(w->missingCombo->isEnabled());
    for (int item : {0, 1, 2}) {
        w->missingCombo->setCurrentIndex(item);
        w->recomputeButton->click();
        EXPECT_EQ(w->numcomp, 8) << item;
        EXPECT_EQ(w->res.pca.arr[2][2] == MISSING, item == 2) << item;
    }
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
}

TEST_F(LandPcaFormTest, BootstrapBusyStateAndLimits) {
    typelandmarks();
    TlandpcaForm* w = open();
    ASSERT_NE(w, nullptr);
    w->bootEdit->setText("1500");
    bool checked = false;
    QTimer::singleShot(0, w, [&] {
        checked = true;
        EXPECT_TRUE(w->processing);
        EXPECT_FALSE(w->closeButton->isEnabled());
        EXPECT_FALSE(w->recomputeButton->isEnabled());
        EXPECT_TRUE(w->TMSFMXProgressBar1->isVisible());
        EXPECT_EQ(w->TMSFMXProgressBar1->value(), 33); // replicate 500 of 1500
        w->close();
        EXPECT_TRUE(w->isVisible()); // refused
        w->pc2Combo->setCurrentIndex(2);
    });
    setplatformseed(5);
    w->recomputeButton->click();
    EXPECT_TRUE(checked);
    EXPECT_FALSE(w->processing);
    EXPECT_TRUE(w->closeButton->isEnabled());
    EXPECT_TRUE(w->recomputeButton->isEnabled());
    EXPECT_FALSE(w->TMSFMXProgressBar1->isVisible());
    EXPECT_EQ(w->summaryGrid->colcount(), 5);
    EXPECT_EQ(w->summaryGrid->cells(3, 0), "Eig 2.5%");
    const double low = w->summaryGrid->cells(3, 1).toDouble(), high = w->summaryGrid->cells(4, 1).toDouble();
    const double percent = w->summaryGrid->cells(2, 1).toDouble();
    EXPECT_LT(low, percent);
    EXPECT_GT(high, percent);
    EXPECT_EQ(count(w->PaintBox3->grc, otype::Vertbarline), 9);
    // The graphs survive a rerun.
    grcontext* kept = w->PaintBox1->grc;
    w->bootEdit->setText("0");
    w->recomputeButton->click();
    EXPECT_EQ(w->PaintBox1->grc.get(), kept);
    EXPECT_EQ(count(w->PaintBox3->grc, otype::Vertbarline), 0);
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();

    // Two specimens: a replicate drawing one of them twice has no variance, which ends the run;
    // the scree plot then shows no ranges (none left over from the run before).
    w->bootEdit->setText("1500");
    w->recomputeButton->click();
    ASSERT_EQ(count(w->PaintBox3->grc, otype::Vertbarline), 9);
    form->document().initializeGrid();
    typelandmarks(2);
    w->execute();
    EXPECT_EQ(dialogs.last(), "Total variance is zero in bootstrap replicate");
    EXPECT_EQ(count(w->PaintBox3->grc, otype::Vertbarline), 0);
    EXPECT_EQ(w->summaryGrid->colcount(), 5);
    EXPECT_EQ(w->summaryGrid->cells(3, 1), "");
    EXPECT_FALSE(w->processing);
}

} // namespace
