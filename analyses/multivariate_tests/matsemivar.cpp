/*
 * Collects the modern sample pairs behind the semivariogram and leaves their averaging in distance
 * classes to the shared semibins.
 */
#include "analyses/multivariate_tests/matsemivar.h"

#include <algorithm>
#include <cmath>

void matpairs(const TarrayDD& moddist, const TarrayD& env, int nmod, TarrayD& dvec, TarrayD& svec, int& pairsN) {
    dvec.assign(1, 0.0);
    svec.assign(1, 0.0);
    // Pairs below the diagonal plus the unused element 0: nmod = 4 gives 4 · 3 / 2 + 1 = 7.
    const size_t all = static_cast<size_t>(nmod) * static_cast<size_t>(std::max(nmod - 1, 0)) / 2 + 1;
    dvec.reserve(all);
    svec.reserve(all);
    for (int j = 1; j <= nmod; ++j)
        for (int k = 1; k < j; ++k) {
            const double d = moddist[static_cast<size_t>(j)][static_cast<size_t>(k)];
            if (d == MISSING || std::isnan(d))
                continue;
            const double e = env[static_cast<size_t>(j)] - env[static_cast<size_t>(k)];
            dvec.push_back(d);
            svec.push_back(0.5 * e * e);
        }
    // Skipped pairs leave no gap in the vectors, so the count is taken from what was stored.
    pairsN = static_cast<int>(dvec.size()) - 1;
}

void calcbins(const TarrayD& dvec, const TarrayD& svec, int pairsN, int numbins, TarrayD& bindvec, TarrayD& binsvec,
              double& maxxsemi) {
    semibins(dvec, svec, pairsN, numbins, bindvec, binsvec, maxxsemi);
}
