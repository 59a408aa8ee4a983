// Levels, marker beds, range-through filling, maximal horizons and the taxon relation matrix.

#include <unordered_map>

#include "analyses/stratigraphy/uainternal.h"

namespace {

const std::string& cell(const std::vector<std::string>& row, size_t k) {
    static const std::string none;
    return k < row.size() ? row[k] : none;
}

// Per taxon, the sections where it occurs among the local maximal horizons, with its highest
// (top) and lowest (base) place there.
struct Trange {
    int section, top, base;
};

} // namespace

void Tunitary::levels(const TuaInput& in) {
    st.seclist.assign(in.numrows + 1, 0);
    st.BGA.clear();
    int S = 0, run = 0, prev = -1, pos = 0;
    auto checked = [&](int r) {
        return r - 1 >= static_cast<int>(in.sectionchecked.size()) || in.sectionchecked[r - 1];
    };
    for (int s = 1; s <= in.numrows; ++s) {
        const int g = in.group1nums[s];
        if (g != prev) {
            ++run;
            pos = 1;
            prev = g;
            if (checked(run))
                st.seclist[S++] = run;
        }
        if (checked(run)) {
            levelT l = newlevel(S, pos, s);
            l.levelabel = in.rownames[s - 1];
            l.levetag = g;
            for (int j = 1; j <= in.numcolumns; ++j)
                if (uapresent(in.arr[s][j]))
                    includebigset(l.taxa, j);
            l.orglevel = static_cast<int>(st.BGA.size());
            st.BGA.push_back(std::move(l));
        }
        ++pos;
    }
    st.numsections = S;
}

void Tunitary::setupmarkers(const TuaInput& in) {
    int last = -1;
    for (int r = 0; r < static_cast<int>(in.markerrows.size()); ++r)
        if (!cell(in.markerrows[r], 0).empty() || !cell(in.markerrows[r], 1).empty())
            last = r;
    if (last < 0) {
        st.markerlist.reset();
        return;
    }
    st.markerlist.emplace();
    for (int r = 0; r <= last; ++r) {
        markerT m;
        m.belowsample = cell(in.markerrows[r], 0);
        m.abovesample = cell(in.markerrows[r], 1);
        m.markername = cell(in.markerrows[r], 2);
        st.markerlist->push_back(m);
    }
}

void Tunitary::makemarkerlinklist() {
    if (!st.markerlist)
        return;
    st.markerlinklist.emplace();
    const int count = static_cast<int>(st.BGA.size());
    auto samesection = [&](int p, int q) { return st.BGA[p].section == st.BGA[q].section; };
    for (markerT& m : *st.markerlist) {
        int na = 0, nb = 0, a = -1, b = -1;
        for (int p = 0; p < count; ++p) {
            if (st.BGA[p].levelabel == m.abovesample)
                ++na, a = p;
            if (st.BGA[p].levelabel == m.belowsample)
                ++nb, b = p;
        }
        std::string err;
        if (na == 0 && nb == 0) {
            if (!m.abovesample.empty())
                err = "Marker bed sample " + m.abovesample + " not found";
            else if (!m.belowsample.empty())
                err = "Marker bed sample " + m.belowsample + " not found";
            else
                err = "Marker bed above and below sample are blank";
        } else if (na > 1) {
            err = "Marker bed sample " + m.abovesample + " not unique";
        } else if (nb > 1) {
            err = "Marker bed sample " + m.belowsample + " not unique";
        } else if (na == 1 && nb == 1) {
            err = "Both below and above sample given for marker bed - exiting";
        }
        if (!err.empty()) {
            message(err);
            return;
        }
        if (na == 1) {
            m.abovelevel = a;
            m.belowlevel = (a < count - 1 && samesection(a + 1, a)) ? a + 1 : 99999;
        } else {
            m.belowlevel = b;
            m.abovelevel = (b > 0 && samesection(b - 1, b)) ? b - 1 : -1;
        }
    }
    const auto& ml = *st.markerlist;
    for (size_t i = 0; i < ml.size(); ++i)
        for (size_t l = 0; l < ml.size(); ++l)
            if (i != l && ml[i].markername == ml[l].markername && ml[i].abovelevel >= 0 && ml[l].belowlevel <= 99998)
                st.markerlinklist->push_back({ml[i].abovelevel, ml[l].belowlevel});
}

// Per level, the levels that marker links lead to upwards and downwards, in list order.
void Tunitary::indexlinks() {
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

// The search of foundabove (up) and foundbelow (down), depth first from p: from a level first to
// its neighbour in the section, then across its marker links in list order; it ends at the first
// level holding t. A level met again on the current path means the beds contradict the order of
// the samples. A level searched through without meeting t or such a level can meet neither from
// any other path either (whatever it reaches, it reaches from there too), so it is passed over
// when met again, in this search and in later ones for the same taxon sets that share `marks`.
// Once a cycle was met the marks only tell whether t can still be reached.
bool Tunitary::foundsearch(int t, int p, bool& cycle, bool up, std::vector<uint8_t>& marks) {
    if (linksup.size() != st.BGA.size())
        indexlinks();
    const int count = static_cast<int>(st.BGA.size());
    const auto& links = up ? linksup : linksdown;
    marks.resize(count, unseen);
    // The current path: each level with the number of its ways out taken so far.
    std::vector<std::pair<int, int>> path;
    // Steps onto q: true when q holds t; otherwise q joins the path unless it was met before.
    auto enter = [&](int q) {
        ++searchsteps;
        if (marks[q] == onpath) {
            if (!cyclereported)
                message("Cycle in section superpositions");
            cyclereported = true;
            cycle = true;
            return false;
        }
        if (marks[q] == searched)
            return false;
        if (inbigset(t, st.BGA[q].taxa))
            return true;
        marks[q] = onpath;
        path.push_back({q, 0});
        return false;
    };
    bool found = enter(p);
    while (!found && !path.empty()) {
        auto& [q, taken] = path.back();
        const int ways = st.markerlinklist ? static_cast<int>(links[q].size()) : 0;
        if (taken > ways) {
            marks[q] = searched;
            path.pop_back();
            continue;
        }
        int next = -1;
        if (taken == 0) {
            const int nb = up ? q - 1 : q + 1;
            if (nb >= 0 && nb < count && st.BGA[nb].section == st.BGA[q].section)
                next = nb;
        } else {
            next = links[q][taken - 1];
        }
        ++taken;
        if (next >= 0 && next < count)
            found = enter(next);
    }
    for (auto [q, taken] : path)
        marks[q] = unseen;
    return found;
}

bool Tunitary::foundabove(int t, int p, bool& cycle) {
    std::vector<uint8_t> marks;
    return foundsearch(t, p, cycle, true, marks);
}

bool Tunitary::foundbelow(int t, int p, bool& cycle) {
    std::vector<uint8_t> marks;
    return foundsearch(t, p, cycle, false, marks);
}

void Tunitary::removeendemic(int n) {
    std::vector<setofbyte16> sections(st.numsections + 1);
    for (const levelT& l : st.BGA)
        addtoset(sections[l.section], l.taxa);
    setofbyte16 endemic{};
    for (int t = 1; t <= n; ++t) {
        int c = 0;
        for (int k = 1; k <= st.numsections; ++k)
            c += inbigset(t, sections[k]) ? 1 : 0;
        if (c == 1)
            includebigset(endemic, t);
    }
    for (levelT& l : st.BGA)
        subtractsets(l.taxa, l.taxa, endemic);
}

void Tunitary::rangethrough(int n, bool& cycle) {
    const int count = static_cast<int>(st.BGA.size());
    // Sections as runs [first, last] of BGA, without a final section made of the last level alone.
    std::vector<std::pair<int, int>> runs;
    for (int p = 0; p < count; ++p) {
        if (p == 0 || st.BGA[p].section != st.BGA[p - 1].section)
            runs.push_back({p, p});
        runs.back().second = p;
    }
    if (!runs.empty() && runs.back().first == count - 1)
        runs.pop_back();
    const bool links = st.markerlinklist && !st.markerlinklist->empty();
    indexlinks();
    std::vector<uint8_t> marksup, marksdown;
    for (int t = 1; t <= n; ++t) {
        tick();
        for (auto [first, last] : runs) {
            int top = 99999, base = -1;
            if (!links) {
                // Without marker links the range is that of the section's own levels.
                for (int p = first; p <= last; ++p)
                    if (inbigset(t, st.BGA[p].taxa)) {
                        top = std::min(top, p);
                        base = p;
                    }
            } else {
                // The fills of a section change what the searches of the next one meet.
                marksup.assign(count, unseen);
                marksdown.assign(count, unseen);
                for (int p = first; p <= last; ++p) {
                    if (foundsearch(t, p, cycle, true, marksup) && p < top)
                        top = p;
                    if (cycle)
                        return;
                    if (foundsearch(t, p, cycle, false, marksdown) && p > base)
                        base = p;
                    if (cycle)
                        return;
                }
            }
            for (int p = top; p <= base; ++p)
                includebigset(st.BGA[p].taxa, t);
        }
    }
}

void Tunitary::markcontained(levellist& list, bool withinsection) {
    const int count = static_cast<int>(list.size());
    std::vector<int> card(count);
    for (int p = 0; p < count; ++p)
        card[p] = countset(list[p].taxa, 4095);
    int first = 0, last = count - 1;
    for (int p = 0; p < count; ++p) {
        if (withinsection && (p == 0 || list[p].section != list[p - 1].section)) {
            first = last = p;
            while (last + 1 < count && list[last + 1].section == list[p].section)
                ++last;
        }
        if (p % 64 == 0)
            tick();
        levelT& a = list[p];
        for (int q = first; q <= last; ++q)
            if (q != p && !list[q].notmax && card[p] <= card[q] && setsetin(a.taxa, list[q].taxa)) {
                a.notmax = true;
                break;
            }
    }
}

void Tunitary::local_maximal_horizons(int) {
    st.BGB.clear();
    markcontained(st.BGA, true);
    for (const levelT& a : st.BGA)
        if (!a.notmax) {
            levelT h = newlevel(a.section, a.level, a.gridrow);
            h.taxa = a.taxa;
            h.levelabel = a.levelabel;
            h.orglevel = a.orglevel;
            st.BGB.push_back(std::move(h));
        }
}

void Tunitary::residual_maximal_horizons() {
    st.BGC.clear();
    markcontained(st.BGB, false);
    for (const levelT& a : st.BGB)
        if (!a.notmax) {
            levelT h = newlevel(a.section, a.level, a.gridrow);
            h.taxa = a.taxa;
            h.levelabel = a.levelabel;
            st.BGC.push_back(std::move(h));
        }
}

void Tunitary::hardsuperpositions(const TuaInput& in, int n) {
    int last = -1;
    for (int r = 0; r < static_cast<int>(in.hardrows.size()); ++r)
        if (!cell(in.hardrows[r], 0).empty() && !cell(in.hardrows[r], 1).empty())
            last = r;
    st.hardsupertaxlist.clear();
    for (int r = 0; r <= last; ++r)
        st.hardsupertaxlist.push_back({cell(in.hardrows[r], 0), cell(in.hardrows[r], 1)});
    sizematrix(st.BGD, n + 1, n + 1);
    st.revers.resize(n + 1);
    for (auto& r : st.revers)
        r.assign(n + 1, false);
    std::unordered_map<std::string, int> firsttaxon;
    for (int j = n; j >= 1; --j)
        firsttaxon[in.colnames[j - 1]] = j;
    for (const hardsupertaxT& h : st.hardsupertaxlist) {
        const auto a = firsttaxon.find(h.abovetaxon), b = firsttaxon.find(h.belowtaxon);
        if (a != firsttaxon.end() && b != firsttaxon.end())
            st.BGD[b->second][a->second] = uamaxint;
    }
}

// One section's comparison of taxa i and j, by the places of their highest and lowest horizons.
void Tunitary::comparesections(int i, int j, int topi, int basei, int topj, int basej) {
    int& d = st.BGD[i][j];
    if (topi <= basej && basei >= topj)
        d = -1;
    else if (topi < topj && basei < basej)
        st.revers[i][j] = true;
    else
        ++d;
}

namespace {

// Per taxon, the sections holding it among the horizons, in section order, with the highest and
// lowest place (pos gives the place of horizon k).
template <class Pos> std::vector<std::vector<Trange>> taxonranges(const levellist& BGB, int n, Pos pos) {
    std::vector<std::vector<Trange>> r(n + 1);
    for (int k = 0; k < static_cast<int>(BGB.size()); ++k) {
        const levelT& h = BGB[k];
        formembers(h.taxa, n, [&](int t) {
            auto& v = r[t];
            if (!v.empty() && v.back().section == h.section)
                v.back().base = pos(k);
            else
                v.push_back({h.section, pos(k), pos(k)});
        });
    }
    return r;
}

} // namespace

// Every ordered pair of taxa not held by a hard superposition starts from "no relation" and is
// compared by compare(i, j); row(i) runs before each row.
template <class Row, class Compare> void relatepairs(TuaState& st, int n, Row row, Compare compare) {
    for (int i = 1; i <= n; ++i) {
        row(i);
        for (int j = 1; j <= n; ++j) {
            if (st.BGD[i][j] == uamaxint || st.BGD[j][i] == uamaxint)
                continue;
            st.BGD[i][j] = 0;
            st.revers[i][j] = false;
            compare(i, j);
        }
    }
}

void Tunitary::makematrix_A_fast(const TuaInput& in, int n) {
    hardsuperpositions(in, n);
    sizematrix(st.BGDOrig, n + 1, n + 1);
    setstatus("Superpositions of taxa ...");
    const auto ranges = taxonranges(st.BGB, n, [](int k) { return k; });
    relatepairs(
        st, n, [this](int) { tick(); },
        [&](int i, int j) {
            const auto &ri = ranges[i], &rj = ranges[j];
            size_t a = 0, b = 0;
            while (a < ri.size() && b < rj.size() && st.BGD[i][j] >= 0) {
                if (ri[a].section < rj[b].section) {
                    ++a;
                } else if (ri[a].section > rj[b].section) {
                    ++b;
                } else {
                    comparesections(i, j, ri[a].top, ri[a].base, rj[b].top, rj[b].base);
                    ++a, ++b;
                }
            }
        });
    finishmatrix(n);
}

void Tunitary::buildreach() {
    const int count = static_cast<int>(st.BGA.size());
    const int words = (count + 63) / 64;
    reach.assign(count, bitvec(words, 0));
    std::vector<std::vector<int>> linksfrom(count);
    if (st.markerlinklist)
        for (const markerlinkT& l : *st.markerlinklist)
            if (l.abovelevel >= 0 && l.abovelevel < count && l.belowlevel >= 0 && l.belowlevel < count)
                linksfrom[l.abovelevel].push_back(l.belowlevel);
    std::vector<int> stack;
    for (int x = 0; x < count; ++x) {
        bitvec& seen = reach[x];
        stack.assign(1, x);
        bitset1(seen, x);
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            auto visit = [&](int q) {
                if (!bittest(seen, q)) {
                    bitset1(seen, q);
                    stack.push_back(q);
                }
            };
            if (p + 1 < count && st.BGA[p + 1].section == st.BGA[p].section)
                visit(p + 1);
            for (int q : linksfrom[p])
                visit(q);
        }
    }
}

bool Tunitary::superpos_level(int x, int y) const {
    if (x < 0 || y < 0 || x >= static_cast<int>(reach.size()) || y >= static_cast<int>(reach.size()))
        return false;
    return bittest(reach[x], y);
}

void Tunitary::findfadlad(int t, int section, int& fad, int& lad) const {
    fad = -1;
    lad = 99999;
    for (const levelT& h : st.BGB)
        if (h.section == section && inbigset(t, h.taxa)) {
            fad = std::max(fad, h.orglevel);
            lad = std::min(lad, h.orglevel);
        }
}

void Tunitary::makematrix_A(const TuaInput& in, int n) {
    hardsuperpositions(in, n);
    sizematrix(st.BGDOrig, n + 1, n + 1);
    buildreach();
    // FAD (base) and LAD (top) per taxon and section, as BGA positions.
    const auto ranges = taxonranges(st.BGB, n, [this](int k) { return st.BGB[k].orglevel; });
    relatepairs(
        st, n,
        [this](int i) {
            setstatus("Superpositions: taxon " + std::to_string(i));
            tick();
        },
        [&](int i, int j) {
            const auto &ri = ranges[i], &rj = ranges[j];
            for (size_t a = 0; a < ri.size() && st.BGD[i][j] >= 0; ++a)
                for (size_t b = 0; b < rj.size() && st.BGD[i][j] >= 0; ++b) {
                    const Trange &x = ri[a], &y = rj[b];
                    if (x.section == y.section)
                        comparesections(i, j, x.top, x.base, y.top, y.base);
                    else if (superpos_level(y.base, x.top))
                        ++st.BGD[i][j];
                    else if (superpos_level(x.base, y.top))
                        st.revers[i][j] = true;
                }
        });
    reach.clear();
    finishmatrix(n);
}

void Tunitary::finishmatrix(int n) {
    for (int i = 0; i <= n; ++i)
        std::copy(st.BGD[i].begin(), st.BGD[i].end(), st.BGDOrig[i].begin());
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            if (st.BGD[i][j] > 0 && st.BGD[i][j] != uamaxint && st.revers[i][j])
                st.BGD[i][j] = -1;
}
