// The window "Principal components analysis" opened through Multivariate > Ordination on data
// typed into the grid; numbers against R 4.2 prcomp.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include "analyses/ordination/ordinationforms.h"
#include "analyses/ordination/pcaUnit.h"
#include "app/graphpane.h"
#include "graphics/graphmodel.h"
#include "graphics/graphrender.h"
#include "numlib/random.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/resultgrid.h"
#include "tests/support/pcadata.h"
#include "tests/analyses/ordination/ordinationtesting.h"
#include "tests/support/windowfixture.h"
#include "tests/support/matrices.h"

namespace {

// Drives the PCA window from the outside: data is typed into the grid and selected, the menu
// action starts a run, and the result grids, combo boxes and graph objects are then read back. The
// data must be selected before open(), because triggering the menu item already computes. After
// that the options fall into two kinds: analysis options wait for Recompute, while plot and
// display options act at once on the stored result. Messages collect in dialogs.texts, so tests
// that provoke several runs clear it in between. The last tests run events in the middle of a
// bootstrap, to check what happens when the user closes or destroys windows while it works.
class PcaFormTest : public UnivariateWindowTest {
protected:
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        installnumlibmessages();
        // open() needs the menu item to exist and be enabled, so the registration comes before the
        // menus are brought up to date.
        registerordinationforms();
        form->updatemenus();
    }
    // Iris in columns 4-7 with the species as group column 8, rows 3-152, all selected.
    void typeiris() {
        const char* names[] = {"Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"};
        const char* species[] = {"setosa", "versicolor", "virginica"};
        for (int j = 0; j < 4; ++j) {
            QStringList cells;
            // Seventeen significant digits bring a double back unchanged from its text, so typing
            // into the grid costs no precision against the reference values.
            for (int i = 0; i < 150; ++i)
                cells << QString::number(irisdata[i][j], 'g', 17);
            typecolumn(4 + j, names[j], cells);
        }
        QStringList groups;
        // The fifth data column codes the species from 1, the array counts from 0: code 3 gives
        // species[2], "virginica".
        for (int i = 0; i < 150; ++i)
            groups << species[static_cast<int>(irisdata[i][4]) - 1];
        typecolumn(8, "Species", groups, "Group");
        // Column 3 holds the row names. Naming the last row lets a test check that labels stay
        // with their rows: grid row 152 is data row 150, and the Scores table must show "last"
        // there.
        form->document().setcell(3, 152, "last");
        select(4, 3, 8, 152);
    }
    // A block of rows x columns of reproducible random values, selected.
    void typeblock(int rows, int columns) {
        form->document().initializeGrid();
        const TarrayDD values = randommatrix(rows, columns, 5);
        for (int j = 0; j < columns; ++j) {
            QStringList cells;
            for (int i = 0; i < rows; ++i)
                cells << QString::number(values[i + 1][j + 1], 'g', 17);
            typecolumn(4 + j, QStringLiteral("v%1").arg(j + 1), cells);
        }
        // Arguments are left, top, right, bottom. Data starts at column 4 and row 3, so a 10 x 3
        // block covers columns 4-6 and rows 3-12.
        select(4, 3, 3 + columns, 2 + rows);
    }
    // Triggers the menu item and returns the first PCA window found, or null when the item or the
    // window is absent. A refused request can still give a hidden window, so callers that need
    // results must check isVisible() too. A window left from an earlier call can be found again,
    // with the options it held.
    TpcaForm* open() {
        QAction* item = form->menuaction({"Multivariate", "Ordination", "Principal components (PCA)"});
        EXPECT_NE(item, nullptr);
        if (!item)
            return nullptr;
        EXPECT_TRUE(item->isEnabled());
        item->trigger();
        for (QWidget* f : openforms())
            if (auto* w = qobject_cast<TpcaForm*>(f))
                return w;
        return nullptr;
    }
    // The state every finished run has to restore; the bootstrap test checks the opposite of each
    // of these while a run is in progress.
    static void expectidle(TpcaForm* w) {
        EXPECT_FALSE(w->processing);
        EXPECT_TRUE(w->closeButton->isEnabled());
        EXPECT_TRUE(w->recomputeButton->isEnabled());
        EXPECT_FALSE(w->TMSFMXProgressBar1->isVisible());
    }
};

TEST_F(PcaFormTest, IrisTablesPlotsAndCopyMatchPrcomp) {
    typeiris();
    TpcaForm* w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
    auto* tabs = w->findChild<QTabWidget*>();
    QStringList captions;
    for (int i = 0; i < tabs->count(); ++i)
        captions << tabs->tabText(i);
    EXPECT_EQ(captions, QStringList({"Summary", "Scatter plot", "Scores", "Loadings plot", "Loadings", "Scree plot"}));
    // The species column makes grouping available, and with no missing cells there is nothing for
    // the missing-value choice to do. The test with a "?" cell and no group column expects the
    // reverse.
    EXPECT_TRUE(w->groupsCombo->isEnabled());
    EXPECT_FALSE(w->missingCombo->isEnabled());

    // R: prcomp(iris[, 1:4]): eigenvalues (6 digits) and percentages (5 digits).
    EXPECT_EQ(w->summaryGrid->colcount(), 3);
    EXPECT_EQ(w->summaryGrid->rowcount(), 5);
    EXPECT_EQ(gridrow(w->summaryGrid, 0), QStringList({"PC", "Eigenvalue", "% variance"}));
    EXPECT_EQ(gridrow(w->summaryGrid, 1), QStringList({"1", "4.22824", "92.462"}));
    // The percentages are shares of the total variance: 4.22824 / 0.92462 gives a total of about
    // 4.5729, and 0.0238351 / 4.5729 is 0.52122%.
    EXPECT_EQ(gridrow(w->summaryGrid, 4), QStringList({"4", "0.0238351", "0.52122"}));
    QApplication::clipboard()->clear();
    w->copyButtonClick();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("PC\tEigenvalue\t% variance\n1\t4.22824\t92.462\n"));

    // Scores and loadings with the column-sum sign rule.
    EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 151);
    EXPECT_EQ(gridrow(w->TMSFMXGrid1, 0), QStringList({"", "PC 1", "PC 2", "PC 3", "PC 4"}));
    // cells() takes the column first, then the row: (1, 1) and (2, 1) are PC 1 and PC 2 of the
    // first flower. An eigenvector is defined only up to its sign, so these signs hold only under
    // that rule; another rule would flip a score column together with its loading column.
    EXPECT_EQ(w->TMSFMXGrid1->cells(1, 1), "-2.6841");
    EXPECT_EQ(w->TMSFMXGrid1->cells(2, 1), "0.3194");
    EXPECT_EQ(w->TMSFMXGrid1->cells(0, 150), "last");
    EXPECT_EQ(gridrow(w->TMSFMXGrid2, 1), QStringList({"Sepal.Length", "0.36139", "0.65659", "-0.58203", "0.31549"}));
    // Loadings as correlations, R: cor(iris[, 1:4], scores).
    w->corrRadio->setChecked(true);
    // For a covariance PCA the correlation is the loading times the square root of the eigenvalue,
    // over the standard deviation of the variable: 0.36139 * 2.0563 / 0.8281 = 0.8974. The radio
    // button acts without Recompute.
    EXPECT_EQ(w->TMSFMXGrid2->cells(1, 1), "0.8974");
    EXPECT_EQ(w->TMSFMXGrid2->cells(1, 2), "-0.39875");
    EXPECT_EQ(w->PaintBox2->grc->ylabeltext, "Correlation");
    w->coeffRadio->setChecked(true);
    EXPECT_EQ(w->PaintBox2->grc->ylabeltext, "Loading");
    EXPECT_EQ(*w->PaintBox2->grc->xlabelstringlist,
              QStringList({"Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"}));
    EXPECT_EQ(countobjects(w->PaintBox2->grc, otype::Rec), 4);
    EXPECT_EQ(w->PaintBox2->grc->xscaleend, 5);

    // The scatter plot: symbols and hidden labels, then the decorations on request.
    grcontext* scatter = w->PaintBox1->grc;
    ASSERT_NE(scatter, nullptr);
    EXPECT_EQ(w->pc1Combo->count(), 4);
    EXPECT_EQ(w->pc1Combo->itemText(3), "PC 4");
    EXPECT_EQ(w->pc2Combo->currentIndex(), 1);
    EXPECT_EQ(scatter->xlabeltext, "Component 1");
    EXPECT_EQ(scatter->ylabeltext, "Component 2");
    // The labels exist as objects even while hidden, so counting objects says nothing about what
    // is visible; the next check looks at the flag itself.
    EXPECT_EQ(countobjects(scatter, otype::Txt), 150);
    EXPECT_FALSE(scatter->grobjects.back()->visible);
    const size_t plain = scatter->grobjects.size();
    w->biplotCheck->setChecked(true);
    // The biplot adds one line and one text for each of the four variables, hence 150 + 4 texts
    // below.
    EXPECT_EQ(countobjects(scatter, otype::Line), 4);
    EXPECT_EQ(countobjects(scatter, otype::Txt), 154);
    w->convexCheck->setChecked(true);
    w->ellipseCheck->setChecked(true);
    w->grouplabelsCheck->setChecked(true);
    w->mstCheck->setChecked(true);
    EXPECT_EQ(countobjects(scatter, otype::Polygon), 3);
    EXPECT_EQ(countobjects(scatter, otype::Ellipse), 3);
    // A minimum spanning tree over n points has n - 1 edges, so 150 flowers add 149 lines to the
    // four of the biplot. Hulls and ellipses come one to a species.
    EXPECT_EQ(countobjects(scatter, otype::Line), 4 + 149);
    EXPECT_GT(scatter->grobjects.size(), plain + 8);
    w->pc2Combo->setCurrentIndex(2);
    EXPECT_EQ(scatter->ylabeltext, "Component 3");
    // Eigenvalue scale: the scores divided by the square root of their eigenvalue.
    w->scaleCheck->setChecked(true);
    // -2.6841 / sqrt(4.22824) = -1.3053; the table is rewritten at once, without a new analysis.
    EXPECT_EQ(w->TMSFMXGrid1->cells(1, 1), "-1.3053");

    // The scree plot, with the broken stick of vegan::bstick(4, tot.var = 100) on request.
    grcontext* scree = w->PaintBox3->grc;
    EXPECT_EQ(scree->mintick, 6);
    EXPECT_EQ(scree->xscaleend, 5);
    EXPECT_EQ(scree->ylabeltext, "Eigenvalue %");
    const int lines = countobjects(scree, otype::Line);
    w->brstickCheck->setChecked(true);
    // The broken stick adds as many line segments as the scree curve has.
    EXPECT_EQ(countobjects(scree, otype::Line), 2 * lines);
    EXPECT_EQ(scree->grobjects.back()->style, TStrokeDash::DashDot);
    // The broken stick gives component k of p the share 100/p times the sum of 1/i for i from k to
    // p. For the last of four that is 25 * 1/4 = 6.25. The check relies on its last segment being
    // the last object added.
    EXPECT_DOUBLE_EQ(scree->grobjects.back()->y2, 6.25);

    // Copy acts on the visible tab: a graph as its picture.
    showtab(w, "Scatter plot");
    // Emptied first, so that an image left from an earlier copy cannot satisfy the check.
    QApplication::clipboard()->clear();
    w->copyButtonClick();
    EXPECT_EQ(QApplication::clipboard()->image().size(), w->PaintBox1->bitmap.size());
    showtab(w, "Loadings");
    w->copyButtonClick();
    // The text opens with a tab because the corner cell is empty. The value 0.36139 needs the
    // coefficients, which were switched back on above; the eigenvalue scale, still on, leaves the
    // loadings alone.
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("\tPC 1\tPC 2\tPC 3\tPC 4\nSepal.Length\t0.36139\t"));
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
}

TEST_F(PcaFormTest, OptionsTakeEffectAtRecompute) {
    typeiris();
    TpcaForm* w = open();
    ASSERT_NE(w, nullptr);
    w->matrixCombo->setCurrentIndex(1);
    // The old covariance result must still stand here, which shows that the choice waits for
    // Recompute.
    EXPECT_EQ(w->summaryGrid->cells(1, 1), "4.22824"); // no change handler
    w->recomputeButton->click();
    // R: prcomp(iris[, 1:4], scale. = TRUE).
    EXPECT_EQ(gridrow(w->summaryGrid, 1), QStringList({"1", "2.9185", "72.962"}));
    // Between groups: ng - 1 components, R: prcomp of the species means, scale. = TRUE.
    w->groupsCombo->setCurrentIndex(2);
    w->recomputeButton->click();
    // Three species give two components, plus the header row. The axis lists and the score columns
    // have to shrink with them.
    EXPECT_EQ(w->summaryGrid->rowcount(), 3);
    EXPECT_EQ(w->summaryGrid->cells(1, 1), "3.66512");
    EXPECT_EQ(w->pc1Combo->count(), 2);
    EXPECT_EQ(w->TMSFMXGrid1->colcount(), 3);
    // A bootstrap count in a group mode: the message, the count reset, two empty interval columns.
    w->groupsCombo->setCurrentIndex(1);
    w->bootEdit->setText("50");
    w->recomputeButton->click();
    EXPECT_EQ(dialogs.texts, std::vector<QString>{"Bootstrapping not yet supported for within- or between-group PCA"});
    // The refused count does not stop the run: the analysis goes on with 0 replicates, but the
    // table keeps its five columns with the last two blank. The matrix choice is still
    // correlation, so 2.50376 / 4 = 62.594%.
    EXPECT_EQ(w->bootEdit->text(), "0");
    EXPECT_EQ(w->summaryGrid->colcount(), 5);
    EXPECT_EQ(gridrow(w->summaryGrid, 1), QStringList({"1", "2.50376", "62.594", "", ""}));
    EXPECT_EQ(w->bootn, 0);
}

TEST_F(PcaFormTest, BootstrapLimitsBarsAndBusyState) {
    typeiris();
    TpcaForm* w = open();
    ASSERT_NE(w, nullptr);
    w->bootEdit->setText("300");
    bool checked = false;
    // The click below blocks until the run ends, so this zero timer can fire in time only if the
    // bootstrap itself lets events through. It is set after open(), so that it meets the
    // recomputation and not the first run.
    QTimer::singleShot(0, w, [&] {
        checked = true;
        EXPECT_TRUE(w->processing);
        EXPECT_FALSE(w->closeButton->isEnabled());
        EXPECT_FALSE(w->recomputeButton->isEnabled());
        EXPECT_TRUE(w->TMSFMXProgressBar1->isVisible());
        // 100 of 300 replicates are 33 in whole percent, so this value depends on the count typed
        // above.
        EXPECT_EQ(w->TMSFMXProgressBar1->value(), 33);
        w->close();
        EXPECT_TRUE(w->isVisible());     // refused
        w->execute();                    // returns at once
        w->pc2Combo->setCurrentIndex(2); // the plots stay live
    });
    // Seeded just before the run, so that the resamples and their limits are reproducible.
    setplatformseed(21);
    w->recomputeButton->click();
    EXPECT_TRUE(checked);
    expectidle(w);
    EXPECT_EQ(w->summaryGrid->colcount(), 5);
    EXPECT_EQ(w->summaryGrid->cells(3, 0), "Eig 2.5%");
    EXPECT_EQ(w->summaryGrid->cells(4, 0), "Eig 97.5%");
    // The limits are in percent of variance, like the 92.462 they must enclose, not in eigenvalue
    // units.
    const double low = w->summaryGrid->cells(3, 1).toDouble(), high = w->summaryGrid->cells(4, 1).toDouble();
    EXPECT_LT(low, 92.462);
    EXPECT_GT(high, 92.462);
    EXPECT_GT(low, 85);
    // One interval bar for each component in the scree plot and, below, one for each variable in
    // the loadings plot.
    EXPECT_EQ(countobjects(w->PaintBox3->grc, otype::Vertbarline), 4);
    EXPECT_EQ(countobjects(w->PaintBox2->grc, otype::Vertbarline), 4);
    // Correlations draw no bootstrap bars.
    w->corrRadio->setChecked(true);
    EXPECT_EQ(countobjects(w->PaintBox2->grc, otype::Vertbarline), 0);
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
}

TEST_F(PcaFormTest, RefusedSelectionsAndCounts) {
    struct Case {
        int rows, columns;
        QString boot;
        QString message;
    } cases[] = {{10, 1, "0", "At least 2 rows and 2 columns required"},
                 {1, 3, "0", "At least 2 rows and 2 columns required"},
                 {10, 3, "1.5", "'1.5' is not a valid integer value"},
                 {10, 3, "-5", "'-5' is not a valid integer value"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        typeblock(c.rows, c.columns);
        // The first request only provides a window in which the count can be typed. For the two
        // small selections it is refused already, and the second request repeats that.
        TpcaForm* w = open();
        if (w) {
            w->bootEdit->setText(c.boot);
            w->hide();
        }
        // Drops the messages of the first request, so that exactly one message from the second is
        // expected.
        dialogs.clear();
        w = open();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(dialogs.texts, std::vector<QString>{c.message});
        EXPECT_FALSE(w->isVisible());
        // A refused request leaves no data behind, and that is what keeps recompute() silent
        // below.
        EXPECT_EQ(w->orgarr, nullptr);
        // The window is hidden, not destroyed, so a bad count left in it could spoil the first
        // request of the next case.
        w->bootEdit->setText("0");
        // Recompute does nothing until the next successful request.
        dialogs.clear();
        w->recompute();
        EXPECT_TRUE(dialogs.texts.empty());
    }
    // A count refused from an open window leaves its tables as they were.
    typeblock(10, 3);
    TpcaForm* w = open();
    ASSERT_TRUE(w->isVisible());
    const QStringList before = gridrow(w->summaryGrid, 1);
    w->bootEdit->setText("x");
    dialogs.clear();
    w->recomputeButton->click();
    EXPECT_EQ(dialogs.texts, std::vector<QString>{"'x' is not a valid integer value"});
    EXPECT_EQ(gridrow(w->summaryGrid, 1), before);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(PcaFormTest, ComponentCountsAxesAndTicks) {
    // Centring costs one degree of freedom, so the number of components is min(rows - 1, columns):
    // 3 x 5 gives 2, 19 x 18 gives 18. The expected mintick is components + 2 up to 18 components
    // (18 gives 20); with 19 it is 11 instead of 21.
    struct Case {
        int rows, columns;
        int components;
        int mintick;
    } cases[] = {{3, 5, 2, 4}, {2, 3, 1, 3}, {19, 18, 18, 20}, {20, 19, 19, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " x " << c.columns);
        // A fresh window each time: a graph keeps its own tick setting between runs.
        for (QWidget* f : openforms())
            if (qobject_cast<TpcaForm*>(f))
                delete f;
        typeblock(c.rows, c.columns);
        TpcaForm* w = open();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible());
        EXPECT_EQ(w->summaryGrid->rowcount(), c.components + 1);
        EXPECT_EQ(w->PaintBox3->grc->mintick, c.mintick);
        EXPECT_EQ(w->pc1Combo->count(), c.components);
        // With a single component both axes have to show component 1, since there is no second
        // entry to select.
        EXPECT_EQ(w->pc2Combo->currentIndex(), c.components == 1 ? 0 : 1);
        EXPECT_EQ(w->PaintBox1->grc->ylabeltext, c.components == 1 ? "Component 1" : "Component 2");
    }
}

TEST_F(PcaFormTest, EigenvaluesBelowTheThresholdLeaveTheAxisListsEmpty) {
    // Values of order 1e-20: every eigenvalue is below 1e-30, the total is not 0.
    form->document().initializeGrid();
    // Deviations of about 1e-20 have squares of about 1e-40, far below the threshold yet well
    // within the range of a double, so the total stays positive.
    for (int j = 0; j < 3; ++j)
        typecolumn(4 + j, QStringLiteral("v%1").arg(j), {"1e-20", QString::number(j + 2) + "e-20", "-3e-20", "0"});
    select(4, 3, 6, 6);
    TpcaForm* w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
    EXPECT_EQ(w->summaryGrid->rowcount(), 4);
    EXPECT_EQ(w->pc1Combo->count(), 0);
    EXPECT_EQ(w->compoCombo->count(), 0);
    // Without an axis to plot no graph is made, so code that uses these two panes has to allow for
    // a null grc. The summary, the scree plot and the score columns still cover all three
    // components.
    EXPECT_EQ(w->PaintBox1->grc, nullptr);
    EXPECT_EQ(w->PaintBox2->grc, nullptr);
    EXPECT_NE(w->PaintBox3->grc, nullptr);
    EXPECT_EQ(w->TMSFMXGrid1->colcount(), 4);
}

TEST_F(PcaFormTest, MissingValuesAndEmptyColumns) {
    typeblock(12, 3);
    // Column 5, row 4 is the second value of v2. The "?" marks it as missing.
    form->document().setcell(5, 4, "?");
    TpcaForm* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->missingCombo->isEnabled());
    EXPECT_FALSE(w->groupsCombo->isEnabled());
    const QString meanimputed = w->summaryGrid->cells(1, 1);
    w->missingCombo->setCurrentIndex(1);
    w->recomputeButton->click();
    // Only a difference is required: the two treatments of the missing cell must not lead to the
    // same first eigenvalue.
    EXPECT_NE(w->summaryGrid->cells(1, 1), meanimputed);
    EXPECT_TRUE(dialogs.texts.empty());
    // A column of missing cells only: its message, and the window shows what it held.
    for (int r = 3; r <= 14; ++r)
        form->document().setcell(6, r, "?");
    w->hide();
    w = open();
    EXPECT_EQ(dialogs.texts, std::vector<QString>{"No values for variable v3"});
    // Unlike a selection that is too small, this failure still brings the hidden window back.
    EXPECT_TRUE(w->isVisible());
}

TEST_F(PcaFormTest, PlotsExportAsSvgAndPdfThatReadersOpen) {
    const QString rsvg = QStandardPaths::findExecutable("rsvg-convert"), qpdf = QStandardPaths::findExecutable("qpdf");
    if (rsvg.isEmpty() || qpdf.isEmpty())
        GTEST_SKIP() << "rsvg-convert or qpdf missing";
    typeiris();
    TpcaForm* w = open();
    ASSERT_NE(w, nullptr);
    w->biplotCheck->setChecked(true);
    w->ellipseCheck->setChecked(true);
    w->grouplabelsCheck->setChecked(true);
    w->brstickCheck->setChecked(true);
    QTemporaryDir dir;
    for (TgraphPane* pane : {w->PaintBox1, w->PaintBox2, w->PaintBox3}) {
        // The address of the pane serves as a file name that differs for each of the three.
        const QString base = dir.filePath(QString::number(reinterpret_cast<quintptr>(pane)));
        QString error;
        ASSERT_TRUE(savegraphsvg(pane->grc, base + ".svg", error)) << error.toStdString();
        ASSERT_TRUE(savegraphpdf(pane->grc, base + ".pdf", error)) << error.toStdString();
        QProcess p;
        p.start(rsvg, {"-o", base + ".png", base + ".svg"});
        ASSERT_TRUE(p.waitForFinished());
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        // A zero exit code alone would not show that a picture was written, so the PNG is loaded
        // as well.
        EXPECT_FALSE(QImage(base + ".png").isNull());
        // The same QProcess can be started again because the previous program has finished. qpdf
        // exits with 0 only when it finds neither errors nor warnings.
        p.start(qpdf, {"--check", base + ".pdf"});
        ASSERT_TRUE(p.waitForFinished());
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();
    }
}

TEST_F(PcaFormTest, ExitDuringABootstrapEndsTheProgramWhenTheRunEnds) {
    typeiris();
    form->show();
    TpcaForm* w = open();
    ASSERT_NE(w, nullptr);
    w->bootEdit->setText("2000");
    bool done = false;
    QTimer::singleShot(0, w, [&] {
        // Queued just before the blocking recompute(), so the main window is asked to close while
        // the bootstrap is running. The run must still complete and return here, idle and with its
        // interval columns, before the program ends.
        QTimer::singleShot(0, form, [&] { form->close(); });
        w->recompute();
        done = true;
        expectidle(w);
        EXPECT_EQ(w->summaryGrid->cells(3, 0), "Eig 2.5%");
    });
    QTimer hang;
    hang.setSingleShot(true);
    // Turns a program that never quits into a failure: exit code 5 after 60 seconds, where a
    // normal end gives 0.
    QObject::connect(&hang, &QTimer::timeout, [] { QCoreApplication::exit(5); });
    hang.start(60000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(done);
}

TEST_F(PcaFormTest, DestroyedDuringABootstrap) {
    typeiris();
    TpcaForm* w = open();
    ASSERT_NE(w, nullptr);
    w->hide();
    w->bootEdit->setText("2000");
    QPointer<TpcaForm> guard(w);
    // Deletes the main window, and the PCA window with it, from inside the running bootstrap. Both
    // pointers are cleared so that nothing later reaches the deleted object through them.
    QTimer::singleShot(0, [&] {
        delete form;
        form = nullptr;
        mainForm = nullptr;
    });
    // The object is gone by the time the bootstrap regains control, so execute() must return
    // without touching its members. The QPointer confirms that the window was really destroyed.
    w->execute();
    EXPECT_TRUE(guard.isNull());
}

} // namespace
