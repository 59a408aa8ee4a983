#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <cmath>

#include "analyses/univariate/normalityUnit.h"
#include "analyses/univariate/univariateforms.h"
#include "numlib/random.h"
#include "platform/forms.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"
#include "tests/support/windowfixture.h"

namespace {

class NormalityFormTest : public UnivariateWindowTest {
protected:
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        typecolumn(4, "near", numbers({2.1, 3.4, 1.9, 5.6, 4.4, 3.3, 2.8, 4.1, 3.9, 6.2,
                                       2.5, 3.0, 4.8, 3.6, 2.2, 5.1, 3.8, 4.0, 2.9, 7.5}));
        typecolumn(5, "skewed",
                   numbers({0.2, 0.5, 0.3, 1.8, 0.9, 0.4, 3.7, 0.6, 0.25, 1.2, 0.35, 0.8, 5.9, 0.45, 0.7}));
    }
    QStringList column(const TresultGrid* g, int c) {
        QStringList s;
        for (int r = 0; r < g->rowcount(); ++r)
            s << g->cells(c, r);
        return s;
    }
};

TEST_F(NormalityFormTest, TypedDataMatchThePeersWithLabelsAndColours) {
    auto* w = new TnormalityForm(form);
    select(4, 3, 5, 22);
    w->permEdit->setText("999");
    w->execute();
    ASSERT_TRUE(w->isVisible());
    const TresultGrid* g = w->normGrid;
    ASSERT_EQ(g->colcount(), 3);
    ASSERT_EQ(g->rowcount(), 13);
    EXPECT_EQ(column(g, 0), (QStringList{"", "N", "Shapiro-Wilk W", "  p(normal)", "Anderson-Darling A", "  p(normal)",
                                         "  p(Monte Carlo)", "Lilliefors L", "  p(normal)", "  p(Monte Carlo)",
                                         "Jarque-Bera JB", "  p(normal)", "  p(Monte Carlo)"}));
    // R 4.2 shapiro.test, nortest::ad.test and lillie.test; SciPy stats.jarque_bera; 4 digits.
    const QStringList near = column(g, 1), skewed = column(g, 2);
    EXPECT_EQ(near[0], "near");
    EXPECT_EQ(near[1], "20");
    EXPECT_EQ(near[2], "0.944");
    EXPECT_EQ(near[3], "0.2849");
    EXPECT_EQ(near[4], "0.3424");
    EXPECT_EQ(near[5], "0.4553");
    EXPECT_EQ(near[7], "0.1325");
    EXPECT_EQ(near[10], "2.444");
    EXPECT_EQ(near[11], "0.2947");
    EXPECT_EQ(skewed[1], "15");
    EXPECT_EQ(skewed[2], "0.6416");
    EXPECT_EQ(skewed[3], "0.00006295");
    EXPECT_EQ(skewed[4], "2.203");
    EXPECT_EQ(skewed[5], "6.55E-06");
    EXPECT_EQ(skewed[7], "0.3097");
    EXPECT_EQ(skewed[10], "19.88");
    EXPECT_EQ(skewed[11], "0.00004813");
    // p cells coloured by significance, the other cells not at all.
    for (int r : {3, 5, 6, 8, 9, 11, 12}) {
        EXPECT_EQ(g->cellcolor(2, r), 0xFFFAEBD7u) << r;
        const bool significant = g->cells(1, r).toDouble() < 0.05;
        EXPECT_EQ(g->cellcolor(1, r), significant ? 0xFFFAEBD7u : 0xFFFFFFFFu) << r;
    }
    for (int r : {1, 2, 4, 7, 10})
        EXPECT_EQ(g->cellcolor(1, r), 0u) << r;

    w->copyButtonClick();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("\tnear\tskewed\nN\t20\t15\nShapiro-Wilk W\t0.944\t"));
}

TEST_F(NormalityFormTest, RecomputeWithAnotherCountChangesOnlyTheMonteCarloRows) {
    auto* w = new TnormalityForm(form);
    select(4, 3, 5, 22);
    w->execute();
    const TresultGrid* g = w->normGrid;
    const QStringList before = column(g, 1);
    w->permEdit->setText("99");
    w->Button1->click();
    const QStringList after = column(g, 1);
    for (int r : {0, 1, 2, 3, 4, 5, 7, 8, 10, 11})
        EXPECT_EQ(after[r], before[r]) << r;
    // With 99 replicates a p value is a multiple of 1/100.
    for (int r : {6, 9, 12})
        EXPECT_NEAR(std::fmod(after[r].toDouble() * 100 + 1e-9, 1.0), 0.0, 1e-6) << r;

    // Fewer than two replicates: no Monte Carlo p values.
    w->permEdit->setText("1");
    w->Button1->click();
    for (int r : {6, 9, 12}) {
        EXPECT_EQ(g->cells(1, r), "") << r;
        EXPECT_EQ(g->cellcolor(1, r), 0u) << r;
    }
    EXPECT_EQ(g->cells(1, 2), before[2]);

    // Not a whole number: the conversion message, the table as it was.
    const QStringList shown = column(g, 1);
    for (const QString text : {"", "99.5", "abc"}) {
        dialogs.clear();
        w->permEdit->setText(text);
        w->Button1->click();
        EXPECT_EQ(dialogs.last(), "'" + text + "' is not a valid integer value");
        EXPECT_EQ(column(g, 1), shown);
    }
}

TEST_F(NormalityFormTest, APOfExactlyFivePercentIsNotMarked) {
    // 19 replicates of a clearly skewed sample: none as extreme, p = 1/20.
    auto* w = new TnormalityForm(form);
    select(5, 3, 5, 17);
    w->permEdit->setText("19");
    setseed(-2); // the sequence fixed: a simulated sample as extreme is possible, if rare
    w->execute();
    for (int r : {6, 9, 12}) {
        EXPECT_EQ(w->normGrid->cells(1, r), "0.05") << r;
        EXPECT_EQ(w->normGrid->cellcolor(1, r), 0xFFFFFFFFu) << r;
    }
}

TEST_F(NormalityFormTest, BadCountDuringExecuteKeepsTheWindowHidden) {
    auto* w = new TnormalityForm(form);
    select(4, 3, 4, 22);
    w->permEdit->setText("");
    w->execute();
    EXPECT_EQ(dialogs.last(), "'' is not a valid integer value");
    EXPECT_FALSE(w->isVisible());
}

TEST_F(NormalityFormTest, SelectionsWithoutData) {
    auto* w = new TnormalityForm(form);
    form->document().selection = Tselection{4, 3, 4, 3, TselectionMode::None, {}};
    select(40, 30, 41, 31); // empty cells
    w->execute();
    EXPECT_EQ(dialogs.last(), "No data columns selected");
    EXPECT_FALSE(w->isVisible());
    typecolumn(6, "g", {"a", "b"}, "Group");
    select(6, 3, 6, 4);
    w->execute();
    EXPECT_EQ(dialogs.last(), "No data selected");
    EXPECT_FALSE(w->isVisible());
}

TEST_F(NormalityFormTest, GroupsEmptyGroupsConstantsAndStrings) {
    // One column split by a group column of three groups; group c has only missing values.
    typecolumn(6, "v", {"1.5", "2.5", "3.1", "?", "4", "4", "4", "2.2", "7"});
    typecolumn(7, "grp", {"a", "a", "a", "c", "b", "b", "b", "a", "a"}, "Group");
    select(6, 3, 7, 11);
    auto* w = new TnormalityForm(form);
    w->execute();
    ASSERT_TRUE(w->isVisible());
    const TresultGrid* g = w->normGrid;
    ASSERT_EQ(g->colcount(), 4);
    EXPECT_EQ(column(g, 1)[0], "a");
    EXPECT_EQ(column(g, 1)[1], "5");
    EXPECT_NE(column(g, 1)[2], "");
    // Groups in order of first appearance. Group c: no value at all; group b: no variance, its name only.
    EXPECT_EQ(column(g, 2), (QStringList{"c", "0", "", "", "", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(column(g, 3), (QStringList{"b", "", "", "", "", "", "", "", "", "", "", "", ""}));

    // A "String" column among numeric ones carries no values.
    typecolumn(8, "s", {"x", "y", "z"}, "String");
    typecolumn(9, "n", {"1", "2", "4", "?"});
    select(8, 3, 9, 6);
    w->execute();
    EXPECT_EQ(column(g, 1)[0], "s");
    EXPECT_EQ(column(g, 1)[1], "0");
    EXPECT_EQ(column(g, 2)[1], "3");
}

TEST_F(NormalityFormTest, SplitGroupsWithNegativesAndMissingCellsMatchThePeers) {
    // Groups interleaved in the rows; a "?" and an empty cell count as missing.
    typecolumn(6, "v",
               {"-3.2", "0.5", "0.5", "1.7", "-0.8", "4.4", "?", "2.0", "6.1", "-1.5", "", "0.9", "3.3", "2.7"});
    typecolumn(7, "grp", {"x", "y", "x", "x", "y", "y", "y", "x", "y", "x", "x", "y", "x", "x"}, "Group");
    select(6, 3, 7, 16);
    auto* w = new TnormalityForm(form);
    w->permEdit->setText("99");
    w->execute();
    const TresultGrid* g = w->normGrid;
    ASSERT_EQ(g->colcount(), 3);
    // R 4.2 shapiro.test; A and D from their definitions in R (nortest needs n >= 8 and 5), the
    // A p value from the adjusted statistic by nortest's formula; tseries::jarque.bera.test.
    const QStringList x = column(g, 1), y = column(g, 2);
    EXPECT_EQ(x[0], "x");
    EXPECT_EQ(y[0], "y");
    // Rows N, W, p, A, p, L, JB, p (the Monte Carlo rows are random).
    const int rows[] = {1, 2, 3, 4, 5, 7, 10, 11};
    const QStringList xs{"7", "0.9147", "0.4293", "0.325", "0.415", "0.222", "0.7776", "0.6779"};
    const QStringList ys{"5", "0.9085", "0.4587", "0.3155", "0.3801", "0.2755", "0.5807", "0.748"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(x[rows[i]], xs[i]) << rows[i];
        EXPECT_EQ(y[rows[i]], ys[i]) << rows[i];
    }
}

TEST_F(NormalityFormTest, ChoosingTheMenuItemTwiceLeavesOneWindowWithTheSecondSelection) {
    registerunivariateforms();
    form->updatemenus();
    QAction* item = form->menuaction({"Univariate", "Normality tests"});
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    select(4, 3, 4, 22);
    item->trigger();
    select(5, 3, 5, 17);
    item->trigger();
    QList<TnormalityForm*> windows;
    for (QWidget* f : openforms())
        if (auto* n = qobject_cast<TnormalityForm*>(f))
            windows << n;
    ASSERT_EQ(windows.size(), 1);
    const TresultGrid* g = windows[0]->normGrid;
    EXPECT_EQ(g->colcount(), 2);
    EXPECT_EQ(g->cells(1, 0), "All"); // one column, no group column
    EXPECT_EQ(g->cells(1, 2), "0.6416");
    EXPECT_TRUE(windows[0]->isVisible());
    EXPECT_EQ(windows[0]->parent(), form);
}

} // namespace

namespace {

TEST_F(NormalityFormTest, ExtremeMagnitudesAsTyped) {
    typecolumn(6, "D", {"1e308", "1e308", "-1e308", "1"});
    typecolumn(7, "E", {"1e300", "2e300", "3e300"});
    auto* w = new TnormalityForm(form);
    select(6, 3, 7, 6);
    w->permEdit->setText("99");
    w->execute();
    const QStringList d = column(w->normGrid, 1), e = column(w->normGrid, 2);
    // R 4.2 shapiro.test on D / 2^1023 and E / 2^997: W 0.8634, p 0.2725; W 1, p 1.
    EXPECT_EQ(d[2], "0.8634");
    EXPECT_EQ(d[3], "0.2725");
    EXPECT_EQ(e[2], "1");
    EXPECT_EQ(e[3], "1");
    for (const QStringList& c : {d, e})
        for (int r = 2; r < c.size(); ++r)
            EXPECT_FALSE(c[r].contains("N") || c[r].contains("INF")) << c[r].toStdString();
    // Equally spaced values: L is 1/3 - (1 - Phi(1)), far from 0.5.
    EXPECT_EQ(e[7], formatg(1.0 / 3.0 - 0.5 * std::erfc(1.0 / std::sqrt(2.0)), 4, 2));
}

} // namespace
