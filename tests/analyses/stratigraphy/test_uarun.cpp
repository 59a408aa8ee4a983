// Unitary associations: UAs, virtual edges, residual arcs, correlation, reproducibility,
// suggested merges, the UA table and whole runs.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/analyses/stratigraphy/uadata.h"

using ::testing::ElementsAre;

namespace {

// Builds a level from 1-based taxon numbers alone. Section, ua1, ua2, origtaxa and the flags stay
// as newlevel(0, 0, 0) leaves them, so a test that depends on one of them has to set it
// afterwards.
levelT ua(std::vector<int> taxa) {
    levelT l = newlevel(0, 0, 0);
    for (int t : taxa)
        includebigset(l.taxa, t);
    return l;
}

// Turns a UA list into plain taxon lists in list order, so a comparison checks the sequence of the
// UAs as well as their contents. n is the highest taxon number looked for.
std::vector<std::vector<int>> uas(const levellist& list, int n) {
    std::vector<std::vector<int>> v;
    for (const levelT& l : list)
        v.push_back(members(l.taxa, n));
    return v;
}

using V = std::vector<int>;

} // namespace

// BGH is indexed [path position][taxon], both from 1, hence 6 rows for 5 positions and 8 columns
// for 7 taxa. Taxon 7 is on no position and must turn up in no UA.
TEST(UaAssoc, TaxonOnPathPositionsTwoAndFiveFillsUasTwoToFive) {
    Tunitary u;
    u.st.bghM = 5;
    u.st.BGH.assign(6, TarrayI(8, 0));
    for (int k = 1; k <= 5; ++k)
        u.st.BGH[k][k + 1] = 1; // taxa 2..6, one per position
    // Taxon 1 is missing from positions 3 and 4. A range may have no gaps, so continuity has to
    // add it there, giving {1, 4} and {1, 5}, while UA 1 before its first position stays without
    // it.
    u.st.BGH[2][1] = u.st.BGH[5][1] = 1;
    u.continuity(7);
    EXPECT_THAT(uas(u.st.BG1, 7), ElementsAre(V{2}, V{1, 3}, V{1, 4}, V{1, 5}, V{1, 6}));
}

// {1} is contained in {1, 2} and is dropped, so old UA 2 becomes 1 and old UA 3 becomes 2. The
// ranges held in BGE are UA numbers and must shift with the list: 2..3 becomes 1..2.
TEST(UaAssoc, CompactionRenumbersTheUnmergedCliques) {
    Tunitary u;
    u.st.BGE = {ua({9}), ua({9})};
    u.st.BGE[0].ua1 = 2, u.st.BGE[0].ua2 = 3;
    u.st.BGE[1].ua1 = 1, u.st.BGE[1].ua2 = 1;
    levellist list = {ua({1}), ua({1, 2}), ua({3})};
    u.compactlist(list);
    EXPECT_THAT(uas(list, 3), ElementsAre(V{1, 2}, V{3}));
    EXPECT_EQ(u.st.BGE[0].ua1, 1);
    EXPECT_EQ(u.st.BGE[0].ua2, 2);
    // This clique lay in the dropped UA alone: its start stays at 1 and its end goes down to 0,
    // which leaves an empty range.
    EXPECT_EQ(u.st.BGE[1].ua1, 1);
    EXPECT_EQ(u.st.BGE[1].ua2, 0);
}

// No UA lies between the two, so there is no evidence for extending one taxon rather than the
// other. Once they co-occur a single UA {1, 2} remains, and the return value 1 counts the one
// contradicted pair.
TEST(UaAssoc, VirtualEdgeWithNothingToWeighMeetsInTheMiddle) {
    Tunitary u;
    u.st.BG1 = {ua({1}), ua({2})};
    u.st.BGDOrig.assign(3, TarrayI(3, 0));
    u.st.BGDOrig[2][1] = 1; // 2 seen below 1, the sequence has 1 below 2
    EXPECT_EQ(u.insertedge(2), 1);
    EXPECT_THAT(uas(u.st.BGM, 2), ElementsAre(V{1, 2}));
}

TEST(UaAssoc, VirtualEdgeExtendsTheTaxonWithLessEvidence) {
    // UAs {1}, {3}, {2}: 2 seen below 1. Taxon 3 lies between; it was seen above 1 (up = 1) and
    // never below 2 (down = 0): 2 is extended down to 1, and the UA {2} left contained in {2, 3}
    // goes.
    Tunitary u;
    u.st.BG1 = {ua({1}), ua({3}), ua({2})};
    u.st.BGDOrig.assign(4, TarrayI(4, 0));
    u.st.BGDOrig[2][1] = 1;
    // In BGDOrig the first index is the taxon seen below, the second the one above. An entry at
    // [3][2] would be the evidence counted as down; it stays 0, so up wins by 1 to 0.
    u.st.BGDOrig[1][3] = 1;
    EXPECT_EQ(u.insertedge(3), 1);
    EXPECT_THAT(uas(u.st.BGM, 3), ElementsAre(V{1, 2}, V{2, 3}));
}

// UA 2 cannot hold both 2 and 4 if 2 lies below 4, so it becomes {2, 3} and {3, 4}. Taxon 3 has no
// part in the arc and stays in both halves, which keeps its range unbroken.
TEST(UaAssoc, ResidualArcSplitsTheUa) {
    Tunitary u;
    u.st.BGM = {ua({1, 2}), ua({2, 3, 4}), ua({4, 5})};
    u.st.BGD.assign(6, TarrayI(6, 0));
    u.st.BGD[2][4] = 1; // 2 ends in UA 2 and was seen below 4, which begins there
    u.st.BGE = {ua({9})};
    // A clique placed above the split must move up with its UA: the split turns three UAs into
    // four, so old UA 3 is now UA 4.
    u.st.BGE[0].ua1 = u.st.BGE[0].ua2 = 3;
    u.residualarcs(5);
    EXPECT_THAT(uas(u.st.BGI, 5), ElementsAre(V{1, 2}, V{2, 3}, V{3, 4}, V{4, 5}));
    EXPECT_EQ(u.st.BGE[0].ua1, 4);
    EXPECT_EQ(u.st.BGE[0].ua2, 4);
}

TEST(UaAssoc, ResidualArcGivesCoOccurringTaxaBack) {
    Tunitary u;
    u.st.BGM = {ua({1, 2}), ua({2, 3, 4}), ua({4, 5})};
    u.st.BGD.assign(6, TarrayI(6, 0));
    u.st.BGD[2][4] = 1;
    // -1 marks a co-occurrence. Taxa 2 and 4 must then still share a UA in the result, so the arc
    // that split UA 2 in the test above leaves the three UAs as they were.
    u.st.BGD[4][2] = -1;
    u.residualarcs(5);
    EXPECT_THAT(uas(u.st.BGI, 5), ElementsAre(V{1, 2}, V{2, 3, 4}, V{4, 5}));
}

namespace {

// Five UAs {k, k + 1} and samples placed by section.
Tunitary correlated(const std::vector<std::pair<int, V>>& samples) {
    Tunitary u;
    for (int k = 1; k <= 5; ++k)
        u.st.BGI.push_back(ua({k, k + 1}));
    int sections = 0;
    for (auto& [s, taxa] : samples) {
        levelT l = ua(taxa);
        l.section = s;
        // Every taxon counts as observed here, with none filled through.
        l.origtaxa = l.taxa;
        u.st.BGA.push_back(l);
        sections = std::max(sections, s);
    }
    // The highest section number given, not a count of distinct ones, so callers number their
    // sections from 1 without gaps.
    u.st.numsections = sections;
    u.correlate();
    u.reproducibility();
    u.computeBp();
    return u;
}

} // namespace

TEST(UaAssoc, CorrelationAndReproducibility) {
    Tunitary u = correlated({{1, {3, 4}}, {1, {4}}, {1, {1, 2}}, {1, {}}, {2, {4}}, {2, {1, 6}}});
    const auto& A = u.st.BGA;
    EXPECT_EQ(A[0].ua1, 3);
    EXPECT_EQ(A[0].ua2, 3);
    EXPECT_EQ(A[1].ua1, 3);
    EXPECT_EQ(A[1].ua2, 4);
    // A sample that fits no UA gets a start above its end, here uamaxint and 0. That holds for the
    // empty sample and for {1, 6}, whose taxa share no UA.
    EXPECT_EQ(A[3].ua1, uamaxint);
    EXPECT_EQ(A[3].ua2, 0);
    EXPECT_EQ(A[5].ua1, uamaxint);
    // BGL is indexed [UA][section]. 2 means a sample fits that UA alone, 1 that the UA is only
    // part of a wider range, 0 that it is not recognised in the section.
    const auto& L = u.st.BGL;
    // Section 1: {3,4} fits UA 3 alone; {4} spans 3..4 but the narrower sample ends inside.
    EXPECT_EQ(L[1][1], 2);
    EXPECT_EQ(L[3][1], 2);
    EXPECT_EQ(L[4][1], 0);
    // Section 2: {4} alone spans 3..4.
    EXPECT_EQ(L[3][2], 1);
    EXPECT_EQ(L[4][2], 1);
    // UAs 1 and 3 both have code 2 in section 1, so their order is reproduced: 1 from the lower to
    // the higher, -1 back. UAs 3 and 4 meet in section 2 only as the range of one sample, which
    // gives no order.
    EXPECT_EQ(u.st.Bp[1][3], 1);
    EXPECT_EQ(u.st.Bp[3][1], -1);
    EXPECT_EQ(u.st.Bp[3][4], 0);
    EXPECT_EQ(u.st.Bp[1][1], 0);
}

TEST(UaAssoc, SuggestedMergesOnTies) {
    // Reproduced: 1-3 in section 1, 2-3 in section 2; path 1 -> 3. UA 2 {2,3} shares one taxon
    // with each path UA: the first, UA 1, is its partner.
    Tunitary u = correlated({{1, {1, 2}}, {1, {3, 4}}, {2, {2, 3}}, {2, {3, 4}}});
    u.reducebiozones(6);
    // No section reproduces an order between UAs 1 and 2, so the suggested merge is a plain 10 in
    // both directions. The entry towards UA 3, which lost the tie, keeps its 1.
    EXPECT_EQ(u.st.Bp[2][1], 10);
    EXPECT_EQ(u.st.Bp[1][2], 10);
    EXPECT_EQ(u.st.Bp[2][3], 1);
}

TEST(UaAssoc, SuggestedMerges) {
    // Path 1 -> 3 (2 -> 3 is shorter); UA 2 shares two taxa with UA 3 (11 / -11), UA 4 one
    // (10), UA 5 none.
    Tunitary u;
    u.st.BGI = {ua({1}), ua({2, 3, 4}), ua({3, 4}), ua({4, 5}), ua({6})};
    u.st.Bp.assign(6, TarrayI(6, 0));
    u.st.Bp[1][3] = u.st.Bp[2][3] = 1;
    u.st.Bp[3][1] = u.st.Bp[3][2] = -1;
    u.reducebiozones(6);
    const auto& B = u.st.Bp;
    EXPECT_EQ(B[1][3], 1);
    // A suggested merge adds 10 to the size of the entry and keeps its sign: 1 becomes 11, -1
    // becomes -11 and 0 becomes 10. The reproduced order can still be read from a marked entry.
    EXPECT_EQ(B[2][3], 11);
    EXPECT_EQ(B[3][2], -11);
    EXPECT_EQ(B[4][3], 10);
    EXPECT_EQ(B[3][4], 10);
    for (int k = 1; k <= 5; ++k)
        EXPECT_LT(std::abs(B[5][k]), 10);
}

// {4} gives section 1 only the range 3..4 and section 2 has UA 1 alone, so no pair of UAs is
// reproduced and there is no path to merge the others into.
TEST(UaAssoc, NoReproducedPathLeavesBpUnchanged) {
    Tunitary u = correlated({{1, {4}}, {2, {1, 2}}});
    const TarrayII before = u.st.Bp;
    u.reducebiozones(6);
    EXPECT_EQ(u.st.Bp, before);
}

// Codes in uar2[UA][taxon]: 2 when the taxon was observed in a sample fitting that UA alone, 3
// when it belongs to the UA without such a sample, 1 when only an unmerged clique puts it there, 0
// otherwise.
TEST(UaAssoc, UaTableCodes) {
    Tunitary u;
    u.st.BGI = {ua({1, 2}), ua({2, 3}), ua({3})};
    levelT fit = ua({1, 2});
    fit.ua1 = fit.ua2 = 1;
    fit.origtaxa = ua({1}).taxa; // taxon 2 filled through, not observed
    levelT wide = ua({3});
    wide.ua1 = 2, wide.ua2 = 3;
    wide.origtaxa = wide.taxa;
    u.st.BGA = {fit, wide};
    levelT loose = ua({4});
    loose.notmerged = true;
    loose.ua1 = 2, loose.ua2 = 3;
    levelT loose2 = ua({4, 1});
    loose2.notmerged = true;
    // The two unmerged cliques cover UAs 2..3 and 1..2, so taxon 4 gets code 1 in all three. Taxon
    // 1 is in this clique too, but it already has a UA of its own and stays 0 in UA 2.
    loose2.ua1 = 1, loose2.ua2 = 2;
    u.st.BGE = {loose, loose2};
    u.prepareUA(4);
    EXPECT_EQ(u.st.uaM, 3);
    EXPECT_EQ(u.st.uaN, 4);
    const auto& T = u.st.uar2;
    EXPECT_THAT(T[1], ElementsAre(0, 2, 3, 0, 1));
    EXPECT_THAT(T[2], ElementsAre(0, 0, 3, 3, 1));
    EXPECT_THAT(T[3], ElementsAre(0, 0, 0, 3, 1));
}

TEST(UaAssoc, SortTaxaByFirstThenLastUa) {
    // Columns: t1 from UA 2 to 3, t2 from UA 1, t3 from UA 2 to 2, t4 never above 1.
    TarrayII T = {{0, 0, 0, 0, 0}, {0, 0, 2, 0, 1}, {0, 3, 2, 2, 0}, {0, 2, 0, 0, 0}};
    // The names count from 0 and the table columns from 1, so h[0] belongs to column 1. uasort
    // must move both together.
    std::vector<std::string> h = {"t1", "t2", "t3", "t4"};
    uasort(T, h, 3, 4);
    // t3 and t1 both begin in UA 2, and t3 goes first because it ends there. t4 has only code 1,
    // which does not count as a place in a UA, so it comes last although its entry is in UA 1.
    EXPECT_THAT(h, ElementsAre("t2", "t3", "t1", "t4"));
    EXPECT_THAT(T[2], ElementsAre(0, 2, 2, 3, 0));
}

// Elements 1 to 4 are sorted by a, and element 0 stays put. The other arrays start as the
// positions 1 to 4, so afterwards they show the permutation: 9 came from 2, 5 from 4, 3 from 1 and
// 1 from 3.
TEST(UaAssoc, Sort4Descending) {
    TarrayI a = {0, 3, 9, 1, 5}, b = {0, 1, 2, 3, 4}, c = b, d = b;
    sort4(4, a, b, c, d);
    EXPECT_THAT(a, ElementsAre(0, 9, 5, 3, 1));
    EXPECT_THAT(b, ElementsAre(0, 2, 4, 1, 3));
    EXPECT_EQ(c, b);
    EXPECT_EQ(d, b);
}

// Whole runs on hand-checked data.

TEST(UaRun, ThreeSectionsFiveTaxa) {
    // The sequence {1,2} < {2,3} < {3,4,5}: cliques {3,4,5}, {1,2}, {2,3}; path 2 -> 3 -> 1.
    Tuarun r;
    std::vector<std::pair<TuaCount, std::string>> counts;
    r.ua.cb.count = [&](TuaCount c, const std::string& s) { counts.push_back({c, s}); };
    r.ua.compute(uainput(
        {{"S1", {"00011", "00110", "01100", "11000"}}, {"S2", {"00101", "11000"}}, {"S3", {"00010", "01100"}}}));
    const TuaState& s = r.ua.st;
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(s.end, TuaEnd::completed);
    EXPECT_TRUE(s.computed);
    // Eight samples leave five horizons: {1,2} and {2,3} each occur twice, and {4} is contained in
    // {3,4}.
    EXPECT_EQ(s.reshor, "5");
    EXPECT_EQ(s.maxcliq, "3");
    EXPECT_EQ(s.contra, "0");
    EXPECT_EQ(s.cycles, "0");
    EXPECT_EQ(s.virtua, "0");
    EXPECT_EQ(s.ua, "3");
    std::vector<std::string> labels;
    for (const levelT& q : s.BGE)
        labels.push_back(q.levelabel);
    // S22 and S32 are samples that hold their whole clique, {1,2} and {2,3}. No sample holds all
    // of {3,4,5}; S21 has only {3,5}, and its label carries a star.
    EXPECT_THAT(labels, ElementsAre("S21*", "S22", "S32"));
    // The path gives 1-based clique numbers from the bottom up, while BGE itself is indexed from
    // 0.
    EXPECT_THAT(s.pathmax, ElementsAre(2, 3, 1));
    EXPECT_THAT(uas(s.BGI, 5), ElementsAre(V{1, 2}, V{2, 3}, V{3, 4, 5}));
    std::vector<std::pair<int, int>> corr;
    for (const levelT& l : s.BGA)
        corr.push_back({l.ua1, l.ua2});
    EXPECT_THAT(corr, ElementsAre(std::pair{3, 3}, std::pair{3, 3}, std::pair{2, 2}, std::pair{1, 1}, std::pair{3, 3},
                                  std::pair{1, 1}, std::pair{3, 3}, std::pair{2, 2}));
    // UA 2 is fixed by a sample {2,3} in S1 and in S3. S2 passes from UA 3 straight to UA 1, so
    // its entry is 0.
    EXPECT_THAT(s.BGL[2], ElementsAre(0, 2, 0, 2));
    EXPECT_THAT(s.uar2[3], ElementsAre(0, 0, 0, 2, 2, 2));
    EXPECT_EQ(s.numspecies, 5);
    EXPECT_EQ(s.bghM, 3);
    EXPECT_THAT(r.statuses, ElementsAre("Setting up data ...", "Residual horizons ...", "Superpositions of taxa ...",
                                        "Maximal cliques ...", "", "Removing cycles pass 1", "Generating UAs ...",
                                        "Postprocessing ...", ""));
    EXPECT_EQ(counts.size(), 6u + 5u + 6u); // cleared, the clique count while growing, the results
}

TEST(UaRun, HardSuperpositionOrdersContradictedTaxa) {
    // t1 above t2 in S1, below it in S2: co-occurring, one clique and no information; the hard
    // row "t1 above t2" makes UA 1 {t2} and UA 2 {t1}.
    TuaInput in = uainput({{"S1", {"10", "01"}}, {"S2", {"01", "10"}}});
    Tuarun plain;
    plain.ua.compute(in);
    EXPECT_THAT(plain.messages, ElementsAre("No superpositions between cliques - no stratigraphic information"));
    EXPECT_EQ(plain.ua.st.maxcliq, "1");
    EXPECT_EQ(plain.ua.st.ua, "");
    // The first name of a hard row lies above the second. The data are those of the plain run, so
    // this row alone makes the difference between a stop and a sequence.
    in.hardrows = {{"t1", "t2"}};
    Tuarun r;
    r.ua.compute(in);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_THAT(uas(r.ua.st.BGI, 2), ElementsAre(V{2}, V{1}));
    EXPECT_EQ(r.ua.st.BGA[0].ua1, 2);
    EXPECT_EQ(r.ua.st.BGA[1].ua1, 1);
}

TEST(UaRun, MarkerBedOrdersSamplesAcrossSections) {
    // A1 {1} over A2 {2}, B1 {3} over B2 {4}, one bed between the two samples of each section:
    // 2 lies below 3 and 4 below 1. Path {2} -> {1}; {3} and {4} stay unmerged.
    TuaInput in = uainput({{"A", {"1000", "0100"}}, {"B", {"0010", "0001"}}});
    // The first column names the sample below the bed, the second the one above it, and rows with
    // the same bed name belong together. Each row gives one side only; the neighbours A2 below and
    // B1 above follow from the section, which is how 2 comes to lie below 3.
    in.markerrows = {{"", "A1", "m"}, {"B2", "", "m"}};
    Tuarun r;
    r.ua.compute(in);
    const TuaState& s = r.ua.st;
    EXPECT_THAT(r.messages, ElementsAre("Some cliques left unconnected - compositing of sections recommended"));
    EXPECT_EQ(s.BGD[2][3], 1);
    EXPECT_EQ(s.BGD[4][1], 1);
    // Both samples lie below the bed, which says nothing about their order.
    EXPECT_EQ(s.BGD[2][4], 0);
    EXPECT_THAT(uas(s.BGI, 4), ElementsAre(V{2}, V{1}));
    // The unmerged cliques are placed by their arcs: {3} lies above {2}, so it goes into UA 2, and
    // {4} lies below {1}, so into UA 1. This is where the 1 codes of taxa 3 and 4 in the table
    // come from.
    EXPECT_EQ(s.BGE[2].ua1, 2);
    EXPECT_EQ(s.BGE[2].ua2, 2);
    EXPECT_EQ(s.BGE[3].ua1, 1);
    EXPECT_EQ(s.BGE[3].ua2, 1);
    EXPECT_THAT(s.uar2[1], ElementsAre(0, 0, 2, 0, 1));
    EXPECT_THAT(s.uar2[2], ElementsAre(0, 2, 0, 1, 0));
}

// Runs that stop, with their message and the counts reached.
struct Tstopcase {
    std::vector<Tsec> data;
    // One flag per section; an empty list leaves the ticks as uainput sets them.
    std::vector<bool> ticked;
    std::string message;
    TuaEnd end;
    // Compared as text: an empty string means the run stopped before that count was written, which
    // differs from "0".
    std::string reshor, maxcliq;
};

class UaStop : public ::testing::TestWithParam<Tstopcase> {};

// Whatever the reason for the stop, there is exactly one message, the last status is empty, and
// the counts reached so far remain while later ones stay blank.
TEST_P(UaStop, StateAfterTheStop) {
    const Tstopcase& c = GetParam();
    TuaInput in = uainput(c.data);
    if (!c.ticked.empty())
        in.sectionchecked = c.ticked;
    Tuarun r;
    r.ua.compute(in);
    EXPECT_THAT(r.messages, ElementsAre(c.message));
    EXPECT_EQ(r.ua.st.end, c.end);
    EXPECT_FALSE(r.ua.st.computed);
    EXPECT_EQ(r.statuses.back(), "");
    EXPECT_EQ(r.ua.st.reshor, c.reshor);
    EXPECT_EQ(r.ua.st.maxcliq, c.maxcliq);
    EXPECT_EQ(r.ua.st.ua, "");
}

// The first case has three equal samples, so one horizon. The second has every section unticked:
// no horizon at all, yet the same end and message. In the third, {1,2}, {2,3} and {1,3} make all
// three taxa co-occur in pairs, so the clique {1,2,3} forms although no sample holds it.
INSTANTIATE_TEST_SUITE_P(Cases, UaStop,
                         ::testing::Values(Tstopcase{{{"A", {"110", "110"}}, {"B", {"110"}}},
                                                     {},
                                                     "Only one residual horizon - no stratigraphic information",
                                                     TuaEnd::oneresidual,
                                                     "1",
                                                     ""},
                                           Tstopcase{{{"A", {"110", "011"}}, {"B", {"011"}}},
                                                     {false, false},
                                                     "Only one residual horizon - no stratigraphic information",
                                                     TuaEnd::oneresidual,
                                                     "0",
                                                     ""},
                                           // Every pair of horizons co-occurs: one clique.
                                           Tstopcase{{{"A", {"110", "011"}}, {"B", {"101"}}},
                                                     {},
                                                     "No superpositions between cliques - no stratigraphic information",
                                                     TuaEnd::nosuperpositions,
                                                     "3",
                                                     "1"}));

TEST(UaRun, DuplicateNamesAreReportedAndTheRunCompletes) {
    Tuarun r;
    r.ua.compute(
        uainput({{"S1", {"00011", "00110", "01100", "11000"}}, {"S2", {"00101", "11000"}}, {"S3", {"00010", "01100"}}},
                {"a", "b", "a", "c", "a"}));
    // One message for each repeat after the first: three taxa called a give two.
    EXPECT_THAT(r.messages, ElementsAre("Taxon a duplicated", "Taxon a duplicated"));
    EXPECT_TRUE(r.ua.st.computed);
}

TEST(UaRun, CancelEndsTheRunAsStopped) {
    Tuarun r;
    int probes = 0;
    // Says yes from the fourth call on, so the run is already under way when it stops. It relies
    // on compute asking at least four times; with fewer calls the run would complete.
    r.ua.cb.cancelled = [&] { return ++probes > 3; };
    r.ua.compute(uainput({{"S1", {"00011", "00110", "01100", "11000"}}, {"S2", {"00101", "11000"}}}));
    EXPECT_EQ(r.ua.st.end, TuaEnd::cancelled);
    EXPECT_FALSE(r.ua.st.computed);
    EXPECT_EQ(r.statuses.back(), "");
    EXPECT_TRUE(r.messages.empty());
}

TEST(UaRun, TwoRunsGiveTheSameState) {
    const TuaInput in = uainput({{"S1", {"00011", "00110", "01100", "11000"}},
                                 {"S2", {"00101", "11000", "01000"}},
                                 {"S3", {"10010", "01100"}}});
    Tunitary u;
    u.compute(in);
    // A copy, because the second compute on the same object overwrites u.st. Anything left over
    // from the first run, such as lists appended to without being cleared, would show up as a
    // difference.
    const TuaState first = u.st;
    u.compute(in);
    EXPECT_EQ(u.st.BGD, first.BGD);
    EXPECT_EQ(u.st.BGG, first.BGG);
    EXPECT_EQ(u.st.uar2, first.uar2);
    EXPECT_EQ(u.st.Bp, first.Bp);
    EXPECT_EQ(u.st.pathmax, first.pathmax);
    EXPECT_EQ(uas(u.st.BGI, 5), uas(first.BGI, 5));
    EXPECT_EQ(u.st.contra, first.contra);
}
