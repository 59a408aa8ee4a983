/*
 * Drives the summary statistics window as a user would: text goes into the main grid, a block is
 * selected, execute() computes, and the cells of univarGrid are compared as displayed text. Column
 * 0 of that grid holds the row labels and row 0 the headings; each variable or group adds one
 * column, or three with bootstrap. Toggling bootCheck recomputes before setChecked() returns, so
 * results can be read on the next line. Tests of a run in progress rely on zero timers that fire
 * while the replicates are computed.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "analyses/univariate/unisummaryUnit.h"
#include "platform/resultgrid.h"
#include "tests/support/windowfixture.h"

namespace {

// The form is the parent of w and deletes it, so the fixture must not. Data rows start at 3: the
// selection 3 to 22 covers the 20 values of "near".
class UnisummaryFormTest : public UnivariateWindowTest {
protected:
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        typecolumn(4, "near", numbers({2.1, 3.4, 1.9, 5.6, 4.4, 3.3, 2.8, 4.1, 3.9, 6.2,
                                       2.5, 3.0, 4.8, 3.6, 2.2, 5.1, 3.8, 4.0, 2.9, 7.5}));
        typecolumn(5, "four", {"1", "2", "?", "3", "4"});
        select(4, 3, 5, 22);
        w = new TunisummaryForm(form);
    }
    QStringList column(int c) {
        QStringList s;
        for (int r = 0; r < w->univarGrid->rowcount(); ++r)
            s << w->univarGrid->cells(c, r);
        return s;
    }
    // A run that ends, whether it succeeded or stopped on bad input, must leave the window in this
    // state, or the user could neither close it nor compute again.
    void expectidle() {
        EXPECT_FALSE(w->processing);
        EXPECT_TRUE(w->closeButton->isEnabled());
        EXPECT_TRUE(w->Button1->isEnabled());
        EXPECT_FALSE(w->TMSFMXProgressBar1->isVisible());
    }
    TunisummaryForm* w = nullptr;
};

TEST_F(UnisummaryFormTest, TypedDataMatchR) {
    w->execute();
    ASSERT_TRUE(w->isVisible());
    ASSERT_EQ(w->univarGrid->colcount(), 3);
    ASSERT_EQ(w->univarGrid->rowcount(), 16);
    EXPECT_EQ(column(0),
              (QStringList{"", "N", "Min", "Max", "Sum", "Mean", "Std. error", "Variance", "Stand. dev", "Median",
                           "25 prcntil", "75 prcntil", "Skewness", "Kurtosis", "Geom. mean", "Coeff. var"}));
    // R 4.2 (quantile type 6, the sample skewness and kurtosis formulas), 7 digits.
    EXPECT_EQ(column(1), (QStringList{"near", "20", "1.9", "7.5", "77.1", "3.855", "0.3222842", "2.077342", "1.441299",
                                      "3.7", "2.825", "4.7", "0.9128999", "0.7636097", "3.617389", "37.38778"}));
    // The "?" is missing, leaving 1, 2, 3, 4. Type 6 quartiles sit at position (n + 1)p: 5 * 0.25
    // = 1.25 gives 1.25 and 5 * 0.75 = 3.75 gives 3.75.
    const QStringList four = column(2);
    EXPECT_EQ(four[0], "four");
    EXPECT_EQ(four[1], "4");
    EXPECT_EQ(four[10], "1.25");
    EXPECT_EQ(four[11], "3.75");
}

TEST_F(UnisummaryFormTest, ZeroMeanGivesAnInfiniteCoefficientOfVariation) {
    // Both means are 0. For -1 and 1 the standard deviation is positive, so the division gives
    // infinity; for 0 and 0 it is 0 / 0, which is undefined.
    typecolumn(6, "m0", {"-1", "1"});
    typecolumn(7, "z", {"0", "0"});
    select(6, 3, 7, 4);
    w->execute();
    EXPECT_EQ(w->univarGrid->cells(1, 15), "INF");
    EXPECT_EQ(w->univarGrid->cells(2, 15), "NAN");
    EXPECT_EQ(w->univarGrid->cells(1, 14), "0"); // a value <= 0: no geometric mean
}

TEST_F(UnisummaryFormTest, BootstrapColumns) {
    w->bootComb->setCurrentIndex(1);
    w->bootnEdit->setText("20");
    w->execute();
    w->bootCheck->setChecked(true); // recomputes
    expectidle();
    // One label column plus estimate, lower and upper limit for each of the two variables: 1 + 2 *
    // 3 = 7.
    ASSERT_EQ(w->univarGrid->colcount(), 7);
    const QStringList lower = column(2), upper = column(3);
    EXPECT_EQ(lower[0], "Lower conf.");
    EXPECT_EQ(upper[0], "Upper conf.");
    EXPECT_EQ(lower[1], "20");
    EXPECT_EQ(upper[1], "20");
    // Minimum and maximum get no limits, so their cells stay blank; limits start at row 4, the
    // sum.
    EXPECT_EQ(lower[2], "");
    EXPECT_EQ(upper[3], "");
    for (int r = 4; r <= 15; ++r) {
        EXPECT_NE(lower[r], "") << r;
        EXPECT_NE(upper[r], "") << r;
    }
    EXPECT_LE(lower[5].toDouble(), upper[5].toDouble());
    EXPECT_EQ(column(4)[0], "four");
    // "near" has 20 values and there are 20 replicates, so only this 4 shows that the row repeats
    // the sample size.
    EXPECT_EQ(column(5)[1], "4");

    w->bootCheck->setChecked(false);
    EXPECT_EQ(w->univarGrid->colcount(), 3);
}

TEST_F(UnisummaryFormTest, BadBootstrapCountsEndTheRunAndKeepTheTable) {
    w->execute();
    const QStringList before = column(1);
    ASSERT_EQ(before[5], "3.855");
    const struct {
        QString text, message;
    } cases[] = {{"", "'' is not a valid integer value"},
                 {"99.5", "'99.5' is not a valid integer value"},
                 {"12a", "'12a' is not a valid integer value"},
                 {"0", "Bootstrap N must be at least 1"},
                 {"-5", "Bootstrap N must be at least 1"}};
    for (const auto& c : cases) {
        // Unchecked first because setChecked(true) on a checked box emits no signal and would
        // start no run.
        w->bootCheck->setChecked(false);
        dialogs.clear();
        w->bootnEdit->setText(c.text);
        w->bootCheck->setChecked(true);
        EXPECT_EQ(dialogs.last(), c.message);
        EXPECT_EQ(w->univarGrid->colcount(), 3) << c.text.toStdString();
        EXPECT_EQ(column(0)[5], "Mean");
        EXPECT_EQ(column(1), before);
        expectidle();
    }
}

TEST_F(UnisummaryFormTest, BusyWhileBootstrapping) {
    w->bootnEdit->setText("4000");
    w->execute();
    bool checked = false;
    // Fires inside the run started by setChecked(true) below; the flag proves that these
    // expectations were reached at all.
    QTimer::singleShot(0, w, [&] {
        checked = true;
        EXPECT_TRUE(w->processing);
        EXPECT_FALSE(w->closeButton->isEnabled());
        EXPECT_FALSE(w->Button1->isEnabled());
        EXPECT_TRUE(w->TMSFMXProgressBar1->isVisible());
        EXPECT_TRUE(w->bootCheck->isEnabled());
        w->close();
        EXPECT_TRUE(w->isVisible());     // refused
        w->bootCheck->setChecked(false); // must not start a second run
        w->execute();                    // returns at once
    });
    w->bootCheck->setChecked(true);
    EXPECT_TRUE(checked);
    expectidle();
    EXPECT_EQ(w->univarGrid->colcount(), 7); // the run that was started
    EXPECT_EQ(w->univarGrid->cells(2, 0), "Lower conf.");
}

TEST_F(UnisummaryFormTest, ExitDuringABootstrapEndsTheProgramWhenTheRunEnds) {
    form->show();
    w->bootnEdit->setText("20000");
    w->execute();
    // With signals blocked the box is checked without starting a run, so compute() can be called
    // later from inside the event loop.
    w->bootCheck->blockSignals(true);
    w->bootCheck->setChecked(true);
    w->bootCheck->blockSignals(false);
    // Exit closes the main window while the replicates run; the program's quit is refused by the
    // busy window and asked again when the run ends.
    bool done = false;
    QTimer::singleShot(0, w, [&] {
        // Queued before compute() so that the close arrives in the middle of the run.
        QTimer::singleShot(0, form, [&] { form->close(); });
        w->compute();
        done = true;
        EXPECT_EQ(w->univarGrid->colcount(), 7);
        expectidle();
    });
    QTimer hang;
    // If the quit is not asked again, exec() would wait forever; after 30 seconds exit code 5
    // fails the test instead.
    hang.setSingleShot(true);
    QObject::connect(&hang, &QTimer::timeout, [] { QCoreApplication::exit(5); });
    hang.start(30000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(done);
}

TEST_F(UnisummaryFormTest, DestroyedDuringABootstrap) {
    w->bootnEdit->setText("4000");
    w->execute();
    w->bootCheck->blockSignals(true);
    w->bootCheck->setChecked(true);
    w->bootCheck->blockSignals(false);
    // The main window and the windows it owns destroyed while the replicates run.
    QPointer<TunisummaryForm> guard(w);
    // Deleting the form also deletes w while its compute() is still on the stack, so compute()
    // must return without touching its members. Afterwards w dangles and only the guard may be
    // asked.
    QTimer::singleShot(0, [&] {
        delete form;
        form = nullptr;
        mainForm = nullptr;
    });
    w->compute();
    EXPECT_TRUE(guard.isNull());
}

TEST_F(UnisummaryFormTest, GroupsEmptyGroupsAndStrings) {
    typecolumn(6, "v", {"1.5", "2.5", "?", "4", "4"});
    typecolumn(7, "grp", {"a", "a", "c", "b", "b"}, "Group");
    typecolumn(8, "s", {"x", "y"}, "String");
    // The column typed as "Group" splits "v" instead of being summarised itself. Groups appear in
    // order of first occurrence, a, c, b, not alphabetically; the only value of c is missing.
    select(6, 3, 7, 7);
    w->execute();
    ASSERT_EQ(w->univarGrid->colcount(), 4);
    EXPECT_EQ(column(1)[0], "a");
    EXPECT_EQ(column(1)[5], "2");
    EXPECT_EQ(column(2), (QStringList{"c", "0", "", "", "", "", "", "", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(column(3)[0], "b");
    EXPECT_EQ(column(3)[7], "0"); // variance
    // With bootstrap the empty group keeps its count in all three columns.
    w->bootnEdit->setText("50");
    w->bootComb->setCurrentIndex(2);
    w->bootCheck->setChecked(true);
    expectidle();
    // Three columns per group now: a takes 1 to 3, c takes 4 to 6.
    EXPECT_EQ(column(4)[0], "c");
    EXPECT_EQ(column(5)[1], "0");
    EXPECT_EQ(column(5)[5], "");

    select(8, 3, 8, 4);
    w->bootCheck->setChecked(false);
    w->execute();
    EXPECT_EQ(column(1)[0], "All"); // a single column is split by groups: none, so "All"
    EXPECT_EQ(column(1)[1], "0");
}

TEST_F(UnisummaryFormTest, BcaOfOneValueGivesTheEstimates) {
    typecolumn(6, "one", {"2.5"});
    select(6, 3, 6, 3);
    w->bootComb->setCurrentIndex(2);
    w->bootnEdit->setText("30");
    w->bootCheck->setChecked(true);
    w->execute();
    // Every resample of a single value is that value, so all replicates, and hence both limits,
    // equal the estimate.
    for (int r = 4; r <= 15; ++r) {
        EXPECT_EQ(w->univarGrid->cells(2, r), w->univarGrid->cells(1, r)) << r;
        EXPECT_EQ(w->univarGrid->cells(3, r), w->univarGrid->cells(1, r)) << r;
    }
    EXPECT_EQ(w->univarGrid->cells(1, 15), "0");
}

} // namespace

namespace {

// Values near the ends of the number range as a new user types them.
TEST_F(UnisummaryFormTest, ExtremeMagnitudesAsTyped) {
    // Added in typed order, D passes through 2e308, beyond the largest double, although its sum is
    // 1e308. Its mean and standard deviation still fit.
    typecolumn(6, "D", {"1e308", "1e308", "-1e308", "1"});
    typecolumn(7, "E", {"1e300", "2e300", "3e300"});
    select(6, 3, 7, 6);
    w->execute();
    const QStringList d = column(1), e = column(2);
    EXPECT_EQ(d[4], "1E308");
    EXPECT_EQ(d[5], "2.5E307");
    EXPECT_EQ(d[7], "INF"); // the variance is beyond the largest number
    EXPECT_EQ(d[8], "9.574271E307");
    // R 4.2 on D / 2^1023: the sample skewness -0.854563 and kurtosis -1.289256.
    EXPECT_EQ(d[12], "-0.854563");
    EXPECT_EQ(d[13], "-1.289256");
    EXPECT_EQ(e[5], "2E300");
    EXPECT_EQ(e[8], "1E300");
    EXPECT_EQ(e[12], "0");
    // The cube root of 6 is 1.817121; the product itself, 6e900, would overflow, so the result has
    // to come from logarithms or scaled values.
    EXPECT_EQ(e[14], "1.817121E300");
}

} // namespace
