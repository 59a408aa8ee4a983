// The "Linear fit" window opened through Model > Linear > "Bivariate" on data typed into the grid.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include "analyses/model/linfitforms.h"
#include "analyses/model/linmodUnit.h"
#include "app/graphpane.h"
#include "graphics/graphmodel.h"
#include "numlib/messages.h"
#include "numlib/random.h"
#include "platform/resultgrid.h"
#include "platform/resulttext.h"
#include "tests/support/menuopening.h"
#include "tests/support/windowfixture.h"

// Drives the line-fit window as a user would: a test types columns into the grid, selects them,
// opens the window through the menu and then reads the result grid, the markup of the text panes
// and the plot settings. Typing and selecting must come before open(), because the window takes
// its pairs from the selection. Switching a method or option refits before setChecked returns, so
// the next line can already read the new results. Messages collect in dialogs, which tests clear
// when only later ones matter.
class LinmodFormTest : public UnivariateWindowTest {
protected:
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        installnumlibmessages();
        registerlinfitforms();
        // The menus are rebuilt only after the forms are registered, since open() looks for the
        // "Bivariate" entry by its path.
        form->updatemenus();
        // Both generators are seeded, so that bootstrap intervals and permutation p-values come
        // out the same on each run.
        setseed(-3);
        setplatformseed(4);
    }
    void TearDown() override {
        // The message handler is taken off before the base fixture goes, so that no later message
        // reaches a fixture that has been torn down.
        setnlmessagehandler({});
        UnivariateWindowTest::TearDown();
    }
    TlinmodForm* open() { return openthroughmenu<TlinmodForm>(form, {"Model", "Linear", "Bivariate"}); }
    // Two pairs: twelve points with a clear trend, and 25 points with autocorrelated errors.
    void typetwopairs() {
        typecolumn(4, "xa", numbers({1.2, 2.3, 3.1, 4.8, 5.0, 6.7, 7.1, 8.4, 9.9, 10.2, 11.5, 12.8}));
        typecolumn(5, "ya", numbers({2.1, 3.9, 4.2, 7.5, 6.8, 9.9, 10.1, 13.2, 14.0, 15.8, 16.1, 19.5}));
        typecolumn(6, "xb", numbers({1.19, 0.64, 1.29, 1.88, 2.21, 2.72, 3.72, 3.96,  4.55,  5.66,  5.61,  6.82, 7.18,
                                     7.1,  8.07, 8.14, 8.23, 8.91, 9.5,  10.3, 10.75, 11.21, 11.89, 11.58, 12.88}));
        typecolumn(7, "yb",
                   numbers({3.45, 3.47, 4.98,  4.51,  4.54,  3.99,  4.95,  5.23,  7.16,  8.31,  8.04,  9.53, 9.18,
                            8.93, 9.9,  11.15, 11.14, 11.45, 10.14, 11.22, 11.72, 11.32, 12.18, 12.19, 13.7}));
        // Data starts in row 3, so 25 values end in row 27. The selection follows the longer pair
        // and leaves blank cells under xa and ya.
        select(4, 3, 7, 27);
    }
    static QString text(const TresultText* t) { return t->markup(); }
};

TEST_F(LinmodFormTest, TwoPairsThroughTheMenuMatchThePeers) {
    typetwopairs();
    TlinmodForm* w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_TRUE(dialogs.texts.empty());
    // Eight grid columns; pair 1 fills 12 of the 25 rows.
    const TresultGrid* g = w->TMSFMXGrid1;
    // Four columns for each pair (x, y, fitted, residual) make 8 for two pairs. The rows are one
    // heading plus the 25 points of the longer pair.
    ASSERT_EQ(g->colcount(), 8);
    EXPECT_EQ(g->rowcount(), 26);
    const QStringList heads = {"xa", "ya", "Regress.", "Residual", "xb", "yb", "Regress.", "Residual"};
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(g->cells(c, 0), heads[c]);
    EXPECT_EQ(g->cells(0, 1), "1.2");
    EXPECT_EQ(g->cells(2, 1), "1.8666"); // R: fitted(lm(ya ~ xa))[1] = 1.86660653
    // The residual is observed minus fitted: 2.1 - 1.86661 = 0.23339.
    EXPECT_EQ(g->cells(3, 1), "0.23339");
    EXPECT_EQ(g->cells(0, 13), "");
    EXPECT_EQ(g->cells(4, 25), "12.88");
    EXPECT_EQ(w->pairCombo->count(), 2);
    EXPECT_EQ(w->pairCombo->itemText(1), "xb-yb");
    EXPECT_TRUE(w->slopeLabel->isHidden());
    EXPECT_FALSE(w->pairCombo->isHidden());

    // R summary(lm(ya ~ xa)) and cor.test, 5 significant digits.
    const QString stats = text(w->stat_HTMLText);
    EXPECT_TRUE(stats.startsWith("<b>Ordinary Least Squares Regression: xa-ya</b><br><br>"
                                 "<b>Slope <i>a</i>:</b><ind x=\"100\">1.4679<ind x=\"200\"><b>Std. error "
                                 "<i>a</i>:</b><ind x=\"300\">0.049777<br><ind x=\"50\"><b><i>t</i>:</b><ind "
                                 "x=\"100\">29.49<ind x=\"200\"><b><i>p</i> (slope):</b><ind x=\"300\">4.694E-11"
                                 "<br><b>Intercept <i>b</i>:</b><ind x=\"100\">0.10508<ind x=\"200\"><b>Std. error "
                                 "<i>b</i>:</b><ind x=\"300\">0.38781<br><br>"
                                 "<b>95% bootstrapped confidence intervals (<i>N</i>=1999):</b><br>"))
        << stats.toStdString();
    // Numbers show five significant digits with trailing zeros dropped: r = 0.9942999 rounds to
    // 0.99430 and appears as 0.9943.
    EXPECT_TRUE(stats.contains("<b><i>r</i>:</b><ind x=\"100\">0.9943<br>")) << stats.toStdString();
    // The smallest p that 9999 shuffles can give: the observed order counts as one, so no shuffle
    // as extreme means 1 / 10000.
    EXPECT_TRUE(stats.endsWith("<b>Permutation <i>p</i>:</b><ind x=\"100\">0.0001<br>")) << stats.toStdString();

    // Pair 2: sigma of summary(lm(yb ~ xb)), lmtest dwtest (exact) and bptest.
    w->pairCombo2->setCurrentIndex(1);
    EXPECT_EQ(text(w->res_HTMLText), "<b>Std. error of estimate:</b><br>0.77506<br><br>"
                                     "<b>Durbin-Watson statistic:</b><br>0.86031<br>"
                                     "<b><i>p</i> (no pos. autocorr.):</b><br>0.00029647<br><br>"
                                     "<b>Breusch-Pagan statistic:</b><br>0.0070649<br>"
                                     "<b><i>p</i> (homoskedastic):</b><br>0.93301<br>");
    // R anova(lm(y ~ x + g), lm(y ~ x * g)).
    EXPECT_EQ(text(w->compare_HTMLText), "<b><i>F</i></sup>:</b> 78.966<br><b>p(same slope):</b> 2.8557E-10<br>");

    // The plot: two dot series in black and red with a legend, two lines; no labels drawn.
    grcontext* grc = w->plotPane->grc;
    ASSERT_NE(grc, nullptr);
    EXPECT_TRUE(grc->legend);
    EXPECT_EQ(*grc->legendstringlist, (QStringList{"ya", "yb"}));
    // Legend colours are indexed from 1, in step with the pair numbers, although the legend names
    // beside them form an ordinary zero-based list.
    EXPECT_EQ(grc->legendcolors[1], 0xFF000000u);
    EXPECT_EQ(grc->legendcolors[2], 0xFFFF0000u);
    EXPECT_EQ(grc->xlabeltext, "x");

    // Copy on the Residuals tab takes the grid.
    w->tabs->setCurrentIndex(2);
    w->copyButtonClick();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("xa\tya\tRegress.\tResidual\txb\tyb\tRegress.\tResidual\n"
                                                             "1.2\t2.1\t1.8666\t0.23339\t1.19\t"));

    // RMA: a common slope instead of the F test (Warton et al. 2006 likelihood iteration in R).
    w->RMAButton->setChecked(true);
    EXPECT_FALSE(w->confidenceCheck->isEnabled());
    EXPECT_EQ(text(w->compare_HTMLText), "<b>Common slope, initial estimate:</b> 1.0921<br>"
                                         "<b>Common slope, max likelihood:</b> 0.91085<br>"
                                         "<b>chi<sup>2</sup>:</b> 31.13<br><b>p(same slope):</b> 2.4129E-08<br>");
    // Prais-Winsten: rho instead of the bootstrap intervals.
    w->praisButton->setChecked(true);
    // Pair 2 is the one with autocorrelated errors, whose rho is known from the NumPy iteration.
    w->pairCombo->setCurrentIndex(1);
    EXPECT_TRUE(text(w->stat_HTMLText).contains("<b><i>rho</i>:</b><ind x=\"100\">0.5659<br><br>"))
        << text(w->stat_HTMLText).toStdString(); // NumPy iteration: rho 0.565903
    EXPECT_FALSE(text(w->stat_HTMLText).contains("bootstrapped"));
    EXPECT_TRUE(dialogs.texts.empty());
}

TEST_F(LinmodFormTest, OneColumnAgainstItsRowPosition) {
    // The blank third cell drops that point but does not renumber the rest, so the fit sees (1,
    // 3), (2, 5) and (4, 8). Closing the gap in x would give 1, 2, 3 and another slope.
    typecolumn(4, "v", {"3", "5", "", "8"});
    select(4, 3, 4, 6);
    TlinmodForm* w = open();
    ASSERT_NE(w, nullptr);
    const TresultGrid* g = w->TMSFMXGrid1;
    ASSERT_EQ(g->colcount(), 4);
    EXPECT_EQ(g->cells(0, 0), "x");
    EXPECT_EQ(g->cells(2, 0), "Regr. y");
    EXPECT_EQ((QStringList{g->cells(0, 1), g->cells(0, 2), g->cells(0, 3), g->cells(0, 4)}),
              (QStringList{"1", "2", "4", ""}));
    EXPECT_EQ(g->cells(1, 3), "8");
    // lm(c(3, 5, 8) ~ c(1, 2, 4)): slope 1.642857, intercept 1.5.
    EXPECT_FALSE(w->slopeLabel->isHidden());
    // By hand: the means are 7/3 and 16/3, Sxy = 45 - 37.3333 = 7.6667 and Sxx = 21 - 16.3333 =
    // 4.6667, so the slope is 1.642857 and the intercept 5.3333 - 3.8333 = 1.5.
    EXPECT_EQ(w->slopeLabel->text(), "1.6429");
    EXPECT_EQ(w->intLabel->text(), "1.5");
    EXPECT_TRUE(w->pairCombo->isHidden());
    EXPECT_EQ(text(w->compare_HTMLText), "Only one x-y pair given");
    EXPECT_EQ(w->plotPane->grc->xlabeltext, "i");
    EXPECT_EQ(w->plotPane->grc->ylabeltext, "v");
    // Log-log transforms the index as well.
    w->loglogCheck->setChecked(true);
    EXPECT_EQ(w->plotPane->grc->xlabeltext, "log10 i");
    EXPECT_EQ(g->cells(0, 0), "log10 x");
    // The second position is 2, and log10(2) = 0.30103.
    EXPECT_EQ(g->cells(0, 2), "0.30103");
    // Three points are too few for the robust line: its message, the failed bootstrap, the failure.
    w->loglogCheck->setChecked(false);
    // Cleared after the log-log box is switched back, so that the list below holds only what the
    // robust fit reports. The row-count message is expected once, although the bootstrap also ran
    // and failed.
    dialogs.clear();
    w->RobustButton->setChecked(true);
    EXPECT_EQ(dialogs.texts, (std::vector<QString>{"The number of rows must be at least 5", "Bootstrapping failed",
                                                   "Error in regression"}));
    EXPECT_EQ(w->slopeLabel->text(), "Not available");
}

TEST_F(LinmodFormTest, RobustLineShowsIntervalsWithoutStandardErrors) {
    typecolumn(4, "xs", numbers({1, 2, 3, 4, 5, 6, 7, 8}));
    // The fifth point lies at 30 where the trend of about 2x gives 10. In the second pair the last
    // point is -20 where the trend gives 8.
    typecolumn(5, "ys", numbers({2.1, 3.9, 6.2, 7.8, 30, 12.1, 13.8, 16.2}));
    typecolumn(6, "xt", numbers({1, 2, 3, 4, 5, 6, 7, 8}));
    typecolumn(7, "yt", numbers({1.1, 1.9, 3.2, 3.8, 5.1, 5.9, 7.2, -20}));
    select(4, 3, 7, 10);
    TlinmodForm* w = open();
    ASSERT_NE(w, nullptr);
    w->RobustButton->setChecked(true);
    const QString stats = text(w->stat_HTMLText);
    EXPECT_TRUE(stats.startsWith("<b>Robust Regression: xs-ys</b><br><br><b>Slope <i>a</i>:</b><ind x=\"100\">"))
        << stats.toStdString();
    EXPECT_FALSE(stats.contains("Std. error"));
    EXPECT_FALSE(stats.contains("(slope)"));
    EXPECT_TRUE(stats.contains("<b>95% bootstrapped confidence intervals (<i>N</i>=1999):</b><br>"));
    // The outliers do not move the robust lines (slopes near 2 and 1).
    EXPECT_NEAR(w->results.bvec[1], 2.0, 0.1);
    EXPECT_NEAR(w->results.bvec[2], 1.0, 0.1);
    EXPECT_EQ(text(w->compare_HTMLText), "Comparison of slopes not implemented for robust regression");
    EXPECT_TRUE(dialogs.texts.empty());
}

TEST_F(LinmodFormTest, RefusalsShowTheirMessages) {
    typetwopairs();
    select(4, 3, 6, 27);
    TlinmodForm* refused = open();
    // A refusal may leave no window at all or one that was never shown, and both are accepted.
    EXPECT_TRUE(!refused || !refused->isVisible());
    EXPECT_EQ(dialogs.last(), "Need either one or an even number of columns");
    // A pair whose columns hold different numbers of values.
    form->document().setcell(5, 14, "");
    select(4, 3, 7, 27);
    refused = open();
    EXPECT_TRUE(!refused || !refused->isVisible());
    EXPECT_EQ(dialogs.last(), "x-y columns must have equal numbers of values");
    // Log-log with a zero in pair 1: that pair is refused and shown as not fitted, pair 2 fitted.
    dialogs.clear();
    // Typing both pairs again restores the blanked ya cell and the four-column selection. The zero
    // then goes into xa only, which is harmless until the log transform is switched on.
    typetwopairs();
    form->document().setcell(4, 5, "0");
    TlinmodForm* w = open();
    ASSERT_NE(w, nullptr);
    w->RMAButton->setChecked(true);
    dialogs.clear();
    w->loglogCheck->setChecked(true);
    EXPECT_EQ(dialogs.texts, (std::vector<QString>{"Cannot logplot zero or negative values"}));
    EXPECT_EQ(text(w->stat_HTMLText), "<b>RMA Regression: xa-ya, log-log transformed</b><br><br>Not available<br>");
    w->pairCombo->setCurrentIndex(1);
    EXPECT_TRUE(text(w->stat_HTMLText).contains("<b>Slope <i>a</i>:</b>"));
    // The comparison leaves the refused pair out.
    EXPECT_EQ(text(w->compare_HTMLText), "Not available");
    EXPECT_EQ(w->TMSFMXGrid1->cells(0, 1), "");
    EXPECT_EQ(w->TMSFMXGrid1->cells(0, 0), "log10 xa");
}

TEST_F(LinmodFormTest, ABootstrapInProgressIgnoresMethodsAndClosing) {
    typetwopairs();
    TlinmodForm* w = open();
    ASSERT_NE(w, nullptr);
    // The starting values are the opposite of what is expected, so the test fails if the timer
    // callback never runs during the fit.
    bool wasprocessing = false, rmaenabled = true;
    // Queued before the box is ticked: the refit handles events while its bootstrap runs, so the
    // callback fires inside the setChecked call below. Queued afterwards, it would find the fit
    // finished.
    QTimer::singleShot(0, w, [&] {
        wasprocessing = w->processing;
        rmaenabled = w->RMAButton->isEnabled();
        // In Qt setChecked also works on a disabled button, so greying the methods out is not
        // enough. The window must put the selection back to OLS itself, as checked below.
        w->MAButton->setChecked(true);
        w->close();
    });
    w->zeroCheck->setChecked(true);
    EXPECT_TRUE(wasprocessing);
    EXPECT_FALSE(rmaenabled);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->processing);
    EXPECT_TRUE(w->OLSButton->isChecked());
    EXPECT_TRUE(w->RMAButton->isEnabled());
    EXPECT_FALSE(w->TMSFMXProgressBar1->isVisible());
    EXPECT_TRUE(text(w->stat_HTMLText).startsWith("<b>Ordinary Least Squares Regression: xa-ya</b>"));
    EXPECT_EQ(text(w->compare_HTMLText), "Comparison of slopes not implemented for OLS with zero intercept");
}

TEST_F(LinmodFormTest, TwentyFivePairsReuseThePalette) {
    for (int c = 0; c < 50; ++c)
        typecolumn(4 + c, QStringLiteral("c%1").arg(c), numbers({1.0 + c, 2.5, 3.0 + c % 3, 4.5, 5.0 + c % 2}));
    select(4, 3, 53, 7);
    TlinmodForm* w = open();
    ASSERT_NE(w, nullptr);
    const grcontext* grc = w->plotPane->grc;
    // Twenty-five pairs plus the unused entry 0. Pair 25 has wrapped round to the colour of pair
    // 1, while pair 24 must still differ from it.
    ASSERT_EQ(grc->legendcolors.size(), 26u);
    EXPECT_EQ(grc->legendcolors[25], grc->legendcolors[1]);
    EXPECT_NE(grc->legendcolors[24], grc->legendcolors[1]);
    // The residual histogram of a pair.
    w->res_histRadio->setChecked(true);
    EXPECT_TRUE(w->normalCheck->isEnabled());
    EXPECT_FALSE(w->labelsCheck2->isEnabled());
    EXPECT_EQ(w->residPane->grc->xlabeltext, "Residual");
}
