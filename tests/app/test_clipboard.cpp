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
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        grid = form->maingrid();
    }
    void TearDown() override { mainForm = nullptr; }
    Tdocument& doc() { return form->document(); }
    // Clicks a cell as the user does (scrolled into view first).
    void click(int col, int row) {
        const QModelIndex i = grid->model()->index(row - 1, col - 1);
        grid->scrollTo(i);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(i).center());
    }
    void select(int left, int top, int right, int bottom) {
        click(left, top);
        const QModelIndex i = grid->model()->index(bottom - 1, right - 1);
        grid->scrollTo(i);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, grid->visualRect(i).center());
    }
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

TEST_F(ClipboardTest, PasteAtBottomRightGrowsTheGrid) {
    ASSERT_EQ(doc().rowcount(), 102);
    ASSERT_EQ(doc().colcount(), 30);
    const int before = snapshots();
    QGuiApplication::clipboard()->setText("1\t2\r\n3\t4\r\n");
    click(29, 101);
    form->commands["paste"]();
    EXPECT_EQ(doc().rowcount(), 103);
    EXPECT_EQ(doc().colcount(), 31);
    EXPECT_EQ(doc().cell(29, 101), "1");
    EXPECT_EQ(doc().cell(30, 102), "4");
    EXPECT_EQ(doc().cell(1, 102), "Black");
    EXPECT_EQ(doc().cell(2, 102), "Dot");
    EXPECT_EQ(doc().cell(3, 102), "100");
    EXPECT_EQ(doc().cell(30, 1), "-");
    EXPECT_EQ(doc().cell(30, 2), "30");
    EXPECT_EQ(grid->model()->headerData(29, Qt::Horizontal).toString(), "30");
    EXPECT_EQ(grid->model()->headerData(101, Qt::Vertical).toString(), "100");
    EXPECT_EQ(snapshots(), before + 1);
    EXPECT_TRUE(doc().dirtyflag);
    EXPECT_FALSE(form->pasting);
    form->undo();
    EXPECT_EQ(doc().rowcount(), 102);
    EXPECT_EQ(doc().colcount(), 30);
}

TEST_F(ClipboardTest, PastedTypesSetPicturesAndColoursAreRepaired) {
    form->rowAttribCheck->setChecked(true);
    form->colAttribCheck->setChecked(true);
    struct Case {
        int col, row;
        const char* text;
        const char* stored;
        const char* picture; // nullptr: not a type cell
        uint32_t swatch;
    };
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
    EXPECT_EQ(doc().cell(3, 9), "7");
    EXPECT_EQ(doc().cell(4, 9), "7");
    QGuiApplication::clipboard()->setText("x\t\r\n");
    click(3, 9);
    form->commands["paste"]();
    EXPECT_EQ(doc().cell(3, 9), "x");
}

TEST_F(ClipboardTest, CutIsUndoneByItself) {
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
    form->undo();
    EXPECT_EQ(doc().cell(5, 3), "");
    EXPECT_EQ(doc().cell(4, 3), "1");
}

TEST_F(ClipboardTest, CutAndCopyTakeNothingWhileNoCellIsSelected) {
    doc().setcell(5, 5, "e5");
    doc().setcell(6, 5, "f5");
    QGuiApplication::clipboard()->setText("before");
    QWidget* header = grid->horizontalHeader()->viewport();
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
    EXPECT_EQ(doc().rowcount(), 1203);
    EXPECT_EQ(doc().cell(5, 1202), "2398");
    EXPECT_EQ(doc().cell(3, 1202), "1200");
    EXPECT_EQ(snapshots(), before); // over 1000 rows nothing is recorded
    EXPECT_TRUE(doc().dirtyflag);
}

} // namespace
