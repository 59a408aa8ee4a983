// Tests of one sample for a normal distribution: Shapiro-Wilk, Jarque-Bera, Anderson-Darling and
// Lilliefors, the last three with Monte Carlo p values. Pure computation; the window formats it.
#pragma once

#include "numlib/types.h"

struct Tnormalityresult {
    int n = 0;
    // False for a sample without values or without variance: only n is defined.
    bool tested = false;
    double w = 0, pw = 0;              // Shapiro-Wilk W
    double a2 = 0, pa2 = 0, pa2mc = 0; // Anderson-Darling A² without the small-sample factor
    double l = 0, pl = 0, plmc = 0;    // Lilliefors L
    double jb = 0, pjb = 0, pjbmc = 0; // Jarque-Bera JB
};

// Tests the values of column vec[1..nall] that are not missing. The Monte Carlo p values draw
// nsim normal samples each from the library generator (discarding its cached normal deviate
// first), in the order Jarque-Bera, Anderson-Darling, Lilliefors.
Tnormalityresult normalitytests(const TarrayD& vec, int nsim);
