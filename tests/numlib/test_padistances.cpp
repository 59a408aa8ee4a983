// Presence-absence indices and Raup-Crick.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numlib/padistances.h"
#include "tests/numlib/distancetesting.h"

using namespace distancetesting;

namespace {

constexpr double M = MISSING;

} // namespace

// Values from R 4.2.2 vegan 2.6-4 designdist(terms = "binary") on these rows: the abundance
// matrix of test_distances with a negative cell (row 3, column 2), which counts as absent.
TEST(PresenceAbsence, AgreeWithVeganDesigndist) {
    const TarrayDD data =
        matrix({{5, 0, 3, 1, 8}, {2, 4, 0, 0, 6}, {0, -1, 7, 2, 3}, {9, 3, 1, 0, 0}, {1, 1, 1, 1, 1}, {4, 0, 2, 6, 5}});
    struct Case {
        const char *name;
        Distfn fn;
        Rows want;
    };
    const double j1 = 0.59999999999999998, j2 = 0.25, j3 = 0.20000000000000001, j4 = 0.80000000000000004,
                 j5 = 0.40000000000000002;
    const double d1 = 0.42857142857142855, d2 = 0.14285714285714285, d3 = 0.1111111111111111, d4 = 0.66666666666666663,
                 d5 = 0.33333333333333331;
    const double o1 = 0.42264973081037416, o2 = 0.13397459621556129, o3 = 0.10557280900008414, o4 = 0.66666666666666674,
                 o5 = 0.33333333333333337, o6 = 0.2254033307585166;
    const double k1 = 0.41666666666666674, k2 = 0.125, k3 = 0.099999999999999978, k4 = 0.66666666666666674,
                 k5 = 0.33333333333333337, k6 = 0.19999999999999996;
    const double s1 = 0.33333333333333337, s2 = 0.66666666666666674;
    const std::vector<Case> cases = {
        {"jaccard",
         jaccarddist,
         {{0, j1, j2, j1, j3, 0},
          {j1, 0, j4, 0.5, j5, j1},
          {j2, j4, 0, j4, j5, j2},
          {j1, 0.5, j4, 0, j5, j1},
          {j3, j5, j5, j5, 0, j3},
          {0, j1, j2, j1, j3, 0}}},
        {"dice",
         dicedist,
         {{0, d1, d2, d1, d3, 0},
          {d1, 0, d4, d5, 0.25, d1},
          {d2, d4, 0, d4, 0.25, d2},
          {d1, d5, d4, 0, 0.25, d1},
          {d3, 0.25, 0.25, 0.25, 0, d3},
          {0, d1, d2, d1, d3, 0}}},
        {"ochiai",
         ochiaidist,
         {{0, o1, o2, o1, o3, 0},
          {o1, 0, o4, o5, o6, o1},
          {o2, o4, 0, o4, o6, o2},
          {o1, o5, o4, 0, o6, o1},
          {o3, o6, o6, o6, 0, o3},
          {0, o1, o2, o1, o3, 0}}},
        {"kulczynski",
         kulczynskidist,
         {{0, k1, k2, k1, k3, 0},
          {k1, 0, k4, k5, k6, k1},
          {k2, k4, 0, k4, k6, k2},
          {k1, k5, k4, 0, k6, k1},
          {k3, k6, k6, k6, 0, k3},
          {0, k1, k2, k1, k3, 0}}},
        {"simpson",
         simpsondist,
         {{0, s1, 0, s1, 0, 0},
          {s1, 0, s2, s1, 0, s1},
          {0, s2, 0, s2, 0, 0},
          {s1, s1, s2, 0, 0, s1},
          {0, 0, 0, 0, 0, 0},
          {0, s1, 0, s1, 0, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TarrayDD d;
        int err = 0;
        c.fn(data, d, 6, 5, err, false);
        EXPECT_EQ(err, 0);
        expectmatrix(d, c.want, 1e-14);
    }
}

TEST(PresenceAbsence, WorkedCaseAndEmptyRows) {
    // a = 1, b = 1, c = 0; row 3 has no presence (a negative value and a zero); column 3 of row 4
    // is missing and skipped.
    const TarrayDD data = matrix({{1, 0, 2}, {0, 0, 5}, {-3, 0, 0}, {1, 0, M}});
    struct Case {
        const char *name;
        Distfn dist, sim;
        double want;
    };
    const std::vector<Case> cases = {
        {"dice", dicedist, dicesim, 1 - 2.0 / 3},
        {"jaccard", jaccarddist, jaccardsim, 1 - 1.0 / 2},
        {"simpson", simpsondist, simpsonsim, 0},
        {"ochiai", ochiaidist, ochiaisim, 1 - 1 / std::sqrt(2.0)},
        {"kulczynski", kulczynskidist, kulczynskisim, 1 - (1 + 1.0 / 2) / 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TarrayDD d;
        int err = 0;
        c.dist(data, d, 4, 3, err, false);
        EXPECT_DOUBLE_EQ(d[1][2], c.want);
        // No presence: 1, also on the diagonal.
        EXPECT_EQ(d[3][3], 1);
        EXPECT_EQ(d[1][3], 1);
        // Rows 1 and 4 share their only common presence.
        EXPECT_EQ(d[1][4], 0);
        c.sim(data, d, 4, 3, err, false);
        EXPECT_DOUBLE_EQ(d[1][2], 1 - c.want);
        EXPECT_EQ(d[3][3], 0);
        EXPECT_EQ(err, 0);
    }
}
