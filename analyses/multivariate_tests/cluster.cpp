#include "analyses/multivariate_tests/cluster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "analyses/multivariate_tests/clades.h"
#include "numlib/distanceindex.h"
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

// The mean of Z[a][b] over a in x and b in y, summed in that order.
double meanover(const std::vector<int>& x, const std::vector<int>& y, const TarrayDD& Z) {
    double sum = 0;
    for (int a : x) {
        const double* row = Z[static_cast<size_t>(a)].data();
        for (int b : y)
            sum += row[b];
    }
    return sum / (static_cast<double>(x.size()) * static_cast<double>(y.size()));
}

// The larger of two similarities as the single-linkage search takes it: only a value above the best
// so far (starting at -1e20) replaces it, so undefined values never win.
inline double maxof(double best, double v) { return v > best ? v : best; }

double maxover(const std::vector<int>& x, const std::vector<int>& y, const TarrayDD& Z) {
    double best = -1e20;
    for (int a : x) {
        const double* row = Z[static_cast<size_t>(a)].data();
        for (int b : y)
            best = maxof(best, row[b]);
    }
    return best;
}

// The cluster similarities of the current list: S(x, y) is stored at T[y][x], so that the search
// of a node y reads one row.
class Tsimcache {
public:
    int n = 0;
    std::vector<double> T;
    double& at(int x, int y) { return T[static_cast<size_t>(y) * static_cast<size_t>(n) + static_cast<size_t>(x)]; }
    const double* row(int y) const { return T.data() + static_cast<size_t>(y) * static_cast<size_t>(n); }
};

// One joiner of the paired-group kind; single selects the maximum instead of the mean.
void pairedjoiner(const TarrayDD& Z, std::vector<nodetypeP>& nodes, Tconstraint constraint, nodetypeP& root,
                  int& errflag, int& clevel, bool single) {
    const bool strat = constraint == Tconstraint::stratigraphic, groups = constraint == Tconstraint::groups;
    std::vector<nodetypeP> L = std::move(nodes);
    nodes.clear();
    int n = static_cast<int>(L.size());
    if (n == 0) {
        errflag = 1;
        return;
    }
    // Positions are 0-based here (position p here is p + 1 in the list).
    Tsimcache S;
    S.n = n;
    S.T.assign(static_cast<size_t>(n) * static_cast<size_t>(n), 0.0);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double z = Z[static_cast<size_t>(L[static_cast<size_t>(x)]->indx)]
                              [static_cast<size_t>(L[static_cast<size_t>(y)]->indx)];
            S.at(x, y) = single ? maxof(-1e20, z) : (0.0 + z) / 1.0;
        }
    if (n == 1) {
        // A single leaf is its own tree.
        root = std::move(L[0]);
        root->leaflist.clear();
        return;
    }
    std::vector<int> partner, groupof;
    std::vector<double> level;
    while (true) {
        partner.assign(static_cast<size_t>(n), 0);
        level.assign(static_cast<size_t>(n), 0.0);
        groupof.resize(static_cast<size_t>(n));
        for (int p = 0; p < n; ++p)
            groupof[static_cast<size_t>(p)] = L[static_cast<size_t>(p)]->group;
        // partner holds bp + 1 for the searching node and -(d + 1) for its partner.
        bool joined = false;
        for (int d = 1; d < n; ++d) {
            if (partner[static_cast<size_t>(d)] != 0)
                continue;
            const double* sd = S.row(d);
            double best = -1e20;
            int bp = -1;
            const int plo = strat ? std::max(d - 1, 0) : 0, phi = strat ? std::min(d + 1, n - 1) : n - 1;
            const int gd = groupof[static_cast<size_t>(d)];
            for (int p = plo; p <= phi; ++p) {
                if (p == d || (groups && groupof[static_cast<size_t>(p)] != gd))
                    continue;
                if (sd[p] > best) {
                    best = sd[p];
                    bp = p;
                }
            }
            if (bp < 0)
                continue; // no admissible candidate: the node stays unpaired in this pass
            const double* sb = S.row(bp);
            const double bar = best + 1e-10;
            const int qlo = strat ? std::max(bp - 1, 0) : 0, qhi = strat ? std::min(bp + 1, n - 1) : n - 1;
            const int gb = groupof[static_cast<size_t>(bp)];
            bool reciprocal = true;
            for (int p = qlo; p <= qhi && reciprocal; ++p) {
                if (p == bp || p == d || (groups && groupof[static_cast<size_t>(p)] != gb))
                    continue;
                if (sb[p] > bar)
                    reciprocal = false;
            }
            if (reciprocal && partner[static_cast<size_t>(bp)] == 0) {
                partner[static_cast<size_t>(d)] = bp + 1;
                partner[static_cast<size_t>(bp)] = -(d + 1);
                level[static_cast<size_t>(d)] = best;
                joined = true;
            }
        }
        ++clevel;
        if (!joined) {
            errflag = 1;
            return; // the list is released with L
        }
        // The next list, in position order; from[k] is the old position of a carried-over node, -1
        // for a new one.
        std::vector<nodetypeP> next;
        std::vector<int> from;
        std::vector<std::pair<int, int>> kids;
        for (int d = 0; d < n; ++d) {
            const int pd = partner[static_cast<size_t>(d)];
            if (pd == 0) {
                next.push_back(std::move(L[static_cast<size_t>(d)]));
                from.push_back(d);
                kids.emplace_back(-1, -1);
            } else if (pd > 0) {
                auto node = std::make_unique<nodetype>();
                node->left = std::move(L[static_cast<size_t>(d)]);
                node->right = std::move(L[static_cast<size_t>(pd - 1)]);
                nodetype& l = *node->left;
                nodetype& r = *node->right;
                l.parent = node.get();
                r.parent = node.get();
                node->color = l.color;
                node->group = l.group;
                node->groupn = l.groupn;
                node->nodesabove = l.nodesabove + r.nodesabove;
                node->level = level[static_cast<size_t>(d)];
                node->leaflist = std::move(l.leaflist);
                node->leaflist.insert(node->leaflist.end(), r.leaflist.begin(), r.leaflist.end());
                l.leaflist = {};
                r.leaflist = {};
                if (node->nodesabove == node->groupn)
                    node->group = 0;
                next.push_back(std::move(node));
                from.push_back(-1);
                kids.emplace_back(d, pd - 1);
            }
        }
        const int m = static_cast<int>(next.size());
        // The old positions making up a node of the next list.
        auto parts = [&](int k) {
            const int old = from[static_cast<size_t>(k)];
            if (old >= 0)
                return std::vector<int>{old};
            return std::vector<int>{kids[static_cast<size_t>(k)].first, kids[static_cast<size_t>(k)].second};
        };
        if (m == 1) {
            root = std::move(next[0]);
            root->leaflist = {};
            return;
        }
        Tsimcache S2;
        S2.n = m;
        S2.T.assign(static_cast<size_t>(m) * static_cast<size_t>(m), 0.0);
        for (int y = 0; y < m; ++y) {
            const int oy = from[static_cast<size_t>(y)];
            for (int x = 0; x < m; ++x) {
                const int ox = from[static_cast<size_t>(x)];
                if (ox >= 0 && oy >= 0) {
                    S2.at(x, y) = S.at(ox, oy);
                    continue;
                }
                if (x == y)
                    continue;
                const nodetype& nx = *next[static_cast<size_t>(x)];
                const nodetype& ny = *next[static_cast<size_t>(y)];
                if (single) {
                    // The maximum over the union of leaf lists is the largest of the old clusters'
                    // maxima (the same value, bit for bit).
                    double best = -1e20;
                    for (int a : parts(x))
                        for (int b : parts(y))
                            best = maxof(best, S.at(a, b));
                    S2.at(x, y) = best;
                } else {
                    S2.at(x, y) = meanover(nx.leaflist, ny.leaflist, Z);
                }
            }
        }
        S = std::move(S2);
        L = std::move(next);
        n = m;
    }
}

} // namespace

double pg_lcmat(const std::vector<nodetypeP>& nodes, int i, int j, const TarrayDD& Z) {
    return meanover(nodes[static_cast<size_t>(i - 1)]->leaflist, nodes[static_cast<size_t>(j - 1)]->leaflist, Z);
}

double lcmat(const std::vector<nodetypeP>& nodes, int i, int j, const TarrayDD& Z) {
    return maxover(nodes[static_cast<size_t>(i - 1)]->leaflist, nodes[static_cast<size_t>(j - 1)]->leaflist, Z);
}

void pairgroup3(const TarrayDD& Z, std::vector<nodetypeP>& nodes, Tconstraint constraint, nodetypeP& root,
                int& errflag, int& clevel) {
    pairedjoiner(Z, nodes, constraint, root, errflag, clevel, false);
}

void singlelink(const TarrayDD& Z, std::vector<nodetypeP>& nodes, Tconstraint constraint, nodetypeP& root,
                int& errflag, int& clevel) {
    pairedjoiner(Z, nodes, constraint, root, errflag, clevel, true);
}

double wgss(const TarrayDD& data, const int* members, int count, int ncols, const std::vector<char>& skip) {
    if (count <= 0)
        return 0;
    double ss = 0;
    // Column by column: the centroid over the member rows, then the squared deviations.
    for (int c = 1; c <= ncols; ++c) {
        if (skip[static_cast<size_t>(c)])
            continue;
        double sum = 0;
        for (int k = 0; k < count; ++k)
            sum += data[static_cast<size_t>(members[k])][static_cast<size_t>(c)];
        const double centre = sum / count;
        for (int k = 0; k < count; ++k) {
            const double dev = data[static_cast<size_t>(members[k])][static_cast<size_t>(c)] - centre;
            ss += dev * dev;
        }
    }
    return ss;
}

namespace {

// Ward's within-group sums: the data with missing cells imputed and stored column by column, so
// that the sums over member rows read contiguous memory.
class Twardsums {
public:
    Twardsums(const TarrayDD& data, int nrows, int ncols) : n(nrows), m(ncols) {
        cols.assign(static_cast<size_t>(ncols + 1), std::vector<double>(static_cast<size_t>(nrows + 1), 0.0));
        skip.assign(static_cast<size_t>(ncols + 1), 0);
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
            // A column without any value is left out of the sums.
            if (present == 0) {
                skip[static_cast<size_t>(c)] = 1;
                continue;
            }
            const double mean = sum / present;
            for (int i = 1; i <= nrows; ++i) {
                const double x = data[static_cast<size_t>(i)][static_cast<size_t>(c)];
                cols[static_cast<size_t>(c)][static_cast<size_t>(i)] = x == MISSING ? mean : x;
            }
        }
    }
    // wgss of the union of the member lists a and b (a's rows first).
    double of(const std::vector<int>& a, const std::vector<int>& b) const {
        const int count = static_cast<int>(a.size() + b.size());
        double ss = 0;
        for (int c = 1; c <= m; ++c) {
            if (skip[static_cast<size_t>(c)])
                continue;
            const double* x = cols[static_cast<size_t>(c)].data();
            double sum = 0;
            for (int k : a)
                sum += x[k];
            for (int k : b)
                sum += x[k];
            const double centre = sum / count;
            for (int k : a) {
                const double dev = x[k] - centre;
                ss += dev * dev;
            }
            for (int k : b) {
                const double dev = x[k] - centre;
                ss += dev * dev;
            }
        }
        return ss;
    }
    int n, m;
    std::vector<std::vector<double>> cols;
    std::vector<char> skip;
};

} // namespace

void ward(const TarrayDD& data, int ncols, std::vector<nodetypeP>& nodes, nodetypeP& root, int& errflag,
          int& clevel) {
    int nrows = 0;
    for (const auto& node : nodes)
        nrows = std::max(nrows, node->indx);
    const Twardsums sums(data, nrows, ncols);
    // The clusters (nodes without parent) in list order, with their member rows.
    std::vector<nodetypeP> L = std::move(nodes);
    nodes.clear();
    std::vector<std::vector<int>> members;
    for (const auto& node : L)
        members.push_back({node->indx});
    int r = static_cast<int>(L.size());
    if (r == 0) {
        errflag = 1;
        return;
    }
    if (r == 1) {
        root = std::move(L[0]);
        root->leaflist.clear();
        return;
    }
    static const std::vector<int> none;
    // W[o * r + p] = wgss(p, o): the row of o holds the sums with every p first.
    std::vector<double> W(static_cast<size_t>(r) * static_cast<size_t>(r));
    std::vector<double> SS(static_cast<size_t>(r));
    for (int p = 0; p < r; ++p)
        SS[static_cast<size_t>(p)] = sums.of(members[static_cast<size_t>(p)], none);
    for (int o = 0; o < r; ++o)
        for (int p = 0; p < r; ++p)
            W[static_cast<size_t>(o) * static_cast<size_t>(r) + static_cast<size_t>(p)] =
                p == o ? SS[static_cast<size_t>(p)] : sums.of(members[static_cast<size_t>(p)], members[static_cast<size_t>(o)]);
    std::vector<char> joined;
    while (true) {
        auto w = [&](int p, int o) { return W[static_cast<size_t>(o) * static_cast<size_t>(r) + static_cast<size_t>(p)]; };
        joined.assign(static_cast<size_t>(r), 0);
        int B = 0, C = 0;
        std::vector<std::pair<int, int>> pairs;
        for (int p = 0; p < r; ++p) {
            double best = 1e50;
            if (!joined[static_cast<size_t>(p)]) {
                const double ssp = SS[static_cast<size_t>(p)];
                for (int o = 0; o < r; ++o) {
                    if (o == p || joined[static_cast<size_t>(o)])
                        continue;
                    const double inc = w(p, o) - ssp - SS[static_cast<size_t>(o)];
                    if (inc < best) {
                        best = inc;
                        B = p;
                        C = o;
                    }
                }
            }
            if (!(best < 1e50))
                continue;
            bool accepted = true;
            const double bar = best - 1e-30, ssc = SS[static_cast<size_t>(C)];
            for (int o = 0; o < r && accepted; ++o)
                if (o != B && o != C && w(C, o) - ssc - SS[static_cast<size_t>(o)] < bar)
                    accepted = false;
            if (!accepted)
                continue;
            pairs.emplace_back(B, C);
            joined[static_cast<size_t>(B)] = 1;
            joined[static_cast<size_t>(C)] = 1;
            ++clevel;
        }
        if (pairs.empty()) {
            errflag = 1;
            return;
        }
        // The next clusters: the unjoined ones in order, then the new nodes in the order made.
        std::vector<nodetypeP> next;
        std::vector<std::vector<int>> nextmembers;
        std::vector<int> from;
        for (int p = 0; p < r; ++p)
            if (!joined[static_cast<size_t>(p)]) {
                next.push_back(std::move(L[static_cast<size_t>(p)]));
                nextmembers.push_back(std::move(members[static_cast<size_t>(p)]));
                from.push_back(p);
            }
        for (const auto& [b, c] : pairs) {
            auto node = std::make_unique<nodetype>();
            node->left = std::move(L[static_cast<size_t>(b)]);
            node->right = std::move(L[static_cast<size_t>(c)]);
            node->left->parent = node.get();
            node->right->parent = node.get();
            node->nodesabove = node->left->nodesabove + node->right->nodesabove;
            node->level = -std::sqrt(w(b, c));
            std::vector<int> mem = std::move(members[static_cast<size_t>(b)]);
            mem.insert(mem.end(), members[static_cast<size_t>(c)].begin(), members[static_cast<size_t>(c)].end());
            next.push_back(std::move(node));
            nextmembers.push_back(std::move(mem));
            from.push_back(-1);
        }
        const int r2 = static_cast<int>(next.size());
        if (r2 < 2) {
            root = std::move(next.back());
            return;
        }
        std::vector<double> W2(static_cast<size_t>(r2) * static_cast<size_t>(r2));
        std::vector<double> SS2(static_cast<size_t>(r2));
        for (int p = 0; p < r2; ++p) {
            const int op = from[static_cast<size_t>(p)];
            SS2[static_cast<size_t>(p)] = op >= 0 ? SS[static_cast<size_t>(op)] : sums.of(nextmembers[static_cast<size_t>(p)], none);
        }
        for (int o = 0; o < r2; ++o) {
            const int oo = from[static_cast<size_t>(o)];
            for (int p = 0; p < r2; ++p) {
                const int op = from[static_cast<size_t>(p)];
                double& v = W2[static_cast<size_t>(o) * static_cast<size_t>(r2) + static_cast<size_t>(p)];
                if (p == o)
                    v = SS2[static_cast<size_t>(p)];
                else if (op >= 0 && oo >= 0)
                    v = w(op, oo);
                else
                    v = sums.of(nextmembers[static_cast<size_t>(p)], nextmembers[static_cast<size_t>(o)]);
            }
        }
        W = std::move(W2);
        SS = std::move(SS2);
        L = std::move(next);
        members = std::move(nextmembers);
        r = r2;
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

// Collects the leaves below node and sets the cophenetic level of every pair split at it.
void cophlevels(const nodetype* node, std::vector<double>& c, int n, std::vector<int>& leaves) {
    if (!node->left || !node->right) {
        leaves.push_back(node->indx);
        return;
    }
    std::vector<int> right;
    cophlevels(node->left.get(), c, n, leaves);
    cophlevels(node->right.get(), c, n, right);
    for (int a : leaves)
        for (int b : right) {
            const int i = std::max(a, b), j = std::min(a, b);
            c[static_cast<size_t>(i) * static_cast<size_t>(n + 1) + static_cast<size_t>(j)] = node->level;
        }
    leaves.insert(leaves.end(), right.begin(), right.end());
}

} // namespace

bool cophenetic(const TarrayDD& Z, int n, const nodetype* root, double& r) {
    std::vector<double> c(static_cast<size_t>(n + 1) * static_cast<size_t>(n + 1), 0.0);
    std::vector<int> leaves;
    cophlevels(root, c, n, leaves);
    auto C = [&](int i, int j) { return c[static_cast<size_t>(i) * static_cast<size_t>(n + 1) + static_cast<size_t>(j)]; };
    double sx = 0, sy = 0;
    long long pairs = 0;
    for (int i = 2; i <= n; ++i)
        for (int j = 1; j < i; ++j) {
            sx += Z[static_cast<size_t>(i)][static_cast<size_t>(j)];
            sy += C(i, j);
            ++pairs;
        }
    if (pairs == 0)
        return false;
    const double mx = sx / static_cast<double>(pairs), my = sy / static_cast<double>(pairs);
    double sxy = 0, sxx = 0, syy = 0;
    for (int i = 2; i <= n; ++i)
        for (int j = 1; j < i; ++j) {
            const double dx = Z[static_cast<size_t>(i)][static_cast<size_t>(j)] - mx, dy = C(i, j) - my;
            sxy += dx * dy;
            sxx += dx * dx;
            syy += dy * dy;
        }
    if (sxx * syy == 0)
        return false;
    r = sxy / std::sqrt(sxx * syy);
    return true;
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

nodetypeP buildtree(Tjoiner joiner, Tconstraint constraint, const TarrayDD& Z, const TarrayDD& data, int ncols,
                    std::vector<nodetypeP> leaves, int& errflag, int& clevel) {
    nodetypeP root;
    switch (joiner) {
    case Tjoiner::pairedgroup:
        pairgroup3(Z, leaves, constraint, root, errflag, clevel);
        break;
    case Tjoiner::singlelinkage:
        singlelink(Z, leaves, constraint, root, errflag, clevel);
        break;
    case Tjoiner::ward:
        ward(data, ncols, leaves, root, errflag, clevel);
        break;
    }
    return root;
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
        for (int c = 1; c <= ncols; ++c) {
            const int k = static_cast<int>(ncols * ran1() + 1);
            for (int i = 1; i <= nrows; ++i)
                resampled[static_cast<size_t>(i)][static_cast<size_t>(c)] =
                    data[static_cast<size_t>(i)][static_cast<size_t>(k)];
        }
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
