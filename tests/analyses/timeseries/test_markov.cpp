// Markov chains: transition counts, the expected matrices (also embedded) and the chi-square test,
// against the worked values; and the window Timeseries > "Markov chain".
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "tests/analyses/timeseries/seriesvalues.h"
#include "analyses/timeseries/markov.h"
#include "analyses/timeseries/markovUnit.h"
#include "platform/resultgrid.h"
#include "tests/analyses/timeseries/serieswindowfixture.h"

namespace {

TEST(Markov, ChiSquareOrdinaryAndEmbedded) {
    Tmarkov m;
    ASSERT_TRUE(markovcounts({seriesof({1, 2, 1, 2, 1})}, m));
    EXPECT_EQ(m.nsyms, 2);
    EXPECT_EQ(m.obsfreq[1][2], 2);
    EXPECT_EQ(m.obsfreq[2][1], 2);
    markovexpected(m, false);
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 2; ++j)
            EXPECT_NEAR(m.expfreq[static_cast<size_t>(i)][static_cast<size_t>(j)], 1.0, 1e-12);
    EXPECT_NEAR(m.chi2, 4, 1e-12);
    EXPECT_EQ(m.df, 1);
    EXPECT_NEAR(m.p, 0.0455, 5e-5);
    // Two states embedded: df = 1 - 2 < 0, no p.
    markovexpected(m, true);
    EXPECT_EQ(m.p, MISSING);

    ASSERT_TRUE(markovcounts({seriesof({1, 2, 3, 1, 2, 3, 1})}, m));
    markovexpected(m, true);
    EXPECT_NEAR(m.chi2, 6, 1e-9);
    EXPECT_EQ(m.df, 1);
    EXPECT_NEAR(m.p, 0.01431, 5e-6);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(m.expprob[static_cast<size_t>(i)][static_cast<size_t>(i)], 0.0);
        for (int j = 1; j <= 3; ++j)
            if (i != j) {
                EXPECT_NEAR(m.expfreq[static_cast<size_t>(i)][static_cast<size_t>(j)], 1.0, 1e-9);
                EXPECT_NEAR(m.expprob[static_cast<size_t>(i)][static_cast<size_t>(j)], 0.5, 1e-9);
            }
    }

    // Column ends are not joined; a missing value joins its neighbours.
    ASSERT_TRUE(markovcounts({seriesof({1, 2}), seriesof({2, 1})}, m));
    EXPECT_EQ(m.obsgrandtot, 2);
    EXPECT_EQ(m.obsfreq[2][2], 0);
    ASSERT_TRUE(markovcounts({seriesof({1, MISSING, 3, 1})}, m));
    EXPECT_EQ(m.obsfreq[1][2], 1); // states 1 and 3: 1 -> 3
    // The last value's state occurs nowhere else: no successor.
    EXPECT_FALSE(markovcounts({seriesof({1, 2, 1, 3})}, m));
}

using MarkovFormTest = SeriesWindowTest;

TEST_F(MarkovFormTest, MatricesAndRefusal) {
    typecolumn(4, "a", {"1.5", "2", "3", "1.5", "2", "3", "1.5"});
    select(4, 3, 4, 9);
    auto* w = open<TmarkovForm>("Markov chain");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    TresultGrid* g = w->TMSFMXGrid1;
    EXPECT_EQ(g->cells(1, 0), "1.5");
    EXPECT_EQ(g->cells(0, 2), "2");
    EXPECT_EQ(g->cells(2, 1), "2"); // 1.5 -> 2 twice
    EXPECT_EQ(w->chi2Label->text(), "12");
    EXPECT_EQ(w->pLabel->text(), "0.01735"); // df 4; R: pchisq(12, 4, lower.tail = FALSE)
    w->embedCheck->setChecked(true);
    EXPECT_EQ(w->chi2Label->text(), "6");
    EXPECT_EQ(w->pLabel->text(), "0.01431");
    w->matrixCombo->setCurrentIndex(3);
    EXPECT_EQ(g->cells(1, 1), "0");
    EXPECT_EQ(g->cells(2, 1), "0.5");

    typecolumn(4, "a", {"1", "1", "1"});
    select(4, 3, 4, 5);
    form->menuaction({"Timeseries", "Markov chain"})->trigger();
    w->embedCheck->setChecked(false);
    EXPECT_EQ(w->pLabel->text(), "-"); // one state: no degrees of freedom

    typecolumn(4, "a", {"1", "2", "1", "3"});
    select(4, 3, 4, 6);
    form->menuaction({"Timeseries", "Markov chain"})->trigger();
    EXPECT_EQ(dialogs.last(), "Found states without successors - exiting");
    EXPECT_FALSE(w->isVisible());
}

} // namespace
