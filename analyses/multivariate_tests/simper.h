// SIMPER: the average dissimilarity between the rows of two groups (or of all different groups)
// split into the contributions of the columns (taxa), ranked by decreasing contribution.
#pragma once

#include <string>

#include "numlib/records.h"
#include "numlib/types.h"

namespace simper {

// The measures that can be split by column.
enum Tmeasure { braycurtis = 0, euclidean = 1, cosine = 2, chord = 3 };

// The refusal of a selection ("" to accept).
std::string simpercheck(const Tmyarray& a);

// The contribution of taxon t to the dissimilarity of rows r and s, given the rows' sums S and
// sums of squares Q; 0 for an unknown measure.
double simpdissim(const TarrayDD& x, const TarrayD& S, const TarrayD& Q, int r, int s, int t, int measure);
// The mean of taxon t over the rows of group g (groupn rows).
double meanabund(const TarrayDD& x, int m, const TarrayI& group, int t, int g, int groupn);

struct Tresult {
    TarrayD C;        // [t]: average contribution of taxon t
    double delta = 0; // overall average dissimilarity, Σ C
    TarrayI order;    // [k]: the taxon at position k, by decreasing contribution
};

// The breakdown between groups g1 and g2, or over all pairs of different groups when pooled.
Tresult simper(const TarrayDD& x, int m, int n, const TarrayI& group, int G, int measure, bool pooled, int g1, int g2);

} // namespace simper
