// Edit > Rearrange: the reshaping and sorting of a whole grid (app/rearrange.h), and the menu
// commands that apply them with one undo snapshot.
#include <gtest/gtest.h>

#include <QAction>

#include "app/maingrid.h"
#include "app/mainUnit.h"
#include "app/rearrange.h"
#include "platform/colors.h"
#include "tests/support/dialogrecorder.h"
#include "tests/support/gridtesting.h"

namespace {

// Writes rows of data texts from cell (4, 3) on, naming the rows and columns when names are given.
void filldata(Tdocument& d, const std::vector<QStringList>& rows, const QStringList& rownames = {},
              const QStringList& colnames = {}) {
    // The row lists may differ in length: each row writes only its own texts, so the cells to the
    // right of a short row keep what they held.
    for (size_t i = 0; i < rows.size(); ++i)
        for (int k = 0; k < rows[i].size(); ++k)
            d.writecell(FIXEDCOLS + k, FIXEDROWS + static_cast<int>(i), rows[i][k]);
    // Names are written by position from the first data row and column. Rows and columns beyond
    // the end of a list keep the names they had, such as the running numbers of a reset grid.
    for (int i = 0; i < rownames.size(); ++i)
        d.setcell(3, FIXEDROWS + i, rownames[i]);
    for (int k = 0; k < colnames.size(); ++k)
        d.setcell(FIXEDCOLS + k, 2, colnames[k]);
}

// Builds the sheet from a reset grid, so the data are followed by many empty rows and columns. A
// test that needs an exact grid size must resize the sheet or start from a bare document, as some
// tests below do.
Tsheet sheetof(const std::vector<QStringList>& rows, const QStringList& rownames = {},
               const QStringList& colnames = {}) {
    Tdocument d;
    d.initializeGrid();
    filldata(d, rows, rownames, colnames);
    return d.sheet();
}

// The texts of row r from column c0 to c1.
QStringList rowtexts(const Tsheet& s, int r, int c0, int c1) {
    // Both ends are included: c0 = 4 and c1 = 6 give three texts. The same holds for the rows in
    // coltexts.
    QStringList l;
    for (int c = c0; c <= c1; ++c)
        l << s.cells[static_cast<size_t>(r)][static_cast<size_t>(c)];
    return l;
}

// The texts of column c from row r0 to r1.
QStringList coltexts(const Tsheet& s, int c, int r0, int r1) {
    QStringList l;
    for (int r = r0; r <= r1; ++r)
        l << s.cells[static_cast<size_t>(r)][static_cast<size_t>(c)];
    return l;
}

// All cells but row 0 and column 0 (the stored letters and numbers, which undo leaves alone).
std::vector<QStringList> body(const Tsheet& s) {
    std::vector<QStringList> b;
    for (int r = 1; r < s.rows(); ++r)
        b.push_back(rowtexts(s, r, 1, s.cols - 1));
    return b;
}

// Returns the grid index of the last row that holds data, not a count of data rows. With three
// fixed rows, data in rows 3 and 4 give 4.
int datarows(const Tsheet& s) {
    int R, C;
    sheetbounds(s, R, C);
    return R;
}

// ---- the reshaping without a window ----------------------------------------------------------

TEST(Rearrange, TransposeSwapsDataAndNamesAndAddsOneEmptyRowAndColumn) {
    // Marks a row with a colour and symbol and a column with a type and picture, so that the
    // checks below can tell whether these attributes survive the swap.
    Tsheet s = sheetof({{"1", "2", "3"}, {"4", "5", "6"}}, {"s1", "s2"}, {"A", "B", "C"});
    s.cells[3][1] = "Red";
    s.swatches[3] = 0xFFFF0000u;
    s.cells[4][2] = "Square";
    s.cells[1][5] = "Group";
    s.pictures[5] = "g_blue";
    ASSERT_EQ(transposesheet(s).kind, Trearranged::changed);
    // The 2 x 3 data become 3 x 2: 3 fixed rows + 3 old columns + 1 empty row = 7 rows, and 4
    // fixed columns + 2 old rows + 1 empty column = 7 columns. The reset grid's other empty rows
    // and columns are gone.
    ASSERT_EQ(s.rows(), 7);
    ASSERT_EQ(s.cols, 7);
    // The added empty row has no old column to take a name from, so it is named by its data row
    // number: row 6 is the fourth data row.
    EXPECT_EQ(coltexts(s, 3, 3, 6), (QStringList{"A", "B", "C", "4"}));
    EXPECT_EQ(rowtexts(s, 2, 4, 5), (QStringList{"s1", "s2"}));
    EXPECT_EQ(rowtexts(s, 3, 4, 6), (QStringList{"1", "4", ""}));
    EXPECT_EQ(rowtexts(s, 5, 4, 6), (QStringList{"3", "6", ""}));
    EXPECT_EQ(rowtexts(s, 6, 4, 6), (QStringList{"", "", ""}));
    // Types, colours and symbols belong to one direction of the grid and cannot be carried over,
    // so every data row and column gets the defaults.
    for (int c = FIXEDCOLS; c < s.cols; ++c) {
        EXPECT_EQ(s.cells[1][static_cast<size_t>(c)], "-") << c;
        EXPECT_EQ(s.pictures[static_cast<size_t>(c)], "") << c;
    }
    for (int r = FIXEDROWS; r < s.rows(); ++r) {
        EXPECT_EQ(rowtexts(s, r, 1, 2), (QStringList{"Black", "Dot"})) << r;
        EXPECT_EQ(s.swatches[static_cast<size_t>(r)], clBlack) << r;
    }
    // Twice: the data and names come back (types, colours and symbols do not).
    ASSERT_EQ(transposesheet(s).kind, Trearranged::changed);
    EXPECT_EQ(coltexts(s, 3, 3, 4), (QStringList{"s1", "s2"}));
    EXPECT_EQ(rowtexts(s, 2, 4, 6), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(rowtexts(s, 3, 4, 6), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(rowtexts(s, 4, 4, 6), (QStringList{"4", "5", "6"}));
    EXPECT_EQ(datarows(s), 4);
    // An empty data area is left alone.
    Tsheet empty = sheetof({});
    EXPECT_EQ(transposesheet(empty).kind, Trearranged::nothing);
}

// A data cell at row r and column c, both counted from 0, moves to data row c / g and data column
// r * g + c % g, where g is the group size. With g = 2, b3 (r = 1, c = 2) lands in data row 1,
// data column 2, which is grid cell (6, 4).
TEST(Rearrange, GroupedColumnsFoldIntoRows) {
    const std::vector<QStringList> data = {{"a1", "a2", "a3", "a4"}, {"b1", "b2", "b3", "b4"}};
    Tsheet s = sheetof(data);
    ASSERT_EQ(groupcolumns(s, 2).kind, Trearranged::changed);
    EXPECT_EQ(rowtexts(s, 3, 4, 7), (QStringList{"a1", "a2", "b1", "b2"}));
    EXPECT_EQ(rowtexts(s, 4, 4, 7), (QStringList{"a3", "a4", "b3", "b4"}));
    EXPECT_EQ(datarows(s), 4);

    s = sheetof(data);
    // Four columns hold only one full group of three, so a4 and b4 are dropped. Two old rows of
    // three columns fill columns 4 to 9, hence C = 9, and the single group leaves R = 3.
    ASSERT_EQ(groupcolumns(s, 3).kind, Trearranged::changed);
    EXPECT_EQ(rowtexts(s, 3, 4, 10), (QStringList{"a1", "a2", "a3", "b1", "b2", "b3", ""}));
    int R, C;
    sheetbounds(s, R, C);
    EXPECT_EQ(R, 3);
    EXPECT_EQ(C, 9);

    // Widening: added columns are typed "-" and named by their index; added rows get black dots
    // and their index as name.
    Tdocument d;
    // A grid that just holds the data, 2 rows by 2 columns, shows when the sheet must grow. Groups
    // of one column need 2 rows and 2 columns and fit, so the size stays 5 x 6.
    d.setrowcount(5);
    d.setcolcount(6);
    filldata(d, {{"1", "2"}, {"3", "4"}});
    s = d.sheet();
    ASSERT_EQ(groupcolumns(s, 1).kind, Trearranged::changed);
    ASSERT_EQ(s.cols, 6);
    ASSERT_EQ(s.rows(), 5);
    EXPECT_EQ(rowtexts(s, 3, 4, 5), (QStringList{"1", "3"}));
    EXPECT_EQ(rowtexts(s, 4, 4, 5), (QStringList{"2", "4"}));
    s = d.sheet();
    // One group of two columns puts both old rows side by side: 4 + 2 * 2 = 8 columns. Only one
    // data row is left, and the old texts of row 4 must be cleared.
    ASSERT_EQ(groupcolumns(s, 2).kind, Trearranged::changed);
    ASSERT_EQ(s.cols, 8);
    EXPECT_EQ(rowtexts(s, 1, 6, 7), (QStringList{"-", "-"}));
    EXPECT_EQ(rowtexts(s, 2, 6, 7), (QStringList{"6", "7"}));
    EXPECT_EQ(rowtexts(s, 3, 4, 7), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(rowtexts(s, 4, 4, 7), (QStringList{"", "", "", ""}));

    d.setcolcount(7);
    filldata(d, {{"1", "2", "3"}, {"4", "5", "6"}});
    s = d.sheet();
    s.resize(4, 7); // one data row only: three groups need six rows
    ASSERT_EQ(groupcolumns(s, 1).kind, Trearranged::changed);
    ASSERT_EQ(s.rows(), 6);
    EXPECT_EQ(coltexts(s, 4, 3, 5), (QStringList{"1", "2", "3"}));
    // The added row is named by its grid index, 5, although it is the third data row. This differs
    // from transposesheet, which names its added row by the data row number.
    EXPECT_EQ(rowtexts(s, 5, 1, 3), (QStringList{"Black", "Dot", "5"}));
}

// Each group of g rows becomes one row, with the group's rows side by side. With g = 2, d1 (the
// second row of the second group) moves to grid row 4, column 4 + 1 * 2 = 6. The fifth row fills
// no group and is lost.
TEST(Rearrange, GroupedRowsFoldIntoRowsAndDropTheRest) {
    Tsheet s = sheetof({{"a1", "a2"}, {"b1", "b2"}, {"c1", "c2"}, {"d1", "d2"}, {"e1", "e2"}});
    ASSERT_EQ(grouprows(s, 2).kind, Trearranged::changed);
    EXPECT_EQ(rowtexts(s, 3, 4, 7), (QStringList{"a1", "a2", "b1", "b2"}));
    EXPECT_EQ(rowtexts(s, 4, 4, 7), (QStringList{"c1", "c2", "d1", "d2"}));
    EXPECT_EQ(datarows(s), 4);
    // A group size below 1 forms no groups, so the sheet is reported as having nothing to change.
    for (int g : {0, -1})
        EXPECT_EQ(grouprows(s, g).kind, Trearranged::nothing) << g;
}

TEST(Rearrange, ResultsBeyondTheGridLimitsAreRefusedUnchanged) {
    Tsheet s = sheetof({{"1", "2"}, {"3", "4"}});
    const auto before = body(s);
    Trearranged r = groupcolumns(s, 100000);
    EXPECT_EQ(r.kind, Trearranged::toolarge);
    // The refusal carries the size that was needed: 4 fixed columns + 2 data rows * 100000 columns
    // per group = 200004.
    EXPECT_EQ(r.cols, 200004);
    // Two data columns times 2^40 rows per group far exceed a 32-bit column count, so the size has
    // to be worked out in 64 bits for the refusal to be reached.
    r = grouprows(s, int64_t{1} << 40);
    EXPECT_EQ(r.kind, Trearranged::toolarge);
    EXPECT_EQ(body(s), before);
    // Three separate limits, each tested at its edge: 10 million rows, 100 000 columns and 50
    // million cells. 10 000 001 x 4 and 400 x 100 001 stay near 40 million cells, so only the row
    // or the column limit can refuse them. The last pair crosses the cell limit alone.
    EXPECT_TRUE(gridfits(10'000'000, 4));
    EXPECT_FALSE(gridfits(10'000'001, 4));
    EXPECT_FALSE(gridfits(400, 100'001));
    EXPECT_TRUE(gridfits(10'000, 5'000));
    EXPECT_FALSE(gridfits(10'000, 5'001));
}

// The texts of the first column become the columns of the table and those of the second its rows.
// Comparison is exact, so oak and Oak are two categories, and an empty text beside a filled one is
// a category of its own.
TEST(Rearrange, ValuePairsCountTextsInOrderOfAppearance) {
    Tsheet s = sheetof({{"oak", "plot1"}, {"oak", "plot2"}, {"ash", "plot1"}, {"Oak", ""}});
    s.pictures[4] = "g_blue";
    ASSERT_EQ(valuepairs(s).kind, Trearranged::changed);
    // Three categories each way: 3 + 3 rows and 4 + 3 columns. Unlike transposesheet, no empty row
    // or column is added.
    ASSERT_EQ(s.rows(), 6);
    ASSERT_EQ(s.cols, 7);
    EXPECT_EQ(rowtexts(s, 2, 4, 6), (QStringList{"oak", "ash", "Oak"}));
    EXPECT_EQ(rowtexts(s, 1, 4, 6), (QStringList{"-", "-", "-"}));
    EXPECT_EQ(s.pictures[4], "g_blue");
    EXPECT_EQ(coltexts(s, 3, 3, 5), (QStringList{"plot1", "plot2", ""}));
    EXPECT_EQ(rowtexts(s, 3, 1, 6), (QStringList{"Black", "Dot", "plot1", "1", "1", "0"}));
    EXPECT_EQ(rowtexts(s, 4, 4, 6), (QStringList{"1", "0", "0"}));
    EXPECT_EQ(rowtexts(s, 5, 4, 6), (QStringList{"0", "0", "1"}));

    // Without data the sheet still counts as changed and shrinks to its fixed rows and columns,
    // where transposesheet would report nothing.
    Tsheet empty = sheetof({});
    ASSERT_EQ(valuepairs(empty).kind, Trearranged::changed);
    EXPECT_EQ(empty.rows(), 3);
    EXPECT_EQ(empty.cols, 4);
}

TEST(Rearrange, SortKeysNumbersTextsAndEmptyCells) {
    struct Case {
        QStringList keys;
        bool descending;
        QStringList sorted;
    };
    // Empty keys come last in both directions. Numbers may have a decimal comma, an exponent or
    // spaces around them. The letters A, T, C and G sort in that order and mix with numbers: t
    // comes before 2.25 and G after 2,5. In the fifth case the order follows the character codes,
    // capitals before small letters. In the last case 1e3 and 1000 are equal and keep their order
    // even when sorting downwards.
    const Case cases[] = {
        {{"10", "9", "abc", ""}, false, {"9", "10", "abc", ""}},
        {{"10", "9", "abc", ""}, true, {"abc", "10", "9", ""}},
        {{"A", "C", "G", "T"}, false, {"A", "T", "C", "G"}},
        {{"G", "", "t", "2,5", "2.25"}, false, {"t", "2.25", "2,5", "G", ""}},
        {{"b", "B", "a", "?"}, false, {"?", "B", "a", "b"}},
        {{"1e3", "-5", " 7 ", "1000"}, true, {"1e3", "1000", " 7 ", "-5"}},
    };
    for (const Case& c : cases) {
        std::vector<QStringList> rows;
        QStringList names;
        for (int i = 0; i < c.keys.size(); ++i) {
            rows.push_back({c.keys[i]});
            names << QString("n%1").arg(i);
        }
        Tsheet s = sheetof(rows, names);
        // Cuts off the empty rows of the reset grid, so the sorted column holds exactly the keys
        // of the case, including an empty one.
        s.resize(FIXEDROWS + static_cast<int>(c.keys.size()), s.cols);
        sortsheet(s, FIXEDCOLS, c.descending);
        EXPECT_EQ(coltexts(s, FIXEDCOLS, 3, s.rows() - 1), c.sorted) << c.keys.join('|').toStdString();
        // Names travel with their keys; equal keys keep their order.
        for (int r = FIXEDROWS; r < s.rows(); ++r) {
            // Finds the row a key came from by its text. This works because no case repeats a
            // text; a repeated key would be found at its first place only.
            const int from = static_cast<int>(c.keys.indexOf(s.cells[static_cast<size_t>(r)][FIXEDCOLS]));
            EXPECT_EQ(s.cells[static_cast<size_t>(r)][3], names[from]);
        }
    }
}

// The two keys "1" belong to b and d, which must stay in that order. Row a has the largest key and
// moves to row 6 together with its colour, symbol and swatch, while column 0 keeps counting 1 to
// 4.
TEST(Rearrange, SortMovesWholeRowsButNotTheRowNumbers) {
    Tsheet s = sheetof({{"3", "x"}, {"1", "y"}, {"2", "z"}, {"1", "w"}}, {"a", "b", "c", "d"});
    s.cells[3][1] = "Red";
    s.swatches[3] = 0xFFFF0000u;
    s.cells[3][2] = "Square";
    sortsheet(s, 4, false);
    EXPECT_EQ(coltexts(s, 3, 3, 6), (QStringList{"b", "d", "c", "a"}));
    EXPECT_EQ(coltexts(s, 5, 3, 6), (QStringList{"y", "w", "z", "x"}));
    EXPECT_EQ(rowtexts(s, 6, 1, 2), (QStringList{"Red", "Square"}));
    EXPECT_EQ(s.swatches[6], 0xFFFF0000u);
    EXPECT_EQ(s.swatches[3], clBlack);
    EXPECT_EQ(coltexts(s, 0, 3, 6), (QStringList{"1", "2", "3", "4"}));
    // Rows beyond the data (empty keys) stay at the end in their order.
    EXPECT_EQ(s.cells[7][3], "5");
    EXPECT_EQ(s.cells[static_cast<size_t>(s.rows() - 1)][3], QString::number(s.rows() - 3));
}

// ---- the commands in the main window ---------------------------------------------------------

class RearrangeMenuTest : public ::testing::Test {
protected:
    // Code under test reaches the window through the global mainForm, so it must point at the new
    // form before a command runs. A test may call this again for a fresh window: the old one is
    // destroyed, and mainForm and grid are set anew.
    void SetUp() override {
        form = std::make_unique<TmainForm>();
        mainForm = form.get();
        grid = form->maingrid();
    }
    // Clears the global before the fixture's members are destroyed, so it does not point at a dead
    // window.
    void TearDown() override { mainForm = nullptr; }
    Tdocument& doc() { return form->document(); }
    void range(int left, int top, int right, int bottom) { selectcells(grid, left, top, right, bottom); }
    int snapshots() const { return wholegridsnapshots(form->document()); }
    // Declared before form, so it is destroyed after the window.
    DialogRecorder dialogs;
    std::unique_ptr<TmainForm> form;
    // Owned by the form; valid only until the next SetUp.
    TmainGrid* grid = nullptr;
};

TEST_F(RearrangeMenuTest, EveryCommandRecordsOneSnapshotAndUndoBringsTheDocumentBack) {
    struct Case {
        const char* command;
        QString answer; // for the group size dialogs
    };
    const Case cases[] = {{"!transpose", ""},    {"!groupcolmulti", "2"}, {"!grouprowmultivar", "2"},
                          {"!nomtoconting", ""}, {"!stackgroups", ""},    {"!valuepairs", ""},
                          {"!sortasc", ""},      {"!sortdesc", ""}};
    for (const Case& c : cases) {
        SetUp(); // a fresh window: the undo list keeps at most ten snapshots
        // The values are chosen so that every command alters the grid. The keys 1, 2, 1, 3, for
        // example, are neither in rising nor in falling order, so both sorts move rows.
        filldata(doc(), {{"1", "5"}, {"2", "6"}, {"1", "7"}, {"3", "5"}}, {"a", "b", "c", "d"}, {"x", "y"});
        doc().writecell(5, 1, "Ordinal");
        // The cells above were filled directly, so this snapshot gives undo a state to return to.
        // The dirty flag is cleared and the snapshots are counted only afterwards, so that both
        // checks below see the command's effect alone.
        form->undosave(false);
        range(4, 3, 5, 6);
        doc().dirtyflag = false;
        const auto before = body(doc().sheet());
        const int n = snapshots();
        if (!c.answer.isEmpty())
            dialogs.answervalue(c.answer);
        // Empties the record of dialogs but keeps the queued answer, which the command needs to
        // get its group size.
        dialogs.clear();
        form->openmenutarget(c.command);
        EXPECT_EQ(dialogs.texts.size(), c.answer.isEmpty() ? 0u : 1u) << c.command;
        EXPECT_NE(body(doc().sheet()), before) << c.command;
        EXPECT_EQ(snapshots(), n + 1) << c.command;
        EXPECT_TRUE(doc().dirtyflag) << c.command;
        EXPECT_TRUE(doc().doundo) << c.command;
        form->undo();
        EXPECT_EQ(body(doc().sheet()), before) << c.command;
        EXPECT_EQ(doc().typepicture(5), "o_blue") << c.command;
        form->redo();
        EXPECT_NE(body(doc().sheet()), before) << c.command;
    }
}

// Answers that are no whole number above 0 end the command after its one dialog, without a
// message. Cancelling does the same, and no snapshot is recorded.
TEST_F(RearrangeMenuTest, GroupSizeDialogsAndAnswersThatEndSilently) {
    filldata(doc(), {{"a1", "a2", "a3", "a4"}, {"b1", "b2", "b3", "b4"}});
    const auto before = body(doc().sheet());
    const int n = snapshots();
    struct Case {
        const char* command;
        const char* caption;
        const char* prompt;
    };
    for (const Case& c : {Case{"!groupcolmulti", "Enter number of columns per group", "Cols/group:"},
                          Case{"!grouprowmultivar", "Enter number of rows per group", "Rows/group:"}}) {
        for (const char* answer : {"", "x", "1.5", "0", "-2"}) {
            dialogs.clear();
            dialogs.answervalue(answer);
            form->openmenutarget(c.command);
            // Exactly one request: the question itself, with no error message after it.
            ASSERT_EQ(dialogs.requests.size(), 1u) << answer;
            EXPECT_EQ(dialogs.requests[0].caption, c.caption);
            EXPECT_EQ(dialogs.requests[0].text, c.prompt);
            EXPECT_EQ(dialogs.requests[0].value, "");
        }
        dialogs.answerno();
        form->openmenutarget(c.command);
    }
    EXPECT_EQ(body(doc().sheet()), before);
    EXPECT_EQ(snapshots(), n);
    // A result beyond the grid's limits: a message, nothing changed.
    dialogs.clear();
    // Two data rows times 50000 columns per group plus 4 fixed columns make 100004, just over the
    // limit of 100 000 columns. Two dialogs are recorded: the question and then the refusal.
    dialogs.answervalue("50000");
    form->openmenutarget("!groupcolmulti");
    ASSERT_EQ(dialogs.texts.size(), 2u);
    EXPECT_TRUE(dialogs.texts[1].startsWith("The grid cannot grow to 102 rows and 100004 columns"))
        << dialogs.last().toStdString();
    EXPECT_EQ(body(doc().sheet()), before);
    EXPECT_EQ(snapshots(), n);
    // An empty grid asks nothing.
    doc().initializeGrid();
    // The check for data comes before the question, so not even the group size is asked for.
    dialogs.clear();
    form->openmenutarget("!groupcolmulti");
    form->openmenutarget("!transpose");
    EXPECT_TRUE(dialogs.texts.empty());
}

// Pairs with "?" on either side are left out, so four of the six remain: 1 with 2 twice, 1 with 3
// once and 2 with 2 once. The value 0.5 gets no row, because its only partner is missing.
TEST_F(RearrangeMenuTest, ContingencyTableFromTheSelectedPairs) {
    filldata(doc(), {{"1", "2"}, {"1", "3"}, {"2", "2"}, {"1", "2"}, {"?", "3"}, {"0.5", "?"}});
    // A cell outside the selection: the table replaces the whole grid, so this text must be gone
    // afterwards.
    doc().writecell(6, 3, "9");
    range(4, 3, 5, 8);
    form->openmenutarget("!nomtoconting");
    const Tsheet s = doc().sheet();
    EXPECT_EQ(coltexts(s, 3, 3, 5), (QStringList{"r1", "r2", "3"}));
    EXPECT_EQ(rowtexts(s, 2, 4, 6), (QStringList{"c2", "c3", "C"}));
    EXPECT_EQ(rowtexts(s, 3, 4, 6), (QStringList{"2", "1", ""}));
    EXPECT_EQ(rowtexts(s, 4, 4, 6), (QStringList{"1", "0", ""}));
    EXPECT_EQ(datarows(s), 4);
    form->undo();

    // Fractions and exponents are written in the general format; -0 and 0 are one category.
    doc().initializeGrid();
    filldata(doc(), {{"0.125", "1e20"}, {"-0", "2,5"}, {"0", "1e20"}});
    range(4, 3, 5, 5);
    form->openmenutarget("!nomtoconting");
    // Categories stand in order of appearance, not sorted: 0.125 comes before 0, and 1E20 before
    // 2.5. The rows with -0 and 0 share r0, which therefore counts one pair in each column.
    EXPECT_EQ(coltexts(doc().sheet(), 3, 3, 5), (QStringList{"r0.125", "r0", "3"}));
    EXPECT_EQ(rowtexts(doc().sheet(), 2, 4, 5), (QStringList{"c1E20", "c2.5"}));
    EXPECT_EQ(rowtexts(doc().sheet(), 4, 4, 5), (QStringList{"1", "1"}));

    // Three columns: a message, nothing changed.
    doc().initializeGrid();
    filldata(doc(), {{"1", "2", "3"}});
    range(4, 3, 6, 3);
    const auto before = body(doc().sheet());
    dialogs.clear();
    form->openmenutarget("!nomtoconting");
    EXPECT_EQ(dialogs.texts, (std::vector<QString>{"Must select two columns"}));
    EXPECT_EQ(body(doc().sheet()), before);
}

// The first selected column holds the groups and the others the data. Each group gets its own
// block of columns, and the rows of a group are stacked from the top. The row whose group is "?"
// is left out, so its 8 appears nowhere.
TEST_F(RearrangeMenuTest, StackGroupedRowsIntoBlocksOfColumns) {
    filldata(doc(), {{"x", "5", "0.5"}, {"y", "6", "1.5"}, {"x", "7", "?"}, {"?", "8", "2"}}, {},
             {"Group", "Len", "Wid"});
    doc().writecell(4, 1, "Group");
    ASSERT_EQ(doc().typepicture(4), "g_blue");
    form->undosave(false);
    range(4, 3, 5, 6);
    form->openmenutarget("!stackgroups");
    Tsheet s = doc().sheet();
    EXPECT_EQ(rowtexts(s, 2, 4, 5), (QStringList{"Len", "Len"}));
    // Group x has two values and group y one; the shorter block is filled up with empty cells.
    EXPECT_EQ(coltexts(s, 4, 3, 5), (QStringList{"5", "7", ""}));
    EXPECT_EQ(coltexts(s, 5, 3, 5), (QStringList{"6", "", ""}));
    EXPECT_EQ(rowtexts(s, 1, 4, 6), (QStringList{"-", "-", "-"}));
    EXPECT_EQ(s.pictures[4], "");
    EXPECT_EQ(datarows(s), 4);
    form->undo();
    EXPECT_EQ(doc().typepicture(4), "g_blue");

    // Two data columns: a missing value is written as "?".
    range(4, 3, 6, 6);
    form->openmenutarget("!stackgroups");
    s = doc().sheet();
    // Each block is now two columns wide, first x and then y. The "?" marks a value missing in a
    // row of x, while the empty cells beside it mean that y has no second row.
    EXPECT_EQ(rowtexts(s, 2, 4, 7), (QStringList{"Len", "Wid", "Len", "Wid"}));
    EXPECT_EQ(rowtexts(s, 3, 4, 7), (QStringList{"5", "0.5", "6", "1.5"}));
    EXPECT_EQ(rowtexts(s, 4, 4, 7), (QStringList{"7", "?", "", ""}));
}

TEST_F(RearrangeMenuTest, SortTakesTheFirstSelectedColumnAndItsSnapshotHoldsTheSortedGrid) {
    filldata(doc(), {{"b", "3"}, {"a", "1"}, {"c", "2"}}, {"r1", "r2", "r3"});
    // The snapshot of the sort holds the grid after sorting, so the unsorted grid needs one of its
    // own for the last undo to bring back.
    form->undosave(false);
    range(5, 3, 6, 5);
    form->openmenutarget("!sortdesc");
    // Column 5 is the key, although column 6 is selected too: 3, 2, 1 give r1, r3, r2.
    EXPECT_EQ(coltexts(doc().sheet(), 3, 3, 5), (QStringList{"r1", "r3", "r2"}));
    // An edit after sorting, undone and redone, lands in the sorted rows.
    doc().editcell(4, 3, "edited");
    form->undo();
    EXPECT_EQ(coltexts(doc().sheet(), 4, 3, 5), (QStringList{"b", "c", "a"}));
    form->redo();
    EXPECT_EQ(coltexts(doc().sheet(), 4, 3, 5), (QStringList{"edited", "c", "a"}));
    // Two steps back: the first takes away the edit, the second the sort.
    form->undo();
    form->undo();
    EXPECT_EQ(coltexts(doc().sheet(), 3, 3, 5), (QStringList{"r1", "r2", "r3"}));

    // Nothing in the selected columns: a message and no snapshot.
    range(8, 3, 9, 5);
    const int n = snapshots();
    dialogs.clear();
    form->openmenutarget("!sortasc");
    EXPECT_EQ(dialogs.texts, (std::vector<QString>{"No data columns selected"}));
    EXPECT_EQ(snapshots(), n);
}

} // namespace
