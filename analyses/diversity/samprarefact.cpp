/*
 * Computes the expected richness of h pooled samples from how many samples each taxon occurs in.
 * maotau() first reduces the table to s[k], the number of taxa found in exactly k samples, and
 * then weights these counts with alphajh() for every h.
 */
#include "analyses/diversity/samprarefact.h"

#include <cmath>

#include "numlib/distributions.h"

namespace samprarefact {

// (H - h)! (H - j)! / ((H - h - j)! H!), the probability that a taxon found in j samples is missing
// from h samples; 0 when j + h > H.
double alphajh(int H, int j, int h) {
    if (j + h > H)
        return 0.0;
    // Log factorials avoid overflow at large H. For H = 4, j = 1, h = 2 this gives 2! 3! / (1! 4!)
    // = 0.5.
    return std::exp(lngamma9(H - h + 1.0) + lngamma9(H - j + 1.0) - lngamma9(H - h - j + 1.0) - lngamma9(H + 1.0));
}

} // namespace samprarefact

void maotau(const TarrayDD& arr, int M, int H, Tmaotau& r) {
    using samprarefact::alphajh;
    TarrayD s(static_cast<size_t>(H) + 1, 0.0);
    r.Sobs = 0;
    for (int i = 1; i <= M; ++i) {
        int k = 0;
        for (int c = 1; c <= H; ++c) {
            const double x = arr[static_cast<size_t>(i)][static_cast<size_t>(c)];
            k += !ismissing(x) && x > 0.0;
        }
        if (k > 0) {
            ++r.Sobs;
            s[static_cast<size_t>(k)] += 1.0;
        }
    }
    const double Q1 = H >= 1 ? s[1] : 0.0, Q2 = H >= 2 ? s[2] : 0.0;
    const double f = (H - 1.0) / H;
    // Without taxa found in exactly two samples the first form would divide by zero, so the second
    // takes over.
    r.Sest = Q2 != 0.0 ? r.Sobs + f * Q1 * Q1 / (2.0 * Q2) : r.Sobs + f * Q1 * (Q1 - 1.0) / (2.0 * (Q2 + 1.0));
    r.tau.assign(static_cast<size_t>(H) + 1, 0.0);
    r.sigma.assign(static_cast<size_t>(H) + 1, 0.0);
    for (int h = 1; h <= H; ++h) {
        double missing = 0.0, V = 0.0;
        for (int j = 1; j <= H; ++j) {
            const double sj = s[static_cast<size_t>(j)];
            if (sj == 0.0)
                continue;
            const double a = alphajh(H, j, h);
            missing += a * sj;
            V += (1.0 - a) * (1.0 - a) * sj;
        }
        const double tau = r.Sobs - missing;
        r.tau[static_cast<size_t>(h)] = tau;
        if (r.Sest != 0.0) {
            // Sest is never below Sobs, so a negative V can come only from rounding.
            V -= tau * tau / r.Sest;
            r.sigma[static_cast<size_t>(h)] = V < 0.0 ? 0.0 : std::sqrt(V);
        }
    }
}
