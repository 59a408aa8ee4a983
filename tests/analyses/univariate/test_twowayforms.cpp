// The two-way ANOVA, repeated measures, without replication, ANCOVA and intraclass correlation
// windows: data typed into the grid, their texts, tables and graphs, and their refusals.
#include <algorithm>
#include <functional>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCheckBox>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>

#include "analyses/univariate/ancovaUnit.h"
#include "analyses/univariate/intraclassUnit.h"
#include "analyses/univariate/twowayANOVAUnit.h"
#include "analyses/univariate/twowaynorepUnit.h"
#include "analyses/univariate/twowayrepmeasUnit.h"
#include "app/graphpane.h"
#include "graphics/graphmodel.h"
#include "platform/resultgrid.h"
#include "platform/resulttext.h"
#include "tests/support/windowfixture.h"

namespace {

// Opaque colours in alpha, red, green, blue order, compared with cellcolor(). The grids below get
// twmarked for a p of 0.0229 or less and stay twwhite at 0.0582 and above.
constexpr uint32_t twmarked = 0xFFFAEBD7, twwhite = 0xFFFFFFFF;

// Objects of one kind in a graph.
int twcount(const grcontext* g, otype kind) {
    // Hidden objects count too, so the number of ANCOVA labels is the same whether or not they are
    // shown.
    int n = 0;
    for (const auto& o : g->grobjects)
        n += o->otyp == kind;
    return n;
}

// Supplies the warpbreaks data to the tests that need it; the others type their own columns into
// the grid from row 3 down.
class TwowayFormTest : public UnivariateWindowTest {
protected:
    // R's warpbreaks in columns 4 (wool), 5 (tension) and 6 (breaks), rows 3 to 56.
    void typewarpbreaks() {
        // The order carries the design: 27 values of wool A, then 27 of wool B, and within each
        // wool nine each for L, M and H. Moving a value changes every expected figure below.
        const int breaks[54] = {26, 30, 54, 25, 70, 52, 51, 26, 67, 18, 21, 29, 17, 12, 18, 35, 30, 36,
                                36, 21, 24, 18, 10, 43, 28, 15, 26, 27, 14, 29, 19, 29, 31, 41, 20, 44,
                                42, 26, 19, 16, 39, 28, 21, 39, 29, 20, 21, 24, 17, 13, 15, 15, 16, 28};
        QStringList wool, tension, values;
        // Derives both factors from the position. For i = 40, wool is B as 40 is not below 27, and
        // 40 % 27 / 9 = 13 / 9 = 1 picks M.
        for (int i = 0; i < 54; ++i) {
            wool << (i < 27 ? "A" : "B");
            tension << QString("LMH").at(i % 27 / 9);
            values << QString::number(breaks[i]);
        }
        typecolumn(4, "wool", wool, "Group");
        typecolumn(5, "tension", tension, "Group");
        typecolumn(6, "breaks", values);
    }
};

// Heading shared by the two-way, repeated measures, without replication and ANCOVA texts. Its
// indents of 100, 200, 250, 350 and 450 are the ones the table rows use, so heading and rows must
// change together. The intraclass table has no p column and spells out its own heading.
const char* const twheader = "<b><ind x=\"100\">Sum of sqrs<ind x=\"200\">df<ind x=\"250\">Mean square<ind "
                             "x=\"350\"><i>F</i><ind x=\"450\"><i>p</i> (same)</b><br>";

TEST_F(TwowayFormTest, WarpbreaksTextGridsAndGraph) {
    typewarpbreaks();
    // Arguments are left column, top row, right column and bottom row: rows 3 to 56 hold the 54
    // values.
    select(4, 3, 6, 56);
    auto* w = new TtwowayANOVAForm(form);
    w->execute();
    // Stops the test if the window was refused, and prints the last dialog as the reason; the
    // checks after it would only read an unfilled window.
    ASSERT_TRUE(w->isVisible()) << dialogs.last().toStdString();
    // R summary(aov(breaks ~ wool * tension)): F 3.765, 8.498, 4.189.
    EXPECT_EQ(w->anova_HTMLText->markup(),
              QString(twheader) +
                  "<b>wool:</b><ind x=\"100\">450.667<ind x=\"200\">1<ind x=\"250\">450.667<ind x=\"350\">3.765<ind "
                  "x=\"450\">0.05821<br>"
                  "<b>tension:</b><ind x=\"100\">2034.26<ind x=\"200\">2<ind x=\"250\">1017.13<ind "
                  "x=\"350\">8.498<ind x=\"450\">0.0006926<br>"
                  "<b>Interaction:</b><ind x=\"100\">1002.78<ind x=\"200\">2<ind x=\"250\">501.389<ind "
                  "x=\"350\">4.189<ind x=\"450\">0.02104<br>"
                  "<b>Within:</b><ind x=\"100\">5745.11<ind x=\"200\">48<ind x=\"250\">119.69<br>"
                  "<b>Total:</b><ind x=\"100\">9232.81<ind x=\"200\">53<br>");

    // Tukey: wool p (R TukeyHSD 0.058213), then tension p (M-L 0.022855, H-L 0.00055954).
    TresultGrid* g = w->TMSFMXGrid2;
    // One label column plus one per wool. cells() takes the column first and then the row, and the
    // matrix is symmetric with an empty diagonal, so (2, 1) and (1, 2) hold the same p.
    EXPECT_EQ(g->colcount(), 3);
    EXPECT_EQ(g->cells(0, 1), "A");
    EXPECT_EQ(g->cells(2, 0), "B");
    EXPECT_EQ(g->cells(2, 1), "0.05821");
    EXPECT_EQ(g->cells(1, 2), "0.05821");
    EXPECT_EQ(g->cellcolor(2, 1), twwhite);
    EXPECT_EQ(g->cells(1, 1), "");
    // Changing the combo refills the same grid without another execute(), so g stays valid. Index
    // 2 gives the p values of tension, index 3 its Q values and index 4 the pairs of cells.
    w->posthocCombo->setCurrentIndex(2);
    EXPECT_EQ(g->colcount(), 4);
    EXPECT_EQ(g->cells(2, 1), "0.02286");
    EXPECT_EQ(g->cells(3, 1), "0.0005595");
    EXPECT_EQ(g->cells(3, 2), "0.4049");
    // The mirrored half is coloured as well: this is L against H, p 0.0005595.
    EXPECT_EQ(g->cellcolor(1, 3), twmarked);
    EXPECT_EQ(g->cellcolor(3, 2), twwhite);
    w->posthocCombo->setCurrentIndex(3); // Q values, coloured by p
    // Q is the difference of the means over the square root of MS_within / n: 10 / sqrt(119.69 /
    // 18) = 3.878. The cell is marked because the p for this pair is 0.02286, not because of the
    // size of Q.
    EXPECT_EQ(g->cells(2, 1), "3.878");
    EXPECT_EQ(g->cellcolor(2, 1), twmarked);
    // Cells: R ptukey(5.63666, 5, 48, lower.tail = FALSE) 0.0020383; 4.47886 gives 0.021465.
    w->posthocCombo->setCurrentIndex(4);
    // Two columns of cell names, then Q and p.
    EXPECT_EQ(g->colcount(), 4);
    // A heading and nine pairs. Only cells sharing a level are compared: three pairs within each
    // of two wools, and one pair of wools for each of three tensions, 2 x 3 + 3 = 9.
    EXPECT_EQ(g->rowcount(), 10);
    EXPECT_EQ(g->fixedcols(), 0);
    EXPECT_EQ(g->cells(2, 0), "Q");
    EXPECT_EQ(g->cells(3, 0), "p");
    const QStringList row1 = {g->cells(0, 1), g->cells(1, 1), g->cells(2, 1), g->cells(3, 1)};
    EXPECT_EQ(row1, QStringList({"A-L", "A-M", "5.637", "0.002038"}));
    // Pairs that differ in wool follow those of the same first cell that differ in tension, so A-L
    // against B-L is the third row. Its Q is 16.333 / sqrt(119.69 / 9) = 4.479.
    EXPECT_EQ(g->cells(1, 3), "B-L");
    EXPECT_EQ(g->cells(3, 3), "0.02146");
    EXPECT_EQ(g->cellcolor(3, 1), twmarked);
    // In this list only the p column carries the mark; in the matrix of Q values the Q cell itself
    // does.
    EXPECT_EQ(g->cellcolor(2, 1), twwhite);
    // The copy button takes what the current page shows, so the page has to be chosen first; page
    // 2 is the grid.
    w->TabControl1->setCurrentIndex(2);
    w->copyButtonClick();
    // The two leading tabs come from the empty headings above the two columns of cell names.
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("\t\tQ\tp\nA-L\tA-M\t5.637\t0.002038\n"));

    // The graph of means: tension lines over the two wools.
    const grcontext* graph = w->meansgraph->grc;
    // The pointer is read again after the radio button and the flip box have changed, so the form
    // must redraw into this same context and not replace it.
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(*graph->legendstringlist, QStringList({"L", "M", "H"}));
    EXPECT_EQ(*graph->xlabelstringlist, QStringList({"A", "B"}));
    // One entry more than the three legend strings.
    EXPECT_EQ(graph->legendcolors.size(), 4u);
    EXPECT_EQ(graph->M, 2);
    // Levels sit at 1, 2 and so on with one unit of margin at each end: two wools give 0 to 3, and
    // three tensions give 0 to 4 further down.
    EXPECT_EQ(graph->xscalestart, 0);
    EXPECT_EQ(graph->xscaleend, 3);
    EXPECT_EQ(graph->ylabeltext, "breaks");
    // A Line object is one segment between neighbouring levels. Three tensions over two wools give
    // 3 x 1 = 3; after the swap, two wools over three tensions give 2 x 2 = 4.
    EXPECT_EQ(twcount(graph, otype::Line), 3);
    w->BRadio->setChecked(true);
    w->flipCheck->setChecked(true);
    EXPECT_EQ(*graph->xlabelstringlist, QStringList({"L", "M", "H"}));
    // Flipping moves the levels to the vertical axis, so the upper end of 4 for three levels is
    // now found on the y scale.
    EXPECT_EQ(graph->yscaleend, 4);
    EXPECT_EQ(graph->xlabeltext, "breaks");
    EXPECT_EQ(graph->ylabeltext, "breaks"); // kept: the title of the horizontal axis when flipped
    EXPECT_EQ(twcount(graph, otype::Line), 4);

    // Random model: F against the interaction (R: MS_A / MS_AB 0.8988, p 0.4432) and the
    // components of variance of the balanced design.
    w->anovaCombo->setCurrentIndex(1);
    // Selecting a model recomputes the text at once, without execute(). The wool F is now 450.667
    // / 501.389 = 0.8988, over the interaction mean square instead of the one within cells.
    const QString random = w->anova_HTMLText->markup();
    EXPECT_TRUE(random.contains("<b>wool:</b><ind x=\"100\">450.667<ind x=\"200\">1<ind x=\"250\">450.667<ind "
                                "x=\"350\">0.8988<ind x=\"450\">0.4432<br>"));
    // Each component is a difference of mean squares over the number of values behind it. For wool
    // (450.667 - 501.389) / 27 = -1.8786, and the negative estimate is shown as it is, not cut to
    // zero. Tension gives (1017.13 - 501.389) / 18 = 28.652 and the interaction (501.389 - 119.69)
    // / 9 = 42.411.
    EXPECT_TRUE(random.endsWith("<br><b>Components of variance:</b><br><b>Var(wool):</b><ind x=\"150\">-1.8786<br>"
                                "<b>Var(tension):</b><ind x=\"150\">28.6523<br><b>Var(wool x tension):</b><ind "
                                "x=\"150\">42.411<br><b>Var(error):</b><ind x=\"150\">119.69<br>"))
        << random.toStdString();
    // Nested: no interaction line, B(A) named after both factors, no grid.
    w->anovaCombo->setCurrentIndex(2);
    const QString nested = w->anova_HTMLText->markup();
    // B within A takes up the tension and interaction lines of the crossed table: 2034.26 +
    // 1002.78 = 3037.04 on 2 + 2 = 4 df.
    EXPECT_TRUE(nested.contains("<b>tension(wool):</b><ind x=\"100\">3037.04<ind x=\"200\">4<ind x=\"250\">759.259<ind "
                                "x=\"350\">6.344<ind x=\"450\">0.0003509<br><b>Within:</b>"));
    // Wool is tested against tension within wool: 450.667 / 759.259 = 0.5936.
    EXPECT_TRUE(nested.contains("<b>wool:</b><ind x=\"100\">450.667<ind x=\"200\">1<ind x=\"250\">450.667<ind "
                                "x=\"350\">0.5936<ind x=\"450\">0.484<br>"));
    EXPECT_FALSE(nested.contains("Interaction"));
    // isHidden() reads the grid's own flag, so the result does not depend on which page of the tab
    // control is in front.
    EXPECT_TRUE(g->isHidden());
    // One value fewer: the random model has no components.
    w->anovaCombo->setCurrentIndex(1);
    EXPECT_FALSE(g->isHidden());
    // Blanks the first value, 26 in cell A-L. That leaves 53 values, hence 52 df for the total,
    // and one cell of eight among cells of nine.
    form->document().setcell(6, 3, "?");
    // The form reads the grid again but keeps its model choice, so the text is still that of the
    // random model.
    w->execute();
    EXPECT_TRUE(w->anova_HTMLText->markup().endsWith(
        "<b>Total:</b><ind x=\"100\">9228.11<ind x=\"200\">52<br><br>Unbalanced design (unequal N), components of "
        "variance not available<br>"))
        << w->anova_HTMLText->markup().toStdString();
    // The missing components are reported in the text only; nothing in this test may open a
    // dialog.
    EXPECT_TRUE(dialogs.texts.empty());
    delete w;
}

TEST_F(TwowayFormTest, RefusedSelectionsAndDesigns) {
    typewarpbreaks();
    // A QPointer turns null if the form is destroyed elsewhere, which keeps the closing delete
    // harmless.
    QPointer<TtwowayANOVAForm> w = new TtwowayANOVAForm(form);
    select(5, 3, 6, 56); // one group column
    w->execute();
    EXPECT_EQ(dialogs.last(), "Must have at least 4 rows and exactly 3 columns (two group columns, one data)");
    EXPECT_FALSE(w->isVisible());

    // One value per cell: refused, no window.
    select(4, 3, 6, 56);
    typecolumn(4, "wool", {"A", "A", "A", "B", "B", "B"}, "Group");
    typecolumn(5, "tension", {"L", "M", "H", "L", "M", "H"}, "Group");
    typecolumn(6, "breaks", {"1", "2", "3", "4", "5", "7"});
    // Only the six rows just typed, one for each of the 2 x 3 cells.
    select(4, 3, 6, 8);
    w->execute();
    EXPECT_EQ(dialogs.last(),
              "Need more than one value for each level combination (use 2-way ANOVA without replication)");
    EXPECT_FALSE(w->isVisible());

    // An empty cell (B-H) and a value without its tension: "FAIL", an empty grid and a graph of
    // the cells that have means; the nested model refuses as A's first level has no values, and
    // the text stays.
    typecolumn(4, "wool", {"A", "A", "A", "A", "A", "A", "B", "B", "B", "B", "B"}, "Group");
    // The row whose tension is unknown holds the value 9. It is left out, and as it is the only B
    // row with neither L nor M, nothing is left for B-H.
    typecolumn(5, "tension", {"L", "L", "M", "M", "H", "H", "L", "L", "M", "M", "?"}, "Group");
    typecolumn(6, "breaks", {"?", "?", "?", "?", "?", "?", "4", "5", "7", "8", "9"});
    select(4, 3, 6, 13);
    // Drops the refusals of the earlier steps, so that the comparison of the whole list below
    // proves that exactly one message came up.
    dialogs.clear();
    w->execute();
    // Unlike a refusal, a failed model still opens the window, with "FAIL" in place of the table.
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(dialogs.texts, std::vector<QString>({"One or more groups is empty, perhaps try nested ANOVA"}));
    EXPECT_EQ(w->anova_HTMLText->markup(), "FAIL");
    EXPECT_EQ(w->TMSFMXGrid2->colcount(), 1);
    EXPECT_EQ(w->TMSFMXGrid2->cells(0, 0), "");
    // Wool A still counts although its values are all missing, because B is level 2 and has
    // values.
    EXPECT_EQ(w->r, 2);
    // H is level 3, but no row with H has both a value and its two levels, so the count stops at
    // M.
    EXPECT_EQ(w->c, 2);
    // Wool A has no means: by wool, one line from B-L to B-M and a symbol at each end.
    w->BRadio->setChecked(true);
    // B-L has the mean (4 + 5) / 2 = 4.5 and B-M (7 + 8) / 2 = 7.5; a segment needs a mean at both
    // ends.
    EXPECT_EQ(twcount(w->meansgraph->grc, otype::Line), 1);
    // Adds up both kinds of symbol, so the check does not depend on which one the series of wool B
    // is drawn with.
    EXPECT_EQ(twcount(w->meansgraph->grc, otype::Dot) + twcount(w->meansgraph->grc, otype::Cross), 2);
    w->anovaCombo->setCurrentIndex(2);
    EXPECT_EQ(dialogs.last(), "The first group of the first group column has no values");
    EXPECT_EQ(w->anova_HTMLText->markup(), "FAIL");
    delete w;
}

TEST_F(TwowayFormTest, RepeatedMeasuresTextGraphAndRefusals) {
    // 2 x 2 levels, 3 subjects; R aov(y ~ A * B + Error(S / (A * B))) (total: the sum of its strata).
    typecolumn(4, "A", {"a1", "a1", "a1", "a1", "a1", "a1", "a2", "a2", "a2", "a2", "a2", "a2"}, "Group");
    typecolumn(5, "B", {"b1", "b1", "b1", "b2", "b2", "b2", "b1", "b1", "b1", "b2", "b2", "b2"}, "Group");
    typecolumn(6, "S", {"s1", "s2", "s3", "s1", "s2", "s3", "s1", "s2", "s3", "s1", "s2", "s3"}, "Group");
    // Subjects change fastest, then B, then A; every subject has one row in each of the four
    // cells.
    typecolumn(7, "y", numbers({10, 12, 9, 14, 15, 13, 11, 13, 12, 18, 17, 19}));
    QPointer<TtwowayrepmeasForm> w = new TtwowayrepmeasForm(form);
    select(4, 3, 7, 14);
    w->execute();
    ASSERT_TRUE(w->isVisible()) << dialogs.last().toStdString();
    // Each effect is tested against its own interaction with subjects: 24.0833 / 2.33333 = 10.32,
    // 70.0833 / 1.33333 = 52.56 and 4.08333 / 0.333333 = 12.25. The six lines add up to 106.25 on
    // 9 df; the remaining 2.667 on 2 df to the total is the variation between subjects, which has
    // no line.
    EXPECT_EQ(w->anova_HTMLText->markup(),
              QString(twheader) +
                  "<b>Factor A:</b><ind x=\"100\">24.0833<ind x=\"200\">1<ind x=\"250\">24.0833<ind "
                  "x=\"350\">10.32<ind x=\"450\">0.08475<br>"
                  "<b>Factor B:</b><ind x=\"100\">70.0833<ind x=\"200\">1<ind x=\"250\">70.0833<ind "
                  "x=\"350\">52.56<ind x=\"450\">0.0185<br>"
                  "<b>A x B:</b><ind x=\"100\">4.08333<ind x=\"200\">1<ind x=\"250\">4.08333<ind x=\"350\">12.25<ind "
                  "x=\"450\">0.07283<br>"
                  "<b>A x subj:</b><ind x=\"100\">4.66667<ind x=\"200\">2<ind x=\"250\">2.33333<br>"
                  "<b>B x subj:</b><ind x=\"100\">2.66667<ind x=\"200\">2<ind x=\"250\">1.33333<br>"
                  "<b>A x B x sub:</b><ind x=\"100\">0.666667<ind x=\"200\">2<ind x=\"250\">0.333333<br>"
                  "<b>Total:</b><ind x=\"100\">108.917<ind x=\"200\">11")
        << w->anova_HTMLText->markup().toStdString();
    const grcontext* graph = w->meansgraph->grc;
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(*graph->legendstringlist, QStringList({"b1", "b2"}));
    EXPECT_EQ(graph->ylabeltext, "y");
    EXPECT_EQ(twcount(graph, otype::Line), 2);
    // Page 0 is the text. Copying it drops the tags and turns the indents into tabs.
    w->TabControl1->setCurrentIndex(0);
    w->copyButtonClick();
    EXPECT_TRUE(QApplication::clipboard()->text().endsWith("Total:\t108.917\t11"));

    // The cases run in order on the same grid, so an edit stays for the next one. The first cuts
    // the selection to 10 rows where 2 x 2 x 3 = 12 are needed; the second keeps 12 rows but gives
    // s1 two entries in cell a1, b1 and s2 none; the third makes that same subject unknown.
    const struct {
        int bottom;
        QString edit, message;
    } refusals[] = {{12, "", "Each subject must have exactly one entry for each combination of levels"},
                    {14, "s1", "Each subject must have exactly one entry for each combination of levels"},
                    {14, "?", "Group column can not contain unknown values"}};
    for (const auto& e : refusals) {
        if (!e.edit.isEmpty())
            form->document().setcell(6, 4, e.edit); // subject of row 2
        select(4, 3, 7, e.bottom);
        w->execute();
        EXPECT_EQ(dialogs.last(), e.message);
    }
    // Restores the subject first, so that the design is complete again and the missing value is
    // the only thing left to refuse.
    form->document().setcell(6, 4, "s2");
    form->document().setcell(7, 5, "?");
    select(4, 3, 7, 14);
    w->execute();
    EXPECT_EQ(dialogs.last(), "Missing values not supported");
    // The missing value is still in the grid, yet the message is about the columns: the shape of
    // the selection is checked first.
    select(5, 3, 7, 14);
    w->execute();
    EXPECT_EQ(dialogs.last(), "Must have at least 4 rows and exactly 4 columns (three group columns, one data)");
    delete w;
}

TEST_F(TwowayFormTest, WithoutReplicationAndIntraclass) {
    typecolumn(4, "r1", numbers({5, 8, 4, 9}));
    typecolumn(5, "r2", numbers({7, 9, 6, 12}));
    typecolumn(6, "r3", numbers({6, 11, 5, 10}));
    select(4, 3, 6, 6);
    QPointer<TtwowaynorepForm> n = new TtwowaynorepForm(form);
    n->execute();
    ASSERT_TRUE(n->isVisible());
    // R summary(aov(y ~ rows + cols)): F 25.43, p 0.0008245; 5.571, 0.04288.
    EXPECT_EQ(n->anova_HTMLText->markup(),
              QString("<b>Test for equal means</b><br><br>") + twheader +
                  "<b>Rows:</b><ind x=\"100\">59.3333<ind x=\"200\">3<ind x=\"250\">19.7778<ind x=\"350\">25.43<ind "
                  "x=\"450\">0.0008245<br>"
                  "<b>Columns:</b><ind x=\"100\">8.66667<ind x=\"200\">2<ind x=\"250\">4.33333<ind x=\"350\">5.571<ind "
                  "x=\"450\">0.04288<br>"
                  "<b>Error:</b><ind x=\"100\">4.66667<ind x=\"200\">6<ind x=\"250\">0.777778<br>"
                  "<b>Total:</b><ind x=\"100\">72.6667<ind x=\"200\">11<br><br>");
    form->document().setcell(5, 4, "?");
    n->execute();
    EXPECT_EQ(dialogs.last(), "Missing values not supported");
    delete n;

    // Shrout and Fleiss's six cases by four raters; R psych::ICC .17 .44 .29 .62 .71 .91 with its
    // limits, and aov(y ~ case + rater) for the table.
    typecolumn(4, "j1", numbers({9, 6, 8, 7, 10, 6}));
    typecolumn(5, "j2", numbers({2, 1, 4, 1, 5, 2}));
    typecolumn(6, "j3", numbers({5, 3, 6, 2, 6, 4}));
    typecolumn(7, "j4", numbers({8, 2, 8, 6, 9, 7}));
    // Rows are the cases and columns the raters: six by four.
    select(4, 3, 7, 8);
    QPointer<TintraclassForm> icc = new TintraclassForm(form);
    icc->execute();
    ASSERT_TRUE(icc->isVisible()) << dialogs.last().toStdString();
    const QString t = icc->anova_HTMLText->markup();
    EXPECT_TRUE(t.startsWith("<b>ANOVA table</b><br><b><ind x=\"100\">Sum of sqrs<ind x=\"200\">df<ind "
                             "x=\"250\">Mean square<ind x=\"350\"><i>F</i><br><b>Between raters:</b><ind "
                             "x=\"100\">97.4583<ind x=\"200\">3<ind x=\"250\">32.4861<ind x=\"350\">31.87<br>"))
        << t.toStdString();
    // The total has 6 x 4 - 1 = 23 df. The interval may start below zero and is shown so.
    EXPECT_TRUE(t.contains("<b>Total:</b><ind x=\"100\">168.958<ind x=\"200\">23<br><br><ind x=\"330\"><b>95% "
                           "confidence</b><br><b>Model 1<ind x=\"80\">Individual<ind x=\"160\">ICC(1,1)</b><ind "
                           "x=\"250\">0.1657<ind x=\"330\">[-0.1329, 0.7226]<br>"));
    // This line alone is checked for its colour tag, which encloses the whole row from the model
    // name to the interval.
    EXPECT_TRUE(t.contains("<font color=\"claBrown\"><b>Model 2<ind x=\"80\">Individual<ind "
                           "x=\"160\">ICC(2,1)</b><ind x=\"250\">0.2898<ind x=\"330\">[0.01879, 0.7611]</font><br>"));
    // ICC(3,k) follows from the F between cases, 11.027: 1 - 1 / 11.027 = 0.9093.
    EXPECT_TRUE(t.endsWith("<b><ind x=\"80\">Mean<ind x=\"160\">ICC(3,k)</b><ind x=\"250\">0.9093<ind "
                           "x=\"330\">[0.6757, 0.9859]<br>"));
    form->document().setcell(6, 5, "?");
    icc->execute();
    EXPECT_EQ(dialogs.last(), "Missing values not supported");
    delete icc;
}

// The same table at an offset of 1e8 (every value exact there) shows the same text: the raw sums
// of squares lost every digit and refused "Zero error sum-of-squares, can not continue".
TEST_F(TwowayFormTest, WithoutReplicationAndIntraclassAtAnOffset) {
    // Each inner list is one column of the grid, so the table has six rows and three columns.
    const std::vector<std::vector<double>> columns = {{5, 8, 4, 9, 6, 7}, {7, 9, 6, 12, 8, 8}, {6, 11, 5, 10, 6, 9}};
    QString norep[2], icc[2];
    // Pass 0 gives the reference texts and pass 1 the same data with 1e8 added.
    for (int shifted = 0; shifted <= 1; ++shifted) {
        for (int j = 0; j < 3; ++j) {
            QStringList cells;
            // Seventeen significant digits carry a double through text unchanged. With the default
            // six, 100000005 and 100000008 would both be typed as 1e+08 and the columns would lose
            // their differences.
            for (double x : columns[size_t(j)])
                cells << QString::number(x + (shifted ? 1e8 : 0), 'g', 17);
            // Both passes use the same column names, so a difference between the texts can only
            // come from the numbers.
            typecolumn(4 + j, QStringLiteral("r%1").arg(j + 1), cells);
        }
        select(4, 3, 6, 8);
        // Messages of the previous pass would otherwise fail the check that no dialog appeared.
        dialogs.texts.clear();
        QPointer<TtwowaynorepForm> n = new TtwowaynorepForm(form);
        n->execute();
        EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
        norep[shifted] = n->anova_HTMLText->markup();
        delete n;
        QPointer<TintraclassForm> c = new TintraclassForm(form);
        c->execute();
        EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
        icc[shifted] = c->anova_HTMLText->markup();
        delete c;
    }
    // Makes sure that a real table was produced; two empty texts would also be equal.
    EXPECT_TRUE(norep[0].contains("<b>Rows:</b>")) << norep[0].toStdString();
    EXPECT_EQ(norep[1], norep[0]);
    EXPECT_TRUE(icc[0].contains("ICC(3,1)")) << icc[0].toStdString();
    EXPECT_EQ(icc[1], icc[0]);
}

// Types three groups of x and y columns side by side, of 5, 7 and 5 rows, and creates the window
// for each test.
class AncovaFormTest : public UnivariateWindowTest {
protected:
    // The base class comes first, as the columns and the window both need its form.
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        typecolumn(4, "x1", {"1", "2", "3", "4", "5"});
        typecolumn(5, "y1", {"2.1", "3.9", "6.2", "7.8", "10.1"});
        typecolumn(6, "x2", {"1.5", "2.5", "3.5", "4.5", "5.5", "6", "7"});
        // The unknown last y removes that pair from the computation but still counts as an entry,
        // which keeps x2 and y2 equally long.
        typecolumn(7, "y2", {"4", "5.1", "7.9", "9.2", "11.8", "12.1", "?"});
        typecolumn(8, "x3", {"2", "3", "?", "4", "5"});
        typecolumn(9, "y3", {"1", "2.5", "9.9", "2.9", "4.8"});
        w = new TancovaForm(form);
    }
    // The window goes before the base class takes down what it was built on. Deleting the null
    // pointer of a window already gone does nothing.
    void TearDown() override {
        delete w.data();
        UnivariateWindowTest::TearDown();
    }
    QPointer<TancovaForm> w;
};

TEST_F(AncovaFormTest, TextTableAndPlot) {
    // The bottom row is that of the longest group; the shorter columns end in empty cells.
    select(4, 3, 9, 9);
    w->execute();
    ASSERT_TRUE(w->isVisible()) << dialogs.last().toStdString();
    // R anova(lm(y ~ x + g)): g 60.2807 on 2 df, F 88.65, p 1.644e-07; slopes F 8.699, p 0.007888.
    EXPECT_EQ(w->ancova_HTMLText->markup(),
              QString("<b>Test for equal means, adjusted for covariate</b><br><br>") + twheader +
                  "<b>Adj. mean:</b><ind x=\"100\">60.2807<ind x=\"200\">2<ind x=\"250\">30.1403<ind "
                  "x=\"350\">88.65<ind x=\"450\">1.644E-07<br>"
                  "<b>Adj. error:</b><ind x=\"100\">3.73972<ind x=\"200\">11<ind x=\"250\">0.339975<br>"
                  "<b>Adj. total:</b><ind x=\"100\">64.0204<ind x=\"200\">13<br><br>"
                  "<b>Homogeneity (equality) of slopes:</b><br><b><i>F</i> :</b><ind x=\"100\">8.699<br><b><i>p</i> "
                  "(same)</b><ind x=\"100\">0.007888<br>");
    TresultGrid* g = w->TMSFMXGrid1;
    EXPECT_EQ(g->rowcount(), 4);
    const QStringList head = {g->cells(1, 0), g->cells(2, 0), g->cells(3, 0)};
    EXPECT_EQ(head, QStringList({"Mean", "Adjusted mean", "Slope"}));
    // A row is named after the y column of its group. The adjusted mean moves the group's mean
    // along the common slope to the overall mean of x: 8.35 - 1.81655 x (3.91667 - 3.5) = 7.5931.
    const QStringList row2 = {g->cells(0, 2), g->cells(1, 2), g->cells(2, 2), g->cells(3, 2)};
    EXPECT_EQ(row2, QStringList({"y2", "8.35", "7.5931", "1.9118"}));
    const grcontext* plot = w->plot->grc;
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(twcount(plot, otype::Line), 3);
    EXPECT_EQ(twcount(plot, otype::Txt), 15); // one label per complete pair
    // The labels are created with the plot but start invisible; the check box is expected to
    // change only their visibility, not their number.
    EXPECT_TRUE(std::none_of(plot->grobjects.begin(), plot->grobjects.end(),
                             [](const auto& o) { return o->otyp == otype::Txt && o->visible; }));
    w->labelsCheck->setChecked(true);
    EXPECT_EQ(twcount(w->plot->grc, otype::Txt), 15);
    // Objects of other kinds pass the test whatever their state, so only a label left hidden can
    // fail it.
    EXPECT_TRUE(std::all_of(plot->grobjects.begin(), plot->grobjects.end(),
                            [](const auto& o) { return o->otyp != otype::Txt || o->visible; }));
}

// A transect at a UTM northing (x + 9.9e6) shows the text and the table of the unshifted x: the
// raw sums gave a negative adjusted error at such offsets.
TEST_F(AncovaFormTest, TextAndTableAtAUtmNorthing) {
    select(4, 3, 9, 9);
    w->execute();
    ASSERT_TRUE(w->isVisible()) << dialogs.last().toStdString();
    // Keeps the unshifted results as strings, because the same window is filled again below.
    const QString text = w->ancova_HTMLText->markup(), table = gridtotext(*w->TMSFMXGrid1);
    typecolumn(4, "x1", {"9900001", "9900002", "9900003", "9900004", "9900005"});
    // Only the x columns move. Slopes and adjusted means depend on x through differences from its
    // means, so a common shift must not change any printed figure.
    typecolumn(6, "x2", {"9900001.5", "9900002.5", "9900003.5", "9900004.5", "9900005.5", "9900006", "9900007"});
    typecolumn(8, "x3", {"9900002", "9900003", "?", "9900004", "9900005"});
    select(4, 3, 9, 9);
    w->execute();
    ASSERT_TRUE(w->isVisible()) << dialogs.last().toStdString();
    EXPECT_EQ(w->ancova_HTMLText->markup(), text);
    EXPECT_EQ(gridtotext(*w->TMSFMXGrid1), table);
}

TEST_F(AncovaFormTest, Refusals) {
    // A reference to the document behind the grid, so that an edit is seen by the next execute().
    Tdocument& d = form->document();
    // The cases share one grid and their edits add up, so their order matters. The first two need
    // no edit: columns 4 to 6 are an odd number, and columns 4 to 5 are even but too few.
    const struct {
        int right;
        QString message;
        std::function<void()> edit;
    } cases[] = {
        {6, "Even number of columns required", [] {}},
        {5, "At least four columns required", [] {}},
        {7, "Unequal number of points in x/y columns", [&] { d.setcell(7, 9, ""); }},
        // Five rows but only two complete pairs in the third group.
        {9, "At least three points are required in each group",
         [&] {
             // Puts back the unknown entry that the previous case emptied; an empty cell shortens
             // the column, while a question mark does not.
             d.setcell(7, 9, "?");
             // With the x already missing in the third row, blanking the first two y values leaves
             // only the pairs (4, 2.9) and (5, 4.8).
             d.setcell(9, 3, "?");
             d.setcell(9, 4, "?");
         }},
    };
    for (const auto& e : cases) {
        // The edit comes before the selection and execute(), which must see the changed cells.
        e.edit();
        select(4, 3, e.right, 9);
        w->execute();
        EXPECT_EQ(dialogs.last(), e.message);
        EXPECT_FALSE(w->isVisible());
    }
    // The first group on a straight line: refused and the window closed.
    d.setcell(9, 3, "1");
    // Completes the third group again, so that only the first one can be refused next.
    d.setcell(9, 4, "2.5");
    // These are exactly 2x + 1 for x = 1 to 5. The y values differ, but nothing remains of them
    // once the line is taken out, and that case gives the message expected below.
    typecolumn(5, "y1", {"3", "5", "7", "9", "11"});
    // The selection of the last case, columns 4 to 9, is still in force.
    w->execute();
    EXPECT_EQ(dialogs.last(), "Group contains all equal y values");
    // Lets pending events run, in case the window closes through the event loop. The check accepts
    // a window that is gone or merely hidden, and tests for null first so that a destroyed one is
    // not used.
    QApplication::processEvents();
    EXPECT_TRUE(w.isNull() || !w->isVisible());
}

} // namespace
