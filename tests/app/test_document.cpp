/*
 * Checks how a grid document turns typed cells into the records that calculations use, and how it
 * repairs its attribute cells. Most tests write cells, set the selection directly and call one of
 * two readers: getarray gives one rectangular block, getcolumns gives columns that each have their
 * own length. A reader that refuses returns false and leaves its reason in the recorded dialogs.
 * The decimal separator lives outside the document, so the fixture sets it before each test and
 * resets it afterwards.
 */
#include <gtest/gtest.h>

#include "app/document.h"
#include "platform/numberformat.h"
#include "tests/app/allocationlimit.h"
#include "tests/support/dialogrecorder.h"

namespace {

// A fresh document with cells typed in: each entry is (column letter index from 0, data row from 1,
// text), as a user would see them.
class DocumentTest : public ::testing::Test {
protected:
    // The document must be laid out before any cell is put in. Setting the point here gives each
    // test a known separator, and a test that needs the comma changes it itself.
    void SetUp() override {
        doc.initializeGrid();
        setdecimalseparator(QChar(u'.'));
    }
    void TearDown() override { setdecimalseparator(QChar()); }

    // Cell of data column k (1 = "A") in data row i (1 = first data row).
    void put(int k, int i, const QString& text) { doc.setcell(k + 3, i + 2, text); }
    // Grid row 1 holds the column types. Data column 1 is grid column 4, hence the offset of 3,
    // while data rows are offset by 2.
    void type(int k, const QString& t) { doc.setcell(k + 3, 1, t); }
    // Takes left, top, right and bottom as data positions, both ends included. The empty list at
    // the end names single columns and matters only in Columns mode.
    void selectblock(int k0, int i0, int k1, int i1) {
        doc.selection = Tselection{k0 + 3, i0 + 2, k1 + 3, i1 + 2, TselectionMode::CellRange, {}};
    }

    Tdocument doc;
    DialogRecorder dialogs;
};

TEST_F(DocumentTest, NewDocumentLayout) {
    // Three fixed rows and 99 data rows, then four fixed columns and the 26 letters.
    EXPECT_EQ(doc.rowcount(), 102);
    EXPECT_EQ(doc.colcount(), 30);
    EXPECT_EQ(doc.cell(4, 0), "A");
    EXPECT_EQ(doc.cell(29, 0), "Z");
    EXPECT_EQ(doc.cell(29, 2), "Z");
    EXPECT_EQ(doc.cell(4, 1), "-");
    EXPECT_EQ(doc.cell(0, 3), "1");
    EXPECT_EQ(doc.cell(3, 101), "99");
    EXPECT_EQ(doc.cell(1, 3), "Black");
    EXPECT_EQ(doc.cell(2, 3), "Dot");
    EXPECT_EQ(doc.cell(1, 0), "Color");
    EXPECT_EQ(doc.cell(0, 2), "Name");
    EXPECT_EQ(doc.cell(4, 3), "");
    EXPECT_FALSE(doc.rowattributesshown());
    EXPECT_FALSE(doc.columnattributesshown());
    EXPECT_EQ(doc.selection.left, 4);
    EXPECT_EQ(doc.selection.top, 3);
    int maxrow = -1, maxcol = -1;
    // Names, colours and symbols are filled in by now, but the bounds count only data cells, so a
    // new document has none.
    doc.boundgrid(maxrow, maxcol);
    EXPECT_EQ(maxrow, 0);
    EXPECT_EQ(maxcol, 0);
    int t, b, l, r;
    EXPECT_EQ(doc.boundselected(t, b, l, r), 0);
    // With no cell found, top stays above any row and bottom below any row. Callers must look at
    // the returned count before using these limits.
    EXPECT_EQ(t, 2147483647);
    EXPECT_EQ(b, -2147483647);
}

TEST_F(DocumentTest, ChangecommasNormalises) {
    struct Case {
        QChar sep;
        QString in, out;
    };
    // Blanks around the text go, letters become capitals, and a comma or point becomes the current
    // separator. The letters a, t or u, c and g turn into 1, 2, 3 and 4, but only when alone: "ag"
    // just becomes "AG". The "é" shows that letters beyond ASCII stay as typed.
    const Case cases[] = {
        {u'.', " a ", "1"},       {u'.', "u", "2"},   {u'.', "1,5", "1.5"}, {u',', "1.5", "1,5"}, {u'.', "t", "2"},
        {u'.', "\t2e3\n", "2E3"}, {u'.', "ag", "AG"}, {u'.', "c", "3"},     {u'.', "G", "4"},     {u'.', "é", "é"},
    };
    for (const Case& c : cases) {
        setdecimalseparator(c.sep);
        QString s = c.in;
        Tdocument::changecommas(s);
        EXPECT_EQ(s, c.out) << c.in.toStdString();
    }
}

TEST_F(DocumentTest, DecimalReadingUnderBothSeparators) {
    for (QChar sep : {QChar(u'.'), QChar(u',')}) {
        setdecimalseparator(sep);
        put(1, 1, "1,5");
        put(1, 2, "2.25");
        put(1, 3, " a ");
        selectblock(1, 1, 1, 3);
        TmyarrayP a;
        ASSERT_TRUE(doc.getarray(a, false));
        EXPECT_DOUBLE_EQ(a->arr[1][1], 1.5);
        EXPECT_DOUBLE_EQ(a->arr[2][1], 2.25);
        EXPECT_DOUBLE_EQ(a->arr[3][1], 1.0);
    }
    setdecimalseparator(QChar(u'.'));
    // There is no thousands separator: the comma becomes a second point, so the text is no number.
    // The message quotes the changed text, not what was typed.
    put(1, 1, "1.000,5");
    TmyarrayP a;
    EXPECT_FALSE(doc.getarray(a, false));
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(dialogs.last(), "Invalid value \"1.000.5\" in row 1 column A");
}

TEST_F(DocumentTest, NumberGrammar) {
    // A number may lack digits on one side of the point but not on both, and an exponent needs
    // digits. Words for infinity, hexadecimal and inner blanks are refused, which a general
    // conversion routine might let through.
    const std::pair<QString, bool> cases[] = {{"12", true},     {"-1.5E-3", true}, {"+.5", true},  {"5.", true},
                                              {"1E", false},    {"INF", false},    {"NAN", false}, {"1 000", false},
                                              {"1.2.3", false}, {"", false},       {".", false},   {"0x10", false}};
    for (const auto& [text, ok] : cases) {
        double v = 0;
        EXPECT_EQ(Tdocument::isnumber(text, v), ok) << text.toStdString();
    }
}

TEST_F(DocumentTest, GetarrayBlockWithAttributesAndEmptyRows) {
    put(1, 2, "1");
    // A "?" is a missing value but still a filled cell, so it makes row 1 the start of the block.
    // An empty cell would not.
    put(2, 1, "?");
    put(2, 4, "4");
    doc.setcell(3, 5, "row four");
    doc.setcell(1, 5, "Red");
    doc.setcell(2, 5, "Star");
    doc.setcell(2, 4, "nonsense");
    selectblock(1, 1, 3, 5);
    TmyarrayP a;
    ASSERT_TRUE(doc.getarray(a, false));
    // firstrow and firstcol are grid positions, whereas arr counts from 1 within the block: arr[3]
    // is grid row 5.
    EXPECT_EQ(a->firstrow, 3);
    EXPECT_EQ(a->firstcol, 4);
    EXPECT_EQ(a->numrows, 4); // row 5 is empty within the selection: rows 1..4 hold cells
    // Column C was selected but is empty, so it is left out.
    EXPECT_EQ(a->numcolumns, 2);
    EXPECT_EQ(a->arr[1][1], MISSING);
    EXPECT_EQ(a->arr[2][1], 1.0);
    EXPECT_EQ(a->arr[3][1], MISSING); // the empty row 3 stays in the block
    EXPECT_EQ(a->arr[3][2], MISSING);
    EXPECT_EQ(a->arr[4][2], 4.0);
    EXPECT_EQ(a->rownames[2], "row four"); // grid row 5 is block row 3, entry 2 of the lists
    EXPECT_EQ(a->rowsymbols[2], "Star");
    // The unknown symbol typed in grid row 4 is read as the default.
    EXPECT_EQ(a->rowsymbols[1], "Dot");
    // The colours count from 1, unlike the names and symbols above, so grid row 5 is entry 3 here.
    EXPECT_EQ(a->rowcolors[3], 0xFFFF0000u);
    EXPECT_EQ(a->rowcolors[1], 0xFF000000u);
    EXPECT_EQ(a->datacolnums[2], 5);
    EXPECT_EQ(a->colnames[1], "B");
    // Without a group column the first two groupings still exist, each with the single label "All"
    // and every row in group 1, so a calculation needs no special case. From the third on they are
    // empty and their numbers are 0.
    EXPECT_EQ(a->numgroups, 0);
    EXPECT_EQ(a->numgroups1, 1);
    EXPECT_EQ(a->group1names, TStringList{"All"});
    EXPECT_EQ(a->group2nums[4], 1);
    EXPECT_EQ(a->numgroups3, 0);
    EXPECT_EQ(a->group3nums[2], 0);
}

TEST_F(DocumentTest, RaggedColumnsDifferBetweenReaders) {
    put(1, 3, "1");
    put(1, 4, "2");
    put(2, 1, "5");
    put(2, 4, "6");
    selectblock(1, 1, 2, 6);
    TmyarrayP a;
    // The block has one range of rows for both columns, so column A is padded with missing values
    // above its first number.
    ASSERT_TRUE(doc.getarray(a, false));
    EXPECT_EQ(a->firstrow, 3);
    EXPECT_EQ(a->arr[1][1], MISSING);
    EXPECT_EQ(a->arr[3][1], 1.0);
    TcolumnsP cs;
    ASSERT_TRUE(doc.getcolumns(cs));
    ASSERT_EQ(cs->numcolumns, 2);
    // Here each column starts at its own first filled cell: A at grid row 5 with two entries, B at
    // row 3 with four. nall counts the gaps and n only the numbers, so B has 4 and 2.
    EXPECT_EQ(cs->columnlist[0]->firstrow, 5);
    EXPECT_EQ(cs->columnlist[0]->nall, 2);
    EXPECT_EQ(cs->columnlist[1]->firstrow, 3);
    EXPECT_EQ(cs->columnlist[1]->nall, 4);
    EXPECT_EQ(cs->columnlist[1]->n, 2);
    EXPECT_EQ(cs->columnlist[1]->vec[2], MISSING);
    EXPECT_EQ(cs->firstrow, 3);
    EXPECT_EQ(cs->numrows, 4);
}

TEST_F(DocumentTest, GroupLabelsCaseInsensitiveInOrderOfAppearance) {
    type(1, "Group");
    const QString labels[] = {"a", "b", "?", "A", ""};
    for (int i = 0; i < 5; ++i)
        put(1, i + 1, labels[i]);
    // Values in rows 1 and 5 make the block reach over all five labels.
    put(2, 1, "1");
    put(2, 5, "5");
    selectblock(1, 1, 2, 5);
    TmyarrayP a;
    ASSERT_TRUE(doc.getarray(a, false));
    EXPECT_EQ(a->numgroups, 1);
    EXPECT_EQ(a->group1name, "A");
    EXPECT_EQ(a->group1names, (TStringList{"a", "b", ""}));
    EXPECT_EQ(a->numgroups1, 3);
    // Entry 0 is unused. "A" joins group 1 of "a", whose spelling is kept. The "?" belongs to no
    // group and gets the largest int, while an empty cell is a label of its own, here the third.
    const TarrayI expected{0, 1, 2, 2147483647, 1, 3};
    EXPECT_EQ(a->group1nums, expected);
    EXPECT_EQ(a->numgroups2, 1);
    EXPECT_EQ(a->group2names, TStringList{"All"});
    EXPECT_EQ(a->numcolumns, 1);
}

TEST_F(DocumentTest, OnlyGroupColumnSelected) {
    type(1, "Group");
    put(1, 1, "x");
    put(1, 2, "y");
    selectblock(1, 1, 1, 2);
    TmyarrayP a;
    EXPECT_FALSE(doc.getarray(a, false));
    EXPECT_EQ(dialogs.last(), "No valid data in array");
    // With true, a selection that has labels but no values is accepted. getcolumns takes it
    // without such a switch.
    ASSERT_TRUE(doc.getarray(a, true));
    EXPECT_EQ(a->numcolumns, 0);
    EXPECT_EQ(a->numgroups1, 2);
    TcolumnsP cs;
    ASSERT_TRUE(doc.getcolumns(cs));
    EXPECT_EQ(cs->numcolumns, 0);
    EXPECT_EQ(cs->numgroups, 1);
    EXPECT_EQ(cs->group1names, (TStringList{"x", "y"}));
}

TEST_F(DocumentTest, StringColumns) {
    type(1, "String");
    put(1, 1, "abc");
    put(1, 2, "?");
    put(1, 3, " d e ");
    put(2, 1, "1");
    selectblock(1, 1, 2, 3);
    TmyarrayP a;
    // getarray passes over the text column, while getcolumns below keeps it beside the numeric
    // one.
    ASSERT_TRUE(doc.getarray(a, false));
    EXPECT_EQ(a->numcolumns, 1);
    EXPECT_EQ(a->colnames[0], "B");
    EXPECT_EQ(a->firstcol, 4); // the leftmost non-empty column, whatever its type
    TcolumnsP cs;
    ASSERT_TRUE(doc.getcolumns(cs));
    ASSERT_EQ(cs->numcolumns, 2);
    // Text is kept as typed, blanks included, and "?" is ordinary text here rather than a missing
    // value, so n is 3.
    EXPECT_EQ(cs->columnlist[0]->strings, (TStringList{"abc", "?", " d e "}));
    EXPECT_EQ(cs->columnlist[0]->n, 3);
    EXPECT_TRUE(cs->columnlist[0]->vec.empty());

    // Only text: nothing to compute with.
    selectblock(1, 1, 1, 3);
    EXPECT_FALSE(doc.getarray(a, false));
    EXPECT_EQ(dialogs.last(), "No valid data in array");
}

TEST_F(DocumentTest, EmptyAndInvalidSelections) {
    selectblock(1, 1, 3, 3);
    TmyarrayP a;
    TcolumnsP cs;
    EXPECT_FALSE(doc.getarray(a, false));
    EXPECT_EQ(dialogs.last(), "No data selected");
    EXPECT_FALSE(doc.getcolumns(cs));
    EXPECT_EQ(dialogs.last(), "No data columns selected");
    EXPECT_EQ(cs, nullptr);

    put(1, 1, "?");
    put(2, 1, "x1");
    // Never reported: reading stops at the first bad cell, which is "x1" in the row above.
    put(2, 2, "y");
    EXPECT_FALSE(doc.getcolumns(cs));
    EXPECT_EQ(dialogs.last(), "No valid data in column A"); // column A fails before B's bad cell
    // Now column A has a number and passes, so the reading gets as far as column B.
    put(1, 2, "3");
    EXPECT_FALSE(doc.getcolumns(cs));
    EXPECT_EQ(dialogs.last(), "Invalid value \"X1\" in row 1 column B");
}

TEST_F(DocumentTest, GroupColumnLimits) {
    for (int k = 1; k <= 7; ++k) {
        type(k, "Group");
        put(k, 1, "g");
    }
    put(8, 1, "1");
    TmyarrayP a;
    TcolumnsP cs;
    selectblock(1, 1, 8, 1);
    EXPECT_FALSE(doc.getarray(a, false));
    EXPECT_EQ(dialogs.last(), "Maximum six group columns allowed");
    // Leaving out column A brings seven group columns down to six, the most getarray takes. The
    // sixth is then column G.
    selectblock(2, 1, 8, 1);
    ASSERT_TRUE(doc.getarray(a, false));
    EXPECT_EQ(a->numgroups, 6);
    EXPECT_EQ(a->group6name, "G");
    // Columns E, F and G are three group columns, one more than getcolumns takes. Starting at F
    // leaves two.
    selectblock(5, 1, 8, 1);
    EXPECT_FALSE(doc.getcolumns(cs));
    EXPECT_EQ(dialogs.last(), "Maximum two group columns allowed");
    selectblock(6, 1, 8, 1);
    ASSERT_TRUE(doc.getcolumns(cs));
    EXPECT_EQ(cs->numgroups, 2);
    EXPECT_EQ(cs->numcolumns, 1);
}

TEST_F(DocumentTest, WholeColumnsAndWholeRowsModes) {
    put(1, 1, "1");
    put(2, 1, "2");
    put(3, 1, "3");
    put(1, 5, "9");
    // Columns A and C marked, the rectangle covering column C only.
    doc.selection = Tselection{6, 1, 6, 101, TselectionMode::Columns, {4, 6}};
    TmyarrayP a;
    TcolumnsP cs;
    // getarray looks only at the rectangle and so sees C alone, while getcolumns follows the list
    // of marked columns and also returns A.
    ASSERT_TRUE(doc.getarray(a, false));
    EXPECT_EQ(a->numcolumns, 1);
    EXPECT_EQ(a->colnames[0], "C");
    ASSERT_TRUE(doc.getcolumns(cs));
    ASSERT_EQ(cs->numcolumns, 2);
    EXPECT_EQ(cs->columnlist[0]->name, "A");
    EXPECT_EQ(cs->columnlist[0]->nall, 5);
    EXPECT_EQ(cs->columnlist[1]->name, "C");

    // Whole rows: only the rectangle counts.
    doc.selection = Tselection{4, 3, 29, 3, TselectionMode::Rows, {}};
    ASSERT_TRUE(doc.getcolumns(cs));
    EXPECT_EQ(cs->numcolumns, 3);
    // The 9 in row 5 lies outside the rectangle, so column A ends after one entry.
    EXPECT_EQ(cs->columnlist[0]->nall, 1);
}

TEST_F(DocumentTest, GroupsAsColumns) {
    type(1, "Group");
    put(1, 1, "x");
    put(1, 2, "y");
    put(1, 3, "x");
    put(1, 4, "?");
    // The values begin at row 3 but the labels at row 1, so the two columns have different first
    // rows and must be matched by grid row, not by position. Matching by position would give 7 to
    // the first label for the wrong reason and 8 to "y".
    put(2, 3, "7");
    put(2, 4, "8");
    selectblock(1, 1, 2, 4);
    TcolumnsP src, dest;
    ASSERT_TRUE(doc.getcolumns(src));
    Tdocument::getgroups_ascolumns(src, dest);
    ASSERT_EQ(dest->numcolumns, 2);
    ASSERT_EQ(dest->columnlist.size(), 2u);
    EXPECT_EQ(dest->columnlist[0]->name, "x");
    EXPECT_EQ(dest->columnlist[0]->nall, 1); // the value of row 3 goes to the group of row 3
    EXPECT_EQ(dest->columnlist[0]->vec[1], 7.0);
    // "y" has no value beside it, yet it keeps its column, so there is one column for each label.
    EXPECT_EQ(dest->columnlist[1]->nall, 0); // row 4 has no group
    EXPECT_EQ(dest->columnlist[0]->datatype, "-");
    EXPECT_EQ(dest->columnlist[1]->colnum, 2);
    EXPECT_EQ(src->numcolumns, 1); // the source is left alone

    // No group column: one column named "All".
    selectblock(2, 1, 2, 4);
    ASSERT_TRUE(doc.getcolumns(src));
    Tdocument::getgroups_ascolumns(src, dest);
    ASSERT_EQ(dest->numcolumns, 1);
    EXPECT_EQ(dest->columnlist[0]->name, "All");
    EXPECT_EQ(dest->columnlist[0]->nall, 2);
    EXPECT_EQ(dest->columnlist[0]->n, 2);
}

TEST_F(DocumentTest, RecordsAreCopies) {
    put(1, 1, "1");
    selectblock(1, 1, 1, 1);
    TmyarrayP a;
    ASSERT_TRUE(doc.getarray(a, false));
    put(1, 1, "2");
    EXPECT_EQ(a->arr[1][1], 1.0);
    // Takes the pointer by reference and sets it to null, which is what makes a second release
    // harmless.
    freearray(a);
    EXPECT_EQ(a, nullptr);
    freearray(a); // releasing twice does nothing
}

TEST_F(DocumentTest, FixgridRepairsAttributes) {
    doc.setcell(1, 3, "");
    doc.setcell(1, 4, "notacolour");
    // Colours may be plain names, names with the "cla" prefix or hexadecimal with alpha first. A
    // valid text stays as written, and only the swatch shows what it means.
    doc.setcell(1, 5, "claRed");
    doc.setcell(1, 6, "#FF00FF00");
    doc.setcell(2, 3, "Smiley");
    doc.setcell(3, 7, "");
    doc.setcell(4, 1, "group"); // types are case-sensitive
    doc.setcell(5, 1, "Binary");
    doc.fixgrid();
    EXPECT_EQ(doc.cell(1, 3), "Black");
    EXPECT_EQ(doc.cell(1, 4), "Black");
    EXPECT_EQ(doc.cell(1, 5), "claRed");
    EXPECT_EQ(doc.rowswatch(5), 0xFFFF0000u);
    EXPECT_EQ(doc.rowswatch(6), 0xFF00FF00u);
    EXPECT_EQ(doc.cell(2, 3), "Dot");
    // An empty row name becomes the row's own number: grid row 7 is data row 5.
    EXPECT_EQ(doc.cell(3, 7), "5");
    EXPECT_EQ(doc.cell(4, 1), "-");
    EXPECT_EQ(doc.cell(5, 1), "Binary");
}

// Rows that a reader built packed, with attribute cells empty, invalid or valid: fixgrid repairs
// them as it does rows of one text per cell, and without unpacking them (which takes a text per
// cell of the whole row).
TEST_F(DocumentTest, FixgridRepairsPackedRowsWithoutUnpackingThem) {
    // Each entry holds colour, symbol and row name, the fixed columns 1 to 3. Rows take the seven
    // entries in turn, so empty, invalid and valid cells occur together in many rows.
    const QStringList attributes[] = {{"", "", ""},          {"Bogus", "Nope", ""}, {"Red", "Star", "S"},
                                      {"", "Dot", "x"},      {"Black", "", ""},     {"#FF00FF00", "Smiley", "7"},
                                      {"claRed", "Plus", ""}};
    // The limit used below, 256 for a row of 40 cells, leaves a little over 6 for each cell, too
    // little for a QString apiece. Unpacking the rows would therefore break it.
    constexpr int rows = 3000, cols = 40;
    std::vector<Tcellrow> packed;
    Tdocument unpacked;
    unpacked.setrowcount(rows);
    unpacked.setcolcount(cols);
    for (int r = 0; r < rows; ++r) {
        // A packed row is the text of its cells run together, with the offset at which each one
        // ends. An empty cell repeats the offset before it.
        std::string bytes;
        std::vector<uint32_t> ends;
        std::vector<QString> texts(cols);
        for (int c = 0; c < cols; ++c) {
            texts[static_cast<size_t>(c)] = r < FIXEDROWS || c == 0 ? QString()
                                            : c < FIXEDCOLS         ? attributes[r % std::size(attributes)][c - 1]
                                                                    : QString::number(c % 10);
            bytes += texts[static_cast<size_t>(c)].toStdString();
            ends.push_back(static_cast<uint32_t>(bytes.size()));
        }
        packed.emplace_back().assignpacked(cols, bytes.data(), ends.data(), ends.size());
        // Filled from right to left: one text per cell.
        for (int c = cols; c-- > 0;)
            unpacked.setcell(c, r, texts[static_cast<size_t>(c)]);
    }
    Tdocument doc;
    doc.takerows(packed, cols);
    // Repaired outside the measured call, as its rows may take any amount of memory. It then
    // serves as the reference for the packed ones.
    unpacked.fixgrid();
    // Packed rows take a little more room for the cells filled in; unpacked, each row would take a
    // text for every cell.
    ASSERT_TRUE(withinallocation(rows * 256, [&] { doc.fixgrid(); }));
    for (int r = 0; r < rows; ++r) {
        ASSERT_EQ(doc.rowswatch(r), unpacked.rowswatch(r)) << r;
        for (int c = 0; c < cols; ++c)
            ASSERT_EQ(doc.cell(c, r), unpacked.cell(c, r)) << c << " " << r;
    }
    const char* text;
    size_t size;
    // Grid row 7 takes the first entry again, with an empty name, so the "5" read here was filled
    // in by the repair.
    EXPECT_TRUE(doc.cellutf8(3, 7, text, size)); // still packed
    EXPECT_EQ(std::string(text, size), "5");
}

TEST_F(DocumentTest, LargeGroupColumnIsFast) {
    // 100 000 rows with 50 000 distinct labels: a hash lookup keeps this linear.
    doc.setrowcount(100003);
    doc.setcell(4, 1, "Group");
    for (int r = 3; r < 100003; ++r) {
        // Labels start at "3" in grid row 3 and repeat after 50 000 rows. Block row 50001 is grid
        // row 50003, whose label is "3" again, so it must fall in group 1.
        doc.setcell(4, r, QString::number(r % 50000));
        doc.setcell(5, r, "1");
    }
    doc.selection = Tselection{4, 3, 5, 100002, TselectionMode::CellRange, {}};
    TmyarrayP a;
    ASSERT_TRUE(doc.getarray(a, false));
    EXPECT_EQ(a->numgroups1, 50000);
    EXPECT_EQ(a->group1nums[50001], 1);
}

} // namespace
