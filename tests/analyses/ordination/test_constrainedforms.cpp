// The windows "Canonical Correspondence", "Redundancy analysis" and "Detrended correspondence
// analysis" opened through Multivariate > Ordination on ccadata.h typed into the grid; numbers
// against the R transcription and vegan 2.6-4 (see test_constrained_compute.cpp and
// test_dca_compute.cpp for the sources).
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include "analyses/ordination/ccaUnit.h"
#include "analyses/ordination/detrendUnit.h"
#include "analyses/ordination/ordinationforms.h"
#include "analyses/ordination/rdaUnit.h"
#include "app/graphpane.h"
#include "graphics/graphmodel.h"
#include "numlib/random.h"
#include "platform/dialogs.h"
#include "platform/resultgrid.h"
#include "platform/resulttext.h"
#include "tests/analyses/ordination/ccadata.h"
#include "tests/analyses/ordination/ordinationtesting.h"
#include "tests/support/windowfixture.h"

namespace {

// Drives the three ordination windows as a user would: type fills and selects the grid, opencca or
// openrda queues the answer to the variable-count prompt and opens the window by its menu path,
// and the tests then read grids, labels and graph objects. Each test starts from the fixture's own
// SetUp, so a test that edits cells or the selection does not affect the next one.
class ConstrainedFormTest : public UnivariateWindowTest {
protected:
    // The base fixture comes first because form is used below. The analyses are registered before
    // updatemenus, as openwindow later reaches them through their menu path. The fixed seed makes
    // the permutation p values repeat from run to run.
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        installnumlibmessages();
        registerordinationforms();
        form->updatemenus();
        setplatformseed(17);
    }
    // The rows of ccadata: the three environmental columns, then species (all twelve, or the first
    // few); the last mystery rows with "?" for the environment. Selected.
    void type(int rows = 30, int species = 12, int mystery = 0) {
        // Clearing the grid lets a test call type again to drop the cells it changed, as the test
        // of refused requests does.
        form->document().initializeGrid();
        for (int c = 0; c < 3 + species; ++c) {
            QStringList cells;
            // 17 significant digits let a double survive the trip through text unchanged, so the
            // windows compute on the same numbers as ccadata and the reference values apply.
            for (int i = 0; i < rows; ++i)
                cells << (c < 3 && i >= rows - mystery ? QStringLiteral("?") : QString::number(ccadata[i][c], 'g', 17));
            typecolumn(4 + c, c < 3 ? QStringLiteral("e%1").arg(c + 1) : QStringLiteral("sp%1").arg(c - 2), cells);
        }
        // Data start at column 4 and grid row 3, so site i sits in grid row i + 2. With 12 species
        // and 30 rows the selection is columns 4 to 18 and rows 3 to 32; e1 to e3 are columns 4 to
        // 6 and sp1 is column 7.
        select(4, 3, 3 + 3 + species, 2 + rows);
    }
    // The answer is queued before the window is opened, because the prompt for the number of
    // variables appears while it opens and takes its reply from this queue.
    template <typename T> T* open(const QString& item, const QString& answer) {
        dialogs.answervalue(answer);
        return openwindow<T>({"Multivariate", "Ordination", item});
    }
    TccaForm* opencca(const QString& answer = "3") { return open<TccaForm>("Canonical correspondence (CCA)", answer); }
    TrdaForm* openrda(const QString& answer = "3") { return open<TrdaForm>("Redundancy Analysis (RDA)", answer); }
    // The state a window must return to after a run, whether it succeeded, was refused or failed:
    // not processing, closable, and with the progress bar hidden.
    static void expectidle(TordinationForm* w) {
        EXPECT_FALSE(w->processing);
        EXPECT_TRUE(w->closeButton->isEnabled());
        EXPECT_FALSE(w->TMSFMXProgressBar1->isVisible());
    }
    // The sign of an eigenvector is arbitrary, so scores are compared by absolute value. A cell
    // that is not a number reads as 0 here.
    static double magnitude(const QString& cell) { return std::fabs(cell.toDouble()); }
};

TEST_F(ConstrainedFormTest, CcaTablesPlotAndScaling) {
    type(30, 12, 2);
    TccaForm* w = opencca();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    ASSERT_EQ(dialogs.requests.size(), 1u) << dialogs.last().toStdString();
    EXPECT_EQ(dialogs.requests[0].caption, "Canonical correspondence");
    EXPECT_EQ(dialogs.requests[0].text, "No. of environ. vars:");
    EXPECT_EQ(dialogs.requests[0].value, "");
    expectidle(w);
    EXPECT_FALSE(w->TMSFMXProgressBar1->isTextVisible());
    auto* tabs = w->findChild<QTabWidget*>();
    QStringList captions;
    for (int i = 0; i < tabs->count(); ++i)
        captions << tabs->tabText(i);
    EXPECT_EQ(captions, QStringList({"Scatter plot", "Scores", "Eigenvalues", "Permutation"}));
    EXPECT_EQ(w->pc1Combo->count(), 3);
    EXPECT_EQ(w->pc2Combo->currentIndex(), 1);

    // Eigenvalues of the 28 active rows (R transcription): 0.47839, 0.010901, 0.0086657.
    EXPECT_EQ(gridrow(w->TMSFMXGrid2, 0), QStringList({"Axis", "Eigenvalue", "%"}));
    // The percentage is the share of the sum of the three eigenvalues: 0.47839 / (0.47839 +
    // 0.010901 + 0.0086657) = 0.9607.
    EXPECT_EQ(gridrow(w->TMSFMXGrid2, 1), QStringList({"1", "0.47839", "96.07"}));
    EXPECT_EQ(w->TMSFMXGrid2->cells(1, 3), "0.0086657");
    // Scores: 12 species, 28 + 2 sites, 3 variables.
    EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 12 + 30 + 3 + 1);
    // Cells are addressed as column, row. Below the header, rows 1 to 12 hold the species, 13 to
    // 42 the sites including the two mystery rows, and 43 to 45 the variables.
    EXPECT_EQ(gridrow(w->TMSFMXGrid1, 0), QStringList({"", "Axis 1", "Axis 2", "Axis 3"}));
    EXPECT_EQ(w->TMSFMXGrid1->cells(0, 1), "sp1");
    EXPECT_EQ(w->TMSFMXGrid1->cells(0, 13), "1");
    EXPECT_EQ(w->TMSFMXGrid1->cells(0, 42), "30");
    EXPECT_EQ(w->TMSFMXGrid1->cells(0, 43), "e1");
    EXPECT_NEAR(magnitude(w->TMSFMXGrid1->cells(1, 42)), 0.546962, 1e-6); // mystery row 30
    const QString envrow = w->TMSFMXGrid1->cells(1, 43);
    // Scaling type 1 multiplies the type 2 site score by sqrt(lambda): 0.183942 * 0.69166 =
    // 0.12723. Ticking the box below takes that factor off the sites and puts it on the species,
    // while the row of e1 must stay the same.
    EXPECT_NEAR(magnitude(w->TMSFMXGrid1->cells(1, 13)), 0.183942 * std::sqrt(0.47839237137722), 1e-6);
    w->scalingCheck->setChecked(true);
    EXPECT_NEAR(magnitude(w->TMSFMXGrid1->cells(1, 1)), 1.33246, 1e-5);
    EXPECT_NEAR(magnitude(w->TMSFMXGrid1->cells(1, 13)), 0.183942, 1e-6);
    EXPECT_EQ(w->TMSFMXGrid1->cells(1, 43), envrow);

    // The plot: 12 species dots, 30 sites, labels; the arrows on request.
    grcontext* grc = w->PaintBox1->grc;
    ASSERT_NE(grc, nullptr);
    EXPECT_EQ(grc->xlabeltext, "Axis 1");
    EXPECT_EQ(grc->ylabeltext, "Axis 2");
    EXPECT_EQ(countobjects(grc, otype::Dot), 12 + 30); // the rows' symbols are dots too
    EXPECT_EQ(countobjects(grc, otype::Txt), 42);
    EXPECT_EQ(countobjects(grc, otype::Line), 0);
    w->triplotCheck->setChecked(true);
    // One arrow with one label for each of the three environmental variables, which takes the
    // texts from 42 to 45.
    EXPECT_EQ(countobjects(grc, otype::Line), 3);
    EXPECT_EQ(countobjects(grc, otype::Txt), 45);
    // The arrows: the correlations times "Triplot amp:", whatever the scaling.
    const auto firstline = [grc] {
        for (const auto& o : grc->grobjects)
            if (o->otyp == otype::Line)
                return o.get();
        return static_cast<grobject*>(nullptr);
    };
    // The arrow is looked up again after every change instead of keeping the object, so the check
    // does not depend on a graph object outliving a redraw. The lookup needs the triplot switched
    // on, since without a line it returns a null pointer.
    const double arrow = firstline()->x2;
    EXPECT_NEAR(arrow, w->res.Cor[1][1], 1e-15);
    w->scalingCheck->setChecked(false);
    EXPECT_EQ(firstline()->x2, arrow);
    w->triplotSpin->setValue(2.5);
    EXPECT_DOUBLE_EQ(firstline()->x2, 2.5 * arrow);
    w->labelCheck->setChecked(false);
    EXPECT_EQ(countobjects(grc, otype::Txt), 45); // kept, invisible
    w->dotCheck->setChecked(false);
    // Hiding the species removes their objects, unlike hiding labels: 30 site labels and 3 arrow
    // names remain of the 45 texts.
    EXPECT_EQ(countobjects(grc, otype::Txt), 33); // no species at all
    EXPECT_EQ(countobjects(grc, otype::Dot), 30);
    w->pc2Combo->setCurrentIndex(2);
    EXPECT_EQ(grc->ylabeltext, "Axis 3");

    showtab(w, "Eigenvalues");
    // The clipboard is emptied first so that text left by an earlier copy cannot satisfy the
    // check. The button copies the table of the tab in front, with tabs between cells.
    QApplication::clipboard()->clear();
    w->copyButtonClick();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("Axis\tEigenvalue\t%\n1\t0.47839\t96.07\n"));
    // The one recorded text is the prompt for the number of variables; a second would be an error
    // message.
    EXPECT_EQ(dialogs.texts.size(), 1u) << dialogs.last().toStdString();
}

TEST_F(ConstrainedFormTest, CcaPermutationTestOnDemand) {
    type();
    TccaForm* w = opencca();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->traceLabel->text(), "-");
    EXPECT_EQ(w->tracepLabel->text(), "-");
    EXPECT_EQ(w->permEdit->text(), "999");
    // Covers text, a fraction, and integers too small and too large. Each must give the message
    // and leave the window idle, without starting a run.
    for (const QString& bad : {"abc", "1", "100000", "2.5"}) {
        dialogs.clear();
        w->permEdit->setText(bad);
        w->permButton->click();
        EXPECT_EQ(dialogs.texts, std::vector<QString>{"Illegal permutation N value"}) << bad.toStdString();
        expectidle(w);
    }
    w->permEdit->setText("999");
    bool checked = false;
    // The zero timer fires only once events are processed, which happens inside the click below
    // while the permutations run. The lambda can therefore inspect the busy window, and checked
    // proves that it really ran before click returned.
    QTimer::singleShot(0, w, [&] {
        checked = true;
        EXPECT_TRUE(w->processing);
        EXPECT_FALSE(w->closeButton->isEnabled());
        EXPECT_FALSE(w->permButton->isEnabled());
        EXPECT_TRUE(w->TMSFMXProgressBar1->isVisible());
        w->close();
        EXPECT_TRUE(w->isVisible()); // refused
        // Changing an axis during the run asks for a new plot in the middle of the computation;
        // the results checked afterwards must not suffer from it.
        w->pc2Combo->setCurrentIndex(2);
    });
    dialogs.clear();
    w->permButton->click();
    EXPECT_TRUE(checked);
    expectidle(w);
    EXPECT_TRUE(w->permButton->isEnabled());
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
    EXPECT_EQ(gridrow(w->TMSFMXGrid3, 0), QStringList({"Axis", "Eigenval", "p"}));
    // 0.001 is the smallest p value 999 permutations can give, (0 + 1) / (999 + 1). The trace
    // below is the sum of the eigenvalues, 0.46111 + 0.01000 + 0.00756 = 0.4787.
    EXPECT_EQ(gridrow(w->TMSFMXGrid3, 1), QStringList({"1", "0.4611", "0.001"}));
    EXPECT_EQ(w->traceLabel->text(), "0.4787");
    EXPECT_EQ(w->tracepLabel->text(), "0.001");
    for (int k = 2; k <= 3; ++k)
        EXPECT_GE(w->TMSFMXGrid3->cells(2, k).toDouble(), 0.001);
}

TEST_F(ConstrainedFormTest, CcaRefusedRequestsKeepTheEarlierResults) {
    type();
    TccaForm* w = opencca();
    ASSERT_NE(w, nullptr);
    const QStringList eig = gridrow(w->TMSFMXGrid2, 1);
    // An empty answer and Cancel end the request silently, the others with one message. With 15
    // columns selected, 14 variables leave a single species column, which is too few.
    struct Case {
        QString answer;
        bool accepted;
        std::vector<QString> messages;
    } cases[] = {
        {"", true, {}},
        {"3", false, {}}, // Cancel
        {"2.5", true, {"'2.5' is not a valid integer value"}},
        {"14", true, {"At least 2 rows, 2 envir. and 2 count data columns required"}},
        {"1", true, {"At least 2 rows, 2 envir. and 2 count data columns required"}},
        {"0", true, {"At least 2 rows, 2 envir. and 2 count data columns required"}},
        {"-3", true, {"At least 2 rows, 2 envir. and 2 count data columns required"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        dialogs.clear();
        if (c.accepted)
            dialogs.answervalue(c.answer);
        else
            dialogs.answers.push_back(TdialogAnswer{false, c.answer, 0});
        w->execute();
        ASSERT_GE(dialogs.texts.size(), 1u);
        // The first recorded text is the prompt itself, so the messages are compared from the
        // second on. The counts and the eigenvalue table must still be those of the first run with
        // 3 variables and 12 species.
        EXPECT_EQ(std::vector<QString>(dialogs.texts.begin() + 1, dialogs.texts.end()), c.messages);
        EXPECT_EQ(w->counts.M, 3);
        EXPECT_EQ(w->counts.P, 12);
        EXPECT_EQ(gridrow(w->TMSFMXGrid2, 1), eig);
    }
    // The permutation test of the earlier results still runs on matching counts.
    dialogs.clear();
    w->permEdit->setText("99");
    w->permButton->click();
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
    // A header and three axes: the kept counts still fit the kept matrices.
    EXPECT_EQ(w->TMSFMXGrid3->rowcount(), 4);

    // A misplaced mystery row; a computation that fails hides the window.
    form->document().setcell(4, 10, "?");
    form->document().setcell(5, 10, "?");
    form->document().setcell(6, 10, "?");
    dialogs.clear();
    dialogs.answervalue("3");
    w->execute();
    EXPECT_EQ(dialogs.last(), "Mystery rows (all ? for environmental variables) must be at the bottom of the matrix");
    type();
    // Typing the data again removes the question marks and restores the selection. Column 9, row 5
    // is sp3 at site 3. Here the input passes the checks on its layout and the computation itself
    // fails, so the window is hidden and computed is cleared.
    form->document().setcell(9, 5, "-1");
    dialogs.clear();
    dialogs.answervalue("3");
    w->execute();
    EXPECT_EQ(dialogs.last(), "Count data must not be negative");
    EXPECT_FALSE(w->isVisible());
    expectidle(w);
    EXPECT_FALSE(w->computed);
}

// Two species allow only one axis, however many environmental variables there are. The second axis
// box, which normally starts on axis 2, must then fall back to axis 1 instead of an index that
// does not exist.
TEST_F(ConstrainedFormTest, CcaOneAxis) {
    type(30, 2);
    // Two rows without either species get one.
    form->document().setcell(7, 11, "1");
    form->document().setcell(7, 13, "1");
    TccaForm* w = opencca();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible()) << dialogs.last().toStdString();
    EXPECT_EQ(w->pc1Combo->count(), 1);
    EXPECT_EQ(w->pc2Combo->count(), 1);
    EXPECT_EQ(w->pc1Combo->currentIndex(), 0);
    EXPECT_EQ(w->pc2Combo->currentIndex(), 0);
    EXPECT_EQ(w->TMSFMXGrid2->rowcount(), 2);
    EXPECT_EQ(w->PaintBox1->grc->ylabeltext, "Axis 1");
}

TEST_F(ConstrainedFormTest, RdaTablesTextAndPlot) {
    type(30, 12, 2);
    TrdaForm* w = openrda();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible()) << dialogs.last().toStdString();
    EXPECT_EQ(dialogs.requests[0].caption, "Redundancy analysis");
    EXPECT_EQ(dialogs.requests[0].text, "No. of explanatory vars:");
    expectidle(w);
    EXPECT_TRUE(w->triplotCheck->isChecked());
    EXPECT_EQ(w->triplotCheck->text(), "Explanatory vars");
    auto* tabs = w->findChild<QTabWidget*>();
    EXPECT_EQ(tabs->tabText(3), "Statistics");
    // Eigenvalues: 3 canonical and 12 residual axes; the last cumulative percentage is 100.
    TresultGrid* e = w->TMSFMXGrid2;
    // The 18 rows are the header, the two captions "Canonical" and "Residual", and 15 axes.
    // Residual axes continue the numbering, so the first is axis 4 in row 6 and the last is in row
    // 17, where the correlation stays empty.
    EXPECT_EQ(e->rowcount(), 3 + 12 + 3);
    EXPECT_EQ(gridrow(e, 0), QStringList({"Axis", "Eigenvalue", "%", "Cumulative %", "XY corr. (R)"}));
    EXPECT_EQ(e->cells(0, 1), "Canonical");
    EXPECT_EQ(e->cells(0, 5), "Residual");
    EXPECT_EQ(e->cells(0, 6), "4");
    EXPECT_EQ(e->cells(3, 17), "100");
    EXPECT_EQ(e->cells(4, 17), "");
    // Scores: the "?" of the mystery rows under the fitted scores, empty residual cells.
    TresultGrid* s = w->TMSFMXGrid1;
    // Three captions and the header add four rows. Sites fill rows 15 to 44, so the mystery rows
    // 29 and 30 are rows 43 and 44; column 4 is the first residual axis.
    EXPECT_EQ(s->rowcount(), 12 + 30 + 3 + 4);
    EXPECT_EQ(s->colcount(), 3 + 12 + 1);
    EXPECT_EQ(s->cells(0, 1), "Response");
    EXPECT_EQ(s->cells(0, 14), "Site");
    EXPECT_EQ(s->cells(0, 45), "Explanatory");
    EXPECT_EQ(s->cells(4, 44), "");
    EXPECT_NE(s->cells(1, 44), "?");
    const QString response = s->cells(1, 2);
    // Fitted scores are computed from the explanatory variables, which mystery rows lack, so their
    // canonical cells turn into "?" while the residual cells stay empty.
    w->fittedCheck->setChecked(true);
    EXPECT_EQ(s->cells(1, 44), "?");
    EXPECT_EQ(s->cells(3, 43), "?");
    EXPECT_EQ(s->cells(4, 44), "");
    // "Col amp:" changes the plot only.
    grcontext* grc = w->PaintBox1->grc;
    const double x = grc->grobjects.front()->x1;
    w->colSpin->setValue(2.0);
    EXPECT_DOUBLE_EQ(grc->grobjects.front()->x1, 2 * x); // the first response dot
    EXPECT_EQ(s->cells(1, 2), response);
    EXPECT_EQ(countobjects(grc, otype::Line), 3);
    // Fitted scores are still switched on, so the two mystery rows have no position and only 28
    // site labels are drawn.
    EXPECT_EQ(countobjects(grc, otype::Txt), 12 + 28 + 3);
    // The arrows: the correlations, shrunk by sqrt(d / sumeig) with scaling type 1.
    const auto firstline = [grc] {
        for (const auto& o : grc->grobjects)
            if (o->otyp == otype::Line)
                return o.get();
        return static_cast<grobject*>(nullptr);
    };
    EXPECT_NEAR(firstline()->x2, w->res.Rxz[1][1] * std::sqrt(w->res.d[1] / w->res.sumeig), 1e-15);
    w->scalingCheck->setChecked(true);
    EXPECT_NEAR(firstline()->x2, w->res.Rxz[1][1], 1e-15);
    // The overall test; the R² of the 28 active rows.
    const QString text = w->TMSFMXHTMLText1->markup();
    EXPECT_TRUE(text.startsWith("<b>Overall test</b><br><br><b>R<sup>2</sup> :</b><ind x=\"100\">"));
    EXPECT_TRUE(text.contains("<b>Perm <i>p</i>, n=999:</b><ind x=\"100\">0.001<br>"));
    showtab(w, "Statistics");
    w->copyButtonClick();
    // In the copied text the line breaks of the markup become newlines, the indent becomes a tab
    // and the superscript tags disappear.
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("Overall test\n\nR2 :\t0."));
}

TEST_F(ConstrainedFormTest, RdaWithoutDegreesOfFreedomShowsNA) {
    // Three sites with three explanatory variables leave N - M - 1 = -1 residual degrees of
    // freedom, so adjusted R², F and p are undefined. The window must still open, with no message
    // after the prompt.
    type(3, 4);
    TrdaForm* w = openrda("3");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(dialogs.last(), "No. of explanatory vars:");
    ASSERT_TRUE(w->isVisible());
    expectidle(w);
    const QString text = w->TMSFMXHTMLText1->markup();
    EXPECT_TRUE(text.contains("<sub>adj</sub> :</b><ind x=\"100\">NA<br>")) << text.toStdString();
    EXPECT_TRUE(text.contains("<b><i>F</i> :</b><ind x=\"100\">NA<br>"));
    EXPECT_TRUE(text.contains("n=999:</b><ind x=\"100\">NA<br>"));
}

TEST_F(ConstrainedFormTest, DcaWindow) {
    type(30, 12);
    // This analysis takes no environmental variables and asks nothing, so only the species columns
    // 7 to 18 are selected and no dialog text may be recorded.
    select(7, 3, 18, 32);
    auto* w = openwindow<TdetrendForm>({"Multivariate", "Ordination", "Detrended correspondence (DCA)"});
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
    EXPECT_FALSE(w->processing);
    EXPECT_TRUE(w->closeButton->isEnabled());
    EXPECT_TRUE(w->MKSpin->isEnabled());
    EXPECT_EQ(w->MKSpin->value(), 26);
    // decorana's eigenvalues.
    EXPECT_EQ(w->e1Label->text(), "0.4903");
    EXPECT_EQ(w->e4Label->text(), "0.01146");
    EXPECT_EQ(gridrow(w->TMSFMXGrid1, 0), QStringList({"", "Axis 1", "Axis 2", "Axis 3"}));
    EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 31);
    EXPECT_EQ(w->TMSFMXGrid2->rowcount(), 13);
    EXPECT_EQ(w->TMSFMXGrid2->cells(0, 1), "sp1");
    EXPECT_NEAR(w->TMSFMXGrid2->cells(1, 1).toInt(), 359, 1);
    grcontext* grc = w->PaintBox1->grc;
    ASSERT_NE(grc, nullptr);
    EXPECT_EQ(countobjects(grc, otype::Dot), 12 + 30);
    w->axisCheck->setChecked(true);
    EXPECT_EQ(grc->xlabeltext, "Axis 2");
    EXPECT_EQ(grc->ylabeltext, "Axis 3");
    // Without detrending: reciprocal averaging, the segments disabled.
    w->detrendCheck->setChecked(false);
    EXPECT_EQ(w->e2Label->text(), "0.2799");
    EXPECT_FALSE(w->MKSpin->isEnabled());
    w->detrendCheck->setChecked(true);
    EXPECT_TRUE(w->MKSpin->isEnabled());
    w->MKSpin->setValue(2);
    // The first axis has no earlier axis to be detrended against, so its eigenvalue does not
    // depend on the number of segments.
    EXPECT_EQ(w->e1Label->text(), "0.4903");

    // A row without positive values: empty cells beside its own name.
    for (int c = 7; c <= 18; ++c)
        form->document().setcell(c, 7, "0");
    dialogs.clear();
    w->execute();
    EXPECT_EQ(w->TMSFMXGrid1->cells(0, 5), "5");
    EXPECT_EQ(gridrow(w->TMSFMXGrid1, 5), QStringList({"5", "", "", ""}));
    EXPECT_NE(w->TMSFMXGrid1->cells(1, 6), "");

    // An axis that fails: "-" for its eigenvalue and empty cells.
    select(7, 3, 8, 6);
    // Four rows and two columns just meet the minimum size, but with sp2 all zero only one species
    // is left, which leaves no variation in proportions to extract an axis from. The later axes
    // then show "-" as well.
    for (int r = 3; r <= 6; ++r)
        form->document().setcell(8, r, "0");
    dialogs.clear();
    w->execute();
    EXPECT_EQ(dialogs.texts, std::vector<QString>{"Eigenanalysis failed for axis 1"});
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->e1Label->text(), "-");
    EXPECT_EQ(w->e4Label->text(), "-");
    EXPECT_EQ(gridrow(w->TMSFMXGrid1, 1), QStringList({"1", "", "", ""}));

    // Three rows are refused.
    select(7, 3, 18, 5);
    dialogs.clear();
    w->execute();
    EXPECT_EQ(dialogs.texts, std::vector<QString>{"At least 4 rows and 2 coumns required"});
    EXPECT_EQ(w->arr, nullptr);
    // The box was ticked above, so this is a real change that triggers its handler while arr is
    // null.
    w->axisCheck->setChecked(false); // does nothing without data
}

} // namespace
