// Summary statistics of aligned nucleotide sequences: rows are sequences, columns sites, coded
// 1 = A, 2 = T or U, 3 = C, 4 = G, a missing cell a gap (any other value a state of its own).
#pragma once

#include "numlib/types.h"

struct Tgenestat {
    int L = 0;                                  // sites
    int polymorphic = 0;                        // sites where some sequence differs from the first
    double gap = 0, A = 0, T = 0, C = 0, G = 0; // average counts per sequence
    // The pair averages exist when some pair of sequences shares a site; pairs without a common
    // site take no part in them.
    bool pairs = false;
    int K = 0; // pairs taking part
    double p = 0, P = 0, Q = 0;
    bool jcdefined = false; // no pair has p >= 0.75
    double meand = 0, maxd = 0;
    bool rdefined = false; // mean Q is not 0
    double R = 0;
};

// x[1..n][1..L].
Tgenestat genestat(const TarrayDD& x, int n, int L);
