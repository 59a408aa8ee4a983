/*
 * Draws random numbers from two independent sources: a seedable generator with a shuffle table,
 * behind the uniform, normal, gamma, binomial and shuffling functions, and a Mersenne Twister
 * behind the platform functions and the random two-way tables. Both are shared objects with a
 * mutex of their own, locked at the exported level; the member functions and binomial expect the
 * lock to be held. Callers share one sequence per source, so results depend on earlier draws, and
 * setseed has no effect on rcont2.
 */
#include "numlib/random.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <random>

namespace {

// ---------------------------------------------------------------------------------------------
// The library generator: state, shuffle table and the normal-deviate cache under one mutex.

constexpr int32_t IA = 16807, IM = 2147483647, IQ = 127773, IR = 2836, NTAB = 32;
constexpr int32_t NDIV = 1 + (IM - 1) / NTAB; // 67108864
constexpr double RNMX = 0.9999999;

// std::mutex is not recursive, so uniform() and normal() must not lock it, and code that holds it
// calls them rather than ran1 or gasdev.
struct Generator {
    std::mutex mutex;
    int32_t state = 0;
    int32_t last = 0;
    int32_t table[NTAB] = {};
    int32_t gasflag = 0;
    double gascached = 0.0;

    // x := IA x mod IM for 0 <= x < IM. IM = 2^31 - 1, so the product splits into its low 31 bits
    // plus the rest shifted down (the same numbers as Schrage's method, with a shorter chain).
    static inline void step(int32_t& x) {
        const uint64_t p = static_cast<uint64_t>(static_cast<uint32_t>(x)) * IA;
        uint32_t r = static_cast<uint32_t>((p & static_cast<uint32_t>(IM)) + (p >> 31));
        if (r >= static_cast<uint32_t>(IM))
            r -= static_cast<uint32_t>(IM);
        x = static_cast<int32_t>(r);
    }

    // ran1 with the mutex held by the caller.
    double uniform() {
        // A negative state asks for a new table: setseed(-5) restarts from 5, while setseed(5) on
        // a built table replaces the state and leaves the old entries to be used up. An untouched
        // generator, with 0 in both fields, starts as from seed 1.
        if (state < 0 || last == 0) {
            state = -state < 1 ? 1 : -state;
            for (int j = NTAB + 7; j >= 0; --j) {
                step(state);
                if (j < NTAB)
                    table[j] = state;
            }
            last = table[0];
        }
        step(state);
        // The previous output picks the slot; the slot's old number is returned and the new state
        // takes its place.
        const int j = last / NDIV;
        last = table[j];
        table[j] = state;
        const double r = last / 2147483647.0;
        return r > RNMX ? RNMX : r;
    }

    double normal() {
        // Deviates come in pairs, so a call that finds one cached draws no uniforms. setseed does
        // not clear the cache; a repeatable run needs resetgasdev(0) as well.
        if (gasflag != 0) {
            gasflag = 0;
            return gascached;
        }
        double s, t, rsq;
        // Polar method: points outside the unit circle are redrawn, and so is the centre, where
        // the logarithm and the division would fail. With s = 0.6 and t = 0.3, rsq is 0.45 and fac
        // 1.884, so 0.565 is returned and 1.130 cached.
        do {
            s = 2.0 * uniform() - 1.0;
            t = 2.0 * uniform() - 1.0;
            rsq = s * s + t * t;
        } while (rsq >= 1.0 || rsq == 0.0);
        const double fac = std::sqrt(-2.0 * std::log(rsq) / rsq);
        gascached = s * fac;
        gasflag = 1;
        return t * fac;
    }
};

Generator& generator() {
    static Generator g;
    return g;
}

// Stirling-formula correction term of the binomial squeeze.
inline double stirlingterm(double y) {
    const double y2 = y * y;
    return (13860.0 - (462.0 - (132.0 - (99.0 - 140.0 / y2) / y2) / y2) / y2) / y / 166320.0;
}

// bnldev with the mutex held.
int64_t binomial(Generator& g, int64_t n, double p) {
    if (p >= 0.9999999)
        return n;
    if (p <= 1e-7 || n == 0)
        return 0;
    // The work is done for the rarer outcome, pp <= 0.5, and mirrored at the end: n = 10 and p =
    // 0.8 with ix = 3 give 7.
    const double pp = std::min(p, 1.0 - p);
    const double q = 1.0 - pp;
    const double np = static_cast<double>(n) * pp;
    int64_t ix = 0;
    if (np > 30.0) {
        // BTPE (Kachitvichyanukul and Schmeiser).
        const double ffm = np + pp;
        // m is the most likely count. For n = 100 and p = 0.4, m = 40, npq = 24 and p1 = 7.5, so
        // the central part runs from xl = 33 to xr = 48.
        const int64_t m = static_cast<int64_t>(ffm);
        const double npq = np * q;
        const double p1 = std::trunc(2.195 * std::sqrt(npq) - 4.6 * q) + 0.5;
        const double xm = m + 0.5;
        const double xl = xm - p1;
        const double xr = xm + p1;
        const double c = 0.134 + 20.5 / (15.3 + m);
        double h = (ffm - xl) / (ffm - xl * pp);
        const double xll = h * (1.0 + 0.5 * h);
        h = (xr - ffm) / (xr * q);
        const double xlr = h * (1.0 + 0.5 * h);
        // Running areas of the envelope: the triangle up to p1, the parallelograms beside it up to
        // p2, the left tail to p3 and the right tail to p4. u chooses the region; v serves for the
        // position, the height or both.
        const double p2 = p1 * (1.0 + c + c);
        const double p3 = p2 + c / xll;
        const double p4 = p3 + c / xlr;
        for (;;) {
            const double u = g.uniform() * p4;
            double v = g.uniform();
            // The triangle lies below the scaled binomial, so a draw from it needs no acceptance
            // test.
            if (u <= p1) {
                ix = static_cast<int64_t>(xm - p1 * v + u);
                break;
            }
            if (u <= p2) {
                const double x = xl + (u - p1) / c;
                v = v * c + 1.0 - std::fabs(xm - x) / p1;
                if (v > 1.0 || v <= 0.0)
                    continue;
                ix = static_cast<int64_t>(x);
            } else if (u <= p3) {
                ix = static_cast<int64_t>(xl + std::log(v) / xll);
                if (ix < 0)
                    continue;
                v = v * (u - p2) * xll;
            } else {
                ix = static_cast<int64_t>(xr - std::log(v) / xlr);
                if (ix > n)
                    continue;
                v = v * (u - p3) * xlr;
            }
            const int64_t k = std::llabs(ix - m);
            if (k <= 20 || k >= npq / 2.0 - 1.0) {
                // Explicit evaluation of f(ix)/f(m) by recursion.
                double f = 1.0;
                // The ratio of neighbouring probabilities is gg/i - r = (n + 1 - i)·pp / (i·q).
                // For n = 100, pp = 0.4, m = 40 and ix = 41 it is 60·0.4 / (41·0.6) = 0.976, so v
                // up to that is accepted. Below m the ratios are divided out instead.
                const double r = pp / q;
                const double gg = (static_cast<double>(n) + 1.0) * r;
                if (m < ix) {
                    for (int64_t i = m + 1; i <= ix; ++i)
                        f *= gg / static_cast<double>(i) - r;
                } else if (m > ix) {
                    for (int64_t i = ix + 1; i <= m; ++i)
                        f /= gg / static_cast<double>(i) - r;
                }
                if (v <= f)
                    break;
            } else {
                // Squeeze on ln f(ix)/f(m), then the Stirling-formula bound.
                const double dk = static_cast<double>(k);
                // t is the normal approximation of the log ratio and rho its error margin. Outside
                // t ± rho the decision is made at once; the costly bound is computed just for the
                // band between.
                const double rho = (dk / npq) * ((dk * (dk / 3.0 + 0.625) + 0.1666666666666) / npq + 0.5);
                const double t = -dk * dk / (2.0 * npq);
                const double alv = std::log(v);
                if (alv < t - rho)
                    break;
                if (alv > t + rho)
                    continue;
                const double a = static_cast<double>(ix) + 1.0;
                const double b = static_cast<double>(m) + 1.0;
                const double z = static_cast<double>(n) + 1.0 - static_cast<double>(m);
                const double w = static_cast<double>(n) - static_cast<double>(ix) + 1.0;
                const double bound = xm * std::log(b / a) + (static_cast<double>(n - m) + 0.5) * std::log(z / w) +
                                     static_cast<double>(ix - m) * std::log(w * pp / (a * q)) + stirlingterm(b) +
                                     stirlingterm(z) + stirlingterm(a) + stirlingterm(w);
                if (alv <= bound)
                    break;
            }
        }
    } else {
        // Inversion.
        const double qn = std::pow(q, static_cast<double>(n));
        const double r = pp / q;
        const double gg = r * (static_cast<double>(n) + 1.0);
        double u = g.uniform();
        double f = qn;
        ix = 0;
        // Walks up from 0, taking probabilities off u until u falls inside one. For n = 2 and p =
        // 0.5, u = 0.6 exceeds f = 0.25 and becomes 0.35; f becomes 0.25·(3 - 1) = 0.5, and the
        // result is 1.
        while (u >= f) {
            // With a mean of at most 30, counts above 110 are practically out of reach; getting
            // there means that rounding has left u over, so the walk restarts with a new u.
            if (ix > 110) {
                u = g.uniform();
                ix = 0;
                f = qn;
            } else {
                u -= f;
                ++ix;
                f *= gg / static_cast<double>(ix) - r;
            }
        }
    }
    return p > 0.5 ? n - ix : ix;
}

// ---------------------------------------------------------------------------------------------
// The platform generator.

struct PlatformGenerator {
    std::mutex mutex;
    std::mt19937 engine{static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count())};

    double uniform() {
        // 27 and 26 high bits join into a 53-bit fraction, the full precision of a double: (a·2^26
        // + b) / 2^53. The result can be 0 and stays below 1.
        const uint32_t a = engine() >> 5, b = engine() >> 6;
        return (a * 67108864.0 + b) / 9007199254740992.0;
    }
};

PlatformGenerator& platform() {
    static PlatformGenerator g;
    return g;
}

} // namespace

void setseed(int32_t seed) {
    Generator& g = generator();
    std::lock_guard<std::mutex> lock(g.mutex);
    g.state = seed;
}

void resetgasdev(int32_t flag) {
    Generator& g = generator();
    std::lock_guard<std::mutex> lock(g.mutex);
    g.gasflag = flag;
}

double ran1() {
    Generator& g = generator();
    std::lock_guard<std::mutex> lock(g.mutex);
    return g.uniform();
}

void ran1fill(TarrayD& v, int n) {
    Generator& g = generator();
    std::lock_guard<std::mutex> lock(g.mutex);
    if (n < 1)
        return;
    v[1] = g.uniform(); // builds the table after a reseed
    // The rest of the batch on local copies of the state (kept in registers).
    int32_t state = g.state, last = g.last;
    int32_t table[NTAB];
    std::copy(std::begin(g.table), std::end(g.table), table);
    double* out = v.data();
    for (int i = 2; i <= n; ++i) {
        // Same steps as uniform() without its reseed test, so the batch equals n calls of ran1. A
        // change to the algorithm has to be made here, in uniform() and in shufflepass alike.
        Generator::step(state);
        const int j = last / NDIV;
        last = table[j];
        table[j] = state;
        const double r = last / 2147483647.0;
        out[i] = r > RNMX ? RNMX : r;
    }
    g.state = state;
    g.last = last;
    std::copy(std::begin(table), std::end(table), g.table);
}

namespace {

// One Fisher-Yates pass over a[1..n] (k from n down to 2: m = trunc(k ran1) + 1, swap a[m] and a[k])
// with the generator locked once and its state in locals, so that the draws and the swaps overlap.
template <class T> void shufflepass(T* a, int n) {
    Generator& g = generator();
    std::lock_guard<std::mutex> lock(g.mutex);
    if (n < 2)
        return;
    const double u0 = g.uniform(); // builds the table after a reseed
    // u0 is at most 0.9999999, so the slot lies in 1..n: n = 5 and u0 = 0.5 pick slot 3.
    std::swap(a[static_cast<int>(n * u0) + 1], a[n]);
    int32_t state = g.state, last = g.last;
    int32_t table[NTAB];
    std::copy(std::begin(g.table), std::end(g.table), table);
    for (int k = n - 1; k >= 2; --k) {
        Generator::step(state);
        const int j = last / NDIV;
        last = table[j];
        table[j] = state;
        double r = last / 2147483647.0;
        r = r > RNMX ? RNMX : r;
        std::swap(a[static_cast<int>(k * r) + 1], a[k]);
    }
    g.state = state;
    g.last = last;
    std::copy(std::begin(table), std::end(table), g.table);
}

} // namespace

// Both overloads use the same n - 1 draws, so equal generator states give equal permutations for
// real and integer arrays.
void ran1shuffle(TarrayD& a, int n) { shufflepass(a.data(), n); }
void ran1shuffle(TarrayI& a, int n) { shufflepass(a.data(), n); }

double gasdev() {
    Generator& g = generator();
    std::lock_guard<std::mutex> lock(g.mutex);
    return g.normal();
}

void gasdevfill(TarrayD& v, int n) {
    Generator& g = generator();
    std::lock_guard<std::mutex> lock(g.mutex);
    for (int i = 1; i <= n; ++i)
        v[i] = g.normal();
}

double gamdev(int32_t a) {
    if (a <= 0)
        return 0.0;
    Generator& g = generator();
    std::lock_guard<std::mutex> lock(g.mutex);
    if (a < 6) {
        double x = 1.0;
        for (int j = 1; j <= a; ++j)
            x *= g.uniform();
        return -std::log(x);
    }
    for (;;) {
        double c, d;
        do {
            c = 2.0 * g.uniform() - 1.0;
            d = 2.0 * g.uniform() - 1.0;
        } while (c * c + d * d > 1.0);
        // Rejection for larger a: y is the tangent of a random angle, so x follows a Lorentzian
        // centred on am. For a = 6 and y = 0.5: am = 5, s = 3.317, x = 6.658 and e = 0.997, so
        // nearly any uniform accepts it.
        const double y = d / c;
        const double am = a - 1;
        const double s = std::sqrt(2.0 * am + 1.0);
        const double x = s * y + am;
        if (x <= 0.0)
            continue;
        const double e = (1.0 + y * y) * std::exp(am * std::log(x / am) - s * y);
        if (g.uniform() <= e)
            return x;
    }
}

int64_t bnldev(int64_t n, double p) {
    Generator& g = generator();
    std::lock_guard<std::mutex> lock(g.mutex);
    return binomial(g, n, p);
}

void bnldevmultinomial(int64_t n, const double* p, int k, int64_t* counts) {
    Generator& g = generator();
    std::lock_guard<std::mutex> lock(g.mutex);
    int64_t remaining = n;
    double c = 0.0;
    for (int i = 1; i <= k; ++i) {
        // Cell i takes a binomial share of what the earlier cells left. For p = 0.5, 0.3, 0.2 the
        // shares are 0.5, 0.6 and about 1; the last makes binomial return the whole remainder, so
        // the counts sum to n.
        counts[i] = binomial(g, remaining, p[i] / (1.0 - c));
        remaining -= counts[i];
        c += p[i];
    }
}

// ---------------------------------------------------------------------------------------------
// Random two-way tables

void rcont2(int32_t nrow, int32_t ncol, const TarrayI& nrowt, const TarrayI& ncolt, TarrayI& jwork, TarrayII& matrix,
            bool& key, int32_t& ifault, int32_t& ntotal, int32_t& nrowm, int32_t& ncolm, TarrayD& fact) {
    ifault = 0;
    // Checks and tables are made on the first call for a set of margins; with key true, ntotal,
    // nrowm, ncolm and fact must still hold their values from then. Set key back to false for
    // other margins, and also after a nonzero ifault.
    if (!key) {
        key = true;
        if (nrow <= 1) {
            ifault = 1;
            return;
        }
        if (ncol <= 1) {
            ifault = 2;
            return;
        }
        for (int i = 1; i <= nrow; ++i)
            if (nrowt[i] < 1) {
                ifault = 3;
                return;
            }
        int64_t total = 0, rowtotal = 0;
        for (int j = 1; j <= ncol; ++j) {
            if (ncolt[j] < 1) {
                ifault = 4;
                return;
            }
            total += ncolt[j];
        }
        if (total > 30000) {
            ifault = 5;
            return;
        }
        for (int i = 1; i <= nrow; ++i)
            rowtotal += nrowt[i];
        if (rowtotal != total) {
            ifault = 6; // the margins do not describe one table
            return;
        }
        ntotal = static_cast<int32_t>(total);
        // fact[i + 1] holds ln i!, so ln 0! has a place and the entries run from 1 to ntotal + 1.
        fact[1] = 0.0;
        for (int i = 1; i <= ntotal; ++i)
            fact[i + 1] = fact[i] + std::log(static_cast<double>(i));
        nrowm = nrow - 1;
        ncolm = ncol - 1;
    }

    PlatformGenerator& pg = platform();
    std::lock_guard<std::mutex> lock(pg.mutex);
    for (int m = 1; m <= ncolm; ++m)
        jwork[m] = ncolt[m];
    int64_t jc = ntotal, ib = 0;
    for (int l = 1; l <= nrowm; ++l) {
        int64_t ia = nrowt[l];
        int64_t ic = jc;
        jc -= ia;
        bool rowdone = false;
        for (int m = 1; m <= ncolm; ++m) {
            const int64_t id = jwork[m];
            const int64_t ie = ic;
            ic -= id;
            // ia is what the row still needs, id what the column still has and ie the total left.
            // A cell value v leaves the other three parts of this 2 x 2 split as ia - v, id - v
            // and ii + v.
            ib = ie - ia;
            const int64_t ii = ib - id;
            if (ie == 0) {
                for (int j = m; j <= ncol; ++j)
                    matrix[l][j] = 0;
                ia = 0;
                rowdone = true;
                break;
            }
            double u = pg.uniform();
            int64_t value = 0;
            for (;;) {
                // Starts at the rounded conditional mean and sums probabilities outward until they
                // reach u. For ia = 3, id = 4, ie = 10, nlm is 1 with x = 0.5; if u = 0.7, one
                // step up adds 0.5·6 / (2·5) = 0.3 and the cell becomes 2.
                int64_t nlm = static_cast<int64_t>(static_cast<double>(ia * id) / static_cast<double>(ie) + 0.5);
                double x = std::exp(fact[ia + 1] + fact[ib + 1] + fact[ic + 1] + fact[id + 1] - fact[ie + 1] -
                                    fact[nlm + 1] - fact[id - nlm + 1] - fact[ia - nlm + 1] - fact[ii + nlm + 1]);
                if (x >= u) {
                    value = nlm;
                    break;
                }
                double sumprb = x, y = x;
                int64_t nll = nlm;
                bool lsp = false, lsm = false, found = false;
                while (!found) {
                    // One step upward, unless that side is exhausted.
                    if (!lsp) {
                        const int64_t j = (id - nlm) * (ia - nlm);
                        if (j == 0) {
                            lsp = true;
                        } else {
                            ++nlm;
                            x = x * static_cast<double>(j) / static_cast<double>(nlm * (ii + nlm));
                            sumprb += x;
                            if (sumprb >= u) {
                                value = nlm;
                                found = true;
                                break;
                            }
                        }
                    }
                    // Downward steps: one, or as many as needed when the upper side is exhausted.
                    while (!lsm) {
                        const int64_t j = nll * (ii + nll);
                        if (j == 0) {
                            lsm = true;
                            break;
                        }
                        --nll;
                        y = y * static_cast<double>(j) / static_cast<double>((id - nll) * (ia - nll));
                        sumprb += y;
                        if (sumprb >= u) {
                            value = nll;
                            found = true;
                            break;
                        }
                        if (!lsp)
                            break;
                    }
                    if (found)
                        break;
                    // The whole range is summed, yet u lies above it through rounding; a new u
                    // scaled to the sum restarts the search for this cell.
                    if (lsp && lsm) {
                        u = sumprb * pg.uniform();
                        break;
                    }
                }
                if (found)
                    break;
            }
            matrix[l][m] = static_cast<int32_t>(value);
            ia -= value;
            jwork[m] -= static_cast<int32_t>(value);
        }
        if (!rowdone)
            matrix[l][ncol] = static_cast<int32_t>(ia);
    }
    for (int m = 1; m <= ncolm; ++m)
        matrix[nrow][m] = jwork[m];
    // ib still holds the last row's total over its final two columns, so taking off the entry just
    // stored leaves the corner.
    matrix[nrow][ncol] = static_cast<int32_t>(ib - matrix[nrow][ncolm]);
}

void setplatformseed(uint32_t seed) {
    PlatformGenerator& pg = platform();
    std::lock_guard<std::mutex> lock(pg.mutex);
    pg.engine.seed(seed);
}

double platformrandom() {
    PlatformGenerator& pg = platform();
    std::lock_guard<std::mutex> lock(pg.mutex);
    return pg.uniform();
}

void platformrandomfill(TarrayD& v, int n) {
    PlatformGenerator& pg = platform();
    std::lock_guard<std::mutex> lock(pg.mutex);
    for (int i = 1; i <= n; ++i)
        v[static_cast<size_t>(i)] = pg.uniform();
}

int32_t platformrandomint(int32_t range) {
    // Returns without drawing, so the platform sequence does not advance here.
    if (range <= 1)
        return 0;
    const int32_t v = static_cast<int32_t>(platformrandom() * range);
    return v < range ? v : range - 1;
}
