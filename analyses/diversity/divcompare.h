// The diversity permutation test: eleven indices of two samples (two columns of counts, one row a
// taxon) and, for each, the probability that two samples drawn from one community differ at least
// as much, from random tables with the observed taxon and sample totals.
//
// The random tables come from rcont2 (the platform generator), one after the other; the indices
// of each block of drawn tables are then computed in parallel. p = (count + 1)/10000 where count is
// the number of the 9999 tables whose absolute difference between the samples is at least the
// observed one.
#pragma once

#include <cstdint>
#include <functional>

#include "numlib/types.h"

// The rows of the result table.
enum Tdivcomprow {
    dcTaxa = 1,
    dcIndividuals,
    dcDominance,
    dcShannon,
    dcEvenness,
    dcSimpson,
    dcMenhinick,
    dcMargalef,
    dcEquitability,
    dcFisher,
    dcBerger,
    DIVCOMPROWS
};

// One sample's observed indices. Its present values x, S = those greater than 0, N = the sum of
// trunc(x) over the present values, nmax = trunc of the largest (0 when none is positive), p = x/N.
struct Tdivcompsample {
    int64_t S = 0, N = 0, nmax = 0;
    double D = 0, H = 0;

    double evenness() const;     // e^H / S
    double simpson() const;      // 1 - D
    double menhinick() const;    // S / sqrt(N)
    double margalef() const;     // (S - 1) / ln N
    double equitability() const; // H / ln S, 0 when S <= 1
    double fisher() const;       // Fisher's alpha of S and N
    double berger() const;       // nmax / N
    // The value of a row (rows 3 .. 11).
    double value(Tdivcomprow row) const;
};

// The sample in column col (1 or 2) of arr[1..M]; D and H with the Unbiased option applied.
Tdivcompsample divcompsample(const TarrayDD& arr, int col, int M, bool unbiased);

// The indices of the random tables: [j][c] for table j = 1..nperm and sample c = 1, 2 (the names
// of the window's matrices).
struct Tdivpermseries {
    TarrayDD pSvec, psimpvec, phvec, psimprvec, peqvec, pfishervec, pbergervec, pbuzasvec;
};

// Called before table j whenever j is a multiple of 1000.
using Tdivpause = std::function<void(int j)>;

// Draws nperm random tables with the row and column totals of table[1..k][1..2] (whole counts) and
// fills the series. Returns rcont2's fault (0 on success; 1 when k < 2, 5 when the grand total
// exceeds 30000).
int montecarl(const TarrayII& table, int k, int nperm, bool unbiased, Tdivpermseries& series, const Tdivpause& pause);

struct Tdivcompresult {
    Tdivcompsample sample[3]; // from 1
    // The first sample whose N is 0 (its S and N are shown and nothing else), or 0.
    int emptysample = 0;
    // The fault of the random tables (nothing tested), or 0.
    int fault = 0;
    bool tested = false;
    // p by row; shown[row] where the row has a p (Margalef needs N >= 2, equitability S >= 2 in
    // both samples). Individuals is 1 for equal totals, else 0.
    double p[DIVCOMPROWS] = {};
    bool shown[DIVCOMPROWS] = {};
};

// The whole test of columns 1 and 2 of arr[1..M] with nperm random tables.
Tdivcompresult divcompare(const TarrayDD& arr, int M, bool unbiased, int nperm, const Tdivpause& pause);
