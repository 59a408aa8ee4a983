/*
 * Computes a correspondence analysis of a table of non-negative numbers. rowmasses checks the
 * table and gives the total and the row masses, columnmasses uses that total, and decompose takes
 * both sets of masses, factorises the residuals and fills the result that the remaining functions
 * read. The masses must be non-zero, because decompose divides by their roots.
 */
#include "analyses/ordination/ca.h"

#include <cmath>

#include "numlib/svd.h"

namespace ca {

std::string rowmasses(const TarrayDD& a, int M, int N, double& T, TarrayD& r) {
    // Negative cells are refused first; after that, a sum of 0 can only mean that all its cells
    // are 0.
    for (int i = 1; i <= M; ++i)
        for (int j = 1; j <= N; ++j)
            if (a[i][j] < 0)
                return "Matrix contains negative values";
    T = 0;
    for (int i = 1; i <= M; ++i)
        for (int j = 1; j <= N; ++j)
            T += a[i][j];
    if (T == 0)
        return "Matrix is all zero";
    r.assign(static_cast<size_t>(M) + 1, 0.0);
    for (int i = 1; i <= M; ++i) {
        double sum = 0;
        for (int j = 1; j <= N; ++j)
            sum += a[i][j];
        r[i] = sum / T;
        if (r[i] == 0)
            return "Matrix contains all-zero rows";
    }
    return {};
}

std::string columnmasses(const TarrayDD& a, int M, int N, double T, TarrayD& c) {
    c.assign(static_cast<size_t>(N) + 1, 0.0);
    for (int j = 1; j <= N; ++j) {
        double sum = 0;
        for (int i = 1; i <= M; ++i)
            sum += a[i][j];
        c[j] = sum / T;
        if (c[j] == 0)
            return "Matrix contains all-zero columns";
    }
    return {};
}

bool decompose(const TarrayDD& a, int M, int N, double T, const TarrayD& r, const TarrayD& c, bool keepalive,
               Tcaresult& result) {
    // The longer side becomes the rows of S, so a 3 by 5 table is factorised as 5 by 3.
    const bool rowsfirst = M >= N;
    const int m = rowsfirst ? M : N, n = rowsfirst ? N : M;
    // The standardised residuals, transposed when there are fewer rows than columns.
    TarrayDD S = makematrix(m, n);
    for (int i = 1; i <= M; ++i)
        for (int j = 1; j <= N; ++j) {
            // With a total of 10, a cell of 4 and masses of 0.5 each, this is (0.4 - 0.25) / 0.5 =
            // 0.3.
            const double s = (a[i][j] / T - r[i] * c[j]) / std::sqrt(r[i] * c[j]);
            if (rowsfirst)
                S[i][j] = s;
            else
                S[j][i] = s;
        }
    TarrayD w(static_cast<size_t>(n) + 1, 0.0);
    TarrayDD V = makematrix(n, n);
    int err = 0;
    svdcmp(S, m, n, w, V, err, keepalive);
    if (err != 0)
        return false;
    // The largest singular value must come first, since emptyaxis measures the others against
    // Dalpha[1].
    svdreorder(S, V, w, m, n);
    // The row side is U (rows first) or V (transposed), the column side the other one.
    const TarrayDD& rows = rowsfirst ? S : V;
    const TarrayDD& cols = rowsfirst ? V : S;
    result.M = M;
    result.N = N;
    result.it = n;
    // emptyaxis reads Dalpha, so it has to be set before the loop below.
    result.Dalpha = w;
    result.F = makematrix(M, n);
    result.Fs = makematrix(M, n);
    result.G = makematrix(N, n);
    result.Gs = makematrix(N, n);
    for (int k = 1; k <= n; ++k) {
        // The singular vectors of an empty axis are arbitrary directions within rounding.
        if (emptyaxis(result, k))
            continue;
        for (int i = 1; i <= M; ++i) {
            result.F[i][k] = w[k] * rows[i][k] / std::sqrt(r[i]);
            result.Fs[i][k] = rows[i][k] / std::sqrt(r[i]);
        }
        for (int j = 1; j <= N; ++j) {
            result.G[j][k] = w[k] * cols[j][k] / std::sqrt(c[j]);
            result.Gs[j][k] = cols[j][k] / std::sqrt(c[j]);
        }
    }
    result.inertia = 0;
    // The residuals are centred by the masses, so one of the n singular values is zero apart from
    // rounding; the last is left out.
    for (int k = 1; k <= n - 1; ++k)
        result.inertia += w[k] * w[k];
    return true;
}

bool emptyaxis(const Tcaresult& res, int k) {
    const double first = res.Dalpha[1] * res.Dalpha[1];
    return first < 1e-12 || res.Dalpha[k] * res.Dalpha[k] < 1e-12 * first;
}

double share(const Tcaresult& res, int k) {
    // The test also avoids a division by zero when the table has no inertia.
    return emptyaxis(res, k) ? 0.0 : 100 * res.Dalpha[k] * res.Dalpha[k] / res.inertia;
}

double rowscore(const Tcaresult& res, int i, int k, int scaling) {
    // Scaling 0 gives F; other values divide by the singular value, with Fs standing in when that
    // is 0. For columns, scaling 1 plays this part.
    if (scaling == 0)
        return res.F[i][k];
    return res.Dalpha[k] != 0 ? res.F[i][k] / res.Dalpha[k] : res.Fs[i][k];
}

double columnscore(const Tcaresult& res, int j, int k, int scaling) {
    if (scaling == 1)
        return res.G[j][k];
    return res.Dalpha[k] != 0 ? res.G[j][k] / res.Dalpha[k] : res.Gs[j][k];
}

} // namespace ca
