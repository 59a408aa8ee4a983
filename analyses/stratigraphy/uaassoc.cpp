// Unitary associations from the longest path, virtual edges, residual arcs, correlation of the
// samples, reproducibility, suggested merges and the UA table codes.

#include <algorithm>

#include "analyses/stratigraphy/uainternal.h"
#include "numlib/stats.h"

namespace {

// Copies section, level and taxa into a fresh level; the label, flags and UA range of u are not
// carried over.
levelT copyua(const levelT& u) {
    levelT l = newlevel(u.section, u.level, 0);
    l.taxa = u.taxa;
    return l;
}

} // namespace

void Tunitary::compactlist(levellist& list) {
    markcontained(list, false);
    // Remove the contained UAs from the bottom up, keeping the cliques' UA ranges in step.
    for (size_t i = 0; i < list.size();) {
        if (!list[i].notmax) {
            ++i;
            continue;
        }
        // UA numbers start at 1. A clique range 2..4 becomes 1..3 when UA 1 goes, and 2..3 when UA
        // 2, 3 or 4 goes. The index i stays put after the erase because the next UA has moved into
        // its place.
        const int pos = static_cast<int>(i) + 1;
        for (levelT& q : st.BGE) {
            if (q.ua1 > pos)
                --q.ua1;
            if (q.ua2 >= pos)
                --q.ua2;
        }
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Turns the bghM rows of BGH, filled by maximumpath, into the first UA list BG1, then closes gaps
// in the taxon ranges. It must not run when maximumpath found no path, since bghM is set only on
// its success.
void Tunitary::continuity(int n) {
    const int P = st.bghM;
    st.BG1.clear();
    for (int k = 1; k <= P; ++k) {
        levelT u = newlevel(0, k, 0);
        for (int t = 1; t <= n; ++t)
            if (st.BGH[k][t] == 1)
                includebigset(u.taxa, t);
        st.BG1.push_back(std::move(u));
    }
    for (int t = 1; t <= n; ++t) {
        int lo = 0, hi = 0;
        for (int k = 1; k <= P; ++k)
            if (st.BGH[k][t] == 1) {
                if (lo == 0)
                    lo = k;
                hi = k;
            }
        // A taxon found in rows 2 and 5 is added to 3 and 4 as well. For a taxon in no row lo is 0
        // and the loop does not start.
        for (int k = lo; k >= 1 && k <= hi; ++k)
            includebigset(st.BG1[k - 1].taxa, t);
    }
    compactlist(st.BG1);
}

// Looks for taxa i and j where the data put j below i while BG1 has the whole range of i below
// that of j. Their ranges are stretched until they share a UA. Ranges are read from BG1 and
// written to BGM, so one stretch does not influence the next. Returns the number of such pairs.
int Tunitary::insertedge(int n) {
    st.BGM.clear();
    for (const levelT& u : st.BG1)
        st.BGM.push_back(copyua(u));
    const int U = static_cast<int>(st.BG1.size());
    // Highest and lowest position of every taxon in BG1.
    std::vector<int> top(n + 1, 0), bottom(n + 1, 99999);
    for (int k = 1; k <= U; ++k)
        formembers(st.BG1[k - 1].taxa, n, [&](int t) {
            top[t] = k;
            bottom[t] = std::min(bottom[t], k);
        });
    auto add = [&](int t, int from, int to) {
        for (int k = from; k <= to; ++k)
            includebigset(st.BGM[k - 1].taxa, t);
    };
    int edges = 0;
    for (int i = 1; i <= n; ++i) {
        tick();
        for (int j = 1; j <= n; ++j) {
            if (st.BGDOrig[j][i] <= 0)
                continue;
            // An absent taxon has top 0 and bottom 99999, and both are ruled out by the test
            // below.
            const int tp = top[i], base = bottom[j];
            if (!(0 < tp && tp < base && base <= 99998))
                continue;
            ++edges;
            // up gathers the taxa that i would newly meet if it were stretched up to base, down
            // those that j would newly meet if stretched down to tp.
            setofbyte16 up{}, down{};
            for (int k = tp + 1; k <= base; ++k)
                addtoset(up, st.BG1[k - 1].taxa);
            subtractsets(up, up, st.BG1[tp - 1].taxa);
            for (int k = tp; k <= base - 1; ++k)
                addtoset(down, st.BG1[k - 1].taxa);
            subtractsets(down, down, st.BG1[base - 1].taxa);
            // Counts the observed superpositions each stretch would overrule: i below a taxon of
            // up, or a taxon of down below j. The taxon with the smaller count is moved.
            int nup = 0, ndown = 0;
            formembers(up, n, [&](int l) { nup += st.BGDOrig[i][l] > 0 ? 1 : 0; });
            formembers(down, n, [&](int l) { ndown += st.BGDOrig[l][j] > 0 ? 1 : 0; });
            if (ndown < nup) {
                add(j, tp, base - 1);
            } else if (nup < ndown) {
                add(i, tp + 1, base);
            } else if (base - tp == 1) {
                add(j, tp, tp);
                add(i, base, base);
            } else {
                // On a tie both ranges move and meet at mid: with tp = 2 and base = 5, mid is 3,
                // so i is added to 3 and j to 3 and 4.
                const int mid = tp + (base - tp) / 2;
                add(i, tp + 1, mid);
                add(j, mid, base - 1);
            }
        }
    }
    compactlist(st.BGM);
    return edges;
}

// Splits a UA of BGM in two when a taxon e that ends in it is known to lie below a taxon f that
// begins in it. The lower copy L loses f and the upper copy H loses e, so the order of e and f
// shows in BGI.
void Tunitary::residualarcs(int n) {
    st.BGI.clear();
    const int U = static_cast<int>(st.BGM.size());
    for (int i = 1; i <= U; ++i) {
        tick();
        const setofbyte16& taxa = st.BGM[i - 1].taxa;
        st.BGI.push_back(copyua(st.BGM[i - 1]));
        // An index is kept, not a reference, because the second push_back may move the elements of
        // BGI.
        const size_t lpos = st.BGI.size() - 1;
        // In the first UA each taxon counts as beginning, and in the last UA each counts as
        // ending, as there is no neighbour to subtract.
        setofbyte16 first = taxa, last = taxa;
        if (i > 1)
            subtractsets(first, taxa, st.BGM[i - 2].taxa);
        if (i < U)
            subtractsets(last, taxa, st.BGM[i].taxa);
        std::vector<std::pair<int, int>> pairs;
        formembers(last, n, [&](int e) {
            formembers(first, n, [&](int f) {
                if (st.BGD[e][f] > 0)
                    pairs.push_back({e, f});
            });
        });
        if (pairs.empty())
            continue;
        st.BGI.push_back(copyua(st.BGM[i - 1]));
        levelT& H = st.BGI.back();
        levelT& L = st.BGI[lpos];
        for (levelT& q : st.BGE) {
            if (q.ua1 > i)
                ++q.ua1;
            if (q.ua2 > i)
                ++q.ua2;
        }
        setofbyte16 reme{}, remf{};
        for (auto [e, f] : pairs) {
            subtractfrom(H.taxa, e);
            subtractfrom(L.taxa, f);
            includebigset(reme, e);
            includebigset(remf, f);
        }
        // A removed f and a removed e that are recorded as co-occurring (-1) would be parted by
        // the split, so both are put back and meet in L and H again.
        formembers(remf, n, [&](int f) {
            formembers(reme, n, [&](int e) {
                if (st.BGD[f][e] == -1) {
                    includebigset(L.taxa, f);
                    includebigset(H.taxa, e);
                }
            });
        });
    }
    compactlist(st.BGI);
}

// Gives each sample the lowest and highest UA of BGI that contain all its taxa. UAs between the
// two need not contain them.
void Tunitary::correlate() {
    const int U = static_cast<int>(st.BGI.size());
    for (levelT& s : st.BGA) {
        // This reversed range stands for a sample that fits no UA. Samples without taxa keep it
        // too, since an empty set would fit each UA.
        s.ua1 = uamaxint;
        s.ua2 = 0;
        if (empty(s.taxa))
            continue;
        for (int k = 1; k <= U; ++k)
            if (setsetin(s.taxa, st.BGI[k - 1].taxa)) {
                s.ua1 = std::min(s.ua1, k);
                s.ua2 = k;
            }
    }
}

// Marks in BGL[u][k] how section k documents UA u: 2 by a sample that fits u alone, 1 by a sample
// with a wider range. Samples at 3..3, 5..6 and 2..4 give 2 for UA 3 and 1 for UAs 5 and 6; the
// third is dropped because 3 lies inside it.
void Tunitary::reproducibility() {
    const int U = static_cast<int>(st.BGI.size()), S = st.numsections;
    sizematrix(st.BGL, U + 1, S + 1);
    std::vector<std::vector<int>> members(S + 1);
    for (int p = 0; p < static_cast<int>(st.BGA.size()); ++p)
        if (st.BGA[p].section >= 1 && st.BGA[p].section <= S)
            members[st.BGA[p].section].push_back(p);
    for (int k = 1; k <= S; ++k) {
        const auto& idx = members[k];
        const int m = static_cast<int>(idx.size());
        TarrayD width(m + 1, 0), num(m + 1, 0);
        for (int r = 1; r <= m; ++r) {
            const levelT& s = st.BGA[idx[r - 1]];
            width[r] = double(s.ua2) - double(s.ua1);
            num[r] = r;
        }
        // Narrow ranges must come first, since a wider one is judged against those already
        // accepted. num carries the sample numbers along with the sort.
        if (m > 1)
            heapsort2(m, width, num);
        std::vector<int> status(m + 1, 0);
        for (int r = 1; r <= m; ++r) {
            const int me = static_cast<int>(num[r]);
            const levelT& s = st.BGA[idx[me - 1]];
            if (width[r] == 0) {
                status[me] = 2;
                continue;
            }
            status[me] = 1;
            for (int e = 1; e < r; ++e) {
                const int other = static_cast<int>(num[e]);
                const levelT& o = st.BGA[idx[other - 1]];
                // Samples without a UA have negative widths and sort first, but their ends lie
                // outside 1..U and so block no other sample.
                auto inside = [&](int u) { return u >= s.ua1 && u <= s.ua2; };
                if (status[other] > 0 && (inside(o.ua1) || inside(o.ua2))) {
                    status[me] = 0;
                    break;
                }
            }
        }
        for (int r = 1; r <= m; ++r) {
            const levelT& s = st.BGA[idx[r - 1]];
            // Accepted ranges of a section are either equal or disjoint, so the order of writing
            // does not matter. A reversed range writes nothing.
            if (status[r] > 0)
                for (int u = s.ua1; u <= s.ua2; ++u)
                    st.BGL[u][k] = status[r];
        }
    }
}

// Relates two UAs when one section holds both with code 2; the lower number gets 1 towards the
// higher, and -1 the other way.
void Tunitary::computeBp() {
    const int U = static_cast<int>(st.BGI.size());
    sizematrix(st.Bp, U + 1, U + 1);
    for (int k = 1; k <= st.numsections; ++k) {
        std::vector<int> two;
        for (int u = 1; u <= U; ++u)
            if (st.BGL[u][k] == 2)
                two.push_back(u);
        for (int a : two)
            for (int b : two)
                if (a != b)
                    st.Bp[a][b] = a < b ? 1 : -1;
    }
}

// Pairs each UA off the longest path of Bp with the path UA sharing most taxa, the lowest one on a
// tie. The path has to be taken before the marks are set, because 10 and 11 are positive and would
// count as arcs.
void Tunitary::reducebiozones(int n) {
    const int U = static_cast<int>(st.BGI.size());
    std::vector<int> path = longestpath(st.Bp, U);
    // Without a reproduced path no merge is suggested.
    if (path.empty())
        return;
    std::sort(path.begin(), path.end());
    for (int u = 1; u <= U; ++u) {
        if (std::binary_search(path.begin(), path.end(), u))
            continue;
        int best = 0, w = 0;
        for (int p : path) {
            const int sh = countshared(st.BGI[u - 1].taxa, st.BGI[p - 1].taxa);
            if (sh > best)
                best = sh, w = p;
        }
        if (w == 0)
            continue;
        // The mark keeps the old relation readable: 0 becomes 10, 1 becomes 11 and -1 becomes -11.
        // An entry already marked stays as it is.
        for (int* e : {&st.Bp[u][w], &st.Bp[w][u]})
            *e = *e == 0 ? 10 : *e == 1 ? 11 : *e == -1 ? -11 : *e;
    }
    (void)n;
}

// Fills the codes of uar2: 2 for a taxon of the UA also seen in a sample fitting that UA alone, 3
// for one of the UA not so seen, and 1 for a taxon placed through unmerged cliques. It needs the
// sample ranges from correlate.
void Tunitary::prepareUA(int n) {
    const int U = static_cast<int>(st.BGI.size());
    st.uaM = U;
    st.uaN = n;
    sizematrix(st.uaarray, U + 1, n + 1);
    sizematrix(st.uar2, U + 1, n + 1);
    for (int i = 1; i <= U; ++i)
        formembers(st.BGI[i - 1].taxa, n, [&](int t) { st.uar2[i][t] = 2; });
    for (int j = 1; j <= n; ++j) {
        bool has2 = false;
        for (int i = 1; i <= U && !has2; ++i)
            has2 = st.uar2[i][j] == 2;
        if (has2)
            continue;
        // A taxon in no UA takes the span of its unmerged cliques, clipped to 1..U. If there are
        // none, lo stays above hi and nothing is written.
        int lo = 99999, hi = 0;
        for (const levelT& q : st.BGE)
            if (q.notmerged && inbigset(j, q.taxa)) {
                lo = std::min(lo, q.ua1);
                hi = std::max(hi, q.ua2);
            }
        for (int k = std::max(lo, 1); k <= std::min(hi, U); ++k)
            st.uar2[k][j] = 1;
    }
    // The taxa seen in a sample that fits one UA alone.
    std::vector<setofbyte16> fits(U + 1);
    for (const levelT& s : st.BGA)
        if (s.ua1 == s.ua2 && s.ua1 >= 1 && s.ua1 <= U)
            addtoset(fits[s.ua1], s.origtaxa);
    for (int i = 1; i <= U; ++i)
        for (int j = 1; j <= n; ++j)
            if (st.uar2[i][j] == 2 && !inbigset(j, fits[i]))
                st.uar2[i][j] = 3;
}
