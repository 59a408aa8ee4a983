// The elliptic Fourier module: the outline step against a NumPy transcription of the
// Kuhl-Giardina formulas (tests/data/morphometrics/efapeer.py), its invariances, its failures, the
// rebuilt outline, and the outline PCA against R 4.2 prcomp of the peer's coefficient matrix.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "analyses/morphometrics/efa.h"
#include "numlib/random.h"
#include "tests/analyses/morphometrics/outlinedata.h"
#include "tests/support/numlibtesting.h"

namespace {

constexpr double efapi = std::numbers::pi;

// M outlines of n points (outlinedata.h), row names "s1" ..., group column 1 from groups (one
// group "All" when empty).
Tmyarray outlines(int M, int n, const std::vector<int>& groups = {}) {
    Tmyarray a;
    a.numrows = M;
    a.numcolumns = 2 * n;
    a.arr = makematrix(M, 2 * n);
    a.group1nums.assign(static_cast<size_t>(M) + 1, 1);
    for (int i = 1; i <= M; ++i) {
        const std::vector<double> row = outlinerow(i, n);
        std::copy(row.begin(), row.end(), a.arr[i].begin() + 1);
        a.rownames.push_back("s" + std::to_string(i));
        a.rowsymbols.push_back("Dot");
        if (!groups.empty())
            a.group1nums[i] = groups[static_cast<size_t>(i - 1)];
    }
    a.rowcolors.assign(static_cast<size_t>(M) + 1, 0xFF000000);
    a.numgroups1 = groups.empty() ? 1 : *std::max_element(groups.begin(), groups.end());
    for (int g = 1; g <= a.numgroups1; ++g)
        a.group1names.push_back("g" + std::to_string(g));
    a.numgroups = 1;
    return a;
}

using EfaTest = NumlibTest;

TEST_F(EfaTest, CoefficientsMatchTheNumPyTranscription) {
    // efapeer.py: efa(*outline(i, 16), 30, rot): size, then positions 1, 2, 3, 4, 6, 11, 28, 120.
    struct Case {
        int row;
        bool rot;
        double size;
        double c[8];
    } cases[] = {
        {1,
         false,
         1.3606102707138898,
         {0.9890287655332956, -0.14310711599975512, 0.12690257864781182, 0.6961231446291628, 0.01567758896398303,
          0.017944211219159328, 0.0020618266364451267, 0.0006574130992248019}},
        {4,
         false,
         1.8997885714366922,
         {0.6478544457075269, -0.749602593328833, 0.5996539743482153, 0.3920845675025992, -0.009538792828358462,
          0.05586236631894105, 0.00038013693643649464, 0.00039038070892951087}},
        {1,
         true,
         1.3606102707138898,
         {0.9999999999999999, -4.0798715419171456e-17, 1.0199678854792864e-17, 0.7066464764349571, 0.016087695861954337,
          -0.003739664835286183, 0.002230715457884398, -0.0006462088380263664}},
        {4,
         true,
         1.8997885714366922,
         {1.0000000000000002, -5.843929378865374e-17, -5.843929378865374e-17, 0.7035159044212355, 0.008673313013788106,
          -0.007541256039346352, 0.0033039970621291737, -0.0002943814890058299}},
    };
    const int positions[8] = {1, 2, 3, 4, 6, 11, 28, 120};
    const Tmyarray data = outlines(4, 16);
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "row " << k.row << " rot " << k.rot);
        TarrayDD coeffs;
        TarrayD sizes;
        double ea0 = 0, ec0 = 0;
        ASSERT_TRUE(efa::coefficients(data.arr, 4, 16, k.rot, 30, coeffs, &sizes, ea0, ec0));
        EXPECT_NEAR(sizes[k.row], k.size, 1e-10);
        for (int j = 0; j < 8; ++j)
            EXPECT_NEAR(coeffs[k.row][positions[j]], k.c[j], 1e-10) << "position " << positions[j];
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(EfaTest, CircleIsTheFirstHarmonicAndOffsetsAreTheLastRows) {
    // A circle of radius 2.5 traced counterclockwise from (2.5, 0): a1 = d1 = 1 after the size
    // division, every other coefficient about 0, the size the radius of the first harmonic.
    const int n = 64;
    TarrayDD data = makematrix(2, 2 * n);
    for (int p = 1; p <= n; ++p) {
        const double t = 2 * efapi * (p - 1) / n;
        data[1][2 * p - 1] = 2.5 * std::cos(t);
        data[1][2 * p] = 2.5 * std::sin(t);
        // Row 2: the same circle moved to (4, -2).
        data[2][2 * p - 1] = 4 + data[1][2 * p - 1];
        data[2][2 * p] = -2 + data[1][2 * p];
    }
    for (bool rot : {false, true}) {
        TarrayDD coeffs;
        TarrayD sizes;
        double ea0 = 9, ec0 = 9;
        ASSERT_TRUE(efa::coefficients(data, 2, n, rot, 30, coeffs, &sizes, ea0, ec0));
        EXPECT_NEAR(sizes[1], 2.5, 0.01);
        for (int p = 1; p <= 120; ++p)
            EXPECT_NEAR(coeffs[1][p], p == 1 || p == 4 ? 1.0 : 0.0, 1e-12) << p;
        // The offsets are relative to the centroid: about 0 for both rows.
        EXPECT_NEAR(ea0, 0, 1e-12);
        EXPECT_NEAR(ec0, 0, 1e-12);
    }
}

TEST_F(EfaTest, TickedIsInvariantToRotationScaleAndStart) {
    const int n = 64;
    const std::vector<double> base = outlinerow(3, n);
    // The copy: turned by 1 radian, scaled by 2.7, moved, starting one point later.
    TarrayDD data = makematrix(2, 2 * n);
    for (int p = 1; p <= n; ++p) {
        const int q = p % n; // 0-based index of the point after p - 1
        const double x = base[2 * (p - 1)], y = base[2 * (p - 1) + 1];
        const double xs = base[2 * q], ys = base[2 * q + 1];
        data[1][2 * p - 1] = x;
        data[1][2 * p] = y;
        data[2][2 * p - 1] = 5 + 2.7 * (std::cos(1.0) * xs - std::sin(1.0) * ys);
        data[2][2 * p] = -1 + 2.7 * (std::sin(1.0) * xs + std::cos(1.0) * ys);
    }
    TarrayDD ticked, unticked;
    TarrayD sizes, sizes0;
    double ea0 = 0, ec0 = 0;
    ASSERT_TRUE(efa::coefficients(data, 2, n, true, 30, ticked, &sizes, ea0, ec0));
    ASSERT_TRUE(efa::coefficients(data, 2, n, false, 30, unticked, &sizes0, ea0, ec0));
    for (int p = 1; p <= 120; ++p)
        EXPECT_NEAR(ticked[2][p], ticked[1][p], 1e-9) << p;
    // The size follows the scale either way and the tick does not change it; unticked, the turn
    // and the start show in the coefficients, which are still divided by the size.
    EXPECT_NEAR(sizes[2] / sizes[1], 2.7, 1e-9);
    EXPECT_EQ(sizes0[1], sizes[1]);
    EXPECT_GT(std::abs(unticked[2][1] - unticked[1][1]), 0.1);
    EXPECT_NEAR(std::hypot(unticked[1][1], unticked[1][3]), std::hypot(ticked[1][1], ticked[1][3]), 0.5);
}

TEST_F(EfaTest, RepeatedPointsFailAndMissingCellsAreFound) {
    // Point `to` made equal to point `from`: the closing point equal to the first, or two
    // consecutive points in the middle.
    struct Case {
        int to, from;
    } cases[] = {{12, 1}, {5, 4}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.to);
        messages.clear();
        Tmyarray data = outlines(3, 12);
        data.arr[2][2 * k.to - 1] = data.arr[2][2 * k.from - 1];
        data.arr[2][2 * k.to] = data.arr[2][2 * k.from];
        TarrayDD coeffs;
        double ea0 = 0, ec0 = 0;
        EXPECT_FALSE(efa::coefficients(data.arr, 3, 12, false, 30, coeffs, nullptr, ea0, ec0));
        EXPECT_EQ(messages, std::vector<std::string>{"Consecutive points identical - can not compute"});
        efa::Tefapcarun run;
        messages.clear();
        EXPECT_EQ(efa::efapcarun(data, 8, false, 0, 0, run, {}), efa::Tefastatus::efafailed);
        EXPECT_EQ(messages.size(), 1u);
    }
    Tmyarray data = outlines(3, 12);
    EXPECT_EQ(efa::firstmissingrow(data, 12), 0);
    data.arr[3][24] = MISSING;
    data.arr[2][7] = MISSING;
    EXPECT_EQ(efa::firstmissingrow(data, 12), 2);
}

TEST_F(EfaTest, RebuiltOutlineIsTheEllipseOfTheFirstHarmonicPlusADirection) {
    TarrayD base(4 * 2 + 1, 0.0), direction(4 * 2 + 1, 0.0);
    base[1] = 1;      // a1
    base[4] = 0.5;    // d1
    base[5] = 0.2;    // a2, not used with one harmonic
    direction[2] = 1; // b1
    TarrayD x, y;
    efa::shapeoutline(base, nullptr, 0, 1, 3, -1, x, y);
    ASSERT_EQ(x.size(), 101u);
    for (int i = 1; i <= 100; ++i) {
        const double t = 2 * efapi * (i - 1) / 100;
        EXPECT_NEAR(x[i], 3 + std::cos(t), 1e-12);
        EXPECT_NEAR(y[i], -1 + 0.5 * std::sin(t), 1e-12);
    }
    efa::shapeoutline(base, &direction, 0.3, 2, 0, 0, x, y);
    const double t = 2 * efapi * 7 / 100;
    EXPECT_NEAR(x[8], std::cos(t) + 0.3 * std::sin(t) + 0.2 * std::cos(2 * t), 1e-12);
    EXPECT_EQ(efa::coeffname(1), "cosx 1");
    EXPECT_EQ(efa::coeffname(120), "siny 30");
}

TEST_F(EfaTest, PcaMatchesPrcompOfTheCoefficients) {
    // R 4.2 (efapeer.R) on efapeer.py csv 8 16 4 0: p <- prcomp(X); p$sdev^2; rotation and scores with each
    // column's sum made non-negative; colMeans(X). Groups 1-4 and 5-8: within, prcomp of the
    // group-centred X; between, svd of the centred group means (d^2 / 1).
    const Tmyarray data = outlines(8, 16, {1, 1, 1, 1, 2, 2, 2, 2});
    efa::Tefapcarun run;
    ASSERT_EQ(efa::efapcarun(data, 4, false, 0, 0, run, {}), efa::Tefastatus::done);
    const pca::Tpcaresult& r = run.pca;
    EXPECT_EQ(r.numcomp, 7);
    const double eig[4] = {0.40669640494671666, 0.021846745651912754, 0.0006398426494071092, 9.3235505760550855e-05};
    for (int c = 1; c <= 4; ++c)
        EXPECT_NEAR(r.d[c], eig[c - 1], 1e-12 * (1 + eig[c - 1] * 1e3));
    EXPECT_NEAR(r.V[1][1], 0.60869698827053864, 1e-9);
    EXPECT_NEAR(r.V[2][1], 0.47230637429710876, 1e-9);
    EXPECT_NEAR(r.V[1][2], 0.41721628701451258, 1e-9);
    const TarrayDD s = pca::pcascores(r, 2, false);
    EXPECT_NEAR(s[1][1], 0.9223365520000284, 1e-9);
    EXPECT_NEAR(s[1][2], -0.20955230763679025, 1e-9);
    EXPECT_NEAR(s[8][1], -0.79818263907531606, 1e-9);
    EXPECT_NEAR(r.means[1], 0.51470529649989893, 1e-12);
    EXPECT_NEAR(r.means[4], 0.28239934732266664, 1e-12);
    EXPECT_TRUE(run.limits.booteiglo.empty());

    struct Case {
        int groupsitem, numcomp;
        double first;
    } cases[] = {{1, 7, 0.083777508255579378}, {2, 1, 0.56866732721458879}};
    for (const Case& k : cases) {
        efa::Tefapcarun g;
        ASSERT_EQ(efa::efapcarun(data, 4, false, k.groupsitem, 0, g, {}), efa::Tefastatus::done);
        EXPECT_EQ(g.pca.numcomp, k.numcomp);
        EXPECT_NEAR(g.pca.d[1], k.first, 1e-12);
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(EfaTest, BootstrapLimitsRefusalAndEvents) {
    const Tmyarray data = outlines(8, 16, {1, 1, 1, 1, 2, 2, 2, 2});
    // A group analysis refuses the bootstrap and keeps its results.
    efa::Tefapcarun g;
    ASSERT_EQ(efa::efapcarun(data, 4, false, 1, 50, g, {}), efa::Tefastatus::done);
    EXPECT_EQ(messages, std::vector<std::string>{"Bootstrapping not yet supported for within- or between-group PCA"});
    EXPECT_EQ(g.bootn, 0);
    EXPECT_TRUE(g.limits.booteiglo.empty());
    messages.clear();

    // One replicate: both limits are its value (the upper position is at least 1).
    setplatformseed(7);
    efa::Tefapcarun one;
    ASSERT_EQ(efa::efapcarun(data, 4, false, 0, 1, one, {}), efa::Tefastatus::done);
    ASSERT_EQ(one.limits.booteiglo.size(), 8u);
    EXPECT_EQ(one.limits.booteiglo[1], one.limits.booteighi[1]);
    EXPECT_GT(one.limits.booteiglo[1], 50);

    // 2500 replicates: pending events at replicates 1000 and 2000 (and before and after the
    // outlines); the
    // limits bracket the analysis's 94.74 % for component 1.
    int calls = 0;
    efa::Tefapcarun many;
    ASSERT_EQ(efa::efapcarun(data, 4, false, 0, 2500, many,
                             [&](int) {
                                 ++calls;
                                 return true;
                             }),
              efa::Tefastatus::done);
    EXPECT_EQ(calls, 4);
    EXPECT_LT(many.limits.booteiglo[1], 94.74);
    EXPECT_GT(many.limits.booteighi[1], 94.74);
    EXPECT_LE(many.limits.booteighi[2], 100);
    // A progress that gives false stops the run.
    efa::Tefapcarun stopped;
    EXPECT_EQ(efa::efapcarun(data, 4, false, 0, 2500, stopped, [](int) { return false; }), efa::Tefastatus::stopped);
    EXPECT_TRUE(messages.empty());
}

} // namespace
