/*
 * Runs the clustering windows from the outside: a test types data into the sheet, selects it,
 * opens a window through the menu, sets its controls and runs it again with dendroplot or rerun.
 * Results are then read from the drawn graph objects, the tree nodes, the result grid or a saved
 * file, and many are compared with values from R. The shared dialogs object links the steps: an
 * answer is queued before the action that asks for it, and messages pile up until clear is called.
 * A check for a message, or for none, therefore depends on what ran since the last clear.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "analyses/multivariate_tests/clusterUnit.h"
#include "analyses/multivariate_tests/clusteringforms.h"
#include "analyses/multivariate_tests/kmeansUnit.h"
#include "analyses/multivariate_tests/neighjoinUnit.h"
#include "analyses/multivariate_tests/treewindows.h"
#include "app/graphpane.h"
#include "numlib/ui/mixeddistUnit.h"
#include "tests/support/menuopening.h"
#include "graphics/graphmodel.h"
#include "graphics/graphrender.h"
#include "graphics/graphscale.h"
#include "platform/forms.h"
#include "platform/numberformat.h"
#include "platform/paintbox.h"
#include "platform/resultgrid.h"
#include "tests/analyses/multivariate_tests/clustertesting.h"
#include "tests/support/windowfixture.h"
#include "tests/support/replacequestion.h"

namespace {

class ClusteringFormTest : public UnivariateWindowTest {
protected:
    void SetUp() override {
        // The base set-up comes first because form is used right after it. Registration has to
        // precede updatemenus, so that the rebuilt menus can offer the clustering entries that
        // open looks up.
        UnivariateWindowTest::SetUp();
        registerclusteringforms();
        form->updatemenus();
    }
    // The peer data set in columns 4..6, rows 3..14, selected.
    void typepeerdata() {
        // The matrix counts from 1 in both directions, so x[i][j] lands in sheet column 3 + j and
        // row 2 + i; x[1][1] goes to column 4, row 3.
        const TarrayDD x = peerdata();
        for (int j = 1; j <= 3; ++j) {
            QStringList cells;
            // Seventeen significant digits let a double survive the trip through text unchanged.
            // Fewer could shift the distances and break comparisons as tight as 1e-10.
            for (int i = 1; i <= 12; ++i)
                cells << QString::number(x[i][j], 'g', 17);
            typecolumn(3 + j, QString("v%1").arg(j), cells);
        }
        select(4, 3, 6, 14);
    }
    // The result can be null or a window that is not visible when the program refuses the data, so
    // callers check it before use.
    template <class T> T* open(const QString& caption) {
        return openthroughmenu<T>(form, {"Multivariate", "Clustering", caption});
    }
    // Splitting at each newline keeps empty lines as empty strings, so list indexes match file
    // lines counted from 0. A failed open is reported but does not stop the test.
    static QStringList lines(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll()).split('\n');
    }
    // Counts the drawn objects of one kind. With the default null text the wording is ignored;
    // otherwise the text has to match exactly.
    static int texts(const grcontext* grc, otype kind, const QString& text = QString()) {
        int n = 0;
        for (const auto& o : grc->grobjects)
            if (o->otyp == kind && (text.isNull() || o->text == text))
                ++n;
        return n;
    }
    QTemporaryDir dir;
};

TEST_F(ClusteringFormTest, ClassicalDrawsTheTreeWithThePeersCopheneticCorrelationAndSavesIt) {
    typepeerdata();
    auto* w = open<TclusterForm>("Classical");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(dialogs.texts.empty());
    EXPECT_EQ(w->windowTitle(), "Hierarchical clustering");
    // R: cor(cophenetic(hclust(dist(x), "average")), dist(x)) = 0.742840
    EXPECT_EQ(w->cophLabel2->text(), "0.7428");
    const grcontext* grc = w->graphbox->pane->grc;
    ASSERT_NE(grc, nullptr);
    // Twelve rows give twelve leaf names and 12 - 1 = 11 joins. Each join is drawn with three
    // lines, hence 33.
    EXPECT_EQ(texts(grc, otype::Toplabel), 12);
    EXPECT_EQ(texts(grc, otype::Line), 33);
    EXPECT_EQ(grc->ylabeltext, "Distance");
    EXPECT_TRUE(grc->negativey);
    // The leaves stand at x = 1 to 12, and the scale ends one unit past the last. Levels are
    // negative, so the y scale ends at 0, where the leaves are.
    EXPECT_EQ(grc->xscaleend, 13);
    EXPECT_EQ(grc->yscaleend, 0);
    // Paint box at least 9 M + 100 pixels wide.
    EXPECT_GE(w->graphbox->pane->width(), 208);

    const QString path = dir.filePath("tree.nex");
    // The file name has to be queued before the click, because the click is what asks for it.
    dialogs.answervalue(path);
    w->saveButtonClick();
    const QStringList l = lines(path);
    // Stops the test here if the file is too short, since the checks below index up to l[6].
    ASSERT_GE(l.size(), 7);
    EXPECT_EQ(l.mid(0, 4), (QStringList{"#NEXUS", "begin trees;", "", "utree TAVO_cluster="}));
    EXPECT_EQ(l[5], "");
    EXPECT_EQ(l[6], "end;");
    // The tree is on a single line with one opening bracket per join, 11 for 12 leaves.
    EXPECT_EQ(l[4].count('('), 11);
    // Saves once more over the existing file. The list l was read before this, so the checks below
    // still look at the first save.
    expectreplaceasked(dialogs, path, path, [&] { w->saveButtonClick(); });
    // The root has no parent and so gets branch length 0. Without bootstrap nothing stands between
    // the bracket and the colon; with it the support goes there, as in ")100:0;".
    EXPECT_TRUE(l[4].endsWith("):0;"));
    // The pair 4, 11 joined at distance 1.360 (R): both leaves 1.36 below their parent.
    EXPECT_TRUE(l[4].contains("(4:1.36,11:1.36)") || l[4].contains("(11:1.36,4:1.36)")) << l[4].toStdString();
}

TEST_F(ClusteringFormTest, ClassicalRefusalsAndBootstrap) {
    typecolumn(4, "one", numbers({1}));
    select(4, 3, 4, 3);
    TclusterForm* hidden = open<TclusterForm>("Classical");
    // A single row cannot be clustered. Either no window comes back or it stays hidden; both count
    // as a refusal.
    EXPECT_TRUE(!hidden || !hidden->isVisible());
    EXPECT_EQ(dialogs.last(), "At least 2 rows required");

    // Drops the refusal just checked, so that later messages belong to the new window.
    dialogs.clear();
    typepeerdata();
    auto* w = open<TclusterForm>("Classical");
    ASSERT_NE(w, nullptr);
    // 100001 replicates: refused, the run goes on without bootstrap.
    w->bootEdit->setText("100001");
    w->dendroplot();
    EXPECT_EQ(dialogs.last(), "Invalid bootstrap value");
    EXPECT_EQ(w->bootEdit->text(), "0");
    EXPECT_EQ(w->errflag, 0);
    // In this one-way drawing Txt objects are the bootstrap supports, so none may appear once the
    // count has fallen back to 0.
    EXPECT_EQ(texts(w->graphbox->pane->grc, otype::Txt), 0);

    // 100 replicates: supports on every internal node, the root at 100; the window is usable again.
    dialogs.clear();
    w->bootEdit->setText("100");
    w->dendroplot();
    EXPECT_TRUE(dialogs.texts.empty());
    // One support per internal node: 12 leaves give 11. The root holds all rows in each replicate,
    // so its support is the full 100.
    EXPECT_EQ(texts(w->graphbox->pane->grc, otype::Txt), 11);
    EXPECT_EQ(w->root->numrep, 100);
    // A finished run has to clear the busy state, enable the buttons again and hide the progress
    // bar; otherwise the user could not run again or close the window.
    EXPECT_FALSE(w->processing);
    EXPECT_TRUE(w->recomputeButton->isEnabled());
    EXPECT_TRUE(w->closeButton->isEnabled());
    EXPECT_TRUE(w->progressBar->isHidden());
    const QString path = dir.filePath("boot.nex");
    dialogs.answervalue(path);
    w->saveButtonClick();
    EXPECT_TRUE(lines(path)[4].endsWith(")100:0;"));

    // Two-way with bootstrap is refused and keeps the picture; the count is reset.
    const size_t objects = w->graphbox->pane->grc->grobjects.size();
    // The count is still 100 from the run above, which is what makes two-way mode refuse.
    w->twowayCheck->setChecked(true);
    w->dendroplot();
    EXPECT_EQ(dialogs.last(), "Bootstrapping not supported in two-way mode");
    EXPECT_EQ(w->bootEdit->text(), "0");
    EXPECT_EQ(w->graphbox->pane->grc->grobjects.size(), objects);
    // Saving does nothing after a refused run.
    const QString nothing = dir.filePath("none.nex");
    dialogs.answervalue(nothing);
    w->saveButtonClick();
    EXPECT_FALSE(QFile::exists(nothing));
    // "Mixed" in two-way mode: refused and two-way switched off.
    w->corrCombo->setCurrentIndex(22);
    // The previous refusal set the bootstrap count to 0, so that check no longer applies and the
    // run gets as far as the one for mixed data.
    w->dendroplot();
    EXPECT_EQ(dialogs.last(), "Mixed data not supported in two-way mode");
    EXPECT_FALSE(w->twowayCheck->isChecked());
}

TEST_F(ClusteringFormTest, TwoWayShowsTheMatrixWithMissingCellsEmpty) {
    typepeerdata();
    // setcell takes the column first, then the row. Sheet column 5 is the second data column and
    // sheet row 5 the third data row, as the data start at column 4, row 3.
    form->document().setcell(5, 5, "?"); // row 3, column 2
    auto* w = open<TclusterForm>("Classical");
    ASSERT_NE(w, nullptr);
    w->twowayCheck->setChecked(true);
    w->dendroplot();
    EXPECT_EQ(w->errflag, 0);
    EXPECT_TRUE(w->cophLabel2->isHidden());
    const grcontext* grc = w->graphbox->pane->grc;
    EXPECT_EQ(texts(grc, otype::TxtRot), 12);      // row names
    // 3 column names plus 12 x 3 = 36 cells, less the missing one, make 38 texts.
    EXPECT_EQ(texts(grc, otype::Txt), 3 + 36 - 1); // column names and the present values
    EXPECT_EQ(texts(grc, otype::Txt, "2.7"), 0);   // the missing cell
    EXPECT_EQ(texts(grc, otype::Txt, "3.8"), 2);
    EXPECT_FALSE(grc->axes);
    // The height grows with the number of data columns: three of them need at least 24 * 3 + 100 =
    // 172 pixels.
    EXPECT_GE(w->graphbox->pane->height(), 24 * 3 + 100);
}

TEST_F(ClusteringFormTest, WardAndTheConstraintControls) {
    typepeerdata();
    auto* w = open<TclusterForm>("Classical");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->corrCombo->isEnabled());
    // Index 2 is Ward's method, which fixes the distance measure and so disables the choice.
    // Collapsing is tied to the group constraint instead and stays disabled until groupRadio is
    // checked.
    w->algoCombo->setCurrentIndex(2);
    EXPECT_FALSE(w->corrCombo->isEnabled());
    EXPECT_FALSE(w->collapseCheck->isEnabled());
    w->groupRadio->setChecked(true);
    EXPECT_TRUE(w->collapseCheck->isEnabled());
    // A disabled combo box still accepts an index set by code. The run has to put it back to 0, so
    // that the measure shown is the one used.
    w->corrCombo->setCurrentIndex(4);
    w->dendroplot();
    EXPECT_EQ(w->corrCombo->currentIndex(), 0);
    EXPECT_EQ(w->graphbox->pane->grc->ylabeltext, "Distance");
    // Level of the root: -sqrt(within SS of all rows) (R: 78.79333).
    EXPECT_NEAR(w->root->level, -std::sqrt(78.793333333333337), 1e-9);
}

// Two-way Ward on the 30 x 6 count table typed as 6 rows of 30 columns: the column tree is R's tree
// of the table's rows, the row tree R's tree of its columns (R 4.2 hclust(dist(t(b)), "ward.D2")).
// The two-way drawing puts both trees' levels on the matrix's scale, so only the joins are compared.
TEST_F(ClusteringFormTest, TwoWayWardGivesThePeersRowAndColumnTrees) {
    const Twardpeer& table = wardpeers[1];
    // The merges follow R's hclust notation: a negative number is a single item, a positive one
    // the cluster made in that step. Step 1 joins items 1 and 3, step 3 items 2 and 4, and {1, 3}
    // then joins those two clusters into items 1 to 4. Six items need five merges and five
    // heights.
    Twardpeer rows{"rows of the transposed table",
                   {},
                   {{-1, -3}, {-5, -6}, {-2, -4}, {1, 3}, {2, 4}},
                   {16.248076809271922, 16.30950643030009, 18.894443627691185, 21.201415047114189, 24.573020435700073},
                   {},
                   {},
                   0,
                   0};
    rows.rows.assign(6, std::vector<double>(30));
    // Each of the table's 30 rows becomes a sheet column of 6 cells. The same loop fills the
    // transposed matrix, which has to have its full size beforehand because it is written by
    // index.
    for (int j = 0; j < 30; ++j) {
        QStringList cells;
        for (int i = 0; i < 6; ++i) {
            rows.rows[static_cast<size_t>(i)][static_cast<size_t>(j)] =
                table.rows[static_cast<size_t>(j)][static_cast<size_t>(i)];
            cells << QString::number(table.rows[static_cast<size_t>(j)][static_cast<size_t>(i)]);
        }
        typecolumn(4 + j, QString("c%1").arg(j + 1), cells);
    }
    select(4, 3, 33, 8);
    auto* w = open<TclusterForm>("Classical");
    ASSERT_NE(w, nullptr);
    w->algoCombo->setCurrentIndex(2);
    w->twowayCheck->setChecked(true);
    w->dendroplot();
    ASSERT_EQ(w->errflag, 0);
    // root is the tree of the 6 sheet rows, so it is checked against the transposed table; root2
    // is the tree of the 30 sheet columns, which are the rows of the original table.
    expectrward(w->root.get(), matrixofrows(rows.rows), rows, false);
    expectrward(w->root2.get(), matrixofrows(table.rows), table, false);
}

TEST_F(ClusteringFormTest, NexusFileErrorsAreShownAndPointsStayInACommaLocale) {
    typepeerdata();
    auto* w = open<TclusterForm>("Classical");
    ASSERT_NE(w, nullptr);
    // The folder does not exist inside the temporary directory, so creating the file has to fail.
    dialogs.answervalue(dir.filePath("no/such/folder/tree.nex"));
    w->saveButtonClick();
    EXPECT_TRUE(dialogs.last().startsWith("Cannot create file")) << dialogs.last().toStdString();
    // The same file with a decimal comma as with a decimal point.
    const QString point = dir.filePath("point.nex"), comma = dir.filePath("comma.nex");
    dialogs.answervalue(point);
    w->saveButtonClick();
    setdecimalseparator(QLatin1Char(','));
    // Runs the clustering again under the comma setting, so that both the calculation and the save
    // are covered, not just the save.
    w->dendroplot();
    dialogs.answervalue(comma);
    w->saveButtonClick();
    // The separator is set by a free function and does not belong to the window, so it is reset
    // before the test ends. No fatal check stands between the two calls that could skip this.
    setdecimalseparator(QChar());
    EXPECT_EQ(lines(comma), lines(point));
    EXPECT_TRUE(lines(comma)[4].contains("1.36"));
}

TEST_F(ClusteringFormTest, NeighbourJoiningBuildsRootsAndSavesItsTree) {
    typepeerdata();
    // The two blanks in the caption are part of the menu entry's text and have to be kept for the
    // lookup to match.
    auto* w = open<TneighjoinForm>("Neighbour  joining");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Neighbour joining clustering");
    // "Final branch" at index 0 plus one entry per row make 13, so index i roots the tree on row
    // i.
    EXPECT_EQ(w->rootCombo->count(), 13);
    EXPECT_EQ(w->rootCombo->currentText(), "Final branch");
    // R ape::cophenetic.phylo(nj(dist(x))) between rows 2 and 1, 12 and 11.
    TarrayDD t = treedistances(w->root.get(), 12);
    EXPECT_NEAR(t[2][1], 2.6598143329102997, 1e-10);
    EXPECT_NEAR(t[12][11], 3.3293673670826598, 1e-10);
    EXPECT_EQ(texts(w->graphbox->pane->grc, otype::TxtRot), 12);
    EXPECT_EQ(texts(w->graphbox->pane->grc, otype::Line), 33);

    // Rooted on row 3 with bootstrap.
    w->rootCombo->setCurrentIndex(3);
    w->bootEdit->setText("20");
    w->rerun();
    EXPECT_TRUE(dialogs.texts.empty());
    // Rooting on a row makes that row the left child of the root, and a node without a left child
    // of its own is a leaf.
    ASSERT_FALSE(w->root->left->left);
    EXPECT_EQ(w->root->left->index, 3);
    EXPECT_EQ(w->root->numrep, 20.0);
    EXPECT_EQ(texts(w->graphbox->pane->grc, otype::Txt), 11);
    t = treedistances(w->root.get(), 12);
    // Moving the root does not change the path length between two leaves, so the distance is the
    // same as before rooting on row 3.
    EXPECT_NEAR(t[12][11], 3.3293673670826598, 1e-10);

    const QString path = dir.filePath("nj.nex");
    dialogs.answervalue(path);
    w->saveButtonClick();
    const QStringList l = lines(path);
    EXPECT_EQ(l[3], "utree TAVO_cluster=");
    // The left child is written first, so the file starts with leaf 3.
    EXPECT_TRUE(l[4].startsWith("(3:"));
    EXPECT_TRUE(l[4].endsWith("):0;"));
    EXPECT_FALSE(l[4].contains(")100")); // no supports in this file

    // The bootstrap count is still 20 here, which is what a user-supplied matrix (index 24) has to
    // refuse, resetting the count to 0.
    w->corrCombo->setCurrentIndex(24);
    w->rerun();
    EXPECT_EQ(dialogs.last(), "Cannot bootstrap a user-defined distance matrix");
    EXPECT_EQ(w->bootEdit->text(), "0");
}

TEST_F(ClusteringFormTest, KmeansListsTheClusterOfEachRow) {
    typepeerdata();
    // The number of clusters is asked for while the window opens, so the answer has to be queued
    // before open.
    dialogs.answervalue("3");
    auto* w = open<TkmeansForm>("K-means");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(dialogs.requests[0].caption, "K-means clustering");
    EXPECT_EQ(dialogs.requests[0].text, "Number of clusters:");
    EXPECT_EQ(dialogs.requests[0].value, "");
    const TresultGrid* g = w->kmeansGrid;
    // cells takes the column first, then the row. Row 0 is the header, so 12 items give 13 rows.
    ASSERT_EQ(g->rowcount(), 13);
    EXPECT_EQ(g->cells(0, 0), "Item");
    EXPECT_EQ(g->cells(1, 0), "Cluster");
    EXPECT_EQ(g->cells(0, 1), "1");
    // Checks that each cluster number lies in 1 to 3, not which rows share a cluster.
    for (int i = 1; i <= 12; ++i) {
        const int c = g->cells(1, i).toInt();
        EXPECT_GE(c, 1);
        EXPECT_LE(c, 3);
    }
    delete w;
}

TEST_F(ClusteringFormTest, KmeansRefusals) {
    // The first case passes both limits: 3 items exceed 2 clusters, and the values 1, 2, 2 hold
    // two distinct non-zero numbers. The last has enough items, 5 for 4 clusters, but 1, 2, 2, 0,
    // 0 also hold just two. Answers of 1, 101 or nothing end without a message.
    const struct {
        int rows;
        QString answer;
        QString message; // empty: nothing is shown
        bool opens;
    } cases[] = {{3, "2", "", true},
                 {2, "2", "Need more items than clusters", false},
                 {5, "1", "", false},
                 {5, "101", "", false},
                 {5, "", "", false},
                 {5, "x", "'x' is not a valid integer value", false},
                 {5, "4", "Need at least as many distinct non-zero items as clusters", false}};
    for (const auto& c : cases) {
        // A window left from an earlier case could be taken for the result of this one and make a
        // refusal look like a success.
        for (QWidget* f : openforms())
            if (qobject_cast<TkmeansForm*>(f))
                delete f;
        dialogs.clear();
        // Rows 1, 2, 2, 0, 0, ...: three distinct values, one of them zero.
        QStringList cells{"1", "2", "2", "0", "0"};
        typecolumn(4, "x", cells.mid(0, c.rows));
        select(4, 3, 4, 2 + c.rows);
        dialogs.answervalue(c.answer);
        auto* w = open<TkmeansForm>("K-means");
        const bool opened = w && w->isVisible();
        EXPECT_EQ(opened, c.opens) << c.answer.toStdString();
        // A single recorded text counts as no message; a refusal has to arrive as a further one
        // and is read from the end of the list. A null QString equals an empty one, so the cases
        // without a message match.
        EXPECT_EQ(dialogs.texts.size() > 1 ? dialogs.texts.back() : QString(), c.message) << c.answer.toStdString();
    }
}

} // namespace

namespace {

// Every index of both tree windows on small count data: a tree, or a message and no tree.
TEST_F(ClusteringFormTest, EveryIndexGivesATreeOrAMessage) {
    // Nucleotide-like codes 1..4 so that the sequence distances have data; a square block for the
    // user-supplied matrices.
    const char* rows[5][5] = {{"1", "2", "3", "4", "1"},
                              {"1", "2", "3", "3", "2"},
                              {"2", "2", "4", "4", "1"},
                              {"1", "3", "3", "4", "4"},
                              {"4", "2", "1", "4", "1"}};
    // The block is typed column by column, so the inner loop runs over the rows. It fills columns
    // 4 to 8 and rows 3 to 7, five by five.
    for (int j = 0; j < 5; ++j) {
        QStringList cells;
        for (int i = 0; i < 5; ++i)
            cells << rows[i][j];
        typecolumn(4 + j, QString("c%1").arg(j), cells);
    }
    select(4, 3, 8, 7);
    // The empty handler takes the place of the one that deals with the mixed-distance form, so the
    // loop can pass that index without anyone answering it. The previous handler is kept and put
    // back after the loop.
    const TmixeddistHandler previous = setmixeddisthandler([](TmixeddistForm&) {});
    auto* c = open<TclusterForm>("Classical");
    auto* nj = open<TneighjoinForm>("Neighbour  joining");
    ASSERT_TRUE(c && nj);
    for (int index = 0; index < 25; ++index) {
        // Joiners 0 and 1 are tried with each index. Ward's method at index 2 is left out because
        // it sets the index back to 0, so the loop would repeat one case.
        for (int joiner = 0; joiner < 2; ++joiner) {
            // Without this, a message from an earlier index would count as an explanation for a
            // run that gave no tree.
            dialogs.clear();
            c->algoCombo->setCurrentIndex(joiner);
            c->corrCombo->setCurrentIndex(index);
            c->dendroplot();
            EXPECT_TRUE((c->errflag == 0 && c->root) || !dialogs.texts.empty()) << index;
        }
        dialogs.clear();
        nj->corrCombo->setCurrentIndex(index);
        nj->rerun();
        EXPECT_TRUE((nj->errflag == 0 && nj->root) || !dialogs.texts.empty()) << index;
    }
    setmixeddisthandler(previous);
}

} // namespace

namespace {

TEST_F(ClusteringFormTest, CompletedGroupsCollapseToTriangles) {
    typepeerdata();
    // Three groups of four rows. The selection below is widened to column 7 so that the group
    // column is part of it.
    typecolumn(7, "site", {"A", "A", "A", "A", "B", "B", "B", "B", "C", "C", "C", "C"}, "Group");
    select(4, 3, 7, 14);
    auto* w = open<TclusterForm>("Classical");
    ASSERT_NE(w, nullptr);
    w->groupRadio->setChecked(true);
    w->collapseCheck->setChecked(true);
    w->dendroplot();
    const grcontext* grc = w->graphbox->pane->grc;
    // One triangle per group, in the colour of its node, down to the leaf level; the two joins above
    // them as lines.
    EXPECT_EQ(texts(grc, otype::Polygon), 3);
    // Three collapsed groups need two joins above them, at three lines each.
    EXPECT_EQ(texts(grc, otype::Line), 6);
    for (const auto& o : grc->grobjects)
        if (o->otyp == otype::Polygon) {
            // Points 1 and 2 are the base of the triangle. Point 1 lies at the leaf level 0, and
            // four leaves one unit apart span 4 - 1 = 3.
            ASSERT_EQ(o->pointlisty.size(), 3u);
            EXPECT_EQ(o->pointlisty[1], 0);
            EXPECT_EQ(o->pointlistx[2] - o->pointlistx[1], 3); // four leaves side by side
        }
    EXPECT_EQ(texts(grc, otype::Toplabel), 12);
    // Ward's trees are never collapsed.
    w->algoCombo->setCurrentIndex(2);
    w->dendroplot();
    EXPECT_EQ(texts(w->graphbox->pane->grc, otype::Polygon), 0);
}

TEST_F(ClusteringFormTest, LeafNamesStayInsideTheWindowAndItsExports) {
    // 20 rows named "Sample 001" ..., one at the 18-character limit, four count columns.
    Tdocument& d = form->document();
    QStringList counts[4];
    // The formula gives fixed counts from 0 to 13. As 7 * 11 is a multiple of 11, the pattern
    // repeats after 11 rows: row 12 equals row 1, so the tree also contains joins at distance 0.
    for (int i = 1; i <= 20; ++i)
        for (int j = 0; j < 4; ++j)
            counts[j] << QString::number((i * 7 + j * 13) % 11 + j);
    for (int j = 0; j < 4; ++j)
        typecolumn(4 + j, QString("n%1").arg(j + 1), counts[j]);
    for (int i = 1; i <= 20; ++i)
        d.setcell(3, 2 + i, i == 5 ? QString("Eighteen character") : QString("Sample %1").arg(i, 3, 10, QChar('0')));
    select(4, 3, 7, 22);
    auto* w = open<TclusterForm>("Classical");
    ASSERT_NE(w, nullptr);
    grcontext* grc = w->graphbox->pane->grc;
    ASSERT_EQ(texts(grc, otype::Toplabel), 20);
    EXPECT_GT(grc->extratop, 0);
    // Nothing dark in the picture's two top rows: the upward names end below its edge.
    const auto topclear = [](const QImage& image, const std::string& what) {
        ASSERT_FALSE(image.isNull()) << what;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < image.width(); ++x)
                ASSERT_GT(qGray(image.pixel(x, y)), 200) << what << " at " << x << ", " << y;
    };
    // Draws the graph into its bitmap, which is read on the next line.
    drawgraph(grc);
    topclear(*grc->bitmap, "bitmap");
    // The documents as real readers draw them (a reader that is not installed is skipped).
    QString error;
    const QString svg = dir.filePath("tree.svg"), pdf = dir.filePath("tree.pdf");
    ASSERT_TRUE(savegraphsvg(grc, svg, error)) << error.toStdString();
    ASSERT_TRUE(savegraphpdf(grc, pdf, error)) << error.toStdString();
    if (!QStandardPaths::findExecutable("rsvg-convert").isEmpty()) {
        // The white background matters because qGray ignores transparency: a transparent pixel
        // with zero colour values would count as black.
        ASSERT_EQ(QProcess::execute("rsvg-convert", {"-b", "white", "-o", svg + ".png", svg}), 0);
        topclear(QImage(svg + ".png"), "SVG");
    }
    if (!QStandardPaths::findExecutable("pdftoppm").isEmpty()) {
        // With -singlefile the tool adds .png to the given output name without a page number, so
        // the image is found at pdf + ".png". At 72 dpi one pixel is one PDF point.
        ASSERT_EQ(QProcess::execute("pdftoppm", {"-r", "72", "-png", "-singlefile", pdf, pdf}), 0);
        topclear(QImage(pdf + ".png"), "PDF");
    }
}

} // namespace
