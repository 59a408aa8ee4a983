/*
 * Fits one of four abundance models to a ranked column and tests the expected values by
 * chi-square. Raw values are first reduced to a descending list with ranks and logs, and the
 * dispatcher hands that list to one fitting routine, which fills a fresh result with parameters,
 * titles, plot values and test. The rank models compute expected abundances in plain units for the
 * test and convert to log10 just for display; the log-normal works on counts per doubling class
 * instead. Problems are returned as status and messages, so nothing here talks to the window.
 */
#include "analyses/model/abundance.h"

#include <cmath>

#include "numlib/distributions.h"
#include "numlib/stats.h"

// Equal values are kept as separate ranks. The output is not touched until the count has been
// checked, which lets a refused column leave the caller's data as they were.
bool abundancedata(const TarrayD& values, int count, Tabundancedata& data) {
    // The dummy element at index 0 makes the array 1-based, so the number kept is the size minus
    // one.
    TarrayD kept(1, 0.0);
    for (int i = 1; i <= count; ++i) {
        const double v = values[static_cast<size_t>(i)];
        // Zero and negative values must go, because log10 is taken of each kept value below.
        if (v > 0 && !ismissing(v))
            kept.push_back(v);
    }
    const int S = static_cast<int>(kept.size()) - 1;
    if (S < 2)
        return false;
    data.n = S;
    data.vec1.assign(static_cast<size_t>(S + 1), 0.0);
    data.vec2log.assign(static_cast<size_t>(S + 1), 0.0);
    // Descending by negating, sorting ascending and negating back.
    for (int i = 1; i <= S; ++i)
        kept[static_cast<size_t>(i)] = -kept[static_cast<size_t>(i)];
    heapsort(S, kept);
    for (int i = 1; i <= S; ++i) {
        const auto k = static_cast<size_t>(i);
        kept[k] = -kept[k];
        data.vec1[k] = i;
        data.vec2log[k] = std::log10(kept[k]);
    }
    // The move comes last, since the ranks and logs above are still read from this array.
    data.vec2 = std::move(kept);
    return true;
}

// The outputs are filled as the sum proceeds: after code 2, chsq holds a partial sum and prob has
// not been set, so callers must look at the code before using them.
int chsone(const TarrayD& bins, const TarrayD& ebins, int nbins, int knstrn, double& df, double& chsq, double& prob) {
    df = nbins - knstrn;
    if (df <= 0)
        return 1;
    chsq = 0;
    for (int j = 1; j <= nbins; ++j) {
        const double e = ebins[static_cast<size_t>(j)];
        if (e <= 0)
            return 2;
        const double d = bins[static_cast<size_t>(j)] - e;
        chsq += d * d / e;
    }
    // gammq is the upper incomplete gamma function Q, which turns the statistic into the
    // probability of a value at least as large.
    prob = gammq(0.5 * df, 0.5 * chsq);
    return 0;
}

// Pairs with a small expected value are dropped, not pooled with a neighbour, and the degrees of
// freedom come from the pairs left. With expected values 5, 3 and 1 and two constraints, two bins
// remain, df is 0 and the error code is 1.
Tabundchi abundancechi(const TarrayD& observed, const TarrayD& expected, int count, int knstrn) {
    TarrayD bins(1, 0.0), ebins(1, 0.0);
    for (int i = 1; i <= count; ++i)
        if (expected[static_cast<size_t>(i)] >= 2) {
            bins.push_back(observed[static_cast<size_t>(i)]);
            ebins.push_back(expected[static_cast<size_t>(i)]);
        }
    Tabundchi c;
    c.error = chsone(bins, ebins, static_cast<int>(bins.size()) - 1, knstrn, c.df, c.chsq, c.prob);
    return c;
}

// The message is set on failure but never cleared here, so the caller must pass an empty string
// and test it afterwards.
long double expint(double xin, std::string& message) {
    constexpr int maxit = 100;
    constexpr long double euler = 0.5772156649L, fpmin = 1e-30L, eps = 1e-7L;
    const long double x = xin;
    if (x <= 0)
        return 0;
    if (x > 1) {
        // Continued fraction by the modified Lentz method.
        long double b = x + 1, c = 1 / fpmin, d = 1 / b, h = d;
        for (int i = 1; i <= maxit; ++i) {
            // The partial numerators are -1, -4, -9 and so on, while b grows by 2 from x + 1. Each
            // pass multiplies h by the ratio of successive convergents, and the loop ends when
            // that ratio is within eps of 1.
            const long double an = -static_cast<long double>(i) * i;
            b += 2;
            d = 1 / (an * d + b);
            c = b + an / c;
            const long double del = c * d;
            h *= del;
            if (std::fabs(del - 1) < eps)
                return h * std::exp(-x);
        }
        message = "Continued fraction failed in expint";
        return -2147483647.0L;
    }
    // The series is -ln x - euler minus the sum of (-x)^i / (i · i!), with fact holding (-x)^i /
    // i!. For x = 1 the added terms are 1, -0.25, 0.0556 and so on, leading to about 0.2194.
    long double ans = -std::log(x) - euler, fact = 1;
    for (int i = 1; i <= maxit; ++i) {
        fact *= -x / i;
        const long double del = -fact / i;
        ans += del;
        if (std::fabs(del) < std::fabs(ans) * eps)
            return ans;
    }
    message = "Series failed in expint";
    return -2147483647.0L;
}

double THETA(double gamma) {
    // The negated comparison also sends a gamma that is not a number to 0; it would otherwise
    // reach the conversion to int.
    if (!(gamma >= 0.05) || gamma >= 0.86)
        return 0;
    // The offset lies a hair below 0.049, so that a gamma on a table point is not truncated to the
    // entry before it. Gamma 0.1234 gives u = 74.40001, hence entry 74 (gamma 0.123) and t = 0.4.
    const double u = (gamma - 0.04899999) * 1000;
    const int i = static_cast<int>(u);
    const double t = u - i;
    // The small offset can push a gamma within 1e-8 of 0.86 to index 811, past the table.
    if (i > abundthetacount)
        return 0;
    // The last entry has no right-hand neighbour: it holds up to 0.860.
    if (i == abundthetacount)
        return abundthetaentry(i);
    return abundthetaentry(i) + t * (abundthetaentry(i + 1) - abundthetaentry(i));
}

// The polynomial gives the upper tail beyond |x|; by symmetry that is the answer for negative x,
// and its complement is the answer for positive x. At x = 0 the tail is about 0.5.
double PROB(double x) {
    const double t = 1 / (1 + 0.2316419 * std::fabs(x));
    const double q = 0.3989423 * std::exp(-x * x / 2) * t *
                     (0.3193815 + t * (-0.3565638 + t * (1.781478 + t * (-1.821256 + t * 1.330274))));
    return x > 0 ? 1 - q : q;
}

namespace {

// Rows of the log series' start table: N/S threshold and starting x.
constexpr double logserieststart[35][2] = {
    {0, 0},         {1.443, 0.5},    {1.637, 0.6},    {1.938, 0.7},      {2.483, 0.8},     {2.987, 0.85},
    {3.909, 0.9},   {4.198, 0.91},   {4.551, 0.92},   {4.995, 0.93},     {5.567, 0.94},    {6.34, 0.95},
    {7.458, 0.96},  {9.214, 0.97},   {12.53, 0.98},   {15.63, 0.985},    {21.47, 0.99},    {23.38, 0.991},
    {25.68, 0.992}, {28.58, 0.993},  {32.38, 0.994},  {37.48, 0.995},    {45.11, 0.996},   {57.21, 0.997},
    {80.33, 0.998}, {144.6, 0.999},  {175.1, 0.9992}, {224.5, 0.9994},   {319.4, 0.9996},  {586.9, 0.9998},
    {1086, 0.9999}, {2020, 0.99995}, {8696, 0.99999}, {16390, 0.999995}, {71430, 0.999999}};

double abundlog10(double v, bool logscale) { return logscale ? std::log10(v) : v; }

// The observed and expected values by rank in the plotted units, and the test of the expected
// abundances with knstrn constraints.
void rankresults(const Tabundancedata& d, const TarrayD& expected, bool logscale, int knstrn, Tabundancefit& f) {
    const int S = d.n;
    f.obs.assign(static_cast<size_t>(S + 1), 0.0);
    f.expected = f.obs;
    for (int r = 1; r <= S; ++r) {
        const auto k = static_cast<size_t>(r);
        f.obs[k] = abundlog10(d.vec2[k], logscale);
        f.expected[k] = abundlog10(expected[k], logscale);
    }
    f.chi = abundancechi(d.vec2, expected, S, knstrn);
}

// Fits a straight line to log10 abundance against rank. Each failure returns before parameters or
// plot values are set, leaving just the titles, the status and a message.
void geometricfit(const Tabundancedata& d, bool logscale, Tabundancefit& f) {
    const int S = d.n;
    f.xtitle = "Rank";
    f.ytitle = logscale ? "log Abundance" : "Abundance";
    if (vecstd(d.vec1) == 0) {
        f.status = Tabundstatus::failed;
        f.messages.emplace_back("Zero variance on X");
        return;
    }
    // Equal abundances have no spread in their logs, so there is no decline with rank to fit.
    if (vecstd(d.vec2log) == 0) {
        f.status = Tabundstatus::failed;
        f.messages.emplace_back("Zero variance on Y");
        return;
    }
    double a = 0, b = 0, siga = 0, sigb = 0, chi2 = 0, q = 0;
    bool err = false;
    linfit(d.vec1, d.vec2log, S, TarrayD(), false, a, b, siga, sigb, chi2, q, false, err);
    if (err) {
        f.status = Tabundstatus::failed;
        f.messages.emplace_back("Error in regression");
        return;
    }
    f.intercept = a;
    f.slope = b;
    // The slope is the log10 of the ratio between neighbouring ranks, so a slope of -0.30103 means
    // that each species has half the abundance of the one before, and k = 0.5.
    f.par1 = 1 - std::pow(10.0, b);
    TarrayD expected(static_cast<size_t>(S + 1), 0.0);
    f.obs.assign(static_cast<size_t>(S + 1), 0.0);
    f.expected = f.obs;
    for (int r = 1; r <= S; ++r) {
        const auto k = static_cast<size_t>(r);
        // The test needs plain abundances whatever the plot shows, so they are kept in a local
        // array apart from the plotted values.
        expected[k] = std::pow(10.0, a + b * r);
        f.obs[k] = abundlog10(d.vec2[k], logscale);
        f.expected[k] = logscale ? a + b * r : expected[k];
    }
    f.straightline = logscale;
    f.chi = abundancechi(d.vec2, expected, S, 2);
}

// The expected abundance of rank r is N/S times the sum of 1/i for i = r to S. With S = 3 and N =
// 30 this gives 18.33, 8.33 and 3.33 for ranks 1 to 3, which add up to N again.
void brokenstickfit(const Tabundancedata& d, bool logscale, Tabundancefit& f) {
    const int S = d.n;
    f.xtitle = "Rank";
    f.ytitle = logscale ? "log Abundance" : "Abundance";
    double N = 0;
    for (int i = 1; i <= S; ++i)
        N += std::trunc(d.vec2[static_cast<size_t>(i)]);
    TarrayD expected(static_cast<size_t>(S + 1), 0.0);
    double sum = 0;
    // Running from the last rank upwards lets one running sum serve all ranks.
    for (int r = S; r >= 1; --r) {
        sum += 1.0 / r;
        expected[static_cast<size_t>(r)] = N / S * sum;
    }
    rankresults(d, expected, logscale, 1, f);
}

// The step of the expected-abundance search at abundance a; at exactly 2000 the previous step.
double logseriesstep(double a, double previous) {
    if (a < 300)
        return 0.1;
    if (a < 500)
        return 1;
    if (a < 1000)
        return 2;
    if (a < 2000)
        return 5;
    if (a > 2000)
        return 10;
    return previous;
}

// Gets x from logseriesx, derives alpha, and then searches each rank's expected abundance
// numerically with expint. Both parameters are stored before the search, so they are available
// even if expint fails.
void logseriesfit(const Tabundancedata& d, bool logscale, Tabundancefit& f) {
    const int S = d.n;
    f.xtitle = "Rank";
    f.ytitle = logscale ? "log Abundance" : "Abundance";
    double N = 0;
    for (int i = 1; i <= S; ++i)
        N += d.vec2[static_cast<size_t>(i)];
    const double x = logseriesx(S, N);
    const double alpha = N * (1 - x) / x;
    f.par1 = alpha;
    f.par2 = x;
    // Expected abundance of each rank: alpha E1(a ln(1 + alpha/N)) = r, by steps in a. The step is
    // carried over from rank to rank; before the first pass it follows N.
    double w = N < 500 ? 1 : N < 1000 ? 2 : N < 2000 ? 5 : N > 2000 ? 10 : 0;
    // As alpha / N equals (1 - x) / x, this factor is the same as -ln x.
    const double lnfactor = std::log(1 + alpha / N);
    TarrayD expected(static_cast<size_t>(S + 1), 0.0);
    for (int r = 1; r <= S; ++r) {
        double a = std::trunc(N / (r + 1));
        bool up = false, down = false;
        int evaluations = 0;
        for (;;) {
            // Having moved both up and down means that the solution has been crossed, which is as
            // close as the current step allows.
            if (up && down)
                break;
            w = logseriesstep(a, w);
            // A new empty string for each call, because a non-empty one is the sign of failure.
            std::string message;
            const long double e = expint(a * lnfactor, message);
            if (!message.empty()) {
                f.status = Tabundstatus::expintfailed;
                f.messages.push_back(message);
                return;
            }
            const double dd = static_cast<double>(alpha * e - r);
            // Limits the work for one rank when the steps are small compared with the distance to
            // go.
            if (++evaluations > 3000)
                break;
            // E1 falls as its argument grows, so a positive difference means that a is still too
            // small. Moving down is allowed only while a stays above 0.
            if (dd > 0.001) {
                a += w;
                up = true;
            } else if (dd < -0.001 && a - w > 0) {
                a -= w;
                down = true;
            } else
                break;
        }
        expected[static_cast<size_t>(r)] = a - w;
    }
    double sum = 0;
    for (int r = 1; r <= S; ++r)
        sum += expected[static_cast<size_t>(r)];
    // Scales the expected abundances so that they sum to N, the same total as the observed ones,
    // before they are tested.
    for (int r = 1; r <= S; ++r)
        expected[static_cast<size_t>(r)] *= N / sum;
    rankresults(d, expected, logscale, 2, f);
}

// Estimates mean and variance of log10 abundance, corrects them for the species hidden below
// abundance 0.5, and spreads the estimated total over the octaves. The log scale option has no
// part in it.
void lognormalfit(const Tabundancedata& d, Tabundancefit& f) {
    const int S = d.n;
    f.xtitle = "Octave";
    f.ytitle = "Species per octave";
    // Octave c holds 2^(c-1) <= abundance < 2^c, c = 1 .. 15; octave 16 (and the 17th entry of
    // the bars) stays empty.
    TarrayD counts(18, 0.0);
    int counted = 0;
    double sy = 0, syy = 0;
    for (int i = 1; i <= S; ++i) {
        // An abundance of 5 falls in octave 3, which runs from 4 to below 8. Values below 1 or
        // from 32768 on match no octave and are left out of the mean and variance too.
        const double v = d.vec2[static_cast<size_t>(i)];
        double lower = 1;
        for (int c = 1; c <= 15; ++c, lower *= 2)
            if (v >= lower && v < 2 * lower) {
                counts[static_cast<size_t>(c)] += 1;
                ++counted;
                const double y = std::log10(v);
                sy += y;
                syy += y * y;
                break;
            }
    }
    // The variance below divides by the count less one.
    if (counted < 2) {
        f.status = Tabundstatus::failed;
        f.messages.emplace_back("Too few species for the log-normal");
        return;
    }
    const double nc = counted;
    const double ybar = sy / nc, s2 = (syy - sy * sy / nc) / (nc - 1);
    const double x0 = std::log10(0.5);
    // Every counted value is at least 1, so ybar is at least 0 and lies above x0 (about -0.301);
    // the divisor cannot be 0.
    const double gamma = s2 / ((ybar - x0) * (ybar - x0));
    const double theta = THETA(gamma);
    // The correction shifts the mean down and raises the variance. With theta = 0 both keep their
    // sample values.
    const double mu = ybar - theta * (ybar - x0);
    const double sigma2 = s2 + theta * (ybar - x0) * (ybar - x0);
    const double sigma = std::sqrt(sigma2);
    // The counted species are only the part of the curve above x0. If a fifth of the curve lies
    // below it, 40 counted species stand for 50.
    const double shat = nc / (1 - PROB((x0 - mu) / sigma));
    f.par1 = mu;
    f.par2 = sigma2;
    const auto F = [&](double v) { return shat * PROB((std::log10(v) - mu) / sigma); };
    const double F0 = shat * PROB((-0.301031 - mu) / sigma);
    TarrayD expected(17, 0.0);
    expected[1] = F(1.5) - F0;
    // The limits lie halfway between whole abundances: octave 3 takes F(7.5) - F(3.5), which
    // covers 4 to 7.
    for (int c = 2; c <= 15; ++c)
        expected[static_cast<size_t>(c)] = F(std::ldexp(1.0, c) - 0.5) - F(std::ldexp(1.0, c - 1) - 0.5);
    expected[16] = F(65533) - F(32767.5);
    f.chi = abundancechi(counts, expected, 16, 2);
    f.octaves = counts;
    f.curvex.assign(32, 0.0);
    f.curvey.assign(32, 0.0);
    for (int k = 1; k <= 31; ++k)
        f.curvex[static_cast<size_t>(k)] = (k + 1) / 2.0;
    f.curvey[1] = F(1.5) - F0;
    // Points are half an octave apart, so the difference is doubled to be in species per octave
    // like the bars. Point 2, at position 1.5, is twice F(2.328) - F(1.5).
    for (int k = 2; k <= 31; ++k)
        f.curvey[static_cast<size_t>(k)] = 2 * (F(std::pow(2.0, f.curvex[static_cast<size_t>(k)]) - 0.5) -
                                                F(std::pow(2.0, f.curvex[static_cast<size_t>(k - 1)]) - 0.5));
}

} // namespace

// Thresholds rise down the table, so the row before the first larger one applies: N/S = 1.8 is
// below 1.938 and starts at 0.6. Ratios from 16390 up share the start 0.999995.
double logseriesstart(double ratio) {
    for (int row = 2; row <= 34; ++row)
        if (logserieststart[row][0] > ratio)
            return logserieststart[row - 1][1];
    return logserieststart[33][1];
}

// Solves (1 - x) / x · -ln(1 - x) = S/N by stepping upwards. The left side falls as x grows, so
// the start must not lie above the solution; the first x that takes it below S/N is returned.
double logseriesx(int S, double N) {
    double x = logseriesstart(N / S);
    const double target = S / N;
    for (;;) {
        const double f = (1 - x) / x * -std::log(1 - x);
        // With more than 4000 species the table value is returned without refinement.
        if (f < target || S > 4000)
            break;
        // The steps shrink as x nears 1, where a small change in x alters alpha by a large
        // proportion.
        const double step = x > 0.985 ? 0.000001 : x > 0.95 ? 0.00001 : 0.0001;
        // With a very large N/S, f may stay above S/N up to the last step below 1: stop there rather
        // than at x = 1, where f is not defined.
        if (x + step >= 1)
            break;
        x += step;
    }
    return x;
}

// Any number other than the three rank models selects the log-normal.
Tabundancefit abundancefit(const Tabundancedata& data, int model, bool logscale) {
    Tabundancefit f;
    switch (model) {
    case abundgeometric:
        geometricfit(data, logscale, f);
        break;
    case abundlogseries:
        logseriesfit(data, logscale, f);
        break;
    case abundbrokenstick:
        brokenstickfit(data, logscale, f);
        break;
    default:
        lognormalfit(data, f);
        break;
    }
    return f;
}
