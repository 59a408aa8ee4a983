// The modern analog technique and WA-PLS compute modules: blocks, proportions, the eight measures,
// the threshold, the analog reconstruction, the semivariogram and WA-PLS, against an independent
// NumPy transcription of the formulas (Overpeck et al. 1985; ter Braak & Juggins 1993), R's vegan
// and hand-worked cases.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analyses/multivariate_tests/mat.h"
#include "analyses/multivariate_tests/matsemivar.h"
#include "analyses/multivariate_tests/wapls.h"
#include "numlib/messages.h"
#include "numlib/stats.h"
#include "tests/analyses/multivariate_tests/calibdata.h"

namespace {

void expectnear(double expected, double actual, const std::string& what) {
    EXPECT_NEAR(actual, expected, 1e-11 * std::max(1.0, std::abs(expected))) << what;
}

// The proportions of the data set.
struct Calibprops {
    TarrayDD modern, pal;
    TarrayD env;
    int nmod = 14, npal = 4, ntax = 6;
    Calibprops() { EXPECT_EQ(matproportions(calibblock(), nmod, npal, ntax, modern, pal, env), 0); }
    TarrayDD moddist(int measure) const {
        TarrayDD d = makematrix(nmod, nmod);
        matdissimilarity(measure, d, modern, modern, nmod, nmod, ntax, modern, nmod);
        return d;
    }
    TarrayDD crossdist(int measure) const {
        TarrayDD d = makematrix(npal, nmod);
        matdissimilarity(measure, d, pal, modern, npal, nmod, ntax, modern, nmod);
        return d;
    }
};

TarrayDD rows(const std::vector<std::vector<double>>& r) {
    TarrayDD a(1, TarrayD(r[0].size() + 1, 0.0));
    for (const auto& x : r) {
        TarrayD row{0.0};
        row.insert(row.end(), x.begin(), x.end());
        a.push_back(row);
    }
    return a;
}

} // namespace

TEST(MatBlocks, MessagesInOrderOfChecking) {
    const double M = MISSING;
    const struct {
        std::vector<double> env;
        std::string message;
        int nmod, npal;
    } cases[] = {
        {{M, 1, 2}, "No modern samples specified", 0, 1},
        {{1, 2, 3}, "No downcore samples specified", 3, 0},
        {{1, M, 2, M}, "Modern and downcore samples must be in contiguous rows", 1, 1},
        {{1, 2, M, M}, "", 2, 2},
    };
    for (const auto& c : cases) {
        TarrayDD a(1, TarrayD(3, 0.0));
        for (double e : c.env)
            a.push_back({0.0, e, 1.0});
        int nmod = -1, npal = -1;
        EXPECT_EQ(calibblocks(a, static_cast<int>(c.env.size()), nmod, npal), c.message);
        EXPECT_EQ(nmod, c.nmod);
        EXPECT_EQ(npal, c.npal);
    }
}

TEST(MatProportions, ZeroRowsAndMissingCells) {
    TarrayDD modern, pal;
    TarrayD env;
    // A downcore row of zeros is refused like a modern one (its block row is returned).
    EXPECT_EQ(matproportions(rows({{5, 1, 3}, {6, 2, 2}, {MISSING, 0, 0}}), 2, 1, 2, modern, pal, env), 3);
    EXPECT_EQ(matproportions(rows({{5, 0, 0}, {MISSING, 2, 2}}), 1, 1, 2, modern, pal, env), 1);
    // Missing taxon cells stay missing; the present ones make the sum.
    ASSERT_EQ(matproportions(rows({{5, 1, MISSING, 3}, {MISSING, 2, 2, 4}}), 1, 1, 3, modern, pal, env), 0);
    EXPECT_EQ(modern[1], (TarrayD{0, 0.25, MISSING, 0.75}));
    EXPECT_EQ(pal[1], (TarrayD{0, 0.25, 0.25, 0.5}));
    EXPECT_EQ(env, (TarrayD{0, 5}));
}

TEST(MatMeasures, MatchReferenceAndPeers) {
    // NumPy transcription; R vegan 2.6-4 gives the same squared chord (vegdist(sqrt(p),
    // "euclidean")^2: 0.24555450636691895, 0.037544798193821553), Manhattan (dist(p, "manhattan"):
    // 0.67815614617940212, 0.090185676392572939) and Bray-Curtis (vegdist(p, "bray"):
    // 0.33907807308970112, 0.045092838196286469). R's Canberra gives 3.0877613188938025 for (2, 1)
    // but drops the 0/0 term of (14, 13) (2.5524883547419996), which this measure keeps in K.
    const struct {
        int measure;
        double threshold, d21, d1413, c11, c414;
    } cases[] = {
        {matManhattan, 0.2677002583979329, 0.678156146179402, 0.09018567639257295, 1.8194408152599946,
         0.3160535117056856},
        {matSqrdEuclid, 0.020606934679406292, 0.14794530068652664, 0.0019375004397413607, 0.6831108835772725,
         0.03688856947908859},
        {matSqrdCosine, 0.030814751786554007, 0.40880397802544294, 0.003258304006296953, 1.8645061895654502,
         0.030326793933521622},
        {matCanberra, 2.127058726900466, 3.0877613188938025, 2.1270736289516665, 5.236505095071144, 2.3777248957048003},
        {matSqrdStdEuclid, 0.10122313889678429, 0.8917916564262405, 0.010173417025799698, 4.024545536812547,
         0.14899224171980985},
        {matSqrdChord, 0.060715559014167884, 0.24555450636691897, 0.03754479819382155, 1.3744741468307333,
         0.07982434244022375},
        {matSqrdChi2, 0.08192921649730983, 0.3535230239452367, 0.03861597984391839, 1.6962229636974426,
         0.10135730653974968},
        {matBrayCurtis, 0.13385012919896644, 0.3390780730897011, 0.04509283819628647, 0.9097204076299973,
         0.1580267558528428},
    };
    const Calibprops p;
    for (const auto& c : cases) {
        const std::string name = "measure " + std::to_string(c.measure);
        const TarrayDD d = p.moddist(c.measure), x = p.crossdist(c.measure);
        expectnear(c.d21, d[2][1], name);
        expectnear(c.d21, d[1][2], name);
        expectnear(c.d1413, d[14][13], name);
        expectnear(c.c11, x[1][1], name);
        expectnear(c.c414, x[4][14], name);
        EXPECT_EQ(d[7][7], 0.0) << name;
        TarrayD sorted;
        int ndist = 0;
        double threshold = 0;
        compute_threshold(d, p.nmod, sorted, ndist, threshold);
        EXPECT_EQ(ndist, 91);
        expectnear(c.threshold, threshold, name);
    }
}

TEST(MatMeasures, MissingCellsZeroSumsAndBounds) {
    const double M = MISSING;
    // Hand-worked: the sums run over the K taxa present in both and are rescaled by T/K.
    const TarrayDD a = rows({{0.5, M, 0.5}, {M, M, 1}, {0, 0.5, 0.5}, {1.5, -1, 0.5}});
    const TarrayDD b = rows({{0.25, 0.25, 0.5}, {M, 1, M}, {0, 0.5, 0.5}, {-1, 1.5, 0.5}});
    const struct {
        int measure;
        double aa, ab33, ab44;
    } cases[] = {
        {matManhattan, 3 * 0.25 / 2, 0, 5},
        {matSqrdEuclid, 3 * 0.0625 / 2, 0, 12.5},
        {matCanberra, 3 * (0.25 / 0.75) / 2, 0, 10}, // 0/0 terms add nothing but count in K
        {matSqrdChi2, 3 * (0.0625 / 0.75) / 2, 0, 25},
        {matBrayCurtis, 0.25 / 1.75, 0, 1}, // 5 / 2 is set to 1
    };
    for (const auto& c : cases) {
        TarrayDD d = makematrix(4, 4);
        matdissimilarity(c.measure, d, a, b, 4, 4, 3, b, 4);
        const std::string name = "measure " + std::to_string(c.measure);
        EXPECT_DOUBLE_EQ(d[1][1], c.aa) << name;
        EXPECT_DOUBLE_EQ(d[3][3], c.ab33) << name;
        EXPECT_DOUBLE_EQ(d[4][4], c.ab44) << name;
        // No common taxon: no dissimilarity.
        EXPECT_EQ(d[2][2], MISSING) << name;
    }
    // Squared cosine with a zero norm over the common taxa is 0.
    TarrayDD d = makematrix(1, 1);
    mat_sqrdcosine(d, rows({{0, 0, 1}}), rows({{1, 1, M}}), 1, 1, 3);
    EXPECT_EQ(d[1][1], 0.0);
}

TEST(MatThreshold, SmallSetsAndMissingPairs) {
    const double M = MISSING;
    TarrayD sorted;
    int ndist = 0;
    double threshold = -1;
    // Four samples: six pairs, position 0, threshold 0.
    TarrayDD d = rows({{0, 1, 2, 3}, {1, 0, 4, 5}, {2, 4, 0, 6}, {3, 5, 6, 0}});
    compute_threshold(d, 4, sorted, ndist, threshold);
    EXPECT_EQ(ndist, 6);
    EXPECT_EQ(threshold, 0.0);
    // Five samples: ten pairs, the smallest; a pair without dissimilarity is left out.
    d = rows({{0, 7, 2, 3, 9}, {7, 0, 4, 5, 8}, {2, 4, 0, 6, 1}, {3, 5, 6, 0, 10}, {9, 8, 1, 10, 0}});
    compute_threshold(d, 5, sorted, ndist, threshold);
    EXPECT_EQ(threshold, 1.0);
    d[5][3] = M;
    compute_threshold(d, 5, sorted, ndist, threshold);
    EXPECT_EQ(ndist, 9);
    EXPECT_EQ(threshold, 0.0);
    EXPECT_EQ(sorted, (TarrayD{0, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST(MatRecon, MatchesReference) {
    // NumPy transcription on the squared chord dissimilarities of the data set.
    const double chordthreshold = 0.060715559014167884;
    const struct {
        int weighting;
        double threshold;
        int nretain;
        bool jump;
        double jumplevel, rmsep, r, mod1, mod4;
        std::vector<double> pal;
    } cases[] = {
        {matEqual,
         chordthreshold,
         5,
         false,
         0,
         1.2190452938965919,
         0.9897775576677521,
         4.2,
         24.25,
         {17.6, 3.866666666666667, 24.6, 24.8}},
        {matEqual, 0.05, 3, false, 0, 1.308882960074965, 0.9876305400337623, 4.2, 24.1, {17.6, 4.2, 24.6, 24.8}},
        {matEqual,
         1.0,
         5,
         true,
         50,
         1.363163337870515,
         0.9862544379759862,
         4.2,
         24.25,
         {16.8, 3.866666666666667, 24.6, 24.625000000000004}},
        {matInverseDissimilarity,
         chordthreshold,
         5,
         false,
         0,
         1.2460358348308866,
         0.9893629080198968,
         4.2,
         24.15561413288424,
         {17.6, 4.014480081676325, 24.671817542886107, 24.8}},
        {matInverseDissimilarity,
         1.0,
         5,
         true,
         50,
         1.064945204740839,
         0.9918249878791211,
         4.2,
         24.15561413288424,
         {17.333173358143636, 4.014480081676325, 24.671817542886107, 24.587472766951908}},
        {matInverseRank,
         chordthreshold,
         5,
         false,
         0,
         1.2401344013183946,
         0.9894140230311009,
         4.2,
         24.2,
         {17.6, 4.0181818181818185, 24.666666666666668, 24.8}},
        {matInverseRank,
         1.0,
         5,
         true,
         50,
         1.096770434518643,
         0.9911580934885428,
         4.2,
         24.2,
         {17.066666666666666, 4.0181818181818185, 24.666666666666668, 24.616000000000003}},
    };
    const Calibprops p;
    const TarrayDD d = p.moddist(matSqrdChord), x = p.crossdist(matSqrdChord);
    for (const auto& c : cases) {
        const Tmatsettings s{c.weighting, c.threshold, c.nretain, c.jump, c.jumplevel};
        TarrayD mod(15, 0.0), pal(5, 0.0);
        recon(d, p.env, mod, 14, 14, true, s);
        recon(x, p.env, pal, 14, 4, false, s);
        const std::string name =
            "weighting " + std::to_string(c.weighting) + " threshold " + std::to_string(c.threshold);
        expectnear(c.rmsep, calibrms(p.env, mod, 14), name);
        expectnear(c.r, veccov(p.env, mod, 14) / (vecstd(p.env) * vecstd(mod)), name);
        expectnear(c.mod1, mod[1], name);
        expectnear(c.mod4, mod[4], name);
        for (int j = 1; j <= 4; ++j)
            expectnear(c.pal[static_cast<size_t>(j - 1)], pal[static_cast<size_t>(j)], name);
    }
}

TEST(MatRecon, EdgeCases) {
    const double M = MISSING;
    const TarrayD env{0, 10, 20, 30, 40};
    // Sample 1 and 2 identical; 3 and 4 farther away.
    const TarrayDD d = rows({{0, 0, 0.2, 0.4}, {0, 0, 0.2, 0.4}, {0.2, 0.2, 0, 0.3}, {0.4, 0.4, 0.3, 0}});
    const struct {
        const char* what;
        Tmatsettings s;
        double est1, est3;
    } cases[] = {
        // Threshold below every candidate: the nearest analog's value.
        {"threshold below all", {matEqual, 0.1, 5, false, 0}, 20, 10},
        // With duplicates the nearest remaining is at 0: its value, without dividing by 0.
        {"inverse dissimilarity",
         {matInverseDissimilarity, 1, 5, false, 0},
         20,
         (10 / 0.2 + 20 / 0.2 + 40 / 0.3) / (1 / 0.2 + 1 / 0.2 + 1 / 0.3)},
        {"inverse rank", {matInverseRank, 1, 5, false, 0}, 20, (10 + 20 / 2.0 + 40 / 3.0) / (1 + 1 / 2.0 + 1 / 3.0)},
        // Equal weights average the analogs at 0 like the others (sample 3: all three at most 0.3).
        {"equal", {matEqual, 1, 5, false, 0}, (20 + 30 + 40) / 3.0, (10 + 20 + 40) / 3.0},
        // Jump level 0 stops at the second analog.
        {"jump 0", {matEqual, 1, 5, true, 0}, 25, 15},
        // More analogs asked for than there are candidates: all three are used.
        {"clamped", {matEqual, 1, 99, false, 0}, 30, 70 / 3.0},
    };
    for (const auto& c : cases) {
        TarrayD r(5, 0.0);
        recon(d, env, r, 4, 4, true, c.s);
        EXPECT_DOUBLE_EQ(r[1], c.est1) << c.what;
        EXPECT_DOUBLE_EQ(r[3], c.est3) << c.what;
    }
    // Pairs without a dissimilarity are never analogs; a target without any candidate is missing.
    const TarrayDD x = rows({{M, 0.1, M, 0.5}, {M, M, M, M}});
    TarrayD r(3, 0.0);
    recon(x, env, r, 4, 2, false, {matEqual, 1, 5, false, 0});
    EXPECT_DOUBLE_EQ(r[1], 30);
    EXPECT_EQ(r[2], M);
}

TEST(MatSemivariogram, ClassesAndModels) {
    // Pairs of the data set, squared chord, against the NumPy transcription.
    const Calibprops p;
    const TarrayDD d = p.moddist(matSqrdChord);
    TarrayD dvec, svec, bindvec, binsvec;
    int pairsN = 0;
    double maxx = 0;
    matpairs(d, p.env, 14, dvec, svec, pairsN);
    ASSERT_EQ(pairsN, 91);
    EXPECT_DOUBLE_EQ(svec[1], 0.5 * (6.7 - 3.2) * (6.7 - 3.2));
    calcbins(dvec, svec, pairsN, 10, bindvec, binsvec, maxx);
    expectnear(1.8377711437557018, maxx, "maxx");
    const double bd[] = {0.07115342356877445, 0.2669853052607403, 0.4676476580596829, 0.5961107366995362,
                         0.7744122479733947,  0.958618002210241,  1.2049948680740485, 1.395815899551849,
                         1.64133563289982,    1.7263679096884497};
    const double bs[] = {1.6333333333333329,
                         9.959,
                         21.382666666666662,
                         31.26250000000001,
                         36.355,
                         64.42375000000001,
                         103.36136363636363,
                         114.03423076923079,
                         233.28000000000003,
                         204.6561538461539};
    for (int i = 1; i <= 10; ++i) {
        expectnear(bd[i - 1], bindvec[static_cast<size_t>(i)], "bindvec");
        expectnear(bs[i - 1], binsvec[static_cast<size_t>(i)], "binsvec");
    }
    // The search (NumPy lstsq over the same grid): Gaussian, its range, nugget and scale.
    const Tsemifit best = semioptimize(bindvec, binsvec, 10, maxx);
    EXPECT_EQ(best.model, semiGaussian);
    expectnear(2.756656715633553, best.range, "range");
    EXPECT_NEAR(best.nugget, -3.8685653247311667, 1e-8);
    EXPECT_NEAR(best.scale, 662.4061064133626, 1e-8);
    EXPECT_NEAR(best.sserror, 2978.6238542320666, 1e-7);
    EXPECT_NEAR(semisserror(best.model, bindvec, binsvec, 10, best.nugget, best.scale, best.range), best.sserror, 1e-7);

    // The largest pair falls in no class; with all dissimilarities equal every class is empty.
    const TarrayD three{0, 1, 1.5, 4}, s3{0, 1, 2, 3};
    calcbins(three, s3, 3, 2, bindvec, binsvec, maxx);
    EXPECT_EQ(bindvec, (TarrayD{0, 1.25, 0}));
    EXPECT_EQ(binsvec, (TarrayD{0, 1.5, 0}));
    calcbins(TarrayD{0, 3, 3, 3}, s3, 3, 4, bindvec, binsvec, maxx);
    EXPECT_EQ(bindvec, (TarrayD{0, 0, 0, 0, 0}));
    EXPECT_EQ(maxx, 3);

    // The models at h = range/2 and beyond the range (nugget 1, scale 2, range 4).
    const struct {
        int model;
        double half, beyond;
    } models[] = {{semiSpherical, 1 + 2 * (0.75 - 0.0625), 3},
                  {semiExponential, 1 + 2 * (1 - std::exp(-0.5)), 1 + 2 * (1 - std::exp(-2.0))},
                  {semiGaussian, 1 + 2 * (1 - std::exp(-0.25)), 1 + 2 * (1 - std::exp(-4.0))},
                  {semiCubic, 1 + 2 * (7 * 0.25 - 8.75 * 0.125 + 3.5 / 32 - 0.75 / 128), 3}};
    for (const auto& m : models) {
        EXPECT_DOUBLE_EQ(semimodel(m.model, 2, 1, 2, 4), m.half) << m.model;
        EXPECT_DOUBLE_EQ(semimodel(m.model, 8, 1, 2, 4), m.beyond) << m.model;
        EXPECT_DOUBLE_EQ(semimodel(m.model, 4, 1, 2, 4), 3.0 - (m.model == semiExponential ? 2 * std::exp(-1.0)
                                                                : m.model == semiGaussian  ? 2 * std::exp(-1.0)
                                                                                           : 0.0))
            << m.model;
    }
}

TEST(Wapls, MatchesReference) {
    // NumPy transcription of the algorithm on the counts as they stand.
    const struct {
        int p;
        double rmse, rmsep, xhat1, cv1, cv14;
        std::vector<double> xpal;
    } cases[] = {
        {1,
         0.6710429896274055,
         0.7541116827341943,
         4.090877071273631,
         4.415368215176786,
         24.686786671801393,
         {18.756139982742386, 4.624551321983043, 23.798434611224195, 26.106263839552796}},
        {2,
         0.5512465491934299,
         1.175729120982914,
         3.4231246121497545,
         4.384189576713604,
         23.18882402347475,
         {18.221613278933376, 4.872943031683371, 22.47916154016012, 24.492213776663455}},
        {3,
         0.48219252349800273,
         1.3703220075526967,
         3.3376540966986923,
         4.499119020552049,
         23.0856812641614,
         {17.5784959323951, 5.045089326855751, 22.410886441147863, 24.53838331785183}},
    };
    const TarrayDD Y = rows(calibmodern), pal = rows(calibdowncore);
    const TarrayD x = [] {
        TarrayD v{0};
        v.insert(v.end(), calibenv.begin(), calibenv.end());
        return v;
    }();
    for (const auto& c : cases) {
        const Twaplsresult r = wapls(Y, x, 14, pal, 4, 6, c.p);
        const std::string name = std::to_string(c.p) + " components";
        ASSERT_TRUE(r.fullok) << name;
        expectnear(c.rmse, r.rmse, name);
        expectnear(c.rmsep, r.rmsep, name);
        expectnear(c.xhat1, r.xhat[1], name);
        expectnear(c.cv1, r.crossval[1], name);
        expectnear(c.cv14, r.crossval[14], name);
        for (int j = 1; j <= 4; ++j)
            expectnear(c.xpal[static_cast<size_t>(j - 1)], r.xpal[static_cast<size_t>(j)], name);
    }
    // One component: h_k = beta0 + beta1 u_k, the weighted-average optima after the regression
    // (reference: beta1 1.3357482187434413, u_1 -7.691332601907334, m 12.693771626297577).
    Twaplsmodel m;
    ASSERT_TRUE(computepls(Y, x, 14, 6, 1, 0, m, nullptr));
    expectnear(1.3357482187434413, m.beta[2], "beta1");
    expectnear(-7.691332601907334, m.allu[1][1], "u1");
    expectnear(12.693771626297577, m.temp_bias, "m");
    for (int k = 1; k <= 6; ++k)
        EXPECT_DOUBLE_EQ(m.h[static_cast<size_t>(k)], m.beta[1] + m.beta[2] * m.allu[1][static_cast<size_t>(k)]);
}

TEST(Wapls, ZeroTotalsAndFailedFits) {
    // Taxon 3 occurs only in sample 3: its leave-one-out fit leaves the taxon out, and predicts
    // sample 3 from the other taxa; a downcore row of zeros gets no reconstruction.
    const TarrayDD Y = rows({{4, 1, 0}, {2, 3, 0}, {1, 4, 5}, {0, 5, 0}});
    const TarrayD x{0, 1, 2, 3, 4};
    const TarrayDD pal = rows({{0, 0, 0}, {0, 0, 2}});
    const Twaplsresult r = wapls(Y, x, 4, pal, 2, 3, 1);
    Twaplsmodel m;
    ASSERT_TRUE(computepls(Y, x, 4, 3, 1, 3, m, nullptr));
    EXPECT_EQ(m.used, (std::vector<char>{0, 1, 1, 0}));
    EXPECT_DOUBLE_EQ(r.crossval[3], (1 * m.h[1] + 4 * m.h[2]) / 5 + m.temp_bias);
    EXPECT_EQ(r.xpal[1], MISSING);
    EXPECT_NE(r.xpal[2], MISSING);

    // No spread in the values: every regression system is singular, the message comes once and
    // the results are missing.
    std::vector<std::string> messages;
    setnlmessagehandler([&](const std::string& t) { messages.push_back(t); });
    const TarrayDD Y3 = rows({{4, 1}, {2, 3}, {1, 4}});
    const Twaplsresult bad = wapls(Y3, TarrayD{0, 5, 5, 5}, 3, rows({{1, 1}}), 1, 2, 1);
    setnlmessagehandler({});
    EXPECT_FALSE(bad.fullok);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Error in Gauss", 0), 0u);
    EXPECT_EQ(bad.crossval, (TarrayD{MISSING, MISSING, MISSING, MISSING}));
    EXPECT_EQ(bad.rmsep, MISSING);
    EXPECT_EQ(bad.xpal[1], MISSING);
}

TEST(Wapls, Checks) {
    const double M = MISSING;
    const struct {
        std::vector<std::vector<double>> rows;
        std::string message;
    } cases[] = {
        {{{1, 2, 3}, {2, 0, 0}, {M, 1, 1}}, "Row r2 has zero total"},
        {{{1, 0, 3}, {2, 0, 1}, {M, 1, 1}}, "Column t1 has zero total"},
        {{{1, 0, 3}, {2, 1, 1}, {M, 0, 0}}, ""},
        {{{1, 1, 3}, {2, 1, 1}, {M, M, 1}}, "Missing values not supported"},
    };
    for (const auto& c : cases) {
        Tmyarray a;
        a.arr = rows(c.rows);
        a.numrows = 3;
        a.numcolumns = 3;
        a.rownames = {"r1", "r2", "r3"};
        a.colnames = {"env", "t1", "t2"};
        EXPECT_EQ(waplscheck(a, 2, 1), c.message);
    }
}
