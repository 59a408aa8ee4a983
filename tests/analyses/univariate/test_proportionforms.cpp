/*
 * Tests four windows for counts and proportions against reference values and checks their
 * refusals. Three of them read two selected columns when execute runs; the single proportion
 * window computes from its own edits when the button is clicked. Unusable selections end in a
 * dialog with the window hidden, unusable edits in a message line in the text.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "analyses/univariate/proportionforms.h"
#include "app/graphpane.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"
#include "platform/resulttext.h"
#include "tests/support/windowfixture.h"

namespace {

class ProportionFormsTest : public UnivariateWindowTest {
protected:
    // The selection is as long as c1, from row 3 down, so c2 should have the same length; an empty
    // string stands for a missing cell.
    void typetwo(const QStringList& c1, const QStringList& c2) {
        typecolumn(4, "a", c1);
        typecolumn(5, "b", c2);
        select(4, 3, 5, static_cast<int>(2 + c1.size()));
    }
};

TEST_F(ProportionFormsTest, MantelCochranHaenszel) {
    auto* w = new TmantelcochranForm(form);
    typetwo({"10", "5"}, {"20", "25"});
    w->execute();
    ASSERT_TRUE(w->isVisible());
    // The rows (10, 20) and (5, 25) form one table with odds ratio 10*25 / (20*5) = 2.5. The first
    // cell has expectation 30*15/60 = 7.5 and variance 2.8602, and with the continuity correction
    // chi2 is (2.5 - 0.5)^2 / 2.8602 = 1.3985.
    EXPECT_EQ(w->TMSFMXHTMLText1->markup(),
              "<b>chi<sup>2</sup><sub>MH</sub></b>:<ind x=\"150\">1.3985<br><b><i>p</i> (same)</b>:<ind "
              "x=\"150\">0.23697<br><b>Common odds ratio</b>:<ind x=\"150\">2.5<br>");
    // A zero margin: no variance.
    typetwo({"10", "0"}, {"20", "0"});
    // Running the open window again reads the new selection and replaces the text.
    w->execute();
    EXPECT_TRUE(w->TMSFMXHTMLText1->markup().startsWith("<b>chi<sup>2</sup><sub>MH</sub></b>:<ind x=\"150\">NA<br>"));

    const struct {
        QStringList c1, c2;
        const char* msg;
    } bad[] = {{{"10", "5", "3"}, {"20", "25", "4"}, "Two columns, and even number of rows required"},
               {{"10", "5"}, {"20", ""}, "Missing values not supported"}};
    for (const auto& b : bad) {
        // A fresh form is needed here: w is already visible, so it couldn't show that a refusal
        // keeps the window hidden.
        auto* v = new TmantelcochranForm(form);
        typetwo(b.c1, b.c2);
        v->execute();
        EXPECT_EQ(dialogs.last(), b.msg);
        EXPECT_FALSE(v->isVisible());
    }
}

TEST_F(ProportionFormsTest, RiskAndOdds) {
    auto* w = new TriskoddsForm(form);
    // Rows are the groups and the first column the events: 10 of 30 against 5 of 30. The pooled z
    // uses the common risk 15/60: (1/6) / sqrt(0.25 * 0.75 * 2/30) = 1.4907.
    typetwo({"10", "5"}, {"20", "25"});
    w->execute();
    ASSERT_TRUE(w->isVisible());
    const QString s = w->TMSFMXHTMLText1->markup();
    // R 4.2 by formula: RD 1/6 +- 1.96 SE = -0.04837 .. 0.3817; RR 2 in 0.776 .. 5.155, p 0.1513;
    // OR 2.5, p 2 pnorm(-ln 2.5 / SE) = 0.14231.
    EXPECT_TRUE(s.startsWith("<b>Risk difference:</b><ind x=\"150\">0.16667<br><b>95% confidence:</b><ind "
                             "x=\"150\">[-0.04837 .. 0.3817]<br><b><i>z pooled:</i></b><ind x=\"150\">1.4907<br>"))
        << s.toStdString();
    // The ratio is tested on the log scale: ln 2 / sqrt(1/10 - 1/30 + 1/5 - 1/30) = 1.435.
    EXPECT_TRUE(s.contains("<b>Risk ratio:</b><ind x=\"150\">2<br><b>95% confidence:</b><ind x=\"150\">[0.776 .. "
                           "5.155]<br><b><i>z:</i></b><ind x=\"150\">1.435<br><b><i>p</i> (ratio=1):</b><ind "
                           "x=\"150\">0.1513<br><hr><br>"));
    EXPECT_TRUE(s.contains("<b>Odds ratio:</b><ind x=\"150\">2.5<br>"));
    EXPECT_TRUE(s.endsWith("<b><i>p</i> (ratio=1):</b><ind x=\"150\">0.14231<br>")) << s.toStdString();
    // A zero cell: NA in the ratio lines.
    typetwo({"0", "5"}, {"20", "25"});
    w->execute();
    // The odds ratio itself is still defined, 0*25 / (20*5) = 0, but its logarithm and the 1/0 in
    // the standard error are not, so only the limits become NA.
    EXPECT_TRUE(w->TMSFMXHTMLText1->markup().contains("<b>Odds ratio:</b><ind x=\"150\">0<br><b>95% "
                                                      "confidence:</b><ind x=\"150\">[NA .. NA]<br>"));

    // Rows run across c1 and c2, so a zero at the start of both lists is an all-zero row, while a
    // list of zeros is an all-zero column.
    const struct {
        QStringList c1, c2;
        const char* msg;
    } bad[] = {{{"10", "5", "1"}, {"20", "25", "1"}, "Exactly 2 rows and 2 columns required"},
               {{"10", ""}, {"20", "25"}, "Missing values not allowed for risk/odds analysis"},
               {{"0", "5"}, {"0", "25"}, "All-zero rows not allowed"},
               {{"0", "0"}, {"20", "25"}, "All-zero columns not allowed"},
               {{"10", "5"}, {"0", "0"}, "All-zero columns not allowed"}};
    for (const auto& b : bad) {
        auto* v = new TriskoddsForm(form);
        typetwo(b.c1, b.c2);
        v->execute();
        EXPECT_EQ(dialogs.last(), b.msg);
        EXPECT_FALSE(v->isVisible());
    }
}

TEST_F(ProportionFormsTest, SingleProportion) {
    // Set before the form is built, because the constructor writes the default one half with the
    // separator in force.
    setdecimalseparator(',');
    auto* w = new TproportionForm(form);
    EXPECT_EQ(w->hypEdit->text(), "0,5");
    // With no observed proportion typed yet, execute computes nothing and shows no error either.
    w->execute();
    EXPECT_TRUE(w->p_HTMLText->markup().isEmpty());
    w->obsEdit->setText("0,5");
    w->nEdit->setText("10");
    w->tcomputeButton->click();
    EXPECT_EQ(w->p_HTMLText->markup(),
              "<b>Observed proportion:</b><ind x=\"170\">0,5<br><b><i>N</i> </b>:<ind x=\"170\">10<br><b>95% conf. "
              "interval (exact):</b><ind x=\"170\">(0,1871 0,8129)<br><b>95% conf. interval (normal):</b><ind "
              "x=\"170\">(0,1901 0,8099)<br><br><b>Hypothetical proportion:</b><ind x=\"170\">0,5<br><br><b><i>Z</i> "
              "</b>:<ind x=\"170\">0<br><b><i>p</i> (same)</b>:<ind x=\"170\">1<br><br>");
    // Message lines, in the order observed, hypothetical, N; no dialog.
    const struct {
        const char *obs, *n, *hyp, *line;
    } bad[] = {{"1,2", "10", "0,5", "Invalid value for observed proportion<br>"},
               {"x", "1", "0", "Invalid value for observed proportion<br>"},
               {"0,5", "1", "0", "Invalid value for hypothetical proportion<br>"},
               {"0,5", "1", "1", "Invalid value for hypothetical proportion<br>"},
               {"0,5", "1", "0,5", "Invalid value for sample size N<br>"},
               {"0,5", "ten", "0,5", "Invalid value for sample size N<br>"}};
    for (const auto& b : bad) {
        w->obsEdit->setText(b.obs);
        w->nEdit->setText(b.n);
        w->hypEdit->setText(b.hyp);
        w->tcomputeButton->click();
        EXPECT_EQ(w->p_HTMLText->markup(), b.line) << b.obs << " " << b.n << " " << b.hyp;
    }
    EXPECT_TRUE(dialogs.texts.empty());
    // The separator outlives the form, so the comma is taken back for the tests that follow.
    // EXPECT failures don't end a test, so this line is still reached after one.
    setdecimalseparator(QChar());
}

TEST_F(ProportionFormsTest, MultipleProportions) {
    auto* w = new TmultiplepropForm(form);
    // Percentages in the first column, N in the second. The fourth row lacks its percentage and
    // stays in the table with question marks and its N.
    typetwo({"50", "0", "100", "", "30"}, {"10", "12", "8", "20", "2.5"});
    w->execute();
    ASSERT_TRUE(w->isVisible());
    const TresultGrid* g = w->TMSFMXGrid1;
    ASSERT_EQ(g->rowcount(), 6);
    const QStringList head{"Name", "Percent", "95% CI, lower", "95% CI, upper", "N"};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(g->cells(c, 0), head[c]);
    // R 4.2 binom.test(5, 10)$conf.int and binom.test(1, 2)$conf.int: 30 % of 2 (2.5 taken as 2)
    // rounds to 1 success.
    const QStringList row1{"50", "0.187086", "0.812914", "10"}, row4{"?", "?", "?", "20"},
        row5{"30", "0.0125791", "0.987421", "2"};
    for (int c = 1; c < 5; ++c) {
        EXPECT_EQ(g->cells(c, 1), row1[c - 1]);
        EXPECT_EQ(g->cells(c, 4), row4[c - 1]);
        EXPECT_EQ(g->cells(c, 5), row5[c - 1]);
    }
    // At 0 and 100 percent the exact interval ends at the bound itself. Limits are written as
    // fractions, unlike the percentages beside them.
    EXPECT_EQ(g->cells(2, 2), "0");
    EXPECT_EQ(g->cells(3, 3), "1");
    // Dots for the four present percentages, bars for the four rows with limits.
    ASSERT_TRUE(w->PaintBox1->grc);
    // Unchecking the box redraws at once, and the difference of 4 shows that a bar is one graph
    // object and that the row without limits has none.
    const size_t withbars = w->PaintBox1->grc->grobjects.size();
    w->confidenceCheck->setChecked(false);
    EXPECT_EQ(w->PaintBox1->grc->grobjects.size(), withbars - 4);
    // The axis across the samples ends one past the five rows; flipping moves this range to the y
    // axis and the proportions to x.
    EXPECT_EQ(w->PaintBox1->grc->xscaleend, 6);
    w->flipCheck->setChecked(true);
    EXPECT_EQ(w->PaintBox1->grc->yscaleend, 6);
    EXPECT_EQ(w->PaintBox1->grc->xlabeltext, "Proportion");

    // 1.5 is refused although it exceeds 1, in keeping with 2.5 being taken as 2 above.
    const struct {
        QStringList c1, c2;
        const char* msg;
    } bad[] = {{{"120"}, {"10"}, "Illegal proportion (percentage) value"},
               {{"50"}, {"1.5"}, "Illegal value for sample size N (must be >1)"}};
    for (const auto& b : bad) {
        auto* v = new TmultiplepropForm(form);
        typetwo(b.c1, b.c2);
        v->execute();
        EXPECT_EQ(dialogs.last(), b.msg);
        EXPECT_FALSE(v->isVisible());
    }
    // Row 3 still holds the illegal N of 1.5, yet the message is about the columns: their number
    // is checked before the values.
    auto* v = new TmultiplepropForm(form);
    typecolumn(6, "c", {"1"});
    select(4, 3, 6, 3);
    v->execute();
    EXPECT_EQ(dialogs.last(), "Two columns (proportions and N) must be selected");
}

} // namespace
