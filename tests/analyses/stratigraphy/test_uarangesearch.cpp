// Unitary associations: the range-through search across marker beds gives what the plain walk
// over every simple path through the marker links gives — the same answers, cycle flags, messages
// and fills — on the fixtures of the other tests and on generated beds shared by every section.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <tuple>

#include "tests/analyses/stratigraphy/uadata.h"

namespace {

// The plain search, as the engine had it: from a level it walks up (or down) its section, then
// tries the marker links of the levels walked, deepest first, recursing; levels on the current
// path are marked visited, and a level met again on it is a cycle.
struct Tpathwalk {
    TuaState& st;
    std::vector<std::string>& messages;
    bool cyclereported = false;
    std::vector<std::vector<int>> linksup, linksdown;

    Tpathwalk(TuaState& s, std::vector<std::string>& m) : st(s), messages(m) {
        const int count = static_cast<int>(st.BGA.size());
        linksup.assign(count, {});
        linksdown.assign(count, {});
        if (st.markerlinklist)
            for (const markerlinkT& l : *st.markerlinklist) {
                if (l.belowlevel >= 0 && l.belowlevel < count)
                    linksup[l.belowlevel].push_back(l.abovelevel);
                if (l.abovelevel >= 0 && l.abovelevel < count)
                    linksdown[l.abovelevel].push_back(l.belowlevel);
            }
    }

    bool found(int t, int p, bool& cycle, bool up) {
        const int count = static_cast<int>(st.BGA.size());
        std::vector<int> chain;
        bool found = false;
        int q = p;
        for (;;) {
            levelT& l = st.BGA[q];
            if (l.visited) {
                if (!cyclereported)
                    messages.push_back("Cycle in section superpositions");
                cyclereported = true;
                cycle = true;
                break;
            }
            if (inbigset(t, l.taxa)) {
                found = true;
                break;
            }
            l.visited = true;
            chain.push_back(q);
            const int nb = up ? q - 1 : q + 1;
            if (nb < 0 || nb >= count || st.BGA[nb].section != l.section)
                break;
            q = nb;
        }
        for (int k = static_cast<int>(chain.size()) - 1; k >= 0; --k) {
            const int c = chain[k];
            if (!found && st.markerlinklist)
                for (int next : (up ? linksup : linksdown)[c]) {
                    found = this->found(t, next, cycle, up);
                    if (found)
                        break;
                }
            st.BGA[c].visited = false;
        }
        return found;
    }

    void rangethrough(int n, bool& cycle) {
        const int count = static_cast<int>(st.BGA.size());
        std::vector<std::pair<int, int>> runs;
        for (int p = 0; p < count; ++p) {
            if (p == 0 || st.BGA[p].section != st.BGA[p - 1].section)
                runs.push_back({p, p});
            runs.back().second = p;
        }
        if (!runs.empty() && runs.back().first == count - 1)
            runs.pop_back();
        for (int t = 1; t <= n; ++t)
            for (auto [first, last] : runs) {
                int top = 99999, base = -1;
                for (int p = first; p <= last; ++p) {
                    if (found(t, p, cycle, true) && p < top)
                        top = p;
                    if (cycle)
                        return;
                    if (found(t, p, cycle, false) && p > base)
                        base = p;
                    if (cycle)
                        return;
                }
                for (int p = top; p <= base; ++p)
                    includebigset(st.BGA[p].taxa, t);
            }
    }
};

// The steps of a run up to the range-through filling.
void prepare(Tuarun& r, const TuaInput& in) {
    r.ua.levels(in);
    r.ua.setupmarkers(in);
    r.ua.makemarkerlinklist();
    if (in.endemic)
        r.ua.removeendemic(in.numcolumns);
    for (levelT& l : r.ua.st.BGA)
        l.origtaxa = l.taxa;
}

using Tanswer = std::tuple<int, int, bool, bool, bool>; // taxon, level, upwards, found, cycle

// Every search of every taxon from every level, in turn, with the cycle flag after it.
template <class Search> std::vector<Tanswer> everysearch(int n, int count, Search search) {
    std::vector<Tanswer> v;
    bool cycle = false;
    for (int t = 1; t <= n + 1; ++t)
        for (int p = 0; p < count; ++p)
            for (bool up : {true, false}) {
                const bool f = search(t, p, cycle, up);
                v.emplace_back(t, p, up, f, cycle);
            }
    return v;
}

std::vector<std::vector<int>> filled(const TuaState& st, int n) {
    std::vector<std::vector<int>> v;
    for (const levelT& l : st.BGA)
        v.push_back(members(l.taxa, n));
    return v;
}

// The searches one by one, then the whole filling, against the plain walk; returns whether the
// filling met a cycle.
bool expectsamesearch(const TuaInput& in) {
    const int n = in.numcolumns;
    Tuarun fast, plain;
    prepare(fast, in);
    prepare(plain, in);
    const int count = static_cast<int>(fast.ua.st.BGA.size());
    Tpathwalk walk(plain.ua.st, plain.messages);
    const auto answers = everysearch(n, count, [&](int t, int p, bool& cycle, bool up) {
        return up ? fast.ua.foundabove(t, p, cycle) : fast.ua.foundbelow(t, p, cycle);
    });
    EXPECT_EQ(answers,
              everysearch(n, count, [&](int t, int p, bool& cycle, bool up) { return walk.found(t, p, cycle, up); }));
    EXPECT_EQ(fast.messages, plain.messages);

    Tuarun fastfill, plainfill;
    prepare(fastfill, in);
    prepare(plainfill, in);
    bool fastcycle = false, plaincycle = false;
    fastfill.ua.rangethrough(n, fastcycle);
    Tpathwalk(plainfill.ua.st, plainfill.messages).rangethrough(n, plaincycle);
    EXPECT_EQ(fastcycle, plaincycle);
    EXPECT_EQ(fastfill.messages, plainfill.messages);
    EXPECT_EQ(filled(fastfill.ua.st, n), filled(plainfill.ua.st, n));
    for (const levelT& l : fastfill.ua.st.BGA)
        EXPECT_FALSE(l.visited);
    return fastcycle;
}

// The marker-bed data of the other unitary associations tests.
std::vector<TuaInput> fixtures() {
    std::vector<TuaInput> v;
    const std::vector<std::vector<std::vector<std::string>>> resolution = {
        {{"", "X9", "m"}},
        {{"B9", "", "m"}},
        {{"", "", "m"}, {"", "A1", "m"}},
        {{"", "A2", "m"}},
        {{"A1", "B2", "m"}},
        {{"", "C1", "m"}},
        {{"", "A1", "m"}},
        {{"", "A1", "m"}, {"B2", "", "m"}},
        {{"", "A2", "m"}, {"B1", "", "m"}, {"", "B2", "n"}, {"A1", "", "n"}}};
    for (const auto& rows : resolution) {
        TuaInput in = uainput({{"A", {"10", "01"}}, {"B", {"10", "01"}}, {"C", {"11"}}});
        in.rownames[2] = "A2";
        in.sectionchecked = {true, true, false};
        in.markerrows = rows;
        v.push_back(in);
    }
    auto add = [&](const std::vector<Tsec>& secs, std::vector<std::vector<std::string>> rows) {
        v.push_back(uainput(secs));
        v.back().markerrows = std::move(rows);
    };
    add({{"A", {"10", "01"}}, {"B", {"10", "01"}}}, {{"", "A1", "m"}, {"B2", "", "m"}, {"", "B2", "z"}});
    add({{"A", {"10", "01"}}, {"B", {"01", "10"}}}, {{"", "A1", "m"}});
    add({{"A", {"11", "01", "01"}}, {"B", {"01", "11"}}}, {{"", "A2", "m"}, {"B2", "", "m"}});
    add({{"A", {"100", "010"}}, {"B", {"100", "010"}}},
        {{"", "A2", "m"}, {"B1", "", "m"}, {"", "B2", "n"}, {"A1", "", "n"}});
    add({{"A", {"1000", "0100"}}, {"B", {"0010", "0001"}}}, {{"", "A1", "m"}, {"B2", "", "m"}});
    v.push_back(uarandom(7, 40, 12, 10, 0.005, true, 0.15));
    v.push_back(uarandom(3, 20, 6, 8, 0.05, true));
    v.back().endemic = true;
    return v;
}

} // namespace

TEST(UaRangeSearch, SameAsThePlainWalkOnTheFixtures) {
    int cycles = 0;
    for (const TuaInput& in : fixtures())
        cycles += expectsamesearch(in) ? 1 : 0;
    EXPECT_EQ(cycles, 1); // the contradictory beds
}

TEST(UaRangeSearch, SameAsThePlainWalkOnBedsSharedByEverySection) {
    for (int sections = 2; sections <= 4; ++sections)
        for (int beds = 1; beds <= 4; ++beds)
            for (bool both : {false, true}) {
                SCOPED_TRACE(::testing::Message() << sections << " sections, " << beds << " beds, both " << both);
                TuaInput in = uamarkerbeds(sections * 10 + beds, sections, beds, 8, both);
                EXPECT_FALSE(expectsamesearch(in));
                in.endemic = true;
                expectsamesearch(in);
            }
}

TEST(UaRangeSearch, SameAsThePlainWalkWhenABedContradictsTheSamples) {
    // One more bed puts a sample of one section below a sample of another that the shared beds
    // place at or below it: a cycle whenever the first lies lower, met at different points of the
    // filling depending on where the taxa are.
    std::mt19937 rng(11);
    int cycles = 0;
    for (int k = 0; k < 60; ++k) {
        const int sections = 2 + static_cast<int>(rng() % 3), beds = 1 + static_cast<int>(rng() % 3);
        TuaInput in = uamarkerbeds(100 + k, sections, beds, 6, k % 2 == 1);
        const int a = 1 + static_cast<int>(rng() % sections), b = 1 + static_cast<int>(rng() % sections);
        const int x = 1 + static_cast<int>(rng() % (beds + 1)), y = 1 + static_cast<int>(rng() % (beds + 1));
        const std::string above = "S" + std::to_string(a) + "_" + std::to_string(x);
        const std::string below = "S" + std::to_string(b) + "_" + std::to_string(y);
        const auto at = in.markerrows.begin() + static_cast<long>(rng() % (in.markerrows.size() + 1));
        in.markerrows.insert(at, {{"", above, "x"}, {below, "", "x"}});
        SCOPED_TRACE(::testing::Message() << "case " << k);
        cycles += expectsamesearch(in) ? 1 : 0;
    }
    EXPECT_GT(cycles, 10);
}

TEST(UaRangeSearch, TheLinksInListOrderDecideWhetherTheCycleOrTheTaxonIsMetFirst) {
    // From A1 two links lead up: bed m to B1, under which bed c closes a cycle B1 > B2 > B1, and
    // bed n to C1, which holds t1. The search takes them in the order of the marker rows.
    const std::vector<std::string> m1 = {"A1", "", "m"}, m2 = {"", "B1", "m"}, n1 = {"A1", "", "n"},
                                   n2 = {"", "C1", "n"}, c1 = {"", "B2", "c"}, c2 = {"B1", "", "c"};
    for (bool mfirst : {true, false}) {
        SCOPED_TRACE(mfirst ? "bed m first" : "bed n first");
        TuaInput in = uainput({{"A", {"00", "01"}}, {"C", {"10"}}, {"B", {"00", "01"}}});
        in.markerrows = mfirst ? std::vector{m1, m2, n1, n2, c1, c2} : std::vector{n1, n2, m1, m2, c1, c2};
        Tuarun r;
        prepare(r, in);
        bool cycle = false;
        EXPECT_TRUE(r.ua.foundabove(1, 0, cycle));
        EXPECT_EQ(cycle, mfirst);
        EXPECT_EQ(r.messages.size(), mfirst ? 1u : 0u);
        EXPECT_TRUE(expectsamesearch(in));
    }
}

TEST(UaRangeSearch, EachLevelAndLinkIsEnteredOncePerSearchOfASection) {
    // Beds recorded in every section between the same two samples join the sections by many paths;
    // a walk over every path enters levels a number of times that grows with each bed, the search
    // at most once per level and link for each taxon, section and direction.
    for (auto [sections, beds] : {std::pair{4, 6}, std::pair{8, 12}}) {
        SCOPED_TRACE(::testing::Message() << sections << " sections, " << beds << " beds");
        const int taxa = 60;
        const TuaInput in = uamarkerbeds(7, sections, beds, taxa, true);
        Tuarun r;
        prepare(r, in);
        const long long levels = static_cast<long long>(r.ua.st.BGA.size());
        const long long links = static_cast<long long>(r.ua.st.markerlinklist->size());
        r.ua.searchsteps = 0;
        bool cycle = false;
        r.ua.rangethrough(taxa, cycle);
        EXPECT_FALSE(cycle);
        EXPECT_GT(r.ua.searchsteps, 0);
        EXPECT_LE(r.ua.searchsteps, taxa * sections * 2 * (levels + links));
    }
}
