// The compute modules of the diversity windows against vegan (R 4.2, vegan 2.6-4) and an R
// transcription of the formulas where vegan has no such index.
#include <gtest/gtest.h>

#include <cmath>

#include "analyses/diversity/divcompare.h"
#include "analyses/diversity/diversity.h"
#include "analyses/diversity/divfamily.h"
#include "analyses/diversity/divttest.h"
#include "numlib/random.h"

namespace {

// Column vectors from index 1.
TarrayD column(std::initializer_list<double> v) {
    TarrayD c{0.0};
    c.insert(c.end(), v.begin(), v.end());
    return c;
}

// Two columns side by side as a matrix [row][1..2].
TarrayDD twocolumns(const TarrayD& a, const TarrayD& b) {
    TarrayDD m = makematrix(static_cast<int>(a.size()) - 1, 2);
    for (size_t i = 1; i < a.size(); ++i) {
        m[i][1] = a[i];
        m[i][2] = b[i];
    }
    return m;
}

const TarrayD sampleA = column({10, 5, 3, 1, 1, 2, 0, 7});
const TarrayD sampleB = column({4, 4, 6, 2, 1, 0, 3, 12});

struct Tpeerrow {
    const TarrayD* sample;
    bool unbiased;
    Tdivrow row;
    double expected;
    double tolerance;
};

// vegan diversity() for H, simpson (1 - D); estimateR S.chao1 (the same bias-corrected form);
// fisher.alpha solves to machine precision where the bisection stops at 5e-5, so within 1e-4;
// Brillouin (lgamma), Menhinick, Margalef, Berger-Parker, evenness, equitability and the unbiased
// forms by an R transcription of their formulas.
const Tpeerrow indexpeers[] = {
    {&sampleA, false, dvShannon, 1.66465642437881, 1e-12},
    {&sampleA, false, dvSimpson, 0.775267538644471, 1e-12},
    {&sampleA, false, dvDominance, 0.224732461355529, 1e-12},
    {&sampleA, false, dvChao1, 7.5, 1e-12},
    {&sampleA, false, dvFisher, 2.93105889587156, 1e-4},
    {&sampleA, false, dvBrillouin, 1.39155402208472, 1e-9},
    {&sampleA, false, dvMenhinick, 1.29986736723936, 1e-12},
    {&sampleA, false, dvMargalef, 1.78184522624022, 1e-12},
    {&sampleA, false, dvBerger, 0.344827586206897, 1e-12},
    {&sampleA, false, dvEquitability, 0.855464177103425, 1e-12},
    {&sampleA, false, dvEvenness, 0.754836790460911, 1e-12},
    {&sampleA, true, dvDominance, 0.197044334975369, 1e-12},
    {&sampleA, true, dvShannon, 1.56120814851674, 1e-12},
    {&sampleB, false, dvShannon, 1.70505081752136, 1e-12},
    {&sampleB, false, dvSimpson, 0.779296875, 1e-12},
    {&sampleB, false, dvChao1, 7, 1e-12},
    {&sampleB, false, dvFisher, 2.76515571991785, 1e-4},
    {&sampleB, false, dvBrillouin, 1.44220248243622, 1e-9},
    {&sampleB, false, dvMenhinick, 1.23743686707646, 1e-12},
    {&sampleB, false, dvMargalef, 1.73123404906676, 1e-12},
    {&sampleB, false, dvBerger, 0.375, 1e-12},
    {&sampleB, false, dvEquitability, 0.876222788780416, 1e-12},
    {&sampleB, false, dvEvenness, 0.785952177299818, 1e-12},
    {&sampleB, true, dvDominance, 0.195564516129032, 1e-12},
    {&sampleB, true, dvShannon, 1.61130081752136, 1e-12},
};

TEST(DiversityIndices, MatchThePeers) {
    for (const Tpeerrow& p : indexpeers) {
        const Tdivobserved o = computeone(divsample(*p.sample), p.unbiased);
        EXPECT_NEAR(o.value(p.row), p.expected, p.tolerance) << "row " << p.row << " unbiased " << p.unbiased;
    }
    // vegan estimateR(c(2, 3, 1, 1, 1, 1)) S.chao1 = 9 (four singletons, one doubleton).
    EXPECT_DOUBLE_EQ(computeone(divsample(column({2, 3, 1, 1, 1, 1})), false).chao1, 9.0);
}

TEST(DiversityIndices, SampleEdgeCases) {
    // Three singletons: S = N, so Fisher's equation has no root in the bracket (vegan's
    // fisher.alpha has no finite value either); Chao-1 = 3 + 3*2/2.
    const Tdivobserved ones = computeone(divsample(column({1, 1, 1})), false);
    EXPECT_EQ(ones.alpha, 0.0);
    EXPECT_DOUBLE_EQ(ones.chao1, 6.0);

    // One taxon: no equitability in the table, 0 in the plot; Margalef 0/ln 5.
    const Tdivobserved one = computeone(divsample(column({5})), false);
    EXPECT_FALSE(one.hasequitability());
    EXPECT_TRUE(std::isnan(one.equitability()));
    EXPECT_EQ(one.plotvalue(dvEquitability), 0.0);
    EXPECT_EQ(one.margalef(), 0.0);

    // Counts below 1: no whole individual.
    const Tdivsample small = divsample(column({0.5, 0.3}));
    EXPECT_EQ(small.S, 2);
    EXPECT_EQ(small.Nt, 0);
    EXPECT_EQ(computeone(small, false).margalef(), 0.0);

    // Non-integer counts are noticed; Nt sums the truncations, nmax truncates the largest.
    const Tdivsample frac = divsample(column({2.5, 3}));
    EXPECT_TRUE(frac.noninteger);
    EXPECT_EQ(frac.Nt, 5);
    EXPECT_DOUBLE_EQ(frac.N, 5.5);
    EXPECT_EQ(frac.nmax, 3);

    // Missing values, zeros and negative values are no taxa; a negative value is still not whole.
    const Tdivsample mixed = divsample(column({MISSING, 0, -3, 4, 6}));
    EXPECT_EQ(mixed.S, 2);
    EXPECT_DOUBLE_EQ(mixed.N, 10.0);
    EXPECT_FALSE(mixed.noninteger);
    EXPECT_TRUE(hasnoninteger(column({MISSING, -2.5})));
    EXPECT_EQ(divsample(column({0, -1, MISSING})).S, 0);

    // The unbiased D of a single individual is 0/0: undefined, never a number.
    EXPECT_TRUE(std::isnan(computeone(divsample(column({1})), true).D));
}

TEST(DiversityIndices, FisherBisection) {
    // The root of fx to within the accuracy; no sign change gives 0.
    const double a = diversity::fisheralpha(7, 29);
    EXPECT_LT(std::fabs(diversity::fx(7, a, 29)), 1e-3);
    EXPECT_EQ(diversity::rtbis(3, 0.0001, 1000, 0.00005, 3), 0.0);
    EXPECT_EQ(diversity::fisheralpha(5000, 6000), 0.0); // alpha would exceed 1000
}

TEST(DiversityBootstrap, RanksAndAcceptedReplicates) {
    const struct {
        int32_t B, lo, hi;
    } ranks[] = {{9999, 249, 9749}, {10000, 250, 9750}, {39, 1, 38}, {1, 1, 1}, {40, 1, 39}};
    for (const auto& r : ranks) {
        int32_t lo = 0, hi = 0;
        bootranks(r.B, lo, hi);
        EXPECT_EQ(lo, r.lo) << r.B;
        EXPECT_EQ(hi, r.hi) << r.B;
    }
    EXPECT_TRUE(validbootrep(100000000));
    EXPECT_TRUE(validbootrep(1));
    EXPECT_FALSE(validbootrep(0));
    EXPECT_FALSE(validbootrep(100000001));
    EXPECT_FALSE(validbootrep(-5));
}

Tdivlimits bootrun(const TarrayD& counts, int32_t B, Tboottype type, bool unbiased) {
    setseed(-7);
    const Tdivsample s = divsample(counts);
    Tdivlimits lim;
    EXPECT_TRUE(bootstrapone(s, computeone(s, unbiased), B, type, unbiased, lim));
    return lim;
}

TEST(DiversityBootstrap, UnbiasedLowersEveryReplicateH) {
    // Every taxon keeps individuals in every replicate (S* = 3), so the unbiased H of each replicate
    // is its plain H less 2/(2*600), and so are the limits.
    const TarrayD counts = column({100, 200, 300});
    const Tdivlimits plain = bootrun(counts, 199, Tboottype::percentiles, false);
    const Tdivlimits unbiased = bootrun(counts, 199, Tboottype::percentiles, true);
    EXPECT_NEAR(unbiased.lo[dvShannon], plain.lo[dvShannon] - 1.0 / 600.0, 1e-13);
    EXPECT_NEAR(unbiased.hi[dvShannon], plain.hi[dvShannon] - 1.0 / 600.0, 1e-13);
    EXPECT_LT(plain.lo[dvShannon], plain.hi[dvShannon]);
    EXPECT_EQ(plain.lo[dvTaxa], 3.0);
    EXPECT_EQ(plain.hi[dvTaxa], 3.0);
    EXPECT_EQ(plain.lo[dvIndividuals], 600.0);
}

TEST(DiversityBootstrap, PercentileAndCenteredLimits) {
    const Tdivsample s = divsample(sampleA);
    const Tdivobserved o = computeone(s, false);
    const Tdivlimits p = bootrun(sampleA, 999, Tboottype::percentiles, false);
    for (int r = dvTaxa; r < DIVROWS; ++r)
        EXPECT_LE(p.lo[r], p.hi[r]) << r;
    // Derived from the S limits.
    EXPECT_DOUBLE_EQ(p.lo[dvMenhinick], p.lo[dvTaxa] / std::sqrt(29.0));
    EXPECT_DOUBLE_EQ(p.hi[dvMargalef], (p.hi[dvTaxa] - 1.0) / std::log(29.0));
    EXPECT_DOUBLE_EQ(p.lo[dvFisher], diversity::fisheralpha(static_cast<int64_t>(p.lo[dvTaxa]), 29.0));
    EXPECT_LT(p.lo[dvShannon], o.H);
    EXPECT_GT(p.hi[dvSimpson], o.value(dvSimpson) - 0.1);

    // Centered: the observed value in the middle; the same replicates give the same half widths.
    const Tdivlimits c = bootrun(sampleA, 999, Tboottype::centered, false);
    for (Tdivrow r : {dvDominance, dvSimpson, dvShannon, dvBrillouin, dvChao1, dvEquitability}) {
        EXPECT_NEAR((c.lo[r] + c.hi[r]) / 2.0, o.value(r), 1e-12) << r;
        EXPECT_NEAR(c.hi[r] - c.lo[r], p.hi[r] - p.lo[r], 1e-12) << r;
    }
    EXPECT_NEAR((c.lo[dvBerger] + c.hi[dvBerger]) / 2.0, 10.0 / 29.0, 1e-12);
    EXPECT_NEAR((c.lo[dvTaxa] + c.hi[dvTaxa]) / 2.0, 7.0, 1e-12);
}

TEST(DiversityBootstrap, NoWholeIndividualDrawsNothing) {
    const Tdivlimits lim = bootrun(column({0.5, 0.3}), 50, Tboottype::percentiles, false);
    EXPECT_EQ(lim.lo[dvTaxa], 0.0);
    EXPECT_EQ(lim.hi[dvTaxa], 0.0);
    EXPECT_EQ(lim.hi[dvShannon], 0.0);
    EXPECT_EQ(lim.hi[dvMargalef], 0.0);
}

TEST(DiversityBootstrap, SameSeedSameLimits) {
    const Tdivlimits a = bootrun(sampleB, 500, Tboottype::percentiles, false);
    const Tdivlimits b = bootrun(sampleB, 500, Tboottype::percentiles, false);
    for (int r = dvTaxa; r < DIVROWS; ++r) {
        EXPECT_EQ(a.lo[r], b.lo[r]) << r;
        EXPECT_EQ(a.hi[r], b.hi[r]) << r;
    }
}

// ---- the permutation test

TEST(DiversityPermutation, ObservedIndicesMatchThePeers) {
    const Tdivcompresult r = divcompare(twocolumns(sampleA, sampleB), 8, false, 99, {});
    ASSERT_TRUE(r.tested);
    const Tdivcompsample &a = r.sample[1], &b = r.sample[2];
    EXPECT_EQ(a.S, 7);
    EXPECT_EQ(a.N, 29);
    EXPECT_EQ(b.N, 32);
    // As the indices above (vegan and the R transcription).
    EXPECT_NEAR(a.H, 1.66465642437881, 1e-12);
    EXPECT_NEAR(a.simpson(), 0.775267538644471, 1e-12);
    EXPECT_NEAR(b.equitability(), 0.876222788780416, 1e-12);
    EXPECT_NEAR(b.fisher(), 2.76515571991785, 1e-4);
    EXPECT_NEAR(b.margalef(), 1.73123404906676, 1e-12);
    EXPECT_NEAR(a.berger(), 0.344827586206897, 1e-12);
    EXPECT_NEAR(a.menhinick(), 1.29986736723936, 1e-12);
    EXPECT_EQ(r.p[dcIndividuals], 0.0);
    for (int row = 1; row < DIVCOMPROWS; ++row)
        if (row != dcIndividuals) {
            EXPECT_TRUE(r.shown[row]) << row;
            EXPECT_GT(r.p[row], 0.0) << row;
            EXPECT_LE(r.p[row], 1.0) << row;
        }
}

TEST(DiversityPermutation, ProbabilitiesAtTheirBounds) {
    // Identical samples: every random table differs at least as much as 0.
    const TarrayD same = column({12, 7, 0, 3, 1});
    const Tdivcompresult equal = divcompare(twocolumns(same, same), 5, false, 9999, {});
    for (int row = 1; row < DIVCOMPROWS; ++row)
        EXPECT_EQ(equal.p[row], 1.0) << row;
    // One sample of one taxon against four even ones: no random table comes near in dominance.
    const Tdivcompresult apart =
        divcompare(twocolumns(column({200, 0, 0, 0}), column({50, 50, 50, 50})), 4, false, 9999, {});
    EXPECT_DOUBLE_EQ(apart.p[dcDominance], 0.0001);
    EXPECT_EQ(apart.p[dcIndividuals], 1.0);
    EXPECT_FALSE(apart.shown[dcEquitability]); // one taxon in the first sample
    EXPECT_TRUE(apart.shown[dcMargalef]);
}

TEST(DiversityPermutation, RefusedTables) {
    Tdivpermseries s;
    const struct {
        TarrayII table;
        int k;
        int fault;
    } cases[] = {
        {{{}, {0, 15000, 0}, {0, 0, 15000}}, 2, 0}, // a grand total of 30000 is tested
        {{{}, {0, 15000, 0}, {0, 1, 15000}}, 2, 5}, // 30001
        {{{}, {0, 4, 6}}, 1, 1},                    // fewer than two rows hold counts
    };
    for (const auto& c : cases)
        EXPECT_EQ(montecarl(c.table, c.k, 3, false, s, {}), c.fault) << c.k;
    // A sample without a whole individual stops before any table.
    const Tdivcompresult r = divcompare(twocolumns(column({0.5, 0.2}), column({3, 4})), 2, false, 99, {});
    EXPECT_EQ(r.emptysample, 1);
    EXPECT_FALSE(r.tested);
}

TEST(DiversityPermutation, PausesEveryThousandTables) {
    std::vector<int> pauses;
    divcompare(twocolumns(sampleA, sampleB), 8, true, 2500, [&](int j) { pauses.push_back(j); });
    EXPECT_EQ(pauses, (std::vector<int>{1000, 2000}));
}

// ---- the t tests

TEST(DiversityTtest, MatchesTheRTranscription) {
    const Tdivtsample a = divtsample(sampleA), b = divtsample(sampleB);
    EXPECT_EQ(a.n, 8);
    EXPECT_NEAR(a.varH, 0.019010348064235, 1e-14);
    EXPECT_NEAR(a.varD, 0.00191924889239506, 1e-15);
    EXPECT_NEAR(b.varH, 0.0167142685569342, 1e-14);
    EXPECT_NEAR(b.varD, 0.002236420108426, 1e-15);
    // R: t, Welch df and 2 * pt(-|t|, df).
    const Tdivttest h = divttest(a.H, a.varH, a.N, b.H, b.varH, b.N);
    const Tdivttest d = divttest(a.D, a.varD, a.N, b.D, b.varD, b.N);
    ASSERT_TRUE(h.ok && d.ok);
    EXPECT_NEAR(h.t, -0.213716129128135, 1e-12);
    EXPECT_NEAR(h.df, 60.2229698036682, 1e-9);
    EXPECT_NEAR(h.p, 0.831490342372059, 1e-7);
    EXPECT_NEAR(d.t, 0.0625047536752784, 1e-12);
    EXPECT_NEAR(d.df, 60.9549856031372, 1e-9);
    EXPECT_NEAR(d.p, 0.950365387572452, 1e-7);
}

TEST(DiversityTtest, IdenticalAndSingleTaxonSamples) {
    const Tdivtsample a = divtsample(sampleA);
    const Tdivttest same = divttest(a.H, a.varH, a.N, a.H, a.varH, a.N);
    EXPECT_EQ(same.t, 0.0);
    EXPECT_DOUBLE_EQ(same.p, 1.0);
    const Tdivtsample x = divtsample(column({0, 0, 5})), y = divtsample(column({3, 0, 0}));
    EXPECT_EQ(x.H, 0.0);
    EXPECT_EQ(x.D, 1.0);
    EXPECT_EQ(x.varH, 0.0);
    EXPECT_EQ(x.varD, 0.0);
    EXPECT_FALSE(divttest(x.H, x.varH, x.N, y.H, y.varH, y.N).ok);
    EXPECT_FALSE(divttest(x.D, x.varD, x.N, y.D, y.varD, y.N).ok);
    // Against a richer sample the test runs.
    EXPECT_TRUE(divttest(x.H, x.varH, x.N, a.H, a.varH, a.N).ok);
}

// ---- the profiles

TEST(DiversityProfile, MatchesRenyiHillNumbers) {
    const TarrayDD x = twocolumns(sampleA, sampleB);
    const TarrayD avec = divorderlist();
    EXPECT_EQ(avec[26], 1.0);
    EXPECT_DOUBLE_EQ(avec[100], 3.96);
    TarrayDD dxy;
    divprofiles(x, 8, 2, avec, dxy);
    // vegan renyi(hill = TRUE) at the scales 0, 0.04, 0.48, 1, 2, 3.96.
    const struct {
        int k;
        double a, b;
    } peers[] = {{1, 7, 7},
                 {2, 6.90893380194544, 6.92858222399135},
                 {13, 6.03378227478899, 6.20749566638777},
                 {26, 5.28385753322638, 5.50166524109872},
                 {51, 4.44973544973545, 4.53097345132743},
                 {100, 3.78508551416830, 3.60207105989509}};
    for (const auto& p : peers) {
        EXPECT_NEAR(dxy[p.k][1], p.a, 1e-11) << p.k;
        EXPECT_NEAR(dxy[p.k][2], p.b, 1e-11) << p.k;
    }
    // Even counts: flat at the number of taxa.
    TarrayDD even = makematrix(4, 1, 10.0), flat;
    divprofiles(even, 4, 1, avec, flat);
    for (int k = 1; k <= divorders; ++k)
        EXPECT_NEAR(flat[k][1], 4.0, 1e-12) << k;
}

TEST(DiversityProfile, BootstrapBand) {
    const TarrayDD x = twocolumns(sampleA, sampleB);
    const TarrayD avec = divorderlist();
    TarrayDD lo, hi, lo2, hi2, dxy;
    divprofiles(x, 8, 2, avec, dxy);
    setplatformseed(11);
    bootdivfamily(x, 8, 2, avec, lo, hi);
    setplatformseed(11);
    bootdivfamily(x, 8, 2, avec, lo2, hi2);
    EXPECT_EQ(lo, lo2);
    EXPECT_EQ(hi, hi2);
    for (int k = 1; k <= divorders; ++k)
        for (int i = 1; i <= 2; ++i) {
            EXPECT_LT(lo[k][i], hi[k][i]) << k;
            EXPECT_LE(hi[k][i], 7.0 + 1e-9) << k; // never more taxa than observed
        }
    // Draws past the last cumulative count fall on the last taxon: 0.6 three times holds one
    // individual to draw and no whole count, so every replicate is one taxon.
    TarrayDD thin = makematrix(3, 1, 0.6), tlo, thi;
    bootdivfamily(thin, 3, 1, avec, tlo, thi);
    EXPECT_NEAR(tlo[1][1], 1.0, 1e-12);
    EXPECT_NEAR(thi[51][1], 1.8 * 1.8, 1e-12); // 1/p^2 with p = 1/1.8
}

} // namespace
