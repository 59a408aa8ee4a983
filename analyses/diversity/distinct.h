// Taxonomic diversity (Delta) and distinctness (Delta*) of each sample from its taxa's counts and
// their classification, with 95% limits from 1000 random subsamples of the sample's size drawn from
// the pooled individuals of all samples.
#pragma once

#include <vector>

#include "numlib/types.h"

// Path length between taxa i and j (1 .. M): the first level (1 .. levels) whose group numbers they
// share, levels + 1 when they share none. groups[L - 1][i] is the group of taxon i at level L.
TarrayII distinctweights(const std::vector<TarrayI>& groups, int M);

struct Tdistinctindices {
    double delta = 0.0, dstar = 0.0;
    double F = 0.0, pairs = 0.0; // pairs of individuals of different taxa, and of all individuals
};
// Delta = E/(F + H) and Delta* = E/F of counts x[1..M].
Tdistinctindices distinctindices(const TarrayD& x, const TarrayII& w, int M);

// The grid's values of one sample; defined is false when fewer than two taxa are present. A limit
// without any replicate value is not a number.
struct Tdistinctsample {
    bool defined = false;
    double delta = 0.0, deltalo = 0.0, deltahi = 0.0;
    double dstar = 0.0, dstarlo = 0.0, dstarhi = 0.0;
};

// Lower and upper 95% ranks (from 1) among k sorted replicate values: trunc(25k/1000) and
// trunc(975k/1000), at least 1.
void distinctranks(int k, int& lo, int& hi);

// Counts in rows 1 .. M and columns 1 .. N of arr (missing and negative entries count 0). Draws from
// ran1: for each sample, 1000 replicates of n swaps of the pool, carried over from sample to sample.
std::vector<Tdistinctsample> distinctness(const TarrayDD& arr, int M, int N, const TarrayII& w);
