// The window Timeseries > Correlation > "Autoassociation" with its background task.
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>

#include "analyses/timeseries/autoassocUnit.h"
#include "platform/resultgrid.h"
#include "tests/analyses/timeseries/serieswindowfixture.h"

namespace {

// Drives the autoassociation window as a user would: type a series, trigger the menu entry, then
// compare the grid, label and check box with known values. Results arrive from a background task,
// so waitidle must stand between a start and the reading of its results. Later starts reload the
// window already open, so the same window and grid pointers serve a whole test.
class AutoassocFormTest : public SeriesWindowTest {
protected:
    TautoassocForm* open() { return openwindow<TautoassocForm>({"Timeseries", "Correlation", "Autoassociation"}); }
    static void waitidle(TautoassocForm* w) {
        // Events are processed while waiting so that the window can take in the end of the task.
        // There is no time limit: call this only for a task that finishes.
        while (w->processing)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
};

TEST_F(AutoassocFormTest, ChiSquareThenExhaustive) {
    typeseries({"1", "1", "2", "2"});
    TautoassocForm* w = open();
    ASSERT_NE(w, nullptr);
    waitidle(w);
    EXPECT_TRUE(w->isVisible());
    // Of the 6 pairs that can be formed from 1 1 2 2, two are equal: 2/6.
    EXPECT_EQ(w->expLabel->text(), "0.3333");
    TresultGrid* g = w->TMSFMXGrid1;
    // The heading plus one row for each lag below half the length: lags 0 and 1 here, 0 to 19 for
    // the 41 values of the next test.
    ASSERT_EQ(g->rowcount(), 3);
    EXPECT_EQ(g->cells(2, 0), "p(no assoc.)");
    EXPECT_EQ(g->cells(1, 1), "1");
    // Lag 1 compares 1-1, 1-2 and 2-2, so two of three match. The exhaustive test below replaces
    // only the p values, not this ratio.
    EXPECT_EQ(g->cells(1, 2), "0.66667");
    EXPECT_EQ(g->cells(2, 2), "0.24095");
    w->norepCheck->setChecked(true);
    waitidle(w);
    EXPECT_EQ(g->cells(2, 1), "1");
    EXPECT_EQ(g->cells(2, 2), "0");
    EXPECT_EQ(g->cells(1, 2), "0.66667");
    EXPECT_TRUE(w->norepCheck->isEnabled());

    // Every state different: no p value ("NA").
    typeseries({"4", "1", "3", "2"});
    w->norepCheck->setChecked(false);
    waitidle(w);
    form->menuaction({"Timeseries", "Correlation", "Autoassociation"})->trigger();
    waitidle(w);
    EXPECT_EQ(w->expLabel->text(), "0");
    EXPECT_EQ(g->cells(2, 2), "NA");

    // Refusals keep the results.
    typeseries({"3", "3", "?", "3", "3"});
    form->menuaction({"Timeseries", "Correlation", "Autoassociation"})->trigger();
    // Read without waitidle: a refusal is reported before trigger() returns.
    EXPECT_EQ(dialogs.last(), "All states are equal");
    typeseries({"1", "2", "3"});
    form->menuaction({"Timeseries", "Correlation", "Autoassociation"})->trigger();
    EXPECT_EQ(dialogs.last(), "At least four values must be given");
    EXPECT_EQ(g->cells(2, 2), "NA");
}

TEST_F(AutoassocFormTest, LongSequencesAndClosingDuringTheExhaustiveTest) {
    QStringList cells;
    for (int j = 0; j < 41; ++j)
        cells << QString::number(j % 3 + (j % 5 == 0));
    typeseries(cells);
    TautoassocForm* w = open();
    ASSERT_NE(w, nullptr);
    waitidle(w);
    EXPECT_FALSE(w->norepCheck->isEnabled());
    EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 21);

    // 30 values in four states: far too many arrangements to finish.
    typeseries(cells.mid(0, 30));
    form->menuaction({"Timeseries", "Correlation", "Autoassociation"})->trigger();
    waitidle(w);
    EXPECT_TRUE(w->norepCheck->isEnabled());
    const QString chisquare = w->TMSFMXGrid1->cells(2, 2);
    // The four states occur 8, 10, 10 and 2 times, which allows about 2.5e14 arrangements. Do not
    // call waitidle here.
    w->norepCheck->setChecked(true);
    ASSERT_TRUE(w->processing);
    EXPECT_FALSE(w->norepCheck->isEnabled());
    // A start while computing does nothing.
    typeseries({"1", "1", "2", "2"});
    form->menuaction({"Timeseries", "Correlation", "Autoassociation"})->trigger();
    EXPECT_EQ(w->n, 30);
    // Closing cancels the test; its p values are not shown.
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(w->processing);
    EXPECT_FALSE(w->isVisible());
    // The window is still read after close(), so closing must hide it and not delete it.
    EXPECT_EQ(w->TMSFMXGrid1->cells(2, 2), chisquare);
}

} // namespace
