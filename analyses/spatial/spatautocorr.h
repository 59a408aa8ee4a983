// Moran's I correlogram of a variable z measured at points (x, y): the point pairs are sorted into
// distance classes centred on 0, w, 2w, … (w = largest pair distance / number of classes), and for
// each class Moran's I with binary weights (1 for every pair in the class) is given with its
// one-sided 5 % critical value under the randomisation assumption. Vectors are used from index 1.
#pragma once

#include <cstddef>

#include "numlib/types.h"

// The points, z centred on its mean, and the sums every class uses.
struct Tmoranpoints {
    int n = 0;
    TarrayD vecx, vecy, vecz; // 1..n; vecz centred
    double denom = 0;         // Σ z² / n
    double b2 = 0;            // kurtosis n Σ z⁴ / (Σ z²)²
    double maxx = 0;          // largest distance between two points
};

// The classes 1..numbins; an empty class holds the missing value in bindvec, binsvec and bincrit,
// and a class whose variance comes out negative has no critical value (the missing value).
struct Tmoranbins {
    int numbins = 0;
    TarrayD binsvec, bindvec, bincrit, binNvec, binvar; // binvar: the variance of I under randomisation
};

// Packs the rows where x, y and z are all present (in order) and prepares the sums. Returns an
// empty text on success, else the message that refuses the data: "At least 4 rows must be
// selected" for fewer than four complete rows, "Zero variance in z" when z is constant.
// rows receives the row (1-based index into the inputs) of every point.
std::string moranprepare(const TarrayD& x, const TarrayD& y, const TarrayD& z, int nrows, Tmoranpoints& p,
                         TarrayI& rows);

// The correlogram with numbins classes (0 or less computes one). One pass over the pairs: class
// d of a pair at distance h satisfies (d - 1.5) w <= h < (d - 0.5) w. The partner counts of
// classes × (n + 1) entries are held at once up to groupbudget entries; beyond that the classes are
// taken in groups, one pass per group (the same numbers).
void moranbins(const Tmoranpoints& p, int numbins, Tmoranbins& b, size_t groupbudget = size_t{1} << 24);
