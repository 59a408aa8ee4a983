#include <gtest/gtest.h>

#include "app/document.h"
#include "tests/support/dialogrecorder.h"

namespace {

class UndoTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc.setcaption("Untitled");
        doc.initializeGrid();
        doc.undosave(false);
        doc.undopt = 0;
    }
    // A command that writes cells and records a snapshot, as the transforms do.
    void command(const QString& text, bool bound = true) {
        doc.doundo = false;
        doc.setcell(4, 3, text);
        doc.doundo = true;
        doc.undosave(bound);
    }
    int snapshots() const {
        int n = 0;
        for (const auto& e : doc.undostatelist)
            n += e->wholegrid;
        return n;
    }

    Tdocument doc;
    DialogRecorder dialogs;
};

TEST_F(UndoTest, FreshDocumentCannotUndo) {
    EXPECT_FALSE(doc.dirtyflag);
    EXPECT_FALSE(doc.first);
    EXPECT_EQ(doc.undostatelist.size(), 1u);
    doc.undo();
    EXPECT_EQ(dialogs.last(), "Cannot undo");
    doc.redo();
    EXPECT_EQ(dialogs.last(), "Cannot redo");
}

TEST_F(UndoTest, CellEditsUndoAndRedo) {
    doc.editcell(4, 3, "5");
    doc.editcell(4, 3, "6");
    EXPECT_TRUE(doc.dirtyflag);
    doc.undo();
    EXPECT_EQ(doc.cell(4, 3), "5");
    doc.undo();
    EXPECT_EQ(doc.cell(4, 3), "");
    dialogs.clear();
    doc.undo();
    EXPECT_EQ(dialogs.last(), "Cannot undo");
    doc.redo();
    doc.redo();
    EXPECT_EQ(doc.cell(4, 3), "6");
    doc.redo();
    EXPECT_EQ(dialogs.last(), "Cannot redo");
}

TEST_F(UndoTest, NewChangeDropsRedoTail) {
    doc.editcell(4, 3, "1");
    doc.editcell(4, 3, "2");
    doc.undo();
    doc.editcell(5, 3, "x");
    EXPECT_EQ(doc.undostatelist.size(), 3u);
    doc.redo();
    EXPECT_EQ(dialogs.last(), "Cannot redo");
    EXPECT_EQ(doc.cell(4, 3), "1");
}

TEST_F(UndoTest, BoundSnapshotGivesBackTheWholeDocument) {
    doc.setcell(4, 3, "a");
    doc.setcell(5, 4, "b");
    doc.setcell(1, 12, "Red"); // attributes outside the used area
    doc.setrowswatch(12, 0xFFFF0000u);
    doc.setcell(3, 12, "named");
    doc.setcell(8, 1, "Group");
    doc.settypepicture(8, "g_blue");
    doc.setcell(8, 2, "Length");
    doc.undosave(true); // saves rows 1..4, columns 1..5
    const Tsheet saved = doc.sheet();
    doc.setcell(4, 10, "gone"); // below the saved rows, inside the saved columns
    doc.setcell(8, 10, "gone"); // below and to the right
    doc.setcell(8, 3, "gone");  // a saved row, right of the saved columns
    doc.setcell(1, 10, "Blue");
    doc.setcell(3, 12, "renamed");
    doc.setcell(1, 12, "Black");
    doc.setcell(6, 1, "Group");
    doc.setcell(6, 2, "name");
    doc.setcell(8, 2, "Width");
    doc.editcell(8, 1, "-");
    doc.editcell(4, 3, "changed");
    doc.undo();
    doc.undo();
    EXPECT_EQ(doc.cell(4, 3), "a");
    EXPECT_EQ(doc.cell(4, 10), "");
    EXPECT_EQ(doc.cell(8, 10), "");
    EXPECT_EQ(doc.cell(8, 3), "");
    EXPECT_EQ(doc.cell(1, 10), "Black");
    EXPECT_EQ(doc.cell(1, 12), "Red");
    EXPECT_EQ(doc.rowswatch(12), 0xFFFF0000u);
    EXPECT_EQ(doc.cell(3, 12), "named");
    EXPECT_EQ(doc.cell(6, 1), "-");
    EXPECT_EQ(doc.cell(6, 2), "C");
    EXPECT_EQ(doc.cell(8, 2), "Length");
    EXPECT_EQ(doc.typepicture(8), "g_blue");
    const Tsheet now = doc.sheet();
    EXPECT_EQ(now.cells, saved.cells);
    EXPECT_EQ(now.swatches, saved.swatches);
    EXPECT_EQ(now.pictures, saved.pictures);
    // An empty data area keeps its names and attributes too.
    doc.initializeGrid();
    doc.setcell(7, 2, "Only a name");
    doc.undosave(true);
    doc.editcell(7, 2, "Other");
    doc.setcell(1, 5, "Red");
    doc.undo();
    EXPECT_EQ(doc.cell(7, 2), "Only a name");
    EXPECT_EQ(doc.cell(1, 5), "Black");
}

TEST_F(UndoTest, UndoRestoresRemovedRowsAndDimensions) {
    doc.setcell(3, 5, "special");
    doc.setcell(1, 5, "Red");
    doc.setrowswatch(5, 0xFFFF0000u);
    doc.undosave(false);
    doc.setrowcount(4);
    doc.setcaption("Other");
    doc.undosave(false);
    doc.undo();
    EXPECT_EQ(doc.rowcount(), 102);
    EXPECT_EQ(doc.cell(3, 5), "special");
    EXPECT_EQ(doc.rowswatch(5), 0xFFFF0000u);
    EXPECT_EQ(doc.caption(), "Untitled");
    doc.redo();
    EXPECT_EQ(doc.rowcount(), 4);
    EXPECT_EQ(doc.caption(), "Other");
}

TEST_F(UndoTest, TypePicturesAndSwatchesFollowUndo) {
    doc.editcell(4, 1, "Group");
    EXPECT_EQ(doc.typepicture(4), "g_blue");
    doc.editcell(1, 3, "Red");
    EXPECT_EQ(doc.rowswatch(3), 0xFFFF0000u);
    doc.undo();
    EXPECT_EQ(doc.rowswatch(3), 0xFF000000u);
    doc.undo();
    EXPECT_EQ(doc.typepicture(4), "");
    doc.redo();
    EXPECT_EQ(doc.typepicture(4), "g_blue");
    doc.redo();
    EXPECT_EQ(doc.rowswatch(3), 0xFFFF0000u);
}

TEST_F(UndoTest, TenSnapshotLimit) {
    for (int i = 1; i <= 12; ++i)
        command(QString::number(i));
    EXPECT_EQ(snapshots(), 10);
    for (int i = 0; i < 9; ++i)
        doc.undo();
    EXPECT_EQ(doc.cell(4, 3), "3");
    dialogs.clear();
    doc.undo();
    EXPECT_EQ(dialogs.last(), "Cannot undo");
    EXPECT_EQ(doc.cell(4, 3), "3");
}

TEST_F(UndoTest, LimitWithCellEditsBetween) {
    for (int i = 1; i <= 12; ++i) {
        command(QString::number(i));
        doc.editcell(5, 3, QString("e%1").arg(i));
    }
    EXPECT_EQ(snapshots(), 10);
    // The first entry is now a single-cell entry that followed a dropped snapshot.
    EXPECT_FALSE(doc.undostatelist.front()->wholegrid);
    int undone = 0;
    dialogs.clear();
    while (dialogs.texts.empty() && undone < 100) {
        doc.undo();
        ++undone;
    }
    EXPECT_EQ(dialogs.last(), "Cannot undo");
    EXPECT_EQ(doc.cell(4, 3), "3"); // the oldest remaining snapshot
    doc.editcell(6, 3, "still recorded");
    EXPECT_EQ(doc.undostatelist.back()->cellstring, "still recorded");
}

TEST_F(UndoTest, LargeGridIsMarkedButNotRecorded) {
    doc.editcell(4, 3, "before");
    doc.dirtyflag = false;
    doc.setrowcount(1001);
    const size_t entries = doc.undostatelist.size();
    doc.undosave(false);
    EXPECT_EQ(doc.undostatelist.size(), entries);
    EXPECT_TRUE(doc.dirtyflag);
    doc.editcell(4, 4, "after");
    doc.undo();
    EXPECT_EQ(doc.rowcount(), 102); // back to the last recorded snapshot
    EXPECT_EQ(doc.cell(4, 3), "before");
    EXPECT_EQ(doc.cell(4, 4), "");
}

TEST_F(UndoTest, UndoMarksChangedAndRecordingOffMeansNoSnapshot) {
    doc.doundo = false;
    doc.undosave(false);
    EXPECT_EQ(doc.undostatelist.size(), 1u);
    EXPECT_FALSE(doc.dirtyflag);
    doc.doundo = true;
    command("1");
    doc.dirtyflag = false;
    doc.undo();
    EXPECT_TRUE(doc.dirtyflag); // no saved state is known: the grid may differ from any file
    EXPECT_TRUE(doc.doundo);
}

// Undo and Redo mark the document changed unless they bring back the state that was saved; the
// saved state goes with its entry when the redo tail is dropped or the snapshot limit drops it.
TEST_F(UndoTest, UndoAndRedoMarkChangedUnlessTheyBringBackTheSavedState) {
    command("1");
    command("2");
    doc.marksaved("/f/a.dat");
    doc.undo();
    EXPECT_TRUE(doc.dirtyflag);
    doc.dirtyflag = false;
    doc.redo(); // back to the saved state: left as it is
    EXPECT_FALSE(doc.dirtyflag);
    doc.undo();
    doc.marksaved("/f/a.dat"); // saved at "1"
    doc.redo();
    EXPECT_TRUE(doc.dirtyflag);
    doc.undo();
    doc.dirtyflag = false;
    doc.editcell(5, 3, "x"); // drops "2"; the saved "1" stays one step back
    doc.dirtyflag = false;
    doc.undo();
    EXPECT_FALSE(doc.dirtyflag);
    doc.redo();
    EXPECT_TRUE(doc.dirtyflag);
    // Saved at the state the redo tail held: a new change drops it.
    doc.marksaved("/f/a.dat");
    doc.undo();
    command("3");
    doc.dirtyflag = false;
    doc.undo();
    doc.redo();
    EXPECT_TRUE(doc.dirtyflag);
    // Saved at the oldest snapshot, which the limit then drops.
    for (int i = 0; i < 12; ++i)
        doc.undo();
    dialogs.clear();
    doc.marksaved("/f/a.dat");
    for (int i = 4; i <= 14; ++i)
        command(QString::number(i));
    doc.dirtyflag = false;
    for (int i = 0; i < 9; ++i)
        doc.undo();
    ASSERT_TRUE(dialogs.texts.empty());
    EXPECT_EQ(doc.undopt, 0);
    EXPECT_TRUE(doc.dirtyflag);
    for (int i = 0; i < 9; ++i)
        doc.redo();
    // A change too large to record: the file holds none of the recorded states.
    doc.setrowcount(1001);
    doc.undosave(false);
    doc.marksaved("/f/a.dat");
    doc.undo();
    EXPECT_TRUE(doc.dirtyflag);
}

// A type cell emptied by Cut and then pasted into keeps its picture until "-" is picked: Undo and
// Redo of that pick, also replayed after a later edit, show the picture as the pick left it.
TEST_F(UndoTest, UndoAndRedoOfATypePickGiveBackThePictureAsItWas) {
    doc.editcell(4, 1, "Ordinal");
    command("1"); // a paste that leaves the type "-" with the picture
    doc.setcell(4, 1, "-");
    doc.undosave(false);
    ASSERT_EQ(doc.typepicture(4), "o_blue");
    doc.editcell(4, 1, "-"); // the pick
    ASSERT_EQ(doc.typepicture(4), "");
    doc.editcell(5, 3, "later");
    doc.undo(); // replays the pick
    EXPECT_EQ(doc.cell(4, 1), "-");
    EXPECT_EQ(doc.typepicture(4), "");
    doc.undo();
    EXPECT_EQ(doc.typepicture(4), "o_blue");
    doc.redo();
    EXPECT_EQ(doc.typepicture(4), "");
    doc.redo();
    EXPECT_EQ(doc.cell(5, 3), "later");
    EXPECT_EQ(doc.typepicture(4), "");
}

// Each entry records the file that the document came from; undo and redo bring it back.
TEST_F(UndoTest, EntriesRecordTheFileTheDocumentCameFrom) {
    QString path = "/one/data.dat";
    doc.documentpath = [&path] { return path; };
    command("1");
    EXPECT_EQ(doc.shownpath(), "/one/data.dat");
    path = "/two/data.dat";
    command("2");
    doc.editcell(5, 3, "x");
    EXPECT_EQ(doc.shownpath(), "/two/data.dat");
    doc.undo();
    EXPECT_EQ(doc.shownpath(), "/two/data.dat");
    doc.undo();
    EXPECT_EQ(doc.shownpath(), "/one/data.dat");
    doc.redo();
    EXPECT_EQ(doc.shownpath(), "/two/data.dat");
    doc.marksaved("/three/data.dat");
    EXPECT_EQ(doc.shownpath(), "/three/data.dat");
    doc.documentpath = nullptr;
}

} // namespace
