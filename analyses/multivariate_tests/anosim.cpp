/*
 * Computes the ANOSIM statistics and their permutation p values from ranked distances. The one-way
 * and pairwise tests rank a distance matrix, take the observed R from anosimstat and let countR
 * count the permutations that reach it. countR and the blocked two-way test share permuteR, which
 * sets up the permutation loop; the blocked test adds up R* over its blocks before it compares.
 * The test without replication sets up its own loop and compares rank patterns between blocks.
 * Label and matrix arrays count from 1, while packed ranks and shuffled vectors count from 0.
 */
#include "analyses/multivariate_tests/anosim.h"

#include <algorithm>
#include <cmath>

#include "numlib/distances.h"

namespace anosim {

using namespace distperm;

namespace {

// R from the sum of the same-label ranks, computed in the order withingroupsum takes.
double anosimr(double within, const Tstat& s, int n) {
    // Example: n = 4 in two groups of two gives nW = 2, nB = 4 and total = 21. If the same-label
    // ranks are 1 and 2, within = 3, the means are 18/4 = 4.5 and 1.5, the divisor is 3 and R = 1.
    // nB must not be 0; nW = 0 counts as a within mean of 0.
    const double between = (s.total - within) / s.nB;
    const double w = s.nW == 0 ? 0.0 : within / s.nW;
    return (between - w) / (n * (n - 1) / 4.0);
}

// Drops the unused element 0, so labels must hold at least n + 1 entries.
std::vector<int> zerobased(const TarrayI& labels, int n) {
    return std::vector<int>(labels.begin() + 1, labels.begin() + 1 + n);
}

// How a test shuffles its label vector before each permutation (never reset in between): the
// overall test exchanges for e = n down to 3 (n - 2 values); the pairwise and the blocked tests make
// exchanges of two random positions (two values each), w of them for a pair of w rows and M (the
// rows of the whole selection) within each block.
struct Tshuffle {
    bool pairs = false; // random exchanges, else the pass down to 3
    int exchanges = 0;  // their number
};
// Leaves pairs false, in which case permuteR does not read the count and uses fisheryates with the
// stop index 3.
Tshuffle downto3() { return {}; }
Tshuffle exchanges(int count) { return {true, count}; }

// P permutations of labels (1-based, n) over the ranked triangle: R* of each goes to out(c, R*).
template <typename Out>
void permuteR(const Tranktriangle& t, const TarrayI& labels, const Tstat& s, Tshuffle how, int P, int firstpause,
              const std::function<void(int)>& pause, int threads, Out out, std::vector<long>* counts = nullptr) {
    const int n = t.n;
    // The shuffles change this one vector in place, which is what makes each permutation continue
    // from the last; a fresh copy per permutation would give other labellings from the same random
    // numbers.
    std::vector<int> work = zerobased(labels, n);
    Tloop loop;
    loop.P = P;
    loop.firstpause = firstpause;
    loop.pause = pause;
    // Must equal the number of values the shuffle below consumes: for n = 10 the pass takes 8,
    // while 10 random exchanges take 20. The lower bound of 0 covers n < 2.
    loop.ndraws = how.pairs ? 2 * how.exchanges : std::max(n - 2, 0);
    loop.width = n;
    loop.shuffle = [&](const double* u, int* l) {
        if (how.pairs)
            randomexchanges(work.data(), n, how.exchanges, u);
        else
            fisheryates(work.data(), n, u, 3);
        // Each permutation gets its own copy, because work already changes again for the next
        // permutation while this one may still wait for its evaluation.
        std::copy(work.begin(), work.end(), l);
    };
    // Shuffling only moves labels about, so the largest label found once holds for every
    // permutation and can size the scratch space.
    const int top = maxlabel(work.data(), n);
    loop.batch = densebatch;
    // c is the number of the first permutation in the batch, so entry q belongs to permutation c +
    // q. The local array holds densebatch sums, which is why loop.batch is set to the same
    // constant. With several threads out may run concurrently and should write only to what
    // belongs to its own permutation.
    loop.evalbatch = [&](int c, int count, const int* l, Tscratch& w) {
        double within[densebatch];
        samelabelsums(t, l, n, count, top, w.ints, within);
        for (int q = 0; q < count; ++q)
            out(c + q, anosimr(within[q], s, n), w.hits + q);
    };
    loop.scratchints = batchworksize(n, top, densebatch);
    loop.nhits = 1;
    loop.counts = counts;
    loop.threads = threads;
    loop.cost = n * (n - 1) / 2.0;
    runloop(loop);
}

// The count of permutations with R* >= R.
long countR(const Tranktriangle& t, const TarrayI& labels, const Tstat& s, Tshuffle how, int P, int firstpause,
            const std::function<void(int)>& pause, int threads) {
    std::vector<long> counts;
    // Ties count as hits. anosimr follows the arithmetic of anosimstat step by step so that a
    // labelling with the observed grouping meets R; a reordered formula could differ in the last
    // bit and lose such ties.
    permuteR(
        t, labels, s, how, P, firstpause, pause, threads, [&](int, double r, char* hit) { *hit = r >= s.R; }, &counts);
    return counts[0];
}

std::vector<int> rowswhere(const Tmyarray& a, const std::function<bool(int)>& take) {
    std::vector<int> rows;
    for (int k = 1; k <= a.numrows; ++k)
        if (take(k))
            rows.push_back(k);
    return rows;
}

// The blocked test of one factor: labels of the tested factor, blocks = the other factor's numbers.
bool blockedtest(const Tmyarray& a, int index, Tindexoptions& options, const TarrayI& labels, const TarrayI& blocks,
                 int nb, int P, const char* onerow, const Tprogress& progress, int threads, Tfactor& f, Ttwoway& r) {
    // S[v] adds up the R* of permutation v over the blocks, so permutation v of one block is
    // combined with permutation v of the others. Element 0 stays unused.
    std::vector<double> S(static_cast<size_t>(P) + 1, 0.0);
    double sumR = 0;
    for (int k = 1; k <= nb; ++k) {
        const std::vector<int> rows = rowswhere(a, [&](int i) { return blocks[static_cast<size_t>(i)] == k; });
        const int l = static_cast<int>(rows.size());
        // A single row forms no pair, so the block has no distance to rank and the whole test is
        // refused.
        if (l == 1) {
            r.error = onerow;
            return false;
        }
        if (l == 0)
            continue;
        TarrayDD d;
        rowsdistance(a, index, options, rows, d, r.err);
        if (r.err != 0)
            return false;
        // The matrix holds the rows of this block only, so ranks start again in each block and
        // distances between blocks play no part.
        rankdistances(d, l);
        TarrayI bl(static_cast<size_t>(l) + 1, 0);
        for (int i = 1; i <= l; ++i)
            bl[static_cast<size_t>(i)] = labels[static_cast<size_t>(rows[static_cast<size_t>(i - 1)])];
        const Tstat s = anosimstat(d, bl, l);
        // Every row of the block has the same level of the tested factor; without a pair of
        // different levels there is no between mean and R is undefined.
        if (s.nB == 0) {
            r.error = "Insufficient group level combinations";
            return false;
        }
        sumR += s.R;
        const auto pause = [&](int v) {
            if (progress)
                progress(static_cast<int>(
                    (static_cast<double>(v) / (static_cast<double>(nb) * P) + static_cast<double>(k - 1) / nb) * 100));
        };
        // No hit is recorded and no counts are passed, because a permutation can be judged only
        // after all blocks have added their share. Each R* goes to its own element of S, so
        // batches do not write to the same place.
        permuteR(packranks(d, l), bl, s, exchanges(a.numrows), P, 1000, pause, threads,
                 [&](int c, double rstar, char*) { S[static_cast<size_t>(c)] += rstar; });
    }
    // The observed mean and the permuted means get the same division and the same cap, so that a
    // permutation equal to the observed arrangement still compares as >= f.R.
    f.R = std::min(sumR / nb, 1.0);
    long count = 0;
    for (int v = 1; v <= P; ++v)
        count += std::min(S[static_cast<size_t>(v)] / nb, 1.0) >= f.R;
    f.p = permp(count, P);
    return true;
}

// The rank pattern of the pairs of levels under a permutation pi (0-based: level i at position
// pi[i]) into col[0..Z-1], pair order (2,1), (3,1), (3,2), … of positions.
void pattern(const Ttriangle& ranks, const int* pi, int L, double* col) {
    for (int i = 1; i < L; ++i)
        for (int j = 0; j < i; ++j) {
            // Example with L = 3 and pi = {2, 0, 1}: levels (1, 0) go to positions (0, 2), swapped
            // to p = 2, q = 0, so their rank lands in entry 2·1/2 + 0 = 1. As pi is a permutation,
            // p and q differ and each of the Z entries is written exactly once.
            int p = pi[i], q = pi[j];
            if (p < q)
                std::swap(p, q);
            col[p * (p - 1) / 2 + q] = ranks.v[static_cast<size_t>(i * (i - 1) / 2 + j)];
        }
}

// Mean Spearman correlation between the C columns of V (Z entries each, column c at V + c·Z).
double meanrho(const double* V, int Z, int C) {
    double sum = 0;
    // Spearman's formula 1 - 6D/(Z(Z² - 1)), with D the sum of squared rank differences. Example:
    // the columns (1, 2, 3) and (1, 3, 2) give D = 2 and den = 24, hence 1 - 12/24 = 0.5.
    const double den = Z * (static_cast<double>(Z) * Z - 1);
    for (int c1 = 1; c1 < C; ++c1)
        for (int c2 = 0; c2 < c1; ++c2) {
            // Ranks are multiples of 1/2, so D is exact in any order of summation.
            double d0 = 0, d1 = 0, d2 = 0, d3 = 0;
            const double *x = V + static_cast<size_t>(c1) * Z, *y = V + static_cast<size_t>(c2) * Z;
            int z = 0;
            // Four separate sums keep the additions independent of each other, and the loop after
            // this one takes the last Z mod 4 entries. With Z = 6 this loop handles entries 0 to 3
            // and the next one 4 and 5.
            for (; z + 4 <= Z; z += 4) {
                d0 += (x[z] - y[z]) * (x[z] - y[z]);
                d1 += (x[z + 1] - y[z + 1]) * (x[z + 1] - y[z + 1]);
                d2 += (x[z + 2] - y[z + 2]) * (x[z + 2] - y[z + 2]);
                d3 += (x[z + 3] - y[z + 3]) * (x[z + 3] - y[z + 3]);
            }
            for (; z < Z; ++z)
                d0 += (x[z] - y[z]) * (x[z] - y[z]);
            const double D = (d0 + d1) + (d2 + d3);
            sum += 1 - 6 * D / den;
        }
    return sum / (C * (C - 1) / 2.0);
}

// One factor of the test without replication: L levels of labels, C blocks of the other factor.
bool noreptestfactor(const Tmyarray& a, int index, Tindexoptions& options, const TarrayI& labels, int L,
                     const TarrayI& blocks, int C, int P, const Tprogress& progress, int threads, Tfactor& f,
                     Ttwoway& r) {
    const int Z = L * (L - 1) / 2;
    std::vector<Ttriangle> ranks(static_cast<size_t>(C));
    for (int c = 1; c <= C; ++c) {
        // Places each row by its level, so that position i means the same level in every block and
        // the patterns can be compared entry by entry. This relies on exactly one row per
        // combination of levels: a second would replace the first, and a missing one would leave
        // 0, which is no row number.
        std::vector<int> rows(static_cast<size_t>(L), 0);
        for (int k = 1; k <= a.numrows; ++k)
            if (blocks[static_cast<size_t>(k)] == c)
                rows[static_cast<size_t>(labels[static_cast<size_t>(k)] - 1)] = k;
        TarrayDD d;
        rowsdistance(a, index, options, rows, d, r.err);
        if (r.err != 0)
            return false;
        rankdistances(d, L);
        ranks[static_cast<size_t>(c - 1)] = packlower(d, L);
    }
    // The identity gives the observed arrangement, so pattern and meanrho yield the observed value
    // here by the same path as the permuted ones, which keeps the >= comparison below consistent.
    std::vector<int> pi(static_cast<size_t>(L));
    for (int i = 0; i < L; ++i)
        pi[static_cast<size_t>(i)] = i;
    const int scratch = Z * C;
    std::vector<double> V(static_cast<size_t>(scratch));
    for (int c = 0; c < C; ++c)
        pattern(ranks[static_cast<size_t>(c)], pi.data(), L, V.data() + static_cast<size_t>(c) * Z);
    f.R = meanrho(V.data(), Z, C);
    std::vector<long> counts;
    Tloop loop;
    loop.P = P;
    loop.pause = [&](int v) {
        if (progress)
            progress(static_cast<int>(static_cast<double>(v) / P * 100));
    };
    // π carries over from block to block and from permutation to permutation: L random exchanges
    // for each block.
    loop.ndraws = C * 2 * L;
    // One permutation stores a snapshot of pi for each block. With L = 5 and C = 4 that makes 20
    // integers from 40 random values, of which block c uses the 10 starting at 10c.
    loop.width = C * L;
    loop.shuffle = [&](const double* u, int* out) {
        for (int c = 0; c < C; ++c) {
            randomexchanges(pi.data(), L, L, u + static_cast<size_t>(c) * 2 * L);
            std::copy(pi.begin(), pi.end(), out + static_cast<size_t>(c) * L);
        }
    };
    // Reads only the stored snapshots, never pi, which the shuffle may already have moved on, and
    // builds its columns in the scratch space of the call instead of the shared V.
    loop.eval = [&](int v, const int* perms, Tscratch& s) {
        for (int c = 0; c < C; ++c)
            pattern(ranks[static_cast<size_t>(c)], perms + static_cast<size_t>(c) * L, L,
                    s.reals + static_cast<size_t>(c) * Z);
        *s.hits = meanrho(s.reals, Z, C) >= f.R;
    };
    loop.scratchsize = scratch;
    loop.nhits = 1;
    loop.counts = &counts;
    loop.threads = threads;
    loop.cost = static_cast<double>(Z) * C * C / 2;
    runloop(loop);
    f.p = permp(counts[0], P);
    return true;
}

} // namespace

Tstat anosimstat(const TarrayDD& ranks, const TarrayI& labels, int n) {
    Tstat s;
    for (int i = 2; i <= n; ++i)
        for (int j = 1; j < i; ++j) {
            if (labels[static_cast<size_t>(i)] == labels[static_cast<size_t>(j)])
                ++s.nW;
            else
                ++s.nB;
            s.total += ranks[static_cast<size_t>(i)][static_cast<size_t>(j)];
        }
    // Without a pair of different labels R keeps its 0, so callers that can meet this case must
    // look at nB and not at R.
    if (s.nB == 0)
        return s;
    withingroupsum(ranks, labels, n, s.nW, s.nB, s.rB, s.total, s.rW);
    s.R = (s.rB - s.rW) / (n * (n - 1) / 4.0);
    return s;
}

std::string onewaycheck(const Tmyarray& a) {
    if (a.numrows < 2)
        return "At least 2 rows required";
    if (a.numgroups1 < 2)
        return "At least 2 groups required";
    for (int k = 1; k <= a.numrows; ++k)
        if (a.group1nums[static_cast<size_t>(k)] == MISSINGINT)
            return "Group column can not contain unknown values";
    // Group numbers serve as indices from here on, so the check for unknown values has to come
    // first. Two rows per group give each group at least one within-group pair.
    std::vector<int> size(static_cast<size_t>(a.numgroups1) + 1, 0);
    for (int k = 1; k <= a.numrows; ++k)
        ++size[static_cast<size_t>(a.group1nums[static_cast<size_t>(k)])];
    for (int g = 1; g <= a.numgroups1; ++g)
        if (size[static_cast<size_t>(g)] < 2)
            return "Each group must contain at least two rows";
    return "";
}

Toneway onewaytest(const Tmyarray& a, int index, Tindexoptions& options, int P, const Tprogress& progress,
                   int threads) {
    Toneway r;
    r.P = P;
    const int M = a.numrows;
    indexdistance(index, a.arr, r.ranks, M, a.numcolumns, r.err, options);
    if (r.err != 0)
        return r;
    // Ranks replace the distances in the lower triangle of r.ranks itself, which the caller later
    // uses for the box plot. On the error return above, count and p keep their defaults 0 and 1.
    rankdistances(r.ranks, M);
    const TarrayI labels = grouplabels(a, 1);
    r.stat = anosimstat(r.ranks, labels, M);
    const auto pause = [&](int c) {
        if (progress)
            progress(static_cast<int>((100.0 * c - 100) / P));
    };
    r.count = countR(packranks(r.ranks, M), labels, r.stat, downto3(), P, 1000, pause, threads);
    r.p = permp(r.count, P);
    return r;
}

void pairtests(const Tmyarray& a, int index, Tindexoptions& options, int P, Tpairresults& r, const Tprogress& progress,
               int threads) {
    const int G = a.numgroups1;
    initpairs(r, G);
    // Starts from a double so that the product cannot overflow an int. For G = 4 and P = 9999 it
    // is 59994.
    const double all = static_cast<double>(G) * P * (G - 1) / 2;
    long before = 0; // pair permutations done before the current pair
    pairwisetests(
        a, index, options,
        [&](int, int, const std::vector<int>& rows, TarrayDD& d, double& p, double& stat) {
            const int w = static_cast<int>(rows.size());
            rankdistances(d, w);
            TarrayI labels(static_cast<size_t>(w) + 1, 0);
            for (int i = 1; i <= w; ++i)
                labels[static_cast<size_t>(i)] = a.group1nums[static_cast<size_t>(rows[static_cast<size_t>(i - 1)])];
            const Tstat s = anosimstat(d, labels, w);
            // Permutation c of this pair has the running number before + c - 1. With P = 9999 the
            // second pair starts at before = 9999, so first = 2 and the pause falls on number
            // 10000; the first pair has first = 1.
            stat = s.R;
            // Pause before each permutation whose running number k is a multiple of 1000.
            const int first = static_cast<int>((1000 - before % 1000) % 1000) + 1;
            const auto pause = [&](int c) {
                if (progress)
                    progress(static_cast<int>(static_cast<double>(before + c - 1) / all * 100));
            };
            p = permp(countR(packranks(d, w), labels, s, exchanges(w), P, first, pause, threads), P);
            before += std::max(P, 0);
        },
        r);
}

std::vector<TarrayD> boxranks(const TarrayDD& ranks, const TarrayI& groups, int M, int G) {
    // Every box starts with one unused element, so its values begin at index 1 and an empty box
    // has size 1. Groups of 2 and 3 rows give 6 values between groups and 1 and 3 within them.
    std::vector<TarrayD> boxes(static_cast<size_t>(G) + 1, TarrayD(1, 0.0));
    for (int i = 1; i <= M; ++i)
        for (int j = 1; j < i; ++j) {
            const int gi = groups[static_cast<size_t>(i)], gj = groups[static_cast<size_t>(j)];
            const double v = ranks[static_cast<size_t>(i)][static_cast<size_t>(j)];
            if (gi != gj)
                boxes[0].push_back(v);
            else if (gi >= 1 && gi <= G)
                boxes[static_cast<size_t>(gi)].push_back(v);
        }
    return boxes;
}

Ttwoway twowaytest(const Tmyarray& a, int index, Tindexoptions& options, int P, const Tprogress& progress,
                   int threads) {
    Ttwoway r;
    const TarrayI A = grouplabels(a, 1), B = grouplabels(a, 2);
    // The results go straight into r. A refusal for factor A ends the test before B is tried; if
    // only B is refused, r.A is already filled, so callers must look at error and err before they
    // use either factor.
    if (!blockedtest(a, index, options, A, B, a.numgroups2, P, "Factor B contains level(s) with only one row", progress,
                     threads, r.A, r))
        return r;
    blockedtest(a, index, options, B, A, a.numgroups1, P, "Factor A contains level(s) with only one row", progress,
                threads, r.B, r);
    return r;
}

Ttwoway noreptest(const Tmyarray& a, int index, Tindexoptions& options, int P, const Tprogress& progress, int threads) {
    Ttwoway r;
    const TarrayI A = grouplabels(a, 1), B = grouplabels(a, 2);
    // The same routine serves both factors with levels and blocks swapped. A comes first and B
    // goes on in the random sequence, so exchanging the calls would change both p values.
    if (!noreptestfactor(a, index, options, A, a.numgroups1, B, a.numgroups2, P, progress, threads, r.A, r))
        return r;
    noreptestfactor(a, index, options, B, a.numgroups2, A, a.numgroups1, P, progress, threads, r.B, r);
    return r;
}

} // namespace anosim
