/*
 * Drives five regression windows from typed spreadsheet cells to displayed text, grids, labels and
 * plot titles. In the tests a selection is made, the window is opened through its menu path, which
 * also runs the first analysis, and later cases change cells or the selection and call execute()
 * on the same window. Expected numbers are strings, so rounding and number format are checked
 * along with the arithmetic. State carries over between steps: the sheet, the selection, the
 * recorded dialogs and the window's previous results persist until something replaces them, so the
 * order of steps within a test matters.
 */
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>

#include "analyses/model/glimUnit.h"
#include "analyses/model/linmultimultiUnit.h"
#include "analyses/model/linmultipleUnit.h"
#include "analyses/model/linmultivarUnit.h"
#include "analyses/model/polynomialUnit.h"
#include "analyses/model/regressionforms.h"
#include "app/graphpane.h"
#include "platform/resultgrid.h"
#include "platform/resulttext.h"
#include "tests/support/menuopening.h"
#include "tests/support/windowfixture.h"

namespace {

class RegressionFormsTest : public UnivariateWindowTest {
protected:
    // The base set-up has to come first because form is used right after it. The regression forms
    // are registered before the menus are updated, so that openthroughmenu can find their entries.
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        registerregressionforms();
        form->updatemenus();
    }
    // The data of the peers' runs: y, y2 and x1, x2, x3 in columns 4 to 8, rows 3 to 12.
    void typeregressiondata() {
        typecolumn(4, "y", numbers({3.1, 4.5, 5.2, 6.8, 7.1, 8.9, 9.4, 11.2, 11.8, 13.5}));
        typecolumn(5, "y2", numbers({1.2, 0.8, 2.5, 2.0, 3.1, 2.2, 3.9, 3.0, 4.8, 3.9}));
        typecolumn(6, "x1", numbers({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        typecolumn(7, "x2", numbers({2.3, 1.9, 3.8, 2.7, 4.1, 3.3, 5.2, 4.4, 6.1, 5.0}));
        typecolumn(8, "x3", numbers({5, 3, 6, 2, 7, 4, 8, 1, 9, 6}));
    }
    // Reads one grid row from left to right as text. cells() takes the column first and the row
    // second, so cells(5, 2) in the tests means column 5 of row 2. The list has one entry per grid
    // column, so a narrower table in a shared grid ends in empty strings.
    static QStringList gridrow(const TresultGrid* g, int row) {
        QStringList s;
        for (int c = 0; c < g->colcount(); ++c)
            s << g->cells(c, row);
        return s;
    }
    static QStringList linear(const QString& item) { return {"Model", "Linear", item}; }
};

TEST_F(RegressionFormsTest, MultipleRegressionThroughTheMenu) {
    typeregressiondata();
    // y on x1 and x2 (the column y2 is not selected).
    form->document().selection = Tselection{4, 3, 7, 12, TselectionMode::Columns, {4, 6, 7}};
    auto* w = openthroughmenu<TlinmultipleForm>(form, linear("Multiple (1 dependent, n independent)"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    // R 4.2 summary(lm(y ~ x1 + x2)), 5 digits.
    const QString text = htmltotext(w->stat_HTMLText->markup());
    EXPECT_EQ(text, "Dependent variable:\ty\nN:\t10\nMultiple R:\t0.99902\nMultiple R2:\t0.99803\n"
                    "Multiple R2 adj.:\t0.99747\n\nANOVA\nF:\t1775.5\ndf1, df2:\t2, 7\np:\t3.3775E-10\n");
    const TresultGrid* g = w->TMSFMXGrid1;
    EXPECT_EQ(gridrow(g, 0), (QStringList{"", "Coeff.", "Std.err.", "t", "p", "R^2"}));
    // Row 1 is the constant. Its R^2 cell is blank because a squared correlation with y exists for
    // a variable but not for the intercept.
    EXPECT_EQ(gridrow(g, 1), (QStringList{"Constant", "2.7224", "0.18768", "14.506", "1.7648E-6", ""}));
    EXPECT_EQ(gridrow(g, 3), (QStringList{"x2", "-0.40516", "0.083199", "-4.8697", "0.0018149", "0.66714"}));

    // n = p + 1 is refused, n = p + 2 accepted (df2 = 1).
    dialogs.clear();
    // Rows 3 to 6 give n = 4, and columns 4 to 7 give one dependent and p = 3 independents, so the
    // error degrees of freedom would be 4 - 3 - 1 = 0. One more row below makes them 1, hence "3,
    // 1".
    select(4, 3, 7, 6);
    w->execute();
    EXPECT_EQ(dialogs.last(), "Need more rows than columns");
    select(4, 3, 7, 7);
    dialogs.clear();
    w->execute();
    EXPECT_TRUE(dialogs.texts.empty());
    EXPECT_TRUE(htmltotext(w->stat_HTMLText->markup()).contains("df1, df2:\t3, 1\n"));
    // A constant dependent; an independent equal to y (a perfect fit: F and p read NA).
    typecolumn(9, "c", numbers({2, 2, 2, 2, 2, 2, 2, 2, 2, 2}));
    typecolumn(10, "x", numbers({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // The column list decides what is analysed, not the bounding box 4 to 10. The first listed
    // column, the constant c, is taken as the dependent.
    form->document().selection = Tselection{4, 3, 10, 12, TselectionMode::Columns, {9, 10}};
    w->execute();
    EXPECT_EQ(dialogs.last(), "All dependent values equal - multiple regression failed");
    form->document().selection = Tselection{4, 3, 9, 12, TselectionMode::Columns, {4, 5}};
    // Column 5 is overwritten with the values of y before the run, so y is regressed on its own
    // copy. Row 2 of the grid is that independent, and its squared correlation with y is exactly
    // 1.
    typecolumn(5, "same", numbers({3.1, 4.5, 5.2, 6.8, 7.1, 8.9, 9.4, 11.2, 11.8, 13.5}));
    w->execute();
    EXPECT_TRUE(htmltotext(w->stat_HTMLText->markup()).contains("Multiple R2:\t1\n"));
    EXPECT_TRUE(htmltotext(w->stat_HTMLText->markup()).contains("F:\tNA\n"));
    EXPECT_EQ(w->TMSFMXGrid1->cells(5, 2), "1");
}

TEST_F(RegressionFormsTest, MultivariateRegressionThroughTheMenu) {
    typeregressiondata();
    // The independent must be the first selected column here, so the data is typed again in
    // columns 9 to 11 with x1 in front of y and y2.
    typecolumn(3 + 6, "x1", numbers({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    typecolumn(3 + 7, "y", numbers({3.1, 4.5, 5.2, 6.8, 7.1, 8.9, 9.4, 11.2, 11.8, 13.5}));
    typecolumn(3 + 8, "y2", numbers({1.2, 0.8, 2.5, 2.0, 3.1, 2.2, 3.9, 3.0, 4.8, 3.9}));
    // Data starts in sheet row 3, so sheet row 5 is the third observation and appears as row 3 of
    // the grid, below the heading.
    form->document().setcell(9, 5, "?"); // x1 of the third row missing
    select(9, 3, 11, 12);
    auto* w = openthroughmenu<TlinmultivarForm>(form, linear("Multivariate (1 independent, n dependent)"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    const QString markup = w->stat_HTMLText->markup();
    EXPECT_TRUE(markup.contains(QString::fromUtf8("<b>Wilks\u00B4 lambda:</b>")));
    EXPECT_TRUE(markup.contains("<b>df1:</b><ind x=\"100\">2<br>"));
    // The x of the third row was imputed: "?" in the tables of residuals and predictions.
    w->gridCombo->setCurrentIndex(1);
    EXPECT_EQ(gridrow(w->TMSFMXGrid1, 0), (QStringList{"x1", "y", "y2"}));
    EXPECT_EQ(gridrow(w->TMSFMXGrid1, 3), (QStringList{"?", "", ""}));
    // The observation after the imputed one still has a value, so the gap blanks its own row and
    // not those that follow.
    EXPECT_NE(w->TMSFMXGrid1->cells(1, 4), "");
    // The plot of the second dependent variable, and its labels.
    ASSERT_TRUE(w->PaintBox1->grc);
    w->varCombo->setCurrentIndex(1);
    EXPECT_EQ(w->PaintBox1->grc->ylabeltext, "y2");
    EXPECT_EQ(w->PaintBox1->grc->xlabeltext, "x1");

    // Without the missing value: lm(y2 ~ x1) in R 4.2 on the plot's labels.
    form->document().setcell(9, 5, "3");
    w->execute();
    w->varCombo->setCurrentIndex(1);
    EXPECT_EQ(w->slopeLabel->text(), "0.36121");
    EXPECT_EQ(w->errbLabel->text(), "0.44534");
    w->gridCombo->setCurrentIndex(0);
    EXPECT_EQ(gridrow(w->TMSFMXGrid1, 0), (QStringList{"Variable", "Slope", "Error", "Intercept", "Error", "r", "p"}));
    EXPECT_EQ(w->TMSFMXGrid1->cells(5, 2), "0.87176");
    // Too few rows or columns.
    dialogs.clear();
    // Ten rows but a single column: the row count is sufficient, so the refusal comes from the
    // missing dependent.
    select(9, 3, 9, 12);
    w->execute();
    EXPECT_EQ(dialogs.last(), "At least 3 rows and 2 columns required");
}

TEST_F(RegressionFormsTest, MultivariateMultipleThroughTheMenu) {
    typeregressiondata();
    select(4, 3, 8, 12);
    // The answer is queued before the window opens because opening it already asks for the number
    // of dependents. With 2, the first two columns y and y2 are dependents and the remaining three
    // are independents.
    dialogs.answervalue("2");
    auto* w = openthroughmenu<TlinmultimultiForm>(form, linear("Multivariate multiple (m indep., n dep.)"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    ASSERT_FALSE(dialogs.requests.empty());
    EXPECT_EQ(dialogs.requests[0].caption, "Linear regression");
    EXPECT_EQ(dialogs.requests[0].text, "Number of dependent vars:");
    // R 4.2 anova(fit, update(fit, . ~ 1), test = "Wilks"), car::Anova type II, summary(lm(...)).
    EXPECT_EQ(w->lambdaLabel->text(), "0.00007638");
    EXPECT_EQ(w->FLabel->text(), "189");
    // df1 is 2 dependents times 3 independents. The error degrees of freedom are 10 - 3 - 1 = 6,
    // and for two dependents df2 is 2 * (6 - 1) = 10.
    EXPECT_EQ(w->df1Label->text(), "6");
    EXPECT_EQ(w->df2Label->text(), "10");
    const TresultGrid* g = w->TMSFMXGrid1;
    // Three tables share one grid. Rows 2 to 4 hold the independents, rows 7 and 8 the dependents,
    // and rows 11 to 18 two blocks of four coefficients (constant, x1, x2, x3). With the title and
    // heading rows that makes 19.
    ASSERT_EQ(g->rowcount(), 3 + 2 * 5 + 6);
    EXPECT_EQ(g->cells(0, 0), "Tests on independent variables");
    EXPECT_TRUE(g->ismerged(0));
    EXPECT_EQ(gridrow(g, 1), (QStringList{"", "Wilks lambda", "F", "df1", "df2", "p", ""}));
    EXPECT_EQ(gridrow(g, 3), (QStringList{"x2", "0.1963", "10.24", "2", "5", "0.01707", ""}));
    EXPECT_EQ(gridrow(g, 8), (QStringList{"y2", "0.9851", "132.2", "3", "6", "7.205E-6", ""}));
    // Coefficient rows show five significant digits, whereas the test rows above them show four.
    EXPECT_EQ(gridrow(g, 11), (QStringList{"y", "Constant", "2.6598", "0.19364", "13.736", "9.2561E-6", ""}));
    EXPECT_EQ(gridrow(g, 15), (QStringList{"y2", "Constant", "-0.71409", "0.21569", "-3.3107", "0.016191", ""}));

    // Counts that leave no dependent or no independent variable, and Cancel.
    for (const QString& entry : {QString("0"), QString("5"), QString("-1")}) {
        dialogs.clear();
        dialogs.answervalue(entry);
        w->execute();
        EXPECT_TRUE(dialogs.last().startsWith("At least one")) << entry.toStdString();
    }
    dialogs.clear();
    dialogs.answerno();
    w->execute();
    // A single recorded text for the whole run means that no error message follows the cancelled
    // prompt.
    EXPECT_EQ(dialogs.texts.size(), 1u);
    // n = p + 1: no error degrees of freedom, "NA" instead of a division by zero.
    select(4, 3, 8, 6);
    dialogs.clear();
    dialogs.answervalue("2");
    w->execute();
    EXPECT_EQ(w->TMSFMXGrid1->cells(2, 7), "NA");
    EXPECT_EQ(w->TMSFMXGrid1->cells(3, 11), "NA");
}

TEST_F(RegressionFormsTest, PolynomialThroughTheMenu) {
    typecolumn(4, "x", numbers({0, 1, 2, 3, 4, 5}));
    // The points lie exactly on 0.5x^2 - 1.25x + 3; at x = 2 this is 2 - 2.5 + 3 = 2.5. The fit is
    // therefore known without a peer program and the residuals read 0.
    typecolumn(5, "y", numbers({3, 2.25, 2.5, 3.75, 6, 9.25}));
    select(4, 3, 5, 8);
    auto* w = openthroughmenu<TpolynomialForm>(form, {"Model", "Polynomial"});
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->equation, "0.5x2-1.25x+3");
    EXPECT_EQ(w->PaintBox1->grc->title, "0.5x2-1.25x+3");
    EXPECT_EQ(gridrow(w->TMSFMXGrid1, 0), (QStringList{"x", "y", "f(x)", "Residual"}));
    EXPECT_EQ(gridrow(w->TMSFMXGrid1, 2), (QStringList{"1", "2.25", "2.25", "0"}));
    // A zero coefficient below the leading one is written "+0".
    Tpolyresult zero;
    zero.order = 3;
    // a is indexed from 1 in ascending powers: a[1] is the constant and a[4] belongs to x3. The
    // text runs from the highest power down, and a coefficient of -1 keeps its digit, as in
    // "-1x2".
    zero.a[1] = 2.5L;
    zero.a[2] = 0;
    zero.a[3] = -1;
    zero.a[4] = 0.125L;
    EXPECT_EQ(polyequation(zero), "0.125x3-1x2+0x+2.5");
    // Three pairs: AICc, F and p read NA.
    select(4, 3, 5, 5);
    w->execute();
    EXPECT_EQ(w->aiccLabel->text(), "NA");
    EXPECT_EQ(w->FLabel->text(), "NA");
    EXPECT_TRUE(w->stats_HTMLText->markup().contains("<b>Akaike IC:</b><ind x=\"100\">NA<br>"));
    // Refusals.
    dialogs.clear();
    select(4, 3, 4, 8);
    w->execute();
    EXPECT_EQ(dialogs.last(), "Two columns not selected");
    // Unlike the missing column above, this selection has the right shape; it is refused for its x
    // values, since a constant x cannot determine a curve.
    typecolumn(6, "c", numbers({2, 2, 2, 2}));
    typecolumn(7, "d", numbers({1, 5, 2, 4}));
    select(6, 3, 7, 6);
    w->execute();
    EXPECT_EQ(dialogs.last(), "All x values are identical");
}

TEST_F(RegressionFormsTest, GlimThroughTheMenu) {
    typecolumn(4, "x", numbers({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    typecolumn(5, "y", numbers({3.1, 4.5, 5.2, 6.8, 7.1, 8.9, 9.4, 11.2, 11.8, 13.5}));
    typecolumn(6, "p", numbers({0, 0, 1, 0, 0, 1, 1, 0, 1, 1}));
    select(4, 3, 5, 12);
    auto* w = openthroughmenu<TglimForm>(form, {"Model", "Generalized Linear Model"});
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    // R 4.2 glm(y ~ x, family = gaussian): the ordinary least-squares line.
    const QString text = htmltotext(w->stats_HTMLText->markup());
    // The dispersion is the residual mean square of the line: 0.11203 divided by the x sum of
    // squares 82.5 gives 0.03685 squared, the slope's standard error.
    EXPECT_TRUE(text.startsWith("Generalized linear model\nNormal distribution, identity link\n\n"
                                "Dispersion phi:\t0.11203 (estimated)\n\nSlope a:\t1.117\tStd. err. a:\t0.03685\n"
                                "Intercept b:\t2.0067\tStd. err. b:\t0.22865\n"))
        << text.toStdString();
    EXPECT_EQ(w->PaintBox1->grc->title, "y = 1.117x+2.0067");

    // Binomial forces Logit with one computation; "Log" afterwards computes once more and snaps back.
    form->document().selection = Tselection{4, 3, 6, 12, TselectionMode::Columns, {4, 6}};
    w->execute();
    // The baseline is taken after execute(), so the counter differences below measure the combo
    // box changes alone.
    int before = w->computations;
    w->distribCombo->setCurrentIndex(2);
    // Changing the distribution also moves the link combo to index 3. That nested change must not
    // start a computation of its own, or the counter would rise by 2.
    EXPECT_EQ(w->linkCombo->currentIndex(), 3);
    EXPECT_EQ(w->computations, before + 1);
    before = w->computations;
    // The user's change computes once, and the reset to Logit must stay silent, just as when the
    // distribution was changed.
    w->linkCombo->setCurrentIndex(2);
    EXPECT_EQ(w->linkCombo->currentIndex(), 3);
    EXPECT_EQ(w->computations, before + 1);
    EXPECT_TRUE(w->stats_HTMLText->markup().contains("Binomial distribution, logit link"));
    // A refused model keeps the previous results; redraws use the last fitted coefficients.
    const QString title = w->PaintBox1->grc->title;
    dialogs.clear();
    w->distribCombo->setCurrentIndex(1); // Gamma with zeros in y
    EXPECT_EQ(dialogs.last(), "Gamma distribution requires positive, non-zero y values");
    // Flipping redraws the plot while the distribution combo already points to Gamma. The
    // unchanged title shows that the redraw takes the stored binomial fit and not the current
    // combo setting.
    w->flipCheck->setChecked(true);
    EXPECT_EQ(w->PaintBox1->grc->title, title);
    EXPECT_TRUE(w->stats_HTMLText->markup().contains("Binomial distribution, logit link"));
}

} // namespace
