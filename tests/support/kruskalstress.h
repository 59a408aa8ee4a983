// Kruskal's stress in percent, as MASS::isoMDS computes it, for comparing an ordination with the
// peer's in tests and benchmarks.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <vector>

// dis and dist hold the dissimilarities and the configuration's distances of the same pairs, in
// pair order (1,2), (1,3), ..., (2,3), ...: the distances in the order of their dissimilarities
// (equal ones in pair order), their monotone regression by pooling adjacent violators, and
// 100 sqrt(sum (d - fit)^2 / sum d^2).
inline double kruskalstress(const std::vector<double>& dis, const std::vector<double>& dist) {
    std::vector<size_t> order(dis.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return dis[a] < dis[b]; });
    std::vector<double> fit, weight;
    for (size_t k : order) {
        fit.push_back(dist[k]);
        weight.push_back(1);
        while (fit.size() > 1 && fit[fit.size() - 2] > fit.back()) {
            const double w = weight[weight.size() - 2] + weight.back();
            const double f = (fit[fit.size() - 2] * weight[weight.size() - 2] + fit.back() * weight.back()) / w;
            fit.pop_back();
            weight.pop_back();
            fit.back() = f;
            weight.back() = w;
        }
    }
    double num = 0, den = 0;
    size_t at = 0;
    for (size_t b = 0; b < fit.size(); ++b)
        for (int c = 0; c < static_cast<int>(weight[b]); ++c, ++at) {
            const double d = dist[order[at]];
            num += (d - fit[b]) * (d - fit[b]);
            den += d * d;
        }
    return 100 * std::sqrt(num / den);
}
