// The window "FIR filter" opened through Timeseries > "FIR filter".
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSpinBox>

#include "analyses/timeseries/filterUnit.h"
#include "app/graphpane.h"
#include "platform/resultgrid.h"
#include "tests/analyses/timeseries/serieswindowfixture.h"

namespace {

using FilterFormTest = SeriesWindowTest;

TEST_F(FilterFormTest, DesignApplyAndCorrections) {
    QStringList cells;
    for (int i = 1; i <= 100; ++i)
        cells << (i == 50 ? QStringLiteral("?") : QString::number(10 + (i % 2)));
    typeseries(cells);
    TfilterForm* w = open<TfilterForm>("FIR filter");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->tapsSpin->value(), 67);
    EXPECT_EQ(w->numbersGrid->rowcount(), 2049);
    EXPECT_EQ(w->numbersGrid->cells(1, 0), "Gain");
    // The gap is interpolated between 11 and 11 (it would have been 10).
    EXPECT_EQ(w->vec[50], 11);
    // Before "Apply filter" the filtered data are the data.
    w->plotCombo->setCurrentIndex(3);
    EXPECT_EQ(w->numbersGrid->cells(1, 2), "10");
    w->applyButton->click();
    EXPECT_TRUE(dialogs.texts.empty());
    // The lowpass removes the alternation, leaving the mean 10.5 times the gain at 0 (the taps' sum,
    // within the passband ripple) plus the centre tap times the 1 that filled the gap.
    double gain = 0;
    for (double t : w->h)
        gain += t;
    EXPECT_NEAR(w->vecout[50] - w->h[33], 10.5 * gain, 0.02);
    EXPECT_LT(w->vecout[1], 7);
    // A new design leaves the filtered series until the filter is applied again.
    const TarrayD filtered = w->vecout;
    w->toSpin->setValue(0.49);
    EXPECT_DOUBLE_EQ(w->toSpin->value(), 0.478);
    EXPECT_DOUBLE_EQ(w->endfreq, 0.478);
    EXPECT_EQ(w->vecout, filtered);
    // "Highpass" forces "To" to 0.5.
    w->filtertypeCombo->setCurrentIndex(1);
    EXPECT_DOUBLE_EQ(w->toSpin->value(), 0.5);
    w->plotCombo->setCurrentIndex(2);
    EXPECT_EQ(w->numbersGrid->rowcount(), 68);
    EXPECT_EQ(w->numbersGrid->cells(1, 0), "Coeff.");
    EXPECT_EQ(w->numbersGrid->cells(1, 1), w->numbersGrid->cells(1, 67));
}

TEST_F(FilterFormTest, AZeroGainLeavesAGapInDecibels) {
    typeseries({"1", "2", "3", "4", "5"});
    TfilterForm* w = open<TfilterForm>("FIR filter");
    ASSERT_NE(w, nullptr);
    w->hspec[10] = 0;
    w->plotCombo->setCurrentIndex(1);
    EXPECT_EQ(w->numbersGrid->cells(1, 10), "-INF");
    // Two polylines, around the missing point.
    std::vector<size_t> lengths;
    for (const auto& o : w->PaintBox1->grc->grobjects)
        if (o->otyp == otype::Polyline)
            lengths.push_back(o->pointlistx.size());
    EXPECT_EQ(lengths, (std::vector<size_t>{9, static_cast<size_t>(w->specN) - 10}));
}

TEST_F(FilterFormTest, AnUnconvergedDesignWarnsWhenApplied) {
    typeseries({"1", "2", "3", "4", "5", "6"});
    TfilterForm* w = open<TfilterForm>("FIR filter");
    ASSERT_NE(w, nullptr);
    w->transSpin->setValue(0.2);
    w->toSpin->setValue(0.01);
    w->tapsSpin->setValue(45);
    EXPECT_TRUE(w->filterfailed);
    EXPECT_TRUE(dialogs.texts.empty());
    w->applyButton->click();
    EXPECT_EQ(dialogs.last(), "The filter does not seem optimal - another order suggested");
    EXPECT_NE(w->vecout, w->vec); // applied all the same
}

} // namespace
