/*
 * Checks the singular value decomposition and what is built on it, in double and extended
 * precision, against hand-made cases, reference values from R and the defining identities. svdcmp
 * replaces the input matrix by U and fills w and v; the sorting, back-substitution and
 * reconstruction checks then work on that triple, so a test that needs the input afterwards keeps
 * a copy. Matrices and vectors are 1-based, with index 0 as unused padding. Tests that look at
 * messages or keepalive calls run in a fixture whose handlers write into its own fields.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "numlib/messages.h"
#include "numlib/svd.h"

namespace {

// Records the library's messages and event-hook calls while a test runs.
class SvdTest : public ::testing::Test {
protected:
    // Each setter returns the handler it replaces, which is kept so that TearDown can put it back.
    void SetUp() override {
        oldmsg = setnlmessagehandler([this](const std::string& s) { messages.push_back(s); });
        oldkeep = setnlkeepalivehandler([this] { ++keepalives; });
    }
    // The installed lambdas hold this fixture's address; left in place, they would write into a
    // destroyed object when a later test triggers a message or a keepalive call.
    void TearDown() override {
        setnlmessagehandler(oldmsg);
        setnlkeepalivehandler(oldkeep);
    }
    std::vector<std::string> messages;
    // Counts over the whole test, so a test that measures several svdcmp calls sets it back to 0
    // before each one.
    int keepalives = 0;
    TnlMessageHandler oldmsg;
    TnlKeepaliveHandler oldkeep;
};

// Shifts 0-based rows to the library's 1-based layout: rows[0][0] lands in a[1][1]. The column
// count comes from the first row, so there must be at least one row and none may be shorter than
// the first.
TarrayDD frommatrix(const std::vector<std::vector<double>>& rows) {
    const int m = static_cast<int>(rows.size());
    const int n = static_cast<int>(rows[0].size());
    TarrayDD a = makematrix(m, n);
    for (int i = 1; i <= m; ++i)
        for (int j = 1; j <= n; ++j)
            a[i][j] = rows[i - 1][j - 1];
    return a;
}

// Draws entries from -1 up to 1 row by row. The generator is created anew from the seed, so the
// same shape and seed give the same matrix again within a run.
TarrayDD randommatrix(int m, int n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    TarrayDD a = makematrix(m, n);
    for (int i = 1; i <= m; ++i)
        for (int j = 1; j <= n; ++j)
            a[i][j] = u(gen);
    return a;
}

struct Shape {
    int m, n;
};

} // namespace

TEST(Pythag, ValuesWithoutOverflow) {
    EXPECT_DOUBLE_EQ(pythag(3, 4), 5.0);
    EXPECT_DOUBLE_EQ(pythag(-4, 3), 5.0);
    EXPECT_EQ(pythag(0, 0), 0.0);
    // Squaring 1e200 directly would give 1e400, beyond the range of double, and squaring 1e-200
    // would underflow to 0. Dividing by the argument brings both results back to the square root
    // of 2, where an absolute tolerance makes sense.
    EXPECT_NEAR(pythag(1e200, 1e200) / 1e200, std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(pythag(1e-200, 1e-200) / 1e-200, std::sqrt(2.0), 1e-15);
    EXPECT_EQ(pythagext(3.0L, 4.0L), 5.0L);
    // 1e4000 needs a long double with a wider exponent than double, and its square would overflow
    // even the 80-bit format. The quotient is near 1.4, so the cast to double cannot itself
    // produce an infinity.
    EXPECT_TRUE(std::isfinite(static_cast<double>(pythagext(1e4000L, 1e4000L) / 1e4000L)));
}

TEST_F(SvdTest, OneByOneSigns) {
    struct Case {
        double a, u, v;
    };
    // Singular values are never negative, so the sign of the input has to sit in the vectors:
    // (-1)·2·(-1) = 2 and (-1)·2·1 = -2. In both cases u is -1 and v carries the difference.
    for (const Case& c : {Case{2, -1, -1}, Case{-2, -1, 1}}) {
        TarrayDD a = frommatrix({{c.a}});
        TarrayD w(2, 0.0);
        TarrayDD v = makematrix(1, 1);
        int err = 0;
        svdcmp(a, 1, 1, w, v, err, false);
        EXPECT_EQ(err, 0);
        EXPECT_DOUBLE_EQ(w[1], 2.0) << c.a;
        EXPECT_DOUBLE_EQ(a[1][1], c.u) << c.a;
        EXPECT_DOUBLE_EQ(v[1][1], c.v) << c.a;
    }
}

// U·W·V^T reproduces the input, V is orthogonal and (for m >= n) U has orthonormal columns; the
// extended-precision version agrees.
TEST_F(SvdTest, ReconstructsRandomMatricesOfSeveralShapes) {
    const Shape shapes[] = {{1, 1}, {5, 3}, {3, 5}, {8, 8}, {1, 4}, {4, 1}, {30, 12}, {12, 30}, {60, 60}};
    unsigned seed = 1;
    for (const Shape& sh : shapes) {
        const int m = sh.m, n = sh.n;
        const TarrayDD a0 = randommatrix(m, n, seed++);
        // svdcmp writes U over its argument; a0 stays untouched for the reconstruction and as
        // input of the extended run.
        TarrayDD u = a0;
        TarrayD w(n + 1, 0.0);
        TarrayDD v = makematrix(n, n);
        int err = 0;
        svdcmp(u, m, n, w, v, err, false);
        ASSERT_EQ(err, 0);
        for (int i = 1; i <= m; ++i)
            for (int j = 1; j <= n; ++j) {
                double s = 0;
                for (int k = 1; k <= n; ++k)
                    s += u[i][k] * w[k] * v[j][k];
                EXPECT_NEAR(s, a0[i][j], 1e-10) << m << "x" << n;
            }
        // V is n x n for every shape, so its columns must be orthonormal even when m < n.
        for (int j = 1; j <= n; ++j) {
            EXPECT_GE(w[j], 0.0);
            for (int k = 1; k <= n; ++k) {
                double s = 0;
                for (int r = 1; r <= n; ++r)
                    s += v[r][j] * v[r][k];
                EXPECT_NEAR(s, j == k ? 1.0 : 0.0, 1e-12) << m << "x" << n;
            }
        }
        if (m >= n) {
            for (int j = 1; j <= n; ++j)
                for (int k = 1; k <= n; ++k) {
                    double s = 0;
                    for (int r = 1; r <= m; ++r)
                        s += u[r][j] * u[r][k];
                    EXPECT_NEAR(s, j == k ? 1.0 : 0.0, 1e-12) << m << "x" << n;
                }
        } else {
            // With fewer rows than columns the rank is at most m, so at least n - m singular
            // values vanish: two for 3x5, three for 1x4. The n columns of U have just m entries
            // each and cannot all be orthonormal, hence no such check here.
            int zeros = 0;
            for (int j = 1; j <= n; ++j)
                if (w[j] < 1e-12)
                    ++zeros;
            EXPECT_GE(zeros, n - m) << m << "x" << n;
        }

        // Widening the double entries to long double is exact, so both precisions decompose the
        // same matrix.
        TarrayEE ae(m + 1, TarrayE(n + 1, 0.0L));
        for (int i = 1; i <= m; ++i)
            for (int j = 1; j <= n; ++j)
                ae[i][j] = a0[i][j];
        TarrayE we(n + 1, 0.0L);
        TarrayEE ve(n + 1, TarrayE(n + 1, 0.0L));
        int erre = 0;
        svdcmpext(ae, m, n, we, ve, erre);
        ASSERT_EQ(erre, 0);
        // Unsorted order may differ between the precisions; the sorted values agree.
        std::vector<double> ws(w.begin() + 1, w.end()), wes(we.begin() + 1, we.end());
        // Sorting works on the copies ws and wes; we keeps its order, because the reconstruction
        // below needs we[k] to stay paired with column k of ae and ve.
        std::sort(ws.begin(), ws.end());
        std::sort(wes.begin(), wes.end());
        for (int j = 0; j < n; ++j)
            EXPECT_NEAR(wes[j], ws[j], 1e-12) << m << "x" << n;
        for (int i = 1; i <= m; ++i)
            for (int j = 1; j <= n; ++j) {
                // The sum and its difference from a0 are formed in long double and narrowed last;
                // rounding the sum to double first would use up the 1e-15 tolerance.
                long double s = 0;
                for (int k = 1; k <= n; ++k)
                    s += ae[i][k] * we[k] * ve[j][k];
                EXPECT_NEAR(static_cast<double>(s - a0[i][j]), 0.0, 1e-15) << m << "x" << n;
            }
    }
    // The double runs pass false as last argument, which keeps the keepalive hook silent.
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(keepalives, 0);
}

// R fills the matrix column by column, so 4, 1, -2, 3 is the first column here. svdcmp promises no
// order of w; svdreorder sorts it descending, as R does, before values are compared by position.
TEST_F(SvdTest, SingularValuesMatchR) {
    // R 4.2: svd(matrix(c(4,1,-2,3, 2,5,0,-1, -3,2,6,1), 4, 3))$d
    TarrayDD a = frommatrix({{4, 2, -3}, {1, 5, 2}, {-2, 0, 6}, {3, -1, 1}});
    TarrayD w(4, 0.0);
    TarrayDD v = makematrix(3, 3);
    int err = 0;
    svdcmp(a, 4, 3, w, v, err, false);
    svdreorder(a, v, w, 4, 3);
    EXPECT_NEAR(w[1], 7.8550238459225765, 1e-13);
    EXPECT_NEAR(w[2], 5.9744450340065907, 1e-13);
    EXPECT_NEAR(w[3], 3.5502967362773554, 1e-13);
}

TEST_F(SvdTest, KeepaliveRunsOncePerOuterStep) {
    const Shape shapes[] = {{6, 4}, {4, 6}, {5, 5}};
    for (const Shape& sh : shapes) {
        TarrayDD a = randommatrix(sh.m, sh.n, 7);
        TarrayD w(sh.n + 1);
        TarrayDD v = makematrix(sh.n, sh.n);
        int err = 0;
        keepalives = 0;
        svdcmp(a, sh.m, sh.n, w, v, err, true);
        // For 6x4 this is 12 + 4 = 16 calls, for 4x6 it is 18 + 4 = 22 and for 5x5 it is 15 + 5 =
        // 20.
        EXPECT_EQ(keepalives, 3 * sh.n + std::min(sh.m, sh.n)) << sh.m << "x" << sh.n;
        keepalives = 0;
        // The first run left U in a, so the same matrix is drawn again from seed 7.
        a = randommatrix(sh.m, sh.n, 7);
        svdcmp(a, sh.m, sh.n, w, v, err, false);
        EXPECT_EQ(keepalives, 0);
    }
}

TEST_F(SvdTest, ZeroMatrixGivesZeroSingularValues) {
    TarrayDD a = makematrix(4, 3);
    // Starting from 9 shows that the zeros below were written by svdcmp and not left over from the
    // initial fill.
    TarrayD w(4, 9.0);
    TarrayDD v = makematrix(3, 3);
    int err = 0;
    svdcmp(a, 4, 3, w, v, err, false);
    EXPECT_EQ(err, 0);
    for (int j = 1; j <= 3; ++j)
        EXPECT_EQ(w[j], 0.0);
    EXPECT_TRUE(messages.empty());
}

// A matrix with a NaN never splits: the routine gives up after its sweeps, sets err and says so;
// err is only ever set.
TEST_F(SvdTest, NonConvergenceSetsErrorAndMessage) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    TarrayDD a = frommatrix({{1, nan}, {2, 3}});
    TarrayD w(3);
    TarrayDD v = makematrix(2, 2);
    int err = 0;
    svdcmp(a, 2, 2, w, v, err, false);
    EXPECT_EQ(err, 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "SVD did not converge");

    TarrayEE ae(3, TarrayE(3, 0.0L));
    ae[1][1] = 1;
    ae[1][2] = nan;
    ae[2][1] = 2;
    ae[2][2] = 3;
    TarrayE we(3);
    TarrayEE ve(3, TarrayE(3));
    int erre = 0;
    svdcmpext(ae, 2, 2, we, ve, erre);
    EXPECT_EQ(erre, 1);

    TarrayDD good = randommatrix(3, 3, 3);
    TarrayD w3(4);
    TarrayDD v3 = makematrix(3, 3);
    // A successful call leaves the 1 standing, so err must be set to 0 before a call whose own
    // outcome matters; equally, one variable can collect failures over several calls.
    int keep = 1;
    svdcmp(good, 3, 3, w3, v3, keep, false);
    EXPECT_EQ(keep, 1);
}

TEST_F(SvdTest, BacksubstitutionSolvesLeastSquares) {
    // R 4.2: qr.solve(B, c(1,2,3,4)) for the 4x3 matrix B below
    const TarrayDD b0 = frommatrix({{4, 2, -3}, {1, 5, 2}, {-2, 0, 6}, {3, -1, 1}});
    TarrayDD u = b0;
    TarrayD w(4);
    TarrayDD v = makematrix(3, 3);
    int err = 0;
    svdcmp(u, 4, 3, w, v, err, false);
    // The leading 0 is the unused index 0; the right-hand side proper is 1, 2, 3, 4. Four
    // equations for three unknowns make the solution a least-squares one.
    const TarrayD rhs = {0, 1, 2, 3, 4};
    TarrayD x(4, 0.0);
    svbksb(u, w, v, 4, 3, 4, 3, rhs, x);
    EXPECT_NEAR(x[1], 0.98112391930835752, 1e-13);
    EXPECT_NEAR(x[2], -0.14452449567723363, 1e-13);
    EXPECT_NEAR(x[3], 0.84149855907780990, 1e-13);

    TarrayEE ue(5, TarrayE(4, 0.0L));
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 3; ++j)
            ue[i][j] = b0[i][j];
    TarrayE we(4);
    TarrayEE ve(4, TarrayE(4));
    svdcmpext(ue, 4, 3, we, ve, err);
    const TarrayE rhse = {0, 1, 2, 3, 4};
    TarrayE xe(4, 0.0L);
    svbksbext(ue, we, ve, 4, 3, 4, 3, rhse, xe);
    EXPECT_NEAR(static_cast<double>(xe[1]), 0.98112391930835752, 1e-15);
    EXPECT_NEAR(static_cast<double>(xe[3]), 0.84149855907780990, 1e-15);

    // Every singular value zeroed: every term is left out.
    TarrayD wz(4, 0.0);
    // x still holds the solution from above, so the zeros show that it is overwritten, and that no
    // division by a zero singular value gets through as infinity or NaN.
    svbksb(u, wz, v, 4, 3, 4, 3, rhs, x);
    for (int j = 1; j <= 3; ++j)
        EXPECT_EQ(x[j], 0.0);
}

TEST(Svdreorder, SortsDescendingAndMovesColumns) {
    // m = 2, n = 3: columns of u and v carry their value's tag.
    TarrayDD u = frommatrix({{1, 3, 2}, {10, 30, 20}});
    TarrayDD v = frommatrix({{1, 3, 2}, {100, 300, 200}, {1000, 3000, 2000}});
    TarrayD w = {0, 1, 3, 2};
    // The value 3 moves from place 2 to 1, 2 from 3 to 2, and 1 to the end; each column of u and v
    // must follow its value. No entry is negative, so the sign rule leaves the columns alone.
    svdreorder(u, v, w, 2, 3);
    EXPECT_EQ(w, (TarrayD{0, 3, 2, 1}));
    EXPECT_EQ(u[1], (TarrayD{0, 3, 2, 1}));
    EXPECT_EQ(u[2], (TarrayD{0, 30, 20, 10}));
    EXPECT_EQ(v[3], (TarrayD{0, 3000, 2000, 1000}));
}

TEST(Svdreorder, NegatesPairsWithMostlyNegativeEntries) {
    // m + n = 5, so a pair is negated from 3 negative entries on.
    // Column 1 has 3 negative entries, column 2 has 2, column 3 none.
    TarrayDD u = frommatrix({{-1, -1, 1}, {-1, 1, 1}});
    TarrayDD v = frommatrix({{-1, -1, 0}, {1, 1, 0}, {1, 1, 0}});
    // Already descending, so no column moves and the sign step is seen by itself. Negating column
    // 1 in both u and v leaves the product U·W·V^T unchanged.
    TarrayD w = {0, 2, 1, 0};
    svdreorder(u, v, w, 2, 3);
    EXPECT_EQ(u[1][1], 1.0);
    EXPECT_EQ(u[2][1], 1.0);
    EXPECT_EQ(v[1][1], 1.0);
    EXPECT_EQ(v[2][1], -1.0);
    EXPECT_EQ(u[1][2], -1.0);
    EXPECT_EQ(u[2][2], 1.0);
    EXPECT_EQ(v[1][2], -1.0);
    EXPECT_EQ(u[1][3], 1.0);
}

TEST(Svdreorder, LongerVectorsGetSortedByShellGaps) {
    const int n = 15;
    TarrayD w(n + 1, 0.0);
    TarrayDD u = makematrix(1, n), v = makematrix(n, n);
    for (int j = 1; j <= n; ++j) {
        // 7 and 15 share no factor, so this runs through 0 to 14 once each, starting 7, 14, 6, 13.
        // Sorted descending, place j must therefore hold 15 - j.
        w[j] = (j * 7) % n;
        u[1][j] = w[j];
        v[1][j] = w[j];
    }
    svdreorder(u, v, w, 1, n);
    for (int j = 1; j <= n; ++j) {
        EXPECT_EQ(w[j], n - j);
        // Compared without sign, since svdreorder may negate a column pair.
        EXPECT_EQ(std::abs(u[1][j]), w[j]);
        EXPECT_EQ(std::abs(v[1][j]), w[j]);
    }
}

TEST(Eigsrt2, SwapsEqualValuesAndUsesCrossedRowRanges) {
    // n = 2 values; u is moved over rows 1..n and v over rows 1..m (m = 3).
    TarrayDD u = frommatrix({{1, 2}, {3, 4}, {5, 6}});
    TarrayDD v = frommatrix({{1, 2}, {3, 4}, {5, 6}});
    TarrayD w = {0, 2, 2};
    // The values tie at 2, yet the columns are exchanged: row 1 of u goes from 1, 2 to 2, 1.
    // Callers cannot count on equal values keeping their order.
    eigsrt2(w, u, v, 2, 3);
    EXPECT_EQ(u[1], (TarrayD{0, 2, 1}));
    EXPECT_EQ(u[2], (TarrayD{0, 4, 3}));
    EXPECT_EQ(u[3], (TarrayD{0, 5, 6})); // row 3 of u lies outside 1..n
    EXPECT_EQ(v[3], (TarrayD{0, 6, 5}));

    TarrayD one = {0, 5};
    TarrayDD u1 = makematrix(1, 1, 7), v1 = makematrix(1, 1, 7);
    eigsrt2(one, u1, v1, 1, 1);
    EXPECT_EQ(one[1], 5.0);
}

TEST_F(SvdTest, PseudoinverseOfIdentityZeroAndRandom) {
    for (int n : {1, 3, 6}) {
        TarrayDD id = makematrix(n, n);
        for (int i = 1; i <= n; ++i)
            id[i][i] = 1;
        TarrayDD ainv;
        int rank = -1;
        pseudoinverse(id, n, ainv, rank);
        EXPECT_EQ(rank, n);
        // Stops the test on a wrong size, since the loops below index up to n. ainv went in empty,
        // so pseudoinverse does the sizing.
        ASSERT_EQ(static_cast<int>(ainv.size()), n + 1);
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j)
                EXPECT_NEAR(ainv[i][j], i == j ? 1.0 : 0.0, 1e-15);

        TarrayDD zero = makematrix(n, n);
        // ainv comes in holding the identity's inverse, so the zeros below prove it is refilled.
        // The largest singular value is 0, making the cut-off 0 as well, and a value equal to it
        // does not count towards the rank.
        pseudoinverse(zero, n, ainv, rank);
        EXPECT_EQ(rank, 0);
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j)
                EXPECT_EQ(ainv[i][j], 0.0);
    }
    // A·A^-1 = I on well-conditioned random matrices (diagonally dominant).
    for (int n : {2, 5, 20}) {
        TarrayDD a0 = randommatrix(n, n, 40 + n);
        // The other n - 1 entries of a row are at most 1 in size, and the diagonal is now at least
        // n - 1.
        for (int i = 1; i <= n; ++i)
            a0[i][i] += n;
        TarrayDD a = a0, ainv;
        int rank = 0;
        pseudoinverse(a, n, ainv, rank);
        EXPECT_EQ(rank, n);
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j) {
                double s = 0;
                for (int k = 1; k <= n; ++k)
                    s += a0[i][k] * ainv[k][j];
                EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-10);
            }
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(SvdTest, PseudoinverseOfSingularMatrixMatchesGinvWhenTheNullValueIsExact) {
    // A zero column gives an exactly zero singular value, so the 1e-20·wmax cut-off drops it as
    // MASS::ginv's sqrt(eps)·wmax does. R 4.2 MASS::ginv(matrix(c(1,2,0, 3,4,0, 5,7,0), 3, 3, byrow=TRUE))
    TarrayDD a = frommatrix({{1, 2, 0}, {3, 4, 0}, {5, 7, 0}});
    TarrayDD ainv;
    int rank = 0;
    pseudoinverse(a, 3, ainv, rank);
    EXPECT_EQ(rank, 2);
    // The zero column of a becomes a zero row of the pseudoinverse.
    const double ginv[3][3] = {{-2.0714285714285707, 0.78571428571428636, 0.14285714285714221},
                               {1.4999999999999996, -0.50000000000000044, 0.0},
                               {0, 0, 0}};
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            EXPECT_NEAR(ainv[i][j], ginv[i - 1][j - 1], 1e-12);
}

TEST_F(SvdTest, PseudoinverseFailureLeavesResultEmptyAndRankAlone) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    TarrayDD a = frommatrix({{1, nan}, {2, 3}});
    // Filled beforehand so that an empty result can only come from the failing call. As rank keeps
    // its old value, a caller has to recognise failure by the empty ainv.
    TarrayDD ainv = makematrix(2, 2, 5.0);
    int rank = 42;
    pseudoinverse(a, 2, ainv, rank);
    EXPECT_TRUE(ainv.empty());
    EXPECT_EQ(rank, 42);
    // svdcmp reports first, then pseudoinverse adds its own message.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "SVD did not converge");
    EXPECT_EQ(messages[1], "SVD failed");
}

// By design the cut-off is 1e-20 times the largest singular value, far below MASS::ginv's
// sqrt(machine epsilon): a rank-deficient matrix whose smallest singular value comes out as
// rounding noise (about 3e-16 here) keeps it, so the result is huge where R 4.2
// MASS::ginv(matrix(c(1,2,3, 2,4,6, 1,0,1), 3, byrow=TRUE)) has rank 2 and entries below 1.
TEST_F(SvdTest, PseudoinverseKeepsRoundingNoiseAboveItsCutoff) {
    TarrayDD a = frommatrix({{1, 2, 3}, {2, 4, 6}, {1, 0, 1}});
    TarrayDD ainv;
    int rank = 0;
    pseudoinverse(a, 3, ainv, rank);
    // The second row is twice the first, so the true rank is 2. The largest singular value is
    // below 8.5, which puts the cut-off under 1e-19 and the noise of about 3e-16 well above it.
    EXPECT_EQ(rank, 3);
    // Inverting a value near 3e-16 gives a factor of about 3e15, which swamps the entries.
    EXPECT_GT(std::abs(ainv[1][1]), 1e12);
}
