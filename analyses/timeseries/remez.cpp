/*
 * Designs a symmetric FIR filter by the Remez exchange: a cosine polynomial is fitted to the
 * desired band values so that its weighted error alternates with equal size. The bands are sampled
 * on a dense grid, and each round interpolates through the current extremal points, computes the
 * error on the whole grid and moves the points to the new error peaks. When the peaks are nearly
 * equal the response is sampled at evenly spaced frequencies and turned into coefficients. All
 * arrays start at index 0, and frequencies are fractions of the sampling rate.
 */
#include "analyses/timeseries/remez.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int remezdensity = 16;
constexpr int remezmaxiter = 80;

// Number of cosine terms in the fit: 21 taps give 11, 20 taps give 10. The exchange works with r +
// 1 extremal points.
int remezr(int numtaps) { return numtaps / 2 + (numtaps % 2 == 1 ? 1 : 0); }

// Grid points of one band: the width over the grid spacing, plus a half, rounded (ties to even).
int remezbandpoints(double lower, double upper, int r) {
    // For a band 0.1 wide and r = 11 this is 35.2 + 0.5 = 35.7, so 36 points.
    return static_cast<int>(std::nearbyint((upper - lower) * 2 * remezdensity * r + 0.5));
}

} // namespace

// The arrays of remez are sized by this sum, so it must use the same point count per band as
// CreateDenseGrid.
int remezgridsize(int numtaps, int numband, const TarrayD& bands) {
    const int r = remezr(numtaps);
    int size = 0;
    for (int i = 0; i < numband; ++i)
        size += remezbandpoints(bands[2 * i], bands[2 * i + 1], r);
    return size;
}

void CreateDenseGrid(int r, int /*numtaps*/, int numband, const TarrayD& bands, const TarrayD& des,
                     const TarrayD& weight, int gridsize, TarrayD& Grid, TarrayD& D, TarrayD& W, int /*symmetry*/) {
    const double delf = 0.5 / (remezdensity * r);
    int j = 0;
    for (int band = 0; band < numband; ++band) {
        const double lowf = bands[2 * band], highf = bands[2 * band + 1];
        const int k = remezbandpoints(lowf, highf, r);
        for (int i = 0; i < k && j < gridsize; ++i) {
            D[j] = des[band];
            W[j] = weight[band];
            Grid[j] = lowf + i * delf;
            ++j;
        }
        // Moves the band's last point onto its exact upper edge, which the even spacing usually
        // misses. With 36 points from 0 and r = 11 the last would lie near 0.0994 instead of 0.1.
        if (j > 0)
            Grid[j - 1] = highf;
    }
}

void InitialGuess(int r, TarrayI& Ext, int gridsize) {
    // Spreads the r + 1 starting points evenly from the first to the last grid index: with r = 11
    // and 100 points, every ninth. The product is formed in 64 bits so it cannot overflow.
    for (int i = 0; i <= r; ++i)
        Ext[i] = static_cast<int>(static_cast<int64_t>(i) * (gridsize - 1) / r);
}

// Prepares the barycentric interpolation that ComputeA evaluates: nodes x, weights ad and values y
// at the current extremal points. It must run again whenever Ext changes.
void CalcParms(int r, const TarrayI& Ext, const TarrayD& Grid, const TarrayD& D, const TarrayD& W, TarrayD& ad,
               TarrayD& x, TarrayD& y) {
    const double pi2 = 2 * std::numbers::pi;
    for (int i = 0; i <= r; ++i)
        x[i] = std::cos(pi2 * Grid[Ext[i]]);
    // The factors are multiplied in interleaved strides, mixing near and distant nodes, so that
    // the running product stays in a moderate range. For r = 40 the stride is 3.
    const int ld = (r - 1) / 15 + 1;
    for (int i = 0; i <= r; ++i) {
        double denom = 1;
        const double xi = x[i];
        for (int j = 0; j < ld; ++j)
            for (int k = j; k <= r; k += ld)
                if (k != i)
                    denom *= 2 * (xi - x[k]);
        if (std::fabs(denom) < 1e-5)
            denom = 1e-5;
        ad[i] = 1 / denom;
    }
    double numer = 0, denom = 0;
    double sign = 1;
    for (int i = 0; i <= r; ++i) {
        numer += ad[i] * D[Ext[i]];
        denom += sign * ad[i] / W[Ext[i]];
        sign = -sign;
    }
    // The common weighted deviation for which a polynomial of r terms can meet all r + 1 points
    // with alternating sign.
    const double delta = numer / denom;
    sign = 1;
    for (int i = 0; i <= r; ++i) {
        // Shifts the desired value by the deviation divided by the weight. With D = 1, W = 2 and
        // delta = 0.02, y is 0.99 and the weighted error 2 * 0.01 gives 0.02 again.
        y[i] = D[Ext[i]] - sign * delta / W[Ext[i]];
        sign = -sign;
    }
}

double ComputeA(double freq, int r, const TarrayD& ad, const TarrayD& x, const TarrayD& y) {
    const double c = std::cos(2 * std::numbers::pi * freq);
    double numer = 0, denom = 0;
    for (int i = 0; i <= r; ++i) {
        double t = c - x[i];
        // At a node the formula would divide by zero, so the node's own value is returned.
        if (std::fabs(t) < 1e-7)
            return y[i];
        t = ad[i] / t;
        numer += t * y[i];
        denom += t;
    }
    return numer / denom;
}

void CalcError(int r, const TarrayD& ad, const TarrayD& x, const TarrayD& y, int gridsize, const TarrayD& Grid,
               const TarrayD& D, const TarrayD& W, TarrayD& E) {
    for (int i = 0; i < gridsize; ++i)
        E[i] = W[i] * (D[i] - ComputeA(Grid[i], r, ad, x, y));
}

bool Search(int r, TarrayI& Ext, int gridsize, const TarrayD& E) {
    // Peaks found beyond this number are ignored.
    const int capacity = 2 * r + 1;
    std::vector<int> found;
    found.reserve(static_cast<size_t>(capacity));
    auto take = [&](int i) {
        if (static_cast<int>(found.size()) < capacity)
            found.push_back(i);
    };
    const int last = gridsize - 1;
    if ((E[0] > 0 && E[0] > E[1]) || (E[0] < 0 && E[0] < E[1]))
        take(0);
    // The left comparison admits equality and the right does not, so a flat top counts once, at
    // its last point: in 1, 2, 2, 1 the second 2 is taken.
    for (int i = 1; i < last; ++i)
        if ((E[i] >= E[i - 1] && E[i] > E[i + 1] && E[i] > 0) || (E[i] <= E[i - 1] && E[i] < E[i + 1] && E[i] < 0))
            take(i);
    if ((E[last] > 0 && E[last] > E[last - 1]) || (E[last] < 0 && E[last] < E[last - 1]))
        take(last);
    // Remove extrema until r + 1 alternating ones remain.
    while (static_cast<int>(found.size()) > r + 1) {
        const int k = static_cast<int>(found.size());
        int min = 0;
        bool up = E[found[0]] > 0;
        bool alternating = true;
        // Tracks the smallest peak while checking the signs, and stops at the first two neighbours
        // of equal sign. The smallest peak up to there is then removed: from 0.5, -0.4, -0.6 the
        // -0.4 goes.
        for (int i = 1; i < k; ++i) {
            if (std::fabs(E[found[i]]) < std::fabs(E[found[min]]))
                min = i;
            const double e = E[found[i]];
            if ((up && e < 0) || (!up && e > 0)) {
                up = !up;
            } else {
                alternating = false;
                break;
            }
        }
        if (alternating) {
            // With one peak too many, only an end may go; removing an inner one would leave two
            // neighbours of equal sign.
            if (k - (r + 1) == 1)
                min = std::fabs(E[found[0]]) <= std::fabs(E[found[k - 1]]) ? 0 : k - 1;
            else {
                min = 0;
                for (int i = 1; i < k; ++i)
                    if (std::fabs(E[found[i]]) < std::fabs(E[found[min]]))
                        min = i;
            }
        }
        found.erase(found.begin() + min);
    }
    // Too few peaks for another round; Ext keeps its previous points.
    if (static_cast<int>(found.size()) < r + 1)
        return false;
    for (int i = 0; i <= r; ++i)
        Ext[i] = found[static_cast<size_t>(i)];
    return true;
}

void FreqSample(int N, const TarrayD& A, TarrayD& h, int /*symm*/) {
    const double M = (N - 1) / 2.0;
    // For odd N the terms run up to (N - 1) / 2, for even N up to N / 2 - 1. The sample at N / 2
    // is not read then; remez multiplies it by cos(pi / 2), which is zero.
    const int top = N % 2 == 1 ? static_cast<int>(M) : N / 2 - 1;
    for (int n = 0; n < N; ++n) {
        double val = A[0];
        // Measuring from the centre M, which is a half-integer for even N, makes h[n] equal h[N -
        // 1 - n].
        const double x = 2 * std::numbers::pi * (n - M) / N;
        for (int k = 1; k <= top; ++k)
            val += 2 * A[k] * std::cos(x * k);
        h[n] = val / N;
    }
}

bool CheckConvergence(int r, const TarrayI& Ext, const TarrayD& E) {
    double max = 0, min = std::fabs(E[Ext[0]]);
    for (int i = 0; i <= r; ++i) {
        const double a = std::fabs(E[Ext[i]]);
        if (a > max)
            max = a;
        if (a < min)
            min = a;
    }
    // Converged when the peaks differ by less than 0.01 percent of the largest: 0.02 and 0.019999
    // give 5e-5 and pass.
    return (max - min) / max < 1e-4;
}

// Returns false, with h and filterfailed untouched, only for unusable bands or too small a grid.
// Failure to converge is reported through filterfailed, and h is still written. The caller sizes h
// to numtaps.
bool remez(TarrayD& h, int numtaps, int numband, const TarrayD& bands, const TarrayD& des, const TarrayD& weight,
           int typ, bool& filterfailed) {
    const int r = remezr(numtaps);
    // Written as a negated comparison so that NaN edges are refused along with empty or reversed
    // bands.
    for (int i = 0; i < numband; ++i)
        if (!(bands[2 * i + 1] > bands[2 * i]))
            return false;
    const int gridsize = remezgridsize(numtaps, numband, bands);
    if (gridsize <= r + 1)
        return false;
    TarrayD Grid(static_cast<size_t>(gridsize), 0.0), D(Grid), W(Grid), E(Grid);
    TarrayI Ext(static_cast<size_t>(r) + 1, 0);
    TarrayD x(static_cast<size_t>(r) + 1, 0.0), y(x), ad(x);
    CreateDenseGrid(r, numtaps, numband, bands, des, weight, gridsize, Grid, D, W, typ);
    InitialGuess(r, Ext, gridsize);
    // An even-length filter's response is cos(pi f) times the cosine polynomial. Dividing D and
    // multiplying W by that factor leaves the weighted error of the real response unchanged.
    if (numtaps % 2 == 0)
        for (int i = 0; i < gridsize; ++i) {
            const double c = std::cos(std::numbers::pi * Grid[i]);
            D[i] /= c;
            W[i] *= c;
        }
    bool converged = false;
    for (int iter = 0; iter < remezmaxiter; ++iter) {
        CalcParms(r, Ext, Grid, D, W, ad, x, y);
        CalcError(r, ad, x, y, gridsize, Grid, D, W, E);
        if (!Search(r, Ext, gridsize, E))
            break;
        if (CheckConvergence(r, Ext, E)) {
            converged = true;
            break;
        }
    }
    filterfailed = !converged;
    // Search has replaced Ext since the last call, so nodes and weights are computed again before
    // the response is sampled.
    CalcParms(r, Ext, Grid, D, W, ad, x, y);
    TarrayD A(static_cast<size_t>(numtaps / 2) + 1, 0.0);
    for (int i = 0; i <= numtaps / 2; ++i) {
        // Puts back the factor taken out of D for even lengths.
        const double c = numtaps % 2 == 1 ? 1 : std::cos(std::numbers::pi * i / numtaps);
        A[i] = ComputeA(static_cast<double>(i) / numtaps, r, ad, x, y) * c;
    }
    FreqSample(numtaps, A, h, 1);
    return true;
}
