// The window "Evaluate expression": the variables, writing the results, failures that lose
// nothing, the lists and the history keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "app/expressionUnit.h"
#include "app/maingrid.h"
#include "app/mainUnit.h"
#include "app/startupwindows.h"
#include "numlib/random.h"
#include "platform/numberformat.h"
#include "tests/support/dialogrecorder.h"
#include "tests/support/gridtesting.h"

namespace {

// A main window with columns named A, Length and B, and the expression window opened through
// the menu.
struct Texpressionfixture {
    // The recorder is declared before the windows, so it exists before they are built and outlives
    // them when the fixture is destroyed.
    DialogRecorder dialogs;
    std::unique_ptr<TmainForm> main = std::make_unique<TmainForm>();
    std::unique_ptr<TexpressionForm> form = std::make_unique<TexpressionForm>();
    // Binds through main, so this member must stay below it: members are initialised in the order
    // of declaration.
    Tdocument& doc = main->document();

    // Publishes both windows through the globals before anything uses them, then fills the grid
    // from FIXEDCOLS on, one inner vector per column. The name table has four entries, so at most
    // four columns can be passed.
    explicit Texpressionfixture(const std::vector<std::vector<QString>>& columns) {
        mainForm = main.get();
        expressionForm = form.get();
        const char* names[] = {"A", "Length", "B", "C"};
        for (size_t c = 0; c < columns.size(); ++c) {
            if (FIXEDROWS + int(columns[c].size()) > doc.rowcount()) {
                doc.setrowcount(FIXEDROWS + int(columns[c].size()));
                doc.fixgrid();
            }
            doc.setcell(FIXEDCOLS + int(c), 2, QString::fromLatin1(names[c]));
            for (size_t r = 0; r < columns[c].size(); ++r)
                doc.setcell(FIXEDCOLS + int(c), FIXEDROWS + int(r), columns[c][r]);
        }
        // Records the filled grid as the state that undo() returns to after a compute. The mark is
        // cleared so that a true dirtyflag later on comes from the computation.
        doc.undosave(false);
        doc.dirtyflag = false;
        main->openmenutarget("@expression");
    }
    // The body runs before the members are destroyed, so the globals are already null while the
    // windows go away.
    ~Texpressionfixture() {
        expressionForm = nullptr;
        mainForm = nullptr;
    }
    // Selects data columns first..last (from 0), data rows top..bottom (from 1), and computes.
    void compute(const QString& formula, int first, int last, int top, int bottom) {
        // Rows count from 1 and FIXEDROWS is 3, so top 2 becomes grid row 3 + 2 - 1 = 4, the
        // second data row.
        selectcells(main->maingrid(), FIXEDCOLS + first, FIXEDROWS + top - 1, FIXEDCOLS + last, FIXEDROWS + bottom - 1);
        form->Edit1->setText(formula);
        form->computeButton->click();
    }
    QStringList column(int c, int rows) const {
        QStringList out;
        for (int r = 0; r < rows; ++r)
            out << doc.cell(FIXEDCOLS + c, FIXEDROWS + r);
        return out;
    }
};

// The selection counts as in compute(). Columns listed in expected but lying outside the selection
// must come back unchanged.
struct Tcase {
    const char* formula;
    std::vector<std::vector<QString>> data;
    int first, last, top, bottom;
    std::vector<QStringList> expected; // the data columns afterwards
};

// The numbers pin down the variables. u, d, l and r read the neighbours as they were before the
// run and give 0 at the edges: "u + x" over 1, 2, 3 gives 1 + 0, 2 + 1 and 3 + 2, not a running
// sum. In the case with n the blank is not counted: n is 2, sum 10, min 4 and max 6, so 200 + 10 +
// 0.4 + 0.06 = 210.46. A ? in a neighbour makes the result ?, and a name that matches no column
// counts as 0.
TEST(Expression, ComputesTheWorkedCases) {
    const Tcase cases[] = {
        {"x - mean", {{"1", "2", "3"}}, 0, 0, 1, 3, {{"-1", "0", "1"}}},
        {"(x - mean)/stdev", {{"1", "2", "3"}}, 0, 0, 1, 3, {{"-1", "0", "1"}}},
        {"integral", {{"1", "2", "3"}}, 0, 0, 1, 3, {{"1", "3", "6"}}},
        {"i", {{"7", "8", "9"}}, 0, 0, 1, 3, {{"1", "2", "3"}}},
        {"u + x", {{"1", "2", "3"}}, 0, 0, 1, 3, {{"1", "3", "5"}}},
        {"u + x", {{"1", "?", "3"}}, 0, 0, 1, 3, {{"1", "?", "?"}}},
        {"d", {{"1", "2", "3"}}, 0, 0, 1, 3, {{"2", "3", "0"}}},
        {"sqrt(x)", {{"4", "?", "9"}}, 0, 0, 1, 3, {{"2", "?", "3"}}},
        {"n*100 + sum + min/10 + max/100", {{"4", "", "6"}}, 0, 0, 1, 3, {{"210.46", "", "210.46"}}},
        {"l*10 + r + j/10", {{"1", "2"}, {"3", "4"}}, 0, 1, 1, 2, {{"3.1", "4.1"}, {"10.2", "20.2"}}},
        {"%Length", {{"1", "2", "3"}, {"10", "20", "30"}}, 0, 0, 1, 3, {{"10", "20", "30"}, {"10", "20", "30"}}},
        {"%length + %nothing", {{"1", "2"}, {"5", "?"}}, 0, 0, 1, 2, {{"5", "?"}, {"5", "?"}}},
        // %name reads data row i, not the cell's own row, when the selection starts lower down
        {"%Length", {{"1", "2", "3"}, {"10", "20", "30"}}, 0, 0, 2, 3, {{"1", "10", "20"}, {"10", "20", "30"}}},
        // a column computed earlier in the same run gives its new values
        {"x*2", {{"1", "2"}, {"5", "6"}}, 0, 1, 1, 2, {{"2", "4"}, {"10", "12"}}},
        {"x + %A", {{"1", "2"}, {"5", "6"}}, 0, 1, 1, 2, {{"2", "4"}, {"7", "10"}}},
        {"2,5*x", {{"2"}}, 0, 0, 1, 1, {{"5"}}},
        {"x/3", {{"1"}}, 0, 0, 1, 1, {{"0.333333333333333"}}},
    };
    for (const Tcase& c : cases) {
        Texpressionfixture f(c.data);
        f.compute(QString::fromLatin1(c.formula), c.first, c.last, c.top, c.bottom);
        for (size_t k = 0; k < c.expected.size(); ++k)
            EXPECT_EQ(f.column(int(k), int(c.expected[k].size())), c.expected[k]) << c.formula << " column " << k;
        EXPECT_TRUE(f.dialogs.texts.empty()) << c.formula;
        EXPECT_TRUE(f.doc.dirtyflag) << c.formula;
    }
}

TEST(Expression, RandomDrawsOncePerOccurrenceAndCell) {
    Texpressionfixture f({{"1", "2"}, {}});
    setplatformseed(7);
    // Two draws per cell, the first multiplied away, so the cells show draws 2 and 4. A value
    // drawn once per cell would show draws 1 and 2.
    f.compute("random*0 + random", 0, 0, 1, 2);
    // The same seed replays the sequence; draws 1 and 3 are thrown away.
    setplatformseed(7);
    platformrandom();
    const double second = platformrandom();
    platformrandom();
    const double fourth = platformrandom();
    EXPECT_EQ(f.doc.cell(FIXEDCOLS, FIXEDROWS), formatg(second, 15));
    EXPECT_EQ(f.doc.cell(FIXEDCOLS, FIXEDROWS + 1), formatg(fourth, 15));
}

TEST(Expression, NumericFailureStopsWithErrorAndUndoRestores) {
    Texpressionfixture f({{"1", "0", "5"}});
    f.compute("ln(x)", 0, 0, 1, 3);
    // ln(1) is 0; ln(0) has no value and stops the run, so the 5 below is not touched.
    EXPECT_EQ(f.column(0, 3), (QStringList{"0", "Error", "5"}));
    EXPECT_TRUE(f.dialogs.texts.empty());
    EXPECT_TRUE(f.doc.dirtyflag);
    EXPECT_TRUE(f.form->history.isEmpty());
    f.main->undo();
    EXPECT_EQ(f.column(0, 3), (QStringList{"1", "0", "5"}));
}

TEST(Expression, NumericFailureScrollsToTheFailingCell) {
    std::vector<QString> values(400, "2");
    // Index 349 is data row 350, far below what a window 500 pixels high can show, so the check
    // passes only if the compute scrolls down from the top.
    values[349] = "-1";
    Texpressionfixture f({values});
    f.main->resize(800, 500);
    f.main->show();
    TmainGrid* grid = f.main->maingrid();
    grid->scrollToTop();
    f.compute("sqrt(x)", 0, 0, 1, 400);
    EXPECT_EQ(f.doc.cell(FIXEDCOLS, FIXEDROWS + 349), "Error");
    // The row of the failing cell (grid row 352, view row 351) lies inside the viewport.
    const int y = grid->rowViewportPosition(FIXEDROWS + 349 - 1);
    EXPECT_GE(y, 0);
    EXPECT_LE(y + grid->rowHeight(FIXEDROWS + 349 - 1), grid->viewport()->height());
}

TEST(Expression, SyntaxErrorShowsTheDialog) {
    Texpressionfixture f({{"1", "2"}, {}});
    f.compute("2+1.2.3", 0, 0, 1, 2);
    // For this formula no reason stands before the suffix. One dialog appears, not one per cell,
    // because the run stops at the first cell.
    EXPECT_EQ(f.dialogs.texts, std::vector<QString>{" - aborting"});
    EXPECT_EQ(f.column(0, 2), (QStringList{"Error", "2"}));
    f.dialogs.clear();
    f.compute("(x", 0, 0, 2, 2);
    EXPECT_EQ(f.dialogs.texts, std::vector<QString>{"Expected operator or closing parenthesis. - aborting"});
}

TEST(Expression, NamedCellThatIsNoNumberStops) {
    Texpressionfixture f({{"1", "2"}, {"3", "abc"}});
    f.compute("x + %length", 0, 0, 1, 2);
    // Row 1 is 1 + 3 = 4; row 2 meets abc and stops. The undo below takes back the finished 4 as
    // well.
    EXPECT_EQ(f.column(0, 2), (QStringList{"4", "Error"}));
    ASSERT_EQ(f.dialogs.texts.size(), 1u);
    EXPECT_TRUE(f.dialogs.texts[0].startsWith("Invalid value \"ABC\" in row")) << f.dialogs.texts[0].toStdString();
    f.main->undo();
    EXPECT_EQ(f.column(0, 2), (QStringList{"1", "2"}));
}

TEST(Expression, ListsInsertAtTheCaretAndHistoryKeysRecall) {
    Texpressionfixture f({{"1", "2"}, {"3", "4"}});
    EXPECT_TRUE(f.form->isVisible());
    ASSERT_EQ(f.form->colListBox->count(), f.doc.colcount() - FIXEDCOLS);
    EXPECT_EQ(f.form->colListBox->item(1)->text(), "%Length");
    EXPECT_EQ(f.form->valListBox->count(), 16);
    EXPECT_EQ(f.form->funListBox->count(), 11);
    EXPECT_EQ(f.form->opsListBox->count(), 6);
    f.form->Edit1->setText("()");
    f.form->Edit1->setCursorPosition(1);
    // The signals are emitted by hand in place of mouse clicks. The next insert lands behind the
    // closing parenthesis, so an insert leaves the caret at the end of the whole text.
    emit f.form->valListBox->itemClicked(f.form->valListBox->item(8)); // "mean (of current column)"
    EXPECT_EQ(f.form->Edit1->text(), "(mean)");
    emit f.form->opsListBox->itemClicked(f.form->opsListBox->item(5));
    emit f.form->funListBox->itemClicked(f.form->funListBox->item(0));
    EXPECT_EQ(f.form->Edit1->text(), "(mean)modabs ()");

    f.compute("x+1", 0, 0, 1, 1);
    f.compute("x+2", 0, 0, 1, 1);
    auto press = [&](int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(f.form->Edit1, &event);
        return f.form->Edit1->text();
    };
    // The position starts on the latest formula, x+2, so Up steps back to x+1. Going Down past the
    // latest empties the edit.
    EXPECT_EQ(press(Qt::Key_Up), "x+1");
    EXPECT_EQ(press(Qt::Key_Down), "x+2");
    EXPECT_EQ(press(Qt::Key_Down), "");
    f.form->closeButton->click();
    EXPECT_FALSE(f.form->isVisible());
}

} // namespace
