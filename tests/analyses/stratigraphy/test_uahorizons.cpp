// Unitary associations: input checks, taxon sets, levels, marker beds, range-through filling,
// maximal horizons and the taxon relation matrix.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/analyses/stratigraphy/uadata.h"

using ::testing::ElementsAre;

namespace {

TuaInput sized(int taxa, int numgroups = 1) {
    TuaInput in = uainput({{"A", {"11", "01"}}});
    in.numcolumns = taxa;
    in.numgroups = numgroups;
    return in;
}

} // namespace

TEST(UaInput, LimitsInOrder) {
    EXPECT_EQ(uacheckinput(sized(4095)), "");
    EXPECT_EQ(uacheckinput(sized(4096)), "Too many taxa (max 4095)");
    EXPECT_EQ(uacheckinput(sized(2)), "");
    EXPECT_EQ(uacheckinput(sized(1)), "Too few taxa (min 2)");
    EXPECT_EQ(uacheckinput(sized(1, 0)), "Too few taxa (min 2)");
    EXPECT_EQ(uacheckinput(sized(2, 0)), "Need one group column (sections)");
}

TEST(UaInput, SectionsMustBeAdjacentAndComplete) {
    TuaInput in = uainput({{"A", {"10", "01"}}, {"B", {"11"}}});
    EXPECT_EQ(uacheckinput(in), "");
    in.group1nums = {0, 1, 2, 1};
    EXPECT_EQ(uacheckinput(in), "Rows of section A are not adjacent");
    in.group1nums = {0, 1, 1, uamaxint};
    EXPECT_EQ(uacheckinput(in), "Row B1 has no section");
}

TEST(UaSets, BlockFifteenLikeBlockZero) {
    for (int base : {1, 3840}) {
        setofbyte16 a{}, b{}, c{};
        includebigset(a, base);
        includebigset(a, base + 255 - (base > 1 ? 0 : 1));
        includebigset(b, base);
        EXPECT_TRUE(setsetin(b, a));
        EXPECT_FALSE(emptydiff(a, b));
        intersect(c, a, b);
        EXPECT_TRUE(equalset(c, b));
        subtractsets(c, a, b);
        EXPECT_EQ(countset(c, 4095), 1);
        subtractfrom(a, base);
        EXPECT_EQ(countshared(a, b), 0);
        addsets(c, a, b);
        EXPECT_EQ(countset(c, 4095), 2);
    }
    setofbyte16 e{}, a{};
    includebigset(a, 4095);
    EXPECT_TRUE(setsetin(a, a));
    EXPECT_TRUE(emptydiff(a, a));
    EXPECT_TRUE(setsetin(e, a));
    EXPECT_TRUE(empty(e));
    EXPECT_EQ(countset(a, 4094), 0);
}

TEST(UaLevels, MissingCellCountsAbsentAndUntickedSectionsAreLeftOut) {
    TuaInput in = uainput({{"A", {"?1", "11"}}, {"B", {"10"}}, {"C", {"01"}}});
    in.sectionchecked = {true, false, true};
    Tunitary ua;
    ua.levels(in);
    ASSERT_EQ(ua.st.BGA.size(), 3u);
    EXPECT_THAT(members(ua.st.BGA[0].taxa, 2), ElementsAre(2));
    EXPECT_EQ(ua.st.numsections, 2);
    EXPECT_EQ(ua.st.BGA[2].levelabel, "C1");
    EXPECT_EQ(ua.st.BGA[2].section, 2);
    EXPECT_EQ(ua.st.BGA[2].levetag, 3);
    EXPECT_EQ(ua.st.BGA[2].orglevel, 2);
    EXPECT_EQ(ua.st.BGA[2].gridrow, 4);
    EXPECT_EQ(ua.st.seclist[0], 1);
    EXPECT_EQ(ua.st.seclist[1], 3);
}

TEST(UaHorizons, RangeThroughFillingAndLocalHorizons) {
    // t1 in the top and base samples of A is filled through; two equal samples keep the lower.
    Tuarun r;
    r.ua.compute(uainput({{"A", {"110", "000", "010", "101"}}, {"B", {"011", "011", "100"}}}));
    const auto& A = r.ua.st.BGA;
    EXPECT_THAT(members(A[1].taxa, 3), ElementsAre(1, 2));
    EXPECT_TRUE(members(A[1].origtaxa, 3).empty());
    EXPECT_THAT(members(A[3].taxa, 3), ElementsAre(1, 3));
    std::vector<std::string> labels;
    for (const levelT& h : r.ua.st.BGB)
        labels.push_back(h.levelabel);
    EXPECT_THAT(labels, ElementsAre("A3", "A4", "B2", "B3"));
}

TEST(UaHorizons, ResidualHorizonsDropSubsetsAndKeepTheLaterOfEqualOnes) {
    Tuarun r;
    r.ua.compute(uainput({{"A", {"110", "001"}}, {"B", {"111"}}, {"C", {"001"}}}));
    std::vector<std::string> labels;
    for (const levelT& h : r.ua.st.BGC)
        labels.push_back(h.levelabel);
    EXPECT_THAT(labels, ElementsAre("B1"));
    EXPECT_EQ(r.ua.st.reshor, "1");
    EXPECT_THAT(r.messages, ElementsAre("Only one residual horizon - no stratigraphic information"));
    EXPECT_EQ(r.ua.st.end, TuaEnd::oneresidual);
}

TEST(UaMatrix, OverlapSuperpositionAndBothOrders) {
    // t1/t2 overlap in A and are superposed in B: co-occurring. t3 lies above t4 in A and below
    // it in B: -1 both ways, the counts kept in BGDOrig.
    Tuarun r;
    r.ua.compute(uainput({{"A", {"1010", "1101", "0100"}}, {"B", {"1001", "0110"}}}));
    const auto& D = r.ua.st.BGD;
    EXPECT_EQ(D[1][2], -1);
    EXPECT_EQ(D[2][1], -1);
    EXPECT_EQ(D[3][4], -1);
    EXPECT_EQ(D[4][3], -1);
    EXPECT_EQ(r.ua.st.BGDOrig[3][4], 1);
    EXPECT_EQ(r.ua.st.BGDOrig[4][3], 1);
    EXPECT_TRUE(r.ua.st.revers[3][4]);
    // t2 lies below t3 in A and overlaps nothing else of it in B: one superposition.
    EXPECT_EQ(D[2][3], -1); // they share the sample B2
    EXPECT_EQ(D[1][1], -1);
}

TEST(UaMatrix, HardSuperpositionOverridesTheData) {
    TuaInput in = uainput({{"A", {"10", "01"}}, {"B", {"10", "01"}}}, {"A", "B"});
    in.hardrows = {{"B", "A"}, {"", ""}, {"nosuch", "A"}};
    Tuarun r;
    r.ua.compute(in);
    EXPECT_EQ(r.ua.st.BGD[1][2], uamaxint);
    EXPECT_EQ(r.ua.st.BGD[2][1], 0);
    EXPECT_EQ(r.ua.st.BGDOrig[1][2], uamaxint);
    ASSERT_EQ(r.ua.st.hardsupertaxlist.size(), 3u);
    EXPECT_EQ(r.ua.st.hardsupertaxlist[0].abovetaxon, "B");
}

TEST(UaMatrix, DuplicateTaxonNameMatchesItsFirstColumn) {
    TuaInput in = uainput({{"A", {"100", "011"}}, {"B", {"100", "011"}}}, {"X", "Y", "X"});
    in.hardrows = {{"Y", "X"}};
    Tuarun r;
    r.ua.compute(in);
    EXPECT_THAT(r.messages, ::testing::Contains("Taxon X duplicated"));
    EXPECT_EQ(r.ua.st.BGD[1][2], uamaxint);
    EXPECT_NE(r.ua.st.BGD[3][2], uamaxint);
}

TEST(UaHorizons, NullEndemicTaxa) {
    TuaInput in = uainput({{"A", {"110", "011"}}, {"B", {"010", "001"}}});
    in.endemic = true;
    Tuarun r;
    r.ua.compute(in);
    for (const levelT& l : r.ua.st.BGA) {
        EXPECT_FALSE(inbigset(1, l.taxa));
        EXPECT_FALSE(inbigset(1, l.origtaxa));
    }
    EXPECT_THAT(members(r.ua.st.BGA[0].origtaxa, 3), ElementsAre(2));
}

// Marker-bed rows, each case with its message (or none) and whether links are made.
struct Tmarkercase {
    std::vector<std::vector<std::string>> rows;
    std::string message;
    size_t links;
};

class UaMarkers : public ::testing::TestWithParam<Tmarkercase> {};

TEST_P(UaMarkers, Resolution) {
    const Tmarkercase& c = GetParam();
    TuaInput in = uainput({{"A", {"10", "01"}}, {"B", {"10", "01"}}, {"C", {"11"}}});
    in.rownames[2] = "A2"; // a label used twice
    in.sectionchecked = {true, true, false};
    in.markerrows = c.rows;
    Tuarun r;
    r.ua.levels(in);
    r.ua.setupmarkers(in);
    r.ua.makemarkerlinklist();
    if (c.message.empty())
        EXPECT_TRUE(r.messages.empty());
    else
        EXPECT_THAT(r.messages, ElementsAre(c.message));
    ASSERT_TRUE(r.ua.st.markerlinklist);
    EXPECT_EQ(r.ua.st.markerlinklist->size(), c.links);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, UaMarkers,
    ::testing::Values(Tmarkercase{{{"", "X9", "m"}}, "Marker bed sample X9 not found", 0},
                      Tmarkercase{{{"B9", "", "m"}}, "Marker bed sample B9 not found", 0},
                      Tmarkercase{{{"", "", "m"}, {"", "A1", "m"}}, "Marker bed above and below sample are blank", 0},
                      Tmarkercase{{{"", "A2", "m"}}, "Marker bed sample A2 not unique", 0},
                      Tmarkercase{{{"A1", "B2", "m"}}, "Both below and above sample given for marker bed - exiting", 0},
                      // C is unticked: its sample is not found.
                      Tmarkercase{{{"", "C1", "m"}}, "Marker bed sample C1 not found", 0},
                      Tmarkercase{{{"", "A1", "m"}}, "", 0},
                      // The bed below A1 and above B2 links A1 over B2 and B's upper sample over A2.
                      Tmarkercase{{{"", "A1", "m"}, {"B2", "", "m"}}, "", 2}));

TEST(UaMarkers, LinksAndLevelsAroundTheBed) {
    TuaInput in = uainput({{"A", {"10", "01"}}, {"B", {"10", "01"}}});
    in.markerrows = {{"", "A1", "m"}, {"B2", "", "m"}, {"", "B2", "z"}};
    Tunitary ua;
    ua.levels(in);
    ua.setupmarkers(in);
    ua.makemarkerlinklist();
    const auto& m = *ua.st.markerlist;
    EXPECT_EQ(m[0].abovelevel, 0);
    EXPECT_EQ(m[0].belowlevel, 1);
    EXPECT_EQ(m[1].abovelevel, 2);
    EXPECT_EQ(m[1].belowlevel, 3);
    EXPECT_EQ(m[2].abovelevel, 3);
    EXPECT_EQ(m[2].belowlevel, 99999);
    const auto& links = *ua.st.markerlinklist;
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].abovelevel, 0);
    EXPECT_EQ(links[0].belowlevel, 3);
    EXPECT_EQ(links[1].abovelevel, 2);
    EXPECT_EQ(links[1].belowlevel, 1);
}

TEST(UaMarkers, SingleRowStillTakesTheMarkerBuilder) {
    TuaInput in = uainput({{"A", {"10", "01"}}, {"B", {"01", "10"}}});
    in.markerrows = {{"", "A1", "m"}};
    Tuarun r;
    r.ua.compute(in);
    EXPECT_THAT(r.statuses, ::testing::Contains("Superpositions: taxon 1"));
    EXPECT_THAT(r.statuses, ::testing::Not(::testing::Contains("Superpositions of taxa ...")));
}

TEST(UaMarkers, TaxonCarriedDownToTheBedInASharedSection) {
    // t1 lies above the bed in A (A1) and below it in B (B2): it lived across the bed, so in A it
    // reaches down to A2, the sample just above the bed.
    TuaInput in = uainput({{"A", {"11", "01", "01"}}, {"B", {"01", "11"}}});
    in.markerrows = {{"", "A2", "m"}, {"B2", "", "m"}};
    Tuarun r;
    r.ua.compute(in);
    EXPECT_THAT(r.messages, ::testing::Not(::testing::Contains("Cycle in section superpositions")));
    EXPECT_THAT(members(r.ua.st.BGA[1].taxa, 2), ElementsAre(1, 2));
    EXPECT_THAT(members(r.ua.st.BGA[2].taxa, 2), ElementsAre(2));
    EXPECT_THAT(members(r.ua.st.BGA[1].origtaxa, 2), ElementsAre(2));
}

TEST(UaMarkers, ContradictoryBedsStopTheRunWithOneMessage) {
    // A1 > A2 > (bed m) > B1 > B2 > (bed n) > A1: a cycle, met by the search for t3, which
    // occurs nowhere.
    TuaInput in = uainput({{"A", {"100", "010"}}, {"B", {"100", "010"}}});
    in.markerrows = {{"", "A2", "m"}, {"B1", "", "m"}, {"", "B2", "n"}, {"A1", "", "n"}};
    Tuarun r;
    r.ua.compute(in);
    EXPECT_THAT(r.messages, ElementsAre("Cycle in section superpositions"));
    EXPECT_EQ(r.ua.st.end, TuaEnd::cycle);
    EXPECT_TRUE(r.ua.st.BGB.empty());
    EXPECT_EQ(r.ua.st.reshor, "");
    EXPECT_FALSE(r.ua.st.computed);
    EXPECT_EQ(r.statuses.back(), "");
    for (const levelT& l : r.ua.st.BGA)
        EXPECT_FALSE(l.visited);
}
