/*
 * Estimates a survival curve for each group and compares the first two groups with three weighted
 * tests. survivalanalysis copies the usable rows of each group into 1-based vectors, has
 * kaplanmeier sort them and build the steps, then passes the first two groups to survivaltests.
 * That order matters, because the tests read the sorted pairs and event steps that kaplanmeier
 * leaves behind. Both computations count censored pairs with the same forward-moving walk.
 */
#include "analyses/univariate/survival.h"

#include <algorithm>
#include <cmath>

#include "numlib/distributions.h"
#include "numlib/stats.h"

namespace {

// A walk through one group's sorted pairs and steps in increasing time.
struct Tsurvivalwalk {
    const Tkaplanmeier& km;
    int pair = 1, step = 2;
    // Censored pairs (code 0) from the walk's position up to (not including) time t; the walk moves
    // past them.
    int censoredbefore(double t) {
        int c = 0;
        // Events are passed without being counted. A pair censored exactly at t is left for a
        // later call, so it is still at risk at t.
        for (; pair <= km.n && km.times[pair] < t; ++pair)
            c += km.codes[pair] == 0.0;
        return c;
    }
    // The group's events at time t (its step count there; 0 without a step); t never decreases.
    double eventsat(double t) {
        while (step <= km.nt && km.t[step] < t)
            ++step;
        return step <= km.nt && km.t[step] == t ? km.D[step] : 0.0;
    }
};

void finishtest(Tsurvivaltest& test, double U, double V) {
    // V stays 0, for example, when there are no events or when one group has no kept pairs.
    if (V == 0.0) {
        test.failed = true;
        return;
    }
    test.chi2 = U * U / V;
    test.p = gammq(0.5, test.chi2 / 2.0);
}

void survivaltests(const Tkaplanmeier& g1, const Tkaplanmeier& g2, Tsurvivalresult& res) {
    TarrayD tau(1, 0.0);
    for (const Tkaplanmeier* g : {&g1, &g2})
        for (int k = 2; k <= g->nt; ++k)
            tau.push_back(g->t[k]);
    heapsort(static_cast<int>(tau.size()) - 1, tau);
    tau.erase(std::unique(tau.begin() + 1, tau.end()), tau.end());
    const int J = static_cast<int>(tau.size()) - 1;
    double n1 = 0, n2 = 0, d1p = 0, d2p = 0, c1p = 0, c2p = 0;
    double ULR = 0, UW = 0, UTW = 0, VLR = 0, VW = 0, VTW = 0;
    Tsurvivalwalk w1{g1}, w2{g2};
    for (int j = 1; j <= J; ++j) {
        // Censored cases in [tau_j, tau_j+1), or at or after tau_J for the last.
        const double next = j == J ? HUGE_VAL : tau[j + 1];
        if (j == 1) {
            n1 = g1.n - w1.censoredbefore(tau[1]);
            n2 = g2.n - w2.censoredbefore(tau[1]);
        } else {
            n1 -= d1p + c1p;
            n2 -= d2p + c2p;
        }
        d1p = w1.eventsat(tau[j]);
        d2p = w2.eventsat(tau[j]);
        c1p = w1.censoredbefore(next);
        c2p = w2.censoredbefore(next);
        const double N = n1 + n2, d = d1p + d2p;
        // Events expected in group 2 if both groups share one risk: n1 = 3, n2 = 2 and a single
        // event, in group 2, give e = 0.4 and o = 0.6.
        const double e = d * n2 / N, o = d2p - e;
        ULR += o;
        UW += N * o;
        UTW += std::sqrt(N) * o;
        // Hypergeometric variance of d2p: the same numbers give 3 * 2 * 1 * 4 / (25 * 4) = 0.24.
        // With one case left the divisor would be 0, so the term is 0.
        const double v = N > 1.0 ? n1 * n2 * d * (N - d) / (N * N * (N - 1.0)) : 0.0;
        // Each variance carries the square of its sum's weight: 1, N and sqrt(N) become 1, N * N
        // and N.
        VLR += v;
        VW += N * N * v;
        VTW += N * v;
    }
    finishtest(res.logrank, ULR, VLR);
    finishtest(res.wilcoxon, UW, VW);
    finishtest(res.taroneware, UTW, VTW);
    res.tested = true;
}

} // namespace

bool kaplanmeier(Tkaplanmeier& km) {
    const int n = km.n;
    heapsort2(n, km.times, km.codes);
    km.maxt = n > 0 ? km.times[n] : 0.0;
    km.t.assign(1, 0.0);
    km.D.assign(1, 0.0);
    km.t.push_back(0.0);
    km.D.push_back(0.0);
    for (int i = 1; i <= n; ++i) {
        if (km.codes[i] != 1.0)
            continue;
        // A size of 2 means that just the start step exists. Later, tied events raise D of one
        // step instead of adding another.
        if (km.t.size() > 2 && km.t.back() == km.times[i])
            km.D.back() += 1.0;
        else {
            km.t.push_back(km.times[i]);
            km.D.push_back(1.0);
        }
    }
    km.nt = static_cast<int>(km.t.size()) - 1;
    km.S.assign(static_cast<size_t>(km.nt) + 1, 0.0);
    km.S[1] = 1.0;
    // Times are positive: the censored cases of step k - 1 are those in [t_k-1, t_k).
    double atrisk = n;
    Tsurvivalwalk walk{km};
    for (int k = 2; k <= km.nt; ++k) {
        // Times 1, 2, 2, 3 with codes 1, 1, 0, 1 give 4, 3 and 1 at risk and S = 0.75, 0.5 and 0:
        // the pair censored at 2 counts at risk there and leaves before 3.
        atrisk -= km.D[k - 1] + walk.censoredbefore(km.t[k]);
        if (atrisk < 1.0)
            return false;
        km.S[k] = km.S[k - 1] * (atrisk - km.D[k]) / atrisk;
    }
    double sum = 0.0, events = 0.0;
    for (int i = 1; i <= n; ++i) {
        sum += km.times[i];
        events += km.codes[i];
    }
    km.meantime = n > 0 ? sum / n : 0.0;
    km.hazard = sum != 0.0 ? events / sum : 0.0;
    return true;
}

Tsurvivalresult survivalanalysis(const std::vector<TarrayD>& time, const std::vector<TarrayD>& code) {
    Tsurvivalresult res;
    const size_t groups = time.size();
    res.groups.resize(groups);
    for (size_t g = 0; g < groups; ++g) {
        Tkaplanmeier& km = res.groups[g];
        km.times.assign(1, 0.0);
        km.codes.assign(1, 0.0);
        const size_t nall = std::min(time[g].size(), code[g].size());
        for (size_t i = 1; i < nall; ++i) {
            const double t = time[g][i], c = code[g][i];
            if (t == MISSING || c == MISSING)
                continue;
            if (c != 0.0 && c != 1.0) {
                res.error = "Censoring codes must be 0 or 1";
                return res;
            }
            // The negated form refuses NaN as well.
            if (!(t > 0.0)) {
                res.error = "Times must be positive";
                return res;
            }
            km.times.push_back(t);
            km.codes.push_back(c);
        }
        km.n = static_cast<int>(km.times.size()) - 1;
    }
    for (size_t g = 0; g < groups; ++g)
        if (!kaplanmeier(res.groups[g])) {
            res.error = "Error in input data for group " + std::to_string(g + 1);
            return res;
        }
    if (groups >= 2)
        survivaltests(res.groups[0], res.groups[1], res);
    return res;
}
