/*
 * Drives the one-sample window the way a user would and compares its result markup with reference
 * values. The fixture types a sample and builds the form; a test selects cells, runs execute,
 * fills an edit, clicks a compute button and reads the matching text. The selection has to be made
 * before execute, which takes the sample from it. Refusals come in two forms: a bad selection
 * gives a dialog and leaves the window hidden, while a bad edit gives a single line in place of
 * the result.
 */
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "analyses/univariate/onesampleUnit.h"
#include "platform/numberformat.h"
#include "platform/resulttext.h"
#include "tests/support/windowfixture.h"

namespace {

class OnesampleFormTest : public UnivariateWindowTest {
protected:
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        // These 20 values sum to 77.1, so the mean is 3.855. The expected statistics in several
        // tests depend on them, and changing one value means new reference numbers there.
        typecolumn(4, "near", numbers({2.1, 3.4, 1.9, 5.6, 4.4, 3.3, 2.8, 4.1, 3.9, 6.2,
                                       2.5, 3.0, 4.8, 3.6, 2.2, 5.1, 3.8, 4.0, 2.9, 7.5}));
        w = new TonesampleForm(form);
    }
    // Data start in row 3, so 20 rows end in row 22. A failed ASSERT leaves only this helper; the
    // calling test goes on.
    void open(int col, int rows) {
        select(col, 3, col, 2 + rows);
        w->execute();
        ASSERT_TRUE(w->isVisible());
    }
    TonesampleForm* w = nullptr;
};

TEST_F(OnesampleFormTest, TTestAndSingleCaseTexts) {
    open(4, 20);
    // execute alone computes no t test; the text stays empty until the button is clicked.
    EXPECT_EQ(w->t_HTMLText->markup(), "");
    w->meanEdit->setText("3.2");
    w->tcomputeButton->click();
    // R 4.2 t.test(x, mu = 3.2): t 2.032367708, p 0.05633437308, interval 3.180451418 4.529548582.
    const QString t = w->t_HTMLText->markup();
    EXPECT_TRUE(t.startsWith("<b>Given mean:</b><ind x=\"130\">3.2<br><b>Sample mean:</b><ind x=\"130\">3.855<br>"
                             "<b>95% conf. interval:</b><ind x=\"130\">(3.1805 4.5295)<br>"
                             "<b>Difference:</b><ind x=\"130\">0.655<br>"))
        << t.toStdString();
    EXPECT_TRUE(t.endsWith("<b><i>t</i> :</b><ind x=\"130\">2.0324<br><b><i>p</i> (same mean)</b>:<ind "
                           "x=\"130\">0.056334<br><br>Means are not significantly different</br>"))
        << t.toStdString();
    // A sample mean below the given one: the difference is absolute.
    w->meanEdit->setText("4.6");
    w->tcomputeButton->click();
    EXPECT_TRUE(w->t_HTMLText->markup().contains("<b>Difference:</b><ind x=\"130\">0.745<br>"));
    EXPECT_TRUE(w->t_HTMLText->markup().endsWith("Means are significantly different<br>"));

    // The standard error of a single case adds its own spread to that of the mean: 8 - 3.855 =
    // 4.145, divided by 1.4413 * sqrt(1 + 1/20), gives 2.8066.
    w->singleEdit->setText("8");
    w->single_computeButton->click();
    // R 4.2: t = 2.806569966, p = 0.01126129002.
    EXPECT_TRUE(w->single_HTMLText->markup().contains("<b>t:</b><ind x=\"120\">2.8066<br><b>p(two tailed):</b><ind "
                                                      "x=\"120\">0.011261<br><br>"
                                                      "Single case is significantly different from sample"));
    // Text that is no number replaces the whole result, so no statistics of the previous run stay
    // beside the message.
    w->meanEdit->setText("x");
    w->tcomputeButton->click();
    EXPECT_EQ(w->t_HTMLText->markup(), "Invalid value for mean<br>");
    w->singleEdit->setText("");
    w->single_computeButton->click();
    EXPECT_EQ(w->single_HTMLText->markup(), "Invalid value for mean<br>");
}

TEST_F(OnesampleFormTest, WilcoxonWorkedCaseAndCopy) {
    // Against the untouched given median 0 the differences are 1 to 5, all positive, so W is 15.
    // Its expected value is 7.5 and its variance 5*6*11/24 = 13.75, hence z = 7.5 / 3.7081 =
    // 2.0226. The exact two-sided p is 2 of the 32 sign patterns, 0.0625.
    typecolumn(5, "five", {"1", "2", "3", "4", "5"});
    open(5, 5);
    w->wilcox_computeButton->click();
    const QString s = w->wilcox_HTMLText->markup();
    EXPECT_TRUE(s.startsWith("Normal approximation inaccurate (N&lt;6)</br><br><b>Given median:</b><ind "
                             "x=\"120\">0<br><b>Sample median:</b><ind x=\"120\">3<br><b><i>W</i> :</b><ind "
                             "x=\"120\">15<br><b>Normal appr. <i>z :</i></b><ind x=\"120\">2.0226<br>"))
        << s.toStdString();
    EXPECT_TRUE(s.endsWith("<b><i>p</i> (exact)</b>:<ind x=\"120\">0.0625<br><br>"
                           "Medians are not significantly different</br>"))
        << s.toStdString();
    // Copying follows the current tab, so the tab is set first. The clipboard gets plain text: the
    // escaped less-than sign is decoded and the indent becomes a tab character.
    w->TabControl1->setCurrentIndex(1);
    w->copyButtonClick();
    EXPECT_TRUE(
        QApplication::clipboard()->text().startsWith("Normal approximation inaccurate (N<6)\nGiven median:\t0"));

    // One value now equals the given median and has a zero difference; the sample median is still
    // reported as 3.
    w->medianEdit->setText("3");
    w->wilcox_computeButton->click();
    EXPECT_TRUE(w->wilcox_HTMLText->markup().contains("<b>Sample median:</b><ind x=\"120\">3<br>"));
    w->medianEdit->setText("?");
    w->wilcox_computeButton->click();
    EXPECT_EQ(w->wilcox_HTMLText->markup(), "Invalid value for median<br>");
}

TEST_F(OnesampleFormTest, WilcoxonLargeAndEmpty) {
    open(4, 20);
    w->medianEdit->setText("3.2");
    w->wilcox_computeButton->click();
    // More than 12 differences: no exact test; R 4.2 wilcox.test(correct = FALSE, exact = FALSE) p 0.1084267445.
    const QString s = w->wilcox_HTMLText->markup();
    // None of the 20 values equals 3.2, so 20 differences remain and the exact test is left out.
    EXPECT_TRUE(s.endsWith("<b><i>p</i> (same median)</b>:<ind x=\"120\">0.10843<br>Exact test not executed "
                           "(N>12)<br><br>Medians are not significantly different</br>"))
        << s.toStdString();
    // With three equal values at the given median there is no difference to rank and no variance
    // to divide by, so the three tests each answer with a message.
    typecolumn(5, "same", {"2", "2", "2"});
    open(5, 3);
    w->medianEdit->setText("2");
    w->wilcox_computeButton->click();
    EXPECT_EQ(w->wilcox_HTMLText->markup(), "No values differ from the given median, can not compute<br>");
    w->tcomputeButton->click();
    EXPECT_EQ(w->t_HTMLText->markup(), "Zero variance in data, can not compute<br>");
    w->single_computeButton->click();
    EXPECT_EQ(w->single_HTMLText->markup(), "Zero variance in data, can not compute<br>");
}

TEST_F(OnesampleFormTest, BinomialAndItsProportionField) {
    // Twelve ones and one -1 make 13 successes of 20, or 0.65: a value other than zero counts as a
    // success, whatever its sign.
    typecolumn(5, "b",
               {"1", "0", "1", "1", "0", "1", "0", "0", "1", "1", "1", "0", "1", "1", "-1", "0", "1", "1", "0", "1"});
    // Typed before the window is run, to show that execute puts the proportion back to one half,
    // written with the current decimal separator.
    w->binomEdit->setText("0.3");
    open(5, 20);
    EXPECT_EQ(w->binomEdit->text(), QString("0") + decimalseparator() + "5");
    w->binomEdit->setText("0.4");
    // Z takes its standard error from the hypothetical proportion, 0.25 / sqrt(0.4 * 0.6 / 20) =
    // 2.2822, whereas the normal interval takes it from the sample, 0.65 +- 1.96 * sqrt(0.65 *
    // 0.35 / 20).
    w->binom_computeButton->click();
    // R 4.2 binom.test(13, 20)$conf.int 0.4078114655 0.8460907952; prop.test(13, 20, 0.4,
    // correct = FALSE)$p.value 0.02247887337.
    EXPECT_EQ(w->binom_HTMLText->markup(),
              "<b>Sample proportion:</b><ind x=\"160\">0.65<br><b><i>N</i> </b>:<ind x=\"160\">20<br>"
              "<b>95% conf. (exact):</b><ind x=\"160\">(0.4078 0.8461)<br>"
              "<b>95% conf. (normal):</b><ind x=\"160\">(0.441 0.859)<br><br>"
              "<b>Hypothetical proportion:</b><ind x=\"160\">0.4<br><br>"
              "<b><i>Z</i> </b>:<ind x=\"160\">2.2822<br><b><i>p</i> (same)</b>:<ind x=\"160\">0.022479<br><br>");
    w->TabControl1->setCurrentIndex(3);
    w->copyButtonClick();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("Sample proportion:\t0.65\nN :\t20\n"));
    // The ends 0 and 1 are refused too, since p0 * (1 - p0) would be zero under the root of Z.
    for (const QString p0 : {"0", "1", "1.5", "-0.1", "half"}) {
        w->binomEdit->setText(p0);
        w->binom_computeButton->click();
        EXPECT_EQ(w->binom_HTMLText->markup(), "Invalid value for proportion<br>") << p0.toStdString();
    }
}

TEST_F(OnesampleFormTest, RefusedSelections) {
    // A question mark is a missing value and text yields no numbers, so these columns hold one
    // value and none, too few in both cases.
    typecolumn(5, "one", {"4", "?"});
    typecolumn(6, "s", {"a", "b", "c"}, "String");
    const struct {
        int left, right, rows;
        QString message;
    } cases[] = {{4, 5, 20, "One column must be selected"},
                 {5, 5, 2, "More than one value must be given"},
                 {6, 6, 3, "More than one value must be given"}};
    for (const auto& c : cases) {
        // Cleared so that last() can't return the message of the case before.
        dialogs.clear();
        select(c.left, 3, c.right, 2 + c.rows);
        w->execute();
        EXPECT_EQ(dialogs.last(), c.message);
        EXPECT_FALSE(w->isVisible());
    }
}

} // namespace

namespace {

TEST_F(OnesampleFormTest, ExtremeMagnitudesAsTyped) {
    // The first two values already add up beyond the largest double, about 1.8e308, and their
    // squares lie far beyond it. The mean 2.5E307 and a finite t therefore show that the
    // computation avoids overflow.
    typecolumn(6, "D", {"1e308", "1e308", "-1e308", "1"});
    open(6, 4);
    w->tcomputeButton->click();
    // R 4.2 t.test on D / 2^1023: t 0.52223, p 0.63762.
    const QString t = w->t_HTMLText->markup();
    EXPECT_TRUE(t.contains("<b>Sample mean:</b><ind x=\"130\">2.5E307<br>")) << t.toStdString();
    EXPECT_TRUE(t.contains("<ind x=\"130\">0.52223<br>")) << t.toStdString();
    EXPECT_TRUE(t.endsWith("<ind x=\"130\">0.63762<br><br>Means are not significantly different</br>"))
        << t.toStdString();
}

} // namespace

namespace {

// With the program's font every label of the four texts ends at least a blank before its stop:
// each indent is still a tab (a label reaching its stop would have turned it into a blank).
TEST_F(OnesampleFormTest, EveryLabelEndsBeforeItsValue) {
    open(4, 20);
    w->meanEdit->setText("3.2");
    w->medianEdit->setText("3.2");
    w->singleEdit->setText("8");
    for (QPushButton* b : {w->tcomputeButton, w->wilcox_computeButton, w->single_computeButton, w->binom_computeButton})
        b->click();
    for (TresultText* text : {w->t_HTMLText, w->wilcox_HTMLText, w->single_HTMLText, w->binom_HTMLText}) {
        const QString markup = text->markup();
        // A refusal line has no indents and would pass the comparison below as 0 equal to 0; this
        // makes sure that real results are measured.
        ASSERT_GT(markup.count(QStringLiteral("<ind")), 3);
        EXPECT_EQ(text->document()->toPlainText().count(u'\t'), markup.count(QStringLiteral("<ind")))
            << markup.toStdString();
    }
}

} // namespace
