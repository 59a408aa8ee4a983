/*
 * Tests whether the diversity indices of two samples differ more than chance would give. The
 * observed indices come from divcompsample; montecarl then draws random tables with the same
 * totals and stores their indices in series, and permp counts how often a random difference
 * reaches the observed one. Sample totals are the same in every random table, so indices that
 * depend only on S and N are derived from the stored S series. An empty sample or a fault in the
 * drawing ends the test before any p is computed.
 */
#include "analyses/diversity/divcompare.h"

#include <algorithm>
#include <cmath>

#include "analyses/diversity/diversity.h"
#include "numlib/parallel.h"
#include "numlib/random.h"

using diversity::fisheralpha;

double Tdivcompsample::evenness() const { return std::exp(H) / static_cast<double>(S); }
double Tdivcompsample::simpson() const { return 1.0 - D; }
double Tdivcompsample::menhinick() const { return static_cast<double>(S) / std::sqrt(static_cast<double>(N)); }
// With N = 1 the divisor ln N is 0, so the value is usable only from N = 2 on.
double Tdivcompsample::margalef() const { return static_cast<double>(S - 1) / std::log(static_cast<double>(N)); }
// ln 1 is 0, so a sample of one taxon gets 0 here instead of a division by 0.
double Tdivcompsample::equitability() const { return S <= 1 ? 0.0 : H / std::log(static_cast<double>(S)); }
double Tdivcompsample::fisher() const { return fisheralpha(S, static_cast<double>(N)); }
double Tdivcompsample::berger() const { return static_cast<double>(nmax) / static_cast<double>(N); }

double Tdivcompsample::value(Tdivcomprow row) const {
    switch (row) {
    case dcDominance:
        return D;
    case dcShannon:
        return H;
    case dcEvenness:
        return evenness();
    case dcSimpson:
        return simpson();
    case dcMenhinick:
        return menhinick();
    case dcMargalef:
        return margalef();
    case dcEquitability:
        return equitability();
    case dcFisher:
        return fisher();
    case dcBerger:
        return berger();
    default:
        // The two count rows end here, and the test of dcTaxa in divcompare relies on it.
        return static_cast<double>(row == dcTaxa ? S : N);
    }
}

Tdivcompsample divcompsample(const TarrayDD& arr, int col, int M, bool unbiased) {
    Tdivcompsample s;
    double largest = 0.0;
    for (int i = 1; i <= M; ++i) {
        const double x = arr[static_cast<size_t>(i)][static_cast<size_t>(col)];
        if (ismissing(x))
            continue;
        // Each value is truncated before it is added, so 1.5 and 1.5 give N = 2, not 3.
        s.N += static_cast<int64_t>(std::trunc(x));
        if (x > 0.0) {
            ++s.S;
            largest = std::max(largest, x);
        }
    }
    s.nmax = static_cast<int64_t>(std::trunc(largest));
    // D and H stay 0 for an empty sample, since every p would divide by 0.
    if (s.N == 0)
        return s;
    const double N = static_cast<double>(s.N);
    double d = 0.0, h = 0.0;
    for (int i = 1; i <= M; ++i) {
        const double x = arr[static_cast<size_t>(i)][static_cast<size_t>(col)];
        if (ismissing(x))
            continue;
        const double p = x / N;
        // Counts 3 and 1 give 0.5625 + 0.0625 = 0.625, or with unbiased (6 + 0)/(4 * 3) = 0.5.
        d += unbiased ? x * (x - 1.0) : p * p;
        if (p > 0.0)
            h -= p * std::log(p);
    }
    s.D = unbiased ? d / (N * (N - 1.0)) : d;
    s.H = unbiased ? h - static_cast<double>(s.S - 1) / (2.0 * N) : h;
    return s;
}

namespace {

// The indices of one column of a random table, counts n[1..k] of total Nc, into row j, column c.
void tableindices(const int32_t* n, int k, int64_t Nc, bool unbiased, Tdivpermseries& s, size_t j, size_t c) {
    const double N = static_cast<double>(Nc);
    int64_t S = 0;
    int32_t maxn = 0;
    double d = 0.0, h = 0.0;
    for (int i = 1; i <= k; ++i) {
        const int32_t v = n[i];
        // The sum takes v(v - 1) here and is divided by N(N - 1) after the loop; the other form
        // adds squared proportions that need no later scaling.
        if (unbiased)
            d += static_cast<double>(v) * static_cast<double>(v - 1);
        if (v <= 0)
            continue;
        ++S;
        maxn = std::max(maxn, v);
        const double q = static_cast<double>(v) / N;
        if (!unbiased)
            d += q * q;
        h -= q * std::log(q);
    }
    const double Sd = static_cast<double>(S);
    if (unbiased) {
        d /= N * (N - 1.0);
        h -= (Sd - 1.0) / (2.0 * N);
    }
    s.pSvec[j][c] = Sd;
    s.psimpvec[j][c] = d;
    s.phvec[j][c] = h;
    s.psimprvec[j][c] = 1.0 - d;
    s.peqvec[j][c] = S <= 1 ? 0.0 : h / std::log(Sd);
    s.pfishervec[j][c] = fisheralpha(S, N);
    s.pbergervec[j][c] = static_cast<double>(maxn) / N;
    s.pbuzasvec[j][c] = std::exp(h) / Sd;
}

// The number of tables whose |I1(j) - I2(j)| reaches the observed |I1 - I2|, plus 1, over 10000.
double permp(const TarrayDD& series, int nperm, double I1, double I2, const std::function<double(double, int)>& f) {
    // The observed indices must have been computed with the same unbiased setting as the series,
    // otherwise the differences are not comparable.
    const double observed = std::fabs(I1 - I2);
    int count = 0;
    for (int j = 1; j <= nperm; ++j)
        if (std::fabs(f(series[static_cast<size_t>(j)][1], 1) - f(series[static_cast<size_t>(j)][2], 2)) >= observed)
            ++count;
    // The observed table counts as one of the 10000, so p is never 0: a count of 0 gives 0.0001
    // and 499 gives 0.05. The fixed divisor fits nperm = 9999 only.
    return (count + 1) / 10000.0;
}

} // namespace

int montecarl(const TarrayII& table, int k, int nperm, bool unbiased, Tdivpermseries& series, const Tdivpause& pause) {
    // Each matrix is made anew with a row for every table, so the blocks can write their results
    // by table number.
    for (TarrayDD* m : {&series.pSvec, &series.psimpvec, &series.phvec, &series.psimprvec, &series.peqvec,
                        &series.pfishervec, &series.pbergervec, &series.pbuzasvec})
        *m = makematrix(std::max(nperm, 0), 2);
    TarrayI rowtotals(static_cast<size_t>(k) + 1, 0), coltotals(3, 0), jwork(3, 0);
    int64_t total = 0;
    for (int i = 1; i <= k; ++i) {
        const int32_t a = table[static_cast<size_t>(i)][1], b = table[static_cast<size_t>(i)][2];
        coltotals[1] += a;
        coltotals[2] += b;
        rowtotals[static_cast<size_t>(i)] = a + b;
        total += a + b;
    }
    // ln k! is needed only up to the largest total rcont2 accepts.
    TarrayD FACT(static_cast<size_t>(std::clamp<int64_t>(total, 0, 30000)) + 2, 0.0);
    TarrayII matrix(static_cast<size_t>(k) + 1, TarrayI(3, 0));
    // These variables carry the state of rcont2 from one call to the next. The first call, with
    // key false, prepares the factorials and totals, so they must outlive the loop below.
    bool key = false;
    int32_t fault = 0, NTOTAL = 0, NROWM = 0, NCOLM = 0;
    // Column totals are fixed, so these two serve as N for every random table.
    const int64_t N1 = coltotals[1], N2 = coltotals[2];
    // Tables are kept (their first column) in blocks whose indices are computed together.
    const int block = std::clamp(4000000 / std::max(k, 1), 1, 1000);
    std::vector<int32_t> first(static_cast<size_t>(block) * (k + 1)), second(first.size());
    int inblock = 0, blockstart = 1;
    auto flush = [&] {
        // Each b reads its own slice and writes its own row j of the series, so calls for
        // different b can run at the same time.
        auto one = [&](int b) {
            const size_t j = static_cast<size_t>(blockstart + b);
            tableindices(first.data() + static_cast<size_t>(b) * (k + 1), k, N1, unbiased, series, j, 1);
            tableindices(second.data() + static_cast<size_t>(b) * (k + 1), k, N2, unbiased, series, j, 2);
        };
        // Small blocks are not worth spreading over threads: 1000 tables of 19 taxa run here in
        // turn, while 1000 tables of 20 taxa go to parallelfor.
        if (static_cast<int64_t>(inblock) * k < 20000)
            for (int b = 0; b < inblock; ++b)
                one(b);
        else
            parallelfor(inblock, one);
        // Advanced only after the block is done, because the calls above derive their row numbers
        // from blockstart.
        blockstart += inblock;
        inblock = 0;
    };
    for (int j = 1; j <= nperm; ++j) {
        if (j % 1000 == 0 && pause)
            pause(j);
        rcont2(k, 2, rowtotals, coltotals, jwork, matrix, key, fault, NTOTAL, NROWM, NCOLM, FACT);
        // Tables still waiting in the block are dropped, so the series is incomplete and must not
        // be used after a fault.
        if (fault != 0)
            return fault;
        int32_t* a = first.data() + static_cast<size_t>(inblock) * (k + 1);
        int32_t* b = second.data() + static_cast<size_t>(inblock) * (k + 1);
        // The counts are copied out because the next call of rcont2 reuses matrix.
        for (int i = 1; i <= k; ++i) {
            a[i] = matrix[static_cast<size_t>(i)][1];
            b[i] = matrix[static_cast<size_t>(i)][2];
        }
        if (++inblock == block)
            flush();
    }
    // The last block is usually partly filled: 9999 tables in blocks of 1000 leave 999. With
    // nothing waiting this does nothing.
    flush();
    return 0;
}

Tdivcompresult divcompare(const TarrayDD& arr, int M, bool unbiased, int nperm, const Tdivpause& pause) {
    Tdivcompresult r;
    for (int c = 1; c <= 2; ++c) {
        r.sample[c] = divcompsample(arr, c, M, unbiased);
        // Samples are checked in order, so when the first is empty the second is not computed at
        // all.
        if (r.sample[c].N == 0) {
            r.emptysample = c;
            return r;
        }
    }
    // The table of counts: the rows where a sample has at least one whole individual.
    TarrayII table(1, TarrayI(3, 0));
    for (int i = 1; i <= M; ++i) {
        TarrayI row(3, 0);
        bool counts = false;
        for (int c = 1; c <= 2; ++c) {
            const double x = arr[static_cast<size_t>(i)][static_cast<size_t>(c)];
            if (ismissing(x))
                continue;
            // A row of 2.7 and 0 enters the table as 2 and 0, while a row of 0.4 and 0 is left
            // out.
            row[static_cast<size_t>(c)] = static_cast<int32_t>(std::trunc(x));
            counts |= std::trunc(x) >= 1.0;
        }
        if (counts)
            table.push_back(row);
    }
    // Slot 0 of the table is a filler, so it is not counted as a taxon.
    const int k = static_cast<int>(table.size()) - 1;
    Tdivpermseries s;
    r.fault = montecarl(table, k, nperm, unbiased, s, pause);
    if (r.fault != 0)
        return r;
    r.tested = true;
    const Tdivcompsample &a = r.sample[1], &b = r.sample[2];
    const auto same = [](double v, int) { return v; };
    const auto test = [&](Tdivcomprow row, const TarrayDD& series, const std::function<double(double, int)>& f) {
        r.p[row] = permp(series, nperm, a.value(row), b.value(row), f);
        r.shown[row] = true;
    };
    test(dcTaxa, s.pSvec, same);
    // The random tables keep both totals, so there is no spread to test against; equality is
    // reported directly.
    r.p[dcIndividuals] = a.N == b.N ? 1.0 : 0.0;
    r.shown[dcIndividuals] = true;
    test(dcDominance, s.psimpvec, same);
    test(dcShannon, s.phvec, same);
    test(dcEvenness, s.pbuzasvec, same);
    test(dcSimpson, s.psimprvec, same);
    // Indexed by sample from 1. Since N is fixed, S = 6 with N = 9 gives 6/3 = 2 without a series
    // of its own.
    const double sqrtN[3] = {0.0, std::sqrt(static_cast<double>(a.N)), std::sqrt(static_cast<double>(b.N))};
    test(dcMenhinick, s.pSvec, [&](double S, int c) { return S / sqrtN[c]; });
    // A total of 1 would make the divisor ln N zero.
    if (a.N >= 2 && b.N >= 2) {
        const double lnN[3] = {0.0, std::log(static_cast<double>(a.N)), std::log(static_cast<double>(b.N))};
        test(dcMargalef, s.pSvec, [&](double S, int c) { return (S - 1.0) / lnN[c]; });
    }
    // One taxon has no real equitability, only the 0 set in place of a division, so no p is given.
    if (a.S >= 2 && b.S >= 2)
        test(dcEquitability, s.peqvec, same);
    test(dcFisher, s.pfishervec, same);
    test(dcBerger, s.pbergervec, same);
    return r;
}
