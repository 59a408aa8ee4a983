#include "analyses/univariate/twowayanova.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "analyses/univariate/groupcomparisons.h"
#include "numlib/distributions.h"
#include "numlib/stats.h"

namespace {

// Mean square of a line from its sum of squares and degrees of freedom.
void twmeansquare(Tanovaline& line) { line.ms = line.ss / line.df; }

// F of an effect against an error line, with its p value.
void twftest(Tanovaline& effect, const Tanovaline& error) {
    effect.F = effect.ms / error.ms;
    // An undefined F (a factor with one level: 0 / 0) has an undefined p, not 1.
    effect.p = std::isnan(effect.F) ? effect.F : fprob(effect.F, effect.df, error.df);
}

// The share of a sum of squares below which a residual sum of squares is rounding only.
constexpr double twroundoff = 16 * std::numeric_limits<double>::epsilon();

bool twpresentrow(const TarrayD& x, const TarrayI& anums, const TarrayI& bnums, int i) {
    return !ismissing(x[i]) && anums[i] != MISSINGINT && bnums[i] != MISSINGINT;
}

} // namespace

Ttwowayanova twowayanova(const TarrayD& x, const TarrayI& anums, const TarrayI& bnums, int rows, Ttwowaymodel model) {
    Ttwowayanova t;
    const bool nested = model == Ttwowaymodel::nested;
    // 1. The rows that take part, the numbers of levels and each row's B level.
    TarrayI blevel(static_cast<size_t>(rows + 1), 0);
    for (int i = 1; i <= rows; ++i)
        if (twpresentrow(x, anums, bnums, i)) {
            ++t.M;
            t.r = std::max(t.r, anums[i]);
            t.c = std::max(t.c, bnums[i]);
            blevel[i] = bnums[i];
        }
    // 2. Nested: c counted over the rows of the first A level, the B groups relabelled within A.
    if (nested) {
        t.c = 0;
        for (int i = 1; i <= rows; ++i)
            if (twpresentrow(x, anums, bnums, i) && anums[i] == 1 && bnums[i] > t.c)
                ++t.c;
        if (t.c == 0 && t.M > 0) {
            t.refusal = "The first group of the first group column has no values";
            return t;
        }
        for (int i = 1; i <= rows; ++i)
            if (twpresentrow(x, anums, bnums, i))
                blevel[i] = bnums[i] % t.c + 1;
    }
    const int r = t.r, c = t.c;
    // More cells than values leave cells empty, which the tables cannot take; beyond a million
    // cells not even the means are kept (group columns holding a value per row, say).
    if (int64_t(r) * c > std::max<int64_t>(t.M, 1000000)) {
        t.refusal = "Too many level combinations for the number of values";
        return t;
    }
    // 3. Sums and counts.
    TarrayDD cellsum = makematrix(r, c);
    t.ncell.assign(static_cast<size_t>(r + 1), TarrayI(static_cast<size_t>(c + 1), 0));
    TarrayD sumA(static_cast<size_t>(r + 1), 0.0), sumB(static_cast<size_t>(c + 1), 0.0);
    t.nA.assign(static_cast<size_t>(r + 1), 0);
    t.nB.assign(static_cast<size_t>(c + 1), 0);
    double sum = 0;
    for (int i = 1; i <= rows; ++i)
        if (twpresentrow(x, anums, bnums, i)) {
            const int a = anums[i], b = blevel[i];
            ++t.ncell[a][b];
            ++t.nA[a];
            ++t.nB[b];
            cellsum[a][b] += x[i];
            sumA[a] += x[i];
            sumB[b] += x[i];
            sum += x[i];
        }
    // 4. Cell and level means; an empty cell has none.
    t.meang = makematrix(r, c, MISSING);
    t.balanced = true;
    for (int a = 1; a <= r; ++a)
        for (int b = 1; b <= c; ++b) {
            if (t.ncell[a][b] > 0)
                t.meang[a][b] = cellsum[a][b] / t.ncell[a][b];
            else if (!nested)
                t.failed = true;
            if (t.ncell[a][b] != t.ncell[1][1])
                t.balanced = false;
        }
    t.meanA.assign(static_cast<size_t>(r + 1), MISSING);
    t.meanB.assign(static_cast<size_t>(c + 1), MISSING);
    for (int a = 1; a <= r; ++a)
        if (t.nA[a] > 0)
            t.meanA[a] = sumA[a] / t.nA[a];
    if (t.failed)
        return t;
    for (int b = 1; b <= c; ++b)
        if (t.nB[b] > 0)
            t.meanB[b] = sumB[b] / t.nB[b];
    t.grandmean = t.M > 0 ? sum / t.M : 0.0;
    // 5. Sums of squares.
    const double gm = t.grandmean;
    for (int a = 1; a <= r; ++a)
        if (t.nA[a] > 0)
            t.A.ss += t.nA[a] * (t.meanA[a] - gm) * (t.meanA[a] - gm);
    if (nested) {
        for (int a = 1; a <= r; ++a)
            for (int b = 1; b <= c; ++b)
                if (t.ncell[a][b] > 0)
                    t.B.ss += t.ncell[a][b] * (t.meang[a][b] - t.meanA[a]) * (t.meang[a][b] - t.meanA[a]);
    } else {
        for (int b = 1; b <= c; ++b)
            if (t.nB[b] > 0)
                t.B.ss += t.nB[b] * (t.meanB[b] - gm) * (t.meanB[b] - gm);
    }
    for (int a = 1; a <= r; ++a)
        for (int b = 1; b <= c; ++b)
            if (t.ncell[a][b] > 0) {
                const double d = t.meang[a][b] - (t.meanA[a] + t.meanB[b] - gm);
                t.AB.ss += t.ncell[a][b] * d * d;
            }
    for (int i = 1; i <= rows; ++i)
        if (twpresentrow(x, anums, bnums, i)) {
            const double d = x[i] - t.meang[anums[i]][blevel[i]];
            t.within.ss += d * d;
            t.total.ss += (x[i] - gm) * (x[i] - gm);
        }
    // 6. Degrees of freedom. Empty cells of the nested model can leave fewer values than cells.
    t.within.df = t.M - r * c;
    if (t.within.df <= 0) {
        t.refusal = "Need more than one value for each level combination (use 2-way ANOVA without replication)";
        return t;
    }
    t.A.df = r - 1;
    t.B.df = nested ? (c - 1) * r : c - 1;
    t.AB.df = (c - 1) * (r - 1);
    t.total.df = t.M - 1;
    // 7. Mean squares.
    for (Tanovaline* line : {&t.A, &t.B, &t.AB, &t.within})
        twmeansquare(*line);
    if (t.within.ms == 0) {
        t.refusal = "Zero variance - ANOVA failed";
        return t;
    }
    // 8, 9. F ratios and p values.
    twftest(t.AB, t.within);
    switch (model) {
    case Ttwowaymodel::fixed:
        twftest(t.A, t.within);
        twftest(t.B, t.within);
        break;
    case Ttwowaymodel::random:
        twftest(t.A, t.AB);
        twftest(t.B, t.AB);
        break;
    case Ttwowaymodel::nested:
        twftest(t.A, t.B);
        twftest(t.B, t.within);
        break;
    }
    // 11. Components of variance of the balanced random model.
    if (model == Ttwowaymodel::random && t.balanced) {
        const double n = t.ncell[1][1];
        t.varerror = t.within.ms;
        t.varAB = (t.AB.ms - t.within.ms) / n;
        t.varA = (t.A.ms - t.within.ms - n * t.varAB) / (n * c);
        t.varB = (t.B.ms - t.within.ms - n * t.varAB) / (n * r);
    }
    return t;
}

int cellmeancount(int r, int c) {
    // Rows: the smaller count s = 2..7; columns: the larger count l = 2..7 (0 = not tabled).
    static const int table[6][6] = {{3, 5, 6, 8, 9, 10},   {0, 7, 8, 10, 12, 13}, {0, 0, 10, 12, 14, 16},
                                    {0, 0, 0, 15, 17, 19}, {0, 0, 0, 0, 19, 22},  {0, 0, 0, 0, 0, 25}};
    const int s = std::min(r, c), l = std::max(r, c);
    if (s >= 2 && l <= 7)
        return table[s - 2][l - 2];
    return r * c;
}

namespace {

double twtukeyp(double Q, int means, int df) { return 1 - ptukey(Q, 1, means, df); }

} // namespace

std::vector<Ttukeypair> tukeylevels(const TarrayD& means, const TarrayI& counts, int k, double ms, int df) {
    std::vector<Ttukeypair> pairs;
    for (int i = 1; i <= k; ++i)
        for (int j = i + 1; j <= k; ++j) {
            Ttukeypair p;
            p.i = i;
            p.j = j;
            p.Q = std::fabs(means[i] - means[j]) / std::sqrt(ms / std::sqrt(double(counts[i]) * counts[j]));
            p.p = twtukeyp(p.Q, k, df);
            pairs.push_back(p);
        }
    return pairs;
}

std::vector<Ttukeycell> tukeycells(const Ttwowayanova& t) {
    std::vector<Ttukeycell> pairs;
    const int means = cellmeancount(t.r, t.c);
    for (int a = 1; a <= t.r; ++a)
        for (int b = 1; b <= t.c; ++b)
            for (int a2 = a; a2 <= t.r; ++a2)
                for (int b2 = 1; b2 <= t.c; ++b2) {
                    if (a2 == a ? b2 <= b : b2 != b)
                        continue;
                    Ttukeycell p;
                    p.a = a;
                    p.b = b;
                    p.a2 = a2;
                    p.b2 = b2;
                    p.Q = std::fabs(t.meang[a][b] - t.meang[a2][b2]) /
                          std::sqrt(t.within.ms / std::sqrt(double(t.ncell[a][b]) * t.ncell[a2][b2]));
                    p.p = twtukeyp(p.Q, means, t.within.df);
                    pairs.push_back(p);
                }
    return pairs;
}

Ttwowaytable twowaytable(const TarrayDD& x, int R, int C) {
    Ttwowaytable t;
    t.R = R;
    t.C = C;
    if (R < 2 || C < 2) {
        t.refusal = "At least 2 rows and 2 columns required";
        return t;
    }
    for (int i = 1; i <= R; ++i)
        for (int j = 1; j <= C; ++j)
            if (ismissing(x[i][j])) {
                t.refusal = "Missing values not supported";
                return t;
            }
    // The sums of squares are taken of deviations from the grand, row and column means: the
    // correction term (sum x)^2 / N cancels every digit of data far from 0 (UTM metres, years).
    const double N = double(R) * C;
    const double ref = x[1][1];
    TarrayD rowmean(static_cast<size_t>(R + 1), 0.0), colmean(static_cast<size_t>(C + 1), 0.0);
    double sum = 0;
    for (int i = 1; i <= R; ++i)
        for (int j = 1; j <= C; ++j) {
            const double d = x[i][j] - ref;
            rowmean[i] += d;
            colmean[j] += d;
            sum += d;
        }
    const double gm = sum / N;
    for (int i = 1; i <= R; ++i) {
        rowmean[i] /= C;
        t.ssrows += C * (rowmean[i] - gm) * (rowmean[i] - gm);
    }
    for (int j = 1; j <= C; ++j) {
        colmean[j] /= R;
        t.sscolumns += R * (colmean[j] - gm) * (colmean[j] - gm);
    }
    for (int i = 1; i <= R; ++i)
        for (int j = 1; j <= C; ++j) {
            const double d = x[i][j] - ref;
            t.sstotal += (d - gm) * (d - gm);
            const double e = d - rowmean[i] - colmean[j] + gm;
            t.sserror += e * e;
        }
    // An exactly additive table leaves residuals of rounding size only.
    if (t.sserror <= twroundoff * t.sstotal)
        t.refusal = "Zero error sum-of-squares, can not continue";
    return t;
}

Ttwowaynorep twowaynorep(const TarrayDD& x, int R, int C) {
    Ttwowaynorep t;
    const Ttwowaytable s = twowaytable(x, R, C);
    t.refusal = s.refusal;
    if (!t.refusal.empty())
        return t;
    t.rows = {s.ssrows, R - 1};
    t.columns = {s.sscolumns, C - 1};
    t.error = {s.sserror, (R - 1) * (C - 1)};
    t.total = {s.sstotal, R * C - 1};
    for (Tanovaline* line : {&t.rows, &t.columns, &t.error})
        twmeansquare(*line);
    twftest(t.rows, t.error);
    twftest(t.columns, t.error);
    return t;
}

Ttwowayrepmeas twowayrepmeas(const TarrayD& x, const TarrayI& anums, const TarrayI& bnums, const TarrayI& snums, int M,
                             int a, int b, int s) {
    Ttwowayrepmeas t;
    // Every subject exactly once under every combination of levels.
    bool design = a >= 1 && b >= 1 && s >= 1 && M == int64_t(a) * b * s;
    if (design) {
        std::vector<TarrayII> count(static_cast<size_t>(a + 1),
                                    TarrayII(static_cast<size_t>(b + 1), TarrayI(static_cast<size_t>(s + 1), 0)));
        for (int i = 1; i <= M && design; ++i) {
            const int ai = anums[i], bi = bnums[i], si = snums[i];
            design = ai >= 1 && ai <= a && bi >= 1 && bi <= b && si >= 1 && si <= s && ++count[ai][bi][si] == 1;
        }
    }
    if (!design) {
        t.refusal = "Each subject must have exactly one entry for each combination of levels";
        return t;
    }
    for (int i = 1; i <= M; ++i)
        if (ismissing(x[i])) {
            t.refusal = "Missing values not supported";
            return t;
        }
    // Totals of the values centred on their mean: the bracket terms below differ by the sums of
    // squares, which raw values far from 0 would cancel away. The cell means are shifted back.
    const double mean = shiftedmean(x.data(), M);
    TarrayDD TAB = makematrix(a, b), TAS = makematrix(a, s), TBS = makematrix(b, s);
    double sumsq = 0, sum = 0;
    for (int i = 1; i <= M; ++i) {
        const double d = x[i] - mean;
        TAB[anums[i]][bnums[i]] += d;
        TAS[anums[i]][snums[i]] += d;
        TBS[bnums[i]][snums[i]] += d;
        sumsq += d * d;
        sum += d;
    }
    TarrayD TA(static_cast<size_t>(a + 1), 0.0), TB(static_cast<size_t>(b + 1), 0.0),
        TS(static_cast<size_t>(s + 1), 0.0);
    double G = 0;
    t.meang = makematrix(a, b);
    for (int i = 1; i <= a; ++i)
        for (int j = 1; j <= b; ++j) {
            TA[i] += TAB[i][j];
            TB[j] += TAB[i][j];
            G += TAB[i][j];
            t.meang[i][j] = mean + TAB[i][j] / s;
        }
    for (int i = 1; i <= a; ++i)
        for (int k = 1; k <= s; ++k)
            TS[k] += TAS[i][k];
    // The bracket terms.
    auto squares = [](const TarrayD& v) {
        double q = 0;
        for (size_t i = 1; i < v.size(); ++i)
            q += v[i] * v[i];
        return q;
    };
    auto matsquares = [&](const TarrayDD& m) {
        double q = 0;
        for (size_t i = 1; i < m.size(); ++i)
            q += squares(m[i]);
        return q;
    };
    const double CF = G * G / (double(a) * b * s);
    const double tA = squares(TA) / (double(b) * s), tB = squares(TB) / (double(a) * s);
    const double tAB = matsquares(TAB) / s, tS = squares(TS) / (double(a) * b);
    const double tAS = matsquares(TAS) / b, tBS = matsquares(TBS) / a;
    t.A = {tA - CF, a - 1};
    t.B = {tB - CF, b - 1};
    t.AB = {tAB - tA - tB + CF, (a - 1) * (b - 1)};
    t.AxS = {tAS - tA - tS + CF, (a - 1) * (s - 1)};
    t.BxS = {tBS - tB - tS + CF, (b - 1) * (s - 1)};
    t.AxBxS = {sumsq - tAB - tAS - tBS + tA + tB + tS - CF, (a - 1) * (b - 1) * (s - 1)};
    t.total = {sumsq - sum * sum / M, M - 1};
    for (Tanovaline* line : {&t.A, &t.B, &t.AB, &t.AxS, &t.BxS, &t.AxBxS})
        twmeansquare(*line);
    twftest(t.A, t.AxS);
    twftest(t.B, t.BxS);
    twftest(t.AB, t.AxBxS);
    return t;
}
