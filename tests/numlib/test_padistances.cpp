// Presence-absence indices and Raup-Crick.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numlib/padistances.h"
#include "numlib/random.h"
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
        const char* name;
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TarrayDD d;
        int err = 0;
        c.fn(data, d, 6, 5, err, false);
        EXPECT_EQ(err, 0);
        expectmatrix(d, c.want, 1e-14);
    }
}

// Continuous data with negative values (absences) and missing cells in several places. Values
// from R 4.2.2 vegan 2.6-4 vegdist(1 * (C > 0), binary = TRUE, na.rm = TRUE).
TEST(PresenceAbsence, MissingCellsAgreeWithVegan) {
    const TarrayDD data = matrix(
        {{2.5, -1, 0, 4, 3}, {-3, 2, 1.5, M, 0.5}, {1, M, -2.5, 6, 2}, {0, 4.5, 3, -1.5, M}, {M, -2, 1, 2, 5.5}});
    struct Case {
        const char* name;
        Distfn fn;
        Rows want;
    };
    const std::vector<Case> cases = {
        {"jaccard",
         jaccarddist,
         {{0, 0.75, 0, 1, 1.0 / 3},
          {0.75, 0, 2.0 / 3, 0, 1.0 / 3},
          {0, 2.0 / 3, 0, 1, 1.0 / 3},
          {1, 0, 1, 0, 2.0 / 3},
          {1.0 / 3, 1.0 / 3, 1.0 / 3, 2.0 / 3, 0}}},
        {"kulczynski",
         kulczynskidist,
         {{0, 0.58333333333333337, 0, 1, 0.16666666666666674},
          {0.58333333333333337, 0, 0.5, 0, 0.16666666666666669},
          {0, 0.5, 0, 1, 0.16666666666666674},
          {1, 0, 1, 0, 0.5},
          {0.16666666666666674, 0.16666666666666669, 0.16666666666666674, 0.5, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TarrayDD d;
        int err = 0;
        c.fn(data, d, 5, 5, err, false);
        EXPECT_EQ(err, 0);
        expectmatrix(d, c.want, 1e-14);
    }
}

TEST(PresenceAbsence, WorkedCaseAndEmptyRows) {
    // a = 1, b = 1, c = 0; row 3 has no presence (a negative value and a zero); column 3 of row 4
    // is missing and skipped.
    const TarrayDD data = matrix({{1, 0, 2}, {0, 0, 5}, {-3, 0, 0}, {1, 0, M}});
    struct Case {
        const char* name;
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
    for (const Case& c : cases) {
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

namespace {

// The Raup-Crick worker with the plain linear scan of the cumulative table, as a reference for
// the binary search.
double raupcricklinear(const TarrayDD& data, int ncols, int r1, int r2, int s1, int s2, const TarrayD& cum) {
    int observed = 0;
    for (int c = 1; c <= ncols; ++c)
        observed += data[r1][c] > 0 && data[r1][c] != M && data[r2][c] > 0 && data[r2][c] != M;
    std::vector<int> hist(static_cast<size_t>(s2 + 2), 0);
    auto draw = [&] {
        const double u = ran1();
        for (int g = 1; g <= ncols; ++g)
            if (u <= cum[g])
                return g;
        return ncols;
    };
    for (int sim = 0; sim < 1000; ++sim) {
        std::vector<bool> in1(static_cast<size_t>(ncols + 1)), in2(static_cast<size_t>(ncols + 1));
        for (int k = 0; k < s1;) {
            const int g = draw();
            if (!in1[g])
                in1[g] = true, ++k;
        }
        int shared = 0;
        for (int k = 0; k < s2;) {
            const int g = draw();
            if (!in2[g])
                in2[g] = true, ++k, shared += in1[g];
        }
        ++hist[shared + 1];
    }
    double sum = 0;
    for (int m = 1; m <= observed; ++m)
        sum += hist[m];
    return (sum + 0.5 * hist[observed + 1]) / 1000;
}

TarrayDD occurrencedata() {
    // 12 samples, 15 taxa of unequal frequencies, with a few missing cells.
    TarrayDD m = makematrix(12, 15);
    uint32_t state = 7;
    for (int i = 1; i <= 12; ++i)
        for (int c = 1; c <= 15; ++c) {
            state = state * 1664525u + 1013904223u;
            const double u = (state >> 8) / 16777216.0;
            m[i][c] = u < 0.02 ? M : (u < 0.3 + 0.04 * c ? 0.0 : std::floor(10 * u));
        }
    return m;
}

} // namespace

TEST(RaupCrick, BinarySearchDrawsAsTheLinearScan) {
    const TarrayDD data = occurrencedata();
    // The cumulative table and richness exactly as raupcrickdist builds them.
    int total = 0;
    std::vector<int> occ(16, 0), rich(13, 0);
    for (int i = 1; i <= 12; ++i)
        for (int c = 1; c <= 15; ++c)
            if (data[i][c] > 0 && data[i][c] != M)
                ++total, ++occ[c], ++rich[i];
    TarrayD cum(16, 0.0);
    for (int c = 1; c <= 15; ++c)
        cum[c] = cum[c - 1] + static_cast<double>(occ[c]) / total;

    setseed(-2);
    TarrayDD d;
    int err = 0;
    raupcrickdist(data, d, 12, 15, err, false);
    EXPECT_EQ(err, 0);
    setseed(-2);
    for (int i = 2; i <= 12; ++i)
        for (int j = 1; j < i; ++j) {
            const int r1 = rich[j] < rich[i] ? i : j, r2 = r1 == i ? j : i;
            const double want = 1 - raupcricklinear(data, 15, r1, r2, rich[r1], rich[r2], cum);
            EXPECT_EQ(d[i][j], want) << i << "," << j;
            EXPECT_EQ(d[j][i], want);
        }
    for (int i = 1; i <= 12; ++i)
        EXPECT_EQ(d[i][i], 0);
    // The similarity form from the same generator state.
    setseed(-2);
    TarrayDD s;
    raupcricksim(data, s, 12, 15, err, false);
    EXPECT_EQ(s[5][2], 1 - d[5][2]);
}

TEST(RaupCrick, EdgeCases) {
    setseed(-2);
    TarrayDD d;
    int err = 0;
    // Two identical rows holding every taxon of the matrix share all of them in every simulation.
    raupcrickdist(matrix({{1, 2, 3}, {4, 5, 6}}), d, 2, 3, err, false);
    EXPECT_EQ(d[1][2], 0.5);
    EXPECT_EQ(d[2][1], 0.5);
    // No presence anywhere: no draw is made and every pair is 0.5 off the diagonal.
    raupcrickdist(matrix({{0, 0}, {0, -1}, {M, 0}}), d, 3, 2, err, false);
    expectmatrix(d, {{0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0}}, 0);
    EXPECT_EQ(err, 0);
}
