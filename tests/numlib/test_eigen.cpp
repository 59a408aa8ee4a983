/*
 * Decomposes symmetric matrices by Jacobi rotations and by Householder reduction with QL
 * iteration, and checks the results against the defining equations, against each other and against
 * NumPy values. Data is indexed from 1 with slot 0 spare, so an order-n vector has n + 1 entries.
 * The decompositions work in place, so the tests keep an untouched original and hand out copies.
 * They return eigenvalues in no agreed order, which is why eigsrt runs on both sides before values
 * are compared. Plainly written versions of the reduction and the iteration serve as a bit-for-bit
 * reference for the library's reordered loops.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "numlib/eigen.h"
#include "numlib/messages.h"
#include "tests/support/numlibtesting.h"

namespace {

using EigenTest = NumlibTest;

TarrayDD randomsymmetric(int n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    TarrayDD a = makematrix(n, n);
    // One draw fills both mirrored entries, so the matrix is symmetric to the last bit and not
    // just to rounding.
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= i; ++j)
            a[i][j] = a[j][i] = u(gen);
    return a;
}

// A·v_k = d_k·v_k and V^T·V = I.
void expecteigenpairs(const TarrayDD& a, const TarrayD& d, const TarrayDD& v, int n, double tol) {
    for (int k = 1; k <= n; ++k)
        for (int i = 1; i <= n; ++i) {
            double s = 0;
            for (int j = 1; j <= n; ++j)
                s += a[i][j] * v[j][k];
            EXPECT_NEAR(s, d[k] * v[i][k], tol) << "n=" << n << " k=" << k;
        }
    // The residuals above would also vanish for zero columns or for one eigenvector repeated, so
    // the columns must be shown to be orthonormal as well.
    for (int j = 1; j <= n; ++j)
        for (int k = 1; k <= n; ++k) {
            double s = 0;
            for (int r = 1; r <= n; ++r)
                s += v[r][j] * v[r][k];
            EXPECT_NEAR(s, j == k ? 1.0 : 0.0, tol) << "n=" << n;
        }
}

} // namespace

TEST_F(EigenTest, BothRoutesDecomposeRandomSymmetricMatrices) {
    for (int n : {2, 3, 7, 40, 130}) { // from 96 on jacobi rotates the vectors on a second thread
        const TarrayDD a0 = randomsymmetric(n, 100 + n);
        TarrayDD a = a0;
        // Left empty on purpose: eigen sizes it to n + 1 itself, whereas jacobi below is given
        // vectors already sized.
        TarrayD d;
        TarrayDD v = makematrix(n, n);
        // A marker value: eigen takes the rotation count but must leave it as it was, since only
        // jacobi counts rotations.
        int nrot = -5;
        EXPECT_TRUE(eigen(a, n, d, v, nrot));
        EXPECT_EQ(nrot, -5);
        ASSERT_EQ(static_cast<int>(d.size()), n + 1);
        expecteigenpairs(a0, d, v, n, 1e-10);
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j)
                EXPECT_EQ(a[i][j], v[i][j]); // the eigenvectors also stay in a

        // Starts again from a0 because eigen has overwritten a with the eigenvectors.
        TarrayDD aj = a0;
        TarrayD dj(n + 1);
        TarrayDD vj = makematrix(n, n);
        jacobi(aj, n, dj, vj, nrot, false);
        EXPECT_GT(nrot, 0);
        // From the fifth sweep on jacobi drops entries below 6e-10 times the diagonal, so its
        // residuals are bounded by about n times that, not by rounding.
        double dmax = 0;
        for (int k = 1; k <= n; ++k)
            dmax = std::max(dmax, std::abs(dj[k]));
        // The bound grows with the order and with the largest eigenvalue: for n = 130 and dmax =
        // 10 it is 130 * 6e-10 * 10 = 7.8e-7. The floor of 1e-12 only matters when dmax is tiny.
        expecteigenpairs(a0, dj, vj, n, std::max(1e-12, n * 6e-10 * dmax));
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= i; ++j)
                EXPECT_EQ(aj[i][j], a0[i][j]); // diagonal and lower triangle left as they were

        // The two routes find the eigenvalues in different orders, so both are sorted, vectors
        // along with values, before they are paired by index.
        eigsrt(d, v, n);
        eigsrt(dj, vj, n);
        for (int k = 1; k <= n; ++k)
            EXPECT_NEAR(d[k], dj[k], n * 6e-10 * dmax);
    }
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(keepalives, 0);
}

TEST_F(EigenTest, EigenvaluesMatchNumpy) {
    // NumPy 1.24 numpy.linalg.eigvalsh, reversed to descending order
    const double expected[] = {6.844621107234965, 2.2685314064312423, 1.0843644637732175, -2.1975169774394248};
    // The trace gives a quick check of the expected values: 4 + 2 + 3 - 1 = 8, which is also the
    // sum of the four eigenvalues.
    const TarrayDD a0 = frommatrix({{4, 1, -2, 2}, {1, 2, 0, 1}, {-2, 0, 3, -2}, {2, 1, -2, -1}});
    TarrayDD a = a0;
    TarrayD d;
    TarrayDD v = makematrix(4, 4);
    eigen(a, 4, d, v);
    eigsrt(d, v, 4);
    a = a0;
    TarrayD dj(5);
    TarrayDD vj = makematrix(4, 4);
    int nrot = 0;
    jacobi(a, 4, dj, vj, nrot, false);
    eigsrt(dj, vj, 4);
    for (int k = 1; k <= 4; ++k) {
        EXPECT_NEAR(d[k], expected[k - 1], 1e-13);
        EXPECT_NEAR(dj[k], expected[k - 1], 1e-13);
    }
}

TEST_F(EigenTest, TqliOnTridiagonalMatchesEigenOfFullMatrix) {
    // Tridiagonal diag (1, 2, 3, 4), off-diagonal 1. NumPy 1.24 eigvalsh, descending.
    const double expected[] = {4.74528124, 3.17728292, 1.82271708, 0.25471876};
    TarrayD d = {0, 1, 2, 3, 4};
    // e[i] couples rows i - 1 and i, so the three off-diagonal ones sit in e[2] to e[4] and e[1]
    // carries nothing.
    TarrayD e = {0, 0, 1, 1, 1};
    // tqli multiplies its rotations into z. Starting from the identity yields the eigenvectors of
    // the tridiagonal matrix itself; starting from tred2's output would yield those of the matrix
    // that was reduced.
    TarrayDD z = makematrix(4, 4);
    for (int i = 1; i <= 4; ++i)
        z[i][i] = 1;
    EXPECT_TRUE(tqli(d, e, 4, z));
    TarrayDD full = frommatrix({{1, 1, 0, 0}, {1, 2, 1, 0}, {0, 1, 3, 1}, {0, 0, 1, 4}});
    TarrayD df;
    TarrayDD vf = makematrix(4, 4);
    eigen(full, 4, df, vf);
    eigsrt(d, z, 4);
    eigsrt(df, vf, 4);
    for (int k = 1; k <= 4; ++k) {
        // The constants have eight decimals, hence the loose bound here; the two computed results
        // are held to 1e-13 of each other.
        EXPECT_NEAR(d[k], expected[k - 1], 1e-8);
        EXPECT_NEAR(d[k], df[k], 1e-13);
    }
}

TEST_F(EigenTest, OneByOne) {
    TarrayDD a = frommatrix({{5}});
    TarrayD d;
    TarrayDD v = makematrix(1, 1);
    EXPECT_TRUE(eigen(a, 1, d, v));
    EXPECT_EQ(d[1], 5.0);
    EXPECT_EQ(v[1][1], 1.0);
    EXPECT_TRUE(messages.empty());

    // jacobi refuses n = 1 and leaves its outputs as they were.
    a = frommatrix({{5}});
    // The sevens are markers: an output that still holds 7 afterwards was not written.
    TarrayD dj = {7, 7};
    TarrayDD vj = makematrix(1, 1, 7);
    int nrot = 7;
    jacobi(a, 1, dj, vj, nrot, true);
    EXPECT_EQ(dj, (TarrayD{7, 7}));
    EXPECT_EQ(vj[1][1], 7.0);
    EXPECT_EQ(nrot, 7);
    // The last argument asks for keepalives, yet none arrive, so the refusal comes before the
    // first sweep.
    EXPECT_EQ(keepalives, 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Degenerate input matrix for eigenanalysis - aborting");
}

TEST_F(EigenTest, RepeatedValueIsDegenerateForJacobiButNotForEigen) {
    // A matrix with one value throughout is refused whether that value is zero or not.
    for (double value : {0.0, 2.5}) {
        TarrayDD a = makematrix(3, 3, value);
        TarrayD d = {9, 9, 9, 9};
        TarrayDD v = makematrix(3, 3, 9);
        int nrot = 9;
        messages.clear();
        jacobi(a, 3, d, v, nrot, false);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], "Degenerate input matrix for eigenanalysis - aborting");
        EXPECT_EQ(d, (TarrayD{9, 9, 9, 9}));
        EXPECT_EQ(v[2][3], 9.0);
        EXPECT_EQ(nrot, 9);
    }
    // Order 0 has only the spare slot. The call must return without touching the rotation count.
    TarrayD d0 = {1};
    TarrayDD v0 = makematrix(0, 0);
    int nrot = 3;
    TarrayDD empty = makematrix(0, 0);
    jacobi(empty, 0, d0, v0, nrot, false);
    EXPECT_EQ(nrot, 3);

    messages.clear();
    TarrayDD a = makematrix(3, 3, 2.5);
    TarrayD d;
    TarrayDD v = makematrix(3, 3);
    EXPECT_TRUE(eigen(a, 3, d, v));
    eigsrt(d, v, 3);
    // A 3 by 3 matrix filled with 2.5 has rank one: the vector of ones gives 3 * 2.5 = 7.5 and the
    // other two eigenvalues are zero.
    EXPECT_NEAR(d[1], 7.5, 1e-13);
    EXPECT_NEAR(d[2], 0.0, 1e-13);
    EXPECT_NEAR(d[3], 0.0, 1e-13);
    EXPECT_TRUE(messages.empty());
}

// With no off-diagonal entries the first sweep finds nothing to rotate, so there is one keepalive
// and a count of zero. The first matrix has a repeated eigenvalue but is not degenerate for
// jacobi, because its entries are not all equal.
TEST_F(EigenTest, JacobiOnDiagonalMatrixReturnsAfterFirstSum) {
    for (const TarrayDD& a0 : {frommatrix({{3, 0}, {0, 3}}), frommatrix({{1, 0, 0}, {0, -4, 0}, {0, 0, 2}})}) {
        const int n = static_cast<int>(a0.size()) - 1;
        TarrayDD a = a0;
        TarrayD d(n + 1);
        // Filled with 5 so that the check against the identity proves that the zeros are written
        // too.
        TarrayDD v = makematrix(n, n, 5.0);
        int nrot = 5;
        keepalives = 0;
        jacobi(a, n, d, v, nrot, true);
        EXPECT_EQ(nrot, 0);
        EXPECT_EQ(keepalives, 1);
        for (int i = 1; i <= n; ++i) {
            EXPECT_EQ(d[i], a0[i][i]);
            for (int j = 1; j <= n; ++j)
                EXPECT_EQ(v[i][j], i == j ? 1.0 : 0.0);
        }
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(EigenTest, JacobiTwoByTwoMakesOneRotation) {
    TarrayDD a = frommatrix({{2, 1}, {1, 3}});
    TarrayD d(3);
    TarrayDD v = makematrix(2, 2);
    int nrot = 0;
    jacobi(a, 2, d, v, nrot, true);
    EXPECT_EQ(nrot, 1);
    EXPECT_EQ(keepalives, 2); // the rotating sweep and the one that finds nothing left
    // The rotation follows from theta = (3 - 2) / (2 * 1) = 0.5 and t = 1 / (0.5 + sqrt(1.25)) =
    // 0.618. Then c = 1 / sqrt(1 + t * t) = 0.851 and s = t * c = 0.526, and the eigenvalues are 2
    // - t = 1.382 and 3 + t = 3.618.
    const double c = 0.85065080835203993, s = 0.52573111211913359;
    EXPECT_NEAR(v[1][1], c, 1e-15);
    EXPECT_NEAR(v[1][2], s, 1e-15);
    EXPECT_NEAR(v[2][1], -s, 1e-15);
    EXPECT_NEAR(v[2][2], c, 1e-15);
    EXPECT_NEAR(d[1], (5 - std::sqrt(5.0)) / 2, 1e-15);
    EXPECT_NEAR(d[2], (5 + std::sqrt(5.0)) / 2, 1e-15);
}

TEST(Eigsrt, SelectionSortWithColumns) {
    // On this tie the columns still change places, so the sort is not stable. Code that depends on
    // the order of vectors with equal eigenvalues would notice a stricter comparison.
    TarrayD d = {0, 1, 1};
    TarrayDD v = frommatrix({{1, 2}, {3, 4}});
    eigsrt(d, v, 2);
    EXPECT_EQ(v[1], (TarrayD{0, 2, 1}));
    EXPECT_EQ(v[2], (TarrayD{0, 4, 3}));

    // Only the second and third values are out of descending order, so just those two columns
    // swap, in each row.
    d = {0, 3, 1, 2};
    v = frommatrix({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    eigsrt(d, v, 3);
    EXPECT_EQ(d, (TarrayD{0, 3, 2, 1}));
    EXPECT_EQ(v[1], (TarrayD{0, 1, 3, 2}));
    EXPECT_EQ(v[3], (TarrayD{0, 7, 9, 8}));

    d = {0, 4};
    v = makematrix(1, 1, 6);
    eigsrt(d, v, 1);
    EXPECT_EQ(d[1], 4.0);
}

// Entries that are not numbers never converge: each route says so and returns with what it has.
TEST_F(EigenTest, NonConvergenceIsReported) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    TarrayDD a = frommatrix({{1, nan}, {nan, 2}});
    TarrayD d;
    TarrayDD v = makematrix(2, 2, 5.0);
    EXPECT_FALSE(eigen(a, 2, d, v));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Eigenanalysis did not converge");
    // NaN is unequal to itself, so two NaN entries need the isnan test to count as the same.
    for (int i = 1; i <= 2; ++i) // the copy into v is still made
        for (int j = 1; j <= 2; ++j)
            EXPECT_TRUE(v[i][j] == a[i][j] || (std::isnan(v[i][j]) && std::isnan(a[i][j])));

    messages.clear();
    a = frommatrix({{1, nan}, {nan, 2}});
    TarrayD dj(3);
    TarrayDD vj = makematrix(2, 2);
    int nrot = 0;
    jacobi(a, 2, dj, vj, nrot, true);
    // One keepalive per sweep: a sum of off-diagonal entries that is NaN never equals zero, so
    // jacobi runs to its limit of 50 sweeps.
    EXPECT_EQ(keepalives, 50);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Jacobi did not converge");
}

namespace {

// The textbook loops of the Householder reduction and the QL iteration, column walks and all: the
// routines of the library reorder them and must give the same bits.
void textbooktred2(TarrayDD& a, int n, TarrayD& d, TarrayD& e) {
    // Gives the magnitude of x the sign of y, with y = 0 counted as positive. The library has to
    // make the same choice at zero for the bits to agree.
    const auto sign = [](double x, double y) { return y >= 0 ? std::abs(x) : -std::abs(x); };
    // Works from the last row up. Step i replaces the first l entries of row i by one off-diagonal
    // entry e[i] and transforms the leading l by l block to match.
    for (int i = n; i >= 2; --i) {
        const int l = i - 1;
        double h = 0;
        if (l > 1) {
            // Dividing by the sum of magnitudes keeps the squares in h from overflowing or
            // underflowing.
            double scale = 0;
            for (int k = 1; k <= l; ++k)
                scale += std::abs(a[i][k]);
            // The row is already zero left of the diagonal. h stays 0, which later tells the
            // accumulation to skip this row.
            if (scale == 0) {
                e[i] = a[i][l];
            } else {
                for (int k = 1; k <= l; ++k) {
                    a[i][k] /= scale;
                    h += a[i][k] * a[i][k];
                }
                double f = a[i][l];
                // g takes the sign opposite to f so that f - g adds magnitudes and loses no
                // digits. For a row (3, 4): scale = 7, f = 4/7, g = -5/7, so e[i] = -5, h becomes
                // 25/49 + 20/49 = 45/49 and the last entry becomes 9/7.
                double g = -sign(std::sqrt(h), f);
                e[i] = scale * g;
                h -= f * g;
                a[i][l] = f - g;
                f = 0;
                for (int j = 1; j <= l; ++j) {
                    // Column i keeps the vector divided by h for the accumulation below; row i
                    // keeps the vector itself.
                    a[j][i] = a[i][j] / h;
                    g = 0;
                    // Only the lower triangle is up to date, so the product reads row j as far as
                    // the diagonal and then goes down column j.
                    for (int k = 1; k <= j; ++k)
                        g += a[j][k] * a[i][k];
                    for (int k = j + 1; k <= l; ++k)
                        g += a[k][j] * a[i][k];
                    e[j] = g / h;
                    f += e[j] * a[i][j];
                }
                const double hh = f / (h + h);
                // e[j] must be replaced before the inner loop, which reads e[k] for k up to and
                // including j. The update touches the lower triangle only.
                for (int j = 1; j <= l; ++j) {
                    f = a[i][j];
                    g = e[j] - hh * f;
                    e[j] = g;
                    for (int k = 1; k <= j; ++k)
                        a[j][k] -= (f * e[k] + g * a[i][k]);
                }
            }
        } else {
            e[i] = a[i][l];
        }
        d[i] = h;
    }
    d[1] = 0;
    e[1] = 0;
    // Builds the transformation from the stored vectors, from the first row down. When row i is
    // reached, the leading l by l block already holds the product of the earlier steps.
    for (int i = 1; i <= n; ++i) {
        const int l = i - 1;
        if (d[i] != 0)
            for (int j = 1; j <= l; ++j) {
                double g = 0;
                for (int k = 1; k <= l; ++k)
                    g += a[i][k] * a[k][j];
                for (int k = 1; k <= l; ++k)
                    a[k][j] -= g * a[k][i];
            }
        // The diagonal entry has to be saved before it is set to 1; row and column i then become
        // those of the identity, ready for the next step.
        d[i] = a[i][i];
        a[i][i] = 1;
        for (int j = 1; j <= l; ++j)
            a[j][i] = a[i][j] = 0;
    }
}

void textbooktqli(TarrayD& d, TarrayD& e, int n, TarrayDD& z) {
    const auto sign = [](double x, double y) { return y >= 0 ? std::abs(x) : -std::abs(x); };
    // Shifts the off-diagonal so that e[i] couples i and i + 1. Ascending order reads each entry
    // before it is overwritten.
    for (int i = 2; i <= n; ++i)
        e[i - 1] = e[i];
    e[n] = 0;
    for (int l = 1; l <= n; ++l) {
        int m;
        do {
            // Looks for the first off-diagonal entry too small to change the sum of its diagonal
            // neighbours in double precision: 1e-17 beside a sum of 1 counts as zero. Without such
            // an entry the loop ends with m = n.
            for (m = l; m <= n - 1; ++m) {
                const double dd = std::abs(d[m]) + std::abs(d[m + 1]);
                if (std::abs(e[m]) + dd == dd)
                    break;
            }
            if (m == l)
                break;
            // The shift comes from the leading 2 by 2 block. Giving the root the sign of g keeps
            // the denominator in the next step away from zero.
            double g = (d[l + 1] - d[l]) / (2 * e[l]);
            double r = std::sqrt(g * g + 1);
            g = d[m] - d[l] + e[l] / (g + sign(r, g));
            double s = 1, c = 1, p = 0;
            bool underflow = false;
            // Carries the rotations from the bottom of the block up to l, applying each one to two
            // neighbouring columns of z as well.
            for (int i = m - 1; i >= l; --i) {
                const double f = s * e[i], b = c * e[i];
                r = std::sqrt(f * f + g * g);
                e[i + 1] = r;
                // The rotation has vanished, so the sweep stops early: the pending correction p is
                // taken off the diagonal and the block is searched again.
                if (r < 1e-20) {
                    d[i + 1] -= p;
                    e[m] = 0;
                    underflow = true;
                    break;
                }
                s = f / r;
                c = g / r;
                g = d[i + 1] - p;
                r = (d[i] - g) * s + 2 * c * b;
                p = s * r;
                d[i + 1] = g + p;
                g = c * r - b;
                for (int k = 1; k <= n; ++k) {
                    const double zf = z[k][i + 1];
                    z[k][i + 1] = s * z[k][i] + c * zf;
                    z[k][i] = c * z[k][i] - s * zf;
                }
            }
            // In a do loop this jumps to the condition. m is greater than l here, so another pass
            // follows, without the closing updates meant for a completed sweep.
            if (underflow)
                continue;
            d[l] -= p;
            e[l] = g;
            e[m] = 0;
        } while (m != l);
    }
}

} // namespace

// The reduction and the iteration walk rows and blocks of rows, not columns: the same operations on
// every entry, so the same bits as the loops written down plainly (orders around the block widths,
// a row of zeros, and a matrix whose iteration deflates early).
TEST_F(EigenTest, ReorderedLoopsGiveTheTextbookBits) {
    for (int n : {5, 16, 17, 33, 70}) {
        for (int kind = 0; kind < 3; ++kind) {
            TarrayDD a0 = randomsymmetric(n, 300 + n);
            // With row and column 3 zero, the entry next to the diagonal is still zero when row 4
            // is reduced, which exercises the sign choice for f = 0.
            if (kind == 1)
                for (int j = 1; j <= n; ++j)
                    a0[3][j] = a0[j][3] = 0;
            // Rows 1 to 4 form the first block, 5 to 8 the next. Entries linking different blocks
            // shrink by 1e-9.
            if (kind == 2) // blocks of a nearly block-diagonal matrix
                for (int i = 1; i <= n; ++i)
                    for (int j = 1; j <= n; ++j)
                        if ((i - 1) / 4 != (j - 1) / 4)
                            a0[i][j] *= 1e-9;
            TarrayDD a = a0, t = a0;
            TarrayD d(n + 1), e(n + 1), dt(n + 1), et(n + 1);
            tred2(a, n, d, e);
            textbooktred2(t, n, dt, et);
            // Exact equality, with no tolerance. A difference here stops the test, since tqli
            // continues from these very arrays and would only repeat it.
            ASSERT_EQ(d, dt) << n << " " << kind;
            ASSERT_EQ(e, et) << n << " " << kind;
            ASSERT_EQ(a, t) << n << " " << kind;
            EXPECT_TRUE(tqli(d, e, n, a));
            textbooktqli(dt, et, n, t);
            EXPECT_EQ(d, dt) << n << " " << kind;
            EXPECT_EQ(a, t) << n << " " << kind;
        }
    }
    EXPECT_TRUE(messages.empty());
}

// The ordinations' decomposition: jacobi's eigenvalues and eigenvectors (up to sign) at every order,
// at every scale of the entries (tqli's absolute bound of 1e-20 would stall on entries of 1e-30), with
// jacobi's refusal of a degenerate matrix and events while it runs.
TEST_F(EigenTest, SymmetricEigenGivesJacobisDecomposition) {
    // 16 and 17 lie on either side of the order at which the expected accuracy changes, as the
    // last check in the loop shows.
    for (int n : {3, 16, 17, 40, 100}) {
        for (double scale : {1.0, 1e-30, 1e30}) {
            TarrayDD a0 = randomsymmetric(n, 500 + n);
            for (int i = 1; i <= n; ++i)
                for (int j = 1; j <= n; ++j)
                    a0[i][j] *= scale;
            TarrayDD a = a0, aj = a0;
            TarrayD d(n + 1), dj(n + 1);
            TarrayDD v = makematrix(n, n), vj = makematrix(n, n);
            keepalives = 0;
            EXPECT_TRUE(symmetriceigen(a, n, d, v, true));
            EXPECT_GE(keepalives, 2) << n;
            int nrot = 0;
            jacobi(aj, n, dj, vj, nrot, false);
            eigsrt(d, v, n);
            eigsrt(dj, vj, n);
            double dmax = 0;
            for (int k = 1; k <= n; ++k)
                dmax = std::max(dmax, std::abs(dj[k]));
            for (int k = 1; k <= n; ++k) {
                // The bound is relative to the largest eigenvalue, so it means the same at all
                // three scales.
                EXPECT_NEAR(d[k], dj[k], n * 6e-10 * dmax) << n << " " << k;
                // Random eigenvalues lie apart: each eigenvector is determined up to its sign.
                const double sign = v[1][k] * vj[1][k] < 0 ? -1 : 1;
                for (int i = 1; i <= n; ++i)
                    EXPECT_NEAR(sign * v[i][k], vj[i][k], 1e-6) << n << " " << k << " " << i;
            }
            // expecteigenpairs applies one tolerance to residuals and to orthonormality. The
            // latter does not scale with the entries, so a bound multiplied by dmax would be
            // impossible to meet at 1e-30 and meaningless at 1e30.
            if (scale == 1) // jacobi's residuals up to order 16 (above), rounding above it
                expecteigenpairs(a0, d, v, n, (n <= 16 ? n * 6e-10 : 1e-11) * dmax);
        }
    }
    EXPECT_TRUE(messages.empty());

    // One order from each side of 16: both must refuse the constant matrix and leave the nines in
    // d and v.
    for (int n : {3, 40}) {
        TarrayDD a = makematrix(n, n, 2.5);
        TarrayD d(n + 1, 9.0);
        TarrayDD v = makematrix(n, n, 9.0);
        messages.clear();
        EXPECT_FALSE(symmetriceigen(a, n, d, v, false));
        EXPECT_EQ(messages, std::vector<std::string>{"Degenerate input matrix for eigenanalysis - aborting"});
        EXPECT_EQ(d, TarrayD(n + 1, 9.0));
        EXPECT_EQ(v, makematrix(n, n, 9.0));
    }
}

// The centred matrix of squared distances of many points in few dimensions (principal coordinates
// of a Euclidean distance, more rows than variables) has all but a few eigenvalues zero to
// rounding; each decomposition converges and gives the few and their vectors.
TEST_F(EigenTest, SymmetricEigenOfALowRankMatrixConverges) {
    for (const auto& [n, rank] : std::vector<std::pair<int, int>>{{250, 3}, {300, 30}}) {
        std::mt19937 gen(7 + n);
        std::uniform_real_distribution<double> u(0.0, 20.0);
        std::vector<std::vector<double>> x(static_cast<size_t>(n) + 1, std::vector<double>(rank));
        for (int i = 1; i <= n; ++i)
            for (double& c : x[static_cast<size_t>(i)])
                c = std::floor(u(gen));
        TarrayDD b = makematrix(n, n);
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j) {
                double ss = 0;
                for (int c = 0; c < rank; ++c)
                    ss += (x[i][c] - x[j][c]) * (x[i][c] - x[j][c]);
                b[i][j] = -0.5 * ss;
            }
        // Gower's centring: b - row means - column means + grand mean.
        std::vector<double> mean(static_cast<size_t>(n) + 1, 0.0);
        double grand = 0;
        for (int i = 1; i <= n; ++i) {
            for (int j = 1; j <= n; ++j)
                mean[i] += b[i][j] / n;
            grand += mean[i] / n;
        }
        // The matrix is symmetric, so the row means also serve as column means. They are complete
        // before this loop, which is why b can be overwritten in place.
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j)
                b[i][j] = b[i][j] - mean[i] - mean[j] + grand;
        TarrayDD a = b, aj = b;
        TarrayD d(n + 1), dj(n + 1);
        TarrayDD v = makematrix(n, n), vj = makematrix(n, n);
        messages.clear();
        ASSERT_TRUE(symmetriceigen(a, n, d, v, false)) << n;
        EXPECT_TRUE(messages.empty());
        int nrot = 0;
        jacobi(aj, n, dj, vj, nrot, false);
        eigsrt(d, v, n);
        eigsrt(dj, vj, n);
        // The centred matrix has no negative eigenvalues beyond rounding, so the first one after
        // sorting is also the largest in magnitude.
        const double dmax = dj[1];
        for (int k = 1; k <= n; ++k)
            EXPECT_NEAR(d[k], dj[k], 1e-10 * dmax) << n << " " << k;
        // With 250 points in 3 dimensions, the 247 eigenvalues from the fourth on must vanish.
        // Their vectors are not determined individually, so vectors are checked through
        // expecteigenpairs and not against jacobi's.
        for (int k = rank + 1; k <= n; ++k)
            EXPECT_LT(std::abs(d[k]), 1e-10 * dmax) << n << " " << k;
        expecteigenpairs(b, d, v, n, 1e-9 * dmax);
        // eigen and eigenvalues (Householder and QL at every order) on the same matrix.
        TarrayDD ae = b, ve = makematrix(n, n), av = b;
        TarrayD de, dv;
        ASSERT_TRUE(eigen(ae, n, de, ve)) << n;
        ASSERT_TRUE(eigenvalues(av, n, dv)) << n;
        EXPECT_TRUE(messages.empty());
        eigsrt(de, ve, n);
        // There are no vectors to carry along, so a plain descending sort does; it starts after
        // the spare slot 0.
        std::sort(dv.begin() + 1, dv.end(), std::greater<double>());
        for (int k = 1; k <= n; ++k) {
            EXPECT_NEAR(de[k], dj[k], 1e-10 * dmax) << n << " " << k;
            EXPECT_NEAR(dv[k], dj[k], 1e-10 * dmax) << n << " " << k;
        }
        expecteigenpairs(b, de, ve, n, 1e-9 * dmax);
    }
}
