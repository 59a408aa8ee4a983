// Species-abundance models of one column of abundances: the geometric series, Fisher's log series,
// the broken stick and the left-truncated log-normal over doubling classes (octaves), each with a
// chi-square test of observed against expected values. The window "Abundance distribution models"
// turns the numbers into its result lines, graph and table.
//
// Arrays are used from index 1. Ranks run from the most abundant species (rank 1) downwards.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "numlib/types.h"

// The kept abundances of one column: S positive present values.
struct Tabundancedata {
    int n = 0;       // S, the number of species kept
    TarrayD vec1;    // ranks 1 .. S
    TarrayD vec2;    // abundances in descending order
    TarrayD vec2log; // their base-10 logarithms
};
// Keeps the values above 0 that are not missing, in row order, and sorts them (zeros, negatives and
// missing values are dropped without notice). False, with data unchanged, when fewer than two remain.
bool abundancedata(const TarrayD& values, int count, Tabundancedata& data);

// Chi-square goodness of fit of observed bins[1..nbins] against expected ebins[1..nbins] with knstrn
// constraints: df = nbins - knstrn, chsq = sum (O - E)^2 / E, prob = Q(df/2, chsq/2). Returns 0, or
// 1 when df <= 0 ("too few bins", nothing else set), or 2 when an expected value is not above 0
// ("bad expected number", df set).
int chsone(const TarrayD& bins, const TarrayD& ebins, int nbins, int knstrn, double& df, double& chsq, double& prob);
// The test as the models run it: only the pairs with expected value at least 2 take part.
struct Tabundchi {
    int error = 1; // chsone's code: 0 when the statistic and p below are defined
    double df = 0, chsq = 0, prob = 0;
};
Tabundchi abundancechi(const TarrayD& observed, const TarrayD& expected, int count, int knstrn);

// The exponential integral E1(x) in extended precision (continued fraction above 1, power series
// otherwise; at most 100 terms, relative accuracy 1e-7); 0 for x <= 0. On failure the message
// ("Continued fraction failed in expint" or "Series failed in expint") is set and the result is
// -2147483647.
long double expint(double x, std::string& message);

// Cohen's auxiliary function theta(gamma) of the left-truncated normal, interpolated in a table of
// abundthetacount values at gamma = 0.050 .. 0.859; 0 below 0.05 and from 0.860 on. Between 0.859
// and 0.860 the last entry is taken.
constexpr int abundthetacount = 810;
double abundthetaentry(int i); // entry i (1 .. 810) at gamma = 0.049 + i/1000; 0 outside
double THETA(double gamma);
// The standard normal distribution function by the seven-digit polynomial of Abramowitz and Stegun
// (26.2.17).
double PROB(double x);

// The models in the order of the window's list.
enum Tabundmodel { abundgeometric = 0, abundlogseries = 1, abundbrokenstick = 2, abundlognormal = 3 };

// The outcome of one model.
enum class Tabundstatus {
    ok,
    failed,       // an error message; result lines and table unchanged, nothing drawn
    expintfailed, // log series: its first two lines are set (the third emptied); nothing drawn
};

struct Tabundancefit {
    Tabundstatus status = Tabundstatus::ok;
    std::vector<std::string> messages; // error dialogs, in order
    // The model's two parameters: k (geometric; the second unused), alpha and x (log series),
    // mean and variance (log-normal); none for the broken stick.
    double par1 = 0, par2 = 0;
    Tabundchi chi;
    std::string xtitle, ytitle;
    // Rank models: observed and expected values by rank 1 .. S, in the plotted units (log10 with the
    // log scale; the geometric series' expected log10 is a + b r).
    TarrayD obs, expected;
    // Geometric series on the log scale: the model is one straight line from (1, a + b) to (S, a + bS).
    bool straightline = false;
    double intercept = 0, slope = 0; // geometric: log10 abundance = intercept + slope · rank
    // Log-normal: species per octave 1 .. 17 (16 and 17 always empty) and the model curve of 31
    // points at octave positions 1, 1.5, .., 16.
    TarrayD octaves, curvex, curvey;
};

// Fits the model to the kept abundances; logscale selects the log10 units of the rank models.
Tabundancefit abundancefit(const Tabundancedata& data, int model, bool logscale);

// The log series' starting x for N/S (first table row after the second whose threshold exceeds it).
double logseriesstart(double ratio);
// The log series' refined x for S species and N individuals (the refinement stops at the last x
// below 1 when f never falls below S/N).
double logseriesx(int S, double N);
