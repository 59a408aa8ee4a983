// Removal of uninformative rows and columns: the counts and rules of one line, the order columns
// then rows, and the dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>

#include "app/maingrid.h"
#include "app/mainUnit.h"
#include "app/removenodata.h"
#include "app/removenodataUnit.h"
#include "platform/forms.h"
#include "tests/support/dialogrecorder.h"

namespace {

constexpr Tremovalrules none{}, allzero{true, false, false, false}, allmissing{false, true, false, false},
    singleton{false, false, true, false}, constant{false, false, false, true};

// The verdict on a column of cells (one cell per data row; the column scan reads letter codes).
bool columnremoved(const std::vector<QString>& cells, const Tremovalrules& rules, const QString& type = "-") {
    Tdocument d;
    d.initializeGrid();
    for (size_t i = 0; i < cells.size(); ++i)
        d.setcell(FIXEDCOLS, FIXEDROWS + static_cast<int>(i), cells[i]);
    d.setcell(FIXEDCOLS, 1, type);
    return uninformativecolumns(d, rules)[FIXEDCOLS] != 0;
}

TEST(RemoveNodata, ColumnRules) {
    struct Case {
        std::vector<QString> cells;
        bool zero, missing, single, constant;
    } cases[] = {
        {{"0", "?", "0"}, true, false, false, true},
        {{"?"}, true, true, false, true},
        {{"?", "", "?"}, true, true, false, true},
        {{"", "", ""}, false, false, false, false}, // empty: never removed
        {{"A", "a", "A"}, false, false, false, true},
        {{"A", "G"}, false, false, false, false},
        {{"A", "?"}, false, false, true, true},
        {{"C", "1"}, false, false, false, true}, // C reads 1
        {{"U", "U"}, false, false, false, true}, // U is a text value: no numeric cell
        {{"Oslo", "Bergen"}, false, false, false, true},
        {{"0", "3", "0", ""}, false, false, true, false},
        {{"5", "5.0", "?"}, false, false, false, true},
        {{"2", "1"}, false, false, false, false},
        {{"-0", "0"}, true, false, false, true},
        // Short numbers and the general reader agree to the last bit.
        {{"0.1", "0.10", "1e-1", ".1", "+0.1"}, false, false, false, true},
        {{"0.3", "0.30000000000000004"}, false, false, false, false},
        {{"123456789012345.6", "1234567890123456e-1"}, false, false, false, true},
    };
    for (const Case& c : cases) {
        const std::string what = c.cells.empty() ? "" : c.cells.front().toStdString() + "...";
        EXPECT_EQ(columnremoved(c.cells, allzero), c.zero) << what;
        EXPECT_EQ(columnremoved(c.cells, allmissing), c.missing) << what;
        EXPECT_EQ(columnremoved(c.cells, singleton), c.single) << what;
        EXPECT_EQ(columnremoved(c.cells, constant), c.constant) << what;
        EXPECT_FALSE(columnremoved(c.cells, none)) << what;
        EXPECT_FALSE(columnremoved(c.cells, Tremovalrules{true, true, true, true}, "Group")) << what;
    }
}

TEST(RemoveNodata, RowsReadNoLettersAndCountGroupColumns) {
    Tdocument d;
    d.initializeGrid();
    // Row 3: letters only (constant in the row scan, no numeric cell); row 4: its only non-zero
    // cell in a Group column (one numeric cell: constant); row 5: all zero; row 6: empty.
    d.setcell(4, 3, "A");
    d.setcell(5, 3, "G");
    d.setcell(4, 4, "0");
    d.setcell(6, 4, "x");
    d.setcell(6, 1, "Group");
    d.setcell(4, 5, "0");
    d.setcell(5, 5, "0");
    const std::vector<char> c = uninformativerows(d, constant);
    EXPECT_TRUE(c[3]);
    EXPECT_TRUE(c[4]);
    EXPECT_TRUE(c[5]);
    EXPECT_FALSE(c[6]);
    const std::vector<char> z = uninformativerows(d, allzero);
    EXPECT_FALSE(z[3]); // letters are text values here
    EXPECT_FALSE(z[4]);
    EXPECT_TRUE(z[5]);
    EXPECT_FALSE(z[6]);
}

TEST(RemoveNodata, SingletonColumnsThenTheRowsTheyLeftAllZero) {
    Tdocument d;
    d.initializeGrid();
    // Presence-absence: taxa in columns 4-6, samples in rows 3-5.
    const char* m[3][3] = {{"1", "1", "0"}, {"0", "0", "1"}, {"1", "1", "0"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            d.setcell(4 + c, 3 + r, m[r][c]);
    d.setcell(4, 2, "t1");
    d.setcell(5, 2, "t2");
    const int rows = d.rowcount(), cols = d.colcount();
    removeuninformative(d, allzero, singleton);
    // Column 6 (one presence) goes; then row 4 is all zero and goes too.
    EXPECT_EQ(d.colcount(), cols - 1);
    EXPECT_EQ(d.rowcount(), rows - 1);
    EXPECT_EQ(d.cell(4, 2), "t1");
    EXPECT_EQ(d.cell(5, 2), "t2");
    EXPECT_EQ(d.cell(6, 2), "D"); // the empty column that followed
    EXPECT_EQ(d.cell(4, 4), "1");
    EXPECT_EQ(d.cell(5, 4), "1");
    EXPECT_EQ(d.cell(6, 4), "");
    EXPECT_EQ(d.cell(3, 4), "3"); // the third sample
}

TEST(RemoveNodata, DialogRemovesRecordsAndCloses) {
    DialogRecorder dialogs;
    auto form = std::make_unique<TmainForm>();
    mainForm = form.get();
    Tdocument& doc = form->document();
    doc.setcell(4, 3, "0");
    doc.setcell(4, 4, "0");
    doc.setcell(5, 3, "2");
    doc.setcell(5, 4, "0");
    doc.undosave(false);
    doc.dirtyflag = false;
    form->openmenutarget("TremovenodataForm");
    QPointer<TremovenodataForm> w;
    for (QWidget* f : openforms())
        if (auto* r = qobject_cast<TremovenodataForm*>(f))
            w = r;
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Remove uninformative rows/columns");
    for (QCheckBox* b : w->findChildren<QCheckBox*>())
        EXPECT_FALSE(b->isChecked()) << b->text().toStdString();
    EXPECT_EQ(w->computeButton->text(), "Remove");
    EXPECT_EQ(w->singletonrowCheck->text(), "Singleton rows");
    w->allzerocolumnCheck->setChecked(true);
    w->allzerorowCheck->setChecked(true);
    const int rows = doc.rowcount(), cols = doc.colcount();
    const size_t entries = doc.undostatelist.size();
    w->computeButton->click();
    QApplication::processEvents();
    EXPECT_FALSE(w); // closed and freed
    EXPECT_EQ(doc.colcount(), cols - 1);
    EXPECT_EQ(doc.rowcount(), rows - 1);
    EXPECT_EQ(doc.cell(4, 3), "2");
    EXPECT_TRUE(doc.dirtyflag);
    EXPECT_EQ(doc.undostatelist.size(), entries + 1);
    EXPECT_EQ(form->maingrid()->currentIndex().column() + 1, FIXEDCOLS);
    EXPECT_EQ(form->maingrid()->currentIndex().row() + 1, FIXEDROWS);
    form->undo();
    EXPECT_EQ(doc.cell(4, 3), "0");
    EXPECT_EQ(doc.cell(5, 3), "2");
    mainForm = nullptr;
}

} // namespace
