#include "analyses/ordination/nmds.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include <immintrin.h>

#include "analyses/ordination/pco.h"
#include "numlib/eigen.h"
#include "numlib/linalg.h"
#include "numlib/messages.h"
#include "numlib/random.h"
#include "numlib/spsort.h"
#include "numlib/stats.h"

namespace nmds {

namespace {

// The buffers of one run, allocated once before its iterations: the accepted configuration's
// distances and ranking, and those of the trial move.
struct Tmdswork {
    std::vector<double> dir;   // nd x M: the direction of the move, before the step
    std::vector<double> trial; // nd x M: the moved configuration
    TarrayD dist, distt;       // [1..ntbnd] distances of the configuration and of the trial, in pair order
    std::vector<int32_t> f;    // [1..ntbnd] the obtained ranks of the pairs, in pair order
    std::vector<double> frow;  // the forces of the pairs of one row
    TarrayI iperm, ipermt;     // [1..ntbnd] rankings of the configuration and of the trial
    // The radix sort's words, with its second buffer, and the terms of the moves of one row's pairs
    // (nd x M).
    std::vector<uint64_t> keys, keys2;
    std::vector<double> terms;
    // The ranking's bins and buckets: words per bin, the bucket of each bin, and the first word and
    // first bin of each bucket (one more entry for the end), the next free word of each bucket.
    std::vector<uint32_t> bincount;
    std::vector<uint16_t> bucketof;
    std::vector<uint32_t> bucketstart, bucketfirstbin, bucketnext;
};

// Centres every dimension and scales the configuration to unit sum of squares; false when every
// point lay in one place (then the divisor is 1).
bool renorm(std::vector<double>& o, int M, int nd) {
    for (int s = 0; s < nd; ++s) {
        double* c = &o[static_cast<size_t>(s) * M];
        double sum = 0;
        for (int p = 0; p < M; ++p)
            sum += c[p];
        const double mean = sum / M;
        for (int p = 0; p < M; ++p)
            c[p] -= mean;
    }
    double ss = 0;
    for (double v : o)
        ss += v * v;
    const double div = ss == 0 ? 1.0 : std::sqrt(ss);
    for (double& v : o)
        v /= div;
    return ss != 0;
}

// The radix sort of sortkeys in PASSES passes of width bits.
template <int PASSES> void radixpasses(uint64_t* u, uint64_t* spare, size_t length, int width) {
    const uint32_t digits = uint32_t{1} << width;
    const uint64_t mask = digits - 1;
    uint32_t counts[PASSES][2048];
    for (int d = 0; d < PASSES; ++d)
        std::fill(counts[d], counts[d] + digits, 0u);
    for (size_t k = 0; k < length; ++k) {
        const uint64_t key = u[k] >> 32;
        for (int d = 0; d < PASSES; ++d)
            ++counts[d][(key >> (width * d)) & mask];
    }
    uint64_t* from = u;
    uint64_t* to = spare;
    for (int d = 0; d < PASSES; ++d) {
        uint32_t* c = counts[d];
        const int shift = 32 + width * d;
        if (c[(from[0] >> shift) & mask] == length)
            continue;
        uint32_t sum = 0;
        for (uint32_t v = 0; v < digits; ++v) {
            const uint32_t t = c[v];
            c[v] = sum;
            sum += t;
        }
        for (size_t k = 0; k < length; ++k) {
            const uint64_t x = from[k];
            to[c[(x >> shift) & mask]++] = x;
        }
        std::swap(from, to);
    }
    if (from != u)
        std::copy(from, from + length, u);
}

// The words u[0..length-1] (a 32-bit key over the number of its pair, all distinct) into ascending
// order by the bits of their keys below bit keybits (the higher ones they share), stable, with
// spare[0..length-1] as the second buffer: by insertion when they are few, else by a radix sort in
// as few passes of at most 11 bits as cover the key, skipping a pass whose digit all the words
// share. The sorted words end in u.
void sortkeys(uint64_t* u, uint64_t* spare, size_t length, int keybits) {
    constexpr size_t INSERTION = 48;
    constexpr int MOSTBITS = 11;
    if (length < 2)
        return;
    if (length <= INSERTION) {
        for (size_t x = 1; x < length; ++x) {
            const uint64_t e = u[x];
            size_t q = x;
            for (; q > 0 && u[q - 1] > e; --q)
                u[q] = u[q - 1];
            u[q] = e;
        }
        return;
    }
    if (keybits <= 0)
        return;
    const int passes = (keybits + MOSTBITS - 1) / MOSTBITS;
    const int width = (keybits + passes - 1) / passes;
    if (passes == 1)
        radixpasses<1>(u, spare, length, width);
    else if (passes == 2)
        radixpasses<2>(u, spare, length, width);
    else
        radixpasses<3>(u, spare, length, width);
}

// The bits of a distance.
uint64_t bitsof(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof(double));
    return bits;
}

// The highest bits of the keys put the words into bins; neighbouring bins form buckets of about
// BUCKETWORDS words (or a single larger bin), each sorted and settled within the caches. A key holds
// the bits of the distance from the highest in which distances differ down, KEYEXTRA bits more than
// the number of pairs takes (so that about one pair in 2^KEYEXTRA shares its key with another);
// bins take the key's bits above LOCALBITS, so that the words of a bucket are sorted in two passes.
constexpr int BINBITS = 12;
constexpr uint32_t BUCKETWORDS = 4096;
constexpr int KEYEXTRA = 10;
constexpr int LOCALBITS = 20;

void reservebuckets(Tmdswork& wk) {
    constexpr size_t most = (size_t{1} << BINBITS) + 1;
    wk.bincount.reserve(most);
    wk.bucketof.reserve(most);
    wk.bucketstart.reserve(most);
    wk.bucketfirstbin.reserve(most);
    wk.bucketnext.reserve(most);
}

// Within the sorted words w[0..length-1] of one bucket (a 32-bit key over the number of its pair),
// the runs of equal keys put in the order of their whole distances by insertion; the pairs in rank
// order into iperm[0..length-1]. Sets ties where two distances are equal; false when the insertions
// went over the budget (long runs of nearly equal distances: then SPSORT ranks them all).
bool settlebucket(uint64_t* w, size_t length, const double* dist, int32_t* iperm, size_t& budget, bool& ties) {
    const auto whole = [&](uint64_t x) { return bitsof(dist[x & 0xFFFFFFFFu]); };
    std::pair<uint64_t, uint64_t> run[64]; // each distance of a short run is read once
    for (size_t k0 = 0; k0 < length;) {
        // Up to the next two equal keys, the pairs as they stand.
        while (k0 + 1 < length && (w[k0 + 1] >> 32) != (w[k0] >> 32)) {
            iperm[k0] = static_cast<int32_t>(w[k0] & 0xFFFFFFFFu);
            ++k0;
        }
        if (k0 + 1 >= length) {
            if (k0 < length)
                iperm[k0] = static_cast<int32_t>(w[k0] & 0xFFFFFFFFu);
            break;
        }
        size_t k1 = k0 + 2;
        while (k1 < length && (w[k1] >> 32) == (w[k0] >> 32))
            ++k1;
        const size_t count = k1 - k0;
        if (count <= 64) {
            for (size_t x = 0; x < count; ++x)
                run[x] = {whole(w[k0 + x]), w[k0 + x]};
            for (size_t x = 1; x < count; ++x) {
                const std::pair<uint64_t, uint64_t> e = run[x];
                size_t q = x;
                while (q > 0 && run[q - 1].first > e.first) {
                    run[q] = run[q - 1];
                    --q;
                }
                run[q] = e;
                if (x - q > budget)
                    return false;
                budget -= x - q;
            }
            for (size_t x = 0; x < count; ++x) {
                w[k0 + x] = run[x].second;
                ties = ties || (x > 0 && run[x].first == run[x - 1].first);
            }
        } else {
            for (size_t k = k0 + 1; k < k1; ++k) {
                const uint64_t x = w[k];
                const uint64_t key = whole(x);
                size_t q = k;
                while (q > k0 && whole(w[q - 1]) > key) {
                    w[q] = w[q - 1];
                    --q;
                }
                w[q] = x;
                if (k - q > budget)
                    return false;
                budget -= k - q;
            }
            for (size_t k = k0 + 1; k < k1 && !ties; ++k)
                ties = whole(w[k]) == whole(w[k - 1]);
        }
        for (size_t k = k0; k < k1; ++k)
            iperm[k] = static_cast<int32_t>(w[k] & 0xFFFFFFFFu);
        k0 = k1;
    }
    return true;
}

// The ranking of the distances dist[1..ntbnd] (non-negative, so their bit patterns sort like their
// values; any and all are the bits set in some and in every pattern): the pairs by ascending
// distance into iperm[1..ntbnd]. Each distance gets a key of at most 32 bits, the bits of its pattern
// from the highest bit in which the patterns differ down (the bits above it are shared by all), so
// that equal keys, whose distances are then compared whole, are rare; the key sorts like the
// distances. A first
// pass puts the words (key over the number of the pair) into buckets by the highest bits of their
// keys, each of a few thousand words, which are sorted by a radix sort and settled within the
// caches, one after the other. Without two equal distances any sort gives the one permutation
// SPSORT gives; where two are equal the order of the ties matters, and SPSORT ranks them.
void rank(Tmdswork& wk, TarrayD& dist, int ntbnd, TarrayI& iperm, uint64_t any, uint64_t all) {
    const size_t n = static_cast<size_t>(ntbnd);
    if (n < 2) {
        if (n == 1)
            iperm[1] = 1;
        return;
    }
    const uint64_t varying = any ^ all;
    if (varying == 0) {
        int ier = 0; // every distance the same: SPSORT orders the ties
        SPSORT(dist, ntbnd, iperm, 1, ier);
        return;
    }
    const int highest = 63 - __builtin_clzll(varying);                          // of the patterns
    const int precision = std::min(32, 64 - __builtin_clzll(n - 1) + KEYEXTRA); // bits of a key
    const int shift = std::max(0, highest + 1 - precision);
    const int top = highest - shift; // the highest bit in which keys differ
    const int bins = std::clamp(top + 1 - LOCALBITS, 0, BINBITS);
    const int binshift = shift + top + 1 - bins; // of the pattern
    const uint64_t mask = (uint64_t{1} << bins) - 1;
    const double* d = dist.data() + 1;
    std::vector<uint32_t>& count = wk.bincount;
    std::vector<uint16_t>& bucketof = wk.bucketof;
    std::vector<uint32_t>& start = wk.bucketstart;
    std::vector<uint32_t>& firstbin = wk.bucketfirstbin;
    count.assign(size_t{1} << bins, 0);
    for (size_t k = 0; k < n; ++k)
        ++count[(bitsof(d[k]) >> binshift) & mask];
    // Neighbouring bins into buckets, at most 2^BINBITS of them.
    bucketof.resize(count.size());
    start.assign(1, 0);
    firstbin.assign(1, 0);
    uint32_t filled = 0;
    for (size_t bin = 0; bin < count.size(); ++bin) {
        if (filled > 0 && filled + count[bin] > BUCKETWORDS) {
            start.push_back(start.back() + filled);
            firstbin.push_back(static_cast<uint32_t>(bin));
            filled = 0;
        }
        bucketof[bin] = static_cast<uint16_t>(start.size() - 1);
        filled += count[bin];
    }
    start.push_back(start.back() + filled);
    firstbin.push_back(static_cast<uint32_t>(count.size()));
    const size_t buckets = start.size() - 1;
    std::vector<uint32_t>& next = wk.bucketnext;
    next.assign(start.begin(), start.end() - 1);
    uint64_t* words = wk.keys.data();
    uint64_t* spare = wk.keys2.data();
    for (size_t k = 0; k < n; ++k) {
        const uint64_t p = bitsof(d[k]);
        const uint32_t at = next[bucketof[(p >> binshift) & mask]]++;
        if ((at & 7) == 0) // a new line of the bucket: the one after the next is asked for early
            __builtin_prefetch(words + at + 16, 1);
        words[at] = (p >> shift) << 32 | static_cast<uint64_t>(k + 1);
    }
    size_t budget = 4 * n + 64;
    bool ties = false;
    for (size_t b = 0; b < buckets; ++b) {
        const size_t length = start[b + 1] - start[b];
        uint64_t* w = words + start[b];
        // The keys of a bucket share the bits above the highest in which its first and last bins differ.
        const uint32_t binsdiffer = firstbin[b] ^ (firstbin[b + 1] - 1);
        const int keybits = top + 1 - bins + (binsdiffer == 0 ? 0 : 32 - __builtin_clz(binsdiffer));
        sortkeys(w, spare, length, keybits);
        if (!settlebucket(w, length, dist.data(), iperm.data() + 1 + start[b], budget, ties)) {
            ties = true;
            break;
        }
    }
    if (ties) {
        int ier = 0;
        SPSORT(dist, ntbnd, iperm, 1, ier);
    }
}

// How far ahead the loops in the order of the distances ask for the data of a pair.
constexpr int PAIRAHEAD = 128;

double stressof(const Tpairranks& ranks, const TarrayI& iperm) {
    double num = 0, den = 0;
    const int32_t* lo = ranks.lo.data();
    for (int r = 1; r <= ranks.ntbnd; ++r) {
        if (r + PAIRAHEAD <= ranks.ntbnd)
            __builtin_prefetch(lo + iperm[r + PAIRAHEAD]);
        const int64_t t = lo[static_cast<size_t>(iperm[r])];
        const int64_t e = t - r;
        num += static_cast<double>(e * e);
        den += static_cast<double>(static_cast<int64_t>(r) * r);
    }
    return std::sqrt(num / den);
}

// The distances of the first point of c0, c1 (and c2 in three dimensions), each holding length
// coordinates, from the points after it into d[0..length-2], with the bits set in some and in every
// one of them added to any and all: sqrt((a0 - ax)² + (b0 - bx)² [+ (c0 - cx)²]), added in that order.
void rowdistancesfrom(size_t x, const double* c0, const double* c1, const double* c2, size_t length, double* d,
                      uint64_t& any, uint64_t& all) {
    for (; x < length; ++x) {
        const double a = c0[0] - c0[x], b = c1[0] - c1[x];
        double ss = a * a + b * b;
        if (c2 != nullptr) {
            const double g = c2[0] - c2[x];
            ss += g * g;
        }
        const double e = std::sqrt(ss);
        d[x - 1] = e;
        any |= bitsof(e);
        all &= bitsof(e);
    }
}

// The same, four distances at a time (the vector square root rounds as the scalar one does).
__attribute__((target("avx2"))) void rowdistancesavx2(const double* c0, const double* c1, const double* c2,
                                                      size_t length, double* d, uint64_t& any, uint64_t& all) {
    const __m256d a0 = _mm256_set1_pd(c0[0]), b0 = _mm256_set1_pd(c1[0]);
    const __m256d g0 = _mm256_set1_pd(c2 != nullptr ? c2[0] : 0.0);
    __m256i some = _mm256_set1_epi64x(static_cast<long long>(any));
    __m256i every = _mm256_set1_epi64x(static_cast<long long>(all));
    size_t x = 1;
    for (; x + 4 <= length; x += 4) {
        const __m256d a = _mm256_sub_pd(a0, _mm256_loadu_pd(c0 + x));
        const __m256d b = _mm256_sub_pd(b0, _mm256_loadu_pd(c1 + x));
        __m256d ss = _mm256_add_pd(_mm256_mul_pd(a, a), _mm256_mul_pd(b, b));
        if (c2 != nullptr) {
            const __m256d g = _mm256_sub_pd(g0, _mm256_loadu_pd(c2 + x));
            ss = _mm256_add_pd(ss, _mm256_mul_pd(g, g));
        }
        const __m256d e = _mm256_sqrt_pd(ss);
        _mm256_storeu_pd(d + x - 1, e);
        some = _mm256_or_si256(some, _mm256_castpd_si256(e));
        every = _mm256_and_si256(every, _mm256_castpd_si256(e));
    }
    alignas(32) uint64_t s[4], e[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(s), some);
    _mm256_store_si256(reinterpret_cast<__m256i*>(e), every);
    any = s[0] | s[1] | s[2] | s[3];
    all = e[0] & e[1] & e[2] & e[3];
    rowdistancesfrom(x, c0, c1, c2, length, d, any, all);
}

void rowdistances(const double* c0, const double* c1, const double* c2, size_t length, double* d, uint64_t& any,
                  uint64_t& all) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        rowdistancesavx2(c0, c1, c2, length, d, any, all);
    else
        rowdistancesfrom(1, c0, c1, c2, length, d, any, all);
}

// The distances of configuration c in pair order into dist, their ranking into iperm and the stress
// of that ranking.
double evaluate(const Tpairranks& ranks, int nd, const std::vector<double>& c, TarrayD& dist, TarrayI& iperm,
                Tmdswork& wk) {
    const size_t n = static_cast<size_t>(ranks.M);
    uint64_t any = 0, all = ~uint64_t{0}; // the bits set in some distance, in every distance
    const double* c0 = c.data();
    const double* c1 = c.data() + n;
    const double* c2 = nd == 3 ? c.data() + 2 * n : nullptr;
    size_t k = 1;
    for (size_t i = 0; i + 1 < n; ++i) {
        rowdistances(c0 + i, c1 + i, c2 == nullptr ? nullptr : c2 + i, n - i, &dist[k], any, all);
        k += n - i - 1;
    }
    if (ranks.ntbnd < 1)
        return 0.0;
    rank(wk, dist, ranks.ntbnd, iperm, any, all);
    return stressof(ranks, iperm);
}

// The forces of the pairs of one row (how far each obtained rank lies outside its target interval).
__attribute__((target_clones("avx2", "default"))) void rowforces(const int32_t* rank, const Tinterval* interval,
                                                                 size_t length, double* force) {
    for (size_t x = 0; x < length; ++x) {
        const int32_t r = rank[x], lo = interval[x].lo, hi = interval[x].hi;
        force[x] = static_cast<double>(r < lo ? lo - r : (r > hi ? hi - r : 0));
    }
}

// The terms of the moves of one point i along one dimension, one for each point j after it:
// (m[j] - m[i]) f / w, 0 where the two points lie in one place. The products are formed for every j
// and then kept or not, so that the loop vectorises.
__attribute__((target_clones("avx2", "default"))) void rowterms(const double* mj, double mi, const double* force,
                                                                const double* w, size_t length, double* terms) {
    for (size_t x = 0; x < length; ++x) {
        const bool apart = w[x] != 0;
        const double product = (mj[x] - mi) * force[x];
        const double num = apart ? product : 0.0;
        terms[x] = num / (apart ? w[x] : 1.0);
    }
}

// The direction in which every point of the configuration m moves (before the step): the force of
// each pair is how far its obtained rank lies outside its target interval, and point i goes by
// - sum over the points j apart from it, in the order of j, of (m[j] - m[i]) f[i][j] / w[i][j].
// The pairs are read once, in pair order: the term of pair (i, j), i < j, for point j is exactly the
// negative of that for point i, and point j receives the terms of the points before it in their
// order, row by row, before its own row adds those of the points after it; so every sum is the one
// taken over j in order, to the bit.
void direction(const Tpairranks& ranks, int nd, const std::vector<double>& m, Tmdswork& wk) {
    const size_t n = static_cast<size_t>(ranks.M);
    // The obtained rank of every pair, in pair order.
    int32_t* obtained = wk.f.data();
    const int32_t* iperm = wk.iperm.data();
    for (int r = 1; r <= ranks.ntbnd; ++r) {
        if (r + PAIRAHEAD <= ranks.ntbnd)
            __builtin_prefetch(obtained + iperm[r + PAIRAHEAD], 1);
        obtained[static_cast<size_t>(iperm[r])] = r;
    }
    const Tinterval* interval = ranks.interval.data();
    const double* dist = wk.dist.data();
    double* force = wk.frow.data();
    double* sums = wk.dir.data(); // the sums so far of every point, dimension by dimension
    std::fill(wk.dir.begin(), wk.dir.end(), 0.0);
    double* terms[3] = {wk.terms.data(), wk.terms.data() + n, wk.terms.data() + 2 * n};
    // Pair (i, j), i < j, sits at k = i·n - i(i + 1)/2 + j - i (1-based): the pairs of a row side by side.
    for (size_t i = 0; i + 1 < n; ++i) {
        const size_t first = i * n - i * (i + 1) / 2 + 1; // the pair (i, i + 1)
        const size_t length = n - i - 1;
        rowforces(obtained + first, interval + first, length, force);
        for (int s = 0; s < nd; ++s)
            rowterms(&m[s * n + i + 1], m[s * n + i], force, dist + first, length, terms[s]);
        if (nd == 2) {
            double* s0 = sums + i;
            double* s1 = sums + n + i;
            double a0 = *s0, a1 = *s1;
            for (size_t x = 0; x < length; ++x) {
                const double t0 = terms[0][x], t1 = terms[1][x];
                a0 += t0;
                a1 += t1;
                s0[x + 1] -= t0;
                s1[x + 1] -= t1;
            }
            *s0 = a0;
            *s1 = a1;
        } else {
            for (int s = 0; s < nd; ++s) {
                double* si = sums + s * n + i;
                double a = *si;
                for (size_t x = 0; x < length; ++x) {
                    a += terms[s][x];
                    si[x + 1] -= terms[s][x];
                }
                *si = a;
            }
        }
    }
    for (double& d : wk.dir)
        d = -d;
}

} // namespace

Tpairranks prep(const TarrayDD& carr, int M) {
    Tpairranks t;
    t.M = M;
    t.ntbnd = M * (M - 1) / 2;
    const size_t n = static_cast<size_t>(t.ntbnd) + 1;
    t.pi.assign(n, 0);
    t.pj.assign(n, 0);
    t.lo.assign(n, 0);
    t.hi.assign(n, 0);
    TarrayD x(n, 0.0);
    int k = 0;
    for (int i = 0; i < M; ++i)
        for (int j = i + 1; j < M; ++j) {
            ++k;
            t.pi[k] = i;
            t.pj[k] = j;
            x[k] = carr[i + 1][j + 1];
        }
    if (t.ntbnd < 1)
        return t;
    TarrayI order(n, 0);
    int ier = 0;
    SPSORT(x, t.ntbnd, order, 2, ier);
    for (int lo = 1; lo <= t.ntbnd;) {
        int hi = lo;
        while (hi < t.ntbnd && x[hi + 1] == x[lo])
            ++hi;
        for (int r = lo; r <= hi; ++r) {
            t.lo[static_cast<size_t>(order[r])] = lo;
            t.hi[static_cast<size_t>(order[r])] = hi;
        }
        lo = hi + 1;
    }
    t.interval.resize(n);
    for (size_t q = 0; q < n; ++q)
        t.interval[q] = {t.lo[q], t.hi[q]};
    return t;
}

std::vector<double> pcostart(const TarrayDD& carr, int M, int nd) {
    TarrayDD B = makematrix(M, M);
    for (int i = 1; i <= M; ++i)
        for (int j = 1; j <= M; ++j)
            B[i][j] = -0.5 * carr[i][j] * carr[i][j];
    pco::transform(B, M);
    TarrayD d(static_cast<size_t>(M) + 1, 0.0);
    TarrayDD v = makematrix(M, M);
    symmetriceigen(B, M, d, v, false);
    eigsrt(d, v, M);
    std::vector<double> o(static_cast<size_t>(nd) * M, 0.0);
    for (int s = 0; s < nd; ++s) {
        const double e = s + 1 <= M && d[s + 1] > 0 ? d[s + 1] : 0.0;
        for (int p = 0; p < M; ++p)
            o[static_cast<size_t>(s) * M + p] = s + 1 <= M ? std::sqrt(e) * v[p + 1][s + 1] : 0.0;
    }
    return o;
}

std::vector<double> randomstart(int M, int nd) {
    TarrayD u(static_cast<size_t>(nd) * M + 1, 0.0);
    platformrandomfill(u, nd * M);
    return std::vector<double>(u.begin() + 1, u.end());
}

void mds(const Tpairranks& ranks, int nd, std::vector<double> o, Tmdsrun& run) {
    const int M = ranks.M, ntbnd = ranks.ntbnd;
    const size_t n = static_cast<size_t>(M);
    const float n3 = std::pow(static_cast<float>(M), 3.0f);
    Tmdswork wk;
    wk.dir.assign(o.size(), 0.0);
    wk.trial.assign(o.size(), 0.0);
    wk.dist.assign(static_cast<size_t>(ntbnd) + 1, 0.0);
    wk.distt.assign(static_cast<size_t>(ntbnd) + 1, 0.0);
    wk.f.assign(static_cast<size_t>(ntbnd) + 1, 0);
    wk.frow.assign(n, 0.0);
    wk.iperm.assign(static_cast<size_t>(ntbnd) + 1, 0);
    wk.ipermt.assign(static_cast<size_t>(ntbnd) + 1, 0);
    wk.keys.assign(static_cast<size_t>(ntbnd) + 1, 0);
    wk.keys2.assign(static_cast<size_t>(ntbnd) + 1, 0);
    wk.terms.assign(static_cast<size_t>(nd) * n, 0.0);
    reservebuckets(wk);
    run.coincide = 0;
    run.iterations = 0;
    run.moves = 0;
    // The start, centred and scaled, with its ranking and stress.
    if (!renorm(o, M, nd))
        ++run.coincide;
    double stress = evaluate(ranks, nd, o, wk.dist, wk.iperm, wk);
    run.startstress = stress;
    // The step begins at 1/M³ (M³ as a single-precision power), is halved after a try that would
    // raise the stress (the move is not made) and doubled after a move that was made. The run ends
    // when five tries, counted from the first move, lowered the stress by less than 0.1 %, when no
    // point would move at all, or after 500 tries. The size of the step does not end it: a step
    // halved after a refused try is small, and such small steps still gain.
    double h = 1.0 / static_cast<double>(n3);
    std::vector<double> after(MAXITERATIONS + 1, stress); // the stress after each try, [0] the start's
    int first = 0;                                        // the try of the first move
    bool current = false;                                 // the direction belongs to the configuration o
    for (int iter = 1; iter <= MAXITERATIONS; ++iter) {
        if (!current) {
            direction(ranks, nd, o, wk);
            current = true;
            // Every pair within its target interval (or every point in one place): nothing moves.
            if (std::all_of(wk.dir.begin(), wk.dir.end(), [](double d) { return d == 0; }))
                break;
        }
        run.iterations = iter;
        for (size_t k = 0; k < o.size(); ++k)
            wk.trial[k] = o[k] + h * wk.dir[k];
        const bool apart = renorm(wk.trial, M, nd);
        const double trialstress = evaluate(ranks, nd, wk.trial, wk.distt, wk.ipermt, wk);
        if (trialstress <= stress) {
            std::swap(o, wk.trial);
            std::swap(wk.dist, wk.distt);
            std::swap(wk.iperm, wk.ipermt);
            stress = trialstress;
            if (!apart)
                ++run.coincide;
            if (++run.moves == 1)
                first = iter;
            current = false;
            h *= 2;
        } else {
            h /= 2;
        }
        after[static_cast<size_t>(iter)] = stress;
        if (first > 0 && iter - PROGRESSTRIES >= first - 1 &&
            stress > PROGRESSRATIO * after[static_cast<size_t>(iter - PROGRESSTRIES)])
            break;
    }
    run.x.assign(n + 1, 0.0);
    run.y.assign(n + 1, 0.0);
    run.z.assign(nd == 3 ? n + 1 : 0, 0.0);
    for (size_t p = 0; p < n; ++p) {
        run.x[p + 1] = o[p];
        run.y[p + 1] = o[n + p];
        if (nd == 3)
            run.z[p + 1] = o[2 * n + p];
    }
    run.iperm = std::move(wk.iperm);
    run.stress = stress;
}

void rankpairs(TarrayD& dist, int ntbnd, TarrayI& iperm) {
    Tmdswork wk;
    reservebuckets(wk);
    wk.keys.assign(static_cast<size_t>(std::max(ntbnd, 0)) + 1, 0);
    wk.keys2.assign(static_cast<size_t>(std::max(ntbnd, 0)) + 1, 0);
    iperm.assign(static_cast<size_t>(std::max(ntbnd, 0)) + 1, 0);
    uint64_t any = 0, all = ~uint64_t{0};
    for (int k = 1; k <= ntbnd; ++k) {
        any |= bitsof(dist[k]);
        all &= bitsof(dist[k]);
    }
    if (ntbnd > 0)
        rank(wk, dist, ntbnd, iperm, any, all);
}

namespace {

// Runs the given starts on worker threads, each run handed out once; a run's result is announced
// as soon as it is complete.
class Truns {
public:
    Truns(const Tpairranks& ranks, int nd, std::vector<std::vector<double>> starts)
        : ranks(ranks), nd(nd), starts(std::move(starts)), results(this->starts.size()),
          finished(this->starts.size(), 0), failed(this->starts.size(), 0) {
        // As many workers as processors, runs and memory allow (a run holds two M x M matrices and
        // its lists of pairs; about 1 GiB for all runs at once).
        const double M = ranks.M;
        const double bytes = 16 * M * M + 40.0 * ranks.ntbnd + 1024;
        const size_t bymemory = static_cast<size_t>(std::max(1.0, std::floor(1073741824.0 / bytes)));
        const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
        const size_t count = std::min({static_cast<size_t>(hw), this->starts.size(), bymemory});
        try {
            for (size_t t = 0; t < count; ++t)
                workers.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // Fewer workers, or none: then wait runs each start itself.
        }
    }
    ~Truns() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        for (std::thread& t : workers)
            t.join();
    }
    Truns(const Truns&) = delete;
    Truns& operator=(const Truns&) = delete;
    // Waits for run r (0-based) and hands out its result; std::bad_alloc when the run lacked memory.
    Tmdsrun& wait(size_t r) {
        if (workers.empty()) {
            mds(ranks, nd, std::move(starts[r]), results[r]);
            return results[r];
        }
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [&] { return finished[r] != 0; });
        if (failed[r] != 0)
            throw std::bad_alloc();
        return results[r];
    }

private:
    void work() {
        for (;;) {
            size_t r;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (stopping || next >= starts.size())
                    return;
                r = next++;
            }
            Tmdsrun result;
            bool ok = true;
            try {
                mds(ranks, nd, std::move(starts[r]), result);
            } catch (const std::bad_alloc&) {
                ok = false;
            }
            {
                std::lock_guard<std::mutex> lock(mutex);
                results[r] = std::move(result);
                finished[r] = 1;
                failed[r] = ok ? 0 : 1;
            }
            done.notify_all();
        }
    }
    const Tpairranks& ranks;
    const int nd;
    std::vector<std::vector<double>> starts;
    std::vector<Tmdsrun> results;
    std::vector<char> finished, failed;
    std::vector<std::thread> workers;
    std::mutex mutex;
    std::condition_variable done;
    size_t next = 0;
    bool stopping = false;
};

void orient(TarrayD& axis, int M) {
    if (axis[1] > axis[M])
        for (int i = 1; i <= M; ++i)
            axis[i] = -axis[i];
}

} // namespace

double axisshare(const TarrayDD& carr, const TarrayD& axis, int M) {
    const size_t count = static_cast<size_t>(M) * (M - 1) / 2;
    TarrayD dis(count + 1, 0.0), diff(count + 1, 0.0);
    size_t k = 0;
    for (int i = 1; i <= M; ++i)
        for (int j = 1; j < i; ++j) {
            ++k;
            dis[k] = carr[i][j];
            diff[k] = std::abs(axis[i] - axis[j]);
        }
    const double den = vecstd(dis) * vecstd(diff);
    if (den == 0 || !std::isfinite(den))
        return 0;
    const double r = std::clamp(veccov(dis, diff, static_cast<int>(count)) / den, 0.0, 1.0);
    return r * r;
}

double envcorrelation(const TarrayD& axis, const TarrayD& variable, int M) {
    const double den = vecstd(axis) * vecstd(variable);
    if (den == 0 || !std::isfinite(den))
        return 0;
    return std::clamp(veccov(axis, variable, M) / den, -1.0, 1.0);
}

bool ordinate(const TarrayDD& carr, int M, int nd, const std::function<bool(int run)>& beforerun, Tnmdsresult& result) {
    const Tpairranks ranks = prep(carr, M);
    if (!beforerun(1))
        return false;
    // The starts in run order: principal coordinates, then the random ones.
    std::vector<std::vector<double>> starts;
    starts.push_back(pcostart(carr, M, nd));
    for (int run = 2; run <= NUMRUNS; ++run)
        starts.push_back(randomstart(M, nd));
    Truns runs(ranks, nd, std::move(starts));
    Tnmdsresult best;
    best.beststress = MISSING;
    const Tmdsrun* kept = nullptr;
    for (int run = 1; run <= NUMRUNS; ++run) {
        if (run > 1 && !beforerun(run))
            return false;
        Tmdsrun& r = runs.wait(static_cast<size_t>(run - 1));
        for (int c = 0; c < r.coincide; ++c)
            nlmessage("All points coincide");
        if (best.beststress > r.stress) {
            best.beststress = r.stress;
            kept = &r;
        }
    }
    best.M = M;
    best.nd = nd;
    best.vec1 = kept->x;
    best.vec2 = kept->y;
    best.vec3 = kept->z;
    best.shepvec1.assign(static_cast<size_t>(ranks.ntbnd) + 1, 0.0);
    best.shepvec2.assign(static_cast<size_t>(ranks.ntbnd) + 1, 0.0);
    for (int r = 1; r <= ranks.ntbnd; ++r) {
        best.shepvec1[r] = ranks.lo[static_cast<size_t>(kept->iperm[r])];
        best.shepvec2[r] = r;
    }
    if (nd == 2)
        alignpca2d(best.vec1, best.vec2, M);
    else
        alignpca3d(best.vec1, best.vec2, best.vec3, M);
    orient(best.vec1, M);
    orient(best.vec2, M);
    best.ax1r2 = axisshare(carr, best.vec1, M);
    best.ax2r2 = axisshare(carr, best.vec2, M);
    if (nd == 3) {
        orient(best.vec3, M);
        best.ax3r2 = axisshare(carr, best.vec3, M);
    }
    result = std::move(best);
    return true;
}

void envcorrelations(Tnmdsresult& r, const TarrayDD& data, int E) {
    r.envN = E;
    r.envcorr1.assign(static_cast<size_t>(E) + 1, 0.0);
    r.envcorr2.assign(static_cast<size_t>(E) + 1, 0.0);
    r.envcorr3.assign(r.nd == 3 ? static_cast<size_t>(E) + 1 : 0, 0.0);
    TarrayD column(static_cast<size_t>(r.M) + 1, 0.0);
    for (int k = 1; k <= E; ++k) {
        for (int i = 1; i <= r.M; ++i)
            column[i] = data[i][k];
        r.envcorr1[k] = envcorrelation(r.vec1, column, r.M);
        r.envcorr2[k] = envcorrelation(r.vec2, column, r.M);
        if (r.nd == 3)
            r.envcorr3[k] = envcorrelation(r.vec3, column, r.M);
    }
}

std::vector<TarrayD> groupspreads(const Tnmdsresult& r, const TarrayI& groups, int numgroups) {
    std::vector<TarrayD> spreads(static_cast<size_t>(std::max(numgroups, 0)) + 1);
    for (int g = 1; g <= numgroups; ++g) {
        double c[3] = {0, 0, 0};
        int count = 0;
        for (int i = 1; i <= r.M; ++i)
            if (groups[i] == g) {
                c[0] += r.vec1[i];
                c[1] += r.vec2[i];
                if (r.nd == 3)
                    c[2] += r.vec3[i];
                ++count;
            }
        if (count == 0)
            continue;
        for (double& v : c)
            v /= count;
        TarrayD& list = spreads[static_cast<size_t>(g)];
        list.push_back(0.0);
        for (int i = 1; i <= r.M; ++i)
            if (groups[i] == g) {
                double ss = (r.vec1[i] - c[0]) * (r.vec1[i] - c[0]) + (r.vec2[i] - c[1]) * (r.vec2[i] - c[1]);
                if (r.nd == 3)
                    ss += (r.vec3[i] - c[2]) * (r.vec3[i] - c[2]);
                list.push_back(std::sqrt(ss));
            }
    }
    return spreads;
}

} // namespace nmds
