/*
 * Tests whether k treatments differ when the same n subjects received each of them, by a variance
 * analysis, by shuffling and by ranks. repmeasanova splits the variation into treatment, subject
 * and error parts; its F and M are what permutest expects, and both get their error term from
 * errorsumsquares, so observed and shuffled F values carry the same rounding rule. friedman works
 * on ranks within rows and asks friedmanexact for a tabulated p, while pairwisewilcoxon compares
 * the treatments two at a time. The functions share no changing state; the one static object is
 * the constant Friedman table.
 */
#include "analyses/univariate/onewayrepmeas.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "analyses/univariate/ranktests.h"
#include "numlib/distributions.h"
#include "numlib/random.h"
#include "numlib/stats.h"

namespace {

// The error sum of squares of the values v[i k + j] (0-based rows i and columns j) with the given
// column means, row means and grand mean; 0 when it is no larger than the rounding noise of values
// up to largest in magnitude.
double errorsumsquares(const double* v, int n, int k, const double* colmean, const TarrayD& rowmean, double M,
                       double largest) {
    // Each residual is what remains of a value after its column mean and its row's deviation from
    // M are taken off. Purely additive data, such as rows 1 2 3 and 2 3 4, leave nothing, but in
    // floating point a tiny sum may survive and would blow F up to a huge number.
    double ss = 0.0;
    for (int i = 0; i < n; ++i) {
        // rowmean counts from 1 while v and colmean count from 0, hence the i + 1.
        const double shift = rowmean[static_cast<size_t>(i + 1)] - M;
        for (int j = 0; j < k; ++j) {
            const double e = v[i * k + j] - colmean[j] - shift;
            ss += e * e;
        }
    }
    // The floor scales with the data: for values up to 100, noise is about 1.8e-13, and with n = 5
    // and k = 3 a sum up to about 4.7e-25 counts as 0. Callers can therefore test the result with
    // == 0.0.
    const double noise = 8.0 * std::numeric_limits<double>::epsilon() * largest;
    return ss > n * k * noise * noise ? ss : 0.0;
}

// Index 0 of the result is unused. Shuffling values inside a row leaves these means unchanged,
// which is why permutest computes them once, before its passes.
TarrayD rowmeans(const TarrayDD& arr, int n, int k) {
    TarrayD r(static_cast<size_t>(n) + 1, 0.0);
    for (int i = 1; i <= n; ++i) {
        double s = 0.0;
        for (int j = 1; j <= k; ++j)
            s += arr[i][j];
        r[i] = s / k;
    }
    return r;
}

// Sets the scale for the noise floor in errorsumsquares. Like the row means it survives any
// rearrangement of the values, so one call serves a whole permutation test.
double largestmagnitude(const TarrayDD& arr, int n, int k) {
    double big = 0.0;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= k; ++j)
            big = std::max(big, std::fabs(arr[i][j]));
    return big;
}

} // namespace

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. It covers k = 3 with n from 3 to 9 and k = 4 with n from 3 to 7. In a new block x
// must ascend and p must have as many entries as x, because friedmanexact walks x and reads p at
// the same index.
const std::vector<Tfriedmanblock>& friedmantable() {
    static const std::vector<Tfriedmanblock> table = {
        {3, 3, {0, 0.667, 2, 2.667, 4.667, 6}, {1, 0.944, 0.528, 0.361, 0.194, 0.028}},
        {3, 4, {0, 0.5, 1.5, 2, 3.5, 4.5, 6, 6.5, 8}, {1, 0.931, 0.653, 0.431, 0.273, 0.125, 0.069, 0.042, 0.0046}},
        {3,
         5,
         {0, 0.4, 1.2, 1.6, 2.8, 3.6, 4.8, 5.2, 6.4, 7.6, 8.4, 10},
         {1, 0.954, 0.691, 0.522, 0.367, 0.182, 0.124, 0.093, 0.039, 0.024, 0.0085, 0.00077}},
        {3,
         6,
         {0, 0.33, 1, 1.33, 2.33, 3, 4, 4.33, 5.33, 6.33, 7, 8.33, 9, 9.33, 10.33, 12},
         {1, 0.956, 0.74, 0.57, 0.43, 0.252, 0.184, 0.142, 0.072, 0.052, 0.029, 0.012, 0.0081, 0.0055, 0.0017,
          0.00013}},
        {3,
         7,
         {0, 0.286, 0.857, 1.143, 2,     2.571,  3.429,  3.714,  4.571,  5.429,
          6, 7.143, 7.714, 8,     8.857, 10.286, 10.571, 11.143, 12.286, 14},
         {1,     0.964, 0.768, 0.62,  0.486,  0.305,  0.237,  0.192,  0.112,   0.085,
          0.051, 0.027, 0.021, 0.016, 0.0084, 0.0036, 0.0027, 0.0012, 0.00032, 2.1e-05}},
        {3,
         8,
         {0,    0.25, 0.75, 1, 1.75, 2.25, 3,     3.25, 4,     4.75, 5.25,  6.25,
          6.75, 7,    7.75, 9, 9.25, 9.75, 10.75, 12,   12.25, 13,   14.25, 16},
         {1,     0.967, 0.794, 0.654,  0.531, 0.355,  0.285,  0.236,  0.149,   0.12,    0.079,   0.047,
          0.038, 0.03,  0.018, 0.0099, 0.008, 0.0048, 0.0024, 0.0011, 0.00086, 0.00026, 6.1e-05, 3.6e-06}},
        {3,
         9,
         {0, 0.222, 0.667, 0.889, 1.556,  2,      2.667,  2.889,  3.556,  4.222, 4.667,  5.556,  6,      6.222, 6.889,
          8, 8.222, 8.667, 9.556, 10.667, 10.889, 11.556, 12.667, 13.556, 14,    14.222, 14.889, 16.222, 18},
         {1,      0.971,  0.814,   0.685,   0.569,  0.398,   0.328,   0.278,   0.187,  0.154,
          0.107,  0.069,  0.057,   0.048,   0.031,  0.019,   0.016,   0.01,    0.0061, 0.0035,
          0.0029, 0.0013, 0.00072, 0.00028, 0.0002, 0.00016, 5.4e-05, 1.1e-05, 6e-07}},
        {4,
         3,
         {0, 0.2, 0.6, 1, 1.8, 2.2, 2.6, 3.4, 3.8, 4.2, 5, 5.4, 5.8, 6.6, 7, 7.4, 8.2, 9},
         {1, 1, 0.958, 0.91, 0.727, 0.615, 0.524, 0.446, 0.328, 0.293, 0.207, 0.182, 0.161, 0.075, 0.054, 0.026, 0.017,
          0.002}},
        {4,
         4,
         {0,   0.3, 0.6, 0.9, 1.2, 1.5, 1.8, 2.1, 2.4, 2.7, 3,   3.3, 3.6, 3.9, 4.5,  4.8,  5.1,  5.4,
          5.7, 6,   6.3, 6.6, 6.9, 7.2, 7.5, 7.8, 8.1, 8.4, 8.7, 9.3, 9.6, 9.9, 10.2, 10.8, 11.1, 12},
         {1,     0.992, 0.93,  0.896, 0.794, 0.753, 0.68,  0.651, 0.528, 0.513, 0.432, 0.39,
          0.352, 0.321, 0.237, 0.199, 0.188, 0.159, 0.141, 0.106, 0.093, 0.077, 0.069, 0.058,
          0.054, 0.036, 0.035, 0.02,  0.013, 0.011, 0.006, 0.005, 0.002, 0.002, 0.001, 0}},
        {4,
         5,
         {0,    0.12, 0.36,  0.6,   1.08,  1.32,  1.56,  2.04,  2.28, 2.52,  3,     3.24,  3.48,  3.96, 4.2,  4.44,
          4.92, 5.16, 5.4,   5.88,  6.12,  6.36,  6.84,  7.08,  7.32, 7.8,   8.04,  8.28,  8.76,  9,    9.24, 9.72,
          9.96, 10.2, 10.68, 10.92, 11.16, 11.64, 11.88, 12.12, 12.6, 12.84, 13.08, 13.56, 14.04, 15},
         {1,      1,      0.974,  0.944,  0.857,  0.857,   0.71,    0.652,   0.563,   0.52,   0.443,  0.406,
          0.368,  0.301,  0.266,  0.232,  0.213,  0.162,   0.151,   0.119,   0.102,   0.089,  0.071,  0.067,
          0.057,  0.049,  0.033,  0.032,  0.024,  0.021,   0.015,   0.011,   0.0092,  0.0077, 0.0058, 0.0028,
          0.0023, 0.0017, 0.0014, 0.0011, 0.0004, 0.00036, 0.00016, 0.00014, 4.8e-05, 3e-06}},
        {4,
         6,
         {0,    0.2,  0.4,  0.6,  0.8, 1,    1.2,  1.4,  1.6, 1.8,  2,    2.2,  2.4, 2.6,  3,    3.2,
          3.4,  3.6,  3.8,  4,    4.2, 4.4,  4.6,  4.8,  5,   5.2,  5.4,  5.6,  5.8, 6.2,  6.4,  6.6,
          6.8,  7,    7.2,  7.4,  7.6, 7.8,  8,    8.2,  8.4, 8.6,  8.8,  9,    9.4, 9.6,  9.8,  10,
          10.2, 10.4, 10.6, 10.8, 11,  11.4, 11.6, 11.8, 12,  12.2, 12.6, 12.8, 13,  13.2, 13.4, 13.6,
          13.8, 14,   14.6, 14.8, 15,  15.2, 15.4, 15.8, 16,  16.2, 16.4, 17,   18},
         {1,       0.996,   0.952,   0.938,  0.878,   0.843,   0.797,   0.779,   0.676,   0.666,   0.608,
          0.566,   0.541,   0.517,   0.427,  0.385,   0.374,   0.337,   0.321,   0.274,   0.259,   0.232,
          0.221,   0.193,   0.19,    0.162,  0.154,   0.127,   0.113,   0.109,   0.088,   0.087,   0.073,
          0.067,   0.063,   0.058,   0.043,  0.041,   0.036,   0.033,   0.031,   0.027,   0.021,   0.021,
          0.017,   0.015,   0.015,   0.011,  0.0097,  0.0088,  0.0079,  0.0063,  0.0057,  0.0041,  0.0033,
          0.0029,  0.0021,  0.0018,  0.0014, 0.001,   0.00093, 0.0008,  0.00064, 0.00034, 0.00032, 0.00023,
          0.00018, 8.7e-05, 8.4e-05, 3e-05,  2.8e-05, 2.5e-05, 1.3e-05, 1.2e-05, 8e-06,   2.4e-06, 1.3e-07}},
        {4,
         7,
         {0,      0.086,  0.257,  0.429,  0.771,  0.943,  1.114,  1.457,  1.629,  1.8,    2.143,  2.314,  2.486,
          2.829,  3,      3.171,  3.514,  3.686,  3.857,  4.2,    4.371,  4.543,  4.886,  5.057,  5.229,  5.571,
          5.743,  5.914,  6.257,  6.429,  6.6,    6.943,  7.114,  7.286,  7.629,  7.8,    7.971,  8.314,  8.486,
          8.657,  9,      9.171,  9.343,  9.686,  9.857,  10.029, 10.371, 10.543, 10.714, 11.057, 11.229, 11.4,
          11.743, 11.914, 12.086, 12.429, 12.6,   12.771, 13.114, 13.286, 13.457, 13.8,   13.971, 14.143, 14.486,
          14.657, 14.829, 15.171, 15.343, 15.514, 15.857, 16.029, 16.2,   16.543, 16.714, 16.886, 17.229, 17.4,
          17.571, 17.914, 18.257, 18.771, 18.943, 19.286, 19.971, 21},
         {1,       1,       0.984,   0.964,   0.905,   0.846,   0.795,   0.754,   0.678,   0.652,  0.596,
          0.564,   0.533,   0.46,    0.42,    0.378,   0.358,   0.306,   0.3,     0.264,   0.239,  0.216,
          0.188,   0.182,   0.163,   0.15,    0.122,   0.118,   0.101,   0.093,   0.081,   0.073,  0.062,
          0.058,   0.051,   0.04,    0.037,   0.034,   0.032,   0.03,    0.024,   0.021,   0.018,  0.016,
          0.014,   0.013,   0.0091,  0.0081,  0.008,   0.0068,  0.0055,  0.0039,  0.0039,  0.0033, 0.0031,
          0.0029,  0.0022,  0.002,   0.0014,  0.0011,  0.0011,  0.00084, 0.00059, 0.00053, 0.0004, 0.00035,
          0.00024, 0.00016, 0.00016, 0.00014, 0.00011, 6.4e-05, 6.4e-05, 3.8e-05, 3.4e-05, 2e-05,  1.5e-05,
          1.4e-05, 1.1e-05, 6e-06,   2e-06,   1.7e-06, 1e-06,   4.4e-07, 1.2e-07, 5.2e-09}},
    };
    return table;
}

// Needs n and k of at least 2, otherwise degrees of freedom of 0 end up as divisors. The sums of
// squares are all taken about the same M, and the error term comes last because it needs the
// column means, the row means and M.
Trepmeasanova repmeasanova(const TarrayDD& arr, int n, int k) {
    Trepmeasanova a;
    a.n = n;
    a.k = k;
    a.N = n * k;
    // Each treatment is copied into its own vector with index 0 unused, the layout that allequal
    // and levene are given here.
    std::vector<TarrayD> columns(static_cast<size_t>(k), TarrayD(static_cast<size_t>(n) + 1));
    for (int j = 1; j <= k; ++j) {
        for (int i = 1; i <= n; ++i)
            columns[static_cast<size_t>(j - 1)][i] = arr[i][j];
        // Leaves at the first constant treatment, before any sum is formed; n, k and N are set by
        // then and the other results keep their defaults.
        if (allequal(columns[static_cast<size_t>(j - 1)])) {
            a.novariance = true;
            return a;
        }
    }
    a.means.assign(static_cast<size_t>(k) + 1, 0.0);
    double total = 0.0;
    for (int j = 1; j <= k; ++j) {
        double s = 0.0;
        for (int i = 1; i <= n; ++i)
            s += arr[i][j];
        a.means[j] = s / n;
        total += s;
    }
    a.M = total / a.N;
    for (int j = 1; j <= k; ++j) {
        a.SStreat += n * (a.means[j] - a.M) * (a.means[j] - a.M);
        for (int i = 1; i <= n; ++i)
            a.SSwithin += (arr[i][j] - a.means[j]) * (arr[i][j] - a.means[j]);
    }
    a.levene = levene(columns);
    const TarrayD rows = rowmeans(arr, n, k);
    // Every subject contributes k values, so its squared deviation is weighted by k, just as a
    // treatment mean is weighted by n above.
    for (int i = 1; i <= n; ++i)
        a.SSsubj += k * (rows[i] - a.M) * (rows[i] - a.M);

    // The error sum of squares SS_within - SS_subj, summed from the residuals themselves so that
    // large differences between subjects cost no digits.
    std::vector<double> flat(static_cast<size_t>(n) * k);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= k; ++j)
            flat[static_cast<size_t>((i - 1) * k + j - 1)] = arr[i][j];
    // errorsumsquares wants column means from index 0, so the pointer skips the unused first
    // element of means; rows is passed whole because the function adds the 1 itself.
    a.SSerr = errorsumsquares(flat.data(), n, k, a.means.data() + 1, rows, a.M, largestmagnitude(arr, n, k));

    a.dftreat = k - 1;
    a.dfwithin = a.N - k;
    a.dfsubj = n - 1;
    // This equals (n - 1)(k - 1), the form used in permutest. For n = 5 and k = 3: N = 15,
    // dfwithin = 12, dfsubj = 4, dferr = 8.
    a.dferr = a.dfwithin - a.dfsubj;
    a.MStreat = a.SStreat / a.dftreat;
    a.MSwithin = a.SSwithin / a.dfwithin;
    a.MSsubj = a.SSsubj / a.dfsubj;
    a.MSerr = a.SSerr / a.dferr;
    // The exact comparison works because errorsumsquares returns a true 0 for rounding noise. F
    // then becomes 0 rather than infinite.
    a.F = a.MSerr == 0.0 ? 0.0 : a.MStreat / a.MSerr;
    a.p = fprob(a.F, a.dftreat, a.dferr);
    // Every treatment has the same n subjects, so all group sizes are n. The pairs are judged
    // against the error mean square, with subject differences removed, and not against MSwithin.
    a.tukey = tukeypairs(a.means, TarrayD(static_cast<size_t>(k) + 1, n), k, a.MSerr, a.dferr, false);
    return a;
}

// F and M must come from repmeasanova on the same arr. Shuffling only within rows keeps each
// subject's own values together, so the row means and M stay fixed and only the column means have
// to be found again in each pass.
double permutest(const TarrayDD& arr, int n, int k, double F, double M, double SSsubj, int nperm) {
    (void)SSsubj; // the error sums of squares are summed from the residuals (see repmeasanova)
    if (n < 1 || k < 2 || nperm < 1)
        return 1.0;
    std::vector<double> v(static_cast<size_t>(n) * k);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= k; ++j)
            v[static_cast<size_t>((i - 1) * k + j - 1)] = arr[i][j];
    const TarrayD rows = rowmeans(arr, n, k);
    const double largest = largestmagnitude(arr, n, k);
    const int N = n * k;
    const double dftreat = k - 1, dferr = (n - 1.0) * (k - 1.0);
    // A shuffle that merely reorders whole columns has the same F in theory but sums it in another
    // order. The bound sits a few rounding units below F so that such ties count: for N = 15 it is
    // lower by about 2e-14 of F.
    const double bound = F * (1.0 - 4.0 * (N + 8) * std::numeric_limits<double>::epsilon());
    std::vector<double> colmean(static_cast<size_t>(k));
    TarrayD u(static_cast<size_t>(n) * (k - 1) + 1);
    int count = 0;
    for (int r = 0; r < nperm; ++r) {
        // One call supplies the draws of a whole pass, k - 1 per row: 10 for n = 5 and k = 3. The
        // pointer draw then runs through them row by row, so changing the loop order would change
        // which draw moves which value.
        ran1fill(u, n * (k - 1));
        const double* draw = u.data() + 1;
        for (int i = 0; i < n; ++i) {
            double* row = v.data() + static_cast<size_t>(i) * k;
            for (int f = k; f >= 2; --f) {
                // A draw in [0, 1) gives j from 1 to f: with f = 3 and a draw of 0.5, j = 2 and
                // the third and second values change places. j may equal f, which leaves the value
                // where it is and is needed for all orders to be equally likely. The min keeps j
                // inside the row should the product reach f.
                const int j = std::min(f, static_cast<int>(f * *draw++) + 1);
                std::swap(row[f - 1], row[j - 1]);
            }
        }
        // The means are summed afresh in each pass, so rounding errors do not build up over
        // thousands of passes.
        std::fill(colmean.begin(), colmean.end(), 0.0);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < k; ++j)
                colmean[static_cast<size_t>(j)] += v[static_cast<size_t>(i) * k + j];
        double sstreat = 0.0;
        for (int j = 0; j < k; ++j) {
            colmean[static_cast<size_t>(j)] /= n;
            sstreat += n * (colmean[static_cast<size_t>(j)] - M) * (colmean[static_cast<size_t>(j)] - M);
        }
        const double sserr = errorsumsquares(v.data(), n, k, colmean.data(), rows, M, largest);
        // A pass without error variation gets a very large F' instead of a division by zero, so it
        // counts as at least as extreme as F.
        const double Fp = sserr == 0.0 ? MISSING : (sstreat / dftreat) / (sserr / dferr);
        // When repmeasanova reported F = 0 because the error was 0, the bound is 0 too, every pass
        // counts and p comes out as 1, in line with the p reported there.
        if (Fp >= bound)
            ++count;
    }
    // The observed arrangement counts as one of the possible ones, so p is never 0: with 9999
    // passes the smallest value is 1 / 10000.
    return (count + 1.0) / (nperm + 1.0);
}

// Note the order k, n, the reverse of friedman. p is written only when a block is found, so the
// caller's value survives a false return.
bool friedmanexact(int k, int n, double x, double& p) {
    for (const Tfriedmanblock& b : friedmantable()) {
        if (b.k != k || b.n != n)
            continue;
        const size_t c = b.x.size();
        // At or beyond the largest statistic there is no upper neighbour to interpolate with, so
        // the last p applies. This check also guarantees that the search below stops at an entry
        // inside the table.
        if (x >= b.x[c - 1]) {
            p = b.p[c - 1];
            return true;
        }
        size_t i = 1;
        while (i < c && !(b.x[i] > x))
            ++i;
        // For k = 3, n = 3 and x = 1 the neighbours are 0.667 and 2, giving 0.944 - 0.333 * 0.416
        // / 1.333 = 0.840. Interpolation also absorbs the rounding of the table: a computed
        // 0.66667 lies just below 0.667 and still gets about 0.944.
        p = b.p[i - 1] + (x - b.x[i - 1]) * (b.p[i] - b.p[i - 1]) / (b.x[i] - b.x[i - 1]);
        return true;
    }
    return false;
}

// Ranks each row on its own, so differences in level between subjects drop out, and then compares
// the rank sums of the columns. For three rows that all rank the treatments 1, 2, 3 the sums are
// 3, 6, 9 against an expected 6, so S = 18, chi2 = 6 and chi2c = 5.1.
Tfriedman friedman(const TarrayDD& arr, int n, int k) {
    Tfriedman f;
    TarrayD ranksum(static_cast<size_t>(k) + 1, 0.0), w(static_cast<size_t>(k) + 1), col(static_cast<size_t>(k) + 1);
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= k; ++j) {
            w[j] = arr[i][j];
            col[j] = j;
        }
        // Sorting moves the values, so col travels along and remembers the treatment each came
        // from. A row 5 2 2 becomes 2 2 5 with ranks 1.5 1.5 3, adds 6 to T, and the rank 3 goes
        // back to treatment 1.
        heapsort2(k, w, col);
        double t = 0.0;
        crank(k, w, t);
        f.T += t;
        for (int j = 1; j <= k; ++j)
            ranksum[static_cast<size_t>(col[j])] += w[j];
    }
    const double dn = n, dk = k;
    double S = 0.0;
    for (int j = 1; j <= k; ++j)
        S += (ranksum[j] - dn * (dk + 1.0) / 2.0) * (ranksum[j] - dn * (dk + 1.0) / 2.0);
    f.chi2 = 12.0 * S / (dn * dk * (dk + 1.0));
    const double ties = 1.0 - f.T / (dn * dk * (dk * dk - 1.0));
    // T reaches n (k^3 - k) when every row is one single tie, which makes the divisor 0. Returning
    // here keeps NaN out of gammq and the table search; p and pexact stay at 1 and exact stays
    // false.
    if (ties <= 0.0) { // every row constant
        f.chi2t = f.chi2c = std::numeric_limits<double>::quiet_NaN();
        return f;
    }
    f.chi2t = f.chi2 / ties;
    // The continuity correction takes 1 from S, which would make the statistic negative when all
    // rank sums agree and S = 0; the max holds it at 0, where p is 1.
    f.chi2c = std::max(0.0, (S - 1.0) * 12.0 * dn * (dk - 1.0) / (dn * dn * (dk * dk * dk - dk) + 24.0) / ties);
    f.p = gammq((dk - 1.0) / 2.0, f.chi2c / 2.0);
    // The lookup uses chi2t, without the continuity correction, because the table lists values of
    // the plain statistic. Without a block for the design pexact keeps its 1, so exact has to be
    // checked before it is shown.
    f.exact = friedmanexact(k, n, f.chi2t, f.pexact);
    return f;
}

// Each pair is tested once, with a > b. d is reused between pairs and may hold leftovers beyond L,
// so its length must always be passed along with it.
Tpairtable pairwisewilcoxon(const TarrayDD& arr, int n, int k) {
    Tpairtable t = newpairtable(k);
    TarrayD d(static_cast<size_t>(n) + 1);
    for (int a = 1; a <= k; ++a)
        for (int b = 1; b < a; ++b) {
            int L = 0;
            for (int i = 1; i <= n; ++i)
                if (arr[i][a] != arr[i][b])
                    d[static_cast<size_t>(++L)] = arr[i][a] - arr[i][b];
            // Two treatments that agree in every row leave nothing to rank. The pair is still
            // entered, with p = 1, so it counts as tested and not as an empty cell.
            if (L == 0) {
                setpair(t, a, b, 1.0, 0.0);
                continue;
            }
            const Tsignedrank s = signedranktest(d, L, 0, wilcoxmaxexact);
            setpair(t, a, b, s.exact ? s.pexact : s.p, s.W);
        }
    // Comes after the loops, when every pair has its p value.
    finishpairs(t);
    return t;
}
