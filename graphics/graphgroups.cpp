/*
 * Derives overlay shapes from a plot's points: a hull polygon, a confidence ellipse or a name
 * label for each group, and a minimum spanning tree over the present points. The group functions
 * take 1-based row arrays, let collectgroups bucket the usable points with the axes already
 * swapped if flip is set, and add objects to the graph. The tree comes from Prim's method when it
 * is shown to be unique, otherwise from Kruskal's, whose choice among equal lengths depends on the
 * heap sort it shares with spanningtree.
 */
#include "graphics/graphgroups.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <utility>

#include "graphics/graphellipses.h"
#include "graphics/graphlines.h"
#include "graphics/graphseries.h"
#include "graphics/graphtext.h"
#include "numlib/eigen.h"

namespace {

// The present points of the rows with the given group numbers, bucketed by group (1..groupcount),
// in row order and plotted coordinates; the row of each point is kept for its colour.
struct Tgrouppoints {
    // The three lists run in parallel; bucket 0 stays empty because groups count from 1.
    std::vector<std::vector<int>> rows;
    std::vector<std::vector<double>> px, py;
};

Tgrouppoints collectgroups(const TarrayD& x, const TarrayD& y, const TarrayI& groups, int groupcount, bool flip) {
    Tgrouppoints g;
    const size_t G = groupcount > 0 ? static_cast<size_t>(groupcount) + 1 : 1;
    g.rows.resize(G);
    g.px.resize(G);
    g.py.resize(G);
    const size_t n = std::min({x.size(), y.size(), groups.size()});
    for (size_t i = 1; i < n; ++i) {
        const int k = groups[i];
        if (k < 1 || k > groupcount || !ispresent(x[i]) || !ispresent(y[i]))
            continue;
        g.rows[k].push_back(static_cast<int>(i));
        g.px[k].push_back(flip ? y[i] : x[i]);
        g.py[k].push_back(flip ? x[i] : y[i]);
    }
    return g;
}

TAlphaColor groupcolour(const TarrayCol& colours, int row) {
    return row >= 0 && static_cast<size_t>(row) < colours.size() ? colours[static_cast<size_t>(row)] : 0xFF000000;
}

// Leaves out every point equal in both coordinates to an earlier one, keeping the order.
void droprepeats(std::vector<double>& px, std::vector<double>& py) {
    const size_t n = px.size();
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t(0));
    // Sorting indices by x, then y, then index brings equal points together with the earliest
    // first, which saves comparing every pair.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (px[a] != px[b])
            return px[a] < px[b];
        if (py[a] != py[b])
            return py[a] < py[b];
        return a < b;
    });
    std::vector<char> keep(n, 1);
    for (size_t i = 1; i < n; ++i)
        if (px[order[i]] == px[order[i - 1]] && py[order[i]] == py[order[i - 1]])
            keep[order[i]] = 0; // order[i - 1] is earlier (same run ascending by index)
    size_t w = 0;
    for (size_t i = 0; i < n; ++i)
        if (keep[i]) {
            px[w] = px[i];
            py[w] = py[i];
            ++w;
        }
    px.resize(w);
    py.resize(w);
}

// The gift-wrapping hull: from each vertex the first point in collected order that has no other
// point right of the line to it (with the tolerance scaled by the y extent). A candidate must pass
// against the most clockwise point first (every qualifying point does), so only the few that do
// are tested against all points.
void hullvertices(const std::vector<double>& px, const std::vector<double>& py, std::vector<double>& hx,
                  std::vector<double>& hy) {
    const int o = static_cast<int>(px.size());
    hx.clear();
    hy.clear();
    if (o == 0)
        return;
    double ymin = py[0], ymax = py[0];
    // The lowest point, the first one on ties, is certain to lie on the hull, so the walk starts
    // and ends there.
    int S = 0;
    for (int i = 1; i < o; ++i) {
        if (py[i] < ymin) {
            ymin = py[i];
            S = i;
        }
        ymax = std::max(ymax, py[i]);
    }
    const double dy = ymax - ymin;
    // True when E lies right of the line from C to O: with C (0,0), O (1,0) and E (0,-1) the cross
    // product is -1. Two or more points all at one y give dy = 0 and 0/0, a NaN that compares
    // false, so no point counts as right and the walk ends with two vertices.
    auto right = [&](int C, int O, int E) {
        const double cross = (px[O] - px[C]) * (py[E] - py[C]) - (py[O] - py[C]) * (px[E] - px[C]);
        return cross / dy < -1e-12;
    };
    hx.push_back(px[S]);
    hy.push_back(py[S]);
    int C = S;
    // At most one step per point, so the walk ends even when rounding keeps it from returning to
    // S.
    for (int step = 0; step < o; ++step) {
        int X = -1;
        for (int P = 0; P < o; ++P) {
            if (P == C)
                continue;
            // Takes P when it lies right of the line from C to X, which leaves the most clockwise
            // point in X.
            if (X < 0 || (px[X] - px[C]) * (py[P] - py[C]) - (py[X] - py[C]) * (px[P] - px[C]) < 0)
                X = P;
        }
        int O = -1;
        for (int cand = 0; cand < o && O < 0; ++cand) {
            if (cand == C || (cand != X && X >= 0 && right(C, cand, X)))
                continue;
            // The first candidate to pass wins, so a point in the middle of a straight edge can
            // become a vertex if it was collected before the far end.
            bool ok = true;
            for (int E = 0; E < o && ok; ++E)
                if (E != cand && E != C && right(C, cand, E))
                    ok = false;
            if (ok)
                O = cand;
        }
        if (O < 0 || O == S)
            break;
        hx.push_back(px[O]);
        hy.push_back(py[O]);
        C = O;
    }
}

// The heap sort of the spanning tree, positions 1..m mapped to v[0..m-1]; equal lengths end in the
// order this sort leaves them.
template <class V, class L> void heapsortedges(V& v, long long m, L len) {
    if (m < 2)
        return;
    auto e = [&v](long long pos) -> auto& { return v[static_cast<size_t>(pos - 1)]; };
    // While l is above 1 the loop builds a heap with the longest edge on top; after that each
    // round moves the top to position ir and sifts the displaced edge t down. Lengths 2, 3, 1
    // become the heap 3, 2, 1, then 2, 1, 3 and finally 1, 2, 3.
    long long l = m / 2 + 1, ir = m;
    for (;;) {
        auto t = std::move(e(l > 1 ? l - 1 : ir));
        if (l > 1) {
            --l;
        } else {
            e(ir) = std::move(e(1));
            --ir;
            if (ir == 1) {
                e(1) = std::move(t);
                return;
            }
        }
        long long i = l, j = 2 * l;
        while (j <= ir) {
            if (j < ir && len(e(j)) < len(e(j + 1)))
                ++j;
            if (len(t) < len(e(j))) {
                e(i) = std::move(e(j));
                i = j;
                j = 2 * j;
            } else {
                j = ir + 1;
            }
        }
        e(i) = std::move(t);
    }
}

// Squares the differences, so (a, b) and (b, a) give exactly the same value; the comparisons of
// equal lengths in mstedges rely on it.
double mstdistance(const std::vector<double>& px, const std::vector<double>& py, size_t a, size_t b) {
    const double dx = px[a] - px[b], dy = py[a] - py[b];
    return std::sqrt(dx * dx + dy * dy);
}

// One edge of the compact list: 16 bytes.
struct Tmstedge {
    double len;
    int32_t j, k;
};
// 10000 points make 49995000 edges, about 800 MB at this size.
static_assert(sizeof(Tmstedge) == 16);

// Kruskal over the compact edge list (the heap sort of spanningtree; components by union-find).
std::vector<std::pair<int, int>> kruskaledges(const std::vector<double>& px, const std::vector<double>& py) {
    const size_t n = px.size();
    std::vector<Tmstedge> edges;
    // Needs at least one point, as n - 1 would wrap at zero; mstedges comes here with two or more.
    // The pairs are listed with j below k in the same order as in spanningtree, so that equal
    // lengths are sorted alike.
    edges.reserve(n * (n - 1) / 2);
    for (size_t j = 0; j < n; ++j)
        for (size_t k = j + 1; k < n; ++k)
            edges.push_back({mstdistance(px, py, j, k), static_cast<int32_t>(j), static_cast<int32_t>(k)});
    heapsortedges(edges, static_cast<long long>(edges.size()), [](const Tmstedge& e) { return e.len; });
    std::vector<int32_t> root(n);
    std::iota(root.begin(), root.end(), 0);
    auto find = [&root](int32_t a) {
        while (root[static_cast<size_t>(a)] != a) {
            // Path halving: each visited node is hung on its grandparent, which keeps later
            // searches short.
            root[static_cast<size_t>(a)] = root[static_cast<size_t>(root[static_cast<size_t>(a)])];
            a = root[static_cast<size_t>(a)];
        }
        return a;
    };
    std::vector<std::pair<int, int>> tree;
    tree.reserve(n - 1);
    for (const Tmstedge& e : edges) {
        const int32_t a = find(e.j), b = find(e.k);
        if (a == b)
            continue;
        // The smaller root wins, so a component is named by its lowest point.
        root[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
        tree.emplace_back(e.j, e.k);
        if (tree.size() == n - 1)
            break;
    }
    return tree;
}

} // namespace

void addconvexhulls(grcontext* grc, const TarrayD& x, const TarrayD& y, const TarrayI& groups, int m,
                    const TarrayCol& colours, bool flip) {
    Tgrouppoints g = collectgroups(x, y, groups, m, flip);
    std::vector<double> hx, hy;
    for (int k = 1; k <= m; ++k) {
        if (g.px[k].size() <= 2)
            continue;
        const int firstrow = g.rows[k][0];
        // Only px and py shrink here, so rows no longer lines up with them afterwards.
        droprepeats(g.px[k], g.py[k]);
        hullvertices(g.px[k], g.py[k], hx, hy);
        if (hx.size() < 3)
            continue;
        auto o = std::make_unique<grobject>();
        o->otyp = otype::Polygon;
        o->tag = 0;
        o->Color = groupcolour(colours, firstrow);
        o->fillColor = 0;
        o->style = TStrokeDash::Solid;
        o->pointlistx = hx;
        o->pointlisty = hy;
        addobject(grc, std::move(o));
    }
}

void addgroupellipses(grcontext* grc, const TarrayD& x, const TarrayD& y, const TarrayI& groups,
                      const TarrayCol& colours, bool flip) {
    const int count = static_cast<int>(groups.size()) - 1;
    const Tgrouppoints g = collectgroups(x, y, groups, count, flip);
    for (int k = 1; k <= count; ++k) {
        const auto& px = g.px[k];
        const auto& py = g.py[k];
        const size_t c = px.size();
        if (c <= 2)
            continue;
        bool differ = false;
        for (size_t i = 1; i < c && !differ; ++i)
            differ = px[i] != px[0] || py[i] != py[0];
        if (!differ)
            continue;
        double mx = 0, my = 0;
        for (size_t i = 0; i < c; ++i) {
            mx += px[i];
            my += py[i];
        }
        mx /= static_cast<double>(c);
        my /= static_cast<double>(c);
        double s11 = 0, s12 = 0, s22 = 0;
        for (size_t i = 0; i < c; ++i) {
            const double dx = px[i] - mx, dy = py[i] - my;
            s11 += dx * dx;
            s12 += dx * dy;
            s22 += dy * dy;
        }
        // Sample variance: 1, 2, 3 have squared deviations summing to 2, and 2 divided by 3 - 1
        // gives 1.
        const double d1 = static_cast<double>(c) - 1;
        TarrayDD S = makematrix(2, 2);
        S[1][1] = s11 / d1;
        S[1][2] = S[2][1] = s12 / d1;
        S[2][2] = s22 / d1;
        TarrayD d(3, 0.0);
        TarrayDD v = makematrix(2, 2);
        int nrot = 0;
        // Four equal entries (points on a line of slope 1): jacobi refuses with its message and
        // the ellipse shrinks to the mean.
        jacobi(S, 2, d, v, nrot, false);
        eigsrt(d, v, 2);
        // Column i of v belongs to d[i]. ellipseaxes takes the root of these variances, so a
        // negative one, as rounding can leave, has its sign changed; reversing the column turns
        // the axis by half a turn, which leaves the ellipse the same.
        for (int i = 1; i <= 2; ++i)
            if (d[static_cast<size_t>(i)] < 0) {
                d[static_cast<size_t>(i)] = -d[static_cast<size_t>(i)];
                v[1][static_cast<size_t>(i)] = -v[1][static_cast<size_t>(i)];
                v[2][static_cast<size_t>(i)] = -v[2][static_cast<size_t>(i)];
            }
        const double u = v[1][1], w = v[2][1];
        const double angle = u == 0 ? (w > 0 ? M_PI / 2 : -M_PI / 2) : std::atan2(w, u);
        // c is above 2 here, so ellipseaxes can form its factor.
        addellipse(grc, 0, groupcolour(colours, g.rows[k][0]), TStrokeDash::Solid, static_cast<int>(c), true, mx, my,
                   d[1], d[2], angle, false);
    }
}

void addgrouplabels(grcontext* grc, const TarrayD& x, const TarrayD& y, const TarrayI& groups, const QStringList& names,
                    bool flip) {
    const int count = static_cast<int>(groups.size()) - 1;
    const Tgrouppoints g = collectgroups(x, y, groups, count, flip);
    for (int k = 1; k <= count; ++k) {
        const size_t c = g.px[k].size();
        if (c == 0)
            continue;
        double cx = 0, cy = 0;
        for (size_t i = 0; i < c; ++i) {
            cx += g.px[k][i];
            cy += g.py[k][i];
        }
        // names counts from 0 and groups from 1; value gives an empty text for a group beyond the
        // list.
        addtextcenter(grc, 3, 0xFFFF0000, names.value(k - 1), true, cx / static_cast<double>(c),
                      cy / static_cast<double>(c));
    }
}

std::vector<std::pair<int, int>> mstedges(const std::vector<double>& px, const std::vector<double>& py) {
    const size_t n = px.size();
    std::vector<std::pair<int, int>> tree;
    if (n < 2)
        return tree;
    // Prim's tree: O(n^2) time, O(n) memory.
    const double inf = std::numeric_limits<double>::infinity();
    // key holds the shortest distance from a point to the tree so far, and from the tree point it
    // leads to; comparing with the newly taken point cur is enough to keep both current.
    std::vector<double> key(n, inf);
    std::vector<int> from(n, -1);
    std::vector<char> intree(n, 0);
    std::vector<double> len(n, 0);
    std::vector<size_t> taken(n, 0); // the points in the order taken
    size_t cur = 0;
    intree[0] = 1;
    bool usable = true;
    for (size_t step = 1; step < n && usable; ++step) {
        size_t best = n;
        for (size_t v = 0; v < n; ++v) {
            if (intree[v])
                continue;
            const double d = mstdistance(px, py, cur, v);
            if (d < key[v]) {
                key[v] = d;
                from[v] = static_cast<int>(cur);
            }
            if (best == n || key[v] < key[best])
                best = v;
        }
        // from stays -1 when the distances from best to the tree are infinite or NaN, as d < inf
        // then fails; Kruskal takes over.
        if (from[best] < 0) // distances that are not numbers
            usable = false;
        intree[best] = 1;
        len[best] = key[best];
        taken[step] = best;
        cur = best;
    }
    // The tree is unique (every tie order of Kruskal gives it) when no pair outside it is as short
    // as the longest edge on its path in the tree. Its edges then come out ascending by length, as
    // Kruskal takes them; tree edges of exactly equal length in the order of their points.
    if (usable) {
        // Positions in the order Prim took the points (a parent before its children), so that the
        // longest edge on the tree path from one point to every other is one pass: up from the
        // point to the root, then down in that order.
        std::vector<int> pos(n), fp(n, -1), stamp(n, -1);
        std::vector<size_t> vert(n);
        std::vector<double> lp(n, 0), qx(n), qy(n), maxe(n);
        for (size_t p = 0; p < n; ++p) {
            vert[p] = taken[p];
            pos[taken[p]] = static_cast<int>(p);
        }
        for (size_t p = 0; p < n; ++p) {
            const size_t v = vert[p];
            qx[p] = px[v];
            qy[p] = py[v];
            if (p > 0) {
                fp[p] = pos[static_cast<size_t>(from[v])];
                lp[p] = len[v];
            }
        }
        for (size_t s = 0; s + 1 < n && usable; ++s) {
            maxe[s] = -inf;
            stamp[s] = static_cast<int>(s);
            // Walks from s to the root, recording the longest edge met; stamp marks these points
            // for this s, so nothing needs clearing between passes.
            for (size_t a = s; a != 0;) {
                const size_t up = static_cast<size_t>(fp[a]);
                maxe[up] = std::max(maxe[a], lp[a]);
                stamp[up] = static_cast<int>(s);
                a = up;
            }
            // The remaining points take their parent's value or their own edge, whichever is
            // longer; parents have lower positions and are already done.
            for (size_t p = 1; p < n; ++p)
                if (stamp[p] != static_cast<int>(s))
                    maxe[p] = std::max(maxe[static_cast<size_t>(fp[p])], lp[p]);
            for (size_t q = s + 1; q < n; ++q) {
                // Tree edges are skipped: their length equals maxe and would fail the strict test.
                if (fp[q] == static_cast<int>(s) || fp[s] == static_cast<int>(q))
                    continue;
                // For the corners of a unit square the tree has three sides of length 1; the
                // fourth is not longer than the longest edge on its path, so the tree is not
                // unique and Kruskal decides. The negated form also rejects NaN.
                if (!(mstdistance(qx, qy, s, q) > maxe[q])) {
                    usable = false;
                    break;
                }
            }
        }
    }
    if (usable) {
        // Every point but the root, point 0, stands for the edge to its parent.
        std::vector<size_t> order(n - 1);
        std::iota(order.begin(), order.end(), size_t(1));
        auto ends = [&from](size_t v) {
            const int a = static_cast<int>(v), b = from[v];
            return std::make_pair(std::min(a, b), std::max(a, b));
        };
        std::sort(order.begin(), order.end(),
                  [&](size_t a, size_t b) { return len[a] != len[b] ? len[a] < len[b] : ends(a) < ends(b); });
        for (size_t v : order)
            tree.push_back(ends(v));
        return tree;
    }
    return kruskaledges(px, py);
}

void addmst(grcontext* grc, const TarrayD& x, const TarrayD& y, int n, bool flip) {
    std::vector<double> px, py;
    // Signed arithmetic: an empty array gives -1 and the loop does not run.
    const long long last = std::min(
        {static_cast<long long>(n), static_cast<long long>(x.size()) - 1, static_cast<long long>(y.size()) - 1});
    for (long long i = 1; i <= last; ++i) {
        const size_t r = static_cast<size_t>(i);
        if (!ispresent(x[r]) || !ispresent(y[r]))
            continue;
        px.push_back(flip ? y[r] : x[r]);
        py.push_back(flip ? x[r] : y[r]);
    }
    // The pairs are positions in px and py, not row numbers.
    for (const auto& [a, b] : mstedges(px, py)) {
        const size_t i = static_cast<size_t>(a), j = static_cast<size_t>(b);
        addline(grc, 1, 0xFF808080, TStrokeDash::Solid, px[i], py[i], px[j], py[j], -1);
    }
}

// Kruskal's method on arrays the caller has sized: edges needs n(n - 1)/2 rows of three values,
// parent n entries and tree n - 1 rows. m is the number of edges sorted and looked at, 6 for n =
// 4. Only the part of distances above the diagonal is read. Each tree row holds the two points and
// the length, in ascending order of length.
void spanningtree(int n, int m, std::vector<double>& parent, const TarrayDD& distances, TarrayDD& edges,
                  TarrayDD& tree) {
    int e = 0;
    for (int j = 0; j < n; ++j)
        for (int k = j + 1; k < n; ++k) {
            TarrayD& row = edges[static_cast<size_t>(e++)];
            row[0] = j;
            row[1] = k;
            row[2] = distances[static_cast<size_t>(j)][static_cast<size_t>(k)];
        }
    heapsortedges(edges, m, [](const TarrayD& r) { return r[2]; });
    for (int i = 0; i < n; ++i)
        parent[static_cast<size_t>(i)] = i;
    // Rows that no edge fills keep -1.
    for (int i = 0; i + 1 < n; ++i)
        tree[static_cast<size_t>(i)].assign({-1, -1, -1});
    auto rootof = [&parent](int p) {
        while (parent[static_cast<size_t>(p)] != p)
            p = static_cast<int>(parent[static_cast<size_t>(p)]);
        return p;
    };
    int taken = 0;
    for (int i = 0; i < m && taken < n - 1; ++i) {
        const TarrayD& row = edges[static_cast<size_t>(i)];
        const int rj = rootof(static_cast<int>(row[0])), rk = rootof(static_cast<int>(row[1]));
        if (rj == rk)
            continue;
        parent[static_cast<size_t>(std::max(rj, rk))] = std::min(rj, rk);
        tree[static_cast<size_t>(taken++)] = row;
    }
}
