// The counter window: counters from the cells of one data row, counting by buttons and keys, and
// writing the counts back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/counterUnit.h"
#include "app/maingrid.h"
#include "app/mainUnit.h"
#include "platform/forms.h"
#include "tests/support/dialogrecorder.h"
#include "tests/support/gridtesting.h"

namespace {

// Counters are numbered from 1 in key order: digits 1 to 9, then 0 as counter 10, then a to z as
// 11 to 36. Counters past 36 have no key, and their caption is a bare plus.
TEST(CounterKeys, CaptionsAndKeys) {
    const std::pair<int, const char*> captions[] = {{1, "+ 1"},  {9, "+ 9"}, {10, "+ 0"}, {11, "+ A"},
                                                    {36, "+ Z"}, {37, "+"},  {500, "+"}};
    for (const auto& [i, caption] : captions)
        EXPECT_EQ(counterkeycaption(i), caption) << i;
    const std::pair<const char*, int> keys[] = {{"1", 1}, {"9", 9}, {"0", 10}, {"a", 11}, {"z", 36}};
    for (const auto& [typed, i] : keys)
        EXPECT_EQ(counterforkey(typed), i) << typed;
    // 0 stands for "no counter", which is free because numbering starts at 1. The captions show
    // capitals, but only the lower-case letter counts, and a text of two letters matches nothing.
    for (const char* none : {"A", "Z", "-", "+", " ", "", "ab"})
        EXPECT_EQ(counterforkey(none), 0) << none;
    // Halves to even; anything that is not a number counts 0.
    const std::pair<const char*, int64_t> starts[] = {{"4", 4},   {"", 0},      {"x", 0},   {"2.5", 2},
                                                      {"3.5", 4}, {"-2.5", -2}, {"-7", -7}, {"2.51", 3}};
    for (const auto& [text, n] : starts)
        EXPECT_EQ(counterstart(text), n) << text;
}

// Drives a real main form and the counter window opened from its menu. The members are destroyed
// in reverse order, so the dialog recorder outlives the form and is there for whatever the form
// shows while it goes.
class CounterTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TmainForm>();
        mainForm = form.get();
        grid = form->maingrid();
    }
    // The window goes first, while the form and the global pointer to it still stand. If a test
    // already closed it and it was destroyed, the QPointer is null and the delete does nothing.
    void TearDown() override {
        delete window;
        mainForm = nullptr;
    }
    Tdocument& doc() { return form->document(); }
    void range(int left, int top, int right, int bottom) { selectcells(grid, left, top, right, bottom); }
    // Goes through the menu target, then looks for the window among the open forms. If none is
    // found, window keeps its former value, so after a refused selection the result is null only
    // when no earlier window is left. The beep is replaced by a tally that tests can read.
    TcounterForm* open() {
        form->openmenutarget("TcounterForm");
        for (QWidget* w : openforms())
            if (auto* f = qobject_cast<TcounterForm*>(w))
                window = f;
        if (window)
            window->beep = [this] { ++beeps; };
        return window;
    }
    Tcpanel* panel(int i) { return window->cpanels[static_cast<size_t>(i)]; }
    // The event has key code 0 and carries only the text, so the text alone decides which counter
    // is meant, and "C" differs from "c". It is sent straight to the window and needs no focus.
    void key(const QString& text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(window, &press);
    }
    int snapshots() const { return wholegridsnapshots(form->document()); }
    DialogRecorder dialogs;
    std::unique_ptr<TmainForm> form;
    TmainGrid* grid = nullptr;
    // Turns null by itself when the window is destroyed, which lets a test see whether closing
    // deleted it.
    QPointer<TcounterForm> window;
    int beeps = 0;
};

// The caption names the row by its stored number, which every row the grid gains gets too.
TEST_F(CounterTest, CaptionNumbersRowsThatPasteAndUndoBringIn) {
    const int last = doc().rowcount() - 1; // 101, numbered 99
    // Three lines pasted at the last row add two rows.
    grid->setfocusedcell(4, last);
    // The three lines fill rows 101, 102 and 103, so the count goes from 102 to 104. The new rows
    // 102 and 103 must be numbered 100 and 101.
    form->pastetext("1\r\n2\r\n3\r\n");
    ASSERT_EQ(doc().rowcount(), last + 3);
    range(4, last + 2, 4, last + 2);
    ASSERT_TRUE(open());
    EXPECT_EQ(window->windowTitle(), "Counter, row 101");
    // Deleting it makes the later open() succeed only if a new window appears.
    delete window;
    EXPECT_EQ(doc().cell(0, last + 1), "100");
    // Two rows removed and brought back by Undo.
    grid->selectgridrow(5);
    // Covers rows 5 and 6 over the full width, so the removal takes the count from 104 to 102.
    grid->selectrange(1, 5, doc().colcount() - 1, 6);
    form->openmenutarget("!remove");
    ASSERT_EQ(doc().rowcount(), last + 1);
    form->undo();
    ASSERT_EQ(doc().rowcount(), last + 3);
    // A stored number is the grid row less 2: row 3 holds 1 and row 103 holds 101. Checking every
    // data row shows that Undo left no gap or repeat after the two rows returned.
    for (int r = FIXEDROWS; r < doc().rowcount(); ++r)
        EXPECT_EQ(doc().cell(0, r), QString::number(r - 2)) << r;
    range(4, last + 2, 4, last + 2);
    ASSERT_TRUE(open());
    EXPECT_EQ(window->windowTitle(), "Counter, row 101");
}

TEST_F(CounterTest, CountersStartFromTheCellsAndWriteBackOnClosing) {
    // Column 5 stays empty in this row, so the three starts are 4, 0 for the empty cell and 0 for
    // "x".
    doc().setcell(4, 5, "4");
    doc().setcell(6, 5, "x");
    doc().setcell(5, 2, "Beetles");
    range(4, 5, 6, 5);
    ASSERT_TRUE(open());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Counter, row 3");
    EXPECT_EQ(window->N, 3);
    EXPECT_EQ(window->row, 5);
    EXPECT_EQ(window->colstart, 4);
    EXPECT_EQ(window->width(), 122 * 3 + 140);
    EXPECT_EQ(window->Rectangle1->width(), 122 * 3 + 1);
    EXPECT_EQ(window->Rectangle1->height(), 149);
    // A bar shows the counter's share of the total in percent: 4 of 4 is 100 here, and after the
    // clicks below 3 of 4 is 75 and 1 of 4 is 25.
    const int counts[] = {4, 0, 0}, bars[] = {100, 0, 0};
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(panel(i)->count, counts[i - 1]);
        EXPECT_EQ(panel(i)->edit->text(), QString::number(counts[i - 1]));
        EXPECT_EQ(panel(i)->progressbar->value(), bars[i - 1]);
        EXPECT_EQ(panel(i)->plusbutton->text(), "+ " + QString::number(i));
        EXPECT_EQ(panel(i)->minusbutton->text(), "-");
        EXPECT_EQ(panel(i)->size(), QSize(115, 127));
        // Panels are 115 wide and placed 122 apart, so panel 2 starts at 126 and a gap of 7 is
        // left between neighbours.
        EXPECT_EQ(panel(i)->pos(), QPoint(122 * (i - 1) + 4, 4));
    }
    EXPECT_EQ(panel(2)->namelabel->text(), "Beetles");
    EXPECT_EQ(window->Edit1->text(), "4");
    EXPECT_EQ(window->closeButton->text(), "Close");
    EXPECT_EQ(window->beepCheck->text(), "Beep each");
    EXPECT_EQ(window->beep10Check->text(), "Beep every 10");

    // "+", keys, "-" and a "-" at 0.
    panel(2)->plusbutton->click();
    key("3");
    key("3");
    key("C"); // upper case: nothing
    key("9"); // no counter 9
    panel(1)->minusbutton->click();
    panel(3)->minusbutton->click();
    panel(3)->minusbutton->click();
    // Counter 1 went from 4 to 3, counter 2 from 0 to 1, and counter 3 up to 2 by keys and back to
    // 0, so the total is 4 again.
    EXPECT_EQ(panel(1)->count, 3);
    EXPECT_EQ(panel(2)->count, 1);
    EXPECT_EQ(panel(3)->count, 0);
    EXPECT_EQ(window->totalcount, 4);
    EXPECT_EQ(window->Edit1->text(), "4");
    EXPECT_EQ(panel(1)->progressbar->value(), 75);
    EXPECT_EQ(panel(2)->progressbar->value(), 25);
    // The third "-" found counter 3 at 0: no line.
    EXPECT_EQ(window->Memo1->toPlainText(), "Beetles\nC\nC\nA -\nC -\nC -");
    EXPECT_EQ(beeps, 0);
    // Nothing reaches the grid before closing.
    EXPECT_EQ(doc().cell(4, 5), "4");
    // Cleared here so that the flag seen after closing can come only from writing the counts.
    doc().dirtyflag = false;
    const int before = snapshots();
    window->closeButton->click();
    QApplication::processEvents();
    EXPECT_FALSE(window);
    EXPECT_EQ(doc().cell(4, 5), "3");
    EXPECT_EQ(doc().cell(5, 5), "1");
    EXPECT_EQ(doc().cell(6, 5), "0");
    EXPECT_TRUE(doc().dirtyflag);
    // Three cells changed, but they are recorded as one step.
    EXPECT_EQ(snapshots(), before + 1);
}

TEST_F(CounterTest, HalvesGoToEvenAndAreWrittenSoWithoutCounting) {
    doc().setcell(4, 3, "2.5");
    doc().setcell(5, 3, "3.5");
    doc().setcell(6, 3, "-1");
    range(1, 3, 6, 3); // from a fixed column: counting starts at column 4
    ASSERT_TRUE(open());
    EXPECT_EQ(window->colstart, 4);
    ASSERT_EQ(window->N, 3);
    EXPECT_EQ(panel(1)->count, 2);
    EXPECT_EQ(panel(2)->count, 4);
    // The negative start takes part in the total: 2 + 4 - 1 = 5.
    EXPECT_EQ(window->totalcount, 5);
    // A negative counter keeps decreasing; its bar stops at 0.
    panel(3)->minusbutton->click();
    EXPECT_EQ(panel(3)->count, -2);
    EXPECT_EQ(panel(3)->progressbar->value(), 0);
    window->close();
    // Counters 1 and 2 were never clicked, yet their cells lose the halves, because closing writes
    // the count whether or not it moved.
    EXPECT_EQ(doc().cell(4, 3), "2");
    EXPECT_EQ(doc().cell(5, 3), "4");
    EXPECT_EQ(doc().cell(6, 3), "-2");
}

TEST_F(CounterTest, ManyCountersGeometryAndKeys) {
    struct Case {
        // Eight panels fit in a row: 122 * 8 + 140 = 1116, which stays the width for more
        // counters. Two would need only 384, so 400 is the least width. A second row adds 145 to
        // the height, 149 becoming 294.
        int n, width, rectheight;
    } cases[] = {{1, 400, 149}, {2, 400, 149}, {9, 1116, 294}, {40, 1116, 874}};
    // Forty counters from column 4 reach column 43, beyond the 30 columns of a new document.
    doc().setcolcount(50);
    for (const Case& c : cases) {
        range(4, 3, 3 + c.n, 3);
        ASSERT_TRUE(open());
        ASSERT_EQ(window->N, c.n);
        EXPECT_EQ(window->width(), c.width) << c.n;
        EXPECT_EQ(window->Rectangle1->height(), c.rectheight) << c.n;
        if (c.n == 9) {
            // Counter 9 is the first of the second row, so it is back at the left edge and 145
            // lower than counter 1.
            EXPECT_EQ(panel(9)->pos(), QPoint(4, 149));
        }
        if (c.n == 40) {
            EXPECT_EQ(panel(10)->plusbutton->text(), "+ 0");
            EXPECT_EQ(panel(36)->plusbutton->text(), "+ Z");
            EXPECT_EQ(panel(37)->plusbutton->text(), "+");
            key("0");
            key("z");
            EXPECT_EQ(panel(10)->count, 1);
            EXPECT_EQ(panel(36)->count, 1);
        }
        window->close();
    }
}

TEST_F(CounterTest, SelectionsThatAreRefused) {
    struct Case {
        // The ranges fail for different reasons: two rows, then row 2, which holds the column
        // names, then columns 1 to 3, which lie before the first data column.
        int left, top, right, bottom;
        const char* message;
    } cases[] = {{4, 3, 5, 4, "Must select one row only"},
                 {4, 2, 5, 2, "Must select one data row"},
                 {1, 4, 3, 4, "Must select one row and at least one data column"}};
    form->rowAttribCheck->setChecked(true);
    form->colAttribCheck->setChecked(true);
    for (const Case& c : cases) {
        range(c.left, c.top, c.right, c.bottom);
        dialogs.clear();
        open();
        EXPECT_EQ(dialogs.last(), c.message);
        EXPECT_FALSE(window && window->isVisible());
    }
    // A whole column: more than one row.
    grid->selectgridcolumn(5);
    dialogs.clear();
    open();
    EXPECT_EQ(dialogs.last(), "Must select one row only");
    // Nothing selected: never the remembered range.
    range(4, 3, 5, 3);
    // The range just set would be accepted by itself, so the refusal comes from the change of
    // mode.
    form->dragRadio->setChecked(true);
    dialogs.clear();
    open();
    EXPECT_EQ(dialogs.last(), "Must select one row and at least one data column");
    EXPECT_FALSE(window && window->isVisible());
}

TEST_F(CounterTest, BeepsEachOrEveryTen) {
    // The starts are 8 and 0, and "every 10" goes by the total, not by one counter: counter 2
    // stands at only 1 when the beep comes.
    range(4, 3, 5, 3);
    doc().setcell(4, 3, "8");
    ASSERT_TRUE(open());
    window->beep10Check->setChecked(true);
    key("1"); // 9
    EXPECT_EQ(beeps, 0);
    key("2"); // 10
    EXPECT_EQ(beeps, 1);
    key("2"); // 11
    EXPECT_EQ(beeps, 1);
    window->beepCheck->setChecked(true);
    window->beep10Check->setChecked(false);
    key("2");
    panel(1)->minusbutton->click();
    // One beep from reaching 10, one for the key and one for the "-", which beeps as well.
    EXPECT_EQ(beeps, 3);
    window->close();
}

TEST_F(CounterTest, QuittingWritesTheCountsBeforeTheQuestion) {
    range(4, 3, 4, 3);
    // With the flag cleared, the question about unsaved changes can appear only if the count was
    // written to the grid before the form looked at the flag.
    doc().dirtyflag = false;
    ASSERT_TRUE(open());
    key("1");
    // The answer has to be set before close(), which asks the question while it runs.
    dialogs.answerno();
    form->close();
    ASSERT_EQ(dialogs.texts.size(), 1u);
    EXPECT_EQ(dialogs.last(), "There are unsaved changes. Do you really want to quit?");
    EXPECT_EQ(doc().cell(4, 3), "1");
    // Closing later writes nothing new, so it records nothing.
    const int before = snapshots();
    window->close();
    EXPECT_EQ(snapshots(), before);
}

TEST_F(CounterTest, SecondRunWritesTheOpenSetFirstAndVanishedCellsAreSkipped) {
    range(4, 3, 5, 3);
    ASSERT_TRUE(open());
    // A plain pointer kept for comparison, since open() assigns window again.
    TcounterForm* first = window;
    key("2");
    key("2");
    range(4, 6, 4, 6);
    ASSERT_EQ(open(), first); // the same window
    // The counts of row 3 are written before the window is set up for row 6, so starting a second
    // run loses nothing.
    EXPECT_EQ(doc().cell(5, 3), "2");
    EXPECT_EQ(doc().cell(4, 3), "0");
    EXPECT_EQ(window->N, 1);
    EXPECT_EQ(window->row, 6);
    EXPECT_EQ(window->windowTitle(), "Counter, row 4");
    key("1");
    // The row goes before the window closes: nothing is written, nothing breaks.
    doc().setrowcount(5);
    window->close();
    EXPECT_EQ(doc().rowcount(), 5);
}

} // namespace
