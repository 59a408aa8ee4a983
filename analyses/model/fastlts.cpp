#include "analyses/model/fastlts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "numlib/messages.h"
#include "numlib/random.h"

namespace {

constexpr int ltsslots = 10;              // lines kept per stock
constexpr double ltsunfilled = 1000000.0; // first coefficient of a slot never filled
constexpr double ltsnoobjective = 1e26;   // objective of an empty slot and of no best line yet
constexpr double ltssingularpivot = 1e-8; // elemental subsets
constexpr int ltsmaxredraws = 1000000;    // a random start gives up after so many singular subsets

// A line in standardized units: slope b and, with an intercept, intercept a.
struct Tltsline {
    double b = 0.0, a = 0.0;
};

// The ten best lines found so far, by ascending objective.
struct Tltsstock {
    std::array<Tltsline, ltsslots + 1> lines;
    std::array<double, ltsslots + 1> obj{};

    void empty() {
        for (int i = 1; i <= ltsslots; ++i) {
            lines[static_cast<size_t>(i)] = Tltsline{ltsunfilled, 0.0};
            obj[static_cast<size_t>(i)] = ltsnoobjective;
        }
    }
    bool filled(int i) const { return lines[static_cast<size_t>(i)].b != ltsunfilled; }

    // Inserts a line before the first slot whose objective is not smaller; a line of equal objective
    // only when some slot of that objective from there on holds a different line.
    void offer(const Tltsline& l, double o, bool intercept) {
        int k = 1;
        while (k <= ltsslots && obj[static_cast<size_t>(k)] < o)
            ++k;
        if (k > ltsslots)
            return;
        if (obj[static_cast<size_t>(k)] == o) {
            bool differs = false;
            for (int j = k; j <= ltsslots && obj[static_cast<size_t>(j)] == o; ++j) {
                const Tltsline& s = lines[static_cast<size_t>(j)];
                if (s.b != l.b || (intercept && s.a != l.a))
                    differs = true;
            }
            if (!differs)
                return;
        }
        for (int j = ltsslots; j > k; --j) {
            lines[static_cast<size_t>(j)] = lines[static_cast<size_t>(j - 1)];
            obj[static_cast<size_t>(j)] = obj[static_cast<size_t>(j - 1)];
        }
        lines[static_cast<size_t>(k)] = l;
        obj[static_cast<size_t>(k)] = o;
    }
};

// Hoare's selection: aw[k] becomes the k-th smallest of aw[1..ncas], aw[1..k] the k smallest, and
// index[1..ncas] the positions the values had on entry.
double ltsfindq(double* aw, int ncas, int k, int* index) {
    for (int i = 1; i <= ncas; ++i)
        index[i] = i;
    int l = 1, r = ncas;
    while (l < r) {
        const double x = aw[k];
        int i = l, j = r;
        do {
            while (aw[i] < x)
                ++i;
            while (x < aw[j])
                --j;
            if (i <= j) {
                std::swap(aw[i], aw[j]);
                std::swap(index[i], index[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (j < k)
            l = i;
        if (k < i)
            r = j;
    }
    return aw[k];
}

// Median of v[1..c] (reorders v): the middle value, or the mean of the two middle ones.
double ltsmedian(std::vector<double>& v, int c) {
    auto kth = [&](int k) {
        std::nth_element(v.begin() + 1, v.begin() + k, v.begin() + c + 1);
        return v[static_cast<size_t>(k)];
    };
    if (c % 2 == 1)
        return kth(c / 2 + 1);
    const double lo = kth(c / 2);
    const double hi = *std::min_element(v.begin() + c / 2 + 1, v.begin() + c + 1);
    return (lo + hi) / 2.0;
}

// Location and scale of one column: median and 1.4826 times the median absolute deviation (through
// the origin 0 and 1.4826 times the median absolute value), the scale falling back to 1.2533 times
// the mean absolute deviation. False when the scale stays at or below 1e-6.
bool ltsstatis(const TarrayD& v, int n, bool centred, double& loc, double& scale) {
    std::vector<double> w(static_cast<size_t>(n + 1));
    loc = 0.0;
    if (centred) {
        for (int i = 1; i <= n; ++i)
            w[static_cast<size_t>(i)] = v[static_cast<size_t>(i)];
        loc = ltsmedian(w, n);
    }
    double meanabs = 0.0;
    for (int i = 1; i <= n; ++i) {
        w[static_cast<size_t>(i)] = std::fabs(v[static_cast<size_t>(i)] - loc);
        meanabs += w[static_cast<size_t>(i)];
    }
    meanabs /= n;
    scale = 1.4826 * ltsmedian(w, n);
    if (std::fabs(scale) <= 1e-6)
        scale = 1.2533 * meanabs;
    return std::fabs(scale) > 1e-6;
}

// Sorts v[0..n-1] ascending: quicksort with a branch-free partition (median-of-three pivot) and
// insertion sort below 16 values; for the short residual vectors of the search, where the
// comparisons of a general sort mispredict half the time.
void ltsquicksort(double* v, int n) {
    while (n > 16) {
        const int mid = n / 2;
        if (v[mid] < v[0])
            std::swap(v[mid], v[0]);
        if (v[n - 1] < v[0])
            std::swap(v[n - 1], v[0]);
        if (v[n - 1] < v[mid])
            std::swap(v[n - 1], v[mid]);
        std::swap(v[mid], v[n - 1]); // the median as pivot at the end
        const double pivot = v[n - 1];
        int lower = 0;
        for (int j = 0; j < n - 1; ++j) {
            const double x = v[j];
            const bool smaller = x < pivot;
            v[j] = v[lower];
            v[lower] = x;
            lower += smaller;
        }
        std::swap(v[lower], v[n - 1]);
        // Few smaller values: the copies of the pivot gather behind it, so that many equal values
        // (residuals of points on one line) do not make the sort quadratic.
        int upper = lower + 1;
        if (lower < n / 8)
            for (int j = lower + 1; j < n; ++j) {
                const double x = v[j];
                const bool equal = !(pivot < x);
                v[j] = v[upper];
                v[upper] = x;
                upper += equal;
            }
        // The smaller side by recursion, the larger one in the loop.
        if (lower < n - upper) {
            ltsquicksort(v, lower);
            v += upper;
            n -= upper;
        } else {
            ltsquicksort(v + upper, n - upper);
            n = lower;
        }
    }
    for (int i = 1; i < n; ++i) {
        const double x = v[i];
        int j = i - 1;
        while (j >= 0 && x < v[j]) {
            v[j + 1] = v[j];
            --j;
        }
        v[j + 1] = x;
    }
}

// Sorts v[1..n] ascending by an LSD radix sort on the bit patterns (8-bit digits, passes in which
// every key has the same digit skipped); keys and buffer are work space. The sorted values are those
// of std::sort (-0 before +0).
void ltsradixsort(double* v, int n, std::vector<uint64_t>& keys, std::vector<uint64_t>& buffer) {
    keys.resize(static_cast<size_t>(n));
    buffer.resize(static_cast<size_t>(n));
    std::array<std::array<uint32_t, 256>, 8> counts{};
    for (int i = 0; i < n; ++i) {
        uint64_t k = 0;
        std::memcpy(&k, &v[i + 1], sizeof k);
        k ^= (k >> 63) != 0 ? ~uint64_t{0} : uint64_t{1} << 63;
        keys[static_cast<size_t>(i)] = k;
        for (int d = 0; d < 8; ++d)
            ++counts[static_cast<size_t>(d)][(k >> (8 * d)) & 0xFF];
    }
    uint64_t* from = keys.data();
    uint64_t* to = buffer.data();
    for (int d = 0; d < 8; ++d) {
        auto& c = counts[static_cast<size_t>(d)];
        if (c[(from[0] >> (8 * d)) & 0xFF] == static_cast<uint32_t>(n))
            continue;
        uint32_t sum = 0;
        for (uint32_t& x : c) {
            const uint32_t t = x;
            x = sum;
            sum += t;
        }
        for (int i = 0; i < n; ++i)
            to[c[(from[i] >> (8 * d)) & 0xFF]++] = from[i];
        std::swap(from, to);
    }
    for (int i = 0; i < n; ++i) {
        uint64_t k = from[i];
        k ^= (k >> 63) != 0 ? uint64_t{1} << 63 : ~uint64_t{0};
        std::memcpy(&v[i + 1], &k, sizeof k);
    }
}

// The univariate LTS location of the sorted w[1..ncas]: the mean of the window of jqu consecutive
// values with the smallest sum of squared deviations (the middle one of equal optima); len is the
// first window of the optimal list.
double ltsmcduni(const double* w, int ncas, int jqu, int& len, std::vector<double>& optima) {
    double S = 0.0, SQ = 0.0;
    for (int j = 1; j <= jqu; ++j) {
        S += w[j];
        SQ += w[j] * w[j];
    }
    double Q = S * S / jqu;
    double SS = SQ - Q;
    double minimum = SS;
    len = 1;
    optima.clear();
    optima.push_back(S);
    const int windows = ncas - jqu + 1;
    for (int j = 2; j <= windows; ++j) {
        const double Qold = Q;
        const double out = w[j - 1], in = w[j + jqu - 1];
        S = S - out + in;
        Q = S * S / jqu;
        SS = SS - out * out + in * in - Q + Qold;
        if (SS < minimum) {
            minimum = SS;
            len = j;
            optima.clear();
            optima.push_back(S);
        } else if (SS == minimum) {
            optima.push_back(S);
        }
    }
    const size_t c = optima.size();
    return optima[(c + 1) / 2 - 1] / jqu;
}

class Tltssearch {
public:
    Tltssearch(const TarrayD& x, const TarrayD& y, int n, bool intercept)
        : xs(x), ys(y), n(n), icpt(intercept), p(intercept ? 2 : 1), h((n + p + 1) / 2),
          ratio(static_cast<double>(h) / n) {
        const auto size = static_cast<size_t>(n + 1);
        res.resize(size);
        aw.resize(size);
        u.resize(size);
        idx.resize(size);
        insub.resize(size);
    }

    TarrayD xs, ys; // standardized data, 1..n
    const int n;
    const bool icpt;
    const int p, h;
    const double ratio; // h / n for the subsample coverages

    Tltsline best;
    double bestobj = ltsnoobjective;
    bool havebest = false;

    bool search() {
        const Tltsplan plan = ltsplan(n, p);
        partitioned = plan.partitioned;
        TarrayI all(static_cast<size_t>(n + 1));
        for (int i = 1; i <= n; ++i)
            all[static_cast<size_t>(i)] = i;
        Tltsstock stock;
        stock.empty();
        if (!partitioned) {
            stageone(all, n, h, plan, stock);
        } else {
            TarrayI obs, group;
            ltsdraw(n, plan.groups, plan.sizes, obs, group);
            const int h1 = static_cast<int>(ratio * plan.sizes[1]);
            std::vector<Tltsstock> stocks(static_cast<size_t>(plan.groups + 1));
            for (int g = 1; g <= plan.groups; ++g) {
                TarrayI cases(1, 0);
                for (int j = 1; j <= plan.merged; ++j)
                    if (group[static_cast<size_t>(j)] == g)
                        cases.push_back(obs[static_cast<size_t>(j)]);
                Tltsstock& s = stocks[static_cast<size_t>(g)];
                s.empty();
                stageone(cases, static_cast<int>(cases.size()) - 1, h1, plan, s);
            }
            // Stage 2: every group's lines on the merged subsample.
            const int m = plan.merged, h2 = static_cast<int>(ratio * m);
            stock.empty();
            for (int g = 1; g <= plan.groups; ++g) {
                const Tltsstock& s = stocks[static_cast<size_t>(g)];
                for (int k = 1; k <= ltsslots && s.filled(k); ++k) {
                    Tltsline line;
                    double o = 0.0;
                    if (runstart(s.lines[static_cast<size_t>(k)], obs, m, h2, 2, m - h2 > 200, false, line, o))
                        stock.offer(line, o, icpt);
                }
            }
        }
        // Last stage: the stock's lines on all n cases.
        const int lines = n > 5000 ? 1 : ltsslots;
        firststart = true;
        for (int k = 1; k <= lines && stock.filled(k); ++k) {
            Tltsline line;
            double o = 0.0;
            runstart(stock.lines[static_cast<size_t>(k)], all, n, h, 100, partitioned && n - h > 200, true, line, o);
            firststart = false;
        }
        return havebest;
    }

private:
    bool partitioned = false;
    bool firststart = false; // the first start of the last stage
    TarrayD res, aw, u;
    std::vector<int> idx;
    std::vector<char> insub; // the cases of the current subset
    std::vector<double> optima;
    std::vector<uint64_t> keys, keybuffer;

    // Stage 1 on the cases[1..V] with coverage hV: elemental starts, two C-steps each.
    void stageone(const TarrayI& cases, int V, int hV, const Tltsplan& plan, Tltsstock& stock) {
        if (!partitioned && plan.enumerate) {
            std::array<int, 3> index{};
            for (int i = 1; i < p; ++i)
                index[static_cast<size_t>(i)] = i;
            index[static_cast<size_t>(p)] = p - 1;
            for (int64_t start = 1; start <= plan.starts; ++start) {
                genpn(V, index);
                Tltsline line;
                if (elemental(cases, index, line))
                    startfromline(line, cases, V, hV, stock);
            }
            return;
        }
        for (int start = 1; start <= plan.starts; ++start) {
            std::array<int, 3> index{};
            Tltsline line;
            bool found = false;
            // In a later random start of a whole sample a singular subset is drawn again.
            const bool redraw = !partitioned && start > 2;
            for (int tries = 0; tries < (redraw ? ltsmaxredraws : 1) && !found; ++tries) {
                rangen(V, index);
                found = elemental(cases, index, line);
            }
            if (found)
                startfromline(line, cases, V, hV, stock);
        }
    }

    void startfromline(const Tltsline& line, const TarrayI& cases, int V, int hV, Tltsstock& stock) {
        Tltsline out;
        double o = 0.0;
        if (runstart(line, cases, V, hV, 2, false, false, out, o))
            stock.offer(out, o, icpt);
    }

    // p distinct case numbers from 1..V, drawn one after another.
    void rangen(int V, std::array<int, 3>& index) const {
        for (int i = 1; i <= p; ++i) {
            for (;;) {
                const int r = static_cast<int>(platformrandom() * V) + 1;
                bool seen = false;
                for (int j = 1; j < i; ++j)
                    seen = seen || index[static_cast<size_t>(j)] == r;
                if (!seen) {
                    index[static_cast<size_t>(i)] = r;
                    break;
                }
            }
        }
    }

    // The next combination of p out of V in lexicographic order.
    void genpn(int V, std::array<int, 3>& index) const {
        ++index[static_cast<size_t>(p)];
        for (int i = p; i >= 2; --i)
            if (index[static_cast<size_t>(i)] > V - p + i) {
                ++index[static_cast<size_t>(i - 1)];
                for (int j = i; j <= p; ++j)
                    index[static_cast<size_t>(j)] = index[static_cast<size_t>(j - 1)] + 1;
            }
    }

    // The line through the p chosen cases; false when they are singular.
    bool elemental(const TarrayI& cases, const std::array<int, 3>& index, Tltsline& line) const {
        const int c1 = cases[static_cast<size_t>(index[1])];
        const double x1 = xs[static_cast<size_t>(c1)], y1 = ys[static_cast<size_t>(c1)];
        if (p == 1) {
            line.b = x1 == 0.0 ? 0.0 : y1 / x1;
            return true;
        }
        const int c2 = cases[static_cast<size_t>(index[2])];
        // Gaussian elimination with partial pivoting of b x + a = y over the two cases.
        double m[3][3] = {{0, 0, 0}, {0, x1, 1.0}, {0, xs[static_cast<size_t>(c2)], 1.0}};
        double r[3] = {0, y1, ys[static_cast<size_t>(c2)]};
        for (int k = 1; k <= 2; ++k) {
            int piv = k;
            for (int i = k + 1; i <= 2; ++i)
                if (std::fabs(m[i][k]) > std::fabs(m[piv][k]))
                    piv = i;
            if (std::fabs(m[piv][k]) <= ltssingularpivot)
                return false;
            if (piv != k) {
                std::swap(m[piv], m[k]);
                std::swap(r[piv], r[k]);
            }
            for (int i = k + 1; i <= 2; ++i) {
                const double f = m[i][k] / m[k][k];
                for (int j = k; j <= 2; ++j)
                    m[i][j] -= f * m[k][j];
                r[i] -= f * r[k];
            }
        }
        const double a = r[2] / m[2][2];
        line.a = a;
        line.b = (r[1] - m[1][2] * a) / m[1][1];
        return true;
    }

    // Residuals of the line for cases[1..V] into res.
    void residuals(const Tltsline& line, const TarrayI& cases, int V) {
        for (int j = 1; j <= V; ++j) {
            const auto c = static_cast<size_t>(cases[static_cast<size_t>(j)]);
            res[static_cast<size_t>(j)] = ys[c] - (line.b * xs[c] + line.a);
        }
    }

    // Shifts the intercept and the residuals by the LTS location of the residuals.
    void adjust(Tltsline& line, int V, int hV, bool windowed) {
        std::copy(res.begin() + 1, res.begin() + V + 1, u.begin() + 1);
        ltssort(u, V, keys, keybuffer);
        int len = 0;
        double location = 0.0;
        int s = 0;
        if (windowed && V - hV > 200) {
            // The most negative of the hV residuals smallest in magnitude, and its place in u.
            for (int j = 1; j <= V; ++j)
                aw[static_cast<size_t>(j)] = std::fabs(res[static_cast<size_t>(j)]);
            ltsfindq(aw.data(), V, hV, idx.data());
            double lowest = res[static_cast<size_t>(idx[1])];
            for (int j = 2; j <= hV; ++j)
                lowest = std::min(lowest, res[static_cast<size_t>(idx[static_cast<size_t>(j)])]);
            s = static_cast<int>(std::lower_bound(u.begin() + 1, u.begin() + V + 1, lowest) - u.begin());
        }
        if (s == 0 || s <= 100 || s + hV + 99 > V) {
            location = ltsmcduni(u.data(), V, hV, len, optima);
        } else {
            int K = 200, D = 100;
            bool left = false, right = false;
            for (;;) {
                location = ltsmcduni(u.data() + (s - D - 1), K + hV, hV, len, optima);
                if (len == 1) {
                    if (right)
                        break;
                    if (!left) {
                        K = D;
                        D = 2 * D;
                        left = true;
                    } else {
                        D += 100;
                    }
                    if (s - D < 1)
                        break;
                } else if (len == K + 1) {
                    if (left)
                        break;
                    if (!right) {
                        K = D;
                        D = -D;
                        right = true;
                    } else {
                        D -= 100;
                    }
                    if (s - D + hV + K - 1 > V)
                        break;
                } else {
                    break;
                }
            }
        }
        line.a += location;
        for (int j = 1; j <= V; ++j) {
            res[static_cast<size_t>(j)] -= location;
            u[static_cast<size_t>(j)] -= location;
        }
    }

    // The hV cases with the smallest absolute residuals (findq on |res|) marked in insub[1..V];
    // returns the sum of their squared residuals, in case order. With the residuals also sorted in
    // u (sorted), the hV-th smallest magnitude is read off u, and when exactly hV cases lie at or
    // below it they are the set findq selects; ties at that magnitude go through findq.
    double choosesubset(int V, int hV, bool sorted) {
        bool done = false;
        if (sorted) {
            const double t = hthsmallestabs(V, hV);
            int within = 0;
            for (int j = 1; j <= V; ++j)
                within += std::fabs(res[static_cast<size_t>(j)]) <= t;
            if (within == hV) {
                for (int j = 1; j <= V; ++j)
                    insub[static_cast<size_t>(j)] = std::fabs(res[static_cast<size_t>(j)]) <= t;
                done = true;
            }
        }
        if (!done) {
            for (int j = 1; j <= V; ++j) {
                aw[static_cast<size_t>(j)] = std::fabs(res[static_cast<size_t>(j)]);
                insub[static_cast<size_t>(j)] = 0;
            }
            ltsfindq(aw.data(), V, hV, idx.data());
            for (int j = 1; j <= hV; ++j)
                insub[static_cast<size_t>(idx[static_cast<size_t>(j)])] = 1;
        }
        double obj = 0.0;
        for (int j = 1; j <= V; ++j)
            if (insub[static_cast<size_t>(j)])
                obj += res[static_cast<size_t>(j)] * res[static_cast<size_t>(j)];
        return obj;
    }

    // The h-th smallest magnitude of the ascending u[1..V], merging outwards from 0.
    double hthsmallestabs(int V, int h) const {
        int right = static_cast<int>(std::lower_bound(u.begin() + 1, u.begin() + V + 1, 0.0) - u.begin());
        int left = right - 1;
        double t = 0.0;
        for (int k = 1; k <= h; ++k) {
            if (right <= V && (left < 1 || u[static_cast<size_t>(right)] <= -u[static_cast<size_t>(left)]))
                t = u[static_cast<size_t>(right++)];
            else
                t = -u[static_cast<size_t>(left--)];
        }
        return t;
    }

    // Least squares over the marked cases (in case order) by the normal equations, solved by
    // Gauss-Jordan elimination with partial pivoting. False when they are singular: every x of the
    // subset equal (through the origin: 0), or a pivot of exactly 0.
    bool lsreg(const TarrayI& cases, int V, int hV, Tltsline& line) {
        double sxx = 0.0, sx = 0.0, sxy = 0.0, sy = 0.0, x0 = 0.0;
        bool first = true, spread = false;
        for (int j = 1; j <= V; ++j) {
            if (!insub[static_cast<size_t>(j)])
                continue;
            const auto c = static_cast<size_t>(cases[static_cast<size_t>(j)]);
            const double x = xs[c], y = ys[c];
            if (first)
                x0 = x;
            first = false;
            spread = spread || x != x0;
            sxx += x * x;
            sx += x;
            sxy += x * y;
            sy += y;
        }
        if (p == 1) {
            if (sxx == 0.0)
                return false;
            line.b = sxy / sxx;
            line.a = 0.0;
            return true;
        }
        if (!spread)
            return false;
        double m[3][4] = {{0, 0, 0, 0}, {0, sxx, sx, sxy}, {0, sx, static_cast<double>(hV), sy}};
        for (int k = 1; k <= 2; ++k) {
            int piv = k;
            for (int i = k + 1; i <= 2; ++i)
                if (std::fabs(m[i][k]) > std::fabs(m[piv][k]))
                    piv = i;
            if (m[piv][k] == 0.0)
                return false;
            if (piv != k)
                std::swap(m[piv], m[k]);
            const double pivot = m[k][k];
            for (int j = 1; j <= 3; ++j)
                m[k][j] /= pivot;
            for (int i = 1; i <= 2; ++i)
                if (i != k) {
                    const double f = m[i][k];
                    for (int j = 1; j <= 3; ++j)
                        m[i][j] -= f * m[k][j];
                }
        }
        line.b = m[1][3];
        line.a = m[2][3];
        return true;
    }

    // One start from a line on cases[1..V] with coverage hV and at most csteps C-steps. In the last
    // stage the best line is kept up to date; otherwise the line and objective of the last C-step
    // come back (false when the start ended without a line).
    bool runstart(Tltsline line, const TarrayI& cases, int V, int hV, int csteps, bool windowed, bool last,
                  Tltsline& out, double& outobj) {
        residuals(line, cases, V);
        if (icpt)
            adjust(line, V, hV, windowed);
        choosesubset(V, hV, icpt);
        std::array<double, 3> history{0.0, 0.0, 0.0}; // objectives of the steps l - 2 and l - 1
        bool have = false;
        for (int l = 1; l <= csteps; ++l) {
            Tltsline next;
            if (!lsreg(cases, V, hV, next))
                return false;
            residuals(next, cases, V);
            if (icpt)
                adjust(next, V, hV, windowed);
            const double obj = choosesubset(V, hV, icpt);
            out = next;
            outobj = obj;
            have = true;
            if (l > 1 && obj == history[0])
                break;
            if (last && (obj < bestobj || (l == 1 && firststart && !partitioned))) {
                best = next;
                bestobj = obj;
                havebest = true;
            }
            history[0] = history[1];
            history[1] = obj;
        }
        return have;
    }
};

} // namespace

void ltssort(TarrayD& v, int n, std::vector<uint64_t>& keys, std::vector<uint64_t>& buffer) {
    // The quicksort is the faster below about 2000 values, the radix sort above.
    if (n < 2000)
        ltsquicksort(v.data() + 1, n);
    else
        ltsradixsort(v.data(), n, keys, buffer);
}

int64_t ltsncomb(int k, int n) {
    double comb = 1.0;
    for (int i = 1; i <= k; ++i)
        comb = comb * (n - i + 1.0) / (k - i + 1.0);
    return static_cast<int64_t>(comb + 0.5);
}

Tltsplan ltsplan(int n, int p) {
    Tltsplan plan;
    if (n < 600) {
        plan.enumerate = (p == 1 && n <= 500) || (p == 2 && n <= 50);
        plan.starts = plan.enumerate ? static_cast<int>(ltsncomb(p, n)) : 500;
        plan.merged = n;
        return plan;
    }
    plan.partitioned = true;
    plan.groups = std::min(5, n / 300);
    plan.starts = 500 / plan.groups;
    const int b = n / plan.groups, r = n % plan.groups;
    for (int g = 1; g <= plan.groups; ++g) {
        plan.sizes[static_cast<size_t>(g)] = n >= 1500 ? 300 : b + (g >= 2 && r >= g - 1 ? 1 : 0);
        plan.merged += plan.sizes[static_cast<size_t>(g)];
    }
    return plan;
}

void ltsdraw(int n, int groups, const std::array<int, 6>& sizes, TarrayI& obs, TarrayI& group) {
    obs.assign(1, 0);
    group.assign(1, 0);
    int count = 0;
    for (int g = 1; g <= groups; ++g)
        for (int t = 1; t <= sizes[static_cast<size_t>(g)]; ++t) {
            // The r-th smallest observation number not drawn yet.
            int candidate = static_cast<int>(platformrandom() * (n - count)) + 1;
            size_t at = 1;
            while (at < obs.size() && obs[at] <= candidate) {
                ++candidate;
                ++at;
            }
            obs.insert(obs.begin() + static_cast<std::ptrdiff_t>(at), candidate);
            group.insert(group.begin() + static_cast<std::ptrdiff_t>(at), g);
            ++count;
        }
}

Tltsstatus ltsfit(const TarrayD& xdata, const TarrayD& ydata, int n, bool zeroInter, double& slope, double& interc) {
    if (n < 1)
        return Tltsstatus::nospread;
    const int p = zeroInter ? 1 : 2;
    double mx = 0, sx = 0, my = 0, sy = 0;
    if (!ltsstatis(xdata, n, !zeroInter, mx, sx) || !ltsstatis(ydata, n, !zeroInter, my, sy))
        return Tltsstatus::nospread;
    if (2 * p >= n)
        return Tltsstatus::toofew;
    TarrayD xs(static_cast<size_t>(n + 1), 0.0), ys(static_cast<size_t>(n + 1), 0.0);
    for (int i = 1; i <= n; ++i) {
        xs[static_cast<size_t>(i)] = (xdata[static_cast<size_t>(i)] - mx) / sx;
        ys[static_cast<size_t>(i)] = (ydata[static_cast<size_t>(i)] - my) / sy;
    }
    Tltssearch search(xs, ys, n, !zeroInter);
    if (!search.search())
        return Tltsstatus::nofit;
    slope = search.best.b * sy / sx;
    interc = zeroInter ? 0.0 : sy * search.best.a - slope * mx + my;
    return Tltsstatus::ok;
}

void fastlts(const TarrayD& xdata, const TarrayD& ydata, int n, double& slope, double& interc, bool& ltserr,
             bool zeroInter, bool quiet) {
    ltserr = false;
    const Tltsstatus status = ltsfit(xdata, ydata, n, zeroInter, slope, interc);
    if (status == Tltsstatus::ok)
        return;
    ltserr = true;
    if (status == Tltsstatus::toofew && !quiet)
        nlmessage("The number of rows must be at least 5");
}

double ltsobjective(const TarrayD& xdata, const TarrayD& ydata, int n, double slope, double interc, int h) {
    std::vector<double> sq(static_cast<size_t>(n));
    for (int i = 1; i <= n; ++i) {
        const double r = ydata[static_cast<size_t>(i)] - slope * xdata[static_cast<size_t>(i)] - interc;
        sq[static_cast<size_t>(i - 1)] = r * r;
    }
    std::sort(sq.begin(), sq.end());
    double sum = 0.0;
    for (int i = 0; i < std::min(h, n); ++i)
        sum += sq[static_cast<size_t>(i)];
    return sum;
}
