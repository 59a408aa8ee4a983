// Alpha diversity indices of one sample of taxon counts, and their bootstrap limits.
//
// A sample is the present counts greater than 0 of one column, x[1..S] in row order; N is their
// real sum, Nt the sum of their truncations and nmax the truncation of the largest. Fisher's alpha
// solves S = alpha ln(1 + N/alpha) by bisection on [0.0001, 1000] to 0.00005 (0 when there is no
// root in the bracket).
//
// The bootstrap draws B multinomial replicates of Nt individuals over the S taxa with the observed
// proportions from the library generator (bnldevmultinomial, one replicate after the other, so the
// sequence of ran1 is that of S bnldev calls per replicate), and takes its limits from the sorted
// replicate values of nine indices. The replicates' indices divide by the observed N throughout.
#pragma once

#include <cstdint>
#include <functional>

#include "numlib/types.h"

namespace diversity {

// Fisher's alpha equation alpha ln(1 + N/alpha) - S, and the root of it in alpha between x1 and x2
// to within xacc by bisection (at most 100 halvings), or 0 when fx has no sign change there.
double fx(int64_t S, double alpha, double N);
double rtbis(int64_t S, double x1, double x2, double xacc, double N);
// Fisher's alpha of S taxa among N individuals: rtbis(S, 0.0001, 1000, 0.00005, N).
double fisheralpha(int64_t S, double N);

} // namespace diversity

// The rows of the table of indices, also the indices of the limit arrays.
enum Tdivrow {
    dvTaxa = 1,
    dvIndividuals,
    dvDominance,
    dvSimpson,
    dvShannon,
    dvEvenness,
    dvBrillouin,
    dvMenhinick,
    dvMargalef,
    dvEquitability,
    dvFisher,
    dvBerger,
    dvChao1,
    DIVROWS // one past the last row
};

// One sample as the indices read it.
struct Tdivsample {
    TarrayD x;               // the present counts greater than 0, x[1..S]
    int64_t S = 0;           // number of taxa
    double N = 0;            // sum of x
    int64_t Nt = 0;          // sum of trunc(x)
    int64_t nmax = 0;        // trunc of the largest x
    int64_t F1 = 0;          // counts equal to 1
    int64_t F2 = 0;          // counts equal to 2
    bool noninteger = false; // some count is not a whole number
};

// The sample of a column vec[1..] (missing values, zeros and negative values dropped).
Tdivsample divsample(const TarrayD& vec);
// Whether some present value of vec differs from its truncation.
bool hasnoninteger(const TarrayD& vec);

// The observed indices of one sample; D and H with the Unbiased option applied.
struct Tdivobserved {
    int64_t S = 0, Nt = 0, nmax = 0;
    double N = 0;
    double D = 0, H = 0, brillouin = 0, chao1 = 0, alpha = 0;

    double evenness() const;      // e^H / S
    double menhinick() const;     // S / sqrt(N)
    double margalef() const;      // (S - 1) / ln Nt, 0 when Nt < 2
    bool hasequitability() const; // S >= 2
    double equitability() const;  // H / ln S (NaN when S < 2)
    double berger() const;        // nmax / N
    // The value of a table row.
    double value(Tdivrow row) const;
    // The value the plot shows: Menhinick and Berger-Parker over Nt, equitability 0 when S < 2.
    double plotvalue(Tdivrow row) const;
};

Tdivobserved computeone(const Tdivsample& s, bool unbiased);

enum class Tboottype { none, percentiles, centered };

// Lower and upper limits by table row (lo[dvTaxa] .. lo[dvChao1]); Individuals holds Nt in both.
struct Tdivlimits {
    double lo[DIVROWS] = {};
    double hi[DIVROWS] = {};
};

// The largest number of bootstrap replicates.
inline constexpr int32_t maxbootrep = 100000000;
// Whether B is an accepted number of replicates (1 .. 100,000,000).
bool validbootrep(int64_t B);
// The ranks of the lower and upper limits among B sorted replicates: trunc(0.025 B) and
// trunc(0.975 B), each at least 1.
void bootranks(int32_t B, int32_t& lo, int32_t& hi);

// The bootstrap of one sample with B replicates. False (and lim untouched) when the replicate
// series cannot be allocated.
bool bootstrapone(const Tdivsample& s, const Tdivobserved& o, int32_t B, Tboottype type, bool unbiased,
                  Tdivlimits& lim);
