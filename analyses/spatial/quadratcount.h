// Quadrat counts: Morisita's index of dispersion of counts of individuals per quadrat, the
// variance-to-mean ratio with its F test, a permutation test of the index, the uniform and clumped
// indices and the standardized Morisita index.
#pragma once

#include <vector>

struct Tquadratcounts {
    int n = 0;     // quadrats
    double N = 0;  // individuals
    double IM = 0; // Morisita index
    double F = 0;  // variance-to-mean ratio
    double prandom = 1, ppermut = 1;
    double Mu = 0, Mc = 0; // uniform and clumped indices
    double Ip = 0;         // standardized Morisita index
    bool chi2failed = false;
};

// Morisita's index n (sum x^2 - N) / (N^2 - N) of counts summing to N (the caller makes sure N >= 2).
double morisitaindex(double sumsquares, double N, int n);

// The standardized Morisita index of index I with the uniform and clumped indices Mu and Mc of n
// quadrats, by the first case that holds (I exactly at Mc gives 0).
double standardizedmorisita(double I, double Mu, double Mc, int n);

// The statistics of the counts x (n >= 3 of them, summing to at least 2). The permutation test
// places trunc(N) individuals one by one into quadrats drawn uniformly with the platform generator,
// permutations times; p (permut) = (1 + rounds with |I* - 1| > |I - 1|) / (permutations + 1).
Tquadratcounts quadratcounts(const std::vector<double>& x, int permutations = 9999);
