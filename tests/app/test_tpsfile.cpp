// TPS landmark files: the reader on the format's layouts and damaged files, the writer and its
// round trip through Save as.
#include <gtest/gtest.h>

#include <QBuffer>

#include "app/formats/tpsfile.h"
#include "numlib/types.h"
#include "tests/support/dialogrecorder.h"
#include "tests/support/filemutations.h"
#include "tests/support/readertest.h"

namespace {

// Runs the TPS reader on bytes in memory, so a test sees the reader's result code, its error text
// and the staged grid without a form.
Tstagedread readtps(const QByteArray& content) { return stagedread(ReadTpsFile, content, "m.tps"); }

// SCALE follows the coordinates here and still multiplies them: 5.5 * 0.5 = 2.75. The ID, not the
// IMAGE name, lands in column 3.
TEST(TpsRead, ImageIdAndScale) {
    const Tstagedread r = readtps("LM=3\n1 2\n3 4\n5.5 6\nIMAGE=a b.jpg\nID=7\nSCALE=0.5\n");
    ASSERT_EQ(r.result, 0) << r.error.toStdString();
    // Three fixed rows and one specimen.
    EXPECT_EQ(r.grid().rowcount(), 4);
    EXPECT_EQ(r.cell(3, 3), "7");
    EXPECT_EQ(r.row(2, 4, 9), "X1|Y1|X2|Y2|X3|Y3");
    EXPECT_EQ(r.row(3, 4, 9), "0.5|1|1.5|2|2.75|3");
    EXPECT_EQ(r.grid().colcount(), 30); // the reset grid's columns stay
}

TEST(TpsRead, SpecimensOfDifferentSizesAndScaleCarriedOn) {
    // Tags are read in either case and coordinates may share the tag's line. The SCALE of specimen
    // a also applies to the two after it, which give none: 7 and 8 become 14 and 16.
    const Tstagedread r = readtps("LM=3 1 2 3 4 5 6 SCALE=2 ID=a\r\n"
                                  "lm=5 1 1 1 1 1 1 1 1 1 1 COMMENT = x y z\r\nid=b\r\n"
                                  "LM=1 7 8\n");
    ASSERT_EQ(r.result, 0) << r.error.toStdString();
    EXPECT_EQ(r.grid().rowcount(), 6);
    // The largest specimen sets the width, 5 points or 10 columns from column 4 on; the 3 points
    // of a fill six of them and leave the last four empty.
    EXPECT_EQ(r.row(3, 3, 13), "a|2|4|6|8|10|12||||");
    EXPECT_EQ(r.row(4, 3, 13), "b|2|2|2|2|2|2|2|2|2|2");
    EXPECT_EQ(r.row(5, 3, 5), "3|14|16"); // no ID: the specimen's number
    EXPECT_EQ(r.row(2, 12, 13), "X5|Y5");
}

// An ID between two LM blocks is ambiguous. Here the file opens with an ID, so "ID=b" names the
// block after it; in the test above, which opens with LM, "ID=a" names the block before it.
TEST(TpsRead, IdsBeforeTheirLandmarks) {
    const Tstagedread r = readtps("ID=a\nLM=2\n1 2\n3 4\nID=b\nLM=2\n5 6\n7 8\nID=c\n");
    ASSERT_EQ(r.result, 0) << r.error.toStdString();
    EXPECT_EQ(r.grid().rowcount(), 5); // the trailing ID names no row
    EXPECT_EQ(r.column(3, 3, 4), "a|b");
    EXPECT_EQ(r.row(4, 4, 7), "5|6|7|8");
}

TEST(TpsRead, OutlineOfPointsAndCommaSeparator) {
    QByteArray file = "IMAGE=x.tif\nLM=0\nOUTLINES=1\nPOINTS=40\n";
    for (int i = 1; i <= 40; ++i)
        file += QByteArray::number(i) + ".25 " + QByteArray::number(-i) + "\n";
    // The separator is global state: it must be a comma while the reader fills the cells, and is
    // put back before the first ASSERT, which could leave the test early and pass the comma on to
    // later tests.
    setdecimalseparator(',');
    const Tstagedread r = readtps(file);
    setdecimalseparator(QChar());
    ASSERT_EQ(r.result, 0) << r.error.toStdString();
    // 4 fixed columns + 2 * 40 coordinates = 84, so the last Y is in column 83.
    EXPECT_EQ(r.grid().colcount(), 84);
    EXPECT_EQ(r.row(2, 4, 5), "X1|Y1");
    EXPECT_EQ(r.row(2, 82, 83), "X40|Y40");
    EXPECT_EQ(r.row(3, 4, 5), "1,25|-1");
    EXPECT_EQ(r.cell(83, 3), "-40");
    EXPECT_EQ(r.grid().typepicture(83), "");
}

// Result 2 reports its message through a dialog, result -1 through the error text of the read.
TEST(TpsRead, RefusalsAndErrors) {
    DialogRecorder dialogs;
    struct Case {
        const char* file;
        int result;
        const char* message;
    } cases[] = {
        {"IMAGE=a.jpg\nID=3\n", 2, "No LM tags found in TPS file"},
        {"LM=1 1 2 CURVES=1 POINTS=1 3 4", 2,
         "No support for combination of landmarks/curves/outlines in one specimen"},
        {"LM=0 OUTLINES=2 POINTS=1 3 4", 2, "No support for multiple curves/outlines in one specimen"},
        {"LM=0 OUTLINES=1 POINTS=1 3 4 CURVES=1 POINTS=1 5 6", 2,
         "No support for multiple curves/outlines in one specimen"},
        {"LM=x 1 2", -1, "'x' is not a valid integer value"},
        {"LM=-1 1 2", -1, "'-1' is not a valid count"},
        {"LM=1 1 2 SCALE=half", -1, "'half' is not a valid floating point value"},
        {"LM=1 1 a SCALE=2", -1, "'a' is not a valid floating point value"},
        // Counts beyond the coordinates present are refused before the grid grows.
        {"LM=3 1 2 3 4", -1, "The TPS file ends inside the coordinates of specimen 1"},
        {"LM=2000000000 1 2", -1, "The TPS file ends inside the coordinates of specimen 1"},
    };
    for (const Case& c : cases) {
        // Without this, a message left by the previous case could satisfy the check of this one.
        dialogs.clear();
        const Tstagedread r = readtps(c.file);
        EXPECT_EQ(r.result, c.result) << c.file;
        // A refused file leaves the row count as it was; an accepted one would set it to 3 plus
        // its specimens.
        EXPECT_EQ(r.grid().rowcount(), 102) << c.file;
        const QString shown = c.result == 2 ? dialogs.last() : r.error;
        EXPECT_EQ(shown.toStdString(), c.message) << c.file;
    }
}

// Each row holds a name for column 3 and then its values. Only the values are selected: with 5
// columns and 2 rows, columns 4 to 8 of rows 3 and 4.
QByteArray written(const std::vector<QStringList>& rows, int columns) {
    Tdocument doc;
    doc.initializeGrid();
    for (size_t r = 0; r < rows.size(); ++r)
        for (qsizetype c = 0; c < rows[r].size(); ++c)
            doc.setcell(static_cast<int>(c) + 3, static_cast<int>(r) + 3, rows[r][c]);
    setselection(doc, 4, 3, 3 + columns, static_cast<int>(rows.size()) + 2);
    TmyarrayP block;
    EXPECT_TRUE(doc.getarray(block, false));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_TRUE(writetps(out, *block));
    return out.data();
}

TEST(TpsWrite, LandmarksFromPairsOfColumns) {
    // Five columns make two pairs, so the fifth value (5 and 9) is not written. A "?" stays as it
    // is, and the long fraction is cut to 15 digits.
    EXPECT_EQ(QString::fromUtf8(written(
                  {{"s1", "1", "2", "3", "4", "5"}, {"s 2", "0.1", "?", "1e-20", "0.333333333333333333", "9"}}, 5)),
              "LM=2\n1 2\n3 4\nID=s1\nLM=2\n0.1 ?\n1E-20 0.333333333333333\nID=s 2\n");
    // Cells follow the decimal separator in force, but the file gets points: "1,5" is written as
    // 1.5.
    setdecimalseparator(',');
    const QByteArray comma = written({{"a", "1,5", "-2,25"}}, 2);
    setdecimalseparator(QChar());
    EXPECT_EQ(comma, "LM=1\n1.5 -2.25\nID=a\n");
}

class TpsFiles : public FileMutationTest {};

TEST_F(TpsFiles, SaveAsAndOpenRoundTrip) {
    Tdocument& d = form->document();
    const QStringList values = {"1.5", "2", "-3", "0.00004", "6", "7"};
    for (int c = 0; c < 6; ++c)
        d.editcell(4 + c, 3, values[c]);
    d.editcell(3, 3, "spec");
    setselection(d, 4, 3, 9, 3);
    const QString file = dir.filePath("out.tps");
    // The answer has to be in place before the click, which asks for the file name while it runs.
    dialogs.answervalue(file, 4);
    form->MenuSaveAsClick();
    // 0.00004 is written out in full, while the 1e-20 of the writer test keeps its exponent.
    EXPECT_EQ(readfile(file), "LM=3\n1.5 2\n-3 0.00004\n6 7\nID=spec\n");
    EXPECT_FALSE(form->dirtyflag());
    form->openfile(file);
    EXPECT_EQ(form->PathName, file);
    // The opened file replaces the grid: three fixed rows and the one specimen saved.
    EXPECT_EQ(d.rowcount(), 4);
    EXPECT_EQ(d.cell(3, 3), "spec");
    EXPECT_EQ(d.cell(5, 2), "Y1");
    EXPECT_EQ(d.cell(7, 3), "0.00004");
}

TEST_F(TpsFiles, HiddenFileAndDamagedFiles) {
    // The three messages that come with result 2 in RefusalsAndErrors; damaging the base file can
    // bring them up too.
    notices = QStringList{"No LM tags found in TPS file",
                          "No support for combination of landmarks/curves/outlines in one specimen",
                          "No support for multiple curves/outlines in one specimen"};
    const QByteArray base = "LM=2\n1.5 2\n3 4\nIMAGE=a.jpg\nID=first\nSCALE=2\n"
                            "LM=0\nCURVES=1\nPOINTS=2\n5 6\n7 8\nID=second\n";
    ASSERT_EQ(open(base, ".tps", "base", ".hidden.tps"), Topenoutcome::Taken);
    EXPECT_EQ(form->document().cell(3, 4), "second");
    EXPECT_EQ(form->document().cell(4, 3), "3");
    // The curve of the second specimen is read like landmarks and takes over the first one's
    // scale: 8 * 2 = 16.
    EXPECT_EQ(form->document().cell(7, 4), "16");
    // A file without LM is not refused outright but handed on to the text import's dialog.
    EXPECT_EQ(open("ID=x\n", ".tps", "no LM"), Topenoutcome::ImportDialog);
    truncations(base, 3, [&](const QByteArray& m, const std::string& what) { open(m, ".tps", what); });
    // The explicit length 7 keeps the final NUL among the bytes; a plain C string would end before
    // it.
    replacements(base, 2, QByteArray("x\n =-9\0", 7),
                 [&](const QByteArray& m, const std::string& what) { open(m, ".tps", what); });
    randomedits(base, 150, 30, "LM=1 OUTLINES",
                [&](const QByteArray& m, const std::string& what) { open(m, ".tps", what); });
    // The damaged files must between them reach all three outcomes, or the runs above would have
    // exercised only part of the paths.
    EXPECT_GT(accepted, 0);
    EXPECT_GT(sentonward, 0);
    EXPECT_GT(refused, 0);
}

} // namespace
