// The graphs of the unitary associations window and of a contradiction's details.

#include "analyses/stratigraphy/uagraphs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>

#include "analyses/stratigraphy/uainternal.h"
#include "graphics/graphlines.h"
#include "graphics/graphmodel.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "graphics/graphtext.h"

namespace {

constexpr TAlphaColor uagblack = 0xFF000000, uagblue = 0xFF0000FF, uagred = 0xFFFF0000, uaggreen = 0xFF008000,
                      uagpurple = 0xFF800080;

// The vertices of a circle graph, from index 1, and the lines between them.
class Tuacircle {
public:
    Tuacircle(grcontext* grc, bool created, int m) : grc(grc), x(m + 1), y(m + 1) {
        if (created)
            grc->axes = false;
        setrange();
        for (int r = 1; r <= m; ++r) {
            const double t = std::numbers::pi * (2.0 * r - 2.0) / m;
            x[r] = std::cos(t);
            y[r] = std::sin(t);
        }
    }

    // The label of vertex r: black, layer 1, movable.
    void label(int r, const QString& text) const {
        addtext(grc, 1, uagblack, text, true, 1.08 * x[r] - 0.03, 1.08 * y[r] + 0.03);
    }
    // The arc r -> w: the half at r in the first style, the half at w in the second.
    void arc(int r, int w, TAlphaColor colour, TStrokeDash first, TStrokeDash second) const {
        const double mx = (x[r] + x[w]) / 2, my = (y[r] + y[w]) / 2;
        addline(grc, 0, colour, first, x[r], y[r], mx, my, -1);
        addline(grc, 0, colour, second, mx, my, x[w], y[w], -1);
    }
    void edge(int r, int w, TAlphaColor colour) const {
        addline(grc, 0, colour, TStrokeDash::Solid, x[r], y[r], x[w], y[w], -1);
    }
    // The range -1.2 ... 1.2 on both axes, made current.
    void setrange() const {
        grc->xscalestart = grc->yscalestart = -1.2;
        grc->xscaleend = grc->yscaleend = 1.2;
        updatescale(grc);
    }

private:
    grcontext* grc;
    std::vector<double> x, y;
};

// Strongly connected components of the digraph on 1..m with arcs adj[v]: comp[v] numbers the
// component of v; components are numbered in the order they are completed, so every component
// reached from one has a smaller number (Tarjan's algorithm, without recursion).
struct Tuacomponents {
    std::vector<int> comp;
    int count = 0;
};

Tuacomponents uagcomponents(const std::vector<std::vector<int>>& adj, int m) {
    Tuacomponents c;
    c.comp.assign(m + 1, -1);
    std::vector<int> index(m + 1, -1), low(m + 1, 0), stack, edge(m + 1, 0), calls;
    std::vector<char> onstack(m + 1, 0);
    int next = 0;
    for (int s = 1; s <= m; ++s) {
        if (index[s] >= 0)
            continue;
        calls.push_back(s);
        index[s] = low[s] = next++;
        stack.push_back(s);
        onstack[s] = 1;
        while (!calls.empty()) {
            const int v = calls.back();
            if (edge[v] < static_cast<int>(adj[v].size())) {
                const int u = adj[v][edge[v]++];
                if (index[u] < 0) {
                    index[u] = low[u] = next++;
                    stack.push_back(u);
                    onstack[u] = 1;
                    calls.push_back(u);
                } else if (onstack[u]) {
                    low[v] = std::min(low[v], index[u]);
                }
                continue;
            }
            calls.pop_back();
            if (!calls.empty())
                low[calls.back()] = std::min(low[calls.back()], low[v]);
            if (low[v] == index[v]) {
                int u = 0;
                do {
                    u = stack.back();
                    stack.pop_back();
                    onstack[u] = 0;
                    c.comp[u] = c.count;
                } while (u != v);
                ++c.count;
            }
        }
    }
    return c;
}

// Every vertex reached from each vertex over adj (the vertex itself included), computed once for
// the whole digraph: one set per strongly connected component, joined in completion order.
class Tuareach {
public:
    Tuareach(const std::vector<std::vector<int>>& adj, int m) : c(uagcomponents(adj, m)) {
        sets.assign(c.count, newbits(m));
        for (int v = 1; v <= m; ++v)
            bitset1(sets[c.comp[v]], v);
        std::vector<std::vector<int>> members(c.count);
        for (int v = 1; v <= m; ++v)
            members[c.comp[v]].push_back(v);
        for (int k = 0; k < c.count; ++k)
            for (int v : members[k])
                for (int u : adj[v])
                    if (c.comp[u] != k) {
                        const bitvec& from = sets[c.comp[u]];
                        bitvec& to = sets[k];
                        for (size_t i = 0; i < to.size(); ++i)
                            to[i] |= from[i];
                    }
    }
    bool reaches(int v, int u) const { return bittest(sets[c.comp[v]], u); }

private:
    Tuacomponents c;
    std::vector<bitvec> sets;
};

// Adjacency lists of the relation matrix M on 1..m: v -> u when keep(M[v][u]), u != v.
template <class Keep> std::vector<std::vector<int>> uagadjacency(const TarrayII& M, int m, Keep keep) {
    std::vector<std::vector<int>> adj(m + 1);
    for (int v = 1; v <= m; ++v)
        for (int u = 1; u <= m; ++u)
            if (u != v && keep(M[v][u]))
                adj[v].push_back(u);
    return adj;
}

// Whether the pair (r, w) is shown under a "Show ..." item (0: all).
bool uagshown(int show, int r, int w) { return show == 0 || show == r || show == w; }

QString uagnumber(int k) { return QString::number(k); }

// A square relation matrix that holds rows and columns 1..m.
bool uagsquare(const TarrayII& M, size_t m) {
    if (M.size() < m + 1)
        return false;
    return std::all_of(M.begin(), M.begin() + static_cast<std::ptrdiff_t>(m) + 1,
                       [m](const TarrayI& row) { return row.size() >= m + 1; });
}

} // namespace

bool uacliqgraphready(const TuaState& st) { return !st.BGE.empty() && uagsquare(st.BGF, st.BGE.size()); }

bool uareprographready(const TuaState& st) { return st.computed && !st.Bp.empty(); }

bool uabiographready(const TuaState& st) {
    return st.computed && uagsquare(st.BGD, static_cast<size_t>(std::max(st.numspecies, 0)));
}

bool uacumulready(const TuaState& st) { return !st.BGI.empty(); }

void uagraphcliq(grcontext* grc, bool created, const TuaState& st, const Tuacliqgraphoptions& options) {
    const int N = static_cast<int>(st.BGE.size());
    const Tuacircle circle(grc, created, N);
    for (int r = 1; r <= N; ++r)
        circle.label(r, uagnumber(r));
    std::optional<Tuareach> pred, succ;
    if (options.cycles) {
        pred.emplace(uagadjacency(st.BGF, N, [](int v) { return v < 0; }), N);
        succ.emplace(uagadjacency(st.BGF, N, [](int v) { return v > 0; }), N);
    }
    for (int r = 1; r <= N; ++r)
        for (int w = 1; w <= N; ++w) {
            if (w == r || !uagshown(options.show, r, w))
                continue;
            const int v = st.BGF[r][w];
            const auto arc = [&](TAlphaColor colour) {
                circle.arc(r, w, colour, TStrokeDash::Dash, TStrokeDash::Solid);
            };
            if (v == uamaxint && options.hard)
                arc(uagblack);
            if (v == 2147483646 && options.simple)
                arc(uagblue);
            if (v >= 1 && v <= 2147483645 && options.contradictory)
                arc(uagred);
            if (v > 0 && options.cycles && pred->reaches(r, w) && succ->reaches(r, w))
                arc(uaggreen);
        }
    circle.setrange();
}

void uagraphrepro(grcontext* grc, bool created, const TuaState& st, const Tuareprographoptions& options) {
    const int U = static_cast<int>(st.Bp.size()) - 1;
    const Tuacircle circle(grc, created, U);
    for (int r = 1; r <= U; ++r)
        circle.label(r, uagnumber(r));
    for (int r = 1; r <= U; ++r)
        for (int w = 1; w <= U; ++w) {
            if (w == r)
                continue;
            const int v = st.Bp[r][w];
            if ((v == 1 || v == 11) && options.superpositions)
                circle.arc(r, w, uagblue, TStrokeDash::Dot, TStrokeDash::Dash);
            if (v > 9 && options.merges)
                circle.edge(r, w, uagred);
        }
    circle.setrange();
}

void uagraphbio(grcontext* grc, bool created, const TuaState& st, const std::vector<std::string>& names,
                const Tuabiographoptions& options) {
    const int n = st.numspecies;
    const TarrayII& D = st.BGD;
    const Tuacircle circle(grc, created, n);
    for (int r = 1; r <= n; ++r)
        circle.label(r, options.names && r <= static_cast<int>(names.size())
                            ? QString::fromStdString(names[static_cast<size_t>(r - 1)])
                            : uagnumber(r));

    // A taxon w lies on a cycle with r (below and above it) exactly when both are in one strongly
    // connected component of the superpositions.
    std::vector<int> comp;
    if (options.cycles)
        comp = uagcomponents(uagadjacency(D, n, [](int v) { return v > 0; }), n).comp;
    // For the S3 cycles, per taxon the taxa above it (D[r][k] > 0) and below it (D[k][r] > 0).
    std::vector<bitvec> above, below;
    if (options.s3) {
        above.assign(n + 1, newbits(n));
        below.assign(n + 1, newbits(n));
        for (int r = 1; r <= n; ++r)
            for (int k = 1; k <= n; ++k)
                if (D[r][k] > 0) {
                    bitset1(above[r], k);
                    bitset1(below[k], r);
                }
    }
    const auto s3cycles = [&](int r, int w) {
        // Every k with r below k below w or w below k below r, in increasing order.
        const bitvec &ar = above[r], &br = below[r], &aw = above[w], &bw = below[w];
        for (size_t i = 0; i < ar.size(); ++i) {
            const uint64_t up = ar[i] & bw[i], down = br[i] & aw[i];
            for (uint64_t bits = up | down; bits; bits &= bits - 1) {
                const int b = __builtin_ctzll(bits);
                const int k = static_cast<int>(i * 64) + b;
                if ((up >> b) & 1u) {
                    circle.edge(r, w, uagpurple);
                    circle.arc(r, k, uagpurple, TStrokeDash::Dot, TStrokeDash::Dash);
                    circle.arc(k, w, uagpurple, TStrokeDash::Dot, TStrokeDash::Dash);
                }
                if ((down >> b) & 1u) {
                    circle.edge(r, w, uagpurple);
                    circle.arc(k, r, uagpurple, TStrokeDash::Dot, TStrokeDash::Dash);
                    circle.arc(w, k, uagpurple, TStrokeDash::Dot, TStrokeDash::Dash);
                }
            }
        }
    };
    for (int r = 1; r <= n; ++r)
        for (int w = 1; w <= n; ++w) {
            if (w == r || !uagshown(options.show, r, w))
                continue;
            const int v = D[r][w];
            const bool cooccur = w < r && v == -1;
            if (cooccur && options.cooccurrences)
                circle.edge(r, w, uagblue);
            if (v > 0 && options.superpositions)
                circle.arc(r, w, uagred, TStrokeDash::Dot, TStrokeDash::Dash);
            if (v > 0 && options.cycles && comp[r] == comp[w])
                circle.arc(r, w, uaggreen, TStrokeDash::Dot, TStrokeDash::Dash);
            if (cooccur && options.s3)
                s3cycles(r, w);
        }
    circle.setrange();
}

void uacumulplot(grcontext* grc, bool created, const TuaState& st) {
    if (created)
        grc->axes = true;
    updatescale(grc);
    grc->xlabeltext = QStringLiteral("Cumulated FADs");
    grc->ylabeltext = QStringLiteral("Cumulated LADs");
    const int U = static_cast<int>(st.BGI.size());
    constexpr int all = 4095; // every member a taxon set can hold
    TarrayD F(U + 1, 0), L(U + 1, 0);
    setofbyte16 d{};
    for (int s = 1; s <= U; ++s) {
        const setofbyte16& ua = st.BGI[static_cast<size_t>(s - 1)].taxa;
        // First appearances: taxa of UA s not in UA s - 1 (all of UA 1).
        if (s == 1) {
            F[s] = countset(ua, all);
        } else {
            subtractsets(d, ua, st.BGI[static_cast<size_t>(s - 2)].taxa);
            F[s] = F[s - 1] + countset(d, all);
        }
        // Last appearances: taxa of UA s not in UA s + 1 (all of the last UA).
        int last = countset(ua, all);
        if (s < U) {
            subtractsets(d, ua, st.BGI[static_cast<size_t>(s)].taxa);
            last = countset(d, all);
        }
        L[s] = (s == 1 ? 0 : L[s - 1]) + last;
    }
    adddots(grc, F, L, uagblue, false);
    autoscale(grc, true, true);
}

void uagraphcontradiction(grcontext* grc, bool created, const std::vector<arcT>& arcs,
                          const std::vector<std::string>& names, bool uselabels, bool reproducibilities) {
    if (created)
        grc->axes = false;
    updatescale(grc);
    std::vector<int> below, above;
    for (const arcT& a : arcs) {
        below.push_back(a.taxinc1);
        above.push_back(a.taxinc2);
    }
    for (auto* list : {&below, &above}) {
        std::sort(list->begin(), list->end());
        list->erase(std::unique(list->begin(), list->end()), list->end());
    }
    const auto text = [&](int t) {
        return uselabels && t >= 1 && t <= static_cast<int>(names.size())
                   ? QString::fromStdString(names[static_cast<size_t>(t - 1)])
                   : uagnumber(t);
    };
    // Position of taxon t in its row, from 0.
    const auto place = [](const std::vector<int>& list, int t) {
        const double at = static_cast<double>(std::lower_bound(list.begin(), list.end(), t) - list.begin());
        return (at + 0.5) / static_cast<double>(list.size());
    };
    for (size_t i = 0; i < below.size(); ++i)
        addtext(grc, 1, uagblack, text(below[i]), true, place(below, below[i]), i % 2 == 0 ? 0.07 : 0.02);
    for (size_t i = 0; i < above.size(); ++i)
        addtext(grc, 1, uagblack, text(above[i]), true, place(above, above[i]), i % 2 == 0 ? 1.03 : 0.98);
    for (const arcT& a : arcs) {
        const double x1 = place(below, a.taxinc1), x2 = place(above, a.taxinc2), mx = (x1 + x2) / 2;
        // The dotted half marks the lower taxon of the pair.
        const TStrokeDash lower = a.reprod <= 0 ? TStrokeDash::Dash : TStrokeDash::Dot,
                          upper = a.reprod <= 0 ? TStrokeDash::Dot : TStrokeDash::Dash;
        addline(grc, 0, uagblue, lower, x1, 0.1, mx, 0.5, -1);
        addline(grc, 0, uagblue, upper, mx, 0.5, x2, 0.9, -1);
        if (reproducibilities)
            addtext(grc, 2, uagred, uagnumber(std::abs(a.reprod)), true, mx, 0.5);
    }
    grc->xscalestart = grc->yscalestart = -0.2;
    grc->xscaleend = grc->yscaleend = 1.2;
    updatescale(grc);
}
