// Individual rarefaction against vegan (R 4.2, vegan 2.6-4: rarefy(x, n, se = TRUE), samples as
// rows) and an R transcription of the unconditional error, exp(H_n) and 1/D_n; the grouped and
// recurrence form against the direct sums of the definition.
#include <gtest/gtest.h>

#include <cmath>

#include "analyses/diversity/rarefact.h"
#include "analyses/diversity/samprarefact.h"
#include "numlib/distributions.h"
#include "numlib/random.h"

namespace {

// Samples A, B, C as the columns 1..3 of an 8-taxon block.
TarrayDD rarefblock() {
    const double c[3][8] = {{10, 5, 3, 1, 1, 2, 0, 7}, {4, 4, 6, 2, 1, 0, 3, 12}, {1, 3, 1, 5, 0, 0, 1, 9}};
    TarrayDD m = makematrix(8, 3);
    for (int s = 0; s < 3; ++s)
        for (int i = 0; i < 8; ++i)
            m[static_cast<size_t>(i) + 1][static_cast<size_t>(s) + 1] = c[s][i];
    return m;
}

void expectrel(double got, double want, double rel, const char* what) {
    EXPECT_NEAR(got, want, rel * std::max(1.0, std::fabs(want))) << what;
}

TEST(Rarefaction, MatchesVeganAndTranscription) {
    struct Tcase {
        int col;
        int64_t n;
        double S, sd, sdopen, expH, invD;
    };
    // S and sd: vegan rarefy; sdopen, expH, invD: R transcription. Sample C has F2 = 0 (the
    // bias-corrected Chao 1 in the unconditional error) and N = 20 (n = N: S_obs, sd 0).
    const Tcase cases[] = {
        {1, 5, 3.433531219738124, 0.779111740421771, 0.819146680280588, 3.110074328258313, 2.796143250688690},
        {2, 5, 3.479143492769745, 0.803208208731299, 0.551838588687978, 3.141362796020885, 2.805429864253375},
        {3, 5, 3.127386480908156, 0.780610773585579, 0.933902370286388, 2.775479242189703, 2.461139896373047},
        {1, 13, 5.403217438899603, 0.857399637480106, 1.09475318297170, 4.48753760386796, 3.86383601756954},
        {2, 13, 5.620392338393016, 0.824568785772514, 0.664672898213821, 4.621316027029516, 3.884337349397591},
        {3, 13, 4.917943756449949, 0.786635664499957, 1.21885255090793, 3.82420761934523, 3.17480719794344},
        {1, 20, 6.266567814993605, 0.699222257066595, 1.15731145940553, 4.95904857070951, 4.21599169262717},
        {2, 20, 6.419030399723924, 0.623682846066589, 0.669860726468731, 5.119263089720909, 4.241128687473267},
        {3, 20, 6.0, 0.0, 1.41421356237310, 4.21997790538709, 3.38983050847458},
        // n = 1: one taxon, no spread (vegan's 4.7e-8 for A is its rounding; V < 1e-6 is 0 here).
        {1, 1, 1.0, 0.0, 0.0, 1.0, 1.0},
        {3, 1, 1.0, 0.0, 0.0, 1.0, 1.0},
    };
    const TarrayDD block = rarefblock();
    for (const Tcase& c : cases) {
        const Trarefsample s = rarefsample(block, 8, c.col);
        const Trarefpoint p = rarefpoint(s, c.n);
        SCOPED_TRACE(testing::Message() << "sample " << c.col << " n " << c.n);
        expectrel(p.S, c.S, 1e-12, "S");
        expectrel(p.sd, c.sd, 1e-9, "sd");
        expectrel(p.sdopen, c.sdopen, 1e-12, "sdopen");
        expectrel(p.expH, c.expH, 1e-12, "expH");
        expectrel(p.invD, c.invD, 1e-12, "invD");
    }
}

// The definition summed taxon by taxon and pair by pair, with lngamma9.
Trarefpoint rarefdirect(const std::vector<int64_t>& cnt, int64_t n) {
    const auto lf = [](double k) { return lngamma9(k + 1.0); };
    const auto lp = [&](double a, double k) { return lf(a) - lf(a - k); };
    const auto lb = [&](double a, double k) { return lf(a) - lf(k) - lf(a - k); };
    int64_t N = 0;
    for (int64_t c : cnt)
        N += c;
    const double dN = static_cast<double>(N), dn = static_cast<double>(n);
    std::vector<double> q;
    for (int64_t c : cnt)
        q.push_back(N - c >= n ? std::exp(lp(static_cast<double>(N - c), dn) - lp(dN, dn)) : 0.0);
    Trarefpoint r;
    double V = 0.0;
    for (size_t a = 0; a < cnt.size(); ++a) {
        r.S += 1.0 - q[a];
        V += q[a] * (1.0 - q[a]);
        for (size_t b = a + 1; b < cnt.size(); ++b) {
            const int64_t rest = N - cnt[a] - cnt[b];
            const double qab = rest >= n ? std::exp(lp(static_cast<double>(rest), dn) - lp(dN, dn)) : 0.0;
            V += 2.0 * (qab - q[a] * q[b]);
        }
    }
    r.sd = V < 1e-6 ? 0.0 : std::sqrt(V);
    double H = 0.0, D = 0.0;
    for (int64_t j = 1; j <= n; ++j) {
        double G = 0.0;
        for (int64_t c : cnt)
            if (c >= j && N - c >= n - j)
                G += std::exp(lb(static_cast<double>(c), static_cast<double>(j)) +
                              lb(static_cast<double>(N - c), static_cast<double>(n - j)) - lb(dN, dn));
        const double x = static_cast<double>(j) / dn;
        H += G * -x * std::log(x);
        D += G * x * x;
    }
    r.expH = std::exp(H);
    r.invD = 1.0 / D;
    return r;
}

TEST(Rarefaction, GroupedFormEqualsDefinition) {
    // 60 taxa with many equal counts and one dominant taxon.
    setseed(-11);
    TarrayDD m = makematrix(60, 1);
    std::vector<int64_t> cnt;
    for (int i = 1; i <= 60; ++i) {
        const auto c = static_cast<int64_t>(std::floor(std::exp(5.0 * ran1())));
        const int64_t v = i == 7 ? 400 : c;
        m[static_cast<size_t>(i)][1] = static_cast<double>(v);
        cnt.push_back(v);
    }
    const Trarefsample s = rarefsample(m, 60, 1, 100);
    ASSERT_FALSE(s.lnfact.empty());
    for (int64_t n : {int64_t{1}, int64_t{2}, int64_t{37}, s.N / 2, s.N - 3, s.N}) {
        const Trarefpoint fast = rarefpoint(s, n), slow = rarefdirect(cnt, n);
        SCOPED_TRACE(n);
        expectrel(fast.S, slow.S, 1e-10, "S");
        expectrel(fast.sd, slow.sd, 1e-8, "sd");
        expectrel(fast.expH, slow.expH, 1e-10, "expH");
        expectrel(fast.invD, slow.invD, 1e-10, "invD");
    }
}

TEST(Rarefaction, StepRuleAndPoints) {
    struct Tcase {
        int64_t Nmax;
        bool byone;
        int64_t step;
    };
    const Tcase cases[] = {{1000, false, 1},      {1001, false, 10},       {10000, false, 10}, {10001, false, 100},
                           {100001, false, 1000}, {1000001, false, 10000}, {5000, true, 1},    {1000000, false, 1000}};
    for (const Tcase& c : cases)
        EXPECT_EQ(rarefstep(c.Nmax, c.byone), c.step) << c.Nmax;
    EXPECT_FALSE(rareftoolarge(1000000, 10));
    EXPECT_TRUE(rareftoolarge(10000000, 10));

    // 2000 and 523 individuals (2.7 counts 2, 0.5 and a missing entry are absent): step 10, 200 and
    // 52 points, the smaller ending at 511.
    TarrayDD m = makematrix(4, 2);
    const double a[4] = {1000, 700, 299, 1}, b[4] = {500, 21.9, 2.7, 0.5};
    for (size_t i = 1; i <= 4; ++i) {
        m[i][1] = a[i - 1];
        m[i][2] = b[i - 1];
    }
    m[4][2] = MISSING;
    Trarefaction r;
    rarefaction(m, 4, 2, rarefstep(rarefnmax(m, 4, 2), false), r);
    EXPECT_EQ(r.step, 10);
    EXPECT_EQ(r.P, 200);
    EXPECT_EQ(r.veclens[1], 200);
    EXPECT_EQ(r.veclens[2], 52);
    EXPECT_EQ(r.smallestindx, 52);
    EXPECT_EQ(r.nv[52], 511);
    EXPECT_EQ(r.nv[200], 1991);
    EXPECT_EQ(r.rfv[53][2], 0.0);
    EXPECT_NEAR(r.rfv[1][2], 1.0, 1e-12);
    EXPECT_EQ(rarefsample(m, 4, 2).Sobs, 3);
    EXPECT_EQ(rarefsample(m, 4, 2).N, 523);
}

// Taxa in rows, samples in columns, from the rows of a sample-by-taxon list.
TarrayDD taxabysample(const std::vector<std::vector<double>>& samples) {
    const int H = static_cast<int>(samples.size()), M = static_cast<int>(samples[0].size());
    TarrayDD m = makematrix(M, H);
    for (int h = 0; h < H; ++h)
        for (int i = 0; i < M; ++i)
            m[static_cast<size_t>(i) + 1][static_cast<size_t>(h) + 1] =
                samples[static_cast<size_t>(h)][static_cast<size_t>(i)];
    return m;
}

TEST(MaoTau, MatchesVegan) {
    // vegan specaccum(method = "exact") for tau; with conditioned = FALSE, gamma = "chao" for
    // sigma; specpool for S_est (chao). The second set has Q2 = 0.
    struct Tcase {
        std::vector<std::vector<double>> samples;
        std::vector<double> tau, sigma;
        double Sest;
    };
    const Tcase cases[] = {
        {{{10, 5, 3, 1, 1, 2, 0, 7}, {4, 4, 6, 2, 1, 0, 3, 12}, {1, 3, 1, 5, 0, 0, 1, 9}, {0, 1, 0, 0, 2, 0, 0, 3}},
         {5.75, 7.33333333333333, 7.75, 8.0},
         {0.784052808151434, 0.723337574786382, 0.625186539326642, 0.598505601664580},
         8.375},
        {{{1, 0, 0, 1, 1}, {0, 1, 0, 1, 0}, {0, 0, 1, 1, 0}},
         {2.33333333333333, 3.66666666666667, 5.0},
         {0.916245694581702, 1.133115447465063, 1.490711984999860},
         9.0},
    };
    for (const Tcase& c : cases) {
        const TarrayDD m = taxabysample(c.samples);
        Tmaotau r;
        maotau(m, static_cast<int>(c.samples[0].size()), static_cast<int>(c.samples.size()), r);
        EXPECT_NEAR(r.Sest, c.Sest, 1e-12);
        for (size_t h = 1; h <= c.tau.size(); ++h) {
            EXPECT_NEAR(r.tau[h], c.tau[h - 1], 1e-12) << h;
            EXPECT_NEAR(r.sigma[h], c.sigma[h - 1], 1e-12) << h;
        }
    }
}

TEST(MaoTau, AbsencesZerosAndMissing) {
    // Zeros only: nothing found, no spread.
    Tmaotau r;
    maotau(makematrix(3, 4), 3, 4, r);
    EXPECT_EQ(r.Sobs, 0);
    EXPECT_EQ(r.Sest, 0.0);
    for (int h = 1; h <= 4; ++h) {
        EXPECT_EQ(r.tau[static_cast<size_t>(h)], 0.0);
        EXPECT_EQ(r.sigma[static_cast<size_t>(h)], 0.0);
    }
    // A missing entry and a negative value are absences; 0.2 is a presence.
    TarrayDD m = taxabysample({{0.2, MISSING, -1}, {0, 0, 0}});
    maotau(m, 3, 2, r);
    EXPECT_EQ(r.Sobs, 1);
    EXPECT_NEAR(r.tau[1], 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(r.tau[2], 1.0);
}

} // namespace
