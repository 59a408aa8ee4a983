/*
 * Turns data series into drawable objects that are appended to a grcontext, and works out the
 * statistics behind them on the way. The plots that need sorted or gap-free data first take a
 * compact copy through presentvalues, whose slot 0 is filler, so its count is size() - 1.
 * Quartiles, bandwidths and bin counts are then derived from that copy, and the results go out
 * through line, rect and addcurve, which apply flip in one place. Layer numbers matter: the
 * renderer paints layers 0 to 3 in order, so whiskers and curves in layer 2 cover boxes and bars
 * in layer 1.
 */
#include "graphics/graphplots.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include "graphics/graphlines.h"
#include "graphics/graphseries.h"
#include "graphics/graphshapes.h"
#include "graphics/graphsymbols.h"
#include "numlib/fdist.h"
#include "numlib/messages.h"
#include "numlib/stats.h"

namespace {

constexpr TAlphaColor tancolour = 0xFFD2B48C;
constexpr TAlphaColor black = 0xFF000000;
constexpr TAlphaColor maroon = 0xFF800000;
constexpr TAlphaColor seriescolours[6] = {0xFF0000FF, 0xFFFF0000, 0xFF008000, 0xFFFFFF00, 0xFF800080, 0xFF00FF00};

// The second modulo keeps the index in 0..5 for a negative k as well: k = -1 gives (-1 + 6) % 6 =
// 5, k = 7 gives 1.
TAlphaColor seriescolour(int k) { return seriescolours[((k % 6) + 6) % 6]; }

// The present values of a series, from index 1.
TarrayD presentvalues(const TarrayD& values) {
    // Slot 0 is a placeholder that keeps the copy 1-based like the series themselves; with no
    // present value the result has size 1, which callers read as n = 0.
    TarrayD v(1, 0.0);
    v.reserve(values.size());
    for (size_t i = 1; i < values.size(); ++i)
        if (ispresent(values[i]))
            v.push_back(values[i]);
    return v;
}

void line(grcontext* grc, int layer, TAlphaColor colour, double x1, double y1, double x2, double y2, bool flip) {
    // Flipping exchanges x and y within each end point, so callers can think of position along the
    // first axis and value along the second whichever way the plot lies.
    if (flip)
        addline(grc, layer, colour, TStrokeDash::Solid, y1, x1, y2, x2, -1);
    else
        addline(grc, layer, colour, TStrokeDash::Solid, x1, y1, x2, y2, -1);
}

void rect(grcontext* grc, int layer, TAlphaColor colour, bool transparent, double x1, double y1, double x2, double y2,
          bool flip) {
    if (flip)
        addrect(grc, layer, colour, transparent, y1, x1, y2, x2);
    else
        addrect(grc, layer, colour, transparent, x1, y1, x2, y2);
}

// The quartile of a sorted s[1..n] at p: by interpolation (method 1) or by rounding.
double quartile(const TarrayD& s, int n, double p, int method) {
    // Needs n >= 1, since the edge cases below read s[1] and s[n]. With n = 10 and p = 0.25, x =
    // 2.75 and c = 2, so the result lies three quarters of the way from s[2] to s[3].
    if (method == 1) {
        const double x = (n + 1) * p;
        const int c = static_cast<int>(std::trunc(x));
        // In small samples the position can fall outside the pairs that can be interpolated: n = 2
        // gives x = 2.25 for p = 0.75 and x = 0.75 for p = 0.25. The end values are used then,
        // which also keeps s[c + 1] within the data.
        if (c >= n)
            return s[static_cast<size_t>(n)];
        if (c == 0)
            return s[1];
        return s[static_cast<size_t>(c)] + (s[static_cast<size_t>(c) + 1] - s[static_cast<size_t>(c)]) * (x - c);
    }
    // The clamp matters for tiny samples: n = 1 and p = 0.75 give 1.5, which rounds to 2, one past
    // the only value.
    const int64_t r = std::clamp<int64_t>(Round((n + 1) * p), 1, n);
    return s[static_cast<size_t>(r)];
}

// Q1 = s_i and Q3 = s_j of the values in ascending order, i = Trunc(0.25 n + 1), j = Trunc(0.75 n + 1),
// as the bandwidth and the bin rule take them. s[1..n] is reordered (selection, not a full sort).
void truncquartiles(TarrayD& s, int n, double& q1, double& q3) {
    // For n >= 1 both ranks stay within 1..n; n = 8 gives i = 3 and j = 7. They coincide only for
    // n = 1.
    const auto i = static_cast<ptrdiff_t>(std::trunc(0.25 * n + 1));
    const auto j = static_cast<ptrdiff_t>(std::trunc(0.75 * n + 1));
    const auto first = s.begin() + 1, last = first + n;
    std::nth_element(first, first + (j - 1), last);
    q3 = s[static_cast<size_t>(j)];
    // The first selection left nothing larger than q3 in front of rank j, so rank i can be sought
    // in that front part alone. Swapping the two steps would break this, as the second range
    // depends on the first result.
    std::nth_element(first, first + (i - 1), first + (j - 1));
    // With i = j the front range is empty and the second selection does nothing, so q1 is taken
    // from q3.
    q1 = i == j ? q3 : s[static_cast<size_t>(i)];
}

// The bandwidth of the values s[1..n] (reordered).
double bandwidth(TarrayD& s, int n) {
    if (n < 1)
        return 0;
    const double sd = vecstd(s);
    double q1, q3;
    truncquartiles(s, n, q1, q3);
    // The spread is the smaller of the standard deviation and the scaled interquartile range. A
    // zero interquartile range, common with many ties, falls back to the standard deviation. For n
    // = 32, q3 - q1 = 2.68 and sd = 3, r = 2 and the result is 0.9 * 2 * 0.5 = 0.9.
    double r = (q3 - q1) / 1.34;
    if (r > sd || r == 0)
        r = sd;
    return 0.9 * r * std::pow(n, -0.2);
}

// A histogram curve: a Polygon in layer 2 through (x_j, K y_j), closed along the count axis.
void addcurve(grcontext* grc, const std::vector<double>& xs, const std::vector<double>& ys, double K, int k,
              bool flip) {
    auto o = std::make_unique<grobject>();
    o->otyp = otype::Polygon;
    o->tag = 2;
    o->Color = seriescolour(k);
    o->fillColor = 0;
    o->style = TStrokeDash::Solid;
    // Positions and counts are bound to the x or y list here, so the filling below is the same for
    // both orientations.
    std::vector<double>& pos = flip ? o->pointlisty : o->pointlistx;
    std::vector<double>& cnt = flip ? o->pointlistx : o->pointlisty;
    pos = xs;
    cnt.resize(ys.size());
    for (size_t j = 0; j < ys.size(); ++j)
        cnt[j] = K * ys[j];
    if (!cnt.empty()) {
        // The first and last counts are overwritten with 0, so the closing edge of the polygon
        // runs along the axis instead of cutting across the curve.
        cnt.front() = 0;
        cnt.back() = 0;
    }
    grc->grobjects.push_back(std::move(o));
}

// The kernel density sums S_j = sum over the values v of exp(-u^2 / 2), u = (x_j - v) / h, at the
// equally spaced points x_j = x_0 + j d. Each value's terms are taken from the point nearest to it
// outward by the exact Gaussian recurrence t_(j+1) = t_j a_j, a_(j+1) = a_j exp(-(d/h)^2) (three
// exponentials per value instead of one per point), until they underflow to 0; the sums run over
// the values in sample order.
void kernelsums(const TarrayD& values, int n, double h, const std::vector<double>& xs, std::vector<double>& sums) {
    const int last = static_cast<int>(xs.size()) - 1;
    sums.assign(xs.size(), 0.0);
    if (last < 0)
        return;
    // The spacing is averaged over the whole span, so xs must be equally spaced and ascending. h
    // must not be 0; the histogram checks that before calling.
    const double d = last > 0 ? (xs[static_cast<size_t>(last)] - xs[0]) / last : 0;
    const double delta = d / h;
    const double q = std::exp(-delta * delta);
    double* S = sums.data();
    for (int i = 1; i <= n; ++i) {
        const double v = values[static_cast<size_t>(i)];
        const double pos = d > 0 ? (v - xs[0]) / d : 0;
        // Starting at the nearest point, clamped to the ends, begins with the largest term, so the
        // factors in both directions are at most 1. A start in the far tail could underflow to 0
        // and lose the terms near v.
        const int k = pos <= 0 ? 0 : pos >= last ? last : static_cast<int>(std::lround(pos));
        const double u = (xs[static_cast<size_t>(k)] - v) / h;
        const double t0 = std::exp(-u * u / 2);
        if (t0 == 0 && (k == 0 || k == last)) {
            // Beyond the points: the terms only shrink from here; all of them underflow.
            continue;
        }
        S[k] += t0;
        // The first factor comes from (u + delta)^2 = u^2 + 2 u delta + delta^2, halved and
        // negated. With u = 0 and delta = 1 the terms run 1, exp(-0.5), exp(-2), as the Gaussian
        // gives at 0, 1 and 2.
        double t = t0, a = std::exp(-u * delta - delta * delta / 2);
        for (int j = k + 1; j <= last && t != 0; ++j) {
            t *= a;
            a *= q;
            S[j] += t;
        }
        t = t0;
        // Going left changes the sign of u * delta only; q is the same in both directions.
        double b = std::exp(u * delta - delta * delta / 2);
        for (int j = k - 1; j >= 0 && t != 0; --j) {
            t *= b;
            b *= q;
            S[j] += t;
        }
    }
}

// The smallest and largest of s[1..n] (n >= 1).
void extremes(const TarrayD& s, double& lo, double& hi) {
    const auto [a, b] = std::minmax_element(s.begin() + 1, s.end());
    lo = *a;
    hi = *b;
}

} // namespace

void addbars(grcontext* grc, const TarrayD& y, int k, int m, const TarrayCol& colours, bool flip, double offset) {
    // Here k counts from 1. With m = 2, offset 0 and row 2, series 1 covers 0.75 to 1 and series 2
    // covers 1 to 1.25, so the group is centred on i + offset - 1, where addstems puts its line.
    const double d = 0.5 / m;
    for (size_t i = 1; i < y.size() && i < colours.size(); ++i) {
        if (!ispresent(y[i]))
            continue;
        const double f = static_cast<double>(i) + offset - 1.25;
        rect(grc, 1, colours[i], false, f + (k - 1) * d, 0, f + k * d, y[i], flip);
    }
}

void addsteps(grcontext* grc, const TarrayD& y, TAlphaColor colour, bool flip, double offset) {
    // For an empty y this wraps round, but the loop then has no pass and the value goes unused.
    const size_t last = y.size() - 1;
    for (size_t i = 1; i < y.size(); ++i) {
        if (!ispresent(y[i]))
            continue;
        const double a = static_cast<double>(i) + offset;
        line(grc, 1, colour, a - 1, y[i], a, y[i], flip);
        // The riser needs a present neighbour, so a missing row leaves a gap in the staircase.
        // Testing i < last first keeps y[i + 1] inside the series.
        if (i < last && ispresent(y[i + 1]))
            line(grc, 1, colour, a, y[i], a, y[i + 1], flip);
    }
}

void addstems(grcontext* grc, const TarrayD& y, TAlphaColor colour, bool flip, double offset) {
    for (size_t i = 1; i < y.size(); ++i) {
        if (!ispresent(y[i]))
            continue;
        const double a = static_cast<double>(i) + offset - 1;
        line(grc, 1, colour, a, 0, a, y[i], flip);
        // Dots do not pass through the flip-aware helpers, so their coordinates are exchanged
        // here.
        if (flip)
            adddot(grc, 1, colour, y[i], a);
        else
            adddot(grc, 1, colour, a, y[i]);
    }
}

void addboxplot(grcontext* grc, TarrayD& values, int method, bool notch, bool outliers, bool flip, double position,
                double width) {
    TarrayD s = presentvalues(values);
    const int n = static_cast<int>(s.size()) - 1;
    heapsort(n, s);
    // The caller's series comes back sorted: present values first, the others after them.
    if (values.size() > 1) {
        // Unlike s, rest has no filler slot, hence the copy from its begin(). The n present values
        // and rest together fill values from index 1 exactly.
        TarrayD rest;
        for (size_t i = 1; i < values.size(); ++i)
            if (!ispresent(values[i]))
                rest.push_back(values[i]);
        std::copy(s.begin() + 1, s.end(), values.begin() + 1);
        std::copy(rest.begin(), rest.end(), values.begin() + 1 + n);
    }
    // This return comes after the write-back, so the caller's series is rearranged as promised
    // even when nothing is drawn.
    if (n < 1)
        return;
    const double d = position, w = width;
    const double q1 = quartile(s, n, 0.25, method);
    const double q2 = quartile(s, n, 0.5, method);
    const double q3 = quartile(s, n, 0.75, method);
    const double iqr = q3 - q1;
    // The inner fences lie 1.5 and the outer fences 3 interquartile ranges beyond the box. For 1,
    // 2, 3, 4, 5, 6, 100 with method 1 the quartiles are 2 and 6, so the upper fences are 12 and
    // 18: 100 gets a star and the whisker stops at 6.
    const double lowinner = q1 - 1.5 * iqr, highinner = q3 + 1.5 * iqr;
    const double lowouter = q1 - 3 * iqr, highouter = q3 + 3 * iqr;
    // Without outliers the whiskers span the whole sample; with them, they are pulled in to the
    // outermost values that are not beyond the inner fences.
    double B = s[1], C = s[static_cast<size_t>(n)];
    if (outliers) {
        int i = 1;
        while (i < n && s[static_cast<size_t>(i)] < lowinner)
            ++i;
        B = s[static_cast<size_t>(i)];
        i = n;
        while (i > 1 && s[static_cast<size_t>(i)] > highinner)
            --i;
        C = s[static_cast<size_t>(i)];
        for (int j = 1; j <= n; ++j) {
            const double v = s[static_cast<size_t>(j)];
            double px = d, py = v;
            if (flip)
                std::swap(px, py);
            // The comparisons are strict, so a value exactly on a fence counts as inside it, in
            // agreement with the whisker loops above.
            if (v > highinner)
                (v > highouter ? addstar : addcircle)(grc, 1, black, px, py);
            else if (v < lowinner)
                (v < lowouter ? addstar : addcircle)(grc, 1, black, px, py);
        }
    }
    // A notched box is only half as wide at the median, so the median line is shortened to fit the
    // waist.
    const double hw = notch ? 0.125 * w : 0.25 * w;
    line(grc, 2, black, d - 0.1 * w, B, d + 0.1 * w, B, flip);
    line(grc, 2, black, d - 0.1 * w, C, d + 0.1 * w, C, flip);
    line(grc, 2, black, d - hw, q2, d + hw, q2, flip);
    line(grc, 2, black, d, q3, d, C, flip);
    line(grc, 2, black, d, q1, d, B, flip);
    if (!notch) {
        rect(grc, 1, tancolour, false, d - 0.25 * w, q1, d + 0.25 * w, q3, flip);
        return;
    }
    // The notch half-height shrinks with the root of n: an interquartile range of 10 with n = 100
    // gives 1.58. It is cut off at the quartiles so that the outline cannot fold over itself in
    // small samples.
    const double h = 1.58 * iqr / std::sqrt(n);
    const double U = std::min(q3, q2 + h), L = std::max(q1, q2 - h);
    const double a = 0.25 * w, b = 0.125 * w;
    // The ten corners go round the box from the upper left, along the top, down the side with the
    // larger coordinates, and back up the other; the waist corners sit at q2.
    const double px[10] = {d - a, d + a, d + a, d + b, d + a, d + a, d - a, d - a, d - b, d - a};
    const double py[10] = {q3, q3, U, q2, L, q1, q1, L, q2, U};
    auto o = std::make_unique<grobject>();
    o->otyp = otype::Polygon;
    // Layer 0 is painted before the grid, so grid lines cross a notched box, while the plain box
    // in layer 1 covers them.
    o->tag = 0;
    o->Color = black;
    o->fillColor = tancolour;
    o->style = TStrokeDash::Solid;
    o->pointlistx.assign(flip ? py : px, (flip ? py : px) + 10);
    o->pointlisty.assign(flip ? px : py, (flip ? px : py) + 10);
    grc->grobjects.push_back(std::move(o));
}

double kernelbandwidth(const TarrayD& values) {
    // Working on a copy matters because the quartile selection reorders its input; the caller's
    // series keeps its order.
    TarrayD s = presentvalues(values);
    const int n = static_cast<int>(s.size()) - 1;
    return bandwidth(s, n);
}

int optimalbins(const TarrayD& values) {
    TarrayD s = presentvalues(values);
    const int n = static_cast<int>(s.size()) - 1;
    if (n < 1)
        return 2;
    const double sd = vecstd(s);
    double lo, hi, q1, q3;
    extremes(s, lo, hi);
    truncquartiles(s, n, q1, q3);
    const double r = (q3 - q1) / 1.349;
    const double g = std::min(r, sd);
    // The bin width follows Scott's rule with the smaller of two spread estimates. For n = 1000
    // and g = 1 it is 0.349, so a range of 6 gives 17.19 and thus 17 bins.
    const double width = 3.49 * g * std::pow(n, -1.0 / 3);
    // A zero interquartile range or deviation gives width 0; returning here avoids dividing by it.
    if (width == 0)
        return 2;
    const double bins = (hi - lo) / width;
    // Written as a negated comparison so that a quotient that is not a number is caught along with
    // one too large for int.
    if (!(bins < 2147483647.0))
        return 2147483647;
    const int64_t b = Round(bins);
    return b <= 1 ? 2 : static_cast<int>(b);
}

void addrosediagram(grcontext* grc, const TarrayD& angles, int /*reserved*/, int bins, bool sqrtradius, bool axial,
                    bool draw, bool sectors, bool density, bool labels, int& maxcount) {
    maxcount = 0;
    if (bins < 1)
        return;
    // The angles counted: present and from 0 to 360.
    TarrayD a(1, 0.0);
    std::vector<int> count(static_cast<size_t>(bins) + 1, 0);
    for (size_t i = 1; i < angles.size(); ++i) {
        const double v = angles[i];
        if (!ispresent(v) || v < 0 || v > 360)
            continue;
        // With 12 bins, 45 degrees gives trunc(1.5) + 1 = 2. An angle of exactly 360 would give 13
        // and is put back into the last bin.
        int bin = static_cast<int>(std::trunc(bins * v / 360)) + 1;
        if (bin > bins)
            bin = bins;
        ++count[static_cast<size_t>(bin)];
        a.push_back(v);
    }
    // The maximum is found before draw is tested, so a call with draw false still yields it, for
    // instance to choose a scale first.
    for (int i = 1; i <= bins; ++i)
        maxcount = std::max(maxcount, count[static_cast<size_t>(i)]);
    if (!draw)
        return;
    auto edge = [bins](int i) { return (i - 1) * 360.0 / bins; };
    // For an axial diagram the labels are left off the sectors of the second half.
    if (sectors)
        for (int i = 1; i <= bins; ++i)
            addsector(grc, 1, tancolour, TStrokeDash::Solid, sqrtradius, labels && !(axial && i > bins / 2), edge(i),
                      edge(i + 1), count[static_cast<size_t>(i)], 0, 0);
    const int N = static_cast<int>(a.size()) - 1;
    if (!density || N < 1)
        return;
    const double h = kernelbandwidth(a) / 1.5;
    if (h == 0)
        return;
    // The total sector width in degrees times counts: it scales the density, which integrates to
    // 1, to the height of the counts.
    double area = 0;
    for (int i = 1; i <= bins; ++i)
        area += (edge(2) - edge(1)) * count[static_cast<size_t>(i)];
    // Sines and cosines are computed once per angle, so the loop over 50 curve points needs only
    // products to get each angular difference.
    std::vector<double> cosa(static_cast<size_t>(N)), sina(static_cast<size_t>(N));
    for (int k = 0; k < N; ++k) {
        cosa[static_cast<size_t>(k)] = std::cos(a[static_cast<size_t>(k) + 1] * M_PI / 180);
        sina[static_cast<size_t>(k)] = std::sin(a[static_cast<size_t>(k) + 1] * M_PI / 180);
    }
    TarrayD px(51, 0.0), py(51, 0.0);
    const double norm = std::sqrt(2 * M_PI) * N * h;
    for (int p = 1; p <= 50; ++p) {
        // Dividing by 49 makes point 50 fall on 2 pi, the same direction as point 1, which closes
        // the curve.
        const double theta = 2 * M_PI * (p - 1) / 49;
        const double ct = std::cos(theta), st = std::sin(theta);
        double sum = 0;
        for (int k = 0; k < N; ++k) {
            // The cosine of the angle between the two directions gives the shorter way round, so
            // 359 and 1 degrees are 2 apart, not 358. Rounding can push it just past 1, where acos
            // has no result, hence the clamp.
            const double c =
                std::clamp(ct * cosa[static_cast<size_t>(k)] + st * sina[static_cast<size_t>(k)], -1.0, 1.0);
            const double u = std::acos(c) * 180 / M_PI / h;
            sum += std::exp(-u * u / 2);
        }
        double rho = area * sum / norm;
        // The curve takes the same root as the sectors are asked to use, so that both share one
        // radial scale.
        if (sqrtradius)
            rho = std::sqrt(rho);
        px[static_cast<size_t>(p)] = rho * ct;
        py[static_cast<size_t>(p)] = rho * st;
    }
    addpolyline(grc, px, py, 1, maroon, TStrokeDash::Solid, false);
}

int histogrambin(double v, int bins, double start, double end) {
    if (bins < 1 || start == end)
        return 0;
    // The negated form also rejects a v that is not a number, since every comparison with it is
    // false.
    if (!(std::min(start, end) <= v && v <= std::max(start, end)))
        return 0;
    // The end would otherwise compute as bin bins + 1.
    if (v == end)
        return bins;
    // Both differences change sign together when start > end: from 10 to 0 in 5 bins, v = 9 gives
    // (-1 * 5) / -10 = 0.5, which is bin 1.
    const double t = std::trunc((v - start) * bins / (end - start));
    if (!(t >= 0)) // not a number: an infinite start or end
        return 0;
    // A value just below the end whose quotient rounds up to bins stays in the last bin.
    return t >= bins ? bins : static_cast<int>(t) + 1;
}

void addhistogram(grcontext* grc, const TarrayD& values, int k, int m, TAlphaColor colour, int bins, double& min,
                  double& max, bool normal, bool kernel, bool flip, bool confidence, bool downward) {
    if (bins < 1)
        return;
    TarrayD s = presentvalues(values);
    const int n = static_cast<int>(s.size()) - 1;
    // An empty sample is fatal only if a limit has to be taken from it; with both limits given,
    // the function goes on with n = 0.
    if (min >= MISSING || max >= MISSING) {
        if (n < 1)
            return;
        double lo, hi;
        extremes(s, lo, hi);
        if (min >= MISSING)
            min = lo;
        if (max >= MISSING)
            max = hi;
    }
    if (min == max) {
        nlmessage("No spread in data");
        return;
    }
    if (!(min < max) || !std::isfinite(min) || !std::isfinite(max))
        return;
    // K mirrors the counts to the negative side for a downward histogram; bars, limits and curves
    // are all multiplied by it.
    const double K = downward ? -1 : 1;
    const double bw = (max - min) / bins;
    // Upward series are staggered so that overlapping bars stay distinguishable: series 1 of 2 is
    // shifted by 0.1 of a bin. The curves are not shifted.
    const double o = downward ? 0 : k * 0.2 * bw / m;
    auto edge = [min, bw](int i) { return min + (i - 1) * bw; };
    std::vector<double> count(static_cast<size_t>(bins) + 1, 0.0);
    for (int i = 1; i <= n; ++i)
        if (const int j = histogrambin(s[static_cast<size_t>(i)], bins, min, max))
            count[static_cast<size_t>(j)] += 1;
    const TAlphaColor barcolour = colour != 0 ? colour : seriescolour(k);
    for (int i = 1; i <= bins; ++i) {
        const double c = count[static_cast<size_t>(i)];
        if (c > 0 && flip)
            addrect(grc, 1, barcolour, true, 0, edge(i) + o, K * c, edge(i + 1) + o);
        else if (c > 0)
            addrect(grc, 1, barcolour, true, edge(i) + o, K * c, edge(i + 1) + o, 0);
    }
    if (confidence) {
        // Most bins share a few counts: each count's limits are worked out once.
        std::unordered_map<double, std::pair<double, double>> limits;
        for (int i = 1; i <= bins; ++i) {
            const double c = count[static_cast<size_t>(i)];
            auto found = limits.find(c);
            if (found == limits.end()) {
                // These are the limits of the F-distribution form of the Clopper-Pearson interval
                // for a proportion, multiplied by n to give counts. The cases c = 0 and c = n are
                // set directly, because finv would be asked for 0 degrees of freedom there.
                const double lo = c == 0 ? 0 : n / (1 + (n - c + 1) / (c * finv(2 * c, 2 * (n - c + 1), 0.975)));
                const double hi = c == n ? n : n / (1 + (n - c) / ((c + 1) * finv(2 * (c + 1), 2 * (n - c), 0.025)));
                found = limits.emplace(c, std::make_pair(lo, hi)).first;
            }
            const double lower = found->second.first, upper = found->second.second;
            const double mid = (edge(i) + edge(i + 1)) / 2 + o;
            if (flip)
                addhorizbarline(grc, 1, black, TStrokeDash::Solid, K * lower, K * upper, mid);
            else
                addvertbarline(grc, 1, black, TStrokeDash::Solid, K * lower, K * upper, mid);
        }
    }
    // The curves extend a fifth of the range beyond either limit: 0 to 10 gives -2 to 12.
    const double E = 1.2 * min - 0.2 * max, H = 1.2 * max - 0.2 * min;
    std::vector<double> xs(201), ys(201);
    if (normal) {
        const double mu = vecmean(s), var = vecvar(s);
        if (var != 0) {
            // Density times bin width times n is the expected count per bin, which puts the curve
            // on the scale of the bars. A zero variance has no such density and is skipped.
            const double f = std::sqrt(1 / (2 * M_PI * var)) * bw * n;
            for (int j = 1; j <= 201; ++j) {
                const double x = E + (H - E) * (j - 1) / 200;
                xs[static_cast<size_t>(j) - 1] = x;
                ys[static_cast<size_t>(j) - 1] = std::exp(-(x - mu) * (x - mu) / (2 * var)) * f;
            }
            addcurve(grc, xs, ys, K, k, flip);
        }
    }
    if (kernel) {
        TarrayD copy = s; // the bandwidth reorders its values; the sums take them in sample order
        const double h = bandwidth(copy, n);
        if (h != 0) {
            double area = 0;
            // Only values that fell into a bin enter this area, so the kernel curve is scaled to
            // the bars drawn, while the sums below use all present values.
            for (int i = 1; i <= bins; ++i)
                area += bw * count[static_cast<size_t>(i)];
            for (int j = 1; j <= 201; ++j)
                xs[static_cast<size_t>(j) - 1] = E - 3 * h + (H + 6 * h - E) * (j - 1) / 200;
            kernelsums(s, n, h, xs, ys);
            const double f = area / (std::sqrt(2 * M_PI) * n * h);
            for (double& y : ys)
                y *= f;
            addcurve(grc, xs, ys, K, k, flip);
        }
    }
}
