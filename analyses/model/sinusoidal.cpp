/*
 * Builds the least-squares design for the sinusoid model, solves it through svdfit and derives the
 * statistics. Tsinwork holds the scaled x values and the matrices, so that the 2000 fits of one
 * period search reuse a single allocation. sinusoidsearch settles one period at a time and leaves
 * the coefficients alone; sinusoidfit then fills them, and the value, amplitude and phase
 * functions read them. The coefficient order set up in the basis must match the one those readers
 * use.
 */
#include "analyses/model/sinusoidal.h"

#include <cmath>
#include <numbers>

#include "numlib/distributions.h"
#include "numlib/svdfit.h"

namespace {

constexpr double sintwopi = 2 * std::numbers::pi;

// The design of one model with its work matrices, allocated once for many fits.
struct Tsinwork {
    int n, ma;
    TarrayD u, a, w;
    TarrayDD U, V;
    // Needs maxx > minx, since the scaling divides by the range. The extra element in each
    // dimension keeps the indices 1-based.
    Tsinwork(const TarrayD& x, int n_, int ma_, double minx, double maxx)
        : n(n_), ma(ma_), u(static_cast<size_t>(n_ + 1), 0.0), a(static_cast<size_t>(ma_ + 1), 0.0),
          w(static_cast<size_t>(ma_ + 1), 0.0),
          U(static_cast<size_t>(n_ + 1), TarrayD(static_cast<size_t>(ma_ + 1), 0.0)),
          V(static_cast<size_t>(ma_ + 1), TarrayD(static_cast<size_t>(ma_ + 1), 0.0)) {
        // Maps the data range to 0..2π: with x from 10 to 20, x = 15 becomes π.
        for (int i = 1; i <= n; ++i)
            u[static_cast<size_t>(i)] = sintwopi * (x[static_cast<size_t>(i)] - minx) / (maxx - minx);
    }
    // One fit with the model's periods; returns chi-square.
    double fit(const TarrayD& y, const Tsinmodel& m, double& r2, double& F, int& err) {
        const int K = m.numharms, phase = m.phase;
        const Tsinperiods& pers = m.pers;
        const auto basis = [K, phase, &pers](double ui, double lo, double hi, TarrayD& afunc) {
            afunc[1] = 1;
            for (int k = 1; k <= K; ++k) {
                // With hi - lo the data range this is the angle of sinusoidvalue: range 10 and
                // period 5 give t = 2π at the middle of the data, one full cycle.
                const double t = ui / (pers[static_cast<size_t>(k)] / (hi - lo));
                if (phase == sinfree) {
                    afunc[static_cast<size_t>(2 * k)] = std::cos(t);
                    afunc[static_cast<size_t>(2 * k + 1)] = std::sin(t);
                } else {
                    afunc[static_cast<size_t>(k + 1)] = phase == sincosines ? std::cos(t) : std::sin(t);
                }
            }
        };
        double chisq = 0;
        svdfit(u, y, n, a, ma, m.minx, m.maxx, U, V, w, n, ma, chisq, r2, F, basis, err);
        return chisq;
    }
};

} // namespace

double sinusoidvalue(const Tsinmodel& m, double x) {
    double y = m.a[1];
    for (int k = 1; k <= m.numharms; ++k) {
        const double t = sintwopi * (x - m.minx) / m.pers[static_cast<size_t>(k)];
        if (m.phase == sinfree)
            y += m.a[static_cast<size_t>(2 * k)] * std::cos(t) + m.a[static_cast<size_t>(2 * k + 1)] * std::sin(t);
        else
            y += m.a[static_cast<size_t>(k + 1)] * (m.phase == sincosines ? std::cos(t) : std::sin(t));
    }
    return y;
}

double sinusoidamplitude(const Tsinmodel& m, int k) {
    if (m.phase != sinfree)
        return m.a[static_cast<size_t>(k + 1)];
    return std::hypot(m.a[static_cast<size_t>(2 * k)], m.a[static_cast<size_t>(2 * k + 1)]);
}

// Since c·cos t + s·sin t = A·cos(t - phase), c = 0 and s = 1 give π/2. In the other phase modes
// index 2k + 1 can lie beyond the coefficients.
double sinusoidphase(const Tsinmodel& m, int k) {
    return std::atan2(m.a[static_cast<size_t>(2 * k + 1)], m.a[static_cast<size_t>(2 * k)]);
}

int sinusoidfit(const TarrayD& x, const TarrayD& y, int n, Tsinmodel& model, Tsinstats& stats) {
    const int K = model.numharms, ma = sinusoidma(K, model.phase);
    Tsinwork work(x, n, ma, model.minx, model.maxx);
    int err = 0;
    stats.chi2 = work.fit(y, model, stats.r2, stats.F, err);
    // On failure the model keeps its former coefficients.
    if (err != 0)
        return err;
    model.a = work.a;
    // Counts the coefficients without the offset. One free sinusoid on 4 points has m = 2, so the
    // correction term below is 2·2·3/1 = 12; on 3 points its divisor would be 0.
    const int m = model.phase == sinfree ? 2 * K : K;
    stats.aicdefined = n - m - 1 > 0;
    stats.aic = stats.aicdefined ? 2.0 * m + stats.chi2 + 2.0 * m * (m + 1) / (n - m - 1) : 0.0;
    const double df1 = ma - 1, df2 = n - ma;
    stats.pdefined = df2 > 0;
    stats.p = stats.pdefined ? betai(df2 / 2, df1 / 2, df2 / (df2 + df1 * stats.F)) : 0.0;
    return 0;
}

int sinusoidsearch(int k, const TarrayD& x, const TarrayD& y, int n, Tsinmodel& model,
                   const std::function<void()>& keepalive) {
    model.numharms = k;
    Tsinwork work(x, n, sinusoidma(k, model.phase), model.minx, model.maxx);
    int err = 0;
    const double R = model.maxx - model.minx, steps = n / 2.0 - 0.5;
    double best = 999999999999999.0, bestper = 0, lo = 0, hi = 0, r2 = 0, F = 0;
    // A reference into the model, so each period assigned to P is the one that fit reads.
    double& P = model.pers[static_cast<size_t>(k)];
    for (int j = 0; j <= 999; ++j) {
        if (j % 200 == 0 && keepalive)
            keepalive();
        // For n = 21 steps is 10, so j = 0 tries the whole range R and j = 100 tries R/2.
        P = R / (1 + steps * j / 1000.0);
        const double chi = work.fit(y, model, r2, F, err);
        if (chi < best) {
            best = chi;
            bestper = P;
            // The next frequency step gives the shorter period: with n = 21 and the best at j =
            // 100, lo = R/2.01 and hi = R/1.99.
            lo = R / (1 + steps * (j + 1) / 1000.0);
            hi = R / (1 + steps * (j - 1) / 1000.0);
        }
    }
    for (int j = 0; j <= 999; ++j) {
        if (j % 200 == 0 && keepalive)
            keepalive();
        // These steps are equal in period, not in frequency. The best coarse result stays the one
        // to beat.
        P = lo + (hi - lo) * j / 1000.0;
        const double chi = work.fit(y, model, r2, F, err);
        if (chi < best) {
            best = chi;
            bestper = P;
        }
    }
    // P still holds the last period tried, so the best one must be put back.
    P = bestper;
    return err;
}
