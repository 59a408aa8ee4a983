// The windows Timeseries > "Runs test" and "Mann-Kendall trend test".
#include <QRadioButton>

#include "analyses/timeseries/mannkendallUnit.h"
#include "analyses/timeseries/pointeventsUnit.h"
#include "analyses/timeseries/runsUnit.h"
#include "platform/resulttext.h"
#include "tests/analyses/timeseries/serieswindowfixture.h"

namespace {

using SequenceTestFormTest = SeriesWindowTest;

// The ten cells hold four 0s and six 1s in the runs 000, 11, 0, 1111. Expected runs are 1 + 2 * 4
// * 6 / 10 = 5.8, the variance is 2.0267, and Z = (4 - 5.8) / sqrt(2.0267) = -1.2644.
TEST_F(SequenceTestFormTest, RunsTest) {
    typeseries({"0", "0", "0", "1", "1", "0", "1", "1", "1", "1"});
    TrunsForm* w = open<TrunsForm>("Runs test");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    const QString m = w->TMSFMXHTMLText1->markup();
    // Only the start of the markup is compared, because the text ends in a Monte Carlo p that
    // depends on the random draws.
    EXPECT_TRUE(m.startsWith("<b><i>N</i><sub>1</sub>:</b><ind x=\"100\">4<br><b><i>N</i><sub>2</sub>:</b><ind "
                             "x=\"100\">6<br><b>Runs:</b><ind x=\"100\">4<br><b>Expected runs:</b><ind "
                             "x=\"100\">5.8<br><b><i>Z</i></b><ind x=\"100\">-1.2644<br><b><i>p</i>(random):</b><ind "
                             "x=\"100\">0.20609<br><b>Monte Carlo <i>p</i>:</b><ind x=\"100\">"))
        << m.toStdString();
    // Runs up and down recomputes from the values held.
    w->diffRadio->setChecked(true);
    // The nine differences are 0, 0, +1, 0, -1, +1, 0, 0, 0. A zero counts as a step down, so the
    // signs read --, +, --, +, ---, which makes 5 runs.
    EXPECT_TRUE(w->TMSFMXHTMLText1->markup().contains("<b>Runs:</b><ind x=\"100\">5<br>"));

    // All ten values are above 0, so one of the two groups is empty, the variance is zero and
    // neither Z nor p exists. The menu action has to refill the window that w already points to,
    // since the test reads the result through the old pointer.
    typeseries({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
    w->noneRadio->setChecked(true);
    form->menuaction({"Timeseries", "Runs test"})->trigger();
    EXPECT_TRUE(w->TMSFMXHTMLText1->markup().contains(
        "<b><i>Z</i></b><ind x=\"100\">Undefined<br><b><i>p</i>(random):</b><ind x=\"100\">Undefined<br>"));

    // Twelve cells with three gaps leave nine values, one short of the limit: gaps do not count
    // towards it.
    typeseries({"1", "0", "?", "1", "0", "?", "1", "1", "?", "0", "1", "0"});
    form->menuaction({"Timeseries", "Runs test"})->trigger();
    EXPECT_EQ(dialogs.last(), "At least 10 values required");
}

TEST_F(SequenceTestFormTest, MannKendall) {
    struct Case {
        QStringList cells;
        QString text;
    };
    // Up to 10 values p comes from a table and no Z is printed: 4 rising values give S = 6 and p =
    // 2 x 0.042 = 0.084. With 11 values the normal path applies: S = 55 and Z = (55 - 1) / sqrt(11
    // * 10 * 27 / 18) = 4.2039.
    const Case cases[] = {
        {{"1", "2", "3", "4"},
         "<b><i>S</i> :</b><ind x=\"100\">6<br><b><i>p</i> (no trend):</b><ind x=\"100\">0.084<br><br>There is no "
         "statistically significant trend<br>"},
        {{"5", "4", "3", "2", "1"},
         "<b><i>S</i> :</b><ind x=\"100\">-10<br><b><i>p</i> (no trend):</b><ind x=\"100\">0.0166<br><br>There is a "
         "statistically significant decreasing trend<br>"},
        {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"},
         "<b><i>S</i> :</b><ind x=\"100\">55<br><b><i>Z</i> :</b><ind x=\"100\">4.2039<br><b><i>p</i> (no "
         "trend):</b><ind x=\"100\">0.000026236<br><br>There is a statistically significant increasing trend<br>"},
    };
    for (const Case& c : cases) {
        typeseries(c.cells);
        TmannkendallForm* w = open<TmannkendallForm>("Mann-Kendall trend test");
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        // The whole text can be compared here, as this test draws no random numbers.
        EXPECT_EQ(w->TMSFMXHTMLText1->markup().toStdString(), c.text.toStdString());
        w->close();
    }
    // Four cells, but only three values once the gap is dropped.
    typeseries({"1", "?", "2", "3"});
    form->menuaction({"Timeseries", "Mann-Kendall trend test"})->trigger();
    EXPECT_EQ(dialogs.last(), "At least 4 values required");
}

} // namespace

namespace {

// Sorted, the times are 1, 2, 3, 5, 8 with waits 1, 1, 2, 3 and mean 7 / 4 = 1.75. The waits
// differ from that mean by 3 in total, and M = 3 / (2 * 4 * 1.75) = 0.21429. Left unsorted, the
// waits would include negative ones.
TEST_F(SequenceTestFormTest, PointEvents) {
    typeseries({"8", "?", "3", "1", "5", "2"}); // unsorted, with a gap
    auto* w = open<TpointeventsForm>("Point events");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    const QString m = w->TMSFMXHTMLText1->markup();
    EXPECT_TRUE(
        m.startsWith("<b>Density trend (Laplace test)</b><br><br><b><i>U</i>:</b><ind x=\"120\">-0.61968<ind "
                     "x=\"200\"><b><i>p</i> (no trend):</b><ind x=\"320\">0.53547<br><ind x=\"200\"><b><i>p</i> "
                     "Monte Carlo:</b><ind x=\"320\">"))
        << m.toStdString();
    // This block follows the first Monte Carlo p, whose digits vary, so it is searched for instead
    // of being matched from the start.
    EXPECT_TRUE(m.contains("<br><b>Exp test for Poisson process</b><br><br><b>Mean waiting time:</b><ind "
                           "x=\"120\">1.75<br><b><i>M</i> statistic:</b><ind x=\"120\">0.21429<br><b>Expected "
                           "<i>M</i>:</b><ind x=\"120\">0.32063<ind x=\"200\"><b><i>p</i> (Poisson):</b><ind "
                           "x=\"320\">0.38085<br><b><i>Z</i>:</b><ind x=\"120\">-0.87634<ind x=\"200\"><b><i>p</i> "
                           "Monte Carlo:</b><ind x=\"320\">"))
        << m.toStdString();
    // Three equal times are refused just like a single one: with no time between events there is
    // no waiting time to test.
    for (const QStringList& cells : {QStringList{"4"}, QStringList{"4", "4", "?", "4"}}) {
        typeseries(cells);
        form->menuaction({"Timeseries", "Point events"})->trigger();
        EXPECT_EQ(dialogs.last(), "At least two different event times required");
    }
}

} // namespace
