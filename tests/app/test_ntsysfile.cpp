// NTSYS matrix files: the reader on the format's cases and damaged files, the writer and its
// round trip through Save as.
#include <gtest/gtest.h>

#include <QBuffer>

#include "app/formats/ntsysfile.h"
#include "numlib/types.h"
#include "tests/support/filemutations.h"
#include "tests/support/readertest.h"

namespace {

// Checks reading by feeding short literal files to the reader and comparing the staged grid, and
// writing by comparing exact bytes. In the expected grids, values start at column 4 and row 3,
// with row names in column 3 and column names in row 2, so a matrix of r rows and c columns gives
// r + 3 grid rows and c + 4 grid columns. The reader has three outcomes here: result 0 for a
// matrix that was read, result 1 for a file left to the text import, and an error text for a bad
// number or an oversized grid. The last tests go through the form, saving a selection, opening it
// again and then opening many damaged copies of a file.
Tstagedread readntsys(const QByteArray& content) { return stagedread(readntsysfile, content, "m.nts"); }

// Nothing is left once both kinds of comment line are dropped, and that still counts as a
// successful read: the grid keeps its 102 rows and 30 columns.
TEST(NtsysRead, CommentsOnlyLeaveTheResetGrid) {
    const Tstagedread r = readntsys("\"a comment\n'another one\n");
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.grid().rowcount(), 102);
    EXPECT_EQ(r.grid().colcount(), 30);
    EXPECT_EQ(r.cell(4, 2), "A");
    EXPECT_EQ(r.cell(4, 3), "");
}

// Type 2 holds only the lower triangle, so row n has n values. Row 4 is 4 5 6 0, and its first
// value also appears at the end of grid row 3 as the mirrored cell. The one label line names rows
// and columns alike.
TEST(NtsysRead, SymmetricMatrixWithLabelsFillsBothTriangles) {
    const Tstagedread r = readntsys("\" distances\n2 4L 4 0\np q r s\n0\n1 0\n2 3 0\n4 5\n6 0\n");
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.grid().rowcount(), 7);
    EXPECT_EQ(r.grid().colcount(), 8);
    EXPECT_EQ(r.column(3, 3, 6), "p|q|r|s");
    EXPECT_EQ(r.row(2, 4, 7), "p|q|r|s");
    EXPECT_EQ(r.row(3, 4, 7), "0|1|2|4");
    EXPECT_EQ(r.row(4, 4, 7), "1|0|3|5");
    EXPECT_EQ(r.row(5, 4, 7), "2|3|0|6");
    EXPECT_EQ(r.row(6, 4, 7), "4|5|6|0"); // the last row ran over two lines
}

// B puts a label before the values of its row and E after them, in either case of the letter. Line
// ends do not end a row: with three columns, "1 2" and "3 a" together make row a.
TEST(NtsysRead, RowLabelsBeforeAndAfterTheValues) {
    const Tstagedread b = readntsys("1 3B 2L 0\nx y\na 1 2\nb 3 4\nc 5 6\n");
    ASSERT_EQ(b.result, 0);
    EXPECT_EQ(b.column(3, 3, 5), "a|b|c");
    EXPECT_EQ(b.row(2, 4, 5), "x|y");
    EXPECT_EQ(b.column(5, 3, 5), "2|4|6");
    EXPECT_EQ(b.grid().colcount(), 6);

    const Tstagedread e = readntsys("1 2e 3 0\n1 2\n3 a\n4 5 6 b\n");
    ASSERT_EQ(e.result, 0);
    EXPECT_EQ(e.column(3, 3, 4), "a|b");
    EXPECT_EQ(e.row(3, 4, 6), "1|2|3");
    // A value kept as text, as it stands.
    EXPECT_EQ(readntsys("1 1 1 0\n1.50E3\n").cell(4, 3), "1.50E3");
}

// The header's fourth number is itself the missing code unless it is 0 (none) or 1 followed by a
// code. In the fourth case only -9999 is missing, so -1 stays a value; in the last, flag 0 turns
// the given code off. Repeated commas count as one separator.
TEST(NtsysRead, MissingValueCodes) {
    struct Case {
        const char* file;
        const char* cells;
    } cases[] = {
        {"1 2 3 -1\n1 -1 2\n0 3 -1\n", "1|?|2|0|3|?"},
        {"1 2 3 0\n1 -1 2\n0 3 0\n", "1|-1|2|0|3|0"},
        {"1,2,3,0\n1,-1,2\n0,,3,,0\n", "1|-1|2|0|3|0"},         // commas, ",0" read as code 0
        {"1 2 3 1 -9999\n1 -9999 2\n0 3 -1\n", "1|?|2|0|3|-1"}, // flag and code, as written by us
        {"1 2 3 0 -9999\n1 -9999 2\n0 3 -1\n", "1|-9999|2|0|3|-1"},
    };
    for (const Case& c : cases) {
        const Tstagedread r = readntsys(c.file);
        ASSERT_EQ(r.result, 0) << c.file;
        EXPECT_EQ(r.row(3, 4, 6) + "|" + r.row(4, 4, 6), c.cells) << c.file;
    }
}

TEST(NtsysRead, ManyRowsAreNamedInOrder) {
    QByteArray file = "1 150 1 0\n";
    // Each value is twice its row number, so a row name and a value cannot be mistaken for each
    // other in the checks below.
    for (int i = 1; i <= 150; ++i)
        file += QByteArray::number(i * 2) + "\n";
    const Tstagedread r = readntsys(file);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.grid().rowcount(), 153);
    for (int i = 1; i <= 150; ++i) {
        EXPECT_EQ(r.cell(3, i + 2), QString::number(i));
        EXPECT_EQ(r.cell(4, i + 2), QString::number(i * 2));
    }
}

TEST(NtsysRead, FilesThatDoNotFitGoToTheTextImport) {
    const char* cases[] = {
        "4 2 2 0\n1 2\n",         // matrix type
        "1 2 2\n1 2\n",           // header without a missing-value code
        "1 2L 2 0\n",             // label line missing
        "1 3L 2 0\na b\n",        // label line short
        "1 2 2 0\n1 2\n3\n",      // the end of the file inside a row
        "1 2E 2 0\n1 2 a\n3 4\n", // E label missing
        "2 3 2 0\n1\n2 3\n",      // symmetric but not square
        "1 -2 2 0\n",             // negative count
    };
    for (const char* c : cases)
        EXPECT_EQ(readntsys(c).result, 1) << c;
}

// The grid is sized from the header: one whose rows or columns the rest of the file cannot hold,
// each taking at least a character, does not fit and sizes nothing; fewer rows than announced
// still read.
TEST(NtsysRead, AHeaderAskingForMoreThanTheFileHoldsDoesNotFit) {
    for (const char* c : {"1 4444444 2   125", "1 4444444 2 125\n1 2\n", "1 2 44444 0\n1 2\n", "2 9L 9 0\na b\n"}) {
        const Tstagedread r = readntsys(c);
        EXPECT_EQ(r.result, 1) << c;
        EXPECT_EQ(r.grid().rowcount(), 102) << c;
        EXPECT_EQ(r.grid().colcount(), 30) << c;
    }
    // The 8 characters after the header could hold six rows, so the size check passes. The grid
    // gets 6 + 3 = 9 rows although only two have values; the data ends between rows, not inside
    // one.
    const Tstagedread fewer = readntsys("1 6 2 0\n1 2\n3 4\n");
    ASSERT_EQ(fewer.result, 0);
    EXPECT_EQ(fewer.grid().rowcount(), 9);
    EXPECT_EQ(fewer.row(4, 4, 5), "3|4");
}

TEST(NtsysRead, RowsBeyondTheAnnouncedCountAreIgnored) {
    const Tstagedread r = readntsys("1 2 2 0\n1 2\n3 4\n5 6\n7 8\n");
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.grid().rowcount(), 5);
    EXPECT_EQ(r.row(4, 4, 5), "3|4");
}

TEST(NtsysRead, BadCountsAndHugeGridsAreReportedBeforeAnythingGrows) {
    EXPECT_EQ(readntsys("1 2x 2 0\n").error, "'2x' is not a valid integer value");
    EXPECT_EQ(readntsys("1 2 2 zero\n").error, "'zero' is not a valid integer value");
    EXPECT_EQ(readntsys("1 2 2 1 2 3\n").error, "'1 2 3' is not a valid integer value");
    // Each count fits a 32-bit int, so it is their size together that is refused. The file is also
    // far too short for them, yet the answer is the size message and not result 1.
    const Tstagedread big = readntsys("1 2000000000 2000000000 0\n1\n");
    EXPECT_TRUE(big.error.startsWith("The file is too large to open")) << big.error.toStdString();
    EXPECT_EQ(big.grid().rowcount(), 102);
}

// The text of the writer for a block given as rows of cell texts, names first.
QByteArray written(const std::vector<QStringList>& rows, const QStringList& colnames) {
    Tdocument doc;
    doc.initializeGrid();
    for (size_t c = 0; c < static_cast<size_t>(colnames.size()); ++c)
        doc.setcell(static_cast<int>(c) + 4, 2, colnames[static_cast<qsizetype>(c)]);
    for (size_t r = 0; r < rows.size(); ++r)
        for (qsizetype c = 0; c < rows[r].size(); ++c)
            doc.setcell(c == 0 ? 3 : static_cast<int>(c) + 3, static_cast<int>(r) + 3, rows[r][c]);
    // The selection covers the values only: two rows of three values give columns 4 to 6 and rows
    // 3 to 4. The names lie outside it and still reach the output.
    setselection(doc, 4, 3, static_cast<int>(colnames.size()) + 3, static_cast<int>(rows.size()) + 2);
    TmyarrayP block;
    // ASSERT_TRUE cannot be used here, because it returns without a value and this function
    // returns a QByteArray.
    EXPECT_TRUE(doc.getarray(block, false));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_TRUE(writentsys(out, *block));
    return out.data();
}

// The code -9999 is announced only when a cell is missing; otherwise the header ends in 0. Blanks
// and commas in names become underscores, as they would split a label, and so does a leading
// quote, which would turn the line into a comment. Values keep 15 significant digits.
TEST(NtsysWrite, HeaderNamesAndValues) {
    EXPECT_EQ(written({{"r1", "1", "2.5", "3"}, {"r2", "4", "?", "0.1"}}, {"A", "B", "C"}),
              "1 2B 3L 1 -9999\nA B C \nr1 1 2.5 3 \nr2 4 -9999 0.1 \n");
    EXPECT_EQ(written({{"r 1", "1"}}, {"x,y"}), "1 1B 1L 0\nx_y \nr_1 1 \n");
    EXPECT_EQ(written({{"'q", "0.333333333333333333"}}, {"\"c"}), "1 1B 1L 0\n_c \n_q 0.333333333333333 \n");
}

TEST(NtsysWrite, DecimalPointUnderAnyLocaleAndTheFileReadsBack) {
    setdecimalseparator(',');
    const QByteArray text = written({{"a b", "1,5", "2"}, {"c", "?", "-3,25"}}, {"x", "y"});
    // The separator outlives this call, so it is cleared before the file is read back and before
    // any assertion can leave the test.
    setdecimalseparator(QChar());
    EXPECT_EQ(text, "1 2B 2L 1 -9999\nx y \na_b 1.5 2 \nc -9999 -3.25 \n");
    const Tstagedread r = readntsys(text);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.row(2, 4, 5), "x|y");
    EXPECT_EQ(r.row(3, 3, 5), "a_b|1.5|2");
    EXPECT_EQ(r.row(4, 3, 5), "c|?|-3.25");
}

class NtsysFiles : public FileMutationTest {};

TEST_F(NtsysFiles, SaveAsWritesTheSelectionAndOpenReadsIt) {
    Tdocument& d = form->document();
    d.editcell(4, 3, "1");
    d.editcell(5, 3, "2");
    d.editcell(4, 4, "3");
    // An empty cell is saved as -9999 like a "?", so after reopening it shows "?" and is no longer
    // empty.
    d.editcell(5, 4, "");
    setselection(d, 4, 3, 5, 4);
    const QString file = dir.filePath("out.nts");
    // The answer has to be in place before the menu call that asks for the file name.
    dialogs.answervalue(file, 5);
    form->MenuSaveAsClick();
    const QString expected = QStringLiteral("1 2B 2L 1 -9999\n%1 %2 \n%3 1 2 \n%4 3 -9999 \n")
                                 .arg(d.cell(4, 2), d.cell(5, 2), d.cell(3, 3), d.cell(3, 4));
    EXPECT_EQ(QString::fromUtf8(readfile(file)), expected);
    EXPECT_EQ(form->windowTitle(), "out.nts");
    EXPECT_FALSE(form->dirtyflag());

    form->openfile(file);
    EXPECT_EQ(form->PathName, file);
    EXPECT_EQ(d.cell(5, 4), "?");
    EXPECT_EQ(d.rowcount(), 5);
}

TEST_F(NtsysFiles, SaveAsWithoutDataWritesNothing) {
    setselection(form->document(), 10, 50, 12, 60);
    dialogs.answervalue(dir.filePath("none.nts"), 5);
    form->MenuSaveAsClick();
    EXPECT_EQ(dialogs.last(), "No data selected");
    EXPECT_FALSE(QFile::exists(dir.filePath("none.nts")));
}

TEST_F(NtsysFiles, HiddenFileAndDamagedFiles) {
    const QByteArray base = "\" a comment\n2 3L 3 1 -9999\nx y z\n0\n1.5 0\n-9999 2 0\n";
    ASSERT_EQ(open(base, ".nts", "base", ".hidden.nts"), Topenoutcome::Taken);
    EXPECT_EQ(form->document().cell(4, 4), "1.5");
    EXPECT_EQ(form->document().cell(5, 3), "1.5");
    EXPECT_EQ(form->document().cell(4, 5), "?");
    EXPECT_EQ(form->document().cell(6, 3), "?");
    EXPECT_EQ(form->document().cell(3, 4), "y");
    EXPECT_EQ(form->document().cell(5, 2), "y");

    EXPECT_EQ(open("1 2 2 0\n1 2\n3\n", ".nts", "short"), Topenoutcome::ImportDialog);
    truncations(base, 3, [&](const QByteArray& m, const std::string& what) { open(m, ".nts", what); });
    // The explicit length 8 keeps the final zero byte among the replacements; without it the array
    // would stop at the 9.
    replacements(base, 2, QByteArray("x\n ,'-9\0", 8),
                 [&](const QByteArray& m, const std::string& what) { open(m, ".nts", what); });
    randomedits(base, 150, 29, "0 9\n,B", [&](const QByteArray& m, const std::string& what) { open(m, ".nts", what); });
    // The lambdas drop what open returns, so no single damaged file has an expected outcome here;
    // the counters require that each of the three outcomes occurred.
    EXPECT_GT(accepted, 0);
    EXPECT_GT(sentonward, 0);
    EXPECT_GT(refused, 0);
}

} // namespace
