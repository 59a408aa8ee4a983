/*
 * Computes the circular statistics behind the one-sample, two-sample and correlation windows.
 * Angles come in as degrees in arrays that start at 1, are turned into radians by circrad and
 * summed as cosines and sines; circatan and circtodegrees lead back to degrees. Axial data are
 * doubled on the way in and halved on the way out, so one set of formulas serves both kinds. The
 * circ namespace holds the distribution and table functions that the compute functions call. They
 * require non-empty samples, since they divide by the counts.
 */
#include "analyses/spatial/circular.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <thread>
#include <vector>

#include "numlib/bisection.h"
#include "numlib/distributions.h"
#include "numlib/messages.h"
#include "numlib/random.h"
#include "numlib/stats.h"

namespace circ {

namespace {

// Upper-tail probabilities of Rao's spacing statistic (scripts/raospacingtable.cpp).
const double raotable[44][37] = {
#include "analyses/spatial/raospacingtable.inc"
};

// Critical values of U² for the von Mises fit by kappa (rows) and upper-tail probability
// 0.5, 0.25, 0.15, 0.1, 0.05, 0.025, 0.01, 0.005.
const double watsonkappa[7] = {0, 0.5, 1, 1.5, 2, 4, 9999};
const double watsoncrit[7][8] = {
    {0.030, 0.040, 0.046, 0.052, 0.061, 0.069, 0.081, 0.090}, {0.031, 0.042, 0.050, 0.056, 0.066, 0.077, 0.090, 0.100},
    {0.035, 0.049, 0.059, 0.066, 0.079, 0.092, 0.110, 0.122}, {0.039, 0.056, 0.067, 0.077, 0.092, 0.108, 0.128, 0.144},
    {0.043, 0.061, 0.074, 0.084, 0.101, 0.119, 0.142, 0.159}, {0.047, 0.067, 0.082, 0.093, 0.113, 0.132, 0.158, 0.178},
    {0.048, 0.069, 0.084, 0.096, 0.117, 0.137, 0.164, 0.184}};

} // namespace

// Subtracting logarithms keeps the ratio finite for large x, where the Bessel functions themselves
// would overflow.
double A(double x) { return std::exp(lnbessi1(x) - lnbessi0(x)); }

// A rises from 0 towards 1, so this falls through zero at the kappa whose expected resultant
// length is r. The third argument is ignored.
double fx(double x, double r, double /*n*/) { return r - A(x); }

double rtbis(double x1, double x2, double xacc, double r, double n) {
    return bisectroot([r, n](double x) { return fx(x, r, n); }, x1, x2, xacc);
}

// Floored remainder, which takes the sign of aY: fmod(-30, 360) is 330, where std::fmod gives -30.
double fmod(double aX, double aY) { return aX - aY * std::floor(aX / aY); }

// Sums 1000 left-edge strips from 0 to theta, both in radians, so the distribution starts at
// direction 0 and not at theta0. With kappa 0 each term is 1 and the result is theta / (2 pi).
double vonmises_cdf(double theta, double theta0, double kappa) {
    // exp(kappa cos(.)) / (2 pi I0(kappa)) with the largest factor exp(kappa) taken out.
    const double lnscale = lnbessi0(kappa) - kappa;
    const double step = theta / 1000.0;
    double sum = 0;
    for (int j = 0; j < 1000; ++j)
        sum += std::exp(kappa * (std::cos(j * step - theta0) - 1.0) - lnscale);
    return step * sum / (2.0 * M_PI);
}

// The exponential is the large-sample p value and the bracket corrects it for small n. For n 10
// and r 0.5, Z is 2.5, the bracket 0.966 and p about 0.079.
double rayleigh(double r, int n) {
    const double Z = n * r * r, nn = n;
    return std::exp(-Z) * (1.0 + (2.0 * Z - Z * Z) / (4.0 * nn) -
                           (24.0 * Z - 132.0 * Z * Z + 76.0 * Z * Z * Z - 9.0 * Z * Z * Z * Z) / (288.0 * nn * nn));
}

double raop(int n, double U) {
    // Row 0 holds the U headings and column 0 the sample sizes. The last row whose size does not
    // exceed n is used, without interpolating between sizes; an n below the table takes row 1.
    int row = 1;
    for (int i = 1; i <= 43; ++i)
        if (raotable[i][0] <= n)
            row = i;
    if (U < 45)
        return raotable[row][1];
    int c = 1;
    for (int j = 1; j <= 36; ++j)
        if (raotable[0][j] <= U)
            c = j;
    if (c == 36)
        return raotable[row][36];
    // The headings are 5 apart, so a U lying 2 above heading c weights the two columns 0.6 and
    // 0.4.
    const double w = (U - raotable[0][c]) / 5.0;
    return (1.0 - w) * raotable[row][c] + w * raotable[row][c + 1];
}

std::string watsonptext(double kappa, double U2) {
    // Kappa 10000, the cap in circonecompute, exceeds the last entry; j then stays 5 and w comes
    // out slightly above 1.
    int j = 5;
    for (int r = 0; r <= 5; ++r)
        if (kappa <= watsonkappa[r + 1]) {
            j = r;
            break;
        }
    // Critical values are interpolated between the two kappa rows. For kappa 3, j is 4 and w 0.5,
    // so the 0.05 value is 0.107; a U2 of 0.11 exceeds it but not the next, 0.1255, and gives the
    // text for 0.025 to 0.05.
    const double w = (kappa - watsonkappa[j]) / (watsonkappa[j + 1] - watsonkappa[j]);
    static const char* const texts[8] = {"&lt;0.005",          "0.005&lt;p&lt;0.01", "0.01&lt;p&lt;0.025",
                                         "0.025&lt;p&lt;0.05", "0.05&lt;p&lt;0.1",   "0.1&lt;p&lt;0.15",
                                         "0.15&lt;p&lt;0.25",  "0.25&lt;p&lt;0.5"};
    // From the smallest tail probability (last column) to the largest.
    for (int k = 0; k < 8; ++k) {
        const int col = 7 - k;
        const double c = watsoncrit[j][col] + w * (watsoncrit[j + 1][col] - watsoncrit[j][col]);
        if (U2 > c)
            return texts[k];
    }
    return "&gt;0.5";
}

void chsone(const TarrayD& bins, const TarrayD& ebins, int nbins, int knstrn, double& df, double& chsq, double& prob) {
    // Each constraint costs one degree of freedom; the expected counts are divisors and must not
    // be zero.
    df = nbins - knstrn;
    chsq = 0;
    for (int j = 1; j <= nbins; ++j) {
        const double d = bins[j] - ebins[j];
        chsq += d * d / ebins[j];
    }
    prob = gammq(0.5 * df, 0.5 * chsq);
}

} // namespace circ

namespace {

// x moved into [0, top] by whole turns of top (an angle of exactly top stays top).
double circwrap(double x, double top) {
    // For top 360, 450 becomes 90, 720 becomes 360 and -30 becomes 330.
    if (x > top)
        x -= top * std::ceil((x - top) / top);
    if (x < 0)
        x += top * std::ceil(-x / top);
    return x;
}

// The angle in radians whose sines and cosines are summed: doubled for axial data.
double circrad(double degrees, bool axial) { return (axial ? 2.0 : 1.0) * degrees * M_PI / 180.0; }

// atan2 in [0, 2 pi).
double circatan(double s, double c) {
    double mu = std::atan2(s, c);
    if (mu < 0)
        mu += 2.0 * M_PI;
    return mu;
}

// For axial data this also undoes the doubling: mu = pi gives 90 degrees instead of 180.
double circtodegrees(double mu, bool axial) { return mu * (axial ? 90.0 : 180.0) / M_PI; }

} // namespace

// Adding unit vectors handles the jump at 360: 350 and 20 average to 5, not 185.
double circmeandirection(const TarrayD& a, int n, bool axial) {
    double C = 0, S = 0;
    for (int i = 1; i <= n; ++i) {
        const double phi = circrad(a[i], axial);
        C += std::cos(phi);
        S += std::sin(phi);
    }
    return circtodegrees(circatan(S, C), axial);
}

// Fills boot[1..5000] with sorted deviations of resampled means from thetaorg, in degrees. boot
// needs at least 5001 elements, and the caller adds thetaorg back to get interval ends.
void meanbootstrap(const TarrayD& vec, TarrayD& boot, int n, double thetaorg, bool axial) {
    // The cosine and sine of each angle once, side by side; a resample sums them in the order drawn.
    std::vector<std::array<double, 2>> cs(static_cast<size_t>(n) + 1);
    TarrayD u(static_cast<size_t>(n) + 1);
    for (int i = 1; i <= n; ++i) {
        const double phi = circrad(vec[i], axial);
        cs[static_cast<size_t>(i)] = {std::cos(phi), std::sin(phi)};
    }
    const double half = axial ? 90.0 : 180.0;
    for (int b = 1; b <= 5000; ++b) {
        if (b % 1000 == 0)
            nlkeepalive();
        ran1fill(u, n);
        double C = 0, S = 0;
        for (int i = 1; i <= n; ++i) {
            // n u lies in (0, n): truncation is the floor.
            const auto& t = cs[static_cast<size_t>(static_cast<int>(n * u[i])) + 1];
            C += t[0];
            S += t[1];
        }
        // The difference is brought within half a turn, or sorting would split neighbours: a mean
        // of 5 against thetaorg 350 gives -345, which becomes 15.
        double d = circtodegrees(circatan(S, C), axial) - thetaorg;
        while (d > half)
            d -= 2.0 * half;
        while (d < -half)
            d += 2.0 * half;
        boot[b] = d;
    }
    heapsort(5000, boot);
}

// The order of the steps matters. Means and intervals come from the angles as typed; vec is then
// converted in place for plotting, and the later tests use the converted values, while theta and
// the interval ends keep the typed convention.
Tcircone circonecompute(const TarrayD& column, int nall, bool axial, bool geographic) {
    Tcircone r;
    int n = 0;
    r.vec.assign(static_cast<size_t>(nall) + 1, 0.0);
    r.origrow.assign(static_cast<size_t>(nall) + 1, 0);
    for (int i = 1; i <= nall; ++i)
        if (!ismissing(column[i])) {
            ++n;
            r.vec[n] = column[i];
            r.origrow[n] = i;
        }
    r.n = n;
    r.vec.resize(static_cast<size_t>(n) + 1);
    r.origrow.resize(static_cast<size_t>(n) + 1);
    r.vecd.assign(2 * static_cast<size_t>(n) + 1, 0.0);
    TarrayD& vec = r.vec;

    // Trigonometric sums on the angles as typed.
    double C = 0, S = 0, C2 = 0, S2 = 0;
    for (int i = 1; i <= n; ++i) {
        const double phi = circrad(vec[i], axial);
        C += std::cos(phi);
        S += std::sin(phi);
        C2 += std::cos(2.0 * phi);
        S2 += std::sin(2.0 * phi);
    }
    const double mu = circatan(S, C);
    r.theta = circtodegrees(mu, axial);
    r.Rbar = std::sqrt(C * C + S * S) / n;
    // This is the second moment about the mean direction. Rounding can lift it just above 1, which
    // would put a negative number under the root below.
    double rho2 = (std::cos(2.0 * mu) * C2 + std::sin(2.0 * mu) * S2) / n;
    if (rho2 > 1)
        rho2 = 1;

    // Parametric 95% interval.
    double h = M_PI / 2.0;
    if (r.Rbar > 0) {
        // For n 20, rho2 0.5 and Rbar 0.8, sigma is 0.14 and the half-width asin(0.274), about
        // 15.9 degrees. If 1.96 sigma exceeds 1 there is no arcsine, and h stays at a quarter
        // turn.
        const double sigma = std::sqrt((1.0 - rho2) / (2.0 * n * r.Rbar * r.Rbar));
        if (!(1.96 * sigma > 1))
            h = std::asin(1.96 * sigma);
    }
    h = circtodegrees(h, axial);
    r.conflow = r.theta - h;
    r.confhigh = r.theta + h;

    // Bootstrap interval.
    TarrayD boot(5001);
    meanbootstrap(vec, boot, n, r.theta, axial);
    // Elements 125 and 4875 of 5000 sorted deviations cut off 2.5% at either end. The ends are not
    // wrapped, so they may fall below 0 or above 360.
    r.bconflow = r.theta + boot[125];
    r.bconfhigh = r.theta + boot[4875];

    // Conversion for plotting and the tests.
    for (int i = 1; i <= n; ++i) {
        if (geographic)
            vec[i] = 90.0 - vec[i];
        if (axial) {
            vec[i] = circwrap(vec[i], 180.0);
            r.vecd[i] = vec[i];
            // Each axis is listed at both of its ends, for example 30 and 210; vecd stays zero for
            // directional data.
            r.vecd[i + n] = circwrap(vec[i] - 180.0, 360.0);
        } else
            vec[i] = circwrap(vec[i], 360.0);
    }
    nlkeepalive();

    // Chi-square test of uniformity.
    const int k = n <= 39 ? 4 : 8;
    TarrayD bins(static_cast<size_t>(k) + 1, 0.0), ebins(static_cast<size_t>(k) + 1, static_cast<double>(n) / k);
    for (int i = 1; i <= n; ++i) {
        // The divisor lies just above the full range, so that an angle of exactly 360, which
        // circwrap lets through, falls in bin k and not in k + 1.
        const int b = static_cast<int>(std::floor(k * vec[i] / (axial ? 180.0001 : 360.0001))) + 1;
        if (b >= 1 && b <= k)
            bins[b] += 1;
    }
    circ::chsone(bins, ebins, k, 1, r.df, r.chi2, r.chip);
    nlkeepalive();

    // Rao's spacing test.
    TarrayD sorted(static_cast<size_t>(n) + 1);
    // Doubled axial angles fill the whole circle, so the same spacing of 360 / n applies to both
    // kinds of data.
    for (int i = 1; i <= n; ++i)
        sorted[i] = axial ? circ::fmod(2.0 * vec[i], 360.0) : vec[i];
    heapsort(n, sorted);
    if (n == 1) {
        r.U = 0;
        r.raop = 1;
    } else {
        const double lambda = 360.0 / n;
        double sum = 0;
        for (int i = 1; i < n; ++i)
            sum += std::fabs(sorted[i + 1] - sorted[i] - lambda);
        // The last gap runs from the largest angle across 360 to the smallest. Angles 0, 10 and 20
        // have gaps 10, 10 and 340 against 120, so U is (110 + 110 + 220) / 2 = 220; even spacing
        // gives 0.
        sum += std::fabs(360.0 - sorted[n] + sorted[1] - lambda);
        r.U = 0.5 * sum;
        r.raop = circ::raop(n, r.U);
    }
    nlkeepalive();

    // Kappa with the small-sample correction.
    double kappa = r.Rbar > 0.9999 ? 10000.0 : circ::rtbis(0.0001, 10000, 0.0001, r.Rbar, n);
    if (n <= 15) {
        const double nn = n;
        if (kappa >= 2)
            kappa = kappa * (nn - 1) * (nn - 1) * (nn - 1) / (nn * nn * nn + 1);
        else if (kappa != 0)
            kappa -= 2.0 / (nn * kappa);
        // The subtraction can overshoot: kappa 0.4 with n 10 becomes 0.4 - 0.5, which is raised to
        // 0.
        if (kappa < 0)
            kappa = 0;
    }
    r.kappa = kappa;

    // Watson's U² for the von Mises distribution.
    const double t0 = geographic ? 90.0 - r.theta : r.theta;
    const double mu0 = t0 * M_PI / (axial ? 90.0 : 180.0);
    // The distribution function at every angle (1000 terms each), on several threads for large
    // samples; the sums below run in the order of the angles.
    TarrayD zs(static_cast<size_t>(n) + 1);
    auto zrange = [&](int from, int to) {
        for (int i = from; i <= to; ++i)
            zs[static_cast<size_t>(i)] = circ::vonmises_cdf(sorted[i] * M_PI / 180.0, mu0, kappa);
    };
    // hardware_concurrency may return 0, which the clamp turns into one worker.
    const int workers = n >= 2000 ? static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u)) : 1;
    if (workers > 1) {
        std::vector<std::thread> pool;
        // The ranges meet without gap or overlap, so no two threads write the same element of zs.
        // For n 2000 and 3 workers they are 1 to 666, 667 to 1333 and 1334 to 2000.
        for (int w = 0; w < workers; ++w)
            pool.emplace_back(zrange, 1 + w * n / workers, (w + 1) * n / workers);
        for (auto& t : pool)
            t.join();
    } else
        zrange(1, n);
    double zsum = 0, u2 = 0;
    for (int i = 1; i <= n; ++i) {
        const double z = zs[static_cast<size_t>(i)];
        zsum += z;
        const double d = z - (2.0 * i - 1.0) / (2.0 * n);
        u2 += d * d;
    }
    const double zbar = zsum / n;
    // Taking out the deviation of the mean z from one half makes the statistic independent of
    // where on the circle the distribution function starts, here at 0.
    r.U2 = u2 - n * (zbar - 0.5) * (zbar - 0.5) + 1.0 / (12.0 * n);
    r.watsonp = circ::watsonptext(kappa, r.U2);
    nlkeepalive();

    r.rayleighp = circ::rayleigh(r.Rbar, n);
    return r;
}

Tcirctwo circtwocompute(const TarrayD& a, int n1, const TarrayD& b, int n2, bool axial) {
    Tcirctwo t;
    t.n1 = n1;
    t.n2 = n2;
    double C[2] = {0, 0}, S[2] = {0, 0};
    for (int i = 1; i <= n1; ++i) {
        C[0] += std::cos(circrad(a[i], axial));
        S[0] += std::sin(circrad(a[i], axial));
    }
    for (int i = 1; i <= n2; ++i) {
        C[1] += std::cos(circrad(b[i], axial));
        S[1] += std::sin(circrad(b[i], axial));
    }
    t.mean1 = circtodegrees(circatan(S[0], C[0]), axial);
    t.mean2 = circtodegrees(circatan(S[1], C[1]), axial);
    t.R1 = std::sqrt(C[0] * C[0] + S[0] * S[0]);
    t.R2 = std::sqrt(C[1] * C[1] + S[1] * S[1]);
    const double N = n1 + n2, q = 2;
    // The two lengths are added separately, so the concentration is measured within the samples
    // and a difference between their means does not lower it.
    const double Rbar = (t.R1 + t.R2) / N;
    double kappa = circ::rtbis(0.0001, 2000, 0.0001, Rbar, N / 2);
    if (N / 2 <= 15 && kappa >= 2) {
        const double h = N / 2;
        kappa = kappa * (h - 1) * (h - 1) * (h - 1) / (h * h * h + 1);
    }
    t.kappa = kappa;
    t.R = std::sqrt((C[0] + C[1]) * (C[0] + C[1]) + (S[0] + S[1]) * (S[0] + S[1]));
    // If both samples point the same way, R equals R1 + R2 and F is 0. With N 20, R1 8, R2 9 and R
    // 16, it is 1 * 18 / 3 = 6 before the correction below, which depends on R / N and leaves F
    // alone from 0.95 up.
    double F = (t.R1 + t.R2 - t.R) * (N - q) / ((N - t.R1 - t.R2) * (q - 1));
    const double RN = t.R / N;
    bool degenerate = false;
    if (RN < 0.45) {
        // With kappa 0 the correction factor grows without bound: F tends to 0.
        if (kappa == 0)
            degenerate = true;
        else
            F /= (1 - kappa * kappa / 8 + q / (2 * N * kappa * kappa));
    } else if (RN < 0.95)
        F *= (1 + 3 / (8 * kappa));
    if (degenerate) {
        t.F = 0;
        t.p = 1;
    } else {
        t.F = F;
        // The incomplete beta function gives the upper tail of F with 1 and N - 2 degrees of
        // freedom.
        t.p = betai((N - q) / 2, (q - 1) / 2, (N - q) / ((N - q) + F * (q - 1)));
    }

    // Mardia-Watson-Wheeler: uniform scores of the pooled ranks.
    const int n = n1 + n2;
    TarrayD pooled(static_cast<size_t>(n) + 1), label(static_cast<size_t>(n) + 1);
    for (int i = 1; i <= n; ++i) {
        double x = i <= n1 ? circrad(a[i], axial) : circrad(b[i - n1], axial);
        if (x >= 2 * M_PI)
            x -= 2 * M_PI * std::floor(x / (2 * M_PI));
        pooled[i] = x;
        label[i] = i <= n1 ? 0 : 1;
    }
    // The labels move with the angles, so each rank still tells its sample.
    heapsort2(n, pooled, label);
    double Cs[2] = {0, 0}, Ss[2] = {0, 0};
    for (int i = 1; i <= n; ++i) {
        const int k = label[i] == 0 ? 0 : 1;
        // Only the rank counts from here on: of 8 pooled values the second scores 90 degrees,
        // whatever its angle.
        const double score = 2 * M_PI * i / n;
        Cs[k] += std::cos(score);
        Ss[k] += std::sin(score);
    }
    // Evenly mixed samples have scores that nearly cancel, so W is small. With two degrees of
    // freedom the p value is exp(-W / 2), about 0.05 for W = 6.
    t.W = 2 * ((Cs[0] * Cs[0] + Ss[0] * Ss[0]) / n1 + (Cs[1] * Cs[1] + Ss[1] * Ss[1]) / n2);
    t.pw = gammq(1, t.W / 2);
    return t;
}

Tcirccorr circcorrcompute(const TarrayD& a, const TarrayD& b, int N, bool axial) {
    Tcirccorr c;
    c.N = N;
    double C1 = 0, S1 = 0, C2 = 0, S2 = 0;
    for (int i = 1; i <= N; ++i) {
        C1 += std::cos(circrad(a[i], axial));
        S1 += std::sin(circrad(a[i], axial));
        C2 += std::cos(circrad(b[i], axial));
        S2 += std::sin(circrad(b[i], axial));
    }
    const double t1 = circatan(S1, C1), t2 = circatan(S2, C2);
    c.mean1 = circtodegrees(t1, axial);
    c.mean2 = circtodegrees(t2, axial);
    double sab = 0, saa = 0, sbb = 0, saabb = 0;
    for (int i = 1; i <= N; ++i) {
        // Sines of the deviations from each mean take the place of the differences in an ordinary
        // correlation, so deviations of 1 and 361 degrees count alike.
        const double x = std::sin(circrad(a[i], axial) - t1), y = std::sin(circrad(b[i], axial) - t2);
        sab += x * y;
        saa += x * x;
        sbb += y * y;
        saabb += x * x * y * y;
    }
    c.r = sab / std::sqrt(saa * sbb);
    const double l20 = saa / N, l02 = sbb / N, l22 = saabb / N;
    c.T = c.r * std::sqrt(N * l20 * l02 / l22);
    // T is treated as standard normal and tested on both sides: an absolute T of 1.96 gives 0.05.
    c.p = erfcc(std::fabs(c.T) / std::sqrt(2.0));
    return c;
}
