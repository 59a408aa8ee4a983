#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "numlib/messages.h"
#include "numlib/random.h"
#include "tests/support/scripthost.h"

namespace {

double el(const Tvariant& v, int i) { return v.getelement(i).todouble(); }
double el(const Tvariant& v, int i, int j) { return v.getelement(i, j).todouble(); }

TEST(ScriptLibrary, RegistersConstantsAndFunctions) {
    Tscriptrun r;
    EXPECT_EQ(r.scripter.functions().size(), 58u + 1u); // and the test's keep()
    EXPECT_EQ(r.value("pi").todouble(), 3.141592653589793);
    EXPECT_EQ(r.value("brown").tointeger(), 7);
    EXPECT_EQ(r.value("mrCancel").tointeger(), 2);
    // the five classes are names only: nothing of them can be reached
    EXPECT_TRUE(r.run({"var b: TButton;", "keep(1);"})) << r.error;
    EXPECT_FALSE(r.run({"TButton.Create(nil);"}));
}

TEST(ScriptLibrary, TextoutWritesValuesVectorsAndMatrices) {
    Tscriptrun r;
    ASSERT_TRUE(r.run({"a := array(2, 2);", "a[1, 1] := 1; a[1, 2] := 2.5; a[2, 1] := -3; a[2, 2] := 1e20;",
                       "textout(a);", "v := vector(2); v[2] := 0.1;", "textout(v);", "textout('x');"}))
        << r.error;
    EXPECT_EQ(r.host.text, QStringList({"1\t2.5\t", "-3\t1E20\t", "0", "0.1", "x"}));
    r.scripter.DecimalSeparator = ',';
    ASSERT_TRUE(r.run({"cleartext;", "textout(1.5);"}));
    EXPECT_EQ(r.host.text, QStringList({"1,5"}));
}

// The Part's edge cases of the array and statistics functions.
TEST(ScriptLibrary, ArrayAndStatisticsEdgeCases) {
    Tscriptrun r;
    EXPECT_EQ(r.value("skew([5, 1, 2])").todouble(), 0.0); // [0..2]: elements 1 and 2 are read
    ASSERT_TRUE(r.run({"v := vector(2); v[1] := 1; v[2] := 5;", "keep(skew(v));", "w := vector(5);",
                       "for i := 1 to 5 do w[i] := 3;", "keep(kurtosis(w));", "a := array(3, 4);", "a[3, 4] := 7;",
                       "keep(row(a, 5));", "keep(row(a, 3));", "keep(column(a, 4));"}))
        << r.error;
    EXPECT_EQ(r.kept[0].todouble(), 0.0);
    EXPECT_EQ(r.kept[1].todouble(), 0.0);
    ASSERT_EQ(VarArrayHighBound(r.kept[2], 1), 4);
    for (int j = 1; j <= 4; ++j)
        EXPECT_EQ(el(r.kept[2], j), 0.0);
    EXPECT_EQ(el(r.kept[3], 4), 7.0);
    EXPECT_EQ(el(r.kept[4], 3), 7.0);
    // mean skips the missing value; none present gives the missing value
    ASSERT_TRUE(r.run({"v := vector(3); v[1] := 2; v[2] := 2147483647; v[3] := 4;", "keep(mean(v));",
                       "v[1] := 2147483647; v[3] := 2147483647;", "keep(mean(v));", "keep(nrows(array(3, 2)));",
                       "keep(ncols(array(3, 2)));"}));
    EXPECT_EQ(r.kept[0].todouble(), 3.0);
    EXPECT_EQ(r.kept[1].todouble(), MISSING);
    EXPECT_EQ(r.kept[2].tointeger(), 3);
    EXPECT_EQ(r.kept[3].tointeger(), 2);
}

TEST(ScriptLibrary, ElementwiseFunctionsKeepShapeAndMissingValues) {
    Tscriptrun r;
    const Tvariant four = r.value("arrsqrt(4)");
    EXPECT_FALSE(four.isarray());
    EXPECT_EQ(four.todouble(), 2.0);
    ASSERT_TRUE(r.run({"v := vector(2); v[1] := -2; v[2] := 2147483647;", "keep(arrabs(v));", "a := array(1, 2);",
                       "a[1, 2] := 1;", "keep(arrexp(a));", "keep(arrln(2147483647));"}));
    EXPECT_EQ(el(r.kept[0], 1), 2.0);
    EXPECT_EQ(el(r.kept[0], 2), MISSING);
    EXPECT_EQ(VarArrayDimCount(r.kept[1]), 2);
    EXPECT_DOUBLE_EQ(el(r.kept[1], 1, 2), std::exp(1.0));
    EXPECT_EQ(r.kept[2].todouble(), MISSING);
    // no value: the engine's float error at the line
    EXPECT_FALSE(r.run({"x := 1;", "x := arrsqrt(-1);"}));
    EXPECT_EQ(r.errorrow, 2);
    EXPECT_EQ(r.error, "Invalid floating point operation");
}

// Peers: R 4.2 solve, eigen, svd, cov(use = "pairwise"), lm, qnorm, qchisq; SciPy 1.10 special.fresnel.
TEST(ScriptLibrary, LinearAlgebraAgreesWithR) {
    Tscriptrun r;
    const std::string amatrix = "a := array(3, 3); a[1,1] := 4; a[1,2] := 2; a[1,3] := 0.6; a[2,1] := 2; "
                                "a[2,2] := 5; a[2,3] := 1; a[3,1] := 0.6; a[3,2] := 1; a[3,3] := 3;";
    ASSERT_TRUE(r.run({amatrix, "keep(inv(a));", "keep(eig(a));", "keep(arrmult(a, inv(a)));"})) << r.error;
    const double solve[3][3] = {{0.3139013452914798, -0.121076233183857, -0.0224215246636771},
                                {-0.1210762331838565, 0.260986547085202, -0.0627802690582960},
                                {-0.0224215246636771, -0.062780269058296, 0.3587443946188341}};
    const double values[3] = {6.90502280786812, 2.72250820732290, 2.37246898480898};
    const double vectors[3][3] = {{-0.582806392441403, -0.5013667246014892, 0.639506150394045},
                                  {-0.761190937593951, 0.0613283413940219, -0.645621554059884},
                                  {-0.284473312376185, 0.8630586550195951, 0.417378356580081}};
    ASSERT_EQ(VarArrayHighBound(r.kept[1], 2), 4);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_NEAR(el(r.kept[1], i, 4), values[i - 1], 1e-12);
        for (int j = 1; j <= 3; ++j) {
            EXPECT_NEAR(el(r.kept[0], i, j), solve[i - 1][j - 1], 1e-13);
            EXPECT_NEAR(std::fabs(el(r.kept[1], i, j)), std::fabs(vectors[i - 1][j - 1]), 1e-12); // signs aside
            EXPECT_NEAR(el(r.kept[2], i, j), i == j ? 1.0 : 0.0, 1e-14);
        }
    }
    // svd of a 3 x 2 matrix: a 2 x 3 result, V in columns 1 and 2, the larger value first
    ASSERT_TRUE(r.run({"b := array(3, 2); b[1,1] := 1; b[1,2] := 2; b[2,1] := 3; b[2,2] := 4; b[3,1] := 5;"
                       "b[3,2] := 6;",
                       "keep(svd(b));"}))
        << r.error;
    const Tvariant& s = r.kept[0];
    ASSERT_EQ(VarArrayHighBound(s, 1), 2);
    ASSERT_EQ(VarArrayHighBound(s, 2), 3);
    EXPECT_NEAR(el(s, 1, 3), 9.525518091565107, 1e-12);
    EXPECT_NEAR(el(s, 2, 3), 0.514300580658644, 1e-12);
    EXPECT_NEAR(std::fabs(el(s, 1, 1)), 0.619629483829340, 1e-12);
    EXPECT_NEAR(std::fabs(el(s, 2, 1)), 0.784894453267052, 1e-12);
    // a wide 2 x 3 matrix: three values, the third 0 (R svd gives the two non-zero ones)
    ASSERT_TRUE(r.run({"b := array(2, 3); b[1,1] := 1; b[1,2] := 2; b[1,3] := 3; b[2,1] := 4; b[2,2] := 5;"
                       "b[2,3] := 6;",
                       "keep(svd(b));"}))
        << r.error;
    const Tvariant& w = r.kept[0];
    ASSERT_EQ(VarArrayHighBound(w, 1), 3);
    ASSERT_EQ(VarArrayHighBound(w, 2), 4);
    EXPECT_NEAR(el(w, 1, 4), 9.508032000695724, 1e-12);
    EXPECT_NEAR(el(w, 2, 4), 0.772869635673484, 1e-12);
    EXPECT_NEAR(el(w, 3, 4), 0.0, 1e-12);
    const double v1[3] = {0.428667133548626, 0.566306918848035, 0.703946704147444};
    const double v2[3] = {0.805963908589298, 0.112382414096594, 0.581199080396110};
    for (int i = 1; i <= 3; ++i) {
        EXPECT_NEAR(std::fabs(el(w, i, 1)), v1[i - 1], 1e-12);
        EXPECT_NEAR(std::fabs(el(w, i, 2)), v2[i - 1], 1e-12);
    }
}

TEST(ScriptLibrary, CovarianceDeletesPairwiseWithTheColumnMeans) {
    Tscriptrun r;
    ASSERT_TRUE(
        r.run({"x := array(5, 3); m := 2147483647;", "x[1,1] := 1; x[1,2] := 2; x[1,3] := 3;",
               "x[2,1] := 2; x[2,2] := m; x[2,3] := 5;", "x[3,1] := 4; x[3,2] := 1; x[3,3] := 7;",
               "x[4,1] := 3; x[4,2] := 3; x[4,3] := 2;", "x[5,1] := 5; x[5,2] := 6; x[5,3] := m;", "keep(cov(x));",
               "y := array(3, 2); y[1,1] := 1; y[2,2] := 1; y[3,1] := m; y[1,2] := m;", "keep(cov(y));"}))
        << r.error;
    // R cov(use = "pairwise") where it agrees (variances; pairs whose pairwise means equal the
    // column means); (2, 3) by the column means over each column's own values: -2.125 (R: -2.5)
    const double expected[3][3] = {{2.5, 2.0, 1.5}, {2.0, 4.66666666666667, -2.125}, {1.5, -2.125, 4.91666666666667}};
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            EXPECT_NEAR(el(r.kept[0], i, j), expected[i - 1][j - 1], 1e-13);
    EXPECT_EQ(el(r.kept[1], 1, 2), MISSING); // one complete row only
}

TEST(ScriptLibrary, ScalarFunctionsAgreeWithPeers) {
    Tscriptrun r;
    struct Tcase {
        const char* expression;
        double expected, tolerance;
    } cases[] = {
        {"invnorm(0.975)", 1.95996398454005, 1e-7}, // R qnorm; AS 70's accuracy
        {"invnorm(0.1)", -1.28155156554460, 1e-7},  // R qnorm
        {"invnorm(0.5)", 0.0, 0.0},                 // worked case
        {"invnorm(0)", -2147483647.0, 0.0},         // worked case
        {"invnorm(1)", MISSING, 0.0},               // no quantile
        {"invnorm(-0.5)", MISSING, 0.0},            // no quantile
        // R qchisq, to the bisection's tolerance 0.001 p on the probability, divided by the
        // density there (R dchisq 0.02240889, 0.01548062)
        {"invchi2(0.05, 3)", 7.81472790325118, 0.0023},
        {"invchi2(0.05, 10)", 18.30703805327515, 0.0033},
        {"invchi2(0.05, 40)", 55.75847927888703, 0.05}, // Wilson-Hilferty above 30 df
        {"tan(pi / 4)", 1.0, 1e-15},
        {"arctan2(1, -1)", 3 * M_PI / 4, 1e-15},
    };
    for (const Tcase& c : cases)
        EXPECT_NEAR(r.value(c.expression).todouble(), c.expected, c.tolerance) << c.expression;
    // SciPy special.fresnel: (S, C)
    const struct {
        double x, s, c;
    } fresnels[] = {{0.0, 0.0, 0.0},
                    {0.5, 0.06473243285999929, 0.4923442258714464},
                    {2.0, 0.34341567836369824, 0.48825340607534073},
                    {-1.2, -0.6234009185462498, -0.7154377229230735}};
    for (const auto& f : fresnels) {
        const Tvariant v = r.value("fresnel(" + std::to_string(f.x) + ")");
        EXPECT_NEAR(el(v, 1), f.s, 1e-7) << f.x;
        EXPECT_NEAR(el(v, 2), f.c, 1e-7) << f.x;
    }
    // R lm(y ~ x): slope, intercept and their standard errors
    ASSERT_TRUE(r.run({"x := vector(7); y := vector(7);", "for i := 1 to 6 do x[i] := i;",
                       "y[1] := 2.1; y[2] := 3.9; y[3] := 6.2; y[4] := 7.8; y[5] := 10.1; y[6] := 12.2;",
                       "x[7] := 2147483647; y[7] := 100;", "keep(linfit(x, y));"}))
        << r.error;
    EXPECT_NEAR(el(r.kept[0], 1), 2.02, 1e-12);
    EXPECT_NEAR(el(r.kept[0], 2), -0.02, 1e-12);
    EXPECT_NEAR(el(r.kept[0], 3), 0.042761798705988, 1e-12);
    EXPECT_NEAR(el(r.kept[0], 4), 0.166533279957291, 1e-12);
}

TEST(ScriptLibrary, RandomNumbersComeFromTheLibraryGenerator) {
    Tscriptrun r;
    setseed(-7);
    resetgasdev(0);
    const double first = r.value("normal(10, 2)").todouble();
    setseed(-7);
    resetgasdev(0);
    EXPECT_EQ(first, 10 + 2 * gasdev());
    EXPECT_GT(r.value("gamma(3)").todouble(), 0.0);
    EXPECT_EQ(r.value("gamma(0)").todouble(), 0.0);
}

// A failing routine's message is the run-time error at the calling line, catchable by the script.
TEST(ScriptLibrary, FailuresAndMisuseAreRuntimeErrorsAtTheLine) {
    Tscriptrun r;
    const struct {
        std::vector<std::string> source;
        const char* message; // start of the message
        int row;
    } cases[] = {
        {{"a := array(2, 2);", "", "b := inv(a);"}, "Error in Gauss - ill conditioned matrix", 3},
        {{"b := inv(array(2, 3));"}, "inv: the matrix is not square", 1},
        {{"b := eig(array(3, 2));"}, "eig: the matrix is not square", 1},
        {{"b := arrmult(array(2, 3), array(2, 2));"}, "arrmult: the sizes do not match", 1},
        {{"a := array(2, 2); a[1, 1] := 1; a[2, 2] := 1; a[1, 2] := 2147483647;", "b := inv(a);"},
         "inv: the array holds a missing value",
         2},
        {{"a := array(2, 2);", "a[2, 1] := 2147483647;", "b := svd(a);"}, "svd: the array holds a missing value", 3},
        {{"x := invchi2(1.5, 5);"}, "Error in GETCHI2: Iter > ItMax", 1},
        {{"x := mean(5);"}, "Not an array", 1},
        {{"x := mean(array(2, 2));"}, "Wrong number of indices", 1},
        {{"v := VarArrayCreate([3, 4], varDouble);", "x := mean(v);"}, "Array index out of bounds", 2},
        {{"x := row(vector(3), 1);"}, "Invalid array dimension 2", 1},
        {{"drawpoints(vector(3), vector(2), 0);"}, "Array index out of bounds", 1},
        {{"drawhistogram(vector(3), 0, 0, false);"}, "The number of bins must be 1 to 100000", 1},
        {{"drawrose(vector(3), 100001, false, false);"}, "The number of bins must be 1 to 100000", 1},
        {{"tablesize(1001, 1000);"}, "Invalid table size", 1},
        {{"tablesize(-1, 2);"}, "Invalid table size", 1},
        {{"tableout(10, 0, 'x');"}, "Table cell (10, 0) is outside", 1},
        {{"v := vector(-5);"}, "Invalid array bounds", 1},
        {{"a := array(5000, 5000);"}, "Array too large", 1},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(r.run(c.source)) << c.message;
        EXPECT_EQ(r.error.rfind(c.message, 0), 0u) << r.error;
        EXPECT_EQ(r.errorrow, c.row) << c.message;
    }
    // one message only, caught by the script
    ASSERT_TRUE(r.run({"try", "  b := inv(array(2, 2));", "except", "  on E: Exception do keep(E.Message);", "end;"}))
        << r.error;
    ASSERT_EQ(r.kept.size(), 1u);
    EXPECT_EQ(r.kept[0].tostring(), "Error in Gauss - ill conditioned matrix");
}

TEST(ScriptLibrary, OutputFunctionsPassColoursPointsAndSymbols) {
    Tscriptrun r;
    ASSERT_TRUE(r.run({"drawline(0, 0, 1, 1, 8);", "drawline(0, 0, 1, 1, -1);", "drawline(0, 0, 1, 1, 2);",
                       "x := vector(1); y := vector(1);", "drawpolyline(x, y, 1);", "x := vector(3); y := vector(3);",
                       "x[2] := 1; x[3] := 2; y[3] := 5;", "drawpolyline(x, y, 1);", "drawpoints(3, 4, 3);",
                       "drawsymbols(3, 4, 0, 16);", "drawsymbols(3, 4, 0, 2);", "drawtext(1, 2, 'hi', 5);",
                       "tablesize(3, 2);", "tableout(0, 0, 'top');", "tableout(2, 1, 'end');"}))
        << r.error;
    EXPECT_EQ(r.host.calls, QStringList({"line ff000000 0 0 1 1", "line ff000000 0 0 1 1", "line ff0000ff 0 0 1 1",
                                         "line ffff0000 0 0 1 0", "line ffff0000 1 0 2 5", "dot ff008000 3 4",
                                         "symbol Square ff000000 3 4", "text hi ffffff00 1 2"}));
    EXPECT_EQ(r.host.tablerows, 3);
    EXPECT_EQ(r.host.tablecols, 2);
    EXPECT_EQ(r.host.table[0][0], "top");
    EXPECT_EQ(r.host.table[2][1], "end");
    // samples: a one-dimensional array element by element, a matrix by its first column
    r.host.calls.clear();
    ASSERT_TRUE(
        r.run({"drawhistogram(array(4, 3), 7, 1, true);", "drawboxplot(vector(5), 2, true);",
               "drawrose(vector(6), 12, true, false);", "drawbars(vector(2), 4);", "drawmatrix(array(2, 3), false);"}))
        << r.error;
    EXPECT_EQ(r.host.calls,
              QStringList({"histogram ffff0000 4 7", "boxplot 5 2", "rose 6 12", "bars ff800080 2", "matrix 2 3 0"}));
}

TEST(ScriptLibrary, SpreadsheetFunctionsReadTheCacheAndTheGrid) {
    Tscriptrun r;
    auto sel = std::make_unique<Tmyarray>();
    sel->numrows = 2;
    sel->numcolumns = 2;
    sel->arr = {{}, {0, 1, 2}, {0, MISSING, 4}};
    sel->rownames = {"r1", "r2"};
    sel->colnames = {"A", "B"};
    sel->rowsymbols = {"Square", "Dot"};
    sel->numgroups = 1;
    sel->group1nums = {0, 1, 2};
    r.host.selection = std::move(sel);
    r.host.grid[3][4] = "1.5";
    r.host.grid[4][4] = "?";
    ASSERT_TRUE(r.run({"a := spreadsheet_array;", "spreadsheet_set(1, 1, '9');", "keep(spreadsheet_array);",
                       "keep(spreadsheet_column(1));", "keep(spreadsheet_column(2));", "keep(spreadsheet_groups(2));",
                       "keep(spreadsheet_groups(1));", "keep(spreadsheet_symbols);", "keep(spreadsheet_rowlabels);",
                       "keep(spreadsheet_columnlabels);"}))
        << r.error;
    EXPECT_EQ(r.host.getarraycalls, 1);
    EXPECT_EQ(el(r.kept[0], 1, 1), 1.0); // the cache, read before the change
    EXPECT_EQ(el(r.kept[0], 2, 1), MISSING);
    EXPECT_EQ(r.host.grid[3][4], "9");
    EXPECT_EQ(VarArrayHighBound(r.kept[1], 1), 2); // the "?" in the last filled row counts
    EXPECT_EQ(el(r.kept[1], 1), 9.0);              // the grid, read after the change
    EXPECT_EQ(el(r.kept[1], 2), MISSING);
    EXPECT_FALSE(r.kept[2].isarray()); // an empty column: the integer 0
    EXPECT_EQ(r.kept[2].tointeger(), 0);
    EXPECT_FALSE(r.kept[3].isarray()); // group 2 of one group column
    EXPECT_EQ(el(r.kept[4], 2), 2.0);
    EXPECT_EQ(el(r.kept[5], 1), 2.0); // "Square"
    EXPECT_EQ(r.kept[6].getelement(2).tostring(), "r2");
    EXPECT_EQ(r.kept[7].getelement(1).tostring(), "A");
    EXPECT_TRUE(r.library.cellswritten);
    EXPECT_EQ(r.library.selectedarr, nullptr); // released by the run's end
    // five group columns: group 5 exists but only 1 to 4 are read, so zeros
    r.host.selection->numgroups = 5;
    ASSERT_TRUE(r.run({"keep(spreadsheet_groups(5));"}));
    ASSERT_TRUE(r.kept[0].isarray());
    EXPECT_EQ(el(r.kept[0], 1), 0.0);
    // cells outside the grid are run-time errors; nothing is written
    for (const char* call :
         {"spreadsheet_set(-1, 1, 'x');", "spreadsheet_set(1, -1, 'x');", "spreadsheet_set(6, 1, 'x');",
          "spreadsheet_set(1, 4, 'x');", "x := spreadsheet_column(0);", "x := spreadsheet_column(4);"}) {
        EXPECT_FALSE(r.run({call})) << call;
        EXPECT_FALSE(r.library.cellswritten) << call;
    }
    // a refused selection: 0, and the next call tries again
    r.host.selection.reset();
    r.host.getarraycalls = 0;
    ASSERT_TRUE(r.run({"keep(spreadsheet_array);", "keep(spreadsheet_rowlabels);"}));
    EXPECT_EQ(r.kept[0].tointeger(), 0);
    EXPECT_EQ(r.host.getarraycalls, 2);
}

TEST(ScriptLibrary, SavegraphicWritesOnlyGraphicsAndAsksBeforeReplacing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Tscriptrun r;
    const std::string d = QDir(dir.path()).absolutePath().toStdString() + "/";
    // only graphic names; nothing reaches the host for any other
    for (const std::string& name : std::vector<std::string>{"/etc/x.conf", d + "a.txt", d + "a", d + "svg", ""}) {
        EXPECT_FALSE(r.run({"savegraphic('" + name + "');"})) << name;
        EXPECT_EQ(r.error.rfind("Cannot save the graphic", 0), 0u) << r.error;
    }
    EXPECT_TRUE(r.host.saved.isEmpty());
    ASSERT_TRUE(
        r.run({"savegraphic('" + d + "a.SVG');", "savegraphic('" + d + "b.Pdf');", "savegraphic('" + d + "c.jpeg');"}))
        << r.error;
    EXPECT_EQ(r.host.saved,
              QStringList({QString::fromStdString(d + "a.SVG|svg"), QString::fromStdString(d + "b.Pdf|pdf"),
                           QString::fromStdString(d + "c.jpeg|jpeg")}));
    // an existing file that this run did not write: asked once; No is an error, nothing written
    QFile existing(QString::fromStdString(d + "old.png"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    r.host.saved.clear();
    r.host.answer = false;
    EXPECT_FALSE(r.run({"savegraphic('" + d + "old.png');"}));
    EXPECT_EQ(r.host.questions,
              QStringList({QString::fromStdString(d + "old.png already exists. Do you want to replace it?")}));
    EXPECT_TRUE(r.host.saved.isEmpty());
    r.host.answer = true;
    r.host.questions.clear();
    ASSERT_TRUE(r.run({"savegraphic('" + d + "old.png');", "savegraphic('" + d + "old.png');"}));
    EXPECT_EQ(r.host.questions.size(), 1); // the second write replaces this run's own file
    EXPECT_EQ(r.host.saved.size(), 2);
}

TEST(ScriptLibrary, SleepEndsWhenTheRunIsStopped) {
    Tscriptrun r;
    int steps = 0;
    r.scripter.OnStep = [&steps] { return ++steps < 3; };
    EXPECT_FALSE(r.run({"x := 1;", "sleep(100000);"}));
    EXPECT_EQ(r.error, "Script stopped");
    EXPECT_EQ(r.errorrow, 2);
    // a long product is stopped inside the library as well
    bool armed = false;
    r.scripter.DefineMethod("arm", 0, tkNone, [&armed](TatVirtualMachine&) { armed = true; });
    r.scripter.OnStep = [&armed] { return !armed; };
    EXPECT_FALSE(r.run({"a := array(1500, 1500);", "arm;", "b := arrmult(a, a);"}));
    EXPECT_EQ(r.error, "Script stopped");
    EXPECT_EQ(r.errorrow, 3);
}

// The long loops of the library (and the array making of the engine that it asks for) poll the
// run as they go: with the step period 0 every poll consults the step hook, so one call over n
// elements consults it about n / 65536 times (and more where it also polls per row or pivot).
TEST(ScriptLibrary, LongFunctionsPollTheRunInTheirLoops) {
    const char* const vector = "v := vector(1000000);";
    const char* const square =
        "d := array(300, 300); for i := 1 to 300 do for j := 1 to 300 do d[i, j] := 1 / (i + j) + Ord(i = j);";
    struct Tcase {
        const char* setup;
        const char* statement;
        int atleast; // consultations of the hook within the one statement
    };
    const Tcase cases[] = {
        {"", "v := vector(1000000);", 3},
        {vector, "m := mean(v);", 15},
        {vector, "w := arrexp(v);", 45},
        {vector, "textout(v);", 240},
        {vector, "drawpolyline(v, v, 1);", 240},
        {square, "b := inv(d);", 300},
        {square, "e := eig(d);", 300},
        {square, "s := svd(d);", 300},
        {"", "c := cov(array(1000, 100));", 100 * 101 / 2},
        {square, "p := arrmult(d, d);", 300},
    };
    for (const Tcase& c : cases) {
        Tscriptrun r;
        r.scripter.StepMilliseconds = 0;
        int calls = 0;
        bool counting = false;
        r.scripter.OnStep = [&] {
            calls += counting ? 1 : 0;
            return true;
        };
        r.scripter.DefineMethod("count", 1, tkNone,
                                [&](TatVirtualMachine& vm) { counting = vm.GetInputArgAsBoolean(0); });
        ASSERT_TRUE(r.run({c.setup, "count(true);", c.statement, "count(false);"})) << c.statement << ": " << r.error;
        EXPECT_GE(calls, c.atleast) << c.statement;
    }
}

// During a run the numerical library's long routines and the graph routines ask the run whether
// to stop; before and after the run nothing stops them.
TEST(ScriptLibrary, TheNumericalRoutinesAskTheRunWhetherToStop) {
    Tscriptrun r;
    std::vector<bool> seen;
    r.scripter.DefineMethod("probe", 0, tkNone, [&seen](TatVirtualMachine& vm) {
        seen.push_back(nlstoprequested());
        vm.Scripter().Stop();
        seen.push_back(nlstoprequested());
    });
    EXPECT_FALSE(nlstoprequested());
    EXPECT_FALSE(r.run({"probe;", "keep(1);"}));
    EXPECT_EQ(r.error, "Script stopped");
    EXPECT_TRUE(r.kept.empty());
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_FALSE(nlstoprequested());
}

} // namespace
