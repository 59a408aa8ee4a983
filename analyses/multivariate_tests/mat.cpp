/*
 * Estimates an environmental value for each target sample from the modern samples most like it in
 * composition. The first column of the input holds the environment and the rest the taxa:
 * calibblocks finds the modern and downcore rows, and matproportions splits them into two matrices
 * of row proportions and the vector env. matdissimilarity fills a distance matrix, either among
 * the modern samples or from targets to modern ones. compute_threshold derives a cutoff from the
 * modern distances, recon averages env over the nearest samples, and calibrms measures the error.
 * Matrices and vectors are 1-based, and missing cells are carried through rather than replaced.
 */
#include "analyses/multivariate_tests/mat.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "numlib/parallel.h"
#include "numlib/stats.h"

// A row is modern when its first cell holds a value and downcore when that cell is missing, with
// all modern rows first. A first column of 12, 14, missing, missing, 13 gives nmod = 2 and npal =
// 2; the two don't add up to 5 rows, so the selection is refused.
std::string calibblocks(const TarrayDD& arr, int numrows, int& nmod, int& npal) {
    nmod = 0;
    while (nmod < numrows && arr[static_cast<size_t>(nmod) + 1][1] != MISSING)
        ++nmod;
    npal = 0;
    while (nmod + npal < numrows && arr[static_cast<size_t>(nmod + npal) + 1][1] == MISSING)
        ++npal;
    if (nmod == 0)
        return "No modern samples specified";
    if (nmod == numrows)
        return "No downcore samples specified";
    if (nmod + npal < numrows)
        return "Modern and downcore samples must be in contiguous rows";
    return "";
}

// Returns 0 on success, otherwise the 1-based number of the first row whose present cells sum to
// 0, which includes a row with no values. In that case the output matrices are only partly filled
// and must not be used.
int matproportions(const TarrayDD& arr, int nmod, int npal, int ntax, TarrayDD& modernarr, TarrayDD& palarr,
                   TarrayD& env) {
    modernarr = makematrix(nmod, ntax);
    palarr = makematrix(npal, ntax);
    env.assign(static_cast<size_t>(nmod) + 1, 0.0);
    for (int i = 1; i <= nmod + npal; ++i) {
        const TarrayD& row = arr[static_cast<size_t>(i)];
        double sum = 0;
        // Taxon k is in column k + 1, after the environment. Missing cells are left out of the sum
        // and stay missing: 2, 6, missing, 2 becomes 0.2, 0.6, missing, 0.2.
        for (int k = 1; k <= ntax; ++k)
            if (row[static_cast<size_t>(k) + 1] != MISSING)
                sum += row[static_cast<size_t>(k) + 1];
        if (sum == 0)
            return i;
        TarrayD& out = i <= nmod ? modernarr[static_cast<size_t>(i)] : palarr[static_cast<size_t>(i - nmod)];
        for (int k = 1; k <= ntax; ++k) {
            const double v = row[static_cast<size_t>(k) + 1];
            out[static_cast<size_t>(k)] = v == MISSING ? MISSING : v / sum;
        }
        if (i <= nmod)
            env[static_cast<size_t>(i)] = row[1];
    }
    return 0;
}

namespace {

// One pair under a measure whose value is T · Σ term / K: the sum over all taxa when neither row
// has a missing cell, otherwise over the K common taxa (the missing value when K = 0).
template <class Term> double matrescaled(const double* a, const double* b, int T, bool complete, const Term& term) {
    double s = 0;
    if (complete) {
        for (int k = 1; k <= T; ++k)
            s += term(a[k], b[k], k);
        return s;
    }
    // The sum over the common taxa is scaled up to all T, so that pairs with different gaps stay
    // comparable: 0.4 over 8 of 10 taxa becomes 10 · 0.4 / 8 = 0.5.
    int K = 0;
    for (int k = 1; k <= T; ++k)
        if (a[k] != MISSING && b[k] != MISSING) {
            ++K;
            s += term(a[k], b[k], k);
        }
    return K == 0 ? MISSING : T * s / K;
}

// Rows of a matrix without any missing cell.
std::vector<char> matcompleterows(const TarrayDD& a, int n, int ntax) {
    std::vector<char> complete(static_cast<size_t>(n) + 1, 1);
    for (int i = 1; i <= n; ++i)
        for (int k = 1; k <= ntax; ++k)
            if (a[static_cast<size_t>(i)][static_cast<size_t>(k)] == MISSING) {
                complete[static_cast<size_t>(i)] = 0;
                break;
            }
    return complete;
}

// The upper triangle of d[1..n][1..n] from the lower one.
void matmirror(TarrayDD& d, int n) {
    for (int i = 1; i <= n; ++i)
        for (int j = i + 1; j <= n; ++j)
            d[static_cast<size_t>(i)][static_cast<size_t>(j)] = d[static_cast<size_t>(j)][static_cast<size_t>(i)];
}

// Fills d[1..na][1..nb] row by row, from one triangle when a and b are the same rows: row(ai, di,
// last, complete, cb) fills di[1..last] from row ai (complete: without a missing cell), cb telling
// the complete rows of b. Rows are shared out among the cores.
template <class Row>
void matrows(TarrayDD& d, const TarrayDD& a, const TarrayDD& b, int na, int nb, int ntax, const Row& row) {
    // Identity is judged by address, so an equal copy of a is treated as a different matrix and
    // filled in full. The triangle also relies on a symmetric measure.
    const bool same = &a == &b && na == nb;
    const std::vector<char> ca = matcompleterows(a, na, ntax);
    const std::vector<char> cb = same ? ca : matcompleterows(b, nb, ntax);
    // Each task writes only its own row of d. With a shared matrix row i stops at the diagonal, so
    // later rows cost more than early ones.
    parallelfor(na, [&](int i0) {
        const size_t i = static_cast<size_t>(i0) + 1;
        row(a[i].data(), d[i], same ? i0 + 1 : nb, ca[i] != 0, cb);
    });
    if (same)
        matmirror(d, na);
}

// Every pair through pair(a_i, b_j, both complete).
template <class Pair>
void matfill(TarrayDD& d, const TarrayDD& a, const TarrayDD& b, int na, int nb, int ntax, const Pair& pair) {
    matrows(d, a, b, na, nb, ntax, [&](const double* ai, TarrayD& di, int last, bool ci, const std::vector<char>& cb) {
        for (int j = 1; j <= last; ++j)
            di[static_cast<size_t>(j)] = pair(ai, b[static_cast<size_t>(j)].data(), ci && cb[static_cast<size_t>(j)]);
    });
}

// The rescaled measures: complete rows are taken four at a time against one (four independent
// sums, each in taxon order as for a single pair).
template <class Term>
void matrescaledfill(TarrayDD& d, const TarrayDD& a, const TarrayDD& b, int na, int nb, int ntax, const Term& term) {
    matrows(d, a, b, na, nb, ntax, [&](const double* ai, TarrayD& di, int last, bool ci, const std::vector<char>& cb) {
        int j = 1;
        if (ci)
            for (; j + 3 <= last; j += 4) {
                const size_t u = static_cast<size_t>(j);
                // The first group of four with an incomplete row ends this loop, and the remaining
                // rows are taken singly below. With 10 complete rows, 1 to 8 go by fours and 9 and
                // 10 alone.
                if (!(cb[u] && cb[u + 1] && cb[u + 2] && cb[u + 3]))
                    break;
                const double *b0 = b[u].data(), *b1 = b[u + 1].data(), *b2 = b[u + 2].data(), *b3 = b[u + 3].data();
                double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
                for (int k = 1; k <= ntax; ++k) {
                    const double x = ai[k];
                    s0 += term(x, b0[k], k);
                    s1 += term(x, b1[k], k);
                    s2 += term(x, b2[k], k);
                    s3 += term(x, b3[k], k);
                }
                di[u] = s0;
                di[u + 1] = s1;
                di[u + 2] = s2;
                di[u + 3] = s3;
            }
        // Continues at the j where the loop above stopped; when row ai has a missing cell it
        // starts at 1 and does the whole row.
        for (; j <= last; ++j)
            di[static_cast<size_t>(j)] =
                matrescaled(ai, b[static_cast<size_t>(j)].data(), ntax, ci && cb[static_cast<size_t>(j)], term);
    });
}

// The square roots of the present cells (missing ones stay missing).
TarrayDD matsqrtrows(const TarrayDD& a, int n, int ntax) {
    TarrayDD r = makematrix(n, ntax);
    for (int i = 1; i <= n; ++i)
        for (int k = 1; k <= ntax; ++k) {
            const double v = a[static_cast<size_t>(i)][static_cast<size_t>(k)];
            r[static_cast<size_t>(i)][static_cast<size_t>(k)] = v == MISSING ? MISSING : std::sqrt(v);
        }
    return r;
}

const auto matsquareddifference = [](double x, double y, int) { return (x - y) * (x - y); };

} // namespace

void mat_manhattan(TarrayDD& d, const TarrayDD& a, const TarrayDD& b, int na, int nb, int ntax) {
    matrescaledfill(d, a, b, na, nb, ntax, [](double x, double y, int) { return std::abs(x - y); });
}

void mat_sqrdeuclid(TarrayDD& d, const TarrayDD& a, const TarrayDD& b, int na, int nb, int ntax) {
    matrescaledfill(d, a, b, na, nb, ntax, matsquareddifference);
}

// The norms depend on both rows when cells are missing, so this goes pair by pair through matfill
// rather than by fours. For complete rows with nonzero norms the sum equals 2 - 2 · cosine.
void mat_sqrdcosine(TarrayDD& d, const TarrayDD& a, const TarrayDD& b, int na, int nb, int ntax) {
    matfill(d, a, b, na, nb, ntax, [ntax](const double* x, const double* y, bool complete) {
        // The norms over the taxa present in both rows.
        double sa = 0, sb = 0;
        for (int k = 1; k <= ntax; ++k)
            if (complete || (x[k] != MISSING && y[k] != MISSING)) {
                sa += x[k] * x[k];
                sb += y[k] * y[k];
            }
        const double na2 = std::sqrt(sa), nb2 = std::sqrt(sb);
        // A zero norm would divide by zero, so such a pair gets 0. When the rows have no taxon in
        // common, matrescaled still returns the missing value.
        const bool zero = na2 == 0 || nb2 == 0;
        return matrescaled(x, y, ntax, complete, [&](double p, double q, int) {
            if (zero)
                return 0.0;
            const double t = p / na2 - q / nb2;
            return t * t;
        });
    });
}

void mat_canberra(TarrayDD& d, const TarrayDD& a, const TarrayDD& b, int na, int nb, int ntax) {
    // A taxon absent from both rows adds 0 instead of 0 / 0. Values of 0.1 and 0.3 add 0.2 / 0.4 =
    // 0.5.
    matrescaledfill(d, a, b, na, nb, ntax,
                    [](double x, double y, int) { return x + y == 0 ? 0.0 : std::abs(x - y) / (x + y); });
}

void mat_sqrdstdeuclid(TarrayDD& d, const TarrayDD& a, const TarrayDD& b, int na, int nb, int ntax, const TarrayD& sd) {
    matrescaledfill(d, a, b, na, nb, ntax, [&sd](double x, double y, int k) {
        const double s = sd[static_cast<size_t>(k)];
        // A taxon with a zero entry in sd adds nothing instead of dividing by zero, but it still
        // counts as a common taxon in the rescaling.
        return s > 0 ? (x - y) * (x - y) / s : 0.0;
    });
}

void mat_sqrdchord(TarrayDD& d, const TarrayDD& a, const TarrayDD& b, int na, int nb, int ntax) {
    // The squared Euclidean distance of the square roots, taken once per cell.
    const TarrayDD ra = matsqrtrows(a, na, ntax);
    // Passing ra twice keeps the two addresses equal, so matrows still recognises the shared
    // matrix and computes one triangle only.
    if (&a == &b && na == nb) {
        matrescaledfill(d, ra, ra, na, nb, ntax, matsquareddifference);
        return;
    }
    const TarrayDD rb = matsqrtrows(b, nb, ntax);
    matrescaledfill(d, ra, rb, na, nb, ntax, matsquareddifference);
}

void mat_sqrdchi2(TarrayDD& d, const TarrayDD& a, const TarrayDD& b, int na, int nb, int ntax) {
    // As in mat_canberra, a double absence adds 0. Values of 0.1 and 0.3 add 0.04 / 0.4 = 0.1.
    matrescaledfill(d, a, b, na, nb, ntax,
                    [](double x, double y, int) { return x + y == 0 ? 0.0 : (x - y) * (x - y) / (x + y); });
}

// Both sums run over the same common taxa, so their ratio needs no rescaling by T / K. The rows
// 0.2, 0.8 and 0.5, 0.5 give 0.6 / 2 = 0.3.
void mat_braycurtis(TarrayDD& d, const TarrayDD& a, const TarrayDD& b, int na, int nb, int ntax) {
    matfill(d, a, b, na, nb, ntax, [ntax](const double* x, const double* y, bool complete) {
        double num = 0, den = 0;
        int K = 0;
        for (int k = 1; k <= ntax; ++k)
            if (complete || (x[k] != MISSING && y[k] != MISSING)) {
                ++K;
                num += std::abs(x[k] - y[k]);
                den += x[k] + y[k];
            }
        if (K == 0)
            return MISSING;
        if (den == 0)
            return 0.0;
        // Non-negative data can't exceed 1 except by rounding, which the minimum cuts off.
        return std::min(num / den, 1.0);
    });
}

// modern and nmod are used by the standardised Euclidean measure alone. A measure code without a
// case of its own falls to Bray-Curtis.
void matdissimilarity(int measure, TarrayDD& d, const TarrayDD& a, const TarrayDD& b, int na, int nb, int ntax,
                      const TarrayDD& modern, int nmod) {
    switch (measure) {
    case matManhattan:
        mat_manhattan(d, a, b, na, nb, ntax);
        break;
    case matSqrdEuclid:
        mat_sqrdeuclid(d, a, b, na, nb, ntax);
        break;
    case matSqrdCosine:
        mat_sqrdcosine(d, a, b, na, nb, ntax);
        break;
    case matCanberra:
        mat_canberra(d, a, b, na, nb, ntax);
        break;
    case matSqrdStdEuclid: {
        // The spread of each taxon comes from the modern samples whatever a and b are, so
        // distances among modern samples and distances to targets share one scale.
        TarrayD sd(static_cast<size_t>(ntax) + 1, 0.0), column(static_cast<size_t>(nmod) + 1, 0.0);
        for (int k = 1; k <= ntax; ++k) {
            for (int i = 1; i <= nmod; ++i)
                column[static_cast<size_t>(i)] = modern[static_cast<size_t>(i)][static_cast<size_t>(k)];
            sd[static_cast<size_t>(k)] = vecstd(column);
        }
        mat_sqrdstdeuclid(d, a, b, na, nb, ntax, sd);
        break;
    }
    case matSqrdChord:
        mat_sqrdchord(d, a, b, na, nb, ntax);
        break;
    case matSqrdChi2:
        mat_sqrdchi2(d, a, b, na, nb, ntax);
        break;
    default:
        mat_braycurtis(d, a, b, na, nb, ntax);
        break;
    }
}

// Collects each modern pair once, from below the diagonal, and takes the value a tenth of the way
// up the sorted list. Ten samples give 45 pairs and position 4, the fourth smallest distance. With
// fewer than 10 usable pairs the position is 0 and the threshold becomes 0. Slot 0 of moddist_vec
// is a filler that ndist leaves out.
void compute_threshold(const TarrayDD& moddist, int nmod, TarrayD& moddist_vec, int& ndist, double& threshold) {
    moddist_vec.assign(1, 0.0);
    moddist_vec.reserve(static_cast<size_t>(nmod) * static_cast<size_t>(std::max(nmod - 1, 0)) / 2 + 1);
    for (int j = 1; j <= nmod; ++j)
        for (int k = 1; k < j; ++k) {
            const double v = moddist[static_cast<size_t>(j)][static_cast<size_t>(k)];
            if (v != MISSING && !std::isnan(v))
                moddist_vec.push_back(v);
        }
    ndist = static_cast<int>(moddist_vec.size()) - 1;
    heapsort(ndist, moddist_vec);
    const int position = static_cast<int>(0.1 * ndist);
    threshold = position == 0 ? 0.0 : moddist_vec[static_cast<size_t>(position)];
}

namespace {

// The estimate of one target from its sorted candidates (dissimilarity, modern sample).
double matestimate(const std::vector<std::pair<double, int>>& cand, int used, const TarrayD& env,
                   const Tmatsettings& s) {
    const double d1 = cand[0].first;
    // When even the nearest sample is beyond the threshold, its value is returned alone. An exact
    // match is also returned alone unless weights are equal; this keeps 1 / db finite below, since
    // later candidates are no nearer than the first.
    if (d1 > s.threshold || (d1 == 0 && s.weighting != matEqual))
        return env[static_cast<size_t>(cand[0].second)];
    double sum = 0, weights = 0;
    // Candidates come in ascending order, so the first one beyond the threshold ends the search.
    // The first candidate has already passed that test, so weights is above 0 at the end. With
    // inverse ranks, env values 10, 14 and 12 give (10 + 7 + 4) / (1 + 1/2 + 1/3), about 11.45.
    for (int b = 1; b <= used; ++b) {
        const double db = cand[static_cast<size_t>(b - 1)].first;
        if (db > s.threshold)
            break;
        const double w = s.weighting == matInverseDissimilarity ? 1.0 / db
                         : s.weighting == matInverseRank        ? 1.0 / b
                                                                : 1.0;
        sum += w * env[static_cast<size_t>(cand[static_cast<size_t>(b - 1)].second)];
        weights += w;
        if (s.jump && b >= 2) {
            const double previous = cand[static_cast<size_t>(b - 2)].first;
            // The rise over the previous candidate in percent: from 0.20 to 0.26 is 30. A previous
            // value of 0, possible only with equal weights, counts as 100 to avoid the division.
            const double jump = previous == 0 ? 100.0 : (db / previous - 1) * 100;
            if (jump >= s.jumplevel)
                break;
        }
    }
    return sum / weights;
}

} // namespace

// With leaveoneout the targets must be the modern samples themselves in the same order, because
// target t skips modern sample t. result needs room for indices 1..ntarget beforehand.
void recon(const TarrayDD& dist, const TarrayD& env, TarrayD& result, int nmod, int ntarget, bool leaveoneout,
           const Tmatsettings& settings) {
    constexpr int chunk = 32;
    // Rounds up, so 70 targets make 3 chunks: 1 to 32, 33 to 64 and 65 to 70. The targets of a
    // chunk share one candidate vector, and each chunk writes its own part of result.
    const int chunks = (ntarget + chunk - 1) / chunk;
    parallelfor(chunks, [&](int c) {
        std::vector<std::pair<double, int>> cand;
        cand.reserve(static_cast<size_t>(nmod));
        const int last = std::min(ntarget, (c + 1) * chunk);
        for (int t = c * chunk + 1; t <= last; ++t) {
            const TarrayD& row = dist[static_cast<size_t>(t)];
            cand.clear();
            for (int m = 1; m <= nmod; ++m) {
                const double v = row[static_cast<size_t>(m)];
                if (!(leaveoneout && m == t) && v != MISSING && !std::isnan(v))
                    cand.emplace_back(v, m);
            }
            // Must come before the clamp below, whose upper bound would otherwise be 0 and lie
            // under the lower bound of 1.
            if (cand.empty()) {
                result[static_cast<size_t>(t)] = MISSING;
                continue;
            }
            const int used = std::clamp(settings.nretain, 1, static_cast<int>(cand.size()));
            // Only the first used candidates are sorted, which is all matestimate reads. Equal
            // dissimilarities are ordered by the lower modern sample number, so the choice among
            // ties is fixed.
            std::partial_sort(cand.begin(), cand.begin() + used, cand.end());
            result[static_cast<size_t>(t)] = matestimate(cand, used, env, settings);
        }
    });
}

// The root mean square error over the samples where both values are present, or the missing value
// when there are none. Differences of 1, -2 and 2 give sqrt(9 / 3), about 1.73.
double calibrms(const TarrayD& observed, const TarrayD& reconstructed, int n) {
    double s = 0;
    int k = 0;
    for (int i = 1; i <= n; ++i) {
        const double a = observed[static_cast<size_t>(i)], b = reconstructed[static_cast<size_t>(i)];
        if (a != MISSING && b != MISSING) {
            s += (b - a) * (b - a);
            ++k;
        }
    }
    return k == 0 ? MISSING : std::sqrt(s / k);
}
