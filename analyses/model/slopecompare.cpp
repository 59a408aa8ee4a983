#include "analyses/model/slopecompare.h"

#include <cmath>

#include "numlib/distributions.h"

namespace linmod {

namespace {

constexpr int slopeiterations = 500;

// The slope of the pooled or weighted moments: RMA sqrt(syy/sxx) with the sign of sxy (negative
// also at 0), MA the major axis.
double slopeestimate(bool rma, double sxx, double syy, double sxy) {
    if (rma) {
        const double b = std::sqrt(syy / sxx);
        return sxy <= 0.0 ? -b : b;
    }
    return (syy - sxx + std::sqrt((syy - sxx) * (syy - sxx) + 4.0 * sxy * sxy)) / (2.0 * sxy);
}

// The rescaled moments of pair q at slope b: residual variance, axis variance and cross moment.
struct Tslopemoments {
    double r, f, q;
};

Tslopemoments slopemoments(bool rma, const Tslopepair& s, double b) {
    const double k = (s.n - 1.0) / (s.n - 2.0);
    Tslopemoments m{};
    m.r = (b * b * s.vx - 2.0 * b * s.c + s.vy) * k;
    if (rma) {
        m.f = (b * b * s.vx + 2.0 * b * s.c + s.vy) * k;
        m.q = (s.vy - b * b * s.vx) * k;
    } else {
        m.f = (s.vx + 2.0 * b * s.c + b * b * s.vy) * k;
        m.q = (b * s.vy + s.c - b * s.vx - b * b * s.c) * k;
    }
    return m;
}

Tslopecomparison commonslope(bool rma, const std::vector<Tslopepair>& pairs) {
    Tslopecomparison out;
    out.kind = Tslopekind::common;
    double Sxx = 0.0, Syy = 0.0, Sxy = 0.0;
    for (const Tslopepair& s : pairs) {
        Sxx += (s.n - 1) * s.vx;
        Syy += (s.n - 1) * s.vy;
        Sxy += (s.n - 1) * s.c;
    }
    if (!rma && Sxy == 0.0) {
        out.kind = Tslopekind::unavailable;
        return out;
    }
    out.b0 = slopeestimate(rma, Sxx, Syy, Sxy);
    double b = out.b0, change = 0.0;
    for (int it = 1; it <= slopeiterations; ++it) {
        double wxx = 0.0, wyy = 0.0, wxy = 0.0;
        for (const Tslopepair& s : pairs) {
            const Tslopemoments m = slopemoments(rma, s, b);
            const double w = rma ? s.n * (1.0 / m.f + 1.0 / m.r) : s.n * (1.0 / m.r - 1.0 / m.f);
            wxx += w * s.vx;
            wyy += w * s.vy;
            wxy += w * s.c;
        }
        const double next = slopeestimate(rma, wxx, wyy, wxy);
        change = std::fabs(b - next);
        b = next;
    }
    // A weight or estimate that is not a number (a pair fitting its line exactly) counts as not
    // converged, like a slope still moving.
    out.converged = std::isfinite(change) && change <= 1e-4;
    out.b = out.converged ? b : out.b0;
    double chi2 = 0.0;
    for (const Tslopepair& s : pairs) {
        const Tslopemoments m = slopemoments(rma, s, out.b);
        double R2 = m.q * m.q / (m.r * m.f);
        if (R2 >= 1.0)
            R2 = 0.999999999999999;
        chi2 += -(s.n - 2.5) * std::log(1.0 - R2);
    }
    out.chi2 = chi2;
    const auto k = static_cast<double>(pairs.size());
    out.p = chi2 < 0.0 ? 1.0 : gammq((k - 1.0) / 2.0, chi2 / 2.0);
    return out;
}

Tslopecomparison equalslopesF(const std::vector<Tslopepair>& pairs) {
    Tslopecomparison out;
    out.kind = Tslopekind::ftest;
    double N = 0.0, Wxx = 0.0, Wyy = 0.0, Wxy = 0.0, R = 0.0;
    // The sums of squares and products about each pair's means come from its centred variances
    // and covariance: the raw sums (Sxx - Sx^2/n) cancel every digit of data far from 0.
    for (const Tslopepair& s : pairs) {
        N += s.n;
        const double SXX = (s.n - 1) * s.vx;
        const double SYY = (s.n - 1) * s.vy;
        const double SXY = (s.n - 1) * s.c;
        Wxx += SXX;
        Wyy += SYY;
        Wxy += SXY;
        R += SXY * SXY / SXX;
    }
    const double Qc = Wyy - Wxy * Wxy / Wxx;
    const double D = R - Wxy * Wxy / Wxx;
    const double Qs = Qc - D;
    const auto k = static_cast<double>(pairs.size());
    const double df1 = k - 1.0, df2 = N - 2.0 * k;
    out.F = (D / df1) / (Qs / df2);
    out.p = betai(df2 / 2.0, df1 / 2.0, df2 / (df2 + df1 * out.F));
    return out;
}

} // namespace

Tslopecomparison compareslopes(Tlinmethod method, bool zero, int numreg, const std::vector<Tslopepair>& pairs) {
    Tslopecomparison out;
    if (numreg < 2) {
        out.kind = Tslopekind::onlyone;
        return out;
    }
    switch (method) {
    case Tlinmethod::ols:
        if (zero) {
            out.kind = Tslopekind::olszero;
            return out;
        }
        break;
    case Tlinmethod::robust:
        out.kind = Tslopekind::robust;
        return out;
    case Tlinmethod::prais:
        out.kind = Tslopekind::prais;
        return out;
    case Tlinmethod::rma:
    case Tlinmethod::ma:
        break;
    }
    // The rescaled moments divide by n - 2.
    bool usable = pairs.size() >= 2;
    for (const Tslopepair& s : pairs)
        usable = usable && s.n > 2;
    if (!usable) {
        out.kind = Tslopekind::unavailable;
        return out;
    }
    if (method == Tlinmethod::ols)
        return equalslopesF(pairs);
    return commonslope(method == Tlinmethod::rma, pairs);
}

} // namespace linmod
