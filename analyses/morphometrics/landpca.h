// The principal components of landmark configurations (relative warps), one specimen per row, the
// landmarks as coordinate pairs (2D) or triples (3D): the PCA of the ordination library on the
// variance-covariance matrix, with the three treatments of missing cells, the group options, the
// column-sum sign rule, the scores and the broken stick (pca.h), and what the deformation views
// add: the mean shape, the loadings scaled by the eigenvalues and the mean shape pushed along a
// component. Plain computation, shared by the 2D and the 3D window; messages go through nlmessage.
// Vectors and matrices are used from index 1.
#pragma once

#include <vector>

#include "analyses/ordination/pca.h"
#include "analyses/ordination/pcaresample.h"
#include "numlib/records.h"
#include "numlib/types.h"

namespace landpca {

// "Missing values": the combo's items.
enum class Tlandmissing { meanvalue = 0, iterative = 1, pairwise = 2 };

struct Tlandpcaresult {
    pca::Tpcaresult pca; // arr centred on the column means, d, V (N x nv), numcomp
    TarrayD meanshape;   // [1..N] the column means after the treatment of missing cells, before centring
};

// The number of missing cells of data.arr.
int countmissing(const Tmyarray& data);

// The whole computation (groups from group column 1; groupsitem 0 "Disregard", 1 "Within-group",
// 2 "Between-group"; they act only with more than one group). bootfrom, when given, receives the
// data after the treatment of missing cells, before centring. The result is complete only when
// the status is done; "stopped" after "No values for variable ..." and "failed" after a failed
// decomposition or "Total variance is zero" (the window's err then is 1).
pca::Tpcastatus landpcacompute(const Tmyarray& data, int nmiss, int groupsitem, Tlandmissing missing,
                               Tlandpcaresult& result, TarrayDD* bootfrom);

// The loading of variable v on component c, times sqrt(d[c]) (0 when d[c] is 0) with
// eigenvaluescale.
double scaledloading(const pca::Tpcaresult& r, int v, int c, bool eigenvaluescale);

// The landmarks of a configuration of dim coordinates per landmark (x, y[, z] of landmark j in
// columns dim·(j - 1) + 1 ...): coords[a][1..k] for axis a = 0..dim - 1.
using Tlandshape = std::vector<TarrayD>;
// The mean shape of k landmarks.
Tlandshape meanlandmarks(const Tlandpcaresult& r, int dim, int k);
// The mean shape pushed along component c by score e: mean + e × scaledloading, landmark by landmark.
Tlandshape displacedlandmarks(const Tlandpcaresult& r, int dim, int k, int c, double e, bool eigenvaluescale);

// The bootstrap of the percentages of variance: every 500 replicates the progress function lets
// pending events run; limits of components 1..numcomp (pca::bootstrap without loadings).
bool landbootstrap(const TarrayDD& arr_bootfrom, const Tlandpcaresult& r, int bootn, pca::Tbootstraplimits& limits,
                   const pca::Tbootstrapprogress& progress);

} // namespace landpca
