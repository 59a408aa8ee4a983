/*
 * Averages pair semivariances into distance classes and fits model curves to the class means. The
 * means and largest distance from semibins are what semioptimize takes; it steps through a grid of
 * ranges for each model and solves for nugget and scale. semishape supplies the curve both to that
 * fit and to semimodel, on which semisserror builds.
 */
#include "numlib/semivariogram.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "numlib/svdfit.h"

void semibins(const TarrayD& dvec, const TarrayD& svec, int pairsN, int numbins, TarrayD& bindvec, TarrayD& binsvec,
              double& maxxsemi, TarrayD* counts) {
    maxxsemi = -2147483647.0;
    for (int p = 1; p <= pairsN; ++p)
        maxxsemi = std::max(maxxsemi, dvec[static_cast<size_t>(p)]);
    const auto nb = static_cast<size_t>(numbins) + 1;
    bindvec.assign(nb, 0.0);
    binsvec.assign(nb, 0.0);
    std::vector<int> count(nb, 0);
    const auto lower = [&](int i) { return maxxsemi * (i - 1) / numbins; };
    for (int p = 1; p <= pairsN; ++p) {
        const double d = dvec[static_cast<size_t>(p)];
        // The negated test also drops NaN, and nothing passes when maxxsemi is 0, so the division
        // below never has a zero divisor.
        if (!(d >= 0 && d < maxxsemi))
            continue;
        // The class by division, then moved to where the class bounds as written put the pair.
        int i = std::clamp(static_cast<int>(d / maxxsemi * numbins) + 1, 1, numbins);
        // Rounding in the quotient can put a pair beside its class. With maxxsemi 10 and 5
        // classes, d = 4 gives i = 3, which stays because lower(3) = 4 and lower(4) = 6.
        while (i > 1 && d < lower(i))
            --i;
        while (i < numbins && d >= lower(i + 1))
            ++i;
        if (!(lower(i) <= d && d < maxxsemi * i / numbins))
            continue;
        bindvec[static_cast<size_t>(i)] += d;
        binsvec[static_cast<size_t>(i)] += svec[static_cast<size_t>(p)];
        ++count[static_cast<size_t>(i)];
    }
    for (int i = 1; i <= numbins; ++i)
        if (count[static_cast<size_t>(i)] > 0) {
            bindvec[static_cast<size_t>(i)] /= count[static_cast<size_t>(i)];
            binsvec[static_cast<size_t>(i)] /= count[static_cast<size_t>(i)];
        }
    if (counts != nullptr)
        counts->assign(count.begin(), count.end());
}

double semishape(int model, double c) {
    switch (model) {
    case semiSpherical:
        return c <= 1 ? 1.5 * c - 0.5 * c * c * c : 1.0;
    case semiExponential:
        return 1 - std::exp(-c);
    case semiGaussian:
        return 1 - std::exp(-c * c);
    case semiCubic: {
        if (c > 1)
            return 1.0;
        const double c2 = c * c, c3 = c2 * c, c5 = c3 * c2, c7 = c5 * c2;
        // At c = 1 this is 7 - 8.75 + 3.5 - 0.75 = 1, so the curve meets its plateau without a
        // jump.
        return 7 * c2 - 8.75 * c3 + 3.5 * c5 - 0.75 * c7;
    }
    default:
        return 0;
    }
}

double semimodel(int model, double h, double nugget, double scale, double range) {
    // Without this test an unknown model would return the nugget, not 0.
    if (model < semiSpherical || model > semiCubic)
        return 0;
    return nugget + scale * semishape(model, h / range);
}

double semisserror(int model, const TarrayD& bindvec, const TarrayD& binsvec, int numbins, double nugget, double scale,
                   double range) {
    double s = 0;
    for (int i = 1; i <= numbins; ++i) {
        // An empty class is compared at h = 0, where every shape is 0, so it adds the nugget
        // squared.
        const double r =
            binsvec[static_cast<size_t>(i)] - semimodel(model, bindvec[static_cast<size_t>(i)], nugget, scale, range);
        s += r * r;
    }
    return s;
}

Tsemifit semioptimize(const TarrayD& bindvec, const TarrayD& binsvec, int numbins, double maxxsemi) {
    Tsemifit best;
    double bestss = 2147483647.0;
    TarrayD a(3, 0.0), w(3, 0.0);
    TarrayDD u = makematrix(numbins, 2), v = makematrix(2, 2);
    for (int m = semiSpherical; m <= semiCubic; ++m)
        for (int j = 0; j <= 1000; ++j) {
            // A maxxsemi of 10 tries ranges 5 to 15 in steps of 0.01.
            const double range = maxxsemi / 2 + maxxsemi * j / 1000;
            const Tsvdbasis func = [m, range](double x, TarrayD& afunc) {
                afunc[1] = 1;
                afunc[2] = semishape(m, x / range);
            };
            double chisq = 0, r2 = 0, F = 0;
            int err = 0;
            // With the range fixed the model is linear in its two coefficients: a[1] is the
            // nugget, a[2] the scale.
            svdfit(bindvec, binsvec, numbins, a, 2, u, v, w, chisq, r2, F, func, err);
            if (chisq < bestss) {
                bestss = chisq;
                best = Tsemifit{m, range, a[1], a[2], chisq};
            }
        }
    return best;
}
