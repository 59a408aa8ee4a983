#include "analyses/spatial/spatautocorr.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "analyses/spatial/pointsz.h"

std::string moranprepare(const TarrayD& x, const TarrayD& y, const TarrayD& z, int nrows, Tmoranpoints& p,
                         TarrayI& rows) {
    Tmoranpoints q;
    TarrayI r;
    completexyz(x, y, z, nrows, q.vecx, q.vecy, q.vecz, r);
    q.n = static_cast<int>(q.vecx.size()) - 1;
    // The variance of I divides by (n - 1)(n - 2)(n - 3).
    if (q.n < 4)
        return "At least 4 rows must be selected";
    double mean = 0;
    for (int i = 1; i <= q.n; ++i)
        mean += q.vecz[static_cast<size_t>(i)];
    mean /= q.n;
    double s2 = 0, s4 = 0;
    for (int i = 1; i <= q.n; ++i) {
        double& v = q.vecz[static_cast<size_t>(i)];
        v -= mean;
        s2 += v * v;
        s4 += v * v * v * v;
    }
    if (!(s2 > 0))
        return "Zero variance in z";
    q.denom = s2 / q.n;
    q.b2 = q.n * s4 / (s2 * s2);
    double maxx = -2147483647.0;
    for (int k = 2; k <= q.n; ++k)
        for (int l = 1; l < k; ++l) {
            const double dx = q.vecx[static_cast<size_t>(k)] - q.vecx[static_cast<size_t>(l)];
            const double dy = q.vecy[static_cast<size_t>(k)] - q.vecy[static_cast<size_t>(l)];
            maxx = std::max(maxx, std::sqrt(dx * dx + dy * dy));
        }
    q.maxx = maxx;
    p = std::move(q);
    rows = std::move(r);
    return {};
}

void moranbins(const Tmoranpoints& p, int numbins, Tmoranbins& b, size_t groupbudget) {
    if (numbins <= 0)
        numbins = 1;
    const int n = p.n;
    const auto nb = static_cast<size_t>(numbins);
    b.numbins = numbins;
    b.binsvec.assign(nb + 1, 0.0);
    b.bindvec.assign(nb + 1, 0.0);
    b.bincrit.assign(nb + 1, 0.0);
    b.binNvec.assign(nb + 1, 0.0);
    b.binvar.assign(nb + 1, 0.0);
    TarrayD sumh(nb + 1, 0.0), sumzz(nb + 1, 0.0);
    std::vector<int64_t> t(nb + 1, 0);
    // Partners of every point in every class, for S2, and their sums of squares. The counts of
    // many classes times many points would not fit in memory: the classes are then taken in
    // groups, one pass over the pairs per group (a single pass for the usual class counts).
    TarrayD S2s(nb + 1, 0.0);
    const size_t stride = static_cast<size_t>(n + 1);
    const size_t group = std::max<size_t>(1, std::min(nb, groupbudget / stride));
    std::vector<int32_t> partners(group * stride, 0);
    const double w = p.maxx / numbins;
    for (size_t first = 1; w > 0 && first <= nb; first += group) {
        const size_t last = std::min(nb, first + group - 1);
        std::fill(partners.begin(), partners.end(), 0);
        const double* x = p.vecx.data();
        const double* y = p.vecy.data();
        const double* z = p.vecz.data();
        for (int k = 2; k <= n; ++k)
            for (int l = 1; l < k; ++l) {
                const double dx = x[k] - x[l], dy = y[k] - y[l];
                const double h = std::sqrt(dx * dx + dy * dy);
                // The class by division, then settled by the class bounds themselves so that a
                // distance on a boundary goes where the comparisons put it.
                auto d = static_cast<int64_t>(h / w + 1.5);
                while (d > 1 && h < (static_cast<double>(d) - 1.5) * w)
                    --d;
                while (h >= (static_cast<double>(d) - 0.5) * w)
                    ++d;
                if (d < static_cast<int64_t>(first) || d > static_cast<int64_t>(last))
                    continue;
                const auto c = static_cast<size_t>(d);
                ++t[c];
                sumh[c] += h;
                sumzz[c] += z[k] * z[l];
                int32_t* row = partners.data() + (c - first) * stride;
                ++row[k];
                ++row[l];
            }
        for (size_t c = first; c <= last; ++c) {
            const int32_t* row = partners.data() + (c - first) * stride;
            for (int i = 1; i <= n; ++i)
                S2s[c] += 4.0 * row[i] * row[i];
        }
    }
    const double nn = n, sqn = std::sqrt(nn);
    for (size_t d = 1; d <= nb; ++d) {
        b.binNvec[d] = static_cast<double>(t[d]);
        if (t[d] == 0) {
            b.bindvec[d] = b.binsvec[d] = b.bincrit[d] = b.binvar[d] = MISSING;
            continue;
        }
        const double td = static_cast<double>(t[d]);
        b.bindvec[d] = sumh[d] / td;
        b.binsvec[d] = (sumzz[d] / td) / p.denom;
        const double S0 = 2 * td, S1 = 4 * td;
        // S2 = Σ (w_i. + w_.i)² = Σ (2 d_i)², d_i the partners of point i in the class.
        const double S2 = S2s[d];
        const double den = (nn - 1) * (nn - 2) * (nn - 3) * S0 * S0;
        // Divided directly rather than through logarithms: the same number, and defined when the
        // bracket is negative (a class where a few points have many partners).
        const double A = nn * ((nn * nn - 3 * nn + 3) * S1 - nn * S2 + 3 * S0 * S0) / den;
        const double B = p.b2 * ((nn * nn - nn) * S1 - 2 * nn * S2 + 6 * S0 * S0) / den;
        const double var = A - B - 1 / ((nn - 1) * (nn - 1));
        b.binvar[d] = var;
        if (!(var >= 0)) {
            b.bincrit[d] = MISSING;
            continue;
        }
        const double c = (S0 > 4 * (nn - sqn) && S0 <= 4 * (2 * nn - 3 * sqn + 1)) ? std::sqrt(0.5) : 1.0;
        b.bincrit[d] = std::min(1.0, 1.6452 * std::sqrt(var) - c / (nn - 1));
    }
}
