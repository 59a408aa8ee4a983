// ANOSIM and PERMANOVA, one- and two-way: statistics against vegan, the permutation loops (uniform,
// independent of the number of threads, progress cadence) and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

#include "analyses/multivariate_tests/anosim.h"
#include "analyses/multivariate_tests/permanova.h"
#include "numlib/distances.h"
#include "numlib/random.h"

using namespace distperm;

namespace {

using Trows = std::vector<std::vector<double>>;

// A selection: each row holds its group numbers (ngroups of them; MISSINGINT for none), then its
// values.
Tmyarray design(const Trows& rows, int ngroups = 1) {
    Tmyarray a;
    a.numrows = static_cast<int>(rows.size());
    a.numcolumns = static_cast<int>(rows[0].size()) - ngroups;
    a.numgroups = ngroups;
    a.arr = makematrix(a.numrows, a.numcolumns);
    a.group1nums.assign(static_cast<size_t>(a.numrows + 1), 0);
    a.group2nums.assign(static_cast<size_t>(a.numrows + 1), 0);
    for (int k = 1; k <= a.numrows; ++k) {
        const auto& r = rows[static_cast<size_t>(k - 1)];
        for (int g = 1; g <= ngroups; ++g) {
            const auto v = static_cast<int32_t>(r[static_cast<size_t>(g - 1)]);
            a.groupnums(g)[static_cast<size_t>(k)] = v;
            if (v != MISSINGINT)
                a.numgroupsk(g) = std::max(a.numgroupsk(g), v);
        }
        for (int j = 1; j <= a.numcolumns; ++j)
            a.arr[static_cast<size_t>(k)][static_cast<size_t>(j)] = r[static_cast<size_t>(ngroups + j - 1)];
    }
    for (int g = 1; g <= a.numgroups1; ++g)
        a.group1names.push_back("g" + std::to_string(g));
    for (int g = 1; g <= a.numgroups2; ++g)
        a.group2names.push_back("h" + std::to_string(g));
    a.group1name = "A";
    a.group2name = "B";
    for (int j = 1; j <= a.numcolumns; ++j)
        a.datatypes.push_back("-");
    return a;
}

// 15 rows of 4 counts in overlapping groups of 5, 4 and 6.
const Trows oneway = {{1, 5, 3, 2, 2}, {1, 3, 2, 1, 4}, {1, 4, 4, 0, 3}, {1, 6, 1, 2, 2}, {1, 2, 3, 1, 0},
                      {2, 2, 6, 3, 1}, {2, 4, 5, 4, 2}, {2, 3, 2, 2, 0}, {2, 2, 4, 5, 3}, {3, 1, 2, 3, 5},
                      {3, 4, 1, 2, 6}, {3, 0, 3, 4, 4}, {3, 2, 2, 5, 2}, {3, 5, 0, 3, 5}, {3, 3, 1, 4, 3}};

// A (2 levels) x B (3 levels) x 3 replicates, 3 variables.
const Trows twoway = {{1, 1, 3, 5, 1}, {1, 1, 4, 6, 2}, {1, 1, 2, 5, 2}, {1, 2, 5, 3, 1}, {1, 2, 6, 4, 3},
                      {1, 2, 4, 4, 2}, {1, 3, 7, 2, 2}, {1, 3, 6, 1, 3}, {1, 3, 8, 3, 1}, {2, 1, 4, 6, 4},
                      {2, 1, 5, 7, 3}, {2, 1, 3, 6, 5}, {2, 2, 6, 5, 4}, {2, 2, 7, 3, 3}, {2, 2, 5, 4, 5},
                      {2, 3, 9, 2, 4}, {2, 3, 7, 2, 5}, {2, 3, 8, 1, 6}};

// Repeated measures: 3 groups of the same 5 subjects, group by group, 2 variables.
const Trows repeated = {{1, 3, 4}, {1, 5, 2}, {1, 2, 2}, {1, 6, 5}, {1, 4, 1}, {2, 4, 5}, {2, 6, 4}, {2, 3, 2},
                        {2, 7, 6}, {2, 6, 2}, {3, 5, 7}, {3, 6, 5}, {3, 5, 3}, {3, 8, 8}, {3, 6, 4}};

// One row for each of 3 (A) x 4 (B) combinations, 3 variables.
const Trows norep = {{1, 1, 1, 2, 3}, {1, 2, 2, 3, 1}, {1, 3, 4, 1, 2}, {1, 4, 3, 3, 3},
                     {2, 1, 2, 5, 1}, {2, 2, 3, 4, 2}, {2, 3, 5, 2, 1}, {2, 4, 4, 5, 2},
                     {3, 1, 6, 1, 4}, {3, 2, 7, 2, 2}, {3, 3, 6, 4, 3}, {3, 4, 5, 1, 6}};

Tindexoptions quiet() {
    Tindexoptions o;
    o.quiet = true;
    return o;
}

} // namespace

TEST(Anosim, OneWayMatchesVegan) {
    const Tmyarray a = design(oneway);
    Tindexoptions o = quiet();
    // vegan 2.6-4 anosim(vegdist(x, m), g)$statistic, signif with 99999 permutations; pairs by
    // anosim on the pair's rows.
    const struct {
        int index;
        double R, plow, phigh, R21, R31, R32;
    } cases[] = {
        {EUCLIDEANINDEX, 0.50174367916303397, 0.0001, 0.0015, 0.484375, 0.524, 0.52380952380952372},
        {BRAYCURTISINDEX, 0.33478639930252835, 0.003, 0.009, 0.16875, 0.40266666666666656, 0.33333333333333331}};
    for (const auto& c : cases) {
        setseed(-2);
        const anosim::Toneway r = anosim::onewaytest(a, c.index, o, 9999, {});
        ASSERT_EQ(r.err, 0);
        EXPECT_NEAR(r.stat.R, c.R, 1e-12) << c.index;
        EXPECT_GT(r.p, c.plow) << c.index;
        EXPECT_LT(r.p, c.phigh) << c.index;
        Tpairresults pr;
        anosim::pairtests(a, c.index, o, 999, pr, {});
        EXPECT_NEAR(pr.stat[2][1], c.R21, 1e-12);
        EXPECT_EQ(pr.stat[1][2], pr.stat[2][1]);
        EXPECT_NEAR(pr.stat[3][1], c.R31, 1e-12);
        EXPECT_NEAR(pr.stat[3][2], c.R32, 1e-12);
        for (const auto& [i, j] : {std::pair{2, 1}, {3, 1}, {3, 2}})
            EXPECT_EQ(pr.bonfvals[i][j], std::min(1.0, 3 * pr.pvals[i][j]));
    }
}

TEST(Anosim, EdgeCases) {
    Tindexoptions o = quiet();
    // P = 0: p = 1 everywhere, no draws.
    const Tmyarray a = design(oneway);
    setseed(-2);
    const double next = ran1();
    setseed(-2);
    anosim::Toneway r = anosim::onewaytest(a, EUCLIDEANINDEX, o, 0, {});
    Tpairresults pr;
    anosim::pairtests(a, EUCLIDEANINDEX, o, 0, pr, {});
    EXPECT_EQ(r.p, 1.0);
    EXPECT_EQ(pr.pvals[3][2], 1.0);
    EXPECT_EQ(ran1(), next);
    // All distances equal: R = 0, every permutation ties, p = 1.
    const Tmyarray same = design({{1, 1}, {1, 1}, {1, 1}, {2, 1}, {2, 1}, {2, 1}});
    r = anosim::onewaytest(same, EUCLIDEANINDEX, o, 99, {});
    EXPECT_EQ(r.stat.R, 0.0);
    EXPECT_EQ(r.p, 1.0);
    // Groups far apart: no permutation reaches R, p = 1/10000. Two groups: K = 1, Bonferroni = p,
    // and Holm marks the pair when p < 0.05.
    Trows far;
    for (int k = 0; k < 20; ++k)
        far.push_back({k < 10 ? 1.0 : 2.0, k < 10 ? k : 100.0 + k});
    const Tmyarray apart = design(far);
    setseed(-2);
    r = anosim::onewaytest(apart, EUCLIDEANINDEX, o, 9999, {});
    EXPECT_EQ(r.stat.R, 1.0);
    EXPECT_DOUBLE_EQ(r.p, 0.0001);
    anosim::pairtests(apart, EUCLIDEANINDEX, o, 9999, pr, {});
    EXPECT_EQ(pr.bonfvals[2][1], pr.pvals[2][1]);
    EXPECT_TRUE(pr.seqbonfsig[2][1]);
    EXPECT_TRUE(pr.seqbonfsig[1][2]);
}

TEST(Anosim, PermutationsAreUniformAndThreadIndependent) {
    Tindexoptions o = quiet();
    // Each pass from the identity gives each of the 6 orders of 3 equally often (a pass that stops
    // before position 2 never exchanges the first two).
    std::map<std::vector<int>, int> orders;
    TarrayD u(3);
    setseed(-9);
    for (int k = 0; k < 60000; ++k) {
        std::vector<int> l = {1, 2, 3};
        u[1] = ran1();
        u[2] = ran1();
        fisheryates(l.data(), 3, &u[1]);
        ++orders[l];
    }
    ASSERT_EQ(orders.size(), 6u);
    for (const auto& [order, n] : orders)
        EXPECT_NEAR(n / 60000.0, 1.0 / 6, 0.006);
    // Two pairs far apart: a labelling keeps the observed partition with probability 1/3.
    const Tmyarray four = design({{1, 0}, {1, 1}, {2, 10}, {2, 11}});
    setseed(-9);
    EXPECT_NEAR(anosim::onewaytest(four, EUCLIDEANINDEX, o, 60000, {}).p, 1.0 / 3, 0.008);
    // The same counts on 1 and 4 threads, overall and pairwise, two-way and without replication.
    const Tmyarray a = design(oneway), t = design(twoway, 2), n = design(norep, 2);
    struct Run {
        long count;
        double p21, p32, twA, twB, nrA, nrB;
    };
    const auto run = [&](int threads) {
        setseed(-4);
        Run x{};
        x.count = anosim::onewaytest(a, BRAYCURTISINDEX, o, 3000, {}, threads).count;
        Tpairresults pr;
        anosim::pairtests(a, BRAYCURTISINDEX, o, 2000, pr, {}, threads);
        x.p21 = pr.pvals[2][1];
        x.p32 = pr.pvals[3][2];
        const anosim::Ttwoway tw = anosim::twowaytest(t, EUCLIDEANINDEX, o, 2000, {}, threads);
        x.twA = tw.A.p;
        x.twB = tw.B.p;
        const anosim::Ttwoway nr = anosim::noreptest(n, EUCLIDEANINDEX, o, 2000, {}, threads);
        x.nrA = nr.A.p;
        x.nrB = nr.B.p;
        return x;
    };
    const Run one = run(1), four4 = run(4);
    EXPECT_EQ(one.count, four4.count);
    EXPECT_EQ(one.p21, four4.p21);
    EXPECT_EQ(one.p32, four4.p32);
    EXPECT_EQ(one.twA, four4.twA);
    EXPECT_EQ(one.twB, four4.twB);
    EXPECT_EQ(one.nrA, four4.nrA);
    EXPECT_EQ(one.nrB, four4.nrB);
}

// The loops sum a batch of labellings over tiles of a large triangle at once; the sums must be
// those of one labelling at a time, bit for bit (700 rows: many tiles; tied ranks; labels 1..5
// with an empty label 0; a full batch and a partial one).
TEST(Anosim, BatchedSumsEqualOneAtATime) {
    const int n = 700, top = 5;
    TarrayDD d = makematrix(n, n);
    setseed(-3);
    for (int i = 2; i <= n; ++i)
        for (int j = 1; j < i; ++j)
            d[static_cast<size_t>(i)][static_cast<size_t>(j)] = d[static_cast<size_t>(j)][static_cast<size_t>(i)] =
                std::floor(ran1() * 50);
    TarrayDD squares = d;
    rankdistances(d, n);
    const Ttriangle ranks = packlower(d, n), sq = packlower(squares, n);
    const Tranktriangle packed = packranks(d, n);
    ASSERT_FALSE(packed.twice.empty());
    // Permutations of one labelling, as in the loops: the label sizes are the same for all.
    std::vector<int> base(static_cast<size_t>(n)), size(top + 1, 0);
    for (int& l : base) {
        l = 1 + static_cast<int>(ran1() * top);
        ++size[static_cast<size_t>(l)];
    }
    std::mt19937 gen(11);
    for (const int count : {permutationbatch, 7}) {
        std::vector<int> labels;
        for (int q = 0; q < count; ++q) {
            std::shuffle(base.begin(), base.end(), gen);
            labels.insert(labels.end(), base.begin(), base.end());
        }
        std::vector<int> ints(static_cast<size_t>(batchworksize(n, top, count)));
        std::vector<double> reals(static_cast<size_t>(batchrealsize(n, count)));
        double sums[permutationbatch], within[permutationbatch];
        samelabelsums(packed, labels.data(), n, count, top, ints.data(), sums);
        withinsquaresbatch(sq.v.data(), labels.data(), n, count, size.data(), n, top, ints.data(), reals.data(),
                           within);
        std::vector<int> one(static_cast<size_t>(worksize(n, top)));
        std::vector<double> onereals(static_cast<size_t>(n));
        for (int q = 0; q < count; ++q) {
            const int* l = labels.data() + static_cast<size_t>(q) * n;
            EXPECT_EQ(sums[q], samelabelsum(ranks.v.data(), l, n, top, one.data())) << q;
            EXPECT_EQ(within[q], withinsquares(sq.v.data(), l, size.data(), n, top, one.data(), onereals.data())) << q;
        }
    }
}

// The dense and the gathered forms of the rank sums give the same sums as one labelling at a time,
// for few and many groups, groups of one row and of unequal sizes, batches that are not a multiple
// of the dense form's eight labellings, and large doubled ranks whose sums need more than 32 bits.
TEST(Anosim, DenseSumsEqualGathered) {
    struct Tcase {
        const char* name;
        int n;
        std::vector<int> sizes; // rows per label, labels 0, 1, …
        uint32_t scale;         // doubled ranks 2..scale·n(n - 1) in random order (ties where scale is 0)
    };
    const std::vector<Tcase> cases = {
        {"four equal", 403, {101, 101, 101, 100}, 1},
        {"unequal with singles", 301, {1, 150, 1, 0, 97, 52}, 1},
        {"two groups, ties", 250, {40, 210}, 0},
        {"many groups", 260, {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 1, 19}, 1},
        {"sums past 32 bits", 330, {100, 130, 100}, 39000},
        {"three rows", 3, {1, 2}, 1},
        {"rows past two column blocks", 1203, {600, 603}, 1},
        {"more labels than a byte holds", 600, std::vector<int>(300, 2), 1},
    };
    std::mt19937 gen(5);
    for (const Tcase& c : cases) {
        const int n = c.n, top = static_cast<int>(c.sizes.size()) - 1;
        Tranktriangle t;
        t.n = n;
        const size_t pairs = static_cast<size_t>(n) * (n - 1) / 2;
        for (size_t k = 0; k < pairs; ++k)
            t.twice.push_back(c.scale == 0 ? 2 + 2 * static_cast<uint32_t>(k % 37)
                                           : static_cast<uint32_t>(2 + (k * 7919) % pairs * c.scale));
        t.largest = *std::max_element(t.twice.begin(), t.twice.end());
        std::vector<double> halves(t.twice.size());
        for (size_t k = 0; k < pairs; ++k)
            halves[k] = t.twice[k] / 2.0;
        std::vector<int> base;
        for (int g = 0; g <= top; ++g)
            base.insert(base.end(), static_cast<size_t>(c.sizes[static_cast<size_t>(g)]), g);
        ASSERT_EQ(static_cast<int>(base.size()), n) << c.name;
        for (const int count : {densebatch, 37, permutationbatch, 13, 1}) {
            std::vector<int> labels;
            for (int q = 0; q < count; ++q) {
                std::shuffle(base.begin(), base.end(), gen);
                labels.insert(labels.end(), base.begin(), base.end());
            }
            std::vector<int> ints(static_cast<size_t>(batchworksize(n, top, count)));
            std::vector<int> one(static_cast<size_t>(worksize(n, top)));
            double dense[densebatch], gathered[densebatch], cheaper[densebatch];
            samelabelsums(t, labels.data(), n, count, top, ints.data(), dense, Tsumform::dense);
            samelabelsums(t, labels.data(), n, count, top, ints.data(), gathered, Tsumform::gathered);
            samelabelsums(t, labels.data(), n, count, top, ints.data(), cheaper);
            for (int q = 0; q < count; ++q) {
                const double want =
                    samelabelsum(halves.data(), labels.data() + static_cast<size_t>(q) * n, n, top, one.data());
                EXPECT_EQ(dense[q], want) << c.name << " count " << count << " labelling " << q;
                EXPECT_EQ(gathered[q], want) << c.name << " count " << count << " labelling " << q;
                EXPECT_EQ(cheaper[q], want) << c.name << " count " << count << " labelling " << q;
            }
        }
    }
}

TEST(Anosim, ProgressCadence) {
    Tindexoptions o = quiet();
    const Tmyarray a = design({{1, 0}, {1, 1}, {1, 5}, {2, 10}, {2, 11}, {2, 4}});
    std::vector<int> seen;
    const Tprogress record = [&](int percent) { seen.push_back(percent); };
    anosim::onewaytest(a, EUCLIDEANINDEX, o, 2500, record);
    // Before permutations 1000 and 2000: Trunc((100c - 100)/P).
    EXPECT_EQ(seen, (std::vector<int>{39, 79}));
    seen.clear();
    Tpairresults pr;
    anosim::pairtests(a, EUCLIDEANINDEX, o, 2500, pr, record);
    // Before pair permutations k = 0, 1000, 2000.
    EXPECT_EQ(seen, (std::vector<int>{0, 40, 80}));
    seen.clear();
    permanova::onewaytest(a, EUCLIDEANINDEX, o, 2500, false, record);
    EXPECT_EQ(seen, (std::vector<int>{40, 80}));
}

TEST(Anosim, HolmSkipsPairsNotComputed) {
    // Pairs (3,1) and (3,2) not computed: the marker takes no part, (2,1) is marked.
    TarrayDD p = makematrix(3, 3);
    p[2][1] = p[1][2] = 0.01;
    p[3][1] = p[1][3] = p[3][2] = p[2][3] = notcomputed;
    std::vector<std::vector<bool>> sig(4, std::vector<bool>(4, false));
    sequentialbonferroni(p, 3, sig);
    EXPECT_TRUE(sig[2][1]);
    EXPECT_FALSE(sig[3][1]);
    EXPECT_FALSE(sig[3][2]);
    // Holm on computed values: 0.01 < 0.05/3, 0.02 < 0.05/2, 0.06 > 0.05.
    p[3][1] = p[1][3] = 0.02;
    p[3][2] = p[2][3] = 0.06;
    sig.assign(4, std::vector<bool>(4, false));
    sequentialbonferroni(p, 3, sig);
    EXPECT_TRUE(sig[2][1] && sig[3][1] && sig[1][3]);
    EXPECT_FALSE(sig[3][2]);
}

TEST(Permanova, OneWayMatchesVegan) {
    const Tmyarray a = design(oneway);
    Tindexoptions o = quiet();
    // vegan 2.6-4 adonis2(vegdist(x, m) ~ g): SumOfSqs, F, Pr(>F) with 99999 permutations; pairs
    // by adonis2 on the pair's rows.
    const struct {
        int index;
        double SST, SSW, F, plow, phigh, F21, F31, F32;
    } cases[] = {{EUCLIDEANINDEX, 149.86666666666667, 87.633333333333326, 4.2609357170026625, 0.0001, 0.002,
                  3.2415458937198065, 4.6831011730205265, 4.6509589041095882},
                 {BRAYCURTISINDEX, 0.91018037825681841, 0.59223607170738957, 3.2211240254192219, 0.002, 0.009,
                  1.7608322072160845, 4.2397995946204414, 3.5123814723886362}};
    for (const auto& c : cases) {
        setseed(-2);
        const permanova::Toneway r = permanova::onewaytest(a, c.index, o, 9999, false, {});
        ASSERT_EQ(r.error, "");
        EXPECT_NEAR(r.ss.SST, c.SST, 1e-10 * c.SST);
        EXPECT_NEAR(r.ss.SSW, c.SSW, 1e-10 * c.SST);
        EXPECT_NEAR(r.F, c.F, 1e-10 * c.F);
        EXPECT_GT(r.p, c.plow);
        EXPECT_LT(r.p, c.phigh);
        Tpairresults pr;
        permanova::pairtests(a, c.index, o, 99, false, pr, {});
        EXPECT_NEAR(pr.stat[2][1], c.F21, 1e-10 * c.F21);
        EXPECT_NEAR(pr.stat[3][1], c.F31, 1e-10 * c.F31);
        EXPECT_NEAR(pr.stat[2][3], c.F32, 1e-10 * c.F32);
    }
}

TEST(Permanova, RepeatedMeasuresMatchVegan) {
    const Tmyarray a = design(repeated);
    Tindexoptions o = quiet();
    // vegan 2.6-4 adonis2(d ~ subject + g, by = "terms"): F of g; pairs the same on their rows.
    const struct {
        int index;
        double F, F21, F31, F32;
    } cases[] = {{EUCLIDEANINDEX, 27.333333333333314, 17.428571428571416, 41.384615384615309, 15.999999999999972},
                 {BRAYCURTISINDEX, 7.659288929381896, 3.6228396981021804, 9.3558814774209527, 9.8279182731857393}};
    for (const auto& c : cases) {
        setseed(-2);
        const permanova::Toneway r = permanova::onewaytest(a, c.index, o, 999, true, {});
        ASSERT_EQ(r.error, "");
        EXPECT_EQ(r.B, 5);
        EXPECT_NEAR(r.F, c.F, 1e-9 * c.F);
        EXPECT_LT(r.p, 0.05);
        Tpairresults pr;
        permanova::pairtests(a, c.index, o, 99, true, pr, {});
        EXPECT_NEAR(pr.stat[2][1], c.F21, 1e-9 * c.F21);
        EXPECT_NEAR(pr.stat[3][1], c.F31, 1e-9 * c.F31);
        EXPECT_NEAR(pr.stat[3][2], c.F32, 1e-9 * c.F32);
    }
    // Unequal group sizes are refused.
    Trows rows = repeated;
    rows.pop_back();
    const permanova::Toneway r = permanova::onewaytest(design(rows), EUCLIDEANINDEX, o, 9, true, {});
    EXPECT_EQ(r.error, "Repeated measures requires equal N in each group");
    EXPECT_TRUE(r.unequal);
}

TEST(Permanova, OneWayEdgeCases) {
    Tindexoptions o = quiet();
    // {1,2,3} vs {4,5,6}: SST = 17.5, SSW = 4, F = 13.5/(4/4) = 13.5.
    permanova::Toneway r = permanova::onewaytest(design({{1, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}, {2, 6}}),
                                                 EUCLIDEANINDEX, o, 0, false, {});
    EXPECT_DOUBLE_EQ(r.F, 13.5);
    EXPECT_EQ(r.p, 1.0);
    // One Euclidean column gives the one-way ANOVA F (R 4.2 summary(aov(v ~ g))).
    r = permanova::onewaytest(design({{1, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 6}, {3, 7}, {3, 8}, {3, 9}}), EUCLIDEANINDEX,
                              o, 0, false, {});
    EXPECT_NEAR(r.F, 22.499999999999993, 1e-12);
    // Identical rows within groups; a group of one row adds nothing to SSW.
    r = permanova::onewaytest(design({{1, 1}, {1, 1}, {2, 4}, {2, 4}}), EUCLIDEANINDEX, o, 9, false, {});
    EXPECT_EQ(r.error, "Zero within-group sum of squares");
    r = permanova::onewaytest(design({{1, 1}, {1, 3}, {2, 4}}), EUCLIDEANINDEX, o, 0, false, {});
    EXPECT_DOUBLE_EQ(r.ss.SSW, 2.0);
    // A pair whose within sum is 0: p = 1, no F.
    Tpairresults pr;
    permanova::pairtests(design({{1, 1}, {1, 1}, {2, 4}, {2, 4}, {3, 0}, {3, 9}}), EUCLIDEANINDEX, o, 99, false, pr,
                         {});
    EXPECT_EQ(pr.pvals[2][1], 1.0);
    EXPECT_TRUE(std::isnan(pr.stat[2][1]));
    EXPECT_GT(pr.stat[3][1], 0.0);
}

TEST(Permanova, TwoWayMatchesVeganAndAnova) {
    const Tmyarray a = design(twoway, 2);
    Tindexoptions o = quiet();
    // vegan 2.6-4 adonis2(d ~ A*B, by = "terms"), 9999 permutations: SumOfSqs, F, Pr(>F).
    const struct {
        int index;
        double SS[5], F[3], plow[3], phigh[3];
    } cases[] = {
        {EUCLIDEANINDEX,
         {31.888888888888896, 97.444444444444471, 2.1111111111110858, 29.333333333333339, 160.77777777777777},
         {13.045454545454545, 19.931818181818183, 0.43181818181817655},
         {0, 0, 0.7},
         {0.002, 0.001, 0.9}},
        {BRAYCURTISINDEX,
         {0.14886809698336884, 0.41392989427019028, -0.048706357243047393, 0.13002654404237404, 0.64411817805288551},
         {13.738865221383218, 19.100556612592687, -2.2475268077804755},
         {0, 0, 0.99},
         {0.003, 0.001, 1.0001}}};
    for (const auto& c : cases) {
        setseed(-2);
        const permanova::Ttwoway r = permanova::twowaytest(a, c.index, o, 9999, {});
        ASSERT_EQ(r.err, 0);
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR(r.SS[k], c.SS[k], 1e-10 * c.SS[4]) << k;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(r.F[k], c.F[k], 1e-9 * std::abs(c.F[1])) << k;
            EXPECT_GT(r.p[k], c.plow[k]) << k;
            EXPECT_LT(r.p[k], c.phigh[k]) << k;
        }
        EXPECT_EQ((std::vector<int>(r.df, r.df + 5)), (std::vector<int>{1, 2, 2, 12, 17}));
    }
    // One Euclidean column: the two-way ANOVA table (R 4.2 summary(aov(z ~ A*B))).
    Trows one;
    for (const auto& row : twoway)
        one.push_back({row[0], row[1], row[2]});
    const permanova::Ttwoway r = permanova::twowaytest(design(one, 2), EUCLIDEANINDEX, o, 0, {});
    const double SS[] = {4.5, 48, 0, 12, 64.5}, F[] = {4.5, 24, 0};
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(r.SS[k], SS[k], 1e-12) << k;
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(r.F[k], F[k], 1e-12) << k;
        EXPECT_EQ(r.p[k], 1.0);
    }
}

TEST(Permanova, CountsDoNotDependOnThreads) {
    Tindexoptions o = quiet();
    const Tmyarray a = design(oneway), r = design(repeated), t = design(twoway, 2);
    const auto run = [&](int threads) {
        setseed(-6);
        std::vector<double> p;
        p.push_back(static_cast<double>(permanova::onewaytest(a, BRAYCURTISINDEX, o, 2500, false, {}, threads).count));
        p.push_back(static_cast<double>(permanova::onewaytest(r, EUCLIDEANINDEX, o, 2500, true, {}, threads).count));
        Tpairresults pr;
        permanova::pairtests(r, BRAYCURTISINDEX, o, 1500, true, pr, {}, threads);
        p.push_back(pr.pvals[3][1]);
        permanova::pairtests(a, BRAYCURTISINDEX, o, 1500, false, pr, {}, threads);
        p.push_back(pr.pvals[2][1]);
        const permanova::Ttwoway tw = permanova::twowaytest(t, BRAYCURTISINDEX, o, 2500, {}, threads);
        p.insert(p.end(), tw.p, tw.p + 3);
        return p;
    };
    EXPECT_EQ(run(1), run(4));
}

TEST(Permanova, TwoWayUnbalancedAndZeroResidual) {
    Tindexoptions o = quiet();
    // Cell (1,1) holds three rows, the others two: each cell's within sum over its own size.
    // Within sums: (1,1) {0,1,2}: 6/3 = 2; (1,2) {5,7}: 4/2; (2,1) {3,4}: 1/2; (2,2) {9,9}: 0.
    const Trows rows = {{1, 1, 0}, {1, 1, 1}, {1, 1, 2}, {1, 2, 5}, {1, 2, 7},
                        {2, 1, 3}, {2, 1, 4}, {2, 2, 9}, {2, 2, 9}};
    const permanova::Ttwoway r = permanova::twowaytest(design(rows, 2), EUCLIDEANINDEX, o, 0, {});
    EXPECT_NEAR(r.SS[3], 4.5, 1e-12);
    EXPECT_EQ(r.df[3], 5);
    EXPECT_FALSE(r.zeroresidual);
    const permanova::Ttwoway z = permanova::twowaytest(
        design({{1, 1, 0}, {1, 1, 0}, {1, 2, 5}, {1, 2, 5}, {2, 1, 3}, {2, 1, 3}, {2, 2, 9}, {2, 2, 9}}, 2),
        EUCLIDEANINDEX, o, 99, {});
    EXPECT_TRUE(z.zeroresidual);
    EXPECT_EQ(z.SS[3], 0.0);
}

TEST(Anosim, TwoWayMatchesVegan) {
    const Tmyarray a = design(twoway, 2);
    Tindexoptions o = quiet();
    // Mean over the levels of the other factor of vegan 2.6-4 anosim within the level.
    const struct {
        int index;
        double RA, RB;
    } cases[] = {{EUCLIDEANINDEX, 0.65432098765432101, 0.81481481481481488},
                 {BRAYCURTISINDEX, 0.48148148148148145, 0.73662551440329216}};
    for (const auto& c : cases) {
        setseed(-2);
        const anosim::Ttwoway r = anosim::twowaytest(a, c.index, o, 999, {});
        ASSERT_EQ(r.error, "");
        EXPECT_NEAR(r.A.R, c.RA, 1e-12);
        EXPECT_NEAR(r.B.R, c.RB, 1e-12);
        EXPECT_LT(r.B.p, 0.01);
    }
    // A level of B holding rows of a single level of A.
    Trows rows = twoway;
    for (auto& row : rows)
        if (row[1] == 3)
            row[0] = 1;
    EXPECT_EQ(anosim::twowaytest(design(rows, 2), EUCLIDEANINDEX, o, 9, {}).error,
              "Insufficient group level combinations");
    rows.clear();
    for (const auto& row : twoway)
        if (row[1] != 3)
            rows.push_back(row);
    rows.push_back({2, 3, 1, 1, 1});
    EXPECT_EQ(anosim::twowaytest(design(rows, 2), EUCLIDEANINDEX, o, 9, {}).error,
              "Factor B contains level(s) with only one row");
    // P = 0: both p values 1.
    const anosim::Ttwoway none = anosim::twowaytest(a, EUCLIDEANINDEX, o, 0, {});
    EXPECT_EQ(none.A.p, 1.0);
    EXPECT_EQ(none.B.p, 1.0);
}

TEST(Anosim, WithoutReplication) {
    Tindexoptions o = quiet();
    // Spearman's formula by hand in R 4.2 on the ranked dist() of each block.
    setseed(-2);
    anosim::Ttwoway r = anosim::noreptest(design(norep, 2), EUCLIDEANINDEX, o, 999, {});
    EXPECT_NEAR(r.A.R, 0.66666666666666663, 1e-12);
    EXPECT_NEAR(r.B.R, 0.26190476190476192, 1e-12);
    EXPECT_GT(r.A.p, 0.0);
    EXPECT_LE(r.A.p, 1.0);
    // Rows in any order: each combination found by its group numbers.
    Trows shuffled(norep.rbegin(), norep.rend());
    setseed(-2);
    const anosim::Ttwoway s = anosim::noreptest(design(shuffled, 2), EUCLIDEANINDEX, o, 999, {});
    EXPECT_NEAR(s.A.R, r.A.R, 1e-12);
    EXPECT_NEAR(s.B.R, r.B.R, 1e-12);
    // 3 x 3 with the same pattern in every block (columns A and B values additive): R = 1.
    Trows same;
    for (int A = 1; A <= 3; ++A)
        for (int B = 1; B <= 3; ++B)
            same.push_back({double(A), double(B), A * 10.0 + B * B, double(B)});
    r = anosim::noreptest(design(same, 2), EUCLIDEANINDEX, o, 0, {});
    EXPECT_DOUBLE_EQ(r.A.R, 1.0);
    EXPECT_EQ(r.A.p, 1.0);
    EXPECT_EQ(r.B.p, 1.0);
}

TEST(Anosim, TwoWayRefusalsInOrder) {
    const struct {
        Trows rows;
        int groups;
        Ttwowaykind kind;
        std::string message;
    } cases[] = {
        {{{1, 1, 0}, {2, 2, 1}}, 2, Ttwowaykind::anosim, "At least three rows required"},
        {{{1, 0}, {2, 1}, {2, 3}}, 1, Ttwowaykind::permanova, "Two group columns required"},
        {{{1, 1, 0}, {1, 2, 1}, {1, 1, 3}}, 2, Ttwowaykind::anosim, "At least 2 levels required for each factor"},
        {{{1, 1, 0}, {1, 2, 1}, {1, 1, 3}}, 2, Ttwowaykind::permanova, "At least two levels required for each factor"},
        {{{1, 1, 0}, {2, 2, 1}, {1, 3, 3}, {2, 1, 3}},
         2,
         Ttwowaykind::norep,
         "At least 3 levels required for each factor"},
        {{{1, 1, 0}, {2, 2, 1}, {MISSINGINT, 1, 3}},
         2,
         Ttwowaykind::anosim,
         "Group column can not contain unknown values"},
        {{{1, 1, 0}, {1, 2, 1}, {2, 1, 3}, {2, 2, 3}}, 2, Ttwowaykind::permanova, "No replication, not supported"},
        {{{1, 1, 0}, {1, 2, 1}, {2, 1, 3}, {2, 2, 3}, {2, 2, 4}}, 2, Ttwowaykind::permanova, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(twowaycheck(design(c.rows, c.groups), c.kind), c.message) << c.message;
    Trows rows = norep;
    rows[11][1] = 3;
    EXPECT_EQ(twowaycheck(design(rows, 2), Ttwowaykind::norep), "There must be one row for each group combination");
    EXPECT_EQ(twowaycheck(design(norep, 2), Ttwowaykind::norep), "");
}

namespace {

// The shuffles written out as the tests' loops describe them, one ran1 value at a time (1-based
// positions): the exchanges for e = n down to last, and count exchanges of two random positions.
void passdown(std::vector<int>& l, int n, int last) {
    for (int e = n; e >= last; --e) {
        const int k = static_cast<int>(e * ran1()) + 1;
        std::swap(l[static_cast<size_t>(k)], l[static_cast<size_t>(e)]);
    }
}
void exchangepairs(std::vector<int>& l, int n, int count) {
    for (int x = 0; x < count; ++x) {
        const int a = static_cast<int>(n * ran1()) + 1;
        const int b = static_cast<int>(n * ran1()) + 1;
        std::swap(l[static_cast<size_t>(a)], l[static_cast<size_t>(b)]);
    }
}

TarrayI totarray(const std::vector<int>& l) { return TarrayI(l.begin(), l.end()); }

// The ranked distances of some rows (1-based) of a.
TarrayDD rankedrows(const Tmyarray& a, const std::vector<int>& rows) {
    Tindexoptions o = quiet();
    TarrayDD d;
    int err = 0;
    rowsdistance(a, EUCLIDEANINDEX, o, rows, d, err);
    rankdistances(d, static_cast<int>(rows.size()));
    return d;
}

// Transcriptions of the permutation loops of one-way ANOSIM (overall and pairwise), two-way ANOSIM,
// two-way ANOSIM without replication and two-way PERMANOVA, each from ran1 seeded with -2 as the
// program seeds it at start: their p values, which the routines must give exactly.
double onewayoverall(const Tmyarray& a, int P) {
    const int M = a.numrows;
    std::vector<int> rows(static_cast<size_t>(M));
    for (int i = 1; i <= M; ++i)
        rows[static_cast<size_t>(i - 1)] = i;
    const TarrayDD r = rankedrows(a, rows);
    std::vector<int> l(a.group1nums.begin(), a.group1nums.end());
    const double R = anosim::anosimstat(r, totarray(l), M).R;
    long count = 0;
    for (int c = 1; c <= P; ++c) {
        passdown(l, M, 3);
        count += anosim::anosimstat(r, totarray(l), M).R >= R;
    }
    return (count + 1.0) / (P + 1.0);
}

std::vector<double> onewaypairs(const Tmyarray& a, int P) {
    std::vector<double> p;
    for (int c = 1; c <= a.numgroups1; ++c)
        for (int e = 1; e < c; ++e) {
            std::vector<int> rows;
            std::vector<int> l = {0};
            for (int i = 1; i <= a.numrows; ++i)
                if (a.group1nums[static_cast<size_t>(i)] == c || a.group1nums[static_cast<size_t>(i)] == e) {
                    rows.push_back(i);
                    l.push_back(a.group1nums[static_cast<size_t>(i)]);
                }
            const int w = static_cast<int>(rows.size());
            const TarrayDD r = rankedrows(a, rows);
            const double R = anosim::anosimstat(r, totarray(l), w).R;
            long count = 0;
            for (int v = 1; v <= P; ++v) {
                exchangepairs(l, w, w);
                count += anosim::anosimstat(r, totarray(l), w).R >= R;
            }
            p.push_back((count + 1.0) / (P + 1.0));
        }
    return p;
}

// Factor with labels (group column k) tested within the blocks of the other column.
double twowayfactor(const Tmyarray& a, int k, int P) {
    const TarrayI& labels = k == 1 ? a.group1nums : a.group2nums;
    const TarrayI& blocks = k == 1 ? a.group2nums : a.group1nums;
    const int nb = k == 1 ? a.numgroups2 : a.numgroups1;
    std::vector<double> S(static_cast<size_t>(P) + 1, 0.0);
    double sumR = 0;
    for (int b = 1; b <= nb; ++b) {
        std::vector<int> rows, l = {0};
        for (int i = 1; i <= a.numrows; ++i)
            if (blocks[static_cast<size_t>(i)] == b) {
                rows.push_back(i);
                l.push_back(labels[static_cast<size_t>(i)]);
            }
        const int n = static_cast<int>(rows.size());
        const TarrayDD r = rankedrows(a, rows);
        sumR += anosim::anosimstat(r, totarray(l), n).R;
        for (int v = 1; v <= P; ++v) {
            exchangepairs(l, n, a.numrows);
            S[static_cast<size_t>(v)] += anosim::anosimstat(r, totarray(l), n).R;
        }
    }
    const double R = std::min(sumR / nb, 1.0);
    long count = 0;
    for (int v = 1; v <= P; ++v)
        count += std::min(S[static_cast<size_t>(v)] / nb, 1.0) >= R;
    return (count + 1.0) / (P + 1.0);
}

// Without replication: the rank pattern of block c (the lower triangle of the ranks of its rows,
// level i at row pi[i]) into column c of V, and the mean Spearman correlation of the columns.
void blockpattern(const Tmyarray& a, const TarrayI& labels, const TarrayI& blocks, int L, int c,
                  const std::vector<int>& pi, std::vector<double>& V) {
    const int Z = L * (L - 1) / 2;
    std::vector<int> rows(static_cast<size_t>(L));
    for (int i = 1; i <= a.numrows; ++i)
        if (blocks[static_cast<size_t>(i)] == c)
            rows[static_cast<size_t>(pi[static_cast<size_t>(labels[static_cast<size_t>(i)])] - 1)] = i;
    const TarrayDD r = rankedrows(a, rows);
    int z = 0;
    for (int i = 2; i <= L; ++i)
        for (int j = 1; j < i; ++j)
            V[static_cast<size_t>((c - 1) * Z + z++)] = r[static_cast<size_t>(i)][static_cast<size_t>(j)];
}

double meanspearman(const std::vector<double>& V, int Z, int C) {
    double sum = 0;
    for (int c1 = 2; c1 <= C; ++c1)
        for (int c2 = 1; c2 < c1; ++c2) {
            double D = 0;
            for (int z = 0; z < Z; ++z) {
                const double x = V[static_cast<size_t>((c1 - 1) * Z + z)] - V[static_cast<size_t>((c2 - 1) * Z + z)];
                D += x * x;
            }
            sum += 1 - 6 * D / (Z * (static_cast<double>(Z) * Z - 1));
        }
    return sum / (C * (C - 1) / 2.0);
}

double norepfactor(const Tmyarray& a, int k, int P) {
    const TarrayI& labels = k == 1 ? a.group1nums : a.group2nums;
    const TarrayI& blocks = k == 1 ? a.group2nums : a.group1nums;
    const int L = k == 1 ? a.numgroups1 : a.numgroups2, C = k == 1 ? a.numgroups2 : a.numgroups1;
    const int Z = L * (L - 1) / 2;
    std::vector<int> pi(static_cast<size_t>(L) + 1);
    for (int i = 1; i <= L; ++i)
        pi[static_cast<size_t>(i)] = i;
    std::vector<double> V(static_cast<size_t>(Z) * C);
    for (int c = 1; c <= C; ++c)
        blockpattern(a, labels, blocks, L, c, pi, V);
    const double R = meanspearman(V, Z, C);
    long count = 0;
    for (int v = 1; v <= P; ++v) {
        for (int c = 1; c <= C; ++c) { // π carries on from block to block
            exchangepairs(pi, L, L);
            blockpattern(a, labels, blocks, L, c, pi, V);
        }
        count += meanspearman(V, Z, C) >= R;
    }
    return (count + 1.0) / (P + 1.0);
}

// One-way PERMANOVA's pairwise tests (without repeated measures): F = (SST - SSW)/(SSW/(w - 2))
// of the pair's squared Euclidean distances after w exchanges of two random rows.
std::vector<double> permanovapairs(const Tmyarray& a, int P) {
    std::vector<double> p;
    for (int c = 1; c <= a.numgroups1; ++c)
        for (int e = 1; e < c; ++e) {
            std::vector<int> rows, l = {0};
            for (int i = 1; i <= a.numrows; ++i)
                if (a.group1nums[static_cast<size_t>(i)] == c || a.group1nums[static_cast<size_t>(i)] == e) {
                    rows.push_back(i);
                    l.push_back(a.group1nums[static_cast<size_t>(i)]);
                }
            const int w = static_cast<int>(rows.size());
            Tindexoptions o = quiet();
            TarrayDD d;
            int err = 0;
            rowsdistance(a, EUCLIDEANINDEX, o, rows, d, err);
            const auto fvalue = [&]() {
                double total = 0, within = 0;
                int nc = 0, ne = 0;
                for (int i = 1; i <= w; ++i)
                    (l[static_cast<size_t>(i)] == c ? nc : ne) += 1;
                for (int i = 1; i <= w; ++i)
                    for (int j = 1; j < i; ++j) {
                        const double sq = d[static_cast<size_t>(i)][static_cast<size_t>(j)] *
                                          d[static_cast<size_t>(i)][static_cast<size_t>(j)];
                        total += sq;
                        if (l[static_cast<size_t>(i)] == l[static_cast<size_t>(j)])
                            within += sq / (l[static_cast<size_t>(i)] == c ? nc : ne);
                    }
                return (total / w - within) / (within / (w - 2));
            };
            const double F = fvalue();
            long count = 0;
            for (int v = 1; v <= P; ++v) {
                exchangepairs(l, w, w);
                count += fvalue() >= F;
            }
            p.push_back((count + 1.0) / (P + 1.0));
        }
    return p;
}

// Two-way PERMANOVA from the squared Euclidean distances: SS_W of a labelling = Σ over its groups
// of the sum of the squared distances within the group over its size.
std::vector<double> twowaypermanova(const Tmyarray& a, int P, std::vector<double>& F) {
    const int M = a.numrows, na = a.numgroups1, nb = a.numgroups2;
    TarrayDD d;
    int err = 0;
    indexdistance(EUCLIDEANINDEX, a.arr, d, M, a.numcolumns, err);
    std::vector<int> A(a.group1nums.begin(), a.group1nums.end()), B(a.group2nums.begin(), a.group2nums.end());
    const auto within = [&](const std::vector<int>& g, int groups) {
        std::vector<double> sum(static_cast<size_t>(groups) + 1, 0.0);
        std::vector<int> size(static_cast<size_t>(groups) + 1, 0);
        for (int i = 1; i <= M; ++i) {
            ++size[static_cast<size_t>(g[static_cast<size_t>(i)])];
            for (int j = 1; j < i; ++j)
                if (g[static_cast<size_t>(i)] == g[static_cast<size_t>(j)])
                    sum[static_cast<size_t>(g[static_cast<size_t>(i)])] +=
                        d[static_cast<size_t>(i)][static_cast<size_t>(j)] *
                        d[static_cast<size_t>(i)][static_cast<size_t>(j)];
        }
        double w = 0;
        for (int q = 1; q <= groups; ++q)
            if (size[static_cast<size_t>(q)] > 0)
                w += sum[static_cast<size_t>(q)] / size[static_cast<size_t>(q)];
        return w;
    };
    double total = 0;
    for (int i = 1; i <= M; ++i)
        for (int j = 1; j < i; ++j)
            total +=
                d[static_cast<size_t>(i)][static_cast<size_t>(j)] * d[static_cast<size_t>(i)][static_cast<size_t>(j)];
    const double SST = total / M;
    const auto fvalues = [&]() {
        std::vector<int> cell(static_cast<size_t>(M) + 1);
        for (int i = 1; i <= M; ++i)
            cell[static_cast<size_t>(i)] = (A[static_cast<size_t>(i)] - 1) * nb + B[static_cast<size_t>(i)];
        const double SSA = SST - within(A, na), SSB = SST - within(B, nb), SSR = within(cell, na * nb);
        const double SSAB = SST - SSR - SSA - SSB;
        const double MSR = SSR / (M - na * nb);
        return std::vector<double>{SSA / (na - 1) / MSR, SSB / (nb - 1) / MSR, SSAB / ((na - 1) * (nb - 1)) / MSR};
    };
    F = fvalues();
    std::vector<long> count(3, 0);
    for (int c = 1; c <= P; ++c) {
        for (int r = M; r >= 3; --r) {
            const int k = static_cast<int>(r * ran1()) + 1;
            std::swap(A[static_cast<size_t>(k)], A[static_cast<size_t>(r)]);
            std::swap(B[static_cast<size_t>(k)], B[static_cast<size_t>(r)]);
        }
        const std::vector<double> Fs = fvalues();
        for (int q = 0; q < 3; ++q)
            count[static_cast<size_t>(q)] += Fs[static_cast<size_t>(q)] >= F[static_cast<size_t>(q)];
    }
    std::vector<double> p;
    for (long n : count)
        p.push_back((n + 1.0) / (P + 1.0));
    return p;
}

} // namespace

// The first labellings of the shuffles are those of the loops written out (the vector never reset),
// and every p value after start (ran1 seeded with -2) is the one the loops give: one-way ANOSIM and
// its pairs, two-way ANOSIM with and without replication, one-way PERMANOVA's pairs, two-way
// PERMANOVA.
TEST(Anosim, PermutationsShuffleAsTheirLoopsSay) {
    TarrayD u(41);
    std::vector<int> mine = {0, 1, 1, 2, 2, 3, 3, 3}, theirs = mine;
    for (int c = 0; c < 3; ++c) { // the overall test's pass down to 3: 5 values of 7 rows
        setseed(-2);
        for (int k = 0; k <= c; ++k)
            passdown(theirs, 7, 3);
        setseed(-2);
        std::vector<int> l(mine.begin() + 1, mine.end());
        for (int k = 0; k <= c; ++k) {
            ran1fill(u, 5);
            fisheryates(l.data(), 7, &u[1], 3);
        }
        EXPECT_EQ(std::vector<int>(theirs.begin() + 1, theirs.end()), l) << c;
        theirs = mine;
    }
    for (int c = 0; c < 3; ++c) { // a pair's 7 exchanges of two random rows: 14 values
        setseed(-2);
        for (int k = 0; k <= c; ++k)
            exchangepairs(theirs, 7, 7);
        setseed(-2);
        std::vector<int> l(mine.begin() + 1, mine.end());
        for (int k = 0; k <= c; ++k) {
            ran1fill(u, 14);
            randomexchanges(l.data(), 7, 7, &u[1]);
        }
        EXPECT_EQ(std::vector<int>(theirs.begin() + 1, theirs.end()), l) << c;
        theirs = mine;
    }

    Tindexoptions o = quiet();
    const int P = 999;
    // Groups that hardly differ, so that the p values lie well inside (0, 1): the rows in groups by
    // turns (two-way: A by twos and B by threes, three rows in each combination).
    Trows weakone = oneway, weaktwo = twoway;
    for (size_t i = 0; i < weakone.size(); ++i)
        weakone[i][0] = static_cast<double>(i % 3 + 1);
    for (size_t i = 0; i < weaktwo.size(); ++i) {
        weaktwo[i][0] = static_cast<double>(i % 2 + 1);
        weaktwo[i][1] = static_cast<double>(i % 3 + 1);
    }
    const Tmyarray one = design(weakone), two = design(weaktwo, 2), nor = design(norep, 2);
    setseed(-2);
    const double overall = onewayoverall(one, P);
    setseed(-2);
    EXPECT_EQ(anosim::onewaytest(one, EUCLIDEANINDEX, o, P, {}).p, overall);
    setseed(-2);
    const std::vector<double> pairs = onewaypairs(one, P);
    setseed(-2);
    Tpairresults pr;
    anosim::pairtests(one, EUCLIDEANINDEX, o, P, pr, {});
    EXPECT_EQ(pr.pvals[2][1], pairs[0]);
    EXPECT_EQ(pr.pvals[3][1], pairs[1]);
    EXPECT_EQ(pr.pvals[3][2], pairs[2]);

    setseed(-2);
    const double twA = twowayfactor(two, 1, P), twB = twowayfactor(two, 2, P);
    setseed(-2);
    const anosim::Ttwoway tw = anosim::twowaytest(two, EUCLIDEANINDEX, o, P, {});
    EXPECT_EQ(tw.A.p, twA);
    EXPECT_EQ(tw.B.p, twB);

    setseed(-2);
    const double nrA = norepfactor(nor, 1, P), nrB = norepfactor(nor, 2, P);
    setseed(-2);
    const anosim::Ttwoway nr = anosim::noreptest(nor, EUCLIDEANINDEX, o, P, {});
    EXPECT_EQ(nr.A.p, nrA);
    EXPECT_EQ(nr.B.p, nrB);

    setseed(-2);
    const std::vector<double> ppairs = permanovapairs(one, P);
    setseed(-2);
    Tpairresults pp;
    permanova::pairtests(one, EUCLIDEANINDEX, o, P, false, pp, {});
    EXPECT_EQ(pp.pvals[2][1], ppairs[0]);
    EXPECT_EQ(pp.pvals[3][1], ppairs[1]);
    EXPECT_EQ(pp.pvals[3][2], ppairs[2]);

    setseed(-2);
    std::vector<double> F;
    const std::vector<double> pm = twowaypermanova(two, P, F);
    setseed(-2);
    const permanova::Ttwoway pw = permanova::twowaytest(two, EUCLIDEANINDEX, o, P, {});
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(pw.F[k], F[static_cast<size_t>(k)], 1e-9 * F[static_cast<size_t>(k)]) << k;
        EXPECT_EQ(pw.p[k], pm[static_cast<size_t>(k)]) << k;
    }
}
