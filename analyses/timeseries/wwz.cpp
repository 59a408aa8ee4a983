#include "analyses/timeseries/wwz.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <numbers>
#include <vector>

#include "numlib/parallel.h"

void maketau(double t1, double tn, TarrayD& tau, int& ntau, double& dtstep) {
    dtstep = (tn - t1) / 400;
    // tn lies a whole number of steps from t1: a point that passes it by no more than the rounding
    // of the step sum (relative to the step and to the times) is still on the grid.
    const double slack = std::max(1e-9 * std::fabs(dtstep),
                                  8 * std::numeric_limits<double>::epsilon() * std::max(std::fabs(t1), std::fabs(tn)));
    tau.assign(2, t1);
    ntau = 1;
    for (int i = 2; i <= 100000; ++i) {
        const double t = t1 + (i - 1) * dtstep;
        if (t > tn + slack)
            break;
        tau.push_back(t);
        ntau = i;
    }
}

void makefreq(double T, TarrayD& freq, int& nfreq) {
    const double df = (100 / T - 1 / T) / 1000;
    nfreq = static_cast<int>(std::lround((100 / T - 1 / T) / df)) + 1;
    freq.assign(static_cast<size_t>(nfreq) + 1, 0.0);
    for (int i = 1; i <= nfreq; ++i)
        freq[static_cast<size_t>(i)] = 1 / T + (i - 1) * df;
}

double getcon() { return 1.0 / 72; }

bool matinv(Twwzmatrix& dmat) {
    Twwzmatrix inv{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (int r = 0; r < 3; ++r) {
        if (dmat[r][r] == 0)
            for (int lower = r + 1; lower < 3; ++lower)
                if (dmat[lower][r] != 0)
                    for (int c = 0; c < 3; ++c) {
                        dmat[r][c] += dmat[lower][c];
                        inv[r][c] += inv[lower][c];
                    }
        const double pivot = dmat[r][r];
        if (pivot == 0)
            return false;
        for (int c = 0; c < 3; ++c) {
            dmat[r][c] /= pivot;
            inv[r][c] /= pivot;
        }
        for (int other = 0; other < 3; ++other) {
            if (other == r)
                continue;
            const double f = dmat[other][r];
            for (int c = 0; c < 3; ++c) {
                dmat[other][c] -= f * dmat[r][c];
                inv[other][c] -= f * inv[r][c];
            }
        }
    }
    dmat = inv;
    return true;
}

void wwzcoi(int ntau, double dtstep, double c, TarrayD& coi) {
    coi.assign(static_cast<size_t>(ntau) + 1, 0.0);
    const double w0 = 1 / std::sqrt(2 * c);
    const double ff = 4 * std::numbers::pi / (w0 + std::sqrt(w0 * w0 + 2));
    for (int i = 1; i <= (ntau + 1) / 2; ++i) {
        coi[static_cast<size_t>(i)] = ff / std::sqrt(2.0) * dtstep * (i - 1);
        coi[static_cast<size_t>(ntau - i + 1)] = coi[static_cast<size_t>(i)];
    }
    coi[1] = 1e-5;
    coi[static_cast<size_t>(ntau)] = 1e-5;
    for (int i = 1; i <= ntau; ++i)
        coi[static_cast<size_t>(i)] = 1 / coi[static_cast<size_t>(i)];
}

namespace {

// Z of one τ row over all frequencies; false when cancelled on the way (asked every 50
// frequencies, so that a long series stops soon). The sums of the fit are taken over the values
// less their weighted mean (a first pass over the weighted points finds it): the fit has a
// constant term, so Z is the same, and Q − ȳ² and P − ȳ² lose no digits to a local level.
bool wwzrow(const TarrayD& dt, const TarrayD& dx, int n, double tau, const TarrayD& freq, int nfreq, double c,
            TarrayD& row, const Tcancelprobe& cancelled) {
    // The weighted points of one frequency: index, weight, cos z and sin z.
    struct Tweighted {
        int d;
        double w, cz, sz;
    };
    std::vector<Tweighted> points;
    points.reserve(static_cast<size_t>(n));
    int s = 1; // points before it are negligible at this and every higher frequency
    for (int j = 1; j <= nfreq; ++j) {
        if (j % 50 == 0 && cancelled && cancelled())
            return false;
        const double omega = 2 * std::numbers::pi * freq[static_cast<size_t>(j)];
        points.clear();
        double W = 0, Wx = 0;
        for (int d = s; d <= n; ++d) {
            const double z = omega * (dt[static_cast<size_t>(d)] - tau);
            const double w = std::exp(-c * z * z);
            if (w > 1e-9) {
                points.push_back({d, w, std::cos(z), std::sin(z)});
                W += w;
                Wx += w * dx[static_cast<size_t>(d)];
            } else if (z > 0)
                break;
            else
                s = d + 1;
        }
        const double level = W > 0 ? Wx / W : 0;
        Twwzmatrix dmat{};
        double v[3] = {0, 0, 0}, S2 = 0, Q = 0;
        for (const Tweighted& p : points) {
            const double x = dx[static_cast<size_t>(p.d)] - level;
            const double w = p.w, cz = p.cz, sz = p.sz;
            dmat[0][0] += w;
            S2 += w * w;
            dmat[0][1] += w * cz;
            dmat[0][2] += w * sz;
            dmat[1][1] += w * cz * cz;
            dmat[1][2] += w * cz * sz;
            dmat[2][2] += w * sz * sz;
            v[0] += w * x;
            Q += w * x * x;
            v[1] += w * cz * x;
            v[2] += w * sz * x;
        }
        const double neff = S2 > 0 ? dmat[0][0] * dmat[0][0] / S2 : 0;
        double Z = 0;
        if (neff > 3) {
            const double d00 = dmat[0][0];
            for (double& e : v)
                e /= d00;
            for (int r = 0; r < 3; ++r)
                for (int col = 1; col < 3; ++col)
                    dmat[r][col] /= d00;
            Q = d00 > 0 ? Q / d00 : 0;
            dmat[0][0] = 1;
            const double ybar = v[0];
            Q -= ybar * ybar;
            if (Q <= 0)
                Q = 1e-12;
            dmat[1][0] = dmat[0][1];
            dmat[2][0] = dmat[0][2];
            dmat[2][1] = dmat[1][2];
            // A singular normal matrix (the weighted points cannot tell the terms apart) gives 0.
            if (matinv(dmat)) {
                double P = -ybar * ybar;
                for (int k = 0; k < 3; ++k) {
                    const double coef = dmat[k][0] * v[0] + dmat[k][1] * v[1] + dmat[k][2] * v[2];
                    P += coef * v[k];
                }
                Z = (neff - 3) * P / (2 * (Q - P));
            }
        }
        row[static_cast<size_t>(j)] = Z < 1e-9 ? 0 : Z;
    }
    return true;
}

} // namespace

bool wwt(const TarrayD& dt, const TarrayD& dx, int n, const TarrayD& tau, int ntau, const TarrayD& freq, int nfreq,
         double dcon, TarrayDD& all, const std::function<void(int)>& progress, const Tcancelprobe& cancelled) {
    std::atomic<int> done{0};
    std::atomic<bool> stopped{false};
    std::mutex reporting;
    int reported = 0; // the count last reported (rows finish on several threads, out of order)
    parallelfor(ntau, [&](int index) {
        if (stopped.load() || (cancelled && cancelled())) {
            stopped = true;
            return;
        }
        const int i = index + 1;
        if (!wwzrow(dt, dx, n, tau[static_cast<size_t>(i)], freq, nfreq, dcon, all[static_cast<size_t>(i)],
                    cancelled)) {
            stopped = true;
            return;
        }
        const int finished = ++done;
        if (finished % 10 == 0 && progress) {
            const std::lock_guard<std::mutex> lock(reporting);
            if (finished > reported) {
                reported = finished;
                progress(finished);
            }
        }
    });
    return !stopped.load();
}
