/*
 * Describes a closed outline by Fourier harmonics of its coordinates, taken as functions of the
 * distance travelled along it, and rebuilds outlines from them. The steps made by efaincrements go
 * to efacoeff, whose coefficients can pass through efanormalize in place before efainverse turns
 * them back into points. No state is kept between calls; results travel through arrays that the
 * caller sizes. four1hangle stands apart and hands its data to the shared FFT.
 */
#include "numlib/outlines.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include "numlib/fft.h"
#include "numlib/messages.h"

namespace {
constexpr double pi = std::numbers::pi;
} // namespace

void efaincrements(int n, const TarrayD& x, const TarrayD& y, TarrayD& dx, TarrayD& dy, double& cx, double& cy,
                   double& x1, double& y1) {
    if (n < 1)
        return;
    for (int p = 1; p < n; ++p) {
        dx[p] = x[p + 1] - x[p];
        dy[p] = y[p + 1] - y[p];
    }
    // The closing step runs back to the first point, so the outline must not repeat that point at
    // its end: the step would have length 0 and efacoeff would reject it.
    dx[n] = x[1] - x[n];
    dy[n] = y[1] - y[n];
    double sx = 0.0;
    double sy = 0.0;
    for (int p = 1; p <= n; ++p) {
        sx += x[p];
        sy += y[p];
    }
    cx = sx / n;
    cy = sy / n;
    x1 = x[1];
    y1 = y[1];
}

void efacoeff(int /*unused*/, int n, const TarrayD& dx, const TarrayD& dy, double x1, double y1, int N, TarrayD& a,
              TarrayD& b, TarrayD& c, TarrayD& d, double& A0, double& C0, double& T, TarrayD& dxdt, TarrayD& dydt,
              TarrayD& dt, int& err) {
    err = 0;
    double t = 0.0;
    double sx = 0.0;
    double sy = 0.0;
    double a0 = 0.0;
    double c0 = 0.0;
    for (int p = 1; p <= n; ++p) {
        dt[p] = std::sqrt(dx[p] * dx[p] + dy[p] * dy[p]);
        if (dt[p] == 0.0) {
            nlmessage(efaidenticalmessage);
            err = 1;
            return;
        }
        dxdt[p] = dx[p] / dt[p];
        dydt[p] = dy[p] / dt[p];
        const double tn = t + dt[p];
        double xi = 0.0;
        double delta = 0.0;
        if (p > 1) {
            // On this segment x, measured from the first point, is xi + dxdt·t, and a0 adds the
            // exact integral of that line. For a unit square walked from (0, 0) by way of (1, 0),
            // the sides add 0.5, 1, 0.5 and 0; the sum 2 over T = 4 gives a mean x of 0.5.
            xi = sx - t * dxdt[p];
            delta = sy - t * dydt[p];
        }
        a0 += dxdt[p] / 2.0 * (tn * tn - t * t) + xi * dt[p];
        c0 += dydt[p] / 2.0 * (tn * tn - t * t) + delta * dt[p];
        t = tn;
        sx += dx[p];
        sy += dy[p];
    }
    T = t;
    if (T > 0.0) {
        a0 = a0 / T + x1;
        c0 = c0 / T + y1;
    }
    A0 = a0;
    C0 = c0;
    for (int h = 1; h <= N; ++h) {
        const double omega = 2.0 * pi * h / T;
        double phi = 0.0;
        double sxc = 0.0;
        double sxs = 0.0;
        double syc = 0.0;
        double sys = 0.0;
        for (int p = 1; p <= n; ++p) {
            const double phin = phi + omega * dt[p];
            const double dc = std::cos(phin) - std::cos(phi);
            const double ds = std::sin(phin) - std::sin(phi);
            sxc += dxdt[p] * dc;
            sxs += dxdt[p] * ds;
            syc += dydt[p] * dc;
            sys += dydt[p] * ds;
            phi = phin;
        }
        const double div = omega * h * pi; // 2π²h²/T
        a[h] = sxc / div;
        b[h] = sxs / div;
        c[h] = syc / div;
        d[h] = sys / div;
    }
}

void efanormalize(int N, TarrayD& a, TarrayD& b, TarrayD& c, TarrayD& d, int sizeflag, int rotflag, int startflag,
                  double& scale, double& psi, double& theta, double& A0, double& C0) {
    if (N < 1)
        return;
    const double a1 = a[1];
    const double b1 = b[1];
    const double c1 = c[1];
    const double d1 = d[1];
    // Phase of the first harmonic's major axis, its orientation and its semi-major axis.
    const double th = 0.5 * std::atan2(2.0 * (a1 * b1 + c1 * d1), a1 * a1 + c1 * c1 - b1 * b1 - d1 * d1);
    const double astar = std::cos(th) * a1 + std::sin(th) * b1;
    const double cstar = std::cos(th) * c1 + std::sin(th) * d1;
    double ps = std::atan2(cstar, astar);
    double E = std::sqrt(astar * astar + cstar * cstar);
    if (E == 0.0)
        E = 1.0;
    // E is already taken, and turning does not change a length, so size can be normalised with
    // rotation left out.
    if (rotflag == 0)
        ps = 0.0;
    // With all flags set, a1 = 0, b1 = -1, c1 = 2, d1 = 0 give th = 0, ps = π/2 and E = 2; the
    // loop turns them into 1, 0, 0 and 0.5.
    const double s = sizeflag != 0 ? E : 1.0;
    const double thused = startflag != 0 ? th : 0.0;

    const double cp = std::cos(ps);
    const double sp = std::sin(ps);
    for (int h = 1; h <= N; ++h) {
        const double ch = std::cos(h * thused);
        const double sh = std::sin(h * thused);
        // R·[a b; c d] with R = [cos ψ, sin ψ; −sin ψ, cos ψ] …
        const double ra = cp * a[h] + sp * c[h];
        const double rb = cp * b[h] + sp * d[h];
        const double rc = -sp * a[h] + cp * c[h];
        const double rd = -sp * b[h] + cp * d[h];
        // … times P = [cos hθ, −sin hθ; sin hθ, cos hθ], divided by s.
        a[h] = (ra * ch + rb * sh) / s;
        b[h] = (-ra * sh + rb * ch) / s;
        c[h] = (rc * ch + rd * sh) / s;
        d[h] = (-rc * sh + rd * ch) / s;
    }
    const double olda0 = A0;
    const double oldc0 = C0;
    A0 = (cp * olda0 + sp * oldc0) / s;
    C0 = (cp * oldc0 - sp * olda0) / s;
    scale = s;
    psi = ps;
    theta = thused;
}

void efainverse(int N, const TarrayD& a, const TarrayD& b, const TarrayD& c, const TarrayD& d, int npoints, double A0,
                double C0, TarrayD& x, TarrayD& y) {
    for (int i = 1; i <= npoints; ++i) {
        // The last point stops one step short of 2π, so the first is not repeated, as
        // efaincrements expects. With npoints = 4, tau is 0, π/2, π and 3π/2.
        const double tau = 2.0 * pi * (i - 1) / npoints;
        double xs = A0;
        double ys = C0;
        for (int h = 1; h <= N; ++h) {
            const double ch = std::cos(h * tau);
            const double sh = std::sin(h * tau);
            xs += a[h] * ch + b[h] * sh;
            ys += c[h] * ch + d[h] * sh;
        }
        x[i] = xs;
        y[i] = ys;
    }
}

void four1hangle(TarrayD& data, int nn, int isign) {
    // A complex point takes two doubles and element 0 is unused, so nn = 8 needs 17 elements. The
    // product is formed in 64 bits to avoid overflow; on failure data stays as it was.
    if (!ispowerof2(nn) || static_cast<int64_t>(data.size()) < 2 * static_cast<int64_t>(nn) + 1) {
        nlmessage(fftlengthmessage);
        return;
    }
    fftdetail::complexfft(data.data() + 1, nn, 2.0 * pi, isign);
}
