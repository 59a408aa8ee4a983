// The window "Simple smoothers" opened through Timeseries > "Simple smoothers".
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include "analyses/timeseries/smoothUnit.h"
#include "platform/resultgrid.h"
#include "tests/analyses/timeseries/serieswindowfixture.h"

namespace {

using SmoothFormTest = SeriesWindowTest;

TEST_F(SmoothFormTest, GapsPointsAndLambda) {
    typeseries({"1", "3", "?", "5", "4", "6", "8", "7", "9", "12", "10", "11"});
    TsmoothForm* w = open<TsmoothForm>("Simple smoothers");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->avnSpin->maximum(), 6);
    EXPECT_EQ(w->lambdaEdit->text(), "1.1");
    EXPECT_EQ(w->numbersGrid->rowcount(), 12);
    // Moving average of 3: the gap stays "?" and its neighbours use what is present.
    EXPECT_EQ(w->numbersGrid->cells(0, 2), "?");
    EXPECT_EQ(w->numbersGrid->cells(0, 1), "2");
    EXPECT_EQ(w->numbersGrid->cells(0, 3), "4.5");
    // An even number of points is taken as the next odd one, and shown; at the maximum the one below.
    w->avnSpin->setValue(4);
    EXPECT_EQ(w->avnSpin->value(), 5);
    EXPECT_EQ(w->numbersGrid->cells(0, 5), "6"); // (5 + 4 + 6 + 8 + 7) / 5
    w->avnSpin->setValue(6);
    EXPECT_EQ(w->avnSpin->value(), 5);
    // Non-local means keeps a text that is not a number out: the last valid lambda stays in use.
    w->filtertypeCombo->setCurrentIndex(6);
    EXPECT_TRUE(w->lambdaEdit->isVisible());
    EXPECT_FALSE(w->alphaSpin->isVisible());
    const QStringList before = [&] {
        QStringList s;
        for (int r = 0; r < 12; ++r)
            s << w->numbersGrid->cells(0, r);
        return s;
    }();
    w->lambdaEdit->setText("x");
    emit w->lambdaEdit->editingFinished();
    EXPECT_EQ(dialogs.last(), "Illegal value for lambda");
    w->avnSpin->setValue(3);
    w->avnSpin->setValue(5);
    for (int r = 0; r < 12; ++r)
        EXPECT_EQ(w->numbersGrid->cells(0, r), before[r]);
}

TEST_F(SmoothFormTest, ShortSeriesAndRefusals) {
    typeseries({"1", "2", "4", "3"});
    TsmoothForm* w = open<TsmoothForm>("Simple smoothers");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->avnSpin->maximum(), 3);
    EXPECT_EQ(w->avnSpin->value(), 3);
    w->hide();
    typecolumn(4, "x", {"1", "2", "", ""});
    select(4, 3, 4, 6);
    w = open<TsmoothForm>("Simple smoothers");
    EXPECT_TRUE(w == nullptr || !w->isVisible());
    EXPECT_EQ(dialogs.last(), "At least 3 values must be given");
}

} // namespace
