/*
 * Fills missing cells from the two leading singular vectors and resamples rows to get percentile
 * limits for the eigenvalue percentages and loadings. Matrices and result vectors count from 1;
 * the column copies for axis matching and the replicate stores count from 0. Each replicate is
 * centred, decomposed, sorted, matched to the axes of the analysis and stored, and the limits are
 * picked after the last one. A run that stops early returns false and leaves the caller's limits
 * as they were.
 */
#include "analyses/ordination/pcaresample.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "numlib/eigen.h"
#include "numlib/messages.h"
#include "numlib/random.h"
#include "numlib/stats.h"
#include "numlib/svdreduced.h"

namespace pca {

namespace {

// Column means of the present cells of a[1..M][1..N] (0 for a column without any), gathered row
// by row; counts[j] receives the number of present cells.
void presentmeans(const TarrayDD& a, int M, int N, TarrayD& means, std::vector<int>& counts) {
    // The callers reuse both buffers from pass to pass, so old sums and counts must go first.
    std::fill(means.begin(), means.end(), 0.0);
    std::fill(counts.begin(), counts.end(), 0);
    for (int i = 1; i <= M; ++i) {
        const double* row = a[i].data();
        for (int j = 1; j <= N; ++j)
            if (row[j] != MISSING) {
                means[j] += row[j];
                ++counts[j];
            }
    }
    for (int j = 1; j <= N; ++j)
        means[j] = counts[j] > 0 ? means[j] / counts[j] : 0.0;
}

// Subtracts means[j] from the present cells of column j; a missing cell (pairwise deletion) becomes
// 0, so that it adds nothing to the decomposition.
void subtractmeans(TarrayDD& a, int M, int N, const TarrayD& means) {
    // Wipes the MISSING marks, so presentmeans must have run on the same rows before; afterwards
    // its counts are the only record of how many cells were present.
    for (int i = 1; i <= M; ++i) {
        double* row = a[i].data();
        for (int j = 1; j <= N; ++j)
            row[j] = row[j] != MISSING ? row[j] - means[j] : 0.0;
    }
}

// The standard deviations of the columns over all M cells about means (divisor M - 1) into sd;
// false at the first column without spread.
bool imputationspread(const TarrayDD& a, int M, int N, const TarrayD& means, TarrayD& sd) {
    TarrayD ss(static_cast<size_t>(N) + 1, 0.0);
    for (int i = 1; i <= M; ++i)
        for (int j = 1; j <= N; ++j) {
            // Takes every cell as a number, so it may only run once the missing cells have been
            // filled in.
            const double t = a[i][j] - means[j];
            ss[j] += t * t;
        }
    for (int j = 1; j <= N; ++j) {
        if (ss[j] == 0)
            return false;
        sd[j] = std::sqrt(ss[j] / (M - 1));
    }
    return true;
}

// One column of a matrix for the axis matching: its values contiguous, with their sum and their
// sum of squared deviations formed as corrvec forms them, so that corrcolumns gives corrvec's
// value bit for bit while each column is read once per replicate rather than once per pair.
struct Tcorrcolumn {
    // Counts from 0, unlike the matrix column it is taken from.
    std::vector<double> x;
    double sum = 0, ss = 0;
};

// Reads the column twice, first for the sum and then for the deviations from the mean, adding in
// the same order as corrvec. Changing the order here alone could alter the last bits and break the
// agreement between the two.
void takecolumn(const TarrayDD& a, int n, int c, Tcorrcolumn& out) {
    out.x.resize(static_cast<size_t>(n));
    double s = 0;
    for (int r = 1; r <= n; ++r) {
        out.x[static_cast<size_t>(r - 1)] = a[r][c];
        s += a[r][c];
    }
    const double mean = s / n;
    double ss = 0;
    for (int r = 0; r < n; ++r) {
        const double d = out.x[static_cast<size_t>(r)] - mean;
        ss += d * d;
    }
    out.sum = s;
    out.ss = ss;
}

double corrcolumns(const Tcorrcolumn& p, const Tcorrcolumn& q, int n, bool& zerovariance) {
    const double* x = p.x.data();
    const double* y = q.x.data();
    double sxy = 0;
    for (int r = 0; r < n; ++r)
        sxy += x[r] * y[r];
    // For (1, 2, 3) and (2, 4, 6): sxy is 28, so cov is (84 - 72) / 6 = 2; the deviations are 1
    // and 2, which gives a correlation of 1. The cast keeps n * (n - 1) from overflowing int for n
    // above 46341.
    const double cov = (n * sxy - p.sum * q.sum) / (static_cast<double>(n) * (n - 1));
    if (p.ss == 0 || q.ss == 0) {
        // The flag is raised but never cleared, so one variable can collect the outcome of many
        // calls.
        zerovariance = true;
        return 0;
    }
    return cov / (std::sqrt(p.ss / (n - 1)) * std::sqrt(q.ss / (n - 1)));
}

} // namespace

// Correlates column a of p with column b of q over rows 1..n. zerovariance is only ever set to
// true, so the caller must start it at false. takecolumn and corrcolumns repeat this arithmetic
// step by step; change them together.
double corrvec(const TarrayDD& p, const TarrayDD& q, int n, int a, int b, bool& zerovariance) {
    double sxy = 0, sx = 0, sy = 0;
    for (int i = 1; i <= n; ++i) {
        const double x = p[i][a], y = q[i][b];
        sxy += x * y;
        sx += x;
        sy += y;
    }
    const double cov = (n * sxy - sx * sy) / (static_cast<double>(n) * (n - 1));
    const double mx = sx / n, my = sy / n;
    double sxx = 0, syy = 0;
    for (int i = 1; i <= n; ++i) {
        const double dx = p[i][a] - mx, dy = q[i][b] - my;
        sxx += dx * dx;
        syy += dy * dy;
    }
    if (sxx == 0 || syy == 0) {
        zerovariance = true;
        return 0;
    }
    return cov / (std::sqrt(sxx / (n - 1)) * std::sqrt(syy / (n - 1)));
}

// Shows the message itself on a constant column, and then returns 0.
double corrvec(const TarrayDD& p, const TarrayDD& q, int n, int a, int b) {
    bool zero = false;
    const double r = corrvec(p, q, n, a, b, zero);
    if (zero)
        nlmessage("Zero variance");
    return r;
}

// Starts from the column means, then repeats: decompose, predict the missing cells from two
// components, return to data units, and renew means and deviations from the filled matrix. Present
// cells change only by the rounding of this scaling back and forth.
void iterate_missing(TarrayDD& a, int M, int N, bool correlation, int& err) {
    std::vector<std::pair<int, int>> missing; // row by row
    for (int i = 1; i <= M; ++i)
        for (int j = 1; j <= N; ++j)
            if (a[i][j] == MISSING)
                missing.emplace_back(i, j);
    // Deviations of 1 make the scaling steps neutral in the covariance case, where sd is never
    // recalculated.
    TarrayD means(static_cast<size_t>(N) + 1), sd(static_cast<size_t>(N) + 1, 1.0);
    std::vector<int> counts(static_cast<size_t>(N) + 1);
    presentmeans(a, M, N, means, counts);
    if (correlation)
        for (int j = 1; j <= N; ++j) {
            double ss = 0;
            for (int i = 1; i <= M; ++i)
                if (a[i][j] != MISSING)
                    ss += (a[i][j] - means[j]) * (a[i][j] - means[j]);
            // One present value has no spread either.
            if (ss == 0 || counts[j] < 2) {
                nlmessage("Zero variance in column");
                return;
            }
            sd[j] = std::sqrt(ss / (counts[j] - 1));
        }
    // A missing cell starts at 0, which is its column mean once the column is centred. The marks
    // disappear here, which is why their positions were listed beforehand.
    for (int i = 1; i <= M; ++i)
        for (int j = 1; j <= N; ++j)
            a[i][j] = a[i][j] == MISSING ? 0.0 : (a[i][j] - means[j]) / sd[j];

    const int K = std::min(M, N);
    TarrayD w(static_cast<size_t>(N) + 1), order(static_cast<size_t>(K) + 1), column(static_cast<size_t>(K) + 1);
    TarrayDD v = makematrix(N, K);
    TarrayD u1(static_cast<size_t>(M) + 1), u2(static_cast<size_t>(M) + 1);
    std::vector<double> previous(missing.size(), 0.0);
    Tsvdwvwork work;
    for (int t = 0;; ++t) {
        int e = 0;
        svdwv(a, M, N, w, v, e, work);
        // The cells are still centred and scaled at this point, so a is not usable as data after
        // err = 1.
        if (e > 0) {
            err = 1;
            return;
        }
        for (int k = 1; k <= K; ++k) {
            order[k] = w[k];
            column[k] = k;
        }
        // Sorts copies in ascending order and carries the column numbers along, leaving w and v in
        // place. For w = (2, 5, 3), column becomes (1, 3, 2), so c1 is 2 and c2 is 3.
        heapsort2(K, order, column);
        const int c1 = static_cast<int>(column[K]), c2 = static_cast<int>(column[K - 1]);
        // U[i][c] w_c = (A v_c)_i: the two left vectors scaled by their singular values.
        for (int i = 1; i <= M; ++i) {
            double s1 = 0, s2 = 0;
            for (int j = 1; j <= N; ++j) {
                s1 += a[i][j] * v[j][c1];
                s2 += a[i][j] * v[j][c2];
            }
            u1[i] = s1;
            u2[i] = s2;
        }
        // Both score vectors must be complete before this loop, since they are formed from the
        // cells it overwrites.
        for (const auto& [i, j] : missing)
            a[i][j] = u1[i] * v[j][c1] + u2[i] * v[j][c2];
        for (int i = 1; i <= M; ++i)
            for (int j = 1; j <= N; ++j)
                a[i][j] = a[i][j] * sd[j] + means[j];
        // Measured in data units over the filled cells only. previous starts at 0, so the first
        // pass compares the fills with 0; without missing cells the change is 0 and the loop ends
        // after one pass.
        double change = 0;
        for (size_t m = 0; m < missing.size(); ++m) {
            const double now = a[missing[m].first][missing[m].second];
            change += (previous[m] - now) * (previous[m] - now);
            previous[m] = now;
        }
        // Leaving here, before the next standardisation, is what returns a in data units. The
        // count t starts at 0, so there are at most 101 passes.
        if (std::sqrt(change) < 1e-4 || t == 100)
            return;
        // No cell is marked missing any more, so the means now run over all M rows, fills
        // included.
        presentmeans(a, M, N, means, counts);
        if (correlation && !imputationspread(a, M, N, means, sd)) {
            nlmessage("Zero variance in column");
            return;
        }
        for (int i = 1; i <= M; ++i)
            for (int j = 1; j <= N; ++j)
                a[i][j] = (a[i][j] - means[j]) / sd[j];
    }
}

double bootstrapstore(int bootn, int N, int numcomp, bool loadings) {
    return 8.0 * bootn * numcomp * (1.0 + (loadings ? static_cast<double>(N) : 0.0));
}

bool bootstrap(const TarrayDD& arr_bootfrom, int M, int N, const TarrayDD& V, int nv, int numcomp, int bootn,
               const Tbootstrapoptions& options, Tbootstraplimits& limits, const Tbootstrapprogress& progress) {
    if (bootn < 1 || numcomp < 1)
        return false;
    if (bootstrapstore(bootn, N, numcomp, options.loadings) > maxbootstrapstore) {
        nlmessage("Bootstrap N too large: the replicates would need more than 2 GB of memory");
        return false;
    }
    const size_t B = static_cast<size_t>(bootn), nc = static_cast<size_t>(numcomp);
    // All replicates of one quantity lie side by side, so limitsof can read them as one run. With
    // 1000 replicates and 3 components, the loadings of variable 2 on component 2 start at (1 * 3
    // + 1) * 1000 = 4000.
    std::vector<double> eigs(nc * B);
    std::vector<double> loads(options.loadings ? static_cast<size_t>(N) * nc * B : 0);
    TarrayDD b = makematrix(M, N);
    TarrayDD vb = makematrix(N, nv);
    TarrayD t(static_cast<size_t>(N) + 1), means(static_cast<size_t>(N) + 1);
    std::vector<int> counts(static_cast<size_t>(N) + 1);
    Tsvdwvwork work;
    bool zeroshown = false;
    // At least 1, since r % interval with 0 is undefined.
    const int interval = std::max(1, options.eventinterval);
    const int matched = std::min(nv, numcomp);
    // The analysis's eigenvectors, fixed for the whole run, and each replicate's.
    std::vector<Tcorrcolumn> vcols(static_cast<size_t>(matched) + 1), cols(static_cast<size_t>(nv) + 1);
    for (int k = 1; k <= matched; ++k)
        takecolumn(V, N, k, vcols[static_cast<size_t>(k)]);

    for (int r = 1; r <= bootn; ++r) {
        // Reports the replicates finished so far: r = 50 of 200 gives 24. A false answer from
        // progress ends the run.
        if (r % interval == 0 && !progress(static_cast<int>(100.0 * (r - 1) / bootn)))
            return false;
        // Draws whole rows with replacement, so the values of one row stay together and a row can
        // occur several times in a replicate.
        for (int i = 1; i <= M; ++i)
            b[i] = arr_bootfrom[static_cast<size_t>(platformrandomint(M)) + 1];
        presentmeans(b, M, N, means, counts);
        subtractmeans(b, M, N, means);
        if (options.correlation) {
            TarrayD& ss = means; // reused: the sums of squares
            std::fill(ss.begin(), ss.end(), 0.0);
            for (int i = 1; i <= M; ++i)
                for (int j = 1; j <= N; ++j)
                    ss[j] += b[i][j] * b[i][j];
            for (int j = 1; j <= N; ++j) {
                // With one present cell this is 0 / 0, which isfinite rejects; with none it is 0 /
                // -1, whose root still compares equal to 0.
                const double s = std::sqrt(ss[j] / (counts[j] - 1));
                if (s == 0 || !std::isfinite(s)) {
                    nlmessage("Zero variance in column in bootstrap replicate");
                    return false;
                }
                ss[j] = s;
            }
            for (int i = 1; i <= M; ++i)
                for (int j = 1; j <= N; ++j)
                    b[i][j] /= ss[j];
        }
        int e = 0;
        svdwv(b, M, N, t, vb, e, work);
        if (e > 0)
            return false;
        // A singular value s of the centred data gives the eigenvalue s * s / (M - 1): 6 with 10
        // rows gives 36 / 9 = 4.
        for (int c = 1; c <= N; ++c)
            t[c] = t[c] * t[c] / (M - 1);
        eigsrt(t, vb, nv, N);

        // Only the components whose limits are kept are matched: a later step of the greedy matching
        // exchanges no column before it, so the limits are those of the matching of every component.
        for (int l = 1; l <= nv; ++l)
            takecolumn(vb, N, l, cols[static_cast<size_t>(l)]);
        bool zero = false;
        // Similar eigenvalues can change places between replicates, which would mix different axes
        // in one limit. Each analysis axis in turn takes the remaining replicate axis with the
        // largest absolute correlation; if axis 2 gives 0.9 and axis 1 gives 0.3 for the first,
        // they swap.
        for (int k = 1; k <= matched; ++k) {
            double best = -1;
            int take = k;
            for (int l = k; l <= nv; ++l) {
                const double c =
                    std::abs(corrcolumns(cols[static_cast<size_t>(l)], vcols[static_cast<size_t>(k)], N, zero));
                // Starting from -1 accepts the first candidate even at correlation 0, and the
                // strict comparison keeps the earlier axis on a tie.
                if (c > best) {
                    best = c;
                    take = l;
                }
            }
            // Eigenvalue, column copy and eigenvector must move together, or later steps would
            // pair one axis with the values of another.
            if (take != k) {
                std::swap(t[k], t[take]);
                std::swap(cols[static_cast<size_t>(k)], cols[static_cast<size_t>(take)]);
                for (int j = 1; j <= N; ++j)
                    std::swap(vb[j][k], vb[j][take]);
            }
        }
        // The sign of an eigenvector is arbitrary. Without turning it towards the analysis axis, a
        // loading near 0.5 could be stored as both 0.5 and -0.5, and its limits would span zero.
        // Eigenvalues do not depend on the sign.
        if (options.loadings)
            for (int l = 1; l <= matched; ++l)
                if (corrcolumns(cols[static_cast<size_t>(l)], vcols[static_cast<size_t>(l)], N, zero) < 0)
                    for (int j = 1; j <= N; ++j)
                        vb[j][l] = -vb[j][l];
        // zero starts afresh in each replicate; zeroshown limits the message to once per run.
        if (zero && !zeroshown) {
            zeroshown = true;
            nlmessage("Zero variance");
        }

        // The total covers the numcomp matched components only, so the stored percentages of a
        // replicate add up to 100 when no eigenvalue is negative: 3 and 1 become 75 and 25.
        double total = 0;
        for (int p = 1; p <= numcomp; ++p)
            total += std::abs(t[p]);
        if (total == 0) {
            nlmessage("Total variance is zero in bootstrap replicate");
            return false;
        }
        const size_t ri = static_cast<size_t>(r - 1);
        for (size_t p = 0; p < nc; ++p)
            eigs[p * B + ri] = 100 * t[p + 1] / total;
        if (options.loadings)
            for (int j = 1; j <= N; ++j)
                for (size_t p = 0; p < nc; ++p)
                    loads[((static_cast<size_t>(j) - 1) * nc + p) * B + ri] = vb[j][p + 1];
    }

    // The order statistics that sorting would place at these positions.
    const int lo = static_cast<int>(0.025 * bootn) + 1;
    // 100 replicates give positions 3 and 97. With a single replicate the product truncates to 0,
    // and max lifts it to 1, the same position as lo.
    const int hi = std::max(1, static_cast<int>(0.975 * bootn));
    TarrayD sorted(B + 1);
    // The copy shifts the values to positions 1..bootn, as selectkth expects, and keeps the stored
    // replicates out of its reach.
    const auto limitsof = [&](const double* values, double& low, double& high) {
        std::copy(values, values + B, sorted.begin() + 1);
        low = selectkth(lo, bootn, sorted);
        high = selectkth(hi, bootn, sorted);
    };
    // One entry more than the components, with index 0 unused; pcascreeplot tests this size before
    // it draws the bars.
    limits.booteiglo.assign(nc + 1, 0.0);
    limits.booteighi.assign(nc + 1, 0.0);
    for (size_t p = 0; p < nc; ++p)
        limitsof(&eigs[p * B], limits.booteiglo[p + 1], limits.booteighi[p + 1]);
    // Without this option the loading limits keep whatever they held before the call.
    if (options.loadings) {
        limits.bootloadlo = makematrix(N, numcomp);
        limits.bootloadhi = makematrix(N, numcomp);
        for (int j = 1; j <= N; ++j)
            for (size_t p = 0; p < nc; ++p)
                limitsof(&loads[((static_cast<size_t>(j) - 1) * nc + p) * B], limits.bootloadlo[j][p + 1],
                         limits.bootloadhi[j][p + 1]);
    }
    return true;
}

} // namespace pca
