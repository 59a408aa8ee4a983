/*
 * Drives the nonlinear-fit and sum-of-sinusoids windows as a user would: data are typed into the
 * grid, a range is selected, the window is opened through the menu, and labels, graph titles and
 * dialogs are read back after each control change. One further test skips the windows and checks
 * the equation texts directly. Within a window test the steps build on each other, because later
 * checks expect the results of an earlier fit to be still on display, so reordering them changes
 * what is tested.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "analyses/model/nonlinearUnit.h"
#include "analyses/model/regressionforms.h"
#include "analyses/model/sinusoidalUnit.h"
#include "app/graphpane.h"
#include "numlib/random.h"
#include "platform/resultgrid.h"
#include "tests/support/menuopening.h"
#include "tests/support/windowfixture.h"

namespace {

class NonlinearFormsTest : public UnivariateWindowTest {
protected:
    // The base set-up comes first because form is used right after it. Registration precedes
    // updatemenus so that the refreshed menus contain the entries the tests open by name.
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        registerregressionforms();
        form->updatemenus();
    }
};

TEST_F(NonlinearFormsTest, NonlinearFitThroughTheMenu) {
    typecolumn(4, "x", numbers({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    typecolumn(5, "y", numbers({0.9, 1.8, 3.4, 6.1, 9.8, 13.6, 16.5, 18.2, 19.1, 19.6}));
    form->document().setcell(5, 5, "?"); // the third row is left out
    // Columns 4 to 5, rows 3 to 12: the ten values start at row 3, so the "?" in row 5 hits the
    // third pair and nine remain.
    select(4, 3, 5, 12);
    auto* w = openthroughmenu<TnonlinearForm>(form, {"Model", "Nonlinear fit"});
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->pairs.N, 9);
    // The first fit is Linear: R 4.2 lm(y ~ x) on the nine pairs.
    EXPECT_EQ(w->valuelabels[0]->text(), "2.3607");
    EXPECT_EQ(w->valuelabels[1]->text(), "-1.9065");
    EXPECT_TRUE(w->captions[1]->isVisibleTo(w));
    EXPECT_FALSE(w->captions[2]->isVisibleTo(w));
    // An assertion that stops the test, since the next line dereferences grc.
    ASSERT_TRUE(w->PaintBox1->grc);
    EXPECT_EQ(w->PaintBox1->grc->title, "y = 2.3607x - 1.9065");

    // Logistic: R 4.2 nls(y ~ SSlogis(x, A, xm, s)), b = exp(xm/s), c = 1/s.
    w->TMSFMXTableView1->setCurrentRow(6);
    EXPECT_EQ(w->valuelabels[0]->text(), "20.023");
    EXPECT_EQ(w->valuelabels[1]->text(), "50.5");
    EXPECT_EQ(w->valuelabels[2]->text(), "0.77767");
    EXPECT_EQ(w->PaintBox1->grc->title, "y = 20.023 / (1 + 50.5*exp(-0.77767x))");

    // The bootstrap: intervals beside the values, controls enabled again afterwards.
    setplatformseed(7);
    // Checking the box runs the bootstrap before setChecked returns, so the following lines can
    // test its end state directly. The seed has to be set before this, as the draws happen here.
    w->confCheck->setChecked(true);
    EXPECT_FALSE(w->processing);
    EXPECT_TRUE(w->TMSFMXTableView1->isEnabled() && w->closeButton->isEnabled() && w->zeroCheck->isEnabled());
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(w->intervallabels[i]->isVisibleTo(w));
        EXPECT_TRUE(w->intervallabels[i]->text().startsWith("(")) << w->intervallabels[i]->text().toStdString();
    }
    // The logistic model has three parameters, so the fourth interval stays hidden.
    EXPECT_FALSE(w->intervallabels[3]->isVisibleTo(w));
    EXPECT_TRUE(w->hasband);
    w->confCheck->setChecked(false);
    EXPECT_FALSE(w->intervallabels[0]->isVisibleTo(w));

    // Hill: "Zero constant" changes nothing, d stays in the fit, the curve and the equation.
    w->TMSFMXTableView1->setCurrentRow(9);
    // Copied before the box is toggled, to compare the texts before and after.
    const QString title = w->PaintBox1->grc->title, d = w->valuelabels[3]->text(), aic = w->akaikeLabel->text();
    EXPECT_TRUE(title.startsWith("y = " + d + " + ("));
    w->zeroCheck->setChecked(true);
    EXPECT_EQ(w->PaintBox1->grc->title, title);
    EXPECT_EQ(w->valuelabels[3]->text(), d);
    EXPECT_EQ(w->akaikeLabel->text(), aic);

    // A refused model keeps the previous results; a refused selection keeps the previous pairs.
    w->zeroCheck->setChecked(false);
    // Turns the second y, 1.8, into -1. The grid change reaches the window through execute, which
    // leaves a line fit on display; the power model chosen next is then refused.
    form->document().setcell(5, 4, "-1");
    w->execute();
    dialogs.clear();
    w->TMSFMXTableView1->setCurrentRow(2);
    EXPECT_EQ(dialogs.last(), "Negative values not accepted for this equation");
    // The title is still that of the line. mid(1) drops the minus sign of the intercept label,
    // because the title writes it as a separate " - "; this works only while the intercept is
    // negative.
    EXPECT_EQ(w->PaintBox1->grc->title, "y = " + w->valuelabels[0]->text() + "x - " + w->valuelabels[1]->text().mid(1));
    // Column 4 alone, so execute refuses the selection and the nine pairs read earlier remain.
    select(4, 3, 4, 12);
    w->execute();
    EXPECT_EQ(dialogs.last(), "Two columns not selected");
    EXPECT_EQ(w->pairs.N, 9);
    w->labelsCheck->setChecked(true);
    EXPECT_TRUE(w->PaintBox1->grc);
}

TEST_F(NonlinearFormsTest, NonlinearFitWarnsAtTheCallLimit) {
    typecolumn(4, "x", numbers({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    typecolumn(5, "y", numbers({1, 2, 3, 4, 5, 6, 7, 8, 9, 10.5}));
    select(4, 3, 5, 12);
    auto* w = openthroughmenu<TnonlinearForm>(form, {"Model", "Nonlinear fit"});
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->warningLabel->isHidden());
    // von Bertalanffy on a nearly straight line runs into the call limit (SciPy's leastsq too).
    w->TMSFMXTableView1->setCurrentRow(4);
    EXPECT_FALSE(w->warningLabel->isHidden());
    EXPECT_EQ(w->warningLabel->text(), "The fit stopped at the call limit before converging");
    // The prefix ends before the sign of the second parameter, so the check holds for either sign.
    EXPECT_TRUE(w->PaintBox1->grc->title.startsWith("y = " + w->valuelabels[0]->text() + "*(1 "));
    // Choosing another model must clear the warning left by the previous fit.
    w->TMSFMXTableView1->setCurrentRow(5);
    EXPECT_TRUE(w->warningLabel->isHidden());
}

TEST(NonlinearEquations, TextsOfTheTenModels) {
    struct {
        // The same numbering as the rows of the window's model list: 6 is the logistic and 9 the
        // Hill equation.
        int code;
        Tnlparams p;
        // Drops the constant of the line and the parabola: {2, 3} gives "y = 2x". The Hill case
        // keeps its constant 1 even when this is true.
        bool zero;
        const char* text;
    } cases[] = {
        {0, {2, 0, 0, 0}, false, "y = 2x"},
        {0, {2, -1.5, 0, 0}, false, "y = 2x - 1.5"},
        {0, {2, 3, 0, 0}, true, "y = 2x"},
        {1, {1, 0, 4, 0}, false, "y = 1x^2 + 4"},
        {1, {1, -2, 4, 0}, true, "y = 1x^2 - 2x"},
        {2, {1.5, 0.75, -2, 0}, false, "y = 1.5x^0.75 - 2"},
        {3, {2, 0, 1, 0}, false, "y = 2*exp(0x) + 1"},
        {4, {10, 0.5, 0.2, 0}, false, "y = 10*(1 - 0.5*exp(-0.2x))"},
        {5, {3, 0.7, 0, 0}, false, "y = 3x / (0.7 + x)"},
        {6, {20, 50, -0.5, 0}, false, "y = 20 / (1 + 50*exp(+0.5x))"},
        {7, {21.705, -7.224, -0.45148, 0}, false, "y = 21.705*exp(-7.224*exp(-0.45148x))"},
        {8, {6, -2, 1.5, 0}, false, "y = 6*exp(-((x + 2)^2) / (2*2.25))"},
        {9, {20, 5, 4, 1}, true, "y = 1 + (20-1) / (1+(5/x)^4)"},
    };
    // The cases cover how signs and zeros are written: a constant of -1.5 becomes "- 1.5", a
    // logistic rate of -0.5 becomes "+0.5x", a Gaussian centre of -2 becomes "(x + 2)", and its
    // width 1.5 appears squared as 2.25. A zero constant vanishes from the line, while a zero
    // exponent stays as "0x".
    for (const auto& c : cases)
        EXPECT_EQ(nlequation(c.code, c.p, c.zero), c.text);
}

TEST_F(NonlinearFormsTest, SumOfSinusoidsThroughTheMenu) {
    typecolumn(4, "t", numbers({0.0, 0.7, 1.5, 2.1, 3.0,  3.8,  4.4,  5.2,  6.1,  6.8,
                                7.5, 8.3, 9.0, 9.9, 10.6, 11.2, 12.1, 12.8, 13.5, 14.3}));
    typecolumn(5, "v", numbers({3.1, 4.6, 4.9, 3.8, 2.2, 1.1, 1.6, 2.9, 4.4, 5.2,
                                4.1, 2.8, 1.4, 1.2, 2.5, 3.9, 5.0, 4.4, 3.0, 1.9}));
    select(4, 3, 5, 22);
    auto* w = openthroughmenu<TsinusoidalForm>(form, {"Model", "Sum-of-sinusoids"});
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    // Period boxes count from 1, and box k starts at the range of t divided by k: 14.3 / 1 = 14.3
    // and 14.3 / 3 = 4.767.
    EXPECT_EQ(w->periodedits[1]->text(), "14.3");
    EXPECT_EQ(w->periodedits[3]->text(), "4.767");
    // Two given periods R and R/2: NumPy 1.24 linalg.lstsq on the basis, 4 digits.
    w->nCombo->setCurrentIndex(1);
    EXPECT_TRUE(w->periodedits[2]->isVisibleTo(w));
    EXPECT_FALSE(w->periodedits[3]->isVisibleTo(w));
    w->Button1->click();
    EXPECT_EQ(w->constLabel->text(), "3.148");
    EXPECT_EQ(w->amplitudelabels[2]->text(), "0.8857");
    EXPECT_EQ(w->chi2Label->text(), "25.525");
    EXPECT_EQ(w->TMSFMXGrid1->cells(2, 0), "Fitted y");
    // Twenty pairs plus the header in row 0.
    EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 21);
    EXPECT_FALSE(w->processing);
    EXPECT_TRUE(w->Button1->isEnabled() && w->closeButton->isEnabled());
    // An unparsable period box keeps its period.
    w->periodedits[1]->setText("abc");
    w->Button1->click();
    EXPECT_DOUBLE_EQ(w->pers[1], 14.3);
    EXPECT_EQ(w->chi2Label->text(), "25.525");
    w->plotCombo->setCurrentIndex(2);
    EXPECT_EQ(w->PaintBox1->grc->xlabeltext, "Frequency");
    // Four pairs with two free sinusoids: the message, and the previous results stay.
    select(4, 3, 5, 6);
    dialogs.clear();
    w->execute();
    EXPECT_EQ(dialogs.last(), "Need at least 5 data points");
    EXPECT_EQ(w->chi2Label->text(), "25.525");
}

} // namespace
