// Change points in the means of equally spaced series sharing their change points: a
// reversible-jump sampler over the number and positions of the change points, each series with its
// own segment means and noise level. Data are standardised per column first.
//
// Random draws: the segment values (one normal deviate per column and segment, columns in order)
// and the shift move's Gaussian candidate come from numlib's gasdev; every other draw (initial
// points, move type, acceptance threshold, positions, noise levels) from the platform generator.
#pragma once

#include <cstdint>
#include <functional>

#include "numlib/types.h"

// Fills the missing values of each column of matrix[1..n][1..m] in place: leading and trailing
// runs repeat the nearest present value, inner runs are straight lines by row number. A column
// without any value stays as it is.
void interimpute(TarrayDD& matrix, int n, int m);

// Auxiliary routines on arrays used from index 0.
double nanmean(const double* v, int first, int count);
void Offset_nanstd(const double* v, int first, int count, double& mean, double& sd);
// Sorts v[0..count-1] and moves each distinct value once to the front; returns their number.
int unique_uints(int32_t* v, int count);

struct Tchangepointresult {
    int n = 0, m = 0;
    TarrayD colmeans, colstd; // 1..m
    TarrayI histogram;        // 1..n: recorded iterations with a change after the first c rows
    TarrayDD meanmodel;       // [column 1..m][row 1..n], standardised
    TarrayD history;          // 1..nhistory
    int nhistory = 0;
    int64_t nupdated = 0;
    int nsims = 0, burnin = 20000, thinning = 10;
    double avchp = 0;
    int kmax = 0; // the maximum used (n - 1 for one at or below 0 or above n - 1)
    // The average model in data units.
    double model(int column, int row) const;
};

// Runs nsims iterations on data[1..n][1..m] (already filled). progress(percent, events) is called
// at every 1000th iteration, events set at every 10000th (pending events may run then).
Tchangepointresult computechangepoint(const TarrayDD& data, int n, int m, int kmax, int nsims,
                                      const std::function<void(int, bool)>& progress);
