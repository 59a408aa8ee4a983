/*
 * Wraps the ordination library's PCA for landmark rows and turns its components back into shapes.
 * landpcacompute() fills a Tlandpcaresult, which the shape functions then read: meanlandmarks()
 * unpacks the mean row into one vector per axis, and displacedlandmarks() adds a scaled loading to
 * each coordinate. landbootstrap() needs the matrix that landpcacompute() wrote to bootfrom,
 * together with the result of the same run.
 */
#include "analyses/morphometrics/landpca.h"

#include <algorithm>
#include <cmath>

namespace landpca {

int countmissing(const Tmyarray& data) {
    int n = 0;
    for (int i = 1; i <= data.numrows; ++i)
        n += static_cast<int>(std::count(data.arr[i].begin() + 1, data.arr[i].begin() + data.numcolumns + 1, MISSING));
    return n;
}

pca::Tpcastatus landpcacompute(const Tmyarray& data, int nmiss, int groupsitem, Tlandmissing missing,
                               Tlandpcaresult& result, TarrayDD* bootfrom) {
    pca::Tpcaoptions options;
    options.groupsitem = groupsitem;
    options.iterative = missing == Tlandmissing::iterative;
    options.pairwise = missing == Tlandmissing::pairwise;
    // The means are copied on done alone, so after another status meanshape keeps what the caller
    // passed in.
    const pca::Tpcastatus status = pca::pcacompute(data, nmiss, options, result.pca, bootfrom);
    if (status == pca::Tpcastatus::done)
        result.meanshape = result.pca.means;
    return status;
}

double scaledloading(const pca::Tpcaresult& r, int v, int c, bool eigenvaluescale) {
    if (!eigenvaluescale)
        return r.V[v][c];
    // With V = 0.5 and d = 4 the scaled loading is 0.5 × 2 = 1.
    return r.d[c] == 0 ? 0.0 : r.V[v][c] * std::sqrt(r.d[c]);
}

Tlandshape meanlandmarks(const Tlandpcaresult& r, int dim, int k) {
    Tlandshape s(static_cast<size_t>(dim), TarrayD(static_cast<size_t>(k) + 1, 0.0));
    // Landmark 2 in 3D (j = 2, a = 0..2) reads columns 4, 5 and 6.
    for (int j = 1; j <= k; ++j)
        for (int a = 0; a < dim; ++a)
            s[a][j] = r.meanshape[dim * (j - 1) + a + 1];
    return s;
}

Tlandshape displacedlandmarks(const Tlandpcaresult& r, int dim, int k, int c, double e, bool eigenvaluescale) {
    Tlandshape s = meanlandmarks(r, dim, k);
    // A component outside 1..nv yields the plain mean shape instead of an index past V and d.
    if (c < 1 || c > r.pca.nv)
        return s;
    for (int j = 1; j <= k; ++j)
        for (int a = 0; a < dim; ++a)
            s[a][j] += e * scaledloading(r.pca, dim * (j - 1) + a + 1, c, eigenvaluescale);
    return s;
}

bool landbootstrap(const TarrayDD& arr_bootfrom, const Tlandpcaresult& r, int bootn, pca::Tbootstraplimits& limits,
                   const pca::Tbootstrapprogress& progress) {
    pca::Tbootstrapoptions options;
    options.eventinterval = 500;
    return pca::bootstrap(arr_bootfrom, r.pca.M, r.pca.N, r.pca.V, r.pca.nv, r.pca.numcomp, bootn, options, limits,
                          progress);
}

} // namespace landpca
