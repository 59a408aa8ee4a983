/*
 * Turns three typed counts into the ratio (a + c)/(b + c) and three 95% intervals for it.
 * countratio parses and checks the texts, stops at the first complaint, and hands valid counts to
 * countratiointervals, which does no checking of its own. Both simulations fill the same 1-based
 * array in turn, and countbounds sorts it and picks the bounds before it is overwritten.
 */
#include "analyses/univariate/countratio.h"

#include <charconv>
#include <cmath>

#include "numlib/random.h"
#include "numlib/stats.h"
#include "numlib/types.h"

namespace {

constexpr int countreplicates = 99999;

// A count as typed: an optional sign and digits forming a 32-bit integer; negative counts are refused.
bool readtypedcount(const std::string& s, long long& v) {
    // from_chars accepts a minus but no plus, so a plus is skipped by hand. The text "+-5" then
    // parses as -5 and fails the sign test below.
    size_t from = s.size() > 0 && s[0] == '+' ? 1 : 0;
    if (from == s.size())
        return false;
    const char* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data() + from, end, v);
    return ec == std::errc() && ptr == end && v >= 0 && v <= 2147483647;
}

// The bounds at positions trunc(0.025 * 100000) and trunc(0.975 * 100000) of the sorted values.
void countbounds(TarrayD& values, double& low, double& high) {
    heapsort(countreplicates, values);
    // Of the 99999 values, 2499 lie before position 2500 and 2499 after 97500, so both tails are
    // equal.
    low = values[2500];
    high = values[97500];
}

} // namespace

Tcountratioresult countratiointervals(long long a, long long b, long long c) {
    Tcountratioresult res;
    const double N = static_cast<double>(a + b + c);
    res.N = a + b + c;
    res.r = static_cast<double>(a + c) / static_cast<double>(b + c);
    const double pa = a / N, pc = c / N;
    // On this scale the standard error is about sqrt(1/(4N)) whatever the proportion, 0.041 for N
    // = 150.
    const double ta = std::asin(std::sqrt(pa)), tc = std::asin(std::sqrt(pc)), s = std::sqrt(1.0 / (4.0 * N));
    TarrayD values(static_cast<size_t>(countreplicates) + 1, 0.0), z(2 * static_cast<size_t>(countreplicates) + 1);
    gasdevfill(z, 2 * countreplicates);
    for (int i = 1; i <= countreplicates; ++i) {
        const double qa = std::pow(std::sin(ta + s * z[2 * i - 1]), 2), qc = std::pow(std::sin(tc + s * z[2 * i]), 2);
        values[i] = (qa + qc) / (1.0 - qa);
    }
    countbounds(values, res.paramlow, res.paramhigh);
    // The share of b in what a leaves, b/(b + c); b + c > 0 keeps the divisor above zero.
    const double pb = (b / N) / (1.0 - pa);
    for (int i = 1; i <= countreplicates;) {
        const long long as = bnldev(res.N, pa);
        if (res.N - as < 1)
            continue;
        const long long bs = bnldev(res.N - as, pb);
        values[i++] = static_cast<double>(res.N - bs) / static_cast<double>(res.N - as);
    }
    countbounds(values, res.percentlow, res.percenthigh);
    // Mirrors the percentile bounds about r, so they swap places: r = 1 with 0.8 and 1.3 gives 0.7
    // and 1.2.
    res.simplelow = 2.0 * res.r - res.percenthigh;
    res.simplehigh = 2.0 * res.r - res.percentlow;
    return res;
}

Tcountratioresult countratio(const std::string& a, const std::string& b, const std::string& c) {
    static const char* const complaints[3] = {"Invalid value for a<br>", "Invalid value for b<br>",
                                              "Invalid value for c<br>"};
    long long v[3];
    const std::string* texts[3] = {&a, &b, &c};
    for (int k = 0; k < 3; ++k)
        if (!readtypedcount(*texts[k], v[k])) {
            Tcountratioresult res;
            res.error = complaints[k];
            return res;
        }
    if (v[1] + v[2] == 0) {
        Tcountratioresult res;
        res.error = "b+c must be > 0<br>";
        return res;
    }
    return countratiointervals(v[0], v[1], v[2]);
}
