/*
 * Reduces a table of taxa to presences and derives eight beta diversity indices from them. One
 * pass over the rows gathers the taxa present anywhere, the taxa in each sample and the gains and
 * losses between neighbouring samples, and closed formulas then combine these sums.
 */
#include "analyses/diversity/betadiv.h"

#include <algorithm>
#include <cmath>
#include <limits>

void betadiversity(const TarrayDD& arr, int N, const TarrayI& cols, double (&index)[betaindices]) {
    const int K = static_cast<int>(cols.size());
    const auto present = [&](int i, int k) {
        const double x = arr[static_cast<size_t>(i)][static_cast<size_t>(cols[static_cast<size_t>(k)])];
        return !ismissing(x) && x > 0.0;
    };
    double gamma = 0.0, T = 0.0, esum = 0.0, changes = 0.0;
    TarrayD alpha(static_cast<size_t>(K), 0.0);
    for (int i = 1; i <= N; ++i) {
        int e = 0;
        for (int k = 0; k < K; ++k) {
            const bool p = present(i, k);
            e += p;
            alpha[static_cast<size_t>(k)] += p;
            // Neighbours in cols are compared, so their order matters: a taxon present, absent,
            // present adds 2, while present, present, absent adds 1.
            if (k > 0 && p != present(i, k - 1))
                changes += 1.0; // a gain or a loss
        }
        if (e > 0) {
            gamma += 1.0;
            T += e;
            esum += e * std::log10(static_cast<double>(e));
        }
    }
    if (gamma == 0.0) {
        std::fill(std::begin(index), std::end(index), std::numeric_limits<double>::quiet_NaN());
        return;
    }
    double alphasum = 0.0, alphamax = 0.0, alphalog = 0.0;
    for (double a : alpha) {
        alphasum += a;
        alphamax = std::max(alphamax, a);
        if (a > 0.0)
            alphalog += a * std::log10(a);
    }
    const double alphamean = alphasum / K;
    // With taxa A, B in one sample and B, C in the next, gamma is 3 and alphamean 2, so whittaker
    // is 0.5.
    const double whittaker = gamma / alphamean - 1.0;
    const double wilson = changes / (2.0 * alphamean);
    index[0] = whittaker;
    index[1] = whittaker / (K - 1);
    index[2] = changes / 2.0;
    index[3] = std::log10(T) - esum / T - alphalog / T;
    index[4] = wilson;
    index[5] = wilson / (K - 1);
    index[6] = (gamma / alphamax - 1.0) / (K - 1);
    index[7] = 1.0 - alphamax / gamma;
}
