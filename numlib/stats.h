// Descriptive statistics, sorting, selection and ranking, straight-line fitting, gap filling and
// the taxon sets of the unitary associations method.
// Vectors are used from index 1; a routine without an explicit length works on entries 1 to the
// highest index. Which routines skip missing values (MISSING) is stated routine by routine.
#pragma once

#include <array>
#include <bitset>

#include "numlib/types.h"

// Magnitude scaling. Sums of squares and higher powers overflow for values beyond about 1e154 and
// lose their digits below about 1e-154, so the statistics are computed on values multiplied by a
// power of two that brings the largest magnitude to order 1 whenever it lies outside [2^-100, 2^100]
// (multiplying by a power of two is exact). Data within that range are used as they are, so their
// results are unchanged to the last bit; scale-free statistics of extreme data equal those of the
// same data rescaled, and a statistic that is truly out of range is infinite or 0.

// The exponent e for which 2^-e brings the largest magnitude among the present entries of v[1..n]
// into [0.5, 1); 0 when that magnitude lies within [2^-100, 2^100], when every entry is 0 or
// missing, and when an entry is infinite or NaN.
int magnitudeexponent(const double* v, int n);
// v itself when magnitudeexponent of v[1..n] is 0 (e is set to 0); otherwise store, filled with
// v[1..n] multiplied by 2^-e (missing values stay missing), with store[0] = 0.
const TarrayD& moderatevalues(const TarrayD& v, int n, TarrayD& store, int& e);

// a / b, or the whole number nearest to it when it lies within 1e-9 (relative) of one: the
// count of steps b in a span a that is a whole number of them in exact arithmetic does not
// depend on the rounding of a and b (times at calendar years, or in other units).
double wholequotient(double a, double b);

// Descriptive statistics; none changes its argument. Means, variances, standard deviations and
// moments are computed on scaled values where the magnitudes are extreme (see above).

// Sum of the present entries (missing values skipped); 0 for an empty vector.
double vecsum(const TarrayD& v);
// Mean of the present entries; 0 when there is none.
double vecmean(const TarrayD& v);
// Mean of v[1..n] (no missing values), summed about v[1]: the mean of a raw sum of values far from
// 0 is rounded by their offset times 1e-16, a shift that every deviation from it would carry; a
// constant vector has exactly its value as mean. NaN for n < 1.
double shiftedmean(const double* v, int n);
// Sample variance (divisor k - 1) of the k present entries; 0 when k < 2. Infinite when the
// variance exceeds the largest number.
double vecvar(const TarrayD& v);
// Square root of vecvar (finite also where the variance overflows).
double vecstd(const TarrayD& v);
// Median of all entries (missing values count as numbers); 0 for a vector without entries.
double vecmedian(const TarrayD& v);
// lo + (hi - lo) f for 0 <= f <= 1, also where hi - lo exceeds the largest number.
double interpolate(double lo, double hi, double f);
// Sample skewness; mean and standard deviation skip missing values, the sum runs over all entries.
// 0 for fewer than 3 entries or without spread.
double vecskew(const TarrayD& v);
// Sample excess kurtosis, computed like vecskew; 0 without spread.
double veckurt(const TarrayD& v);
// Geometric mean of all entries; 0 as soon as an entry is <= 0, and for a vector without entries.
double vecgeomean(const TarrayD& v);
// Percentile at fraction p of an ascending vector (position p (n + 1), linear interpolation).
// Positions before the first entry give v[1], after the last v[n]; 0 for a vector without entries.
double vecpercentile(const TarrayD& v, double p);
// Sample covariance of the pairs i = 1..n with both values present; 0 with fewer than two pairs.
double veccov(const TarrayD& x, const TarrayD& y, int n);

// Sorting, selection and ranking (ascending).

// Sorts a[1..n] in place, ascending. n < 2 changes nothing. With a NaN, or with both +0 and -0, the
// order is the heap sort's (not stable); otherwise the sorted order is unique and a radix sort
// gives it faster.
void heapsort(int n, TarrayD& a);
// Sorts a[1..n] in place and applies every move to b[1..n]. n < 2 changes nothing.
void heapsort2(int n, TarrayD& a, TarrayD& b);
// The k-th smallest of a[1..n] (quickselect); a is rearranged with that value at a[k].
// k below 1 or above n is taken as 1 or n; n < 1 returns 0 without touching a.
double selectkth(int k, int n, TarrayD& a);
// Replaces the ascending w[1..n] by ranks 1..n, ties by their mean rank; s = sum of t^3 - t over
// the runs of ties.
void crank(int n, TarrayD& w, double& s);

// Straight-line fit y = a + b x over the pairs i = 1..n with x and y present, optionally weighted
// by 1/sig^2 and optionally through the origin. chi2 is the chi-square (weighted) or the residual
// sum of squares, q the goodness-of-fit probability (1 when unweighted). err is set when the fit is
// impossible (no complete pair, or x without spread); then only b (0) and err are defined.
// Unweighted with two pairs the residual scale is taken as 0 (siga = sigb = 0).
void linfit(const TarrayD& x, const TarrayD& y, int n, const TarrayD& sig, bool weighted, double& a, double& b,
            double& siga, double& sigb, double& chi2, double& q, bool zerointercept, bool& err);

// Imputation and gap filling.

// Replaces every missing entry of m[1..rows][1..cols] by the mean of the present entries of its
// column (rows = highest row index, cols = highest index of row 0). A column without any present
// entry is left as it is.
void meanimpute(TarrayDD& m);
// Fills missing entries of a series: leading and trailing runs take the nearest present value,
// inner runs are interpolated linearly by index. A series without present values is unchanged.
void interpolatemissing(TarrayD& v);

// Taxon sets: members 0..4095, member i is bit i mod 256 of block i div 256. Plain values.
using setofbyte16 = std::array<std::bitset<256>, 16>;

void clearbigset(setofbyte16& s);
// True when i is a member; negative i and i above 4095 are never members.
bool inbigset(int i, const setofbyte16& s);
// Adds i; negative i and i above 4095 are ignored.
void includebigset(setofbyte16& s, int i);
