// The mixed distance and the user-supplied matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "numlib/distances.h"
#include "numlib/mixeddist.h"
#include "numlib/padistances.h"
#include "numlib/seqdistances.h"
#include "tests/numlib/distancetesting.h"

using namespace distancetesting;

namespace {

constexpr double M = MISSING;

// A chooser that answers with fixed positions and remembers that it was asked.
struct Answers {
    int cont = 0, ord = 0, nom = 0, bin = 0;
    int asked = 0;
    TStringList types;
    Tmixedchooser chooser() {
        return [this](const TStringList& t, int& c, int& o, int& n, int& b) {
            ++asked;
            types = t;
            EXPECT_EQ(c + o + n + b, 0);
            c = cont, o = ord, n = nom, b = bin;
        };
    }
};

// Columns 1..n of rows, selected.
TarrayDD columns(const Rows& rows, const std::vector<int>& cols) {
    Rows out;
    for (const auto& r : rows) {
        std::vector<double> row;
        for (int c : cols)
            row.push_back(r[static_cast<size_t>(c - 1)]);
        out.push_back(row);
    }
    return matrix(out);
}

const Rows data = {{1.5, 10, 1}, {3.0, 14, 0}, {2.0, 11, 1}, {0.5, 19, 1}};

} // namespace

TEST(MixedDistance, OnlyContinuousColumnsGiveTheChosenIndex) {
    Answers answers;
    answers.cont = 2; // Bray-Curtis
    answers.bin = 3;  // ignored: no binary column
    int c = 9, o = 9, n = 9, b = 9, err = 0;
    TarrayDD d, want;
    mixeddist(matrix(data), d, 4, 3, {"-", "-", "-"}, err, false, c, o, n, b, answers.chooser());
    EXPECT_EQ(err, 0);
    EXPECT_EQ(answers.asked, 1);
    EXPECT_EQ(answers.types, (TStringList{"-", "-", "-"}));
    EXPECT_EQ(c, 2);
    EXPECT_EQ(o + n + b, 0);
    braydist(matrix(data), want, 4, 3, err, true);
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j)
            EXPECT_DOUBLE_EQ(d[i][j], want[i][j]);
}

TEST(MixedDistance, WeightsByColumnCounts) {
    // Two continuous columns by Gower and one binary column by Jaccard: (2 Gower + Jaccard) / 3.
    const TStringList types = {"-", "-", "Binary"};
    int c = 0, o = 0, n = 0, b = 0, err = 0;
    TarrayDD d, gower, jaccard, sim;
    mixeddist(matrix(data), d, 4, 3, types, err, true, c, o, n, b, nullptr);
    gowerdist(columns(data, {1, 2}), gower, 4, 2, err, true);
    jaccarddist(columns(data, {3}), jaccard, 4, 1, err, true);
    ASSERT_EQ(err, 0);
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j)
            EXPECT_NEAR(d[i][j], (2 * gower[i][j] + jaccard[i][j]) / 3, 1e-15);
    EXPECT_GT(d[2][1], 0);
    mixedsim(matrix(data), sim, 4, 3, types, err, true, c, o, n, b, nullptr);
    EXPECT_DOUBLE_EQ(sim[2][1], 1 - d[2][1]);
}

TEST(MixedDistance, ReuseSkipsTheDialogAndUsesTheChoices) {
    Answers answers;
    int c = 6, o = 0, n = 0, b = 1, err = 0; // Correlation, Dice
    TarrayDD d, corr, dice;
    // The third column is of no type and is ignored; the type list is shorter than the columns.
    const Rows wide = {{1, 2, 7, 1, 5}, {2, 2, 3, 0, 6}, {3, 5, 1, 1, 9}};
    mixeddist(matrix(wide), d, 3, 5, {"-", "-", "String", "Binary"}, err, true, c, o, n, b, answers.chooser());
    EXPECT_EQ(answers.asked, 0);
    EXPECT_EQ(c, 6);
    EXPECT_EQ(b, 1);
    corrdist(columns(wide, {1, 2}), corr, 3, 2, err, true);
    dicedist(columns(wide, {4}), dice, 3, 1, err, true);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            EXPECT_NEAR(d[i][j], (2 * corr[i][j] + dice[i][j]) / 3, 1e-15);
}

TEST(MixedDistance, FailingTypeDropsOutSilently) {
    // The nominal block (columns 2-3) has a pair without a common column under Hamming.
    const Rows rows = {{1, 1, M}, {4, M, 2}, {2, 3, 3}};
    Messages messages;
    int c = 0, o = 0, n = 0, b = 0, err = 0;
    TarrayDD d, gower;
    mixeddist(matrix(rows), d, 3, 3, {"-", "Nominal", "Nominal"}, err, true, c, o, n, b, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_TRUE(messages.seen.empty());
    gowerdist(columns(rows, {1}), gower, 3, 1, err, true);
    expectmatrix(d,
                 {{gower[1][1], gower[1][2], gower[1][3]},
                  {gower[2][1], gower[2][2], gower[2][3]},
                  {gower[3][1], gower[3][2], gower[3][3]}},
                 0);
}

TEST(MixedDistance, NoTypeLeft) {
    struct Case {
        const char* name;
        Rows rows;
        TStringList types;
        int nom;
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        {"only nominal, hamming fails",
         {{1, M}, {M, 2}},
         {"Nominal", "Nominal"},
         0,
         {"Matrix contains too many unknowns"}},
        // Jukes-Cantor shows its own message although the block is computed quietly.
        {"only nominal, jukes-cantor p = 1",
         {{1, 2}, {3, 4}},
         {"Nominal", "Nominal"},
         1,
         {"Undefined Jukes-Cantor distance (p>0.75)", "Matrix contains too many unknowns"}},
        {"no typed column", {{1, 2}, {3, 4}}, {"String", "Group"}, 0, {"Matrix contains too many unknowns"}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        Messages messages;
        int c = 0, o = 0, n = tc.nom, b = 0, err = 0;
        TarrayDD d, sim;
        mixeddist(matrix(tc.rows), d, 2, 2, tc.types, err, true, c, o, n, b, nullptr);
        EXPECT_EQ(err, 1);
        EXPECT_EQ(messages.seen, tc.messages);
        EXPECT_EQ(d.size(), 3u);
        // The similarity form leaves the failed matrix unconverted.
        err = 0;
        mixedsim(matrix(tc.rows), sim, 2, 2, tc.types, err, true, c, o, n, b, nullptr);
        EXPECT_EQ(err, 1);
        EXPECT_EQ(sim[1][2], 0);
    }
}

TEST(UserMatrices, ReadTheBlockAsAMatrix) {
    const TarrayDD m = matrix({{1, 0.4}, {0.4, 1}});
    struct Case {
        const char* name;
        void (*fn)(const TarrayDD&, TarrayDD&, int, int);
        Rows want;
    };
    const std::vector<Case> cases = {
        {"usersimilaritydist", usersimilaritydist, {{0, 0.6}, {0.6, 0}}},
        {"usersimilarity", usersimilarity, {{0, -0.6}, {-0.6, 0}}},
        {"userdistance", userdistance, {{1, 0.4}, {0.4, 1}}},
        {"userdistancesim", userdistancesim, {{-1, -0.4}, {-0.4, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Messages messages;
        TarrayDD d;
        c.fn(m, d, 2, 2);
        expectmatrix(d, c.want, 1e-15);
        EXPECT_TRUE(messages.seen.empty());
    }
    // The column count may be left out.
    TarrayDD d;
    usersimilarity(m, d, 2);
    EXPECT_DOUBLE_EQ(d[1][2], -0.6);
}

TEST(UserMatrices, NarrowBlockIsReadOnlyWithinItsExtent) {
    // A 3 x 2 block read as 3 x 3: the third column does not exist.
    const TarrayDD m = matrix({{0, 2}, {2, 0}, {5, 4}});
    for (auto fn : {userdistance, userdistancesim, usersimilaritydist, usersimilarity}) {
        Messages messages;
        TarrayDD d;
        fn(m, d, 3, 2);
        EXPECT_EQ(messages.seen.size(), 1u);
        EXPECT_EQ(d[1][3], MISSING);
        EXPECT_EQ(d[3][3], MISSING);
        EXPECT_NE(d[3][2], MISSING);
    }
    TarrayDD d;
    Messages messages;
    userdistance(m, d, 3, 2);
    expectmatrix(d, {{0, 2, M}, {2, 0, M}, {5, 4, M}}, 0);
    // The column count bounds the reads also when the rows are longer.
    TarrayDD wide = matrix({{0, 1, 9}, {1, 0, 9}, {3, 3, 9}});
    usersimilaritydist(wide, d, 3, 2);
    expectmatrix(d, {{0, -1, M}, {-1, 0, M}, {-3, -3, M}}, 0);
    // Without m[1][1] the similarity forms have nothing to subtract from.
    const TarrayDD empty(3, TarrayD(1, 0.0));
    usersimilarity(empty, d, 2, 0);
    expectmatrix(d, {{M, M}, {M, M}}, 0);
    EXPECT_EQ(messages.seen.size(), 3u);
}
