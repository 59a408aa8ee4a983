// The MANOVA, Box's M, multivariate normality and paired Hotelling windows opened through their
// menu items on data typed into the grid.
#include <cmath>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>

#include "analyses/multivariate_tests/boxmUnit.h"
#include "analyses/multivariate_tests/manovaUnit.h"
#include "analyses/multivariate_tests/multinormUnit.h"
#include "analyses/multivariate_tests/multivariatetestsforms.h"
#include "analyses/multivariate_tests/pairhotelUnit.h"
#include "numlib/messages.h"
#include "numlib/random.h"
#include "platform/forms.h"
#include "platform/resultgrid.h"
#include "platform/resulttext.h"
#include "tests/support/menuopening.h"
#include "tests/analyses/multivariate_tests/mvformfixture.h"
#include "tests/analyses/multivariate_tests/mvdata.h"
#include "tests/support/windowfixture.h"

namespace {

// Fixture for the tests below: they put a data matrix into the grid through typerows, open a
// window from its menu item and read back its markup, grid cells and the recorded dialogs. Typing
// again and reopening is how a test feeds new data to a window that is already open.
class MvTestsFormTest : public MvFormTest {
protected:
    // Types the rows as a group column (col 4, group names "g1", "g2", …, "?" for none) and
    // value columns, and selects them all.
    void typerows(const Tgrouprows& rows) {
        // Element 0 of a row is the group and the rest are values, so values has one list fewer
        // than a row has elements. rows must not be empty, because the first row sets the number
        // of columns, and no later row may be longer, or values[j - 1] would run past the end.
        QStringList groups;
        std::vector<QStringList> values(rows[0].size() - 1);
        for (const auto& r : rows) {
            // Missing groups and missing values have different marker constants, but both are
            // typed as "?". Seventeen significant digits let a double survive the trip through
            // text unchanged, so the windows compute on the same numbers as the reference values.
            groups << (r[0] == MISSINGINT ? QStringLiteral("?") : QStringLiteral("g%1").arg(r[0]));
            for (size_t j = 1; j < r.size(); ++j)
                values[j - 1] << (r[j] == MISSING ? QStringLiteral("?") : QString::number(r[j], 'g', 17));
        }
        // Group labels go in as names, "g1" for 1, which is why the result grids are expected to
        // show g1, g2 and g3 in their headings.
        typecolumn(4, "grp", groups, "Group");
        for (size_t j = 0; j < values.size(); ++j)
            typecolumn(static_cast<int>(5 + j), QStringLiteral("v%1").arg(j + 1), values[j]);
        // The corners are left, top, right, bottom, and the data start at grid row 3. Eighteen
        // rows with three value columns give 4, 3, 7, 20, the same block that the normality test
        // selects by hand.
        select(4, 3, static_cast<int>(4 + values.size()), static_cast<int>(2 + rows.size()));
    }
};

// Indent tags of the result markup, shared by the expected strings. In copied plain text they come
// out as tabs.
const QString ind100 = "<ind x=\"100\">", ind200 = "<ind x=\"200\">", ind300 = "<ind x=\"300\">";

// ---- MANOVA ---------------------------------------------------------------------------------

TEST_F(MvTestsFormTest, ManovaSummaryPairModesAndConstraints) {
    typerows(manovadata);
    auto* w = open<TmanovaForm>("MANOVA");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "MANOVA");
    // With three value columns, at most two constraints can be taken off and still leave one
    // dimension to test.
    EXPECT_EQ(w->constraintSpin->maximum(), 2);
    // R summary(manova(...)) to 4 digits.
    EXPECT_EQ(w->TMSFMXHTMLText1->markup(),
              "<b>Wilks\u00B4 lambda:</b>" + ind100 + "0.08372" + ind200 + "<b>Pillai trace:</b>" + ind300 +
                  "1.343<br><b>df1:</b>" + ind100 + "6" + ind200 + "<b>df1:</b>" + ind300 + "6<br><b>df2:</b>" +
                  ind100 + "26" + ind200 + "<b>df2:</b>" + ind300 + "28<br><b><i>F</i>:</b>" + ind100 + "10.64" +
                  ind200 + "<b><i>F</i>:</b>" + ind300 + "9.548<br><b><i>p</i> (same):</b>" + ind100 + "5.598E-06" +
                  ind200 + "<b><i>p</i> (same):</b>" + ind300 + "9.76E-06<br>");
    // The text page is in front here, so the button copies the summary; further down the same
    // button copies the pair grid once that page is current.
    w->copyButtonClick();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("Wilks\u00B4 lambda:\t0.08372\tPillai trace:\t1.343\n"));

    // The pair grid in its four modes (R: pairwise D² and pf on the pooled covariance).
    const TresultGrid* g = w->pairGrid;
    // Three groups plus the heading column.
    ASSERT_EQ(g->colcount(), 4);
    EXPECT_EQ(g->cells(1, 0), "g1");
    EXPECT_EQ(g->cells(0, 3), "g3");
    // Modes 0 and 1 show the same p values for these data. Mode 2 multiplies them by the three
    // pairs, 0.044559 * 3 = 0.13368, and mode 3 shows the distances. The flag is for pair 2, 1
    // alone, whose shading is lost once its p has been multiplied.
    const struct {
        int mode;
        QString c21, c31, c32;
        bool coloured21;
    } modes[] = {{0, "0.044559", "0.00039909", "0.0025675", true},
                 {1, "0.044559", "0.00039909", "0.0025675", true},
                 {2, "0.13368", "0.0011973", "0.0077025", false},
                 {3, "6.4817", "20.204", "15.273", false}};
    // Changing the combo index refills the same grid object, so g stays valid through the loop.
    // Cells are read on both sides of the diagonal because the table must be symmetric.
    for (const auto& m : modes) {
        w->pairwiseCombo->setCurrentIndex(m.mode);
        EXPECT_EQ(g->cells(2, 1), m.c21) << m.mode;
        EXPECT_EQ(g->cells(1, 2), m.c21) << m.mode;
        EXPECT_EQ(g->cells(3, 1), m.c31) << m.mode;
        EXPECT_EQ(g->cells(2, 3), m.c32) << m.mode;
        EXPECT_EQ(g->cells(2, 2), "");
        EXPECT_EQ(g->cellcolor(2, 1), m.coloured21 ? 0xFFFAEBD7u : 0xFFFFFFFFu) << m.mode;
        // Pair 3, 1 stays shaded in mode 2, as 0.0011973 is still small. Distances in mode 3 are
        // not p values and get the plain white background.
        EXPECT_EQ(g->cellcolor(3, 1), m.mode == 3 ? 0xFFFFFFFFu : 0xFFFAEBD7u) << m.mode;
        EXPECT_EQ(g->cellcolor(1, 1), 0xFFFFFFFFu);
    }
    // The loop ended in mode 3, so the copied rows hold distances, with an empty field for the
    // diagonal cell of g1.
    w->TabControl1->setCurrentIndex(1);
    w->copyButtonClick();
    EXPECT_EQ(QApplication::clipboard()->text().section('\n', 0, 1), "\tg1\tg2\tg3\ng1\t\t6.4817\t20.204");

    // The most constraints: p = 1, Pillai's F "Big" with p 0; lambda and V unchanged.
    w->pairwiseCombo->setCurrentIndex(0);
    // Setting the spin box recomputes the open window without a new menu request. One dimension is
    // left, so df1 = 1 * (3 - 1) = 2, and the F of lambda is (1 - 0.08372) / 0.08372 * 15 / 2,
    // about 82.09. The trace of 1.343 exceeds the one dimension left, so V / (1 - V) has no
    // positive denominator.
    w->constraintSpin->setValue(2);
    const QString text = w->TMSFMXHTMLText1->markup();
    EXPECT_TRUE(text.startsWith("<b>Wilks\u00B4 lambda:</b>" + ind100 + "0.08372" + ind200 + "<b>Pillai trace:</b>" +
                                ind300 + "1.343<br><b>df1:</b>" + ind100 + "2"));
    EXPECT_TRUE(
        text.contains("<b><i>F</i>:</b>" + ind100 + "82.09" + ind200 + "<b><i>F</i>:</b>" + ind300 + "Big<br>"));
    EXPECT_TRUE(text.endsWith("<b><i>p</i> (same):</b>" + ind300 + "0<br>"));
    EXPECT_EQ(g->cells(3, 1), "5.9475E-06");
    EXPECT_TRUE(dialogs.texts.empty());
}

TEST_F(MvTestsFormTest, ManovaBonferroniCapFailedPairsAndRefusals) {
    // Labels 1, 2, 3 in turn: groups alike, Bonferroni values above 1 are shown as 1.
    Tgrouprows rows = manovadata;
    // Replacing the labels in rotation spreads the true groups evenly over the new ones, which
    // makes the pairwise p values large.
    for (size_t k = 0; k < rows.size(); ++k)
        rows[k][0] = 1.0 + k % 3;
    typerows(rows);
    auto* w = open<TmanovaForm>("MANOVA");
    ASSERT_NE(w, nullptr);
    w->pairwiseCombo->setCurrentIndex(0);
    const double p = w->pairGrid->cells(2, 1).toDouble();
    // The cap can be seen only if the raw p exceeds one third, since three pairs multiply it by 3.
    // This guards the data, so that the "1" expected next really comes from the cap.
    ASSERT_GT(p, 1.0 / 3);
    w->pairwiseCombo->setCurrentIndex(2);
    EXPECT_EQ(w->pairGrid->cells(2, 1), "1");
    EXPECT_EQ(w->pairGrid->cellcolor(2, 1), 0xFFFFFFFFu);

    // A constant column: the pooled covariance is singular, every pair shows "fail".
    rows = manovadata;
    // Index 3 is the third value column, as index 0 holds the group.
    for (auto& r : rows)
        r[3] = 3;
    typerows(rows);
    // Cleared before opening, so that the first recorded text belongs to this computation.
    dialogs.clear();
    w = open<TmanovaForm>("MANOVA");
    ASSERT_FALSE(dialogs.texts.empty());
    EXPECT_TRUE(dialogs.texts.front().startsWith("Error in Gauss"));
    for (int mode = 0; mode < 4; ++mode) {
        w->pairwiseCombo->setCurrentIndex(mode);
        // Cells from both triangles, because a failed pair has to be marked on either side of the
        // diagonal and stay unshaded in all four modes.
        for (const auto& [i, j] : {std::pair{1, 2}, {2, 1}, {3, 1}, {2, 3}}) {
            EXPECT_EQ(w->pairGrid->cells(i, j), "fail") << mode;
            EXPECT_EQ(w->pairGrid->cellcolor(i, j), 0xFFFFFFFFu) << mode;
        }
    }

    // Refused selections keep the window's previous results.
    const QString shown = w->TMSFMXHTMLText1->markup();
    rows = manovadata;
    rows[4][2] = MISSING;
    typerows(rows);
    dialogs.clear();
    open<TmanovaForm>("MANOVA");
    // Comparing the whole list also proves that there was one dialog and no more. The list is not
    // cleared before the next refusal, hence last() there.
    EXPECT_EQ(dialogs.texts, std::vector<QString>{"Missing values not supported"});
    rows = manovadata;
    rows[4][0] = MISSINGINT;
    typerows(rows);
    open<TmanovaForm>("MANOVA");
    EXPECT_EQ(dialogs.last(), "Group column can not contain unknown values");
    EXPECT_EQ(w->TMSFMXHTMLText1->markup(), shown);
}

// ---- Box's M --------------------------------------------------------------------------------

TEST_F(MvTestsFormTest, BoxMTextBusyStateAndReentry) {
    typerows(manovadata);
    // A fixed seed makes the random relabellings the same in every run of the test.
    setseed(-2);
    // Filled in by the handler below. busy starts as true, so by itself it would pass if the
    // window were not found; the comparison of during with w rules that out.
    TboxmForm* during = nullptr;
    int calls = 0;
    bool busy = true;
    // While the test runs: indicator shown, Close disabled, processing set; a second request
    // through the menu does nothing.
    const auto old = setnlkeepalivehandler([&] {
        // Acts once, on a call well inside the run, which makes 8001 of them. The other calls are
        // just counted.
        if (++calls != 10)
            return;
        // open has not returned yet at this point, so the window has to be looked up among the
        // open forms.
        for (QWidget* f : openforms())
            if (auto* b = qobject_cast<TboxmForm*>(f))
                during = b;
        if (!during)
            return;
        // isHidden reports the indicator's own state, whether or not its parents are on screen.
        busy = during->processing && !during->closeButton->isEnabled() && !during->AniIndicator1->isHidden();
        // Calling the handler directly gets past the disabled button, so this checks that the
        // close request itself is ignored during a run.
        during->closeButtonClick();
        // If this request started a second computation, the keep-alive count checked below would
        // rise above that of one run.
        form->menuaction({"Multivariate", "Tests", "Box's M for equal var-covar"})->trigger();
    });
    auto* w = open<TboxmForm>("Box's M for equal var-covar");
    // The handler captures local variables by reference, so the former one must be put back before
    // this test returns.
    setnlkeepalivehandler(old);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(during, w);
    EXPECT_TRUE(busy);
    // One run: 1 + 1999 labellings of 3 groups and the pooled matrix, and the first event run.
    EXPECT_EQ(calls, 2000 * 4 + 1);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->processing);
    EXPECT_TRUE(w->closeButton->isEnabled());
    EXPECT_TRUE(w->AniIndicator1->isHidden());
    // statsmodels test_cov_oneway to 5 digits.
    const QString text = w->TMSFMXHTMLText1->markup();
    // The first degrees of freedom follow from three variables and three groups: 3 * 4 / 2 * (3 -
    // 1) = 12.
    EXPECT_TRUE(
        text.startsWith("<b>Box\u00B4s <i>M</i> test</b><br><br><b>Box\u00B4s <i>M</i>:</b><ind x=\"150\">10<br>"
                        "<b><i>F</i>:</b><ind x=\"150\">0.57358<br><b><i>df1; df2</i>:</b><ind x=\"150\">12; "
                        "869.2<br><b><i>p</i> (equal var-covar):</b><ind x=\"150\">0.86446<br>"))
        << text.toStdString();
    // The end anchor also proves that no line about redrawn labellings follows the Monte Carlo p.
    const QRegularExpression mc("<b>Monte Carlo <i>p</i>:</b><ind x=\"150\">([0-9.]+)<br>$");
    const auto match = mc.match(text);
    ASSERT_TRUE(match.hasMatch()) << text.toStdString();
    const double pmc = match.captured(1).toDouble();
    // The actual labelling counts among the 2000, so the smallest possible p is 1 / 2000 = 0.0005.
    // The exact value depends on the random draws, and just its range is checked.
    EXPECT_GE(pmc, 0.0005);
    EXPECT_LE(pmc, 1.0);
    EXPECT_TRUE(dialogs.texts.empty());
}

TEST_F(MvTestsFormTest, BoxMGivesTheMonteCarloPWhenRelabellingsAreSingular) {
    // Some relabellings of these rows give a singular group matrix: they are drawn again, the Monte
    // Carlo p is given, and a line says how many were redrawn; no dialog.
    typerows(nearsingulardata);
    setseed(-2);
    auto* w = open<TboxmForm>("Box's M for equal var-covar");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
    const QString text = w->TMSFMXHTMLText1->markup();
    EXPECT_TRUE(text.contains("<b>Box\u00B4s <i>M</i>:</b><ind x=\"150\">27.768<br>")) << text.toStdString();
    const QRegularExpression mc("<b>Monte Carlo <i>p</i>:</b><ind x=\"150\">([0-9.]+)<br>"
                                "<b>Redrawn \\(singular\\):</b><ind x=\"150\">([0-9]+)<br>$");
    // The first capture is the Monte Carlo p, the second the number of redrawn labellings, which
    // must be above zero or these data would not exercise the redrawing.
    const auto match = mc.match(text);
    ASSERT_TRUE(match.hasMatch()) << text.toStdString();
    EXPECT_GE(match.captured(1).toDouble(), 0.0005);
    EXPECT_LE(match.captured(1).toDouble(), 1.0);
    EXPECT_GT(match.captured(2).toInt(), 0);
}

TEST_F(MvTestsFormTest, BoxMStopsAndRefusals) {
    // A group of one row: "Singular covariance matrix", the window shown with its former text.
    typerows({{1, 1, 2}, {1, 2, 3}, {1, 4, 1}, {2, 3, 1}, {1, 2, 2}});
    auto* w = open<TboxmForm>("Box's M for equal var-covar");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(dialogs.texts, std::vector<QString>{"Singular covariance matrix"});
    EXPECT_TRUE(w->isVisible());
    // The window is new in this test, so its former text is empty.
    EXPECT_EQ(w->TMSFMXHTMLText1->markup(), "");
    // Stopping early must also undo the busy state, or the window could not be closed.
    EXPECT_FALSE(w->processing);
    EXPECT_TRUE(w->closeButton->isEnabled());

    // In turn: a row without a group, a row without its second value, and rows that all belong to
    // group 1.
    const struct {
        Tgrouprows rows;
        QString refusal;
    } cases[] = {
        {{{1, 1, 2}, {1, 2, 3}, {MISSINGINT, 3, 1}, {2, 5, 1}, {2, 5, 2}},
         "Group column can not contain unknown values"},
        {{{1, 1, 2}, {1, 2, 3}, {2, 3, MISSING}, {2, 5, 1}}, "Missing values not supported"},
        {{{1, 1, 2}, {1, 2, 3}, {1, 3, 1}, {1, 5, 1}}, "At least two groups required"},
    };
    for (const auto& c : cases) {
        typerows(c.rows);
        // The first pass also drops the singular matrix message from above, so each list holds the
        // refusal alone.
        dialogs.clear();
        open<TboxmForm>("Box's M for equal var-covar");
        EXPECT_EQ(dialogs.texts, std::vector<QString>{c.refusal});
    }
}

// ---- Multivariate normality ---------------------------------------------------------------------

TEST_F(MvTestsFormTest, MultinormTextGroupsAndSmallSamples) {
    // Without a group column: "Within-groups" cleared and disabled.
    Tgrouprows rows = manovadata;
    typerows(rows);
    // Replaces the selection made by typerows with one that starts a column further right and so
    // leaves out the groups.
    select(5, 3, 7, 20);
    auto* w = open<TmultinormForm>("Multivariate normality");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_FALSE(w->groupCheck->isEnabled());
    EXPECT_FALSE(w->groupCheck->isChecked());
    // Mardia and Doornik-Hansen by their formulas in NumPy, 4 digits.
    const QString ind350 = "<ind x=\"350\">";
    // The statistics can be checked by hand for n = 18 and p = 3: skewness 18 * 0.7006 / 6 = 2.102
    // with 3 * 4 * 5 / 6 = 10 degrees of freedom, and kurtosis (10.09 - 15) / sqrt(8 * 15 / 18) =
    // -1.9.
    EXPECT_EQ(w->TMSFMXHTMLText->markup(),
              "<b>Mardia tests</b><br><br><b>Parameter" + ind100 + "Value" + ind200 + "Statistic" + ind300 + "df" +
                  ind350 + "<i>p</i> (normal)</b><br><b>Skewness:</b>" + ind100 + "0.7006" + ind200 + "2.102" + ind300 +
                  "10" + ind350 + "0.9955<br><b>Skewness, small<br>sample corrected:</b>" + ind200 + "2.662" + ind300 +
                  "10" + ind350 + "0.9883<br><b>Kurtosis:</b>" + ind100 + "10.09" + ind200 + "-1.9" + ind350 +
                  "0.0574<br><br><b>Doornik and Hansen omnibus</b><br><b><i>E<sub>p</sub></i>:</b>" + ind100 +
                  "2.377<br><b><i>p</i> (normal):</b>" + ind100 + "0.882<br>");

    // With the group column: enabled, and ticking it recomputes within groups (NumPy: 5.294).
    select(4, 3, 7, 20);
    w = open<TmultinormForm>("Multivariate normality");
    EXPECT_TRUE(w->groupCheck->isEnabled());
    // Selecting a group column does not change the result by itself: 2.377 is still the value over
    // all rows until the box is ticked.
    EXPECT_TRUE(w->TMSFMXHTMLText->markup().contains(ind100 + "2.377<br>"));
    w->groupCheck->setChecked(true);
    EXPECT_TRUE(w->TMSFMXHTMLText->markup().contains("<b>Skewness:</b>" + ind100 + "0.9262"));
    EXPECT_TRUE(w->TMSFMXHTMLText->markup().contains(ind100 + "5.294<br>"));
    EXPECT_TRUE(dialogs.texts.empty());

    // Five rows: "Omnibus test failed", the omnibus "N/A", the Mardia lines computed.
    rows.resize(5);
    typerows(rows);
    w = open<TmultinormForm>("Multivariate normality");
    EXPECT_EQ(dialogs.texts, std::vector<QString>{"Omnibus test failed"});
    EXPECT_TRUE(w->TMSFMXHTMLText->markup().contains("<b>Skewness:</b>" + ind100 + "1.852"));
    EXPECT_TRUE(w->TMSFMXHTMLText->markup().endsWith("<b><i>E<sub>p</sub></i>:</b>" + ind100 +
                                                     "N/A<br><b><i>p</i> (normal):</b>" + ind100 + "N/A<br>"));

    // A refused first computation leaves a new window unshown.
    w->close();
    // A closed window is deleted through a deferred event, which is not handled until control
    // returns to the event loop. Sending it here makes the next open build a new window instead of
    // finding the old one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    rows = manovadata;
    for (auto& r : rows)
        r[2] = 7;
    typerows(rows);
    dialogs.clear();
    w = open<TmultinormForm>("Multivariate normality");
    EXPECT_EQ(dialogs.texts, std::vector<QString>{"Data contains column with zero variance"});
    EXPECT_FALSE(w->isVisible());
}

// ---- Matrices singular within rounding ----------------------------------------------------------

TEST_F(MvTestsFormTest, SingularMatricesSayTheTestCannotBeComputed) {
    // One more variable, the sum of two others typed with one decimal (R 4.2: summary(manova())
    // "residuals have rank 3 < 4"; solve(cov(D)) "system is computationally singular").
    const auto withsum = [](Tgrouprows rows, size_t a, size_t b) {
        // rows is a copy, so the shared data set stays as it was. Rounding to one decimal removes
        // binary noise, 0.1 + 0.2 becoming 0.3, and leaves a column that equals the sum only
        // within rounding, so an exact test for zero could miss the singularity.
        for (auto& r : rows)
            r.push_back(std::round((r[a] + r[b]) * 10) / 10);
        return rows;
    };
    typerows(withsum(manovadata, 1, 2));
    auto* m = open<TmanovaForm>("MANOVA");
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->isVisible());
    EXPECT_EQ(dialogs.texts, std::vector<QString>{"Singular within-group covariance matrix, can not run MANOVA"});
    const QString error = QStringLiteral("error");
    // The degrees of freedom depend on counts alone and are still given: 4 * 2 = 8, 2 * (18 - 3 -
    // 4 + 1) = 24 and 2 * (15 - 4 + 2) = 26.
    EXPECT_EQ(m->TMSFMXHTMLText1->markup(),
              "<b>Wilks\u00B4 lambda:</b>" + ind100 + error + ind200 + "<b>Pillai trace:</b>" + ind300 + error +
                  "<br><b>df1:</b>" + ind100 + "8" + ind200 + "<b>df1:</b>" + ind300 + "8<br><b>df2:</b>" + ind100 +
                  "24" + ind200 + "<b>df2:</b>" + ind300 + "26<br><b><i>F</i>:</b>" + ind100 + error + ind200 +
                  "<b><i>F</i>:</b>" + ind300 + error + "<br><b><i>p</i> (same):</b>" + ind100 + error + ind200 +
                  "<b><i>p</i> (same):</b>" + ind300 + error + "<br>");
    EXPECT_EQ(m->pairGrid->cells(1, 2), "fail");

    dialogs.clear();
    typerows(withsum(pairdata, 1, 3));
    auto* h = open<TpairhotelForm>("Paired Hotelling");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(dialogs.texts, std::vector<QString>{"Singular covariance matrix"});
    // Unlike the MANOVA window above, this one stays hidden after the failure, though its text has
    // been written.
    EXPECT_FALSE(h->isVisible());
    EXPECT_TRUE(h->TMSFMXHTMLText1->markup().contains("<b><i>T</i><sup>2</sup>:</b><ind x=\"120\">error<br>"));
    EXPECT_FALSE(h->TMSFMXHTMLText1->markup().contains("Exact"));
}

// ---- Paired Hotelling -----------------------------------------------------------------------

TEST_F(MvTestsFormTest, PairedHotellingTextAndSingularPatterns) {
    typerows(pairdata);
    auto* w = open<TpairhotelForm>("Paired Hotelling");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Paired Hotelling's test");
    // R: T², F and pf to 5 digits; the exact p (364 + 1)/(1024 + 1) to 4.
    const QString ind = "<ind x=\"120\">";
    // Ten pairs and three variables give df2 = 10 - 3 = 7 and F = 4.9984 * 7 / (3 * 9) = 1.2959.
    // The 1024 are the 2^10 ways to swap the members of the pairs.
    EXPECT_EQ(w->TMSFMXHTMLText1->markup(), "<b><i>T</i><sup>2</sup>:</b>" + ind + "4.9984<br><b><i>F</i>:</b>" + ind +
                                                "1.2959<br><b>df1:</b>" + ind + "3<br><b>df2:</b>" + ind +
                                                "7<br><b><i>p</i> (same):</b>" + ind +
                                                "0.34867<br><b>Exact <i>p</i> (same):</b>" + ind + "0.3561<br>");
    EXPECT_FALSE(w->arr); // released after the computation
    w->copyButtonClick();
    EXPECT_EQ(QApplication::clipboard()->text().section('\n', 0, 0), "T2:\t4.9984");

    // A singular S* ends the exact test with one message; the window is not shown again.
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The pair differences are (1, 0), (2, 1) and (-3, -2), whose own covariance is regular. With
    // the third sign turned they are (1, 0), (2, 1) and (3, 2), which lie on one line, so that
    // pattern is singular.
    typerows({{1, 1, 0}, {1, 2, 1}, {1, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 3, 2}});
    w = open<TpairhotelForm>("Paired Hotelling");
    EXPECT_EQ(dialogs.texts.size(), 1u);
    EXPECT_TRUE(dialogs.last().startsWith("Error in Gauss"));
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->TMSFMXHTMLText1->markup().contains("Exact"));

    // Unequal groups are refused.
    Tgrouprows rows = pairdata;
    // Dropping the last row leaves one group a row short, so its rows can no longer be paired.
    rows.pop_back();
    typerows(rows);
    dialogs.clear();
    open<TpairhotelForm>("Paired Hotelling");
    EXPECT_EQ(dialogs.texts, std::vector<QString>{"The two groups have unequal number of rows"});
}

} // namespace
