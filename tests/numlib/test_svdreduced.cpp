// Singular values and right vectors through a QR or LQ factor, against svdcmp on the matrix itself.
#include <algorithm>
#include <cmath>

#include "numlib/eigen.h"
#include "numlib/svd.h"
#include "numlib/svdreduced.h"
#include "tests/support/numlibtesting.h"

namespace {

class SvdReducedTest : public NumlibTest {};

// Singular values descending with their vectors, from svdcmp on a copy of a.
void reference(const TarrayDD& a, int m, int n, TarrayD& w, TarrayDD& v) {
    TarrayDD u = a;
    w.assign(static_cast<size_t>(n) + 1, 0.0);
    v = makematrix(n, n);
    int err = 0;
    svdcmp(u, m, n, w, v, err, false);
    ASSERT_EQ(err, 0);
    eigsrt(w, v, n);
}

TEST_F(SvdReducedTest, SameValuesAndVectorsAsSvdcmp) {
    struct Case {
        int m, n;
        double scale;
    } cases[] = {{300, 7, 1}, {7, 40, 1}, {6, 6, 1}, {1000, 3, 1e-100}, {4, 9, 1e100}, {2, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m << " x " << c.n);
        TarrayDD a = randommatrix(c.m, c.n, static_cast<unsigned>(c.m * 31 + c.n));
        for (int i = 1; i <= c.m; ++i)
            for (int j = 1; j <= c.n; ++j)
                a[i][j] *= c.scale * (1 + j); // distinct column scales keep the values apart
        const TarrayDD original = a;
        const int k = svdwvcount(c.m, c.n);
        TarrayD w(static_cast<size_t>(c.n) + 1, -1.0);
        TarrayDD v = makematrix(c.n, k);
        int err = 0;
        svdwv(a, c.m, c.n, w, v, err);
        EXPECT_EQ(err, 0);
        EXPECT_EQ(a, original);
        for (int j = k + 1; j <= c.n; ++j)
            EXPECT_EQ(w[j], 0);
        eigsrt(w, v, k, c.n);
        TarrayD wr;
        TarrayDD vr;
        reference(a, c.m, c.n, wr, vr);
        for (int j = 1; j <= k; ++j) {
            EXPECT_NEAR(w[j], wr[j], 1e-12 * wr[1]) << j;
            // The same vector up to its sign, and of unit length.
            double dot = 0, norm = 0;
            for (int i = 1; i <= c.n; ++i) {
                dot += v[i][j] * vr[i][j];
                norm += v[i][j] * v[i][j];
            }
            EXPECT_NEAR(std::abs(dot), 1, 1e-10) << j;
            EXPECT_NEAR(norm, 1, 1e-12) << j;
        }
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(SvdReducedTest, RankDeficientAndZeroMatrices) {
    // A tall matrix whose third column repeats the first, and a wide one with a zero row.
    TarrayDD tall = randommatrix(50, 4, 5);
    for (int i = 1; i <= 50; ++i)
        tall[i][3] = tall[i][1];
    TarrayDD wide = randommatrix(3, 8, 6);
    std::fill(wide[2].begin(), wide[2].end(), 0.0);
    struct Case {
        TarrayDD a;
        int m, n, zeros;
    } cases[] = {{tall, 50, 4, 1}, {wide, 3, 8, 1}, {makematrix(5, 3), 5, 3, 3}};
    for (Case& c : cases) {
        const int k = svdwvcount(c.m, c.n);
        TarrayD w(static_cast<size_t>(c.n) + 1);
        TarrayDD v = makematrix(c.n, k);
        int err = 0;
        svdwv(c.a, c.m, c.n, w, v, err);
        EXPECT_EQ(err, 0);
        eigsrt(w, v, k, c.n);
        for (int j = k - c.zeros + 1; j <= k; ++j)
            EXPECT_LT(w[j], 1e-13 * std::max(1.0, w[1])) << j;
        // Every vector of a nonzero value satisfies |A v| = w.
        for (int j = 1; j <= k - c.zeros; ++j) {
            double ss = 0;
            for (int i = 1; i <= c.m; ++i) {
                double s = 0;
                for (int l = 1; l <= c.n; ++l)
                    s += c.a[i][l] * v[l][j];
                ss += s * s;
            }
            EXPECT_NEAR(std::sqrt(ss), w[j], 1e-12) << j;
        }
    }
}

} // namespace
