#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "analyses/model/abundanceUnit.h"
#include "analyses/model/regressionforms.h"
#include "app/graphpane.h"
#include "platform/resultgrid.h"
#include "tests/support/menuopening.h"
#include "tests/support/windowfixture.h"

namespace {

class AbundanceFormTest : public UnivariateWindowTest {
protected:
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        registerregressionforms();
        form->updatemenus();
    }
    TabundanceForm* open(const QStringList& cells, int columns = 1) {
        for (int c = 0; c < columns; ++c)
            typecolumn(4 + c, "a", cells);
        select(4, 3, 3 + columns, 2 + static_cast<int>(cells.size()));
        return openthroughmenu<TabundanceForm>(form, {"Model", "Abundance distribution"});
    }
    static QStringList lines(const TabundanceForm* w) {
        return {w->Label5->text(), w->Label6->text(), w->Label7->text(), w->Label8->text()};
    }
    static QStringList gridrow(const TresultGrid* g, int row) {
        QStringList s;
        for (int c = 0; c < g->colcount(); ++c)
            s << g->cells(c, row);
        return s;
    }
    // The abundances of the peer runs (see test_abundance) with a zero, a negative value and a
    // missing cell that are dropped.
    const QStringList fixture = {"120", "64", "0", "45", "30", "22", "-3", "17", "12", "9",
                                 "?",   "7",  "5", "4",  "3",  "2",  "2",  "1",  "1",  "1"};
};

TEST_F(AbundanceFormTest, FourModelsThroughTheMenu) {
    TabundanceForm* w = open(fixture);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->data.n, 17);
    // Geometric series: R 4.2 lm of log10 abundance on rank, chi-square over expected >= 2.
    EXPECT_EQ(lines(w), (QStringList{"k: 0.2573", "", "chi^2: 20.45", "p(same): 0.03955"}));
    const TresultGrid* g = w->abundGrid;
    EXPECT_EQ(g->rowcount(), 18);
    EXPECT_EQ(gridrow(g, 0), (QStringList{"Rank", "Abundance", "Model"}));
    EXPECT_EQ(gridrow(g, 1), (QStringList{"1", "120", "80.71"}));
    EXPECT_EQ(w->PaintBox1->grc->xscaleend, 18);
    EXPECT_EQ(w->PaintBox1->grc->mintick, 9); // 19, halved while above 16

    w->logCheck->setChecked(true);
    EXPECT_EQ(gridrow(g, 0), (QStringList{"Rank", "Log abund.", "Model"}));
    EXPECT_EQ(gridrow(g, 1), (QStringList{"1", "2.0792", "1.9069"})); // a + b

    w->logCheck->setChecked(false);
    w->modelCombo->setCurrentIndex(abundlogseries);
    // vegan fisher.alpha 3.7508 within the step of x; p with a three-digit exponent when written.
    EXPECT_EQ(lines(w), (QStringList{"alpha: 3.75", "x:     0.9892", "chi^2: 0.5895", "p(same): 1"}));

    // Broken stick: vegan rad.null, chi-square p 4.30957e-10.
    w->modelCombo->setCurrentIndex(abundbrokenstick);
    EXPECT_EQ(lines(w), (QStringList{"", "", "chi^2: 75.66", "p(same): 4.31E-10"}));
    EXPECT_EQ(gridrow(g, 2), (QStringList{"2", "64", "49.509"}));

    w->modelCombo->setCurrentIndex(abundlognormal);
    EXPECT_EQ(lines(w), (QStringList{"Mean:     0.7402", "Variance: 0.5876", "chi^2: 0.6016", "p(same): 0.8961"}));
    EXPECT_EQ(g->rowcount(), 17);
    EXPECT_EQ(gridrow(g, 0), (QStringList{"Octave", "Species", "Model"}));
    EXPECT_EQ(gridrow(g, 1), (QStringList{"1", "3", "2.6764"}));
    EXPECT_EQ(gridrow(g, 16), (QStringList{"16", "0", "3.6947E-6"}));
    EXPECT_EQ(w->PaintBox1->grc->xscalestart, 0);
    EXPECT_EQ(w->PaintBox1->grc->xscaleend, 17);
    EXPECT_EQ(w->PaintBox1->grc->xlabeltext, "Octave");
    EXPECT_TRUE(dialogs.texts.empty());
}

TEST_F(AbundanceFormTest, RefusedSelections) {
    // The window is created but not shown.
    TabundanceForm* w = open({"3", "4", "5"}, 2);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(dialogs.last(), "One column must be selected");
    dialogs.clear();
    EXPECT_FALSE(open({"0", "7", "-1", "?"})->isVisible());
    EXPECT_EQ(dialogs.last(), "More than one positive value must be given");
}

TEST_F(AbundanceFormTest, ErrorsKeepOrMarkTheLines) {
    TabundanceForm* w = open(fixture);
    ASSERT_NE(w, nullptr);
    const QStringList before = lines(w);
    // Equal abundances: the geometric series stops; lines and table stay, nothing is drawn.
    typecolumn(4, "a", {"4", "4", "4", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""});
    select(4, 3, 4, 5);
    w->execute();
    EXPECT_EQ(dialogs.last(), "Zero variance on Y");
    EXPECT_EQ(lines(w), before);
    EXPECT_EQ(w->abundGrid->cells(1, 1), "120");
    EXPECT_TRUE(w->PaintBox1->grc->grobjects.empty());
    // A short column: too few bins for the broken stick; the test's lines show "-".
    typecolumn(4, "a", {"3", "2", "1"});
    select(4, 3, 4, 5);
    dialogs.clear();
    w->modelCombo->setCurrentIndex(abundbrokenstick);
    w->execute();
    EXPECT_EQ(dialogs.texts, (std::vector<QString>{"Error in chi-square - too few bins"}));
    EXPECT_EQ(lines(w), (QStringList{"", "", "chi^2: -", "p(same): -"}));
    EXPECT_EQ(w->PaintBox1->grc->xscaleend, 4);
    // Fewer than two species in octaves 1 to 15: the log-normal says so and changes nothing.
    typecolumn(4, "a", {"0.5", "40000", "3"});
    dialogs.clear();
    w->execute();
    const QStringList shown = lines(w);
    w->modelCombo->setCurrentIndex(abundlognormal);
    EXPECT_EQ(dialogs.last(), "Too few species for the log-normal");
    EXPECT_EQ(lines(w), shown);
}

} // namespace
