/*
 * Compares the rows of data pair by pair and fills an nrows by nrows matrix with distances, or
 * with their negatives in the similarity forms. For a pair, the columns present in both rows are
 * counted, the counts become proportions of k, and a formula turns these into the distance; the
 * first pair that fails ends the whole run. Indexes start at 1. err is raised here but never
 * cleared, so it must be 0 on entry: the similarity forms negate only if it is still 0 afterwards.
 * data and d must be distinct, because data is read again after parts of d are written.
 */
#include "numlib/seqdistances.h"
#include "numlib/resultmatrix.h"

#include <algorithm>
#include <cmath>

#include "numlib/distances.h"
#include "numlib/messages.h"

namespace {

// A negative nrows is taken as 0, for which the pair loops do nothing either.
void sizeresult(TarrayDD& d, int nrows) { remakematrix(d, std::max(nrows, 0), std::max(nrows, 0)); }

void fail(int& err, bool quiet, const char* message) {
    err = 1;
    // quiet holds back only the message; err is set either way.
    if (!quiet)
        nlmessage(message);
}

// Nucleotide code 1..4 of a value, or 0 for anything else.
inline int nucleotide(double x) { return (x == 1 || x == 2 || x == 3 || x == 4) ? static_cast<int>(x) : 0; }

// The transition partner of a nucleotide code: A (1) with G (4), T/U (2) with C (3).
inline int partner(int code) { return code == 1 ? 4 : code == 4 ? 1 : code == 2 ? 3 : 2; }

// Transitions and transversions among the common columns with x != y whose x is a nucleotide code.
void substitutions(const double* x, const double* y, int ncols, int& k, int& transitions, int& transversions) {
    k = transitions = transversions = 0;
    for (int c = 1; c <= ncols; ++c) {
        if (x[c] == MISSING || y[c] == MISSING)
            continue;
        // Counted before the equality test, so matching columns are included and both proportions
        // refer to all common columns.
        ++k;
        if (x[c] == y[c])
            continue;
        const int cx = nucleotide(x[c]);
        if (cx == 0)
            continue;
        // With both codes in 1..4, an unequal y that is not the partner is a transversion: x = 1
        // against 4 is a transition, against 2 or 3 a transversion.
        if (y[c] == partner(cx))
            ++transitions;
        else
            ++transversions;
    }
}

// Common columns and differences of a pair.
void differences(const double* x, const double* y, int ncols, int& k, int& diff) {
    k = diff = 0;
    for (int c = 1; c <= ncols; ++c)
        if (x[c] != MISSING && y[c] != MISSING) {
            ++k;
            // The comparison adds 1 or 0: codes 1 2 3 4 against 1 2 4 and a missing value give k =
            // 3, diff = 1.
            diff += x[c] != y[c];
        }
}

// True when every present cell is a nucleotide code; otherwise the failure is reported.
bool checkcodes(const TarrayDD& data, int nrows, int ncols, int& err, bool quiet) {
    for (int i = 1; i <= nrows; ++i)
        for (int c = 1; c <= ncols; ++c) {
            const double x = data[i][c];
            // Missing cells pass; a value such as 0, 2.5 or 5 ends the check.
            if (x != MISSING && nucleotide(x) == 0) {
                fail(err, quiet, "Matrix contains unknown sequence codes");
                return false;
            }
        }
    return true;
}

} // namespace

void hammingdist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet) {
    sizeresult(d, nrows);
    for (int i = 1; i <= nrows; ++i)
        for (int j = 1; j <= nrows; ++j) {
            int k, diff;
            differences(data[i].data(), data[j].data(), ncols, k, diff);
            // Guards the division by k. The diagonal is computed like other pairs, so a row with
            // no present value fails at j == i at the latest.
            if (k == 0) {
                fail(err, quiet, NOCOMMONVALUESMSG);
                return;
            }
            // Lies in 0..1; 2 differences in 8 common columns give 0.25. Without the cast this
            // would be an integer division.
            d[i][j] = static_cast<double>(diff) / k;
        }
}

void jukescantordist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet) {
    sizeresult(d, nrows);
    for (int i = 1; i <= nrows; ++i)
        for (int j = 1; j <= nrows; ++j) {
            int k, diff;
            differences(data[i].data(), data[j].data(), ncols, k, diff);
            if (k == 0) {
                fail(err, quiet, NOCOMMONVALUESMSG);
                return;
            }
            const double p = static_cast<double>(diff) / k;
            // 1 - 4p/3 is 0 at p = 0.75 and negative beyond it, so the logarithm has no finite
            // value from that point on.
            if (p >= 0.75) {
                // Shown even when quiet.
                fail(err, false, "Undefined Jukes-Cantor distance (p>0.75)");
                return;
            }
            // p = 0.25 gives -0.75 ln(2/3), about 0.304.
            d[i][j] = -0.75 * std::log(1 - 4 * p / 3);
        }
}

void kimuradist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet) {
    sizeresult(d, nrows);
    for (int i = 1; i <= nrows; ++i)
        for (int j = 1; j <= nrows; ++j) {
            int k, ts, tv;
            substitutions(data[i].data(), data[j].data(), ncols, k, ts, tv);
            if (k == 0) {
                fail(err, quiet, NOCOMMONVALUESMSG);
                return;
            }
            const double P = static_cast<double>(ts) / k, Q = static_cast<double>(tv) / k;
            // Both logarithms need positive arguments. A pair too divergent for that gets the
            // fixed distance 1 and err stays as it was, unlike in jukescantordist: P = 0.5, Q =
            // 0.25 makes the first argument -0.25. P = 0.2, Q = 0.1 gives -0.5 ln 0.5 - 0.25 ln
            // 0.8, about 0.402.
            if (1 - 2 * P - Q <= 0 || 1 - 2 * Q <= 0)
                d[i][j] = 1;
            else
                d[i][j] = -0.5 * std::log(1 - 2 * P - Q) - 0.25 * std::log(1 - 2 * Q);
        }
}

void tajimaneidist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet) {
    sizeresult(d, nrows);
    // Must precede the counting, where codes become subscripts of g and pairs; their five slots
    // fit 1..4, with 0 unused.
    if (!checkcodes(data, nrows, ncols, err, quiet))
        return;
    for (int i = 1; i <= nrows; ++i) {
        const double* x = data[i].data();
        for (int j = 1; j <= nrows; ++j) {
            // Set directly, so the tests below apply only to pairs of different rows.
            if (i == j) {
                d[i][j] = 0;
                continue;
            }
            const double* y = data[j].data();
            int k = 0, diff = 0;
            double g[5] = {0, 0, 0, 0, 0};
            double pairs[5][5] = {};
            for (int c = 1; c <= ncols; ++c) {
                if (x[c] == MISSING || y[c] == MISSING)
                    continue;
                const int cx = static_cast<int>(x[c]), cy = static_cast<int>(y[c]);
                ++k;
                diff += cx != cy;
                // A common column adds two counts to g, hence the division by 2k that makes the
                // four frequencies sum to 1.
                g[cx] += 1;
                g[cy] += 1;
                // Ordering the codes puts A-G and G-A in one upper-triangle cell, the half that h
                // reads.
                pairs[std::min(cx, cy)][std::max(cx, cy)] += 1;
            }
            if (k == 0) {
                fail(err, quiet, NOCOMMONVALUESMSG);
                return;
            }
            for (int s = 1; s <= 4; ++s) {
                g[s] /= 2.0 * k;
                // The frequencies are divisors in h, so all four nucleotides must occur in the
                // common columns of this very pair.
                if (g[s] == 0) {
                    fail(err, quiet, "Matrix contains row with missing nucleotides");
                    return;
                }
                for (int t = s; t <= 4; ++t)
                    pairs[s][t] /= k;
            }
            const double p = static_cast<double>(diff) / k;
            double h = 0;
            for (int s = 1; s <= 4; ++s)
                for (int t = s + 1; t <= 4; ++t)
                    h += pairs[s][t] * pairs[s][t] / (2 * g[s] * g[t]);
            // h is 0 when the pair has no differences. p is then 0 as well, and the substitute
            // avoids 0 / 0 and leaves the distance at 0.
            if (h == 0)
                h = 1e-10;
            double sumg2 = 0;
            for (int s = 1; s <= 4; ++s)
                sumg2 += g[s] * g[s];
            // With all frequencies 0.25 and the differences spread evenly over the six unequal
            // pairs, p * p / h is 0.75 and b is 0.75, the Jukes-Cantor constant.
            const double b = (1 - sumg2 + p * p / h) / 2;
            if (p / b >= 1) {
                fail(err, quiet, "Undefined Tajima-Nei distance (p/b>1)");
                return;
            }
            d[i][j] = -b * std::log(1 - p / b);
        }
    }
}

void tamuradist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet) {
    sizeresult(d, nrows);
    if (!checkcodes(data, nrows, ncols, err, quiet))
        return;
    for (int i = 1; i <= nrows; ++i) {
        const double* x = data[i].data();
        for (int j = 1; j <= nrows; ++j) {
            if (i == j) {
                d[i][j] = 0;
                continue;
            }
            const double* y = data[j].data();
            int k, ts, tv;
            substitutions(x, y, ncols, k, ts, tv);
            if (k == 0) {
                fail(err, quiet, NOCOMMONVALUESMSG);
                return;
            }
            int gc = 0;
            for (int c = 1; c <= ncols; ++c)
                if (x[c] != MISSING && y[c] != MISSING)
                    gc += (x[c] == 3 || x[c] == 4) + (y[c] == 3 || y[c] == 4);
            // A common column contributes up to 2 to gc, one for each row, so theta is a fraction
            // in 0..1.
            const double theta = gc / (2.0 * k);
            const double C = 2 * theta * (1 - theta);
            // C is a divisor below and vanishes when theta is 0 or 1.
            if (C == 0) {
                fail(err, quiet, "No C or G in data - Tamura can not be computed");
                return;
            }
            const double P = static_cast<double>(ts) / k, Q = static_cast<double>(tv) / k;
            const double w = 1 - P / C - Q;
            // As in kimuradist, undefined logarithms give 1 without an error. For theta = 0.5, C
            // is 0.5 and the formula equals Kimura's.
            if (w <= 0 || 1 - 2 * Q <= 0)
                d[i][j] = 1;
            else
                d[i][j] = -C * std::log(w) - 0.5 * (1 - C) * std::log(1 - 2 * Q);
        }
    }
}

void hammingsim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet) {
    hammingdist(data, d, nrows, ncols, err, quiet);
    // After a failure d is only partly filled and is left without negation.
    if (err == 0)
        negatedistances(d, nrows);
}

void jukescantorsim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet) {
    jukescantordist(data, d, nrows, ncols, err, quiet);
    if (err == 0)
        negatedistances(d, nrows);
}

void kimurasim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet) {
    kimuradist(data, d, nrows, ncols, err, quiet);
    if (err == 0)
        negatedistances(d, nrows);
}

void tajimaneisim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet) {
    tajimaneidist(data, d, nrows, ncols, err, quiet);
    if (err == 0)
        negatedistances(d, nrows);
}
