// The windows Timeseries > Correlation > "Autocorrelation" and "Cross correlation".
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "analyses/timeseries/autocorrUnit.h"
#include "analyses/timeseries/crosscorrUnit.h"
#include "app/graphpane.h"
#include "platform/resultgrid.h"
#include "tests/analyses/timeseries/serieswindowfixture.h"

namespace {

using CorrelogramFormTest = SeriesWindowTest;

// Checks both correlogram windows from selected columns through to the grid, the graph and the
// refusals. Columns are typed and selected first, because the menu entry works on the selection of
// that moment. Grid cells are addressed as (column, row), with row 0 holding the headings. Plot
// style and confidence band may change the drawing but not the numbers, and a refused selection
// leaves earlier results in place.
TEST_F(CorrelogramFormTest, AutocorrelationColumnsOfDifferentLengths) {
    typecolumn(4, "long", {"2", "5", "3", "8", "6", "9", "7", "12", "10"});
    typecolumn(5, "short", {"1", "3", "2", "5", "4"});
    select(4, 3, 5, 11);
    auto* w = openwindow<TautocorrForm>({"Timeseries", "Correlation", "Autocorrelation"});
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    TresultGrid* g = w->TMSFMXGrid1;
    // The number of lags is half the selected rows, rounded down: 9 rows give 4.
    ASSERT_EQ(g->rowcount(), 5); // heading + lags 0..3
    ASSERT_EQ(g->colcount(), 5);
    const QStringList head = {"Lag", "Correlation", "Confidence", "Correlation", "Confidence"};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(g->cells(c, 0), head[c]);
    EXPECT_EQ(g->cells(0, 4), "3");
    EXPECT_EQ(g->cells(1, 1), "1");
    EXPECT_EQ(g->cells(1, 2), "0.42739"); // R cor of the lagged pairs
    EXPECT_EQ(g->cells(2, 1), "0.71852");
    // The band is 1.76 / sqrt(L - h + 2) for L lags at lag h, so it widens with the lag: 1.76 /
    // sqrt(6) = 0.71852 at lag 0 and 1.76 / sqrt(3) = 1.0161 at lag 3.
    EXPECT_EQ(g->cells(2, 4), "1.0161");
    // The second column's 5 positions give 2 lags, then zeros.
    EXPECT_EQ(g->cells(3, 1), "1");
    // Each column uses its own number of lags for the band. With 2 lags it starts at 1.76 /
    // sqrt(4) = 0.88.
    EXPECT_EQ(g->cells(4, 1), "0.88");
    EXPECT_EQ(g->cells(3, 2), "0.075593");
    EXPECT_EQ(g->cells(4, 2), "1.0161");
    for (int c : {3, 4})
        for (int r : {3, 4})
            EXPECT_EQ(g->cells(c, r), "0") << c << " " << r;
    grcontext* grc = w->PaintBox1->grc;
    ASSERT_NE(grc, nullptr);
    EXPECT_TRUE(grc->legend);
    EXPECT_EQ(grc->xlabeltext, "Lag");
    // Style and band redraw only: two curves, then two curves with two band lines each.
    const size_t curves = grc->grobjects.size();
    // The graph context fetched above is read again after the tick, so a redraw has to refill that
    // same object.
    w->confCheck->setChecked(true);
    EXPECT_GT(grc->grobjects.size(), curves);
    w->plotCombo->setCurrentIndex(1);
    EXPECT_EQ(g->cells(1, 2), "0.42739");

    // A constant column is refused; the window keeps its results.
    typecolumn(6, "flat", {"4", "4", "?", "4"});
    select(6, 3, 6, 6);
    form->menuaction({"Timeseries", "Correlation", "Autocorrelation"})->trigger();
    EXPECT_EQ(dialogs.last(), "Zero variance in column");
    EXPECT_EQ(g->cells(1, 2), "0.42739");
}

TEST_F(CorrelogramFormTest, CrossCorrelationLagsAndRefusals) {
    typecolumn(4, "a", {"1.2", "3.4", "2.2", "5.1", "4.0", "6.3", "5.5", "7.9", "6.1", "8.4"});
    typecolumn(5, "b", {"2.0", "1.5", "3.8", "2.9", "5.2", "4.4", "6.8"});
    select(4, 3, 4, 12);
    form->menuaction({"Timeseries", "Correlation", "Cross correlation"})->trigger();
    EXPECT_EQ(dialogs.last(), "Two columns must be selected");
    typecolumn(6, "c", {"1", "2", "?", "3", "4"});
    select(5, 3, 6, 12);
    form->menuaction({"Timeseries", "Correlation", "Cross correlation"})->trigger();
    // Column c spans five positions but holds only four values; the gap does not count.
    EXPECT_EQ(dialogs.last(), "Need at least five values");

    select(4, 3, 5, 12);
    auto* w = openwindow<TcrosscorrForm>({"Timeseries", "Correlation", "Cross correlation"});
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->lagLabel->text(), "b leads");
    TresultGrid* g = w->TMSFMXGrid1;
    // Ten rows allow lags up to 5 in both directions: 11 lags and the heading.
    ASSERT_EQ(g->rowcount(), 12); // heading + lags -5..5
    EXPECT_EQ(g->cells(2, 0), "p");
    EXPECT_EQ(g->cells(0, 1), "-5");
    // Lag -5 pairs a[t] with b[t + 5], and b has only 7 values. Two points give a perfect
    // correlation but no degrees of freedom, hence p = 1.
    EXPECT_EQ(g->cells(1, 1), "1"); // two pairs
    EXPECT_EQ(g->cells(2, 1), "1");
    EXPECT_EQ(g->cells(0, 11), "5");
    // Here a[t] meets b[t - 5], five pairs in all, with b as the earlier series.
    EXPECT_EQ(g->cells(1, 11), "0.94021"); // R cor.test on the pairs of lag 5
    EXPECT_EQ(g->cells(2, 11), "0.017391");
    w->confCheck->setChecked(true);
    // Whatever the style, the y axis must stay within the range a correlation can take, even with
    // the band drawn.
    for (int style : {0, 1, 2}) {
        w->plotCombo->setCurrentIndex(style);
        grcontext* grc = w->PaintBox1->grc;
        ASSERT_NE(grc, nullptr);
        EXPECT_GE(grc->yscalestart, -1.0);
        EXPECT_LE(grc->yscaleend, 1.0);
    }
}

} // namespace
