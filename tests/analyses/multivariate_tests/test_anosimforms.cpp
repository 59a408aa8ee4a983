// The ANOSIM and PERMANOVA windows opened through their menu items on data typed into the grid.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include "analyses/multivariate_tests/anosimUnit.h"
#include "analyses/multivariate_tests/multivariatetestsforms.h"
#include "analyses/multivariate_tests/permanovaUnit.h"
#include "analyses/multivariate_tests/twowayanosimNorepUnit.h"
#include "analyses/multivariate_tests/twowayanosimUnit.h"
#include "analyses/multivariate_tests/twowaypermanovaUnit.h"
#include "app/graphpane.h"
#include "app/startup.h"
#include "numlib/messages.h"
#include "numlib/random.h"
#include "platform/resultgrid.h"
#include "platform/resulttext.h"
#include "tests/analyses/multivariate_tests/mvformfixture.h"

namespace {

using Trows = std::vector<std::vector<double>>;

// 15 rows of 4 counts in overlapping groups of 5, 4 and 6.
const Trows onewayrows = {{1, 5, 3, 2, 2}, {1, 3, 2, 1, 4}, {1, 4, 4, 0, 3}, {1, 6, 1, 2, 2}, {1, 2, 3, 1, 0},
                          {2, 2, 6, 3, 1}, {2, 4, 5, 4, 2}, {2, 3, 2, 2, 0}, {2, 2, 4, 5, 3}, {3, 1, 2, 3, 5},
                          {3, 4, 1, 2, 6}, {3, 0, 3, 4, 4}, {3, 2, 2, 5, 2}, {3, 5, 0, 3, 5}, {3, 3, 1, 4, 3}};

class DistPermFormTest : public MvFormTest {
protected:
    void SetUp() override {
        MvFormTest::SetUp();
        setseed(-2);
    }
    // Types the rows as ngroups group columns (named "F1", "F2"; groups "g1", "g2", …) followed by
    // value columns, and selects them all.
    void typerows(const Trows& rows, int ngroups = 1) {
        const int width = static_cast<int>(rows[0].size());
        for (int c = 0; c < width; ++c) {
            QStringList cells;
            for (const auto& r : rows)
                cells << (c < ngroups ? QStringLiteral("g%1").arg(r[static_cast<size_t>(c)])
                                      : QString::number(r[static_cast<size_t>(c)], 'g', 17));
            if (c < ngroups)
                typecolumn(4 + c, QStringLiteral("F%1").arg(c + 1), cells, "Group");
            else
                typecolumn(4 + c, QStringLiteral("v%1").arg(c), cells);
        }
        select(4, 3, 3 + width, static_cast<int>(2 + rows.size()));
    }
};

const QString ind150 = "<ind x=\"150\">", ind200 = "<ind x=\"200\">";

} // namespace

TEST_F(DistPermFormTest, AnosimSummaryPairsAndBoxPlot) {
    typerows(onewayrows);
    auto* w = open<TanosimForm>("One-way ANOSIM");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "One-way ANOSIM");
    EXPECT_TRUE(dialogs.texts.empty());
    // vegan 2.6-4 anosim(dist(x), g): R = 0.5017; signif 0.0004 with 99999 permutations.
    const QString text = w->TMSFMXHTMLText1->markup();
    EXPECT_TRUE(text.startsWith("<b>ANOSIM</b><br><br><b>Permutation <i>N</i>:</b>" + ind150 +
                                "9999<br><b>Mean rank within:</b>" + ind150));
    EXPECT_TRUE(text.contains("<b><i>R</i>:</b>" + ind150 + "0.5017<br><b><i>p</i> (same):</b>" + ind150));
    w->copyButtonClick();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("ANOSIM\n\nPermutation N:\t9999\n"));

    // The pair grid: group names, the R mode (vegan anosim of each pair), colours.
    const TresultGrid* g = w->pairGrid;
    ASSERT_EQ(g->colcount(), 4);
    EXPECT_EQ(g->cells(1, 0), "g1");
    EXPECT_EQ(g->cells(0, 3), "g3");
    w->pairwiseCombo->setCurrentIndex(3);
    EXPECT_EQ(g->cells(2, 1), "0.4844");
    EXPECT_EQ(g->cells(1, 2), "0.4844");
    EXPECT_EQ(g->cells(3, 2), "0.5238");
    EXPECT_EQ(g->cellcolor(2, 1), 0xFFFFFFFFu);
    w->pairwiseCombo->setCurrentIndex(2);
    const double bonf = g->cells(2, 1).toDouble();
    w->pairwiseCombo->setCurrentIndex(0);
    const double p = g->cells(2, 1).toDouble();
    EXPECT_NEAR(bonf, std::min(1.0, 3 * p), 1e-3);
    EXPECT_EQ(g->cellcolor(2, 1), p < 0.05 ? 0xFFFAEBD7u : 0xFFFFFFFFu);
    EXPECT_EQ(g->cells(2, 2), "");

    // The box plot: "Between" and one box per group, labelled by number.
    grcontext* grc = w->PaintBox1->grc;
    ASSERT_NE(grc, nullptr);
    EXPECT_EQ(grc->M, 4);
    EXPECT_EQ(*grc->xlabelstringlist, (QStringList{"Between", "Group 1", "Group 2", "Group 3"}));
    EXPECT_EQ(grc->xscaleend, 5.0);
    EXPECT_EQ(grc->ylabeltext, "Ranked distance");
    const size_t objects = grc->grobjects.size();
    w->outlierCheck->setChecked(true);
    w->roundingRadio->setChecked(true);
    EXPECT_GT(objects, 0u);
    EXPECT_EQ(w->PaintBox1->grc->grobjects.size(), objects);
}

TEST_F(DistPermFormTest, AnosimBusyProtocolAndSettings) {
    typerows(onewayrows);
    auto* w = open<TanosimForm>("One-way ANOSIM");
    ASSERT_NE(w, nullptr);
    const QString before = w->TMSFMXHTMLText1->markup();
    // A text that is not a number, and a negative one, are refused; the results stay.
    for (const auto& [entry, message] : {std::pair{"12a", "'12a' is not a valid integer value"},
                                         std::pair{"-5", "Permutation N can not be negative"}}) {
        dialogs.clear();
        w->NEdit->setText(entry);
        w->recomputeButton->click();
        EXPECT_EQ(dialogs.texts, std::vector<QString>{message});
        EXPECT_EQ(w->TMSFMXHTMLText1->markup(), before);
    }
    // While the permutations run: Close and Recompute disabled, the bar shown, processing set; the
    // menu item and Close do nothing.
    w->NEdit->setText("2500");
    bool busy = false, seen = false;
    QTimer::singleShot(0, w, [&] {
        seen = true;
        busy = w->processing && !w->closeButton->isEnabled() && !w->recomputeButton->isEnabled() &&
               !w->TMSFMXProgressBar1->isHidden();
        w->closeButtonClick();
        form->menuaction({"Multivariate", "Tests", "One-way ANOSIM"})->trigger();
    });
    w->recomputeButton->click();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(busy);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->processing);
    EXPECT_TRUE(w->closeButton->isEnabled());
    EXPECT_TRUE(w->TMSFMXProgressBar1->isHidden());
    EXPECT_TRUE(w->TMSFMXHTMLText1->markup().contains("2500<br>"));

    // P = 0: every p is 1.
    w->NEdit->setText("0");
    w->recomputeButton->click();
    EXPECT_TRUE(w->TMSFMXHTMLText1->markup().endsWith("<b><i>p</i> (same):</b>" + ind150 + "1<br>"));
    w->pairwiseCombo->setCurrentIndex(0);
    EXPECT_EQ(w->pairGrid->cells(3, 1), "1");

    // Refusals through the menu.
    dialogs.clear();
    Trows rows = onewayrows;
    rows[14][0] = 4;
    typerows(rows);
    open<TanosimForm>("One-way ANOSIM");
    EXPECT_EQ(dialogs.texts, std::vector<QString>{"Each group must contain at least two rows"});
}

TEST_F(DistPermFormTest, PermanovaSummaryRepeatedMeasuresAndPairs) {
    typerows(onewayrows);
    auto* w = open<TpermanovaForm>("One-way PERMANOVA");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "One-way PERMANOVA");
    // vegan 2.6-4 adonis2(dist(x) ~ g): total 149.87, residual 87.633, F 4.2609.
    const QString text = w->TMSFMXHTMLText1->markup();
    EXPECT_TRUE(text.startsWith("<b>PERMANOVA</b><br><br><b>Permutation <i>N</i>:</b>" + ind200 +
                                "9999<br><b>Total sum of squares:</b>" + ind200 +
                                "149.9<br><b>Within-group sum of squares:</b>" + ind200 + "87.63<br><b><i>F</i>:</b>" +
                                ind200 + "4.261<br><b><i>p</i> (same):</b>" + ind200));
    w->pairwiseCombo->setCurrentIndex(3);
    EXPECT_EQ(w->pairGrid->cells(2, 1), "3.242");

    // Repeated measures with unequal group sizes: refused, the box unchecked, nothing changed.
    dialogs.clear();
    w->repmeasCheck->setChecked(true);
    w->recomputeButton->click();
    EXPECT_EQ(dialogs.texts, std::vector<QString>{"Repeated measures requires equal N in each group"});
    EXPECT_FALSE(w->repmeasCheck->isChecked());
    EXPECT_EQ(w->TMSFMXHTMLText1->markup(), text);

    // Equal groups: the error line appears (vegan adonis2(d ~ subject + g), F of g = 27.333).
    const Trows repeated = {{1, 3, 4}, {1, 5, 2}, {1, 2, 2}, {1, 6, 5}, {1, 4, 1}, {2, 4, 5}, {2, 6, 4}, {2, 3, 2},
                            {2, 7, 6}, {2, 6, 2}, {3, 5, 7}, {3, 6, 5}, {3, 5, 3}, {3, 8, 8}, {3, 6, 4}};
    typerows(repeated);
    w->repmeasCheck->setChecked(true);
    w->NEdit->setText("999");
    open<TpermanovaForm>("One-way PERMANOVA");
    EXPECT_TRUE(w->TMSFMXHTMLText1->markup().contains("<b>Error sum of squares:</b>" + ind200 +
                                                      "4<br><b><i>F</i>:</b>" + ind200 + "27.33<br>"));
}

TEST_F(DistPermFormTest, TwoWayWindows) {
    // A x B x 3 replicates, one column: the two-way ANOVA table (R 4.2 summary(aov(z ~ A*B))).
    const Trows rows = {{1, 1, 3}, {1, 1, 4}, {1, 1, 2}, {1, 2, 5}, {1, 2, 6}, {1, 2, 4},
                        {1, 3, 7}, {1, 3, 6}, {1, 3, 8}, {2, 1, 4}, {2, 1, 5}, {2, 1, 3},
                        {2, 2, 6}, {2, 2, 7}, {2, 2, 5}, {2, 3, 9}, {2, 3, 7}, {2, 3, 8}};
    typerows(rows, 2);
    auto* pm = open<TtwowaypermanovaForm>("Two-way PERMANOVA");
    ASSERT_NE(pm, nullptr);
    const QString i100 = "<ind x=\"100\">", i180 = "<ind x=\"180\">", i220 = "<ind x=\"220\">",
                  i300 = "<ind x=\"300\">", i380 = "<ind x=\"380\">";
    const QString text = pm->TMSFMXHTMLText1->markup();
    EXPECT_TRUE(text.startsWith("<b>Two-way PERMANOVA</b><br><br><b>Permutation <i>N</i>:</b>" + i100 +
                                "9999<br><br><b>Source" + i100 + "Sum of sqrs" + i180 + "df" + i220 + "Mean square" +
                                i300 + "<i>F</i>" + i380 + "<i>p</i></b><br><b>F1</b>" + i100 + "4.5" + i180 + "1" +
                                i220 + "4.5" + i300 + "4.5" + i380));
    EXPECT_TRUE(text.contains("<b>F2</b>" + i100 + "48" + i180 + "2" + i220 + "24" + i300 + "24" + i380));
    EXPECT_TRUE(text.endsWith("<b>Residual</b>" + i100 + "12" + i180 + "12" + i220 + "1<br><b>Total</b>" + i100 +
                              "64.5" + i180 + "17<br>"));

    auto* an = open<TtwowayanosimForm>("Two-way ANOSIM");
    ASSERT_NE(an, nullptr);
    const QString at = an->TMSFMXHTMLText1->markup();
    EXPECT_TRUE(at.startsWith("<b>Two-way ANOSIM</b><br><br><b>Permutation <i>N</i>:</b>" + ind150 +
                              "9999<br><br><b>Factor F1</b><br><b><i>R</i>:</b>" + ind150));
    EXPECT_TRUE(at.contains("<br><br><b>Factor F2</b><br><b><i>R</i>:</b>"));

    // Refusals: no replication; fewer than three rows.
    dialogs.clear();
    typerows({{1, 1, 3}, {1, 2, 4}, {2, 1, 2}, {2, 2, 5}}, 2);
    open<TtwowaypermanovaForm>("Two-way PERMANOVA");
    EXPECT_EQ(dialogs.last(), "No replication, not supported");
    typerows({{1, 1, 3}, {2, 2, 4}}, 2);
    open<TtwowayanosimNorepForm>("Two-way ANOSIM without replication");
    EXPECT_EQ(dialogs.last(), "At least three rows required");

    // Without replication: 3 x 3 with the same pattern in every block gives R = 1.
    Trows same;
    for (int A = 1; A <= 3; ++A)
        for (int B = 1; B <= 3; ++B)
            same.push_back({double(A), double(B), A * 10.0 + B * B, double(B)});
    typerows(same, 2);
    auto* nr = open<TtwowayanosimNorepForm>("Two-way ANOSIM without replication");
    ASSERT_NE(nr, nullptr);
    EXPECT_TRUE(nr->TMSFMXHTMLText1->markup().startsWith(
        "<b>Two-way ANOSIM without replicates</b><br><br><b>Permutation <i>N</i>:</b>" + ind150 +
        "9999<br><br><b>Factor F1</b><br><b><i>R</i>:</b>" + ind150 + "1<br>"));
}

// Quitting while a long ANOSIM runs (on the user-interface thread, letting events run): the main
// window closes after its question, and the computation, which keeps the program's loop from
// ending, is abandoned half a second later (the program then ends its process).
TEST_F(DistPermFormTest, QuittingDuringALongAnosimAbandonsIt) {
    typerows(onewayrows);
    auto* w = open<TanosimForm>("One-way ANOSIM");
    ASSERT_NE(w, nullptr);
    form->setdirtyflag(true);
    QElapsedTimer clock;
    qint64 closedat = -1, abandonedat = -1;
    bool computing = false;
    endprogrampromptly(500, [&] {
        abandonedat = clock.elapsed();
        computing = w->processing;
    });
    QObject::connect(form, &TmainForm::closed, form, [&] { closedat = clock.elapsed(); });
    QTimer::singleShot(100, form, [this] { form->close(); });
    w->NEdit->setText("2000000");
    clock.start();
    w->recomputeButton->click(); // returns when the computation has ended
    ASSERT_GE(closedat, 0);
    EXPECT_EQ(dialogs.last(), "There are unsaved changes. Do you really want to quit?");
    EXPECT_GE(abandonedat, closedat + 500);
    EXPECT_LT(abandonedat, closedat + 1000);
    EXPECT_TRUE(computing);
}
