/*
 * Carries a data block through to principal coordinates. distances fills the matrix that pcoa
 * takes; pcoa centres and decomposes it into a Tpcoresult, from which share, coordinates and score
 * read. The readers count on pcoa's order of work: eigenvalues sorted descending, then the vectors
 * of empty axes zeroed, then the total summed.
 */
#include "analyses/ordination/pco.h"

#include <cmath>

#include "numlib/eigen.h"

namespace pco {

int exponentatposition(int position) {
    static const int exponents[] = {1, 2, 4, 6};
    return position >= 0 && position < 4 ? exponents[position] : 2;
}

bool distances(int index, const TarrayDD& data, int M, int N, Tindexoptions& options, TarrayDD& carr) {
    int err = 0;
    indexdistance(index, data, carr, M, N, err, options);
    if (err != 0)
        return false;
    for (int i = 1; i <= M; ++i)
        for (int j = 1; j <= M; ++j)
            if (ismissing(carr[i][j]))
                return false;
    return true;
}

// The means are complete before a cell changes. Two rows at distance 2 with c = 2 give cells 0 and
// -2, and r, s and g all -1, so the result is 1 on the diagonal and -1 off it.
void transform(TarrayDD& a, int M) {
    TarrayD r(static_cast<size_t>(M) + 1, 0.0), s(static_cast<size_t>(M) + 1, 0.0);
    double g = 0;
    for (int i = 1; i <= M; ++i) {
        double sum = 0;
        for (int j = 1; j <= M; ++j)
            sum += a[i][j];
        r[i] = sum / M;
        g += r[i];
    }
    g /= M;
    for (int j = 1; j <= M; ++j) {
        double sum = 0;
        for (int i = 1; i <= M; ++i)
            sum += a[i][j];
        s[j] = sum / M;
    }
    for (int i = 1; i <= M; ++i)
        for (int j = 1; j <= M; ++j)
            a[i][j] = a[i][j] + g - r[i] - s[j];
}

bool pcoa(const TarrayDD& carr, int M, int c, bool keepalive, Tpcoresult& result) {
    TarrayDD A = makematrix(M, M);
    for (int i = 1; i <= M; ++i)
        for (int j = 1; j <= M; ++j) {
            const double x = carr[i][j];
            A[i][j] = -0.5 * (x == 0 ? 0.0 : std::pow(x, c));
        }
    transform(A, M);
    result.M = M;
    result.d.assign(static_cast<size_t>(M) + 1, 0.0);
    result.v = makematrix(M, M);
    symmetriceigen(A, M, result.d, result.v, keepalive);
    // Sorting comes first because emptyaxis measures each eigenvalue against d[1] as the largest.
    eigsrt(result.d, result.v, M);
    // The eigenvector of an empty axis is an arbitrary direction within rounding: its coordinates are 0.
    for (int a = 1; a <= M; ++a)
        if (emptyaxis(result, a))
            for (int i = 1; i <= M; ++i)
                result.v[i][a] = 0;
    result.total = 0;
    for (int i = 1; i <= M; ++i)
        result.total += std::abs(result.d[i]);
    return result.total != 0;
}

bool emptyaxis(const Tpcoresult& r, int a) { return r.d[1] < 1e-30 || std::abs(r.d[a]) < 1e-12 * r.d[1]; }

// Testing emptyaxis first also avoids dividing by a zero total. Negative eigenvalues keep their
// sign: 3 and -1 give 75 and -25.
double share(const Tpcoresult& r, int a) { return emptyaxis(r, a) ? 0.0 : 100 * r.d[a] / r.total; }

TarrayD coordinates(const Tpcoresult& r, int a, bool scale) {
    TarrayD x(static_cast<size_t>(r.M) + 1, 0.0);
    const double f = scale ? std::sqrt(r.d[a]) : 1.0;
    for (int i = 1; i <= r.M; ++i)
        x[i] = scale ? f * r.v[i][a] : r.v[i][a];
    return x;
}

double score(const Tpcoresult& r, int i, int a, bool scale) {
    if (!scale)
        return r.v[i][a];
    // The threshold also keeps negative eigenvalues away from the square root.
    return r.d[a] < 1e-6 ? 0.0 : std::sqrt(r.d[a]) * r.v[i][a];
}

} // namespace pco
