// The window "Non-metric Multidimensional Scaling" on data typed into the grid. There is no exact
// peer: the stress is recomputed by hand from the configuration, the axis shares and the vectors
// by Pearson correlations, and the configuration is compared with R 4.2 MASS::isoMDS on gradient
// data through the Procrustes correlation that vegan::protest reports.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <sstream>
#include <string>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "analyses/ordination/nmds.h"
#include "analyses/ordination/nmdsUnit.h"
#include "app/graphpane.h"
#include "numlib/distanceindex.h"
#include "numlib/distances.h"
#include "numlib/random.h"
#include "numlib/spsort.h"
#include "platform/numberformat.h"
#include "tests/analyses/ordination/ordinationwindowtest.h"
#include "tests/support/kruskalstress.h"
#include "tests/support/nmdscounts.h"

namespace {

// Twenty sites along a gradient, eight species with Gaussian responses:
// round(20 exp(-(x - o)^2 / 32)), x = 1..20, o = 2, 5, ..., 23.
const std::vector<std::vector<double>> gradient = {
    {19, 12, 4, 1, 0, 0, 0, 0},  {20, 15, 6, 2, 0, 0, 0, 0},  {19, 18, 9, 3, 0, 0, 0, 0},  {18, 19, 12, 4, 1, 0, 0, 0},
    {15, 20, 15, 6, 2, 0, 0, 0}, {12, 19, 18, 9, 3, 0, 0, 0}, {9, 18, 19, 12, 4, 1, 0, 0}, {6, 15, 20, 15, 6, 2, 0, 0},
    {4, 12, 19, 18, 9, 3, 0, 0}, {3, 9, 18, 19, 12, 4, 1, 0}, {2, 6, 15, 20, 15, 6, 2, 0}, {1, 4, 12, 19, 18, 9, 3, 0},
    {0, 3, 9, 18, 19, 12, 4, 1}, {0, 2, 6, 15, 20, 15, 6, 2}, {0, 1, 4, 12, 19, 18, 9, 3}, {0, 0, 3, 9, 18, 19, 12, 4},
    {0, 0, 2, 6, 15, 20, 15, 6}, {0, 0, 1, 4, 12, 19, 18, 9}, {0, 0, 0, 3, 9, 18, 19, 12}, {0, 0, 0, 2, 6, 15, 20, 15}};

// R: set.seed(1); isoMDS(vegdist(Y, "bray"), k = 2)$points.
const double isox[] = {-0.511933, -0.509743, -0.503856, -0.489348, -0.454230, -0.402389, -0.336620,
                       -0.249803, -0.157343, -0.065890, 0.042307,  0.145353,  0.239296,  0.328178,
                       0.402665,  0.463387,  0.497310,  0.520863,  0.529404,  0.512393};
const double isoy[] = {-0.329660, -0.246319, -0.164718, -0.096985, -0.009985, 0.071100, 0.133141,
                       0.186403,  0.238437,  0.251632,  0.266393,  0.244441,  0.211574, 0.147787,
                       0.068413,  0.000627,  -0.098763, -0.199209, -0.288599, -0.385709};

double pearson(const std::vector<double>& a, const std::vector<double>& b) {
    const double n = static_cast<double>(a.size());
    const double ma = std::accumulate(a.begin(), a.end(), 0.0) / n, mb = std::accumulate(b.begin(), b.end(), 0.0) / n;
    double sab = 0, saa = 0, sbb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        sab += (a[i] - ma) * (b[i] - mb);
        saa += (a[i] - ma) * (a[i] - ma);
        sbb += (b[i] - mb) * (b[i] - mb);
    }
    return sab / std::sqrt(saa * sbb);
}

// The symmetric Procrustes correlation of two centred, unit-scaled 2D configurations:
// the sum of the singular values of X'Y, sqrt(|X'Y|F² + 2 |det X'Y|).
double procrustes(std::vector<double> x1, std::vector<double> y1, std::vector<double> x2, std::vector<double> y2) {
    const auto centre = [](std::vector<double>& a, std::vector<double>& b) {
        const double n = static_cast<double>(a.size());
        const double ma = std::accumulate(a.begin(), a.end(), 0.0) / n,
                     mb = std::accumulate(b.begin(), b.end(), 0.0) / n;
        double ss = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            a[i] -= ma;
            b[i] -= mb;
            ss += a[i] * a[i] + b[i] * b[i];
        }
        for (size_t i = 0; i < a.size(); ++i) {
            a[i] /= std::sqrt(ss);
            b[i] /= std::sqrt(ss);
        }
    };
    centre(x1, y1);
    centre(x2, y2);
    double m11 = 0, m12 = 0, m21 = 0, m22 = 0;
    for (size_t i = 0; i < x1.size(); ++i) {
        m11 += x1[i] * x2[i];
        m12 += x1[i] * y2[i];
        m21 += y1[i] * x2[i];
        m22 += y1[i] * y2[i];
    }
    return std::sqrt(m11 * m11 + m12 * m12 + m21 * m21 + m22 * m22 + 2 * std::abs(m11 * m22 - m12 * m21));
}

// The Shepard plot of a configuration (x, y)[0..M-1] against the dissimilarities of the pairs
// listed row by row over the upper triangle: the target rank of each pair (the first position of
// its tie group among the dissimilarities), the pairs taken by ascending distance.
std::vector<double> shepardtargets(const std::vector<double>& dis, const double* x, const double* y, int M) {
    std::vector<double> dist;
    for (int i = 0; i < M; ++i)
        for (int j = i + 1; j < M; ++j)
            dist.push_back(std::hypot(x[i] - x[j], y[i] - y[j]));
    const size_t n = dis.size();
    std::vector<size_t> bydis(n), bydist(n);
    std::iota(bydis.begin(), bydis.end(), 0);
    std::iota(bydist.begin(), bydist.end(), 0);
    std::stable_sort(bydis.begin(), bydis.end(), [&](size_t a, size_t b) { return dis[a] < dis[b]; });
    std::stable_sort(bydist.begin(), bydist.end(), [&](size_t a, size_t b) { return dist[a] < dist[b]; });
    std::vector<double> target(n);
    for (size_t p = 0; p < n; ++p) {
        size_t lo = p;
        while (lo > 0 && dis[bydis[lo - 1]] == dis[bydis[p]])
            --lo;
        target[bydis[p]] = static_cast<double>(lo + 1);
    }
    std::vector<double> shepard(n);
    for (size_t p = 0; p < n; ++p)
        shepard[p] = target[bydist[p]];
    return shepard;
}

// The rank stress of that configuration: the Shepard plot's targets against the ranks 1..n.
double rankstress(const std::vector<double>& dis, const double* x, const double* y, int M) {
    const std::vector<double> shepard = shepardtargets(dis, x, y, M);
    double num = 0, den = 0;
    for (size_t p = 0; p < shepard.size(); ++p) {
        num += (shepard[p] - (p + 1)) * (shepard[p] - (p + 1));
        den += static_cast<double>(p + 1) * (p + 1);
    }
    return std::sqrt(num / den);
}

// Counts made by the generator of bench/nmds_peer.R (a linear congruential sequence, Poisson
// deviates by multiplying uniforms): 50 sites along one gradient, 30 species with Gaussian
// responses (nmdscounts(0, 50, 30, 21)), and 60 sites of plain random Poisson counts of 30 species
// (nmdscounts(1, 60, 30, 11)).
const char* const gradient5030 = R"(
0 0 1 0 12 5 0 0 0 0 0 0 0 0 0 0 0 9 0 0 0 0 0 10 0 0 7 0 1 17
0 0 0 0 11 1 0 0 0 0 0 2 0 0 0 0 0 11 0 0 0 0 0 5 0 0 20 0 1 20
0 0 1 0 12 4 0 0 0 0 0 0 0 0 0 1 0 14 0 0 0 0 0 10 0 0 21 2 3 18
0 0 1 0 13 6 0 1 0 0 0 0 0 0 1 2 0 14 0 1 0 0 0 10 0 0 17 4 1 18
0 0 1 0 17 8 0 1 0 0 0 0 0 0 1 0 0 13 0 0 0 0 0 17 0 0 16 9 1 14
2 0 0 0 21 12 0 3 0 0 0 2 0 0 1 0 0 16 0 1 0 0 0 19 0 0 15 5 3 11
1 0 0 0 16 7 0 3 0 0 0 1 0 0 2 4 0 21 0 1 0 0 0 12 0 0 14 13 0 17
5 0 2 0 20 7 0 2 1 0 0 2 0 0 8 2 0 12 0 0 0 0 0 12 0 0 15 16 4 25
5 0 2 0 21 8 0 5 0 0 0 3 0 0 6 2 1 18 0 1 0 0 0 13 0 0 4 17 4 11
6 1 1 0 16 14 0 2 0 0 0 3 0 0 7 1 0 16 0 2 0 0 2 16 0 0 10 18 1 17
8 2 1 0 15 17 0 5 2 0 0 0 0 0 11 2 0 24 0 1 0 0 1 13 0 0 11 11 3 15
5 1 4 0 21 16 0 8 0 0 0 2 0 0 16 2 0 16 0 3 0 0 0 12 0 0 2 7 5 10
6 2 4 0 13 3 0 13 2 0 0 1 0 0 10 1 0 20 0 1 0 0 1 14 0 0 1 4 8 6
5 4 2 0 11 11 0 9 4 0 0 0 0 0 12 1 4 16 0 0 0 0 0 6 0 0 1 2 2 16
3 4 11 0 15 12 0 15 2 0 0 0 0 1 14 0 2 18 0 2 0 0 3 8 0 0 4 1 3 10
3 2 3 0 10 7 0 13 5 0 0 2 1 0 12 0 4 15 0 3 0 0 4 12 0 0 0 0 2 9
4 5 3 0 11 15 0 18 6 0 0 0 1 1 18 0 2 21 0 7 0 0 4 9 0 0 1 0 1 10
3 7 5 0 14 16 0 15 3 0 0 0 5 2 11 1 5 14 0 2 0 0 6 16 0 0 0 0 4 2
1 7 4 0 5 6 0 24 8 0 0 0 7 3 17 1 2 16 0 4 0 0 6 13 0 0 0 0 3 8
1 2 8 0 6 12 0 16 11 0 0 0 4 4 14 0 4 10 0 2 0 0 6 5 0 0 0 0 2 3
1 11 7 0 8 14 0 14 7 0 0 0 7 0 14 0 1 8 0 3 0 0 9 17 0 0 0 0 0 4
2 9 3 0 3 8 0 12 15 1 0 0 4 4 9 1 3 8 0 0 0 0 5 7 0 0 0 0 1 2
0 13 7 0 5 13 0 20 7 0 0 0 8 6 16 0 9 11 0 2 0 0 12 10 0 0 0 0 0 6
0 6 6 0 8 11 0 12 14 1 0 0 8 6 12 0 7 11 1 2 0 0 9 6 0 1 0 0 0 1
0 8 5 0 1 7 0 7 14 0 2 0 10 6 8 0 8 8 2 1 0 0 7 2 1 0 0 0 0 3
0 3 6 0 0 10 0 8 9 1 2 0 7 4 14 0 5 5 1 1 2 0 12 5 0 2 0 0 0 2
0 6 1 2 0 7 1 4 13 0 3 0 17 9 8 0 8 11 0 0 0 0 10 4 0 2 0 0 0 1
0 5 3 0 0 6 2 3 15 1 3 0 15 14 4 0 9 7 3 0 2 1 13 5 0 1 0 0 0 2
0 1 4 1 1 5 3 5 10 3 3 0 18 10 4 0 8 1 7 0 1 2 7 6 2 3 0 0 0 0
0 3 0 0 0 4 2 3 9 1 11 0 7 20 3 0 2 2 7 1 2 3 10 0 1 3 0 0 0 0
0 3 3 0 0 3 2 4 7 3 10 0 11 15 0 0 6 3 9 0 0 0 11 2 2 5 0 0 0 0
0 3 5 1 0 5 2 1 3 2 7 0 12 15 1 0 4 3 12 0 0 4 5 2 0 2 0 0 0 0
0 0 2 2 0 3 1 0 8 8 17 0 17 20 1 0 5 3 11 0 3 3 9 2 3 2 0 0 0 0
0 1 0 0 0 4 3 0 5 3 15 0 16 20 1 0 3 1 14 0 4 4 10 1 5 6 0 0 0 0
0 1 5 4 0 2 2 1 1 4 12 0 8 11 1 0 3 1 11 0 6 3 9 1 1 10 0 0 0 1
0 0 0 3 0 1 1 0 1 2 13 0 11 11 0 0 1 1 10 0 4 4 3 1 2 7 0 0 0 0
0 0 1 3 0 2 5 0 1 2 10 0 11 11 2 0 5 1 9 0 12 6 3 0 1 7 0 0 0 0
0 0 1 1 0 0 2 0 2 2 9 0 9 13 0 0 5 0 11 0 4 3 5 0 2 4 0 0 0 0
0 0 0 7 0 1 2 0 0 3 6 0 6 11 0 0 4 0 6 1 4 8 3 1 2 2 0 0 0 0
0 0 1 6 0 0 1 0 0 2 9 0 2 8 0 0 1 0 10 0 8 1 1 0 1 4 0 0 0 0
0 0 0 5 0 0 0 0 1 6 2 0 4 6 0 0 3 0 1 0 5 2 4 1 0 7 0 0 0 0
0 0 0 2 0 0 0 0 0 1 3 0 2 9 0 0 4 1 2 0 4 2 1 0 4 7 0 0 0 0
0 0 0 2 0 0 0 0 0 2 3 0 0 7 0 0 0 0 1 0 3 1 0 0 1 5 0 0 0 0
0 0 0 1 0 0 0 0 0 1 0 0 1 3 0 0 1 0 2 0 3 1 1 0 1 7 0 0 0 0
0 0 0 2 0 0 0 0 0 1 1 0 1 2 0 0 3 0 1 0 5 0 1 0 0 7 0 0 0 0
0 0 0 3 0 0 0 0 0 1 0 0 1 6 0 0 0 0 0 0 0 0 0 0 0 4 0 0 0 0
0 0 0 0 0 0 0 0 0 2 1 0 0 2 0 0 2 0 0 0 1 1 0 0 0 3 0 0 0 0
0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 0 0 0 0 0 3 0 1 0 0 9 0 0 0 0
0 0 0 1 0 0 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 7 0 0 0 0
0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 8 0 0 0 0)";
const char* const random6030 = R"(
3 2 2 0 6 5 1 2 1 1 1 1 3 1 2 3 1 4 2 2 2 6 4 0 4 3 2 0 0 4
4 0 2 0 4 6 2 3 0 1 5 3 2 1 3 2 2 1 2 1 0 4 6 0 0 0 7 2 1 3
3 5 2 0 5 3 2 5 0 2 5 3 6 0 4 4 1 7 2 1 4 4 1 0 4 1 2 0 0 5
3 3 2 1 4 3 1 8 2 3 9 0 1 2 3 7 5 3 0 1 0 1 3 0 2 1 2 0 3 2
1 0 0 1 6 6 2 4 1 2 4 4 4 0 3 2 3 3 4 3 2 2 4 2 2 3 1 1 3 6
1 0 8 0 5 8 1 6 3 2 3 2 1 3 4 6 2 2 2 2 1 7 5 1 3 1 2 2 0 5
0 4 4 0 5 7 1 5 0 0 4 2 3 3 3 2 3 2 6 2 3 2 4 0 3 1 2 0 5 2
2 4 0 0 8 4 1 0 0 1 2 1 5 3 0 5 4 3 5 1 2 2 5 2 0 1 3 0 3 2
1 2 2 0 3 6 2 2 0 0 8 1 1 2 4 5 6 2 9 3 0 4 3 1 1 2 2 0 2 7
3 1 1 0 1 3 1 4 1 0 3 2 1 1 1 4 2 4 4 4 5 2 6 1 2 2 3 0 1 2
1 2 2 0 2 3 0 4 1 0 4 0 2 2 3 7 0 4 5 1 0 5 4 1 2 1 0 1 1 1
1 6 3 1 2 5 2 4 1 2 4 2 1 2 1 3 3 0 2 4 2 1 2 2 1 1 6 1 3 3
0 1 4 0 3 5 1 4 1 5 1 1 2 1 6 4 2 2 5 3 1 3 5 2 6 1 0 1 1 3
1 2 3 3 4 4 0 3 0 3 5 0 2 3 4 3 3 3 3 1 0 4 6 2 0 2 2 1 6 4
1 6 4 1 3 4 2 2 0 2 4 2 1 4 4 8 6 3 5 2 0 6 5 0 1 0 2 0 1 7
1 0 1 1 3 5 0 2 3 0 7 3 3 1 5 2 2 2 1 3 0 3 1 1 1 2 6 2 4 7
3 1 1 1 2 6 1 5 2 4 6 1 1 1 3 3 0 1 3 1 0 4 5 0 1 0 4 0 3 6
1 1 4 2 2 4 1 4 0 3 4 5 2 1 1 3 0 2 0 2 2 4 6 2 2 3 3 1 1 4
4 2 3 0 2 5 3 8 0 0 10 3 1 2 2 3 2 2 4 2 4 1 3 0 4 1 4 1 1 7
1 0 1 2 3 6 0 3 0 0 4 0 5 6 2 2 6 2 3 2 1 9 4 1 2 2 3 0 1 2
0 1 2 2 4 4 1 2 1 0 8 0 3 2 10 5 2 1 9 2 1 3 6 0 4 1 3 3 2 2
1 2 2 0 5 3 1 2 1 3 3 1 2 0 4 1 5 2 0 1 0 2 4 2 0 2 3 1 2 6
1 1 3 0 4 4 1 8 0 4 5 1 1 3 2 2 3 5 7 1 1 6 6 0 2 1 2 0 3 2
0 3 2 1 1 6 3 6 1 2 5 1 5 4 1 2 5 1 5 0 0 6 6 1 0 0 6 1 0 4
0 5 1 1 6 6 3 3 2 0 5 0 1 2 3 3 2 5 4 5 2 2 3 1 2 0 2 0 1 10
0 3 2 1 1 1 0 7 0 6 6 1 6 0 4 1 1 0 4 1 0 2 0 2 3 1 6 1 1 2
2 1 4 0 2 7 0 3 3 1 2 4 2 1 3 1 3 1 3 2 1 5 1 1 4 3 1 1 2 4
2 2 5 3 2 3 0 1 0 4 4 2 0 1 0 3 6 2 2 4 2 2 4 1 1 0 4 0 3 4
3 4 4 2 8 1 0 7 0 1 8 0 1 1 4 2 5 3 8 4 1 4 1 0 3 0 3 0 2 3
0 2 1 2 3 4 0 6 0 0 3 2 2 1 1 2 0 1 5 2 2 1 2 0 3 3 1 0 0 3
0 2 1 0 5 9 0 3 1 1 3 2 0 0 2 7 2 2 2 3 3 3 4 2 1 1 5 0 4 2
4 1 2 0 5 2 1 7 1 0 2 1 3 0 1 1 2 1 4 2 0 3 4 0 4 1 1 0 6 4
0 3 3 2 5 5 1 2 1 2 6 2 5 1 3 5 2 2 4 2 1 4 4 1 2 1 6 0 3 7
1 0 0 1 3 2 1 3 2 0 5 1 2 2 5 6 2 4 3 2 1 3 3 2 4 0 1 0 1 7
1 4 1 1 3 3 4 3 2 3 5 1 1 3 3 1 1 1 4 3 2 7 6 0 3 0 8 0 3 3
1 0 0 1 8 5 3 0 0 4 5 0 5 3 2 4 2 1 3 3 1 1 0 1 4 3 3 1 1 3
2 1 2 2 4 4 0 1 2 2 1 1 2 2 3 4 3 3 1 0 1 3 4 1 4 0 0 0 1 3
4 2 0 0 7 4 0 5 3 2 11 1 7 0 3 1 4 5 6 3 1 8 2 3 1 1 4 1 2 5
2 0 2 0 3 4 2 7 1 1 5 2 1 1 2 2 1 1 8 2 0 7 3 1 4 1 0 2 6 2
0 2 2 0 3 3 2 2 2 0 3 0 2 0 7 2 4 6 6 2 1 4 3 0 2 0 3 0 1 4
2 1 2 3 2 1 0 3 0 1 3 1 1 3 2 6 1 3 3 1 1 3 2 0 1 2 4 1 3 5
2 3 4 1 5 3 0 3 0 4 3 0 1 1 3 2 1 1 1 1 0 2 2 0 0 1 1 1 0 6
3 1 0 1 7 8 3 3 1 0 6 4 5 5 4 1 3 1 7 4 0 4 2 0 2 2 2 2 3 3
2 1 1 0 2 4 3 3 1 0 3 0 2 2 1 5 5 2 3 3 2 3 3 0 1 0 2 0 3 5
0 2 2 1 5 3 2 6 2 0 6 1 1 3 1 3 3 1 5 2 2 4 6 0 1 3 5 0 2 3
0 3 5 1 1 6 1 3 4 0 3 3 1 1 3 5 1 2 4 2 1 2 4 1 4 1 4 1 2 4
2 2 4 1 5 2 0 4 2 2 3 1 0 4 3 3 1 2 5 3 2 0 5 0 4 1 2 1 0 3
0 1 3 0 3 5 2 3 2 1 4 3 2 2 3 0 0 2 3 3 3 1 3 0 7 0 0 0 1 2
0 1 0 0 2 5 1 3 0 0 1 2 3 3 5 3 2 0 1 1 1 4 2 1 3 0 1 1 4 5
4 2 4 0 4 2 2 6 1 2 5 2 1 2 1 2 1 2 4 1 3 4 7 0 0 1 3 0 1 7
3 5 1 0 1 2 1 3 1 0 4 1 3 2 1 4 4 0 3 3 0 1 1 1 1 0 3 0 5 6
3 1 1 1 2 5 0 6 3 3 3 4 3 7 4 9 0 3 4 1 1 6 3 1 2 0 6 1 1 4
1 3 2 1 2 3 0 4 2 0 4 1 1 3 3 2 3 2 1 1 2 6 3 1 3 2 1 2 6 10
5 3 5 0 7 3 0 0 2 1 3 2 3 1 1 1 5 2 5 1 1 4 5 1 1 0 2 1 1 3
1 1 0 1 4 6 0 7 1 1 3 1 3 2 6 1 3 5 5 2 1 5 4 1 5 2 1 0 3 2
0 1 3 0 3 4 0 1 4 3 2 1 4 2 1 1 4 2 4 4 1 6 2 1 2 2 3 1 3 6
2 0 3 0 3 7 0 5 1 0 3 0 1 0 4 1 4 3 4 2 1 8 7 1 0 1 3 0 1 6
1 0 0 0 5 4 5 4 2 3 6 1 5 5 0 5 3 3 6 4 0 2 1 2 3 1 4 1 2 1
1 1 3 0 4 5 2 4 3 4 6 0 6 0 0 1 1 3 3 5 2 8 2 0 3 0 3 0 2 3
0 1 0 1 6 6 3 6 2 1 6 2 6 1 1 4 4 4 2 1 1 5 1 0 2 1 0 2 3 10)";

// Whitespace-separated counts, one row a line, into data[1..M][1..N].
TarrayDD readcounts(const char* text, int& M, int& N) {
    std::vector<std::vector<double>> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream values(line);
        std::vector<double> row;
        double v;
        while (values >> v)
            row.push_back(v);
        if (!row.empty())
            rows.push_back(row);
    }
    M = static_cast<int>(rows.size());
    N = static_cast<int>(rows[0].size());
    TarrayDD data = makematrix(M, N);
    for (int i = 1; i <= M; ++i)
        std::copy(rows[static_cast<size_t>(i - 1)].begin(), rows[static_cast<size_t>(i - 1)].end(),
                  data[i].begin() + 1);
    return data;
}

// Kruskal's stress in percent of the configuration (x, y)[0..M-1] (the pairs as in dis).
double kruskalstress(const std::vector<double>& dis, const double* x, const double* y, int M) {
    std::vector<double> dist;
    for (int i = 0; i < M; ++i)
        for (int j = i + 1; j < M; ++j)
            dist.push_back(std::hypot(x[i] - x[j], y[i] - y[j]));
    return ::kruskalstress(dis, dist);
}

// Bray-Curtis dissimilarities of counts, and their pairs listed row by row over the upper triangle.
TarrayDD braycurtis(const TarrayDD& data, int M, int N, std::vector<double>& dis) {
    TarrayDD carr;
    int err = 0;
    braydist(data, carr, M, N, err, true);
    dis.clear();
    for (int i = 1; i <= M; ++i)
        for (int j = i + 1; j <= M; ++j)
            dis.push_back(carr[i][j]);
    return carr;
}

class NmdsFormTest : public OrdinationWindowTest {
protected:
    TnmdsForm* opennmds() { return open<TnmdsForm>(QStringLiteral("Non-metric MDS")); }
    static void expectidle(TnmdsForm* w) {
        EXPECT_FALSE(w->processing);
        EXPECT_TRUE(w->closeButton->isEnabled());
        EXPECT_TRUE(w->recomputeButton->isEnabled());
        EXPECT_FALSE(w->TMSFMXProgressBar1->isVisible());
    }
};

TEST_F(NmdsFormTest, GradientMatchesIsoMdsWithStressAndSharesByHand) {
    typerows(gradient);
    TnmdsForm* w = opennmds();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_FALSE(w->computed);
    EXPECT_EQ(w->recomputeButton->text(), "Compute");
    EXPECT_EQ(w->PaintBox1->grc->grobjects.size(), 0u);
    w->corrCombo->setCurrentIndex(BRAYCURTISINDEX);
    std::vector<int> progress;
    QObject::connect(w->TMSFMXProgressBar1, &QProgressBar::valueChanged, w, [&](int v) {
        if (w->processing)
            progress.push_back(v);
    });
    setplatformseed(5);
    w->recomputeButton->click();
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
    expectidle(w);
    ASSERT_TRUE(w->computed);
    EXPECT_EQ(progress, (std::vector<int>{9, 18, 27, 36, 45, 54, 63, 72, 81, 90}));
    const nmds::Tnmdsresult& r = w->res;
    const int M = 20;

    // The stress from the configuration: its distances ranked against the target ranks.
    std::vector<double> dis;
    for (int i = 1; i <= M; ++i)
        for (int j = i + 1; j <= M; ++j)
            dis.push_back(w->carr[i][j]);
    EXPECT_NEAR(r.beststress, rankstress(dis, r.vec1.data() + 1, r.vec2.data() + 1, M), 0.002);
    EXPECT_LT(r.beststress, 0.1);
    EXPECT_EQ(w->stressLabel->text(), formatg(r.beststress, 4, 2));

    // Axis shares: r² of the dissimilarities with the coordinate differences.
    std::vector<double> d1, d2;
    for (int i = 1; i <= M; ++i)
        for (int j = i + 1; j <= M; ++j) {
            d1.push_back(std::abs(r.vec1[i] - r.vec1[j]));
            d2.push_back(std::abs(r.vec2[i] - r.vec2[j]));
        }
    EXPECT_NEAR(r.ax1r2, std::pow(pearson(dis, d1), 2), 1e-12);
    EXPECT_NEAR(r.ax2r2, std::pow(std::max(0.0, pearson(dis, d2)), 2), 1e-12);
    EXPECT_EQ(w->R2Label1->text(), formatg(r.ax1r2, 4, 2));

    // The configuration against isoMDS: a rank stress no higher than that of isoMDS's configuration
    // (0.0238 against 0.0265), and the same arch: vegan::protest's correlation of the two is 0.99986
    // (R: protest of isoMDS's points and this configuration).
    EXPECT_LE(r.beststress, rankstress(dis, isox, isoy, M) * 1.01);
    std::vector<double> x(r.vec1.begin() + 1, r.vec1.end()), y(r.vec2.begin() + 1, r.vec2.end());
    EXPECT_GT(procrustes(x, y, std::vector<double>(isox, isox + M), std::vector<double>(isoy, isoy + M)), 0.999);
    // Oriented by rows 1 and M.
    EXPECT_LE(r.vec1[1], r.vec1[M]);
    EXPECT_LE(r.vec2[1], r.vec2[M]);

    // 2D: the plot axes fixed to 1+2, no third axis anywhere.
    EXPECT_FALSE(w->GroupBox2->isEnabled());
    EXPECT_TRUE(w->ax12Radio->isChecked());
    EXPECT_TRUE(w->Label6->isHidden());
    EXPECT_EQ(gridrow(w->TMSFMXGrid1, 0), QStringList({"Name", "Axis 1", "Axis 2"}));
    EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 21);
    EXPECT_FALSE(w->dataCombo->isEnabled());
    EXPECT_EQ(countobjects(w->PaintBox2->grc, otype::Dot) + static_cast<int>(w->PaintBox2->grc->grobjects.size()) > 0,
              true);
    EXPECT_EQ(w->PaintBox2->grc->xlabeltext, "Target rank");
}

TEST_F(NmdsFormTest, EnvironmentalVariablesThreeDimensionsAndGroups) {
    // Column 4: the position on the gradient, an environmental variable; a group column after it.
    std::vector<std::vector<double>> rows;
    for (size_t i = 0; i < gradient.size(); ++i) {
        std::vector<double> r = {static_cast<double>(i + 1)};
        r.insert(r.end(), gradient[i].begin(), gradient[i].end());
        rows.push_back(r);
    }
    typerows(rows);
    QStringList groups;
    for (int i = 0; i < 20; ++i)
        groups << (i == 3 ? "?" : i < 10 ? "low" : "high");
    typecolumn(13, "zone", groups, "Group");
    select(4, 3, 13, 22);
    TnmdsForm* w = opennmds();
    ASSERT_NE(w, nullptr);
    w->corrCombo->setCurrentIndex(BRAYCURTISINDEX);
    w->envirEdit->setText("1");
    w->dim3DRadio->setChecked(true);
    setplatformseed(9);
    w->recomputeButton->click();
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
    const nmds::Tnmdsresult& r = w->res;
    ASSERT_EQ(r.nd, 3);
    ASSERT_EQ(r.envN, 1);
    std::vector<double> pos(20), a1(r.vec1.begin() + 1, r.vec1.end());
    std::iota(pos.begin(), pos.end(), 1.0);
    EXPECT_NEAR(r.envcorr1[1], pearson(a1, pos), 1e-12);
    EXPECT_GT(std::abs(r.envcorr1[1]), 0.9);
    EXPECT_TRUE(w->GroupBox2->isEnabled());
    EXPECT_FALSE(w->Label6->isHidden());
    EXPECT_EQ(gridrow(w->TMSFMXGrid1, 0), QStringList({"Name", "Axis 1", "Axis 2", "Axis 3"}));
    EXPECT_TRUE(w->dataCombo->isEnabled());
    w->dataCombo->setCurrentIndex(1);
    EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 2);
    EXPECT_EQ(w->TMSFMXGrid1->cells(0, 1), "c1");
    EXPECT_EQ(w->TMSFMXGrid1->cells(1, 1), formatg(r.envcorr1[1], 5, 2));
    // The vector of the variable: a green line and its name.
    EXPECT_EQ(countobjects(w->PaintBox1->grc, otype::Line), 1);
    w->ax23Radio->setChecked(true);
    EXPECT_EQ(w->PaintBox1->grc->xlabeltext, "Coordinate 2");
    EXPECT_EQ(w->PaintBox1->grc->ylabeltext, "Coordinate 3");
    // The Variance table: the row without a group is in no column.
    EXPECT_EQ(gridrow(w->TMSFMXGrid2, 0), QStringList({"low", "high"}));
    EXPECT_EQ(w->TMSFMXGrid2->rowcount(), 11);
    EXPECT_EQ(w->TMSFMXGrid2->cells(0, 10), "");
    EXPECT_NE(w->TMSFMXGrid2->cells(1, 10), "");
}

TEST_F(NmdsFormTest, RefusedCountsAndSelections) {
    typerows({{1, 2, 3, 4}, {2, 1, 4, 3}, {5, 5, 1, 0}});
    TnmdsForm* w = opennmds();
    ASSERT_NE(w, nullptr);
    struct Case {
        QString text, message;
    } cases[] = {{"3", "At least 2 rows and 5 columns required"},
                 {"x", "'x' is not a valid integer value"},
                 {"-1", "'-1' is not a valid integer value"},
                 {"1.5", "'1.5' is not a valid integer value"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        dialogs.clear();
        w->envirEdit->setText(c.text);
        w->recomputeButton->click();
        EXPECT_EQ(dialogs.texts, std::vector<QString>{c.message});
        EXPECT_FALSE(w->computed);
        expectidle(w);
    }
    // A failed execute leaves nothing to compute.
    typerows({{1, 2}});
    dialogs.clear();
    w->execute();
    EXPECT_EQ(dialogs.texts, std::vector<QString>{"At least 2 rows and 2 columns required"});
    w->envirEdit->setText("0");
    dialogs.clear();
    w->recompute();
    EXPECT_TRUE(dialogs.texts.empty());
    EXPECT_FALSE(w->computed);
}

TEST_F(NmdsFormTest, OptionsDuringTheRunDrawThePreviousSolution) {
    installnumlibkeepalive();
    typerows({{1, 2, 3}, {2, 1, 4}, {5, 5, 1}, {0, 3, 2}, {4, 4, 4}});
    TnmdsForm* w = opennmds();
    ASSERT_NE(w, nullptr);
    w->recomputeButton->click();
    ASSERT_TRUE(w->computed);
    const TarrayD previous = w->res.vec1;
    bool checked = false;
    QObject::connect(w->TMSFMXProgressBar1, &QProgressBar::valueChanged, w, [&](int v) {
        if (!w->processing || v != 45 || checked)
            return;
        checked = true;
        EXPECT_FALSE(w->closeButton->isEnabled());
        EXPECT_FALSE(w->recomputeButton->isEnabled());
        w->close();
        EXPECT_TRUE(w->isVisible());
        typerows({{1, 1}, {2, 2}});
        w->execute(); // ignored
        w->labelsCheck->setChecked(true);
        EXPECT_EQ(w->res.vec1, previous);
        EXPECT_EQ(countobjects(w->PaintBox1->grc, otype::Txt), 5);
    });
    w->dim3DRadio->setChecked(true);
    w->recomputeButton->click();
    EXPECT_TRUE(checked);
    expectidle(w);
    EXPECT_EQ(w->res.nd, 3);
    EXPECT_EQ(w->res.M, 5);
}

TEST(NmdsCompute, TiesTwoRowsAndEqualStresses) {
    // Target ranks: a run of equal dissimilarities shares its interval of positions.
    const TarrayDD carr = {{0, 0, 0, 0}, {0, 0, 1, 1}, {0, 1, 0, 2}, {0, 1, 2, 0}};
    const nmds::Tpairranks t = nmds::prep(carr, 3);
    ASSERT_EQ(t.ntbnd, 3);
    EXPECT_EQ(t.pi, (std::vector<int32_t>{0, 0, 0, 1}));
    EXPECT_EQ(t.pj, (std::vector<int32_t>{0, 1, 2, 2}));
    EXPECT_EQ(t.lo, (std::vector<int32_t>{0, 1, 1, 3}));
    EXPECT_EQ(t.hi, (std::vector<int32_t>{0, 2, 2, 3}));

    // Two rows: one pair, stress 0 in every run, so the principal-coordinates start is kept.
    const TarrayDD two = {{0, 0, 0}, {0, 0, 3}, {0, 3, 0}};
    setplatformseed(3);
    nmds::Tnmdsresult r;
    int runs = 0;
    ASSERT_TRUE(nmds::ordinate(
        two, 2, 2, [&](int run) { return ++runs == run; }, r));
    EXPECT_EQ(runs, 11);
    EXPECT_EQ(r.beststress, 0.0);
    nmds::Tmdsrun first;
    nmds::mds(nmds::prep(two, 2), 2, nmds::pcostart(two, 2, 2), first);
    EXPECT_NEAR(std::abs(r.vec1[2] - r.vec1[1]), std::hypot(first.x[2] - first.x[1], first.y[2] - first.y[1]), 1e-12);
    EXPECT_LE(r.vec1[1], r.vec1[2]);
    EXPECT_EQ(r.ax2r2, 0.0);

    // Stopping from beforerun gives false and leaves the result alone.
    nmds::Tnmdsresult untouched;
    EXPECT_FALSE(nmds::ordinate(
        two, 2, 2, [](int run) { return run < 4; }, untouched));
    EXPECT_EQ(untouched.M, 0);
}

// A run's ranking of its distances is SPSORT's ascending permutation: for few pairs and for more
// pairs than the words that stay in the caches (2^20, sorted in buckets by a finer key), with
// distances that share their high halves, zeros, and ties (whose order SPSORT decides).
TEST(NmdsCompute, RankingIsSpsortsAtEverySize) {
    struct Tcase {
        const char* name;
        int pairs;
        double (*value)(std::mt19937_64& gen, int k);
    };
    const auto uniform = [](std::mt19937_64& gen, int) { return std::uniform_real_distribution<double>(0, 0.3)(gen); };
    const auto close = [](std::mt19937_64& gen, int k) {
        // Distances 1e-13 apart near 0.05 share their high halves; one in 50000 is 0.
        return k % 50000 == 7 ? 0.0 : 0.05 + 1e-13 * static_cast<double>(gen() % 4000000);
    };
    const auto spread = [](std::mt19937_64& gen, int) {
        // Over fifteen binades, from 3e-6 to 0.1.
        return 0.1 * std::pow(2.0, -15 * std::uniform_real_distribution<double>(0, 1)(gen));
    };
    const auto tied = [](std::mt19937_64& gen, int) { return 0.01 * static_cast<double>(gen() % 700000); };
    const std::vector<Tcase> cases = {
        {"few, uniform", 4950, uniform},
        {"few, close", 79800, close},
        {"many, uniform", (1 << 20) + 3001, uniform},
        {"many, close", (1 << 20) + 17, close},
        {"many, spread", 1200000, spread},
        {"many, tied", (1 << 20) + 5, tied},
    };
    std::mt19937_64 gen(11);
    for (const Tcase& c : cases) {
        TarrayD dist(static_cast<size_t>(c.pairs) + 1, 0.0);
        for (int k = 1; k <= c.pairs; ++k)
            dist[static_cast<size_t>(k)] = c.value(gen, k);
        TarrayI got, want(static_cast<size_t>(c.pairs) + 1, 0);
        nmds::rankpairs(dist, c.pairs, got);
        TarrayD copy = dist;
        int ier = 0;
        SPSORT(copy, c.pairs, want, 1, ier);
        ASSERT_EQ(ier, 0) << c.name;
        EXPECT_TRUE(got == want) << c.name;
    }
}

TEST(NmdsCompute, RunsNeverEndAboveTheirStartAndKeepUpWithIsoMds) {
    // R 4.2 MASS::isoMDS(vegdist(Y, "bray"), cmdscale(d, 2)): Kruskal's stress of the start (maxit = 0)
    // and of its result (the defaults, maxit = 50, tol = 1e-3).
    struct Case {
        const char* name;
        const char* counts;
        double isostart, isofinal;
    } cases[] = {{"gradient", gradient5030, 9.6096, 5.8056}, {"random", random6030, 37.8807, 32.2072}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int M = 0, N = 0;
        const TarrayDD data = readcounts(c.counts, M, N);
        std::vector<double> dis;
        const TarrayDD carr = braycurtis(data, M, N, dis);
        const std::vector<double> start = nmds::pcostart(carr, M, 2);
        const double* sx = start.data();
        const double* sy = start.data() + M;
        // The same start as isoMDS's.
        EXPECT_NEAR(kruskalstress(dis, sx, sy, M), c.isostart, 1e-3);
        nmds::Tmdsrun run;
        nmds::mds(nmds::prep(carr, M), 2, start, run);
        // The stress returned is that of the configuration returned, and not above the start's.
        const double stress = rankstress(dis, run.x.data() + 1, run.y.data() + 1, M);
        EXPECT_NEAR(run.stress, stress, 1e-12);
        EXPECT_LE(stress, rankstress(dis, sx, sy, M));
        EXPECT_LT(run.iterations, nmds::MAXITERATIONS);
        // Kruskal's stress within 1.1 times isoMDS's.
        EXPECT_LE(kruskalstress(dis, run.x.data() + 1, run.y.data() + 1, M), 1.1 * c.isofinal);
    }
}

TEST(NmdsCompute, RunsGoOnWhileSmallerStepsGain) {
    // 200 sites of generated counts (nmdscounts(kind, 200, 50, seed)), Bray-Curtis. From R 4.2
    // MASS::isoMDS(vegdist(Y, "bray"), cmdscale(d, 2)): the sum of the counts, Kruskal's stress of
    // its result, and that result's rank stress scored as the window scores it: the distances
    // ordered ascending, each pair's target the first position of its dissimilarity's tie group
    // (rank(dis, ties.method = "min")), sqrt(sum((target - r)^2) / sum(r^2)).
    struct Case {
        int kind;
        uint32_t seed;
        double total, isoK, isorank;
    } cases[] = {
        {0, 103, 34844, 3.7211, 0.045135}, {0, 3, 30784, 3.9229, 0.045666}, {1, 101, 24418, 39.8252, 0.530291}};
    const int M = 200, N = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        const TarrayDD data = nmdscounts(c.kind, M, N, c.seed);
        double total = 0;
        for (int i = 1; i <= M; ++i)
            total += std::accumulate(data[i].begin() + 1, data[i].end(), 0.0);
        ASSERT_EQ(total, c.total);
        std::vector<double> dis;
        const TarrayDD carr = braycurtis(data, M, N, dis);
        nmds::Tmdsrun run;
        nmds::mds(nmds::prep(carr, M), 2, nmds::pcostart(carr, M, 2), run);
        // The run's own objective reaches at least as low as isoMDS's configuration scores on it.
        EXPECT_LE(run.stress, c.isorank);
        EXPECT_LT(run.iterations, nmds::MAXITERATIONS);
        if (c.kind == 0)
            EXPECT_LE(kruskalstress(dis, run.x.data() + 1, run.y.data() + 1, M), 1.1 * c.isoK);
    }
}

TEST(NmdsCompute, StressAndShepardPlotDescribeTheConfigurationShown) {
    int M = 0, N = 0;
    const TarrayDD data = readcounts(random6030, M, N);
    std::vector<double> dis;
    const TarrayDD carr = braycurtis(data, M, N, dis);
    const std::vector<double> start = nmds::pcostart(carr, M, 2);
    setplatformseed(7);
    nmds::Tnmdsresult r;
    ASSERT_TRUE(nmds::ordinate(
        carr, M, 2, [](int) { return true; }, r));
    const double stress = rankstress(dis, r.vec1.data() + 1, r.vec2.data() + 1, M);
    EXPECT_NEAR(r.beststress, stress, 1e-12);
    EXPECT_LE(stress, rankstress(dis, start.data(), start.data() + M, M));
    // The Shepard plot: the target rank (first of its tie group) of each pair by ascending distance.
    const std::vector<double> target = shepardtargets(dis, r.vec1.data() + 1, r.vec2.data() + 1, M);
    const size_t n = target.size();
    ASSERT_EQ(r.shepvec1.size(), n + 1);
    int differ = 0;
    for (size_t p = 0; p < n; ++p) {
        differ += r.shepvec1[p + 1] != target[p];
        EXPECT_EQ(r.shepvec2[p + 1], static_cast<double>(p + 1));
    }
    EXPECT_EQ(differ, 0);
}

} // namespace
