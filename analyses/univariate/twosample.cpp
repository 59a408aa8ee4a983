#include "analyses/univariate/twosample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "analyses/univariate/ranktests.h"
#include "numlib/distributions.h"
#include "numlib/parallel.h"
#include "numlib/fdist.h"
#include "numlib/random.h"
#include "numlib/stats.h"

namespace {

constexpr double eps = std::numeric_limits<double>::epsilon();

inline int high(const TarrayD& v) { return v.empty() ? 0 : static_cast<int>(v.size()) - 1; }
inline double at(const TarrayD& v, int i) { return v[static_cast<size_t>(i)]; }

// The pooled values x[1..N1] followed by y[1..N2].
TarrayD pooled(const TarrayD& x, const TarrayD& y) {
    TarrayD z(x.begin(), x.end());
    z.insert(z.end(), y.begin() + 1, y.end());
    return z;
}

// The power of two that brings the largest magnitude of both samples to order 1 (0 for ordinary
// data), so that scale-free statistics of extreme data equal those of the same data rescaled.
int commonexponent(const TarrayD& x, const TarrayD& y) {
    const TarrayD z = pooled(x, y);
    return z.empty() ? 0 : magnitudeexponent(z.data(), high(z));
}

// v multiplied by 2^-e (exact; missing values stay missing).
TarrayD scaledby(const TarrayD& v, int e) {
    TarrayD s(v);
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i] != MISSING)
            s[i] = std::ldexp(s[i], -e);
    return s;
}

// The basic bootstrap interval (2 stat - r[hi], 2 stat - r[lo]) of the sorted replicates r[1..B];
// the lower index is at least 1 (r[0] holds no replicate).
void basicinterval(TarrayD& r, int B, double stat, double& lo, double& hi) {
    heapsort(B, r);
    const int l = std::max(1, static_cast<int>(std::floor(0.025 * (B + 1))));
    const int h = std::clamp(static_cast<int>(std::floor(0.975 * (B + 1))), 1, B);
    lo = 2.0 * stat - at(r, h);
    hi = 2.0 * stat - at(r, l);
}

// The coefficient of variation in percent; 0 for equal values.
double coefvar(const TarrayD& v, int n) {
    if (allequal(v, 1, n))
        return 0.0;
    double s = 0.0;
    for (int i = 1; i <= n; ++i)
        s += at(v, i);
    const double mean = s / n;
    double ss = 0.0;
    for (int i = 1; i <= n; ++i)
        ss += (at(v, i) - mean) * (at(v, i) - mean);
    return 100.0 * std::sqrt(ss / (n - 1)) / mean;
}

// Depth-first enumeration of the subsets of k of the positions 1..N in lexicographic order; the
// leaf function sees the chosen positions pos[1..k] and the running sums of their values in z and
// in z2.
struct Tsubsets {
    const TarrayD &z, &z2;
    int N, k;
    const Tcancelprobe& cancel;
    std::vector<int> pos;
    bool cancelled = false;

    template <class Leaf> void run(int depth, int last, double sum, double sum2, const Leaf& leaf) {
        for (int q = last + 1; q <= N - (k - depth); ++q) {
            pos[static_cast<size_t>(depth)] = q;
            if (depth == k) {
                leaf(pos, sum + at(z, q), sum2 + at(z2, q));
                continue;
            }
            if (depth <= 2 && stopped(cancel)) {
                cancelled = true;
                return;
            }
            run(depth + 1, q, sum + at(z, q), sum2 + at(z2, q), leaf);
            if (cancelled)
                return;
        }
    }
};

// Shuffles a[1..n] by one Fisher-Yates pass with the ran1 values u[1..n - 1] (drawn in one batch).
template <class T> void fisheryates(std::vector<T>& a, int n, TarrayD& u) {
    ran1fill(u, n - 1);
    for (int m = n; m >= 2; --m) {
        const int j = static_cast<int>(m * at(u, n + 1 - m)) + 1;
        std::swap(a[static_cast<size_t>(j)], a[static_cast<size_t>(m)]);
    }
}

// The Anderson-Darling A2 of the sorted pooled sample from the number of sample-1 values in each
// run of equal values (count[1..runs]); runend[r] is the last sorted position of run r. Without
// ties it is the k-sample statistic over the N - 1 sorted positions; with ties, its midrank form
// over the distinct values (Scholz and Stephens' A2akN: each run counts half of its own values,
// weighted by its length), which is the same whichever sample comes first.
double adstatistic(const std::vector<int>& count, const std::vector<int>& runend, int N, int N1, int N2) {
    const size_t runs = runend.size() - 1;
    const double dN = N;
    double a2 = 0.0;
    if (runs == static_cast<size_t>(N)) {
        int M = 0;
        for (int j = 1; j <= N - 1; ++j) {
            M += count[static_cast<size_t>(j)];
            const double num = dN * M - static_cast<double>(j) * N1;
            a2 += num * num / (static_cast<double>(j) * (N - j));
        }
        return a2 / (static_cast<double>(N1) * N2);
    }
    int before = 0, M = 0; // pooled and sample-1 values below the run
    for (size_t r = 1; r <= runs; ++r) {
        const int l = runend[r] - before;
        const double B = before + l / 2.0, Ma = M + count[r] / 2.0;
        const double den = B * (dN - B) - dN * l / 4.0;
        // Only a single run of all N values has none (and then no spread either).
        if (den > 0.0) {
            const double num = dN * Ma - N1 * B;
            a2 += l * num * num / den;
        }
        before = runend[r];
        M += count[r];
    }
    return a2 * (dN - 1.0) / (dN * N1 * N2);
}

} // namespace

double exactmeanp(const TarrayD& z, int N, int k, double d, const Tcancelprobe& cancel) {
    double total = 0.0, amax = 0.0;
    for (int i = 1; i <= N; ++i) {
        total += at(z, i);
        amax = std::max(amax, std::fabs(at(z, i)));
    }
    const double bound = d - 4.0 * N * eps * amax;
    double splits = 0.0, hits = 0.0;
    Tsubsets e{z, z, N, k, cancel, std::vector<int>(static_cast<size_t>(k) + 1)};
    e.run(1, 0, 0.0, 0.0, [&](const std::vector<int>&, double sum, double) {
        splits += 1.0;
        if (std::fabs(sum / k - (total - sum) / (N - k)) >= bound)
            hits += 1.0;
    });
    return splits > 0.0 ? hits / splits : 1.0;
}

double exactvarp(const TarrayD& z, int N, int k, double F, const Tcancelprobe& cancel) {
    const double bound = F * (1.0 - 4.0 * (N + 8) * eps);
    // Each split is first judged from running sums of the values shifted by the pooled mean
    // (sum of squares minus squared sum). Where those leave the decision in doubt (a part with
    // almost no spread, or a ratio near the observed one), the split is measured again in two
    // passes, which is the definition; elsewhere both give the same decision.
    double centre = 0.0;
    for (int i = 1; i <= N; ++i)
        centre += at(z, i);
    centre /= N;
    TarrayD w(static_cast<size_t>(N) + 1), w2(static_cast<size_t>(N) + 1);
    double S = 0.0, Q = 0.0;
    for (int i = 1; i <= N; ++i) {
        w[static_cast<size_t>(i)] = at(z, i) - centre;
        w2[static_cast<size_t>(i)] = at(w, i) * at(w, i);
        S += at(w, i);
        Q += at(w2, i);
    }
    const double tol = 64.0 * N * eps * Q; // bounds the rounding of either sum of squares
    double splits = 0.0, hits = 0.0;
    std::vector<char> inA(static_cast<size_t>(N) + 1, 0);
    // The exact measure of one split: 0 skipped, 1 counted, 2 counted as a hit.
    auto twopass = [&](const std::vector<int>& pos) {
        for (int i = 1; i <= k; ++i)
            inA[static_cast<size_t>(pos[static_cast<size_t>(i)])] = 1;
        double sa = 0.0, sr = 0.0, firstr = 0.0;
        const double firsta = at(z, pos[1]);
        bool consta = true, constr = true, seenr = false;
        for (int i = 1; i <= N; ++i) {
            const double v = at(z, i);
            if (inA[static_cast<size_t>(i)]) {
                sa += v;
                consta = consta && v == firsta;
            } else {
                if (!seenr) {
                    firstr = v;
                    seenr = true;
                }
                sr += v;
                constr = constr && v == firstr;
            }
        }
        int result = 0;
        if (!consta && !constr) {
            const double ma = sa / k, mr = sr / (N - k);
            double qa = 0.0, qr = 0.0;
            for (int i = 1; i <= N; ++i) {
                const double v = at(z, i);
                if (inA[static_cast<size_t>(i)])
                    qa += (v - ma) * (v - ma);
                else
                    qr += (v - mr) * (v - mr);
            }
            const double va = qa / (k - 1), vr = qr / (N - k - 1);
            result = (va > vr ? va / vr : vr / va) >= bound ? 2 : 1;
        }
        for (int i = 1; i <= k; ++i)
            inA[static_cast<size_t>(pos[static_cast<size_t>(i)])] = 0;
        return result;
    };
    Tsubsets e{w, w2, N, k, cancel, std::vector<int>(static_cast<size_t>(k) + 1)};
    e.run(1, 0, 0.0, 0.0, [&](const std::vector<int>& pos, double sa, double qa) {
        const double ssa = qa - sa * sa / k;
        const double ssr = (Q - qa) - (S - sa) * (S - sa) / (N - k);
        if (ssa > tol && ssr > tol) {
            const double va = ssa / (k - 1), vr = ssr / (N - k - 1);
            const double ratio = va > vr ? va / vr : vr / va;
            const double doubt = 4.0 * (tol / ssa + tol / ssr);
            if (ratio >= bound * (1.0 + doubt)) {
                splits += 1.0;
                hits += 1.0;
                return;
            }
            if (ratio < bound * (1.0 - doubt)) {
                splits += 1.0;
                return;
            }
        }
        const int r = twopass(pos);
        splits += r > 0;
        hits += r > 1;
    });
    return splits > 0.0 ? hits / splits : 1.0;
}

Tmeantests meantests(const TarrayD& x, const TarrayD& y, int P, int B, const Tcancelprobe& cancel) {
    if (const int e = commonexponent(x, y); e != 0) {
        // Extreme magnitudes: test the rescaled samples (same draws), then give the means, spreads
        // and intervals back in the data's unit; a variance that truly overflows becomes infinite.
        Tmeantests r = meantests(scaledby(x, e), scaledby(y, e), P, B, cancel);
        for (double* f : {&r.m1, &r.m2, &r.h1, &r.h2, &r.d, &r.h, &r.bootlo, &r.boothi})
            *f = std::ldexp(*f, e);
        r.v1 = std::ldexp(r.v1, 2 * e);
        r.v2 = std::ldexp(r.v2, 2 * e);
        return r;
    }
    Tmeantests r;
    const int N1 = high(x), N2 = high(y), N = N1 + N2;
    r.m1 = vecmean(x);
    r.m2 = vecmean(y);
    r.v1 = vecvar(x);
    r.v2 = vecvar(y);
    r.h1 = tinv(N1 - 1, 0.975) * std::sqrt(r.v1) / std::sqrt(static_cast<double>(N1));
    r.h2 = tinv(N2 - 1, 0.975) * std::sqrt(r.v2) / std::sqrt(static_cast<double>(N2));
    if (allequal(x) || allequal(y)) {
        r.zerovariance = true;
        return r;
    }
    r.d = std::fabs(r.m1 - r.m2);
    double ss = 0.0;
    for (int i = 1; i <= N1; ++i)
        ss += (at(x, i) - r.m1) * (at(x, i) - r.m1);
    for (int i = 1; i <= N2; ++i)
        ss += (at(y, i) - r.m2) * (at(y, i) - r.m2);
    const int df = N - 2;
    r.tc = tinv(df, 0.975);
    r.h = r.tc * std::sqrt(ss / df * (1.0 / N1 + 1.0 / N2));

    // Bootstrap: each replicate draws its N1 + N2 deviates in one batch.
    TarrayD boot(static_cast<size_t>(B) + 1, 0.0), u(static_cast<size_t>(N) + 1);
    for (int b = 1; b <= B; ++b) {
        if (stopped(cancel))
            return r;
        ran1fill(u, N);
        double s1 = 0.0, s2 = 0.0;
        for (int i = 1; i <= N1; ++i)
            s1 += at(x, static_cast<int>(N1 * at(u, i)) + 1);
        for (int i = 1; i <= N2; ++i)
            s2 += at(y, static_cast<int>(N2 * at(u, N1 + i)) + 1);
        const double b1 = s1 / N1, b2 = s2 / N2;
        boot[static_cast<size_t>(b)] = r.m1 > r.m2 ? b1 - b2 : b2 - b1;
    }
    basicinterval(boot, B, r.d, r.bootlo, r.boothi);

    ttest2(N1, N2, r.t, r.p, r.v1, r.v2, r.m1, r.m2);
    tutest(N1, N2, r.tw, r.pw, r.v1, r.v2, r.m1, r.m2);
    permttest(x, y, r.pmc, P, r.d, cancel);
    if (N <= maxexactpooled) {
        r.exact = true;
        r.pexact = exactmeanp(pooled(x, y), N, std::min(N1, N2), r.d, cancel);
    }
    return r;
}

Tvartests vartests(const TarrayD& x, const TarrayD& y, int P, const Tcancelprobe& cancel) {
    if (const int e = commonexponent(x, y); e != 0) {
        Tvartests r = vartests(scaledby(x, e), scaledby(y, e), P, cancel);
        r.v1 = std::ldexp(r.v1, 2 * e);
        r.v2 = std::ldexp(r.v2, 2 * e);
        return r;
    }
    Tvartests r;
    const int N1 = high(x), N2 = high(y), N = N1 + N2;
    r.v1 = vecvar(x);
    r.v2 = vecvar(y);
    if (allequal(x) || allequal(y)) {
        r.zerovariance = true;
        return r;
    }
    ftest(N1, N2, r.F, r.p, r.df1, r.df2, r.v1, r.v2);
    r.Fc = finv(r.df1, r.df2, 0.025);
    permftest(x, y, r.pmc, P, r.F, cancel);
    if (N <= maxexactpooled) {
        r.exact = true;
        r.pexact = exactvarp(pooled(x, y), N, std::min(N1, N2), r.F, cancel);
    }
    return r;
}

Tmoodtest moodtest(const TarrayD& x, const TarrayD& y) {
    Tmoodtest r;
    const int N1 = high(x), N2 = high(y), n = N1 + N2;
    const double M = vecmedian(pooled(x, y));
    int a1 = 0, a2 = 0;
    for (int i = 1; i <= N1; ++i)
        a1 += at(x, i) > M;
    for (int i = 1; i <= N2; ++i)
        a2 += at(y, i) > M;
    const double O[2][2] = {{static_cast<double>(a1), static_cast<double>(a2)},
                            {static_cast<double>(N1 - a1), static_cast<double>(N2 - a2)}};
    const double row[2] = {O[0][0] + O[0][1], O[1][0] + O[1][1]};
    const double col[2] = {static_cast<double>(N1), static_cast<double>(N2)};
    const int rows = (row[0] != 0.0) + (row[1] != 0.0), cols = (col[0] != 0.0) + (col[1] != 0.0);
    const int df = (rows - 1) * (cols - 1);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            const double E = row[i] * col[j] / n;
            r.chi2 += (O[i][j] - E) * (O[i][j] - E) / (E + 1e-10);
        }
    r.p = df != 0 ? gammq(df / 2.0, r.chi2 / 2.0) : 1.0;
    return r;
}

double kstwoperm(int N1, int N2, int P, const TarrayD& x, const TarrayD& y, double D, const Tcancelprobe& cancel) {
    const int N = N1 + N2;
    TarrayD z = pooled(x, y), u(static_cast<size_t>(N) + 1);
    // Distances equal to D up to rounding count (they are differences of fractions up to 1).
    const double bound = D - 8.0 * eps;
    // The shuffles are drawn one after the other (each continues from the order the previous one
    // left); a block of them is then sorted and measured in parallel.
    const int block = 256;
    std::vector<TarrayD> shuffles(static_cast<size_t>(std::min(block, std::max(P, 1))));
    std::vector<char> hit(shuffles.size());
    int count = 0;
    for (int done = 0; done < P;) {
        const int m = std::min(block, P - done);
        for (int s = 0; s < m; ++s) {
            if (stopped(cancel))
                return 1.0;
            fisheryates(z, N, u);
            shuffles[static_cast<size_t>(s)] = z;
        }
        parallelfor(m, [&](int s) {
            TarrayD& a = shuffles[static_cast<size_t>(s)];
            std::sort(a.begin() + 1, a.begin() + 1 + N1);
            std::sort(a.begin() + 1 + N1, a.end());
            // The second part starts at a[N1 + 1]: measure it through a shifted view.
            TarrayD b(a.begin() + N1, a.end());
            hit[static_cast<size_t>(s)] = ksdistance(N1, N2, a, b) >= bound;
        });
        for (int s = 0; s < m; ++s)
            count += hit[static_cast<size_t>(s)];
        done += m;
    }
    return (count + 1.0) / (P + 1.0);
}

Tkstests kstests(TarrayD& x, TarrayD& y, int P, const Tcancelprobe& cancel) {
    Tkstests r;
    const int N1 = high(x), N2 = high(y);
    kstwo(N1, N2, x, y, r.D, r.p);
    r.pmc = kstwoperm(N1, N2, P, x, y, r.D, cancel);
    return r;
}

Tadtest adtest(const TarrayD& x, const TarrayD& y, const Tcancelprobe& cancel) {
    Tadtest r;
    const int N1 = high(x), N2 = high(y), N = N1 + N2;
    const double dN = N;
    // h = H(N - 1) and g = sum over i of (H(N - 1) - H(i)) / (N - i), with running harmonic sums.
    std::vector<double> harmonic(static_cast<size_t>(N));
    for (int i = 1; i <= N - 1; ++i)
        harmonic[static_cast<size_t>(i)] = harmonic[static_cast<size_t>(i - 1)] + 1.0 / i;
    const double h = harmonic[static_cast<size_t>(N - 1)];
    double g = 0.0;
    for (int i = 1; i <= N - 2; ++i)
        g += (h - harmonic[static_cast<size_t>(i)]) / (N - i);
    const double H = 1.0 / N1 + 1.0 / N2;
    const double a = (4 * g - 6) + (10 - 6 * g) * H;
    const double b = 4 * (2 * g - 4) + 16 * h + (2 * g - 14 * h - 4) * H - 8 * h + 4 * g - 6;
    const double c = 4 * (6 * h + 2 * g - 2) + 2 * (4 * h - 4 * g + 6) + (2 * h - 6) * H + 4 * h;
    const double d = 4 * (2 * h + 6) - 8 * h;
    const double sigma2 = (a * dN * dN * dN + b * dN * dN + c * dN + d) / ((dN - 1) * (dN - 2) * (dN - 3));

    // Runs of equal values in the sorted pooled sample; each pooled value knows its run.
    const TarrayD z = pooled(x, y);
    TarrayD sorted = z, order(static_cast<size_t>(N) + 1);
    for (int i = 1; i <= N; ++i)
        order[static_cast<size_t>(i)] = i;
    heapsort2(N, sorted, order);
    std::vector<int> run(static_cast<size_t>(N) + 1), runend(1, 0);
    for (int j = 1; j <= N; ++j) {
        if (j == 1 || at(sorted, j) != at(sorted, j - 1))
            runend.push_back(j);
        runend.back() = j;
        run[static_cast<size_t>(static_cast<int>(at(order, j)))] = static_cast<int>(runend.size()) - 1;
    }
    std::vector<int> count(runend.size(), 0);
    for (int i = 1; i <= N1; ++i)
        ++count[static_cast<size_t>(run[static_cast<size_t>(i)])];
    r.A2 = adstatistic(count, runend, N, N1, N2);
    r.T = (r.A2 - 1.0) / std::sqrt(sigma2);
    const double T = r.T;
    if (T < -1.1)
        r.p = 1.0;
    else if (T < 0.326)
        r.p = 1.0 - (0.642981 + 0.380208 * T - 0.2269 * T * T + 0.220207 * T * T * T + 0.0132095 * std::pow(T, 4) -
                     0.200171 * std::pow(T, 5));
    else if (T < 5.0)
        r.p = 1.0 - 0.99638 * (1.0 - 0.3461 * std::exp(-1.0332 * T));
    else
        r.p = 0.0;

    if (N < adpermlimit) {
        r.perm = true;
        // Shuffling the run numbers with the swaps that would shuffle the values.
        std::vector<int> ids(run);
        TarrayD u(static_cast<size_t>(N) + 1);
        const double bound = r.A2 * (1.0 - 4.0 * (N + 8) * eps);
        int hits = 0;
        for (int rep = 0; rep < adpermutations; ++rep) {
            if (stopped(cancel))
                break;
            fisheryates(ids, N, u);
            std::fill(count.begin(), count.end(), 0);
            for (int i = 1; i <= N1; ++i)
                ++count[static_cast<size_t>(ids[static_cast<size_t>(i)])];
            if (adstatistic(count, runend, N, N1, N2) >= bound)
                ++hits;
        }
        r.pperm = (hits + 1.0) / (adpermutations + 1.0);
    }
    return r;
}

Teppstest eppstest(const TarrayD& x, const TarrayD& y) {
    Teppstest r;
    const int N1 = high(x), N2 = high(y);
    eppssingleton(N1, N2, x, y, r.W2, r.p);
    r.defined = r.W2 != MISSING && r.p != MISSING;
    r.corrected = N1 <= 24 && N2 <= 24;
    return r;
}

Tcvtest cvtest(const TarrayD& x, const TarrayD& y, int B, const Tcancelprobe& cancel) {
    Tcvtest r;
    const int N1 = high(x), N2 = high(y), M = N1 + N2 - 2;
    for (int i = 1; i <= N1 && r.nonpositive == 0; ++i)
        if (at(x, i) <= 0.0)
            r.nonpositive = 1;
    for (int i = 1; i <= N2 && r.nonpositive == 0; ++i)
        if (at(y, i) <= 0.0)
            r.nonpositive = 2;
    if (r.nonpositive)
        return r;
    r.cv1 = coefvar(x, N1);
    r.cv2 = coefvar(y, N2);

    // Bootstrap intervals: each replicate draws its values in one batch.
    TarrayD boot(static_cast<size_t>(B) + 1, 0.0);
    const TarrayD* samples[2] = {&x, &y};
    const int sizes[2] = {N1, N2};
    const double cvs[2] = {r.cv1, r.cv2};
    double* limits[2][2] = {{&r.lo1, &r.hi1}, {&r.lo2, &r.hi2}};
    for (int s = 0; s < 2; ++s) {
        const int n = sizes[s];
        TarrayD u(static_cast<size_t>(n) + 1), draw(static_cast<size_t>(n) + 1);
        for (int b = 1; b <= B; ++b) {
            if (stopped(cancel))
                return r;
            ran1fill(u, n);
            for (int i = 1; i <= n; ++i)
                draw[static_cast<size_t>(i)] = at(*samples[s], static_cast<int>(n * at(u, i)) + 1);
            boot[static_cast<size_t>(b)] = coefvar(draw, n);
        }
        basicinterval(boot, B, cvs[s], *limits[s][0], *limits[s][1]);
    }

    // Absolute deviations of the log values from their median, leaving out one value at the
    // median (the upper middle one for an even count).
    TarrayD dev(1, 0.0);
    for (int s = 0; s < 2; ++s) {
        const int n = sizes[s];
        TarrayD L(static_cast<size_t>(n) + 1);
        for (int i = 1; i <= n; ++i)
            L[static_cast<size_t>(i)] = std::log(at(*samples[s], i));
        const double m = vecmedian(L);
        int removed = 0;
        for (int i = 1; i <= n; ++i)
            if (at(L, i) >= m && (removed == 0 || at(L, i) < at(L, removed)))
                removed = i;
        for (int i = 1; i <= n; ++i)
            if (i != removed)
                dev.push_back(std::fabs(at(L, i) - m));
    }
    TarrayD pos(static_cast<size_t>(M) + 1);
    for (int i = 1; i <= M; ++i)
        pos[static_cast<size_t>(i)] = i;
    heapsort2(M, dev, pos);
    TarrayD score(static_cast<size_t>(M) + 1);
    for (int i = 1; i <= M;) {
        // Equal deviations share the mean of their scores.
        int j = i;
        while (j < M && at(dev, j + 1) == at(dev, i))
            ++j;
        double s = 0.0;
        for (int k = i; k <= j; ++k) {
            const double q = gauinv((k + M + 1.0) / (2.0 * (M + 1)));
            s += q * q;
        }
        for (int k = i; k <= j; ++k)
            score[static_cast<size_t>(static_cast<int>(at(pos, k)))] = s / (j - i + 1);
        i = j + 1;
    }
    // The smaller sample (sample 2 when the sizes are equal) holds pooled positions from..to.
    const bool first = N1 < N2;
    const int from = first ? 1 : N1, to = first ? N1 - 1 : M, ns = first ? N1 : N2;
    double abar = 0.0;
    for (int i = 1; i <= M; ++i)
        abar += at(score, i);
    abar /= M;
    for (int i = from; i <= to; ++i)
        r.T += at(score, i);
    r.E = (ns - 1) * abar;
    double ss = 0.0;
    for (int i = 1; i <= M; ++i)
        ss += (at(score, i) - abar) * (at(score, i) - abar);
    const double V = (N1 - 1.0) * (N2 - 1.0) * ss / ((N1 + N2 - 2.0) * (N1 + N2 - 3.0));
    if (allequal(score, 1, M) || V <= 0.0) {
        r.zerose = true;
        return r;
    }
    r.z = (r.T - r.E) / std::sqrt(V);
    r.p2 = erfcc(std::fabs(r.z) / std::sqrt(2.0));
    r.p1 = r.p2 / 2.0;
    return r;
}
