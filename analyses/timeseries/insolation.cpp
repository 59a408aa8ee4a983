/*
 * Computes insolation from eccentricity, obliquity and perihelion, for one set of elements or for
 * a whole time series. All daily values end in cwj, which takes a true longitude; mean longitudes
 * pass through moyvrai first. The monthly mean integrates the daily value over mean longitude:
 * wmcal stores the parameters in members, qromb refines the integral through trapzd, and F reads
 * the members back. insolationseries first reads the elements of every row in time order, then
 * computes the rows, on several threads when there are many monthly integrals.
 */
#include "analyses/timeseries/insolation.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>

#include "analyses/timeseries/neville.h"
#include "analyses/timeseries/orbital.h"

namespace {
constexpr double pi = 3.141592653589793;
constexpr double deg = pi / 180.0;
} // namespace

double Tinsolation::cwj(double lambda, double e, double pibarp, double epsilon, double phi) const {
    // rho is the distance to the Sun in units of the semi-major axis, and delta is the Sun's
    // declination.
    const double rho = (1.0 - e * e) / (1.0 + e * std::cos(lambda - pibarp));
    const double delta = std::asin(std::sin(lambda) * std::sin(epsilon));
    const double limit = pi / 2 - std::fabs(delta);
    if (-limit < phi && phi < limit) {
        // h0 is half the day length as an angle; the limits on phi keep the acos argument within
        // -1..1. At the equator at an equinox with e = 0, h0 is pi / 2 and the result is 1368 /
        // pi, about 435.4.
        const double h0 = std::acos(-std::tan(phi) * std::tan(delta));
        return cdo_so / (pi * rho * rho) *
               (h0 * std::sin(phi) * std::sin(delta) + std::cos(phi) * std::cos(delta) * std::sin(h0));
    }
    if (phi >= pi / 2 - delta || phi <= -(pi / 2 + delta))
        return cdo_so * std::sin(phi) * std::sin(delta) / (rho * rho); // polar day
    return 0.0;                                                        // polar night
}

double Tinsolation::vraimoy(double lambda, double e, double pibarp) {
    const double v = lambda - pibarp, beta = std::sqrt(1.0 - e * e);
    return lambda - 2.0 * (e / 2 + e * e * e / 8) * (1.0 + beta) * std::sin(v) -
           (e * e / 4) * (beta + 0.5) * std::sin(2 * v) + e * e * e * (beta + 1.0 / 3.0) * std::sin(3 * v);
}

double Tinsolation::moyvrai(double lambdam, double e, double pibarp) {
    const double m = lambdam - pibarp;
    return lambdam + (2 * e - e * e * e / 4) * std::sin(m) + 1.25 * e * e * std::sin(2 * m) +
           (13.0 / 12.0) * e * e * e * std::sin(3 * m);
}

double Tinsolation::wjour(double lambdadeg, double e, double epsilon, double pibar, double phi) const {
    return cwj(lambdadeg * deg, e, pibar + pi, epsilon, phi);
}

double Tinsolation::wjcal(double lambdamdeg, double e, double epsilon, double pibar, double phi) const {
    const double pibarp = pibar + pi;
    // The mean longitude is not 0 at the equinox when e > 0, so the offset is found first and the
    // requested degrees are counted from it.
    const double lambdam0 = vraimoy(0.0, e, pibarp);
    return cwj(moyvrai(lambdam0 + lambdamdeg * deg, e, pibarp), e, pibarp, epsilon, phi);
}

// Not const: the parameters stay in the cfunc members for F, so one object must not run two
// integrals at once.
double Tinsolation::wmcal(int month, double e, double epsilon, double pibar, double phi) {
    cfunc_phi = phi;
    cfunc_eps = epsilon;
    cfunc_e = e;
    cfunc_pibar = pibar + pi;
    const double lambdam0 = vraimoy(0.0, e, cfunc_pibar);
    // Month 4 starts at lambdam0 and month 1 lies 90 degrees before it. Dividing by the 30 degree
    // width turns the integral into a mean.
    const double a = lambdam0 + (month - 4) * 30 * deg, b = a + pi / 6;
    return qromb(a, b) / (30 * deg);
}

double Tinsolation::wam(double e) const { return cdo_so / (4.0 * std::sqrt(1.0 - e * e)); }

double Tinsolation::F(double x) const {
    return cwj(moyvrai(x, cfunc_e, cfunc_pibar), cfunc_e, cfunc_pibar, cfunc_eps, cfunc_phi);
}

// Must be called with n = 1 first and then with the previous result as s, because trapzd_it
// carries the number of new midpoints: 1, 2, 4 and so on.
double Tinsolation::trapzd(double s, int n, double a, double b) {
    if (n == 1) {
        trapzd_it = 1;
        return 0.5 * (b - a) * (F(a) + F(b));
    }
    const int k = trapzd_it;
    const double del = (b - a) / k;
    double sum = 0.0;
    for (int i = 1; i <= k; ++i)
        sum += F(a + (i - 0.5) * del);
    trapzd_it *= 2;
    return 0.5 * (s + (b - a) * sum / k);
}

double Tinsolation::qromb(double a, double b) {
    constexpr int jmax = 20, k = 5;
    double s[jmax + 1], h[jmax + 2];
    // h holds the squared relative step, a quarter of the last at each halving; the trapezoid
    // error is a series in it, so extrapolating to 0 removes the leading terms.
    h[0] = 1.0;
    double value = 0.0, sj = 0.0;
    for (int j = 0; j < jmax; ++j) {
        sj = trapzd(sj, j + 1, a, b);
        s[j] = sj;
        if (j + 1 >= k) {
            double err = 0.0;
            value = neville(
                &h[j + 1 - k], &s[j + 1 - k], k, 0.0, [](double den) { return den <= 0.0 ? 1e-9 : den; }, err);
            // The test is relative, and <= lets an integral of 0 with error 0, as in polar night,
            // stop as well.
            if (std::fabs(err) <= 1e-6 * std::fabs(value))
                return value;
        }
        h[j + 1] = 0.25 * h[j];
    }
    ++toomanysteps;
    return value;
}

Tinsolseries insolationseries(Torbitalreader& reader, const Tinsolrequest& request) {
    Tinsolseries series;
    reader.ddate_itdebut = static_cast<int64_t>(std::trunc(reader.at(1, 1, 1) * 1000.0 / reader.ddate_pas));
    const double start = request.start * 1e6, end = request.end * 1e6;
    // Both ends count: -2 to 0 myr in steps of 1000 years gives 2001 rows. Truncation keeps the
    // last row from passing the end.
    const auto n = static_cast<int64_t>(std::trunc(std::fabs(end - start) / request.step + 1.0));
    const size_t count = static_cast<size_t>(n);
    series.kyr.resize(count);
    series.w.resize(count);
    std::vector<double> ecc(count), obl(count), peri(count);
    // The reader is shared, so all its calls stay on this thread and finish before the workers
    // start.
    reader.resettelor();
    for (size_t i = 0; i < count; ++i) {
        const double t = start + static_cast<double>(i) * request.step;
        double el[4];
        reader.telor(el, t);
        ecc[i] = el[0];
        obl[i] = el[1];
        peri[i] = std::atan2(el[3], el[2]);
        series.kyr[i] = t / 1000.0;
    }
    // Rows are independent once their elements are known.
    const auto rows = [&](size_t from, size_t to, int64_t& failures) {
        // Each call of rows owns its Tinsolation, since wmcal changes members. The ranges do not
        // overlap, so the writes to series.w need no lock.
        Tinsolation ins;
        for (size_t i = from; i < to; ++i) {
            double w = 0.0;
            switch (request.kind) {
            case Tinsolkind::truelongitude:
                w = ins.wjour(request.longitude, ecc[i], obl[i], peri[i], request.phi);
                break;
            case Tinsolkind::meanlongitude:
                w = ins.wjcal(request.longitude, ecc[i], obl[i], peri[i], request.phi);
                break;
            case Tinsolkind::month:
                w = ins.wmcal(request.month, ecc[i], obl[i], peri[i], request.phi);
                break;
            case Tinsolkind::annual:
                w = ins.wam(ecc[i]);
                break;
            }
            series.w[i] = w;
        }
        failures = ins.toomanysteps;
    };
    // hardware_concurrency may return 0, which the clamp turns into 1.
    const size_t threads = request.kind == Tinsolkind::month && count >= 2000
                               ? std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8)
                               : 1;
    std::vector<int64_t> failures(threads, 0);
    std::vector<std::thread> workers;
    // With 2001 rows and 8 threads, worker 1 takes rows 250..499 and worker 7 takes 1750..2000;
    // this thread takes 0..249.
    for (size_t k = 1; k < threads; ++k)
        workers.emplace_back(rows, count * k / threads, count * (k + 1) / threads, std::ref(failures[k]));
    rows(0, count / threads, failures[0]);
    for (auto& worker : workers)
        worker.join();
    for (const int64_t f : failures)
        series.toomanysteps += f;
    return series;
}
