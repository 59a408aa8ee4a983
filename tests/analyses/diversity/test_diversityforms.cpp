// The diversity windows through their menu items, on data typed into the grid.
#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "analyses/diversity/betadivUnit.h"
#include "analyses/diversity/distinctUnit.h"
#include "analyses/diversity/divcompareUnit.h"
#include "analyses/diversity/divfamilyUnit.h"
#include "analyses/diversity/diversityUnit.h"
#include "analyses/diversity/diversityforms.h"
#include "analyses/diversity/divttestUnit.h"
#include "analyses/diversity/quadratUnit.h"
#include "analyses/diversity/rarefactUnit.h"
#include "analyses/diversity/samprarefactUnit.h"
#include "analyses/diversity/sheUnit.h"
#include "app/graphpane.h"
#include "numlib/random.h"
#include "platform/resultgrid.h"
#include "platform/resulttext.h"
#include "tests/support/windowfixture.h"

namespace {

// Drives each diversity window as a user would: type columns into the grid, select a block, open
// the window by its menu path, then read the result grid, markup, plot objects and recorded
// dialogs. Opening a window computes at once on the current selection, so typing and selecting
// must come first. Later selections reach an open window through execute().
class DiversityWindowTest : public UnivariateWindowTest {
protected:
    // The base set-up runs first, and the forms are registered before the menus are updated, so
    // that the diversity items are in place when openwindow looks for them by their texts.
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        registerdiversityforms();
        form->updatemenus();
    }
    // The two samples of the compute tests (vegan peers there) in columns 4 and 5, rows 3 to 10.
    void typesamples() {
        // Each column has one zero, in different rows, so both samples hold 7 of the 8 taxa. A
        // sums to 29 and B to 32, and many expected values below follow from these totals.
        typecolumn(4, "A", numbers({10, 5, 3, 1, 1, 2, 0, 7}));
        typecolumn(5, "B", numbers({4, 4, 6, 2, 1, 0, 3, 12}));
    }
    // Reads one grid row as displayed text; cells() takes the column first, then the row.
    // Comparing the result with a whole list therefore also checks the number of columns, not just
    // the contents.
    static QStringList row(const TresultGrid* g, int r) {
        QStringList s;
        for (int c = 0; c < g->colcount(); ++c)
            s << g->cells(c, r);
        return s;
    }
    // Counts the plot objects of one kind by adding each comparison as 0 or 1. The pane's context
    // is read at the call, so the count reflects the plot as last drawn.
    static int count(const TgraphPane* pane, otype kind) {
        int n = 0;
        for (const auto& o : pane->grc->grobjects)
            n += o->otyp == kind;
        return n;
    }
};

TEST_F(DiversityWindowTest, IndicesTableBootstrapAndPlot) {
    typesamples();
    // The arguments are left, top, right, bottom: columns 4 to 5, rows 3 to 10.
    select(4, 3, 5, 10);
    auto* w = openwindow<TdiversityForm>({"Diversity", "Diversity indices"});
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    const TresultGrid* g = w->divGrid;
    EXPECT_EQ(g->rowcount(), 14);
    // vegan and the R transcription (test_diversity_compute), 4 significant digits.
    const QStringList expected[] = {{"", "A", "B"},
                                    {"Taxa_S", "7", "7"},
                                    {"Individuals", "29", "32"},
                                    {"Dominance_D", "0.2247", "0.2207"},
                                    {"Simpson_1-D", "0.7753", "0.7793"},
                                    {"Shannon_H", "1.665", "1.705"},
                                    {"Evenness_e^H/S", "0.7548", "0.786"},
                                    {"Brillouin", "1.392", "1.442"},
                                    {"Menhinick", "1.3", "1.237"},
                                    {"Margalef", "1.782", "1.731"},
                                    {"Equitability_J", "0.8555", "0.8762"},
                                    {"Fisher_alpha", "2.931", "2.765"},
                                    {"Berger-Parker", "0.3448", "0.375"},
                                    {"Chao-1", "7.5", "7"}};
    // Row 0 is the header and 13 indices follow. The texts carry no trailing zeros: Evenness of B
    // is 0.785952, which rounds to 0.7860 and is shown as 0.786.
    for (int r = 0; r < 14; ++r)
        EXPECT_EQ(row(g, r), expected[r]) << r;
    // Error bars need bootstrap limits, and none have been computed yet.
    EXPECT_FALSE(w->errorCheck->isEnabled());
    w->copyButtonClick();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("\tA\tB\nTaxa_S\t7\t7\nIndividuals\t29\t32\n"));

    // Refused replicate counts leave the table as it was.
    w->bootCombo->setCurrentIndex(1);
    // 0 lies below the smallest accepted count of 1, 100000001 lies one above the largest of 10^8,
    // and abc is no number. Each must raise exactly one dialog and leave the three columns without
    // limits.
    for (const char* text : {"0", "100000001", "abc"}) {
        dialogs.clear();
        w->bootEdit->setText(text);
        w->computeButton->click();
        EXPECT_EQ(dialogs.texts.size(), 1u) << text;
        EXPECT_EQ(g->colcount(), 3) << text;
    }
    // The loop ends with abc, so the last dialog is the parsing message. The range message is a
    // different one and needs its own run, made next.
    EXPECT_EQ(dialogs.last(), "'abc' is not a valid integer value");
    dialogs.clear();
    w->bootEdit->setText("100000001");
    w->computeButton->click();
    EXPECT_EQ(dialogs.last(), "Illegal value for bootstrap N");

    setseed(-3);
    w->bootEdit->setText("199");
    w->computeButton->click();
    // The click returns after the whole run, so the busy flag must be down again here. The column
    // count is asserted because the limit columns are read next: one label column plus three for
    // each of two samples makes 7.
    EXPECT_FALSE(w->processing);
    ASSERT_EQ(g->colcount(), 7);
    EXPECT_EQ(row(g, 0), (QStringList{"", "A", "Lower", "Upper", "B", "Lower", "Upper"}));
    // Both limits equal the observed 29, since a replicate draws as many individuals as the sample
    // holds.
    EXPECT_EQ(g->cells(2, 2), "29");
    EXPECT_EQ(g->cells(3, 2), "29");
    EXPECT_TRUE(w->errorCheck->isEnabled());
    EXPECT_FALSE(w->errorCheck->isChecked()); // cleared by the computation without limits
    w->errorCheck->setChecked(true);

    // Error bars for an index with limits, none for Individuals; flipped axes bar horizontally.
    w->TabControl1->setCurrentIndex(1);
    // The combo lists the indices in the order of the table rows but counts from 0, so its index
    // is the grid row less 1: Shannon_H is in row 5 and has index 4, Equitability_J is in row 10
    // and has index 9.
    w->indexCombo->setCurrentIndex(4); // Shannon H
    EXPECT_EQ(count(w->PaintBox1, otype::Vertbarline), 2);
    EXPECT_EQ(w->PaintBox1->grc->ylabeltext, "H");
    w->indexCombo->setCurrentIndex(1); // Individuals
    EXPECT_EQ(count(w->PaintBox1, otype::Vertbarline), 0);
    w->indexCombo->setCurrentIndex(9);
    EXPECT_EQ(w->indexCombo->currentText(), "Equitabiliy");
    w->flipCheck->setChecked(true);
    EXPECT_EQ(count(w->PaintBox1, otype::Horibarline), 2);
    EXPECT_EQ(w->PaintBox1->grc->xlabeltext, "J");
    // Flipping puts the samples on the vertical axis, which ends one past the last sample: 2 + 1 =
    // 3.
    EXPECT_EQ(w->PaintBox1->grc->yscaleend, 3.0);
    w->errorCheck->setChecked(false);
    EXPECT_EQ(count(w->PaintBox1, otype::Horibarline), 0);
}

TEST_F(DiversityWindowTest, BusyWindowsRefuseToCloseAndIgnoreRequests) {
    typesamples();
    select(4, 3, 5, 10);
    auto* w = openwindow<TdiversityForm>({"Diversity", "Diversity indices"});
    ASSERT_NE(w, nullptr);
    w->bootCombo->setCurrentIndex(2);
    w->bootEdit->setText("99");
    // The starting values are the opposite of what is expected, so the checks after the click fail
    // if the timer callback never ran.
    bool busy = false, closed = true, enabled = true;
    // Runs while the first sample lets pending events run.
    QTimer::singleShot(0, w, [&] {
        // The states are recorded inside the callback because they are back to normal once the
        // click returns. Capturing the locals by reference works because the click runs the
        // computation synchronously, while they are still alive.
        busy = w->processing;
        // Joined with "or", so that a false result proves both buttons disabled.
        enabled = w->closeButton->isEnabled() || w->computeButton->isEnabled();
        closed = w->close();
        select(4, 3, 4, 10);
        w->execute();
    });
    w->computeButton->click();
    EXPECT_TRUE(busy);
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(w->isVisible());
    // Two samples with limits take 1 + 2 * 3 = 7 columns; the single-column request made during
    // the run would have left 4.
    EXPECT_EQ(w->divGrid->colcount(), 7); // the request for one column was ignored
    EXPECT_TRUE(w->closeButton->isEnabled());
    EXPECT_FALSE(w->TMSFMXProgressBar1->isVisible());

    select(4, 3, 5, 10);
    auto* c = openwindow<TdivcompareForm>({"Diversity", "Diversity permutation test"});
    ASSERT_NE(c, nullptr);
    QTimer::singleShot(0, c, [&] {
        busy = c->processing;
        closed = c->close();
        c->unbiasCheck->setChecked(false); // ignored during the run
    });
    // Ticking the box starts the permutation run directly, so the timer callback fires inside this
    // call.
    c->unbiasCheck->setChecked(true);
    EXPECT_TRUE(busy);
    EXPECT_FALSE(closed);
    // The box itself does change state during the run; what is ignored is the recomputation. The
    // table therefore still holds the unbiased values although the box is now clear.
    EXPECT_FALSE(c->unbiasCheck->isChecked());
    EXPECT_EQ(c->divpermGrid->cells(1, 3), "0.197"); // the unbiased D of the run that was not interrupted
}

TEST_F(DiversityWindowTest, IndicesEdgeSamples) {
    // Non-integer counts in two columns: one notice. A single taxon: no equitability.
    typecolumn(4, "frac", {"2.5", "3", "?"});
    // Halves make the whole individuals differ from the plain sum: this column sums to 4 but
    // truncates to 0 + 1 + 2 = 3.
    typecolumn(5, "half", {"0.5", "1.5", "2"});
    typecolumn(6, "one", {"0", "4", "?"});
    typecolumn(7, "tiny", {"0.5", "0.3"});
    select(4, 3, 7, 5);
    auto* w = openwindow<TdiversityForm>({"Diversity", "Diversity indices"});
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(dialogs.texts, std::vector<QString>{"Noninteger species counts - bootstrapping invalidated"});
    const TresultGrid* g = w->divGrid;
    // Individuals are the sum of the truncated counts, 2 + 3 = 5, while Berger-Parker below
    // divides by the untruncated sum of 5.5.
    EXPECT_EQ(g->cells(1, 2), "5");
    EXPECT_EQ(g->cells(3, 1), "1");
    EXPECT_EQ(g->cells(3, 10), "");       // equitability of one taxon
    EXPECT_EQ(g->cells(3, 9), "0");       // Margalef (1 - 1)/ln 4
    EXPECT_EQ(g->cells(1, 12), "0.5455"); // 3/5.5
    EXPECT_EQ(g->cells(4, 1), "2");       // counts below 1: taxa without a whole individual
    EXPECT_EQ(g->cells(4, 2), "0");
    EXPECT_EQ(g->cells(4, 9), "0");
    // Their bootstrap draws nothing; the plot still shows every sample.
    w->bootCombo->setCurrentIndex(1);
    w->bootEdit->setText("20");
    w->computeButton->click();
    // With limits, sample i has its value in column 3i - 2 and its limits in the two columns after
    // it. The fourth sample thus starts at column 10 and its limits are in 11 and 12. They are 0
    // although the observed taxa are 2.
    EXPECT_EQ(g->cells(11, 1), "0");
    EXPECT_EQ(g->cells(12, 1), "0");
    EXPECT_EQ(w->PaintBox1->grc->M, 4);

    // Unbiased D of one individual is undefined.
    w->unbiasCheck->setChecked(true);
    w->bootCombo->setCurrentIndex(0);
    typecolumn(8, "single", {"1"});
    select(8, 3, 8, 3);
    w->execute();
    // An undefined value is shown as NA, unlike the equitability of one taxon, whose cell stays
    // empty.
    EXPECT_EQ(g->cells(1, 3), "NA");

    // A column without a positive count stops the computation: the table keeps its content.
    typecolumn(9, "zeros", {"0", "-2"});
    select(9, 3, 9, 4);
    dialogs.clear();
    w->execute();
    EXPECT_EQ(dialogs.last(), "A column contains all zero or negative values");
    // The header still names the previous selection, which shows that the refused run did not
    // touch the table.
    EXPECT_EQ(g->cells(1, 0), "single");
}

TEST_F(DiversityWindowTest, PermutationTestTable) {
    typesamples();
    select(4, 3, 4, 10);
    // A refused selection still yields a window object, but it stays hidden; the reason is given
    // in the dialog.
    EXPECT_EQ(openwindow<TdivcompareForm>({"Diversity", "Diversity permutation test"})->isVisible(), false);
    EXPECT_EQ(dialogs.last(), "Two columns must be selected");

    select(4, 3, 5, 10);
    auto* w = openwindow<TdivcompareForm>({"Diversity", "Diversity permutation test"});
    ASSERT_TRUE(w->isVisible());
    const TresultGrid* g = w->divpermGrid;
    EXPECT_EQ(row(g, 0), (QStringList{"", "A", "B", "Perm p(eq)"}));
    // Rows whose probability depends on the random tables are compared without their last column,
    // because no seed is set in this test.
    EXPECT_EQ(row(g, 1).mid(0, 3), (QStringList{"Taxa S", "7", "7"}));
    // The probability for Individuals does not depend on the random draws: the compute tests find
    // 0 for the unequal totals 29 and 32, and 1 for equal totals.
    EXPECT_EQ(row(g, 2), (QStringList{"Individuals", "29", "32", "0"}));
    EXPECT_EQ(row(g, 4).mid(0, 3), (QStringList{"Shannon H", "1.665", "1.705"}));
    EXPECT_EQ(row(g, 6).mid(0, 3), (QStringList{"Simpson indx", "0.7753", "0.7793"}));
    EXPECT_EQ(row(g, 10).mid(0, 3), (QStringList{"Fisher alpha", "2.931", "2.765"}));
    for (int r = 1; r <= 11; ++r) {
        bool ok = false;
        const double p = g->cells(3, r).toDouble(&ok);
        EXPECT_TRUE(ok && p >= 0.0 && p <= 1.0) << r;
    }
    // Unbiased recomputes at once (the R transcription's unbiased D).
    w->unbiasCheck->setChecked(true);
    // Unbiased D of A sums n(n - 1) = 90 + 20 + 6 + 2 + 42 = 160 and divides by 29 * 28 = 812,
    // giving 0.19704. The plain form is 189 / 841 = 0.2247.
    EXPECT_EQ(g->cells(1, 3), "0.197");

    // Identical samples; a total over 30000 is refused after the observed indices.
    typecolumn(6, "C", {"20000", "10001"});
    typecolumn(7, "D", {"0", "1"});
    select(6, 3, 7, 4);
    w->execute();
    EXPECT_EQ(dialogs.last(), "Error in permutation, N>30000");
    EXPECT_EQ(g->cells(1, 2), "30001");
    EXPECT_EQ(g->cells(2, 2), "1");
    // The observed columns are filled before the permutation is refused, so the probability cells
    // are left empty instead of keeping values from the previous selection.
    EXPECT_EQ(g->cells(3, 1), "");

    typecolumn(8, "E", {"3", "0", "1"});
    typecolumn(9, "F", {"3", "0", "1"});
    select(8, 3, 9, 5);
    w->execute();
    for (int r = 1; r <= 11; ++r)
        EXPECT_EQ(g->cells(3, r), "1") << r;
}

TEST_F(DiversityWindowTest, TtestText) {
    typesamples();
    select(4, 3, 5, 10);
    auto* w = openwindow<TdivttestForm>({"Diversity", "Diversity t test"});
    ASSERT_TRUE(w->isVisible());
    const QString m = w->TMSFMXHTMLText1->markup();
    // R transcription of the variances and the t tests (test_diversity_compute), 5 digits.
    EXPECT_TRUE(m.startsWith(
        "<b>Shannon index</b><br><br><b>A<ind x=\"200\"><b>B</b><br>"
        "<b><i>H</i>:</b><ind x=\"100\">1.6647<ind x=\"200\"><b><i>H</i>:</b><ind x=\"300\">1.7051<br>"
        "<b>Variance:</b><ind x=\"100\">0.01901<ind x=\"200\"><b>Variance:</b><ind x=\"300\">0.016714<br><br>"
        "<b><i>t</i>:</b><ind x=\"100\">-0.21372<br><b>df:</b><ind x=\"100\">60.223<br>"
        "<b><i>p</i>(same):</b><ind x=\"100\">0.83149<br><br><b>Simpson index</b><br><br>"))
        << m.toStdString();
    EXPECT_TRUE(m.endsWith("<b><i>p</i>(same):</b><ind x=\"100\">0.95037<br>")) << m.toStdString();

    // Two single-taxon samples: no test, the indices still shown.
    typecolumn(6, "X", {"0", "0", "5"});
    typecolumn(7, "Y", {"3", "0", "0"});
    select(6, 3, 7, 5);
    w->execute();
    // One message for the Shannon test and one for the Simpson test: with a single taxon in each
    // sample both variances are 0 and t has no denominator.
    EXPECT_EQ(w->TMSFMXHTMLText1->markup().count("t test failed due to zero variance"), 2);
    EXPECT_TRUE(w->TMSFMXHTMLText1->markup().contains("<b><i>D</i>:</b><ind x=\"100\">1<ind"));

    const struct {
        QStringList a, b;
        QString type, message;
    } refusals[] = {{{"1", "2"}, {"1", "2", "3"}, "-", "At least three values must be given"},
                    {{"0", "0", "0"}, {"1", "2", "3"}, "-", "Sample sums must be positive"},
                    {{"x", "y", "z"}, {"1", "2", "3"}, "String", "Sample sums must be positive"}};
    for (const auto& r : refusals) {
        typecolumn(8, "P", r.a, r.type);
        typecolumn(9, "Q", r.b);
        select(8, 3, 9, 5);
        dialogs.clear();
        w->execute();
        EXPECT_EQ(dialogs.last(), r.message);
    }
}

TEST_F(DiversityWindowTest, ProfilesTableAndBand) {
    typesamples();
    select(4, 3, 5, 10);
    auto* w = openwindow<TdivfamilyForm>({"Diversity", "Diversity profiles"});
    ASSERT_TRUE(w->isVisible());
    const TresultGrid* g = w->TMSFMXGrid1;
    // A header and 100 orders in steps of 0.04, so row k holds alpha = (k - 1) * 0.04: row 26 is
    // 1, row 51 is 2 and row 100 is 3.96.
    EXPECT_EQ(g->rowcount(), 101);
    // vegan renyi(hill = TRUE), 5 digits.
    EXPECT_EQ(row(g, 0), (QStringList{"alpha", "A", "B"}));
    // Known values tie the table to the indices window: order 0 is the number of taxa, order 1 is
    // e^H = e^1.66466 = 5.2839, and order 2 is 1/D = 1/0.224732 = 4.4497.
    EXPECT_EQ(row(g, 1), (QStringList{"0", "7", "7"}));
    EXPECT_EQ(row(g, 26), (QStringList{"1", "5.2839", "5.5017"}));
    EXPECT_EQ(row(g, 51), (QStringList{"2", "4.4497", "4.531"}));
    EXPECT_EQ(row(g, 100), (QStringList{"3.96", "3.7851", "3.6021"}));
    EXPECT_EQ(count(w->PaintBox1, otype::Polyline), 2);

    w->bootCheck->setChecked(true);
    EXPECT_EQ(row(g, 0), (QStringList{"alpha", "A", "Boot lo", "Boot hi", "B", "Boot lo", "Boot hi"}));
    // Each sample adds a lower and an upper band line to its curve: 2 * 3 = 6.
    EXPECT_EQ(count(w->PaintBox1, otype::Polyline), 6);
    w->bootCheck->setChecked(false);
    EXPECT_EQ(count(w->PaintBox1, otype::Polyline), 2);
    EXPECT_EQ(g->colcount(), 7); // the band stays in the table

    // A missing count takes its column's mean: four even taxa. A new selection computes its band
    // anew.
    w->bootCheck->setChecked(true);
    // The mean of the three given counts is 10, so the column becomes 10, 10, 10, 10. An even
    // sample has a flat profile, hence 4 at the first and at the last order.
    typecolumn(6, "M", {"10", "?", "10", "10"});
    select(6, 3, 6, 6);
    w->execute();
    EXPECT_EQ(g->colcount(), 4);
    EXPECT_EQ(g->cells(1, 1), "4");
    EXPECT_EQ(g->cells(1, 100), "4");

    select(6, 3, 6, 3);
    dialogs.clear();
    w->execute();
    EXPECT_EQ(dialogs.last(), "At least two rows must be selected");
    typecolumn(7, "Z", {"0", "-1"});
    select(7, 3, 7, 4);
    w->execute();
    EXPECT_EQ(dialogs.last(), "Sample sums must be positive");
}

TEST_F(DiversityWindowTest, RarefactionTableOptionsAndPlot) {
    typesamples();
    select(4, 3, 5, 10);
    auto* w = openwindow<TrarefactForm>({"Diversity", "Individual rarefaction"});
    ASSERT_TRUE(w->isVisible());
    const TresultGrid* g = w->TMSFMXGrid1;
    // 32 individuals in B: step 1, one row per size; vegan rarefy(se = TRUE) at n = 5, 6 digits.
    EXPECT_EQ(g->rowcount(), 33);
    EXPECT_EQ(row(g, 0), (QStringList{"Samp size", "A", "Std.err 1s", "B", "Std.err 1s"}));
    EXPECT_EQ(row(g, 1), (QStringList{"1", "1", "0", "1", "0"}));
    EXPECT_EQ(row(g, 5), (QStringList{"5", "3.43353", "0.779112", "3.47914", "0.803208"}));
    EXPECT_EQ(row(g, 29).mid(0, 3), (QStringList{"29", "7", "0"})); // n = N: S_obs, no error
    // A has 29 individuals and cannot be rarefied to 30, so its cells are empty while B continues
    // to its own 32.
    EXPECT_EQ(row(g, 30), (QStringList{"30", "", "", "6.93548", "0.24567"}));
    w->gridCombo->setCurrentIndex(1);
    EXPECT_EQ(g->cells(2, 0), "Std.err 2s");
    // Twice the one-sigma error of the same row: 2 * 0.779112 = 1.55822.
    EXPECT_EQ(g->cells(2, 5), "1.55822");

    // All samples with conditional limits: a curve and two limits each, a name at each curve's end.
    EXPECT_EQ(count(w->PaintBox1, otype::Polyline), 6);
    EXPECT_EQ(count(w->PaintBox1, otype::Txt), 2);
    EXPECT_EQ(w->PaintBox1->grc->ylabeltext, "Taxa S (95% confidence)");
    // Entry 0 stands for all samples, so entry 2 is B, drawn as one curve with its two limits.
    w->sampleCombo->setCurrentIndex(2);
    EXPECT_EQ(count(w->PaintBox1, otype::Polyline), 3);
    EXPECT_EQ(w->PaintBox1->grc->title, "B");
    w->oneNCheck->setChecked(true);
    EXPECT_FALSE(w->sampleCombo->isEnabled());
    EXPECT_EQ(w->PaintBox1->grc->title, "Rarefaction to N=29");
    EXPECT_EQ(count(w->PaintBox1, otype::Vertbarline), 1); // A at its full size has no spread
    EXPECT_EQ(w->PaintBox1->grc->xscaleend, 3.0);

    // Shannon H: both interval combos "None" and disabled; one column per sample.
    w->indexCombo->setCurrentIndex(3);
    EXPECT_EQ(w->confCombo->currentText(), "None");
    EXPECT_EQ(w->gridCombo->currentText(), "None");
    EXPECT_FALSE(w->confCombo->isEnabled());
    EXPECT_FALSE(w->gridCombo->isEnabled());
    EXPECT_EQ(row(g, 5), (QStringList{"5", "1.13465", "1.14466"})); // ln of the transcription's exp(H)
    EXPECT_EQ(w->PaintBox1->grc->ylabeltext, "Shannon H");
    EXPECT_EQ(count(w->PaintBox1, otype::Vertbarline), 0);
    w->indexCombo->setCurrentIndex(0);
    EXPECT_TRUE(w->confCombo->isEnabled());
    // Returning to Taxa enables the combos again but does not restore the earlier choice. The
    // table therefore has the size column and one column for each sample, without errors.
    EXPECT_EQ(w->confCombo->currentText(), "None");
    EXPECT_EQ(g->colcount(), 3);

    // One sample: "Plot for smallest N" off and disabled; "Step by one" on 5000 individuals.
    typecolumn(6, "big", numbers({2500, 1500, 999, 1}));
    select(6, 3, 6, 6);
    w->execute();
    EXPECT_FALSE(w->oneNCheck->isChecked());
    EXPECT_FALSE(w->oneNCheck->isEnabled());
    // The 5000 individuals are taken in steps of 10, giving 500 sizes: 1, 11, and so on up to 1 +
    // 499 * 10 = 4991. With the header that makes 501 rows.
    EXPECT_EQ(g->rowcount(), 501);
    EXPECT_EQ(g->cells(0, 500), "4991");
    w->CheckBox1->setChecked(true);
    EXPECT_EQ(g->rowcount(), 5001);
    EXPECT_EQ(g->cells(0, 5000), "5000");

    // "Step by one" beyond 2 GB of results: refused, the step rule again (10^6 individuals: 1000).
    QStringList first{"999990", "10", "0"}, other{"1", "1", "1"};
    typecolumn(7, "huge", first);
    for (int c = 8; c <= 66; ++c)
        typecolumn(c, QString("s%1").arg(c), other);
    // Columns 7 to 66 are 60 samples, the first with 10^6 individuals. Step by one would need 10^6
    // sizes for 60 samples; the step of 1000 gives 1000 sizes, the last being 1 + 999 * 1000 =
    // 999001.
    select(7, 3, 66, 5);
    w->execute();
    // The new selection has cleared the box left ticked above, so ticking it again below is a real
    // change that triggers the check.
    EXPECT_FALSE(w->CheckBox1->isChecked());
    dialogs.clear();
    w->CheckBox1->setChecked(true);
    EXPECT_EQ(dialogs.last(), "Too many points for Step by one");
    EXPECT_FALSE(w->CheckBox1->isChecked());
    EXPECT_EQ(g->rowcount(), 1001);
    EXPECT_EQ(g->cells(0, 1000), "999001");

    select(6, 3, 6, 4);
    dialogs.clear();
    w->execute();
    EXPECT_EQ(dialogs.last(), "More than two rows must be given");
    EXPECT_EQ(g->rowcount(), 1001);
}

TEST_F(DiversityWindowTest, SampleRarefactionTableAndPlot) {
    typesamples();
    typecolumn(6, "C", numbers({1, 3, 1, 5, 0, 0, 1, 9}));
    typecolumn(7, "D", numbers({0, 1, 0, 0, 2, 0, 0, 3}));
    select(4, 3, 7, 10);
    auto* w = openwindow<TsamprarefactForm>({"Diversity", "Sample rarefaction (Mao's tau)"});
    ASSERT_TRUE(w->isVisible());
    const TresultGrid* g = w->TMSFMXGrid1;
    // vegan specaccum (test_rarefaction), 5 digits.
    EXPECT_EQ(row(g, 0), (QStringList{"Samples", "Taxa", "Std.err 1s"}));
    // For one sample the expected richness is the mean number of taxa: (7 + 7 + 6 + 3) / 4 = 5.75.
    // With all four samples it is the 8 taxa found in total.
    EXPECT_EQ(row(g, 1), (QStringList{"1", "5.75", "0.78405"}));
    EXPECT_EQ(row(g, 4), (QStringList{"4", "8", "0.59851"}));
    w->gridCombo->setCurrentIndex(1);
    EXPECT_EQ(row(g, 1), (QStringList{"1", "5.75", "1.5681"}));
    EXPECT_EQ(g->cells(2, 0), "Std.err 2s");
    w->gridCombo->setCurrentIndex(2);
    // Choosing no error drops the column from the table, but the plot keeps its limits, which the
    // separate confidence box controls.
    EXPECT_EQ(g->colcount(), 2);
    EXPECT_EQ(count(w->PaintBox1, otype::Polyline), 3);
    EXPECT_EQ(w->PaintBox1->grc->ylabeltext, "Taxa (95% confidence)");
    w->confCheck->setChecked(false);
    EXPECT_EQ(count(w->PaintBox1, otype::Polyline), 1);
    EXPECT_EQ(w->PaintBox1->grc->ylabeltext, "Taxa");

    select(4, 3, 4, 10);
    dialogs.clear();
    w->execute();
    EXPECT_EQ(dialogs.last(), "Need at least two rows (taxa) and two columns (samples)");
}

TEST_F(DiversityWindowTest, DistinctnessTable) {
    // Columns of type Group supply the taxonomic levels, from the lower to the higher; the others
    // are samples. The table thus has a label column and four samples.
    typecolumn(4, "genus", {"a", "a", "b", "c", "c", "d"}, "Group");
    typecolumn(5, "family", {"F", "F", "F", "G", "G", "G"}, "Group");
    typecolumn(6, "S1", numbers({5, 3, 0, 2, 1, 4}));
    typecolumn(7, "S2", numbers({0, 2, 2, 7, 0, 1}));
    typecolumn(8, "S3", numbers({1, 0, 0, 0, 6, 0}));
    typecolumn(9, "one", numbers({0, 0, 0, 9, 0, 0}));
    select(4, 3, 9, 8);
    // Opening the window already draws the random limits, so the generator is set before it.
    setseed(-4);
    auto* w = openwindow<TdistinctForm>({"Diversity", "Taxonomic distinctness"});
    ASSERT_TRUE(w->isVisible()) << dialogs.last().toStdString();
    const TresultGrid* g = w->distinctGrid;
    // vegan taxondive (test_distinct), 4 digits; a sample of one taxon shows only its name.
    EXPECT_EQ(g->colcount(), 5);
    EXPECT_EQ(row(g, 0), (QStringList{"", "S1", "S2", "S3", "one"}));
    EXPECT_EQ(row(g, 1), (QStringList{"Diversity", "1.99", "1.788", "0.8571", ""}));
    // S3 holds one individual of genus a in family F and six of genus c in family G. Its one pair
    // of taxa differs at both levels and has distance 3, so Distinctness is 3. Diversity also
    // counts pairs within a taxon: 1 * 6 * 3 / 21 = 0.8571.
    EXPECT_EQ(row(g, 4), (QStringList{"Distinctness", "2.459", "2.744", "3", ""}));
    // The limits come from random draws, so just their order is checked. The sample with one taxon
    // in column 4 is left out, as its cells are empty.
    for (int c = 1; c <= 3; ++c) {
        EXPECT_LE(g->cells(c, 2).toDouble(), g->cells(c, 3).toDouble()) << c;
        EXPECT_LE(g->cells(c, 5).toDouble(), g->cells(c, 6).toDouble()) << c;
        EXPECT_FALSE(g->cells(c, 5).isEmpty()) << c;
    }
    EXPECT_EQ(g->cells(0, 6), "Upper limit");

    // Only the genus level, all taxa of one genus: Delta* is 1.
    typecolumn(10, "g", {"x", "x", "x"}, "Group");
    typecolumn(11, "T", numbers({3, 1, 2}));
    select(10, 3, 11, 5);
    w->execute();
    EXPECT_EQ(g->cells(1, 4), "1");

    const struct {
        int left, top, right, bottom;
        QString message;
    } refusals[] = {{10, 3, 11, 3, "At least two rows must be selected"},
                    {11, 3, 11, 5, "At least one Group column must be included"}};
    for (const auto& r : refusals) {
        select(r.left, r.top, r.right, r.bottom);
        dialogs.clear();
        w->execute();
        EXPECT_EQ(dialogs.last(), r.message);
    }
}

TEST_F(DiversityWindowTest, QuadratRichnessText) {
    typesamples();
    typecolumn(6, "C", numbers({1, 3, 1, 5, 0, 0, 1, 9}));
    typecolumn(7, "D", numbers({0, 1, 0, 0, 2, 0, 0, 3}));
    select(4, 3, 7, 10);
    setseed(-6);
    auto* w = openwindow<TquadratForm>({"Diversity", "Quadrat richness"});
    ASSERT_TRUE(w->isVisible());
    // specpool and the R transcription (test_quadrat), 6 digits.
    const QString m = w->TMSFMXHTMLText1->markup();
    // The prefix stops where the random replicate means begin. The fixed part can be checked by
    // hand: one taxon occurs in a single one of the 4 samples, so Jackknife 1 is 8 + 1 * 3/4 =
    // 8.75.
    EXPECT_TRUE(m.startsWith("<b>Original data set:</b><ind x=\"200\"><b>Standard devs:</b><br><br>"
                             "<b>Observed S:</b><ind x=\"100\">8<br>"
                             "<b>Chao 2:</b><ind x=\"100\">8<ind x=\"200\">0.1875<br>"
                             "<b>Jackknife 1:</b><ind x=\"100\">8.75<ind x=\"200\">0.75<br>"
                             "<b>Jackknife 2:</b><ind x=\"100\">8.91667<ind x=\"200\">NA<br>"
                             "<b>Bootstrap:</b><ind x=\"100\">8.39453<ind x=\"200\">NA<br><br>"
                             "<b>Bootstrap replicates, means:</b><ind x=\"200\"><b>Standard devs:</b><br><br>"
                             "<b>Chao 2:</b><ind x=\"100\">"))
        << m.toStdString();
    // Ten breaks belong to the fixed part and its headings; the remaining four end the replicate
    // lines, one for each estimator.
    EXPECT_EQ(m.count("<br>"), 14);
    // The same analysis from the same generator state repeats its replicates.
    setseed(-6);
    w->compute();
    EXPECT_EQ(w->TMSFMXHTMLText1->markup(), m);

    select(4, 3, 4, 10);
    dialogs.clear();
    w->execute();
    EXPECT_EQ(dialogs.last(), "At least two columns (samples) required");
}

TEST_F(DiversityWindowTest, BetaDiversitySummaryAndPairs) {
    typesamples();
    typecolumn(6, "C", numbers({1, 3, 1, 5, 0, 0, 1, 9}));
    typecolumn(7, "D", {"0", "1", "?", "0", "2", "0", "0", "3"});
    typecolumn(8, "E", numbers({0, 0, 0, 0, 0, 0, 0, 0}));
    typecolumn(9, "F", numbers({0, 0, 0, 0, 0, 0, 0, 0}));
    select(4, 3, 7, 10);
    auto* w = openwindow<TbetadivForm>({"Diversity", "Beta diversity"});
    ASSERT_TRUE(w->isVisible());
    // The R transcription and betadiver (test_betadiv), 5 digits; the missing entry is an absence.
    EXPECT_EQ(w->TMSFMXHTMLText1->markup(),
              "<b>Global beta diversities</b><br><br><b>Whittaker:</b><ind x=\"150\">0.3913<br>"
              "<b>Harrison:</b><ind x=\"150\">0.13043<br><b>Cody:</b><ind x=\"150\">4<br>"
              "<b>Routledge:</b><ind x=\"150\">0.09757<br><b>Wilson-Shmida:</b><ind x=\"150\">0.69565<br>"
              "<b>Mourelle:</b><ind x=\"150\">0.23188<br><b>Harrison 2:</b><ind x=\"150\">0.047619<br>"
              "<b>Williams:</b><ind x=\"150\">0.125<br>");
    const TresultGrid* g = w->TMSFMXGrid1;
    EXPECT_EQ(row(g, 0), (QStringList{"", "A", "B", "C", "D"}));
    EXPECT_EQ(row(g, 1), (QStringList{"A", "0", "0.14286", "0.23077", "0.4"})); // A-B: 2/14
    // B has 7 taxa and C has 6, all shared with B, so one taxon differs: 1 / (7 + 6) = 0.076923.
    EXPECT_EQ(g->cells(3, 2), "0.076923");
    w->indexCombo->setCurrentIndex(2); // Cody
    // Cody takes half the number of taxa not shared. A and C differ in 2 + 1 taxa, giving 1.5; A
    // and D differ in 4, giving 2.
    EXPECT_EQ(row(g, 1), (QStringList{"A", "0", "1", "1.5", "2"}));

    // Two empty samples: "NA" in the grid; without any presence the summary is "NA" throughout.
    select(8, 3, 9, 10);
    w->execute();
    EXPECT_EQ(g->cells(1, 2), "NA");
    EXPECT_EQ(g->cells(2, 1), "NA");
    EXPECT_EQ(w->TMSFMXHTMLText1->markup().count(">NA<br>"), 8);

    select(4, 3, 4, 10);
    dialogs.clear();
    w->execute();
    EXPECT_EQ(dialogs.last(), "At least two columns (samples) required");
}

TEST_F(DiversityWindowTest, SheTableAndPlot) {
    typesamples();
    typecolumn(6, "C", numbers({1, 3, 1, 5, 0, 0, 1, 9}));
    select(4, 3, 6, 10);
    auto* w = openwindow<TsheForm>({"Diversity", "SHE analysis"});
    ASSERT_TRUE(w->isVisible());
    // vegan of the cumulative sums (test_she), 5 digits.
    const TresultGrid* g = w->TMSFMXGrid1;
    EXPECT_EQ(row(g, 0), (QStringList{"Sample", "N", "ln N", "ln S", "H", "ln E"}));
    EXPECT_EQ(row(g, 1), (QStringList{"1", "29", "3.3673", "1.9459", "1.6647", "-0.28125"}));
    // Each row describes the samples pooled so far. Row 3 has N = 29 + 32 + 20 = 81 and S = 8, and
    // ln E is H - ln S = 1.7806 - 2.0794 = -0.2988.
    EXPECT_EQ(row(g, 3), (QStringList{"3", "81", "4.3944", "2.0794", "1.7806", "-0.29883"}));
    grcontext* grc = w->PaintBox1->grc;
    EXPECT_EQ(count(w->PaintBox1, otype::Polyline), 3);
    EXPECT_EQ(grc->xlabeltext, "N");
    EXPECT_EQ(grc->xscalestart, 29.0); // the N axis takes the exact range
    EXPECT_EQ(grc->xscaleend, 81.0);
    w->lognCheck->setChecked(true);
    w->flipCheck->setChecked(true);
    // The context is fetched again after the options have redrawn the plot, instead of relying on
    // the earlier pointer.
    grc = w->PaintBox1->grc;
    EXPECT_EQ(grc->xlabeltext, "Diversity");
    EXPECT_EQ(grc->ylabeltext, "ln N");
    EXPECT_DOUBLE_EQ(grc->yscaleend, std::log(81.0));

    const struct {
        int left, top, right, bottom;
        QString message;
    } refusals[] = {{4, 3, 4, 10, "At least two columns must be selected"},
                    {4, 3, 6, 3, "At least two rows must be selected"},
                    {7, 3, 8, 4, "First column contains all zero counts"},
                    {9, 3, 10, 4, "Missing values not supported in SHE analysis"}};
    // 0.5 is positive but holds no whole individual, so this column counts as all zero.
    typecolumn(7, "Z", {"0.5", "0"});
    typecolumn(8, "Y", {"1", "1"});
    typecolumn(9, "X", {"1", "1"});
    typecolumn(10, "W", {"1", "?"});
    for (const auto& r : refusals) {
        select(r.left, r.top, r.right, r.bottom);
        dialogs.clear();
        w->execute();
        EXPECT_EQ(dialogs.last(), r.message);
        // Four rows are the header and the three pooled samples of the first selection.
        EXPECT_EQ(g->rowcount(), 4); // the window keeps what it showed
    }
}

} // namespace
