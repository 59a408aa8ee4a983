/*
 * Measures how often a sequence repeats its own state at each lag and tests that against chance in
 * two ways. autoassoc must run first: it fills the associations and their chi-square p values.
 * norep_perm then compares those associations with the distinct arrangements free of equal
 * neighbours and overwrites the p values. Both count pairs through assocpairs.
 */
#include "analyses/timeseries/autoassoc.h"

#include <algorithm>
#include <cmath>

#include "numlib/distributions.h"
#include "numlib/stats.h"

namespace {

// The association at lag k of a sequence coded as states (-1 = missing): matches over complete
// pairs; P the number of complete pairs.
template <typename T> void assocpairs(const T* s, int n, int k, int& P, int& M, T missing) {
    // For 1, 2, 1, missing, 1 at lag 2 the second pair is skipped and the other two match, so P =
    // 2 and M = 2. At lag 0 M equals P.
    P = 0;
    M = 0;
    for (int j = 1; j <= n - k; ++j) {
        const T a = s[j], b = s[j + k];
        if (a == missing || b == missing)
            continue;
        ++P;
        M += a == b;
    }
}

// The recursive enumeration of the arrangements without repetitions, filling positions from the back.
class Tnorepenumerator {
public:
    Tnorepenumerator(const TarrayD& vec, int n, int cn, Tautoassoc& r, const Tcancelprobe& cancel)
        : n(n), cn(cn), r(r), cancel(cancel), permvec(static_cast<size_t>(n) + 1, 0) {
        // States as small codes, missing as a state of its own (-1).
        TarrayD sorted;
        for (int j = 1; j <= n; ++j)
            if (vec[j] != MISSING)
                sorted.push_back(vec[j]);
        std::sort(sorted.begin(), sorted.end());
        sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
        // 7, 3, missing, 7 becomes 1, 0, -1, 1; finishperm passes -1 to assocpairs as the missing
        // code.
        for (int j = 1; j <= n; ++j)
            permvec[static_cast<size_t>(j)] =
                vec[j] == MISSING
                    ? -1
                    : static_cast<int>(std::lower_bound(sorted.begin(), sorted.end(), vec[j]) - sorted.begin());
        hits.assign(static_cast<size_t>(cn) + 1, 0);
    }
    bool run() {
        enumerate(n);
        return !stopped;
    }
    std::vector<double> hits;
    double totperm = 0;

private:
    void enumerate(int pos) {
        if (stopped)
            return;
        // The probe is asked once in 4096 calls.
        if (cancel && (++calls & 0xFFF) == 0 && cancel()) {
            stopped = true;
            return;
        }
        int* p = permvec.data();
        if (pos == 1) {
            finishperm();
            return;
        }
        // Puts each distinct state of p[1..pos] at pos once: only its last occurrence is used, so
        // equal states do not yield the same arrangement twice.
        for (int i = 1; i <= pos; ++i) {
            bool later = false;
            for (int q = i + 1; q <= pos && !later; ++q)
                later = p[q] == p[i];
            if (later)
                continue;
            std::swap(p[i], p[pos]);
            // Position pos + 1 is already settled, so a clash with it cuts off the whole branch.
            if (!(pos < n && p[pos] == p[pos + 1]))
                enumerate(pos - 1);
            // Restores the prefix, on which the next i relies.
            std::swap(p[i], p[pos]);
            if (stopped)
                return;
        }
    }
    void finishperm() {
        const int* p = permvec.data();
        // enumerate stops at position 1 without comparing it with its right neighbour, so that
        // pair is tested here.
        if (p[1] == p[2])
            return;
        totperm += 1;
        for (int k = 0; k < cn; ++k) {
            const double observed = r.cvec[static_cast<size_t>(k) + 1];
            if (observed == MISSING)
                continue;
            int P = 0, M = 0;
            assocpairs(p, n, k, P, M, -1);
            if (P > 0 && static_cast<double>(M) / P >= observed)
                hits[static_cast<size_t>(k) + 1] += 1;
        }
    }
    const int n, cn;
    Tautoassoc& r;
    const Tcancelprobe& cancel;
    std::vector<int> permvec;
    unsigned calls = 0;
    bool stopped = false;
};

} // namespace

void autoassoc(const TarrayD& vec, int n, int cn, Tautoassoc& result) {
    TarrayD sorted(vec.begin(), vec.begin() + n + 1);
    heapsort(n, sorted); // missing values sort last
    int N = 0;
    while (N < n && sorted[static_cast<size_t>(N) + 1] != MISSING)
        ++N;
    double sumsq = 0;
    for (int j = 1; j <= N;) {
        int f = 1;
        while (j + f <= N && sorted[static_cast<size_t>(j + f)] == sorted[static_cast<size_t>(j)])
            ++f;
        sumsq += static_cast<double>(f) * f;
        j += f;
    }
    // Equal pairs over all pairs: the states 1, 1, 2 give sumsq = 5 and E = (5 - 3) / (9 - 3) =
    // 1/3.
    const double E = N > 1 ? (sumsq - N) / (static_cast<double>(N) * N - N) : 0;
    result.expected = E;
    result.cvec.assign(static_cast<size_t>(cn) + 1, MISSING);
    result.pvec.assign(static_cast<size_t>(cn) + 1, MISSING);
    for (int k = 0; k < cn; ++k) {
        int P = 0, M = 0;
        assocpairs(vec.data(), n, k, P, M, MISSING);
        if (P == 0)
            continue;
        result.cvec[static_cast<size_t>(k) + 1] = static_cast<double>(M) / P;
        // The expected unequal and equal pairs. Both are divisors below, so p stays MISSING when
        // either is 0.
        const double m = (1 - E) * P, t = E * P;
        if (m <= 0 || t <= 0)
            continue;
        // The signed differences less 0.5, without an absolute value.
        const double a = P - M - m - 0.5, b = M - t - 0.5;
        const double chi2 = a * a / m + b * b / t;
        // Upper tail of chi-square with one degree of freedom.
        result.pvec[static_cast<size_t>(k) + 1] = gammq(0.5, chi2 / 2);
    }
}

bool norep_perm(const TarrayD& vec, int n, int cn, Tautoassoc& result, const Tcancelprobe& cancel) {
    Tnorepenumerator e(vec, n, cn, result, cancel);
    const bool done = e.run();
    result.totperm = e.totperm;
    // Drops the chi-square p values; entries stay MISSING where the association is undefined or no
    // arrangement qualifies.
    result.pvec.assign(static_cast<size_t>(cn) + 1, MISSING);
    for (int k = 0; k < cn; ++k)
        if (result.cvec[static_cast<size_t>(k) + 1] != MISSING && e.totperm > 0)
            result.pvec[static_cast<size_t>(k) + 1] = e.hits[static_cast<size_t>(k) + 1] / e.totperm;
    return done;
}
