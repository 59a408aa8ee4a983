// The window Timeseries > Correlation > "Mantel correlogram".
#include <string>
#include <vector>

#include <QComboBox>

#include "analyses/timeseries/mantelcorrUnit.h"
#include "app/graphpane.h"
#include "numlib/messages.h"
#include "platform/resultgrid.h"
#include "tests/analyses/timeseries/serieswindowfixture.h"

namespace {

using MantelcorrFormTest = SeriesWindowTest;

TEST_F(MantelcorrFormTest, ViewsIndicesAndRefusals) {
    // Five samples of two nucleotide sites (A = 1, T = 2): Tamura cannot be computed.
    typecolumn(4, "s1", {"1", "2", "1", "1", "2"});
    typecolumn(5, "s2", {"2", "2", "1", "2", "1"});
    select(4, 3, 4, 7);
    form->menuaction({"Timeseries", "Correlation", "Mantel correlogram"})->trigger();
    EXPECT_EQ(dialogs.last(), "At least 2 rows and 2 columns required");

    select(4, 3, 5, 7);
    auto* w = openwindow<TmantelcorrForm>({"Timeseries", "Correlation", "Mantel correlogram"});
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->corrCombo->count(), 24);
    EXPECT_EQ(w->corrCombo->currentText(), "Euclidean");
    EXPECT_EQ(w->corrCombo->itemText(21), "Tamura");
    TresultGrid* g1 = w->TMSFMXGrid1;
    ASSERT_EQ(g1->rowcount(), 4); // lags 0..2
    EXPECT_EQ(g1->cells(1, 0), "Similarity");
    EXPECT_EQ(g1->cells(1, 1), "0"); // Euclidean: minus the distance, 0 to itself
    // Lag 1: distances 1, sqrt(2), 1, sqrt(2) -> mean similarity -(2 + 2 sqrt 2) / 4
    EXPECT_EQ(g1->cells(1, 2), "-1.2071");
    EXPECT_EQ(w->TMSFMXGrid2->rowcount(), 3); // frequencies 0 and 1
    ASSERT_NE(w->PaintBox3->grc, nullptr);
    EXPECT_TRUE(w->PaintBox3->grc->colorscale);
    EXPECT_EQ(w->PaintBox3->grc->yscalestart, -5);

    // A failing index keeps the three views.
    const QString spectrum = w->TMSFMXGrid2->cells(1, 2);
    std::vector<std::string> messages;
    const TnlMessageHandler old = setnlmessagehandler([&](const std::string& m) { messages.push_back(m); });
    w->corrCombo->setCurrentIndex(21);
    setnlmessagehandler(old);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "No C or G in data - Tamura can not be computed");
    EXPECT_EQ(g1->cells(1, 2), "-1.2071");
    EXPECT_EQ(w->TMSFMXGrid2->cells(1, 2), spectrum);

    // Tamura on sites with C and G: negated distances, so 0 at lag 0 and below it elsewhere.
    typecolumn(4, "s1", {"1", "3", "4", "1", "3"});
    typecolumn(5, "s2", {"3", "4", "1", "3", "2"});
    typecolumn(6, "s3", {"4", "4", "3", "2", "4"});
    select(4, 3, 6, 7);
    form->menuaction({"Timeseries", "Correlation", "Mantel correlogram"})->trigger();
    EXPECT_EQ(g1->cells(1, 1), "0");
    bool ok = false;
    EXPECT_LT(g1->cells(1, 2).toDouble(&ok), 0);
    EXPECT_TRUE(ok);
    // The plot style redraws the same values.
    w->plotCombo->setCurrentIndex(1);
    EXPECT_EQ(g1->cells(1, 1), "0");
}

} // namespace
