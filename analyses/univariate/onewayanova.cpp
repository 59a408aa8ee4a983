/*
 * Compares the locations of several independent samples, by analysis of variance and by ranks. The
 * ANOVA works from the size, mean and variance of each sample and derives from them the F test,
 * effect sizes, Welch's F and Tukey's pairs. Its F and grand mean can then be passed to the
 * permutation test, which reshuffles group labels over the pooled values and counts how often F is
 * reached. The rank test stands apart and, unlike the ANOVA, accepts empty samples. Samples are
 * numbered from 0 in the vector, but their values and the per-group results start at index 1.
 */
#include "analyses/univariate/onewayanova.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "analyses/univariate/ranktests.h"
#include "numlib/distributions.h"
#include "numlib/random.h"
#include "numlib/stats.h"

namespace {

// Element 0 is a placeholder, so an empty sample still has size 1.
int samplesize(const TarrayD& x) { return static_cast<int>(x.size()) - 1; }

double anovamean(const TarrayD& x) {
    double s = 0.0;
    for (size_t i = 1; i < x.size(); ++i)
        s += x[i];
    return s / samplesize(x);
}

// Sum of squared deviations from m.
double sumsquares(const TarrayD& x, double m) {
    double s = 0.0;
    for (size_t i = 1; i < x.size(); ++i)
        s += (x[i] - m) * (x[i] - m);
    return s;
}

} // namespace

// Stops at the first unusable sample with failure set and the statistics not computed, so failure
// must be looked at first. There must be at least two samples, since k - 1 divides MSB, n0 and
// Welch's F.
Tonewayanova onewayanova(const std::vector<TarrayD>& samples) {
    Tonewayanova a;
    const int k = static_cast<int>(samples.size());
    a.k = k;
    for (const TarrayD& x : samples) {
        if (samplesize(x) < 2) {
            a.failure = Tanovafailure::toofew;
            return a;
        }
        // A constant sample has variance 0, which would make its Welch weight n / variance
        // infinite.
        if (allequal(x)) {
            a.failure = Tanovafailure::novariance;
            return a;
        }
    }
    a.means.assign(static_cast<size_t>(k) + 1, 0.0);
    a.medians = a.means;
    a.sizes = a.means;
    TarrayD vars = a.means, w = a.means;
    double grandsum = 0.0, sumn2 = 0.0;
    for (int j = 1; j <= k; ++j) {
        const TarrayD& x = samples[static_cast<size_t>(j - 1)];
        const int n = samplesize(x);
        a.N += n;
        a.sizes[j] = n;
        a.means[j] = anovamean(x);
        a.medians[j] = vecmedian(x);
        vars[j] = sumsquares(x, a.means[j]) / (n - 1);
        w[j] = n / vars[j];
        for (int i = 1; i <= n; ++i)
            grandsum += x[static_cast<size_t>(i)];
        sumn2 += static_cast<double>(n) * n;
    }
    const int N = a.N;
    a.M = grandsum / N;
    a.resvals.assign(static_cast<size_t>(N) + 1, 0.0);
    a.resmeans = a.resvals;
    double W = 0.0, weighted = 0.0;
    // The counter at runs on across the samples, so resvals holds all values in sample order and
    // resmeans the group mean belonging to each.
    for (int j = 1, at = 1; j <= k; ++j) {
        const TarrayD& x = samples[static_cast<size_t>(j - 1)];
        for (int i = 1; i < static_cast<int>(x.size()); ++i, ++at) {
            a.resvals[static_cast<size_t>(at)] = x[static_cast<size_t>(i)];
            a.resmeans[static_cast<size_t>(at)] = a.means[j];
        }
        a.SSB += a.sizes[j] * (a.means[j] - a.M) * (a.means[j] - a.M);
        a.SSW += (a.sizes[j] - 1) * vars[j];
        W += w[j];
        weighted += w[j] * a.means[j];
    }
    a.levene = levene(samples);

    a.dfB = k - 1;
    a.dfW = N - k;
    a.MSB = a.SSB / a.dfB;
    a.MSW = a.SSW / a.dfW;
    a.F = a.MSB / a.MSW;
    a.p = fprob(a.F, a.dfB, a.dfW);
    // The numerator is negative whenever F < 1, and the estimate is then set to 0.
    a.omega2 = std::max(0.0, (a.SSB - a.dfB * a.MSW) / (a.SSB + a.SSW + a.MSW));

    // An effective group size for unequal samples; with equal sizes it is that size. Sizes 2 and 4
    // give (6 - 20 / 6) / 1 = 2.67, below their mean of 3.
    a.n0 = (N - sumn2 / N) / (k - 1);
    a.varerror = a.MSW;
    // Unlike omega2 this is not cut at 0: F < 1 makes both the group variance and icc negative.
    a.vargroup = (a.MSB - a.MSW) / a.n0;
    a.icc = a.vargroup / (a.vargroup + a.varerror);

    // Welch's F test.
    const double mw = weighted / W;
    double SW = 0.0, lambda = 0.0;
    for (int j = 1; j <= k; ++j) {
        SW += w[j] * (a.means[j] - mw) * (a.means[j] - mw);
        lambda += (1.0 - w[j] / W) * (1.0 - w[j] / W) / (a.sizes[j] - 1);
    }
    const double kk = static_cast<double>(k) * k;
    // With two samples the term in lambda vanishes and this is the square of Welch's t; dfwelch is
    // then 1 / lambda, the usual Welch degrees of freedom.
    a.Fwelch = (SW / (k - 1)) / (1.0 + 2.0 * (k - 2) * lambda / (kk - 1.0));
    a.dfwelch = (kk - 1.0) / (3.0 * lambda);
    a.pwelch = fprob(a.Fwelch, k - 1, a.dfwelch);

    a.tukey = tukeypairs(a.means, a.sizes, k, a.MSW, a.dfW, true);
    return a;
}

namespace {

// The permutation loop of permtest on labels of type L (one byte where the groups allow it, which
// halves the traffic of the shuffles). Returns the number of passes whose F' reaches bound.
template <typename L>
int permutationcount(const std::vector<double>& x, const std::vector<int32_t>& groups, const std::vector<double>& sizes,
                     double M, double SST, double bound, int nperm) {
    const int N = static_cast<int>(x.size()) - 1, k = static_cast<int>(sizes.size()) - 1;
    const double dfB = k - 1, dfW = N - k;
    std::vector<L> label(groups.begin(), groups.end());
    // Two partial sums per group (even and odd positions) shorten the chains of additions.
    std::vector<double> sums(2 * (static_cast<size_t>(k) + 1)), means(static_cast<size_t>(k) + 1);
    TarrayD u(static_cast<size_t>(N));
    L* lab = label.data();
    const double* val = x.data();
    double* even = sums.data();
    double* odd = sums.data() + k + 1;
    int count = 0;
    for (int r = 0; r < nperm; ++r) {
        // A shuffle of N labels takes N - 1 draws, one for each f from N down to 2. Labels are not
        // reset between passes, as shuffling an already shuffled order is just as random.
        ran1fill(u, N - 1);
        const double* draw = u.data() + 1;
        for (int f = N; f >= 2; --f) {
            // Picks a position from 1 to f: f = 5 and a draw of 0.5 give 2 + 1 = 3. The min keeps
            // j within f should the product round up to f.
            const int j = std::min(f, static_cast<int>(f * *draw++) + 1);
            std::swap(lab[f], lab[j]);
        }
        std::fill(sums.begin(), sums.end(), 0.0);
        int i = 1;
        // The loop takes values in pairs and stops at i = N when N is odd, leaving one last value
        // for the line after it.
        for (; i < N; i += 2) {
            even[lab[i]] += val[i];
            odd[lab[i + 1]] += val[i + 1];
        }
        if (i == N)
            even[lab[i]] += val[i];
        double ssb = 0.0;
        for (int j = 1; j <= k; ++j) {
            means[static_cast<size_t>(j)] = (even[j] + odd[j]) / sizes[static_cast<size_t>(j)];
            const double d = means[static_cast<size_t>(j)] - M;
            ssb += sizes[static_cast<size_t>(j)] * d * d;
        }
        // SSW' = SST - SSB'; summed from the residuals when the difference would cost digits.
        double ssw = SST - ssb;
        // Shuffling changes neither SST nor the group sizes, so the subtraction is valid in every
        // pass. When SSB' takes more than half of SST, the small remainder would lose digits, and
        // F' depends on it.
        if (ssw < 0.5 * SST) {
            ssw = 0.0;
            for (int m = 1; m <= N; ++m) {
                const double d = val[m] - means[static_cast<size_t>(lab[m])];
                ssw += d * d;
            }
        }
        if ((ssb / dfB) / (ssw / dfW) >= bound)
            ++count;
    }
    return count;
}

} // namespace

// F and M must come from these same samples, and each sample needs a value because its size
// divides its sum. With fewer than two values or no passes the answer is 1.
double permtest(const std::vector<TarrayD>& samples, double F, double M, int nperm) {
    const int k = static_cast<int>(samples.size());
    int N = 0;
    for (const TarrayD& x : samples)
        N += samplesize(x);
    if (N < 2 || nperm < 1)
        return 1.0;
    std::vector<double> x(static_cast<size_t>(N) + 1), sizes(static_cast<size_t>(k) + 1);
    std::vector<int32_t> label(static_cast<size_t>(N) + 1);
    double SST = 0.0;
    for (int j = 1, at = 1; j <= k; ++j) {
        const TarrayD& s = samples[static_cast<size_t>(j - 1)];
        sizes[static_cast<size_t>(j)] = samplesize(s);
        for (size_t i = 1; i < s.size(); ++i, ++at) {
            x[static_cast<size_t>(at)] = s[i];
            label[static_cast<size_t>(at)] = j;
            SST += (s[i] - M) * (s[i] - M);
        }
    }
    // Equal F values may differ by the rounding of sums taken in another order: 4 (N + 8) eps bounds
    // the relative rounding of both.
    const double bound = F * (1.0 - 4.0 * (N + 8) * std::numeric_limits<double>::epsilon());
    // Labels run from 1 to k, so up to 255 groups fit in a byte.
    const int count = k <= 255 ? permutationcount<uint8_t>(x, label, sizes, M, SST, bound, nperm)
                               : permutationcount<int32_t>(x, label, sizes, M, SST, bound, nperm);
    // The observed arrangement counts as one more pass, so p is never 0: with 9999 passes and no
    // hit it is 1 / 10000.
    return (count + 1.0) / (nperm + 1.0);
}

// K counts all samples and r.k those with values. Empty samples keep a NaN mean rank and are
// passed over in the pairs, so results stay in the position of their sample.
Tkruskal kruskalwallis(const std::vector<TarrayD>& samples) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const int K = static_cast<int>(samples.size());
    Tkruskal r;
    r.meanrank.assign(static_cast<size_t>(K) + 1, nan);
    r.dunn = newpairtable(K);
    r.mannwhit = newpairtable(K);
    TarrayD pooled(1), owner(1);
    for (int j = 1; j <= K; ++j) {
        const TarrayD& x = samples[static_cast<size_t>(j - 1)];
        r.k += samplesize(x) > 0 ? 1 : 0;
        for (size_t i = 1; i < x.size(); ++i) {
            pooled.push_back(x[i]);
            owner.push_back(j);
        }
    }
    const int N = r.N = static_cast<int>(pooled.size()) - 1;
    // Must be found before crank, which overwrites the pooled values with their ranks. owner
    // follows the sort, so each rank can still be added to its own sample.
    const bool constant = allequal(pooled);
    heapsort2(N, pooled, owner);
    crank(N, pooled, r.T);
    TarrayD ranksum(static_cast<size_t>(K) + 1, 0.0);
    for (int i = 1; i <= N; ++i)
        ranksum[static_cast<size_t>(owner[static_cast<size_t>(i)])] += pooled[static_cast<size_t>(i)];
    const double dN = N;
    double sum = 0.0;
    for (int j = 1; j <= K; ++j) {
        const int n = samplesize(samples[static_cast<size_t>(j - 1)]);
        if (n > 0) {
            sum += ranksum[static_cast<size_t>(j)] * ranksum[static_cast<size_t>(j)] / n;
            r.meanrank[static_cast<size_t>(j)] = ranksum[static_cast<size_t>(j)] / n;
        }
    }
    if (r.k < 2) {
        r.H = r.Hc = nan;
    } else if (constant) {
        r.H = 0.0; // every mean rank is (N + 1) / 2
        r.Hc = nan;
    } else {
        // For the samples 1, 2 and 3, 4 the rank sums are 3 and 7, sum = 4.5 + 24.5 = 29 and H =
        // 0.6 * 29 - 15 = 2.4. The tie correction below would divide by 0 if all values were
        // equal, which is why that case is split off above.
        r.H = 12.0 / (dN * (dN + 1.0)) * sum - 3.0 * (dN + 1.0);
        r.Hc = r.H / (1.0 - r.T / (dN * dN * dN - dN));
        // Rounding can leave Hc slightly below 0, outside the range of the gamma function, and p
        // is then 1.
        r.p = r.Hc < 0.0 ? 1.0 : gammq((r.k - 1) / 2.0, r.Hc / 2.0);
    }

    // Variance of a rank, reduced for ties. Without ties and with N = 4 it is 20 / 12 = 1.667;
    // mean ranks 1.5 and 3.5 of two samples of 2 then give z = 2 / 1.291 = 1.549.
    const double spread = dN * (dN + 1.0) / 12.0 - r.T / (12.0 * (dN - 1.0));
    for (int i = 1; i <= K; ++i)
        for (int j = i + 1; j <= K; ++j) {
            const TarrayD &a = samples[static_cast<size_t>(i - 1)], &b = samples[static_cast<size_t>(j - 1)];
            const int ni = samplesize(a), nj = samplesize(b);
            if (ni == 0 || nj == 0)
                continue;
            if (constant) {
                setpair(r.dunn, i, j, 1.0, nan);
            } else {
                const double z = std::fabs(r.meanrank[static_cast<size_t>(i)] - r.meanrank[static_cast<size_t>(j)]) /
                                 std::sqrt(spread * (1.0 / ni + 1.0 / nj));
                setpair(r.dunn, i, j, erfcc(z / std::sqrt(2.0)), z);
            }
            const Tmannwhitney m = mannwhitnormal(a, b, ni, nj);
            // Where the test could not be computed, U is given its expected value under equal
            // samples, half the number of pairs: 6 for sizes 3 and 4.
            setpair(r.mannwhit, i, j, m.p, m.computed ? m.U : static_cast<double>(ni) * nj / 2.0);
        }
    finishpairs(r.dunn);
    finishpairs(r.mannwhit);
    return r;
}
