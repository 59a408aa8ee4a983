// Solar radiation at the top of the atmosphere (W/m2) from the Earth's orbital elements:
// daily insolation for a true or mean longitude of the Sun, the mean over one month of mean
// longitude, and the global mean annual insolation. Angles in radians unless a name says degrees;
// longitudes count from the vernal equinox; pibar is the longitude of perihelion as the orbital
// solution gives it (the formulas use pibar + pi).
#pragma once

#include <cstdint>
#include <vector>

class Tinsolation {
public:
    // The solar constant S0.
    double cdo_so = 1368.0;
    // Number of monthly integrals that did not converge within 20 Romberg refinements since the
    // last reset (the caller shows "Too many steps" once).
    int64_t toomanysteps = 0;

    // Daily insolation at latitude phi for the true longitude lambda; pibarp = pibar + pi.
    double cwj(double lambda, double e, double pibarp, double epsilon, double phi) const;
    // Mean longitude from true longitude, and back (series in e; not exact inverses).
    static double vraimoy(double lambda, double e, double pibarp);
    static double moyvrai(double lambdam, double e, double pibarp);
    // Daily insolation for a true longitude in degrees.
    double wjour(double lambdadeg, double e, double epsilon, double pibar, double phi) const;
    // Daily insolation for a mean longitude in degrees counted from the vernal equinox.
    double wjcal(double lambdamdeg, double e, double epsilon, double pibar, double phi) const;
    // Mean insolation over the month 1 .. 12 (30 degrees of mean longitude; month 4 starts at the
    // vernal equinox).
    double wmcal(int month, double e, double epsilon, double pibar, double phi);
    // Global mean annual insolation.
    double wam(double e) const;

private:
    // The integrand of wmcal and its parameters.
    double cfunc_phi = 0, cfunc_eps = 0, cfunc_e = 0, cfunc_pibar = 0;
    int trapzd_it = 0;
    double F(double x) const;
    double qromb(double a, double b);
    double trapzd(double s, int n, double a, double b);
};

class Torbitalreader;

// What the insolation window computes for each time.
enum class Tinsolkind { truelongitude, meanlongitude, month, annual };

struct Tinsolrequest {
    Tinsolkind kind = Tinsolkind::month;
    double start = -2.0, end = 0.0; // myr, start <= end <= 0
    double step = 1000.0;           // years, at least 1
    double phi = 0.0;               // latitude, radians
    double longitude = 0.0;         // true or mean longitude, degrees
    int month = 1;                  // 1 .. 12
};

struct Tinsolseries {
    std::vector<double> kyr, w;
    int64_t toomanysteps = 0; // monthly integrals that did not converge
};

// The series of a request from the reader's loaded table (transbin done for start .. end): the
// elements of each time from telor, then the insolation of the rows (in parallel; the same numbers).
Tinsolseries insolationseries(Torbitalreader& reader, const Tinsolrequest& request);
