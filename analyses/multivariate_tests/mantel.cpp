/*
 * Splits a selection into two or three equal row blocks, standardises the distance matrices made
 * from them, and tests the correlation of the first two by permuting objects. mantelblocks comes
 * first; the caller then builds one symmetric matrix per block and runs standardize on each before
 * manteltest, because the correlations here are plain sums of products over the cell count less
 * one. manteltest repacks the matrices with makelayout and compares each permuted statistic with
 * the one for the identity order. Both come from permutedsums, so an order that returns to the
 * identity ties exactly with the observed value.
 */
#include "analyses/multivariate_tests/mantel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "numlib/random.h"

namespace mantel {

namespace {

// The last column (from the right) in which one of the rows holds a value; 0 when none does.
int findN(const Tmyarray& a, const std::vector<int>& rows) {
    // The widest row decides: when the rows of a block end at columns 3 and 5 the result is 5, and
    // the shorter row keeps its missing cells in columns 4 and 5.
    for (int j = a.numcolumns; j >= 1; --j)
        for (int r : rows)
            if (!ismissing(a.arr[static_cast<size_t>(r)][static_cast<size_t>(j)]))
                return j;
    return 0;
}

// The objects' matrices in the layout the permutation loop reads: matrix 1 whole and row-major,
// the others as their cells below the diagonal in the order (2,1), (3,1), (3,2), (4,1), …
struct Tlayout {
    int n = 0;
    // Kept whole because a permuted pair can fall on either side of the diagonal: for i > j, p_i
    // may still be smaller than p_j. The matrix must therefore be symmetric.
    std::vector<double> a;    // n x n, 0-based
    std::vector<double> b, c; // lower triangles
};

// The inputs are 1-based and the layout 0-based. Without c3 the vector l.c stays empty, which
// permutedsums takes as the sign for a plain correlation.
Tlayout makelayout(const TarrayDD& c1, const TarrayDD& c2, const TarrayDD* c3, int n) {
    Tlayout l;
    l.n = n;
    l.a.resize(static_cast<size_t>(n) * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            l.a[static_cast<size_t>(i) * n + j] = c1[static_cast<size_t>(i + 1)][static_cast<size_t>(j + 1)];
    auto lower = [n](const TarrayDD& m) {
        std::vector<double> v;
        v.reserve(static_cast<size_t>(n) * (n - 1) / 2);
        for (int i = 2; i <= n; ++i)
            for (int j = 1; j < i; ++j)
                v.push_back(m[static_cast<size_t>(i)][static_cast<size_t>(j)]);
        return v;
    };
    l.b = lower(c2);
    if (c3)
        l.c = lower(*c3);
    return l;
}

// Σ A[p_i][p_j]·B[i][j] (and ·C[i][j]) over i > j, for the permutation p (0-based objects). The
// cells are taken row by row; cell k of a row goes to accumulator k mod 4, and the four are added
// at the end. matrixcorr sums in the same order, so the identity gives its bits.
template <bool partial> void permutedsums(const Tlayout& l, const int* p, double& s12, double& s13) {
    const int n = l.n;
    const double* b = l.b.data();
    const double* c = partial ? l.c.data() : nullptr;
    double sb[4] = {0, 0, 0, 0}, sc[4] = {0, 0, 0, 0};
    for (int i = 1; i < n; ++i) {
        // One row of matrix 1 serves the whole inner loop. Its diagonal cell is not read, since
        // p[i] and p[j] differ whenever j < i.
        const double* arow = l.a.data() + static_cast<size_t>(p[i]) * n;
        int j = 0;
        for (; j + 4 <= i; j += 4) {
            const double v0 = arow[p[j]], v1 = arow[p[j + 1]], v2 = arow[p[j + 2]], v3 = arow[p[j + 3]];
            sb[0] += v0 * b[0];
            sb[1] += v1 * b[1];
            sb[2] += v2 * b[2];
            sb[3] += v3 * b[3];
            b += 4;
            if constexpr (partial) {
                sc[0] += v0 * c[0];
                sc[1] += v1 * c[1];
                sc[2] += v2 * c[2];
                sc[3] += v3 * c[3];
                c += 4;
            }
        }
        // At most three cells are left and j is a multiple of 4, so k equals j mod 4. For i = 6,
        // cells 0 to 3 go through the block above and cells 4 and 5 to accumulators 0 and 1.
        for (int k = 0; j < i; ++j, ++k) {
            const double v = arow[p[j]];
            sb[k] += v * *b++;
            if constexpr (partial)
                sc[k] += v * *c++;
        }
    }
    s12 = (sb[0] + sb[1]) + (sb[2] + sb[3]);
    s13 = (sc[0] + sc[1]) + (sc[2] + sc[3]);
}

void permutedsums(const Tlayout& l, const int* p, double& s12, double& s13) {
    if (l.c.empty())
        permutedsums<false>(l, p, s12, s13);
    else
        permutedsums<true>(l, p, s12, s13);
}

std::vector<int> identity(int n) {
    std::vector<int> perm(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        perm[static_cast<size_t>(i)] = i;
    return perm;
}

} // namespace

// The blocks are built in a local copy and moved out at the end, so a refusal leaves the caller's
// blocks as they were.
std::string mantelblocks(const Tmyarray& a, Tblocks& blocks) {
    const int m = a.numrows;
    if (m < 6)
        return "At least 6 rows required";
    if (a.numgroups != 1)
        return "One group column required";
    for (int k = 1; k <= m; ++k)
        if (a.group1nums[static_cast<size_t>(k)] == MISSINGINT)
            return "Group column can not contain unknown values";
    if (a.numgroups1 != 2 && a.numgroups1 != 3)
        return "Two or three groups required";
    const int G = a.numgroups1;
    std::vector<int> rows[3];
    for (int k = 1; k <= m; ++k) {
        const int g = a.group1nums[static_cast<size_t>(k)];
        if (g >= 1 && g <= G)
            rows[g - 1].push_back(k);
    }
    // Objects are matched by their order within the group: row i of every block is the same
    // object, which is why the sizes must agree.
    for (int g = 1; g < G; ++g)
        if (rows[g].size() != rows[0].size())
            return "The groups must have equal numbers of rows";
    Tblocks b;
    b.nblocks = G;
    b.M = static_cast<int>(rows[0].size());
    for (int g = 0; g < G; ++g) {
        const int N = findN(a, rows[g]);
        if (N == 0)
            return "Group " + a.group1names[static_cast<size_t>(g)] + " has no values";
        b.N[g] = N;
        b.data[g] = makematrix(b.M, N);
        for (int i = 1; i <= b.M; ++i)
            for (int j = 1; j <= N; ++j)
                b.data[g][static_cast<size_t>(i)][static_cast<size_t>(j)] =
                    a.arr[static_cast<size_t>(rows[g][static_cast<size_t>(i - 1)])][static_cast<size_t>(j)];
    }
    blocks = std::move(b);
    return "";
}

// Reads only the cells below the diagonal, so earlier values above it are overwritten. With n = 4
// there are 6 cells and ss is divided by 5, the divisor matrixcorr uses too; a standardised matrix
// thus correlates with itself at 1, apart from rounding.
void standardize(TarrayDD& c, int n) {
    const double cells = n * (n - 1) / 2.0;
    double s = 0.0;
    for (int i = 2; i <= n; ++i)
        for (int j = 1; j < i; ++j)
            s += c[static_cast<size_t>(i)][static_cast<size_t>(j)];
    const double mean = s / cells;
    double ss = 0.0;
    for (int i = 2; i <= n; ++i)
        for (int j = 1; j < i; ++j) {
            const double d = c[static_cast<size_t>(i)][static_cast<size_t>(j)] - mean;
            ss += d * d;
        }
    const double sd = std::sqrt(ss / (cells - 1));
    for (int i = 2; i <= n; ++i)
        for (int j = 1; j < i; ++j) {
            double& v = c[static_cast<size_t>(i)][static_cast<size_t>(j)];
            v = (v - mean) / sd;
            c[static_cast<size_t>(j)][static_cast<size_t>(i)] = v;
        }
}

double matrixcorr(const TarrayDD& A, const TarrayDD& B, int n) {
    if (n < 2)
        return 0.0;
    double s = 0.0, unused = 0.0;
    permutedsums(makelayout(A, B, nullptr, n), identity(n).data(), s, unused);
    return s / (n * (n - 1) / 2.0 - 1);
}

// The perfect cases return early because the denominator would be zero or nearly so. With r12 =
// 0.5, r13 = 0.4 and r23 = 0.3 the result is (0.5 - 0.12) / sqrt(0.84 · 0.91), about 0.435.
double partialcorr(double r12, double r13, double r23) {
    // A perfect correlation of standardised matrices comes out within rounding of 1 or -1.
    auto perfect = [](double r) { return std::abs(r) >= 1 - 1e-10; };
    if (perfect(r13) || perfect(r23))
        return 0.0;
    const double den = (1 - r13 * r13) * (1 - r23 * r23);
    return (r12 - r13 * r23) / std::sqrt(den);
}

Tresult manteltest(const TarrayDD& c1, const TarrayDD& c2, const TarrayDD* c3, int n, int nperm, int threads,
                   const std::function<void(int)>& progress) {
    const Tlayout l = makelayout(c1, c2, c3, n);
    const double div = n * (n - 1) / 2.0 - 1;
    std::vector<int> perm = identity(n);
    // Computed once, since permuting the objects of matrix 1 leaves the correlation of matrices 2
    // and 3 unchanged.
    const double r23 = c3 ? matrixcorr(c2, *c3, n) : 0.0;
    auto statistic = [&](const int* p) {
        double s12 = 0, s13 = 0;
        permutedsums(l, p, s12, s13);
        return c3 ? partialcorr(s12 / div, s13 / div, r23) : s12 / div;
    };
    Tresult res;
    res.R = statistic(perm.data());
    if (nperm <= 0) {
        res.p = 1.0;
        return res;
    }
    if (threads <= 0)
        threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
    // Permutations are drawn serially in batches and evaluated concurrently; only the count of
    // statistics at least R is kept, so the result is the same for any number of threads.
    const int batch = std::max(1, std::min(nperm, std::max(256, 32 * threads)));
    std::vector<int> perms(static_cast<size_t>(batch) * n);
    TarrayD u;
    long count = 0;
    for (int done = 0; done < nperm;) {
        const int now = std::min(batch, nperm - done);
        // The draws are read from index 1 on, n - 1 for each permutation, so the vector needs one
        // extra element at the front.
        u.assign(static_cast<size_t>(now) * (n - 1) + 1, 0.0);
        ran1fill(u, now * (n - 1));
        size_t k = 1;
        for (int b = 0; b < now; ++b) {
            for (int i = n; i >= 2; --i) {
                // The minimum keeps r within 0..i - 1 even if the product reaches i.
                const int r = std::min(static_cast<int>(i * u[k++]), i - 1);
                std::swap(perm[static_cast<size_t>(i - 1)], perm[static_cast<size_t>(r)]);
            }
            std::copy(perm.begin(), perm.end(), perms.begin() + static_cast<ptrdiff_t>(b) * n);
        }
        // The shared counter hands each permutation of the batch to exactly one thread. Each
        // thread counts on its own and adds to hits once, when it finds no more work.
        std::atomic<int> next{0};
        std::atomic<long> hits{0};
        auto body = [&] {
            long h = 0;
            for (int b = next++; b < now; b = next++)
                h += statistic(perms.data() + static_cast<size_t>(b) * n) >= res.R;
            hits += h;
        };
        std::vector<std::thread> pool;
        // The calling thread runs body as well, so only threads - 1 are started, and no more than
        // there are permutations. All must be joined before hits is read and perms is refilled.
        for (int t = 1; t < std::min(threads, now); ++t)
            pool.emplace_back(body);
        body();
        for (std::thread& t : pool)
            t.join();
        count += hits;
        done += now;
        if (progress)
            progress(done);
    }
    // The observed order counts as one of the permutations, so p can't be 0: 49 hits in 9999
    // permutations give 50 / 10000 = 0.005.
    res.p = (count + 1.0) / (nperm + 1.0);
    return res;
}

} // namespace mantel
