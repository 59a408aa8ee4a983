/*
 * Checks varimax, which rotates a table of factor loadings, on small matrices with a known answer
 * or a reference result from R. Each test builds its input with loadings, passes it to rotate and
 * inspects the returned Rotated, while the input stays untouched for comparison. Where the exact
 * result is awkward to state, expectrotationof tests what must hold of a rotation instead. Tables
 * are 1-based throughout, so row 0 and column 0 are padding.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "numlib/varimax.h"

namespace {

// Shifts 0-based rows to the 1-based layout: three rows of one value give a 4 by 2 table with the
// last value at a[3][1]. At least one row is needed, since rows[0] sets the width, and the other
// rows must be no shorter than it.
TarrayEE loadings(const std::vector<std::vector<double>>& rows) {
    const int n = static_cast<int>(rows.size());
    const int k = static_cast<int>(rows[0].size());
    TarrayEE a(n + 1, TarrayE(k + 1, 0.0L));
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= k; ++j)
            a[i][j] = rows[i - 1][j - 1];
    return a;
}

struct Rotated {
    TarrayEE a, v;
    TarrayE h;
    bool converged;
};

Rotated rotate(const TarrayEE& a0, int n, int k) {
    // The members are filled in declaration order. v and h start at 9, a value that the checks
    // would reject if varimax left an entry unwritten.
    Rotated r{a0, TarrayEE(k + 1, TarrayE(k + 1, 9.0L)), TarrayE(n + 1, 9.0L), false};
    // varimax takes k before n, the reverse of rotate. Both are ints, so a swap would compile. It
    // overwrites r.a, which is why r holds a copy of a0.
    r.converged = varimax(k, n, 0, r.a, r.v, r.h, 0);
    return r;
}

// a_out = a_in·v, v orthogonal, and h the communalities of the input.
void expectrotationof(const TarrayEE& a0, const Rotated& r, int n, int k, double tol) {
    for (int i = 1; i <= n; ++i) {
        long double comm = 0;
        for (int j = 1; j <= k; ++j) {
            // Recomputes the entry as row i of the input times column j of v.
            long double s = 0;
            for (int q = 1; q <= k; ++q)
                s += a0[i][q] * r.v[q][j];
            EXPECT_NEAR(static_cast<double>(r.a[i][j]), static_cast<double>(s), tol);
            // Summed from the input, not from r.a, so that h is tested independently of the
            // rotated table.
            comm += a0[i][j] * a0[i][j];
        }
        EXPECT_NEAR(static_cast<double>(r.h[i]), static_cast<double>(comm), tol);
    }
    // The columns of v must be orthonormal: the product of columns j and q is 1 when they are the
    // same column and 0 otherwise.
    for (int j = 1; j <= k; ++j)
        for (int q = 1; q <= k; ++q) {
            long double s = 0;
            for (int p = 1; p <= k; ++p)
                s += r.v[p][j] * r.v[p][q];
            EXPECT_NEAR(static_cast<double>(s), j == q ? 1.0 : 0.0, tol);
        }
}

} // namespace

TEST(Varimax, SingleFactorIsUnchanged) {
    const TarrayEE a0 = loadings({{0.5}, {-0.3}, {2.0}});
    const Rotated r = rotate(a0, 3, 1);
    EXPECT_TRUE(r.converged);
    EXPECT_EQ(r.v[1][1], 1.0L);
    for (int i = 1; i <= 3; ++i) {
        // Doubles near these values lie further apart than 1e-18, so after the casts this amounts
        // to equality.
        EXPECT_NEAR(static_cast<double>(r.a[i][1]), static_cast<double>(a0[i][1]), 1e-18);
        EXPECT_NEAR(static_cast<double>(r.h[i]), static_cast<double>(a0[i][1] * a0[i][1]), 1e-18);
    }
}

// Every row loads on one factor only, so no turn can simplify the table. The comparison of v with
// the identity is exact and would expose even a tiny rotation.
TEST(Varimax, SimpleStructureIsUnchanged) {
    const TarrayEE a0 = loadings({{0.9, 0, 0}, {0, -0.5, 0}, {0, 0, 0.7}, {0.4, 0, 0}});
    const Rotated r = rotate(a0, 4, 3);
    EXPECT_TRUE(r.converged);
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 3; ++j)
            EXPECT_NEAR(static_cast<double>(r.a[i][j]), static_cast<double>(a0[i][j]), 1e-18);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            EXPECT_EQ(r.v[i][j], i == j ? 1.0L : 0.0L);
}

TEST(Varimax, FortyFiveDegreeTurn) {
    const double s = 1 / std::sqrt(2.0);
    const TarrayEE a0 = loadings({{s, s}, {s, -s}});
    const Rotated r = rotate(a0, 2, 2);
    EXPECT_TRUE(r.converged);
    // With v = ((c, -c), (c, c)) the first row becomes (2sc, 0) and the second (0, -2sc), hence
    // the -1 below. As c has eight decimals, 2c² is about 0.9999999966, so v is not orthogonal to
    // the 1e-15 that expectrotationof is given elsewhere.
    const double c = 0.70710678;
    EXPECT_NEAR(static_cast<double>(r.v[1][1]), c, 1e-15);
    EXPECT_NEAR(static_cast<double>(r.v[1][2]), -c, 1e-15);
    EXPECT_NEAR(static_cast<double>(r.v[2][1]), c, 1e-15);
    EXPECT_NEAR(static_cast<double>(r.v[2][2]), c, 1e-15);
    // Up to the eight-decimal constant.
    EXPECT_NEAR(static_cast<double>(r.a[1][1]), 1.0, 1e-8);
    EXPECT_NEAR(static_cast<double>(r.a[1][2]), 0.0, 1e-8);
    EXPECT_NEAR(static_cast<double>(r.a[2][1]), 0.0, 1e-8);
    EXPECT_NEAR(static_cast<double>(r.a[2][2]), -1.0, 1e-8);
    EXPECT_NEAR(static_cast<double>(r.h[1]), 1.0, 1e-15);
    EXPECT_NEAR(static_cast<double>(r.h[2]), 1.0, 1e-15);
}

TEST(Varimax, TwoFactorsMatchR) {
    // Loadings turned by 20 degrees away from their varimax position.
    const TarrayEE a0 = loadings({{0.85436013962642743, 0.0082916715752375247},
                                  {0.79459289188040327, 0.1364629479863953276},
                                  {0.63221960113667874, -0.0172735618382195144},
                                  {0.52132188656374057, 0.5551787915524352135},
                                  {0.46155463881771669, 0.6833500679635930997},
                                  {0.58108913430976461, 0.4270075151412775494}});
    // R 4.2 varimax(L, normalize = TRUE, eps = 1e-14)$loadings. R stops on the relative change of
    // its criterion, which fixes the loadings only to about 1e-7.
    const double expected[6][2] = {
        {0.80374937433332538, 0.28980500902984468}, {0.70502879938818930, 0.39106827029720576},
        {0.60249419495971579, 0.19235577724582145}, {0.30887515644653341, 0.69612939726040124},
        {0.21015458150139749, 0.79739265852776242}, {0.40759573139166938, 0.59486613599304028}};
    const Rotated r = rotate(a0, 6, 2);
    EXPECT_TRUE(r.converged);
    // These relations hold wherever the sweeps stop, so they are tested to 1e-15; only the
    // comparison with R depends on the stopping rule. That comparison also fixes the order and
    // signs of the columns.
    expectrotationof(a0, r, 6, 2, 1e-15);
    for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 2; ++j)
            EXPECT_NEAR(static_cast<double>(r.a[i][j]), expected[i - 1][j - 1], 1e-6);
}

TEST(Varimax, QuadrupleAnglesBelowFourDegreesAreNotRotated) {
    // R 4.2 varimax turns these loadings by about 0.73 degrees; the sweep leaves a pair alone when
    // four times its angle is below about 4 degrees, so they come back unchanged.
    const TarrayEE a0 = loadings({{0.8, 0.3}, {0.7, 0.4}, {0.6, 0.2}, {0.3, 0.7}, {0.2, 0.8}, {0.4, 0.6}});
    const Rotated r = rotate(a0, 6, 2);
    EXPECT_TRUE(r.converged);
    // Four times 0.73 is 2.92 degrees, under the threshold, so the off-diagonal entry must be
    // exactly 0 and not merely small.
    EXPECT_EQ(r.v[1][2], 0.0L);
    for (int i = 1; i <= 6; ++i)
        EXPECT_NEAR(static_cast<double>(r.a[i][1]), static_cast<double>(a0[i][1]), 1e-18);
}

TEST(Varimax, ThreeFactorsRotateOrthogonallyNearR) {
    const TarrayEE a0 = loadings({{0.8, 0.3, 0.1},
                                  {0.7, 0.4, 0.2},
                                  {0.6, 0.2, 0.5},
                                  {0.3, 0.7, 0.1},
                                  {0.2, 0.8, 0.3},
                                  {0.4, 0.6, 0.2},
                                  {0.5, 0.1, 0.7},
                                  {0.1, 0.2, 0.8}});
    // R 4.2 varimax(L, normalize = TRUE, eps = 1e-14)$loadings, first and last rows. The pairwise
    // sweeps stop once every turn is below about one degree, so agreement is to about 1e-2.
    const Rotated r = rotate(a0, 8, 3);
    EXPECT_TRUE(r.converged);
    expectrotationof(a0, r, 8, 3, 1e-15);
    const double first[3] = {0.78921485195140550, 0.31255962765085055, 0.139450337475686137};
    const double last[3] = {0.04667324133237500, 0.23058510673949661, 0.796650561471881735};
    // One remaining turn of a degree moves a loading by about 0.0175 times its partner, or 0.014
    // for a partner of 0.8, which fits within 2e-2.
    for (int j = 1; j <= 3; ++j) {
        EXPECT_NEAR(static_cast<double>(r.a[1][j]), first[j - 1], 2e-2);
        EXPECT_NEAR(static_cast<double>(r.a[8][j]), last[j - 1], 2e-2);
    }
}

// Row 3 has communality 0, so scaling it to unit length would divide 0 by 0. A NaN from there
// would spread through any sum over the rows, which is why the whole table is checked for finite
// values.
TEST(Varimax, ZeroRowStaysZeroWithoutSpoilingTheRest) {
    const TarrayEE a0 = loadings({{0.85, 0.01}, {0.79, 0.14}, {0, 0}, {0.52, 0.56}, {0.46, 0.68}, {0.58, 0.43}});
    const Rotated r = rotate(a0, 6, 2);
    EXPECT_TRUE(r.converged);
    EXPECT_EQ(r.h[3], 0.0L);
    EXPECT_EQ(r.a[3][1], 0.0L);
    EXPECT_EQ(r.a[3][2], 0.0L);
    for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 2; ++j)
            EXPECT_TRUE(std::isfinite(static_cast<double>(r.a[i][j])));
    expectrotationof(a0, r, 6, 2, 1e-15);
    EXPECT_NE(r.v[1][2], 0.0L); // the other rows were rotated as usual
}

// Comparisons with NaN are false, so an angle computed from one cannot pass as small. The call
// must still return, and must report false.
TEST(Varimax, NonFiniteLoadingsEndWithinTheSweepBound) {
    const TarrayEE a0 = loadings({{0.8, std::numeric_limits<double>::quiet_NaN()}, {0.5, 0.5}, {0.1, 0.9}});
    const Rotated r = rotate(a0, 3, 2);
    EXPECT_FALSE(r.converged);
}
