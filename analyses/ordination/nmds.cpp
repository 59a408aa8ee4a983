#include "analyses/ordination/nmds.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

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
    std::vector<int32_t> f;    // [1..ntbnd] forces of the pairs (whole numbers), in pair order
    std::vector<double> wrow;  // the distances of one point from all points
    std::vector<double> frow;  // the forces of its pairs
    TarrayI iperm, ipermt;     // [1..ntbnd] rankings of the configuration and of the trial
    // The radix sort's words, with its second buffer, and the terms of one point's move.
    std::vector<uint64_t> keys, keys2;
    std::vector<double> terms;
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

// The words u[0..length-1] (a 32-bit key over the number of its pair, all distinct) into ascending
// order by the bytes of their keys below bit keybits (the higher ones they share), stable, with
// spare[0..length-1] as the second buffer: by insertion when they are few, else by a radix sort
// that skips the bytes that all the words share. The sorted words end in u.
void sortbytes(uint64_t* u, uint64_t* spare, size_t length, int keybits) {
    constexpr size_t INSERTION = 48;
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
    uint64_t* from = u;
    uint64_t* to = spare;
    uint32_t counts[4][256] = {};
    const int passes = (keybits + 7) / 8;
    for (size_t k = 0; k < length; ++k)
        for (int d = 0; d < passes; ++d)
            ++counts[d][(from[k] >> (32 + 8 * d)) & 0xFF];
    for (int d = 0; d < passes; ++d) {
        uint32_t* c = counts[d];
        const int shift = 32 + 8 * d;
        if (c[(from[0] >> shift) & 0xFF] == length)
            continue;
        uint32_t sum = 0;
        for (int v = 0; v < 256; ++v) {
            const uint32_t t = c[v];
            c[v] = sum;
            sum += t;
        }
        for (size_t k = 0; k < length; ++k) {
            const uint64_t x = from[k];
            to[c[(x >> shift) & 0xFF]++] = x;
        }
        std::swap(from, to);
    }
    if (from != u)
        std::copy(from, from + length, u);
}

// Words beyond the caches of a core and its share of the common one (8 MiB) are sorted in buckets
// by a more precise key.
constexpr size_t BUCKETED = size_t{1} << 20;

// The words w[0..n-1] (a 32-bit key over the number of its pair, all distinct) into ascending
// order, which is the stable order of their keys, with out[0..n-1] as the second buffer; the
// highest bit of differ is the highest in which keys differ. Returns the buffer that holds the
// sorted words. From BUCKETED words on, a first pass puts them into buckets (about 512 words each on
// average) by the highest bits in which the keys differ, so that each bucket is sorted within the
// caches.
uint64_t* sortwords(uint64_t* w, uint64_t* out, size_t n, uint32_t differ) {
    if (n < 2 || differ == 0)
        return w; // one key: the pairs stay in order
    constexpr int BUCKETBITS = 11;
    const int top = 31 - __builtin_clz(differ); // the highest bit in which keys differ
    if (n < BUCKETED) {
        sortbytes(w, out, n, top + 1);
        return w;
    }
    const int wanted = std::min(BUCKETBITS, 63 - __builtin_clzll(n) - 9);
    const int bits = std::min(wanted, top + 1);
    const int shift = 32 + top + 1 - bits;
    const uint64_t mask = (uint64_t{1} << bits) - 1;
    const size_t buckets = size_t{1} << bits;
    uint32_t start[(1 << BUCKETBITS) + 1] = {}, next[1 << BUCKETBITS];
    for (size_t k = 0; k < n; ++k)
        ++start[((w[k] >> shift) & mask) + 1];
    for (size_t b = 1; b <= buckets; ++b)
        start[b] += start[b - 1];
    std::copy(start, start + buckets, next);
    for (size_t k = 0; k < n; ++k)
        out[next[(w[k] >> shift) & mask]++] = w[k];
    for (size_t b = 0; b < buckets; ++b)
        sortbytes(out + start[b], w + start[b], start[b + 1] - start[b], shift - 32);
    return out;
}

// The bits of a distance.
uint64_t bitsof(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof(double));
    return bits;
}

// The ranking of the current distances (non-negative, so their bit patterns sort like their
// values): a stable sort of words that hold a 32-bit key of a distance over the number of its pair,
// then insertion by the whole distance within the runs of equal keys. The key is the high half of
// the pattern; for many distances (from BUCKETED on), the 32 bits of the pattern from the highest
// bit that differs between distances down (the bits above it are shared by all), so that equal keys,
// whose distances are read in rank order, are rare. Either key sorts like the distances. Without two
// equal distances any sort gives the one permutation SPSORT gives; where two are equal the order of
// the ties matters, and SPSORT ranks them.
void rank(Tmdswork& wk, TarrayD& dist, int ntbnd, TarrayI& iperm) {
    const size_t n = static_cast<size_t>(ntbnd);
    uint64_t* words = wk.keys.data();
    int shift = 32;
    uint64_t any = 0, all = ~uint64_t{0}; // the bits set in some pattern, in every pattern
    if (n >= BUCKETED) {
        for (size_t k = 1; k <= n; ++k) {
            any |= bitsof(dist[k]);
            all &= bitsof(dist[k]);
        }
        const uint64_t differ = any ^ all;
        shift = differ == 0 ? 0 : std::max(0, 63 - __builtin_clzll(differ) - 31);
    }
    uint64_t differ = 0; // the bits in which keys differ
    for (size_t k = 0; k < n; ++k) {
        words[k] = (bitsof(dist[k + 1]) >> shift) << 32 | static_cast<uint64_t>(k + 1);
        differ |= (words[k] ^ words[0]) >> 32;
    }
    uint64_t* from = sortwords(words, wk.keys2.data(), n, static_cast<uint32_t>(differ));
    // Within a run of equal keys (pairs in ascending order, as the stable sort leaves them),
    // insertion by the whole distance. (Long runs of nearly equal distances would make this
    // quadratic: SPSORT then ranks them all.)
    const auto whole = [&](uint64_t w) {
        uint64_t bits;
        std::memcpy(&bits, &dist[w & 0xFFFFFFFFu], sizeof(double));
        return bits;
    };
    // Each distance of a run is read once, into (distance, word) pairs sorted there.
    size_t budget = 4 * n + 64;
    bool ties = false;
    std::pair<uint64_t, uint64_t> run[64];
    // The distances of the runs some way ahead are asked for early (they lie anywhere in dist).
    constexpr size_t AHEAD = 64;
    size_t asked = 1;
    for (size_t k0 = 0; k0 < n;) {
        for (; asked < n && asked <= k0 + AHEAD; ++asked)
            if ((from[asked] >> 32) == (from[asked - 1] >> 32)) {
                __builtin_prefetch(&dist[from[asked] & 0xFFFFFFFFu]);
                __builtin_prefetch(&dist[from[asked - 1] & 0xFFFFFFFFu]);
            }
        size_t k1 = k0 + 1;
        while (k1 < n && (from[k1] >> 32) == (from[k0] >> 32))
            ++k1;
        const size_t length = k1 - k0;
        if (length > 1 && length <= 64) {
            for (size_t x = 0; x < length; ++x)
                run[x] = {whole(from[k0 + x]), from[k0 + x]};
            for (size_t x = 1; x < length; ++x) {
                const std::pair<uint64_t, uint64_t> e = run[x];
                size_t q = x;
                while (q > 0 && run[q - 1].first > e.first) {
                    run[q] = run[q - 1];
                    --q;
                }
                run[q] = e;
                if (x - q > budget) {
                    int ier = 0;
                    SPSORT(dist, ntbnd, iperm, 1, ier);
                    return;
                }
                budget -= x - q;
            }
            for (size_t x = 0; x < length; ++x) {
                from[k0 + x] = run[x].second;
                ties = ties || (x > 0 && run[x].first == run[x - 1].first);
            }
        } else if (length > 1) {
            for (size_t k = k0 + 1; k < k1; ++k) {
                const uint64_t w = from[k];
                const uint64_t key = whole(w);
                size_t q = k;
                while (q > k0 && whole(from[q - 1]) > key) {
                    from[q] = from[q - 1];
                    --q;
                }
                from[q] = w;
                if (k - q > budget) {
                    int ier = 0;
                    SPSORT(dist, ntbnd, iperm, 1, ier);
                    return;
                }
                budget -= k - q;
            }
            for (size_t k = k0 + 1; k < k1 && !ties; ++k)
                ties = whole(from[k]) == whole(from[k - 1]);
        }
        k0 = k1;
    }
    if (ties) {
        int ier = 0;
        SPSORT(dist, ntbnd, iperm, 1, ier);
        return;
    }
    for (size_t k = 0; k < n; ++k)
        iperm[k + 1] = static_cast<int32_t>(from[k] & 0xFFFFFFFFu);
}

// How far ahead the loops in the order of the distances ask for the data of a pair.
constexpr int PAIRAHEAD = 24;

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

// The distances of configuration c in pair order into dist, their ranking into iperm and the stress
// of that ranking.
double evaluate(const Tpairranks& ranks, int nd, const std::vector<double>& c, TarrayD& dist, TarrayI& iperm,
                Tmdswork& wk) {
    const size_t n = static_cast<size_t>(ranks.M);
    size_t k = 0;
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            double ss = 0;
            for (int s = 0; s < nd; ++s) {
                const double diff = c[s * n + i] - c[s * n + j];
                ss += diff * diff;
            }
            dist[++k] = std::sqrt(ss);
        }
    if (ranks.ntbnd < 1)
        return 0.0;
    rank(wk, dist, ranks.ntbnd, iperm);
    return stressof(ranks, iperm);
}

// The terms of one point's move along one dimension (a point at distance 0, the point itself too,
// gives 0): the products are formed for every j and then kept or not, so that the loop vectorises.
__attribute__((target_clones("avx2", "default"))) void pointterms(const double* ms, double mi, const double* fi,
                                                                  const double* wi, size_t n, double* terms) {
    for (size_t j = 0; j < n; ++j) {
        const bool apart = wi[j] != 0;
        const double product = (ms[j] - mi) * fi[j];
        const double num = apart ? product : 0.0;
        terms[j] = num / (apart ? wi[j] : 1.0);
    }
}

// The direction in which every point of the configuration m moves (before the step): the force of
// each pair is how far its obtained rank lies outside its target interval, and point i goes by
// - sum over the points j apart from it of (m[j] - m[i]) f[i][j] / w[i][j].
void direction(const Tpairranks& ranks, int nd, const std::vector<double>& m, Tmdswork& wk) {
    const size_t n = static_cast<size_t>(ranks.M);
    const Tinterval* interval = ranks.interval.data();
    int32_t* f = wk.f.data();
    for (int r = 1; r <= ranks.ntbnd; ++r) {
        if (r + PAIRAHEAD <= ranks.ntbnd) {
            __builtin_prefetch(interval + wk.iperm[r + 2 * PAIRAHEAD < ranks.ntbnd ? r + 2 * PAIRAHEAD : ranks.ntbnd]);
            __builtin_prefetch(f + wk.iperm[r + PAIRAHEAD], 1);
        }
        const size_t k = static_cast<size_t>(wk.iperm[r]);
        const int lo = interval[k].lo, hi = interval[k].hi;
        f[k] = r < lo ? lo - r : (r > hi ? hi - r : 0);
    }
    // Pair (i, j), i < j, sits at k = i·n - i(i + 1)/2 + j - i (1-based): the pairs of a point with
    // the points before it lie one per row of pairs, those with the points after it side by side.
    const double* dist = wk.dist.data();
    double* wi = wk.wrow.data();
    double* fi = wk.frow.data();
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < i; ++j) {
            const size_t k = j * n - j * (j + 1) / 2 + i - j;
            wi[j] = dist[k];
            fi[j] = f[k];
        }
        wi[i] = 0;
        fi[i] = 0;
        const size_t first = i * n - i * (i + 1) / 2 + 1; // the pair (i, i + 1)
        for (size_t j = i + 1; j < n; ++j) {
            wi[j] = dist[first + j - i - 1];
            fi[j] = f[first + j - i - 1];
        }
        for (int s = 0; s < nd; ++s) {
            const double* ms = &m[s * n];
            const double mi = ms[i];
            // The terms first (a point at distance 0, i itself too, and a pair without force give a
            // zero term), then their sum in order.
            double* terms = wk.terms.data();
            pointterms(ms, mi, fi, wi, n, terms);
            double sum = 0;
            for (size_t j = 0; j < n; ++j)
                sum += terms[j];
            wk.dir[s * n + i] = -sum;
        }
    }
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
    wk.wrow.assign(n, 0.0);
    wk.frow.assign(n, 0.0);
    wk.iperm.assign(static_cast<size_t>(ntbnd) + 1, 0);
    wk.ipermt.assign(static_cast<size_t>(ntbnd) + 1, 0);
    wk.keys.assign(static_cast<size_t>(ntbnd) + 1, 0);
    wk.keys2.assign(static_cast<size_t>(ntbnd) + 1, 0);
    wk.terms.assign(n, 0.0);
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
    wk.keys.assign(static_cast<size_t>(std::max(ntbnd, 0)) + 1, 0);
    wk.keys2.assign(static_cast<size_t>(std::max(ntbnd, 0)) + 1, 0);
    iperm.assign(static_cast<size_t>(std::max(ntbnd, 0)) + 1, 0);
    if (ntbnd > 0)
        rank(wk, dist, ntbnd, iperm);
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
