/*
 * Estimates where the level of one or more parallel series changes, by a random walk over sets of
 * change points. Each column is standardised, and a chain then proposes to shift, add or remove a
 * boundary or to alter a column's noise level, accepting by comparing likelihoods. After the
 * burn-in the visited states are summed into a histogram of positions, an average level per row
 * and a mean number of changes. Boundaries are shared by all columns, and segment s covers rows
 * cp[s] to cp[s + 1] - 1, with 0 and n as the outer boundaries. A separate routine fills gaps in a
 * matrix by interpolation.
 */
#include "analyses/model/changepoint.h"

#include <algorithm>
#include <cmath>

#include "numlib/random.h"

namespace {

// Stands for a log density that could not be computed. Subtracted when a point is added, it drives
// the acceptance ratio to 0; added when one is removed, it makes the ratio overflow to infinity.
constexpr double cpbad = 2147483647.0;

inline size_t cpz(int64_t i) { return static_cast<size_t>(i); }

// The chain's data and work arrays.
struct Tchain {
    int n = 0, m = 0;
    std::vector<double> d;     // row + n·column
    std::vector<double> model; // same layout
    std::vector<double> sigma; // 0..m-1
    std::vector<double> colmin, colmax;

    // Gives every segment of every column a random level around its mean, with the standard error
    // as spread. All segments are drawn anew, also those that the proposal did not change, and the
    // model array is overwritten even if the proposal is then refused.
    void update_model(const std::vector<int32_t>& cp, int k) {
        for (int j = 0; j < m; ++j)
            for (int s = 0; s <= k; ++s) {
                const int first = cp[cpz(s)], count = cp[cpz(s + 1)] - first;
                double mean = 0, sd = 0;
                // A segment with a single present value has an sd of 0/0, not a number. This
                // passes through the model into the likelihood, and as comparisons with it are
                // false, the proposal is refused.
                Offset_nanstd(d.data(), first + n * j, count, mean, sd);
                const double g = gasdev();
                const double value = mean + g * sd / std::sqrt(static_cast<double>(count));
                double* row = model.data() + first + static_cast<size_t>(n) * j;
                std::fill(row, row + count, value);
            }
    }
    double log_likelihood(const std::vector<double>& sig) const {
        double L = 0;
        for (int j = 0; j < m; ++j) {
            const double* dj = d.data() + static_cast<size_t>(n) * j;
            const double* mj = model.data() + static_cast<size_t>(n) * j;
            double sum = 0;
            for (int i = 0; i < n; ++i) {
                const double t = (dj[i] - mj[i]) / sig[cpz(j)];
                sum += t * t;
            }
            L += sum;
        }
        return -0.5 * L;
    }
    // Sums over the columns the log normal density of the segment's first value, given the
    // segment's own mean and sd, plus the log of the column's range. It balances proposals that
    // change the number of points.
    double lqxz(const std::vector<int32_t>& cp, int s) const {
        double total = 0;
        bool any = false;
        for (int j = 0; j < m; ++j) {
            const int first = cp[cpz(s)] + n * j, count = cp[cpz(s + 1)] - cp[cpz(s)];
            double mean = 0, sd = 0;
            Offset_nanstd(d.data(), first, count, mean, sd);
            // The small addition keeps a constant segment, with sd 0, from causing a division by
            // zero and a log of zero.
            const double sd1 = sd + 1e-15;
            const double x = d[cpz(first)];
            const double z = (x - mean) / sd1;
            const double term =
                -std::log(std::sqrt(6.283185307) * sd1) - z * z / 2 + std::log(colmax[cpz(j)] - colmin[cpz(j)] + 1e-15);
            if (std::isnan(term))
                continue;
            total += term;
            any = true;
        }
        return any ? total : cpbad;
    }
};

// The distinct boundaries of r[0..count-1], sorted, and the number of change points they make.
int distinctpoints(std::vector<int32_t>& r, int count) { return unique_uints(r.data(), count) - 2; }

} // namespace

// Works in place, column by column. Gaps between two present values are filled linearly, so 2,
// missing, missing, 8 becomes 2, 4, 6, 8; gaps at the ends take the nearest present value. A
// column without present values is left unchanged.
void interimpute(TarrayDD& matrix, int n, int m) {
    for (int j = 1; j <= m; ++j) {
        auto v = [&](int i) -> double& { return matrix[cpz(i)][cpz(j)]; };
        int firstpresent = 0;
        for (int i = 1; i <= n && firstpresent == 0; ++i)
            if (!ismissing(v(i)))
                firstpresent = i;
        if (firstpresent == 0)
            continue;
        for (int i = 1; i < firstpresent; ++i)
            v(i) = v(firstpresent);
        int last = firstpresent;
        for (int i = firstpresent + 1; i <= n; ++i) {
            if (ismissing(v(i)))
                continue;
            // Rows last+1 .. i-1 lie between two present values.
            for (int r = last + 1; r < i; ++r)
                v(r) = v(last) + (v(i) - v(last)) * (r - last) / (i - last);
            last = i;
        }
        for (int i = last + 1; i <= n; ++i)
            v(i) = v(last);
    }
}

// The first row counts from 0. Without a present value the result is 0/0, not a number.
double nanmean(const double* v, int first, int count) {
    double s = 0;
    int c = 0;
    for (int i = first; i < first + count; ++i)
        if (!ismissing(v[i])) {
            s += v[i];
            ++c;
        }
    return s / c;
}

// Uses the n - 1 divisor. In exact arithmetic s would be 0; subtracting s·s/c removes the rounding
// error left in the mean.
void Offset_nanstd(const double* v, int first, int count, double& mean, double& sd) {
    mean = nanmean(v, first, count);
    double s = 0, s2 = 0;
    int c = 0;
    for (int i = first; i < first + count; ++i)
        if (!ismissing(v[i])) {
            const double t = v[i] - mean;
            s += t;
            s2 += t * t;
            ++c;
        }
    sd = std::sqrt((s2 - s * s / c) / (c - 1));
}

// Entries after the returned count have unspecified contents and must not be read.
int unique_uints(int32_t* v, int count) {
    std::sort(v, v + count);
    return static_cast<int>(std::unique(v, v + count) - v);
}

// Undoes the standardisation, giving the average level in the data's own units. Both indices start
// at 1.
double Tchangepointresult::model(int column, int row) const {
    return meanmodel[cpz(column)][cpz(row)] * colstd[cpz(column)] + colmeans[cpz(column)];
}

// Each pass makes one proposal in r or sigma2 and copies it to the current state only on
// acceptance. S is the log likelihood of the last accepted state, so it must change together with
// cp, k or sigma.
Tchangepointresult computechangepoint(const TarrayDD& data, int n, int m, int kmax, int nsims,
                                      const std::function<void(int, bool)>& progress) {
    Tchangepointresult res;
    res.n = n;
    res.m = m;
    res.nsims = nsims;
    // A maximum at or below 0 means n - 1; so does one above n - 1 (no more fit between the rows).
    if (kmax < 1 || kmax > n - 1)
        kmax = n - 1;
    res.kmax = kmax;
    Tchain ch;
    ch.n = n;
    ch.m = m;
    ch.d.assign(cpz(static_cast<int64_t>(n) * m), 0);
    res.colmeans.assign(cpz(m + 1), 0);
    res.colstd.assign(cpz(m + 1), 0);
    ch.colmin.assign(cpz(m), 0);
    ch.colmax.assign(cpz(m), 0);
    for (int j = 0; j < m; ++j) {
        double* col = ch.d.data() + static_cast<size_t>(n) * j;
        for (int i = 0; i < n; ++i)
            col[i] = data[cpz(i + 1)][cpz(j + 1)];
        double mean = 0, sd = 0;
        Offset_nanstd(col, 0, n, mean, sd);
        res.colmeans[cpz(j + 1)] = mean;
        res.colstd[cpz(j + 1)] = sd;
        // A constant column is only centred, since dividing by its sd of 0 would fail.
        for (int i = 0; i < n; ++i)
            col[i] = sd > 0 ? (col[i] - mean) / sd : col[i] - mean;
        ch.colmin[cpz(j)] = *std::min_element(col, col + n);
        ch.colmax[cpz(j)] = *std::max_element(col, col + n);
    }
    ch.sigma.assign(cpz(m), 1.0);
    ch.model.assign(ch.d.size(), 0.0);
    // There can be at most n + 1 distinct boundaries, 0 to n; four places are needed in any case
    // for the starting set.
    const size_t room = cpz(std::max(n + 1, 4));
    std::vector<int32_t> cp(room, 0), r(room, 0), saved(room, 0);
    cp[0] = 0;
    cp[3] = n;
    // Two random starting points, which may coincide with each other or with 0. Draws of 4 and 4
    // with n = 10 leave the boundaries 0, 4, 10 and thus k = 1.
    cp[1] = static_cast<int32_t>(platformrandom() * (n - 1));
    cp[2] = static_cast<int32_t>(platformrandom() * (n - 1));
    int k = distinctpoints(cp, 4);
    double R = (n - 1) / 2.0;
    // The model is still all zeros here, so the chain starts from the likelihood of a flat line at
    // each column's mean.
    double S = ch.log_likelihood(ch.sigma);
    res.histogram.assign(cpz(n + 1), 0);
    res.meanmodel = makematrix(m, n, 0.0);
    res.history.assign(cpz(nsims / res.thinning + 10 + 1), 0);
    std::vector<double> sigma2(cpz(m));
    for (int it = 0; it < nsims; ++it) {
        if (it % 1000 == 0 && progress)
            progress(static_cast<int>(static_cast<int64_t>(it) * 100 / nsims), it % 10000 == 0);
        // X chooses the kind of proposal and u is the threshold for accepting it. Without change
        // points the first kind is impossible, and its share goes to the noise proposal.
        const double X = platformrandom();
        const double u = platformrandom();
        if (X < 0.3 && k > 0) {
            std::copy(cp.begin(), cp.begin() + k + 2, r.begin());
            const int j = static_cast<int>(platformrandom() * k) + 1;
            // Uniform over the rows strictly between the two neighbours: with neighbours 3 and 10
            // it gives 4 to 9.
            const int64_t pu =
                static_cast<int64_t>(platformrandom() * (r[cpz(j + 1)] - r[cpz(j - 1)] - 1)) + r[cpz(j - 1)] + 1;
            const double g = gasdev();
            const double pgd = std::trunc(g * R + cp[cpz(j)]);
            const int64_t cj = cp[cpz(j)];
            int64_t pos = pu;
            // The normally distributed candidate replaces the uniform one only if it is a smaller
            // shift, stays strictly between the neighbours and really moves the point.
            if (std::fabs(pgd - cj) < std::llabs(pu - cj) && pgd > r[cpz(j - 1)] && pgd < r[cpz(j + 1)] && pgd != cj)
                pos = static_cast<int64_t>(pgd);
            r[cpz(j)] = static_cast<int32_t>(pos);
            ch.update_model(r, k);
            const double Y = ch.log_likelihood(ch.sigma);
            if (u < std::exp(Y - S)) {
                S = Y;
                // The width follows the last accepted shift: a shift of 4 gives 11.6. After an
                // accepted shift of 0 the normal candidate equals the current position, so the
                // uniform one is used until a real shift is accepted.
                R = std::fabs(2.9 * static_cast<double>(pos - cj));
                std::copy(r.begin(), r.begin() + k + 2, cp.begin());
            }
        } else if (X < 0.5) {
            sigma2 = ch.sigma;
            const int t = static_cast<int>(platformrandom() * m);
            sigma2[cpz(t)] = platformrandom();
            const double a = std::log(std::pow(sigma2[cpz(t)] / ch.sigma[cpz(t)], n));
            const double Y = ch.log_likelihood(sigma2);
            if (std::exp(a + Y - S) > u) {
                S = Y;
                ch.sigma = sigma2;
            }
        } else if (X < 0.75) {
            if (k < kmax) {
                std::copy(cp.begin(), cp.begin() + k + 2, r.begin());
                const int j = static_cast<int>(platformrandom() * (k + 1));
                // The new point goes at the end and is sorted into place below. In a segment of
                // one row it can only equal the next boundary, and distinctpoints then drops it,
                // leaving k as it was.
                r[cpz(k + 2)] =
                    static_cast<int32_t>(platformrandom() * (r[cpz(j + 1)] - r[cpz(j)] - 1)) + r[cpz(j)] + 1;
                const int k2 = distinctpoints(r, k + 3);
                ch.update_model(r, k2);
                // After sorting, the new point stands at j + 1, so segment j is the part to its
                // left.
                const double q = ch.lqxz(r, j);
                const double Y = ch.log_likelihood(ch.sigma);
                if (std::exp(Y - q - S) > u) {
                    S = Y;
                    k = k2;
                    std::copy(r.begin(), r.begin() + k + 2, cp.begin());
                }
            }
        } else if (k > 0) {
            std::copy(cp.begin(), cp.begin() + k + 2, r.begin());
            const int j = static_cast<int>(platformrandom() * k) + 1;
            // Copying the next boundary over this one creates a duplicate, which distinctpoints
            // removes: 0, 5, 10 becomes 0, 10, 10 and then 0, 10.
            r[cpz(j)] = r[cpz(j + 1)];
            const int k2 = distinctpoints(r, k + 2);
            ch.update_model(r, k2);
            const double Y = ch.log_likelihood(ch.sigma);
            // Taken from cp, because r no longer contains the removed point.
            const double q = ch.lqxz(cp, j);
            if (std::exp(q + Y - S) > u) {
                S = Y;
                k = k2;
                std::copy(r.begin(), r.begin() + k + 2, cp.begin());
            }
        }
        // The current state is counted after every pass, also when the proposal was refused, so a
        // state weighs as much as the time the chain spends in it.
        if (it >= res.burnin) {
            for (int l = 1; l <= k; ++l)
                ++res.histogram[cpz(cp[cpz(l)])];
            for (int j = 0; j < m; ++j)
                for (int s = 0; s <= k; ++s) {
                    // The plain segment means are averaged here, not the random levels drawn by
                    // update_model.
                    const double mean = nanmean(ch.d.data(), cp[cpz(s)] + n * j, cp[cpz(s + 1)] - cp[cpz(s)]);
                    TarrayD& row = res.meanmodel[cpz(j + 1)];
                    for (int i = cp[cpz(s)]; i < cp[cpz(s + 1)]; ++i)
                        row[cpz(i + 1)] += mean;
                }
            ++res.nupdated;
            res.avchp += k;
        }
        // The likelihood is recorded from the first pass on, so the history includes the burn-in.
        if (it % res.thinning == 0) {
            ++res.nhistory;
            res.history[cpz(res.nhistory)] = S;
        }
    }
    // A run no longer than the burn-in has nothing to average; the sums then stay at 0.
    if (res.nupdated > 0) {
        const double c = static_cast<double>(res.nupdated);
        for (int j = 1; j <= m; ++j)
            for (int i = 1; i <= n; ++i)
                res.meanmodel[cpz(j)][cpz(i)] /= c;
        res.avchp /= c;
    }
    res.history.resize(cpz(res.nhistory + 1));
    return res;
}
