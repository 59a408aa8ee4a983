/*
 * Turns columns and blocks of values into the numbers that plots draw, with functions that keep no
 * state between calls. Vectors are filled from index 1, and functions that test for MISSING skip
 * such values. percentiles expects sorted input without missing values, whereas normprob filters
 * and sorts for itself. The heights from stackheights can go on to stacktops, which sums them into
 * layer boundaries.
 */
#include "plots/plotcalc.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/graphplots.h"
#include "numlib/distributions.h"
#include "numlib/fdist.h"
#include "numlib/stats.h"

namespace {
bool presentvalue(double v) { return v != MISSING; }
} // namespace

void prepareseries(TarrayD& y, bool logy, bool average) {
    const int n = static_cast<int>(y.size()) - 1;
    // The logarithm comes first, so the average below is taken over logs. With both options 1, 10,
    // 100 becomes 0, 1, 2 and then 1/3, 1, 5/3.
    if (logy)
        for (int j = 1; j <= n; ++j)
            if (presentvalue(y[j]))
                y[j] = y[j] > 0 ? std::log10(y[j]) : 0.0;
    if (!average || n < 1)
        return;
    // The averages read from the copy, since y[j - 1] may already hold its smoothed value when j
    // is reached.
    const TarrayD copy = y;
    for (int j = 1; j <= n; ++j) {
        if (!presentvalue(copy[j]))
            continue;
        int a = j == 1 ? 1 : j - 1;
        int b = j == n ? n : j + 1;
        if (!presentvalue(copy[a]))
            a = j;
        if (!presentvalue(copy[b]))
            b = j;
        y[j] = (copy[a] + copy[j] + copy[b]) / 3.0;
    }
}

TarrayD percentiles(const TarrayD& v, int n, bool interpolate) {
    TarrayD P(101, 0.0);
    if (n < 1)
        return P;
    for (int f = 1; f <= 100; ++f) {
        // With n = 9, f = 25 gives p = 2.5: interpolation returns the midpoint of v[2] and v[3],
        // rounding returns v[2]. f = 5 gives 0.5 and f = 100 gives 10, which end at v[1] and v[9]
        // in both modes.
        const double p = f * (n + 1) / 100.0;
        if (interpolate) {
            const int i = static_cast<int>(p);
            if (i < 1)
                P[f] = v[1];
            else if (i < n)
                P[f] = v[i] + (v[i + 1] - v[i]) * (p - i);
            else
                P[f] = v[n];
        } else {
            const int64_t i = std::min<int64_t>(Round(p), n);
            P[f] = v[static_cast<size_t>(std::max<int64_t>(i, 1))];
        }
    }
    return P;
}

Tnormprob normprob(const TarrayD& values) {
    Tnormprob r;
    r.y.assign(1, 0.0);
    for (size_t i = 1; i < values.size(); ++i)
        if (presentvalue(values[i]))
            r.y.push_back(values[i]);
    r.n = static_cast<int>(r.y.size()) - 1;
    heapsort(r.n, r.y);
    r.x.assign(static_cast<size_t>(r.n) + 1, 0.0);
    for (int i = 1; i <= r.n; ++i)
        r.x[i] = norminv(filliben(i, r.n));
    if (r.n <= 1)
        return r;
    const double sx = vecstd(r.x), sy = vecstd(r.y);
    r.zerox = sx == 0;
    r.zeroy = sy == 0;
    if (r.zerox || r.zeroy)
        return r;
    r.fitted = true;
    // The ratio of the standard deviations, not the least-squares slope, which would be r.r times
    // this.
    r.slope = sy / sx;
    r.intercept = vecmean(r.y) - r.slope * vecmean(r.x);
    r.r = veccov(r.x, r.y, r.n) / (sx * sy);
    return r;
}

int binindex(double v, int bins, double start, double end) { return histogrambin(v, bins, start, end); }

std::vector<int32_t> histogramcounts(const TarrayD& values, int bins, double start, double end) {
    std::vector<int32_t> c(static_cast<size_t>(std::max(bins, 0)) + 1, 0);
    for (size_t i = 1; i < values.size(); ++i)
        if (presentvalue(values[i]))
            if (const int t = binindex(values[i], bins, start, end))
                ++c[static_cast<size_t>(t)];
    return c;
}

void binomiallimits(int32_t c, int32_t N, double& lo, double& hi) {
    const double n = N, k = c;
    // c = 0 would divide by k = 0 in the formula for lo, and c = N would give the one for hi 0
    // degrees of freedom, so these limits are set directly.
    if (c <= 0)
        lo = 0;
    else
        lo = n / (1 + (n - k + 1) / (k * finv(2 * k, 2 * (n - k + 1), 0.975)));
    if (c >= N)
        hi = n;
    else
        hi = n / (1 + (n - k) / ((k + 1) * finv(2 * (k + 1), 2 * (n - k), 0.025)));
}

Tviolin violindensity(const TarrayD& values, double h) {
    Tviolin v;
    double lo = 0, hi = 0;
    bool any = false;
    for (size_t j = 1; j < values.size(); ++j)
        if (presentvalue(values[j])) {
            lo = any ? std::min(lo, values[j]) : values[j];
            hi = any ? std::max(hi, values[j]) : values[j];
            any = true;
        }
    if (!any || h == 0)
        return v;
    v.drawn = true;
    v.y.assign(201, 0.0);
    v.d.assign(201, 0.0);
    std::vector<double> present;
    present.reserve(values.size());
    for (size_t j = 1; j < values.size(); ++j)
        if (presentvalue(values[j]))
            present.push_back(values[j]);
    const double inv = 1.0 / h;
    double dmax = 0;
    for (int t = 1; t <= 200; ++t) {
        const double y = lo + (hi - lo) * (t - 1) / 199.0;
        double d = 0;
        for (double x : present) {
            const double z = (y - x) * inv;
            // The kernel's normalising constant is left out because dividing by dmax below would
            // cancel it. If all present values are equal, the heights get the same sum and the
            // full 0.4.
            d += std::exp(-0.5 * z * z);
        }
        v.y[t] = y;
        v.d[t] = d;
        dmax = std::max(dmax, d);
    }
    for (int t = 1; t <= 200; ++t)
        v.d[t] = dmax > 0 ? 0.4 * v.d[t] / dmax : 0.0;
    return v;
}

TarrayDD stackheights(const TarrayDD& arr, int rows, int cols, bool percentages) {
    TarrayDD h = makematrix(rows, cols, MISSING);
    for (int s = 1; s <= rows; ++s) {
        double total = 1;
        if (percentages) {
            total = 0;
            for (int k = 1; k <= cols; ++k)
                if (presentvalue(arr[s][k]))
                    total += arr[s][k];
            if (total == 0)
                total = 1;
        }
        for (int k = 1; k <= cols; ++k)
            if (presentvalue(arr[s][k]))
                h[s][k] = percentages ? arr[s][k] * 100 / total : arr[s][k];
    }
    return h;
}

TarrayDD stacktops(const TarrayDD& heights, int rows, int cols) {
    // Column 0 stays 0 as the floor, so layer k reaches from c[s][k - 1] to c[s][k]; heights 25,
    // 75 give 0, 25, 100.
    TarrayDD c = makematrix(rows, cols, 0.0);
    for (int s = 1; s <= rows; ++s)
        for (int k = 1; k <= cols; ++k)
            c[s][k] = c[s][k - 1] + (presentvalue(heights[s][k]) ? heights[s][k] : 0.0);
    return c;
}

std::vector<Tslice> pieslices(const TarrayD& v, int n) {
    std::vector<Tslice> slices;
    double S = 0;
    for (int q = 1; q <= n; ++q)
        if (presentvalue(v[q]))
            S += v[q];
    if (!(S > 0))
        return slices;
    // Angles start at the top, 90 degrees, and fall. Values 1 and 3 give slices from 0 to 90 and
    // from -270 to 0.
    double angle = 90;
    constexpr double twopi = 2 * std::numbers::pi;
    for (int q = 1; q <= n; ++q) {
        if (!presentvalue(v[q]))
            continue;
        double mid = std::fmod((angle - 180 * v[q] / S) * std::numbers::pi / 180, twopi);
        // fmod keeps the sign of its first argument: a middle at -135 degrees, as for the 3 above,
        // becomes 225 degrees, or 5 pi/4.
        if (mid < 0)
            mid += twopi;
        slices.push_back(Tslice{q, angle - 360 * v[q] / S, angle, mid});
        angle -= 360 * v[q] / S;
    }
    return slices;
}

std::vector<Tfieldline> vankrevelenlines() {
    std::vector<Tfieldline> lines(3);
    Tfieldline& III = lines[0];
    III.name = "III";
    III.x.assign(51, 0.0);
    III.y.assign(51, 0.0);
    for (int e = 1; e <= 50; ++e) {
        // A parabola with its peak of 75 at e = 25, where x = 90, falling to 0 at e = 50, where x
        // = 160.
        const double t = (e - 25) / 25.0;
        III.x[e] = 20 + 140.0 * e / 50;
        III.y[e] = 75 * (1 - t * t);
    }
    III.textx = III.x[30] + 50;
    III.texty = III.y[30];
    Tfieldline& II = lines[1];
    II.name = "II";
    II.x.assign(41, 0.0);
    II.y.assign(41, 0.0);
    for (int h = 1; h <= 40; ++h) {
        const double u = (600.0 * h + 1800) / 50 + 20;
        // The fifth power is flat around m = 0, so the curve runs nearly upright at x = 10 near u
        // = 250 and bends away at both ends.
        const double m = 5 * (u - 250) / 350;
        II.x[h] = std::pow(m, 5) / 24 + 10;
        II.y[h] = 1.3 * u - 70;
    }
    II.textx = II.x[40] + 5;
    II.texty = II.y[40];
    Tfieldline& I = lines[2];
    I.name = "I";
    I.x.assign(41, 0.0);
    I.y.assign(41, 0.0);
    for (int k = 1; k <= 40; ++k) {
        const double y = (900.0 * k + 900) / 40;
        // Same shape as line II, but centred on x = 8 at y = 450; y runs from 45 to 922.5.
        const double t = 5 * (y - 450) / 600;
        I.x[k] = std::pow(t, 5) / 40 + 8;
        I.y[k] = y;
    }
    I.textx = I.x[40] + 5;
    I.texty = I.y[40];
    return lines;
}
