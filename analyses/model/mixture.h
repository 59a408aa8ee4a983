// Mixture analysis: one sample decomposed into g groups of normal, exponential or Poisson
// distributions by maximum likelihood, with the EM algorithm on the distinct values and their
// frequencies, from five random starts.
//
// Arrays are used from index 1. The normal component leaves out the factor 1/sqrt(2 pi), so its
// log-likelihood exceeds the usual one by N ln sqrt(2 pi); the Poisson component takes the distinct
// values as consecutive whole numbers from the smallest on and leaves out the factorials.
#pragma once

#include "numlib/types.h"

enum Tmixdistribution { mixnormal = 1, mixexponential = 2, mixpoisson = 3 };

// Stop codes of the EM routine (0: converged).
constexpr int mixbadproportion = 2; // a proportion above 1 or not above 0, or a class of density 0
constexpr int mixbadmean = 3;       // a mean outside the range of the values
constexpr int mixbadsigma = 4;      // a normal standard deviation not above 0
constexpr int mixequalmeans = 8;    // two normal groups with equal means and different deviations
constexpr int mixequalgroups = 9;   // two normal groups with equal means and deviations
constexpr int mixcapped = 10;       // stopped after mixmaxiterations
constexpr int mixmaxiterations = 10000;

// The values grouped into their distinct values x[1..m] (ascending) with frequencies n[1..m].
struct Tmixdata {
    int m = 0, limit = 0; // distinct values, number of values N
    TarrayD x, n;
};
// Groups the values vec[1..N], which must be sorted ascending.
Tmixdata mixgroup(const TarrayD& vec, int N);

// The EM iteration from alpha, mu, sigma (groups 1..g; sigma read for the normal model only), which
// it updates in place, until the log-likelihood changes by at most tol. logl receives the
// log-likelihood of the last complete E-step and stays as it was when the first iteration already
// stops; ifault the stop code.
void mixture(const Tmixdata& d, int a, int g, TarrayD& alpha, TarrayD& mu, TarrayD& sigma, double tol, double& logl,
             int& counter, int& ifault);

struct Tmixresult {
    bool failed = true; // no start accepted
    double logl = 0;    // of the best start
    bool aicdefined = false;
    double aicc = 0; // corrected Akaike criterion; defined when N - k - 1 > 0
};
// Five starts with proportions 1/g, means min + U (max - min) (U uniform on [0, 1) from the platform
// generator, group by group) and standard deviations s/g, each run to tol 0.00001; a start is
// accepted when it did not stop with code 4 and its log-likelihood exceeds the best so far. The best
// start's parameters go to pk, mk, sk, which the caller sizes for g groups (kept where no start is
// accepted). vec[1..N] is sorted ascending.
Tmixresult mixturecompute(TarrayD& vec, int N, int g, int a, TarrayD& pk, TarrayD& mk, TarrayD& sk);

// p times the full density of group (mu, sigma) at x, as the assignment table and the curves use it;
// 0 for a normal group with sigma^2 not above 0.
double mixdensity(int a, double p, double mu, double sigma, double x);
