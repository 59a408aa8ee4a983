// Survival analysis: Kaplan-Meier estimates of groups of (time, censoring code) pairs, and the
// log-rank, Wilcoxon (Gehan-Breslow) and Tarone-Ware tests of the first two groups.
#pragma once

#include <string>
#include <vector>

#include "numlib/types.h"

// One group's Kaplan-Meier curve. Vectors are 1-based.
struct Tkaplanmeier {
    int n = 0;            // kept pairs
    TarrayD times, codes; // the kept pairs sorted by time (codes travel with their times)
    double maxt = 0;      // the largest kept time
    int nt = 0;           // steps, the start step (t = 0, S = 1) included
    TarrayD t, S, D;      // step times, survival, events at each step
    double meantime = 0, hazard = 0;
};

// A two-group test: chi2 and p (chi-square, 1 df); failed when its variance is 0.
struct Tsurvivaltest {
    double chi2 = 0, p = 0;
    bool failed = false;
};

struct Tsurvivalresult {
    std::vector<Tkaplanmeier> groups; // from index 0
    Tsurvivaltest logrank, wilcoxon, taroneware;
    bool tested = false; // at least two groups
    std::string error;   // the message that stopped the computation
};

// time[g], code[g]: the columns of group g (from index 0), values 1..nall with MISSING where a cell
// is empty; both columns of a group have the same nall. Rows where either is missing are dropped.
// Codes other than 0 and 1 and times <= 0 are refused.
Tsurvivalresult survivalanalysis(const std::vector<TarrayD>& time, const std::vector<TarrayD>& code);

// The Kaplan-Meier steps of the sorted pairs of km (times, codes, n set); false when a step after
// the first has nobody at risk.
bool kaplanmeier(Tkaplanmeier& km);
