/*
 * Derives report tables and statistics per taxon, association or clique from a TuaState, compares
 * the sections of the input, converts tables to and from tab-separated text, and draws the
 * association table as SVG. The state is only read; uasortcontradictions alone changes its
 * argument. Taxa, UAs and sections are numbered from 1, so vectors indexed by them carry an unused
 * entry 0, while BGI holds UA u at index u - 1. uavirtualedges feeds uastatsV, and uacontraratio
 * feeds both the contradiction sort and uastatsC.
 */
#include "analyses/stratigraphy/uatables.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "analyses/stratigraphy/uainternal.h"

namespace {

// Runs of consecutive levels with the same section: [first, last] positions in the list.
template <class F> void uaforsectionruns(const levellist& list, F&& f) {
    // Only neighbours are compared, so a section number that returns after another section starts
    // a second run. An empty list makes no call.
    const int count = static_cast<int>(list.size());
    for (int p = 0; p < count;) {
        int q = p;
        while (q + 1 < count && list[q + 1].section == list[p].section)
            ++q;
        f(p, q);
        p = q + 1;
    }
}

using uabits = std::vector<uint64_t>;

// v / 64 picks the word and v % 64 the bit: 70 is bit 6 of word 1. There is no range check, so the
// vector must already be long enough for v.
inline void uabitsetbit(uabits& b, int v) { b[static_cast<size_t>(v >> 6)] |= uint64_t(1) << (v & 63); }
inline bool uabittest(const uabits& b, int v) { return (b[static_cast<size_t>(v >> 6)] >> (v & 63)) & 1u; }

// Calls f(v) for every member of a & b & ... (given as the word-wise product w).
template <class F> void uaforbits(const uabits& w, F&& f) {
    // x is a copy of the word, and x &= x - 1 clears its lowest set bit, so members come out in
    // increasing order and the cost follows the number of members, not the width.
    for (size_t k = 0; k < w.size(); ++k)
        for (uint64_t x = w[k]; x; x &= x - 1)
            f(static_cast<int>(k * 64 + static_cast<size_t>(std::countr_zero(x))));
}

} // namespace

// Pools the taxa of each run of rows into one set, then compares every pair of runs by shared taxa
// as a percentage of their union. Runs are numbered from 1 in the result.
std::vector<Tuasecsim> uasectionsimilarities(const TuaInput& in) {
    const int n = in.numcolumns;
    // Sections as runs of rows with one section number.
    std::vector<setofbyte16> sets;
    std::vector<int> groups;
    int prev = -1;
    for (int r = 1; r <= in.numrows; ++r) {
        // Rows beyond the end of group1nums all get uamaxint and so fall into one group together.
        const int g = r < static_cast<int>(in.group1nums.size()) ? in.group1nums[r] : uamaxint;
        // The test for r == 1 guarantees that a set exists before sets.back() is used, even if the
        // first group number equals the starting value of prev.
        if (r == 1 || g != prev) {
            sets.emplace_back();
            groups.push_back(g);
            prev = g;
        }
        for (int j = 1; j <= n; ++j)
            if (uapresent(in.arr[r][j]))
                includebigset(sets.back(), j);
    }
    const int S = static_cast<int>(sets.size());
    std::vector<Tuasecsim> pairs;
    // Entry 0 of each array is a placeholder, because the pairs are numbered from 1. Entry k of
    // all four must describe the same pair, so they are filled and sorted together.
    TarrayI pct(1), common(1), first(1), second(1);
    for (int a = 0; a < S; ++a)
        for (int b = a + 1; b < S; ++b) {
            const int shared = countshared(sets[a], sets[b]);
            const int all = countset(sets[a], n) + countset(sets[b], n) - shared;
            // Integer division cuts off the fraction: sets of 5 and 6 taxa sharing 3 have a union
            // of 8, and 300 / 8 gives 37. Two empty sets give 0 instead of a division by zero.
            pct.push_back(all > 0 ? 100 * shared / all : 0);
            common.push_back(shared);
            first.push_back(a + 1);
            second.push_back(b + 1);
        }
    const int m = static_cast<int>(pct.size()) - 1;
    if (m > 1)
        sort4(m, pct, common, first, second);
    auto name = [&](int s) {
        // Names are stored from index 0 for group numbers from 1; a number outside the list yields
        // an empty name.
        const int g = groups[s - 1];
        return g >= 1 && g <= static_cast<int>(in.group1names.size()) ? in.group1names[g - 1] : std::string();
    };
    for (int k = 1; k <= m; ++k)
        pairs.push_back({first[k], second[k], name(first[k]), name(second[k]), common[k], pct[k]});
    return pairs;
}

// Reduces each taxon to the span of positions it covers in each section run, then compares the
// spans of each pair. Two taxa co-occur in a run when their spans overlap, even if no single
// horizon holds both.
std::vector<Tuacooccur> uacooccurrences(const TuaState& st, int n) {
    // Per section of BGB, the smallest and largest position of each taxon's horizons.
    struct Trange {
        int lo, hi;
    };
    std::vector<std::vector<Trange>> ranges; // [section run][taxon], lo = -1 when absent
    uaforsectionruns(st.BGB, [&](int p, int q) {
        std::vector<Trange> r(n + 1, Trange{-1, -1});
        for (int k = p; k <= q; ++k)
            formembers(st.BGB[k].taxa, n, [&](int t) {
                // Positions k rise through the run, so the first one seen is the smallest and the
                // latest one seen is the largest.
                if (r[t].lo < 0)
                    r[t].lo = k;
                r[t].hi = k;
            });
        ranges.push_back(std::move(r));
    });
    // Sections holding each taxon, so that a pair visits only the sections of its rarer taxon.
    std::vector<std::vector<int>> sectionsof(n + 1);
    // s is the index of the run in ranges, not the section number stored in the levels.
    for (int s = 0; s < static_cast<int>(ranges.size()); ++s)
        for (int t = 1; t <= n; ++t)
            if (ranges[s][t].lo >= 0)
                sectionsof[t].push_back(s);
    std::vector<Tuacooccur> rows;
    for (int i = 2; i <= n; ++i)
        for (int j = 1; j < i; ++j) {
            int cooc = 0, sup = 0, fad = -1;
            const auto& few = sectionsof[i].size() <= sectionsof[j].size() ? sectionsof[i] : sectionsof[j];
            for (int s : few) {
                const Trange a = ranges[s][i], b = ranges[s][j];
                // The shorter list vouches for one taxon of the pair only; the other may be
                // missing from this run.
                if (a.lo < 0 || b.lo < 0)
                    continue;
                // Closed intervals: spans 3 to 5 and 5 to 8 share position 5 and count as
                // overlapping.
                if (a.lo <= b.hi && b.lo <= a.hi) {
                    ++cooc;
                    fad = a.hi;
                }
                // Counted for runs without overlap too, so sup can exceed cooc and the ratio can
                // pass 1: one overlapping run and one where i lies wholly at higher positions give
                // 2 / 1.
                if (a.lo >= b.lo || a.hi >= b.hi)
                    ++sup;
            }
            // Pairs that never overlap get no row, which also keeps the division by cooc below
            // from meeting zero.
            if (cooc <= 0)
                continue;
            Tuacooccur row;
            row.i = i;
            row.j = j;
            row.cooc = cooc;
            row.hassup = st.BGDOrig[i][j] != 0;
            row.sup = sup;
            row.ratio = static_cast<double>(sup) / cooc;
            // fad holds the largest position of i in the last overlapping run, so it is
            // unambiguous only when there was exactly one; otherwise the row carries -1.
            row.fad = cooc == 1 ? fad : -1;
            rows.push_back(row);
        }
    return rows;
}

// Walks the lower triangle only, so each pair appears once, with the larger taxon number in i and
// the rows ordered by i, then j.
std::vector<Tuavirtualedge> uavirtualedges(const TuaState& st, int n) {
    std::vector<Tuavirtualedge> rows;
    for (int i = 2; i <= n; ++i)
        for (int j = 1; j < i; ++j)
            if (st.BGDOrig[i][j] > 0 && st.revers[i][j])
                rows.push_back({i, j, st.BGDOrig[i][j]});
    return rows;
}

// Merges the samples of a section before counting, so a taxon counts once per section: three
// samples in section 1 and one in section 4 give 2. Sections are matched by number here, not by
// run.
std::vector<int> ualocalities(const TuaState& st, int n) {
    std::vector<setofbyte16> persection(st.numsections + 1);
    for (const levelT& l : st.BGA)
        if (l.section >= 1 && l.section <= st.numsections)
            addtoset(persection[l.section], l.taxa);
    std::vector<int> loc(n + 1, 0);
    for (int s = 1; s <= st.numsections; ++s)
        formembers(persection[s], n, [&](int t) { ++loc[t]; });
    return loc;
}

// Codes for taxon c by UA and section: 2 when a sample of the section holding c fits UA u alone, 1
// when the section holds c but has no such sample for u, 0 otherwise. A taxon number outside the
// set range gives a table of zeros.
std::vector<std::vector<int>> uadistribution(const TuaState& st, int c) {
    const int U = static_cast<int>(st.BGI.size()), S = st.numsections;
    std::vector<std::vector<int>> codes(U + 1, std::vector<int>(S + 1, 0));
    if (c < 1 || c > 4095)
        return codes;
    std::vector<bool> holds(S + 1, false);
    std::vector<std::vector<bool>> alone(S + 1, std::vector<bool>(U + 1, false));
    for (const levelT& l : st.BGA) {
        if (l.section < 1 || l.section > S || !inbigset(c, l.taxa))
            continue;
        holds[l.section] = true;
        if (l.ua1 == l.ua2 && l.ua1 >= 1 && l.ua1 <= U)
            alone[l.section][l.ua1] = true;
    }
    for (int u = 1; u <= U; ++u) {
        // A UA without c keeps its row of zeros, even where the section does hold c.
        if (!inbigset(c, st.BGI[u - 1].taxa))
            continue;
        for (int s = 1; s <= S; ++s)
            codes[u][s] = alone[s][u] ? 2 : holds[s] ? 1 : 0;
    }
    return codes;
}

std::vector<Tuadiachron> uadiachronism(const TuaState& st, int n) {
    std::vector<Tuadiachron> rows(n + 1);
    // FAD (lowest) and LAD (highest) sample of each taxon in each section run of BGA.
    struct Tends {
        int section, fad1, fad2, lad1, lad2;
    };
    std::vector<std::vector<Tends>> ends(n + 1);
    uaforsectionruns(st.BGA, [&](int p, int q) {
        std::vector<int> fadat(n + 1, -1), ladat(n + 1, -1);
        for (int k = p; k <= q; ++k)
            formembers(st.BGA[k].taxa, n, [&](int t) {
                // The lowest sample is the one with the largest level value. Strict comparisons
                // keep the first sample in list order when levels are equal.
                if (fadat[t] < 0 || st.BGA[k].level > st.BGA[fadat[t]].level)
                    fadat[t] = k;
                if (ladat[t] < 0 || st.BGA[k].level < st.BGA[ladat[t]].level)
                    ladat[t] = k;
            });
        for (int t = 1; t <= n; ++t)
            if (fadat[t] >= 0) {
                const levelT &f = st.BGA[fadat[t]], &l = st.BGA[ladat[t]];
                ends[t].push_back({st.BGA[p].section, f.ua1, f.ua2, l.ua1, l.ua2});
            }
    });
    // The run that ends BGA takes part on the main key alone.
    const int lastsection = st.BGA.empty() ? -1 : st.BGA.back().section;
    for (int t = 1; t <= n; ++t) {
        Tuadiachron& d = rows[t];
        for (const Tends& e : ends[t]) {
            const bool last = e.section == lastsection;
            // Replaces choice c by (a, b) when a beats c[0] (lower when low is set), or on an equal
            // main key when b beats c[1] in the same sense.
            auto pick = [&](int* c, int a, int b, bool low) {
                // c is a triple of main key, second key and section number. The three are replaced
                // together, so the section stays the one that supplied the range.
                const bool better = low ? a < c[0] : a > c[0];
                const bool tie = !last && a == c[0] && (low ? b < c[1] : b > c[1]);
                if (better || tie) {
                    c[0] = a;
                    c[1] = b;
                    c[2] = e.section;
                }
            };
            // A sample that fits no UA (UA range 2147483647 to 0) supplies nothing.
            if (e.fad2 > 0) {
                pick(d.fadmin, e.fad1, e.fad2, true);
                // The largest second UA, on ties the larger first: keys swapped into (main, second).
                int fmax[3] = {d.fadmax[1], d.fadmax[0], d.fadmax[2]};
                // With 3 to 7 held and 5 to 7 arriving, the main key 7 ties and 5 beats 3, so the
                // new range wins, unless it belongs to the last section.
                pick(fmax, e.fad2, e.fad1, false);
                d.fadmax[0] = fmax[1], d.fadmax[1] = fmax[0], d.fadmax[2] = fmax[2];
            }
            if (e.lad2 > 0) {
                pick(d.ladmin, e.lad1, e.lad2, true);
                int lmax[3] = {d.ladmax[1], d.ladmax[0], d.ladmax[2]};
                pick(lmax, e.lad2, e.lad1, false);
                d.ladmax[0] = lmax[1], d.ladmax[1] = lmax[0], d.ladmax[2] = lmax[2];
            }
        }
        // 99999 marks a minimum that was never replaced, that is, a taxon for which no FAD with a
        // usable UA range was seen.
        d.found = d.fadmin[0] != 99999;
        // The certain part of the spread: from the end of the earliest range to the start of the
        // latest. Ranges 2 to 3 and 6 to 8 give 6 - 3 = 3; ranges 2 to 5 and 4 to 6 overlap, and
        // -1 is raised to 0.
        d.Da = std::max(0, d.fadmax[0] - d.fadmin[1]);
        d.Dd = std::max(0, d.ladmax[0] - d.ladmin[1]);
        d.Dt = d.Da + d.Dd;
    }
    return rows;
}

// The smaller count over the larger, whichever way round they come: 8 against 2 and 2 against 8
// both give 0.25. A zero on either side gives 0 and avoids dividing by it.
double uacontraratio(const contraT& c) {
    if (c.jbelowi == 0 || c.ibelowj == 0)
        return 0;
    const double r = static_cast<double>(c.ibelowj) / c.jbelowi;
    return r > 1 ? 1 / r : r;
}

// Stores the ratios first, because the sort compares the stored field. The most balanced
// contradictions come first, and equal ratios keep their previous order.
void uasortcontradictions(std::vector<contraT>& contralist) {
    for (contraT& c : contralist)
        c.ratio = uacontraratio(c);
    std::stable_sort(contralist.begin(), contralist.end(),
                     [](const contraT& a, const contraT& b) { return a.ratio > b.ratio; });
}

// Counts, for each taxon, the four-member cycles a - b - c - d of -1 entries whose diagonals a - c
// and b - d are not negative. Requiring a to be the smallest member and d > b fixes the starting
// point and direction, so with a symmetric relation each cycle is met once: 1 - 2 - 3 - 4 is found
// only from a = 1, b = 2.
std::vector<long long> uastatsZ(const TarrayII& BGD, int n) {
    std::vector<long long> Z(n + 1, 0);
    // Room for bits 0 to n: n = 63 needs one word, n = 64 needs two.
    const size_t words = static_cast<size_t>(n + 1 + 63) / 64;
    // Rows of the relation as bit sets: out[a] = {b: BGD[a][b] = -1}, in[d] = {c: BGD[c][d] = -1},
    // nonneg[a] = {c: BGD[a][c] >= 0}, closing[a] = {d: BGD[d][a] = -1 or BGD[a][d] = -1}.
    std::vector<uabits> out(n + 1, uabits(words, 0)), in(n + 1, uabits(words, 0)), nonneg(n + 1, uabits(words, 0)),
        closing(n + 1, uabits(words, 0));
    for (int a = 1; a <= n; ++a)
        for (int b = 1; b <= n; ++b) {
            const int v = BGD[a][b];
            if (v == -1) {
                uabitsetbit(out[a], b);
                uabitsetbit(in[b], a);
                uabitsetbit(closing[a], b);
                uabitsetbit(closing[b], a);
            } else if (v >= 0) {
                uabitsetbit(nonneg[a], b);
            }
        }
    // above[x] = {y: y > x}, as a mask per x.
    auto above = [&](uabits& m, int x) {
        // For x = 70, word 0 becomes 0 and word 1 loses bits 64 to 70 by a shift of 7. The first
        // two branches keep the shift between 1 and 63, since shifting by the full 64 bits is
        // undefined.
        for (size_t k = 0; k < words; ++k) {
            const int lo = static_cast<int>(k * 64);
            if (lo > x)
                m[k] = ~uint64_t(0);
            else if (lo + 63 <= x)
                m[k] = 0;
            else
                m[k] = ~uint64_t(0) << (x - lo + 1);
        }
    };
    uabits gta(words), gtb(words), C(words), D(words), w(words);
    for (int a = 1; a <= n; ++a) {
        above(gta, a);
        for (size_t k = 0; k < words; ++k)
            w[k] = out[a][k] & gta[k];
        // The walk runs over w, so the callback may overwrite gtb, C and D for each b but must
        // leave w and gta alone.
        uaforbits(w, [&](int b) {
            // c: neighbours of b above a, not b, with no co-occurrence a - c.
            bool anyc = false, anyd = false;
            above(gtb, b);
            for (size_t k = 0; k < words; ++k) {
                C[k] = out[b][k] & nonneg[a][k] & gta[k];
                D[k] = closing[a][k] & nonneg[b][k] & gtb[k];
                anyd |= D[k] != 0;
            }
            C[static_cast<size_t>(b >> 6)] &= ~(uint64_t(1) << (b & 63));
            for (size_t k = 0; k < words; ++k)
                anyc |= C[k] != 0;
            // Without a candidate on both sides no cycle can close, so the counting below is
            // skipped.
            if (!anyc || !anyd)
                return;
            long long total = 0;
            // For each c, the number of d in D with a -1 entry from c; these are the cycles
            // through a, b and c.
            uaforbits(C, [&](int c) {
                long long k = 0;
                for (size_t q = 0; q < words; ++q)
                    k += std::popcount(out[c][q] & D[q]);
                if (uabittest(D, c) && uabittest(out[c], c))
                    --k; // d = c
                Z[c] += k;
                total += k;
            });
            // The same pairs counted from the side of d, through the columns in in[d], so that
            // each d gets its own share. total is not raised again, as it already holds every
            // pair.
            uaforbits(D, [&](int d) {
                long long k = 0;
                for (size_t q = 0; q < words; ++q)
                    k += std::popcount(in[d][q] & C[q]);
                if (uabittest(C, d) && uabittest(in[d], d))
                    --k;
                Z[d] += k;
            });
            Z[a] += total;
            Z[b] += total;
        });
    }
    return Z;
}

// For each taxon, counts the UAs that contain it although no sample fitting that UA alone holds
// it. A taxon in UAs 2 to 4, found in such a sample for UA 3 only, gets 2.
std::vector<int> uastatsD(const TuaState& st, int n) {
    const int U = static_cast<int>(st.BGI.size());
    // Taxa of the samples that fit each UA alone.
    std::vector<setofbyte16> alone(U + 1);
    for (const levelT& l : st.BGA)
        if (l.ua1 == l.ua2 && l.ua1 >= 1 && l.ua1 <= U)
            addtoset(alone[l.ua1], l.taxa);
    std::vector<int> D(n + 1, 0);
    for (int u = 1; u <= U; ++u)
        formembers(st.BGI[u - 1].taxa, n, [&](int t) {
            if (!inbigset(t, alone[u]))
                ++D[t];
        });
    return D;
}

// Each virtual edge counts once for both of its ends.
std::vector<int> uastatsV(const TuaState& st, int n) {
    std::vector<int> V(n + 1, 0);
    for (const Tuavirtualedge& e : uavirtualedges(st, n)) {
        ++V[e.i];
        ++V[e.j];
    }
    return V;
}

// Each contradiction adds the same weight to both of its cliques: counts 8 and 2 give 2 * 0.25 =
// 0.5. The ratio is computed afresh, so the list need not have been through uasortcontradictions.
std::vector<double> uastatsC(const TuaState& st) {
    const int N = static_cast<int>(st.BGE.size());
    std::vector<double> C(N + 1, 0);
    for (const contraT& c : st.contralist) {
        const double weight = std::min(c.ibelowj, c.jbelowi) * uacontraratio(c);
        if (c.cliq1 >= 1 && c.cliq1 <= N)
            C[c.cliq1] += weight;
        if (c.cliq2 >= 1 && c.cliq2 <= N)
            C[c.cliq2] += weight;
    }
    return C;
}

// N counts the taxa coded 2 or 3 in each UA. D compares each UA with the one before it, so entry 1
// is never valid.
Tuacounts uatablecounts(const TarrayII& codes, int U, int n) {
    Tuacounts r;
    r.N.assign(U + 1, 0);
    r.D.assign(U + 1, 0);
    r.dvalid.assign(U + 1, false);
    for (int u = 1; u <= U; ++u)
        for (int t = 1; t <= n; ++t)
            if (codes[u][t] == 2 || codes[u][t] == 3)
                ++r.N[u];
    for (int u = 2; u <= U; ++u) {
        int lost = 0, gained = 0;
        for (int t = 1; t <= n; ++t) {
            // A change counts only between a code of at least 2 and 0; a neighbour coded 1 makes
            // the taxon neither lost nor gained.
            if (codes[u - 1][t] >= 2 && codes[u][t] == 0)
                ++lost;
            if (codes[u][t] >= 2 && codes[u - 1][t] == 0)
                ++gained;
        }
        // Both UAs need taxa, as each count is a divisor. With N going from 4 to 5 by losing 2 and
        // gaining 3, D is 2 / 4 + 3 / 5 = 1.1.
        if (r.N[u - 1] > 0 && r.N[u] > 0) {
            r.D[u] = static_cast<double>(lost) / r.N[u - 1] + static_cast<double>(gained) / r.N[u];
            r.dvalid[u] = true;
        }
    }
    return r;
}

// Entry u belongs to the step from UA u to u + 1 and counts positive BGD entries from taxa that
// stop at u to taxa that start at u + 1. The last entry stays 0, having no UA after it.
std::vector<int> uarealarcs(const TuaState& st, int n) {
    const int U = static_cast<int>(st.BGI.size());
    std::vector<int> arcs(U + 1, 0);
    for (int u = 1; u < U; ++u) {
        setofbyte16 ending{}, starting{};
        subtractsets(ending, st.BGI[u - 1].taxa, st.BGI[u].taxa);
        subtractsets(starting, st.BGI[u].taxa, st.BGI[u - 1].taxa);
        formembers(ending, n, [&](int a) {
            formembers(starting, n, [&](int b) {
                if (st.BGD[a][b] > 0)
                    ++arcs[u];
            });
        });
    }
    return arcs;
}

// Writes rows up to the last one with text in either of its first two fields. Earlier rows blank
// there are kept as dots, so positions hold, but later rows are dropped even if other fields have
// text.
std::string uawritetablefile(const std::vector<std::vector<std::string>>& rows, int fields) {
    int K = 0;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const auto& row = rows[r];
        if ((!row.empty() && !row[0].empty()) || (row.size() > 1 && !row[1].empty()))
            K = r + 1;
    }
    std::string s;
    for (int r = 0; r < K; ++r) {
        for (int f = 0; f < fields; ++f) {
            // A row shorter than fields is padded; binding the temporary to a const reference
            // keeps it alive for the rest of the loop body.
            const std::string& v = f < static_cast<int>(rows[r].size()) ? rows[r][f] : std::string();
            s += v.empty() ? "." : v;
            s += '\t';
        }
        s += '\n';
    }
    return s;
}

// Gives one row per line, blank lines included, each exactly fields wide: missing fields stay
// empty and surplus ones are ignored. A single dot reads as empty, the counterpart of
// uawritetablefile.
std::vector<std::vector<std::string>> uareadtablefile(const std::string& text, int fields) {
    std::vector<std::vector<std::string>> rows;
    const size_t size = text.size();
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    size_t p = 0;
    while (p < size) {
        size_t e = p;
        while (e < size && text[e] != '\n' && text[e] != '\r')
            ++e;
        const std::string line = text.substr(p, e - p);
        std::vector<std::string> row(static_cast<size_t>(fields));
        int k = 0;
        auto put = [&](std::string f) {
            if (k < fields)
                row[static_cast<size_t>(k)] = f == "." ? std::string() : std::move(f);
            ++k;
        };
        // One tab anywhere makes tabs the only separators, so fields may contain spaces and empty
        // ones keep their place. Without a tab, runs of spaces separate the fields, and an empty
        // field has to be written as a dot.
        if (line.find('\t') != std::string::npos) {
            // Fields between tabs; the empty text after a closing tab is no field.
            size_t a = 0;
            // The bound includes line.size(), so the text after the last tab is examined even when
            // empty; the step to b + 1 then ends the loop.
            while (a <= line.size()) {
                size_t b = line.find('\t', a);
                const bool closing = b == std::string::npos;
                if (closing)
                    b = line.size();
                size_t x = a, y = b;
                while (x < y && line[x] == ' ')
                    ++x;
                while (y > x && line[y - 1] == ' ')
                    --y;
                // Only the final piece may be dropped for being empty: a, tab, tab, b, tab gives
                // a, an empty field and b.
                if (!(closing && x == y))
                    put(line.substr(x, y - x));
                a = b + 1;
            }
        } else {
            for (size_t a = 0; a < line.size();) {
                while (a < line.size() && blank(line[a]))
                    ++a;
                size_t b = a;
                while (b < line.size() && !blank(line[b]))
                    ++b;
                if (b > a)
                    put(line.substr(a, b - a));
                a = b;
            }
        }
        rows.push_back(std::move(row));
        // A carriage return followed by a line feed is one line end; without this step it would
        // add an empty row.
        if (e < size && text[e] == '\r' && e + 1 < size && text[e + 1] == '\n')
            ++e;
        p = e + 1;
    }
    return rows;
}

namespace {

// Works in a single pass, so the ampersands it inserts are not escaped again. Quotes pass
// unchanged, so the result belongs between tags, not in an attribute value.
std::string uasvgescape(const std::string& s) {
    std::string r;
    r.reserve(s.size());
    for (char c : s) {
        if (c == '&')
            r += "&amp;";
        else if (c == '<')
            r += "&lt;";
        else if (c == '>')
            r += "&gt;";
        else
            r += c;
    }
    return r;
}

} // namespace

// Draws one column per taxon and one row per UA on a grid with a step of 20. codes is read at
// [1..U][1..n], headers from index 0.
std::string uatablesvg(const std::vector<std::string>& headers, const TarrayII& codes, int U, int n,
                       bool discontinuities) {
    const int C = n + 3, R = U + 1;
    // For n = 10 and U = 4 this gives 310 by 180; the last column line is at x = 300 and the last
    // row line at y = 170.
    const int W = 20 * C + 50, H = 20 * R + 80;
    std::string s;
    s.reserve(static_cast<size_t>(U) * n * 90 + static_cast<size_t>(n + U) * 200 + 300);
    auto num = [&](int v) { s += std::to_string(v); };
    // <line x1 y1 x2 y2 stroke-width stroke />, the stroke width as written.
    auto line = [&](int x1, int y1, int x2, int y2, const char* width) {
        s += "<line x1=\"";
        num(x1);
        s += "\" y1=\"";
        num(y1);
        s += "\" x2=\"";
        num(x2);
        s += "\" y2=\"";
        num(y2);
        s += "\" stroke-width=\"";
        s += width;
        s += "\" stroke=\"black\" />\n";
    };
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
         "viewBox=\"0 0 ";
    num(W);
    s += ' ';
    num(H);
    s += "\" width=\"100%\" height=\"100%\">\n";
    for (int i = 1; i <= C - 3; ++i) {
        line(20 * i + 100, 100, 20 * i + 100, H, "0.5");
        s += "<text transform=\"translate(";
        num(20 * i + 97);
        s += ",96),rotate(90)\" font-size=\"12\" fill=\"black\" font-family=\"Arial\" text-anchor=\"end\">";
        // A column beyond the end of headers still gets its line, with an empty label.
        if (i - 1 < static_cast<int>(headers.size()))
            s += uasvgescape(headers[i - 1]);
        s += "</text>\n";
    }
    for (int i = 1; i <= R - 1; ++i) {
        // SVG y grows downward, so the highest UA is drawn first to stand at the top.
        const int u = U - i + 1;
        line(110, 20 * i + 90, 20 * C + 50, 20 * i + 90, "0.5");
        s += "<text x=\"85\" y=\"";
        num(20 * i + 95);
        s += "\" font-size=\"16\" fill=\"black\" font-family=\"Arial\">";
        num(u);
        s += "</text>\n";
        for (int j = 1; j <= C - 3; ++j) {
            const int c = codes[u][j];
            const int x = 20 * j + 92, y = 20 * i + 82;
            if (c == 2 || c == 1 || (c == 3 && !discontinuities)) {
                s += "<rect x=\"";
                num(x);
                s += "\" y=\"";
                num(y);
                s += c == 1 ? "\" width=\"16\" height=\"16\" fill=\"gray\" stroke=\"none\" />\n"
                            : "\" width=\"16\" height=\"16\" fill=\"black\" stroke=\"none\" />\n";
            } else if (c == 3) {
                // With discontinuities on, code 3 becomes a cross of two diagonals; otherwise it
                // is drawn black like code 2. Code 0 leaves just the grid lines.
                line(x, y, x + 16, y + 16, "1");
                line(x + 16, y, x, y + 16, "1");
            }
        }
    }
    s += "</svg>\n";
    return s;
}
