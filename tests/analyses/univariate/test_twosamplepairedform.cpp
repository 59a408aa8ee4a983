// The paired tests window and the window of F and t tests from typed parameters.
#include <QCoreApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "analyses/univariate/FandtUnit.h"
#include "analyses/univariate/twosamplepairedUnit.h"
#include "platform/numberformat.h"
#include "platform/resulttext.h"
#include "tests/support/windowfixture.h"

namespace {

// Gives each paired test a grid with twelve values in columns 4 and 5 and a window to run on them.
// A test selects a range through open, which starts the run and waits for it, and then reads
// either the pane's markup or the last dialog message. The window is built once per test, so
// whether it is visible also tells whether a selection has been accepted so far.
class PairedFormTest : public UnivariateWindowTest {
protected:
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        typecolumn(4, "a", numbers({8.2, 7.9, 9.1, 6.5, 7.7, 8.8, 9.4, 7.2, 8.0, 6.9, 8.5, 7.4}));
        typecolumn(5, "b", numbers({7.6, 8.1, 8.3, 6.0, 7.7, 8.1, 8.6, 7.5, 7.1, 6.2, 8.0, 7.3}));
        w = new TtwosamplepairedForm(form);
    }
    // Rows are grid rows, and a column's typed values begin at row 3, so twelve values fill rows 3
    // to 14. A refused selection leaves processing false and the loop ends at once, which lets the
    // tests use open for refusals too.
    void open(int left, int right, int top, int bottom) {
        select(left, top, right, bottom);
        w->execute();
        // The run reports back through the event loop, so events must be pumped here; sleeping
        // instead would never let processing become false.
        while (w->processing)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    TtwosamplepairedForm* w = nullptr;
};

// The differences are 0.6, -0.2, 0.8, 0.5, 0, 0.7, 0.8, -0.3, 0.9, 0.7, 0.5 and 0.1, with mean
// 5.1/12 = 0.425. The zero is dropped from the sign and Wilcoxon tests: 9 of 11 are positive,
// giving p = 2(55 + 11 + 1)/2048 = 0.06543. The negative differences hold ranks 2 and 3 of a rank
// sum of 66, so W is 61.
TEST_F(PairedFormTest, TextMatchesR) {
    EXPECT_EQ(w->TMSFMXHTMLText1->markup(), "Computing ...");
    open(4, 5, 3, 14);
    ASSERT_TRUE(w->isVisible());
    const QString s = w->TMSFMXHTMLText1->markup();
    // R 4.2.2 t.test(a, b, paired = TRUE): t 3.5401, p 0.004632, interval (0.16076 0.68924); all
    // 2^12 sign patterns: 0.0087891; binom.test(9, 11) 0.06543; wilcox.test(paired = TRUE,
    // correct = FALSE, exact = FALSE): V 61, p 0.012748.
    EXPECT_TRUE(s.startsWith("<i><b>a</b></i><ind x=\"200\"><i><b>b</b></i><br><b>N:</b><ind x=\"110\">12<br>"
                             "<b>Mean:</b><ind x=\"110\">7.9667<ind x=\"200\"><b>Mean:</b><ind x=\"320\">7.5417<br>"
                             "<b>Median:</b><ind x=\"110\">7.95<ind x=\"200\"><b>Median:</b><ind x=\"320\">7.65<br><br>"
                             "<b><font color=\"claBrown\">t test</font></b><br>"
                             "<b>Mean difference:</b><ind x=\"110\">0.425<ind x=\"200\"><b>95% conf.:</b><ind "
                             "x=\"320\">(0.16076 0.68924)<br>"
                             "<i><b>t :</b></i><ind x=\"110\">3.5401<ind x=\"200\"><b><i>p</i> (same mean):</b><ind "
                             "x=\"320\">0.004632<br>"
                             "<b>Exact:</b><ind x=\"200\"><b><i>p</i> (same mean):</b><ind x=\"320\">0.0087891<br><br>"
                             "<b><font color=\"claBrown\">Sign test</font></b><br><i><b>r :</b></i><ind "
                             "x=\"110\">9<ind x=\"200\"><b><i>p</i> (same median):</b><ind x=\"320\">0.06543<br><br>"
                             "<b><font color=\"claBrown\">Wilcoxon test</font> :</b><br>"
                             "<b><i>W :</i></b><ind x=\"110\">61<br>"))
        << s.toStdString();
    // The match stops at the Monte Carlo label, so the simulated p value is not pinned.
    EXPECT_TRUE(s.contains("<ind x=\"200\"><b><i>p</i> (same median):</b><ind x=\"320\">0.012748<br>"
                           "<b>Monte Carlo (n=99999):</b>"))
        << s.toStdString();
    // "same median" after "Exact:" can only match the Wilcoxon line, because the exact line of the
    // t test says "same mean".
    EXPECT_TRUE(s.contains("<b>Exact:</b><ind x=\"200\"><b><i>p</i> (same median):</b><ind x=\"320\">"));
}

TEST_F(PairedFormTest, PairsByGridRowAndConstantDifferences) {
    // Column c starts one row lower than a and repeats a's values in the rows they share: paired
    // by grid row all differences are 0 (paired by position none would be).
    QStringList c = numbers({7.9, 9.1, 6.5, 7.7, 8.8, 9.4, 7.2, 8.0, 6.9, 8.5, 7.4, 1.0});
    // The blank moves the first value to row 4, beside a's 7.9. The closing 1.0 in row 15 keeps
    // twelve values in both columns, so the rule of equal counts is met. Rows 3 and 15 have a
    // value on one side only and form no pair, leaving eleven zero differences.
    c.prepend("");
    typecolumn(5, "c", c);
    open(4, 5, 3, 15);
    EXPECT_EQ(dialogs.last(), "The samples are identical");
    EXPECT_FALSE(w->isVisible());
    // Column 2 = column 1 + 0.1 (the differences are not exactly equal in binary).
    typecolumn(8, "p", {"1.3", "2.7", "0.4", "5.9", "3.3"});
    typecolumn(9, "q", {"1.4", "2.8", "0.5", "6", "3.4"});
    open(8, 9, 3, 7);
    const QString s = w->TMSFMXHTMLText1->markup();
    // Only the t test is given up; the sign test heading must follow directly after the message.
    EXPECT_TRUE(s.contains("<br><br>Zero variance in difference - t test aborted<br><br><b><font "
                           "color=\"claBrown\">Sign test</font></b>"))
        << s.toStdString();
    // Five pairs bring the note about the normal approximation into the heading, while the twelve
    // pairs of TextMatchesR give the heading without it.
    EXPECT_TRUE(s.contains("Wilcoxon test</font> (normal approximation inaccurate) :</b>"));
}

// Pins the limit of the exact tests, which go through the sign patterns of the differences: 22
// pairs already mean 2^22 = 4194304 of them.
TEST_F(PairedFormTest, TwentyTwoAndTwentyThreePairs) {
    QStringList a, b;
    // Each difference is 0.2i + (i % 3), which is above zero for every i, so no pair is tied and
    // the number of pairs equals the number of selected rows.
    for (int i = 1; i <= 23; ++i) {
        a << QString::number(i * 1.3 + (i % 3));
        b << QString::number(i * 1.1);
    }
    typecolumn(6, "a", a);
    typecolumn(7, "b", b);
    // Rows 3 to 24 hold 22 pairs; the selection further down ends at row 25 and adds the 23rd.
    open(6, 7, 3, 24);
    EXPECT_FALSE(w->TMSFMXHTMLText1->markup().contains("Exact test not executed"));
    open(6, 7, 3, 25);
    const QString s = w->TMSFMXHTMLText1->markup();
    // The notice is expected twice, once closing the t test section and once closing the Wilcoxon
    // section at the end of the text.
    EXPECT_TRUE(s.contains("Exact test not executed (N>22)<br><br><b><font color=\"claBrown\">Sign test"));
    EXPECT_TRUE(s.endsWith("Exact test not executed (N>22)<br>"));
}

TEST_F(PairedFormTest, RefusedSelections) {
    typecolumn(6, "short", {"1", "2"});
    typecolumn(7, "one", {"1", "?", "?"});
    typecolumn(8, "s", {"x", "y", "z"}, "String");
    typecolumn(9, "t", {"1", "2", "3"});
    // One column and three columns test both sides of the two-column rule, and columns 5 and 6 set
    // twelve values against two.
    const struct {
        int left, right, bottom;
        QString message;
    } cases[] = {{4, 4, 14, "Two columns must be selected"},
                 {5, 6, 14, "Paired tests require equal number of values in the two columns"},
                 {7, 9, 5, "Two columns must be selected"},
                 {8, 9, 5, "More than one value pair must be given"}}; // a "String" column has no values
    for (const auto& c : cases) {
        // Without clearing, last() could return the message of the previous case.
        dialogs.clear();
        select(c.left, 3, c.right, c.bottom);
        w->execute();
        EXPECT_EQ(dialogs.last(), c.message);
        EXPECT_FALSE(w->processing);
        EXPECT_FALSE(w->isVisible());
    }
    // Only the first row has a number in both columns. The expected message is the one about
    // pairs, not the one about unequal counts, so the "?" cells must not trigger the latter.
    typecolumn(10, "u", {"1", "?", "?"});
    dialogs.clear();
    select(9, 3, 10, 5);
    w->execute();
    EXPECT_EQ(dialogs.last(), "More than one value pair must be given");
}

TEST(FandtForm, MessagesAndResults) {
    TFandtForm w(nullptr);
    const QString dot = decimalseparator();
    // The separator not in use must be refused in a number, so the cases are built from the
    // current setting and hold under either one.
    const QString other = dot == "." ? "," : ".";
    // Entries are read in the order mean, variance, size for sample 1 and then sample 2, and the
    // first bad one gives the message, so six empty fields complain about mean 1. Ranges come
    // after that: with variance 0 and size 1 together, the variance is reported. Sizes must be
    // whole numbers above 1, and even a zero fraction is refused.
    const struct {
        QStringList entries;
        QString text;
    } cases[] = {
        {{"", "", "", "", "", ""}, "Invalid value for mean 1<br>"},
        {{"1", "x", "3", "1", "1", "3"}, "Invalid value for variance 1<br>"},
        {{"1", "1", "10" + dot + "5", "1", "1", "3"}, "Invalid value for sample 1 size N<br>"},
        {{"1", "1", "3", "?", "1", "3"}, "Invalid value for mean 2<br>"},
        {{"1", "1", "3", "1", "", "3"}, "Invalid value for variance 2<br>"},
        {{"1", "1", "3", "1", "1", "3" + dot + "0"}, "Invalid value for sample 2 size<br>"},
        {{"1" + other + "5", "1", "3", "1", "1", "3"}, "Invalid value for mean 1<br>"},
        {{"1", "0", "1", "1", "1", "3"}, "Invalid value (negative or zero) for variance<br>"},
        {{"1", "1", "3", "1", "-2", "3"}, "Invalid value (negative or zero) for variance<br>"},
        {{"1", "1", "1", "1", "1", "3"}, "Invalid value for sample size N<br>"},
        // Equal variances and sizes: F = 1, p = 1.
        {{"5", "2", "10", "5", "2", "10"},
         "<b><i>F</i> :</b><ind x=\"100\">1<ind x=\"200\"><b><i>p</i> (same var.)</b>:<ind x=\"310\">1<br>"
         "<b><i>t</i> :</b><ind x=\"100\">0<ind x=\"200\"><b><i>p</i> (same mean)</b>:<ind x=\"310\">1<br>"
         "<b>Uneq. var. <i>t</i> :</b><ind x=\"100\">0<ind x=\"200\"><b><i>p</i> (same mean)</b>:<ind "
         "x=\"310\">1<br>"},
    };
    for (const auto& c : cases) {
        // This order must match the order of the entries in the table above.
        QLineEdit* edits[] = {w.mean1Edit, w.var1Edit, w.N1Edit, w.mean2Edit, w.var2Edit, w.N2Edit};
        for (int i = 0; i < 6; ++i)
            edits[i]->setText(c.entries[i]);
        // The click computes directly, so the pane can be read without waiting for events.
        w.computeButton->click();
        EXPECT_EQ(w.p_HTMLText->markup(), c.text) << c.entries.join('|').toStdString();
    }
    // The summary statistics of the two-sample data: R 4.2.2 var.test F 1.2625, p 0.73807; t.test
    // (var.equal = TRUE) t -3.7844, p 0.001164; Welch t -3.8266, p 0.0010638. Both t negative for
    // mean 1 < mean 2.
    const QString text = fandttext("12" + dot + "3083333333333336", "2" + dot + "9099242424242431", "12",
                                   "14" + dot + "94", "2" + dot + "3048888888888897", "10");
    // F is the ratio of the variances, 2.90994/2.30489 = 1.2625.
    EXPECT_TRUE(text.startsWith("<b><i>F</i> :</b><ind x=\"100\">1.2625<ind x=\"200\"><b><i>p</i> (same "
                                "var.)</b>:<ind x=\"310\">0.73807<br>"))
        << text.toStdString();
    // The pooled variance is (11 * 2.90994 + 9 * 2.30489)/20 = 2.63767, so t = (12.30833 -
    // 14.94)/sqrt(2.63767 * (1/12 + 1/10)) = -3.7844.
    EXPECT_TRUE(
        text.contains("<ind x=\"100\">-3.7844<ind x=\"200\"><b><i>p</i> (same mean)</b>:<ind x=\"310\">0.001164<br>"));
    // Welch's form keeps the variances apart: -2.63167/sqrt(2.90994/12 + 2.30489/10) = -3.8266.
    EXPECT_TRUE(text.endsWith("<ind x=\"100\">-3.8266<ind x=\"200\"><b><i>p</i> (same mean)</b>:<ind "
                              "x=\"310\">0.0010638<br>"));
}

} // namespace
