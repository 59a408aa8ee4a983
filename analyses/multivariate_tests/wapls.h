// Weighted-averaging partial least squares calibration: components that are weighted averages of
// taxon scores, regressed on the environmental variable by weighted least squares, with
// leave-one-out cross-validation. Pure computation; the window (waPLSUnit) formats the results.
// Vectors and matrices are used from index 1.
#pragma once

#include <string>

#include "numlib/records.h"
#include "numlib/types.h"

// The checks after the block layout (calibblocks), as refusal texts ("" when usable): a missing
// taxon value in any row, "Missing values not supported"; a modern row whose taxa sum to 0, "Row " +
// its name + " has zero total"; a taxon whose modern total is 0, "Column " + its name + " has zero
// total".
std::string waplscheck(const Tmyarray& a, int nmod, int npal);

// One fitted model.
struct Twaplsmodel {
    double temp_bias = 0;   // abundance-weighted mean m of the training values
    TarrayD beta;           // [1..p + 1]: the last regression, intercept first
    TarrayDD allu;          // [1..p][1..ntax] taxon scores of each component
    TarrayDD allr;          // [1..p][1..nmod] site scores (0 for the sample left out)
    TarrayD h;              // [1..ntax] taxon coefficients
    std::vector<char> used; // [1..ntax] taxa with a non-zero total in the training set
};

// Fits p components on the modern samples Y[1..nmod][1..ntax] with values x[1..nmod], leaving out
// sample leftout (0: none). fitted (when not null, sized nmod + 1) receives the fitted values of
// the training samples. A taxon whose training total is 0 takes no part in the fit or in the
// predictions. False when a regression system is singular: gaussj has shown its message and the
// model is unusable.
bool computepls(const TarrayDD& Y, const TarrayD& x, int nmod, int ntax, int p, int leftout, Twaplsmodel& model,
                TarrayD* fitted);
// The prediction Σ y_k h_k / Σ y_k + m over the taxa of the model; the missing value when those
// abundances sum to 0.
double waplspredict(const Twaplsmodel& model, const TarrayD& y, int ntax);

struct Twaplsresult {
    bool fullok = false; // the full model could be fitted
    TarrayD xhat;        // [1..nmod] fitted values of the full model (missing when it failed)
    TarrayD xpal;        // [1..npal] reconstructions (missing for a row of zeros or a failed fit)
    TarrayD crossval;    // [1..nmod] leave-one-out predictions (missing where the fit failed)
    double rmse = MISSING, rmsep = MISSING;
};

// The full model and the nmod leave-one-out fits with p components. The message of a singular
// system is shown once for the whole computation.
Twaplsresult wapls(const TarrayDD& Y, const TarrayD& x, int nmod, const TarrayDD& pal, int npal, int ntax, int p);
