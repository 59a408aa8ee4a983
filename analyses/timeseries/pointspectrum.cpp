#include "analyses/timeseries/pointspectrum.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

#include "numlib/parallel.h"
#include "numlib/random.h"
#include "numlib/stats.h"

namespace {

// Within this many cycles (relative to the cycles counted) a phase counts as lying on a whole
// cycle or on the end of the span: rounding, which depends on the origin and unit of the times,
// must not decide a weight.
constexpr double cycletolerance = 1e-9;

bool nearwhole(double cycles) {
    return std::fabs(cycles - std::round(cycles)) <= cycletolerance * std::max(1.0, std::fabs(cycles));
}

} // namespace

void eventstatistic(const TarrayD& u, int N, double origin, double T, double P, bool wrap, double& R, double& phi) {
    const double twopi = 2 * std::numbers::pi;
    // A span of a whole number of periods has no unfinished cycle (rho = 0: no phase below it).
    const double spancycles = T / P;
    const bool whole = nearwhole(spancycles);
    const double M = whole ? std::round(spancycles) : std::trunc(spancycles);
    const double rho = whole ? 0 : (T - P * M) * twopi / P;
    const double gwrap = wrap ? M / (M + 1) : 1;
    double G = 0, S = 0, C = 0;
    for (int e = 1; e <= N; ++e) {
        const double x = (u[static_cast<size_t>(e)] - origin) * twopi / P;
        const double cycles = x / twopi;
        const double theta = nearwhole(cycles) ? 0 : x - std::trunc(cycles) * twopi;
        // An event at the end of the span (the last of the data) lies on rho, not below it.
        const double g = theta < rho - twopi * cycletolerance * std::max(1.0, std::fabs(cycles)) ? gwrap : 1;
        G += g;
        S += g * std::sin(theta);
        C += g * std::cos(theta);
    }
    S /= G;
    C /= G;
    R = std::sqrt(S * S + C * C);
    phi = std::atan2(S, C);
}

bool compute2(const TarrayD& vec, int N, int k, bool wrap, Tpointspectrum& r, const std::function<void(int)>& progress,
              const Tcancelprobe& cancelled) {
    const int specN = pointspectrum_periods, sims = pointspectrum_simulations;
    const size_t su = static_cast<size_t>(specN) + 1;
    r.periodvec.assign(su, 0.0);
    r.Rvec.assign(su, 0.0);
    r.sigvec.assign(su, 0.0);
    r.phasevec.assign(su, 0.0);
    const double t1 = vec[1], T = vec[static_cast<size_t>(N)] - t1;
    double gaps = 0;
    for (int e = 2; e <= N; ++e)
        gaps += vec[static_cast<size_t>(e)] - vec[static_cast<size_t>(e - 1)];
    const double h = gaps / (N - 1);
    for (int m = 1; m <= specN; ++m) {
        const double P = h + (T / 3 - h) * m / specN;
        double R = 0, phi = 0;
        eventstatistic(vec, N, t1, T, P, wrap, R, phi);
        r.periodvec[static_cast<size_t>(m)] = P;
        r.Rvec[static_cast<size_t>(m)] = R;
        r.phasevec[static_cast<size_t>(m)] = t1 + P * phi / (2 * std::numbers::pi);
    }
    // The simulated R of period m at [m][i]; the simulations go in runs that end before each
    // multiple of 50 (where the progress is reported).
    TarrayDD simR(su, TarrayD(static_cast<size_t>(sims) + 1, 0.0));
    TarrayDD drawn(50, TarrayD(static_cast<size_t>(N) + 1, 0.0));
    int i = 1;
    while (i <= sims) {
        if (cancelled && cancelled())
            return false;
        if (i % 50 == 0 && progress)
            progress(i);
        const int first = i, last = std::min(sims, (i / 50 + 1) * 50 - 1);
        for (int s = first; s <= last; ++s) {
            TarrayD& u = drawn[static_cast<size_t>(s - first)];
            if (k <= 1) {
                ran1fill(u, N);
                for (int e = 1; e <= N; ++e)
                    u[static_cast<size_t>(e)] *= T;
            } else {
                u[1] = 0;
                for (int e = 2; e <= N; ++e)
                    u[static_cast<size_t>(e)] = u[static_cast<size_t>(e - 1)] + gamdev(k);
                const double f = T / u[static_cast<size_t>(N)];
                for (int e = 1; e <= N; ++e)
                    u[static_cast<size_t>(e)] *= f;
            }
        }
        std::atomic<bool> stopped{false};
        parallelfor(specN, [&](int index) {
            // Asked once per period, so that a long series stops soon.
            if (stopped.load() || (cancelled && cancelled())) {
                stopped = true;
                return;
            }
            const size_t m = static_cast<size_t>(index) + 1;
            for (int s = first; s <= last; ++s) {
                double R = 0, phi = 0;
                eventstatistic(drawn[static_cast<size_t>(s - first)], N, 0, T, r.periodvec[m], wrap, R, phi);
                simR[m][static_cast<size_t>(s)] = R;
            }
        });
        if (stopped.load())
            return false;
        i = last + 1;
    }
    for (size_t m = 1; m < su; ++m) {
        heapsort(sims, simR[m]);
        r.sigvec[m] = simR[m][950];
    }
    return true;
}
