// Confidence intervals of the ratio r = (a + c)/(b + c) of three counts: one by simulation on the
// arcsine scale ("parametric") and two from a multinomial bootstrap ("simple" and "percentile").
//
// Random draws (the library's generator): 99999 pairs of gasdev (z1, z2 in that order) for the
// parametric interval, then for each of 99999 bootstrap replicates a* = bnldev(N, a/N), repeated
// while N - a* < 1, and b* = bnldev(N - a*, (b/N)/(1 - a/N)).
#pragma once

#include <string>

struct Tcountratioresult {
    // The complaint about the input ("Invalid value for a<br>", "b+c must be > 0<br>"); empty when
    // the intervals were computed.
    std::string error;
    double r = 0;
    long long N = 0;
    double paramlow = 0, paramhigh = 0, simplelow = 0, simplehigh = 0, percentlow = 0, percenthigh = 0;
};

// Reads the three typed counts (whole numbers >= 0) and computes the intervals.
Tcountratioresult countratio(const std::string& a, const std::string& b, const std::string& c);
// The intervals of valid counts (b + c > 0).
Tcountratioresult countratiointervals(long long a, long long b, long long c);
