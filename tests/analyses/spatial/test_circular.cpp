// The circular statistics against R's circular package (0.4-95, R 4.2) on the same angles, and the
// limiting cases of the one-sample, two-sample and correlation computations.
#include <gtest/gtest.h>

#include <cmath>

#include "analyses/spatial/circular.h"
#include "numlib/random.h"

namespace {

TarrayD angles(std::initializer_list<double> v) {
    TarrayD c{0.0};
    c.insert(c.end(), v.begin(), v.end());
    return c;
}

int count(const TarrayD& v) { return static_cast<int>(v.size()) - 1; }

Tcircone one(const TarrayD& v, bool axial = false, bool geo = false) {
    setseed(-7);
    return circonecompute(v, count(v), axial, geo);
}

const TarrayD sampleA = angles({10, 45, 80, 355, 300, 70, 130, 15, 200, 50});
const TarrayD sampleB = angles({100, 135, 85, 160, 120, 95, 140, 110});

TEST(CircOne, MatchesRCircular) {
    const Tcircone r = one(sampleA);
    // mean.circular, rho.circular, rayleigh.test, rao.spacing.test, chisq.test on the four bins
    EXPECT_NEAR(r.theta, 41.5079882835359, 1e-9);
    EXPECT_NEAR(r.Rbar, 0.498089652726715, 1e-12);
    EXPECT_NEAR(r.rayleighp, 0.0809758385060774, 1e-9);
    EXPECT_NEAR(r.U, 131, 1e-9);
    EXPECT_NEAR(r.raop, 0.8 * 0.423 + 0.2 * 0.355, 1e-12); // n = 10 row between U = 130 and 135
    EXPECT_EQ(r.df, 3);
    EXPECT_NEAR(r.chi2, 6.8, 1e-12);
    EXPECT_NEAR(r.chip, 0.078553159836798, 1e-7);
    // The root of A1(kappa) = rbar by uniroot is 1.15333841577467 (A1inv is an approximation that
    // gives 1.1453); minus 2/(n kappa) below 2. The bisection stops within 1e-4 above the root.
    EXPECT_NEAR(r.kappa, 0.979928775321777, 1e-4);
    // U² with pvonmises at that kappa
    EXPECT_NEAR(r.U2, 0.0242646199265587, 1e-3);
    EXPECT_EQ(r.watsonp, "&gt;0.5");
    // The bootstrap interval holds the mean; the parametric half-width asin(1.96 sigma).
    EXPECT_LT(r.bconflow, r.theta);
    EXPECT_GT(r.bconfhigh, r.theta);
    EXPECT_NEAR(r.theta - r.conflow, r.confhigh - r.theta, 1e-9);
}

TEST(CircOne, LimitingSamples) {
    {
        const Tcircone r = one(angles({33}));
        EXPECT_NEAR(r.Rbar, 1, 1e-15);
        EXPECT_EQ(r.kappa, 0); // 10000 (n-1)³/(n³+1)
        EXPECT_EQ(r.U, 0);
        EXPECT_EQ(r.raop, 1);
        EXPECT_NEAR(r.confhigh - r.conflow, 0, 1e-5); // rho2 is 1 to rounding
        EXPECT_NEAR(r.theta, 33, 1e-12);
    }
    {
        const Tcircone r = one(angles({0, 180}));
        EXPECT_NEAR(r.Rbar, 0, 1e-15);
        EXPECT_NEAR(r.rayleighp, 1, 1e-12);
        EXPECT_EQ(r.kappa, 0);
        EXPECT_NEAR(r.confhigh - r.theta, 90, 1e-12);
    }
    {
        // Axial 10 and 190 are the same line.
        const Tcircone r = one(angles({10, 190}), true);
        EXPECT_NEAR(r.theta, 10, 1e-9);
        EXPECT_NEAR(r.Rbar, 1, 1e-12);
        EXPECT_NEAR(r.vec[2], 10, 1e-12);
        EXPECT_NEAR(r.vecd[3], 190, 1e-12); // 10 - 180 wrapped
    }
}

TEST(CircOne, ChiSquareBins) {
    TarrayD v39{0.0}, v40{0.0};
    for (int i = 0; i < 40; ++i) {
        if (i < 39)
            v39.push_back(i * 9.0);
        v40.push_back(i * 9.0);
    }
    EXPECT_EQ(one(v39).df, 3);
    EXPECT_EQ(one(v40).df, 7);
    // 360 falls in the last bin: three angles in bin 4, one in bin 1 against 1 expected each.
    const Tcircone d = one(angles({360, 300, 280, 10}));
    EXPECT_NEAR(d.chi2, (0.0 + 1 + 1 + 4), 1e-12);
    const Tcircone a = one(angles({180, 170, 160, 10}), true);
    EXPECT_NEAR(a.chi2, 6, 1e-12);
}

TEST(CircOne, GeographicConventionKeepsTheStatistics) {
    const Tcircone m = one(sampleA), g = one(sampleA, false, true);
    EXPECT_EQ(m.theta, g.theta);
    EXPECT_EQ(m.conflow, g.conflow);
    EXPECT_EQ(m.kappa, g.kappa);
    EXPECT_EQ(m.rayleighp, g.rayleighp);
    EXPECT_NEAR(m.U, g.U, 1e-9);
    for (int i = 1; i <= m.n; ++i) // the plotting angles mirrored about 45°
        EXPECT_NEAR(std::fmod(g.vec[i] + m.vec[i] + 720.0, 360.0), 90, 1e-9) << i;
}

TEST(CircOne, KappaCorrectionAtTenAngles) {
    // Ten angles at ±d with cos d = A(3): kappa 3 before the correction.
    const double d = std::acos(circ::A(3.0)) * 180 / M_PI;
    TarrayD v{0.0};
    for (int i = 0; i < 5; ++i) {
        v.push_back(d);
        v.push_back(-d);
    }
    EXPECT_NEAR(one(v).kappa, 3.0 * 729 / 1001, 1e-3);
}

TEST(CircTables, RaoSpacingLookup) {
    const struct {
        int n;
        double U, p;
    } cases[] = {
        {10, 50, 0.999}, {10, 47.5, 0.9995}, {10, 30, 1},        {10, 300, 0.001},   {10, 220, 0.001},
        {3, 45, 0.961},  {4, 57.5, 0.9175},  {1000, 140, 0.003}, {5000, 135, 0.171},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(circ::raop(c.n, c.U), c.p, 1e-12) << c.n << " " << c.U;
    // Every row decreases along U.
    for (const int n : {4, 5, 17, 35, 75, 150, 600})
        for (double u = 45; u < 220; u += 5)
            EXPECT_GE(circ::raop(n, u), circ::raop(n, u + 5)) << n << " " << u;
}

TEST(CircTables, WatsonTextHalfwayAtKappaThree) {
    // Rows kappa 2 and 4 with w = 0.5: c(0.05) = 0.107, c(0.1) = 0.0885.
    EXPECT_EQ(circ::watsonptext(3, 0.1071), "0.025&lt;p&lt;0.05");
    EXPECT_EQ(circ::watsonptext(3, 0.1069), "0.05&lt;p&lt;0.1");
    EXPECT_EQ(circ::watsonptext(0, 0.2), "&lt;0.005");
    EXPECT_EQ(circ::watsonptext(10000, 0.01), "&gt;0.5");
}

TEST(CircTables, VonMisesCdfDoesNotOverflow) {
    EXPECT_NEAR(circ::vonmises_cdf(2 * M_PI, 1.0, 2.0), 1, 1e-8);
    const double big = circ::vonmises_cdf(2 * M_PI, 0.0, 10000.0);
    EXPECT_TRUE(std::isfinite(big));
    EXPECT_NEAR(big, 1, 1e-3);
}

TEST(CircTwo, MatchesRCircular) {
    const Tcirctwo t = circtwocompute(sampleA, count(sampleA), sampleB, count(sampleB), false);
    EXPECT_NEAR(t.mean1, 41.5079882835359, 1e-9);
    EXPECT_NEAR(t.mean2, 117.901840526595, 1e-9);
    EXPECT_NEAR(t.R1, 4.98089652726715, 1e-12);
    EXPECT_NEAR(t.R2, 7.32653502142246, 1e-12);
    EXPECT_NEAR(t.R, 9.7804398885326, 1e-12);
    // Watson-Williams by its formula, kappa the root of A1(kappa) = (R1 + R2)/N by uniroot
    EXPECT_NEAR(t.kappa, 1.91747917402151, 1e-4);
    EXPECT_NEAR(t.F, 8.49161455953672, 1e-4);
    EXPECT_NEAR(t.p, 0.0101410900232148, 1e-6);
    // watson.wheeler.test W = 9.91970791931039 times N/(N - 1)
    EXPECT_NEAR(t.W, 10.5032201498581, 1e-9);
    EXPECT_NEAR(t.pw, 0.00523907629939757, 1e-9);
}

TEST(CircTwo, LimitingSamples) {
    {
        const Tcirctwo t = circtwocompute(angles({10, 20, 30}), 3, angles({15, 25, 5, 35}), 4, false);
        EXPECT_NEAR(t.F, 0, 0.01);
        EXPECT_GT(t.p, 0.9);
    }
    {
        // Pooled resultant so small that kappa is 0: F = 0 and p = 1 instead of a division by zero.
        const Tcirctwo t = circtwocompute(angles({0, 180.00001}), 2, angles({180, 0.00001}), 2, false);
        EXPECT_EQ(t.kappa, 0);
        EXPECT_EQ(t.F, 0);
        EXPECT_EQ(t.p, 1);
    }
    // Pooled R/N exactly 0.45 takes the middle correction, exactly 0.95 none (both thresholds are
    // "below"). Angles 0 and 180 give exact resultants: 29 zeros and 11 × 180 in 40 (R = 18), and
    // 195 zeros and 5 × 180 in 200 (R = 190).
    const auto repeated = [](std::initializer_list<std::pair<int, double>> runs) {
        TarrayD v(1, 0.0);
        for (const auto& [k, value] : runs)
            v.insert(v.end(), static_cast<size_t>(k), value);
        return v;
    };
    struct Boundary {
        TarrayD a, b;
        double R, RN;
        bool corrected;
    };
    for (const Boundary& c :
         {Boundary{repeated({{20, 0.0}}), repeated({{9, 0.0}, {11, 180.0}}), 18, 0.45, true},
          Boundary{repeated({{193, 0.0}, {2, 180.0}}), repeated({{2, 0.0}, {3, 180.0}}), 190, 0.95, false}}) {
        const int n1 = static_cast<int>(c.a.size()) - 1, n2 = static_cast<int>(c.b.size()) - 1;
        const Tcirctwo t = circtwocompute(c.a, n1, c.b, n2, false);
        const double N = n1 + n2;
        ASSERT_EQ(t.R, c.R);
        ASSERT_EQ(t.R / N, c.RN);
        const double F0 = (t.R1 + t.R2 - t.R) * (N - 2) / (N - t.R1 - t.R2);
        EXPECT_NEAR(t.F, c.corrected ? F0 * (1 + 3 / (8 * t.kappa)) : F0, 1e-12 * F0) << c.RN;
    }

    // Axial 10 and 190 are identical orientations.
    EXPECT_NEAR(circtwocompute(angles({10, 190}), 2, angles({50, 60}), 2, true).R1, 2, 1e-12);
    // 400 ranks as 40; -20 keeps -20 and ranks first (unlike 340).
    const TarrayD b = angles({100, 200, 300});
    EXPECT_EQ(circtwocompute(angles({400, 10, 150}), 3, b, 3, false).W,
              circtwocompute(angles({40, 10, 150}), 3, b, 3, false).W);
    EXPECT_NE(circtwocompute(angles({-20, 10, 150}), 3, b, 3, false).W,
              circtwocompute(angles({340, 10, 150}), 3, b, 3, false).W);
}

TEST(CircTwo, SmallSampleKappaCorrectionUpToThirtyAngles) {
    // Concentrated samples (kappa well above 2): the correction applies at N/2 = 15, not at 15.5.
    TarrayD a{0.0}, b{0.0};
    for (int i = 0; i < 16; ++i) {
        a.push_back(5.0 * ((i % 5) - 2));
        b.push_back(3.0 + 5.0 * ((i % 5) - 2));
    }
    const Tcirctwo t30 = circtwocompute(a, 15, b, 15, false);
    const Tcirctwo t31 = circtwocompute(a, 16, b, 15, false);
    const double k30 = circ::rtbis(0.0001, 2000, 0.0001, (t30.R1 + t30.R2) / 30, 15);
    const double k31 = circ::rtbis(0.0001, 2000, 0.0001, (t31.R1 + t31.R2) / 31, 15.5);
    EXPECT_GT(k30, 2);
    EXPECT_NEAR(t30.kappa, k30 * 14 * 14 * 14 / (15.0 * 15 * 15 + 1), 1e-12);
    EXPECT_EQ(t31.kappa, k31);
}

TEST(CircCorr, MatchesRCircular) {
    const TarrayD c = angles({15, 60, 70, 340, 280, 95, 100, 30, 210, 40});
    const Tcirccorr r = circcorrcompute(sampleA, c, 10, false);
    // cor.circular(test = TRUE)
    EXPECT_NEAR(r.r, 0.951034751628697, 1e-12);
    EXPECT_NEAR(r.T, 2.36321450779613, 1e-9);
    EXPECT_NEAR(r.p, 0.0181171796605348, 1e-7);
    EXPECT_NEAR(r.mean2, 44.4511336672679, 1e-9);
    TarrayD neg{0.0};
    for (int i = 1; i <= 10; ++i)
        neg.push_back(-sampleA[i]);
    EXPECT_NEAR(circcorrcompute(sampleA, sampleA, 10, false).r, 1, 1e-12);
    EXPECT_NEAR(circcorrcompute(sampleA, neg, 10, false).r, -1, 1e-12);
}

} // namespace
