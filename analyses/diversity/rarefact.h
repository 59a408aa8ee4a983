// Individual-based rarefaction: the expected richness of random subsamples of n individuals drawn
// without replacement from a counted sample, its conditional and unconditional standard errors, and
// the expected Shannon exp(H) and Simpson 1/D of such subsamples.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "numlib/types.h"

// One sample prepared for rarefaction: its counts grouped by value (taxa with equal counts share
// every probability) and the pairs of taxa grouped by the sum of their counts.
struct Trarefsample {
    int64_t N = 0;    // individuals
    int32_t Sobs = 0; // taxa present
    double F1 = 0.0, F2 = 0.0;
    std::vector<std::pair<int64_t, double>> values;   // distinct count, number of taxa with it (ascending)
    std::vector<std::pair<int64_t, double>> pairsums; // distinct N_a + N_b, number of pairs a < b (ascending)
    TarrayD lnfact;                                   // ln k! for k = 0 .. lnfact.size() - 1 (may be empty)
};

// The values at one subsample size.
struct Trarefpoint {
    double S = 0.0;      // E(S_n)
    double sd = 0.0;     // conditional standard deviation
    double sdopen = 0.0; // unconditional standard deviation
    double expH = 0.0;   // exp of the expected Shannon entropy
    double invD = 0.0;   // inverse of the expected Simpson dominance
};

// Column col (from 1) of the rows 1 .. rows of arr: entries truncated toward zero; a count of 0 or
// less, and a missing entry, is an absent taxon. With points > 0, a table of ln k! is kept when the
// curve of that many points uses it often enough to pay for it.
Trarefsample rarefsample(const TarrayDD& arr, int rows, int col, int64_t points = 0);
// The values at subsample size n (1 <= n <= N).
Trarefpoint rarefpoint(const Trarefsample& s, int64_t n);

// The step between subsample sizes for a largest sample of Nmax individuals.
int64_t rarefstep(int64_t Nmax, bool stepbyone);
// True when the five result arrays of P points and M samples would exceed 2 GB.
bool rareftoolarge(int64_t P, int M);

// The curves of all samples (columns 1 .. M of arr, taxa in rows 1 .. rows). Arrays from index 1:
// point k of sample s at [k][s]; entries beyond a sample's own points stay 0.
struct Trarefaction {
    int M = 0;
    int64_t step = 1, P = 0;
    std::vector<int64_t> nv;      // subsample size of point k
    std::vector<int64_t> veclens; // points of sample s
    TarrayDD rfv, sdv, sdvopen, hrfv, drfv;
    int64_t smallestindx = 0;
};
void rarefaction(const TarrayDD& arr, int rows, int M, int64_t step, Trarefaction& r);
// Nmax of the block, as rarefsample counts it.
int64_t rarefnmax(const TarrayDD& arr, int rows, int M);
