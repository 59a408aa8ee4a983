// The row colours and symbols window.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app/mainUnit.h"
#include "app/rowcolsymUnit.h"
#include "platform/colors.h"
#include "platform/forms.h"
#include "tests/support/dialogrecorder.h"

namespace {

// Drives the row colours and symbols window through a real main form. SetUp fills a small grid
// whose group column ties rows together and selects it, since the window takes its groups from the
// selection. Tests then open the window from the menu, choose values in its cell editors, and
// check what reaches columns 1 (colour) and 2 (symbol) of the document. Grid contents and
// selection must be in place before the window opens.
class RowcolsymTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TmainForm>();
        mainForm = form.get();
        // Rows 3-9: a group column (D, column 7) and one data column.
        const char* groups[] = {"a", "b", "c", "b", "?", "", "a"};
        // Group a gets rows 3 and 9, b rows 4 and 6, c row 5; row 7 holds "?" and row 8 an empty
        // label.
        for (int i = 0; i < 7; ++i) {
            doc().setcell(4, 3 + i, QString::number(i));
            doc().setcell(7, 3 + i, groups[i]);
        }
        doc().setcell(7, 1, "Group");
        doc().selection = Tselection{4, 3, 7, 9, TselectionMode::CellRange, {}};
    }
    void TearDown() override {
        // The window goes first, while the main form it was opened from still exists; the form
        // itself is destroyed later, with the fixture's members. A null pointer, when no window
        // was opened, is harmless here.
        delete window;
        mainForm = nullptr;
    }
    Tdocument& doc() { return form->document(); }
    // Opens the window by the menu route and finds it among the open forms, visible or not; the
    // result is null if none is there.
    TrowcolsymForm* open() {
        form->openmenutarget("TrowcolsymForm");
        for (QWidget* w : openforms())
            if (auto* f = qobject_cast<TrowcolsymForm*>(w))
                window = f;
        return window;
    }
    // Picks an item in the editor of a cell of the group grid.
    void pick(int groupr, int col, const QString& item) {
        QTableWidget* g = window->symGrid;
        const QModelIndex i = g->model()->index(groupr - 1, col);
        g->edit(i);
        auto* combo = qobject_cast<QComboBox*>(g->indexWidget(i));
        ASSERT_TRUE(combo);
        const int k = combo->findText(item);
        ASSERT_GE(k, 0);
        combo->setCurrentIndex(k);
        // setCurrentIndex does not emit activated, which Qt reserves for a user's choice, so the
        // signal is sent by hand.
        emit combo->activated(k);
        QApplication::processEvents();
    }
    // Counts the undo entries that hold the whole grid; wholegrid adds 1 or 0.
    int snapshots() const {
        int n = 0;
        for (const auto& e : form->document().undostatelist)
            n += e->wholegrid;
        return n;
    }
    DialogRecorder dialogs;
    std::unique_ptr<TmainForm> form;
    QPointer<TrowcolsymForm> window;
};

TEST_F(RowcolsymTest, OneRowPerGroupAndEditsGoToThatGroup) {
    ASSERT_TRUE(open());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Row colors/symbols");
    EXPECT_EQ(window->headingLabel->text(), "Set color and symbol according to group");
    EXPECT_EQ(window->colorCheck->text(), "Alternative color selector");
    EXPECT_EQ(window->closeButton->text(), "Close");
    EXPECT_TRUE(window->findChildren<QLabel*>().size() >= 2);
    bool loadlabel = false;
    for (QLabel* l : window->findChildren<QLabel*>())
        loadlabel |= l->text() == "Load image symbol";
    EXPECT_TRUE(loadlabel);
    EXPECT_EQ(window->imageButton[3]->text(), "Image 3");

    QTableWidget* g = window->symGrid;
    // Seven rows make four groups: a and b occur twice, and the "?" row forms no group.
    ASSERT_EQ(g->rowCount(), 4); // a, b, c and the empty label
    EXPECT_EQ(g->item(0, 0)->text(), "a");
    EXPECT_EQ(g->item(3, 0)->text(), "");
    EXPECT_EQ(g->item(1, 1)->text(), "Black");
    EXPECT_EQ(g->item(1, 2)->text(), "Dot");

    const int before = snapshots();
    // Cleared so that the check after the pick proves the edit itself set the flag.
    doc().dirtyflag = false;
    pick(2, 2, "Star");
    for (int r : {4, 6})
        EXPECT_EQ(doc().cell(2, r), "Star") << r;
    for (int r : {3, 5, 7, 8, 9})
        EXPECT_EQ(doc().cell(2, r), "Dot") << r;
    EXPECT_TRUE(doc().dirtyflag);
    // One pick changes two rows but adds a single undo step.
    EXPECT_EQ(snapshots(), before + 1);

    pick(1, 1, "Red");
    EXPECT_EQ(g->item(0, 1)->text(), "Red");
    EXPECT_EQ(doc().cell(1, 3), "Red");
    EXPECT_EQ(doc().cell(1, 9), "Red");
    EXPECT_EQ(doc().rowswatch(9), 0xFFFF0000u);
    EXPECT_EQ(doc().cell(1, 4), "Black");
    EXPECT_EQ(snapshots(), before + 2);
    // Undo takes back the colour pick alone; the earlier Star stays.
    form->undo();
    EXPECT_EQ(doc().cell(1, 3), "Black");
    EXPECT_EQ(doc().cell(2, 4), "Star");
}

TEST_F(RowcolsymTest, UniformGroupsKeepTheirAttributesMixedOnesShowDefaults) {
    // Group a (rows 3 and 9) all red squares; group b (rows 4 and 6) mixed symbols.
    for (int r : {3, 9}) {
        doc().setcell(1, r, "Red");
        doc().setcell(2, r, "Square");
    }
    // Star and Plus within one group have no common value, so the window shows the default Dot for
    // b.
    doc().setcell(2, 4, "Star");
    doc().setcell(2, 6, "Plus");
    doc().setcell(1, 7, "Blue"); // the "?" row keeps its attributes
    doc().setcell(2, 7, "O");
    ASSERT_TRUE(open());
    QTableWidget* g = window->symGrid;
    EXPECT_EQ(g->item(0, 1)->text(), "Red");
    EXPECT_EQ(g->item(0, 1)->background().color(), QColor(Qt::red));
    EXPECT_EQ(g->item(0, 2)->text(), "Square");
    EXPECT_EQ(g->item(1, 2)->text(), "Dot");
    // The first edit of any cell writes every group, so group b's rows become "Dot".
    pick(3, 2, "Bar");
    EXPECT_EQ(doc().cell(2, 4), "Dot");
    EXPECT_EQ(doc().cell(2, 6), "Dot");
    EXPECT_EQ(doc().cell(2, 5), "Bar");
    // Group a is written too, but with the Square it was read with, so nothing is lost.
    EXPECT_EQ(doc().cell(2, 3), "Square");
    EXPECT_EQ(doc().cell(1, 7), "Blue");
    EXPECT_EQ(doc().cell(2, 7), "O");
}

TEST_F(RowcolsymTest, RowsRemovedSinceOpeningAreSkipped) {
    // Twelve rows are numbered 0 to 11, so row 11 is the last and can join group a.
    doc().setrowcount(12);
    doc().selection = Tselection{4, 3, 7, 11, TselectionMode::CellRange, {}};
    doc().setcell(7, 11, "a");
    ASSERT_TRUE(open());
    doc().setrowcount(8); // rows 8 to 11 are gone
    pick(1, 2, "Diamond");
    EXPECT_EQ(doc().cell(2, 3), "Diamond");
    // Group a still lists rows 9 and 11; writing to it must not make the grid grow again.
    EXPECT_EQ(doc().rowcount(), 8);
}

TEST_F(RowcolsymTest, AlternativeColourSelector) {
    ASSERT_TRUE(open());
    // The box is ticked before editing starts, because the kind of editor is chosen when the cell
    // opens.
    window->colorCheck->setChecked(true);
    QTableWidget* g = window->symGrid;
    const QModelIndex i = g->model()->index(2, 1);
    g->edit(i);
    auto* picker = qobject_cast<TcolorPickerEditor*>(g->indexWidget(i));
    ASSERT_TRUE(picker);
    picker->setCurrentColor(QColor(0x12, 0x34, 0x56));
    // Hiding the picker ends the choice, and the events are then processed before the cell is
    // read.
    picker->hide();
    QApplication::processEvents();
    // The text is alpha, red, green, blue in hex; an opaque colour gives the leading FF.
    EXPECT_EQ(g->item(2, 1)->text(), "#FF123456");
    EXPECT_EQ(doc().cell(1, 5), "#FF123456");
    EXPECT_EQ(doc().rowswatch(5), 0xFF123456u);
}

TEST_F(RowcolsymTest, UserImagesLoadOrLoseTheirName) {
    ASSERT_TRUE(open());
    QTemporaryDir dir;
    const QString png = dir.filePath("sym.png");
    QImage img(12, 6, QImage::Format_ARGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(png));
    window->openimage(png, 3);
    EXPECT_EQ(form->symbitmapnames[3], png);
    EXPECT_EQ(form->symbitmaps[3].size(), QSize(12, 6));
    EXPECT_FALSE(window->imageButton[3]->icon().isNull());

    const QString junk = dir.filePath("junk.png");
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    // Closing flushes the bytes to disk before openimage reads them.
    f.close();
    window->openimage(junk, 3);
    // A failed load clears the name left by the earlier good image, and does so without a message.
    EXPECT_EQ(form->symbitmapnames[3], "");
    EXPECT_TRUE(dialogs.texts.empty());

    // The image button asks for a file.
    dialogs.answervalue(png);
    window->imageButton[5]->click();
    EXPECT_EQ(form->symbitmapnames[5], png);
}

TEST_F(RowcolsymTest, UnreadableSelectionShowsNoWindow) {
    // Columns 8 to 14 add seven group columns to column 7, so the selection holds eight, over the
    // limit of six.
    for (int c = 8; c <= 14; ++c) {
        doc().setcell(c, 1, "Group");
        doc().setcell(c, 3, "x");
    }
    doc().selection = Tselection{4, 3, 14, 9, TselectionMode::CellRange, {}};
    open();
    // The form exists but stays hidden, so the pointer is set and TearDown deletes it.
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(dialogs.last(), "Maximum six group columns allowed");
}

} // namespace
