// Constrained optimization engine: section tables, coexistence, penalties, the index sorts, the
// first sequence, the moves and the annealing schedule. No peer packages this method: the
// penalties below are worked by hand from the placement rules, and the search is checked against
// an exhaustive search over all sequences of small data sets.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>

#include "analyses/stratigraphy/conop.h"
#include "numlib/random.h"

using ::testing::ElementsAre;

namespace {

// A selection: one row per section, FAD and LAD level of each taxon in turn (0 = not observed).
TarrayDD sections(const std::vector<std::vector<double>>& rows) {
    TarrayDD a(rows.size() + 1);
    for (size_t r = 0; r < rows.size(); ++r) {
        a[r + 1].assign(1, 0.0);
        a[r + 1].insert(a[r + 1].end(), rows[r].begin(), rows[r].end());
    }
    return a;
}

Tconopengine built(const std::vector<std::vector<double>>& rows) {
    Tconopengine e;
    e.setup(sections(rows), int(rows.size()), int(rows[0].size()));
    return e;
}

// A sequence from the positions of the events 1..TWOSPC (FADs, then LADs).
TarrayI seq(std::vector<int> positions) {
    positions.insert(positions.begin(), 0);
    return positions;
}

double penalty(Tconopengine& e, const TarrayI& s) {
    double p = -1;
    e.FNABR(s, p);
    return p;
}

// Placed level of taxon t's event of the type (1 FAD, 2 LAD) in the section.
double placed(const Tconopengine& e, int taxon, int type, int section) {
    for (int i = 1; i <= e.NOBS; ++i)
        if (e.EVENTS[size_t(i)][1] == taxon && e.EVENTS[size_t(i)][2] == type)
            return e.EVENTS[size_t(i)][size_t(5 + section)];
    return -1;
}

// Every sequence of the engine's events that keeps each FAD below its LAD and respects the
// coexistence constraints, with the least penalty among them.
double exhaustiveminimum(Tconopengine& e) {
    std::vector<int> order(size_t(e.TWOSPC));
    std::iota(order.begin(), order.end(), 1);
    double best = 1e300;
    TarrayI s(size_t(e.TWOSPC) + 1, 0);
    do {
        for (int k = 0; k < e.TWOSPC; ++k)
            s[size_t(order[size_t(k)])] = k + 1;
        bool valid = true;
        for (int i = 1; i <= e.NSPC && valid; ++i) {
            valid = s[size_t(i)] < s[size_t(e.NSPC + i)];
            for (int j = 1; j <= e.NSPC && valid; ++j)
                valid = i == j || e.COEXST[size_t(i)][size_t(j)] == 0 || s[size_t(e.NSPC + i)] > s[size_t(j)];
        }
        if (valid)
            best = std::min(best, penalty(e, s));
    } while (std::next_permutation(order.begin(), order.end()));
    return best;
}

} // namespace

TEST(ConopSort, ShellOrderOfTiesIsKept) {
    // Traced by hand: the first gap moves entry 4 before entry 1, and equal keys are then left
    // alone (a stable sort would give 2 4 1 3); in the second case the insertion passes equal keys.
    struct Case {
        std::vector<double> keys;
        std::vector<int> order;
    } cases[] = {{{2, 1, 2, 1}, {4, 2, 3, 1}},
                 {{3, 1, 1}, {3, 2, 1}},
                 {{5, 4, 3, 2, 1, 0, -1, -2}, {8, 7, 6, 5, 4, 3, 2, 1}},
                 {{7}, {1}}};
    for (const Case& c : cases) {
        const int n = int(c.keys.size());
        TarrayD key(1, 0.0);
        key.insert(key.end(), c.keys.begin(), c.keys.end());
        TarrayI ikey(key.begin(), key.end());
        TarrayI q(size_t(n) + 1, 0), iq(size_t(n) + 1, 0);
        Tconopengine::ASORT(key, q, n);
        Tconopengine::IASORT(ikey, iq, n);
        EXPECT_EQ(std::vector<int>(q.begin() + 1, q.end()), c.order);
        EXPECT_EQ(std::vector<int>(iq.begin() + 1, iq.end()), c.order);
    }
}

TEST(ConopTables, RowsTargetsAndCoexistence) {
    // Section 1: taxa 1 and 2 overlap, taxon 3 lies above both. Section 2: taxon 3 is missing and
    // taxon 2 ends below taxon 1's start. An empty cell is not an observation.
    Tconopengine e = built({{1, 3, 2, 4, 5, 6}, {5, 6, 1, 2, 0, MISSING}});
    EXPECT_EQ(e.NOBS, 6);
    EXPECT_EQ(e.NSE[1], 6);
    EXPECT_EQ(e.NSE[2], 4);
    EXPECT_EQ(e.W[2][3][2], 0.0);
    EXPECT_EQ(e.B[3][2], 0.0);
    // Section 2, rows from the bottom: taxon 2 FAD (1), LAD (2), taxon 1 FAD (5), LAD (6).
    EXPECT_THAT(std::vector<double>({e.BLDSCT[1][6], e.BLDSCT[2][6], e.BLDSCT[3][6], e.BLDSCT[4][6]}),
                ElementsAre(1, 2, 5, 6));
    EXPECT_EQ(e.HOFROW[2], 3);
    EXPECT_EQ(e.LOLROW[2], 2);
    // Taxon 3 is missing in section 2: its FAD targets the highest FAD row, its LAD the lowest LAD row.
    EXPECT_EQ(e.ROWREF[3][3], 3);
    EXPECT_EQ(e.ROWREF[3][4], 2);
    EXPECT_EQ(e.ROWREF[1][3], 3);
    // Overlap in section 1 marks 1-2 both ways; the reversed order in section 2 alone would too.
    EXPECT_EQ(e.COEXST[1][2], 1);
    EXPECT_EQ(e.COEXST[2][1], 1);
    EXPECT_EQ(e.COEXST[1][3], 0);
    EXPECT_EQ(e.COEXST[3][3], 1);

    // Order reversed between two sections without any overlap.
    Tconopengine r = built({{1, 2, 3, 4}, {3, 4, 1, 2}});
    EXPECT_EQ(r.COEXST[1][2], 1);
    EXPECT_EQ(r.COEXST[2][1], 1);
}

TEST(ConopTables, NegativeLevelsLeaveUnobservedEventsOut) {
    // Taxon 2 is not observed in section 1, whose levels run from -5 to 4: its zeros sort between
    // them but fill no row.
    Tconopengine e = built({{-5, -1, 0, 0, 2, 4}, {1, 3, 2, 4, 5, 6}});
    EXPECT_EQ(e.NSE[1], 4);
    EXPECT_THAT(std::vector<double>({e.BLDSCT[1][3], e.BLDSCT[2][3], e.BLDSCT[3][3], e.BLDSCT[4][3]}),
                ElementsAre(-5, -1, 2, 4));
    TarrayI s(7, 0);
    setplatformseed(3);
    e.START(1, Tconopstart::firstsection, s);
    // The missing FAD at the bottom, the missing LAD at the top, the observed order between.
    EXPECT_EQ(s, seq({2, 1, 4, 3, 6, 5}));
}

TEST(ConopTables, EmptySectionIsSkippedAlone) {
    Tconopengine e = built({{1, 2, 3, 4}, {0, 0, 0, MISSING}, {3, 4, 1, 2}});
    EXPECT_THAT(e.emptysections, ElementsAre(2));
    EXPECT_EQ(e.NSE[3], 4);
    // The third section still counts: the first section's order pays there.
    EXPECT_GT(penalty(e, seq({1, 3, 2, 4})), 0.0);
    EXPECT_EQ(placed(e, 1, 1, 2), 0.0);
}

TEST(ConopPenalty, EventCosts) {
    // One section, taxon 1 at levels 5 and 9, taxon 2 at 1 and 20 (rows 1 2 3 4 = 1 5 9 20).
    Tconopengine e = built({{5, 9, 1, 20}});
    e.BVENT(seq({2, 1, 3, 4}));
    e.BTGT(1);
    // EVENTS from the top: taxon 2 LAD, taxon 1 LAD, taxon 1 FAD, taxon 2 FAD.
    struct Case {
        int row;
        double level, cost;
    } cases[] = {{3, 1, 4},   // FAD 5 placed at 1: extension by 4
                 {3, 9, 308}, // FAD placed at 9: contraction, 77 x 4
                 {3, 5, 0},   // at its own level
                 {2, 20, 11}, // LAD 9 placed at 20: extension by 11
                 {2, 5, 308}, // LAD placed at 5: contraction
                 {4, 9, 616}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(e.EPEN(c.row, c.level, 1), c.cost) << c.row << " " << c.level;

    // A taxon not observed in a section costs nothing there wherever it goes.
    Tconopengine two = built({{5, 9, 1, 20}, {1, 2, 0, 0}});
    two.BVENT(seq({4, 3, 1, 2})); // rows 2 and 3: taxon 2's FAD and LAD
    two.BTGT(2);
    EXPECT_EQ(two.EPEN(2, 100, 2), 0.0);
    EXPECT_EQ(two.EPEN(3, -50, 2), 0.0);
}

TEST(ConopPenalty, HandWorkedPlacements) {
    // Section 1: taxon 1 from 1 to 3 overlaps taxon 2 from 2 to 4. Section 2: taxon 1 from 1 to 2
    // ends below taxon 2 from 3 to 4.
    Tconopengine e = built({{1, 3, 2, 4}, {1, 2, 3, 4}});
    // The overlapping order agrees with section 1 (0). In section 2 taxon 2's FAD (target row 3)
    // comes below taxon 1's LAD, placed at row 2: FAD extended by 1. The run of both moves up to
    // row 3 at equal cost (LAD extended by 1), not to row 4 (77 + 2).
    EXPECT_DOUBLE_EQ(penalty(e, seq({1, 2, 3, 4})), 1.0);
    EXPECT_EQ(placed(e, 1, 2, 2), 3.0);
    EXPECT_EQ(placed(e, 2, 1, 2), 3.0);
    EXPECT_EQ(placed(e, 2, 2, 2), 4.0);
    EXPECT_EQ(placed(e, 1, 2, 1), 3.0);
    // The order of section 2 in section 1: taxon 1's LAD sits below its target at row 2 and costs
    // a contraction (77); moving the run up to row 3 costs 77 for taxon 2's FAD (a tie: it moves
    // up); row 4 would cost 1 + 154. Section 2 agrees.
    EXPECT_DOUBLE_EQ(penalty(e, seq({1, 3, 2, 4})), 77.0);
    EXPECT_EQ(placed(e, 1, 2, 1), 3.0);
    EXPECT_EQ(placed(e, 2, 1, 1), 3.0);
    EXPECT_EQ(placed(e, 1, 2, 2), 2.0);

    // Sections that agree with a sequence cost 0 in all of them.
    Tconopengine agree = built({{1, 3, 2, 5, 4, 6}, {10, 30, 20, 50, 40, 60}, {1, 4, 2, 6, 5, 7}});
    EXPECT_EQ(penalty(agree, seq({1, 2, 4, 3, 5, 6})), 0.0);
}

TEST(ConopStart, FirstSectionOrderAndMissingEvents) {
    // Every taxon observed in section 1: the sequence is its order of levels, ties as the Shell sort
    // leaves them: taxon 1's LAD (event 4) and taxon 2's FAD (event 2) share level 3, and the sort
    // puts the LAD first. The coexistence repair then swaps the two.
    Tconopengine e = built({{1, 3, 3, 5, 4, 6}, {1, 2, 3, 4, 5, 6}});
    TarrayI s(7, 0);
    e.COXSTF = 0;
    e.START(1, Tconopstart::firstsection, s);
    EXPECT_EQ(s, seq({1, 3, 4, 2, 5, 6}));
    e.COXSTF = 1;
    e.START(1, Tconopstart::firstsection, s);
    EXPECT_EQ(s, seq({1, 2, 4, 3, 5, 6}));

    // Three FADs and two LADs missing in section 1: the FADs take positions 1..3 and the LADs 7
    // and 8 in an order that changes with the generator's seed; the observed events keep their
    // order between.
    Tconopengine m = built({{0, 2, 0, 0, 0, 4, 1, 0}, {1, 2, 1, 2, 1, 2, 1, 2}});
    std::set<std::vector<int>> orders;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        setplatformseed(seed);
        TarrayI r(9, 0);
        m.START(1, Tconopstart::firstsection, r);
        const std::vector<int> fads = {r[1], r[2], r[3]};
        EXPECT_THAT(std::set<int>(fads.begin(), fads.end()), ElementsAre(1, 2, 3));
        EXPECT_EQ(r[4], 4);
        EXPECT_EQ(r[5], 5);
        EXPECT_EQ(r[7], 6);
        EXPECT_EQ(std::min(r[6], r[8]), 7);
        EXPECT_EQ(std::max(r[6], r[8]), 8);
        orders.insert(fads);
    }
    EXPECT_GT(orders.size(), 3u);
}

TEST(ConopStart, RandomStartKeepsEachFadBelowItsLad) {
    Tconopengine e = built({{1, 5, 2, 6, 3, 7, 4, 8}, {4, 8, 3, 7, 2, 6, 1, 5}});
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        setplatformseed(seed);
        TarrayI s(9, 0);
        e.START(1, Tconopstart::random, s);
        std::vector<int> sorted(s.begin() + 1, s.end());
        std::sort(sorted.begin(), sorted.end());
        EXPECT_THAT(sorted, ElementsAre(1, 2, 3, 4, 5, 6, 7, 8));
        for (int t = 1; t <= 4; ++t)
            for (int d = 1; d <= 4; ++d)
                EXPECT_GT(s[size_t(4 + t)], s[size_t(d)]) << "all taxa coexist";
    }
}

TEST(ConopMoves, NeighboursKeepRangesAndCoexistence) {
    Tconopengine e = built({{1, 4, 2, 6, 5, 8, 7, 9}, {1, 3, 2, 5, 6, 8, 4, 7}});
    setplatformseed(11);
    // Coexisting pairs: 1-2, 2-3, 3-4 and 2-4; this start respects them.
    TarrayI p = seq({1, 2, 4, 5, 3, 6, 7, 8}), q(9, 0);
    for (int k = 0; k < 300; ++k) {
        ASSERT_TRUE(e.NABR(p, q));
        int moved = 0;
        for (int ev = 1; ev <= 8; ++ev)
            moved += std::abs(q[size_t(ev)] - p[size_t(ev)]) > 1;
        EXPECT_LE(moved, 1);
        for (int t = 1; t <= 4; ++t) {
            EXPECT_LT(q[size_t(t)], q[size_t(4 + t)]);
            for (int d = 1; d <= 4; ++d)
                if (t != d && e.COEXST[size_t(t)][size_t(d)] == 1) {
                    EXPECT_GT(q[size_t(4 + t)], q[size_t(d)]);
                }
        }
        p = q;
    }
}

TEST(ConopMoves, NoPossibleMoveEndsTheDraws) {
    // One taxon: neither event can move past its partner, whichever way round they stand.
    Tconopengine e = built({{1, 2}, {3, 3}});
    TarrayI q(3, 0);
    setplatformseed(5);
    EXPECT_FALSE(e.NABR(seq({1, 2}), q));
    EXPECT_FALSE(e.NABR(seq({2, 1}), q));
    // Annealing skips such trials.
    Tconopparams params;
    params.S = 3;
    params.R = 2;
    e.run(params, {});
    EXPECT_EQ(e.histnum, 3);
    EXPECT_EQ(e.bestpenalty, 0.0);
}

TEST(ConopAnneal, SchedulesHistoriesAndStop) {
    const std::vector<std::vector<double>> data = {
        {1, 3, 2, 6, 4, 8, 5, 7}, {2, 5, 1, 3, 6, 7, 4, 8}, {1, 4, 3, 8, 2, 6, 5, 7}};
    Tconopengine e = built(data);
    Tconopparams params;
    params.S = 40;
    params.R = 10;
    params.T0 = 50;
    params.rho = 1;
    std::vector<int> steps;
    std::vector<double> temperatures, bests;
    Tconophooks hooks;
    hooks.beforetrials = [&](int l, double T) {
        steps.push_back(l);
        temperatures.push_back(T);
    };
    hooks.aftercooling = [&](double best) { bests.push_back(best); };
    setplatformseed(7);
    e.run(params, hooks);
    EXPECT_THAT(steps, ElementsAre(10, 20, 30, 40));
    EXPECT_THAT(temperatures, ElementsAre(50, 50, 50, 50));
    ASSERT_EQ(e.Thistory.size(), 41u);
    for (int l = 1; l <= 40; ++l) {
        EXPECT_EQ(e.Thistory[size_t(l)], 50.0);
        if (l > 1) {
            EXPECT_LE(e.Phistory[size_t(l)], e.Phistory[size_t(l - 1)]);
        }
    }
    EXPECT_EQ(bests.back(), e.Phistory[40]);
    EXPECT_EQ(e.bestpenalty, e.Phistory[40]);
    // EVENTS describes the best sequence.
    EXPECT_EQ(penalty(e, e.BSTPRM), e.bestpenalty);

    // The same seed gives the same run; cooling lowers the temperature geometrically.
    const TarrayI first = e.BSTPRM;
    params.rho = 0.5;
    setplatformseed(7);
    e.run(params, hooks);
    EXPECT_DOUBLE_EQ(e.Thistory[3], 50 * 0.125);
    setplatformseed(7);
    Tconopengine again = built(data);
    params.rho = 1;
    again.run(params, {});
    EXPECT_EQ(again.BSTPRM, first);

    // Stop ends the run after the step in which it was asked for.
    Tconophooks stopping;
    int asked = 0;
    stopping.stop = [&] { return ++asked == 12; };
    e.run(params, stopping);
    EXPECT_EQ(e.histnum, 12);
    EXPECT_EQ(e.Phistory.size(), 13u);
}

TEST(ConopAnneal, SeededRunsReachTheExhaustiveMinimum) {
    const std::vector<std::vector<std::vector<double>>> datasets = {
        {{1, 3, 2, 4}, {1, 2, 3, 4}},
        {{1, 3, 2, 6, 4, 8, 5, 7}, {2, 5, 1, 3, 6, 7, 4, 8}, {1, 4, 3, 8, 2, 6, 5, 7}},
        {{1, 2, 3, 4, 5, 6, 0, 0}, {0, 0, 1, 3, 2, 5, 4, 6}, {2, 3, 1, 4, 0, 0, 5, 6}}};
    for (const auto& data : datasets) {
        Tconopengine e = built(data);
        const double minimum = exhaustiveminimum(e);
        Tconopparams params;
        params.S = 100;
        params.R = 20;
        params.T0 = 20;
        params.rho = 0.9;
        setplatformseed(17);
        e.run(params, {});
        EXPECT_DOUBLE_EQ(e.bestpenalty, minimum);
    }
}

TEST(ConopInput, RefusedSelections) {
    const std::vector<std::string> names = {"a", "a LAD", "b", "b LAD", "c"};
    struct Case {
        std::vector<std::vector<double>> rows;
        std::string message;
    } cases[] = {{{{1, 2, 3, 4, 5}},
                  "Column c has no partner column: each taxon needs two columns, the levels of its first and its last "
                  "appearance"},
                 {{{1, 2, 0, 4}, {1, 2, MISSING, 3}}, "Taxon b has no first appearance in any section"},
                 {{{1, 0, 3, 4}}, "Taxon a has no last appearance in any section"},
                 {{{1, 2, 3, 4}, {0, 0, 0, 0}}, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(Tconopengine::checkinput(sections(c.rows), int(c.rows.size()), int(c.rows[0].size()), names),
                  c.message);
}
