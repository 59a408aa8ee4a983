// The windows "Discriminant analysis", "Two-block Partial Least Squares", "CABFAC factor analysis"
// and "Reconstruction from CABFAC" opened through the menus on data typed into the grid; numbers
// against R 4.2 (MASS::lda, svd(cov(X1, X2))) where the compute tests do not already hold them.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

#include "analyses/ordination/PLSunit.h"
#include "analyses/ordination/cabfacUnit.h"
#include "analyses/ordination/cabreconUnit.h"
#include "analyses/ordination/discrimUnit.h"
#include "analyses/ordination/ordinationforms.h"
#include "app/graphpane.h"
#include "graphics/graphmodel.h"
#include "numlib/random.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"
#include "tests/analyses/ordination/factordata.h"
#include "tests/support/pcadata.h"
#include "tests/support/windowfixture.h"
#include "tests/support/replacequestion.h"

namespace {

// Each list holds the captions to follow from the menu bar down to the window. The reconstruction
// sits under Calibration although its input comes from the factor analysis window, so its path
// differs in the second step as well.
const QStringList ldapath = {"Multivariate", "Ordination", "Discriminant analysis (LDA)"};
const QStringList plspath = {"Multivariate", "Ordination", "Partial Least Squares (PLS)"};
const QStringList cabfacpath = {"Multivariate", "Ordination", "Factor analysis (CABFAC)"};
const QStringList reconpath = {"Multivariate", "Calibration", "Reconstruction from CABFAC"};

// Fixture for tests that drive the windows as a user would: typematrix fills and selects the grid,
// answers for the dialogs are queued, openwindow follows a menu path, and the checks read the
// widgets, result grids and graph objects. Answers must be queued before the window is opened,
// because the questions are asked while it opens.
class FactorFormsTest : public UnivariateWindowTest {
protected:
    // The base class must run first, since form is used here. The forms are registered before
    // updatemenus so that their menu entries exist when a test follows a path, and the fixed seed
    // makes the random draws of permutations and cross-validation repeatable.
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        installnumlibmessages();
        registerordinationforms();
        form->updatemenus();
        setseed(-2);
    }
    // A matrix into columns 4.. (names v1, v2, …) and, when groups are given, a group column after
    // them; everything selected.
    void typematrix(const TarrayDD& x, int rows, int cols, const QStringList& groups = {},
                    const QStringList& names = {}) {
        // Several tests type matrices of different sizes one after another, so each starts from a
        // newly initialized grid.
        form->document().initializeGrid();
        for (int j = 1; j <= cols; ++j) {
            QStringList cells;
            // Seventeen significant digits are enough to bring every double back unchanged from
            // text, so the windows compute on the same numbers as the references.
            for (int i = 1; i <= rows; ++i)
                cells << QString::number(x[i][j], 'g', 17);
            // Matrix column 1 lands in grid column 4. Tests that call setcell or select afterwards
            // rely on this offset: matrix column j is grid column j + 3.
            typecolumn(3 + j, names.isEmpty() ? QStringLiteral("v%1").arg(j) : names[j - 1], cells);
        }
        if (!groups.isEmpty())
            typecolumn(4 + cols, "Group", groups, "Group");
        // The order is left, top, right, bottom, and matrix row i is grid row i + 2. A 150 x 4
        // matrix with groups gives select(4, 3, 8, 152), the fourth column of data being 7 and the
        // group column 8.
        select(4, 3, 3 + cols + (groups.isEmpty() ? 0 : 1), 2 + rows);
    }
    // A whole row of a result grid as text, so that one comparison covers its cells and its number
    // of columns. Row 0 is the heading in most of these tables; cells takes the column before the
    // row.
    static QStringList row(TresultGrid* g, int r) {
        QStringList s;
        for (int c = 0; c < g->colcount(); ++c)
            s << g->cells(c, r);
        return s;
    }
    // Counts the graph objects of one kind by adding up the comparisons as 0 or 1. The tests use
    // it to see what a plot has drawn without looking at pixels.
    static int count(grcontext* grc, otype kind) {
        int n = 0;
        for (const auto& o : grc->grobjects)
            n += o->otyp == kind;
        return n;
    }
    static QStringList items(QComboBox* c) {
        QStringList s;
        for (int i = 0; i < c->count(); ++i)
            s << c->itemText(i);
        return s;
    }
    // With TAVO_RENDER_DIR set, a picture of every tab of the window into that folder.
    static void keeptabs(QWidget* w, const QString& prefix) {
        const QString keep = qEnvironmentVariable("TAVO_RENDER_DIR");
        if (keep.isEmpty())
            return;
        auto* tabs = w->findChild<QTabWidget*>();
        for (int i = 0; i < tabs->count(); ++i) {
            // The events must be processed between the switch and the picture, so that the newly
            // shown tab is laid out before it is grabbed.
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            w->grab().save(QStringLiteral("%1/%2-%3.png").arg(keep, prefix).arg(i));
        }
        // PlsTablesPlotsAndCopy copies the summary table after calling this, so the walk must not
        // leave another tab current.
        tabs->setCurrentIndex(0);
    }
    // Selects a tab by its caption, so that tests do not depend on the order of the tabs. A
    // caption that matches nothing leaves the current tab as it is.
    static void showtab(QWidget* w, const QString& caption) {
        auto* tabs = w->findChild<QTabWidget*>();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == caption)
                tabs->setCurrentIndex(i);
    }
};

// ---- Discriminant analysis ----

TEST_F(FactorFormsTest, DiscriminantIrisTablesAndConfusionMatrix) {
    // The matrix counts from 1 and irisdata from 0, hence the shifted indices. The fifth value of
    // each iris row is the species code 1 to 3, which picks the name at code - 1.
    TarrayDD x = makematrix(150, 4);
    QStringList species;
    const char* names[] = {"setosa", "versicolor", "virginica"};
    for (int i = 1; i <= 150; ++i) {
        for (int j = 1; j <= 4; ++j)
            x[i][j] = irisdata[i - 1][j - 1];
        species << names[static_cast<int>(irisdata[i - 1][4]) - 1];
    }
    typematrix(x, 150, 4, species);
    auto* w = openwindow<TdiscrimForm>(ldapath);
    ASSERT_NE(w, nullptr);
    // On failure the last dialog text is printed, which usually names the reason why the window
    // stayed hidden.
    ASSERT_TRUE(w->isVisible()) << dialogs.last().toStdString();
    EXPECT_TRUE(dialogs.texts.empty());
    // lda(): eigenvalues of W⁻¹B and svd² shares.
    EXPECT_EQ(w->eLabels[1]->text(), "32.192");
    EXPECT_EQ(w->eLabels[2]->text(), "0.28539");
    EXPECT_EQ(w->pLabels[1]->text(), "99.12");
    EXPECT_EQ(w->pLabels[2]->text(), "0.8787");
    // Three groups of four variables give min(3 - 1, 4) = 2 axes, so the labels of the third axis
    // stay hidden. isVisibleTo asks about the widget's own state relative to the window, so a
    // widget on a tab that is not current still counts as shown.
    EXPECT_FALSE(w->eLabels[3]->isVisibleTo(w));
    EXPECT_EQ(items(w->pc1Combo), QStringList({"Axis 1", "Axis 2"}));
    EXPECT_EQ(w->pc2Combo->currentIndex(), 1);
    EXPECT_TRUE(w->biplotCheck->isVisibleTo(w));
    // The number of bins belongs to the histogram drawn for a single axis; with two axes there is
    // a scatter plot and a biplot instead.
    EXPECT_FALSE(w->binsSpin->isVisibleTo(w));

    EXPECT_EQ(row(w->TMSFMXGrid1, 0), QStringList({"", "Axis 1", "Axis 2"}));
    EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 151);
    // One heading row and one row for each of the four variables.
    EXPECT_EQ(w->TMSFMXGrid2->rowcount(), 5);
    EXPECT_EQ(w->TMSFMXGrid2->cells(0, 1), "v1");
    EXPECT_EQ(row(w->TMSFMXGrid3, 0), QStringList({"Point", "Given group", "Classification", "Jackknifed"}));
    // Row 71 is one of the three rows that the compute test finds misclassified both with and
    // without the jackknife.
    EXPECT_EQ(row(w->TMSFMXGrid3, 71), QStringList({"71", "versicolor", "virginica", "virginica"}));
    // table(g, predict(fit)$class): 147 of 150.
    EXPECT_EQ(row(w->TMSFMXGrid4, 0), QStringList({"", "setosa", "versicolor", "virginica", "Total"}));
    // Rows are the given groups and columns the assigned ones. Rows 71 and 84 are the two
    // versicolor counted as virginica, and row 134 is the one virginica counted as versicolor, so
    // the column totals become 48 + 1 = 49 and 2 + 49 = 51.
    EXPECT_EQ(row(w->TMSFMXGrid4, 2), QStringList({"versicolor", "0", "48", "2", "50"}));
    EXPECT_EQ(row(w->TMSFMXGrid4, 4), QStringList({"Total", "50", "49", "51", "150"}));
    // The diagonal holds 50 + 48 + 49 = 147 rows, and 147 / 150 is 98 percent.
    EXPECT_EQ(w->percLabel->text(), "98");
    w->jackCheck->setChecked(true);
    EXPECT_EQ(row(w->TMSFMXGrid4, 3), QStringList({"virginica", "0", "1", "49", "50"}));

    // WcovC and Copy of the loadings.
    w->matWCRadio->setChecked(true);
    // The cell is remembered under one choice of matrix and must change under the other, which
    // shows that the radio buttons refill the table at once.
    const QString wcovc = w->TMSFMXGrid2->cells(1, 1);
    w->matCRadio->setChecked(true);
    EXPECT_NE(w->TMSFMXGrid2->cells(1, 1), wcovc);
    // What is copied follows the current tab, so the loadings must be shown before the button is
    // used.
    showtab(w, "Loadings");
    w->copyButtonClick();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("\tAxis 1\tAxis 2\nv1\t"));
    // Biplot: one line and one name per variable.
    w->biplotCheck->setChecked(true);
    EXPECT_EQ(count(w->PaintBox1->grc, otype::Line), 4);
    keeptabs(w, "lda");
}

// Iris in kilometres instead of centimetres (x 1e-5) shows the eigenvalues of the unscaled data;
// groups whose rows all equal their group's mean have no axes, and no numbers are shown for them.
TEST_F(FactorFormsTest, DiscriminantAtAnyScaleAndWithoutAxes) {
    // A factor c on the data multiplies both W and B by c², which cancels in the eigenvalues. With
    // c = 1e-5 the covariances shrink by 1e-10, so a fixed threshold for singularity in the
    // analysis would wrongly reject these data.
    TarrayDD x = makematrix(150, 4);
    QStringList species;
    for (int i = 1; i <= 150; ++i) {
        for (int j = 1; j <= 4; ++j)
            x[i][j] = irisdata[i - 1][j - 1] * 1e-5;
        species << QString::number(irisdata[i - 1][4]);
    }
    typematrix(x, 150, 4, species);
    auto* w = openwindow<TdiscrimForm>(ldapath);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
    EXPECT_EQ(w->eLabels[1]->text(), "32.192");
    EXPECT_EQ(w->eLabels[2]->text(), "0.28539");
    EXPECT_EQ(w->TMSFMXGrid2->rowcount(), 5);

    // Integer division makes three blocks of four equal rows: rows 1 to 4 hold (1, 0), rows 5 to 8
    // hold (2, 2.5) and rows 9 to 12 hold (3, 5). The groups differ but nothing varies within
    // them, so W is zero.
    TarrayDD same = makematrix(12, 2);
    QStringList groups;
    for (int i = 1; i <= 12; ++i) {
        same[i][1] = (i - 1) / 4 + 1;
        same[i][2] = 2.5 * ((i - 1) / 4);
        groups << QString::number((i - 1) / 4 + 1);
    }
    typematrix(same, 12, 2, groups);
    dialogs.texts.clear();
    w = openwindow<TdiscrimForm>(ldapath);
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(dialogs.texts.empty());
    EXPECT_EQ(dialogs.texts.front(), "Degenerate input matrix for eigenanalysis - aborting");
    // The iris numbers were shown before this run, so the empty labels and grids also show that no
    // earlier results remain beside the message.
    EXPECT_EQ(w->eLabels[1]->text(), "");
    EXPECT_EQ(w->pLabels[1]->text(), "");
    EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 0);
    EXPECT_EQ(w->TMSFMXGrid2->rowcount(), 0);
    EXPECT_EQ(w->TMSFMXGrid3->rowcount(), 0);
}

TEST_F(FactorFormsTest, DiscriminantSelectionChecks) {
    // Each refused case breaks one limit at its edge: 4 rows are not more than 4 variables, 3 rows
    // are below the minimum of 4, and 6 groups in 6 rows leave no row to spare. The first case is
    // the smallest that passes, with 4 rows, 3 variables and 2 groups.
    const struct {
        int rows, cols, groups;
        QString message; // empty: accepted
    } cases[] = {
        {4, 3, 2, ""},
        {4, 4, 2, "Need more cases than variables"},
        {3, 2, 2, "Must have at least 4 rows and 2 columns"},
        {6, 1, 2, "Must have at least 4 rows and 2 columns"},
        {6, 2, 1, "Must have at least two groups"},
        {6, 2, 6, "Need more cases than groups"},
    };
    for (const auto& c : cases) {
        TarrayDD x = makematrix(c.rows, c.cols);
        QStringList groups;
        for (int i = 1; i <= c.rows; ++i) {
            // The sine term keeps the columns from being multiples of one another, so that a
            // refusal comes from the counts and not from the values.
            for (int j = 1; j <= c.cols; ++j)
                x[i][j] = std::sin(1.3 * i * j + j) + 0.1 * i;
            // Groups are dealt out in turn: with 2 groups the rows read g0, g1, g0, g1, with 1
            // group every row is g0, and with 6 groups each of the 6 rows has its own.
            groups << QStringLiteral("g%1").arg((i - 1) % c.groups);
        }
        typematrix(x, c.rows, c.cols, groups);
        dialogs.clear();
        // An open window would be used again and could still be visible from an accepted case.
        // Deleting it makes the visibility and arr below the outcome of this case alone.
        for (QWidget* f : openforms())
            if (qobject_cast<TdiscrimForm*>(f))
                delete f;
        auto* w = openwindow<TdiscrimForm>(ldapath);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->isVisible(), c.message.isEmpty()) << c.rows << "x" << c.cols;
        if (c.message.isEmpty()) {
            // Four rows of three variables pass the checks (the two degrees of freedom of the pooled
            // covariances leave it singular, which the classification reports).
            EXPECT_NE(w->arr, nullptr);
            EXPECT_EQ(w->TMSFMXGrid1->rowcount(), c.rows + 1);
        } else {
            // Comparing the whole list also shows that the checks stop at the first refusal
            // instead of reporting several.
            EXPECT_EQ(dialogs.texts, std::vector<QString>({c.message}));
            EXPECT_EQ(w->arr, nullptr);
        }
    }
}

// Two groups give min(2 - 1, 3) = 1 axis whatever the number of variables, so there is nothing to
// plot it against. The window then offers one axis and a histogram of its scores.
TEST_F(FactorFormsTest, DiscriminantTwoGroupsDrawHistograms) {
    TarrayDD x;
    TarrayI g;
    ldasinedata(x, g);
    // Groups 2 and 3 of the shared data are merged into "b", which leaves two groups without
    // needing another data set.
    QStringList groups;
    for (int i = 1; i <= 24; ++i)
        groups << (g[i] == 1 ? "a" : "b");
    typematrix(x, 24, 3, groups);
    auto* w = openwindow<TdiscrimForm>(ldapath);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_FALSE(w->pc2Combo->isVisibleTo(w));
    EXPECT_FALSE(w->biplotCheck->isVisibleTo(w));
    EXPECT_TRUE(w->binsSpin->isVisibleTo(w));
    EXPECT_GE(w->binsSpin->value(), 10);
    EXPECT_EQ(items(w->pc1Combo), QStringList({"Axis 1"}));
    grcontext* grc = w->PaintBox1->grc.get();
    EXPECT_EQ(grc->xlabeltext, "Discriminant");
    EXPECT_EQ(grc->ylabeltext, "Frequency");
    EXPECT_TRUE(grc->frame);
    const int bars = count(grc, otype::Rec);
    EXPECT_GT(bars, 0);
    // Each of the two groups draws at most one bar per bin, so the bound is twice the number of
    // bins. With 3 bins set below it is 2 * 3 = 6.
    EXPECT_LE(bars, 2 * w->binsSpin->value());
    keeptabs(w, "lda2");
    w->binsSpin->setValue(3);
    EXPECT_LE(count(w->PaintBox1->grc.get(), otype::Rec), 6);
}

TEST_F(FactorFormsTest, DiscriminantAxesAndUngroupedRows) {
    // Six groups of three variables: three axes; seven groups of five: the combos stop at four.
    for (const auto& [groupsn, cols, axes] : {std::tuple{6, 3, 3}, std::tuple{7, 5, 4}}) {
        // Five rows per group, 30 and 35 in all. The last row belongs to the last group, g5 or g6,
        // so taking its group away still leaves that group four rows and the number of groups
        // unchanged.
        const int rows = 5 * groupsn;
        TarrayDD x = makematrix(rows, cols);
        QStringList groups;
        for (int i = 1; i <= rows; ++i) {
            const int k = (i - 1) % groupsn;
            // The group number k shifts the odd columns by 0.5k and the second column by 0.2k²,
            // for k = 3 by 1.5 and 1.8. The two shifts are not proportional, so the group means do
            // not lie on one line.
            for (int j = 1; j <= cols; ++j)
                x[i][j] = std::sin(0.9 * i * j + j * j) + 0.5 * k * (j % 2) + 0.2 * k * k * (j == 2);
            groups << QStringLiteral("g%1").arg(k);
        }
        // The last row has no group.
        groups.last() = "?";
        typematrix(x, rows, cols, groups);
        auto* w = openwindow<TdiscrimForm>(ldapath);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible()) << dialogs.last().toStdString();
        // The analysis yields min(5, 3) = 3 axes in the first case and min(6, 5) = 5 in the
        // second. The score table has a column for each of them, while the combos and the labels
        // stop at four.
        const int r = std::min(groupsn - 1, cols);
        EXPECT_EQ(w->pc1Combo->count(), axes);
        EXPECT_EQ(w->TMSFMXGrid1->colcount(), r + 1);
        EXPECT_EQ(w->eLabels[3]->isVisibleTo(w), r >= 3);
        EXPECT_EQ(w->eLabels[4]->isVisibleTo(w), r >= 4);
        // The ungrouped row is scored and classified but has no jackknifed class and counts nowhere.
        EXPECT_NE(w->TMSFMXGrid1->cells(1, rows), "");
        EXPECT_EQ(w->TMSFMXGrid3->cells(1, rows), "?");
        EXPECT_NE(w->TMSFMXGrid3->cells(2, rows), "");
        EXPECT_EQ(w->TMSFMXGrid3->cells(3, rows), "");
        // The bottom right cell is the grand total; with one row ungrouped it is 29 of 30 or 34 of
        // 35.
        EXPECT_EQ(w->TMSFMXGrid4->cells(groupsn + 1, groupsn + 1), QString::number(rows - 1));
        // In the second case only four of the five shares are added, so the sum may stay below
        // 100; the small margin allows for rounding.
        double sum = 0;
        for (int k = 1; k <= std::min(r, 4); ++k)
            sum += w->res.percent[k];
        EXPECT_LE(sum, 100 + 1e-9);
    }
}

TEST_F(FactorFormsTest, DiscriminantFailedClassificationEmptiesItsTabs) {
    TarrayDD x;
    TarrayI g;
    ldasinedata(x, g);
    QStringList groups;
    for (int i = 1; i <= 24; ++i)
        groups << QString::number(g[i]);
    typematrix(x, 24, 3, groups);
    auto* w = openwindow<TdiscrimForm>(ldapath);
    ASSERT_NE(w, nullptr);
    // A heading, three groups and the totals make five rows. They are there before the failure, so
    // the later count of 0 shows that they were removed.
    EXPECT_EQ(w->TMSFMXGrid4->rowcount(), 5);
    // The same window on data with a variable constant within every group.
    for (int i = 1; i <= 24; ++i)
        x[i][3] = g[i];
    // The third variable now equals the group number. It has no variance within any group, which
    // makes W singular.
    typematrix(x, 24, 3, groups);
    dialogs.clear();
    // The menu must bring back the same window, as the point is that old tables disappear from it.
    ASSERT_EQ(openwindow<TdiscrimForm>(ldapath), w);
    ASSERT_FALSE(dialogs.texts.empty());
    EXPECT_EQ(dialogs.last(), "Classification failed, singular within-groups covar matrix");
    EXPECT_EQ(w->TMSFMXGrid3->rowcount(), 0);
    EXPECT_EQ(w->TMSFMXGrid4->rowcount(), 0);
    EXPECT_EQ(w->percLabel->text(), "");
    EXPECT_FALSE(w->jackCheck->isEnabled());
    // A program can tick a disabled box, and its signal still fires. The handler must then cope
    // with there being no classification to count.
    w->jackCheck->setChecked(true);
    EXPECT_EQ(w->TMSFMXGrid4->rowcount(), 0);
    // Scores and loadings are still shown.
    EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 25);

    // The third variable varies in one row only: leaving that row out makes the covariances
    // singular, so the jackknife fails while the classification stands.
    for (int i = 1; i <= 24; ++i)
        x[i][3] = i == 7 ? 1.0 : 0.0;
    // Only row 7 holds a 1. With it in, its group has some variance in this variable; once it is
    // left out the column is zero throughout, so just that step of the jackknife cannot invert the
    // matrix.
    typematrix(x, 24, 3, groups);
    dialogs.clear();
    ASSERT_EQ(openwindow<TdiscrimForm>(ldapath), w);
    EXPECT_EQ(dialogs.last(), "Cross-validation failed, singular within-groups covar matrix");
    // The table keeps its 24 rows and heading because the plain classification exists; only the
    // jackknifed column is blank.
    EXPECT_EQ(w->TMSFMXGrid3->rowcount(), 25);
    EXPECT_NE(w->TMSFMXGrid3->cells(2, 1), "");
    EXPECT_EQ(w->TMSFMXGrid3->cells(3, 1), "");
    EXPECT_EQ(w->TMSFMXGrid4->rowcount(), 0);
    EXPECT_FALSE(w->jackCheck->isEnabled());
}

// ---- Partial least squares ----

TEST_F(FactorFormsTest, PlsTablesPlotsAndCopy) {
    typematrix(plssinedata(), 12, 5);
    // The answer puts v1 to v3 in the first block and leaves v4 and v5 for the second. The number
    // of axes is that of the smaller block, here 2.
    dialogs.answervalue("3");
    auto* w = openwindow<TplsForm>(plspath);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    ASSERT_FALSE(dialogs.requests.empty());
    EXPECT_EQ(dialogs.requests[0].caption, "Partial Least Squares");
    EXPECT_EQ(dialogs.requests[0].text, "Variables in first block:");
    EXPECT_EQ(dialogs.requests[0].value, "");
    // svd(cov(X1, X2))$d; 100 d² / sum(d²); the permutation column with the default 99.
    EXPECT_EQ(row(w->summaryGrid, 0), QStringList({"Axis", "Sing.val.", "% covar", "Perm.p"}));
    EXPECT_EQ(w->summaryGrid->rowcount(), 3);
    EXPECT_EQ(w->summaryGrid->cells(1, 1), "0.77112");
    EXPECT_EQ(w->summaryGrid->cells(2, 1), "96.661");
    EXPECT_EQ(w->sqcovarLabel->text(), "44.904");
    // The scores table holds the axes of both blocks side by side, 2 * 2 columns after the row
    // names.
    EXPECT_EQ(row(w->TMSFMXGrid1, 0), QStringList({"", "B1:Axis 1", "B1:Axis 2", "B2:Axis 1", "B2:Axis 2"}));
    // The loadings of both blocks share one table, a heading and five variables, so v4, the first
    // variable of the second block, stands in row 4.
    EXPECT_EQ(w->TMSFMXGrid2->rowcount(), 6);
    EXPECT_EQ(w->TMSFMXGrid2->cells(0, 4), "v4");
    EXPECT_EQ(items(w->xaxisCombo), QStringList({"Axis 1", "Axis 2"}));
    EXPECT_EQ(items(w->axisCombo), QStringList({"1", "2"}));
    EXPECT_EQ(w->xblockCombo->currentText(), "Block 1");
    EXPECT_EQ(w->yblockCombo->currentText(), "Block 2");
    // The loadings plot draws one bar per variable of the chosen block: three for the first, two
    // for the second.
    EXPECT_EQ(count(w->PaintBox2->grc.get(), otype::Rec), 3);
    w->block2Radio->setChecked(true);
    EXPECT_EQ(count(w->PaintBox2->grc.get(), otype::Rec), 2);
    keeptabs(w, "pls");
    EXPECT_EQ(*w->PaintBox2->grc->xlabelstringlist, QStringList({"v4", "v5"}));
    w->copyButtonClick();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("Axis\tSing.val.\t% covar\tPerm.p\n1\t0.77112\t"));

    // No permutations: three columns. Correlation: the mean squared cross-correlation.
    w->permutEdit->setText("0");
    // Index 1 chooses the correlation matrix; the first run used the covariance.
    w->matrixCombo->setCurrentIndex(1);
    w->recomputeButton->click();
    EXPECT_EQ(w->summaryGrid->colcount(), 3);
    EXPECT_EQ(w->summaryGrid->cells(1, 1), "1.5549");
    EXPECT_EQ(w->sqcovarLabel->text(), "42.645");

    // A count that is not a whole number computes nothing; the results stay.
    dialogs.clear();
    // The text is refused before anything is computed, so the table must still hold the
    // correlation run's value and not an empty or half filled one.
    w->permutEdit->setText("9.5");
    w->recomputeButton->click();
    EXPECT_EQ(dialogs.texts, std::vector<QString>({"'9.5' is not a valid integer value"}));
    EXPECT_EQ(w->summaryGrid->cells(1, 1), "1.5549");
}

TEST_F(FactorFormsTest, PlsAnswersAndBlockSizes) {
    TarrayDD x = makematrix(20, 16);
    for (int i = 1; i <= 20; ++i)
        for (int j = 1; j <= 16; ++j)
            x[i][j] = std::sin(0.37 * i * j + 0.11 * j * j);
    // The axes follow from the smaller block: 8 columns split after 5 leave 3, so 3 axes, and 16
    // split after 8 give 8. An answer of 7 out of 8 leaves one variable in the second block, below
    // the minimum of two.
    const struct {
        int cols;
        QString answer;
        bool shown;
        QString message;
        int axes;
    } cases[] = {
        {8, "5", true, "", 3},
        {16, "8", true, "", 8},
        {8, "x", false, "'x' is not a valid integer value", 0},
        {8, "7", false, "At least 4 rows and 2+2 columns required", 0},
        {8, "", false, "", 0},
    };
    for (const auto& c : cases) {
        // A window left from an accepted case would keep its data, and the checks for a hidden
        // window and an empty arrorg would then fail.
        for (QWidget* f : openforms())
            if (qobject_cast<TplsForm*>(f))
                delete f;
        typematrix(x, 20, c.cols);
        dialogs.clear();
        dialogs.answervalue(c.answer);
        auto* w = openwindow<TplsForm>(plspath);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->isVisible(), c.shown) << c.answer.toStdString();
        if (!c.message.isEmpty())
            EXPECT_EQ(dialogs.last(), c.message);
        if (!c.shown) {
            EXPECT_EQ(w->arrorg, nullptr);
            continue;
        }
        EXPECT_EQ(w->summaryGrid->rowcount(), c.axes + 1);
        // Both blocks contribute a column per axis, so 8 axes make 2 * 8 + 1 = 17 columns. The
        // tables list all axes, while the combos offer six at most.
        EXPECT_EQ(w->TMSFMXGrid1->colcount(), 2 * c.axes + 1);
        EXPECT_EQ(w->TMSFMXGrid2->colcount(), c.axes + 1);
        EXPECT_EQ(w->xaxisCombo->count(), std::min(c.axes, 6));
        EXPECT_EQ(w->axisCombo->count(), std::min(c.axes, 6));
    }
    // A missing cell is refused.
    typematrix(x, 20, 8);
    // Grid cell (5, 5) is variable 2 in row 3 of the matrix.
    form->document().setcell(5, 5, "?");
    dialogs.clear();
    dialogs.answervalue("4");
    auto* w = openwindow<TplsForm>(plspath);
    EXPECT_EQ(dialogs.last(), "Missing values not supported");
    EXPECT_EQ(w->arrorg, nullptr);
}

// A constant column has zero covariances, which the first run accepts. The correlation divides by
// its standard deviation of zero and has to be refused, which gives a failure in a window that
// already shows results.
TEST_F(FactorFormsTest, PlsFailedRecomputeKeepsResults) {
    TarrayDD x = plssinedata();
    for (int i = 1; i <= 12; ++i)
        x[i][5] = 2;
    typematrix(x, 12, 5);
    dialogs.answervalue("3");
    auto* w = openwindow<TplsForm>(plspath);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    const QString before = w->summaryGrid->cells(1, 1);
    const QString scores = w->TMSFMXGrid1->cells(1, 1);
    w->matrixCombo->setCurrentIndex(1);
    w->recomputeButton->click();
    EXPECT_EQ(dialogs.last(), "Zero variance in column");
    EXPECT_EQ(w->summaryGrid->cells(1, 1), before);
    // The plots still redraw from the results shown.
    w->labelsCheck->setChecked(true);
    EXPECT_EQ(w->TMSFMXGrid1->cells(1, 1), scores);
    // The flag must survive the failed run, since the results shown are still valid and the plots
    // go on using them.
    EXPECT_TRUE(w->computed);
}

// ---- CABFAC and the reconstruction ----

class CabfacFormsTest : public FactorFormsTest {
protected:
    // The 25 samples with the environmental variable in the first column.
    void typecabfac(int rows = 25) {
        // The source data hold 25 samples, so rows may be at most 25. The temperature goes to grid
        // column 4 and the six species to columns 5 to 10, which the tests rely on when they
        // select the species alone.
        TarrayDD x;
        TarrayD env;
        cabfacsinedata(x, env);
        TarrayDD all = makematrix(rows, 7);
        QStringList names = {"Temp"};
        for (int j = 1; j <= 6; ++j)
            names << QStringLiteral("sp%1").arg(j);
        for (int i = 1; i <= rows; ++i) {
            all[i][1] = env[i];
            for (int j = 1; j <= 6; ++j)
                all[i][j + 1] = x[i][j];
        }
        typematrix(all, rows, 7, {}, names);
    }
    // Queues the answer about the first column and then opens the window. With yes that column
    // becomes the environmental variable, with no it counts as one more species.
    TcabfacForm* opencabfac(bool env) {
        if (env)
            dialogs.answeryes();
        else
            dialogs.answerno();
        return openwindow<TcabfacForm>(cabfacpath);
    }
};

TEST_F(CabfacFormsTest, FactorsTransferFunctionAndReconstruction) {
    typecabfac();
    TcabfacForm* w = opencabfac(true);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible()) << dialogs.last().toStdString();
    ASSERT_FALSE(dialogs.requests.empty());
    EXPECT_EQ(dialogs.requests[0].kind, TdialogKind::YesNoCancel);
    EXPECT_EQ(dialogs.requests[0].text, "Does first column contain environmental data?");
    // Seven columns are selected and one of them is the temperature, which leaves six species.
    EXPECT_EQ(w->N, 6);
    EXPECT_EQ(w->factorsSpin->value(), 4);
    EXPECT_EQ(w->factorsSpin->maximum(), 6);
    EXPECT_TRUE(w->saveButton->isEnabled());
    // The eigenvalues of the transcription; "% variance" is 100 λ / M.
    EXPECT_EQ(row(w->summaryGrid, 0), QStringList({"PC", "Eigenvalue", "% variance"}));
    // With M = 25 samples the share is 100 * 21.143 / 25 = 84.57.
    EXPECT_EQ(row(w->summaryGrid, 1), QStringList({"1", "21.143", "84.57"}));
    EXPECT_EQ(w->summaryGrid->rowcount(), 7);
    EXPECT_EQ(items(w->compoCombo), QStringList({"Fac 1", "Fac 2", "Fac 3", "Fac 4"}));
    EXPECT_EQ(w->pc2Combo->currentIndex(), 1);
    EXPECT_EQ(row(w->scoresGrid, 0), QStringList({"", "Factor 1", "Factor 2", "Factor 3", "Factor 4"}));
    EXPECT_EQ(w->scoresGrid->cells(0, 1), "sp1");
    EXPECT_EQ(*w->PaintBox2->grc->xlabelstringlist, QStringList({"sp1", "sp2", "sp3", "sp4", "sp5", "sp6"}));
    EXPECT_EQ(w->factorsGrid->rowcount(), 26);
    EXPECT_EQ(row(w->reconGrid, 0), QStringList({"", "Temp", "Reconstructed", "Residual"}));
    // The residual is the reconstructed value minus the observed one, so it is positive where the
    // reconstruction is too high.
    const double y = w->Yhatct[2];
    EXPECT_EQ(w->reconGrid->cells(2, 2), formatg(y, 5, 2));
    EXPECT_EQ(w->reconGrid->cells(3, 2), formatg(y - w->env[2], 5, 2));
    EXPECT_EQ(w->PaintBox3->grc->xlabeltext, "Temp");
    EXPECT_FALSE(w->r2Label->text().isEmpty());

    // Three factors as in the transcription: the fitted values of lm(env ~ terms).
    w->factorsSpin->setValue(3);
    EXPECT_EQ(items(w->pc1Combo), QStringList({"Fac 1", "Fac 2", "Fac 3"}));
    EXPECT_NEAR(w->Yhatct[1], 11.9483800445, 1e-4);
    EXPECT_EQ(w->reconGrid->cells(2, 1), "11.948");

    // Leave one out and the 5-fold reconstruction draw their own values.
    const QString fitted = w->rmsepLabel->text();
    // The error shown must now come from predictions of left-out samples, so it cannot stay at the
    // value of the fit.
    w->crossvalCombo->setCurrentIndex(1);
    EXPECT_NE(w->rmsepLabel->text(), fitted);
    w->crossvalCombo->setCurrentIndex(3);
    EXPECT_EQ(count(w->PaintBox3->grc.get(), otype::Line), 1);
    keeptabs(w, "cabfac");

    // Save under a decimal comma, apply under a decimal point to 12 of the training rows.
    QTemporaryDir dir;
    const QString file = dir.filePath("temp.txt");
    // Saving and applying under different separators checks that a file written on a system with
    // decimal commas can be read on one with decimal points.
    setdecimalseparator(u',');
    dialogs.answervalue(file);
    w->saveButtonClick();
    setdecimalseparator(u'.');
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray text = in.readAll();
    EXPECT_TRUE(text.startsWith("6\n25\n6\n3\n"));
    EXPECT_TRUE(text.contains(','));
    in.close();
    // The file exists by now, so saving to it again has to ask before replacing it.
    expectreplaceasked(dialogs, file, file, [&] { w->saveButtonClick(); });
    // Columns 5 to 10 are the six species without the temperature, and rows 3 to 14 are the first
    // 12 samples.
    select(5, 3, 10, 14);
    dialogs.clear();
    dialogs.answervalue(file);
    auto* r = openwindow<TcabreconForm>(reconpath);
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->isVisible()) << dialogs.last().toStdString();
    EXPECT_EQ(dialogs.requests[0].kind, TdialogKind::OpenFile);
    // This table has no heading row, so sample i stands in row i - 1.
    EXPECT_EQ(r->stringGrid1->rowcount(), 12);
    EXPECT_EQ(r->stringGrid1->colcount(), 2);
    for (int i = 1; i <= 12; ++i) {
        EXPECT_EQ(r->stringGrid1->cells(0, i - 1), QString::number(i));
        // Applying the function to its own training rows must return the fitted values. Yhatct
        // therefore still has to hold them although a cross-validation was chosen above.
        EXPECT_EQ(r->stringGrid1->cells(1, i - 1), formatg(w->Yhatct[i], 3, 2)) << i;
    }

    // The environmental column selected too: the species counts differ.
    select(4, 3, 10, 14);
    // Column 4 makes seven columns, against the six species stored in the file.
    dialogs.clear();
    dialogs.answervalue(file);
    openwindow<TcabreconForm>(reconpath);
    EXPECT_EQ(dialogs.last(), "Unequal number of species in spreadsheet and transfer function");
}

TEST_F(CabfacFormsTest, AnswersCountsAndRefusals) {
    // Cancel: nothing shown.
    typecabfac();
    dialogs.answercancel();
    auto* w = openwindow<TcabfacForm>(cabfacpath);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isVisible());
    // No: every column is a species; no transfer function.
    w = opencabfac(false);
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->N, 7);
    EXPECT_FALSE(w->saveButton->isEnabled());
    // Without an environmental variable there is nothing to regress on, so these two tabs are
    // disabled together with the save button.
    EXPECT_FALSE(w->findChild<QTabWidget*>()->isTabEnabled(5));
    EXPECT_FALSE(w->findChild<QTabWidget*>()->isTabEnabled(6));

    // 3 species: three factors at most; 25 species: four of at most ten.
    for (const auto& [species, value, maximum] : {std::tuple{3, 3, 3}, std::tuple{25, 4, 10}}) {
        // The spin box starts at four factors and allows ten, and both limits give way to the
        // number of species: 3 species give 3 and 3, 25 give 4 and 10.
        TarrayDD x = makematrix(40, species);
        // The squares are never negative and the added 0.01 * j is positive, so no row can be
        // refused for holding only zeros.
        for (int i = 1; i <= 40; ++i)
            for (int j = 1; j <= species; ++j)
                x[i][j] = std::pow(std::sin(0.71 * i * j + j), 2) + 0.01 * j;
        typematrix(x, 40, species);
        w = opencabfac(false);
        ASSERT_TRUE(w->isVisible());
        EXPECT_EQ(w->factorsSpin->value(), value);
        EXPECT_EQ(w->factorsSpin->maximum(), maximum);
        EXPECT_EQ(w->compoCombo->count(), value);
    }

    // A row of zeros and a missing cell are refused; the window keeps its results.
    typecabfac();
    // Grid row 7 is sample 5, and columns 5 to 10 are its species. Its temperature in column 4 is
    // left alone, so the check must look at the species only.
    form->document().setcell(5, 7, "0");
    for (int c = 6; c <= 10; ++c)
        form->document().setcell(c, 7, "0");
    dialogs.clear();
    opencabfac(true);
    EXPECT_EQ(dialogs.last(), "Row 5 contains only zeros");
    typecabfac();
    form->document().setcell(6, 4, "?");
    opencabfac(true);
    EXPECT_EQ(dialogs.last(), "Missing values not supported");
    // The 25 species of the last accepted run are still there, so neither refusal touched the
    // window's data.
    EXPECT_EQ(w->N, 25);
}

TEST_F(CabfacFormsTest, SingularRegressionShowsNaAndRefusesToSave) {
    // Ten samples cannot determine the fifteen coefficients of four factors.
    typecabfac(10);
    TcabfacForm* w = opencabfac(true);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->factorsSpin->value(), 4);
    EXPECT_EQ(w->reconGrid->cells(2, 1), "NA");
    EXPECT_EQ(w->reconGrid->cells(3, 1), "NA");
    // Without a fit there is no line to draw in the plot of reconstructed values.
    EXPECT_EQ(count(w->PaintBox3->grc.get(), otype::Line), 0);
    dialogs.clear();
    w->saveButtonClick();
    // The list of texts also records the file chooser, so a single entry shows that saving was
    // refused before a file name was asked for.
    EXPECT_EQ(dialogs.texts, std::vector<QString>({"No transfer function to save: the regression matrix is singular"}));
    // A file that cannot be written is reported and nothing is left.
    w->factorsSpin->setValue(2);
    QTemporaryDir dir;
    // The folders in this path do not exist, so the file cannot be created.
    const QString nowhere = dir.filePath("missing/folder/tf.txt");
    dialogs.clear();
    dialogs.answervalue(nowhere);
    w->saveButtonClick();
    // One text is that of the file chooser, the other the error.
    ASSERT_EQ(dialogs.texts.size(), 2u);
    EXPECT_FALSE(dialogs.last().isEmpty());
    EXPECT_FALSE(QFile::exists(nowhere));
    // Two factors fit: values again.
    w->factorsSpin->setValue(2);
    EXPECT_NE(w->reconGrid->cells(2, 1), "NA");
}

TEST_F(CabfacFormsTest, ReconstructionRefusesBadFiles) {
    typecabfac();
    // All 25 samples of the six species, so the selection itself fits a file for six species and
    // the message must come from the file.
    select(5, 3, 10, 27);
    QTemporaryDir dir;
    const QString bad = dir.filePath("bad.txt");
    QFile out(bad);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The third number is 12 where the window writes 6 for the same counts, and no values follow
    // the header.
    out.write("6\n25\n12\n3\n");
    out.close();
    const struct {
        QString file, message;
    } cases[] = {
        {bad, "Invalid transfer function file"},
        {dir.filePath("none.txt"), "Could not open file"},
    };
    for (const auto& c : cases) {
        dialogs.clear();
        dialogs.answervalue(c.file);
        auto* r = openwindow<TcabreconForm>(reconpath);
        EXPECT_EQ(dialogs.last(), c.message);
        if (r)
            EXPECT_FALSE(r->isVisible());
    }
    // Cancel of the file chooser: no message.
    dialogs.clear();
    // An answer with false stands for a chooser closed without a choice.
    dialogs.answers.push_back(TdialogAnswer{false, {}, 0});
    openwindow<TcabreconForm>(reconpath);
    // The one text is that of the chooser itself; a message would be a second.
    EXPECT_EQ(dialogs.texts.size(), 1u);
}

} // namespace
