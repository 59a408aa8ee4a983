/*
 * Computes rarefaction curves: for growing subsamples of each sample, the expected number of taxa
 * with two deviations, and diversity values from the expected Shannon and Simpson sums.
 * rarefsample condenses a column into distinct counts with multiplicities, so that taxa of equal
 * abundance are evaluated once. rarefpoint computes one point from that summary without changing
 * it, which lets rarefaction evaluate points in parallel. The summaries must all be complete
 * before the points start, since their lengths define the tasks.
 */
#include "analyses/diversity/rarefact.h"

#include <algorithm>
#include <cmath>

#include "numlib/distributions.h"
#include "numlib/parallel.h"

namespace rarefact {

// ln k! from the table when it holds k, else from lngamma9 (the same value).
inline double lnfactorial(const Trarefsample& s, int64_t k) {
    return static_cast<size_t>(k) < s.lnfact.size() ? s.lnfact[static_cast<size_t>(k)]
                                                    : lngamma9(static_cast<double>(k) + 1.0);
}

// ln(n!/(n - k)!)
inline double LnPermute(const Trarefsample& s, int64_t n, int64_t k) {
    // Needs 0 <= k <= n; rarefpoint checks that enough individuals remain before it calls this.
    return lnfactorial(s, n) - lnfactorial(s, n - k);
}

// ln C(n, k)
inline double bico(const Trarefsample& s, int64_t n, int64_t k) {
    return lnfactorial(s, n) - lnfactorial(s, k) - lnfactorial(s, n - k);
}

// exp underflows to 0 below this exponent, so terms beyond it add nothing.
constexpr double lnunderflow = -746.0;

// Sum over the hypergeometric distribution of j (taxon of v individuals among N, subsample of n) of
// P(j) h(j) and P(j) (j/n)^2, with h(j) = -(j/n) ln(j/n); from the mode outward by the ratio of
// successive probabilities, stopped below 1e-20 of the mode's.
void hypermoments(const Trarefsample& s, int64_t v, int64_t n, double& shannon, double& simpson) {
    const int64_t N = s.N;
    // The subsample must take at least n - (N - v) of the taxon when the others run out: N = 10, v
    // = 3, n = 8 gives j from 1 to 3.
    const int64_t jlo = std::max<int64_t>(0, n - (N - v)), jhi = std::min(v, n);
    const double dn = static_cast<double>(n);
    int64_t mode = static_cast<int64_t>(
        std::floor((static_cast<double>(n) + 1.0) * (static_cast<double>(v) + 1.0) / (static_cast<double>(N) + 2.0)));
    mode = std::clamp(mode, jlo, jhi);
    // Built from logarithms because the binomials themselves would overflow for large samples.
    const double pmode = std::exp(bico(s, v, mode) + bico(s, N - v, n - mode) - bico(s, N, n));
    const double cutoff = 1e-20 * pmode;
    double sh = 0.0, si = 0.0;
    const auto add = [&](int64_t j, double p) {
        // Zero individuals add nothing to either sum, and 0 * ln 0 would not be a number.
        if (j == 0)
            return;
        const double x = static_cast<double>(j) / dn;
        sh -= p * x * std::log(x);
        si += p * x * x;
    };
    add(mode, pmode);
    // Can be negative, but then jlo equals -rest, so the factors rest + jj + 1 above and rest + jj
    // below stay at 1 or more.
    const double rest = static_cast<double>(N - v - n);
    double p = pmode;
    for (int64_t j = mode; j < jhi; ++j) {
        const double jj = static_cast<double>(j);
        p *= (static_cast<double>(v) - jj) * (dn - jj) / ((jj + 1.0) * (rest + jj + 1.0));
        // The probabilities fall steadily away from the mode, so all later terms are smaller
        // still.
        if (p < cutoff)
            break;
        add(j + 1, p);
    }
    // The downward walk starts again from the mode, whose own term is already added.
    p = pmode;
    for (int64_t j = mode; j > jlo; --j) {
        const double jj = static_cast<double>(j);
        p *= jj * (rest + jj) / ((static_cast<double>(v) - jj + 1.0) * (dn - jj + 1.0));
        if (p < cutoff)
            break;
        add(j - 1, p);
    }
    shannon = sh;
    simpson = si;
}

} // namespace rarefact

Trarefsample rarefsample(const TarrayDD& arr, int rows, int col, int64_t points) {
    Trarefsample s;
    std::vector<int64_t> counts;
    for (int i = 1; i <= rows; ++i) {
        const double x = arr[static_cast<size_t>(i)][static_cast<size_t>(col)];
        // The negated test also drops a value that is not a number. Counts are truncated, so 3.7
        // enters as 3 and 0.6 is no taxon at all.
        if (ismissing(x) || !(x >= 1.0))
            continue;
        counts.push_back(static_cast<int64_t>(std::trunc(x)));
    }
    // Sorting brings equal counts together, which the merging by the last entry relies on.
    std::sort(counts.begin(), counts.end());
    for (int64_t c : counts) {
        s.N += c;
        ++s.Sobs;
        if (!s.values.empty() && s.values.back().first == c)
            s.values.back().second += 1.0;
        else
            s.values.emplace_back(c, 1.0);
    }
    for (const auto& [v, m] : s.values) {
        if (v == 1)
            s.F1 = m;
        if (v == 2)
            s.F2 = m;
    }
    std::vector<std::pair<int64_t, double>> pairs;
    for (size_t a = 0; a < s.values.size(); ++a) {
        // Counts 3, 3, 5 give the values (3, 2) and (5, 1): one pair within the first class with
        // sum 6, and 2 * 1 pairs with sum 8, together the 3 pairs of 3 taxa.
        const auto [va, ma] = s.values[a];
        if (ma > 1.0)
            pairs.emplace_back(2 * va, ma * (ma - 1.0) / 2.0);
        for (size_t b = a + 1; b < s.values.size(); ++b)
            pairs.emplace_back(va + s.values[b].first, ma * s.values[b].second);
    }
    // Ascending order serves the merging here and also rarefpoint, which stops at the first sum
    // that is too large.
    std::sort(pairs.begin(), pairs.end());
    for (const auto& [sum, m] : pairs) {
        if (!s.pairsums.empty() && s.pairsums.back().first == sum)
            s.pairsums.back().second += m;
        else
            s.pairsums.emplace_back(sum, m);
    }
    // A table of ln k! pays when the curve looks up more values than it holds; at most 2^26 entries.
    const double lookups = static_cast<double>(points) * static_cast<double>(2 * s.values.size() + s.pairsums.size());
    // For 500 points, 4 distinct counts and 10 pair sums there are 500 * 18 = 9000 lookups, so a
    // sample of 5000 individuals gets a table.
    if (s.N > 0 && lookups > static_cast<double>(s.N) && s.N < (int64_t{1} << 26)) {
        s.lnfact.resize(static_cast<size_t>(s.N) + 1);
        for (size_t k = 0; k < s.lnfact.size(); ++k)
            s.lnfact[k] = lngamma9(static_cast<double>(k) + 1.0);
    }
    return s;
}

Trarefpoint rarefpoint(const Trarefsample& s, int64_t n) {
    using namespace rarefact;
    Trarefpoint r;
    const int64_t N = s.N;
    // The n! of both binomials cancels, so q needs just these falling products. For N = 10, v = 3,
    // n = 2 it is (7 * 6)/(10 * 9) = 0.467.
    const double lnall = LnPermute(s, N, n);
    // q_v = C(N - v, n) / C(N, n), the probability that a taxon of v individuals is missing.
    double E = 0.0, sumq = 0.0, sumq2 = 0.0, shannon = 0.0, simpson = 0.0;
    for (const auto& [v, m] : s.values) {
        double q = 0.0;
        // With fewer than n other individuals the taxon cannot be missed, so q stays 0.
        if (N - v >= n) {
            const double e = LnPermute(s, N - v, n) - lnall;
            q = e < lnunderflow ? 0.0 : std::exp(e);
        }
        E += m * (1.0 - q);
        sumq += m * q;
        sumq2 += m * q * q;
        double sh = 0.0, si = 0.0;
        hypermoments(s, v, n, sh, si);
        shannon += m * sh;
        simpson += m * si;
    }
    // Pairs: sum of q_ab over a < b, q_ab falling with N_a + N_b.
    double pairq = 0.0;
    for (const auto& [sum, m] : s.pairsums) {
        if (N - sum < n)
            break;
        const double e = LnPermute(s, N - sum, n) - lnall;
        if (e < lnunderflow)
            break;
        pairq += m * std::exp(e);
    }
    // The variance of the number of missing taxa: the sum of q(1 - q) plus twice the covariances.
    // The square of sumq less sumq2 is twice the sum of the products q_a q_b over the pairs.
    double V = (sumq - sumq2) + 2.0 * pairq - (sumq * sumq - sumq2);
    // Large terms cancel here; at n = 1 exactly one taxon is found and the true variance is 0, so
    // a small or negative remainder is cut before the root.
    if (V < 1e-6)
        V = 0.0;
    r.S = E;
    r.sd = std::sqrt(V);
    r.expH = std::exp(shannon);
    r.invD = 1.0 / simpson;
    if (n > 1) {
        // Estimated total richness; the second form avoids dividing by F2 = 0. Sobs = 10 and F1 =
        // 4 give 10 + 16/4 = 14 with F2 = 2, and 10 + 12/2 = 16 with F2 = 0.
        const double Sest =
            s.F2 > 0.0 ? s.Sobs + s.F1 * s.F1 / (2.0 * s.F2) : s.Sobs + s.F1 * (s.F1 - 1.0) / (2.0 * (s.F2 + 1.0));
        const double keep = 1.0 - static_cast<double>(n) / static_cast<double>(N);
        double U = 0.0;
        for (const auto& [v, m] : s.values) {
            const double t = 1.0 - std::pow(keep, static_cast<double>(v));
            U += t * t * m;
        }
        // At n = N keep is 0 and U starts as Sobs, so sdopen does not vanish there when unseen
        // taxa are estimated: 10 - 100/14 = 2.86 gives 1.69.
        U -= E * E / Sest;
        r.sdopen = U < 1e-6 ? 0.0 : std::sqrt(U);
    }
    return r;
}

// Keeps the longest curve between 100 and 1000 points for 1001 up to ten million individuals;
// 25000 take step 100 and so 250 points.
int64_t rarefstep(int64_t Nmax, bool stepbyone) {
    if (stepbyone)
        return 1;
    if (Nmax >= 1000001)
        return 10000;
    if (Nmax >= 100001)
        return 1000;
    if (Nmax >= 10001)
        return 100;
    if (Nmax >= 1001)
        return 10;
    return 1;
}

bool rareftoolarge(int64_t P, int M) {
    // The five result tables, reckoned in floating point so that the product cannot overflow. A
    // million points fit with 50 samples but not with 53.
    const double bytes = 5.0 * (static_cast<double>(P) + 1.0) * (static_cast<double>(M) + 1.0) * sizeof(double);
    return bytes > 2147483648.0;
}

// Must truncate and skip exactly as rarefsample does, so that the result is the largest N of the
// samples.
int64_t rarefnmax(const TarrayDD& arr, int rows, int M) {
    int64_t Nmax = 0;
    for (int s = 1; s <= M; ++s) {
        int64_t N = 0;
        for (int i = 1; i <= rows; ++i) {
            const double x = arr[static_cast<size_t>(i)][static_cast<size_t>(s)];
            if (!ismissing(x) && x >= 1.0)
                N += static_cast<int64_t>(std::trunc(x));
        }
        Nmax = std::max(Nmax, N);
    }
    return Nmax;
}

void rarefaction(const TarrayDD& arr, int rows, int M, int64_t step, Trarefaction& r) {
    r.M = M;
    r.step = step;
    const int64_t Nmax = rarefnmax(arr, rows, M);
    // The division drops a remainder: 25 individuals at step 10 give P = 2 with subsamples of 1
    // and 11. The last subsample therefore never exceeds the sample.
    r.P = Nmax / step;
    const auto P1 = static_cast<size_t>(r.P) + 1, M1 = static_cast<size_t>(M) + 1;
    r.nv.assign(P1, 0);
    for (int64_t k = 1; k <= r.P; ++k)
        r.nv[static_cast<size_t>(k)] = (k - 1) * step + 1;
    r.veclens.assign(M1, 0);
    // Rows beyond a sample's veclens entry keep these zeros, so readers have to stop at that
    // length.
    for (TarrayDD* a : {&r.rfv, &r.sdv, &r.sdvopen, &r.hrfv, &r.drfv})
        a->assign(P1, TarrayD(M1, 0.0));
    std::vector<Trarefsample> samples(M1);
    parallelfor(M, [&](int i) {
        const int s = i + 1;
        // The total is needed ahead of rarefsample, which weighs the number of points when
        // deciding on its table.
        int64_t N = 0;
        for (int t = 1; t <= rows; ++t) {
            const double x = arr[static_cast<size_t>(t)][static_cast<size_t>(s)];
            if (!ismissing(x) && x >= 1.0)
                N += static_cast<int64_t>(std::trunc(x));
        }
        samples[static_cast<size_t>(s)] = rarefsample(arr, rows, s, N / step);
        r.veclens[static_cast<size_t>(s)] = samples[static_cast<size_t>(s)].N / step;
    });
    // The points of all samples in blocks of 16, so that one large sample spreads over the cores.
    constexpr int64_t block = 16;
    // A curve of 40 points yields blocks starting at 1, 17 and 33, the last cut at 40. Each task
    // writes its own cells, so no locking is needed.
    std::vector<std::pair<int, int64_t>> tasks;
    for (int s = 1; s <= M; ++s)
        for (int64_t k = 1; k <= r.veclens[static_cast<size_t>(s)]; k += block)
            tasks.emplace_back(s, k);
    parallelfor(static_cast<int>(tasks.size()), [&](int t) {
        const auto [s, k0] = tasks[static_cast<size_t>(t)];
        const auto S = static_cast<size_t>(s);
        const int64_t kend = std::min(k0 + block - 1, r.veclens[S]);
        for (int64_t k = k0; k <= kend; ++k) {
            const auto K = static_cast<size_t>(k);
            const Trarefpoint p = rarefpoint(samples[S], r.nv[K]);
            r.rfv[K][S] = p.S;
            r.sdv[K][S] = p.sd;
            r.sdvopen[K][S] = p.sdopen;
            r.hrfv[K][S] = p.expH;
            r.drfv[K][S] = p.invD;
        }
    });
    // The length all curves share. Slot 0 is skipped because it holds 0 and would always win.
    r.smallestindx = M > 0 ? *std::min_element(r.veclens.begin() + 1, r.veclens.end()) : 0;
}
