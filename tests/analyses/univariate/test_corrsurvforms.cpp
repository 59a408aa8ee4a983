// The correlation, survival, count-ratio and combine-errors windows opened on typed data.
#include <QApplication>
#include <QCheckBox>
#include <QTabWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "analyses/univariate/combineErrorsUnit.h"
#include "analyses/univariate/correlationUnit.h"
#include "analyses/univariate/countratioUnit.h"
#include "analyses/univariate/survivalUnit.h"
#include "analyses/univariate/univariateforms.h"
#include "app/graphpane.h"
#include "graphics/graphmodel.h"
#include "numlib/messages.h"
#include "numlib/random.h"
#include "platform/resultgrid.h"
#include "platform/resulttext.h"
#include "tests/support/windowfixture.h"

namespace {

// Each test types columns into the data window, opens an analysis through its menu path and then
// reads the window's public widgets and the list of drawn objects. Message texts are collected in
// dialogs, so a refused input is checked by two things together: shown gives null and the last
// message is the expected one.
class CorrSurvFormsTest : public UnivariateWindowTest {
protected:
    // The base SetUp runs first because form is used here. The forms are registered before
    // updatemenus, since the tests reach every window through its menu path.
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        installnumlibmessages();
        registerunivariateforms();
        form->updatemenus();
    }
    // The message handler is set through a free function and would outlive this fixture, so an
    // empty one replaces it before the base class takes its own state down.
    void TearDown() override {
        setnlmessagehandler({});
        UnivariateWindowTest::TearDown();
    }
    // The window the menu item opened, or null when none is shown.
    template <typename T> T* shown(const QStringList& path) {
        // A window may exist and yet stay hidden after its input was refused; both cases come back
        // as null, so a caller needs one check only.
        T* w = openwindow<T>(path);
        return w && w->isVisible() ? w : nullptr;
    }
    // Column c goes to grid column c + 4 with its values from row 3, and the block is then
    // selected. Four columns of ten values select columns 4 to 7 and rows 3 to 12. The height
    // comes from the first column alone, so cols and its first entry must not be empty, and a
    // longer later column reaches below the selection.
    void typeblock(const std::vector<QStringList>& cols) {
        for (size_t c = 0; c < cols.size(); ++c)
            typecolumn(static_cast<int>(c + 4), QStringLiteral("v%1").arg(c + 1), cols[c]);
        select(4, 3, static_cast<int>(cols.size() + 3), static_cast<int>(2 + cols[0].size()));
    }
    // With TAVO_RENDER_DIR set, keeps a picture of every tab (or of the window) for a look.
    static void render(QWidget* w, QTabWidget* tabs, const QString& name) {
        const QString keep = qEnvironmentVariable("TAVO_RENDER_DIR");
        // An unset or empty variable stops the loop before its first pass, so normal runs write
        // nothing. Without tabs there is one pass, and the picture gets number 0.
        for (int tab = 0; !keep.isEmpty() && tab < (tabs ? tabs->count() : 1); ++tab) {
            if (tabs)
                tabs->setCurrentIndex(tab);
            // Pending layout and paint events of the tab just chosen are handled before the
            // picture is taken.
            QApplication::processEvents();
            w->grab().save(QStringLiteral("%1/%2-%3.png").arg(keep, name).arg(tab));
        }
    }
    // Counts drawn objects of one kind whatever their colour or position. Tests therefore mostly
    // compare counts before and after a change, or use data where the total is known.
    static int countkind(const grcontext* grc, otype kind) {
        int n = 0;
        for (const auto& o : grc->grobjects)
            n += o->otyp == kind;
        return n;
    }
};

// The first three columns hold the same numbers as the data of the correlation matrix tests, so
// the same R reference values apply here.
const QStringList tx = {"2.1", "3.4", "1.9", "5.6", "4.2", "3.3", "6.1", "2.8", "4.9", "3.7"};
const QStringList ty = {"1.2", "2.9", "2.2", "4.1", "3.0", "2.5", "5.2", "3.1", "3.3", "2.0"};
const QStringList tz = {"7", "3", "5", "2", "6", "4", "1", "8", "3", "5"};
const QStringList tw = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};

TEST_F(CorrSurvFormsTest, CorrelationTableFormatsAndBonferroni) {
    auto* w = shown<TcorrelationForm>({"Univariate", "Correlation"});
    // The path is tried before anything is typed, so the null result comes from the empty
    // selection.
    ASSERT_EQ(w, nullptr); // nothing selected: the reader's message, no window
    typeblock({tx, ty, tz, tw});
    w = shown<TcorrelationForm>({"Univariate", "Correlation"});
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    TresultGrid* g = w->corrGrid;
    EXPECT_EQ(g->cells(1, 0), "v1");
    EXPECT_EQ(g->cells(0, 4), "v4");
    EXPECT_EQ(g->cells(2, 2), "");
    // R 4.2 cor.test(v1, v2): r 0.863897, p 0.00126968.
    EXPECT_EQ(g->cells(1, 2), "0.8639");
    // Cells are addressed as column, row. In the opening mode r stands below the diagonal and p
    // above it; the next two radio buttons put one of them on both sides.
    EXPECT_EQ(g->cells(2, 1), "0.0012697");
    w->statisticRadio->setChecked(true);
    EXPECT_EQ(g->cells(2, 1), "0.8639");
    w->pRadio->setChecked(true);
    EXPECT_EQ(g->cells(1, 2), "0.0012697");
    w->bonfCheck->setChecked(true);
    // Four columns make 4 * 3 / 2 = 6 pairs, and 0.00126968 * 6 = 0.0076181. The loop below checks
    // that a product above 1 is capped.
    EXPECT_EQ(g->cells(1, 2), "0.0076181"); // times 6
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j)
            if (i != j)
                EXPECT_LE(g->cells(i, j).toDouble(), 1.0);
    // Permutation p: computed once; switching back and forth does not recompute.
    w->permutRadio->setChecked(true);
    EXPECT_TRUE(w->haveperm);
    EXPECT_NE(g->cells(1, 2), "NA");
    // Detects a hidden recomputation through the random generator: the first number after seed -5
    // is noted, the seed is set again and the modes are switched. Had the switch drawn any random
    // number, the next ran1 would differ from the noted one.
    setseed(-5);
    const double first = ran1();
    setseed(-5);
    w->statisticRadio->setChecked(true);
    w->permutRadio->setChecked(true);
    EXPECT_EQ(ran1(), first);
    // Partial correlation has no permutation values: "NA" stays "NA" under Bonferroni.
    w->partialRadio->setChecked(true);
    EXPECT_EQ(g->cells(1, 2), "NA");
    EXPECT_EQ(g->cells(3, 4), "NA");
    w->kendallRadio->setChecked(true);
    w->stat_and_pRadio->setChecked(true);
    w->ellipseCheck->setChecked(true);
    w->ppinkRadio->setChecked(true);
    render(w, w->TabControl1, "correlation");
    w->close();
}

TEST_F(CorrSurvFormsTest, CorrelationErrorsAndPlot) {
    typeblock({{"1", "2"}, {"3", "4"}});
    EXPECT_EQ(shown<TcorrelationForm>({"Univariate", "Correlation"}), nullptr);
    EXPECT_EQ(dialogs.last(), "At least 3 rows and 2 columns required");

    // A perfect rising pair and a perfect falling pair with "Ellipses": lines, no ellipse for them.
    const QStringList up = {"1", "2", "3", "4", "5"}, down = {"5", "4", "3", "2", "1"};
    typeblock({up, up, down});
    auto* w = shown<TcorrelationForm>({"Univariate", "Correlation"});
    ASSERT_NE(w, nullptr);
    // This pointer is read once and used after every redraw, so the test relies on the pane
    // keeping the same context object.
    grcontext* grc = w->PaintBox1->grc.get();
    ASSERT_NE(grc, nullptr);
    EXPECT_EQ(countkind(grc, otype::Colcircle), 9); // every cell of the 3 x 3 board
    EXPECT_EQ(countkind(grc, otype::Toplabel), 3);
    w->ellipseCheck->setChecked(true);
    int rising = 0, falling = 0;
    // Width 2 picks out the lines that stand for a correlation. The sign of y2 - y1 gives their
    // direction.
    for (const auto& o : grc->grobjects)
        if (o->otyp == otype::Line && o->width == 2)
            (o->y2 > o->y1 ? rising : falling) += 1;
    EXPECT_EQ(rising, 5);  // the diagonal (r = 1) and both cells of the pair (1, 2)
    EXPECT_EQ(falling, 4); // both cells of the pairs (1, 3) and (2, 3)
    EXPECT_EQ(countkind(grc, otype::Ellipse), 0);
    // "Lower triangle" off: the diagonal and the cells right of it; main diagonal off as well: only
    // the cells right of it.
    w->lowerCheck->setChecked(false);
    // Of the 9 cells, 3 on the diagonal and 3 right of it remain, with one line each.
    EXPECT_EQ(countkind(grc, otype::Line), 6);
    w->diagonalCheck->setChecked(false);
    EXPECT_EQ(countkind(grc, otype::Line), 3);
    w->close();
}

// Pins down what happens at exactly 0.05 by writing p values straight into the window. At 0.05 a
// pair gets no mark in any mode: the box needs p below 0.05, the cross and the blank need p above
// it. Other pairs keep their p, so they cancel out in the differences.
TEST_F(CorrSurvFormsTest, CorrelationSignificanceMarksAtTheBoundary) {
    typeblock({tx, ty, tz});
    auto* w = shown<TcorrelationForm>({"Univariate", "Correlation"});
    ASSERT_NE(w, nullptr);
    // Both mirrored entries are set because the board draws both cells of a pair.
    w->pvals[2][1] = w->pvals[1][2] = 0.05;
    grcontext* grc = w->PaintBox1->grc.get();
    w->ppinkRadio->setChecked(true);
    const int boxes = countkind(grc, otype::Rec);
    w->pvals[2][1] = w->pvals[1][2] = 0.049;
    // Writing to pvals draws nothing by itself, so the plot is rebuilt by hand.
    w->columnsplot();
    EXPECT_EQ(countkind(grc, otype::Rec), boxes + 2); // both cells of the pair
    w->pvals[2][1] = w->pvals[1][2] = 0.05;
    w->pcrossRadio->setChecked(true);
    const int crossed = countkind(grc, otype::Line);
    w->pvals[2][1] = w->pvals[1][2] = 0.051;
    w->columnsplot();
    // Two cells with two strokes each make four more lines.
    EXPECT_EQ(countkind(grc, otype::Line), crossed + 4);
    w->pvals[2][1] = w->pvals[1][2] = 0.05;
    w->pblankRadio->setChecked(true);
    const int circles = countkind(grc, otype::Colcircle);
    w->pvals[2][1] = w->pvals[1][2] = 0.051;
    w->columnsplot();
    EXPECT_EQ(countkind(grc, otype::Colcircle), circles - 2);
    w->close();
}

TEST_F(CorrSurvFormsTest, SurvivalWindow) {
    // Columns come in pairs of times and codes, where 1 is an event and 0 a censored case. For v1
    // the mean time is 11 / 4 = 2.75 and the hazard is events over total time, 2 / 11 = 0.18182.
    typeblock({{"3", "1", "2", "5"}, {"0", "1", "1", "0"}, {"4", "2", "6", "1"}, {"1", "1", "0", "1"}});
    auto* w = shown<TsurvivalForm>({"Univariate", "Survival analysis"});
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    const QString text = w->survival_HTMLText->markup();
    EXPECT_TRUE(text.startsWith("<b>v1</b><br><b>Average time:</b><ind x=\"100\">2.75<ind x=\"200\"><b>Average "
                                "hazard:</b><ind x=\"300\">0.18182<br><br><b>v3</b><br>"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("<b>Log rank test</b><br><b>chi<sup>2</sup>:</b><ind x=\"100\">"));
    EXPECT_TRUE(text.contains("<b>Tarone-Ware test</b><br>"));
    TresultGrid* g = w->TMSFMXGrid1;
    EXPECT_EQ(g->cells(0, 0), "t");
    EXPECT_EQ(g->cells(1, 0), "S");
    EXPECT_EQ(g->cells(0, 2), "1");
    // One of four cases fails at time 1, leaving 0.75; the next fails at time 2, leaving 0.5.
    EXPECT_EQ(g->cells(1, 2), "0.75");
    EXPECT_EQ(g->cells(1, 3), "0.5");
    EXPECT_EQ(g->cells(3, 4), "0.25"); // group 2: events at 1, 2 and 4, a censored case at 6
    grcontext* grc = w->PaintBox1->grc.get();
    EXPECT_EQ(countkind(grc, otype::Polyline), 2);
    EXPECT_EQ(grc->yscalestart, 0.0);
    EXPECT_EQ(grc->yscaleend, 1.0);
    w->censorCheck->setChecked(true);
    // One mark for each censored case: times 3 and 5 in the first group, 6 in the second.
    EXPECT_EQ(countkind(grc, otype::Line), 3);
    render(w, w->TabControl1, "survival");
    w->close();

    // Every case an event at one time: the three failure lines. One group: its block, no tests.
    form->document().setcolcount(4);
    // When all cases at risk fail at the same single time, the variance of the log rank statistic
    // is zero, and its weighted variants share that, so no test has a value.
    typeblock({{"4", "4"}, {"1", "1"}, {"4", "4", "4"}, {"1", "1", "1"}});
    w = shown<TsurvivalForm>({"Univariate", "Survival analysis"});
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->survival_HTMLText->markup().endsWith(
        "<b>Log rank test failed</b><br><b>Wilcoxon test failed</b><br><b>Tarone-Ware test failed</b><br>"));
    w->close();
    form->document().setcolcount(4);
    typeblock({{"4", "2", "3"}, {"1", "0", "1"}});
    w = shown<TsurvivalForm>({"Univariate", "Survival analysis"});
    ASSERT_NE(w, nullptr);
    // Two events over a total time of 4 + 2 + 3 = 9 give 0.22222.
    EXPECT_TRUE(w->survival_HTMLText->markup().endsWith("<b>Average hazard:</b><ind x=\"300\">0.22222<br><br>"));
    EXPECT_FALSE(w->survival_HTMLText->markup().contains("test"));
    w->close();

    const struct {
        std::vector<QStringList> cols;
        const char* msg;
    } bad[] = {{{{"1", "2"}, {"1", "0"}, {"3", "4"}}, "Even number of columns must be selected"},
               {{{"1"}, {"1"}}, "More than one value must be given"},
               {{{"1", "2"}, {"1", "2"}}, "Censoring codes must be 0 or 1"},
               {{{"1", "0"}, {"1", "1"}}, "Times must be positive"}};
    for (const auto& b : bad) {
        form->document().setcolcount(4);
        typeblock(b.cols);
        dialogs.clear();
        EXPECT_EQ(shown<TsurvivalForm>({"Univariate", "Survival analysis"}), nullptr);
        EXPECT_EQ(dialogs.last(), b.msg);
    }
}

TEST_F(CorrSurvFormsTest, CountRatioWindow) {
    // Nothing is typed or selected beforehand: this window works from the counts in its own edit
    // fields.
    auto* w = shown<TcountratioForm>({"Univariate", "Ratios of counts CI"});
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->aEdit->text(), "50");
    w->computeButton->click();
    // The compared text stops before the interval limits; of the bootstrap interval only the
    // heading is checked.
    EXPECT_TRUE(w->p_HTMLText->markup().startsWith(
        "<b><i>r</i> :</b><ind x=\"40\">1<ind x=\"150\"><b><i>N</i> :</b><ind x=\"190\">150<br><br><b>95% CI, "
        "parametric:</b><ind x=\"200\">"));
    EXPECT_TRUE(w->p_HTMLText->markup().contains("<br><b>95% CI, bootstrap (percentile):</b><ind x=\"200\">"));
    w->bEdit->setText("-2");
    w->computeButton->click();
    // The whole text is compared, so the message must replace the earlier result and not follow
    // it.
    EXPECT_EQ(w->p_HTMLText->markup(), "Invalid value for b<br>");
    w->bEdit->setText("40");
    w->computeButton->click();
    render(w, nullptr, "countratio");
    w->close();
}

TEST_F(CorrSurvFormsTest, CombineErrorsWindow) {
    typeblock({{"10", "12", "14"}, {"1", "1", "2"}});
    auto* w = shown<TcombineErrorsForm>({"Univariate", "Combine errors"});
    ASSERT_NE(w, nullptr);
    // Weights are 1 / sd^2, here 1, 1 and 0.25 with sum 2.25. The mean is (10 + 12 + 3.5) / 2.25 =
    // 11.333 and its error 1 / sqrt(2.25) = 0.66667.
    EXPECT_EQ(w->meanLabel->text(), "11.333");
    EXPECT_EQ(w->stdLabel->text(), "0.66667");
    EXPECT_EQ(w->startEdit->text(), "10");
    EXPECT_EQ(w->endEdit->text(), "14");
    grcontext* grc = w->PaintBox1->grc.get();
    EXPECT_EQ(countkind(grc, otype::Polyline), 1);
    render(w, nullptr, "combineerrors");
    // A start above the end: no histogram, no curve, no message.
    dialogs.clear();
    w->startEdit->setText("20");
    w->startEditChange();
    EXPECT_EQ(countkind(grc, otype::Polyline), 0);
    EXPECT_TRUE(dialogs.texts.empty());
    w->close();

    // Equal values: the mean and error, and one "No spread in data".
    typeblock({{"5", "5", ""}, {"1", "2", "3"}});
    dialogs.clear();
    w = shown<TcombineErrorsForm>({"Univariate", "Combine errors"});
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->meanLabel->text(), "5");
    EXPECT_EQ(dialogs.texts, std::vector<QString>{"No spread in data"});
    w->close();

    // In the second case each column holds a number, but neither row is complete, so no usable
    // pair remains. The last case shows that a standard deviation of 0 is refused too.
    const struct {
        std::vector<QStringList> cols;
        const char* msg;
    } bad[] = {{{{"1", "2"}}, "Two columns required"},
               {{{"1", ""}, {"", "2"}}, "More than one value must be given"},
               {{{"1", "2"}, {"1", "0"}}, "Standard deviations must be positive"}};
    for (const auto& b : bad) {
        form->document().setcolcount(4);
        typeblock(b.cols);
        dialogs.clear();
        EXPECT_EQ(shown<TcombineErrorsForm>({"Univariate", "Combine errors"}), nullptr);
        EXPECT_EQ(dialogs.last(), b.msg);
    }
}

} // namespace
