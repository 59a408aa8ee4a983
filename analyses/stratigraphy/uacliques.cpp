// Maximal cliques, contradictions between cliques, removal of cycles and the longest path.

#include <algorithm>
#include <queue>

#include "analyses/stratigraphy/uainternal.h"

// Bits 0 to count must fit, as vertices are numbered from 1: a count of 63 needs one word, 64
// needs two.
bitvec newbits(int count) { return bitvec((count + 64) / 64, 0); }

namespace {

int popcount(const bitvec& b) {
    int c = 0;
    for (uint64_t w : b)
        c += __builtin_popcountll(w);
    return c;
}

// Visits the set bits in rising order; w &= w - 1 clears the lowest bit of a copy of the word.
template <class F> void forbits(const bitvec& b, F&& f) {
    for (size_t k = 0; k < b.size(); ++k)
        for (uint64_t w = b[k]; w; w &= w - 1)
            f(static_cast<int>(k * 64 + __builtin_ctzll(w)));
}

// Row sets of a relation matrix: adj[r] holds i when keep(M[r][i]) (or keep(M[i][r]) transposed).
template <class Keep> std::vector<bitvec> adjacency(const TarrayII& M, int count, Keep keep, bool transposed = false) {
    std::vector<bitvec> adj(count + 1, newbits(count));
    for (int r = 1; r <= count; ++r)
        for (int i = 1; i <= count; ++i)
            if (keep(transposed ? M[i][r] : M[r][i]))
                bitset1(adj[r], i);
    return adj;
}

// The vertex and every vertex reached over adj.
bitvec closure(int vertex, const std::vector<bitvec>& adj) {
    bitvec seen = newbits(static_cast<int>(adj.size()) - 1);
    std::vector<int> stack{vertex};
    bitset1(seen, vertex);
    while (!stack.empty()) {
        const int r = stack.back();
        stack.pop_back();
        const bitvec& a = adj[r];
        for (size_t k = 0; k < a.size(); ++k) {
            // Only bits not seen before are pushed, so a vertex enters the stack once and the
            // search ends even on a graph with cycles.
            uint64_t fresh = a[k] & ~seen[k];
            seen[k] |= fresh;
            for (; fresh; fresh &= fresh - 1)
                stack.push_back(static_cast<int>(k * 64 + __builtin_ctzll(fresh)));
        }
    }
    return seen;
}

// Adds to what the set already holds. The set is lengthened first, as the loop writes each word of
// the closure.
void addclosure(int vertex, bitvec& set, int count, const std::vector<bitvec>& adj) {
    if (static_cast<int>(set.size()) < (count + 64) / 64)
        set.resize((count + 64) / 64, 0);
    const bitvec c = closure(vertex, adj);
    for (size_t k = 0; k < c.size(); ++k)
        set[k] |= c[k];
}

// Longest path lengths from start, over the predecessor lists preds[v] = {k : M[k][v] > 0}.
void lengthsfrom(int start, int count, const std::vector<std::vector<int>>& preds, const TarrayI& order,
                 TarrayI& lengths) {
    // A length of -1 means not reachable from start; the start itself has 0.
    lengths.assign(count + 1, -1);
    lengths[start] = 0;
    int i = 1;
    // Vertices placed before start in the order cannot be reached from it, so they are passed
    // over.
    while (i <= count && order[i] != start)
        ++i;
    for (++i; i <= count; ++i) {
        const int v = order[i];
        if (v < 1)
            continue;
        int a = -1;
        // The order guarantees that the predecessors of v are finished. If their lengths are -1, 0
        // and 2, v gets 3; if all are -1, v stays unreachable.
        for (int k : preds[v])
            a = std::max(a, lengths[k]);
        if (a >= 0)
            lengths[v] = a + 1;
    }
}

std::vector<std::vector<int>> predlists(const TarrayII& M, int count) {
    std::vector<std::vector<int>> preds(count + 1);
    for (int k = 1; k <= count; ++k)
        for (int v = 1; v <= count; ++v)
            if (M[k][v] > 0)
                preds[v].push_back(k);
    return preds;
}

} // namespace

// The set also receives the vertex itself. A negative M[r][i] is read as i lying below r, a
// positive one as i lying above.
void findpredecessors(int vertex, bitvec& set, int count, const TarrayII& M) {
    addclosure(vertex, set, count, adjacency(M, count, [](int v) { return v < 0; }));
}
void findsuccessors(int vertex, bitvec& set, int count, const TarrayII& M) {
    addclosure(vertex, set, count, adjacency(M, count, [](int v) { return v > 0; }));
}
// Finds predecessors from the positive entries in the columns, so it works on a matrix whose
// negative mirror entries are not filled in.
void findpredecessors_rev(int vertex, bitvec& set, int count, const TarrayII& M) {
    addclosure(vertex, set, count,
               adjacency(
                   M, count, [](int v) { return v > 0; }, true));
}
void findsuccessors_rev(int vertex, bitvec& set, int count, const TarrayII& M) {
    addclosure(vertex, set, count, adjacency(M, count, [](int v) { return v > 0; }));
}

// Gives the lowest-numbered vertex with no negative entry in its row, or 0 when there is none, as
// when all vertices lie on cycles.
int vertex_wo_incoming(TarrayII& M, int count) {
    for (int r = 1; r <= count; ++r) {
        bool neg = false;
        for (int p = 1; p <= count && !neg; ++p)
            neg = M[r][p] < 0;
        if (!neg)
            return r;
    }
    return 0;
}

TarrayI topologicalorder(const TarrayII& M, int count) {
    // Kahn's sort, smallest free vertex first: a vertex is free when its row has no negative
    // entry left (no vertex below it still waiting).
    TarrayI order(count + 1, 0);
    std::vector<int> waiting(count + 1, 0);
    std::vector<std::vector<int>> above(count + 1); // above[p]: the v with M[v][p] < 0
    for (int v = 1; v <= count; ++v)
        for (int p = 1; p <= count; ++p)
            if (M[v][p] < 0) {
                ++waiting[v];
                above[p].push_back(v);
            }
    std::priority_queue<int, std::vector<int>, std::greater<int>> free;
    for (int v = 1; v <= count; ++v)
        if (waiting[v] == 0)
            free.push(v);
    // If the graph has a cycle the queue runs dry early, and the rest of order stays 0;
    // lengthsfrom skips those places.
    for (int i = 1; i <= count && !free.empty(); ++i) {
        const int v = free.top();
        free.pop();
        order[i] = v;
        for (int p : above[v])
            if (--waiting[p] == 0)
                free.push(p);
    }
    return order;
}

// Builds the predecessor lists anew on each call, whereas longestpath builds them once for all its
// starts.
void setlengths(int start, int count, const TarrayII& M, const TarrayI& order, TarrayI& lengths) {
    lengthsfrom(start, count, predlists(M, count), order, lengths);
}

// Tries each vertex as start and keeps the longest path, counted in arcs. M must be free of cycles
// for a full result, so connexe comes before its use on BGG. The result runs from the lowest
// vertex up, and is empty when there are no arcs.
std::vector<int> longestpath(const TarrayII& M, int count) {
    const TarrayI order = topologicalorder(M, count);
    const auto preds = predlists(M, count);
    TarrayI lengths;
    int bestlen = 0, bests = 0, beste = 0;
    for (int s = 1; s <= count; ++s) {
        lengthsfrom(s, count, preds, order, lengths);
        int len = 0, e = 0;
        for (int k = 1; k <= count; ++k)
            if (lengths[k] > len)
                len = lengths[k], e = k;
        // The strict comparison keeps the lowest start on a tie, and the one above keeps the
        // lowest end vertex.
        if (len > bestlen)
            bestlen = len, bests = s, beste = e;
    }
    std::vector<int> path;
    if (bests == 0)
        return path;
    // The lengths of the best start were overwritten by later starts, so they are computed again
    // for the walk back.
    lengthsfrom(bests, count, preds, order, lengths);
    int cur = beste;
    path.push_back(cur);
    while (cur != bests) {
        int next = 0;
        // A step back goes to a predecessor exactly one arc shorter, the highest-numbered one on a
        // tie. With arcs 1-2, 2-3 and 1-3 the lengths from 1 are 0, 1 and 2, so the walk is 3, 2,
        // 1 and the path 1, 2, 3.
        for (int p : preds[cur])
            if (lengths[p] >= 0 && lengths[p] + 1 == lengths[cur])
                next = std::max(next, p);
        if (next == 0)
            break;
        cur = next;
        path.push_back(cur);
    }
    std::reverse(path.begin(), path.end());
    return path;
}

// Unlike compactlist, it leaves the UA ranges alone: it is used on BGE itself, before maximumpath
// gives the cliques their ranges.
void Tunitary::compactlist2(levellist& list) {
    markcontained(list, false);
    std::erase_if(list, [](const levelT& l) { return l.notmax; });
}

// Grows each non-empty taxon set of BGC into a maximal clique, largest set first, and stores the
// results in BGE without the contained ones. This yields one clique per set, not all the cliques
// the relations allow.
void Tunitary::maximal_cliques(int n) {
    st.BGE.clear();
    for (levelT& h : st.BGC)
        h.cardinality = countset(h.taxa, n);
    // The taxa co-occurring with each taxon.
    std::vector<setofbyte16> cooc(n + 1);
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i)
            if (st.BGD[j][i] == -1)
                includebigset(cooc[j], i);
    const int reps = static_cast<int>(st.BGC.size());
    for (int rep = 0; rep < reps; ++rep) {
        tick();
        int r = -1, best = 0;
        for (int k = 0; k < reps; ++k)
            if (st.BGC[k].cardinality > best)
                best = st.BGC[k].cardinality, r = k;
        // Used sets have cardinality -1 and empty ones 0, so neither exceeds best and the loop
        // stops when just these are left.
        if (r < 0)
            break;
        levelT& h = st.BGC[r];
        setofbyte16 c = h.taxa;
        // c grows during the pass, so a new taxon must co-occur with those added before it. If 3
        // and 4 both fit {1, 2} but not each other, the result is {1, 2, 3}. One pass is enough,
        // because a taxon refused by a smaller c is refused by a larger one.
        for (int j = 1; j <= n; ++j)
            if (setsetin(c, cooc[j]))
                includebigset(c, j);
        levelT q = newlevel(h.section, h.level, 0);
        q.taxa = c;
        // A star on the label tells that the clique holds taxa beyond those of its set.
        q.levelabel = h.levelabel + (equalset(c, h.taxa) ? "" : "*");
        st.BGE.push_back(std::move(q));
        // This running count still includes cliques that compactlist2 removes at the end.
        st.maxcliq = std::to_string(st.BGE.size());
        if (cb.count)
            cb.count(TuaCount::maxcliq, st.maxcliq);
        h.cardinality = -1;
    }
    compactlist2(st.BGE);
}

// Takes the sets of BGC as cliques just as they stand, with no taxa added and no contained set
// removed.
void Tunitary::copyBGCtoBGE() {
    st.BGE.clear();
    for (const levelT& h : st.BGC) {
        levelT q = newlevel(h.section, h.level, 0);
        q.taxa = h.taxa;
        q.levelabel = h.levelabel;
        q.levetag = h.levetag;
        st.BGE.push_back(std::move(q));
    }
}

// Derives the relation of each pair of cliques from the relations of their taxa and stores it in
// BGF, positive where i lies below j. It also fills weight and the taxlists, which connexe uses
// and then clears, and lists the contradictory pairs in contralist. Returns the number of those
// pairs.
int Tunitary::makematrix_h(int n) {
    const int N = static_cast<int>(st.BGE.size());
    sizematrix(st.BGF, N + 1, N + 1);
    weight.assign(N + 1, std::vector<double>(N + 1, 0));
    st.contralist.clear();
    for (levelT& q : st.BGE) {
        q.taxlist.clear();
        formembers(q.taxa, n, [&](int t) { q.taxlist.push_back(t); });
    }
    // c is the evidence for i below j, b that for j below i. Equal evidence, including hard on
    // both sides, gives 0, and one-sided hard evidence wins outright. Evidence without opposition
    // gives 2147483646 whatever its size. Otherwise the larger side decides with its sum: 5
    // against 3 gives 5, and 3 against 5 gives -5.
    auto relation = [](int64_t c, int64_t b) -> int {
        if (c == b)
            return 0;
        if (c == uamaxint)
            return uamaxint;
        if (b == uamaxint)
            return -uamaxint;
        if (c > 0 && b == 0)
            return 2147483646;
        if (c == 0 && b > 0)
            return -2147483646;
        return c > b ? static_cast<int>(c) : static_cast<int>(-b);
    };
    int64_t counted = 0;
    // Per clique i and taxon y, the evidence summed over the taxa x of i: below[y] = sum of
    // BGD[x][y] + 1 where x lies below y, above[y] = sum of BGD[y][x] + 1 where y lies below x
    // (and not x below y); the hard ones are counted apart. The pair sums are then sums over the
    // taxa of the other clique.
    std::vector<int64_t> below(n + 1), above(n + 1);
    std::vector<int> hardb(n + 1), harda(n + 1), nbelow(n + 1), nabove(n + 1);
    // BGD transposed, so that both relations of x are read along rows.
    TarrayII Dt(n + 1, TarrayI(n + 1));
    for (int x = 0; x <= n; ++x)
        for (int y = 0; y <= n; ++y)
            Dt[y][x] = st.BGD[x][y];
    for (int i = 1; i <= N; ++i) {
        tick();
        std::fill(below.begin(), below.end(), 0);
        std::fill(above.begin(), above.end(), 0);
        std::fill(hardb.begin(), hardb.end(), 0);
        std::fill(harda.begin(), harda.end(), 0);
        std::fill(nbelow.begin(), nbelow.end(), 0);
        std::fill(nabove.begin(), nabove.end(), 0);
        for (int x : st.BGE[i - 1].taxlist) {
            const TarrayI& row = st.BGD[x];
            const TarrayI& col = Dt[x];
            for (int y = 1; y <= n; ++y) {
                const int v = row[y];
                if (v > 0) {
                    ++nbelow[y];
                    // Hard relations only set a flag, because adding uamaxint would swamp the sums
                    // that the weights are made from.
                    if (v == uamaxint)
                        ++hardb[y];
                    else
                        below[y] += int64_t(v) + 1;
                } else {
                    const int w = col[y];
                    if (w > 0) {
                        ++nabove[y];
                        if (w == uamaxint)
                            ++harda[y];
                        else
                            above[y] += int64_t(w) + 1;
                    }
                }
            }
        }
        for (int j = 1; j <= N; ++j) {
            int64_t b = 0, c = 0;
            bool hardbelow = false, hardabove = false;
            for (int y : st.BGE[j - 1].taxlist) {
                c += below[y];
                b += above[y];
                hardbelow |= hardb[y] > 0;
                hardabove |= harda[y] > 0;
            }
            // The weight tells how contested a relation is: sums of 2 and 8 give 0.25, equal sums
            // 1, and sums without opposition 0. Hard evidence gets -1, so that connexe gives up
            // such an arc last.
            weight[i][j] = (hardbelow || hardabove) ? -1.0
                           : std::max(c, b) > 0     ? double(std::min(c, b)) / double(std::max(c, b))
                                                    : 0.0;
            const int64_t cc = hardbelow ? uamaxint : c, bb = hardabove ? uamaxint : b;
            st.BGF[i][j] = relation(cc, bb);
            // Evidence both ways is a contradiction. It is met once from i and once from j, hence
            // the halving at the end, while the list takes the pair from the higher number only.
            if (cc > 0 && bb > 0) {
                ++counted;
                if (j < i) {
                    contraT k;
                    k.levelabel1 = st.BGE[i - 1].levelabel;
                    k.levelabel2 = st.BGE[j - 1].levelabel;
                    k.cliq1 = i;
                    k.cliq2 = j;
                    // These count pairs of taxa, hard ones included, and not the strength of the
                    // evidence.
                    for (int y : st.BGE[j - 1].taxlist) {
                        k.ibelowj += nbelow[y];
                        k.jbelowi += nabove[y];
                    }
                    st.contralist.push_back(std::move(k));
                }
            }
        }
    }
    return static_cast<int>(counted / 2);
}

// Removes arcs from BGG, a copy of BGF, until no cycle is left, and returns how many cliques lay
// on one. makematrix_h must have run just before, since weight is emptied at the end. BGF keeps
// the full relations.
int Tunitary::connexe(int) {
    const int N = static_cast<int>(st.BGE.size());
    st.MMM = N;
    st.BGG = st.BGF;
    auto pred = adjacency(st.BGG, N, [](int v) { return v < 0; });
    auto succ = adjacency(st.BGG, N, [](int v) { return v > 0; });
    bitvec incycle = newbits(N);
    bool found = true;
    for (int pass = 1; found; ++pass) {
        setstatus("Removing cycles pass " + std::to_string(pass));
        found = false;
        for (int m = 1; m <= N; ++m) {
            tick();
            // The cliques both below and above m are those on cycles with it. The closure contains
            // m itself, so a count of 1 means that m is on no cycle.
            bitvec K = closure(m, pred);
            const bitvec s = closure(m, succ);
            for (size_t k = 0; k < K.size(); ++k)
                K[k] &= s[k];
            if (popcount(K) <= 1)
                continue;
            found = true;
            for (size_t k = 0; k < K.size(); ++k)
                incycle[k] |= K[k];
            // The most contested arc goes first. Starting from -2 lets a hard arc with weight -1
            // be chosen when the cycle has nothing else.
            double best = -2;
            int bp = 0, bq = 0;
            forbits(K, [&](int p) {
                forbits(K, [&](int q) {
                    if (st.BGG[p][q] != 0 && weight[p][q] > best)
                        best = weight[p][q], bp = p, bq = q;
                });
            });
            st.BGG[bp][bq] = st.BGG[bq][bp] = 0;
            // The bit rows were built before the arc was dropped, so it is cleared from them too;
            // otherwise the next closure would still follow it.
            for (auto* adj : {&pred, &succ}) {
                (*adj)[bp][bq >> 6] &= ~(uint64_t(1) << (bq & 63));
                (*adj)[bq][bp >> 6] &= ~(uint64_t(1) << (bp & 63));
            }
        }
    }
    for (levelT& q : st.BGE)
        q.taxlist.clear();
    weight.clear();
    return popcount(incycle);
}

// Takes the longest path of BGG as the backbone, one row of BGH for each path clique, and then
// merges the other cliques into it or gives them a range of positions in ua1 and ua2. Returns 1 if
// there is no path, with BGH and bghM left unset, and 0 otherwise. connexe has to come first, as
// it makes BGG free of cycles.
int Tunitary::maximumpath(int n, int32_t threshold) {
    const int N = static_cast<int>(st.BGE.size());
    const std::vector<int> path = longestpath(st.BGG, N);
    if (path.empty()) {
        message("No superpositions between cliques - no stratigraphic information");
        return 1;
    }
    st.pathmax = path;
    const int P = static_cast<int>(path.size());
    sizematrix(st.BGH, P + 1, n + 1);
    std::vector<int> position(N + 1, 0);
    for (int k = 1; k <= P; ++k) {
        position[path[k - 1]] = k;
        formembers(st.BGE[path[k - 1] - 1].taxa, n, [&](int t) { st.BGH[k][t] = 1; });
    }
    threshold = std::max(threshold, 0);
    const auto pred = adjacency(st.BGG, N, [](int v) { return v < 0; });
    const auto succ = adjacency(st.BGG, N, [](int v) { return v > 0; });
    bool unmerged = false;
    for (int o = 1; o <= N; ++o) {
        if (position[o] > 0)
            continue;
        tick();
        levelT& q = st.BGE[o - 1];
        const bitvec Pred = closure(o, pred), Succ = closure(o, succ);
        bool haspred = false, hassucc = false;
        std::vector<int> C; // path cliques not ordered against o, in increasing number
        for (int c = 1; c <= N; ++c)
            if (position[c] > 0) {
                const bool ip = bittest(Pred, c), is = bittest(Succ, c);
                haspred |= ip;
                hassucc |= is;
                if (!ip && !is)
                    C.push_back(c);
            }
        // A cherry has no path clique below it or none above it, so it is tied to the path at one
        // end at most.
        q.cherry = !haspred || !hassucc;
        int target = 0, bestshared = 0, cand = 0;
        for (int c : C) {
            const int sh = countshared(q.taxa, st.BGE[c - 1].taxa);
            if (sh > bestshared)
                bestshared = sh, cand = c;
        }
        if (cand > 0) {
            setofbyte16 u;
            addsets(u, q.taxa, st.BGE[cand - 1].taxa);
            // The shared taxa are taken as a percentage of the union: 4 shared out of 10 is 40,
            // which merges at a threshold of 30 but not at 40. At threshold 0 a single shared
            // taxon is enough.
            if (bestshared * 100.0 / countset(u, n) > threshold)
                target = position[cand];
        }
        // Failing that, a clique above position k - 1 and below k + 1 can belong nowhere but at k.
        // path counts from 0, so these two are path[k - 2] and path[k].
        if (target == 0)
            for (int k = 2; k <= P - 1; ++k)
                if (bittest(Pred, path[k - 2]) && bittest(Succ, path[k]))
                    target = k;
        if (target > 0) {
            formembers(q.taxa, n, [&](int t) { st.BGH[target][t] = 1; });
            continue;
        }
        q.notmerged = true;
        unmerged = true;
        // With nothing below it, the range runs from 1 to just under the first path clique above:
        // if that is at 4, the range is 1..3. A clique tied to neither end gets the whole path,
        // 1..P.
        if (q.cherry && !haspred) {
            q.ua1 = 1;
            q.ua2 = P;
            for (int k = 2; k <= P; ++k)
                if (bittest(Succ, path[k - 1])) {
                    q.ua2 = k - 1;
                    break;
                }
        } else if (q.cherry && !hassucc) {
            // The mirror case runs from just over the highest path clique below it up to P.
            q.ua2 = P;
            q.ua1 = 1;
            for (int k = P - 1; k >= 1; --k)
                if (bittest(Pred, path[k - 1])) {
                    q.ua1 = k + 1;
                    break;
                }
        } else {
            // A clique tied at both ends spans the positions of the path cliques it is not ordered
            // against.
            q.ua1 = 99999;
            q.ua2 = 0;
            for (int c : C) {
                q.ua1 = std::min(q.ua1, position[c]);
                q.ua2 = std::max(q.ua2, position[c]);
            }
        }
    }
    if (unmerged)
        message("Some cliques left unconnected - compositing of sections recommended");
    st.bghM = P;
    return 0;
}

// Lists the taxon pairs behind a contradiction, x from cliq1 and y from cliq2. The value is
// positive when x lies below y and negative when y lies below x; if both are recorded the first
// counts, as in makematrix_h. The clique numbers index BGE, so it must still be in the order it
// had when contralist was filled.
std::vector<arcT> Tunitary::contraarcs(const contraT& k, int n) const {
    std::vector<arcT> arcs;
    const levelT &ci = st.BGE[k.cliq1 - 1], &cj = st.BGE[k.cliq2 - 1];
    formembers(ci.taxa, n, [&](int x) {
        formembers(cj.taxa, n, [&](int y) {
            const int v = st.BGD[x][y], w = st.BGD[y][x];
            if (v > 0 || w > 0)
                arcs.push_back({x, y, v > 0 ? v : -w});
        });
    });
    return arcs;
}
