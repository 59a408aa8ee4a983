// Cut, copy and paste of grid cells through the clipboard.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QRadioButton>
#include <QTest>

#include "app/maingrid.h"
#include "app/mainUnit.h"
#include "tests/support/dialogrecorder.h"

namespace {

class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TmainForm>();
        mainForm = form.get();
        form->resize(900, 600);
        form->show();
        // The mouse helpers take their positions from the view's layout, which can be relied on
        // only once the window is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        grid = form->maingrid();
    }
    // The window is destroyed with the fixture's members, after TearDown. Clearing the global
    // first means it does not point at a window that is going away.
    void TearDown() override { mainForm = nullptr; }
    Tdocument& doc() { return form->document(); }
    // Clicks a cell as the user does (scrolled into view first).
    void click(int col, int row) {
        // Document cells include the header row and column 0, while the model counts from 0
        // without them: cell (4, 3) is index row 2, column 3.
        const QModelIndex i = grid->model()->index(row - 1, col - 1);
        grid->scrollTo(i);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(i).center());
    }
    // The plain click sets one corner and the Shift click extends the selection to the opposite
    // one.
    void select(int left, int top, int right, int bottom) {
        click(left, top);
        const QModelIndex i = grid->model()->index(bottom - 1, right - 1);
        grid->scrollTo(i);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, grid->visualRect(i).center());
    }
    // Counts the undo steps that hold the whole grid; wholegrid adds 1 or 0.
    int snapshots() const {
        int n = 0;
        for (const auto& e : form->document().undostatelist)
            n += e->wholegrid;
        return n;
    }
    DialogRecorder dialogs;
    std::unique_ptr<TmainForm> form;
    TmainGrid* grid = nullptr;
};

TEST_F(ClipboardTest, CopyWritesTabsCrLfAndQuotesLineBreaks) {
    doc().setcell(4, 3, "a");
    doc().setcell(5, 3, "b\nc");
    doc().setcell(5, 4, "d");
    select(4, 3, 5, 4);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    // Each row ends with CR LF, the last one too. The empty cell (4, 4) leaves nothing before its
    // tab, and only the cell with a line break is put in quotes.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "a\t\"b\nc\"\r\n\td\r\n");
    // The same block pasted elsewhere reads back cell by cell.
    click(8, 10);
    form->commands["paste"]();
    EXPECT_EQ(doc().cell(8, 10), "a");
    EXPECT_EQ(doc().cell(9, 10), "b\nc");
    EXPECT_EQ(doc().cell(8, 11), "");
    EXPECT_EQ(doc().cell(9, 11), "d");
    EXPECT_EQ(doc().rowcount(), 102);
}

TEST_F(ClipboardTest, CopyAndPasteCarryEveryCellTextExactly) {
    // Quotes, line breaks and tabs, side by side and one below the other.
    const std::vector<std::vector<QString>> block = {
        {"say \"hi\"\nthere", "end quote\"\nnext", "a\"\"\nb"},
        {"\"quoted\"", "\"a", "b\""},
        {"\"a", "x\ty", "\""},
        {"b\"", "\"\"", "\r"},
        {"say \"hi\"", "\"x\ny\"", "a \"b\" c"},
    };
    for (size_t i = 0; i < block.size(); ++i)
        for (size_t j = 0; j < block[i].size(); ++j)
            doc().setcell(4 + static_cast<int>(j), 3 + static_cast<int>(i), block[i][j]);
    // The block is five rows high and lands in rows 10 to 14. A cell broken in two by a misread
    // line break would push text into row 15 and overwrite this one.
    doc().setcell(8, 15, "below");
    select(4, 3, 4, 3);
    form->commands["copy"]();
    // Quotes within a quoted cell are doubled, so that reading can tell them from the closing one.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "\"say \"\"hi\"\"\nthere\"\r\n");
    select(4, 3, 6, 7);
    form->commands["copy"]();
    click(8, 10);
    form->commands["paste"]();
    for (size_t i = 0; i < block.size(); ++i)
        for (size_t j = 0; j < block[i].size(); ++j)
            EXPECT_EQ(doc().cell(8 + static_cast<int>(j), 10 + static_cast<int>(i)), block[i][j]) << i << " " << j;
    EXPECT_EQ(doc().cell(8, 15), "below");
}

TEST_F(ClipboardTest, PasteReadsQuotedCellsByTheUsualRuleAndOtherTextAsBefore) {
    struct Case {
        const char* text;
        std::vector<QStringList> cells;
    };
    // Quotes are taken off only where they enclose a line break. "\"hi\"" alone therefore keeps
    // them, while "\"a\nb\"" loses them. A lone "\r" ends a row as well, and the last row needs no
    // line break.
    const Case cases[] = {
        {"say \"hi\"\tb\r\n", {{"say \"hi\"", "b"}}},
        {"\"hi\"\t\"\"\r\n", {{"\"hi\"", "\"\""}}},
        {"\"a \"b\" c\"\r\n", {{"\"a \"b\" c\""}}},
        {"\"lone\tx\"y\r\n", {{"\"lone", "x\"y"}}},
        {"\"a\nb\"\tc\r\nd\n", {{"a\nb", "c"}, {"d"}}},
        // Doubled quotes in a quoted cell stand for one, also before its line break.
        {"\"a \"\"b\"\"\r\nc\"\r\n", {{"a \"b\"\r\nc"}}},
        // Quotes inside a quoted cell that were not doubled: the cell ends at the first quote
        // followed by a line break, as before.
        {"\"say \"hi\"\nthere\"\r\n", {{"\"say \"hi\""}, {"there\""}}},
        {"1\t2\r3", {{"1", "2"}, {"3"}}},
    };
    for (const Case& c : cases) {
        // Starts each case from an empty grid; otherwise cells left by the case before would upset
        // the checks for emptiness below.
        doc().initializeGrid();
        click(4, 3);
        form->pastetext(c.text);
        for (size_t i = 0; i < c.cells.size(); ++i) {
            const int r = 3 + static_cast<int>(i);
            for (qsizetype j = 0; j < c.cells[i].size(); ++j)
                EXPECT_EQ(doc().cell(4 + static_cast<int>(j), r), c.cells[i][j]) << c.text;
            // The cell to the right of each row, and below the last row, must stay empty, which
            // catches text split into too many cells.
            EXPECT_EQ(doc().cell(4 + static_cast<int>(c.cells[i].size()), r), "") << c.text;
        }
        EXPECT_EQ(doc().cell(4, 3 + static_cast<int>(c.cells.size())), "") << c.text;
    }
}

// Fill and the transforms record the used area only; Undo of a later step still gives back the
// whole document as it was.
TEST_F(ClipboardTest, UndoOfAPasteAfterFillGivesBackTheDocument) {
    for (const auto& [c, r] : {std::pair{4, 3}, {5, 3}, {4, 4}, {5, 4}})
        doc().editcell(c, r, QString("%1.%2").arg(c).arg(r));
    select(4, 3, 4, 3);
    // The answer is queued first because the fill dialog asks for its value while the menu command
    // runs.
    dialogs.answervalue("9");
    form->openmenutarget("!fill");
    ASSERT_EQ(doc().cell(4, 3), "9");
    // Taken after the fill and before the paste: this is the state that a single Undo has to
    // restore.
    const Tsheet before = doc().sheet();
    QGuiApplication::clipboard()->setText("x");
    click(7, 3);
    form->commands["paste"]();
    ASSERT_EQ(doc().cell(7, 3), "x");
    form->undo();
    EXPECT_EQ(doc().cell(7, 3), "");
    // Column 7 was unused before the paste, so its default type and title have to come back along
    // with the empty cell.
    EXPECT_EQ(doc().cell(7, 1), "-");
    EXPECT_EQ(doc().cell(7, 2), "D");
    const Tsheet after = doc().sheet();
    // The row counts must agree before the loop, which uses the same index in both sheets.
    ASSERT_EQ(after.rows(), before.rows());
    for (int r = 1; r < after.rows(); ++r)
        EXPECT_EQ(after.cells[static_cast<size_t>(r)], before.cells[static_cast<size_t>(r)]) << r;
    EXPECT_EQ(after.swatches, before.swatches);
    EXPECT_EQ(after.pictures, before.pictures);
}

TEST_F(ClipboardTest, PasteAtBottomRightGrowsTheGrid) {
    ASSERT_EQ(doc().rowcount(), 102);
    ASSERT_EQ(doc().colcount(), 30);
    const int before = snapshots();
    QGuiApplication::clipboard()->setText("1\t2\r\n3\t4\r\n");
    // The counts include row and column 0, so (29, 101) is the last cell. A block of two by two
    // needs one more of each, giving 103 rows and 31 columns.
    click(29, 101);
    form->commands["paste"]();
    EXPECT_EQ(doc().rowcount(), 103);
    EXPECT_EQ(doc().colcount(), 31);
    EXPECT_EQ(doc().cell(29, 101), "1");
    EXPECT_EQ(doc().cell(30, 102), "4");
    // The new row and column must arrive with their defaults: colour, symbol and a name two below
    // the row number (102 gives "100"), then type "-" and a title.
    EXPECT_EQ(doc().cell(1, 102), "Black");
    EXPECT_EQ(doc().cell(2, 102), "Dot");
    EXPECT_EQ(doc().cell(3, 102), "100");
    EXPECT_EQ(doc().cell(30, 1), "-");
    EXPECT_EQ(doc().cell(30, 2), "30");
    // Header sections count from 0, so section 29 is column 30 and section 101 is row 102.
    EXPECT_EQ(grid->model()->headerData(29, Qt::Horizontal).toString(), "30");
    EXPECT_EQ(grid->model()->headerData(101, Qt::Vertical).toString(), "100");
    // The paste adds exactly one whole-grid step, from which Undo can take back the added row and
    // column too.
    EXPECT_EQ(snapshots(), before + 1);
    EXPECT_TRUE(doc().dirtyflag);
    EXPECT_FALSE(form->pasting);
    form->undo();
    EXPECT_EQ(doc().rowcount(), 102);
    EXPECT_EQ(doc().colcount(), 30);
}

TEST_F(ClipboardTest, PastedTypesSetPicturesAndColoursAreRepaired) {
    // Types stand in row 1 and colours in column 1, so both attribute areas are switched on before
    // the clicks go there.
    form->rowAttribCheck->setChecked(true);
    form->colAttribCheck->setChecked(true);
    struct Case {
        int col, row;
        const char* text;
        const char* stored;
        const char* picture; // nullptr: not a type cell
        uint32_t swatch;
    };
    // The cases share one grid and depend on their order: "foo" replaces "String" in the same
    // cell, so the picture must disappear again. An unknown type is kept as text, whereas
    // "Reddish" is no colour name and is stored as Black with a black swatch.
    const Case cases[] = {
        {5, 1, "String", "String", "s_blue", 0},
        {5, 1, "foo", "foo", "", 0},
        {6, 1, "Group", "Group", "g_blue", 0},
        {1, 4, "Red", "Red", nullptr, 0xFFFF0000u},
        {1, 5, "Reddish", "Black", nullptr, 0xFF000000u},
    };
    for (const Case& c : cases) {
        QGuiApplication::clipboard()->setText(c.text);
        click(c.col, c.row);
        form->commands["paste"]();
        EXPECT_EQ(doc().cell(c.col, c.row), c.stored) << c.text;
        if (c.picture)
            EXPECT_EQ(doc().typepicture(c.col), c.picture) << c.text;
        else
            EXPECT_EQ(doc().rowswatch(c.row), c.swatch) << c.text;
    }
}

TEST_F(ClipboardTest, PasteRepairsEmptiedAttributes) {
    form->rowAttribCheck->setChecked(true);
    // An empty symbol and name pasted into a row come back as the defaults.
    QGuiApplication::clipboard()->setText("\t\t7\r\n");
    click(2, 9);
    form->commands["paste"]();
    EXPECT_EQ(doc().cell(2, 9), "Dot");
    // This "7" is the default name of row 9, two below its number, and not the pasted value, which
    // went to column 4.
    EXPECT_EQ(doc().cell(3, 9), "7");
    EXPECT_EQ(doc().cell(4, 9), "7");
    // A name that is not empty must be left as pasted.
    QGuiApplication::clipboard()->setText("x\t\r\n");
    click(3, 9);
    form->commands["paste"]();
    EXPECT_EQ(doc().cell(3, 9), "x");
}

TEST_F(ClipboardTest, CutIsUndoneByItself) {
    // Both values go in through editcell, so that each is an Undo step of its own behind the cut.
    doc().editcell(4, 3, "1");
    doc().editcell(5, 3, "2");
    select(4, 3, 5, 3);
    form->commands["cut"]();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "1\t2\r\n");
    EXPECT_EQ(doc().cell(4, 3), "");
    EXPECT_TRUE(doc().dirtyflag);
    // The first Undo brings back the cut cells, not the state before the last edit.
    form->undo();
    EXPECT_EQ(doc().cell(4, 3), "1");
    EXPECT_EQ(doc().cell(5, 3), "2");
    // The second Undo reaches the edits and takes back only the later one, leaving the "1" in
    // column 4.
    form->undo();
    EXPECT_EQ(doc().cell(5, 3), "");
    EXPECT_EQ(doc().cell(4, 3), "1");
}

TEST_F(ClipboardTest, CutAndCopyTakeNothingWhileNoCellIsSelected) {
    doc().setcell(5, 5, "e5");
    doc().setcell(6, 5, "f5");
    // A known text on the clipboard shows whether a copy or cut with no selection left it alone.
    QGuiApplication::clipboard()->setText("before");
    QWidget* header = grid->horizontalHeader()->viewport();
    // Header section 5 is column 6, titled "C". The point lies 40 pixels inside it, away from the
    // border where a press would start resizing.
    const QPoint c(grid->horizontalHeader()->sectionViewportPosition(5) + 40, grid->horizontalHeader()->height() / 2);
    // A clicked cell, then "Drag rows/columns" and back to "Select": no cell is selected any more.
    click(5, 5);
    form->dragRadio->setChecked(true);
    form->selectRadio->setChecked(true);
    QTest::keyClick(grid, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(doc().cell(5, 5), "e5");
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    // Column C marked and unmarked again.
    QTest::mouseClick(header, Qt::LeftButton, {}, c);
    // A Ctrl click toggles the column: here it removes the mark, and the same click further down
    // sets it again.
    QTest::mouseClick(header, Qt::LeftButton, Qt::ControlModifier, c);
    QTest::keyClick(grid, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(doc().cell(6, 5), "f5");
    EXPECT_EQ(doc().cell(6, 2), "C");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    // Marked again, it is cut whole.
    QTest::mouseClick(header, Qt::LeftButton, Qt::ControlModifier, c);
    QTest::keyClick(grid, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(doc().cell(6, 5), "");
}

TEST_F(ClipboardTest, LargePasteMarksChangedWithoutSnapshot) {
    QString text;
    for (int r = 0; r < 1200; ++r)
        text += QStringLiteral("%1\t%2\r\n").arg(r).arg(r * 2);
    QGuiApplication::clipboard()->setText(text);
    click(4, 3);
    const int before = snapshots();
    form->commands["paste"]();
    // 1200 rows starting at row 3 end at row 1202, and row 0 makes the count 1203. The last line
    // is r = 1199, so column 5 holds 2398, and the added row is named 1200.
    EXPECT_EQ(doc().rowcount(), 1203);
    EXPECT_EQ(doc().cell(5, 1202), "2398");
    EXPECT_EQ(doc().cell(3, 1202), "1200");
    EXPECT_EQ(snapshots(), before); // over 1000 rows nothing is recorded
    EXPECT_TRUE(doc().dirtyflag);
}

} // namespace
