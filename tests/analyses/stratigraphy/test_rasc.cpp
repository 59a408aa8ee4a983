// Ranking and scaling of stratigraphic events. No peer packages the method: the ranking cases and
// the neighbour distances are worked by hand; the normal distribution function, dense ranks and
// the quadratic line of correlation are compared with SciPy 1.10 / NumPy.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "analyses/stratigraphy/rasc.h"

using ::testing::ElementsAre;

namespace {

// A selection from rows of cells (one row per well), used from index 1.
TarrayDD wells(const std::vector<std::vector<double>>& rows) {
    TarrayDD a(rows.size() + 1);
    for (size_t r = 0; r < rows.size(); ++r) {
        a[r + 1].assign(1, 0.0);
        a[r + 1].insert(a[r + 1].end(), rows[r].begin(), rows[r].end());
    }
    return a;
}

// The ranking alone (scaling = false leaves the pair scores of the ranking in s) or both.
rasc::Trasc runon(const std::vector<std::vector<double>>& rows, int kc = 1, double tol = 0, int mc1 = 1, int mc2 = 1,
                  bool scaling = true) {
    rasc::Trasc r;
    r.kc = kc;
    r.tol = tol;
    r.mc1 = mc1;
    r.mc2 = mc2;
    rasc::ranking(r, wells(rows), int(rows.size()), int(rows[0].size()));
    if (scaling)
        rasc::scaling(r);
    return r;
}

std::vector<int> order(const TarrayD& rank, int N) {
    std::vector<int> o;
    for (int p = 1; p <= N; ++p)
        o.push_back(int(rank[size_t(p)]));
    return o;
}

std::vector<int> order(const TarrayI& codes, int N) { return {codes.begin() + 1, codes.begin() + 1 + N}; }

// A ranking state on given pair scores s[1..N][1..N] (event-number order), ready for the presort.
rasc::Trasc onscores(const std::vector<std::vector<double>>& s, double tol = 0) {
    rasc::Trasc r;
    r.N = int(s.size());
    r.tol = tol;
    r.s = makematrix(r.N, r.N);
    for (int i = 1; i <= r.N; ++i)
        for (int j = 1; j <= r.N; ++j)
            r.s[size_t(i)][size_t(j)] = s[size_t(i - 1)][size_t(j - 1)];
    return r;
}

// A scaling state on a given upper-triangle deviate matrix (lower triangle = counts).
rasc::Trasc onz(const std::vector<std::vector<double>>& z) {
    rasc::Trasc r;
    r.N = int(z.size());
    r.z = makematrix(r.N, r.N);
    for (int i = 1; i <= r.N; ++i)
        for (int j = 1; j <= r.N; ++j)
            r.z[size_t(i)][size_t(j)] = z[size_t(i - 1)][size_t(j - 1)];
    r.qdar.assign(size_t(r.N) + 2, 0.0);
    for (TarrayI* a : {&r.mpair, &r.ircode, &r.jircod, &r.ssize, &r.temporder})
        a->assign(size_t(r.N) + 1, 0);
    r.st.assign(size_t(r.N) + 1, 0.0);
    r.wgt.assign(size_t(r.N) + 1, 0.0);
    for (int p = 1; p <= r.N; ++p)
        r.ircode[size_t(p)] = r.jircod[size_t(p)] = r.temporder[size_t(p)] = p;
    return r;
}

constexpr double X = rasc::saturation;

} // namespace

// Columns C, A, B; the depths put A above B above C in every well where they meet. Worked by hand:
// s[A][B] = 3, s[A][C] = s[B][C] = 2, the rest 0; presort scores C 0, A 2, B 1 give A, B, C at once.
TEST(RascRanking, PresortAndRangesOfAConsistentSet) {
    rasc::Trasc r = runon({{30, 10, 20}, {35, 5, 15}, {0, 12, 18}}, 1, 0, 1, 1, false);
    EXPECT_EQ(r.N, 3);
    EXPECT_DOUBLE_EQ(r.s[2][3], 3);
    EXPECT_DOUBLE_EQ(r.s[3][2], 0);
    EXPECT_DOUBLE_EQ(r.s[2][1], 2);
    EXPECT_DOUBLE_EQ(r.s[1][2], 0);
    EXPECT_THAT(order(r.rank, 3), ElementsAre(2, 3, 1));
    EXPECT_EQ(r.exchanges, 0);
    EXPECT_EQ(r.cycles, 0);
    EXPECT_TRUE(r.rankingerror.empty());
    for (int p = 1; p <= 3; ++p) {
        EXPECT_EQ(r.irange[size_t(p)][1], p - 1);
        EXPECT_EQ(r.irange[size_t(p)][2], p + 1);
        EXPECT_EQ(rasc::rangetext(r, p), "");
    }
    rasc::scaling(r);
    EXPECT_EQ(r.scalingiterations, 1);
    EXPECT_THAT(order(r.ircode, 3), ElementsAre(2, 3, 1));
    // The scores in the ranked order: A-B, A-C, B-C.
    EXPECT_DOUBLE_EQ(r.s[1][2], 3);
    EXPECT_DOUBLE_EQ(r.s[1][3], 2);
    EXPECT_DOUBLE_EQ(r.s[3][2], 0);
}

TEST(RascRanking, TiesCountHalfAndAreNotExchanged) {
    // Events level in every well: 0.5 each way per well, no exchange.
    const rasc::Trasc r = runon({{10, 10}, {20, 20}, {5, 5}});
    EXPECT_DOUBLE_EQ(r.s[1][2], 1.5);
    EXPECT_DOUBLE_EQ(r.s[2][1], 1.5);
    EXPECT_EQ(r.exchanges, 0);
    // One tie and one well each way: 1.5 both ways.
    const rasc::Trasc t = runon({{10, 10}, {10, 20}, {20, 10}});
    EXPECT_DOUBLE_EQ(t.s[1][2], 1.5);
    EXPECT_DOUBLE_EQ(t.s[2][1], 1.5);
}

TEST(RascRanking, ToleranceDecidesAnExchange) {
    struct Case {
        double tol;
        int exchanges;
    };
    for (const Case c : {Case{0.5, 0}, Case{0.49, 1}, Case{0, 1}}) {
        // Event 2 precedes event 1 by 2.5 to 2.
        rasc::Trasc r = onscores({{0, 2}, {2.5, 0}}, c.tol);
        r.rank = {0, 1, 2};
        r.s2 = r.s;
        rasc::haymethod(r);
        EXPECT_EQ(r.exchanges, c.exchanges) << c.tol;
        EXPECT_THAT(order(r.rank, 2), c.exchanges ? ElementsAre(2, 1) : ElementsAre(1, 2));
    }
}

TEST(RascRanking, WellAndPairThresholds) {
    // Column 2 occurs in one well only; the missing value counts as absent.
    const std::vector<std::vector<double>> rows = {
        {10, 0, 20, 30}, {12, 5, 25, MISSING}, {11, 0, 0, 40}, {15, 0, 16, 50}};
    const rasc::Trasc r = runon(rows, 3, 0, 1, 1, false);
    EXPECT_EQ(r.N, 3);
    EXPECT_THAT(order(r.eventindices, 3), ElementsAre(1, 3, 4));
    // Events 1 and 2 (columns 1 and 3) meet in 3 wells, 2 and 3 (columns 3 and 4) in 2.
    EXPECT_DOUBLE_EQ(r.s[1][2] + r.s[2][1], 3);
    EXPECT_DOUBLE_EQ(r.s[2][3] + r.s[3][2], 2);
    const rasc::Trasc dropped = runon(rows, 3, 0, 3, 1, false);
    EXPECT_DOUBLE_EQ(dropped.s[1][2] + dropped.s[2][1], 3);
    EXPECT_DOUBLE_EQ(dropped.s[2][3], 0);
    EXPECT_DOUBLE_EQ(dropped.s[3][2], 0);
}

// A before B (3 to 1), B before C (4 to 1), C before A (5 to 1): position 1 cycles through the three
// events until, after 101 exchanges with a full history, the weakest link A-B is broken. With it
// gone the only order left is B, C, A; the link is restored at the end.
TEST(RascRanking, ThreeEventCircleIsBrokenAtItsWeakestLinkAndRestored) {
    rasc::Trasc r = onscores({{0, 3, 1}, {1, 0, 4}, {5, 1, 0}});
    rasc::presort(r);
    rasc::haymethod(r);
    EXPECT_TRUE(r.rankingerror.empty());
    EXPECT_EQ(r.cycles, 1);
    EXPECT_GE(r.exchanges, 101);
    EXPECT_THAT(order(r.rank, 3), ElementsAre(2, 3, 1));
    for (int p = 1; p <= 3; ++p)
        for (int q = 1; q <= 3; ++q)
            EXPECT_DOUBLE_EQ(r.s2[size_t(p)][size_t(q)], r.s[size_t(r.rank[size_t(p)])][size_t(r.rank[size_t(q)])]);
}

// Ten events in a rotational tournament (each precedes the next four by a margin): the cycles
// through position 1 are longer than the history, so the exchanges go on to the limit. The ranking
// stops there with its message and without counters; the ranges and the scaling still follow.
TEST(RascRanking, ExchangeLimit) {
    constexpr int N = 10;
    std::vector<std::vector<double>> s(N, std::vector<double>(N, 0.0));
    for (int i = 0; i < N; ++i)
        for (int d = 1; d <= 4; ++d) {
            const int j = (i + d) % N;
            s[size_t(i)][size_t(j)] = 2 + ((i + 1) * 7 + (j + 1) * 3) % 5;
            s[size_t(j)][size_t(i)] = 1;
        }
    rasc::Trasc r = onscores(s);
    r.M = 0;
    r.events = makematrix(0, N);
    rasc::presort(r);
    rasc::haymethod(r);
    EXPECT_EQ(r.exchanges, rasc::maxexchanges);
    EXPECT_EQ(r.rankingerror, "NUMBER OF ALLOWED MATRIX TRANSFORMATIONS EXCEEDED");
    EXPECT_EQ(r.cycles, 0);
    rasc::computeranges(r);
    EXPECT_EQ(int(r.irange.size()), N + 1);
}

TEST(RascRanking, EventWithoutPairsKeepsItsPresortPlace) {
    // Events Z, X, Y, E, W, V: Z before X before Y before W and V; E meets no event. The presort puts
    // Y (two wins of three) before X (one of two); Hay's method exchanges them around E.
    rasc::Trasc r = onscores({{0, 2, 0, 0, 0, 0},
                              {0, 0, 2, 0, 0, 0},
                              {0, 0, 0, 0, 2, 2},
                              {0, 0, 0, 0, 0, 0},
                              {0, 0, 0, 0, 0, 0},
                              {0, 0, 0, 0, 0, 0}});
    rasc::presort(r);
    const auto at = [&](int event) {
        return int(std::find(r.rank.begin() + 1, r.rank.end(), double(event)) - r.rank.begin());
    };
    EXPECT_THAT(order(r.rank, 6), ElementsAre(1, 3, 2, 4, 5, 6));
    rasc::haymethod(r);
    EXPECT_EQ(r.exchanges, 1);
    EXPECT_THAT(order(r.rank, 6), ElementsAre(1, 2, 3, 4, 5, 6));
    EXPECT_EQ(at(4), 4);
}

// Columns Z, X, Y, E, W, V: Z above X in two wells, X above Y in two, Y above W above V in two; E
// alone in a well of its own. The presort puts Y (two wins of three) before X (one of two) and
// Hay's method exchanges them: the result has no pair whose later event precedes the earlier one
// in more wells, and every range contains its position.
TEST(RascRanking, ToleranceZeroLeavesNoMajorityInversion) {
    const rasc::Trasc r = runon({{1, 2, 0, 0, 0, 0},
                                 {1, 2, 0, 0, 0, 0},
                                 {0, 1, 2, 0, 0, 0},
                                 {0, 1, 2, 0, 0, 0},
                                 {0, 0, 1, 0, 2, 3},
                                 {0, 0, 1, 0, 2, 3},
                                 {0, 0, 0, 5, 0, 0}});
    EXPECT_EQ(r.exchanges, 1);
    EXPECT_EQ(r.cycles, 0);
    EXPECT_THAT(order(r.rank, 6), ElementsAre(1, 2, 3, 5, 4, 6));
    for (int p = 1; p <= r.N; ++p) {
        for (int q = p + 1; q <= r.N; ++q)
            EXPECT_FALSE(r.s2[size_t(p)][size_t(q)] < r.s2[size_t(q)][size_t(p)]) << p << " " << q;
        EXPECT_LT(r.irange[size_t(p)][1], p);
        EXPECT_GT(r.irange[size_t(p)][2], p);
    }
    // E (position 5) meets nothing: it could stand anywhere.
    EXPECT_EQ(rasc::rangetext(r, 5), "-4-1");
}

TEST(RascRanking, RangeTexts) {
    rasc::Trasc r;
    r.irange = {{}, {0, 0, 5}, {0, 1, 3}, {0, 0, 4}, {0, 1, 5}};
    EXPECT_EQ(rasc::rangetext(r, 1), "0-3");
    EXPECT_EQ(rasc::rangetext(r, 2), "");
    EXPECT_EQ(rasc::rangetext(r, 3), "-2-0");
    EXPECT_EQ(rasc::rangetext(r, 4), "-2-0");
    r.irange[4] = {0, 1, 6};
    EXPECT_EQ(rasc::rangetext(r, 4), "-2-1");
}

TEST(RascRanking, SingleEventAndNoEvent) {
    const rasc::Trasc one = runon({{10, 0}, {12, 0}});
    ASSERT_EQ(one.N, 1);
    EXPECT_EQ(one.irange[1][1], 0);
    EXPECT_EQ(one.irange[1][2], 2);
    EXPECT_EQ(rasc::rangetext(one, 1), "");
    EXPECT_EQ(one.scalingiterations, 1);
    EXPECT_DOUBLE_EQ(one.qdar[1], 0);
    EXPECT_THAT(order(one.ircode, 1), ElementsAre(1));
    const rasc::Trasc none = runon({{10, 0}, {12, 0}}, 3);
    EXPECT_EQ(none.N, 0);
}

// SciPy 1.10 scipy.stats.norm.cdf.
TEST(RascScaling, ZtofAgainstScipy) {
    const std::pair<double, double> cases[] = {{-3.5, 0.00023262907903552502}, {-1.645, 0.049984905539121376},
                                               {-0.3, 0.3820885778110474},     {0, 0.5},
                                               {0.7, 0.758036347776927},       {1.645, 0.9500150944608786},
                                               {2.4, 0.9918024640754038},      {5, 0.9999997133484281}};
    for (const auto& [x, p] : cases)
        EXPECT_NEAR(rasc::ZTOF(x), p, 7.5e-8) << x;
}

TEST(RascScaling, DeviatesOfCounts) {
    // Counts above the diagonal for i before j, below for the opposite order.
    rasc::Trasc r = onz({{0, 4, 0, 3}, {0, 0, 0, 0}, {2, 0, 0, 0}, {1, 0, 0, 0}});
    rasc::compute_z(r, X);
    EXPECT_DOUBLE_EQ(r.z[1][2], X); // unanimous
    EXPECT_DOUBLE_EQ(r.z[2][1], rasc::ZTOF(-X) * 4);
    EXPECT_DOUBLE_EQ(r.z[1][3], -X); // unanimous the other way
    EXPECT_DOUBLE_EQ(r.z[3][1], rasc::ZTOF(X) * 2);
    EXPECT_DOUBLE_EQ(r.z[2][3], rasc::nodata);
    EXPECT_NEAR(r.z[1][4], 0.6744897501960817, 1e-6); // SciPy norm.ppf(0.75)
    EXPECT_DOUBLE_EQ(r.z[4][1], 1);
    // Back to counts: the unanimous and mixed pairs recover their counts; no data gives 0.
    rasc::REORD(r, X);
    EXPECT_NEAR(r.z[1][2], 4, 1e-12);
    EXPECT_DOUBLE_EQ(r.z[2][1], 0);
    EXPECT_NEAR(r.z[3][1], 2, 1e-12);
    EXPECT_DOUBLE_EQ(r.z[1][3], 0);
    EXPECT_NEAR(r.z[1][4], 3, 1e-5);
    EXPECT_DOUBLE_EQ(r.z[2][3], 0);
    EXPECT_DOUBLE_EQ(r.z[3][2], 0);
}

TEST(RascScaling, ReordDropsLargeDeviatesAndPermutes) {
    rasc::Trasc r = onz({{0, 3.2, 0.5}, {1, 0, -3.4}, {2, 2, 0}});
    r.temporder = {0, 3, 1, 2};
    rasc::REORD(r, X);
    // Old (1, 2): 3.2 dropped. Old (2, 3): -3.4 is kept as a count. Old (1, 3): 0.5.
    const double f05 = rasc::ZTOF(0.5), fm34 = rasc::ZTOF(-3.4);
    // New position 1 is old 3, 2 is old 1, 3 is old 2.
    EXPECT_DOUBLE_EQ(r.z[2][3], 0);
    EXPECT_DOUBLE_EQ(r.z[3][2], 0);
    EXPECT_DOUBLE_EQ(r.z[2][1], f05 * 2 / (1 - f05));
    EXPECT_DOUBLE_EQ(r.z[1][2], 2);
    EXPECT_DOUBLE_EQ(r.z[3][1], fm34 * 2 / (1 - fm34));
}

// Four events, deviates worked by hand (z34 has no data):
//   pair 1-2: itself 0.5; below (z13 - z23) = 0.8, (z14 - z24) = 0.445 -> 1.745 / 3
//   pair 2-3: above (z13 - z12) = 0.5; itself 0.2; below z34 invalid  -> 0.7 / 2
//   pair 3-4: above (z24 - z23) = 1.0, (z14 - z13) = 0.645; itself 9 invalid -> 1.645 / 2
TEST(RascScaling, UnweightedDistancesWorkedByHand) {
    rasc::Trasc r = onz({{0, 0.5, 1.0, X}, {0, 0, 0.2, 1.2}, {0, 0, 0, 9}, {0, 0, 0, 0}});
    rasc::dist(r, r.qdar, r.mpair, X);
    EXPECT_NEAR(r.qdar[2], 1.745 / 3, 1e-12);
    EXPECT_NEAR(r.qdar[3], 1.745 / 3 + 0.35, 1e-12);
    EXPECT_NEAR(r.qdar[4], 1.745 / 3 + 0.35 + 0.8225, 1e-12);
    EXPECT_THAT(order(r.mpair, 3), ElementsAre(3, 2, 2));
    // Sorting keeps this order; swapping two cumulative distances swaps the codes.
    r.qdar = {0, 0, 2, 1, 3};
    rasc::ORDER(r, r.qdar);
    EXPECT_THAT(order(r.ircode, 4), ElementsAre(1, 3, 2, 4));
    EXPECT_THAT(order(r.temporder, 4), ElementsAre(1, 3, 2, 4));
}

// Nine events, every deviate saturated but the neighbour pairs (0.3) and z18 = z19 = 0.5.
// Pair 8-9: above z78/z79 counts; then five saturated pairs end the direction (j = 1 is not
// reached): (1.345 + 0.3) / 2. Pair 2-3: one usable pair each side, the trailing saturated run of
// four below is not counted: (1.345 + 0.3 + 1.345) / 3.
TEST(RascScaling, RunsOfSaturatedPairs) {
    std::vector<std::vector<double>> z(9, std::vector<double>(9, 0.0));
    for (int i = 0; i < 9; ++i)
        for (int j = i + 1; j < 9; ++j)
            z[size_t(i)][size_t(j)] = j == i + 1 ? 0.3 : X;
    z[0][7] = z[0][8] = 0.5;
    rasc::Trasc r = onz(z);
    rasc::dist(r, r.qdar, r.mpair, X);
    EXPECT_NEAR(r.qdar[9] - r.qdar[8], (1.345 + 0.3) / 2, 1e-12);
    EXPECT_EQ(r.mpair[8], 2);
    EXPECT_NEAR(r.qdar[3] - r.qdar[2], (1.345 + 0.3 + 1.345) / 3, 1e-12);
    EXPECT_EQ(r.mpair[2], 3);
}

// Two events: the only deviate is the pair's own. 3 to 1 gives norm.ppf(0.75) with weight
// exp(-t^2) D / (2 pi w (1 - w)) = 2.154281602851669 (w = 0.75, D = 4; SciPy for the quantile);
// 4 to 0 is saturated and corrected to norm.ppf(3.5 / 4) = 1.1503493803760079. One deviate pair
// has no standard deviation.
TEST(RascScaling, WeightedDistanceOfOnePair) {
    const rasc::Trasc mixed = runon({{1, 2}, {1, 2}, {1, 2}, {2, 1}});
    ASSERT_THAT(order(mixed.ircode, 2), ElementsAre(1, 2));
    EXPECT_NEAR(mixed.qdar[2], 0.6744897501960817, 1e-6);
    EXPECT_NEAR(mixed.wgt[1], 2.154281602851669, 1e-5);
    EXPECT_EQ(mixed.ssize[1], 1);
    EXPECT_DOUBLE_EQ(mixed.st[1], rasc::sdnopairs);
    const rasc::Trasc unanimous = runon({{1, 2}, {1, 2}, {1, 2}, {3, 4}});
    EXPECT_NEAR(unanimous.qdar[2], 1.1503493803760079, 1e-6);
    EXPECT_EQ(unanimous.scalingiterations, 1);
}

// Three events in four wells: 1 before 2 and 2 before 3 three times to one, 1 before 3 always.
// Each neighbour pair has its own deviate t = norm.ppf(0.75) (weight A from D = 4 wells) and one
// deviate pair through the third event, whose saturated member is corrected to norm.ppf(3.5 / 4)
// (combined weight Mw, difference J = 1.1503 - t). Worked with these formulas and SciPy's
// quantiles: e = (t A + Mw J) / (A + Mw), sd = sqrt((S2 - W e^2) / W).
TEST(RascScaling, WeightedDistancesOfThreeEvents) {
    const rasc::Trasc r = runon({{10, 20, 30}, {10, 20, 30}, {10, 30, 20}, {20, 10, 30}});
    ASSERT_THAT(order(r.ircode, 3), ElementsAre(1, 2, 3));
    EXPECT_EQ(r.scalingiterations, 1);
    for (int i = 1; i <= 2; ++i) {
        EXPECT_NEAR(r.qdar[size_t(i + 1)] - r.qdar[size_t(i)], 0.6158984162198169, 1e-6) << i;
        EXPECT_NEAR(r.wgt[size_t(i)], 3.055620731617977, 1e-5) << i;
        EXPECT_NEAR(r.st[size_t(i)], 0.09058178228812928, 1e-5) << i;
        EXPECT_EQ(r.ssize[size_t(i)], 2) << i;
    }
}

// Three wells whose weighted distances reorder the events at every pass: the fifth pass ends the
// iteration; the scaled order is still sorted by cumulative distance.
TEST(RascScaling, FivePassesWhenTheOrderKeepsChanging) {
    const rasc::Trasc r = runon({{1, 4, 2, 0}, {1, 6, 4, 2}, {3, 0, 0, 0}});
    EXPECT_EQ(r.scalingiterations, rasc::maxpasses);
    for (int p = 1; p < r.N; ++p)
        EXPECT_LE(r.qdar[size_t(p)], r.qdar[size_t(p + 1)]);
    std::vector<int> sorted = order(r.ircode, r.N);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_THAT(sorted, ElementsAre(1, 2, 3, 4));
}

// SciPy 1.10 scipy.stats.rankdata(method="dense").
TEST(RascPlots, DenseRanksAgainstScipy) {
    EXPECT_THAT(rasc::denseranks({0, 10, 20, 20, 35}, 4), ElementsAre(0, 1, 2, 2, 3));
    EXPECT_THAT(rasc::denseranks({0, 5.5, -1, 3, 5.5, 3, 8, -1}, 7), ElementsAre(0, 3, 1, 2, 3, 2, 4, 1));
}

// NumPy polyfit(x, y, 2) where the vertex lies left of x[1]; where it lies inside, the straight
// line of polyfit(x, y, 1).
TEST(RascPlots, LineOfCorrelation) {
    struct Case {
        TarrayD y;
        double c1, c2, c3;
    };
    const TarrayD x = {0, 1, 2, 3, 4, 5};
    for (const Case& c :
         {Case{{0, 2.0, 2.9, 5.1, 8.8, 14.2}, 2.76, -1.47, 0.75}, Case{{0, 1.0, 4.2, 5.1, 4.0, 0.8}, 3.2, -0.06, 0}}) {
        TarrayE coef;
        ASSERT_TRUE(rasc::fitquad(x, c.y, coef, 5));
        EXPECT_NEAR(double(coef[1]), c.c1, 1e-10);
        EXPECT_NEAR(double(coef[2]), c.c2, 1e-10);
        EXPECT_NEAR(double(coef[3]), c.c3, 1e-10);
    }
    // An exact quadratic (vertex left of the data) leaves no residual.
    TarrayD y(6, 0.0);
    for (int i = 1; i <= 5; ++i)
        y[size_t(i)] = 1 + 2 * x[size_t(i)] + 0.5 * x[size_t(i)] * x[size_t(i)];
    TarrayE coef;
    ASSERT_TRUE(rasc::fitquad(x, y, coef, 5));
    for (int i = 1; i <= 5; ++i)
        EXPECT_NEAR(rasc::quadat(coef, x[size_t(i)]), y[size_t(i)], 1e-12);
    // Too few points or no spread in x: no line.
    EXPECT_FALSE(rasc::fitquad(x, y, coef, 2));
    EXPECT_FALSE(rasc::fitquad({0, 2, 2, 2}, {0, 1, 2, 3}, coef, 3));
}

TEST(RascPlots, WellPointsCountsAndDeviations) {
    const std::vector<std::vector<double>> rows = {
        {10, 20, 30, 40, 0}, {15, 0, 0, 45, 0}, {10, MISSING, 20, 30, 0}, {5, 7, 12, 13, 50}};
    const rasc::Trasc r = runon(rows, 2);
    ASSERT_EQ(r.N, 4); // column 5 occurs once
    const rasc::Twellpoints p = rasc::wellpoints(r, wells(rows), 3, false, true);
    EXPECT_EQ(p.n, 3); // the missing cell is no point
    EXPECT_THAT(p.cols, ElementsAre(0, 1, 3, 4));
    EXPECT_THAT(p.y, ElementsAre(0, 1, 2, 3));
    EXPECT_THAT(rasc::eventcounts(wells(rows), 4, 5), ElementsAre(0, 5, 4, 3, 2));
    // The event below the threshold has no deviation anywhere; a well with two points has no line.
    const TarrayD none = rasc::deviations(r, wells(rows), 5, false, false);
    EXPECT_TRUE(std::all_of(none.begin() + 1, none.end(), ismissing));
    const TarrayD dev = rasc::deviations(r, wells(rows), 4, false, false);
    EXPECT_FALSE(ismissing(dev[1]));
    EXPECT_NEAR(dev[1], 0, 1e-9); // depths on a straight line
    EXPECT_TRUE(ismissing(dev[2]));
    EXPECT_FALSE(ismissing(dev[3]));
}

// Cumulative distances 0, 0.5, 0.5, 2: the equal pair merges first at 0, then 2 with 1, then 4
// (whose nearest active position above is 1).
TEST(RascPlots, DendrogramMerges) {
    rasc::Trasc r;
    r.N = 4;
    r.qdar = {0, 0, 0.5, 0.5, 2.0, 0};
    const std::vector<rasc::Tmerge> m = rasc::dendrogram(r);
    ASSERT_EQ(m.size(), 3U);
    EXPECT_EQ(m[0].j, 3);
    EXPECT_EQ(m[0].q, 2);
    EXPECT_DOUBLE_EQ(m[0].d, 0);
    EXPECT_EQ(m[1].j, 2);
    EXPECT_EQ(m[1].q, 1);
    EXPECT_DOUBLE_EQ(m[1].d, 0.5);
    EXPECT_EQ(m[2].j, 4);
    EXPECT_EQ(m[2].q, 1);
    EXPECT_DOUBLE_EQ(m[2].d, 1.5);
    // Distances of 99 and more still merge.
    r.qdar = {0, 0, 150, 400, 401, 0};
    EXPECT_EQ(rasc::dendrogram(r).size(), 3U);
}
