// Markov chains of nominal states: transition counts of one or more sequences and the chi-square
// test of the observed transitions against those expected without memory, also for embedded
// chains (no state follows itself; the diagonal a structural zero).
#pragma once

#include <vector>

#include "numlib/types.h"

struct Tmarkov {
    TarrayD states; // the distinct values, ascending, from 1
    int nsyms = 0;
    TarrayDD obsfreq, obsprob, expfreq, expprob; // [from][to], from 1
    TarrayD obsrowtots;                          // from 1
    double obsgrandtot = 0;
    double chi2 = 0;
    int df = 0;
    double p = MISSING; // MISSING when df <= 0
};

// Counts the transitions of each sequence (sequences[s][1..], missing values skipped so that
// their neighbours form a pair; no pair joins two sequences). False when a state has no successor
// (the counts are then incomplete) or there is no value at all.
bool markovcounts(const std::vector<TarrayD>& sequences, Tmarkov& m);
// The expected matrices, chi2, df and p from the counts.
void markovexpected(Tmarkov& m, bool embedded);
