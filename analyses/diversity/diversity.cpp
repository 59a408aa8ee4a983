/*
 * Computes the indices of one sample and their bootstrap limits. divsample reduces a column to its
 * positive counts and totals, computeone turns these into a Tdivobserved, and value or plotvalue
 * reads one table row out of it. bootstrapone needs both structs of the same sample: it draws
 * replicates serially, computes their indices in parallel blocks, sorts the nine series and reads
 * the limits at two ranks. Menhinick, Margalef and Fisher's alpha have no series of their own;
 * their limits are derived from those of the number of taxa.
 */
#include "analyses/diversity/diversity.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

#include "numlib/distributions.h"
#include "numlib/parallel.h"
#include "numlib/random.h"
#include "numlib/stats.h"

namespace diversity {

// For fixed N the first term rises with alpha from near 0 towards N, so fx has at most one root,
// and none when S >= N.
double fx(int64_t S, double alpha, double N) { return alpha * std::log(1.0 + N / alpha) - static_cast<double>(S); }

double rtbis(int64_t S, double x1, double x2, double xacc, double N) {
    const double y1 = fx(S, x1, N), y2 = fx(S, x2, N);
    // Without a change of sign there is nothing to bisect. Ten taxa among ten individuals give
    // 1000 ln(1.01) - 10 = -0.05 even at alpha = 1000, so both ends are negative and the result is
    // 0. The negated test also turns away a NaN.
    if (!(y1 * y2 < 0.0))
        return 0.0;
    // r starts at the end where fx is negative and the signed step d points to the other end, so
    // the loop works the same whichever way fx runs.
    double r = x1, d = x2 - x1;
    if (!(y1 < 0.0)) {
        r = x2;
        d = x1 - x2;
    }
    // From the width 999.9999 that fisheralpha passes, 25 halvings bring d below 0.00005; the
    // limit of 100 only guards against a tolerance that cannot be reached.
    for (int i = 0; i < 100; ++i) {
        d *= 0.5;
        const double m = r + d;
        const double fm = fx(S, m, N);
        if (fm < 0.0)
            r = m;
        if (std::fabs(d) < xacc || fm == 0.0)
            break;
    }
    return r;
}

double fisheralpha(int64_t S, double N) { return rtbis(S, 0.0001, 1000.0, 0.00005, N); }

} // namespace diversity

using diversity::fisheralpha;

// x[0] is a placeholder, so that taxa are numbered from 1 as in the columns; S therefore is the
// size less one.
Tdivsample divsample(const TarrayD& vec) {
    Tdivsample s;
    s.x.assign(1, 0.0);
    double largest = 0.0;
    for (size_t i = 1; i < vec.size(); ++i) {
        const double v = vec[i];
        if (ismissing(v))
            continue;
        // Tested before the filter below, so a dropped value such as -0.5 sets the flag too.
        if (v != std::trunc(v))
            s.noninteger = true;
        if (!(v > 0.0))
            continue;
        s.x.push_back(v);
        s.N += v;
        // N and Nt part ways for fractional counts: 2.5 and 3.7 give N = 6.2 but Nt = 5. A count
        // of 0.4 is a taxon in S and adds nothing to Nt.
        s.Nt += static_cast<int64_t>(std::trunc(v));
        largest = std::max(largest, v);
        s.F1 += v == 1.0;
        s.F2 += v == 2.0;
    }
    s.S = static_cast<int64_t>(s.x.size()) - 1;
    s.nmax = static_cast<int64_t>(std::trunc(largest));
    return s;
}

bool hasnoninteger(const TarrayD& vec) {
    for (size_t i = 1; i < vec.size(); ++i)
        if (!ismissing(vec[i]) && vec[i] != std::trunc(vec[i]))
            return true;
    return false;
}

// Needs S >= 1; TdiversityForm::compute refuses a sample without positive counts before it gets
// here.
double Tdivobserved::evenness() const { return std::exp(H) / static_cast<double>(S); }
double Tdivobserved::menhinick() const { return static_cast<double>(S) / std::sqrt(N); }
// ln 1 is 0, hence the separate case below two individuals. Five taxa among 100 individuals give 4
// / 4.605 = 0.87.
double Tdivobserved::margalef() const {
    return Nt >= 2 ? static_cast<double>(S - 1) / std::log(static_cast<double>(Nt)) : 0.0;
}
bool Tdivobserved::hasequitability() const { return S >= 2; }
double Tdivobserved::equitability() const {
    return S >= 2 ? H / std::log(static_cast<double>(S)) : std::numeric_limits<double>::quiet_NaN();
}
double Tdivobserved::berger() const { return static_cast<double>(nmax) / N; }

double Tdivobserved::value(Tdivrow row) const {
    switch (row) {
    case dvTaxa:
        return static_cast<double>(S);
    case dvIndividuals:
        return static_cast<double>(Nt);
    case dvDominance:
        return D;
    case dvSimpson:
        return 1.0 - D;
    case dvShannon:
        return H;
    case dvEvenness:
        return evenness();
    case dvBrillouin:
        return brillouin;
    case dvMenhinick:
        return menhinick();
    case dvMargalef:
        return margalef();
    case dvEquitability:
        return equitability();
    case dvFisher:
        return alpha;
    case dvBerger:
        return berger();
    case dvChao1:
        return chao1;
    default:
        return 0.0;
    }
}

// Menhinick and Berger-Parker are divided by Nt here because the centered limits of bootstrapone
// are built around the same quotients; the dot then sits in the middle of its error bar. For whole
// counts N equals Nt and this agrees with value.
double Tdivobserved::plotvalue(Tdivrow row) const {
    const double nt = static_cast<double>(Nt);
    switch (row) {
    case dvMenhinick:
        return static_cast<double>(S) / std::sqrt(nt);
    case dvBerger:
        return static_cast<double>(nmax) / nt;
    case dvEquitability:
        return S >= 2 ? equitability() : 0.0;
    default:
        return value(row);
    }
}

// Needs at least one taxon, as every share is a count over N. The F1 and F2 of the sample serve
// Chao-1 alone.
Tdivobserved computeone(const Tdivsample& s, bool unbiased) {
    Tdivobserved o;
    o.S = s.S;
    o.N = s.N;
    o.Nt = s.Nt;
    o.nmax = s.nmax;
    const double N = s.N;
    double d = 0.0, h = 0.0, lg = 0.0;
    for (int64_t i = 1; i <= s.S; ++i) {
        const double x = s.x[static_cast<size_t>(i)];
        const double p = x / N;
        // Counts 6, 3 and 1 give D = 0.36 + 0.09 + 0.01 = 0.46 from squared shares, and (30 + 6 +
        // 0) / 90 = 0.4 with the unbiased form.
        d += unbiased ? x * (x - 1.0) : p * p;
        // divsample kept only counts above 0, so the logarithm is finite.
        h -= p * std::log(p);
        lg += lngamma9(x + 1.0);
    }
    o.D = unbiased ? d / (N * (N - 1.0)) : d;
    o.H = unbiased ? h - static_cast<double>(s.S - 1) / (2.0 * N) : h;
    // lngamma9(k + 1) is ln k!, which avoids factorials too large for a double. Counts 6, 3 and 1
    // give (15.104 - 6.579 - 1.792 - 0) / 10 = 0.673.
    o.brillouin = (lngamma9(static_cast<double>(s.Nt) + 1.0) - lg) / N;
    const double f1 = static_cast<double>(s.F1), f2 = static_cast<double>(s.F2);
    // The 1 added to F2 keeps the quotient finite when no taxon has a count of 2. Ten taxa with F1
    // = 4 and F2 = 1 give 10 + 12 / 4 = 13.
    o.chao1 = static_cast<double>(s.S) + f1 * (f1 - 1.0) / (2.0 * (f2 + 1.0));
    o.alpha = fisheralpha(s.S, N);
    return o;
}

bool validbootrep(int64_t B) { return B >= 1 && B <= maxbootrep; }

// For B = 9999 the ranks are 249 and 9749. Below B = 40 the lower product truncates to 0, which is
// no rank, so it is raised to 1.
void bootranks(int32_t B, int32_t& lo, int32_t& hi) {
    lo = std::max<int32_t>(1, static_cast<int32_t>(std::trunc(0.025 * B)));
    hi = std::max<int32_t>(1, static_cast<int32_t>(std::trunc(0.975 * B)));
}

namespace {

// The nine replicate series, in this order.
enum Tbootseries { bsS, bsD, bsSimpson, bsH, bsEquit, bsBerger, bsEven, bsBrill, bsChao1, BOOTSERIES };

// ln k! for k = 0 .. Nt from a table where Nt is small enough, else from lngamma9 directly (the
// same numbers either way).
class Tlnfactorial {
public:
    // The table takes about 8 MB at most; above the bound it stays empty and each call goes to
    // lngamma9. After construction it is only read, so the parallel replicates share one object.
    explicit Tlnfactorial(int64_t nt) {
        if (nt <= 1000000) {
            table.resize(static_cast<size_t>(nt) + 1);
            for (int64_t k = 0; k <= nt; ++k)
                table[static_cast<size_t>(k)] = lngamma9(static_cast<double>(k) + 1.0);
        }
    }
    double operator()(int64_t k) const {
        return k < static_cast<int64_t>(table.size()) ? table[static_cast<size_t>(k)]
                                                      : lngamma9(static_cast<double>(k) + 1.0);
    }

private:
    std::vector<double> table;
};

// The nine indices of one replicate's counts n[1..S] into series[.][r].
void replicateindices(const int64_t* n, int64_t S, double N, double lnfactNt, const Tlnfactorial& lnfact, bool unbiased,
                      std::vector<TarrayD>& series, size_t r) {
    // s counts the taxa this replicate really holds: rare ones often draw 0, so it can fall below
    // S.
    int64_t s = 0, f1 = 0, f2 = 0, maxn = 0;
    double d = 0.0, h = 0.0, lg = 0.0;
    for (int64_t i = 1; i <= S; ++i) {
        const int64_t c = n[i];
        // A count of 0 would bring in 0 times ln 0, a NaN.
        if (c <= 0)
            continue;
        ++s;
        f1 += c == 1;
        f2 += c == 2;
        maxn = std::max(maxn, c);
        const double q = static_cast<double>(c) / N;
        d += unbiased ? static_cast<double>(c) * static_cast<double>(c - 1) : q * q;
        h -= q * std::log(q);
        lg += lnfact(c);
    }
    const double ds = static_cast<double>(s);
    // The same corrections as in computeone; the two must change together, or the centered limits
    // would combine values and widths of different indices.
    if (unbiased) {
        d /= N * (N - 1.0);
        h -= (ds - 1.0) / (2.0 * N);
    }
    // Each replicate writes only to its own slot r, so replicates can run at the same time without
    // locking.
    series[bsS][r] = ds;
    series[bsD][r] = d;
    series[bsSimpson][r] = 1.0 - d;
    series[bsH][r] = h;
    // One taxon would give 0 / ln 1. A NaN has no place in an order and would upset the later
    // sort, so 0 is stored.
    series[bsEquit][r] = s <= 1 ? 0.0 : h / std::log(ds);
    series[bsBerger][r] = static_cast<double>(maxn) / N;
    series[bsEven][r] = s == 0 ? 0.0 : std::exp(h) / ds;
    series[bsBrill][r] = (lnfactNt - lg) / N;
    const double F1 = static_cast<double>(f1), F2 = static_cast<double>(f2);
    series[bsChao1][r] = ds + F1 * (F1 - 1.0) / (2.0 * (F2 + 1.0));
}

} // namespace

// o must come from computeone with the same s and the same unbiased flag, because the centered
// limits add the replicates' half widths to its values.
bool bootstrapone(const Tdivsample& s, const Tdivobserved& o, int32_t B, Tboottype type, bool unbiased,
                  Tdivlimits& lim) {
    if (B < 1 || type == Tboottype::none)
        return false;
    const int64_t S = s.S, Nt = s.Nt;
    const double N = s.N;
    std::vector<TarrayD> series;
    std::unique_ptr<int64_t[]> counts;
    // Replicates are drawn in blocks; each block's indices are computed in parallel.
    const int64_t block = std::clamp<int64_t>((int64_t{1} << 20) / std::max<int64_t>(S + 1, 1), 1, 4096);
    // The series are the large request: nine arrays of B + 1 doubles, about 7.2 GB at the largest
    // B. They are claimed before a random number is drawn or lim is written.
    try {
        series.resize(BOOTSERIES);
        for (TarrayD& v : series)
            v.resize(static_cast<size_t>(B) + 1);
        // Replicate b has the S + 1 cells from b * (S + 1) on, with cell 0 unused. With S = 999 a
        // block holds 1048 replicates.
        counts.reset(new int64_t[static_cast<size_t>(block * (S + 1))]);
    } catch (const std::bad_alloc&) {
        return false;
    }
    TarrayD p(static_cast<size_t>(S) + 1, 0.0);
    for (int64_t i = 1; i <= S; ++i)
        p[static_cast<size_t>(i)] = s.x[static_cast<size_t>(i)] / N;
    const Tlnfactorial lnfact(Nt);
    const double lnfactNt = lnfact(Nt);
    for (int64_t r0 = 1; r0 <= B; r0 += block) {
        const int64_t now = std::min<int64_t>(block, B - r0 + 1);
        // Drawing stays in this serial loop, as the replicates share one generator; the results
        // then do not depend on the number of threads.
        for (int64_t b = 0; b < now; ++b)
            bnldevmultinomial(Nt, p.data(), static_cast<int>(S), counts.get() + b * (S + 1));
        auto one = [&](int b) {
            replicateindices(counts.get() + static_cast<int64_t>(b) * (S + 1), S, N, lnfactNt, lnfact, unbiased, series,
                             static_cast<size_t>(r0 + b));
        };
        // Small blocks are computed in place. With S = 10 and B = 9999 the blocks hold 4096, 4096
        // and 1807 replicates; the last has 1807 * 11 = 19877 cells and runs serially.
        if (now * (S + 1) < 20000)
            for (int b = 0; b < now; ++b)
                one(b);
        else
            parallelfor(static_cast<int>(now), one);
    }
    // Sorting makes the index in a series its rank, which the lambda at relies on. Each series is
    // sorted by itself, so one slot no longer belongs to one replicate.
    parallelfor(BOOTSERIES, [&](int k) { heapsort(B, series[static_cast<size_t>(k)]); });

    int32_t lo = 1, hi = 1;
    bootranks(B, lo, hi);
    const auto at = [&](int k, int32_t rank) { return series[static_cast<size_t>(k)][static_cast<size_t>(rank)]; };
    const double nt = static_cast<double>(Nt);
    const double slo = std::trunc(at(bsS, lo)), shi = std::trunc(at(bsS, hi));
    // Every replicate has Nt individuals, so this interval has no width.
    lim.lo[dvIndividuals] = lim.hi[dvIndividuals] = nt;
    if (type == Tboottype::percentiles) {
        const struct {
            Tdivrow row;
            int k;
        } direct[] = {{dvDominance, bsD},     {dvSimpson, bsSimpson},    {dvShannon, bsH},     {dvEvenness, bsEven},
                      {dvBrillouin, bsBrill}, {dvEquitability, bsEquit}, {dvBerger, bsBerger}, {dvChao1, bsChao1}};
        for (const auto& e : direct) {
            lim.lo[e.row] = at(e.k, lo);
            lim.hi[e.row] = at(e.k, hi);
        }
        // With the divisor fixed, Menhinick and Margalef rise with the number of taxa, so the
        // limits of that number carry over directly.
        lim.lo[dvTaxa] = slo;
        lim.hi[dvTaxa] = shi;
        lim.lo[dvMenhinick] = slo / std::sqrt(N);
        lim.hi[dvMenhinick] = shi / std::sqrt(N);
        lim.lo[dvMargalef] = Nt >= 2 ? (slo - 1.0) / std::log(nt) : 0.0;
        lim.hi[dvMargalef] = Nt >= 2 ? (shi - 1.0) / std::log(nt) : 0.0;
        lim.lo[dvFisher] = fisheralpha(static_cast<int64_t>(slo), nt);
        lim.hi[dvFisher] = fisheralpha(static_cast<int64_t>(shi), nt);
        return true;
    }
    // Centered: the observed value plus and minus half the width of the replicates' interval.
    const auto half = [&](int k) { return (at(k, hi) - at(k, lo)) / 2.0; };
    // Nothing is clipped to the range of the index: a Simpson value of 0.95 with w = 0.08 gets the
    // limits 0.87 and 1.03.
    const auto centre = [&](Tdivrow row, double value, double w) {
        lim.lo[row] = value - w;
        lim.hi[row] = value + w;
    };
    const double Sd = static_cast<double>(o.S);
    // The half width need not be whole: 9 and 12 taxa give 1.5, and 14 observed taxa then get 12.5
    // and 15.5.
    const double wS = (shi - slo) / 2.0;
    centre(dvTaxa, Sd, wS);
    centre(dvDominance, o.D, half(bsD));
    centre(dvSimpson, 1.0 - o.D, half(bsSimpson));
    centre(dvShannon, o.H, half(bsH));
    centre(dvBrillouin, o.brillouin, half(bsBrill));
    centre(dvEvenness, o.evenness(), half(bsEven));
    // A single taxon would mean division by ln 1 = 0.
    if (o.S <= 1)
        centre(dvEquitability, 0.0, 0.0);
    else
        centre(dvEquitability, o.H / std::log(Sd), half(bsEquit));
    centre(dvChao1, o.chao1, half(bsChao1));
    centre(dvBerger, static_cast<double>(o.nmax) / nt, half(bsBerger));
    centre(dvFisher, o.alpha,
           (fisheralpha(static_cast<int64_t>(shi), nt) - fisheralpha(static_cast<int64_t>(slo), nt)) / 2.0);
    centre(dvMenhinick, Sd / std::sqrt(nt), wS / std::sqrt(nt));
    if (Nt >= 2)
        centre(dvMargalef, (Sd - 1.0) / std::log(nt), wS / std::log(nt));
    else
        centre(dvMargalef, 0.0, 0.0);
    return true;
}
