// The window "Contradiction details".

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "analyses/stratigraphy/stratigraphyforms.h"
#include "analyses/stratigraphy/uacontdetailUnit.h"
#include "app/formregistry.h"
#include "app/graphpane.h"
#include "graphics/graphmodel.h"
#include "platform/forms.h"
#include "platform/resultgrid.h"
#include "tests/analyses/stratigraphy/uadata.h"

using ::testing::ElementsAre;

namespace {

// Returns the texts on layer 1 in drawing order, which are the taxon labels. The red
// reproducibility counts are texts too, but carry tag 2, so the tag test keeps them out.
std::vector<std::string> graphlabels(const TuacontdetailForm* w) {
    std::vector<std::string> v;
    for (const grobjectP& o : w->pane->grc->grobjects)
        if (o->otyp == otype::Txt && o->tag == 1)
            v.push_back(o->text.toStdString());
    return v;
}

// Joins the cells of each row with a bar, so that a whole grid compares as a list of strings. The
// header is row 0 and is included; cells takes the column before the row.
std::vector<std::string> gridrows(const TresultGrid* g) {
    std::vector<std::string> v;
    for (int r = 0; r < g->rowcount(); ++r) {
        QStringList cells;
        for (int c = 0; c < g->colcount(); ++c)
            cells << g->cells(c, r);
        v.push_back(cells.join('|').toStdString());
    }
    return v;
}

contraT contradiction() {
    contraT k;
    k.cliq1 = 4;
    k.cliq2 = 2;
    k.levelabel1 = "S1 3";
    k.levelabel2 = "S2 1";
    k.ibelowj = 3;
    k.jbelowi = 2;
    return k;
}

} // namespace

TEST(UaContdetailForm, ShowsItsOwnCopyAndIsReused) {
    registerstratigraphyforms();
    ASSERT_NE(findformclass("TuacontdetailForm"), nullptr);
    contraT k = contradiction();
    // The first two numbers of an arc are taxa counted from 1, so 3 means names[2], "Gamma". A
    // negative third number reads as "over" and a positive one as "under", with its size as the
    // reproducibility: -2 gives "over|2".
    std::vector<arcT> arcs = {{1, 3, -2}, {1, 2, 1}};
    std::vector<std::string> names = {"Alpha", "Beta", "Gamma"};
    TuacontdetailForm* w = TuacontdetailForm::open(nullptr, k, arcs, names);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Contradiction details");
    EXPECT_FALSE(w->printButton->isVisible());
    EXPECT_EQ(w->helpButton, nullptr);
    EXPECT_EQ(w->underclique->text(), "4: S1 3");
    EXPECT_EQ(w->overclique->text(), "2: S2 1");
    EXPECT_FALSE(w->codeCheck->isChecked());
    EXPECT_FALSE(w->reproCheck->isChecked());
    EXPECT_EQ(w->tabs->tabText(0), "Graph");
    EXPECT_EQ(w->tabs->tabText(1), "Table");
    const std::vector<std::string> table = {"4: S1 3|2: S2 1|Over/under|Reproducibility", "Alpha|Gamma|over|2",
                                            "Alpha|Beta|under|1"};
    EXPECT_EQ(gridrows(w->contGrid), table);
    EXPECT_THAT(graphlabels(w), ElementsAre("1", "2", "3"));

    // The caller's data change or go: the window keeps what it was given.
    k.levelabel1 = "changed";
    arcs.clear();
    names.clear();
    // Both boxes are ticked only after the caller's lists are empty, so the redraw has to find
    // arcs and names in the window's own copy.
    w->reproCheck->setChecked(true);
    w->codeCheck->setChecked(true);
    EXPECT_THAT(graphlabels(w), ElementsAre("Alpha", "Beta", "Gamma"));
    int red = 0;
    for (const grobjectP& o : w->pane->grc->grobjects)
        red += o->otyp == otype::Txt && o->tag == 2 && o->Color == 0xFFFF0000u;
    // One red count for each of the two arcs.
    EXPECT_EQ(red, 2);
    EXPECT_EQ(gridrows(w->contGrid), table); // the labels box changes the graph only

    // Copy: the grid's text on "Table", the graph's bitmap on "Graph".
    w->tabs->setCurrentIndex(1);
    w->copyButtonClick();
    // Cells are parted by tabs and each row ends with a line break, the last one included.
    EXPECT_EQ(QApplication::clipboard()->text(),
              "4: S1 3\t2: S2 1\tOver/under\tReproducibility\nAlpha\tGamma\tover\t2\n"
              "Alpha\tBeta\tunder\t1\n");
    w->tabs->setCurrentIndex(0);
    w->copyButtonClick();
    EXPECT_EQ(QApplication::clipboard()->image(), w->pane->bitmap);

    // The next click reuses the open window.
    contraT other = contradiction();
    other.cliq1 = 7;
    TuacontdetailForm* again = TuacontdetailForm::open(nullptr, other, {{2, 3, 5}}, {"A", "B", "C"});
    EXPECT_EQ(again, w);
    EXPECT_EQ(w->underclique->text(), "7: S1 3");
    // The labels box is still ticked from before, so names appear instead of numbers. Taxon 1,
    // "A", has no arc in the new data and gets no label.
    EXPECT_THAT(graphlabels(w), ElementsAre("B", "C"));
    EXPECT_EQ(w->contGrid->rowcount(), 2);
    delete w;
}

// A contradiction of a whole run, its arcs made by the engine.
TEST(UaContdetailForm, ContradictionOfARun) {
    Tuarun run;
    run.ua.compute(uarandom(1, 30, 8, 10, 0.02, false, 0.3));
    const TuaState& st = run.ua.st;
    ASSERT_FALSE(st.contralist.empty());
    const contraT& k = st.contralist.front();
    const std::vector<arcT> arcs = run.ua.contraarcs(k, st.numspecies);
    ASSERT_FALSE(arcs.empty());
    std::vector<std::string> names;
    // Taxon t goes to index t - 1, the order in which the window looks names up.
    for (int t = 1; t <= st.numspecies; ++t)
        names.push_back("taxon " + std::to_string(t));
    TuacontdetailForm* w = TuacontdetailForm::open(nullptr, k, arcs, names);
    // One row for each arc, plus the header.
    EXPECT_EQ(w->contGrid->rowcount(), static_cast<int>(arcs.size()) + 1);
    int lines = 0;
    for (const grobjectP& o : w->pane->grc->grobjects)
        lines += o->otyp == otype::Line;
    // Each arc is drawn as two lines that meet halfway, since its halves have different dash
    // styles.
    EXPECT_EQ(lines, 2 * static_cast<int>(arcs.size()));
    delete w;
}
