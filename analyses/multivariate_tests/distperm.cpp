#include "analyses/multivariate_tests/distperm.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <type_traits>

#include <immintrin.h>

#include "numlib/random.h"

namespace distperm {

namespace {

constexpr int blocksize = 1000;
// The rows of a triangle that the batched sums visit together fill about this many bytes, so that
// a tile stays in a core's own cache while every labelling of the batch passes over it.
constexpr size_t tilebytes = 128 * 1024;
// Below this much work per block the evaluation stays on the caller's thread.
constexpr double threadedwork = 2e6;
// A dense pass over a row costs about a seventh of what the gathered form spends on each entry it
// picks out (measured with 2 to 8 groups of 500 to 12000 rows); the dense form also needs at least
// this many entries of a row in its 32-bit lanes before they go into 64 bits.
constexpr int densecostratio = 7;
constexpr int densechunkmin = 128;

} // namespace

Ttriangle packlower(const TarrayDD& d, int n) {
    Ttriangle t;
    t.n = n;
    t.v.reserve(static_cast<size_t>(n) * (n - 1) / 2);
    for (int i = 2; i <= n; ++i)
        for (int j = 1; j < i; ++j)
            t.v.push_back(d[static_cast<size_t>(i)][static_cast<size_t>(j)]);
    return t;
}

Tranktriangle packranks(const TarrayDD& d, int n) {
    Tranktriangle t;
    t.n = n;
    const size_t pairs = static_cast<size_t>(n) * (n - 1) / 2;
    if (static_cast<uint64_t>(n) * (n - 1) < (uint64_t{1} << 32)) {
        t.twice.reserve(pairs);
        for (int i = 2; i <= n; ++i)
            for (int j = 1; j < i; ++j)
                t.twice.push_back(static_cast<uint32_t>(2.0 * d[static_cast<size_t>(i)][static_cast<size_t>(j)]));
        if (!t.twice.empty())
            t.largest = *std::max_element(t.twice.begin(), t.twice.end());
    } else {
        t.ranks = packlower(d, n).v;
    }
    return t;
}

int runthreads(int threads) {
    if (threads > 0)
        return threads;
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
}

void runloop(const Tloop& loop) {
    if (loop.counts)
        loop.counts->assign(static_cast<size_t>(loop.nhits), 0);
    if (loop.P <= 0)
        return;
    const int width = std::max(loop.width, 1);
    std::vector<int> labels(static_cast<size_t>(blocksize) * width);
    TarrayD u(static_cast<size_t>(blocksize) * loop.ndraws + 1);
    const int maxthreads = runthreads(loop.threads);
    std::vector<std::vector<double>> reals(static_cast<size_t>(maxthreads),
                                           std::vector<double>(static_cast<size_t>(loop.scratchsize) + 1));
    std::vector<std::vector<int>> ints(static_cast<size_t>(maxthreads),
                                       std::vector<int>(static_cast<size_t>(loop.scratchints) + 1));
    std::vector<char> hits(static_cast<size_t>(blocksize) * loop.nhits + 1, 0);
    for (int c = 1; c <= loop.P;) {
        if (c >= loop.firstpause && (c - loop.firstpause) % blocksize == 0 && loop.pause)
            loop.pause(c);
        // The block runs up to the next pause.
        int last = std::min(loop.P, c + blocksize - 1);
        if (c < loop.firstpause)
            last = std::min(last, loop.firstpause - 1);
        else
            last = std::min(last, c + (blocksize - 1 - (c - loop.firstpause) % blocksize));
        const int now = last - c + 1;
        if (loop.ndraws > 0)
            ran1fill(u, now * loop.ndraws);
        for (int b = 0; b < now; ++b)
            loop.shuffle(u.data() + 1 + static_cast<size_t>(b) * loop.ndraws,
                         labels.data() + static_cast<size_t>(b) * width);
        const int batch = loop.evalbatch ? std::max(loop.batch, 1) : 1;
        int threads = std::min(maxthreads, (now + batch - 1) / batch);
        if (loop.threads <= 0 && loop.cost * now < threadedwork)
            threads = 1;
        std::atomic<int> next{0};
        auto body = [&](int t) {
            Tscratch s{reals[static_cast<size_t>(t)].data(), ints[static_cast<size_t>(t)].data(), nullptr};
            for (int b = next.fetch_add(batch); b < now; b = next.fetch_add(batch)) {
                s.hits = hits.data() + static_cast<size_t>(b) * loop.nhits;
                if (loop.evalbatch)
                    loop.evalbatch(c + b, std::min(batch, now - b), labels.data() + static_cast<size_t>(b) * width, s);
                else
                    loop.eval(c + b, labels.data() + static_cast<size_t>(b) * width, s);
            }
        };
        std::vector<std::thread> pool;
        for (int t = 1; t < threads; ++t)
            pool.emplace_back(body, t);
        body(0);
        for (std::thread& t : pool)
            t.join();
        if (loop.counts)
            for (int b = 0; b < now; ++b)
                for (int k = 0; k < loop.nhits; ++k)
                    (*loop.counts)[static_cast<size_t>(k)] += hits[static_cast<size_t>(b) * loop.nhits + k];
        c = last + 1;
    }
}

void fisheryates(int* labels, int n, const double* u, int last) {
    for (int e = n; e >= last; --e) {
        const int k = std::min(static_cast<int>(e * *u++), e - 1);
        std::swap(labels[k], labels[e - 1]);
    }
}

void randomexchanges(int* labels, int n, int count, const double* u) {
    for (int x = 0; x < count; ++x) {
        const int a = std::min(static_cast<int>(n * u[0]), n - 1);
        const int b = std::min(static_cast<int>(n * u[1]), n - 1);
        u += 2;
        std::swap(labels[a], labels[b]);
    }
}

namespace {

// Σ tri(a, b) over the rows b = members[0..x-1] before a = members[x] in its label, in two running
// sums (the entries alternately), added at the end.
template <typename T, typename Acc> Acc earliersum(const T* tri, const int* members, int x) {
    const int a = members[x];
    const T* row = tri + static_cast<size_t>(a) * (a - 1) / 2;
    Acc s0 = 0, s1 = 0;
    int y = 0;
    for (; y + 2 <= x; y += 2) {
        s0 += row[members[y]];
        s1 += row[members[y + 1]];
    }
    if (y < x)
        s0 += row[members[y]];
    return s0 + s1;
}

// The rows of each label: rows[first[g]..first[g + 1] - 1] are those of label g, ascending.
void labelrows(const int* labels, int n, int maxlabel, int* first, int* rows) {
    std::fill(first, first + maxlabel + 2, 0);
    for (int i = 0; i < n; ++i)
        ++first[labels[i] + 1];
    for (int g = 1; g <= maxlabel + 1; ++g)
        first[g] += first[g - 1];
    // first[g + 1] is the end of label g's rows; fill each from its end, last row first, so that
    // the rows come out ascending and first[g + 1] ends at the start of label g.
    for (int i = n - 1; i >= 0; --i)
        rows[--first[labels[i] + 1]] = i;
    for (int g = 0; g <= maxlabel; ++g)
        first[g] = first[g + 1];
    first[maxlabel + 1] = n;
}

// Σ tri(a, b) over the rows b before a in a's label, for each row a, through visit(a, sum).
template <typename Visit>
void samelabelrows(const double* tri, const int* labels, int n, int maxlabel, int* ints, Visit visit) {
    int* first = ints;
    int* rows = ints + maxlabel + 2;
    labelrows(labels, n, maxlabel, first, rows);
    for (int g = 0; g <= maxlabel; ++g) {
        const int* members = rows + first[g];
        const int count = first[g + 1] - first[g];
        for (int x = 1; x < count; ++x) {
            const int a = members[x];
            visit(a, earliersum<double, double>(tri, members, x));
        }
    }
}

// The end of the tile of rows that starts at row a0 (0-based; row a holds a entries).
int tileend(int a0, int n, size_t entrybytes) {
    const size_t limit = tilebytes / entrybytes;
    size_t entries = 0;
    int a1 = a0;
    while (a1 < n && (a1 == a0 || entries + static_cast<size_t>(a1) <= limit)) {
        entries += static_cast<size_t>(a1);
        ++a1;
    }
    return a1;
}

int batchints(int n, int maxlabel) { return n + 2 * maxlabel + 3; }

// The rows of each labelling grouped by label, with one cursor per label that the tiles advance.
struct Tbatchrows {
    int* first;
    int* rows;
    int* cursor;
};
Tbatchrows batchrows(const int* labels, int n, int maxlabel, int* ints) {
    Tbatchrows b{ints, ints + maxlabel + 2, ints + maxlabel + 2 + n};
    labelrows(labels, n, maxlabel, b.first, b.rows);
    std::fill(b.cursor, b.cursor + maxlabel + 1, 0);
    return b;
}

// For each label, the rows a of the tile a < a1 in that label with the sum of tri(a, b) over the
// rows b before a in the label (earliersum, as samelabelrows takes it), through visit.
template <typename T, typename Acc, typename Visit>
void tilerows(const T* tri, Tbatchrows& b, int maxlabel, int a1, Visit visit) {
    for (int g = 0; g <= maxlabel; ++g) {
        const int* members = b.rows + b.first[g];
        const int count = b.first[g + 1] - b.first[g];
        int x = b.cursor[g];
        for (; x < count && members[x] < a1; ++x) {
            if (x == 0)
                continue;
            const int a = members[x];
            visit(a, earliersum<T, Acc>(tri, members, x));
        }
        b.cursor[g] = x;
    }
}

// The triangle (entries of type T) in tiles of rows for count labellings (labelling q at labels +
// q·stride): the rows of each grouped by label, then for each tile of rows a0..a1 - 1 and each
// labelling in turn, tile(q, its rows, a0, a1).
template <typename T, typename Tile>
void batchtiles(int n, const int* labels, int stride, int count, int maxlabel, int* ints, Tile tile) {
    const int per = batchints(n, maxlabel);
    Tbatchrows each[permutationbatch];
    for (int q = 0; q < count; ++q)
        each[q] = batchrows(labels + static_cast<size_t>(q) * stride, n, maxlabel, ints + static_cast<size_t>(q) * per);
    for (int a0 = 1; a0 < n;) {
        const int a1 = tileend(a0, n, sizeof(T));
        for (int q = 0; q < count; ++q)
            tile(q, each[q], a0, a1);
        a0 = a1;
    }
}

template <typename T, typename Acc>
void samelabelsumsof(const T* tri, int n, const int* labels, int stride, int count, int maxlabel, int* ints,
                     Acc* sums) {
    std::fill(sums, sums + count, Acc{0});
    batchtiles<T>(n, labels, stride, count, maxlabel, ints, [&](int q, Tbatchrows& rows, int, int a1) {
        Acc& sum = sums[q];
        tilerows<T, Acc>(tri, rows, maxlabel, a1, [&sum](int, Acc v) { sum += v; });
    });
}

// For B labellings k at once (labelling k's labels at l[k]), Σ over the rows a0 <= a < a1 and the
// columns b0 <= b < min(a, b1) whose label l[k][b] equals l[k][a] of the triangle's entry (a, b),
// added to sums[0..B-1]. Each entry is read once for all of them, and the masked adds vectorise.
// Each labelling's partial sums are denselanes 32-bit lanes (entry b in lane (b - b0) mod
// denselanes), each of at most chunk entries (chunk·largest < 2^32), that go into 64-bit lanes
// before they could overflow; the last entries of each row go into 64 bits directly.
constexpr int denselanes = 8;
template <int B>
__attribute__((target_clones("avx2", "default"))) void densetile(const uint32_t* twice, int a0, int a1, int b0, int b1,
                                                                 const int* const* l, int chunk, uint64_t* sums) {
    constexpr int W = denselanes;
    typedef uint32_t Tlanes __attribute__((vector_size(W * sizeof(uint32_t))));
    typedef uint32_t Thalf __attribute__((vector_size(W / 2 * sizeof(uint32_t))));
    typedef uint64_t Twide __attribute__((vector_size(W / 2 * sizeof(uint64_t))));
    typedef int32_t Tlabels __attribute__((vector_size(W * sizeof(int32_t))));
    Tlanes part[B] = {};
    Twide low[B] = {}, high[B] = {};
    int filled = 0; // entries in each 32-bit lane so far
    const auto flush = [&] {
        for (int k = 0; k < B; ++k) {
            const Thalf lo = __builtin_shufflevector(part[k], part[k], 0, 1, 2, 3);
            const Thalf hi = __builtin_shufflevector(part[k], part[k], 4, 5, 6, 7);
            low[k] += __builtin_convertvector(lo, Twide);
            high[k] += __builtin_convertvector(hi, Twide);
            part[k] = Tlanes{};
        }
        filled = 0;
    };
    for (int a = a0; a < a1; ++a) {
        const uint32_t* row = twice + static_cast<size_t>(a) * (a - 1) / 2;
        const int end = std::min(a, b1);
        const int whole = b0 + (end - b0) / W * W;
        Tlabels mine[B];
        for (int k = 0; k < B; ++k)
            mine[k] = Tlabels{} + l[k][a];
        for (int x = b0; x < whole;) {
            if (filled == chunk)
                flush();
            const int x1 = std::min(whole, x + (chunk - filled) * W);
            filled += (x1 - x) / W;
            for (; x < x1; x += W) {
                Tlanes r;
                std::memcpy(&r, row + x, sizeof r);
                for (int k = 0; k < B; ++k) {
                    Tlabels lk;
                    std::memcpy(&lk, l[k] + x, sizeof lk);
                    part[k] += r & reinterpret_cast<Tlanes>(lk == mine[k]);
                }
            }
        }
        for (int x = whole; x < end; ++x)
            for (int k = 0; k < B; ++k)
                sums[k] += row[x] & (0u - static_cast<uint32_t>(l[k][x] == l[k][a]));
    }
    flush();
    for (int k = 0; k < B; ++k)
        for (int w = 0; w < W / 2; ++w)
            sums[k] += low[k][w] + high[k][w];
}

// The 32-bit lanes part[k] added into the 64-bit lanes low[k] (the first four) and high[k], and
// emptied.
template <int B> __attribute__((target("avx2"))) inline void widenlanes(__m256i* part, __m256i* low, __m256i* high) {
    for (int k = 0; k < B; ++k) {
        low[k] = _mm256_add_epi64(low[k], _mm256_cvtepu32_epi64(_mm256_castsi256_si128(part[k])));
        high[k] = _mm256_add_epi64(high[k], _mm256_cvtepu32_epi64(_mm256_extracti128_si256(part[k], 1)));
        part[k] = _mm256_setzero_si256();
    }
}

// densetile for byte labels, eight lanes of AVX2: each eight labels widened by one instruction.
template <int B>
__attribute__((target("avx2"))) void densetilebytes(const uint32_t* twice, int a0, int a1, int b0, int b1,
                                                    const uint8_t* const* l, int chunk, uint64_t* sums) {
    constexpr int W = denselanes;
    __m256i part[B], low[B], high[B];
    for (int k = 0; k < B; ++k)
        part[k] = low[k] = high[k] = _mm256_setzero_si256();
    int filled = 0;
    for (int a = a0; a < a1; ++a) {
        const uint32_t* row = twice + static_cast<size_t>(a) * (a - 1) / 2;
        const int end = std::min(a, b1);
        const int whole = b0 + (end - b0) / W * W;
        __m256i mine[B];
        for (int k = 0; k < B; ++k)
            mine[k] = _mm256_set1_epi32(l[k][a]);
        for (int x = b0; x < whole;) {
            if (filled == chunk) {
                widenlanes<B>(part, low, high);
                filled = 0;
            }
            const int x1 = std::min(whole, x + (chunk - filled) * W);
            filled += (x1 - x) / W;
            for (; x < x1; x += W) {
                const __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x));
                for (int k = 0; k < B; ++k) {
                    const __m256i lk =
                        _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(l[k] + x)));
                    part[k] = _mm256_add_epi32(part[k], _mm256_and_si256(r, _mm256_cmpeq_epi32(lk, mine[k])));
                }
            }
        }
        for (int x = whole; x < end; ++x)
            for (int k = 0; k < B; ++k)
                sums[k] += row[x] & (0u - static_cast<uint32_t>(l[k][x] == l[k][a]));
    }
    widenlanes<B>(part, low, high);
    for (int k = 0; k < B; ++k) {
        alignas(32) uint64_t lo[4], hi[4];
        _mm256_store_si256(reinterpret_cast<__m256i*>(lo), low[k]);
        _mm256_store_si256(reinterpret_cast<__m256i*>(hi), high[k]);
        for (int w = 0; w < 4; ++w)
            sums[k] += lo[w] + hi[w];
    }
}

// The tile for B labellings with int or (AVX2 only) byte labels.
template <int B, typename L>
void densetileof(const uint32_t* twice, int a0, int a1, int b0, int b1, const L* const* l, int chunk, uint64_t* sums) {
    if constexpr (std::is_same_v<L, uint8_t>)
        densetilebytes<B>(twice, a0, a1, b0, b1, l, chunk, sums);
    else
        densetile<B>(twice, a0, a1, b0, b1, l, chunk, sums);
}

// The most doubled ranks whose sum fits a 32-bit lane.
int densechunk(const Tranktriangle& t) {
    return static_cast<int>(
        std::min<uint64_t>(UINT32_MAX / std::max<uint64_t>(t.largest, 1), static_cast<uint64_t>(std::max(t.n, 1))));
}

// Whether the dense form is the cheaper for labellings with the label sizes of labels[0..n-1].
bool densecheaper(const Tranktriangle& t, int chunk, const int* labels, int maxlabel, int* ints) {
    const int n = t.n;
    if (t.twice.empty() || static_cast<int64_t>(chunk) * denselanes < std::min(densechunkmin, n))
        return false;
    std::fill(ints, ints + maxlabel + 1, 0);
    for (int i = 0; i < n; ++i)
        ++ints[labels[i]];
    double same = 0;
    for (int g = 0; g <= maxlabel; ++g)
        same += static_cast<double>(ints[g]) * (ints[g] - 1);
    return densecostratio * same > static_cast<double>(n) * (n - 1);
}

// The dense form of the sums of 2·rank over the pairs with equal labels, for up to densebatch
// labellings (labelling q's labels at l[q]). The triangle is taken in blocks of denseblock columns
// and, within a block, in tiles of denserows rows: the labels of the block for all the labellings and
// the entries of the tile stay in a core's own cache while every labelling passes over them; each
// entry comes from memory once.
constexpr int denseblock = 1024;
constexpr int denserows = 32;
template <typename L>
void densesumsof(const Tranktriangle& t, int chunk, const L* const* l, int count, uint64_t* sums) {
    const int n = t.n;
    const int groups = std::max(1, count / 8);
    const int ahead = (denserows + groups - 1) / groups; // rows of the next tile asked for before each group
    for (int b0 = 0; b0 + 1 < n; b0 += denseblock) {
        const int b1 = std::min(b0 + denseblock, n - 1);
        for (int a0 = b0 + 1; a0 < n; a0 += denserows) {
            const int a1 = std::min(a0 + denserows, n);
            int q = 0;
            for (int g = 0; q + 8 <= count; q += 8, ++g) {
                // A few rows of the next tile are asked for from memory while this one is summed.
                for (int a = a1 + g * ahead; a < std::min({a1 + (g + 1) * ahead, a1 + denserows, n}); ++a) {
                    const char* row =
                        reinterpret_cast<const char*>(t.twice.data() + static_cast<size_t>(a) * (a - 1) / 2 + b0);
                    for (int x = 0; x < (std::min(a, b1) - b0) * 4; x += 64)
                        __builtin_prefetch(row + x);
                }
                densetileof<8>(t.twice.data(), a0, a1, b0, b1, l + q, chunk, sums + q);
            }
            for (; q + 4 <= count; q += 4)
                densetileof<4>(t.twice.data(), a0, a1, b0, b1, l + q, chunk, sums + q);
            for (; q < count; ++q)
                densetileof<1>(t.twice.data(), a0, a1, b0, b1, l + q, chunk, sums + q);
        }
    }
}

// ints holds at least count·n ints: where every label fits a byte and the processor has AVX2, the
// labels are copied there as bytes (a quarter of the memory to pass over).
void densesums(const Tranktriangle& t, int chunk, const int* labels, int stride, int count, int maxlabel, int* ints,
               uint64_t* sums) {
    std::fill(sums, sums + count, uint64_t{0});
    const int n = t.n;
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (maxlabel <= UINT8_MAX && avx2) {
        uint8_t* bytes = reinterpret_cast<uint8_t*>(ints);
        const uint8_t* l[densebatch];
        for (int q = 0; q < count; ++q) {
            const int* from = labels + static_cast<size_t>(q) * stride;
            uint8_t* to = bytes + static_cast<size_t>(q) * n;
            for (int i = 0; i < n; ++i)
                to[i] = static_cast<uint8_t>(from[i]);
            l[q] = to;
        }
        densesumsof(t, chunk, l, count, sums);
    } else {
        const int* l[densebatch];
        for (int q = 0; q < count; ++q)
            l[q] = labels + static_cast<size_t>(q) * stride;
        densesumsof(t, chunk, l, count, sums);
    }
}

} // namespace

int batchworksize(int n, int maxlabel, int count) { return count * batchints(n, maxlabel); }

int batchrealsize(int n, int count) { return count * tileend(1, std::max(n, 2), sizeof(double)); }

void samelabelsums(const Tranktriangle& t, const int* labels, int stride, int count, int maxlabel, int* ints,
                   double* sums, Tsumform form) {
    if (!t.twice.empty() || t.n < 2) {
        uint64_t twice[densebatch];
        const int chunk = densechunk(t);
        if (form == Tsumform::dense ||
            (form == Tsumform::cheaper && count > 0 && densecheaper(t, chunk, labels, maxlabel, ints)))
            densesums(t, chunk, labels, stride, count, maxlabel, ints, twice);
        else
            for (int q = 0; q < count; q += permutationbatch)
                samelabelsumsof(t.twice.data(), t.n, labels + static_cast<size_t>(q) * stride, stride,
                                std::min(permutationbatch, count - q), maxlabel, ints, twice + q);
        for (int q = 0; q < count; ++q)
            sums[q] = static_cast<double>(twice[q]) / 2.0;
    } else {
        for (int q = 0; q < count; q += permutationbatch)
            samelabelsumsof(t.ranks.data(), t.n, labels + static_cast<size_t>(q) * stride, stride,
                            std::min(permutationbatch, count - q), maxlabel, ints, sums + q);
    }
}

void withinsquaresbatch(const double* tri, const int* labels, int stride, int count, const int* size, int n,
                        int maxlabel, int* ints, double* reals, double* within) {
    const int tilerowsmax = tileend(1, std::max(n, 2), sizeof(double));
    std::fill(within, within + count, 0.0);
    batchtiles<double>(n, labels, stride, count, maxlabel, ints, [&](int q, Tbatchrows& rows, int a0, int a1) {
        // Each row's sum, then the rows in order, as withinsquares adds them.
        double* rowsum = reals + static_cast<size_t>(q) * tilerowsmax;
        std::fill(rowsum, rowsum + (a1 - a0), 0.0);
        tilerows<double, double>(tri, rows, maxlabel, a1, [&](int a, double v) { rowsum[a - a0] = v; });
        const int* l = labels + static_cast<size_t>(q) * stride;
        double& w = within[q];
        for (int a = a0; a < a1; ++a)
            w += rowsum[a - a0] / size[l[a]];
    });
}

int maxlabel(const int* labels, int n) { return n > 0 ? *std::max_element(labels, labels + n) : 0; }

double samelabelsum(const double* tri, const int* labels, int n, int maxlabel, int* ints) {
    double s = 0.0;
    samelabelrows(tri, labels, n, maxlabel, ints, [&s](int, double v) { s += v; });
    return s;
}

double withinsquares(const double* tri, const int* labels, const int* size, int n, int maxlabel, int* ints,
                     double* reals) {
    std::fill(reals, reals + n, 0.0);
    samelabelrows(tri, labels, n, maxlabel, ints, [reals](int a, double v) { reals[a] = v; });
    double s = 0.0;
    for (int i = 1; i < n; ++i)
        s += reals[i] / size[labels[i]];
    return s;
}

TarrayDD rowsdata(const Tmyarray& a, int index, const std::vector<int>& rows, int& ncols) {
    const int w = static_cast<int>(rows.size());
    const bool square = isuserindex(index);
    ncols = square ? w : a.numcolumns;
    TarrayDD x = makematrix(w, ncols);
    for (int i = 1; i <= w; ++i) {
        const TarrayD& src = a.arr[static_cast<size_t>(rows[static_cast<size_t>(i - 1)])];
        for (int j = 1; j <= ncols; ++j) {
            const int col = square ? rows[static_cast<size_t>(j - 1)] : j;
            x[static_cast<size_t>(i)][static_cast<size_t>(j)] =
                col < static_cast<int>(src.size()) ? src[static_cast<size_t>(col)] : MISSING;
        }
    }
    return x;
}

void rowsdistance(const Tmyarray& a, int index, Tindexoptions& options, const std::vector<int>& rows, TarrayDD& d,
                  int& err) {
    int ncols = 0;
    const TarrayDD x = rowsdata(a, index, rows, ncols);
    indexdistance(index, x, d, static_cast<int>(rows.size()), ncols, err, options);
}

void initpairs(Tpairresults& r, int G) {
    r.G = G;
    r.pvals = makematrix(G, G);
    r.bonfvals = makematrix(G, G);
    r.stat = makematrix(G, G);
    for (int i = 1; i <= G; ++i)
        for (int j = 1; j <= G; ++j)
            if (i != j)
                r.pvals[static_cast<size_t>(i)][static_cast<size_t>(j)] = notcomputed;
    r.seqbonfsig.assign(static_cast<size_t>(G + 1), std::vector<bool>(static_cast<size_t>(G + 1), false));
}

void pairwisetests(const Tmyarray& a, int index, Tindexoptions& options, Tpairtest test, Tpairresults& r) {
    const int G = r.G;
    const int K = G * (G - 1) / 2;
    const TarrayI& group = a.group1nums;
    bool failed = false;
    for (int c = 1; c <= G && !failed; ++c)
        for (int e = 1; e < c; ++e) {
            std::vector<int> rows;
            for (int k = 1; k <= a.numrows; ++k)
                if (group[static_cast<size_t>(k)] == c || group[static_cast<size_t>(k)] == e)
                    rows.push_back(k);
            TarrayDD d;
            int err = 0;
            rowsdistance(a, index, options, rows, d, err);
            if (err != 0) {
                failed = true;
                break;
            }
            double p = 1, stat = 0;
            test(c, e, rows, d, p, stat);
            const double bonf = std::min(1.0, K * p);
            for (const auto& [i, j] : {std::pair{c, e}, std::pair{e, c}}) {
                r.pvals[static_cast<size_t>(i)][static_cast<size_t>(j)] = p;
                r.bonfvals[static_cast<size_t>(i)][static_cast<size_t>(j)] = bonf;
                r.stat[static_cast<size_t>(i)][static_cast<size_t>(j)] = stat;
            }
        }
    sequentialbonferroni(r.pvals, G, r.seqbonfsig);
}

void sequentialbonferroni(const TarrayDD& p, int G, std::vector<std::vector<bool>>& sig) {
    const int K = G * (G - 1) / 2;
    for (int l = 0; l < K; ++l) {
        double smallest = 2147483647.0;
        int bi = 0, bj = 0;
        for (int i = 1; i <= G; ++i)
            for (int j = 1; j < i; ++j)
                if (!sig[i][j] && p[i][j] >= 0 && p[i][j] < smallest) {
                    smallest = p[i][j];
                    bi = i;
                    bj = j;
                }
        if (bi == 0 || !(0.05 / (K - l) > smallest))
            return;
        sig[bi][bj] = sig[bj][bi] = true;
    }
}

TarrayI grouplabels(const Tmyarray& a, int k) {
    const TarrayI& g = k == 1 ? a.group1nums : a.group2nums;
    TarrayI l(static_cast<size_t>(a.numrows + 1), 0);
    for (int i = 1; i <= a.numrows && i < static_cast<int>(g.size()); ++i)
        l[static_cast<size_t>(i)] = g[static_cast<size_t>(i)];
    return l;
}

} // namespace distperm

namespace distperm {

std::string twowaycheck(const Tmyarray& a, Ttwowaykind kind) {
    const int M = a.numrows;
    if (M <= 2)
        return "At least three rows required";
    if (a.numgroups != 2)
        return "Two group columns required";
    const int na = a.numgroups1, nb = a.numgroups2;
    switch (kind) {
    case Ttwowaykind::anosim:
        if (na < 2 || nb < 2)
            return "At least 2 levels required for each factor";
        break;
    case Ttwowaykind::norep:
        if (na <= 2 || nb <= 2)
            return "At least 3 levels required for each factor";
        break;
    case Ttwowaykind::permanova:
        if (na < 2 || nb < 2)
            return "At least two levels required for each factor";
        break;
    }
    for (int k = 1; k <= M; ++k)
        if (a.group1nums[static_cast<size_t>(k)] == MISSINGINT || a.group2nums[static_cast<size_t>(k)] == MISSINGINT)
            return "Group column can not contain unknown values";
    if (kind == Ttwowaykind::norep) {
        std::vector<int> seen(static_cast<size_t>(na) * nb, 0);
        for (int k = 1; k <= M; ++k) {
            const int A = a.group1nums[static_cast<size_t>(k)], B = a.group2nums[static_cast<size_t>(k)];
            if (A >= 1 && A <= na && B >= 1 && B <= nb)
                ++seen[static_cast<size_t>((A - 1) * nb + B - 1)];
        }
        if (M != na * nb || std::any_of(seen.begin(), seen.end(), [](int s) { return s != 1; }))
            return "There must be one row for each group combination";
    }
    if (kind == Ttwowaykind::permanova && na * nb >= M)
        return "No replication, not supported";
    return "";
}

} // namespace distperm
