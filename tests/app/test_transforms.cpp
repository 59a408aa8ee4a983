// The Transform menu: in-place transforms, Box-Cox, size removal, regular interpolation and
// compositional transforms, as arithmetic and as commands and windows on the main grid.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include "app/boxcoxUnit.h"
#include "app/compositionalUnit.h"
#include "app/maingrid.h"
#include "app/mainUnit.h"
#include "app/formats/staging.h"
#include "app/reginterpolUnit.h"
#include "app/remsizedistUnit.h"
#include "app/transforms.h"
#include "platform/forms.h"
#include "platform/numberformat.h"
#include "tests/support/gridwindowtest.h"

namespace {

// The missing-value marker has to compare equal to itself, because the tables below check it with
// EXPECT_EQ and EXPECT_NEAR; a NaN would fail both.
constexpr double NA = MISSING;

// Copies the rows into a matrix indexed from 1, so row 0 and column 0 stay as makematrix left
// them. The width comes from the first row: the list must not be empty, and no later row may be
// longer than the first.
TarrayDD tfmatrix(const std::vector<std::vector<double>>& rows) {
    TarrayDD a = makematrix(static_cast<int>(rows.size()), static_cast<int>(rows.front().size()));
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = 0; j < rows[i].size(); ++j)
            a[i + 1][j + 1] = rows[i][j];
    return a;
}

// ---- arithmetic ----------------------------------------------------------------------------------

TEST(Transforms, InPlaceRowAndColumnTransforms) {
    using Fn = void (*)(TarrayDD&, int, int);
    // in and out must have the same shape, since the loops take their bounds from in and use them
    // to index out.
    struct Case {
        const char* name;
        Fn fn;
        std::vector<std::vector<double>> in, out; // NA in out: the cell is left alone
    };
    // Ranks of 5, 1, 5, 3: the 1 is first, the 3 second, and the two 5s share places 3 and 4,
    // giving 3.5 each. For percentages, 2 and -2 sum to 0, so both come back as NA, while -1 and
    // -3 over -4 give 25 and 75. Normalizing divides by the row's length: 3, 4 has length 5, and a
    // missing cell does not count, so -2 alone becomes -1.
    const Case cases[] = {
        // R 4.2: rank(c(5, 1, 5, 3), ties.method = "average") and with a missing value skipped
        {"ranks", rankcolumns, {{5, NA}, {1, 2.5}, {5, 1}, {3, 1}}, {{3.5, NA}, {1, 3}, {3.5, 1.5}, {2, 1.5}}},
        {"subtract mean", subtractmean, {{1, NA}, {NA, NA}, {5, NA}}, {{-2, NA}, {NA, NA}, {2, NA}}},
        {"row percentage", rowperc, {{1, 3}, {2, -2}, {-1, -3}, {NA, 4}}, {{25, 75}, {NA, NA}, {25, 75}, {NA, 100}}},
        {"row normalize", rownormalize, {{3, 4}, {0, 0}, {NA, -2}}, {{0.6, 0.8}, {NA, NA}, {NA, -1}}},
    };
    for (const Case& c : cases) {
        TarrayDD a = tfmatrix(c.in);
        const int n = static_cast<int>(c.in.size()), m = static_cast<int>(c.in[0].size());
        c.fn(a, n, m);
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= m; ++j)
                EXPECT_NEAR(a[i][j], c.out[i - 1][j - 1], 1e-12) << c.name << " " << i << "," << j;
    }
}

TEST(Transforms, LogRefusesTheWholeBlockOnAValueAtOrBelowZero) {
    // The zero sits in the second row, after two valid cells, so a version that converted cells
    // while still checking them would already have changed 10 and 100.
    TarrayDD a = tfmatrix({{10, 100}, {0, 5}});
    const TarrayDD before = a;
    EXPECT_FALSE(logtrans(a, 2, 2));
    EXPECT_EQ(a, before);
    // The logarithm is to base 10: 10 gives 1 and 0.001 gives -3. A missing cell is no reason to
    // refuse; it keeps its marker.
    TarrayDD b = tfmatrix({{10, NA}, {0.001, 1}});
    EXPECT_TRUE(logtrans(b, 2, 2));
    EXPECT_DOUBLE_EQ(b[1][1], 1.0);
    EXPECT_EQ(b[1][2], NA);
    EXPECT_DOUBLE_EQ(b[2][1], -3.0);
}

TEST(Transforms, RemoveTrendResidualsAndRefusals) {
    TarrayD r;
    int ycol = 0;
    // One column: x is the row position; 2, 4, 6, 8 lie on a line.
    TarrayDD line = tfmatrix({{2}, {4}, {6}, {8}});
    // ycol reports which column of the block held Y: 1 when a single column is given, 2 when the
    // first column serves as X.
    ASSERT_EQ(removetrend(line, 4, 1, r, ycol), Ttrendstatus::done);
    EXPECT_EQ(ycol, 1);
    for (int i = 1; i <= 4; ++i)
        EXPECT_NEAR(r[i], 0.0, 1e-13);
    // Two columns with a missing x; R 4.2: residuals(lm(y ~ x2)) over the complete pairs.
    TarrayDD pairs = tfmatrix({{0.5, 2.1}, {1.1, 3.9}, {NA, 6.2}, {2.3, 7.8}, {2.2, 10.4}, {3.0, 11.9}});
    ASSERT_EQ(removetrend(pairs, 6, 2, r, ycol), Ttrendstatus::done);
    EXPECT_EQ(ycol, 2);
    const double peer[] = {0.1750744786494546,  -0.4317775571002988, NAN,
                           -1.3454816285998008, 1.6556603773584904,  -0.0534756703078451};
    // A row without a complete pair gets NaN as its residual, not the missing marker. It needs its
    // own branch because EXPECT_NEAR fails on NaN.
    for (int i = 1; i <= 6; ++i)
        if (i == 3)
            EXPECT_TRUE(std::isnan(r[i]));
        else
            EXPECT_NEAR(r[i], peer[i - 1], 1e-13);

    struct Refusal {
        std::vector<std::vector<double>> in;
        Ttrendstatus status;
        const char* message;
    };
    // The checks on shape come with a user message each, as do the two on spread. The
    // zero-variation rows differ in which column is constant: X is 1, 1, 1 in one, and in the
    // other the single column 4, 4, 4 is Y. A failed fit has an empty message.
    const Refusal refusals[] = {
        {{{1, 2, 3}, {2, 3, 4}, {3, 4, 6}}, Ttrendstatus::columns, "Must select one or two columns"},
        {{{1, 2}, {2, 3}}, Ttrendstatus::rows, "More than two values must be given"},
        {{{1, 2}, {1, 3}, {1, 5}}, Ttrendstatus::zerox, "Zero variation on X"},
        {{{4}, {4}, {4}}, Ttrendstatus::zeroy, "Zero variance on Y"},
        // Each column has spread, but no row holds both values.
        {{{1, NA}, {2, NA}, {NA, 3}, {NA, 5}}, Ttrendstatus::fitfailed, ""},
    };
    for (const Refusal& c : refusals) {
        TarrayDD a = tfmatrix(c.in);
        // The earlier successful calls filled r, so it is emptied here; otherwise the check that a
        // refusal writes no residuals would mean nothing.
        r.clear();
        EXPECT_EQ(removetrend(a, static_cast<int>(c.in.size()), static_cast<int>(c.in[0].size()), r, ycol), c.status);
        EXPECT_STREQ(trendmessage(c.status), c.message);
        EXPECT_TRUE(r.empty());
    }
}

// Puts a filler in slot 0, because the values are counted from 1, then adds them and applies the
// shift. The shift depends on the values, so it has to come after addvalues.
Tboxcox boxcoxof(const std::vector<double>& values) {
    Tboxcox b;
    TarrayD v{0.0};
    v.insert(v.end(), values.begin(), values.end());
    b.addvalues(v, static_cast<int>(values.size()));
    b.applyshift();
    return b;
}

TEST(Transforms, BoxCoxFindsTheLikelihoodOptimum) {
    // SciPy 1.10: boxcox_normmax(x, method="mle"); the log-likelihood is boxcox_llf(λ, x) +
    // (N/2)·ln((N − 1)/N), since the variance here has divisor N − 1. For the powers of 2 the
    // optimum is λ = 0, where the log-likelihood is taken from boxcox_llf(0, x): at a λ of 1e-9
    // the power form loses its digits to cancellation.
    struct Case {
        // llhalf is the log-likelihood at λ = 0.5, a point away from the optimum, so the function
        // itself is checked as well as the search.
        std::vector<double> x;
        double lambda, loglike, llhalf;
    };
    const Case cases[] = {
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0.7219640728650736, -10.945049942713954, -11.037512212667519},
        {{1, 2, 4, 8, 16, 32}, 1.4123025821294147e-09, -11.956419090395297, -12.732505293999527},
        {{0.3, 1.7, 2.2, 5.9, 0.8, 12.5, 3.3, 7.1, 0.05, 4.4},
         0.31938797165560495,
         -9.718557847631518,
         -10.045490080466253},
    };
    for (const Case& c : cases) {
        Tboxcox b = boxcoxof(c.x);
        // The search needs a sample with spread, so this stops the test before optimizelambda is
        // called on one that has none.
        ASSERT_TRUE(b.searchable());
        double loglike = 0.0;
        const double lambda = b.optimizelambda(loglike);
        // λ gets a looser tolerance than the log-likelihood because the curve is flat at its
        // maximum: an error of 1e-5 in λ changes the height by an amount of the order of its
        // square, about 1e-10.
        EXPECT_NEAR(lambda, c.lambda, 1e-5);
        EXPECT_NEAR(loglike, c.loglike, 1e-9);
        // func returns the negated log-likelihood, so that finding its minimum finds the maximum
        // likelihood; the sign is turned back here.
        EXPECT_NEAR(-b.func(0.5), c.llhalf, 1e-10);
    }
    Tboxcox b = boxcoxof({1, 2, 3});
    // The ends of the range, 4 and -4, already give the penalty 1e100 instead of a likelihood. The
    // window accepts both values and shows the penalty negated, as -1E100.
    EXPECT_EQ(b.func(4.0), 1e100);
    EXPECT_EQ(b.func(-4.0), 1e100);
    // One value, or several equal ones, have no variance, and the likelihood contains its
    // logarithm; such samples must be turned away before a search.
    EXPECT_FALSE(boxcoxof({7}).searchable());
    EXPECT_FALSE(boxcoxof({3, 3, 3}).searchable());
    // −2, 0, 5 are used as 1, 3, 8.
    Tboxcox shifted = boxcoxof({-2, 0, 5});
    // The shift of 3 brings the smallest value, -2, to 1. Slot 0 of vec is filler and is not
    // shifted, which is why it is still 0 in the next check.
    EXPECT_EQ(shifted.shift(), 3.0);
    EXPECT_EQ(shifted.vec, (TarrayD{0, 1, 3, 8}));
    EXPECT_DOUBLE_EQ(boxcoxvalue(8.0, 0.0), std::log(8.0));
    // For λ other than 0 the value is (x^λ − 1)/λ, here (64 − 1)/2 = 31.5; λ = 0 is the separate
    // case of the natural logarithm.
    EXPECT_DOUBLE_EQ(boxcoxvalue(8.0, 2.0), 31.5);
}

TEST(Transforms, SizeRemoval) {
    const TarrayDD X = tfmatrix({{3.1, 5.0, 2.2}, {4.0, 6.1, 2.9}, {5.2, 7.9, 3.1}, {6.3, 9.5, 4.4}, {4.8, 6.6, 3.0}});
    // NumPy 1.24: u = eigh(cov(X))[1][:, -1]; X @ (I − u uᵀ / uᵀu), and the same on log10(X).
    const double iso[5][3] = {{-0.2587640783184639, 0.1587222898153352, 0.046771063454286166},
                              {-0.19987506560444035, 0.046356139770746374, 0.2075535196077971},
                              {-0.1243199205527008, 0.2255963347777722, -0.31330306417366627},
                              {-0.23960647859313589, 0.07389851148982474, 0.20760375692173527},
                              {0.14584186170547175, -0.10844141749912528, 0.01632274701095815}};
    const double allo[5][3] = {{-0.051117970754265454, 0.20429140754305514, -0.1491657035174592},
                               {-0.05282123576553649, 0.18815403722232593, -0.13104729669185733},
                               {-0.030328549175182934, 0.21705888278974775, -0.18495506662144334},
                               {-0.05789643908530029, 0.1960228000963064, -0.1333649144767109},
                               {-0.02028007961137865, 0.179837779974399, -0.15858871435176297}};
    // removesize overwrites its matrix, so each method gets its own copy and X is kept for the
    // covariance check at the end.
    TarrayDD a = X, b = X;
    ASSERT_TRUE(removesize(a, 5, 3, Tsizemethod::isoburnaby));
    ASSERT_TRUE(removesize(b, 5, 3, Tsizemethod::alloburnaby));
    for (int i = 1; i <= 5; ++i)
        for (int j = 1; j <= 3; ++j) {
            EXPECT_NEAR(a[i][j], iso[i - 1][j - 1], 1e-12);
            EXPECT_NEAR(b[i][j], allo[i - 1][j - 1], 1e-12);
        }
    // Proportional columns lie on the first axis: nothing is left.
    TarrayDD prop = tfmatrix({{1, 2, 0.5}, {2, 4, 1}, {3.5, 7, 1.75}, {5, 10, 2.5}});
    // The projection works on the rows as they are, without centring them, so the columns must be
    // exact multiples of each other. Each row here is a multiple of (1, 2, 0.5), which is the
    // direction taken out.
    ASSERT_TRUE(removesize(prop, 4, 3, Tsizemethod::isoburnaby));
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 3; ++j)
            EXPECT_NEAR(prop[i][j], 0.0, 1e-12);
    // Against the standard: column 1 becomes its mean; y = 2 s² has slope 2 on log scale, so it
    // becomes 2 s̄² in every row, regressed on column 1 as it was read.
    TarrayDD st = tfmatrix({{1, 2}, {2, 8}, {3, 18}});
    // Each y is moved along the fitted slope to the mean size 2: row 1 gives 2·(2/1)² = 8 and row
    // 3 gives 18·(2/3)² = 8.
    ASSERT_TRUE(removesize(st, 3, 2, Tsizemethod::allostandard));
    for (int i = 1; i <= 3; ++i) {
        EXPECT_NEAR(st[i][1], 2.0, 1e-12);
        EXPECT_NEAR(st[i][2], 8.0, 1e-12);
    }
    // The two methods that take logarithms must refuse a block holding a zero and leave it
    // unchanged, including the rows before the zero.
    for (Tsizemethod m : {Tsizemethod::alloburnaby, Tsizemethod::allostandard}) {
        TarrayDD z = tfmatrix({{1, 2}, {2, 0}, {3, 4}});
        const TarrayDD before = z;
        EXPECT_FALSE(removesize(z, 3, 2, m));
        EXPECT_EQ(z, before);
    }
    TarrayDD c;
    blockcovar(X, 5, 3, c);
    // The products of the deviations of columns 1 and 2 sum to 8.242; divided by N − 1 = 4 that is
    // 2.0605. The result is indexed from 1, like the input.
    EXPECT_NEAR(c[1][2], 2.0605, 1e-12); // NumPy 1.24: cov(X, rowvar=False)[0, 1]
}

TEST(Transforms, RegularInterpolation) {
    const TarrayDD a = tfmatrix({{0, 0}, {1, 10}, {3, 30}});
    const Tseries s = sortseries(a, 3, 2);
    // The mean spacing is the span over the number of gaps: (3 − 0)/2 = 1.5. The window offers the
    // same figure for these points.
    EXPECT_DOUBLE_EQ(s.meandt, 1.5);
    struct Case {
        Tinterpolation method;
        std::vector<double> values;
    };
    // Seven points at spacing 0.5 run from 0 to 3. Nearest settles a tie to the right: 0.5 lies
    // midway between 0 and 1 and takes 10, and 2 lies midway between 1 and 3 and takes 30, while
    // 1.5 is closer to 1 and stays at 10.
    const Case cases[] = {
        {Tinterpolation::linear, {0, 5, 10, 15, 20, 25, 30}}, // NumPy 1.24: interp
        {Tinterpolation::nearest, {0, 10, 10, 10, 30, 30, 30}},
        {Tinterpolation::quadratic, {0, 5, 10, 15, 20, 25, 30}}, // three points on a line
    };
    for (const Case& c : cases) {
        TarrayDD out;
        reginterpolate(a, s, 0.5, 7, c.method, out);
        for (int k = 1; k <= 7; ++k) {
            EXPECT_DOUBLE_EQ(out[k][1], 0.5 * (k - 1));
            EXPECT_NEAR(out[k][2], c.values[static_cast<size_t>(k - 1)], 1e-12) << k;
        }
    }
    // Unsorted positions: the values follow their rows. NumPy 1.24: interp at 2, 3.5, …, 9.5.
    const TarrayDD u = tfmatrix({{6.5, 7}, {2, 1}, {10, 5}, {3, 4}, {9, 3}, {5, 2}});
    const Tseries su = sortseries(u, 6, 2);
    TarrayDD out;
    reginterpolate(u, su, 1.5, 6, Tinterpolation::linear, out);
    // Sorted, the series is 2→1, 3→4, 5→2, 6.5→7, 9→3, 10→5. At 3.5 that gives 4 − 2·0.5/2 = 3.5,
    // and at 8 it gives 7 − 4·1.5/2.5 = 4.6.
    const double peer[] = {1.0, 3.5, 2.0, 7.0, 4.6, 4.0};
    for (int k = 1; k <= 6; ++k)
        EXPECT_NEAR(out[k][2], peer[k - 1], 1e-12);
    // A parabola is reproduced by the quadratic method.
    const TarrayDD p = tfmatrix({{0, 0}, {1, 1}, {2.5, 6.25}, {4, 16}});
    reginterpolate(p, sortseries(p, 4, 2), 0.5, 9, Tinterpolation::quadratic, out);
    for (int k = 1; k <= 9; ++k)
        EXPECT_NEAR(out[k][2], out[k][1] * out[k][1], 1e-12);
    // Antialiasing keeps a constant series, the first and last points included.
    TarrayDD ones = makematrix(10, 2, 1.0);
    for (int i = 1; i <= 10; ++i)
        ones[i][1] = i;
    // At the ends a smoothing window has neighbours on one side only, so weights that do not add
    // up to 1 there would show as values away from 1.
    reginterpolate(ones, sortseries(ones, 10, 2), 1.0, 10, Tinterpolation::antialias, out);
    for (int k = 1; k <= 10; ++k)
        EXPECT_NEAR(out[k][2], 1.0, 1e-12) << k;
    // Equal neighbouring positions take the right-hand point (one of the two rows, as the sort
    // placed them) instead of dividing by zero.
    const TarrayDD d = tfmatrix({{0, 1}, {1, 2}, {1, 5}, {2, 6}});
    for (Tinterpolation m : {Tinterpolation::linear, Tinterpolation::quadratic, Tinterpolation::nearest}) {
        reginterpolate(d, sortseries(d, 4, 2), 1.0, 3, m, out);
        for (int k = 1; k <= 3; ++k)
            EXPECT_TRUE(std::isfinite(out[k][2]));
        EXPECT_TRUE(out[2][2] == 2.0 || out[2][2] == 5.0) << out[2][2];
    }
}

TEST(Transforms, CompositionalLogRatios) {
    // By formula: ALR ln(x/x_D); CLR ln(x/g); ILR with e1 = (−1, 1, 0)/√2, e2 = (−1, −1, 2)/√6.
    struct Case {
        // y holds three values for every kind, though ALR and ILR yield one coordinate fewer than
        // there are parts; the last column is then expected to be 0.
        Tlogratio kind;
        double y[3];
    };
    const double l2 = std::log(2.0);
    // For the parts 1, 1, 2 the geometric mean is 2^(1/3), with logarithm l2/3. CLR is therefore 0
    // − l2/3 twice and l2 − l2/3 = 2·l2/3, and ILR is the product of those three with e1 and e2.
    const Case cases[] = {
        {Tlogratio::alr, {-l2, -l2, 0}},
        {Tlogratio::clr, {-l2 / 3, -l2 / 3, 2 * l2 / 3}},
        {Tlogratio::ilr, {0, (l2 / 3 + l2 / 3 + 4 * l2 / 3) / std::sqrt(6.0), 0}},
    };
    for (const Case& c : cases) {
        TarrayDD a = tfmatrix({{1, 1, 2}});
        // The return value is 0 on success, and otherwise the number of the row that was refused,
        // counted from 1.
        EXPECT_EQ(compositional(a, 1, 3, c.kind, 0.01, false), 0);
        for (int j = 1; j <= 3; ++j)
            EXPECT_NEAR(a[1][j], c.y[j - 1], 1e-14);
    }
    // Ties the formula typed in the table to a plain number, 2·ln 2/√6, so that a slip in the
    // table itself would be noticed.
    EXPECT_NEAR(cases[2].y[1], 0.565952, 1e-6);
    // Zero replacement: (0, 1, 1) becomes (0.01, 0.995, 0.995) before the ratios.
    TarrayDD z = tfmatrix({{0, 1, 1}, {2, 2, 4}});
    // The 0.01 given to the zero is taken evenly from the other two parts, 0.005 each, so the row
    // still sums to 2. The second row has no zero and is used as it stands: ln(2/4) = −l2.
    ASSERT_EQ(compositional(z, 2, 3, Tlogratio::alr, 0.01, true), 0);
    EXPECT_NEAR(z[1][1], std::log(0.01 / 0.995), 1e-14);
    EXPECT_NEAR(z[1][2], 0.0, 1e-14);
    EXPECT_NEAR(z[2][1], -l2, 1e-14);
    // A row that the replacement would make <= 0 is refused before anything changes.
    for (const std::vector<std::vector<double>>& rows :
         {std::vector<std::vector<double>>{{1, 1, 1}, {0, 0, 0}}, {{1, 2, 3}, {0, 0.005, 0.005}}}) {
        // In 0, 0.005, 0.005 the two other parts would each give up 0.005 and end at 0; in 0, 0, 0
        // there is no part to take from. Row 1 is valid in both blocks, so its being unchanged
        // shows that the check runs first.
        TarrayDD r = tfmatrix(rows);
        const TarrayDD before = r;
        EXPECT_EQ(compositional(r, 2, 3, Tlogratio::clr, 0.01, true), 2);
        EXPECT_EQ(r, before);
    }
}

// ---- commands and windows on the grid ----------------------------------------------------------

using TransformWindows = GridWindowTest;

TEST_F(TransformWindows, InPlaceCommandsWriteOnceWithOneUndoStep) {
    struct Case {
        const char* command;
        std::vector<std::vector<QString>> in, out;
    };
    // A question mark is a missing cell. With two columns, removing the trend writes the residuals
    // over the second and leaves X alone. Rows that cannot be scaled, such as 2, -2 or 0, 0, keep
    // their cells, while "1.0" is rewritten as "1" because its row was transformed.
    const Case cases[] = {
        {"!logtrans", {{"10", "?"}, {"0.01", "1000"}}, {{"1", "?"}, {"-2", "3"}}},
        {"!subtractmean", {{"1", "?"}, {"4", "?"}}, {{"-1.5", "?"}, {"1.5", "?"}}},
        {"!removetrend", {{"2"}, {"4"}, {"6"}, {"8"}}, {{"0"}, {"0"}, {"0"}, {"0"}}},
        {"!removetrend",
         {{"1", "2"}, {"2", "4"}, {"?", "6"}, {"4", "8"}},
         {{"1", "0"}, {"2", "0"}, {"?", "?"}, {"4", "0"}}},
        {"!rank", {{"5"}, {"1"}, {"5"}, {"3"}}, {{"3.5"}, {"1"}, {"3.5"}, {"2"}}},
        {"!rowperc", {{"1", "3"}, {"2", "-2"}, {"-1", "-3"}}, {{"25", "75"}, {"2", "-2"}, {"25", "75"}}},
        {"!rownormalize", {{"3", "4"}, {"0", "0"}, {"1.0", "?"}}, {{"0.6", "0.8"}, {"0", "0"}, {"1", "?"}}},
    };
    for (const Case& c : cases) {
        dialogs.clear();
        fill(c.in);
        const int rows = static_cast<int>(c.in.size()), cols = static_cast<int>(c.in[0].size());
        // Counted after filling and compared as a difference, so snapshots that already exist do
        // not matter: the command must add exactly one, however many cells it writes.
        const int snapshots = wholegridsnapshots(*doc);
        form->openmenutarget(c.command);
        EXPECT_TRUE(dialogs.texts.empty()) << c.command;
        std::vector<std::vector<QString>> got = block(rows, cols);
        for (auto& row : got)
            for (QString& t : row)
                if (t != "?" && std::fabs(t.toDouble()) < 1e-13) // residuals are 0 up to rounding
                    t = "0";
        EXPECT_EQ(got, c.out) << c.command;
        EXPECT_TRUE(doc->dirtyflag);
        EXPECT_TRUE(doc->doundo);
        EXPECT_EQ(wholegridsnapshots(*doc), snapshots + 1) << c.command;
        // One undo must bring back the cell texts as typed, so "1.0" returns as "1.0" and not as
        // the number formatted again.
        form->undo();
        EXPECT_EQ(block(rows, cols), c.in) << c.command;
    }
}

TEST_F(TransformWindows, RefusalsLeaveTheGridAlone) {
    struct Case {
        const char* command;
        std::vector<std::vector<QString>> in;
        QString message;
    };
    const Case cases[] = {
        {"!logtrans", {{"10", "100"}, {"0", "5"}}, "Can not log-transform zero or negative values"},
        {"!removetrend", {{"1", "2", "3"}, {"2", "3", "4"}, {"3", "4", "6"}}, "Must select one or two columns"},
        {"!removetrend", {{"1", "2"}, {"2", "3"}}, "More than two values must be given"},
        {"!removetrend", {{"4"}, {"4"}, {"4"}}, "Zero variance on Y"},
    };
    for (const Case& c : cases) {
        dialogs.clear();
        fill(c.in);
        form->openmenutarget(c.command);
        EXPECT_EQ(dialogs.last(), c.message);
        EXPECT_EQ(block(static_cast<int>(c.in.size()), static_cast<int>(c.in[0].size())), c.in);
        EXPECT_FALSE(doc->dirtyflag);
    }
}

TEST_F(TransformWindows, RowCommandsKeepRecordingOffButMarkTheChange) {
    fill({{"1", "3"}});
    // Switched off after the block is filled, so the command starts with recording off and has to
    // leave it that way.
    doc->doundo = false;
    const size_t entries = doc->undostatelist.size();
    form->openmenutarget("!rowperc");
    // cell takes the column first and then the row, and a filled block starts at column 4, row 3.
    // 1 out of 1 + 3 is 25 percent.
    EXPECT_EQ(cell(4, 3), "25");
    EXPECT_TRUE(doc->dirtyflag);
    EXPECT_FALSE(doc->doundo);
    EXPECT_EQ(doc->undostatelist.size(), entries);
    // The column commands switch recording on again.
    form->openmenutarget("!rank");
    EXPECT_TRUE(doc->doundo);
}

TEST_F(TransformWindows, BoxCox) {
    fill({{"-2", "?"}, {"0", "5"}});
    auto w = open<TboxcoxForm>("TboxcoxForm");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Box-Cox transformation");
    ASSERT_EQ(dialogs.texts.size(), 1u);
    // The shift is a warning, not a refusal: the window opens all the same, with the missing cell
    // left out of its values.
    EXPECT_EQ(dialogs.requests[0].kind, TdialogKind::Warning);
    EXPECT_EQ(dialogs.last(), "Adding 3 to avoid zero or negative input values");
    EXPECT_EQ(w->data.vec, (TarrayD{0, 1, 3, 8}));
    EXPECT_EQ(w->lambdaEdit->text(), formatg(w->lambdaval, 6));

    struct Edit {
        QString text, message;
        double lambda;
    };
    // The edits run in this order on one window, and each rejected text must leave the λ of the
    // edit before it. An empty text means 0; it comes last because the computation below expects λ
    // = 0.
    const Edit edits[] = {
        {"4", "", 4},
        {"4.5", "Lambda must be between -4 and 4", 4},
        {"abc", "Invalid numerical value", 4},
        {"-4", "", -4},
        {"", "", 0},
    };
    for (const Edit& e : edits) {
        dialogs.clear();
        confirm(w->lambdaEdit, e.text);
        EXPECT_EQ(dialogs.last(), e.message) << e.text.toStdString();
        EXPECT_EQ(w->lambdaval, e.lambda) << e.text.toStdString();
        if (e.text == "4" || e.text == "-4") {
            EXPECT_EQ(w->loglikeLabel->text(), "-1E100");
        }
    }
    // λ = 0: natural logarithms of the shifted values; the missing cell stays.
    w->computeButton->click();
    // The pointer turns null once the closed window has been deleted, and that deletion is carried
    // out when pending events are processed.
    QApplication::processEvents();
    EXPECT_FALSE(w);
    // The smallest value was shifted to 1, and ln 1 = 0.
    EXPECT_EQ(cell(4, 3), "0");
    EXPECT_EQ(cell(4, 4), formatg(std::log(3.0), 15));
    EXPECT_EQ(cell(5, 3), "?");
    EXPECT_EQ(cell(5, 4), formatg(std::log(8.0), 15));
    EXPECT_TRUE(doc->dirtyflag);
    form->undo();
    EXPECT_EQ(cell(4, 3), "-2");

    // The optimum of 1..10 is shown; a sample without spread is refused.
    std::vector<std::vector<QString>> rows;
    for (int i = 1; i <= 10; ++i)
        rows.push_back({QString::number(i)});
    fill(rows);
    dialogs.clear();
    w = open<TboxcoxForm>("TboxcoxForm");
    ASSERT_TRUE(w);
    EXPECT_TRUE(dialogs.texts.empty());
    // The same sample as in the arithmetic test, whose optimum 0.72196407 is shown here with six
    // significant digits.
    EXPECT_EQ(w->lambdaEdit->text(), "0.721964");
    EXPECT_EQ(w->loglikeLabel->text(), "-10.945");
    // Asked again on a constant sample, the open window refuses and closes.
    fill({{"3"}, {"3"}});
    EXPECT_FALSE(open<TboxcoxForm>("TboxcoxForm"));
    EXPECT_EQ(dialogs.last(), "Box-Cox needs at least two different values");
    QApplication::processEvents();
    EXPECT_FALSE(w);
}

TEST_F(TransformWindows, SizeRemoval) {
    // Column 1 becomes its mean; a missing cell gets its column's mean first and is written too.
    fill({{"1", "2"}, {"2", "?"}, {"3", "18"}});
    auto w = open<TremsizedistForm>("TremsizedistForm");
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->RadioIsoBurnaby->isChecked());
    w->RadioAlloStandard->setChecked(true);
    w->computeButton->click();
    QApplication::processEvents();
    EXPECT_FALSE(w);
    EXPECT_EQ(block(3, 1), (std::vector<std::vector<QString>>{{"2"}, {"2"}, {"2"}}));
    // The missing cell was filled with (2 + 18)/2 = 10. Its row has size 2, which is also the mean
    // size, so the adjustment leaves it where it is.
    EXPECT_EQ(cell(5, 4), "10"); // the mean 10 at s = s̄ keeps its value
    EXPECT_TRUE(doc->dirtyflag);
    // A zero in column 2: the message, and nothing written.
    fill({{"1", "2"}, {"2", "0"}, {"3", "18"}});
    for (int method = 0; method < 2; ++method) {
        dialogs.clear();
        w = open<TremsizedistForm>("TremsizedistForm");
        ASSERT_TRUE(w);
        (method == 0 ? w->RadioAlloStandard : w->RadioAlloBurnaby)->setChecked(true);
        w->computeButton->click();
        QApplication::processEvents();
        EXPECT_FALSE(w);
        EXPECT_EQ(dialogs.last(), "Can not log-transform zero or negative values");
        EXPECT_EQ(block(3, 2), (std::vector<std::vector<QString>>{{"1", "2"}, {"2", "0"}, {"3", "18"}}));
        EXPECT_FALSE(doc->dirtyflag);
    }
    // Seven significant digits.
    fill({{"3.1", "5.0"}, {"4.0", "6.1"}, {"5.2", "7.9"}});
    w = open<TremsizedistForm>("TremsizedistForm");
    ASSERT_TRUE(w);
    w->computeButton->click();
    // With the sign, the point and the leading zeros removed, what remains are the significant
    // digits: -0.0123 becomes 00123 and then 123.
    for (int r = 3; r <= 5; ++r)
        EXPECT_LE(cell(4, r).remove('-').remove('.').remove(QRegularExpression("^0+")).size(), 7);
}

TEST_F(TransformWindows, RegularInterpolation) {
    fill({{"3", "30"}, {"0", "0"}, {"1", "10"}});
    auto w = open<TreginterpolForm>("TreginterpolForm");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->nLabel->text(), "3");
    EXPECT_EQ(w->dtLabel->text(), "1.5");
    EXPECT_TRUE(w->linearRadio->isChecked());
    // A series needs at least two points, so 1 is refused along with 0 and text. newM must keep
    // the 3 it started with, and the window stays open for another try.
    for (const char* text : {"0", "1", "abc"}) {
        dialogs.clear();
        w->nEdit->setText(text);
        w->nButton->click();
        EXPECT_EQ(dialogs.last(), "Invalid N value") << text;
        EXPECT_EQ(w->newM, 3);
        EXPECT_TRUE(w->isVisible());
    }
    dialogs.clear();
    // This number still fits an int, so it passes as a valid N and is stopped by the check on the
    // size of the grid instead.
    w->nEdit->setText("2000000000");
    w->nButton->click();
    EXPECT_TRUE(dialogs.last().startsWith("The grid cannot grow to")) << dialogs.last().toStdString();
    EXPECT_EQ(w->newM, 3);
    for (const auto& [text, message] : {std::pair<const char*, const char*>{"x", "Invalid numerical value"},
                                        {"0", "The new spacing must be positive"},
                                        {"-1", "The new spacing must be positive"}}) {
        dialogs.clear();
        w->dtEdit->setText(text);
        w->dtButton->click();
        EXPECT_EQ(dialogs.last(), message);
        EXPECT_TRUE(w->isVisible());
    }
    dialogs.clear();
    w->nearestRadio->setChecked(true);
    // A spacing of 0.5 over a span of 3 gives 3/0.5 + 1 = 7 points. They are written in order of
    // position, running four rows past the three that were selected.
    w->dtEdit->setText("0.5");
    w->dtButton->click();
    QApplication::processEvents();
    EXPECT_FALSE(w);
    EXPECT_TRUE(dialogs.texts.empty());
    EXPECT_EQ(block(7, 2),
              (std::vector<std::vector<QString>>{
                  {"0", "0"}, {"0.5", "10"}, {"1", "10"}, {"1.5", "10"}, {"2", "30"}, {"2.5", "30"}, {"3", "30"}}));
    EXPECT_TRUE(doc->dirtyflag);
    form->undo();
    EXPECT_EQ(cell(4, 3), "3");
    // Row 6 lay below the selected rows and was filled by the command, so undo has to empty it
    // again.
    EXPECT_EQ(cell(4, 6), "");

    // A longer series grows the grid; the new rows get colour, symbol and name.
    const int rows = doc->rowcount();
    // Selects the last three rows of the grid. The middle one is left without values, so the
    // series has two points, at 0 and 4.
    selectcells(form->maingrid(), FIXEDCOLS, rows - 3, FIXEDCOLS + 1, rows - 1);
    doc->setcell(FIXEDCOLS, rows - 3, "0");
    doc->setcell(FIXEDCOLS + 1, rows - 3, "1");
    doc->setcell(FIXEDCOLS, rows - 1, "4");
    doc->setcell(FIXEDCOLS + 1, rows - 1, "5");
    w = open<TreginterpolForm>("TreginterpolForm");
    ASSERT_TRUE(w);
    w->nEdit->setText("9");
    w->nButton->click();
    // Nine points starting at row rows − 3 end at row rows + 5. The count expected is rows + 7,
    // which leaves one more row after the last point.
    EXPECT_EQ(doc->rowcount(), rows - 3 + 9 + 1);
    EXPECT_EQ(cell(FIXEDCOLS, rows + 5), "4");
    EXPECT_EQ(cell(FIXEDCOLS + 1, rows + 5), "5");
    // The second of nine points lies at 0.5, an eighth of the way from 1 to 5, hence 1.5. It
    // overwrites the row that had been left empty.
    EXPECT_EQ(cell(FIXEDCOLS + 1, rows - 2), "1.5");
    EXPECT_EQ(cell(1, rows + 5), "Black");
    EXPECT_EQ(cell(2, rows + 5), "Dot");
    // The default name counts data rows from 1, and data starts at row 3, so row rows + 5 is
    // number rows + 3.
    EXPECT_EQ(cell(3, rows + 5), QString::number(rows + 3));

    // Only the data cells count against the cell limit: the series' two columns, not the grid's 30.
    ASSERT_EQ(doc->datacolumns(), FIXEDCOLS + 2);
    for (const bool fits : {false, true}) {
        // Puts the limits back when the loop body is left, also when an ASSERT returns early, so a
        // lowered limit cannot reach other tests.
        struct Tlimit {
            Tgridlimits saved = gridlimits();
            ~Tlimit() { gridlimits() = saved; }
        } restore;
        const int before = doc->rowcount();
        // Five points from the last three rows: rows up to before + 2, data rows before.
        gridlimits().cells = 2 * before - (fits ? 0 : 1);
        selectcells(form->maingrid(), FIXEDCOLS, before - 3, FIXEDCOLS + 1, before - 1);
        w = open<TreginterpolForm>("TreginterpolForm");
        ASSERT_TRUE(w);
        dialogs.clear();
        w->nEdit->setText("5");
        w->nButton->click();
        QApplication::processEvents();
        // On success the last point is at row before + 1 and one row follows, so the count is
        // before + 3. Less the three rows above the data that is before rows of two cells, exactly
        // the limit; with one cell less the request is refused and the grid keeps its size.
        EXPECT_EQ(doc->rowcount(), fits ? before + 3 : before) << fits;
        EXPECT_EQ(dialogs.texts.empty(), fits) << fits;
        // After a refusal the window is still open, and it is closed here so that the next pass
        // starts with a new one.
        if (w)
            w->close();
    }

    // Refused at once: one column, equal positions only, "Quadratic" on two points.
    fill({{"1"}, {"2"}});
    EXPECT_FALSE(open<TreginterpolForm>("TreginterpolForm"));
    EXPECT_EQ(dialogs.last(), "Need at least two selected columns");
    fill({{"1", "1"}, {"1", "2"}});
    EXPECT_FALSE(open<TreginterpolForm>("TreginterpolForm"));
    EXPECT_EQ(dialogs.last(), "Need at least two different positions");
    fill({{"1", "1"}, {"2", "2"}});
    w = open<TreginterpolForm>("TreginterpolForm");
    ASSERT_TRUE(w);
    w->quadRadio->setChecked(true);
    // Two points are enough to open the window, since the linear method can use them; the need for
    // three is checked when the button is pressed.
    w->nButton->click();
    EXPECT_EQ(dialogs.last(), "Quadratic interpolation needs at least three points");
    EXPECT_FALSE(doc->dirtyflag);
    w->close();
}

TEST_F(TransformWindows, Compositional) {
    fill({{"1", "1", "2"}, {"0", "1", "1"}});
    auto w = open<TcompositionalForm>("TcompositionalForm");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Compositional data");
    EXPECT_TRUE(w->haszero);
    EXPECT_EQ(w->zeroEdit->text(), "0.01");
    // A rejected text keeps the previous threshold, so "a" leaves 0.02, while an empty text goes
    // back to the default 0.01. The empty one is last because the result computed below relies on
    // 0.01.
    for (const auto& [text, message, value] :
         {std::tuple<const char*, const char*, double>{"0", "Zero threshold must be positive", 0.01},
          {"-1", "Zero threshold must be positive", 0.01},
          {"0.02", "", 0.02},
          {"a", "Invalid numerical value", 0.02},
          {"", "", 0.01}}) {
        dialogs.clear();
        confirm(w->zeroEdit, text);
        EXPECT_EQ(dialogs.last(), message) << text;
        EXPECT_EQ(w->zeroval, value) << text;
    }
    w->clrRadio->setChecked(true);
    w->computeButton->click();
    QApplication::processEvents();
    EXPECT_FALSE(w);
    EXPECT_EQ(block(1, 3), (std::vector<std::vector<QString>>{{"-0.231049", "-0.231049", "0.462098"}}));
    // The second row was used as 0.01, 0.995, 0.995, and its first part is divided by the
    // geometric mean of those three.
    EXPECT_EQ(cell(4, 4), formatg(std::log(0.01 / std::cbrt(0.01 * 0.995 * 0.995)), 6));
    EXPECT_TRUE(doc->dirtyflag);

    struct Refusal {
        std::vector<std::vector<QString>> in;
        QString message;
    };
    // The second block holds both a missing and a negative value, which fixes the order of the
    // checks: the missing value is reported.
    const Refusal refusals[] = {
        {{{"1", "0", "-1"}}, "Negative values not allowed for compositional data"},
        {{{"1", "?", "-1"}}, "Missing values not supported"},
    };
    for (const Refusal& r : refusals) {
        fill(r.in);
        EXPECT_FALSE(open<TcompositionalForm>("TcompositionalForm"));
        EXPECT_EQ(dialogs.last(), r.message);
    }
    // An all-zero row is refused when transforming; the window stays for another threshold.
    fill({{"1", "2"}, {"0", "0"}});
    w = open<TcompositionalForm>("TcompositionalForm");
    ASSERT_TRUE(w);
    w->computeButton->click();
    // The row in the message is counted within the selected block: the row of zeros is its second,
    // though it stands at row 4 of the grid.
    EXPECT_TRUE(dialogs.last().startsWith("Zero replacement fails in row 2"));
    EXPECT_EQ(cell(4, 3), "1");
    EXPECT_FALSE(doc->dirtyflag);
    w->close();
}

} // namespace
