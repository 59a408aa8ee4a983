// The Edit menu's commands: inserting and removing rows and columns, Find, Find previous, Replace
// and Fill, with the document's insertion and deletion routines beneath them.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

#include "app/findreplace.h"
#include "app/formats/staging.h"
#include "app/maingrid.h"
#include "app/mainUnit.h"
#include "platform/colors.h"
#include "platform/findreplacedialog.h"
#include "tests/support/dialogrecorder.h"
#include "tests/support/gridtesting.h"

namespace {

// ---- the document's insertion and deletion ---------------------------------------------------

// A grid whose data cells name themselves: "c.r".
void label(Tdocument& d) {
    // Names fill data rows 3 to 11 and data columns 4 to 9, so "4.5" is column 4, row 5. A test
    // that shifts cells has to look inside this block to recognise where a cell came from.
    for (int r = FIXEDROWS; r < 12; ++r)
        for (int c = FIXEDCOLS; c < 10; ++c)
            d.setcell(c, r, QString("%1.%2").arg(c).arg(r));
}

// Three rows go in at row 5 and the same three come out again, so the deletion is checked against
// the state before the insertion. The coloured swatch on row 5 shows whether row attributes travel
// with the cells.
TEST(DocumentShape, InsertAndDeleteRowsMoveCellsAndSwatchesInOneModelChange) {
    Tdocument d;
    d.initializeGrid();
    label(d);
    d.setrowswatch(5, 0xFFFF0000u);
    const int rows = d.rowcount();
    QSignalSpy inserted(&d, &QAbstractItemModel::rowsInserted);
    d.insertrows(5, 3);
    // The model announces the three rows with a single rowsInserted signal; one signal per row
    // would give 3 here.
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(d.rowcount(), rows + 3);
    EXPECT_EQ(d.cell(4, 4), "4.4");
    // The new rows 5 to 7 start with empty cells and black swatches. The red of old row 5 must not
    // stay behind at its old index.
    for (int r = 5; r < 8; ++r) {
        EXPECT_EQ(d.cell(4, r), "") << r;
        EXPECT_EQ(d.rowswatch(r), clBlack) << r;
    }
    // Old row 5 now sits at 5 + 3 = 8 with its swatch.
    EXPECT_EQ(d.cell(4, 8), "4.5");
    EXPECT_EQ(d.rowswatch(8), 0xFFFF0000u);
    EXPECT_EQ(d.cell(3, 8), "3"); // the name moves with its row

    QSignalSpy removed(&d, &QAbstractItemModel::rowsRemoved);
    d.deleterows(5, 3);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(d.rowcount(), rows);
    EXPECT_EQ(d.cell(4, 5), "4.5");
    EXPECT_EQ(d.rowswatch(5), 0xFFFF0000u);
    // Clipped at the end; nothing for counts below 1 or row 0.
    d.deleterows(rows - 2, 10);
    // Two rows exist from index rows - 2 onwards, so the count of 10 is cut down to 2 instead of
    // being refused.
    EXPECT_EQ(d.rowcount(), rows - 2);
    d.insertrows(3, 0);
    d.insertrows(3, -4);
    d.deleterows(0, 0);
    EXPECT_EQ(d.rowcount(), rows - 2);
    // An index equal to the row count, one past the last row, is valid for insertion and brings
    // back the two rows just removed.
    d.insertrows(d.rowcount(), 2); // appends
    EXPECT_EQ(d.rowcount(), rows);
}

// The type picture is kept apart from the cell text, so both are checked after each shift: column
// 6 carries the type "Group" and its picture "g_blue" through an insertion and a deletion.
TEST(DocumentShape, InsertAndDeleteColumnsMoveCellsAndPictures) {
    Tdocument d;
    d.initializeGrid();
    label(d);
    d.setcell(6, 1, "Group");
    d.settypepicturefortype(6, "Group");
    const int cols = d.colcount();
    QSignalSpy inserted(&d, &QAbstractItemModel::columnsInserted);
    // Two columns at index 5 push column 5 to 7 and column 6 to 8, while column 4 stays.
    d.insertcols(5, 2);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(d.colcount(), cols + 2);
    EXPECT_EQ(d.cell(4, 3), "4.3");
    EXPECT_EQ(d.cell(5, 3), "");
    EXPECT_EQ(d.typepicture(5), "");
    EXPECT_EQ(d.cell(8, 3), "6.3");
    EXPECT_EQ(d.cell(8, 1), "Group");
    EXPECT_EQ(d.typepicture(8), "g_blue");
    // Index 6 is now one of the new columns, so the picture that used to be there must be gone.
    EXPECT_EQ(d.typepicture(6), "");
    // Columns 4, 5 and 6 go, that is old column 4 and the two empty ones. Old column 5 drops from
    // 7 to 4 and old column 6 from 8 to 5, leaving cols + 2 - 3 = cols - 1 columns.
    d.deletecols(4, 3);
    EXPECT_EQ(d.colcount(), cols - 1);
    EXPECT_EQ(d.cell(4, 3), "5.3");
    EXPECT_EQ(d.cell(5, 1), "Group");
    EXPECT_EQ(d.typepicture(5), "g_blue");
    EXPECT_EQ(d.cell(0, 3), "1"); // column 0 never moves
}

// The marks refer to positions before the deletion. Rows 4, 5 and 8 and columns 4 and 6 are not
// contiguous, so a routine that shifted the grid while still reading old indexes would take the
// wrong ones.
TEST(DocumentShape, MarkedRowsAndColumnsGoInOnePassKeepingOrder) {
    Tdocument d;
    d.initializeGrid();
    label(d);
    d.setrowswatch(6, 0xFF00FF00u);
    d.settypepicture(7, "n_blue");
    // One flag per grid row or column, fixed ones included, so the index into the vector is the
    // grid index itself.
    std::vector<char> rows(static_cast<size_t>(d.rowcount()), 0), cols(static_cast<size_t>(d.colcount()), 0);
    rows[4] = rows[5] = rows[8] = 1;
    cols[4] = cols[6] = 1;
    const int nr = d.rowcount(), nc = d.colcount();
    QSignalSpy reset(&d, &QAbstractItemModel::modelReset);
    d.deletemarkedcols(cols);
    d.deletemarkedrows(rows);
    // Each call resets the model once, however many rows or columns it takes out.
    EXPECT_EQ(reset.count(), 2);
    EXPECT_EQ(d.rowcount(), nr - 3);
    EXPECT_EQ(d.colcount(), nc - 2);
    // Rows 3, 6, 7, 9 … and columns 5, 7, 8 … remain.
    EXPECT_EQ(d.cell(4, 3), "5.3");
    // New column 5 is old column 7 and new row 4 is old row 6, hence "7.6". The swatch of row 6
    // and the picture of column 7 are expected at the same new places below.
    EXPECT_EQ(d.cell(5, 4), "7.6");
    EXPECT_EQ(d.cell(6, 5), "8.7");
    EXPECT_EQ(d.cell(4, 6), "5.9");
    EXPECT_EQ(d.rowswatch(4), 0xFF00FF00u);
    EXPECT_EQ(d.typepicture(5), "n_blue");
    // Nothing marked: no model change.
    d.deletemarkedrows(std::vector<char>(3, 0));
    // Vectors shorter than the grid, even an empty one, are accepted and count as nothing marked.
    d.deletemarkedcols({});
    EXPECT_EQ(reset.count(), 2);
}

// ---- matching and the search order -------------------------------------------------------------

TEST(FindReplace, CellMatching) {
    // The last flag is the expected result. The word "empty" in either case matches a cell without
    // text, even with case sensitivity on, while an empty search text matches nothing, not even an
    // empty cell. Whole word means the entire cell: "5" is found inside "5.2" without it and not
    // with it.
    struct Case {
        const char* cell;
        const char* find;
        bool casesensitive, wholeword, match;
    } cases[] = {
        {"", "empty", false, false, true},          {"", "EmPtY", true, true, true},
        {"x", "empty", false, false, false},        {"", "", false, false, false},
        {"abc", "", false, false, false},           {"15", "5", false, false, true},
        {"5.2", "5", false, false, true},           {"15", "5", false, true, false},
        {"5.2", "5", false, true, false},           {"5", "5", false, true, true},
        {"xABCx", "abc", false, false, true},       {"xABCx", "abc", true, false, false},
        {"ABC", "abc", false, true, true},          {"ABC", "abc", true, true, false},
        {"\u00c4x", "\u00e4", false, false, false}, // only ASCII letters change case
    };
    for (const Case& c : cases)
        EXPECT_EQ(findmatches(QString::fromUtf8(c.cell), QString::fromUtf8(c.find),
                              Tfindoptions{c.casesensitive, c.wholeword}),
                  c.match)
            << c.cell << " / " << c.find;
    // The a-umlaut stays as it is while a, b and z are raised, which is why the last matching case
    // above fails although case is ignored.
    EXPECT_EQ(asciiupper(QString::fromUtf8("abz\u00e4AZ")), QString::fromUtf8("ABZ\u00e4AZ"));
}

// The search runs down each column and then on to the next one, and c and r are both its start and
// its result. The area is 3 by 3 cells with hits at (4,4) and (6,3).
TEST(FindReplace, SearchWrapsBothWaysAndEndsEverywhere) {
    Tdocument d;
    d.initializeGrid();
    d.setrowcount(6); // data rows 3-5
    d.setcolcount(7); // data columns 4-6
    d.setcell(4, 4, "hit");
    d.setcell(6, 3, "hit");
    const Tsearcharea a = searcharea(d);
    const Tfindoptions o;
    int c = 4, r = 5;
    // From (4,5) the rest of column 4 and the whole of column 5 miss, so the first hit is at the
    // top of column 6.
    ASSERT_TRUE(findcell(d, a, "hit", o, c, r, false));
    EXPECT_EQ(c, 6);
    EXPECT_EQ(r, 3);
    c = 6, r = 4; // past the last: wraps to the first column
    ASSERT_TRUE(findcell(d, a, "hit", o, c, r, false));
    EXPECT_EQ(c, 4);
    EXPECT_EQ(r, 4);
    c = 4, r = 3; // backward from the first cell wraps to the last column
    ASSERT_TRUE(findcell(d, a, "hit", o, c, r, true));
    EXPECT_EQ(c, 6);
    EXPECT_EQ(r, 3);
    // Not found: the position stays.
    c = 5, r = 4;
    // With no match the search must stop after one round in either direction and leave c and r
    // alone, because callers keep them as the place to go on from.
    EXPECT_FALSE(findcell(d, a, "miss", o, c, r, false));
    EXPECT_FALSE(findcell(d, a, "miss", o, c, r, true));
    EXPECT_EQ(c, 5);
    EXPECT_EQ(r, 4);
    // A position outside the grid restarts at the first cell; an empty area ends at once.
    c = 40, r = 900;
    ASSERT_TRUE(findcell(d, a, "hit", o, c, r, false));
    EXPECT_EQ(c, 4);
    EXPECT_EQ(r, 4);
    Tsearcharea none = a;
    // A last row of 2 lies above the first data row 3, so the area holds no cell; the search has
    // to return false rather than go round for ever.
    none.lastrow = 2;
    c = 4, r = 3;
    EXPECT_FALSE(findcell(d, none, "hit", o, c, r, false));
}

// ---- the commands in the main window ---------------------------------------------------------

class EditMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TmainForm>();
        mainForm = form.get();
        grid = form->maingrid();
    }
    // The form is destroyed with the fixture, after TearDown, so the global pointer is cleared
    // while the window still exists and does not dangle into the next test.
    void TearDown() override { mainForm = nullptr; }
    Tdocument& doc() { return form->document(); }
    void range(int left, int top, int right, int bottom) { selectcells(grid, left, top, right, bottom); }
    // Tests compare this count before and after a command, since the window may already hold
    // snapshots when a test begins.
    int snapshots() const { return wholegridsnapshots(form->document()); }
    TfindDialog* finddialog() {
        form->openmenutarget("!find");
        return form->TMSFMXFindDialog1;
    }
    // Opens the dialog through its menu command and fills it in, but does not press Replace; the
    // caller does that after taking its counts.
    TreplaceDialog* replacedialog(const QString& f, const QString& t, bool wholeword = false) {
        form->openmenutarget("!replace");
        TreplaceDialog* d = form->TMSFMXReplaceDialog1;
        d->findEdit->setEditText(f);
        d->replaceEdit->setEditText(t);
        d->wholeCheck->setChecked(wholeword);
        return d;
    }
    // The selected cell after a search.
    std::pair<int, int> selected() {
        // The expectations make sure that a search selects exactly one cell. They do not stop the
        // test, so the top left corner is returned even when they fail.
        const Tselection& s = doc().selection;
        EXPECT_EQ(s.mode, TselectionMode::CellRange);
        EXPECT_EQ(s.left, s.right);
        EXPECT_EQ(s.top, s.bottom);
        return {s.left, s.top};
    }
    // Declared before the form and therefore destroyed after it, so the recorder outlives the
    // window.
    DialogRecorder dialogs;
    std::unique_ptr<TmainForm> form;
    TmainGrid* grid = nullptr;
};

TEST_F(EditMenuTest, MenuItemsAndDialogCaptions) {
    for (const char* item : {"Insert more rows ...", "Insert more columns ...", "Remove", "Find ...", "Replace ...",
                             "Fill ...", "Remove uninformative rows/columns ...", "Counter ..."}) {
        QAction* a = form->menuaction({"Edit", item});
        ASSERT_TRUE(a) << item;
        EXPECT_TRUE(a->isEnabled()) << item;
    }
    TfindDialog* f = finddialog();
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(f->isModal());
    EXPECT_EQ(f->windowTitle(), "Find");
    EXPECT_FALSE(f->caseCheck->isChecked());
    EXPECT_FALSE(f->wholeCheck->isChecked());
    EXPECT_TRUE(f->closeCheck->isChecked());
    EXPECT_EQ(f->closeCheck->text(), "Close if Found");
    EXPECT_EQ(f->wholeCheck->text(), "Whole word Only");
    EXPECT_EQ(f->previousButton->text(), "Previous");
    TreplaceDialog* r = replacedialog("", "");
    EXPECT_EQ(r->windowTitle(), "Replace");
    EXPECT_FALSE(r->isModal());
    // The drop-down offers the special word "empty", yet the edit field is blank, so having the
    // entry in the list does not make it the search text.
    ASSERT_EQ(r->findEdit->count(), 1);
    EXPECT_EQ(r->findEdit->itemText(0), "empty");
    EXPECT_EQ(r->findtext(), "");
    EXPECT_EQ(r->replaceButton->text(), "Replace");
}

// Column 4 has text in rows 3, 4 and 6, so going down it the empty cells are rows 5, 7, 8 and so
// on. The search text is in capitals to show that the special word ignores case.
TEST_F(EditMenuTest, FindEmptyStepsThroughEmptyCellsAndPreviousGoesBack) {
    // Data rows 3-5 of the first column filled but its third data cell (row 5).
    doc().setcell(4, 3, "1");
    doc().setcell(4, 4, "2");
    doc().setcell(4, 6, "4");
    TfindDialog* f = finddialog();
    // The box is checked by default and would close the dialog at the first match, before the
    // following clicks.
    f->closeCheck->setChecked(false);
    f->findEdit->setEditText("EMPTY");
    f->findButton->click();
    EXPECT_EQ(selected(), std::make_pair(4, 5));
    // The next start is the row after the match; starting at row 5 again would find the same cell
    // for ever.
    EXPECT_EQ(form->findstartrow, 6);
    EXPECT_TRUE(f->isVisible());
    f->findButton->click();
    EXPECT_EQ(selected(), std::make_pair(4, 7));
    // Previous examines the cell after the match first: row 8 is empty too.
    f->previousButton->click();
    EXPECT_EQ(selected(), std::make_pair(4, 8));
    f->previousButton->click();
    EXPECT_EQ(selected(), std::make_pair(4, 7));
    // The match at row 7 left the start one row above it, at 6. That cell holds "4", so the search
    // goes on up to row 5.
    f->previousButton->click();
    EXPECT_EQ(selected(), std::make_pair(4, 5));
    EXPECT_TRUE(dialogs.texts.empty());
    // "Close if Found" closes the dialog on a match.
    f->closeCheck->setChecked(true);
    f->findButton->click();
    EXPECT_FALSE(f->isVisible());
}

TEST_F(EditMenuTest, FindNotFoundKeepsPositionAndEmptyTextFindsNothing) {
    doc().setcell(5, 9, "15");
    TfindDialog* f = finddialog();
    for (const QString& text : {QString("16"), QString()}) {
        // A start in the middle of the grid, away from the first cell, makes any movement after a
        // failed search visible.
        form->findstartcol = 6;
        form->findstartrow = 20;
        f->findEdit->setEditText(text);
        dialogs.clear();
        f->findButton->click();
        f->previousButton->click();
        // One message per button, and none that is left over from the previous text.
        EXPECT_EQ(dialogs.texts, (std::vector<QString>{"Not found", "Not found"})) << text.toStdString();
        EXPECT_EQ(form->findstartcol, 6);
        EXPECT_EQ(form->findstartrow, 20);
    }
    // A position beyond the grid (it shrank) starts again at the first cell.
    form->findstartcol = 500;
    form->findstartrow = 5000;
    f->findEdit->setEditText("5");
    f->findButton->click();
    // Whole word is off, so "5" is found inside "15".
    EXPECT_EQ(selected(), std::make_pair(5, 9));
}

// One match is in an attribute column and one in an attribute row. While both are hidden the
// search must not select a cell the user cannot see.
TEST_F(EditMenuTest, SearchVisitsAttributesOnlyWhileShown) {
    doc().setcell(2, 7, "Star");
    doc().setcell(6, 2, "Star gazers");
    TfindDialog* f = finddialog();
    f->closeCheck->setChecked(false);
    f->findEdit->setEditText("star");
    dialogs.clear();
    f->findButton->click();
    f->previousButton->click();
    EXPECT_EQ(dialogs.texts, (std::vector<QString>{"Not found", "Not found"}));
    form->rowAttribCheck->setChecked(true);
    form->colAttribCheck->setChecked(true);
    // Showing the attributes puts the start at (1,1), the first cell of the larger area. From
    // there column 2 comes before column 6, and the third search wraps round to the first match.
    EXPECT_EQ(form->findstartcol, 1);
    EXPECT_EQ(form->findstartrow, 1);
    f->findButton->click();
    EXPECT_EQ(selected(), std::make_pair(2, 7));
    f->findButton->click();
    EXPECT_EQ(selected(), std::make_pair(6, 2));
    f->findButton->click();
    EXPECT_EQ(selected(), std::make_pair(2, 7));
}

TEST_F(EditMenuTest, ReplaceEveryOccurrenceInTheSelection) {
    // The expected texts belong to rows 3 to 6. Without whole word each "1" inside a cell is
    // replaced, so "21.1" becomes "2one.one"; with it, a cell changes only if its entire text is
    // "1". Row 6 is below the selection and stays "1" in both runs.
    struct Case {
        bool wholeword;
        std::vector<QString> expected;
    } cases[] = {{false, {"one", "oneone", "2one.one", "1"}}, {true, {"one", "11", "21.1", "1"}}};
    for (const Case& c : cases) {
        doc().setcell(4, 3, "1");
        doc().setcell(4, 4, "11");
        doc().setcell(4, 5, "21.1");
        doc().setcell(4, 6, "1"); // outside the selection
        range(4, 3, 5, 5);
        const int before = snapshots();
        TreplaceDialog* d = replacedialog("1", "one", c.wholeword);
        d->replaceButton->click();
        for (int r = 3; r <= 6; ++r)
            EXPECT_EQ(doc().cell(4, r), c.expected[static_cast<size_t>(r - 3)]) << r;
        // One snapshot covers the whole run, so a single Undo takes back all replaced cells.
        EXPECT_EQ(snapshots(), before + 1);
        EXPECT_FALSE(d->isVisible());
        EXPECT_TRUE(doc().dirtyflag);
    }
    // The direct setcell calls of the second pass record nothing. Undo therefore returns to the
    // snapshot of the first run, where row 4 is "oneone", and not to the "11" written in between.
    form->undo();
    EXPECT_EQ(doc().cell(4, 3), "one"); // the whole-word run is undone, the first stays
    EXPECT_EQ(doc().cell(4, 4), "oneone");
}

TEST_F(EditMenuTest, ReplaceEmptyFillsEmptyCellsAndNothingFoundKeepsTheDialog) {
    doc().setcell(4, 3, "5");
    // The four selected cells are one with "5" and three empty ones; only the empty ones may take
    // the "?".
    range(4, 3, 5, 4);
    TreplaceDialog* d = replacedialog("EMPTY", "?");
    d->replaceButton->click();
    EXPECT_EQ(doc().cell(4, 3), "5");
    EXPECT_EQ(doc().cell(4, 4), "?");
    EXPECT_EQ(doc().cell(5, 3), "?");
    EXPECT_EQ(doc().cell(5, 4), "?");
    EXPECT_EQ(doc().cell(4, 5), "");
    EXPECT_TRUE(dialogs.texts.empty());
    const int before = snapshots();
    // An empty search text is no substitute for the word "empty": it finds nothing, although the
    // selection could still be searched.
    for (const QString& f : {QString("zzz"), QString()}) {
        d = replacedialog(f, "x");
        dialogs.clear();
        d->replaceButton->click();
        EXPECT_EQ(dialogs.last(), "Not found");
        EXPECT_TRUE(d->isVisible());
    }
    // A replacement that finds nothing must not use up an undo step.
    EXPECT_EQ(snapshots(), before);
}

TEST_F(EditMenuTest, WholeRowSelectionsNeverWriteRowNumbersAndTypeCellsGetPictures) {
    grid->selectgridrow(5);
    replacedialog("EMPTY", "0")->replaceButton->click();
    // The selected row reaches across column 0 and the attribute columns. The number there is row
    // 5 - 2 = 3, and overwriting it would break the row's numbering.
    EXPECT_EQ(doc().cell(0, 5), "3"); // the stored row number
    EXPECT_EQ(doc().cell(4, 5), "0");
    EXPECT_EQ(doc().cell(3, 5), "3");
    // Column header click: Replace writes the type cell too, which takes its picture.
    doc().setcell(6, 1, "Nominal");
    grid->selectgridcolumn(6);
    replacedialog("Nominal", "Group", true)->replaceButton->click();
    EXPECT_EQ(doc().cell(6, 1), "Group");
    // Writing the text "Group" is not enough; the picture has to be set along with it, or the type
    // cell would show the wrong symbol.
    EXPECT_EQ(doc().typepicture(6), "g_blue");
    EXPECT_EQ(doc().cell(6, 0), "C"); // the stored column letter
}

// What Fill touches depends on the kind of selection: a cell range writes attribute cells as well,
// while a whole column is limited to its data.
TEST_F(EditMenuTest, FillWritesTheSelectionRecordsUndoAndMarksChanged) {
    // A cell range writes every selected cell, attribute cells included.
    range(1, 1, 5, 4);
    doc().dirtyflag = false;
    const int before = snapshots();
    // The answer is queued first because the question is asked and answered while the menu command
    // runs.
    dialogs.answervalue("Binary");
    form->openmenutarget("!fill");
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].caption, "Fill selected area");
    EXPECT_EQ(dialogs.requests[0].text, "Value:");
    EXPECT_EQ(dialogs.requests[0].value, "");
    EXPECT_EQ(doc().cell(4, 4), "Binary");
    EXPECT_EQ(doc().cell(3, 3), "Binary");
    EXPECT_EQ(doc().cell(4, 1), "Binary");
    // Column 5 is in the range and row 1 holds the types, so "Binary" becomes its type and brings
    // the matching picture.
    EXPECT_EQ(doc().typepicture(5), "b_blue");
    EXPECT_EQ(doc().cell(6, 4), "");
    EXPECT_EQ(doc().cell(0, 3), "1");
    EXPECT_EQ(snapshots(), before + 1);
    EXPECT_TRUE(doc().dirtyflag);
    form->undo();
    EXPECT_EQ(doc().cell(4, 4), "");
    EXPECT_EQ(doc().cell(3, 3), "1");

    // A whole column: its data cells only.
    grid->selectgridcolumn(5);
    dialogs.answervalue("7");
    form->openmenutarget("!fill");
    EXPECT_EQ(doc().cell(5, 3), "7");
    EXPECT_EQ(doc().cell(5, doc().rowcount() - 1), "7");
    // Type and name stay as they were, in contrast to Replace, which also writes the type cell of
    // a selected column.
    EXPECT_EQ(doc().cell(5, 1), "-");
    EXPECT_EQ(doc().cell(5, 2), "B");
    // Cancel and an empty answer write nothing.
    dialogs.answerno();
    form->openmenutarget("!fill");
    dialogs.answervalue("");
    form->openmenutarget("!fill");
    EXPECT_EQ(doc().cell(5, 3), "7");
}

// The first pass runs in drag mode, the second in select mode with nothing marked yet. Fill must
// not even ask for its value, so no dialog text is expected at all.
TEST_F(EditMenuTest, NothingSelectedRemovesReplacesAndFillsNothing) {
    doc().setcell(4, 3, "1");
    doc().setcell(4, 4, "2");
    grid->selectgridrow(3);
    form->dragRadio->setChecked(true); // drag mode: nothing selected
    for (int pass = 0; pass < 2; ++pass) {
        const int before = snapshots();
        dialogs.clear();
        form->openmenutarget("!remove");
        form->openmenutarget("!fill");
        replacedialog("1", "x")->replaceButton->click();
        EXPECT_TRUE(dialogs.texts.empty());
        EXPECT_EQ(doc().cell(4, 3), "1");
        EXPECT_EQ(snapshots(), before);
        // Prepares the second pass; the switch at the end of that pass is no longer looked at.
        form->selectRadio->setChecked(true); // "Select" with no column marked
    }
}

TEST_F(EditMenuTest, InsertRowsTakeTheAttributesOfTheRowAbove) {
    doc().setcell(4, 6, "x");
    doc().setcell(1, 4, "Red");
    doc().setrowswatch(4, 0xFFFF0000u);
    doc().setcell(2, 4, "Star");
    // The setup above was written directly and is unrecorded. Without this snapshot the later Undo
    // would go back to a grid without the "x".
    doc().undosave(false);
    range(4, 5, 4, 5);
    const int rows = doc().rowcount(), before = snapshots();
    dialogs.answervalue("2");
    form->openmenutarget("!insertrows");
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].caption, "Insert more rows");
    EXPECT_EQ(dialogs.requests[0].text, "Number of rows:");
    EXPECT_EQ(dialogs.requests[0].value, "1");
    EXPECT_EQ(doc().rowcount(), rows + 2);
    // New rows are named by their data row number, 5 - 2 = 3 and 6 - 2 = 4, with an "r" in front
    // that tells them from the old names.
    EXPECT_EQ(doc().cell(3, 5), "r3");
    EXPECT_EQ(doc().cell(3, 6), "r4");
    for (int r : {5, 6}) {
        EXPECT_EQ(doc().cell(1, r), "Red");
        EXPECT_EQ(doc().rowswatch(r), 0xFFFF0000u);
        EXPECT_EQ(doc().cell(2, r), "Star");
    }
    EXPECT_EQ(doc().cell(4, 8), "x");
    EXPECT_EQ(doc().cell(3, 7), "3"); // rows below keep their names
    EXPECT_EQ(snapshots(), before + 1);
    EXPECT_TRUE(doc().doundo);
    form->undo();
    EXPECT_EQ(doc().rowcount(), rows);
    EXPECT_EQ(doc().cell(4, 6), "x");

    // From row 1: inserted at row 3 in black dots.
    range(4, 1, 4, 1);
    dialogs.answervalue("1");
    form->openmenutarget("!insertrows");
    // Row 1 is no data row, so the insertion moves to the first one, row 3. There is no data row
    // above it to copy from, which is why the defaults Black and Dot appear.
    EXPECT_EQ(doc().cell(3, 3), "r1");
    EXPECT_EQ(doc().cell(1, 3), "Black");
    EXPECT_EQ(doc().cell(2, 3), "Dot");
    EXPECT_EQ(doc().cell(3, 4), "1");
}

TEST_F(EditMenuTest, InsertColumnsFromAnAttributeColumn) {
    doc().setcell(4, 3, "a");
    doc().setcell(4, 1, "Group");
    doc().settypepicturefortype(4, "Group");
    doc().undosave(false);
    // Column 2 is an attribute column, so the new columns go in at the first data column, 4, and
    // push the old one to 4 + 3 = 7.
    range(2, 3, 2, 3);
    const int cols = doc().colcount();
    dialogs.answervalue("3");
    form->openmenutarget("!insertcols");
    EXPECT_EQ(dialogs.requests[0].caption, "Insert more columns");
    EXPECT_EQ(dialogs.requests[0].text, "Number of columns:");
    EXPECT_EQ(doc().colcount(), cols + 3);
    for (int c = 4; c <= 6; ++c) {
        EXPECT_EQ(doc().cell(c, 1), "-");
        EXPECT_EQ(doc().cell(c, 2), "c" + QString::number(c - 3));
        EXPECT_EQ(doc().typepicture(c), "");
    }
    EXPECT_EQ(doc().cell(7, 3), "a");
    EXPECT_EQ(doc().typepicture(7), "g_blue");
    form->undo();
    EXPECT_EQ(doc().colcount(), cols);
    EXPECT_EQ(doc().cell(4, 3), "a");
    EXPECT_EQ(doc().typepicture(4), "g_blue");
    // Undo has to move the picture back as well; a copy left at column 7 would not fit that
    // column's type.
    EXPECT_EQ(doc().typepicture(7), "");
}

TEST_F(EditMenuTest, InsertCountsThatAreRefusedOrEmpty) {
    range(4, 5, 4, 5);
    const int rows = doc().rowcount(), cols = doc().colcount();
    // The message is null where no dialog follows the question, and "" where the refusal to grow
    // is expected, which is compared by its beginning only. Counts of 0 and below change nothing
    // but still record a snapshot, while refused or empty answers do not.
    struct Case {
        const char* command;
        const char* answer;
        const char* message; // nullptr: none
        bool snapshot;
    } cases[] = {
        {"!insertrows", "x", "'x' is not a valid integer value", false},
        {"!insertrows", "2.5", "'2.5' is not a valid integer value", false},
        {"!insertcols", "", nullptr, false},
        {"!insertrows", "-3", nullptr, true},
        {"!insertcols", "0", nullptr, true},
        {"!insertrows", "10000000", "", false},
        {"!insertcols", "99990", "", false},
    };
    for (const Case& c : cases) {
        const int before = snapshots();
        dialogs.clear();
        dialogs.answervalue(c.answer);
        form->openmenutarget(c.command);
        EXPECT_EQ(doc().rowcount(), rows) << c.answer;
        EXPECT_EQ(doc().colcount(), cols) << c.answer;
        EXPECT_EQ(snapshots(), before + (c.snapshot ? 1 : 0)) << c.answer;
        if (!c.message) {
            EXPECT_EQ(dialogs.texts.size(), 1u) << c.answer; // the question only
        } else if (*c.message) {
            EXPECT_EQ(dialogs.last(), c.message);
        } else {
            EXPECT_TRUE(dialogs.last().startsWith("The grid cannot grow")) << dialogs.last().toStdString();
        }
    }
}

// A document whose data fill few of the grid's columns can grow as far as its data cells allow:
// only they (rows from 3, columns from 4) count against the cell limit, as when a file is read.
TEST_F(EditMenuTest, InsertCountsOnlyTheDataCellsAgainstTheLimit) {
    // The limits are shared by the whole program. The old value is copied before the test lowers
    // it and put back by the destructor, also when an ASSERT leaves the test early.
    struct Tlimit {
        Tgridlimits saved = gridlimits();
        ~Tlimit() { gridlimits() = saved; }
    } restore;
    gridlimits().cells = 1000;
    // 200 rows of 4 data columns (800 data cells) in a grid of 30 columns (6090 cells).
    doc().setrowcount(FIXEDROWS + 200);
    for (int r = FIXEDROWS; r < doc().rowcount(); ++r)
        for (int c = FIXEDCOLS; c < FIXEDCOLS + 4; ++c)
            doc().setcell(c, r, "1");
    ASSERT_EQ(doc().colcount(), 30);
    // The cases build on each other. The first fills the limit exactly, 250 x 4 = 1000; one more
    // row would make 1004 and a column before the data 250 x 5 = 1250, so both are refused.
    // Columns inserted at 20, behind the last data column 7, add no data cells and are allowed.
    struct Case {
        const char* command;
        int column; // selected
        const char* answer;
        bool refused;
        int rows, cols; // the grid after it
    } cases[] = {
        {"!insertrows", 4, "50", false, 253, 30}, // 250 x 4 data cells
        {"!insertrows", 4, "1", true, 253, 30},   // 251 x 4
        {"!insertcols", 4, "1", true, 253, 30},   // before the data: 250 x 5
        {"!insertcols", 20, "3", false, 253, 33}, // after the data: they stay 250 x 4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << " " << c.answer);
        range(c.column, 5, c.column, 5);
        dialogs.clear();
        dialogs.answervalue(c.answer);
        form->openmenutarget(c.command);
        EXPECT_EQ(doc().rowcount(), c.rows);
        EXPECT_EQ(doc().colcount(), c.cols);
        ASSERT_EQ(dialogs.texts.size(), c.refused ? 2u : 1u); // the question, and the refusal
        if (c.refused)
            EXPECT_TRUE(dialogs.last().startsWith("The grid cannot grow to")) << dialogs.last().toStdString();
    }
}

TEST_F(EditMenuTest, RemoveRowsColumnsOrNothing) {
    // Each cell holds its own row number, so after a removal the text tells which row moved up.
    for (int r = 3; r < 10; ++r)
        doc().setcell(4, r, QString::number(r));
    doc().undosave(false);
    const int rows = doc().rowcount(), cols = doc().colcount();
    grid->selectgridrow(6);
    int before = snapshots();
    form->openmenutarget("!remove");
    EXPECT_EQ(doc().rowcount(), rows - 1);
    EXPECT_EQ(doc().cell(4, 6), "7");
    // Old row 7 was named 7 - 2 = 5 and keeps that name at row 6, leaving a gap in the sequence.
    EXPECT_EQ(doc().cell(3, 6), "5"); // not renumbered
    EXPECT_EQ(snapshots(), before + 1);
    form->undo();
    EXPECT_EQ(doc().cell(4, 6), "6");

    doc().setcell(5, 3, "b");
    grid->selectgridcolumn(4);
    form->openmenutarget("!remove");
    EXPECT_EQ(doc().colcount(), cols - 1);
    EXPECT_EQ(doc().cell(4, 3), "b");

    // A cell range deletes nothing but is still recorded.
    range(4, 3, 5, 5);
    before = snapshots();
    form->openmenutarget("!remove");
    EXPECT_EQ(doc().colcount(), cols - 1);
    EXPECT_EQ(doc().rowcount(), rows);
    EXPECT_EQ(snapshots(), before + 1);
}

} // namespace
