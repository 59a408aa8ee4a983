#include "analyses/multivariate_tests/cluster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

#include "analyses/multivariate_tests/clades.h"
#include "numlib/distanceindex.h"
#include "numlib/distances.h"
#include "numlib/random.h"

namespace clustertree {

void freetree(nodetypeP& node) { node.reset(); }

std::vector<nodetypeP> makeleaves(int n, const TStringList& names, const TarrayCol& colors, const TarrayI& groups,
                                  double leaflevel) {
    std::map<int32_t, int> sizes;
    if (!groups.empty())
        for (int i = 1; i <= n; ++i)
            ++sizes[groups[static_cast<size_t>(i)]];
    std::vector<nodetypeP> nodes;
    nodes.reserve(static_cast<size_t>(std::max(n, 0)));
    for (int i = 1; i <= n; ++i) {
        auto node = std::make_unique<nodetype>();
        if (static_cast<size_t>(i - 1) < names.size())
            node->name = names[static_cast<size_t>(i - 1)];
        node->color = static_cast<size_t>(i) < colors.size() ? colors[static_cast<size_t>(i)] : 0xFF000000;
        node->indx = i;
        node->ordpos = i;
        node->level = leaflevel;
        node->nodesabove = 1;
        if (groups.empty()) {
            node->group = 0;
            node->groupn = n;
        } else {
            node->group = groups[static_cast<size_t>(i)];
            node->groupn = sizes[node->group];
            if (node->groupn == 1)
                node->group = 0;
        }
        node->leaflist = {i};
        nodes.push_back(std::move(node));
    }
    return nodes;
}

namespace {

// The values of the pairs of n slots, one entry for each pair x < y: either the entries above the
// diagonal of a caller's matrix (row x + 1, column y + 1; the diagonal and the entries below it are
// not touched) or a triangle of its own, row x holding the entries x..n-1 (the diagonal included, so
// that every row pointer stays inside the block). Its own block asks for huge pages on Linux: the
// searches and the updates of a new cluster walk a column, one row apart at every step.
class Ttriangle {
public:
    explicit Ttriangle(int n) : row(static_cast<size_t>(std::max(n, 0))) {
        const size_t un = row.size();
        constexpr size_t huge = size_t{1} << 21;
        const size_t bytes = (un * (un + 1) / 2 * sizeof(double) + huge - 1) / huge * huge;
        if (bytes == 0)
            return;
        own = static_cast<double*>(std::aligned_alloc(huge, bytes));
        if (!own)
            throw std::bad_alloc();
#ifdef __linux__
        madvise(own, bytes, MADV_HUGEPAGE);
#endif
        size_t start = 0;
        for (size_t x = 0; x < un; ++x) {
            row[x] = own + start - x;
            start += un - x;
        }
    }
    // In place: Z has at least n + 1 rows of at least n + 1 entries.
    Ttriangle(TarrayDD& Z, int n) : row(static_cast<size_t>(std::max(n, 0))) {
        for (size_t x = 0; x < row.size(); ++x)
            row[x] = Z[x + 1].data() + 1;
    }
    ~Ttriangle() { std::free(own); }
    Ttriangle(const Ttriangle&) = delete;
    Ttriangle& operator=(const Ttriangle&) = delete;
    // Entry (x, y), x < y.
    double& operator()(int x, int y) { return row[static_cast<size_t>(x)][y]; }
    // Asks for entry (x, y) or (y, x), whichever is kept, ahead of its use: a walk down a column
    // meets a new cache line at every row.
    void prefetch(int x, int y) const {
        __builtin_prefetch(x < y ? row[static_cast<size_t>(x)] + y : row[static_cast<size_t>(y)] + x);
    }
    double* rowof(int x) { return row[static_cast<size_t>(x)]; }

private:
    std::vector<double*> row;
    double* own = nullptr;
};

// Whether Z's entries above the diagonal can hold the pair values of the leaves L in place: the
// leaves are rows 1..n in order and Z has n + 1 rows of n + 1 entries.
bool fitsinplace(const TarrayDD& Z, const std::vector<nodetypeP>& L) {
    const size_t n = L.size();
    if (Z.size() < n + 1)
        return false;
    for (size_t k = 0; k < n; ++k)
        if (L[k]->indx != static_cast<int>(k + 1) || Z[k + 1].size() < n + 1)
            return false;
    return true;
}

// Takes the node list of a joiner. An empty list is an error, a single node is the tree; both end
// the joiner (true).
bool trivialtree(std::vector<nodetypeP>& nodes, std::vector<nodetypeP>& L, nodetypeP& root, int& errflag) {
    L = std::move(nodes);
    nodes.clear();
    if (L.empty()) {
        errflag = 1;
        return true;
    }
    if (L.size() == 1) {
        root = std::move(L[0]);
        root->leaflist.clear();
        return true;
    }
    return false;
}

// The larger of two similarities as the single-linkage search takes it: only a value above the best
// so far (starting at -1e20) replaces it, so undefined values never win.
inline double maxof(double best, double v) { return v > best ? v : best; }

// The value of a leaf pair as the joiners keep it: never below -1e20 (single linkage), or the
// value plus 0 (paired group's sums start from 0).
inline double leafvalue(double z, bool single) { return single ? maxof(-1e20, z) : 0.0 + z; }

void joinpaired(std::vector<nodetypeP>& L, Ttriangle& up, Ttriangle* lower, Tconstraint constraint, nodetypeP& root,
                int& errflag, int& clevel, bool single, Tjoinway way);

// The paired-group and single-linkage joiners. Every cluster keeps a slot: the leaves are slots
// 0..n-1 and a new cluster takes the slot of the node that found the pair, so slot order is list
// order. raw(x, y) holds, for candidate x and searching node y, the sum of Z[a][b] over the leaf
// pairs (paired group; the similarity is that sum over |X|·|Y|) or their maximum (single linkage,
// never below -1e20). A new cluster's entries come from its children's: the sum over the leaf pairs
// of two clusters is accumulated by splitting the more recently formed one into its children (the
// leaves being single terms), so every entry is the sum over all leaf pairs, computed once; the
// maximum of the union is the maximum of the parts. Each old entry goes into exactly one new entry,
// so the new entries are written in place of the old ones.
// With a symmetric Z every entry equals its mirror (the sums split the same clusters in the same
// order), so one entry serves both orders: the entries above Z's diagonal, when the leaves are Z's
// rows in order (Z's diagonal and the entries below it stay as they were), or else a triangle of
// the joiner's own. A Z that is not symmetric needs a second triangle for the other order.
// Without constraint each slot keeps its best candidate (largest similarity, lowest slot among
// equals), found again only when its candidate was joined.
void pairedjoiner(TarrayDD& Z, std::vector<nodetypeP>& nodes, Tconstraint constraint, nodetypeP& root, int& errflag,
                  int& clevel, bool single, Tjoinway way) {
    std::vector<nodetypeP> L;
    if (trivialtree(nodes, L, root, errflag))
        return;
    const int n = static_cast<int>(L.size());
    const size_t un = static_cast<size_t>(n);
    std::vector<int> rowof(un);
    for (size_t k = 0; k < un; ++k)
        rowof[k] = L[k]->indx;
    // The entry of candidate x for searching node y before the first pass.
    auto first = [&](int x, int y) {
        return leafvalue(
            Z[static_cast<size_t>(rowof[static_cast<size_t>(x)])][static_cast<size_t>(rowof[static_cast<size_t>(y)])],
            single);
    };
    // Checked in tiles, so that the mirror entries are read from cache.
    constexpr int tile = 64;
    bool symmetric = true;
    for (int y0 = 0; y0 < n && symmetric; y0 += tile)
        for (int x0 = 0; x0 <= y0 && symmetric; x0 += tile)
            for (int y = y0; y < std::min(y0 + tile, n) && symmetric; ++y)
                for (int x = x0; x < std::min({x0 + tile, y, n}); ++x) {
                    const double a = first(x, y), b = first(y, x);
                    if (!(a == b || (a != a && b != b))) {
                        symmetric = false;
                        break;
                    }
                }
    const std::unique_ptr<Ttriangle> upper =
        symmetric && fitsinplace(Z, L) ? std::make_unique<Ttriangle>(Z, n) : std::make_unique<Ttriangle>(n);
    const std::unique_ptr<Ttriangle> lower = symmetric ? nullptr : std::make_unique<Ttriangle>(n);
    for (int x = 0; x < n; ++x) {
        double* u = upper->rowof(x);
        for (int y = x + 1; y < n; ++y)
            u[y] = first(x, y);
    }
    if (lower)
        for (int x = 0; x < n; ++x) {
            double* l = lower->rowof(x);
            for (int y = x + 1; y < n; ++y)
                l[y] = first(y, x);
        }
    joinpaired(L, *upper, lower.get(), constraint, root, errflag, clevel, single, way);
}

// The node of the paired-group and single-linkage joiners that joins left (the node that found the
// pair) and right at a level: colour, group and group size from the left child; a group made
// complete by it becomes group 0.
nodetypeP pairednode(nodetypeP left, nodetypeP right, double level) {
    auto node = std::make_unique<nodetype>();
    node->left = std::move(left);
    node->right = std::move(right);
    nodetype& l = *node->left;
    nodetype& r = *node->right;
    l.parent = node.get();
    r.parent = node.get();
    node->color = l.color;
    node->group = l.group;
    node->groupn = l.groupn;
    node->nodesabove = l.nodesabove + r.nodesabove;
    node->level = level;
    if (node->nodesabove == node->groupn)
        node->group = 0;
    return node;
}

// A merge of two clusters (ids: the leaves are 0..n-1, the merge k makes n + k) at a level, in the
// pass that makes it.
struct Tmerge {
    int a, b;
    double level;
    int pass;
};

// The tree of merges in the order made, as the pass joiner builds it from the leaves L: every cluster
// has a slot (a leaf's is its place in L), and the clusters alive at the start of a pass are its list
// in slot order. The node that finds a pair is the one of the lower slot unless that is the first of
// the list (which never searches), then the other; it becomes the left child, and the new cluster
// takes its slot. The merges of a pass may come in any order.
nodetypeP treeofmerges(std::vector<nodetypeP>& L, const std::vector<Tmerge>& merges) {
    const size_t n = L.size();
    std::vector<int> slot(n + merges.size());
    for (size_t k = 0; k < n; ++k)
        slot[k] = static_cast<int>(k);
    std::vector<char> dead(n, 0);
    size_t first = 0; // the lowest slot alive
    int pass = 0, head = 0;
    for (size_t k = 0; k < merges.size(); ++k) {
        const Tmerge& m = merges[k];
        if (m.pass != pass) {
            pass = m.pass;
            while (dead[first])
                ++first;
            head = static_cast<int>(first);
        }
        const int sa = slot[static_cast<size_t>(m.a)], sb = slot[static_cast<size_t>(m.b)];
        const int low = std::min(sa, sb), high = std::max(sa, sb);
        const int d = low == head ? high : low, bp = d == low ? high : low;
        L[static_cast<size_t>(d)] =
            pairednode(std::move(L[static_cast<size_t>(d)]), std::move(L[static_cast<size_t>(bp)]), m.level);
        dead[static_cast<size_t>(bp)] = 1;
        slot[n + k] = d;
    }
    return std::move(L[static_cast<size_t>(slot.back())]);
}

// Single linkage without constraint on symmetric values (up, as joinpaired takes it): the merges of
// the passes from a maximum spanning tree of the leaf values (Prim's method over the triangle), its
// edges joined from the largest down. Without ties the pass joiner gives this tree: the largest value
// leaving a cluster is an edge of the spanning tree, and the one that joins it to its partner is
// larger than every other edge of the spanning tree leaving it, so two partners are each other's best
// as soon as both exist: a cluster is made in the pass after the later of its parts. Edges that differ
// by no more than the passes' 1e-10 keep that tree while they join clusters apart from each other;
// where two of them meet at a cluster, or an edge is not above -1e20 (no candidate at all), nothing is
// done and the result is false.
using Tleafvalues = std::function<void(int u, const int* rest, size_t count, double* out)>;

bool spanningsingle(std::vector<nodetypeP>& L, const Tleafvalues& values, nodetypeP& root, int& clevel) {
    const int n = static_cast<int>(L.size());
    const size_t un = static_cast<size_t>(n);
    std::vector<int> rest(un - 1);
    for (int v = 1; v < n; ++v)
        rest[static_cast<size_t>(v - 1)] = v;
    std::vector<double> key(un, -std::numeric_limits<double>::infinity()), value(un);
    std::vector<int> from(un, 0);
    std::vector<Tmerge> edges;
    edges.reserve(un - 1);
    for (int u = 0; !rest.empty();) {
        const size_t count = rest.size();
        values(u, rest.data(), count, value.data());
        size_t bestk = 0;
        double bestw = -std::numeric_limits<double>::infinity();
        for (size_t k = 0; k < count; ++k) {
            double& kv = key[static_cast<size_t>(rest[k])];
            if (value[k] > kv) {
                kv = value[k];
                from[static_cast<size_t>(rest[k])] = u;
            }
            if (kv > bestw) {
                bestw = kv;
                bestk = k;
            }
        }
        const int v = rest[bestk];
        edges.push_back({from[static_cast<size_t>(v)], v, key[static_cast<size_t>(v)], 0});
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(bestk));
        u = v;
    }
    std::sort(edges.begin(), edges.end(), [](const Tmerge& x, const Tmerge& y) { return x.level > y.level; });
    // Kruskal's joins of the edges: the clusters and the pass of each.
    std::vector<int> parent(un), cluster(un), pass(un + edges.size(), 0), seen(un, -1);
    for (size_t k = 0; k < un; ++k)
        parent[k] = cluster[k] = static_cast<int>(k);
    auto find = [&](int x) {
        while (parent[static_cast<size_t>(x)] != x)
            x = parent[static_cast<size_t>(x)] = parent[static_cast<size_t>(parent[static_cast<size_t>(x)])];
        return x;
    };
    int passes = 0;
    for (size_t k = 0, tie = 0; k < edges.size(); ++k) {
        if (!(edges[k].level > -1e20))
            return false;
        // Edges no more than 1e-10 apart (a run of them) join at once; they must join clusters that
        // no other edge of the run touches, so that the passes' choices among them do not matter.
        if (k >= tie) {
            for (tie = k + 1; tie < edges.size() && !(edges[tie - 1].level > edges[tie].level + 1e-10);)
                ++tie;
            if (tie - k > 1)
                for (size_t t = k; t < tie; ++t)
                    for (int end : {edges[t].a, edges[t].b}) {
                        int& mark = seen[static_cast<size_t>(find(end))];
                        if (mark == static_cast<int>(k))
                            return false;
                        mark = static_cast<int>(k);
                    }
        }
        const int ra = find(edges[k].a), rb = find(edges[k].b);
        Tmerge& m = edges[k];
        m.a = cluster[static_cast<size_t>(ra)];
        m.b = cluster[static_cast<size_t>(rb)];
        m.pass = 1 + std::max(pass[static_cast<size_t>(m.a)], pass[static_cast<size_t>(m.b)]);
        pass[un + k] = m.pass;
        passes = std::max(passes, m.pass);
        parent[static_cast<size_t>(rb)] = ra;
        cluster[static_cast<size_t>(ra)] = static_cast<int>(un + k);
    }
    // The merges in pass order, renumbered.
    std::vector<int> start(static_cast<size_t>(passes) + 2, 0);
    for (const Tmerge& m : edges)
        ++start[static_cast<size_t>(m.pass) + 1];
    for (size_t p = 1; p < start.size(); ++p)
        start[p] += start[p - 1];
    std::vector<int> id(un + edges.size());
    for (size_t k = 0; k < un; ++k)
        id[k] = static_cast<int>(k);
    for (size_t k = 0; k < edges.size(); ++k)
        id[un + k] = n + start[static_cast<size_t>(edges[k].pass)]++;
    std::vector<Tmerge> merges(edges.size());
    for (size_t k = 0; k < edges.size(); ++k) {
        const Tmerge& m = edges[k];
        merges[static_cast<size_t>(id[un + k] - n)] = {id[static_cast<size_t>(m.a)], id[static_cast<size_t>(m.b)],
                                                       m.level, m.pass};
    }
    for (auto& leaf : L)
        leaf->leaflist = {};
    root = treeofmerges(L, merges);
    clevel += passes;
    return true;
}

// The leaf values of the triangle: entries (v, u) of the rows before u down a column, then u's own
// row.
Tleafvalues triangleof(Ttriangle& up) {
    return [&up](int u, const int* rest, size_t count, double* out) {
        const double* urow = up.rowof(u);
        constexpr size_t ahead = 16;
        size_t k = 0;
        for (; k < count && rest[k] < u; ++k) {
            if (k + ahead < count && rest[k + ahead] < u)
                up.prefetch(rest[k + ahead], u);
            out[k] = up.rowof(rest[k])[u];
        }
        for (; k < count; ++k)
            out[k] = urow[rest[k]];
    };
}

// The joiner on the values of the leaves L (two or more) in up, entry (x, y) for candidate x and
// searching node y, x < y, and in lower, entry (x, y) for candidate y and searching node x (null
// when the values are symmetric: up serves both orders). The entries are overwritten.
void joinpaired(std::vector<nodetypeP>& L, Ttriangle& up, Ttriangle* lower, Tconstraint constraint, nodetypeP& root,
                int& errflag, int& clevel, bool single, Tjoinway way) {
    const bool strat = constraint == Tconstraint::stratigraphic, groups = constraint == Tconstraint::groups,
               free = constraint == Tconstraint::none;
    if (way == Tjoinway::fastest && single && free && !lower && spanningsingle(L, triangleof(up), root, clevel))
        return;
    const int n = static_cast<int>(L.size());
    const size_t un = static_cast<size_t>(n);
    const bool symmetric = lower == nullptr;
    Ttriangle& lo = lower ? *lower : up;
    auto raw = [&](int x, int y) -> double& { return x < y ? up(x, y) : lo(y, x); };
    // Asks for raw(x, y) ahead of its use in the walks over the list.
    constexpr size_t ahead = 16;
    auto fetch = [&](int x, int y) { (x < y ? up : lo).prefetch(x, y); };
    std::vector<double> size(un, 1.0);
    // S(x, y) as the search compares it.
    auto S = [&](int x, int y) {
        const double v = raw(x, y);
        return single ? v : v / (size[static_cast<size_t>(x)] * size[static_cast<size_t>(y)]);
    };
    std::vector<char> alive(un, 1), dirty(un, 1), isnew(un, 0);
    std::vector<int> best(un, -1), partner(un, 0), posof(un, -1), groupof(un, 0), mergeof(un, -1);
    std::vector<double> level(un, 0.0);
    // The admissible candidates of a node: its neighbours in list order (stratigraphic), the nodes
    // of its group, or all others.
    std::vector<int> order;
    auto candidates = [&](int y, auto visit) {
        if (strat) {
            const int k = posof[static_cast<size_t>(y)];
            if (k > 0)
                visit(order[static_cast<size_t>(k - 1)]);
            if (k + 1 < static_cast<int>(order.size()))
                visit(order[static_cast<size_t>(k + 1)]);
            return;
        }
        const int g = groupof[static_cast<size_t>(y)];
        for (size_t k = 0; k < order.size(); ++k) {
            if (k + ahead < order.size())
                fetch(order[k + ahead], y);
            const int x = order[k];
            if (x != y && (!groups || groupof[static_cast<size_t>(x)] == g))
                visit(x);
        }
    };
    auto search = [&](int y) {
        double v = -1e20;
        int b = -1;
        candidates(y, [&](int x) {
            const double s = S(x, y);
            if (s > v) {
                v = s;
                b = x;
            }
        });
        return b;
    };
    std::vector<std::pair<int, int>> merges;
    while (true) {
        order.clear();
        for (int y = 0; y < n; ++y)
            if (alive[static_cast<size_t>(y)]) {
                posof[static_cast<size_t>(y)] = static_cast<int>(order.size());
                order.push_back(y);
                groupof[static_cast<size_t>(y)] = L[static_cast<size_t>(y)]->group;
                partner[static_cast<size_t>(y)] = 0;
            }
        if (free)
            for (int y : order)
                if (dirty[static_cast<size_t>(y)]) {
                    best[static_cast<size_t>(y)] = search(y);
                    dirty[static_cast<size_t>(y)] = 0;
                }
        merges.clear();
        for (size_t k = 1; k < order.size(); ++k) {
            const int d = order[k];
            if (partner[static_cast<size_t>(d)] != 0)
                continue;
            const int bp = free ? best[static_cast<size_t>(d)] : search(d);
            if (bp < 0)
                continue; // no admissible candidate: the node stays unpaired in this pass
            const double bv = S(bp, d), bar = bv + 1e-10;
            bool reciprocal = true;
            const int rival = free ? best[static_cast<size_t>(bp)] : d;
            if (rival != d) {
                reciprocal = rival < 0 || !(S(rival, bp) > bar);
            } else if (!(way == Tjoinway::fastest && free && symmetric)) {
                // (Kept candidates are the largest, and with symmetric values S(d, bp) is bv: none
                // is above bar.)
                candidates(bp, [&](int x) {
                    if (x != d && S(x, bp) > bar)
                        reciprocal = false;
                });
            }
            if (reciprocal && partner[static_cast<size_t>(bp)] == 0) {
                partner[static_cast<size_t>(d)] = bp + 1;
                partner[static_cast<size_t>(bp)] = -(d + 1);
                level[static_cast<size_t>(d)] = bv;
                merges.emplace_back(d, bp);
            }
        }
        ++clevel;
        if (merges.empty()) {
            errflag = 1;
            return;
        }
        const size_t nm = merges.size();
        for (size_t m = 0; m < nm; ++m) {
            const auto [d, bp] = merges[m];
            mergeof[static_cast<size_t>(d)] = static_cast<int>(m);
            auto node = pairednode(std::move(L[static_cast<size_t>(d)]), std::move(L[static_cast<size_t>(bp)]),
                                   level[static_cast<size_t>(d)]);
            nodetype& l = *node->left;
            nodetype& r = *node->right;
            node->leaflist = std::move(l.leaflist);
            node->leaflist.insert(node->leaflist.end(), r.leaflist.begin(), r.leaflist.end());
            l.leaflist = {};
            r.leaflist = {};
            L[static_cast<size_t>(d)] = std::move(node);
            alive[static_cast<size_t>(bp)] = 0;
            isnew[static_cast<size_t>(d)] = 1;
            size[static_cast<size_t>(d)] += size[static_cast<size_t>(bp)];
        }
        std::vector<int> live;
        for (int y : order)
            if (alive[static_cast<size_t>(y)])
                live.push_back(y);
        if (live.size() == 1) {
            root = std::move(L[static_cast<size_t>(live[0])]);
            root->leaflist = {};
            return;
        }
        // The entries of the new clusters. The merges are in slot order, which is the order in which
        // they are formed; two new clusters meet once, at the older one.
        auto combine = [&](double a, double b) { return single ? maxof(a, b) : a + b; };
        for (size_t m = 0; m < nm; ++m) {
            const auto [a, b] = merges[m];
            for (size_t k = 0; k < live.size(); ++k) {
                if (k + ahead < live.size()) {
                    fetch(a, live[k + ahead]);
                    fetch(b, live[k + ahead]);
                }
                const int y = live[k];
                if (y == a)
                    continue;
                const int my = mergeof[static_cast<size_t>(y)];
                double c, r = 0;
                if (my < 0) {
                    // The new cluster is the more recent: split it.
                    c = combine(raw(a, y), raw(b, y));
                    if (!symmetric)
                        r = combine(raw(y, a), raw(y, b));
                } else if (my > static_cast<int>(m)) {
                    // y is the more recent: split y, then this cluster.
                    const auto [ya, yb] = merges[static_cast<size_t>(my)];
                    c = combine(combine(raw(a, ya), raw(b, ya)), combine(raw(a, yb), raw(b, yb)));
                    if (!symmetric)
                        r = combine(combine(raw(ya, a), raw(ya, b)), combine(raw(yb, a), raw(yb, b)));
                } else {
                    continue;
                }
                raw(a, y) = c;
                if (!symmetric)
                    raw(y, a) = r;
            }
        }
        for (size_t m = 0; m < nm; ++m)
            mergeof[static_cast<size_t>(merges[m].first)] = -1;
        if (free) {
            // The new clusters search again; the others keep their candidate unless it was joined,
            // or take a new cluster that is better (or as good at a lower slot).
            for (int y : live) {
                if (isnew[static_cast<size_t>(y)]) {
                    dirty[static_cast<size_t>(y)] = 1;
                    continue;
                }
                int& b = best[static_cast<size_t>(y)];
                if (b >= 0 && (isnew[static_cast<size_t>(b)] || !alive[static_cast<size_t>(b)])) {
                    if (single) {
                        // The cluster of the old candidate keeps its maximum; it stays the candidate
                        // unless its slot moved up past another slot with the same value.
                        const int x = alive[static_cast<size_t>(b)] ? b : -partner[static_cast<size_t>(b)] - 1;
                        const double v = S(x, y);
                        int firstslot = x;
                        for (int p = b + 1; p < x; ++p)
                            if (alive[static_cast<size_t>(p)] && p != y && S(p, y) == v) {
                                firstslot = p;
                                break;
                            }
                        b = firstslot;
                    } else {
                        dirty[static_cast<size_t>(y)] = 1;
                        continue;
                    }
                }
                for (const auto& [x, unused] : merges) {
                    const double v = S(x, y), cur = b >= 0 ? S(b, y) : -1e20;
                    if (v > cur || (b >= 0 && v == cur && x < b))
                        b = x;
                }
            }
        }
        for (const auto& [x, unused] : merges)
            isnew[static_cast<size_t>(x)] = 0;
    }
}

} // namespace

void pairgroup3(TarrayDD& Z, std::vector<nodetypeP>& nodes, Tconstraint constraint, nodetypeP& root, int& errflag,
                int& clevel, Tjoinway way) {
    pairedjoiner(Z, nodes, constraint, root, errflag, clevel, false, way);
}

void singlelink(TarrayDD& Z, std::vector<nodetypeP>& nodes, Tconstraint constraint, nodetypeP& root, int& errflag,
                int& clevel, Tjoinway way) {
    pairedjoiner(Z, nodes, constraint, root, errflag, clevel, true, way);
}

double wgss(const TarrayDD& data, const int* members, int count, int ncols, const std::vector<char>& skip) {
    if (count <= 0)
        return 0;
    double ss = 0;
    for (int c = 1; c <= ncols; ++c) {
        if (skip[static_cast<size_t>(c)])
            continue;
        double sum = 0;
        for (int k = 0; k < count; ++k)
            sum += data[static_cast<size_t>(members[k])][static_cast<size_t>(c)];
        const double centre = sum / count;
        double dev = 0;
        for (int k = 0; k < count; ++k) {
            const double t = data[static_cast<size_t>(members[k])][static_cast<size_t>(c)] - centre;
            dev += t * t;
        }
        ss += dev;
    }
    return ss;
}

namespace {

// Ward's within-group sums: the data with missing cells imputed, row by row, without the columns
// that have no value. For each column the centroid is the sum over the member rows (in member order)
// over their count, and the column's squared deviations are summed in the same order; the total is
// the sum of the columns' sums.
//
// Each cluster (by slot) keeps a packed copy of its member rows in member order and its column sums
// (0 + the rows in member order). The sum over a's rows then b's continues from a's kept sums, which
// is the same sequence of additions.
class Twardsums {
public:
    Twardsums(const TarrayDD& data, int nrows, int ncols) {
        std::vector<int> kept;
        std::vector<double> means;
        for (int c = 1; c <= ncols; ++c) {
            double sum = 0;
            int present = 0;
            for (int i = 1; i <= nrows; ++i) {
                const double x = data[static_cast<size_t>(i)][static_cast<size_t>(c)];
                if (x != MISSING) {
                    sum += x;
                    ++present;
                }
            }
            if (present == 0)
                continue; // a column without any value is left out
            kept.push_back(c);
            means.push_back(sum / present);
        }
        m = static_cast<int>(kept.size());
        x.assign(static_cast<size_t>(nrows + 1) * static_cast<size_t>(m), 0.0);
        for (int i = 1; i <= nrows; ++i)
            for (int k = 0; k < m; ++k) {
                const double v = data[static_cast<size_t>(i)][static_cast<size_t>(kept[static_cast<size_t>(k)])];
                x[static_cast<size_t>(i) * static_cast<size_t>(m) + static_cast<size_t>(k)] =
                    v == MISSING ? means[static_cast<size_t>(k)] : v;
            }
        centres.resize(static_cast<size_t>(m));
        devs.resize(static_cast<size_t>(m));
        for (int k = 0; k < m; ++k) {
            double top = 0;
            for (int i = 1; i <= nrows; ++i)
                top = std::max(top,
                               std::fabs(x[static_cast<size_t>(i) * static_cast<size_t>(m) + static_cast<size_t>(k)]));
            scale += top * top;
        }
    }
    // The sum over the columns of the square of their largest value (infinite or undefined when a
    // value is not finite), and the number of columns.
    double scale = 0;
    int columns() const { return m; }
    // The rows of slot p.
    double count(int p) const { return counts[static_cast<size_t>(p)]; }
    // The increase of the within-group sum of squares of joining a and b by their centroids,
    // na nb / (na + nb) |mean a - mean b|^2: the same number up to rounding, which near() bounds.
    double estimate(int a, int b) const {
        const double na = counts[static_cast<size_t>(a)], nb = counts[static_cast<size_t>(b)];
        const double* ma = means[static_cast<size_t>(a)].data();
        const double* mb = means[static_cast<size_t>(b)].data();
        double d = 0;
        for (int c = 0; c < m; ++c) {
            const double t = ma[c] - mb[c];
            d += t * t;
        }
        return na * nb / (na + nb) * d;
    }
    // Slot p holds the single row i.
    void setleaf(int p, int i) {
        if (static_cast<size_t>(p) >= rows.size()) {
            rows.resize(static_cast<size_t>(p) + 1);
            sums.resize(static_cast<size_t>(p) + 1);
        }
        const double* r = &x[static_cast<size_t>(i) * static_cast<size_t>(m)];
        rows[static_cast<size_t>(p)].assign(r, r + m);
        auto& s = sums[static_cast<size_t>(p)];
        s.resize(static_cast<size_t>(m));
        for (int c = 0; c < m; ++c)
            s[static_cast<size_t>(c)] = 0.0 + r[c];
        setmeans(p);
    }
    // Slot b becomes b's rows followed by c's; slot c is emptied.
    void merge(int b, int c) {
        auto& rb = rows[static_cast<size_t>(b)];
        auto& rc = rows[static_cast<size_t>(c)];
        double* s = sums[static_cast<size_t>(b)].data();
        for (size_t k = 0; k < rc.size(); k += static_cast<size_t>(m))
            for (int j = 0; j < m; ++j)
                s[j] += rc[k + static_cast<size_t>(j)];
        rb.insert(rb.end(), rc.begin(), rc.end());
        rc = {};
        sums[static_cast<size_t>(c)] = {};
        means[static_cast<size_t>(c)] = {};
        counts[static_cast<size_t>(c)] = 0;
        setmeans(b);
    }
    // wgss of slot p alone.
    double of(int p) const {
        const std::vector<double>& r = rows[static_cast<size_t>(p)];
        const int n = m > 0 ? static_cast<int>(r.size()) / m : 0;
        if (n == 0)
            return 0;
        double* centre = centres.data();
        double* q = devs.data();
        const double* s = sums[static_cast<size_t>(p)].data();
        for (int c = 0; c < m; ++c) {
            centre[c] = s[c] / static_cast<double>(n);
            q[c] = 0.0;
        }
        for (int k = 0; k < n; ++k)
            for (int c = 0; c < m; ++c) {
                const double t = r[static_cast<size_t>(k * m + c)] - centre[c];
                q[c] += t * t;
            }
        double ss = 0;
        for (int c = 0; c < m; ++c)
            ss += q[c];
        return ss;
    }
    // wgss of a's rows then b's.
    double one(int a, int b) const {
        if (m == 0)
            return 0;
        const Tpacked pa{rows[static_cast<size_t>(a)].data(), static_cast<int>(rows[static_cast<size_t>(a)].size()) / m,
                         sums[static_cast<size_t>(a)].data()};
        const Tpacked pb{rows[static_cast<size_t>(b)].data(), static_cast<int>(rows[static_cast<size_t>(b)].size()) / m,
                         sums[static_cast<size_t>(b)].data()};
        int c0 = 0;
        for (; c0 + 4 <= m; c0 += 4)
            block<4>(pa, pb, c0);
        switch (m - c0) {
        case 3:
            block<3>(pa, pb, c0);
            break;
        case 2:
            block<2>(pa, pb, c0);
            break;
        case 1:
            block<1>(pa, pb, c0);
            break;
        default:
            break;
        }
        const double* q = devs.data();
        double ss = 0;
        for (int c = 0; c < m; ++c)
            ss += q[c];
        return ss;
    }
    // The same for two single rows i and j (equal in both orders: two terms add the same either way).
    double pair(int i, int j) const {
        const size_t um = static_cast<size_t>(m);
        const double* xi = &x[static_cast<size_t>(i) * um];
        const double* xj = &x[static_cast<size_t>(j) * um];
        double* q = devs.data();
        for (size_t c = 0; c < um; ++c) {
            const double centre = ((0.0 + xi[c]) + xj[c]) / 2.0;
            const double ti = xi[c] - centre, tj = xj[c] - centre;
            q[c] = (0.0 + ti * ti) + tj * tj;
        }
        double ss = 0;
        for (size_t c = 0; c < um; ++c)
            ss += q[c];
        return ss;
    }

private:
    struct Tpacked {
        const double* rows;
        int n;
        const double* sums;
    };
    // Columns c0 .. c0 + B - 1 of a's rows then b's, with the accumulators in registers: devs[c]
    // gets the column's squared deviations.
    template <int B> void block(const Tpacked& a, const Tpacked& b, int c0) const {
        const size_t um = static_cast<size_t>(m);
        double centre[B], q[B];
        for (int j = 0; j < B; ++j)
            centre[j] = a.sums[c0 + j];
        for (int k = 0; k < b.n; ++k) {
            const double* r = b.rows + static_cast<size_t>(k) * um + c0;
            for (int j = 0; j < B; ++j)
                centre[j] += r[j];
        }
        const double n = static_cast<double>(a.n + b.n);
        for (int j = 0; j < B; ++j) {
            centre[j] /= n;
            q[j] = 0.0;
        }
        for (const Tpacked* p : {&a, &b})
            for (int k = 0; k < p->n; ++k) {
                const double* r = p->rows + static_cast<size_t>(k) * um + c0;
                for (int j = 0; j < B; ++j) {
                    const double t = r[j] - centre[j];
                    q[j] += t * t;
                }
            }
        for (int j = 0; j < B; ++j)
            devs[static_cast<size_t>(c0 + j)] = q[j];
    }

    void setmeans(int p) {
        if (static_cast<size_t>(p) >= means.size()) {
            means.resize(static_cast<size_t>(p) + 1);
            counts.resize(static_cast<size_t>(p) + 1);
        }
        const double n = m > 0 ? static_cast<double>(rows[static_cast<size_t>(p)].size() / static_cast<size_t>(m)) : 0;
        counts[static_cast<size_t>(p)] = n;
        auto& mean = means[static_cast<size_t>(p)];
        mean.resize(static_cast<size_t>(m));
        for (int c = 0; c < m; ++c)
            mean[static_cast<size_t>(c)] = sums[static_cast<size_t>(p)][static_cast<size_t>(c)] / n;
    }

    int m = 0;
    std::vector<double> x;
    std::vector<std::vector<double>> rows, sums, means;
    std::vector<double> counts; // rows of each slot
    mutable std::vector<double> centres, devs;
};

} // namespace

void ward(const TarrayDD& data, int ncols, std::vector<nodetypeP>& nodes, nodetypeP& root, int& errflag, int& clevel,
          TarrayDD* workspace, Tjoinway way) {
    int nrows = 0;
    for (const auto& node : nodes)
        nrows = std::max(nrows, node->indx);
    Twardsums sums(data, nrows, ncols);
    std::vector<nodetypeP> L;
    if (trivialtree(nodes, L, root, errflag))
        return;
    const int r0 = static_cast<int>(L.size());
    // Clusters keep slots (a new cluster takes the slot of its left child); their list order is
    // the order of their keys: the leaves' keys are their slots, each new cluster gets the next key.
    const size_t un = static_cast<size_t>(r0);
    std::vector<int> key(un);
    for (int p = 0; p < r0; ++p) {
        sums.setleaf(p, L[static_cast<size_t>(p)]->indx);
        key[static_cast<size_t>(p)] = p;
    }
    int nextkey = r0;
    // The increase of a pair: wgss of the union (the rows of the cluster earlier in the list first)
    // less the clusters' own, the same number seen from either cluster. The pairs keep its estimate
    // from the centroids in W(x, y), slots x < y; the increase itself is computed only for the pairs
    // whose estimate may decide a comparison. near(p, o, e) bounds the difference of the two:
    // rounding errors of the sums grow with the number of rows, relative to the magnitudes that
    // enter them. Passes only, or values that are not finite: every comparison takes the increase.
    const std::unique_ptr<Ttriangle> Wt = workspace && fitsinplace(*workspace, L)
                                              ? std::make_unique<Ttriangle>(*workspace, r0)
                                              : std::make_unique<Ttriangle>(r0);
    Ttriangle& W = *Wt;
    std::vector<double> SS(un);
    for (int p = 0; p < r0; ++p)
        SS[static_cast<size_t>(p)] = sums.of(p);
    const bool exactonly = way == Tjoinway::passes || !std::isfinite(sums.scale);
    const double kappa = 1e-15 * (3.0 * r0 + 2.0 * sums.columns() + 10);
    std::vector<double> base(un); // a cluster's part of the bound: 2 SS + its rows x scale
    auto setbase = [&](int p) {
        base[static_cast<size_t>(p)] = 2 * SS[static_cast<size_t>(p)] + sums.count(p) * sums.scale;
    };
    for (int p = 0; p < r0; ++p)
        setbase(p);
    auto near = [&](int p, int o, double e) {
        return kappa * (std::fabs(e) + base[static_cast<size_t>(p)] + base[static_cast<size_t>(o)]);
    };
    for (int x = 0; x < r0; ++x) {
        double* w = W.rowof(x);
        for (int y = x + 1; y < r0; ++y)
            w[y] = sums.estimate(x, y);
    }
    auto earlier = [&](int p, int o) { return key[static_cast<size_t>(p)] < key[static_cast<size_t>(o)]; };
    constexpr size_t ahead = 16; // entries asked for ahead of the walks over the list
    auto inc = [&](int p, int o) {
        if (!earlier(p, o))
            std::swap(p, o);
        return sums.one(p, o) - SS[static_cast<size_t>(p)] - SS[static_cast<size_t>(o)];
    };
    std::vector<int> near_;
    std::vector<char> alive(un, 1), joined(un, 0), dirty(un, 1), isnew(un, 0);
    std::vector<int> best(un, -1), order;
    std::vector<double> bestv(un, 1e50); // inc(p, best[p])
    for (int p = 0; p < r0; ++p)
        order.push_back(p);
    // The cluster of the list with the smallest increase with p, the first in list order among
    // equals; -1 when none is below 1e50.
    // (The candidates whose increase may be the smallest: their estimate less its bound is not above
    // the smallest estimate plus its bound.)
    auto search = [&](int p) {
        near_.clear();
        double top = std::numeric_limits<double>::infinity();
        for (size_t k = 0; k < order.size(); ++k) {
            if (k + ahead < order.size())
                W.prefetch(p, order[k + ahead]);
            const int o = order[k];
            if (o == p)
                continue;
            if (exactonly) {
                near_.push_back(o);
                continue;
            }
            const double e = p < o ? W(p, o) : W(o, p), t = near(p, o, e);
            top = std::min(top, e + t);
            if (e - t <= top)
                near_.push_back(o);
        }
        double v = 1e50;
        int b = -1;
        for (int o : near_) {
            if (!exactonly) {
                const double e = p < o ? W(p, o) : W(o, p);
                if (e - near(p, o, e) > top)
                    continue;
            }
            const double t = inc(p, o);
            if (t < v) {
                v = t;
                b = o;
            }
        }
        return std::pair{b, v};
    };
    while (true) {
        for (int p : order) {
            joined[static_cast<size_t>(p)] = 0;
            if (dirty[static_cast<size_t>(p)]) {
                const auto [b, v] = search(p);
                best[static_cast<size_t>(p)] = b;
                bestv[static_cast<size_t>(p)] = b >= 0 ? v : 1e50;
                dirty[static_cast<size_t>(p)] = 0;
            }
        }
        // A pair joins when each is the other's nearest among all clusters of the list (a rival
        // counts when smaller by more than 1e-30) and neither was joined earlier in the pass. Such
        // pairs may join in any order: the tree is the one of joining the closest pair at each step.
        std::vector<std::pair<int, int>> pairs;
        for (int p : order) {
            const int C = best[static_cast<size_t>(p)];
            if (joined[static_cast<size_t>(p)] || C < 0 || joined[static_cast<size_t>(C)])
                continue;
            const int rival = best[static_cast<size_t>(C)];
            if (rival != p && rival >= 0 && bestv[static_cast<size_t>(C)] < bestv[static_cast<size_t>(p)] - 1e-30)
                continue;
            // The left child is the cluster earlier in the list.
            if (earlier(p, C))
                pairs.emplace_back(p, C);
            else
                pairs.emplace_back(C, p);
            joined[static_cast<size_t>(p)] = 1;
            joined[static_cast<size_t>(C)] = 1;
            ++clevel;
        }
        if (pairs.empty()) {
            errflag = 1;
            return;
        }
        // The next list: the clusters not joined, in order, then the new ones in the order made.
        std::vector<int> next;
        for (int p : order)
            if (!joined[static_cast<size_t>(p)])
                next.push_back(p);
        for (const auto& [b, c] : pairs) {
            auto node = std::make_unique<nodetype>();
            node->left = std::move(L[static_cast<size_t>(b)]);
            node->right = std::move(L[static_cast<size_t>(c)]);
            node->left->parent = node.get();
            node->right->parent = node.get();
            node->nodesabove = node->left->nodesabove + node->right->nodesabove;
            node->level = -std::sqrt(sums.one(b, c));
            sums.merge(b, c);
            L[static_cast<size_t>(b)] = std::move(node);
            alive[static_cast<size_t>(c)] = 0;
            isnew[static_cast<size_t>(b)] = 1;
            key[static_cast<size_t>(b)] = nextkey++;
            next.push_back(b);
        }
        if (next.size() < 2) {
            root = std::move(L[static_cast<size_t>(pairs.back().first)]);
            return;
        }
        order = std::move(next);
        // The others keep their nearest cluster unless it was joined; the new clusters search again.
        for (int y : order) {
            const int b = best[static_cast<size_t>(y)];
            if (isnew[static_cast<size_t>(y)] ||
                (b >= 0 && (isnew[static_cast<size_t>(b)] || !alive[static_cast<size_t>(b)])))
                dirty[static_cast<size_t>(y)] = 1;
        }
        // The sums of the new clusters with every cluster of the list; a cluster that keeps its
        // nearest takes a new cluster with a smaller increase instead (new clusters come last in the
        // list, so an equal one does not replace it).
        for (const auto& [x, unused] : pairs) {
            SS[static_cast<size_t>(x)] = sums.of(x);
            setbase(x);
        }
        for (const auto& [x, unused] : pairs) {
            for (size_t k = 0; k < order.size(); ++k) {
                if (k + ahead < order.size())
                    W.prefetch(x, order[k + ahead]);
                const int y = order[k];
                if (y == x || (isnew[static_cast<size_t>(y)] && earlier(y, x)))
                    continue;
                const double e = sums.estimate(x, y);
                (x < y ? W(x, y) : W(y, x)) = e;
                if (!dirty[static_cast<size_t>(y)] &&
                    (exactonly || e - near(x, y, e) < bestv[static_cast<size_t>(y)])) {
                    const double v = inc(y, x);
                    if (v < bestv[static_cast<size_t>(y)]) {
                        best[static_cast<size_t>(y)] = x;
                        bestv[static_cast<size_t>(y)] = v;
                    }
                }
            }
        }
        for (const auto& [x, unused] : pairs)
            isnew[static_cast<size_t>(x)] = 0;
    }
}

void set_tree_ordpos(nodetype* node) {
    if (!node || !node->left || !node->right)
        return;
    set_tree_ordpos(node->left.get());
    set_tree_ordpos(node->right.get());
    node->ordpos = (node->left->ordpos + node->right->ordpos) / 2;
}

void fixconstraintree(nodetype* node) {
    if (!node || !node->left || !node->right)
        return;
    fixconstraintree(node->left.get());
    fixconstraintree(node->right.get());
    node->level = std::min({node->level, node->left->level, node->right->level});
    if (node->left->ordpos > node->right->ordpos)
        std::swap(node->left, node->right);
}

namespace {

// A tree laid out for the cophenetic levels: the leaves numbered in drawing order, each internal
// node with the range [lo, hi) of its leaves, split at mid between its children.
struct Tcophtree {
    struct Tinner {
        double level;
        int lo, mid, hi, left, right; // children: inner nodes, or -1 for a leaf
    };
    std::vector<Tinner> inner;
    std::vector<int> pos; // a row's leaf number; -1 for a row not in the tree
    int leaves = 0;

    Tcophtree(const nodetype* root, int n) : pos(static_cast<size_t>(n + 1), -1) {
        if (root)
            add(root);
    }
    int add(const nodetype* node) {
        if (!node->left || !node->right) {
            if (node->indx >= 1 && node->indx < static_cast<int>(pos.size()))
                pos[static_cast<size_t>(node->indx)] = leaves;
            ++leaves;
            return -1;
        }
        const int k = static_cast<int>(inner.size());
        inner.push_back({node->level, leaves, 0, 0, -1, -1});
        const int l = add(node->left.get());
        inner[static_cast<size_t>(k)].mid = leaves;
        const int r = add(node->right.get());
        inner[static_cast<size_t>(k)].hi = leaves;
        inner[static_cast<size_t>(k)].left = l;
        inner[static_cast<size_t>(k)].right = r;
        return k;
    }
    // level[leaf number] := the level of the lowest common ancestor of row i and that leaf, for
    // every leaf but i's own (0 when row i is not in the tree).
    void levelsof(int i, std::vector<double>& level) const {
        const int p = pos[static_cast<size_t>(i)];
        if (p < 0 || inner.empty()) {
            std::fill(level.begin(), level.end(), 0.0);
            return;
        }
        for (int k = 0; k >= 0;) {
            const Tinner& t = inner[static_cast<size_t>(k)];
            const bool left = p < t.mid;
            std::fill(level.begin() + (left ? t.mid : t.lo), level.begin() + (left ? t.hi : t.mid), t.level);
            k = left ? t.left : t.right;
        }
    }
};

// The cophenetic correlation over rows(visit), which calls visit(i, z) for the rows i = 2..n in
// order (others are skipped) with z[j] = Z[i][j] for j = 1..i - 1, twice. Returns false when the
// correlation is undefined, or when rows could not give the values (failed is then set).
template <typename Rows> bool copheneticof(Rows rows, int n, const nodetype* root, double& r, bool& failed) {
    // The levels of one row's pairs at a time: the tree's leaves in drawing order, no n x n matrix.
    const Tcophtree tree(root, n);
    std::vector<double> level(static_cast<size_t>(std::max(tree.leaves, 1)), 0.0);
    auto C = [&](int j) {
        const int p = tree.pos[static_cast<size_t>(j)];
        return p < 0 ? 0.0 : level[static_cast<size_t>(p)];
    };
    double sx = 0, sy = 0;
    long long pairs = 0;
    failed = !rows([&](int i, const double* z) {
        if (i < 2)
            return;
        tree.levelsof(i, level);
        for (int j = 1; j < i; ++j) {
            sx += z[j];
            sy += C(j);
            ++pairs;
        }
    });
    if (failed || pairs == 0)
        return false;
    const double mx = sx / static_cast<double>(pairs), my = sy / static_cast<double>(pairs);
    double sxy = 0, sxx = 0, syy = 0;
    failed = !rows([&](int i, const double* z) {
        if (i < 2)
            return;
        tree.levelsof(i, level);
        for (int j = 1; j < i; ++j) {
            const double dx = z[j] - mx, dy = C(j) - my;
            sxy += dx * dy;
            sxx += dx * dx;
            syy += dy * dy;
        }
    });
    if (failed || sxx * syy == 0)
        return false;
    r = sxy / std::sqrt(sxx * syy);
    return true;
}

} // namespace

bool cophenetic(const TarrayDD& Z, int n, const nodetype* root, double& r) {
    auto rows = [&](auto visit) {
        for (int i = 2; i <= n; ++i)
            visit(i, Z[static_cast<size_t>(i)].data());
        return true;
    };
    bool failed = false;
    return copheneticof(rows, n, root, r, failed);
}

bool cophenetic(const Tindexsource& source, const nodetype* root, double& r) {
    const int n = source.nrows;
    // A strip of rows i0..i1 against the rows before them, gathered from its blocks; its rows are
    // visited when its last (diagonal) block has come.
    auto rows = [&](auto visit) {
        // Kept from strip to strip: every entry read is written first.
        std::vector<double> strip(static_cast<size_t>(std::clamp(source.blockrows, 1, std::max(n, 1))) *
                                  static_cast<size_t>(n + 1));
        size_t stride = 0;
        return similarityblocks(source.index, *source.data, n, source.ncols, source.blockrows,
                                [&](const Tsimilarityblock& b) {
                                    if (b.j0 == 1)
                                        stride = static_cast<size_t>(b.i1) + 1;
                                    for (int i = b.i0; i <= b.i1; ++i) {
                                        double* z = &strip[static_cast<size_t>(i - b.i0) * stride];
                                        for (int j = b.j0, last = std::min(b.j1, i - 1); j <= last; ++j)
                                            z[j] = b.value(i, j);
                                    }
                                    if (b.j0 == b.i0)
                                        for (int i = b.i0; i <= b.i1; ++i)
                                            visit(i, &strip[static_cast<size_t>(i - b.i0) * stride]);
                                    return true;
                                });
    };
    bool failed = false;
    return copheneticof(rows, n, root, r, failed);
}

TarrayDD transposed(const TarrayDD& data, int nrows, int ncols) {
    TarrayDD t = makematrix(ncols, nrows);
    for (int i = 1; i <= nrows; ++i)
        for (int j = 1; j <= ncols; ++j)
            t[static_cast<size_t>(j)][static_cast<size_t>(i)] = data[static_cast<size_t>(i)][static_cast<size_t>(j)];
    return t;
}

} // namespace clustertree

namespace clustertree {

nodetypeP buildtree(Tjoiner joiner, Tconstraint constraint, TarrayDD& Z, const TarrayDD& data, int ncols,
                    std::vector<nodetypeP> leaves, int& errflag, int& clevel, Tjoinway way) {
    nodetypeP root;
    switch (joiner) {
    case Tjoiner::pairedgroup:
        pairgroup3(Z, leaves, constraint, root, errflag, clevel, way);
        break;
    case Tjoiner::singlelinkage:
        singlelink(Z, leaves, constraint, root, errflag, clevel, way);
        break;
    case Tjoiner::ward:
        ward(data, ncols, leaves, root, errflag, clevel, Z.empty() ? nullptr : &Z, way);
        break;
    }
    return root;
}

nodetypeP indextree(Tjoiner joiner, Tconstraint constraint, const Tindexsource& source, Tindexoptions& options,
                    std::vector<nodetypeP> leaves, TarrayDD& Z, int& errflag, int& clevel, Tjoinway way) {
    const int n = source.nrows;
    bool blocks = n >= 2 && ispairwiseindex(source.index) && leaves.size() == static_cast<size_t>(n);
    for (size_t k = 0; blocks && k < leaves.size(); ++k)
        blocks = leaves[k]->indx == static_cast<int>(k + 1);
    if (blocks && joiner == Tjoiner::ward) {
        // Ward's joiner works on the data; the blocks are built once to find that they can be
        // (Euclidean distances of complete rows always can).
        if ((source.index == EUCLIDEANINDEX && completeeuclidrows(*source.data, n, source.ncols)) ||
            similarityblocks(source.index, *source.data, n, source.ncols, source.blockrows,
                             [](const Tsimilarityblock&) { return true; })) {
            Z.clear();
            return buildtree(joiner, constraint, Z, *source.data, source.ncols, std::move(leaves), errflag, clevel,
                             way);
        }
    } else if (blocks) {
        const bool single = joiner == Tjoiner::singlelinkage;
        if (single && constraint == Tconstraint::none && way == Tjoinway::fastest && source.index == EUCLIDEANINDEX &&
            completeeuclidrows(*source.data, n, source.ncols)) {
            // Single linkage on Euclidean distances needs no triangle: Prim's method takes each
            // leaf's values from the rows as it comes to them (the triangle's values, bit for bit).
            nodetypeP root;
            std::vector<nodetypeP> L = std::move(leaves);
            std::vector<int> rows;
            const Tleafvalues fromrows = [&](int u, const int* rest, size_t count, double* out) {
                rows.resize(count);
                for (size_t k = 0; k < count; ++k)
                    rows[k] = rest[k] + 1;
                euclidsimrows(*source.data, source.ncols, u + 1, rows.data(), count, out);
                for (size_t k = 0; k < count; ++k)
                    out[k] = leafvalue(out[k], true);
            };
            if (spanningsingle(L, fromrows, root, clevel)) {
                Z.clear();
                return root;
            }
            leaves = std::move(L); // tied values: the passes on the triangle
        }
        // The leaf values straight into the joiner's triangle: entry (j - 1, i - 1) of rows j < i is
        // Z[j][i], which must equal Z[i][j] (or both be undefined) for one triangle to serve.
        auto triangle = std::make_unique<Ttriangle>(n);
        if (similarityblocks(source.index, *source.data, n, source.ncols, source.blockrows,
                             [&](const Tsimilarityblock& b) {
                                 for (int j = b.j0; j <= b.j1; ++j) {
                                     double* u = triangle->rowof(j - 1);
                                     for (int i = std::max(b.i0, j + 1); i <= b.i1; ++i) {
                                         const double above = b.value(j, i), below = b.value(i, j);
                                         if (!(above == below || (above != above && below != below)))
                                             return false;
                                         u[i - 1] = leafvalue(above, single);
                                     }
                                 }
                                 return true;
                             })) {
            Z.clear();
            nodetypeP root;
            std::vector<nodetypeP> L;
            if (!trivialtree(leaves, L, root, errflag))
                joinpaired(L, *triangle, nullptr, constraint, root, errflag, clevel, single, way);
            return root;
        }
    }
    // The full matrix, whose routine shows its own messages.
    Z.clear();
    indexsimilarity(source.index, *source.data, Z, n, source.ncols, errflag, options);
    if (errflag != 0)
        return nullptr;
    return buildtree(joiner, constraint, Z, *source.data, source.ncols, std::move(leaves), errflag, clevel, way);
}

bool clusterboot(nodetype* root, const TarrayDD& data, int nrows, int ncols, const Tclusterboot& settings,
                 const std::function<void(int percent)>& progress) {
    Tcladetable<nodetype> clades(nrows);
    auto leafrow = [](const nodetype& node) { return node.indx; };
    clades.makegroups(root, leafrow);
    TarrayDD resampled = makematrix(nrows, ncols);
    TarrayDD Z;
    TarrayD u;
    for (int j = 1; j <= settings.bootn; ++j) {
        if (j % 100 == 0 && progress)
            progress(static_cast<int>(static_cast<long long>(j - 1) * 100 / settings.bootn));
        resamplecolumns(data, resampled, nrows, ncols);
        int err = 0, clevel = 0;
        std::vector<nodetypeP> leaves = makeleaves(nrows, {}, {}, settings.groups, settings.leaflevel);
        if (settings.joiner != Tjoiner::ward)
            indexsimilarity(settings.index, resampled, Z, nrows, ncols, err);
        nodetypeP tree;
        if (err == 0)
            tree = buildtree(settings.joiner, settings.constraint, Z, resampled, ncols, std::move(leaves), err, clevel);
        if (err != 0 || !tree)
            return false;
        clades.countgroups(tree.get(), leafrow);
    }
    return true;
}

Tclusterrefusal clusterrefusal(bool twoway, int M, int N, int bootn, int index, Tconstraint constraint) {
    const struct {
        bool refused;
        const char* message;
        bool clearsboot, unchecktwoway;
    } checks[] = {
        {twoway && N <= 1, "At least 2 columns required in two-way mode", false, false},
        {bootn >= 1 && M >= 4096, "Maximum 4095 rows in bootstrap mode", true, false},
        {bootn >= 1 && isuserindex(index), "Can not bootstrap a user-defined distance matrix", true, false},
        {twoway && bootn > 0, "Bootstrapping not supported in two-way mode", true, false},
        {twoway && constraint == Tconstraint::groups, "Group-constrained clustering not supported in two-way mode",
         true, false},
        {index == MIXEDINDEX && bootn > 0, "Bootstrapping not supported for mixed data", true, false},
        {twoway && index == MIXEDINDEX, "Mixed data not supported in two-way mode", false, true},
    };
    for (const auto& c : checks)
        if (c.refused)
            return {c.message, c.clearsboot, c.unchecktwoway};
    return {};
}

std::string njrefusal(int M, int bootn, int index) {
    if (bootn >= 1 && M >= 4096)
        return "Maximum 4095 rows in bootstrap mode";
    if (bootn >= 1 && isuserindex(index))
        return "Cannot bootstrap a user-defined distance matrix";
    if (bootn > 0 && index == MIXEDINDEX)
        return "Cannot bootstrap in mixed-distance mode";
    return {};
}

int support(double numrep, int bootn) { return bootn > 0 ? static_cast<int>(numrep * 100 / bootn) : 0; }

} // namespace clustertree
