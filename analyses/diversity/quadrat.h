// Richness estimators from the incidence of taxa in quadrats: observed S, Chao 2, first- and
// second-order jackknife and the bootstrap estimator, with the variances of Chao 2 and Jackknife 1,
// and their means and standard deviations over bootstrap resamplings of the quadrats.
#pragma once

#include "numlib/types.h"

struct Tquadratestimates {
    int Sobs = 0;
    double chao2 = 0.0, jack1 = 0.0, jack2 = 0.0, boot = 0.0;
};

struct Tquadratresult {
    Tquadratestimates observed;
    double chao2sd = 0.0, jack1sd = 0.0;
    // Means and standard deviations of the replicates, in the order Chao 2, Jackknife 1,
    // Jackknife 2, Bootstrap.
    double mean[4] = {}, sd[4] = {};
};

// Taxa in rows 1 .. n and quadrats in columns 1 .. m of arr (m >= 2); an entry above 0 that is not
// missing is a presence. reps resamplings of the quadrats with replacement (trunc(m ran1) + 1).
Tquadratresult quadratrichness(const TarrayDD& arr, int n, int m, int reps = 1000);
