#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "numlib/distributions.h"
#include "numlib/messages.h"

namespace {

// Records the messages shown while it lives.
struct MessageLog {
    std::vector<std::string> seen;
    TnlMessageHandler old;
    MessageLog() {
        old = setnlmessagehandler([this](const std::string &s) { seen.push_back(s); });
    }
    ~MessageLog() { setnlmessagehandler(old); }
};

double normaldensity(double z) { return std::exp(-0.5 * z * z) / std::sqrt(2.0 * M_PI); }

} // namespace

TEST(Distributions, WorkedCases) {
    MessageLog log;
    EXPECT_NEAR(gammq(1.0, 2.7), std::exp(-2.7), 1e-7);
    EXPECT_NEAR(gammq(1.0, 5.991 / 2.0), 0.05, 1e-4);
    EXPECT_EQ(betai(2.0, 3.0, 0.0), 0.0);
    EXPECT_EQ(betai(2.0, 3.0, 1.0), 1.0);
    EXPECT_NEAR(betai(5.0, 0.5, 10.0 / (10.0 + 2.228 * 2.228)), 0.05, 1e-4);
    EXPECT_NEAR(erfcc(0.0), 1.0, 1.2e-7);
    EXPECT_NEAR(erfcc(-0.8), 2.0 - erfcc(0.8), 1e-15);
    EXPECT_NEAR(norminv(0.975), 1.96, 1e-3);
    EXPECT_NEAR(norminv(0.5), 0.0, 1e-6);
    double z = 42.0;
    gauinv(z, 0.0);
    EXPECT_EQ(z, -2147483647.0);
    z = 42.0;
    gauinv(z, 1.0);
    EXPECT_EQ(z, 42.0);
    gauinv(z, -0.1);
    EXPECT_EQ(z, 42.0);
    double t = 42.0;
    tinv(1, t, 0.75);
    EXPECT_NEAR(t, 1.0, 1e-12);
    tinv(2, t, 0.5);
    EXPECT_EQ(t, 0.0);
    tinv(10, t, 0.975);
    EXPECT_NEAR(t, 2.228, 1e-3);
    t = 42.0;
    tinv(10, t, 1.0);
    EXPECT_EQ(t, 42.0);
    int err = 0;
    EXPECT_NEAR(getchi2(err, 1.0, 0.05), 3.841, 2e-3);
    EXPECT_NEAR(getchi2(err, 40.0, 0.05), 55.76, 1e-2);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(lngamma9(5.0), std::log(24.0), 1e-13);
    EXPECT_EQ(lngamma9(0.0), -1e29);
    EXPECT_EQ(probks(0.2), 1.0);
    EXPECT_NEAR(probks(1.36), 0.05, 1e-3);
    EXPECT_TRUE(std::isnan(ptukey(3.0, 1.0, 3.0, 1.0)));
    EXPECT_EQ(ptukey(0.0, 1.0, 3.0, 20.0), 0.0);
    int ifault = -1;
    EXPECT_NEAR(prtrng(3.578, 20.0, 3.0, ifault), 0.95, 1e-3);
    EXPECT_EQ(ifault, 0);
    EXPECT_EQ(prtrng(3.578, 20.0, 1.0, ifault), 0.0);
    EXPECT_EQ(ifault, 1);
    EXPECT_EQ(filliben(1, 1), 0.5);
    EXPECT_NEAR(filliben(2, 3), (2.0 - 0.3175) / 3.365, 1e-15);
    EXPECT_NEAR(filliben(1, 4), 1.0 - std::pow(0.5, 0.25), 1e-15);
    EXPECT_NEAR(filliben(4, 4), std::pow(0.5, 0.25), 1e-15);
    double s = 9.0, c = 9.0;
    frenel(s, c, 0.0);
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(c, 0.0);
    double s2, c2;
    frenel(s, c, 2.1);
    frenel(s2, c2, -2.1);
    EXPECT_EQ(s2, -s);
    EXPECT_EQ(c2, -c);
    EXPECT_TRUE(log.seen.empty());
}

TEST(Distributions, MessagesAndInvalidArguments) {
    MessageLog log;
    double gamser = 5.0, gln = 0.0;
    gser(gamser, gln, 2.0, -1.0);
    EXPECT_EQ(gamser, 0.0);
    ASSERT_EQ(log.seen.size(), 1u);
    EXPECT_EQ(log.seen[0], "Internal error: GSER - x less than 0");

    testing::internal::CaptureStdout();
    const double q = gammq(0.0, 3.0);
    const double q2 = gammq(2.0, -1.0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "pause in GAMMQ - invalid arguments\npause in GAMMQ - invalid arguments\n");
    EXPECT_EQ(q, 0.0);  // a = 0: all mass at zero
    EXPECT_EQ(q2, 1.0); // x below the support

    int err = 0;
    getchi2(err, 3.0, 1.5); // no chi-square value has an upper tail of 1.5
    EXPECT_EQ(err, 1);
    EXPECT_EQ(log.seen.back(), "Error in GETCHI2: Iter > ItMax");
    const size_t before = log.seen.size();
    getz(1.7);
    ASSERT_EQ(log.seen.size(), before + 1);
    EXPECT_EQ(log.seen.back(), "Error in GETZ: Iter > ItMax");

    // The iteration limits: 100 steps of the beta fraction, 1000 terms of the gamma series (both
    // continue with what they reached).
    betai(1e5, 1e5, 0.5);
    EXPECT_EQ(log.seen.back(), "Error in betacf");
    gammp(1e7, 1e7);
    EXPECT_EQ(log.seen.back(), "Internal error: GSER - a too large, itmax too small");
    log.seen.resize(before + 1);

    // No continued fraction (and no message) outside (0, 1).
    EXPECT_EQ(betai(2.0, 3.0, 1.5), 1.0);
    EXPECT_EQ(betai(2.0, 3.0, -0.5), 0.0);
    EXPECT_EQ(log.seen.size(), before + 1);

    EXPECT_TRUE(std::isinf(gammln(0.0)));
    EXPECT_EQ(lnbessi1(0.0), -INFINITY);
    EXPECT_NEAR(lnbessi1(-2.0), lnbessi1(2.0), 1e-15);
    EXPECT_NEAR(lnbessi1(-5.0), lnbessi1(5.0), 1e-15);
    EXPECT_EQ(ppnd(0.0), 0.0);
    EXPECT_EQ(ppnd(1.0), 0.0);
    EXPECT_EQ(gauinv(0.0), -2147483647.0);
    EXPECT_EQ(gauinv(1.0), 2147483647.0);
    EXPECT_TRUE(std::isnan(gauinv(1.5)));
    EXPECT_TRUE(std::isnan(tinv(5, 0.0)));
    EXPECT_TRUE(std::isnan(tinv(0, 0.9)));
    double t = 3.0;
    tinv(0, t, 0.9);
    EXPECT_EQ(t, 3.0);
    EXPECT_NEAR(tinv(10, 0.975), 2.228, 1e-3);
}

// Peer: R 4.2 pgamma(x, a, lower.tail = FALSE). The series and the continued fraction stop at a
// relative change of 3e-7; Q = 1 - P carries that error absolutely.
TEST(Distributions, IncompleteGammaAgreesWithR) {
    struct Case {
        double a, x, q;
    };
    const Case cases[] = {
        {0.5, 0.1, 0.65472084601857694},
        {0.5, 1, 0.15729920705028447},
        {0.5, 3, 0.014305878435429647},
        {0.5, 12, 9.6335700864309438e-07},
        {0.5, 60, 6.3260682636772604e-28},
        {1, 0.1, 0.90483741803595952},
        {1, 1, 0.36787944117144233},
        {1, 3, 0.049787068367863944},
        {1, 12, 6.1442123533282098e-06},
        {1, 60, 8.75651076269652e-27},
        {2.5, 0.1, 0.99911386121118739},
        {2.5, 1, 0.84914503608460967},
        {2.5, 3, 0.30621891841327842},
        {2.5, 12, 0.00021711294345272338},
        {2.5, 60, 3.1385797727552966e-24},
        {10, 0.1, 1},
        {10, 1, 0.99999988857452171},
        {10, 3, 0.99889751186988451},
        {10, 12, 0.24239216167051233},
        {10, 60, 2.8515077555520205e-16},
        {50, 0.1, 1},
        {50, 1, 1},
        {50, 3, 1},
        {50, 12, 0.99999999999999978},
        {50, 60, 0.084406681093691843},
    };
    for (const Case &k : cases)
        EXPECT_NEAR(gammq(k.a, k.x), k.q, 1e-6 * k.q + 3e-7) << k.a << " " << k.x;
    for (const Case &k : cases)
        EXPECT_NEAR(gammp(k.a, k.x), 1.0 - k.q, 1e-6 * k.q + 3e-7) << k.a << " " << k.x;
}

// Peer: R 4.2 pbeta(x, a, b). The continued fraction stops at a relative change of 3e-7.
TEST(Distributions, IncompleteBetaAgreesWithR) {
    struct Case {
        double a, b, x, p;
    };
    const Case cases[] = {
        {0.5, 0.5, 0.05, 0.14356629312870622},
        {0.5, 0.5, 0.3, 0.36901011956554525},
        {0.5, 0.5, 0.8, 0.70483276469913358},
        {0.5, 3, 0.05, 0.40549695229472749},
        {0.5, 3, 0.3, 0.8400694725735488},
        {0.5, 3, 0.8, 0.99728631796490619},
        {0.5, 20, 0.05, 0.8454092185665617},
        {0.5, 20, 0.3, 0.99982620216033036},
        {0.5, 20, 0.8, 0.99999999999999856},
        {2, 0.5, 0.05, 0.00095357965708119986},
        {2, 0.5, 0.3, 0.0378409694858131},
        {2, 0.5, 0.8, 0.37390096630005898},
        {2, 3, 0.05, 0.014018750000000003},
        {2, 3, 0.3, 0.34829999999999989},
        {2, 3, 0.8, 0.9728},
        {2, 20, 0.05, 0.28302815518291546},
        {2, 20, 0.3, 0.99441454135916718},
        {2, 20, 0.8, 0.9999999999998217},
        {7.5, 0.5, 0.05, 3.6202550936376557e-11},
        {7.5, 0.5, 0.3, 2.8321983469905505e-05},
        {7.5, 0.5, 0.8, 0.071879597501199918},
        {7.5, 3, 0.05, 6.4447999288022005e-09},
        {7.5, 3, 0.3, 0.002619590279493769},
        {7.5, 3, 0.8, 0.70809553910359535},
        {7.5, 20, 0.05, 9.1049860394903017e-05},
        {7.5, 20, 0.3, 0.64692640698856563},
        {7.5, 20, 0.8, 0.99999999878064338},
    };
    for (const Case &k : cases)
        EXPECT_NEAR(betai(k.a, k.b, k.x), k.p, 1e-6 * k.p + 1e-9) << k.a << " " << k.b << " " << k.x;
}

// Peer: R 4.2 lgamma. gammln's six-term series is good to about 2e-10 (Lanczos' bound) plus the
// rounding of its 10-digit coefficients; the nine-term series to rounding.
TEST(Distributions, LogGammaAgreesWithR) {
    struct Case {
        double x, lg;
    };
    const Case cases[] = {
        {0.1, 2.252712651734206}, {0.5, 0.57236494292470008}, {1.5, -0.12078223763524518}, {3.7, 1.4280723266653881},
        {10, 12.801827480081469}, {47.3, 134.10538214034747}, {170.2, 702.4639526315309},
    };
    for (const Case &k : cases) {
        EXPECT_NEAR(gammln(k.x), k.lg, 2.5e-10 + 1e-14 * std::fabs(k.lg)) << k.x;
        EXPECT_NEAR(lngamma9(k.x), k.lg, 1e-12 * std::max(1.0, std::fabs(k.lg))) << k.x;
    }
}

// Peer: R 4.2 pnorm (lower and upper). AS 66 is good to about 2e-8 absolutely in its central
// range and 1e-10 relatively in the tails; 26.2.17 to 7.5e-8 absolutely; erfcc to 1.2e-7
// relatively (erfc(x / sqrt 2) = 2 pnorm(x, upper)).
TEST(Distributions, NormalDistributionAgreesWithR) {
    struct Case {
        double x, lower, upper;
    };
    const Case cases[] = {
        {-9, 1.1285884059538408e-19, 1},
        {-5, 2.8665157187919391e-07, 0.99999971334842808},
        {-2.5, 0.0062096653257761349, 0.99379033467422384},
        {-1.28, 0.10027256795444206, 0.89972743204555794},
        {-0.3, 0.38208857781104733, 0.61791142218895267},
        {0, 0.5, 0.5},
        {0.7, 0.75803634777692697, 0.24196365222307298},
        {1.3, 0.9031995154143897, 0.096800484585610344},
        {3.9, 0.99995190365598241, 4.8096344017602736e-05},
        {8, 0.99999999999999933, 6.2209605742717849e-16},
    };
    for (const Case &k : cases) {
        EXPECT_NEAR(alnorm(k.x, false), k.lower, 2e-8 + 1e-10 * k.lower) << k.x;
        EXPECT_NEAR(alnorm(k.x, true), k.upper, 2e-8 + 1e-10 * k.upper) << k.x;
        if (std::fabs(k.x) > 1.28) {
            const double tail = std::min(k.lower, k.upper);
            EXPECT_NEAR(alnorm(-std::fabs(k.x), false), tail, 1e-10 * tail) << k.x;
        }
        EXPECT_NEAR(normcdf(k.x), k.lower, 7.5e-8) << k.x;
        const double e = 2.0 * k.upper;
        EXPECT_NEAR(erfcc(k.x / std::sqrt(2.0)), e, 1.2e-7 * e) << k.x;
    }
    EXPECT_EQ(alnorm(19.0, true), 0.0); // beyond AS 66's utzero the tail is taken as 0
}

// Peer: R 4.2 qnorm. AS 70 is good to 1.5e-8 and AS 111 to about 1e-7 (1e-6 at p = 1e-4).
// norminv corrects 26.2.23 once; what is left is second order in 26.2.23's 4.5e-4 plus normcdf's
// 7.5e-8 divided by the density. getz stops when the two-sided probability is within 1e-5.
TEST(Distributions, NormalQuantilesAgreeWithR) {
    struct Case {
        double p, z;
    };
    const Case cases[] = {
        {0.0001, -3.71901648545568}, {0.01, -2.3263478740408408},  {0.025, -1.9599639845400538},
        {0.2, -0.84162123357291418}, {0.45, -0.12566134685507399}, {0.5, 0},
        {0.6, 0.25334710313579978},  {0.9, 1.2815515655446008},    {0.975, 1.9599639845400536},
        {0.999, 3.0902323061678132},
    };
    for (const Case &k : cases) {
        double z = 0.0;
        gauinv(z, k.p);
        EXPECT_NEAR(z, k.z, 2e-8) << k.p;
        EXPECT_NEAR(gauinv(k.p), k.z, 2e-8) << k.p;
        EXPECT_NEAR(ppnd(k.p), k.z, 1e-6) << k.p;
        const double phi = normaldensity(k.z);
        EXPECT_NEAR(norminv(k.p), k.z, 1e-6 + 7.5e-8 / phi) << k.p;
        EXPECT_NEAR(getz(k.p), k.z, 1e-5 / (2.0 * phi)) << k.p;
    }
}

// Peer: R 4.2 qt. df 1 and 2 are closed forms, df 3 to 6 are refined by Newton steps against the
// exact distribution function; from df 7 the Cornish-Fisher series stops after the 1/df^4 term, so
// the error is about the next term g5(z)/df^5 (Abramowitz and Stegun 26.7.5).
TEST(Distributions, StudentQuantileAgreesWithR) {
    struct Case {
        int df;
        double p, t;
    };
    const Case cases[] = {
        {1, 0.6, 0.32491969623290634},    {1, 0.9, 3.0776835371752544},    {1, 0.975, 12.706204736174694},
        {1, 0.995, 63.656741162871526},   {2, 0.6, 0.28867513459481314},   {2, 0.9, 1.8856180831641269},
        {2, 0.975, 4.3026527297494619},   {2, 0.995, 9.9248432009182892},  {3, 0.6, 0.27667066233268983},
        {3, 0.9, 1.6377443536962091},     {3, 0.975, 3.1824463052837078},  {3, 0.995, 5.8409093097333544},
        {4, 0.6, 0.27072229470759746},    {4, 0.9, 1.5332062740589429},    {4, 0.975, 2.7764451051977934},
        {4, 0.995, 4.6040948713499921},   {5, 0.6, 0.26718086570414518},   {5, 0.9, 1.4758840488244804},
        {5, 0.975, 2.5705818356363137},   {5, 0.995, 4.0321429835552287},  {6, 0.6, 0.26483453293357351},
        {6, 0.9, 1.4397557472651485},     {6, 0.975, 2.4469118511449688},  {6, 0.995, 3.7074280213247786},
        {7, 0.6, 0.26316686135202277},    {7, 0.9, 1.4149239276505086},    {7, 0.975, 2.3646242515927844},
        {7, 0.995, 3.4994832973504932},   {10, 0.6, 0.26018482949208016},  {10, 0.9, 1.3721836411103356},
        {10, 0.975, 2.2281388519862739},  {10, 0.995, 3.16927267261695},   {30, 0.6, 0.25560536495191277},
        {30, 0.9, 1.3104150253913955},    {30, 0.975, 2.0422724563012378}, {30, 0.995, 2.7499956535672254},
        {100, 0.6, 0.25402218245822766},  {100, 0.9, 1.2900747613465124},  {100, 0.975, 1.9839715185235516},
        {100, 0.995, 2.6258905214380182},
    };
    for (const Case &k : cases) {
        double t = 0.0;
        tinv(k.df, t, k.p);
        double tol = 1e-9 * std::fabs(k.t);
        if (k.df >= 7) {
            double z = 0.0;
            gauinv(z, k.p);
            const double g5 = (27 * std::pow(z, 11) + 339 * std::pow(z, 9) + 930 * std::pow(z, 7) -
                               1782 * std::pow(z, 5) - 765 * std::pow(z, 3) + 17955 * z) /
                              368640.0;
            tol = 2.0 * std::fabs(g5) / std::pow(k.df, 5) + 1e-7;
        }
        EXPECT_NEAR(t, k.t, tol) << k.df << " " << k.p;
    }
}

// Peer: R 4.2 qchisq (upper tail) and dchisq. Up to 30 df the bisection stops when the tail is
// within 0.001 min(p, 1 - p), so the quantile is within that divided by the density. Above 30 df
// Wilson-Hilferty is good to about 1e-3 relatively.
TEST(Distributions, ChiSquareQuantileAgreesWithR) {
    struct Case {
        double df, p, x, density;
    };
    const Case cases[] = {
        {1, 0.9, 0.015790774093431218, 3.1497742813794676},    {1, 0.05, 3.8414588206941258, 0.029819461105429806},
        {1, 0.01, 6.6348966010212127, 0.0056136262628098937},  {2, 0.9, 0.21072103131565256, 0.45000000000000001},
        {2, 0.05, 5.991464547107979, 0.025000000000000036},    {2, 0.01, 9.2103403719761818, 0.0050000000000000018},
        {5, 0.9, 1.6103079869623229, 0.12147259102442388},     {5, 0.05, 11.070497693516351, 0.019324643893552602},
        {5, 0.01, 15.086272469388993, 0.0041278061031131633},  {13, 0.9, 7.0415045800954603, 0.052143759975797691},
        {13, 0.05, 22.362032494826934, 0.014143077528106614},  {13, 0.01, 27.688249610457035, 0.003193624274177072},
        {30, 0.9, 20.599234614585342, 0.029173593478215382},   {30, 0.05, 43.772971825742182, 0.010371608376942268},
        {30, 0.01, 50.892181311517085, 0.0024330995349312328},
    };
    for (const Case &k : cases) {
        int err = 0;
        EXPECT_NEAR(getchi2(err, k.df, k.p), k.x, (0.001 * std::min(k.p, 1.0 - k.p) + 1e-6) / k.density)
            << k.df << " " << k.p;
        EXPECT_EQ(err, 0);
    }
    const double wh[][3] = {
        {40, 0.9, 29.050522930545515},  {40, 0.05, 55.75847927888703},   {40, 0.01, 63.690739751564443},
        {100, 0.9, 82.358135812357148}, {100, 0.05, 124.34211340400407}, {100, 0.01, 135.80672317102679},
    };
    for (const auto &k : wh) {
        int err = 0;
        EXPECT_NEAR(getchi2(err, k[0], k[1]), k[2], 1e-3 * k[2]) << k[0] << " " << k[1];
    }
}

// Peer: R 4.2 log(besselI(x, nu, TRUE)) + x. The polynomials of Abramowitz and Stegun 9.8.1 to
// 9.8.4 are good to 1.6e-7 relatively below 3.75 and 2.2e-7 on a bracket of about 0.4 above.
TEST(Distributions, BesselLogarithmsAgreeWithR) {
    struct Case {
        double x, lni0, lni1;
    };
    const Case cases[] = {
        {0.01, 2.499984375182486e-05, -5.2983048665740782}, {0.5, 0.061549719185481189, -1.3552054470253345},
        {2, 0.82399354148295623, 0.46413447354615989},      {3.7, 2.1677519991433281, 2.006298883763205},
        {3.8, 2.2530679073489255, 2.096842338225188},       {10, 7.9429720831186961, 7.8902038341042129},
        {50, 47.127575501871803, 47.117473616587127},       {700, 695.8056999984434, 695.80498520185563},
    };
    for (const Case &k : cases) {
        EXPECT_NEAR(lnbessi0(k.x), k.lni0, 6e-7) << k.x;
        EXPECT_NEAR(lnbessi0(-k.x), k.lni0, 6e-7) << k.x;
        EXPECT_NEAR(lnbessi1(k.x), k.lni1, 6e-7) << k.x;
    }
}

// Peer: R 4.2 ptukey(q, nmeans, df). Copenhaver-Holland is limited here by erfcc (1.2e-7
// relatively). AS 190 works on a coarse grid (step 0.45) and drops nodes below 3e-5 and rows below
// 1e-4, which costs it up to a few 1e-4; above 120 df it uses the infinite-df form by design.
TEST(Distributions, StudentizedRangeAgreesWithR) {
    struct Case {
        double q, nmeans, df, p;
    };
    const Case cases[] = {
        {0.5, 2, 3, 0.25293992189522729},   {0.5, 2, 20, 0.27262680204366424},    {0.5, 2, 120, 0.27570600896676506},
        {0.5, 3, 3, 0.065134113147758327},  {0.5, 3, 20, 0.066355943798470582},   {0.5, 3, 120, 0.066540896491278867},
        {0.5, 6, 3, 0.001589640691992824},  {0.5, 6, 20, 0.00084641946573574853}, {0.5, 6, 120, 0.00074241260812172693},
        {2, 2, 3, 0.74778450364435711},     {2, 2, 20, 0.8273216960127967},       {2, 2, 120, 0.84011149379728345},
        {2, 3, 3, 0.56137046503376398},     {2, 3, 20, 0.64723224820948955},      {2, 3, 120, 0.66317620263479526},
        {2, 6, 3, 0.27276076037529229},     {2, 6, 20, 0.28151920522170254},      {2, 6, 120, 0.28161561691815512},
        {3.578, 2, 3, 0.91457798150301017}, {3.578, 2, 20, 0.98008773690353901},  {3.578, 2, 120, 0.98729938228461644},
        {3.578, 3, 3, 0.83600400095138694}, {3.578, 3, 20, 0.9500046890027527},   {3.578, 3, 120, 0.96626853621996811},
        {3.578, 6, 3, 0.66738893402380939}, {3.578, 6, 20, 0.83777079903190743},  {3.578, 6, 120, 0.87632361353081656},
        {5, 2, 3, 0.96151355514660852},     {5, 2, 20, 0.99792308550821862},      {5, 2, 120, 0.99942086535211083},
        {5, 3, 3, 0.92372960066794907},     {5, 3, 20, 0.99436891039977371},      {5, 3, 120, 0.99833279080385462},
        {5, 6, 3, 0.8345006836701534},      {5, 6, 20, 0.97806565053423622},      {5, 6, 120, 0.99252576812560056},
    };
    for (const Case &k : cases) {
        EXPECT_NEAR(ptukey(k.q, 1.0, k.nmeans, k.df), k.p, 2e-7) << k.q << " " << k.nmeans << " " << k.df;
        int ifault = -1;
        EXPECT_NEAR(prtrng(k.q, k.df, k.nmeans, ifault), k.p, 5e-4) << k.q << " " << k.nmeans << " " << k.df;
        EXPECT_EQ(ifault, 0);
    }
    // R 4.2 ptukey(3.578, 6, 1e6): the infinite-df value that AS 190 uses above 120 df.
    int ifault = -1;
    EXPECT_NEAR(prtrng(3.578, 1000.0, 6.0, ifault), 0.8846060103, 5e-4);
}

// Peer: SciPy 1.10 scipy.special.kolmogorov and scipy.special.fresnel. The series of probks stops
// at a term below 1e-3 of the previous one (alternating, so the error is below that term); the
// Fresnel series and fraction stop at a relative change of 6e-8.
TEST(Distributions, KolmogorovAndFresnelAgreeWithScipy) {
    const double ks[][2] = {{0.25, 0.99999997317618994},  {0.5, 0.96394524366487511},   {0.8, 0.54414241157419807},
                            {1.0, 0.26999967167735456},   {1.36, 0.049485876755377876}, {1.8, 0.0030676213475797059},
                            {2.5, 7.4533063441573419e-06}};
    for (const auto &k : ks)
        EXPECT_NEAR(probks(k[0]), k[1], 1e-9) << k[0];
    const double fr[][3] = {
        {0.001, 5.2359877559820663e-10, 0.00099999999999975326}, {0.3, 0.014116998006576587, 0.29940097605204719},
        {1.0, 0.43825914739035471, 0.77989340037682298},         {1.5, 0.69750496008209295, 0.44526117603982157},
        {1.6, 0.63888768350938063, 0.36546168344048763},         {2.5, 0.61918175581959289, 0.45741300964177706},
        {7.3, 0.51894732785814446, 0.53926801565846239}};
    for (const auto &k : fr) {
        double s = 0.0, c = 0.0;
        frenel(s, c, k[0]);
        EXPECT_NEAR(s, k[1], 1e-7) << k[0];
        EXPECT_NEAR(c, k[2], 1e-7) << k[0];
    }
}
