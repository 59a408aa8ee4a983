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
} // namespace

Tfrlayout::Tfrlayout(const TarrayDD& carr, int nodes, double cutoff)
    : M(nodes), k(std::sqrt(FRWIDTH * FRHEIGHT / nodes)), px(static_cast<size_t>(nodes), 0.0),
      py(static_cast<size_t>(nodes), 0.0), dx(static_cast<size_t>(nodes)), dy(static_cast<size_t>(nodes)) {
    for (int v = 1; v <= M; ++v)
        for (int u = 1; u < v; ++u) {
            const double e = carr[static_cast<size_t>(v)][static_cast<size_t>(u)];
            if (e >= cutoff && e != MISSING)
                edges.emplace_back(v, u);
        }
}

void Tfrlayout::iterate(int iteration) {
    // fr(d) / d = k^2 / (2 d^2) within the reach 10 / sqrt(M): no square root for the repulsion.
    const double half = k * k / 2, reach = 10 / std::sqrt(static_cast<double>(M)), reach2 = reach * reach;
    std::fill(dx.begin(), dx.end(), 0.0);
    std::fill(dy.begin(), dy.end(), 0.0);
    // Repulsion of each pair once: the pair's two terms are equal and opposite, and node v still
    // receives them in the order u = 1 .. M.
    for (int i = 0; i < M; ++i) {
        const double xi = px[static_cast<size_t>(i)], yi = py[static_cast<size_t>(i)];
        double sx = 0, sy = 0;
        for (int j = i + 1; j < M; ++j) {
            const double ex = xi - px[static_cast<size_t>(j)], ey = yi - py[static_cast<size_t>(j)];
            const double d2 = ex * ex + ey * ey;
            if (d2 > reach2)
                continue;
            double fx = half / FRTINY, fy = 0; // one spot: apart along x as if 1e-9 apart
            if (d2 != 0) {
                const double s = half / d2;
                fx = ex * s;
                fy = ey * s;
            }
            sx += fx;
            sy += fy;
            dx[static_cast<size_t>(j)] -= fx;
            dy[static_cast<size_t>(j)] -= fy;
        }
        dx[static_cast<size_t>(i)] += sx;
        dy[static_cast<size_t>(i)] += sy;
    }
    if (iteration % 5 != 0)
        for (const auto& [v, u] : edges) {
            const size_t a = static_cast<size_t>(v - 1), b = static_cast<size_t>(u - 1);
            const double ex = px[a] - px[b], ey = py[a] - py[b];
            const double s = std::sqrt(ex * ex + ey * ey) / (2 * k); // (delta / d) fa(d, k) = delta d / 2k
            dx[a] -= ex * s;
            dy[a] -= ey * s;
            dx[b] += ex * s;
            dy[b] += ey * s;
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
