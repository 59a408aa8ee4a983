// Long random sequences of edits on the main window's document, each step undone and redone at
// random: after every Undo and Redo the document must be exactly the one recorded at that place
// of the undo list (cells, names, types, row attributes, type pictures, colour swatches, sizes and
// the caption), and every change must be recorded.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <QBuffer>
#include <QComboBox>
#include <QPushButton>
#include <QStringList>

#include "app/formats/nativefile.h"
#include "app/formats/staging.h"
#include "app/maingrid.h"
#include "app/mainUnit.h"
#include "platform/findreplacedialog.h"
#include "tests/support/dialogrecorder.h"
#include "tests/support/gridtesting.h"

namespace {

// The whole document as plain values, with the stored row numbers; row 0 (the column letters) is
// not part of it.
struct Tstate {
    int rows = 0, cols = 0;
    std::vector<QString> cells; // rows 1.., columns 0..
    std::vector<uint32_t> swatches;
    std::vector<QString> pictures;
    QString caption;
    // Compares all members, so a field added to this struct takes part in the undo check without
    // further code, provided record() fills it.
    bool operator==(const Tstate&) const = default;
};

// Cells are stored row by row from row 1, swatches from the first data row and pictures from the
// first data column. difference() turns indexes back into positions by these same offsets, so both
// have to change together.
Tstate record(const Tdocument& d) {
    Tstate s;
    s.rows = d.rowcount();
    s.cols = d.colcount();
    for (int r = 1; r < s.rows; ++r)
        for (int c = 0; c < s.cols; ++c)
            s.cells.push_back(d.cell(c, r));
    for (int r = FIXEDROWS; r < s.rows; ++r)
        s.swatches.push_back(d.rowswatch(r));
    for (int c = FIXEDCOLS; c < s.cols; ++c)
        s.pictures.push_back(d.typepicture(c));
    s.caption = d.caption();
    return s;
}

// Where two states first differ, for the failure message.
std::string difference(const Tstate& want, const Tstate& got) {
    std::ostringstream out;
    // Sizes come first because the loops below use one index for both states and would run past
    // the end of the smaller one.
    if (want.rows != got.rows || want.cols != got.cols) {
        out << "size " << want.cols << "x" << want.rows << " became " << got.cols << "x" << got.rows;
        return out.str();
    }
    for (size_t i = 0; i < want.cells.size(); ++i)
        if (want.cells[i] != got.cells[i]) {
            const int w = want.cols;
            // With 30 columns, index 64 is column 64 % 30 = 4 and row 64 / 30 + 1 = 3; the 1
            // stands for the row 0 that is not stored.
            out << "cell (" << static_cast<int>(i) % w << ", " << static_cast<int>(i) / w + 1 << ") \""
                << want.cells[i].toStdString() << "\" became \"" << got.cells[i].toStdString() << "\"";
            return out.str();
        }
    for (size_t i = 0; i < want.swatches.size(); ++i)
        if (want.swatches[i] != got.swatches[i]) {
            out << "swatch of row " << i + FIXEDROWS;
            return out.str();
        }
    for (size_t i = 0; i < want.pictures.size(); ++i)
        if (want.pictures[i] != got.pictures[i]) {
            // Row 1 holds the types and is the first row stored, so the grid column is directly
            // the index of its type cell.
            const size_t type = i + FIXEDCOLS;
            out << "picture of column " << i + FIXEDCOLS << " (type \"" << want.cells[type].toStdString() << "\") \""
                << want.pictures[i].toStdString() << "\" became \"" << got.pictures[i].toStdString() << "\"";
            return out.str();
        }
    if (want.caption != got.caption)
        return "caption";
    return "equal";
}

// The test keeps its own list of states beside the document's undo list: states[i] is what the
// document looked like when entry i was recorded. run() makes random steps and compares the
// document with that list after each of them.
class EditSequence : public ::testing::Test {
protected:
    // A fresh main window whose undo list starts anew.
    void start() {
        form = std::make_unique<TmainForm>();
        mainForm = form.get();
        grid = form->maingrid();
        doc = &form->document();
        doc->setcaption("Untitled");
        // The window may have recorded snapshots of its own. Clearing them and saving once makes
        // entry 0 the same document as states[0], caption included.
        doc->undostatelist.clear();
        doc->undopt = 0;
        doc->undosave(false);
        states = {record(*doc)};
    }
    void TearDown() override { mainForm = nullptr; }

    // Gives 0 to n - 1, and n must be above 0. The generator's numbers are fixed by the C++
    // standard, unlike those of the library's distributions, so a seed draws the same numbers
    // everywhere.
    int pick(int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); }
    int between(int a, int b) { return a + pick(b - a + 1); }
    QString text() {
        // Quotes, tabs and line breaks are the characters that can upset pasted text and saved
        // files. The words for types, colours and symbols matter when they land in attribute
        // cells, where swatches or pictures depend on them.
        static const char* pool[] = {"1",          "2.5",     "-3",    "?",           "",           "x",   "7",
                                     "say \"hi\"", "\"q\"",   "a\nb",  "end\"\nnext", "a\"\"\r\nb", "Red", "Star",
                                     "Group",      "Ordinal", "-",     "\"lone",      "t\tab",      "10",  "0.01",
                                     "Nominal",    "Blue",    "Square"};
        return pool[pick(static_cast<int>(std::size(pool)))];
    }
    // A cell mostly in the first rows and columns, now and then in an attribute row or column or
    // at the grid's far edge.
    void place(int& c, int& r) {
        // One time in six an attribute column is taken, otherwise a data column up to 12. Staying
        // near the corner makes edits overlap often, and the minimum keeps the place inside a grid
        // that has shrunk.
        c = pick(6) == 0 ? between(1, 3) : between(FIXEDCOLS, std::min(12, doc->colcount() - 1));
        r = pick(6) == 0 ? between(1, 2) : between(FIXEDROWS, std::min(14, doc->rowcount() - 1));
        if (pick(10) == 0)
            r = doc->rowcount() - 1 - pick(2);
        if (pick(10) == 0)
            c = doc->colcount() - 1 - pick(2);
    }
    void range(int& l, int& t, int& r, int& b) {
        place(l, t);
        // At most 3 columns by 4 rows, cut off at the last column and row.
        r = std::min(l + pick(3), doc->colcount() - 1);
        b = std::min(t + pick(4), doc->rowcount() - 1);
    }
    void selectrange() {
        int l, t, r, b;
        range(l, t, r, b);
        selectcells(grid, l, t, r, b);
    }

    // One random edit; returns its name.
    std::string edit() {
        // Eleven equally likely numbers; typing and inserting own two each and so come up twice as
        // often as the others.
        switch (pick(11)) {
        case 0:
        case 1: {
            int c, r;
            place(c, r);
            doc->editcell(c, r, text());
            return "type";
        }
        case 2: {
            // A block copied from the grid, or typed text, pasted somewhere.
            QString block;
            if (pick(2) == 0) {
                selectrange();
                block = form->selectiontext();
            } else {
                // Builds one to three lines of two cells. The texts are not quoted here, so one
                // with a tab or line break changes the shape of the block that is pasted.
                for (int i = pick(3); i >= 0; --i)
                    block += text() + "\t" + text() + "\r\n";
            }
            int c, r;
            place(c, r);
            grid->setfocusedcell(c, r);
            if (!block.isEmpty())
                form->pastetext(block);
            return "paste";
        }
        case 3:
        case 4: {
            const bool rows = pick(2) == 0;
            // Keeps the grid from growing without end over hundreds of steps. Nothing is changed
            // then, which run() accepts as a step without a record.
            if ((rows ? doc->rowcount() : doc->colcount()) > 60)
                return "none";
            selectrange();
            dialogs.answervalue(QString::number(between(1, 3)));
            form->openmenutarget(rows ? "!insertrows" : "!insertcols");
            return rows ? "insert rows" : "insert columns";
        }
        case 5: {
            const bool rows = pick(2) == 0;
            int c, r;
            place(c, r);
            if (rows) {
                // The random place may be an attribute row, but only data rows are to be removed,
                // so it is raised to the first one.
                r = std::max(r, FIXEDROWS);
                grid->selectgridrow(r);
                grid->selectrange(1, r, doc->colcount() - 1, std::min(r + pick(2), doc->rowcount() - 2));
            } else {
                c = std::max(c, FIXEDCOLS);
                grid->selectgridcolumn(c);
                grid->selectrange(c, 1, std::min(c + pick(2), doc->colcount() - 2), doc->rowcount() - 1);
            }
            form->openmenutarget("!remove");
            return rows ? "remove rows" : "remove columns";
        }
        case 6:
            selectrange();
            dialogs.answervalue(text().isEmpty() ? "5" : text());
            form->openmenutarget("!fill");
            return "fill";
        case 7: {
            selectrange();
            form->openmenutarget("!replace");
            TreplaceDialog* d = form->TMSFMXReplaceDialog1;
            const QString f[] = {"1", "x", "EMPTY", "a", "Red"};
            d->findEdit->setEditText(f[pick(5)]);
            d->replaceEdit->setEditText(text());
            // When the text does not occur in the selection nothing is recorded and the dialog
            // stays open; the next replace step simply fills it in again.
            d->replaceButton->click();
            return "replace";
        }
        case 8: {
            int l, t, r, b;
            range(l, t, r, b);
            // Both corners are raised to the first data cell, since the place may lie in the
            // attribute rows or columns and the transformations are meant for numbers.
            selectcells(grid, std::max(l, FIXEDCOLS), std::max(t, FIXEDROWS), std::max(r, FIXEDCOLS),
                        std::max(b, FIXEDROWS));
            const char* transforms[] = {"!subtractmean", "!rank", "!logtrans"};
            form->openmenutarget(transforms[pick(3)]);
            return "transform";
        }
        case 9:
            selectrange();
            form->commands["cut"]();
            return "cut";
        default:
            form->openmenutarget(pick(2) == 0 ? "!transpose" : "!sortasc");
            return "rearrange";
        }
    }

    // Every data row carries a row number.
    void checkrownumbers(const std::string& step) {
        for (int r = FIXEDROWS; r < doc->rowcount(); ++r)
            ASSERT_FALSE(doc->cell(0, r).isEmpty()) << step << ": row " << r;
    }

    // The document saved as a native file opens again with the same data rows and columns.
    void checksaved(const std::string& step) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(writetavo(buffer, *doc, Tnativeextras{})) << step;
        ASSERT_TRUE(istavofile(buffer.data())) << step;
        Tstageddocument staged;
        staged.grid.initializeGrid();
        ASSERT_NO_THROW(readtavofile(staged, "sequence.dat", buffer.data())) << step;
        int R, C, r, c;
        // Compares how far the data reach in both grids, not the cells themselves; empty rows and
        // columns beyond the data do not count.
        doc->boundgrid(R, C);
        staged.grid.boundgrid(r, c);
        EXPECT_EQ(r, R) << step;
        EXPECT_EQ(c, C) << step;
    }

    // Two steps in ten are Undo, one is Redo and seven are edits. An edit must either leave both
    // document and undo list alone or add one entry, which is then copied into states.
    void run(uint32_t seed, int steps) {
        rng.seed(seed);
        for (int i = 0; i < steps; ++i) {
            const std::string where = "seed " + std::to_string(seed) + ", step " + std::to_string(i) + ": ";
            const int32_t before = doc->undopt;
            // The entry's address tells whether something was recorded. The index would not do:
            // when the list is full a new snapshot pushes out the first one and undopt stays the
            // same.
            const undostateT* entry = doc->undostatelist[static_cast<size_t>(before)].get();
            const int action = pick(10);
            if (action <= 2) {
                // Undo (twice as often as Redo).
                const bool undo = action < 2;
                undo ? form->undo() : form->redo();
                const std::string step = where + (undo ? "undo" : "redo");
                ASSERT_EQ(doc->undostatelist.size(), states.size()) << step;
                // At the first entry Undo stays where it is, and at the last one Redo does.
                const int32_t expected = undo ? (before > 0 ? before - 1 : 0)
                                              : std::min<int32_t>(before + 1, static_cast<int32_t>(states.size()) - 1);
                // "Cannot undo" when the snapshot before was dropped.
                ASSERT_TRUE(doc->undopt == expected || doc->undopt == before) << step;
                const Tstate now = record(*doc);
                ASSERT_TRUE(now == states[static_cast<size_t>(doc->undopt)])
                    << step << difference(states[static_cast<size_t>(doc->undopt)], now);
                // An ASSERT in a helper only leaves that helper, so this wrapper is needed to end
                // run() as well.
                ASSERT_NO_FATAL_FAILURE(checkrownumbers(step));
                continue;
            }
            const std::string step = where + edit();
            // A command that asked nothing leaves its queued answer behind, which would otherwise
            // answer the question of a later step.
            dialogs.answers.clear();
            const Tstate now = record(*doc);
            if (doc->undostatelist[static_cast<size_t>(doc->undopt)].get() == entry) {
                // Nothing recorded: nothing changed.
                ASSERT_TRUE(now == states[static_cast<size_t>(before)])
                    << step
                    << " changed the document unrecorded: " << difference(states[static_cast<size_t>(before)], now);
            } else {
                // An edit after some Undo steps discards what could have been redone. With undopt
                // at 4, states 0 to 4 are kept and the new one becomes number 5.
                states.resize(static_cast<size_t>(before) + 1);
                states.push_back(now);
                // The ten-snapshot limit drops entries from the front.
                const size_t dropped = states.size() - doc->undostatelist.size();
                // With 11 states against 10 entries one was dropped, so the oldest state goes too
                // and the indexes of both lists agree again.
                states.erase(states.begin(), states.begin() + static_cast<long>(dropped));
                ASSERT_EQ(doc->undopt, static_cast<int32_t>(states.size()) - 1) << step;
                ++recorded;
            }
            ASSERT_NO_FATAL_FAILURE(checkrownumbers(step));
            // Undo and Redo have already continued with the next step, so saving is tried after
            // edits only, at step numbers divisible by 5.
            if (i % 5 == 0)
                ASSERT_NO_FATAL_FAILURE(checksaved(step));
        }
    }

    DialogRecorder dialogs;
    std::unique_ptr<TmainForm> form;
    TmainGrid* grid = nullptr;
    Tdocument* doc = nullptr;
    std::mt19937 rng;
    std::vector<Tstate> states;
    int recorded = 0;
};

TEST_F(EditSequence, UndoAndRedoReturnExactlyToEachRecordedDocument) {
    for (const uint32_t seed : {1u, 95u, 2026u, 7u, 31337u}) {
        start();
        recorded = 0;
        ASSERT_NO_FATAL_FAILURE(run(seed, 600));
        // About 420 of the 600 steps are edits. Requiring more than 250 recorded ones keeps the
        // test from passing on steps that did nothing.
        EXPECT_GT(recorded, 250) << seed;
    }
}

} // namespace
