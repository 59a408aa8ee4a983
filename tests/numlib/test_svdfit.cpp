#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/numlibtesting.h"
#include "numlib/svdfit.h"

namespace {

struct SvdfitRun {
    TarrayD a, w;
    double chisq = 0, r2 = 0, F = 0;
    int err = 0;
};

// A double-precision fit of the given points with ma basis functions.
SvdfitRun runsvdfit(const TarrayD& x, const TarrayD& y, int ma, const Tsvdbasis& func, Tsvdfitoptions options = {}) {
    const int n = static_cast<int>(x.size()) - 1;
    SvdfitRun r;
    r.a.assign(ma + 1, 0.0);
    r.w.assign(ma + 1, 0.0);
    TarrayDD u = makematrix(n, ma), v = makematrix(ma, ma);
    svdfit(x, y, n, r.a, ma, u, v, r.w, r.chisq, r.r2, r.F, func, r.err, options);
    return r;
}

const Tsvdbasis svdline = [](double x, TarrayD& f) {
    f[1] = 1;
    f[2] = x;
};

using SvdfitTest = NumlibTest;

TEST_F(SvdfitTest, QuadraticMatchesLm) {
    const TarrayD x = {0, 0.5, 1.2, 2.0, 2.7, 3.5, 4.1, 5.0, 5.8, 6.4, 7.3};
    const TarrayD y = {0, 2.9, 2.1, 1.8, 2.2, 3.1, 4.0, 6.2, 8.1, 9.9, 13.4};
    const SvdfitRun r = runsvdfit(x, y, 3, [](double t, TarrayD& f) {
        f[1] = 1;
        f[2] = t;
        f[3] = t * t;
    });
    EXPECT_EQ(r.err, 0);
    // R 4.2 lm(y ~ poly(x, 2, raw = TRUE)): coefficients, RSS, R², F.
    EXPECT_NEAR(r.a[1], 3.29239, 5e-5);
    EXPECT_NEAR(r.a[2], -1.39335, 5e-5);
    EXPECT_NEAR(r.a[3], 0.381779, 5e-6);
    EXPECT_NEAR(r.chisq, 0.24365, 5e-5);
    EXPECT_NEAR(r.r2, 0.99826, 5e-6);
    EXPECT_NEAR(r.F, 2004.1, 0.1);
}

TEST_F(SvdfitTest, EdgeCases) {
    // n = ma: interpolation, F = 0; the message only where it is asked for.
    SvdfitRun r = runsvdfit({0, 1, 3}, {0, 2, 5}, 2, svdline);
    EXPECT_EQ(r.F, 0);
    EXPECT_NEAR(r.a[2], 1.5, 1e-12);
    EXPECT_TRUE(messages.empty());
    Tsvdfitoptions ask;
    ask.df2message = true;
    runsvdfit({0, 1, 3}, {0, 2, 5}, 2, svdline, ask);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Too few points to calculate F and p");
    // Points exactly on the model (orthogonal basis columns of norms 2 and 1, so that every step is
    // exact): SSE = 0 gives the missing value as F.
    r = runsvdfit({0, 1, 2, 3, 4, 5}, {0, 2, 5, 2, 2, 2}, 2, [](double t, TarrayD& f) {
        f[1] = t == 2 ? 0 : 1;
        f[2] = t == 2 ? 1 : 0;
    });
    EXPECT_EQ(r.chisq, 0);
    EXPECT_EQ(r.F, 2147483647.0);
    // Constant y: SST = 0, r2 = 0.
    r = runsvdfit({0, 1, 2, 3, 4}, {0, 2, 2, 2, 2}, 2, svdline);
    EXPECT_EQ(r.r2, 0);
    // Two identical basis columns share the coefficient (minimum norm).
    r = runsvdfit({0, 1, 2, 3, 4}, {0, 1, 4, 5, 9}, 3, [](double t, TarrayD& f) {
        f[1] = 1;
        f[2] = t;
        f[3] = t;
    });
    EXPECT_NEAR(r.a[2], r.a[3], 1e-12);
    EXPECT_NEAR(r.a[2] + r.a[3], 2.5, 1e-9); // lm slope
    EXPECT_EQ(std::min(r.w[1], std::min(r.w[2], r.w[3])), 0);
}

// A basis whose design matrix is diag(1, c): singular values exactly 1 and c.
TEST_F(SvdfitTest, SingularValueAtTheThresholdIsKept) {
    for (const bool below : {false, true}) {
        const double c = below ? std::nextafter(1e-5, 0.0) : 1e-5;
        const SvdfitRun r = runsvdfit({0, 1, 2}, {0, 1, 1}, 2, [c](double t, TarrayD& f) {
            f[1] = t == 1 ? 1 : 0;
            f[2] = t == 2 ? c : 0;
        });
        EXPECT_EQ(r.a[2] != 0, !below) << c;
    }
    // Extended precision: the threshold is 1e-5 in extended.
    for (const bool below : {false, true}) {
        const long double c = below ? std::nextafter(1e-5L, 0.0L) : 1e-5L;
        TarrayE x = {0, 1, 2}, y = {0, 1, 1}, a(3, 0), w(3, 0);
        TarrayEE u(3, TarrayE(3, 0)), v(3, TarrayE(3, 0));
        double chisq = 0, r2 = 0, F = 0;
        int err = 0;
        svdfit(
            x, y, 2, a, 2, u, v, w, chisq, r2, F,
            [c](long double t, TarrayE& f) {
                f[1] = t == 1 ? 1 : 0;
                f[2] = t == 2 ? c : 0;
            },
            err);
        EXPECT_EQ(a[2] != 0, !below);
    }
}

TEST_F(SvdfitTest, RangeFormTakesSstAboutTheConstant) {
    // y = 1 + 2 cos(x) + noise, with the data range handed to the basis.
    TarrayD x = {0}, y = {0};
    const double noise[] = {0.1, -0.05, 0.02, -0.1, 0.07, 0.0, -0.03, 0.04};
    for (int i = 0; i < 8; ++i) {
        x.push_back(i * 0.8);
        y.push_back(1 + 2 * std::cos(i * 0.8) + noise[i]);
    }
    TarrayD a(3, 0), w(3, 0);
    TarrayDD u = makematrix(8, 2), v = makematrix(2, 2);
    double chisq = 0, r2 = 0, F = 0, seen = 0;
    int err = 0;
    svdfit(
        x, y, 8, a, 2, 0.0, 5.6, u, v, w, 8, 2, chisq, r2, F,
        [&seen](double t, double, double maxx, TarrayD& f) {
            seen = maxx;
            f[1] = 1;
            f[2] = std::cos(t);
        },
        err);
    EXPECT_EQ(seen, 5.6);
    double sst = 0;
    for (int i = 1; i <= 8; ++i)
        sst += (y[i] - a[1]) * (y[i] - a[1]);
    EXPECT_NEAR(r2, 1 - chisq / sst, 1e-12);
}

} // namespace
