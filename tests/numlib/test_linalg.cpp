/*
 * Tests linear solving, LU factorisation and the turning of point clouds onto their principal
 * axes. The Gauss-Jordan solver is held bit for bit against a plain reference elimination kept
 * here, both as callers use it and with explicit block sizes and thread counts; other results are
 * multiplied back with the original matrix or compared with known values. The routines overwrite
 * their arguments and index from 1, so the tests work on copies and leave row and column 0 out.
 * Expected error texts are read from the fixture's messages, which loops clear before a new run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "numlib/linalg.h"
#include "numlib/messages.h"
#include "tests/support/numlibtesting.h"

namespace {

using LinalgTest = NumlibTest;

// The straightforward Gauss-Jordan elimination that gaussj was first written as: one scan of the
// remaining matrix per pivot, then the elimination. gaussj must give the same bits.
void gaussjscan(TarrayDD& a, int n, TarrayDD& b, int m, int& err) {
    // Index 0 is unused, hence n + 1 cells. The test on n keeps a negative order from turning into
    // a huge unsigned size.
    const size_t size = static_cast<size_t>(n > 0 ? n + 1 : 1);
    // ipiv marks columns that have had their pivot; indxr and indxc keep the row and column where
    // step i found its pivot, for the unscrambling at the end.
    TarrayI ipiv(size, 0), indxr(size, 0), indxc(size, 0);
    for (int i = 1; i <= n; ++i) {
        double big = 0;
        int irow = 0, icol = 0;
        for (int j = 1; j <= n; ++j) {
            if (ipiv[j] == 1)
                continue;
            for (int k = 1; k <= n; ++k) {
                if (ipiv[k] == 0) {
                    // With >= the last of several equal magnitudes wins, and a zero can still
                    // become the pivot. A plain > would choose other pivots on ties and so change
                    // the rounding, and an all-zero matrix would end with the other message. A NaN
                    // fails the comparison and is never chosen.
                    if (std::abs(a[j][k]) >= big) {
                        big = std::abs(a[j][k]);
                        irow = j;
                        icol = k;
                    }
                } else if (ipiv[k] > 1) {
                    nlmessage("Error in Gauss - singular matrix");
                    err = 1;
                    return;
                }
            }
        }
        // Reached when nothing left to search compares as >= 0, that is, when the remaining
        // entries are all NaN.
        if (icol == 0) {
            nlmessage("Error in Gauss - singular matrix");
            err = 1;
            return;
        }
        ++ipiv[icol];
        // Swapping rows brings the pivot onto the diagonal. The column exchange this implies is
        // not carried out, only recorded in indxr and indxc.
        if (irow != icol) {
            for (int l = 1; l <= n; ++l)
                std::swap(a[irow][l], a[icol][l]);
            for (int l = 1; l <= m; ++l)
                std::swap(b[irow][l], b[icol][l]);
        }
        indxr[i] = irow;
        indxc[i] = icol;
        // The pivot is the largest entry left, so if it is this small the rest of the matrix is
        // too. The return leaves a and b half eliminated.
        if (std::abs(a[icol][icol]) < 1e-30) {
            nlmessage("Error in Gauss - ill conditioned matrix");
            err = 1;
            return;
        }
        const double pivinv = 1 / a[icol][icol];
        // The inverse grows in the place of a. With 1 stored before the scaling, the cell ends as
        // 1/pivot: a pivot of 4 leaves 0.25.
        a[icol][icol] = 1;
        for (int l = 1; l <= n; ++l)
            a[icol][l] *= pivinv;
        for (int l = 1; l <= m; ++l)
            b[icol][l] *= pivinv;
        for (int r = 1; r <= n; ++r) {
            if (r == icol)
                continue;
            const double f = a[r][icol];
            // The multiplier is saved first, then the cell is zeroed so that the subtraction
            // leaves -f/pivot there, the inverse's entry, instead of a plain zero.
            a[r][icol] = 0;
            for (int l = 1; l <= n; ++l)
                a[r][l] -= a[icol][l] * f;
            for (int l = 1; l <= m; ++l)
                b[r][l] -= b[icol][l] * f;
        }
    }
    // Undoes the implied column exchanges, last one first, since later swaps were made on top of
    // earlier ones. The solutions in b already stand in the right rows.
    for (int l = n; l >= 1; --l)
        if (indxr[l] != indxc[l])
            for (int k = 1; k <= n; ++k)
                std::swap(a[k][indxr[l]], a[k][indxc[l]]);
}

// Same bits in every cell (NaN and signed zeros included).
bool samebits(const TarrayDD& x, const TarrayDD& y) {
    if (x.size() != y.size())
        return false;
    // Comparing with == would call a NaN different from itself and 0.0 equal to -0.0, so the bytes
    // are compared. Empty rows skip memcmp because their data pointer may be null.
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i].size() != y[i].size() ||
            (!x[i].empty() && std::memcmp(x[i].data(), y[i].data(), x[i].size() * sizeof(double)) != 0))
            return false;
    return true;
}

} // namespace

// The determinant is 4·6 - 7·2 = 10, so the inverse is {6, -7; -2, 4} / 10. With m = 0 there are
// no right-hand sides and only the inverse is formed.
TEST_F(LinalgTest, GaussjInvertsTwoByTwo) {
    TarrayDD a = frommatrix({{4, 7}, {2, 6}});
    TarrayDD b = makematrix(2, 0);
    int err = 0;
    gaussj(a, 2, b, 0, err, false);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(a[1][1], 0.6, 1e-15);
    EXPECT_NEAR(a[1][2], -0.7, 1e-15);
    EXPECT_NEAR(a[2][1], -0.2, 1e-15);
    EXPECT_NEAR(a[2][2], 0.4, 1e-15);
    EXPECT_TRUE(messages.empty());
}

TEST_F(LinalgTest, GaussjInverseAndSolutionsOnRandomMatrices) {
    for (int n : {1, 3, 10, 50}) {
        TarrayDD a0 = randommatrix(n, n, 200 + n);
        for (int i = 1; i <= n; ++i)
            a0[i][i] += n; // well conditioned
        const TarrayDD b0 = randommatrix(n, 2, 300 + n);
        TarrayDD a = a0, b = b0;
        int err = 7; // only ever set by the routine, never cleared
        gaussj(a, n, b, 2, err, true);
        EXPECT_EQ(err, 7);
        // After the call a holds the inverse and b the solutions: a0 times a must give the
        // identity, and a0 times b the original right-hand sides.
        for (int i = 1; i <= n; ++i) {
            for (int j = 1; j <= n; ++j) {
                double s = 0;
                for (int k = 1; k <= n; ++k)
                    s += a0[i][k] * a[k][j];
                EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-10) << n;
            }
            for (int c = 1; c <= 2; ++c) {
                double s = 0;
                for (int k = 1; k <= n; ++k)
                    s += a0[i][k] * b[k][c];
                EXPECT_NEAR(s, b0[i][c], 1e-10) << n;
            }
        }
    }
}

TEST_F(LinalgTest, GaussjFailures) {
    struct Case {
        std::vector<std::vector<double>> a;
        const char* message;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // In the first matrix 4 is the pivot, and eliminating with it leaves 1 - 2·0.5 = 0 as the next
    // one, below the limit. The zero matrix gets a zero pivot at once, while the NaN matrix yields
    // no pivot at all, hence the other message.
    const Case cases[] = {
        {{{1, 2}, {2, 4}}, "Error in Gauss - ill conditioned matrix"},
        {{{0, 0}, {0, 0}}, "Error in Gauss - ill conditioned matrix"},
        {{{nan, nan}, {nan, nan}}, "Error in Gauss - singular matrix"},
    };
    for (const Case& c : cases) {
        messages.clear();
        TarrayDD a = frommatrix(c.a);
        TarrayDD b = makematrix(2, 1, 1.0);
        int err = 0;
        gaussj(a, 2, b, 1, err, false);
        EXPECT_EQ(err, 1);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], c.message);
    }
}

TEST_F(LinalgTest, GaussjSameBitsAsPlainScan) {
    // Random, tied (small integers), rank-deficient, near-singular, zero and NaN systems; the arrays
    // are a little larger than n so that cells outside 1..n are checked to stay put.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The seed is fixed, but another standard library may draw other values from the
    // distributions. The results are therefore compared between runs, not with stored numbers.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> real(-1, 1);
    std::uniform_int_distribution<int> small(-2, 2);
    int failures = 0;
    // Systems of order 256 and more are eliminated in blocks on several threads.
    for (int trial = 0; trial < 245; ++trial) {
        // Trials 0 to 239 use orders 1 to 23; the last five use 256, 263, 270, 277 and 284 and so
        // reach the threaded path. m runs through 0 to 3 and kind through 0 to 5.
        const int n = trial < 240 ? 1 + trial % 23 : 256 + 7 * (trial - 240), m = trial % 4, kind = trial % 6;
        TarrayDD a = makematrix(n + 1, n + 1), b = makematrix(n + 1, m + 1);
        for (auto* x : {&a, &b})
            for (TarrayD& row : *x)
                for (double& v : row)
                    v = kind == 1 ? small(rng) : real(rng);
        if (kind == 2 && n > 1) // two equal rows
            a[n] = a[1];
        if (kind == 3 && n > 1) // one row a tiny step from a multiple of another
            for (int l = 1; l <= n; ++l)
                a[n][l] = 3 * a[1][l] + (l == 1 ? 1e-14 : 0);
        if (kind == 4) // a zero column and signed zeros
            for (int r = 1; r <= n; ++r) {
                // Row r gets its zero in column 1 + r % n, positive in odd rows and negative in
                // even ones. Column n is then cleared, which makes the matrix singular.
                a[r][1 + r % n] = r % 2 ? 0.0 : -0.0;
                a[r][n] = 0;
            }
        if (kind == 5)
            a[1 + trial % n][1 + (trial / 3) % n] = nan;
        // One untouched copy per routine, since each run destroys its input.
        TarrayDD a2 = a, b2 = b, a3 = a, b3 = b;
        int err = 0, err2 = 0, err3 = 0;
        messages.clear();
        gaussj(a, n, b, m, err);
        const std::vector<std::string> got = messages;
        messages.clear();
        // The elimination in blocks of 1 to 5 pivots on 1 to 3 threads.
        gaussjblocked(a3, n, b3, m, err3, 1 + trial % 5, 1 + trial % 3);
        const std::vector<std::string> gotblocked = messages;
        messages.clear();
        gaussjscan(a2, n, b2, m, err2);
        // Failed runs are compared as well: the half-eliminated arrays must match too, so the
        // routines have to stop at the same pivot in the same state.
        EXPECT_EQ(err, err2) << trial;
        EXPECT_EQ(got, messages) << trial;
        EXPECT_TRUE(samebits(a, a2)) << trial;
        EXPECT_TRUE(samebits(b, b2)) << trial;
        EXPECT_EQ(err3, err2) << trial;
        EXPECT_EQ(gotblocked, messages) << trial;
        EXPECT_TRUE(samebits(a3, a2)) << trial;
        EXPECT_TRUE(samebits(b3, b2)) << trial;
        // err is 0 or 1 here, so the sum counts the singular systems.
        failures += err;
    }
    // The table reaches both outcomes.
    EXPECT_GT(failures, 20);
    EXPECT_LT(failures, 200);
}

TEST_F(LinalgTest, LudcmpCases) {
    TarrayDD id = frommatrix({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    const TarrayDD id0 = id;
    TarrayI indx(4, 0);
    double d = 0;
    // No row moves, so d stays 1 and indx names each row itself.
    EXPECT_TRUE(ludcmp(id, 3, indx, d));
    EXPECT_EQ(d, 1.0);
    EXPECT_EQ(indx, (TarrayI{0, 1, 2, 3}));
    EXPECT_EQ(id, id0);

    // The second row is twice the first. The rows change places, which makes d -1; the factor 0.5
    // goes below the diagonal, and the last pivot, 2 - 0.5·4 = 0, appears as 1e-20. The call still
    // returns true, so its result does not reveal every singular matrix.
    TarrayDD s = frommatrix({{1, 2}, {2, 4}});
    TarrayI indx2(3, 0);
    EXPECT_TRUE(ludcmp(s, 2, indx2, d));
    EXPECT_EQ(indx2, (TarrayI{0, 2, 2}));
    EXPECT_EQ(d, -1.0);
    EXPECT_EQ(s[1][1], 2.0);
    EXPECT_EQ(s[1][2], 4.0);
    EXPECT_EQ(s[2][1], 0.5);
    EXPECT_EQ(s[2][2], 1e-20);

    // A row of zeros is refused through the return value alone, without a message, unlike a
    // failure in gaussj.
    TarrayDD z = frommatrix({{1, 2}, {0, 0}});
    EXPECT_FALSE(ludcmp(z, 2, indx2, d));
    EXPECT_TRUE(messages.empty());
}

TEST_F(LinalgTest, LudcmpDeterminantAndSubstitution) {
    // R 4.2: det(matrix(c(4,3,2, 1,5,7, 2,8,3), 3, byrow=TRUE)) = -135
    const TarrayDD a0 = frommatrix({{4, 3, 2}, {1, 5, 7}, {2, 8, 3}});
    TarrayDD a = a0;
    TarrayI indx(4, 0);
    double d = 0;
    ASSERT_TRUE(ludcmp(a, 3, indx, d));
    // The determinant is the product of the diagonal times d, which carries the sign of the row
    // swaps.
    double det = d;
    for (int j = 1; j <= 3; ++j)
        det *= a[j][j];
    EXPECT_NEAR(det, -135.0, 1e-12);

    // Forward and back substitution.
    TarrayD b = {0, 1, 2, 3};
    // Uses the factors and the row order left by ludcmp and replaces b by the solution, so
    // multiplying it by a0 must give back 1, 2, 3.
    lubksb(a, 3, indx, b);
    for (int i = 1; i <= 3; ++i) {
        double s = 0;
        for (int j = 1; j <= 3; ++j)
            s += a0[i][j] * b[j];
        EXPECT_NEAR(s, i, 1e-12);
    }
}

// The longer spread lies along y, so the cloud makes a quarter turn clockwise: (0, 2) goes to (2,
// 0) and (1, 0) to (0, -1). The minus sign tells a rotation from a mere exchange of the
// coordinates.
TEST_F(LinalgTest, Alignpca2d) {
    TarrayD x = {0, 0, 0, 1, -1}, y = {0, -2, 2, 0, 0};
    alignpca2d(x, y, 4);
    EXPECT_NEAR(x[2], 2.0, 1e-15);
    EXPECT_NEAR(y[2], 0.0, 1e-15);
    EXPECT_NEAR(x[3], 0.0, 1e-15);
    EXPECT_NEAR(y[3], -1.0, 1e-15);

    // Already aligned points must come back exactly, not just within rounding.
    TarrayD x2 = {0, -2, 2, 0, 0}, y2 = {0, 0, 0, 1, -1};
    const TarrayD x20 = x2, y20 = y2;
    alignpca2d(x2, y2, 4);
    EXPECT_EQ(x2, x20);
    EXPECT_EQ(y2, y20);
    EXPECT_TRUE(messages.empty());

    // Collinear on y = x with equal spread: degenerate covariance, points left as they were.
    TarrayD x3 = {0, 1, 2, 3}, y3 = {0, 1, 2, 3};
    alignpca2d(x3, y3, 3);
    EXPECT_EQ(x3, (TarrayD{0, 1, 2, 3}));
    EXPECT_EQ(y3, (TarrayD{0, 1, 2, 3}));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Degenerate input matrix for eigenanalysis - aborting");

    // A single point is left alone.
    TarrayD x4 = {0, 3}, y4 = {0, 4};
    alignpca2d(x4, y4, 1);
    EXPECT_EQ(x4[1], 3.0);
    EXPECT_EQ(y4[1], 4.0);
}

TEST_F(LinalgTest, Alignpca2dPutsLongAxisOnX) {
    std::mt19937 gen(5);
    std::normal_distribution<double> nd;
    const int n = 50;
    TarrayD x(n + 1), y(n + 1);
    for (int i = 1; i <= n; ++i) {
        // u spreads three times as far as w, and (0.6, 0.8) is a unit vector, so the cloud's long
        // axis starts out tilted with slope 4/3.
        const double u = 3 * nd(gen), w = nd(gen);
        x[i] = 0.6 * u - 0.8 * w;
        y[i] = 0.8 * u + 0.6 * w;
    }
    const TarrayD x0 = x, y0 = y;
    alignpca2d(x, y, n);
    double mx = 0, my = 0;
    for (int i = 1; i <= n; ++i) {
        mx += x[i] / n;
        my += y[i] / n;
        // Distances from the origin are kept, so the cloud is turned about the origin and not
        // centred. That is why the sums below subtract the means.
        EXPECT_NEAR(x[i] * x[i] + y[i] * y[i], x0[i] * x0[i] + y0[i] * y0[i], 1e-10);
    }
    double sxy = 0, sxx = 0, syy = 0;
    for (int i = 1; i <= n; ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
    }
    EXPECT_NEAR(sxy, 0.0, 1e-6 * sxx); // jacobi's 6e-8 relative bound
    EXPECT_GT(sxx, syy);
}

// The spreads grow from x to z, and the axes are ordered from largest to smallest: (0, 0, 3)
// becomes (3, 0, 0) and (1, 0, 0) becomes (0, 0, 1). Exchanging x and z alone is a reflection, so
// left and right are swapped.
TEST_F(LinalgTest, Alignpca3dMirrorsWithoutHandednessCorrection) {
    TarrayD x = {0, 1, -1, 0, 0, 0, 0}, y = {0, 0, 0, 2, -2, 0, 0}, z = {0, 0, 0, 0, 0, 3, -3};
    const TarrayD x0 = x, y0 = y, z0 = z;
    alignpca3d(x, y, z, 6);
    for (int i = 1; i <= 6; ++i) {
        EXPECT_NEAR(x[i], z0[i], 1e-15);
        EXPECT_NEAR(y[i], y0[i], 1e-15);
        EXPECT_NEAR(z[i], x0[i], 1e-15);
    }
    EXPECT_TRUE(messages.empty());

    // Degenerate covariance: jacobi refuses, the axes stay zero and so do the coordinates.
    TarrayD xd = {0, 1, 2, 3}, yd = {0, 1, 2, 3}, zd = {0, 1, 2, 3};
    // alignpca2d leaves such points as they were, but here the input is lost, so a caller who
    // still needs it has to keep a copy.
    alignpca3d(xd, yd, zd, 3);
    ASSERT_EQ(messages.size(), 1u);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(xd[i], 0.0);
        EXPECT_EQ(zd[i], 0.0);
    }
}
