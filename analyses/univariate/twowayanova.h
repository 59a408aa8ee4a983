// Two-way analyses of variance: with replication (fixed, random or B nested in A) with Tukey's
// pairwise comparisons of levels and cells, without replication (a rows x columns table), and with
// repeated measures of every subject under every combination of two factors. Pure computation:
// the windows format the results.
//
// Arrays are used from index 1. Group numbers are 1-based; MISSINGINT is a row without a level.
#pragma once

#include <string>
#include <vector>

#include "numlib/types.h"

// One effect line of an ANOVA table: sum of squares, degrees of freedom, mean square and, for the
// tested effects, F and p.
struct Tanovaline {
    double ss = 0;
    int df = 0;
    double ms = 0, F = 0, p = 0;
};

enum class Ttwowaymodel { fixed = 0, random = 1, nested = 2 };

struct Ttwowayanova {
    // A refusal of the design: the message to show ("Need more than one value ...", "Zero variance
    // - ANOVA failed", "Too many level combinations for the number of values" when there are more
    // than a million cells and more cells than values); nothing else but M, r, c and the cell means
    // is defined then.
    std::string refusal;
    // An empty cell in the fixed or random model: the table is not computed ("FAIL").
    bool failed = false;
    int M = 0; // rows with a present value and both levels
    int r = 0, c = 0;
    // Cell means [1..r][1..c]; MISSING for a cell without values. Cell counts likewise.
    TarrayDD meang;
    TarrayII ncell;
    // Level means and counts of A [1..r] and of B [1..c] (in the nested model B is the relabelled
    // level within A); a level without values has mean MISSING.
    TarrayD meanA, meanB;
    TarrayI nA, nB;
    double grandmean = 0;
    // B is B(A) in the nested model; AB is not shown there.
    Tanovaline A, B, AB, within, total;
    // Every cell holds as many values as cell (1, 1).
    bool balanced = false;
    // Random model, balanced design: the components of variance.
    double varA = 0, varB = 0, varAB = 0, varerror = 0;
};

// The two-way ANOVA of x[1..rows] with the A levels anums and the B levels bnums. Rows whose value
// or either level is missing take no part. In the nested model the B groups must come in
// consecutive blocks of c per A level: c is counted from the first A level, and each B group
// becomes level (B mod c) + 1 within its A level. Empty cells add nothing to the sums.
Ttwowayanova twowayanova(const TarrayD& x, const TarrayI& anums, const TarrayI& bnums, int rows, Ttwowaymodel model);

// The number of means k' a comparison of two cells is taken among, for r x c cells.
int cellmeancount(int r, int c);

// One Tukey comparison: levels (or cells) i and j, Q and p.
struct Ttukeypair {
    int i = 0, j = 0;
    double Q = 0, p = 0;
};
// The pairs i < j of k level means [1..k] with counts n [1..k]:
// Q = |mean_i - mean_j| / sqrt(ms / sqrt(n_i n_j)), p = 1 - ptukey(Q, 1, k, df).
std::vector<Ttukeypair> tukeylevels(const TarrayD& means, const TarrayI& counts, int k, double ms, int df);

// One comparison of cells (a, b) and (a2, b2) that share a level of one factor.
struct Ttukeycell {
    int a = 0, b = 0, a2 = 0, b2 = 0;
    double Q = 0, p = 0;
};
// The pairs of cells sharing a level, first cell by a then b, second cell after it; p from the
// studentized range of k' = cellmeancount(r, c) means.
std::vector<Ttukeycell> tukeycells(const Ttwowayanova& t);

// Two-way ANOVA without replication of x[1..R][1..C] (rows and columns are the two factors), and
// the same partition for the intraclass correlation.
struct Ttwowaytable {
    // "At least 2 rows and 2 columns required", "Missing values not supported", "Zero error
    // sum-of-squares, can not continue" (no residual left after rows and columns).
    std::string refusal;
    int R = 0, C = 0;
    // Sums of squares with the correction term (sum x)^2 / (R C).
    double ssrows = 0, sscolumns = 0, sstotal = 0, sserror = 0;
};
Ttwowaytable twowaytable(const TarrayDD& x, int R, int C);

struct Ttwowaynorep {
    std::string refusal; // that of twowaytable
    Tanovaline rows, columns, error, total;
};
Ttwowaynorep twowaynorep(const TarrayDD& x, int R, int C);

// Two-way repeated measures ANOVA of x[1..M]: A levels anums (1..a), B levels bnums (1..b) and
// subjects snums (1..s); every row takes part. Refused ("Missing values not supported", "Each
// subject must have exactly one entry for each combination of levels") unless every value is
// present and every subject has exactly one row for each combination of levels.
struct Ttwowayrepmeas {
    std::string refusal;
    TarrayDD meang; // [1..a][1..b]
    Tanovaline A, B, AB, AxS, BxS, AxBxS, total;
};
Ttwowayrepmeas twowayrepmeas(const TarrayD& x, const TarrayI& anums, const TarrayI& bnums, const TarrayI& snums, int M,
                             int a, int b, int s);
