#include "plots/networklayout.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "numlib/random.h"

void rescalesimilarity(TarrayDD& carr, int M) {
    double lo = 0, hi = 0;
    bool any = false;
    for (int i = 1; i <= M; ++i)
        for (int j = 1; j <= M; ++j) {
            const double e = carr[static_cast<size_t>(i)][static_cast<size_t>(j)];
            if (e == MISSING || std::isnan(e))
                continue;
            lo = any ? std::min(lo, e) : e;
            hi = any ? std::max(hi, e) : e;
            any = true;
        }
    for (int i = 1; i <= M; ++i)
        for (int j = 1; j <= M; ++j) {
            double& e = carr[static_cast<size_t>(i)][static_cast<size_t>(j)];
            if (e == MISSING || std::isnan(e))
                continue;
            e = hi > lo ? (e - lo) * 100 / (hi - lo) : 100;
        }
}

void edgecounts(const TarrayDD& carr, int M, double cutoff, TarrayI& card, int& maxcard) {
    card.assign(static_cast<size_t>(M) + 1, 0);
    maxcard = 0;
    for (int i = 1; i <= M; ++i) {
        int n = 0;
        for (int j = 1; j <= M; ++j)
            if (j != i && carr[static_cast<size_t>(i)][static_cast<size_t>(j)] >= cutoff &&
                carr[static_cast<size_t>(i)][static_cast<size_t>(j)] != MISSING)
                ++n;
        card[static_cast<size_t>(i)] = n;
        maxcard = std::max(maxcard, n);
    }
    if (maxcard == 0)
        maxcard = 1;
}

double edgewidth(double s, double cutoff) {
    if (cutoff >= 100)
        return 0.25;
    return (s - cutoff) * 2.5 / (100 - cutoff) + 0.25;
}

void circularlayout(int M, TarrayD& x, TarrayD& y) {
    x.assign(static_cast<size_t>(M) + 1, 0.0);
    y.assign(static_cast<size_t>(M) + 1, 0.0);
    for (int i = 1; i <= M; ++i) {
        const double theta = 2 * M_PI * (i - 1) / M;
        x[static_cast<size_t>(i)] = std::cos(theta);
        y[static_cast<size_t>(i)] = std::sin(theta);
    }
}

double fa(double d, double k) { return d * d / (2 * k); }

double fr(double d, double k, int M) { return d <= 10 / std::sqrt(static_cast<double>(M)) ? k * k / (2 * d) : 0; }

namespace {
constexpr double FRWIDTH = 10, FRHEIGHT = 10, FRTINY = 1e-9;

// The comparisons below are selects, not branches: with trapping maths assumed away (nothing here
// reads the floating-point flags) the compiler turns the row into vector code.
#if defined(__GNUC__) && !defined(__clang__)
#define FRVECTORROW __attribute__((optimize("no-trapping-math")))
#else
#define FRVECTORROW
#endif

// Repulsion between node i and the later nodes j: their terms into fx[j], fy[j] (i's share) and
// subtracted from dx[j], dy[j]. Two nodes on one spot are pushed apart along x as if 1e-9 apart,
// node i (the lower number) towards +x.
FRVECTORROW void frrepulsionrow(int i, int M, const double* __restrict X, const double* __restrict Y,
                                double* __restrict FX, double* __restrict FY, double* __restrict DX,
                                double* __restrict DY, double half, double reach2) {
    const double xi = X[i], yi = Y[i], apart = half / FRTINY;
    for (int j = i + 1; j < M; ++j) {
        const double ex = xi - X[j], ey = yi - Y[j];
        const double d2 = ex * ex + ey * ey;
        const double q = half / (d2 > 0 ? d2 : 1.0);
        const double f = d2 <= reach2 && d2 > 0 ? q : 0.0;
        const double fx = ex * f + (d2 == 0 ? apart : 0.0), fy = ey * f;
        FX[j] = fx;
        FY[j] = fy;
        DX[j] -= fx;
        DY[j] -= fy;
    }
}
#undef FRVECTORROW
} // namespace

Tfrlayout::Tfrlayout(const TarrayDD& carr, int nodes, double cutoff)
    : M(nodes), k(std::sqrt(FRWIDTH * FRHEIGHT / nodes)), px(static_cast<size_t>(nodes), 0.0),
      py(static_cast<size_t>(nodes), 0.0), dx(static_cast<size_t>(nodes)), dy(static_cast<size_t>(nodes)),
      edgestart(static_cast<size_t>(nodes) + 1, 0) {
    // Node v (from 0) joins the earlier nodes edgeto[edgestart[v] .. edgestart[v + 1] - 1], ascending.
    for (int v = 1; v <= M; ++v) {
        for (int u = 1; u < v; ++u) {
            const double e = carr[static_cast<size_t>(v)][static_cast<size_t>(u)];
            if (e >= cutoff && e != MISSING)
                edgeto.push_back(u - 1);
        }
        edgestart[static_cast<size_t>(v)] = edgeto.size();
    }
}

void Tfrlayout::iterate(int iteration) {
    // fr(d) / d = k^2 / (2 d^2) within the reach 10 / sqrt(M), 0 beyond: no square root. Each pair
    // once, its two terms equal and opposite; the inner loop has no branch, so that it runs on
    // vector units, and node i's own terms are summed afterwards in four fixed partial sums.
    const double half = k * k / 2, reach = 10 / std::sqrt(static_cast<double>(M)), reach2 = reach * reach;
    std::fill(dx.begin(), dx.end(), 0.0);
    std::fill(dy.begin(), dy.end(), 0.0);
    fxs.resize(static_cast<size_t>(M));
    fys.resize(static_cast<size_t>(M));
    double* const X = px.data();
    double* const Y = py.data();
    double* const DX = dx.data();
    double* const DY = dy.data();
    double* const FX = fxs.data();
    double* const FY = fys.data();
    for (int i = 0; i < M; ++i) {
        frrepulsionrow(i, M, X, Y, FX, FY, DX, DY, half, reach2);
        double sx[4] = {0, 0, 0, 0}, sy[4] = {0, 0, 0, 0};
        int j = i + 1;
        for (; j + 3 < M; j += 4)
            for (int q = 0; q < 4; ++q) {
                sx[q] += FX[j + q];
                sy[q] += FY[j + q];
            }
        for (; j < M; ++j) {
            sx[0] += FX[j];
            sy[0] += FY[j];
        }
        DX[i] += (sx[0] + sx[1]) + (sx[2] + sx[3]);
        DY[i] += (sy[0] + sy[1]) + (sy[2] + sy[3]);
    }
    if (iteration % 5 != 0) {
        // Attraction along the edges (v, u), v > u, row by row: node v's own share is summed in
        // order in a register, as the stores into dx[v] would have been.
        const double inv2k = 1 / (2 * k);
        for (int v = 1; v < M; ++v) {
            const size_t a = static_cast<size_t>(v);
            double sx = DX[a], sy = DY[a];
            const double xv = X[a], yv = Y[a];
            for (size_t e = edgestart[a]; e < edgestart[a + 1]; ++e) {
                const int b = edgeto[e];
                const double ex = xv - X[b], ey = yv - Y[b];
                const double s = std::sqrt(ex * ex + ey * ey) * inv2k; // (delta / d) fa(d, k) = delta d / 2k
                sx -= ex * s;
                sy -= ey * s;
                DX[b] += ex * s;
                DY[b] += ey * s;
            }
            DX[a] = sx;
            DY[a] = sy;
        }
    }
    for (size_t v = 0; v < static_cast<size_t>(M); ++v) {
        const double len = std::sqrt(dx[v] * dx[v] + dy[v] * dy[v]);
        if (len > t) {
            px[v] += dx[v] * t / len;
            py[v] += dy[v] * t / len;
        } else {
            px[v] += dx[v];
            py[v] += dy[v];
        }
        px[v] = std::clamp(px[v], -FRWIDTH / 2, FRWIDTH / 2);
        py[v] = std::clamp(py[v], -FRHEIGHT / 2, FRHEIGHT / 2);
    }
    t *= 0.99;
}

void fruchtermanreingold(const TarrayDD& carr, int M, double cutoff, TarrayD& x, TarrayD& y) {
    Tfrlayout layout(carr, M, cutoff);
    for (size_t i = 0; i < static_cast<size_t>(M); ++i) {
        layout.px[i] = platformrandom() - 0.5;
        layout.py[i] = platformrandom() - 0.5;
    }
    for (int iteration = 1; iteration <= 200; ++iteration)
        layout.iterate(iteration);
    x.assign(static_cast<size_t>(M) + 1, 0.0);
    y.assign(static_cast<size_t>(M) + 1, 0.0);
    const auto normalise = [M](const std::vector<double>& p, TarrayD& out) {
        const auto [lo, hi] = std::minmax_element(p.begin(), p.end());
        const double a = *lo, b = *hi;
        for (int i = 1; i <= M; ++i)
            out[static_cast<size_t>(i)] = b > a ? 2 * (p[static_cast<size_t>(i - 1)] - a) / (b - a) - 1 : 0;
    };
    normalise(layout.px, x);
    normalise(layout.py, y);
}
