/*
 * Computes diversity profiles, exp(ln(sum of p^a) / (1 - a)) over a grid of orders a, for the
 * samples and for bootstrap replicates of them. divorderlist makes the grid and hillprofile
 * evaluates one profile from the logarithms of the shares; divprofiles and bootdivfamily both go
 * through it. bootdivfamily draws the replicates serially, computes their profiles in parallel,
 * and sorts the values of each order to take its limits.
 */
#include "analyses/diversity/divfamily.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "numlib/parallel.h"
#include "numlib/random.h"
#include "numlib/stats.h"

// Steps of 1/25 from 0: k = 1 is order 0, k = 26 order 1 and k = 51 order 2.
TarrayD divorderlist() {
    TarrayD avec(divorders + 1, 0.0);
    for (int k = 1; k <= divorders; ++k)
        avec[static_cast<size_t>(k)] = (k - 1) / 25.0;
    return avec;
}

// pw holds p^a for the current order and is multiplied by r = p^(1/25) to reach the next, which
// saves a power per taxon and order. This works only while avec rises from 0 in steps of 1/25. pw
// needs room for 2 * count values, since r is its second half.
void hillprofile(const double* lp, int count, const TarrayD& avec, double* pw, double* out) {
    double h = 0.0;
    double* r = pw + count;
    for (int j = 0; j < count; ++j) {
        h -= std::exp(lp[j]) * lp[j];
        pw[j] = 1.0;
        r[j] = std::exp(lp[j] / 25.0);
    }
    for (int k = 1; k <= divorders; ++k) {
        double sum = 0.0;
        for (int j = 0; j < count; ++j)
            sum += pw[j];
        const double a = avec[static_cast<size_t>(k)];
        // Order 1 would be 0 / 0, as the shares sum to 1 and 1 - a is 0; its limit is exp(H). Two
        // equal shares give 2 at order 0 (sum 2), at order 1 (exp(ln 2)) and at order 2 (sum 0.5).
        out[k] = k == 26 ? std::exp(h) : std::exp(std::log(sum) / (1.0 - a));
        for (int j = 0; j < count; ++j)
            pw[j] *= r[j];
    }
}

namespace {

// The logarithms of the positive proportions v[j]/N, j = 1..m, into lp; returns their number.
int divlogproportions(const double* v, int m, double N, double* lp) {
    int count = 0;
    for (int j = 1; j <= m; ++j) {
        const double p = v[j] / N;
        if (p > 0.0)
            lp[count++] = std::log(p);
    }
    return count;
}

// The draws of one sample: the taxon of every u in 1..T by the bisection over the cumulative
// counts c[1..m] (lo = 0, hi = m; hi = mid while c[mid] >= u), as a table when T is small enough.
class Tdivdraws {
public:
    // Keeps a reference to the cumulative counts, which must outlive the object and stay
    // unchanged; bootdivfamily makes a new object for each sample. The table takes at most about
    // 16 MB.
    Tdivdraws(const std::vector<int64_t>& cumulative, int m, int64_t T) : c(cumulative), m(m), T(T) {
        if (T <= 4000000) {
            table.resize(static_cast<size_t>(T) + 1);
            for (int64_t u = 1; u <= T; ++u)
                table[static_cast<size_t>(u)] = bisect(u);
        }
    }
    int taxon(int64_t u) const { return table.empty() ? bisect(u) : table[static_cast<size_t>(u)]; }

private:
    // Finds the first taxon whose cumulative count reaches u. For c = 0, 6, 9, 10 and u = 7, mid =
    // 1 moves lo to 1, mid = 2 moves hi to 2, and taxon 2 is returned. Up to c[m] a taxon with
    // count 0 is passed over, as its predecessor reaches u already.
    int bisect(int64_t u) const {
        int lo = 0, hi = m;
        while (hi - lo > 1) {
            const int mid = (lo + hi) / 2;
            if (c[static_cast<size_t>(mid)] >= u)
                hi = mid;
            else
                lo = mid;
        }
        return hi;
    }
    const std::vector<int64_t>& c;
    int m;
    int64_t T;
    std::vector<int32_t> table;
};

} // namespace

// x is read as [taxon][sample] and dxy is filled as [order][sample]; the work arrays are reused
// from sample to sample.
void divprofiles(const TarrayDD& x, int m, int n, const TarrayD& avec, TarrayDD& dxy) {
    dxy = makematrix(divorders, n);
    TarrayD v(static_cast<size_t>(m) + 1, 0.0);
    std::vector<double> lp(static_cast<size_t>(m) + 1), pw(2 * static_cast<size_t>(m) + 2), out(divorders + 1);
    for (int i = 1; i <= n; ++i) {
        double N = 0.0;
        for (int j = 1; j <= m; ++j) {
            v[static_cast<size_t>(j)] = x[static_cast<size_t>(j)][static_cast<size_t>(i)];
            N += v[static_cast<size_t>(j)];
        }
        const int count = divlogproportions(v.data(), m, N, lp.data());
        hillprofile(lp.data(), count, avec, pw.data(), out.data());
        for (int k = 1; k <= divorders; ++k)
            dxy[static_cast<size_t>(k)][static_cast<size_t>(i)] = out[static_cast<size_t>(k)];
    }
}

void bootdivfamily(const TarrayDD& x, int m, int n, const TarrayD& avec, TarrayDD& bootlo, TarrayDD& boothi) {
    bootlo = makematrix(divorders, n);
    boothi = makematrix(divorders, n);
    TarrayDD values = makematrix(divorders, divbootreps); // [k][replicate]
    // Keeps the counts near 2000000 cells, but holds at least one replicate: m = 9999 gives blocks
    // of 200.
    const int block = std::clamp(2000000 / std::max(m + 1, 1), 1, divbootreps);
    std::vector<double> counts(static_cast<size_t>(block) * (m + 1));
    constexpr int chunk = 65536;
    TarrayD uniforms(chunk + 1);
    std::vector<int64_t> c(static_cast<size_t>(m) + 1, 0);
    for (int i = 1; i <= n; ++i) {
        double N = 0.0;
        for (int j = 1; j <= m; ++j) {
            const double v = x[static_cast<size_t>(j)][static_cast<size_t>(i)];
            N += v;
            c[static_cast<size_t>(j)] = c[static_cast<size_t>(j - 1)] + static_cast<int64_t>(std::trunc(v));
        }
        const int64_t T = static_cast<int64_t>(std::trunc(N));
        const Tdivdraws draws(c, m, T);
        for (int r0 = 1; r0 <= divbootreps; r0 += block) {
            const int now = std::min(block, divbootreps - r0 + 1);
            // The draws are added up in place, so the previous block must be cleared.
            std::fill(counts.begin(), counts.end(), 0.0);
            for (int b = 0; b < now; ++b) {
                double* count = counts.data() + static_cast<size_t>(b) * (m + 1);
                if (T <= 1) {
                    // A range of one gives 1 without drawing.
                    if (T == 1)
                        count[draws.taxon(1)] += 1.0;
                    continue;
                }
                // The uniforms come in portions, so memory does not grow with T: 100000
                // individuals take 65536 and then 34464.
                for (int64_t done = 0; done < T;) {
                    const int take = static_cast<int>(std::min<int64_t>(chunk, T - done));
                    platformrandomfill(uniforms, take);
                    for (int t = 1; t <= take; ++t) {
                        // Maps a uniform to 1..T: with T = 10, 0.37 becomes 3 + 1 = 4. The min
                        // keeps a product that reaches T within the range.
                        const int64_t u =
                            std::min(static_cast<int64_t>(uniforms[static_cast<size_t>(t)] * T), T - 1) + 1;
                        count[draws.taxon(u)] += 1.0;
                    }
                    done += take;
                }
            }
            // Each task has its own work arrays and writes only to replicate r0 + b, so the tasks
            // do not meet.
            parallelfor(now, [&](int b) {
                std::vector<double> lp(static_cast<size_t>(m) + 1), pw(2 * static_cast<size_t>(m) + 2),
                    out(divorders + 1);
                const int count = divlogproportions(counts.data() + static_cast<size_t>(b) * (m + 1), m, N, lp.data());
                hillprofile(lp.data(), count, avec, pw.data(), out.data());
                for (int k = 1; k <= divorders; ++k)
                    values[static_cast<size_t>(k)][static_cast<size_t>(r0 + b)] = out[static_cast<size_t>(k)];
            });
        }
        // Each order is sorted by itself, so the limits hold order by order and not for a profile
        // as a whole. The ranks 50 and 1950 are fixed and do not follow a change of divbootreps.
        parallelfor(divorders, [&](int k0) {
            TarrayD& v = values[static_cast<size_t>(k0 + 1)];
            heapsort(divbootreps, v);
            bootlo[static_cast<size_t>(k0 + 1)][static_cast<size_t>(i)] = v[50];
            boothi[static_cast<size_t>(k0 + 1)][static_cast<size_t>(i)] = v[1950];
        });
    }
}
