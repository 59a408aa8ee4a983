// The Mantel test, SIMPER, similarity matrix and genetic sequence statistics windows opened through
// their menu items on data typed into the grid.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "analyses/multivariate_tests/distanceforms.h"
#include "analyses/multivariate_tests/genestatUnit.h"
#include "analyses/multivariate_tests/mantelUnit.h"
#include "analyses/multivariate_tests/similarityUnit.h"
#include "analyses/multivariate_tests/simperUnit.h"
#include "numlib/ui/mixeddistUnit.h"
#include "numlib/messages.h"
#include "numlib/random.h"
#include "platform/forms.h"
#include "platform/resultgrid.h"
#include "platform/resulttext.h"
#include "tests/support/menuopening.h"
#include "tests/support/windowfixture.h"

namespace {

// Each test types a table into the grid, opens a window through its menu path and reads the
// widgets back as text. Messages collect in dialogs.texts, so a test clears dialogs before it
// counts new ones.
class DistanceFormTest : public UnivariateWindowTest {
protected:
    void SetUp() override {
        // The base set-up comes first, and the windows are registered before updatemenus, so the
        // menus are updated with these forms already known.
        UnivariateWindowTest::SetUp();
        installnumlibmessages();
        registerdistanceforms();
        form->updatemenus();
    }
    void TearDown() override {
        // Takes out the message handler that SetUp installed before the base class tears down the
        // window, the reverse of the set-up order.
        setnlmessagehandler({});
        UnivariateWindowTest::TearDown();
    }
    // Types a group column (col 4, "" for no group column) and value columns from col 5, and
    // selects them.
    void typetable(const QStringList& groups, const std::vector<QStringList>& values) {
        // The selection starts at the first value column, and moves one column left only when a
        // group column is typed.
        int left = 5;
        if (!groups.isEmpty()) {
            typecolumn(4, "grp", groups, "Group");
            left = 4;
        }
        for (size_t j = 0; j < values.size(); ++j)
            typecolumn(static_cast<int>(5 + j), QStringLiteral("v%1").arg(j + 1), values[j]);
        // The arguments are left, top, right and bottom. Data starts at row 3, so the bottom row
        // is 2 plus the count: ten rows in four value columns with groups give select(4, 3, 8,
        // 12). values must hold at least one column, whose length sets the number of rows.
        select(left, 3, static_cast<int>(4 + values.size()), static_cast<int>(2 + values[0].size()));
    }
    // The result may be null when a window refuses the selection, so tests check it before use.
    template <typename T> T* open(const QStringList& path) { return openthroughmenu<T>(form, path); }
};

// The tag that stands between a label and its value in the expected result markup.
const QString ind200 = "<ind x=\"200\">";

// The first Mantel block (group a) and the second (group b), object by object.
const QStringList mantelx = {"3", "1", "2", "3", "9", "3", "8", "2", "3", "3"};
const QStringList mantely = {"2", "8", "1", "8", "9", "5", "5", "0", "7", "1"};

TEST_F(DistanceFormTest, MantelThroughItsMenu) {
    // Group b's rows first, interleaved with group a's: blocks take their group's rows in row order.
    QStringList groups, values;
    for (int i = 0; i < 10; ++i) {
        groups << "b"
               << "a";
        // Values go in the same order as the labels: the table starts b 2, a 3, b 8, a 1. A window
        // that cut the rows into two halves instead of going by label would get another R.
        values << mantely[i] << mantelx[i];
    }
    typetable(groups, {values});
    auto* w = open<TmantelForm>({"Multivariate", "Tests", "Mantel test"});
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    // Opening the window computes nothing; the result text stays empty until Recompute.
    EXPECT_TRUE(w->TMSFMXHTMLText1->markup().isEmpty());
    // Two groups leave no third matrix to control for, so its index list and label are disabled.
    EXPECT_FALSE(w->corrCombo3->isEnabled());
    EXPECT_FALSE(w->Label2->isEnabled());
    EXPECT_EQ(w->corrCombo1->count(), 26);
    EXPECT_EQ(w->corrCombo1->itemText(21), "Tamura");
    // The third list is one entry shorter and has another index at position 21, so a position in
    // one list can't be used for the other.
    EXPECT_EQ(w->corrCombo3->count(), 25);
    EXPECT_EQ(w->corrCombo3->itemText(21), "Geographical distance");
    EXPECT_EQ(w->NEdit->text(), "9999");

    setseed(-1);
    // Without permutations the output depends on the data alone, and p is shown as 1.
    w->NEdit->setText("0");
    w->recomputeButton->click();
    // vegan 2.6-4: mantel(dist(y), dist(x))$statistic = 0.03932449.
    EXPECT_EQ(w->TMSFMXHTMLText1->markup(), "<b>Mantel test</b><br><br><b>Permutation <i>N</i>:</b>" + ind200 +
                                                "0<br><b>Correlation <i>R</i>:</b>" + ind200 + "0.03932<br>" +
                                                "<b><i>p</i> (uncorr; onetailed):</b>" + ind200 + "1<br>");

    w->copyButton->click();
    // The copied text has a tab where the markup has its indent tag.
    EXPECT_TRUE(QApplication::clipboard()->text().contains("Correlation R:\t0.03932"));
    const QString before = w->TMSFMXHTMLText1->markup();
    // One value is not a whole number, the other is whole but negative. Each must give exactly one
    // message and leave the earlier result in place.
    for (const QString& bad : {QStringLiteral("1.5"), QStringLiteral("-1")}) {
        dialogs.clear();
        w->NEdit->setText(bad);
        w->recomputeButton->click();
        ASSERT_EQ(dialogs.texts.size(), 1u) << bad.toStdString();
        EXPECT_EQ(w->TMSFMXHTMLText1->markup(), before);
    }
    // dialogs was cleared at the start of each pass, so this is the message for the last value,
    // -1.
    EXPECT_EQ(dialogs.texts[0], "Permutation N can not be negative");
}

TEST_F(DistanceFormTest, MantelPartialAndRefusals) {
    QStringList groups, values;
    for (int g = 0; g < 3; ++g)
        for (int i = 0; i < 6; ++i) {
            groups << QStringLiteral("g%1").arg(g);
            // Groups g0 and g2 get the same six values and g1 gets others. When the first and
            // third matrices agree, r13 is 1, so both r12 - r13 * r23 and the divisor of the
            // partial correlation become 0; the window shows 0 for that.
            values << (g == 2 ? mantelx[i] : (g == 0 ? mantelx[i] : mantely[i]));
        }
    typetable(groups, {values});
    auto* w = open<TmantelForm>({"Multivariate", "Tests", "Mantel test"});
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->corrCombo3->isEnabled());
    w->NEdit->setText("99");
    w->recomputeButton->click();
    // The third block equals the first: R = 0.
    EXPECT_TRUE(w->TMSFMXHTMLText1->markup().contains("<b>Partial correlation <i>R</i>:</b>" + ind200 + "0<br>"));
    delete w;

    dialogs.clear();
    typetable({"a", "a", "b", "b", "b", "?"}, {{"1", "2", "3", "4", "5", "6"}});
    auto* refused = open<TmantelForm>({"Multivariate", "Tests", "Mantel test"});
    // A refused window may be absent or merely never shown; either counts as a refusal.
    EXPECT_TRUE(refused == nullptr || !refused->isVisible());
    ASSERT_EQ(dialogs.texts.size(), 1u);
    EXPECT_EQ(dialogs.texts[0], "Group column can not contain unknown values");
}

// SIMPER's data: groups a (4 rows), b (3), c (3); four taxa.
const QStringList simpergroups = {"a", "a", "a", "a", "b", "b", "b", "c", "c", "c"};
// Each inner list is one taxon, read down the ten rows in the order of simpergroups.
const std::vector<QStringList> simpertaxa = {{"5", "2", "7", "0", "1", "0", "2", "3", "1", "0"},
                                             {"0", "1", "2", "3", "8", "6", "9", "0", "1", "2"},
                                             {"3", "0", "1", "3", "0", "1", "2", "8", "6", "9"},
                                             {"1", "4", "0", "3", "2", "5", "0", "1", "2", "4"}};

TEST_F(DistanceFormTest, SimperThroughItsMenu) {
    typetable(simpergroups, simpertaxa);
    auto* w = open<TsimperForm>({"Multivariate", "Tests", "SIMPER"});
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    TresultGrid* g = w->simperGrid;
    // vegan 2.6-4 simper(x, g, permutations = 0), a_b: overall 0.6134, averages 0.2987, 0.1415, ...
    EXPECT_EQ(w->deltaLabel->text(), "61.34");
    const QStringList header = {"Taxon", "Av. dissim", "Contrib. %", "Cumulative %", "Mean a", "Mean b"};
    // Taxon v2 comes first as the largest contributor: its mean is (0+1+2+3)/4 = 1.5 in group a
    // and (8+6+9)/3 = 7.67 in b, and 29.87 of 61.34 is 48.7 %.
    const QStringList first = {"v2", "29.87", "48.7", "48.7", "1.5", "7.67"};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(g->cells(c, 0), header[c]);
        EXPECT_EQ(g->cells(c, 1), first[c]);
    }
    // One header row and four taxa; the cumulative percentage in the last row must reach 100.
    EXPECT_EQ(g->rowcount(), 5);
    EXPECT_EQ(g->cells(3, 4), "100");

    // Choices take effect on Recompute only.
    w->groupCombo2->setCurrentIndex(0);
    // Pooling uses all the groups, so choosing the same group twice is accepted here, and a column
    // for the mean of c is added.
    w->poolCheck->setChecked(true);
    EXPECT_EQ(g->colcount(), 6);
    w->recomputeButton->click();
    EXPECT_EQ(g->colcount(), 7);
    EXPECT_EQ(g->cells(6, 0), "Mean c");
    EXPECT_TRUE(dialogs.texts.empty());

    // Without pooling the choice of one group twice counts again: it is refused and the grid keeps
    // its pooled result.
    w->poolCheck->setChecked(false);
    const QString before = g->cells(1, 1);
    w->recomputeButton->click();
    ASSERT_EQ(dialogs.texts.size(), 1u);
    EXPECT_EQ(dialogs.texts[0], "Please select two different groups");
    EXPECT_EQ(g->cells(1, 1), before);
}

TEST_F(DistanceFormTest, SimperRefusalsAndNoDissimilarity) {
    typetable({"a", "a", "b", "?"}, {{"1", "2", "3", "4"}, {"1", "2", "3", "4"}});
    auto* w = open<TsimperForm>({"Multivariate", "Tests", "SIMPER"});
    EXPECT_TRUE(w == nullptr || !w->isVisible());
    // Here the groups are known but a value is missing, which has a message of its own.
    typetable({"a", "a", "b", "b"}, {{"1", "?", "3", "4"}, {"1", "2", "3", "4"}});
    w = open<TsimperForm>({"Multivariate", "Tests", "SIMPER"});
    EXPECT_TRUE(w == nullptr || !w->isVisible());
    // dialogs is not cleared between the two attempts, so the messages stand in the order of the
    // refusals.
    ASSERT_EQ(dialogs.texts.size(), 2u);
    EXPECT_EQ(dialogs.texts[0], "Group column can not contain unknown values");
    EXPECT_EQ(dialogs.texts[1], "Missing values not supported");

    // Identical rows: no dissimilarity, so the percentages stay empty.
    typetable({"a", "a", "b", "b"}, {{"1", "1", "1", "1"}, {"2", "2", "2", "2"}});
    w = open<TsimperForm>({"Multivariate", "Tests", "SIMPER"});
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->deltaLabel->text(), "0");
    EXPECT_EQ(w->simperGrid->cells(1, 1), "0");
    // A percentage would divide by the total of 0, so its cell is empty, while the average itself
    // is a plain 0.
    EXPECT_EQ(w->simperGrid->cells(2, 1), "");
    EXPECT_EQ(w->simperGrid->cells(3, 2), "");
}

TEST_F(DistanceFormTest, SimilarityMatrixThroughItsMenu) {
    typetable({}, {{"1", "4", "2"}, {"2", "0", "2"}, {"3", "8", "2"}});
    select(5, 3, 7, 4); // two rows
    auto* w = open<TsimilarityForm>({"Multivariate", "Similarity and distance indices"});
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    TresultGrid* g = w->simGrid;
    // Two objects plus a header row and a header column. cells takes the column first, then the
    // row.
    ASSERT_EQ(g->colcount(), 3);
    ASSERT_EQ(g->rowcount(), 3);
    EXPECT_EQ(g->cells(1, 0), "1");
    EXPECT_EQ(g->cells(0, 2), "2");
    // R: dist(rbind(c(1,2,3), c(4,0,8))) = sqrt(38); 1 - vegdist(…, "bray") = 8/18.
    EXPECT_EQ(g->cells(1, 1), "0");
    // The differences are 3, 2 and 5, so the distance is sqrt(9 + 4 + 25).
    EXPECT_EQ(g->cells(2, 1), "6.164414");
    // Changing the index recomputes at once, without a button. The differences sum to 10 and the
    // values to 18, so the similarity is 1 - 10/18 = 0.4444.
    w->corrCombo->setCurrentIndex(4); // Bray-Curtis, shown as a similarity
    EXPECT_EQ(g->cells(1, 1), "1");
    EXPECT_EQ(g->cells(1, 2), "0.44444444");
    w->corrCombo->setCurrentIndex(3); // Manhattan, a distance
    EXPECT_EQ(g->cells(2, 2), "0");
    EXPECT_EQ(g->cells(2, 1), "10");
    w->corrCombo->setCurrentIndex(21); // Tamura, shown as a distance
    EXPECT_EQ(w->corrCombo->currentText(), "Tamura");

    // "Mixed" asks for its measures on every computation.
    int asked = 0;
    // The handler answers in place of the dialog. It refers to the local counter, so the previous
    // handler must be back before the test ends.
    const TmixeddistHandler previous = setmixeddisthandler([&asked](TmixeddistForm&) { ++asked; });
    w->corrCombo->setCurrentIndex(23);
    EXPECT_EQ(w->corrCombo->currentText(), "Mixed");
    w->recompute();
    setmixeddisthandler(previous);
    // One question comes from choosing "Mixed" and one from the explicit recompute.
    EXPECT_EQ(asked, 2);

    // A routine that fails leaves the headers and empties every value cell.
    dialogs.clear();
    // With every site different p is 1, and 1 - 4/3 is negative, so the logarithm has no value.
    // The diagonal cells are emptied too, though an object compared with itself differs nowhere.
    w->corrCombo->setCurrentIndex(18); // Jukes-Cantor: 1 2 3 against 4 0 8 differ at every site
    EXPECT_FALSE(dialogs.texts.empty());
    EXPECT_EQ(g->cells(1, 0), "1");
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 2; ++j)
            EXPECT_EQ(g->cells(i, j), "");

    delete w;
    dialogs.clear();
    // Top and bottom are the same row, so a single object is selected.
    select(5, 3, 7, 3);
    auto* one = open<TsimilarityForm>({"Multivariate", "Similarity and distance indices"});
    EXPECT_TRUE(one == nullptr || !one->isVisible());
    EXPECT_EQ(dialogs.last(), "At least two rows required");
}

TEST_F(DistanceFormTest, GeneticStatisticsThroughItsMenu) {
    // Two sequences differing by A <-> G at one of ten sites; the second has a gap at site 10.
    std::vector<QStringList> sites = {{"1", "4"}, {"2", "2"}, {"3", "3"}, {"4", "4"}, {"1", "1"},
                                      {"2", "2"}, {"3", "3"}, {"4", "4"}, {"1", "1"}, {"2", "?"}};
    // Each inner list is one site, holding the code of the first sequence and then that of the
    // second.
    typetable({}, sites);
    auto* w = open<TgenestatForm>({"Multivariate", "Genetic sequence stats"});
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    const QStringList labels = {"Total length",
                                "Polymorphic sites",
                                "Average gap",
                                "Average A",
                                "Average T or U",
                                "Average C",
                                "Average G",
                                "Average p dist",
                                "Av. Jukes-Cantor d",
                                "Max Jukes-Cantor d",
                                "Av. transitions (P)",
                                "Av. transversions (Q)",
                                "R=P/Q"};
    // p = P = 1/9, d = -0.75 ln(1 - 4/27).
    const QStringList values = {"10",     "2",      "0.5",    "2.5",    "2.5", "2",        "2.5",
                                "0.1111", "0.1203", "0.1203", "0.1111", "0",   "Undefined"};
    // The two polymorphic sites are the A/G site and the one with the gap. Averages are per
    // sequence: A occurs 3 and 2 times, giving 2.5. The gap site is left out of the pair, so p is
    // 1/9. With a single pair the mean and maximum d agree, and R is undefined because Q is 0.
    ASSERT_EQ(w->statGrid->rowcount(), 13);
    for (int r = 0; r < 13; ++r) {
        EXPECT_EQ(w->statGrid->cells(0, r), labels[r]);
        EXPECT_EQ(w->statGrid->cells(1, r), values[r]) << r;
    }
    w->copyButton->click();
    // The copy has one line per statistic, with a tab between label and value.
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("Total length\t10\nPolymorphic sites\t2\n"));
}

} // namespace
